#ifndef DATA_GENERATOR_GLYPHS_H
#define DATA_GENERATOR_GLYPHS_H

// The pixel glyph table of the demo font: printable ASCII (32..126) drawn on
// a grid GLYPH_COLUMNS wide and GLYPH_ROWS tall. Rows 0..GLYPH_BASELINE-1 sit
// above the baseline, the rest are the descender. Each glyph is its rows
// separated by '/', '#' for ink; rows left out at the end are empty.
constexpr int GLYPH_COLUMNS = 5;
constexpr int GLYPH_ROWS = 9;
constexpr int GLYPH_BASELINE = 7;
constexpr int GLYPH_FIRST = 32;
constexpr int GLYPH_LAST = 126;

// The rows of character c (GLYPH_FIRST..GLYPH_LAST), or null outside the table.
const char* GlyphRows(int c);

#endif
