// What "ai_debugMove" shows of a moving AI: the trail it leaves, its body
// and its goal, where it looks, its velocity, its route and how it turns.
// Everything goes through the render world's debug drawing and lives for a
// frame unless a longer trail helps to follow the movement.

#include <string>

#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/ai/AAS.h"
#include "game/ai/AI.h"
#include "game/player/Player.h"

namespace {

// Draws an AI's movement state into the render world and changes none of the AI's own state. The
// ground and flying views share DrawBodyAndView and end with DrawRoute, while the static view adds
// only a line to the destination. The remaining functions each show one detail handed to them or
// read from the move and turn state. Apart from the movement trails, what is drawn here directly
// is given one frame's lifetime, so it must be drawn again each frame to stay visible.
constexpr int GROUND_TRAIL_MS = 5000;
constexpr int FLY_TRAIL_MS = 4000;
constexpr int ARROW_SIZE = 1;
constexpr float VIEW_ARROW_LENGTH = 16.0f;
// The three yaw lines differ in length, so their ends stay apart even when the directions
// coincide.
constexpr float IDEAL_YAW_LENGTH = 64.0f;
constexpr float CURRENT_YAW_LENGTH = 48.0f;
constexpr float NEXT_YAW_LENGTH = 32.0f;

const zkVec4 COLOUR_TRAIL(1.0f, 1.0f, 0.0f, 1.0f);
const zkVec4 COLOUR_BODY(0.0f, 1.0f, 0.0f, 1.0f);
const zkVec4 COLOUR_DESTINATION(1.0f, 0.0f, 0.0f, 1.0f);
const zkVec4 COLOUR_VIEW(1.0f, 1.0f, 1.0f, 1.0f);
const zkVec4 COLOUR_VELOCITY(0.0f, 1.0f, 1.0f, 1.0f);
const zkVec4 COLOUR_GOAL(0.0f, 0.0f, 1.0f, 1.0f);
const zkVec4 COLOUR_IDEAL_YAW(1.0f, 0.0f, 0.0f, 1.0f);
const zkVec4 COLOUR_CURRENT_YAW(0.0f, 1.0f, 0.0f, 1.0f);
const zkVec4 COLOUR_NEXT_YAW(0.0f, 0.0f, 1.0f, 1.0f);
const zkVec4 COLOUR_MOVE_POS(1.0f, 0.0f, 1.0f, 1.0f);
const zkVec4 COLOUR_DISTANCE(1.0f, 0.5f, 0.0f, 1.0f);
constexpr float DISTANCE_TEXT_SCALE = 0.2f;
constexpr float AVOIDANCE_POST_HEIGHT = 64.0f;

// A level unit vector: yaw 0 gives (1, 0, 0) and yaw 90 gives (0, 1, 0).
zkVec3 YawDirection(float yaw) { return zkAngles(0.0f, yaw, 0.0f).ToForward(); }

}  // namespace

void zkAI::DrawBodyAndView(bool withDestination) const {
    const zkBounds& local = physicsObj.GetBounds();
    const zkVec3 origin = Origin();
    // The physics bounds are relative to the body, so they are shifted by the position at which
    // the box is to appear.
    RenderWorldDebugBounds(gameRenderWorld, COLOUR_BODY, zkBounds(local.min + origin, local.max + origin), USERCMD_MSEC);
    if (withDestination) {
        RenderWorldDebugBounds(gameRenderWorld, COLOUR_DESTINATION,
                               zkBounds(local.min + move.destination, local.max + move.destination), USERCMD_MSEC);
    }
    const zkVec3 eye = GetEyePosition();
    RenderWorldDebugArrow(gameRenderWorld, COLOUR_VIEW, eye, eye + ViewAxisInWorld()[0] * VIEW_ARROW_LENGTH,
                          ARROW_SIZE, USERCMD_MSEC);
}

void zkAI::DrawGroundMoveDebug(const zkVec3& oldOrigin, bool withTrail) const {
    // Leaving the trail out affects only the long-lived line; body, destination and route are
    // still drawn.
    if (withTrail) {
        RenderWorldDebugLine(gameRenderWorld, COLOUR_TRAIL, oldOrigin, Origin(), GROUND_TRAIL_MS, false);
    }
    DrawBodyAndView(true);
    DrawRoute();
}

void zkAI::DrawFlyMoveDebug(const zkVec3& oldOrigin, const zkVec3& goalPos) const {
    const zkVec3 origin = Origin();
    RenderWorldDebugArrow(gameRenderWorld, COLOUR_TRAIL, oldOrigin, origin, ARROW_SIZE, FLY_TRAIL_MS);
    DrawBodyAndView(true);
    // Velocity is in units per second, so the line ends where the AI would be after one second at
    // this speed.
    RenderWorldDebugLine(gameRenderWorld, COLOUR_VELOCITY, origin, origin + physicsObj.GetLinearVelocity(), USERCMD_MSEC,
                         false);
    RenderWorldDebugLine(gameRenderWorld, COLOUR_GOAL, origin, goalPos, USERCMD_MSEC, false);
    DrawRoute();
}

void zkAI::DrawStaticMoveDebug() const {
    DrawBodyAndView(false);
    RenderWorldDebugLine(gameRenderWorld, COLOUR_DESTINATION, Origin(), move.destination, USERCMD_MSEC, false);
}

void zkAI::DrawMeleeReachDebug(const zkBounds& reach) const {
    RenderWorldDebugBounds(gameRenderWorld, DEBUG_ORANGE, reach, USERCMD_MSEC);
}

// Two posts: one just beside the point steered at, one on the point the way around obstacles leads to.
void zkAI::DrawAvoidanceDebug(const zkVec3& goalPos, const zkVec3& seekPos, bool found) const {
    // Green tells that a way around was found, red that none was.
    const zkVec4& colour = found ? DEBUG_GREEN : DEBUG_RED;
    const zkVec3 post(0.0f, 0.0f, AVOIDANCE_POST_HEIGHT);
    // The sideways step of one unit keeps the two posts apart when both points are the same.
    const zkVec3 beside(1.0f, 1.0f, 0.0f);
    RenderWorldDebugLine(gameRenderWorld, colour, goalPos + beside, goalPos + beside + post, USERCMD_MSEC, false);
    RenderWorldDebugLine(gameRenderWorld, colour, seekPos, seekPos + post, USERCMD_MSEC, false);
}

void zkAI::DrawMovePosDebug(const zkVec3& origin, const zkVec3& goalPos) const {
    RenderWorldDebugLine(gameRenderWorld, COLOUR_MOVE_POS, origin, goalPos, USERCMD_MSEC, false);
}

// The distance is written at the middle of the line, facing the local player.
void zkAI::DrawStraightDistanceDebug(const zkVec3& start, const zkVec3& end, float distance) const {
    RenderWorldDebugLine(gameRenderWorld, COLOUR_DISTANCE, start, end, USERCMD_MSEC, false);
    const zkPlayer* player = gameLocal.GetLocalPlayer();
    // Without a local player there is no axis to turn the text to, so the line appears without its
    // number.
    if (player == nullptr || player->GetPhysics() == nullptr) {
        return;
    }
    // The fraction is cut off and not rounded: 127.9 is shown as 127.
    RenderWorldDebugText(gameRenderWorld, std::to_string(static_cast<int>(distance)).c_str(), (start + end) * 0.5f,
                         DISTANCE_TEXT_SCALE, COLOUR_DISTANCE, player->GetPhysics()->GetAxis());
}

void zkAI::DrawTravelRouteDebug(const zkVec3& start, int goalAreaNum, const zkVec3& end) const {
    // Uses aas directly, so it may be called only while navigation data is present. The move type
    // picks the same kind of path, flying or walking, as PathToGoal does.
    if (move.type == MOVEMODE_FLY) {
        aas->ShowFlyPath(start, goalAreaNum, end);
    } else {
        aas->ShowWalkPath(start, goalAreaNum, end);
    }
}

void zkAI::DrawTurnDebug() const {
    const zkVec3 origin = Origin();
    RenderWorldDebugLine(gameRenderWorld, COLOUR_IDEAL_YAW, origin, origin + YawDirection(idealYaw) * IDEAL_YAW_LENGTH,
                         USERCMD_MSEC, false);
    RenderWorldDebugLine(gameRenderWorld, COLOUR_CURRENT_YAW, origin,
                         origin + YawDirection(currentYaw) * CURRENT_YAW_LENGTH, USERCMD_MSEC, false);
    // Shows the heading one turn step ahead: a current yaw of 90 and a turn velocity of 10 point
    // to 100. The sum needs no normalising, since a direction repeats after 360 degrees.
    RenderWorldDebugLine(gameRenderWorld, COLOUR_NEXT_YAW, origin,
                         origin + YawDirection(currentYaw + turnVelocity) * NEXT_YAW_LENGTH, USERCMD_MSEC, false);
}
