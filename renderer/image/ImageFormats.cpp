/*
 * Gives the storage cost of an image format in bits per pixel and its printable name, for size
 * sums, row lengths and listings.
 */
#include "renderer/image/ImageTypes.h"

int R_BitsPerPixel(imageFormat_t format) {
    switch (format) {
        case FMT_NONE:
            return 0;
        case FMT_DXT1:
            return 4;
        case FMT_ALPHA:
        case FMT_LUM8:
        case FMT_INT8:
        case FMT_DXT5:
            return 8;
        case FMT_L8A8:
        case FMT_X16:
        case FMT_RGB565:
            return 16;
        case FMT_RGBA8:
        case FMT_XRGB8:
        case FMT_DEPTH:
        case FMT_Y16_X16:
        case FMT_DEPTH_STENCIL:
            return 32;
    }
    return 0;
}

const char* R_ImageFormatName(imageFormat_t format) {
    static const char* const names[] = {"NONE",  "RGBA8", "XRGB8", "ALPHA", "L8A8",    "LUM8",  "INT8",
                                        "DXT1",  "DXT5",  "DEPTH", "X16",   "Y16_X16", "RGB565"};
    // Formats past FMT_RGB565, such as FMT_DEPTH_STENCIL, have no name here and give null, so
    // callers must test the result.
    if (format < FMT_NONE || format > FMT_RGB565) {
        return nullptr;
    }
    return names[format];
}
