#include "sys/threads/Threads.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <mutex>

#include "baselib/core/Lib.h"
#include "framework/Common.h"

zkThreadInfo* sysThreads[MAX_THREADS];
int sysThreadCount = 0;

namespace {

// Constant-initialised and trivially destroyed, so they exist from program
// load to the end of the process and no exit path tears them down under a
// running thread.
std::recursive_mutex criticalSections[MAX_CRITICAL_SECTIONS];

// Plain POSIX objects for the same reason: no destructor runs for them while
// the background thread may still be waiting.
pthread_mutex_t wakeMutex = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t wakeCondition = PTHREAD_COND_INITIALIZER;
bool wakeSignalled = false;

// Unprivileged processes may not raise a thread's priority; the thread then
// keeps the normal one, as it would on any refusal.
void RaiseThreadPriority(pid_t threadId, int priority) {
    constexpr int ABOVE_NORMAL_NICE = -5;
    constexpr int HIGHEST_NICE = -10;
    const int nice = priority == THREAD_HIGHEST ? HIGHEST_NICE : ABOVE_NORMAL_NICE;
    setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), nice);
}

struct ThreadStart {
    zkThreadFunction function;
    void* parameter;
    int priority;
    std::mutex mutex;
    std::condition_variable started;
    pid_t threadId = 0;
    bool running = false;
};

void* RunThread(void* argument) {
    ThreadStart* start = static_cast<ThreadStart*>(argument);
    const zkThreadFunction function = start->function;
    void* parameter = start->parameter;
    {
        // Notified under the lock: the spawner cannot see `running`, return
        // and destroy `start` before this thread is done with it.
        std::lock_guard<std::mutex> lock(start->mutex);
        start->threadId = static_cast<pid_t>(syscall(SYS_gettid));
        start->running = true;
        start->started.notify_one();
    }
    // `start` belongs to the spawning call and is gone from here on.
    function(parameter);
    return nullptr;
}

}  // namespace

void Sys_EnterCriticalSection(int index) {
    std::recursive_mutex& section = criticalSections[index];
    if (!section.try_lock()) {
        section.lock();
    }
}

void Sys_LeaveCriticalSection(int index) {
    criticalSections[index].unlock();
}

bool Sys_SpawnThread(zkThreadFunction function, void* parameter, int priority, zkThreadInfo& info,
                     const char* name, zkThreadInfo* threads[MAX_THREADS], int* threadCount) {
    ThreadStart start{function, parameter, priority, {}, {}, 0, false};
    pthread_t handle{};
    if (pthread_create(&handle, nullptr, RunThread, &start) != 0) {
        return false;
    }
    info.handle = handle;
    {
        std::unique_lock<std::mutex> lock(start.mutex);
        start.started.wait(lock, [&start] { return start.running; });
    }
    info.threadId = static_cast<unsigned long>(start.threadId);
    if (priority == THREAD_ABOVE_NORMAL || priority == THREAD_HIGHEST) {
        RaiseThreadPriority(start.threadId, priority);
    }
    info.name = name;

    if (*threadCount >= MAX_THREADS) {
        zkLib::common->DeveloperPrintf("WARNING: MAX_THREADS reached\n");
        return true;
    }
    threads[*threadCount] = &info;
    (*threadCount)++;
    return true;
}

bool Sys_JoinThreadWithin(const zkThreadInfo& info, int milliseconds) {
    timespec deadline{};
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += milliseconds / 1000;
    deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec++;
        deadline.tv_nsec -= 1000000000L;
    }
    int result = 0;
    while ((result = pthread_timedjoin_np(info.handle, nullptr, &deadline)) == EINTR) {
    }
    return result == 0;
}

void Sys_SignalWakeEvent() {
    pthread_mutex_lock(&wakeMutex);
    wakeSignalled = true;
    pthread_cond_broadcast(&wakeCondition);
    pthread_mutex_unlock(&wakeMutex);
}

void Sys_WaitWakeEvent() {
    pthread_mutex_lock(&wakeMutex);
    while (!wakeSignalled) {
        pthread_cond_wait(&wakeCondition, &wakeMutex);
    }
    wakeSignalled = false;
    pthread_mutex_unlock(&wakeMutex);
}

void Sys_SleepMs(int milliseconds) {
    if (milliseconds <= 0) {
        return;
    }
    constexpr long NANOSECONDS_PER_MILLISECOND = 1000000L;
    timespec remaining{milliseconds / 1000, (milliseconds % 1000) * NANOSECONDS_PER_MILLISECOND};
    while (clock_nanosleep(CLOCK_MONOTONIC, 0, &remaining, &remaining) == EINTR) {
    }
}
