#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "framework/common/AsyncTic.h"
#include "sys/main/AsyncThread.h"
#include "sys/threads/Threads.h"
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
    std::string Printed() const { return hooks.console + hooks.systemConsole; }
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

TEST_F(AsyncThread, AStopGivesUpOnATicStuckOnItsLockAndTheNextStartWaitsForIt) {
    Sys_StartAsyncThread();
    // Holding the tic's lock leaves the thread stuck in a tic, as a
    // shutdown path that held it would.
    CommonPlatform().EnterCriticalSection(CRITICAL_SECTION_ZERO);
    const int ticsBefore = com_ticNumber;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Sys_StopAsyncThread();
    EXPECT_NE(Printed().find("the async thread did not stop"), std::string::npos) << Printed();
    EXPECT_LE(com_ticNumber, ticsBefore + 1) << "no tic runs while the lock is held";
    CommonPlatform().LeaveCriticalSection(CRITICAL_SECTION_ZERO);

    hooks.console.clear();
    hooks.systemConsole.clear();
    Sys_StartAsyncThread();
    Sys_StopAsyncThread();
    EXPECT_EQ(Printed().find("did not stop"), std::string::npos) << Printed();
}

}  // namespace
