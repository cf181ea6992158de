// The sound settings of the menus: the device list, the device's name and
// whether it can do EAX reverb (through EFX), written into the menu's state.

#include "engine/session/SessionSoundDevices.h"

#include <AL/alc.h>

#include <cstring>

#include "framework/CVarSystem.h"
#include "framework/Common.h"
#include "engine/session/SessionGuiNames.h"
#include "engine/session/SessionLocal.h"
#include "sound/SoundSystem.h"
#include "ui/UserInterface.h"

namespace {

constexpr const char* DEVICES_UNIT = "engine/session/SessionSoundDevices";

// Returns true when an ALC error was pending, after printing it. Reading the error also clears it,
// so each call reports what happened since the previous read.
bool CheckALCError(ALCdevice* device, int line) {
    const ALCenum error = alcGetError(device);
    if (error == ALC_NO_ERROR) {
        return false;
    }
    const char* text = alcGetString(device, error);
    common->Printf("ALC Error: %s (0x%x), @ %s %d\n", text != nullptr ? text : "", static_cast<unsigned>(error),
                   DEVICES_UNIT, line);
    return true;
}

bool HasEnumerateAll(ALCdevice* device) {
    return alcIsExtensionPresent(device, "ALC_ENUMERATE_ALL_EXT") == ALC_TRUE;
}

// The joined list uses ';' between names, so one inside a name would split it into two entries.
// SoundDeviceName applies this too, which keeps both spellings alike.
zkStr WithCommas(const char* name) {
    zkStr text = name;
    text.ReplaceAll(";", ",");
    return text;
}

// EAX reverb needs ALC 1.1 or later and the EFX extension.
bool SupportsEax(ALCdevice* device) {
    int major = 0;
    int minor = 0;
    alcGetIntegerv(device, ALC_MAJOR_VERSION, 1, &major);
    alcGetIntegerv(device, ALC_MINOR_VERSION, 1, &minor);
    // An error in the version queries rules EAX out before the numbers are used. Otherwise 1.0
    // fails, while 1.1 and 2.0 pass.
    if (CheckALCError(device, __LINE__)) {
        return false;
    }
    const bool versionOk = major > 1 || (major == 1 && minor > 0);
    return versionOk && alcIsExtensionPresent(device, "ALC_EXT_EFX") == ALC_TRUE;
}

}  // namespace

zkStr JoinDeviceNames(const char* names) {
    zkStr joined;
    // Length plus one skips the name's terminator and lands on the next name, or on the empty name
    // that ends the list. The names "A;1" and "B" give "A,1;B"; null gives an empty string.
    for (const char* name = names; name != nullptr && name[0] != '\0'; name += std::strlen(name) + 1) {
        if (joined.Length() > 0) {
            joined += ";";
        }
        joined += WithCommas(name);
    }
    return joined;
}

void SoundDeviceListText(zkStr& text) {
    // With a null device these specifiers return the whole zero-separated list; with an open
    // device, as in SoundDeviceName, they name just that device.
    const ALCenum which = HasEnumerateAll(nullptr) ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER;
    text = JoinDeviceNames(alcGetString(nullptr, which));
    if (text.Length() == 0) {
        text = SoundDeviceName(soundSystem->GetOpenALDevice());
    }
}

zkStr SoundDeviceName(void* openALDevice) {
    auto* device = static_cast<ALCdevice*>(openALDevice);
    if (device == nullptr) {
        return "";
    }
    if (HasEnumerateAll(device)) {
        const char* name = alcGetString(device, ALC_ALL_DEVICES_SPECIFIER);
        if (!CheckALCError(device, __LINE__) && name != nullptr && name[0] != '\0') {
            return WithCommas(name);
        }
    }
    // Reached when the extension is absent, or when its name query failed or came back empty.
    const char* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    CheckALCError(device, __LINE__);
    return name != nullptr ? WithCommas(name) : zkStr();
}

void zkSessionLocal::UpdateSoundMenuState(zkUserInterface* gui) {
    if (gui == nullptr) {
        return;
    }
    cvarSystem->SetBool("s_useOpenAL", true);
    void* device = soundSystem->GetOpenALDevice();
    zkStr devices;
    bool eaxSupported = false;
    bool eaxOn = false;
    if (device != nullptr) {
        SoundDeviceListText(devices);
        eaxSupported = SupportsEax(static_cast<ALCdevice*>(device));
        eaxOn = soundSystem->IsEFXAvailable() == 1;
        const zkStr name = SoundDeviceName(device);
        // Written only when the names differ by more than case; an empty name never replaces the
        // stored one.
        if (name.Length() > 0 && zkStr::CompareNoCase(name.c_str(), cvarSystem->GetString("s_deviceName")) != 0) {
            cvarSystem->SetString("s_deviceName", name.c_str());
        }
        if (devices.Length() == 0) {
            devices = name;
        }
    }
    // DEVICE_NAME receives the joined list, not a single name. Without a device the values are
    // still written, as empty text and zeros, so nothing from an earlier call stays. They are set
    // before the event and StateChanged so that the GUI reacts to the new values.
    gui->SetStateString(sessionGui::DEVICE_NAME, devices.c_str());
    gui->SetStateInt(sessionGui::OPENAL, device != nullptr ? 1 : 0);
    gui->SetStateInt(sessionGui::OPENAL_LOWER, device != nullptr ? 1 : 0);
    gui->SetStateInt(sessionGui::SUPPORTS_EAX, eaxSupported ? 1 : 0);
    gui->SetStateInt(sessionGui::EAX, eaxOn ? 1 : 0);
    gui->SetStateInt(sessionGui::MIXER_OPTION, 0);
    gui->SetStateInt(sessionGui::OLD_AUDIO_DRIVER, 0);
    gui->HandleNamedEvent(sessionGui::EVENT_UPDATE_OPTIONS);
    gui->StateChanged(FrameMsec(), false);
}
