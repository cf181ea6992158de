/*
 * Plays an entity's sound on demand or, when waitDelay is positive, as a repeater with a jittered
 * period. PostTimer queues one timer event; Event_Timer starts the sound and posts the next, so
 * the chain feeds itself until StopTimer cancels it. The timerRunning flag tells whether that
 * chain is live, and the paths that may meet a running chain cancel its pending event before
 * posting a new one. Spawn and a change of spawn arguments share ReadDelays, which must run before
 * either decides on a timer.
 */
#include "game/world/Speaker.h"

#include <algorithm>

#include "framework/Common.h"
#include "game/entity/EntitySpawnKeys.h"
#include "game/GameLocal.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"

const zkEventDef EV_Speaker_On("On", nullptr);
const zkEventDef EV_Speaker_Off("Off", nullptr);
const zkEventDef EV_Speaker_Timer("<timer>", nullptr);

ZK_CLASS_DECLARATION(zkEntity, zkSound)
    ZK_EVENT(EV_Activate, zkSound::Event_Activate)
    ZK_EVENT(EV_Speaker_On, zkSound::Event_On)
    ZK_EVENT(EV_Speaker_Off, zkSound::Event_Off)
    ZK_EVENT(EV_Speaker_Timer, zkSound::Event_Timer)
ZK_END_CLASS

namespace {

constexpr float JITTER_MARGIN = 0.001f;

}  // namespace

void zkSound::Spawn() {
    spawnArgs.GetVector("move", "0 0 0", shakeMove);
    zkVec3 rotate(0.0f, 0.0f, 0.0f);
    spawnArgs.GetVector("rotate", "0 0 0", rotate);
    shakeTurn = zkAngles(rotate.x, rotate.y, rotate.z);
    ReadDelays();
    previousVolume = 0.0f;
    if (shakeTurn != zkAngles(0.0f, 0.0f, 0.0f) || shakeMove != zkVec3(0.0f, 0.0f, 0.0f)) {
        BecomeActive(THINK_GENERAL);
    }
    if (!refSound.waitfortrigger && waitDelay > 0.0f) {
        timerRunning = true;
        PostTimer();
    } else {
        timerRunning = false;
    }
}

void zkSound::ReadDelays() {
    randomDelay = spawnArgs.GetFloat("random", "0");
    // A wait that is not positive plays the sound without a timer; any other is a period.
    waitDelay = spawnArgs.GetFloat("wait", "0");
    if (waitDelay > 0.0f) {
        waitDelay = SpawnPeriod("wait", "0");
    }
    // A jitter that is not a number is not below the wait either: it would make every delay one too.
    if (waitDelay > 0.0f && !(randomDelay < waitDelay)) {
        // The jitter is kept just under the wait: a wait of 2 with a random of 5 gives a random of
        // 1.999.
        randomDelay = waitDelay - JITTER_MARGIN;
        gameLocal.Warning("speaker '%s' at (%s) has random >= wait", GetName(),
                          GetPhysics()->GetOrigin().ToString(0));
    }
}

// The order of the fields is the format; Restore reads the same sequence, so a field must be added
// to both at the same place.
void zkSound::Save(zkSaveGame* savefile) const {
    savefile->WriteFloat(previousVolume);
    savefile->WriteFloat(volume);
    savefile->WriteFloat(randomDelay);
    savefile->WriteFloat(waitDelay);
    savefile->WriteBool(timerRunning);
    savefile->WriteVec3(shakeMove);
    savefile->WriteAngles(shakeTurn);
    savefile->WriteInt(playEndTime);
}

void zkSound::Restore(zkRestoreGame* savefile) {
    savefile->ReadFloat(previousVolume);
    savefile->ReadFloat(volume);
    savefile->ReadFloat(randomDelay);
    savefile->ReadFloat(waitDelay);
    savefile->ReadBool(timerRunning);
    savefile->ReadVec3(shakeMove);
    savefile->ReadAngles(shakeTurn);
    savefile->ReadInt(playEndTime);
}

void zkSound::StartSpeaker() {
    // Stays 0 if no length is reported, and playEndTime is then already reached. A 1500 ms sound
    // started at 10000 ends at 11500.
    int length = 0;
    StartSoundShader(refSound.shader, SOUND_CHANNEL_ANY, refSound.parms.soundShaderFlags, true, &length);
    playEndTime = gameLocal.time + length;
}

void zkSound::StopSpeaker() {
    StopSound(SOUND_CHANNEL_ANY, true);
    playEndTime = 0;
}

// The spread may bring the next start under a frame; it still waits for the next one.
void zkSound::PostTimer() {
    PostEventSec(&EV_Speaker_Timer, std::max(waitDelay + gameLocal.RandomCentred() * randomDelay, GAME_FRAME_SECONDS));
}

// Leaves a sound that is already playing alone; only further repeats are cancelled.
void zkSound::StopTimer() {
    timerRunning = false;
    CancelEvents(&EV_Speaker_Timer);
}

bool zkSound::EmitterPlaying() const {
    zkSoundEmitter* emitter = GetSoundEmitter();
    return emitter != nullptr && emitter->CurrentlyPlaying(SOUND_CHANNEL_ANY);
}

void zkSound::Event_Activate(zkEntity*) {
    // A repeater toggles its timer, and starting it plays the sound at once rather than after the
    // first wait.
    if (waitDelay > 0.0f) {
        if (timerRunning) {
            StopTimer();
        } else {
            timerRunning = true;
            StartSpeaker();
            PostTimer();
        }
        return;
    }
    // Multiplayer goes by the end time set in StartSpeaker; otherwise the emitter itself is asked.
    const bool playing = gameLocal.isMultiplayer
                             ? GetSoundEmitter() != nullptr && gameLocal.time < playEndTime
                             : EmitterPlaying();
    if (playing) {
        StopSpeaker();
    } else {
        StartSpeaker();
    }
}

void zkSound::Event_Timer() {
    StartSpeaker();
    PostTimer();
}

void zkSound::Event_On() {
    if (waitDelay > 0.0f) {
        timerRunning = true;
        // The timer starts over: "On" for a running repeater must not add a second chain of
        // timers, each posting the next, that would repeat the sound twice as often from then on.
        CancelEvents(&EV_Speaker_Timer);
        PostTimer();
    }
    StartSpeaker();
}

// Unlike activating a running repeater, this also silences the current sound.
void zkSound::Event_Off() {
    if (timerRunning) {
        StopTimer();
    }
    StopSpeaker();
}

void zkSound::OpenEditor() { common->ReservedHook9(TOOL_FLAG_SOUND, &spawnArgs); }

void zkSound::Think() {
    RunPhysics();
    BecomeInactive(THINK_PRESENT);
}

void zkSound::ApplyChangeableSpawnArgs(const zkDict* args) {
    zkEntity::ApplyChangeableSpawnArgs(args);
    if (args == nullptr) {
        return;
    }
    FreeSoundEmitter(true);
    // Merges into the stored arguments: keys absent from args keep their values.
    for (int i = 0; i < args->GetNumPairs(); i++) {
        spawnArgs.Set(args->GetPair(i)->GetKey(), args->GetPair(i)->GetValue());
    }
    // Held across the refill of refSound and then put back, so the speaker keeps the emitter
    // pointer it had at this point.
    zkSoundEmitter* emitter = refSound.referenceSound;
    ::SpawnArgsToRefSound(spawnArgs, refSound);
    refSound.referenceSound = emitter;
    zkVec3 offset;
    zkMat3 axis;
    refSound.origin = GetPhysics()->GetOrigin();
    if (GetSoundOrigin(offset, axis)) {
        refSound.origin += offset * axis;
    }
    ReadDelays();
    if (refSound.waitfortrigger) {
        return;
    }
    // The new period starts from now: the old sound and the pending event are dropped, so the
    // sound is next heard after a full delay.
    if (waitDelay > 0.0f) {
        timerRunning = true;
        StopSpeaker();
        CancelEvents(&EV_Speaker_Timer);
        PostTimer();
    } else if (!EmitterPlaying()) {
        StartSpeaker();
        timerRunning = false;
    }
}
