/*
 * Checks how a parsed map is written back as text. Map text goes into the test host's in-memory
 * file system, zkMapFile parses it, Write puts a new file beside it, and the result is compared as
 * exact text or parsed into a second zkMapFile and compared value by value. Some tests change the
 * parsed map in memory first, to reach states that map text cannot express. Files, printed lines,
 * warnings and cvars all live in the shared TestHost(), so within a test the messages pile up and
 * must be cleared before a later step counts them afresh.
 */
#include <gtest/gtest.h>

#include <string>

#include "baselib/mapfile/MapFile.h"
#include "tests/baselib/mapfile/MapTestSupport.h"
#include "tests/support/TestHost.h"

using namespace maptest;

namespace {

// Reads text as "maps/<name>.map", writes it back as "maps/<name>_out.map"
// and returns what was written.
std::string Rewrite(const std::string& name, const std::string& text, zkMapFile& map) {
    // Uses EXPECT rather than ASSERT because gtest's fatal checks can only return from void
    // functions. A failed parse or write therefore still reaches the return, and the caller's text
    // comparison fails as well.
    TestHost().fileSystem.AddFile("maps/" + name + ".map", text);
    EXPECT_EQ(ParseError(map, ("maps/" + name + ".map").c_str()), "");
    EXPECT_TRUE(map.Write(("maps/" + name + "_out").c_str(), ".map"));
    return TestHost().fileSystem.Contents("maps/" + name + "_out.map");
}

// Pins the output character for character for old-form input. The first side's points all have z =
// 64, which gives the plane ( 0 0 -1 64 ), since -1 * 64 + 64 = 0. The second side passes through
// z = 0 with its points wound the other way, so its normal is +1 and negating the zero distance
// gives -0. Materials gain the "textures/" prefix and the three trailing flags are gone.
TEST(MapWrite, GoldenText) {
    // Version 1 input: point form, flags, prefixed materials; an entity with
    // an origin carries an explicitly subdivided patch.
    const std::string input =
        "{\n"
        "\"classname\" \"worldspawn\"\n"
        "{\n brushDef\n {\n"
        "  ( 0 0 64 ) ( 64 0 64 ) ( 0 64 64 ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0.5 ) ) base/floor 0 0 0\n"
        "  ( 0 0 0 ) ( 0 64 0 ) ( 64 0 0 ) ( ( 0.1 0 0 ) ( 0 0.1 0 ) ) base/floor 0 0 0\n"
        " }\n}\n"
        "}\n"
        "{\n"
        "\"classname\" \"func_door\"\n"
        "\"origin\" \"100 0 0\"\n"
        "{\n patchDef3\n {\n  base/door\n  ( 3 1 4 2 0 0 0 )\n  (\n"
        "   ( ( 100 0 0 0 0 ) )\n   ( ( 108 8 0 0.5 0 ) )\n   ( ( 116 0 0.03125 1 0 ) )\n  )\n }\n}\n"
        "}\n";
    // Numbers are "%1.10f" with trailing zeros and a trailing point removed:
    // -1 stays -1, -0 stays -0, 0.1f shows its ten decimals.
    const std::string expected =
        "Version 3\n"
        "// entity 0\n"
        "{\n"
        "\"classname\" \"worldspawn\"\n"
        "// primitive 0\n"
        "{\n"
        " brushDef3\n"
        " {\n"
        "  ( 0 0 -1 64 ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0.5 ) ) \"textures/base/floor\"\n"
        "  ( 0 0 1 -0 ) ( ( 0.1000000015 0 0 ) ( 0 0.1000000015 0 ) ) \"textures/base/floor\"\n"
        " }\n"
        "}\n"
        "}\n"
        "// entity 1\n"
        "{\n"
        "\"classname\" \"func_door\"\n"
        "\"origin\" \"100 0 0\"\n"
        "// primitive 0\n"
        "{\n"
        " patchDef3\n"
        " {\n"
        "  \"textures/base/door\"\n"
        "  ( 3 1 4 2 0 0 0 )\n"
        "  (\n"
        "   (  ( 100 0 0 0 0 ) )\n"
        "   (  ( 108 8 0 0.5 0 ) )\n"
        "   (  ( 116 0 0.03125 1 0 ) )\n"
        "  )\n"
        " }\n"
        "}\n"
        "}\n";
    zkMapFile map;
    EXPECT_EQ(Rewrite("golden", input, map), expected);
    // The first recorded line is the writer's, so this also fails if parsing prints something
    // before it.
    EXPECT_EQ(TestHost().common.lines.front(), "writing maps/golden_out.map...");
    // Counts the handles of both the parse and the write, so a file left open by either one shows
    // up here.
    EXPECT_EQ(TestHost().fileSystem.OpenFileCount(), 0);
}

// Input already in the current form keeps its bare material name: caulk is quoted but gets no
// prefix. A patchDef2 header has five numbers, without the two subdivision counts of patchDef3.
// The size ( 1 2 ) means one parenthesised group of two points, while the 3 by 1 patch in
// GoldenText has three groups of one.
TEST(MapWrite, PatchDef2AndBrushPairs) {
    const std::string input =
        "Version 3\n{\n"
        "{\n brushDef3\n {\n  \"detail\" \"1\"\n  ( 0 0 1 -8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) caulk\n }\n}\n"
        "{\n patchDef2\n {\n  \"m\"\n  ( 1 2 0 0 0 )\n  ( ( ( 1 2 3 0 0 ) ( 4 5 6 0 1 ) ) )\n }\n}\n"
        "}\n";
    const std::string expected =
        "Version 3\n// entity 0\n{\n"
        "// primitive 0\n{\n brushDef3\n {\n  \"detail\" \"1\"\n  ( 0 0 1 -8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"caulk\"\n }\n}\n"
        "// primitive 1\n{\n patchDef2\n {\n  \"m\"\n  ( 1 2 0 0 0 )\n  (\n"
        "   (  ( 1 2 3 0 0 ) ( 4 5 6 0 1 ) )\n  )\n }\n}\n"
        "}\n";
    zkMapFile map;
    // Brushes and patches share one running number within the entity, so the patch is primitive 1
    // although it is the first patch.
    EXPECT_EQ(Rewrite("def2", input, map), expected);
}

// Compares two maps entity by entity and primitive by primitive. The counts and types are ASSERTs
// because the loops below index both maps with the first map's bounds. A failing ASSERT leaves
// only this helper, and the calling test goes on.
void ExpectSameGeometry(const zkMapFile& a, const zkMapFile& b) {
    ASSERT_EQ(a.GetNumEntities(), b.GetNumEntities());
    for (int e = 0; e < a.GetNumEntities(); e++) {
        const zkMapEntity* ea = a.GetEntity(e);
        const zkMapEntity* eb = b.GetEntity(e);
        // Only the number of pairs is compared; keys and values are not looked at.
        ASSERT_EQ(ea->epairs.GetNumPairs(), eb->epairs.GetNumPairs());
        ASSERT_EQ(ea->GetNumPrimitives(), eb->GetNumPrimitives());
        for (int p = 0; p < ea->GetNumPrimitives(); p++) {
            ASSERT_EQ(ea->GetPrimitive(p)->GetType(), eb->GetPrimitive(p)->GetType());
            // BrushOf gives null for a primitive that is not a brush, and the types were just
            // found equal, so one test on the first map picks the branch for both.
            if (const zkMapBrush* ba = BrushOf(a, e, p)) {
                const zkMapBrush* bb = BrushOf(b, e, p);
                ASSERT_EQ(ba->GetNumSides(), bb->GetNumSides());
                for (int s = 0; s < ba->GetNumSides(); s++) {
                    const zkMapBrushSide& sa = *ba->GetSide(s);
                    const zkMapBrushSide& sb = *bb->GetSide(s);
                    for (int k = 0; k < 4; k++) {
                        // Ten written decimals put the printed number within 5e-11 of the float,
                        // well inside 1e-9. For larger values the bound amounts to equality:
                        // floats near 0.1 lie about 7e-9 apart, so being off by a single step
                        // already fails.
                        EXPECT_NEAR(sa.plane[k], sb.plane[k], 1e-9) << e << "/" << p << "/" << s;
                    }
                    for (int row = 0; row < 2; row++) {
                        EXPECT_TRUE(sa.textureMatrix[row].Compare(sb.textureMatrix[row], 1e-9f));
                    }
                    EXPECT_STREQ(sa.material, sb.material);
                }
            } else {
                const zkMapPatch* pa = PatchOf(a, e, p);
                const zkMapPatch* pb = PatchOf(b, e, p);
                ASSERT_EQ(pa->GetWidth(), pb->GetWidth());
                ASSERT_EQ(pa->GetHeight(), pb->GetHeight());
                EXPECT_STREQ(pa->GetMaterial(), pb->GetMaterial());
                EXPECT_EQ(pa->GetExplicitlySubdivided(), pb->GetExplicitlySubdivided());
                // Walks the control points by flat index, which covers the whole grid whatever the
                // order of rows and columns.
                for (int n = 0; n < pa->GetWidth() * pa->GetHeight(); n++) {
                    EXPECT_TRUE((*pa)[n].xyz.Compare((*pb)[n].xyz, 1e-9f));
                    // Texture coordinates are compared exactly because the entity origin never
                    // touches them. Positions have the origin added on writing and subtracted on
                    // reading, hence the small tolerance above.
                    EXPECT_EQ((*pa)[n].st, (*pb)[n].st);
                }
            }
        }
    }
}

// Sends corpus maps of several format versions through parse, write and parse again. Each pass
// overwrites maps/roundtrip.map, so its text has to be fetched and parsed before the next map is
// written.
TEST(MapWrite, ReadWriteReadKeepsTheGeometry) {
    for (const char* name : {"current.map", "version1.map", "version2.map", "z5.map"}) {
        AddCorpusMap(name);
        zkMapFile first;
        ASSERT_TRUE(first.Parse((std::string("maps/") + name).c_str())) << name;
        ASSERT_TRUE(first.Write("maps/roundtrip", ".map")) << name;
        const std::string written = TestHost().fileSystem.Contents("maps/roundtrip.map");
        // Older forms come back in the current form, without side flags.
        EXPECT_EQ(written.rfind("Version 3\n", 0), 0u);
        // The newline right after the word keeps this from matching "brushDef3", which the text
        // may well contain.
        EXPECT_EQ(written.find("brushDef\n"), std::string::npos);
        // Looks for a closing quote followed by the three flags, the way an old-form side line
        // would end. An origin of "0 0 0" does not match, since its zeros stand inside the quotes.
        EXPECT_EQ(written.find("\" 0 0 0\n"), std::string::npos);

        zkMapFile second;
        ASSERT_TRUE(second.Parse("maps/roundtrip.map")) << name << "\n" << written;
        // The helper's failures point at lines inside the helper, so the trace is what tells which
        // corpus map was being compared.
        SCOPED_TRACE(name);
        ExpectSameGeometry(first, second);
        EXPECT_EQ(second.GetGeometryChecksum(), first.GetGeometryChecksum());
    }
}

// Brush planes are stored and written relative to the entity's origin, while patch points are
// relative only in memory and get the origin added on writing. The two halves of the test take one
// kind each.
TEST(MapWrite, BrushesStayRelativePatchesBecomeAbsolute) {
    AddCorpusMap("version1.map");
    zkMapFile map;
    ASSERT_TRUE(map.Parse("maps/version1.map"));
    ASSERT_TRUE(map.Write("maps/out", "map"));
    // A plane at x = 64 relative to an origin at x = 100 lies at x = 164 in the world. Finding -64
    // in the text shows that the origin was not folded into the distance.
    const std::string written = TestHost().fileSystem.Contents("maps/out.map");
    // The door's planes relative to its origin (100 0 0).
    EXPECT_NE(written.find("  ( 1 0 0 -64 ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) \"textures/base/door\"\n"),
              std::string::npos)
        << written;

    // This is entity 0 but has no "worldspawn" classname, and its patch is still made relative.
    // Compare AWorldPatchStaysWhereItWasRead, where entity 0 carries that classname and keeps
    // absolute points.
    TestHost().fileSystem.AddFile("maps/moved.map",
                                  "Version 3\n{\n\"origin\" \"10 20 30\"\n"
                                  "{\n patchDef2\n {\n  \"m\"\n  ( 1 1 0 0 0 )\n  ( ( ( 11 22 33 0 0 ) ) )\n }\n}\n}\n");
    zkMapFile moved;
    ASSERT_EQ(ParseError(moved, "maps/moved.map"), "");
    // ( 11 22 33 ) less the origin ( 10 20 30 ) leaves ( 1 2 3 ) in memory; the write below must
    // bring back 11 22 33.
    EXPECT_EQ((*PatchOf(moved, 0, 0))[0].xyz, zkVec3(1, 2, 3));
    ASSERT_TRUE(moved.Write("maps/moved_out", ".map"));
    EXPECT_NE(TestHost().fileSystem.Contents("maps/moved_out.map").find("   (  ( 11 22 33 0 0 ) )\n"), std::string::npos);
}

// Only the file name's own extension is replaced: a '.' in a folder name
// stays, so the map is never written over one in a parent folder.
TEST(MapWrite, DotsInFolderNamesStay) {
    TestHost().fileSystem.AddFile("maps/v1.0/w.map", "Version 3\n{\n\"classname\" \"worldspawn\"\n}\n");
    zkMapFile map;
    ASSERT_EQ(ParseError(map, "maps/v1.0/w.map"), "");
    // The name and extension handed to Write, and the path the text must end up under.
    struct Case {
        const char* fileName;
        const char* extension;
        const char* written;
    };
    // Covers a name without an extension, an extension given without its point, and a name whose
    // own extension is replaced. The first case writes over the file the map was read from, which
    // does no harm because the parsed map is already in memory.
    const Case cases[] = {
        {"maps/v1.0/w", ".map", "maps/v1.0/w.map"},
        {"maps/v1.0/copy", "map", "maps/v1.0/copy.map"},
        {"maps/v1.0/other.reg", ".map", "maps/v1.0/other.map"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        // Without this, front() would still return the line printed for the first case.
        TestHost().common.lines.clear();
        ASSERT_TRUE(map.Write(c.fileName, c.extension));
        EXPECT_EQ(TestHost().common.lines.front(), std::string("writing ") + c.written + "...");
        EXPECT_EQ(TestHost().fileSystem.Contents(c.written).rfind("Version 3\n", 0), 0u);
    }
    // Cutting "maps/v1.0/w" at its last point would leave "maps/v1" and write this file. Empty
    // contents mean that nothing was put there.
    EXPECT_EQ(TestHost().fileSystem.Contents("maps/v1.map"), "");
}

// The name a map keeps has lost its extension: written under that name it
// goes back to its own file, not over the map of a shorter name.
TEST(MapWrite, TheMapsOwnDottedNameWritesItsOwnFile) {
    // The neighbour that would be overwritten if ".v2" were taken for an extension: "maps/test.v2"
    // would become "maps/test" and then maps/test.map.
    const std::string other = "Version 3\n{\n\"classname\" \"other\"\n}\n";
    TestHost().fileSystem.AddFile("maps/test.map", other);
    TestHost().fileSystem.AddFile("maps/test.v2.map", "{\n\"classname\" \"worldspawn\"\n\"v\" \"2\"\n}\n");
    zkMapFile map;
    ASSERT_EQ(ParseError(map, "maps/test.v2.map"), "");
    ASSERT_TRUE(map.Write(map.GetName(), ".map"));
    // The input had no version line, so finding one proves that the map's own file was rewritten
    // and not merely left in place.
    EXPECT_NE(TestHost().fileSystem.Contents("maps/test.v2.map").find("Version 3\n"), std::string::npos);
    EXPECT_EQ(TestHost().fileSystem.Contents("maps/test.map"), other);
}

// The fourth argument of Write limits the output to entities marked "export". The marked one is
// the third in the file, so it is written as entity 2 rather than renumbered to 0.
TEST(MapWrite, ExportOnlyKeepsEntityNumbers) {
    TestHost().fileSystem.AddFile("maps/e.map",
                                  "Version 3\n{\n\"classname\" \"worldspawn\"\n}\n{\n\"classname\" \"func_group\"\n}\n"
                                  "{\n\"name\" \"a\"\n\"export\" \"1\"\n}\n{\n\"name\" \"b\"\n}\n");
    zkMapFile map;
    ASSERT_EQ(ParseError(map, "maps/e.map"), "");
    // Nothing was merged (no export file), so the mark stays.
    ASSERT_TRUE(map.Write("maps/e_export", ".map", true, true));
    EXPECT_EQ(TestHost().fileSystem.Contents("maps/e_export.map"),
              "Version 3\n// entity 2\n{\n\"name\" \"a\"\n\"export\" \"1\"\n}\n");
}

// The warning needs three things together: developer mode, a func_group seen in some earlier parse
// by this zkMapFile, and none noted during the write. The steps change one condition at a time on
// the same map object, so their order matters.
TEST(MapWrite, FuncGroupWarning) {
    const char* warning =
        "^5Did not find any ^2func_groups^0 during save, but there were ^2func_groups^0 found during loading.  "
        "Was this intended?\n";
    // The upper-case spelling shows that the classname is matched without regard to case, both
    // when loading and when writing.
    TestHost().fileSystem.AddFile("maps/g.map", "{\n\"classname\" \"FUNC_GROUP\"\n}\n");
    TestHost().fileSystem.AddFile("maps/n.map", "{\n\"classname\" \"worldspawn\"\n}\n");
    zkMapFile map;
    ASSERT_EQ(ParseError(map, "maps/g.map"), "");

    // Without developer mode nothing is said.
    ASSERT_TRUE(map.Write("maps/w", ".map", true, true));
    EXPECT_TRUE(TestHost().common.warnings.empty());

    TestHost().cvarSystem.Set("developer", "1");
    // A func_group is written: no warning.
    ASSERT_TRUE(map.Write("maps/w", ".map"));
    EXPECT_TRUE(TestHost().common.warnings.empty());
    // Export-only writing never notes one.
    ASSERT_TRUE(map.Write("maps/w", ".map", true, true));
    // The warnings were empty until here, so the single entry belongs to the export-only write
    // just above. That write skips the group because it has no "export" mark.
    ASSERT_EQ(TestHost().common.warnings.size(), 1u);
    EXPECT_EQ(TestHost().common.warnings[0], warning);

    // The flag survives a later parse of a map without groups.
    ASSERT_EQ(ParseError(map, "maps/n.map"), "");
    // Drops the warning already checked, so the next count covers only the write of the map
    // without groups.
    TestHost().common.warnings.clear();
    ASSERT_TRUE(map.Write("maps/w", ".map"));
    ASSERT_EQ(TestHost().common.warnings.size(), 1u);
    EXPECT_EQ(TestHost().common.warnings[0], warning);
}

// Covers the two ways a file is opened for writing, then a refused open. The refusal comes last
// because nothing in this test switches it off again.
TEST(MapWrite, PathsAndFailures) {
    TestHost().fileSystem.AddFile("maps/p.map", "{\n\"classname\" \"worldspawn\"\n}\n");
    zkMapFile map;
    ASSERT_EQ(ParseError(map, "maps/p.map"), "");

    // An OS path goes to the explicit writer.
    ASSERT_TRUE(map.Write("/test/maps/os.reg", "map", false));
    // The file was written as /test/maps/os.reg with the extension "map". The test file system
    // shows it as maps/os.map, so the leading /test/ stands for its root and ".reg" was replaced.
    EXPECT_EQ(TestHost().fileSystem.Contents("maps/os.map").rfind("Version 3\n", 0), 0u);

    TestHost().fileSystem.refuseWrites = true;
    TestHost().common.Clear();
    EXPECT_FALSE(map.Write("maps/denied", ".map"));
    // The progress line is printed before the file is opened, so it appears even when the open
    // fails and is then followed by the warning.
    EXPECT_EQ(TestHost().common.lines.front(), "writing maps/denied.map...");
    ASSERT_EQ(TestHost().common.warnings.size(), 1u);
    EXPECT_EQ(TestHost().common.warnings[0], "Couldn't open maps/denied.map\n");
    EXPECT_FALSE(TestHost().fileSystem.HasFile("maps/denied.map"));
}

// One unwritable pair must cost only itself, not the rest of its entity or brush. The bad pairs
// are set in memory after parsing, as the text format has no way to spell them.
TEST(MapWrite, PairsThatCannotBeReadBackAreLeftOut) {
    TestHost().fileSystem.AddFile("maps/q.map",
                                  "Version 3\n{\n\"classname\" \"worldspawn\"\n"
                                  "{\n brushDef3\n {\n  ( 0 0 1 -8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"m\"\n }\n}\n}\n");
    zkMapFile map;
    ASSERT_EQ(ParseError(map, "maps/q.map"), "");
    zkDict& pairs = map.GetEntity(0)->epairs;
    pairs.Set("said", "he said \"hi\"");
    pairs.Set("two\nlines", "x");
    // The reader would take this key for the brace that closes the entity, even though it is
    // written in quotes.
    pairs.Set("}", "brace");
    // Set after the bad pairs, to show that the writer carries on once it has skipped one.
    pairs.Set("after", "kept");
    static_cast<zkMapBrush*>(map.GetEntity(0)->GetPrimitive(0))->epairs.Set("quote\"d", "1");

    ASSERT_TRUE(map.Write("maps/q_out", ".map"));
    // Three warnings come from the entity's pairs and one from the brush's. The count also
    // requires that the parse above gave none.
    EXPECT_EQ(TestHost().common.warnings.size(), 4u);
    zkMapFile back;
    ASSERT_EQ(ParseError(back, "maps/q_out.map"), "");
    ASSERT_EQ(back.GetNumEntities(), 1);
    const zkDict& read = back.GetEntity(0)->epairs;
    EXPECT_EQ(read.GetNumPairs(), 2);
    EXPECT_STREQ(read.GetString("classname"), "worldspawn");
    EXPECT_STREQ(read.GetString("after"), "kept");
    ASSERT_EQ(back.GetEntity(0)->GetNumPrimitives(), 1);
    // The brush itself survives and has lost only the pair with the quote in its key.
    EXPECT_EQ(BrushOf(back, 0, 0)->epairs.GetNumPairs(), 0);
}

// Which keys clash depends on where the pair stands. Inside a brush "(" starts a side and "}" ends
// the brush, but "{" has no meaning there and is kept, whereas directly inside an entity it opens
// a primitive.
TEST(MapWrite, BrushPairsTheReaderTakesForStructureAreLeftOut) {
    TestHost().fileSystem.AddFile("maps/s.map",
                                  "Version 3\n{\n{\n brushDef3\n {\n  ( 0 0 1 -8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"m\"\n"
                                  "  ( 0 0 -1 -8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"m\"\n }\n}\n}\n");
    zkMapFile map;
    ASSERT_EQ(ParseError(map, "maps/s.map"), "");
    zkDict& pairs = BrushOf(map, 0, 0)->epairs;
    pairs.Set("(", "opens a side");
    pairs.Set("}", "closes the brush");
    pairs.Set("{", "harmless in a brush");

    ASSERT_TRUE(map.Write("maps/s_out", ".map"));
    EXPECT_EQ(TestHost().common.warnings.size(), 2u);
    zkMapFile back;
    ASSERT_EQ(ParseError(back, "maps/s_out.map"), "");
    ASSERT_EQ(back.GetEntity(0)->GetNumPrimitives(), 1);
    const zkMapBrush* brush = BrushOf(back, 0, 0);
    // Had "(" or "}" been written, the reader would have tried to parse a side from the pair or
    // ended the brush early. Both sides coming back shows that neither happened.
    EXPECT_EQ(brush->GetNumSides(), 2);
    EXPECT_EQ(brush->epairs.GetNumPairs(), 1);
    EXPECT_STREQ(brush->epairs.GetString("{"), "harmless in a brush");
}

// A material name containing a double quote would end early inside double quotes, so it has to be
// written in single quotes. Brush sides and patches are both checked.
TEST(MapWrite, MaterialsHoldingADoubleQuoteComeBackFromSingleQuotes) {
    TestHost().fileSystem.AddFile("maps/m.map",
                                  "Version 3\n{\n{\n brushDef3\n {\n  ( 0 0 1 -8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) 'side\"q'\n"
                                  "  ( 0 0 -1 -8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"plain\"\n }\n}\n"
                                  "{\n patchDef2\n {\n  'patch\"q'\n  ( 1 1 0 0 0 )\n  ( ( ( 1 2 3 0 0 ) ) )\n }\n}\n}\n");
    zkMapFile map;
    ASSERT_EQ(ParseError(map, "maps/m.map"), "");
    ASSERT_STREQ(BrushOf(map, 0, 0)->GetSide(0)->material, "side\"q");
    ASSERT_STREQ(PatchOf(map, 0, 1)->GetMaterial(), "patch\"q");
    ASSERT_TRUE(map.Write("maps/m_out", ".map"));

    TestHost().common.Clear();
    zkMapFile back;
    ASSERT_EQ(ParseError(back, "maps/m_out.map"), "") << TestHost().fileSystem.Contents("maps/m_out.map");
    ASSERT_EQ(back.GetEntity(0)->GetNumPrimitives(), 2);
    EXPECT_STREQ(BrushOf(back, 0, 0)->GetSide(0)->material, "side\"q");
    // The side after the quoted one is checked too, because a badly closed name would swallow the
    // text that follows it.
    EXPECT_STREQ(BrushOf(back, 0, 0)->GetSide(1)->material, "plain");
    EXPECT_STREQ(PatchOf(back, 0, 1)->GetMaterial(), "patch\"q");
}

// A name holding both kinds of quote, or a line break, fits in neither form of quoting. It is
// written as an empty name with a warning, and the primitive keeps its place, unlike one with
// numbers that are not finite, which is dropped whole.
TEST(MapWrite, AMaterialNoQuoteCanHoldIsLeftOut) {
    TestHost().fileSystem.AddFile("maps/n.map",
                                  "Version 3\n{\n{\n brushDef3\n {\n  ( 0 0 1 -8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"m\"\n }\n}\n"
                                  "{\n patchDef2\n {\n  \"m\"\n  ( 1 1 0 0 0 )\n  ( ( ( 1 2 3 0 0 ) ) )\n }\n}\n}\n");
    zkMapFile map;
    ASSERT_EQ(ParseError(map, "maps/n.map"), "");
    BrushOf(map, 0, 0)->GetSide(0)->material = "both \" and '";
    PatchOf(map, 0, 1)->SetMaterial("two\nlines");
    ASSERT_TRUE(map.Write("maps/n_out", ".map"));
    EXPECT_EQ(TestHost().common.warnings.size(), 2u);

    zkMapFile back;
    ASSERT_EQ(ParseError(back, "maps/n_out.map"), "");
    ASSERT_EQ(back.GetEntity(0)->GetNumPrimitives(), 2);
    EXPECT_STREQ(BrushOf(back, 0, 0)->GetSide(0)->material, "");
    EXPECT_STREQ(PatchOf(back, 0, 1)->GetMaterial(), "");
}

// The reader keeps the world's primitives absolute whatever its "origin";
// the writer must not add that origin back.
TEST(MapWrite, AWorldPatchStaysWhereItWasRead) {
    const std::string text = "Version 3\n{\n\"classname\" \"worldspawn\"\n\"origin\" \"10 20 30\"\n"
                             "{\n patchDef2\n {\n  \"m\"\n  ( 1 1 0 0 0 )\n  ( ( ( 11 22 33 0 0 ) ) )\n }\n}\n}\n";
    TestHost().fileSystem.AddFile("maps/w0.map", text);
    // Generation 0 reads w0 and writes w1, and generation 1 reads w1 and writes w2. An origin
    // wrongly added on writing would turn ( 11 22 33 ) into ( 21 42 63 ), and a second pass would
    // shift it again.
    for (int generation = 0; generation < 2; generation++) {
        const std::string in = "maps/w" + std::to_string(generation);
        const std::string out = "maps/w" + std::to_string(generation + 1);
        zkMapFile map;
        ASSERT_EQ(ParseError(map, (in + ".map").c_str()), "");
        EXPECT_EQ((*PatchOf(map, 0, 0))[0].xyz, zkVec3(11, 22, 33)) << "generation " << generation;
        ASSERT_TRUE(map.Write(out.c_str(), ".map"));
        EXPECT_NE(TestHost().fileSystem.Contents(out + ".map").find("   (  ( 11 22 33 0 0 ) )\n"), std::string::npos);
    }
}

// Out-of-range numbers read as infinities, and planes through such points
// are not numbers at all; neither can be written so that it reads back.
TEST(MapWrite, PrimitivesWithNumbersThatAreNotFiniteAreLeftOut) {
    // 1e39 lies above the largest float, about 3.4e38. It is placed in turn in a plane distance, a
    // texture matrix and a patch point, with a good brush between them. In the point form,
    // multiplying infinity by zero while forming the normal gives NaN.
    TestHost().fileSystem.AddFile(
        "maps/f.map",
        "Version 3\n{\n"
        "{\n brushDef3\n {\n  ( 0 0 1 1e39 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"infinite\"\n }\n}\n"
        "{\n brushDef3\n {\n  ( 0 0 1 -8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"kept\"\n }\n}\n"
        "{\n brushDef3\n {\n  ( 0 0 1 -8 ) ( ( 1 0 -1e39 ) ( 0 1 0 ) ) \"infinite\"\n }\n}\n"
        "{\n patchDef2\n {\n  \"infinite\"\n  ( 1 1 0 0 0 )\n  ( ( ( 1 2 1e39 0 0 ) ) )\n }\n}\n"
        "}\n{\n\"origin\" \"0 0 0\"\n"
        // The point form: three such points give a plane of NaNs.
        "{\n brushDef\n {\n  ( 1e39 0 0 ) ( 0 1e39 0 ) ( 0 0 1e39 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"nan\"\n }\n}\n}\n");
    zkMapFile map;
    ASSERT_EQ(ParseError(map, "maps/f.map"), "");
    // The parser accepts all of these primitives, so the losses checked below happen in the
    // writer.
    ASSERT_EQ(map.GetEntity(0)->GetNumPrimitives(), 4);
    ASSERT_EQ(map.GetEntity(1)->GetNumPrimitives(), 1);
    ASSERT_TRUE(map.Write("maps/f_out", ".map"));
    // Three primitives are dropped from the first entity and one from the second, with one warning
    // each.
    EXPECT_EQ(TestHost().common.warnings.size(), 4u);

    zkMapFile back;
    ASSERT_EQ(ParseError(back, "maps/f_out.map"), "") << TestHost().fileSystem.Contents("maps/f_out.map");
    ASSERT_EQ(back.GetEntity(0)->GetNumPrimitives(), 1);
    EXPECT_STREQ(BrushOf(back, 0, 0)->GetSide(0)->material, "kept");
    // An entity that loses its only primitive is still written, so the entities after it would
    // keep their numbers.
    EXPECT_EQ(back.GetEntity(1)->GetNumPrimitives(), 0);
}

// The primitives written are numbered as the written text holds them, so the
// text read back writes again the same, a left-out primitive and all.
TEST(MapWrite, AMapWithPrimitivesLeftOutWritesAgainToTheSameText) {
    // In the input, "first", "second" and "third" are primitives 0, 3 and 4. With the two infinite
    // ones left out they must be written as 0, 1 and 2.
    TestHost().fileSystem.AddFile(
        "maps/g.map",
        "Version 3\n{\n"
        "{\n brushDef3\n {\n  ( 0 0 1 -8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"first\"\n }\n}\n"
        "{\n brushDef3\n {\n  ( 0 1e9990 -1 0 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"infinite\"\n }\n}\n"
        "{\n patchDef2\n {\n  \"infinite\"\n  ( 1 1 0 0 0 )\n  ( ( ( 1 2 1e39 0 0 ) ) )\n }\n}\n"
        "{\n brushDef3\n {\n  ( 0 0 -1 -8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"second\"\n }\n}\n"
        "{\n patchDef2\n {\n  \"third\"\n  ( 1 1 0 0 0 )\n  ( ( ( 1 2 3 0 0 ) ) )\n }\n}\n"
        "}\n");
    zkMapFile map;
    ASSERT_EQ(ParseError(map, "maps/g.map"), "");
    ASSERT_TRUE(map.Write("maps/g_out", ".map"));
    const std::string written = TestHost().fileSystem.Contents("maps/g_out.map");
    for (const char* number : {"// primitive 0\n", "// primitive 1\n", "// primitive 2\n"}) {
        EXPECT_NE(written.find(number), std::string::npos) << number << " in\n" << written;
    }
    EXPECT_EQ(written.find("// primitive 3"), std::string::npos) << written;
    // Primitive 1 must be the brush "second". If the header were missing, find would return npos,
    // the largest possible value, and the comparison would fail as well.
    EXPECT_LT(written.find("// primitive 1\n{\n brushDef3"), written.find("\"second\""));

    zkMapFile back;
    ASSERT_EQ(ParseError(back, "maps/g_out.map"), "") << written;
    ASSERT_EQ(back.GetEntity(0)->GetNumPrimitives(), 3);
    // Had the gaps in the numbering been kept, this second write would number 0, 1, 2 where the
    // first text said 0, 3, 4, and the two would differ.
    ASSERT_TRUE(back.Write("maps/g_again", ".map"));
    EXPECT_EQ(TestHost().fileSystem.Contents("maps/g_again.map"), written);
}

// Written without a point, a whole number beyond 32 bits would be read as an
// integer and wrap.
TEST(MapWrite, WholeNumbersBeyond32BitsKeepTheirValue) {
    // Trimming 4294967296.0000000000 down to its digits would give an integer of 2^32, which wraps
    // to 0 in 32 bits. The values sit in a plane, a texture matrix and a patch, so each kind of
    // number the writer emits is covered.
    TestHost().fileSystem.AddFile(
        "maps/b.map",
        "Version 3\n{\n"
        "{\n brushDef3\n {\n  ( 0 0 1 -4294967296.0 ) ( ( 8888888880.0 0 0 ) ( 0 -1e20 3e38 ) ) \"m\"\n }\n}\n"
        "{\n patchDef2\n {\n  \"m\"\n  ( 1 1 0 0 0 )\n  ( ( ( 1e10 2 3 4294967040.0 -5e9 ) ) )\n }\n}\n}\n");
    zkMapFile map;
    ASSERT_EQ(ParseError(map, "maps/b.map"), "");
    ASSERT_TRUE(map.Write("maps/b_out", ".map"));
    const std::string written = TestHost().fileSystem.Contents("maps/b_out.map");
    // The largest float below 2^32 keeps the usual form; 2^32 itself does not.
    EXPECT_NE(written.find(" 4294967040 "), std::string::npos) << written;
    // Near 2^32 floats lie 256 apart, so 4294967040 is 2^32 - 256 and still fits in 32 bits. The
    // spaces in both searches matter: they tell a bare number from one ending in ".0".
    EXPECT_NE(written.find(" -4294967296.0 "), std::string::npos) << written;
    zkMapFile back;
    ASSERT_EQ(ParseError(back, "maps/b_out.map"), "") << written;
    const zkMapBrushSide* before = BrushOf(map, 0, 0)->GetSide(0);
    const zkMapBrushSide* after = BrushOf(back, 0, 0)->GetSide(0);
    // Equality is exact here and below: floats of this size are whole numbers, so their printed
    // digits lose nothing.
    EXPECT_EQ(after->plane.d, before->plane.d);
    for (int row = 0; row < 2; row++) {
        EXPECT_EQ(after->textureMatrix[row], before->textureMatrix[row]) << written;
    }
    const zkDrawVert& pointBefore = (*PatchOf(map, 0, 1))[0];
    const zkDrawVert& pointAfter = (*PatchOf(back, 0, 1))[0];
    EXPECT_EQ(pointAfter.xyz, pointBefore.xyz);
    EXPECT_EQ(pointAfter.st, pointBefore.st);
}

TEST(MapWrite, LongPairsAreWrittenWhole) {
    // Longer than the 4096-byte formatting buffer of WriteFloatString.
    const std::string longValue(6000, 'v');
    // Key, value and material differ in length, and each alone exceeds 4096 characters; the
    // material has 9 + 4500. Cutting any one of them short would show up separately.
    const std::string longKey(5000, 'k');
    const std::string longMaterial = "textures/" + std::string(4500, 'm');
    TestHost().fileSystem.AddFile("maps/l.map",
                                  "Version 3\n{\n\"" + longKey + "\" \"" + longValue + "\"\n"
                                  "{\n brushDef3\n {\n  ( 0 0 1 -8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"" + longMaterial +
                                  "\"\n }\n}\n"
                                  "{\n patchDef2\n {\n  \"" + longMaterial + "\"\n  ( 1 1 0 0 0 )\n"
                                  "  ( ( ( 1 2 3 0 0 ) ) )\n }\n}\n}\n");
    zkMapFile map;
    ASSERT_EQ(ParseError(map, "maps/l.map"), "");
    // Settles that the parser kept the whole value, so a shorter one read back later can be traced
    // to the write.
    ASSERT_STREQ(map.GetEntity(0)->epairs.GetString(longKey.c_str()), longValue.c_str());
    ASSERT_TRUE(map.Write("maps/l_out", ".map"));
    EXPECT_TRUE(TestHost().common.warnings.empty());
    zkMapFile back;
    ASSERT_EQ(ParseError(back, "maps/l_out.map"), "");
    EXPECT_STREQ(back.GetEntity(0)->epairs.GetString(longKey.c_str()), longValue.c_str());
    EXPECT_STREQ(BrushOf(back, 0, 0)->GetSide(0)->material, longMaterial.c_str());
    EXPECT_STREQ(PatchOf(back, 0, 1)->GetMaterial(), longMaterial.c_str());
}

}  // namespace
