// The navigation file reader: a file is refused or gives an object on which
// every query runs on every area without reading outside the file.
//
// Input: 12 bytes of query point (three floats), then the file text.

#include <cstdint>
#include <cstring>
#include <string>

#include "baselib/core/Exception.h"
#include "collision/AASFileLocal.h"
#include "tests/fuzz/FuzzCollisionSupport.h"

namespace {

constexpr const char* AAS_FILE = "maps/fuzz.aas48";

float FloatOf(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return std::isfinite(value) ? value : 0.0f;
}

void Query(zkAASFile* file, const zkVec3& point) {
    const zkBounds search(zkVec3(-16, -16, -16), zkVec3(16, 16, 16));
    file->AreaAtPoint(point);
    file->ReachableAreaNearPoint(point, search, -1, 0);
    file->ReachableAreaInBounds(zkBounds(point - zkVec3(8, 8, 8), point + zkVec3(8, 8, 8)), -1, 0);
    const int numAreas = static_cast<zkAASFileLocal*>(file)->areas.Num();
    for (int a = 0; a < numAreas; a++) {
        zkVec3 p = point;
        file->PushPointIntoArea(a, p);
        file->ComputeAreaCenter(a);
    }
    aasTraceResult_t trace = {};
    int areas[8];
    zkVec3 points[8];
    trace.maxAreas = 8;
    trace.areas = areas;
    trace.points = points;
    trace.getOutOfSolid = 1;
    file->Trace(trace, point, point + zkVec3(64, -32, -128));
    file->PrintInfo();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    const zkVec3 point(FloatOf(input.Word()), FloatOf(input.Word()), FloatOf(input.Word()));
    const std::string text = fuzz::UpToNul(input.Rest());
    TestHost().common.Clear();
    TestHost().fileSystem.AddFile(AAS_FILE, text);
    zkAASFile* file = nullptr;
    try {
        file = AASFileManager->LoadFile(AAS_FILE, 0);
        if (file != nullptr) {
            Query(file, point);
        }
    } catch (const zkException&) {
        // A trace deeper than its stack ends in the recoverable error.
    }
    AASFileManager->FreeFile(file);
    return 0;
}
