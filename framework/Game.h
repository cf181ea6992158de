#ifndef FRAMEWORK_GAME_H
#define FRAMEWORK_GAME_H

// The game module's interfaces as both deliverables see them: the engine
// calls the game object and the edit object by slot, so the declared order
// is the binary contract of the binding (checked by slot tests). Never
// reorder, insert or remove an operation.

#include <cstddef>

#include "framework/GameEditLights.h"

class zkAngles;
class zkBitMsg;
class zkDict;
class zkEntity;
class zkMat3;
class zkVec3;
class zkFile;
class zkJointMat;
class zkMD5Anim;
class zkRenderModel;
class zkRenderWorld;
class zkSoundWorld;
class zkStr;
class zkUserInterface;
struct userCommand_t;
struct renderEntity_t;
struct refSound_t;

// What zkGame::ServerAdmitClient answers. The server sends a refusal's code on to the client, which
// asks for the password again on a bad one and gives up the connection on a refused one.
enum admission_t { ADMIT_YES = 0, ADMIT_BAD_PASSWORD = 1, ADMIT_NOT_NOW = 2, ADMIT_REFUSED = 3 };

// The engine's buffer for zkGame::ServerPakDownloadRequest's answer: the game copies at most one less, and a NUL.
constexpr int PAK_DOWNLOAD_ANSWER_SIZE = 1024;

// What one game frame hands back to the session.
struct gameFrameResult_t {
    static constexpr int SESSION_COMMAND_SIZE = 1024;
    static constexpr int LOG_STAT_COUNT = 4;

    char sessionCommand[SESSION_COMMAND_SIZE];  // 1024: command for the session, or empty
    int consistencyHash;                        // 4
    int logStats[LOG_STAT_COUNT];               // 16: logged every 30 tics in command demos
    bool syncNextFrame;                         // 1: drop the accumulated catch-up tics (+3 padding)
};
static_assert(offsetof(gameFrameResult_t, sessionCommand) == 0);
static_assert(offsetof(gameFrameResult_t, consistencyHash) == 1024);
static_assert(offsetof(gameFrameResult_t, logStats) == 1028);
static_assert(offsetof(gameFrameResult_t, syncNextFrame) == 1044);
static_assert(sizeof(gameFrameResult_t) == 1048);

class zkGame {
public:
    virtual ~zkGame() = default;                                                                        // 0

    virtual void Init() = 0;                                                                            // 1
    virtual void Shutdown() = 0;                                                                        // 2
    virtual void SetLocalClientNum(int clientNum) = 0;                                                  // 3
    virtual const zkDict* SetClientUserInfo(int clientNum, const zkDict& info, bool isClient,
                                            bool canModify) = 0;                                       // 4
    virtual const zkDict* GetClientUserInfo(int clientNum) = 0;                                         // 5
    virtual void LimitUserInfoChanges() = 0;                                                            // 6
    virtual void ApplyServerInfo(const zkDict& serverInfo) = 0;                                         // 7
    virtual const zkDict& GetPersistentClientInfo(int clientNum) = 0;                                   // 8
    virtual void SetPersistentClientInfo(int clientNum, const zkDict& info) = 0;                        // 9
    virtual void InitFromMap(const char* mapName, zkRenderWorld* renderWorld, zkSoundWorld* soundWorld,
                             bool isServer, bool isClient, int randomSeed) = 0;                        // 10
    virtual bool InitFromSaveGame(const char* mapName, zkRenderWorld* renderWorld, zkSoundWorld* soundWorld,
                                  zkFile* saveGameFile) = 0;                                            // 11
    virtual void WriteSaveGame(zkFile* saveGameFile) = 0;                                               // 12
    virtual void MapShutdown() = 0;                                                                     // 13
    virtual void PrecacheDictMedia(const zkDict* dict) = 0;                                             // 14
    virtual void SpawnPlayer(int clientNum) = 0;                                                        // 15
    virtual gameFrameResult_t RunFrame(const userCommand_t* clientCmds) = 0;                            // 16
    virtual bool Draw(int clientNum) = 0;                                                               // 17
    virtual int HandleEscape(zkUserInterface** gui) = 0;                                                // 18
    virtual zkUserInterface* StartMenu() = 0;                                                           // 19
    virtual const char* HandleGuiCommands(const char* menuCommand) = 0;                                 // 20
    virtual int ServerAdmitClient(int numClients, const char* ip, const char* guid, const char* password,
                                  char reason[1024]) = 0;                                               // 21
    virtual void ServerClientConnect(int clientNum, const char* guid) = 0;                              // 22
    virtual void ServerClientEnter(int clientNum) = 0;                                                  // 23
    virtual void ServerClientLeave(int clientNum) = 0;                                                  // 24
    virtual void ServerSendInitialState(int clientNum) = 0;                                             // 25
    virtual void ServerWriteSnapshot(int clientNum, int sequence, zkBitMsg& msg, unsigned char* clientInPVS,
                                     int numPVSClients) = 0;                                            // 26
    virtual bool ServerApplySnapshot(int clientNum, int sequence) = 0;                                  // 27
    virtual void ServerProcessReliableMessage(int clientNum, const zkBitMsg& msg) = 0;                  // 28
    virtual void ClientReadSnapshot(int clientNum, int sequence, int gameFrame, int gameTime, int dupeUsercmds,
                                    int aheadOfServer, const zkBitMsg& msg) = 0;                        // 29
    virtual bool ClientApplySnapshot(int clientNum, int sequence) = 0;                                  // 30
    virtual void ClientProcessReliableMessage(int clientNum, const zkBitMsg& msg) = 0;                  // 31
    virtual gameFrameResult_t ClientPrediction(int clientNum, const userCommand_t* clientCmds,
                                               int lastPredictFrame) = 0;                               // 32
    // Keeps its place in the order; nothing calls it.
    virtual void Slot33() = 0;                                                                          // 33
    virtual int GetTimeMs() const = 0;                                                                  // 34
    virtual zkStr CopyTextArgument(const char* text) = 0;                                               // 35
    virtual void WriteAnimMemoryReport(const zkStr& baseName) = 0;                                      // 36
    virtual void GetClientStatsText(int clientNum, char* out, int size) = 0;                            // 37
    virtual void SetClientTeam(int clientNum, int team) = 0;                                            // 38
    virtual bool ServerPakDownloadRequest(const char* ip, const char* guid, const char* paks,
                                          char urls[PAK_DOWNLOAD_ANSWER_SIZE]) = 0;                     // 39
    virtual bool IsLocalPlayerPossessed() = 0;                                                          // 40
    virtual int GetPlayTimeMs() = 0;                                                                    // 41
    virtual void ResetPlayTime() = 0;                                                                   // 42
};

// Operations for tools that reach into the running game. Only the slots
// built so far are declared; later operations are appended in their order.
class zkGameEdit {
public:
    virtual ~zkGameEdit() = default;                                                                    // 0
    // The render light of a light entity's spawn arguments, the material
    // time starting at game time 0; a module with a running game passes its time.
    virtual void SpawnArgsToRenderLight(const zkDict* args, renderLightParms_t* light) {                // 1
        SpawnArgsToRenderLightParms(*args, *light, 0);
    }
    // The render entity and the sound reference of an entity's spawn
    // arguments. Without a game module the records are left as given.
    virtual void SpawnArgsToRenderEntity(const zkDict* /*args*/, renderEntity_t* /*renderEntity*/) {}   // 2
    virtual void SpawnArgsToRefSound(const zkDict* /*args*/, refSound_t* /*refSound*/) {}               // 3
    // Animation services: the model and animations an entity definition or
    // spawn arguments would use, and poses built from them. Without a game
    // module (this default) they find nothing.
    virtual zkRenderModel* ANIM_ModelForSpawnArgs(const zkDict* /*args*/) { return nullptr; }           // 4
    virtual zkRenderModel* ANIM_ModelForEntityDef(const char* /*entityDefName*/) { return nullptr; }    // 5
    virtual const zkVec3& ANIM_ModelOffsetForEntityDef(const char* /*entityDefName*/) {                 // 6
        static const zkVec3 noOffset(0.0f, 0.0f, 0.0f);
        return noOffset;
    }
    virtual zkRenderModel* ANIM_ModelForName(const char* /*name*/) { return nullptr; }                  // 7
    virtual const zkMD5Anim* ANIM_AnimForEntityDef(const char* /*entityDefName*/,
                                                   const char* /*animName*/) { return nullptr; }        // 8
    virtual int ANIM_AnimCountForSpawnArgs(const zkDict* /*args*/) { return 0; }                        // 9
    virtual const char* ANIM_AnimNameForSpawnArgs(const zkDict* /*args*/, int /*animNum*/) { return ""; } // 10
    virtual const zkMD5Anim* ANIM_LoadAnim(const char* /*fileName*/) { return nullptr; }                // 11
    virtual int ANIM_AnimLength(const zkMD5Anim* /*anim*/) { return 0; }                                // 12
    virtual int ANIM_AnimFrameCount(const zkMD5Anim* /*anim*/) { return 0; }                            // 13
    virtual void ANIM_CreateAnimFrame(const zkRenderModel* /*model*/, const zkMD5Anim* /*anim*/,
                                      int /*numJoints*/, zkJointMat* /*joints*/, int /*time*/,
                                      const zkVec3& /*offset*/, bool /*removeOriginOffset*/) {}         // 14
    virtual zkRenderModel* ANIM_CreatePosedMesh(zkRenderModel* /*model*/, const char* /*entityDefName*/,
                                                const char* /*animName*/, int /*frame*/,
                                                bool /*removeOriginOffset*/) { return nullptr; }        // 15
    virtual const zkMD5Anim* ANIM_AnimForSpawnArgs(const zkDict* /*args*/,
                                                   const char* /*animName*/) { return nullptr; }        // 16
    // Articulated-figure tools: hang a test figure in front of the local
    // player, reload the figures built from a file, drop unsaved figure
    // edits, and pose a figure's mesh as "body " spawn arguments describe it
    // (the caller owns the model). Without a game module (this default)
    // nothing is spawned, reloaded or posed, and the outputs stay as given.
    virtual bool AFSpawnTestEntity(const char* /*figureName*/) { return false; }                      // 17
    virtual void AFRefreshEntities(const char* /*fileName*/) {}                                         // 18
    virtual void AFRevertModified() {}                                                                  // 19
    virtual zkRenderModel* AFCreatePosedModel(const zkDict& /*args*/, zkVec3& /*meshOrigin*/,
                                              zkMat3& /*meshAxis*/, bool& /*poseIsSet*/) {              // 20
        return nullptr;
    }

    // Entity operations for editing tools. Without a running game (this
    // default) they find nothing and change nothing.
    virtual void ClearSelection() {}                                                                    // 21
    virtual int ListSelectedEntities(zkEntity** /*list*/, int /*max*/) { return 0; }                    // 22
    virtual void SelectEntity(zkEntity* /*ent*/) {}                                                     // 23
    virtual void TriggerSelection() {}                                                                  // 24
    virtual const zkDict* LookupEntityDef(const char* /*name*/, bool /*makeDefault*/) { return nullptr; } // 25
    virtual bool SpawnFromDict(const zkDict* /*args*/, zkEntity** /*ent*/) { return false; }            // 26
    virtual zkEntity* EntityByName(const char* /*name*/) { return nullptr; }                            // 27
    virtual const char* MakeUniqueEntityName(const char* /*prefix*/) { return ""; }                     // 28
    virtual void EntityOrigin(zkEntity* /*ent*/, zkVec3& /*out*/) {}                                    // 29
    virtual void EntityAxis(zkEntity* /*ent*/, zkMat3& /*out*/) {}                                      // 30
    virtual void MoveEntityTo(zkEntity* /*ent*/, const zkVec3& /*origin*/) {}                           // 31
    virtual void RotateEntityTo(zkEntity* /*ent*/, const zkMat3& /*axis*/) {}                           // 32
    virtual void ShiftEntity(zkEntity* /*ent*/, const zkVec3& /*delta*/) {}                             // 33
    virtual const zkDict* EntitySpawnArgs(zkEntity* /*ent*/) { return nullptr; }                        // 34
    virtual void EntityApplyChangeableArgs(zkEntity* /*ent*/, const zkDict* /*args*/) {}                // 35
    virtual void EntitySetSpawnArgs(zkEntity* /*ent*/, const zkDict* /*args*/) {}                       // 36
    virtual void EntityRefreshVisuals(zkEntity* /*ent*/) {}                                             // 37
    virtual void EntityChangeModel(zkEntity* /*ent*/, const char* /*model*/) {}                         // 38
    virtual void EntitySilence(zkEntity* /*ent*/) {}                                                    // 39
    virtual void EntityRemove(zkEntity* /*ent*/) {}                                                     // 40
    virtual void EntityChangeColor(zkEntity* /*ent*/, const zkVec3& /*color*/) {}                       // 41

    // The local player; slots 43 to 46 are only called when it exists.
    virtual bool HasLocalPlayer() { return false; }                                                     // 42
    virtual void LocalPlayerOrigin(zkVec3& /*out*/) {}                                                  // 43
    virtual void LocalPlayerAxis(zkMat3& /*out*/) {}                                                    // 44
    virtual void LocalPlayerViewAngles(zkAngles& /*out*/) {}                                            // 45
    virtual void LocalPlayerEyePosition(zkVec3& /*out*/) {}                                             // 46

    // The level's map file.
    virtual zkDict* MapEntityArgs(const char* /*name*/) { return nullptr; }                             // 47
    virtual bool MapWriteFile(const char* /*path*/) { return false; }                                   // 48
    virtual void MapSetEntityKey(const char* /*name*/, const char* /*key*/, const char* /*value*/) {}   // 49
    virtual void MapSetEntityArgs(const char* /*name*/, const zkDict& /*args*/) {}                      // 50
    virtual int MapCollectKeyValues(const char* /*key*/, const char** /*list*/, int /*max*/) { return 0; } // 51
    virtual int MapAppendEntity(const zkDict* /*args*/) { return 0; }                                   // 52
    virtual int MapFindEntitiesByClass(const char* /*classname*/, const char* /*match*/, const char** /*list*/,
                                       int /*max*/) {
        return 0;
    }                                                                                                   // 53
    virtual void MapDeleteEntity(const char* /*name*/) {}                                               // 54
    virtual void MapShiftEntity(const char* /*name*/, const zkVec3& /*delta*/) {}                       // 55
};

// The engine's bound objects (null while no module is bound).
extern zkGame* game;
extern zkGameEdit* gameEdit;

#endif
