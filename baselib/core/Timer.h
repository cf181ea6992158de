#ifndef BASELIB_CORE_TIMER_H
#define BASELIB_CORE_TIMER_H

// High-resolution interval timer over the host's counter. The cost of one
// start/stop pair is measured once per build (lazily, at the first Stop) and
// subtracted from every measurement that exceeds it.

class zkTimer {
public:
    enum State : int { STARTED = 0, STOPPED = 1 };

    void Clear() { clockTicks = 0.0; }
    void Start();
    void Stop();
    double ClockTicks() const { return clockTicks; }
    // Accumulated ticks in milliseconds, using the counter's own rate.
    double Milliseconds() const;

    // Measures the base overhead: the smallest of 1000 start/stop pairs.
    static void InitBaseClockTicks();
    static double BaseClockTicks() { return base; }
    // Forgets the measured overhead so that the next Stop measures it again.
    static void ResetBaseClockTicks() { base = -1.0; }

    State state = STOPPED;
    double start = 0.0;
    double clockTicks = 0.0;

private:
    static double base;
};

#endif
