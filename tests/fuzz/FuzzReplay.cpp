// Runs fuzz targets once over fixed inputs in the normal test build, so that
// a target that no longer builds or no longer starts shows up without clang.
//
// Usage: <program> <target> [file or folder ...]. The named target is
// started (its libFuzzer initializer, when it has one) and fed every file
// given, or every file of every folder given; when that makes none, a few
// fixed inputs. A target's broken invariant or a sanitizer report ends the
// process, which fails the test.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzReplay.h"

#ifdef VANTREL_ADDRESS_SANITIZER
#include <sanitizer/lsan_interface.h>
#endif

namespace {

std::vector<std::string> FixedInputs() {
    std::string counting;
    for (int i = 0; i < 256; i++) {
        counting += static_cast<char>(i);
    }
    return {"", std::string(1, '\0'), std::string(64, '\xff'), counting,
            "{ \"classname\" \"worldspawn\" }\n// comment\n1 2.5 -3 name(\"text\");"};
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string> InputsFrom(int count, char** paths) {
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < count; i++) {
        if (std::filesystem::is_directory(paths[i])) {
            for (const auto& entry : std::filesystem::directory_iterator(paths[i])) {
                if (entry.is_regular_file()) {
                    files.push_back(entry.path());
                }
            }
        } else {
            files.emplace_back(paths[i]);
        }
    }
    // One order on every machine, so a failure repeats.
    std::sort(files.begin(), files.end());
    std::vector<std::string> inputs;
    for (const auto& file : files) {
        inputs.push_back(ReadFile(file));
    }
    return inputs;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <target> [file or folder ...]\n", argv[0]);
        return 2;
    }
    const fuzz::ReplayTarget* target = nullptr;
    for (const fuzz::ReplayTarget& candidate : fuzz::ReplayTargets()) {
        if (std::strcmp(candidate.name, argv[1]) == 0) {
            target = &candidate;
        }
    }
    if (target == nullptr) {
        std::fprintf(stderr, "no fuzz target named %s\n", argv[1]);
        return 2;
    }
    std::vector<std::string> inputs = InputsFrom(argc - 2, argv + 2);
    if (inputs.empty()) {
        inputs = FixedInputs();
    }
    if (target->initialize != nullptr) {
        int initArgc = 1;
        char** initArgv = argv;
        target->initialize(&initArgc, &initArgv);
    }
    for (const std::string& input : inputs) {
        target->testOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    }
    std::printf("%s: %zu inputs replayed\n", target->name, inputs.size());
    std::fflush(stdout);
    // At exit the test host, made on first use, goes before the renderer's
    // surface pools, whose destructors still call it. What leaked is looked
    // for now, and the program leaves without running destructors.
#ifdef VANTREL_ADDRESS_SANITIZER
    __lsan_do_leak_check();
#endif
    std::_Exit(0);
}
