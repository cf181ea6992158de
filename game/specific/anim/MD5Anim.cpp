// The base code this layer refines is game/anim/MD5Anim.cpp.

#include "game/specific/anim/MD5Anim.h"

#include <algorithm>

// A range of 0.25 to 0.75 over 2000 ms gives 1000. A non-empty range that truncates to 0 is
// reported as 1.
int wqMD5Anim::Length() const {
    const int length = static_cast<int>((rangeEnd - rangeStart) * static_cast<float>(FullLength()));
    if (length == 0 && rangeEnd > rangeStart) {
        return 1;
    }
    return length;
}

int wqMD5Anim::RangeStartTime() const { return static_cast<int>(rangeStart * static_cast<float>(FullLength())); }

// Times count from the range start: with a start at 500, 300 becomes 800 and a negative time
// becomes 500.
void wqMD5Anim::ConvertTimeToFrame(int time, int cycleLimit, animFrameBlend_t& frame) const {
    const int shift = RangeStartTime();
    BaseConvertTimeToFrame(time < 0 ? shift : time + shift, cycleLimit, frame);
}

void wqMD5Anim::SetPlayRange(float from, float to) {
    rangeStart = std::min(from, to);
    rangeEnd = std::max(from, to);
}
