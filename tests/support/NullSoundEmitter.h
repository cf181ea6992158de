#ifndef TESTS_SUPPORT_NULLSOUNDEMITTER_H
#define TESTS_SUPPORT_NULLSOUNDEMITTER_H

// A sound emitter whose every operation does nothing (a start lasts no time,
// nothing plays, its index is 1), for tests that record the few calls they
// care about by overriding them.

#include "sound/SoundEmitter.h"

class zkNullSoundEmitter : public zkSoundEmitter {
public:
    void Free(bool) override {}
    void UpdateEmitter(const zkVec3&, int, const soundParms_t*) override {}
    int StartSound(const zkSoundShader*, int, float, int, bool) override { return 0; }
    void ModifySoundFields(const zkSoundShader*, int, const soundParmsOverride_t*) override {}
    void ModifySound(int, const soundParms_t*) override {}
    void StopSound(int) override {}
    void FadeSound(int, float, float) override {}
    float CurrentAmplitude() override { return 0.0f; }
    bool CurrentlyPlaying(int) override { return false; }
    int Index() const override { return 1; }
};

#endif
