// The ".cm" reader: a file either ends in the host's recoverable error with
// nothing left in the table, or gives a model whose every reference can be
// followed: polygons by feature, edges, vertices, the tree, the trace-model
// conversion and the writer. Every accepted model is then swept: points and
// trace models moved and turned through it, with the model placed at the
// origin and turned, and each result checked for a fraction inside [0, 1].
// The same text is then read as a map's cache, whose faults are warnings
// that make the map build again: that read must end too, and the map's
// models can be followed as well.
//
// Input: one seed byte for the sweeps, then the file text.

#include <cstdint>
#include <string>

#include "baselib/core/Exception.h"
#include "baselib/geometry/TraceModel.h"
#include "baselib/geometry/Winding.h"
#include "baselib/math/Angles.h"
#include "baselib/math/Rotation.h"
#include "tests/fuzz/FuzzCollisionSupport.h"

namespace {

constexpr const char* MODEL_NAME = "models/fuzz";
constexpr const char* MODEL_FILE = "models/fuzz.cm";

constexpr int SWEEPS_PER_MODEL = 6;
constexpr float SWEEP_REACH = 64.0f;

// A point around the model's bounds (or the origin when they are unusable),
// chosen from the sweep seed.
zkVec3 PointNear(const zkBounds& bounds, uint32_t& state) {
    zkVec3 p;
    for (int axis = 0; axis < 3; axis++) {
        const float lo = bounds.min[axis];
        const float hi = bounds.max[axis];
        const float t = static_cast<float>(fuzz::NextChoice(state) % 1025) / 1024.0f;
        const float base = (lo <= hi && hi - lo < 1e6f) ? lo + (hi - lo) * t : 0.0f;
        p[axis] = base + static_cast<float>(static_cast<int>(fuzz::NextChoice(state) % 129) - 64);
    }
    return p;
}

// The shapes a sweep moves: a point, a box, an octahedron and a polygon.
const zkTraceModel* SweptShape(uint32_t& state) {
    static const zkTraceModel* shapes[] = {
        nullptr,
        [] {
            static zkTraceModel box;
            box.SetupBox(zkBounds(zkVec3(-8, -8, -8), zkVec3(8, 8, 8)));
            return &box;
        }(),
        [] {
            static zkTraceModel oct;
            oct.SetupOctahedron(zkBounds(zkVec3(-12, -6, -4), zkVec3(12, 6, 20)));
            return &oct;
        }(),
        [] {
            static zkTraceModel polygon;
            const zkVec3 points[] = {zkVec3(0, 0, 0), zkVec3(16, 0, 0), zkVec3(16, 24, 0), zkVec3(0, 24, 0)};
            polygon.SetupPolygon(points, 4);
            return &polygon;
        }(),
    };
    return shapes[fuzz::NextChoice(state) % 4];
}

void CheckResult(const traceResult_t& result, const char* what) {
    fuzz::FuzzCheck(result.fraction >= 0.0f && result.fraction <= 1.0f, what);
}

void SweepModel(zkCollisionModelLocal* model, uint32_t& state) {
    zkBounds bounds;
    model->GetBounds(bounds);
    const zkMat3 modelAxis = zkAngles(0.0f, static_cast<float>(fuzz::NextChoice(state) % 360), 0.0f).ToMat3();
    const zkVec3 modelOrigin(0, 0, 0);
    for (int i = 0; i < SWEEPS_PER_MODEL; i++) {
        const zkTraceModel* trm = SweptShape(state);
        const zkMat3 trmAxis = zkAngles(static_cast<float>(fuzz::NextChoice(state) % 360), 0.0f, 0.0f).ToMat3();
        const zkVec3 start = PointNear(bounds, state);
        const zkVec3 end = PointNear(bounds, state);
        traceResult_t result;
        collisionModelManagerLocal.Translation(&result, start, end, trm, trmAxis, -1, model, modelOrigin,
                                               modelAxis);
        CheckResult(result, "translation fraction in [0, 1]");
        zkVec3 axis(static_cast<float>(fuzz::NextChoice(state) % 5) - 2.0f,
                    static_cast<float>(fuzz::NextChoice(state) % 5) - 2.0f, 1.0f);
        axis.Normalize();
        const float angle = static_cast<float>(static_cast<int>(fuzz::NextChoice(state) % 721) - 360);
        const zkRotation rotation(start + zkVec3(0, 0, SWEEP_REACH * 0.25f), axis, angle);
        collisionModelManagerLocal.Rotation(&result, start, rotation, trm, trmAxis, -1, model, modelOrigin,
                                            modelAxis);
        CheckResult(result, "rotation fraction in [0, 1]");
        collisionModelManagerLocal.Contents(end, trm, trmAxis, -1, model, modelOrigin, modelAxis);
    }
}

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
    uint32_t sweepState = input.Byte();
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
    if (model != nullptr) {
        SweepModel(static_cast<zkCollisionModelLocal*>(model), sweepState);
    }
    fuzz::LoadMapWithCache(text);
    for (int i = 0; i < collisionModelManagerLocal.NumModels(); i++) {
        WalkModel(collisionModelManagerLocal.Model(i));
    }
    return 0;
}
