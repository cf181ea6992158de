// Test programs start the base library the way a deliverable does: the host
// pointers first, then the library's own start-up.

#include <gtest/gtest.h>

#include "baselib/core/Lib.h"
#include "tests/support/TestHost.h"

namespace {

// Every test starts from a host with nothing recorded.
class HostResetListener : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { TestHost().Reset(); }
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    TestHost().Install();
    zkLib::Init();
    testing::UnitTest::GetInstance()->listeners().Append(new HostResetListener);
    const int result = RUN_ALL_TESTS();
    zkLib::ShutDown();
    return result;
}
