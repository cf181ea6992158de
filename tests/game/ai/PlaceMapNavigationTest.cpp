// The navigation files of the data set's one-room maps (monsters, world,
// consoles, arena): one walkable area over the room's floor, 16 units in from each
// wall, written with the map's geometry checksum so it never loads as out of
// date. VANTREL_MAPS_AAS_OUT names a folder to rewrite them into.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "baselib/mapfile/MapFile.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/ai/NavigationFixture.h"
#include "tests/game/support/AASWriter.h"

namespace {

struct placeMap_t {
    const char* name;
    float width;   // inside, along x
    float depth;   // inside, along y
};

// The rooms as data/base/maps/<name>.map builds them, from the origin.
const placeMap_t PLACE_MAPS[] = {{"monsters", 1376, 1376}, {"world", 2336, 2336}, {"consoles", 1696, 1536}, {"arena", 1216, 1216}};

constexpr float WALL_CLEARANCE = 16.0f;
constexpr float AREA_TOP = 120.0f;

class PlaceMapNavigation : public NavigationTest, public testing::WithParamInterface<placeMap_t> {
protected:
    void SetUp() override {
        NavigationTest::SetUp();
        const std::string name = GetParam().name;
        TestHost().fileSystem.AddFile(("maps/" + name + ".map").c_str(),
                                      ReadTestData("../../data/base/maps/" + name + ".map"));
        zkMapFile map;
        ASSERT_TRUE(map.Parse(("maps/" + name + ".map").c_str()));
        checksum = map.GetGeometryChecksum();
        writer.AddArea(zkVec3(WALL_CLEARANCE, WALL_CLEARANCE, 0),
                       zkVec3(GetParam().width - WALL_CLEARANCE, GetParam().depth - WALL_CLEARANCE, AREA_TOP));
        text = writer.Text(checksum);
        if (const char* out = std::getenv("VANTREL_MAPS_AAS_OUT")) {
            std::ofstream(std::string(out) + "/" + name + ".aas48", std::ios::binary) << text;
        }
        committed = ReadTestData("../../data/base/maps/" + name + ".aas48");
        TestHost().fileSystem.AddFile(("maps/" + name + ".aas48").c_str(), committed);
    }
    unsigned int checksum = 0;
    zkAASWriter writer;
    std::string text;
    std::string committed;
};

TEST_P(PlaceMapNavigation, TheCommittedFileIsTheWritersWithTheMapsChecksum) {
    EXPECT_EQ(committed, text) << "regenerate data/base/maps/" << GetParam().name
                               << ".aas48 with VANTREL_MAPS_AAS_OUT";
}

// A walker at the player start finds the far corner of the room in the same area.
TEST_P(PlaceMapNavigation, ThePlayerStartAndTheFarCornerShareTheRoomsArea) {
    const std::string file = std::string("maps/") + GetParam().name + ".aas48";
    zkAASLocal aas;
    ASSERT_TRUE(aas.Init(file.c_str(), checksum));
    const zkVec3 start(64, 64, 1);
    const int startArea = aas.ReachableAreaNearPoint(start, aas.GetSettings()->boundingBoxes[0], 0xC0, 1);
    ASSERT_EQ(startArea, 1);
    const zkVec3 corner(GetParam().width - 64, GetParam().depth - 64, 1);
    EXPECT_EQ(aas.AreaAtPoint(corner), 1);
    zkAASLocal stale;
    EXPECT_FALSE(stale.Init(file.c_str(), checksum + 1));
}

INSTANTIATE_TEST_SUITE_P(DataSet, PlaceMapNavigation, testing::ValuesIn(PLACE_MAPS),
                         [](const testing::TestParamInfo<placeMap_t>& info) { return std::string(info.param.name); });

}  // namespace
