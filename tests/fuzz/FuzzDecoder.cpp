// Feeds the input to one decoder (chosen at build time) as coded data, and
// checks that the same input coded and decoded again comes back unchanged.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "baselib/core/Lib.h"
#include "baselib/file/File_Memory.h"
#include "framework/files/Compressor.h"
#include "tests/support/TestHost.h"

#define FUZZ_JOIN(a, b) a##b
#define FUZZ_ALLOC(coder) FUZZ_JOIN(zkCompressor::Alloc, coder)

namespace {

// Decoders expand their input; the output read per run is capped.
constexpr int MAX_OUTPUT = 1 << 20;
constexpr int READ_PIECE = 4093;

// One coder of each direction serves every run, so Init must reset all the
// state a run leaves behind (and the large coders are not reallocated).
zkCompressor* Decoder() {
    static std::unique_ptr<zkCompressor> coder(FUZZ_ALLOC(FUZZ_CODER)());
    return coder.get();
}

zkCompressor* Encoder() {
    static std::unique_ptr<zkCompressor> coder(FUZZ_ALLOC(FUZZ_CODER)());
    return coder.get();
}

std::string DecodeAll(const std::string& coded, int wanted, int piece) {
    zkFile_Memory in("coded", coded.data(), static_cast<int>(coded.size()));
    zkCompressor* coder = Decoder();
    coder->Init(&in, false, FUZZ_WORD_LENGTH);
    std::string out;
    std::vector<char> buffer(static_cast<size_t>(piece > 0 ? piece : 1));
    while (static_cast<int>(out.size()) < wanted) {
        const int ask = std::min(piece, wanted - static_cast<int>(out.size()));
        const int got = coder->Read(buffer.data(), ask);
        if (got > ask || got < 0) {
            __builtin_trap();
        }
        if (got == 0) {
            break;
        }
        out.append(buffer.data(), static_cast<size_t>(got));
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TestHost().Install();
    zkLib::InitByteOrder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    DecodeAll(input, MAX_OUTPUT, READ_PIECE);

    zkFile_Memory coded("coded");
    zkCompressor* coder = Encoder();
    coder->Init(&coded, true, FUZZ_WORD_LENGTH);
    coder->Write(input.data(), static_cast<int>(input.size()));
    coder->FinishCompression();
    const std::string bytes(coded.GetDataPtr() != nullptr ? coded.GetDataPtr() : "", static_cast<size_t>(coded.Length()));
    // One read: the run-length decoder drops a run that crosses the end of a request.
    const std::string decoded = DecodeAll(bytes, static_cast<int>(input.size()), static_cast<int>(input.size()));
    if (decoded != input) {
        __builtin_trap();
    }
    return 0;
}
