// Liquid models on untrusted ".liquid" text. A file is either refused (the
// default model, no surface) or gives a grid that then runs: snapshots at a
// few view times, each with every index naming one of its vertices, and
// a box pressed into the surface between them.
//
// Input: two settings bytes (the view time step in tenths of a second and
// the pressed box's size), then the file text up to its first 0 byte.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "renderer/ViewRecords.h"
#include "renderer/model/ModelLiquid.h"
#include "tests/fuzz/FuzzModelSupport.h"

namespace {

constexpr const char* LIQUID_FILE = "models/fuzz.liquid";
constexpr int SNAPSHOTS = 3;

frameView_t ViewAt(int timeMs) {
    frameView_t view;
    std::memset(static_cast<void*>(&view), 0, sizeof(view));
    view.renderView.viewAxis.Identity();
    view.renderView.viewNumber = 1;
    view.renderView.viewTimeMs = timeMs;
    return view;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartModels("textures/water { }\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input input(data, size);
    const int stepMs = input.Byte() * 100;
    const float boxSize = static_cast<float>(input.Byte()) * 16.0f;
    const std::string text = fuzz::UpToNul(input.Rest());
    TestHost().common.Clear();
    TestHost().fileSystem.AddFile(LIQUID_FILE, text);
    const int recordsBefore = R_TriSurfRecordsInUse();
    fuzz::RunRefusable([&] {
        zkRenderModelLiquid liquid;
        liquid.InitFromFile(LIQUID_FILE);
        if (!liquid.Loaded()) {
            fuzz::FuzzCheck(liquid.IsDefaultModel(), "a refused file gives the default model");
            return;
        }
        for (int i = 1; i <= SNAPSHOTS; i++) {
            const frameView_t view = ViewAt(stepMs * i);
            std::unique_ptr<zkRenderModel> snapshot(liquid.InstantiateDynamicModel(nullptr, &view, nullptr));
            fuzz::FuzzCheck(snapshot != nullptr && snapshot->NumSurfaces() == 1, "a snapshot with one surface");
            fuzz::CheckSurfaceIndexes(*snapshot);
            liquid.DisplaceSurfaceUnderBounds(zkBounds(zkVec3(-boxSize, -boxSize, -boxSize),
                                                       zkVec3(boxSize * 4, boxSize * 4, boxSize)),
                                              0.0f);
        }
    });
    fuzz::FuzzCheck(R_TriSurfRecordsInUse() == recordsBefore, "surfaces returned");
    return 0;
}
