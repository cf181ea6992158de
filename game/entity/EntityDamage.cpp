// How an entity takes damage from a damage definition, how its health is
// held and whether a point can hurt it; and the damage effects an animated
// entity shows where it was hit (sound, splat, wound overlay, smoke that
// follows the joint).

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

#include "baselib/extras/BitPacking.h"
#include "baselib/math/Random.h"
#include "baselib/message/BitMsg.h"
#include "framework/DeclManager.h"
#include "game/entity/AnimatedEntity.h"
#include "game/EngineAccess.h"
#include "game/entity/EntityEventDefs.h"
#include "game/entity/EntityFx.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/net/NetworkState.h"
#include "game/specific/player/Player.h"
#include "game/world/SmokeParticles.h"
#include "game/specific/entity/WoundManager.h"
#include "renderer/material/Material.h"

namespace {
// Takes a hit through to lost health, and turns an impact into visible and audible effects. Damage
// records the hit, filters it by immunity, lets the attacker adjust the amount, then subtracts it
// and ends in Pain or Killed. On a separate path, AddDamageEffect decodes a collision, sends it to
// clients when on a server, and shows it locally through the entity's wound manager.
// ApplySurfaceDamageEffect picks sound, splat, overlay and smoke by surface name. Smoke stays in a
// linked list that UpdateDamageEffects walks, where a start time of 0 marks an entry as finished.
constexpr int DAMAGE_TRACE_CONTENTS = CONTENTS_MASK_SOLID_AND_FORCEFIELD;
constexpr float DAMAGE_PROBE_OFFSET = 15.0f;
constexpr float SPLAT_SIZE = 64.0f;
constexpr float WOUND_OVERLAY_SIZE = 20.0f;
// The lowest health a fatal hit leaves behind; Damage raises anything below it back to this value.
constexpr int MIN_HEALTH = -999;

// Indexed by the surface type number, so the order matters. Each name is also the tail of a key:
// type 3 gives "snd_flesh", "mtr_splat_flesh", "mtr_wound_flesh" and "smoke_wound_flesh".
const char* const SURFACE_NAMES[] = {"none", "metal",    "stone",  "flesh",      "wood", "cardboard", "liquid", "glass",
                                     "tile", "wallwalk", "altmetal", "forcefield", "pipe", "spirit",    "chaff"};
constexpr int NUM_SURFACE_NAMES = static_cast<int>(sizeof(SURFACE_NAMES) / sizeof(SURFACE_NAMES[0]));

// True when a key of the prefix holds the name before a key with an empty value does.
bool ListedBeforeEmpty(const zkDict& args, const char* prefix, const char* name) {
    for (const zkDictPair* kv = args.MatchPrefix(prefix); kv != nullptr; kv = args.MatchPrefix(prefix, kv)) {
        // An empty value ends the list: with the values "a", "", "b", the name "a" is found but
        // "b" is not.
        if (kv->GetValue()[0] == '\0') {
            return false;
        }
        if (zkStr::CompareNoCase(kv->GetValue(), name) == 0) {
            return true;
        }
    }
    return false;
}

// Whether the damage def may hurt an entity with these spawn arguments.
bool DamageAllowed(const zkDict& args, const char* damageDefName) {
    // Immunity is tested first, so a definition named under both prefixes does no harm.
    if (ListedBeforeEmpty(args, "immunity", damageDefName)) {
        return false;
    }
    // A single key with this prefix turns the rule round: from then on only the listed definitions
    // hurt. If the first such value is empty, the list names nothing and no definition gets
    // through.
    if (args.MatchPrefix("onlyDamagedBy") != nullptr) {
        return ListedBeforeEmpty(args, "onlyDamagedBy", damageDefName);
    }
    return true;
}

// A random value of the keys that begin with the prefix, drawn from the game's generator; null for none.
const char* RandomPrefixed(const zkDict& args, const char* prefix) {
    // The draw runs on a temporary generator seeded from the game's. The seed has to be written
    // back afterwards, or the next draw would start from the same state and repeat this one.
    zkRandom random(static_cast<int>(gameLocal.random));
    const char* value = args.CollectPrefixedValues(prefix, random, nullptr);
    gameLocal.random = static_cast<unsigned int>(random.GetSeed());
    return value;
}

// Works on a copy, because Normalize changes the vector in place.
zkVec3 Normalized(zkVec3 v) {
    v.Normalize();
    return v;
}
}  // namespace

// --- damage and health ---

void zkEntity::SetHealth(int newHealth) {
    if (newHealth > health) {
        lastHealTime = gameLocal.time;
    }
    // Caps at the maximum but sets no lower limit. With a maximum of 100, a request for 120 stores
    // 100.
    health = newHealth < GetMaxHealth() ? newHealth : GetMaxHealth();
}

// Without a maximum there is nothing to be a fraction of: an entity with no maximum health answers 0.
float zkEntity::GetHealthFraction() const {
    const int most = GetMaxHealth();
    // The casts keep this from being an integer division: 50 of 100 gives 0.5, not 0. Health below
    // zero gives a negative fraction, so callers can't count on a range of 0 to 1.
    return most != 0 ? static_cast<float>(health) / static_cast<float>(most) : 0.0f;
}

// Probes seven points: the centre of the bounds, four diagonal offsets in the horizontal plane,
// then one above and one below. The first that can be reached decides, so a partly covered entity
// can still be hurt. damagePoint is written only when the answer is true.
bool zkEntity::CanBeDamagedFrom(const zkVec3& origin, zkVec3& damagePoint) {
    const zkBounds& absBounds = physics->GetAbsBounds();
    const zkVec3 centre = (absBounds.min + absBounds.max) * 0.5f;
    const float d = DAMAGE_PROBE_OFFSET;
    const zkVec3 candidates[] = {centre,
                                 centre + zkVec3(d, d, 0.0f),
                                 centre + zkVec3(d, -d, 0.0f),
                                 centre + zkVec3(-d, d, 0.0f),
                                 centre + zkVec3(-d, -d, 0.0f),
                                 centre + zkVec3(0.0f, 0.0f, d),
                                 centre + zkVec3(0.0f, 0.0f, -d)};
    for (const zkVec3& end : candidates) {
        traceResult_t trace{};
        gameLocal.clip.Translation(trace, origin, end, nullptr, mat3Identity, DAMAGE_TRACE_CONTENTS, nullptr);
        // A trace counts when nothing stops it, or when what stops it is this entity itself.
        if (trace.fraction == 1.0f || gameLocal.GetTraceEntity(trace) == this) {
            damagePoint = trace.endpos;
            return true;
        }
    }
    return false;
}

void zkEntity::Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                      float damageScale, int location) {
    // Noted for the debug and test tools that inspect the last hit, whatever happens to it below.
    lastDamageDef = damageDefName;
    lastDamageScale = damageScale;
    lastDamageDir = dir;
    lastDamageAttacker = attacker;
    // Clients stop here, so health changes only where the game isn't running as a client. The
    // notes about the last hit are already written by then.
    if (!entityFlags.takedamage || gameLocal.isClient) {
        return;
    }
    // Stamped before the immunity test, so a hit that is then refused for immunity still counts as
    // the latest damage time.
    lastDamageTime = gameLocal.time;
    if (!DamageAllowed(spawnArgs, damageDefName)) {
        return;
    }
    const zkDict* damageDef = gameLocal.FindEntityDefDict(damageDefName, false);
    if (damageDef == nullptr) {
        gameLocal.Error("Unknown damageDef '%s'\n", damageDefName);
    }
    int damage = damageDef->GetInt("damage", "0");
    // The world stands in for a missing inflictor or attacker. Its slot may be empty too, which is
    // why attacker is tested again before use.
    zkEntity* world = gameLocal.entities[WORLD_ENTITY_NUMBER];
    inflictor = inflictor != nullptr ? inflictor : world;
    attacker = attacker != nullptr ? attacker : world;
    if (attacker != nullptr) {
        // The amount goes by reference, so the attacker can change it before it is subtracted.
        // Setting it to 0 cancels the hit at the test below, with neither Pain nor Killed called.
        attacker->DamageFeedback(this, inflictor, damage);
    }
    if (damage == 0) {
        return;
    }
    // A damage definition's value is any int: the difference is taken wide so that a hit on an
    // entity already far below zero cannot wrap its health round to a large positive number.
    const int64_t left = static_cast<int64_t>(health) - damage;
    // With health at -999 and damage of 2147483647 the wide result is -2147484646, which is below
    // the smallest int. It is clamped to that smallest value here and then raised to -999 further
    // down.
    health = static_cast<int>(
        std::clamp<int64_t>(left, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    // Exactly 0 counts as dead: 10 health less 10 damage goes to Killed, not Pain.
    if (health > 0) {
        Pain(inflictor, attacker, damage, dir, location);
        return;
    }
    if (health < MIN_HEALTH) {
        health = MIN_HEALTH;
    }
    // Nothing here remembers an earlier death. While takedamage stays set, another damaging hit on
    // an entity at or below zero calls Killed again, so an implementation must cope with that or
    // clear the flag.
    Killed(inflictor, attacker, damage, dir, location);
}

// The default leaves the amount as it is. An override that writes to damage changes what the
// victim loses.
void zkEntity::DamageFeedback(zkEntity* victim, zkEntity* inflictor, int& damage) {
    (void)victim;
    (void)inflictor;
    (void)damage;
}

// The default shows no reaction. Damage ignores the result, so returning true or false doesn't
// alter the health already taken.
bool zkEntity::Pain(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) {
    (void)inflictor;
    (void)attacker;
    (void)damage;
    (void)dir;
    (void)location;
    return false;
}

// The default neither removes the entity nor clears takedamage; whatever death means for a class
// has to come from its override.
void zkEntity::Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) {
    (void)inflictor;
    (void)attacker;
    (void)damage;
    (void)dir;
    (void)location;
}

// A null target has nothing to hurt.
void zkEntity::DamageEntity(zkEntity* target, const char* damageDefName) {
    if (target != nullptr) {
        // This entity acts as both inflictor and attacker. The hit has no direction, and location
        // is passed as -1.
        target->Damage(this, this, vec3Zero, damageDefName, 1.0f, -1);
    }
}

void zkEntity::DelayDamageEntity(zkEntity* target, const char* damageDefName, float delay) {
    // The name is checked when the call is made. A wrong one gives a warning and posts nothing,
    // whereas the same name reaching Damage directly would raise an error.
    if (gameLocal.FindEntityDef(damageDefName, false) == nullptr) {
        gameLocal.Warning("delayDamageEntity: invalid damage type: %s\n", damageDefName);
        return;
    }
    PostEventSec(&EV_DamageEntity, delay, target, damageDefName);
}

// --- damage effects ---

namespace {

// The wound as the clients that can see the hit point rebuild it (entity event 2).
void SendMatterWound(zkEntity& ent, int jointNum, const zkVec3& origin, const zkVec3& normal, const zkVec3& dir,
                     int damageDefIndex, const zkMaterial* material, const zkVec3& hitPoint) {
    uint8_t buffer[MAX_EVENT_PARAM_SIZE];
    zkBitMsg msg;
    msg.Init(buffer, sizeof(buffer));
    msg.RestartWriting();
    // The order and widths of these writes are the message format, so the reading side has to
    // match them exactly. They add up to 16 + 96 + 24 + 24 + 16 + 16 = 192 bits, or 24 bytes, and
    // the buffer must hold that.
    msg.WriteBits(jointNum, -16);
    for (int i = 0; i < 3; i++) {
        // Sends the bit pattern of the float, so the position arrives exact. Converting the value
        // to int instead would turn 1.5 into 1.
        msg.WriteBits(static_cast<int>(std::bit_cast<uint32_t>(origin[i])), 32);
    }
    msg.WriteBits(DirToBits(normal, 24), 24);
    msg.WriteBits(DirToBits(dir, 24), 24);
    msg.WriteBits(damageDefIndex, -16);
    msg.WriteBits(gameLocal.ServerRemapDecl(-1, DECL_MATERIAL, material->GetIndex()), -16);
    ent.ServerSendEventToPVS(zkEntity::EVENT_ADD_LOCAL_MATTER_WOUND, &msg, hitPoint);
}

}  // namespace

void zkEntity::AddDamageEffect(const traceResult_t& collision, const zkVec3& velocity, const char* damageDefName,
                               bool broadcast) {
    // The material is needed further down, both for the message and for the surface type, so an
    // impact without one shows nothing.
    if (collision.c.material == nullptr) {
        return;
    }
    const zkDecl* damageDef = gameLocal.FindEntityDef(damageDefName, false);
    if (damageDef == nullptr) {
        return;
    }
    int jointNum = -1;
    zkVec3 origin, normal, dir;
    GetWoundManager()->DecodeImpact(collision, velocity, jointNum, origin, normal, dir);
    // Both vectors are brought to unit length before DirToBits packs them as pure directions.
    normal = Normalized(normal);
    dir = Normalized(dir);
    if (gameLocal.isServer && broadcast) {
        SendMatterWound(*this, jointNum, origin, normal, dir, damageDef->GetIndex(), collision.c.material, collision.endpos);
    }
    // A dedicated server has no local player: it sends the wound on but builds no effect itself.
    if (gameLocal.GetLocalPlayer() != nullptr) {
        AddLocalMatterWound(jointNum, origin, normal, dir, damageDef->GetIndex(), collision.c.material);
    }
}

void zkEntity::AddLocalMatterWound(int jointNum, const zkVec3& origin, const zkVec3& /*normal*/, const zkVec3& dir,
                                   int damageDefIndex, const zkMaterial* material) {
    // An index that names no definition here (-1, or past them) shows no wound.
    const zkDecl* damageDef = FindDeclFromPeer(DECL_ENTITYDEF, damageDefIndex);
    if (damageDef == nullptr) {
        return;
    }
    const int matterType = gameLocal.GetMatterType(this, material, "zkEntity::AddLocalMatterWound");
    GetWoundManager()->ApplyMatterWound(damageDef, matterType, jointNum, origin, dir);
}

// The method is const but the manager takes a mutable entity, hence the cast.
wqWoundManagerRenderEntity* zkEntity::CreateWoundManager() const {
    return new wqWoundManagerRenderEntity(const_cast<zkEntity*>(this));
}

wqWoundManagerRenderEntity* zkEntity::GetWoundManager() {
    // Created on first use and kept for later calls, so an entity that never needs one never pays
    // for it.
    if (woundManager == nullptr) {
        woundManager = CreateWoundManager();
    }
    return woundManager;
}

void zkAnimatedEntity::AddDamageEffect(const traceResult_t& collision, const zkVec3& velocity,
                                       const char* damageDefName, bool broadcast) {
    traceResult_t copy = collision;
    // With no joints, a contact id such as 5 can't name one, so it becomes 0. An id of -1 is
    // passed on unchanged. The edit needs a copy because the caller's trace is const.
    if (copy.c.contactId != -1 && renderEntity.numJoints == 0) {
        copy.c.contactId = 0;
    }
    wqRenderEntity::AddDamageEffect(copy, velocity, damageDefName, broadcast);
}

// Asked only when the hit material carries no surface type. This version ignores where the hit
// landed; an override can answer by joint or position.
int zkAnimatedEntity::GetDefaultSurfaceType(int jointNum, const zkVec3& localOrigin,
                                            const zkVec3& localNormal) const {
    (void)jointNum;
    (void)localOrigin;
    (void)localNormal;
    return DEFAULT_SURFACE_TYPE;
}

// The entity's own key wins over the damage definition's. The result is an empty string, not null,
// when neither has one, so callers test the first character.
const char* zkAnimatedEntity::SurfaceKey(const char* key, const zkDict* damageArgs) const {
    const char* value = spawnArgs.GetString(key, "");
    if (value[0] == '\0' && damageArgs != nullptr) {
        value = damageArgs->GetString(key, "");
    }
    return value;
}

// Same precedence as SurfaceKey, but a missing key gives null here, so callers must test the
// pointer instead.
const char* zkAnimatedEntity::RandomSurfaceKey(const char* prefix, const zkDict* damageArgs) const {
    const char* value = RandomPrefixed(spawnArgs, prefix);
    if (value == nullptr && damageArgs != nullptr) {
        value = RandomPrefixed(*damageArgs, prefix);
    }
    return value;
}

void zkAnimatedEntity::ApplySurfaceDamageEffect(int jointNum, const zkVec3& localOrigin, const zkVec3& localNormal,
                                                const zkVec3& localDir, const zkDecl* damageDef,
                                                const zkMaterial* collisionMaterial) {
    // The joint number indexes the array directly below, so it must lie in range and the array
    // must exist.
    if (jointNum < 0 || jointNum >= renderEntity.numJoints || renderEntity.joints == nullptr) {
        return;
    }
    const zkJointMat& joint = renderEntity.joints[jointNum];
    zkMat3 jointAxis;
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) {
            // The joint matrix holds its axes in columns while the vector maths here multiplies
            // row by matrix, so the rotation is transposed on the way out.
            jointAxis[r][c] = joint[c][r];
        }
    }
    const zkVec3 jointOrigin(joint[0][3], joint[1][3], joint[2][3]);
    // Goes from joint space to model space and then to the world: rotate by the joint, add its
    // offset, rotate by the entity's axis, add the entity's origin. Directions skip both
    // additions.
    const zkVec3 origin = renderEntity.origin + (jointOrigin + localOrigin * jointAxis) * renderEntity.axis;
    const zkVec3 dir = (localDir * jointAxis) * renderEntity.axis;

    int surfaceType = collisionMaterial != nullptr ? MaterialSurfaceFlags(collisionMaterial) & SURF_TYPE_MASK : 0;
    if (surfaceType == 0) {
        surfaceType = GetDefaultSurfaceType(jointNum, localOrigin, localNormal);
    }
    // A type outside the table falls back to "none", which also keeps the index in bounds.
    const char* surfaceName = surfaceType >= 0 && surfaceType < NUM_SURFACE_NAMES ? SURFACE_NAMES[surfaceType] : "none";
    const zkDict* damageArgs = damageDef != nullptr ? &EntityDefDict(damageDef) : nullptr;

    const char* sound = SurfaceKey((zkStr("snd_") + surfaceName).c_str(), damageArgs);
    if (sound[0] != '\0') {
        StartSoundShader(declManager->FindSoundShader(sound, true), SOUND_CHANNEL_BODY, 0, false, nullptr);
    }
    const char* splat = RandomSurfaceKey((zkStr("mtr_splat_") + surfaceName).c_str(), damageArgs);
    if (splat != nullptr) {
        gameLocal.BloodSplat(origin, dir, SPLAT_SIZE, splat);
    }
    // In single player the player's own model gets no wound overlay; the sound, splat and smoke
    // still apply.
    if (!IsType(zkPlayer::Type) || gameLocal.isMultiplayer) {
        const char* wound = RandomSurfaceKey((zkStr("mtr_wound_") + surfaceName).c_str(), damageArgs);
        if (wound != nullptr) {
            ProjectOverlay(origin, dir, WOUND_OVERLAY_SIZE, wound);
        }
    }
    const char* smoke = SurfaceKey((zkStr("smoke_wound_") + surfaceName).c_str(), damageArgs);
    if (smoke[0] == '\0') {
        return;
    }
    // The new entry goes to the head of the list and keeps the joint-local position, so the smoke
    // can be placed afresh as the joint moves. The entity's list owns it until
    // FreeFinishedDamageEffects deletes it.
    damageEffects = new damageEffect_t{jointNum, localOrigin, localNormal, gameLocal.time,
                                       declManager->FindType(DECL_PARTICLE, smoke, true), damageEffects};
}

void zkAnimatedEntity::FreeFinishedDamageEffects() {
    // Walks by the address of the link rather than the node, so removing the head needs no special
    // case. After a removal the link stays put, since it already points at the next entry.
    damageEffect_t** link = &damageEffects;
    while (*link != nullptr) {
        damageEffect_t* effect = *link;
        if (effect->startTime == 0) {
            *link = effect->next;
            delete effect;
        } else {
            link = &effect->next;
        }
    }
}

void zkAnimatedEntity::UpdateDamageEffects() {
    // Entries marked finished in the loop below are deleted on the next call, so the loop never
    // frees the node it stands on. This runs even while blood effects are switched off.
    FreeFinishedDamageEffects();
    if (!g_bloodEffects.GetBool()) {
        return;
    }
    for (damageEffect_t* effect = damageEffects; effect != nullptr; effect = effect->next) {
        zkVec3 jointOrigin;
        zkMat3 jointAxis;
        // A joint the model no longer has (the model was changed or taken away) has no place to smoke from.
        if (!animator.GetJointTransform(effect->jointNum, gameLocal.time, jointOrigin, jointAxis)) {
            effect->startTime = 0;
            continue;
        }
        // The axis must reach world space before the local offset is rotated by it. The joint's
        // origin is still in model space and so uses the entity's axis instead.
        jointAxis = jointAxis * renderEntity.axis;
        jointOrigin = renderEntity.origin + jointOrigin * renderEntity.axis;
        const zkVec3 origin = jointOrigin + effect->localOrigin * jointAxis;
        const float r = gameLocal.RandomFraction();
        // Without a smoke system, or once EmitSmoke reports false, the effect is over. The random
        // argument is spread around zero: a fraction of 0.25 becomes -0.5.
        if (gameLocal.smokeParticles == nullptr ||
            !gameLocal.smokeParticles->EmitSmoke(effect->particle, effect->startTime, 2.0f * (r - 0.5f), origin,
                                                 jointAxis)) {
            effect->startTime = 0;
        }
    }
}
