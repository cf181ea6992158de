#ifndef GAME_SPECIFIC_MONSTERS_MONSTERAI_H
#define GAME_SPECIFIC_MONSTERS_MONSTERAI_H

// The base of every monster of the game, over the engine's AI. It adds a
// registry of the living monsters (a flat list in insertion order, walked
// by projectiles, player modes and the game object), falling with a delay
// and a fall animation, wall walking on the wall-walk matter, health-percent
// triggers, a boss bar on the local player's HUD, death skins for ice, fire
// and acid, item drops, melee by box or by range, fall damage and the
// difficulty statistics.
//
// The monster list holds raw pointers and owns nothing: each monster adds
// itself once (spawn or restore) and its destructor takes it out, so a walk
// that may remove monsters copies the list first (see SnapshotMonsters).

#include "baselib/containers/List.h"
#include "baselib/math/Angles.h"
#include "game/ai/AI.h"
#include "game/entity/MatterTypes.h"

class zkBounds;
class zkClipModel;
class wqReactionDescription;
class wqReactionInstance;
struct userCommand_t;

// A reference to one entry of an entity's reaction list.
class wqReactionRef {
public:
    // The entry while the entity is there and the index lies inside its list; null otherwise.
    wqReactionInstance* GetReaction() const;

    int index = -1;
    zkEntity* entity = nullptr;
};

// One health-percent trigger: fires its target once when health first drops below the threshold.
struct monsterHealthTrigger_t {
    int healthThreshold = 0;
    int target = 0;  // entity handle; 0 when the named entity did not exist
    int timesFired = 0;
};

class wqMonsterAI : public zkAI {
    ZK_CLASS_PROTOTYPE(wqMonsterAI)

public:
    // The script states the code puts a monster in: back to its idle, and held where it is.
    static constexpr const char* IDLE_STATE = "state_Idle";
    static constexpr const char* EMPTY_STATE = "state_Nothing";
    static constexpr float WALLWALK_TRACE = 50.0f;
    static constexpr int TURN_DIR_INTERVAL_MS = 250;
    // A piloting monster turns its vehicle at this rate.
    static constexpr float PILOT_TURN_RATE = 0.5f;

    wqMonsterAI();
    ~wqMonsterAI() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    // An angle in degrees wrapped into 0..360 by the remainder and then, above 180, lowered by 360.
    static float Normalize180(float degrees);
    // Where a shooter faces: its axis, which for an actor is its view turned about its up axis only, so a
    // shooter looking down or up at the monster still faces it; a player's is in his own gravity frame.
    static zkVec3 FacingOf(const zkEntity* shooter);

    // Every spawned or restored monster, in the order they were added.
    static zkList<wqMonsterAI*> monsterList;  // granularity 16
    // A copy of the list for walks whose work may remove monsters.
    static zkList<wqMonsterAI*> SnapshotMonsters() { return monsterList; }
    // Adds the monster unless it is in the list already.
    static void AddToMonsterList(wqMonsterAI* monster);
    // Removes the first occurrence, keeping the others in their order.
    static void RemoveFromMonsterList(wqMonsterAI* monster);

    // ---- operations added, in their slot order ----
    virtual bool TestMeleeBounds();
    virtual bool GetReactionBounds(const wqReactionDescription* description, zkBounds& out) const;
    virtual void CheckFallDamage(const zkVec3& startOrigin, const zkVec3& startVelocity);
    virtual void PrintDebugInfo() const;
    virtual void Event_HideNoDormant();
    virtual bool IsScriptDead() const;
    virtual void AcquireEnemy(zkActor* actor);
    virtual void Event_PostSpawn();
    virtual void Event_FindReaction(const char* effectName);
    virtual void Event_UseReaction();
    virtual void Event_EnemyIsSpirit(zkEntity* player, zkEntity* proxy);
    virtual void Event_EnemyIsPhysical(zkEntity* player, zkEntity* proxy);
    virtual void Event_FlyZip();
    virtual void Event_GetAttackPoint();
    virtual int CheckReaction(const wqReactionInstance* reaction);
    virtual void StartNoGoreDisposal();
    // The effect's own test of a reaction offered for it, after the tests every effect shares.
    virtual bool ScreenReactionEffect(zkEntity* offering, const wqReactionInstance* instance, int effect);

    // ---- overrides ----
    void ImmediateRemove() override;
    bool ShouldTouchTrigger(zkEntity* trigger) const override;
    bool CanPushEntities() const override;
    zkEntity* SpawnFx(const char* fxName, const zkVec3& origin, const zkMat3& axis, const wqFxInfo* info,
                      bool spawnAsClient) override;
    void AddLocalMatterWound(int jointNum, const zkVec3& origin, const zkVec3& normal, const zkVec3& dir,
                             int damageDefIndex, const zkMaterial* material) override;
    void Think() override;
    void BecomeActive(int flags) override;
    void Hide() override;
    void Show() override;
    void ApplyImpulse(zkEntity* ent, int id, const zkVec3& point, const zkVec3& impulse) override;
    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                float damageScale, int location) override;
    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;
    void SetNeverDormant(bool enable) override;
    void EnterVehicle(zkEntity* vehicle) override;
    zkStr FormatName(const char* name) const override;
    void Activate(zkEntity* activator) override;
    int ReactionTo(const zkEntity* ent) const override;
    bool TurnTowardYaw(float yaw) override;
    void SetEnemy(zkActor* newEnemy) override;
    bool AttackMelee(const char* meleeDefName) override;
    void LinkScriptVariables() override;

    // Switches to the script object's state function of that name and runs the script at once;
    // false, with nothing changed and nothing reported, when the object has no such function.
    bool SwitchStateIfPresent(const char* stateName);

    // "directMoveToPosition", answered by the flying monsters that declare it: the running move ends, then the
    // point is flown at straight.
    void Event_DirectMoveToPosition(const zkVec3* pos);

    // A tractor beam or bind controller took or let go of the monster: it waits in the empty state while
    // held and goes back to idle, when alive, once let go.
    void OnTractorHold();
    void OnTractorRelease();
    // The bind controller's notices to the actor it holds; a shuttle's tractor beam holds through one.
    void ActorHook173() override { OnTractorHold(); }
    void ActorHook174() override { OnTractorRelease(); }

    // Whether the enemy is in reach of the melee def's box (or the melee range) and in sight.
    bool TestMeleeDef(const char* meleeDefName);
    // The def's kick direction, turned by the view and the body into the world.
    zkVec3 KickInWorld(const zkDict& def) const;
    // The wall-walk check of the frame; also run at once when the monster is shown.
    void InitialWallwalk();
    // Hands the monster's "portal_" keys, prefix removed, to the portal it is about to spawn.
    void AddPortalSpawnKeys(zkDict& args) const;

    // ---- reactions (MonsterReactions.cpp) ----
    static constexpr int REACTION_SCORE_USABLE = 100;
    // Where the monster performs the reaction offered by the entity.
    zkVec3 GetReactionPosition(zkEntity* ent, const wqReactionDescription* description) const;
    // Whether the monster's touch box around its origin overlaps the bounds moved to the point.
    bool IsTouchingBounds(const zkVec3& point, const zkBounds& bounds) const;
    bool HasValidReaction() const;
    void FinishReaction();
    // The best usable reaction of the effect, selected as the one in use; null without one.
    zkEntity* FindReaction(const char* effectName);

    // ---- movement, piloting and perception (MonsterMovement.cpp, MonsterPerception.cpp,
    // MonsterVisuals.cpp) ----
    // 359.9 degrees in radians: the turn test's full circle.
    static constexpr float TURN_DIRECTION_CIRCLE = 6.28144f;
    void FlyMove() override;
    // The flying move after the velocity is set: turning, physics, what blocked it, triggers, debug drawing.
    void FinishFlyMove(const zkVec3& goalPos);
    void FlyTurn() override;
    // The end of a fly move: the physics in fly mode with no animation delta, the contact strike,
    // the kick of a blocking moveable or the blocked state, touched triggers and the debug route.
    void RunFlyPhysics(const zkVec3& goalPos);
    bool MoveToPosition(const zkVec3& pos, bool avoidEnemy) override;
    bool TurnTowardPoint(const zkVec3& pos) override;
    bool PickMoveDirection(const zkVec3& goal) override;
    void UpdateEnemyPosition() override;
    bool CanSee(zkEntity* ent, bool useFov) const override;
    // Told where the eye's line to a target stopped when something else was in the way; nothing here.
    virtual void SightBlocked(const zkVec3& blockedAt) const { (void)blockedAt; }
    bool UpdateJointControllers() override;
    bool GetSoundOrigin(zkVec3& origin, zkMat3& axis) override;
    bool GetVisualOffset(zkVec3& origin, zkMat3& axis) override;
    void ComputeRenderTransform(zkVec3& origin, zkMat3& axis) override;
    void UpdateModelTransform() override;
    void UpdateFromPhysics(bool moveBack) override;
    void Event_HeardSound(int flag) override;
    void Event_GetCombatNode() override;
    void Event_LookAt(zkEntity* ent, float seconds) override;
    // True (with the angle between) when the point lies counter-clockwise of the view within a half turn.
    bool GetTurnDirection(const zkVec3& point, float& angle) const;
    bool FacingEnemy(float angle) const;
    bool IsPointReachable(const zkVec3& point) const;
    // The enemy's floor position (its origin for a flyer) becomes the reachable position when a path leads there.
    void UpdateReachableEnemyPos(zkActor* current);
    // The sight flags of the enemy, and its position recorded when it is seen; whether it is seen.
    bool UpdateEnemySight(zkActor* current);
    // The enemy's bounds at its last reachable position and at the seen one, for one frame.
    void DrawEnemyPositions(zkActor* current, const zkVec4& reachableColour, const zkVec3& seenAt,
                            const zkVec4& seenColour) const;
    // Where the head turns: the focus while a look lasts and the monster stands upright, else 512 ahead.
    virtual zkVec3 LookFocus(const zkVec3& eye, const zkMat3& lookAxis) const;
    // Whether a look command still holds and head or eye look is on.
    bool LookFocusLasts() const;
    // The point the focus entity offers (the enemy's seen eye, an actor's eye, an origin), else the stored one.
    zkVec3 FocusTargetPoint() const;
    // Each body look joint turned in world space by the look angles times its factors.
    void TurnLookJointsInWorld(const zkAngles& look);
    // Whether the monster pilots a vehicle: the script's vehicle flag and a seat.
    bool IsPiloting() const { return ScriptInVehicle() && InVehicle(); }
    // The actor's script flag "AI_VEHICLE"; false while unlinked.
    bool ScriptInVehicle() const { return vehicleVar != nullptr && *vehicleVar != 0; }

    // With launchOnly set, spawns the def's projectile and launches it straight along the joint's
    // axis; otherwise fires at the shoot target (else the enemy) through the AI. The projectile or null.
    virtual zkEntity* AttackMissile(const char* jointName, const zkDict* projectileDef, int launchOnly);
    void Event_AttackMissile(const char* jointName) override;
    // The "def_drops" items of a death, placed at their joints.
    void SpawnDrops();

    // ---- data, in declaration order ----
    int ddaHitCount = 0;
    float ddaDamageDealt = 0.0f;

    zkScriptFlag AI_HAS_RANGE_ATTACK;
    zkScriptFlag AI_HAS_MELEE_ATTACK;
    zkScriptFlag AI_USING_REACTION;
    zkScriptFlag AI_REACTION_FAILED;
    zkScriptFlag AI_REACTION_ANIM;
    zkScriptFlag AI_BACKWARD;
    zkScriptFlag AI_STRAFE_LEFT;
    zkScriptFlag AI_STRAFE_RIGHT;
    zkScriptFlag AI_UPWARD;
    zkScriptFlag AI_DOWNWARD;
    zkScriptFlag AI_SHUTTLE_DOCKED;
    zkScriptFlag AI_VEHICLE_ATTACK;
    zkScriptFlag AI_VEHICLE_ALT_ATTACK;
    zkScriptFlag AI_WALLWALK;
    zkScriptFlag AI_FALLING;
    zkScriptFlag AI_PATHING;
    zkScriptNumber AI_TURN_DIR;
    zkScriptFlag AI_FLY_NO_SEEK;
    zkScriptFlag AI_FOLLOWING_PATH;

    bool neverTarget = false;
    int reactionIndex = -1;
    int reactionEntity = 0;  // entity handle
    mutable int shootTarget = 0;  // entity handle; seeing through a portal sets it
    int passageway = 0;      // entity handle
    zkList<monsterHealthTrigger_t> healthTriggers;
    int lastGroundTime = 0;
    int hearingRange = 1024;
    int nextSpeechTime = 0;
    zkAngles lookOffset = zkAngles(0.0f, 0.0f, 0.0f);
    int nextTurnDirTime = 0;
    zkVec3 wanderHome = vec3Zero;
    int deferredThinkFlags = 0;
    int fallDelay = 0;
    bool canFall = false;
    bool canSeePortals = false;
    bool bossBarShown = false;
    bool bindOrient = false;
    bool canWallWalk = false;
    bool overrideKilledByGravityZones = false;
    bool soundOnModel = false;
    bool bindAxis = false;
    bool customBlood = false;
    bool noCombat = false;
    // mutable: deciding how to react to a spirit-walking player starts its timer.
    mutable int playerReactionTime = 0;

private:
    // ---- spawn and lifecycle helpers (MonsterAI.cpp) ----
    void ReadSpawnFlags();
    void BuildHealthTriggers();
    void SpawnEarrings();
    void UseShuttleNavigation();
    bool HidesWithoutThinking() const;

    // ---- the frame (MonsterAIThink.cpp) ----
    void DriveVehicle();
    void CheckEnemyAlive();
    void TurnAndTurnDirection();
    void ThinkMovement();
    void CheckFalling();
    void CheckWallWalk();
    void UpdateBossBar();
    void DrawNoAASMarker() const;
    void DrawBrainDebug() const;
    bool HeldByTractor() const;

    // ---- movement and perception helpers (MonsterMovement.cpp, MonsterPerception.cpp) ----
    bool ZipPointClear(const zkVec3& candidate, const zkClipModel* box) const;
    bool AttackPointBlocked(const zkVec3& candidate) const;
    bool SeesThroughPortal(const zkEntity* ent) const;
    bool HearsAlert(const zkEntity* ent) const;
    // The body's look joints follow the head angles; by default yaw on the animation, pitch about x.
    virtual void TurnBodyLookJoints(const zkAngles& look);
    void AimOrClearEyes(const zkVec3& eye, const zkMat3& lookAxis);

    // ---- damage and death helpers (MonsterAIDamage.cpp) ----
    void FireHealthTriggers();
    void SpawnCustomBlood(zkEntity* inflictor);
    void ApplyDeathSkins(const zkDict& damageDef);
    void Freeze();
    void RemoveDecals();
    void ReportDifficulty();
    void PlaceDrop(zkEntity* drop, const char* jointKey);
    void HideBossBar();
    bool TestMeleeBox(const zkVec3& boundMin, const zkVec3& boundMax, int drawMs);
    zkVec3 SmartKnockback(zkEntity* target, const zkVec3& kick) const;

    // ---- reactions (MonsterReactions.cpp) ----
    bool ReactionAllowed(zkEntity* offering, const wqReactionInstance* instance, int effect);
    wqReactionInstance* CurrentReaction() const;
    void ClearReactionFlags();
    bool ArriveAtReaction(zkEntity* ent, const wqReactionDescription* description);
    void FaceReaction(zkEntity* ent, const wqReactionDescription* description);
    void PerformReactionCause(zkEntity* ent, const wqReactionDescription* description);
    bool WaitForReactionAnim();
    void SpeakForReaction(zkEntity* ent, const wqReactionDescription* description);
    void PlayReactionAnim(const wqReactionDescription* description);

    // ---- script events (MonsterAIEvents.cpp) ----
    void Forward_PostSpawn() { Event_PostSpawn(); }
    void Forward_FindReaction(const char* name) { Event_FindReaction(name); }
    void Forward_UseReaction() { Event_UseReaction(); }
    void Forward_EnemyIsSpirit(zkEntity* player, zkEntity* proxy) { Event_EnemyIsSpirit(player, proxy); }
    void Forward_EnemyIsPhysical(zkEntity* player, zkEntity* proxy) { Event_EnemyIsPhysical(player, proxy); }
    void Forward_FlyZip() { Event_FlyZip(); }
    void Forward_GetAttackPoint() { Event_GetAttackPoint(); }
    void Forward_HideNoDormant() { Event_HideNoDormant(); }
    void Event_AttackMissileEx(const char*, int);
    void Event_SetMeleeRange(float);
    void Event_EnemyOnSide();
    void Event_HitCheck(zkEntity*, const char*);
    void Event_CreateMonsterPortal();
    void Event_GetShootTarget();
    void Event_TriggerReactEnt();
    void Event_InitialWallwalk();
    void Event_GetVehicle();
    void Event_EnemyAimingAtMe();
    void Event_ReachedEntity(zkEntity*);
    void Event_EnemyOnSpawn();
    void Event_SpawnFX(const char*);
    void Event_SplashDamage(const char*);
    void Event_SetVehicleState();
    void Event_FollowPath(const char*);
    void Event_GetLastReachableEnemyPos();
    void Event_EnemyIsA(const char*);
    void Event_Subtitle(int);
    void Event_SubtitleOff();
    void Event_EnableHeadlook();
    void Event_DisableHeadlook();
    void Event_EnableEyelook();
    void Event_DisableEyelook();
    void Event_FacingEnemy(float);
    void Event_BossBar(int show);
    void Event_FallNow();
    void Event_AllowFall(int allow);
    void Event_InPlayerFov();
    void Event_IsRagdoll();
    void Event_MoveDone();
    void Event_SetShootTarget(zkEntity*);
    void Event_EnemyInGravityZone();
    void Event_SetLookOffset(const zkVec3* offset);
    void Event_SetHeadFocusRate(float);
    void Event_UseConsole(zkEntity*);
    void Event_TestMeleeDef(const char* meleeDefName);
    void Event_EnemyInVehicle();
    void Event_EnemyOnWallwalk();
    void Event_AlertAI(zkEntity*, float);
    void Event_TestAnimMoveBlocked(const char*);
    void Event_InGravityZone();
    void Event_StartSoundDelay(const char*, int, int, float);
    void Event_SetTeam(int);
    void Event_SoundOnModel();
    void Event_ActivatePhysics();
    void Event_IsVehicleDocked();
    void Event_EnemyInSpirit();
    zkEntity* GetClosestPlayer() const;
};

#endif
