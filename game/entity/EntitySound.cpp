// Sounds of zkEntity: one emitter per entity, allocated by the first sound
// that starts, kept at the entity's sound origin.
//
// Starts and stops happen only on new frames: a network client that runs a
// game time again while predicting must not repeat them, so on such a
// frame they report success and do nothing.

#include "game/entity/Entity.h"

#include <cstring>

#include "baselib/math/Math.h"
#include "framework/DeclManager.h"
#include "game/GameLocal.h"
#include "game/net/NetworkState.h"
#include "sound/SoundEmitter.h"
#include "sound/SoundWorld.h"

namespace {

bool IsRepredictedFrame() { return !gameLocal.isNewClientFrame; }

// A "snd_" name that is no spawn key must name an existing shader.
bool NamesMissingShader(const char* name) {
    return zkStr::CompareNoCaseN(name, "snd_", 4) == 0 && declManager->FindSoundShader(name, false) == nullptr;
}

}  // namespace

bool zkEntity::GetSoundShaderName(const char* soundName, const char** shaderName) const {
    *shaderName = nullptr;
    if (soundName == nullptr || soundName[0] == '\0') {
        return false;
    }
    if (const zkDictPair* pair = spawnArgs.FindKey(soundName)) {
        *shaderName = pair->GetValue();
        return pair->GetValue()[0] != '\0';
    }
    if (NamesMissingShader(soundName)) {
        return false;
    }
    *shaderName = soundName;
    return true;
}

bool zkEntity::StartSound(const char* soundName, int channel, int soundShaderFlags, bool broadcast, int* length) {
    if (length != nullptr) {
        *length = 0;
    }
    const char* shaderName = nullptr;
    if (!GetSoundShaderName(soundName, &shaderName)) {
        return false;
    }
    if (IsRepredictedFrame()) {
        return true;
    }
    if (!TakeRepeatSlot(soundName)) {
        return false;
    }
    return StartSoundShader(declManager->FindSoundShader(shaderName, true), channel, soundShaderFlags, broadcast,
                            length);
}

bool zkEntity::TakeRepeatSlot(const char* soundName) {
    const float minDelay = spawnArgs.GetFloat(FormatTemp("min_%s", soundName), "0");
    if (minDelay <= 0.0f) {
        return true;
    }
    // Only a start on record holds the next one back: the game clock begins at 0, so a sound that never
    // played is not refused during the first seconds of a map.
    zkDict* repeatTimes = GetSoundRepeatTimes();
    const int lastStart = repeatTimes->GetInt(soundName, "-1");
    if (repeatTimes->FindKey(soundName) != nullptr &&
        static_cast<float>(lastStart) > static_cast<float>(gameLocal.time) - minDelay * MS_PER_SECOND) {
        return false;
    }
    repeatTimes->Set(soundName, FormatTemp("%i", gameLocal.time));
    return true;
}

// Clients hear the sound by the shader's number, which each of them may know under
// another one: the remap tells every client of it first. Only clients that can see
// the entity are told.
void zkEntity::BroadcastSoundStart(const zkSoundShader& shader, int channel) {
    uint8_t bytes[MAX_EVENT_PARAM_SIZE];
    zkBitMsg msg;
    msg.Init(bytes, sizeof(bytes));
    msg.WriteBits(gameLocal.ServerRemapDecl(-1, REMAPPED_DECL_SOUND, shader.GetIndex()), SOUND_INDEX_BITS);
    msg.WriteBits(channel, SOUND_CHANNEL_BITS);
    ServerSendEvent(EVENT_STARTSOUNDSHADER, &msg, false, -1, -1, true);
}

bool zkEntity::StartSoundShader(const zkSoundShader* shader, int channel, int soundShaderFlags, bool broadcast,
                                int* length) {
    if (length != nullptr) {
        *length = 0;
    }
    if (shader == nullptr) {
        return false;
    }
    if (IsRepredictedFrame()) {
        return true;
    }
    if (broadcast && gameLocal.isServer) {
        BroadcastSoundStart(*shader, channel);
    }
    float diversity = refSound.diversity;
    if (diversity < 0.0f) {
        diversity = gameLocal.RandomFraction();
    }
    if (refSound.referenceSound == nullptr) {
        refSound.referenceSound = gameSoundWorld->AllocSoundEmitter();
    }
    UpdateVisuals();
    UpdateSoundOrigin();
    UpdateDeformCallback();
    UpdateSoundOrigin();
    if (refSound.referenceSound == nullptr) {
        return false;
    }
    const int started = refSound.referenceSound->StartSound(shader, channel, diversity, soundShaderFlags, true);
    if (length != nullptr) {
        *length = started;
    }
    renderEntity.soundEmitter = refSound.referenceSound;
    return true;
}

void zkEntity::StopSound(int channel, bool broadcast) {
    if (IsRepredictedFrame()) {
        return;
    }
    if (broadcast && gameLocal.isServer) {
        uint8_t bytes[MAX_EVENT_PARAM_SIZE];
        zkBitMsg msg;
        msg.Init(bytes, sizeof(bytes));
        msg.WriteBits(channel, SOUND_CHANNEL_BITS);
        ServerSendEvent(EVENT_STOPSOUNDSHADER, &msg, false, -1, -1, false);
    }
    if (refSound.referenceSound != nullptr) {
        refSound.referenceSound->StopSound(channel);
    }
}

bool zkEntity::GetSoundOrigin(zkVec3& origin, zkMat3& axis) {
    if (physics->GetNumClipModels() < 1) {
        return false;
    }
    const zkBounds& bounds = physics->GetBounds(-1);
    origin = (bounds.min + bounds.max) * 0.5f;
    axis.Identity();
    return true;
}

void zkEntity::UpdateSoundOrigin() {
    if (refSound.referenceSound == nullptr) {
        return;
    }
    zkVec3 offset;
    zkMat3 offsetAxis;
    zkVec3 origin = physics->GetOrigin(0);
    if (GetSoundOrigin(offset, offsetAxis)) {
        origin += offset * offsetAxis;
    }
    refSound.origin = origin;
    refSound.referenceSound->UpdateEmitter(refSound.origin, refSound.listenerId, &refSound.parms);
}

void zkEntity::SetSoundVolume(float volume, int channel) {
    if (refSound.referenceSound == nullptr) {
        return;
    }
    soundParmsOverride_t fields;
    fields.parms.volume = LinearToDB(volume);
    fields.overrideVolume = true;
    refSound.referenceSound->ModifySoundFields(nullptr, channel, &fields);
}

void zkEntity::FreeSoundEmitter(bool immediate) {
    if (refSound.referenceSound == nullptr) {
        return;
    }
    refSound.referenceSound->Free(immediate);
    refSound.referenceSound = nullptr;
}
