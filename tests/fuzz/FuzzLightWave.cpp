// The LightWave object reader on untrusted bytes: a file is refused (null)
// or gives an object whose every index points inside its own arrays, and
// the file is closed either way.
//
// Input: the whole file (either form: LWO2 or LWOB).

#include <cstdint>
#include <string>

#include "framework/FileSystem.h"
#include "renderer/model/LwoObject.h"
#define FUZZ_OWN_START
#include "tests/fuzz/FuzzSupport.h"

namespace {

constexpr const char* LWO_FILE = "models/fuzz.lwo";

// Follows the cross references both ways, from polygon corners to points and from points back to
// polygons, so a wrong index on either side is caught.
void CheckLayer(const lwoLayer_t* layer) {
    const lwoPolygonList_t& polygons = layer->polygons;
    // Checked before the loops below, which trust these counts to bound their array reads.
    fuzz::FuzzCheck(polygons.count <= polygons.allocated && polygons.cornerCount <= polygons.cornerAllocated,
                    "lists fit their arrays");
    for (int i = 0; i < polygons.count; i++) {
        const lwoPolygon_t& polygon = polygons.polygons[i];
        for (int k = 0; k < polygon.vertexCount; k++) {
            const int point = polygon.vertices[k].pointIndex;
            fuzz::FuzzCheck(point >= 0 && point < layer->points.count, "corner names a point");
            for (int r = 0; r < polygon.vertices[k].vertexMapRefCount; r++) {
                const lwoVertexMapRef_t& ref = polygon.vertices[k].vertexMapRefs[r];
                // The entry is held against the count of the map it refers to, since each
                // reference can name a different map.
                fuzz::FuzzCheck(ref.entry >= 0 && ref.entry < ref.vertexMap->entryCount, "corner map entry");
            }
        }
    }
    for (int i = 0; i < layer->points.count; i++) {
        const lwoPoint_t& point = layer->points.points[i];
        for (int p = 0; p < point.polygonCount; p++) {
            fuzz::FuzzCheck(point.polygonIndexes[p] >= 0 && point.polygonIndexes[p] < polygons.count,
                            "point polygon");
        }
        for (int r = 0; r < point.vertexMapRefCount; r++) {
            const lwoVertexMapRef_t& ref = point.vertexMapRefs[r];
            fuzz::FuzzCheck(ref.entry >= 0 && ref.entry < ref.vertexMap->entryCount, "point map entry");
            // A map of dimension 0 has no last component: the index would be -1. With dimension 2
            // the read is values[entry][1], and volatile keeps the compiler from dropping it, so
            // ASan can see a row that is too short.
            if (ref.vertexMap->dimension > 0) {
                volatile float last = ref.vertexMap->values[ref.entry][ref.vertexMap->dimension - 1];
                (void)last;
            }
        }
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
    // The explicit size keeps 0 bytes in the input, which a plain C string would end at.
    TestHost().fileSystem.AddFile(LWO_FILE, std::string(reinterpret_cast<const char*>(data), size));
    uint32_t failId = 0;
    int failPosition = 0;
    lwoObject_t* object = LoadLightWaveObject(LWO_FILE, &failId, &failPosition);
    // Stands before the null test so that refused files are checked too.
    fuzz::CheckFilesClosed("the object file is closed");
    if (object == nullptr) {
        return 0;
    }
    int layers = 0;
    for (const lwoLayer_t* layer = object->layers; layer != nullptr; layer = layer->next) {
        CheckLayer(layer);
        layers++;
    }
    // The list is walked to its null end and must agree with the stored count.
    fuzz::FuzzCheck(layers == object->layerCount, "layer count");
    // The caller owns the object, so each run frees it, after the last read of its layers.
    FreeLightWaveObject(object);
    return 0;
}
