/*
 * Exercises what zkMapFile offers after a parse: noticing that the file changed, removing entities
 * and dropping primitives. The tests put twoEntities into the test file system, load it through
 * maptest::ParseError, where an empty string means success, and then query or edit the map.
 */
#include <gtest/gtest.h>

#include <string>

#include "baselib/mapfile/MapEntity.h"
#include "baselib/mapfile/MapFile.h"
#include "tests/baselib/mapfile/MapTestSupport.h"
#include "tests/support/TestHost.h"

namespace {

// Holds three entities: worldspawn and "crate" own a one-point patch each, and "lamp" between them
// has none.
const char* const twoEntities =
    "{\n\"classname\" \"worldspawn\"\n"
    "{\n patchDef2\n {\n m\n ( 1 1 0 0 0 )\n ( ( ( 0 0 0 0 0 ) ) )\n }\n}\n}\n"
    "{\n\"classname\" \"light\"\n\"name\" \"lamp\"\n}\n"
    "{\n\"classname\" \"func_static\"\n\"name\" \"crate\"\n"
    "{\n patchDef2\n {\n m\n ( 1 1 0 0 0 )\n ( ( ( 0 0 0 0 0 ) ) )\n }\n}\n}\n";

}  // namespace

TEST(MapFileEdit, NeedsReloadFollowsTheFileTime) {
    // A map that was never parsed has no file to compare with and asks for a reload.
    zkMapFile unnamed;
    EXPECT_TRUE(unnamed.NeedsReload());
    TestHost().fileSystem.AddFile("maps/edit.map", twoEntities, 50);
    zkMapFile map;
    ASSERT_EQ(maptest::ParseError(map, "maps/edit.map"), "");
    EXPECT_FALSE(map.NeedsReload());
    TestHost().fileSystem.SetTimestamp("maps/edit.map", 51);
    EXPECT_TRUE(map.NeedsReload());
    // The time is back at the parsed 50, so the time alone would not ask for a reload here.
    TestHost().fileSystem.AddFile("maps/edit.map", "", 50);  // unreadable as a map: nothing in it
    EXPECT_TRUE(map.NeedsReload());
}

TEST(MapFileEdit, NeedsReloadLooksAtTheMapOfADottedName) {
    // Cutting the name at its first '.' would look for maps/edit.map, which this test does not
    // add.
    TestHost().fileSystem.AddFile("maps/edit.v2.map", twoEntities, 50);
    zkMapFile map;
    ASSERT_EQ(maptest::ParseError(map, "maps/edit.v2.map"), "");
    EXPECT_FALSE(map.NeedsReload());
    TestHost().fileSystem.SetTimestamp("maps/edit.v2.map", 51);
    EXPECT_TRUE(map.NeedsReload());
}

TEST(MapFileEdit, RemoveEntityKeepsTheOrder) {
    TestHost().fileSystem.AddFile("maps/edit.map", twoEntities);
    zkMapFile map;
    ASSERT_EQ(maptest::ParseError(map, "maps/edit.map"), "");
    ASSERT_EQ(map.GetNumEntities(), 3);
    // "lamp" is entity 1, so "crate" has to move down from index 2 to 1.
    map.RemoveEntity(map.FindEntity("lamp"));
    ASSERT_EQ(map.GetNumEntities(), 2);
    EXPECT_STREQ(map.GetEntity(1)->epairs.GetString("name"), "crate");
    map.RemoveEntity(new zkMapEntity);  // not listed: deleted all the same (checked by the leak checker)
    map.RemoveEntity(nullptr);
    EXPECT_EQ(map.GetNumEntities(), 2);
}

TEST(MapFileEdit, RemovePrimitiveDataKeepsTheKeys) {
    TestHost().fileSystem.AddFile("maps/edit.map", twoEntities);
    zkMapFile map;
    ASSERT_EQ(maptest::ParseError(map, "maps/edit.map"), "");
    ASSERT_TRUE(map.HasPrimitiveData());
    ASSERT_EQ(map.GetEntity(2)->GetNumPrimitives(), 1);
    // The developer cvar is on around this one call so that the message checked below is printed.
    TestHost().cvarSystem.Set("developer", "1");
    map.RemovePrimitiveData();
    TestHost().cvarSystem.Set("developer", "0");
    EXPECT_FALSE(map.HasPrimitiveData());
    for (int i = 0; i < map.GetNumEntities(); i++) {
        EXPECT_EQ(map.GetEntity(i)->GetNumPrimitives(), 0);
    }
    EXPECT_STREQ(map.GetEntity(2)->epairs.GetString("name"), "crate");
    EXPECT_NE(TestHost().common.Output().find("^2Removed all primitive data from ^0maps/edit\n"), std::string::npos)
        << TestHost().common.Output();
}
