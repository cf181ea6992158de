// The image file readers on untrusted bytes: TGA, JPEG and DDS decoding and
// the binary image cache. A reader either refuses the input (no pixels, the
// host's recoverable error, or a cache it will not use) or returns pixels of
// the size it reports; reading never goes past the input.
//
// FUZZ_READER chooses the reader: 1 TGA, 2 JPEG, 3 DDS, 4 .bimage. The
// .bimage input starts with 8 bytes of source timestamp the cache is read
// against.

#include <cstdint>
#include <cstring>
#include <string>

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
                R_DecodeJPG("fuzz.jpg", data, static_cast<int64_t>(size), &pixels, &width, &height);
                break;
            case 3:
                R_DecodeDDS(data, static_cast<int64_t>(size), &pixels, &width, &height);
                break;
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
