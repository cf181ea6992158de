/*
 * Decides whether the team marker is shown and keeps its sprite current. The joint overload finds
 * a point above the joint, higher for a player in a vehicle, and passes it to the origin overload.
 * That one frees the icon unless viewer and target share a team in team deathmatch; otherwise it
 * creates and updates it.
 */
#include "game/specific/player/PlayerTeamIcon.h"

#include "game/GameLocal.h"
#include "game/multiplayer/MultiplayerGame.h"
#include "game/specific/player/Player.h"
#include "game/specific/spirit/SpiritProxy.h"

namespace {
constexpr float HEIGHT_ON_FOOT = 32.0f;
constexpr float HEIGHT_IN_VEHICLE = 80.0f;
}  // namespace

int wqPlayerTeamIcon::TeamOf(zkActor* player) {
    if (player->IsType(wqPlayer::Type)) {
        return player->GetTeam();
    }
    if (player->IsType(wqSpiritProxy::Type)) {
        const wqPlayer* owner = static_cast<wqSpiritProxy*>(player)->GetPlayer();
        return owner != nullptr ? owner->GetTeam() : 0;
    }
    return 0;
}

void wqPlayerTeamIcon::Draw(zkActor* player, const zkVec3& origin) {
    const zkPlayer* local = gameLocal.GetLocalPlayer();
    zkMat3 axis;
    // LocalViewAxis fills axis as part of this test, so the calls below rely on it having run and
    // succeeded.
    if (player == nullptr || local == nullptr || local->spectating || !LocalViewAxis(axis) ||
        gameLocal.gameType != zkMultiplayerGame::GAME_TDM || TeamOf(player) != local->GetTeam()) {
        FreeIcon();
        return;
    }
    CreateIcon(player, ICON_TEAM, origin, axis);
    const float size = player->InVehicle() ? VEHICLE_SPRITE_SIZE : SPRITE_SIZE;
    renderEnt.materialParms[SHADER_PARM_SPRITE_WIDTH] = size;
    renderEnt.materialParms[SHADER_PARM_SPRITE_HEIGHT] = size;
    UpdateIcon(origin, axis);
}

void wqPlayerTeamIcon::Draw(zkActor* player, int joint) {
    if (player == nullptr) {
        FreeIcon();
        return;
    }
    const float height = player->InVehicle() ? HEIGHT_IN_VEHICLE : HEIGHT_ON_FOOT;
    Draw(player, OriginAbove(player, joint, height));
}
