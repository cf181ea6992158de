// The player's icons for the local viewer (lag, chat, the team marker) and
// the lag flag that decides the first of them.

#include "framework/NetworkSystem.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/multiplayer/MultiplayerGame.h"
#include "game/player/Player.h"
#include "game/specific/player/ArtificialPlayer.h"

bool zkPlayer::NeedsIcon() const {
    // Nobody sees an icon over themselves; a listen server's other players are not its local client.
    if (spectating || entityNumber == gameLocal.localClientNum) {
        return false;
    }
    const bool wanted =
        isLagged || isChatting || (gameLocal.gameType == zkMultiplayerGame::GAME_TDM && health > 0);
    return wanted && (!gameLocal.isClient || gameLocal.InLocalClientSnapshot(this));
}

void zkPlayer::UpdatePlayerIcons() {
    if (NeedsIcon()) {
        playerIcon.Draw(this, headJoint);
        teamIcon.Draw(this, headJoint);
    } else {
        HidePlayerIcons();
    }
}

void zkPlayer::HidePlayerIcons() {
    playerIcon.FreeIcon();
    teamIcon.FreeIcon();
}

void zkPlayer::UpdateLagStatus() {
    if (IsType(wqArtificialPlayer::Type)) {
        isLagged = false;
        return;
    }
    if (!gameLocal.isServer || networkSystem == nullptr || entityNumber < 0 || entityNumber >= MAX_CLIENTS) {
        return;
    }
    isLagged = networkSystem->ServerGetClientTimeSinceLastPacket(entityNumber) > net_clientMaxPrediction.GetInteger();
}
