/*
 * Keeps a polygon as a growable array of points with texture coordinates and cuts it by planes.
 * Each winding owns its array; Reallocate replaces it, and EnsureCapacity calls that only when
 * there is too little room. Clipping and splitting both start with ClassifyPoints, which sorts the
 * points into front, back and on within an epsilon, and get new points from PlaneCrossing.
 * Clipping keeps the front part in the same winding, while Split leaves its source alone and hands
 * out new windings that the caller must delete.
 */
#include "baselib/geometry/Winding.h"

#include <cmath>

#include "baselib/core/Lib.h"
#include "baselib/geometry/WindingScratch.h"

// Half size of the square InitFromPlane makes: larger than any world.
static constexpr float PLANE_WINDING_HALF_SIZE = 262144.0f;
// Clipping and splitting may add at most this many points to a winding.
static constexpr int MAX_ADDED_POINTS = 4;

// 4 stays 4 and 5 becomes 8. The sum is unsigned so that it cannot overflow a signed int.
static int RoundUpToMultipleOf4(int n) {
    if (n <= 0) {
        return 0;
    }
    return static_cast<int>((static_cast<unsigned>(n) + 3u) & ~3u);
}

static void CopyPoints(zkVec5* to, const zkVec5* from, int count) {
    for (int i = 0; i < count; i++) {
        to[i] = from[i];
    }
}

zkWinding::zkWinding() : numPoints(0), p(nullptr), allocedSize(0) {}

// Delegates to the empty state first, so that AssignPoints finds a null array and a capacity of 0
// instead of garbage.
zkWinding::zkWinding(const zkWinding& other) : zkWinding() {
    AssignPoints(other);
}

zkWinding& zkWinding::operator=(const zkWinding& other) {
    if (this != &other) {
        AssignPoints(other);
    }
    return *this;
}

zkWinding::~zkWinding() {
    delete[] p;
}

// Gives the memory back, whereas an emptied ClipInPlace keeps its array for reuse.
void zkWinding::Clear() {
    numPoints = 0;
    allocedSize = 0;
    delete[] p;
    p = nullptr;
}

bool zkWinding::Reallocate(int n, bool keep) {
    const int capacity = RoundUpToMultipleOf4(n);
    zkVec5* newPoints = capacity > 0 ? new zkVec5[capacity] : nullptr;
    // A shrinking call keeps what fits instead of writing past the new array.
    const int kept = keep ? (numPoints < capacity ? numPoints : capacity) : 0;
    // The copy must come before the delete. With 6 points, n = 3 and keep set, the capacity is 4
    // and the first 4 points survive.
    CopyPoints(newPoints, p, kept);
    delete[] p;
    p = newPoints;
    allocedSize = capacity;
    numPoints = kept;
    return true;
}

bool zkWinding::EnsureCapacity(int n, bool keep) {
    // When the room suffices, numPoints stays as it was even without keep, so callers set the
    // count themselves after filling the array.
    if (allocedSize < n) {
        return Reallocate(n, keep);
    }
    return true;
}

void zkWinding::AssignPoints(const zkWinding& other) {
    if (!EnsureCapacity(other.numPoints, false)) {
        numPoints = 0;
        return;
    }
    CopyPoints(p, other.p, other.numPoints);
    numPoints = other.numPoints;
}

void zkWinding::InitFromPlane(const zkVec3& normal, float dist) {
    EnsureCapacity(4, false);

    // Lies on the plane only if the normal has unit length.
    const zkVec3 org = normal * dist;
    // An in-plane axis: the horizontal one, or x for a vertical normal.
    zkVec3 left(1.0f, 0.0f, 0.0f);
    const float len = std::sqrt(normal.x * normal.x + normal.y * normal.y);
    if (len != 0.0f) {
        left.Set(-normal.y / len, normal.x / len, 0.0f);
    }
    // Must be computed before left is scaled, or the size would be applied twice. For normal
    // (0,0,1), left is +x and up is -y, so the four points run clockwise as seen from the side the
    // normal points to.
    const zkVec3 up = left.Cross(normal) * PLANE_WINDING_HALF_SIZE;
    left *= PLANE_WINDING_HALF_SIZE;

    const zkVec2 st(0.0f, 0.0f);
    p[0] = zkVec5(org - up + left, st);
    p[1] = zkVec5(org + up + left, st);
    p[2] = zkVec5(org + up - left, st);
    p[3] = zkVec5(org - up - left, st);
    numPoints = 4;
}

// Both arrays need room for numPoints + 1 entries. A distance of exactly epsilon still counts as
// on the plane.
void zkWinding::ClassifyPoints(const zkPlane& plane, float epsilon, float* dists, unsigned char* sides,
                               int counts[3]) const {
    counts[PLANESIDE_FRONT] = counts[PLANESIDE_BACK] = counts[PLANESIDE_ON] = 0;
    for (int i = 0; i < numPoints; i++) {
        const float dist = plane.Distance(p[i].ToVec3());
        int side = PLANESIDE_ON;
        if (dist > epsilon) {
            side = PLANESIDE_FRONT;
        } else if (dist < -epsilon) {
            side = PLANESIDE_BACK;
        }
        dists[i] = dist;
        sides[i] = static_cast<unsigned char>(side);
        counts[side]++;
    }
    // Point 0 again after the last, so every edge can look at its end.
    dists[numPoints] = numPoints > 0 ? dists[0] : 0.0f;
    sides[numPoints] = numPoints > 0 ? sides[0] : static_cast<unsigned char>(PLANESIDE_ON);
}

zkVec5 zkWinding::PlaneCrossing(const zkVec5& from, const zkVec5& to, float fromDist, float toDist,
                                const zkPlane& plane) {
    // Distances 3 and -1 give f = 0.75. The callers pass ends on opposite sides of the plane, so
    // the divisor is not zero.
    const float f = fromDist / (fromDist - toDist);
    zkVec5 mid;
    // On an axial plane the crossing's coordinate is known exactly; taking
    // it from the plane avoids cracks between polygons clipped by it.
    for (int j = 0; j < 3; j++) {
        if (plane[j] == 1.0f) {
            // The plane equation is normal . p + d = 0, so a +x normal with d = -1 puts the
            // crossing at x = 1.
            mid[j] = -plane.d;
        } else if (plane[j] == -1.0f) {
            mid[j] = plane.d;
        } else {
            mid[j] = from[j] + f * (to[j] - from[j]);
        }
    }
    mid.s = from.s + f * (to.s - from.s);
    mid.t = from.t + f * (to.t - from.t);
    return mid;
}

// Builds the result in scratch memory and writes to the winding only at the end, so a clip that
// runs out of room leaves it untouched.
zkWinding::clipResult_t zkWinding::ClipPoints(const zkPlane& plane, float epsilon, bool keepOn) {
    const int n = numPoints;
    zkScratchArray<float, WINDING_STACK_POINTS + 1> dists(n + 1);
    zkScratchArray<unsigned char, WINDING_STACK_POINTS + 1> sides(n + 1);
    int counts[3];
    ClassifyPoints(plane, epsilon, dists.Ptr(), sides.Ptr(), counts);

    if (counts[PLANESIDE_FRONT] == 0) {
        // A winding without points has all counts at zero and ends here too when keepOn is set.
        if (keepOn && counts[PLANESIDE_BACK] == 0) {
            return CLIP_UNCHANGED;  // lies in the plane and the caller keeps that
        }
        return CLIP_EMPTY;
    }
    if (counts[PLANESIDE_BACK] == 0) {
        return CLIP_UNCHANGED;
    }

    const int maxPoints = n + MAX_ADDED_POINTS;
    zkScratchArray<zkVec5, WINDING_STACK_POINTS + MAX_ADDED_POINTS> clipped(maxPoints);
    int count = 0;
    for (int i = 0; i < n; i++) {
        const int side = sides[i];
        // A point on the plane is kept and serves as the crossing itself, so no extra point is
        // made next to it.
        if (side == PLANESIDE_ON) {
            if (count == maxPoints) {
                return CLIP_UNCHANGED;
            }
            clipped[count++] = p[i];
            continue;
        }
        if (side == PLANESIDE_FRONT) {
            if (count == maxPoints) {
                return CLIP_UNCHANGED;
            }
            clipped[count++] = p[i];
        }
        // Reached for back points as well: they are dropped, but the edge that leaves them may
        // still cross to the front.
        const int nextSide = sides[i + 1];
        if (nextSide == PLANESIDE_ON || nextSide == side) {
            continue;
        }
        if (count == maxPoints) {
            return CLIP_UNCHANGED;
        }
        const zkVec5& next = p[i + 1 == n ? 0 : i + 1];
        clipped[count++] = PlaneCrossing(p[i], next, dists[i], dists[i + 1], plane);
    }

    if (!EnsureCapacity(count, false)) {
        return CLIP_UNCHANGED;  // a fixed winding cannot hold the result
    }
    CopyPoints(p, clipped.Ptr(), count);
    numPoints = count;
    return CLIP_REPLACED;
}

zkWinding* zkWinding::Clip(const zkPlane& plane, float epsilon, bool keepOn) {
    if (ClipPoints(plane, epsilon, keepOn) == CLIP_EMPTY) {
        // The winding must come from new, and the caller may go on only with the returned pointer.
        delete this;
        return nullptr;
    }
    return this;
}

bool zkWinding::ClipInPlace(const zkPlane& plane, float epsilon, bool keepOn) {
    if (ClipPoints(plane, epsilon, keepOn) == CLIP_EMPTY) {
        numPoints = 0;
        return false;
    }
    return true;
}

// Appends to one half of a split, ending the program when the half outgrows
// the estimate (only a non-convex winding can); both halves are freed first.
static void AppendSplitPoint(zkWinding* to, const zkVec5& point, int maxPoints, zkWinding* front, zkWinding* back) {
    if (to->numPoints == maxPoints) {
        delete front;
        delete back;
        zkLib::FatalError("zkWinding::Split: points exceeded estimate.");
    }
    to->p[to->numPoints++] = point;
}

int zkWinding::Split(const zkPlane& plane, float epsilon, zkWinding** front, zkWinding** back) const {
    *front = nullptr;
    *back = nullptr;

    const int n = numPoints;
    zkScratchArray<float, WINDING_STACK_POINTS + 1> dists(n + 1);
    zkScratchArray<unsigned char, WINDING_STACK_POINTS + 1> sides(n + 1);
    int counts[3];
    ClassifyPoints(plane, epsilon, dists.Ptr(), sides.Ptr(), counts);

    if (counts[PLANESIDE_FRONT] == 0) {
        if (counts[PLANESIDE_BACK] == 0) {
            // In the plane: the side the polygon faces decides.
            zkPlane ownPlane;
            GetPlane(ownPlane);
            // Without this test a polygon in the plane would go to the back whichever way it
            // faced.
            if (ownPlane.Normal() * plane.Normal() > 0.0f) {
                *front = Copy();
                return PLANESIDE_FRONT;
            }
        }
        *back = Copy();
        return PLANESIDE_BACK;
    }
    if (counts[PLANESIDE_BACK] == 0) {
        *front = Copy();
        return PLANESIDE_FRONT;
    }

    const int maxPoints = n + MAX_ADDED_POINTS;
    zkWinding* f = new zkWinding;
    zkWinding* b = new zkWinding;
    // Room for the full estimate is taken at once, because AppendSplitPoint never grows a half.
    f->Reallocate(maxPoints, false);
    b->Reallocate(maxPoints, false);

    for (int i = 0; i < n; i++) {
        const int side = sides[i];
        if (side == PLANESIDE_ON) {
            // Points on the plane belong to both halves.
            AppendSplitPoint(f, p[i], maxPoints, f, b);
            AppendSplitPoint(b, p[i], maxPoints, f, b);
            continue;
        }
        AppendSplitPoint(side == PLANESIDE_FRONT ? f : b, p[i], maxPoints, f, b);

        const int nextSide = sides[i + 1];
        if (nextSide == PLANESIDE_ON || nextSide == side) {
            continue;
        }
        const int next = i + 1 == n ? 0 : i + 1;
        // The crossing is computed from the front end towards the back end, whichever way the edge
        // runs. A neighbour that walks the same edge in the other direction thus gets the same
        // point, without rounding differences.
        const zkVec5 mid = side == PLANESIDE_FRONT ? PlaneCrossing(p[i], p[next], dists[i], dists[i + 1], plane)
                                                   : PlaneCrossing(p[next], p[i], dists[i + 1], dists[i], plane);
        AppendSplitPoint(f, mid, maxPoints, f, b);
        AppendSplitPoint(b, mid, maxPoints, f, b);
    }

    *front = f;
    *back = b;
    return PLANESIDE_CROSS;
}

// The caller owns the new winding.
zkWinding* zkWinding::Copy() const {
    zkWinding* copy = new zkWinding;
    copy->EnsureCapacity(numPoints, false);
    CopyPoints(copy->p, p, numPoints);
    copy->numPoints = numPoints;
    return copy;
}

// Reversing the order of the points turns the facing of the polygon around.
zkWinding* zkWinding::ReversedCopy() const {
    zkWinding* copy = new zkWinding;
    copy->EnsureCapacity(numPoints, false);
    for (int i = 0; i < numPoints; i++) {
        copy->p[i] = p[numPoints - 1 - i];
    }
    copy->numPoints = numPoints;
    return copy;
}

// Swaps from both ends inwards: with 5 points, 0 and 4, then 1 and 3, while point 2 stays in
// place.
void zkWinding::ReverseInPlace() {
    for (int i = 0; i < numPoints / 2; i++) {
        const zkVec5 swap = p[i];
        p[i] = p[numPoints - 1 - i];
        p[numPoints - 1 - i] = swap;
    }
}
