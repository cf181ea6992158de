/*
 * Brings the window up to date before each check or count, so a stale count never decides, and
 * keeps the flood flags across windows until a roll ends the flood.
 */
#include "engine/network/FailureWindow.h"

#include "engine/network/NetworkProtocol.h"

void zkFailureWindow::Roll(int time) {
    const int elapsed = ClockDiffMs(time, windowStart);
    if (elapsed >= 0 && elapsed < windowMs) {
        return;
    }
    // A window that kept within its allowance, or a quiet one after it, ends the flood.
    if (count < allowed || elapsed >= 2 * windowMs || elapsed < 0) {
        // With a 1000 ms window that was used up, a roll at 1999 keeps the flood and one at 2000
        // ends it.
        flooding = false;
        reported = false;
    }
    // The new window starts at this call, not at a multiple of windowMs.
    windowStart = time;
    count = 0;
}

bool zkFailureWindow::Exhausted(int time) {
    Roll(time);
    return count >= allowed;
}

void zkFailureWindow::Count(int time) {
    Roll(time);
    count++;
    if (count >= allowed) {
        flooding = true;
    }
}

bool zkFailureWindow::TakeFloodStart() {
    if (!flooding || reported) {
        return false;
    }
    reported = true;
    return true;
}

void zkFailureWindow::Clear() {
    windowStart = 0;
    count = 0;
    flooding = false;
    reported = false;
}
