#ifndef SYS_THREADS_THREADS_H
#define SYS_THREADS_THREADS_H

// The engine's cross-thread primitives: four numbered critical sections, a
// table of the threads the engine started, and one wake event for the file
// system's background thread.
//
// A critical section is a recursive mutex: the owner may enter again, and
// must leave as often as it entered. The wake event is a manual-reset event
// built from a condition variable and a flag; a signal given before anybody
// waits is kept, so the first wake-up is never lost.

#include <pthread.h>

// Indexes of the critical sections.
enum zkCriticalSection : int {
    CRITICAL_SECTION_ZERO = 0,    // the async tic and what it shares; the background read queue
    CRITICAL_SECTION_ONE = 1,     // the input glue's keyboard and mouse rings
    CRITICAL_SECTION_TWO = 2,     // unused
    CRITICAL_SECTION_THREE = 3,   // unused
    MAX_CRITICAL_SECTIONS = 4
};

void Sys_EnterCriticalSection(int index = CRITICAL_SECTION_ZERO);
void Sys_LeaveCriticalSection(int index = CRITICAL_SECTION_ZERO);

// Thread priorities; anything else runs at the normal priority.
enum zkThreadPriority : int {
    THREAD_NORMAL = 0,
    THREAD_ABOVE_NORMAL = 1,
    THREAD_HIGHEST = 2
};

using zkThreadFunction = unsigned int (*)(void* parameter);

// What the engine keeps of a thread it started.
struct zkThreadInfo {
    const char* name = nullptr;   // the caller's text, kept by pointer
    pthread_t handle{};           // joinable handle
    unsigned long threadId = 0;   // the kernel's thread id
};

constexpr int MAX_THREADS = 10;

// The engine's one thread table (the async and background threads share it).
extern zkThreadInfo* sysThreads[MAX_THREADS];
extern int sysThreadCount;

// Starts the thread at once and records it in the table, unless the table is
// full: then a developer warning is printed and the thread runs unrecorded.
// Called from the main thread only. The thread is never detached, so a
// caller that stops it can join its handle. False when the system made no
// thread: the record is left untouched and each caller says what failed.
bool Sys_SpawnThread(zkThreadFunction function, void* parameter, int priority, zkThreadInfo& info,
                     const char* name, zkThreadInfo* threads[MAX_THREADS], int* threadCount);

// Waits for the thread to end, at most the given time. False when it still
// runs then: its handle stays joinable and the thread is left to the end of
// the process, so that a stuck thread cannot hold shutdown up.
bool Sys_JoinThreadWithin(const zkThreadInfo& info, int milliseconds);

// Wakes the waiter of the wake event (or the next one to wait).
void Sys_SignalWakeEvent();
// Waits until the wake event is signalled, then resets it.
void Sys_WaitWakeEvent();

void Sys_SleepMs(int milliseconds);

#endif
