#ifndef TESTS_FUZZ_FUZZSUPPORT_H
#define TESTS_FUZZ_FUZZSUPPORT_H

// Shared pieces of the fuzz targets: start-up of the test host and the base
// library, and a reader that splits an input into settings bytes and the
// text or data under test.
//
// Inputs that the code under test must refuse end in the host's recoverable
// error (zkException), which the targets catch. Anything else that goes
// wrong (a sanitizer report, a fatal error, a broken round trip) ends the
// run: a round trip that does not hold calls FuzzCheck, which traps.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "baselib/core/Lib.h"
#include "tests/support/TestHost.h"

namespace fuzz {

inline void Start() {
    TestHost().Install();
    zkLib::Init();
}

// Every run starts from an empty host: nothing recorded, no files.
inline void ResetHost() {
    TestHost().Reset();
}

// Stops the run at a broken invariant, with the reason on stderr.
inline void FuzzCheck(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        __builtin_trap();
    }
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

#endif
