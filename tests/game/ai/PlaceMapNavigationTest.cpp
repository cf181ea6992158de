// The navigation files of the data set's one-room maps (monsters, world,
// consoles, arena), one per navigation type: one walkable area over the
// room's floor, as far in from each wall as the type's box reaches, written
// with the map's geometry checksum so it never loads as out of date.
// VANTREL_MAPS_AAS_OUT names a folder to rewrite them into.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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
const placeMap_t PLACE_MAPS[] = {
    {"monsters", 1376, 1376}, {"world", 2336, 2336}, {"consoles", 1696, 1536}, {"arena", 1216, 1216}};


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
        for (const navigationType_t& type : NAVIGATION_TYPES) {
            const std::string file = name + "." + type.extension;
            const std::string text = Writer(type).Text(checksum);
            if (const char* out = std::getenv("VANTREL_MAPS_AAS_OUT")) {
                std::ofstream(std::string(out) + "/" + file, std::ios::binary) << text;
            }
            written.push_back(text);
            committed.push_back(ReadTestData("../../data/base/maps/" + file));
            TestHost().fileSystem.AddFile(("maps/" + file).c_str(), committed.back());
        }
    }

    zkAASWriter Writer(const navigationType_t& type) const {
        zkAASWriter writer;
        writer.boxMin = zkVec3(-type.halfWidth, -type.halfWidth, 0.0f);
        writer.boxMax = zkVec3(type.halfWidth, type.halfWidth, type.height);
        const float in = type.halfWidth;
        writer.AddArea(zkVec3(in, in, 0), zkVec3(GetParam().width - in, GetParam().depth - in, AREA_TOP));
        return writer;
    }

    unsigned int checksum = 0;
    std::vector<std::string> written;
    std::vector<std::string> committed;
};

TEST_P(PlaceMapNavigation, TheCommittedFilesAreTheWritersWithTheMapsChecksum) {
    for (size_t i = 0; i < std::size(NAVIGATION_TYPES); i++) {
        EXPECT_EQ(committed[i], written[i]) << "regenerate data/base/maps/" << GetParam().name << "."
                                            << NAVIGATION_TYPES[i].extension << " with VANTREL_MAPS_AAS_OUT";
    }
}

// A walker near the player start finds the far corner of the room in the same area, of either type.
TEST_P(PlaceMapNavigation, ThePlayerStartAndTheFarCornerShareTheRoomsArea) {
    for (const navigationType_t& type : NAVIGATION_TYPES) {
        const std::string file = std::string("maps/") + GetParam().name + "." + type.extension;
        zkAASLocal aas;
        ASSERT_TRUE(aas.Init(file.c_str(), checksum)) << file;
        const zkVec3 start(64, 64, 1);
        const int startArea = aas.ReachableAreaNearPoint(start, aas.GetSettings()->boundingBoxes[0], 0xC0, 1);
        EXPECT_EQ(startArea, 1) << file;
        const zkVec3 corner(GetParam().width - 64, GetParam().depth - 64, 1);
        EXPECT_EQ(aas.AreaAtPoint(corner), 1) << file;
        zkAASLocal stale;
        EXPECT_FALSE(stale.Init(file.c_str(), checksum + 1)) << file;
    }
}

INSTANTIATE_TEST_SUITE_P(DataSet, PlaceMapNavigation, testing::ValuesIn(PLACE_MAPS),
                         [](const testing::TestParamInfo<placeMap_t>& info) { return std::string(info.param.name); });

}  // namespace
