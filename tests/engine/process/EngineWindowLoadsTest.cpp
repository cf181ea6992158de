// Loads that fail, in the running program with its window: a damaged map or
// demo ends in the main menu with the error in a message box, a damaged save
// is refused with its reason in one (the files untouched), a pack's GUI that does not parse gives way to the next copy,
// and a test GUI left open does not outlive the GUI manager at quit.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/session/SessionGuiNames.h"
#include "tests/engine/EnginePaths.h"
#include "tests/engine/process/EngineProcess.h"
#include "tests/engine/process/RunOutput.h"
#include "tests/framework/files/ZipWriter.h"
#include "tests/renderer/modelformat/LwoWriter.h"

namespace {

constexpr const char* MENU_SHOWN = "fixture menu: shown";
constexpr const char* BOX_SHOWN = "fixture box: shown";

std::string MainMenu() {
    return std::string("windowDef Desktop { rect 0,0,640,480 menugui 1\n") +
           "  onNamedEvent playIntro { consolecmd \"echo " + MENU_SHOWN + "\" ; }\n" +
           "  onNamedEvent noIntro { consolecmd \"echo " + MENU_SHOWN + "\" ; }\n}\n";
}

std::string LittleInt(int32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; i++) {
        bytes[static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return bytes;
}

std::string SaveString(const std::string& text) {
    return LittleInt(static_cast<int32_t>(text.size())) + text;
}

class EngineWindowLoads : public testing::Test {
protected:
    void SetUp() override {
        engine.InstallModule(enginetest::FixtureModule("game_fixture_good"), "game_x64.so");
        engine.WriteFile(std::string("base/") + sessionGui::MAIN_MENU, MainMenu());
        engine.WriteFile(std::string("base/") + sessionGui::MESSAGE_BOX,
                         std::string("windowDef Desktop { rect 0,0,640,480\n") + "  onActivate { consolecmd \"echo " +
                             BOX_SHOWN + "\" ; }\n}\n");
    }
    // Runs with the window until the message box opened (then a quit signal).
    EngineRun RunUntilTheBox(const std::vector<std::string>& extra) {
        std::vector<std::string> arguments = {"+set", "com_skipRenderer", "0", "+set", "r_fullscreen", "0"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return engine.RunAndSignal(arguments, BOX_SHOWN, SIGTERM);
    }
    // The failure ended in the main menu with a message box (the session
    // tests read the text in the box), and the program still ends cleanly.
    static void ExpectMenuAndBox(const EngineRun& run, const std::string& message) {
        ASSERT_TRUE(processoutput::EndedCleanly(run));
        const size_t error = run.output.find("ERROR: " + message);
        ASSERT_NE(error, std::string::npos) << run.output;
        EXPECT_NE(run.output.find(MENU_SHOWN, error), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(BOX_SHOWN, error), std::string::npos) << run.output;
    }
    EngineProcess engine;
};

TEST_F(EngineWindowLoads, ADamagedMapEndsInTheMainMenuWithTheErrorInAMessageBox) {
    const std::string damaged = "not a world file at all\n";
    engine.WriteFile("base/maps/broken.map", "Version 2\n");
    engine.WriteFile("base/maps/broken.proc", damaged);
    const EngineRun run = RunUntilTheBox({"+map", "broken"});
    ExpectMenuAndBox(run, "couldn't load maps/broken");
    EXPECT_EQ(engine.ReadFile("base/maps/broken.proc"), damaged);
}

// Before any game runs the window shows only the splash: a map that is not
// there, or a map compile that stops on an error, shows why in a box over the
// main menu instead of only in the terminal. The compile was the command
// line's, so the run still fails at its quit (here the signal's).
TEST_F(EngineWindowLoads, AMissingMapOrAFailedCompileShowsWhyInAMessageBoxOverTheMenu) {
    const EngineRun missing = RunUntilTheBox({"+map", "nosuchmap"});
    ASSERT_TRUE(processoutput::EndedCleanly(missing));
    const size_t reason = missing.output.find("Can't find map maps/nosuchmap.map");
    ASSERT_NE(reason, std::string::npos) << missing.output;
    EXPECT_NE(missing.output.find(MENU_SHOWN, reason), std::string::npos) << missing.output;
    EXPECT_NE(missing.output.find(BOX_SHOWN, reason), std::string::npos) << missing.output;

    engine.WriteFile("base/maps/unreadable.map", "Version 2\n{\n\"classname\" \"worldspawn\"\n{\n brushDef3\n {\n");
    const EngineRun compile = RunUntilTheBox({"+dmap", "maps/unreadable.map"});
    ASSERT_FALSE(compile.timedOut) << compile.output;
    EXPECT_EQ(compile.exitCode, 1) << compile.output;
    EXPECT_EQ(CountLinesStartingWith(compile.output, "Exiting with status 1: dmap stopped by an error: file "), 1)
        << compile.output;
    const size_t error = compile.output.find("ERROR: ");
    ASSERT_NE(error, std::string::npos) << compile.output;
    EXPECT_NE(compile.output.find(MENU_SHOWN, error), std::string::npos) << compile.output;
    EXPECT_NE(compile.output.find(BOX_SHOWN, error), std::string::npos) << compile.output;
}

// Refused before anything is loaded: no error, the reason in a message box.
TEST_F(EngineWindowLoads, ADamagedSaveIsRefusedWithTheReasonInAMessageBox) {
    // This program's header, then persistent information whose first text never ends.
    const std::string damaged = SaveString("Vesk") + LittleInt(114) + SaveString("broken") + LittleInt(1) +
                                std::string(1100, 'k');
    engine.WriteFile("base/savegames/broken.save", damaged);
    const EngineRun run = RunUntilTheBox({"+loadGame", "broken"});
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    const size_t refusal =
        run.output.find("savegames/broken.save is damaged: the player information of slot 0 does not read");
    ASSERT_NE(refusal, std::string::npos) << run.output;
    EXPECT_NE(run.output.find(BOX_SHOWN, refusal), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("ERROR: "), std::string::npos) << run.output;
    EXPECT_EQ(engine.ReadFile("base/savegames/broken.save"), damaged);
}

// A command demo cut inside its spawn record used to play as a demo of no
// tics ("Command demo completed at logIndex 0").
TEST_F(EngineWindowLoads, ACutCommandDemoEndsInTheMainMenuWithTheErrorInAMessageBox) {
    // The server information and the 64 client dictionaries, all empty,
    // then 100 of the 1 024 bytes of spawn commands.
    std::string cut;
    for (int dictionary = 0; dictionary < 65; dictionary++) {
        cut += LittleInt(0);
    }
    cut += std::string(100, '\0');
    engine.WriteFile("base/demos/cut.cdemo", cut);
    const EngineRun run = RunUntilTheBox({"+playCmdDemo", "cut"});
    ExpectMenuAndBox(run, "command demo demos/cut.cdemo is damaged");
    EXPECT_EQ(run.output.find("Command demo completed"), std::string::npos) << run.output;
    EXPECT_EQ(engine.ReadFile("base/demos/cut.cdemo"), cut);
}

// A render demo that ends inside a record stops with an error naming the file.
TEST_F(EngineWindowLoads, ACutRenderDemoEndsInTheMainMenuWithTheFileNamed) {
    // The version, then a view record that ends after its view number.
    std::string cut;
    for (const int word : {3, 1, 1, 1, 7}) {
        cut += LittleInt(word);
    }
    engine.WriteFile("base/demos/cut.demo", cut);
    const EngineRun run = RunUntilTheBox({"+playDemo", "cut"});
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    const size_t error = run.output.find("ERROR: ");
    ASSERT_NE(error, std::string::npos) << run.output;
    const std::string line = run.output.substr(error, run.output.find('\n', error) - error);
    EXPECT_NE(line.find("demos/cut.demo"), std::string::npos) << line;
    EXPECT_NE(run.output.find(BOX_SHOWN, error), std::string::npos) << run.output;
}

// The main menu of a pack that does not parse used to end the start-up.
TEST_F(EngineWindowLoads, APacksGuiThatDoesNotParseGivesWayToTheNextCopy) {
    zkTestZip::Writer good;
    good.Add(sessionGui::MAIN_MENU, MainMenu());
    ASSERT_TRUE(good.Save(engine.Root() + "/base/aa_menus.pk4"));
    zkTestZip::Writer broken;
    broken.Add(sessionGui::MAIN_MENU, "windowDef Desktop { rect 0,0,640,480 }\nnotAWindow { }\n");
    ASSERT_TRUE(broken.Save(engine.Root() + "/base/zz_broken.pk4"));
    // Only the packs hold the main menu.
    std::remove((engine.Root() + "/base/" + sessionGui::MAIN_MENU).c_str());
    const EngineRun run = engine.RunAndSignal({"+set", "com_skipRenderer", "0", "+set", "r_fullscreen", "0"},
                                              MENU_SHOWN, SIGTERM);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_EQ(run.output.find("Error during initialization"), std::string::npos) << run.output;
    const size_t warning = run.output.find(std::string("GUI ") + sessionGui::MAIN_MENU + " in pack ");
    ASSERT_NE(warning, std::string::npos) << run.output;
    const std::string line = run.output.substr(warning, run.output.find('\n', warning) - warning);
    EXPECT_NE(line.find("zz_broken.pk4"), std::string::npos) << line;
    EXPECT_NE(line.find("does not parse"), std::string::npos) << line;
    EXPECT_NE(run.output.find(MENU_SHOWN, warning), std::string::npos) << run.output;
}

// A LightWave object of one square.
std::string SquareLwo() {
    LwoBytes chunks;
    chunks.Chunk("TAGS", LwoTags({"textures/plain", "Default"}));
    chunks.Chunk("LAYR", LwoBytes().U2(0).U2(0).F4(0).F4(0).F4(0).S0("layer"));
    chunks.Chunk("PNTS", LwoPoints({0, 0, 0, 1, 0, 0, 1, 2, 0, 0, 2, 0}));
    chunks.Chunk("BBOX", LwoPoints({0, 0, 0, 1, 2, 0}));
    chunks.Chunk("POLS", LwoFaces({{0, 1, 2}, {0, 2, 3}}));
    chunks.Chunk("SURF", LwoBytes().S0("textures/plain").S0(""));
    return LwoForm("LWO2", chunks);
}

// A LightWave model that a pack holds, deflated, found with the renderer
// running: the reader reads ahead and seeks back inside the member.
TEST_F(EngineWindowLoads, ALightWaveModelInAPackIsFoundWithTheRendererRunning) {
    zkTestZip::Writer pack;
    pack.Add("models/mapobjects/Square.lwo", SquareLwo());
    ASSERT_TRUE(pack.Save(engine.Root() + "/base/models.pk4"));
    const EngineRun run =
        engine.Run({"+set", "com_skipRenderer", "0", "+set", "r_fullscreen", "0", "+touchModel",
                    "models/mapobjects/square.lwo", "+printModel", "models/mapobjects/Square.lwo", "+quit"});
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_EQ(run.output.find("...not found"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("model \"models/mapobjects/Square.lwo\" not found"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Couldn't load model"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("touchModel models/mapobjects/square.lwo"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Static model."), std::string::npos) << run.output;
}

// Data sets come from systems that ignore letter case: a loose model whose
// folder and name on disk differ in case from the name asked for is found.
TEST_F(EngineWindowLoads, ALooseModelIsFoundWhateverTheLetterCaseOfItsFolderAndName) {
    engine.WriteFile("base/models/Upper/Thing.LWO", SquareLwo());
    const EngineRun run =
        engine.Run({"+set", "com_skipRenderer", "0", "+set", "r_fullscreen", "0", "+touchModel",
                    "models/upper/thing.lwo", "+printModel", "models/upper/thing.lwo", "+quit"});
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_EQ(run.output.find("...not found"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("model \"models/upper/thing.lwo\" not found"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Couldn't load model"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("models/upper/thing.lwo\nStatic model."), std::string::npos) << run.output;
}

TEST_F(EngineWindowLoads, ATestGuiStillOpenAtQuitIsNotUsedAfterItWasFreed) {
    engine.WriteFile("base/guis/probe.gui",
                     "windowDef Desktop { rect 0,0,640,480 menugui 1 onTime 0 { consolecmd \"echo probe shown\" ; } }\n");
    const EngineRun run = engine.Run(
        {"+set", "com_skipRenderer", "0", "+set", "r_fullscreen", "0", "+testGUI", "guis/probe.gui", "+wait", "30",
         "+quit"});
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_EQ(run.output.find("AddressSanitizer"), std::string::npos) << run.output;
}

}  // namespace
