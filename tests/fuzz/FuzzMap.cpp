// The map reader, on text or on a binary token twin, and the writer: a map
// that reads must write text that reads again, to the same entities and
// primitives unless the writer warned that it left something out, and
// writing that again must give the same text.
//
// Input: 1 byte (low bit set: the rest is a twin read in place of an older
// text), then the map text or twin.

#include <cstdint>
#include <string>

#include "baselib/core/Exception.h"
#include "baselib/mapfile/MapFile.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

constexpr const char* MAP_FILE = "maps/fuzz.map";
constexpr const char* TWIN_FILE = "maps/fuzz.mapc";
constexpr const char* WRITTEN_NAME = "maps/written";
constexpr const char* WRITTEN_FILE = "maps/written.map";
constexpr const char* REWRITTEN_NAME = "maps/rewritten";
constexpr const char* REWRITTEN_FILE = "maps/rewritten.map";
constexpr long long TEXT_TIME = 1;
constexpr long long TWIN_TIME = 2;

// Parses and reports whether the whole file was read without the host's error.
bool ParseWhole(zkMapFile& map, const char* fileName) {
    try {
        return map.Parse(fileName);
    } catch (const zkException&) {
        return false;
    }
}

void CheckSameShape(const zkMapFile& first, const zkMapFile& second) {
    fuzz::FuzzCheck(first.GetNumEntities() == second.GetNumEntities(), "entity count after a rewrite");
    for (int e = 0; e < first.GetNumEntities(); e++) {
        const zkMapEntity* a = first.GetEntity(e);
        const zkMapEntity* b = second.GetEntity(e);
        fuzz::FuzzCheck(a->GetNumPrimitives() == b->GetNumPrimitives(), "primitive count after a rewrite");
        for (int p = 0; p < a->GetNumPrimitives(); p++) {
            const zkMapPrimitive* pa = a->GetPrimitive(p);
            const zkMapPrimitive* pb = b->GetPrimitive(p);
            fuzz::FuzzCheck(pa->GetType() == pb->GetType(), "primitive type after a rewrite");
            if (pa->GetType() == MAP_PRIMITIVE_BRUSH) {
                fuzz::FuzzCheck(static_cast<const zkMapBrush*>(pa)->GetNumSides() ==
                                    static_cast<const zkMapBrush*>(pb)->GetNumSides(),
                                "side count after a rewrite");
            } else if (pa->GetType() == MAP_PRIMITIVE_PATCH) {
                const zkMapPatch* qa = static_cast<const zkMapPatch*>(pa);
                const zkMapPatch* qb = static_cast<const zkMapPatch*>(pb);
                fuzz::FuzzCheck(qa->GetWidth() == qb->GetWidth() && qa->GetHeight() == qb->GetHeight(),
                                "patch size after a rewrite");
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ResetHost();
    fuzz::Input input(data, size);
    const bool twin = (input.Byte() & 1) != 0;
    const std::string content = input.Rest();
    if (twin) {
        TestHost().cvarSystem.Set("com_binaryRead", "1");
        TestHost().fileSystem.AddFile(MAP_FILE, "", TEXT_TIME);
        TestHost().fileSystem.AddFile(TWIN_FILE, content, TWIN_TIME);
    } else {
        TestHost().fileSystem.AddFile(MAP_FILE, fuzz::UpToNul(content), TEXT_TIME);
    }

    zkMapFile first;
    if (!ParseWhole(first, MAP_FILE)) {
        return 0;
    }
    // The rewrites are read as text.
    TestHost().cvarSystem.Set("com_binaryRead", "0");
    const size_t warningsBefore = TestHost().common.warnings.size();
    fuzz::FuzzCheck(first.Write(WRITTEN_NAME, ".map"), "write opens its file");
    // Only what the writer left out with a warning may be missing.
    const bool leftOut = TestHost().common.warnings.size() != warningsBefore;
    zkMapFile second;
    fuzz::FuzzCheck(ParseWhole(second, WRITTEN_FILE), "written map reads back");
    if (!leftOut) {
        CheckSameShape(first, second);
    }
    fuzz::FuzzCheck(second.Write(REWRITTEN_NAME, ".map"), "write opens its file");
    if (twin) {
        // A twin's inline texts may hold 0 bytes, which no text can: what
        // follows one is lost at the first write, so stability is checked
        // from the first written text on.
        zkMapFile third;
        fuzz::FuzzCheck(ParseWhole(third, REWRITTEN_FILE), "rewritten map reads back");
        fuzz::FuzzCheck(third.Write(WRITTEN_NAME, ".map"), "write opens its file");
    }
    fuzz::FuzzCheck(TestHost().fileSystem.Contents(WRITTEN_FILE) == TestHost().fileSystem.Contents(REWRITTEN_FILE),
                    "a written map writes again to the same text");
    fuzz::CheckFilesClosed("every file is closed");
    return 0;
}
