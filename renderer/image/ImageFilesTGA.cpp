// The TGA reader: uncompressed true colour and grey, and run-length true
// colour.

#include <cstring>

#include "framework/Common.h"
#include "framework/FileSystem.h"
#include "renderer/FrameMemory.h"
#include "renderer/TgaWriter.h"
#include "renderer/image/ImageFiles.h"
#include "renderer/image/ImageProcess.h"

namespace {

constexpr int TGA_GREY = 3;
constexpr int TGA_RLE_TRUE_COLOUR = 10;
constexpr int RLE_REPEAT_BIT = 0x80;
constexpr int RLE_COUNT_MASK = 0x7F;
// A run-length packet of at least two bytes gives at most 128 pixels.
constexpr int64_t RLE_MAX_PIXELS_PER_BYTE = 64;

struct tgaHeader {
    int identifierLength;
    int colorMapType;
    int imageType;
    int width;
    int height;
    int pixelSize;
    int attributes;
};

tgaHeader ParseHeader(const uint8_t* p) {
    tgaHeader h;
    h.identifierLength = p[0];
    h.colorMapType = p[1];
    h.imageType = p[2];
    h.width = p[12] | p[13] << 8;
    h.height = p[14] | p[15] << 8;
    h.pixelSize = p[16];
    h.attributes = p[17];
    return h;
}

// A row of source pixels into RGBA, the pixel size chosen once per row.
void ReadRow(const uint8_t* in, int pixelSize, int count, uint8_t* out) {
    switch (pixelSize) {
        case 8:
            for (int i = 0; i < count; i++, in++, out += 4) {
                out[0] = out[1] = out[2] = in[0];
                out[3] = 255;
            }
            break;
        case 24:
            for (int i = 0; i < count; i++, in += 3, out += 4) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                out[3] = 255;
            }
            break;
        default:
            for (int i = 0; i < count; i++, in += 4, out += 4) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                out[3] = in[3];
            }
            break;
    }
}

// Rows arrive bottom row first: the first row read fills the last output row.
uint8_t* OutputPixel(uint8_t* pixels, const tgaHeader& h, int64_t index) {
    const int64_t row = index / h.width;
    const int64_t column = index % h.width;
    return pixels + ((h.height - 1 - row) * h.width + column) * 4;
}

void DecodeUncompressed(const tgaHeader& h, const uint8_t* in, uint8_t* pixels) {
    const int64_t rowBytes = static_cast<int64_t>(h.width) * (h.pixelSize / 8);
    for (int64_t row = 0; row < h.height; row++) {
        ReadRow(in + row * rowBytes, h.pixelSize, h.width, pixels + (h.height - 1 - row) * h.width * 4);
    }
}

// Packets may run over row ends. False when the file ends before the image
// is full or a packet runs past its last pixel: such a file is refused
// rather than shown (and cached) half read.
bool DecodeRunLength(const tgaHeader& h, const uint8_t* in, const uint8_t* end, uint8_t* pixels) {
    const int bytesPerPixel = h.pixelSize / 8;
    const int64_t count = static_cast<int64_t>(h.width) * h.height;
    int64_t done = 0;
    while (done < count) {
        if (in >= end) {
            return false;
        }
        const int packet = *in++;
        const int64_t run = (packet & RLE_COUNT_MASK) + 1;
        if (run > count - done) {
            return false;
        }
        if (packet & RLE_REPEAT_BIT) {
            if (end - in < bytesPerPixel) {
                return false;
            }
            uint8_t value[4];
            ReadRow(in, h.pixelSize, 1, value);
            in += bytesPerPixel;
            for (int64_t k = 0; k < run; k++) {
                std::memcpy(OutputPixel(pixels, h, done++), value, 4);
            }
        } else {
            if (end - in < run * bytesPerPixel) {
                return false;
            }
            for (int64_t k = 0; k < run; k++) {
                ReadRow(in, h.pixelSize, 1, OutputPixel(pixels, h, done++));
                in += bytesPerPixel;
            }
        }
    }
    return true;
}

// A broken picture is a warning: the caller falls back to the next format
// and at last to the default image, as for a broken JPEG.
bool Refuse(const char* name, const char* problem) {
    common->Warning("LoadTGA( %s ): %s", name, problem);
    return false;
}

}  // namespace

bool R_DecodeTGA(const char* name, const uint8_t* data, int64_t size, uint8_t** pic, int* width, int* height) {
    *pic = nullptr;
    if (size < TGA_HEADER_BYTES) {
        return Refuse(name, "incomplete file");
    }
    const tgaHeader h = ParseHeader(data);
    if (h.imageType != TGA_TRUE_COLOUR && h.imageType != TGA_GREY && h.imageType != TGA_RLE_TRUE_COLOUR) {
        return Refuse(name, "Only type 2 (RGB), 3 (gray), and 10 (RGB) TGA images supported");
    }
    if (h.colorMapType != 0) {
        return Refuse(name, "colormaps not supported");
    }
    if (h.imageType != TGA_GREY && h.pixelSize != 24 && h.pixelSize != 32) {
        return Refuse(name, "Only 32 or 24 bit images supported (no colormaps)");
    }
    if (h.pixelSize != 8 && h.pixelSize != 24 && h.pixelSize != 32) {
        common->Warning("LoadTGA( %s ): illegal pixel_size '%d'", name, h.pixelSize);
        return false;
    }
    const int64_t dataStart = TGA_HEADER_BYTES + h.identifierLength;
    const int64_t available = size - dataStart;
    const int64_t pixelCount = static_cast<int64_t>(h.width) * h.height;
    const bool runLength = h.imageType == TGA_RLE_TRUE_COLOUR;
    if (available < 0 || (!runLength && available < pixelCount * h.pixelSize / 8) ||
        (runLength && pixelCount > available * RLE_MAX_PIXELS_PER_BYTE + RLE_COUNT_MASK + 1)) {
        return Refuse(name, "incomplete file");
    }
    if (pixelCount == 0) {
        return false;
    }
    uint8_t* pixels = R_AllocPixels(h.width, h.height);
    if (pixels == nullptr) {
        return Refuse(name, "too large to hold");
    }
    std::memset(pixels, 0, static_cast<size_t>(pixelCount) * 4);
    if (runLength) {
        if (!DecodeRunLength(h, data + dataStart, data + size, pixels)) {
            R_StaticFree(pixels);
            return Refuse(name, "run-length data does not fill the image exactly");
        }
    } else {
        DecodeUncompressed(h, data + dataStart, pixels);
    }
    if (h.attributes & TGA_TOP_LEFT_ORIGIN) {
        R_FlipVertical(pixels, h.width, h.height);
    }
    *pic = pixels;
    // The size only comes with pixels: a cube map must not take a face it
    // could not read for one of the right size.
    *width = h.width;
    *height = h.height;
    return true;
}

void LoadTGA(const char* name, uint8_t** pic, int* width, int* height, long long* timestamp) {
    if (pic == nullptr) {
        fileSystem->ReadFile(name, nullptr, timestamp);
        return;
    }
    void* buffer = nullptr;
    const int size = fileSystem->ReadFile(name, &buffer, timestamp);
    if (buffer == nullptr) {
        return;
    }
    struct freeOnExit {
        void* buffer;
        ~freeOnExit() { fileSystem->FreeFile(buffer); }
    } release{buffer};
    int w = 0;
    int h = 0;
    R_DecodeTGA(name, static_cast<const uint8_t*>(buffer), size, pic, &w, &h);
    if (width != nullptr) {
        *width = w;
    }
    if (height != nullptr) {
        *height = h;
    }
}
