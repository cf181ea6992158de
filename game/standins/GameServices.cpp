#include "game/standins/GameServices.h"

#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"

namespace {
// Smallest stored forms, for checking counts against the bytes left.
constexpr int INT_BYTES = 4;
constexpr int DEATH_RECORD_MIN_BYTES = 8;  // an empty location name and the time
}  // namespace

void wqDDAManager::SetDifficulty(float value) {
    forced = true;
    if (value > 1.0f) {
        value = 1.0f;
    } else if (value < 0.0f) {
        gameLocal.Printf("Difficulty defaulted back to 0.5\n");
        value = DEFAULT_DIFFICULTY;
        forced = false;
    }
    difficulty = value;
}

void wqDDAManager::Export(const char* /*baseName*/) {
    gameLocal.Printf("exportDDA: difficulty statistics are not kept yet; no file written\n");
}

void wqDDAManager::Save(zkSaveGame* savefile) const {
    savefile->WriteBool(forced);
    savefile->WriteFloat(difficulty);
    for (const ddaEntry_t& entry : entries) {
        SaveEntry(savefile, entry);
    }
    savefile->WriteStringList(locationNames);
    savefile->WriteStringList(positions);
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
    savefile->CheckCount(count, INT_BYTES, "wqDDAManager::Restore: invalid health sample count");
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
    deaths.Clear();
    for (int i = 0; i < count; i++) {
        ddaDeathRecord_t death;
        savefile->ReadString(death.location);
        savefile->ReadInt(death.time);
        deaths.Append(death);
    }
}

void wqDDAManager::RestoreEntry(zkRestoreGame* savefile, ddaEntry_t& entry) {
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

void wqReactionHandler::Save(zkSaveGame* savefile) const { savefile->WriteInt(0); }

void wqReactionHandler::Restore(zkRestoreGame* savefile) {
    int count = 0;
    savefile->ReadInt(count);
    if (count != 0) {
        savefile->Error("wqReactionHandler::Restore: reaction descriptions are not built yet (%d in the save)", count);
    }
}
