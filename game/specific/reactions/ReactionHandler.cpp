/*
 * Builds reaction descriptions from entity defs and spawn keys, and keeps the per-effect lists of
 * entities that offer them. A request strips the reaction prefixes, lays the entity's keys over
 * the def's, picks a free name and hands the result to ParseDescription, which lists it and
 * records its name. Pointers given out stay valid until DeleteDescriptions runs. Loading has two
 * stages: Restore reads the descriptions, and FinishRestore, which needs the entities back,
 * resolves their volumes and rebuilds the offer lists.
 */
#include "game/specific/reactions/ReactionHandler.h"

#include "game/entity/Entity.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"

namespace {
// A saved description is at least its name's length word and a dozen more words.
constexpr int SAVED_DESCRIPTION_MIN_BYTES = 4 * 12;

int SpawnOrderOf(const zkEntity* ent) { return gameLocal.entitySpawnCounts[ent->entityNumber]; }
}  // namespace

wqReactionHandler::wqReactionHandler() { descriptions.SetGranularity(DESCRIPTION_GRANULARITY); }

wqReactionHandler::~wqReactionHandler() { DeleteDescriptions(); }

// Reaction instances hold bare pointers to these descriptions, so none may be used after this. The
// names and suffixes go with the list; otherwise a dead description would still block its name.
void wqReactionHandler::DeleteDescriptions() {
    for (int i = 0; i < descriptions.Num(); i++) {
        delete descriptions[i];
    }
    descriptions.Clear();
    names.clear();
    nextSuffix.clear();
}

wqReactionDescription* wqReactionHandler::GetDescription(const char* name, const zkDict* spawnArgs) {
    if (name == nullptr || name[0] == '\0') {
        return nullptr;
    }
    if (spawnArgs == nullptr) {
        if (wqReactionDescription* shared = FindDescription(name); shared != nullptr) {
            return shared;
        }
    }
    const zkDict* def = gameLocal.FindEntityDefDict(name, false);
    // A missing def only warns: the description is then parsed from the entity's keys alone, or
    // from no keys, and is still registered. A later plain request for the name finds it and does
    // not warn again.
    if (def == nullptr) {
        gameLocal.Warning("Failed to find reaction dict named %s", name);
    }
    zkDict merged;
    if (def != nullptr) {
        merged = *def;
    }
    // Both sides are stripped before merging so their keys meet under one spelling: an entity's
    // "reaction3_cause" replaces the def's "cause" instead of standing beside it.
    StripReactionPrefixes(merged);
    if (spawnArgs != nullptr) {
        zkDict overrides = *spawnArgs;
        StripReactionPrefixes(overrides);
        for (int i = 0; i < overrides.GetNumPairs(); i++) {
            const zkDictPair* kv = overrides.GetPair(i);
            merged.Set(kv->GetKey(), kv->GetValue());
        }
    }
    if (spawnArgs == nullptr) {
        return CreateDescription(name, merged);
    }
    // The bare name stays for the shared description, so an entity's own keys never reach the
    // entities that share it: with its own keys the first of a name is already name_1.
    return ParseDescription(MakeUniqueName(name, 1), merged);
}

wqReactionDescription* wqReactionHandler::FindDescription(const char* name) const {
    // The name set settles a miss without walking the list; only a known name pays for the scan.
    if (name == nullptr || names.find(name) == names.end()) {
        return nullptr;
    }
    for (int i = 0; i < descriptions.Num(); i++) {
        if (zkStr::Compare(descriptions[i]->name.c_str(), name) == 0) {
            return descriptions[i];
        }
    }
    return nullptr;
}

wqReactionDescription* wqReactionHandler::CreateDescription(const char* name, const zkDict& keys) {
    return ParseDescription(MakeUniqueName(name), keys);
}

wqReactionDescription* wqReactionHandler::ParseDescription(const zkStr& uniqueName, const zkDict& keys) {
    auto* description = new wqReactionDescription;
    description->name = uniqueName;
    description->Parse(keys);
    AddDescription(description);
    return description;
}

void wqReactionHandler::AddDescription(wqReactionDescription* description) {
    descriptions.Append(description);
    names.insert(description->name.c_str());
}

zkStr wqReactionHandler::MakeUniqueName(const char* name) { return MakeUniqueName(name, 0); }

zkStr wqReactionHandler::MakeUniqueName(const char* name, int firstSuffix) {
    if (firstSuffix == 0 && names.find(name) == names.end()) {
        return name;
    }
    // Names are only ever added, so the first free suffix of a base never goes down.
    int& suffix = nextSuffix[name];
    // A new base starts with suffix 0, which this lifts to at least 1. With "cover" and "cover_1"
    // taken, the loop tries 1, then returns "cover_2". The suffix is not moved past the returned
    // name, so that name must be registered before the next call or it is handed out again.
    suffix = std::max(suffix, std::max(firstSuffix, 1));
    for (;; suffix++) {
        const std::string candidate = std::string(name) + "_" + std::to_string(suffix);
        if (names.find(candidate) == names.end()) {
            return candidate.c_str();
        }
    }
}

void wqReactionHandler::StripReactionPrefixes(zkDict& keys) {
    zkDict stripped;
    for (int i = 0; i < keys.GetNumPairs(); i++) {
        const zkDictPair* kv = keys.GetPair(i);
        const char* key = kv->GetKey();
        if (zkStr::FindText(key, "reaction", true, 0) < 0) {
            stripped.Set(key, kv->GetValue());
            continue;
        }
        const int underscore = zkStr::FindChar(key, '_', 0);
        if (underscore < 0) {
            gameLocal.Warning("reactionX_ prefix not found.");
            stripped.Set(key, kv->GetValue());
            continue;
        }
        // The cut is at the key's first underscore, so later ones survive: "reaction2_a_b" becomes
        // "a_b". When two keys strip to the same name, the later pair wins.
        stripped.Set(key + underscore + 1, kv->GetValue());
    }
    keys = stripped;
}

// ---- save and restore ----

void wqReactionHandler::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(descriptions.Num());
    for (int i = 0; i < descriptions.Num(); i++) {
        descriptions[i]->Save(savefile);
    }
}

void wqReactionHandler::Restore(zkRestoreGame* savefile) {
    DeleteDescriptions();
    int count = 0;
    savefile->ReadInt(count);
    savefile->CheckCount(count, SAVED_DESCRIPTION_MIN_BYTES, "wqReactionHandler::Restore: invalid description count");
    for (int i = 0; i < count; i++) {
        auto* description = new wqReactionDescription;
        // Listed before reading, so a failed read frees it with the rest.
        descriptions.Append(description);
        description->Restore(savefile);
        // The name is known only after the read. The suffix table stays empty and fills again as
        // names are requested.
        names.insert(description->name.c_str());
    }
}

void wqReactionHandler::FinishRestore() {
    for (int i = 0; i < descriptions.Num(); i++) {
        descriptions[i]->ResolveRestoredVolumes();
    }
    for (zkList<zkEntity*>& list : offering) {
        list.Clear();
    }
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        RegisterOffers(ent);
    }
}

// ---- the offering index ----

void wqReactionHandler::RegisterOffers(zkEntity* ent) {
    for (int i = 0; i < ent->reactions.Num(); i++) {
        const wqReactionDescription* description = ent->reactions[i]->description;
        if (description == nullptr || description->effect < 0 || description->effect >= REACTEFFECT_COUNT) {
            continue;
        }
        zkList<zkEntity*>& list = offering[description->effect];
        // An entity with several reactions of one effect is listed once, which lets
        // UnregisterOffers remove a single index per list.
        if (list.FindIndex(ent) >= 0) {
            continue;
        }
        // Binary search for the first entity spawned later.
        const int order = SpawnOrderOf(ent);
        // This relies on the list being sorted already. For counts 3, 5, 9 and a new 7, mid 1
        // moves low to 2, mid 2 moves high to 2, and the entity goes in before the 9.
        int low = 0;
        int high = list.Num();
        while (low < high) {
            const int mid = (low + high) / 2;
            if (SpawnOrderOf(list[mid]) <= order) {
                low = mid + 1;
            } else {
                high = mid;
            }
        }
        list.Insert(ent, low);
    }
}

// Must run before the entity is deleted: the lists hold bare pointers, and the next insertion
// would read through them.
void wqReactionHandler::UnregisterOffers(zkEntity* ent) {
    for (zkList<zkEntity*>& list : offering) {
        const int index = list.FindIndex(ent);
        if (index >= 0) {
            list.RemoveIndex(index);
        }
    }
}

const zkList<zkEntity*>& wqReactionHandler::OfferingEntities(int effect) const {
    if (effect < 0 || effect >= REACTEFFECT_COUNT) {
        return noOffers;
    }
    return offering[effect];
}
