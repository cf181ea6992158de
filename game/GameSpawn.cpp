// Entity registration and spawning: entity numbers and spawn counts, the
// name hash's removal side, spawning from spawn dictionaries and class
// types, a map's entities with the inlining of static models, and the list
// of non-entity objects the save game must reach.

#include <algorithm>
#include <new>

#include "baselib/mapfile/MapEntity.h"
#include "baselib/mapfile/MapFile.h"
#include "baselib/math/Angles.h"
#include "game/EngineAccess.h"
#include "game/entity/EntitySpawnKeys.h"
#include "game/edit/EditEntities.h"
#include "game/GameCommands.h"
#include "game/GameLocal.h"
#include "game/specific/reactions/ReactionHandler.h"
#include "game/entity/Entity.h"
#include "game/player/Player.h"
#include "renderer/RenderWorld.h"
#include "game/script/Thread.h"
#include "game/world/WorldSpawn.h"
#include "renderer/material/ContentsFlags.h"

namespace {
// Stops bullets and nothing else.
constexpr int CONTENTS_BULLETS_ONLY = CONTENTS_SHOOTABLE | CONTENTS_SHOOTABLEBYARROW;
// Inline mode 1 also draws the inlined model; 2 keeps only its clip model.
constexpr int INLINE_WITH_RENDER_ENTITY = 1;
}  // namespace

// A game error raised while the object spawns ends the spawn; the half-made
// object goes with it (unregistering itself) instead of staying behind unowned.
// The error may already have ended the map, whose shutdown deleted every
// registered entity, this one included: only what is still alive is deleted.
void zkGameLocal::SpawnOrDelete(zkClass* obj) {
    const int depth = spawningObjects.Append(obj);
    try {
        obj->CallSpawn();
    } catch (...) {
        zkClass* alive = spawningObjects[depth];
        spawningObjects.RemoveIndex(depth);
        delete alive;
        throw;
    }
    spawningObjects.RemoveIndex(depth);
}

bool zkGameLocal::SpawnCountInUse(int count) const {
    for (int i = 0; i < ENTITY_SLOT_COUNT; i++) {
        if (entities[i] != nullptr && entitySpawnCounts[i] == count) {
            return true;
        }
    }
    return false;
}

// A save taken after the counter wrapped holds live counts at or above the
// counter: the next counts must skip them as the wrapped counter does.
bool zkGameLocal::SpawnCountsAheadOfCounter() const {
    for (int i = 0; i < ENTITY_SLOT_COUNT; i++) {
        if (entities[i] != nullptr && entitySpawnCounts[i] >= spawnCounter) {
            return true;
        }
    }
    return false;
}

// Past the handles' range the counter starts again at the first count given
// out in play, so the map's own entities keep the lowest counts, and it skips
// every count a live entity still holds, so no two live entities share a
// handle. A long match spawns projectiles without end; this lets it go on.
int zkGameLocal::NextSpawnCount() {
    for (;;) {
        if (spawnCounter >= MAX_SPAWN_COUNT) {
            spawnCounter = std::max(spawnCounterAtPopulate, INITIAL_SPAWN_COUNT);
            spawnCounterWrapped = true;
        }
        if (!spawnCounterWrapped || !SpawnCountInUse(spawnCounter)) {
            return spawnCounter++;
        }
        spawnCounter++;
    }
}

void zkGameLocal::RegisterEntity(zkEntity* ent) {
    int number = 0;
    int fixedNumber = 0;
    const bool hasFixedNumber = pendingSpawnArgs.FindKey("spawn_entnum") != nullptr;
    if (hasFixedNumber) {
        fixedNumber = pendingSpawnArgs.GetInt("spawn_entnum", "0");
    }
    const bool mapEntity = mapEntityClaimPending && mapEntitySlot >= 0;
    mapEntityClaimPending = false;
    if (mapEntity) {
        while (mapEntitySlot < WORLD_ENTITY_NUMBER && entities[mapEntitySlot] != nullptr) {
            mapEntitySlot++;
        }
    }
    const bool claimsMapSlot = mapEntity && !ent->entityFlags.clientSpawned && !hasFixedNumber &&
                               mapEntitySlot < WORLD_ENTITY_NUMBER;
    if (ent->entityFlags.clientSpawned) {
        if (hasFixedNumber) {
            number = fixedNumber + CLIENT_ENTITY_BASE;
        } else {
            while (nextFreeClientEntitySlot < ENTITY_SLOT_COUNT && entities[nextFreeClientEntitySlot] != nullptr) {
                nextFreeClientEntitySlot++;
            }
            if (nextFreeClientEntitySlot >= ENTITY_SLOT_COUNT) {
                Error("no free client entities");
            }
            number = nextFreeClientEntitySlot;
        }
        // A number from a map or a message must name a client slot that is free.
        if (number < CLIENT_ENTITY_BASE || number >= ENTITY_SLOT_COUNT) {
            Error("zkGameLocal::RegisterEntity: client entity number %d out of range", fixedNumber);
        }
    } else if (hasFixedNumber) {
        number = fixedNumber;
        if (number < 0 || number >= NO_ENTITY_NUMBER) {
            Error("zkGameLocal::RegisterEntity: entity number %d out of range", number);
        }
    } else if (claimsMapSlot) {
        number = mapEntitySlot++;
    } else {
        while (nextFreeEntitySlot < WORLD_ENTITY_NUMBER && entities[nextFreeEntitySlot] != nullptr) {
            nextFreeEntitySlot++;
        }
        if (nextFreeEntitySlot >= WORLD_ENTITY_NUMBER) {
            ListEntitiesMatching("");
            Error("no free entities");
        }
        number = nextFreeEntitySlot++;
    }
    if (entities[number] != nullptr) {
        Error("zkGameLocal::RegisterEntity: entity number %d is taken by '%s'", number, entities[number]->GetName());
    }

    entities[number] = ent;
    entitySpawnCounts[number] = claimsMapSlot ? mapEntitySpawnCount++ : NextSpawnCount();
    ent->entityNumber = number;
    ent->spawnedNode.AddToEnd(spawnedList);
    ent->spawnArgs.TransferKeyValues(pendingSpawnArgs);
    if (number >= entitySlotsUsed) {
        entitySlotsUsed++;
    }
}

void zkGameLocal::UnregisterEntity(zkEntity* ent) {
    if (editEntities != nullptr) {
        editEntities->RemoveSelectedEntity(ent);
    }
    // The test tools delete their entity again later; one removed by other
    // means must not be deleted a second time.
    if (ent == testFxEntity) {
        testFxEntity = nullptr;
    }
    if (ent == testModelEntity) {
        testModelEntity = nullptr;
    }
    ForgetSpawnSpot(ent);
    // A camera removed while the view looks through it (a script or the
    // console removing it) leaves the view to the player.
    if (ent == activeCamera) {
        activeCamera = nullptr;
    }
    for (int i = 0; i < MAX_CLIENTS; i++) {
        if (entities[i] != nullptr && entities[i]->IsType(zkPlayer::Type) &&
            static_cast<zkPlayer*>(entities[i])->privateCameraView == ent) {
            static_cast<zkPlayer*>(entities[i])->SetViewCamera(nullptr);
        }
    }
    for (int i = 0; i < spawningObjects.Num(); i++) {
        if (spawningObjects[i] == ent) {
            spawningObjects[i] = nullptr;
        }
    }
    const int number = ent->entityNumber;
    if (number == NO_ENTITY_NUMBER || number < 0 || number >= ENTITY_SLOT_COUNT || entities[number] != ent) {
        return;
    }
    ent->spawnedNode.Remove();
    entities[number] = nullptr;
    entitySpawnCounts[number] = -1;
    if (number >= MAX_CLIENTS && number < nextFreeEntitySlot && number < CLIENT_ENTITY_BASE) {
        nextFreeEntitySlot = number;
    }
    if (number >= CLIENT_ENTITY_BASE && number < nextFreeClientEntitySlot) {
        nextFreeClientEntitySlot = number;
    }
    ent->entityNumber = NO_ENTITY_NUMBER;
}

void wqGameLocal::UnregisterEntity(zkEntity* ent) {
    const int index = hawkTargets.FindIndex(ent);
    if (index >= 0) {
        hawkTargets.RemoveIndex(index);
    }
    zkGameLocal::UnregisterEntity(ent);
}

bool zkGameLocal::RemoveEntityFromHash(const char* name, zkEntity* ent) {
    if (!entityNameHash.IsAllocated()) {
        return false;
    }
    const int hash = NameHash(name);
    for (int i = entityNameHash.First(hash); i != -1; i = entityNameHash.Next(i)) {
        if (entities[i] == ent && zkStr::CompareNoCase(entities[i]->GetName(), name) == 0) {
            entityNameHash.Remove(hash, i);
            return true;
        }
    }
    return false;
}

bool zkGameLocal::SpawnEntityDef(const zkDict& args, zkEntity** ent, bool /*setDefaults*/, bool clientSide) {
    if (ent != nullptr) {
        *ent = nullptr;
    }
    pendingSpawnArgs = args;
    const zkStr suffix = args.FindKey("name") != nullptr ? FormatTemp(" on '%s'", args.GetString("name")) : "";
    const zkStr classname = pendingSpawnArgs.GetString("classname");

    const zkDecl* def = FindEntityDef(classname.c_str(), false);
    if (def == nullptr) {
        Warning("Unknown classname '%s'%s.", classname.c_str(), suffix.c_str());
        return false;
    }
    pendingSpawnArgs.SetDefaults(&EntityDefDict(def));

    const zkStr spawnclass = pendingSpawnArgs.GetString("spawnclass");
    if (spawnclass.Length() > 0) {
        const zkTypeRecord* type = zkClass::GetClass(spawnclass.c_str());
        if (type == nullptr) {
            Warning("Could not spawn '%s'.  Class '%s' not found%s.", classname.c_str(), spawnclass.c_str(),
                    suffix.c_str());
            return false;
        }
        // Only an entity is registered in a slot and deleted with the map;
        // any other object would be made and never freed.
        if (!type->IsType(zkEntity::Type)) {
            Warning("Could not spawn '%s'.  Class '%s' is not an entity%s.", classname.c_str(), spawnclass.c_str(),
                    suffix.c_str());
            return false;
        }
        zkClass* obj = type->CreateInstance();
        if (obj == nullptr) {
            Warning("Could not spawn '%s'. Instance could not be created%s.", classname.c_str(), suffix.c_str());
            return false;
        }
        if (clientSide) {
            static_cast<zkEntity*>(obj)->entityFlags.clientSpawned = true;
        }
        SpawnOrDelete(obj);
        if (ent != nullptr) {
            *ent = static_cast<zkEntity*>(obj);
        }
        return true;
    }

    const zkStr spawnfunc = pendingSpawnArgs.GetString("spawnfunc");
    if (spawnfunc.Length() > 0) {
        const zkScriptFunction* func = program.FindFunction(spawnfunc.c_str());
        if (func == nullptr) {
            Warning("Could not spawn '%s'.  Script function '%s' not found%s.", classname.c_str(), spawnfunc.c_str(),
                    suffix.c_str());
            return false;
        }
        zkThread* thread = new zkThread(func);
        thread->DelayedStart(0);
        return true;
    }

    Warning("%s doesn't include a spawnfunc or spawnclass%s.", classname.c_str(), suffix.c_str());
    return false;
}

zkEntity* zkGameLocal::SpawnEntityType(const zkTypeRecord& type, const zkDict* args) {
    return SpawnTypedEntity(type, args, false);
}

zkEntity* zkGameLocal::SpawnClientEntityType(const zkTypeRecord& type, const zkDict* args) {
    return SpawnTypedEntity(type, args, isClient);
}

// Both spawn paths: the arguments are pending while the object spawns; a
// client-side entity is marked before it spawns.
zkEntity* zkGameLocal::SpawnTypedEntity(const zkTypeRecord& type, const zkDict* args, bool clientEntity) {
    if (!type.IsType(zkEntity::Type)) {
        Error("Attempted to spawn non-entity class '%s'", type.classname);
    }
    if (args != nullptr) {
        pendingSpawnArgs = *args;
    } else {
        pendingSpawnArgs.Clear();
    }
    zkEntity* ent = nullptr;
    try {
        ent = static_cast<zkEntity*>(type.CreateInstance());
        if (ent != nullptr) {
            if (clientEntity) {
                ent->entityFlags.clientSpawned = true;
            }
            SpawnOrDelete(ent);
        }
    } catch (const std::bad_alloc&) {
        ent = nullptr;
    }
    pendingSpawnArgs.Clear();
    return ent;
}

void zkGameLocal::SpawnMapEntities() {
    Printf("Spawning entities\n");
    if (mapFile == nullptr) {
        Printf("No mapfile present\n");
        return;
    }
    const int numEntities = mapFile->GetNumEntities();
    if (numEntities == 0) {
        Error("...no entities");
    }

    zkDict worldArgs = mapFile->GetEntity(0)->epairs;
    worldArgs.Set("spawn_entnum", FormatTemp("%d", WORLD_ENTITY_NUMBER));
    if (!SpawnEntityDef(worldArgs) || entities[WORLD_ENTITY_NUMBER] == nullptr ||
        !entities[WORLD_ENTITY_NUMBER]->IsType(zkWorldspawn::Type)) {
        Error("Problem spawning world entity");
    }

    if (isMultiplayer) {
        ReserveMapEntitySlots(numEntities - 1);
    }
    int spawned = 1;
    int inhibited = 0;
    for (int i = 1; i < numEntities; i++) {
        const zkDict& pairs = mapFile->GetEntity(i)->epairs;
        if (ShouldSkipMapEntity(pairs)) {
            inhibited++;
            continue;
        }
        PrecacheDictMedia(&pairs);
        mapEntityClaimPending = isMultiplayer;
        SpawnEntityDef(pairs);
        mapEntityClaimPending = false;
        spawned++;
    }
    if (isMultiplayer) {
        EndMapEntitySlots();
    }
    Printf("...%i entities spawned, %i inhibited\n\n", spawned, inhibited);
}

void zkGameLocal::ReserveMapEntitySlots(int count) {
    mapEntitySlot = nextFreeEntitySlot;
    mapEntitySpawnCount = spawnCounter;
    nextFreeEntitySlot = std::min(mapEntitySlot + count, static_cast<int>(WORLD_ENTITY_NUMBER));
    spawnCounter += count;
}

void zkGameLocal::EndMapEntitySlots() {
    mapEntitySlot = -1;
    // The automatic search fills what the map left free below the others' slots.
    nextFreeEntitySlot = MAX_CLIENTS;
    // Loops over the used slots reach every entity the reservation put above the map's own.
    for (int i = WORLD_ENTITY_NUMBER - 1; i >= entitySlotsUsed; i--) {
        if (entities[i] != nullptr) {
            entitySlotsUsed = i + 1;
            break;
        }
    }
}

void wqGameLocal::SpawnMapEntities() {
    delete reactionHandler;
    reactionHandler = new wqReactionHandler;
    zkGameLocal::SpawnMapEntities();
}

bool zkGameLocal::ShouldSkipMapEntity(const zkDict& pairs) {
    bool notMultiplayer = false;
    pairs.GetBool("not_multiplayer", "0", notMultiplayer);
    return isMultiplayer && notMultiplayer;
}

bool wqGameLocal::ShouldSkipMapEntity(const zkDict& pairs) {
    const int inlineMode = pairs.GetInt("inline", "0");
    const bool inlineAll = worldEntity != nullptr && worldEntity->spawnArgs.GetInt("inlineAllStatics", "0") != 0;
    if (zkStr::CompareNoCase(pairs.GetString("classname"), "func_static") != 0 ||
        pairs.GetInt("neverInline", "0") != 0 || (inlineMode == 0 && !inlineAll)) {
        return zkGameLocal::ShouldSkipMapEntity(pairs);
    }

    const char* clipModelName = pairs.GetString("clipmodel");
    zkClipModel* clipModel = nullptr;
    if (zkClipModel::CheckModel(clipModelName)) {
        clipModel = new zkClipModel(clipModelName);
    } else if (pairs.GetInt("noclipmodel", "0") == 0) {
        clipModel = new zkClipModel(pairs.GetString("model"));
    }
    if (clipModel != nullptr) {
        zkMat3 axis;
        if (pairs.FindKey("rotation") != nullptr) {
            pairs.GetMatrix("rotation", "1 0 0 0 1 0 0 0 1", axis);
        } else if (const float angle = pairs.GetFloat("angle", "0"); angle != 0.0f) {
            axis = zkAngles(0.0f, angle, 0.0f).ToMat3();
        } else {
            axis.Identity();
        }
        zkVec3 origin;
        pairs.GetVector("origin", "0 0 0", origin);
        bool solid = true;
        pairs.GetBool("solid", "1", solid);
        clipModel->SetContents(pairs.GetInt("bulletsOnly", "0") != 0 ? CONTENTS_BULLETS_ONLY
                                                                    : (solid ? CONTENTS_SOLID : 0));
        clipModel->UpdateDynamicContents();
        clipModel->SetOwner(worldEntity);
        clipModel->Link(clip, worldEntity, 0, origin, axis);
        inlinedClipModels.Append(clipModel);
    }

    if (inlineMode == INLINE_WITH_RENDER_ENTITY) {
        renderEntity_t* renderEntity = new renderEntity_t{};
        SpawnArgsToRenderEntity(pairs, *renderEntity);
        renderEntity->gameEntityNumber = 0;
        if (gameRenderWorld != nullptr) {
            RenderWorldAddEntityDef(gameRenderWorld, renderEntity);
        }
        inlinedRenderEntities.Append(renderEntity);
    }
    return true;
}

void zkGameLocal::RegisterUniqueObject(zkClass* object) { registeredObjects.Append(object); }

void zkGameLocal::UnregisterUniqueObject(zkClass* object) {
    const int index = registeredObjects.FindIndex(object);
    if (index < 0) {
        Warning("zkGameLocal::UnregisterUniqueObject:  Object not found.");
        return;
    }
    registeredObjects.RemoveIndex(index);
}

zkEntity* wqGameLocal::SpawnClientObject(const char* defName, zkDict* args) {
    zkEntity* ent = SpawnObjectAs(defName, args, isClient);
    if (ent != nullptr) {
        if (isClient) {
            ent->entityFlags.clientSpawned = true;
        } else {
            ent->entityFlags.clientSpawned = false;
        }
        ent->entityFlags.networkSync = false;
    }
    return ent;
}

zkEntity* wqGameLocal::SpawnObject(const char* defName, zkDict* args) { return SpawnObjectAs(defName, args, false); }

zkEntity* wqGameLocal::SpawnObjectOfKey(const zkEntity* owner, const char* key, zkDict* args) {
    const char* defName = owner->spawnArgs.GetString(key, "");
    if (defName[0] == '\0') {
        Error("wqGameLocal::SpawnObject: Invalid object name: entity '%s' has no '%s'\n", owner->GetName(), key);
    }
    return SpawnObject(defName, args);
}

zkEntity* wqGameLocal::SpawnObjectAs(const char* defName, zkDict* args, bool clientSide) {
    if (defName == nullptr || defName[0] == '\0') {
        Error("wqGameLocal::SpawnObject: Invalid object name\n");
    }
    zkDict localArgs;
    zkDict& spawnArgs = args != nullptr ? *args : localArgs;
    spawnArgs.Set("classname", defName);
    zkEntity* ent = nullptr;
    if (!SpawnEntityDef(spawnArgs, &ent, true, clientSide)) {
        Error("wqGameLocal::SpawnObject: Failed to spawn %s\n", defName);
    }
    return ent;
}
