#ifndef GAME_SPECIFIC_MONSTERS_HAWK_H
#define GAME_SPECIFIC_MONSTERS_HAWK_H

// The player's companion bird and the perch points it lands on. The bird
// rides unseen on its owner's shoulder joint, flies off to perch on nearby
// perch points, squawks and chatters there, can be sent to a perch by a
// script, comes back when its owner needs it, hops between perches while the
// owner drives, and harries monsters that fight its owner so that they turn
// on the bird instead. It never collides, cannot be hurt, and places itself
// each frame along the path it works out.

#include "game/specific/entity/FxInfo.h"
#include "game/specific/ai/MonsterAI.h"

class wqHawk;
class wqPlayer;
class zkDeclSkin;

// An invisible perch point: tells its targets when the bird lands or leaves.
class wqHawkTarget : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqHawkTarget)

public:
    ~wqHawkTarget() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    virtual void HawkLanded(wqHawk* hawk);
    virtual void HawkLeft(wqHawk* hawk);

    // Every registered perch point, for the "toggleHawkTargets" command.
    static void ShowAll();
    static void HideAll();

    int PriorityWeight() const { return priorityWeight; }
    bool NotInSpiritWalk() const { return notInSpiritWalk; }
    bool ShouldSquawk() const { return shouldSquawk; }
    // The console this perch serves was worked, so the bird has nothing left to call attention to.
    void StopSquawking() { shouldSquawk = false; }
    bool IsValidPerch() const { return valid; }

private:
    void TellTargets(wqHawk* hawk, int landed);
    void Event_CallHawk(float velocityScale, float turnScale, float perchTurnScale);
    void Event_ReleaseHawk();
    void Event_SetPerchState(float state);

    int priorityWeight = 2;
    bool notInSpiritWalk = false;
    bool shouldSquawk = false;
    bool valid = true;
};

class wqHawk : public wqMonsterAI {
    ZK_CLASS_PROTOTYPE(wqHawk)

public:
    enum hawkState_t : int {
        HAWK_NONE = 0,
        HAWK_ON_OWNER = 1,
        HAWK_FLYING = 2,
        HAWK_VEHICLE = 3,
        HAWK_PERCHED = 4,
        HAWK_ATTACKING = 5,
    };

    static constexpr int ANIM_COUNT = 12;
    // The blend of the bird's animation changes that blend at all.
    static constexpr int ANIM_BLEND_MS = 100;

    wqHawk() = default;
    ~wqHawk() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    // ---- operations added, in their slot order; nothing asks them of a hawk ----
    virtual zkEntity* QueryEntity() const { return nullptr; }
    virtual bool QueryFlag() const { return false; }

    // ---- overrides ----
    void ReleaseTrackingReferences(zkEntity* portal) override;
    void Think() override;
    void Show() override;
    bool UpdateJointControllers() override;
    bool GetVisualOffset(zkVec3& origin, zkMat3& axis) override;
    void FlyMove() override;
    void Damage(zkEntity*, zkEntity*, const zkVec3&, const char*, float, int) override {}
    void Killed(zkEntity*, zkEntity*, int, const zkVec3&, int) override {}
    void UpdateFlyTilt() override {}
    void CheckFallDamage(const zkVec3&, const zkVec3&) override {}

    // ---- used by the owner and the perch points ----
    void SetOwner(wqPlayer* newOwner);
    void ResetToOwner();
    void OwnerEnteredVehicle();
    void OwnerLeftVehicle();
    void ReturnToOwner();
    void FindPerch(const wqHawkTarget* excluded, wqHawkTarget* forced, bool skipSearch);
    // The perch point is going away: a bird perched on it or flying to it looks for another perch or goes home.
    void ForgetPerch(const wqHawkTarget* perch);
    void StartFlying();
    void LeaveState();
    void PerchOnOwner();
    // Sent to the perch by a script: the three scales and the flight there.
    void Call(wqHawkTarget* target, float newVelocityScale, float newTurnScale, float newPerchTurnScale);
    void Release();

    // ---- the attack (HawkAttack.cpp) ----
    bool FindEnemy();
    void UpdateAttack();
    void AttackTrailOn();
    void AttackTrailOff();

    int State() const { return hawkState; }
    wqPlayer* Owner() const;
    wqHawkTarget* PerchTarget() const { return perchTarget; }
    const zkVec3& TargetPoint() const { return targetPoint; }
    const zkVec3& Velocity() const { return velocity; }
    zkEntity* AttackTarget() const;
    zkEntity* AttackTrail() const;
    bool IsCalled() const { return called; }
    bool IsApproaching() const { return approaching; }
    bool IsReturning() const { return returningToOwner; }
    bool IsLunging() const { return lunging; }
    float StraightTimer() const { return straightTimer; }
    float FlyTimer() const { return flyTimer; }
    float YawDelta() const { return deltaViewAngles.yaw; }

private:
    enum animSlot_t : int {
        ANIM_FLY, ANIM_GLIDE, ANIM_PRELAND, ANIM_LAND, ANIM_IDLE, ANIM_VIDER_IDLE, ANIM_SQUAWK, ANIM_STEP,
        ANIM_TAKEOFF_A, ANIM_TAKEOFF_B, ANIM_ATTACK, ANIM_PREATTACK,
    };

    // ---- animation ----
    bool Playing(int slot);
    void LoopAnim(int slot, int blend);
    int PlayOnce(int slot, int blend);
    void CancelGlideAndTakeOff();
    void LoopPreland();

    // ---- flight ----
    void FlyToTarget();
    bool CheckArrival(float distance);
    void LandOnPerch();
    void TraceCheck(float elapsed);
    void ComputePerchPoint();
    void UpdateShoulderTurn();
    void UpdatePerchedTurn();
    void UpdateVehicleMode();
    // The yaw change toward the direction while flying: none ahead, else left or right at the rate.
    float FlightTurn(const zkVec3& dir, float rate) const;
    // The yaw change that lines the bird up with a horizontal forward axis.
    float FaceTurn(const zkVec3& forward, float rate, bool leftWhenBehind) const;
    void Climb(float speed, float dz, float horizontal);
    // Points the flight direction at the target point: the way there, with its length
    // and its length across the ground.
    struct course_t {
        zkVec3 toTarget;
        float distance;
        float horizontal;
    };
    course_t HeadForTarget();
    void PostPerchChecks();
    float CheckEnemyTime() { return SpawnPeriod("checkEnemyTime", "4.0"); }
    float CheckTargetTime() { return SpawnPeriod("checkTargetTime", "1.0"); }
    void SetWingSkin(bool open);
    void MoveToPerchPoint();

    // ---- events ----
    void Event_LandAnim();
    void Event_PrelandAnim();
    void Event_IdleAnim();
    void Event_ViderIdleAnim();
    void Event_FlyAnim();
    void Event_GlideAnim();
    void Event_TakeOffAnim();
    void Event_TakeOffAnimB();
    void Event_PerchChatter();
    void Event_PerchSquawk();
    void Event_CheckForTarget();
    void Event_CheckForEnemy();

    // ---- the attack ----
    void StartAttack();
    void EndAttack();
    void Strike(zkEntity* monster);
    float AttackSpeed(float distance, float forward);
    bool IsCandidate(const zkEntity* ent) const;

    int owner = 0;  // entity handle
    zkVec3 velocity = vec3Zero;
    zkVec3 direction = vec3Zero;
    wqHawkTarget* perchTarget = nullptr;
    zkVec3 targetPoint = vec3Zero;
    zkMat3 targetAxis = mat3Identity;
    zkVec3 lastTraceOrigin = vec3Zero;
    float traceCheckTimer = 0.0f;
    float flyTimer = 0.0f;
    float straightTimer = 0.0f;
    bool approaching = false;
    bool returningToOwner = false;
    bool called = false;
    bool lunging = false;
    float velocityScale = 1.0f;
    float turnScale = 1.0f;
    float perchTurnScale = 1.0f;
    int anims[ANIM_COUNT] = {};
    const zkDeclSkin* openWingsSkin = nullptr;
    const zkDeclSkin* closedWingsSkin = nullptr;
    int attackTarget = 0;  // entity handle
    int attackTrail = 0;   // entity handle
    int hawkState = HAWK_NONE;
};

#endif
