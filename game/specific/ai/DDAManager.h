#ifndef GAME_SPECIFIC_DDAMANAGER_H
#define GAME_SPECIFIC_DDAMANAGER_H

// The one dynamic difficulty manager. Monsters fall into 16 channels by their
// "ddaIndex"; each channel keeps the last eight damage samples of a monster's
// life (stored doubled), models them as a normal distribution and from it
// the player's chance to survive such a monster at a given health. A channel's
// difficulty rises a little with every monster the player outlives
// comfortably and drops when one kills the player; the global difficulty is
// the mean over the channels now fighting the player.
//
// The distribution function is a short polynomial approximation (three
// terms, raised to the -16th power) rather than erfc: the channel difficulty
// moves by at most 0.025 a sample, so its error (below 1e-3) does not matter
// and the value stays the same on every platform's libm.
//
// While "g_trackDDA" is set, one statistics sample of the player is taken per
// heartbeat, formatted into text at once so that an export only writes
// strings, and can be written as CSV files under "statfiles/" of the save path.

#include "baselib/containers/List.h"
#include "baselib/text/Str.h"

class zkEntity;
class zkPlayer;
class zkRestoreGame;
class zkSaveGame;

struct ddaEntry_t {
    static constexpr int HISTORY = 8;
    static constexpr int INITIAL_DAMAGE = 25;
    bool used = false;  // at least one damage sample was added
    int damageHistory[HISTORY] = {INITIAL_DAMAGE, INITIAL_DAMAGE, INITIAL_DAMAGE, INITIAL_DAMAGE,
                                  INITIAL_DAMAGE, INITIAL_DAMAGE, INITIAL_DAMAGE, INITIAL_DAMAGE};
    int damageHead = 0;  // 0..HISTORY-1
    // Kept and saved; no decision reads it.
    float survivalHistory[HISTORY] = {0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    int survivalHead = 0;  // 0..HISTORY-1
    float damageMean = 25.0f;
    float damageDeviation = 1.0f;  // replaced by 1 whenever found not positive
    float difficulty = 0.5f;       // 0..1
};

struct ddaDeathRecord_t {
    int time = 0;  // game ms
    zkStr location;
};

class wqDDAManager {
public:
    static constexpr float DEFAULT_DIFFICULTY = 0.5f;
    static constexpr int MAX_INDEXES = 16;
    static constexpr const char* STAT_FOLDER = "statfiles/";

    wqDDAManager();
    ~wqDDAManager();
    wqDDAManager(const wqDDAManager&) = delete;
    wqDDAManager& operator=(const wqDDAManager&) = delete;

    // Empties the six sample lists; channels, difficulty and deaths stay.
    void ClearTracking();
    // Stores twice the damage in the channel's ring and renews its mean and deviation.
    // An index above 15 warns and takes entry 0 (as do the two below).
    void DDA_AddDamage(unsigned int index, int damage);
    // Moves the channel's difficulty by (survival chance - 0.5) x 0.05, within [0, 1]; returns it.
    float DDA_AddSurvivalHealth(unsigned int index, int health);
    float DDA_GetProbability(unsigned int index, int value);
    // The chance that a player with the value's health outlives the channel's
    // monster: the upper tail's complement at or above the mean, the lower tail below.
    static float ProbabilityForValue(ddaEntry_t& entry, int value);
    // Logs the death when tracking, and lowers the killing monster's channel by 0.075.
    void RecordPlayerDeath(zkPlayer* player, zkEntity* attacker);
    // The mean difficulty of the used channels in the mask (bit i: channel i),
    // 0.5 without any; pinned by "g_wicked" (1) or a cleared "g_useDDA" (0.5),
    // left alone while forced.
    void UpdateDifficulty(int channelMask);
    // Above 1 it becomes 1 and stays forced; below 0 (or not a number) it
    // falls back to the default and to automatic mode, saying so.
    void SetDifficulty(float value);
    float GetDifficulty() const { return difficulty; }
    // One statistics sample of the player, when tracking in single player.
    void RecordStatistics(zkPlayer* player);
    // Writes the three CSV files and the path file; without a name they are
    // named after the user and the map. Samples are kept.
    void ExportStatistics(const char* name);
    // One CSV file: the header, then "<location>, <row>" per sample.
    void WriteStatFile(const char* baseName, const char* header, const char* suffix, zkList<zkStr> rows);
    // Prints each used channel's index and difficulty.
    void PrintInfo() const;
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
    // The entry of the index; an index out of range warns with the operation's name and gives entry 0.
    ddaEntry_t& EntryFor(unsigned int index, const char* operation);
    // The base name the export's files share, before the folder and the suffixes.
    static zkStr ExportBaseName(const char* name);
    void WritePathFile(const char* baseName) const;
    void SaveEntry(zkSaveGame* savefile, const ddaEntry_t& entry) const;
    void RestoreEntry(zkRestoreGame* savefile, ddaEntry_t& entry);
};

#endif
