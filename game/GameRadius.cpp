// Radius damage and radius push: explosions and scripts hurt and shove
// what lies around a point, scaled by distance, unless something that
// blocks radius damage stands between.

#include "baselib/containers/Dict.h"
#include "framework/TraceResult.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/standins/Entity.h"
#include "game/standins/Player.h"
#include "game/standins/WorldEntities.h"

namespace {
constexpr int MAX_RADIUS_ENTITIES = 4096;
constexpr int CONTENTS_BLOCK_RADIUSDAMAGE = 0x100000;
constexpr float DAMAGE_LIFT = 24.0f;
constexpr float DEFAULT_PUSH_SCALE = 4.0f;
constexpr float PUSH_NEAR_FACTOR = 0.6f;
constexpr float PUSH_FALLOFF = 0.3f;

zkVec3 BoundsCentre(const zkBounds& bounds) { return (bounds.min + bounds.max) * 0.5f; }

// Squared distance from the point to the nearest point of the bounds (0 inside).
float SquaredDistanceToBounds(const zkVec3& point, const zkBounds& bounds) {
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

bool wqGameLocal::RadiusTraceBlocked(const zkVec3& start, const zkVec3& end, const zkEntity* target,
                                     const zkEntity* ignore) const {
    traceResult_t trace{};
    clip.Translation(trace, start, end, nullptr, mat3Identity, CONTENTS_BLOCK_RADIUSDAMAGE, ignore);
    return trace.fraction < 1.0f && trace.c.entityNum != target->entityNumber;
}

void wqGameLocal::RadiusDamage(const zkVec3& origin, zkEntity* inflictor, zkEntity* attacker,
                               zkEntity* ignoreDamage, zkEntity* ignorePush, const char* damageDefName,
                               float dmgPower) {
    const zkDict* damageDef = FindEntityDefDict(damageDefName, false);
    if (damageDef == nullptr) {
        Warning("Unknown damageDef '%s'", damageDefName);
        return;
    }
    const int damage = damageDef->GetInt("damage", "0");
    int radius = damageDef->GetInt("radius", "50");
    int push = damageDef->GetInt("push", FormatTemp("%d", damage * 100));
    const float attackerDamageScale = damageDef->GetFloat("attackerDamageScale", "0.5");
    const float attackerPushScale = damageDef->GetFloat("attackerPushScale", "0");
    float pushRadius = damageDef->GetFloat("push_radius", FormatTemp("%d", radius));
    if (pushRadius < 1.0f) {
        pushRadius = 1.0f;
    }
    if (damageDef->GetInt("nopush", "0") != 0) {
        push = 0;
    }
    if (radius < 1) {
        radius = 1;
    }

    const zkVec3 reach(static_cast<float>(radius), static_cast<float>(radius), static_cast<float>(radius));
    const float radiusSquared = static_cast<float>(radius * radius);
    zkEntity* list[MAX_RADIUS_ENTITIES];
    const int count = clip.EntitiesTouchingBounds(zkBounds(origin - reach, origin + reach), -1, list,
                                                  MAX_RADIUS_ENTITIES);
    for (int i = 0; damage > 0 && i < count; i++) {
        zkEntity* ent = list[i];
        if (!ent->takeDamage || ent == inflictor || ent == ignoreDamage) {
            continue;
        }
        // A dead player in multiplayer is left alone.
        if (isMultiplayer && ent->entityNumber < MAX_CLIENTS && ent->IsType(zkPlayer::Type) && ent->health < 0) {
            continue;
        }
        const zkBounds absBounds = ent->physics.GetAbsBounds();
        const float distanceSquared = SquaredDistanceToBounds(origin, absBounds);
        if (distanceSquared >= radiusSquared) {
            continue;
        }
        if (RadiusTraceBlocked(origin, BoundsCentre(absBounds), ent, ignoreDamage)) {
            continue;
        }
        zkVec3 damagePoint;
        if (!ent->CanBeDamagedFrom(origin, damagePoint)) {
            continue;
        }
        zkVec3 dir = ent->physics.GetOrigin() - origin;
        dir.z += DAMAGE_LIFT;
        float damageScale = dmgPower * (1.0f - distanceSquared / radiusSquared);
        if (ent == attacker) {
            damageScale *= attackerDamageScale;
        }
        ent->Damage(inflictor, attacker, dir, damageDefName, damageScale, -1);
    }
    if (push != 0) {
        RadiusPush(origin, static_cast<float>(static_cast<int>(pushRadius)), static_cast<float>(push) * dmgPower,
                   attacker, ignorePush, attackerPushScale, false);
    }
}

void wqGameLocal::RadiusPush(const zkVec3& origin, float radius, float push, zkEntity* inflictor, zkEntity* ignore,
                             float inflictorScale, bool straightUp) {
    const zkVec3 reach(radius, radius, radius);
    zkEntity* list[MAX_RADIUS_ENTITIES];
    const int count = clip.EntitiesTouchingBounds(zkBounds(origin - reach, origin + reach), -1, list,
                                                  MAX_RADIUS_ENTITIES);
    for (int i = 0; i < count; i++) {
        zkEntity* ent = list[i];
        if ((!straightUp && ent->IsType(zkPlayer::Type)) || ent == ignore) {
            continue;
        }
        const zkVec3 centre = BoundsCentre(ent->physics.GetAbsBounds());
        if (gameRenderWorld != nullptr && RenderWorldFastWorldTraceHits(gameRenderWorld, origin, centre)) {
            continue;
        }
        const float scale = ent == inflictor ? inflictorScale : DEFAULT_PUSH_SCALE;
        if (RadiusTraceBlocked(origin, ent->physics.GetOrigin(), ent, ignore)) {
            continue;
        }
        zkVec3 impulse(0.0f, 0.0f, scale * push);
        if (!straightUp) {
            zkVec3 dir = centre - origin;
            const float distance = dir.Normalize();
            dir.z += 1.0f;
            impulse = dir * (PUSH_NEAR_FACTOR - PUSH_FALLOFF * distance / radius) * push * scale;
        }
        ent->ApplyImpulse(worldEntity, 0, ent->physics.GetOrigin(), impulse);
    }
}
