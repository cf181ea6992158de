#ifndef BENCH_SUPPORT_MODELBENCH_H
#define BENCH_SUPPORT_MODELBENCH_H

// What the model-loading benchmarks share: the renderer services a load
// reaches, and the table of load times with each file's throughput.

#include <cstdio>
#include <initializer_list>
#include <string>

#include "bench/support/BenchSupport.h"
#include "engine/main/EngineDeclTypes.h"
#include "framework/DeclManager.h"
#include "framework/FileSystem.h"
#include "framework/decl/DeclManagerLocal.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/geometry/TriSurface.h"
#include "tests/support/EngineCommandSystems.h"

// The triangle allocators, the declaration manager over the in-memory files
// (with this material file, when a path is given) and the default material
// as the fallback.
inline void StartModelLoading(const char* materialPath = nullptr, const std::string& materials = "") {
    StartEngineCommandSystems();
    R_InitTriSurfAllocators();
    fileSystem = &TestHost().fileSystem;
    if (materialPath != nullptr) {
        TestHost().fileSystem.AddFile(materialPath, materials);
    }
    InstallEngineDeclTypes();
    declManagerLocal.Init();
    renderSystemLocal.fallbackMaterial = declManager->FindMaterial("_default", true);
}

// Each benchmark's median at this triangle count ("<name>/<count>") in
// milliseconds and as the file's megabytes a second; a benchmark that did not
// run is left out.
inline void PrintLoadTimes(const zkBenchTimes& times, std::initializer_list<const char*> names, int count,
                           double megabytes, int width) {
    const std::string arg = "/" + std::to_string(count);
    for (const char* name : names) {
        const double ms = times.Time(name + arg);
        if (ms > 0.0) {
            std::printf("  %-*s %7d tris %9.2f ms %9.1f MB/s\n", width, name, count, ms, megabytes / ms * 1e3);
        }
    }
}

#endif
