// Every route of a set of maps against the router written plainly from its
// rules (FloodReference.h): its floods run first in first out and queue an
// area again on each improvement, so on maps whose in-area times differ the
// order decides the times, and on any map it decides the first step among
// equal routes. Floods in another order (by time, say) give other answers on
// all of these maps.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "baselib/mapfile/MapFile.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/ai/FloodReference.h"
#include "tests/game/ai/NavigationFixture.h"
#include "tests/game/ai/UnevenNavigationMap.h"
#include "tests/support/TestEnvironment.h"

namespace {

using AASFloodOrder = NavigationTest;

constexpr float CELL = 64.0f;
constexpr int FLAG_SETS[] = {AAS_TRAVEL_WALKER, AAS_TRAVEL_FLIER};

zkVec3 Centre(const aasWriterArea_t& area) { return (area.min + area.max) * 0.5f; }

// Square cells joined both ways at their centres: every in-area time is 1, so the times are the shortest
// ones and only the first steps among equal routes depend on the order. Every seventh cell is a ledge.
zkAASWriter CentreGrid(int width) {
    zkAASWriter writer;
    for (int y = 0; y < width; y++) {
        for (int x = 0; x < width; x++) {
            const int flags = zkAASWriter::WALK_AREA | ((x + y * width) % 7 == 3 ? AAS_AREA_LEDGE : 0);
            writer.AddArea(zkVec3(x * CELL, y * CELL, 0), zkVec3((x + 1) * CELL, (y + 1) * CELL, 128), flags);
        }
    }
    std::mt19937 random(width);
    std::uniform_int_distribution<int> time(1, 40);
    auto join = [&](int a, int b) {
        writer.AddReachAt(a, b, Centre(writer.Area(a)), Centre(writer.Area(b)), time(random), AAS_TFL_WALK);
    };
    for (int y = 0; y < width; y++) {
        for (int x = 0; x < width; x++) {
            const int a = 1 + x + y * width;
            if (x + 1 < width) {
                join(a, a + 1);
                join(a + 1, a);
            }
            if (y + 1 < width) {
                join(a, a + width);
                join(a + width, a);
            }
        }
    }
    return writer;
}

struct routeCount_t {
    int routes = 0;
    int found = 0;
};

// The router's answer from start to goal, for every travel flag set, against the reference's.
void ExpectReferenceRoute(zkAASLocal& aas, std::vector<zkReferenceRouter>& references, int start,
                          const zkVec3& origin, int goal, routeCount_t& count, const std::string& map) {
    for (size_t f = 0; f < references.size(); f++) {
        int time = -1;
        const aasReachLink_t* reach = nullptr;
        const bool found = aas.RouteToGoalArea(start, origin, goal, FLAG_SETS[f], time, &reach);
        const routeReference_t want = references[f].Route(start, origin, goal);
        const std::string where = map + " flags " + std::to_string(FLAG_SETS[f]) + ": " + std::to_string(start) +
                                  " -> " + std::to_string(goal);
        ASSERT_EQ(found, want.found) << where;
        ASSERT_EQ(time, want.found ? want.time : 0) << where;
        ASSERT_EQ(reach, want.reach) << where;
        count.routes++;
        count.found += found ? 1 : 0;
    }
}

std::vector<zkReferenceRouter> References(const zkAASLocal& aas) {
    std::vector<zkReferenceRouter> references;
    for (int flags : FLAG_SETS) {
        references.emplace_back(aas, flags);
    }
    return references;
}

TEST_F(AASFloodOrder, GridsWithManyEqualRoutesTakeTheFloodsFirstSteps) {
    struct gridCase_t {
        int width;
        int goalStep;  // every goal on the small grids, a spread of them on the large
    };
    for (const gridCase_t& grid : {gridCase_t{6, 1}, gridCase_t{16, 1}, gridCase_t{48, 97}}) {
        zkAASWriter writer = CentreGrid(grid.width);
        zkAASLocal& aas = Load(writer);
        const int n = writer.NumAreas();
        routeCount_t count;
        for (int goal = 1; goal <= n; goal += grid.goalStep) {
            std::vector<zkReferenceRouter> references = References(aas);
            for (int start = 1; start <= n; start++) {
                if (start != goal) {
                    ExpectReferenceRoute(aas, references, start, Centre(writer.Area(start)), goal, count,
                                         "grid " + std::to_string(grid.width));
                    if (HasFatalFailure()) {
                        return;
                    }
                }
            }
        }
        EXPECT_EQ(count.found, count.routes) << grid.width;
    }
}

// Random points in the start areas; as loaded, with obstacles on a few areas and every area that can be
// switched off switched off, then with the obstacles gone and those areas on again.
TEST_F(AASFloodOrder, UnevenMapsInEachStateRouteAsTheFloodsInTheirOrder) {
    const unevenNavigation::unevenMap_t maps[] = {
        {11, 12, 9, false}, {47, 13, 8, true}, {5, 9, 14, true}, {83, 28, 26, false}, {61, 26, 24, true}};
    const zkBounds everywhere(zkVec3(-1e5f, -1e5f, -1e5f), zkVec3(1e5f, 1e5f, 1e5f));
    for (const unevenNavigation::unevenMap_t& map : maps) {
        zkAASWriter writer = unevenNavigation::UnevenMap(map);
        zkAASLocal& aas = Load(writer);
        std::mt19937 random(map.seed);
        const int n = writer.NumAreas();
        // Every pair on the small maps, a spread of goals on the large.
        const int goalStep = n > 300 ? 37 : 1;
        routeCount_t count;
        for (int state = 0; state < 3; state++) {
            if (state == 1) {
                for (int i = 0; i < 4; i++) {
                    const zkVec3 middle = Centre(writer.Area(unevenNavigation::Uniform(random, 1, n)));
                    aas.AddObstacle(zkBounds(middle - zkVec3(8, 8, 0), middle + zkVec3(8, 8, 8)));
                }
                aas.SetAreasInBounds(everywhere, AAS_AREACONTENTS_OBSTACLE, true);
            } else if (state == 2) {
                aas.RemoveAllObstacles();
                aas.SetAreasInBounds(everywhere, AAS_AREACONTENTS_OBSTACLE, false);
            }
            for (int goal = 1 + state; goal <= n; goal += goalStep) {
                std::vector<zkReferenceRouter> references = References(aas);
                for (int start = 1; start <= n; start++) {
                    const aasWriterArea_t& area = writer.Area(start);
                    const zkVec3 origin(unevenNavigation::Between(random, area.min.x, area.max.x),
                                        unevenNavigation::Between(random, area.min.y, area.max.y), 0.0f);
                    if (start != goal) {
                        ExpectReferenceRoute(aas, references, start, origin, goal, count,
                                             "map " + std::to_string(map.seed) + " state " + std::to_string(state));
                        if (HasFatalFailure()) {
                            return;
                        }
                    }
                }
            }
        }
        // Most pairs have routes: the comparison is not one of failures.
        EXPECT_GT(count.found, count.routes / 2) << map.seed;
    }
}

// The data set's own navigation files (every one its maps folder holds), loaded with their maps' checksums:
// every pair of areas.
TEST_F(AASFloodOrder, TheDataSetsNavigationFilesRouteAsTheFloodsInTheirOrder) {
    const std::string folder = "../../data/base/maps/";
    std::vector<std::string> files;
    for (const auto& entry :
         std::filesystem::directory_iterator(testenvironment::Required("VANTREL_TEST_DATA") + "/" + folder)) {
        if (entry.path().extension().string().rfind(".aas", 0) == 0) {
            files.push_back(entry.path().filename().string());
        }
    }
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 2u);
    routeCount_t count;
    for (const std::string& file : files) {
        const std::string map = file.substr(0, file.find('.'));
        TestHost().fileSystem.AddFile(("maps/" + map + ".map").c_str(), ReadTestData(folder + map + ".map"));
        zkMapFile mapFile;
        ASSERT_TRUE(mapFile.Parse(("maps/" + map + ".map").c_str())) << map;
        TestHost().fileSystem.AddFile(("maps/" + file).c_str(), ReadTestData(folder + file));
        zkAASLocal aas;
        ASSERT_TRUE(aas.Init(("maps/" + file).c_str(), mapFile.GetGeometryChecksum())) << file;
        std::vector<zkReferenceRouter> references = References(aas);
        const int n = aas.GetFile()->areas.Num();
        for (int goal = 1; goal < n; goal++) {
            for (int start = 1; start < n; start++) {
                if (start != goal) {
                    ExpectReferenceRoute(aas, references, start, aas.AreaCenter(start), goal, count, file);
                    if (HasFatalFailure()) {
                        return;
                    }
                }
            }
        }
    }
    EXPECT_GT(count.found, 0);
}

}  // namespace
