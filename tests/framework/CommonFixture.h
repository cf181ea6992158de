#ifndef TESTS_FRAMEWORK_COMMONFIXTURE_H
#define TESTS_FRAMEWORK_COMMONFIXTURE_H

// A fresh common object per test, with recording hooks in place of the
// platform, console, session and renderer, on top of fresh command and cvar
// systems.

#include <memory>

#include "framework/CommonLocal.h"
#include "tests/framework/FrameworkFixture.h"

class CommonTest : public FrameworkTest {
public:
    // The common object under test, for hooks that are plain functions.
    static inline zkCommonLocal* current = nullptr;

protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        subject->SetHooks(&hooks);
        current = subject.get();
    }

    void TearDown() override {
        subject->CloseLogFile();
        current = nullptr;
        FrameworkTest::TearDown();
    }

    RecordingCommonHooks hooks;
    std::unique_ptr<zkCommonLocal> subject = std::make_unique<zkCommonLocal>();
};

#endif
