// Front-end timings: whole views (flood through the portals, view records,
// ambient draw surfaces, sort, draw command) of generated room grids, seen
// from a corner room looking across the grid, bare and with a light and a
// lit box in every room (interactions and shadow volumes per view); and
// shadow volumes of closed tori of 1k to 100k triangles, on the dynamic and
// the clipped path. No packaged library does this job, so the numbers are
// printed for tracking only, without a ratio.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "engine/main/EngineDeclTypes.h"
#include "framework/FileSystem.h"
#include "framework/decl/DeclManagerLocal.h"
#include "renderer/FrameMemory.h"
#include "renderer/GLCaps.h"
#include "renderer/RenderCommands.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/frontend/FrontEndMath.h"
#include "renderer/frontend/Interaction.h"
#include "renderer/frontend/ShadowVolume.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/geometry/VertexCache.h"
#include "renderer/image/ImageManager.h"
#include "renderer/world/RenderWorldLocal.h"
#include "renderer/world/WorldHooks.h"
#include "tests/renderer/world/ProcBuilder.h"
#include "tests/renderer/world/TestModels.h"
#include "tests/support/EngineCommandSystems.h"

namespace {

// Grid sizes that main prints, in rooms per side, so 32 stands for 1024 rooms. The BM_RenderView
// and BM_LitView registrations write the same numbers out again as Arg values. main builds the run
// names it looks up from these arrays, so a size has to be added or removed in both places.
constexpr int GRID_SIZES[] = {4, 8, 16, 32};
constexpr int LIT_GRID_SIZES[] = {4, 8, 16};
// Requested sizes, which Torus rounds down to 2 * n * n: 1000 gives 968 triangles, 10000 gives
// 9800 and 100000 gives 99458.
constexpr int TORUS_TRIANGLES[] = {1000, 10000, 100000};
constexpr float BOX_HALF = 8.0f;

// Prepare adds this text as a material file before the declaration manager starts. LitWorld and
// LitBoxModel look up the two names, so they must match the strings used there.
const char* const BENCH_MATERIALS =
    "lights/bench { { map _white } }\n"
    "textures/benchlit { { blend diffusemap map _white } }\n";

// Prepare also installs this one object as renderModelManager, so the box model is added to the
// same manager the renderer uses.
TestModelManager& Models() {
    static TestModelManager models;
    return models;
}

// Builds each grid once and keeps it for the life of the process. The benchmark library may call a
// benchmark function several times while it settles on an iteration count, and a cached world
// spares the rebuild. The .proc text has to be in the file system before InitFromMap is given the
// matching .map name.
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

// A closed box, wound clockwise seen from outside, with silhouette edges.
zkRenderModel* LitBoxModel() {
    // One model is shared by the boxes of every lit grid. The first call needs the material
    // declarations, so it must come after Prepare.
    static zkRenderModel* model = nullptr;
    if (model != nullptr) {
        return model;
    }
    model = AddClosedBoxModel(Models(), "benchbox", BOX_HALF, declManagerLocal.FindMaterial("textures/benchlit"));
    return model;
}

// The grid with a point light over a lit box in every room.
zkRenderWorldLocal& LitWorld(int rooms) {
    // Kept apart from the cache in World, and under another map name, so the lights and boxes
    // added here never show up in the bare grid's timings.
    static std::map<int, zkRenderWorldLocal*> worlds;
    zkRenderWorldLocal*& world = worlds[rooms];
    if (world != nullptr) {
        return *world;
    }
    const std::string name = "maps/litgrid" + std::to_string(rooms);
    TestHost().fileSystem.AddFile(name + ".proc", ProcBuilder::Grid(rooms).Text());
    world = new zkRenderWorldLocal;
    world->InitFromMap((name + ".map").c_str());
    for (int j = 0; j < rooms; j++) {
        for (int i = 0; i < rooms; i++) {
            const zkVec3 centre((i + 0.5f) * ROOM_SIZE, (j + 0.5f) * ROOM_SIZE, ROOM_SIZE * 0.4f);
            renderEntity_t box;
            // Fields not set below are left as zero. An all-zero axis would flatten the box to a
            // point, which is why it is set to identity explicitly, as it is for the light.
            std::memset(static_cast<void*>(&box), 0, sizeof(box));
            box.hModel = LitBoxModel();
            box.origin = centre;
            box.axis.Identity();
            box.bounds = zkBounds(zkVec3(-BOX_HALF, -BOX_HALF, -BOX_HALF), zkVec3(BOX_HALF, BOX_HALF, BOX_HALF));
            world->AddEntityDef(&box);
            renderLightParms_t light;
            std::memset(static_cast<void*>(&light), 0, sizeof(light));
            light.axis.Identity();
            light.origin = centre + zkVec3(0, 0, ROOM_SIZE * 0.3f);
            light.pointShape = true;
            // The light box reaches 0.45 of a room either way from the centre, so in x and y it
            // covers 0.05 to 0.95 of its own grid cell and stays clear of the neighbouring cells.
            light.radiusExtents = zkVec3(ROOM_SIZE * 0.45f, ROOM_SIZE * 0.45f, ROOM_SIZE * 0.45f);
            light.lightMaterial = declManagerLocal.FindMaterial("lights/bench");
            world->AddLightDef(&light);
        }
    }
    return *world;
}

// A closed torus of about `triangles` triangles around the origin in the xy plane.
triSurface_t* Torus(int triangles) {
    static std::map<int, triSurface_t*> tori;
    triSurface_t*& tri = tori[triangles];
    if (tri != nullptr) {
        return tri;
    }
    // An n by n grid of vertices carries two triangles per vertex, hence the square root of half
    // the count: 1000 / 2 = 500, root 22.4, n = 22. Below 3 the wrapped neighbours on both sides
    // would be the same vertex and the tube would collapse.
    const int n = std::max(3, static_cast<int>(std::sqrt(triangles / 2.0)));
    tri = R_AllocStaticTriSurf();
    R_AllocStaticTriSurfVerts(tri, n * n);
    R_AllocStaticTriSurfIndexes(tri, n * n * 6);
    tri->numVerts = n * n;
    for (int u = 0; u < n; u++) {
        for (int v = 0; v < n; v++) {
            // a runs around the ring (radius 40) and b around the tube (radius 15), so u = v = 0
            // lands on (55, 0, 0). Dividing by n rather than n - 1 keeps the last row from
            // repeating the first; the index loop closes the gap.
            const float a = 2.0f * 3.14159265f * u / n;
            const float b = 2.0f * 3.14159265f * v / n;
            zkDrawVert& vert = tri->verts[u * n + v];
            vert = zkDrawVert{};
            vert.xyz = zkVec3((40.0f + 15.0f * std::cos(b)) * std::cos(a), (40.0f + 15.0f * std::cos(b)) * std::sin(a),
                              15.0f * std::sin(b));
        }
    }
    int count = 0;
    for (int u = 0; u < n; u++) {
        for (int v = 0; v < n; v++) {
            const int p = u * n + v;
            // The modulo joins the last row and column back to the first, which leaves no open
            // edges. With n = 22 and u = v = 21, p is 483, q is 21, r is 462 and s is 0.
            const int q = ((u + 1) % n) * n + v;
            const int r = u * n + (v + 1) % n;
            const int s = ((u + 1) % n) * n + (v + 1) % n;
            // The two triangles run along their shared edge q-r in opposite directions, as a
            // consistently wound closed surface needs. The order is clockwise seen from outside,
            // like the box model.
            for (int index : {p, r, q, q, r, s}) {
                tri->indexes[count++] = index;
            }
        }
    }
    tri->numIndexes = count;
    R_CleanupTriangles(tri, false, true, false);
    R_BoundTriSurf(tri);
    return tri;
}

// A point light above the tori whose box holds them all.
zkRenderLightLocal& TorusLight() {
    static zkRenderLightLocal* light = nullptr;
    if (light != nullptr) {
        return *light;
    }
    light = new zkRenderLightLocal;
    light->stored.pointShape = true;
    light->stored.axis.Identity();
    light->stored.origin = zkVec3(0, 0, 0);
    light->stored.radiusExtents = zkVec3(200, 200, 200);
    // Set apart from stored.origin, which stays at the centre of the box. At height 60 the light
    // is well above the top of the tube at 15, so part of the torus faces it and part faces away.
    light->globalLightOrigin = zkVec3(0, 0, 60);
    const float r = 200.0f;
    // Six outward-facing planes of a cube reaching 200 units each way. With ax + by + cz + d, the
    // origin gives -200 on each plane, so inside is the negative side. They must be in place
    // before the shadow frustums are built from the light.
    const zkPlane planes[6] = {zkPlane(-1, 0, 0, -r), zkPlane(1, 0, 0, -r), zkPlane(0, -1, 0, -r),
                               zkPlane(0, 1, 0, -r),  zkPlane(0, 0, -1, -r), zkPlane(0, 0, 1, -r)};
    std::copy(planes, planes + 6, light->frustum);
    R_BuildLightShadowFrustums(light);
    return *light;
}

// From the middle of the corner room, looking diagonally over the grid.
renderViewParms_t CornerView() {
    renderViewParms_t view;
    std::memset(static_cast<void*>(&view), 0, sizeof(view));
    view.width = 640;
    view.height = 480;
    view.fov_horizontal = 90.0f;
    // Matches a 90 degree horizontal angle at 640 by 480: 2 * atan(480 / 640) is about 73.7
    // degrees.
    view.fov_y = 74.0f;
    view.viewOrigin = zkVec3(ROOM_SIZE * 0.5f, ROOM_SIZE * 0.5f, ROOM_SIZE * 0.5f);
    // One over the square root of two, which keeps the forward and side rows at unit length and
    // turns the view 45 degrees between x and y.
    const float d = 0.70710678f;
    view.viewAxis = zkMat3(zkVec3(d, d, 0), zkVec3(-d, d, 0), zkVec3(0, 0, 1));
    return view;
}

// Written by the observer that Prepare installs and read by the benchmarks after their loops. They
// describe the latest view only and are not summed over iterations.
int lastSurfaces = 0;
int lastEntities = 0;
int lastLightSurfaces = 0;
int lastShadowSurfaces = 0;

// Follows nextLightSurface, so it suits the per-light lists only; an empty (null) list counts as
// 0.
int CountList(const viewSurface_t* list) {
    int count = 0;
    for (; list != nullptr; list = list->nextLightSurface) {
        count++;
    }
    return count;
}

// Setup that the worlds, models and tori rely on. The order matters: the file system and the
// material file come before the declaration manager's Init, and the declaration types are
// installed before it too. The crop rectangle has the same 640 by 480 size as CornerView.
void Prepare() {
    StartEngineCommandSystems();
    fileSystem = &TestHost().fileSystem;
    TestHost().fileSystem.AddFile("materials/bench.mtr", BENCH_MATERIALS);
    imageManager->Init();
    InstallEngineDeclTypes();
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
        lastLightSurfaces = 0;
        lastShadowSurfaces = 0;
        for (const visibleLight_t* l = view->visibleLights; l != nullptr; l = l->next) {
            // Counts per light, so a surface lit by two lights adds 2. The sum is the number of
            // lit surface entries, not of distinct surfaces.
            lastLightSurfaces += CountList(l->globalLitSurfaces) + CountList(l->localLitSurfaces) +
                                 CountList(l->translucentLitSurfaces);
            lastShadowSurfaces += CountList(l->globalShadowSurfaces) + CountList(l->localShadowSurfaces);
        }
    };
}

// Renders the corner view of the world once per iteration. Views are queued
// only while GL counts as running; images were made before.
void RenderCornerViews(benchmark::State& state, zkRenderWorldLocal& world) {
    const renderViewParms_t view = CornerView();
    glCaps.glRunning = true;
    for (auto _ : state) {
        // Each iteration plays a whole frame: memory of the previous frame is recycled first, the
        // serial moves on, and the vertex cache closes the frame after the view is done. Without
        // the recycling, frame memory would grow with the iteration count.
        R_BeginFrameMemory();
        renderSystemLocal.frameSerial++;
        world.RenderScene(&view);
        vertexCache.EndFrame();
    }
    glCaps.glRunning = false;
    state.SetItemsProcessed(state.iterations());
}

// The world is fetched before the timed loop starts, so building it is not part of the result.
void BM_RenderView(benchmark::State& state) {
    zkRenderWorldLocal& world = World(static_cast<int>(state.range(0)));
    RenderCornerViews(state, world);
    state.counters["surfaces"] = lastSurfaces;
    state.counters["entities"] = lastEntities;
}

// Name and ArgName together produce run names such as "view of room grid/rooms:8", which main
// spells out again. The unit must stay microseconds, because main prints the times as us and
// divides 1e6 by them.
BENCHMARK(BM_RenderView)->Name("view of room grid")->ArgName("rooms")->Arg(4)->Arg(8)->Arg(16)->Arg(32)
    ->Unit(benchmark::kMicrosecond);

void BM_LitView(benchmark::State& state) {
    zkRenderWorldLocal& world = LitWorld(static_cast<int>(state.range(0)));
    RenderCornerViews(state, world);
    state.counters["litSurfaces"] = lastLightSurfaces;
    state.counters["shadowSurfaces"] = lastShadowSurfaces;
}

BENCHMARK(BM_LitView)->Name("lit view of room grid")->ArgName("rooms")->Arg(4)->Arg(8)->Arg(16)
    ->Unit(benchmark::kMicrosecond);

void BM_ShadowVolume(benchmark::State& state) {
    triSurface_t* tri = Torus(static_cast<int>(state.range(0)));
    const int mode = static_cast<int>(state.range(1));
    zkRenderLightLocal& light = TorusLight();
    // Only the placement matrix is set, to identity, so the torus and the light share one
    // coordinate space.
    static zkRenderEntityLocal entity;
    R_BuildModelMatrix(mat3Identity, zkVec3(0, 0, 0), entity.placementMatrix);
    int volumeTriangles = 0;
    for (auto _ : state) {
        // Starts empty on every pass and is freed again, so no pass gains from cull data worked
        // out by an earlier one; that work is part of the time.
        surfaceCullInfo_t cull{};
        triSurface_t* volume = R_CreateShadowVolume(&entity, tri, &light, mode, cull);
        R_FreeLightCullInfo(cull);
        // No volume may come back, in which case there is nothing to release and the counter keeps
        // its last value, 0 at first.
        if (volume != nullptr) {
            volumeTriangles = volume->numIndexes / 3;
            R_ReleaseTriSurf(volume);
        }
    }
    state.SetItemsProcessed(state.iterations() * (tri->numIndexes / 3));
    state.counters["surfaceTris"] = tri->numIndexes / 3;
    state.counters["volumeTris"] = volumeTriangles;
}

// Three sizes times two modes give six runs, named like "tris:1000/mode:" followed by the mode's
// integer value, which main rebuilds with std::to_string.
BENCHMARK(BM_ShadowVolume)->Name("shadow volume of torus")->ArgNames({"tris", "mode"})
    ->ArgsProduct({{TORUS_TRIANGLES[0], TORUS_TRIANGLES[1], TORUS_TRIANGLES[2]}, {SG_DYNAMIC, SG_CLIPPED}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, Prepare, [](const zkBenchTimes& times) {
        for (int rooms : GRID_SIZES) {
            const std::string name = "view of room grid/rooms:" + std::to_string(rooms);
            const double us = times.Time(name.c_str());
            std::printf("  %-36s %9.1f us/view  %9.0f views/s\n", name.c_str(), us, us > 0.0 ? 1e6 / us : 0.0);
        }
        for (int rooms : LIT_GRID_SIZES) {
            const std::string name = "lit view of room grid/rooms:" + std::to_string(rooms);
            const double us = times.Time(name.c_str());
            std::printf("  %-36s %9.1f us/view  %9.0f views/s\n", name.c_str(), us, us > 0.0 ? 1e6 / us : 0.0);
        }
        for (int mode : {SG_DYNAMIC, SG_CLIPPED}) {
            for (int tris : TORUS_TRIANGLES) {
                const std::string name = "shadow volume of torus/tris:" + std::to_string(tris) +
                                         "/mode:" + std::to_string(mode);
                const double us = times.Time(name.c_str());
                // Triangles per microsecond equal millions per second: 10000 in 500 us prints
                // 20.00. The count is the requested one, while the items rate in the benchmark
                // table uses the real one. A time of zero prints 0 instead of dividing by it.
                std::printf("  %-44s %9.1f us  %9.2f M caster tris/s\n", name.c_str(), us,
                            us > 0.0 ? tris / us : 0.0);
            }
        }
    });
}
