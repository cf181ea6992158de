// The fixture map on the real file system: a temporary install folder, the
// ".cm" file written below the save folder and read back on the next load.

#include "collision/CollisionModelManagerLocal.h"
#include "framework/decl/DeclManagerLocal.h"
#include "tests/collision/CollisionFixture.h"
#include "tests/framework/filesystem/FileSystemFixture.h"

namespace {

// Loads the same map twice through the global collision manager to show that the first load leaves
// a .cm file which the second uses instead of building again. SetUp writes the materials, map and
// .proc file before starting the file system and the declarations, and TearDown releases them in
// reverse, models first.
class CollisionOnDisk : public FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        WriteDefaultConfig();
        WriteText(install / "base" / "materials" / "collision.mtr", FIXTURE_MATERIALS);
        WriteText(install / "base" / "maps" / "x.map", FixtureMap());
        WriteText(install / "base" / "maps" / "x.proc", FIXTURE_PROC);
        Start();
        declManagerLocal.Init();
    }
    void TearDown() override {
        collisionModelManagerLocal.FreeMap();
        declManagerLocal.Shutdown();
        FileSystemTest::TearDown();
    }
};

TEST_F(CollisionOnDisk, TheSecondLoadReadsTheFileTheFirstWrote) {
    zkMapFile map;
    ASSERT_TRUE(map.Parse("maps/x.map"));
    collisionModelManagerLocal.LoadMap(&map, false);
    ASSERT_EQ(collisionModelManagerLocal.NumModels(), 2);
    // Copied as a number because FreeMap below releases the model it comes from.
    const int polygons = collisionModelManagerLocal.Model(0)->numPolygons;
    EXPECT_NE(Read("maps/x.cm"), "<missing>");
    EXPECT_TRUE(std::filesystem::exists(save / fs->GetGameFolder() / "maps" / "x.cm"));
    EXPECT_TRUE(std::filesystem::is_empty(cwd)) << "nothing in the working folder";
    collisionModelManagerLocal.FreeMap();
    // Cleared so that the output searched below comes from the second load alone.
    TestHost().common.Clear();
    collisionModelManagerLocal.LoadMap(&map, false);
    const std::string output = TestHost().common.Output();
    // No writing message means the file was taken as it was; the equal polygon count then shows
    // that the world model survived the round trip.
    EXPECT_EQ(output.find("writing maps/x.cm"), std::string::npos) << output;
    ASSERT_EQ(collisionModelManagerLocal.NumModels(), 2);
    EXPECT_EQ(collisionModelManagerLocal.Model(0)->numPolygons, polygons);
}

}  // namespace
