/*
 * Turns combat results into a difficulty between 0 and 1 and, separately, logs the player's
 * condition for export. Damage samples shape a channel's distribution, survival health measured
 * against it nudges that channel's difficulty, and a death lowers it; UpdateDifficulty then
 * averages channels into the global value. The combat side works on the entries array, reached by
 * index, while the statistics side fills parallel lists in which one position means one sample.
 * Save and Restore walk both sides in the same field order, so a change to one needs the matching
 * change in the other.
 */
#include "game/specific/ai/DDAManager.h"

#include <cmath>
#include <cstdlib>

#include "baselib/file/File.h"
#include "framework/CVarSystem.h"
#include "framework/Common.h"
#include "framework/FileSystem.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/weapons/Weapon.h"
#include "game/edit/GameEdit.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/ai/MonsterAI.h"
#include "game/specific/monsters/Hawk.h"
#include "game/specific/player/Player.h"

namespace {
constexpr float HISTORY_SCALE = 1.0f / ddaEntry_t::HISTORY;  // 0.125
// A sample moves a channel by at most half of this either way.
constexpr float SURVIVAL_STEP = 0.05f;
// Three times the largest gain a single survival sample can bring (0.5 x 0.05 = 0.025), so one
// death undoes three such samples.
constexpr float DEATH_PENALTY = 0.075f;
constexpr float WICKED_DIFFICULTY = 1.0f;
// The first three terms of the polynomial of the normal distribution's tail, raised to the -16th power.
constexpr double TAIL_TERM_3 = 0.0032776263;
constexpr double TAIL_TERM_2 = 0.0211410061;
constexpr double TAIL_TERM_1 = 0.049867347;
// The polynomial is 1 at distance 0 and grows from there, so this negative power falls from 1
// toward 0 and half of it stays within 0 to 0.5.
constexpr float TAIL_POWER = -16.0f;

// The ammunition types of the AMMO file, in column order.
constexpr const char* TRACKED_AMMO[] = {"ammo_rifle", "ammo_sniper", "ammo_crawler", "ammo_autocannon",
                                        "ammo_autocannon_grenade", "ammo_acid", "ammo_crawler_red", "ammo_energy"};
// RecordStatistics spells out one format item per count and one per percentage, so a change to the
// table must also reach its format string and AMMO_HEADER.
constexpr int NUM_TRACKED_AMMO = static_cast<int>(sizeof(TRACKED_AMMO) / sizeof(TRACKED_AMMO[0]));

constexpr const char* HEALTH_HEADER = "Location Name, Health, Spirit Power, Survival Chance, DDA";
constexpr const char* AMMO_HEADER =
    "Location Name, Ammo Rifle, Ammo Sniper, Ammo Crawler, Ammo Autocannon, Ammo Grenade, Ammo Acid, "
    "Ammo Launcher, Ammo Energy, Ammo Rifle %, Ammo Sniper %, Ammo Crawler %, Ammo Autocannon %, Ammo Grenade %, "
    "Ammo Acid %, Ammo Launcher %, Ammo Energy %";
constexpr const char* MISC_HEADER =
    "Location Name, Current Weapon, Lighter On, Hawk Attacking, IsSpiritOrDeathwalking, Num Enemies";

// Smallest stored forms, for checking counts against the bytes left.
constexpr int DEATH_RECORD_MIN_BYTES = 8;  // an empty location name and the time

float Clamp01(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }

bool IsMultiplayer() { return gameLocal.isMultiplayer; }

// The name the statistics give the player's whereabouts.
zkStr LocationName(zkPlayer* player) { return wqPlayer::LocationNameAt(player->GetEyePosition()); }

// The name with the extension added when it has no '.' at all.
zkStr WithDefaultExtension(const zkStr& name, const char* extension) {
    zkStr full = name;
    full.AddDefaultExtension(extension);
    return full;
}

// The file opened for writing under the save path; null (with the warning) when it cannot be,
// which includes a name that would leave the save folder's tree.
zkFile* OpenStatFile(const zkStr& fileName) {
    zkFile* file = IsSafeRelativePath(fileName.c_str()) ? fileSystem->OpenFileWrite(fileName.c_str(), "fs_savepath")
                                                        : nullptr;
    if (file == nullptr) {
        common->Warning("Failed to open stat tracking file '%s'", fileName.c_str());
    }
    return file;
}

void WriteText(zkFile* file, const zkStr& text) { file->Write(text.c_str(), text.Length()); }

// The values the statistics take from the game's player.
struct playerSample_t {
    int spiritPower = 0;
    float survivalChance = 0.0f;
    int enemyCount = 0;
    bool lighterOn = false;
    bool hawkAttacking = false;
    bool outOfBody = false;
};

// A player that is not a wqPlayer yields only the spirit power; the other fields keep their zero
// defaults, so every row still has all its columns.
playerSample_t SampleGamePlayer(zkPlayer* player) {
    playerSample_t sample;
    const int spiritType = zkWeapon::GetAmmoNumForName(wqInventory::SPIRIT_POWER_AMMO);
    sample.spiritPower = player->inventory.ammo[spiritType];
    if (player->IsType(wqPlayer::Type)) {
        const wqPlayer* gamePlayer = static_cast<const wqPlayer*>(player);
        sample.outOfBody = gamePlayer->spiritWalking || gamePlayer->deathWalking;
        sample.survivalChance = gamePlayer->ddaProbability;
        sample.enemyCount = gamePlayer->ddaEnemyCount;
        sample.lighterOn = gamePlayer->IsLighterOn();
        // The hawk is kept as a handle, so it is looked up anew and tested for null and type
        // before the cast. Without a hawk the column reads 0.
        const zkEntity* bird = gameLocal.EntityForHandle(gamePlayer->hawk);
        sample.hawkAttacking = bird != nullptr && bird->IsType(wqHawk::Type) &&
                               static_cast<const wqHawk*>(bird)->State() == wqHawk::HAWK_ATTACKING;
    }
    return sample;
}

}  // namespace

wqDDAManager::wqDDAManager() {
    locationNames.SetGranularity(LIST_DEFAULT_GRANULARITY);
    positions.SetGranularity(LIST_DEFAULT_GRANULARITY);
    healthSamples.SetGranularity(LIST_DEFAULT_GRANULARITY);
    healthRows.SetGranularity(LIST_DEFAULT_GRANULARITY);
    ammoRows.SetGranularity(LIST_DEFAULT_GRANULARITY);
    miscRows.SetGranularity(LIST_DEFAULT_GRANULARITY);
    deaths.SetGranularity(LIST_DEFAULT_GRANULARITY);
    ClearTracking();
}

wqDDAManager::~wqDDAManager() {
    ClearTracking();
    deaths.Clear();
}

void wqDDAManager::ClearTracking() {
    locationNames.Clear();
    positions.Clear();
    healthSamples.Clear();
    healthRows.Clear();
    ammoRows.Clear();
    miscRows.Clear();
}

// ---- the channels ----

ddaEntry_t& wqDDAManager::EntryFor(unsigned int index, const char* operation) {
    // The index is unsigned, so a negative number passed by a caller becomes a huge one and fails
    // this single test too: -1 arrives as 4294967295 and the cast prints it as -1 again.
    if (index >= static_cast<unsigned int>(MAX_INDEXES)) {
        common->Warning("wqDDAManager::%s:  ddaIndex out of range %d [%d]\n", operation, static_cast<int>(index),
                        MAX_INDEXES);
        index = 0;
    }
    return entries[index];
}

void wqDDAManager::DDA_AddDamage(unsigned int index, int damage) {
    ddaEntry_t& entry = EntryFor(index, "DDA_AddDamage");
    // The head points at the oldest sample, which is overwritten. A fresh channel starts with
    // eight values of 25, so those fade out one by one over its first eight samples.
    entry.damageHistory[entry.damageHead] = damage * 2;
    entry.damageHead = (entry.damageHead + 1) % ddaEntry_t::HISTORY;
    entry.used = true;

    float sum = 0.0f;
    for (int value : entry.damageHistory) {
        sum += static_cast<float>(value);
    }
    // Mean and deviation are computed from the whole ring each time, so no rounding error builds
    // up. Example: a first damage of 10 is stored as 20, the sum is 20 + 7 x 25 = 195 and the mean
    // 24.375.
    entry.damageMean = sum * HISTORY_SCALE;
    float squares = 0.0f;
    for (int value : entry.damageHistory) {
        const float offset = entry.damageMean - static_cast<float>(value);
        squares += offset * offset;
    }
    // The deviation of the full ring, divided by 8 and not by 7. In the example above the squares
    // add up to 21.875, which gives about 1.65. Eight equal samples give 0, which
    // ProbabilityForValue replaces before dividing.
    entry.damageDeviation = std::sqrt(HISTORY_SCALE * squares);
}

float wqDDAManager::ProbabilityForValue(ddaEntry_t& entry, int value) {
    // Equal samples have no spread, and the division below needs a positive one. The replacement
    // is written back to the entry, so it is also what gets saved, until the next damage sample
    // computes the deviation again.
    if (entry.damageDeviation <= 0.0f) {
        entry.damageDeviation = 1.0f;
    }
    // The distance from the mean in deviations, without its sign; the return statement picks the
    // side. With mean 25 and deviation 1, health 25 gives distance 0, a tail of 0.5 and the result
    // 0.5. Health 26 gives distance 1, a polynomial of about 1.0743, a tail of about 0.159 and the
    // result 0.841; health 24 gives 0.159.
    const float z = std::fabs(static_cast<float>(value) - entry.damageMean) / entry.damageDeviation;
    const double zd = z;
    const float p = static_cast<float>(((zd * TAIL_TERM_3 + TAIL_TERM_2) * zd + TAIL_TERM_1) * zd + 1.0);
    const float tail = 0.5f * std::exp(TAIL_POWER * std::log(p));
    return static_cast<float>(value) >= entry.damageMean ? 1.0f - tail : tail;
}

float wqDDAManager::DDA_AddSurvivalHealth(unsigned int index, int health) {
    ddaEntry_t& entry = EntryFor(index, "DDA_AddSurvivalHealth");
    // The chance is measured against the damage ring as it stands now, so damage meant to count
    // for this sample has to be added before this call.
    const float survival = ProbabilityForValue(entry, health);
    entry.survivalHistory[entry.survivalHead] = survival;
    entry.survivalHead = (entry.survivalHead + 1) % ddaEntry_t::HISTORY;
    // A chance of 0.5 changes nothing. A chance of 0.841 adds 0.341 x 0.05, about 0.017, and moves
    // a channel from 0.5 to about 0.517. This call does not set the used flag; only DDA_AddDamage
    // does.
    entry.difficulty = Clamp01(entry.difficulty + (survival - 0.5f) * SURVIVAL_STEP);
    return entry.difficulty;
}

// Leaves difficulty and both rings alone, but is not a pure read: a deviation that is not positive
// is replaced in the entry on the way.
float wqDDAManager::DDA_GetProbability(unsigned int index, int value) {
    return ProbabilityForValue(EntryFor(index, "DDA_GetProbability"), value);
}

void wqDDAManager::RecordPlayerDeath(zkPlayer* player, zkEntity* attacker) {
    // The log entry is made before the attacker is looked at, so deaths without a monster behind
    // them, such as a null attacker, are recorded too. The penalty further down does not depend on
    // tracking.
    if (g_trackDDA.GetBool() && !IsMultiplayer() && player != nullptr) {
        ddaDeathRecord_t death;
        death.time = gameLocal.time;
        death.location = LocationName(player);
        deaths.Append(death);
    }
    if (attacker == nullptr || !attacker->IsType(wqMonsterAI::Type)) {
        return;
    }
    // A missing key or text that is not a number gives channel 0. A negative index opts the
    // monster out of the penalty, while one above 15 falls to channel 0 without the warning
    // EntryFor would print.
    int index = std::atoi(attacker->spawnArgs.GetString("ddaIndex", "0"));
    if (index < 0) {
        return;
    }
    if (index >= MAX_INDEXES) {
        index = 0;
    }
    // Used is left as it is: the lowered value of a channel without damage samples enters the
    // global mean only after its first one.
    entries[index].difficulty = Clamp01(entries[index].difficulty - DEATH_PENALTY);
}

void wqDDAManager::UpdateDifficulty(int channelMask) {
    // Both console variables are tested before the forced flag, so they replace even a forced
    // value; the flag itself is not touched.
    if (g_wicked.GetBool()) {
        difficulty = WICKED_DIFFICULTY;
        return;
    }
    if (!g_useDDA.GetBool()) {
        difficulty = DEFAULT_DIFFICULTY;
        return;
    }
    if (forced) {
        return;
    }
    float sum = 0.0f;
    int count = 0;
    for (int i = 0; i < MAX_INDEXES; i++) {
        // Both conditions matter: a channel in the mask without damage samples still holds its
        // starting 0.5 and would pull the mean toward it. With channels 0 and 2 used at 0.9 and
        // 0.5, mask 5 gives 0.7; if only channel 0 is used, it gives 0.9.
        if (entries[i].used && (channelMask & (1 << i)) != 0) {
            sum += entries[i].difficulty;
            count++;
        }
    }
    // Guards the division below; with nobody fighting, the global value returns to the default
    // instead of keeping the last fight's.
    if (count == 0) {
        difficulty = DEFAULT_DIFFICULTY;
        return;
    }
    difficulty = sum / static_cast<float>(count);
    if (g_printDDA.GetBool()) {
        common->Printf("difficulty: [%.2f]\n", difficulty);
    }
}

void wqDDAManager::SetDifficulty(float value) {
    // Set first and taken back only in the fallback branch, so a value within the range, 0 and 1
    // included, stays forced.
    forced = true;
    if (value > 1.0f) {
        value = 1.0f;
    } else if (!(value >= 0.0f)) {
        // Not a number is no difficulty either; kept, it would scale every hit and refuse the save's restore.
        common->Printf("Difficulty defaulted back to 0.5\n");
        value = DEFAULT_DIFFICULTY;
        forced = false;
    }
    difficulty = value;
}

void wqDDAManager::PrintInfo() const {
    for (int i = 0; i < MAX_INDEXES; i++) {
        if (entries[i].used) {
            common->Printf("DDA Index: %d\n", i);
            common->Printf("Ind. Difficulty: %.2f\n", entries[i].difficulty);
        }
    }
}

// ---- statistics ----

void wqDDAManager::RecordStatistics(zkPlayer* player) {
    if (!g_trackDDA.GetBool() || IsMultiplayer() || player == nullptr) {
        return;
    }
    const playerSample_t sample = SampleGamePlayer(player);
    // From here on each of the six lists gets exactly one element per call. The export pairs them
    // by position, so an early return between the appends would shift every later row against its
    // location.
    locationNames.Append(LocationName(player));
    const zkVec3 origin = player->GetPhysics()->GetOrigin();
    positions.Append(FormatTemp("%.2f %.2f %.2f", origin.x, origin.y, origin.z));
    healthSamples.Append(player->health);
    healthRows.Append(FormatTemp("%d, %d, %.2f, %.2f", player->health, sample.spiritPower, sample.survivalChance,
                                 difficulty));

    // Counts and percentages follow the order of TRACKED_AMMO, which is also the column order: the
    // eight counts come first, then the eight percentages.
    int counts[NUM_TRACKED_AMMO];
    float percents[NUM_TRACKED_AMMO];
    for (int i = 0; i < NUM_TRACKED_AMMO; i++) {
        const int type = zkWeapon::GetAmmoNumForName(TRACKED_AMMO[i]);
        counts[i] = player->inventory.ammo[type];
        percents[i] = player->inventory.AmmoFraction(player, type) * 100.0f;
    }
    ammoRows.Append(FormatTemp("%d, %d, %d, %d, %d, %d, %d, %d, %.2f, %.2f, %.2f, %.2f, %.2f, %.2f, %.2f, %.2f",
                               counts[0], counts[1], counts[2], counts[3], counts[4], counts[5], counts[6], counts[7],
                               percents[0], percents[1], percents[2], percents[3], percents[4], percents[5],
                               percents[6], percents[7]));
    miscRows.Append(FormatTemp("%d, %d, %d, %d, %d", player->currentWeapon, sample.lighterOn ? 1 : 0,
                               sample.hawkAttacking ? 1 : 0, sample.outOfBody ? 1 : 0, sample.enemyCount));
}

zkStr wqDDAManager::ExportBaseName(const char* name) {
    zkStr base;
    // A given name gets a trailing underscore before the suffix is joined on: "run" becomes
    // "statfiles/run_", and its health file "statfiles/run__HEALTH.csv". Without a name, a map
    // stored under folders contributes only its bare file name.
    if (name != nullptr) {
        base = name;
        base += "_";
        base.RemoveExtension();
    } else {
        zkStr map = gameLocal.GetMapName();
        map.RemovePath();
        map.RemoveExtension();
        zkStr::FormatTo(base, "%s_%s", cvarSystem->GetString("win_username"), map.c_str());
    }
    base.PrependUnlessRooted(STAT_FOLDER);
    return base;
}

void wqDDAManager::ExportStatistics(const char* name) {
    // Computed once so that the four files share it. Each file is opened on its own, so one that
    // fails to open does not stop the others.
    const zkStr base = ExportBaseName(name);
    gameLocal.Printf("Exporting stats to csv files\n");
    WriteStatFile(base.c_str(), HEALTH_HEADER, "_HEALTH", healthRows);
    WriteStatFile(base.c_str(), AMMO_HEADER, "_AMMO", ammoRows);
    WriteStatFile(base.c_str(), MISC_HEADER, "_MISC", miscRows);
    WritePathFile(base.c_str());
}

// The rows arrive as a copy of the caller's list, while the locations come from the member list,
// matched by position.
void wqDDAManager::WriteStatFile(const char* baseName, const char* header, const char* suffix, zkList<zkStr> rows) {
    const zkStr fileName = WithDefaultExtension(zkStr(baseName) + suffix, "csv");
    zkFile* file = OpenStatFile(fileName);
    if (file == nullptr) {
        return;
    }
    WriteText(file, zkStr(header) + "\n");
    for (int i = 0; i < rows.Num(); i++) {
        // Every row has its location: the lists are filled together.
        const char* location = i < locationNames.Num() ? locationNames[i].c_str() : "";
        WriteText(file, zkStr(location) + ", " + rows[i] + "\n");
    }
    fileSystem->CloseFile(file);
}

void wqDDAManager::WritePathFile(const char* baseName) const {
    zkFile* file = OpenStatFile(WithDefaultExtension(baseName, "lin"));
    if (file == nullptr) {
        return;
    }
    for (int i = 0; i < healthSamples.Num() && i < positions.Num(); i++) {
        // Samples taken at zero or negative health are left out, so the path holds only places
        // where the player was alive. Each line is one position as "x y z", without a header.
        if (healthSamples[i] > 0) {
            WriteText(file, positions[i] + "\n");
        }
    }
    fileSystem->CloseFile(file);
}

// ---- save games ----

void wqDDAManager::Save(zkSaveGame* savefile) const {
    savefile->WriteBool(forced);
    savefile->WriteFloat(difficulty);
    // The number of channels is fixed, so no count is written: changing MAX_INDEXES or HISTORY
    // changes the layout of the save.
    for (const ddaEntry_t& entry : entries) {
        SaveEntry(savefile, entry);
    }
    savefile->WriteStringList(locationNames);
    savefile->WriteStringList(positions);
    // Integer lists and deaths are written by hand with their count first, because Restore needs
    // the count before it can read the elements.
    savefile->WriteInt(healthSamples.Num());
    for (int i = 0; i < healthSamples.Num(); i++) {
        savefile->WriteInt(healthSamples[i]);
    }
    savefile->WriteStringList(healthRows);
    savefile->WriteStringList(ammoRows);
    savefile->WriteStringList(miscRows);
    savefile->WriteInt(deaths.Num());
    for (int i = 0; i < deaths.Num(); i++) {
        savefile->WriteString(deaths[i].location.c_str());
        savefile->WriteInt(deaths[i].time);
    }
}

void wqDDAManager::SaveEntry(zkSaveGame* savefile, const ddaEntry_t& entry) const {
    savefile->WriteBool(entry.used);
    for (int damage : entry.damageHistory) {
        savefile->WriteInt(damage);
    }
    savefile->WriteInt(entry.damageHead);
    for (float survival : entry.survivalHistory) {
        savefile->WriteFloat(survival);
    }
    savefile->WriteInt(entry.survivalHead);
    savefile->WriteFloat(entry.damageMean);
    savefile->WriteFloat(entry.damageDeviation);
    savefile->WriteFloat(entry.difficulty);
}

void wqDDAManager::Restore(zkRestoreGame* savefile) {
    savefile->ReadBool(forced);
    savefile->ReadFloat(difficulty);
    // Written as a negated range test so that not a number fails as well; a plain "below 0 or
    // above 1" would let it through.
    if (!(difficulty >= 0.0f && difficulty <= 1.0f)) {
        savefile->Error("wqDDAManager::Restore: invalid difficulty");
    }
    for (ddaEntry_t& entry : entries) {
        RestoreEntry(savefile, entry);
    }
    savefile->ReadStringList(locationNames);
    savefile->ReadStringList(positions);
    int count = 0;
    savefile->ReadInt(count);
    // The count comes from the save and drives the loop below, so it is checked before anything is
    // read or appended on its strength.
    savefile->CheckCount(count, SAVED_INT_BYTES, "wqDDAManager::Restore: invalid health sample count");
    healthSamples.Clear();
    for (int i = 0; i < count; i++) {
        int health = 0;
        savefile->ReadInt(health);
        healthSamples.Append(health);
    }
    savefile->ReadStringList(healthRows);
    savefile->ReadStringList(ammoRows);
    savefile->ReadStringList(miscRows);
    savefile->ReadInt(count);
    savefile->CheckCount(count, DEATH_RECORD_MIN_BYTES, "wqDDAManager::Restore: invalid death count");
    // The manager may already hold deaths, and Append would add the restored ones behind them.
    deaths.Clear();
    for (int i = 0; i < count; i++) {
        ddaDeathRecord_t death;
        savefile->ReadString(death.location);
        savefile->ReadInt(death.time);
        deaths.Append(death);
    }
}

void wqDDAManager::RestoreEntry(zkRestoreGame* savefile, ddaEntry_t& entry) {
    // Reads in exactly the order SaveEntry writes. The range checks wait until the whole entry has
    // been read; an unchecked head would index past its ring at the next sample.
    savefile->ReadBool(entry.used);
    for (int& damage : entry.damageHistory) {
        savefile->ReadInt(damage);
    }
    savefile->ReadInt(entry.damageHead);
    for (float& survival : entry.survivalHistory) {
        savefile->ReadFloat(survival);
    }
    savefile->ReadInt(entry.survivalHead);
    savefile->ReadFloat(entry.damageMean);
    savefile->ReadFloat(entry.damageDeviation);
    savefile->ReadFloat(entry.difficulty);
    // The heads index the rings.
    if (entry.damageHead < 0 || entry.damageHead >= ddaEntry_t::HISTORY || entry.survivalHead < 0 ||
        entry.survivalHead >= ddaEntry_t::HISTORY || !(entry.difficulty >= 0.0f && entry.difficulty <= 1.0f)) {
        savefile->Error("wqDDAManager::Restore: invalid difficulty channel");
    }
}
