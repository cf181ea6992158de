#ifndef FRAMEWORK_COMMON_ASYNCTIC_H
#define FRAMEWORK_COMMON_ASYNCTIC_H

// The engine's two clocks. The main thread runs frames as fast as it can;
// the async thread wakes every 16 ms and advances com_ticNumber, so game time
// moves in 16 ms steps whatever the frame rate. The session runs as many game
// tics per frame as the counter has advanced.

#include <atomic>

#include "framework/input/UsercmdGen.h"

constexpr int MAX_ASYNC_STATS = 1024;
// A stall at normal speed makes up at most this many milliseconds of tics.
constexpr int MAX_ASYNC_CATCHUP_MS = 160;

struct asyncTicRecord {
    int startMs;       // clock time when the tic began
    int sinceLastMs;   // startMs minus the startMs of the previous tic's record
    int durationMs;    // time the tic's work took
    int unused[3];     // always 0
};

// Tics completed since start; written only by the async tic, inside critical section 0.
extern std::atomic<int> com_ticNumber;
// com_ticNumber x 16, refreshed at the start of every frame's event processing.
extern int ticClockMs;
// Clock time at which the last tic was due; touched only by the async thread.
extern int lastTicMs;
extern int frameCount;
extern int lastFrameMs;
// Added to by the session; printed and reset by com_speeds.
extern int gameFrameMs;
extern int gameDrawMs;
extern int frontEndMs;
extern int backEndMs;
extern asyncTicRecord asyncTicStats[MAX_ASYNC_STATS];

// The tic length for a timescale: 16 ms at exactly 1, else 16 / timescale
// truncated, at least 1 ms.
int AsyncTicLength(float scale);

#endif
