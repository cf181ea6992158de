/*
 * Checks how an error raised on the common object ends: by unwinding with zkException, by showing
 * a fatal text, or by leaving the process. The last two arrive here as the exceptions
 * FatalErrorShown and ProcessExited, so a test can go on after them. The renderer flag, clock,
 * cvars and tool flags decide the outcome and must be set before the error is raised. Nested
 * errors come from the stop-session hook, which runs while the first error is still being handled.
 */
#include <cstring>
#include <string>

#include "baselib/core/Exception.h"
#include "tests/framework/CommonFixture.h"

namespace {

constexpr const char* BANNER = "********************\nERROR: %s\n********************\n";

std::string Banner(const std::string& message) {
    return FormatTemp(BANNER, message.c_str());
}

class CommonError : public CommonTest {
protected:
    // Raises a recoverable-looking error and tells how it ended.
    enum class Outcome { Thrown, FatalShown, Exited };
    Outcome RaiseError(const char* message) {
        try {
            // Passing the message through "%s" keeps a percent sign in it from being read as a
            // format.
            subject->Error("%s", message);
        } catch (const zkException&) {
            return Outcome::Thrown;
        } catch (const FatalErrorShown&) {
            return Outcome::FatalShown;
        } catch (const ProcessExited&) {
            return Outcome::Exited;
        }
        // FAIL() works in void functions alone, so this records the failure and returns a value
        // that merely satisfies the signature.
        ADD_FAILURE() << "Error returned";
        return Outcome::Thrown;
    }
};

TEST_F(CommonError, ErrorWithTheRendererRunningUnwindsToTheFrame) {
    hooks.rendererRunning = true;
    try {
        subject->Error("bad %d", 1);
        FAIL() << "Error returned";
    } catch (const zkException& e) {
        EXPECT_STREQ(e.error, "bad 1");
    }
    EXPECT_EQ(hooks.console, Banner("bad 1"));
    EXPECT_EQ(hooks.sessionStops, 1);
    EXPECT_EQ(hooks.clipboard, "bad 1");

    // The error is over: the next one is handled afresh, not as a recursion.
    hooks.milliseconds = 1000;
    // At 1000 ms this error lies well outside the 100 ms burst window.
    EXPECT_EQ(RaiseError("again"), Outcome::Thrown);
}

TEST_F(CommonError, ErrorWithoutRendererOrWithFileCopyingIsFatal) {
    try {
        subject->Error("early");
        FAIL() << "Error returned";
    } catch (const FatalErrorShown& shown) {
        EXPECT_EQ(shown.text, "early");
    }
    EXPECT_EQ(hooks.console, Banner("early"));

    // A fresh object keeps this case apart from the fatal error that subject has just raised.
    auto copying = std::make_unique<zkCommonLocal>();
    copying->SetHooks(&hooks);
    // With the renderer running, fs_copyfiles is what makes this error fatal.
    hooks.rendererRunning = true;
    cvars->SetString("fs_copyfiles", "1");
    EXPECT_THROW(copying->Error("copying"), FatalErrorShown);
}

TEST_F(CommonError, ExceptionKeepsAtMost2047Characters) {
    hooks.rendererRunning = true;
    const std::string longMessage(3000, 'e');
    try {
        subject->Error("%s", longMessage.c_str());
    } catch (const zkException& e) {
        // 2047 characters and the terminator take 2048 bytes; the remaining 953 of the 3000 are
        // dropped.
        EXPECT_EQ(std::strlen(e.error), 2047u);
        EXPECT_EQ(std::string(e.error), longMessage.substr(0, 2047));
    }
}

TEST_F(CommonError, FourthRapidErrorAfterStartIsFatal) {
    hooks.rendererRunning = true;
    // The error at time 0 already counts as 1, as if another had come just before it. The counts
    // are then 1, 2, 3 and 4, so the fourth error is fatal, one earlier than in a burst that
    // follows a quiet gap.
    hooks.milliseconds = 0;
    EXPECT_EQ(RaiseError("1"), Outcome::Thrown);
    hooks.milliseconds = 30;
    EXPECT_EQ(RaiseError("2"), Outcome::Thrown);
    hooks.milliseconds = 60;
    EXPECT_EQ(RaiseError("3"), Outcome::Thrown);
    hooks.milliseconds = 90;
    EXPECT_EQ(RaiseError("4"), Outcome::FatalShown);
}

TEST_F(CommonError, BurstCountRestartsAfterAQuietGap) {
    hooks.rendererRunning = true;
    // The first error of a burst starts the count at 0; each error within
    // 100 ms of the one before adds one, and a count above 3 is fatal.
    const int times[] = {10000, 10050, 10100, 10150};
    for (int time : times) {
        hooks.milliseconds = time;
        EXPECT_EQ(RaiseError("burst"), Outcome::Thrown) << time;
    }
    // The gap from 10150 is exactly 100 ms, which no longer belongs to the burst, so the count
    // falls from 3 back to 0. The next four errors raise it to 1, 2, 3 and 4, and the last is
    // fatal.
    hooks.milliseconds = 10250;
    EXPECT_EQ(RaiseError("after a gap of 100 ms"), Outcome::Thrown);
    hooks.milliseconds = 10260;
    EXPECT_EQ(RaiseError("1"), Outcome::Thrown);
    hooks.milliseconds = 10270;
    EXPECT_EQ(RaiseError("2"), Outcome::Thrown);
    hooks.milliseconds = 10280;
    EXPECT_EQ(RaiseError("3"), Outcome::Thrown);
    hooks.milliseconds = 10290;
    EXPECT_EQ(RaiseError("4"), Outcome::FatalShown);
}

TEST_F(CommonError, EditorToolsCatchEveryErrorAndKeepTheSession) {
    // The renderer is not running here, which would otherwise make the error fatal; the tool flag
    // takes precedence.
    subject->toolFlags = TOOL_FLAG_GUIEDITOR;
    EXPECT_EQ(RaiseError("in the editor"), Outcome::Thrown);
    EXPECT_EQ(hooks.sessionStops, 0);
    EXPECT_EQ(hooks.console, "") << "no banner";
    EXPECT_EQ(hooks.clipboard, "in the editor");

    subject->toolFlags = TOOL_FLAG_DEBUGGER;
    hooks.milliseconds = 1000;
    EXPECT_EQ(RaiseError("in the debugger"), Outcome::Thrown);
}

void RaiseFatalInsideTheError() {
    // A hook without captures reaches the object under test through CommonTest::current.
    CommonTest::current->FatalError("second %s", "problem");
}

void RaiseErrorInsideTheError() {
    CommonTest::current->Error("second problem");
}

TEST_F(CommonError, FatalErrorWhileAnErrorIsHandledEndsTheProcess) {
    hooks.rendererRunning = true;
    hooks.onStopSession = RaiseFatalInsideTheError;
    try {
        subject->Error("first problem");
        FAIL() << "Error returned";
    } catch (const ProcessExited& exited) {
        EXPECT_NE(exited.exitCode, 0);
    }
    EXPECT_EQ(hooks.systemConsole, "FATAL: recursed fatal error:\nfirst problem\nsecond problem\n");
}

TEST_F(CommonError, ErrorWhileAFatalErrorIsHandledEndsTheProcess) {
    // The renderer is not running, so the first error is already fatal when the hook raises the
    // second.
    hooks.onStopSession = RaiseErrorInsideTheError;
    EXPECT_EQ(RaiseError("first problem"), Outcome::Exited);
}

TEST_F(CommonError, ErrorWhileARecoverableErrorIsHandledBecomesFatal) {
    hooks.rendererRunning = true;
    // The inner error's stop-session hook runs again; only the first level recurses.
    static int depth;
    // The static outlives the test body, so a repeated run in the same process needs the reset.
    depth = 0;
    hooks.onStopSession = [] {
        if (depth++ == 0) {
            CommonTest::current->Error("second problem");
        }
    };
    EXPECT_EQ(RaiseError("first problem"), Outcome::FatalShown);
    EXPECT_NE(hooks.console.find(Banner("second problem")), std::string::npos);
}

void RecordVidRestart(const zkCmdArgs& args) {
    // The range 0 to -1 takes the whole command line, including the command name.
    Collected::Add(args.Args(0, -1));
}

TEST_F(CommonError, FatalErrorLeavesFullscreenThenShowsTheText) {
    Collected restarts;
    commands->AddCommand("vid_restart", RecordVidRestart, CMD_FL_RENDERER, "");
    hooks.rendererRunning = true;
    cvars->SetString("r_fullscreen", "1");
    try {
        subject->FatalError("fatal %d", 7);
        FAIL() << "FatalError returned";
    } catch (const FatalErrorShown& shown) {
        EXPECT_EQ(shown.text, "fatal 7");
    }
    EXPECT_EQ(Collected::Items(), std::vector<std::string>{"vid_restart partial windowed"});
    // A direct FatalError neither stops the session nor fills the clipboard, unlike Error with the
    // renderer running.
    EXPECT_EQ(hooks.sessionStops, 0);
    EXPECT_EQ(hooks.clipboard, "");
}

TEST_F(CommonError, FatalErrorInWindowedModeRestartsNothing) {
    Collected restarts;
    // The command is registered so that an unwanted restart would be recorded.
    commands->AddCommand("vid_restart", RecordVidRestart, CMD_FL_RENDERER, "");
    cvars->SetString("r_fullscreen", "0");
    hooks.rendererRunning = true;
    EXPECT_THROW(subject->FatalError("windowed"), FatalErrorShown);
    EXPECT_TRUE(Collected::Items().empty());
}

TEST_F(CommonError, QuitEndsTheProcessWithSuccess) {
    try {
        subject->Quit();
        FAIL() << "Quit returned";
    } catch (const ProcessExited& exited) {
        EXPECT_EQ(exited.exitCode, 0);
    }
}

// The error path shuts down on its own: a quit while it runs only ends the process.
TEST_F(CommonError, QuitWhileAnErrorIsHandledSkipsTheShutdown) {
    hooks.rendererRunning = true;
    hooks.onStopSession = [] { CommonTest::current->Quit(); };
    try {
        subject->Error("problem");
        FAIL() << "Error returned";
    } catch (const ProcessExited& exited) {
        EXPECT_EQ(exited.exitCode, 0);
    }
    // Quit left the process without beginning the shutdown, so the flag was never raised.
    EXPECT_FALSE(subject->IsShuttingDown());
}

}  // namespace
