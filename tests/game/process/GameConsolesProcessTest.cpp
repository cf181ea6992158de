// The demo map's countdown console and bell in the engine with the real game
// module: the map spawns them through their entity definitions as the game's
// countdown console and sound entity, the countdown's GUI loads from the data
// set and shows the count running down to its end (read back through the GUI
// state "entityState" lists), and the developer command that removes
// entities by class finds each. The consoles map's note shows its text on its
// screen.
// On OpenAL's null device the bell rings its generated sound and the hall
// jukebox plays its two generated songs one after the other.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "tests/engine/EnginePaths.h"
#include "tests/engine/process/EngineProcess.h"
#include "tests/engine/process/RunOutput.h"
#include "tests/game/process/DataSetValues.h"
#include "tests/game/process/DemoEngine.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TextPatterns.h"

namespace {

// The engine with the game module and the demo data in its base folder.
void InstallDemo(EngineProcess& engine) {
    engine.InstallModule(enginetest::GameModule(), "game_x64.so");
    std::filesystem::copy(testenvironment::Required("VANTREL_DEMO_DATA"), std::filesystem::path(engine.Root()) / "base",
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    engine.LeaveOutLoadingPauses();
}

// Where the sound system reported starting the shader, npos when it never did.
size_t StartOf(const std::string& output, const std::string& shader, size_t from = 0) {
    return output.find("): " + shader + ":", from);
}

TEST(GameProcessConsoles, TheDemoMapSpawnsTheHallCountdownAndItsBell) {
    EngineProcess engine;
    InstallDemo(engine);
    const EngineRun run = engine.Run({"+devmap", "demo", "+trigger", "hall_countdown", "+remove", "wqConsoleCountdown",
                                      "+remove", "wqSound", "+quit"});
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_TRUE(HasLine(run.output, "1 wqConsoleCountdown entities removed")) << run.output;
    EXPECT_TRUE(HasLine(run.output, "1 wqSound entities removed")) << run.output;
    EXPECT_EQ(run.output.find("demo_countdown.gui"), std::string::npos) << "no complaint names the GUI\n" << run.output;
    EXPECT_EQ(run.output.find("def_perch"), std::string::npos) << run.output;
}

// The value of a GUI state variable on the entity's "entityState" line after the marker's echo, "" when none shows.
std::string GuiValueAfter(const std::string& output, const std::string& marker, const std::string& name,
                          const std::string& key) {
    const size_t echoed = output.find("\n" + marker);
    const size_t line = echoed == std::string::npos ? std::string::npos : output.find("\n" + name + ": ", echoed);
    const size_t end = line == std::string::npos ? std::string::npos : output.find('\n', line + 1);
    const std::string pair = "\"" + key + "\"=\"";
    const size_t at = line == std::string::npos ? std::string::npos : output.find(pair, line);
    if (at == std::string::npos || at > end) {
        return "";
    }
    const size_t value = at + pair.size();
    return output.substr(value, output.find('"', value) - value);
}

// 160 tics (2.56 seconds) in, the ten-second count shows 7 and three quarters of its bar; at its end 0 and an empty
// bar, and it has stopped.
TEST(GameProcessConsoles, TheHallCountdownShowsItsCountRunningDownOnItsGui) {
    EngineProcess engine;
    InstallDemo(engine);
    engine.WriteFile("base/countdown.cfg",
                     "trigger hall_countdown\nwait 160\necho countdown_running\nentityState hall_countdown\n"
                     "wait 600\necho countdown_ended\nentityState hall_countdown\nquit\n");
    const EngineRun run = engine.Run({"+set", "com_fixedTic", "1", "+devmap", "demo", "+exec", "countdown.cfg"}, 120);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_EQ(GuiValueAfter(run.output, "countdown_running", "hall_countdown", "counting"), "1") << run.output;
    EXPECT_EQ(GuiValueAfter(run.output, "countdown_running", "hall_countdown", "countdown"), "7");
    const std::string fraction = GuiValueAfter(run.output, "countdown_running", "hall_countdown", "fraction");
    ASSERT_FALSE(fraction.empty());
    EXPECT_NEAR(std::stof(fraction), 0.744f, 0.02f);
    EXPECT_EQ(GuiValueAfter(run.output, "countdown_ended", "hall_countdown", "counting"), "0") << run.output;
    EXPECT_EQ(GuiValueAfter(run.output, "countdown_ended", "hall_countdown", "countdown"), "0");
    const std::string empty = GuiValueAfter(run.output, "countdown_ended", "hall_countdown", "fraction");
    ASSERT_FALSE(empty.empty());
    EXPECT_EQ(std::stof(empty), 0.0f);
}

TEST(GameProcessConsoles, OnTheNullDeviceTheBellRingsAndTheJukeboxPlaysItsSongsInTurn) {
    EngineProcess engine;
    InstallDemo(engine);
    engine.PlayOnTheNullSoundDevice();
    const EngineRun run = engine.RunAndSignal({"+set", "s_noSound", "0", "+set", "s_showStartSound", "1", "+devmap",
                                               "demo", "+trigger", "hall_bell", "+listSubtitles", "demo_bell",
                                               "+script", "$hall_jukebox.playSelected()"},
                                              "): demo_song2:", SIGTERM, 60);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_TRUE(HasLine(run.output, "OpenAL active device: No Output")) << run.output;
    EXPECT_NE(StartOf(run.output, "demo_bell"), std::string::npos) << "the bell rang\n" << run.output;
    EXPECT_NE(run.output.find("\t  1:   1  0.000 The hall bell rings.\n"), std::string::npos)
        << "the bell's line waits for the screen\n" << run.output;
    const size_t first = StartOf(run.output, "demo_song1");
    ASSERT_NE(first, std::string::npos) << run.output;
    EXPECT_GT(StartOf(run.output, "demo_song2"), first) << "the second song follows the first\n" << run.output;
}

// The consoles map's note, on the console model at the west end of the north wall, shows its definition's text on
// its screen as soon as the map has started.
TEST(GameProcessConsoles, TheConsolesMapsNoteShowsItsTextOnItsScreen) {
    const std::string text = datasetvalues::DefValue("props_game.def", "console_note", "text");
    ASSERT_FALSE(text.empty());
    EngineProcess engine;
    InstallDemo(engine);
    engine.WriteFile("base/note.cfg", "wait 5\necho note_shown\nentityState console_note\nquit\n");
    const EngineRun run = engine.Run({"+set", "com_fixedTic", "1", "+devmap", "consoles", "+exec", "note.cfg"}, 120);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_EQ(GuiValueAfter(run.output, "note_shown", "console_note", "guitext"), text) << run.output;
    EXPECT_EQ(GuiValueAfter(run.output, "note_shown", "console_note", "name"), "guis/consoles/note.gui");
}

// The consoles map's entities standing on the generated console model, by name, with the x and y of their origin.
std::map<std::string, std::pair<float, float>> ConsolesOnTheModel() {
    std::ifstream file(testenvironment::Required("VANTREL_DEMO_DATA") + "/maps/consoles.map");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::map<std::string, std::pair<float, float>> consoles;
    for (const textpattern::groups_t& entity : textpattern::FindAll(
             text, R"re("name" "([^"]+)"\s*"origin" "(\S+) (\S+) \S+"[^}]*"model" "models/demo/console.ase")re")) {
        consoles[entity[1]] = {std::stof(entity[2]), std::stof(entity[3])};
    }
    return consoles;
}

// Each console of the consoles map on the console model (along the north wall, in the middle of the room and near
// its south wall) shows its GUI on the model's screen, which faces south 8.25 units in front of its origin with its
// middle 62 units over it: "nextGUI" visits every one of them once,
// putting the player's eyes 32 units in front of the screen's middle, facing it, before it starts over.
TEST(GameProcessConsoles, NextGuiVisitsEveryConsoleScreenOfTheConsolesMapOnceAndStandsThePlayerBeforeIt) {
    const std::map<std::string, std::pair<float, float>> consoles = ConsolesOnTheModel();
    ASSERT_GE(consoles.size(), 2u);
    EngineProcess engine;
    InstallDemo(engine);
    std::string commands;
    for (int i = 0; i < 80; i++) {
        commands += "nextGUI\nwait 2\ngetviewpos\n";
    }
    engine.WriteFile("base/nextgui.cfg", commands + "quit\n");
    const EngineRun run = engine.Run({"+set", "com_fixedTic", "1", "+devmap", "consoles", "+exec", "nextgui.cfg"}, 180);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    const size_t over = run.output.find("No more gui entities. Starting over...");
    ASSERT_NE(over, std::string::npos) << run.output;
    std::map<std::string, int> visits;
    std::istringstream lines(run.output.substr(0, over));
    std::string visiting;
    for (std::string line; std::getline(lines, line);) {
        textpattern::groups_t m;
        if (textpattern::Search(line, R"re(^Teleporting to gui entity "([^"]+)", gui #(\d+)\.)re", m)) {
            visiting = m[1];
            visits[visiting]++;
            EXPECT_EQ(m[2], "0") << visiting << " has one GUI surface";
        } else if (textpattern::Match(line, R"re(^\((\S+) (\S+) (\S+)\) (\S+)\s*$)re", m) &&
                   consoles.count(visiting) != 0) {
            EXPECT_NEAR(std::stof(m[1]), consoles.at(visiting).first, 0.5f) << visiting;
            EXPECT_NEAR(std::stof(m[2]), consoles.at(visiting).second - 8.25f - 32.0f, 0.5f) << visiting;
            EXPECT_NEAR(std::stof(m[3]), 63.0f, 0.5f) << visiting;
            EXPECT_NEAR(std::stof(m[4]), 90.0f, 0.5f) << visiting << " does not face the screen";
            visiting.clear();
        }
    }
    for (const auto& [name, origin] : consoles) {
        EXPECT_EQ(visits[name], 1) << name << " at " << origin.first << " " << origin.second;
    }
}

}  // namespace
