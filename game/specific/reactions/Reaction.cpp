/*
 * Turns the text keys of a reaction into a description and carries descriptions and instances
 * through saves. Parse maps names to table positions, gathers flags and ranges, and resolves
 * volume names to entity handles. An instance is saved with its description's name and finds the
 * description again through the reaction handler, so the handler must have its descriptions back
 * before instances are restored. Restored volumes first wait as pointers and become handles in a
 * separate later step.
 */
#include "game/specific/reactions/Reaction.h"

#include <cstring>

#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/reactions/ReactionHandler.h"
#include "game/specific/reactions/ReactionVolume.h"

namespace {

// A name's position is its cause value, both in parsing and in saved games, so the order must
// follow the enum. Reordering the names would change what stored numbers mean.
const char* const CAUSE_NAMES[REACTCAUSE_COUNT] = {
    "Damage", "Touch", "Use", "None", "PlayAnim", "TelepathicTrigger", "TelepathicThrow",
};

// Position is value here too; EffectName reads the table in the other direction.
const char* const EFFECT_NAMES[REACTEFFECT_COUNT] = {
    "Damage", "DamageEnemy", "VehicleDock", "Vehicle", "Heal", "HaveFun",
    "ProvideCover", "BroadcastTargetMsgs", "Climb", "Passageway", "CallBackup",
};

// Spawn keys that each raise one flag when they read as a non-zero integer, in parse order.
const struct {
    const char* key;
    int flag;
} SIMPLE_FLAG_KEYS[] = {
    {"snap_to_point", REACTFLAG_SNAP_TO_POINT},     {"effect_all_players", REACTFLAG_EFFECT_ALL_PLAYERS},
    {"effect_all_monsters", REACTFLAG_EFFECT_ALL_MONSTERS}, {"req_novehicle", REACTFLAG_REQ_NOVEHICLE},
    {"exclusive", REACTFLAG_EXCLUSIVE},              {"effect_listener", REACTFLAG_EFFECT_LISTENER},
    {"anim_face_cause_dir", REACTFLAG_FACE_CAUSE_DIR}, {"anim_trigger_cause", REACTFLAG_TRIGGER_CAUSE},
};

const struct {
    const char* key;
    int flag;
} REQUIREMENT_KEYS[] = {
    {"req_rangeattack", REACTFLAG_REQ_RANGE},
    {"req_meleeattack", REACTFLAG_REQ_MELEE},
    {"req_can_see", REACTFLAG_REQ_CAN_SEE},
};

constexpr int MIN_KEY_TEXT = 2;

// Compares without regard to case and returns the position in the table, or -1 when nothing
// matches.
int IndexOfName(const char* const* names, int count, const char* name) {
    for (int i = 0; i < count; i++) {
        if (zkStr::CompareNoCase(names[i], name) == 0) {
            return i;
        }
    }
    return -1;
}

// Splits "key value" at the first blank; false (both left alone) without one.
bool SplitAtBlank(const char* text, zkStr& first, zkStr& rest) {
    const zkStr whole = text;
    const int blank = zkStr::FindChar(whole.c_str(), ' ', 0);
    if (blank < 0) {
        return false;
    }
    // For "skin red door" the blank is at 4, so first becomes "skin" and rest takes 13 - 4 - 1 = 8
    // characters, "red door". Later blanks stay in the value.
    first = whole.Left(blank);
    rest = whole.Substring(blank + 1, whole.Length() - blank - 1);
    return true;
}

// Copies the matching pairs with the prefix cut off: with "touchoffset_" 12 characters are
// skipped, so "touchoffset_front" is stored as "front".
void CopySuffixes(const zkDict& keys, const char* prefix, zkDict& out) {
    const int skip = static_cast<int>(strlen(prefix));
    for (const zkDictPair* kv = keys.MatchPrefix(prefix); kv != nullptr; kv = keys.MatchPrefix(prefix, kv)) {
        out.Set(kv->GetKey() + skip, kv->GetValue());
    }
}

void AppendUnique(zkList<int>& list, int handle) {
    if (list.FindIndex(handle) < 0) {
        list.Append(handle);
    }
}

}  // namespace

const char* wqReactionDescription::EffectName(int effect) {
    // Covers -1, the value of an unknown effect, so callers can print the result without a check
    // of their own.
    if (effect < 0 || effect >= REACTEFFECT_COUNT) {
        return "!!UNDEFINED!!";
    }
    return EFFECT_NAMES[effect];
}

int wqReactionDescription::EffectFromName(const char* name) {
    return name != nullptr ? IndexOfName(EFFECT_NAMES, REACTEFFECT_COUNT, name) : -1;
}

int wqReactionDescription::CauseFromName(const char* name) {
    return name != nullptr ? IndexOfName(CAUSE_NAMES, REACTCAUSE_COUNT, name) : -1;
}

// Fills the description from a def's keys. A missing or unknown cause or effect becomes -1 without
// a warning. The cause has to be known before the flags, because two causes raise the telepathic
// requirement by themselves.
void wqReactionDescription::Parse(const zkDict& keys) {
    const zkDictPair* causeKey = keys.FindKey("cause");
    cause = causeKey != nullptr ? CauseFromName(causeKey->GetValue()) : -1;
    const zkDictPair* effectKey = keys.FindKey("effect");
    effect = effectKey != nullptr ? EffectFromName(effectKey->GetValue()) : -1;
    flags = 0;

    // A missing radius reads as -1, as number parsing stops at the trailing f of the default text.
    maxEnemyDistance = keys.GetFloat("effect_radius", "-1.0f");
    minEnemyDistance = keys.GetFloat("effect_min_radius", "0.0f");
    for (const auto& entry : SIMPLE_FLAG_KEYS) {
        if (keys.GetInt(entry.key, "0") != 0) {
            flags |= entry.flag;
        }
    }

    if (const zkDictPair* reqKey = keys.FindKey("req_key"); reqKey != nullptr) {
        // Text shorter than two characters draws a warning and leaves the key requirement off.
        if (zkStr(reqKey->GetValue()).Length() < MIN_KEY_TEXT) {
            gameLocal.Warning("Invalide key for 'reaction_req_ley' value: %s", reqKey->GetValue());
        } else {
            flags |= REACTFLAG_REQ_KEY;
            SplitAtBlank(reqKey->GetValue(), keyMatchKey, keyMatchValue);
        }
    }
    // Unlike the required key, this one raises no flag, and text that is too short is passed over
    // silently.
    if (const zkDictPair* finish = keys.FindKey("finish_key");
        finish != nullptr && zkStr(finish->GetValue()).Length() >= MIN_KEY_TEXT) {
        SplitAtBlank(finish->GetValue(), finishKey, finishValue);
    }
    if (const zkDictPair* reqAnim = keys.FindKey("req_anim"); reqAnim != nullptr) {
        flags |= REACTFLAG_REQ_ANIM;
        anim = reqAnim->GetValue();
    }
    for (const auto& entry : REQUIREMENT_KEYS) {
        if (keys.GetInt(entry.key, "0") != 0) {
            flags |= entry.flag;
        }
    }
    // Either telepathic cause raises the flag even when the key is absent or zero.
    if (keys.GetInt("req_telepathic", "0") != 0 || cause == REACTCAUSE_TELEPATHIC_TRIGGER ||
        cause == REACTCAUSE_TELEPATHIC_THROW) {
        flags |= REACTFLAG_REQ_TELEPATHIC;
    }

    ParseVolumes(keys, "effect_volume", enemyTouchEntities);
    maxDistance = keys.GetFloat("listener_radius", "-1.0f");
    minDistance = keys.GetFloat("listener_min_radius", "-1.0f");
    ParseVolumes(keys, "listener_volume", monsterTouchEntities);
    positionKind = keys.GetString("touchdir", "");

    offsets.Clear();
    CopySuffixes(keys, "touchoffset_", offsets);
    // Both prefixes feed one dictionary, so "touchoffset_front" and "safebound_front" share the
    // key "front" and the value copied here wins.
    CopySuffixes(keys, "safebound_", offsets);
}

// Every key that starts with the prefix counts, so "effect_volume" and "effect_volume2" both add
// to the list. The volumes are looked up by name at this moment, so they must already exist when
// the description is parsed.
void wqReactionDescription::ParseVolumes(const zkDict& keys, const char* prefix, zkList<int>& out) {
    out.Clear();
    for (const zkDictPair* kv = keys.MatchPrefix(prefix); kv != nullptr; kv = keys.MatchPrefix(prefix, kv)) {
        const char* volumeName = kv->GetValue();
        if (volumeName[0] == '\0') {
            continue;
        }
        zkEntity* volume = gameLocal.FindEntity(volumeName);
        // A name that finds no entity costs only its own entry; the remaining keys are still read.
        if (volume == nullptr) {
            gameLocal.Warning("Failed to find %s named %s", prefix, volumeName);
            continue;
        }
        if (!volume->IsType(wqReactionVolume::Type)) {
            gameLocal.Warning("%s named %s was of incorrect spawn type. Must be wqReactionVolume", prefix, volumeName);
        }
        // Two keys that name the same volume leave one entry.
        AppendUnique(out, gameLocal.HandleOf(volume));
    }
}

// ---- save and restore ----

void wqReactionDescription::SaveVolumes(zkSaveGame* savefile, const zkList<int>& volumes) {
    savefile->WriteInt(volumes.Num());
    for (int i = 0; i < volumes.Num(); i++) {
        savefile->WriteObject(gameLocal.EntityForHandle(volumes[i]));
    }
}

// Collects pointers in a waiting list and leaves the handle lists to ResolveRestoredVolumes. Nulls
// are kept here and dropped there.
void wqReactionDescription::RestoreVolumes(zkRestoreGame* savefile, zkList<zkEntity*>& restored) {
    int count = 0;
    savefile->ReadInt(count);
    // The count comes from the file, so it is checked before it sets the length of the loop.
    savefile->CheckCount(count, SAVED_INT_BYTES, "wqReactionDescription::Restore: invalid volume count");
    restored.Clear();
    for (int i = 0; i < count; i++) {
        zkEntity* volume = nullptr;
        savefile->ReadObject(volume);
        restored.Append(volume);
    }
}

// The stream carries no field names, so Restore has to read the same fields in the same order; a
// field added here needs its read at the same place there.
void wqReactionDescription::Save(zkSaveGame* savefile) const {
    savefile->WriteString(name.c_str());
    savefile->WriteInt(effect);
    savefile->WriteInt(cause);
    savefile->WriteInt(flags);
    savefile->WriteFloat(maxEnemyDistance);
    savefile->WriteFloat(minEnemyDistance);
    SaveVolumes(savefile, enemyTouchEntities);
    savefile->WriteString(keyMatchKey.c_str());
    savefile->WriteString(keyMatchValue.c_str());
    savefile->WriteString(anim.c_str());
    savefile->WriteFloat(maxDistance);
    savefile->WriteFloat(minDistance);
    SaveVolumes(savefile, monsterTouchEntities);
    savefile->WriteDict(&offsets);
    savefile->WriteString(positionKind.c_str());
    savefile->WriteString(finishKey.c_str());
    savefile->WriteString(finishValue.c_str());
}

void wqReactionDescription::Restore(zkRestoreGame* savefile) {
    savefile->ReadString(name);
    savefile->ReadInt(effect);
    savefile->ReadInt(cause);
    savefile->ReadInt(flags);
    savefile->ReadFloat(maxEnemyDistance);
    savefile->ReadFloat(minEnemyDistance);
    RestoreVolumes(savefile, restoredEnemyTouch);
    savefile->ReadString(keyMatchKey);
    savefile->ReadString(keyMatchValue);
    savefile->ReadString(anim);
    savefile->ReadFloat(maxDistance);
    savefile->ReadFloat(minDistance);
    RestoreVolumes(savefile, restoredMonsterTouch);
    offsets.Clear();
    savefile->ReadDict(&offsets);
    savefile->ReadString(positionKind);
    savefile->ReadString(finishKey);
    savefile->ReadString(finishValue);
    // A value outside the tables matches nothing, as an unknown name does.
    if (effect < -1 || effect >= REACTEFFECT_COUNT) {
        effect = REACTEFFECT_UNKNOWN;
    }
    if (cause < -1 || cause >= REACTCAUSE_COUNT) {
        cause = REACTCAUSE_UNKNOWN;
    }
}

// Second half of Restore, to be called once after it. Each handle list is cleared and refilled
// from its waiting list, which is then emptied, so a call without a Restore before it would leave
// both handle lists empty.
void wqReactionDescription::ResolveRestoredVolumes() {
    const auto resolve = [](zkList<zkEntity*>& restored, zkList<int>& out) {
        out.Clear();
        for (int i = 0; i < restored.Num(); i++) {
            if (restored[i] != nullptr) {
                AppendUnique(out, gameLocal.HandleOf(restored[i]));
            }
        }
        restored.Clear();
    };
    resolve(restoredEnemyTouch, enemyTouchEntities);
    resolve(restoredMonsterTouch, monsterTouchEntities);
}

void wqReactionInstance::Save(zkSaveGame* savefile) const {
    savefile->WriteBool(active);
    savefile->WriteInt(user);
    savefile->WriteInt(spareIndex);
    // The name stands in for the pointer, which would mean nothing in another session.
    savefile->WriteString(description != nullptr ? description->name.c_str() : "");
    savefile->WriteInt(owner);
    savefile->WriteInt(spareWeights.Num());
    for (int i = 0; i < spareWeights.Num(); i++) {
        savefile->WriteInt(spareWeights[i].entity);
        savefile->WriteFloat(spareWeights[i].weight);
    }
}

void wqReactionInstance::Restore(zkRestoreGame* savefile) {
    savefile->ReadBool(active);
    savefile->ReadInt(user);
    savefile->ReadInt(spareIndex);
    zkStr descriptionName;
    savefile->ReadString(descriptionName);
    // The lookup depends on the handler already holding its restored descriptions. Without a
    // handler the instance is left with a null description.
    description = gameLocal.reactionHandler != nullptr
                      ? gameLocal.reactionHandler->FindDescription(descriptionName.c_str())
                      : nullptr;
    savefile->ReadInt(owner);
    int count = 0;
    savefile->ReadInt(count);
    // The list has room for eight pairs; a longer one is not a save of ours.
    if (count < 0 || count > MAX_SPARE_WEIGHTS) {
        savefile->Error("wqReactionInstance::Restore: invalid weight count %d", count);
    }
    spareWeights.Clear();
    for (int i = 0; i < count; i++) {
        spareWeight_t pair{};
        savefile->ReadInt(pair.entity);
        savefile->ReadFloat(pair.weight);
        spareWeights.Append(pair);
    }
}
