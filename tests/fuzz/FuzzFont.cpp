// Both font file readers on untrusted bytes. The input is cut or padded with
// zeros to the format's exact length (any other length is refused at once):
// the first byte chooses the reader (even: ".fontdat", odd: ".dat"), the
// rest is the file. Every glyph must come out with a terminated image name,
// and the ".fontdat" bottom must be the rounded top minus the rounded height.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "renderer/font/FontFiles.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const bool fontdat = (data[0] & 1) == 0;
    std::vector<uint8_t> file(fontdat ? FONTDAT_FILE_SIZE : DAT_FILE_SIZE, 0);
    std::memcpy(file.data(), data + 1, std::min(file.size(), size - 1));
    static fontPointSize_t pointSize;
    std::memset(static_cast<void*>(&pointSize), 0, sizeof(pointSize));
    const int length = static_cast<int>(file.size());
    if (fontdat) {
        fuzz::FuzzCheck(R_ReadFontdatGlyphs(file.data(), length, pointSize), "an exact .fontdat is read");
        for (const fontGlyph_t& glyph : pointSize.glyphs) {
            fuzz::FuzzCheck(static_cast<uint32_t>(glyph.bottom) ==
                                static_cast<uint32_t>(glyph.top) - static_cast<uint32_t>(glyph.height),
                            "bottom is top minus height");
        }
    } else {
        fuzz::FuzzCheck(R_ReadDatGlyphs(file.data(), length, pointSize), "an exact .dat is read");
    }
    for (const fontGlyph_t& glyph : pointSize.glyphs) {
        fuzz::FuzzCheck(std::memchr(glyph.imageName, 0, sizeof(glyph.imageName)) != nullptr,
                        "image names are terminated");
    }
    fuzz::FuzzCheck(!R_ReadFontdatGlyphs(file.data(), FONTDAT_FILE_SIZE - 1, pointSize) &&
                        !R_ReadDatGlyphs(file.data(), DAT_FILE_SIZE - 1, pointSize),
                    "short files are refused");
    return 0;
}
