#ifndef GAME_STANDINS_PLAYERDISPLAYS_H
#define GAME_STANDINS_PLAYERDISPLAYS_H

// Stand-ins for what the player draws over itself and its view until the
// player icons and the game's own view are built: they draw nothing. The
// game's view keeps the base view's effect state (fades, kicks, blobs).

#include "game/PlayerView.h"

class zkPlayerIcon {};

class wqPlayerTeamIcon {};

class wqPlayerView : public zkPlayerView {
public:
    // The view kick's offset of the view angles is not built.
    zkAngles AngleOffset() const { return zkAngles(0.0f, 0.0f, 0.0f); }
};

#endif
