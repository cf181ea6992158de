// Test-written maps through the whole compile: what seals a map, what the
// flood skips, and how sides, patches and models become surfaces.

#include "mapcompiler/DmapModels.h"
#include "tests/mapcompiler/DmapFixture.h"

namespace {

// INSIDE lies in the 0..256 room; OUTSIDE is far beyond the east wall, which ends at x = 272.
const zkVec3 INSIDE(64, 64, 64);
const zkVec3 OUTSIDE(1000, 64, 64);

// The index count of the first surface of the material.
int SurfaceIndexes(const std::string& proc, const std::string& material) {
    // The text after the name ties the match to a surface header. If the material is absent,
    // surface is npos, the next search fails as well, and the result is -1, which no real index
    // count can equal.
    const size_t surface = proc.find("\"" + material + "\" /* numVerts = */");
    const std::string key = "/* numIndexes = */ ";
    const size_t at = proc.find(key, surface);
    return surface == std::string::npos || at == std::string::npos ? -1 : atoi(proc.c_str() + at + key.size());
}

// Returns the count as text, up to the next space, or "" when the file has no _area0 model, so a
// missing model fails a comparison with any number.
std::string SurfaceCountOfArea0(const std::string& proc) {
    const std::string key = "\"_area0\" /* numSurfaces = */ ";
    const size_t at = proc.find(key);
    return at == std::string::npos ? ""
                                   : proc.substr(at + key.size(), proc.find(' ', at + key.size()) - at - key.size());
}

TEST_F(DmapTest, WhatSealsAndWhatFloods) {
    const std::string box = World(HollowBox(ROOM_MIN, ROOM_MAX));
    // compiles also decides whether the leak banner is expected, while leakFile stands apart from
    // it. A player whose origin is in a wall gives the banner but no line file, because no flood
    // ever started from an entity.
    struct Case {
        const char* what;
        std::string entities;
        std::string options;
        bool compiles;
        bool leakFile;
        const char* printed;
    };
    // The wall cases put the player at x = -8, in the middle of the west wall (-16..0). The
    // outside entities show what the flood passes over: a noFlood key, even with an empty value, a
    // light with light_start, and a fog light. The last case differs from the light_start one only
    // in the capital of "Light", so the exemption depends on the exact spelling of the classname.
    const Case cases[] = {
        {"player inside", PointEntity("info_player_start", "p", INSIDE), "", true, false, "    1 areas\n"},
        {"only origin in a wall", PointEntity("info_player_start", "p", zkVec3(-8, 64, 64)), "", false, false,
         "no entities in open -- no filling\n"},
        {"in a wall, noFlood", PointEntity("info_player_start", "p", zkVec3(-8, 64, 64)), "noFlood", true, false,
         "noFlood = true\n"},
        {"outside with a noFlood key",
         PointEntity("info_player_start", "p", INSIDE) + PointEntity("info_null", "n", OUTSIDE, "\"noFlood\" \"\"\n"),
         "", true, false, "    1 areas\n"},
        {"a light starting elsewhere",
         PointEntity("info_player_start", "p", INSIDE) +
             PointEntity("light", "l", OUTSIDE, "\"light_start\" \"0 0 1\"\n"),
         "", true, false, "    1 areas\n"},
        {"a fog light",
         PointEntity("info_player_start", "p", INSIDE) +
             PointEntity("light", "l", OUTSIDE, "\"texture\" \"lights/fog\"\n"),
         "", true, false, "    1 areas\n"},
        {"a light in another letter case leaks",
         PointEntity("info_player_start", "p", INSIDE) +
             PointEntity("Light", "l", OUTSIDE, "\"light_start\" \"0 0 1\"\n"),
         "", false, true, "Entity classname was: Light\n"},
    };
    for (const Case& c : cases) {
        TestHost().common.Clear();
        // Without this, a world or leak file from the case before could satisfy or spoil the file
        // checks. It removes the material files too, which is why both are added again before the
        // map.
        TestHost().fileSystem.Clear();
        AddFile("materials/collision.mtr", FIXTURE_MATERIALS);
        AddFile("materials/dmap.mtr", DMAP_MATERIALS);
        WriteMap("f", box + c.entities);
        Dmap("noCM " + c.options + " f");
        EXPECT_EQ(HasFile("maps/f.proc"), c.compiles) << c.what << "\n" << Output();
        EXPECT_EQ(HasFile("maps/f.lin"), c.leakFile) << c.what;
        EXPECT_TRUE(Printed(c.printed)) << c.what << "\n" << Output();
        EXPECT_EQ(Printed("******* leaked *******"), !c.compiles) << c.what;
    }
}

TEST_F(DmapTest, TranslucentWallsDoNotSeal) {
    std::string brushes = HollowBox(ROOM_MIN, ROOM_MAX);
    // Has to match character for character the east wall that HollowBox wrote: x from 256 to 272,
    // y widened by 16 at both ends, z from 0 to 128. If it did not, find would return npos and
    // replace would throw.
    const std::string east = BoxBrush(256, -16, 0, 272, 272, 128, "textures/wall");
    brushes.replace(brushes.find(east), east.size(), BoxBrush(256, -16, 0, 272, 272, 128, "textures/glass"));
    WriteMap("glass", World(brushes) + PointEntity("info_player_start", "p", INSIDE));
    Dmap("noCM glass");
    EXPECT_TRUE(Printed("******* leaked *******"));
    EXPECT_TRUE(HasFile("maps/glass.lin"));
}

TEST_F(DmapTest, BrushEntitiesNeedANameAndLightsToo) {
    const std::string base = World(HollowBox(ROOM_MIN, ROOM_MAX)) + PointEntity("info_player_start", "p", INSIDE);
    // A drawn material: surfaces of a stageless one neither draw nor cast shadows, so they are dropped.
    const std::string crate = BoxBrush(32, 32, 0, 64, 64, 32, "textures/wall");
    // Entities are numbered in map order: the world is 0, the player 1 and this one 2, the number
    // the error reports.
    WriteMap("n", base + Entity("\"classname\" \"func_static\"\n", crate));
    EXPECT_EQ(DmapError("noCM n"), "Entity 2 has surfaces, but no name key");
    // The error must leave neither a finished world file nor the temporary one behind.
    EXPECT_FALSE(HasFile("maps/n.proc"));
    EXPECT_FALSE(HasFile("maps/n.proc.tmp"));

    WriteMap("n",
             base + Entity("\"classname\" \"func_static\"\n\"name\" \"crate\"\n", crate));
    Dmap("noCM n");
    EXPECT_NE(File("maps/n.proc").find("model { /* name = */ \"crate\" /* numSurfaces = */ 1"), std::string::npos);

    WriteMap("n", base + Entity("\"classname\" \"light\"\n\"origin\" \"1 2 3\"\n", ""));
    EXPECT_EQ(DmapError("noCM n"), "Light at (1.000000,2.000000,3.000000) didn't have a name");
    // The same nameless light, now with noPrelight, raises no error, so the name is demanded only
    // where that key is not set.
    WriteMap("n", base + Entity("\"classname\" \"light\"\n\"origin\" \"1 2 3\"\n\"noPrelight\" \"1\"\n", ""));
    EXPECT_EQ(DmapError("noCM n"), "");
    EXPECT_TRUE(dmapGlobals.mapLights.empty());
}

TEST_F(DmapTest, CarvingCutsSidesAtNodePlanesUnlessTheyStayInOneArea) {
    // The room straddles the block plane x = 1024, so the tree has a node
    // there that the floor crosses without leaving the area. The walls do
    // not fragment, so no wall corner splits the floor afterwards.
    auto compile = [this](const char* floorMaterial, const char* options) {
        std::string brushes = HollowBox(zkVec3(512, 0, 0), zkVec3(1600, 256, 128), "textures/nofrag");
        // The same text HollowBox produced for its floor, which is the inside 512..1600 by 0..256
        // widened by 16 units on each side. It is swapped for an identical brush in the material
        // under test, so that the floor can be counted apart from the walls.
        const std::string floor = BoxBrush(496, -16, -16, 1616, 272, 0, "textures/nofrag");
        brushes.replace(brushes.find(floor), floor.size(), BoxBrush(496, -16, -16, 1616, 272, 0, floorMaterial));
        WriteMap("c", World(brushes) + PointEntity("info_player_start", "p", zkVec3(600, 64, 64)));
        Dmap(std::string("noCM ") + options + " c");
        return SurfaceIndexes(File("maps/c.proc"), floorMaterial);
    };
    // A quad is two triangles, or 6 indexes. The cut at x = 1024 leaves two quads, hence 12.
    EXPECT_EQ(compile("textures/floor", "noOpt"), 12) << "cut in two at x = 1024";
    EXPECT_EQ(compile("textures/floor", "noOpt noCarve"), 6) << "one quad";
    // Here floor and walls share one material, so the count covers the whole room: six faces of
    // two triangles are 6 * 2 * 3 = 36, and a single cut anywhere would raise it.
    EXPECT_EQ(compile("textures/nofrag", "noOpt"), 36) << "noFragment keeps every face whole by default";
    EXPECT_EQ(compile("textures/floor", ""), 6) << "the optimiser joins the two halves again";
}

TEST_F(DmapTest, DiscreteSurfacesStayApartAndPatchesJoinTheirArea) {
    std::string brushes = HollowBox(ROOM_MIN, ROOM_MAX);
    // Two GUI panels on the west wall: each side is its own merge group.
    // Discrete surfaces are not snapped, so the first panel keeps its
    // 63.9996 corners for the writer to round.
    brushes += BoxBrush(0, 32, 32, 8, 63.9996f, 64, "textures/gui") + BoxBrush(0, 128, 32, 8, 160, 64, "textures/gui");
    brushes += FlatPatch(32, 64, "textures/floor");
    WriteMap("d", World(brushes) + PointEntity("info_player_start", "p", INSIDE));
    // noOpt keeps the optimiser from changing the surfaces before they are counted.
    Dmap("noCM noOpt d");
    const std::string proc = File("maps/d.proc");
    // Walls, the patch, and one surface per GUI side that faces the room
    // (each panel shows four sides and its face).
    EXPECT_EQ(SurfaceCountOfArea0(proc), std::to_string(2 + 2 * 5)) << proc.substr(0, 200);
    EXPECT_NE(proc.find("\"textures/floor\""), std::string::npos);
    // The panel's 63.9996 must come out as 64. The corner looked for next, (8, 64, 64), can only
    // be the first panel's, since the second begins at y = 128.
    EXPECT_EQ(proc.find("63.999"), std::string::npos);
    EXPECT_NE(proc.find("( 8 64 64 "), std::string::npos);
    EXPECT_NE(proc.find(" 0.0625 "), std::string::npos) << "fractions in their short form";
}

// A model source that knows one model: a 32-unit square of "textures/floor"
// facing up.
class SquareModelSource : public zkDmapModelSource {
public:
    // Every request is recorded, refused ones included. For an unknown name it returns false and
    // leaves the list untouched.
    bool GetSurfaces(const char* name, std::vector<dmapModelSurface_t>& surfaces) override {
        asked.push_back(name);
        if (strcmp(name, "models/square.lwo") != 0) {
            return false;
        }
        dmapModelSurface_t s = FloorSquareSurface();
        surfaces.push_back(s);
        return true;
    }
    std::vector<std::string> asked;
};

TEST_F(DmapTest, InlinedStaticModelsBecomeWorldSurfaces) {
    SquareModelSource source;
    zkDmapModelSource* const saved = dmapModelSource;
    // The global now points at a local object, so it must be put back before that object goes out
    // of scope. This test does so right after the compile, ahead of its checks.
    dmapModelSource = &source;
    const std::string base = World(HollowBox(ROOM_MIN, ROOM_MAX)) + PointEntity("info_player_start", "p", INSIDE);
    // The square's corner (32, 32, 0) turned by 90 degrees becomes (-32, 32, 0), and adding the
    // origin (100, 100, 16) gives the (68, 132, 16) expected in the world file.
    WriteMap("m", base + PointEntity("func_static", "sq", zkVec3(100, 100, 16),
                                     "\"model\" \"models/square.lwo\"\n\"inline\" \"1\"\n\"angle\" \"90\"\n"));
    Dmap("noCM m");
    dmapModelSource = saved;
    const std::string proc = File("maps/m.proc");
    EXPECT_TRUE(Printed("inlining sq.\n"));
    // One surface for the walls and one for the model's "textures/floor".
    EXPECT_EQ(SurfaceCountOfArea0(proc), "2");
    // Turned by 90 degrees about z and moved to the origin.
    EXPECT_NE(proc.find("( 68 132 16 "), std::string::npos) << proc;
    EXPECT_EQ(source.asked.front(), "models/square.lwo");
}

// A patch or an inlined model whose map values put it far past the world's
// bound is dropped like a brush beyond it, also where it would stay uncut
// ("noCarve"); the room compiles without it.
TEST_F(DmapTest, PatchesAndModelsPastTheWorldBoundAreDropped) {
    SquareModelSource source;
    zkDmapModelSource* const saved = dmapModelSource;
    dmapModelSource = &source;
    const std::string base = HollowBox(ROOM_MIN, ROOM_MAX);
    const std::string player = PointEntity("info_player_start", "p", INSIDE);
    // The rotation key scales as well as turns: the square's 32-unit edge becomes about 3.2e31
    // units long, while the origin itself stays inside the room.
    const std::string hugeModel = PointEntity("func_static", "sq", zkVec3(100, 100, 16),
                                              "\"model\" \"models/square.lwo\"\n\"inline\" \"1\"\n"
                                              "\"rotation\" \"1e30 0 0 0 1e30 0 0 0 1e30\"\n");
    const struct {
        const char* what;
        std::string map;
    } cases[] = {
        {"patch", World(base + FlatPatch(1e30f, 64, "textures/floor")) + player},
        {"model", World(base) + player + hugeModel},
    };
    for (const auto& c : cases) {
        // With carving and without it, because the two options take the oversized triangles along
        // different ways and both must drop them.
        for (const char* options : {"noCM noCarve ", "noCM "}) {
            WriteMap("far", c.map);
            TestHost().common.Clear();
            Dmap(std::string(options) + "far");
            const std::string proc = File("maps/far.proc");
            ASSERT_FALSE(proc.empty()) << c.what << " " << options << Output();
            // Only the walls remain. A surviving patch or model would bring "textures/floor" as a
            // second surface, and its huge coordinates would show up as an exponent, which the
            // next check looks for.
            EXPECT_EQ(SurfaceCountOfArea0(proc), "1") << c.what << " " << options << "\n" << proc;
            EXPECT_EQ(proc.find("e+"), std::string::npos) << c.what << " " << options;
        }
    }
    dmapModelSource = saved;
}

TEST_F(DmapTest, AreaGroupsShareTextureOffsetsWithinFiveThousandths) {
    // Built by hand, with a single empty area, so the grouping is tested without running a
    // compile.
    dmapEntity_t entity;
    entity.areas.resize(1);
    const zkMaterial* wall = declManager->FindMaterial("textures/wall");
    // Material, plane argument and second texture vector are the same in each call, so the offset
    // in the first vector alone decides whether a triangle joins an existing group.
    auto add = [&entity, wall](float offset) {
        dmapTri_t tri;
        tri.material = wall;
        const zkVec4 texVec[2] = {zkVec4(1, 0, 0, 0.5f + offset), zkVec4(0, 1, 0, 0.25f)};
        AddTriListToArea(entity, triList_t{tri}, 4, 0, texVec);
    };
    add(0.0f);
    add(0.004f);
    EXPECT_EQ(entity.areas[0].size(), 1u);
    EXPECT_EQ(entity.areas[0].front().triList.size(), 2u);
    // 0.006 is only 0.002 away from the second triangle but more than 0.005 from the first. That
    // it opens a new group shows that a group is compared by the offset it was created with, and
    // does not drift as triangles join.
    add(0.006f);
    EXPECT_EQ(entity.areas[0].size(), 2u);
}

}  // namespace

namespace {

std::string FogLight(const char* name, const zkVec3& origin, float radius) {
    // One radius serves all three axes. The light also gets a name, since a light without one can
    // stop the compile with an error.
    const std::string r = std::to_string(radius);
    return PointEntity("light", name, origin,
                       "\"texture\" \"lights/fog\"\n\"light_radius\" \"" + r + " " + r + " " + r + "\"\n");
}

TEST_F(DmapTest, LightCarvingSplitsGroupsAtTheLightAndCountsItsLights) {
    const std::string base = World(HollowBox(ROOM_MIN, ROOM_MAX)) + PointEntity("info_player_start", "p", INSIDE);
    // The light reaches from x = -16 to 48 and from 32 to 96 on y and z. It therefore touches only
    // a patch in the middle of the west wall, and carving at its bounds has to split that wall
    // into more triangles.
    WriteMap("l", base + FogLight("fog", zkVec3(16, 64, 64), 32));
    Dmap("noCM l");
    const int plain = SurfaceIndexes(File("maps/l.proc"), "textures/wall");
    EXPECT_FALSE(Printed("CarveGroupsByLight")) << "carving is off by default";
    // The map is unchanged, so the larger index count can only come from the option. Only growth
    // is checked, not an exact number, which would depend on how the pieces are triangulated.
    Dmap("noCM lightCarve l");
    EXPECT_TRUE(Printed("----- CarveGroupsByLight -----\n"));
    EXPECT_GT(SurfaceIndexes(File("maps/l.proc"), "textures/wall"), plain);

    std::string lights;
    // One light more than a group can hold. Each stands at the room's centre with a radius of 512,
    // larger than the room, so all of them reach every wall.
    for (int i = 0; i < MAX_GROUP_LIGHTS + 1; i++) {
        lights += FogLight(("fog" + std::to_string(i)).c_str(), zkVec3(128, 128, 64), 512);
    }
    WriteMap("l", base + lights);
    // rfind with position 0 tests for a prefix, which leaves the reported position out of the
    // comparison.
    EXPECT_EQ(DmapError("noCM lightCarve l").rfind("MAX_GROUP_LIGHTS around ", 0), 0u) << Output();
}

TEST_F(DmapTest, AreaPortalBrushWithTwoOpenFacesKeepsTheFirst) {
    // The portal brush stands free in the room: all its faces see open space.
    WriteMap("p", World(HollowBox(ROOM_MIN, ROOM_MAX) + BoxBrush(96, 96, 0, 160, 112, 128, "textures/portal")) +
                      PointEntity("info_player_start", "p", INSIDE));
    Dmap("noCM p");
    // Several open sides are a warning and not an error, so the compile goes on and still writes
    // its world file.
    EXPECT_TRUE(Warned("brush has multiple area portal sides at"));
    EXPECT_TRUE(HasFile("maps/p.proc"));
}

TEST_F(DmapTest, EveryConnectionPastTheTableSizeIsAnError) {
    // A corridor cut by MAX_INTER_AREA_PORTALS + 1 portal slabs.
    const int slabs = MAX_INTER_AREA_PORTALS + 1;
    // Slabs and gaps are each 16 units thick and alternate, with a gap at both ends. Two slabs
    // would need 16 * 5 = 80 units: slabs at 16..32 and 48..64, open cells at 0..16, 32..48 and
    // 64..80.
    const float length = 16.0f * (2 * slabs + 1);
    std::string brushes = HollowBox(zkVec3(0, 0, 0), zkVec3(length, 32, 32));
    // Each slab fills the corridor's whole 32 by 32 section and so joins exactly two cells. That
    // makes one connection per slab, one more than the table holds.
    for (int i = 0; i < slabs; i++) {
        const float x = 16.0f * (2 * i + 1);
        brushes += BoxBrush(x, 0, 0, x + 16, 32, 32, "textures/portal");
    }
    // x = 8 is the middle of the first open cell, clear of the first slab, which starts at 16.
    WriteMap("c", World(brushes) + PointEntity("info_player_start", "p", zkVec3(8, 16, 16)));
    EXPECT_EQ(DmapError("noCM c"), "MAX_INTER_AREA_PORTALS");
}

}  // namespace
