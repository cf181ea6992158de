// Debug drawing of the navigation data, switched on by the aas_ cvars. All
// drawing lasts one frame; texts are drawn only with a local player, facing
// the player's view.

#include <cmath>
#include <cstdlib>

#include "baselib/math/Angles.h"
#include "baselib/text/Str.h"
#include "collision/AASFile.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/ai/AASLocal.h"
#include "game/ai/AASSearchCallbacks.h"
#include "game/physics/Physics.h"
#include "game/specific/player/Player.h"

namespace {

const zkVec4 PURPLE(0.6f, 0.0f, 0.6f, 1.0f);

constexpr float TEXT_SCALE = 0.1f;
constexpr int SEARCH_AREA_FLAGS = AAS_AREA_REACHABLE_WALK | AAS_AREA_REACHABLE_FLY;
constexpr int MAX_SHOWN_PATH_STEPS = 100;
constexpr int MAX_SHOWN_WALL_EDGES = 1024;
constexpr float WALL_EDGE_RANGE = 256.0f;
constexpr float HIDE_MARK_RADIUS = 16.0f;
constexpr int CONE_SEGMENTS = 18;

// The player and render world are both tested here, so callers can label things without checking
// for either.
void DrawText(const char* text, const zkVec3& origin, const zkVec4& colour) {
    const zkPlayer* player = gameLocal.GetLocalPlayer();
    if (player == nullptr || gameRenderWorld == nullptr) {
        return;
    }
    RenderWorldDebugText(gameRenderWorld, text, origin, TEXT_SCALE, colour, player->viewAngles.ToMat3());
}

void DrawArrow(const zkVec4& colour, const zkVec3& start, const zkVec3& end, int size) {
    if (gameRenderWorld != nullptr) {
        RenderWorldDebugArrow(gameRenderWorld, colour, start, end, size);
    }
}

void DrawLine(const zkVec4& colour, const zkVec3& start, const zkVec3& end) {
    if (gameRenderWorld != nullptr) {
        RenderWorldDebugLine(gameRenderWorld, colour, start, end, 0, false);
    }
}

// A circle of the radius around the origin, perpendicular to the direction, joined to the apex three radii
// along it.
void DrawDebugCone(const zkVec3& origin, const zkVec3& direction, float radius, const zkVec4& colour) {
    // The second and third rows span the plane of the circle. The direction is scaled as it comes,
    // so it must be a unit vector for the apex to lie three radii away.
    const zkMat3 axis = direction.ToMat3();
    const zkVec3 apex = origin + direction * (3.0f * radius);
    zkVec3 last = origin + axis[1] * radius;
    // Counting from 1 through 18 in steps of 20 degrees makes the last point a full turn, which
    // closes the circle on the starting point.
    for (int i = 1; i <= CONE_SEGMENTS; i++) {
        const float angle = zkMath::TWO_PI * static_cast<float>(i) / static_cast<float>(CONE_SEGMENTS);
        const zkVec3 point = origin + (axis[1] * std::cos(angle) + axis[2] * std::sin(angle)) * radius;
        DrawLine(colour, last, point);
        DrawLine(colour, point, apex);
        last = point;
    }
}

}  // namespace

// Labels each edge with its number and draws the plane normal from the middle of the face.
// backSide flips the normal for an area that lies behind the plane.
void zkAASLocal::DrawAreaFace(int faceNum, bool backSide, const zkVec4& colour) const {
    const aasAreaFace_t& face = file->faces[faceNum];
    zkVec3 center(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < face.numEdges; i++) {
        const int edgeNum = file->edgeIndex[face.firstEdge + i];
        zkVec3 start;
        zkVec3 end;
        EdgeEndpoints(edgeNum, start, end);
        // Only the starts are summed. With the edges running head to tail around the face, that
        // counts each corner once, so the four starts of a square average to its centre.
        center += start;
        // Floor faces get arrows, which also show the direction the edge runs in; other faces get
        // plain lines.
        if ((face.flags & AAS_FACE_FLOOR) != 0) {
            DrawArrow(colour, start, end, 1);
        } else {
            DrawLine(colour, start, end);
        }
        // Lifted 4 units so that the label does not sit on the edge itself.
        const zkVec3 mid = (start + end) * 0.5f + zkVec3(0.0f, 0.0f, 4.0f);
        // The sign of an edge number only matters to EdgeEndpoints above; the label shows the bare
        // index.
        DrawText(FormatTemp("%d", std::abs(edgeNum)), mid, DEBUG_RED);
    }
    // Guards the division for a face without edges.
    if (face.numEdges > 0) {
        center *= 1.0f / static_cast<float>(face.numEdges);
    }
    const zkVec3 normal = file->planeList[face.planeNum].Normal() * (backSide ? -5.0f : 5.0f);
    DrawArrow(DEBUG_GREEN, center, center + normal, 1);
}

void zkAASLocal::DrawReachArrow(const aasReachLink_t* reach) const {
    const zkVec3 dir = NormalizeVector(reach->end - reach->start);
    // Both ends are drawn 10 units longer than the reachability, so a short one stays visible: a
    // link 4 units long gives an arrow of 24.
    DrawArrow(DEBUG_CYAN, reach->start - dir * 10.0f, reach->end + dir * 10.0f, 2);
    DrawText(FormatTemp("%d", reach->toAreaNum), (reach->start + reach->end) * 0.5f, DEBUG_CYAN);
}

void zkAASLocal::DrawAreaOutline(int areaNum) const {
    const aasAreaRecord_t& area = file->areas[areaNum];
    for (int i = 0; i < area.numFaces; i++) {
        const int faceNum = file->faceIndex[area.firstFace + i];
        // A negative entry in the face index means the area lies on the back of that face: -12
        // draws face 12 with its normal reversed.
        DrawAreaFace(std::abs(faceNum), faceNum < 0, DEBUG_RED);
    }
    for (const aasReachLink_t* reach = area.reach; reach != nullptr; reach = reach->next) {
        DrawReachArrow(reach);
    }
}

void zkAASLocal::DrawAreaBox(const zkVec3& mins, const zkVec3& maxs) const {
    const zkVec3 corners[2] = {mins, maxs};
    for (int i = 0; i < 8; i++) {
        // The three low bits of i choose the minimum or maximum on x, y and z: 5 is binary 101, so
        // maximum x, minimum y, maximum z.
        const zkVec3 p(corners[i & 1].x, corners[(i >> 1) & 1].y, corners[(i >> 2) & 1].z);
        for (int axis = 0; axis < 3; axis++) {
            // Lines go only from a clear bit to the same bit set, so each of the 12 edges is drawn
            // once. Corner 5 has only the y bit clear and draws a single line, to corner 7.
            if ((i & (1 << axis)) == 0) {
                const int j = i | (1 << axis);
                DrawLine(DEBUG_WHITE, p, zkVec3(corners[j & 1].x, corners[(j >> 1) & 1].y, corners[(j >> 2) & 1].z));
            }
        }
    }
}

void zkAASLocal::ShowAreaAtPoint(const zkVec3& origin) {
    const zkBounds& box = file->settings.boundingBoxes[0];
    const int areaNum = ReachableAreaNearPoint(origin, box, SEARCH_AREA_FLAGS, AAS_TFL_INVALID);
    zkVec3 pushed = origin;
    // The route below starts from the pushed point, while origin is kept to tell later whether the
    // point had to move.
    PushPointIntoArea(areaNum, pushed);
    const int goalArea = aas_goalArea.GetInteger();
    // Zero switches the route display off.
    if (goalArea != 0) {
        int travelTime = 0;
        const aasReachLink_t* reach = nullptr;
        // The result is not looked at, which is why both outputs are preset and reach is tested
        // before use.
        RouteToGoalArea(areaNum, pushed, goalArea, AAS_TRAVEL_WALKER, travelTime, &reach);
        gameLocal.Printf("\rtt = %4d", travelTime);
        if (reach != nullptr) {
            gameLocal.Printf(" to area %4d", reach->toAreaNum);
            DrawAreaOutline(reach->toAreaNum);
        }
    }
    // This runs every frame, so the text is printed only when the area changes. lastAreaShown
    // starts at -1, which lets the first area through.
    if (areaNum != lastAreaShown) {
        const aasAreaRecord_t& area = file->areas[areaNum];
        gameLocal.Printf("area %d: ", areaNum);
        const struct {
            bool set;
            const char* name;
        } bits[] = {
            {(area.flags & AAS_AREA_LEDGE) != 0, "AREA_LEDGE "},
            {(area.flags & AAS_AREA_REACHABLE_WALK) != 0, "AREA_REACHABLE_WALK "},
            {(area.flags & AAS_AREA_REACHABLE_FLY) != 0, "AREA_REACHABLE_FLY "},
            {(area.contents & AAS_AREACONTENTS_CLUSTERPORTAL) != 0, "AREACONTENTS_CLUSTERPORTAL "},
            {(area.contents & AAS_AREACONTENTS_OBSTACLE) != 0, "AREACONTENTS_OBSTACLE "},
        };
        for (const auto& bit : bits) {
            if (bit.set) {
                gameLocal.Printf("%s", bit.name);
            }
        }
        gameLocal.Printf("\n");
        lastAreaShown = areaNum;
    }
    // The box appears only when the point was moved, and shows where the file's first bounding box
    // would stand after the push.
    if (pushed != origin && gameRenderWorld != nullptr) {
        RenderWorldDebugBounds(gameRenderWorld, DEBUG_YELLOW, zkBounds(pushed + box.min, pushed + box.max));
    }
    DrawAreaOutline(areaNum);
}

// Shows two things: the chain of reachabilities that routing yields from area to area, and the
// single next move goal that the path search returns. Walking and flying differ in the area flags,
// travel flags and path search used.
void zkAASLocal::ShowPath(const zkVec3& origin, int goalAreaNum, const zkVec3& goalOrigin, bool fly) {
    if (file == nullptr) {
        return;
    }
    const int flags = fly ? AAS_AREA_REACHABLE_FLY : AAS_AREA_REACHABLE_WALK;
    const int travelFlags = fly ? AAS_TRAVEL_FLIER : AAS_TRAVEL_WALKER;
    const int areaNum = ReachableAreaNearPoint(origin, file->settings.boundingBoxes[0], flags, AAS_TFL_INVALID);
    zkVec3 point = origin;
    PushPointIntoArea(areaNum, point);
    int curArea = areaNum;
    // The cap bounds the work per frame; a longer route is simply cut off after 100
    // reachabilities.
    for (int i = 0; i < MAX_SHOWN_PATH_STEPS; i++) {
        int travelTime = 0;
        const aasReachLink_t* reach = nullptr;
        // A missing reachability ends the chain as well as a failed route, since there is nothing
        // to follow.
        if (!RouteToGoalArea(curArea, point, goalAreaNum, travelFlags, travelTime, &reach) || reach == nullptr) {
            break;
        }
        // Joins the place where the previous reachability ended, or the pushed starting point, to
        // the start of the next one.
        DrawArrow(fly ? PURPLE : DEBUG_GREEN, point, reach->start, 2);
        DrawReachArrow(reach);
        if (reach->toAreaNum == goalAreaNum) {
            break;
        }
        // The next query starts where this reachability lands, so each step asks for the route
        // afresh from there.
        curArea = reach->toAreaNum;
        point = reach->end;
    }
    aasPathResult_t path;
    // Searches from the unpushed origin, unlike the chain above.
    const bool found = fly ? FlyPathToGoal(path, areaNum, origin, goalAreaNum, goalOrigin, travelFlags)
                           : WalkPathToGoal(path, areaNum, origin, goalAreaNum, goalOrigin, travelFlags);
    if (found) {
        DrawArrow(DEBUG_BLUE, origin, path.moveGoal, 2);
    }
}

void zkAASLocal::ShowWalkPath(const zkVec3& origin, int goalAreaNum, const zkVec3& goalOrigin) {
    ShowPath(origin, goalAreaNum, goalOrigin, false);
}

void zkAASLocal::ShowFlyPath(const zkVec3& origin, int goalAreaNum, const zkVec3& goalOrigin) {
    ShowPath(origin, goalAreaNum, goalOrigin, true);
}

// Turns the player's view and sets the velocity towards the next move goal. False means there is
// nothing to pull towards: no area, already there, or no path. ShowDebugInfo answers that in
// random mode by picking another area.
bool zkAASLocal::DragPlayerAlongPath(const zkVec3& origin, int areaNum) {
    zkPlayer* player = gameLocal.GetLocalPlayer();
    if (player == nullptr || player->GetPhysics() == nullptr) {
        // Returning true without a player keeps random mode from choosing a new area every frame.
        return true;
    }
    if (areaNum == 0) {
        return false;
    }
    zkPhysics* physics = player->GetPhysics();
    const zkVec3 center = AreaCenter(areaNum);
    zkBounds grown = physics->GetAbsBounds();
    grown.min -= zkVec3(8.0f, 8.0f, 8.0f);
    grown.max += zkVec3(8.0f, 8.0f, 8.0f);
    // The player has arrived once the area's centre lies within the player's bounds grown by 8
    // units on every side.
    if (center.x >= grown.min.x && center.y >= grown.min.y && center.z >= grown.min.z && center.x <= grown.max.x &&
        center.y <= grown.max.y && center.z <= grown.max.z) {
        return false;
    }
    const int startArea =
        ReachableAreaNearPoint(origin, file->settings.boundingBoxes[0], SEARCH_AREA_FLAGS, AAS_TFL_INVALID);
    aasPathResult_t path;
    if (!WalkPathToGoal(path, startArea, origin, areaNum, center, AAS_TRAVEL_WALKER)) {
        return false;
    }
    zkVec3 dir = path.moveGoal - origin;
    // Halving the height flattens the view pitch: a 45 degree climb, (1, 0, 1), becomes (1, 0,
    // 0.5), about 27 degrees.
    dir.z *= 0.5f;
    dir.Normalize();
    // The view turns through the delta angles, which the player's next think adds to its command angles.
    zkAngles turn = dir.ToAngles() - player->cmdAngles - player->GetDeltaViewAngles();
    // Takes the shorter way round: from a yaw of 170 to -170 the difference is -340, which becomes
    // 20.
    turn.Normalize180();
    // Only a tenth of the turn is applied per call, so the view eases towards the path; a turn of
    // 20 degrees moves it by 2.
    player->SetDeltaViewAngles(player->GetDeltaViewAngles() + turn * 0.1f);
    zkVec3 horizontal(dir.x, dir.y, 0.0f);
    // Normalized again so that a steep path still pulls at the full 100 units per second across
    // the ground.
    horizontal.Normalize();
    const zkVec3 velocity = physics->GetLinearVelocity();
    // The vertical speed is kept, so falling goes on undisturbed by the pull.
    physics->SetLinearVelocity(horizontal * 100.0f + zkVec3(0.0f, 0.0f, velocity.z));
    return true;
}

void zkAASLocal::PickRandomPullArea() {
    const int numAreas = file->areas.Num();
    // An empty file would make the modulo below divide by zero.
    if (numAreas == 0) {
        return;
    }
    const int start = gameLocal.RandomInt() % numAreas;
    for (int i = 0; i < numAreas; i++) {
        const int areaNum = (start + i) % numAreas;
        // Areas that can be reached neither by walking nor by flying are passed over. If none
        // qualifies, the cvar keeps its value.
        if ((file->areas[areaNum].flags & SEARCH_AREA_FLAGS) != 0) {
            aas_pullPlayer.SetInteger(areaNum);
        }
    }
}

// Where a creature at the origin would hide from the centre of the area: the nearest cover a walker's
// goal search finds, keeping out of a 32-unit box around that centre.
void zkAASLocal::ShowHideArea(const zkVec3& origin, int hideAreaNum) {
    const int areaNum =
        ReachableAreaNearPoint(origin, file->settings.boundingBoxes[0], SEARCH_AREA_FLAGS, AAS_TFL_INVALID);
    const zkVec3 hideFrom = AreaCenter(hideAreaNum);
    const zkVec3 up(0.0f, 0.0f, 1.0f);
    DrawDebugCone(hideFrom, up, HIDE_MARK_RADIUS, DEBUG_YELLOW);
    const zkVec3 half(HIDE_MARK_RADIUS, HIDE_MARK_RADIUS, HIDE_MARK_RADIUS);
    aasObstacleShape_t obstacle;
    obstacle.absBounds = zkBounds(hideFrom - half, hideFrom + half);
    // Holds its PVS until the end of this function, so it stays valid throughout the goal search.
    zkAASFindCover findCover(hideFrom);
    aasGoalResult_t goal;
    if (FindNearestGoal(goal, areaNum, origin, hideFrom, AAS_TRAVEL_WALKER, &obstacle, 1, findCover)) {
        DrawAreaOutline(goal.areaNum);
        ShowWalkPath(origin, goal.areaNum, goal.origin);
        DrawDebugCone(goal.origin, up, HIDE_MARK_RADIUS, DEBUG_WHITE);
    }
}

// Collects the wall edges in a cube reaching 256 units from the origin to each side. The numbered
// form is red with white labels, the plain one white, which tells the two cvars using it apart.
void zkAASLocal::DrawWallEdges(const zkVec3& origin, bool numbered) const {
    const int areaNum =
        ReachableAreaNearPoint(origin, file->settings.boundingBoxes[0], SEARCH_AREA_FLAGS, AAS_TFL_INVALID);
    const zkVec3 range(WALL_EDGE_RANGE, WALL_EDGE_RANGE, WALL_EDGE_RANGE);
    int edges[MAX_SHOWN_WALL_EDGES];
    // The size of the buffer is passed along as the limit on the edges returned.
    const int count =
        CollectWallEdges(areaNum, zkBounds(origin - range, origin + range), AAS_TFL_WALK, edges, MAX_SHOWN_WALL_EDGES);
    for (int i = 0; i < count; i++) {
        zkVec3 start;
        zkVec3 end;
        EdgeEndpoints(edges[i], start, end);
        DrawLine(numbered ? DEBUG_RED : DEBUG_WHITE, start, end);
        if (numbered) {
            DrawText(FormatTemp("%d", edges[i]), (start + end) * 0.5f, DEBUG_WHITE);
        }
    }
}

// Runs each display whose cvar is set; they are independent and can be combined. The test for a
// file here also covers the drawing methods that read it without testing.
void zkAASLocal::ShowDebugInfo(const zkVec3& origin) {
    if (file == nullptr) {
        return;
    }
    const int numAreas = file->areas.Num();
    // Area 0 is never accepted, so a cvar left at 0 switches its display off. With 50 areas, 1 to
    // 49 pass.
    auto inRange = [numAreas](int areaNum) { return areaNum >= 1 && areaNum < numAreas; };
    if (aas_randomPullPlayer.GetBool()) {
        if (DragPlayerAlongPath(origin, aas_pullPlayer.GetInteger())) {
            ShowWalkPath(origin, aas_pullPlayer.GetInteger(), AreaCenter(aas_pullPlayer.GetInteger()));
        } else {
            PickRandomPullArea();
        }
    }
    if (inRange(aas_pullPlayer.GetInteger())) {
        ShowWalkPath(origin, aas_pullPlayer.GetInteger(), AreaCenter(aas_pullPlayer.GetInteger()));
        DragPlayerAlongPath(origin, aas_pullPlayer.GetInteger());
    }
    if (inRange(aas_showPath.GetInteger())) {
        ShowWalkPath(origin, aas_showPath.GetInteger(), AreaCenter(aas_showPath.GetInteger()));
    }
    if (inRange(aas_showFlyPath.GetInteger())) {
        ShowFlyPath(origin, aas_showFlyPath.GetInteger(), AreaCenter(aas_showFlyPath.GetInteger()));
    }
    if (inRange(aas_showHideArea.GetInteger())) {
        ShowHideArea(origin, aas_showHideArea.GetInteger());
    }
    if (ai_debugPath.GetInteger() != 0 && gameLocal.GetLocalPlayer() != nullptr) {
        DrawWallEdges(origin, false);
    }
    const int showAreas = aas_showAreas.GetInteger();
    // 1 and 2 show the area at the origin, 3 outlines all areas from 1 up, and 4 or more draws
    // only their bounding boxes. Zero and negative values draw nothing.
    if (showAreas == 1 || showAreas == 2) {
        ShowAreaAtPoint(origin);
    } else if (showAreas == 3) {
        for (int i = 1; i < numAreas; i++) {
            DrawAreaOutline(i);
        }
    } else if (showAreas >= 4) {
        for (int i = 1; i < numAreas; i++) {
            DrawAreaBox(file->areas[i].bounds.min, file->areas[i].bounds.max);
        }
    }
    if (aas_showWallEdges.GetBool() && gameLocal.GetLocalPlayer() != nullptr) {
        DrawWallEdges(origin, true);
    }
    if (aas_showPushIntoArea.GetBool()) {
        const int areaNum =
            ReachableAreaNearPoint(origin, file->settings.boundingBoxes[0], SEARCH_AREA_FLAGS, AAS_TFL_INVALID);
        zkVec3 pushed = origin;
        PushPointIntoArea(areaNum, pushed);
        DrawArrow(DEBUG_GREEN, origin, pushed, 1);
    }
}
