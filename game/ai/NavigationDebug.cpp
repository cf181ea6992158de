/*
 * Runs the path prediction, obstacle avoidance and PVS code from the player's position when their
 * console variables ask for it. The computed paths are dropped at the end of each block, so
 * nothing here changes how the game plays.
 */
#include "game/ai/NavigationDebug.h"

#include <cmath>

#include "baselib/math/Math.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/ai/AAS.h"
#include "game/ai/AI.h"
#include "game/ai/ObstacleAvoidance.h"
#include "game/ai/PathPrediction.h"
#include "game/physics/Physics.h"
#include "game/specific/player/Player.h"

namespace {

constexpr float PREDICT_SPEED = 100.0f;
// At 100 units per second this predicts 100 units ahead, in ten steps of 100 ms.
constexpr int PREDICT_TOTAL_TIME = 1000;
constexpr int PREDICT_FRAME_TIME = 100;
constexpr int PREDICT_STOP_EVENTS = SE_BLOCKED | SE_ENTER_LEDGE_AREA | SE_ENTER_OBSTACLE;
constexpr float AVOIDANCE_LOOKAHEAD = 200.0f;

}  // namespace

void RunNavigationDebug(zkPlayer* player) {
    zkPhysics* physics = player->GetPhysics();
    const zkVec3& origin = physics->GetOrigin();
    zkAAS* tested = gameLocal.GetAAS(aas_test.GetInteger());
    // The prediction needs this navigation object too, so it is skipped along with the drawing
    // when there is none.
    if (tested != nullptr) {
        tested->ShowDebugInfo(origin);
        if (ai_testPredictPath.GetBool()) {
            // Only the yaw is used, so looking up or down does not shorten the predicted walk.
            const float yaw = player->viewAngles.yaw * zkMath::DEG2RAD;
            const zkVec3 velocity(std::cos(yaw) * PREDICT_SPEED, std::sin(yaw) * PREDICT_SPEED, 0.0f);
            pathPrediction_t path;
            zkAI::PredictPath(player, tested, origin, velocity, PREDICT_TOTAL_TIME, PREDICT_FRAME_TIME,
                              PREDICT_STOP_EVENTS, path);
        }
    }
    if (ai_showObstacleAvoidance.GetInteger() == 2) {
        const zkVec3 seek = origin + player->viewAngles.ToForward() * AVOIDANCE_LOOKAHEAD;
        avoidancePath_t path;
        // The search does its own drawing while the variable is not 0. It uses navigation object
        // 0, not the one aas_test selects.
        FindPathAroundObstacles(physics, gameLocal.GetAAS(0), nullptr, origin, seek, path);
    }
    if (g_showPVS.GetInteger() == 1 || g_showPVS.GetInteger() == 2) {
        gameLocal.pvs.DrawPVS(origin, g_showPVS.GetInteger() == 1 ? PVS_NORMAL : PVS_ALL_PORTALS_OPEN);
    }
}
