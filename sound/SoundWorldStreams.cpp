// The save-game and demo streams of a sound world. A save game is the whole
// state written field by field and read back so that every sound continues
// where it was; a demo is that state once, then one record per change made
// to the world or its emitters while recording, replayed into another world.
//
// Save games are shared between players, so reading trusts no value: an
// emitter or channel count outside what a world can hold, or a number that
// is not finite (the mix would turn it into levels and ranks beyond any
// integer), is refused with a recoverable error before it reaches the world,
// and reading stops at the first short read.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "baselib/file/File.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "framework/files/DemoFile.h"
#include "sound/OpenAL/AL_SoundSample.h"
#include "sound/SoundWorldLocal.h"

namespace {

// Reads typed fields until the first short read; every later read does nothing.
class zkStreamReader {
public:
    explicit zkStreamReader(zkFile* file) : file(file) {}

    bool Ok() const { return ok; }
    // Every number read so far was finite.
    bool AllFinite() const { return finite; }
    int Int() {
        int value = 0;
        Check(file->ReadInt(value), sizeof(value));
        return value;
    }
    float Float() {
        float value = 0.0f;
        Check(file->ReadFloat(value), sizeof(value));
        NoteFinite(value);
        return value;
    }
    bool Bool() {
        bool value = false;
        Check(file->ReadBool(value), 1);
        return value;
    }
    zkVec3 Vec3() {
        zkVec3 value(0.0f, 0.0f, 0.0f);
        Check(file->ReadVec3(value), sizeof(value));
        NoteFinite(value);
        return value;
    }
    zkMat3 Mat3() {
        zkMat3 value(zkVec3(1, 0, 0), zkVec3(0, 1, 0), zkVec3(0, 0, 1));
        Check(file->ReadMat3(value), sizeof(value));
        for (int row = 0; row < 3; row++) {
            NoteFinite(value[row]);
        }
        return value;
    }
    // An empty string reads as 0 bytes, so only the length prefix is checked.
    zkStr String() {
        zkStr value;
        if (ok) {
            file->ReadString(value);
        }
        return value;
    }

private:
    void Check(int got, size_t wanted) {
        if (ok && got != static_cast<int>(wanted)) {
            ok = false;
        }
    }
    void NoteFinite(float value) { finite = finite && std::isfinite(value); }
    void NoteFinite(const zkVec3& value) {
        for (int i = 0; i < 3; i++) {
            NoteFinite(value[i]);
        }
    }

    zkFile* file;
    bool ok = true;
    bool finite = true;
};

// A record that read whole but holds a number that is not finite fails the load.
void RefuseNonFinite(const zkStreamReader& in, const char* reader) {
    if (!in.AllFinite()) {
        common->Error("zkSoundWorldLocal::%s: a stored number is not finite", reader);
    }
}

// Restored times are kept within this distance of 0, so that the differences
// the mix takes between them and the clock cannot overflow, whatever a
// hostile stream holds.
constexpr int64_t MAX_RESTORED_TIME = int64_t{1} << 30;

// The reader named in the load's refusals.
constexpr const char* SAVE_READER = "ReadFromSaveGame";

int ShiftTime(int64_t time, int64_t delta) {
    return static_cast<int>(std::clamp(time + delta, -MAX_RESTORED_TIME, MAX_RESTORED_TIME));
}

soundParms_t RestoreDefaults() {
    soundParms_t parms = ZeroSoundParms();
    parms.subtitleIndex = -1;
    parms.frequencyShift = 1.0f;
    parms.dryLevel = 1.0f;
    return parms;
}

void WriteStoredParms(zkFile* file, const soundParms_t& p) {
    file->WriteFloat(p.minDistance);
    file->WriteFloat(p.maxDistance);
    file->WriteFloat(p.volume);
    file->WriteFloat(p.shakes);
    file->WriteInt(p.soundShaderFlags);
    file->WriteInt(p.soundClass);
    file->WriteFloat(p.frequencyShift);
    file->WriteFloat(p.wetLevel);
    file->WriteFloat(p.dryLevel);
}

soundParms_t ReadStoredParms(zkStreamReader& in) {
    soundParms_t p = RestoreDefaults();
    p.minDistance = in.Float();
    p.maxDistance = in.Float();
    p.volume = in.Float();
    p.shakes = in.Float();
    p.soundShaderFlags = in.Int();
    p.soundClass = in.Int();
    p.frequencyShift = in.Float();
    p.wetLevel = in.Float();
    p.dryLevel = in.Float();
    return p;
}

// A demo does not carry the subtitle index either. Replayed as no override
// (0), the shaders' own subtitles show on playback as they did while
// recording; -1 would override them away for every sound the emitter starts.
soundParms_t ReadReplayedParms(zkStreamReader& in) {
    soundParms_t p = ReadStoredParms(in);
    p.subtitleIndex = 0;
    return p;
}

void WriteFade(zkFile* file, const classFade_t& fade) {
    file->WriteInt(fade.startTime);
    file->WriteInt(fade.endTime);
    file->WriteFloat(fade.startLevel);
    file->WriteFloat(fade.endLevel);
}

// Windows are not stored; a running fade keeps its place on the new clock.
classFade_t ReadFade(zkStreamReader& in, int delta) {
    classFade_t fade;
    fade.startTime = in.Int();
    fade.endTime = in.Int();
    fade.startLevel = in.Float();
    fade.endLevel = in.Float();
    if (fade.endTime > 0) {
        fade.startTime = ShiftTime(fade.startTime, delta);
        fade.endTime = ShiftTime(fade.endTime, delta);
    }
    return fade;
}

// The last entry that is the sample; else -2 - k for the first lead-in k that is; else -1.
int LeadinCode(const zkSoundShader* shader, const zkSoundSample* sample) {
    if (shader == nullptr || sample == nullptr) {
        return -1;
    }
    for (int i = shader->NumEntries() - 1; i >= 0; i--) {
        if (shader->Entry(i) == sample) {
            return i;
        }
    }
    for (int k = 0; k < shader->NumLeadins(); k++) {
        if (shader->Leadin(k) == sample) {
            return -2 - k;
        }
    }
    return -1;
}

int LoopCode(const zkSoundShader* shader, const zkSoundSample* sample) {
    if (shader == nullptr || sample == nullptr) {
        return -1;
    }
    for (int i = shader->NumEntries() - 1; i >= 0; i--) {
        if (shader->Entry(i) == sample) {
            return i;
        }
    }
    return -1;
}

zkSoundSample* LeadinForCode(const zkSoundShader* shader, int code) {
    if (shader == nullptr) {
        return nullptr;
    }
    if (code >= 0 && code < shader->NumEntries()) {
        return shader->Entry(code);
    }
    if (code <= -2 && -code - 2 < shader->NumLeadins()) {
        return shader->Leadin(-code - 2);
    }
    return nullptr;
}

}  // namespace

namespace {

void WriteEmitter(zkFile* file, const zkSoundEmitterLocal& emitter) {
    file->WriteBool(emitter.IsFreed());
    file->WriteVec3(emitter.Origin());
    file->WriteInt(emitter.ListenerId());
    WriteStoredParms(file, emitter.Parms());
    file->WriteInt(emitter.NumChannels());
    for (int c = 0; c < emitter.NumChannels(); c++) {
        const zkEmitterChannel* channel = emitter.Channel(c);
        file->WriteInt(channel->startTime);
        file->WriteInt(channel->endTime);
        file->WriteInt(channel->channelNumber);
        file->WriteBool(channel->allow);
        WriteStoredParms(file, channel->parms);
        WriteFade(file, channel->fade);
        file->WriteString(channel->shader != nullptr ? channel->shader->GetName() : "");
        file->WriteInt(LeadinCode(channel->shader, channel->leadin));
        file->WriteInt(LoopCode(channel->shader, channel->loop));
    }
}

// Reads one emitter into a newly allocated one; false at a short read.
bool ReadEmitter(zkSoundWorldLocal& world, zkStreamReader& in, int savedClock, int delta) {
    zkSoundEmitterLocal* emitter = static_cast<zkSoundEmitterLocal*>(world.AllocSoundEmitter());
    const bool wasFreed = in.Bool();
    const zkVec3 origin = in.Vec3();
    const int id = in.Int();
    const soundParms_t parms = ReadStoredParms(in);
    const int channelCount = in.Int();
    if (!in.Ok()) {
        return false;
    }
    RefuseNonFinite(in, SAVE_READER);
    emitter->UpdateEmitter(origin, id, &parms);
    if (wasFreed) {
        emitter->Free(false);
    }
    if (channelCount < 0 || channelCount > zkSoundEmitterLocal::MAX_CHANNELS) {
        common->Error("zkSoundWorldLocal::ReadFromSaveGame: channel count %i outside 0..%i", channelCount,
                      zkSoundEmitterLocal::MAX_CHANNELS);
        return false;
    }
    for (int c = 0; c < channelCount; c++) {
        zkEmitterChannel* channel = emitter->AttachChannel(world.TakeChannel());
        channel->startTime = in.Int();
        channel->endTime = in.Int();
        channel->channelNumber = in.Int();
        channel->allow = in.Bool();
        channel->parms = ReadStoredParms(in);
        channel->fade = ReadFade(in, delta);
        const zkStr name = in.String();
        const int leadinCode = in.Int();
        const int loopCode = in.Int();
        if (!in.Ok()) {
            // Without a lead-in the half-read channel is reaped at the next update.
            return false;
        }
        // Refused like a cut channel: without a lead-in it is reaped at the next update.
        RefuseNonFinite(in, SAVE_READER);
        channel->shader = name.Length() > 0 ? declManager->FindSoundShader(name.c_str(), true) : nullptr;
        channel->leadin = LeadinForCode(channel->shader, leadinCode);
        if (channel->leadin != nullptr) {
            if (loopCode >= 0 && loopCode < channel->shader->NumEntries()) {
                channel->loop = channel->shader->Entry(loopCode);
            } else if (channel->HasLoopFlag()) {
                channel->loop = channel->leadin;
            }
        }
        channel->startTime = ShiftTime(channel->startTime, delta);
        if (channel->endTime != 0) {
            channel->endTime =
                channel->endTime > savedClock ? ShiftTime(channel->endTime, delta) : CHANNEL_END_STOPPED;
        }
    }
    return true;
}

}  // namespace

void zkSoundWorldLocal::WriteToSaveGame(zkFile* file) {
    file->WriteInt(GetSoundTime());
    WriteFade(file, masterFade);
    for (const classFade_t& fade : classFades) {
        WriteFade(file, fade);
    }
    file->WriteFloat(pitchScale);
    file->WriteBool(voiceHalf);
    file->WriteMat3(listenerAxis);
    file->WriteVec3(listenerOrigin);
    file->WriteInt(listenerId);
    file->WriteInt(listenerArea);
    file->WriteFloat(shakeAmplitude);
    file->WriteInt(emitters.Num());
    for (int i = 1; i < emitters.Num(); i++) {
        WriteEmitter(file, *emitters[i]);
    }
}

void zkSoundWorldLocal::ReadFromSaveGame(zkFile* file) {
    zkStreamReader in(file);
    const int savedClock = in.Int();
    const int delta = ShiftTime(GetSoundTime(), -static_cast<int64_t>(savedClock));
    classFade_t savedMaster = ReadFade(in, delta);
    classFade_t savedClasses[SOUND_MAX_CLASSES];
    for (classFade_t& fade : savedClasses) {
        fade = ReadFade(in, delta);
    }
    const float savedPitch = in.Float();
    const bool savedVoiceHalf = in.Bool();
    const zkMat3 savedAxis = in.Mat3();
    const zkVec3 savedOrigin = in.Vec3();
    const int savedListenerId = in.Int();
    const int savedArea = in.Int();
    const float savedShake = in.Float();
    const int count = in.Int();
    if (!in.Ok()) {
        common->Warning("sound world: the saved state ends early");
        return;
    }
    RefuseNonFinite(in, SAVE_READER);
    if (count < 1 || count > MAX_SAVED_EMITTERS) {
        common->Error("zkSoundWorldLocal::ReadFromSaveGame: emitter count %i outside 1..%i", count,
                      MAX_SAVED_EMITTERS);
        return;
    }
    masterFade = savedMaster;
    std::copy(std::begin(savedClasses), std::end(savedClasses), std::begin(classFades));
    pitchScale = savedPitch;
    voiceHalf = savedVoiceHalf;
    listenerAxis = savedAxis;
    listenerOrigin = savedOrigin;
    listenerId = savedListenerId;
    listenerArea = savedArea;
    shakeAmplitude = savedShake;
    ClearAllSoundEmitters();
    for (int i = 1; i < count; i++) {
        if (!ReadEmitter(*this, in, savedClock, delta)) {
            common->Warning("sound world: the saved state ends early");
            return;
        }
    }
}


// --- Demo stream ---

namespace {

// Emitters a demo may ask the playback world to hold, like a saved world.
bool DemoEmitterIndexAllowed(int index) {
    return index >= 0 && index < zkSoundWorldLocal::MAX_SAVED_EMITTERS;
}

constexpr const char* DEMO_READER = "ProcessDemoCommand";

// A replayed record acts only when it read whole; one with a number that is not finite fails the playback.
bool DemoRecordWhole(const zkStreamReader& in) {
    if (!in.Ok()) {
        return false;
    }
    RefuseNonFinite(in, DEMO_READER);
    return true;
}

void WarnShortDemoRecord(int command) {
    common->Warning("sound world: demo record %i ends early", command);
}

}  // namespace

void zkSoundWorldLocal::StartWritingDemo(zkDemoFile* demo) {
    writeDemo = demo;
    if (zkDemoFile* out = BeginDemoRecord(SCMD_STATE)) {
        WriteToSaveGame(out);
    }
}

void zkSoundWorldLocal::StopWritingDemo() {
    writeDemo = nullptr;
}

zkDemoFile* zkSoundWorldLocal::BeginDemoRecord(demoCommand_t command) {
    if (writeDemo == nullptr) {
        return nullptr;
    }
    writeDemo->WriteInt(DEMO_SOUND_TOKEN);
    writeDemo->WriteInt(command);
    return writeDemo;
}

void zkSoundWorldLocal::WritePlayShaderToDemo(const zkSoundShader* shader) {
    if (zkDemoFile* out = BeginDemoRecord(SCMD_CACHE_SOUNDS)) {
        out->WriteInt(1);
        out->WriteHashString(shader->GetName());
    }
}

void zkSoundWorldLocal::DemoPlaceListener(const zkVec3& origin, const zkMat3& axis, int id) {
    if (zkDemoFile* out = BeginDemoRecord(SCMD_PLACE_LISTENER)) {
        out->WriteVec3(origin);
        out->WriteMat3(axis);
        out->WriteInt(id);
    }
}

void zkSoundWorldLocal::DemoAllocEmitter(int index) {
    if (zkDemoFile* out = BeginDemoRecord(SCMD_ALLOC_EMITTER)) {
        out->WriteInt(index);
    }
}

void zkSoundWorldLocal::DemoFreeEmitter(int index, bool immediate) {
    if (zkDemoFile* out = BeginDemoRecord(SCMD_FREE)) {
        out->WriteInt(index);
        out->WriteInt(immediate ? 1 : 0);
    }
}

void zkSoundWorldLocal::DemoUpdateEmitter(int index, const zkVec3& origin, int id, const soundParms_t& parms) {
    if (zkDemoFile* out = BeginDemoRecord(SCMD_UPDATE)) {
        out->WriteInt(index);
        out->WriteVec3(origin);
        out->WriteInt(id);
        WriteStoredParms(out, parms);
    }
}

void zkSoundWorldLocal::DemoStartSound(int index, const zkSoundShader* shader, int channel, float diversity,
                                       int extraFlags) {
    if (zkDemoFile* out = BeginDemoRecord(SCMD_START)) {
        out->WriteInt(index);
        out->WriteHashString(shader->GetName());
        out->WriteInt(channel);
        out->WriteFloat(diversity);
        out->WriteInt(extraFlags);
    }
}

void zkSoundWorldLocal::DemoModifySound(int index, int channel, const soundParms_t& parms) {
    if (zkDemoFile* out = BeginDemoRecord(SCMD_MODIFY)) {
        out->WriteInt(index);
        out->WriteInt(channel);
        WriteStoredParms(out, parms);
    }
}

void zkSoundWorldLocal::DemoStopSound(int index, int channel) {
    if (zkDemoFile* out = BeginDemoRecord(SCMD_STOP)) {
        out->WriteInt(index);
        out->WriteInt(channel);
    }
}

void zkSoundWorldLocal::DemoFadeSound(int index, int channel, float toDB, float overSeconds) {
    if (zkDemoFile* out = BeginDemoRecord(SCMD_FADE)) {
        out->WriteInt(index);
        out->WriteInt(channel);
        out->WriteFloat(toDB);
        out->WriteFloat(overSeconds);
    }
}

void zkSoundWorldLocal::ProcessDemoCommand(zkDemoFile* demo) {
    zkStreamReader in(demo);
    const int command = in.Int();
    if (!in.Ok() || command < SCMD_STATE || command > SCMD_CACHE_SOUNDS) {
        return;
    }
    switch (command) {
        case SCMD_STATE:
            ReadFromSaveGame(demo);
            UnPause();
            return;
        case SCMD_PLACE_LISTENER: {
            const zkVec3 origin = in.Vec3();
            const zkMat3 axis = in.Mat3();
            const int id = in.Int();
            if (!in.Ok()) {
                WarnShortDemoRecord(command);
                return;
            }
            RefuseNonFinite(in, DEMO_READER);
            PlaceListener(origin, axis, id);
            return;
        }
        case SCMD_ALLOC_EMITTER: {
            const int index = in.Int();
            if (!in.Ok()) {
                WarnShortDemoRecord(command);
                return;
            }
            if (!DemoEmitterIndexAllowed(index)) {
                common->Warning("sound world: demo emitter index %i outside 0..%i", index, MAX_SAVED_EMITTERS - 1);
                return;
            }
            while (emitters.Num() <= index) {
                AllocSoundEmitter();
            }
            return;
        }
        case SCMD_CACHE_SOUNDS: {
            const int count = in.Int();
            if (!in.Ok()) {
                WarnShortDemoRecord(command);
                return;
            }
            // Each name is read whatever the count claims, so a hostile count ends at the first failed read.
            for (int i = 0; i < count; i++) {
                declManager->FindSoundShader(demo->ReadHashString(), true);
            }
            return;
        }
        default:
            ReplayEmitterCommand(static_cast<demoCommand_t>(command), demo);
            return;
    }
}

void zkSoundWorldLocal::ReplayEmitterCommand(demoCommand_t command, zkDemoFile* demo) {
    zkStreamReader in(demo);
    const int index = in.Int();
    if (!in.Ok()) {
        WarnShortDemoRecord(command);
        return;
    }
    zkSoundEmitter* emitter = EmitterForIndex(index);
    switch (command) {
        case SCMD_FREE: {
            const int immediate = in.Int();
            if (DemoRecordWhole(in) && emitter != nullptr) {
                emitter->Free(immediate != 0);
            }
            break;
        }
        case SCMD_UPDATE: {
            const zkVec3 origin = in.Vec3();
            const int id = in.Int();
            const soundParms_t parms = ReadReplayedParms(in);
            if (DemoRecordWhole(in) && emitter != nullptr) {
                emitter->UpdateEmitter(origin, id, &parms);
            }
            break;
        }
        case SCMD_START: {
            const char* name = demo->ReadHashString();
            const int channel = in.Int();
            const float diversity = in.Float();
            const int extraFlags = in.Int();
            if (DemoRecordWhole(in) && emitter != nullptr) {
                emitter->StartSound(declManager->FindSoundShader(name, true), channel, diversity, extraFlags, true);
            }
            break;
        }
        case SCMD_MODIFY: {
            const int channel = in.Int();
            const soundParms_t parms = ReadReplayedParms(in);
            if (DemoRecordWhole(in) && emitter != nullptr) {
                emitter->ModifySound(channel, &parms);
            }
            break;
        }
        case SCMD_STOP: {
            const int channel = in.Int();
            if (DemoRecordWhole(in) && emitter != nullptr) {
                emitter->StopSound(channel);
            }
            break;
        }
        case SCMD_FADE: {
            const int channel = in.Int();
            const float toDB = in.Float();
            const float overSeconds = in.Float();
            if (DemoRecordWhole(in) && emitter != nullptr) {
                emitter->FadeSound(channel, toDB, overSeconds);
            }
            break;
        }
        default:
            break;
    }
    if (!in.Ok()) {
        WarnShortDemoRecord(command);
    }
}
