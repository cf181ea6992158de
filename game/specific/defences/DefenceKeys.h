#ifndef GAME_SPECIFIC_DEFENCES_DEFENCEKEYS_H
#define GAME_SPECIFIC_DEFENCES_DEFENCEKEYS_H

// Vector spawn keys read by value, as the defences read most of their keys.

#include "baselib/containers/Dict.h"
#include "baselib/math/Vector.h"

namespace defenceKeys {

// The vector the key holds, or the default's.
inline zkVec3 Vector(const zkDict& args, const char* key, const char* defaultText) {
    zkVec3 value(0.0f, 0.0f, 0.0f);
    args.GetVector(key, defaultText, value);
    return value;
}

}  // namespace defenceKeys

#endif
