// The demo map's slot machine in the engine program with the real game
// module: the map script spins the hall's machine, a save taken while the
// reels turn holds the console with its screen and symbol materials, and the
// save loads with the machine's screen as it was and plays the round on to
// its end, read back through the GUI state that "entityState" lists.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/engine/process/EngineProcess.h"
#include "tests/engine/process/RunOutput.h"
#include "tests/game/process/DataSetValues.h"
#include "tests/game/process/DemoEngine.h"

namespace {

constexpr int START_CREDITS = 20;
constexpr int STAKE = 1;

// The "entityState" line of the entity that follows the marker's echo, "" when there is none.
std::string StateLineAfter(const std::string& output, const std::string& marker, const std::string& name) {
    const size_t echoed = output.find("\n" + marker);
    const size_t line = echoed == std::string::npos ? std::string::npos : output.find("\n" + name + ": ", echoed);
    if (line == std::string::npos) {
        return "";
    }
    const size_t end = output.find('\n', line + 1);
    return output.substr(line + 1, end == std::string::npos ? std::string::npos : end - line - 1);
}

// The value of a GUI state variable on an "entityState" line, -1 when the line shows none.
int GuiInt(const std::string& line, const std::string& key) {
    const std::string pair = "\"" + key + "\"=\"";
    const size_t at = line.find(pair);
    return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + pair.size());
}

// The GUI states of an "entityState" line: all from its first GUI on.
std::string GuiStates(const std::string& line) {
    const size_t at = line.find(" gui1 ");
    return at == std::string::npos ? "" : line.substr(at);
}

TEST(GameProcessMinigames, TheHallSlotMachineSpinsAndComesBackFromASaveToEndItsRound) {
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    EngineProcess& engine = demo.engine;
    // The script spins the machine a second in, and its reels turn for some three and a half seconds: at one tic a
    // frame, whatever the machine's speed, they still turn 200 frames in.
    engine.WriteFile("base/slots.cfg",
                     "wait 200\necho slots_spinning\nentityState hall_slots\nsaveGame slots\nloadGame slots\n"
                     "echo slots_loaded\nentityState hall_slots\nwait 180\necho slots_settled\n"
                     "entityState hall_slots\nquit\n");
    const EngineRun run = engine.Run({"+set", "com_fixedTic", "1", "+devmap", "demo", "+exec", "slots.cfg"}, 180);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_NE(run.output.find("demo: the hall slot machine spins"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("ERROR"), std::string::npos) << run.output;
    const size_t loading = run.output.find("------- Game Map Init SaveGame -------");
    EXPECT_NE(loading, std::string::npos) << run.output;
    const std::string path = engine.FindSaveFile("slots.save");
    ASSERT_FALSE(path.empty());
    const std::string save = engine.ReadFile(path);
    const std::string grape = datasetvalues::DefValue("minigames.def", "console_slots_demo", "mtr_grape");
    for (const std::string& held : {std::string("wqSlots"), std::string("hall_slots"),
                                    std::string("guis/minigames/slots.gui"), grape}) {
        EXPECT_NE(save.find(held), std::string::npos) << held;
    }

    const std::string spinning = StateLineAfter(run.output, "slots_spinning", "hall_slots");
    const std::string loaded = StateLineAfter(run.output, "slots_loaded", "hall_slots");
    const std::string settled = StateLineAfter(run.output, "slots_settled", "hall_slots");
    EXPECT_EQ(GuiInt(spinning, "bcanspin"), 0) << "the reels were not turning at the save\n" << spinning;
    EXPECT_EQ(GuiInt(spinning, "result"), 0) << spinning;
    EXPECT_GT(GuiInt(spinning, "reel3rate"), 0) << spinning;
    EXPECT_LT(loading, run.output.find("slots_loaded")) << "the listing after the load came before it";
    EXPECT_EQ(GuiStates(loaded), GuiStates(spinning)) << "the loaded machine's screen is not the saved one";
    const int result = GuiInt(settled, "result");
    const int won = GuiInt(settled, "creditswon");
    EXPECT_TRUE(result == 1 || result == 2) << "the round did not end\n" << settled;
    EXPECT_EQ(result == 2, won > 0) << settled;
    EXPECT_EQ(GuiInt(settled, "credits"), START_CREDITS - STAKE + won) << settled;
    EXPECT_EQ(GuiInt(settled, "bcanspin"), 1) << settled;
}

}  // namespace
