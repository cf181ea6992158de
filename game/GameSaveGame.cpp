// Save games: what the game object writes around the objects' own state,
// in the order the stream fixes, and how loading rebuilds the game object
// around the restored objects. Writing and reading mirror each other item
// by item; changing one side changes the save format.

#include <algorithm>
#include <limits>
#include <memory>

#include "baselib/core/Exception.h"
#include "baselib/file/File.h"
#include "baselib/mapfile/MapEntity.h"
#include "baselib/mapfile/MapFile.h"
#include "framework/DeclManager.h"
#include "game/actors/AFEntity.h"
#include "game/anim/AnimManager.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/specific/reactions/ReactionHandler.h"
#include "game/edit/GameEdit.h"
#include "game/gamesys/Event.h"
#include "game/gamesys/SaveGame.h"
#include "game/script/Thread.h"
#include "game/world/WorldSpawn.h"
#include "game/world/PlayerStart.h"
#include "game/entity/RestoredPresent.h"
#include "renderer/RenderWorldRecords.h"

namespace {
constexpr const char* BANNER_SAVEGAME_INIT = "------- Game Map Init SaveGame -------\n";
// Smallest stored forms of a list entry, for checking counts against the bytes left.
constexpr int CLIP_MODEL_MIN_BYTES = 1;
// The clock starts at 0 with every map and only runs forward. Half its range is
// more than twelve days of play; the other half is left to the timers the game
// sets ahead of the clock, which would overflow past it.
constexpr int LATEST_SAVED_TIME = std::numeric_limits<int>::max() / 2;

// Shots trace against a figure's drawn model through its combat model, which the figure's restore linked before
// there was a drawing. A figure at rest is drawn anew only here, so its combat model follows the new drawing here.
void PresentRestored(zkEntity* ent) {
    PresentRestoredEntity(ent);
    if (ent->IsType(zkAFEntity_Base::Type)) {
        static_cast<zkAFEntity_Base*>(ent)->LinkCombatModel();
    } else if (ent->IsType(zkAFAttachment::Type)) {
        static_cast<zkAFAttachment*>(ent)->LinkCombatModel();
    }
}

// A missing service object saves as a fresh one would, so the stream keeps its layout.
template <class T>
void WriteOwnedState(zkSaveGame* savefile, const T* owned) {
    if (owned != nullptr) {
        owned->Save(savefile);
    } else {
        T().Save(savefile);
    }
}
}  // namespace

void zkGameLocal::InstallSaveGameWorld(zkSoundWorld* soundWorld) {
    saveGameWorld.soundWorld = soundWorld;
    saveGameWorld.saveTraceModels = zkClipModel::SaveTraceModels;
    saveGameWorld.restoreTraceModels = zkClipModel::RestoreTraceModels;
    saveGameWorld.presentEntity = PresentRestored;
}

bool zkGameLocal::IsSavedEntity(const zkEntity* ent) const {
    // The test tools' entities are left out: the game forgets them when it saves.
    return ent != nullptr && ent->entityNumber >= 0 && ent->entityNumber < MAX_GENTITIES &&
           ent != testModelEntity && ent != testFxEntity;
}

void zkGameLocal::ListSavedObjects(zkSaveGame& savefile) {
    for (int i = 0; i < MAX_GENTITIES; i++) {
        zkEntity* ent = entities[i];
        if (ent == nullptr || (ent->GetTeamMaster() != nullptr && ent->GetTeamMaster() != ent)) {
            continue;
        }
        for (zkEntity* member = ent; member != nullptr; member = member->GetNextTeamEntity()) {
            if (IsSavedEntity(member)) {
                savefile.AddObject(member);
            }
        }
    }
    zkThread::ForEachThread([&](zkThread* thread) { savefile.AddObject(thread); });
    for (int i = 0; i < registeredObjects.Num(); i++) {
        savefile.AddObject(registeredObjects[i]);
    }
}

void zkGameLocal::WriteEntityList(zkSaveGame& savefile, const zkLinkList<zkEntity>& list,
                                  zkLinkList<zkEntity> zkEntity::*node, SavedListMembers members) const {
    const auto written = [this, members](const zkEntity* ent) {
        return IsSavedEntity(ent) &&
               (members == SavedListMembers::ALL || (ent->thinkFlags & ~THINK_PRESENT) != 0);
    };
    int count = 0;
    for (zkEntity* ent = list.Next(); ent != nullptr; ent = (ent->*node).Next()) {
        count += written(ent) ? 1 : 0;
    }
    savefile.WriteInt(count);
    for (zkEntity* ent = list.Next(); ent != nullptr; ent = (ent->*node).Next()) {
        if (written(ent)) {
            savefile.WriteObject(ent);
        }
    }
}

void zkGameLocal::WriteSaveGame(zkFile* file) {
    if (g_flushSave.GetBool()) {
        file->ForceFlush();
    }
    InstallSaveGameWorld(gameSoundWorld);
    zkSaveGame savefile(file);

    savefile.WriteBuildNumber(BUILD_NUMBER);
    savefile.WriteBool(appendDeathWalkMap);
    if (appendDeathWalkMap) {
        savefile.WriteString(serverInfo.GetString("deathwalkmap", ""));
    }
    ListSavedObjects(savefile);
    savefile.WriteObjectList();
    program.Save(&savefile);
    SaveExtraState(&savefile);
    savefile.WriteInt(g_wicked.GetInteger());
    savefile.WriteInt(g_casino.GetInteger());
    savefile.WriteDict(&serverInfo);

    savefile.WriteInt(numClients);
    for (int i = 0; i < numClients; i++) {
        savefile.WriteDict(&userInfo[i]);
        savefile.WriteUsercmd(usercmds[i]);
        savefile.WriteDict(&persistentPlayerInfo[i]);
    }
    for (int i = 0; i < MAX_GENTITIES; i++) {
        const bool saved = IsSavedEntity(entities[i]);
        savefile.WriteObject(saved ? entities[i] : nullptr);
        savefile.WriteInt(saved || entities[i] == nullptr ? entitySpawnCounts[i] : -1);
    }
    savefile.WriteInt(nextFreeEntitySlot);
    savefile.WriteInt(entitySlotsUsed);
    savefile.WriteObject(worldEntity);
    WriteEntityList(savefile, spawnedList, &zkEntity::spawnedNode, SavedListMembers::ALL);
    WriteEntityList(savefile, activeList, &zkEntity::activeListNode, SavedListMembers::THINKING);

    // Those waiting to leave the active list were left out of it above.
    savefile.WriteInt(0);
    savefile.WriteBool(sortActivePushers);
    savefile.WriteBool(sortActiveTeamMasters);
    savefile.WriteBool(sortSnapshotPushers);
    savefile.WriteBool(sortSnapshotTeamMasters);
    savefile.WriteDict(&levelPersistentInfo);
    for (float parm : globalShaderParams) {
        savefile.WriteFloat(parm);
    }
    savefile.WriteInt(static_cast<int>(random));
    savefile.WriteObject(frameCommandsThread);

    testModelEntity = nullptr;
    testFxEntity = nullptr;

    savefile.WriteString(pendingSessionCommand.c_str());
    savefile.WriteInt(cinematicSkipAllowedTime);
    savefile.WriteInt(cinematicEndTime);
    savefile.WriteInt(cinematicSkipLimitTime);
    savefile.WriteBool(cinematicActive);
    savefile.WriteBool(cinematicSkipRequested);
    savefile.WriteBool(isMultiplayer);
    savefile.WriteInt(gameType);
    savefile.WriteInt(frameNumber);
    savefile.WriteInt(previousTime);
    savefile.WriteInt(time);
    savefile.WriteInt(vacuumArea);
    savefile.WriteInt(entityDefIndexBits);
    savefile.WriteBool(isServer);
    savefile.WriteBool(isClient);
    savefile.WriteInt(localClientNum);
    savefile.WriteInt(clientFrameTime);
    savefile.WriteBool(isNewClientFrame);
    savefile.WriteFloat(clientSmoothingFactor);
    savefile.WriteBool(spareFlag1);
    savefile.WriteInt(spawnCounter);

    if (areaLocations != nullptr) {
        savefile.WriteInt(numAreaLocations);
        for (int i = 0; i < numAreaLocations; i++) {
            savefile.WriteObject(areaLocations[i]);
        }
    } else {
        savefile.WriteInt(0);
    }
    savefile.WriteObject(activeCamera);
    savefile.WriteMaterial(globalMaterial);
    savefile.WriteInt(alertEntity);
    savefile.WriteInt(alertExpireTime);
    savefile.WriteDict(&pendingSpawnArgs);
    savefile.WriteInt(playerPVS.i);
    savefile.WriteInt(static_cast<int>(playerPVS.h));
    savefile.WriteInt(playerAreasPVS.i);
    savefile.WriteInt(static_cast<int>(playerAreasPVS.h));
    savefile.WriteVec3(gravity);
    savefile.WriteBool(spareFlag2);
    savefile.WriteInt(nextGibTime);
    savefile.WriteInt(nextWoundFxTime);
    savefile.WriteBool(coopMode);
    savefile.WriteInt(GetPlayTimeMs());

    zkEvent::Save(&savefile);
    savefile.Close();
}

void wqGameLocal::SaveExtraState(zkSaveGame* savefile) const {
    savefile->WriteInt(hawkTargets.Num());
    for (int i = 0; i < hawkTargets.Num(); i++) {
        savefile->WriteObject(hawkTargets[i]);
    }
    WriteOwnedState(savefile, reactionHandler);
    savefile->WriteClipModel(deathWalkClipModel);
    savefile->WriteVec3(gravityDirection);
    savefile->WriteObject(sunCorona);
    WriteOwnedState(savefile, difficultyManager);
    savefile->WriteBool(arenaMap);
    savefile->WriteFloat(alertValue);
    savefile->WriteInt(inlinedClipModels.Num());
    for (int i = 0; i < inlinedClipModels.Num(); i++) {
        savefile->WriteClipModel(inlinedClipModels[i]);
    }
    savefile->WriteInt(inlinedRenderEntities.Num());
    for (int i = 0; i < inlinedRenderEntities.Num(); i++) {
        savefile->WriteRenderEntity(*inlinedRenderEntities[i]);
    }
    savefile->WriteInt(handEntities.Num());
    for (int i = 0; i < handEntities.Num(); i++) {
        savefile->WriteInt(handEntities[i]);
    }
}

void wqGameLocal::RestoreExtraState(zkRestoreGame* savefile) {
    int count = 0;
    savefile->ReadInt(count);
    savefile->CheckCount(count, SAVED_INT_BYTES, "wqGameLocal::RestoreExtraState: invalid hawk target count");
    hawkTargets.Clear();
    for (int i = 0; i < count; i++) {
        zkEntity* target = nullptr;
        savefile->ReadObject(target);
        // The game never lists a null target; one in a foreign save is dropped.
        if (target != nullptr) {
            hawkTargets.Append(target);
        }
    }
    delete reactionHandler;
    reactionHandler = new wqReactionHandler;
    reactionHandler->Restore(savefile);

    delete deathWalkClipModel;
    deathWalkClipModel = nullptr;
    savefile->ReadClipModel(deathWalkClipModel);
    savefile->ReadVec3(gravityDirection);
    savefile->ReadObject(sunCorona);
    // Read aside first: a refused save must not leave half its values in the manager, which outlives maps.
    auto restored = std::make_unique<wqDDAManager>();
    restored->Restore(savefile);
    delete difficultyManager;
    difficultyManager = restored.release();
    savefile->ReadBool(arenaMap);
    savefile->ReadFloat(alertValue);

    for (int i = 0; i < inlinedClipModels.Num(); i++) {
        delete inlinedClipModels[i];
    }
    inlinedClipModels.Clear();
    savefile->ReadInt(count);
    savefile->CheckCount(count, CLIP_MODEL_MIN_BYTES, "wqGameLocal::RestoreExtraState: invalid clip model count");
    for (int i = 0; i < count; i++) {
        zkClipModel* clipModel = nullptr;
        savefile->ReadClipModel(clipModel);
        inlinedClipModels.Append(clipModel);
    }

    FreeInlinedRenderEntities();
    savefile->ReadInt(count);
    savefile->CheckCount(count, SAVED_INT_BYTES, "wqGameLocal::RestoreExtraState: invalid render entity count");
    for (int i = 0; i < count; i++) {
        // Listed before reading, so a failed read frees it with the rest.
        renderEntity_t* renderEntity = new renderEntity_t{};
        inlinedRenderEntities.Append(renderEntity);
        savefile->ReadRenderEntity(*renderEntity);
        if (gameRenderWorld != nullptr) {
            RenderWorldAddEntityDef(gameRenderWorld, renderEntity);
        }
    }

    savefile->ReadInt(count);
    savefile->CheckCount(count, SAVED_INT_BYTES, "wqGameLocal::RestoreExtraState: invalid hand count");
    handEntities.Clear();
    for (int i = 0; i < count; i++) {
        int handle = 0;
        savefile->ReadInt(handle);
        handEntities.Append(handle);
    }
}

bool zkGameLocal::InitFromSaveGame(const char* mapName, zkRenderWorld* renderWorld, zkSoundWorld* soundWorld,
                                   zkFile* file) {
    if (mapFileName.Length() > 0) {
        MapShutdown();
    }
    Printf("%s", BANNER_SAVEGAME_INIT);
    gameState = GS_STARTING;
    gameRenderWorld = renderWorld;
    gameSoundWorld = soundWorld;
    registeredObjects.Clear();
    InstallSaveGameWorld(soundWorld);

    zkRestoreGame savefile(file);
    savefile.ReadBuildNumber();
    savefile.ReadBool(appendDeathWalkMap);
    ReadDeathWalkMap(savefile);
    savefile.CreateObjects();
    try {
        if (!program.Restore(&savefile)) {
            savefile.DeleteObjects();
            program.Restart();
            return false;
        }
        RestoreGameState(savefile, mapName);
    } catch (const zkException&) {
        // Whatever failed, the created objects go and nothing refers to them.
        savefile.DeleteObjects();
        ForgetRestoredObjects();
        throw;
    }
    animManager.FlushUnusedAnims();
    gameState = GS_RUNNING;
    playTimeStart = time;
    Printf("%s", BANNER_END);
    return true;
}

void zkGameLocal::ReadDeathWalkMap(zkRestoreGame& savefile) {
    delete deathWalkMapFile;
    deathWalkMapFile = nullptr;
    if (!appendDeathWalkMap) {
        return;
    }
    zkStr name;
    savefile.ReadString(name);
    if (name.Length() == 0) {
        return;
    }
    // The name comes from the save, which may be another player's: it must stay a relative game path.
    if (!IsSafeRelativePath(name.c_str())) {
        savefile.Error("zkGameLocal::InitFromSaveGame: invalid death walk map name");
    }
    name.ReplaceExtension("map");
    deathWalkMapFile = new zkMapFile;
    if (!deathWalkMapFile->Parse(name.c_str())) {
        delete deathWalkMapFile;
        deathWalkMapFile = nullptr;
    }
}

void zkGameLocal::RestoreGameState(zkRestoreGame& savefile, const char* mapName) {
    LoadMap(mapName, 0);
    RestoreExtraState(&savefile);

    int value = 0;
    savefile.ReadInt(value);
    g_wicked.SetInteger(value);
    savefile.ReadInt(value);
    g_casino.SetInteger(value);

    PrecacheMapMedia();

    zkDict info;
    savefile.ReadDict(&info);
    ApplyServerInfo(info);
    serverInfo = info;

    savefile.ReadInt(numClients);
    if (numClients < 0 || numClients > MAX_CLIENTS) {
        savefile.Error("zkGameLocal::InitFromSaveGame: invalid client count %d", numClients);
    }
    for (int i = 0; i < numClients; i++) {
        savefile.ReadDict(&userInfo[i]);
        savefile.ReadUsercmd(usercmds[i]);
        savefile.ReadDict(&persistentPlayerInfo[i]);
    }
    RestoreEntitySlots(savefile);
    RestoreSlotCounters(savefile);
    savefile.ReadObject(worldEntity);
    ReadEntityList(savefile, spawnedList, &zkEntity::spawnedNode);
    ReadEntityList(savefile, activeList, &zkEntity::activeListNode);

    savefile.ReadInt(pendingDeactivations);
    // At most one for each entity that went inactive; a larger count overflows as the next ones do.
    if (pendingDeactivations < 0 || pendingDeactivations > ENTITY_SLOT_COUNT) {
        savefile.Error("zkGameLocal::InitFromSaveGame: invalid pending deactivation count %d", pendingDeactivations);
    }
    savefile.ReadBool(sortActivePushers);
    savefile.ReadBool(sortActiveTeamMasters);
    savefile.ReadBool(sortSnapshotPushers);
    savefile.ReadBool(sortSnapshotTeamMasters);
    savefile.ReadDict(&levelPersistentInfo);
    for (float& parm : globalShaderParams) {
        savefile.ReadFloat(parm);
    }
    savefile.ReadInt(value);
    random = static_cast<unsigned int>(value);
    savefile.ReadObject(frameCommandsThread);
    savefile.ReadString(pendingSessionCommand);
    savefile.ReadInt(cinematicSkipAllowedTime);
    savefile.ReadInt(cinematicEndTime);
    savefile.ReadInt(cinematicSkipLimitTime);
    savefile.ReadBool(cinematicActive);
    savefile.ReadBool(cinematicSkipRequested);
    savefile.ReadBool(isMultiplayer);
    savefile.ReadInt(gameType);
    savefile.ReadInt(frameNumber);
    // Counted up by every frame: it takes the clock's headroom too.
    if (frameNumber < 0 || frameNumber > LATEST_SAVED_TIME) {
        savefile.Error("zkGameLocal::InitFromSaveGame: invalid frame number %d", frameNumber);
    }
    savefile.ReadInt(previousTime);
    savefile.ReadInt(time);
    if (previousTime < 0 || previousTime > time || time > LATEST_SAVED_TIME) {
        savefile.Error("zkGameLocal::InitFromSaveGame: invalid game time %d after %d", time, previousTime);
    }
    // A skip in progress runs frames until the cinematic ends or the skip reaches its limit, all in one
    // frame: a limit further ahead than the longest skip allowed now would stall the game that long.
    if (cinematicSkipRequested) {
        cinematicSkipLimitTime =
            std::min(cinematicSkipLimitTime, time + SecondsToMs(g_cinematicMaxSkipTime.GetFloat()));
    }
    savefile.ReadInt(vacuumArea);
    savefile.ReadInt(entityDefIndexBits);
    savefile.ReadBool(isServer);
    savefile.ReadBool(isClient);
    savefile.ReadInt(localClientNum);
    // The frame indexes the entity slots with it.
    if (localClientNum < 0 || localClientNum >= MAX_CLIENTS) {
        savefile.Error("zkGameLocal::InitFromSaveGame: invalid local client number %d", localClientNum);
    }
    savefile.ReadInt(clientFrameTime);
    savefile.ReadBool(isNewClientFrame);
    savefile.ReadFloat(clientSmoothingFactor);
    savefile.ReadBool(spareFlag1);
    savefile.ReadInt(spawnCounter);
    spawnCounterWrapped = SpawnCountsAheadOfCounter();

    RestoreAreaLocations(savefile);
    savefile.ReadObject(activeCamera);
    savefile.ReadMaterial(globalMaterial);
    savefile.ReadInt(alertEntity);
    savefile.ReadInt(alertExpireTime);
    savefile.ReadDict(&pendingSpawnArgs);
    savefile.ReadInt(playerPVS.i);
    savefile.ReadInt(value);
    playerPVS.h = static_cast<unsigned int>(value);
    savefile.ReadInt(playerAreasPVS.i);
    savefile.ReadInt(value);
    playerAreasPVS.h = static_cast<unsigned int>(value);
    savefile.ReadVec3(gravity);
    savefile.ReadBool(spareFlag2);
    savefile.ReadInt(nextGibTime);
    savefile.ReadInt(nextWoundFxTime);
    savefile.ReadBool(coopMode);
    // The map's play time is added to it at every save and map end. Kept aside
    // until checked: no map start resets it, so a refused value would stay.
    savefile.ReadInt(value);
    if (value < 0 || value > LATEST_SAVED_TIME) {
        savefile.Error("zkGameLocal::InitFromSaveGame: invalid play time %d", value);
    }
    playTimeAccumulated = value;

    zkEvent::Restore(&savefile);
    UpdateGravity();
    // What objects post while restoring finishes their restore: run it now,
    // so a save taken before the next frame matches the one loaded.
    const unsigned long long firstRestorePost = zkEvent::NextSequence();
    savefile.RestoreObjects();
    zkEntity::RefuseBindsOutsideTheirTeams(&savefile);
    if (reactionHandler != nullptr) {
        reactionHandler->FinishRestore();
    }
    zkEvent::ServiceEventsPostedFrom(firstRestorePost);
    multiplayerGame.Reset();
    multiplayerGame.Precache();
}

void zkGameLocal::PrecacheMapMedia() {
    FindEntityDef(PLAYER_CLASS, false);
    for (int i = 0; i < mapFile->GetNumEntities(); i++) {
        const zkDict& pairs = mapFile->GetEntity(i)->epairs;
        // Not the map start's skip test: that one also inlines static models.
        if (isMultiplayer && pairs.GetInt("not_multiplayer", "0") != 0) {
            continue;
        }
        PrecacheDictMedia(&pairs);
        const char* classname = pairs.GetString("classname");
        if (classname[0] != '\0') {
            FindEntityDef(classname, false);
        }
    }
}

void zkGameLocal::RestoreEntitySlots(zkRestoreGame& savefile) {
    for (int i = 0; i < MAX_GENTITIES; i++) {
        zkEntity* ent = nullptr;
        savefile.ReadObject(ent);
        savefile.ReadInt(entitySpawnCounts[i]);
        // The last slot's number means "in no slot": nothing could unregister an entity from it.
        if (ent != nullptr && i == NO_ENTITY_NUMBER) {
            savefile.Error("zkGameLocal::InitFromSaveGame: entity in the reserved slot %d", i);
        }
        // One object in two slots would be freed through one and left dangling in the other.
        if (ent != nullptr && ent->entityNumber != NO_ENTITY_NUMBER) {
            savefile.Error("zkGameLocal::InitFromSaveGame: entity in slots %d and %d", ent->entityNumber, i);
        }
        entities[i] = ent;
        if (ent != nullptr) {
            ent->entityNumber = i;
        }
    }
    // An entity in no slot would outlive the map: map shutdown deletes entities through their slots.
    for (int i = 1; i < savefile.NumObjects(); i++) {
        const zkClass* obj = savefile.GetObject(i);
        if (obj->IsType(zkEntity::Type) && static_cast<const zkEntity*>(obj)->entityNumber == NO_ENTITY_NUMBER) {
            savefile.Error("zkGameLocal::InitFromSaveGame: entity object %d is in no slot", i);
        }
    }
}

void zkGameLocal::RestoreSlotCounters(zkRestoreGame& savefile) {
    // Spawning starts its search for a free slot here, past the players' slots.
    savefile.ReadInt(nextFreeEntitySlot);
    if (nextFreeEntitySlot < MAX_CLIENTS || nextFreeEntitySlot > WORLD_ENTITY_NUMBER) {
        savefile.Error("zkGameLocal::InitFromSaveGame: invalid next free entity slot %d", nextFreeEntitySlot);
    }
    // Every walk over the entities stops here.
    savefile.ReadInt(entitySlotsUsed);
    if (entitySlotsUsed < 0 || entitySlotsUsed > ENTITY_SLOT_COUNT) {
        savefile.Error("zkGameLocal::InitFromSaveGame: invalid entity slot count %d", entitySlotsUsed);
    }
}

void zkGameLocal::ReadEntityList(zkRestoreGame& savefile, zkLinkList<zkEntity>& list,
                                 zkLinkList<zkEntity> zkEntity::*node) {
    int count = 0;
    savefile.ReadInt(count);
    savefile.CheckCount(count, SAVED_INT_BYTES, "zkGameLocal::InitFromSaveGame: invalid entity list count");
    for (int i = 0; i < count; i++) {
        zkEntity* ent = nullptr;
        savefile.ReadObject(ent);
        if (ent != nullptr) {
            (ent->*node).AddToEnd(list);
        }
    }
}

void zkGameLocal::RestoreAreaLocations(zkRestoreGame& savefile) {
    FreeAreaLocations();
    int count = 0;
    savefile.ReadInt(count);
    if (count == 0) {
        return;
    }
    const int mapAreas = gameRenderWorld != nullptr ? RenderWorldNumAreas(gameRenderWorld) : 0;
    if (count != mapAreas) {
        savefile.Error("zkGameLocal::InitFromSaveGame: number of areas in map differs from save game.");
    }
    areaLocations = new zkLocationEntity*[count]();
    numAreaLocations = count;
    for (int i = 0; i < count; i++) {
        savefile.ReadObject(areaLocations[i]);
    }
}

void zkGameLocal::ForgetRestoredObjects() {
    // The entities unregistered themselves from their slots and lists when
    // deleted; a slot one could not leave must not keep the freed pointer.
    for (int i = 0; i < ENTITY_SLOT_COUNT; i++) {
        entities[i] = nullptr;
    }
    worldEntity = nullptr;
    frameCommandsThread = nullptr;
    activeCamera = nullptr;
    testModelEntity = nullptr;
    testFxEntity = nullptr;
    FreeAreaLocations();
    registeredObjects.Clear();
}

void wqGameLocal::ForgetRestoredObjects() {
    zkGameLocal::ForgetRestoredObjects();
    hawkTargets.Clear();
    sunCorona = nullptr;
    // Read for a world that is gone again.
    ReleaseWorldClipModels();
}

void wqGameLocal::FreeInlinedRenderEntities() {
    for (int i = 0; i < inlinedRenderEntities.Num(); i++) {
        delete[] inlinedRenderEntities[i]->beamNodes;
        delete inlinedRenderEntities[i];
    }
    inlinedRenderEntities.Clear();
}
