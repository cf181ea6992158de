#ifndef TESTS_GAME_AI_NAVIGATIONWORLDFIXTURE_H
#define TESTS_GAME_AI_NAVIGATIONWORLDFIXTURE_H

// A started game on the engine's real collision models with a navigation
// object beside it: the map is the physics tests' closed room (inside
// -128..128, floor at z -128) plus the brushes a test adds, and the
// navigation file comes from the test writer, loaded by the engine's own
// navigation file manager.

#include <memory>
#include <string>

#include "collision/AASFile.h"
#include "game/ai/AASLocal.h"
#include "tests/game/physics/CollisionWorldFixture.h"
#include "tests/game/support/AASWriter.h"

extern zkAASFileManager* aasFileManager;

class NavigationWorldTest : public CollisionWorldTest {
protected:
    static constexpr float FLOOR = -128.0f;

    void SetUp() override {
        CollisionWorldTest::SetUp();
        savedManager = aasFileManager;
        aasFileManager = CollisionServiceAASFileManager();
    }

    void TearDown() override {
        aas.reset();
        aasFileManager = savedManager;
        CollisionWorldTest::TearDown();
    }

    // Starts the game on the closed room with the extra brushes inside it and a player start.
    void StartRoomWith(const std::string& brushes) {
        TestHost().fileSystem.AddFile(
            "maps/navroom.map",
            "Version 3\n" + Entity("\"classname\" \"worldspawn\"\n", ClosedRoomBrushes() + brushes) +
                Entity("\"classname\" \"info_player_start\"\n\"name\" \"start\"\n\"origin\" \"-64 -40 -128\"\n", ""));
        StartGame();
        StartMap("maps/navroom");
    }

    // Starts the game on a map of just these world brushes.
    void StartMapOf(const std::string& brushes) {
        TestHost().fileSystem.AddFile("maps/navopen.map", "Version 3\n" + Entity("\"classname\" \"worldspawn\"\n", brushes));
        StartGame();
        StartMap("maps/navopen");
    }

    // Loads the writer's file into a fresh navigation object; fails the test when it does not load.
    zkAASLocal& Load(const zkAASWriter& writer) {
        TestHost().fileSystem.AddFile("maps/navroom.aas48", writer.Text(0));
        aas = std::make_unique<zkAASLocal>();
        EXPECT_TRUE(aas->Init("maps/navroom.aas48", 0)) << TestHost().common.Output();
        TestHost().common.Clear();
        return *aas;
    }

    // A walk area standing on the room's floor, 72 high.
    static int FloorArea(zkAASWriter& writer, float x0, float y0, float x1, float y1, int flags = zkAASWriter::WALK_AREA,
                         int contents = 0) {
        return writer.AddArea(zkVec3(x0, y0, FLOOR), zkVec3(x1, y1, FLOOR + 72.0f), flags, contents);
    }

    std::unique_ptr<zkAASLocal> aas;

private:
    zkAASFileManager* savedManager = nullptr;
};

#endif
