// "dmap" run from the command line of the program without a window, started
// in a working folder of its own: the map compiles, the world file and the
// collision file are written below the save folder and nothing anywhere
// else, and a map name reaching outside the data folders is refused. A
// command-line compile that writes no world file fails the run at its quit,
// so a build script sees it; the same compile typed at the console does not.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/engine/process/EngineProcess.h"
#include "tests/engine/EnginePaths.h"
#include "tests/engine/process/RunOutput.h"

namespace {

bool AnywhereBelow(const std::string& root, const std::string& fileName) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().filename() == fileName) {
            return true;
        }
    }
    return false;
}

std::string Box(int x0, int y0, int z0, int x1, int y1, int z1) {
    const std::string m = " ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) \"textures/wall\"\n";
    return "{\n brushDef3\n {\n  ( 0 0 1 " + std::to_string(-z1) + " )" + m + "  ( 0 0 -1 " + std::to_string(z0) +
           " )" + m + "  ( 0 1 0 " + std::to_string(-y1) + " )" + m + "  ( 0 -1 0 " + std::to_string(y0) + " )" + m +
           "  ( 1 0 0 " + std::to_string(-x1) + " )" + m + "  ( -1 0 0 " + std::to_string(x0) + " )" + m + " }\n}\n";
}

// A closed room of six brushes; without its east wall it leaks.
std::string RoomMap(bool eastWall) {
    const std::string east = eastWall ? Box(256, -16, 0, 272, 272, 128) : "";
    return "Version 3\n{\n\"classname\" \"worldspawn\"\n" + Box(-16, -16, -16, 272, 272, 0) +
           Box(-16, -16, 128, 272, 272, 144) + Box(-16, -16, 0, 0, 272, 128) + east + Box(0, -16, 0, 256, 0, 128) +
           Box(0, 256, 0, 256, 272, 128) + "}\n{\n\"classname\" \"info_player_start\"\n\"origin\" \"64 64 64\"\n}\n";
}

constexpr const char* FAILED_EXIT_PREFIX = "Exiting with status";

class EngineProcessDmapTest : public testing::Test {
protected:
    EngineProcessDmapTest() {
        engine.InstallModule(enginetest::FixtureModule("game_fixture_good"), "game_x64.so");
        engine.SetWorkingFolder("work");
        engine.WriteFile("base/materials/dmap.mtr", "_tracemodel { }\ntextures/wall { forceOpaque { } }\n");
        engine.WriteFile("base/maps/x.map", RoomMap(true));
        engine.WriteFile("base/maps/leak.map", RoomMap(false));
    }
    // The compiler's own report of a leak: the warning, the summary lines, the
    // warning summary and the leak file, and no world file.
    void ExpectLeakReported(const EngineRun& run) const {
        EXPECT_NE(run.output.find("******* leaked *******"), std::string::npos) << run.output;
        EXPECT_TRUE(HasLine(run.output, "-----------------------")) << run.output;
        EXPECT_TRUE(HasLine(run.output, "during running dmap...")) << run.output;
        EXPECT_NE(engine.FindSaveFile("leak.lin"), "") << run.output;
        EXPECT_EQ(engine.FindSaveFile("leak.proc"), "") << run.output;
    }
    EngineProcess engine;
};

TEST_F(EngineProcessDmapTest, CompilesWithoutWindowOrGL) {
    const EngineRun run = engine.Run({"+dmap", "maps/x.map", "+quit"});
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_EQ(CountLinesStartingWith(run.output, FAILED_EXIT_PREFIX), 0) << run.output;
    EXPECT_TRUE(HasLine(run.output, "---- dmap ----")) << run.output;
    EXPECT_TRUE(HasLine(run.output, "    1 areas")) << run.output;
    const std::string proc = engine.FindSaveFile("x.proc");
    ASSERT_NE(proc, "") << run.output;
    EXPECT_EQ(engine.ReadFile(proc).rfind("PROC \"4\"", 0), 0u);
    EXPECT_NE(engine.FindSaveFile("x.cm"), "") << run.output;
    EXPECT_EQ(engine.FindSaveFile("x.proc.tmp"), "");
    // The working folder stays empty and the data folder holds no result.
    EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::path(engine.Root()) / "work")) << run.output;
    EXPECT_FALSE(AnywhereBelow(engine.Root() + "/base", "x.cm")) << run.output;
    EXPECT_FALSE(AnywhereBelow(engine.Root() + "/base", "x.proc")) << run.output;
}

TEST_F(EngineProcessDmapTest, RefusesANameOutsideTheDataFolders) {
    const EngineRun run = engine.Run({"+dmap", "../x", "+quit"});
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_TRUE(HasLine(run.output, "dmap: invalid map name 'maps/../x'")) << run.output;
    EXPECT_EQ(engine.FindSaveFile("x.proc"), "") << run.output;
}

TEST_F(EngineProcessDmapTest, ALeakOnTheCommandLineFailsTheRunAtItsQuit) {
    const EngineRun run = engine.Run({"+dmap", "maps/leak.map", "+echo", "after dmap", "+quit"});
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(run.exitCode, 1) << run.output;
    ExpectLeakReported(run);
    // The leak ends nothing by itself: the later commands run, and the quit says why the run failed.
    EXPECT_EQ(CountLinesStartingWith(run.output, "after dmap"), 1) << run.output;
    EXPECT_TRUE(HasLine(run.output, "Exiting with status 1: dmap maps/leak.map: the map leaked, no world file written"))
        << run.output;
}

TEST_F(EngineProcessDmapTest, AMapThatDoesNotLoadFailsTheRunAtItsQuit) {
    const EngineRun run = engine.Run({"+dmap", "maps/missing.map", "+quit"});
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_TRUE(HasLine(run.output,
                        "Exiting with status 1: dmap maps/missing.map: the map file did not load, no world file written"))
        << run.output;
    EXPECT_EQ(engine.FindSaveFile("missing.proc"), "") << run.output;
}

// With the tool word "guieditor" every error throws and the run goes on, as
// a recoverable error does in a window: the error stops the compile, the
// rest of the command line runs in the next frame and its quit fails the run.
TEST_F(EngineProcessDmapTest, AnErrorThatStopsTheCompileFailsTheRunAtItsQuit) {
    const EngineRun run = engine.Run({"+guieditor", "+dmap", "../x", "+echo", "after dmap", "+quit"});
    ASSERT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_EQ(CountLinesStartingWith(run.output, "after dmap"), 1) << run.output;
    EXPECT_TRUE(HasLine(run.output, "Exiting with status 1: dmap stopped by an error: dmap: invalid map name 'maps/../x'"))
        << run.output;
}

TEST_F(EngineProcessDmapTest, ALeakTypedAtTheConsoleLeavesTheExitStatus) {
    const EngineRun run = engine.RunWithInput({}, "dmap maps/leak.map\necho still running\nquit\n");
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ExpectLeakReported(run);
    EXPECT_EQ(CountLinesStartingWith(run.output, "still running"), 1) << run.output;
    EXPECT_EQ(CountLinesStartingWith(run.output, FAILED_EXIT_PREFIX), 0) << run.output;
}

}  // namespace
