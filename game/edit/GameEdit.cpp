/*
 * Gives editing tools access to three things: spawned entities, the local player and the level's
 * map file. Entity calls act on the running game at once, while the Map calls change only the
 * parsed map in memory until MapWriteFile saves it. The Map calls reach that map through
 * GetLevelMap, which loads it on demand, and find entities in it by name. Selection calls work on
 * the flag each entity carries, with the list in gameLocal.editEntities kept beside it when that
 * object exists.
 */
#include "game/edit/GameEdit.h"

#include "baselib/mapfile/MapFile.h"
#include "game/entity/EntitySpawnKeys.h"
#include "game/GameLocal.h"
#include "game/commands/SpawnCommands.h"
#include "game/edit/EditEntities.h"
#include "game/specific/player/Player.h"

namespace {

bool IsEmptyName(const char* name) { return name == nullptr || name[0] == '\0'; }

// Gives null for a null or empty name, for a map that can't be loaded and for an unknown name, so
// the callers need just one test.
zkMapEntity* FindMapEntity(const char* name) {
    if (IsEmptyName(name)) {
        return nullptr;
    }
    const zkMapFile* map = gameLocal.GetLevelMap();
    return map != nullptr ? map->FindEntity(name) : nullptr;
}

}  // namespace

bool IsSafeRelativePath(const char* path) {
    if (IsEmptyName(path) || path[0] == '/' || path[0] == '\\') {
        return false;
    }
    // Start of the path component being scanned; it moves past each separator. In "maps/../x" the
    // second component starts at 5 and ends at 7, two characters that are both dots, so the path
    // is refused. "maps/..x" passes, because that component has three characters.
    int componentStart = 0;
    for (int i = 0;; i++) {
        const char c = path[i];
        // The cast matters where char is signed: without it, bytes above 127 would be negative and
        // count as control characters.
        if (c != '\0' && static_cast<unsigned char>(c) < ' ') {
            return false;
        }
        if (c == ':') {
            return false;
        }
        // The terminator counts as a separator, so the last component is checked as well and
        // "maps/.." is refused.
        if (c == '/' || c == '\\' || c == '\0') {
            if (i - componentStart == 2 && path[componentStart] == '.' && path[componentStart + 1] == '.') {
                return false;
            }
            componentStart = i + 1;
        }
        if (c == '\0') {
            return true;
        }
    }
}

// Returns the map already held if it has primitive data; otherwise it parses the file again. The
// result is null when there is no file name or parsing fails, and after a failure the next call
// tries again.
zkMapFile* zkGameLocal::GetLevelMap() {
    if (mapFile != nullptr && mapFile->HasPrimitiveData()) {
        return mapFile;
    }
    if (mapFileName.Length() == 0) {
        return nullptr;
    }
    // Replacing the map destroys the old object, so pointers into it, such as those from
    // MapEntityArgs, must not be kept across a reload.
    delete mapFile;
    mapFile = new zkMapFile;
    if (!mapFile->Parse(mapFileName.c_str(), true)) {
        delete mapFile;
        mapFile = nullptr;
    }
    return mapFile;
}

void zkGameEditLocal::SpawnArgsToRenderLight(const zkDict* args, renderLightParms_t* light) {
    SpawnArgsToRenderLightParms(*args, *light, gameLocal.time, declManager);
}

// The leading :: in the body selects the free function; without it, the name would find this
// member. The same holds for SpawnArgsToRefSound.
void zkGameEditLocal::SpawnArgsToRenderEntity(const zkDict* args, renderEntity_t* renderEntity) {
    ::SpawnArgsToRenderEntity(*args, *renderEntity);
}

void zkGameEditLocal::SpawnArgsToRefSound(const zkDict* args, refSound_t* refSound) {
    ::SpawnArgsToRefSound(*args, *refSound);
}

void zkGameEditLocal::ClearSelection() {
    // Walks all spawned entities because a flag can be set on one that is no longer listed:
    // RemoveSelectedEntity leaves the flag as it was.
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        ent->entityFlags.selected = false;
    }
    if (gameLocal.editEntities != nullptr) {
        gameLocal.editEntities->ClearSelectedEntities();
    }
}

int zkGameEditLocal::ListSelectedEntities(zkEntity** list, int max) {
    int count = 0;
    // Reads the flags, not the editEntities list. Once max entries are written the walk stops, and
    // further selected entities are left out without notice.
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr && count < max; ent = ent->spawnedNode.Next()) {
        if (ent->entityFlags.selected) {
            list[count++] = ent;
        }
    }
    return count;
}

void zkGameEditLocal::SelectEntity(zkEntity* ent) {
    if (ent != nullptr && gameLocal.editEntities != nullptr) {
        gameLocal.editEntities->AddSelectedEntity(ent);
    }
}

void zkGameEditLocal::TriggerSelection() {
    // This is null without a local player, and the event is then sent with a null activator.
    zkEntity* activator = gameLocal.GetLocalPlayer();
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        if (ent->entityFlags.selected) {
            ent->ProcessEvent(&EV_Activate, activator);
        }
    }
}

const zkDict* zkGameEditLocal::LookupEntityDef(const char* name, bool makeDefault) {
    return gameLocal.FindEntityDefDict(name, makeDefault);
}

bool zkGameEditLocal::SpawnFromDict(const zkDict* args, zkEntity** ent) {
    return args != nullptr && gameLocal.SpawnEntityDef(*args, ent);
}

zkEntity* zkGameEditLocal::EntityByName(const char* name) { return gameLocal.FindEntity(name); }

// The result points to the member buffer, so the next call overwrites it; copy it to keep it. With
// "light_0" and "light_1" taken, the prefix "light" gives "light_2".
const char* zkGameEditLocal::MakeUniqueEntityName(const char* prefix) {
    for (int n = 0; n <= UNIQUE_NAME_LIMIT; n++) {
        zkStr::snPrintf(uniqueName, sizeof(uniqueName), "%s_%d", prefix, n);
        if (n == UNIQUE_NAME_LIMIT || gameLocal.FindEntity(uniqueName) == nullptr) {
            break;
        }
    }
    return uniqueName;
}

void zkGameEditLocal::EntityOrigin(zkEntity* ent, zkVec3& out) {
    if (ent != nullptr) {
        out = ent->GetPhysics()->GetOrigin();
    }
}

void zkGameEditLocal::EntityAxis(zkEntity* ent, zkMat3& out) {
    if (ent != nullptr) {
        out = ent->GetPhysics()->GetAxis();
    }
}

void zkGameEditLocal::MoveEntityTo(zkEntity* ent, const zkVec3& origin) {
    if (ent != nullptr) {
        ent->SetOrigin(origin);
    }
}

void zkGameEditLocal::RotateEntityTo(zkEntity* ent, const zkMat3& axis) {
    if (ent != nullptr) {
        ent->SetAxis(axis);
    }
}

void zkGameEditLocal::ShiftEntity(zkEntity* ent, const zkVec3& delta) {
    if (ent != nullptr) {
        ent->GetPhysics()->Translate(delta);
    }
}

// Points into the entity itself, so the result is valid only while the entity lives.
const zkDict* zkGameEditLocal::EntitySpawnArgs(zkEntity* ent) { return ent != nullptr ? &ent->spawnArgs : nullptr; }

void zkGameEditLocal::EntityApplyChangeableArgs(zkEntity* ent, const zkDict* args) {
    if (ent != nullptr && args != nullptr) {
        ent->ApplyChangeableSpawnArgs(args);
    }
}

void zkGameEditLocal::EntitySetSpawnArgs(zkEntity* ent, const zkDict* args) {
    if (ent == nullptr || args == nullptr) {
        return;
    }
    for (int i = 0; i < args->GetNumPairs(); i++) {
        const zkDictPair* pair = args->GetPair(i);
        if (pair->GetValue()[0] == '\0') {
            ent->spawnArgs.Delete(pair->GetKey());
        } else {
            ent->spawnArgs.Set(pair->GetKey(), pair->GetValue());
        }
    }
}

void zkGameEditLocal::EntityRefreshVisuals(zkEntity* ent) {
    if (ent != nullptr) {
        ent->RefreshVisuals();
    }
}

void zkGameEditLocal::EntityChangeModel(zkEntity* ent, const char* model) {
    if (ent != nullptr && model != nullptr) {
        // The spawn argument is updated along with the visible model, so that EntitySpawnArgs
        // reports the model now in use.
        ent->spawnArgs.Set("model", model);
        ent->SetModel(model);
    }
}

void zkGameEditLocal::EntitySilence(zkEntity* ent) {
    if (ent != nullptr) {
        ent->StopSound();
    }
}

// Deleting null does nothing. After the call, the caller's pointer must not be used again.
void zkGameEditLocal::EntityRemove(zkEntity* ent) { delete ent; }

void zkGameEditLocal::EntityChangeColor(zkEntity* ent, const zkVec3& color) {
    if (ent != nullptr) {
        ent->SetColorVec3(color);
    }
}

bool zkGameEditLocal::HasLocalPlayer() { return gameLocal.GetLocalPlayer() != nullptr; }

// This and the three calls below dereference the local player without a test, so HasLocalPlayer
// must be true first.
void zkGameEditLocal::LocalPlayerOrigin(zkVec3& out) { out = gameLocal.GetLocalPlayer()->GetPhysics()->GetOrigin(); }

void zkGameEditLocal::LocalPlayerAxis(zkMat3& out) { out = gameLocal.GetLocalPlayer()->GetPhysics()->GetAxis(); }

void zkGameEditLocal::LocalPlayerViewAngles(zkAngles& out) { out = gameLocal.GetLocalPlayer()->viewAngles; }

void zkGameEditLocal::LocalPlayerEyePosition(zkVec3& out) { out = gameLocal.GetLocalPlayer()->GetEyePosition(); }

zkDict* zkGameEditLocal::MapEntityArgs(const char* name) {
    zkMapEntity* mapEnt = FindMapEntity(name);
    return mapEnt != nullptr ? &mapEnt->epairs : nullptr;
}

bool zkGameEditLocal::MapWriteFile(const char* path) {
    zkMapFile* map = gameLocal.GetLevelMap();
    if (map == nullptr) {
        return false;
    }
    // Only a null path falls back to the map's own name; an empty one is refused by the check
    // below. The map's own name goes through the same check.
    const char* name = path != nullptr ? path : map->GetName();
    if (!IsSafeRelativePath(name)) {
        gameLocal.Warning("refused to write the map file '%s': not a path below the base folder", name);
        return false;
    }
    return map->Write(name, ".map");
}

void zkGameEditLocal::MapSetEntityKey(const char* name, const char* key, const char* value) {
    if (zkMapEntity* mapEnt = FindMapEntity(name); mapEnt != nullptr && key != nullptr && value != nullptr) {
        mapEnt->epairs.Set(key, value);
    }
}

void zkGameEditLocal::MapSetEntityArgs(const char* name, const zkDict& args) {
    if (zkMapEntity* mapEnt = FindMapEntity(name); mapEnt != nullptr) {
        for (int i = 0; i < args.GetNumPairs(); i++) {
            mapEnt->epairs.Set(args.GetPair(i)->GetKey(), args.GetPair(i)->GetValue());
        }
    }
}

int zkGameEditLocal::MapCollectKeyValues(const char* key, const char** list, int max) {
    const zkMapFile* map = gameLocal.GetLevelMap();
    if (map == nullptr || IsEmptyName(key)) {
        return 0;
    }
    int count = 0;
    for (int i = 0; i < map->GetNumEntities() && count < max; i++) {
        const zkDictPair* pair = map->GetEntity(i)->epairs.FindKey(key);
        if (pair != nullptr && pair->GetValue()[0] != '\0') {
            // The pointers belong to the map's own pairs and last only as long as those do. Equal
            // values from several entities are all listed.
            list[count++] = pair->GetValue();
        }
    }
    return count;
}

int zkGameEditLocal::MapAppendEntity(const zkDict* args) {
    zkMapFile* map = gameLocal.GetLevelMap();
    if (map == nullptr || args == nullptr) {
        return 0;
    }
    auto* mapEnt = new zkMapEntity;
    // The new entity gets its own pairs, so later changes to args don't reach the map.
    mapEnt->epairs = *args;
    return map->AddEntity(mapEnt);
}

int zkGameEditLocal::MapFindEntitiesByClass(const char* classname, const char* match, const char** list, int max) {
    const zkMapFile* map = gameLocal.GetLevelMap();
    if (map == nullptr || IsEmptyName(classname)) {
        return 0;
    }
    int count = 0;
    for (int i = 0; i < map->GetNumEntities() && count < max; i++) {
        const zkDict& pairs = map->GetEntity(i)->epairs;
        if (zkStr::CompareNoCase(pairs.GetString("classname"), classname) != 0) {
            continue;
        }
        // A null or empty match accepts every entity of the class; otherwise its "soundgroup" must
        // be equal in any letter case.
        if (IsEmptyName(match) || zkStr::CompareNoCase(pairs.GetString("soundgroup"), match) == 0) {
            list[count++] = pairs.GetString("name");
        }
    }
    return count;
}

void zkGameEditLocal::MapDeleteEntity(const char* name) {
    if (zkMapEntity* mapEnt = FindMapEntity(name); mapEnt != nullptr) {
        gameLocal.GetLevelMap()->RemoveEntity(mapEnt);
    }
}

void zkGameEditLocal::MapShiftEntity(const char* name, const zkVec3& delta) {
    if (zkMapEntity* mapEnt = FindMapEntity(name); mapEnt != nullptr) {
        zkVec3 origin;
        // A missing origin counts as 0 0 0. An origin of "64 0 16" shifted by (0, 8, 0) becomes 64
        // 8 16. The text is written back with two decimals, so finer parts of a shift are rounded
        // away.
        mapEnt->epairs.GetVector("origin", "0 0 0", origin);
        origin += delta;
        mapEnt->epairs.Set("origin", origin.ToString(2));
    }
}
