/*
 * Accumulates counter ticks over start/stop pairs and takes the measured cost of an empty pair off
 * the running total.
 */
#include "baselib/core/Timer.h"

#include "baselib/core/Lib.h"
#include "sys/Sys.h"

double zkTimer::base = -1.0;

void zkTimer::Start() {
    state = STARTED;
    start = zkLib::sys->GetHighResCounter();
}

void zkTimer::Stop() {
    clockTicks += zkLib::sys->GetHighResCounter() - start;
    if (base < 0.0) {
        InitBaseClockTicks();
    }
    if (clockTicks > base) {
        clockTicks -= base;
    }
    state = STOPPED;
}

double zkTimer::Milliseconds() const {
    return clockTicks * 1000.0 / SYS_HIGHRES_COUNTER_HZ;
}

void zkTimer::InitBaseClockTicks() {
    // Must be set before the loop: the Stop calls below would see a negative base and enter this
    // function again without end. Zero also leaves the samples uncorrected.
    base = 0.0;
    double best = -1.0;
    for (int i = 0; i < 1000; i++) {
        zkTimer timer;
        timer.Clear();
        timer.Start();
        timer.Stop();
        if (best < 0.0 || timer.ClockTicks() < best) {
            best = timer.ClockTicks();
        }
    }
    base = best;
}
