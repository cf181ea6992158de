// The stroke font table and the text layout: glyph data pinned by a few
// characters, pen lifts, advances, alignment, line breaks and skipped bytes.

#include <gtest/gtest.h>

#include <vector>

#include "renderer/debug/DebugTools.h"
#include "renderer/debug/StrokeFont.h"

namespace {

struct segment_t {
    zkVec3 from, to;
};

// Callback for the layout; context is the vector that Layout passes along, cast back to its type.
void Collect(const zkVec3& from, const zkVec3& to, void* context) {
    static_cast<std::vector<segment_t>*>(context)->push_back({from, to});
}

// forward +x, left +y, up +z: text runs toward -y and stacks toward -z.
zkMat3 ViewAxis() {
    zkMat3 axis;
    axis.Identity();
    return axis;
}

// Runs the layout from the origin and returns the segments in the order they were drawn, which the
// tests below index directly.
std::vector<segment_t> Layout(const char* text, int align, float scale = 1.0f) {
    std::vector<segment_t> segments;
    R_StrokeTextSegments(text, zkVec3(0, 0, 0), scale, ViewAxis(), align, Collect, &segments);
    return segments;
}

const int* GlyphOf(char c) {
    // Does no range check, so c has to be a character of the font.
    return strokeFont[c - STROKE_FONT_FIRST_CHAR];
}

// Horizontal extent along the text direction (-y) of every segment.
void Extent(const std::vector<segment_t>& segments, float& low, float& high) {
    // Start beyond any real value, so the first point replaces both. Without segments low stays
    // above high.
    low = 1e9f;
    high = -1e9f;
    for (const segment_t& s : segments) {
        for (const zkVec3& p : {s.from, s.to}) {
            low = std::min(low, -p.y);
            high = std::max(high, -p.y);
        }
    }
}

// A glyph holds its number of points, its advance, then x, y pairs, where -1, -1 lifts the pen.
// 'A' has three strokes of two points and two lifts between them, hence 8 pairs, or 18 ints with
// the head.
TEST(StrokeFont, PinnedGlyphs) {
    const int* space = GlyphOf(' ');
    EXPECT_EQ(space[0], 0);
    EXPECT_EQ(space[1], 16);
    const int expectedA[] = {8, 18, 9, 21, 1, 0, -1, -1, 9, 21, 17, 0, -1, -1, 4, 7, 14, 7};
    const int* a = GlyphOf('A');
    for (size_t i = 0; i < std::size(expectedA); i++) {
        EXPECT_EQ(a[i], expectedA[i]) << "index " << i;
    }
    EXPECT_EQ(a[std::size(expectedA)], 0);
    // A few more anchors across the table: digit, lower case, punctuation, tilde.
    EXPECT_EQ(GlyphOf('0')[1], 20);
    EXPECT_EQ(GlyphOf('m')[1], 30);
    EXPECT_EQ(GlyphOf('I')[0], 2);
    EXPECT_EQ(GlyphOf('~')[1], 24);
}

TEST(StrokeFont, EveryGlyphIsWellFormed) {
    for (int c = 0; c < STROKE_FONT_GLYPHS; c++) {
        const int* g = strokeFont[c];
        const int n = g[0];
        ASSERT_GE(n, 0);
        // Asserted, since the loops below index by n. The 'A' with n = 8 needs 2 + 16 = 18 ints.
        ASSERT_LE(2 + 2 * n, STROKE_FONT_GLYPH_INTS) << static_cast<char>(c + 32);
        EXPECT_GT(g[1], 0) << static_cast<char>(c + 32);
        for (int i = 0; i < n; i++) {
            const int x = g[2 + 2 * i];
            const int y = g[3 + 2 * i];
            // Both values have to be -1: y alone may be negative, down to -7, for parts below the
            // baseline.
            if (x == -1 && y == -1) {
                // Pen lifts never start or end a glyph.
                EXPECT_NE(i, 0);
                EXPECT_NE(i, n - 1);
                continue;
            }
            EXPECT_GE(x, 0) << static_cast<char>(c + 32);
            EXPECT_LE(x, g[1]) << static_cast<char>(c + 32);
            EXPECT_GE(y, -7) << static_cast<char>(c + 32);
            EXPECT_LE(y, 25) << static_cast<char>(c + 32);
        }
        // Whatever follows the last point must be zero.
        for (int i = 2 + 2 * n; i < STROKE_FONT_GLYPH_INTS; i++) {
            ASSERT_EQ(g[i], 0) << static_cast<char>(c + 32);
        }
    }
}

TEST(StrokeText, PenLiftsSplitStrokesAndTheGlyphSitsOnTheBaseline) {
    const std::vector<segment_t> segments = Layout("A", 0, 2.0f);
    // (9,21)-(1,0), (9,21)-(17,0), (4,7)-(14,7): no segment crosses a pen lift.
    ASSERT_EQ(segments.size(), 3u);
    // Point (9, 21) at scale 2: 18 to the right, which is -y, and 42 up.
    EXPECT_EQ(segments[0].from, zkVec3(0, -18, 42));
    EXPECT_EQ(segments[0].to, zkVec3(0, -2, 0));
    EXPECT_EQ(segments[2].from, zkVec3(0, -8, 14));
    EXPECT_EQ(segments[2].to, zkVec3(0, -28, 14));
}

TEST(StrokeText, EachCharacterMovesThePenByItsAdvance) {
    const std::vector<segment_t> one = Layout("I", 0);
    const std::vector<segment_t> two = Layout("II", 0);
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(two.size(), 2u);
    // The difference between the two strokes is one advance, toward -y.
    EXPECT_EQ(two[1].from.y - two[0].from.y, -static_cast<float>(GlyphOf('I')[1]));
    // A space draws nothing but still advances.
    const std::vector<segment_t> spaced = Layout(" I", 0);
    ASSERT_EQ(spaced.size(), 1u);
    EXPECT_EQ(spaced[0].from.y, one[0].from.y - 16.0f);
}

TEST(StrokeText, CentredLinesBreakAndCentreEach) {
    const float scale = 0.5f;
    const std::vector<segment_t> first = Layout("HI", 1, scale);
    const std::vector<segment_t> both = Layout("HI\nWW", 1, scale);
    ASSERT_GT(both.size(), first.size());
    // The first line is laid out exactly as alone, centred on the origin.
    for (size_t i = 0; i < first.size(); i++) {
        EXPECT_EQ(both[i].from, first[i].from);
    }
    float low, high;
    Extent(first, low, high);
    const float widthHI = (GlyphOf('H')[1] + GlyphOf('I')[1]) * scale;
    EXPECT_FLOAT_EQ(low, -widthHI / 2 + 4 * scale);    // 'H' starts 4 units into its cell
    const std::vector<segment_t> second(both.begin() + static_cast<long>(first.size()), both.end());
    for (const segment_t& s : second) {
        // A line is 36 units high, 18 at this scale. Letters 21 units tall then start between -18
        // and 10.5 - 18 = -7.5.
        EXPECT_LE(s.from.z, 21 * scale - 36 * scale);
        EXPECT_GE(s.from.z, -36 * scale);
    }
    Extent(second, low, high);
    const float widthWW = 2 * GlyphOf('W')[1] * scale;
    // The strokes of 'W' begin and end 2 units inside its cell, so the line reaches equally far to
    // both sides of the origin.
    EXPECT_FLOAT_EQ(low, -widthWW / 2 + 2 * scale);
    EXPECT_FLOAT_EQ(high, widthWW / 2 - 2 * scale);
}

TEST(StrokeText, RightAlignmentEndsTheLineAtTheOrigin) {
    float low, high;
    Extent(Layout("L", 2), low, high);
    // The cell of 'L' begins one advance before the origin and ends on it; its strokes cover units
    // 4 to 16 of that cell.
    EXPECT_FLOAT_EQ(high, -static_cast<float>(GlyphOf('L')[1]) + 16.0f);
    EXPECT_FLOAT_EQ(low, -static_cast<float>(GlyphOf('L')[1]) + 4.0f);
}

TEST(StrokeText, ALeadingBreakStartsOnTheSecondLine) {
    const std::vector<segment_t> segments = Layout("\nI", 0);
    ASSERT_EQ(segments.size(), 1u);
    // The top of 'I' is at 21, moved down by one line of 36.
    EXPECT_EQ(segments[0].from.z, 21.0f - 36.0f);
}

TEST(StrokeText, BytesOutsideTheFontAreSkippedWithoutMoving) {
    const std::vector<segment_t> plain = Layout("II", 1);
    // The bytes lie above the font, in the upper half of the byte range and below the space.
    // Centring makes the check stricter: if they counted toward the line width, both letters would
    // shift.
    const std::vector<segment_t> mixed = Layout("I\x7f\xc3\x01I", 1);
    ASSERT_EQ(mixed.size(), plain.size());
    for (size_t i = 0; i < plain.size(); i++) {
        EXPECT_EQ(mixed[i].from, plain[i].from);
        EXPECT_EQ(mixed[i].to, plain[i].to);
    }
    // Empty and null text give no segments.
    EXPECT_TRUE(Layout("", 0).empty());
    EXPECT_TRUE(Layout(nullptr, 0).empty());
}

}  // namespace
