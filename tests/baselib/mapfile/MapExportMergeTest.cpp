#include <gtest/gtest.h>

#include <string>

#include "baselib/mapfile/MapFile.h"
#include "tests/baselib/mapfile/MapTestSupport.h"
#include "tests/support/TestHost.h"

using namespace maptest;

namespace {

const char* MAP_TEXT =
    "Version 3\n"
    "{\n\"classname\" \"worldspawn\"\n}\n"
    "{\n\"classname\" \"info\"\n\"name\" \"target\"\n\"speed\" \"10\"\n\"color\" \"red\"\n\"angle\" \"90\"\n"
    "\"export\" \"1\"\n}\n"
    "{\n\"classname\" \"info\"\n\"name\" \"stale\"\n\"export\" \"1\"\n}\n"
    "{\n\"classname\" \"info\"\n\"name\" \"kept\"\n}\n";

const char* EXPORT_TEXT =
    "Version 2\n"
    // No name: merges into the first map entity without one.
    "{\n\"message\" \"hello\"\n}\n"
    "{\n\"name\" \"target\"\n"
    // Changed by the export, unchanged in the map: taken.
    "\"speed\" \"20\"\n\"export_speed\" \"10\"\n"
    // Changed in the map since the export: the map's value stays.
    "\"color\" \"blue\"\n\"export_color\" \"green\"\n"
    // Unchanged by the export: nothing to do.
    "\"angle\" \"45\"\n\"export_angle\" \"45\"\n"
    // Recorded but absent from the map (deleted there): not added again,
    // whether or not the export changed it.
    "\"size\" \"5\"\n\"export_size\" \"5\"\n"
    "\"gone\" \"7\"\n\"export_gone\" \"6\"\n"
    // Without a record, a value the map has stays the map's.
    "\"classname\" \"changed\"\n"
    // New in the export, without a record: added.
    "\"new\" \"n\"\n"
    "}\n"
    // Named like no map entity: merged through export_name (which also renames).
    "{\n\"name\" \"renamed\"\n\"export_name\" \"kept\"\n\"original\" \"0\"\n\"note\" \"via export_name\"\n}\n"
    // An original: added with its primitives.
    "{\n\"name\" \"brandnew\"\n\"export_name\" \"kept\"\n\"original\" \"1\"\n"
    "{\n brushDef3\n {\n  ( 1 0 0 -8 ) ( ( 1 0 0 ) ( 0 1 0 ) ) \"a\"\n }\n}\n}\n"
    // export_name names nothing: not merged.
    "{\n\"name\" \"orphan\"\n\"export_name\" \"nobody\"\n}\n"
    // Neither a name nor export_name matches: added.
    "{\n\"name\" \"fresh\"\n{\n patchDef2\n {\n \"p\"\n ( 1 1 0 0 0 )\n ( ( ( 1 2 3 0 0 ) ) )\n }\n}\n}\n";

TEST(MapExportMerge, EveryCase) {
    TestHost().fileSystem.AddFile("maps/m.map", MAP_TEXT, 100);
    TestHost().fileSystem.AddFile("maps/m.export", EXPORT_TEXT, 200);
    zkMapFile map;
    ASSERT_EQ(ParseError(map, "maps/m.map"), "");
    EXPECT_TRUE(map.HasExportEntities());
    EXPECT_EQ(map.GetVersion(), 2);
    EXPECT_EQ(map.GetFileTime(), 200u);
    EXPECT_EQ(TestHost().common.Output(), "Export Merge: 2 added, 3 merged, 1 not merged, 1 removed\n");

    ASSERT_EQ(map.GetNumEntities(), 5);
    const zkDict& world = map.GetEntity(0)->epairs;
    EXPECT_STREQ(world.GetString("message"), "hello");
    EXPECT_STREQ(world.GetString("export"), "2");

    const zkDict& target = map.GetEntity(1)->epairs;
    EXPECT_STREQ(target.GetString("speed"), "20");
    EXPECT_STREQ(target.GetString("color"), "red");
    EXPECT_STREQ(target.GetString("angle"), "90");
    EXPECT_EQ(target.FindKey("size"), nullptr);
    EXPECT_EQ(target.FindKey("gone"), nullptr);
    EXPECT_STREQ(target.GetString("classname"), "info");
    EXPECT_STREQ(target.GetString("new"), "n");
    EXPECT_STREQ(target.GetString("export_speed"), "10");
    EXPECT_STREQ(target.GetString("export_color"), "green");
    EXPECT_STREQ(target.GetString("export_size"), "5");
    EXPECT_STREQ(target.GetString("export"), "2");

    // The stale export is gone; "kept" took the export's values, its new
    // name among them, since its name was the one recorded in export_name.
    const zkDict& kept = map.GetEntity(2)->epairs;
    EXPECT_STREQ(kept.GetString("name"), "renamed");
    EXPECT_STREQ(kept.GetString("note"), "via export_name");
    EXPECT_STREQ(kept.GetString("export_name"), "kept");
    EXPECT_STREQ(kept.GetString("original"), "0");
    EXPECT_EQ(map.FindEntity("stale"), nullptr);
    EXPECT_EQ(map.FindEntity("orphan"), nullptr);

    const zkMapEntity* brandnew = map.GetEntity(3);
    EXPECT_STREQ(brandnew->epairs.GetString("name"), "brandnew");
    EXPECT_STREQ(brandnew->epairs.GetString("original"), "0");
    EXPECT_STREQ(brandnew->epairs.GetString("export"), "2");
    EXPECT_EQ(brandnew->GetNumPrimitives(), 1);
    EXPECT_STREQ(map.GetEntity(4)->epairs.GetString("name"), "fresh");

    // No entity keeps the merge mark.
    for (int n = 0; n < map.GetNumEntities(); n++) {
        EXPECT_EQ(map.GetEntity(n)->epairs.FindKey("merged"), nullptr) << n;
    }

    // The added entities' primitives count in the checksum (no model keys).
    const uint32_t brush = Bits(1) ^ Bits(0) ^ Bits(0) ^ Bits(-8) ^ TextHash("a");
    const uint32_t patch = Bits(1) ^ Bits(2) ^ Bits(3) ^ TextHash("p");
    EXPECT_EQ(map.GetGeometryChecksum(), brush ^ patch);
}

TEST(MapExportMerge, MissingExportIsSilent) {
    TestHost().fileSystem.AddFile("maps/m.map", MAP_TEXT, 100);
    zkMapFile map;
    ASSERT_EQ(ParseError(map, "maps/m.map"), "");
    EXPECT_FALSE(map.HasExportEntities());
    EXPECT_EQ(map.GetFileTime(), 100u);
    EXPECT_EQ(map.GetVersion(), 3);
    EXPECT_EQ(map.GetNumEntities(), 4);
    EXPECT_TRUE(TestHost().common.lines.empty());
    EXPECT_FALSE(map.MergeExportEntities("maps/m.map", false));
}

TEST(MapExportMerge, EmptyExportRemovesUnmergedExports) {
    TestHost().fileSystem.AddFile("maps/m.map", MAP_TEXT);
    TestHost().fileSystem.AddFile("maps/m.export", "// nothing exported\n");
    zkMapFile map;
    ASSERT_EQ(ParseError(map, "maps/m.map"), "");
    EXPECT_FALSE(map.HasExportEntities());
    EXPECT_EQ(TestHost().common.Output(), "Export Merge: 0 added, 0 merged, 0 not merged, 2 removed\n");
    ASSERT_EQ(map.GetNumEntities(), 2);
    EXPECT_NE(map.FindEntity("kept"), nullptr);
}

TEST(MapExportMerge, MergeCallMatchesNamesOfAnyExtension) {
    TestHost().fileSystem.AddFile("maps/m.map", MAP_TEXT);
    zkMapFile map;
    ASSERT_EQ(ParseError(map, "maps/m.map"), "");
    TestHost().fileSystem.AddFile("maps/m.export", "{\n\"name\" \"kept\"\n\"late\" \"1\"\n}\n");
    TestHost().common.Clear();
    EXPECT_TRUE(map.MergeExportEntities("maps/m.reg", false));
    EXPECT_TRUE(map.HasExportEntities());
    EXPECT_STREQ(map.FindEntity("kept")->epairs.GetString("late"), "1");
    EXPECT_EQ(TestHost().common.Output(), "Export Merge: 0 added, 1 merged, 0 not merged, 2 removed\n");
}

}  // namespace
