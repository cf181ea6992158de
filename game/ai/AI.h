#ifndef GAME_AI_AI_H
#define GAME_AI_AI_H

// The computer-controlled actor every monster derives from. Its behaviour is
// a script: the script object's state functions decide, and the entity
// keeps the script's "AI_" fields current. The class owns the body's
// movement (a move command carried out over the navigation areas by one of
// five move handlers), turning toward an ideal yaw at a bounded rate, the
// flyer's steering, and its picture of its enemy.

#include <cstdint>

#include "baselib/containers/List.h"
#include "baselib/math/Angles.h"
#include "baselib/math/Vector.h"
#include "game/Actor.h"
#include "game/PilotVehicleInterface.h"
#include "game/ai/AAS.h"
#include "game/ai/PathPrediction.h"
#include "game/physics/Physics_AI.h"

class zkClipModel;
class zkCmdArgs;
class zkDecl;
class zkSoundShader;

enum moveType_t : int {
    MOVEMODE_DEAD = 0,
    MOVEMODE_ANIM = 1,
    MOVEMODE_SLIDE = 2,
    MOVEMODE_FLY = 3,
    MOVEMODE_STATIC = 4,
};

enum moveCommand_t : int {
    MOVE_NONE = 0,
    MOVE_FACE_ENEMY = 1,
    MOVE_FACE_ENTITY = 2,
    // Commands below this one do not move the body.
    NUM_NONMOVING_COMMANDS = 3,
    MOVE_TO_ENEMY = 3,
    MOVE_TO_ENEMYHEIGHT = 4,
    MOVE_TO_ENTITY = 5,
    MOVE_OUT_OF_RANGE = 6,
    MOVE_TO_ATTACK_POSITION = 7,
    MOVE_TO_COVER = 8,
    MOVE_TO_POSITION = 9,
    MOVE_TO_POSITION_DIRECT = 10,
    MOVE_SLIDE_TO_POSITION = 11,
    MOVE_WANDER = 12,
    NUM_MOVE_COMMANDS = 13,
};

enum moveStatus_t : int {
    MOVERESULT_DONE = 0,
    MOVERESULT_MOVING = 1,
    MOVERESULT_WAITING = 2,
    MOVERESULT_NO_DESTINATION = 3,
    MOVERESULT_UNREACHABLE = 4,
    MOVERESULT_BLOCKED_WALL = 5,
    MOVERESULT_BLOCKED_OBJECT = 6,
    MOVERESULT_BLOCKED_ENEMY = 7,
    MOVERESULT_BLOCKED_MONSTER = 8,
};

// Reaction bits: fight back when damaged, take as enemy when activated by it, take as enemy on sight.
constexpr int REACTION_DAMAGE = 1;
constexpr int REACTION_ACTIVATE = 2;
constexpr int REACTION_SIGHT = 4;

// The debug names of the move commands, by number.
extern const char* const moveCommandNames[NUM_MOVE_COMMANDS];

// What the legs are doing; saved field by field in this order.
struct zkAIMoveState {
    int type = MOVEMODE_ANIM;
    int command = MOVE_NONE;
    int status = MOVERESULT_DONE;
    zkVec3 destination = vec3Zero;
    zkVec3 direction = zkVec3(1.0f, 0.0f, 0.0f);  // a slide's velocity in units per second
    int goalEntity = 0;                            // entity handle
    zkVec3 goalEntityOrigin = vec3Zero;
    int goalAreaNum = 0;
    int startTime = 0;
    int duration = 0;
    float speed = 0.0f;
    float range = 0.0f;
    float wanderYaw = 0.0f;
    int nextWanderTime = 0;
    int blockTime = 0;
    int obstacle = 0;                              // entity handle
    zkVec3 lastMoveOrigin = vec3Zero;
    int lastMoveTime = 0;
    int attackAnim = 0;
    bool avoidEnemy = false;

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);
};

// A script-object boolean the game writes; unbound (null) it is neither read nor written.
class zkScriptFlag {
public:
    void Bind(uint8_t* storage) { data = storage; }
    bool IsBound() const { return data != nullptr; }
    void Set(bool value) const;
    bool Get() const;

private:
    uint8_t* data = nullptr;
};

// A script-object float the game writes.
class zkScriptNumber {
public:
    void Bind(uint8_t* storage) { data = storage; }
    void Set(float value) const;
    float Get() const;

private:
    uint8_t* data = nullptr;
};

struct aiParticleEmitter_t {
    const zkDecl* particle = nullptr;
    int time = 0;
    int joint = -1;
};

class zkAI : public zkActor {
    ZK_CLASS_PROTOTYPE(zkAI)

public:
    // Every pass through a frame assumes this length.
    static constexpr float FRAME_SECONDS = 0.016f;
    static constexpr int FRAME_MS = 16;

    zkAI();
    ~zkAI() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Think() override;
    void EnterDormancy() override;
    void LeaveDormancy() override;

    // ---- operations of the AI itself ----
    virtual zkStr FormatName(const char* name) const { return zkStr(name); }
    virtual void Activate(zkEntity* activator);
    virtual int ReactionTo(const zkEntity* ent) const;
    virtual void EnemyDead();
    virtual void SendTouchEvents();
    virtual void GetAnimMoveDelta(const zkMat3& oldAxis, const zkMat3& axis, zkVec3& delta) const;
    virtual void DeadMove();
    virtual void AnimMove();
    virtual void SlideMove();
    virtual void UpdateFlyTilt();
    virtual void AdjustFlyHeight(zkVec3& vel, const zkVec3& goalPos);
    virtual float AdjustFlySpeed(zkVec3& vel);
    virtual void FlyTurn();
    virtual void FlyMove();
    virtual bool ReachedPos(const zkVec3& pos, int moveCommand) const;
    virtual void CheckBlocked();
    virtual bool MoveToPosition(const zkVec3& pos, bool avoidEnemy);
    virtual bool PickMoveDirection(const zkVec3& goal);
    virtual void Turn();
    virtual bool TurnTowardPoint(const zkVec3& pos);
    virtual bool TurnTowardYaw(float yaw);
    virtual void UpdateEnemyPosition();
    virtual void SetEnemy(zkActor* newEnemy);
    virtual void LinkScriptVariables();

    // ---- the entity ----
    void RunScriptAndAnimState();
    int EffectiveTalkState() const;
    void SetTalkTarget(zkEntity* target);
    bool HasNoMoveCommand() const { return move.command == MOVE_NONE; }
    void BeginAttack(const char* name);
    void EndAttack() { attack = ""; }
    void ApplyFlySeek(zkVec3& velocity, const zkVec3& goal) const;
    static void List_f(const zkCmdArgs& args);

    // ---- movement (AIMovement.cpp, AIMoveCommands.cpp) ----
    void StopMove(int status);
    bool FaceEnemy();
    bool FaceEntity(zkEntity* ent);
    bool MoveToEnemy();
    bool MoveToEnemyHeight();
    bool MoveToEntity(zkEntity* ent);
    bool MoveOutOfRange(zkEntity* ent, float range);
    bool MoveToAttackPosition(zkEntity* ent, int attackAnim);
    bool MoveToCover(zkEntity* ent, const zkVec3& hideFromPos);
    bool DirectMoveToPosition(const zkVec3& pos);
    bool SlideTo(const zkVec3& pos, float seconds);
    bool Wander();
    bool GetMovePos(zkVec3& goalPos);
    bool PathToGoal(aasPathResult_t& path, int areaNum, const zkVec3& origin, int goalAreaNum,
                    const zkVec3& goalOrigin) const;
    int PointReachableAreaNum(const zkVec3& pos, float boundsScale) const;
    bool TryMoveDirection(float yaw);
    void CheckObstacleAvoidance(const zkVec3& goalPos, zkVec3& steerPos);
    void KickObstacles(const zkVec3& dir, float force, zkEntity* alwaysKick);
    bool TestMeleeAttack() const;
    void StaticMove();
    void RecordEnemyPosition();
    float TravelDistance(const zkVec3& start, const zkVec3& end) const;
    void SaveMove();
    void RestoreMove();
    void DrawRoute() const;

    // ---- turning and flying (AITurning.cpp) ----
    bool FacingIdeal();
    void AddFlyBob(zkVec3& vel) const;

    // ---- enemies (AIEnemies.cpp) ----
    // The entity of the enemy handle; null once it is gone.
    zkEntity* GetEnemy() const;
    // The enemy when it is an actor, as every enemy the AI chooses is.
    zkActor* EnemyActor() const;
    void ClearEnemy();
    bool EnemyPositionValid() const;
    bool ActorCanSeePoint(zkActor* actor, const zkVec3& actorOrigin, const zkVec3& point) const;

    // Predicts a body sliding and falling from start with velocity (game/ai/PathPrediction.cpp).
    static bool PredictPath(const zkEntity* ent, const zkAAS* aas, const zkVec3& start, const zkVec3& velocity,
                            int totalTime, int frameTime, int stopEvent, pathPrediction_t& path);
    // The projectile aim solver is not built: the direction is straight at the target and no solution is found.
    static bool SolveProjectileAim(const zkVec3& firePos, const zkVec3& target, float speed, const zkVec3& gravity,
                                   const zkClipModel* clipModel, int clipMask, float maxHeight,
                                   const zkEntity* ignore, const zkEntity* targetEntity, int drawTime,
                                   zkVec3& aimDir);
    // Whether a projectile from the point can hit the target; attacks are not built, so no projectile ever can.
    virtual bool ComputeAimDirection(const zkVec3& fromPos, zkEntity* target, zkEntity* ignore) const;

    bool IsDormant() const { return entityFlags.isDormant; }
    // The body's origin, axis and gravity frame.
    const zkVec3& Origin() const { return physicsObj.GetOrigin(); }
    zkMat3 GravityAxis() const;
    // The view axis in world orientation.
    zkMat3 ViewAxisInWorld() const;
    wqPhysics_AI& GetAIPhysics() { return physicsObj; }
    zkAAS* GetAAS() const { return aas; }
    const zkMat3& GetViewAxis() const { return viewAxis; }
    // The navigation binding from "use_aas"; a body larger than the navigation was built for is a game error.
    void SetAAS();
    // Switches the move type and the travel flags that go with it.
    void SetMoveType(int type);

    // ---- data, in declaration order ----
    zkAAS* aas = nullptr;
    int travelFlags = AAS_TRAVEL_WALKER;
    zkAIMoveState move;
    zkAIMoveState savedMove;
    float kick_force = 2048.0f;
    bool ignore_obstacles = false;
    float blockedRadius = 0.0f;
    int blockedMoveTime = 750;
    int blockedAttackTime = 750;
    float idealYaw = 0.0f;
    float currentYaw = 0.0f;
    float turn_rate = 360.0f;
    float turnVelocity = 0.0f;
    float animTurnYaw = 0.0f;
    float animTurnAmount = 0.0f;
    float animTurnAngles = 0.0f;
    wqPhysics_AI physicsObj;
    int flyTiltJoint = -1;
    float fly_speed = 0.0f;
    float fly_bob_strength = 0.0f;
    float fly_bob_horz = 0.0f;
    float fly_bob_vert = 0.0f;
    int fly_offset = 0;
    float fly_seek_scale = 1.0f;
    float fly_roll_scale = 0.0f;
    float fly_roll_max = 0.0f;
    float flyRoll = 0.0f;
    float fly_pitch_scale = 0.0f;
    float fly_pitch_max = 0.0f;
    float flyPitch = 0.0f;
    bool allowMove = false;
    bool allowHiddenMovement = false;
    bool animate_z = false;
    bool af_push_moveables = false;
    bool hitCheckResult = false;
    int hitCheckTime = 0;
    int lastAttackTime = 0;
    float melee_range = 0.0f;
    float projectile_height_to_distance_ratio = 1.0f;
    zkList<zkVec3> launchOffsets;
    int defaultProjectileIndex = -1;
    const zkDict* projectileDef = nullptr;
    float projectileRadius = 0.0f;
    float projectileSpeed = 0.0f;
    zkVec3 projectileVelocity = vec3Zero;
    zkVec3 projectileGravity = vec3Zero;
    int pendingProjectile = 0;
    zkStr attack;
    const zkSoundShader* chatterSound = nullptr;
    int chatterMin = 0;
    int chatterMax = 0;
    int nextChatterTime = 0;
    int talkState = 0;  // 0 never talks, 1 dead, 2 ready to talk, 3 busy
    int talkTarget = 0;
    int numCinematics = 0;
    int currentCinematic = 0;
    bool jointControlEnabled = true;
    int lookTargetEntity = 0;
    zkVec3 lookTargetPos = vec3Zero;
    int lookUntilTime = 0;
    int nextHeadAlignTime = 0;
    int headAlignForcedUntil = 0;
    zkAngles eyeAngles = zkAngles(0.0f, 0.0f, 0.0f);
    zkAngles headAngles = zkAngles(0.0f, 0.0f, 0.0f);
    zkAngles headGoalAngles = zkAngles(0.0f, 0.0f, 0.0f);
    zkAngles lookMin = zkAngles(0.0f, 0.0f, 0.0f);
    zkAngles lookMax = zkAngles(0.0f, 0.0f, 0.0f);
    zkList<int> lookJoints;
    zkList<zkAngles> lookJointAngles;
    zkList<int> headLookJoints;
    zkList<zkAngles> headLookJointAngles;
    float eyeVerticalOffset = 0.0f;
    float eyeHorizontalOffset = 0.0f;
    float eyeFocusRate = 0.0f;
    float headFocusRate = 0.0f;
    int headAlignInterval = 0;
    float shrivelRate = 0.0f;
    int shrivelStart = 0;
    bool particlesRestart = true;
    bool useBoneAxis = false;
    zkList<aiParticleEmitter_t> particles;
    int flashJoint = -1;
    int muzzleFlashEnd = 0;
    int muzzleFlashTime = 0;
    zkAngles eyeMin = zkAngles(0.0f, 0.0f, 0.0f);
    zkAngles eyeMax = zkAngles(0.0f, 0.0f, 0.0f);
    int focusJoint = -1;
    int orientationJoint = -1;
    int enemy = 0;  // entity handle
    zkVec3 visibleEnemyPos = vec3Zero;
    zkVec3 enemyEyeOffset = vec3Zero;
    zkVec3 visibleReachableEnemyPos = vec3Zero;
    zkVec3 reachableEnemyPos = vec3Zero;
    bool wakeOnFlashlight = false;
    float reservedValue = 0.0f;
    bool monsterFlag = false;
    int reservedCount = 0;
    wqPilotVehicleInterface pilotInterface;
    // The reaction an inspector creature is told to use (set by the inspector commands).
    zkEntity* reaction = nullptr;

    zkScriptFlag AI_TALK;
    zkScriptFlag AI_DAMAGE;
    zkScriptFlag AI_PAIN;
    zkScriptNumber AI_SPECIAL_DAMAGE;
    zkScriptFlag AI_DEAD;
    zkScriptFlag AI_ENEMY_VISIBLE;
    zkScriptFlag AI_ENEMY_IN_FOV;
    zkScriptFlag AI_ENEMY_DEAD;
    zkScriptFlag AI_MOVE_DONE;
    zkScriptFlag AI_ONGROUND;
    zkScriptFlag AI_ACTIVATED;
    zkScriptFlag AI_FORWARD;
    zkScriptFlag AI_JUMP;
    zkScriptFlag AI_ENEMY_REACHABLE;
    zkScriptFlag AI_BLOCKED;
    zkScriptFlag AI_DEST_UNREACHABLE;
    zkScriptFlag AI_HIT_ENEMY;
    zkScriptFlag AI_OBSTACLE_IN_PATH;
    zkScriptFlag AI_PUSHED;

private:
    // Script events of the movement.
    void Event_MoveStatus();
    void Event_MoveToPosition(const zkVec3* pos);

    void ReadSpawnNumbers();
    void ReadTalkState();
    void SetupLookJoints();
    void SetupHeadLookJoints();
    void SetupFocusJoints();
    int BodyJointOrWarn(const char* key) const;
    void SetupPhysics();
    void SetupFacing();
    void HideUntilActivated();
    void ThinkByMoveType();
    void ThinkCinematic();
    void ApplyDeltaViewYaw();
    void FinishFrame();
    void SaveLookAndParticles(zkSaveGame* savefile) const;
    void RestoreLookAndParticles(zkRestoreGame* savefile);
    void SaveEnemyAndEyes(zkSaveGame* savefile) const;
    void RestoreEnemyAndEyes(zkRestoreGame* savefile);
    void RestoreBindings();

    // Movement helpers.
    bool SetupPath(zkVec3& target);
    bool FailUnreachable();
    void StartMoving(int command);
    zkVec3 WanderDestination() const;
    void SteerToward(zkVec3& goalPos, bool avoidForWander);
    void ApplyContact(bool kickNeedsCommand);
    void FinishGroundMove(const zkVec3& oldOrigin);
    zkVec3 SlideGoal();
    bool TryCandidate(int yaw, int turnAround);
    bool FlyerDirection(const pathPrediction_t& blocked);
    bool SearchGoal(zkAASCallback& callback, zkEntity* ent, const zkVec3& target, aasGoalResult_t& goal);
    void SetSearchCommand(int command, const aasGoalResult_t& goal, zkEntity* ent);
    zkVec3 TargetPosition(zkEntity* ent) const;
    bool LiveGoalEntity(zkEntity*& ent) const;
    void AnimTurn();
    void RateTurn();
};

// An angle brought into (-180, 180].
float NormalizeYaw180(float angle);
// The yaw in degrees of a direction, in [0, 360).
float YawOfVector(const zkVec3& v);
// |v| by one Newton step of the fast inverse square root.
float FastLength(const zkVec3& v);

#endif
