#ifndef GAME_AI_NAVIGATIONDEBUG_H
#define GAME_AI_NAVIGATIONDEBUG_H

// The navigation part of the game's per-frame debug step: the debug
// drawing of the navigation object aas_test names, a path prediction with
// ai_testPredictPath, obstacle avoidance with ai_showObstacleAvoidance 2,
// and the PVS with g_showPVS.

class zkPlayer;

void RunNavigationDebug(zkPlayer* player);

#endif
