// Fonts for the GUI system: three point sizes, each from a ".fontdat" file
// when one of the exact length exists, else from the older ".dat" file.

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "framework/FileSystem.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/font/FontFiles.h"
#include "renderer/material/Material.h"

namespace {

// The position in this list is also the index into the font's sizes and sizeMaxima.
constexpr int POINT_SIZES[FONT_SIZE_COUNT] = {12, 24, 48};
constexpr int DESIGN_POINT_SIZE = 48;
constexpr int FONT_PATH_LENGTH = 1024;

// Glyph materials draw before everything else of the GUI; a missing one is
// created as a default material, so a glyph never lacks one.
const zkMaterial* GlyphMaterial(const char* name) {
    const zkMaterial* material = declManager->FindMaterial(name, true);
    if (material == nullptr) {
        material = renderSystemLocal.fallbackMaterial;
    }
    if (material != nullptr) {
        if (material->base != nullptr) {
            material->base->EnsureParsed();
        }
        // This changes the found material itself, not a copy, so everything else that uses it sees
        // the new sort as well, and the same holds for the fallback material.
        const_cast<zkMaterial*>(material)->sort = zkMaterial::SORT_GUI;
    }
    return material;
}

// Keeps what fits of the name, always terminated.
void CopyName(char* to, int capacity, const char* from) {
    // The capacity must be at least 1 to leave room for the terminator. A capacity of 4 turns
    // "abcdef" into "abc".
    const size_t length = std::min(std::strlen(from), static_cast<size_t>(capacity - 1));
    std::memcpy(to, from, length);
    to[length] = '\0';
}

// The whole file when it exists with exactly the expected length.
class zkFontFile {
public:
    zkFontFile(const char* path, int expectedLength) {
        // Passing no buffer asks for the length only, so a file of another size is never loaded.
        if (fileSystem->ReadFile(path, nullptr) == expectedLength) {
            length = fileSystem->ReadFile(path, &buffer);
        }
    }
    // Releases the file on every way out of a loader, after a failed decode too. Copying is
    // deleted because two owners would free the same buffer twice.
    ~zkFontFile() {
        if (buffer != nullptr) {
            fileSystem->FreeFile(buffer);
        }
    }
    zkFontFile(const zkFontFile&) = delete;
    zkFontFile& operator=(const zkFontFile&) = delete;

    const uint8_t* Data() const { return static_cast<const uint8_t*>(buffer); }
    int Length() const { return length; }
    bool Exists() const { return buffer != nullptr; }

private:
    void* buffer = nullptr;
    int length = -1;
};

bool LoadFontdatSize(const char* fontPath, int pointSize, fontPointSize_t& size) {
    char path[FONT_PATH_LENGTH];
    std::snprintf(path, sizeof(path), "%s_%i.fontdat", fontPath, pointSize);
    // The name is set before the file is tried; if this format fails, LoadDatSize overwrites it.
    CopyName(size.name, FONT_NAME_LENGTH, path);
    const zkFontFile file(path, FONTDAT_FILE_SIZE);
    if (!file.Exists() || !R_ReadFontdatGlyphs(file.Data(), file.Length(), size)) {
        return false;
    }
    char materialName[FONT_PATH_LENGTH];
    std::snprintf(materialName, sizeof(materialName), "%s_%i", fontPath, pointSize);
    // All glyphs of this format share one material, so a single lookup before the loop is enough.
    const zkMaterial* material = GlyphMaterial(materialName);
    for (fontGlyph_t& glyph : size.glyphs) {
        glyph.material = material;
        CopyName(glyph.imageName, FONT_GLYPH_NAME_LENGTH, materialName);
    }
    // Brings every size to the 48 point design: 12 gives a scale of 4, 24 gives 2 and 48 gives 1.
    size.glyphScale = static_cast<float>(DESIGN_POINT_SIZE) / static_cast<float>(pointSize);
    return true;
}

bool LoadDatSize(const char* fontPath, int pointSize, fontPointSize_t& size) {
    char path[FONT_PATH_LENGTH];
    std::snprintf(path, sizeof(path), "%s/fontImage_%i.dat", fontPath, pointSize);
    CopyName(size.name, FONT_NAME_LENGTH, path);
    const zkFontFile file(path, DAT_FILE_SIZE);
    if (!file.Exists() || !R_ReadDatGlyphs(file.Data(), file.Length(), size)) {
        // Only this loader warns, as it is the last one tried; a missing ".fontdat" file passes
        // silently.
        common->Warning("RegisterFont: couldn't find font: '%s'", path);
        return false;
    }
    for (fontGlyph_t& glyph : size.glyphs) {
        char materialName[FONT_PATH_LENGTH];
        // Each glyph names its own image here, so the lookup has to follow the decoding that fills
        // imageName.
        std::snprintf(materialName, sizeof(materialName), "%s/%s", fontPath, glyph.imageName);
        glyph.material = GlyphMaterial(materialName);
    }
    return true;
}

// Keeps the greatest height in entry 0 and the greatest advance in entry 1, in the file's units
// without glyphScale. Both start from the caller's zeros, so negative metrics never count.
void RecordMaxima(const fontPointSize_t& size, int maxima[2]) {
    for (const fontGlyph_t& glyph : size.glyphs) {
        maxima[0] = std::max(maxima[0], glyph.height);
        maxima[1] = std::max(maxima[1], glyph.advance);
    }
}

}  // namespace

bool zkRenderSystemLocal::RegisterFont(const char* fontPath, registeredFont_t& font) {
    // Gives the maxima their starting zeros and leaves sizes that are never reached empty.
    std::memset(static_cast<void*>(&font), 0, sizeof(font));
    if (fontPath == nullptr) {
        return false;
    }
    for (int index = 0; index < FONT_SIZE_COUNT; index++) {
        fontPointSize_t& size = font.sizes[index];
        // The older format is tried only when the first one fails. One size missing in both ends
        // the whole registration: without 24, the 12 point size stays filled and 48 stays zero,
        // and the caller gets false.
        if (!LoadFontdatSize(fontPath, POINT_SIZES[index], size) &&
            !LoadDatSize(fontPath, POINT_SIZES[index], size)) {
            return false;
        }
        RecordMaxima(size, font.sizeMaxima[index]);
    }
    return true;
}
