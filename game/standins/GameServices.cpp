#include "game/standins/GameServices.h"

#include "baselib/message/BitMsgDelta.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"

namespace {
constexpr int GAME_STATE_BITS = 8;
constexpr int STATE_TIME_BITS = 32;
constexpr int STATE_VALUE_BITS = -16;  // signed
}  // namespace

void zkMultiplayerGame::WriteToSnapshot(zkBitMsgDelta& msg) const {
    msg.WriteDeltaBits(0, gameStateNumber, GAME_STATE_BITS);
    msg.WriteDeltaBits(0, stateTime, STATE_TIME_BITS);
    msg.WriteDeltaBits(0, stateValue, STATE_VALUE_BITS);
}

void zkMultiplayerGame::ReadFromSnapshot(zkBitMsgDelta& msg) {
    gameStateNumber = msg.ReadDeltaBits(0, GAME_STATE_BITS);
    stateTime = msg.ReadDeltaBits(0, STATE_TIME_BITS);
    stateValue = msg.ReadDeltaBits(0, STATE_VALUE_BITS);
}

void wqReactionHandler::Save(zkSaveGame* savefile) const { savefile->WriteInt(0); }

void wqReactionHandler::Restore(zkRestoreGame* savefile) {
    int count = 0;
    savefile->ReadInt(count);
    if (count != 0) {
        savefile->Error("wqReactionHandler::Restore: reaction descriptions are not built yet (%d in the save)", count);
    }
}
