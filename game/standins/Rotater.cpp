/*
 * Turns an entity at a constant rate by giving it a parametric physics object and toggling that
 * object's angular extrapolation. Spawn sets the object up at rest and makes it the entity's
 * physics. Each activation flips the "rotate" spawn argument, which holds the on/off state, and
 * SetSpin restarts the extrapolation from the current angles. Think then runs the physics and
 * presents the result.
 */
#include "game/standins/Rotater.h"

#include "game/GameLocal.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/ClipModel.h"
#include "renderer/material/Material.h"

ZK_CLASS_DECLARATION(zkEntity, zkRotater)
    ZK_EVENT(EV_Activate, zkRotater::Event_Activate)
ZK_END_CLASS

namespace {

constexpr int SPIN_EXTRAPOLATION = EXTRAP_LINEAR | EXTRAP_NO_STOP;

}  // namespace

void zkRotater::Spawn() {
    physicsObj.SetSelf(this);
    zkPhysics* current = GetPhysics();
    const bool hasClipModel = spawnArgs.GetInt("noclipmodel") == 0 && current->GetClipModel() != nullptr;
    if (hasClipModel) {
        physicsObj.SetClipModel(new zkClipModel(current->GetClipModel()), 1.0f);
    }
    physicsObj.SetOrigin(current->GetOrigin());
    physicsObj.SetAxis(current->GetAxis());
    physicsObj.SetClipMask(hasClipModel ? CONTENTS_SOLID | CONTENTS_FORCEFIELD : 0);
    if (hasClipModel && spawnArgs.GetInt("nopush") == 0) {
        physicsObj.SetPusher(0);
    }
    physicsObj.SetLinearExtrapolation(EXTRAP_NONE, gameLocal.time, 0, physicsObj.GetOrigin(), vec3Zero, vec3Zero);
    // Needs SetAxis to have run, because SetSpin takes its starting angles from physicsObj.
    SetSpin(zkAngles(0.0f, 0.0f, 0.0f));
    SetPhysics(&physicsObj);
    if (spawnArgs.GetInt("start_on") != 0) {
        ProcessEvent(&EV_Activate, static_cast<zkEntity*>(this));
    }
}

void zkRotater::Save(zkSaveGame* savefile) const {
    savefile->WriteEmbeddedObject(physicsObj);
}

void zkRotater::Restore(zkRestoreGame* savefile) {
    savefile->ReadEmbeddedObject(physicsObj);
    // The entity must be pointed at the embedded object again, since reading its contents does not
    // make it the active physics.
    SetPhysics(&physicsObj);
}

void zkRotater::Think() {
    if (CheckDormant()) {
        return;
    }
    RunPhysics();
    PresentRenderEntity();
}

void zkRotater::Event_Activate(zkEntity* /*activator*/) {
    zkAngles speed(0.0f, 0.0f, 0.0f);
    if (spawnArgs.GetInt("rotate") != 0) {
        spawnArgs.Set("rotate", "0");
    } else {
        spawnArgs.Set("rotate", "1");
        const float degreesPerSecond = spawnArgs.GetFloat("speed", "100");
        // "x_axis" wins if both axes are set, and with neither the spin is yaw. The default speed
        // of 100 gives a full turn in 3.6 seconds.
        if (spawnArgs.GetInt("x_axis") != 0) {
            speed.roll = degreesPerSecond;
        } else if (spawnArgs.GetInt("y_axis") != 0) {
            speed.pitch = degreesPerSecond;
        } else {
            speed.yaw = degreesPerSecond;
        }
    }
    SetSpin(speed);
}

void zkRotater::SetSpin(const zkAngles& speed) {
    const zkAngles zero(0.0f, 0.0f, 0.0f);
    // Starting at the present time and angles keeps a toggle from making the model jump; a zero
    // speed holds it where it stopped.
    physicsObj.SetAngularExtrapolation(SPIN_EXTRAPOLATION, gameLocal.time, 0, physicsObj.GetAxis().ToAngles(), speed,
                                       zero);
}
