#ifndef GAME_STANDINS_PLAYERDISPLAYS_H
#define GAME_STANDINS_PLAYERDISPLAYS_H

// Stand-ins for the icons the player draws over itself until they are
// built: they draw nothing.

#include "game/specific/player/PlayerView.h"

class zkPlayerIcon {};

class wqPlayerTeamIcon {};

#endif
