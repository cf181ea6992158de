/*
 * Swings models through an extrapolated rotation and runs earthquakes. Activating a shaker toggles
 * its swing. A quake's activation is one tremor: it fires the targets, starts the sound, opens the
 * shaking time and settles when the next tremor may come. While the shaking time lasts, thinking
 * pushes nearby things as strongly as the sound world shakes at the listener. A quake that runs by
 * itself posts its next activation with itself as activator, which is how it tells its own series
 * from an outside switch.
 */
#include "game/world/Shaking.h"

#include <algorithm>
#include <cmath>

#include "framework/DeclManager.h"
#include "game/GameLocal.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/motion/Extrapolate.h"
#include "game/specific/player/Player.h"
#include "renderer/material/Material.h"
#include "sound/SoundShader.h"
#include "sound/SoundWorld.h"

ZK_CLASS_DECLARATION(zkEntity, zkShaking)
    ZK_EVENT(EV_Activate, zkShaking::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, zkEarthQuake)
    ZK_EVENT(EV_Activate, zkEarthQuake::Event_Activate)
ZK_END_CLASS

namespace {

constexpr int SHAKE_CLIP_MASK = CONTENTS_SOLID | CONTENTS_FORCEFIELD;
// Start times run from 0 to 999 ms, so shakers started together need not swing in step.
constexpr int PHASE_RANGE = 1000;
const zkAngles ANGLES_ZERO(0.0f, 0.0f, 0.0f);

}  // namespace

// ---- shaking ----

void zkShaking::Spawn() {
    physicsObj.SetSelf(this);
    const zkClipModel* own = GetPhysics()->GetClipModel();
    // The clip model, origin and axis are taken from the old physics, so all of this has to happen
    // before SetPhysics makes GetPhysics return the new object.
    physicsObj.SetClipModel(own != nullptr ? new zkClipModel(own) : nullptr, 1.0f);
    physicsObj.SetOrigin(GetPhysics()->GetOrigin());
    physicsObj.SetAxis(GetPhysics()->GetAxis());
    physicsObj.SetClipMask(SHAKE_CLIP_MASK);
    SetPhysics(&physicsObj);
    active = false;
    if (spawnArgs.GetInt("start_off") == 0) {
        BeginShaking();
    }
}

// A quarter-period cosine speed that never stops swings the model about its
// spawn orientation once per period. The sine profile covers
// duration x sqrt(1/2) seconds at full speed per quarter swing, so the speed
// is scaled to make the swing's amplitude the "shake" angles themselves.
void zkShaking::BeginShaking() {
    active = true;
    const int phase = gameLocal.RandomInt() % PHASE_RANGE;
    zkVec3 shake(0.5f, 0.5f, 0.5f);
    spawnArgs.GetVector("shake", "0.5 0.5 0.5", shake);
    const int period = SecondsToMs(spawnArgs.GetFloat("period", "0.05"));
    // With the default period of 0.05 s this is 50 ms, and a quarter is 12 ms after truncation.
    // The swing then covers 0.012 x 0.7071 = 0.0085 s at full speed, the scale is about 118, and a
    // shake of 0.5 degrees needs about 59 degrees per second.
    const int duration = static_cast<int>(static_cast<float>(period) * 0.25f);
    const float swingSeconds = static_cast<float>(duration) * 0.001f * std::sqrt(0.5f);
    // A period below 4 ms truncates to a duration of 0; the scale of 1 avoids dividing by zero.
    const float speedScale = swingSeconds > 0.0f ? 1.0f / swingSeconds : 1.0f;
    physicsObj.SetAngularExtrapolation(EXTRAP_DECEL_SINE | EXTRAP_NO_STOP, phase, duration,
                                       GetPhysics()->GetAxis().ToAngles(),
                                       zkAngles(shake.x, shake.y, shake.z) * speedScale, ANGLES_ZERO);
}

void zkShaking::Event_Activate(zkEntity*) {
    if (!active) {
        BeginShaking();
        return;
    }
    active = false;
    // The present axis becomes the fixed base, so the model stops in the pose it has and does not
    // jump back.
    physicsObj.SetAngularExtrapolation(EXTRAP_NONE, 0, 0, GetPhysics()->GetAxis().ToAngles(), ANGLES_ZERO,
                                       ANGLES_ZERO);
}

void zkShaking::Save(zkSaveGame* savefile) const {
    savefile->WriteBool(active);
    savefile->WriteEmbeddedObject(physicsObj);
}

void zkShaking::Restore(zkRestoreGame* savefile) {
    savefile->ReadBool(active);
    savefile->ReadEmbeddedObject(physicsObj);
    // The physics object is a member of this entity, so the entity's pointer has to be aimed at it
    // again once it has been read.
    SetPhysicsPointer(&physicsObj);
}

// ---- tremor ----

void zkEarthQuake::Spawn() {
    nextTriggerTime = 0;
    shakeStopTime = 0;
    wait = spawnArgs.GetFloat("wait", "15");
    random = spawnArgs.GetFloat("random", "5");
    triggered = spawnArgs.GetInt("triggered") != 0;
    playerOriented = spawnArgs.GetInt("playerOriented") != 0;
    disabled = false;
    shakeTime = spawnArgs.GetFloat("shakeTime", "0");
    if (!triggered) {
        // The fallback here is 0, not the 15 used for the field: without a "wait" key the first
        // tremor comes at once and the later ones about 15 seconds apart.
        PostEventSec(&EV_Activate, spawnArgs.GetFloat("wait", "0"), static_cast<zkEntity*>(this));
    }
    BecomeInactive(THINK_GENERAL);
}

// With wait 15 and random 5, a draw of 0.5 gives 17.5 seconds. A spread larger than the wait can
// make the result negative, so callers must cope with that.
float zkEarthQuake::DrawDelay() const { return wait + gameLocal.RandomCentred() * random; }

void zkEarthQuake::Event_Activate(zkEntity* activator) {
    // Only triggered quakes set a next trigger time, which makes them deaf until it has passed. A
    // series' own activation that arrives while it is switched off is dropped and posts no
    // successor.
    if (nextTriggerTime > gameLocal.time || (disabled && activator == this)) {
        return;
    }
    zkPlayer* player = gameLocal.GetLocalPlayer();
    if (player == nullptr) {
        return;
    }
    nextTriggerTime = 0;
    // An outside activation switches a random series off or back on. Switching it
    // back on plays a tremor now, which schedules the next one below: a second
    // schedule here would run two series side by side, tremoring twice as often.
    if (!triggered && activator != this) {
        disabled = !disabled;
        if (disabled) {
            return;
        }
    }
    ActivateTargets(activator);
    const zkSoundShader* shader = declManager->FindSoundShader(spawnArgs.GetString("snd_quake", ""), true);
    // A player oriented quake plays its sound from the player, any other from its own place.
    zkEntity* source = playerOriented ? static_cast<zkEntity*>(player) : this;
    source->StartSoundShader(shader, SOUND_CHANNEL_ANY, SSF_GLOBAL, false, nullptr);
    if (shakeTime > 0.0f) {
        shakeStopTime = gameLocal.time + SecondsToMs(shakeTime);
        BecomeActive(THINK_GENERAL);
    }
    // With a positive wait the quake repeats. Otherwise it is used up after one tremor: it is
    // removed here if it has no shaking time, or by Think when the shaking ends.
    if (wait > 0.0f) {
        const float delay = DrawDelay();
        if (!triggered) {
            // A wait under a frame (or a spread that reaches below one) would tremor again
            // inside this frame, over and over: the next tremor waits for the next frame.
            PostEventSec(&EV_Activate, std::max(delay, GAME_FRAME_SECONDS), static_cast<zkEntity*>(this));
        } else {
            // A triggered quake posts nothing and only refuses activations for a while: at 10000
            // ms with a delay of 17.5 s, until 27500 ms. A negative delay leaves a time already
            // past, so it refuses none.
            nextTriggerTime = gameLocal.time + SecondsToMs(delay);
        }
    } else if (shakeTime == 0.0f) {
        PostEventMS(&EV_ImmediateRemove, 0);
    }
}

// The local player's eye, or the quake's own origin where no local player exists.
zkVec3 zkEarthQuake::ListenerPosition() const {
    const zkPlayer* player = gameLocal.GetLocalPlayer();
    return player != nullptr ? player->GetEyePosition() : GetPhysics()->GetOrigin();
}

void zkEarthQuake::Think() {
    if ((thinkFlags & THINK_GENERAL) != 0) {
        // The comparison is strict, so a frame exactly at the stop time still shakes.
        if (shakeStopTime < gameLocal.time) {
            BecomeInactive(THINK_GENERAL);
            if (wait <= 0.0f) {
                PostEventMS(&EV_ImmediateRemove, 0);
            }
            return;
        }
        const float shakeVolume =
            gameSoundWorld != nullptr ? gameSoundWorld->CurrentShakeAmplitudeAt(gameLocal.time, ListenerPosition())
                                      : 0.0f;
        // The push is centred on the quake, but its strength comes from the amplitude at the
        // listener: half the amplitude gives half the push, and without a sound world it is zero.
        gameLocal.RadiusPush(GetPhysics()->GetOrigin(), PUSH_RADIUS, PUSH_AT_FULL_SHAKE * shakeVolume, this, this,
                             1.0f, true);
    }
    BecomeInactive(THINK_PRESENT);
}

void zkEarthQuake::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(nextTriggerTime);
    savefile->WriteInt(shakeStopTime);
    savefile->WriteFloat(wait);
    savefile->WriteFloat(random);
    savefile->WriteBool(triggered);
    savefile->WriteBool(playerOriented);
    savefile->WriteBool(disabled);
    savefile->WriteFloat(shakeTime);
}

void zkEarthQuake::Restore(zkRestoreGame* savefile) {
    savefile->ReadInt(nextTriggerTime);
    savefile->ReadInt(shakeStopTime);
    savefile->ReadFloat(wait);
    savefile->ReadFloat(random);
    savefile->ReadBool(triggered);
    savefile->ReadBool(playerOriented);
    savefile->ReadBool(disabled);
    savefile->ReadFloat(shakeTime);
    // Whether the quake was thinking is not among the values read here, so it is worked out from
    // the stop time. The game time must already be restored for this comparison to hold.
    if (shakeStopTime > gameLocal.time) {
        BecomeActive(THINK_GENERAL);
    }
}
