/*
 * Decodes fixed-size glyph records from two binary layouts into a point size owned by the caller.
 * Each reader checks its input before the first write, then steps through equal records and picks
 * the fields at the byte offsets below. Numbers pass through the little-endian helpers, and the
 * float metrics of one layout are also rounded to integers. Nothing is allocated and no state is
 * kept between calls, so the input buffer can be released once a reader returns.
 */
#include "renderer/font/FontFiles.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr int DAT_HEIGHT = 0;
constexpr int DAT_TOP = 4;
constexpr int DAT_BOTTOM = 8;
constexpr int DAT_PITCH = 12;
constexpr int DAT_ADVANCE = 16;
constexpr int DAT_IMAGE_WIDTH = 20;
constexpr int DAT_IMAGE_HEIGHT = 24;
// Four floats start here and fill bytes 28 to 43 of a record.
constexpr int DAT_S1 = 28;

constexpr int FONTDAT_WIDTH = 0;
constexpr int FONTDAT_HEIGHT = 4;
constexpr int FONTDAT_ADVANCE = 8;
constexpr int FONTDAT_TOP = 16;
// The four floats from here end at byte 36, exactly the record's size.
constexpr int FONTDAT_S1 = 20;

void ReadTextureRectangle(const uint8_t* bytes, fontGlyph_t& glyph) {
    glyph.s1 = R_ReadLittleFloat(bytes);
    glyph.t1 = R_ReadLittleFloat(bytes + 4);
    glyph.s2 = R_ReadLittleFloat(bytes + 8);
    glyph.t2 = R_ReadLittleFloat(bytes + 12);
}

}  // namespace

int R_RoundFontMetric(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    // The cast below truncates towards zero, so half is added on the side of the sign. Double is
    // needed because 8388609.5 does not fit a float, and the sum would become 8388610.
    const double rounded = value < 0.0f ? static_cast<double>(value) - 0.5 : static_cast<double>(value) + 0.5;
    if (rounded >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (rounded <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(rounded);
}

int32_t R_ReadLittleInt(const uint8_t* bytes) {
    // The bytes are widened to unsigned first, since a top byte of 128 or more shifted by 24 would
    // not fit a signed int.
    const uint32_t value = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    return static_cast<int32_t>(value);
}

float R_ReadLittleFloat(const uint8_t* bytes) {
    const uint32_t word = static_cast<uint32_t>(R_ReadLittleInt(bytes));
    float value;
    // Copies the bit pattern; reading the integer through a float pointer would break the aliasing
    // rules.
    std::memcpy(&value, &word, sizeof(value));
    return value;
}

bool R_ReadFontdatGlyphs(const uint8_t* data, int length, fontPointSize_t& size) {
    if (data == nullptr || length != FONTDAT_FILE_SIZE) {
        return false;
    }
    for (int i = 0; i < FONT_GLYPH_COUNT; i++) {
        const uint8_t* record = data + i * FONTDAT_GLYPH_BYTES;
        fontGlyph_t& glyph = size.glyphs[i];
        const int width = R_RoundFontMetric(R_ReadLittleFloat(record + FONTDAT_WIDTH));
        const int height = R_RoundFontMetric(R_ReadLittleFloat(record + FONTDAT_HEIGHT));
        // One stored width serves as both pitch and image width, and one height likewise fills two
        // fields.
        glyph.pitch = width;
        glyph.imageWidth = width;
        glyph.height = height;
        glyph.imageHeight = height;
        glyph.advance = R_RoundFontMetric(R_ReadLittleFloat(record + FONTDAT_ADVANCE));
        glyph.top = R_RoundFontMetric(R_ReadLittleFloat(record + FONTDAT_TOP));
        // Wrapping arithmetic: extreme file values must not overflow.
        glyph.bottom = static_cast<int>(static_cast<uint32_t>(glyph.top) - static_cast<uint32_t>(height));
        ReadTextureRectangle(record + FONTDAT_S1, glyph);
    }
    return true;
}

bool R_ReadDatGlyphs(const uint8_t* data, int length, fontPointSize_t& size) {
    if (data == nullptr || length != DAT_FILE_SIZE) {
        return false;
    }
    for (int i = 0; i < FONT_GLYPH_COUNT; i++) {
        const uint8_t* record = data + i * DAT_GLYPH_BYTES;
        fontGlyph_t& glyph = size.glyphs[i];
        glyph.height = R_ReadLittleInt(record + DAT_HEIGHT);
        glyph.top = R_ReadLittleInt(record + DAT_TOP);
        glyph.bottom = R_ReadLittleInt(record + DAT_BOTTOM);
        glyph.pitch = R_ReadLittleInt(record + DAT_PITCH);
        glyph.advance = R_ReadLittleInt(record + DAT_ADVANCE);
        glyph.imageWidth = R_ReadLittleInt(record + DAT_IMAGE_WIDTH);
        glyph.imageHeight = R_ReadLittleInt(record + DAT_IMAGE_HEIGHT);
        ReadTextureRectangle(record + DAT_S1, glyph);
        // The copy below is shorter than the field by the skipped prefix, so the zeros at the end
        // remain and terminate even a name that fills its bytes.
        std::memset(glyph.imageName, 0, sizeof(glyph.imageName));
        std::memcpy(glyph.imageName, record + DAT_IMAGE_NAME_OFFSET + DAT_IMAGE_NAME_PREFIX,
                    FONT_GLYPH_NAME_LENGTH - DAT_IMAGE_NAME_PREFIX);
    }
    // The scale follows directly after the last record: 256 records of 80 bytes end at 20480.
    size.glyphScale = R_ReadLittleFloat(data + DAT_GLYPH_SCALE_OFFSET);
    return true;
}
