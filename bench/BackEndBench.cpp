// Back-end timings: whole frames of generated room grids drawn in a 320 x 240
// window on Mesa's software GL (front end, depth fill, interactions, stencil
// shadows, shader passes and the glow overlay, finished with glFinish), bare
// and with a light over a box in every room. The time is bound to the
// driver, so no packaged library makes a fair comparison: the numbers are
// printed for tracking only. Needs an X display (run it under xvfb-run).

#include <benchmark/benchmark.h>

#include <SDL3/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "bench/support/BenchSupport.h"
#include "engine/main/EngineDeclTypes.h"
#include "framework/CVarSystem.h"
#include "framework/FileSystem.h"
#include "framework/decl/DeclManagerLocal.h"
#include "renderer/FrameMemory.h"
#include "renderer/GLCaps.h"
#include "renderer/GLTable.h"
#include "renderer/RenderCommands.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/backend/ARBPrograms.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/geometry/VertexCache.h"
#include "renderer/image/ImageManager.h"
#include "renderer/world/RenderWorldLocal.h"
#include "tests/renderer/world/ProcBuilder.h"
#include "tests/renderer/world/TestModels.h"
#include "tests/support/EngineCommandSystems.h"

#ifndef VANTREL_SOURCE_DIR
// Fallback when the build doesn't define the source path: ShippedProgram then looks for
// data/base/glprogs below the current directory, so the bench has to be started from the source
// root.
#define VANTREL_SOURCE_DIR "."
#endif

namespace {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;
// Rooms along one side of the grid, not the total: a lit world gets rooms * rooms boxes and
// lights, so 2, 4 and 8 mean 4, 16 and 64 of each. The BENCHMARK registration picks these entries
// by index, so a fourth size must be added there as well.
constexpr int GRID_SIZES[] = {2, 4, 8};
constexpr float BOX_HALF = 8.0f;

const char* const PROGRAMS[] = {"interaction.vfp", "shadow.vp", "ambientLight.vfp", "environment.vfp",
                                "bumpyEnvironment.vfp", "glassWarp.vfp", "test.vfp"};

const char* const BENCH_MATERIALS =
    "lights/bench { lightFalloffImage _noFalloff { map _noFalloff } }\n"
    "textures/base/floor { { blend bumpmap map _flat } { blend diffusemap map _white } }\n"
    "textures/benchlit { { blend bumpmap map _flat } { blend diffusemap map _white } }\n";

// Stays false until Prepare has run to its end; BM_DrawFrame checks it before touching the
// renderer.
bool glReady = false;

// Built on first call. The box model is added to the same instance that Prepare installs as
// renderModelManager.
TestModelManager& Models() {
    static TestModelManager models;
    return models;
}

// Reads the real program text from disk, which Prepare then puts into the test file system. A file
// that can't be opened yields an empty string, with no error here.
std::string ShippedProgram(const std::string& name) {
    std::ifstream file(std::string(VANTREL_SOURCE_DIR) + "/data/base/glprogs/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A closed box, wound clockwise seen from outside, with silhouette edges.
zkRenderModel* BoxModel() {
    // One model serves every box in every lit world. Its material lookup needs the declaration
    // manager, so the first call must come after Prepare.
    static zkRenderModel* model = nullptr;
    if (model != nullptr) {
        return model;
    }
    model = AddClosedBoxModel(Models(), "benchbox", BOX_HALF, declManagerLocal.FindMaterial("textures/benchlit"));
    return model;
}

// The grid of rooms; when lit, a point light over a box in every room.
zkRenderWorldLocal& World(int rooms, bool lit) {
    // Worlds are kept for the life of the process, because the benchmark library may enter
    // BM_DrawFrame several times per size while it settles on an iteration count.
    static std::map<std::pair<int, bool>, zkRenderWorldLocal*> worlds;
    // A reference to the map's slot, so the assignment below also fills the cache.
    zkRenderWorldLocal*& world = worlds[{rooms, lit}];
    if (world != nullptr) {
        return *world;
    }
    // Lit and bare grids get separate file names, such as maps/litgrid4 and maps/grid4, so neither
    // replaces the other.
    const std::string name = std::string(lit ? "maps/litgrid" : "maps/grid") + std::to_string(rooms);
    TestHost().fileSystem.AddFile(name + ".proc", ProcBuilder::Grid(rooms).Text());
    world = static_cast<zkRenderWorldLocal*>(renderSystemLocal.CreateRenderWorld());
    world->InitFromMap((name + ".map").c_str());
    for (int j = 0; lit && j < rooms; j++) {
        for (int i = 0; i < rooms; i++) {
            const zkVec3 centre((i + 0.5f) * ROOM_SIZE, (j + 0.5f) * ROOM_SIZE, ROOM_SIZE * 0.3f);
            renderEntity_t box;
            // Zeroes the fields not set below; the cast to void* quiets the compiler's warning
            // about clearing a class type.
            std::memset(static_cast<void*>(&box), 0, sizeof(box));
            box.hModel = BoxModel();
            box.origin = centre;
            box.axis.Identity();
            box.bounds = zkBounds(zkVec3(-BOX_HALF, -BOX_HALF, -BOX_HALF), zkVec3(BOX_HALF, BOX_HALF, BOX_HALF));
            box.materialParms[MATERIALPARM_ALPHA] = 1.0f;
            world->AddEntityDef(&box);
            renderLightParms_t light;
            std::memset(static_cast<void*>(&light), 0, sizeof(light));
            light.axis.Identity();
            // The light sits at 0.7 * ROOM_SIZE and reaches 0.6 * ROOM_SIZE each way, so it spans
            // heights 0.1 to 1.3 and goes 0.1 past each side of its room's square, overlapping its
            // neighbours.
            light.origin = centre + zkVec3(0, 0, ROOM_SIZE * 0.4f);
            light.pointShape = true;
            light.radiusExtents = zkVec3(ROOM_SIZE * 0.6f, ROOM_SIZE * 0.6f, ROOM_SIZE * 0.6f);
            light.lightMaterial = declManagerLocal.FindMaterial("lights/bench");
            world->AddLightDef(&light);
        }
    }
    return *world;
}

// From above the corner room, looking diagonally down over the grid.
renderViewParms_t CornerView() {
    renderViewParms_t view;
    std::memset(static_cast<void*>(&view), 0, sizeof(view));
    view.width = 640;
    view.height = 480;
    view.fov_horizontal = 90.0f;
    // Matches 90 degrees across at 4:3: 2 * atan(480 / 640) is about 73.7.
    view.fov_y = 74.0f;
    view.viewOrigin = zkVec3(ROOM_SIZE * 0.25f, ROOM_SIZE * 0.25f, ROOM_SIZE * 1.5f);
    const float d = 0.70710678f;
    const zkVec3 forward(0.5f, 0.5f, -d);
    // Rows are forward, left and up, and must stay orthonormal. Forward (0.5, 0.5, -0.707) has
    // length 1 and points 45 degrees down; up works out as (0.5, 0.5, 0.707), and their dot
    // product is 0.25 + 0.25 - 0.5 = 0.
    view.viewAxis = zkMat3(forward, zkVec3(-d, d, 0), zkVec3(d * 0.70710678f, d * 0.70710678f, d));
    return view;
}

// Order matters: files are registered before the managers that read them start, and declaration
// types are installed before the declaration manager initialises.
void Prepare() {
    StartEngineCommandSystems();
    fileSystem = &TestHost().fileSystem;
    for (const char* name : PROGRAMS) {
        TestHost().fileSystem.AddFile(std::string("glprogs/") + name, ShippedProgram(name));
    }
    TestHost().fileSystem.AddFile("materials/bench.mtr", BENCH_MATERIALS);
    InstallEngineDeclTypes();
    declManagerLocal.Init();
    R_InitTriSurfAllocators();
    R_InitFrameData();
    R_InitCommands();
    renderModelManager = &Models();
    // Without a display this returns with glReady still false, so the benchmarks report themselves
    // as skipped.
    if (!SDL_InitSubSystem(SDL_INIT_VIDEO)) {
        std::printf("no display: %s\n", SDL_GetError());
        return;
    }
    // Window settings go in before InitOpenGL, and images and the vertex cache wait until after
    // it.
    cvarSystem->SetBool("r_fullscreen", false);
    cvarSystem->SetInteger("r_windowWidth", WIDTH);
    cvarSystem->SetInteger("r_windowHeight", HEIGHT);
    cvarSystem->SetBool("in_mouse", false);
    cvarSystem->SetBool("in_joystick", false);
    renderSystemLocal.InitOpenGL();
    imageManager->Init();
    vertexCache.Init();
    glReady = glCaps.glRunning;
}

void BM_DrawFrame(benchmark::State& state) {
    if (!glReady) {
        state.SkipWithError("no GL window");
        return;
    }
    zkRenderWorldLocal& world = World(static_cast<int>(state.range(0)), state.range(1) != 0);
    const renderViewParms_t view = CornerView();
    // glFinish blocks until GL has completed the submitted work, so the drawing itself falls
    // inside the timed frame and not just the queuing of commands.
    const auto drawFrame = [&world, &view] {
        renderSystemLocal.BeginFrame(WIDTH, HEIGHT);
        world.RenderScene(&view);
        R_ExecuteRenderCommands();
        glFinish();
        renderSystemLocal.EndFrame(nullptr, nullptr);
    };
    // The first frame of a world builds its interactions, shadow volumes and
    // vertex-cache entries: untimed.
    drawFrame();
    for (auto _ : state) {
        drawFrame();
    }
    state.SetItemsProcessed(state.iterations());
}

// Three sizes times bare and lit gives six runs. ArgNames shapes the run names, for example "frame
// of room grid/rooms:4/lit:1", and main rebuilds exactly that text to look up the times.
BENCHMARK(BM_DrawFrame)->Name("frame of room grid")->ArgNames({"rooms", "lit"})
    ->ArgsProduct({{GRID_SIZES[0], GRID_SIZES[1], GRID_SIZES[2]}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, Prepare, [](const zkBenchTimes& times) {
        for (int lit : {0, 1}) {
            for (int rooms : GRID_SIZES) {
                const std::string name =
                    "frame of room grid/rooms:" + std::to_string(rooms) + "/lit:" + std::to_string(lit);
                const double ms = times.Time(name.c_str());
                // Printed unscaled as milliseconds, in line with the unit set at registration:
                // 12.5 ms gives 80 frames/s. The zero test avoids a division by zero.
                std::printf("  %-36s %9.2f ms/frame  %7.1f frames/s\n", name.c_str(), ms,
                            ms > 0.0 ? 1e3 / ms : 0.0);
            }
        }
    });
}
