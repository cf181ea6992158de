#ifndef GAME_GAMELOCAL_H
#define GAME_GAMELOCAL_H

// The game object: everything the engine asks of the game goes through
// `gameLocal`. This holds the part built so far: binding, start and
// shutdown of the class registry, events and cvars, the entity table that
// event arguments resolve against, the clock, and game printing. Slots of
// the game interface that later work fills in answer nothing yet.

#include "baselib/containers/Dict.h"
#include "baselib/containers/HashIndex.h"
#include "baselib/containers/LinkList.h"
#include "baselib/core/Lib.h"
#include "baselib/math/Vector.h"
#include "baselib/text/Str.h"
#include "framework/Game.h"

class zkEntity;
class zkSaveGame;
class zkRestoreGame;

constexpr int MAX_CLIENTS = 32;
constexpr int GENTITYNUM_BITS = 12;
constexpr int MAX_GENTITIES = 1 << GENTITYNUM_BITS;
constexpr int WORLD_ENTITY_NUMBER = MAX_GENTITIES - 2;
constexpr int NO_ENTITY_NUMBER = MAX_GENTITIES - 1;
constexpr int CLIENT_ENTITY_BASE = MAX_GENTITIES;
constexpr int ENTITY_SLOT_COUNT = 2 * MAX_GENTITIES;
// An entity handle: entity number in the low 13 bits, spawn count above.
constexpr int ENTITY_HANDLE_NUMBER_BITS = 13;
constexpr int ENTITY_HANDLE_NUMBER_MASK = (1 << ENTITY_HANDLE_NUMBER_BITS) - 1;
constexpr int MAX_SPAWN_COUNT = 0x80000;
constexpr int USERCMD_MSEC = 16;
constexpr int INITIAL_SPAWN_COUNT = 1;

enum zkGameState {
    GS_UNINITIALIZED,  // construction and Clear
    GS_NO_MAP,         // end of game start and of map shutdown
    GS_STARTING,       // map start, save-game loading, a restart rebuilding scripts and entities
    GS_RUNNING,        // a map runs
    GS_STOPPING        // map shutdown and the first steps of a restart
};

class zkGameLocal : public zkGame {
public:
    zkGameLocal();
    ~zkGameLocal() override = default;

    void Init() override;
    void Shutdown() override;
    void SetLocalClientNum(int clientNum) override { localClientNum = clientNum; }
    const zkDict* SetClientUserInfo(int, const zkDict&, bool, bool) override { return nullptr; }
    const zkDict* GetClientUserInfo(int) override { return nullptr; }
    void LimitUserInfoChanges() override {}
    void ApplyServerInfo(const zkDict&) override {}
    const zkDict& GetPersistentClientInfo(int clientNum) override;
    void SetPersistentClientInfo(int clientNum, const zkDict& info) override;
    void InitFromMap(const char*, zkRenderWorld*, zkSoundWorld*, bool, bool, int) override {}
    bool InitFromSaveGame(const char*, zkRenderWorld*, zkSoundWorld*, zkFile*) override { return false; }
    void WriteSaveGame(zkFile*) override {}
    void MapShutdown() override {}
    void PrecacheDictMedia(const zkDict*) override {}
    void SpawnPlayer(int) override {}
    gameFrameResult_t RunFrame(const userCommand_t*) override { return {}; }
    bool Draw(int) override { return true; }
    int HandleEscape(zkUserInterface**) override { return 1; }
    zkUserInterface* StartMenu() override { return nullptr; }
    const char* HandleGuiCommands(const char*) override { return nullptr; }
    int ServerAdmitClient(int, const char*, const char*, const char*, char*) override { return 0; }
    void ServerClientConnect(int, const char*) override {}
    void ServerClientEnter(int) override {}
    void ServerClientLeave(int) override {}
    void ServerSendInitialState(int) override {}
    void ServerWriteSnapshot(int, int, zkBitMsg&, unsigned char*, int) override {}
    bool ServerApplySnapshot(int, int) override { return false; }
    void ServerProcessReliableMessage(int, const zkBitMsg&) override {}
    void ClientReadSnapshot(int, int, int, int, int, int, const zkBitMsg&) override {}
    bool ClientApplySnapshot(int, int) override { return false; }
    void ClientProcessReliableMessage(int, const zkBitMsg&) override {}
    gameFrameResult_t ClientPrediction(int, const userCommand_t*, int) override { return {}; }
    void Slot33() override {}
    int GetTimeMs() const override { return time; }
    zkStr CopyTextArgument(const char* text) override;
    void WriteAnimMemoryReport(const zkStr&) override {}
    void GetClientStatsText(int, char*, int) override {}
    void SetClientTeam(int, int) override {}
    bool ServerPakDownloadRequest(const char*, const char*, const char*, char*) override { return false; }
    bool IsLocalPlayerPossessed() override { return false; }
    int GetPlayTimeMs() override;
    void ResetPlayTime() override;

    // The game object's own operations, in slot order after the interface's.
    virtual void UpdateAuxDisplay() {}                                                                  // 43
    virtual bool QueueClientReliableMessage(int, const zkBitMsg&) { return false; }                     // 44
    virtual void ProcessBufferedReliableMessages(int, const zkBitMsg&) {}                               // 45
    virtual void AlertAI(zkEntity*) {}                                                                  // 46
    virtual void RadiusDamage(const zkVec3& origin, zkEntity* inflictor, zkEntity* attacker, zkEntity* ignoreDamage,
                              zkEntity* ignorePush, const char* damageDefName, float dmgPower);         // 47
    virtual void RadiusPush(const zkVec3& origin, float radius, float push, zkEntity* inflictor, zkEntity* ignore,
                            float inflictorScale, bool straightUp);                                     // 48
    virtual void ClearPlayerGuiFocus(zkUserInterface*) {}                                               // 49
    virtual void SpawnDeathWalkMap() {}                                                                 // 50
    virtual void SaveExtraState(zkSaveGame*) const {}                                                   // 51
    virtual void RestoreExtraState(zkRestoreGame*) {}                                                   // 52
    // True for a map entity that this game leaves out: in multiplayer, one marked "not_multiplayer".
    virtual bool ShouldSkipMapEntity(const zkDict& pairs) const;                                       // 53
    virtual void SpawnMapEntities() {}                                                                  // 54

    // Printf-style reports, cut to 1024 bytes (see GamePrint.cpp).
    void Printf(const char* fmt, ...) const ZK_PRINTF_FORMAT(2, 3);
    void DPrintf(const char* fmt, ...) const ZK_PRINTF_FORMAT(2, 3);
    void Warning(const char* fmt, ...) const ZK_PRINTF_FORMAT(2, 3);
    void DWarning(const char* fmt, ...) const ZK_PRINTF_FORMAT(2, 3);
    [[noreturn]] void Error(const char* fmt, ...) const ZK_PRINTF_FORMAT(2, 3);

    // Resets every field to its state before game start.
    void Clear();

    // The entity of a handle, or null once its slot was freed or reused.
    zkEntity* EntityForHandle(int handle) const;
    // The handle of a registered entity (0 for null).
    int HandleOf(const zkEntity* ent) const;

    static constexpr int PRINT_BUFFER_SIZE = 1024;
    static constexpr int GLOBAL_SHADER_PARAM_COUNT = 12;
    static constexpr float DEFAULT_CLIENT_SMOOTHING = 0.1f;

    // Fields in their declaration order; members whose types arrive with
    // later work (scripts, clipping, visibility, multiplayer rules, network
    // state) join them in their places.

    // Server, client and player bookkeeping
    zkDict serverInfo;
    int numClients = 0;
    zkDict userInfo[MAX_CLIENTS];
    zkDict persistentPlayerInfo[MAX_CLIENTS];

    // Entity table
    zkEntity* entities[ENTITY_SLOT_COUNT] = {};
    int entitySpawnCounts[ENTITY_SLOT_COUNT] = {};  // -1 when free
    int nextFreeEntitySlot = 0;
    int entitySlotsUsed = 0;
    zkHashIndex entityNameHash;
    zkLinkList<zkEntity> spawnedList;
    zkLinkList<zkEntity> activeList;
    int pendingDeactivations = 0;
    bool sortActivePushers = false;
    bool sortActiveTeamMasters = false;
    bool sortSnapshotPushers = false;
    bool sortSnapshotTeamMasters = false;
    zkDict levelPersistentInfo;
    float globalShaderParams[GLOBAL_SHADER_PARAM_COUNT] = {};
    unsigned int random = 0;                         // seed = seed * 69069 + 1; a draw is seed & 0x7FFF

    // Tools, session hand-over
    zkEntity* testModelEntity = nullptr;
    zkEntity* testFxEntity = nullptr;
    zkStr pendingSessionCommand;

    // Cinematics and time
    int cinematicSkipAllowedTime = 0;
    int cinematicEndTime = 0;
    int cinematicSkipLimitTime = 0;
    bool cinematicActive = false;
    bool cinematicSkipRequested = false;
    int frameNumber = 0;
    int previousTime = 0;
    int time = 0;
    int vacuumArea = -1;
    int gameType = 0;
    bool isMultiplayer = false;
    bool isServer = false;
    bool isClient = false;
    int localClientNum = 0;
    zkLinkList<zkEntity> snapshotList;
    int clientFrameTime = 0;
    bool isNewClientFrame = true;
    float clientSmoothingFactor = DEFAULT_CLIENT_SMOOTHING;
    int entityDefIndexBits = 0;
    int lastGuiEntity = 0;
    int lastGuiIndex = 0;
    int multiplayerRandomSeed = 0;
    bool coopMode = false;
    bool appendDeathWalkMap = false;
    bool auxDisplayPresent = false;
    bool auxDisplayAmmoPage = false;
    int auxDisplayButtons = 0;
    int auxDisplayNextTime = 0;
    zkStr mapFileName;
    bool spareFlag1 = false;
    int spawnCounter = INITIAL_SPAWN_COUNT;
    int spawnCounterAtPopulate = 0;
    int alertEntity = 0;
    int alertExpireTime = 0;
    zkDict pendingSpawnArgs;
    zkVec3 gravity;
    zkGameState gameState = GS_UNINITIALIZED;
    bool spareFlag2 = false;
    int nextGibTime = 0;
    int nextWoundFxTime = 0;

    // Network and play time
    zkDict newInfo;
    int playTimeAccumulated = 0;
    int playTimeStart = -1;                          // -1: stopped

private:
    bool classesStarted = false;
};

// The game's own additions to the game object.
class wqGameLocal : public zkGameLocal {
public:
    float alertValue = 0.0f;          // the value given with the last AI alert
    int inspectorHandle = 0;          // entity handle of the current inspector creature
    zkVec3 gravityDirection;          // normalised gravity, refreshed on demand
    zkEntity* sunCorona = nullptr;
    bool arenaMap = false;            // the map holds the arena marker entity
};

extern wqGameLocal gameLocal;

#endif
