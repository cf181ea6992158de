#ifndef DATA_GENERATOR_FONTSHEETS_H
#define DATA_GENERATOR_FONTSHEETS_H

#include <cstdint>
#include <string>
#include <vector>

#include "data/generator/Image.h"

// One point size of the demo font: its glyph sheet and its ".fontdat" table
// (256 records of 36 bytes, then 20 unused bytes).
struct zkFontSize {
    int pointSize = 0;
    zkDataImage sheet{1, 1};
    std::vector<uint8_t> table;
};

constexpr int FONTDAT_RECORD_BYTES = 36;
constexpr int FONTDAT_BYTES = 256 * FONTDAT_RECORD_BYTES + 20;

// Draws the glyph table at the size's pixel scale (12 points: 1, 24: 2,
// 48: 4) and packs the glyphs into a sheet at most 256 x 256. Returns false
// when they do not fit.
bool BuildFontSize(int pointSize, zkFontSize& out);

#endif
