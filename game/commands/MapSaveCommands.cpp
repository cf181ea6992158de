/*
 * Copies the current state of live entities into the key/value pairs of the level's map object and
 * then writes that map to disk. Each save command first checks the cheat rule and that a level map
 * exists, picks its entities, matches them to map entities by name, sets their keys and ends in
 * WriteMap. Because the keys are set before the write, the changes stay in the map object in
 * memory even when no file is produced. The delete, bind and unbind commands only forward to the
 * local player's drag tool.
 */
#include "game/commands/MapSaveCommands.h"

#include "baselib/mapfile/MapFile.h"
#include "baselib/text/CmdArgs.h"
#include "game/GameLocal.h"
#include "game/commands/CommandSupport.h"
#include "game/edit/DragEntity.h"
#include "game/edit/GameEdit.h"
#include "game/actors/AFEntity.h"
#include "game/specific/player/Player.h"
#include "game/world/PlayerStart.h"
#include "game/world/Light.h"
#include "game/props/Moveable.h"

namespace {

constexpr int MAX_MAP_NAME_NUMBER = 9998;
// Handed to ToString for the origin and rotation of moveables; SaveParticles_f uses ToString's
// default instead.
constexpr int SAVE_PRECISION = 8;

// Matches the first three characters in any letter case, so both "dw_crate" and "DW_crate" are
// left out. The commands that save a whole kind of entity ask this; SaveSelected_f does not, so a
// selected entity is written whatever its name.
bool IsNeverSaved(const zkEntity* ent) { return zkStr::CompareNoCaseN(ent->GetName(), "dw_", 3) == 0; }

// The map entity of a live entity; one is made, and the entity renamed to
// match it, when the map has none.
zkMapEntity* MapEntityFor(zkMapFile& map, zkEntity* ent) {
    if (zkMapEntity* mapEnt = map.FindEntity(ent->GetName()); mapEnt != nullptr) {
        return mapEnt;
    }
    const char* defName = ent->GetEntityDefName();
    zkStr name;
    // Takes the lowest number whose name no live entity bears: with "crate_0" and "crate_1" in
    // use, a "crate" becomes "crate_2".
    for (int n = 0; n <= MAX_MAP_NAME_NUMBER; n++) {
        zkStr::FormatTo(name, "%s_%d", defName, n);
        if (gameLocal.FindEntity(name.c_str()) == nullptr) {
            break;
        }
    }
    // The live entity, its spawnArgs and the new map entity must all carry the same name, because
    // the name is the only link between them. With it in place, the next save finds this map
    // entity through FindEntity instead of adding a second one.
    ent->SetName(name.c_str());
    ent->spawnArgs.Set("name", name.c_str());
    auto* mapEnt = new zkMapEntity;
    mapEnt->epairs.Set("classname", defName);
    mapEnt->epairs.Set("name", name.c_str());
    map.AddEntity(mapEnt);
    return mapEnt;
}

// Writes the whole map under "maps/<argument>", or its own name without an argument.
void WriteMap(zkMapFile& map, const zkCmdArgs& args) {
    zkStr name;
    if (args.Argc() >= 2) {
        name = "maps/";
        name += args.Argv(1);
    } else {
        name = map.GetName();
    }
    // Applies to a typed name and to the map's own name alike. With the argument "test" the name
    // checked is "maps/test".
    if (!IsSafeRelativePath(name.c_str())) {
        gameLocal.Warning("map not saved: '%s' is not a path below the base folder", name.c_str());
        return;
    }
    map.Write(name.c_str(), ".map");
}

// Reads the physics object rather than spawnArgs, so what is saved is where the entity stands now
// and not where it spawned.
void SetOriginAndRotation(zkMapEntity* mapEnt, const zkEntity* ent) {
    mapEnt->epairs.Set("origin", ent->GetPhysics()->GetOrigin().ToString(SAVE_PRECISION));
    mapEnt->epairs.Set("rotation", ent->GetPhysics()->GetAxis().ToString(SAVE_PRECISION));
}

bool IsRagdoll(const zkEntity* ent) {
    return ent->IsType(zkAFEntity_WithAttachedHead::Type) || ent->IsType(zkAFEntity_Generic::Type);
}

// The cast is unchecked, so callers must have tested IsRagdoll first. The pose is gathered in a
// separate dictionary and then copied over the map entity's pairs.
void SaveRagdollPose(zkMapFile& map, zkEntity* ent) {
    zkDict pose;
    static_cast<const zkAFEntity_Base*>(ent)->WritePoseToDict(pose);
    CopyDictPairs(MapEntityFor(map, ent)->epairs, pose);
}

// Null stands for both a refused cheat check and a missing level map; the callers then return
// without touching anything.
zkMapFile* CheatingLevelMap() { return gameLocal.CheatsOk(true) ? gameLocal.GetLevelMap() : nullptr; }

// The result points into the player object, so it must not be kept beyond the command.
zkDragEntity* PlayerDrag() {
    zkPlayer* player = gameLocal.GetLocalPlayer();
    if (player == nullptr || !gameLocal.CheatsOk(true)) {
        return nullptr;
    }
    return &player->dragEntity;
}

}  // namespace

void SaveMoveables_f(const zkCmdArgs& args) {
    zkMapFile* map = CheatingLevelMap();
    if (map == nullptr) {
        return;
    }
    // This pass runs before any map entity is touched: one unbound moveable still in motion
    // cancels the whole command, so the map is not left partly updated.
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        if (ent->IsType(zkMoveable::Type) && !ent->IsBound() && !ent->IsAtRest()) {
            gameLocal.Warning("map not saved because the moveable entity %s is not at rest", ent->GetName());
            return;
        }
    }
    for (int i = 0; i < MAX_GENTITIES; i++) {
        zkEntity* ent = gameLocal.entities[i];
        if (ent != nullptr && ent->IsType(zkMoveable::Type) && !ent->IsBound() && !IsNeverSaved(ent)) {
            SetOriginAndRotation(MapEntityFor(*map, ent), ent);
        }
    }
    WriteMap(*map, args);
}

void SaveRagdolls_f(const zkCmdArgs& args) {
    zkMapFile* map = CheatingLevelMap();
    if (map == nullptr) {
        return;
    }
    for (int i = 0; i < MAX_GENTITIES; i++) {
        zkEntity* ent = gameLocal.entities[i];
        if (ent == nullptr || !IsRagdoll(ent) || IsNeverSaved(ent) || ent->IsBound()) {
            continue;
        }
        // This is only a warning. Unlike a moving moveable, an unsettled ragdoll is still saved,
        // in the pose it has at this moment.
        if (!ent->IsAtRest()) {
            gameLocal.Warning("the articulated figure for entity %s is not at rest", ent->GetName());
        }
        SaveRagdollPose(*map, ent);
    }
    WriteMap(*map, args);
}

void SaveLights_f(const zkCmdArgs& args) {
    zkMapFile* map = CheatingLevelMap();
    if (map == nullptr) {
        return;
    }
    for (int i = 0; i < MAX_GENTITIES; i++) {
        zkEntity* ent = gameLocal.entities[i];
        if (ent == nullptr || !ent->IsType(zkLight::Type) || IsNeverSaved(ent)) {
            continue;
        }
        // The map entity first: a light without one is renamed, and its keys carry the new name.
        zkMapEntity* mapEnt = MapEntityFor(*map, ent);
        zkDict keys;
        static_cast<const zkLight*>(ent)->CopyEditableSpawnArgs(keys);
        CopyDictPairs(mapEnt->epairs, keys);
    }
    WriteMap(*map, args);
}

void SaveParticles_f(const zkCmdArgs& args) {
    zkMapFile* map = CheatingLevelMap();
    if (map == nullptr) {
        return;
    }
    for (int i = 0; i < MAX_GENTITIES; i++) {
        zkEntity* ent = gameLocal.entities[i];
        if (ent == nullptr || IsNeverSaved(ent)) {
            continue;
        }
        const char* model = ent->spawnArgs.GetString("model");
        // The match must lie past position 0, so something has to precede the extension:
        // "fire.prt" matches at 4, while a bare ".prt" matches at 0 and is skipped.
        if (zkStr::FindText(model, ".prt", true, 0) <= 0) {
            continue;
        }
        // Particle entities unknown to the map are passed over instead of being added, so this
        // command renames nothing.
        if (zkMapEntity* mapEnt = map->FindEntity(ent->GetName()); mapEnt != nullptr) {
            mapEnt->epairs.Set("model", model);
            mapEnt->epairs.Set("origin", ent->GetPhysics()->GetOrigin().ToString());
        }
    }
    WriteMap(*map, args);
}

void SaveSelected_f(const zkCmdArgs& args) {
    zkPlayer* player = gameLocal.GetLocalPlayer();
    if (player == nullptr || !gameLocal.CheatsOk(true)) {
        return;
    }
    zkMapFile* map = gameLocal.GetLevelMap();
    if (map == nullptr) {
        return;
    }
    zkEntity* ent = player->dragEntity.GetSelected();
    if (ent == nullptr) {
        gameLocal.Printf("no entity selected, set g_dragShowSelection 1 to show the current selection\n");
        return;
    }
    zkMapEntity* mapEnt = MapEntityFor(*map, ent);
    // The type decides which keys are written; for other types the map entity is only found or
    // made. SaveRagdollPose looks the map entity up again and gets the same one, since the names
    // already match.
    if (ent->IsType(zkMoveable::Type)) {
        SetOriginAndRotation(mapEnt, ent);
    } else if (IsRagdoll(ent)) {
        SaveRagdollPose(*map, ent);
    }
    WriteMap(*map, args);
}

void DeleteSelected_f(const zkCmdArgs&) {
    if (zkDragEntity* drag = PlayerDrag(); drag != nullptr) {
        drag->DeleteSelected();
    }
}

void BindRagdoll_f(const zkCmdArgs&) {
    if (zkDragEntity* drag = PlayerDrag(); drag != nullptr) {
        drag->BindSelected();
    }
}

void UnbindRagdoll_f(const zkCmdArgs&) {
    if (zkDragEntity* drag = PlayerDrag(); drag != nullptr) {
        drag->UnbindSelected();
    }
}
