#ifndef TESTS_FUZZ_FUZZSUPPORT_H
#define TESTS_FUZZ_FUZZSUPPORT_H

// Shared pieces of the fuzz targets: start-up of the test host and the base
// library, a reader that splits an input into settings bytes and the text or
// data under test, and the choice of operations from a seed.
//
// A target includes this header once: it defines the target's libFuzzer
// start-up, which installs the host and starts the base library.
//
// Inputs that the code under test must refuse end in the host's recoverable
// error (zkException), which the targets catch. Anything else that goes
// wrong (a sanitizer report, a fatal error, a broken round trip) ends the
// run: a round trip that does not hold calls FuzzCheck, which traps.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "baselib/core/Exception.h"
#include "baselib/core/Lib.h"
#include "framework/Common.h"
#include "tests/support/TestHost.h"

namespace fuzz {

// The host answers for the base library and for the engine code under test.
inline void Start() {
    TestHost().Install();
    common = &TestHost().common;
    zkLib::Init();
}

// Every run starts from an empty host: nothing recorded, no files.
inline void ResetHost() {
    TestHost().Reset();
}

// Runs one input's work. The host's recoverable error ends it as a refused
// input; whatever the work checked up to there still holds.
template <class Work>
void RunRefusable(Work&& work) {
    try {
        work();
    } catch (const zkException&) {
        // Refused input: nothing more to do.
    }
}

// Stops the run at a broken invariant, with the reason on stderr.
inline void FuzzCheck(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        __builtin_trap();
    }
}

// Every file the run opened is closed again.
inline void CheckFilesClosed(const char* what) {
    FuzzCheck(TestHost().fileSystem.OpenFileCount() == 0, what);
}

// The next of a long varied sequence of choices grown from one seed byte (a
// small linear congruential generator; the high bits vary the most).
inline uint32_t NextChoice(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 16;
}

// Reads settings from the front of an input; missing bytes read as 0.
class Input {
public:
    Input(const uint8_t* data, size_t size) : data(data), size(size) {}

    uint8_t Byte() { return position < size ? data[position++] : 0; }
    uint32_t Word() {
        uint32_t value = 0;
        for (int i = 0; i < 4; i++) {
            value |= static_cast<uint32_t>(Byte()) << (8 * i);
        }
        return value;
    }
    // What follows the settings, as text (it may hold 0 bytes).
    std::string Rest() const {
        return position < size ? std::string(reinterpret_cast<const char*>(data + position), size - position)
                               : std::string();
    }

private:
    const uint8_t* data;
    size_t size;
    size_t position = 0;
};

// The text up to its first 0 byte: sources are NUL-terminated.
inline std::string UpToNul(const std::string& text) {
    return text.substr(0, text.find('\0'));
}

}  // namespace fuzz

// Targets that need more set-up than Start() define FUZZ_OWN_START before
// including this header and give their own initializer.
#ifndef FUZZ_OWN_START
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Start();
    return 0;
}
#endif

#endif
