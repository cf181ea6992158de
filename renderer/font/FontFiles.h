#ifndef RENDERER_FONT_FONTFILES_H
#define RENDERER_FONT_FONTFILES_H

// The two font file formats, read from memory. Both are little-endian and
// read byte by byte, so the host's alignment and byte order do not matter;
// both readers refuse any length but their format's exact one. Materials
// are not looked up here: the readers fill metrics, texture rectangles and
// image names only.

#include <cstdint>

#include "renderer/RegisteredFont.h"

constexpr int FONTDAT_FILE_SIZE = 9236;
constexpr int FONTDAT_GLYPH_BYTES = 36;
constexpr int DAT_FILE_SIZE = 20548;
constexpr int DAT_GLYPH_BYTES = 80;
constexpr int DAT_GLYPH_SCALE_OFFSET = 20480;
constexpr int DAT_IMAGE_NAME_OFFSET = 48;
constexpr int DAT_IMAGE_NAME_PREFIX = 6;

// Nearest integer, halves away from zero (10.5 -> 11, -0.5 -> -1). Values
// beyond the int range saturate and NaN gives 0, so no file value can
// make the conversion undefined.
int R_RoundFontMetric(float value);

int32_t R_ReadLittleInt(const uint8_t* bytes);
float R_ReadLittleFloat(const uint8_t* bytes);

// Fills the 256 glyphs' metrics and texture rectangles of a ".fontdat"
// size; false (size untouched) when the length is not the format's.
bool R_ReadFontdatGlyphs(const uint8_t* data, int length, fontPointSize_t& size);
// Fills the 256 glyphs, their image names and the glyph scale of a ".dat"
// size; false (size untouched) when the length is not the format's.
bool R_ReadDatGlyphs(const uint8_t* data, int length, fontPointSize_t& size);

#endif
