/*
 * Works out which kind of matter an entity or material is made of, and turns that number into the
 * names used for events, keys and debug output. One name table serves all of this: its index is
 * the matter type, and the event lists are filled in the same order, so a type indexes either
 * directly. GetMatterType yields a usable type from 1 to 14 even for null input. The rest of the
 * code fills a GUI's key-tip variables from a key binding or a pending spawn argument.
 */
#include "game/entity/MatterTypes.h"

#include "baselib/text/LangDict.h"
#include "framework/TraceResult.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/Event.h"
#include "game/entity/Entity.h"
#include "renderer/material/Material.h"
#include "ui/UserInterface.h"

// The position is the type number, so the order must agree with the MATTER_ constants: "wallwalk"
// is entry 9 and "pipe" entry 12. Renaming an entry also changes the event names and keys built
// from it.
const char* const matterTypeNames[MATTER_TYPE_COUNT] = {
    "none", "metal", "stone",     "flesh",      "wood", "cardboard", "liquid", "glass",
    "tile", "wallwalk", "altmetal", "forcefield", "pipe", "spirit",    "chaff",
};

wqMatterEventList::wqMatterEventList(const char* prefix) {
    for (int i = 0; i < MATTER_TYPE_COUNT; i++) {
        // A type without an event still gets its null entry. Skipping it would shift later types;
        // as it is, "<collision_metal>" stays at index 1.
        Insert(zkEventDef::FindEvent(FormatTemp("<%s_%s>", prefix, matterTypeNames[i])), i);
    }
}

const wqMatterEventList& MatterCollisionAllowEvents() {
    // Built once, by the first call, and kept. A call made before the events are defined would fix
    // null entries in the list for good.
    static const wqMatterEventList events("collision_allow");
    return events;
}

const wqMatterEventList& MatterCollisionEvents() {
    static const wqMatterEventList events("collision");
    return events;
}

namespace {
int MaterialMatter(const zkMaterial* material) {
    return material != nullptr ? MaterialSurfaceFlags(material) & SURF_TYPE_MASK : MATTER_NONE;
}
}  // namespace

int wqGameLocal::GetMatterType(const zkEntity* ent, const zkMaterial* material, const char* debugTag) const {
    int type = MATTER_NONE;
    if (ent != nullptr) {
        const zkDictPair* matter = ent->spawnArgs.FindKey("matter");
        // When the key exists it decides alone. A value that matches no name leaves the type at
        // none, which ends as metal below; the material is not consulted.
        if (matter != nullptr) {
            for (int i = 0; i < MATTER_TYPE_COUNT; i++) {
                if (zkStr::CompareNoCase(matter->GetValue(), matterTypeNames[i]) == 0) {
                    type = i;
                    break;
                }
            }
        } else {
            const zkMaterial* shown = material;
            // The skin may show another material than the one passed in, and the type should
            // follow what is seen.
            if (ent->GetSkin() != nullptr && material != nullptr) {
                shown = SkinRemapMaterial(ent->GetSkin(), material);
            }
            type = MaterialMatter(shown);
        }
    } else {
        type = MaterialMatter(material);
    }
    // "none", and the one surface type of four bits that has no name, read as metal.
    if (type <= MATTER_NONE || type >= MATTER_TYPE_COUNT) {
        type = MATTER_METAL;
    }
    // The line names the material the caller gave, before any skin remap.
    if (g_debugmatter.GetInteger() > 0 && debugTag != nullptr && debugTag[0] != '\0') {
        Printf("%s: [%s] ent=[%s] mat=[%s]\n", debugTag, matterTypeNames[type],
               ent != nullptr ? ent->GetName() : "none", material != nullptr ? MaterialName(material) : "none");
    }
    return type;
}

// The entity hit comes from the trace, so its "matter" key and skin count, not just the surface
// material.
int wqGameLocal::GetMatterTypeForTrace(const traceResult_t& trace, const char* debugTag) const {
    return GetMatterType(GetTraceEntity(trace), trace.c.material, debugTag);
}

const char* wqGameLocal::MatterName(int type) {
    return type >= 0 && type < MATTER_TYPE_COUNT ? matterTypeNames[type] : "";
}

// Prefix "snd" and type 3 give "snd_flesh". A type out of range has no name, so the key ends after
// the underscore.
const char* wqGameLocal::MatterKey(const char* prefix, int type) {
    return FormatTemp("%s_%s", prefix, MatterName(type));
}

void wqGameLocal::GetKeyTip(const char* binding, zkStr& keyMaterial, zkStr& keyText, bool& wide) const {
    // All outputs are left untouched for a null binding, so callers have to initialise them, as
    // SetGuiKeyTip does.
    if (binding == nullptr) {
        return;
    }
    char material[KEY_TIP_BUFFER_SIZE] = {};
    char text[KEY_TIP_BUFFER_SIZE] = {};
    common->GetKeyTipForBinding(binding, material, text, &wide);
    keyMaterial = material;
    keyText = text;
}

namespace {
// The state name of a key-tip variable, with the "%s_" prefix form when a name prefix is given.
const char* KeyTipVar(const char* namePrefix, const char* var) {
    // With prefix "left", the variable "key" becomes "left_key"; without one it stays "key".
    return namePrefix != nullptr ? FormatTemp("%s_%s", namePrefix, var) : var;
}
}  // namespace

bool wqGameLocal::SetGuiKeyTip(zkUserInterface* gui, const char* binding, const char* tipText,
                               const char* topMaterial, const char* namePrefix) {
    zkStr keyMaterial;
    zkStr keyText;
    bool wide = false;
    const char* materialOverride = pendingSpawnArgs.GetString("mtr_override", nullptr);
    // An override replaces the binding lookup altogether, so no key text is set and wide stays
    // false.
    if (materialOverride != nullptr) {
        keyMaterial = materialOverride;
    } else {
        GetKeyTip(binding, keyMaterial, keyText, wide);
    }
    const char* tip = tipText != nullptr ? common->GetLanguageDict().GetString(tipText) : "";
    gui->SetStateBool(KeyTipVar(namePrefix, "keywide"), wide);
    gui->SetStateString(KeyTipVar(namePrefix, "tip"), tip);
    gui->SetStateString(KeyTipVar(namePrefix, "key"), keyText.c_str());
    gui->SetStateString(KeyTipVar(namePrefix, "keyMaterial"), keyMaterial.c_str());
    gui->SetStateString(KeyTipVar(namePrefix, "topMaterial"), topMaterial != nullptr ? topMaterial : "");
    // Tells the caller whether there is a key material to show; the GUI variables are written
    // either way.
    return keyMaterial.Length() > 0;
}
