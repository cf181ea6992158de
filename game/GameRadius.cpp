// Radius damage and radius push: explosions and scripts hurt and shove
// what lies around a point, scaled by distance, unless something that
// blocks radius damage stands between. Kill boxes clear a spawn or teleport
// destination, and monsters near a point are told of projectiles and portals.

#include <cstdint>

#include "baselib/containers/Dict.h"
#include "baselib/math/Math.h"
#include "framework/TraceResult.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/Event.h"
#include "game/actors/Actor.h"
#include "game/entity/Entity.h"
#include "game/specific/ai/MonsterAI.h"
#include "game/specific/player/Player.h"
#include "game/world/WorldSpawn.h"
#include "game/projectiles/Projectile.h"
#include "game/specific/props/Moveable.h"
#include "renderer/material/ContentsFlags.h"

namespace {
// Sizes the local arrays of RadiusDamage, RadiusPush and KillBox: 4096 pointers take 32 kB of
// stack with 8-byte pointers. RadiusDamage calls RadiusPush while its own array is alive, so two
// exist at once, and raising the number costs double there.
constexpr int MAX_RADIUS_ENTITIES = 4096;
constexpr float DAMAGE_LIFT = 24.0f;
constexpr float DEFAULT_PUSH_SCALE = 4.0f;
constexpr float ACTOR_PUSH_SCALE = 1.0f;
// NotifyEntitiesNear does nothing for a smaller radius, zero and negative ones included.
constexpr float MIN_NOTIFY_RADIUS = 0.001f;
constexpr float PUSH_NEAR_FACTOR = 0.6f;
constexpr float PUSH_FALLOFF = 0.3f;

zkVec3 BoundsCentre(const zkBounds& bounds) { return (bounds.min + bounds.max) * 0.5f; }

// Boxes that merely share a face count as overlapping.
bool BoundsOverlap(const zkBounds& a, const zkBounds& b) {
    return a.min.x <= b.max.x && a.max.x >= b.min.x && a.min.y <= b.max.y && a.max.y >= b.min.y &&
           a.min.z <= b.max.z && a.max.z >= b.min.z;
}

zkBounds BoxAround(const zkVec3& origin, float radius) {
    const zkVec3 reach(radius, radius, radius);
    return zkBounds(origin - reach, origin + reach);
}

// With g_nogore set, a ragdolling actor is left alone unless it is marked as never gory.
bool SparedByNoGore(zkEntity* ent) {
    return g_nogore.GetBool() && ent->IsType(zkActor::Type) && static_cast<zkActor*>(ent)->IsActiveAF() &&
           ent->spawnArgs.GetInt("not_gory", "0") == 0;
}

// How hard a radius push moves the entity: the inflictor by its own scale,
// a game moveable by its "radiusPush" key, an actor at 1 and anything else at 4.
float PushScaleFor(zkEntity* ent, zkEntity* inflictor, float inflictorScale) {
    // The inflictor is tested first, so its own scale wins even when it is an actor or a moveable.
    // Attachments are resolved to their body, so its attached parts get the same scale.
    if (ent == inflictor || AttachmentBodyOrSelf(ent) == inflictor) {
        return inflictorScale;
    }
    if (ent->IsType(wqMoveable::Type)) {
        return ent->spawnArgs.GetFloat("radiusPush", "4.0");
    }
    return ent->IsType(zkActor::Type) ? ACTOR_PUSH_SCALE : DEFAULT_PUSH_SCALE;
}

// Squared distance from the point to the nearest point of the bounds (0 inside).
float SquaredDistanceToBounds(const zkVec3& point, const zkBounds& bounds) {
    // Sums the squared gap on each axis. From (0, 0, 0) to a box from (3, 4, -1) to (5, 6, 1) the
    // gaps are 3, 4 and 0, which gives 25. Callers compare it with a squared radius, which saves
    // the square root.
    float distance = 0.0f;
    for (int i = 0; i < 3; i++) {
        float gap = 0.0f;
        if (point[i] < bounds.min[i]) {
            gap = bounds.min[i] - point[i];
        } else if (point[i] > bounds.max[i]) {
            gap = point[i] - bounds.max[i];
        }
        distance += gap * gap;
    }
    return distance;
}
}  // namespace

// Traces a line without a clip model that stops only at contents which block radius damage.
// Reaching the target itself is not blocking, since the line ends at or inside it.
bool wqGameLocal::RadiusTraceBlocked(const zkVec3& start, const zkVec3& end, const zkEntity* target,
                                     const zkEntity* ignore) {
    traceResult_t trace{};
    clip.Translation(trace, start, end, nullptr, mat3Identity, CONTENTS_BLOCK_RADIUSDAMAGE, ignore);
    return trace.fraction < 1.0f && trace.c.entityNum != target->entityNumber;
}

// Hurts what lies within the radius first, then hands the push to RadiusPush, which makes its own
// search with its own radius. dmgPower scales both the damage and the push.
void wqGameLocal::RadiusDamage(const zkVec3& origin, zkEntity* inflictor, zkEntity* attacker,
                               zkEntity* ignoreDamage, zkEntity* ignorePush, const char* damageDefName,
                               float dmgPower) {
    const zkDict* damageDef = FindEntityDefDict(damageDefName, false);
    if (damageDef == nullptr) {
        Warning("Unknown damageDef '%s'", damageDefName);
        return;
    }
    // Also the base of the default push below: a definition with damage 50 and no push key pushes
    // with 5000.
    const int damage = damageDef->GetInt("damage", "0");
    int radius = damageDef->GetInt("radius", "50");
    // A definition's damage and radius are outside data: their products are taken in 64 bits.
    int push = damageDef->GetInt("push", FormatTemp("%d", ClampToInt(static_cast<int64_t>(damage) * 100)));
    const float attackerDamageScale = damageDef->GetFloat("attackerDamageScale", "0.5");
    const float attackerPushScale = damageDef->GetFloat("attackerPushScale", "0");
    // Without a push_radius key, the push reaches as far as the damage. The default is taken
    // before radius gets its floor of 1, so each of the two is floored by itself.
    float pushRadius = damageDef->GetFloat("push_radius", FormatTemp("%d", radius));
    // Not a number counts as below the floor.
    if (!(pushRadius >= 1.0f)) {
        pushRadius = 1.0f;
    }
    if (damageDef->GetInt("nopush", "0") != 0) {
        push = 0;
    }
    // The falloff divides by the squared radius, so it must not be zero.
    if (radius < 1) {
        radius = 1;
    }

    const float radiusSquared = static_cast<float>(static_cast<int64_t>(radius) * radius);
    zkEntity* list[MAX_RADIUS_ENTITIES];
    // The box is only a coarse choice; entities in its corners are dropped by the distance test in
    // the loop.
    const int count = clip.EntitiesTouchingBounds(BoxAround(origin, static_cast<float>(radius)), -1, list,
                                                  MAX_RADIUS_ENTITIES);
    // Attachments are replaced by their body, so that the comparisons in the loop see the same
    // entity. ignorePush is left as it is because RadiusPush resolves it.
    inflictor = AttachmentBodyOrSelf(inflictor);
    attacker = AttachmentBodyOrSelf(attacker);
    ignoreDamage = AttachmentBodyOrSelf(ignoreDamage);
    // A definition without damage skips the loop but can still push if it has a push key of its
    // own.
    for (int i = 0; damage > 0 && i < count; i++) {
        zkEntity* ent = list[i];
        if (!ent->entityFlags.takedamage || ent == inflictor || ent == ignoreDamage ||
            ent->IsType(zkAFAttachment::Type)) {
            continue;
        }
        // A dead player in multiplayer is left alone.
        if (isMultiplayer && ent->entityNumber < MAX_CLIENTS && ent->IsType(zkPlayer::Type) && ent->health < 0) {
            continue;
        }
        const zkBounds absBounds = ent->GetPhysics()->GetAbsBounds();
        // Measured to the nearest point of the bounds, so a large entity is hurt as soon as its
        // edge is in range, even with its centre outside.
        const float distanceSquared = SquaredDistanceToBounds(origin, absBounds);
        if (distanceSquared >= radiusSquared) {
            continue;
        }
        if (RadiusTraceBlocked(origin, BoundsCentre(absBounds), ent, ignoreDamage) || SparedByNoGore(ent)) {
            continue;
        }
        zkVec3 damagePoint;
        if (!ent->CanBeDamagedFrom(origin, damagePoint)) {
            continue;
        }
        zkVec3 dir = ent->GetPhysics()->GetOrigin() - origin;
        // The lift gives the direction an upward part even when the victim's origin is level with
        // the blast.
        dir.z += DAMAGE_LIFT;
        // The damage falls with the square of the distance: with radius 100 and distance 50 the
        // factor is 1 - 2500 / 10000 = 0.75, not 0.5.
        float damageScale = dmgPower * (1.0f - distanceSquared / radiusSquared);
        if (ent == attacker) {
            damageScale *= attackerDamageScale;
        }
        ent->Damage(inflictor, attacker, dir, damageDefName, damageScale, -1);
    }
    if (push != 0) {
        // The attacker takes the inflictor's place here, so attackerPushScale applies to it; with
        // the default of 0 it gets no impulse. The false selects an outward push, which passes
        // over players.
        RadiusPush(origin, static_cast<float>(TruncateToInt(pushRadius)), static_cast<float>(push) * dmgPower,
                   attacker, ignorePush, attackerPushScale, false);
    }
}

// Works on clip models, not entities, so an entity with several models can receive one impulse for
// each, applied at that model's id and origin.
void wqGameLocal::RadiusPush(const zkVec3& origin, float radius, float push, zkEntity* inflictor, zkEntity* ignore,
                             float inflictorScale, bool straightUp) {
    zkClipModel* list[MAX_RADIUS_ENTITIES];
    const int count = clip.ClipModelsTouchingBounds(BoxAround(origin, radius), -1, list, MAX_RADIUS_ENTITIES);
    inflictor = AttachmentBodyOrSelf(inflictor);
    ignore = AttachmentBodyOrSelf(ignore);
    for (int i = 0; i < count; i++) {
        const zkClipModel* model = list[i];
        zkEntity* ent = model->GetEntity();
        // The null test must stay ahead of the calls on ent. Projectiles are never pushed, and
        // players only by a push that goes straight up.
        if (model->IsRenderModel() || !model->HasShape() || ent == nullptr || ent->IsType(zkProjectile::Type) ||
            (!straightUp && ent->IsType(zkPlayer::Type)) || ent == ignore || AttachmentBodyOrSelf(ent) == ignore) {
            continue;
        }
        const zkVec3 centre = BoundsCentre(model->GetAbsBounds());
        // Two tests can shield an entity: this one against the world, to the model's centre, and
        // the later clip trace to the entity's origin. Without a render world only the second
        // applies.
        if (gameRenderWorld != nullptr && RenderWorldFastWorldTraceHits(gameRenderWorld, origin, centre)) {
            continue;
        }
        if (SparedByNoGore(ent)) {
            continue;
        }
        const float scale = PushScaleFor(ent, inflictor, inflictorScale);
        if (RadiusTraceBlocked(origin, ent->GetPhysics()->GetOrigin(), ent, ignore)) {
            continue;
        }
        // A straight-up push keeps this full value whatever the distance; the falloff below
        // applies to outward pushes.
        zkVec3 impulse(0.0f, 0.0f, scale * push);
        if (!straightUp) {
            zkVec3 dir = centre - origin;
            const float distance = dir.Normalize();
            // Added after normalising and not normalised again, so a target level with the blast
            // is thrown at 45 degrees with a direction of length 1.41.
            dir.z += 1.0f;
            // The factor falls in a line from 0.6 at the origin to 0.3 at the full radius. Halfway
            // it is 0.45, so a push of 1000 at scale 1 becomes 450 along dir.
            impulse = dir * (PUSH_NEAR_FACTOR - PUSH_FALLOFF * distance / radius) * push * scale;
        }
        ent->ApplyImpulse(worldEntity, model->GetId(), model->GetOrigin(), impulse);
    }
}

// Uses the entity's own clip mask, so it clears just what that entity would collide with.
void zkGameLocal::KillBox(zkEntity* ent, bool catchTeleport) {
    KillBox(ent, ent->GetPhysics()->GetClipMask(), catchTeleport);
}

void zkGameLocal::KillBox(zkEntity* ent, int contentMask, bool catchTeleport) {
    zkPhysics* phys = ent->GetPhysics();
    if (phys->GetNumClipModels() == 0) {
        return;
    }
    zkClipModel* list[MAX_RADIUS_ENTITIES];
    const int count = clip.ClipModelsTouchingBounds(phys->GetAbsBounds(), contentMask, list, MAX_RADIUS_ENTITIES);
    for (int i = 0; i < count; i++) {
        const zkClipModel* model = list[i];
        zkEntity* hit = model->GetEntity();
        // A combat model linked before its render entity exists (an actor just shown) has no shape to test yet.
        if (model->IsRenderModel() || !model->HasShape() || hit == nullptr) {
            continue;
        }
        // Entities that take no damage cannot be cleared away, so they are told of the blockage
        // instead. This comes before the shape test, so overlapping bounds are enough.
        if (hit == ent || !hit->entityFlags.takedamage) {
            hit->BlockedByMover(ent);
            continue;
        }
        // The search above went by bounds; this tests the real shapes, and 0 means that they do
        // not meet.
        if (phys->ClipContents(model) == 0) {
            continue;
        }
        // A player with a live teleport entity is not hurt here; the number of the arriving entity
        // is recorded on the player instead. Anyone else takes the telefrag damage, unless
        // catchTeleport is set.
        if (hit->IsType(zkPlayer::Type) &&
            EntityForHandle(static_cast<zkPlayer*>(hit)->teleportEntity) != nullptr) {
            static_cast<zkPlayer*>(hit)->SetTeleportKiller(ent->entityNumber);
        } else if (!catchTeleport) {
            hit->Damage(ent, ent, vec3Zero, "damage_telefrag", 1.0f, -1);
        }
        if (!isMultiplayer) {
            Warning("'%s' telefragged '%s'", ent->GetName(), hit->GetName());
        }
    }
}

// Does nothing on a network client. It works in two passes, because an event handler may change
// monsterList while the first loop would still be walking it.
void wqGameLocal::NotifyEntitiesNear(zkEntity* source, const zkVec3& origin, float radius, const zkEventDef* event) {
    if (radius < MIN_NOTIFY_RADIUS || isClient) {
        return;
    }
    const zkBounds box = BoxAround(origin, radius);
    zkList<wqMonsterAI*> near;
    for (int i = 0; i < wqMonsterAI::monsterList.Num() && near.Num() < MAX_RADIUS_ENTITIES; i++) {
        wqMonsterAI* monster = wqMonsterAI::monsterList[i];
        if (BoundsOverlap(monster->GetPhysics()->GetAbsBounds(), box)) {
            near.Append(monster);
        }
    }
    for (int i = near.Num() - 1; i >= 0; i--) {
        wqMonsterAI* monster = near[i];
        // Tested just before delivery and not while collecting, because an event sent to one
        // monster may kill, hide or deactivate another that is still waiting in the list.
        if (monster->health > 0 && monster->IsActive() && !monster->IsHidden()) {
            monster->ProcessEvent(event, source);
        }
    }
}
