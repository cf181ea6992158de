/*
 * Drives the user command generator with scripted key, mouse and joystick input and checks the
 * commands, view angles and action states that come out. The fixture's Build queues key events
 * straight into the generator, leaves the other samples in the scripted source, and asks for one
 * command; the generator then drains that source through a Poll call followed by indexed Sample
 * calls. Angles, toggles and held keys live in the generator and carry over from one command to
 * the next, so tests that loop over cases rebuild or clear it. The tic counter com_ticNumber is
 * global and is set back to 0 around each test. The last test swaps in a self-running source and
 * samples it from a second thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "baselib/core/Exception.h"
#include "framework/common/AsyncTic.h"
#include "sys/platform/CommonPlatform.h"
#include "framework/input/KeyInputLocal.h"
#include "framework/input/KeyNumbers.h"
#include "framework/input/UsercmdGenLocal.h"
#include "sys/sdl/InputRings.h"
#include "tests/framework/FrameworkFixture.h"
#include "tests/support/VtableIndex.h"

namespace {

// Input for one command: key events handed to the game, mouse samples,
// joystick axes and the platform's key samples.
struct scriptedInput_t {
    // Key number and down state. Build passes these to QueueKeyEvent; the scripted source never
    // hands them out.
    std::vector<std::pair<int, bool>> keys = {};
    // Mouse action and its value: a movement, a wheel step, or 1 for a button going down.
    std::vector<std::pair<int, int>> mouse = {};
    // Axis number and its value.
    std::vector<std::pair<int, int>> axes = {};
    // Key number and down state as reported by PollKeys and KeySample. These are a separate path
    // from the queued events, and one case below expects them to have no effect.
    std::vector<std::pair<int, bool>> keySamples = {};
};

// Queues that hand out what the test scripted for the next command.
class ScriptedInput : public zkUsercmdInputSource {
public:
    // Moves the scripted samples into a buffer that KeySample then reads by index, so the script
    // for a later command cannot disturb samples already polled. The explicit clear matters
    // because a moved-from vector has unspecified contents; with it, a second poll without a new
    // script returns 0.
    int PollKeys() override {
        polledKeys = std::move(next.keySamples);
        next.keySamples.clear();
        return static_cast<int>(polledKeys.size());
    }
    // The index is not checked: n must lie below the count that the last PollKeys returned.
    void KeySample(int n, int& key, bool& down) override {
        key = polledKeys[n].first;
        down = polledKeys[n].second;
    }
    int PollMouse() override {
        polledMouse = std::move(next.mouse);
        next.mouse.clear();
        return static_cast<int>(polledMouse.size());
    }
    // Reports success for each index, so n must again stay below the count from the last poll.
    bool MouseSample(int n, int& action, int& value) override {
        action = polledMouse[n].first;
        value = polledMouse[n].second;
        return true;
    }
    int PollJoystick() override {
        polledAxes = std::move(next.axes);
        next.axes.clear();
        return static_cast<int>(polledAxes.size());
    }
    bool JoystickSample(int n, int& axis, int& value) override {
        axis = polledAxes[n].first;
        value = polledAxes[n].second;
        return true;
    }

    // Script for the next command. Each Poll method takes its own part out, so what was consumed
    // is not replayed.
    scriptedInput_t next;

private:
    std::vector<std::pair<int, bool>> polledKeys;
    std::vector<std::pair<int, int>> polledMouse;
    std::vector<std::pair<int, int>> polledAxes;
};

// A fresh generator reading scripted queues, over the engine's key table.
class UsercmdGen : public FrameworkTest {
protected:
    // Also called in the middle of tests to start over. Assigning gen destroys the previous
    // generator, and with it the angles, toggles and held keys it had gathered.
    void SetUp() override {
        FrameworkTest::SetUp();
        keyInputLocal.Init();
        gen = std::make_unique<zkUsercmdGenLocal>();
        gen->SetInputSource(&input);
        // The tic ring is addressed relative to this global, so a value left by another test would
        // shift the range TicCmd accepts.
        com_ticNumber = 0;
    }
    void TearDown() override {
        keyInputLocal.Shutdown();
        com_ticNumber = 0;
        FrameworkTest::TearDown();
    }

    // Produces one command. Key events go in before the build so that they count for this command;
    // without a script the command shows only what is still held, toggled or pending in the
    // generator.
    userCommand_t Build(scriptedInput_t script = {}) {
        for (const auto& [key, down] : script.keys) {
            gen->QueueKeyEvent(key, down);
        }
        // Replaces the whole script, so samples nobody polled for the previous command are
        // dropped. The keys move along too but are not read again.
        input.next = std::move(script);
        return gen->BuildCurrentCmd();
    }
    // Index 1 is yaw, growing to the left; index 0 is pitch, growing downwards. Both are degrees
    // before the conversion to 16-bit steps.
    float Yaw() const { return gen->GetAccumulatedAngles()[1]; }
    float Pitch() const { return gen->GetAccumulatedAngles()[0]; }

    // Declared before gen, which keeps a pointer to it: members are destroyed in reverse order, so
    // the source outlives the generator.
    ScriptedInput input;
    std::unique_ptr<zkUsercmdGenLocal> gen;
};

constexpr int KEY_W = 'w';
constexpr int KEY_C = 'c';
constexpr int KEY_X = 'x';
constexpr int KEY_Z = 'z';
constexpr int KEY_S = 's';
// Marks an expected value that a case leaves open. It lies outside the moves of -127 to 127 and
// differs from the buttons, impulses and flags expected below.
constexpr int NOT_CHECKED = -1000;

// Pins the record's byte layout: viewAngles starts at byte 16 with its low byte first. The direct
// byte check needs a little-endian machine, where FromLittleEndian has nothing to swap and the
// value stays 1.
TEST(UsercmdRecord, AnglesAreLowSixteenBitsOfTheTruncatedSteps) {
    userCommand_t command{};
    command.viewAngles[0] = 1;
    unsigned char bytes[sizeof(command)];
    std::memcpy(bytes, &command, sizeof(command));
    EXPECT_EQ(bytes[16], 1);   // little-endian at its offset
    command.FromLittleEndian();
    EXPECT_EQ(command.viewAngles[0], 1);
}

// Pins the order of the virtual methods. Inserting or moving one shifts the table index of those
// after it, and code that relies on the slot order would then call the wrong method.
// TableIndexOfSlot translates the slot numbers into the indices that VtableIndex reports.
TEST(UsercmdGenInterface, OperationsKeepTheirSlots) {
    const std::pair<int, int> slots[] = {
        {VtableIndex(&zkUsercmdGen::Init), 1},
        {VtableIndex(&zkUsercmdGen::ResetForNewMap), 2},
        {VtableIndex(&zkUsercmdGen::Shutdown), 3},
        {VtableIndex(&zkUsercmdGen::ClearInputState), 4},
        {VtableIndex(&zkUsercmdGen::ClearViewAngles), 5},
        {VtableIndex(&zkUsercmdGen::SetInputBlocked), 6},
        {VtableIndex(&zkUsercmdGen::TicCmd), 7},
        {VtableIndex(&zkUsercmdGen::SampleAsyncInput), 8},
        {VtableIndex(&zkUsercmdGen::GetActionCode), 9},
        {VtableIndex(&zkUsercmdGen::GetNumActions), 10},
        {VtableIndex(&zkUsercmdGen::GetActionName), 11},
        {VtableIndex(&zkUsercmdGen::GetMouseState), 12},
        {VtableIndex(&zkUsercmdGen::GetActionState), 13},
        {VtableIndex(&zkUsercmdGen::GetKeyDown), 14},
        {VtableIndex(&zkUsercmdGen::BuildCurrentCmd), 15},
        {VtableIndex(&zkUsercmdGen::QueueKeyEvent), 16},
    };
    for (const auto& [index, slot] : slots) {
        EXPECT_EQ(index, TableIndexOfSlot(slot)) << "slot " << slot;
    }
}

// Each case scripts a few commands and checks the last one.
struct commandCase_t {
    const char* name;
    // Key number and the action bound to it.
    std::vector<std::pair<int, const char*>> bindings;
    std::vector<std::pair<const char*, const char*>> cvarValues;
    // Whether input is blocked for the whole case, from before the first command.
    bool blocked;
    // One entry per command, built in order by the same generator, so toggles and held keys carry
    // from one to the next.
    std::vector<scriptedInput_t> commands;
    // Expected fields of the last command; NOT_CHECKED skips one.
    int forward, right, up, buttons, impulse, flags;
    // Action code to query after the last command, and the state expected for it. The state
    // follows the keys and not the command: a toggled crouch still gives upmove -127 after the
    // release while action 2 is back at 0.
    int actionToCheck, actionState;
};

TEST_F(UsercmdGen, CommandsFromScriptedQueues) {
    const int wheel = MOUSE_ACTION_WHEEL;
    // Each row gives bindings, cvars, blocking, the commands, six expected fields, then an action
    // code and its state. Wheel rows press and release within one command: a move bound that way
    // ends at state 0 and moves nothing, whereas an impulse fires on the press and is still
    // issued. Opposite moves add up, so forward 127 and back -127 give 0, and larger values are
    // held to the limit, as axis 2 at 300 gives 127. Blocked rows keep the command at its defaults
    // while the action state still becomes 1.
    const commandCase_t cases[] = {
        {"forward held", {{KEY_W, "_forward"}}, {}, false, {{{{KEY_W, true}}}}, 127, 0, 0, BUTTON_MLOOK, 0, 0, 5, 1},
        {"forward and back cancel",
         {{KEY_W, "_forward"}, {KEY_S, "_back"}}, {}, false, {{{{KEY_W, true}, {KEY_S, true}}}},
         0, NOT_CHECKED, NOT_CHECKED, NOT_CHECKED, NOT_CHECKED, NOT_CHECKED, 6, 1},
        {"crouch while held", {{KEY_C, "_moveDown"}}, {}, false, {{{{KEY_C, true}}}}, 0, 0, -127, BUTTON_MLOOK, 0, 0,
         2, 1},
        {"crouch ends on release", {{KEY_C, "_moveDown"}}, {}, false, {{{{KEY_C, true}}}, {{{KEY_C, false}}}},
         0, 0, 0, NOT_CHECKED, NOT_CHECKED, NOT_CHECKED, 2, 0},
        {"toggled crouch stays after release", {{KEY_C, "_moveDown"}}, {{"in_toggleCrouch", "1"}}, false,
         {{{{KEY_C, true}}}, {{{KEY_C, false}}}}, 0, 0, -127, NOT_CHECKED, NOT_CHECKED, NOT_CHECKED, 2, 0},
        {"toggled crouch ends on the second press", {{KEY_C, "_moveDown"}}, {{"in_toggleCrouch", "1"}}, false,
         {{{{KEY_C, true}}}, {{{KEY_C, false}}}, {{{KEY_C, true}}}}, 0, 0, 0, NOT_CHECKED, NOT_CHECKED, NOT_CHECKED,
         2, 1},
        {"impulse 19 shows scores and issues its impulse", {{KEY_X, "_impulse19"}}, {}, false, {{{{KEY_X, true}}}},
         0, 0, 0, BUTTON_SCORES | BUTTON_MLOOK, 19, 1, 44, 1},
        {"impulse 62 is only held", {{KEY_X, "_impulse62"}}, {}, false, {{{{KEY_X, true}}}}, 0, 0, 0, BUTTON_MLOOK, 0,
         0, 87, 1},
        {"wheel bound to a move moves nothing", {{K_MWHEELUP, "_forward"}}, {}, false,
         {{{{K_MWHEELUP, true}, {K_MWHEELUP, false}}, {{wheel, 1}}}}, 0, 0, 0, BUTTON_MLOOK, 0, 0, 5, 0},
        {"wheel bound to an impulse issues it", {{K_MWHEELDOWN, "_impulse5"}}, {}, false,
         {{{{K_MWHEELDOWN, true}, {K_MWHEELDOWN, false}}, {{wheel, -1}}}}, 0, 0, 0, BUTTON_MLOOK, 5, 1, 30, 0},
        {"the platform's key samples count for nothing", {{KEY_W, "_forward"}, {KEY_X, "_impulse3"}}, {}, false,
         {{{}, {}, {}, {{KEY_W, true}, {KEY_X, true}}}}, 0, 0, 0, BUTTON_MLOOK, 0, 0, 5, 0},
        {"the mouse ring's buttons and wheel count for nothing",
         {{K_MOUSE1, "_attack"}, {K_MWHEELDOWN, "_impulse5"}}, {{"in_freeLook", "0"}}, false,
         {{{}, {{MOUSE_ACTION_BUTTON1, 1}, {wheel, -1}}}}, 0, 0, 0, 0, 0, 0, 20, 0},
        {"blocked input keeps the defaults", {{KEY_W, "_forward"}, {KEY_X, "_impulse3"}, {KEY_Z, "_attack"}}, {}, true,
         {{{{KEY_W, true}, {KEY_X, true}, {KEY_Z, true}}}}, 0, 0, 0, BUTTON_MLOOK, 0, 0, 5, 1},
        {"blocked input still counts actions", {{KEY_Z, "_attack"}}, {}, true, {{{{KEY_Z, true}}}},
         NOT_CHECKED, NOT_CHECKED, NOT_CHECKED, BUTTON_MLOOK, NOT_CHECKED, NOT_CHECKED, 20, 1},
        {"attack and button 7", {{KEY_Z, "_attack"}, {KEY_X, "_button7"}}, {{"in_freeLook", "0"}}, false,
         {{{{KEY_Z, true}, {KEY_X, true}}}}, 0, 0, 0, BUTTON_ATTACK | BUTTON_EXTRA2, 0, 0, 19, 1},
        {"mlook reverses free look", {{KEY_X, "_mlook"}}, {}, false, {{{{KEY_X, true}}}}, 0, 0, 0, 0, 0, 0, 24, 1},
        {"up axis moves up without a second stick", {}, {}, false, {{{}, {}, {{2, 300}}}}, 0, 0, 127, NOT_CHECKED,
         NOT_CHECKED, NOT_CHECKED, 0, 0},
        {"toggled zoom stays on after release", {{KEY_Z, "_zoom"}}, {{"in_toggleZoom", "1"}}, false,
         {{{{KEY_Z, true}}}, {{{KEY_Z, false}}}}, 0, 0, 0, BUTTON_ZOOM | BUTTON_MLOOK, 0, 0, 22, 0},
        {"speed runs", {{KEY_Z, "_speed"}}, {}, false, {{{{KEY_Z, true}}}}, 0, 0, 0, BUTTON_RUN | BUTTON_MLOOK, 0, 0,
         21, 1},
        {"strafe turns the turning keys into side moves", {{KEY_X, "_strafe"}, {KEY_Z, "_right"}}, {}, false,
         {{{{KEY_X, true}, {KEY_Z, true}}}}, 0, 127, 0, BUTTON_MLOOK, 0, 0, 4, 1},
        {"mouse without free look moves instead of pitching", {}, {{"in_freeLook", "0"}}, false,
         {{{}, {{MOUSE_ACTION_DELTA_Y, 8}}}}, -12, 0, 0, 0, 0, 0, 0, 0},
        {"mouse strafe is held to the longest move", {{KEY_X, "_strafe"}}, {}, false,
         {{{{KEY_X, true}}, {{MOUSE_ACTION_DELTA_X, 400}}}}, 0, 127, 0, BUTTON_MLOOK, 0, 0, 9, 1},
    };
    for (const commandCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once, so each row first undoes the previous setup
        // and then builds its own. Without this, a crouch toggled on in one row would still be
        // active in the next. The final row is torn down by the framework.
        TearDown();
        SetUp();
        for (const auto& [key, text] : c.bindings) {
            keyInputLocal.BindKey(key, text);
        }
        for (const auto& [name, value] : c.cvarValues) {
            cvars->SetString(name, value);
        }
        gen->SetInputBlocked(0, c.blocked);
        userCommand_t command{};
        for (const scriptedInput_t& script : c.commands) {
            // Earlier commands only prepare state; the checks see the last one.
            command = Build(script);
        }
        const std::pair<int, int> checks[] = {{c.forward, command.forwardmove}, {c.right, command.rightmove},
                                              {c.up, command.upmove},           {c.buttons, command.buttons},
                                              {c.impulse, command.impulse},     {c.flags, command.flags}};
        const char* names[] = {"forward", "right", "up", "buttons", "impulse", "flags"};
        for (int i = 0; i < 6; i++) {
            if (checks[i].first != NOT_CHECKED) {
                EXPECT_EQ(checks[i].second, checks[i].first) << names[i];
            }
        }
        EXPECT_EQ(gen->GetActionState(c.actionToCheck), c.actionState);
        // A directly built command carries no tic number; TheRingHoldsSixtyFourTics shows that
        // sampled ones do.
        EXPECT_EQ(command.ticNumber, 0);
        EXPECT_EQ(command.repeatCount, 0);
    }
}

TEST_F(UsercmdGen, SmoothingCvarsCompleteToTheirEightCounts) {
    Collected collected;
    cvars->CompleteValueArgs("m_smooth ", Collected::Add);
    // Stops the test here on a wrong count, because the checks below index up to item 7.
    ASSERT_EQ(Collected::Items().size(), 8u);
    EXPECT_EQ(Collected::Items()[0], "m_smooth 1");
    EXPECT_EQ(Collected::Items()[7], "m_smooth 8");
}

// Key, mouse and axis 4 would each turn the view, so an exact 0 shows that blocking holds back the
// three of them.
TEST_F(UsercmdGen, BlockedInputLeavesTheViewAlone) {
    keyInputLocal.BindKey(KEY_X, "_left");
    gen->SetInputBlocked(1, true);
    Build({{{KEY_X, true}}, {{MOUSE_ACTION_DELTA_X, 50}}, {{4, 100}}});
    EXPECT_EQ(Yaw(), 0.0f);
    // With the only block lifted, the call returns 0.
    EXPECT_EQ(gen->SetInputBlocked(1, false), 0);
    // Nothing new is scripted, yet the view turns left: the key pressed during the block was
    // recorded and is still held.
    Build();
    EXPECT_GT(Yaw(), 0.0f);
}

TEST_F(UsercmdGen, OneDegreeBelowZeroIsFF4A) {
    cvars->SetFloat("sensitivity", 1.0f);
    cvars->SetFloat("m_yaw", 1.0f);
    // With both factors at 1, one count to the right is -1 degree. That is -65536 / 360 = -182.04
    // steps, truncated to -182, which is 0xFF4A in 16 bits. The cast is needed because the field
    // is signed and would compare as -182.
    const userCommand_t command = Build({{}, {{MOUSE_ACTION_DELTA_X, 1}}});
    EXPECT_EQ(Yaw(), -1.0f);
    EXPECT_EQ(static_cast<uint16_t>(command.viewAngles[1]), 0xFF4A);
}

TEST_F(UsercmdGen, AnglesOfAnySizeConvertToTheirLowBits) {
    cvars->SetFloat("sensitivity", 1.0f);
    cvars->SetFloat("m_yaw", 1.0f);
    // 360 degrees are 65536 steps: the low 16 bits repeat.
    Build({{}, {{MOUSE_ACTION_DELTA_X, -360}}});
    // The yaw is now 361 degrees, or 65718 steps after truncation; 65718 - 65536 leaves 182.
    // Converting straight to 16 bits without going through a wider integer would not be defined
    // for such values.
    const userCommand_t command = Build({{}, {{MOUSE_ACTION_DELTA_X, -1}}});
    EXPECT_EQ(command.viewAngles[1], 182);
}

TEST_F(UsercmdGen, SmoothingIsClampedToOneToEightSamples) {
    // One sample of 80 after a sample of 8: sensitivity 5 and m_yaw 0.022
    // turn an average of a into -0.11 a degrees.
    const struct {
        // 0 is raised to 1, so the average is the last sample, 80. 20 is lowered to 8: the window
        // then holds 8, 80 and six zeros, the average is 88 / 8 = 11, and the yaw is -1.21.
        int smooth;
        float yaw;
    } cases[] = {{0, -0.11f * 80.0f}, {1, -0.11f * 80.0f}, {20, -0.11f * 88.0f / 8.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.smooth);
        TearDown();
        SetUp();
        cvars->SetInteger("m_smooth", c.smooth);
        Build({{}, {{MOUSE_ACTION_DELTA_X, 8}}});
        // Drops the turn made by the first sample but keeps the smoothing history, so the final
        // yaw comes from the second command alone.
        gen->ClearViewAngles();
        Build({{}, {{MOUSE_ACTION_DELTA_X, 80}}});
        EXPECT_NEAR(Yaw(), c.yaw, 1e-4f);
    }
}

TEST_F(UsercmdGen, RidiculousMouseDeltasDoNotTurnTheView) {
    Build({{}, {{MOUSE_ACTION_DELTA_X, 1001}}});
    EXPECT_EQ(Yaw(), 0.0f);
    // 1000 is the largest delta accepted and turns by 1000 * 0.11 = 110 degrees. The result also
    // shows that the rejected 1001 left nothing behind in the smoothing window.
    Build({{}, {{MOUSE_ACTION_DELTA_X, 1000}}});
    EXPECT_NEAR(Yaw(), -110.0f, 1e-3f);
}

// The strafe window (four samples) sums to 0 on the way back, yet the view
// follows the mouse back to where it started.
TEST_F(UsercmdGen, StrafeAverageOfZeroStillTurnsTheView) {
    Build({{}, {{MOUSE_ACTION_DELTA_X, 10}}});
    EXPECT_NEAR(Yaw(), -1.1f, 1e-5f);
    Build({{}, {{MOUSE_ACTION_DELTA_X, -10}}});
    EXPECT_NEAR(Yaw(), 0.0f, 1e-5f);
}

TEST_F(UsercmdGen, TwoImpulsesInOneCommandReachTheGameOneAfterTheOther) {
    keyInputLocal.BindKey(KEY_X, "_impulse3");
    keyInputLocal.BindKey(KEY_Z, "_impulse4");
    // Both keys are already released when the command is built, so the impulses must be queued at
    // the press. One command carries one impulse; the second waits for the next command.
    const userCommand_t first = Build({{{KEY_X, true}, {KEY_Z, true}, {KEY_X, false}, {KEY_Z, false}}});
    EXPECT_EQ(first.impulse, 3);
    EXPECT_EQ(first.flags, 1);
    const userCommand_t second = Build();
    EXPECT_EQ(second.impulse, 4);
    // The flag flips with each new impulse, 0 to 1 to 0. That is how a reader tells a new impulse
    // from a repeated one: the third command still carries 4, but its flag has not changed.
    EXPECT_EQ(second.flags, 0);
    const userCommand_t third = Build();
    EXPECT_EQ(third.impulse, 4);
    EXPECT_EQ(third.flags, 0);
}

TEST_F(UsercmdGen, TheSecondStickTurnsOnlyWhenAxisThreeIsReported) {
    cvars->SetFloat("in_yawspeed", 100.0f);
    // With axis 3 at 0 there is one stick, and axis 4 turns the view: 0.016 * 100 * 50 = 80
    // degrees. Axis 0, though at 100, adds nothing to the yaw.
    Build({{}, {}, {{0, 100}, {3, 0}, {4, 50}, {5, 0}}});
    EXPECT_NEAR(Yaw(), 0.016f * 100.0f * 50.0f, 1e-3f);
    gen->ClearViewAngles();
    // With axis 3 at 1 the roles change: axis 0 turns, 0.016 * 100 * 100 = 160 degrees, while axes
    // 4 and 5 become the side and forward moves.
    const userCommand_t twoSticks = Build({{}, {}, {{0, 100}, {3, 1}, {4, 50}, {5, -20}}});
    EXPECT_NEAR(Yaw(), 0.016f * 100.0f * 100.0f, 1e-3f);
    EXPECT_EQ(twoSticks.rightmove, 50);
    EXPECT_EQ(twoSticks.forwardmove, -20);

    // One stick: it turns the view and moves nothing, unless "_strafe" is held.
    gen->ClearViewAngles();
    const userCommand_t turning = Build({{}, {}, {{3, 0}, {4, 50}, {5, -20}}});
    EXPECT_NEAR(Yaw(), 0.016f * 100.0f * 50.0f, 1e-3f);
    EXPECT_EQ(turning.rightmove, 0);
    EXPECT_EQ(turning.forwardmove, 0);
    keyInputLocal.BindKey(KEY_X, "_strafe");
    gen->ClearViewAngles();
    // The same stick values as before, now turned entirely into moves, with both angles left at
    // exactly 0.
    const userCommand_t strafing = Build({{{KEY_X, true}}, {}, {{3, 0}, {4, 50}, {5, -20}}});
    EXPECT_EQ(Yaw(), 0.0f);
    EXPECT_EQ(Pitch(), 0.0f);
    EXPECT_EQ(strafing.rightmove, 50);
    EXPECT_EQ(strafing.forwardmove, -20);
}

// One tic of a held turning key turns by 0.016 s times its speed (140 by
// default), 1.5 times that while running; "_strafe" stops the keys turning.
TEST_F(UsercmdGen, KeysTurnAtTheirSpeedsFasterWhileRunning) {
    const struct {
        const char* action;
        // Second action held together with the first, or null for none. "_strafe" affects only the
        // left and right keys, so "_lookUp" keeps its full 2.24 degrees.
        const char* with;
        float yaw, pitch;
    } cases[] = {
        {"_left", nullptr, 2.24f, 0.0f},      {"_right", nullptr, -2.24f, 0.0f}, {"_lookDown", nullptr, 0.0f, 2.24f},
        {"_lookUp", nullptr, 0.0f, -2.24f},   {"_left", "_speed", 3.36f, 0.0f},  {"_left", "_strafe", 0.0f, 0.0f},
        {"_lookUp", "_strafe", 0.0f, -2.24f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " with " + (c.with != nullptr ? c.with : "nothing"));
        TearDown();
        SetUp();
        keyInputLocal.BindKey(KEY_X, c.action);
        keyInputLocal.BindKey(KEY_Z, c.with != nullptr ? c.with : "");
        Build({{{KEY_X, true}, {KEY_Z, true}}});
        EXPECT_NEAR(Yaw(), c.yaw, 1e-4f);
        EXPECT_NEAR(Pitch(), c.pitch, 1e-4f);
    }
}

TEST_F(UsercmdGen, PitchChangesAtMostNinetyDegreesPerCommand) {
    keyInputLocal.BindKey(KEY_X, "_lookDown");
    keyInputLocal.BindKey(KEY_Z, "_lookUp");
    // Asks for 0.016 * 100000 = 1600 degrees in one command, far past the limit.
    cvars->SetFloat("in_pitchspeed", 100000.0f);
    Build({{{KEY_X, true}}});
    EXPECT_EQ(Pitch(), 90.0f);
    // Looking up starts from 90 and may change by 90 at most, so it stops at 0. A limit on the
    // angle alone would have let it reach -90.
    Build({{{KEY_X, false}, {KEY_Z, true}}});
    EXPECT_EQ(Pitch(), 0.0f);
}

TEST_F(UsercmdGen, MouseTotalsWrapInTheCommand) {
    const userCommand_t command = Build({{}, {{MOUSE_ACTION_DELTA_Y, 32768}}});
    // The command field has 16 bits, so 32768 wraps to -32768.
    EXPECT_EQ(command.mouseY, -32768);
    int x = 0, y = 0, button = 0;
    bool down = false;
    // Adds a button and no movement: the full total of 32768 stays readable as an int through
    // GetMouseState, which also translates the ring's button action into a key number.
    Build({{}, {{MOUSE_ACTION_BUTTON1 + 2, 1}}});
    gen->GetMouseState(&x, &y, &button, &down);
    EXPECT_EQ(y, 32768);
    EXPECT_EQ(button, K_MOUSE1 + 2);
    EXPECT_TRUE(down);
}

// More key events than the queue holds between two commands: the oldest
// are counted early, in order, and the key ends as its last event left it.
TEST_F(UsercmdGen, AFullKeyQueueKeepsTheHeldKeysRight) {
    keyInputLocal.BindKey(KEY_W, "_forward");
    const struct {
        int events;
        int forward;
    } cases[] = {
        {zkUsercmdGenLocal::KEY_EVENT_QUEUE_SIZE * 2 + 1, 127},
        {zkUsercmdGenLocal::KEY_EVENT_QUEUE_SIZE * 2 + 2, 0},
        {zkUsercmdGenLocal::KEY_EVENT_QUEUE_SIZE + 3, 127},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.events);
        // The generator is reused here, so a key left held by one case must be let go before the
        // next.
        gen->ClearInputState();
        for (int n = 0; n < c.events; n++) {
            gen->QueueKeyEvent(KEY_W, n % 2 == 0);
        }
        Build();
        // The first build takes in the queued events; this second one has none and shows purely
        // what is held.
        EXPECT_EQ(Build().forwardmove, c.forward);
        EXPECT_EQ(gen->GetKeyDown(KEY_W), c.forward != 0 ? 1 : 0);
    }
}

// Fixes the edges of the tables: action states end before 89 and keys after 253, and a query
// outside gives -1 instead of failing. Action names are matched without regard to case but need
// their underscore; an unknown name gives code 0.
TEST_F(UsercmdGen, QueriesOutsideTheTables) {
    EXPECT_EQ(gen->GetActionState(-1), -1);
    EXPECT_EQ(gen->GetActionState(89), -1);
    EXPECT_EQ(gen->GetKeyDown(254), -1);
    EXPECT_EQ(gen->GetKeyDown(-1), -1);
    EXPECT_EQ(gen->GetKeyDown(253), 0);
    EXPECT_EQ(gen->GetActionCode("_ATTACK"), 20);
    EXPECT_EQ(gen->GetActionCode("attack"), 0);
    EXPECT_EQ(gen->GetNumActions(), 90);
    EXPECT_EQ(gen->GetActionName(89), nullptr);
    EXPECT_STREQ(gen->GetActionName(90), "");
    // Key 254 lies outside the table, so its event must be dropped without disturbing the valid
    // one queued before it.
    Build({{{253, true}, {254, true}}});
    EXPECT_EQ(gen->GetKeyDown(253), 1);
}

TEST_F(UsercmdGen, TheRingHoldsSixtyFourTics) {
    keyInputLocal.BindKey(KEY_W, "_forward");
    gen->SampleAsyncInput();
    EXPECT_EQ(gen->TicCmd(1).ticNumber, 0) << "nothing is sampled before Init";
    gen->Init();
    gen->QueueKeyEvent(KEY_W, true);
    com_ticNumber = 5;
    // Sampling at tic 5 writes the command for tic 6, the one after the current tic.
    gen->SampleAsyncInput();
    const userCommand_t sampled = gen->TicCmd(6);
    EXPECT_EQ(sampled.ticNumber, 6);
    EXPECT_EQ(sampled.forwardmove, 127);
    // Tic 70 is now the newest that may be asked for, and 70 - 64 = 6 is still allowed. Both land
    // on the entry written above, since no later tic was sampled. Tic 71 is more than one ahead
    // and throws.
    com_ticNumber = 69;
    EXPECT_EQ(gen->TicCmd(70 - 64).ticNumber, 6);
    EXPECT_EQ(gen->TicCmd(70).ticNumber, 6) << "t - 64 and t share an entry";
    EXPECT_THROW(gen->TicCmd(71), zkException);
}

// Separates the two resets: ClearInputState zeroes the action states but keeps toggles, the
// current impulse and the view; ResetForNewMap clears those as well.
TEST_F(UsercmdGen, ResetsKeepWhatTheyShould) {
    keyInputLocal.BindKey(KEY_C, "_moveDown");
    keyInputLocal.BindKey(KEY_X, "_impulse7");
    cvars->SetBool("in_toggleCrouch", true);
    Build({{{KEY_C, true}, {KEY_X, true}}, {{MOUSE_ACTION_DELTA_X, 10}}});
    gen->ClearInputState();
    EXPECT_EQ(gen->GetActionState(2), 0);
    userCommand_t command = Build();
    EXPECT_EQ(command.upmove, -127) << "the toggle survives ClearInputState";
    EXPECT_EQ(command.impulse, 7);
    EXPECT_NE(Yaw(), 0.0f);
    gen->ResetForNewMap();
    command = Build();
    EXPECT_EQ(command.upmove, 0);
    EXPECT_EQ(command.impulse, 0);
    EXPECT_EQ(command.flags, 0);
    EXPECT_EQ(Yaw(), 0.0f);
}

// Generates a key press or release on every poll, by itself: the stress
// test's main thread never touches it.
class ChurningInput : public zkUsercmdInputSource {
public:
    int PollKeys() override { return 1; }
    void KeySample(int, int& key, bool& down) override {
        key = KEY_W;
        // Even counts press the key, odd counts release it.
        down = (polls++ & 1) == 0;
    }
    int PollMouse() override { return 1; }
    bool MouseSample(int, int& action, int& value) override {
        action = MOUSE_ACTION_DELTA_X;
        value = 1;
        return true;
    }
    int PollJoystick() override { return 0; }
    bool JoystickSample(int, int&, int&) override { return false; }

private:
    int polls = 0;
};

// A real 16 ms tic thread samples asynchronously while the main thread reads
// the ring, blocks input, clears it and builds commands of its own, as a
// network game with asynchronous input does. Run under ThreadSanitizer, any
// unguarded access is reported.
TEST_F(UsercmdGen, MainThreadCallsDoNotRaceTheAsyncSampler) {
    constexpr int TICS = 12;
    ChurningInput churning;
    gen->SetInputSource(&churning);
    keyInputLocal.BindKey(KEY_W, "_forward");
    gen->Init();
    // Set by the tic thread as its last step and read by the main loop, hence atomic.
    std::atomic<bool> done{false};
    std::thread tic([&] {
        for (int i = 0; i < TICS; i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(USERCMD_MSEC));
            // Holds the critical section over both the sampling and the tic increment, so the two
            // form one step for others that take it.
            const zkCriticalSectionScope lock(0);
            gen->SampleAsyncInput();
            // Advanced only after sampling, which wrote the command for com_ticNumber + 1; by the
            // time a reader sees tic t, its entry is filled.
            com_ticNumber = com_ticNumber + 1;
        }
        done = true;
    });
    int calls = 0;
    // The second condition guarantees one pass even if the tic thread finishes before this loop
    // starts.
    while (!done || calls == 0) {
        // Read once, because the tic thread may advance it between the call and the check.
        const int now = com_ticNumber;
        const userCommand_t command = gen->TicCmd(now);
        // 0 is the entry of a tic that was never sampled, such as tic 0. No other number can
        // appear, as 12 tics do not wrap a ring of 64.
        EXPECT_TRUE(command.ticNumber == 0 || command.ticNumber == now) << command.ticNumber << " for " << now;
        // The low bits of the counter vary the calls: blocking changes on each pass, the key on
        // every second one.
        gen->SetInputBlocked(1, (calls & 1) != 0);
        gen->QueueKeyEvent(KEY_X, (calls & 2) != 0);
        gen->BuildCurrentCmd();
        gen->ClearInputState();
        calls++;
        std::this_thread::yield();
    }
    // Must come before the final checks, and before the locals the thread captured by reference go
    // out of scope.
    tic.join();
    EXPECT_EQ(com_ticNumber, TICS);
    // Each entry still carries its own tic number, so neither the clears nor the commands built by
    // the main thread overwrote the ring.
    for (int t = 1; t <= TICS; t++) {
        EXPECT_EQ(gen->TicCmd(t).ticNumber, t);
    }
}

}  // namespace
