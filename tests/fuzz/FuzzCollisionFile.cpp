// The ".cm" reader: a file either ends in the host's recoverable error with
// nothing left in the table, or gives a model whose every reference can be
// followed: polygons by feature, edges, vertices, the tree, the trace-model
// conversion and the writer.
//
// Input: the file text.

#include <cstdint>
#include <string>

#include "baselib/core/Exception.h"
#include "baselib/geometry/TraceModel.h"
#include "baselib/geometry/Winding.h"
#include "tests/fuzz/FuzzCollisionSupport.h"

namespace {

constexpr const char* MODEL_NAME = "models/fuzz";
constexpr const char* MODEL_FILE = "models/fuzz.cm";

void WalkModel(zkCollisionModelLocal* model) {
    zkFixedWinding winding;
    for (int feature = 0; feature < model->numPolygons + 64; feature++) {
        model->GetModelPolygon(feature, winding);
    }
    zkVec3 start, end;
    for (int e = 0; e < model->numEdges; e++) {
        fuzz::FuzzCheck(model->GetModelEdge(e, start, end), "edge in range");
    }
    collisionModelManagerLocal.PointContents(zkVec3(0, 0, 0), model);
    zkTraceModel trm;
    collisionModelManagerLocal.TraceModelFromModel(model, trm);
    collisionModelManagerLocal.WriteCollisionModelsToFile("models/written", 0,
                                                          collisionModelManagerLocal.NumModels(), 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartCollision();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    const std::string text = fuzz::UpToNul(input.Rest());
    TestHost().common.Clear();
    fuzz::ResetCollisionTable();
    TestHost().fileSystem.AddFile(MODEL_FILE, "CM \"1.00\"\n0\n" + text);
    zkCollisionModel* model = nullptr;
    try {
        model = collisionModelManagerLocal.LoadModel(nullptr, MODEL_NAME, true);
    } catch (const zkException&) {
        model = nullptr;
    }
    for (int i = 0; i < collisionModelManagerLocal.NumModels(); i++) {
        WalkModel(collisionModelManagerLocal.Model(i));
    }
    static_cast<void>(model);
    return 0;
}
