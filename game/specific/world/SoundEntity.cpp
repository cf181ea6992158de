/*
 * Starts map sounds with per-playback variation and runs a lead-in, loop and lead-out on another
 * entity's channels. For wqSound, StartSoundShader either posts a delayed start or goes straight
 * to StartAtOnce, and the delayed event later joins the same path; subtitle and targets are timed
 * from the length that start reports. The controller keeps its owner as a handle and plays through
 * it, and on a client ReadFromSnapshot turns a change of the received state into the same
 * StartSound and StopSound calls.
 */
#include "game/specific/world/SoundEntity.h"

#include <algorithm>

#include "baselib/math/Math.h"
#include "baselib/message/BitMsgDelta.h"
#include "baselib/text/LangDict.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameLocal.h"
#include "game/world/Light.h"
#include "game/player/Player.h"
#include "game/gamesys/Utils.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/entity/GameEvents.h"
#include "sound/SoundEmitter.h"
#include "sound/SoundShader.h"
#include "sound/SoundWorld.h"
#include "ui/UserInterface.h"

ZK_CLASS_DECLARATION(zkSound, wqSound)
    ZK_EVENT(EV_PostSpawn, wqSound::Event_ResetTargetHandles)
    ZK_EVENT(EV_WqResetTargetHandles, wqSound::Event_ResetTargetHandles)
    ZK_EVENT(EV_WqSubtitleOff, wqSound::Event_SubtitleOff)
    ZK_EVENT(EV_WqStartDelayedSoundShader, wqSound::Event_StartDelayedSoundShader)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkClass, wqSoundLeadInController)
ZK_END_CLASS

namespace {

bool KeyIsSet(const zkDict& args, const char* key) { return args.GetInt(key, "0") != 0; }

// A value between the two keys, drawn with one draw of the game's generator.
float RandomBetween(const zkDict& args, const char* minKey, const char* maxKey) {
    const float low = args.GetFloat(minKey, "0");
    const float high = args.GetFloat(maxKey, "0");
    // With keys 2 and 6 and a draw of 0.25 the result is 2 + 0.25 * 4 = 3. A missing key counts as
    // 0.
    return low + gameLocal.RandomFraction() * (high - low);
}

// Null when there is no local player, so callers test the result before use.
zkUserInterface* LocalPlayerHud() {
    const zkPlayer* player = gameLocal.GetLocalPlayer();
    return player != nullptr ? player->hud : nullptr;
}

const zkSoundShader* FindShader(const char* name) {
    if (name == nullptr || name[0] == '\0') {
        return nullptr;
    }
    return declManager->FindSoundShader(name, true);
}

// The counterpart of FindShader: no shader becomes an empty name and an empty name becomes no
// shader, so "none" survives both a save and a posted event.
const char* ShaderName(const zkSoundShader* shader) { return shader != nullptr ? shader->GetName() : ""; }
}  // namespace

// --- wqSound ---

void wqSound::Spawn() { PostEventMS(&EV_PostSpawn, 0); }

void wqSound::Event_ResetTargetHandles() {
    if (refSound.referenceSound == nullptr && gameSoundWorld != nullptr) {
        refSound.referenceSound = gameSoundWorld->AllocSoundEmitter();
    }
    LinkTargetLights();
    for (int i = 0; i < targets.Num(); i++) {
        zkEntity* target = gameLocal.EntityForHandle(targets[i]);
        if (target == nullptr) {
            continue;
        }
        // The target gives up its own emitter before its render entity is pointed at this sound's.
        // The emitter is shared from then on, not copied.
        target->FreeSoundEmitter(true);
        target->renderEntity.soundEmitter = refSound.referenceSound;
        target->RefreshVisuals();
    }
}

zkVec3 wqSound::GetRandomPosition() const {
    if (!KeyIsSet(spawnArgs, "s_useRandomPosition")) {
        return vec3Zero;
    }
    const float distance = RandomBetween(spawnArgs, "s_minRadius", "s_maxRadius");
    return wqUtils::RandomVector() * distance;
}

bool wqSound::GetRandomVolume(float& volume) const {
    if (!KeyIsSet(spawnArgs, "s_useRandomVolume")) {
        return false;
    }
    // The keys are whole decibels. For -20 and 0 with a draw of 0.5 the level is -10 dB, a linear
    // volume of about 0.32.
    const float low = static_cast<float>(spawnArgs.GetInt("s_minVolume", "0"));
    const float high = static_cast<float>(spawnArgs.GetInt("s_maxVolume", "0"));
    volume = DBToLinear(low + gameLocal.RandomFraction() * (high - low));
    return true;
}

float wqSound::GetChannelAmplitude(int channel) const {
    zkSoundEmitter* emitter = refSound.referenceSound;
    if (emitter == nullptr || !emitter->CurrentlyPlaying(channel)) {
        return 0.0f;
    }
    return emitter->CurrentChannelAmplitude(channel);
}

bool wqSound::StartSoundShader(const zkSoundShader* shader, int channel, int soundShaderFlags, bool broadcast,
                               int* length) {
    // Drawn once per request, before the delay is considered; the delayed event does not draw
    // again, so the sound starts at the offset chosen here.
    randomOffset = GetRandomPosition();
    if (KeyIsSet(spawnArgs, "s_useRandomDelay")) {
        // A new request replaces one still waiting, so at most one delayed start is pending.
        CancelEvents(&EV_WqStartDelayedSoundShader);
        const float delay = RandomBetween(spawnArgs, "s_minDelay", "s_maxDelay");
        // The shader travels by name and is looked up again when the event fires. True is returned
        // although nothing plays yet, with a length of 0 because the real one is not known.
        PostEventSec(&EV_WqStartDelayedSoundShader, delay, ShaderName(shader), channel, soundShaderFlags,
                     broadcast ? 1 : 0);
        if (length != nullptr) {
            *length = 0;
        }
        return true;
    }
    int started = 0;
    const bool result = StartAtOnce(shader, channel, soundShaderFlags, broadcast, &started);
    if (length != nullptr) {
        *length = started;
        // Targets are scheduled only for a caller that asks for the length.
        ScheduleTargets(started);
    }
    return result;
}

bool wqSound::StartAtOnce(const zkSoundShader* shader, int channel, int soundShaderFlags, bool broadcast,
                          int* length) {
    // An immediate start overrides a waiting one, which would otherwise cut in later on its
    // channel. The length pointer must not be null here, as it is read for the subtitle; both
    // callers pass a local.
    CancelEvents(&EV_WqStartDelayedSoundShader);
    zkEntity::StopSound(channel, broadcast);
    const bool started = zkEntity::StartSoundShader(shader, channel, soundShaderFlags, broadcast, length);
    if (started) {
        ShowSubtitle(*length);
    }
    float volume = 1.0f;
    if (GetRandomVolume(volume)) {
        SetSoundVolume(volume, channel);
    }
    return started;
}

void wqSound::ShowSubtitle(int lengthMs) {
    const zkDictPair* subtitle = spawnArgs.FindKey("subtitle");
    zkUserInterface* hud = LocalPlayerHud();
    // A sound that reports no length gets no subtitle, since the event that removes the line is
    // timed by that length.
    if (subtitle == nullptr || hud == nullptr || lengthMs <= 0) {
        return;
    }
    hud->SetStateInt("subtitlefadetime", 0);
    hud->SetStateInt("subtitlex", 0);
    hud->SetStateInt("subtitley", SUBTITLE_Y);
    hud->SetStateInt("subtitlecentered", 1);
    hud->SetStateString("subtitletext", common->GetLanguageDict().GetString(subtitle->GetValue()));
    hud->StateChanged(gameLocal.time, false);
    hud->HandleNamedEvent("DisplaySubtitle");
    PostEventMS(&EV_WqSubtitleOff, lengthMs);
}

void wqSound::ScheduleTargets(int lengthMs) {
    if (targets.Num() == 0 || !KeyIsSet(spawnArgs, "trigger_targets")) {
        return;
    }
    // A "target_delay" of 0.5 and a sound of 2500 ms give 3.0 seconds. A negative delay fires the
    // targets before the sound ends, and -4 would give -1.5, which is raised to 0.
    const float afterSec = spawnArgs.GetFloat("target_delay", "0") + static_cast<float>(lengthMs) / 1000.0f;
    const float delay = std::max(0.0f, afterSec);
    PostEventSec(&EV_ActivateTargets, delay, static_cast<zkEntity*>(this));
}

void wqSound::StopSound(int channel, bool broadcast) {
    // A sound stopped during its random delay must not begin afterwards.
    CancelEvents(&EV_WqStartDelayedSoundShader);
    zkEntity::StopSound(channel, broadcast);
}

bool wqSound::GetSoundOrigin(zkVec3& origin, zkMat3& axis) {
    // Hands out the stored offset and draws nothing, so repeated queries during one playback
    // agree.
    origin = randomOffset;
    axis.Identity();
    return true;
}

void wqSound::Event_SubtitleOff() {
    if (zkUserInterface* hud = LocalPlayerHud(); hud != nullptr) {
        hud->HandleNamedEvent("RemoveSubtitleInstant");
    }
}

void wqSound::Event_StartDelayedSoundShader(const char* shaderName, int channel, int soundShaderFlags,
                                            int broadcast) {
    int length = 0;
    StartAtOnce(FindShader(shaderName), channel, soundShaderFlags, broadcast != 0, &length);
    // Its length is known only now: the targets follow the delayed sound as they follow one started at once,
    // or a map sequence driven by a sound with a random delay would stop here.
    ScheduleTargets(length);
}

void wqSound::Save(zkSaveGame* savefile) const { savefile->WriteVec3(randomOffset); }

void wqSound::Restore(zkRestoreGame* savefile) {
    savefile->ReadVec3(randomOffset);
    LinkTargetLights();
}

// A light keeps no save of its link to this sound; the slots are restored
// before any object, so the link is made again here, whatever order the
// light itself is restored in.
void wqSound::LinkTargetLights() {
    for (int i = 0; i < targets.Num(); i++) {
        zkEntity* target = gameLocal.EntityForHandle(targets[i]);
        if (target != nullptr && target->IsType(zkLight::Type)) {
            static_cast<zkLight*>(target)->LinkSoundEntity(this);
        }
    }
}

// --- wqSoundLeadInController ---

void wqSoundLeadInController::SetLeadIn(const char* shaderName) { leadIn = FindShader(shaderName); }

void wqSoundLeadInController::SetLoop(const char* shaderName) { loop = FindShader(shaderName); }

void wqSoundLeadInController::SetLeadOut(const char* shaderName) { leadOut = FindShader(shaderName); }

// Held as a handle, so an owner that has been removed resolves to null and the start and stop
// calls do nothing.
void wqSoundLeadInController::SetOwner(zkEntity* entity) { owner = gameLocal.HandleOf(entity); }

zkEntity* wqSoundLeadInController::Owner() const { return gameLocal.EntityForHandle(owner); }

void wqSoundLeadInController::PlayPart(zkEntity* ownerEntity, const zkSoundShader* shader, int partChannel,
                                       bool broadcast) {
    int length = 0;
    ownerEntity->StartSoundShader(shader, partChannel, 0, broadcast, &length);
    // Lead-in and lead-out share these two times, so they describe whichever part started last.
    startTime = gameLocal.time;
    endTime = gameLocal.time + length;
}

int wqSoundLeadInController::StartSound(int newChannel, int newLoopChannel, bool broadcast) {
    zkEntity* ownerEntity = Owner();
    if (ownerEntity == nullptr) {
        return 0;
    }
    if (loop != nullptr) {
        ownerEntity->StopSound(newLoopChannel, broadcast);
    }
    // The lead-out plays on the same channel as the lead-in, so one left from the last switch-off
    // is silenced before the new start.
    if (leadOut != nullptr) {
        ownerEntity->StopSound(newChannel, broadcast);
    }
    if (leadIn != nullptr) {
        PlayPart(ownerEntity, leadIn, newChannel, broadcast);
    }
    // The loop starts together with the lead-in, on its own channel, and does not wait for it to
    // end. The client filter applies to the loop alone.
    if ((loopClient == -1 || loopClient == gameLocal.localClientNum) && loop != nullptr) {
        ownerEntity->StartSoundShader(loop, newLoopChannel, 0, broadcast, nullptr);
    }
    channel = newChannel;
    loopChannel = newLoopChannel;
    playing = true;
    // A 1200 ms lead-in started at 5000 sets the end to 6200 and returns 1200. Without a lead-in
    // the times may belong to an earlier lead-out, hence the test.
    return leadIn != nullptr ? endTime - startTime : 0;
}

void wqSoundLeadInController::StopSteps(zkEntity* ownerEntity, int stopChannel, int stopLoopChannel,
                                        bool broadcast) {
    // The lead-in is cut before the lead-out starts, because both use this channel; stopping it
    // afterwards would silence the lead-out.
    if (leadIn != nullptr) {
        ownerEntity->StopSound(stopChannel, broadcast);
    }
    if (loop != nullptr) {
        ownerEntity->StopSound(stopLoopChannel, broadcast);
    }
    if (leadOut != nullptr) {
        PlayPart(ownerEntity, leadOut, stopChannel, broadcast);
    }
}

void wqSoundLeadInController::StopSound(int newChannel, int newLoopChannel, bool broadcast) {
    zkEntity* ownerEntity = Owner();
    if (ownerEntity == nullptr) {
        return;
    }
    StopSteps(ownerEntity, newChannel, newLoopChannel, broadcast);
    channel = newChannel;
    loopChannel = newLoopChannel;
    playing = false;
}

void wqSoundLeadInController::WriteToSnapshot(zkBitMsgDelta& msg) const {
    // The shaders and the loop client are not sent, so a client needs them set on its own side.
    // Fields and widths must match ReadFromSnapshot.
    msg.WriteBits(channel, zkEntity::SOUND_CHANNEL_BITS);
    msg.WriteBits(loopChannel, zkEntity::SOUND_CHANNEL_BITS);
    msg.WriteBits(owner, HANDLE_BITS);
    msg.WriteBits(playing ? 1 : 0, 1);
}

void wqSoundLeadInController::ReadFromSnapshot(zkBitMsgDelta& msg) {
    channel = msg.ReadBits(zkEntity::SOUND_CHANNEL_BITS);
    loopChannel = msg.ReadBits(zkEntity::SOUND_CHANNEL_BITS);
    const int newOwner = msg.ReadBits(HANDLE_BITS);
    if (newOwner != owner && gameLocal.EntityForHandle(newOwner) != nullptr) {
        owner = newOwner;
    }
    const bool nowPlaying = msg.ReadBits(1) != 0;
    // Sounds change only when the state flips, so repeated snapshots do not restart them. If the
    // owner does not resolve yet, StartSound leaves the flag false and the next snapshot tries
    // again.
    if (nowPlaying == playing) {
        return;
    }
    if (nowPlaying) {
        // Channels and owner were stored above because this call needs them. It does not
        // broadcast, as the client is only following the state it received.
        StartSound(channel, loopChannel, false);
    } else {
        StopSound(channel, loopChannel, false);
    }
}

void wqSoundLeadInController::Save(zkSaveGame* savefile) const {
    savefile->WriteString(ShaderName(leadIn));
    savefile->WriteString(ShaderName(loop));
    savefile->WriteString(ShaderName(leadOut));
    savefile->WriteInt(startTime);
    savefile->WriteInt(endTime);
    savefile->WriteInt(owner);
}

void wqSoundLeadInController::Restore(zkRestoreGame* savefile) {
    zkStr name;
    savefile->ReadString(name);
    // The shaders are saved by name, so each setter looks its shader up again; the reads must keep
    // the order lead-in, loop, lead-out.
    SetLeadIn(name.c_str());
    savefile->ReadString(name);
    SetLoop(name.c_str());
    savefile->ReadString(name);
    SetLeadOut(name.c_str());
    savefile->ReadInt(startTime);
    savefile->ReadInt(endTime);
    savefile->ReadInt(owner);
}
