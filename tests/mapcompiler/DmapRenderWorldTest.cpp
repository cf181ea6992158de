// The compiled two-room world loaded back through the render world.

#include "baselib/text/CmdArgs.h"
#include "mapcompiler/Dmap.h"
#include "tests/mapcompiler/DmapFixture.h"
#include "tests/renderer/world/WorldFixture.h"

namespace {

class DmapRenderWorldTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        declManagerLocal.Shutdown();
        TestHost().fileSystem.AddFile("materials/dmap.mtr", DMAP_MATERIALS);
        declManagerLocal.Init();
    }
    void TearDown() override {
        ResetCompilerGlobals();
        WorldTest::TearDown();
    }
};

TEST_F(DmapRenderWorldTest, EachRoomIsItsAreaAndTheWallsAreSolid) {
    TestHost().fileSystem.AddFile("maps/two.map",
                                  World(TwoRoomBrushes()) + PointEntity("info_player_start", "p", zkVec3(64, 64, 64)));
    RunDmap(zkCmdArgs("dmap noCM two", false));
    ASSERT_TRUE(TestHost().fileSystem.HasFile("maps/two.proc")) << TestHost().common.Output();
    ASSERT_TRUE(world->InitFromMap("maps/two.map")) << TestHost().common.Output();
    EXPECT_EQ(world->NumAreas(), 2);
    const int west = world->PointInArea(zkVec3(64, 64, 64));
    const int east = world->PointInArea(zkVec3(400, 200, 64));
    EXPECT_GE(west, 0);
    EXPECT_GE(east, 0);
    EXPECT_NE(west, east);
    EXPECT_EQ(world->PointInArea(zkVec3(264, 32, 64)), -1) << "inside the middle wall";
    EXPECT_EQ(world->NumPortalsInArea(west), 1);
    EXPECT_EQ(world->NumPortalsInArea(east), 1);
}

}  // namespace
