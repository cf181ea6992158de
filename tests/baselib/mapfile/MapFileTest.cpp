/*
 * Reads maps through zkMapFile::Parse and checks the planes, materials, patch points, keys,
 * versions and choice of file that result. Input is either a corpus map registered under maps/ or
 * text written in the test, and BrushOf and PatchOf then fetch a primitive by entity index and
 * primitive index. The tests work through the shared TestHost(): its file system supplies the
 * maps, its cvars switch messages and binary twins, its declaration manager records material
 * lookups and its common object collects output. Inline maps go through ParseError, which returns
 * an empty string on success.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/mapfile/MapFile.h"
#include "tests/baselib/mapfile/MapTestSupport.h"
#include "tests/support/TestHost.h"

using namespace maptest;

namespace {

// Compares exactly, so it suits values that come out without rounding error; computed slopes use
// EXPECT_NEAR instead. Since 0.0f equals -0.0f, the sign of a zero goes unnoticed here.
void ExpectPlane(const zkPlane& plane, float a, float b, float c, float d) {
    EXPECT_EQ(plane.a, a);
    EXPECT_EQ(plane.b, b);
    EXPECT_EQ(plane.c, c);
    EXPECT_EQ(plane.d, d);
}

// Returns the names in the order they were asked for, repeats included, and on the way checks that
// each lookup allowed a default material to be made.
std::vector<std::string> MaterialsAsked() {
    std::vector<std::string> names;
    for (const zkTestDeclManager::MaterialLookup& lookup : TestHost().declManager.materialsAsked) {
        EXPECT_TRUE(lookup.makeDefault);
        names.push_back(lookup.name);
    }
    return names;
}

TEST(MapFileRead, CurrentForm) {
    AddCorpusMap("current.map", 1234);
    zkMapFile map;
    ASSERT_TRUE(map.Parse("maps/current.map"));
    EXPECT_TRUE(map.HasPrimitiveData());
    EXPECT_EQ(map.GetVersion(), 3);
    EXPECT_EQ(map.GetFileTime(), 1234u);
    // The map keeps its name without the extension.
    EXPECT_STREQ(map.GetName(), "maps/current");
    ASSERT_EQ(map.GetNumEntities(), 4);

    const zkMapEntity* world = map.GetEntity(0);
    EXPECT_STREQ(world->epairs.GetString("classname"), "worldspawn");
    EXPECT_STREQ(world->epairs.GetString("message"), "current form");
    ASSERT_EQ(world->GetNumPrimitives(), 2);

    const zkMapBrush* box = BrushOf(map, 0, 0);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->GetNumSides(), 6);
    // A plane holds the points where a*x + b*y + c*z + d is 0, so (0, 0, 1, -64) is the face at z
    // = 64.
    ExpectPlane(box->GetSide(0)->plane, 0, 0, 1, -64);
    ExpectPlane(box->GetSide(5)->plane, 1, 0, 0, -64);
    // 0.0078125 is 1/128 and, like 0.5 and 0.25, exact in binary, so comparing for equality is
    // sound.
    EXPECT_EQ(box->GetSide(1)->textureMatrix[0], zkVec3(0.0078125f, 0, 0.5f));
    EXPECT_EQ(box->GetSide(1)->textureMatrix[1], zkVec3(0, 0.0078125f, 0.25f));
    EXPECT_STREQ(box->GetSide(0)->material, "textures/base/floor");
    EXPECT_STREQ(box->GetSide(2)->material, "textures/base/wall");
    EXPECT_EQ(box->GetSide(0)->origin, zkVec3(0, 0, 0));
    // This brush has no keys of its own, while the next one does; keys must not leak from one
    // brush to another.
    EXPECT_EQ(box->epairs.GetNumPairs(), 0);

    const zkMapBrush* trim = BrushOf(map, 0, 1);
    ASSERT_NE(trim, nullptr);
    ASSERT_EQ(trim->GetNumSides(), 2);
    EXPECT_STREQ(trim->epairs.GetString("detail"), "1");
    EXPECT_STREQ(trim->epairs.GetString("surfaceParm"), "nonsolid");
    // 0.6 and 0.8 have no exact float, so equality asks that the reader round the text just as the
    // compiler rounds the literals.
    ExpectPlane(trim->GetSide(0)->plane, 0.6f, 0, 0.8f, -96.5f);
    EXPECT_STREQ(trim->GetSide(1)->material, "caulk");
    EXPECT_EQ(trim->GetSide(1)->textureMatrix[0], zkVec3(0.015625f, 0, -0.125f));

    // Every side's material is asked for as read, creating defaults.
    const std::vector<std::string> expected = {
        "textures/base/floor", "textures/base/floor", "textures/base/wall", "textures/base/wall",
        "textures/base/wall",  "textures/base/wall",  "textures/base/trim", "caulk",
    };
    // Six sides of the box and two of the trim give eight lookups, with repeated names asked for
    // again. The door patch's material is not among them.
    EXPECT_EQ(MaterialsAsked(), expected);

    const zkMapEntity* light = map.GetEntity(2);
    EXPECT_EQ(light->GetNumPrimitives(), 0);
    EXPECT_STREQ(light->epairs.GetString("_color"), "1 0.5 0.25");

    // The patch's control points are relative to the entity origin.
    const zkMapPatch* door = PatchOf(map, 3, 0);
    // This entity's origin is "256 0 0", which the reader subtracts from the points: x = 32 below
    // stands for 288 in the file.
    ASSERT_NE(door, nullptr);
    EXPECT_STREQ(door->GetMaterial(), "textures/base/door");
    EXPECT_EQ(door->GetWidth(), 3);
    EXPECT_EQ(door->GetHeight(), 3);
    EXPECT_TRUE(door->GetExplicitlySubdivided());
    EXPECT_EQ(door->GetHorizontalSubdivisions(), 4);
    EXPECT_EQ(door->GetVerticalSubdivisions(), 2);
    ASSERT_EQ(door->GetNumVertices(), 9);
    // Column 1, row 2 is vertex 1 + 2 * 3.
    EXPECT_EQ((*door)[7].xyz, zkVec3(32, 32, 64));
    EXPECT_EQ((*door)[7].st, zkVec2(0.5f, 1));
    // Vertices are stored row by row, so index 2 is the last column of row 0.
    EXPECT_EQ((*door)[2].xyz, zkVec3(64, 0, 0));
    // Reading leaves the normals at zero.
    EXPECT_EQ((*door)[7].normal, zkVec3(0, 0, 0));
}

// In this form a side is given by three points and the plane has to be computed, and the material
// names in the file lack the "textures/" prefix.
TEST(MapFileRead, VersionOnePointFormWithFlags) {
    AddCorpusMap("version1.map");
    zkMapFile map;
    ASSERT_TRUE(map.Parse("maps/version1.map"));
    EXPECT_EQ(map.GetVersion(), 1);
    ASSERT_EQ(map.GetNumEntities(), 2);

    const zkMapBrush* brush = BrushOf(map, 0, 0);
    ASSERT_NE(brush, nullptr);
    ASSERT_EQ(brush->GetNumSides(), 3);
    // n = (p0 - p1) x (p2 - p1), d = -(p1 . n).
    ExpectPlane(brush->GetSide(0)->plane, 0, 0, -1, 64);
    // Reversing the order of the three points flips the normal, which is how the bottom face at z
    // = 0 comes to point the other way from the side before it.
    ExpectPlane(brush->GetSide(1)->plane, 0, 0, 1, 0);
    const zkPlane& slope = brush->GetSide(2)->plane;
    // The normal is scaled to unit length, which may round, hence the tolerance for a, c and d; b
    // stays exactly zero.
    EXPECT_NEAR(slope.a, 0.8f, 1e-6f);
    EXPECT_EQ(slope.b, 0.0f);
    EXPECT_NEAR(slope.c, -0.6f, 1e-6f);
    EXPECT_NEAR(slope.d, 0.0f, 1e-5f);
    // Versions below 2 store the prefix; the declaration manager gets the
    // name as read. The flag tokens were skipped.
    EXPECT_STREQ(brush->GetSide(0)->material, "textures/base/floor");
    EXPECT_STREQ(brush->GetSide(2)->material, "textures/base/slope");

    const zkMapPatch* pipe = PatchOf(map, 0, 1);
    ASSERT_NE(pipe, nullptr);
    EXPECT_STREQ(pipe->GetMaterial(), "textures/base/pipe");
    // A patch without explicit subdivisions reports 0 for both counts.
    EXPECT_FALSE(pipe->GetExplicitlySubdivided());
    EXPECT_EQ(pipe->GetHorizontalSubdivisions(), 0);
    EXPECT_EQ((*pipe)[1 + 2 * 3].xyz, zkVec3(8, 8, 16));

    // The door's planes are relative to its origin; each side keeps the origin.
    const zkMapBrush* door = BrushOf(map, 1, 0);
    ASSERT_NE(door, nullptr);
    ASSERT_EQ(door->GetNumSides(), 2);
    // The two planes lie at x = 0 and x = 64 relative to the origin, which is x = 100 and x = 164
    // in the world. Adding the side's origin gives the world position back.
    ExpectPlane(door->GetSide(0)->plane, -1, 0, 0, 0);
    ExpectPlane(door->GetSide(1)->plane, 1, 0, 0, -64);
    EXPECT_EQ(door->GetSide(1)->origin, zkVec3(100, 0, 0));
    EXPECT_STREQ(door->GetSide(1)->material, "textures/base/door");

    // Three sides of the first brush and two of the door make five lookups. The names lack the
    // prefix that the stored materials carry, and the pipe patch again causes none.
    const std::vector<std::string> expected = {"base/floor", "base/floor", "base/slope", "base/door", "base/door"};
    EXPECT_EQ(MaterialsAsked(), expected);
}

// From version 2 on the material is stored as written, so no "textures/" is put in front.
TEST(MapFileRead, VersionTwoKeepsMaterialsAndSkipsFlags) {
    AddCorpusMap("version2.map");
    zkMapFile map;
    ASSERT_TRUE(map.Parse("maps/version2.map"));
    EXPECT_EQ(map.GetVersion(), 2);
    const zkMapBrush* brush = BrushOf(map, 0, 0);
    ASSERT_NE(brush, nullptr);
    ASSERT_EQ(brush->GetNumSides(), 2);
    ExpectPlane(brush->GetSide(0)->plane, 0, 0, 1, -8);
    EXPECT_STREQ(brush->GetSide(1)->material, "base/ceiling");
    const zkMapPatch* grate = PatchOf(map, 0, 1);
    ASSERT_NE(grate, nullptr);
    EXPECT_STREQ(grate->GetMaterial(), "base/grate");
    EXPECT_EQ(grate->GetWidth(), 3);
    EXPECT_EQ(grate->GetHeight(), 5);
    // With width 3 and height 5, index 13 is the middle column of the last row; mixing up width
    // and height would land on another point.
    EXPECT_EQ((*grate)[1 + 4 * 3].xyz, zkVec3(8, 32, 4));
    EXPECT_EQ((*grate)[1 + 4 * 3].st, zkVec2(0.5f, 1));
}

// The sides stand directly in the brush here, without a form word, and the planes again come from
// three points.
TEST(MapFileRead, OldestBrushForm) {
    AddCorpusMap("z5.map");
    zkMapFile map;
    ASSERT_TRUE(map.Parse("maps/z5.map"));
    ASSERT_EQ(map.GetNumEntities(), 2);
    const zkMapBrush* rock = BrushOf(map, 0, 0);
    ASSERT_NE(rock, nullptr);
    ASSERT_EQ(rock->GetNumSides(), 2);
    ExpectPlane(rock->GetSide(0)->plane, 0, 0, -1, 32);
    ExpectPlane(rock->GetSide(1)->plane, 0, 0, 1, 0);
    EXPECT_STREQ(rock->GetSide(0)->material, "textures/base/rock");
    EXPECT_EQ(rock->GetSide(1)->textureMatrix[0], zkVec3(0.03125f, 0, 0));
    EXPECT_EQ(rock->GetSide(1)->textureMatrix[1], zkVec3(0, 0.03125f, 0));
    const zkMapBrush* ice = BrushOf(map, 1, 0);
    ASSERT_NE(ice, nullptr);
    // The plane is z = 16 relative to the origin at z = 16, so the face lies at z = 32 in the
    // world.
    ExpectPlane(ice->GetSide(0)->plane, 0, 0, -1, 16);
    EXPECT_EQ(ice->GetSide(0)->origin, zkVec3(0, 0, 16));
    // This form asks the declaration manager nothing.
    EXPECT_TRUE(TestHost().declManager.materialsAsked.empty());
}

// The form word decides how the lines after it are read, so each case pairs a word with the body
// it should select and checks a value that tells the readings apart.
TEST(MapFileRead, FormWordsMatchByPrefixIgnoringCase) {
    struct Case {
        const char* formWord;
        const char* body;
        int type;
        float planeD;  // brushes: the first side's d
    };
    // The plane is written out, so d arrives as -8.
    const char* planeBody = "{\n( 0 0 1 -8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"m\"\n}\n";
    // The three points lie at z = 8. With n = (p0 - p1) x (p2 - p1), (-8, 0, 0) x (-8, 8, 0) is
    // (0, 0, -64), scaled to (0, 0, -1), and d = 8. The sign of d thus shows whether a plane or
    // points were read.
    const char* pointBody = "{\n( 0 0 8 ) ( 8 0 8 ) ( 0 8 8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"m\"\n}\n";
    const char* patch5 = "{\n\"m\"\n( 1 1 0 0 0 )\n( ( ( 1 2 3 0 0 ) ) )\n}\n";
    // The two extra numbers, 2 and 3, are the explicit subdivisions; with the five-number form
    // they would not be expected.
    const char* patch7 = "{\n\"m\"\n( 1 1 2 3 0 0 0 )\n( ( ( 1 2 3 0 0 ) ) )\n}\n";
    // Of the brush words, those starting with brushDef2 or brushDef3 take planes and the rest take
    // points. Of the patch words, patchDef3 takes seven numbers and the others five.
    const Case cases[] = {
        {"BRUSHDEF3", planeBody, MAP_PRIMITIVE_BRUSH, -8},
        {"brushdef2", planeBody, MAP_PRIMITIVE_BRUSH, -8},
        {"brushDef", pointBody, MAP_PRIMITIVE_BRUSH, 8},
        {"BrushAnything", pointBody, MAP_PRIMITIVE_BRUSH, 8},
        {"patchDef2", patch5, MAP_PRIMITIVE_PATCH, 0},
        {"patchWhatever", patch5, MAP_PRIMITIVE_PATCH, 0},
        {"PATCHDEF3", patch7, MAP_PRIMITIVE_PATCH, 0},
    };
    for (const Case& c : cases) {
        // Each pass replaces the same file and reads it into a new map, so nothing carries over
        // from the case before.
        TestHost().fileSystem.AddFile("maps/form.map", std::string("Version 3\n{\n{\n") + c.formWord + "\n" +
                                                           c.body + "}\n}\n");
        zkMapFile map;
        ASSERT_EQ(ParseError(map, "maps/form.map"), "") << c.formWord;
        ASSERT_EQ(map.GetNumEntities(), 1);
        ASSERT_EQ(map.GetEntity(0)->GetNumPrimitives(), 1);
        const zkMapPrimitive* primitive = map.GetEntity(0)->GetPrimitive(0);
        ASSERT_EQ(primitive->GetType(), c.type) << c.formWord;
        if (c.type == MAP_PRIMITIVE_BRUSH) {
            EXPECT_EQ(BrushOf(map, 0, 0)->GetSide(0)->plane.d, c.planeD) << c.formWord;
        } else {
            const zkMapPatch* patch = PatchOf(map, 0, 0);
            // This compares pointers, not text, which works because the table holds the very
            // pointer stored in patch7.
            EXPECT_EQ(patch->GetExplicitlySubdivided(), c.body == patch7) << c.formWord;
            EXPECT_EQ((*patch)[0].xyz, zkVec3(1, 2, 3));
        }
    }
}

// An empty pair of braces still counts as a primitive of the entity. With no sides to contribute,
// its checksum stays 0.
TEST(MapFileRead, BracesAloneGiveABrushWithoutSides) {
    TestHost().fileSystem.AddFile("maps/empty.map", "{\n\"classname\" \"func_wall\"\n{\n}\n}\n");
    zkMapFile map;
    ASSERT_EQ(ParseError(map, "maps/empty.map"), "");
    ASSERT_EQ(map.GetEntity(0)->GetNumPrimitives(), 1);
    const zkMapBrush* brush = BrushOf(map, 0, 0);
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->GetNumSides(), 0);
    EXPECT_EQ(brush->GeometryChecksum(), 0u);
}

TEST(MapFileRead, KeyValueLinesAndOrigins) {
    // A value on the next line is empty and its token becomes the next key;
    // "origin" moves the primitives that follow it; missing numbers are 0.
    TestHost().fileSystem.AddFile("maps/keys.map",
                                  "Version 3\n"
                                  "{\n"
                                  "\"classname\" \"func_static\"\n"
                                  "\"lonely\"\n"
                                  "\"next\" \"value\" \n"
                                  "\"trailing  \" \"spaces  \"\n"
                                  "{\n patchDef2\n {\n \"m\"\n ( 1 1 0 0 0 )\n ( ( ( 10 20 30 0 0 ) ) )\n }\n}\n"
                                  "\"origin\" \"10 20\"\n"
                                  "{\n patchDef2\n {\n \"m\"\n ( 1 1 0 0 0 )\n ( ( ( 10 20 30 0 0 ) ) )\n }\n}\n"
                                  "\"origin\" \"1 2 3\"\n"
                                  "{\n brushDef\n {\n"
                                  "  ( 0 0 8 ) ( 8 0 8 ) ( 0 8 8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"m\"\n }\n}\n"
                                  "}\n");
    zkMapFile map;
    ASSERT_EQ(ParseError(map, "maps/keys.map"), "");
    const zkMapEntity* entity = map.GetEntity(0);
    const zkDictPair* lonely = entity->epairs.FindKey("lonely");
    ASSERT_NE(lonely, nullptr);
    // The key is stored with an empty value, and "next" on the following line keeps its own value.
    EXPECT_STREQ(lonely->GetValue(), "");
    EXPECT_STREQ(entity->epairs.GetString("next"), "value");
    // Spaces at the end of both key and value are cut off, so the lookup uses the bare key.
    EXPECT_STREQ(entity->epairs.GetString("trailing"), "spaces");
    // A repeated key keeps its last value, although the earlier origin was in force for the second
    // patch.
    EXPECT_STREQ(entity->epairs.GetString("origin"), "1 2 3");
    ASSERT_EQ(entity->GetNumPrimitives(), 3);
    // No origin has been read before the first patch, so its point stays as written.
    EXPECT_EQ((*PatchOf(map, 0, 0))[0].xyz, zkVec3(10, 20, 30));
    // "10 20" counts as (10, 20, 0), which leaves (0, 0, 30).
    EXPECT_EQ((*PatchOf(map, 0, 1))[0].xyz, zkVec3(0, 0, 30));
    const zkMapBrush* brush = BrushOf(map, 0, 2);
    EXPECT_EQ(brush->GetSide(0)->origin, zkVec3(1, 2, 3));
    // The points lie at z = 8 in the file and at z = 5 once the origin's 3 is taken off, so d is 5
    // instead of 8.
    ExpectPlane(brush->GetSide(0)->plane, 0, 0, -1, 5);
}

// Keys and primitives take effect in the order they are read, so it matters where the classname
// stands.
TEST(MapFileRead, WorldspawnPrimitivesIgnoreOrigins) {
    TestHost().fileSystem.AddFile("maps/world.map",
                                  "{\n"
                                  "\"origin\" \"0 0 100\"\n"
                                  "{\n patchDef2\n {\n m\n ( 1 1 0 0 0 )\n ( ( ( 0 0 0 0 0 ) ) )\n }\n}\n"
                                  "\"classname\" \"WorldSpawn\"\n"
                                  "{\n patchDef2\n {\n m\n ( 1 1 0 0 0 )\n ( ( ( 0 0 0 0 0 ) ) )\n }\n}\n"
                                  "\"origin\" \"0 0 50\"\n"
                                  "{\n patchDef2\n {\n m\n ( 1 1 0 0 0 )\n ( ( ( 0 0 0 0 0 ) ) )\n }\n}\n"
                                  "}\n");
    zkMapFile map;
    ASSERT_EQ(ParseError(map, "maps/world.map"), "");
    // The class is not yet known at this point, so the origin is still subtracted: 0 - 100 = -100.
    EXPECT_EQ((*PatchOf(map, 0, 0))[0].xyz, zkVec3(0, 0, -100));
    // Once the class is worldspawn, in whatever case it is written, the origin drops out, and the
    // later "0 0 50" does not bring it back.
    EXPECT_EQ((*PatchOf(map, 0, 1))[0].xyz, zkVec3(0, 0, 0));
    EXPECT_EQ((*PatchOf(map, 0, 2))[0].xyz, zkVec3(0, 0, 0));
    // Without a version header the map counts as version 1, hence the prefix.
    EXPECT_STREQ(PatchOf(map, 0, 0)->GetMaterial(), "textures/m");
}

// Points on one line, or points that coincide, give a zero cross product and so no normal; the
// reader falls back to (0, 0, -1).
TEST(MapFileRead, CollinearPointsGiveTheDownPlane) {
    TestHost().fileSystem.AddFile("maps/line.map",
                                  "Version 3\n{\n{\n brushDef\n {\n"
                                  "  ( 0 0 0 ) ( 1 1 1 ) ( 2 2 2 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"m\"\n"
                                  "  ( 5 5 5 ) ( 5 5 5 ) ( 9 9 9 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"m\"\n }\n}\n}\n");
    zkMapFile map;
    ASSERT_EQ(ParseError(map, "maps/line.map"), "");
    for (int side = 0; side < 2; side++) {
        const zkPlane& plane = BrushOf(map, 0, 0)->GetSide(side)->plane;
        // The distance is a fixed 0 as well: computed from p1 = (5, 5, 5), the second side would
        // have d = 5.
        ExpectPlane(plane, 0, 0, -1, 0);
        // ExpectPlane accepts -0.0f, so the sign is checked separately.
        EXPECT_FALSE(std::signbit(plane.d));
    }
}

TEST(MapFileRead, VersionHeaderValues) {
    struct Case {
        const char* header;
        int version;
        const char* material;
    };
    // No header at all means version 1, while a header whose number is missing or is a word gives
    // 0. Both are below 2 and therefore add the prefix to the material.
    const Case cases[] = {
        {"", 1, "textures/m"},
        {"Version 2\n", 2, "m"},
        {"Version 3\n", 3, "m"},
        {"Version three\n", 0, "textures/m"},
        {"Version\n", 0, "textures/m"},
    };
    for (const Case& c : cases) {
        // The body uses the plane form under each header, which shows that the form word, not the
        // version, selects how a side is read.
        TestHost().fileSystem.AddFile("maps/v.map", std::string(c.header) +
                                                        "{\n{\n brushDef3\n {\n"
                                                        "  ( 0 0 1 0 ) ( ( 1 0 0 ) ( 0 1 0 ) ) m\n }\n}\n}\n");
        zkMapFile map;
        ASSERT_EQ(ParseError(map, "maps/v.map"), "") << c.header;
        EXPECT_EQ(map.GetVersion(), c.version) << c.header;
        EXPECT_STREQ(BrushOf(map, 0, 0)->GetSide(0)->material, c.material) << c.header;
    }
}

TEST(MapFileRead, FindEntityByNameIgnoringCase) {
    AddCorpusMap("current.map");
    zkMapFile map;
    ASSERT_TRUE(map.Parse("maps/current.map"));
    // The name is matched without regard to case, whereas the result is the same entity object
    // that GetEntity returns.
    EXPECT_EQ(map.FindEntity("LIGHT_1"), map.GetEntity(2));
    EXPECT_EQ(map.FindEntity("door"), map.GetEntity(3));
    // The empty name finds the first entity without a "name" key.
    EXPECT_EQ(map.FindEntity(""), map.GetEntity(0));
    EXPECT_EQ(map.FindEntity("nobody"), nullptr);
}

TEST(MapFileRead, RegionFileIsPreferredUnlessIgnored) {
    TestHost().fileSystem.AddFile("maps/r.map", "{\n\"classname\" \"from_map\"\n}\n");
    TestHost().fileSystem.AddFile("maps/r.reg", "{\n\"classname\" \"from_region\"\n}\n");
    zkMapFile map;
    // The region file wins even though the call names the .map file.
    ASSERT_TRUE(map.Parse("maps/r.map"));
    EXPECT_STREQ(map.GetEntity(0)->epairs.GetString("classname"), "from_region");
    // The second argument turns the region file off. The name may also come without an extension,
    // and .map is then added.
    ASSERT_TRUE(map.Parse("maps/r", true));
    EXPECT_STREQ(map.GetEntity(0)->epairs.GetString("classname"), "from_map");
    // OS paths reach the file system as such.
    ASSERT_TRUE(map.Parse("/test/maps/r.map", true, true));
    EXPECT_STREQ(map.GetEntity(0)->epairs.GetString("classname"), "from_map");
    // Each file opened by the parses above must be closed again, whichever one was chosen.
    EXPECT_EQ(TestHost().fileSystem.OpenFileCount(), 0);
}

// A '.' in a folder or inside the file's base name is not the extension:
// the map, its region file and its export file are found beside each other,
// never beside a map of a shorter name.
TEST(MapFileRead, DotsInNamesAreNoExtensions) {
    struct Case {
        const char* fileName;  // as handed to Parse
        const char* base;      // the name the map keeps
        const char* decoy;     // what cutting at a wrong '.' would reach
    };
    const Case cases[] = {
        {"maps/v1.0/arena.map", "maps/v1.0/arena", "maps/v1"},
        {"maps/test.v2.map", "maps/test.v2", "maps/test"},
        {"maps/v1.0/plain", "maps/v1.0/plain", "maps/v1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        const std::string base = c.base;
        const std::string decoy = c.decoy;
        // The cases need different base names, because the .reg file added at the end of a pass
        // stays in the file system and would win in a later pass with the same base.
        TestHost().fileSystem.AddFile(base + ".map", "{\n\"classname\" \"worldspawn\"\n}\n");
        TestHost().fileSystem.AddFile(base + ".export", "{\n\"name\" \"from_export\"\n}\n");
        TestHost().fileSystem.AddFile(decoy + ".reg", "{\n\"classname\" \"decoy_region\"\n}\n");
        TestHost().fileSystem.AddFile(decoy + ".map", "{\n\"classname\" \"decoy_map\"\n}\n");
        TestHost().fileSystem.AddFile(decoy + ".export", "{\n\"name\" \"decoy_export\"\n}\n");

        zkMapFile map;
        ASSERT_EQ(ParseError(map, c.fileName), "");
        EXPECT_STREQ(map.GetName(), c.base);
        // One entity comes from the map and one from its export file, so the count also shows that
        // the export file was found.
        ASSERT_EQ(map.GetNumEntities(), 2);
        EXPECT_STREQ(map.GetEntity(0)->epairs.GetString("classname"), "worldspawn");
        EXPECT_STREQ(map.GetEntity(1)->epairs.GetString("name"), "from_export");
        EXPECT_FALSE(map.NeedsReload());

        // The region file of the same name wins when there is one.
        TestHost().fileSystem.AddFile(base + ".reg", "{\n\"classname\" \"region\"\n}\n");
        // The parse runs on the same map object, so the region's entity also has to replace the
        // worldspawn read before.
        ASSERT_EQ(ParseError(map, c.fileName), "");
        EXPECT_STREQ(map.GetEntity(0)->epairs.GetString("classname"), "region");
    }
}

// A failed open still changes the name and clears the primitive data flag, but keeps the old
// entities and checksum. Callers must go by the return value, since the entity count looks like
// that of a loaded map.
TEST(MapFileRead, MissingFileLeavesTheEntities) {
    AddCorpusMap("z5.map");
    zkMapFile map;
    ASSERT_TRUE(map.Parse("maps/z5.map"));
    const uint32_t checksum = map.GetGeometryChecksum();
    EXPECT_FALSE(map.Parse("maps/absent.map"));
    EXPECT_STREQ(map.GetName(), "maps/absent");
    EXPECT_FALSE(map.HasPrimitiveData());
    EXPECT_EQ(map.GetNumEntities(), 2);
    EXPECT_EQ(map.GetGeometryChecksum(), checksum);
    // A missing file produces neither output nor a warning; reporting it is left to the caller.
    EXPECT_TRUE(TestHost().common.lines.empty());
    EXPECT_TRUE(TestHost().common.warnings.empty());
}

TEST(MapFileRead, SecondParseReplacesTheEntities) {
    AddCorpusMap("current.map");
    AddCorpusMap("z5.map");
    zkMapFile map;
    ASSERT_TRUE(map.Parse("maps/current.map"));
    ASSERT_TRUE(map.Parse("maps/z5.map"));
    // The first map had four entities and version 3. Two entities and version 1 show that nothing
    // was appended and that the version was set anew for a file without a header.
    ASSERT_EQ(map.GetNumEntities(), 2);
    EXPECT_STREQ(map.GetEntity(1)->epairs.GetString("classname"), "func_wall");
    EXPECT_EQ(map.GetVersion(), 1);
}

TEST(MapFileRead, DeveloperMessages) {
    AddCorpusMap("z5.map");
    TestHost().cvarSystem.Set("developer", "1");
    {
        // The inner block ends the map's life before the last check, because the second message is
        // printed by the destructor.
        zkMapFile map;
        ASSERT_TRUE(map.Parse("maps/z5.map"));
        EXPECT_EQ(TestHost().common.Output(), "^2loaded .map file ^0maps/z5.map\n");
    }
    // The loading message shows the file name with its extension, the closing one the map's stored
    // name without it.
    EXPECT_EQ(TestHost().common.Output(), "^2loaded .map file ^0maps/z5.map\n^2done with .map file ^0maps/z5\n");
}

TEST(MapFileRead, BinaryTwinGivesTheSameMap) {
    // A binary token twin has no lines: every token counts as on the same
    // line, and the version 3 reader does not look for flags.
    AddCorpusMap("current.map");
    // With this cvar on, parsing the text also writes the twin, maps/current.mapc, which the
    // second half of the test reads.
    TestHost().cvarSystem.Set("com_binaryWrite", "1");
    zkMapFile text;
    ASSERT_TRUE(text.Parse("maps/current.map"));
    ASSERT_TRUE(TestHost().fileSystem.HasFile("maps/current.mapc"));

    TestHost().cvarSystem.Set("com_binaryWrite", "0");
    TestHost().cvarSystem.Set("com_binaryRead", "1");
    // The text is replaced by something that is no map, so a correct result can come only from the
    // twin.
    TestHost().fileSystem.AddFile("maps/current.map", "this text is not read", 1);
    zkMapFile binary;
    ASSERT_TRUE(binary.Parse("maps/current.map"));
    // The map read from text is the reference, so the test compares the two readings instead of
    // repeating the values checked in CurrentForm.
    ASSERT_EQ(binary.GetNumEntities(), text.GetNumEntities());
    EXPECT_EQ(binary.GetGeometryChecksum(), text.GetGeometryChecksum());
    // The pairs of an entity and of a brush have to survive as well, since the geometry checksum
    // alone would not show a lost "origin" or "detail" string.
    EXPECT_STREQ(binary.GetEntity(3)->epairs.GetString("origin"), "256 0 0");
    EXPECT_STREQ(BrushOf(binary, 0, 1)->epairs.GetString("detail"), "1");
}

}  // namespace
