// Speakers: the jittered repeat timer and its correction, and a repeater
// that waits for its trigger.

#include <gtest/gtest.h>

#include "game/Speaker.h"
#include "game/commands/SpawnCommands.h"
#include "tests/game/MapLogicFixture.h"

namespace {

using Speakers = MapLogicTest;

// A random of 5 against a wait of 1 becomes 0.999, just under the wait, so the shortest delay,
// wait minus random, stays above zero at 0.001 seconds.
TEST_F(Speakers, ARandomAtOrAboveTheWaitIsCutWithAWarning) {
    StartTinyMap();
    auto* speaker = SpawnClass<zkSound>({{"name", "hum"}, {"wait", "1"}, {"random", "5"}});
    EXPECT_FLOAT_EQ(speaker->GetRandomDelay(), 0.999f);
    EXPECT_NE(TestHost().common.warnings.back().find("speaker 'hum' at ("), std::string::npos);
    EXPECT_NE(TestHost().common.warnings.back().find(") has random >= wait"), std::string::npos);
    EXPECT_TRUE(speaker->IsTimerRunning());
}

TEST_F(Speakers, TheTimerRepeatsBetweenWaitMinusAndPlusRandom) {
    StartTinyMap();
    auto* speaker = SpawnClass<zkSound>({{"wait", "10"}, {"random", "2"}, {"s_shader", "machine_hum"}});
    std::vector<int> starts;
    int lastEnd = speaker->GetPlayEndTime();
    // The time limit ends the loop if the timer stalls; four waits of at most 12 seconds fit well
    // within the 60.
    while (starts.size() < 4 && gameLocal.time < 60000) {
        Frame();
        // A new sound moves the play end time, so a change seen after a frame marks a start in
        // that frame.
        if (speaker->GetPlayEndTime() != lastEnd) {
            starts.push_back(gameLocal.time);
            lastEnd = speaker->GetPlayEndTime();
        }
    }
    ASSERT_EQ(starts.size(), 4u);
    for (size_t i = 1; i < starts.size(); i++) {
        // A wait of 10 with a random of 2 gives gaps of 8 to 12 seconds; the 16 ms on either side
        // allow for starts being noticed once a frame.
        EXPECT_GE(starts[i] - starts[i - 1], 8000 - 16);
        EXPECT_LE(starts[i] - starts[i - 1], 12000 + 16);
    }
    // Off has to do both: stop the timer and set the play end time back to 0.
    speaker->ProcessEvent(zkEventDef::FindEvent("Off"));
    EXPECT_FALSE(speaker->IsTimerRunning());
    EXPECT_EQ(speaker->GetPlayEndTime(), 0);
}

TEST_F(Speakers, ASpeakerWaitingForATriggerStartsNoTimerAndOnStartsIt) {
    StartTinyMap();
    auto* speaker = SpawnClass<zkSound>({{"wait", "2"}, {"s_shader", "machine_hum"}, {"s_waitfortrigger", "1"}});
    EXPECT_FALSE(speaker->IsTimerRunning());
    speaker->ProcessEvent(zkEventDef::FindEvent("On"));
    EXPECT_TRUE(speaker->IsTimerRunning());
    speaker->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_FALSE(speaker->IsTimerRunning()) << "activation stops a running repeater";
}

}  // namespace
