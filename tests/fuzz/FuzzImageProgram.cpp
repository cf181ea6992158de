// Image programs on untrusted text. The text is run twice: once as the
// material parser does (canonical text from a lexer, no file touched), and
// once with pixels over three small image files ("a" 4 x 4, "b" 2 x 8,
// "c" 3 x 5, all TGA). A run either fails with no pixels or gives pixels of
// the size it reports, stamped with one of the files' times.
//
// Input: the program text, up to its first 0 byte.

#include <cstdint>
#include <cstring>
#include <string>

#include "baselib/parse/Lexer.h"
#include "framework/FileSystem.h"
#include "renderer/FrameMemory.h"
#include "renderer/image/ImageProgram.h"
#define FUZZ_OWN_START
#include "tests/fuzz/FuzzSupport.h"

namespace {

constexpr int PROGRAM_LEXER_FLAGS = LexFlag_ErrorsAsWarnings | LexFlag_NoStringConcat | LexFlag_AllowPathNames;

// A 32-bit TGA whose pixels count up from the seed.
std::string CountingTGA(int width, int height, int seed) {
    std::string file(18, '\0');
    file[2] = 2;
    file[12] = static_cast<char>(width);
    file[14] = static_cast<char>(height);
    file[16] = 32;
    for (int i = 0; i < width * height * 4; i++) {
        file += static_cast<char>(seed + i * 37);
    }
    return file;
}

void AddSourceFiles() {
    TestHost().fileSystem.AddFile("a.tga", CountingTGA(4, 4, 1), 10);
    TestHost().fileSystem.AddFile("b.tga", CountingTGA(2, 8, 90), 20);
    TestHost().fileSystem.AddFile("c.tga", CountingTGA(3, 5, 200), 30);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Start();
    fileSystem = &TestHost().fileSystem;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::UpToNul(std::string(reinterpret_cast<const char*>(data), size));
    fuzz::ResetHost();
    TestHost().fileSystem.Clear();
    AddSourceFiles();
    fuzz::RunRefusable([&] {
        const std::string followed = text + " \x01";
        zkLexer lexer(followed.c_str(), static_cast<int>(followed.size()), "fuzz", PROGRAM_LEXER_FLAGS);
        const char* canonical = ImageProgram_CanonicalText(lexer);
        fuzz::FuzzCheck(std::strlen(canonical) < 256, "canonical text within its buffer");
    });
    fuzz::RunRefusable([&] {
        uint8_t* pixels = nullptr;
        int width = 0;
        int height = 0;
        long long timestamp = 0;
        imageUsage_t usage = IU_DEFAULT;
        ImageProgram_Load(text.c_str(), &pixels, &width, &height, &timestamp, &usage);
        if (pixels != nullptr) {
            fuzz::FuzzCheck(width > 0 && height > 0, "pixels with a size");
            volatile uint8_t last = pixels[static_cast<size_t>(width) * height * 4 - 1];
            (void)last;
            fuzz::FuzzCheck(timestamp >= 10 && timestamp <= 30, "the newest source's timestamp");
            R_StaticFree(pixels);
        }
    });
    return 0;
}
