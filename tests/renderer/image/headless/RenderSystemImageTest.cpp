/*
 * Drives the render system's upload, scratch image, load and memory report calls against a live
 * image manager, with GL calls going to a table of functions instead of a driver. Two of these
 * functions are replaced to remember the bound texture and the last RGBA pixels sent to level 0,
 * which lets a test compare an upload byte for byte. The manager is started in SetUp and shut down
 * in TearDown, so each test begins with the intrinsic images already present.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "renderer/GLCaps.h"
#include "renderer/MemoryReport.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/image/ImageManager.h"
#include "tests/renderer/image/ImageFixture.h"
#include "tests/support/GLRecorder.h"

namespace {

// The last level-0 upload of RGBA pixels and the texture it went to.
std::vector<uint8_t> lastUpload;
// The replacement GL functions capture nothing, so what they see is kept in namespace variables;
// SetUp resets this one before each test.
unsigned lastUploadTexture = 0;
unsigned boundTexture = 0;

// The render system's image calls over the image manager, GL through the
// recording table.
class RenderSystemImageTest : public ImageTest {
protected:
    // Order matters: the two GL functions must be in place before Init, because it already uploads
    // the intrinsic images, and the pixels recorded from those are dropped afterwards.
    void SetUp() override {
        ImageTest::SetUp();
        glCaps.glRunning = true;
        glCaps.textureUnits = 8;
        lastUploadTexture = 0;
        glApi.BindTexture = [](GLenum, GLuint texture) { boundTexture = texture; };
        glApi.TexSubImage2D = [](GLenum, GLint level, GLint, GLint, GLsizei w, GLsizei h, GLenum format, GLenum,
                                 const void* pixels) {
            if (level == 0 && format == GL_RGBA) {
                const auto* p = static_cast<const uint8_t*>(pixels);
                // Copies the pixels, since the pointer is only good during the call. Rows are
                // taken as tightly packed, four bytes to a pixel.
                lastUpload.assign(p, p + static_cast<size_t>(w) * h * 4);
                lastUploadTexture = boundTexture;
            }
        };
        imageManager->Init();
        lastUpload.clear();  // the intrinsic images' uploads
    }
    void TearDown() override {
        // The images are released while GL still counts as running; only then is the flag cleared
        // and the base fixture taken down.
        imageManager->Shutdown();
        glCaps.glRunning = false;
        ImageTest::TearDown();
    }
    static imageOptions_t Options(int width, int height, imageFormat_t format) {
        imageOptions_t opts;
        opts.width = width;
        opts.height = height;
        opts.format = format;
        return opts;
    }

    // As a member it exists before SetUp and until after TearDown, so it outlasts the GL calls of
    // Init and Shutdown.
    GLRecorder recorder;
};

}  // namespace

TEST_F(RenderSystemImageTest, UploadImageReplacesThePixelsOfAnImageFoundByItsFileName) {
    const imageOptions_t opts = Options(16, 16, FMT_RGBA8);
    zkImage* target = imageManager->ScratchImage("textures/sfx/lagometer", &opts, IF_LINEAR, IR_REPEAT, IU_DEFAULT);
    std::vector<uint8_t> pixels(64 * 64 * 4);
    for (size_t i = 0; i < pixels.size(); i++) {
        // A row of 64 pixels is 256 bytes and 7 is odd, so all bytes within a row differ and a
        // sideways shift would show.
        pixels[i] = static_cast<uint8_t>(i * 7);
    }
    // The image was made as "textures/sfx/lagometer"; the .tga in this name must not keep it from
    // being found. The upload also changes its size from 16 to 64.
    ASSERT_TRUE(renderSystemLocal.UploadImage("textures/sfx/lagometer.tga", pixels.data(), 64, 64));
    EXPECT_EQ(target->opts.width, 64);
    EXPECT_EQ(target->opts.height, 64);
    EXPECT_EQ(target->usage, IU_SCRATCH);
    EXPECT_EQ(lastUploadTexture, target->texnum);
    EXPECT_EQ(lastUpload, pixels);
}

TEST_F(RenderSystemImageTest, UploadImageRefusesMissingImagesAndBadArgumentsWithoutTouchingAnyImage) {
    const imageOptions_t opts = Options(4, 4, FMT_RGBA8);
    zkImage* target = imageManager->ScratchImage("present", &opts, IF_LINEAR, IR_REPEAT, IU_DEFAULT);
    const std::vector<uint8_t> pixels(8 * 8 * 4, 9);
    struct Case {
        const char* name;
        const uint8_t* data;
        int width;
        int height;
    };
    // Every case breaks one condition only: the buffer holds a full 8x8 image, so a refusal comes
    // from the name, the null data or the size. The built-in default image is refused although it
    // exists.
    const Case cases[] = {
        {"absent", pixels.data(), 8, 8},  {"", pixels.data(), 8, 8},     {nullptr, pixels.data(), 8, 8},
        {"default", pixels.data(), 8, 8}, {"present", nullptr, 8, 8},    {"present", pixels.data(), 0, 8},
        {"present", pixels.data(), 8, -1},
    };
    const int defaultWidth = imageManager->defaultImage->opts.width;
    for (const Case& c : cases) {
        recorder.Clear();
        EXPECT_FALSE(renderSystemLocal.UploadImage(c.name, c.data, c.width, c.height))
            << (c.name != nullptr ? c.name : "null") << " " << c.width << "x" << c.height;
        // Nothing since SetUp has filled this, so a stray upload in one case would show in the
        // later ones as well.
        EXPECT_TRUE(lastUpload.empty());
        EXPECT_EQ(recorder.Count("glTexImage2D"), 0);
    }
    EXPECT_EQ(target->opts.width, 4);
    EXPECT_EQ(imageManager->defaultImage->opts.width, defaultWidth);
}

TEST_F(RenderSystemImageTest, CreateScratchImageMakesANewImageThenReappliesOptionsToIt) {
    // The intrinsic images are already in the list, so the test counts from here.
    const size_t before = imageManager->Images().size();
    const imageOptions_t small = Options(8, 4, FMT_RGBA8);
    zkImage* made = renderSystemLocal.CreateScratchImage("guiTarget", &small, IF_NEAREST);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(imageManager->Images().size(), before + 1);
    EXPECT_EQ(imageManager->FindImage("guiTarget"), made);
    EXPECT_TRUE(made->IsResident());
    EXPECT_EQ(made->opts.width, 8);
    EXPECT_EQ(made->opts.height, 4);
    EXPECT_EQ(made->filter, IF_NEAREST);
    EXPECT_EQ(made->repeat, IR_REPEAT);

    // The same name again: the record is kept, resized and re-filtered, and
    // its wrap stays what it was.
    made->repeat = IR_CLAMP;
    recorder.Clear();
    const imageOptions_t large = Options(32, 16, FMT_RGBA8);
    EXPECT_EQ(renderSystemLocal.CreateScratchImage("guiTarget", &large, IF_LINEAR), made);
    EXPECT_EQ(imageManager->Images().size(), before + 1);
    EXPECT_EQ(made->opts.width, 32);
    EXPECT_EQ(made->opts.height, 16);
    EXPECT_EQ(made->filter, IF_LINEAR);
    EXPECT_EQ(made->repeat, IR_CLAMP);
    // 0xde1 is GL_TEXTURE_2D: level 0 must be allocated exactly once.
    EXPECT_EQ(recorder.Count("glTexImage2D(0xde1, 0"), 1) << "storage of the new size";
}

TEST_F(RenderSystemImageTest, LoadedImagesClampAndTheMemoryReportStoresItsTotal) {
    // This test adds no file of that name; the call must still return an image with its wrap and
    // filter set.
    zkImage* loaded = renderSystemLocal.LoadImage("textures/loaded");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->repeat, IR_CLAMP);
    EXPECT_EQ(loaded->filter, IF_MIPMAP);

    memoryReport_t report;
    report.fileBase = "mem";
    renderSystemLocal.PrintImageMemInfo(&report);
    const std::string text = TestHost().fileSystem.Contents("mem_images.txt");
    // The expected text is built from the total the call stored in the report, so the written file
    // and the field must agree; the last check rules out that both are merely zero.
    const std::string total = zkStr::FormatThousands(report.imageBytes).c_str();
    EXPECT_NE(text.find("\nTotal image bytes allocated: " + total), std::string::npos) << text;
    EXPECT_GT(report.imageBytes, 0) << "the intrinsic images take memory";
}

TEST_F(RenderSystemImageTest, CreateScratchImageRefusesAMissingNameOrOptions) {
    const imageOptions_t opts = Options(4, 4, FMT_RGBA8);
    // The test host turns a fatal error into this exception, so the refusal can be observed and
    // the test can go on.
    EXPECT_THROW(renderSystemLocal.CreateScratchImage("", &opts, IF_LINEAR), zkTestFatalError);
    EXPECT_THROW(renderSystemLocal.CreateScratchImage(nullptr, &opts, IF_LINEAR), zkTestFatalError);
    EXPECT_THROW(renderSystemLocal.CreateScratchImage("guiTarget", nullptr, IF_LINEAR), zkTestFatalError);
    // An existing image is not changed by a call without options.
    zkImage* made = renderSystemLocal.CreateScratchImage("guiTarget", &opts, IF_LINEAR);
    // Asks for another filter on purpose: if the options were checked only after the filter had
    // been applied, the image would now be IF_NEAREST.
    EXPECT_THROW(renderSystemLocal.CreateScratchImage("guiTarget", nullptr, IF_NEAREST), zkTestFatalError);
    EXPECT_EQ(made->filter, IF_LINEAR);
    EXPECT_EQ(made->opts.width, 4);
}
