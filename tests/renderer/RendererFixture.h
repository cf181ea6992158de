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
#include "renderer/postprocess/PostProcess.h"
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
        if (savedFileSystem != nullptr) {
            fileSystem = savedFileSystem;
            TestHost().fileSystem.Clear();
            savedFileSystem = nullptr;
        }
        FrameworkTest::TearDown();
    }
    // GL "running" on the recording table with 16 texture units (8 for the
    // fixed-function pipeline) and the frame's memory ready.
    static void RunOnRecordedGL() {
        glCaps.glRunning = true;
        glCaps.textureUnits = 16;
        glCaps.textureImageUnits = 16;
        glCaps.fixedFunctionTextureUnits = 8;
        R_InitFrameData();
    }
    // Reads and writes files in the test host's empty in-memory file system
    // until the test ends.
    void UseTestFileSystem() {
        TestHost().fileSystem.Clear();
        savedFileSystem = fileSystem;
        fileSystem = &TestHost().fileSystem;
    }
    static void ResetRenderer() {
        // The post-process's off-screen picture is made again by the test that draws it.
        R_ReleasePostProcessTargets();
        renderSystemLocal.Clear();
        glCaps = glCaps_t{};
        backEndContext = backEndContext_t{};
    }

private:
    zkFileSystem* savedFileSystem = nullptr;
};

#endif
