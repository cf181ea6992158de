// The demo map's navigation files, one per navigation type: written from the
// demo's rooms with the map's geometry checksum, so they never load as out of
// date; the small walker is routed from the hall to the vault through the
// doorway and the arch, and the large one, too wide for the doorway, from the
// plaster room to the vault through the arch but never into the hall.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "baselib/mapfile/MapFile.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/ai/NavigationFixture.h"
#include "tests/game/support/DemoNavigation.h"

namespace {

class DemoMapNavigation : public NavigationTest, public testing::WithParamInterface<navigationType_t> {
protected:
    void SetUp() override {
        NavigationTest::SetUp();
        TestHost().fileSystem.AddFile("maps/demo.map", ReadTestData("../../data/base/maps/demo.map"));
        zkMapFile map;
        ASSERT_TRUE(map.Parse("maps/demo.map"));
        checksum = map.GetGeometryChecksum();
        demo = DemoNavigation(GetParam());
        text = demo.writer.Text(checksum);
        file = std::string("demo.") + GetParam().extension;
        if (const char* out = std::getenv("VANTREL_MAPS_AAS_OUT")) {
            std::ofstream(std::string(out) + "/" + file, std::ios::binary) << text;
        }
        committed = ReadTestData("../../data/base/maps/" + file);
        TestHost().fileSystem.AddFile(("maps/" + file).c_str(), committed);
        aas = std::make_unique<zkAASLocal>();
        ASSERT_TRUE(aas->Init(("maps/" + file).c_str(), checksum));
    }
    // The area a walker of the type standing at the point is in.
    int StandingArea(const zkVec3& point) {
        return aas->ReachableAreaNearPoint(point, aas->GetSettings()->boundingBoxes[0], 0xC0, 1);
    }
    // The areas a walker goes through from the start to the goal's area, the start's first; stops after 20.
    std::vector<int> Route(int startArea, zkVec3 point, int goalArea) {
        std::vector<int> visited = {startArea};
        for (int area = startArea; area != goalArea && visited.size() < 20;) {
            int time = 0;
            const aasReachLink_t* reach = nullptr;
            if (!aas->RouteToGoalArea(area, point, goalArea, AAS_TRAVEL_WALKER, time, &reach) || reach == nullptr) {
                break;
            }
            area = reach->toAreaNum;
            point = reach->end;
            visited.push_back(area);
        }
        return visited;
    }
    unsigned int checksum = 0;
    demoNavigation_t demo;
    std::string file;
    std::string text;
    std::string committed;
};

const zkVec3 PLAYER_START(64, 288, 1);
const zkVec3 IN_THE_VAULT(1000, 200, 0);
const zkVec3 IN_THE_PLASTER_ROOM(592, 192, 0);

TEST_P(DemoMapNavigation, TheCommittedFileIsTheWritersWithTheMapsChecksum) {
    EXPECT_EQ(committed, text) << "regenerate data/base/maps/" << file << " with VANTREL_MAPS_AAS_OUT";
    zkAASLocal stale;
    EXPECT_FALSE(stale.Init(("maps/" + file).c_str(), checksum + 1));
}

TEST_P(DemoMapNavigation, ThePlasterRoomReachesTheVaultThroughTheArch) {
    const int startArea = StandingArea(IN_THE_PLASTER_ROOM);
    ASSERT_EQ(startArea, demo.plasterRoom);
    const int goalArea = aas->AreaAtPoint(IN_THE_VAULT + zkVec3(0, 0, 1));
    ASSERT_EQ(goalArea, demo.vault);
    const std::vector<int> throughTheArch = {demo.plasterRoom, demo.arch, demo.vault};
    EXPECT_EQ(Route(startArea, IN_THE_PLASTER_ROOM, goalArea), throughTheArch);
}

TEST_P(DemoMapNavigation, TheHallReachesTheVaultThroughTheDoorwayOnlyForAWalkerItFits) {
    const int startArea = StandingArea(PLAYER_START);
    ASSERT_EQ(startArea, demo.hallWest);
    const int goalArea = aas->AreaAtPoint(IN_THE_VAULT + zkVec3(0, 0, 1));
    ASSERT_EQ(goalArea, demo.vault);
    if (demo.doorway == 0) {
        // The doorway is as wide as the large walker: it never leaves the hall.
        EXPECT_EQ(aas->TravelTimeToGoalArea(startArea, PLAYER_START, goalArea, AAS_TRAVEL_WALKER), 0);
        return;
    }
    const std::vector<int> visited = Route(startArea, PLAYER_START, goalArea);
    ASSERT_EQ(visited.back(), demo.vault);
    EXPECT_NE(std::find(visited.begin(), visited.end(), demo.doorway), visited.end());
    EXPECT_NE(std::find(visited.begin(), visited.end(), demo.arch), visited.end());
    EXPECT_EQ(visited.size(), 7u);  // west, south or north, east, doorway, plaster room, arch, vault
    aasPathResult_t path;
    ASSERT_TRUE(aas->WalkPathToGoal(path, startArea, PLAYER_START, goalArea, IN_THE_VAULT, AAS_TRAVEL_WALKER));
    EXPECT_EQ(path.type, 0);
    EXPECT_NE(path.moveGoal, PLAYER_START);
    // Closing the door (its area switched off, as the game does for closed doors) cuts the route.
    ASSERT_TRUE(aas->SetAreasInBounds(zkBounds(zkVec3(390, 190, 10), zkVec3(394, 194, 20)),
                                     AAS_AREACONTENTS_CLUSTERPORTAL, true));
    EXPECT_EQ(aas->TravelTimeToGoalArea(startArea, PLAYER_START, goalArea, AAS_TRAVEL_WALKER), 0);
}

INSTANTIATE_TEST_SUITE_P(DemoMapNavigation, DemoMapNavigation, testing::ValuesIn(NAVIGATION_TYPES),
                         [](const testing::TestParamInfo<navigationType_t>& info) {
                             return std::string(info.param.extension);
                         });

}  // namespace
