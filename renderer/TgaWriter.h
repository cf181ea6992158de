#ifndef RENDERER_TGAWRITER_H
#define RENDERER_TGAWRITER_H

// The TGA file layout the image loader, the screenshots and the writer
// share, and the writer of RGBA pixels as an uncompressed 32-bit TGA file
// through the file system.

#include <cstdint>

constexpr int TGA_HEADER_BYTES = 18;
// Image type byte: uncompressed true colour.
constexpr uint8_t TGA_TRUE_COLOUR = 2;
// Attribute bit: the first row stored is the top one.
constexpr uint8_t TGA_TOP_LEFT_ORIGIN = 0x20;

void R_WriteTGAFile(const char* name, const uint8_t* rgba, int width, int height, bool flipVertical,
                    const char* basePath);

#endif
