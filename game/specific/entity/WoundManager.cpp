/*
 * Leaves the visible traces of a hit, with ApplyMatterWound as the entry that runs wound, entrance
 * mark and exit splat in that order. Each step follows a key of the damage to a second definition,
 * picks one value there by a prefix built from the matter type, and quietly does nothing when a
 * link is missing. The owner is kept as a handle and looked up on use, so it may be gone by then.
 * The animated form replaces the wound and the mark but inherits the splat. All managers share one
 * pipe timer and draw from the game's random generator.
 */
#include "game/specific/entity/WoundManager.h"

#include <cstdio>

#include "baselib/math/Random.h"
#include "framework/DeclManager.h"
#include "framework/TraceResult.h"
#include "game/props/BrittleFracture.h"
#include "game/entity/EntityFx.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/entity/MatterTypes.h"
#include "game/world/StaticEntities.h"
#include "game/specific/entity/FxInfo.h"
#include "renderer/material/Material.h"

int wqWoundManagerRenderEntity::nextPipeWoundTime = 0;

namespace {
constexpr float DECAL_DEPTH = 10.0f;
// A splat is dropped when the random fraction exceeds this, so about four hits in five go on to
// look for one.
constexpr float SPLAT_CHANCE = 0.8f;
// Multiplies the direction as given, so it is a distance in world units only for a unit-length
// direction such as DecodeImpact returns.
constexpr float SPLAT_REACH = 200.0f;
constexpr int SPLAT_CONTENTS =
    CONTENTS_SOLID | CONTENTS_WATER | CONTENTS_CORPSE | CONTENTS_RENDERMODEL | CONTENTS_SHOOTABLE;

// Indexes the name table without a check, so the caller must have ruled out matter types outside
// it. Base "mtr" and the name "metal" give "mtr_metal".
zkStr MatterPrefix(const char* base, int matterType) {
    zkStr prefix = base;
    prefix += "_";
    prefix += matterTypeNames[matterType];
    return prefix;
}

// Each comma-separated material of the list, last first.
template <class Action>
void ForEachMaterialLastFirst(const char* list, Action action) {
    zkList<zkStr> materials;
    zkStr current;
    for (const char* c = list;; c++) {
        // The terminator closes a piece just as a comma does, so the last material is not lost.
        // "a,b" collects a and b and then acts on b before a; an empty list would still give one
        // empty name, which is why callers turn away empty values first.
        if (*c == ',' || *c == '\0') {
            materials.Append(current);
            current = "";
            if (*c == '\0') {
                break;
            }
        } else {
            current += *c;
        }
    }
    for (int i = materials.Num() - 1; i >= 0; i--) {
        action(materials[i].c_str());
    }
}
}  // namespace

wqWoundManagerRenderEntity::wqWoundManagerRenderEntity(zkEntity* owner)
    : owner(owner != nullptr ? gameLocal.HandleOf(owner) : 0) {}

zkEntity* wqWoundManagerRenderEntity::Owner() const { return gameLocal.EntityForHandle(owner); }

void wqWoundManagerRenderEntity::DecodeImpact(const traceResult_t& trace, const zkVec3& direction, int& joint,
                                              zkVec3& point, zkVec3& normal, zkVec3& outDirection) const {
    // Complementing maps −1 to joint 0 and −5 to joint 4; an identifier of 0 or more names no
    // joint and gives −1.
    joint = trace.c.contactId < 0 ? ~trace.c.contactId : -1;
    point = trace.c.point;
    normal = trace.c.normal;
    outDirection = direction;
    outDirection.Normalize();
}

void wqWoundManagerRenderEntity::ApplyMatterWound(const zkDecl* damageDef, int matterType, int joint,
                                                  const zkVec3& origin, const zkVec3& direction) {
    if (damageDef == nullptr) {
        return;
    }
    const zkDict* damage = gameLocal.FindEntityDefDict(damageDef->GetName(), false);
    if (damage == nullptr) {
        return;
    }
    // A surface type without a name (the four bits of a material go one past the named ones) has no keys to
    // pick its traces by.
    if (matterType < 0 || matterType >= MATTER_TYPE_COUNT) {
        return;
    }
    if (matterType == MATTER_PIPE) {
        // With a 1000 ms interval, a pipe wound at time 5000 moves the limit to 6000. Pipe hits up
        // to and including 6000 are then treated as metal, and the first one after that is pipe
        // again. The timer is static, so a hit on one entity holds back pipe wounds on all others.
        if (nextPipeWoundTime < gameLocal.time) {
            nextPipeWoundTime = gameLocal.time + PIPE_WOUND_INTERVAL_MS;
        } else {
            matterType = MATTER_METAL;
        }
    }
    // Both prefixes are built after the pipe check, so a hit demoted to metal gets metal wounds,
    // marks and splats alike.
    ApplyWound(*damage, MatterPrefix("fx_wound", matterType).c_str(), joint, origin, direction);
    const zkStr markPrefix = MatterPrefix("mtr", matterType);
    ApplyEntranceMark(*damage, markPrefix.c_str(), origin, direction);
    ApplyExitSplat(*damage, markPrefix.c_str(), origin, direction);
}

const zkDict* wqWoundManagerRenderEntity::NamedDef(const zkDict& damage, const char* key) {
    const char* name = damage.GetString(key, "");
    return name[0] != '\0' ? gameLocal.FindEntityDefDict(name, false) : nullptr;
}

const char* wqWoundManagerRenderEntity::PickPrefixed(const zkDict& dict, const char* prefix) {
    // The pick runs on a local generator seeded from the game's, and the seed is written back
    // afterwards. Without the write-back, successive picks would start from the same seed and
    // repeat each other.
    zkRandom random(static_cast<int>(gameLocal.random));
    const char* value = dict.CollectPrefixedValues(prefix, random, "");
    gameLocal.random = static_cast<unsigned int>(random.GetSeed());
    return value;
}

float wqWoundManagerRenderEntity::RandomMarkSize(const zkDict& def) {
    float low = 0.0f;
    float high = 0.0f;
    // A lone number sets both ends: "4" gives 4 every time, while "2 6" with a fraction of 0.25
    // gives 3. Text without a leading number leaves both at 0.
    if (std::sscanf(def.GetString("mark_size", "0 0"), "%f %f", &low, &high) != 2) {
        high = low;
    }
    return low + gameLocal.RandomFraction() * (high - low);
}

// False when the owner is gone, whatever the default, so a true result also tells the caller that
// Owner() can be used.
bool wqWoundManagerRenderEntity::OwnerFlag(const char* key, const char* defaultValue) const {
    const zkEntity* ent = Owner();
    return ent != nullptr && ent->spawnArgs.GetInt(key, defaultValue) != 0;
}

void wqWoundManagerRenderEntity::ApplyWound(const zkDict& damage, const char* prefix, int /*joint*/,
                                            const zkVec3& origin, const zkVec3& direction) {
    zkEntity* ent = Owner();
    if (!g_bloodEffects.GetBool() || ent == nullptr || !ent->entityFlags.applyDamageEffects || prefix[0] == '\0') {
        return;
    }
    const zkDict* def = NamedDef(damage, "def_entranceWound");
    if (def == nullptr) {
        return;
    }
    const zkStr fxName = PickPrefixed(*def, prefix);
    if (fxName.Length() == 0) {
        return;
    }
    // The sound key is built from the whole wound prefix, so "fx_wound_metal" looks for
    // "snd_fx_wound_metal" in the same definition as the effect.
    const zkStr sound = def->GetString(("snd_" + zkStr(prefix)).c_str(), "");
    wqFxInfo info;
    info.SetNormal(direction);
    // Effects on a static entity are placed in the world without a bind entity; for other owners
    // the effect is told which entity to bind to.
    if (!ent->IsType(zkStaticEntity::Type)) {
        info.SetBindEntity(ent);
    }
    info.SetRemoveWhenDone(true);
    if (gameLocal.isServer && gameLocal.GetLocalPlayer() == nullptr) {
        gameLocal.Warning("wqWoundManagerRenderEntity::ApplyWound called on non-listen server!");
    }
    zkEntity* fx = ent->SpawnFx(fxName.c_str(), origin, direction.ToMat3(), &info, true);
    if (fx == nullptr) {
        return;
    }
    fx->entityFlags.neverDormant = true;
    if (sound.Length() > 0) {
        fx->StartSoundShader(declManager->FindSoundShader(sound.c_str()), 0, 0, true, nullptr);
    }
}

void wqWoundManagerRenderEntity::ApplyEntranceMark(const zkDict& damage, const char* prefix, const zkVec3& origin,
                                                   const zkVec3& direction) {
    const zkDict* def = NamedDef(damage, "def_entranceMark_decal");
    if (def == nullptr || !OwnerFlag("accepts_decals", "1") || prefix[0] == '\0') {
        return;
    }
    const zkStr value = PickPrefixed(*def, prefix);
    if (value.Length() == 0) {
        return;
    }
    // Needs no null check, because OwnerFlag above has already failed for a missing owner.
    zkEntity* ent = Owner();
    // Brittle glass draws its own decal. The value picked above only decides whether there is a
    // mark at all; its materials are not passed on.
    if (ent->IsType(zkBrittleFracture::Type)) {
        static_cast<zkBrittleFracture*>(ent)->ProjectDecal(origin, direction, gameLocal.time);
        return;
    }
    ForEachMaterialLastFirst(value.c_str(), [&](const char* material) {
        // The size is drawn inside the loop, so each layer of a multi-material mark gets its own
        // random size.
        gameLocal.ProjectDecal(origin, -direction, DECAL_DEPTH, true, RandomMarkSize(*def), material, 0.0f);
    });
}

void wqWoundManagerRenderEntity::ApplyExitSplat(const zkDict& damage, const char* prefix, const zkVec3& origin,
                                                const zkVec3& direction) {
    if (!g_bloodEffects.GetBool()) {
        return;
    }
    // The chance is rolled before the definition is looked up, so the game's generator advances
    // even for damage that has no splat.
    if (gameLocal.RandomFraction() > SPLAT_CHANCE) {
        return;
    }
    const zkDict* def = NamedDef(damage, "def_exitSplat");
    if (def == nullptr || !OwnerFlag("produces_splats", "0") || prefix[0] == '\0') {
        return;
    }
    const zkStr material = PickPrefixed(*def, prefix);
    if (material.Length() == 0) {
        return;
    }
    traceResult_t trace;
    gameLocal.clip.Translation(trace, origin, origin + direction * SPLAT_REACH, nullptr, mat3Identity, SPLAT_CONTENTS,
                               Owner());
    // A fraction of 1 means the trace ran its full length without meeting a surface to mark.
    if (trace.fraction >= 1.0f) {
        return;
    }
    const float size = RandomMarkSize(*def);
    // The decal is projected against the surface normal, into the surface that was hit, and not
    // along the shot, so a slanting hit does not tilt the projection.
    gameLocal.ProjectDecal(trace.endpos, -trace.c.normal, def->GetFloat("splat_dist", "10"), true, size,
                           material.c_str(), 0.0f);
}

// Needs a real joint, which the base form ignores: a hit decoded to joint −1 leaves no wound
// effect on an animated entity.
void wqWoundManagerAnimatedEntity::ApplyWound(const zkDict& damage, const char* prefix, int joint,
                                              const zkVec3& origin, const zkVec3& direction) {
    zkEntity* ent = Owner();
    if (ent == nullptr || !ent->entityFlags.applyDamageEffects || prefix[0] == '\0' || joint == -1) {
        return;
    }
    const zkDict* def = NamedDef(damage, "def_entranceWound");
    if (def == nullptr) {
        return;
    }
    const zkStr fxName = PickPrefixed(*def, prefix);
    if (fxName.Length() == 0 || g_skipFX.GetBool()) {
        return;
    }
    zkDict args;
    args.Set("fx", fxName.c_str());
    args.Set("start", "1");
    args.Set("removeWhenDone", "1");
    args.Set("origin", origin.ToString());
    args.Set("rotation", direction.ToMat3().ToString());
    // The effect is spawned from keys and not through the owner's SpawnFx, so that it can be bound
    // to a joint below. Normal and bind entity have no key here and follow through the effect
    // info.
    zkEntity* fx = gameLocal.SpawnObject("func_fx", &args);
    if (fx == nullptr) {
        return;
    }
    wqFxInfo info;
    info.SetNormal(direction);
    info.SetBindEntity(ent);
    info.SetRemoveWhenDone(true);
    if (fx->IsType(zkEntityFx::Type)) {
        static_cast<zkEntityFx*>(fx)->SetFxInfo(&info);
    }
    fx->entityFlags.neverDormant = true;
    // Binding comes after the spawn has placed the effect at the hit point, so it follows the
    // joint from there as the model moves.
    fx->BindToJointNumber(ent, joint, true);
    fx->Show();
}

void wqWoundManagerAnimatedEntity::ApplyEntranceMark(const zkDict& damage, const char* prefix, const zkVec3& origin,
                                                     const zkVec3& direction) {
    const zkDict* def = NamedDef(damage, "def_entranceMark_overlay");
    if (def == nullptr || !OwnerFlag("accepts_decals", "1") || prefix[0] == '\0') {
        return;
    }
    const zkStr value = PickPrefixed(*def, prefix);
    if (value.Length() == 0) {
        return;
    }
    // Read as one number, not as a random range, and read once, so all overlays of the list share
    // one size.
    const float size = def->GetFloat("mark_size", "0");
    zkEntity* ent = Owner();
    ForEachMaterialLastFirst(value.c_str(),
                             [&](const char* material) { ent->ProjectOverlay(origin, direction, size, material); });
}
