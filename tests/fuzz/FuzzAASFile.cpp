// Navigation files: read by the engine's reader and loaded by the game's
// navigation object, as at a map start. A file is refused or gives an object
// on which every query runs, and routes, paths, obstacles, switched areas and
// goal searches between areas picked from the input run without reading
// outside the file; then the file is given back with obstacles still in place.
// After the queries a mover walks or flies from area to area for some frames,
// with the calls a monster's move makes each frame: where it stands, the
// route's move goal, a step towards it (a special move taken whole). Every
// area the navigation names lies in the file and every goal is a finite
// point. A monster itself needs the game's world (map, models, scripts),
// which this target does not start. The engine side lives in the game tests'
// collision service library, as it lives in the engine beside the game module.
//
// Input: 12 bytes of query point (three floats, which also seed the choice
// of areas), then the file text.

#define FUZZ_OWN_START

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "baselib/core/Exception.h"
#include "collision/AASFile.h"
#include "game/ai/AASLocal.h"
#include "tests/fuzz/FuzzGameSupport.h"
#include "tests/game/support/CollisionService.h"

extern zkAASFileManager* aasFileManager;

namespace {

constexpr const char* AAS_FILE = "maps/fuzz.aas48";
constexpr int ROUTES = 12;
constexpr int MAX_WALL_EDGES = 64;
constexpr int WALKS = 4;
constexpr int WALK_FRAMES = 24;
constexpr float WALK_STEP = 16.0f;      // a fast monster's move in one frame
constexpr float SEARCH_HEIGHT = 32.0f;  // above the feet, as a monster looks for its area

float FloatOf(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return std::isfinite(value) ? value : 0.0f;
}

// Accepts one area only.
class AcceptArea : public zkAASCallback {
public:
    explicit AcceptArea(int areaNum) : areaNum(areaNum) {}
    bool IsGoalArea(const zkAAS*, int candidate) override { return candidate == areaNum; }

private:
    int areaNum;
};

void Query(zkAASLocal& aas, const zkVec3& point) {
    const zkBounds& box = aas.GetSettings()->boundingBoxes[0];
    aas.AreaAtPoint(point);
    aas.ReachableAreaNearPoint(point, box, AAS_AREA_REACHABLE_WALK | AAS_AREA_REACHABLE_FLY, AAS_TFL_INVALID);
    aas.ReachableAreaInBounds(zkBounds(point - zkVec3(8, 8, 8), point + zkVec3(8, 8, 8)), -1, 0);
    aasTraceResult_t trace = {};
    int areas[8];
    zkVec3 points[8];
    trace.maxAreas = 8;
    trace.areas = areas;
    trace.points = points;
    trace.getOutOfSolid = 1;
    aas.Trace(trace, point, point + zkVec3(64, -32, -128));
    aas.PrintStats();
}

// Area pairs from the seed; every third pair gets an obstacle and switches the portal and obstacle areas around
// its goal, every other one drops the oldest obstacle again.
void Route(zkAASLocal& aas, const zkVec3& point, uint32_t seed) {
    const int numAreas = aas.GetFile()->areas.Num();
    if (numAreas < 1) {
        return;
    }
    for (int i = 0; i < ROUTES; i++) {
        const int from = static_cast<int>(fuzz::NextChoice(seed) % numAreas);
        const int to = static_cast<int>(fuzz::NextChoice(seed) % numAreas);
        const int travelFlags = (fuzz::NextChoice(seed) & 1) != 0 ? AAS_TRAVEL_FLIER : AAS_TRAVEL_WALKER;
        zkVec3 origin = aas.AreaCenter(from);
        zkVec3 goal = aas.AreaCenter(to);
        aas.PushPointIntoArea(from, origin);
        aas.PushPointIntoArea(to, goal);
        aas.TravelTimeToGoalArea(from, origin, to, travelFlags);
        aasPathResult_t path;
        aas.WalkPathToGoal(path, from, origin, to, goal, travelFlags);
        aas.FlyPathToGoal(path, from, origin, to, goal, travelFlags);
        zkVec3 endPos;
        int endAreaNum = 0;
        aas.WalkPathValid(from, origin, to, goal, travelFlags, endPos, endAreaNum);
        aas.FlyPathValid(from, origin, to, goal, travelFlags, endPos, endAreaNum);
        const zkBounds aroundGoal(goal - zkVec3(24, 24, 24), goal + zkVec3(24, 24, 24));
        if (i % 3 == 0) {
            aas.AddObstacle(aroundGoal);
            aas.SetAreasInBounds(aroundGoal, AAS_AREACONTENTS_CLUSTERPORTAL | AAS_AREACONTENTS_OBSTACLE, i % 2 == 0);
        } else if (i % 2 == 0) {
            aas.RemoveObstacle(0);
        }
        aasObstacleShape_t shape;
        shape.absBounds = zkBounds(point - zkVec3(16, 16, 16), point + zkVec3(16, 16, 16));
        AcceptArea accept(to);
        aasGoalResult_t found;
        aas.FindNearestGoal(found, from, origin, point, travelFlags, &shape, 1, accept);
        int edges[MAX_WALL_EDGES];
        const int numEdges = aas.CollectWallEdges(from, aroundGoal, AAS_TFL_WALK, edges, MAX_WALL_EDGES);
        aas.SortWallEdges(edges, numEdges);
    }
}

void CheckArea(const zkAASLocal& aas, int areaNum, const char* what) {
    fuzz::FuzzCheck(areaNum >= 0 && areaNum < aas.GetFile()->areas.Num(), what);
}

// Where a mover at the point stands: the reachable area near its feet, with the point pushed into it.
int Stand(const zkAASLocal& aas, zkVec3& origin, int areaFlags) {
    const zkVec3 size = aas.GetSettings()->boundingBoxes[0].max;
    const int areaNum =
        aas.ReachableAreaNearPoint(origin, zkBounds(-size, zkVec3(size.x, size.y, SEARCH_HEIGHT)), areaFlags,
                                   AAS_TFL_INVALID);
    CheckArea(aas, areaNum, "the area a mover stands in lies in the file");
    if (areaNum != 0) {
        aas.PushPointIntoArea(areaNum, origin);
    }
    return areaNum;
}

// A mover from one area towards another, frame by frame, until it arrives,
// loses its way or the frames run out.
void Walk(zkAASLocal& aas, int from, int to, bool flier) {
    const int travelFlags = flier ? AAS_TRAVEL_FLIER : AAS_TRAVEL_WALKER;
    const int areaFlags = flier ? AAS_AREA_REACHABLE_WALK | AAS_AREA_REACHABLE_FLY : AAS_AREA_REACHABLE_WALK;
    zkVec3 origin = aas.AreaCenter(from);
    zkVec3 goal = aas.AreaCenter(to);
    aas.PushPointIntoArea(to, goal);
    for (int frame = 0; frame < WALK_FRAMES; frame++) {
        const int areaNum = Stand(aas, origin, areaFlags);
        if (areaNum == 0 || areaNum == to) {
            return;
        }
        aas.TravelTimeToGoalArea(areaNum, origin, to, travelFlags);
        aasPathResult_t path;
        const bool found = flier ? aas.FlyPathToGoal(path, areaNum, origin, to, goal, travelFlags)
                                 : aas.WalkPathToGoal(path, areaNum, origin, to, goal, travelFlags);
        if (!found) {
            return;
        }
        CheckArea(aas, path.moveAreaNum, "a path's move area lies in the file");
        fuzz::FuzzCheck(path.moveGoal.IsFinite(), "a path's move goal is a point");
        if (path.reachability != nullptr) {
            fuzz::FuzzCheck(path.secondaryGoal.IsFinite(), "a special move ends at a point");
            origin = path.reachability->end;
            continue;
        }
        zkVec3 step = path.moveGoal - origin;
        const float length = step.Length();
        if (length > WALK_STEP) {
            step *= WALK_STEP / length;
        }
        origin += step;
        zkVec3 endPos;
        int endAreaNum = 0;
        const bool straight = flier ? aas.FlyPathValid(areaNum, origin, to, goal, travelFlags, endPos, endAreaNum)
                                    : aas.WalkPathValid(areaNum, origin, to, goal, travelFlags, endPos, endAreaNum);
        CheckArea(aas, endAreaNum, "a straight move ends in an area of the file");
        if (straight) {
            fuzz::FuzzCheck(endPos.IsFinite(), "a straight move ends at a point");
        }
    }
}

uint32_t SeedOf(uint32_t x, uint32_t y, uint32_t z) { return x ^ (y * 2654435761u) ^ (z * 40503u); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartGame({});
    StartCollisionService(&TestHost().sys, &TestHost().common, &TestHost().fileSystem);
    aasFileManager = CollisionServiceAASFileManager();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static zkAASLocal aas;
    fuzz::Input input(data, size);
    const uint32_t x = input.Word();
    const uint32_t y = input.Word();
    const uint32_t z = input.Word();
    const zkVec3 point(FloatOf(x), FloatOf(y), FloatOf(z));
    const std::string text = fuzz::UpToNul(input.Rest());
    TestHost().common.Clear();
    TestHost().fileSystem.AddFile(AAS_FILE, text);
    fuzz::RunRefusable([&] {
        if (aas.Init(AAS_FILE, 0)) {
            Query(aas, point);
            uint32_t seed = SeedOf(x, y, z);
            Route(aas, point, seed);
            const int numAreas = aas.GetFile()->areas.Num();
            for (int i = 0; i < WALKS && numAreas > 0; i++) {
                const int from = static_cast<int>(fuzz::NextChoice(seed) % numAreas);
                const int to = static_cast<int>(fuzz::NextChoice(seed) % numAreas);
                Walk(aas, from, to, (fuzz::NextChoice(seed) & 1) != 0);
            }
        }
    });
    // A trace deeper than its stack ends in the recoverable error; the file goes back either way.
    aas.ReleaseFile();
    return 0;
}
