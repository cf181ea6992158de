// The player on the demo map driven by held keys, as a user drives it: the
// forward key held down walks the player along its view direction, and the
// crouch key held down lowers the view. A key bound to "getviewpos" asks
// where the player is; unlike the console, it leaves the held keys acting
// while it asks. Nothing here counts on the machine's speed: keys are held
// for frames again and again until the player has come far enough, and
// heights are compared once the view has settled, the limits counted in
// frames (each of at least one game tic).

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "baselib/math/Math.h"
#include "tests/engine/process/DataSetWindow.h"
#include "tests/engine/process/RunOutput.h"
#include "tests/engine/process/XKeys.h"

namespace {

constexpr boundKey_t ASK_KEY = KEY_F9;
// Frames of the program's that each hold of a walking key lasts.
constexpr int HOLD_FRAMES = 10;
// Holds of the walking key before the walk counts as failed: far more game time than the walk takes.
constexpr int WALK_HOLDS = 60;
// Frames an answer to the asking key, and a view's settling, are waited for.
constexpr int ANSWER_FRAMES = 120;
constexpr int SETTLE_FRAMES = 600;
// The map's load before the command line's own "getviewpos" answers is the engine's work: on the clock.
constexpr int MAP_SECONDS = 120;
constexpr auto POLL_INTERVAL = std::chrono::milliseconds(50);
// Far enough to tell a walk from a nudge, well short of the hall's far wall (300 units ahead).
constexpr float WALK_DISTANCE = 48.0f;
constexpr float DEGREES_TO_RADIANS = zkMath::DEG2RAD;

struct viewPos_t {
    float x = 0.0f, y = 0.0f, z = 0.0f, yaw = 0.0f;
};

// Every "(x y z) yaw" line that "getviewpos" printed, in order.
std::vector<viewPos_t> ViewPositions(const std::string& output) {
    std::vector<viewPos_t> found;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        viewPos_t p;
        if (std::sscanf(line.c_str(), "(%f %f %f) %f", &p.x, &p.y, &p.z, &p.yaw) == 4) {
            found.push_back(p);
        }
    }
    return found;
}

class EngineDataSetPlayerKeys : public DataSetWindowTest {
protected:
    // Waits until the command line's "getviewpos" has answered: the map is up. False when the program
    // ended or the time ran out first.
    bool WaitForMapAnswer() {
        const auto deadline = clock_t_::now() + std::chrono::seconds(MAP_SECONDS);
        while (!ended && clock_t_::now() < deadline) {
            if (!ViewPositions(engine.CurrentOutput()).empty()) {
                return true;
            }
            std::this_thread::sleep_for(POLL_INTERVAL);
        }
        return false;
    }

    // Asks where the player's view is; false without an answer within the frames.
    bool AskViewPosition(unsigned long window, viewPos_t& position) {
        const size_t before = ViewPositions(engine.CurrentOutput()).size();
        screen.TapKey(window, ASK_KEY.keysym, CENTRE_X, CENTRE_Y);
        std::vector<viewPos_t> answers;
        const bool answered = WaitFramesFor(window, ANSWER_FRAMES, [&] {
            answers = ViewPositions(engine.CurrentOutput());
            return answers.size() > before;
        });
        if (!answered) {
            return false;
        }
        position = answers.back();
        return true;
    }

    // Asks again and again, a frame apart at least, until the answer satisfies the test; the last answer
    // either way. False when no answer has within the frames.
    bool AskUntil(unsigned long window, const std::function<bool(const viewPos_t&)>& test, viewPos_t& answer) {
        bool answering = true;
        const bool passed = WaitFramesFor(window, SETTLE_FRAMES, [&] {
            answering = answering && AskViewPosition(window, answer);
            return !answering || test(answer);
        });
        return passed && answering;
    }

    // Asks again and again until the answer satisfies the test and repeats the one before it: the view
    // has stopped (a fall, a landing, a walk's sway or a crouch has played out), whatever the machine's
    // speed. Each answer comes from a later frame than the one before, the game having run meanwhile.
    bool AskUntilSettled(unsigned long window, const std::function<bool(const viewPos_t&)>& test,
                         viewPos_t& answer) {
        viewPos_t previous;
        bool asked = false;
        return AskUntil(window, [&](const viewPos_t& p) {
            const bool settled = asked && test(p) && SamePosition(p, previous);
            previous = p;
            asked = true;
            return settled;
        }, answer);
    }

    static bool SamePosition(const viewPos_t& a, const viewPos_t& b) {
        return a.x == b.x && a.y == b.y && a.z == b.z && a.yaw == b.yaw;
    }

    // Holds the key through frames of the program's at a time (a press and release that one frame takes
    // both of moves nothing), until the view has come the distance from the start; the position where it
    // stopped.
    bool WalkWithKey(unsigned long window, unsigned long keysym, const viewPos_t& start, viewPos_t& reached) {
        for (int hold = 0; hold < WALK_HOLDS && !ended; hold++) {
            HoldKeyForFrames(window, keysym, HOLD_FRAMES);
            if (!AskViewPosition(window, reached)) {
                return false;
            }
            if (std::hypot(reached.x - start.x, reached.y - start.y) >= WALK_DISTANCE) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(EngineDataSetPlayerKeys, HoldingForwardWalksAlongTheViewAndHoldingCrouchLowersTheView) {
    viewPos_t start, walked, crouched, stood;
    bool started = false, walkedFar = false, crouchedDown = false, stoodUp = false;
    const std::vector<std::string> arguments = {"+set", "sensitivity", "0", "+bind", ASK_KEY.name, "getviewpos",
                                                "+map", "demo", "+getviewpos"};
    const EngineRun run = RunWithUser(Arguments(arguments), [&](unsigned long window) {
        // The map is up once the command line's "getviewpos" has answered.
        if (!WaitForMapAnswer()) {
            ADD_FAILURE() << "the command line's getviewpos never answered: no map within " << MAP_SECONDS << " s";
            return;
        }
        // The focus follows the pointer; the mouse turns nothing (sensitivity 0), so the
        // pointer's moves to the window cannot bend the walk.
        screen.MovePointer(window, CENTRE_X, CENTRE_Y);
        // The player starts a little above the floor: the heights are compared once it has landed.
        const auto any = [](const viewPos_t&) { return true; };
        started = AskUntilSettled(window, any, start);
        walkedFar = started && WalkWithKey(window, KEYSYM_W, start, walked) && AskUntilSettled(window, any, walked);
        if (!walkedFar) {
            ConsoleCommand(window, "quit");
            return;
        }
        // Asked while the crouch key is still down; the view goes down over a few frames.
        screen.PressKey(window, KEYSYM_C, CENTRE_X, CENTRE_Y);
        crouchedDown =
            AskUntilSettled(window, [&](const viewPos_t& p) { return p.z < walked.z - 1.0f; }, crouched);
        screen.ReleaseKey(KEYSYM_C);
        stoodUp = AskUntil(window, [&](const viewPos_t& p) { return p.z >= walked.z - 0.5f; }, stood);
        ConsoleCommand(window, "quit");
    }, 300);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_TRUE(started) << run.output.substr(0, 20000);
    ASSERT_TRUE(walkedFar) << "the player did not walk " << WALK_DISTANCE << " units; it reached (" << walked.x
                           << " " << walked.y << ") from (" << start.x << " " << start.y << ")\n"
                           << run.output.substr(0, 20000);

    // The walk goes where the view faces, on the flat floor.
    EXPECT_FLOAT_EQ(walked.yaw, start.yaw) << "holding forward turned the view";
    const float dx = walked.x - start.x;
    const float dy = walked.y - start.y;
    const float yaw = start.yaw * DEGREES_TO_RADIANS;
    const float forward = dx * std::cos(yaw) + dy * std::sin(yaw);
    const float sideways = -dx * std::sin(yaw) + dy * std::cos(yaw);
    EXPECT_GE(forward, WALK_DISTANCE * 0.9f) << "moved (" << dx << " " << dy << ") facing yaw " << start.yaw;
    EXPECT_LT(std::fabs(sideways), forward * 0.1f) << "moved (" << dx << " " << dy << ") facing yaw " << start.yaw;
    EXPECT_NEAR(walked.z, start.z, 1.0f) << "the view left the standing height on flat floor";

    ASSERT_TRUE(crouchedDown) << "holding crouch did not lower the view from " << walked.z << "\n"
                              << run.output.substr(0, 20000);
    // Lower than a small duck, yet above the feet (the standing view is 68 above them).
    EXPECT_LT(crouched.z, walked.z - 8.0f);
    EXPECT_GT(crouched.z, walked.z - 68.0f);
    EXPECT_TRUE(stoodUp) << "letting go of crouch left the view at " << stood.z;
}

}  // namespace
