/*
 * Copies the lights, entities and views handed to a render world into plain vectors that a test
 * can read directly. A handle is the index of its record, so the Add methods append, the Update
 * methods overwrite in place, and freeing a definition removes nothing. InitFromMap empties the
 * records and starts the handles again from 0. WorldRecordingRenderSystem creates these worlds for
 * the code under test and keeps them reachable through its list.
 */
#ifndef TESTS_SUPPORT_RECORDINGRENDERWORLD_H
#define TESTS_SUPPORT_RECORDINGRENDERWORLD_H

// A render world that keeps what its owner put into it: the light and
// entity records as last added or updated, the views rendered, and how
// often it was emptied. Everything else does nothing.

#include <string>
#include <vector>

#include "renderer/RenderWorld.h"
#include "tests/support/RecordingRenderSystem.h"

class RecordingRenderWorld : public zkRenderWorld {
public:
    // Counts InitFromMap calls, so it is 1 after the first load, even though there was nothing to
    // empty.
    int clears = 0;
    std::vector<renderLightParms_t> lights;    // by handle
    std::vector<renderEntity_t> entities;      // by handle
    // One copy per RenderScene call, in call order; InitFromMap leaves these in place, so they add
    // up across map loads.
    std::vector<renderViewParms_t> views;

    // Succeeds for any name, as no map is read. Handles given out earlier become stale here: the
    // next light and the next entity both get handle 0 again.
    bool InitFromMap(const char*) override {
        clears++;
        lights.clear();
        entities.clear();
        return true;
    }
    // Stores a copy, so the caller may change or drop its own record afterwards. With two lights
    // held, the new one lands at index 2 and 2 is returned.
    int AddLightDef(const renderLightParms_t* light) override {
        lights.push_back(*light);
        return static_cast<int>(lights.size()) - 1;
    }
    // A handle outside the list is ignored without a report. With three lights, handles 0 to 2 are
    // accepted, while -1 and 3 change nothing.
    void UpdateLightDef(int handle, const renderLightParms_t* light) override {
        if (handle >= 0 && handle < static_cast<int>(lights.size())) {
            lights[static_cast<size_t>(handle)] = *light;
        }
    }
    int AddEntityDef(const renderEntity_t* entity) override {
        entities.push_back(*entity);
        return static_cast<int>(entities.size()) - 1;
    }
    // Replaces the whole record, so fields the caller left at their defaults overwrite the earlier
    // values too.
    void UpdateEntityDef(int handle, const renderEntity_t* entity) override {
        if (handle >= 0 && handle < static_cast<int>(entities.size())) {
            entities[static_cast<size_t>(handle)] = *entity;
        }
    }
    void RenderScene(const renderViewParms_t* view) override { views.push_back(*view); }
    void SetPrimaryRenderView(const renderViewParms_t*) override {}
    int NumAreas() const override { return 0; }
    // With no areas in this world, -1 stands for a point that lies in none.
    int PointInArea(const zkVec3&) const override { return -1; }
    bool AreAreasConnected(int, int, int) override { return false; }
    void SetPortalState(int, int) override {}
    void DebugBounds(const zkVec4&, const zkBounds&, const zkVec3&, const int) override {}
    void DebugArrow(const zkVec4&, const zkVec3&, const zkVec3&, int, const int) override {}
    void DebugText(const char*, const zkVec3&, float, const zkVec4&, const zkMat3&, const int, const int,
                   bool) override {}
    // The record stays in the list. Erasing it would shift the later records and make their
    // handles point at the wrong entity.
    void FreeEntityDef(int) override {}
    // Null even for a handle that AddEntityDef returned; tests read the entities vector instead.
    const renderEntity_t* GetRenderEntity(int) const override { return nullptr; }
    void FreeLightDef(int) override {}
    const renderLightParms_t* GetRenderLight(int) const override { return nullptr; }
    void EmptyHook10() override {}
    void EmptyHook11() override {}
    int AddEffectDef(const renderEffect_t*, int) override { return 0; }
    bool UpdateEffectDef(int, const renderEffect_t*, int) override { return false; }
    void StopEffectDef(int, bool) override {}
    xjRenderEffect* GetEffectDef(int) const override { return nullptr; }
    void FreeEffectDef(int) override {}
    bool EffectQuery3(void*, void*, void*) override { return false; }
    void EmptyHook18() override {}
    void EmptyHook19() override {}
    void FreeDefs() override {}
    void EmptyHook21() override {}
    void GenerateAllInteractions() override {}
    void ProjectDecalOntoWorld(const zkFixedWinding&, const zkVec3&, bool, float, const zkMaterial*, int) override {}
    void ProjectDecal(int, const zkFixedWinding&, const zkVec3&, bool, float, const zkMaterial*, int) override {}
    void ProjectOverlay(int, const zkPlane[2], const zkMaterial*) override {}
    void RemoveDecals(int) override {}
    int NumPortals() const override { return 0; }
    int FindPortal(const zkBounds&) const override { return 0; }
    int GetPortalState(int) override { return 0; }
    int BoundsInAreas(const zkBounds&, int*, int) const override { return 0; }
    int NumPortalsInArea(int) override { return 0; }
    areaExit_t GetPortal(int, int) override { return areaExit_t{}; }
    guiHit_t GuiTraceCompat(int, zkVec3, zkVec3, int) const override { return guiHit_t{}; }
    bool ModelTrace(modelTraceResult_t&, int, const zkVec3&, const zkVec3&, float) const override { return false; }
    bool Trace(modelTraceResult_t&, const zkVec3&, const zkVec3&, float, bool, bool) const override { return false; }
    bool FastWorldTrace(modelTraceResult_t&, const zkVec3&, const zkVec3&) const override { return false; }
    void StartWritingDemo(zkDemoFile*) override {}
    void EmptyHook60() override {}
    void RegenerateWorld() override {}
    void DebugClearAll(int, int) override {}
    void DebugWinding(const zkVec4&, const zkWinding&, const zkVec3&, const zkMat3&, const int, const bool) override {}
    void DebugCircle(const zkVec4&, const zkVec3&, const zkVec3&, const float, const int, const int,
                     const bool) override {}
    void DebugSphere(const zkVec4&, const zkSphere&, const int, bool) override {}
    void EmptyHook71() override {}
    void DebugBox(const zkVec4&, const zkBox&, const int) override {}
    void DebugFrustum(const zkVec4&, const zkFrustum&, const bool, const int) override {}
    void DebugCone(const zkVec4&, const zkVec3&, const zkVec3&, float, float, const int) override {}
    void DebugAxis(const zkVec3&, const zkMat3&) override {}
    void DebugPolygon(const zkVec4&, const zkWinding&, const int, const bool) override {}
    void EmitParticleSystemHook(const zkDeclParticle*, int, float, const zkVec3&, const zkMat3&) override {}
};

// A recording render system whose render worlds record; it owns them.
class WorldRecordingRenderSystem : public zkRecordingRenderSystem {
public:
    // Deletes the worlds that were not given back through FreeRenderWorld, so pointers to them
    // must not be used after this object is gone.
    ~WorldRecordingRenderSystem() override {
        for (RecordingRenderWorld* world : worlds) {
            delete world;
        }
    }
    // The same object is returned and listed, so a test can inspect through worlds what the code
    // under test drew into its world.
    zkRenderWorld* CreateRenderWorld() override {
        worlds.push_back(new RecordingRenderWorld);
        return worlds.back();
    }
    // Finds the world by address. A pointer that is not in the list is ignored, so a world from
    // elsewhere is not deleted here.
    void FreeRenderWorld(zkRenderWorld* world) override {
        for (size_t i = 0; i < worlds.size(); i++) {
            if (worlds[i] == world) {
                delete worlds[i];
                // Removing the pointer keeps the destructor from deleting the world a second time.
                // Later worlds move down one place: after freeing worlds[0], the former worlds[1]
                // is worlds[0].
                worlds.erase(worlds.begin() + static_cast<long>(i));
                return;
            }
        }
    }

    std::vector<RecordingRenderWorld*> worlds;
};

#endif
