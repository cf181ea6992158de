// Whole compiles of small maps: areas, portals, leaks and what is written.

#include "tests/mapcompiler/DmapFixture.h"

namespace {

TEST_F(DmapTest, SealedBoxIsOneAreaWithoutPortalsOrNodes) {
    WriteMap("box", World(HollowBox(ROOM_MIN, ROOM_MAX)) + PointEntity("info_player_start", "p", zkVec3(64, 64, 64)));
    Dmap("noCM box");
    ASSERT_TRUE(HasFile("maps/box.proc")) << Output();
    const std::string proc = File("maps/box.proc");
    EXPECT_EQ(proc.rfind("PROC \"4\"\n\n1105723392\n", 0), 0u);
    EXPECT_TRUE(Printed("    1 areas\n"));
    EXPECT_TRUE(Printed("----- OptimizeEntity -----\n"));
    EXPECT_TRUE(Printed("############### entity 0 ###############\n"));
    EXPECT_FALSE(Printed("############### entity 1")) << "an entity without primitives is skipped";
    EXPECT_NE(proc.find("model { /* name = */ \"_area0\" /* numSurfaces = */ 1 /* sky */ 0"), std::string::npos);
    EXPECT_EQ(proc.find("interAreaPortals"), std::string::npos);
    EXPECT_EQ(proc.find("nodes"), std::string::npos);
    EXPECT_FALSE(HasFile("maps/box.proc.tmp"));
    // Six inner faces of two triangles each survive; nothing outside does.
    EXPECT_NE(proc.find("/* numIndexes = */ 36"), std::string::npos) << proc;
}

// Which stages run: the optimiser fixes its own T-junctions (no second pass after its results), an unoptimised
// compile has the T-junction pass alone, and "noTjunc" (which forces noOpt) has neither.
TEST_F(DmapTest, TheTJunctionPassRunsOnceAndOnlyWhereTheOptionsAskForIt) {
    const std::string tjunctions = "----- FixAreaGroupsTjunctions -----\n";
    const std::string optimized = "----- OptimizeAreaGroups Results -----\n";
    const struct {
        const char* options;
        bool optimizes;
        bool fixesAlone;
    } cases[] = {{"", true, false}, {"noOpt", false, true}, {"noTjunc", false, false}};
    for (const auto& c : cases) {
        WriteMap("box", World(HollowBox(ROOM_MIN, ROOM_MAX)) + PointEntity("info_player_start", "p", zkVec3(64, 64, 64)));
        TestHost().common.Clear();
        Dmap(std::string("-v noCM ") + c.options + " box");
        const std::string out = Output();
        const size_t results = out.find(optimized);
        EXPECT_EQ(results != std::string::npos, c.optimizes) << c.options;
        if (c.optimizes) {
            EXPECT_GT(Count(out.substr(0, results), tjunctions), 0) << "the optimiser fixes its own";
            EXPECT_EQ(Count(out.substr(results), tjunctions), 0) << "no second pass after the optimiser\n" << out;
        } else {
            EXPECT_EQ(Count(out, tjunctions), c.fixesAlone ? 1 : 0) << c.options << "\n" << out;
        }
    }
}

TEST_F(DmapTest, AreaPortalSplitsTwoRoomsAndNamesTheFrontArea) {
    WriteMap("two", World(TwoRoomBrushes()) + PointEntity("info_player_start", "p", zkVec3(64, 64, 64)));
    Dmap("noCM two");
    ASSERT_TRUE(HasFile("maps/two.proc")) << Output();
    const std::string proc = File("maps/two.proc");
    EXPECT_TRUE(Printed("    2 areas\n"));
    EXPECT_NE(proc.find("interAreaPortals { /* numAreas = */ 2 /* numIAP = */ 1"), std::string::npos) << proc;
    EXPECT_NE(proc.find("nodes { /* numNodes = */"), std::string::npos);
    // The portal side facing +x is the one that touches the far room first.
    const size_t iap = proc.find("/* iap 0 */ 4 ");
    ASSERT_NE(iap, std::string::npos);
    const std::string line = proc.substr(iap, proc.find('\n', iap) - iap);
    EXPECT_EQ(line.find("( \""), std::string::npos) << "no fade part without fade settings: " << line;
    ASSERT_EQ(dmapGlobals.interAreaPortals.size(), 0u) << "the compile is freed after the run";
}

TEST_F(DmapTest, WithoutClipSidesSidesAreEmittedWhole) {
    WriteMap("clip", World(HollowBox(ROOM_MIN, ROOM_MAX)) + PointEntity("info_player_start", "p", zkVec3(64, 64, 64)));
    // The floor brush's top reaches under the walls to -16; only the whole
    // side has that corner, and only an uncarved side keeps it.
    Dmap("noCM noCarve clip");
    EXPECT_EQ(File("maps/clip.proc").find("( -16 -16 0 "), std::string::npos);
    Dmap("noCM noCarve noClipSides clip");
    EXPECT_NE(File("maps/clip.proc").find("( -16 -16 0 "), std::string::npos);
}

TEST_F(DmapTest, PortalFadeSettingsAreWrittenOnlyWhenSet) {
    WriteMap("fade", World(TwoRoomBrushes("textures/fadeportal")) +
                         PointEntity("info_player_start", "p", zkVec3(64, 64, 64)));
    Dmap("noCM fade");
    const std::string proc = File("maps/fade.proc");
    const size_t iap = proc.find("/* iap 0 */ ");
    ASSERT_NE(iap, std::string::npos) << Output();
    const std::string line = proc.substr(iap, proc.find('\n', iap) - iap);
    const std::string fade = "( \"_black\" 100.00 200.00 )";
    ASSERT_GT(line.size(), fade.size());
    EXPECT_EQ(line.substr(line.size() - fade.size()), fade) << line;
}

TEST_F(DmapTest, LeakWritesTheLineFileAndNoWorldFile) {
    // The east wall is missing.
    std::string brushes = HollowBox(ROOM_MIN, ROOM_MAX);
    const std::string east = BoxBrush(256, -16, 0, 272, 272, 128, "textures/wall");
    brushes.erase(brushes.find(east), east.size());
    WriteMap("leak", World(brushes) + PointEntity("info_player_start", "p", zkVec3(64, 64, 64)));
    AddFile("maps/leak.proc", "old");
    Dmap("leak");
    EXPECT_TRUE(Printed("******* leaked *******")) << Output();
    EXPECT_FALSE(Printed("seconds to create collision map")) << "a leak builds no collision model";
    EXPECT_TRUE(Printed("seconds for dmap\n")) << "the summary is still printed";
    EXPECT_TRUE(Printed("Leak on entity # 1\nEntity classname was: info_player_start\nEntity name was: p\n"));
    ASSERT_TRUE(HasFile("maps/leak.lin"));
    const std::string lin = File("maps/leak.lin");
    EXPECT_EQ(lin.substr(lin.rfind('\n', lin.size() - 2) + 1), "64.000000 64.000000 64.000000\n");
    EXPECT_GE(Count(lin, "\n"), 2);
    EXPECT_EQ(File("maps/leak.proc"), "old") << "a leak writes no world file";

    // The fixed map compiles and the stale leak file goes.
    WriteMap("leak", World(HollowBox(ROOM_MIN, ROOM_MAX)) + PointEntity("info_player_start", "p", zkVec3(64, 64, 64)));
    Dmap("noCM leak");
    EXPECT_FALSE(HasFile("maps/leak.lin"));
    EXPECT_NE(File("maps/leak.proc"), "old");
}

// A brush entity beside the world is compiled as a model of its own, whatever its material: one whose every side is
// see-through has no face to split its space by, and still compiles without a warning into its six faces.
TEST_F(DmapTest, ABrushEntityCompilesIntoItsModelWithoutAWarningSeeThroughOrNot) {
    for (const char* material : {"textures/wall", "textures/glass"}) {
        const std::string field = Entity("\"classname\" \"func_static\"\n\"name\" \"field\"\n\"model\" \"field\"\n",
                                         BoxBrush(96, 96, 0, 160, 160, 64, material));
        WriteMap("field", World(HollowBox(ROOM_MIN, ROOM_MAX)) +
                              PointEntity("info_player_start", "p", zkVec3(32, 32, 64)) + field);
        TestHost().common.Clear();
        Dmap("noCM field");
        EXPECT_FALSE(Printed("node without a volume")) << material << "\n" << Output();
        ASSERT_TRUE(HasFile("maps/field.proc")) << material << "\n" << Output();
        const std::string proc = File("maps/field.proc");
        const size_t model = proc.find("model { /* name = */ \"field\" /* numSurfaces = */ 1 ");
        ASSERT_NE(model, std::string::npos) << material << "\n" << proc;
        EXPECT_NE(proc.find("/* numIndexes = */ 36", model), std::string::npos) << material << "\n" << proc;
    }
}

}  // namespace
