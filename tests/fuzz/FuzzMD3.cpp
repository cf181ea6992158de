// The MD3 model on untrusted bytes: a file keeps no data (with a warning),
// raises the recoverable error of its surface limits, or gives a model whose
// every frame blend instantiates surfaces with indexes inside their vertices.
//
// Input: 4 bytes of settings (frame A, frame B, lerp in 1/255 steps, unused),
// then the file.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "baselib/core/Exception.h"
#include "framework/FileSystem.h"
#include "framework/decl/DeclManagerLocal.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/image/ImageManager.h"
#include "renderer/model/RenderModelMD3.h"
#include "tests/fuzz/FuzzModelSupport.h"

namespace {

constexpr const char* MD3_FILE = "models/fuzz.md3";
constexpr float LERP_STEP = 1.0f / 255.0f;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::StartModels(nullptr);
    // The materials that shader names made, and their images, go at exit.
    std::atexit([] {
        declManagerLocal.Shutdown();
        imageManager->Shutdown();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ResetHost();
    fuzz::Input input(data, size);
    const md3FrameBlend_t blend = {static_cast<int8_t>(input.Byte()), static_cast<int8_t>(input.Byte()),
                                   input.Byte() * LERP_STEP};
    input.Byte();
    TestHost().fileSystem.AddFile(MD3_FILE, input.Rest());
    zkRenderModelMD3 model;
    fuzz::RunRefusable([&] {
        model.InitFromFile(MD3_FILE);
        std::unique_ptr<zkRenderModelStatic> instance(model.InstantiateFrames(blend));
        fuzz::FuzzCheck(model.HasData() || instance->NumSurfaces() == 0, "a model without data instantiates empty");
        fuzz::CheckSurfaceIndexes(*instance);
    });
    return 0;
}
