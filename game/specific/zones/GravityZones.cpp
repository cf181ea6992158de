#include "game/specific/zones/GravityZones.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "baselib/extras/BitPacking.h"
#include "baselib/math/Vector.h"
#include "baselib/message/BitMsgDelta.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/net/NetworkState.h"
#include "game/gamesys/Utils.h"
#include "game/ai/AI.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/physics/actor/Physics_WallWalkPlayer.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/projectiles/Projectile.h"
#include "game/specific/zones/ZoneRules.h"
#include "game/specific/ai/MonsterAI.h"
#include "game/specific/player/Player.h"

const zkEventDef EV_WqShouldRemainAlignedToAxial("shouldRemainAlignedToAxial", "d", 0);
const zkEventDef EV_WqOrientToGravity("orientToGravity", "d", 0);

// The base is not a zone of its own: asked for by name, it warns and makes nothing.
zkTypeRecord wqGravityZoneBase::Type("wqGravityZoneBase", "wqZone", wqGravityZoneBase::eventCallbacks,
                                     wqGravityZoneBase::CreateInstance,
                                     static_cast<classSpawnFunc_t>(&wqGravityZoneBase::Spawn),
                                     static_cast<classSaveFunc_t>(&wqGravityZoneBase::Save),
                                     static_cast<classRestoreFunc_t>(&wqGravityZoneBase::Restore));
zkClass* wqGravityZoneBase::CreateInstance() {
    gameLocal.Warning("Cannot instanciate abstract class %s.", "wqGravityZoneBase");
    return nullptr;
}
zkTypeRecord* wqGravityZoneBase::GetType() const { return &wqGravityZoneBase::Type; }
const zkEventCallback wqGravityZoneBase::eventCallbacks[] = {
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqGravityZoneBase, wqGravityZone)
    ZK_EVENT(EV_WqSetgravity, wqGravityZone::Event_SetGravityArg)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqGravityZone, wqAIWallwalkZone)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqGravityZoneBase, wqGravityZoneInward)
    ZK_EVENT(EV_WqSetgravityfactor, wqGravityZoneInward::Event_SetGravityFactor)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqGravityZoneInward, wqGravityZoneSinkhole)
    ZK_EVENT(EV_WqSetgravityfactor, wqGravityZoneSinkhole::Event_SetGravityFactor)
ZK_END_CLASS

namespace {

constexpr int GRAVITY_LOOP_CHANNEL = 15;
constexpr float GRAVITY_CHANGE_EPSILON = 0.001f;
constexpr float STRAIGHT_DOWN_EPSILON = 0.01f;
constexpr float SINKHOLE_DISTANCE_SCALE = 0.2f;
constexpr float SINKHOLE_FACTOR_SCALE = 0.5f;
constexpr int DEBUG_ARROW_SIZE = 10;
constexpr int DEBUG_MARKER_SIZE = 100;
constexpr int DEBUG_MARKER_LIFETIME = 10;

zkVec3 Normalised(zkVec3 v) {
    v.Normalize();
    return v;
}

void DrawArrow(const zkVec3& start, const zkVec3& end) {
    if (gameRenderWorld != nullptr) {
        RenderWorldDebugArrow(gameRenderWorld, DEBUG_GREEN, start, end, DEBUG_ARROW_SIZE, 0);
    }
}

bool IsPlayerWithGamePhysics(zkEntity* entity) {
    return entity->IsType(wqPlayer::Type) && entity->GetPhysics() != nullptr &&
           entity->GetPhysics()->IsType(wqPhysics_Player::Type);
}

void SetInwardMark(zkEntity* entity, int value) {
    if (IsPlayerWithGamePhysics(entity)) {
        static_cast<wqPhysics_Player*>(entity->GetPhysics())->SetStateFlag(value);
    }
}

}  // namespace

// ---------------------------------------------------------------- base

void wqGravityZoneBase::Spawn() {
    reorient = spawnArgs.GetInt("reorient", "0") != 0;
    showVector = spawnArgs.GetInt("showVector", "0") != 0;
    killMonsters = spawnArgs.GetInt("killmonsters", "0") != 0;
    originOffset = vec3Zero;
    zkVec3 overrideOrigin;
    if (spawnArgs.GetVector("override_origin", nullptr, overrideOrigin)) {
        originOffset = overrideOrigin - GetPhysics()->GetOrigin();
    }
    entityFlags.networkSync = true;
}

zkVec3 wqGravityZoneBase::GetGravityOrigin() const { return GetPhysics()->GetOrigin() + originOffset; }

bool wqGravityZoneBase::AcceptsEntity(zkEntity* entity) {
    if (entity == nullptr || entity->entityFlags.ignoreGravityZones) {
        return false;
    }
    if (entity->IsType(wqProjectile::Type) && entity->GetPhysics() != nullptr &&
        entity->GetPhysics()->GetGravity() == vec3Zero) {
        return false;
    }
    if (entity->IsType(wqPlayer::Type)) {
        const auto* player = static_cast<const wqPlayer*>(entity);
        if (player->noclip || player->spectating || (gameLocal.isMultiplayer && player->health <= 0)) {
            return false;
        }
    }
    if (zoneRules::IsVehicleExempt(entity)) {
        return false;
    }
    if (zoneRules::IsPortal(entity)) {
        return true;
    }
    return wqZone::AcceptsEntity(entity);
}

bool wqGravityZoneBase::GetOtherZonesDirection(zkEntity* entity, zkVec3& direction) const {
    const zkPhysics* physics = entity != nullptr ? entity->GetPhysics() : nullptr;
    if (physics == nullptr) {
        return false;
    }
    direction = vec3Zero;
    zkBounds bounds;
    bounds.FromTransformedBounds(physics->GetBounds(-1), physics->GetOrigin(), physics->GetAxis());
    zkEntity* list[MAX_TOUCHING_ENTITIES];
    const int count = gameLocal.clip.EntitiesTouchingBounds(bounds, GetPhysics()->GetContents(-1), list,
                                                            MAX_TOUCHING_ENTITIES);
    bool found = false;
    for (int i = 0; i < count; i++) {
        if (list[i] == nullptr || !list[i]->IsType(wqGravityZoneBase::Type) ||
            list[i]->entityNumber == entityNumber) {
            continue;
        }
        const auto* other = static_cast<const wqGravityZoneBase*>(list[i]);
        const bool counts =
            other->isSimpleBox || physics->ClipContents(other->GetPhysics()->GetClipModel()) != 0;
        if (!counts) {
            continue;
        }
        direction = Normalised(direction + Normalised(other->GetGravityAt(physics->GetOrigin())));
        found = true;
    }
    return found;
}

zkVec3 wqGravityZoneBase::ApplyGravity(zkEntity* entity) {
    entity->CancelEvents(&EV_ResetGravity);
    zkPhysics* physics = entity->GetPhysics();
    zkVec3 gravity = GetGravityAt(physics->GetOrigin());
    zkVec3 others;
    if (GetOtherZonesDirection(entity, others)) {
        gravity = (Normalised(gravity) + others) * gravity.Length() * 0.5f;
    }
    const bool wasAtRest = physics->IsAtRest();
    const zkVec3 previous = entity->GetGravity();
    entity->SetGravity(gravity);
    if (wasAtRest && previous != gravity) {
        physics->Activate();
    }
    return gravity;
}

void wqGravityZoneBase::TellEntered(zkEntity* entity) const {
    entity->ProcessEvent(&EV_WqShouldRemainAlignedToAxial, 0);
    entity->ProcessEvent(&EV_WqOrientToGravity, reorient ? 1 : 0);
}

// A network client queues events only for entities that accept client
// events; a projectile is let through for the moment of posting.
void wqGravityZoneBase::TellLeft(zkEntity* entity) const {
    entity->ProcessEvent(&EV_WqShouldRemainAlignedToAxial, 1);
    const bool openForClient =
        gameLocal.isClient && entity->IsType(wqProjectile::Type) && !entity->entityFlags.clientEvents;
    if (openForClient) {
        entity->entityFlags.clientEvents = true;
    }
    entity->PostEventMS(&EV_ResetGravity, RESET_GRAVITY_DELAY_MS);
    if (openForClient) {
        entity->entityFlags.clientEvents = false;
    }
}

void wqGravityZoneBase::DamageMonster(zkEntity* entity) {
    entity->Damage(this, nullptr, vec3Zero, spawnArgs.GetString("def_monsterdamage", ""), 1.0f, 0);
}

void wqGravityZoneBase::Save(zkSaveGame* savefile) const {
    savefile->WriteBool(reorient);
    savefile->WriteBool(killMonsters);
    savefile->WriteBool(showVector);
    savefile->WriteVec3(originOffset);
}

void wqGravityZoneBase::Restore(zkRestoreGame* savefile) {
    savefile->ReadBool(reorient);
    savefile->ReadBool(killMonsters);
    savefile->ReadBool(showVector);
    savefile->ReadVec3(originOffset);
}

// ---------------------------------------------------------------- one vector

void wqGravityZone::Spawn() {
    zeroGravOnChange = spawnArgs.GetInt("zeroGravOnChange", "0") != 0;
    zkVec3 gravity = vec3Zero;
    spawnArgs.GetVector("gravity", "0 0 0", gravity);
    interpTime = SecondsToMs(spawnArgs.GetFloat("interpTime", "0"));
    const float now = static_cast<float>(gameLocal.time);
    gravityInterp.Init(now, 0.0f, gravity, gravity);
    if (gravity != gameLocal.GetGravity() && !gameLocal.isMultiplayer) {
        StartSound("snd_gravity_loop_on", GRAVITY_LOOP_CHANNEL, 0, true, nullptr);
    }
}

zkVec3 wqGravityZone::GetGravityAt(const zkVec3& /*point*/) const {
    return gravityInterp.ValueAt(static_cast<float>(gameLocal.time));
}

void wqGravityZone::PlayGravitySounds(const zkVec3& gravity) {
    const bool differsFromWorld = !gravity.Compare(gameLocal.GetGravity(), GRAVITY_CHANGE_EPSILON);
    StartSound(differsFromWorld ? "snd_gravity_on" : "snd_gravity_off", 0, 0, false, nullptr);
    StopSound(GRAVITY_LOOP_CHANNEL, true);
    StartSound(differsFromWorld ? "snd_gravity_loop_on" : "snd_gravity_loop_off", GRAVITY_LOOP_CHANNEL, 0, true,
               nullptr);
}

void wqGravityZone::Event_SetGravity(const zkVec3& gravity) {
    if (!gameLocal.isMultiplayer) {
        PlayGravitySounds(gravity);
    }
    const zkVec3 from = zeroGravOnChange ? vec3Zero : GetGravityAt(vec3Zero);
    gravityInterp.Init(static_cast<float>(gameLocal.time), static_cast<float>(interpTime), from, gravity);
}

void wqGravityZone::EntityInside(zkEntity* entity) {
    const zkVec3 gravity = ApplyGravity(entity);
    if (!killMonsters || !entity->IsType(wqMonsterAI::Type) || entity->health < 1) {
        return;
    }
    const bool straightDown = std::fabs(gravity.x) <= STRAIGHT_DOWN_EPSILON &&
                              std::fabs(gravity.y) <= STRAIGHT_DOWN_EPSILON && gravity.z < 0.0f;
    if (!zoneRules::OverridesGravityKill(entity) && !zoneRules::IsCrawler(entity) && !straightDown &&
        entity->IsActive()) {
        DamageMonster(entity);
    }
}

void wqGravityZone::Think() {
    wqZone::Think();
    if ((thinkFlags & THINK_GENERAL) != 0 && showVector) {
        const zkVec3& origin = renderEntity.origin;
        DrawArrow(origin, origin + GetGravityAt(vec3Zero));
    }
}

// The end value goes as its difference from the start value, so a settled
// zone sends each component's change bit only.
void wqGravityZone::WriteToSnapshot(zkBitMsgDelta& msg) const {
    msg.WriteBits(reorient ? 1 : 0, 1);
    msg.WriteBits(FloatBits(boundsMargin), 32);
    msg.WriteBits(FloatBits(gravityInterp.startTime), 32);
    msg.WriteBits(FloatBits(gravityInterp.duration), 32);
    for (int i = 0; i < 3; i++) {
        msg.WriteBits(FloatBits(gravityInterp.startValue[i]), 32);
    }
    for (int i = 0; i < 3; i++) {
        msg.WriteDeltaBits(FloatBits(gravityInterp.startValue[i]), FloatBits(gravityInterp.endValue[i]), 32);
    }
}

// A value that is no number, infinite or absurd fails the snapshot (SnapshotFloat).
void wqGravityZone::ReadFromSnapshot(zkBitMsgDelta& msg) {
    reorient = msg.ReadBits(1) != 0;
    boundsMargin = SnapshotFloat(msg.ReadBits(FLOAT_BITS));
    const float startTime = SnapshotFloat(msg.ReadBits(FLOAT_BITS), MAX_SNAPSHOT_TIME);
    const float duration = SnapshotFloat(msg.ReadBits(FLOAT_BITS), MAX_SNAPSHOT_TIME);
    zkVec3 start;
    for (int i = 0; i < 3; i++) {
        start[i] = SnapshotFloat(msg.ReadBits(FLOAT_BITS));
    }
    zkVec3 end;
    for (int i = 0; i < 3; i++) {
        end[i] = SnapshotFloat(msg.ReadDeltaBits(FloatBits(start[i]), FLOAT_BITS));
    }
    gravityInterp.Init(startTime, duration, start, end);
}

void wqGravityZone::Save(zkSaveGame* savefile) const {
    WriteInterpolate(savefile, gravityInterp);
    savefile->WriteInt(interpTime);
    savefile->WriteBool(zeroGravOnChange);
}

void wqGravityZone::Restore(zkRestoreGame* savefile) {
    ReadInterpolate(savefile, gravityInterp);
    savefile->ReadInt(interpTime);
    savefile->ReadBool(zeroGravOnChange);
}

// ---------------------------------------------------------------- wall walking

bool wqAIWallwalkZone::AcceptsEntity(zkEntity* entity) {
    return entity != nullptr && entity->IsType(zkAI::Type) && entity->health >= 1;
}

void wqAIWallwalkZone::EntityInside(zkEntity* entity) {
    entity->CancelEvents(&EV_ResetGravity);
    zkPhysics* physics = entity->GetPhysics();
    const zkVec3& start = physics->GetOrigin();
    const zkVec3 end = start - entity->GetRenderEntity()->axis[2] * SURFACE_REACH;
    traceResult_t trace;
    gameLocal.clip.Translation(trace, start, end, nullptr, mat3Identity, physics->GetClipMask(-1), entity);
    if (trace.fraction < 1.0f) {
        entity->SetGravity(-trace.c.normal);
        physics->Activate();
    }
}

// ---------------------------------------------------------------- inward

void wqGravityZoneInward::Spawn() {
    const float factor = spawnArgs.GetFloat("factor", "50000");
    monsterGravFactor = spawnArgs.GetFloat("monsterGravFactor", "1");
    interpTime = SecondsToMs(spawnArgs.GetFloat("interpTime", "0"));
    factorInterp.Init(static_cast<float>(gameLocal.time), 0.0f, factor, factor);
}

float wqGravityZoneInward::GetFactor() const { return factorInterp.ValueAt(static_cast<float>(gameLocal.time)); }

zkVec3 wqGravityZoneInward::DirectionToCentre(const zkVec3& point, float& distance) const {
    zkVec3 direction = GetGravityOrigin() - point;
    distance = direction.Normalize();
    return direction;
}

zkVec3 wqGravityZoneInward::GetGravityAt(const zkVec3& point) const {
    float distance = 0.0f;
    return DirectionToCentre(point, distance) * STANDARD_GRAVITY * GetFactor();
}

void wqGravityZoneInward::Event_SetGravityFactor(float factor) {
    const float current = GetFactor();
    factorInterp.Init(static_cast<float>(gameLocal.time), static_cast<float>(interpTime), current, factor);
}

void wqGravityZoneInward::EntityInside(zkEntity* entity) {
    const zkVec3 gravity = ApplyGravity(entity);
    const bool isAI = entity->IsType(zkAI::Type);
    if (!isAI) {
        SetInwardMark(entity, 1);
    }
    if (isAI && killMonsters && entity->health > 0) {
        const bool straightDown = gravity.x == 0.0f && gravity.y == 0.0f && gravity.z < 0.0f;
        if (!zoneRules::IsCrawler(entity) && !straightDown && !zoneRules::OverridesGravityKill(entity) &&
            entity->IsActive()) {
            DamageMonster(entity);
        }
    }
    if (isAI && entity->health > 0) {
        zkPhysics* physics = entity->GetPhysics();
        physics->SetGravity(physics->GetGravity() * monsterGravFactor);
        physics->Activate();
    }
    // The marker shows the zone; each arrow starts at its entity and shows the gravity the entity is given.
    if (showVector) {
        wqUtils::DebugDrawShape(DEBUG_BLUE, GetPhysics()->GetOrigin(), DEBUG_MARKER_SIZE, DEBUG_MARKER_LIFETIME);
        const zkVec3& from = entity->GetRenderEntity()->origin;
        DrawArrow(from, from + GetGravityAt(entity->GetPhysics()->GetOrigin()));
    }
}

void wqGravityZoneInward::EntityLeft(zkEntity* entity) {
    TellLeft(entity);
    SetInwardMark(entity, 0);
}

void wqGravityZoneInward::WriteToSnapshot(zkBitMsgDelta& msg) const {
    msg.WriteBits(reorient ? 1 : 0, 1);
    msg.WriteBits(FloatBits(boundsMargin), 32);
}

void wqGravityZoneInward::ReadFromSnapshot(zkBitMsgDelta& msg) {
    reorient = msg.ReadBits(1) != 0;
    boundsMargin = SnapshotFloat(msg.ReadBits(FLOAT_BITS));
}

void wqGravityZoneInward::Save(zkSaveGame* savefile) const {
    WriteInterpolate(savefile, factorInterp);
    savefile->WriteInt(interpTime);
    savefile->WriteFloat(monsterGravFactor);
}

void wqGravityZoneInward::Restore(zkRestoreGame* savefile) {
    ReadInterpolate(savefile, factorInterp);
    savefile->ReadInt(interpTime);
    savefile->ReadFloat(monsterGravFactor);
}

// ---------------------------------------------------------------- sinkhole

void wqGravityZoneSinkhole::Spawn() {
    reorient = false;
    maxMagnitude = spawnArgs.GetFloat("maxMagnitude", "10000");
    minMagnitude = spawnArgs.GetFloat("minMagnitude", "0");
}

zkVec3 wqGravityZoneSinkhole::GetGravityAt(const zkVec3& point) const {
    float distance = 0.0f;
    const zkVec3 direction = DirectionToCentre(point, distance);
    const float factor = GetFactor();
    const float magnitude = distance * distance * SINKHOLE_DISTANCE_SCALE + factor * factor * SINKHOLE_FACTOR_SCALE;
    const float clamped =
        minMagnitude > magnitude ? minMagnitude : (maxMagnitude < magnitude ? maxMagnitude : magnitude);
    return direction * clamped;
}

void wqGravityZoneSinkhole::Save(zkSaveGame* savefile) const {
    savefile->WriteFloat(maxMagnitude);
    savefile->WriteFloat(minMagnitude);
}

void wqGravityZoneSinkhole::Restore(zkRestoreGame* savefile) {
    savefile->ReadFloat(maxMagnitude);
    savefile->ReadFloat(minMagnitude);
}
