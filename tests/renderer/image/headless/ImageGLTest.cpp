/*
 * Drives images and render textures through their GL paths and checks both the calls they issue,
 * as text in a GLRecorder, and the fields they leave behind. Tests that count calls usually build
 * their images first, clear the recorder so that set-up does not count, then perform the step
 * under test. The expected text holds the GL constants in hexadecimal, as the recorder writes
 * them. Capabilities and the binding cache are globals that outlive a test, so the fixture resets
 * the ones it relies on and a test that changes others has to mind them itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/CVarSystem.h"
#include "renderer/BackEnd.h"
#include "renderer/GLCaps.h"
#include "renderer/image/Image.h"
#include "renderer/image/RenderTexture.h"
#include "tests/renderer/image/ImageFixture.h"
#include "tests/support/GLRecorder.h"

namespace {

// Presents a running GL with eight texture units and framebuffer objects. Other capabilities are
// set by the tests that need them.
class ImageGLTest : public ImageTest {
protected:
    void SetUp() override {
        ImageTest::SetUp();
        glCaps.glRunning = true;
        glCaps.textureUnits = 8;
        glCaps.hasFramebufferObjects = true;
        // The cache is emptied because a name left by an earlier test could equal a new one, and
        // the bind would then be skipped without a recorded call.
        for (auto& unit : backEndContext.glStateCache.units) {
            unit.current2DMap = unit.currentCubeMap = -1;
            unit.textureType = IT_NONE;
        }
    }
    void TearDown() override {
        glCaps.glRunning = false;
        ImageTest::TearDown();
    }
    // A resident 4 by 4 image of the given kind.
    static zkImage Make(const char* name, imageType_t type) {
        zkImage image(name);
        // Room for six RGBA faces of 4 * 4 * 4 = 64 bytes each, 384 in all. The flat case reads
        // just the first 64.
        std::vector<uint8_t> pixels(4 * 4 * 4 * 6, 7);
        if (type == IT_CUBE) {
            const uint8_t* faces[6];
            for (int f = 0; f < 6; f++) {
                faces[f] = pixels.data() + f * 64;
            }
            image.GenerateCubeFromPixels(faces, 4, IF_LINEAR, IU_DEFAULT);
        } else {
            image.GenerateFromPixels(pixels.data(), 4, 4, IF_LINEAR, IR_REPEAT, IU_DEFAULT);
        }
        return image;
    }

    // As a fixture member it is built anew for each test before SetUp runs and destroyed after
    // TearDown, so calls never carry over from one test to the next.
    GLRecorder recorder;
};

}  // namespace

TEST_F(ImageGLTest, BindsAreCachedPerUnitAndTargetSwitchesEnableTheNewOne) {
    zkImage flat = Make("flat", IT_2D);
    zkImage cube = Make("cube", IT_CUBE);
    recorder.Clear();
    flat.Bind();
    flat.Bind();
    // The second Bind finds the name already cached for the unit and issues nothing.
    EXPECT_EQ(recorder.Count("glBindMultiTextureEXT"), 1);
    EXPECT_TRUE(recorder.Made("glEnable(0xde1)"));
    cube.Bind();
    // A unit keeps one target enabled, so moving from flat to cube must disable the 2D target as
    // well as enable the cube one.
    EXPECT_TRUE(recorder.Made("glDisable(0xde1)"));
    EXPECT_TRUE(recorder.Made("glEnable(0x8513)"));
    EXPECT_EQ(recorder.Count("glBindMultiTextureEXT"), 2);
    // Deleting any texture forgets every unit's names.
    zkImage other = Make("other", IT_2D);
    other.DeleteTexture();
    recorder.Clear();
    // The texture deleted was not flat's, yet flat has to bind again. A cached name could
    // otherwise outlive its texture and match a later one that gets the same number.
    flat.Bind();
    EXPECT_EQ(recorder.Count("glBindMultiTextureEXT"), 1);
    zkImage::BindNull();
    EXPECT_EQ(backEndContext.glStateCache.units[0].textureType, IT_NONE);
}

// The chosen anisotropy, within 1 and what the driver offers; pictures without mipmaps get none.
TEST_F(ImageGLTest, MipmappedPicturesFilterWithTheChosenAnisotropy) {
    glCaps.hasAnisotropy = true;
    glCaps.maxAnisotropy = 16.0f;
    const struct {
        int chosen;
        const char* expected;
    } cases[] = {{8, "8"}, {0, "1"}, {2, "2"}, {64, "16"}};
    for (const auto& c : cases) {
        // Set before the allocation, since the filter parameters are issued while storage is being
        // made.
        cvarSystem->SetInteger("image_anisotropy", c.chosen);
        zkImage image("mipmapped");
        imageOptions_t opts;
        opts.width = opts.height = 8;
        opts.format = FMT_RGBA8;
        recorder.Clear();
        image.SetOptionsAndAllocate(opts, IF_MIPMAP, IR_REPEAT);
        EXPECT_TRUE(recorder.Made(std::string("glTexParameterf(0xde1, 0x84fe, ") + c.expected + ")")) << c.chosen;
        zkImage plain("plain");
        recorder.Clear();
        plain.SetOptionsAndAllocate(opts, IF_LINEAR, IR_REPEAT);
        EXPECT_TRUE(recorder.Made("glTexParameterf(0xde1, 0x84fe, 1)")) << c.chosen;
    }
    // The fixture's own set-up does not touch these values, so they are put back here for the
    // tests that follow.
    cvarSystem->SetInteger("image_anisotropy", 8);
    glCaps.hasAnisotropy = false;
    glCaps.maxAnisotropy = 0.0f;
}

TEST_F(ImageGLTest, StorageCoversEveryLevelAndFaceAndSetsParameters) {
    recorder.Clear();
    zkImage cube = Make("cube", IT_CUBE);
    // The six faces have consecutive targets, 0x8515 to 0x851a. Checking the first and the last
    // shows that the loop runs over the whole range.
    EXPECT_EQ(recorder.Count("glTexImage2D(0x8515, 0"), 1);
    EXPECT_EQ(recorder.Count("glTexImage2D(0x851a, 0"), 1);
    EXPECT_TRUE(recorder.Made("glTexParameteri(0x8513, 0x2802, 0x812f)")) << "cube maps clamp to the edge";
    zkImage zero("zero");
    imageOptions_t opts;
    opts.width = opts.height = 8;
    opts.format = FMT_DXT5;
    recorder.Clear();
    // No level count is given, so the allocation derives it from the size, the filter and the
    // format.
    zero.SetOptionsAndAllocate(opts, IF_MIPMAP, IR_CLAMP_TO_ZERO);
    EXPECT_EQ(zero.opts.levels, 2);  // 8, 4; 2 is not a whole block
    // Compressed sizes go by blocks of 4 by 4 pixels at 16 bytes each: 8 by 8 is four blocks, 64
    // bytes, and 4 by 4 is one block, 16 bytes.
    EXPECT_TRUE(recorder.Made("glCompressedTexImage2D(0xde1, 0, 0x83f3, 8, 8, 64)"));
    EXPECT_TRUE(recorder.Made("glCompressedTexImage2D(0xde1, 1, 0x83f3, 4, 4, 16)"));
    // Clamping to zero works through a border colour, here black with full alpha.
    EXPECT_TRUE(recorder.Made("glTexParameterfv(0xde1, 0x1004, 0, 0, 0, 1)"));
    // The highest level index is the level count less one, 2 - 1 = 1. A texture whose levels stop
    // short of 1 by 1 needs it to count as complete.
    EXPECT_TRUE(recorder.Made("glTexParameteri(0xde1, 0x813d, 0x1)")) << "max level";
}

TEST_F(ImageGLTest, MultisampleRequestsAreClampedOrDropped) {
    imageOptions_t opts;
    opts.width = opts.height = 16;
    opts.format = FMT_RGBA8;
    opts.msaaSamples = 8;
    glCaps.hasMultisampleTextures = true;
    // The recorder answers this query with 4, below the 8 samples requested.
    recorder.integers[GL_MAX_SAMPLES] = 4;
    zkImage clamped("clamped");
    clamped.SetOptionsAndAllocate(opts, IF_LINEAR, IR_CLAMP);
    EXPECT_EQ(clamped.opts.msaaSamples, 4);
    EXPECT_TRUE(recorder.Made("glTexImage2DMultisample(0x9100, 4, 0x8058, 16, 16, 1)"));
    EXPECT_NE(TestHost().common.warnings.back().find("Requested 8 MSAA samples, clamping to 4 for clamped"),
              std::string::npos);
    glCaps.hasMultisampleTextures = false;
    glCaps.hasGL32 = false;
    zkImage dropped("dropped");
    dropped.SetOptionsAndAllocate(opts, IF_LINEAR, IR_CLAMP);
    EXPECT_EQ(dropped.opts.msaaSamples, 0);
    EXPECT_NE(TestHost().common.warnings.back().find("MSAA textures not supported, disabling for dropped"),
              std::string::npos);
}

TEST_F(ImageGLTest, ScratchUploadsMakeCubeMapsAndReuseStorage) {
    zkImage scratch("scratch");
    // The height is six times the width, 64 * 6 = 384, which is how a scratch picture is
    // recognised as six stacked cube faces.
    std::vector<uint8_t> faces(64 * 384 * 4, 1);
    scratch.UploadScratch(faces.data(), 64, 384);
    EXPECT_EQ(scratch.opts.textureType, IT_CUBE);
    EXPECT_EQ(scratch.opts.width, 64);
    EXPECT_EQ(scratch.filter, IF_LINEAR);
    EXPECT_EQ(scratch.repeat, IR_CLAMP);
    std::vector<uint8_t> flat(32 * 16 * 4, 2);
    scratch.UploadScratch(flat.data(), 32, 16);
    EXPECT_EQ(scratch.opts.textureType, IT_2D);
    recorder.Clear();
    // Same size and kind as the upload before, so the texture and its storage stay and only the
    // pixels are replaced.
    scratch.UploadScratch(flat.data(), 32, 16);
    EXPECT_EQ(recorder.Count("glGenTextures"), 0);
    EXPECT_EQ(recorder.Count("glTexSubImage2D"), 1);
}

TEST_F(ImageGLTest, RGB565UploadsSwapBytes) {
    zkImage light("light");
    std::vector<uint8_t> pixels(4 * 4 * 4, 200);
    light.GenerateFromPixels(pixels.data(), 4, 4, IF_LINEAR, IR_REPEAT, IU_LIGHT);
    EXPECT_EQ(light.opts.format, FMT_RGB565);
    // Byte swapping is global GL state. It has to be switched off again after the upload or it
    // would affect later ones.
    EXPECT_TRUE(recorder.Made("glPixelStorei(0xcf0, 1)"));
    EXPECT_TRUE(recorder.Made("glPixelStorei(0xcf0, 0)"));
}

TEST_F(ImageGLTest, LowResolutionEffectsCopyAt512) {
    cvars->SetBool("g_lowresFullscreenFX", true);
    zkImage copy = Make("copy", IT_2D);
    // The 800 by 600 request is replaced by 512 by 512, and the image takes on that size in place
    // of its 4 by 4.
    copy.CopyFramebuffer(0, 0, 800, 600);
    EXPECT_EQ(copy.opts.width, 512);
    EXPECT_EQ(copy.opts.height, 512);
    EXPECT_TRUE(recorder.Made("glCopyTexImage2D(0xde1, 0, 0x8058, 0, 0, 512, 512)"));
}

TEST_F(ImageGLTest, RenderTexturesAttachTheirImagesAndRefuseMisuse) {
    zkImage colour = Make("colour", IT_2D);
    zkImage depth("depth");
    imageOptions_t opts;
    opts.width = opts.height = 4;
    opts.format = FMT_DEPTH;
    depth.SetOptionsAndAllocate(opts, IF_NEAREST, IR_CLAMP);
    {
        // The inner scope makes the destructor run before the deletions are counted.
        zkRenderTexture target(&colour, &depth);
        recorder.Clear();
        target.InitRenderTexture();
        EXPECT_TRUE(recorder.Made("glFramebufferTexture2D(0x8d40, 0x8ce0, 0xde1, " + std::to_string(colour.texnum) +
                                  ", 0)"));
        EXPECT_TRUE(recorder.Made("glFramebufferTexture2D(0x8d40, 0x8d00, 0xde1, " + std::to_string(depth.texnum) +
                                  ", 0)"));
        EXPECT_TRUE(recorder.Made("glDrawBuffers(1, 0x8ce0)"));
        // The set of attachments is fixed once the framebuffer has been made.
        EXPECT_THROW(target.AddRenderImage(&colour), zkTestFatalError);
        // An incomplete status makes the second call fail, but by then it has already replaced the
        // first framebuffer, which accounts for one of the two deletions below.
        recorder.framebufferStatus = GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT;
        EXPECT_THROW(target.InitRenderTexture(), zkTestFatalError);
        recorder.framebufferStatus = GL_FRAMEBUFFER_COMPLETE;
    }
    EXPECT_EQ(recorder.Count("glDeleteFramebuffers"), 2) << "re-creation and destruction";
    zkRenderTexture five(&colour, nullptr);
    // One image from the constructor and four here make five. Adding them is accepted; the limit
    // is enforced on initialisation.
    for (int i = 0; i < 4; i++) {
        five.AddRenderImage(&colour);
    }
    EXPECT_THROW(five.InitRenderTexture(), zkTestFatalError);
    // A colour image in the depth slot is likewise refused on initialisation, not on construction.
    zkImage wrongDepth = Make("wrongDepth", IT_2D);
    zkRenderTexture badDepth(&colour, &wrongDepth);
    EXPECT_THROW(badDepth.InitRenderTexture(), zkTestFatalError);
}

// Only whole levels of opaque white mark an image as uniformly white; any
// later upload, copy, render-target use or deletion forgets it.
TEST_F(ImageGLTest, OnlyAnUploadOfOpaqueWhiteLevelsMarksAnImageWhite) {
    struct Case {
        const char* what;
        uint8_t red, alpha;
        imageFilter_t filter;
        bool white;
    };
    const Case cases[] = {
        {"opaque white", 255, 255, IF_LINEAR, true},
        {"opaque white, mipmapped", 255, 255, IF_MIPMAP, true},
        {"translucent white", 255, 254, IF_LINEAR, false},
        {"one channel off white", 254, 255, IF_LINEAR, false},
    };
    for (const Case& c : cases) {
        zkImage image("fill");
        std::vector<uint8_t> pixels(8 * 8 * 4, 255);
        // Pixel 9 is row 1, column 1, so its bytes start at 36. A single pixel away from the edge
        // is enough to lose the mark.
        pixels[4 * 9] = c.red;
        pixels[4 * 9 + 3] = c.alpha;
        image.GenerateFromPixels(pixels.data(), 8, 8, c.filter, IR_CLAMP, IU_DEFAULT);
        ASSERT_EQ(image.opts.format, FMT_RGBA8) << c.what;
        EXPECT_EQ(image.uniformWhite, c.white) << c.what;
    }

    const std::vector<uint8_t> white(8 * 8 * 4, 255);
    // The ASSERT inside returns from the lambda alone, so a failure is reported but the test goes
    // on.
    const auto makeWhite = [&white](zkImage& image) {
        image.GenerateFromPixels(white.data(), 8, 8, IF_LINEAR, IR_CLAMP, IU_DEFAULT);
        ASSERT_TRUE(image.uniformWhite);
    };
    zkImage image("fill");
    makeWhite(image);
    // These pixels are white and cover the whole image, and the mark is still dropped, because
    // this path does not inspect what it uploads.
    image.SubImageUpload(0, 0, 0, 0, 8, 8, white.data());
    EXPECT_FALSE(image.uniformWhite) << "a partial upload of unknown pixels";
    makeWhite(image);
    image.CopyFramebuffer(0, 0, 8, 8);
    EXPECT_FALSE(image.uniformWhite) << "a copy of the screen";
    makeWhite(image);
    zkRenderTexture target(&image, nullptr);
    // The mark goes when the image is attached, before anything is drawn, since drawing changes
    // the texture without passing through an upload.
    target.InitRenderTexture();
    EXPECT_FALSE(image.uniformWhite) << "a render target";
    makeWhite(image);
    image.DeleteTexture();
    EXPECT_FALSE(image.uniformWhite) << "deleted";
}
