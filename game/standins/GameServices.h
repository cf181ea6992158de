#ifndef GAME_STANDINS_GAMESERVICES_H
#define GAME_STANDINS_GAMESERVICES_H

// Stand-ins for the game-wide service objects that later issues build: the
// dynamic difficulty manager (its value stays at the middle, 0.5) and the
// creature reaction handler (no reactions to keep).

#include "baselib/containers/List.h"
#include "baselib/text/Str.h"

class zkRestoreGame;
class zkSaveGame;

// The dynamic difficulty keeps its overall value and its saved state;
// statistics and per-channel updates are not built, so no channel is used,
// no sample is taken and an export writes nothing.
struct ddaEntry_t {
    static constexpr int HISTORY = 8;
    bool used = false;
    int damageHistory[HISTORY] = {25, 25, 25, 25, 25, 25, 25, 25};
    int damageHead = 0;  // 0..HISTORY-1
    float survivalHistory[HISTORY] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    int survivalHead = 0;  // 0..HISTORY-1
    float damageMean = 25.0f;
    float damageDeviation = 1.0f;
    float difficulty = 0.5f;
};

struct ddaDeathRecord_t {
    int time = 0;
    zkStr location;
};

class wqDDAManager {
public:
    static constexpr float DEFAULT_DIFFICULTY = 0.5f;
    static constexpr int MAX_INDEXES = 16;
    float GetDifficulty() const { return difficulty; }
    // Above 1 it becomes 1 and stays forced; below 0 it falls back to the
    // default and to automatic mode, saying so.
    void SetDifficulty(float value);
    void ClearMapData() {}
    // Prints each index slot in use: none until statistics are kept.
    void PrintInfo() const {}
    // Refuses in one line: no statistics are kept yet.
    void Export(const char* baseName);
    // The whole state, in the stream's fixed order.
    void Save(zkSaveGame* savefile) const;
    // Values outside their ranges are restore errors.
    void Restore(zkRestoreGame* savefile);

    bool forced = false;
    float difficulty = DEFAULT_DIFFICULTY;
    ddaEntry_t entries[MAX_INDEXES];
    zkList<zkStr> locationNames;
    zkList<zkStr> positions;
    zkList<int> healthSamples;
    zkList<zkStr> healthRows;
    zkList<zkStr> ammoRows;
    zkList<zkStr> miscRows;
    zkList<ddaDeathRecord_t> deaths;

private:
    void SaveEntry(zkSaveGame* savefile, const ddaEntry_t& entry) const;
    void RestoreEntry(zkRestoreGame* savefile, ddaEntry_t& entry);
};

// The creature reaction handler keeps no reaction descriptions yet: it
// saves an empty list and refuses a save that holds descriptions.
class wqReactionHandler {
public:
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);
};

#endif
