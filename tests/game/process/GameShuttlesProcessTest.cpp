// The demo map's shuttle and shuttle dock as a user flies them: the map
// script seats the player in the plaster room's shuttle (a console call),
// holding the forward key (bound through the console) thrusts it north into
// the dock's zone, and the dock takes it and fires its relay, whose map
// script call prints the docking. Lines are waited for within frames of
// play, never timed. While the player pilots it his hand holds the shuttle's
// control stick, which leans as he thrusts, and the hand goes once he has
// left. A game saved with the player at the shuttle's controls loads and
// saves again byte for byte.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "tests/engine/EnginePaths.h"
#include "tests/engine/process/RunOutput.h"
#include "tests/engine/process/XKeys.h"
#include "tests/game/process/GameWindowTest.h"
#include "tests/engine/process/EngineProcess.h"
#include "tests/game/process/DemoEngine.h"

namespace {

// Frames of play the seating and the flight into the dock may take, each frame playing the tics the catch-up
// setting gives it: the seating comes within a few frames, the flight within a few seconds of play.
constexpr int BOARD_FRAMES = 30;
constexpr int DOCK_FRAMES = 120;
const char* const BOARDED = "demo: player1 boards plaster_shuttle";
const char* const DOCKED = "demo: plaster_shuttle docked at plaster_shuttle_dock";

// Frames for the pilot's hand to come up or go, for the stick to follow a key, for a list's closing echo and for
// the boarding line: a few game seconds at one tic a frame.
constexpr int HAND_FRAMES = 300;
constexpr int ANSWER_FRAMES = 120;
const char* const CONTROL_HAND_CLASS = "Class: hand_control";
// A key the shipped bindings leave free, bound to a list of the pilot's hand.
constexpr boundKey_t STICK_KEY = KEY_F9;
const std::string HANDS_LISTED = "hands - listed";
const std::string STICK_LISTED = "stick_listed";

// Whether the hand list names the control hand as the player's own and ready ("Hand N: ... State: 1").
bool ControlHandReady(const std::string& list) {
    std::istringstream lines(list);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("Hand ", 0) == 0 && line.find(CONTROL_HAND_CLASS) != std::string::npos &&
            line.find("State: 1") != std::string::npos) {
            return true;
        }
    }
    return false;
}

class GameProcessShuttlesWindow : public GameWindowTest {
protected:
    // Typed commands lose their capitals and starred patterns, so a key lists the control hand: the game names a
    // spawned hand by its class and definition.
    void SetUp() override {
        GameWindowTest::SetUp();
        AddToAutoexec(std::string("bind ") + STICK_KEY.name + " \"entityState wqControlHand_hand_control_*; echo " +
                      STICK_LISTED + "\"\n");
    }

    // What was printed from the offset up to the marker once it comes within the frames; "" when it never does.
    std::string PrintedUpTo(unsigned long window, size_t from, const std::string& marker) {
        if (WaitForLineWithinFrames(window, marker, ANSWER_FRAMES, from).empty()) {
            return "";
        }
        const std::string output = engine.CurrentOutput();
        return output.substr(from, output.find(marker, from) - from);
    }
    // The console prints the echoed "hands-listed" as "hands - listed".
    std::string Hands(unsigned long window) {
        const size_t before = engine.OutputSize();
        ConsoleCommand(window, "printHandInfo");
        ConsoleCommand(window, "echo hands-listed");
        return PrintedUpTo(window, before, HANDS_LISTED);
    }
    // The control hand's line of "entityState", which names the animation it plays.
    std::string Stick(unsigned long window) {
        const size_t before = engine.OutputSize();
        screen.TapKey(window, STICK_KEY.keysym, CENTRE_X, CENTRE_Y);
        return PrintedUpTo(window, before, STICK_LISTED);
    }
    bool StickPlays(unsigned long window, const std::string& anim) {
        return WaitFramesFor(window, HAND_FRAMES, [&] {
            return Stick(window).find(" anim " + anim + "\n") != std::string::npos;
        });
    }
};

TEST_F(GameProcessShuttlesWindow, ThePlayerBoardsTheDemoShuttleThrustsItIntoTheDockAndItDocks) {
    std::string boarded;
    std::string docked;
    bool dockedBeforeThrust = true;
    const EngineRun run = RunOnDemoMap(
        CatchUpTics(), MAP_LIT_SUM,
        [&](unsigned long window) {
            DrawSmallFrames(window);
            // Facing north, the way the shuttle faces and the dock lies: the pilot's view steers the shuttle.
            ConsoleCommand(window, "setviewpos 680 80 69 90");
            ConsoleCommand(window, "call none demo_shuttle_board");
            boarded = WaitForLineWithinFrames(window, BOARDED, BOARD_FRAMES);
            dockedBeforeThrust = engine.CurrentOutput().find(DOCKED) != std::string::npos;
            ConsoleCommand(window, "bind j _forward");
            screen.PressKey(window, KEYSYM_J, CENTRE_X, CENTRE_Y);
            docked = WaitForLineWithinFrames(window, DOCKED, DOCK_FRAMES);
            screen.ReleaseKey(KEYSYM_J);
            ConsoleCommand(window, "quit");
        },
        240);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_FALSE(boarded.empty()) << "the player never boarded the shuttle\n" << run.output.substr(0, 20000);
    EXPECT_FALSE(dockedBeforeThrust) << "the shuttle must not dock before it is flown";
    EXPECT_FALSE(docked.empty()) << "the shuttle never docked\n" << run.output.substr(0, 20000);
    EXPECT_EQ(run.output.find("Can't find function"), std::string::npos) << run.output.substr(0, 20000);
}

TEST_F(GameProcessShuttlesWindow, ThePilotsHandHoldsTheStickWhichFollowsHisThrustAndGoesWhenHeLeaves) {
    bool boarded = false;
    bool ready = false;
    bool centredAtRest = false;
    bool forward = false;
    bool up = false;
    bool centredAgain = false;
    bool gone = false;
    std::string lastHands;
    const EngineRun run = RunOnDemoMap(
        {}, MAP_LIT_SUM,
        [&](unsigned long window) {
            DrawSmallFrames(window);
            ConsoleCommand(window, "setviewpos 680 80 69 90");
            const size_t before = engine.OutputSize();
            ConsoleCommand(window, "call none demo_shuttle_board");
            boarded = !WaitForLineWithinFrames(window, BOARDED, HAND_FRAMES, before).empty();
            ready = WaitFramesFor(window, HAND_FRAMES, [&] { return ControlHandReady(lastHands = Hands(window)); });
            centredAtRest = StickPlays(window, "idle");
            ConsoleCommand(window, "bind j _forward");
            screen.PressKey(window, KEYSYM_J, CENTRE_X, CENTRE_Y);
            forward = StickPlays(window, "center_forward");
            screen.ReleaseKey(KEYSYM_J);
            centredAgain = StickPlays(window, "center_center");
            ConsoleCommand(window, "bind j _moveUp");
            screen.PressKey(window, KEYSYM_J, CENTRE_X, CENTRE_Y);
            up = StickPlays(window, "top_center");
            screen.ReleaseKey(KEYSYM_J);
            ConsoleCommand(window, "toggleShuttle");
            gone = WaitFramesFor(window, HAND_FRAMES, [&] {
                lastHands = Hands(window);
                return !lastHands.empty() && lastHands.find(CONTROL_HAND_CLASS) == std::string::npos &&
                       Stick(window).find("...0 entities") != std::string::npos;
            });
            ConsoleCommand(window, "quit");
        });
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_TRUE(boarded) << "the player never boarded the shuttle\n" << run.output.substr(0, 20000);
    ASSERT_TRUE(ready) << "no hand list within " << HAND_FRAMES << " frames named the control hand up\n"
                       << lastHands;
    EXPECT_TRUE(centredAtRest) << "the stick did not rest in its idle pose";
    EXPECT_TRUE(forward) << "holding forward did not tilt the stick forward within " << HAND_FRAMES << " frames";
    EXPECT_TRUE(centredAgain) << "letting go of forward did not bring the stick upright";
    EXPECT_TRUE(up) << "holding up did not pull the stick up within " << HAND_FRAMES << " frames";
    EXPECT_TRUE(gone) << "the control hand was still there " << HAND_FRAMES << " frames after leaving\n" << lastHands;
    EXPECT_EQ(run.output.find("Can't find function"), std::string::npos) << run.output.substr(0, 20000);
}

// As with any saved demo game, the first load may renumber the render-world
// handles; from then on the game loads and saves again byte for byte.
TEST(GameProcessShuttleSave, AGameSavedWithThePlayerPilotingTheShuttleLoadsAndSavesAgainByteForByte) {
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    EngineProcess& engine = demo.engine;
    const EngineRun run =
        engine.Run({"+devmap", "demo", "+wait", "10", "+setviewpos", "680", "80", "69", "90", "+call", "none",
                    "demo_shuttle_board", "+wait", "10", "+saveGame", "x", "+loadGame", "x", "+saveGame", "y",
                    "+loadGame", "y", "+saveGame", "z", "+quit"});
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_TRUE(HasLine(run.output, BOARDED)) << run.output;
    const auto save = [&engine](const std::string& name) {
        const std::string path = engine.FindSaveFile(name + ".save");
        return path.empty() ? std::string() : engine.ReadFile(path);
    };
    const std::string first = save("x");
    const std::string loaded = save("y");
    ASSERT_FALSE(first.empty()) << run.output;
    EXPECT_EQ(first.size(), loaded.size());
    EXPECT_TRUE(loaded == save("z")) << "the loaded game writes the save it came from";
}

}  // namespace
