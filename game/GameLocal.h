#ifndef GAME_GAMELOCAL_H
#define GAME_GAMELOCAL_H

// The game object: everything the engine asks of the game goes through
// `gameLocal`. This holds the part built so far: binding, start and
// shutdown of the class registry, events and cvars, the entity table that
// event arguments resolve against, the clock, and game printing. Slots of
// the game interface that later work fills in answer nothing yet.

#include "baselib/containers/Dict.h"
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

    zkDict serverInfo;
    int numClients = 0;
    zkDict userInfo[MAX_CLIENTS];
    zkDict persistentPlayerInfo[MAX_CLIENTS];
    zkEntity* entities[ENTITY_SLOT_COUNT] = {};
    int entitySpawnCounts[ENTITY_SLOT_COUNT] = {};     // spawn count per slot, -1 when free
    int nextFreeEntitySlot = 0;
    int entitySlotsUsed = 0;
    unsigned int random = 0;
    int frameNumber = 0;
    int previousTime = 0;
    int time = 0;
    bool isMultiplayer = false;
    bool isServer = false;
    bool isClient = false;
    int localClientNum = 0;
    int spawnCounter = INITIAL_SPAWN_COUNT;
    zkVec3 gravity;
    zkGameState gameState = GS_UNINITIALIZED;
    int playTimeAccumulated = 0;
    int playTimeStart = -1;

private:
    bool classesStarted = false;
};

class wqGameLocal : public zkGameLocal {};

extern wqGameLocal gameLocal;

#endif
