/*
 * Exercises the path from raw input samples to the engine: writes go into a ring, a poll takes the
 * ring's content as a numbered batch, and the getters read that batch by index until the next poll
 * or clear. Modifier keys additionally turn up in the event queue. The controller tests at the end
 * need none of that state; they check pure conversions from axis values and button numbers.
 */
#include <gtest/gtest.h>

#include "sys/events/EventQueue.h"
#include "framework/input/KeyNumbers.h"
#include "sys/sdl/Controllers.h"
#include "sys/sdl/InputRings.h"
#include "tests/sys/SysFixture.h"

namespace {

// The rings and the event queue outlive a single test, so both are emptied before and after each
// one. The cleanup runs before the base class takes its own setup down.
class InputRings : public SysTest {
protected:
    void SetUp() override {
        SysTest::SetUp();
        Sys_ClearInputRings();
        Sys_ResetEventQueue();
    }
    void TearDown() override {
        Sys_ClearInputRings();
        Sys_ResetEventQueue();
        SysTest::TearDown();
    }
};

TEST_F(InputRings, AFullRingKeepsTheNewest511) {
    // The key number is the sample's serial number, which shows what was dropped: of 0 to 599 the
    // first 89 go and 89 to 599 stay. Odd numbers are presses, so 599 reads back as down.
    for (int i = 0; i < 600; i++) {
        Sys_WriteKeySample(i, (i & 1) != 0);
    }
    ASSERT_EQ(Sys_PollKeySamples(), INPUT_RING_SIZE - 1);
    int key = 0;
    bool down = false;
    EXPECT_EQ(Sys_GetKeySample(0, key, down), 600 - 511);
    EXPECT_EQ(Sys_GetKeySample(510, key, down), 599);
    EXPECT_TRUE(down);
    // An index past the batch resets both outputs, unlike the mouse getter, which leaves them
    // alone.
    EXPECT_EQ(Sys_GetKeySample(511, key, down), 0);
    EXPECT_EQ(key, 0);
    EXPECT_FALSE(down);
    EXPECT_EQ(Sys_PollKeySamples(), 0) << "a poll empties the ring";
}

TEST_F(InputRings, ModifierKeysReachTheQueueOnlyWhenPolled) {
    Sys_WriteKeySample(K_CTRL, true);
    Sys_WriteKeySample('a', true);
    Sys_WriteKeySample(K_CTRL, false);
    EXPECT_EQ(Sys_NextEvent().type, SE_NONE);
    ASSERT_EQ(Sys_PollKeySamples(), 3);
    int key = 0;
    bool down = false;
    // Fetches the whole batch before looking at the queue, where the press and the release of
    // K_CTRL must then stand in the order written, without the 'a' between them.
    for (int i = 0; i < 3; i++) {
        Sys_GetKeySample(i, key, down);
    }
    zkSysEvent event = Sys_NextEvent();
    EXPECT_EQ(event.type, SE_KEY);
    EXPECT_EQ(event.value, K_CTRL);
    EXPECT_EQ(event.value2, 1);
    event = Sys_NextEvent();
    EXPECT_EQ(event.value, K_CTRL);
    EXPECT_EQ(event.value2, 0);
    EXPECT_EQ(Sys_NextEvent().type, SE_NONE) << "ordinary keys were queued by the pump, not the poll";
}

TEST_F(InputRings, MouseSamplesAndEmptyWheels) {
    Sys_WriteMouseSample(MOUSE_ACTION_DELTA_X, 4);
    Sys_WriteMouseSample(MOUSE_ACTION_WHEEL, 0);
    ASSERT_EQ(Sys_PollMouseSamples(), 2);
    int action = -1, value = -1;
    EXPECT_TRUE(Sys_GetMouseSample(0, action, value));
    EXPECT_EQ(action, MOUSE_ACTION_DELTA_X);
    EXPECT_EQ(value, 4);
    // A wheel sample of 0 still takes a place in the batch and fills the outputs; the false result
    // says that nothing moved.
    EXPECT_FALSE(Sys_GetMouseSample(1, action, value));
    EXPECT_EQ(action, MOUSE_ACTION_WHEEL);
    action = 77;
    EXPECT_FALSE(Sys_GetMouseSample(2, action, value));
    EXPECT_EQ(action, 77) << "outside the poll the outputs stay untouched";
}

TEST_F(InputRings, ClearingEmptiesRingsAndPolls) {
    Sys_WriteKeySample('a', true);
    Sys_WriteMouseSample(0, 1);
    // Leaves the key sample in a polled batch and the mouse sample still in its ring, so the clear
    // has to empty both places.
    Sys_PollKeySamples();
    Sys_ClearInputRings();
    int key = 1;
    bool down = true;
    EXPECT_EQ(Sys_GetKeySample(0, key, down), 0);
    EXPECT_EQ(Sys_PollMouseSamples(), 0);
    int axis = 1, value = 1;
    EXPECT_FALSE(Sys_GetJoystickAxisSample(0, axis, value));
}

TEST(ControllerRules, SticksAndTriggersAreNormalised) {
    // The range beyond the dead zone is stretched to 0 to 127: 16384 is about 0.5, (0.5 - 0.18) /
    // 0.82 is 0.39, and times 127 that rounds to 50. 5000 is about 0.15 and falls inside the dead
    // zone.
    EXPECT_EQ(Sys_NormaliseStick(16384, 0.18f), 50);
    EXPECT_EQ(Sys_NormaliseStick(5000, 0.18f), 0);
    EXPECT_EQ(Sys_NormaliseStick(-32768, 0.18f), -127);
    EXPECT_EQ(Sys_NormaliseStick(32767, 0.0f), 127);
    EXPECT_EQ(Sys_NormaliseStick(-16384, 0.18f), -50);
    EXPECT_EQ(Sys_NormaliseStick(100, 2.0f), 0) << "a dead zone above 1 counts as 1";
    EXPECT_EQ(Sys_NormaliseTrigger(20000, 0.18f), 67);
    EXPECT_EQ(Sys_NormaliseTrigger(-20000, 0.18f), 0);
    // The threshold is a plain share of 127 without a dead zone: 0.35 x 127 = 44.45 gives 44, and
    // shares above 1 are held at 127.
    EXPECT_EQ(Sys_TriggerPressLevel(0.35f), 44);
    EXPECT_EQ(Sys_TriggerPressLevel(3.0f), 127);
}

TEST(ControllerRules, ButtonsBecomeJoyAndAuxKeys) {
    // Button numbers do not map by one fixed offset. Buttons 0 to 26 start at 197, button 27 skips
    // 224, and another gap lies between button 32 (230) and 33 (233).
    EXPECT_EQ(Sys_JoystickButtonKey(0), 197);
    EXPECT_EQ(Sys_JoystickButtonKey(26), 223);
    EXPECT_EQ(Sys_JoystickButtonKey(27), 225) << "224 is no controller key";
    EXPECT_EQ(Sys_JoystickButtonKey(31), 229);
    EXPECT_EQ(Sys_JoystickButtonKey(32), 230);
    EXPECT_EQ(Sys_JoystickButtonKey(33), 233);
    EXPECT_EQ(Sys_JoystickButtonKey(47), 251);
    EXPECT_EQ(Sys_JoystickButtonKey(48), 0);
    // Pairs of gamepad button and expected key. The order is irregular, as with buttons 2 and 3
    // giving 202 and 201, so no offset can replace the table.
    const int gamepad[][2] = {{0, 199}, {1, 200}, {2, 202}, {3, 201}, {4, 204},  {5, 213}, {6, 203},
                              {9, 197}, {11, 205}, {12, 206}, {13, 208}, {14, 207}, {20, 214}, {25, 225}};
    for (const auto& c : gamepad) {
        EXPECT_EQ(Sys_GamepadButtonKey(c[0]), c[1]) << c[0];
    }
    EXPECT_EQ(Sys_GamepadButtonKey(26), 0);
}

}  // namespace
