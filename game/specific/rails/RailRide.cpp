/*
 * Ties a spawned bind controller to a joint of the animated model and forwards attach and drop
 * requests to it. Activation, script events and pain all end in the same two handlers, which do
 * nothing when no controller was made.
 */
#include "game/specific/rails/RailRide.h"

#include "game/entity/EntityEventDefs.h"
#include "game/commands/SpawnCommands.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/hands/BindController.h"

ZK_CLASS_DECLARATION(wqAnimated, wqRailRide)
    ZK_EVENT(EV_WqBindattach, wqRailRide::Event_BindAttach)
    ZK_EVENT(EV_WqBinddrop, wqRailRide::Event_BindDrop)
ZK_END_CLASS

wqRailRide::~wqRailRide() {
    // The controller is owned, so it goes with the ride; its removal is posted instead of done
    // inside this destructor.
    if (bindController != nullptr) {
        bindController->PostEventMS(&EV_Remove, 0);
        bindController = nullptr;
    }
}

void wqRailRide::Spawn() {
    // Without "dropOnPain" the ride takes no damage.
    entityFlags.takedamage = spawnArgs.GetInt("dropOnPain", "0") != 0;
    zkEntity* spawned = gameLocal.SpawnObject(spawnArgs.GetString("def_bindController", ""), nullptr);
    if (spawned == nullptr || !spawned->IsType(wqBindController::Type)) {
        // Without a controller the ride still plays; it has nothing to carry riders with.
        if (spawned != nullptr) {
            gameLocal.Warning("wqRailRide %s: def_bindController is not a bind controller", GetName());
            spawned->PostEventMS(&EV_Remove, 0);
        }
        return;
    }
    bindController = static_cast<wqBindController*>(spawned);
    // The controller is moved to the joint before it is bound there.
    PlaceControllerOnJoint(spawnArgs.GetString("railbone", ""));
    bindController->SetTension(spawnArgs.GetFloat("tension", "0.01"));
    bindController->SetBindParms(spawnArgs.GetString("boundanim", ""), spawnArgs.GetString("def_hand", ""),
                                 spawnArgs.GetFloat("yawlimit", "180"), spawnArgs.GetFloat("pitchlimit", "0.0"));
}

void wqRailRide::PlaceControllerOnJoint(const char* jointName) {
    // The joint is looked up first: a missing one leaves the controller where it spawned.
    if (animator.GetJointHandle(jointName) != -1) {
        bindController->MoveToJointWeighted(this, jointName, zkVec3(1.0f, 1.0f, 1.0f));
    } else {
        gameLocal.Warning("Bone  '%s' not found.", jointName);
    }
    bindController->BindToJoint(this, jointName, true);
}

void wqRailRide::Save(zkSaveGame* savefile) const { savefile->WriteObject(bindController); }

void wqRailRide::Restore(zkRestoreGame* savefile) { savefile->ReadObject(bindController); }

// Accepts null, so an activation without an activator attaches nothing.
bool wqRailRide::IsRailAttachable(const zkEntity* ent) {
    return ent != nullptr && ent->spawnArgs.GetInt("RailAttachable", "0") != 0;
}

void wqRailRide::Event_BindAttach(zkEntity* ent, int mode) {
    if (bindController != nullptr && IsRailAttachable(ent)) {
        bindController->Attach(ent, mode != 0, 0, vec3Zero);
    }
}

void wqRailRide::Event_BindDrop() {
    if (bindController != nullptr) {
        bindController->Detach();
    }
}

// The activator is attached before the animation is triggered, so it is carried from the start.
// One that is not attachable still starts the ride.
void wqRailRide::Event_Activate(zkEntity* activator) {
    Event_BindAttach(activator, 0);
    wqAnimated::Event_Activate(activator);
}

// The arguments are ignored: any pain drops the rider, whatever its source or strength.
bool wqRailRide::Pain(zkEntity*, zkEntity*, int, const zkVec3&, int) {
    Event_BindDrop();
    return true;
}
