#ifndef GAME_SPECIFIC_ZONES_VECTORINTERPOLATE_H
#define GAME_SPECIFIC_ZONES_VECTORINTERPOLATE_H

// The linear ramp for vectors: gravity and velocity zones blend their vector
// over a time span. The number form's conversion through float does not
// apply to vectors, so a vector blends component by component; the fields
// and the one-value cache are the number form's.

#include "baselib/math/Vector.h"
#include "game/world/Target.h"

template <>
inline zkVec3 zkInterpolate<zkVec3>::Blend(float fraction) const {
    return startValue + (endValue - startValue) * fraction;
}

// A vector ramp is saved as its start time, duration and two vectors.
void WriteInterpolate(zkSaveGame* savefile, const zkInterpolate<zkVec3>& ramp);
void ReadInterpolate(zkRestoreGame* savefile, zkInterpolate<zkVec3>& ramp);

#endif
