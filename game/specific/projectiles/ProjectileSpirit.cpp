// The seeking soul cannon shot and the sticking spirit arrow.

#include "game/specific/projectiles/ProjectileSpirit.h"

#include "baselib/extras/BitPacking.h"
#include "baselib/message/BitMsgDelta.h"
#include "game/actors/Actor.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/script/Thread.h"
#include "game/specific/player/Player.h"
#include "game/specific/projectiles/ProjectileMatterEvents.h"
#include "renderer/material/ContentsFlags.h"

const zkEventDef EV_SoulCannon_FindSoulEnemy("<findSoulEnemy>");

// ---------------------------------------------------------------------------
// Soul cannon

wqProjectileSoulCannon::~wqProjectileSoulCannon() = default;

// THINK_GENERAL is what lets Think steer, and the posted event starts the search that then repeats
// itself. A zero seekDirection means that no target has been found yet.
void wqProjectileSoulCannon::Spawn() {
    BecomeActive(THINK_GENERAL);
    PostEventMS(&EV_SoulCannon_FindSoulEnemy, FIRST_SEARCH_MS);
    maxVelocity = spawnArgs.GetFloat("maxVelocity", "400");
    maxEnemyDist = spawnArgs.GetFloat("maxEnemyDist", "4096");
    seekDirection.Zero();
}

void wqProjectileSoulCannon::Save(zkSaveGame* savefile) const {
    savefile->WriteFloat(maxVelocity);
    savefile->WriteFloat(maxEnemyDist);
    savefile->WriteVec3(seekDirection);
}

void wqProjectileSoulCannon::Restore(zkRestoreGame* savefile) {
    savefile->ReadFloat(maxVelocity);
    savefile->ReadFloat(maxEnemyDist);
    savefile->ReadVec3(seekDirection);
}

// One bit tells whether a direction follows, since a zero vector has none to encode. An idle shot
// thus costs a single extra bit. ReadFromSnapshot must consume the same fields in the same order,
// ahead of the base data.
void wqProjectileSoulCannon::WriteToSnapshot(zkBitMsgDelta& msg) const {
    const bool seeking = seekDirection != vec3Zero;
    msg.WriteBits(seeking ? 1 : 0, 1);
    if (seeking) {
        msg.WriteBits(DirToBits(seekDirection, SEEK_DIRECTION_BITS), SEEK_DIRECTION_BITS);
    }
    wqProjectile::WriteToSnapshot(msg);
}

void wqProjectileSoulCannon::ReadFromSnapshot(zkBitMsgDelta& msg) {
    // The direction arrives rounded to what SEEK_DIRECTION_BITS can express, so a client's copy
    // may differ slightly from the server's.
    seekDirection = msg.ReadBits(1) != 0 ? BitsToDir(msg.ReadBits(SEEK_DIRECTION_BITS), SEEK_DIRECTION_BITS) : vec3Zero;
    wqProjectile::ReadFromSnapshot(msg);
}

// Does not call the base Think, so the physics step, the ticker and the presentation are run here.
// The steering comes after the physics step and therefore takes effect from the next one.
void wqProjectileSoulCannon::Think() {
    RunPhysics();
    // Only a launched shot seeks: one a map placed would drift off toward the player through the floor.
    if ((thinkFlags & THINK_GENERAL) != 0 && seekDirection != vec3Zero && GetState() == LAUNCHED) {
        zkVec3 velocity = GetPhysics()->GetLinearVelocity() + seekDirection * spawnArgs.GetFloat("soulThrust", "5.0");
        // Caps the speed but keeps the direction: a velocity of length 500 with maxVelocity 400 is
        // multiplied by 0.8.
        if (velocity.Length() > maxVelocity) {
            velocity *= maxVelocity / velocity.Length();
        }
        GetPhysics()->SetLinearVelocity(velocity);
        zkVec3 forward = velocity;
        // Turns the shot to face its flight; at zero velocity there is no direction and the old
        // axis stays.
        if (forward.Normalize() > 0.0f) {
            GetPhysics()->SetAxis(forward.ToMat3());
        }
    }
    if ((thinkFlags & THINK_TICKER) != 0) {
        Ticker();
    }
    PresentRenderEntity();
}

// Takes the first visible living actor in entity order, not the nearest one. If none qualifies,
// seekDirection is left as it was and the shot keeps pushing along its last course.
void wqProjectileSoulCannon::Event_FindSoulEnemy() {
    // Posted before the search so that the early return on success cannot end the cycle.
    PostEventMS(&EV_SoulCannon_FindSoulEnemy, SEARCH_INTERVAL_MS);
    const zkVec3 origin = GetPhysics()->GetOrigin();
    const zkEntity* shooter = GetOwner();
    for (int i = 0; i < MAX_GENTITIES; i++) {
        zkEntity* ent = gameLocal.entities[i];
        if (ent == nullptr || !ent->IsType(zkActor::Type) || ent == this || ent == shooter || ent->IsHidden() ||
            ent->entityFlags.isDormant || ent->health <= 0) {
            continue;
        }
        const zkBounds& bounds = ent->GetPhysics()->GetAbsBounds();
        const zkVec3 target = (bounds.min + bounds.max) * 0.5f;
        // A limit of zero or less switches the distance test off.
        if (maxEnemyDist > 0.0f && (target - origin).Length() > maxEnemyDist) {
            continue;
        }
        traceResult_t trace{};
        // Only solid contents block the view, so a target behind other actors can still be chosen.
        gameLocal.clip.Translation(trace, origin, target, nullptr, mat3Identity, CONTENTS_SOLID, this);
        if (trace.fraction < 1.0f) {
            continue;
        }
        zkVec3 dir = target - origin;
        // A shot exactly at the target's centre has no direction to seek, so the seeking stops
        // until a later search.
        seekDirection = dir.Normalize() > 0.0f ? dir : vec3Zero;
        return;
    }
}

ZK_CLASS_DECLARATION(wqProjectile, wqProjectileSoulCannon)
    ZK_EVENT(EV_SoulCannon_FindSoulEnemy, wqProjectileSoulCannon::Event_FindSoulEnemy)
ZK_END_CLASS

// ---------------------------------------------------------------------------
// Spirit arrow

wqProjectileSpiritArrow::~wqProjectileSpiritArrow() = default;

// Called once the hit has been processed. It either ends the arrow or sinks it in and attaches it
// to what it hit. A trace that hit nothing, or an entity that no longer exists, changes nothing.
void wqProjectileSpiritArrow::StickToSurface(const traceResult_t& trace) {
    if (trace.fraction == 1.0f) {
        return;
    }
    zkEntity* hit = trace.c.entityNum >= 0 && trace.c.entityNum < MAX_GENTITIES ? gameLocal.entities[trace.c.entityNum]
                                                                                  : nullptr;
    if (hit == nullptr) {
        return;
    }
    if (!hit->entityFlags.applyDamageEffects) {
        PostEventMS(&EV_Fizzle, 0);
        return;
    }
    // An entity can refuse arrows through its own spawn key; the arrow is then removed without a
    // fizzle.
    if (hit->spawnArgs.GetInt("no_arrow_stick", "0") != 0) {
        RemoveProjectile(0);
        return;
    }
    // Moves the arrow forward along its own axis, 10 units unless the definition says otherwise.
    // This has to precede the binding, which fixes the arrow's place relative to the entity.
    SetProjectileOrigin(trace.endpos + trace.endAxis[0] * spawnArgs.GetFloat("penetrationDepth", "10"));
    if (hit->entityNumber == WORLD_ENTITY_NUMBER) {
        return;  // the world never moves: the arrow stays where it sank in
    }
    // A negative contact id names a joint, so -3 binds to joint 2 and the arrow follows that limb.
    // Any other id binds to the entity as a whole.
    if (trace.c.contactId < 0) {
        BindToJointNumber(hit, -1 - trace.c.contactId, true);
    } else {
        Bind(hit, true);
    }
}

void wqProjectileSpiritArrow::Event_StickCollision(traceResult_t* trace, const zkVec3* velocity) {
    // The returned delay is not used: the arrow's end is timed by the fizzle events below.
    ProcessCollision(*trace, *velocity);
    const zkEntity* hit = gameLocal.GetTraceEntity(*trace);
    // In multiplayer an arrow never stays in a player: it fizzles at once and skips the sticking.
    if (gameLocal.isMultiplayer && hit != nullptr && hit->IsType(wqPlayer::Type)) {
        PostEventMS(&EV_Fizzle, 0);
        zkThread::ReturnInt(1);
        return;
    }
    // This is the normal lifetime of a stuck arrow, in ms. StickToSurface may still end it sooner
    // with a fizzle or removal of its own.
    PostEventMS(&EV_Fizzle, spawnArgs.GetInt("remove_time", "0"));
    StickToSurface(*trace);
    // A stuck arrow must not fall. The current gravity is cleared, gravity zones are shut out, and
    // the spawn key is overwritten so that a later read of it gives zero as well.
    entityFlags.ignoreGravityZones = true;
    SetGravity(vec3Zero);
    spawnArgs.Set("gravity", vec3Zero.ToString(2));
    zkThread::ReturnInt(1);
}

// The 0 says that the contact does not count, so the arrow flies on through chaff.
void wqProjectileSpiritArrow::Event_PassChaff(traceResult_t*) { zkThread::ReturnInt(0); }

// Allow entries decide whether a contact counts and collision entries handle it. Sticking is bound
// per matter, while spirit goes to the base's default collision, so a new matter needs a decision
// in both groups.
ZK_CLASS_DECLARATION(wqProjectile, wqProjectileSpiritArrow)
    WQ_ON_ALLOW(spirit, wqProjectile::Event_AllowAlways)
    WQ_ON_ALLOW(flesh, wqProjectile::Event_AllowAlways)
    WQ_ON_ALLOW(metal, wqProjectile::Event_AllowAlways)
    WQ_ON_ALLOW(altmetal, wqProjectile::Event_AllowAlways)
    WQ_ON_ALLOW(wood, wqProjectile::Event_AllowAlways)
    WQ_ON_ALLOW(stone, wqProjectile::Event_AllowAlways)
    WQ_ON_ALLOW(glass, wqProjectile::Event_AllowAlways)
    WQ_ON_ALLOW(pipe, wqProjectile::Event_AllowAlways)
    WQ_ON_ALLOW(tile, wqProjectile::Event_AllowAlways)
    WQ_ON_ALLOW(cardboard, wqProjectile::Event_AllowAlways)
    WQ_ON_ALLOW(chaff, wqProjectileSpiritArrow::Event_PassChaff)
    WQ_ON_COLLISION(flesh, wqProjectileSpiritArrow::Event_StickCollision)
    WQ_ON_COLLISION(metal, wqProjectileSpiritArrow::Event_StickCollision)
    WQ_ON_COLLISION(altmetal, wqProjectileSpiritArrow::Event_StickCollision)
    WQ_ON_COLLISION(wood, wqProjectileSpiritArrow::Event_StickCollision)
    WQ_ON_COLLISION(stone, wqProjectileSpiritArrow::Event_StickCollision)
    WQ_ON_COLLISION(glass, wqProjectileSpiritArrow::Event_StickCollision)
    WQ_ON_COLLISION(wallwalk, wqProjectileSpiritArrow::Event_StickCollision)
    WQ_ON_COLLISION(pipe, wqProjectileSpiritArrow::Event_StickCollision)
    WQ_ON_COLLISION(cardboard, wqProjectileSpiritArrow::Event_StickCollision)
    WQ_ON_COLLISION(spirit, wqProjectile::Event_DefaultCollision)
    WQ_ON_COLLISION(chaff, wqProjectile::Event_DefaultCollision)
ZK_END_CLASS
