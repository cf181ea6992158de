#ifndef RENDERER_CINEMATIC_SNDWINDOW_H
#define RENDERER_CINEMATIC_SNDWINDOW_H

// The sound system's picture of what it plays, as a cinematic: the
// amplitude, or the waveform when opened with the name "waveform".

#include "renderer/cinematic/Cinematic.h"

class zkSndWindow : public zkCinematic {
public:
    ~zkSndWindow() override = default;
    bool InitFromFile(const char* name, bool looping) override;
    int AnimationLength() override;
    cinematicFrame_t ImageForTime(int milliseconds) override;

    bool showWaveform = false;
};

// The sound system answers through this pointer; until one is installed the
// picture is empty, which is also what the sound system itself draws.
extern cinematicFrame_t (*R_SoundImageForTime)(int milliseconds, bool waveform);

#endif
