#ifndef GAME_SPECIFIC_PLAYER_PLAYERTEAMICON_H
#define GAME_SPECIFIC_PLAYER_PLAYERTEAMICON_H

// The marker over team mates in team deathmatch, drawn for the local viewer
// over players and spirit bodies of its own team; never while it spectates.

#include "game/player/PlayerIcon.h"

class wqPlayerTeamIcon : public zkPlayerIcon {
public:
    static constexpr float SPRITE_SIZE = 32.0f;
    static constexpr float VEHICLE_SPRITE_SIZE = 48.0f;

    void Draw(zkActor* player, const zkVec3& origin) override;
    void Draw(zkActor* player, int joint) override;

private:
    static int TeamOf(zkActor* player);
};

#endif
