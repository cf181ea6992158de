/*
 * Takes the game object from its blank state to ready for a map and back again, and answers small
 * queries on the state it holds. Clear sets the blank state and serves the constructor, Init and
 * Shutdown alike; Init then builds the lasting services, and Shutdown frees them in an order that
 * keeps each alive while it is needed. The derived Init runs the base one first and adds its own
 * state on top. Entity handles rest on two parallel arrays, the entities and their spawn counts,
 * which together tell a live entity from a later one in the same slot.
 */
#include "game/anim/AnimManager.h"
#include "baselib/math/Random.h"
#include "game/anim/DeclModelDef.h"
#include "game/anim/ModelExport.h"
#include "game/GameLocal.h"
#include "game/specific/reactions/ReactionHandler.h"

#include "game/gamesys/SaveGame.h"

#include <algorithm>
#include <cstring>

#include "baselib/mapfile/MapFile.h"
#include "baselib/simd/SIMD.h"
#include "collision/CollisionModel.h"
#include "framework/CVarSystem.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "framework/FileSystem.h"
#include "game/GameCVars.h"
#include "game/GameCommands.h"
#include "game/gamesys/Class.h"
#include "game/gamesys/Event.h"
#include "game/ai/AASLocal.h"
#include "game/ai/ObstacleAvoidance.h"
#include "game/entity/Entity.h"
#include "game/specific/player/Player.h"
#include "game/world/SmokeParticles.h"
#include "sys/Sys.h"

// Null while no render world is bound; the frame and decal code test for that before they draw.
zkRenderWorld* gameRenderWorld = nullptr;
zkSoundWorld* gameSoundWorld = nullptr;

namespace {
constexpr const char* GAME_NAME = "baseVesk-1";
constexpr const char* BANNER_INIT = "--------- Initializing Game ----------\n";
constexpr const char* BANNER_SHUTDOWN = "------------ Game Shutdown -----------\n";
constexpr int LIST_GROWTH_STEP = 16;

// The folders of declarations the game adds, in the order they are added.
struct DeclFolder {
    const char* folder;
    const char* extension;
    zkDeclType type;
};
constexpr DeclFolder GAME_DECL_FOLDERS[] = {
    {"def", ".def", DECL_ENTITYDEF}, {"fx", ".fx", DECL_FX},   {"particles", ".prt", DECL_PARTICLE},
    {"af", ".af", DECL_AF},          {"newpdas", ".pda", DECL_PDA},
};

void ListModelDefs_f(const zkCmdArgs& args) { declManager->ListType(args, DECL_MODELDEF); }
void PrintModelDefs_f(const zkCmdArgs& args) { declManager->PrintType(args, DECL_MODELDEF); }
void CompleteModelDefNames(const zkCmdArgs& args, argCompletionCallback_t callback) {
    cmdSystem->CompleteDeclNameArgs(args, callback, DECL_MODELDEF);
}
}  // namespace

zkGameLocal::zkGameLocal() { Clear(); }

// Forgets pointers without freeing what they point to, so whatever the game owns has to be deleted
// first, as Shutdown does. difficultyManager and reactionHandler are not touched here, which lets
// Init create the former before calling this.
void zkGameLocal::Clear() {
    // A save stream closed after this must not reach the sound world the game was bound to.
    saveGameWorld = saveGameWorld_t{};
    push.ResetRemembered();
    serverInfo.Clear();
    // The game type follows the server info, which is now empty.
    gameType = 0;
    for (int i = 0; i < MAX_CLIENTS; i++) {
        userInfo[i].Clear();
        persistentPlayerInfo[i].Clear();
    }
    levelPersistentInfo.Clear();
    pendingSpawnArgs.Clear();
    newInfo.Clear();
    numClients = 0;
    std::fill(usercmds, usercmds + MAX_CLIENTS, userCommand_t{});
    std::fill(clientConnected, clientConnected + MAX_CLIENTS, false);

    std::fill(entities, entities + ENTITY_SLOT_COUNT, nullptr);
    std::fill(entitySpawnCounts, entitySpawnCounts + ENTITY_SLOT_COUNT, -1);
    nextFreeEntitySlot = 0;
    nextFreeClientEntitySlot = CLIENT_ENTITY_BASE;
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
    worldEntity = nullptr;
    frameCommandsThread = nullptr;
    testModelEntity = nullptr;
    testFxEntity = nullptr;
    areaLocations = nullptr;
    numAreaLocations = 0;
    smokeParticles = nullptr;
    editEntities = nullptr;
    mapFile = nullptr;
    activeCamera = nullptr;
    globalMaterial = nullptr;
    // The constructor comes through here as well, so both of these have to cope with never having
    // been set up.
    clip.Shutdown();
    pvs.Shutdown();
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
    spawnCounterWrapped = false;
    navigationAreas.Clear();
    navigationTypeNames.Clear();

    alertEntity = 0;
    alertExpireTime = 0;
    // A nonzero default gives GetGravityNormal a direction before UpdateGravity has first read the
    // cvar.
    gravity.Set(0.0f, 0.0f, -1.0f);
    playerPVS.h = static_cast<unsigned int>(-1);
    playerAreasPVS.h = static_cast<unsigned int>(-1);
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

    // The allocators keep the records; the queues and tables only forget them.
    for (int i = 0; i < MAX_CLIENTS; i++) {
        std::fill(clientEntityStates[i], clientEntityStates[i] + MAX_GENTITIES, nullptr);
        std::fill(clientPVS[i], clientPVS[i] + ENTITY_PVS_WORDS, 0);
        clientSnapshots[i] = nullptr;
    }
    eventQueue.Init();
    savedEventQueue.Init();
    std::memset(lagometer, 0, sizeof(lagometer));

    playTimeAccumulated = 0;
    // -1 means the play clock is not running; 0 could not, since it is a valid game time.
    playTimeStart = -1;
}

// Sets up the library and cvars first, since later steps use them, then the declaration types, the
// cleared state, the event and class systems, and last what depends on all of those, such as
// scripts and navigation.
void zkGameLocal::Init() {
    zkLib::Init();
    RegisterModuleCVars();
    zkSIMD::InitProcessor(GAME_SIMD_MODULE_NAME, com_forceGenericSIMD.GetBool());
    difficultyManager = new wqDDAManager;

    Printf("%s", BANNER_INIT);
    Printf("gamename: %s\n", GAME_NAME);
    Printf("gamedate: %s\n", gamedate.GetString());

    declManager->RegisterDeclType("model", DECL_MODELDEF, AllocModelDef);
    for (const DeclFolder& folder : GAME_DECL_FOLDERS) {
        declManager->AddDeclFolder(folder.folder, folder.extension, folder.type);
    }
    cmdSystem->AddCommand("listModelDefs", ListModelDefs_f, CMD_FL_GAME | CMD_FL_SYSTEM, "lists model defs");
    cmdSystem->AddCommand("printModelDefs", PrintModelDefs_f, CMD_FL_GAME | CMD_FL_SYSTEM, "prints a model def",
                          CompleteModelDefNames);

    // Has to come before smokeParticles and the navigation lists are filled below, because it
    // would drop them without freeing them.
    Clear();
    zkEvent::Init();
    zkClass::InitClasses();
    InitConsoleCommands();

    program.Init(MAIN_SCRIPT);
    smokeParticles = new zkSmokeParticles;

    const zkDict* aasTypes = FindEntityDefDict("aas_types", false);
    if (aasTypes == nullptr) {
        Error("Unable to find entityDef for 'aas_types'");
    }
    // Each key that begins with "type" adds one navigation area. Both lists grow together, so an
    // index into one fits the other: two such keys, with values "small" and "large", give two
    // areas named in that same order.
    for (const zkDictPair* kv = aasTypes->MatchPrefix("type"); kv != nullptr; kv = aasTypes->MatchPrefix("type", kv)) {
        navigationAreas.Append(new zkAASLocal);
        navigationTypeNames.Append(kv->GetValue());
    }

    // Looking a definition up parses it, which precaches what it names.
    FindEntityDef("preCacheStartup", false);
    if (fileSystem->IsCopyFilesEnabled()) {
        FindEntityDef("preCacheBuild", false);
    }

    // Set only once all the setup has succeeded; until then the state is the GS_UNINITIALIZED that
    // Clear left.
    gameState = GS_NO_MAP;
    Printf("...%d aas types\n", navigationAreas.Num());
    Printf("game initialized.\n");
    Printf("%s", BANNER_END);
}

// Only a player can be refused. An empty requirement, a missing activator or one that is not a
// player passes at once, and removeItem then has no effect.
bool zkGameLocal::RequirementMet(zkEntity* activator, const zkStr& requiresItem, bool removeItem) {
    if (requiresItem.Length() == 0 || activator == nullptr || !activator->IsType(zkPlayer::Type)) {
        return true;
    }
    zkInventory& inventory = static_cast<zkPlayer*>(activator)->inventory;
    const zkDict* item = inventory.FindInventoryItem(requiresItem.c_str());
    if (item == nullptr) {
        return false;
    }
    // The item is used up only on success, and its dictionary is not touched again after the
    // removal.
    if (removeItem) {
        inventory.RemoveInventoryItem(item);
    }
    return true;
}

// Undoes Init. The map goes first, while the events, classes and scripts its entities use still
// exist, and the owned objects are deleted before Clear forgets their pointers.
void zkGameLocal::Shutdown() {
    if (common == nullptr) {
        return;
    }
    Printf("%s", BANNER_SHUTDOWN);
    multiplayerGame.Shutdown();
    MapShutdown();

    for (int i = 0; i < navigationAreas.Num(); i++) {
        delete navigationAreas[i];
    }
    navigationAreas.Clear();
    navigationTypeNames.Clear();

    FreePathNodeBlocks();
    zkEvent::Shutdown();
    FreeAreaLocations();
    delete smokeParticles;
    smokeParticles = nullptr;
    zkClass::ShutdownClasses();
    zkForce::ClearForceList();
    program.Clear();
    animManager.Shutdown();
    zkExportJob::ShutdownConverter();
    delete mapFile;
    mapFile = nullptr;
    if (collisionModelManager != nullptr) {
        collisionModelManager->FreeMap();
    }
    ShutdownConsoleCommands();
    Clear();
    Printf("%s", BANNER_END);

    // Clear leaves these two alone, so they are freed by hand; the null left behind makes
    // GetDDAValue fall back on its default.
    delete difficultyManager;
    difficultyManager = nullptr;
    delete reactionHandler;
    reactionHandler = nullptr;
    cvarSystem->RemoveFlaggedCompletion(CVAR_GAME);
    // Stays last, as the counterpart of the zkLib::Init that opens Init, because the steps above
    // still use the library.
    zkLib::ShutDown();
}

// Rebuilds the stored dictionary from the live player on each call, which discards anything put
// there by SetPersistentClientInfo; a slot without a player gives an empty one. The reference is
// to the stored copy, so the next call for that client changes what it shows. clientNum must be a
// valid client slot.
const zkDict& zkGameLocal::GetPersistentClientInfo(int clientNum) {
    persistentPlayerInfo[clientNum].Clear();
    if (entities[clientNum] != nullptr && entities[clientNum]->IsType(zkPlayer::Type)) {
        static_cast<zkPlayer*>(entities[clientNum])->SavePersistentInfo(persistentPlayerInfo[clientNum]);
    }
    return persistentPlayerInfo[clientNum];
}

void zkGameLocal::SetPersistentClientInfo(int clientNum, const zkDict& info) {
    persistentPlayerInfo[clientNum] = info;
}

zkStr zkGameLocal::CopyTextArgument(const char* text) { return zkStr(text != nullptr ? text : ""); }

// Adds the running stretch to the finished ones: with 60000 accumulated, a start at 5000 and the
// time at 8000 it returns 63000. While the clock is stopped only the accumulated part counts.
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

zkEntity* zkGameLocal::EntityOfSentNumber(int number) const {
    return number >= 0 && number < MAX_GENTITIES ? entities[number] : nullptr;
}

// A handle packs a slot number with the spawn count the slot had when the handle was made. Both
// must still match, so a handle to slot 12 at count 40 gives null once the slot is empty or holds
// an entity spawned at count 41, and never the newcomer.
zkEntity* zkGameLocal::EntityForHandle(int handle) const {
    // 0 is the null handle, even where a server named spawn count 0 for slot 0.
    if (handle == 0) {
        return nullptr;
    }
    const int number = handle & ENTITY_HANDLE_NUMBER_MASK;
    const int spawnId = HandleSpawnCount(handle);
    if (entities[number] != nullptr && entitySpawnCounts[number] == spawnId) {
        return entities[number];
    }
    return nullptr;
}

// The inverse of EntityForHandle: null gives 0, which that method turns back into null.
int zkGameLocal::HandleOf(const zkEntity* ent) const {
    if (ent == nullptr) {
        return 0;
    }
    return EntityHandle(ent->entityNumber, entitySpawnCounts[ent->entityNumber]);
}

// The result is kept in a member and worked out again on each call, so a caller holding the
// reference sees it change after gravity does.
const zkVec3& zkGameLocal::GetGravityNormal() {
    gravityNormal = gravity;
    gravityNormal.Normalize();
    return gravityNormal;
}

// A linear congruential step whose whole value is kept as the state, while only the bits under the
// MAX_RAND mask are returned. From the 0 that Clear sets, the first state is 1 whatever the
// multiplier, so the same calls after a Clear give the same numbers.
int zkGameLocal::RandomInt() {
    random = random * zkRandom::MULTIPLIER + 1u;
    return static_cast<int>(random & zkRandom::MAX_RAND);
}

wqGameLocal::wqGameLocal() {
    hawkTargets.SetGranularity(LIST_GROWTH_STEP);
    handEntities.SetGranularity(LIST_GROWTH_STEP);
    inlinedClipModels.SetGranularity(LIST_GROWTH_STEP);
    inlinedRenderEntities.SetGranularity(LIST_GROWTH_STEP);
    registeredObjects.SetGranularity(LIST_GROWTH_STEP);
}

void wqGameLocal::Init() {
    // Has to run first: it calls Clear, which would reset the auxiliary display fields set below.
    zkGameLocal::Init();
    deathWalkClipModel = nullptr;
    sunCorona = nullptr;
    alertValue = 0.0f;
    InitSpecificConsoleCommands();
    auxDisplayPresent = sys->IsAuxDisplayPresent();
    auxDisplayAmmoPage = false;
    auxDisplayButtons = 0;
    auxDisplayNextTime = 0;
}

// Deletes the models and then drops the pointers, so calling it twice does not free anything
// twice.
void wqGameLocal::ReleaseWorldClipModels() {
    delete deathWalkClipModel;
    deathWalkClipModel = nullptr;
    for (int i = 0; i < inlinedClipModels.Num(); i++) {
        delete inlinedClipModels[i];
    }
    inlinedClipModels.Clear();
    FreeInlinedRenderEntities();
}

float wqGameLocal::GetDDAValue() const {
    return difficultyManager != nullptr ? difficultyManager->GetDifficulty() : wqDDAManager::DEFAULT_DIFFICULTY;
}

// The clamp keeps the scale above zero, so it can be divided by: a cvar of 0 gives 0.001 and one
// of 25 gives 10.
float wqGameLocal::GetTimeScale() const {
    constexpr float MIN_TIME_SCALE = 0.001f;
    constexpr float MAX_TIME_SCALE = 10.0f;
    return std::clamp(cvarSystem->GetFloat("timescale"), MIN_TIME_SCALE, MAX_TIME_SCALE);
}

void zkGameLocal::WriteAnimMemoryReport(const zkStr& baseName) { animManager.PrintMemInfo(baseName.c_str()); }
