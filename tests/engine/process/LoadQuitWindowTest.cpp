// Quitting right after a map load, again and again: every run must end by
// itself, with status 0, and no thread may have had to be given up on at
// shutdown. A hang that shows in a few runs of a dozen needs fifty to be
// seen reliably; half of them play sound, whose device is shut down on the
// way out.

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/process/DataSetWindow.h"

namespace {

constexpr int RUNS = 50;
constexpr int RUN_TIMEOUT_SECONDS = 60;

class EngineDataSetLoadQuit : public DataSetWindowTest {};

TEST_F(EngineDataSetLoadQuit, QuitRightAfterAMapLoadEndsEveryRun) {
    for (int run = 0; run < RUNS; run++) {
        const char* sound = run % 2 == 0 ? "1" : "0";
        const EngineRun result = engine.Run(
            Arguments({"+set", "s_noSound", sound, "+set", "com_wipeSeconds", "0", "+map", "demo", "+quit"}),
            RUN_TIMEOUT_SECONDS);
        ASSERT_FALSE(result.timedOut) << "run " << run << "\n" << result.output.substr(0, 20000);
        ASSERT_EQ(result.exitCode, 0) << "run " << run << "\n" << result.output.substr(0, 20000);
        ASSERT_NE(result.output.find(" msec to load demo"), std::string::npos) << result.output.substr(0, 20000);
        EXPECT_EQ(result.output.find("did not stop within"), std::string::npos) << result.output.substr(0, 20000);
    }
}

}  // namespace
