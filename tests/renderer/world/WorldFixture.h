#ifndef TESTS_RENDERER_WORLD_WORLDFIXTURE_H
#define TESTS_RENDERER_WORLD_WORLDFIXTURE_H

// The renderer fixture with a render world made by the render system, the
// triangle-surface allocators and the declaration manager running, and the
// test model manager behind the model manager's pointer. World files are
// written into the in-memory file system by ProcBuilder.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "framework/decl/DeclManagerLocal.h"
#include "renderer/FrameMemory.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/world/DerivedData.h"
#include "renderer/world/RenderWorldLocal.h"
#include "tests/renderer/RendererFixture.h"
#include "tests/renderer/world/ProcBuilder.h"
#include "tests/renderer/world/TestModels.h"

class WorldTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        R_InitTriSurfAllocators();
        TestHost().fileSystem.Clear();
        savedFileSystem = fileSystem;
        fileSystem = &TestHost().fileSystem;
        declManagerLocal.Init();
        savedModelManager = renderModelManager;
        renderModelManager = &models;
        zkRenderWorldLocal::ResetOnceWarnings();
        world = static_cast<zkRenderWorldLocal*>(renderSystemLocal.CreateRenderWorld());
    }
    void TearDown() override {
        while (!renderSystemLocal.worlds.empty()) {
            renderSystemLocal.FreeRenderWorld(renderSystemLocal.worlds.back());
        }
        renderModelManager = savedModelManager;
        declManagerLocal.Shutdown();
        fileSystem = savedFileSystem;
        // Surfaces freed while frame memory exists wait in it; release them first.
        R_FreeFrameMemory();
        R_ShutdownTriSurfAllocators();
        TestHost().fileSystem.Clear();
        RendererTest::TearDown();
    }

    // Writes maps/<name>.proc and loads it through the map's name.
    bool Load(const ProcBuilder& proc, const std::string& name = "test", long long timestamp = 1) {
        TestHost().fileSystem.AddFile("maps/" + name + ".proc", proc.Text(), timestamp);
        return world->InitFromMap(("maps/" + name + ".map").c_str());
    }

    static renderEntity_t Entity(zkRenderModel* model, const zkVec3& origin, const zkBounds& bounds) {
        renderEntity_t ent;
        std::memset(static_cast<void*>(&ent), 0, sizeof(ent));
        ent.hModel = model;
        ent.origin = origin;
        ent.axis.Identity();
        ent.bounds = bounds;
        ent.materialParms[MATERIALPARM_ALPHA] = 1.0f;
        return ent;
    }
    static renderLightParms_t PointLight(const zkVec3& origin, const zkVec3& radius) {
        renderLightParms_t light;
        std::memset(static_cast<void*>(&light), 0, sizeof(light));
        light.axis.Identity();
        light.origin = origin;
        light.pointShape = true;
        light.radiusExtents = radius;
        return light;
    }
    static zkBounds Box(float half) { return zkBounds(zkVec3(-half, -half, -half), zkVec3(half, half, half)); }

    // The areas a definition's references name, in reference order.
    static std::vector<int> RefAreas(const areaLink_t* link) {
        std::vector<int> areas;
        for (; link != nullptr; link = link->nextOfOwner) {
            areas.push_back(link->area);
        }
        std::sort(areas.begin(), areas.end());
        return areas;
    }
    // The entity handles linked in an area, in list order.
    std::vector<int> EntitiesInArea(int area) const {
        std::vector<int> handles;
        const areaLink_t& head = world->worldAreas[area].entityRefs;
        for (const areaLink_t* link = head.nextInArea; link != &head; link = link->nextInArea) {
            handles.push_back(link->entity->index);
        }
        return handles;
    }
    // The text of the error the call raises, or "" when it raises none.
    template <class Call>
    static std::string ErrorOf(Call call) {
        try {
            call();
        } catch (const zkException& e) {
            return e.error;
        }
        return "";
    }

    TestModelManager models;
    zkRenderModelManager* savedModelManager = nullptr;
    zkFileSystem* savedFileSystem = nullptr;
    zkRenderWorldLocal* world = nullptr;
};

#endif
