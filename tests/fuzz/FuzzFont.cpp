// Both font file readers on untrusted bytes. The input is cut or padded with
// zeros to the format's exact length (any other length is refused at once):
// the first byte chooses the reader (even: ".fontdat", odd: ".dat"), the
// rest is the file. Every glyph must come out with a terminated image name,
// and the ".fontdat" bottom must be the rounded top minus the rounded height.
//
// The file is then registered as all three sizes of a font through the
// render system, as the GUI loads fonts: from the file system, with every
// glyph's material found by the image name the file gives (".dat") or by
// the font's name (".fontdat"). The readers alone are a few straight loops;
// the names are where the file's bytes reach further code.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <cstdio>

#include "engine/main/EngineDeclTypes.h"
#include "renderer/RegisteredFont.h"
#include "renderer/font/FontFiles.h"
#include "tests/fuzz/FuzzModelSupport.h"

namespace {

constexpr int POINT_SIZES[FONT_SIZE_COUNT] = {12, 24, 48};

void RegisterAllSizes(const std::vector<uint8_t>& file, bool fontdat) {
    TestHost().fileSystem.Clear();
    for (int pointSize : POINT_SIZES) {
        char path[64];
        std::snprintf(path, sizeof(path), fontdat ? "fonts/fuzz_%i.fontdat" : "fonts/fuzz/fontImage_%i.dat",
                      pointSize);
        TestHost().fileSystem.AddFile(path, std::string(file.begin(), file.end()));
    }
    static registeredFont_t font;
    fuzz::FuzzCheck(renderSystemLocal.RegisterFont("fonts/fuzz", font), "an exact file registers");
    for (const fontPointSize_t& size : font.sizes) {
        fuzz::FuzzCheck(std::memchr(size.name, 0, sizeof(size.name)) != nullptr, "size names are terminated");
        for (const fontGlyph_t& glyph : size.glyphs) {
            fuzz::FuzzCheck(glyph.material != nullptr, "every glyph has a material");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartModels(nullptr);
    declManagerLocal.Shutdown();
    return 0;
}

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
    fuzz::ResetHost();
    InstallEngineDeclTypes();
    declManagerLocal.Init();
    renderSystemLocal.fallbackMaterial = declManager->FindMaterial("_default", true);
    fuzz::RunRefusable([&] { RegisterAllSizes(file, fontdat); });
    renderSystemLocal.fallbackMaterial = nullptr;
    declManagerLocal.Shutdown();
    return 0;
}
