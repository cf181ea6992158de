// Convex hulls grown one point at a time (the rigid bodies' rest test
// gathers their contact points this way) and the clean-up of near points.

#include <cmath>

#include "baselib/geometry/Winding.h"
#include "baselib/geometry/WindingScratch.h"

namespace {

// Compares per axis, limits included: with epsilon 0.5, an offset of 0.5 on all three axes still
// matches.
bool SameWithin(const zkVec5& a, const zkVec3& b, float epsilon) {
    return std::fabs(a.x - b.x) <= epsilon && std::fabs(a.y - b.y) <= epsilon && std::fabs(a.z - b.z) <= epsilon;
}

// Leaves the target's s and t as they are.
void SetPosition(zkVec5& target, const zkVec3& point) {
    target.x = point.x;
    target.y = point.y;
    target.z = point.z;
}

}  // namespace

void zkWinding::AddPointToHull(const zkVec3& point, const zkVec3& normal, float epsilon) {
    // A hull of fewer than three points grows by at most one point.
    if (numPoints < 3 && !EnsureCapacity(numPoints + 1, true)) {
        return;
    }
    if (numPoints == 0) {
        p[0] = zkVec5(point, zkVec2(0.0f, 0.0f));
        numPoints = 1;
        return;
    }
    if (numPoints == 1) {
        if (!SameWithin(p[0], point, epsilon)) {
            SetPosition(p[1], point);
            numPoints = 2;
        }
        return;
    }
    if (numPoints == 2) {
        if (SameWithin(p[0], point, epsilon) || SameWithin(p[1], point, epsilon)) {
            return;
        }
        const zkVec3 cross = (point - p[0].ToVec3()).Cross(p[1].ToVec3() - p[0].ToVec3());
        // A point exactly in line with the other two spans no area and gives no turning direction,
        // so the hull stays a segment.
        if (cross.x == 0.0f && cross.y == 0.0f && cross.z == 0.0f) {
            return;
        }
        // Picks the order that is clockwise seen from the side the normal points to; the outward
        // edge normals below depend on it.
        if (cross * normal > 0.0f) {
            SetPosition(p[2], point);
        } else {
            p[2] = p[1];
            SetPosition(p[1], point);
        }
        numPoints = 3;
        return;
    }

    const int count = numPoints;
    zkScratchArray<bool, WINDING_STACK_POINTS> sees(count);
    bool outside = false;
    for (int i = 0; i < count; i++) {
        const zkVec3 edgeNormal = normal.Cross(p[(i + 1) % count].ToVec3() - p[i].ToVec3());
        const float d = (point - p[i].ToVec3()) * edgeNormal;
        // An edge almost in line with the point counts as seeing it, so a corner between two such
        // edges goes away, but only a distance of at least epsilon makes the point outside.
        sees[i] = d >= -epsilon;
        outside |= d >= epsilon;
    }
    if (!outside) {
        return;
    }
    int first = 0;
    while (first < count && !(!sees[first] && sees[(first + 1) % count])) {
        first++;
    }
    // Reached when every edge sees the point, which leaves no place to start the rebuild.
    if (first == count) {
        return;
    }
    zkScratchArray<zkVec5, WINDING_STACK_POINTS> hull(count + 1);
    int newCount = 0;
    hull[newCount++] = zkVec5(point, zkVec2(0.0f, 0.0f));
    // Walks one full turn and drops corners whose two edges both see the point. For the square (0,
    // 0), (0, 4), (4, 4), (4, 0) and the point (6, 6), edges 1 and 2 see it, first is 0, and the
    // result is the point, (4, 0), (0, 0), (0, 4).
    for (int k = 0; k < count; k++) {
        const int m = (first + 2 + k) % count;
        if (!(sees[m] && sees[(m + count - 1) % count])) {
            hull[newCount++] = p[m];
        }
    }
    // The old points need not be kept, since hull already holds all that survive.
    if (newCount > allocedSize && !Reallocate(newCount, false)) {
        return;
    }
    for (int i = 0; i < newCount; i++) {
        p[i] = hull[i];
    }
    numPoints = newCount;
}

bool zkWinding::PointInsideHull(const zkVec3& normal, const zkVec3& point, float epsilon) const {
    for (int i = 0; i < numPoints; i++) {
        const zkVec3 edge = p[(i + 1) % numPoints].ToVec3() - p[i].ToVec3();
        // This cross product points inward, opposite to the edge normals in AddPointToHull, so
        // outside is negative here.
        if ((point - p[i].ToVec3()) * edge.Cross(normal) < -epsilon) {
            return false;
        }
    }
    return true;
}

void zkWinding::RemoveClosePoints(float distance) {
    const float limit = distance * distance;
    // One pass that copies the kept points down: removing each point by
    // shifting the rest would cost the square of the count.
    int kept = 0;
    for (int j = 0; j < numPoints; j++) {
        // Compares with the last kept point, not the last one read: at 0, 0.6 and 1.2 along an
        // edge with distance 1, 0.6 goes but 1.2 stays. Until a point is kept nothing has been
        // overwritten, so the final point is still the original.
        const zkVec3& previous = kept > 0 ? p[kept - 1].ToVec3() : p[numPoints - 1].ToVec3();
        if ((p[j].ToVec3() - previous).LengthSqr() < limit) {
            continue;
        }
        p[kept++] = p[j];
    }
    numPoints = kept;
}
