// The read-only questions asked of a winding, and hull merging.

#include "baselib/geometry/Winding.h"
#include "baselib/geometry/WindingScratch.h"

// Edges up to this long do not count towards a winding being substantial.
static constexpr float TINY_EDGE_LENGTH = 0.2f;
// A winding with fewer edges longer than TINY_EDGE_LENGTH is tiny.
static constexpr int MIN_LONG_EDGES = 3;

float zkWinding::TriangleArea(const zkVec3& a, const zkVec3& b, const zkVec3& c) {
    const zkVec3 v1 = c - a;
    const zkVec3 v2 = b - a;
    return 0.5f * v1.Cross(v2).Length();
}

float zkWinding::GetArea() const {
    float total = 0.0f;
    for (int i = 2; i < numPoints; i++) {
        const zkVec3 d1 = p[i - 1].ToVec3() - p[0].ToVec3();
        const zkVec3 d2 = p[i].ToVec3() - p[0].ToVec3();
        total += d1.Cross(d2).Length();
    }
    return total * 0.5f;
}

void zkWinding::GetBounds(zkBounds& bounds) const {
    if (numPoints == 0) {
        bounds.Clear();
        return;
    }
    bounds.min = bounds.max = p[0].ToVec3();
    for (int i = 1; i < numPoints; i++) {
        for (int j = 0; j < 3; j++) {
            const float v = p[i][j];
            if (v < bounds.min[j]) {
                bounds.min[j] = v;
            } else if (v > bounds.max[j]) {
                bounds.max[j] = v;
            }
        }
    }
}

zkVec3 zkWinding::GetCenter() const {
    // The count divides the sum; with no points the origin is the neutral
    // answer (instead of 0 * infinity = NaN).
    if (numPoints == 0) {
        return zkVec3(0.0f, 0.0f, 0.0f);
    }
    zkVec3 sum(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < numPoints; i++) {
        sum += p[i].ToVec3();
    }
    return sum * (1.0f / static_cast<float>(numPoints));
}

// A zero normal (a degenerate winding) becomes (0, 0, -1); any other is
// snapped as every plane's normal is.
static void SnapWindingNormal(zkVec3& normal) {
    if (normal.x == 0.0f && normal.y == 0.0f && normal.z == 0.0f) {
        normal.z = -1.0f;
        return;
    }
    SnapAxialNormal(normal);
}

void zkWinding::GetPlane(zkPlane& plane) const {
    if (numPoints < 3) {
        plane.Zero();
        return;
    }
    const zkVec3 center = GetCenter();
    const zkVec3 v1 = p[1].ToVec3() - center;
    const zkVec3 v2 = p[0].ToVec3() - center;
    zkVec3 normal = v1.Cross(v2);
    normal.Normalize();
    SnapWindingNormal(normal);
    plane = zkPlane(normal, -(p[0].ToVec3() * normal));
}

bool zkWinding::IsHuge() const {
    for (int i = 0; i < numPoints; i++) {
        for (int j = 0; j < 3; j++) {
            if (p[i][j] <= -MAX_WORLD_COORD || p[i][j] >= MAX_WORLD_COORD) {
                return true;
            }
        }
    }
    return false;
}

bool zkWinding::IsTiny() const {
    int longEdges = 0;
    for (int i = 0; i < numPoints; i++) {
        const int next = i + 1 == numPoints ? 0 : i + 1;
        const zkVec3 delta = p[next].ToVec3() - p[i].ToVec3();
        if (delta.Length() > TINY_EDGE_LENGTH) {
            if (++longEdges == MIN_LONG_EDGES) {
                return false;
            }
        }
    }
    return true;
}

int zkWinding::SideOfPlane(const zkPlane& plane, float epsilon) const {
    if (numPoints == 0) {
        return PLANESIDE_ON;
    }
    bool front = false;
    bool back = false;
    for (int i = 0; i < numPoints; i++) {
        const float dist = plane.Distance(p[i].ToVec3());
        if (dist > epsilon) {
            front = true;
        } else if (dist < -epsilon) {
            back = true;
        }
        if (front && back) {
            return PLANESIDE_CROSS;
        }
    }
    if (back) {
        return PLANESIDE_BACK;
    }
    return front ? PLANESIDE_FRONT : PLANESIDE_ON;
}

bool zkWinding::RayIntersection(const zkPlane& windingPlane, const zkVec3& start, const zkVec3& dir, float& scale,
                                bool cull) const {
    scale = 0.0f;
    if (numPoints == 0) {
        return false;  // no edge to pass between
    }
    // The sign of the permuted inner product of the Pluecker coordinates of
    // the line and each edge: the line passes through the polygon when it
    // passes every edge on the same side.
    bool firstSide = false;
    for (int i = 0; i < numPoints; i++) {
        const int next = i + 1 == numPoints ? 0 : i + 1;
        const zkVec3 toNext = p[next].ToVec3() - start;
        const zkVec3 toThis = p[i].ToVec3() - start;
        const bool side = dir * toNext.Cross(toThis) > 0.0f;
        if (i == 0) {
            firstSide = side;
        } else if (side != firstSide) {
            return false;
        }
    }
    if (cull && !firstSide) {
        return false;  // reaches the front face
    }
    const float den = windingPlane.Normal() * dir;
    if (den != 0.0f) {
        scale = -windingPlane.Distance(start) / den;
    }
    return true;
}

void zkWinding::MergeIntoHull(const zkWinding* winding, const zkVec3& normal, float epsilon) {
    // A hull merged with itself stays what it is; walking its own points
    // while rewriting them would not.
    if (winding == nullptr || winding == this) {
        return;
    }
    const int maxPoints = numPoints + winding->numPoints;
    if (!EnsureCapacity(maxPoints, true)) {
        return;
    }
    zkScratchArray<zkVec5, WINDING_STACK_POINTS> hull(maxPoints);
    zkScratchArray<zkVec3, WINDING_STACK_POINTS> edgeNormals(maxPoints);
    zkScratchArray<bool, WINDING_STACK_POINTS> seesPoint(maxPoints);

    for (int w = 0; w < winding->numPoints; w++) {
        const zkVec5& point = winding->p[w];
        const int count = numPoints;

        for (int j = 0; j < count; j++) {
            zkVec3 dir = p[(j + 1) % count].ToVec3() - p[j].ToVec3();
            dir.Normalize();
            edgeNormals[j] = normal.Cross(dir);  // points out of the hull
        }

        // Edge k sees the point when the point is not inside it by more than
        // epsilon; the point is outside when it is beyond some edge by epsilon.
        bool outside = false;
        for (int k = 0; k < count; k++) {
            const float d = (point.ToVec3() - p[k].ToVec3()) * edgeNormals[k];
            seesPoint[k] = d >= -epsilon;
            if (d >= epsilon) {
                outside = true;
            }
        }
        if (!outside) {
            continue;
        }

        // The first edge that does not see the point followed by one that does.
        int l = 0;
        while (l < count && !(!seesPoint[l] && seesPoint[(l + 1) % count])) {
            l++;
        }
        if (l == count) {
            continue;
        }

        // The new hull: the point, then one full turn from l + 2 to l + 1,
        // dropping the points whose both edges see the point.
        int newCount = 0;
        hull[newCount++] = point;
        for (int i = 0; i < count; i++) {
            const int m = (l + 2 + i) % count;
            if (!(seesPoint[m] && seesPoint[(m + count - 1) % count])) {
                hull[newCount++] = p[m];
            }
        }
        for (int i = 0; i < newCount; i++) {
            p[i] = hull[i];
        }
        numPoints = newCount;
    }
}
