/*
 * Checks that a first quit signal becomes a request that can be taken once, and that a second
 * signal ends the process. Each case forks a child that raises the signal against itself and
 * writes a word after each step, so the text shows how far it came.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "sys/process/Process.h"
#include "tests/sys/SysFixture.h"

namespace {

// The handlers and flags last for the process: each case runs in a child.
class QuitSignals : public testing::TestWithParam<int> {};

TEST_P(QuitSignals, TheFirstSignalAsksForAQuitOnceAndASecondEndsTheProcess) {
    const int number = GetParam();
    std::string output;
    const int status = RunInChild(
        [number](int pipeOut) {
            Sys_InstallQuitSignals();
            WriteText(pipeOut, Sys_TakeQuitRequest() ? "early " : "none ");
            raise(number);
            WriteText(pipeOut, Sys_TakeQuitRequest() ? "asked " : "missed ");
            WriteText(pipeOut, Sys_TakeQuitRequest() ? "again " : "once ");
            raise(number);
            // Written only if the second signal did not end the child, which is why the expected
            // text stops at "once ".
            WriteText(pipeOut, "survived");
            return 0;
        },
        &output);
    EXPECT_EQ(output, "none asked once ");
    // RunInChild gives -1 for a child that did not exit by itself.
    EXPECT_EQ(status, -1) << "the second signal ends the process by its default action";
}

INSTANTIATE_TEST_SUITE_P(InterruptAndTerminate, QuitSignals, testing::Values(SIGINT, SIGTERM));

}  // namespace
