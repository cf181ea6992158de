// The image file readers on untrusted bytes: TGA, JPEG and DDS decoding and
// the binary image cache. A reader either refuses the input (no pixels, the
// host's recoverable error, or a cache it will not use) or returns pixels of
// the size it reports; reading never goes past the input.
//
// FUZZ_READER chooses the reader: 1 TGA, 2 JPEG, 3 DDS, 4 .bimage. The
// .bimage input starts with 8 bytes of source timestamp the cache is read
// against.
//
// JPEG and DDS inputs start with a mode byte. Even: the rest is the file.
// Odd: the rest describes a valid file that the target writes itself and
// then damages, so every such input reaches the decoder proper. Without
// it the JPEG target stalls at the first marker: libjpeg is not built with
// coverage, so the fuzzer cannot learn the format's structure from it.
//   DDS: width and height bytes (1 to 64 each), a flags byte (bit 0: DXT5,
//     bit 1: one block short), then the block data, repeated as needed.
//   JPEG: width and height bytes (1 to 64 each), a flags byte (bit 0: grey,
//     bit 1: progressive), a quality byte, a damage count byte (up to 16),
//     that many (offset byte, offset byte, value byte) triples written over
//     the encoded file, then the pixel bytes, repeated as needed.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <jpeglib.h>

#include "baselib/core/Exception.h"
#include "framework/Common.h"
#include "framework/FileSystem.h"
#include "renderer/FrameMemory.h"
#include "renderer/image/BinaryImage.h"
#include "renderer/image/ImageFiles.h"
#define FUZZ_OWN_START
#include "tests/fuzz/FuzzSupport.h"

namespace {

void CheckPixels(uint8_t* pixels, int width, int height) {
    if (pixels == nullptr) {
        return;
    }
    fuzz::FuzzCheck(width > 0 && height > 0, "pixels with a size");
    // Touch the last byte: ASan reports a buffer smaller than the size.
    volatile uint8_t last = pixels[static_cast<size_t>(width) * height * 4 - 1];
    (void)last;
    R_StaticFree(pixels);
}

constexpr int BUILT_MAX_SIDE = 64;
constexpr int DXT_BLOCK_SIDE = 4;
constexpr int MAX_DAMAGES = 16;

// Bytes of the input repeated (zeros when it has none) to the count.
std::string Repeated(const std::string& bytes, size_t count) {
    std::string out(count, '\0');
    for (size_t i = 0; i < count && !bytes.empty(); i++) {
        out[i] = bytes[i % bytes.size()];
    }
    return out;
}

std::string BuiltDDS(fuzz::Input& input) {
    const int width = 1 + input.Byte() % BUILT_MAX_SIDE;
    const int height = 1 + input.Byte() % BUILT_MAX_SIDE;
    const uint8_t flags = input.Byte();
    const bool dxt5 = (flags & 1) != 0;
    const size_t blocks = static_cast<size_t>((width + DXT_BLOCK_SIDE - 1) / DXT_BLOCK_SIDE) *
                          static_cast<size_t>((height + DXT_BLOCK_SIDE - 1) / DXT_BLOCK_SIDE);
    const size_t blockBytes = dxt5 ? 16 : 8;
    const size_t dataBytes = blocks * blockBytes - ((flags & 2) != 0 ? blockBytes : 0);
    std::string file(128, '\0');
    file.replace(0, 4, "DDS ");
    const auto put = [&file](int offset, uint32_t value) {
        for (int i = 0; i < 4; i++) {
            file[static_cast<size_t>(offset + i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
        }
    };
    put(4, 124);
    put(12, static_cast<uint32_t>(height));
    put(16, static_cast<uint32_t>(width));
    put(80, 4);
    file.replace(84, 4, dxt5 ? "DXT5" : "DXT1");
    return file + Repeated(input.Rest(), dataBytes);
}

std::string EncodeJPG(int width, int height, bool grey, bool progressive, int quality, const std::string& pixels) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive) {
        jpeg_simple_progression(&info);
    }
    jpeg_start_compress(&info, TRUE);
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(info.input_components);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<char*>(pixels.data() + info.next_scanline * rowBytes));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string file(reinterpret_cast<const char*>(out), size);
    std::free(out);
    return file;
}

std::string BuiltJPG(fuzz::Input& input) {
    const int width = 1 + input.Byte() % BUILT_MAX_SIDE;
    const int height = 1 + input.Byte() % BUILT_MAX_SIDE;
    const uint8_t flags = input.Byte();
    const int quality = 1 + input.Byte() % 100;
    const int damages = input.Byte() % (MAX_DAMAGES + 1);
    uint32_t damage[MAX_DAMAGES][2] = {};
    for (int i = 0; i < damages; i++) {
        damage[i][0] = input.Byte() | (static_cast<uint32_t>(input.Byte()) << 8);
        damage[i][1] = input.Byte();
    }
    const bool grey = (flags & 1) != 0;
    const size_t pixelBytes = static_cast<size_t>(width) * static_cast<size_t>(height) * (grey ? 1 : 3);
    std::string file = EncodeJPG(width, height, grey, (flags & 2) != 0, quality, Repeated(input.Rest(), pixelBytes));
    for (int i = 0; i < damages; i++) {
        file[damage[i][0] % file.size()] = static_cast<char>(damage[i][1]);
    }
    return file;
}

void RunBinaryImage(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    long long sourceTime = input.Word();
    sourceTime |= static_cast<long long>(input.Word()) << 32;
    const std::string rest(reinterpret_cast<const char*>(data) + std::min<size_t>(size, 8),
                           size - std::min<size_t>(size, 8));
    TestHost().fileSystem.AddFile(zkBinaryImage::GeneratedFileName("fuzz#__0200"), rest);
    zkBinaryImage image("fuzz#__0200");
    if (image.LoadGeneratedFile(sourceTime) == FILE_NOT_FOUND_TIMESTAMP) {
        return;
    }
    const int faces = image.Header().textureType == IT_CUBE ? 6 : 1;
    fuzz::FuzzCheck(image.Levels().size() == static_cast<size_t>(image.Header().levels) * faces, "level count");
    for (const binaryImageLevel_t& level : image.Levels()) {
        fuzz::FuzzCheck(level.data.size() == static_cast<size_t>(level.dataSize), "level data size");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Start();
    fileSystem = &TestHost().fileSystem;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ResetHost();
    TestHost().fileSystem.Clear();
    uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    try {
        switch (FUZZ_READER) {
            case 1:
                R_DecodeTGA("fuzz.tga", data, static_cast<int64_t>(size), &pixels, &width, &height);
                break;
            case 2:
            case 3: {
                fuzz::Input input(data, size);
                const bool built = (input.Byte() & 1) != 0;
                const std::string file = !built ? input.Rest() : FUZZ_READER == 2 ? BuiltJPG(input) : BuiltDDS(input);
                // Zero slack after the data, as the file loader gives libjpeg.
                std::string buffer = file + std::string(16, '\0');
                const auto* bytes = reinterpret_cast<const uint8_t*>(buffer.data());
                if (FUZZ_READER == 2) {
                    R_DecodeJPG("fuzz.jpg", bytes, static_cast<int64_t>(file.size()), &pixels, &width, &height);
                } else {
                    R_DecodeDDS(bytes, static_cast<int64_t>(file.size()), &pixels, &width, &height);
                }
                break;
            }
            default:
                RunBinaryImage(data, size);
                break;
        }
    } catch (const zkException&) {
        fuzz::FuzzCheck(pixels == nullptr, "no pixels after an error");
    }
    CheckPixels(pixels, width, height);
    return 0;
}
