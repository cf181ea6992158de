/*
 * Keeps a picture as a row-major array of float colours and turns it into TGA bytes on disk.
 * Drawing works on floats of any range; they are clamped and rounded to bytes only while writing.
 * WriteTga checks the size and hands over to WriteDataTga, which builds the file in memory and
 * passes it to WriteDataFile.
 */
#include "data/generator/Image.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

uint8_t ToByte(float v) {
    const float clamped = std::clamp(v, 0.0f, 1.0f);
    // Rounds to the nearest step instead of cutting off: 0.5 gives 127.5 and so 128.
    return static_cast<uint8_t>(std::lround(clamped * 255.0f));
}

// A power of two has one bit set, so clearing the lowest leaves 0: 64 & 63 is 0, but 96 & 95 is
// 64. The lower bound keeps out 0, which would pass the bit test.
bool IsAllowedSize(int size) { return size >= 1 && size <= 256 && (size & (size - 1)) == 0; }

}  // namespace

zkDataImage::zkDataImage(int width, int height) : width(width), height(height), pixels(width * height) {}

void zkDataImage::Set(int x, int y, const zkDataColor& c) {
    if (x >= 0 && y >= 0 && x < width && y < height) {
        pixels[y * width + x] = c;
    }
}

// Unlike Set, this does not check the position: x and y must lie inside the picture.
zkDataColor zkDataImage::Get(int x, int y) const { return pixels[y * width + x]; }

void zkDataImage::Fill(const zkDataColor& c) { std::fill(pixels.begin(), pixels.end(), c); }

void zkDataImage::BlendRect(int x0, int y0, int x1, int y1, const zkDataColor& c) {
    for (int y = std::max(y0, 0); y < std::min(y1, height); y++) {
        for (int x = std::max(x0, 0); x < std::min(x1, width); x++) {
            zkDataColor& p = pixels[y * width + x];
            p.r += (c.r - p.r) * c.a;
            p.g += (c.g - p.g) * c.a;
            p.b += (c.b - p.b) * c.a;
            // Coverage adds up: 0.5 over 0.5 gives 0.75, and an opaque texel stays opaque.
            p.a = c.a + p.a * (1.0f - c.a);
        }
    }
}

bool zkDataImage::WriteTga(const std::string& path, bool withAlpha) const {
    if (!IsAllowedSize(width) || !IsAllowedSize(height)) {
        return false;
    }
    return WriteDataTga(path, withAlpha);
}

bool zkDataImage::WriteDataTga(const std::string& path, bool withAlpha) const {
    const int bytesPerPixel = withAlpha ? 4 : 3;
    std::vector<uint8_t> out(18, 0);
    out[2] = 2;  // uncompressed true colour
    // Sizes are 16 bits, low byte first: 256 is stored as 0, 1.
    out[12] = static_cast<uint8_t>(width & 0xff);
    out[13] = static_cast<uint8_t>(width >> 8);
    out[14] = static_cast<uint8_t>(height & 0xff);
    out[15] = static_cast<uint8_t>(height >> 8);
    out[16] = static_cast<uint8_t>(bytesPerPixel * 8);
    out[17] = static_cast<uint8_t>(0x20 | (withAlpha ? 8 : 0));  // top row first, alpha bits
    out.reserve(out.size() + pixels.size() * bytesPerPixel);
    for (const zkDataColor& p : pixels) {
        // TGA stores blue first.
        out.push_back(ToByte(p.b));
        out.push_back(ToByte(p.g));
        out.push_back(ToByte(p.r));
        if (withAlpha) {
            out.push_back(ToByte(p.a));
        }
    }
    return WriteDataFile(path, out);
}

bool WriteDataFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::error_code error;
    // A failure here is not reported by itself; the file then fails to open, and the stream's
    // state makes the result false.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}
