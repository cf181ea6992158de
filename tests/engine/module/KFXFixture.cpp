// An effects library that answers a version the engine does not know.

#include "framework/common/KFXManager.h"

namespace {

constexpr int FIXTURE_KFX_VERSION = KFX_DLL_API_VERSION + 1;

void* MakeNothing() {
    return nullptr;
}

kfxAPIExports_t exportRecord{FIXTURE_KFX_VERSION, nullptr, nullptr, nullptr, MakeNothing};

}  // namespace

extern "C" __attribute__((visibility("default"))) kfxAPIExports_t* GetKFXAPI(kfxAPIImports_t*) {
    return &exportRecord;
}
