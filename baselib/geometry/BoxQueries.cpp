// Silhouettes and the box-box overlap test of oriented boxes.

#include <cmath>

#include "baselib/geometry/Box.h"

namespace {

// Per direction code (bit 2i: along +axis i, bit 2i+1: along -axis i), the
// outline corners in order; the first entry is the count.
constexpr int SILHOUETTE_CODES = 64;
// One set bit selects the four corners of a single face, two or three bits the six corners around
// two or three adjoining faces. Code 0 and codes with both bits of one axis hold count 0. The
// corner numbers index the output of ToPoints, so that order and this table must change together.
constexpr signed char silhouetteTable[SILHOUETTE_CODES][7] = {
    {0},                   {4, 7, 4, 0, 3},       {4, 5, 6, 2, 1},       {0},
    {4, 4, 5, 1, 0},       {6, 3, 7, 4, 5, 1, 0}, {6, 4, 5, 6, 2, 1, 0}, {0},
    {4, 6, 7, 3, 2},       {6, 6, 7, 4, 0, 3, 2}, {6, 5, 6, 7, 3, 2, 1}, {0},
    {0},                   {0},                   {0},                   {0},
    {4, 0, 1, 2, 3},       {6, 0, 1, 2, 3, 7, 4}, {6, 3, 2, 6, 5, 1, 0}, {0},
    {6, 1, 2, 3, 0, 4, 5}, {6, 1, 2, 3, 7, 4, 5}, {6, 2, 3, 0, 4, 5, 6}, {0},
    {6, 0, 1, 2, 6, 7, 3}, {6, 0, 1, 2, 6, 7, 4}, {6, 0, 1, 5, 6, 7, 3}, {0},
    {0},                   {0},                   {0},                   {0},
    {4, 7, 6, 5, 4},       {6, 7, 6, 5, 4, 0, 3}, {6, 5, 4, 7, 6, 2, 1}, {0},
    {6, 4, 7, 6, 5, 1, 0}, {6, 3, 7, 6, 5, 1, 0}, {6, 4, 7, 6, 2, 1, 0}, {0},
    {6, 6, 5, 4, 7, 3, 2}, {6, 6, 5, 4, 0, 3, 2}, {6, 5, 4, 7, 3, 2, 1}, {0},
};

}  // namespace

int zkBox::ParallelSilhouetteVerts(const zkVec3& dir, zkVec3 silhouette[6]) const {
    int code = 0;
    for (int i = 0; i < 3; i++) {
        // Only the sign of the projection counts, so dir need not have unit length. A direction
        // along +axis 0 and -axis 2 sets bits 0 and 5, code 33, whose entry lists corners 7, 6, 5,
        // 4, 0, 3.
        const float v = dir * axis[i];
        if (v > 0.0f) {
            code |= 1 << (2 * i);
        } else if (v < 0.0f) {
            code |= 1 << (2 * i + 1);
        }
    }
    const signed char* entry = silhouetteTable[code];
    const int count = code < 44 ? entry[0] : 0;
    if (count == 0) {
        return 0;
    }
    zkVec3 corners[8];
    ToPoints(corners);
    for (int k = 0; k < count; k++) {
        silhouette[k] = corners[entry[1 + k]];
    }
    return count;
}

// Tries fifteen candidate separating axes: the three face normals of each box and the nine edge
// cross products. One axis where the centre distance exceeds the summed radii proves the boxes
// apart. The comparisons are strict, so touching boxes intersect: aligned boxes of extent 1 with
// centres 2 apart give 2 > 1 + 1, which is false.
bool zkBox::IntersectsBox(const zkBox& b) const {
    const zkVec3 d = b.center - center;
    float c[3][3];     // c[i][j] = axis[i] · b.axis[j]
    float absC[3][3];
    float ad[3];       // d projected on this box's axes
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            c[i][j] = axis[i] * b.axis[j];
            absC[i][j] = std::fabs(c[i][j]);
        }
        ad[i] = axis[i] * d;
    }
    const zkVec3& ea = extents;
    const zkVec3& eb = b.extents;
    // This box's axes.
    for (int i = 0; i < 3; i++) {
        const float rb = eb[0] * absC[i][0] + eb[1] * absC[i][1] + eb[2] * absC[i][2];
        if (std::fabs(ad[i]) > ea[i] + rb) {
            return false;
        }
    }
    // The other box's axes.
    for (int j = 0; j < 3; j++) {
        const float ra = ea[0] * absC[0][j] + ea[1] * absC[1][j] + ea[2] * absC[2][j];
        const float distance = std::fabs(b.axis[j] * d);
        if (distance > ra + eb[j]) {
            return false;
        }
    }
    // Cross products axis[i] × b.axis[j].
    for (int i = 0; i < 3; i++) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; j++) {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            // The cross axis has no component along axis[i], so two terms of d remain. It is not
            // normalised: distance, ra and rb all carry the same length factor, which leaves the
            // comparison unchanged.
            const float distance = std::fabs(ad[i2] * c[i1][j] - ad[i1] * c[i2][j]);
            const float ra = ea[i1] * absC[i2][j] + ea[i2] * absC[i1][j];
            const float rb = eb[j1] * absC[i][j2] + eb[j2] * absC[i][j1];
            if (distance > ra + rb) {
                return false;
            }
        }
    }
    return true;
}
