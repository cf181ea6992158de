// The map life cycle: map start (loading the map and its collision and
// navigation, the map's script, spawning its entities, the locations),
// restart in place, and shutdown.

#include <algorithm>

#include "baselib/file/File.h"
#include "baselib/mapfile/MapEntity.h"
#include "baselib/mapfile/MapFile.h"
#include "collision/CollisionModel.h"
#include "framework/CVarSystem.h"
#include "framework/DeclManager.h"
#include "framework/FileSystem.h"
#include "game/edit/EditEntities.h"
#include "game/EngineAccess.h"
#include "game/anim/AnimManager.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/Event.h"
#include "game/gamesys/SaveGame.h"
#include "game/ai/AASLocal.h"
#include "game/specific/player/Player.h"
#include "renderer/RenderWorld.h"
#include "game/world/SmokeParticles.h"
#include "game/script/Thread.h"
#include "game/specific/entity/WoundManager.h"
#include "game/world/WorldSpawn.h"
#include "game/world/PlayerStart.h"
#include "renderer/material/ContentsFlags.h"
#include "sound/SoundWorld.h"
#include "sys/Sys.h"

namespace {
constexpr const char* BANNER_MAP_INIT = "----------- Game Map Init ------------\n";
constexpr const char* BANNER_MAP_RESTART = "----------- Game Map Restart ------------\n";
constexpr const char* BANNER_MAP_SHUTDOWN = "--------- Game Map Shutdown ----------\n";
constexpr const char* MAIN_FUNCTION = "vesk_main";
constexpr const char* ARENA_MARKER = "RIDO_ThisMapIsRIDO";
constexpr float SOUND_FADE_SECONDS = 0.5f;

// Clears the sound world's emitters, fades its first class back in and leaves its special modes.
void ResetSoundWorld() {
    if (gameSoundWorld == nullptr) {
        return;
    }
    gameSoundWorld->ClearAllSoundEmitters();
    gameSoundWorld->FadeSoundClasses(0, 0.0f, SOUND_FADE_SECONDS);
    gameSoundWorld->SetSpiritWalkMode(false);
    gameSoundWorld->SetDialogMode(false);
}
}  // namespace

// Order matters here: play time is banked while time still holds the old map's clock, the old map
// is shut down before the new worlds are stored, and entities spawn only after LoadMap and
// InitScriptForMap have run. gameState stays GS_STARTING until the last step has finished.
void zkGameLocal::InitFromMap(const char* mapName, zkRenderWorld* renderWorld, zkSoundWorld* soundWorld,
                              bool server, bool client, int randomSeed) {
    registeredObjects.Clear();
    isServer = server;
    isClient = client;
    isMultiplayer = server || client;

    // A playTimeStart of zero or more means the play clock is running. With 60000 accumulated, a
    // start of 5000 and a time of 65000, the total becomes 120000. This has to come before
    // LoadMap, which sets time to 0. A multiplayer start drops the total instead.
    if (playTimeStart >= 0) {
        playTimeAccumulated = isMultiplayer ? 0 : playTimeAccumulated + (time - playTimeStart);
        playTimeStart = -1;
    }
    // A non-empty mapFileName is the sign that a map is loaded, since MapShutdown empties it.
    if (mapFileName.Length() > 0) {
        MapShutdown();
    }

    Printf("%s", BANNER_MAP_INIT);
    gameState = GS_STARTING;
    // Stored after the shutdown above, because MapShutdown uses the old worlds and then sets both
    // pointers to null.
    gameRenderWorld = renderWorld;
    gameSoundWorld = soundWorld;

    appendDeathWalkMap = serverInfo.GetInt("shouldappendlevel", "0") != 0;
    // One parsed for a start that failed before its entities spawned is never used.
    delete deathWalkMapFile;
    deathWalkMapFile = nullptr;
    // A death-walk file that can't be parsed doesn't stop the map start: the pointer goes back to
    // null and SpawnDeathWalkMap then returns without spawning anything.
    if (appendDeathWalkMap) {
        zkStr deathWalkName = serverInfo.GetString("deathwalkmap", "");
        deathWalkName.ReplaceExtension("map");
        deathWalkMapFile = new zkMapFile;
        if (!deathWalkMapFile->Parse(deathWalkName.c_str())) {
            delete deathWalkMapFile;
            deathWalkMapFile = nullptr;
        }
    }

    LoadMap(mapName, randomSeed);
    InitScriptForMap();
    MapPopulate();

    if (gameSoundWorld != nullptr) {
        gameSoundWorld->EmptyHook11();
        // areaLocations is filled by SpreadLocations during MapPopulate, so this loop can't move
        // ahead of that call.
        for (int i = 0; i < numAreaLocations; i++) {
            if (areaLocations[i] != nullptr) {
                gameSoundWorld->EmptyHook10();
            }
        }
    }
    multiplayerGame.Reset();
    multiplayerGame.Precache();
    animManager.FlushUnusedAnims();

    gameState = GS_RUNNING;
    // Single-player time starts counting only now, so a start that fails earlier leaves
    // playTimeStart at -1 and adds nothing to the total next time.
    if (!isMultiplayer && playTimeStart < 0) {
        playTimeStart = time;
    }
    Printf("%s", BANNER_END);
}

void wqGameLocal::InitFromMap(const char* mapName, zkRenderWorld* renderWorld, zkSoundWorld* soundWorld,
                              bool server, bool client, int randomSeed) {
    // The flag still holds what the previous LoadMap found; the base call below runs LoadMap,
    // which asks the system again.
    if (auxDisplayPresent) {
        sys->ResetAuxDisplay(0, -1, -1, 0, 1);
    }
    hawkTargets.Clear();
    handEntities.Clear();
    zkGameLocal::InitFromMap(mapName, renderWorld, soundWorld, server, client, randomSeed);
    // The arena flag depends only on whether an entity of this name exists, so the lookup has to
    // wait until the base call has spawned the map's entities.
    arenaMap = FindEntity(ARENA_MARKER) != nullptr;
}

// Brings the game state to that of an empty map: file, collision, entity tables, clock, clip, PVS
// and navigation. It spawns nothing; InitScriptForMap and MapPopulate do that afterwards in a
// normal start.
void zkGameLocal::LoadMap(const char* mapName, int randomSeed) {
    // The held file's own name: the map shutdown that precedes every map start has emptied mapFileName.
    const bool sameMap = mapFile != nullptr && zkStr::CompareNoCase(mapFile->GetName(), mapName) == 0;

    ResetSoundWorld();
    // Here rather than in the map start: a save game's load starts its map
    // through this function alone and needs the same empty network state.
    InitNetworkState();

    // Starting the same map again reuses the parsed file, which MapShutdown leaves in place,
    // unless the file reports that it needs a reload. The name comparison ignores case.
    if (!sameMap || mapFile->NeedsReload()) {
        delete mapFile;
        mapFile = new zkMapFile;
        if (!mapFile->Parse(FormatTemp("%s.map", mapName))) {
            delete mapFile;
            mapFile = nullptr;
            // The code below uses mapFile without a null test, so it relies on Error leaving this
            // function.
            Error("Couldn't load %s", mapName);
        }
    }
    mapFileName = mapFile->GetName();

    if (collisionModelManager != nullptr) {
        // A true result means the death-walk file isn't handed over separately below.
        const bool handled = collisionModelManager->Slot3(mapFile);
        collisionModelManager->LoadMap(mapFile, false);
        if (appendDeathWalkMap && !handled) {
            collisionModelManager->Slot2(deathWalkMapFile);
        }
    }

    // The slots are overwritten, not deleted. The old map's entities must already have gone
    // through MapClear, or they would be lost here while still allocated.
    std::fill(entities, entities + ENTITY_SLOT_COUNT, nullptr);
    std::fill(entitySpawnCounts, entitySpawnCounts + ENTITY_SLOT_COUNT, -1);
    numClients = 0;
    std::fill(usercmds, usercmds + MAX_CLIENTS, userCommand_t{});
    spawnCounter = INITIAL_SPAWN_COUNT;
    spawnCounterWrapped = false;
    spawnedList.Clear();
    activeList.Clear();
    pendingDeactivations = 0;
    sortActivePushers = false;
    sortActiveTeamMasters = false;
    sortSnapshotPushers = false;
    sortSnapshotTeamMasters = false;
    lastGuiEntity = 0;
    lastGuiIndex = 0;
    globalMaterial = nullptr;
    std::fill(globalShaderParams, globalShaderParams + GLOBAL_SHADER_PARAM_COUNT, 0.0f);
    // Slots below MAX_CLIENTS are kept for players, so the search for a free slot for other
    // entities begins right after them.
    entitySlotsUsed = MAX_CLIENTS;
    nextFreeEntitySlot = MAX_CLIENTS;
    nextFreeClientEntitySlot = CLIENT_ENTITY_BASE;

    // Multiplayer takes the caller's seed, while single player begins at 0, so the generator is in
    // the same state at each single-player map start.
    random = isMultiplayer ? static_cast<unsigned int>(randomSeed) : 0u;
    activeCamera = nullptr;
    worldEntity = nullptr;
    testModelEntity = nullptr;
    testFxEntity = nullptr;
    alertEntity = 0;
    alertExpireTime = 0;
    previousTime = 0;
    time = 0;
    wqWoundManagerRenderEntity::ResetPipeWoundTime();
    frameNumber = 0;
    pendingSessionCommand = "";
    nextGibTime = 0;
    nextWoundFxTime = 0;

    auxDisplayPresent = sys->IsAuxDisplayPresent();
    auxDisplayAmmoPage = false;
    auxDisplayButtons = 0;
    auxDisplayNextTime = 0;
    vacuumArea = -1;

    if (editEntities == nullptr) {
        editEntities = new zkEditEntities;
    }
    gravity.Set(0.0f, 0.0f, -g_gravity.GetFloat());
    pendingSpawnArgs.Clear();
    cinematicActive = false;
    cinematicSkipRequested = false;
    cinematicSkipAllowedTime = 0;
    cinematicEndTime = 0;
    cinematicSkipLimitTime = 0;

    if (gameRenderWorld != nullptr) {
        RenderWorldGameMapLoaded(gameRenderWorld, mapFile->GetName());
        RenderWorldGameMapReady(gameRenderWorld);
    }
    clip.Init();
    pvs.Init();
    playerPVS.i = -1;
    playerAreasPVS.i = -1;

    // navigationAreas and navigationTypeNames run in parallel: entry i of one belongs to entry i
    // of the other. The type name replaces the map's extension, so a type called "abc" turns
    // maps/x.map into maps/x.abc. The geometry checksum goes along so the navigation data can be
    // matched to this map.
    for (int i = 0; i < navigationAreas.Num(); i++) {
        zkStr fileName = mapFileName;
        fileName.ReplaceExtension(navigationTypeNames[i].c_str());
        navigationAreas[i]->Init(fileName.c_str(), mapFile->GetGeometryChecksum());
    }
    if (smokeParticles != nullptr) {
        smokeParticles->Init();
    }
    FindEntityDef("preCacheExtras", false);
    // Stays at the end because the collision loading above reads the same mapFile. When the same
    // map starts again, this step is left out.
    if (!sameMap) {
        mapFile->RemovePrimitiveData();
    }
}

// Used by both a fresh start and a restart. Each time, MapClear has deleted the old
// frameCommandsThread beforehand, so the assignment doesn't drop a live thread.
void zkGameLocal::InitScriptForMap() {
    frameCommandsThread = new zkThread();
    frameCommandsThread->SetThreadName("frameCommands");
    // The thread must outlive its own work, since frameCommandsThread keeps pointing at it until
    // MapClear deletes it.
    frameCommandsThread->DisableAutoRemove();

    const zkScriptFunction* func = program.FindFunction(MAIN_FUNCTION);
    if (func != nullptr) {
        zkThread* thread = new zkThread(func);
        // The main script is optional. If Start returns true the thread is finished and is deleted
        // here; otherwise it is left alive to carry on later.
        if (thread->Start()) {
            delete thread;
        }
    }
}

// The order is fixed by what each step reads: SpreadLocations and RandomizeInitialSpawns both walk
// spawnedList, so the main map's and the death-walk map's entities must be in it first. Events run
// last, when locations and spawn spots are ready.
void zkGameLocal::MapPopulate() {
    if (isMultiplayer) {
        cvarSystem->SetBool("r_skipSpecular", false, 0);
    }
    SpawnMapEntities();
    if (appendDeathWalkMap) {
        SpawnDeathWalkMap();
    }
    SpreadLocations();
    RandomizeInitialSpawns();
    // Taken before the events are serviced, so it marks the counter as the map's own entities left
    // it.
    spawnCounterAtPopulate = spawnCounter;
    Printf("==== Processing events ====\n");
    zkEvent::ServiceEvents();
}

void wqGameLocal::SpawnDeathWalkMap() {
    if (deathWalkMapFile == nullptr) {
        return;
    }
    // The death-walk file stands in for the map while its entities spawn. A
    // game error raised meanwhile still gives the main map back and drops
    // the death-walk file, so neither is lost nor taken for the other.
    zkMapFile* mainMap = mapFile;
    const auto giveBackMainMap = [this, mainMap] {
        delete deathWalkMapFile;
        deathWalkMapFile = nullptr;
        mapFile = mainMap;
    };
    mapFile = deathWalkMapFile;
    try {
        // Raised inside the try block, so an empty death-walk file also passes through the catch
        // and the main map is given back.
        if (mapFile->GetNumEntities() == 0) {
            Error("...no entities");
        }
        // Entity 0 of a map file is its worldspawn. It is left out because the main map has
        // already supplied the world entity.
        for (int i = 1; i < mapFile->GetNumEntities(); i++) {
            const zkDict& pairs = mapFile->GetEntity(i)->epairs;
            if (ShouldSkipMapEntity(pairs)) {
                continue;
            }
            PrecacheDictMedia(&pairs);
            SpawnEntityDef(pairs);
        }
    } catch (...) {
        giveBackMainMap();
        throw;
    }
    giveBackMainMap();

    // The death-walk world gets a solid clip model of its own, owned by worldEntity and linked at
    // the origin without rotation. The main map's world entity must therefore exist by now.
    deathWalkClipModel = new zkClipModel(DEATH_WALK_WORLD_MODEL);
    deathWalkClipModel->SetContents(CONTENTS_SOLID);
    deathWalkClipModel->UpdateDynamicContents();
    deathWalkClipModel->SetOwner(worldEntity);
    deathWalkClipModel->Link(clip, worldEntity, 0, vec3Zero, mat3Identity);
}

// Gives each render area at most one location entity. A location claims the area its origin lies
// in, then the areas connected to it without crossing a portal that blocks locations. Areas that
// no location reaches stay null.
void zkGameLocal::SpreadLocations() {
    FreeAreaLocations();
    numAreaLocations = gameRenderWorld != nullptr ? RenderWorldNumAreas(gameRenderWorld) : 0;
    // At least one element is allocated even with no areas, and the trailing parentheses set the
    // entries to null, which the overlap test below depends on.
    areaLocations = new zkLocationEntity*[numAreaLocations > 0 ? numAreaLocations : 1]();

    for (zkEntity* ent = spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        if (!ent->IsType(zkLocationEntity::Type) || gameRenderWorld == nullptr) {
            continue;
        }
        auto* location = static_cast<zkLocationEntity*>(ent);
        zkVec3 origin;
        ent->spawnArgs.GetVector("origin", "0 0 0", origin);
        const int area = RenderWorldPointInArea(gameRenderWorld, origin);
        if (area < 0) {
            Printf("SpreadLocations: location '%s' is not in a valid area\n", ent->spawnArgs.GetString("name"));
            continue;
        }
        if (area >= numAreaLocations) {
            Error("zkGameLocal::SpreadLocations: areaNum >= gameRenderWorld->NumAreas()");
        }
        // The earlier entity in spawnedList wins. If location A sits in area 2 and spreads to area
        // 3, a later location B placed in area 3 is reported and skipped, and its neighbours
        // aren't touched either.
        if (areaLocations[area] != nullptr) {
            DPrintf("location entity '%s' overlaps '%s'\n", ent->spawnArgs.GetString("name"),
                    areaLocations[area]->spawnArgs.GetString("name"));
            continue;
        }
        areaLocations[area] = location;
        for (int other = 0; other < numAreaLocations; other++) {
            if (other != area && RenderWorldAreAreasConnected(gameRenderWorld, area, other, PS_BLOCK_LOCATION)) {
                areaLocations[other] = location;
            }
        }
    }

    if (g_printlocations.GetBool()) {
        WriteLocationFile();
    }
}

void zkGameLocal::WriteLocationFile() const {
    zkFile* file = fileSystem->OpenFileWrite(FormatTemp("%s_areas.txt", mapFileName.c_str()), "fs_savepath");
    if (file == nullptr) {
        return;
    }
    for (int i = 0; i < numAreaLocations; i++) {
        // Area 3 without a location is written as "   3: <No Location>".
        file->Printf("%4d: %s\n", i, areaLocations[i] != nullptr ? areaLocations[i]->GetLocation() : "<No Location>");
    }
    fileSystem->CloseFile(file);
}

// Frees only the array; the location entities it points to belong to the entity slots. Resetting
// the pointer and count makes a second call harmless, which matters because MapClear and
// SpreadLocations both call this.
void zkGameLocal::FreeAreaLocations() {
    delete[] areaLocations;
    areaLocations = nullptr;
    numAreaLocations = 0;
}

// With clearClients true, as in a shutdown, slots are emptied from 0. With false, as in a restart,
// the loop begins at MAX_CLIENTS and the players live on.
void zkGameLocal::MapClear(bool clearClients) {
    for (int i = clearClients ? 0 : MAX_CLIENTS; i < ENTITY_SLOT_COUNT; i++) {
        delete entities[i];
        entities[i] = nullptr;
        entitySpawnCounts[i] = -1;
    }
    nextFreeClientEntitySlot = CLIENT_ENTITY_BASE;
    // The spawn spots were map entities: a client, which never collects its
    // own, must not pick one of the last map's.
    numSpawnSpots = 0;
    numInitialSpots = 0;
    currentInitialSpot = 0;
    entityNameHash.Clear(ENTITY_NAME_HASH_BUCKETS, ENTITY_SLOT_COUNT);
    // The hash was emptied completely, so surviving players are entered again under their slot
    // numbers; otherwise a lookup by name would miss them.
    if (!clearClients) {
        for (int i = 0; i < MAX_CLIENTS; i++) {
            if (entities[i] != nullptr) {
                entityNameHash.Add(NameHash(entities[i]->GetName()), i);
            }
        }
    }
    delete frameCommandsThread;
    frameCommandsThread = nullptr;
    delete editEntities;
    editEntities = nullptr;
    FreeAreaLocations();
}

// Starts the map over without calling LoadMap: the file, collision, clip and navigation stay as
// they are, and players keep their entities. The rest is deleted and spawned again from the held
// map file.
void zkGameLocal::MapRestart() {
    Printf("%s", BANNER_MAP_RESTART);
    gameState = GS_STOPPING;
    // Players are prepared while the old map's entities still exist, before MapClear deletes them.
    for (int i = 0; i < MAX_CLIENTS; i++) {
        if (entities[i] != nullptr && entities[i]->IsType(zkPlayer::Type)) {
            static_cast<zkPlayer*>(entities[i])->PrepareForRestart();
        }
    }
    // The last round's events name entities the restart deletes: neither a
    // client in the game nor a late joiner may get them.
    eventQueue.Shutdown();
    savedEventQueue.Shutdown();
    MapClear(false);
    if (smokeParticles != nullptr) {
        smokeParticles->Init();
    }
    ResetSoundWorld();

    // The counter runs from INITIAL_SPAWN_COUNT while the map is populated again, then returns to
    // its value from before the restart. If it stood at 900, entities spawned after the restart
    // are numbered from there.
    const int latchedSpawnCount = spawnCounter;
    spawnCounter = INITIAL_SPAWN_COUNT;
    gameState = GS_STARTING;
    program.Restart();
    InitScriptForMap();
    MapPopulate();
    spawnCounter = latchedSpawnCount;

    // Done after MapPopulate, so the players are set up among the new round's entities.
    for (int i = 0; i < MAX_CLIENTS; i++) {
        if (entities[i] != nullptr && entities[i]->IsType(zkPlayer::Type)) {
            static_cast<zkPlayer*>(entities[i])->InitActorState();
        }
    }
    gameState = GS_RUNNING;
    Printf("%s", BANNER_END);
}

// Entities are deleted while the worlds, clip and PVS still stand, and the pointers to the worlds
// are cleared only after their last use. mapFile is kept so that LoadMap can reuse it for the same
// map.
void zkGameLocal::MapShutdown() {
    Printf("%s", BANNER_MAP_SHUTDOWN);
    gameState = GS_STOPPING;
    if (gameRenderWorld != nullptr) {
        RenderWorldDebugClearLines(gameRenderWorld, 0);
        RenderWorldDebugClearPolygons(gameRenderWorld, 0);
    }
    activeCamera = nullptr;
    cinematicActive = false;

    MapClear(true);
    ShutdownNetworkState();
    program.Restart();
    if (smokeParticles != nullptr) {
        smokeParticles->Shutdown();
    }
    ResetSoundWorld();
    if (gameRenderWorld != nullptr) {
        RenderWorldGameMapShutdown(gameRenderWorld);
    }
    pvs.Shutdown();
    clip.Shutdown();
    zkClipModel::ClearTraceModelCache();

    mapFileName = "";
    gameRenderWorld = nullptr;
    gameSoundWorld = nullptr;
    // The save world is the map's: a later save must not reach the sound
    // world of a map that has gone, nor write the map's trace models.
    saveGameWorld = saveGameWorld_t{};
    gameState = GS_NO_MAP;
    Printf("%s", BANNER_END);
}

void wqGameLocal::MapShutdown() {
    if (difficultyManager != nullptr) {
        // The samples belong to the map that ends; the channels carry on to the next.
        if (!isMultiplayer && mapFileName.Length() > 0 && g_dumpDDA.GetBool()) {
            difficultyManager->ExportStatistics(nullptr);
        }
        difficultyManager->ClearTracking();
    }
    zkGameLocal::MapShutdown();
    // Cleared after the base call has deleted the map's entities, so no pointer from the old map
    // carries over.
    sunCorona = nullptr;
    hawkTargets.Clear();
}
