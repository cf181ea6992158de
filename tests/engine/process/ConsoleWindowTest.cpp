// The console in the window of the real program on the built data set: the
// console key opens it over the main menu, read back from the X server as a
// black backdrop, the cyan bar under it and the edit line's prompt drawn
// from the data set's own glyph sheet; "quit" typed into it ends the program.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/engine/EnginePaths.h"
#include "tests/engine/process/DataSetWindow.h"
#include "tests/engine/process/RunOutput.h"
#include "tests/engine/process/XKeys.h"

namespace {

// The console opens over half of the 480 lines: its backdrop ends at the
// two-line bar; the edit line's prompt "]" sits 32 lines above its bottom,
// one 8-unit cell in.
constexpr int BAR_TOP = 238;
constexpr int BAR_BOTTOM = 240;
constexpr int PROMPT_X = 8;
constexpr int PROMPT_Y = 208;
constexpr int CELL_WIDTH = 8;
constexpr int CELL_HEIGHT = 16;
constexpr int SHEET_CELL = 16;
constexpr int PROMPT_GLYPH = ']';
const rgb_t BLACK = {0, 0, 0};
const rgb_t CYAN = {0, 255, 255};

// Alpha of the 256 x 256 glyph sheet, rows top to bottom.
struct sheet_t {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> alpha;
    float At(int x, int y) const { return alpha[static_cast<size_t>(y) * width + x] / 255.0f; }
};

sheet_t ReadSheet(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    sheet_t sheet;
    if (file.size() < 18 || file[2] != 2 || file[16] != 32) {
        return sheet;
    }
    sheet.width = file[12] | file[13] << 8;
    sheet.height = file[14] | file[15] << 8;
    const bool topFirst = (file[17] & 0x20) != 0;
    const size_t offset = 18 + file[0];
    if (file.size() < offset + static_cast<size_t>(sheet.width) * sheet.height * 4) {
        return sheet_t{};
    }
    sheet.alpha.resize(static_cast<size_t>(sheet.width) * sheet.height);
    for (int y = 0; y < sheet.height; y++) {
        const int row = topFirst ? y : sheet.height - 1 - y;
        for (int x = 0; x < sheet.width; x++) {
            sheet.alpha[static_cast<size_t>(y) * sheet.width + x] =
                file[offset + (static_cast<size_t>(row) * sheet.width + x) * 4 + 3];
        }
    }
    return sheet;
}

// How much of a pixel of the 8 x 16 cell the glyph covers, as the sheet's
// 16 x 16 cell is squeezed to it: read from the full-size sheet (two texels
// a pixel) and from its half-size level (2 x 2 texels, blended between rows),
// since the filter may take either. Only coverage both agree on counts.
enum class expected_t { ON, OFF, EITHER };

expected_t ExpectedCoverage(const sheet_t& sheet, int glyph, int i, int j) {
    const int x0 = (glyph & 15) * SHEET_CELL + 2 * i;
    const int y0 = (glyph >> 4) * SHEET_CELL;
    const float full = (sheet.At(x0, y0 + j) + sheet.At(x0 + 1, y0 + j)) * 0.5f;
    // The filter reaches into the neighbouring cells' rows at the cell's edges.
    auto half = [&](int halfRow) {
        const int row = halfRow * 2;
        return (sheet.At(x0, y0 + row) + sheet.At(x0 + 1, y0 + row) + sheet.At(x0, y0 + row + 1) +
                sheet.At(x0 + 1, y0 + row + 1)) *
               0.25f;
    };
    const float centre = (static_cast<float>(j) + 0.5f) * 0.5f - 0.5f;
    const int below = static_cast<int>(std::floor(centre));
    const float f = centre - static_cast<float>(below);
    const float blended = half(below) * (1.0f - f) + half(below + 1) * f;
    if (full >= 0.75f && blended >= 0.75f) {
        return expected_t::ON;
    }
    if (full <= 0.1f && blended <= 0.1f) {
        return expected_t::OFF;
    }
    return expected_t::EITHER;
}

class EngineDataSetConsole : public DataSetWindowTest {};

TEST_F(EngineDataSetConsole, TheConsoleKeyOpensTheConsoleDrawnWithTheDataSetsGlyphs) {
    const sheet_t sheet = ReadSheet(enginetest::DataSetDir() + "/base/textures/bigchars.tga");
    ASSERT_EQ(sheet.width, 256);
    ASSERT_EQ(sheet.height, 256);
    xPicture_t menu;
    xPicture_t console;
    const EngineRun run = RunWithUser(Arguments({}), [&](unsigned long window) {
        menu = WaitForPicture(window, ShowsMainMenu);
        if (!ShowsMainMenu(menu)) {
            return;
        }
        screen.TapKey(window, KEYSYM_GRAVE, 320, 400);
        console = WaitForPicture(window, [](const xPicture_t& p) {
            return CountNear(p, 0, BAR_TOP, p.width, BAR_BOTTOM, CYAN, 8) == 2 * p.width;
        });
        screen.Type(window, "quit", 320, 400);
        screen.TapKey(window, KEYSYM_RETURN, 320, 400);
    });
    ASSERT_TRUE(ShowsMainMenu(menu)) << Keep(menu, "console-menu");
    ASSERT_EQ(console.width, 640) << Keep(console, "console");
    ASSERT_EQ(console.height, 480);
    EXPECT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_TRUE(HasLine(run.output, "]quit")) << run.output;

    // The bar: two full cyan lines, with the backdrop above and the menu below.
    EXPECT_EQ(CountNear(console, 0, BAR_TOP, 640, BAR_BOTTOM, CYAN, 8), 2 * 640) << Keep(console, "console");
    EXPECT_EQ(CountNear(console, 0, BAR_TOP - 1, 640, BAR_TOP, BLACK, 8), 640) << Keep(console, "console");
    EXPECT_NEAR(CountNear(console, 0, BAR_BOTTOM, 640, 480, BLACK, 8),
                CountNear(menu, 0, BAR_BOTTOM, 640, 480, BLACK, 8), 400)
        << "the menu stays below the console " << Keep(console, "console");
    // The backdrop is black where the menu was not: only text lies on it.
    const int menuBlack = CountNear(menu, 0, 0, 640, BAR_TOP, BLACK, 8);
    const int consoleBlack = CountNear(console, 0, 0, 640, BAR_TOP, BLACK, 8);
    EXPECT_LT(menuBlack, 640 * BAR_TOP / 2) << Keep(menu, "console-menu");
    EXPECT_GT(consoleBlack, 640 * BAR_TOP * 8 / 10) << Keep(console, "console");

    // The prompt: the sheet's "]" glyph in cyan on black, pixel for pixel where the sheet is clear.
    int on = 0;
    int checked = 0;
    for (int j = 0; j < CELL_HEIGHT; j++) {
        for (int i = 0; i < CELL_WIDTH; i++) {
            const expected_t expected = ExpectedCoverage(sheet, PROMPT_GLYPH, i, j);
            if (expected == expected_t::EITHER) {
                continue;
            }
            const rgb_t p = Pixel(console, PROMPT_X + i, PROMPT_Y + j);
            checked++;
            if (expected == expected_t::ON) {
                on++;
                EXPECT_TRUE(p.r < 60 && p.g > 100 && p.b > 100) << i << "," << j << " " << Keep(console, "console");
            } else {
                EXPECT_TRUE(Near(p, BLACK, 40)) << i << "," << j << " " << Keep(console, "console");
            }
        }
    }
    EXPECT_GE(on, 10);
    EXPECT_GE(checked, CELL_WIDTH * CELL_HEIGHT / 2);
}

}  // namespace
