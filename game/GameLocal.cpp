#include "game/GameLocal.h"

#include <algorithm>

#include "baselib/simd/SIMD.h"
#include "framework/CVarSystem.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "game/GameCVars.h"
#include "game/gamesys/Class.h"
#include "game/gamesys/Event.h"
#include "game/standins/Entity.h"

namespace {
constexpr const char* GAME_NAME = "baseVesk-1";
constexpr const char* BANNER_INIT = "--------- Initializing Game ----------\n";
constexpr const char* BANNER_SHUTDOWN = "------------ Game Shutdown -----------\n";
constexpr int ENTITY_NAME_HASH_BUCKETS = 1024;
constexpr const char* BANNER_END = "--------------------------------------\n";
}  // namespace

zkGameLocal::zkGameLocal() { Clear(); }

void zkGameLocal::Clear() {
    serverInfo.Clear();
    for (int i = 0; i < MAX_CLIENTS; i++) {
        userInfo[i].Clear();
        persistentPlayerInfo[i].Clear();
    }
    levelPersistentInfo.Clear();
    pendingSpawnArgs.Clear();
    newInfo.Clear();
    numClients = 0;

    for (int i = 0; i < ENTITY_SLOT_COUNT; i++) {
        entities[i] = nullptr;
        entitySpawnCounts[i] = -1;
    }
    nextFreeEntitySlot = 0;
    entitySlotsUsed = 0;
    entityNameHash.Clear(ENTITY_NAME_HASH_BUCKETS, ENTITY_SLOT_COUNT);
    spawnedList.Clear();
    activeList.Clear();
    snapshotList.Clear();
    pendingDeactivations = 0;
    sortActivePushers = false;
    sortActiveTeamMasters = false;
    sortSnapshotPushers = false;
    sortSnapshotTeamMasters = false;

    std::fill(globalShaderParams, globalShaderParams + GLOBAL_SHADER_PARAM_COUNT, 0.0f);
    random = 0;
    testModelEntity = nullptr;
    testFxEntity = nullptr;
    pendingSessionCommand = "";
    mapFileName = "";

    cinematicActive = false;
    cinematicSkipRequested = false;
    cinematicSkipAllowedTime = 0;
    cinematicEndTime = 0;
    cinematicSkipLimitTime = 0;
    frameNumber = 0;
    previousTime = 0;
    time = 0;
    vacuumArea = 0;
    spawnCounter = INITIAL_SPAWN_COUNT;
    spawnCounterAtPopulate = 0;

    alertEntity = 0;
    alertExpireTime = 0;
    gravity.Set(0.0f, 0.0f, -1.0f);
    gameState = GS_UNINITIALIZED;
    spareFlag2 = false;
    coopMode = false;
    localClientNum = 0;
    isMultiplayer = false;
    isServer = false;
    isClient = false;
    clientFrameTime = 0;
    isNewClientFrame = true;
    clientSmoothingFactor = DEFAULT_CLIENT_SMOOTHING;
    entityDefIndexBits = 0;
    nextGibTime = 0;
    nextWoundFxTime = 0;
    lastGuiEntity = 0;
    lastGuiIndex = 0;
    auxDisplayPresent = false;
    auxDisplayAmmoPage = false;
    auxDisplayButtons = 0;
    auxDisplayNextTime = 0;

    playTimeAccumulated = 0;
    playTimeStart = -1;
}

void zkGameLocal::Init() {
    zkLib::Init();
    RegisterModuleCVars();
    zkSIMD::InitProcessor("game", com_forceGenericSIMD.GetBool());

    Printf("%s", BANNER_INIT);
    Printf("gamename: %s\n", GAME_NAME);
    Printf("gamedate: %s\n", gamedate.GetString());

    cmdSystem->AddCommand("listClasses", zkClass::ListClasses_f, CMD_FL_GAME | CMD_FL_SYSTEM, "lists game classes");
    cmdSystem->AddCommand("game_memory", zkClass::DisplayInfo_f, CMD_FL_GAME | CMD_FL_SYSTEM,
                          "displays game class info");

    Clear();
    zkEvent::Init();
    zkClass::InitClasses();
    classesStarted = true;

    gameState = GS_NO_MAP;
    Printf("game initialized.\n");
    Printf("%s", BANNER_END);
}

void zkGameLocal::Shutdown() {
    if (common == nullptr) {
        return;
    }
    Printf("%s", BANNER_SHUTDOWN);
    MapShutdown();
    zkEvent::Shutdown();
    zkClass::ShutdownClasses();
    classesStarted = false;
    cmdSystem->RemoveFlaggedCommands(CMD_FL_GAME);
    Clear();
    Printf("%s", BANNER_END);
    cvarSystem->RemoveFlaggedCompletion(CVAR_GAME);
    zkLib::ShutDown();
}

const zkDict& zkGameLocal::GetPersistentClientInfo(int clientNum) {
    persistentPlayerInfo[clientNum].Clear();
    return persistentPlayerInfo[clientNum];
}

void zkGameLocal::SetPersistentClientInfo(int clientNum, const zkDict& info) {
    persistentPlayerInfo[clientNum] = info;
}

zkStr zkGameLocal::CopyTextArgument(const char* text) { return zkStr(text != nullptr ? text : ""); }

int zkGameLocal::GetPlayTimeMs() {
    return playTimeStart < 0 ? playTimeAccumulated : playTimeAccumulated + (time - playTimeStart);
}

void zkGameLocal::ResetPlayTime() {
    playTimeAccumulated = 0;
    playTimeStart = -1;
}

// Neither damages nor pushes anything in the base game object.
void zkGameLocal::RadiusDamage(const zkVec3&, zkEntity*, zkEntity*, zkEntity*, zkEntity*, const char*, float) {}
void zkGameLocal::RadiusPush(const zkVec3&, float, float, zkEntity*, zkEntity*, float, bool) {}

bool zkGameLocal::ShouldSkipMapEntity(const zkDict& pairs) const {
    bool notMultiplayer = false;
    pairs.GetBool("not_multiplayer", "0", notMultiplayer);
    return isMultiplayer && notMultiplayer;
}

zkEntity* zkGameLocal::EntityForHandle(int handle) const {
    const int number = handle & ENTITY_HANDLE_NUMBER_MASK;
    const int spawnId = handle >> ENTITY_HANDLE_NUMBER_BITS;
    if (entities[number] != nullptr && entitySpawnCounts[number] == spawnId) {
        return entities[number];
    }
    return nullptr;
}

int zkGameLocal::HandleOf(const zkEntity* ent) const {
    if (ent == nullptr) {
        return 0;
    }
    return (entitySpawnCounts[ent->entityNumber] << ENTITY_HANDLE_NUMBER_BITS) | ent->entityNumber;
}
