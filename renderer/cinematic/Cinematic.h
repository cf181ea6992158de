#ifndef RENDERER_CINEMATIC_CINEMATIC_H
#define RENDERER_CINEMATIC_CINEMATIC_H

// A source of video frames for a material stage: RoQ files
// (zkCinematicLocal) or the sound system's picture (zkSndWindow). Frames
// are decoded synchronously inside ImageForTime on the main thread; the
// conversion tables and the chunk buffer are shared by all cinematics and
// live from InitCinematic to ShutdownCinematic.

#include "sound/SoundSystem.h"

enum cinStatus_t : int {
    CinStatus_Idle = 0,       // not playing: ImageForTime gives an empty frame
    CinStatus_Playing = 1,
    CinStatus_EndOfFile = 2,  // the data ended or decoding stopped
    CinStatus_Looped = 5,     // the file was just rewound to loop
};

class zkCinematic {
public:
    virtual ~zkCinematic() = default;
    virtual bool InitFromFile(const char* path, bool looping);
    // Milliseconds.
    virtual int AnimationLength();
    virtual cinematicFrame_t ImageForTime(int milliseconds);
    virtual void Close();
    virtual void ResetTime(int time);

    // A RoQ player with no file yet.
    static zkCinematic* Alloc();
    static void InitCinematic();
    static void ShutdownCinematic();
};

// The primary view's time in milliseconds, -1 without a primary view.
int R_PrimaryViewTimeMs();

#endif
