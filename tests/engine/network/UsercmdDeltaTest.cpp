// User commands on the wire: their bit cost, round trips, and how repeated
// commands are damped.

#include <gtest/gtest.h>

#include "engine/network/UsercmdDelta.h"
#include "tests/engine/network/NetworkTestSupport.h"

namespace {

// Writes commands to a message with WriteUsercmdDelta and reads them back with ReadUsercmdDelta,
// each coded against a base that both sides must share. It then checks how DuplicateUsercmd
// weakens a command repeated too often, and which fields UsercmdInputDiffers compares. The tests
// start from the same Command, which varies only in its time.
class NetworkUsercmdDeltaTest : public FrameworkTest {};

userCommand_t Command(int time) {
    userCommand_t cmd{};
    cmd.gameTime = time;
    // 5 includes bit 0, the fire button that the repeat test expects to be cleared.
    cmd.buttons = 5;
    cmd.forwardmove = 127;
    cmd.rightmove = -3;
    cmd.upmove = 2;
    cmd.viewAngles[0] = -100;
    cmd.viewAngles[1] = 30000;
    cmd.viewAngles[2] = 7;
    cmd.mouseX = -2;
    cmd.mouseY = 9;
    cmd.impulse = 3;
    cmd.flags = 1;
    return cmd;
}

// The base has time 16, so the second row differs from it in time alone: that change costs six
// bits on top of the 14 for an unchanged command.
TEST_F(NetworkUsercmdDeltaTest, BitCosts) {
    const userCommand_t base = Command(16);
    const struct {
        const char* what;
        int time;
        int bits;
    } cases[] = {{"unchanged", 16, 14}, {"time 16 to 32", 32, 20}};
    for (const auto& c : cases) {
        OwnedMsg out;
        WriteUsercmdDelta(out.msg, Command(c.time), &base);
        EXPECT_EQ(out.msg.GetNumBitsWritten(), c.bits) << c.what;
    }
}

TEST_F(NetworkUsercmdDeltaTest, RoundTripsWholeAndAgainstABase) {
    const userCommand_t base = Command(1000);
    userCommand_t changed = Command(1016);
    changed.buttons = 1;
    changed.viewAngles[1] = -32768;
    OwnedMsg out;
    WriteUsercmdDelta(out.msg, base, nullptr);
    WriteUsercmdDelta(out.msg, changed, &base);
    WriteUsercmdDelta(out.msg, changed, &changed);

    userCommand_t first{};
    userCommand_t second{};
    userCommand_t third{};
    ReadUsercmdDelta(out.msg, first, nullptr);
    // Reads must follow the order of the writes, each with the command just read as its base.
    ReadUsercmdDelta(out.msg, second, &first);
    ReadUsercmdDelta(out.msg, third, &second);
    for (const userCommand_t* read : {&second, &third}) {
        EXPECT_EQ(read->gameTime, 1016);
        EXPECT_EQ(read->buttons, 1);
        EXPECT_EQ(read->viewAngles[1], -32768);
        EXPECT_EQ(read->forwardmove, 127);
        EXPECT_EQ(read->rightmove, -3);
        EXPECT_EQ(read->mouseX, -2);
        EXPECT_EQ(read->impulse, 0) << "impulse and flags are not sent";
        EXPECT_EQ(read->flags, 0);
    }
    EXPECT_EQ(first.viewAngles[0], -100);
    EXPECT_EQ(first.upmove, 2);
}

TEST_F(NetworkUsercmdDeltaTest, TheTwentySixthRepeatStopsFiringAndHalvesLargeMoves) {
    userCommand_t previous = Command(100);
    previous.repeatCount = 25;
    userCommand_t current = Command(100);
    ASSERT_TRUE(DuplicateUsercmd(previous, current, 7, 116));
    EXPECT_EQ(current.repeatCount, 26);
    EXPECT_EQ(current.gameFrame, 7);
    EXPECT_EQ(current.gameTime, 116);
    EXPECT_EQ(current.buttons & 1, 0);
    EXPECT_EQ(current.forwardmove, 63);
    EXPECT_EQ(current.upmove, 2);
    // Halving rounds down: 127 becomes 63 and -3 becomes -2, while a move of 2 is small enough to
    // stay.
    EXPECT_EQ(current.rightmove, -2);

    previous.repeatCount = 24;
    userCommand_t early = Command(50);
    ASSERT_TRUE(DuplicateUsercmd(previous, early, 7, 116));
    EXPECT_EQ(early.buttons & 1, 1) << "the 25th repeat still fires";
    EXPECT_EQ(early.forwardmove, 127);

    userCommand_t later = Command(200);
    // Commands at times 50 and 100 were replaced by a repeat of the one at 100; one at 200 is not.
    EXPECT_FALSE(DuplicateUsercmd(previous, later, 7, 116));
}

TEST_F(NetworkUsercmdDeltaTest, InputDiffersIgnoresMouseTimeAndImpulse) {
    const userCommand_t a = Command(10);
    userCommand_t b = Command(99);
    b.mouseX = 50;
    b.impulse = 9;
    EXPECT_FALSE(UsercmdInputDiffers(a, b));
    // One unit on one angle, 7 to 8, is enough to differ.
    b.viewAngles[2] = 8;
    EXPECT_TRUE(UsercmdInputDiffers(a, b));
}

}  // namespace
