/*
 * Checks how the GUI canvas measures, wraps, colours and animates text. The fixture sets up a 640
 * x 480 screen, where virtual and render units are the same, so positions can be read straight off
 * the recorded quads. Each glyph, and the caret too, arrives as one quad, which CharOf turns back
 * into its character. At scale 1 a glyph advances 10 and a line is 12 high, and most expected
 * numbers are built from these two. Quads pile up in render.quads until a test clears them.
 */
#include <string>

#include "framework/input/KeyInputLocal.h"
#include "tests/ui/GuiCanvasFixture.h"

namespace {

class GuiText : public GuiCanvasTest {
protected:
    void SetUp() override {
        GuiCanvasTest::SetUp();
        InitOn(640, 480);
        // InitOn leaves overtype mode on. It is switched off afterwards so that the caret is '|'
        // unless a test asks otherwise.
        canvas.overtypeMode = false;
    }
    // Gives the characters in drawing order, carets included.
    std::string DrawnChars() const {
        std::string text;
        for (const recordedQuad_t& quad : render.quads) {
            text += static_cast<char>(CharOf(quad));
        }
        return text;
    }
};

// Each limit belongs to the smaller face: 0.10 is still small and 0.60 still medium. Sizes are
// multiplied by the face's glyph scale and cut to whole units, not rounded: at 0.10 a line is 12 *
// 0.10 * 4 = 4.8, which gives 4.
TEST_F(GuiText, TheScaleSelectsTheFace) {
    const struct {
        float scale;
        int advance;
        int lineHeight;
    } cases[] = {
        {0.10f, 4, 4},    // small face, glyph scale 4
        {0.11f, 2, 2},    // medium face, glyph scale 2
        {0.60f, 12, 14},  // still medium
        {0.61f, 6, 7},    // large face, glyph scale 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        EXPECT_EQ(canvas.GlyphAdvance('a', c.scale), c.advance);
        EXPECT_EQ(canvas.LineHeight(c.scale), c.lineHeight);
    }
    // The limit is read when text is measured, so a change takes effect without a new Init. 0.11
    // now uses the small face: 10 * 0.11 * 4 = 4.4, which gives 4.
    cvars->SetString("gui_smallFontLimit", "0.2");
    EXPECT_EQ(canvas.GlyphAdvance('a', 0.11f), 4);
}

// A '^' at the end of the text or before a space is no escape and counts as a glyph, so "a^ b" is
// four advances wide. A limit of 0 means no limit.
TEST_F(GuiText, ColourEscapesHaveNoWidth) {
    const struct {
        const char* text;
        int limit;
        int width;
    } cases[] = {
        {"ab", 0, 20},       {"^1ab", 0, 20},  {"ab^", 0, 30},   {"a^ b", 0, 40},
        {"^1^2", 0, 0},      {"abcd", 2, 20},  {"", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(canvas.MeasureText(c.text, 1.0f, c.limit), c.width) << c.text;
    }
    EXPECT_EQ(canvas.MeasureText(nullptr, 1.0f, 0), 0);
}

TEST_F(GuiText, ALineDrawsEachGlyphAtItsBaselineInItsColour) {
    // The result counts characters consumed, escapes included: five here for three glyphs.
    EXPECT_EQ(canvas.DrawTextLine(10, 100, 1.0f, WHITE, "a^1b^", 0.0f, 0, 0, -1), 5);
    EXPECT_EQ(DrawnChars(), "ab^");
    ASSERT_EQ(render.quads.size(), 3u);
    EXPECT_EQ(render.quads[0].X(0), 10.0f);
    EXPECT_EQ(render.quads[0].Y(0), 100.0f - GLYPH_TOP);
    EXPECT_EQ(render.quads[1].X(0), 20.0f);
    EXPECT_EQ(render.quads[0].colour, (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(render.quads[1].colour[1], 0.0f) << "^1 turns the rest red";
    EXPECT_EQ(canvas.DrawTextLine(10, 100, 1.0f, zkVec4(1, 1, 1, 0), "ab", 0.0f, 0, 0, -1), 0);
    EXPECT_EQ(canvas.DrawTextLine(10, 100, 1.0f, WHITE, "abcdef", 0.0f, 2, 0, -1), 2);
}

// The cursor is an index into the raw text, so it can stand inside an escape that has no width.
// The caret is then moved back from the next glyph's place so that the positions can be told
// apart: 10 - 4 = 6 on the '^' and 10 - 2 = 8 on its code.
TEST_F(GuiText, TheCaretGoesWhereTheCursorIs) {
    const struct {
        const char* text;
        int cursor;
        float caretX;
    } cases[] = {
        {"ab", 2, 20.0f},      // after the last glyph
        {"ab", 0, 0.0f},       // at the first glyph's place
        {"a^1b", 1, 6.0f},     // on an escape: two fifths of the '^' advance to the left
        {"a^1b", 2, 8.0f},     // on the escape's code: one fifth
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.cursor));
        render.quads.clear();
        canvas.DrawTextLine(0, 100, 1.0f, WHITE, c.text, 0.0f, 0, 0, c.cursor);
        int carets = 0;
        for (const recordedQuad_t& quad : render.quads) {
            if (CharOf(quad) == '|') {
                carets++;
                EXPECT_EQ(quad.X(0), c.caretX);
            }
        }
        EXPECT_EQ(carets, 1);
    }
    render.quads.clear();
    com_ticNumber = 16;
    canvas.DrawTextLine(0, 100, 1.0f, WHITE, "ab", 0.0f, 0, 0, 2);
    EXPECT_EQ(DrawnChars(), "ab") << "the caret blinks off every other 16 tics";
}

// The edit window's overtype state is the device context's own, not key
// input's overstrike mode.
TEST_F(GuiText, TheCaretShapeFollowsOvertypeMode) {
    // Overstrike is on for both carets, yet the first is '|', so only overtypeMode decides the
    // shape. The global key input state is put back for the tests that follow.
    keyInputLocal.SetOverstrikeMode(true);
    canvas.DrawCaret(0, 100, 1.0f);
    canvas.overtypeMode = true;
    canvas.DrawCaret(0, 100, 1.0f);
    keyInputLocal.SetOverstrikeMode(false);
    EXPECT_EQ(DrawnChars(), "|_");
}

TEST_F(GuiText, AnEmptyBlockDrawsOnlyTheCaret) {
    const zkRectangle rect(0, 0, 110, 100);
    EXPECT_EQ(canvas.DrawTextBlock("", 1.0f, 0, WHITE, rect, true, 0), 10);
    EXPECT_EQ(DrawnChars(), "|");
    EXPECT_EQ(render.quads[0].Y(0), 12.0f - GLYPH_TOP);
}

// Three glyphs take 30 of the 35 units and a fourth would not fit. The list holds the index at
// which each line starts: 'd' is character 4, after the space that is left out.
TEST_F(GuiText, WrapBreaksAtTheSpaceAndListsTheBreaks) {
    zkList<int> breaks;
    canvas.DrawTextBlock("abc def", 1.0f, 0, WHITE, zkRectangle(0, 0, 35, 100), true, -1, false, &breaks);
    EXPECT_EQ(DrawnChars(), "abcdef");
    ASSERT_EQ(breaks.Num(), 2);
    EXPECT_EQ(breaks[0], 0);
    EXPECT_EQ(breaks[1], 4);
    // Lines step by LineHeight + 5 from the first baseline at LineHeight.
    EXPECT_EQ(render.quads[0].Y(0), 12.0f - GLYPH_TOP);
    EXPECT_EQ(render.quads[3].Y(0), 29.0f - GLYPH_TOP);
    EXPECT_EQ(render.quads[3].X(0), 0.0f);
}

TEST_F(GuiText, BlocksAlignStopAtTheBottomAndCutWithoutWrap) {
    // Alignment 2 is right, 100 - 20 = 80, and 1 is centred, (100 - 20) / 2 = 40.
    canvas.DrawTextBlock("ab", 1.0f, 2, WHITE, zkRectangle(0, 0, 100, 100), true);
    EXPECT_EQ(render.quads[0].X(0), 80.0f);
    render.quads.clear();
    canvas.DrawTextBlock("ab", 1.0f, 1, WHITE, zkRectangle(0, 0, 100, 100), true);
    EXPECT_EQ(render.quads[0].X(0), 40.0f);
    render.quads.clear();
    canvas.DrawTextBlock("a\nb\r\nc\nd", 1.0f, 0, WHITE, zkRectangle(0, 0, 100, 30), true);
    EXPECT_EQ(DrawnChars(), "ab") << "the third baseline (46) is below the bottom (30)";
    render.quads.clear();
    // 'd' starts at 30, inside the 35 units, and is drawn although it ends at 40. 'e' would start
    // at 40 and is left out.
    EXPECT_EQ(canvas.DrawTextBlock("abcdefgh", 1.0f, 0, WHITE, zkRectangle(0, 0, 35, 100), false), 4);
    EXPECT_EQ(DrawnChars(), "abcd");
}

// A line far longer than the 1024-byte line buffer that still fits its
// rectangle: every glyph is drawn, nothing past the buffer is written.
TEST_F(GuiText, ALineLongerThanTheLineBufferIsDrawnWhole) {
    std::string text;
    for (int i = 0; i < 1000; i++) {
        text += "^1";
        text += static_cast<char>('a' + i % 26);
    }
    ASSERT_EQ(text.size(), 3000u);
    // 1000 advances of 10 need 10000 units, so the width never forces a break and any cut comes
    // from the buffer. The height leaves room for the extra lines this makes.
    const zkRectangle wide(0, 0, 20000, 400);
    canvas.DrawTextBlock(text.c_str(), 1.0f, 0, WHITE, wide, true);
    ASSERT_EQ(render.quads.size(), 1000u);
    for (int i = 0; i < 1000; i++) {
        ASSERT_EQ(CharOf(render.quads[i]), 'a' + i % 26) << i;
    }
    zkList<int> breaks;
    canvas.DrawTextBlock(text.c_str(), 1.0f, 0, WHITE, wide, true, -1, true, &breaks);
    EXPECT_EQ(render.quads.size(), 1000u) << "calcOnly draws nothing";
    ASSERT_GE(breaks.Num(), 2);
    // Every letter takes three bytes, "^1" and itself. A cut at a remainder of 1 would part '^'
    // from its code, and both would be drawn as glyphs.
    EXPECT_EQ(breaks[1] % 3, 0) << "the cut keeps each escape with its code";
}

TEST_F(GuiText, FontIndexesStayValidAcrossRegistrations) {
    // The keys carry the language directory because the canvas inserts it into the name passed to
    // LoadFont.
    render.fonts["fonts/english/other"] = font.get();
    render.fonts["fonts/english/third"] = font.get();
    canvas.SelectFont(0);
    EXPECT_EQ(canvas.LoadFont("fonts/other"), 1);
    EXPECT_EQ(canvas.LoadFont("fonts/third"), 2);
    EXPECT_EQ(canvas.GetCurrentFont(), 0);
    // Measuring after the list has grown shows that the selected font is still reachable.
    EXPECT_EQ(canvas.GlyphAdvance('a', 1.0f), 10);
    canvas.SelectFont(9);
    EXPECT_EQ(canvas.GetCurrentFont(), 0) << "an index outside the list selects font 0";
    canvas.SelectFont(2);
    EXPECT_EQ(canvas.GetCurrentFont(), 2);
}

// The factor is 2 to the 24th. Multiplying a float by a power of two loses nothing here, and whole
// numbers up to that size are exact in a float, so the comparison can be strict.
TEST_F(GuiText, TheScatterHashIsFixed) {
    // Values of the hash computed independently of this code.
    EXPECT_EQ(zkGuiCanvas::ScatterHash(0) * 16777216.0f, 0.0f);
    EXPECT_EQ(zkGuiCanvas::ScatterHash(1) * 16777216.0f, 9015488.0f);
    EXPECT_EQ(zkGuiCanvas::ScatterHash(17) * 16777216.0f, 10840805.0f);
    EXPECT_EQ(zkGuiCanvas::ScatterHash(88757) * 16777216.0f, 6879972.0f);
    EXPECT_EQ(zkGuiCanvas::ScatterHash(0xffffffffu) * 16777216.0f, 6849098.0f);
}

TEST_F(GuiText, ScatteredGlyphsFlyInToTheirPlaces) {
    canvas.DrawTextLine(10, 100, 1.0f, WHITE, "abc", 0.0f, 0, 0, -1);
    const std::vector<recordedQuad_t> resting = render.quads;
    render.quads.clear();

    // 5.0 lies past the end of the flight, so the glyphs must match the plain drawing exactly.
    canvas.BeginGlyphScatter(5.0f, 1);
    canvas.DrawTextLine(10, 100, 1.0f, WHITE, "abc", 0.0f, 0, 0, -1);
    ASSERT_EQ(render.quads.size(), 3u) << "at the end no ghosts are left";
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(render.quads[i].X(0), resting[i].X(0));
        EXPECT_EQ(render.quads[i].Y(0), resting[i].Y(0));
    }
    render.quads.clear();

    // At 0.0 nothing has landed yet. Quads come in pairs, the ghost first, so the glyphs have the
    // odd indexes.
    canvas.BeginGlyphScatter(0.0f, 50);
    canvas.DrawTextLine(10, 100, 1.0f, WHITE, "abc", 0.0f, 0, 0, -1);
    const std::vector<recordedQuad_t> first = render.quads;
    render.quads.clear();
    canvas.DrawTextLine(10, 100, 1.0f, WHITE, "abc", 0.0f, 0, 0, -1);
    ASSERT_EQ(first.size(), 6u) << "each glyph and its ghost";
    EXPECT_NE(first[1].X(0), resting[0].X(0));
    // Before the flight starts the ghost shows at 0.32 and the glyph at 0.18.
    EXPECT_FLOAT_EQ(first[0].colour[3], 0.32f);
    EXPECT_FLOAT_EQ(first[1].colour[3], 0.18f);
    for (size_t i = 0; i < first.size(); i++) {
        EXPECT_EQ(render.quads[i].X(0), first[i].X(0)) << "the effect keeps no state between calls";
        EXPECT_EQ(render.quads[i].Y(0), first[i].Y(0));
    }
    // The faded alpha must not leak into whatever is drawn next.
    EXPECT_EQ(render.colour, (std::array<float, 4>{1, 1, 1, 1}));
    canvas.EndGlyphScatter();
    EXPECT_FALSE(canvas.IsGlyphScatterActive());
}

}  // namespace
