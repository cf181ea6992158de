#include "game/standins/GameServices.h"

#include "game/GameLocal.h"

void wqDDAManager::SetDifficulty(float value) {
    if (value > 1.0f) {
        value = 1.0f;
    } else if (value < 0.0f) {
        gameLocal.Printf("Difficulty defaulted back to 0.5\n");
        value = DEFAULT_DIFFICULTY;
    }
    difficulty = value;
}

void wqDDAManager::Export(const char* baseName) {
    gameLocal.Printf("Exporting stats to csv files\n");
    lastExportBase = baseName;
}
