#ifndef MAPCOMPILER_SHAREVERTS_H
#define MAPCOMPILER_SHAREVERTS_H

// One indexed surface out of a triangle list: corners that are the same
// vertex (position within 0.01, texture coordinates within 0.001, normals
// both zero or within a dot product of 0.999) share one vertex, the first
// one that matched. A hashed grid of 1-unit cells finds the candidates of
// a corner, and the lowest matching vertex number wins, so the result
// equals a scan of all earlier vertices at linear cost.

#include <vector>

#include "mapcompiler/DmapTypes.h"

struct zkDmapTriSurface {
    std::vector<zkDrawVert> verts;
    std::vector<int> indexes;
};

zkDmapTriSurface ShareMapTriVerts(const triList_t& tris);

#endif
