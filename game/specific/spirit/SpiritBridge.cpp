#include "game/specific/spirit/SpiritBridge.h"

#include "game/GameLocal.h"
#include "game/commands/SpawnCommands.h"

ZK_CLASS_DECLARATION(zkEntity, wqSpiritBridge)
    ZK_EVENT(EV_Activate, wqSpiritBridge::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, wqSpiritSecret)
    ZK_EVENT(EV_Activate, wqSpiritSecret::Event_Activate)
ZK_END_CLASS

namespace {

// Starts on (solid for its contents) or off (hidden, no contents), with a shimmer phase in -1..1 from
// the shared generator in any game (multiplayer's per-tic draws would reach past -1).
void SpawnSwitchable(zkEntity& piece, int onContents) {
    piece.entityFlags.takedamage = false;
    if (piece.spawnArgs.GetInt("start_off", "0") != 0) {
        piece.GetPhysics()->SetContents(0);
        piece.Hide();
    } else {
        piece.GetPhysics()->SetContents(onContents);
    }
    piece.SetShaderParm(7, gameLocal.RandomCentred());
}

void Toggle(zkEntity& piece, int onContents) {
    if (piece.IsHidden()) {
        piece.Show();
        piece.GetPhysics()->SetContents(onContents);
    } else {
        piece.Hide();
        piece.GetPhysics()->SetContents(0);
    }
}

}  // namespace

void wqSpiritBridge::Spawn() { SpawnSwitchable(*this, ON_CONTENTS); }

void wqSpiritBridge::Event_Activate(zkEntity*) { Toggle(*this, ON_CONTENTS); }

void wqSpiritSecret::Spawn() { SpawnSwitchable(*this, ON_CONTENTS); }

void wqSpiritSecret::Event_Activate(zkEntity*) { Toggle(*this, ON_CONTENTS); }
