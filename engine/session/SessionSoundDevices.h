#ifndef ENGINE_SESSION_SESSIONSOUNDDEVICES_H
#define ENGINE_SESSION_SESSIONSOUNDDEVICES_H

// The sound devices as the settings menu shows them: OpenAL's output device
// names joined with ";" (a ";" inside a name becomes ","), and the name of
// the device the sound system opened.

#include "baselib/text/Str.h"

// The names of a zero-separated list closed by an empty name, each with ';'
// turned into ',', non-empty ones joined with ';'.
zkStr JoinDeviceNames(const char* names);
// Every output device OpenAL offers; the open device's name when it offers none.
void SoundDeviceListText(zkStr& text);
// The device's name, "" without a device.
zkStr SoundDeviceName(void* device);

#endif
