// The world file of the two-room fixture: read back through the collision
// manager's node reader, and compared with the golden file.

#include "tests/mapcompiler/DmapFixture.h"
#include "tests/support/TestEnvironment.h"

namespace {

// The area the point falls into through the written nodes; -1 in solid.
int PointArea(const std::vector<cmProcNode_t>& nodes, const zkVec3& p) {
    int n = 0;
    while (true) {
        const cmProcNode_t& node = nodes[static_cast<size_t>(n)];
        const int child = node.plane.Distance(p) >= 0.0f ? node.children[0] : node.children[1];
        if (child <= 0) {
            return -1 - child;
        }
        n = child;
    }
}

std::string Golden(const char* name) {
    return testenvironment::ReadTestData(std::string("mapcompiler/") + name);
}

class DmapWorldFileTest : public DmapTest {
protected:
    void CompileTwoRooms(const std::string& options) {
        WriteMap("two", World(TwoRoomBrushes()) + PointEntity("info_player_start", "p", zkVec3(64, 64, 64)));
        Dmap(options + " two");
        ASSERT_TRUE(HasFile("maps/two.proc")) << Output();
    }
};

TEST_F(DmapWorldFileTest, NodesPutEachRoomInItsAreaAndWallsInSolid) {
    CompileTwoRooms("noCM");
    ASSERT_TRUE(manager.LoadProcBSP("maps/two"));
    const std::vector<cmProcNode_t>& nodes = zkCollisionModelTestAccess::ProcNodes(manager);
    ASSERT_FALSE(nodes.empty());
    const int west = PointArea(nodes, zkVec3(64, 64, 64));
    const int east = PointArea(nodes, zkVec3(400, 200, 64));
    EXPECT_GE(west, 0);
    EXPECT_GE(east, 0);
    EXPECT_NE(west, east);
    EXPECT_EQ(PointArea(nodes, zkVec3(264, 32, 64)), -1) << "inside the middle wall";
    EXPECT_EQ(PointArea(nodes, zkVec3(100, 100, -8)), -1) << "inside the floor";
    EXPECT_EQ(PointArea(nodes, zkVec3(400, 200, 136)), -1) << "inside the ceiling";
    manager.FreeProcBSP();
}

TEST_F(DmapWorldFileTest, TheCollisionManagerBuildsItsModelAfterTheCompile) {
    CompileTwoRooms("");
    EXPECT_TRUE(Printed("seconds to create collision map\n")) << Output();
    EXPECT_TRUE(HasFile("maps/two.cm")) << Output();
}

TEST_F(DmapWorldFileTest, MatchesTheGoldenFile) {
    CompileTwoRooms("noCM noOpt shadowOpt 0");
    EXPECT_FALSE(Printed("OptimizeEntity")) << "noOpt skips the stage";
    EXPECT_FALSE(Printed("BuildLightShadows")) << "shadowOpt 0 skips the stage";
    const std::string golden = Golden("two_rooms.proc");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(File("maps/two.proc"), golden);
}

// One area of the world with a square and a sliver along its edge whose
// first and last corners sit at one position with different texture
// coordinates: two vertices, one position. The renderer drops such a
// triangle, and so does the world file.
TEST_F(DmapWorldFileTest, ASliverWithTwoCornersAtOnePositionIsLeftOut) {
    const zkMaterial* wall = declManager->FindMaterial("textures/wall");
    auto corner = [](float x, float y, float s) {
        zkDrawVert v = {};
        v.xyz = zkVec3(x, y, 0);
        v.st = zkVec2(s, 0);
        v.normal = zkVec3(0, 0, 1);
        return v;
    };
    areaGroup_t group;
    group.material = wall;
    const zkDrawVert quad[4] = {corner(0, 0, 0), corner(64, 0, 1), corner(64, 64, 1), corner(0, 64, 0)};
    group.triList.push_back({wall, nullptr, {quad[0], quad[1], quad[2]}, {}});
    group.triList.push_back({wall, nullptr, {quad[0], quad[2], quad[3]}, {}});
    group.triList.push_back({wall, nullptr, {quad[0], quad[1], corner(0, 0, 0.5f)}, {}});
    dmapEntity_t& world = dmapGlobals.entities.emplace_back();
    world.primitives.emplace_back();
    world.numAreas = 1;
    world.areas.resize(1);
    world.areas[0].push_back(group);
    zkStr::Copynz(dmapGlobals.mapFileBase, "maps/sliver", sizeof(dmapGlobals.mapFileBase));

    WriteOutputFile();
    const std::string proc = File("maps/sliver.proc");
    EXPECT_NE(proc.find("/* numVerts = */ 5 /* numIndexes = */ 6\n"), std::string::npos) << proc;
    EXPECT_TRUE(Printed("removed 1 degenerate triangles\n")) << Output();
}

// A floor whose texture scale (from the map file) puts its texture
// coordinates past the int range: they are written as the floats they are.
TEST_F(DmapWorldFileTest, TextureCoordinatesPastTheIntRangeAreWrittenWhole) {
    std::string floor = BoxBrush(-16, -16, -16, 272, 272, 0, "textures/floor");
    for (size_t at = floor.find("0.0078125"); at != std::string::npos; at = floor.find("0.0078125", at)) {
        floor.replace(at, 9, "10000000");
    }
    // The hollow box starts with its floor; the scaled floor takes its place.
    const std::string boxFloor = BoxBrush(-16, -16, -16, 272, 272, 0, "textures/wall");
    const std::string walls = HollowBox(ROOM_MIN, ROOM_MAX).substr(boxFloor.size());
    WriteMap("scaled", World(floor + walls) + PointEntity("info_player_start", "p", zkVec3(64, 64, 64)));
    Dmap("noCM scaled");
    const std::string proc = File("maps/scaled.proc");
    const size_t surface = proc.find("\"textures/floor\"");
    ASSERT_NE(surface, std::string::npos) << Output();
    std::istringstream in(proc.substr(surface, proc.find('}', surface) - surface));
    double largest = 0.0;
    for (std::string word; in >> word;) {
        char* end = nullptr;
        const double value = std::strtod(word.c_str(), &end);
        if (end != word.c_str() && *end == '\0') {
            EXPECT_NE(std::fabs(value), 2147483648.0) << word;
            largest = std::max(largest, std::fabs(value));
        }
    }
    EXPECT_EQ(largest, 2560000000.0) << proc.substr(surface, 400);
}

// Two rooms, a pillar in the west room and a named light, at the default
// options: the optimiser runs on every area.
class DmapDefaultCompileTest : public DmapWorldFileTest {
protected:
    std::string CompilePillarRooms() {
        ResetCompilerGlobals();
        const std::string pillar = BoxBrush(96, 96, 0, 160, 160, 128, "textures/wall");
        WriteMap("pillar", World(TwoRoomBrushes() + pillar) +
                               PointEntity("info_player_start", "p", zkVec3(64, 64, 64)) +
                               PointEntity("light", "lamp", zkVec3(200, 200, 64), "\"light_radius\" \"300 300 300\"\n"));
        Dmap("noCM pillar");
        return File("maps/pillar.proc");
    }
    // The sum over all areas of the number the optimiser stage printed
    // after the label.
    int SumOfCounts(const std::string& label) const {
        const std::string all = Output();
        const std::string text = all.substr(all.find("----- OptimizeEntity -----\n"));
        int sum = 0;
        for (size_t at = text.find(label); at != std::string::npos; at = text.find(label, at + 1)) {
            const size_t start = text.rfind('\n', at) + 1;
            sum += std::stoi(text.substr(start, at - start));
        }
        return sum;
    }
};

TEST_F(DmapDefaultCompileTest, OptimisingPrintsFewerTrianglesOutThanIn) {
    const std::string proc = CompilePillarRooms();
    ASSERT_FALSE(proc.empty()) << Output();
    EXPECT_TRUE(Printed("----- OptimizeEntity -----\n"));
    const std::string stage = Output().substr(Output().find("----- OptimizeEntity -----\n"));
    EXPECT_EQ(Count(stage, "----- OptimizeAreaGroups Results -----\n"), 2) << "one per area";
    const int in = SumOfCounts(" tris in\n");
    const int out = SumOfCounts(" tris after final t junction fixing\n");
    EXPECT_GT(in, 0);
    EXPECT_LT(out, in);
}

TEST_F(DmapDefaultCompileTest, RepeatedCompilesAreIdenticalAndMatchTheGoldenFile) {
    const std::string first = CompilePillarRooms();
    const std::string second = CompilePillarRooms();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);
    const std::string golden = Golden("pillar_rooms.proc");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(first, golden);
}

}  // namespace
