#ifndef SOUND_RENDERWORLDSOUNDAREAS_H
#define SOUND_RENDERWORLDSOUNDAREAS_H

// The sound world's areas and portals read from a render world: areas by
// point, the portals leaving an area with their polygons and planes, and the
// current blocking bits of each portal (doors open and close while sounds
// play, so those are read on every request).

#include <vector>

#include "sound/SoundAreaSource.h"

class zkRenderWorld;

class zkRenderWorldSoundAreas : public zkSoundAreaSource {
public:
    explicit zkRenderWorldSoundAreas(zkRenderWorld* world) : world(world) {}

    int PointInArea(const zkVec3& point) const override;
    int NumPortalsInArea(int area) const override;
    const soundPortal_t& GetPortal(int area, int index) const override;

private:
    struct cachedPortal_t {
        bool filled = false;
        soundPortal_t portal;
    };

    zkRenderWorld* world;
    // Per area, per portal. An entry is remade when the render world's
    // polygon no longer has its points (a new map was loaded).
    mutable std::vector<std::vector<cachedPortal_t>> cache;
};

#endif
