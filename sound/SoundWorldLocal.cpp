// Sound worlds: emitter and channel pools, the clock, pausing, class fades
// and the local emitter.

#include "sound/SoundWorldLocal.h"

#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "sound/RenderWorldSoundAreas.h"
#include "sound/SoundCVars.h"
#include "sound/SoundSystemLocal.h"
#include "sound/Decibels.h"

// Keeps the world's emitters in one list whose slot 0 is the local emitter, allocated first on
// construction and again after a clear. Emitter and channel records come from free-list pools and
// are reused without being rebuilt, so they are set up after Take and reset, or stripped of their
// voice, before Give. World time is the system clock less timeOffset; pausing, unpausing and
// skipping ahead change only what that subtraction yields, and the class and unpause fades are
// ramped on the result.
template <class T>
T* zkSoundWorldLocal::pool_t<T>::Take() {
    if (freeList.empty()) {
        blocks.push_back(std::make_unique<T[]>(POOL_BLOCK));
        T* block = blocks.back().get();
        // Pushed from last to first, so pop_back hands out block[0] first. Each block is its own
        // array, so later growth never moves a record already handed out.
        for (int i = POOL_BLOCK - 1; i >= 0; i--) {
            freeList.push_back(&block[i]);
        }
    }
    T* record = freeList.back();
    freeList.pop_back();
    used++;
    return record;
}

template <class T>
void zkSoundWorldLocal::pool_t<T>::Give(T* record) {
    // A record must be given back once only; listed twice, it would be handed to two owners.
    freeList.push_back(record);
    used--;
}

zkSoundWorldLocal::zkSoundWorldLocal(zkRenderWorld* renderWorld) : renderWorld(renderWorld) {
    if (renderWorld != nullptr) {
        renderWorldAreas = std::make_unique<zkRenderWorldSoundAreas>(renderWorld);
        areaSource = renderWorldAreas.get();
    }
    emitters.SetGranularity(EMITTER_GRANULARITY);
    AllocSoundEmitter();
    localEmitter = emitters[0];
}

zkSoundWorldLocal::~zkSoundWorldLocal() {
    // The demo may outlive the world; releasing the emitters records nothing.
    writeDemo = nullptr;
    soundSystemLocal.ForgetWorld(this);
    for (int i = 0; i < emitters.Num(); i++) {
        ReleaseEmitter(emitters[i]);
    }
    emitters.Clear();
}

// Paused at 5000 with an offset of 1000, the clock stays at 4000. Unpausing at 8000 raises the
// offset to 4000, so it continues from 4000 without a jump.
int zkSoundWorldLocal::GetSoundTime() const {
    return (paused ? pauseTime : soundSystemLocal.CurrentTimeMs()) - timeOffset;
}

zkEmitterChannel* zkSoundWorldLocal::TakeChannel() {
    zkEmitterChannel* channel = channelPool.Take();
    channel->Init();
    return channel;
}

void zkSoundWorldLocal::ReturnChannel(zkEmitterChannel* channel) {
    channel->DropVoice();
    channelPool.Give(channel);
}

void zkSoundWorldLocal::ReleaseEmitter(zkSoundEmitterLocal* emitter) {
    emitter->Reset();
    emitterPool.Give(emitter);
}

zkSoundEmitter* zkSoundWorldLocal::AllocSoundEmitter() {
    zkSoundEmitterLocal* emitter = emitterPool.Take();
    // The index is the emitter's place in the list; RemoveEmitterAt renumbers the emitter it moves
    // to keep this true.
    const int index = emitters.Append(emitter);
    emitter->Setup(index, this);
    return emitter;
}

int zkSoundWorldLocal::AllocSoundEmitterIndex() {
    return AllocSoundEmitter()->Index();
}

zkSoundEmitter* zkSoundWorldLocal::EmitterForIndex(int index) {
    // Slot 0, the local emitter, is not handed out: with five emitters the valid indexes are 1 to
    // 4.
    if (index < 1) {
        return nullptr;
    }
    if (index >= emitters.Num()) {
        common->Error("zkSoundWorldLocal::EmitterForIndex: %i >= %i", index, emitters.Num());
        return nullptr;
    }
    return emitters[index];
}

void zkSoundWorldLocal::StopAllSounds() {
    for (int i = 0; i < emitters.Num(); i++) {
        emitters[i]->Reset();
    }
}

void zkSoundWorldLocal::ClearAllSoundEmitters() {
    for (int i = 0; i < emitters.Num(); i++) {
        ReleaseEmitter(emitters[i]);
    }
    emitters.Clear();
    AllocSoundEmitter();
    localEmitter = emitters[0];
}

void zkSoundWorldLocal::FadeSoundClasses(int soundClass, float toDB, float overSeconds) {
    if (soundClass < 0 || soundClass >= SOUND_MAX_CLASSES) {
        common->Error("zkSoundWorldLocal::FadeSoundClasses: bad soundClass %i", soundClass);
        return;
    }
    classFades[soundClass].RampTo(toDB, SecondsToClockMs(overSeconds), GetSoundTime());
}

int zkSoundWorldLocal::PlayShaderDirectly(const char* name, int channel) {
    const zkSoundShader* shader = nullptr;
    if (name != nullptr && name[0] != '\0') {
        shader = declManager->FindSoundShader(name, true);
    }
    // An empty, null or unresolved name stops the channel instead of starting anything.
    if (shader == nullptr) {
        localEmitter->StopSound(channel);
        return 0;
    }
    const float diversity = SoundDiversityFromRandom(soundSystemLocal.NextRandom());
    return localEmitter->StartSound(shader, channel, diversity, SSF_GLOBAL, true);
}

void zkSoundWorldLocal::StartFadeIn() {
    unpauseFade.SetLevel(SOUND_SILENT_DB);
    unpauseFade.RampTo(0.0f, s_unpauseFadeInTime.GetInteger(), GetSoundTime());
}

void zkSoundWorldLocal::Pause() {
    if (paused) {
        return;
    }
    pauseTime = soundSystemLocal.CurrentTimeMs();
    paused = true;
}

void zkSoundWorldLocal::UnPause() {
    if (!paused) {
        return;
    }
    paused = false;
    timeOffset += soundSystemLocal.CurrentTimeMs() - pauseTime;
    // Must follow the two updates above, since the fade's start is read from the world clock.
    StartFadeIn();
}

void zkSoundWorldLocal::AdvanceTimeAndFadeIn(int msec) {
    // A smaller offset means a later clock: subtracting 500 moves world time 500 ms ahead.
    timeOffset -= msec;
    StartFadeIn();
}

void zkSoundWorldLocal::ReleaseVoices(const zkSoundSample_OpenAL* sample) {
    voiceReleasePasses++;
    for (int i = 0; i < emitters.Num(); i++) {
        for (int c = 0; c < emitters[i]->NumChannels(); c++) {
            zkEmitterChannel* channel = emitters[i]->Channel(c);
            if (sample == nullptr || channel->leadin == sample || channel->loop == sample) {
                // Only the voice goes. The channel keeps its samples and start time, so a later
                // mix pass can obtain a new voice and resume at the elapsed time.
                channel->DropVoice();
            }
        }
    }
}
