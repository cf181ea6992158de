// The slot machine console: the GUI contract with the reel textures around
// the pay line, a spin set off by the GUI or by the script event that turns
// the reels frame by frame until they settle and pay, the bet commands, and
// a spin saved and restored mid-turn with hostile values refused.

#include <gtest/gtest.h>

#include <string>

#include "game/specific/entity/GameEvents.h"
#include "game/specific/minigames/SlotMachine.h"
#include "tests/game/specific/minigames/CasinoConsoleFixture.h"

namespace {

// Runs the slot machine as a console entity on a started map and compares three views of it: the
// variables its GUI holds, the state of its reels and the sounds it has started. A spin begins
// with a GUI command or a script event and sets the THINK_DEVICE flag; map frames then turn the
// reels until the flag clears and the result is paid. The two arrays here run in parallel, and
// their index is the symbol number stored on the reels, so their order must not change.
const char* const SYMBOL_KEYS[] = {"mtr_cherry", "mtr_orange", "mtr_lemon", "mtr_apple", "mtr_grape",
                                   "mtr_melon",  "mtr_bar",    "mtr_barbar", "mtr_barbarbar"};
const char* const SYMBOL_MATERIALS[] = {"m/cherry", "m/orange", "m/lemon", "m/apple", "m/grape",
                                        "m/melon",  "m/bar",    "m/barbar", "m/barbarbar"};

class SlotMachineConsole : public GameConsoleTest {
protected:
    // Gives the machine one material key for each of the nine symbols. The extra keys go in last;
    // tests use them to add the sounds they want to count.
    wqSlots* SpawnMachine(const char* credits, Keys extra = {}) {
        Keys keys = {{"name", "slots"}, {"gui", "guis/slots.gui"}, {"noHawkTarget", "1"}, {"neverDormant", "1"},
                     {"credits", credits}};
        for (int symbol = 0; symbol < 9; symbol++) {
            keys.emplace_back(SYMBOL_KEYS[symbol], SYMBOL_MATERIALS[symbol]);
        }
        keys.insert(keys.end(), extra.begin(), extra.end());
        return SpawnClass<wqSlots>(keys);
    }
    // Goes from the symbol number at a stop to the material name the GUI should show for it.
    static std::string Material(const wqSlots* slots, int reel, int stop) {
        return SYMBOL_MATERIALS[slots->Reels().reels[reel][stop]];
    }
    // Frames until the machine's device stops thinking, at most the limit.
    void RunUntilSettled(wqSlots* slots, int limitFrames = 400) {
        // Running into the limit is not reported here, so a caller has to check the flag or the
        // result itself.
        for (int frame = 0; frame < limitFrames && (slots->thinkFlags & wqConsole::THINK_DEVICE); frame++) {
            Frame();
        }
    }
};

TEST_F(SlotMachineConsole, TheFirstViewShowsTheReelsAroundThePayLine) {
    wqSlots* slots = SpawnMachine("20");
    ConsoleGui* gui = Gui(slots);
    ASSERT_NE(gui, nullptr);
    for (const char* offered : {"bcanspin", "bcanincbet", "bcandecbet"}) {
        EXPECT_TRUE(gui->bools.at(offered)) << offered;
    }
    EXPECT_FALSE(gui->bools.at("bgameover"));
    EXPECT_EQ(gui->ints.at("credits"), 20);
    EXPECT_EQ(gui->ints.at("currentbet"), 1);
    EXPECT_EQ(gui->ints.at("result"), 0);
    EXPECT_EQ(gui->ints.at("reel2pos"), 0);
    for (int reel = 0; reel < 3; reel++) {
        const std::string prefix = "r" + std::to_string(reel + 1) + "s";
        // The strip is a ring of ten stops. With stop 0 on the pay line, the one above it is stop
        // 9 and the one below is stop 1. The GUI names count reels from 1, the code from 0.
        EXPECT_EQ(gui->strings.at(prefix + "1_texture"), Material(slots, reel, 9)) << "the stop above the line";
        EXPECT_EQ(gui->strings.at(prefix + "2_texture"), Material(slots, reel, 0)) << "the pay line";
        EXPECT_EQ(gui->strings.at(prefix + "3_texture"), Material(slots, reel, 1)) << "the stop below";
    }
    int cherries = 0;
    for (int stop = 0; stop < 10; stop++) {
        cherries += slots->Reels().reels[1][stop] == 0 ? 1 : 0;
    }
    EXPECT_EQ(cherries, 2) << "each strip holds two cherries";
}

TEST_F(SlotMachineConsole, ASpinTurnsTheReelsFrameByFrameUntilTheySettleAndPay) {
    wqSlots* slots = SpawnMachine("20", {{"snd_spin", SOUND}, {"snd_stop", SOUND}});
    const int startsBefore = SoundStarts();
    GuiCommand(slots, "spin");
    EXPECT_NE(slots->thinkFlags & wqConsole::THINK_DEVICE, 0);
    EXPECT_EQ(SoundStarts(), startsBefore + 1) << "snd_spin";
    ConsoleGui* gui = Gui(slots);
    EXPECT_FALSE(gui->bools.at("bcanspin"));
    Frame();
    EXPECT_GT(gui->ints.at("reel1rate"), 0);
    EXPECT_EQ(slots->Reels().credits, 20) << "the stake stays until the reels settle";
    RunUntilSettled(slots);
    EXPECT_EQ(slots->thinkFlags & wqConsole::THINK_DEVICE, 0);
    // One start for the spin and one for each of three stops makes four.
    EXPECT_EQ(SoundStarts(), startsBefore + 4) << "snd_spin, then snd_stop for each reel";
    EXPECT_TRUE(gui->bools.at("bcanspin"));
    EXPECT_EQ(gui->ints.at("reel3rate"), 0);
    const int won = slots->Reels().creditsWon;
    // The stake of 1 goes out and the win comes in at the same moment. The outcome is left to
    // chance here, so the expected numbers are built from creditsWon; result is 2 for a win and 1
    // for a loss.
    EXPECT_EQ(gui->ints.at("credits"), 20 - 1 + won);
    EXPECT_EQ(gui->ints.at("result"), won > 0 ? 2 : 1);
    for (int reel = 0; reel < 3; reel++) {
        EXPECT_EQ(gui->strings.at("r" + std::to_string(reel + 1) + "s2_texture"),
                  SYMBOL_MATERIALS[slots->Reels().PayLineSymbol(reel)]);
    }
}

TEST_F(SlotMachineConsole, TheSpinScriptEventTurnsTheReelsAsTheGuiCommandDoes) {
    wqSlots* slots = SpawnMachine("20", {{"snd_spin", SOUND}});
    const int startsBefore = SoundStarts();
    // Sends the event straight to the entity, without a GUI command, and expects the same sound
    // and the same thinking.
    slots->ProcessEvent(&EV_WqSpin);
    EXPECT_EQ(SoundStarts(), startsBefore + 1);
    EXPECT_NE(slots->thinkFlags & wqConsole::THINK_DEVICE, 0);
    RunUntilSettled(slots);
    EXPECT_FALSE(slots->Reels().spinning);
    // The result is 0 while no spin has been decided, so any other value shows that this one was
    // settled.
    EXPECT_NE(slots->Reels().result, 0);
}

TEST_F(SlotMachineConsole, BetCommandsStepTheBetOnlyWhileOfferedAndSoundOnAChange) {
    wqSlots* slots = SpawnMachine("20", {{"snd_betchange", SOUND}});
    ConsoleGui* gui = Gui(slots);
    // The step size is read from the GUI's own variable: bet 1 raised by 2 gives 3.
    gui->ints["increment"] = 2;
    const int startsBefore = SoundStarts();
    GuiCommand(slots, "decbet");
    EXPECT_EQ(gui->ints.at("currentbet"), 1);
    EXPECT_EQ(SoundStarts(), startsBefore) << "at bet 1 nothing changes and nothing sounds";
    GuiCommand(slots, "incbet");
    EXPECT_EQ(gui->ints.at("currentbet"), 3);
    EXPECT_EQ(SoundStarts(), startsBefore + 1);
    // Both commands arrive in one string, so the second one is handled when the reels have just
    // begun to turn.
    GuiCommand(slots, "spin ; incbet");
    EXPECT_EQ(slots->Reels().bet, 3) << "no bet change while the reels turn";
    // A word the machine does not know must be left for the next reader; if it were swallowed, the
    // following command would be misread.
    const auto [handled, next] = OwnCommand(slots, "deal now");
    EXPECT_FALSE(handled);
    EXPECT_EQ(next, "deal");
}

TEST_F(SlotMachineConsole, ASpinSavedMidTurnSettlesAlikeAfterItsLoadAndHostileCreditsAreRefused) {
    // The stake is taken only at settling, so a save made in mid-turn still holds exactly 987654,
    // the number passed to Patched below.
    wqSlots* slots = SpawnMachine("987654");
    gameLocal.random = 37;
    GuiCommand(slots, "spin");
    for (int frame = 0; frame < 50; frame++) {
        Frame();
    }
    const std::string bytes = Save();
    // The original is played to its end after the save, which gives the outcome that the loaded
    // machine has to reach.
    RunUntilSettled(slots);
    int lineBefore[3];
    for (int reel = 0; reel < 3; reel++) {
        lineBefore[reel] = slots->Reels().PayLineSymbol(reel);
    }
    const int creditsBefore = slots->Reels().credits;
    ASSERT_EQ(LoadError(bytes), "");
    // The machine is looked up by name after the load, and the old pointer is not used again; what
    // is needed from it was copied before.
    auto* restored = static_cast<wqSlots*>(gameLocal.FindEntity("slots"));
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->Reels().spinning);
    RunUntilSettled(restored);
    for (int reel = 0; reel < 3; reel++) {
        EXPECT_EQ(restored->Reels().PayLineSymbol(reel), lineBefore[reel]) << reel;
    }
    EXPECT_EQ(restored->Reels().credits, creditsBefore);
    ASSERT_NE(Gui(restored), nullptr);
    EXPECT_EQ(Gui(restored)->strings.at("r1s2_texture"), SYMBOL_MATERIALS[lineBefore[0]]);

    EXPECT_NE(LoadError(Patched(bytes, 987654, "", -1)), "");
}

}  // namespace
