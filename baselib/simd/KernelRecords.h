#ifndef BASELIB_SIMD_KERNELRECORDS_H
#define BASELIB_SIMD_KERNELRECORDS_H

// Records whose layout the skinning and shadow-volume kernels fix. Callers
// build them once when a mesh loads, so that the kernels walk them as plain
// arrays; the renderer and the game module share them, so field order and
// widths are binding.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "baselib/math/Vector.h"

// One joint's share of a skinned vertex. The records of all vertices lie back
// to back in vertex order, each vertex having at least one. Both offsets are
// in bytes, so that the kernels step through the arrays without multiplying.
struct vertexWeight_t {
    float weight;              // 4 bytes: the joint's share of the vertex
    int32_t jointOffset;       // 4 bytes: joint number x sizeof(zkJointMat) (48)
    int32_t nextVertexOffset;  // 4 bytes: bytes to the next vertex's first record; 12 on a vertex's last record
};

// An edge between two triangles of a shadow-casting surface.
struct silhouetteEdge_t {
    int32_t tri1;   // 4 bytes: triangle on one side (index into the facing bytes)
    int32_t tri2;   // 4 bytes: triangle on the other side
    int32_t vert1;  // 4 bytes: shadow-cache number of the first vertex
    int32_t vert2;  // 4 bytes: shadow-cache number of the second vertex
};

// The triangle that gives a vertex its unsmoothed normal and tangents, with
// the scales that carry the normalisation.
struct dominantTriangle_t {
    int32_t cornerA;  // 4 bytes: vertex number of the second corner
    int32_t cornerB;  // 4 bytes: vertex number of the third corner
    float scales[3];  // 12 bytes: first tangent, second tangent, normal
};

// One entry of a shadow cache: two per vertex, the near end (w = 1) then the
// far end (w = 0, projected away from the light).
using shadowCache_t = zkVec4;

// Bytes of one vertexWeight_t: the value of nextVertexOffset on a vertex's
// last record.
constexpr int32_t VERTEX_WEIGHT_BYTES = 12;

static_assert(sizeof(vertexWeight_t) == VERTEX_WEIGHT_BYTES);
static_assert(offsetof(vertexWeight_t, jointOffset) == 4 && offsetof(vertexWeight_t, nextVertexOffset) == 8);
static_assert(sizeof(silhouetteEdge_t) == 16);
static_assert(offsetof(silhouetteEdge_t, tri2) == 4 && offsetof(silhouetteEdge_t, vert1) == 8 &&
              offsetof(silhouetteEdge_t, vert2) == 12);
static_assert(sizeof(dominantTriangle_t) == 20);
static_assert(offsetof(dominantTriangle_t, cornerB) == 4 && offsetof(dominantTriangle_t, scales) == 8);
static_assert(sizeof(shadowCache_t) == 16);
static_assert(std::is_trivially_copyable_v<vertexWeight_t> && std::is_standard_layout_v<vertexWeight_t>);
static_assert(std::is_trivially_copyable_v<silhouetteEdge_t> && std::is_standard_layout_v<silhouetteEdge_t>);
static_assert(std::is_trivially_copyable_v<dominantTriangle_t> && std::is_standard_layout_v<dominantTriangle_t>);

#endif
