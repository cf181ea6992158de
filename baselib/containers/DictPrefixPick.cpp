// A random pick among the values whose keys share a prefix ("snd_pain1",
// "snd_pain2", ...): the game chooses sounds and models this way.

#include <cstring>

#include "baselib/containers/Dict.h"
#include "baselib/math/Random.h"

namespace {

// Values considered at most; further matches are ignored.
constexpr int MAX_PREFIXED_VALUES = 2048;

}  // namespace

const char* zkDict::CollectPrefixedValues(const char* prefix, zkRandom& random, const char* defaultValue) const {
    // The pairs MatchPrefix would hand out one after the other, in one pass
    // (resuming MatchPrefix from each match would search the list again).
    const int length = static_cast<int>(std::strlen(prefix));
    const char* values[MAX_PREFIXED_VALUES];
    int count = 0;
    for (int i = 0; i < args.Num() && count < MAX_PREFIXED_VALUES; i++) {
        if (zkStr::CompareNoCaseN(args[i].GetKey(), prefix, length) == 0) {
            values[count++] = args[i].GetValue();
        }
    }
    if (count == 0) {
        return defaultValue;
    }
    return values[random.RandomInt() % count];
}
