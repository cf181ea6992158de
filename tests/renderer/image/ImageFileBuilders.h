/*
 * Builds TGA, DDS and JPEG files as byte strings, so that a test can put an image in the in-memory
 * file system without a file on disk. The TGA and DDS builders write raw header bytes, low byte
 * first, and append the caller's body unchecked, so a body that disagrees with its header is
 * possible. The JPEG builder runs the real libjpeg encoder instead.
 */
#ifndef TESTS_RENDERER_IMAGE_IMAGEFILEBUILDERS_H
#define TESTS_RENDERER_IMAGE_IMAGEFILEBUILDERS_H

// Small image files built in memory for the reader tests.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

// An 18-byte TGA header followed by `body`.
inline std::string MakeTGA(int type, int width, int height, int pixelSize, int attributes, const std::string& body,
                           int colorMapType = 0) {
    std::string file(18, '\0');
    file[1] = static_cast<char>(colorMapType);
    // Sides are stored as 16 bits, low byte first: a width of 300 becomes 0x2C, 0x01. Larger
    // values lose their upper bits.
    file[2] = static_cast<char>(type);
    file[12] = static_cast<char>(width & 0xFF);
    file[13] = static_cast<char>(width >> 8);
    file[14] = static_cast<char>(height & 0xFF);
    file[15] = static_cast<char>(height >> 8);
    file[16] = static_cast<char>(pixelSize);
    file[17] = static_cast<char>(attributes);
    return file + body;
}

// BGR bytes of RGB pixels.
inline std::string BGR(const std::vector<uint8_t>& rgb) {
    std::string out;
    // Stops at the last whole triple, so one or two leftover bytes are dropped.
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        out += static_cast<char>(rgb[i + 2]);
        out += static_cast<char>(rgb[i + 1]);
        out += static_cast<char>(rgb[i]);
    }
    return out;
}

// A 128-byte DDS header of the four-character code, then `blocks`.
inline std::string MakeDDS(int width, int height, const char* fourCC, const std::string& blocks) {
    std::string file(128, '\0');
    file.replace(0, 4, "DDS ");
    auto put = [&file](int offset, uint32_t value) {
        for (int i = 0; i < 4; i++) {
            file[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    };
    put(4, 124);
    put(12, static_cast<uint32_t>(height));
    put(16, static_cast<uint32_t>(width));
    put(80, 4);
    // The string is inserted whole, so it must be exactly four characters long or the header stops
    // being 128 bytes.
    file.replace(84, 4, fourCC);
    return file + blocks;
}

// A JPEG of RGB pixels (or CMYK, four bytes a pixel) through libjpeg
// itself: baseline, or arithmetic-coded.
inline std::string MakeJPG(int width, int height, const std::vector<uint8_t>& rgb, bool arithmetic = false,
                           bool cmyk = false) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null buffer and size zero libjpeg allocates the output itself. Destroying the
    // compressor does not release it, hence the free() after the copy.
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    const int components = cmyk ? 4 : 3;
    info.input_components = components;
    info.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    // Reads in_color_space, so that must be set first; quality and arith_code come after because
    // the defaults overwrite them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    info.arith_code = arithmetic ? TRUE : FALSE;
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(&rgb[static_cast<size_t>(info.next_scanline) * width * components]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string file(reinterpret_cast<char*>(out), size);
    free(out);
    return file;
}

#endif
