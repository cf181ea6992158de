// The sniper shot: passing through monsters, the falling damage and the final exit.

#include "game/specific/projectiles/ProjectileSniper.h"

#include <algorithm>

#include "game/actors/AFEntity.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/ai/AI.h"
#include "game/gamesys/SaveGame.h"
#include "game/script/Thread.h"
#include "game/specific/player/Player.h"
#include "game/specific/vehicles/Vehicle.h"
#include "game/specific/projectiles/Projectile.h"
#include "game/specific/projectiles/ProjectileMatterEvents.h"

const zkEventDef EV_Sniper_AttemptFinalExit("<attemptFinalExitEventDef>");

namespace {
bool Contains(const zkBounds& b, const zkVec3& p) {
    return p.x >= b.min.x && p.x <= b.max.x && p.y >= b.min.y && p.y <= b.max.y && p.z >= b.min.z && p.z <= b.max.z;
}

// Boxes that merely touch still count as overlapping, so the final exit waits for a real gap.
bool Overlap(const zkBounds& a, const zkBounds& b) {
    return a.min.x <= b.max.x && a.max.x >= b.min.x && a.min.y <= b.max.y && a.max.y >= b.min.y &&
           a.min.z <= b.max.z && a.max.z >= b.min.z;
}

// A zero vector is returned unchanged, as it has no direction to normalise.
zkVec3 Normalised(zkVec3 v) {
    if (v.LengthSqr() != 0.0f) {
        v.Normalize();
    }
    return v;
}
}  // namespace

wqProjectileRifleSniper::~wqProjectileRifleSniper() = default;

void wqProjectileRifleSniper::Spawn() {
    numPassThroughs = 0.0f;
    // The floor of 1 gives a definition without the key one pass and keeps GetScaleFactor from
    // dividing by zero.
    maxPassThroughs = std::max(1.0f, spawnArgs.GetFloat("maxPassThroughs", "0"));
    lastPassedEntity = 0;
}

void wqProjectileRifleSniper::Save(zkSaveGame* savefile) const {
    savefile->WriteFloat(numPassThroughs);
    savefile->WriteFloat(maxPassThroughs);
    savefile->WriteInt(lastPassedEntity);
}

void wqProjectileRifleSniper::Restore(zkRestoreGame* savefile) {
    savefile->ReadFloat(numPassThroughs);
    savefile->ReadFloat(maxPassThroughs);
    savefile->ReadInt(lastPassedEntity);
}

zkEntity* wqProjectileRifleSniper::GetLastPassedEntity() const { return gameLocal.EntityForHandle(lastPassedEntity); }

// Falls in even steps. With four passes the monsters see 1, 0.75, 0.5 and 0.25, because the count
// rises only after the damage is dealt; once the passes are used up it is 0.
float wqProjectileRifleSniper::GetScaleFactor() const { return 1.0f - numPassThroughs / maxPassThroughs; }

// Not a plain query: when the passes are spent or the base refuses, the shot is removed as a side
// effect. Call it only for a real hit.
bool wqProjectileRifleSniper::ComputeDamageScale(const traceResult_t& trace, float& scale) {
    if (maxPassThroughs > numPassThroughs && wqProjectile::ComputeDamageScale(trace, scale)) {
        return true;
    }
    RemoveProjectile(0);
    return false;
}

// A derived shot can end differently by overriding this; the event is posted without arguments.
const zkEventDef* wqProjectileRifleSniper::GetFinalExitEvent() const { return &EV_Fizzle; }

void wqProjectileRifleSniper::Think() {
    wqProjectile::Think();
    if (!Contains(gameLocal.clip.GetWorldBounds(), GetPhysics()->GetOrigin())) {
        RemoveProjectile(0);
        // Clearing every think flag that is set stops further thinking while the removal is
        // pending.
        BecomeInactive(thinkFlags);
    }
}

// Answers whether a contact counts: 1 lets the shot collide as usual, 0 lets it fly on. A monster
// always gets 0, so its damage has to be dealt here and not in a collision handler.
void wqProjectileRifleSniper::Event_PassThroughAllowCollision(traceResult_t* trace) {
    zkEntity* hit = trace->c.entityNum >= 0 && trace->c.entityNum < MAX_GENTITIES
                        ? gameLocal.entities[trace->c.entityNum]
                        : nullptr;
    if (hit == nullptr || !hit->IsType(zkAI::Type)) {
        zkThread::ReturnInt(1);
        return;
    }
    // The shot can touch the same monster over many frames while inside it; the stored handle
    // makes only the first contact hurt. It is updated even when no passes are left, so that the
    // exit check waits for the newest monster.
    if (hit != GetLastPassedEntity()) {
        lastPassedEntity = gameLocal.HandleOf(hit);
        if (maxPassThroughs > numPassThroughs) {
            const zkVec3 relative = GetPhysics()->GetLinearVelocity() - hit->GetPhysics()->GetLinearVelocity();
            ApplyHitDamage(*trace, relative, hit);
            // The clamp matters for fractional limits: with 2.5 the count runs 1, 2, 2.5, and the
            // damage factor never drops below 0.
            numPassThroughs = std::min(numPassThroughs + 1.0f, maxPassThroughs);
            if (numPassThroughs >= maxPassThroughs) {
                ProcessEvent(&EV_Sniper_AttemptFinalExit);
            }
        }
    }
    zkThread::ReturnInt(0);
}

void wqProjectileRifleSniper::Event_AttemptFinalExit() {
    // This runs both directly and from the queue, so dropping any queued copy first leaves at most
    // one check pending.
    CancelEvents(&EV_Sniper_AttemptFinalExit);
    zkEntity* passed = GetLastPassedEntity();
    if (passed != nullptr && !Overlap(passed->GetPhysics()->GetAbsBounds(), GetPhysics()->GetAbsBounds())) {
        // A removal already queued could otherwise take the shot away before its exit event runs.
        CancelEvents(&EV_ImmediateRemove);
        PostEventMS(GetFinalExitEvent(), 0);
        return;
    }
    PostEventMS(&EV_Sniper_AttemptFinalExit, EXIT_CHECK_MS);
}

void wqProjectileRifleSniper::ApplyHitDamage(const traceResult_t& trace, const zkVec3& velocity, zkEntity* hit) {
    const char* damageName = spawnArgs.GetString("def_damage", "");
    const zkVec3 direction = Normalised(velocity);
    const zkDict* damageDef = gameLocal.FindEntityDefDict(damageName, false);
    const float push = DamagePush(damageDef, hit);
    // Negative contact ids encode a joint: -1 is joint 0 and -5 is joint 4. Other ids give -1,
    // meaning no joint.
    const int location = trace.c.contactId < 0 ? -1 - trace.c.contactId : -1;
    if (!gameLocal.isClient) {
        wqPlayer* player = hit->IsType(wqPlayer::Type) ? static_cast<wqPlayer*>(hit) : nullptr;
        if (player != nullptr) {
            player->playerView.SetDamageOrigin(trace.c.point);
        }
        if (hit->IsType(zkAI::Type) && static_cast<zkAI*>(hit)->InVehicle()) {
            zkEntity* vehicle = static_cast<zkAI*>(hit)->pilotInterface.GetVehicle();
            if (vehicle != nullptr) {
                // The vehicle is hurt at full scale with its own damage definition, in addition to
                // whatever the pilot takes below.
                vehicle->Damage(this, GetOwner(), direction, spawnArgs.GetString("def_pilotdamage", ""), 1.0f,
                                location);
            }
        }
        float scale = 1.0f;
        // ComputeDamageScale stands first so that a spent shot is removed even when the target
        // takes no damage.
        if (ComputeDamageScale(trace, scale) && hit->entityFlags.takedamage) {
            NotifyOwnerOfHit(trace, hit);
            if (damageName[0] != '\0') {
                hit->Damage(this, AttackerOfOwner(), direction, damageName, scale, location);
            }
            const float freeze = damageDef != nullptr ? damageDef->GetFloat("freeze_duration", "0") : 0.0f;
            if (player != nullptr && freeze > 0.0f) {
                player->Freeze(freeze);
            }
        }
        PushHitEntity(trace, hit, direction, push);
    }
    // Outside the client check, so the visible effects are also made on clients, where damage and
    // push are skipped.
    if (hit->entityFlags.applyDamageEffects) {
        ApplyDamageEffect(hit, trace, velocity, damageName);
    }
}

// Matters without an entry here keep the allow answer of the base class, and a contact with them
// never reaches the pass-through code.
ZK_CLASS_DECLARATION(wqProjectile, wqProjectileRifleSniper)
    ZK_EVENT(EV_Sniper_AttemptFinalExit, wqProjectileRifleSniper::Event_AttemptFinalExit)
    WQ_ON_ALLOW(flesh, wqProjectileRifleSniper::Event_PassThroughAllowCollision)
    WQ_ON_ALLOW(wood, wqProjectileRifleSniper::Event_PassThroughAllowCollision)
    WQ_ON_ALLOW(glass, wqProjectileRifleSniper::Event_PassThroughAllowCollision)
    WQ_ON_ALLOW(pipe, wqProjectileRifleSniper::Event_PassThroughAllowCollision)
    WQ_ON_ALLOW(metal, wqProjectileRifleSniper::Event_PassThroughAllowCollision)
    WQ_ON_ALLOW(altmetal, wqProjectileRifleSniper::Event_PassThroughAllowCollision)
    WQ_ON_ALLOW(tile, wqProjectileRifleSniper::Event_PassThroughAllowCollision)
    WQ_ON_ALLOW(cardboard, wqProjectileRifleSniper::Event_PassThroughAllowCollision)
ZK_END_CLASS
