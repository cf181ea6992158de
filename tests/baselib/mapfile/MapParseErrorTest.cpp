/*
 * Feeds malformed map text to zkMapFile and checks the error text and what the map still holds
 * afterwards. In the table-driven tests the bad text follows a complete first entity, which must
 * survive while the entity being read is dropped. Messages are mostly compared by their ending,
 * because the lexer puts file and line in front. Patch info rows get tests of their own:
 * impossible sizes are refused, fractions are truncated, and a large claimed grid must not be
 * allocated before its points are read.
 */
#include <gtest/gtest.h>

#include <string>

#include "baselib/mapfile/MapFile.h"
#include "tests/baselib/mapfile/MapTestSupport.h"
#include "tests/support/LargestAllocation.h"
#include "tests/support/TestHost.h"

using namespace maptest;

namespace {

// A complete first entity, so every case shows that it is kept.
const std::string GOOD_ENTITY =
    "{\n"
    "\"classname\" \"worldspawn\"\n"
    "{\n brushDef3\n {\n  ( 0 0 1 0 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"m\"\n }\n}\n"
    "{\n patchDef2\n {\n \"m\"\n ( 1 1 0 0 0 )\n ( ( ( 1 2 3 0 0 ) ) )\n }\n}\n"
    "}\n";

// The start of a second entity that already owns a brush and a patch, so
// the failing entity has built something that must be released.
const std::string BUILT_PRIMITIVES =
    "{\n"
    "\"classname\" \"func_static\"\n"
    "{\n brushDef3\n {\n  ( 0 0 1 0 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"m\"\n }\n}\n"
    "{\n patchDef3\n {\n \"m\"\n ( 3 1 2 2 0 0 0 )\n ( ( ( 1 2 3 0 0 ) ) ( ( 1 2 3 0 0 ) ) ( ( 1 2 3 0 0 ) ) )\n }\n}\n";

// One table row; the test prints what on a failure, since the rows share a single test and a
// single file path.
struct ErrorCase {
    const char* what;
    std::string text;      // after the good entity
    const char* message;   // the end of the error text; the lexer frames it with file and line
};

TEST(MapFileErrors, SyntaxErrorKeepsTheEntitiesBeforeIt) {
    // Several rows pin down the grammar. A version 3 side ends at its material, so a following 0
    // is taken as the start of the next item. A brush value must be quoted and stand on the line
    // of its key, and a material on the line of its side. After a brush pair the parser wants
    // another key or a side, so a closing brace is an error there.
    const ErrorCase cases[] = {
        {"flags after a version 3 material",
         BUILT_PRIMITIVES + "{\n brushDef3\n {\n  ( 0 0 1 0 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"m\" 0 0 0\n }\n}\n}\n",
         "zkMapBrush::Parse: unexpected 0, expected ( or epair key string"},
        {"stray token between entities", "\"stray\"\n", "zkMapEntity::Parse: { not found, found stray"},
        {"end inside the entity", BUILT_PRIMITIVES, "zkMapEntity::Parse: EOF without closing brace"},
        {"end after an opening brace", "{\n", "zkMapEntity::Parse: EOF without closing brace"},
        {"end after a primitive's brace", BUILT_PRIMITIVES + "{\n", "zkMapEntity::Parse: unexpected EOF"},
        {"end inside a brush", BUILT_PRIMITIVES + "{\n brushDef3\n {\n  ( 0 0 1 0 ) ( ( 1 0 0 ) ( 0 1 0 ) ) m\n",
         "zkMapBrush::Parse: unexpected EOF"},
        {"unquoted brush key", BUILT_PRIMITIVES + "{\n brushDef3\n {\n  detail \"1\"\n }\n}\n}\n",
         "zkMapBrush::Parse: unexpected detail, expected ( or epair key string"},
        {"brush value on the next line", BUILT_PRIMITIVES + "{\n brushDef3\n {\n  \"detail\"\n \"1\"\n }\n}\n}\n",
         "zkMapBrush::Parse: expected epair value string not found"},
        {"unquoted brush value", BUILT_PRIMITIVES + "{\n brushDef3\n {\n  \"detail\" 1\n }\n}\n}\n",
         "zkMapBrush::Parse: expected epair value string not found"},
        {"brush pair before the closing brace",
         BUILT_PRIMITIVES + "{\n brushDef3\n {\n  \"detail\" \"1\"\n }\n}\n}\n",
         "zkMapBrush::Parse: unexpected }, expected ( or epair key string"},
        {"material on the next line",
         BUILT_PRIMITIVES + "{\n brushDef3\n {\n  ( 0 0 1 0 ) ( ( 1 0 0 ) ( 0 1 0 ) )\n \"m\"\n }\n}\n}\n",
         "zkMapBrush::Parse: unable to read brush side material"},
        {"oldest form without a material", "{\n{\n( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 )\nm 0 0 0 1 1\n}\n}\n",
         "zkMapBrush::ParseZ5: unable to read brush side material"},
        {"end inside a patch", BUILT_PRIMITIVES + "{\n patchDef2\n {\n", "zkMapPatch::Parse: unexpected EOF"},
        {"patch column too short",
         BUILT_PRIMITIVES + "{\n patchDef2\n {\n m\n ( 1 2 0 0 0 )\n ( ( ( 1 2 3 0 0 ) ) )\n }\n}\n}\n",
         "expected '(' but found ')'"},
        {"missing patch brace",
         BUILT_PRIMITIVES + "{\n patchDef2\n {\n m\n ( 1 1 0 0 0 )\n ( ( ( 1 2 3 0 0 ) ) )\n}\n",
         "couldn't find expected '}'"},
    };
    for (const ErrorCase& c : cases) {
        TestHost().fileSystem.AddFile("maps/bad.map", "Version 3\n" + GOOD_ENTITY + c.text);
        zkMapFile map;
        const std::string error = ParseError(map, "maps/bad.map");
        EXPECT_TRUE(EndsWith(error, c.message)) << c.what << ": " << error;
        // rfind with position 0 can match only at the start of the string, so this is a prefix
        // test.
        EXPECT_EQ(error.rfind("file /test/maps/bad.map, line ", 0), 0u) << c.what << ": " << error;
        // The flag is false even though the kept entity still has its two primitives, so it tells
        // whether the parse succeeded, not whether primitives exist.
        EXPECT_FALSE(map.HasPrimitiveData()) << c.what;
        // ASSERT stops the test here, because the next lines use entity 0.
        ASSERT_EQ(map.GetNumEntities(), 1) << c.what;
        EXPECT_STREQ(map.GetEntity(0)->epairs.GetString("classname"), "worldspawn");
        EXPECT_EQ(map.GetEntity(0)->GetNumPrimitives(), 2) << c.what;
        // The error path has to close the map file too.
        EXPECT_EQ(TestHost().fileSystem.OpenFileCount(), 0) << c.what;
    }
}

TEST(MapFileErrors, ErrorNamesTheLine) {
    TestHost().fileSystem.AddFile("maps/bad.map", "Version 3\n{\n\"a\" \"b\"\n\n\"stray\" \"x\"\n}\n}\n");
    zkMapFile map;
    EXPECT_EQ(ParseError(map, "maps/bad.map"), "file /test/maps/bad.map, line 7: zkMapEntity::Parse: { not found, found }");
    EXPECT_EQ(map.GetNumEntities(), 1);
}

TEST(MapFileErrors, BadPatchSizesFailTheParseInsteadOfTheProgram) {
    // A size below 1 would stop the program in SetSize, and a huge size would
    // allocate (or overflow) before a single control point is read.
    struct Case {
        const char* info;
        // Selects the keyword. A patchDef3 info row has seven numbers, with the two subdivision
        // counts after the size; a patchDef2 row has five.
        bool patchDef3;
        const char* message;
    };
    // The messages show the numbers as written: 0.5 would truncate to 0 but is reported as 0.5. A
    // value such as 1e+30 does not fit an int, and converting it would be undefined behaviour, so
    // the range has to be tested on the float. 2048 x 2048 is refused, while the next test gets
    // past the info row with 1024 x 1024.
    const Case cases[] = {
        {"( 0 3 0 0 0 )", false, "zkMapPatch::Parse: invalid patch size 0 x 3"},
        {"( 3 0.5 0 0 0 )", false, "zkMapPatch::Parse: invalid patch size 3 x 0.5"},
        {"( -3 3 0 0 0 )", false, "zkMapPatch::Parse: invalid patch size -3 x 3"},
        {"( 100000 3 0 0 0 )", false, "zkMapPatch::Parse: invalid patch size 100000 x 3"},
        {"( 3 1e+30 0 0 0 )", false, "zkMapPatch::Parse: invalid patch size 3 x 1e+30"},
        {"( 2048 2048 0 0 0 )", false, "zkMapPatch::Parse: invalid patch size 2048 x 2048"},
        {"( 3 3 -1 2 0 0 0 )", true, "zkMapPatch::Parse: invalid subdivisions -1 x 2"},
        {"( 3 3 2 1e+09 0 0 0 )", true, "zkMapPatch::Parse: invalid subdivisions 2 x 1e+09"},
        {"( 1025 3 8 8 0 0 0 )", true, "zkMapPatch::Parse: invalid subdivisions 8 x 8"},
    };
    for (const Case& c : cases) {
        // The text stops right after the parenthesis that opens the control points, so a parser
        // that accepted the info row would fail later with a different message.
        TestHost().fileSystem.AddFile("maps/bad.map", std::string("Version 3\n") + GOOD_ENTITY + "{\n{\n" +
                                                          (c.patchDef3 ? "patchDef3" : "patchDef2") + "\n{\nm\n" +
                                                          c.info + "\n(\n");
        zkMapFile map;
        const std::string error = ParseError(map, "maps/bad.map");
        EXPECT_TRUE(EndsWith(error, c.message)) << c.info << ": " << error;
        // A bad size must come back as a parse error and not reach the fatal error handler, which
        // is what a direct SetSize call would risk.
        EXPECT_TRUE(TestHost().common.fatalErrors.empty());
        EXPECT_EQ(map.GetNumEntities(), 1);
    }
}

// A patch is sized by its info row only once its text has shown every control point: a patch of a few bytes
// claiming the largest grid once cost the whole grid's vertices before its first point was read.
TEST(MapFileErrors, APatchWhoseTextEndsEarlySizesNothing) {
    // The info row claims 1024 * 1024 = 1048576 control points, but the first column closes after
    // two, where the parser expects another opening parenthesis.
    TestHost().fileSystem.AddFile("maps/bad.map", "Version 3\n" + GOOD_ENTITY +
                                                      "{\n{\npatchDef2\n{\nm\n( 1024 1024 0 0 0 )\n(\n"
                                                      "( ( 1 2 3 0 0 ) ( 4 5 6 0 1 ) )\n}\n}\n}\n");
    zkMapFile map;
    // Declared just before the parse, so building the map text is not part of what it watches.
    allocationwatch::LargestAllocation largest;
    const std::string error = ParseError(map, "maps/bad.map");
    EXPECT_TRUE(EndsWith(error, "expected '(' but found ')'")) << error;
    // Where allocations cannot be watched, the test still checks the error and the kept entity.
    if (allocationwatch::Available()) {
        // The limit is 1048576 bytes, so a full grid would exceed it even at two bytes per vertex.
        EXPECT_LT(largest.Bytes(), 1u << 20) << "the claimed grid was sized before its points were read";
    }
    ASSERT_EQ(map.GetNumEntities(), 1);
    EXPECT_EQ(map.GetEntity(0)->GetNumPrimitives(), 2);
}

// Truncation goes toward zero: 1.9 becomes 1, 2.5 becomes 2, 3.7 becomes 3 and -0.5 becomes 0.
// Rounding down would turn -0.5 into -1, which is refused as a subdivision count. The control
// points must match the truncated size, here one column of two points.
TEST(MapFileErrors, PatchSizesAreTruncated) {
    TestHost().fileSystem.AddFile("maps/p.map",
                                  "Version 3\n{\n{\n patchDef3\n {\n m\n ( 1.9 2.5 3.7 -0.5 0 0 0 )\n"
                                  " ( ( ( 1 2 3 0 0 ) ( 4 5 6 0 1 ) ) )\n }\n}\n}\n");
    zkMapFile map;
    ASSERT_EQ(ParseError(map, "maps/p.map"), "");
    const zkMapPatch* patch = PatchOf(map, 0, 0);
    EXPECT_EQ(patch->GetWidth(), 1);
    EXPECT_EQ(patch->GetHeight(), 2);
    EXPECT_EQ(patch->GetHorizontalSubdivisions(), 3);
    EXPECT_EQ(patch->GetVerticalSubdivisions(), 0);
    // With a width of 1, index 1 is the second point of the only column.
    EXPECT_EQ((*patch)[1].xyz, zkVec3(4, 5, 6));
}

TEST(MapFileErrors, ExportFileErrorKeepsTheMap) {
    AddCorpusMap("z5.map");
    // The export file shares the map's base name and is read as part of the same Parse call. Its
    // second entity lacks the closing brace, so the call fails although the map text itself is
    // accepted.
    TestHost().fileSystem.AddFile("maps/z5.export", "{\n\"name\" \"x\"\n}\n{\n\"name\" \"y\"\n");
    zkMapFile map;
    const std::string error = ParseError(map, "maps/z5.map");
    EXPECT_TRUE(EndsWith(error, "zkMapEntity::Parse: EOF without closing brace")) << error;
    EXPECT_EQ(map.GetNumEntities(), 2);
    EXPECT_FALSE(map.HasPrimitiveData());
    // A failed parse leaves the checksum at 0, even with entities still present.
    EXPECT_EQ(map.GetGeometryChecksum(), 0u);
    EXPECT_EQ(TestHost().fileSystem.OpenFileCount(), 0);
}

}  // namespace
