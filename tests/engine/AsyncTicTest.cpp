/*
 * Drives AsyncUpdate with a fake clock and checks how many tics each call runs, how long a tic is,
 * and what is locked, recorded and sampled meanwhile. Tests move time through UpdateAt, which
 * counts tics as the change in com_ticNumber. That counter and lastTicMs live outside the tested
 * object, so they are zeroed before each test.
 */
#include <gtest/gtest.h>

#include "framework/common/AsyncTic.h"
#include "framework/common/CommonCVars.h"
#include "framework/common/EngineServices.h"
#include "framework/input/UsercmdGenLocal.h"
#include "tests/engine/EngineFixture.h"

namespace {

class AsyncTic : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        com_ticNumber = 0;
        lastTicMs = 0;
    }

    // Runs one update at the clock time and answers the tics it made.
    int UpdateAt(int now) {
        platform.milliseconds = now;
        const int before = com_ticNumber;
        subject->AsyncUpdate();
        return com_ticNumber - before;
    }
};

TEST_F(AsyncTic, TheFirstUpdateRunsOneTicAtOnce) {
    EXPECT_EQ(UpdateAt(5000), 1);
    EXPECT_EQ(lastTicMs, 5000);
    // A tic lasts 16 ms at normal speed, so 15 ms are not enough for the next.
    EXPECT_EQ(UpdateAt(5015), 0);
    EXPECT_EQ(UpdateAt(5016), 1);
}

TEST_F(AsyncTic, AStallAtNormalSpeedMakesUpAtMostTenTics) {
    UpdateAt(1000);
    // 1000 ms would hold 62 tics. The rest are dropped, not postponed, as lastTicMs lands on the
    // present time.
    EXPECT_EQ(UpdateAt(2000), 10);
    EXPECT_EQ(lastTicMs, 2000);
}

TEST_F(AsyncTic, OtherTimescalesHaveNoCatchUpLimit) {
    timescale.SetFloat(2.0f);
    UpdateAt(1000);
    // At double speed a tic lasts 8 ms, and 1000 / 8 = 125.
    EXPECT_EQ(UpdateAt(2000), 125);
}

// The length is 16 divided by the timescale, cut to whole milliseconds: 16 / 3 gives 5. At 20 it
// would be 0, so it is held at 1.
TEST_F(AsyncTic, TicLengthFollowsTheTimescale) {
    EXPECT_EQ(AsyncTicLength(1.0f), 16);
    EXPECT_EQ(AsyncTicLength(0.5f), 32);
    EXPECT_EQ(AsyncTicLength(3.0f), 5);
    EXPECT_EQ(AsyncTicLength(10.0f), 1);
    EXPECT_EQ(AsyncTicLength(0.1f), 160);
    EXPECT_EQ(AsyncTicLength(20.0f), 1);
}

TEST_F(AsyncTic, WithoutPreciseTicsEveryWakeUpRunsOneTic) {
    com_preciseTic.SetBool(false);
    EXPECT_EQ(UpdateAt(1000), 1);
    EXPECT_EQ(UpdateAt(1000), 1);
    EXPECT_EQ(UpdateAt(5000), 1);
}

TEST_F(AsyncTic, NothingRunsWhileShuttingDown) {
    subject->Shutdown();
    EXPECT_EQ(UpdateAt(1000), 0);
}

TEST_F(AsyncTic, EachTicRecordsItsStatisticsUnderCriticalSectionZero) {
    UpdateAt(1000);
    // 40 ms hold two tics, making three with the first; index 1 is the earlier of these two.
    UpdateAt(1040);
    const asyncTicRecord& second = asyncTicStats[1];
    EXPECT_EQ(second.startMs, 1040);
    EXPECT_EQ(second.sinceLastMs, 40);
    EXPECT_EQ(second.durationMs, 0);
    EXPECT_EQ(platform.entered, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(platform.left, 3);
}

// Records each sampling with the tic number and lock state it saw.
class SamplingUsercmdGen : public zkUsercmdGenLocal {
public:
    explicit SamplingUsercmdGen(const FakeCommonPlatform& platform) : platform(platform) {}
    void SampleAsyncInput() override {
        ticsSeen.push_back(com_ticNumber);
        // More entries than leaves means the lock is held now.
        insideLock.push_back(static_cast<int>(platform.entered.size()) > platform.left);
    }

    const FakeCommonPlatform& platform;
    std::vector<int> ticsSeen;
    std::vector<bool> insideLock;
};

TEST_F(AsyncTic, InputIsSampledForTheNextTicOnlyWhenAsked) {
    SamplingUsercmdGen sampler(platform);
    zkUsercmdGen* saved = usercmdGen;
    usercmdGen = &sampler;
    UpdateAt(1000);
    EXPECT_TRUE(sampler.ticsSeen.empty());
    com_asyncInput.SetBool(true);
    UpdateAt(1032);
    usercmdGen = saved;
    // The samples precede the increment: tics 2 and 3 see the counter at 1 and 2.
    EXPECT_EQ(sampler.ticsSeen, (std::vector<int>{1, 2}));
    EXPECT_EQ(sampler.insideLock, (std::vector<bool>{true, true}));
}

}  // namespace
