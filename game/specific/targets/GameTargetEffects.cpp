// The targets with effects over time or on the world: the earthquake, light
// parameters and the subtitle.

#include "game/entity/EntityEventDefs.h"
#include "game/commands/SpawnCommands.h"
#include "game/GameLocal.h"
#include "game/world/Light.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/player/Player.h"
#include "game/specific/targets/GameTargets.h"
#include "ui/UserInterface.h"

ZK_CLASS_DECLARATION(zkTarget, wqTarget_Earthquake)
    ZK_EVENT(EV_Activate, wqTarget_Earthquake::Event_Activate)
    ZK_EVENT(EV_WqTurnOff, wqTarget_Earthquake::Event_TurnOff)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTarget, wqTarget_SetLightParm)
    ZK_EVENT(EV_Activate, wqTarget_SetLightParm::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTarget, wqTarget_Subtitle)
    ZK_EVENT(EV_Activate, wqTarget_Subtitle::Event_Activate)
    ZK_EVENT(EV_WqTurnOff, wqTarget_Subtitle::Event_TurnOff)
ZK_END_CLASS

namespace {

constexpr int NO_INTERPOLATION = 0;
constexpr int DEFAULT_INTERPOLATION = 1;

// Boxes that only share a face count as touching: a max of 10 meets a min of 10.
bool BoundsTouch(const zkBounds& a, const zkBounds& b) {
    for (int i = 0; i < 3; i++) {
        if (a.max[i] < b.min[i] || b.max[i] < a.min[i]) {
            return false;
        }
    }
    return true;
}

// The game player in the client slot, null for an empty slot or another kind of entity.
wqPlayer* PlayerInSlot(int slot) {
    zkEntity* ent = gameLocal.entities[slot];
    return ent != nullptr && ent->IsType(wqPlayer::Type) ? static_cast<wqPlayer*>(ent) : nullptr;
}

}  // namespace

// ---- earthquake ----

void wqTarget_Earthquake::Spawn() {
    // Cut to whole milliseconds, not whole seconds: an earthquake of half a second still shakes.
    shakeTime = SecondsToMs(spawnArgs.GetFloat("shake_time", "0"));
    shakeSeverity = spawnArgs.GetFloat("shake_severity", "0");
    forceField.SetRandomTorque(shakeSeverity * TORQUE_PER_SEVERITY);
    const zkClipModel* own = GetPhysics()->GetClipModel();
    // The force field gets its own copy of the clip model. The target's model is then taken away,
    // so from here on the field's copy is what describes the volume, and Event_Activate reads the
    // bounds from it.
    zkClipModel* copy = own != nullptr ? new zkClipModel(own) : nullptr;
    if (copy == nullptr) {
        gameLocal.Error("wqTarget_Earthquake::Spawn:  Unable to spawn zkClipModel\n");
    }
    forceField.SetClipModel(copy);
    GetPhysics()->SetClipModel(nullptr, 1.0f, 0, true);
}

void wqTarget_Earthquake::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(shakeTime);
    savefile->WriteFloat(shakeSeverity);
    // The field's record carries its clip model.
    savefile->WriteEmbeddedObject(forceField);
}

void wqTarget_Earthquake::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(shakeTime);
    savefile->ReadFloat(shakeSeverity);
    savefile->ReadEmbeddedObject(forceField);
}

void wqTarget_Earthquake::Think() {
    // Event_Activate sets this flag and Event_TurnOff clears it, so the field is evaluated only
    // while the quake runs.
    if ((thinkFlags & THINK_GENERAL) != 0) {
        forceField.Evaluate(gameLocal.time);
    }
}

void wqTarget_Earthquake::Event_Activate(zkEntity*) {
    const zkClipModel* volume = forceField.GetClipModel();
    if (volume == nullptr) {
        return;
    }
    StartSound("snd_quake", SOUND_CHANNEL_BODY, 0, false, nullptr);
    zkBounds box;
    // The volume may be turned, and this is the upright box around it: a square 100 wide turned by
    // 45 degrees gives one about 141 wide, so a player near a corner can count as inside.
    box.FromTransformedBounds(volume->GetBounds(), volume->GetOrigin(), volume->GetAxis());
    for (int slot = 0; slot < gameLocal.numClients; slot++) {
        wqPlayer* player = PlayerInSlot(slot);
        if (player == nullptr || player->entityFlags.notarget) {
            continue;
        }
        if (BoundsTouch(player->GetPhysics()->GetAbsBounds(), box)) {
            // Interpolation is switched off for players in the volume when the quake starts, and
            // Event_TurnOff switches it back on.
            player->cameraInterpolator.SetInterpolationType(NO_INTERPOLATION);
        }
    }
    BecomeActive(THINK_GENERAL);
    // shakeTime is kept in milliseconds and the event takes seconds, so 500 becomes 0.5.
    PostEventSec(&EV_WqTurnOff, static_cast<float>(shakeTime) / 1000.0f);
}

void wqTarget_Earthquake::Event_TurnOff() {
    BecomeInactive(THINK_GENERAL);
    StopSound(SOUND_CHANNEL_BODY, false);
    // All client slots are reset, not just the players touched at the start: who they were is not
    // recorded, and they may have left the volume since.
    for (int slot = 0; slot < gameLocal.numClients; slot++) {
        if (wqPlayer* player = PlayerInSlot(slot)) {
            player->cameraInterpolator.SetInterpolationType(DEFAULT_INTERPOLATION);
        }
    }
}

// ---- light parameters ----

void wqTarget_SetLightParm::Event_Activate(zkEntity*) {
    const zkList<zkEntity*> live = LiveTargets();
    // The key is looked for first, so that the white fallback is not forced on the targets when
    // the entity names no colour.
    if (spawnArgs.FindKey("_color") != nullptr) {
        zkVec3 color(1.0f, 1.0f, 1.0f);
        spawnArgs.GetVector("_color", "1 1 1", color);
        for (int i = 0; i < live.Num(); i++) {
            live[i]->SetColor(color.x, color.y, color.z);
        }
    }
    const bool toggle = spawnArgs.GetInt("toggle", "0") != 0;
    for (int parm = 0; parm <= LAST_PARM; parm++) {
        const zkStr key = FormatTemp("shaderParm%d", parm);
        if (spawnArgs.FindKey(key.c_str()) == nullptr) {
            continue;
        }
        const float value = spawnArgs.GetFloat(key.c_str(), "0");
        for (int i = 0; i < live.Num(); i++) {
            // The colour above goes to every live target, the numbered parameters to lights alone.
            if (live[i]->IsType(zkLight::Type)) {
                static_cast<zkLight*>(live[i])->Event_SetLightParm(parm, value);
            }
        }
        // With toggle, the key itself stores what the next activation sends: a 1 is sent now and
        // rewritten as 0, then the 0 is sent and rewritten as 1. A value such as 0.5 stays as it
        // is. The rewrite waits until every light has had the present value.
        if (toggle && (value == 0.0f || value == 1.0f)) {
            spawnArgs.Set(key.c_str(), FormatTemp("%f", 1.0f - value));
        }
    }
}

// ---- subtitle ----

void wqTarget_Subtitle::Event_Activate(zkEntity*) {
    const int xpos = spawnArgs.GetInt("xpos", "0");
    const int ypos = spawnArgs.GetInt("ypos", "0");
    const bool centered = spawnArgs.GetInt("centered", "0") != 0;
    const zkStr text = spawnArgs.GetString("text_subtitle", "");
    const float duration = spawnArgs.GetFloat("duration", "0");
    zkPlayer* local = gameLocal.GetLocalPlayer();
    if (local == nullptr) {
        return;
    }
    if (zkUserInterface* hud = local->hud) {
        hud->SetStateInt("subtitlex", centered ? 0 : xpos);
        hud->SetStateInt("subtitley", ypos);
        hud->SetStateInt("subtitlecentered", centered ? 1 : 0);
        hud->SetStateString("subtitletext", text.c_str());
        // The new values have to be set and announced before the named event that shows them.
        hud->StateChanged(gameLocal.time);
        hud->HandleNamedEvent("DisplaySubtitle");
    }
    // A second subtitle keeps the line up for its own full duration.
    CancelEvents(&EV_WqTurnOff);
    PostEventSec(&EV_WqTurnOff, duration);
}

void wqTarget_Subtitle::Event_TurnOff() {
    // Player and HUD are looked up afresh, since either can be gone after the delay, and the event
    // is posted even when there was no HUD to begin with.
    zkPlayer* local = gameLocal.GetLocalPlayer();
    if (local != nullptr && local->hud != nullptr) {
        local->hud->HandleNamedEvent("RemoveSubtitle");
    }
}
