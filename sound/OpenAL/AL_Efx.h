#ifndef SOUND_OPENAL_AL_EFX_H
#define SOUND_OPENAL_AL_EFX_H

// The EFX entry points, fetched from OpenAL once per process and remembered:
// a driver answers the same addresses for every context. The effect set
// counts only when all six are found, the filter set only when all four are.

#include <AL/al.h>
#include <AL/efx.h>

struct zkEfxEntryPoints {
    LPALGENEFFECTS alGenEffects = nullptr;
    LPALDELETEEFFECTS alDeleteEffects = nullptr;
    LPALEFFECTI alEffecti = nullptr;
    LPALGENAUXILIARYEFFECTSLOTS alGenAuxiliaryEffectSlots = nullptr;
    LPALDELETEAUXILIARYEFFECTSLOTS alDeleteAuxiliaryEffectSlots = nullptr;
    LPALAUXILIARYEFFECTSLOTI alAuxiliaryEffectSloti = nullptr;
    LPALGENFILTERS alGenFilters = nullptr;
    LPALDELETEFILTERS alDeleteFilters = nullptr;
    LPALFILTERI alFilteri = nullptr;
    LPALFILTERF alFilterf = nullptr;

    bool HasEffects() const;
    bool HasFilters() const;
};

// Fetches the entry points on the first call (a context must be current);
// later calls answer the same record. `fetches` counts the real fetches.
const zkEfxEntryPoints& EfxEntryPoints();
int EfxEntryPointFetches();

// Prints a pending OpenAL error as the engine's error line; true when there was one.
bool CheckALError(const char* unit, int line);

#endif
