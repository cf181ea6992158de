/*
 * Sorts surfaces into matter types, which choose collision events and build the keys other code
 * looks up. A type comes from the entity's "matter" key, else from the surface flags of its
 * material after the entity's skin is applied. The number is an index into matterTypeNames, which
 * the event lists, MatterName and MatterKey share.
 */
#include "game/MatterTypes.h"

#include "framework/TraceResult.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/Event.h"
#include "game/standins/Entity.h"

// The position in this table is the type's number, so the order must stay in step with the MATTER_
// constants.
const char* const matterTypeNames[MATTER_TYPE_COUNT] = {
    "none", "metal", "stone",     "flesh",      "wood", "cardboard", "liquid", "glass",
    "tile", "wallwalk", "altmetal", "forcefield", "pipe", "spirit",    "chaff",
};

// Files one event per type under the type's number; prefix "collision" and type "metal" look up
// "<collision_metal>".
wqMatterEventList::wqMatterEventList(const char* prefix) {
    for (int i = 0; i < MATTER_TYPE_COUNT; i++) {
        Insert(zkEventDef::FindEvent(FormatTemp("<%s_%s>", prefix, matterTypeNames[i])), i);
    }
}

const wqMatterEventList matterCollisionAllowEvents("collision_allow");
const wqMatterEventList matterCollisionEvents("collision");

namespace {
int MaterialMatter(const zkMaterial* material) {
    return material != nullptr ? MaterialSurfaceFlags(material) & MATTER_SURFACE_TYPE_MASK : MATTER_NONE;
}
}  // namespace

int wqGameLocal::GetMatterType(const zkEntity* ent, const zkMaterial* material, const char* debugTag) const {
    int type = MATTER_NONE;
    if (ent != nullptr) {
        // An entity's key beats its material. A name that is not in the table leaves MATTER_NONE,
        // which turns into metal below.
        const zkDictPair* matter = ent->spawnArgs.FindKey("matter");
        if (matter != nullptr) {
            for (int i = 0; i < MATTER_TYPE_COUNT; i++) {
                if (zkStr::CompareNoCase(matter->GetValue(), matterTypeNames[i]) == 0) {
                    type = i;
                    break;
                }
            }
        } else {
            if (ent->skin != nullptr && material != nullptr) {
                material = SkinRemapMaterial(ent->skin, material);
            }
            type = MaterialMatter(material);
        }
    } else {
        type = MaterialMatter(material);
    }
    // Callers therefore do not get MATTER_NONE, even from a "matter" key of "none".
    if (type == MATTER_NONE) {
        type = MATTER_METAL;
    }
    if (g_debugmatter.GetInteger() > 0 && debugTag != nullptr && debugTag[0] != '\0') {
        Printf("%s: [%s] ent=[%s] mat=[%s]\n", debugTag, matterTypeNames[type],
               ent != nullptr ? ent->GetName() : "none", material != nullptr ? MaterialName(material) : "none");
    }
    return type;
}

int wqGameLocal::GetMatterTypeForTrace(const traceResult_t& trace, const char* debugTag) const {
    return GetMatterType(GetTraceEntity(trace), trace.c.material, debugTag);
}

const char* wqGameLocal::MatterName(int type) {
    return type >= 0 && type < MATTER_TYPE_COUNT ? matterTypeNames[type] : "";
}

// A type out of range gives an empty name: prefix "fx" with type -1 yields "fx_".
const char* wqGameLocal::MatterKey(const char* prefix, int type) {
    return FormatTemp("%s_%s", prefix, MatterName(type));
}

void wqGameLocal::GetKeyTip(const char* binding, zkStr& keyMaterial, zkStr& keyText, bool& wide) const {
    // The three outputs keep what the caller put in them.
    if (binding == nullptr) {
        return;
    }
    char material[KEY_TIP_BUFFER_SIZE] = {};
    char text[KEY_TIP_BUFFER_SIZE] = {};
    common->GetKeyTipForBinding(binding, material, text, &wide);
    keyMaterial = material;
    keyText = text;
}
