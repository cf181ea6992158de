// How level-load bookkeeping grows with the level, timed for tracking at
// three sizes (1x, 4x, 16x) so that the growth shows: no library does these
// jobs.
//
//  - The GUI manager's end of a level load: n listed GUIs, 8n material
//    declarations of which every fourth shows one of the GUIs; a quarter of
//    the GUIs is still asked for, a quarter shown by a material, the rest
//    freed.
//  - A render world giving its n area and inline models back to the model
//    manager, which lists 4n other models around them.
//  - The collision manager handing out the models of a map of n brush
//    entities by name, once for each entity as the level spawns them.
//  - The model manager's end of a level load purging n models the new level
//    did not ask for, with 4n entities of the new level in a render world.
//  - The GUI manager listing n GUIs and the level's entities finding each of
//    them by name.
// Linear work shows about 4x from one size to the next; 16x means a cost that
// grows with the square of the level.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "baselib/mapfile/MapFile.h"
#include "bench/support/BenchSupport.h"
#include "collision/CollisionModelManagerLocal.h"
#include "engine/main/EngineDeclTypes.h"
#include "framework/FileSystem.h"
#include "framework/decl/DeclManagerLocal.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/material/Material.h"
#include "renderer/model/RenderModel.h"
#include "renderer/model/RenderModelManagerLocal.h"
#include "renderer/world/RenderWorldLocal.h"
#include "tests/collision/MapText.h"
#include "tests/renderer/world/ProcBuilder.h"
#include "tests/renderer/world/TestModels.h"
#include "tests/support/EngineCommandSystems.h"
#include "ui/UserInterfaceLocal.h"
#include "ui/UserInterfaceManagerLocal.h"

namespace {

// ListGuis uses this as a stride into the materials, so the vector must hold count times this many
// entries: 2000 for 250 GUIs.
constexpr int MATERIALS_PER_GUI = 8;
// Must be even for the halves before and after the world's models to add up to the number expected
// in the check: 250 world models stand between 500 and 500 others.
constexpr int OTHER_MODELS_PER_WORLD_MODEL = 4;

// The material declarations a level load sees.
class BenchMaterials : public zkTestDeclManager {
public:
    // Reports no declarations for types other than materials, so a walk over another type ends at
    // once.
    int GetNumDecls(zkDeclType type) override {
        return type == DECL_MATERIAL ? static_cast<int>(materials.size()) : 0;
    }
    const zkDecl* DeclByIndex(zkDeclType type, int index, bool) override {
        return type == DECL_MATERIAL ? &materials[static_cast<size_t>(index)] : nullptr;
    }
    // DeclByIndex hands out pointers into this vector, so it must not be resized while somebody
    // may still hold one. The benchmark sizes it once before its loop.
    std::vector<zkMaterial> materials;
};

// Lists n new GUIs; returns how many the level load must keep.
int ListGuis(BenchMaterials& decls, int count) {
    // Counts cases 0 and 1, which leave the references as the constructor set them. With 250 GUIs
    // each of the two occurs 63 times, so 126 are to be kept and 124 freed.
    int kept = 0;
    for (int i = 0; i < count; i++) {
        auto* gui = new zkUserInterfaceLocal;
        zkUserInterfaceManagerLocal::Register(gui);
        switch (i % 4) {
            case 0:
                kept++;
                break;
            case 1:
                // GUI i is attached to material 8·i, so GUIs 1, 5 and 9 are shown by materials 8,
                // 40 and 72. The other materials keep no GUI and only lengthen the walk.
                decls.materials[static_cast<size_t>(i * MATERIALS_PER_GUI)].gui = gui;
                kept++;
                break;
            default:
                gui->ClearRefs();
                break;
        }
    }
    return kept;
}

// Clears the materials first so that none points to a freed GUI, then has the manager free its
// last GUI until the list is empty. This covers GUIs that survived the level load, whatever their
// number.
void FreeListedGuis(BenchMaterials& decls) {
    for (zkMaterial& material : decls.materials) {
        material.gui = nullptr;
    }
    while (uiManagerLocal.GuiCount() > 0) {
        uiManagerLocal.DeAlloc(uiManagerLocal.GetGui(uiManagerLocal.GuiCount() - 1));
    }
}

void BM_GuiEndLevelLoad(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    BenchMaterials decls;
    decls.materials.resize(static_cast<size_t>(count * MATERIALS_PER_GUI));
    // The global is redirected for the length of the loop only. decls is a local, so the old
    // pointer must be back in place before the function returns.
    zkDeclManager* saved = declManager;
    declManager = &decls;
    for (auto _ : state) {
        // Only EndLevelLoad is timed; building the list, checking it and freeing it all happen
        // with the clock stopped.
        state.PauseTiming();
        const int kept = ListGuis(decls, count);
        state.ResumeTiming();
        uiManagerLocal.EndLevelLoad();
        state.PauseTiming();
        if (uiManagerLocal.GuiCount() != kept) {
            // SkipWithError marks the run as failed but does not leave the function, so the list
            // is still emptied below.
            state.SkipWithError("the level load kept the wrong GUIs");
        }
        FreeListedGuis(decls);
        state.ResumeTiming();
    }
    declManager = saved;
    state.counters["guis"] = count;
}
// The sizes are 1, 4 and 16 times the base that main gives for this benchmark. Changing them here
// alone would leave main asking for names that do not exist.
BENCHMARK(BM_GuiEndLevelLoad)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_GuiListAndFind(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<std::string> names;
    for (int i = 0; i < count; i++) {
        names.push_back("guis/screens/screen" + std::to_string(i) + ".gui");
    }
    for (auto _ : state) {
        // Listing and finding are timed together. If each lookup walked the whole list, four times
        // the GUIs would mean four times the lookups, each four times as long, and the ratio would
        // approach 16.
        for (const std::string& name : names) {
            auto* gui = new zkUserInterfaceLocal;
            gui->SetSourceFile(name.c_str());
            zkUserInterfaceManagerLocal::Register(gui);
        }
        for (const std::string& name : names) {
            if (uiManagerLocal.FindGui(name.c_str(), false, false, false) == nullptr) {
                state.SkipWithError("a listed GUI was not found");
            }
        }
        state.PauseTiming();
        // There are no materials to clear in this benchmark, so an empty set does. The list must
        // be emptied before the next pass, which registers the same names again.
        BenchMaterials none;
        FreeListedGuis(none);
        state.ResumeTiming();
    }
    state.counters["guis"] = count;
}
BENCHMARK(BM_GuiListAndFind)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

// The model comes from the global manager's AllocModel, but the benchmark lists it in a manager of
// its own and deletes it itself.
zkRenderModel* NamedModel(const std::string& name) {
    zkRenderModel* model = renderModelManagerLocal.AllocModel();
    model->InitEmpty(name.c_str());
    return model;
}

// Half of the other models listed before the world's, half after them.
void BM_WorldModelsGivenBack(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int others = count * OTHER_MODELS_PER_WORLD_MODEL;
    auto manager = std::make_unique<zkRenderModelManagerLocal>();
    std::vector<zkRenderModel*> world;
    std::vector<zkRenderModel*> other;
    for (auto _ : state) {
        state.PauseTiming();
        // The order of listing matters: the world's models end up in the middle, so removing them
        // cannot profit from standing at either end of the list.
        for (int i = 0; i < others / 2; i++) {
            other.push_back(NamedModel("models/before" + std::to_string(i)));
            manager->AddModel(other.back());
        }
        for (int i = 0; i < count; i++) {
            world.push_back(NamedModel("_area" + std::to_string(i)));
            manager->AddModel(world.back());
        }
        for (int i = 0; i < others / 2; i++) {
            other.push_back(NamedModel("models/after" + std::to_string(i)));
            manager->AddModel(other.back());
        }
        state.ResumeTiming();
        // The timed part: n separate removals, in the order in which the models were listed.
        for (zkRenderModel* model : world) {
            manager->RemoveModel(model);
        }
        state.PauseTiming();
        if (manager->NumListedModels() != others) {
            state.SkipWithError("the world's models are still listed");
        }
        // The manager has to forget the remaining models before they are deleted, or it would keep
        // dangling pointers into the next pass.
        for (zkRenderModel* model : other) {
            manager->RemoveModel(model);
        }
        for (zkRenderModel* model : world) {
            delete model;
        }
        for (zkRenderModel* model : other) {
            delete model;
        }
        // Both vectors live across passes. Left uncleared, they would make the next pass remove
        // and delete these models a second time.
        world.clear();
        other.clear();
        state.ResumeTiming();
    }
    state.counters["world models"] = count;
}
BENCHMARK(BM_WorldModelsGivenBack)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

// Used both for the map text and for the lookups, so the two cannot drift apart.
std::string EntityName(int index) {
    return "static_" + std::to_string(index);
}

// A floor and n boxes in a row, each its own brush entity.
std::string BrushEntitiesMap(int count) {
    // The worldspawn entity with the floor comes first, and the brush entities follow it.
    std::string text = "Version 3\n" + Entity("\"classname\" \"worldspawn\"\n", BoxBrush(-64, -64, -16, 64, 64, 0));
    for (int i = 0; i < count; i++) {
        const std::string name = EntityName(i);
        // The boxes are 16 wide and start 32 apart, so neighbours never touch: box 3 spans x = 96
        // to 112.
        const float x = static_cast<float>(i) * 32.0f;
        // "model" repeats the entity's own name, and that is the name by which the benchmark later
        // asks for the collision model.
        text += Entity("\"classname\" \"func_static\"\n\"name\" \"" + name + "\"\n\"model\" \"" + name + "\"\n",
                       BoxBrush(x, 0, 0, x + 16, 16, 16));
    }
    return text;
}

void StartDeclarations() {
    // The static initialiser runs once per process, however often the library calls the benchmarks
    // that need it. The material file and the declaration types are in place before Init.
    static const bool started = [] {
        StartEngineCommandSystems();
        TestHost().fileSystem.AddFile("materials/bench.mtr", FIXTURE_MATERIALS);
        InstallEngineDeclTypes();
        declManagerLocal.Init();
        return true;
    }();
    (void)started;
}

void BM_InlineModelLookups(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    StartDeclarations();
    // The count is part of the path, so each size has a map file of its own.
    const std::string path = "maps/entities" + std::to_string(count) + ".map";
    TestHost().fileSystem.AddFile(path, BrushEntitiesMap(count));
    zkMapFile map;
    map.Parse(path.c_str());
    // Parsing and loading happen before the loop, so only the lookups are timed.
    collisionModelManagerLocal.LoadMap(&map, true);
    std::vector<std::string> names;
    for (int i = 0; i < count; i++) {
        names.push_back(EntityName(i));
    }
    for (auto _ : state) {
        for (const std::string& name : names) {
            if (collisionModelManagerLocal.LoadModel(nullptr, name.c_str(), false) == nullptr) {
                state.SkipWithError("a brush entity's model is missing");
            }
        }
    }
    // Releases the map so that the next size, or another run of this one, starts without these
    // models.
    collisionModelManagerLocal.FreeMap();
    state.counters["entities"] = count;
}
BENCHMARK(BM_InlineModelLookups)->Arg(125)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);

constexpr int ENTITIES_PER_PURGED_MODEL = 4;
constexpr int WORLD_ROOMS = 4;

// A function-local static, because the shared world, the global renderModelManager and the crate
// model all go on using it after a benchmark returns.
TestModelManager& WorldModels() {
    static TestModelManager models;
    return models;
}

zkRenderWorldLocal& EntityWorld() {
    // Built on first use and kept until the process ends, since all sizes share it. The file
    // system, the surface allocators and the model manager are set up before InitFromMap loads
    // anything.
    static zkRenderWorldLocal* world = [] {
        StartDeclarations();
        fileSystem = &TestHost().fileSystem;
        R_InitTriSurfAllocators();
        renderModelManager = &WorldModels();
        TestHost().fileSystem.AddFile("maps/rooms.proc", ProcBuilder::Grid(WORLD_ROOMS).Text());
        auto* created = static_cast<zkRenderWorldLocal*>(renderSystemLocal.CreateRenderWorld());
        // The world is asked for by its .map name, although the file supplied above is the .proc.
        created->InitFromMap("maps/rooms.map");
        return created;
    }();
    return *world;
}

renderEntity_t EntityOf(zkRenderModel* model, const zkVec3& origin) {
    renderEntity_t ent;
    // Zeroes the fields that are not set below, so it has to come before the assignments. The cast
    // to void* keeps the compiler from warning about a memset on a class type.
    std::memset(static_cast<void*>(&ent), 0, sizeof(ent));
    ent.hModel = model;
    ent.origin = origin;
    // After the memset the axis is all zeros, which would collapse the model to a point; the
    // identity leaves it unrotated and unscaled.
    ent.axis.Identity();
    ent.bounds = model->Bounds();
    ent.materialParms[MATERIALPARM_ALPHA] = 1.0f;
    return ent;
}

void BM_ModelPurgeAtLevelEnd(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    zkRenderWorldLocal& world = EntityWorld();
    // Static, so that repeated calls of this function share one crate instead of adding a new one
    // to the model manager each time.
    static TestRenderModel* crate = WorldModels().MakeModel("crate", zkBounds(zkVec3(-8, -8, 0), zkVec3(8, 8, 16)));
    std::vector<int> handles;
    for (int i = 0; i < count * ENTITIES_PER_PURGED_MODEL; i++) {
        // Lays the entities out on a 64 × 64 grid with a spacing of 2: i = 130 lands at x = 20, y
        // = 20. Positions repeat from i = 4096 on, which the 6400 entities of the largest size
        // reach. The crates are 16 wide, so they overlap heavily.
        const float x = 16.0f + static_cast<float>(i % 64) * 2.0f;
        const float y = 16.0f + static_cast<float>(i / 64 % 64) * 2.0f;
        const renderEntity_t ent = EntityOf(crate, zkVec3(x, y, 32.0f));
        handles.push_back(world.AddEntityDef(&ent));
    }
    // A separate manager from the one behind the world, so the purge meets only the old models,
    // while the crate used by the entities is not listed in it.
    auto manager = std::make_unique<zkRenderModelManagerLocal>();
    std::vector<std::unique_ptr<PurgeableModel>> old;
    for (int i = 0; i < count; i++) {
        old.push_back(std::make_unique<PurgeableModel>());
        old.back()->name = "models/old" + std::to_string(i);
        manager->AddModel(old.back().get());
    }
    for (auto _ : state) {
        state.PauseTiming();
        // The purge leaves the models unloaded, so each pass must mark them loaded and
        // unreferenced again; otherwise later passes would have nothing to purge.
        for (auto& model : old) {
            model->loaded = true;
            model->SetLevelLoadReferenced(false);
        }
        TestHost().common.Clear();
        state.ResumeTiming();
        manager->EndLevelLoad();
        state.PauseTiming();
        // Looks only at the first and the last model, which keeps the check cheap at every size.
        if (old.front()->loaded || old.back()->loaded) {
            state.SkipWithError("the old level's models were not purged");
        }
        state.ResumeTiming();
    }
    // The manager holds plain pointers, and old is destroyed before manager because it was
    // declared later. Taking the models out first leaves no dangling entries.
    for (auto& model : old) {
        manager->RemoveModel(model.get());
    }
    // The world outlives this call, so entities left in it would be added to those of the next
    // size.
    for (int handle : handles) {
        world.FreeEntityDef(handle);
    }
    state.counters["purged"] = count;
}
BENCHMARK(BM_ModelPurgeAtLevelEnd)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, nullptr, [](const zkBenchTimes& times) {
        std::printf("Growth from 1x to 4x and 4x to 16x (4 is linear, 16 quadratic):\n");
        struct growth_t {
            const char* label;
            const char* benchmark;
            // Must equal the first Arg of the benchmark's registration, because the other two
            // names are derived from it.
            int base;  // the 1x size
        };
        for (const growth_t& g : {growth_t{"GUI end of level load", "BM_GuiEndLevelLoad", 250},
                                  growth_t{"GUIs listed and found", "BM_GuiListAndFind", 250},
                                  growth_t{"world models given back", "BM_WorldModelsGivenBack", 250},
                                  growth_t{"inline model lookups", "BM_InlineModelLookups", 125},
                                  growth_t{"model purge at level end", "BM_ModelPurgeAtLevelEnd", 100}}) {
            // For the inline model lookups this gives BM_InlineModelLookups/125, /500 and /2000.
            const std::string name = std::string(g.benchmark) + "/";
            const std::string x1 = name + std::to_string(g.base);
            const std::string x4 = name + std::to_string(g.base * 4);
            const std::string x16 = name + std::to_string(g.base * 16);
            times.PrintRatio(std::string(g.label) + ", 4x / 1x", x4, x1);
            // The second ratio compares the two larger sizes, where fixed costs weigh less, so it
            // shows the trend more clearly than the first.
            times.PrintRatio(std::string(g.label) + ", 16x / 4x", x16, x4);
        }
    });
}
