/*
 * Checks how the render system's text functions break strings into pictures and colour changes.
 * TextRecorder overrides the two calls they end in, SetColor4 and DrawStretchPic, and keeps them
 * as text in one list, so the order of colours and glyphs is checked along with positions and
 * texture coordinates.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/NullRenderSystem.h"

namespace {

// Records the pictures and colours that text drawing turns into.
class TextRecorder : public zkNullRenderSystem {
public:
    void SetColor4(float r, float g, float b, float a) override {
        char line[64];
        // %g drops trailing zeros, so the expected strings read "0.5" and "1".
        std::snprintf(line, sizeof(line), "colour %g %g %g %g", r, g, b, a);
        calls.emplace_back(line);
    }
    void DrawStretchPic(float x, float y, float w, float h, float s1, float t1, float s2, float t2,
                        const zkMaterial*) override {
        char line[128];
        std::snprintf(line, sizeof(line), "pic %g %g %g %g %g %g %g %g", x, y, w, h, s1, t1, s2, t2);
        calls.emplace_back(line);
    }
    std::vector<std::string> calls;
};

// The font is a 16 x 16 grid, one cell being 0.0625 of the texture. 'A' is 65 = 4 * 16 + 1, row 4
// and column 1, which gives s from 0.0625 to 0.125 and t from 0.25 to 0.3125. A blank draws
// nothing, and at y = -17 a glyph 16 high lies wholly above the screen.
TEST(RenderSystemText, BigGlyphsAreSixteenWideAndSkipBlanksAndHighRows) {
    TextRecorder recorder;
    recorder.DrawBigChar(10, 20, 'A' + 256, nullptr);    // only the low byte counts
    recorder.DrawBigChar(10, 20, ' ', nullptr);
    recorder.DrawBigChar(10, -17, 'A', nullptr);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"pic 10 20 16 16 0.0625 0.25 0.125 0.3125"}));
}

TEST(RenderSystemText, BigStringsAdvanceSixteenAndHonourColourEscapes) {
    TextRecorder recorder;
    const float colour[4] = {0.5f, 0.5f, 0.5f, 0.25f};
    // Seven calls come out: the starting colour, a, red, b, the starting colour again for ^0, c,
    // and white at the end. Escapes take no column, so b is at 16 and c at 32. The red keeps the
    // alpha 0.25 of the given colour.
    recorder.DrawBigStringExt(0, 0, "a^1b^0c", colour, false, nullptr);
    ASSERT_EQ(recorder.calls.size(), 7u);
    EXPECT_EQ(recorder.calls[0], "colour 0.5 0.5 0.5 0.25");
    EXPECT_EQ(recorder.calls[2], "colour 1 0 0 0.25");
    EXPECT_EQ(recorder.calls[3].rfind("pic 16 0 16 16", 0), 0u);
    EXPECT_EQ(recorder.calls[4], "colour 0.5 0.5 0.5 0.25");
    EXPECT_EQ(recorder.calls[5].rfind("pic 32 0 16 16", 0), 0u);
    EXPECT_EQ(recorder.calls[6], "colour 1 1 1 1");

    recorder.calls.clear();
    // The three calls are the given colour, the x and the closing white. The escape is still
    // swallowed and not drawn as text.
    recorder.DrawSmallStringExt(0, 0, "^1x", colour, true, nullptr);
    EXPECT_EQ(recorder.calls.size(), 3u) << "a forced colour ignores the escape";

    // A caret before a blank is no escape: the caret is drawn, the blank only advances.
    recorder.calls.clear();
    recorder.DrawSmallStringExt(0, 0, "^ x", colour, false, nullptr);
    ASSERT_EQ(recorder.calls.size(), 4u);
    // The caret is 94 = 5 * 16 + 14, so its cell starts at 14/16 = 0.875 and 5/16 = 0.3125. Small
    // glyphs are 8 wide, and the undrawn blank takes the x on to 16.
    EXPECT_EQ(recorder.calls[1].rfind("pic 0 0 8 16 0.875 0.3125", 0), 0u) << recorder.calls[1];
    EXPECT_EQ(recorder.calls[2].rfind("pic 16 0 8 16", 0), 0u) << recorder.calls[2];
    EXPECT_EQ(recorder.calls[3], "colour 1 1 1 1");
}

}  // namespace
