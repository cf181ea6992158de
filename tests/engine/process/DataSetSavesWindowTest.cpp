// Saves of the real game on the demo map: a save damaged in any of its parts
// is refused before the running game is touched (no map shutdown between the
// refusals), and the undamaged save still loads and plays on. The loads run
// from one configuration file; each step is waited for by its printed line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/process/DataSetWindow.h"
#include "tests/engine/process/RunOutput.h"

namespace {

constexpr int SAVE_WAIT_FRAMES = 200;
// Frames the restored map is given to fire its hall trigger again (its wait is a second of play): every
// frame runs ten game tics (CatchUpTics), so the frames are the game's time, however slow the machine.
constexpr int TRIGGER_WAIT_FRAMES = 200;
constexpr const char* RESTORED = "Game Map Init SaveGame";
constexpr const char* TRIGGER_FIRED = "demo: the hall trigger fired";

bool FiredSinceRestored(const std::string& output) {
    const size_t restore = output.find(RESTORED);
    return restore != std::string::npos && output.find(TRIGGER_FIRED, restore) != std::string::npos;
}
constexpr int LOADS_SECONDS = 180;

struct damage_t {
    const char* place;
    std::string bytes;
};

std::string Flipped(const std::string& whole, size_t at) {
    std::string damaged = whole;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x10);
    return damaged;
}

// The save damaged where a disk, a copy or a hand can damage it: its header's game name,
// version and map name, the game's own state, the checksum at its end, cut short, grown.
std::vector<damage_t> Damages(const std::string& whole) {
    return {
        {"game name", Flipped(whole, 5)},
        {"version", Flipped(whole, 8)},
        {"map name", Flipped(whole, 17)},
        {"game state", Flipped(whole, whole.size() / 2)},
        {"game state near its end", Flipped(whole, whole.size() - 20)},
        {"checksum", Flipped(whole, whole.size() - 1)},
        {"cut short", whole.substr(0, whole.size() * 2 / 3)},
        {"bytes added", whole + "more"},
    };
}

class EngineDataSetSaves : public DataSetWindowTest {};

TEST_F(EngineDataSetSaves, ADamagedSaveIsRefusedWithTheGameRunningAndTheWholeSaveStillLoadsAndPlays) {
    std::vector<damage_t> damages;
    std::vector<std::string> settings = CatchUpTics();
    settings.insert(settings.end(), {"+set", "g_monsters", "0"});
    bool loaded = false;
    bool fired = false;
    const EngineRun run = RunOnDemoMap(
        settings, MAP_LIT_SUM,
        [&](unsigned long window) {
            ConsoleCommand(window, "savegame whole");
            std::string saved;
            for (int frame = 0; frame < SAVE_WAIT_FRAMES && (saved = engine.FindSaveFile("whole.save")).empty() &&
                                WaitForNewFrames(window);
                 frame++) {
            }
            if (saved.empty()) {
                ADD_FAILURE() << "no save was written";
                ConsoleCommand(window, "quit");
                return;
            }
            damages = Damages(engine.ReadFile(saved));
            const std::string folder = saved.substr(0, saved.rfind('/') + 1);
            // The whole save's load need not hold its loading screen for a player to read.
            std::string loads = "set com_minLoadingMs 0\n";
            for (size_t i = 0; i < damages.size(); i++) {
                engine.WriteFile(folder + "damaged" + std::to_string(i) + ".save", damages[i].bytes);
                loads += "loadGame damaged" + std::to_string(i) + "\nwait 2\n";
            }
            loads += "loadGame whole\nwait 2\necho loads_done\n";
            engine.WriteFile("save/baseve/loads.cfg", loads);
            ConsoleCommand(window, "exec loads.cfg");
            // The loads are the engine's work, not the game's: their wait is on the clock.
            loaded = !WaitForLine("loads_done", LOADS_SECONDS).empty();
            fired = loaded && WaitFramesFor(window, TRIGGER_WAIT_FRAMES,
                                            [&] { return FiredSinceRestored(engine.CurrentOutput()); });
            ConsoleCommand(window, "quit");
        },
        LOADS_SECONDS + 60);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_FALSE(damages.empty()) << run.output.substr(0, 20000);
    const size_t firstRefusal = run.output.find("savegames/damaged0.save is damaged");
    const size_t restore = run.output.find(RESTORED);
    ASSERT_NE(firstRefusal, std::string::npos) << run.output.substr(0, 20000);
    ASSERT_NE(restore, std::string::npos) << run.output.substr(0, 20000);
    ASSERT_LT(firstRefusal, restore);
    const std::string refusals = run.output.substr(firstRefusal, restore - firstRefusal);
    for (size_t i = 0; i < damages.size(); i++) {
        const std::string refusal = "savegames/damaged" + std::to_string(i) + ".save is damaged";
        EXPECT_NE(refusals.find(refusal), std::string::npos) << damages[i].place << "\n" << refusals;
    }
    // The game on the map went on through every refusal: only the whole save's load shut it down.
    const size_t shutdown = refusals.find("Game Map Shutdown");
    EXPECT_GT(shutdown, refusals.find("savegames/damaged" + std::to_string(damages.size() - 1) + ".save is damaged"))
        << refusals;
    EXPECT_NE(refusals.find("loading a v115 savegame"), std::string::npos) << refusals;
    // The restored map plays: its hall trigger, around the saved player, fires again.
    EXPECT_TRUE(loaded) << "the loads did not end (no loads_done) within " << LOADS_SECONDS << " s\n"
                        << run.output.substr(restore, 20000);
    EXPECT_TRUE(fired) << "the hall trigger did not fire within " << TRIGGER_WAIT_FRAMES
                       << " frames of the restored map\n" << run.output.substr(restore, 20000);
    EXPECT_NE(run.output.find("loads_done", restore), std::string::npos) << run.output.substr(restore, 20000);
    EXPECT_EQ(run.output.find("ERROR: "), std::string::npos) << run.output.substr(0, 20000);
}

}  // namespace
