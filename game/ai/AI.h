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
#include "game/actors/Actor.h"
#include "game/specific/vehicles/PilotInterfaces.h"
#include "game/ai/AAS.h"
#include "game/ai/PathPrediction.h"
#include "game/physics/actor/Physics_AI.h"
#include "renderer/RenderWorldRecords.h"

class zkClipModel;
class zkCmdArgs;
class zkDecl;
class zkAnimator;
class zkProjectile;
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

// One kind of projectile the AI can fire, measured once at spawn.
struct projectileInfo_t {
    const zkDict* def = nullptr;
    zkClipModel* clipModel = nullptr;  // built when first needed, owned by the AI
    float radius = 0.0f;
    float speed = 0.0f;
    zkVec3 velocity = vec3Zero;
    zkVec3 gravity = vec3Zero;
};

struct aiParticleEmitter_t {
    const zkDecl* particle = nullptr;
    int time = 0;
    int joint = -1;
};

class zkAI : public zkActor {
    ZK_CLASS_PROTOTYPE(zkAI)

public:
    // The aim error's wobble over time: each entity starts at its own phase.
    static constexpr float AIM_ERROR_ENTITY_SCALE = 497.0f;
    static constexpr float AIM_ERROR_PITCH_RATE = 5.1f;
    static constexpr float AIM_ERROR_YAW_RATE = 6.7f;
    // A move's goal is reached inside a box this wide around the origin (a slide's is narrower), from this
    // far below; an entity goal's box grows by the margin.
    static constexpr float WALK_REACH_SIDE = 16.0f;
    static constexpr float SLIDE_REACH_SIDE = 4.0f;
    static constexpr float REACH_BELOW = 8.0f;
    static constexpr float ENTITY_REACH_MARGIN = 8.0f;
    // A point closer than this (squared) is turned toward only without an enemy.
    static constexpr float NEAR_POINT_SQR = 4.0f;
    // A horizontal speed (squared) above this turns the monster toward its motion.
    static constexpr float MIN_TURN_SPEED_SQR = 0.1f;
    // A flyer steers toward where it will be this far ahead, its speed damped by this.
    static constexpr float LOOK_AHEAD_SECONDS = 0.3f;
    static constexpr float VELOCITY_DAMPING = 0.01f;
    // With nothing to look at the eyes focus this far straight ahead.
    static constexpr float STRAIGHT_AHEAD_DISTANCE = 512.0f;
    // Alerts and enemies farther than this (squared) are not heard.
    static constexpr float HEARING_RANGE_SQR = 1048576.0f;
    // The looping "snd_ambient" plays here while the monster is shown and stops when it hides or dies.
    static constexpr int SOUND_CHANNEL_AMBIENT = 26;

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
    virtual void AIHook187() {}
    virtual void GetAnimMoveDelta(const zkMat3& oldAxis, const zkMat3& axis, zkVec3& delta) const;
    virtual void DeadMove();
    virtual void AnimMove();
    // The animation move's parts a monster changes: how far its stride reaches, how it
    // finds its enemy in melee reach, what it does with the body that blocked the move
    // (false skips the rest of the move this frame), where obstacle avoidance led it and
    // whether "ai_debugMove" draws the step's trail.
    virtual float StrideScale() const;
    virtual bool TestAnimMoveMelee();
    virtual bool ReactToAnimMoveBlocker(zkEntity* blocker);
    virtual void NoteAvoidDestination(const zkVec3& steerPos);
    virtual bool DrawsAnimMoveTrail() const;
    // A pushable moveable that blocked the move is kicked out of the way.
    void KickPushableBlocker(zkEntity* blocker);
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
    // One script-object field and the flag or number (exactly one set) that reads it.
    struct scriptBinding_t {
        const char* name;
        zkScriptFlag* flag;
        zkScriptNumber* number;
    };
    // Binds each field; a missing one stops the game naming it and the script object.
    void BindScriptVariables(const scriptBinding_t* bindings, int count);

    // ---- the entity ----
    void RunScriptAndAnimState();
    // The movement of the current move type; true for the living kinds (animated, sliding, flying, static).
    bool MoveByType();
    // The frame's one-shot script flags (pain, special damage, pushed) are cleared after the general think.
    void ClearFrameScriptFlags();
    // The ticker and, with "af_push_moveables", the pushes of touching entities that close every think.
    void TickAndPushTouching();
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

    // ---- "ai_debugMove" drawing (AIMoveDebug.cpp) ----
    void DrawBodyAndView(bool withDestination) const;
    void DrawGroundMoveDebug(const zkVec3& oldOrigin, bool withTrail) const;
    void DrawFlyMoveDebug(const zkVec3& oldOrigin, const zkVec3& goalPos) const;
    void DrawStaticMoveDebug() const;
    void DrawMeleeReachDebug(const zkBounds& reach) const;
    void DrawAvoidanceDebug(const zkVec3& goalPos, const zkVec3& seekPos, bool found) const;
    void DrawEnemyBoundsAt(const zkActor* current, const zkVec3& pos, const zkVec4& colour) const;
    void DrawMovePosDebug(const zkVec3& origin, const zkVec3& goalPos) const;
    void DrawStraightDistanceDebug(const zkVec3& start, const zkVec3& end, float distance) const;
    void DrawTravelRouteDebug(const zkVec3& start, int goalAreaNum, const zkVec3& end) const;
    void DrawTurnDebug() const;

    // ---- turning and flying (AITurning.cpp) ----
    bool FacingIdeal();
    void AddFlyBob(zkVec3& vel) const;
    // The flying speed step with the air friction given: damped, then eased toward the move speed.
    float DampFlySpeed(zkVec3& vel, float damping) const;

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
    // The ballistic trajectory test: true when a projectile fired along aimDir reaches the target.
    static bool SolveProjectileAim(const zkVec3& firePos, const zkVec3& target, float speed, const zkVec3& gravity,
                                   const zkClipModel* clipModel, int clipMask, float maxHeight,
                                   const zkEntity* ignore, const zkEntity* targetEntity, int drawTime,
                                   zkVec3& aimDir);

    // ---- attacks (AIAttacks.cpp) ----
    zkProjectile* CreateProjectile(const zkVec3& origin, const zkVec3& dir);
    void DiscardPendingProjectile();
    void BuildProjectileClipModel();
    int FindProjectileInfo(const zkDict* def) const;
    void SetActiveProjectile(int index);
    void GetMuzzle(const char* jointName, zkVec3& origin, zkMat3& axis);
    // Whether a projectile of the current kind fired from firePos hits the target; dir is always filled.
    virtual bool ComputeAimDirection(const zkVec3& firePos, zkEntity* target, zkEntity* ignore, zkVec3& dir);
    virtual zkProjectile* LaunchProjectile(const char* jointName, zkEntity* target, bool clampToCone,
                                           const zkDict* def);
    // How one launch call aims and spreads its projectiles; the base launch reads it from the spawn keys.
    struct projectileFan_t {
        float accuracy = 7.0f;
        float cone = 70.0f;
        float spreadDegrees = 0.0f;
        int count = 1;
        bool pitchWobble = true;     // the aim error turns the pitch as well as the yaw
        bool sidewaysSpread = false;  // the spread stays in the aim's horizontal plane
        bool aimAtPoint = false;     // aim straight at aimPoint instead of computing the aim
        zkVec3 aimPoint = vec3Zero;
        zkVec3 pushVelocity = vec3Zero;
        // When positive: a push of this speed along the view's side axis, to one side or the
        // other by one draw made after the first projectile's spread, for every projectile.
        float randomSidePush = 0.0f;
    };
    // The launch in steps: make the def (when known) the active projectile, false with a warning when
    // there is none; hold a projectile at the muzzle cleared out of the body (muzzle filled); fire count
    // shots along the axis with the spread, flash, and go back to the default projectile.
    bool SelectLaunchProjectile(const zkDict* def);
    // The fan the spawn keys ask for: accuracy, cone, spread and count.
    projectileFan_t SpawnArgsFan() const;
    zkProjectile* PrepareLaunch(const char* jointName, zkEntity* target, zkVec3& muzzle);
    zkProjectile* FireVolley(const zkVec3& muzzle, const zkMat3& axis, float spread, int count, zkProjectile* last);
    // The volley as the fan describes it (spread, count, pushes), appending each shot to launched when given.
    zkProjectile* FireFan(const zkVec3& muzzle, const zkMat3& axis, const projectileFan_t& fan, zkProjectile* last,
                          zkList<zkProjectile*>* launched);
    // Fires the active projectile kind as the fan says; each launched projectile is appended to
    // launched when given. The last projectile launched.
    zkProjectile* LaunchProjectileFan(const char* jointName, zkEntity* target, bool clampToCone,
                                      const projectileFan_t& fan, zkList<zkProjectile*>* launched = nullptr);
    void ComputeLaunchOffsets();
    virtual bool AttackMelee(const char* meleeDefName);
    void DirectDamage(const char* damageDefName, zkEntity* victim);
    void SetupMuzzleFlashLight();
    void CreateMuzzleFlash(const zkVec3& origin, const zkMat3& axis);
    void UpdateMuzzleFlash();
    // The live pending projectile, null when there is none.
    zkProjectile* PendingProjectile() const;
    // Where a projectile with these bounds starts inside the body on its way to the muzzle.
    zkVec3 LaunchStart(const zkVec3& muzzle, const zkBounds& projectileBounds) const;
    // The end of the projectile's sweep from inside the body to the muzzle.
    zkVec3 ClearLaunchPoint(const zkClipModel* clipModel, const zkVec3& muzzle, const zkMat3& axis) const;
    const zkList<projectileInfo_t>& ProjectileInfos() const { return projectileInfos; }
    zkClipModel* ProjectileClipModel() const { return projectileClipModel; }
    int MuzzleFlashHandle() const { return muzzleFlashHandle; }
    const renderLightParms_t& MuzzleFlashLight() const { return muzzleFlashLight; }

    // ---- damage, pain and death (AIDamage.cpp) ----
    bool Pain(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;
    void DamageFeedback(zkEntity* victim, zkEntity* inflictor, int& damage) override;
    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;
    // The death's first half: the script flags, sounds, movement, enemy and targets; false (with the pain
    // and damage flags set) when the script already counts the AI dead.
    bool BeginDeath(zkEntity* inflictor, zkEntity* attacker, int location);
    // The death's last half: the death model with its sound, the death state and the emptied prefix.
    void FinishDeath();
    void Hide() override;
    void Show() override;
    void ApplyImpulse(zkEntity* ent, int id, const zkVec3& point, const zkVec3& impulse) override;
    void PushTouchingEntities();
    // Poses the figure from the animation now and links its clip models there: posing alone relinks
    // only a ragdoll, so a living monster's figure would stay (and be hit) where it was loaded.
    void PoseFigureWhereAnimated();

    // ---- looking (AILook.cpp) ----
    bool UpdateJointControllers() override;

    // ---- script events that subclasses may replace (AIScriptEvents.cpp) ----
    virtual void Event_Activate(zkEntity* activator);
    virtual void Event_Touch(zkEntity* other, traceResult_t* trace);
    virtual void Event_FindEnemy(int useFov);
    virtual void Event_FindEnemyAI(int useFov);
    virtual void Event_HeardSound(int flag);
    virtual void Event_AttackMissile(const char* jointName);
    virtual void Event_CanBecomeSolid();
    virtual void Event_GetCombatNode();
    virtual void Event_LookAt(zkEntity* ent, float seconds);
    virtual void Event_LookAtEnemy(float seconds);

    // ---- chatter, particles and cinematics (AIChatter.cpp) ----
    bool CanPlayChatterSounds() const override;
    void SelectChatterSound();
    void UpdateChatter();
    void SpawnJointParticles(const char* keyPrefix);
    void EmitJointParticles();
    void TriggerParticles(const char* jointName);
    void AdvanceCinematic();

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
    zkList<projectileInfo_t> projectileInfos;
    const zkDict* projectileDef = nullptr;
    zkClipModel* projectileClipModel = nullptr;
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
    renderLightParms_t muzzleFlashLight{};
    int muzzleFlashHandle = -1;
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
    wqAIVehicleInterface pilotInterface;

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

protected:
    // Places both eye joints on points ahead of the eyes; game monsters aim theirs the same way.
    void AimEyes(const zkVec3& eye, const zkMat3& lookAxis);
    // Turns eyes and head toward the new look angles (relative to the body), as game monsters also do.
    void AlignHead(const zkAngles& newAngles);
    // The move goal steered around obstacles; left as it is without a move goal.
    void SteerToMoveGoal(zkVec3& goalPos);
    // One flying step of the physics: driven by the velocity, no delta.
    void RunFlyStep();
    // Gives the script the nearest enabled combat node among the targets whose cone holds the
    // enemy, nearer than the squared distance; none without an enemy, a known enemy position or targets.
    void ReturnNearestCombatNode(float maxDistanceSqr);
    // The eye position: at the focus joint (the head's when there is a head) where the model has
    // one, which also sets the eye height.
    zkVec3 FocusEyePosition(zkAFAttachment* headEnt);
    // Turns the head toward `ent` until the time; a look still on `ent` (`focusLasts`) only has
    // its end moved, a new one realigns the head at once.
    void LookAtUntil(zkEntity* ent, int until, bool focusLasts);
    // Turns toward what a facing move command faces: the enemy's seen position, or the goal
    // entity when there is one. False, with nothing turned, for any other command.
    bool FaceMoveCommand(const zkEntity* goal);
    // The named melee def; an unknown name is an error.
    const zkDict& MeleeDef(const char* meleeDefName) const;
    // Plays the def's hit sound when the blow lands, else its miss sound; returns whether it landed.
    bool SoundBlow(const zkDict& def, bool lands);
    // One shot's direction: the axis's forward turned by up to the spread (radians) around it, two draws.
    zkVec3 SpreadDirection(const zkMat3& axis, float spreadRad);

private:
    // Script events (AIScriptEvents.cpp, AIScriptEvents2.cpp, AIScriptEvents3.cpp); the ten
    // replaceable ones reach their virtual handler through a forwarder.
    void Forward_Activate(zkEntity* activator) { Event_Activate(activator); }
    void Forward_Touch(zkEntity* other, traceResult_t* trace) { Event_Touch(other, trace); }
    void Forward_FindEnemy(int useFov) { Event_FindEnemy(useFov); }
    void Forward_FindEnemyAI(int useFov) { Event_FindEnemyAI(useFov); }
    void Forward_HeardSound(int flag) { Event_HeardSound(flag); }
    void Forward_AttackMissile(const char* jointName) { Event_AttackMissile(jointName); }
    void Forward_CanBecomeSolid() { Event_CanBecomeSolid(); }
    void Forward_GetCombatNode() { Event_GetCombatNode(); }
    void Forward_LookAt(zkEntity* ent, float seconds) { Event_LookAt(ent, seconds); }
    void Forward_LookAtEnemy(float seconds) { Event_LookAtEnemy(seconds); }
    void Event_FindEnemyInCombatNodes();
    void Event_ClosestReachableEnemyOfEntity(zkEntity*);
    void Event_SetEnemy(zkEntity*);
    void Event_ClearEnemy();
    void Event_MuzzleFlash(const char*);
    void Event_CreateMissile(const char*);
    void Event_FireMissileAtTarget(const char*, const char*);
    void Event_LaunchMissile(const zkVec3*, const zkVec3*);
    void Event_AttackMelee(const char*);
    void Event_DirectDamage(zkEntity*, const char*);
    void Event_RadiusDamageFromJoint(const char*, const char*);
    void Event_AttackBegin(const char*);
    void Event_AttackEnd();
    void Event_MeleeAttackToJoint(const char*, const char*);
    void Event_RandomPath();
    void Event_BecomeSolid();
    void Event_BecomeNonSolid();
    void Event_BecomeRagdoll();
    void Event_StopRagdoll();
    void Event_SetHealth(float);
    void Event_GetHealth();
    void Event_AllowDamage();
    void Event_IgnoreDamage();
    void Event_GetCurrentYaw();
    void Event_TurnTo(float);
    void Event_TurnToPos(const zkVec3*);
    void Event_TurnToEntity(zkEntity*);
    void Event_MoveStatus();
    void Event_StopMove();
    void Event_MoveToCover();
    void Event_MoveToEnemy();
    void Event_MoveToEnemyHeight();
    void Event_MoveOutOfRange(zkEntity*, float);
    void Event_MoveToAttackPosition(zkEntity*, const char*);
    void Event_Wander();
    void Event_MoveToEntity(zkEntity*);
    void Event_MoveToPosition(const zkVec3*);
    void Event_SlideTo(const zkVec3*, float);
    void Event_FacingIdeal();
    void Event_FaceEnemy();
    void Event_FaceEntity(zkEntity*);
    void Event_WaitAction(const char*);
    void Event_EnemyInCombatCone(zkEntity*, int);
    void Event_WaitMove();
    void Event_GetJumpVelocity(const zkVec3*, float, float);
    void Event_EntityInAttackCone(zkEntity*);
    void Event_CanSee(zkEntity*);
    void Event_SetTalkTarget(zkEntity*);
    void Event_GetTalkTarget();
    void Event_SetTalkState(int);
    void Event_EnemyRange();
    void Event_EnemyRange2D();
    void Event_GetEnemy();
    void Event_GetEnemyPos();
    void Event_GetEnemyEyePos();
    void Event_PredictEnemyPos(float);
    void Event_CanHitEnemy();
    void Event_CanHitEnemyFromAnim(const char*);
    void Event_CanHitEnemyFromJoint(const char*);
    void Event_EnemyPositionValid();
    void Event_ChargeAttack(const char*);
    void Event_TestChargeAttack();
    void Event_TestAnimMoveTowardEnemy(const char*);
    void Event_TestAnimMove(const char*);
    void Event_TestMoveToPosition(const zkVec3*);
    void Event_TestMeleeAttack();
    void Event_TestAnimAttack(const char*);
    void Event_Shrivel(float);
    void Event_Burn();
    void Event_PreBurn();
    void Event_SetSmokeVisibility(int, int);
    void Event_NumSmokeEmitters();
    void Event_ClearBurn();
    void Event_StopThinking();
    void Event_GetTurnDelta();
    void Event_GetMoveType();
    void Event_SetMoveType(int);
    void Event_SaveMove();
    void Event_RestoreMove();
    void Event_AllowMovement(float);
    void Event_JumpFrame();
    void Event_EnableClip();
    void Event_DisableClip();
    void Event_EnableGravity();
    void Event_DisableGravity();
    void Event_EnableAFPush();
    void Event_DisableAFPush();
    void Event_SetFlySpeed(float);
    void Event_SetFlyOffset(int);
    void Event_ClearFlyOffset();
    void Event_GetClosestHiddenTarget(const char*);
    void Event_GetRandomTarget(const char*);
    void Event_TravelDistanceToPoint(const zkVec3*);
    void Event_TravelDistanceToEntity(zkEntity*);
    void Event_TravelDistanceBetweenPoints(const zkVec3*, const zkVec3*);
    void Event_TravelDistanceBetweenEntities(zkEntity*, zkEntity*);
    void Event_SetBoneMod(int);
    void Event_ThrowMoveable();
    void Event_ThrowAF();
    void Event_GetAngles();
    void Event_SetAngles(const zkVec3*);
    void Event_Kill();
    void Event_PostKill();
    void Event_WakeOnFlashlight(int);
    void Event_LocateEnemy();
    void Event_KickObstacles(zkEntity*, float);
    void Event_GetObstacle();
    void Event_PushPointIntoAAS(const zkVec3*);
    void Event_GetTurnRate();
    void Event_SetTurnRate(float);
    void Event_AnimTurn(float);
    void Event_AllowHiddenMovement(int);
    void Event_TriggerParticles(const char*);
    void Event_FindActorsInBounds(const zkVec3*, const zkVec3*);
    void Event_CanReachPosition(const zkVec3*);
    void Event_CanReachEntity(zkEntity*);
    void Event_CanReachEnemy();
    void Event_GetReachableEntityPosition(zkEntity*);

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

    // Attack helpers.
    void BuildProjectileInfos();
    void RebuildProjectileInfos();
    void ReadDefaultProjectile();
    void MeasureProjectile(projectileInfo_t& info);
    void LoadProjectileInfo(const projectileInfo_t& info);
    void FreeProjectileClipModels();
    bool AimAtPoint(const zkVec3& firePos, const zkVec3& point, zkEntity* target, zkEntity* ignore, zkVec3& dir);
    void StrikeWith(const char* damageDefName, const zkDict& def, zkEntity* victim);
    zkVec3 SidewaysSpreadDirection(const zkMat3& axis, float spreadRad);

    // Look helpers.
    int NextHeadAlignTime() const;
    void TurnLookJoints(zkAnimator& jointAnimator, const zkList<int>& joints, const zkList<zkAngles>& scales) const;

    // Script event helpers.
    zkVec3 JointPositionOrWarn(const char* jointName);
    bool PredictOwnMove(const zkVec3& movement, int stopEvent, pathPrediction_t& path) const;
    zkVec3 ChargeTarget(const zkActor* enemyActor) const;
    bool EntityFloorPosition(zkEntity* ent, zkVec3& pos) const;
    template <class Trace>
    void ReturnHitCheck(const Trace& trace);
    bool TestAnimPrediction(const char* animName, bool towardEnemy);
    zkEntity* RandomTarget(const char* defName) const;

    // Chatter and cinematic helpers.
    void ScheduleChatter();
    void PlayCinematicAnim(const char* animName);
    void EndCinematic();

    // Movement helpers.
    bool SetupPath(zkVec3& target);
    bool FailUnreachable();
    // Finds the way to a chased target; false where the caller stops: no path (the target
    // unreachable), or no area to walk while the command already runs (the destination updated).
    bool RouteToChase(zkVec3& target, int command);
    void StartMoving(int command);
    // The command under way at the movement speed, its start time kept.
    void KeepMoving();
    // A command that turns in place and waits.
    void StartFacing(int command);
    zkVec3 WanderDestination() const;
    // GetMovePos without its debug line.
    bool FindMovePos(zkVec3& goalPos);
    void SteerToward(zkVec3& goalPos, bool avoidForWander);
    // The start of a walking or sliding move from oldOrigin: not blocked, the progress record
    // restarted by a command that does not move, no obstacle. Gives the steered goal.
    zkVec3 StartGroundMove(const zkVec3& oldOrigin, bool avoidForWander);
    bool MayStrikeOnContact() const;
    // The pending attack strikes an enemy in melee reach; true when it did.
    bool StrikeOnContact();
    bool StrikeOnAnimMoveContact();
    void FinishGroundMove(const zkVec3& oldOrigin, bool drawTrail = true);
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
