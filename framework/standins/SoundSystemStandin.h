#ifndef FRAMEWORK_STANDINS_SOUNDSYSTEMSTANDIN_H
#define FRAMEWORK_STANDINS_SOUNDSYSTEMSTANDIN_H

// Stand-in until the sound system exists: the part of its interface that
// start-up and the frame call, with an object that plays nothing. The sound
// system replaces this file with its own interface and object.

class zkSoundSystem {
public:
    virtual ~zkSoundSystem() = default;

    virtual void Init() = 0;
    virtual void Shutdown() = 0;
    virtual void Frame() = 0;
    // True silences all output until called with false.
    virtual void SetMute(bool mute) = 0;
};

extern zkSoundSystem* soundSystem;

#endif
