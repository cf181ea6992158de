// Screenshots against a fake read-back that returns a known picture per
// tile: tiling with partial tiles and padded rows, the TGA layout, blends,
// automatic names, size limits and the view-size commands.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/filesystem/FileSystemCVars.h"
#include "renderer/FrameMemory.h"
#include "renderer/RenderCommands.h"
#include "renderer/Screenshot.h"
#include "renderer/world/RenderWorldLocal.h"
#include "tests/renderer/RendererFixture.h"
#include "tests/support/GLRecorder.h"

namespace {

// The colour the whole picture has at (x, y), whatever tile it is read in.
void PictureAt(int x, int y, int frame, uint8_t rgb[3]) {
    // The casts wrap at 256, so the picture stays defined at any size. Pixel (66, 49) in frame 3
    // gives red 465 - 256 = 209, green 245 and blue 115 + 9 = 124. Green has no frame term, which
    // lets a test compare pixels that were read in different frames.
    rgb[0] = static_cast<uint8_t>(x * 7 + frame);
    rgb[1] = static_cast<uint8_t>(y * 5);
    rgb[2] = static_cast<uint8_t>((x ^ y) + 3 * frame);
}

// Tests compare this count with the number of tiles times blends they expect. It is a plain global
// because a GL entry point carries no object to keep it in.
int readCalls = 0;
// The frame number that goes into the next read's colours. It advances after a read, so the first
// tile shows frame 0 and the fourth shows frame 3.
int renderedFrame = 0;

// glReadPixels of the tile the render system is drawing: rows padded to four
// bytes, the padding filled with a marker that must never reach the picture.
void FakeReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels) {
    ASSERT_EQ(format, static_cast<GLenum>(GL_RGB));
    ASSERT_EQ(type, static_cast<GLenum>(GL_UNSIGNED_BYTE));
    readCalls++;
    // Rounds the row up to a multiple of four bytes: 63 pixels are 189 bytes and take 192, while
    // 64 pixels are 192 bytes and need no padding.
    const int stride = (width * 3 + 3) & ~3;
    auto* out = static_cast<uint8_t*>(pixels);
    for (int row = 0; row < height; row++) {
        // The whole row gets the marker first and the pixels then overwrite their part, so the
        // marker survives only in the padding. A reader that takes rows as tightly packed would
        // copy it into the picture.
        std::memset(out + row * stride, 0xEE, static_cast<size_t>(stride));
        for (int col = 0; col < width; col++) {
            // Turns window coordinates into picture coordinates. With x at 0, the tile that starts
            // at picture column 64 has the offset -64, so its first pixel is asked for as 0 + 0 +
            // 64.
            PictureAt(x + col - renderSystemLocal.tileOffset[0], y + row - renderSystemLocal.tileOffset[1],
                      renderedFrame, out + row * stride + col * 3);
        }
    }
    renderedFrame++;
}

// Starts each test with both counters at zero, a 64 x 48 window, the fake read-back in the GL
// table and the screenshot commands registered. The expected tile counts and frame numbers rest on
// that window size unless a test sets another.
class Screenshot : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        UseTestFileSystem();
        RunOnRecordedGL();
        // Assigned after the GL table is set up, so the fake is the entry in force when a test
        // begins.
        glApi.ReadPixels = FakeReadPixels;
        readCalls = 0;
        renderedFrame = 0;
        screenshotCounter = 0;
        glCaps.windowWidth = 64;
        glCaps.windowHeight = 48;
        R_AddScreenshotCommands();
    }
    void TearDown() override {
        // Undoes what tests leave in globals: the registered commands, the number of the last
        // automatic name and the view size. The base class is torn down last, after the cleanup
        // that uses the commands and cvars.
        R_RemoveScreenshotCommands();
        screenshotCounter = 0;
        r_screenFraction.SetInteger(100);
        RendererTest::TearDown();
    }
    // Returns a written file as raw bytes. Callers assert the size before they index into the
    // result, so a wrong or absent file ends the test there.
    std::vector<uint8_t> File(const std::string& name) const {
        const std::string text = TestHost().fileSystem.Contents(name);
        return std::vector<uint8_t>(text.begin(), text.end());
    }
    GLRecorder gl;
};

TEST_F(Screenshot, TilesCoverThePictureWithPartialLastTiles) {
    // The tile count is the product of both divisions rounded up: 200 / 64 gives 4 and 150 / 48
    // gives 4, so 16; 130 / 63 gives 3 and 50 / 48 gives 2, so 6. The last size fits the window
    // exactly and takes one read.
    for (const auto& [width, height, window, tiles] :
         std::vector<std::tuple<int, int, int, int>>{{200, 150, 64, 16}, {130, 50, 63, 6}, {64, 48, 64, 1}}) {
        glCaps.windowWidth = window;
        glCaps.windowHeight = 48;
        readCalls = 0;
        std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3, 0);
        R_ReadPixelsInTiles(width, height, rgb.data(), nullptr);
        EXPECT_EQ(readCalls, tiles) << width << " x " << height;
        // Mismatches are counted and checked once per size, since an expectation per pixel would
        // print thousands of lines on a failure.
        int wrong = 0;
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                // Every tile was read in its own frame: compare without the frame term.
                const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
                wrong += p[1] != static_cast<uint8_t>(y * 5) ? 1 : 0;
                // Looks for padding in the picture. Green alone cannot be 0xEE (238) in a correct
                // one: y * 5 first wraps to 238 at row 150 (750 - 512), and the tallest case ends
                // at row 149.
                wrong += p[0] == 0xEE && p[1] == 0xEE ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0) << width << " x " << height;
        // The window's state comes back.
        EXPECT_EQ(glCaps.windowWidth, window);
        // A tile size and offset of zero mean that no tiling is going on; values left over would
        // shift whatever is drawn next.
        EXPECT_EQ(renderSystemLocal.tileSize[0], 0);
        EXPECT_EQ(renderSystemLocal.tileOffset[0], 0);
        EXPECT_TRUE(r_useScissor.GetBool());
    }
    // The back buffer: what the front buffer keeps after a swap is the driver's choice.
    EXPECT_TRUE(gl.Made("glReadBuffer(0x405)"));
    EXPECT_FALSE(gl.Made("glReadBuffer(0x404)"));
}

// A frame's swap answers a pending read-back from the back buffer before it
// shows it, and only once.
TEST_F(Screenshot, TheSwapReadsTheBackBufferBeforeShowingIt) {
    // Eight pixels make a row of 24 bytes, already a multiple of four, so the buffer needs no room
    // for padding.
    std::vector<uint8_t> tile(8 * 4 * 3, 0);
    backEndContext.readback = {tile.data(), 8, 4};
    // Only a swap is queued, with no drawing before it, so the single read can come from nothing
    // but the pending request.
    R_QueueCommand<renderCommandHeader_t>(RCMD_SWAP_BUFFERS);
    R_ExecuteRenderCommands();
    EXPECT_EQ(readCalls, 1);
    EXPECT_TRUE(gl.Made("glReadBuffer(0x405)"));
    // The cleared pointer marks the request as answered. The second swap below finds no pointer
    // and leaves the count at 1.
    EXPECT_EQ(backEndContext.readback.pixels, nullptr);
    uint8_t expected[3];
    PictureAt(7, 3, 0, expected);
    // The green byte of column 7 in row 3, at 72 + 21 + 1 = 94. It must be 3 * 5 = 15.
    EXPECT_EQ(tile[3 * 24 + 7 * 3 + 1], expected[1]);
    R_QueueCommand<renderCommandHeader_t>(RCMD_SWAP_BUFFERS);
    R_ExecuteRenderCommands();
    EXPECT_EQ(readCalls, 1);
}

// Sums of 300 white renders overflow 16 bits; the average stays white.
TEST_F(Screenshot, ManyBlendsOfWhiteStayWhite) {
    // Replaces the fixture's picture with solid white, padding included, so each pixel sums to 300
    // * 255 = 76500, beyond the 65535 that 16 bits hold.
    glApi.ReadPixels = [](GLint, GLint, GLsizei width, GLsizei height, GLenum, GLenum, void* pixels) {
        std::memset(pixels, 0xFF, static_cast<size_t>((width * 3 + 3) & ~3) * height);
    };
    // Called directly because the console command stops at 256 blends, and 256 * 255 = 65280 would
    // still fit 16 bits.
    renderSystemLocal.TakeScreenshot(3, 2, "white.tga", 300, nullptr);
    const std::vector<uint8_t> file = File("white.tga");
    // The file's rows are packed: 9 bytes each here, although the read-back used 12.
    ASSERT_EQ(file.size(), 18u + 3 * 2 * 3);
    int notWhite = 0;
    for (size_t i = 18; i < file.size(); i++) {
        notWhite += file[i] != 0xFF;
    }
    EXPECT_EQ(notWhite, 0);
}

// "Wrote" means a file was written: not after a refused size, a failed
// write, or without a running renderer (where there is nothing to read).
TEST_F(Screenshot, WroteIsPrintedOnlyForAWrittenFile) {
    // Runs one command and returns only what that command printed. The output and the read count
    // are cleared first, so an earlier "Wrote" cannot satisfy or spoil a later check.
    const auto run = [&](const char* command) {
        TestHost().common.Clear();
        readCalls = 0;
        cmdSystem->BufferCommandText(CMD_EXEC_NOW, command);
        return TestHost().common.Output();
    };
    EXPECT_EQ(run("screenshot 30000 30000").find("Wrote"), std::string::npos);
    EXPECT_NE(run("screenshot 30000 30000").find("outside 1 .. 16384"), std::string::npos);

    // The size is fine here and the write itself fails, so the message has to depend on the result
    // of the write.
    TestHost().fileSystem.refuseWrites = true;
    EXPECT_EQ(run("screenshot refused.tga").find("Wrote"), std::string::npos);
    TestHost().fileSystem.refuseWrites = false;

    // Without a running renderer the command must stop before any read-back, say why, and leave no
    // file behind.
    glCaps.glRunning = false;
    const std::string skipped = run("screenshot skipped.tga");
    EXPECT_EQ(readCalls, 0);
    EXPECT_EQ(skipped.find("Wrote"), std::string::npos);
    EXPECT_NE(skipped.find("no renderer is running"), std::string::npos);
    EXPECT_FALSE(TestHost().fileSystem.HasFile("skipped.tga"));
}

TEST_F(Screenshot, TheFileIsATrueColourTGAInBlueGreenRed) {
    renderSystemLocal.TakeScreenshot(70, 50, "screenshots/a.tga", 1, nullptr);
    const std::vector<uint8_t> file = File("screenshots/a.tga");
    ASSERT_EQ(file.size(), 18u + 70 * 50 * 3);
    // Type 2 is uncompressed true colour, and 70 and 50 are the low bytes of the little-endian
    // width and height. 24 is the bits per pixel. The last byte is 0, which puts the origin at the
    // lower left, so rows can stay in GL's bottom-up order.
    const uint8_t header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 70, 0, 50, 0, 24, 0};
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 18), std::vector<uint8_t>(header, header + 18));
    // Pixel (66, 49) lies in the second column of tiles, second row.
    const uint8_t* p = &file[18 + (49 * 70 + 66) * 3];
    uint8_t expected[3];
    // A 70 x 50 picture takes 2 x 2 tiles in the 64 x 48 window. This pixel belongs to the last
    // one read, hence frame 3, and the file must hold 124, 245, 209 for it.
    PictureAt(66, 49, 3, expected);
    EXPECT_EQ(p[0], expected[2]);
    EXPECT_EQ(p[1], expected[1]);
    EXPECT_EQ(p[2], expected[0]);
    EXPECT_FALSE(renderSystemLocal.capturingScreenshot);

    // The result is the name of a path setting, not a directory, and it depends on the file name:
    // the viewnotes file goes to a different base than the screenshot.
    EXPECT_STREQ(R_ScreenshotBasePath("screenshots/a.tga"), "fs_savepath");
    EXPECT_STREQ(R_ScreenshotBasePath("viewnotes/b.tga"), "fs_cdpath");
}

TEST_F(Screenshot, BlendsAverageTheRenders) {
    // The picture fits one tile, so each of the three blends is exactly one read and they see
    // frames 0, 1 and 2.
    renderSystemLocal.TakeScreenshot(4, 4, "b.tga", 3, nullptr);
    const std::vector<uint8_t> file = File("b.tga");
    ASSERT_EQ(file.size(), 18u + 4 * 4 * 3);
    // Frames 0, 1, 2 differ only in red (+frame) and blue (+3 frame).
    const uint8_t* p = &file[18 + (2 * 4 + 1) * 3];
    uint8_t f0[3];
    // Frame 0 has red 7 and blue 1 ^ 2 = 3 at this pixel. The averages are (21 + 3) / 3 = 8 and (9
    // + 9) / 3 = 6, with no byte wrapping in any of the frames.
    PictureAt(1, 2, 0, f0);
    EXPECT_EQ(p[2], static_cast<uint8_t>((3 * f0[0] + 0 + 1 + 2) / 3));
    EXPECT_EQ(p[0], static_cast<uint8_t>((3 * f0[2] + 0 + 3 + 6) / 3));
    EXPECT_FALSE(r_jitter.GetBool());
    EXPECT_EQ(readCalls, 3);
}

TEST_F(Screenshot, TheCommandFormsAndTheBlendLimits) {
    // A 10 x 10 picture is one tile, so the reads equal the blends actually used: 0 is raised to 1
    // and 1000 is cut to 256. Wrapped to 32 bits, 4294967297 would be 1 and both 4294967306 and
    // -4294967286 would be 10, which would pass as ordinary values.
    for (const auto& [command, reads] : std::vector<std::pair<std::string, int>>{
             {"screenshot 10 10 0", 1}, {"screenshot 10 10 1000", 256}, {"screenshot 10 10 2", 2},
             // Numbers past the int range count as the largest, never wrap to a small one.
             {"screenshot 10 10 4294967297", 256}, {"screenshot 4294967306 10", 0}, {"screenshot 10 -4294967286", 0},
             {"screenshot ten 10", 0}}) {
        readCalls = 0;
        cmdSystem->BufferCommandText(CMD_EXEC_NOW, command.c_str());
        EXPECT_EQ(readCalls, reads) << command;
    }
    TestHost().common.Clear();
    // Four arguments match none of the command's forms, so the usage text is printed. A single
    // argument, as in the next command, is taken as the file name.
    cmdSystem->BufferCommandText(CMD_EXEC_NOW, "screenshot 1 2 3 4");
    EXPECT_NE(TestHost().common.Output().find("usage: screenshot\n       screenshot <filename>\n"), std::string::npos);
    cmdSystem->BufferCommandText(CMD_EXEC_NOW, "screenshot named.tga");
    EXPECT_TRUE(TestHost().fileSystem.HasFile("named.tga"));
    EXPECT_NE(TestHost().common.Output().find("Wrote named.tga\n"), std::string::npos);
}

TEST_F(Screenshot, SizesOutsideTheLimitWriteNothing) {
    // Covers both sides of the range 1 .. 16384: zero, a negative height, and 16385 as the first
    // value past the limit. A bad value in either dimension is enough to refuse.
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{30000, 30000}, {0, 10}, {10, -1}, {16385, 1}}) {
        readCalls = 0;
        renderSystemLocal.TakeScreenshot(w, h, "big.tga", 1, nullptr);
        EXPECT_EQ(readCalls, 0);
        EXPECT_FALSE(TestHost().fileSystem.HasFile("big.tga"));
    }
    // 64-bit sizes: the largest picture's byte count does not wrap.
    EXPECT_EQ(R_ScreenshotFileBytes(MAX_SCREENSHOT_SIZE, MAX_SCREENSHOT_SIZE), 18ull + 16384ull * 16384ull * 3ull);
}

TEST_F(Screenshot, AutomaticNamesContinueWithoutProbingAgain) {
    TestHost().fileSystem.AddFile("screenshots/shot00001.tga", "x");
    TestHost().fileSystem.AddFile("screenshots/shot00002.tga", "x");
    fs_restrict.SetBool(true);
    zkStr name;
    // The counter holds the last number handed out. It starts at 0, numbers 1 and 2 are taken by
    // files, so 3 is returned and stored.
    R_NextScreenshotName(&screenshotCounter, "screenshots/shot", &name);
    EXPECT_STREQ(name.c_str(), "screenshots/shot00003.tga");
    EXPECT_EQ(screenshotCounter, 3);
    // The call must leave fs_restrict as it found it.
    EXPECT_TRUE(fs_restrict.GetBool());
    // With the older files gone the next name still follows the counter.
    TestHost().fileSystem.Clear();
    R_NextScreenshotName(&screenshotCounter, "screenshots/shot", &name);
    EXPECT_STREQ(name.c_str(), "screenshots/shot00004.tga");
    fs_restrict.SetBool(false);

    // The caller passes its own counter, so this prefix is numbered apart from the ordinary
    // screenshots. 99998 is taken, which leaves 99999 as the last five-digit number.
    int last = 99997;
    TestHost().fileSystem.AddFile("s99998.tga", "x");
    R_NextScreenshotName(&last, "s", &name);
    EXPECT_STREQ(name.c_str(), "s99999.tga");
    EXPECT_EQ(last, 99999);
    // At the end of the range the counter stays put and the same name is returned again, so the
    // number never grows to six digits.
    R_NextScreenshotName(&last, "s", &name);
    EXPECT_STREQ(name.c_str(), "s99999.tga");
}

TEST_F(Screenshot, ViewSizeSteps) {
    // Steps are 10 wide and the result is held between 10 and 100: 15 down would be 5 and becomes
    // 10, 95 up would be 105 and becomes 100.
    for (const auto& [start, command, expected] : std::vector<std::tuple<int, std::string, int>>{
             {15, "sizeDown", 10}, {20, "sizeDown", 10}, {50, "sizeDown", 40}, {95, "sizeUp", 100},
             {100, "sizeUp", 100}, {40, "sizeUp", 50}}) {
        r_screenFraction.SetInteger(start);
        cmdSystem->BufferCommandText(CMD_EXEC_NOW, command.c_str());
        EXPECT_EQ(r_screenFraction.GetInteger(), expected) << start << " " << command;
    }
}

TEST_F(Screenshot, CubeSamplesPickTheFaceAndPixel) {
    const int size = 4;
    // Each pixel carries its own address: red is the face and green is the index x + 4 * y. One
    // sample therefore tells which face and which pixel were picked.
    std::vector<std::vector<uint8_t>> storage(6, std::vector<uint8_t>(size * size * 4));
    uint8_t* faces[6];
    for (int f = 0; f < 6; f++) {
        for (int i = 0; i < size * size; i++) {
            storage[f][i * 4 + 0] = static_cast<uint8_t>(f);
            storage[f][i * 4 + 1] = static_cast<uint8_t>(i);
        }
        // These pointers refer into storage, which must not be resized while they are in use.
        faces[f] = storage[f].data();
    }
    uint8_t rgba[4];
    for (int f = 0; f < 6; f++) {
        // Straight along a face's forward axis: its centre pixel (2, 2).
        R_SampleCubeFaces(cubeFaces[f].axis[0], size, faces, rgba);
        EXPECT_EQ(rgba[0], f);
        EXPECT_EQ(rgba[1], 2 + size * 2);
    }
    // Toward +left and +up of face 0: the first column and row.
    zkVec3 dir = cubeFaces[0].axis[0] + cubeFaces[0].axis[1] * 0.9f + cubeFaces[0].axis[2] * 0.9f;
    // Normalising scales all three components alike, so the ratio of 0.9 to the forward axis
    // stays. That is 0.1 from the edge on a face 2 wide, or 0.2 of a pixel at size 4, hence pixel
    // 0.
    dir.Normalize();
    R_SampleCubeFaces(dir, size, faces, rgba);
    EXPECT_EQ(rgba[0], 0);
    EXPECT_EQ(rgba[1], 0);
}

// A world that keeps every view it is asked to render.
class ViewRecordingWorld : public zkRenderWorldLocal {
public:
    // Stores a copy, so every call keeps its own values even if the caller fills the same
    // structure again for the next face. Nothing is drawn.
    void RenderScene(const renderViewParms_t* view) override { views.push_back(*view); }
    std::vector<renderViewParms_t> views;
};

TEST_F(Screenshot, EnvironmentShotsRenderTheSixCubeFacesOfThePrimaryView) {
    TestHost().common.Clear();
    // One command has too few arguments and one too many; each prints the usage line once.
    for (const char* wrong : {"envshot", "envshot sky 8 1 extra"}) {
        cmdSystem->BufferCommandText(CMD_EXEC_NOW, wrong);
    }
    EXPECT_EQ(TestHost().common.Output(),
              "USAGE: envshot <basename> [size] [blends]\nUSAGE: envshot <basename> [size] [blends]\n");
    TestHost().common.Clear();
    // The arguments are valid, but no primary view is set yet, so the command prints a message and
    // writes nothing.
    cmdSystem->BufferCommandText(CMD_EXEC_NOW, "envshot sky 8");
    EXPECT_EQ(TestHost().common.Output(), "No primary view.\n");
    EXPECT_TRUE(TestHost().fileSystem.Paths().empty());

    ViewRecordingWorld world;
    frameView_t primary{};
    // These point at locals of this test and are set back to null at its end, before the locals go
    // away.
    renderSystemLocal.mainView = &primary;
    renderSystemLocal.mainWorld = &world;
    renderViewParms_t& main = renderSystemLocal.mainRenderView;
    // Only the origin should reach the cube views. The offset, width and fields of view are set to
    // values that would show up below if they were carried over.
    main.viewOrigin.Set(1, 2, 3);
    main.x = 5;
    main.width = 100;
    main.fov_horizontal = 60.0f;
    main.fov_y = 40.0f;
    cmdSystem->BufferCommandText(CMD_EXEC_NOW, "envshot sky 8");
    ASSERT_EQ(world.views.size(), 6u) << "one tile of the 64 x 48 window per face";
    for (int f = 0; f < 6; f++) {
        const renderViewParms_t& view = world.views[static_cast<size_t>(f)];
        EXPECT_TRUE(view.viewAxis == cubeFaces[f].axis) << f;
        EXPECT_EQ(view.viewOrigin, zkVec3(1, 2, 3)) << f;
        EXPECT_EQ(view.fov_horizontal, 90.0f) << f;
        EXPECT_EQ(view.fov_y, 90.0f) << f;
        // The view covers the whole window, not the 8 x 8 picture and not the primary view's
        // rectangle.
        EXPECT_EQ(std::vector<int>({view.x, view.y, view.width, view.height}), std::vector<int>({0, 0, 64, 48})) << f;
        const std::vector<uint8_t> file = File(std::string("env/sky") + cubeFaces[f].suffix);
        ASSERT_EQ(file.size(), 18u + 8 * 8 * 3) << f;
        // Bytes 12 and 14 are the low bytes of the width and height in the TGA header.
        EXPECT_EQ(file[12], 8) << f;
        EXPECT_EQ(file[14], 8) << f;
    }
    EXPECT_NE(TestHost().common.Output().find("Wrote env/sky_nz.tga, etc\n"), std::string::npos);
    renderSystemLocal.mainView = nullptr;
    renderSystemLocal.mainWorld = nullptr;
}

TEST_F(Screenshot, GraphicsInfoReportsTheContextTheModeAndTheOptions) {
    glCaps.vendorText = "Vendor";
    glCaps.rendererText = "Renderer";
    glCaps.versionText = "4.6";
    glCaps.extensionText = "GL_A GL_B";
    glCaps.textureSizeLimit = 8192;
    glCaps.textureUnits = 16;
    glCaps.textureCoordUnits = 8;
    glCaps.textureImageUnits = 32;
    glCaps.colourBitCount = 32;
    glCaps.depthBitCount = 24;
    glCaps.stencilBitCount = 8;
    glCaps.arb2Available = true;
    glCaps.hasTwoSidedStencil = true;
    // Path 0 together with an available ARB2 prints "ENABLED (ACTIVE)". Further down, path 1 drops
    // the "(ACTIVE)", and without ARB2 the line reads "disabled".
    renderSystemLocal.backEndPath = 0;
    cvars->SetString("sys_cpustring", "Test CPU");
    r_mode.SetInteger(-2);
    r_fullscreen.SetBool(false);
    r_borderless.SetBool(true);
    const auto report = [] {
        TestHost().common.Clear();
        cmdSystem->BufferCommandText(CMD_EXEC_NOW, "gfxInfo");
        return TestHost().common.Output();
    };
    // The full text is compared, so the order of the lines and the blank ones count too. No
    // refresh rate has been set by this test yet, which gives "hz:N/A".
    EXPECT_EQ(report(),
              "\nGL_VENDOR: Vendor\nGL_RENDERER: Renderer\nGL_VERSION: 4.6\nGL_EXTENSIONS: GL_A GL_B\n"
              "GL_MAX_TEXTURE_SIZE: 8192\nGL_MAX_TEXTURE_UNITS_ARB: 16\nGL_MAX_TEXTURE_COORDS_ARB: 8\n"
              "GL_MAX_TEXTURE_IMAGE_UNITS_ARB: 32\n\nPIXELFORMAT: color(32-bits) Z(24-bit) stencil(8-bits)\n"
              "MODE: -2, 64 x 48 borderless hz:N/A\nCPU: Test CPU\nARB2 path ENABLED (ACTIVE)\n-------\n"
              "glFinish not forced\nswapInterval not forced\nUsing two sided stencil\nVertex cache is SLOW\n");

    // The WGL line appears only once there is platform text; the exact comparison above had none.
    glCaps.platformExtensionText = "WGL_X";
    glCaps.refreshRate = 60;
    r_fullscreen.SetBool(true);
    r_fullscreenDesktop.SetBool(false);
    r_finish.SetBool(true);
    r_swapInterval.SetInteger(1);
    r_useTwoSidedStencil.SetBool(false);
    renderSystemLocal.backEndPath = 1;
    std::string text = report();
    // Each string joins lines that must follow each other directly, while the rest of the report
    // is left open.
    for (const char* line : {"GL_EXTENSIONS: GL_A GL_B\nWGL_EXTENSIONS: WGL_X\n",
                             "MODE: -2, 64 x 48 fullscreen policy=exclusive hz:60\n", "ARB2 path ENABLED\n",
                             "Forcing glFinish\nForcing swapInterval 1\nTwo sided stencil available but disabled\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    glCaps.arb2Available = false;
    glCaps.hasTwoSidedStencil = false;
    r_fullscreenDesktop.SetBool(true);
    text = report();
    for (const char* line : {"fullscreen policy=desktop hz:60\n", "ARB2 path disabled\n",
                             "Two sided stencil not available\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
}

TEST_F(Screenshot, AmbientMapsNeedTwoPixelsAndAllFaces) {
    TestHost().common.Clear();
    // A size of 1 is refused before any face is loaded. The output is not cleared afterwards, so
    // the "loading" found below must come from the second command.
    cmdSystem->BufferCommandText(CMD_EXEC_NOW, "makeAmbientMap x 1");
    EXPECT_EQ(TestHost().common.Output().find("loading"), std::string::npos);
    cmdSystem->BufferCommandText(CMD_EXEC_NOW, "makeAmbientMap missing 2");
    EXPECT_NE(TestHost().common.Output().find("loading env/missing_px.tga\n"), std::string::npos);
    EXPECT_NE(TestHost().common.Output().find("failed.\n"), std::string::npos);
    EXPECT_TRUE(TestHost().fileSystem.Paths().empty());
}

}  // namespace
