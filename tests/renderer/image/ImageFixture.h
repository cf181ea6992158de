#ifndef TESTS_RENDERER_IMAGE_IMAGEFIXTURE_H
#define TESTS_RENDERER_IMAGE_IMAGEFIXTURE_H

// The renderer fixture with the in-memory file system installed and the
// compression cvar at its default.

#include "framework/FileSystem.h"
#include "renderer/RenderCVars.h"
#include "tests/renderer/RendererFixture.h"

class ImageTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        savedFileSystem = fileSystem;
        fileSystem = &TestHost().fileSystem;
        TestHost().fileSystem.Clear();
        image_highQualityCompression.SetBool(false);
    }
    void TearDown() override {
        image_highQualityCompression.SetBool(false);
        TestHost().fileSystem.Clear();
        fileSystem = savedFileSystem;
        RendererTest::TearDown();
    }

private:
    zkFileSystem* savedFileSystem = nullptr;
};

#endif
