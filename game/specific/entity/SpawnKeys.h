#ifndef GAME_SPECIFIC_SPAWNKEYS_H
#define GAME_SPECIFIC_SPAWNKEYS_H

// Spawn keys read in one expression.

#include "baselib/containers/Dict.h"
#include "baselib/math/Vector.h"

// A vector key; components that do not parse are 0.
inline zkVec3 VectorKey(const zkDict& args, const char* key, const char* defaultText = "0 0 0") {
    zkVec3 value = vec3Zero;
    args.GetVector(key, defaultText, value);
    return value;
}

#endif
