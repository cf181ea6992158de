#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "framework/common/AsyncTic.h"
#include "sys/main/AsyncThread.h"
#include "tests/engine/EngineFixture.h"

namespace {

class AsyncThread : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The real clock: the thread's tics follow the time that passes.
        SetCommonPlatform(nullptr);
        savedCommon = common;
        common = subject.get();
        com_ticNumber = 0;
        lastTicMs = 0;
    }
    void TearDown() override {
        Sys_StopAsyncThread();
        common = savedCommon;
        EngineTest::TearDown();
    }
    zkCommon* savedCommon = nullptr;
};

TEST_F(AsyncThread, TicsEvery16MsUntilStoppedAndJoined) {
    const auto start = std::chrono::steady_clock::now();
    Sys_StartAsyncThread();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Sys_StopAsyncThread();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    const int ticsWhileRunning = com_ticNumber;
    // One tic at once, then one per 16 ms that passed; a loaded machine may
    // run fewer, never none and never more.
    EXPECT_GE(ticsWhileRunning, 3);
    EXPECT_LE(ticsWhileRunning, static_cast<int>(elapsed.count()) / 16 + 1);

    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(com_ticNumber, ticsWhileRunning);
    Sys_StopAsyncThread();
}

}  // namespace
