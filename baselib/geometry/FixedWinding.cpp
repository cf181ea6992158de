/*
 * Keeps a winding's points in storage inside the object, with a fixed capacity, and splits such a
 * winding by a plane. The constructor points p at that storage and p stays there until
 * destruction, so copies and split results move points, not pointers. Growth requests end in
 * Reallocate, which can only confirm or refuse the fixed capacity.
 */
#include "baselib/core/Lib.h"
#include "baselib/geometry/Winding.h"

zkFixedWinding::zkFixedWinding() {
    numPoints = 0;
    p = data;
    allocedSize = MAX_POINTS_ON_WINDING;
}

// Delegating to the default constructor first gives p this object's own storage; a memberwise copy
// would leave it pointing into the other winding.
zkFixedWinding::zkFixedWinding(const zkFixedWinding& other) : zkFixedWinding() {
    AssignPoints(other);
}

zkFixedWinding& zkFixedWinding::operator=(const zkFixedWinding& other) {
    if (this != &other) {
        AssignPoints(other);
    }
    return *this;
}

zkFixedWinding& zkFixedWinding::operator=(const zkWinding& other) {
    if (this != &other) {
        AssignPoints(other);
    }
    return *this;
}

zkFixedWinding::~zkFixedWinding() {
    // The base destructor runs next and must not find a pointer to storage inside the object.
    p = nullptr;
}

void zkFixedWinding::Clear() {
    numPoints = 0;
}

bool zkFixedWinding::Reallocate(int n, bool /*keep*/) {
    if (n > MAX_POINTS_ON_WINDING) {
        zkLib::Printf("WARNING: zkFixedWinding -> MAX_POINTS_ON_WINDING overflowed\n");
        return false;
    }
    return true;
}

// Room for one more point, growing through Reallocate when full.
static bool RoomForOneMore(zkWinding& winding) {
    return winding.numPoints < winding.allocedSize || winding.Reallocate(winding.numPoints + 1, true);
}

// Returns FRONT, BACK or ON without touching either winding when the plane does not cut it. On
// CROSS this winding keeps the front part and back receives the rest. Running out of room returns
// FRONT with this winding unchanged, but back may then hold some points.
int zkFixedWinding::Split(zkFixedWinding* back, const zkPlane& plane, float epsilon) {
    const int n = numPoints;
    if (n == 0) {
        return PLANESIDE_ON;
    }
    float dists[MAX_POINTS_ON_WINDING + 1];
    unsigned char sides[MAX_POINTS_ON_WINDING + 1];
    int counts[3];
    ClassifyPoints(plane, epsilon, dists, sides, counts);

    if (counts[PLANESIDE_BACK] == 0) {
        return counts[PLANESIDE_FRONT] > 0 ? PLANESIDE_FRONT : PLANESIDE_ON;
    }
    if (counts[PLANESIDE_FRONT] == 0) {
        return PLANESIDE_BACK;
    }

    // The front part is built aside because p is still read up to the last edge, which returns to
    // p[0].
    zkFixedWinding front;
    back->numPoints = 0;
    for (int i = 0; i < n; i++) {
        if (!RoomForOneMore(front) || !RoomForOneMore(*back)) {
            return PLANESIDE_FRONT;
        }
        const int side = sides[i];
        if (side == PLANESIDE_ON) {
            front.p[front.numPoints++] = p[i];
            back->p[back->numPoints++] = p[i];
            continue;
        }
        if (side == PLANESIDE_FRONT) {
            front.p[front.numPoints++] = p[i];
        } else {
            back->p[back->numPoints++] = p[i];
        }

        // For the last point this reads entry n, which must repeat the first point's side;
        // dists[n] is used the same way below.
        const int nextSide = sides[i + 1];
        if (nextSide == PLANESIDE_ON || nextSide == side) {
            continue;
        }
        if (!RoomForOneMore(front) || !RoomForOneMore(*back)) {
            return PLANESIDE_FRONT;
        }
        // Always from the front point towards the back point, so that the
        // neighbour across this edge, walking it the other way, gets the
        // same crossing bit for bit.
        const int next = i + 1 == n ? 0 : i + 1;
        const zkVec5 mid = side == PLANESIDE_FRONT ? PlaneCrossing(p[i], p[next], dists[i], dists[i + 1], plane)
                                                   : PlaneCrossing(p[next], p[i], dists[i + 1], dists[i], plane);
        front.p[front.numPoints++] = mid;
        back->p[back->numPoints++] = mid;
    }

    for (int i = 0; i < front.numPoints; i++) {
        p[i] = front.p[i];
    }
    numPoints = front.numPoints;
    return PLANESIDE_CROSS;
}
