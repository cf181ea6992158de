/*
 * Runs the image manager against a live GL context and compares what GL hands back with the source
 * pixels or the cache file. A test puts a TGA in the in-memory file system, asks the manager for
 * it by name, and reads the texture, its parameters or the generated .bimage file. The window and
 * GL must be up before the manager starts, and the manager shuts down before the window closes.
 */
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "renderer/GLCaps.h"
#include "renderer/GLTable.h"
#include "renderer/image/ImageManager.h"
#include "sys/sdl/GLimp.h"
#include "sys/sdl/InputEvents.h"
#include "tests/renderer/DisplayFixture.h"
#include "tests/renderer/image/ImageFileBuilders.h"
#include "tests/renderer/image/ImageFixture.h"

namespace {

// Images against a real X server with Mesa's software GL: uploads are
// checked by reading the textures back.
class ImageDisplay : public ImageTest {
protected:
    void SetUp() override {
        ImageTest::SetUp();
        // A fatal failure in the helper would otherwise return only from the helper; the wrapper
        // makes SetUp stop too, before GL is started without a window.
        ASSERT_NO_FATAL_FAILURE(PrepareTestWindow(320, 240));
        renderSystemLocal.InitOpenGL();
        ASSERT_TRUE(glCaps.glRunning);
        imageManager->Init();
    }
    void TearDown() override {
        // Textures belong to the GL context, so the manager lets go of them while the window still
        // exists.
        imageManager->Shutdown();
        CloseTestWindow();
        ImageTest::TearDown();
    }
    // Reads level 0 only and leaves the image bound. The caller's bytesPerPixel must match the
    // format, since it sizes the buffer GL writes into.
    static std::vector<uint8_t> ReadTexture(const zkImage* image, GLenum format, int bytesPerPixel) {
        std::vector<uint8_t> pixels(static_cast<size_t>(image->opts.width) * image->opts.height * bytesPerPixel);
        glBindTexture(GL_TEXTURE_2D, image->texnum);
        // GL pads rows to four bytes by default; the buffer is sized for tightly packed rows.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    static GLint TexParameter(const zkImage* image, GLenum name) {
        GLint value = 0;
        glBindTexture(GL_TEXTURE_2D, image->texnum);
        glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
        return value;
    }
    bool PrintedContaining(const std::string& text) const {
        for (const std::string& line : Lines()) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

std::string GradientTGA(int width, int height) {
    // The bytes wrap modulo 256: in an 8 x 8 image pixel 63 has red 441, stored as 185. In a 4 x 4
    // image no channel wraps.
    std::string body;
    for (int i = 0; i < width * height; i++) {
        body += std::string{static_cast<char>(i * 3), static_cast<char>(i * 5), static_cast<char>(i * 7),
                            static_cast<char>(255 - i)};
    }
    return MakeTGA(2, width, height, 32, 0x20, body);
}

TEST_F(ImageDisplay, IntrinsicImagesAreResidentAfterInit) {
    ASSERT_TRUE(imageManager->whiteImage->IsResident());
    const auto white = ReadTexture(imageManager->whiteImage, GL_RGBA, 4);
    EXPECT_EQ(white, std::vector<uint8_t>(16 * 16 * 4, 255));
    EXPECT_EQ(TexParameter(imageManager->whiteImage, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(TexParameter(imageManager->fogImage, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    EXPECT_EQ(TexParameter(imageManager->noFalloffImage, GL_TEXTURE_WRAP_T), GL_CLAMP_TO_BORDER);
    const auto notch = ReadTexture(imageManager->alphaNotchImage, GL_ALPHA, 1);
    // The whole texture is two texels, the first transparent and the second opaque.
    EXPECT_EQ(notch, (std::vector<uint8_t>{0, 255}));
    for (const zkImage* image : imageManager->Images()) {
        EXPECT_TRUE(image->IsResident()) << image->name.c_str();
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ImageDisplay, AFileImageIsCachedUploadedListedAndNextTimeReadFromTheCache) {
    TestHost().fileSystem.AddFile("textures/a.tga", GradientTGA(4, 4), 12);
    zkImage* image = imageManager->ImageFromFile("textures/a", IF_MIPMAP, IR_REPEAT, IU_DEFAULT);
    ASSERT_TRUE(image->IsResident());
    EXPECT_TRUE(TestHost().fileSystem.HasFile("generated/images/textures/a#__0200.bimage"));
    const auto pixels = ReadTexture(image, GL_RGBA, 4);
    // The file is stored top row first (attribute 0x20), pixel i as B, G, R, A = 3i, 5i, 7i, 255 − i.
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(pixels[i * 4 + 0], static_cast<uint8_t>(i * 7)) << i;
        EXPECT_EQ(pixels[i * 4 + 2], static_cast<uint8_t>(i * 3)) << i;
        EXPECT_EQ(pixels[i * 4 + 3], static_cast<uint8_t>(255 - i)) << i;
    }
    Run("listImages");
    EXPECT_TRUE(PrintedContaining("textures/a"));

    // The restart drops the textures but leaves the file system alone, so the .bimage written by
    // the first load is there for the second.
    imageManager->Shutdown();
    imageManager->Init();
    // Cleared after Init, so the search for "Writing" concerns only the load that follows.
    TestHost().common.Clear();
    zkImage* again = imageManager->ImageFromFile("textures/a", IF_MIPMAP, IR_REPEAT, IU_DEFAULT);
    EXPECT_FALSE(PrintedContaining("Writing"));
    EXPECT_EQ(ReadTexture(again, GL_RGBA, 4), pixels);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ImageDisplay, FontImagesUploadTheirDXT1Blocks) {
    TestHost().fileSystem.AddFile("fonts/f.tga", GradientTGA(8, 8));
    // Requested as IU_DEFAULT like textures/a above, yet it is cached under 0400 instead of 0200
    // and gets the DXT1 format of IU_FONT.
    zkImage* font = imageManager->ImageFromFile("fonts/f", IF_MIPMAP, IR_CLAMP, IU_DEFAULT);
    ASSERT_TRUE(font->IsResident());
    EXPECT_EQ(font->opts.format, FMT_DXT1);
    // The chain is 8 x 8 and 4 x 4; it ends at the size of one DXT block.
    EXPECT_EQ(font->opts.levels, 2);
    glBindTexture(GL_TEXTURE_2D, font->texnum);
    GLint internal = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    EXPECT_EQ(internal, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT);
    // Level 0 has 2 x 2 blocks of 8 bytes, 32 in all.
    std::vector<uint8_t> blocks(32);
    glGetCompressedTexImage(GL_TEXTURE_2D, 0, blocks.data());
    const std::string cache = TestHost().fileSystem.Contents("generated/images/fonts/f#__0400.bimage");
    // A 36-byte file header and the 20-byte record of level 0 come before its blocks, which
    // therefore start at byte 56.
    ASSERT_GE(cache.size(), 36u + 20 + 32);
    EXPECT_EQ(std::string(blocks.begin(), blocks.end()), cache.substr(56, 32));
    GLint swizzleAlpha = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, &swizzleAlpha);
    // The font's coverage is stored in green, so sampling alpha has to read green.
    EXPECT_EQ(swizzleAlpha, GL_GREEN);
}

TEST_F(ImageDisplay, BindingMakesTheImageCurrentOnTheUnit) {
    // Tells the state cache that unit 0 is current, the unit whose binding is queried below.
    backEndContext.glStateCache.currentTexUnit = 0;
    imageManager->blackImage->Bind();
    GLint bound = 0;
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<uint32_t>(bound), imageManager->blackImage->texnum);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    zkImage::BindNull();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

}  // namespace
