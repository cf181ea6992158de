// The program with its window and no game: the console fills the screen,
// drawn with the project's own glyph sheet, and a screenshot of the frame
// shows its black background, its cyan bar and lit glyph pixels.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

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
    // The shot reads the front buffer; the test server gives black for a
    // swapped one, so the frame is drawn straight into the front buffer.
    const EngineRun run = engine.Run({"+set", "com_skipRenderer", "0", "+set", "r_fullscreen", "0", "+set",
                                      "r_windowWidth", std::to_string(WIDTH), "+set", "r_windowHeight",
                                      std::to_string(HEIGHT), "+set", "r_frontBuffer", "1", "+screenshot", "+quit"});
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

    // A black background above the cyan bar along the bottom.
    const pixel_t background = PixelFromTop(tga, WIDTH / 2, 200);
    EXPECT_EQ(background.r + background.g + background.b, 0);
    const pixel_t bar = PixelFromTop(tga, WIDTH / 2, HEIGHT - 1);
    EXPECT_LT(bar.r, 40);
    EXPECT_GT(bar.g, 200);
    EXPECT_GT(bar.b, 200);

    // Text above the bar: the start-up lines, in glyphs that leave most of
    // each cell dark.
    int lit = 0;
    int dark = 0;
    for (int y = 0; y < HEIGHT - 4; y++) {
        for (int x = 0; x < WIDTH; x++) {
            const pixel_t p = PixelFromTop(tga, x, y);
            (p.r + p.g + p.b > 300 ? lit : dark)++;
        }
    }
    EXPECT_GT(lit, 500);
    EXPECT_GT(dark, lit * 2);
}

}  // namespace
