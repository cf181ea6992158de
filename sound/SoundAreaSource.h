#ifndef SOUND_SOUNDAREASOURCE_H
#define SOUND_SOUNDAREASOURCE_H

// The areas and portals through which sound reaches the listener around
// walls. A render world answers these questions; the sound world asks only
// through this interface, so it can also run on a hand-built map.

#include <vector>

#include "baselib/math/Vector.h"

// Blocking bits of a portal that mean a closed door.
constexpr int PORTAL_BLOCKS_SOUND = 0x1 | 0x4;

struct soundPortal_t {
    int areas[2] = {0, 0};
    std::vector<zkVec3> winding;
    zkVec3 normal = zkVec3(0.0f, 0.0f, 0.0f);  // plane: normal * p + dist = 0
    float dist = 0.0f;
    int blockingBits = 0;
};

class zkSoundAreaSource {
public:
    virtual ~zkSoundAreaSource() = default;
    // -1 outside every area.
    virtual int PointInArea(const zkVec3& point) const = 0;
    virtual int NumPortalsInArea(int area) const = 0;
    virtual const soundPortal_t& GetPortal(int area, int index) const = 0;
};

#endif
