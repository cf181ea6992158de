/*
 * Runs the common object's Frame against a fake session and checks what one frame does: session
 * call, screen update, frame counters, tic clock, speeds line, SIMD selection and configuration
 * writing. The fixture swaps the global session for its own and zeroes both frame counters, since
 * these globals outlive a test. A test sets globals or the fake platform's clock, calls Frame,
 * then reads the results.
 */
#include <gtest/gtest.h>

#include "baselib/core/Exception.h"
#include "baselib/simd/SIMDProcessor.h"
#include "framework/CommonLocal.h"
#include "framework/common/AsyncTic.h"
#include "framework/common/CommonCVars.h"
#include "framework/common/EngineServices.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/NullSession.h"

namespace {

// A session whose frame can raise a recoverable error.
class ThrowingSession : public zkNullSession {
public:
    // Counts before it throws, so a failed frame still shows up in frames, while screenUpdates
    // stays behind.
    void Frame() override {
        frames++;
        if (failFrame) {
            throw zkException("session frame failed");
        }
    }
    void UpdateScreen(bool) override { screenUpdates++; }

    bool failFrame = false;
    int frames = 0;
    int screenUpdates = 0;
};

class Frame : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        savedSession = session;
        session = &fakeSession;
        frameCount = 0;
        zkLib::baseFrameNumber = 0;
    }
    void TearDown() override {
        session = savedSession;
        EngineTest::TearDown();
    }

    ThrowingSession fakeSession;
    zkSession* savedSession = nullptr;
};

TEST_F(Frame, AFrameRunsTheSessionAndCountsItself) {
    subject->Frame();
    subject->Frame();
    EXPECT_EQ(fakeSession.frames, 2);
    EXPECT_EQ(fakeSession.screenUpdates, 2);
    EXPECT_EQ(frameCount, 2);
    EXPECT_EQ(zkLib::baseFrameNumber, 2);
}

TEST_F(Frame, ARecoverableErrorEndsTheFrameUncounted) {
    fakeSession.failFrame = true;
    zkLib::baseFrameNumber = 0;
    subject->Frame();
    EXPECT_EQ(frameCount, 0);
    EXPECT_EQ(zkLib::baseFrameNumber, 0);
    EXPECT_EQ(fakeSession.screenUpdates, 0);
    fakeSession.failFrame = false;
    subject->Frame();
    EXPECT_EQ(frameCount, 1);
}

TEST_F(Frame, TicClockFollowsTheTicCount) {
    com_ticNumber = 10;
    subject->Frame();
    // Ten tics of 16 ms give 160; the platform clock stays at 0 here, so the value can't come from
    // it.
    EXPECT_EQ(ticClockMs, 160);
}

TEST_F(Frame, SpeedsPrintsOneLineAndRestartsTheGameCounters) {
    com_speeds.SetBool(true);
    lastFrameMs = 100;
    platform.milliseconds = 130;
    gameFrameMs = 7;
    gameDrawMs = 3;
    frontEndMs = 2;
    backEndMs = 1;
    subject->Frame();
    // The "all" figure is 130 - 100 = 30, the time since lastFrameMs. The frame number is 0
    // because the line shows the count from before this frame. gameDrawMs has no column of its own
    // but is zeroed as well.
    EXPECT_EQ(LinesStartingWith("frame:"), std::vector<std::string>{"frame:0 all: 30 gfr:  7 rf:  2 bk:  1"});
    EXPECT_EQ(gameFrameMs, 0);
    EXPECT_EQ(gameDrawMs, 0);
    EXPECT_EQ(lastFrameMs, 130);
}

// Turning the setting on or off takes effect in the next frame: the processor
// is selected again (the floating-point mode lines say so), once per change.
TEST_F(Frame, AChangedForceGenericSIMDSelectsTheProcessorAgainInTheNextFrame) {
    // Restores the processor flags even when an ASSERT leaves the test early.
    struct FeaturesScope {
        int saved = TestHost().sys.processorFeatures;
        ~FeaturesScope() { TestHost().sys.processorFeatures = saved; }
    } features;
    TestHost().sys.processorFeatures = CPUID_INTEL | CPUID_FTZ | CPUID_DAZ;
    const auto modeLines = [] {
        int count = 0;
        for (const std::string& line : TestHost().common.lines) {
            count += line == "enabled Flush-To-Zero mode" || line == "enabled Denormals-Are-Zero mode" ? 1 : 0;
        }
        return count;
    };
    com_forceGenericSIMD.ClearModified();
    subject->Frame();
    EXPECT_EQ(modeLines(), 0) << "nothing changed";

    for (const bool force : {true, false}) {
        SCOPED_TRACE(force);
        // Drops the lines of the round before, so the two counted below, one for each mode, come
        // from this change.
        TestHost().common.Clear();
        cvars->SetBool("com_forceGenericSIMD", force);
        subject->Frame();
        EXPECT_EQ(modeLines(), 2);
        EXPECT_FALSE(com_forceGenericSIMD.IsModified());
        subject->Frame();
        EXPECT_EQ(modeLines(), 2) << "one selection per change";
        ASSERT_NE(simdProcessor, nullptr);
        EXPECT_STREQ(simdProcessor->GetName(), "generic code");
    }
}

TEST_F(Frame, NoConfigurationIsWrittenBeforeStartUpHasEnded) {
    // An archived cvar has just been set, so there is a setting to save; the file's absence then
    // shows that the frame held back.
    cvars->SetString("test_archived", "1", CVAR_ARCHIVE);
    subject->Frame();
    EXPECT_FALSE(TestHost().fileSystem.HasFile(zkCommonLocal::USER_CONFIG));
}

}  // namespace
