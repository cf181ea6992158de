// The thread-priority shim: the nice value of each level, and that a change
// reaches the calling thread only and is refused quietly without the
// privilege. Every change happens on a thread of its own, so the test
// program's threads keep their priority.

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <thread>

#include <gtest/gtest.h>

#include "baselib/core/ThreadPriority.h"

namespace {

int ThreadNice() {
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    EXPECT_EQ(errno, 0);
    return nice;
}

template <typename Body>
void OnNewThread(Body body) {
    std::thread thread(body);
    thread.join();
}

// Takes CAP_SYS_NICE out of the calling thread's effective set, so it is
// treated like an unprivileged user's thread whatever the test runs as.
bool DropNicePrivilege() {
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0) {
        return false;
    }
    data[CAP_TO_INDEX(CAP_SYS_NICE)].effective &= ~CAP_TO_MASK(CAP_SYS_NICE);
    return syscall(SYS_capset, &header, data) == 0;
}

TEST(ThreadPriorityTest, LevelsBecomeNiceValues) {
    const struct {
        int level;
        int nice;
    } cases[] = {
        {THREAD_PRIORITY_TIME_CRITICAL, -20},
        {THREAD_PRIORITY_NORMAL, 0},
        {1, -5},
        {2, -10},
        {-1, 5},
        {-2, 10},
        {-15, 19},
        {INT_MAX, -20},
        {INT_MIN, 19},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Sys_ThreadPriorityNice(c.level), c.nice) << c.level;
    }
}

TEST(ThreadPriorityTest, ChangesOnlyTheCallingThread) {
    const pid_t mainThread = gettid();
    const int mainNice = ThreadNice();
    OnNewThread([&] {
        const int before = ThreadNice();
        const bool raised = Sys_SetThreadPriority(THREAD_PRIORITY_TIME_CRITICAL);
        EXPECT_EQ(ThreadNice(), raised ? -20 : before);
        EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(mainThread)), mainNice);

        // Giving up a raised priority needs no privilege.
        const bool normal = Sys_SetThreadPriority(THREAD_PRIORITY_NORMAL);
        if (raised) {
            EXPECT_TRUE(normal);
        }
        EXPECT_EQ(ThreadNice(), normal ? 0 : before);
    });
    EXPECT_EQ(ThreadNice(), mainNice);
}

// Lowering a nice value needs the privilege (or a nice limit that allows it);
// without it the thread stays where it was and nothing is reported.
TEST(ThreadPriorityTest, RefusalLeavesThePriority) {
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NICE, &limit), 0);
    constexpr int raisedNice = 7;
    // The limit allows nice values down to 20 - limit.
    if (limit.rlim_cur == RLIM_INFINITY || 20 - static_cast<long>(limit.rlim_cur) <= raisedNice) {
        GTEST_SKIP() << "the nice limit lets every thread lower its nice value";
    }
    OnNewThread([&] {
        ASSERT_EQ(setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), raisedNice), 0);
        ASSERT_TRUE(DropNicePrivilege());

        EXPECT_FALSE(Sys_SetThreadPriority(THREAD_PRIORITY_NORMAL));
        EXPECT_EQ(ThreadNice(), raisedNice);
        EXPECT_FALSE(Sys_SetThreadPriority(THREAD_PRIORITY_TIME_CRITICAL));
        EXPECT_EQ(ThreadNice(), raisedNice);
        // Moving further away from the processor is always allowed.
        EXPECT_TRUE(Sys_SetThreadPriority(-2));
        EXPECT_EQ(ThreadNice(), 10);
    });
}

}  // namespace
