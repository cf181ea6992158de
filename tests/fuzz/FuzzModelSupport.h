#ifndef TESTS_FUZZ_FUZZMODELSUPPORT_H
#define TESTS_FUZZ_FUZZMODELSUPPORT_H

// Start-up and checks shared by the model-reader targets: command and cvar
// systems, the triangle-surface pools, the declaration manager over the
// test host's files with the given materials, and the fallback material.

#include "engine/main/EngineDeclTypes.h"
#include "framework/DeclManager.h"
#include "framework/FileSystem.h"
#include "framework/decl/DeclManagerLocal.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/model/RenderModel.h"
#include "tests/support/EngineCommandSystems.h"
#define FUZZ_OWN_START
#include "tests/fuzz/FuzzSupport.h"

namespace fuzz {

inline void StartModels(const char* materialText) {
    Start();
    StartEngineCommandSystems();
    fileSystem = &TestHost().fileSystem;
    R_InitTriSurfAllocators();
    if (materialText != nullptr) {
        TestHost().fileSystem.AddFile("materials/fuzz.mtr", materialText);
    }
    InstallEngineDeclTypes();
    declManagerLocal.Init();
    renderSystemLocal.fallbackMaterial = declManager->FindMaterial("_default", true);
}

// Every index of every surface names one of its surface's vertices.
inline void CheckSurfaceIndexes(const zkRenderModel& model) {
    for (int s = 0; s < model.NumSurfaces(); s++) {
        const triSurface_t* tri = model.Surface(s)->geometry;
        for (int i = 0; i < tri->numIndexes; i++) {
            FuzzCheck(tri->indexes[i] >= 0 && tri->indexes[i] < tri->numVerts, "index inside the vertices");
        }
    }
}

}  // namespace fuzz

#endif
