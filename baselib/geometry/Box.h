#ifndef BASELIB_GEOMETRY_BOX_H
#define BASELIB_GEOMETRY_BOX_H

// An oriented box: a centre, half sizes along the box's own axes and the
// axes themselves (rows of a zkMat3). The corner order and the face bits are
// binding: the frustum code and the debug drawing index corners by them.
//
//   corner  point                        faces
//   0       center - a0 - a1 - a2        min x | min y | min z
//   1       center + a0 - a1 - a2        max x | min y | min z
//   2       center + a0 + a1 - a2        max x | max y | min z
//   3       center - a0 + a1 - a2        min x | max y | min z
//   4..7    as 0..3 with + a2            ... | max z
//
// with ai = axis[i] * extents[i]. Corners 0-3 are the bottom loop and 4-7 the
// top loop in the same rotational order; the 12 edges are (i, i + 4),
// (i, (i + 1) % 4) and (4 + i, 4 + (i + 1) % 4).

#include <type_traits>

#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"

// Box faces, one bit each; a face is at -extents or +extents along an axis row.
enum zkBoxFace : int {
    BOXFACE_MIN_X = 1,   // at -extents.x along axis[0]
    BOXFACE_MAX_X = 2,   // at +extents.x along axis[0]
    BOXFACE_MIN_Y = 4,   // at -extents.y along axis[1]
    BOXFACE_MAX_Y = 8,   // at +extents.y along axis[1]
    BOXFACE_MIN_Z = 16,  // at -extents.z along axis[2]
    BOXFACE_MAX_Z = 32,  // at +extents.z along axis[2]
};

// The faces that meet at each corner, in corner order.
inline constexpr int boxCornerFaces[8] = {
    BOXFACE_MIN_X | BOXFACE_MIN_Y | BOXFACE_MIN_Z,  // 0x15
    BOXFACE_MAX_X | BOXFACE_MIN_Y | BOXFACE_MIN_Z,  // 0x16
    BOXFACE_MAX_X | BOXFACE_MAX_Y | BOXFACE_MIN_Z,  // 0x1A
    BOXFACE_MIN_X | BOXFACE_MAX_Y | BOXFACE_MIN_Z,  // 0x19
    BOXFACE_MIN_X | BOXFACE_MIN_Y | BOXFACE_MAX_Z,  // 0x25
    BOXFACE_MAX_X | BOXFACE_MIN_Y | BOXFACE_MAX_Z,  // 0x26
    BOXFACE_MAX_X | BOXFACE_MAX_Y | BOXFACE_MAX_Z,  // 0x2A
    BOXFACE_MIN_X | BOXFACE_MAX_Y | BOXFACE_MAX_Z,  // 0x29
};

class zkBox {
public:
    zkVec3 center;   // 12 bytes
    zkVec3 extents;  // 12 bytes: half sizes along the axis rows
    zkMat3 axis;     // 36 bytes: unit axes as rows

    zkBox() = default;
    constexpr zkBox(const zkVec3& center, const zkVec3& extents, const zkMat3& axis)
        : center(center), extents(extents), axis(axis) {}

    // The eight corners in the binding corner order.
    void ToPoints(zkVec3 points[8]) const;
    // The corners outlining the box seen along `dir` (a parallel
    // projection), in outline order; returns 0, 4 or 6.
    int ParallelSilhouetteVerts(const zkVec3& dir, zkVec3 silhouette[6]) const;
    // Separating-axis test over the 15 axes of two oriented boxes; touching
    // boxes intersect.
    bool IntersectsBox(const zkBox& other) const;
};

static_assert(sizeof(zkBox) == 60);
static_assert(std::is_trivially_copyable_v<zkBox> && std::is_standard_layout_v<zkBox>);

// The corners of a box given by its parts, in the binding corner order.
void BoxCornerPoints(const zkVec3& center, const zkVec3& extents, const zkMat3& axis, zkVec3 points[8]);

// Zero centre and extents, identity axis.
extern const zkBox boxZero;

#endif
