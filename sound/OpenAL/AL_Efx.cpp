/*
 * Looks up the EFX functions by name and keeps them in one static record, and turns pending OpenAL
 * errors into log lines. A name that is not found leaves a null pointer in the record. Callers
 * therefore ask HasEffects or HasFilters before calling through it.
 */
#include "sound/OpenAL/AL_Efx.h"

#include "framework/Common.h"

namespace {

int fetchCount = 0;

// The cast takes its type from the field, so the compiler cannot notice a name that belongs to
// another function.
template <typename T>
void Fetch(T& entry, const char* name) {
    entry = reinterpret_cast<T>(alGetProcAddress(name));
}

}  // namespace

bool zkEfxEntryPoints::HasEffects() const {
    return alGenEffects != nullptr && alDeleteEffects != nullptr && alEffecti != nullptr &&
           alGenAuxiliaryEffectSlots != nullptr && alDeleteAuxiliaryEffectSlots != nullptr &&
           alAuxiliaryEffectSloti != nullptr;
}

bool zkEfxEntryPoints::HasFilters() const {
    return alGenFilters != nullptr && alDeleteFilters != nullptr && alFilteri != nullptr && alFilterf != nullptr;
}

const zkEfxEntryPoints& EfxEntryPoints() {
    static zkEfxEntryPoints entries;
    static bool fetched = false;
    if (!fetched) {
        // Set before the lookups, so missing names are not searched for again.
        fetched = true;
        fetchCount++;
        Fetch(entries.alGenEffects, "alGenEffects");
        Fetch(entries.alDeleteEffects, "alDeleteEffects");
        Fetch(entries.alEffecti, "alEffecti");
        Fetch(entries.alGenAuxiliaryEffectSlots, "alGenAuxiliaryEffectSlots");
        Fetch(entries.alDeleteAuxiliaryEffectSlots, "alDeleteAuxiliaryEffectSlots");
        Fetch(entries.alAuxiliaryEffectSloti, "alAuxiliaryEffectSloti");
        Fetch(entries.alGenFilters, "alGenFilters");
        Fetch(entries.alDeleteFilters, "alDeleteFilters");
        Fetch(entries.alFilteri, "alFilteri");
        Fetch(entries.alFilterf, "alFilterf");
    }
    return entries;
}

int EfxEntryPointFetches() {
    return fetchCount;
}

bool CheckALError(const char* unit, int line) {
    // Reading the error also clears it. An error left by an earlier call is reported at whichever
    // check comes next, so callers clear old ones first.
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR) {
        return false;
    }
    const char* text = alGetString(error);
    common->Printf("OpenAL Error: %s (0x%x), @ %s %d\n", text != nullptr ? text : "", static_cast<unsigned>(error),
                   unit, line);
    return true;
}
