#ifndef RENDERER_TRACE_LOCALTRACE_H
#define RENDERER_TRACE_LOCALTRACE_H

// A ray, optionally swept with a radius, against one triangle surface in the
// surface's own space. Only triangles whose front faces the ray start can be
// hit; the nearest hit wins. The render world's GUI, model and world traces
// move their rays into each surface's space and call this.

#include "baselib/math/Vector.h"

struct triSurface_t;

struct localTrace_t {
    float fraction;   // 1 when nothing was hit
    zkVec3 point;
    zkVec3 normal;
    int indexes[3];   // vertexes of the hit triangle
};

// What the last trace did, for checking that the triangle tree prunes.
struct localTraceStats_t {
    bool usedTree;        // the surface's triangle tree chose the triangles
    int boxesTested;      // tree boxes tested against the segment
    int trianglesTested;  // triangles given the full tests (culled ones included)
};

// Derives the surface's face planes first when they are missing.
// A surface traced more than once gets a triangle tree (see
// LocalTraceTree.h); the answer is the same either way.
localTrace_t R_TraceLocalSurface(const zkVec3& start, const zkVec3& end, float radius, triSurface_t* tri);
const localTraceStats_t& R_LastLocalTraceStats();

#endif
