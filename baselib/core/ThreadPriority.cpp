#include "baselib/core/ThreadPriority.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace {

constexpr int NICE_PER_LEVEL = 5;
constexpr int HIGHEST_NICE = -20;  // the most favourable nice value
constexpr int LOWEST_NICE = 19;    // the least favourable nice value

}  // namespace

int Sys_ThreadPriorityNice(int level) {
    // Clamped first, so that the multiplication cannot overflow.
    const int bounded = std::clamp(level, -THREAD_PRIORITY_TIME_CRITICAL, THREAD_PRIORITY_TIME_CRITICAL);
    return std::clamp(-bounded * NICE_PER_LEVEL, HIGHEST_NICE, LOWEST_NICE);
}

bool Sys_SetThreadPriority(int level) {
    // With a thread id, PRIO_PROCESS addresses that one thread on Linux.
    // A refusal (EACCES or EPERM) is not an error for the callers: they only
    // ask for a better chance of running undisturbed.
    return setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), Sys_ThreadPriorityNice(level)) == 0;
}
