// World queries: entity names, entity definitions, targets, clients and the
// local player, the AI alert record, the cheat gate, locations and the
// navigation objects.

#include "framework/CVarSystem.h"
#include "framework/DeclManager.h"
#include "framework/TraceResult.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/actors/Actor.h"
#include "game/ai/AASLocal.h"
#include "game/net/NetworkState.h"
#include "framework/NetworkSystem.h"
#include "game/specific/player/Player.h"
#include "renderer/RenderWorld.h"
#include "game/world/PlayerStart.h"

namespace {
constexpr int NAME_HASH_POSITION_BASE = 119;
}  // namespace

// Each byte is weighted by 119 plus its index, so the order of letters counts: "ab" gives 97 * 119
// + 98 * 120 = 23303, while "ba" gives 23302.
int zkGameLocal::NameHash(const char* name) {
    int hash = 0;
    for (int i = 0; name[i] != '\0'; i++) {
        // The cast makes bytes above 127 count the same whether the platform's char is signed or
        // not.
        hash += static_cast<unsigned char>(name[i]) * (NAME_HASH_POSITION_BASE + i);
    }
    return hash;
}

// The hash table stores entity numbers, which index the entities array directly. Different names
// can share a hash, so every candidate's name is compared, and a slot that has since been emptied
// is stepped over. The result is null while the table is not allocated.
zkEntity* zkGameLocal::FindEntity(const char* name) const {
    if (!entityNameHash.IsAllocated()) {
        return nullptr;
    }
    for (int i = entityNameHash.First(NameHash(name)); i != -1; i = entityNameHash.Next(i)) {
        if (entities[i] != nullptr && zkStr::CompareNoCase(entities[i]->GetName(), name) == 0) {
            return entities[i];
        }
    }
    return nullptr;
}

// Names must be unique for FindEntity to have one answer. Error does not return, so a duplicate
// never reaches the table.
void zkGameLocal::AddEntityToHash(const char* name, zkEntity* ent) {
    if (FindEntity(name) != nullptr) {
        Error("Multiple entities named '%s'", name);
    }
    entityNameHash.Add(NameHash(name), ent->entityNumber);
}

// The most specific variant wins. In multiplayer with g_nogore set, "imp" is tried as
// imp_mp_nogore, imp_mp, imp_nogore and then imp. Only the plain name receives makeDefault: a
// default made for an earlier variant would hide the ones after it.
const zkDecl* zkGameLocal::FindEntityDef(const char* name, bool makeDefault) const {
    const zkDecl* decl = nullptr;
    if (isMultiplayer) {
        if (g_nogore.GetBool()) {
            decl = declManager->FindType(DECL_ENTITYDEF, FormatTemp("%s_mp_nogore", name), false);
        }
        if (decl == nullptr) {
            decl = declManager->FindType(DECL_ENTITYDEF, FormatTemp("%s_mp", name), false);
        }
    }
    if (decl == nullptr && g_nogore.GetBool()) {
        decl = declManager->FindType(DECL_ENTITYDEF, FormatTemp("%s_nogore", name), false);
    }
    if (decl == nullptr) {
        decl = declManager->FindType(DECL_ENTITYDEF, name, makeDefault);
    }
    return decl;
}

// Resolves variants just as FindEntityDef does, so a damage definition can come from its "_mp"
// form. Callers must be ready for null.
const zkDict* zkGameLocal::FindEntityDefDict(const char* name, bool makeDefault) const {
    const zkDecl* def = FindEntityDef(name, makeDefault);
    return def != nullptr ? &EntityDefDict(def) : nullptr;
}

// Collects the entities named by the values of keys that begin with the prefix. Values that name
// no entity are dropped, so the count can be lower than the number of matching keys, and an entity
// named by two keys is listed twice. The list holds handles, not pointers.
int zkGameLocal::GetTargets(const zkDict& args, zkList<int>& list, const char* prefix) const {
    list.Clear();
    const int prefixLength = static_cast<int>(strlen(prefix));
    for (int i = 0; i < args.GetNumPairs(); i++) {
        const zkDictPair* pair = args.GetPair(i);
        if (zkStr::CompareNoCaseN(pair->GetKey(), prefix, prefixLength) != 0) {
            continue;
        }
        if (const zkEntity* ent = FindEntity(pair->GetValue())) {
            list.Append(HandleOf(ent));
        }
    }
    return list.Num();
}

// The radius is half the side of a cube, not a sphere: with radius 10, a small entity offset by
// (9, 9, 9) is about 15.6 away and is still listed. Touching bounds count. The search ends at
// maxCount in the order of the spawned list, so a full list need not hold the nearest entities.
int zkGameLocal::EntitiesWithinRadius(const zkVec3& origin, float radius, zkEntity** list, int maxCount) const {
    const zkVec3 reach(radius, radius, radius);
    const zkVec3 low = origin - reach;
    const zkVec3 high = origin + reach;
    int count = 0;
    for (zkEntity* ent = spawnedList.Next(); ent != nullptr && count < maxCount; ent = ent->spawnedNode.Next()) {
        const zkBounds bounds = ent->GetPhysics()->GetAbsBounds();
        if (bounds.min.x <= high.x && bounds.min.y <= high.y && bounds.min.z <= high.z && bounds.max.x >= low.x &&
            bounds.max.y >= low.y && bounds.max.z >= low.z) {
            list[count++] = ent;
        }
    }
    return count;
}

// Finds the entity of the given type whose bounds the segment enters first. World geometry is not
// tested, so an entity behind a wall can be returned.
zkEntity* zkGameLocal::FindTraceEntity(const zkVec3& start, const zkVec3& end, const zkTypeRecord& type,
                                       const zkEntity* skip) const {
    constexpr float PICK_MARGIN = 16.0f;
    const zkVec3 dir = end - start;
    const zkVec3 margin(PICK_MARGIN, PICK_MARGIN, PICK_MARGIN);
    // The scale is a fraction of the way from start to end. Starting at 1 rejects hits at or
    // beyond the end, and each closer hit lowers the limit: after a hit at 0.6, one at 0.25
    // replaces it and one at 0.4 no longer can.
    float bestScale = 1.0f;
    zkEntity* best = nullptr;
    for (zkEntity* ent = spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        if (ent == skip || !ent->IsType(type)) {
            continue;
        }
        zkBounds bounds = ent->GetPhysics()->GetAbsBounds();
        // The bounds grow by 16 units on every side, so a line passing just beside a small entity
        // still picks it.
        bounds.min -= margin;
        bounds.max += margin;
        float scale = 0.0f;
        if (bounds.RayIntersection(start, dir, scale) && scale >= 0.0f && scale < bestScale) {
            bestScale = scale;
            best = ent;
        }
    }
    return best;
}

// Start with null, then pass the last result to go on. That entity must still be linked in the
// active list, because the walk continues from its node.
zkEntity* wqGameLocal::NextActiveEntityOfType(const zkTypeRecord& type, zkEntity* after) const {
    zkEntity* ent = after != nullptr ? after->activeListNode.Next() : activeList.Next();
    while (ent != nullptr && !ent->IsType(type)) {
        ent = ent->activeListNode.Next();
    }
    return ent;
}

bool zkGameLocal::InPlayerPVS(zkEntity* ent) const {
    // An index of -1 means no player PVS is set up; testing it first keeps the unset handle away
    // from the query.
    return playerPVS.i != -1 && pvs.InCurrentPVS(playerPVS, ent->GetPVSAreas(), ent->GetNumPVSAreas());
}

bool zkGameLocal::InPlayerAreasPVS(zkEntity* ent) const {
    return playerAreasPVS.i != -1 && pvs.InCurrentPVS(playerAreasPVS, ent->GetPVSAreas(), ent->GetNumPVSAreas());
}

// A server tells its clients of every change; the local render world takes it too.
void zkGameLocal::SetPortalState(int portal, int blockingBits) {
    if (isServer && networkSystem != nullptr) {
        // Eight bytes hold 64 bits; the message type and portal number take 40, which leaves 24
        // for the blocking bits. A reader must take the fields in this order and with these
        // widths.
        uint8_t storage[8];
        zkBitMsg out;
        out.Init(storage, sizeof(storage));
        out.WriteBits(GAME_RELIABLE_MESSAGE_PORTAL, 8);
        out.WriteBits(portal, 32);
        out.WriteBits(blockingBits, PORTAL_STATE_BITS);
        networkSystem->ServerSendReliableMessage(-1, out);
    }
    if (gameRenderWorld != nullptr) {
        RenderWorldSetPortalState(gameRenderWorld, portal, blockingBits);
    }
}

// A number out of range falls back to slot 0 instead of null. The slot may still be empty, so the
// result can be null all the same.
zkEntity* zkGameLocal::GetClientByNum(int num) const {
    if (num < 0 || num >= numClients) {
        num = 0;
    }
    return entities[num];
}

// Null when the local client number is no valid slot, or when the slot is empty or holds something
// other than a player. The type test must come before the cast.
zkPlayer* zkGameLocal::GetLocalPlayer() const {
    if (localClientNum < 0 || localClientNum >= MAX_CLIENTS) {
        return nullptr;
    }
    zkEntity* ent = entities[localClientNum];
    return ent != nullptr && ent->IsType(zkPlayer::Type) ? static_cast<zkPlayer*>(ent) : nullptr;
}

bool zkGameLocal::IsLocalClientEntity(const zkEntity* ent) const {
    // Outside a network client the answer is true for any entity, and ent is not even read.
    return !isClient || ent->entityNumber == localClientNum;
}

void zkGameLocal::AlertAI(zkEntity* ent) {
    if (ent != nullptr && ent->IsType(zkActor::Type)) {
        alertEntity = HandleOf(ent);
        // The alert outlives the current frame by one command interval. At time 1000 with an
        // interval of 16, GetAlertEntity still returns it at 1016 and no longer at 1017.
        alertExpireTime = time + USERCMD_MSEC;
    }
}

// Owners call this before they free a GUI a player may still be focused on.
void zkGameLocal::ClearPlayerGuiFocus(zkUserInterface* gui) {
    for (int i = 0; i < MAX_CLIENTS; i++) {
        if (entities[i] != nullptr && entities[i]->IsType(wqPlayer::Type)) {
            wqPlayer* player = static_cast<wqPlayer*>(entities[i]);
            if (player->GetFocusGui() == gui) {
                player->ClearFocus();
            }
        }
    }
}

void wqGameLocal::AlertAI(zkEntity* ent) {
    zkGameLocal::AlertAI(ent);
    // An alert without a radius resets the value, so the radius of an earlier alert cannot carry
    // over to it.
    alertValue = 0.0f;
}

// The radius goes with the alert only when the game took the entity.
void wqGameLocal::AlertAI(zkEntity* ent, float radius) {
    zkGameLocal::AlertAI(ent);
    if (ent != nullptr && GetAlertEntity() == ent) {
        alertValue = radius;
    }
}

// An expired alert gives null but stays recorded until the next one overwrites it.
zkEntity* zkGameLocal::GetAlertEntity() {
    return alertExpireTime >= time ? EntityForHandle(alertEntity) : nullptr;
}

// The multiplayer gate comes first and binds developers too; developer mode waives only the test
// for a living player.
bool zkGameLocal::CheatsOk(bool requirePlayer) {
    if (isMultiplayer && !cvarSystem->GetBool("net_allowCheats")) {
        Printf("Not allowed in multiplayer.\n");
        return false;
    }
    if (developer.GetBool()) {
        return true;
    }
    const zkPlayer* player = GetLocalPlayer();
    if (requirePlayer && (player == nullptr || player->IsDead())) {
        Printf("You must be alive to use this command.\n");
        return false;
    }
    return true;
}

zkLocationEntity* zkGameLocal::LocationForPoint(const zkVec3& point) {
    if (areaLocations == nullptr || gameRenderWorld == nullptr) {
        return nullptr;
    }
    const int area = RenderWorldPointInArea(gameRenderWorld, point);
    if (area < 0) {
        return nullptr;
    }
    // The table has numAreaLocations entries, so an area equal to that count is already past its
    // end. Error does not return, so the read below stays in range.
    if (area >= numAreaLocations) {
        Error("zkGameLocal::LocationForPoint: areaNum >= gameRenderWorld->NumAreas()");
    }
    return areaLocations[area];
}

// An entry without settings is treated like a missing one, so callers never receive a navigation
// object that has none.
zkAAS* zkGameLocal::GetAAS(int num) const {
    if (num >= 0 && num < navigationAreas.Num() && navigationAreas[num] != nullptr &&
        navigationAreas[num]->GetSettings() != nullptr) {
        return navigationAreas[num];
    }
    return nullptr;
}

zkAAS* zkGameLocal::GetAAS(const char* name) const {
    // The names and the navigation objects run in parallel, index for index. The first matching
    // name decides: if its object has no settings, the search ends with null.
    for (int i = 0; i < navigationTypeNames.Num(); i++) {
        if (navigationTypeNames[i] == name) {
            return navigationAreas[i]->GetSettings() != nullptr ? navigationAreas[i] : nullptr;
        }
    }
    return nullptr;
}

void zkGameLocal::SetAASAreaState(const zkBounds& bounds, int areaContents, bool closed) {
    for (int i = 0; i < navigationAreas.Num(); i++) {
        navigationAreas[i]->SetAreasInBounds(bounds, areaContents, closed);
    }
}

zkEntity* zkGameLocal::GetTraceEntity(const traceResult_t& trace) const {
    const int number = trace.c.entityNum;
    if (number < 0 || number >= ENTITY_SLOT_COUNT || entities[number] == nullptr) {
        return nullptr;
    }
    // A hit on a bound entity is answered with its bind master, so callers deal with the whole
    // assembly and not the part that was struck.
    zkEntity* master = entities[number]->GetBindMaster();
    return master != nullptr ? master : entities[number];
}
