/*
 * Checks the engine's thread, locking, wake and exit calls against real threads, with SysTest
 * supplying the test host and the child processes. Shared atomics carry the results: worker
 * functions set a flag through their parameter, and the test polls it or joins the thread before
 * it judges. Because the workers hold pointers to locals of the test body, a join has to come
 * before those locals go out of scope. The tests that end the process run in a child and are
 * judged by its exit code and by what it wrote to a pipe.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "sys/process/Process.h"
#include "sys/threads/Threads.h"
#include "tests/sys/SysFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

// Waits (bounded) until the flag is set; false when it never was.
bool WaitFor(const std::atomic<bool>& flag) {
    // The limit lets a signal that never comes end in a failed expectation after five seconds
    // instead of an endless poll.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!flag.load() && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Reads the flag once more, so a flag set just as the deadline passes still counts as set.
    return flag.load();
}

class ThreadsTest : public SysTest {};

// --- critical sections ---

TEST_F(ThreadsTest, CriticalSectionIsReentrantForItsOwnerAndExcludesOthers) {
    std::atomic<bool> otherEntered{false};
    Sys_EnterCriticalSection(CRITICAL_SECTION_TWO);
    // The second entry by the same thread would deadlock here if the section were not reentrant.
    Sys_EnterCriticalSection(CRITICAL_SECTION_TWO);
    std::thread other([&] {
        Sys_EnterCriticalSection(CRITICAL_SECTION_TWO);
        otherEntered = true;
        Sys_LeaveCriticalSection(CRITICAL_SECTION_TWO);
    });
    Sys_LeaveCriticalSection(CRITICAL_SECTION_TWO);
    // Gives the other thread time to get in, should the first leave have freed the section too
    // early.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(otherEntered.load()) << "one leave of two entries must keep the section";
    Sys_LeaveCriticalSection(CRITICAL_SECTION_TWO);
    EXPECT_TRUE(WaitFor(otherEntered));
    other.join();
}

TEST_F(ThreadsTest, EachSectionSerialisesItsOwnData) {
    constexpr int THREADS = 4;
    constexpr int ROUNDS = 20000;
    // Plain ints on purpose of the check: two threads adding to one slot without its section could
    // lose an increment and leave the count short.
    int counts[MAX_CRITICAL_SECTIONS] = {};
    std::thread workers[THREADS];
    for (int t = 0; t < THREADS; t++) {
        workers[t] = std::thread([&counts] {
            for (int i = 0; i < ROUNDS; i++) {
                const int section = i % MAX_CRITICAL_SECTIONS;
                Sys_EnterCriticalSection(section);
                counts[section]++;
                Sys_LeaveCriticalSection(section);
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    for (int count : counts) {
        // The sum is exact when ROUNDS is a multiple of MAX_CRITICAL_SECTIONS, since each thread
        // then visits each section equally often. Keep that relation when changing either number.
        EXPECT_EQ(count, THREADS * ROUNDS / MAX_CRITICAL_SECTIONS);
    }
}

// --- thread table ---

std::atomic<int> threadRuns{0};

// The counter goes up before the flag is stored, so whoever sees the flag set also sees this run
// counted.
unsigned int CountRun(void* parameter) {
    threadRuns++;
    static_cast<std::atomic<bool>*>(parameter)->store(true);
    return 0;
}

TEST_F(ThreadsTest, SpawnedThreadsAreRecordedUntilTheTableIsFull) {
    TestHost().common.developer = true;
    threadRuns = 0;
    // One info more than the table has slots, so the last spawn meets a full table.
    zkThreadInfo infos[MAX_THREADS + 1];
    zkThreadInfo* table[MAX_THREADS] = {};
    int count = 0;
    std::atomic<bool> ran[MAX_THREADS + 1];
    for (int i = 0; i <= MAX_THREADS; i++) {
        // Must be written before the spawn; afterwards it could overwrite the true that the new
        // thread has already stored.
        ran[i] = false;
        Sys_SpawnThread(CountRun, &ran[i], THREAD_NORMAL, infos[i], "worker", table, &count);
    }
    EXPECT_EQ(count, MAX_THREADS);
    for (int i = 0; i < MAX_THREADS; i++) {
        EXPECT_EQ(table[i], &infos[i]);
        EXPECT_STREQ(table[i]->name, "worker");
        EXPECT_NE(table[i]->threadId, 0u);
    }
    EXPECT_EQ(TestHost().common.Output(), "WARNING: MAX_THREADS reached\n");
    // Joins the unrecorded thread as well: its handle is filled in although the table has no entry
    // for it. The joins also keep infos and ran alive until the last thread is done with them.
    for (int i = 0; i <= MAX_THREADS; i++) {
        pthread_join(infos[i].handle, nullptr);
        EXPECT_TRUE(ran[i].load()) << "thread " << i << " must run, recorded or not";
    }
    EXPECT_EQ(threadRuns.load(), MAX_THREADS + 1);
}

unsigned int WaitUntilReleased(void* parameter) {
    const auto* released = static_cast<const std::atomic<bool>*>(parameter);
    while (!released->load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}

TEST_F(ThreadsTest, ABoundedJoinGivesUpOnAThreadStillRunningAndJoinsItOnceItEnds) {
    std::atomic<bool> released{false};
    zkThreadInfo info;
    zkThreadInfo* table[MAX_THREADS] = {};
    int count = 0;
    Sys_SpawnThread(WaitUntilReleased, &released, THREAD_NORMAL, info, "stuck", table, &count);
    EXPECT_FALSE(Sys_JoinThreadWithin(info, 20)) << "the thread cannot end before it is released";
    released = true;
    // This join has to succeed before the test returns, because the thread keeps reading the local
    // flag until it ends.
    EXPECT_TRUE(Sys_JoinThreadWithin(info, 60000)) << "the handle stays joinable after a join gave up";
}

TEST_F(ThreadsTest, AThreadAskingForAHigherPriorityStillRuns) {
    zkThreadInfo info;
    zkThreadInfo* table[MAX_THREADS] = {};
    int count = 0;
    std::atomic<bool> ran{false};
    Sys_SpawnThread(CountRun, &ran, THREAD_HIGHEST, info, "async", table, &count);
    pthread_join(info.handle, nullptr);
    EXPECT_TRUE(ran.load());
    EXPECT_EQ(count, 1);
}

// --- wake event ---

TEST_F(ThreadsTest, WakeEventKeepsASignalGivenBeforeTheWait) {
    // The signal is given before the waiting thread exists, so the event has to remember it; a
    // wake that reached present waiters alone would be lost.
    Sys_SignalWakeEvent();
    std::atomic<bool> woke{false};
    std::thread waiter([&woke] {
        Sys_WaitWakeEvent();
        woke = true;
    });
    EXPECT_TRUE(WaitFor(woke));
    waiter.join();
}

TEST_F(ThreadsTest, WakeEventResetsAfterEachWait) {
    std::atomic<int> wakeUps{0};
    std::thread waiter([&wakeUps] {
        for (int i = 0; i < 2; i++) {
            Sys_WaitWakeEvent();
            wakeUps++;
        }
    });
    Sys_SignalWakeEvent();
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (wakeUps.load() == 0 && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The waiter is already heading into its second wait; a signal that stayed set would let it
    // through during this pause and raise the count to 2.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(wakeUps.load(), 1) << "one signal wakes one wait; the event is reset afterwards";
    Sys_SignalWakeEvent();
    // The thread ends after its second wake, so the join makes the final count certain without
    // another poll.
    waiter.join();
    EXPECT_EQ(wakeUps.load(), 2);
}

TEST_F(ThreadsTest, SleepWaitsAtLeastTheTime) {
    const auto start = Clock::now();
    Sys_SleepMs(25);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(25));
}

// --- process exit ---

std::string sharedText = "shared by the exit test";
// Stays true, so the toucher thread is still running when its process ends.
std::atomic<bool> keepTouching{true};

unsigned int TouchSharedState(void* parameter) {
    static_cast<std::atomic<bool>*>(parameter)->store(true);
    while (keepTouching.load()) {
        // The volatile target keeps the loop from being optimised down to nothing, so the thread
        // really goes on reading a global string that has a destructor while the process exits.
        volatile size_t length = sharedText.size();
        (void)length;
    }
    return 0;
}

TEST_F(ThreadsTest, ExitEndsTheProcessWithItsCodeWhileAThreadStillRuns) {
    const int status = RunInChild([](int) -> int {
        zkThreadInfo info;
        zkThreadInfo* table[MAX_THREADS] = {};
        int count = 0;
        std::atomic<bool> started{false};
        Sys_SpawnThread(TouchSharedState, &started, THREAD_NORMAL, info, "toucher", table, &count);
        // Without this wait the process could exit before the thread had begun, and the case under
        // test would not arise.
        WaitFor(started);
        Sys_ExitProcess(7);
    });
    EXPECT_EQ(status, 7);
}

TEST_F(ThreadsTest, FatalErrorDisplayPrintsAndExitsWithFailure) {
    std::string output;
    const int status = RunInChild(
        [](int pipeOut) -> int {
            // Sends the child's standard error into the pipe, from which RunInChild fills output.
            dup2(pipeOut, STDERR_FILENO);
            Sys_ShowFatalError("Couldn't get OS info");
        },
        &output);
    EXPECT_EQ(status, SYS_EXIT_FATAL_ERROR);
    EXPECT_NE(status, 0);
    // The message was passed without a line break, so the display call adds it.
    EXPECT_EQ(output, "Couldn't get OS info\n");
}

}  // namespace
