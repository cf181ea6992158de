#ifndef GAME_SPECIFIC_REACTIONS_REACTIONHANDLER_H
#define GAME_SPECIFIC_REACTIONS_REACTIONHANDLER_H

// The game's one owner of reaction descriptions, replaced by a new one for
// each map. Descriptions made without overriding keys are shared by name;
// any entity with its own keys gets a description under a unique suffixed
// name, never the bare one: were the first user of a name to have its own
// keys and take the bare name, every later plain user would share (and act
// on) that entity's keys.
//
// It also keeps, per effect, the entities that offer at least one reaction
// of that effect, ordered by their spawn count. The spawned list is ordered
// the same way, so a monster's search can walk only the offering entities
// and still meet them in the order (and break ties the way) a walk of every
// spawned entity would. The names are also kept in a hash set with the next
// free suffix per base name, so making many "cover_<n>" names stays linear.

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "baselib/containers/List.h"
#include "game/specific/reactions/Reaction.h"

class zkEntity;

class wqReactionHandler {
public:
    static constexpr int DESCRIPTION_GRANULARITY = 16;

    wqReactionHandler();
    virtual ~wqReactionHandler();
    wqReactionHandler(const wqReactionHandler&) = delete;
    wqReactionHandler& operator=(const wqReactionHandler&) = delete;

    // Null for an empty name. Without spawn arguments an existing description
    // of that name is shared; with them a new one is made every time.
    wqReactionDescription* GetDescription(const char* name, const zkDict* spawnArgs);
    // Exact (case-sensitive) name match, or null.
    wqReactionDescription* FindDescription(const char* name) const;
    wqReactionDescription* CreateDescription(const char* name, const zkDict& keys);
    // name, else name_1, name_2, ...: the first no description has.
    zkStr MakeUniqueName(const char* name);
    // "reaction3_cause" -> "cause", "def_reaction" -> "reaction"; other keys stay.
    static void StripReactionPrefixes(zkDict& keys);

    int NumDescriptions() const { return descriptions.Num(); }
    const wqReactionDescription* GetDescriptionByIndex(int index) const { return descriptions[index]; }

    void Save(zkSaveGame* savefile) const;
    // Deletes every description, then reads the saved ones.
    void Restore(zkRestoreGame* savefile);
    // Once every entity is back from a save: the volumes become handles again
    // and the spawned entities' offers are indexed in spawned-list order.
    void FinishRestore();

    // The offering index: an entity enters the lists of the effects its
    // reactions have and leaves them all when its reactions go.
    void RegisterOffers(zkEntity* ent);
    void UnregisterOffers(zkEntity* ent);
    // Entities offering the effect, in spawn order; empty for an unknown effect.
    const zkList<zkEntity*>& OfferingEntities(int effect) const;

private:
    // The first free of name (unless firstSuffix is above 0), name_<firstSuffix>, name_<firstSuffix + 1>, ...
    zkStr MakeUniqueName(const char* name, int firstSuffix);
    wqReactionDescription* ParseDescription(const zkStr& uniqueName, const zkDict& keys);
    void DeleteDescriptions();
    void AddDescription(wqReactionDescription* description);

    zkList<wqReactionDescription*> descriptions;
    std::unordered_set<std::string> names;
    std::unordered_map<std::string, int> nextSuffix;
    zkList<zkEntity*> offering[REACTEFFECT_COUNT];
    zkList<zkEntity*> noOffers;
};

#endif
