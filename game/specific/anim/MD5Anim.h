#ifndef GAME_SPECIFIC_MD5ANIM_H
#define GAME_SPECIFIC_MD5ANIM_H

// The kind of every animation the manager loads: an md5anim that may play a
// sub-range of itself, given as fractions of its full length. Nothing sets a
// range yet, so every animation plays 0..1; the one visible effect is that a
// one-frame animation reports a length of 1 ms rather than 0.
//
// The base code this layer refines is game/anim/MD5Anim.h.

#include "game/anim/MD5Anim.h"

class wqMD5Anim : public zkMD5Anim {
public:
    int Length() const override;
    void ConvertTimeToFrame(int time, int cycleLimit, animFrameBlend_t& frame) const override;
    void SetPlayRange(float from, float to) override;

    float RangeStart() const { return rangeStart; }
    float RangeEnd() const { return rangeEnd; }

private:
    int RangeStartTime() const;

    float rangeStart = 0.0f;
    float rangeEnd = 1.0f;
};

#endif
