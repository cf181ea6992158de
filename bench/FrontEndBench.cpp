// Front-end timings: whole views (flood through the portals, view records,
// ambient draw surfaces, sort, draw command) of generated room grids, seen
// from a corner room looking across the grid. No packaged library does this
// job, so the numbers are printed for tracking only, without a ratio.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>

#include "bench/support/BenchSupport.h"
#include "framework/FileSystem.h"
#include "framework/decl/DeclManagerLocal.h"
#include "renderer/FrameMemory.h"
#include "renderer/GLCaps.h"
#include "renderer/RenderCommands.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/geometry/VertexCache.h"
#include "renderer/image/ImageManager.h"
#include "renderer/world/RenderWorldLocal.h"
#include "tests/renderer/world/ProcBuilder.h"
#include "tests/renderer/world/TestModels.h"
#include "tests/support/EngineCommandSystems.h"

namespace {

constexpr int GRID_SIZES[] = {4, 8, 16, 32};

TestModelManager& Models() {
    static TestModelManager models;
    return models;
}

zkRenderWorldLocal& World(int rooms) {
    static std::map<int, zkRenderWorldLocal*> worlds;
    zkRenderWorldLocal*& world = worlds[rooms];
    if (world == nullptr) {
        const std::string name = "maps/grid" + std::to_string(rooms);
        TestHost().fileSystem.AddFile(name + ".proc", ProcBuilder::Grid(rooms).Text());
        world = new zkRenderWorldLocal;
        world->InitFromMap((name + ".map").c_str());
    }
    return *world;
}

// From the middle of the corner room, looking diagonally over the grid.
renderViewParms_t CornerView() {
    renderViewParms_t view;
    std::memset(static_cast<void*>(&view), 0, sizeof(view));
    view.width = 640;
    view.height = 480;
    view.fov_horizontal = 90.0f;
    view.fov_y = 74.0f;
    view.viewOrigin = zkVec3(ROOM_SIZE * 0.5f, ROOM_SIZE * 0.5f, ROOM_SIZE * 0.5f);
    const float d = 0.70710678f;
    view.viewAxis = zkMat3(zkVec3(d, d, 0), zkVec3(-d, d, 0), zkVec3(0, 0, 1));
    return view;
}

int lastSurfaces = 0;
int lastEntities = 0;

void Prepare() {
    StartEngineCommandSystems();
    fileSystem = &TestHost().fileSystem;
    imageManager->Init();
    declManagerLocal.Init();
    R_InitTriSurfAllocators();
    R_InitFrameData();
    vertexCache.Init();
    renderModelManager = &Models();
    renderSystemLocal.cropStack[0] = {0, 0, 640, 480};
    renderSystemLocal.currentRenderCrop = 0;
    R_QueuedViewObserver = [](const frameView_t* view) {
        lastSurfaces = view->numSurfaces;
        lastEntities = 0;
        for (const visibleEntity_t* e = view->visibleEntities; e != nullptr; e = e->next) {
            lastEntities++;
        }
    };
}

void BM_RenderView(benchmark::State& state) {
    zkRenderWorldLocal& world = World(static_cast<int>(state.range(0)));
    const renderViewParms_t view = CornerView();
    // Views are queued only while GL counts as running; images were made before.
    glCaps.glRunning = true;
    for (auto _ : state) {
        R_BeginFrameMemory();
        renderSystemLocal.frameSerial++;
        world.RenderScene(&view);
        vertexCache.EndFrame();
    }
    glCaps.glRunning = false;
    state.SetItemsProcessed(state.iterations());
    state.counters["surfaces"] = lastSurfaces;
    state.counters["entities"] = lastEntities;
}

BENCHMARK(BM_RenderView)->Name("view of room grid")->ArgName("rooms")->Arg(4)->Arg(8)->Arg(16)->Arg(32)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, Prepare, [](const zkBenchTimes& times) {
        for (int rooms : GRID_SIZES) {
            const std::string name = "view of room grid/rooms:" + std::to_string(rooms);
            const double us = times.Time(name.c_str());
            std::printf("  %-36s %9.1f us/view  %9.0f views/s\n", name.c_str(), us, us > 0.0 ? 1e6 / us : 0.0);
        }
    });
}
