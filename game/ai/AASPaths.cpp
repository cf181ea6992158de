// Move goals along routes: how far ahead on the route a creature can steer
// in a straight line, and whether a straight walk or flight between two
// points is possible.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "collision/AASFile.h"
#include "framework/Common.h"
#include "game/ai/AASLocal.h"

namespace {

// Finds the farthest point on a route that a creature can head for in a straight line. Both path
// builders set up the result through StartPath, ask RouteToGoalArea for one link at a time and
// test the line from the creature's origin, not from the previous link, to the link's ends. While
// the tests pass the move goal moves forward, so an early exit keeps the last point taken. Walking
// is tested by following floors from area to area along the path, flying by a single trace.
constexpr int MAX_PATH_STEPS = 10;
// Catches loops of up to four areas. In the route A, B, C, D, E, A the fifth area has overwritten
// the start before it comes round again, so loops that long are left to the step limits.
constexpr int REMEMBERED_AREAS = 4;
constexpr float MAX_LOOKAHEAD_SQR = 500.0f * 500.0f;
constexpr float SAMPLE_SPACING = 8.0f;
constexpr float FLOOR_SPLIT_EPSILON = 0.1f;
constexpr float GOAL_PLANE_EPSILON = 0.5f;
constexpr float JOIN_HORIZONTAL_SQR = 0.2f * 0.2f;
constexpr float NEAREST_START = 500.0f;

// The special moves that end a walk path, and the path type each gives.
int PathTypeOf(int travelType) {
    // The whole value is compared, so a jump link that also carries AAS_TFL_INVALID from an
    // obstacle gives 0 here.
    switch (travelType) {
        case AAS_TFL_WALK_OFF_LEDGE:
            return 1;
        case AAS_TFL_BARRIER_JUMP:
            return 2;
        case AAS_TFL_JUMP:
            return 3;
        default:
            return 0;
    }
}

// An axial normal becomes exactly axial, so plane distances along it are exact.
zkVec3 CleanNormal(zkVec3 n) {
    // Two zero components mean an axial direction that rounding may have left slightly off unit
    // length: (0, 0.9999999, 0) becomes (0, 1, 0). A zero vector has three and passes through
    // unchanged.
    const int zeros = (n.x == 0.0f) + (n.y == 0.0f) + (n.z == 0.0f);
    if (zeros == 2) {
        for (int i = 0; i < 3; i++) {
            if (n[i] != 0.0f) {
                n[i] = n[i] > 0.0f ? 1.0f : -1.0f;
            }
        }
        return n;
    }
    for (int i = 0; i < 3; i++) {
        if (std::fabs(n[i]) == 1.0f) {
            n[(i + 1) % 3] = 0.0f;
            n[(i + 2) % 3] = 0.0f;
            break;
        }
    }
    return n;
}

zkPlane PlaneThrough(const zkVec3& normal, const zkVec3& point) { return zkPlane(normal, -(normal * point)); }

// A small ring of the last areas visited, to stop on routes that go round in circles.
class areaMemory_t {
public:
    // The walk's name is the one its warning gives.
    areaMemory_t(int areaNum, int goalAreaNum, const char* walkName)
        : startArea(areaNum), goalArea(goalAreaNum), walk(walkName) {
        std::fill_n(areas, REMEMBERED_AREAS, areaNum);
    }
    bool Contains(int areaNum) const { return std::find(areas, areas + REMEMBERED_AREAS, areaNum) != areas + REMEMBERED_AREAS; }
    void Remember(int areaNum) {
        areas[next] = areaNum;
        next = (next + 1) % REMEMBERED_AREAS;
    }
    // Leaves the current area for the next one; false, with a warning, when
    // the next one was passed lately: the walk is caught in a local minimum.
    bool Advance(int& curArea, int nextArea) {
        // The current area goes in before the test, so a link leading back into the same area is
        // caught too. When the result is false, curArea has already moved on.
        Remember(curArea);
        curArea = nextArea;
        if (!Contains(curArea)) {
            return true;
        }
        common->Warning("zkAASLocal::%s: local routing minimum going from area %d to area %d", walk, startArea,
                        goalArea);
        return false;
    }

private:
    int areas[REMEMBERED_AREAS];
    int next = 0;
    int startArea;
    int goalArea;
    const char* walk;
};

}  // namespace

// Clears the path to stand at the origin; true when it is already complete
// (no navigation file, or the goal lies in the start area).
bool zkAASLocal::StartPath(aasPathResult_t& path, int areaNum, const zkVec3& origin, int goalAreaNum,
                           const zkVec3& goalOrigin) const {
    path = {};
    path.moveGoal = origin;
    path.moveAreaNum = areaNum;
    path.secondaryGoal = origin;
    if (file == nullptr || areaNum == goalAreaNum) {
        path.moveGoal = goalOrigin;
        return true;
    }
    return false;
}

bool zkAASLocal::WalkPathToGoal(aasPathResult_t& path, int areaNum, const zkVec3& origin, int goalAreaNum,
                                const zkVec3& goalOrigin, int travelFlags) {
    if (StartPath(path, areaNum, origin, goalAreaNum, goalOrigin)) {
        return true;
    }
    areaMemory_t memory(areaNum, goalAreaNum, "WalkPathToGoal");
    int curArea = areaNum;
    const aasReachLink_t* reach = nullptr;
    zkVec3 endPos;
    int endArea = 0;
    for (int step = 0; step < MAX_PATH_STEPS; step++) {
        int travelTime = 0;
        if (!RouteToGoalArea(curArea, path.moveGoal, goalAreaNum, travelFlags, travelTime, &reach)) {
            break;
        }
        if (reach == nullptr) {
            return false;
        }
        if (curArea != areaNum) {
            // The cheap distance test comes first and spares the floor walk for far links. Goal
            // area 0 stands for none, so the walk has to reach the plane at the link's start and
            // cannot stop early by area.
            if ((reach->start - origin).LengthSqr() > MAX_LOOKAHEAD_SQR ||
                !WalkPathValid(areaNum, origin, 0, reach->start, travelFlags, endPos, endArea)) {
                // The next point is out of reach, but part of the way to it from the last goal may
                // not be. Sampling that stretch moves the goal on as far as a straight walk still
                // gets.
                path.moveGoal = WalkPathSample(areaNum, origin, path.moveGoal, reach->start, travelFlags,
                                               path.moveAreaNum);
                return true;
            }
        }
        path.moveGoal = reach->start;
        path.moveAreaNum = curArea;
        // A jump or ledge has to begin at its own start point, so looking ahead ends there and the
        // link is recorded after the loop.
        if (reach->travelType != AAS_TFL_WALK) {
            break;
        }
        if (!WalkPathValid(areaNum, origin, 0, reach->end, travelFlags, endPos, endArea)) {
            return true;
        }
        path.moveGoal = reach->end;
        path.moveAreaNum = reach->toAreaNum;
        if (reach->toAreaNum == goalAreaNum) {
            if (!WalkPathValid(areaNum, origin, 0, goalOrigin, travelFlags, endPos, endArea)) {
                path.moveGoal = WalkPathSample(areaNum, origin, path.moveGoal, goalOrigin, travelFlags,
                                               path.moveAreaNum);
            } else {
                path.moveGoal = goalOrigin;
                path.moveAreaNum = goalAreaNum;
            }
            return true;
        }
        if (!memory.Advance(curArea, reach->toAreaNum)) {
            break;
        }
    }
    if (reach == nullptr) {
        return false;
    }
    // After a detected loop or the last allowed step the link is a plain walk, which gives type 0
    // and leaves secondaryGoal at the origin.
    const int type = PathTypeOf(reach->travelType);
    if (type != 0) {
        path.type = type;
        path.secondaryGoal = reach->end;
        path.reachability = reach;
    }
    return true;
}

// Goes from area to area along the straight path: takes the farthest floor point of the current
// area, then looks for a neighbour whose floor begins there. On success endPos is that last floor
// point rather than goalOrigin. On failure it shows how far the floor went, and endAreaNum keeps
// its old value.
bool zkAASLocal::WalkPathValid(int areaNum, const zkVec3& origin, int goalAreaNum, const zkVec3& goalOrigin,
                               int travelFlags, zkVec3& endPos, int& endAreaNum) {
    if (file == nullptr) {
        endPos = goalOrigin;
        endAreaNum = 0;
        return true;
    }
    const zkVec3 delta = goalOrigin - origin;
    // Perpendicular to both the direction of travel and gravity, so the plane contains the path
    // and the vertical: floors are cut along the path whatever their height.
    const zkVec3 pathNormal = CleanNormal(NormalizeVector(delta.Cross(file->settings.gravityDir)));
    const zkVec3 frontNormal = CleanNormal(NormalizeVector(delta));
    const zkPlane pathPlane = PlaneThrough(pathNormal, origin);
    zkPlane frontPlane = PlaneThrough(frontNormal, origin);
    const zkPlane goalPlane = PlaneThrough(frontNormal, goalOrigin);
    const zkVec3& gravityDir = file->settings.gravityDir;
    areaMemory_t memory(areaNum, goalAreaNum, "WalkPathValid");
    int curArea = areaNum;
    // Each step enters an area not among the last four; a longer cycle is cut off after one visit per area.
    for (int steps = 0;; steps++) {
        if (steps > file->areas.Num()) {
            return false;
        }
        if (!PathFloorCrossing(endPos, curArea, pathPlane, frontPlane, false)) {
            endPos = origin;
        }
        // Done once the floor reaches to within 0.5 units before the goal plane, or beyond it.
        if (goalPlane.Distance(endPos) > -GOAL_PLANE_EPSILON || curArea == goalAreaNum) {
            break;
        }
        frontPlane = PlaneThrough(frontNormal, endPos);
        const aasReachLink_t* next = nullptr;
        for (const aasReachLink_t* reach = file->areas[curArea].reach; reach != nullptr; reach = reach->next) {
            const aasAreaRecord_t& to = file->areas[reach->toAreaNum];
            zkVec3 split;
            if (reach->travelType != AAS_TFL_WALK || memory.Contains(reach->toAreaNum) ||
                (to.travelFlags & ~travelFlags) != 0 || (to.flags & AAS_AREA_LEDGE) != 0 ||
                !PathFloorCrossing(split, reach->toAreaNum, pathPlane, frontPlane, true)) {
                continue;
            }
            // Splits the gap into its part along gravity and the rest. With gravity (0, 0, -1) and
            // a gap of (0.1, 0, 12), vertical is -12 and horizontal is (0.1, 0, 0), so the floors
            // join if maxStepHeight is at least 12.
            const zkVec3 gap = endPos - split;
            const float vertical = gap * gravityDir;
            const zkVec3 horizontal = gap - gravityDir * vertical;
            if (std::fabs(vertical) <= file->settings.maxStepHeight && horizontal.LengthSqr() <= JOIN_HORIZONTAL_SQR) {
                next = reach;
                break;
            }
        }
        if (next == nullptr) {
            return false;
        }
        memory.Remember(curArea);
        curArea = next->toAreaNum;
    }
    endAreaNum = curArea;
    return true;
}

// The nearest crossing is where a floor is entered, the farthest where it is left. split is
// written only when a crossing is found, so it must not be read after a false result.
bool zkAASLocal::PathFloorCrossing(zkVec3& split, int areaNum, const zkPlane& pathPlane, const zkPlane& frontPlane,
                                   bool nearest) const {
    float best = nearest ? NEAREST_START : -FLOOR_SPLIT_EPSILON;
    const aasAreaRecord_t& area = file->areas[areaNum];
    for (int i = 0; i < area.numFaces; i++) {
        const aasAreaFace_t& face = file->faces[std::abs(file->faceIndex[area.firstFace + i])];
        if ((face.flags & AAS_FACE_FLOOR) == 0) {
            continue;
        }
        for (int j = 0; j < face.numEdges; j++) {
            const aasFaceEdge_t& edge = file->edges[std::abs(file->edgeIndex[face.firstEdge + j])];
            const zkVec3& a = file->vertices[edge.vertexNum[0]];
            const zkVec3& b = file->vertices[edge.vertexNum[1]];
            const float d1 = pathPlane.Distance(a);
            const float d2 = pathPlane.Distance(b);
            if (std::signbit(d1) == std::signbit(d2)) {
                continue;
            }
            // With d1 = 3 and d2 = -1 the plane cuts the edge 3 / 4 of the way from a to b.
            const zkVec3 mid = a + (b - a) * (d1 / (d1 - d2));
            const float d = frontPlane.Distance(mid);
            if (nearest ? (d >= -FLOOR_SPLIT_EPSILON && d < best) : d > best) {
                best = d;
                split = mid;
            }
        }
    }
    return nearest ? best < NEAREST_START : best > -FLOOR_SPLIT_EPSILON;
}

zkVec3 zkAASLocal::WalkPathSample(int areaNum, const zkVec3& origin, const zkVec3& start, const zkVec3& end,
                                  int travelFlags, int& endAreaNum) {
    const zkVec3 delta = end - start;
    // Samples lie less than 8 units apart: a length of 20 gives n = 3 and samples at one and two
    // thirds. Below 8 units n is 1, nothing is sampled and start is returned. The end is left out,
    // since the callers have already turned it down.
    const int n = 1 + static_cast<int>(delta.Length() / SAMPLE_SPACING);
    zkVec3 result = start;
    for (int i = 1; i < n; i++) {
        const zkVec3 sample = start + delta * (static_cast<float>(i) / static_cast<float>(n));
        zkVec3 endPos;
        int sampleArea = 0;
        if (!WalkPathValid(areaNum, origin, 0, sample, travelFlags, endPos, sampleArea)) {
            break;
        }
        result = sample;
        endAreaNum = sampleArea;
    }
    return result;
}

bool zkAASLocal::FlyTraceClear(const zkVec3& start, const zkVec3& end) const {
    aasTraceResult_t trace = {};
    Trace(trace, start, end);
    return trace.fraction >= 1.0f;
}

bool zkAASLocal::FlyPathToGoal(aasPathResult_t& path, int areaNum, const zkVec3& origin, int goalAreaNum,
                               const zkVec3& goalOrigin, int travelFlags) {
    if (StartPath(path, areaNum, origin, goalAreaNum, goalOrigin)) {
        return true;
    }
    areaMemory_t memory(areaNum, goalAreaNum, "FlyPathToGoal");
    int curArea = areaNum;
    for (int step = 0; step < MAX_PATH_STEPS; step++) {
        int travelTime = 0;
        const aasReachLink_t* reach = nullptr;
        // Unlike in the walk, a failed route gives false at any step, although the path still
        // holds the last point taken.
        if (!RouteToGoalArea(curArea, path.moveGoal, goalAreaNum, travelFlags, travelTime, &reach) ||
            reach == nullptr) {
            return false;
        }
        if (curArea != areaNum &&
            ((reach->start - origin).LengthSqr() > MAX_LOOKAHEAD_SQR || !FlyTraceClear(origin, reach->start))) {
            return true;
        }
        path.moveGoal = reach->start;
        path.moveAreaNum = curArea;
        if (!FlyTraceClear(origin, reach->end)) {
            return true;
        }
        path.moveGoal = reach->end;
        path.moveAreaNum = reach->toAreaNum;
        if (reach->toAreaNum == goalAreaNum) {
            if (FlyTraceClear(origin, goalOrigin)) {
                path.moveGoal = goalOrigin;
                path.moveAreaNum = goalAreaNum;
            }
            return true;
        }
        if (!memory.Advance(curArea, reach->toAreaNum)) {
            break;
        }
    }
    return true;
}

// The area numbers and travel flags are ignored: one trace decides, and endAreaNum is the last
// area it recorded.
bool zkAASLocal::FlyPathValid(int, const zkVec3& origin, int, const zkVec3& goalOrigin, int, zkVec3& endPos,
                              int& endAreaNum) {
    if (file == nullptr) {
        endPos = goalOrigin;
        endAreaNum = 0;
        return true;
    }
    aasTraceResult_t trace = {};
    Trace(trace, origin, goalOrigin);
    endPos = trace.endpos;
    endAreaNum = trace.lastAreaNum;
    return trace.fraction >= 1.0f;
}
