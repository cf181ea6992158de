// Test programs start the base library the way a deliverable does: the host
// pointers first, then the library's own start-up.

#include <cstdio>

#include <gtest/gtest.h>

#include "baselib/core/Lib.h"
#include "tests/support/TestHost.h"

namespace {

// Every test starts from a host with nothing recorded.
class HostResetListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { TestHost().Reset(); }
};

// The brief output leaves out the shuffle seed; a failing shuffled run
// names it, so its order can be repeated.
class ShuffleSeedListener : public testing::EmptyTestEventListener {
    void OnTestIterationEnd(const testing::UnitTest& unitTest, int) override {
        if (GTEST_FLAG_GET(shuffle) && unitTest.Failed()) {
            std::printf("Order of this run: --gtest_shuffle --gtest_random_seed=%d\n", unitTest.random_seed());
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    TestHost().Install();
    zkLib::Init();
    testing::UnitTest::GetInstance()->listeners().Append(new HostResetListener);
    testing::UnitTest::GetInstance()->listeners().Append(new ShuffleSeedListener);
    const int result = RUN_ALL_TESTS();
    zkLib::ShutDown();
    return result;
}
