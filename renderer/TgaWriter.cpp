#include "renderer/TgaWriter.h"

#include <vector>

#include "framework/FileSystem.h"

namespace {

constexpr uint8_t TGA_BITS_PER_PIXEL = 32;

}  // namespace

void R_WriteTGAFile(const char* name, const uint8_t* rgba, int width, int height, bool flipVertical,
                    const char* basePath) {
    const size_t pixelBytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    std::vector<uint8_t> file(TGA_HEADER_BYTES + pixelBytes, 0);
    file[2] = TGA_TRUE_COLOUR;
    file[12] = static_cast<uint8_t>(width & 0xff);
    file[13] = static_cast<uint8_t>(width >> 8);
    file[14] = static_cast<uint8_t>(height & 0xff);
    file[15] = static_cast<uint8_t>(height >> 8);
    file[16] = TGA_BITS_PER_PIXEL;
    // Rows arrive top to bottom unless the caller marks them bottom to top,
    // which is TGA's default order; the byte holds nothing but the origin.
    file[17] = flipVertical ? 0 : TGA_TOP_LEFT_ORIGIN;
    uint8_t* out = file.data() + TGA_HEADER_BYTES;
    for (size_t i = 0; i < pixelBytes; i += 4) {
        out[i + 0] = rgba[i + 2];
        out[i + 1] = rgba[i + 1];
        out[i + 2] = rgba[i + 0];
        out[i + 3] = rgba[i + 3];
    }
    fileSystem->WriteFile(name, file.data(), static_cast<int>(file.size()), basePath);
}
