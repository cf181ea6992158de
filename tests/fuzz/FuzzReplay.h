#ifndef TESTS_FUZZ_FUZZREPLAY_H
#define TESTS_FUZZ_FUZZREPLAY_H

// The fuzz targets one replay program holds. Each target's source is built
// with its libFuzzer entry points renamed after the target, so that several
// targets link into one program; the build writes the table.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz {

struct ReplayTarget {
    const char* name;
    int (*initialize)(int*, char***);  // null for a target without one
    int (*testOneInput)(const uint8_t*, size_t);
};

const std::vector<ReplayTarget>& ReplayTargets();

}  // namespace fuzz

#endif
