// How the droid flies: its own air friction, no obstacle avoidance, height
// kept only near its enemy, a dead stop at each point of a scripted path,
// turning toward a visible enemy, zips that leave a beam behind, and
// projectile launches that take their accuracy, spread and count from the
// projectile's own definition when it gives them.

#include "game/GameLocal.h"
#include "game/physics/Physics.h"
#include "game/specific/monsters/Droid.h"
#include "game/specific/ai/MonsterParts.h"
#include "game/specific/weapons/BeamSystem.h"

namespace {

// Spawn keys of the droid set for the length of one launch, put back as they were when it ends.
class launchKeys_t {
public:
    launchKeys_t(zkDict& args, const zkDict* projectile) : args(args) {
        if (projectile == nullptr) {
            return;
        }
        for (int i = 0; i < NUM_KEYS; i++) {
            if (projectile->GetFloat(KEYS[i], "0") == 0.0f) {
                continue;
            }
            const zkDictPair* own = args.FindKey(KEYS[i]);
            had[i] = own != nullptr;
            kept[i] = own != nullptr ? own->GetValue() : "";
            changed[i] = true;
            args.Set(KEYS[i], projectile->GetString(KEYS[i], "0"));
        }
    }
    ~launchKeys_t() {
        for (int i = 0; i < NUM_KEYS; i++) {
            if (!changed[i]) {
                continue;
            }
            if (had[i]) {
                args.Set(KEYS[i], kept[i].c_str());
            } else {
                args.Delete(KEYS[i]);
            }
        }
    }
    launchKeys_t(const launchKeys_t&) = delete;
    launchKeys_t& operator=(const launchKeys_t&) = delete;

private:
    static constexpr int NUM_KEYS = 3;
    static constexpr const char* KEYS[NUM_KEYS] = {"attack_accuracy", "projectile_spread", "num_projectiles"};
    zkDict& args;
    bool changed[NUM_KEYS] = {false, false, false};
    bool had[NUM_KEYS] = {false, false, false};
    zkStr kept[NUM_KEYS];
};

}  // namespace

float wqDroid::AdjustFlySpeed(zkVec3& vel) { return DampFlySpeed(vel, flyDampening); }

// A visible enemy is faced before anything else; the rest is the AI's flying turn.
void wqDroid::FlyTurn() {
    if (AI_PATHING.Get()) {
        wqMonsterAI::FlyTurn();
        return;
    }
    if (!AI_ENEMY_VISIBLE.Get()) {
        zkAI::FlyTurn();
        return;
    }
    TurnTowardPoint(visibleEnemyPos);
    Turn();
}

void wqDroid::FlyMove() {
    AI_BLOCKED.Set(false);
    if (move.command != MOVE_NONE && ReachedPos(move.destination, move.command)) {
        if (AI_PATHING.Get()) {
            physicsObj.SetLinearVelocity(vec3Zero);
        }
        StopMove(MOVERESULT_DONE);
    }
    zkVec3 goalPos = Origin();
    if (move.command != MOVE_TO_POSITION_DIRECT) {
        zkVec3 vel = physicsObj.GetLinearVelocity();
        if (GetMovePos(goalPos)) {
            move.obstacle = 0;
        }
        if (move.speed != 0.0f) {
            ApplyFlySeek(vel, goalPos);
        }
        AddFlyBob(vel);
        const zkEntity* foe = GetEnemy();
        if (foe != nullptr && move.command != MOVE_TO_POSITION && enemyRange > 0.0f &&
            monsterparts::ApproxLength(foe->GetPhysics()->GetOrigin() - Origin()) < enemyRange) {
            AdjustFlyHeight(vel, goalPos);
        }
        AdjustFlySpeed(vel);
        physicsObj.SetLinearVelocity(vel);
    }
    FinishFlyMove(goalPos);
}

void wqDroid::Event_StartPathing() {
    AI_PATHING.Set(true);
    savedFlyBobStrength = fly_bob_strength;
    fly_bob_strength = 0.0f;
    ignore_obstacles = true;
}

void wqDroid::Event_EndPathing() {
    AI_PATHING.Set(false);
    fly_bob_strength = savedFlyBobStrength;
    ignore_obstacles = false;
}

void wqDroid::Event_FlyZip() {
    const zkVec3 before = physicsObj.GetOrigin();
    wqMonsterAI::Event_FlyZip();
    if (physicsObj.GetOrigin() == before) {
        return;
    }
    if (wqBeamSystem* beam = ZipBeam(); beam != nullptr) {
        beam->SetTargetLocation(before);
        beam->Activate(true);
    }
    PostEventSec(&EV_Droid_EndZipBeams, spawnArgs.GetFloat("zip_beam_duration", "1.0"));
}

void wqDroid::Event_EndZipBeams() {
    if (wqBeamSystem* beam = ZipBeam(); beam != nullptr) {
        beam->Activate(false);
    }
}

// The projectile chosen for the launch: the given one when the droid knows it, else its current one.
const zkDict* wqDroid::SelectedProjectileDict(const zkDict* def) const {
    return def != nullptr && FindProjectileInfo(def) >= 0 ? def : projectileDef;
}

// The attack cone stays the droid's own and does not hold while it walks on a wall.
zkProjectile* wqDroid::LaunchProjectile(const char* jointName, zkEntity* target, bool clampToCone,
                                        const zkDict* def) {
    const launchKeys_t keys(spawnArgs, SelectedProjectileDict(def));
    return zkAI::LaunchProjectile(jointName, target, clampToCone && !AI_WALLWALK.Get(), def);
}
