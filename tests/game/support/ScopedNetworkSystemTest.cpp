// The guard that lends the game a test's network system: what it puts back, and when.

#include <gtest/gtest.h>

#include "tests/game/support/ScopedNetworkSystem.h"

namespace {

class ScopedNetworkSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = networkSystem;
        networkSystem = &original;
    }
    void TearDown() override { networkSystem = saved; }

    zkNetworkSystem original, first, second;
    zkNetworkSystem* saved = nullptr;
};

TEST_F(ScopedNetworkSystemTest, TheFakeServesWhileTheGuardLivesAndTheOriginalIsBackAfter) {
    {
        ScopedNetworkSystem guard(first);
        EXPECT_EQ(networkSystem, &first);
    }
    EXPECT_EQ(networkSystem, &original);
}

// A guard swapped twice puts back what was there before its first swap, not its own first fake.
TEST_F(ScopedNetworkSystemTest, ASecondSwapKeepsTheOriginalToPutBack) {
    {
        ScopedNetworkSystem guard(first);
        guard.Use(second);
        EXPECT_EQ(networkSystem, &second);
    }
    EXPECT_EQ(networkSystem, &original);
}

// An idle guard leaves the pointer alone, and one that has put the original back does not put it back again
// over what a later set-up placed.
TEST_F(ScopedNetworkSystemTest, OnlyASwappedGuardPutsBackAndOnlyOnce) {
    {
        ScopedNetworkSystem idle;
        networkSystem = &second;
    }
    EXPECT_EQ(networkSystem, &second) << "an idle guard replaced nothing";
    networkSystem = &original;
    {
        ScopedNetworkSystem guard;
        guard.Use(first);
        guard.Restore();
        EXPECT_EQ(networkSystem, &original);
        networkSystem = &second;
    }
    EXPECT_EQ(networkSystem, &second) << "the guard put back twice";
}

}  // namespace
