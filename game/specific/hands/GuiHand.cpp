/*
 * Adds to wqHand a press animation chosen by name and one integer that travels in saves and
 * snapshots.
 */
#include "game/specific/hands/GuiHand.h"

#include "baselib/message/BitMsgDelta.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/player/Player.h"

ZK_CLASS_DECLARATION(wqHand, wqGuiHand)
ZK_END_CLASS

void wqGuiHand::Spawn() {
    entityFlags.networkSync = true;
    guiValue = 0;
}

void wqGuiHand::Save(zkSaveGame* savefile) const { savefile->WriteInt(guiValue); }

void wqGuiHand::Restore(zkRestoreGame* savefile) { savefile->ReadInt(guiValue); }

void wqGuiHand::WriteToSnapshot(zkBitMsgDelta& msg) const {
    // The base class part comes first here and in ReadFromSnapshot, as bits are read back in the
    // order written.
    wqHand::WriteToSnapshot(msg);
    msg.WriteBits(guiValue, 32);
}

void wqGuiHand::ReadFromSnapshot(zkBitMsgDelta& msg) {
    wqHand::ReadFromSnapshot(msg);
    guiValue = msg.ReadBits(32);
}

// EV_WqReady runs Ready when the press ends, which takes the hand to its ideal state.
void wqGuiHand::PlayActionAnim() { PlayAnim(-1, actionAnim != nullptr ? actionAnim : "", &EV_WqReady); }

bool wqGuiHand::IsUsableBy(const wqPlayer* player) const { return player != nullptr && player->IsHandUsable(); }
