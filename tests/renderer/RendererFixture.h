#ifndef TESTS_RENDERER_RENDERERFIXTURE_H
#define TESTS_RENDERER_RENDERERFIXTURE_H

// The framework's fixture (real command and cvar systems, every renderer
// cvar registered) with the render system's globals reset around each test.

#include "baselib/core/Exception.h"
#include "renderer/BackEnd.h"
#include "renderer/FrameMemory.h"
#include "renderer/GLCaps.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/image/ImageManager.h"
#include "tests/framework/FrameworkFixture.h"

class RendererTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        TestHost().common.Clear();
        ResetRenderer();
    }
    void TearDown() override {
        // Image records a test made (a capture target, say) go with it.
        imageManager->Shutdown();
        R_FreeFrameMemory();
        ResetRenderer();
        FrameworkTest::TearDown();
    }
    static void ResetRenderer() {
        renderSystemLocal.Clear();
        glCaps = glCaps_t{};
        backEndContext = backEndContext_t{};
    }
};

#endif
