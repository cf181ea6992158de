#ifndef TESTS_ENGINE_PROCESS_RUNOUTPUT_H
#define TESTS_ENGINE_PROCESS_RUNOUTPUT_H

// Reading a run of the program: what its output holds after a marker or between two, the last part of it,
// where a failure shows, and whether the run ended by itself with exit code 0.

#include <gtest/gtest.h>

#include <string>

#include "baselib/core/TimeUnits.h"
#include "framework/input/UsercmdGen.h"
#include "tests/engine/process/EngineProcess.h"

namespace processoutput {

// The game frames, one a user command's tic, that so many seconds of game time take: a run's budget of frames.
constexpr int FramesIn(int seconds) { return seconds * MSEC_PER_SECOND / USERCMD_MSEC; }

// The text from the marker on; empty when the marker is missing.
inline std::string After(const std::string& text, const std::string& marker) {
    const size_t at = text.find(marker);
    return at == std::string::npos ? "" : text.substr(at);
}

// The text from the first marker (included) up to the next second marker after it; empty when either is missing.
inline std::string Between(const std::string& text, const std::string& from, const std::string& to) {
    const std::string rest = After(text, from);
    const size_t end = rest.find(to);
    return end == std::string::npos ? "" : rest.substr(0, end);
}

// The last 8000 characters.
inline std::string Tail(const std::string& text) { return text.substr(text.size() > 8000 ? text.size() - 8000 : 0); }

// Whether the run ended by itself with exit code 0. The failure names what went wrong (killed at its time-out or
// the exit code) and shows the tail of the output, where the program stopped.
inline ::testing::AssertionResult EndedCleanly(const EngineRun& run) {
    if (run.timedOut) {
        return ::testing::AssertionFailure() << "the run was killed at its time-out\n" << Tail(run.output);
    }
    if (run.exitCode != 0) {
        return ::testing::AssertionFailure() << "the run ended with exit code " << run.exitCode << "\n"
                                             << Tail(run.output);
    }
    return ::testing::AssertionSuccess();
}

}  // namespace processoutput

#endif
