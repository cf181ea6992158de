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
#include "collision/CollisionModel.h"
#include "framework/CmdSystem.h"
#include "game/standins/RenderWorld.h"
#include "sound/SoundWorld.h"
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

// Entity, map and model definitions from def text ("entityDef name { "key"
// "value" ... }", "mapDef name { ... }", "modelDef name { ... }", "inherit" taking a parent's pairs as defaults); every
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
    std::vector<std::string> registeredTypes;
    std::vector<std::string> folders;

    const zkDecl* FindType(zkDeclType type, const char* name, bool makeDefault) override;
    void RegisterDeclType(const char* typeName, zkDeclType, zkDeclAllocator) override {
        registeredTypes.emplace_back(typeName);
    }
    void AddDeclFolder(const char* folder, const char* extension, zkDeclType) override {
        folders.push_back(std::string(folder) + extension);
    }
    // What declaration tracing would show.
    std::vector<std::string> shown;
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
// connected when they share a group number.
class FakeRenderWorld : public zkRenderWorld {
public:
    std::vector<int> areaGroups;
    std::vector<std::string> calls;
    int renderEntities = 0;
    int scenes = 0;
    int primaryViews = 0;

    int NumAreas() const override { return static_cast<int>(areaGroups.size()); }
    int PointInArea(const zkVec3& point) const override;
    bool AreAreasConnected(int a, int b, int) override { return areaGroups[a] == areaGroups[b]; }
    void DebugClearLines(int time) override { calls.push_back("DebugClearLines " + std::to_string(time)); }
    void DebugClearPolygons(int time) override { calls.push_back("DebugClearPolygons " + std::to_string(time)); }
    void GameMapLoaded(const zkMapFile*) override { calls.emplace_back("GameMapLoaded"); }
    void GameMapReady() override { calls.emplace_back("GameMapReady"); }
    void GameMapShutdown() override { calls.emplace_back("GameMapShutdown"); }
    void SetPrimaryRenderView(const renderView_t*) override { primaryViews++; }
    void RenderScene(const renderView_t* view) override {
        scenes++;
        lastView = *view;
    }
    renderView_t lastView;
    int AddEntityDef(const renderEntity_t*) override { return renderEntities++; }
    void SetPortalState(int, int) override {}
};

class FakeSoundWorld : public zkSoundWorld {
public:
    std::vector<std::string> calls;

    void ClearAllSoundEmitters() override { calls.emplace_back("ClearAllSoundEmitters"); }
    void StopAllSounds() override {}
    zkSoundEmitter* AllocSoundEmitter() override { return nullptr; }
    zkSoundEmitter* EmitterForIndex(int) override { return nullptr; }
    float CurrentShakeAmplitude(int, const zkVec3&) override { return 0.0f; }
    void PlaceListener(const zkVec3&, const zkMat3&, int listenerId) override {
        calls.push_back("PlaceListener " + std::to_string(listenerId));
    }
    void FadeSoundClasses(int soundClass, float toDB, float overSeconds) override;
    int PlayShaderDirectly(const char*, int) override { return 0; }
    void StartWritingDemo(zkDemoFile*) override {}
    void StopWritingDemo() override {}
    void ProcessDemoCommand(zkDemoFile*) override {}
    void AdvanceTimeAndFadeIn(int) override {}
    void Pause() override {}
    void UnPause() override {}
    bool IsPaused() override { return false; }
    void WriteToSaveGame(zkFile*) override {}
    void ReadFromSaveGame(zkFile*) override {}
    void SetPitchScale(float) override {}
    void SetVoiceHalfFlag(bool) override {}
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
    bool TrmFromModel(const char*, const char*, zkTraceModel&) override { return false; }
    void Translation(traceResult_t*, const zkVec3&, const zkVec3&, const zkTraceModel*, const zkMat3&, int,
                     zkCollisionModel*, const zkVec3&, const zkMat3&) override {}
    void Rotation(traceResult_t*, const zkVec3&, const zkRotation&, const zkTraceModel*, const zkMat3&, int,
                  zkCollisionModel*, const zkVec3&, const zkMat3&) override {}
    int Contents(const zkVec3&, const zkTraceModel*, const zkMat3&, int, zkCollisionModel*, const zkVec3&,
                 const zkMat3&) override {
        return 0;
    }
    int Contacts(contactPoint_t*, int, const zkVec3&, const zkVec6&, float, const zkTraceModel*, const zkMat3&, int,
                 zkCollisionModel*, const zkVec3&, const zkMat3&) override {
        return 0;
    }
    void DebugOutput(const zkVec3&) override {}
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

#endif
