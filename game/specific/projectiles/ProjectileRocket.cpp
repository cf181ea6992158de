// The rocket with its model proxy, the shuttle shot and chaff.

#include "game/specific/projectiles/ProjectileRocket.h"

#include "game/entity/EntityEventDefs.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/script/Thread.h"
#include "game/specific/anim/AnimatedParts.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/projectiles/ProjectileBounce.h"
#include "game/specific/projectiles/ProjectileMatterEvents.h"

const zkEventDef EV_Rocket_SpawnModelProxyLocal("<spawnModelProxyLocal>");

namespace {
// Shared by the rocket's and the shuttle shot's handlers. ProcessCollision has to come first
// because its result is the delay that Explode is given. Both pointers are dereferenced unchecked,
// so the event must carry a trace and a velocity. The 1 is the integer result the collision events
// are declared with.
void ExplodeOnImpact(wqProjectile& shot, traceResult_t* trace, const zkVec3* velocity) {
    const int delay = shot.ProcessCollision(*trace, *velocity);
    shot.Explode(trace, *velocity, delay);
    zkThread::ReturnInt(1);
}

}  // namespace

// ---------------------------------------------------------------------------
// Rocket

wqProjectileRocketLauncher::~wqProjectileRocketLauncher() {
    // Covers a rocket deleted without a call to RemoveProjectile. The proxy is flagged to survive
    // unbinding, so it has to be told to go.
    if (GetModelProxy() != nullptr) {
        GetModelProxy()->PostEventMS(&EV_ImmediateRemove, 0);
    }
}

void wqProjectileRocketLauncher::Save(zkSaveGame* savefile) const { savefile->WriteInt(modelProxy); }

void wqProjectileRocketLauncher::Restore(zkRestoreGame* savefile) { savefile->ReadInt(modelProxy); }

// The handle is looked up on each call and no pointer is kept, so the proxy may vanish on its own;
// callers have to test the result for null.
zkEntity* wqProjectileRocketLauncher::GetModelProxy() const { return gameLocal.EntityForHandle(modelProxy); }

// Builds the proxy from a copy of the rocket's own spawn arguments, so that both share one
// definition, then replaces the keys that must differ.
void wqProjectileRocketLauncher::Event_SpawnModelProxyLocal() {
    // A fixed quarter turn in pitch between the rocket's axis and the proxy's. It is static, so it
    // is worked out once for all rockets.
    static const zkMat3 upright = zkAngles(-90.0f, 0.0f, 0.0f).ToMat3();
    zkDict args = spawnArgs;
    // These three keys identify the rocket itself; left in the copy they would give the proxy the
    // rocket's class, name and entity number.
    args.Delete("spawnclass");
    args.Delete("name");
    args.Delete("spawn_entnum");
    args.Set("owner", GetName());
    args.Set("origin", GetPhysics()->GetOrigin().ToString(2));
    args.Set("rotation", (upright * GetPhysics()->GetAxis()).ToString(2));
    args.Set("transferDamage", "0");
    args.Set("solid", "0");
    // A repeated event makes no second proxy while the first one still exists.
    if (GetModelProxy() == nullptr) {
        // Each machine makes its own proxy; on a client it is a client entity, kept out of the slots that the
        // server's snapshots fill, where they would hide it or put a server entity in its place.
        zkEntity* proxy = gameLocal.SpawnClientEntityType(wqGenericAnimatedPart::Type, &args);
        modelProxy = gameLocal.HandleOf(proxy);
        if (proxy != nullptr) {
            proxy->entityFlags.networkSync = false;
            // Unbinding at the rocket's removal must not end it before its own delay.
            proxy->entityFlags.noRemoveWhenUnbound = true;
            proxy->Bind(this, true);
            // The cast relies on the type passed to the spawn call above; change both together.
            static_cast<wqGenericAnimatedPart*>(proxy)->CycleAnimByName("idle", 0);
        }
    }
    // The proxy carries the visible model from here on, so the rocket's own is emptied, except on
    // a client, which leaves its model alone.
    if (!gameLocal.isClient) {
        SetModel("");
    }
}

// The name passed with the event is ignored: the effects come from the "fx_fly" and "joint_flyFx"
// keys of the rocket's arguments. They are placed on the proxy's joints, while the info names the
// rocket as the entity to bind to. Without an animated proxy nothing is spawned.
void wqProjectileRocketLauncher::Event_SpawnFxFlyLocal(const char*) {
    zkEntity* proxy = GetModelProxy();
    if (proxy == nullptr || !proxy->IsType(wqAnimatedEntity::Type)) {
        return;
    }
    wqFxInfo info;
    info.SetBindEntity(this);
    static_cast<wqAnimatedEntity*>(proxy)->SpawnFxOnJointsFromKeys(&spawnArgs, "fx_fly", "joint_flyFx", &info,
                                                                    nullptr, true);
}

void wqProjectileRocketLauncher::Launch(const zkVec3& start, const zkMat3& axis, const zkVec3& pushVelocity,
                                        float timeSinceFire, float launchPower, float damagePower) {
    // The proxy must exist before the blood effects below, and before any fly effect event, which
    // does nothing without it. It is created at the origin and axis the rocket has before the base
    // launch runs and follows the rocket through its binding.
    ProcessEvent(&EV_Rocket_SpawnModelProxyLocal);
    wqProjectile::Launch(start, axis, pushVelocity, timeSinceFire, launchPower, damagePower);
    zkEntity* proxy = GetModelProxy();
    if (proxy != nullptr && proxy->IsType(wqAnimatedEntity::Type)) {
        wqFxInfo info;
        info.SetBindEntity(this);
        static_cast<wqAnimatedEntity*>(proxy)->SpawnFxOnJointsFromKeys(&spawnArgs, "fx_blood", "joint_bloodFx",
                                                                        &info, nullptr, true);
    }
}

// The proxy gets the same delay as the rocket: with delayMs at 500, its removal is posted 500 ms
// ahead too, so it does not disappear early.
void wqProjectileRocketLauncher::RemoveProjectile(int delayMs) {
    wqProjectile::RemoveProjectile(delayMs);
    if (GetModelProxy() != nullptr) {
        GetModelProxy()->PostEventMS(&EV_ImmediateRemove, delayMs);
    }
}

// The proxy is an entity of its own, so hiding and showing are passed on to it explicitly.
void wqProjectileRocketLauncher::Hide() {
    wqProjectile::Hide();
    if (GetModelProxy() != nullptr) {
        GetModelProxy()->Hide();
    }
}

void wqProjectileRocketLauncher::Show() {
    wqProjectile::Show();
    if (GetModelProxy() != nullptr) {
        GetModelProxy()->Show();
    }
}

void wqProjectileRocketLauncher::ClientPredictionThink() {
    // Prediction can run again for a frame already handled; stepping the physics then would move
    // the rocket too far.
    if (!gameLocal.isNewClientFrame) {
        return;
    }
    // A pending portal transit is finished before the physics step, so that the step starts from
    // the far side. Both the flag and a portal entity that still exists are required.
    if ((thinkFlags & THINK_PORTAL_TRANSIT) != 0 && gameLocal.EntityForHandle(portalEntity) != nullptr) {
        FinishPortalTransit();
    }
    RunPhysics();
    if ((thinkFlags & THINK_LIGHT) != 0) {
        UpdateLight();
    }
}

void wqProjectileRocketLauncher::Event_ExplodeOnImpact(traceResult_t* trace, const zkVec3* velocity) {
    ExplodeOnImpact(*this, trace, velocity);
}

// The WQ_SOLID_MATTERS list does not fit here, since it would also bind chaff to the explosion;
// the rocket gives chaff an allow entry but no collision handler of its own.
ZK_CLASS_DECLARATION(wqProjectile, wqProjectileRocketLauncher)
    ZK_EVENT(EV_Rocket_SpawnModelProxyLocal, wqProjectileRocketLauncher::Event_SpawnModelProxyLocal)
    ZK_EVENT(EV_Projectile_SpawnFxFlyLocal, wqProjectileRocketLauncher::Event_SpawnFxFlyLocal)
    WQ_ON_COLLISION(flesh, wqProjectileRocketLauncher::Event_ExplodeOnImpact)
    WQ_ON_COLLISION(metal, wqProjectileRocketLauncher::Event_ExplodeOnImpact)
    WQ_ON_COLLISION(altmetal, wqProjectileRocketLauncher::Event_ExplodeOnImpact)
    WQ_ON_COLLISION(wood, wqProjectileRocketLauncher::Event_ExplodeOnImpact)
    WQ_ON_COLLISION(stone, wqProjectileRocketLauncher::Event_ExplodeOnImpact)
    WQ_ON_COLLISION(glass, wqProjectileRocketLauncher::Event_ExplodeOnImpact)
    WQ_ON_COLLISION(liquid, wqProjectileRocketLauncher::Event_ExplodeOnImpact)
    WQ_ON_COLLISION(cardboard, wqProjectileRocketLauncher::Event_ExplodeOnImpact)
    WQ_ON_COLLISION(tile, wqProjectileRocketLauncher::Event_ExplodeOnImpact)
    WQ_ON_COLLISION(forcefield, wqProjectileRocketLauncher::Event_ExplodeOnImpact)
    WQ_ON_COLLISION(pipe, wqProjectileRocketLauncher::Event_ExplodeOnImpact)
    WQ_ON_COLLISION(wallwalk, wqProjectileRocketLauncher::Event_ExplodeOnImpact)
    WQ_ON_ALLOW(chaff, wqProjectile::Event_AllowAlways)
ZK_END_CLASS

// ---------------------------------------------------------------------------
// Shuttle shot

wqProjectileShuttle::~wqProjectileShuttle() = default;

void wqProjectileShuttle::Event_ExplodeOnImpact(traceResult_t* trace, const zkVec3* velocity) {
    ExplodeOnImpact(*this, trace, velocity);
}

// The list expands to thirteen collision entries, chaff among them, so together with the allow
// entry a chaff contact explodes this shot as a wall does.
ZK_CLASS_DECLARATION(wqProjectile, wqProjectileShuttle)
    WQ_SOLID_MATTERS(WQ_ON_COLLISION, wqProjectileShuttle::Event_ExplodeOnImpact)
    WQ_ON_ALLOW(chaff, wqProjectile::Event_AllowAlways)
ZK_END_CLASS

// ---------------------------------------------------------------------------
// Chaff

wqProjectileChaff::~wqProjectileChaff() = default;

// The window is counted from spawning, not from launching, and the keys are in seconds. Spawned at
// 10000 ms with decelStart 0.5 and decelDuration 2, the chaff slows from 10500 to 12500 ms.
// Without the duration key the window is empty and the speed is left alone.
void wqProjectileChaff::Spawn() {
    decelStartTime = gameLocal.time + SecondsToMs(spawnArgs.GetFloat("decelStart", "0"));
    decelEndTime = decelStartTime + SecondsToMs(spawnArgs.GetFloat("decelDuration", "0"));
    BecomeActive(THINK_TICKER);
}

void wqProjectileChaff::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(decelStartTime);
    savefile->WriteInt(decelEndTime);
    savefile->WriteVec3(launchVelocity);
}

// Values are read back in the order Save wrote them; a new field has to be added at the same place
// in both.
void wqProjectileChaff::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(decelStartTime);
    savefile->ReadInt(decelEndTime);
    savefile->ReadVec3(launchVelocity);
}

void wqProjectileChaff::Launch(const zkVec3& start, const zkMat3& axis, const zkVec3& pushVelocity,
                               float timeSinceFire, float launchPower, float damagePower) {
    wqProjectile::Launch(start, axis, pushVelocity, timeSinceFire, launchPower, damagePower);
    // Taken after the base launch, which sets the velocity. It stays the reference for the whole
    // slowdown.
    launchVelocity = GetPhysics()->GetLinearVelocity();
    entityFlags.takedamage = false;
    rigidBody.DisableImpact();
}

void wqProjectileChaff::Ticker() {
    // As the freezer: unlaunched chaff rests where the map placed it.
    if (GetState() != LAUNCHED) {
        return;
    }
    // Scaling the stored launch velocity, not the current one, keeps the factor from compounding
    // tick by tick. Both comparisons are strict, so an empty window never reaches
    // DecelerationScale. Once the window ends the velocity is no longer set here.
    if (decelStartTime < gameLocal.time && gameLocal.time < decelEndTime) {
        GetPhysics()->SetLinearVelocity(
            launchVelocity * wqProjectileFreezer::DecelerationScale(gameLocal.time, decelStartTime, decelEndTime));
    }
}

// Replaces the base reaction altogether: no damage and no explosion come from here. An entity
// without a handler for the event notices nothing, and the result is true either way.
bool wqProjectileChaff::Collide(const traceResult_t& trace, const zkVec3& velocity) {
    zkEntity* hit = gameLocal.GetTraceEntity(trace);
    if (hit != nullptr && hit->RespondsTo(EV_CollidedWithChaff)) {
        hit->ProcessEvent(&EV_CollidedWithChaff, &trace, velocity);
    }
    return true;
}

// Binding an empty handler keeps a touch from reaching one inherited from the base.
void wqProjectileChaff::Event_Touch(zkEntity*, traceResult_t*) {}

ZK_CLASS_DECLARATION(wqProjectile, wqProjectileChaff)
    ZK_EVENT(EV_Touch, wqProjectileChaff::Event_Touch)
ZK_END_CLASS
