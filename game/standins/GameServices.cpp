#include "game/standins/GameServices.h"

#include "baselib/message/BitMsgDelta.h"
#include "game/GameLocal.h"

namespace {
constexpr int GAME_STATE_BITS = 8;
constexpr int STATE_TIME_BITS = 32;
constexpr int STATE_VALUE_BITS = -16;  // signed
}  // namespace

void zkMultiplayerGame::WriteToSnapshot(zkBitMsgDelta& msg) const {
    msg.WriteBits(0, gameStateNumber, GAME_STATE_BITS);
    msg.WriteBits(0, stateTime, STATE_TIME_BITS);
    msg.WriteBits(0, stateValue, STATE_VALUE_BITS);
}

void zkMultiplayerGame::ReadFromSnapshot(zkBitMsgDelta& msg) {
    gameStateNumber = msg.ReadBits(0, GAME_STATE_BITS);
    stateTime = msg.ReadBits(0, STATE_TIME_BITS);
    stateValue = msg.ReadBits(0, STATE_VALUE_BITS);
}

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
