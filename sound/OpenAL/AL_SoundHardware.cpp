/*
 * Opens a playback device and context, sets up an optional reverb slot and lends out voices from a
 * fixed pool. Init must succeed before a voice can be had, because it fills the idle list that
 * AcquireVoice takes from. A released voice goes to the draining list, and ServiceFrame moves it
 * back to idle once its source has stopped. While no device is open, ServiceFrame calls Init again
 * at intervals. ShutdownDevice empties the lists and releases sources, reverb, context and device
 * in that order.
 */
#include "sound/OpenAL/AL_SoundHardware.h"

#include <AL/al.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <cmath>
#include <cstring>
#include <strings.h>

#include "baselib/core/Lib.h"
#include "baselib/text/Str.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "sound/OpenAL/AL_Efx.h"
#include "sound/OpenAL/AL_SoundSample.h"
#include "sound/SoundCVars.h"
#include "sys/Sys.h"
#include "sound/Decibels.h"

namespace {

constexpr const char* HARDWARE_UNIT = "sound/OpenAL/AL_SoundHardware";

// A null device asks about the system as a whole, which is how the device lists are read before
// any device is open.
bool HasEnumerateAll(ALCdevice* device) {
    return alcIsExtensionPresent(device, "ALC_ENUMERATE_ALL_EXT") == ALC_TRUE;
}

// The playback device names: strings one after the other, ended by an empty one.
const ALCchar* DeviceList() {
    // The s_device setting and the numbers printed by ListDevices both count along this list, so
    // both must keep reading it from here.
    return alcGetString(nullptr, HasEnumerateAll(nullptr) ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER);
}

bool CheckALCError(ALCdevice* device, const char* unit, int line) {
    // ALC errors are kept apart from those of alGetError, and reading one clears it.
    const ALCenum error = alcGetError(device);
    if (error == ALC_NO_ERROR) {
        return false;
    }
    const char* text = alcGetString(device, error);
    common->Printf("ALC Error: %s (0x%x), @ %s %d\n", text != nullptr ? text : "", static_cast<unsigned>(error),
                   unit, line);
    return true;
}

// The device's name as the lists show it; empty when it has none.
const char* DeviceName(ALCdevice* device) {
    if (HasEnumerateAll(device)) {
        const char* name = alcGetString(device, ALC_ALL_DEVICES_SPECIFIER);
        // alcGetError also clears a failed query here, so the error does not show up at a later
        // CheckALCError. The plain device name is tried next.
        if (alcGetError(device) == ALC_NO_ERROR && name != nullptr && name[0] != '\0') {
            return name;
        }
    }
    const char* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    return name != nullptr ? name : "";
}

const char* ALText(ALenum which) {
    // alGetString can answer null, which neither %s nor strstr may be given.
    const char* text = alGetString(which);
    return text != nullptr ? text : "";
}

// Prints the ALC version of the device (or of the system without one); false on an ALC error.
bool PrintALCVersion(ALCdevice* device, const char* format, int& major, int& minor) {
    // Zeroed first, so a failed query leaves 0.0 and not stray values.
    major = 0;
    minor = 0;
    alcGetIntegerv(device, ALC_MAJOR_VERSION, 1, &major);
    alcGetIntegerv(device, ALC_MINOR_VERSION, 1, &minor);
    if (CheckALCError(device, HARDWARE_UNIT, __LINE__)) {
        return false;
    }
    common->Printf(format, major, minor);
    return true;
}

void PrintDeviceInfo(ALCdevice* device) {
    if (device != nullptr) {
        common->Printf("\n");
        common->Printf("** Info for device \"%s\" **\n", DeviceName(device));
    }
    // Without a device only the ALC version is printed, since the extension string belongs to a
    // current context.
    int major = 0;
    int minor = 0;
    PrintALCVersion(device, "ALC version: %d.%d\n", major, minor);
    if (device != nullptr) {
        // Ended with a line break, or the next line printed would join it.
        common->Printf("OpenAL extensions: %s\n", ALText(AL_EXTENSIONS));
        CheckALCError(device, HARDWARE_UNIT, __LINE__);
    }
}

void ListDevicesCommand(const zkCmdArgs&);

}  // namespace

zkSoundHardware_OpenAL::zkSoundHardware_OpenAL() {
    // The voices live inside this object and are never moved, so the pointer each one gets here
    // holds for its whole life.
    for (zkSoundVoice_OpenAL& voice : voices) {
        voice.SetHardware(this);
    }
}

zkSoundHardware_OpenAL::~zkSoundHardware_OpenAL() {
    if (device != nullptr) {
        ShutdownDevice();
    }
}

bool zkSoundHardware_OpenAL::IsContextCurrent() const {
    // Comparing with the current context matters because al calls act on whichever context is
    // current; the samples ask this before they create or delete buffers.
    return context != nullptr && alcGetCurrentContext() == context;
}

ALCdevice* zkSoundHardware_OpenAL::OpenRequestedDevice() {
    const int wanted = s_device.GetInteger();
    const ALCchar* entry = DeviceList();
    // Adding the length plus one steps over the terminator to the next name, and the empty name
    // ends the list. With "A", "B" and "C" the entries start at offsets 0, 2 and 4, so s_device 2
    // opens "C".
    for (int index = 0; entry != nullptr && entry[0] != '\0'; index++, entry += std::strlen(entry) + 1) {
        if (index != wanted) {
            continue;
        }
        common->Printf("requested device %d ('%s')... ", wanted, entry);
        ALCdevice* opened = alcOpenDevice(entry);
        if (opened == nullptr) {
            common->Warning("Failed to open requested OpenAL device %d ('%s'); falling back to default device.", wanted,
                            entry);
        }
        // Null from a failed open and null from an index past the list mean the same to
        // OpenDevice: go on to the default device.
        return opened;
    }
    common->Warning("Invalid s_device index %d; falling back to default OpenAL device.", wanted);
    return nullptr;
}

// Tries the device named in s_deviceName, then the one numbered by s_device when that is not
// negative, then the system default. Each step runs only while device is still null.
bool zkSoundHardware_OpenAL::OpenDevice() {
    const char* requestedName = s_deviceName.GetString();
    if (requestedName[0] != '\0') {
        device = alcOpenDevice(requestedName);
        if (device == nullptr) {
            common->Warning("OpenAL device '%s' unavailable, falling back to the default device.", requestedName);
        }
    }
    if (device == nullptr && s_device.GetInteger() >= 0) {
        device = OpenRequestedDevice();
    }
    if (device == nullptr) {
        device = alcOpenDevice(nullptr);
    }
    if (device == nullptr) {
        ReportNoDevice("zkSoundHardware_OpenAL::Init: alcOpenDevice() failed");
        return false;
    }
    context = alcCreateContext(device, nullptr);
    // On failure the context is destroyed before its device is closed, and both pointers go back
    // to null. ServiceFrame retries on a null device, so a half-open state would stop the retries.
    if (context == nullptr || alcMakeContextCurrent(context) != ALC_TRUE) {
        ReportNoDevice(
            FormatTemp("zkSoundHardware_OpenAL::Init: alcMakeContextCurrent( %p) failed", static_cast<void*>(context)));
        if (context != nullptr) {
            alcDestroyContext(context);
            context = nullptr;
        }
        alcCloseDevice(device);
        device = nullptr;
        return false;
    }
    // Clears the flag so that a later loss of sound is reported once again.
    deviceMissing = false;
    common->Printf("Done.\n");
    return true;
}

// A machine without sound output still runs, silent: the frame keeps trying
// the device, and only the first failure in a row is reported.
void zkSoundHardware_OpenAL::ReportNoDevice(const char* reason) {
    if (!deviceMissing) {
        common->Warning("%s: no sound until a device opens", reason);
    }
    deviceMissing = true;
}

void zkSoundHardware_OpenAL::Init() {
    cmdSystem->AddCommand("listDevices", ListDevicesCommand, 0, "Lists the connected sound devices");
    common->Printf("Setup OpenAL device and context... ");
    // Leaving here keeps the idle list empty, so AcquireVoice returns null and the game runs
    // silent.
    if (!OpenDevice()) {
        return;
    }
    int major = 0;
    int minor = 0;
    PrintVersionAndStrings(major, minor);
    StoreActiveDeviceName();
    SetupEfx(major, minor);
    voiceCount = MAX_VOICES;
    for (int i = 0; i < MAX_VOICES; i++) {
        // Puts the whole pool on the idle list, so Init must not run while voices are lent out.
        // ShutdownDevice or a missing device comes before it.
        idle[i] = &voices[i];
    }
    idleCount = MAX_VOICES;
    drainingCount = 0;
}

void zkSoundHardware_OpenAL::PrintVersionAndStrings(int& major, int& minor) {
    if (PrintALCVersion(device, "OpenAL ALC version: %d.%d\n", major, minor)) {
        // An old version is only warned about here; the numbers go on to SetupEfx, which refuses
        // EFX for it.
        if (major < 1 || (major == 1 && minor < 1)) {
            common->Warning("OpenAL runtime reports unsupported ALC version %d.%d (expected 1.1+).", major, minor);
        }
    } else {
        // An unreadable version forbids EFX like an old one.
        major = 0;
        minor = 0;
    }
    common->Printf("OpenAL vendor: %s\n", ALText(AL_VENDOR));
    common->Printf("OpenAL renderer: %s\n", ALText(AL_RENDERER));
    common->Printf("OpenAL version: %s\n", ALText(AL_VERSION));
    common->Printf("OpenAL extensions: %s\n", ALText(AL_EXTENSIONS));
}

void zkSoundHardware_OpenAL::StoreActiveDeviceName() {
    const char* name = DeviceName(device);
    if (name[0] == '\0') {
        return;
    }
    common->Printf("OpenAL active device: %s\n", name);
    // OpenDevice tries s_deviceName first, so the device that really opened becomes the first
    // choice of the next attempt. Names that differ only in case are left as set.
    if (strcasecmp(name, s_deviceName.GetString()) != 0) {
        s_deviceName.SetString(name);
    }
}

// Each test that fails leaves the reverb off and the dry sound working. The version comes from
// PrintVersionAndStrings, which must run first.
void zkSoundHardware_OpenAL::SetupEfx(int major, int minor) {
    effectSlot = 0;
    effect = 0;
    efxEnabled = false;
    if (!s_useEAXReverb.GetBool()) {
        return;
    }
    if (std::strstr(ALText(AL_VENDOR), "Creative") != nullptr &&
        std::strstr(ALText(AL_RENDERER), "Software") != nullptr) {
        common->Warning("OpenAL EFX disabled on Creative software renderer for compatibility.");
        return;
    }
    if (major < 1 || (major == 1 && minor < 1)) {
        common->Warning("OpenAL EFX requested, but the runtime OpenAL version is older than 1.1; wet send disabled.");
        return;
    }
    if (alcIsExtensionPresent(device, "ALC_EXT_EFX") != ALC_TRUE) {
        common->Warning("OpenAL EFX extension not reported by device; wet send disabled.");
        return;
    }
    // CreateReverb calls the entry points without testing them, so this check has to come before
    // it.
    if (!EfxEntryPoints().HasEffects()) {
        common->Warning("OpenAL EFX extension reported but required EFX entry points are missing; wet send disabled.");
        return;
    }
    if (CreateReverb()) {
        efxEnabled = true;
        common->Printf("OpenAL EFX reverb send enabled.\n");
        return;
    }
    // CreateReverb may stop halfway with an effect but no slot, or with both; DeleteReverb frees
    // whichever name is not 0.
    DeleteReverb();
    common->Warning("OpenAL EFX requested but unavailable; wet send disabled.");
}

bool zkSoundHardware_OpenAL::CreateReverb() {
    const zkEfxEntryPoints& efx = EfxEntryPoints();
    // Clears any older error, so that the next check speaks for alGenEffects alone.
    CheckALError(HARDWARE_UNIT, __LINE__);
    efx.alGenEffects(1, &effect);
    if (CheckALError(HARDWARE_UNIT, __LINE__)) {
        effect = 0;
        return false;
    }
    efx.alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
    // A driver may lack the EAX reverb, so this failure is not printed and the standard reverb is
    // tried. Only the second refusal counts as an error.
    if (alGetError() != AL_NO_ERROR) {
        efx.alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
        if (CheckALError(HARDWARE_UNIT, __LINE__)) {
            return false;
        }
    }
    efx.alGenAuxiliaryEffectSlots(1, &effectSlot);
    if (CheckALError(HARDWARE_UNIT, __LINE__)) {
        // Back to 0, so DeleteReverb does not try to delete a name that was never made.
        effectSlot = 0;
        return false;
    }
    efx.alAuxiliaryEffectSloti(effectSlot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(effect));
    return !CheckALError(HARDWARE_UNIT, __LINE__);
}

void zkSoundHardware_OpenAL::DeleteReverb() {
    const zkEfxEntryPoints& efx = EfxEntryPoints();
    if (effectSlot != 0 && efx.alAuxiliaryEffectSloti != nullptr && efx.alDeleteAuxiliaryEffectSlots != nullptr) {
        // The effect is detached and the slot deleted before the effect goes, so nothing still
        // refers to it when it is deleted.
        efx.alAuxiliaryEffectSloti(effectSlot, AL_EFFECTSLOT_EFFECT, AL_EFFECT_NULL);
        efx.alDeleteAuxiliaryEffectSlots(1, &effectSlot);
    }
    if (effect != 0 && efx.alDeleteEffects != nullptr) {
        efx.alDeleteEffects(1, &effect);
    }
    effectSlot = 0;
    effect = 0;
    efxEnabled = false;
}

// Sources go first, while the context is still current and before the slot they may feed is
// deleted. The context is then released and destroyed, and the device is closed last, because
// OpenAL refuses to close a device that still has a context.
void zkSoundHardware_OpenAL::ShutdownDevice() {
    for (zkSoundVoice_OpenAL& voice : voices) {
        voice.ReleaseSource();
    }
    voiceCount = 0;
    idleCount = 0;
    drainingCount = 0;
    if (context != nullptr) {
        DeleteReverb();
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        context = nullptr;
    }
    efxEnabled = false;
    if (device != nullptr) {
        alcCloseDevice(device);
        device = nullptr;
    }
}

void zkSoundHardware_OpenAL::ServiceFrame(bool anyMute) {
    if (device == nullptr) {
        const int now = zkLib::sys->GetMilliseconds();
        // At most one attempt per DEVICE_RETRY_MS. The time is stored before Init, so a failed
        // attempt also waits. Gain and voices are first serviced on the frame after a success.
        if (now - lastRetryTime > DEVICE_RETRY_MS) {
            lastRetryTime = now;
            Init();
        }
        return;
    }
    float listenerGain = 0.0f;
    const float dB = s_volume_dB.GetFloat();
    if (!anyMute && dB > SOUND_SILENT_DB) {
        // Every 6 dB doubles or halves the gain: -6 dB gives 0.5 and -12 dB gives 0.25. A level of
        // +6 dB would give 2 and is cut to 1. At -60 dB or below the gain stays exactly 0.
        listenerGain = std::fmin(std::fmax(std::exp2(dB / SOUND_DB_PER_DOUBLING), 0.0f), 1.0f);
    }
    alListenerf(AL_GAIN, listenerGain);
    for (zkSoundVoice_OpenAL& voice : voices) {
        voice.FollowLoop();
    }
    // Packs the list in place. If the second of three voices has stopped, it moves to idle and the
    // first and third end up at 0 and 1. The write index never passes the read index, so no unread
    // entry is lost.
    int kept = 0;
    for (int i = 0; i < drainingCount; i++) {
        zkSoundVoice_OpenAL* voice = draining[i];
        if (!voice->IsSourcePlaying() && idleCount < MAX_VOICES) {
            idle[idleCount++] = voice;
        } else {
            draining[kept++] = voice;
        }
    }
    drainingCount = kept;
}

zkSoundVoice_OpenAL* zkSoundHardware_OpenAL::AcquireVoice(zkSoundSample* leadin, zkSoundSample* loop) {
    if (leadin == nullptr) {
        return nullptr;
    }
    // Both parts play through one source, so tag and channel count must agree. Otherwise the loop
    // is dropped and the lead-in plays alone.
    if (loop != nullptr && (loop->waveFormat.formatTag != leadin->waveFormat.formatTag ||
                            loop->waveFormat.channels != leadin->waveFormat.channels)) {
        common->Warning("Leadin/looping format mismatch: %s & %s", leadin->name.c_str(), loop->name.c_str());
        loop = nullptr;
    }
    int chosen = -1;
    for (int i = 0; i < idleCount; i++) {
        if (idle[i]->IsSourcePlaying()) {
            continue;
        }
        chosen = i;
        // Prefers a voice that already has an OpenAL source, and stops at the first one. With
        // sources 0, 0 and 7 the choice moves from entry 0 to 1 to 2. If none has a source, the
        // last voice that is not playing is taken.
        if (idle[i]->Source() != 0) {
            break;
        }
    }
    if (chosen < 0) {
        return nullptr;
    }
    zkSoundVoice_OpenAL* voice = idle[chosen];
    voice->BindSamples(leadin, loop);
    // Closing the gap keeps the remaining voices in order; returned voices join at the end.
    for (int i = chosen; i + 1 < idleCount; i++) {
        idle[i] = idle[i + 1];
    }
    idleCount--;
    return voice;
}

void zkSoundHardware_OpenAL::ReleaseVoice(zkSoundVoice_OpenAL* voice) {
    // The voice is not idle yet: its source may still be playing after Halt, so it waits in the
    // draining list until ServiceFrame finds it stopped.
    voice->Halt();
    if (drainingCount < MAX_VOICES) {
        draining[drainingCount++] = voice;
    }
}

void zkSoundHardware_OpenAL::ListDevices(ALCdevice* openDevice) {
    common->Printf("Available playback devices:\n");
    const ALCchar* entry = DeviceList();
    int index = 0;
    for (; entry != nullptr && entry[0] != '\0'; index++, entry += std::strlen(entry) + 1) {
        common->Printf("    %d: %s\n", index, entry);
    }
    if (index == 0) {
        common->Printf("    !!! none !!!\n");
    }
    // The default name must come from the same kind of list as the names above, or it might match
    // none of them.
    const ALCenum defaultList =
        HasEnumerateAll(nullptr) ? ALC_DEFAULT_ALL_DEVICES_SPECIFIER : ALC_DEFAULT_DEVICE_SPECIFIER;
    const char* defaultName = alcGetString(nullptr, defaultList);
    common->Printf("Default playback device: %s\n", defaultName != nullptr ? defaultName : "");
    PrintDeviceInfo(nullptr);
    if (openDevice != nullptr) {
        PrintDeviceInfo(openDevice);
    }
}

namespace {

void ListDevicesCommand(const zkCmdArgs&) {
    zkSoundHardware_OpenAL::ListDevices(SoundHardware() != nullptr ? SoundHardware()->Device() : nullptr);
}

}  // namespace
