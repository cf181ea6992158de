#ifndef RENDERER_TGAWRITER_H
#define RENDERER_TGAWRITER_H

// Writes RGBA pixels as an uncompressed 32-bit TGA file through the file
// system (the image layer's writer, until that layer exists).

#include <cstdint>

void R_WriteTGAFile(const char* name, const uint8_t* rgba, int width, int height, bool flipVertical,
                    const char* basePath);

#endif
