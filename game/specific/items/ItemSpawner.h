#ifndef GAME_SPECIFIC_ITEMS_ITEMSPAWNER_H
#define GAME_SPECIFIC_ITEMS_ITEMSPAWNER_H

// Pickups chosen at run time, so that the player finds ammunition for the
// weapons it carries and runs low on.
//
// Both classes read three parallel comma-separated lists: the weapons, the
// ammunition each uses and the pickup offered for each. An entry counts only
// when the local player owns its weapon, and weighs more the emptier its
// ammunition is. The spawner waits until the player looks its way, then
// offers one pickup (skipping entries whose ammunition is full enough for
// the difficulty, and counting identical pickups lying nearby as extra
// fill) and goes. The cabinet stocks its three shelves when opened, from a
// fixed list or by chance, and lets the pickups be taken once its door
// animation has played.

#include "baselib/containers/List.h"
#include "baselib/text/Str.h"
#include "game/entity/EntityChannels.h"
#include "game/specific/entity/AnimatedEntity.h"
#include "renderer/material/ContentsFlags.h"

class zkPlayer;

// One entry of the parallel lists as the weighted choice sees it.
struct wqItemEntry {
    zkStr itemName;
    bool owned = false;    // the player owns the entry's weapon
    float fill = 0.0f;     // the ammunition's count over its maximum
    float skip = 0.0f;     // the spawner's skip factor, clamped to 0..1
    float nearby = 1.0f;   // 1 plus the reduction per identical pickup nearby
};

// The shared reading of the lists and the walk of a weighted draw.
namespace wqItemChoice {
// Every ',' splits; nothing is trimmed; an empty text has no entries.
void SplitList(const char* text, zkList<zkStr>& out);
// The entry, or an empty text past the list's end.
const char* EntryAt(const zkList<zkStr>& list, int index);
// The game player's weapon number for the def (wqPlayer::GetWeaponNumForDef); 0 for any other player.
int WeaponNumForDef(const zkPlayer* player, const char* defName);
// The player's count of the named ammunition over the larger of 1 and its maximum.
float AmmoFraction(zkPlayer* player, const char* ammoName);
// The entries of the lists with ownership and fill filled in for the player (none owned without one).
void ReadEntries(const zkDict& spawnArgs, zkPlayer* player, zkList<wqItemEntry>& out);
// Walks the weights in order with r = draw x sum; the index chosen, -1 for none.
int Pick(const zkList<float>& weights, float draw);
// One draw of the game's generator in [0, 1).
float Draw();
}  // namespace wqItemChoice

class wqItemAutomatic : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqItemAutomatic)

public:
    static constexpr int MAX_NEARBY = 4096;

    void Spawn();
    void Think() override;

    // The pickup def chosen for the local player now, or an empty text.
    zkStr GetNewItem();
    // Spawns the chosen pickup in the spawner's place and removes the spawner.
    void SpawnItem();

    // The weighted choice over entries already read; the item name or an empty text.
    static zkStr ChooseItem(const zkList<wqItemEntry>& entries, bool dontSkip, float difficulty, float draw);

private:
    // Adds the nearby count of each entry's pickup within the search box.
    void CountNearby(zkList<wqItemEntry>& entries) const;
};

class wqItemCabinet : public wqAnimatedEntity {
    ZK_CLASS_PROTOTYPE(wqItemCabinet)

public:
    static constexpr int NUM_SHELVES = 3;

    ~wqItemCabinet() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);
    bool HandleSingleGuiCommand(zkEntity* entityGui, zkLexer* src) override;
    void PostSpawn();

    // Stocks the shelves and opens; ignored while still opening.
    void Open(zkEntity* activator);
    // Places the "items" list on the shelves; false when there is none.
    bool LoadPresetItems();
    // Stocks the shelves by weighted chance.
    void ChooseShelfItems();
    void SpawnShelfItem(const char* defName, int shelf);

    zkEntity* GetShelfItem(int shelf) const;
    int GetOpenEndTime() const { return openEndTime; }
    int NumIdleFx() const { return idleFx.Num(); }
    const zkStr& GetShelfBone(int shelf) const { return shelfBones[shelf]; }

    void Event_Activate(zkEntity* activator);
    void Event_EnableItemClip();
    void Event_AppendFxToList(zkEntity* fx);

private:
    void RemoveShelfItems();
    void RemoveIdleFx();
    bool IsRotatedItem(const char* defName) const;

    int openEndTime = 0;
    zkList<int> idleFx;
    int shelfItems[NUM_SHELVES] = {};
    zkStr shelfBones[NUM_SHELVES];
};

#endif
