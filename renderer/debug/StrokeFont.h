#ifndef RENDERER_DEBUG_STROKEFONT_H
#define RENDERER_DEBUG_STROKEFONT_H

// A vector font for debug text in world space: glyphs of straight strokes in
// font units (baseline at y = 0, capitals 21 high, descenders down to -7).

constexpr int STROKE_FONT_FIRST_CHAR = 32;
constexpr int STROKE_FONT_LAST_CHAR = 126;
constexpr int STROKE_FONT_GLYPHS = STROKE_FONT_LAST_CHAR - STROKE_FONT_FIRST_CHAR + 1;
constexpr int STROKE_FONT_GLYPH_INTS = 112;
// A point pair with both coordinates at this value lifts the pen.
constexpr int STROKE_FONT_PEN_UP = -1;
// Distance between text lines in font units.
constexpr int STROKE_FONT_LINE_HEIGHT = 36;

// One glyph per character: point count, advance width, then the points.
extern const int strokeFont[STROKE_FONT_GLYPHS][STROKE_FONT_GLYPH_INTS];

#endif
