// GUIs drawn by the real renderer into a 320 x 180 (16:9) window on Mesa's
// software GL, read back: a desktop forced to 800 x 600 keeps its 4:3
// shape between black bars, and a text line's glyphs stay inside its
// window's rectangle.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "renderer/FrameMemory.h"
#include "renderer/GLTable.h"
#include "renderer/RenderHooks.h"
#include "renderer/font/FontFiles.h"
#include "renderer/geometry/VertexCache.h"
#include "renderer/image/ImageManager.h"
#include "tests/renderer/DisplayFixture.h"
#include "tests/renderer/model/ModelFixture.h"
#include "ui/UserInterfaceManagerLocal.h"

namespace {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 180;
// The 4:3 region of the window: 240 pixels wide, centred.
constexpr int REGION_X = 40;
constexpr int REGION_WIDTH = 240;

void PutFloat(std::string& bytes, size_t offset, float value) {
    uint32_t word;
    std::memcpy(&word, &value, sizeof(word));
    for (int i = 0; i < 4; i++) {
        bytes[offset + i] = static_cast<char>((word >> (8 * i)) & 0xff);
    }
}

// Every glyph a solid 10 x 12 block (the whole of a white image), 12 apart.
std::string BlockFont() {
    std::string bytes(FONTDAT_FILE_SIZE, '\0');
    for (int i = 0; i < 256; i++) {
        const size_t at = static_cast<size_t>(i) * FONTDAT_GLYPH_BYTES;
        PutFloat(bytes, at + 0, 10.0f);   // width
        PutFloat(bytes, at + 4, 12.0f);   // height
        PutFloat(bytes, at + 8, 12.0f);   // advance
        PutFloat(bytes, at + 16, 12.0f);  // top
        PutFloat(bytes, at + 28, 1.0f);   // s2
        PutFloat(bytes, at + 32, 1.0f);   // t2
    }
    return bytes;
}

// A 4 x 4 white, opaque, uncompressed TGA.
std::string WhiteImage() {
    std::string bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = 4;
    bytes[14] = 4;
    bytes[16] = 32;
    bytes += std::string(4 * 4 * 4, static_cast<char>(0xff));
    return bytes;
}

class GuiPixelTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // Filled rectangles are drawn with the GUI's white image.
        TestHost().fileSystem.AddFile("guis/assets/white.tga", WhiteImage());
        for (int size : {12, 24, 48}) {
            TestHost().fileSystem.AddFile("fonts/english_" + std::to_string(size) + ".fontdat", BlockFont());
            TestHost().fileSystem.AddFile("fonts/english_" + std::to_string(size) + ".tga", WhiteImage());
        }
        ASSERT_NO_FATAL_FAILURE(PrepareTestWindow(WIDTH, HEIGHT));
        R_InitCommands();
        renderSystemLocal.InitOpenGL();
        ASSERT_TRUE(glCaps.glRunning);
        imageManager->Init();
        R_InitFrameData();
        vertexCache.Init();
        uiManagerLocal.Init();
    }
    void TearDown() override {
        uiManagerLocal.Shutdown();
        vertexCache.Shutdown();
        imageManager->Shutdown();
        CloseTestWindow();
        ModelTest::TearDown();
    }
    // Draws the GUI in one frame and reads the window back (RGBA, bottom row first).
    std::vector<uint8_t> DrawGui(const std::string& text) {
        TestHost().fileSystem.AddFile("guis/pixels.gui", text);
        zkUserInterface* gui = uiManagerLocal.FindGui("guis/pixels.gui", true, false, true);
        EXPECT_NE(gui, nullptr);
        std::vector<uint8_t> pixels(static_cast<size_t>(WIDTH) * HEIGHT * 4);
        if (gui == nullptr) {
            return pixels;
        }
        renderSystemLocal.BeginFrame(WIDTH, HEIGHT);
        gui->Redraw(1000);
        R_EmitGuiBatch();
        R_ExecuteRenderCommands();
        glFinish();
        glApi.ReadBuffer(GL_BACK);
        glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        renderSystemLocal.EndFrame(nullptr, nullptr);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return pixels;
    }
    // Red, green, blue of the pixel x across, y down from the top.
    static std::vector<int> At(const std::vector<uint8_t>& pixels, int x, int yFromTop) {
        const size_t at = (static_cast<size_t>(HEIGHT - 1 - yFromTop) * WIDTH + x) * 4;
        return {pixels[at], pixels[at + 1], pixels[at + 2]};
    }
};

TEST_F(GuiPixelTest, ADesktopForcedTo800By600KeepsItsShapeBetweenBlackBars) {
    const std::vector<uint8_t> pixels = DrawGui(
        "windowDef Desktop { rect 0,0,800,600 backcolor 1,0,0,1 forceaspectwidth 800 forceaspectheight 600 }\n");
    const std::vector<int> black = {0, 0, 0};
    const std::vector<int> red = {255, 0, 0};
    for (int y : {2, HEIGHT / 2, HEIGHT - 3}) {
        EXPECT_EQ(At(pixels, 2, y), black) << y;
        EXPECT_EQ(At(pixels, REGION_X - 2, y), black) << y;
        EXPECT_EQ(At(pixels, REGION_X + 2, y), red) << y;
        EXPECT_EQ(At(pixels, WIDTH / 2, y), red) << y;
        EXPECT_EQ(At(pixels, REGION_X + REGION_WIDTH - 3, y), red) << y;
        EXPECT_EQ(At(pixels, REGION_X + REGION_WIDTH + 2, y), black) << y;
        EXPECT_EQ(At(pixels, WIDTH - 2, y), black) << y;
    }
}

TEST_F(GuiPixelTest, ATextLinesGlyphsLandInsideItsRectangle) {
    // The text window covers x 160..480, y 200..280 of the 640 x 480 screen:
    // window pixels 100..220 across and 75..105 down.
    const std::vector<uint8_t> pixels = DrawGui(
        "windowDef Desktop { rect 0,0,640,480 backcolor 0,0,0,1\n"
        "  windowDef Line { rect 160,200,320,80 text \"WWWW\" forecolor 1,1,1,1 textscale 0.5 }\n"
        "}\n");
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < HEIGHT; y++) {
        for (int x = 0; x < WIDTH; x++) {
            const std::vector<int> p = At(pixels, x, y);
            if (p[0] + p[1] + p[2] < 200) {
                continue;
            }
            const bool inRect = x >= 99 && x <= 221 && y >= 74 && y <= 106;
            (inRect ? inside : outside)++;
        }
    }
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
}

}  // namespace
