#ifndef BASELIB_CORE_THREADPRIORITY_H
#define BASELIB_CORE_THREADPRIORITY_H

// The calling thread's scheduling priority, on the level scale that the
// timing code was written for (0 normal, 1 above normal, 2 highest,
// 15 time-critical; negative levels lower the priority).
//
// Levels become nice values of the calling thread alone (Linux keeps a nice
// value per thread): five nice steps per level, time-critical at the top of
// the range. Real-time scheduling was rejected: a time-critical thread in a
// busy loop under SCHED_FIFO can starve the rest of the machine, and it
// needs a privilege that ordinary users lack anyway. Without the privilege
// to raise a priority (or to lower a nice value again) the request is
// refused quietly and the thread keeps its priority.

constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;

// The nice value that a level asks for.
int Sys_ThreadPriorityNice(int level);

// True when the calling thread now runs at the level's nice value; false
// when the system refused the change, which leaves the priority as it was.
bool Sys_SetThreadPriority(int level);

#endif
