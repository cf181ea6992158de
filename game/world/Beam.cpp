/*
 * Links two beam entities into one drawn line and runs radio messages on a player. A beam waits
 * hidden until its queued post-spawn event picks a target beam and stores handles both ways: the
 * near end keeps its target, the far end its master. The far end then pushes its origin into the
 * near end's shader parameters whenever it thinks. Radio chatter raises the player's HUD and plays
 * a sound, and a timed event later lowers the HUD and fires the targets.
 */
#include "game/world/Beam.h"

#include <bit>

#include "baselib/message/BitMsgDelta.h"
#include "framework/DeclManager.h"
#include "game/entity/EntityEventDefs.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameLocal.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/player/Player.h"
#include "sound/SoundShader.h"
#include "ui/UserInterface.h"

const zkEventDef EV_ResetRadioHud("<resetradiohud>", "e");

ZK_CLASS_DECLARATION(zkEntity, zkBeam)
    ZK_EVENT(EV_PostSpawn, zkBeam::Event_MatchTarget)
    ZK_EVENT(EV_Activate, zkBeam::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, zkLiquid)
    ZK_EVENT(EV_Touch, zkLiquid::Event_Touch)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, zkFuncRadioChatter)
    ZK_EVENT(EV_Activate, zkFuncRadioChatter::Event_Activate)
    ZK_EVENT(EV_ResetRadioHud, zkFuncRadioChatter::Event_ResetRadioHud)
ZK_END_CLASS

namespace {

// A trigger need not come from a player; the local player then stands in. That can be null as
// well, so callers check the result.
zkPlayer* PlayerOrLocal(zkEntity* ent) {
    return ent != nullptr && ent->IsType(zkPlayer::Type) ? static_cast<zkPlayer*>(ent) : gameLocal.GetLocalPlayer();
}

// The beam a handle names; null for none and for any other entity, which a hand-edited save could name.
zkBeam* BeamForHandle(int handle) {
    zkEntity* ent = gameLocal.EntityForHandle(handle);
    return ent != nullptr && ent->IsType(zkBeam::Type) ? static_cast<zkBeam*>(ent) : nullptr;
}

// Sends the float's bit pattern unchanged, so 1.0 goes out as 0x3F800000 with no rounding.
void WriteFloat32(zkBitMsgDelta& msg, float value) { msg.WriteBits(std::bit_cast<int>(value), 32); }
float ReadFloat32(zkBitMsgDelta& msg) { return SnapshotFloat(msg.ReadBits(32)); }

}  // namespace

// ---- beam ----

void zkBeam::Spawn() {
    if (spawnArgs.FindKey("width") != nullptr) {
        renderEntity.materialParms[SHADERPARM_BEAM_WIDTH] = spawnArgs.GetFloat("width", "0");
    }
    SetModel("_BEAM");
    Hide();
    // Matching runs from the event queue, and the beam stays hidden until then.
    PostEventMS(&EV_PostSpawn, 0);
}

zkBeam* zkBeam::GetTarget() const { return BeamForHandle(target); }

zkBeam* zkBeam::GetMaster() const { return BeamForHandle(master); }

zkVec3 zkBeam::GetBeamEnd() const {
    const float* parms = &renderEntity.materialParms[SHADERPARM_BEAM_END_X];
    return zkVec3(parms[0], parms[1], parms[2]);
}

void zkBeam::SetBeamTarget(const zkVec3& position) {
    if (GetBeamEnd() == position) {
        return;
    }
    float* parms = &renderEntity.materialParms[SHADERPARM_BEAM_END_X];
    parms[0] = position.x;
    parms[1] = position.y;
    parms[2] = position.z;
    UpdateVisuals();
}

// The first beam in the target list wins; other entities are skipped. A beam without targets is a
// far end: it returns here and gets its master from the beam that targets it.
void zkBeam::Event_MatchTarget() {
    if (targets.Num() == 0) {
        return;
    }
    zkBeam* found = nullptr;
    for (int i = 0; i < targets.Num() && found == nullptr; i++) {
        zkEntity* ent = gameLocal.EntityForHandle(targets[i]);
        if (ent != nullptr && ent->IsType(zkBeam::Type)) {
            found = static_cast<zkBeam*>(ent);
        }
    }
    if (found == nullptr) {
        gameLocal.Error("Could not find valid beam target for '%s'", GetName());
    }
    target = gameLocal.HandleOf(found);
    found->master = gameLocal.HandleOf(this);
    // With start_off the link is still made, so a later activation can show the beam.
    if (spawnArgs.GetInt("start_off") == 0) {
        Show();
    }
}

void zkBeam::Event_Activate(zkEntity*) {
    if (IsHidden()) {
        Show();
    } else {
        Hide();
    }
}

void zkBeam::Show() {
    zkEntity::Show();
    // Fetches the end now, because the stored one may date from before the target moved.
    if (const zkBeam* far = GetTarget()) {
        SetBeamTarget(far->GetPhysics()->GetOrigin());
    }
}

void zkBeam::Think() {
    // A target that has been removed no longer resolves, which hides the beam. A pure far end has
    // no target either, so it hides itself again even after an activation.
    if (!IsHidden() && GetTarget() == nullptr) {
        Hide();
    }
    RunPhysics();
    // Comes after the physics so that the master gets the position of this frame.
    if (zkBeam* near = GetMaster()) {
        near->SetBeamTarget(GetPhysics()->GetOrigin());
    }
    PresentRenderEntity();
}

void zkBeam::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(target);
    savefile->WriteInt(master);
}

void zkBeam::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(target);
    savefile->ReadInt(master);
}

void zkBeam::WriteToSnapshot(zkBitMsgDelta& msg) const {
    GetPhysics()->WriteToSnapshot(msg);
    WriteBindToSnapshot(msg);
    WriteColorToSnapshot(msg);
    const zkVec3 end = GetBeamEnd();
    WriteFloat32(msg, end.x);
    WriteFloat32(msg, end.y);
    WriteFloat32(msg, end.z);
}

void zkBeam::ReadFromSnapshot(zkBitMsgDelta& msg) {
    GetPhysics()->ReadFromSnapshot(msg);
    ReadBindFromSnapshot(msg);
    ReadColorFromSnapshot(msg);
    float* parms = &renderEntity.materialParms[SHADERPARM_BEAM_END_X];
    parms[0] = ReadFloat32(msg);
    parms[1] = ReadFloat32(msg);
    parms[2] = ReadFloat32(msg);
    if (msg.HasChanged()) {
        UpdateVisuals();
    }
}

// ---- liquid ----

// A liquid does nothing when touched.
void zkLiquid::Event_Touch(zkEntity*, traceResult_t*) {}

// ---- radio chatter ----

void zkFuncRadioChatter::Spawn() { time = spawnArgs.GetFloat("time", "5.0"); }

void zkFuncRadioChatter::Save(zkSaveGame* savefile) const { savefile->WriteFloat(time); }

void zkFuncRadioChatter::Restore(zkRestoreGame* savefile) { savefile->ReadFloat(time); }

void zkFuncRadioChatter::Event_Activate(zkEntity* activator) {
    zkPlayer* player = PlayerOrLocal(activator);
    if (player == nullptr) {
        return;
    }
    if (player->hud != nullptr) {
        player->hud->HandleNamedEvent("radioChatterUp");
    }
    const char* soundName = spawnArgs.GetString("snd_radiochatter", "");
    if (soundName[0] != '\0') {
        int length = 0;
        player->StartSoundShader(declManager->FindSoundShader(soundName, true), SOUND_CHANNEL_RADIO,
                                 SSF_GLOBAL, false, &length);
        // The sound's length replaces the configured time: 3000 ms gives (3000 + 150) / 1000 =
        // 3.15 seconds. Without a sound name the delay stays as it was, 5 seconds by default.
        time = static_cast<float>(length + RESET_MARGIN_MS) / 1000.0f;
    }
    // Passes the player found above, so the reset lowers the same HUD even when something else
    // triggered the chatter.
    PostEventSec(&EV_ResetRadioHud, time, static_cast<zkEntity*>(player));
}

void zkFuncRadioChatter::Event_ResetRadioHud(zkEntity* activator) {
    zkPlayer* player = PlayerOrLocal(activator);
    if (player != nullptr && player->hud != nullptr) {
        player->hud->HandleNamedEvent("radioChatterDown");
    }
    // Targets fire when the message ends, with or without a HUD.
    ActivateTargets(activator);
}
