#ifndef TESTS_BASELIB_MAPFILE_MAPTESTSUPPORT_H
#define TESTS_BASELIB_MAPFILE_MAPTESTSUPPORT_H

// Shared helpers of the map file tests: the hand-written corpus in
// tests/data/maps, loaded into the test host's in-memory file system, and
// parse runs that catch the host's error.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "baselib/core/Exception.h"
#include "baselib/mapfile/MapFile.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestHost.h"

namespace maptest {

// The corpus folder, named by the test runner's environment so the tests do
// not depend on the working directory or on how the source path was compiled.
inline std::string CorpusPath(const std::string& name) {
    return testenvironment::TestDataPath("maps/" + name);
}

inline std::string ReadCorpus(const std::string& name) { return testenvironment::ReadTestData("maps/" + name); }

// Puts a corpus map into the in-memory file system as "maps/<name>".
inline void AddCorpusMap(const std::string& name, long long timestamp = 1) {
    const std::string text = ReadCorpus(name);
    ASSERT_FALSE(text.empty()) << "missing corpus file " << CorpusPath(name);
    TestHost().fileSystem.AddFile("maps/" + name, text, timestamp);
}

// Parses and returns the host error that ended the parse ("" when none).
inline std::string ParseError(zkMapFile& map, const char* fileName, bool* result = nullptr) {
    try {
        const bool parsed = map.Parse(fileName);
        if (result != nullptr) {
            *result = parsed;
        }
    } catch (const zkException& e) {
        return e.error;
    }
    return "";
}

// Whether message ends with the map code's text (the lexer frames it with
// the file and line).
inline bool EndsWith(const std::string& message, const std::string& tail) {
    return message.size() >= tail.size() && message.compare(message.size() - tail.size(), tail.size(), tail) == 0;
}

// The checksum's ingredients, written out from their definitions.
inline uint32_t Bits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

inline uint32_t TextHash(const std::string& text) {
    uint32_t hash = 0;
    for (size_t i = 0; i < text.size(); i++) {
        hash ^= static_cast<uint32_t>(static_cast<unsigned char>(text[i])) << (i % 4);
    }
    return hash;
}

inline zkMapBrush* BrushOf(const zkMapFile& map, int entity, int primitive) {
    zkMapPrimitive* p = map.GetEntity(entity)->GetPrimitive(primitive);
    return p->GetType() == MAP_PRIMITIVE_BRUSH ? static_cast<zkMapBrush*>(p) : nullptr;
}

inline zkMapPatch* PatchOf(const zkMapFile& map, int entity, int primitive) {
    zkMapPrimitive* p = map.GetEntity(entity)->GetPrimitive(primitive);
    return p->GetType() == MAP_PRIMITIVE_PATCH ? static_cast<zkMapPatch*>(p) : nullptr;
}

}  // namespace maptest

#endif
