// The JPEG reader over libjpeg. libjpeg reports fatal decoding errors by
// calling the error manager's exit hook, which must not return; here it
// longjmps back to the decoder, which warns and gives no pixels, so a
// corrupt or unsupported file falls back to the placeholder instead
// of ending the program. No C++ object with a destructor lives between the
// setjmp and the libjpeg calls that may jump.

#include <csetjmp>
#include <cstdio>
#include <cstring>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "framework/Common.h"
#include "baselib/file/File.h"
#include "framework/FileSystem.h"
#include "renderer/FrameMemory.h"
#include "renderer/image/ImageFiles.h"
#include "renderer/image/ImageProcess.h"

namespace {

constexpr int JPEG_MESSAGE_BYTES = 2048;
constexpr int JPEG_OUTPUT_COMPONENTS = 4;
// libjpeg may read a little past the data while looking for markers.
constexpr int JPEG_READ_SLACK = 4096;
// A header may promise any size in a few bytes (a flat arithmetic-coded
// image of 2048 x 2048 takes about 200), so the pixels are bounded outright,
// before the buffer is allocated: 8192 x 8192, past what the renderer uploads.
constexpr uint64_t JPEG_MAX_PIXELS = 8192ull * 8192ull;

struct jpegErrorManager {
    jpeg_error_mgr standard;  // first: libjpeg sees only this part
    jmp_buf jumpBack;
    char message[JPEG_MESSAGE_BYTES];
};

void R_JpegErrorExit(j_common_ptr info) {
    auto* manager = reinterpret_cast<jpegErrorManager*>(info->err);
    (*info->err->format_message)(info, manager->message);
    std::longjmp(manager->jumpBack, 1);
}

void R_JpegOutputMessage(j_common_ptr info) {
    char text[JPEG_MESSAGE_BYTES];
    (*info->err->format_message)(info, text);
    common->Printf("%s\n", text);
}

// The part of the decoder between setjmp and the end: plain C state only.
bool DecodeWithLibjpeg(const char* name, jpeg_decompress_struct* info, jpegErrorManager* errors,
                       const uint8_t* data, unsigned long size, uint8_t** pixels, int* width, int* height) {
    if (setjmp(errors->jumpBack) != 0) {
        return false;
    }
    jpeg_mem_src(info, data, size);
    jpeg_read_header(info, TRUE);
    if (info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK) {
        std::snprintf(errors->message, sizeof(errors->message), "CMYK images are not supported");
        return false;
    }
    info->out_color_space = JCS_EXT_RGBX;
    if (static_cast<uint64_t>(info->image_width) * info->image_height > JPEG_MAX_PIXELS) {
        std::snprintf(errors->message, sizeof(errors->message), "%ux%u is too large (%llu pixels at most)",
                      info->image_width, info->image_height, static_cast<unsigned long long>(JPEG_MAX_PIXELS));
        return false;
    }
    jpeg_start_decompress(info);
    if (info->output_components != JPEG_OUTPUT_COMPONENTS) {
        common->DeveloperWarning("JPG %s is unsupported color depth (%d)", name, info->output_components);
        return false;
    }
    *pixels = R_AllocPixels(info->output_width, info->output_height);
    if (*pixels == nullptr) {
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(info->output_width) * JPEG_OUTPUT_COMPONENTS;
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = *pixels + static_cast<size_t>(info->output_scanline) * rowBytes;
        jpeg_read_scanlines(info, &row, 1);
    }
    jpeg_finish_decompress(info);
    *width = static_cast<int>(info->output_width);
    *height = static_cast<int>(info->output_height);
    return true;
}

}  // namespace

bool R_DecodeJPG(const char* name, const uint8_t* data, int64_t size, uint8_t** pic, int* width, int* height) {
    *pic = nullptr;
    jpeg_decompress_struct info;
    jpegErrorManager errors;
    info.err = jpeg_std_error(&errors.standard);
    errors.standard.error_exit = R_JpegErrorExit;
    errors.standard.output_message = R_JpegOutputMessage;
    errors.message[0] = '\0';
    jpeg_create_decompress(&info);
    uint8_t* pixels = nullptr;
    int w = 0;
    int h = 0;
    const bool decoded =
        DecodeWithLibjpeg(name, &info, &errors, data, static_cast<unsigned long>(size), &pixels, &w, &h);
    jpeg_destroy_decompress(&info);
    if (!decoded) {
        R_StaticFree(pixels);
        if (errors.message[0] != '\0') {
            common->Warning("LoadJPG( %s ): %s", name, errors.message);
        }
        return false;
    }
    for (size_t i = 0; i < static_cast<size_t>(w) * h; i++) {
        pixels[i * 4 + 3] = 255;
    }
    *pic = pixels;
    *width = w;
    *height = h;
    return true;
}

void LoadJPG(const char* name, uint8_t** pic, int* width, int* height, long long* timestamp) {
    zkFile* file = fileSystem->OpenFileRead(name);
    if (file == nullptr) {
        return;
    }
    if (timestamp != nullptr) {
        *timestamp = file->Timestamp();
    }
    if (pic == nullptr) {
        fileSystem->CloseFile(file);
        return;
    }
    const int length = file->Length();
    // Zero-filled slack after the data for libjpeg's marker search.
    uint8_t* buffer = static_cast<uint8_t*>(R_ClearedStaticAlloc(length + JPEG_READ_SLACK));
    const int read = file->Read(buffer, length);
    fileSystem->CloseFile(file);
    int w = 0;
    int h = 0;
    R_DecodeJPG(name, buffer, read > 0 ? read : 0, pic, &w, &h);
    R_StaticFree(buffer);
    if (width != nullptr) {
        *width = w;
    }
    if (height != nullptr) {
        *height = h;
    }
}
