// Whole sessions on the fixture maps: start, map, player, frames, restart,
// map shutdown and shutdown print exactly the golden transcript; a map that
// fills every automatically numbered slot loads, and one entity more does not.

#include <gtest/gtest.h>

#include <fstream>

#include "game/specific/player/Player.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/support/TextPatterns.h"

namespace {

constexpr int FRAME_COUNT = 100;

// The build date and the counts of event definitions and classes belong to
// the test program (its own test classes and events), not to the session.
std::string WithoutProgramDetails(const std::string& text) {
    std::string out = textpattern::Replace(text, "gamedate: [^\n]*", "gamedate: <date>");
    out = textpattern::Replace(out, "\\.\\.\\.[0-9]+ event definitions", "...<n> event definitions");
    out = textpattern::Replace(out, "\\.\\.\\.[0-9]+ classes, [0-9]+ bytes", "...<n> classes, <n> bytes");
    out = textpattern::Replace(out, "(Compiled '[^']*'): [0-9.]+ ms", "$1: <n> ms");
    out = textpattern::Replace(out, " *[0-9]+ msec to calculate PVS", "<n> msec to calculate PVS");
    return textpattern::Replace(out, "Thread size: [0-9]+ bytes", "Thread size: <n> bytes");
}

using GameTranscript = GameWorldTest;

TEST_F(GameTranscript, ASessionOnTheTinyMapPrintsTheGoldenTranscript) {
    gameLocal.serverInfo.Set("si_map", "tiny");
    StartGame();
    gameLocal.serverInfo.Set("si_map", "tiny");
    StartMap();
    gameLocal.SpawnPlayer(0);
    for (int i = 0; i < FRAME_COUNT; i++) {
        Frame();
    }
    const zkPlayer* player = gameLocal.GetLocalPlayer();
    gameLocal.Printf("state: time %d frame %d health %d clients %d slots %d spawn count %d\n", gameLocal.time,
                     gameLocal.frameNumber, player->health, gameLocal.numClients, gameLocal.entitySlotsUsed,
                     gameLocal.spawnCounter);
    gameLocal.MapRestart();
    gameLocal.Printf("state: player kept %d spawn count %d\n", gameLocal.GetLocalPlayer() == player,
                     gameLocal.spawnCounter);
    gameLocal.MapShutdown();
    gameLocal.Shutdown();
    zkLib::Init();
    started = false;

    const std::string actual = WithoutProgramDetails(Output());
    // VANTREL_GOLDEN_OUT names a file that receives the transcript, for reviewing a change to it.
    if (const char* out = std::getenv("VANTREL_GOLDEN_OUT")) {
        std::ofstream(out) << actual;
    }
    EXPECT_EQ(actual, ReadTestData("game/golden/tiny-session.txt"));
}

TEST_F(GameTranscript, AGeneratedMapFillsEveryAutomaticSlotAndTheNextEntityFindsNone) {
    const int automaticSlots = WORLD_ENTITY_NUMBER - MAX_CLIENTS;
    std::string map = "Version 3\n{\n\"classname\" \"worldspawn\"\n}\n"
                      "{\n\"classname\" \"info_player_start\"\n\"origin\" \"50 0 0\"\n}\n";
    for (int i = 1; i < automaticSlots; i++) {
        map += "{\n\"classname\" \"light\"\n\"origin\" \"" + std::to_string(i % 400) + " 0 0\"\n}\n";
    }
    TestHost().fileSystem.AddFile("maps/full.map", map);
    StartGame();
    StartMap("maps/full");
    EXPECT_NE(Output().find("...4063 entities spawned, 0 inhibited\n"), std::string::npos);
    EXPECT_EQ(gameLocal.entities[WORLD_ENTITY_NUMBER - 1]->entityNumber, WORLD_ENTITY_NUMBER - 1);
    gameLocal.SpawnPlayer(0);
    Frame();

    TestHost().common.Clear();
    zkDict args;
    args.Set("classname", "light");
    EXPECT_THROW(gameLocal.SpawnEntityDef(args), zkException);
    EXPECT_EQ(TestHost().common.errors.back(), "no free entities");
    EXPECT_NE(Output().find("...4064 entities\n"), std::string::npos) << "the player and the world included";
}

}  // namespace
