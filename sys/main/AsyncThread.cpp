#include "sys/main/AsyncThread.h"

#include <poll.h>
#include <pthread.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

#include "framework/Common.h"
#include "sys/info/SystemInfo.h"
#include "sys/process/Process.h"
#include "sys/threads/Threads.h"

namespace {

constexpr long TIC_PERIOD_NS = 16L * 1000L * 1000L;
// The first expiry comes at once (a zero value would disarm the timer).
constexpr long FIRST_EXPIRY_NS = 1;
// The wait never lasts longer than this, timer or not.
constexpr int WAIT_TIMEOUT_MS = 100;
// How long a stop waits for a tic in progress to finish. A tic takes well
// under a millisecond; one stuck behind a lock must not hang the shutdown.
constexpr int STOP_WAIT_MS = 5000;

int timerFd = -1;
std::atomic<bool> stopRequested = false;
bool running = false;
// A thread a stop gave up on; the next start waits for it first.
bool abandoned = false;
zkThreadInfo asyncThreadInfo;

unsigned int Sys_AsyncThreadMain(void*) {
    Sys_Milliseconds();
    while (!stopRequested) {
        pollfd wait{timerFd, POLLIN, 0};
        if (poll(&wait, 1, WAIT_TIMEOUT_MS) == 1 && (wait.revents & POLLIN) != 0) {
            uint64_t expirations = 0;
            if (read(timerFd, &expirations, sizeof(expirations)) != sizeof(expirations)) {
                Sys_DebuggerPrintf("zkPacketServer::PacketServerInterrupt: bad wait return\n");
            }
        } else {
            Sys_DebuggerPrintf("zkPacketServer::PacketServerInterrupt: bad wait return\n");
        }
        if (!stopRequested) {
            common->AsyncUpdate();
        }
    }
    return 0;
}

}  // namespace

void Sys_StartAsyncThread() {
    if (abandoned) {
        if (!Sys_JoinThreadWithin(asyncThreadInfo, STOP_WAIT_MS)) {
            common->Error("the async thread stopped earlier is still running");
        }
        abandoned = false;
        close(timerFd);
        timerFd = -1;
    }
    timerFd = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC);
    if (timerFd < 0) {
        common->Error("zkPacketServer::Spawn: CreateWaitableTimer failed");
    }
    itimerspec period{};
    period.it_value.tv_nsec = FIRST_EXPIRY_NS;
    period.it_interval.tv_nsec = TIC_PERIOD_NS;
    timerfd_settime(timerFd, 0, &period, nullptr);

    stopRequested = false;
    if (!Sys_SpawnThread(Sys_AsyncThreadMain, nullptr, THREAD_ABOVE_NORMAL, asyncThreadInfo, "Async", sysThreads,
                         &sysThreadCount)) {
        common->Error("Sys_StartAsyncThread: failed");
    }
    running = true;
}

void Sys_StopAsyncThread() {
    if (!running || pthread_equal(pthread_self(), asyncThreadInfo.handle)) {
        return;
    }
    stopRequested = true;
    running = false;
    if (!Sys_JoinThreadWithin(asyncThreadInfo, STOP_WAIT_MS)) {
        // The thread may still poll the timer: it stays open until the thread ends.
        abandoned = true;
        common->Printf("the async thread did not stop within %d ms: shutting down without it\n", STOP_WAIT_MS);
        return;
    }
    close(timerFd);
    timerFd = -1;
}
