/*
 * Adds spawn-time settings, exploding pieces and a powered surface to the script-driven mover. A
 * detonator, when activated, searches the entity list for pieces whose first target it is and
 * posts each an activation after that piece's own delay. The piece then stores its contents and
 * clip mask, flies without them and takes them back when the move ends. The powered mover hands
 * its timing to a power switch and mirrors the fade into shader parameters as it thinks.
 */
#include "game/specific/doors/GameMovers.h"

#include "framework/decl/types/DeclSkin.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameLocal.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/physics/Push.h"

ZK_CLASS_DECLARATION(zkMover, wqMover)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqMover, wqExplodeMover)
    ZK_EVENT(EV_PostSpawn, wqExplodeMover::Event_PostSpawn)
    ZK_EVENT(EV_Activate, wqExplodeMover::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, wqExplodeMoverOrigin)
    ZK_EVENT(EV_Activate, wqExplodeMoverOrigin::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqMover, wqMoverWallwalk)
    ZK_EVENT(EV_Activate, wqMoverWallwalk::Event_Activate)
ZK_END_CLASS

// --- the plain mover ---

void wqMover::Restore(zkRestoreGame* savefile) {
    (void)savefile;
    ApplyMoverSettings();
}

// Runs at spawn and again after a load. Both settings come from spawn arguments, which is why the
// plain mover writes nothing to the save.
void wqMover::ApplyMoverSettings() {
    if (physicsObj.GetClipModel() != nullptr && spawnArgs.GetInt("unblockable", "0") != 0) {
        physicsObj.SetPusher(PUSHFLAG_UNBLOCKABLE);
    }
    if (spawnArgs.GetInt("nonsolid", "0") != 0) {
        physicsObj.SetContents(NONSOLID_CONTENTS);
        physicsObj.SetClipMask(0);
    }
}

// --- the exploding piece ---

void wqExplodeMover::Spawn() {
    moveDelay = spawnArgs.GetFloat("moveDelay", "0");
    // Posted rather than called, so the destination is read after the spawn call has returned.
    PostEventMS(&EV_PostSpawn, 0);
}

void wqExplodeMover::Save(zkSaveGame* savefile) const {
    // A game saved in mid-flight needs these two, or the piece would land without its old contents
    // and mask.
    savefile->WriteInt(savedContents);
    savefile->WriteInt(savedClipMask);
    savefile->WriteFloat(moveDelay);
}

void wqExplodeMover::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(savedContents);
    savefile->ReadInt(savedClipMask);
    savefile->ReadFloat(moveDelay);
}

void wqExplodeMover::Event_PostSpawn() {
    zkVec3 destination = vec3Zero;
    spawnArgs.GetVector("destOrigin", "0 0 0", destination);
    destPosition = destination;
}

void wqExplodeMover::Event_Activate(zkEntity* activator) {
    (void)activator;
    // Activated again in flight, the piece is already non-solid: what it lands with is still what it had
    // before it took off, or it would stay non-solid for good.
    if (GetLastCommand() != MOVER_MOVING) {
        savedContents = physicsObj.GetContents();
        savedClipMask = physicsObj.GetClipMask();
    }
    physicsObj.SetContents(0);
    physicsObj.SetClipMask(0);
    BeginMove(nullptr);
}

void wqExplodeMover::DoneMoving() {
    zkMover::DoneMoving();
    // Given back after the base class has ended the move, so the piece does not collide on the
    // way.
    physicsObj.SetContents(savedContents);
    physicsObj.SetClipMask(savedClipMask);
}

// --- the detonator ---

void wqExplodeMoverOrigin::Event_Activate(zkEntity* activator) {
    (void)activator;
    for (int i = 0; i < ENTITY_SLOT_COUNT; i++) {
        zkEntity* ent = gameLocal.entities[i];
        if (ent == nullptr || !ent->IsType(wqExplodeMover::Type) || ent->targets.Num() == 0) {
            continue;
        }
        // Just the first target counts; a piece that names the detonator in a later place is not
        // set off.
        if (gameLocal.EntityForHandle(ent->targets[0]) != this) {
            continue;
        }
        // Delays of 0 and 0.5 make two pieces leave half a second apart.
        const float delay = static_cast<wqExplodeMover*>(ent)->GetMoveDelay();
        ent->PostEventSec(&EV_Activate, delay, static_cast<zkEntity*>(this));
    }
}

// --- the wall-walk mover ---

void wqMoverWallwalk::Spawn() {
    power.Spawn(*this, gameLocal.time);
    SetShaderParm(POWERED_PARM, power.active ? 1.0f : 0.0f);
    SetShaderParm(GLOW_PARM, power.fade.ValueAt(gameLocal.time));
    UpdateVisuals();
}

void wqMoverWallwalk::Save(zkSaveGame* savefile) const {
    power.Save(savefile);
}

void wqMoverWallwalk::Restore(zkRestoreGame* savefile) {
    power.Restore(savefile, "wqMoverWallwalk");
}

void wqMoverWallwalk::SetActive(bool on) {
    power.Switch(*this, on, gameLocal.time);
    // Cleared in both directions. Think raises it again when a fade towards on has finished.
    SetShaderParm(POWERED_PARM, 0.0f);
}

void wqMoverWallwalk::Think() {
    wqMover::Think();
    // The base class may have other reasons to think; the fade is followed just while this flag is
    // set.
    if ((thinkFlags & THINK_GENERAL) == 0) {
        return;
    }
    SetShaderParm(GLOW_PARM, power.fade.ValueAt(gameLocal.time));
    if (!power.fade.IsDone(gameLocal.time)) {
        return;
    }
    BecomeInactive(THINK_GENERAL);
    if (power.active) {
        SetShaderParm(POWERED_PARM, 1.0f);
    } else {
        // The skin changes after the fade has ended, so the surface keeps its earlier look while
        // the glow runs down.
        SetSkin(power.skinOff);
        SetShaderParm(POWERED_PARM, 0.0f);
    }
}

void wqMoverWallwalk::Event_Activate(zkEntity* activator) {
    (void)activator;
    SetActive(!power.active);
}
