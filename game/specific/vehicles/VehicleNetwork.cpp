// What the vehicle shows and sends: the HUD values, the gui command that
// seats an actor, the network event that ejects, and the snapshot. A
// snapshot comes from a server and is not trusted: every handle and index in
// it is checked before it is used.

#include <algorithm>
#include <cmath>

#include "baselib/extras/BitPacking.h"
#include "baselib/math/Quat.h"
#include "baselib/message/BitMsgDelta.h"
#include "baselib/parse/Lexer.h"
#include "game/actors/Actor.h"
#include "game/GameLocal.h"
#include "game/net/NetworkState.h"
#include "game/specific/player/Player.h"
#include "game/specific/vehicles/Dock.h"
#include "game/specific/vehicles/PilotInterfaces.h"
#include "game/specific/vehicles/Vehicle.h"
#include "game/specific/vehicles/VehicleFireController.h"
#include "ui/UserInterface.h"

// ---------------------------------------------------------------------------
// HUD

void wqVehicle::UpdateHud(zkUserInterface* hud) {
    if (hud == nullptr) {
        return;
    }
    // The aim colour and text are worked out on the player's own HUD and copied over, so the
    // vehicle's HUD shows the same target. With another pilot or none they keep their last values.
    if (const wqPlayer* player = GetPlayerPilot(); player != nullptr && player->hud != nullptr) {
        for (const char* colour : {"aim_R", "aim_G", "aim_B"}) {
            hud->SetStateFloat(colour, player->hud->GetStateFloat(colour, ""));
        }
        hud->SetStateString("aim_text", player->hud->GetStateString("aim_text", ""));
    }
    const int maxHealth = GetMaxHealth();
    const int maxPower = PowerLimit();
    hud->SetStateBool("dying", health < 1);
    // The cast comes before the division, as whole numbers would give 0 for everything below full:
    // 30 of 120 health must show as 0.25. A maximum of 0 gives an empty bar instead of a division
    // by zero.
    hud->SetStateFloat("healthfraction", maxHealth != 0 ? static_cast<float>(health) / maxHealth : 0.0f);
    hud->SetStateFloat("powerfraction", maxPower != 0 ? static_cast<float>(currentPower) / maxPower : 0.0f);
    const zkAngles angles = axis.ToAngles();
    hud->SetStateFloat("pitch", angles.pitch);
    hud->SetStateFloat("yaw", angles.yaw);
    hud->SetStateFloat("roll", angles.roll);
    // Drawn last, so that the values set above appear in this same frame.
    hud->Redraw(gameLocal.time);
}

// ---------------------------------------------------------------------------
// Gui command and network event

bool wqVehicle::HandleSingleGuiCommand(zkEntity* entityGui, zkLexer* src) {
    zkToken token;
    if (!src->ReadToken(&token)) {
        return false;
    }
    if (zkStr::CompareNoCase(token.text.c_str(), "controlvehicle") != 0) {
        // The token goes back to the lexer, so that another handler can read the command from its
        // start.
        src->UnreadToken(&token);
        return false;
    }
    // A hidden vehicle or a user that isn't an actor seats nobody, yet the command still counts as
    // handled and its token stays consumed.
    if (!IsHidden() && entityGui != nullptr && entityGui->IsType(zkActor::Type)) {
        static_cast<zkActor*>(entityGui)->EnterVehicle(this);
    }
    return true;
}

bool wqVehicle::ClientReceiveEvent(int event, int time, zkBitMsg& msg) {
    // The ejection is carried out on the client by the same EjectPilot that the server's code
    // calls. Other events go on to the base class.
    if (event == EJECT_EVENT) {
        EjectPilot();
        return true;
    }
    return wqRenderEntity::ClientReceiveEvent(event, time, msg);
}

// ---------------------------------------------------------------------------
// Snapshot

void wqVehicle::WriteToSnapshot(zkBitMsgDelta& msg) const {
    // ReadFromSnapshot takes the fields in exactly this order and with these widths. A field
    // added, moved or resized on one side shifts everything behind it, so both methods must change
    // together.
    physicsObj.WriteToSnapshot(msg);
    // Clamped so that power above the field's range arrives as the field's maximum and not as its
    // low bits.
    msg.WriteBits(std::clamp(currentPower, 0, SNAPSHOT_POWER_MAX), SNAPSHOT_POWER_BITS);
    // Held to the field rather than cut to its low bits: a wreck below 0
    // would otherwise arrive with nearly full health and leave its HUD alive.
    msg.WriteBits(std::clamp(health, 0, SNAPSHOT_HEALTH_MAX), SNAPSHOT_HEALTH_BITS);
    msg.WriteBits(headlightOn ? 1 : 0, 1);
    // The reader rebuilds w as non-negative: the quaternion goes with w >= 0.
    const zkCQuat rotation = axis.ToQuat().ToCQuat();
    // Sent as raw bits, so the components arrive without rounding.
    msg.WriteBits(FloatBits(rotation.x), 32);
    msg.WriteBits(FloatBits(rotation.y), 32);
    msg.WriteBits(FloatBits(rotation.z), 32);
    msg.WriteBits(renderEntity.suppressSurfaceInViewID, VIEW_ID_BITS);
    const bool noclipPilot = PilotHasNoclip();
    // While the pilot has noclip both masks go out as 0, so the client's copy of the vehicle
    // collides with nothing either. The saved values stay untouched here and are sent again once
    // noclip ends.
    msg.WriteBits(noclipPilot ? 0 : savedClipMask, 32);
    msg.WriteBits(noclipPilot ? 0 : savedContents, 32);
    msg.WriteBits(IsHidden() ? 1 : 0, 1);
    msg.WriteBits(dock, 32);
    msg.WriteBits(domeLight, 32);
    WriteBindToSnapshot(msg);
    // A vehicle without a gun still writes an index of 0, which keeps the message the same length
    // for the reader.
    msg.WriteBits(fireController != nullptr ? fireController->GetMuzzleIndex() : 0, SNAPSHOT_MUZZLE_BITS);
}

void wqVehicle::ReadFromSnapshot(zkBitMsgDelta& msg) {
    physicsObj.ReadFromSnapshot(msg);
    currentPower = msg.ReadBits(SNAPSHOT_POWER_BITS);
    health = msg.ReadBits(SNAPSHOT_HEALTH_BITS);
    const bool light = msg.ReadBits(1) != 0;
    // SetHeadlight is called only on a change, not with each snapshot that repeats the same state.
    if (light != headlightOn) {
        SetHeadlight(light);
    }
    zkCQuat rotation;
    // Each component is read against a limit, since raw bits from the network could hold a number
    // that no rotation has.
    rotation.x = SnapshotFloat(msg.ReadBits(FLOAT_BITS), MAX_SNAPSHOT_ROTATION_COMPONENT);
    rotation.y = SnapshotFloat(msg.ReadBits(FLOAT_BITS), MAX_SNAPSHOT_ROTATION_COMPONENT);
    rotation.z = SnapshotFloat(msg.ReadBits(FLOAT_BITS), MAX_SNAPSHOT_ROTATION_COMPONENT);
    axis = rotation.ToMat3();
    renderEntity.suppressSurfaceInViewID = msg.ReadBits(VIEW_ID_BITS);
    const int clipMask = msg.ReadBits(32);
    const int contents = msg.ReadBits(32);
    // The physics object is touched only when the mask differs from the last one applied, so the
    // saved value must be updated along with it.
    if (clipMask != savedClipMask) {
        physicsObj.SetClipMask(clipMask, -1);
        savedClipMask = clipMask;
    }
    if (contents != savedContents) {
        physicsObj.SetContents(contents, -1);
        savedContents = contents;
    }
    MatchHidden(msg.ReadBits(1) != 0);
    const int newDock = msg.ReadBits(32);
    const int newDomeLight = msg.ReadBits(32);
    ReadSnapshotHandles(newDock, newDomeLight);
    ReadBindFromSnapshot(msg);
    // Read whether or not there is a gun here, because the writer always sends it. SetMuzzleIndex
    // takes it only if it names a muzzle point.
    const int muzzle = msg.ReadBits(SNAPSHOT_MUZZLE_BITS);
    if (fireController != nullptr) {
        fireController->SetMuzzleIndex(muzzle);
    }
}

// A handle of 0 clears the field. A handle that can't be resolved or doesn't qualify leaves the
// old value standing, so one bad snapshot doesn't lose a good dock or light.
void wqVehicle::ReadSnapshotHandles(int newDock, int newDomeLight) {
    if (newDock == 0) {
        dock = 0;
    } else if (newDock != dock && wqDock::ForHandle(newDock) != nullptr) {
        dock = newDock;
    }
    if (newDomeLight == 0) {
        domeLight = 0;
        return;
    }
    zkEntity* light = gameLocal.EntityForHandle(newDomeLight);
    // Only an entity of this vehicle's own dome light definition, and never the pilot, is taken.
    const char* def = spawnArgs.GetString("def_domelight", "");
    // A light already taken is skipped as well, so binding and shader time are set once and not
    // with every snapshot.
    if (newDomeLight == domeLight || light == nullptr || light == GetPilot() || def[0] == '\0' ||
        zkStr::CompareNoCase(light->spawnArgs.GetString("classname", ""), def) != 0) {
        return;
    }
    domeLight = newDomeLight;
    light->Bind(this, true);
    // Stores the moment of binding as negative seconds: at a game time of 5000 ms the parameter is
    // -5.
    light->SetShaderParm(4, -static_cast<float>(gameLocal.time) / 1000.0f);
}
