#ifndef GAME_SPECIFIC_PROPS_PROPKEYS_H
#define GAME_SPECIFIC_PROPS_PROPKEYS_H

#include "baselib/containers/Dict.h"

// A yes/no spawn key read as the dictionary reads booleans, with its default.
inline bool PropBool(const zkDict& args, const char* key, const char* defaultText) {
    bool out = false;
    args.GetBool(key, defaultText, out);
    return out;
}

#endif
