// Start-up reads the engine's decl folders; the decl commands answer from
// the console of the running program.

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/process/EngineProcess.h"
#include "tests/engine/EnginePaths.h"
#include "tests/engine/process/RunOutput.h"

namespace {

class EngineProcessDeclTest : public testing::Test {
protected:
    EngineProcessDeclTest() {
        engine.InstallModule(enginetest::FixtureModule("game_fixture_good"), "game_x64.so");
        engine.WriteFile("base/materials/walls.mtr",
                         "textures/wall { }\ntextures/floor { }\ntable fade { { 0, 1 } }\n");
        engine.WriteFile("base/materials/more/doors.mtr", "textures/door { }\n");
        engine.WriteFile("base/skins/s.skin", "skins/red { }\n");
        engine.WriteFile("base/guides/g.guide", "guide plain ( x ) { x }\n");
    }
    EngineProcess engine;
};

TEST_F(EngineProcessDeclTest, StartUpScansTheEngineFoldersAndListDeclsCountsThem) {
    const EngineRun run = engine.Run({"+listDecls", "+quit"});
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_TRUE(HasLine(run.log, "----- Initializing Decls -----")) << run.log;
    EXPECT_TRUE(HasLine(run.log, "Found 1 guides...")) << run.log;
    EXPECT_TRUE(HasLine(run.log, "   0k    1 table")) << run.log;
    EXPECT_TRUE(HasLine(run.log, "   0k    1 skin")) << run.log;
    EXPECT_TRUE(HasLine(run.log, "   0k    0 sound")) << run.log;
    // One line per decl type; the material count (the files' three, the
    // renderer's three from the data set, the implicit ones of the loading
    // screen and the console, and the GUI device context's white, pointer
    // and scrollbar materials) takes two digits. Parsed materials
    // count their records; the other types hold nothing yet.
    EXPECT_EQ(CountLinesStartingWith(run.log, "   0k "), 15) << run.log;
    EXPECT_NE(run.log.find("k   21 material\n"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find(" total decls is 4 decl files\n0KB in text, "), std::string::npos) << run.log;
}

TEST_F(EngineProcessDeclTest, DeclsArePrintedFromTheirFiles) {
    const EngineRun run = engine.Run({"+printMaterial", "textures/door", "+quit"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(HasLine(run.log, "material textures/door:")) << run.log;
    EXPECT_TRUE(HasLine(run.log, "source: materials/more/doors.mtr:1")) << run.log;
    EXPECT_TRUE(HasLine(run.log, "Unparsed.")) << run.log;
}

}  // namespace
