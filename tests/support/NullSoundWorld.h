/*
 * Answers the sound world interface with silence: no emitters, no amplitude, zero lengths, and no
 * state kept between calls.
 */
#ifndef TESTS_SUPPORT_NULLSOUNDWORLD_H
#define TESTS_SUPPORT_NULLSOUNDWORLD_H

// A sound world whose every operation does nothing, for tests that record
// the few calls they care about by overriding them.

#include "sound/SoundWorld.h"

class zkNullSoundWorld : public zkSoundWorld {
public:
    void ClearAllSoundEmitters() override {}
    void StopAllSounds() override {}
    // Null means that code which goes on to use its emitter needs an override, for instance one
    // returning a zkNullSoundEmitter.
    zkSoundEmitter* AllocSoundEmitter() override { return nullptr; }
    zkSoundEmitter* EmitterForIndex(int) override { return nullptr; }
    float CurrentShakeAmplitude(int, const zkVec3&) override { return 0.0f; }
    void PlaceListener(const zkVec3&, const zkMat3&, int) override {}
    void FadeSoundClasses(int, float, float) override {}
    int PlayShaderDirectly(const char*, int) override { return 0; }
    void StartWritingDemo(zkDemoFile*) override {}
    void StopWritingDemo() override {}
    void ProcessDemoCommand(zkDemoFile*) override {}
    void AdvanceTimeAndFadeIn(int) override {}
    void Pause() override {}
    void UnPause() override {}
    // Stays false even between Pause and UnPause, because neither call is remembered.
    bool IsPaused() override { return false; }
    void WriteToSaveGame(zkFile*) override {}
    void ReadFromSaveGame(zkFile*) override {}
    void SetPitchScale(float) override {}
    // Saving and loading leave the file untouched, so its position does not move either.
    void SetVoiceHalfFlag(bool) override {}
};

#endif
