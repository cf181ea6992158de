// The hider shot and the hider canister's burst.

#include "game/specific/projectiles/ProjectileHider.h"

#include "baselib/math/Math.h"
#include "game/GameLocal.h"
#include "game/player/Player.h"
#include "game/gamesys/Utils.h"
#include "game/ai/AI.h"
#include "game/gamesys/SaveGame.h"
#include "game/script/Thread.h"
#include "game/specific/projectiles/ProjectileMatterEvents.h"

namespace {
// Turns one canister into a spray of smaller projectiles built from a definition that is copied at
// spawn. An impact explodes the canister first and then sends the spray along the bounce
// direction, while a kill sends it along the damage direction. Both paths meet in
// SpawnSubProjectiles, which takes the speed from the length of the vector it is given. Hitting a
// creature or player empties the load, and a chaff collision explodes the canister without
// releasing it.
constexpr float KILL_BURST_SCALE = 10.0f;

// A zero vector is returned unchanged instead of being normalised, so callers may pass a velocity
// or direction that has vanished.
zkVec3 Normalised(zkVec3 v) {
    if (v.LengthSqr() != 0.0f) {
        v.Normalize();
    }
    return v;
}
}  // namespace

// ---------------------------------------------------------------------------
// Hider shot

wqProjectileHider::~wqProjectileHider() = default;

void wqProjectileHider::ApplyNormalizedDamageEffect(zkEntity* hit, const traceResult_t& trace,
                                                    const zkVec3& velocity, const char* damageDefName) {
    if (hit == nullptr) {
        return;
    }
    const bool broadcast = !(entityFlags.networkSync && !fullNetPhysics);
    // Just the direction of the velocity is passed on, so the shot's speed has no influence on the
    // effect.
    hit->AddDamageEffect(trace, Normalised(velocity), damageDefName, broadcast);
}

ZK_CLASS_DECLARATION(wqProjectile, wqProjectileHider)
ZK_END_CLASS

// ---------------------------------------------------------------------------
// Canister

wqProjectileHiderCanister::~wqProjectileHiderCanister() = default;

void wqProjectileHiderCanister::Spawn() {
    numSubProjectiles = spawnArgs.GetInt("numSubProjectiles", "0");
    const zkDict* subDef = gameLocal.FindEntityDefDict(spawnArgs.GetString("def_subProjectile", ""), false);
    if (subDef == nullptr) {
        gameLocal.Error("No def_subProjectile defined for entity '%s'.\n", GetName());
    }
    // A copy is needed because SpawnSubProjectiles writes the velocity into it; the definition
    // itself stays unchanged.
    subArgs = *subDef;
    // The copy spawns as that definition.
    subArgs.Set("classname", spawnArgs.GetString("def_subProjectile", ""));
    // The key is in degrees and the field in radians: 90 becomes about 1.57. Save stores the
    // converted value, so Restore must not convert it again.
    spread = spawnArgs.GetFloat("spread", "0") * zkMath::DEG2RAD;
    subBounce = spawnArgs.GetFloat("subBounce", "1");
    scatter = spawnArgs.GetInt("subScatter", "0") != 0;
}

void wqProjectileHiderCanister::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(numSubProjectiles);
    savefile->WriteDict(&subArgs);
    savefile->WriteFloat(spread);
    savefile->WriteBool(scatter);
}

void wqProjectileHiderCanister::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(numSubProjectiles);
    savefile->ReadDict(&subArgs);
    savefile->ReadFloat(spread);
    savefile->ReadBool(scatter);
    // subBounce is not in the save, so it is read again from the same key and default as in Spawn.
    subBounce = spawnArgs.GetFloat("subBounce", "1");
}

void wqProjectileHiderCanister::SpawnSubProjectiles(const zkVec3& direction) {
    // The speed is written as a purely forward velocity, and the launch axis supplies the
    // direction. An incoming vector of length 300 with subBounce 0.5 gives 150 along x.
    const zkVec3 subVelocity(direction.Length() * subBounce, 0.0f, 0.0f);
    zkMat3 baseAxis = Normalised(direction).ToMat3();
    subArgs.Set("velocity", subVelocity.ToString(2));
    const zkVec3 origin = GetPhysics()->GetOrigin();
    const float roll = GetPhysics()->GetAxis().ToAngles().roll;
    for (int i = 0; i < numSubProjectiles; i++) {
        if (scatter) {
            // With scatter on, each piece gets its own random base direction, so the incoming
            // vector then decides the speed alone.
            baseAxis = Normalised(wqUtils::RandomVector()).ToMat3();
        }
        zkAngles angles = wqUtils::RandomSpreadDir(baseAxis, spread).ToAngles();
        // Turning a direction into angles loses the roll, so the canister's own is put back on
        // each piece.
        angles.roll = roll;
        const zkMat3 launchAxis = angles.ToMat3();
        zkEntity* ent = SpawnClientEntityFromDict(&subArgs);
        if (ent == nullptr) {
            continue;
        }
        ent->spawnArgs.Set("weapontype", spawnArgs.GetString("weapontype", "NONE1"));
        if (!ent->IsType(wqProjectile::Type)) {
            continue;
        }
        auto* sub = static_cast<wqProjectile*>(ent);
        // The piece is credited to the canister's owner, not to the canister. Create has to come
        // before Launch, which sets it moving.
        sub->Create(GetOwner(), origin, baseAxis);
        sub->Launch(origin, launchAxis, vec3Zero, 0.0f, 1.0f, 1.0f);
        sub->SetLinkedEntity(this);
    }
}

void wqProjectileHiderCanister::Event_Burst(traceResult_t* trace, const zkVec3* velocity) {
    const int delay = ProcessCollision(*trace, *velocity);
    Explode(trace, *velocity, delay);
    const zkEntity* hit = gameLocal.GetTraceEntity(*trace);
    if (hit != nullptr && (hit->IsType(zkAI::Type) || hit->IsType(zkPlayer::Type))) {
        // Cleared before the spawn call below, so a direct hit on a body releases nothing, and a
        // later Killed finds the load empty too.
        numSubProjectiles = 0;
    }
    // SpawnSubProjectiles starts the pieces at the physics origin, so the canister is first moved
    // off the surface to keep them from starting in the wall.
    SetProjectileOrigin(trace->endpos + trace->c.normal * BURST_OFFSET);
    zkVec3 bounce;
    ComputeBounceVelocity(bounce, *velocity, trace->c.normal, this, nullptr);
    SpawnSubProjectiles(bounce);
    zkThread::ReturnInt(1);
}

void wqProjectileHiderCanister::Event_CollidedWithChaff(traceResult_t* trace, const zkVec3* velocity) {
    // Damage is turned off before the explosion because a kill would go through Killed and release
    // the pieces that this path holds back.
    entityFlags.takedamage = false;
    const int delay = ProcessCollision(*trace, *velocity);
    Explode(trace, *velocity, delay);
    zkThread::ReturnInt(1);
}

void wqProjectileHiderCanister::Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir,
                                       int location) {
    wqProjectileHider::Killed(inflictor, attacker, damage, dir, location);
    // A unit direction and 25 damage give a vector of length 250, so a harder hit throws the
    // pieces faster.
    SpawnSubProjectiles(dir * static_cast<float>(damage) * KILL_BURST_SCALE);
}

// The debris leave level, along the flight.
void wqProjectileHiderCanister::SpawnDebris(const zkVec3&, const zkVec3& direction) {
    const zkVec3& down = GetPhysics()->GetGravityNormal();
    // Subtracting the part along gravity flattens the direction: with gravity (0, 0, -1), a flight
    // of (3, 0, -4) becomes (3, 0, 0) and then (1, 0, 0). A flight straight down leaves a zero
    // vector, which Normalised passes through.
    wqProjectileHider::SpawnDebris(Normalised(direction - down * (direction * down)), direction);
}

ZK_CLASS_DECLARATION(wqProjectileHider, wqProjectileHiderCanister)
    WQ_ON_COLLISION(flesh, wqProjectileHiderCanister::Event_Burst)
    WQ_ON_COLLISION(metal, wqProjectileHiderCanister::Event_Burst)
    WQ_ON_COLLISION(altmetal, wqProjectileHiderCanister::Event_Burst)
    WQ_ON_COLLISION(wood, wqProjectileHiderCanister::Event_Burst)
    WQ_ON_COLLISION(stone, wqProjectileHiderCanister::Event_Burst)
    WQ_ON_COLLISION(glass, wqProjectileHiderCanister::Event_Burst)
    WQ_ON_COLLISION(cardboard, wqProjectileHiderCanister::Event_Burst)
    WQ_ON_COLLISION(forcefield, wqProjectileHiderCanister::Event_Burst)
    WQ_ON_COLLISION(pipe, wqProjectileHiderCanister::Event_Burst)
    WQ_ON_COLLISION(wallwalk, wqProjectileHiderCanister::Event_Burst)
    WQ_ON_COLLISION(tile, wqProjectileHiderCanister::Event_Burst)
    ZK_EVENT(EV_CollidedWithChaff, wqProjectileHiderCanister::Event_CollidedWithChaff)
ZK_END_CLASS
