#ifndef TESTS_GAME_SUPPORT_GAMEFAKES_H
#define TESTS_GAME_SUPPORT_GAMEFAKES_H

// Fakes of the engine services the game object calls during start, map
// start, frames and shutdown: a command system, a declaration manager that
// holds entity and map definitions read from def text, a render world with
// areas and portals, a sound world and a collision model manager. Each
// records the calls tests look at.

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "baselib/text/CmdArgs.h"
#include "baselib/math/Plane.h"
#include "baselib/math/Rotation.h"
#include "collision/CollisionModel.h"
#include "framework/TraceResult.h"
#include "tests/game/support/BoxTrmCollision.h"
#include "framework/CmdSystem.h"
#include "renderer/RenderWorld.h"
#include "renderer/model/RenderModel.h"
#include "tests/support/NullSoundWorld.h"
#include "tests/support/TestHost.h"

class zkDeclEntityDef;

class FakeCmdSystem : public zkCmdSystem {
public:
    struct Command {
        std::string name;
        cmdFunction_t function = nullptr;
        int flags = 0;
        std::string description;
        argCompletion_t completion = nullptr;
    };
    std::vector<Command> commands;
    std::vector<std::string> buffered;

    const Command* Find(const std::string& name) const;
    // Runs the line's command at once; false when there is no such command.
    bool Run(const char* line);

    void Init() override {}
    void Shutdown() override { commands.clear(); }
    void AddCommand(const char* name, cmdFunction_t function, int flags, const char* description,
                    argCompletion_t completion) override;
    void RemoveCommand(const char* name) override;
    void RemoveFlaggedCommands(int flags) override;
    void EnumerateCommandNames(argCompletionCallback_t) override {}
    void CompleteCommandArgs(const char*, argCompletionCallback_t) override {}
    void BufferCommandText(zkCmdExecution, const char* text) override { buffered.emplace_back(text); }
    void ExecuteBufferedCommands() override {}
    void CompleteFileNameArgs(const zkCmdArgs&, argCompletionCallback_t, const char*, int, ...) override {}
    void CompleteDeclNameArgs(const zkCmdArgs&, argCompletionCallback_t, int) override {}
    void BufferCommandArgs(zkCmdExecution, const zkCmdArgs&) override {}
    void ScheduleEngineReload(const zkCmdArgs&) override {}
    bool ReplayReloadArgs() override { return false; }
};

// Entity, map, model and particle definitions from def text ("entityDef name { "key"
// "value" ... }", "mapDef name { ... }", "modelDef name { ... }", "particle name { }", "inherit" taking a parent's
// pairs as defaults); every
// lookup is recorded.
class FakeDeclManager : public zkTestDeclManager {
public:
    FakeDeclManager() = default;
    ~FakeDeclManager() override;

    void AddDefinitions(const std::string& text);
    void Clear();
    // The names asked for of a type, in order.
    std::vector<std::string> Lookups(zkDeclType type) const;

    std::vector<std::pair<zkDeclType, std::string>> lookups;
    // Particle declarations a test made itself, by name; FindType returns them.
    std::map<std::string, const zkDecl*> particles;
    std::vector<std::string> registeredTypes;
    std::vector<std::string> folders;

    const zkDecl* FindType(zkDeclType type, const char* name, bool makeDefault) override;
    // Definitions of a type are numbered in name order.
    const zkDecl* DeclByIndex(zkDeclType type, int index, bool forceParse) override;
    int GetNumDecls(zkDeclType type) override;
    // As in the engine, where every declaration type is registered.
    int GetNumDeclTypes() const override { return DECL_MAX_TYPES; }
    void RegisterDeclType(const char* typeName, zkDeclType, zkDeclAllocator) override {
        registeredTypes.emplace_back(typeName);
    }
    void AddDeclFolder(const char* folder, const char* extension, zkDeclType) override {
        folders.push_back(std::string(folder) + extension);
    }
    // What declaration tracing would show.
    std::vector<std::string> shown;
    // The level-load state and every change of it, in order.
    bool insideLevelLoad = false;
    std::vector<bool> levelLoadChanges;
    void SetInsideLevelLoad(bool inside) override {
        insideLevelLoad = inside;
        levelLoadChanges.push_back(inside);
    }
    bool IsInsideLevelLoad() const override { return insideLevelLoad; }
    void DeclShowPrintf(const char* fmt, ...) override ZK_PRINTF_FORMAT(2, 3);

private:
    struct Definition {
        zkDeclType type;
        std::vector<std::pair<std::string, std::string>> pairs;
        zkDeclEntityDef* decl = nullptr;
    };
    zkDeclEntityDef* Build(Definition& def);
    static std::string Key(zkDeclType type, const std::string& name);
    std::map<std::string, Definition> definitions;
};

// Areas 0..n-1 of a line along x, each 100 units wide from x = 0; areas are
// connected when they share a group number. Records what the game asks of it;
// everything else answers nothing.
class FakeRenderWorld : public zkRenderWorld {
public:
    std::vector<int> areaGroups;
    std::vector<std::string> calls;
    // Forgets what the call logs hold (the records of live handles stay), for a
    // long run that reads none of them.
    void ForgetCalls() {
        calls.clear();
        entityModels.clear();
        entityDefCalls.clear();
        lightDefCalls.clear();
    }
    int renderEntities = 0;
    int scenes = 0;
    int primaryViews = 0;
    renderViewParms_t lastView{};

    int NumAreas() const override { return static_cast<int>(areaGroups.size()); }
    int PointInArea(const zkVec3& point) const override;
    bool AreAreasConnected(int a, int b, int) override { return areaGroups[a] == areaGroups[b]; }
    void DebugClearLines(int time) override { calls.push_back("DebugClearLines " + std::to_string(time)); }
    void DebugClearPolygons(int time) override { calls.push_back("DebugClearPolygons " + std::to_string(time)); }
    void GameMapLoaded(const char* mapName) override { calls.push_back(std::string("GameMapLoaded ") + mapName); }
    void GameMapReady() override { calls.emplace_back("GameMapReady"); }
    void GameMapShutdown() override { calls.emplace_back("GameMapShutdown"); }
    void SetPrimaryRenderView(const renderViewParms_t*) override { primaryViews++; }
    void RenderScene(const renderViewParms_t* view) override {
        scenes++;
        lastView = *view;
    }
    // The models of the render entities added.
    std::vector<const zkRenderModel*> entityModels;
    // What happened to render entities, one line per call: "add h", "update h",
    // "free h", "decals h", "overlay h".
    std::vector<std::string> entityDefCalls;
    // The record each handle last received.
    std::map<int, renderEntity_t> entityDefs;
    int AddEntityDef(const renderEntity_t* entity) override {
        entityModels.push_back(entity->hModel);
        entityDefCalls.push_back("add " + std::to_string(renderEntities));
        entityDefs[renderEntities] = *entity;
        return renderEntities++;
    }
    void SetPortalState(int portal, int blockBits) override {
        calls.push_back("SetPortalState " + std::to_string(portal) + " " + std::to_string(blockBits));
    }

    bool InitFromMap(const char*) override { return false; }
    void UpdateEntityDef(int handle, const renderEntity_t* entity) override {
        entityDefCalls.push_back("update " + std::to_string(handle));
        entityDefs[handle] = *entity;
    }
    void FreeEntityDef(int handle) override {
        entityDefCalls.push_back("free " + std::to_string(handle));
        entityDefs.erase(handle);
    }
    const renderEntity_t* GetRenderEntity(int) const override { return nullptr; }
    // The record each light handle last received; handles count up from 0.
    std::map<int, renderLightParms_t> lightDefs;
    // "add h", "update h", "free h" per light call.
    std::vector<std::string> lightDefCalls;
    int renderLights = 0;
    int AddLightDef(const renderLightParms_t* light) override {
        lightDefCalls.push_back("add " + std::to_string(renderLights));
        lightDefs[renderLights] = *light;
        return renderLights++;
    }
    void UpdateLightDef(int handle, const renderLightParms_t* light) override {
        lightDefCalls.push_back("update " + std::to_string(handle));
        lightDefs[handle] = *light;
    }
    void FreeLightDef(int handle) override {
        lightDefCalls.push_back("free " + std::to_string(handle));
        lightDefs.erase(handle);
    }
    const renderLightParms_t* GetRenderLight(int handle) const override {
        const auto found = lightDefs.find(handle);
        return found != lightDefs.end() ? &found->second : nullptr;
    }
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
    // The texture planes of the last overlay.
    zkPlane overlayPlanes[2];
    void ProjectOverlay(int handle, const zkPlane planes[2], const zkMaterial*) override {
        entityDefCalls.push_back("overlay " + std::to_string(handle));
        overlayPlanes[0] = planes[0];
        overlayPlanes[1] = planes[1];
    }
    void RemoveDecals(int handle) override { entityDefCalls.push_back("decals " + std::to_string(handle)); }
    int NumPortals() const override { return 0; }
    // The portal FindPortal reports for the bounds of its last call (0: none).
    int portalFound = 0;
    mutable zkBounds findPortalBounds;
    int FindPortal(const zkBounds& bounds) const override {
        findPortalBounds = bounds;
        return portalFound;
    }
    int GetPortalState(int) override { return 0; }
    int BoundsInAreas(const zkBounds&, int*, int) const override { return 0; }
    int NumPortalsInArea(int) override { return 0; }
    areaExit_t GetPortal(int, int) override { return areaExit_t{}; }
    guiHit_t GuiTraceCompat(int, zkVec3, zkVec3, int) const override { return guiHit_t{}; }
    // The hit a model trace against the render entity modelTraceHandle reports; no other handle is hit.
    int modelTraceHandle = -1;
    modelTraceResult_t modelTraceHit{};
    bool ModelTrace(modelTraceResult_t& trace, int handle, const zkVec3&, const zkVec3&, float) const override {
        if (handle == -1 || handle != modelTraceHandle) {
            return false;
        }
        trace = modelTraceHit;
        return true;
    }
    bool Trace(modelTraceResult_t&, const zkVec3&, const zkVec3&, float, bool, bool) const override { return false; }
    bool FastWorldTrace(modelTraceResult_t&, const zkVec3&, const zkVec3&) const override { return false; }
    void StartWritingDemo(zkDemoFile*) override {}
    void EmptyHook60() override {}
    void RegenerateWorld() override {}
    void DebugClearAll(int, int) override {}
    // The debug drawing, one line per call: "bounds r g b a minx miny minz maxx maxy maxz",
    // "arrow r g b a x y z to x y z", "text <text> at x y z", "line r g b a x y z to x y z",
    // "winding r g b a" and each point placed in the world as " x y z".
    std::vector<std::string> drawn;
    // One "arrow" line of `drawn` read back; false for a line of another kind.
    struct drawnArrow_t {
        zkVec4 colour;
        zkVec3 from;
        zkVec3 to;
    };
    static bool ReadArrow(const std::string& item, drawnArrow_t& arrow);
    // The axis each text of `drawn` was turned to, and the lifetime each text and each bounds of it was
    // given, in order.
    std::vector<zkMat3> textAxes;
    std::vector<int> textLifetimes;
    std::vector<int> boundsLifetimes;
    void DebugLine(const zkVec4& colour, const zkVec3& start, const zkVec3& end, const int, const bool) override;
    void DebugBounds(const zkVec4& colour, const zkBounds& bounds, const zkVec3&, const int lifetime) override;
    void DebugArrow(const zkVec4& colour, const zkVec3& start, const zkVec3& end, int, const int) override;
    void DebugText(const char* text, const zkVec3& origin, float, const zkVec4&, const zkMat3& axis, const int,
                   const int, bool) override;
    void DebugWinding(const zkVec4& colour, const zkWinding& winding, const zkVec3& origin, const zkMat3& axis,
                      const int, const bool) override;
    void DebugCircle(const zkVec4&, const zkVec3&, const zkVec3&, const float, const int, const int,
                     const bool) override {}
    void DebugSphere(const zkVec4&, const zkSphere&, const int, bool) override {}
    void EmptyHook71() override {}
    void DebugBox(const zkVec4& colour, const zkBox& box, const int) override;
    void DebugFrustum(const zkVec4&, const zkFrustum&, const bool, const int) override {}
    void DebugCone(const zkVec4&, const zkVec3&, const zkVec3&, float, float, const int) override {}
    void DebugAxis(const zkVec3&, const zkMat3&) override {}
    void DebugPolygon(const zkVec4&, const zkWinding&, const int, const bool) override {}
    void EmitParticleSystemHook(const zkDeclParticle*, int, float, const zkVec3&, const zkMat3&) override {}
};

// A render world where every bounds lies in area 0, so that every entity is
// in every PVS.
class OneAreaWorld : public FakeRenderWorld {
public:
    OneAreaWorld() { areaGroups = {0}; }
    int BoundsInAreas(const zkBounds&, int* areas, int maxAreas) const override {
        if (maxAreas < 1) {
            return 0;
        }
        areas[0] = 0;
        return 1;
    }
};

class FakeSoundWorld : public zkNullSoundWorld {
public:
    std::vector<std::string> calls;
    // The loudness of the shake sounds playing, wherever they are heard.
    float shakeAmplitude = 0.0f;

    float CurrentShakeAmplitude(int, const zkVec3&) override { return shakeAmplitude; }

    void ClearAllSoundEmitters() override { calls.emplace_back("ClearAllSoundEmitters"); }
    void PlaceListener(const zkVec3&, const zkMat3&, int listenerId) override {
        calls.push_back("PlaceListener " + std::to_string(listenerId));
    }
    void FadeSoundClasses(int soundClass, float toDB, float overSeconds) override;
    void SetSpiritWalkMode(bool on) override { calls.push_back(std::string("SetSpiritWalkMode ") + (on ? "1" : "0")); }
    void SetDialogMode(bool on) override { calls.push_back(std::string("SetDialogMode ") + (on ? "1" : "0")); }
};

class FakeCollisionModel : public zkCollisionModel {
public:
    explicit FakeCollisionModel(std::string name) : name(std::move(name)) {}
    const char* GetName() const override { return name.c_str(); }
    bool GetBounds(zkBounds&) const override { return false; }
    bool GetContents(int&) const override { return false; }
    bool GetModelVertex(int, zkVec3&) const override { return false; }
    bool GetModelEdge(int, zkVec3&, zkVec3&) const override { return false; }
    bool GetModelPolygon(int, zkFixedWinding&) const override { return false; }
    void DrawModel(const zkVec3&, const zkMat3&, const zkVec3&, float) override {}

private:
    std::string name;
};

// Knows the models named in `models`; records map loads and frees.
class FakeCollisionModelManager : public zkCollisionModelManager {
public:
    std::set<std::string> models;
    std::vector<std::string> calls;

    void LoadMap(const zkMapFile* mapFile, bool) override;
    void FreeMap() override { calls.emplace_back("FreeMap"); }
    zkCollisionModel* LoadModel(const char*, const char* modelName, bool precache) override;
    void FreeModel(zkCollisionModel*) override {}
    zkCollisionModel* ModelForTraceModel(int, const char*, const zkTraceModel&, const zkMaterial*) override {
        return nullptr;
    }
    // Only the test boxes ("models/test_box8" and the like).
    bool TrmFromModel(const char*, const char* modelName, zkTraceModel& trm) override {
        return TestBoxTrm(modelName, trm);
    }
    // Nothing is in the way: the whole move is made.
    void Translation(traceResult_t* results, const zkVec3&, const zkVec3& end, const zkTraceModel*,
                     const zkMat3& trmAxis, int, zkCollisionModel*, const zkVec3&, const zkMat3&) override {
        *results = traceResult_t{};
        results->fraction = 1.0f;
        results->endpos = end;
        results->endAxis = trmAxis;
    }
    void Rotation(traceResult_t* results, const zkVec3& start, const zkRotation& rotation, const zkTraceModel*,
                  const zkMat3& trmAxis, int, zkCollisionModel*, const zkVec3&, const zkMat3&) override {
        *results = traceResult_t{};
        results->fraction = 1.0f;
        results->endpos = start;
        results->endAxis = trmAxis * rotation.ToMat3();
    }
    int Contents(const zkVec3&, const zkTraceModel*, const zkMat3&, int, zkCollisionModel*, const zkVec3&,
                 const zkMat3&) override {
        return 0;
    }
    int Contacts(contactPoint_t*, int, const zkVec3&, const zkVec6&, float, const zkTraceModel*, const zkMat3&, int,
                 zkCollisionModel*, const zkVec3&, const zkMat3&) override {
        return 0;
    }
    void DebugOutput(const zkVec3&) override {}
    void DebugDrawModel(int model, const zkVec3& origin, const zkMat3& axis, const zkVec3& viewOrigin,
                        const zkMat3& viewAxis, float radius) override {
        zkMat3 identity;
        identity.Identity();
        calls.push_back("DebugDrawModel " + std::to_string(model) + " " + origin.ToString(0) + " " +
                        (axis == identity ? "identity" : "turned") + " " + viewOrigin.ToString(0) + " " +
                        (viewAxis == identity ? "identity" : "turned") + " " + std::to_string(radius));
    }
    const char* ContentsToString(int) const override { return ""; }
    void ListModels(int) override {}
    void PrintModelMemory() override {}
    bool WriteCollisionModelForMapEntity(const zkMapEntity*, const char*, bool) override { return false; }
    int GetNumInlinedProcClipModels() const override { return 0; }
    zkCollisionModel* GetModel(int) override { return nullptr; }
    int PointContents(const zkVec3&, zkCollisionModel*) override { return 0; }

private:
    std::map<std::string, FakeCollisionModel> loaded;
};

// Finds every model; the models are markers, never looked into.
class FakeModelManager : public zkRenderModelManager {
public:
    std::vector<std::string> found;
    char markers[4] = {};
    void Init() override {}
    void Shutdown() override {}
    void BeginLevelLoad() override {}
    void EndLevelLoad() override {}
    int NumModelsToLoad() const override { return 0; }
    zkRenderModel* AllocModel() override { return nullptr; }
    void FreeModel(zkRenderModel*) override {}
    zkRenderModel* FindModel(const char* name) override {
        found.emplace_back(name);
        return reinterpret_cast<zkRenderModel*>(&markers[found.size() % 4]);
    }
    zkRenderModel* CheckModel(const char*) override { return nullptr; }
    zkRenderModel* DefaultModel() override { return nullptr; }
    void AddModel(zkRenderModel*) override {}
    void RemoveModel(zkRenderModel*) override {}
    void ReloadModels(bool) override {}
    void WritePrecacheCommands(zkFile*) override {}
    void FreeModelVertexCaches() override {}
};

#endif
