// The compiled two-room world loaded back through the render world.

#include <limits>

#include "baselib/text/CmdArgs.h"
#include "mapcompiler/Dmap.h"
#include "mapcompiler/DmapModels.h"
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

// One model: a 32-unit square of "textures/floor" facing up, whose first
// corner has a normal that is no number and an infinite texture coordinate.
class FarValuesModelSource : public zkDmapModelSource {
public:
    bool GetSurfaces(const char*, std::vector<dmapModelSurface_t>& surfaces) override {
        dmapModelSurface_t s = FloorSquareSurface();
        s.verts[0].normal.x = std::numeric_limits<float>::quiet_NaN();
        s.verts[0].st.y = -std::numeric_limits<float>::infinity();
        surfaces.push_back(s);
        return true;
    }
};

// Texture coordinates and normals beyond the float range, from a brush side's
// texture matrix (map values past the floats) and from an inlined model, are
// written in a form the render world reads back.
TEST_F(DmapRenderWorldTest, NumbersBeyondTheFloatRangeCompileToAWorldThatLoads) {
    std::string pillar = BoxBrush(100, 100, 0, 140, 140, 64, "textures/wall");
    const std::string plain = "( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) )";
    for (size_t at = pillar.find(plain); at != std::string::npos; at = pillar.find(plain)) {
        pillar.replace(at, plain.size(), "( ( 1e39 0 -1e39 ) ( 0 0.0078125 0 ) )");
    }
    const std::string model = PointEntity("func_static", "square", zkVec3(40, 40, 16),
                                          "\"model\" \"models/square.lwo\"\n\"inline\" \"1\"\n");
    TestHost().fileSystem.AddFile("maps/far.map", World(TwoRoomBrushes() + pillar) +
                                                      PointEntity("info_player_start", "p", zkVec3(64, 64, 64)) +
                                                      model);
    FarValuesModelSource source;
    zkDmapModelSource* const saved = dmapModelSource;
    dmapModelSource = &source;
    RunDmap(zkCmdArgs("dmap noCM far", false));
    dmapModelSource = saved;
    ASSERT_TRUE(TestHost().fileSystem.HasFile("maps/far.proc")) << TestHost().common.Output();
    bool loaded = false;
    ASSERT_EQ(ErrorOf([&] { loaded = world->InitFromMap("maps/far.map"); }), "");
    ASSERT_TRUE(loaded) << TestHost().common.Output();
    EXPECT_EQ(world->NumAreas(), 2);
    EXPECT_GE(world->PointInArea(zkVec3(64, 64, 64)), 0);
}

}  // namespace
