// SIGINT and SIGTERM become a normal quit, so the shutdown writes what it
// must. The handler does only what is async-signal-safe: it sets flags,
// and on a second signal puts the default action back and raises the signal
// again, which ends the process once the handler returns.

#include <signal.h>

#include <atomic>

#include "sys/process/Process.h"

namespace {

constexpr int QUIT_SIGNALS[] = {SIGINT, SIGTERM};

// Any thread may run the handler (the async tic thread too), so the flags
// are atomics; lock-free ones are safe to touch in a handler.
std::atomic<bool> quitRequested = false;
std::atomic<bool> quitSignalled = false;
static_assert(std::atomic<bool>::is_always_lock_free, "the handler may only use lock-free atomics");

void OnQuitSignal(int number) {
    if (quitSignalled.exchange(true)) {
        signal(number, SIG_DFL);
        raise(number);
        return;
    }
    quitRequested = true;
}

}  // namespace

void Sys_InstallQuitSignals() {
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    for (int number : QUIT_SIGNALS) {
        sigaddset(&action.sa_mask, number);
    }
    // Interrupted system calls resume: the engine's waits were not written
    // to expect EINTR.
    action.sa_flags = SA_RESTART;
    for (int number : QUIT_SIGNALS) {
        sigaction(number, &action, nullptr);
    }
}

bool Sys_TakeQuitRequest() {
    return quitRequested.exchange(false);
}
