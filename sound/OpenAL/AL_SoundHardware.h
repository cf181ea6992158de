#ifndef SOUND_OPENAL_AL_SOUNDHARDWARE_H
#define SOUND_OPENAL_AL_SOUNDHARDWARE_H

// The output device, its context, one optional EFX reverb slot and the fixed
// pool of 96 voices. The pool, not OpenAL, sets the voice limit: the voices
// are built with the hardware object and never reallocated, and a voice's
// OpenAL source stays with it between sounds.

#include <AL/alc.h>

#include "sound/OpenAL/AL_SoundVoice.h"

class zkSoundHardware_OpenAL {
public:
    static constexpr int MAX_VOICES = 96;
    static constexpr int DEVICE_RETRY_MS = 1000;

    zkSoundHardware_OpenAL();
    zkSoundHardware_OpenAL(const zkSoundHardware_OpenAL&) = delete;
    zkSoundHardware_OpenAL& operator=(const zkSoundHardware_OpenAL&) = delete;
    ~zkSoundHardware_OpenAL();

    void Init();
    void ShutdownDevice();
    // Device retry, listener gain and draining voices; `anyMute` silences the listener.
    void ServiceFrame(bool anyMute);
    zkSoundVoice_OpenAL* AcquireVoice(zkSoundSample* leadin, zkSoundSample* loop);
    void ReleaseVoice(zkSoundVoice_OpenAL* voice);

    ALCdevice* Device() const { return device; }
    ALCcontext* Context() const { return context; }
    bool IsEfxEnabled() const { return efxEnabled; }
    unsigned int EffectSlot() const { return effectSlot; }
    int VoiceCount() const { return voiceCount; }
    int IdleCount() const { return idleCount; }
    int DrainingCount() const { return drainingCount; }
    // The hardware's context exists and is current.
    bool IsContextCurrent() const;

    // The "listDevices" report.
    static void ListDevices(ALCdevice* openDevice);

private:
    // False, with the device closed again, when no device could be opened.
    bool OpenDevice();
    void ReportNoDevice(const char* reason);
    ALCdevice* OpenRequestedDevice();
    void PrintVersionAndStrings(int& major, int& minor);
    void StoreActiveDeviceName();
    void SetupEfx(int major, int minor);
    bool CreateReverb();
    void DeleteReverb();

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    int lastRetryTime = 0;
    bool deviceMissing = false;
    bool efxEnabled = false;
    unsigned int effectSlot = 0;
    unsigned int effect = 0;
    int voiceCount = 0;
    zkSoundVoice_OpenAL voices[MAX_VOICES];
    int drainingCount = 0;
    zkSoundVoice_OpenAL* draining[MAX_VOICES] = {};
    int idleCount = 0;
    zkSoundVoice_OpenAL* idle[MAX_VOICES] = {};
};

// The hardware the samples' buffers belong to (the sound system's).
zkSoundHardware_OpenAL* SoundHardware();

#endif
