// The program with its window and no map: the session opens into its (empty)
// main menu over black, and the console prints its latest lines over it with
// the project's own glyph sheet; a screenshot of the frame shows cyan glyph
// pixels in the top rows and black below them.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "framework/session/SessionGuiNames.h"
#include "tests/engine/EnginePaths.h"
#include "tests/engine/process/EngineProcess.h"

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;
constexpr size_t TGA_HEADER = 18;

std::string ProjectDataFile(const std::string& relativePath) {
    std::ifstream file(enginetest::EngineDataDir() + "/../../../data/base/" + relativePath, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Blue, green, red of a pixel counted from the top row of a bottom-up 24-bit TGA.
struct pixel_t {
    int b, g, r;
};
pixel_t PixelFromTop(const std::string& tga, int x, int yFromTop) {
    const size_t row = static_cast<size_t>(HEIGHT - 1 - yFromTop);
    const size_t at = TGA_HEADER + (row * WIDTH + static_cast<size_t>(x)) * 3;
    return {static_cast<uint8_t>(tga[at]), static_cast<uint8_t>(tga[at + 1]), static_cast<uint8_t>(tga[at + 2])};
}

TEST(EngineWindowConsole, TheConsoleFillsTheWindowWithOurGlyphs) {
    EngineProcess engine;
    engine.InstallModule(enginetest::FixtureModule("game_fixture_good"), "game_x64.so");
    engine.WriteFile("base/textures/bigchars.tga", ProjectDataFile("textures/bigchars.tga"));
    engine.WriteFile("base/materials/console.mtr", ProjectDataFile("materials/console.mtr"));
    engine.WriteFile(std::string("base/") + sessionGui::MAIN_MENU, "windowDef Desktop { rect 0,0,640,480 menugui 1 }\n");
    // The shot reads the front buffer; the test server gives black for a
    // swapped one, so the frame is drawn straight into the front buffer.
    const EngineRun run = engine.Run({"+set", "com_skipRenderer", "0", "+set", "r_fullscreen", "0", "+set",
                                      "r_windowWidth", std::to_string(WIDTH), "+set", "r_windowHeight",
                                      std::to_string(HEIGHT), "+set", "r_frontBuffer", "1", "+set", "con_noPrint", "0", "+set", "con_notifyTime", "60",
                                      "+echo", "notify", "+screenshot", "+quit"});
    ASSERT_FALSE(run.timedOut) << run.output;
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::string shotPath;
    for (int number = 0; number < 10 && shotPath.empty(); number++) {
        shotPath = engine.FindSaveFile("shot0000" + std::to_string(number) + ".tga");
    }
    ASSERT_FALSE(shotPath.empty()) << run.output;
    const std::string tga = engine.ReadFile(shotPath);
    ASSERT_EQ(tga.size(), TGA_HEADER + static_cast<size_t>(WIDTH) * HEIGHT * 3);
    EXPECT_EQ(run.output.find("Couldn't load image: textures/bigchars"), std::string::npos) << run.output;

    // Black below the notify lines.
    const pixel_t background = PixelFromTop(tga, WIDTH / 2, HEIGHT / 2);
    EXPECT_EQ(background.r + background.g + background.b, 0);

    // The notify lines: cyan glyphs that leave most of each cell dark.
    int lit = 0;
    int dark = 0;
    int cyan = 0;
    for (int y = 0; y < 64; y++) {
        for (int x = 0; x < WIDTH; x++) {
            const pixel_t p = PixelFromTop(tga, x, y);
            const bool isLit = p.r + p.g + p.b > 300;
            (isLit ? lit : dark)++;
            if (isLit && p.r < 40 && p.g > 200 && p.b > 200) {
                cyan++;
            }
        }
    }
    EXPECT_GT(lit, 50);
    EXPECT_GT(cyan, lit / 2);
    EXPECT_GT(dark, lit * 2);
}

}  // namespace
