// The demo map's navigation file: written from the demo's rooms with the
// map's geometry checksum, so it never loads as out of date, and routed
// from the hall to the vault through the doorway and the arch.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "baselib/mapfile/MapFile.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/ai/NavigationFixture.h"
#include "tests/game/support/DemoNavigation.h"

namespace {

class DemoMapNavigation : public NavigationTest {
protected:
    void SetUp() override {
        NavigationTest::SetUp();
        TestHost().fileSystem.AddFile("maps/demo.map", ReadTestData("../../data/base/maps/demo.map"));
        zkMapFile map;
        ASSERT_TRUE(map.Parse("maps/demo.map"));
        checksum = map.GetGeometryChecksum();
        demo = DemoNavigation();
        text = demo.writer.Text(checksum);
        if (const char* out = std::getenv("VANTREL_DEMO_AAS_OUT")) {
            std::ofstream(out, std::ios::binary) << text;
        }
        committed = ReadTestData("../../data/base/maps/demo.aas48");
        TestHost().fileSystem.AddFile("maps/demo.aas48", committed);
    }
    unsigned int checksum = 0;
    demoNavigation_t demo;
    std::string text;
    std::string committed;
};

TEST_F(DemoMapNavigation, TheCommittedFileIsTheWritersWithTheMapsChecksum) {
    EXPECT_EQ(committed, text) << "regenerate data/base/maps/demo.aas48 with VANTREL_DEMO_AAS_OUT";
    zkAASLocal stale;
    EXPECT_FALSE(stale.Init("maps/demo.aas48", checksum + 1));
}

TEST_F(DemoMapNavigation, TheHallReachesTheVaultThroughTheDoorwayAndTheArch) {
    zkAASLocal aas;
    ASSERT_TRUE(aas.Init("maps/demo.aas48", checksum));
    const zkVec3 start(64, 288, 1);  // the player start
    const int startArea = aas.ReachableAreaNearPoint(start, aas.GetSettings()->boundingBoxes[0], 0xC0, 1);
    ASSERT_EQ(startArea, demo.hallWest);
    const zkVec3 goal(1000, 200, 0);
    const int goalArea = aas.AreaAtPoint(goal + zkVec3(0, 0, 1));
    ASSERT_EQ(goalArea, demo.vault);
    std::vector<int> visited = {startArea};
    zkVec3 point = start;
    for (int area = startArea; area != goalArea && visited.size() < 20;) {
        int time = 0;
        const aasReachLink_t* reach = nullptr;
        ASSERT_TRUE(aas.RouteToGoalArea(area, point, goalArea, AAS_TRAVEL_WALKER, time, &reach)) << area;
        ASSERT_NE(reach, nullptr);
        area = reach->toAreaNum;
        point = reach->end;
        visited.push_back(area);
    }
    ASSERT_EQ(visited.back(), demo.vault);
    EXPECT_NE(std::find(visited.begin(), visited.end(), demo.doorway), visited.end());
    EXPECT_NE(std::find(visited.begin(), visited.end(), demo.arch), visited.end());
    EXPECT_EQ(visited.size(), 7u);  // west, south or north, east, doorway, plaster room, arch, vault
    aasPathResult_t path;
    ASSERT_TRUE(aas.WalkPathToGoal(path, startArea, start, goalArea, goal, AAS_TRAVEL_WALKER));
    EXPECT_EQ(path.type, 0);
    EXPECT_NE(path.moveGoal, start);
    // Closing the door (its area switched off, as the game does for closed doors) cuts the route.
    ASSERT_TRUE(aas.SetAreasInBounds(zkBounds(zkVec3(390, 190, 10), zkVec3(394, 194, 20)),
                                     AAS_AREACONTENTS_CLUSTERPORTAL, true));
    EXPECT_EQ(aas.TravelTimeToGoalArea(startArea, start, goalArea, AAS_TRAVEL_WALKER), 0);
}

}  // namespace
