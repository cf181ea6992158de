#ifndef ENGINE_NETWORK_FAILUREWINDOW_H
#define ENGINE_NETWORK_FAILUREWINDOW_H

// Counts failures from every host together in fixed windows of time. The
// per-host limiter keeps one host from guessing fast; this keeps many hosts
// (a forged or rented crowd) from guessing fast together. Once a window's
// allowance is used up, nothing more is looked at until the window ends, and
// a run of such windows is one flood, reported once.

class zkFailureWindow {
public:
    // At most `allowed` failures in every `windowMs` window.
    zkFailureWindow(int allowed, int windowMs) : allowed(allowed), windowMs(windowMs) {}

    // True while the window at `time` has used up its allowance.
    bool Exhausted(int time);
    // Counts one failure at `time`.
    void Count(int time);
    // Whether the failures are a flood: this window or the one before used up its allowance.
    bool Flooding() const { return flooding; }
    // True once per flood, for the first report of it.
    bool TakeFloodStart();
    void Clear();

private:
    // Starts a new window when `time` is past the current one.
    void Roll(int time);

    int allowed;
    int windowMs;
    int windowStart = 0;
    int count = 0;
    bool flooding = false;
    bool reported = false;
};

#endif
