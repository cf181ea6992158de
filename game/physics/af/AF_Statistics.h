#ifndef GAME_PHYSICS_AF_AF_STATISTICS_H
#define GAME_PHYSICS_AF_AF_STATISTICS_H

// Time spent in articulated-figure steps, accumulated over every figure
// evaluated between two resets. Process-wide and unguarded: figures run
// one after another on the game thread.

#include "baselib/core/Timer.h"

struct AFStatistics_t {
    zkTimer total;
    zkTimer collision;
    zkTimer primary;
    zkTimer auxiliary;
    zkTimer lcp;
    int lastResetTime = 0;  // end time in ms of the last reset
    int numFigures = 0;     // figures evaluated since then

    // Clears the timers, the counter and the reset time.
    void Reset();
};

AFStatistics_t& AFStatistics();

#endif
