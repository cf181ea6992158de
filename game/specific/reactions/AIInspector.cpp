/*
 * Spawns test monsters and sets them to work on an entity's reactions. Both static spawn paths
 * prepare a copy of the spawn arguments, create the monster and hand it to TakeOver, which retires
 * the tracked one, records the new handle and posts a delayed check. That check stores the entity
 * and the reaction index, then switches the script state. The tracked handle is shared by all
 * instances and is not written to saves; only the inspected entity is.
 */
#include "game/specific/reactions/AIInspector.h"

#include "game/entity/EntityEventDefs.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameLocal.h"
#include "game/player/Player.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/ai/MonsterEvents.h"

namespace {
constexpr int ORIGIN_PRECISION = 2;
constexpr float FACE_BACK_DEGREES = 180.0f;
}  // namespace

int wqAIInspector::currentInspector = 0;

ZK_CLASS_DECLARATION(wqMonsterAI, wqAIInspector)
    ZK_EVENT(EV_PostSpawn, wqAIInspector::Forward_PostSpawn)
    ZK_EVENT(EV_Inspector_Checkreactions, wqAIInspector::Event_CheckReactions)
ZK_END_CLASS

void wqAIInspector::Save(zkSaveGame* savefile) const { savefile->WriteInt(inspectedEntity); }

void wqAIInspector::Restore(zkRestoreGame* savefile) { savefile->ReadInt(inspectedEntity); }

// Starts the script in its idle state, where the inspector stays until a check event arrives. The
// base class's handler is not called from here.
void wqAIInspector::Event_PostSpawn() {
    const zkScriptFunction* idle = scriptObject.GetFunction("state_InspectorIdle");
    if (idle == nullptr) {
        gameLocal.Error("unable to find state_InspectorIdle");
    }
    SetStateFunction(idle);
}

void wqAIInspector::Event_CheckReactions(zkEntity* ent) {
    inspectedEntity = gameLocal.HandleOf(ent);
    reactionEntity = gameLocal.HandleOf(ent);
    // Index 0 is the entity's first reaction. It is set before the state change, so the new state
    // starts with its target in place; an entity without reactions ends with -1 instead.
    reactionIndex = 0;
    if (ent != nullptr && ent->reactions.Num() > 0) {
        const zkScriptFunction* check = scriptObject.GetFunction("state_InspectorReactions");
        if (check == nullptr) {
            gameLocal.Error("unable to find checkreaction state on inspector...");
        }
        SetStateFunction(check);
        return;
    }
    reactionIndex = -1;
    gameLocal.Error("unable to properly use requested reaction... possibly no reactions on this entity");
}

wqAIInspector* wqAIInspector::CurrentInspector() {
    zkEntity* ent = gameLocal.EntityForHandle(currentInspector);
    return ent != nullptr && ent->IsType(wqAIInspector::Type) ? static_cast<wqAIInspector*>(ent) : nullptr;
}

// Uses the view's yaw alone, so looking up or down does not shift the spot. A player at the origin
// with yaw 90 gets an inspector at (0, 180, 1) with angle 270, facing back at them.
void wqAIInspector::PlaceInFrontOf(zkDict& args, const zkPlayer* player) {
    const float yaw = player->viewAngles.yaw;
    const zkVec3 position = player->GetPhysics()->GetOrigin() + zkAngles(0.0f, yaw, 0.0f).ToForward() * SPAWN_DISTANCE +
                            zkVec3(0.0f, 0.0f, 1.0f);
    args.Set("angle", FormatTemp("%f", yaw + FACE_BACK_DEGREES));
    args.Set("origin", position.ToString(ORIGIN_PRECISION));
}

void wqAIInspector::TakeOver(wqAIInspector* inspector, zkEntity* reactionEntity) {
    if (wqAIInspector* old = CurrentInspector(); old != nullptr) {
        // Removal is posted rather than done here, so the old inspector outlives this call.
        old->PostEventMS(&EV_ImmediateRemove, 0);
    }
    currentInspector = gameLocal.HandleOf(inspector);
    if (reactionEntity != nullptr) {
        inspector->PostEventMS(&EV_Inspector_Checkreactions, CHECK_DELAY_MS, reactionEntity);
    }
}

// An unknown def or a failed spawn returns before TakeOver, which leaves the previous inspector
// tracked and in place.
void wqAIInspector::SpawnFromDef(const char* defName, zkEntity* reactionEntity, zkPlayer* player) {
    const zkDict* def = gameLocal.FindEntityDefDict(defName, false);
    if (def == nullptr) {
        gameLocal.Printf("Unable to find entitfydef '%s'", defName);
        return;
    }
    zkDict args = *def;
    PlaceInFrontOf(args, player);
    args.Set("spawnClass", "wqAIInspector");
    zkEntity* spawned = gameLocal.SpawnEntityType(wqAIInspector::Type, &args);
    if (spawned == nullptr || !spawned->IsType(wqAIInspector::Type)) {
        gameLocal.Printf("failed to spawn inspector monster...");
        return;
    }
    // Must come before TakeOver, which overwrites the tracked handle. The old inspector records
    // its entity only when its check event runs, so one replaced within its first second has none
    // to pass on.
    if (const wqAIInspector* old = CurrentInspector(); old != nullptr && reactionEntity == nullptr) {
        reactionEntity = gameLocal.EntityForHandle(old->inspectedEntity);
    }
    TakeOver(static_cast<wqAIInspector*>(spawned), reactionEntity);
}

void wqAIInspector::Respawn(zkEntity* reactionEntity, zkPlayer* player) {
    const wqAIInspector* current = CurrentInspector();
    if (current == nullptr) {
        return;
    }
    // Copying the current inspector's arguments repeats its def without a lookup; only the angle
    // and origin change. A null reaction entity is not filled in here, so the new inspector would
    // stay idle.
    zkDict args = current->spawnArgs;
    PlaceInFrontOf(args, player);
    zkEntity* spawned = gameLocal.SpawnEntityType(wqAIInspector::Type, &args);
    if (spawned == nullptr || !spawned->IsType(wqAIInspector::Type)) {
        gameLocal.Printf("failed to spawn inspector monster...");
        return;
    }
    TakeOver(static_cast<wqAIInspector*>(spawned), reactionEntity);
}
