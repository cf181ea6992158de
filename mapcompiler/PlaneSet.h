#ifndef MAPCOMPILER_PLANESET_H
#define MAPCOMPILER_PLANESET_H

// The compile's one set of planes, stored in opposite pairs: plane n and
// n ^ 1 face opposite ways, and the even member of an axial pair faces a
// positive axis. A lookup returns the first near-equal plane in the order of
// a scan of the keys k - 1, k and k + 1 of the integer part of |d| / 8, each
// newest first. The hash also keys on the normal's x, so the planes through
// one point (every shadow plane through a light has d = 0) do not all share
// one chain; only the keys a near-equal plane can have are read.

#include "baselib/containers/HashIndex.h"
#include "baselib/containers/List.h"
#include "baselib/math/Plane.h"

class zkDmapPlaneSet {
public:
    static constexpr int HASH_BUCKETS = 1024;
    static constexpr int GROWTH_STEP = 1024;
    static constexpr float DIST_EPSILON = 0.01f;
    static constexpr float NORMAL_EPSILON = 0.00001f;
    static constexpr float HASH_SCALE = 0.125f;
    static constexpr int HASH_KEY_LIMIT = 1 << 30;
    static constexpr float NORMAL_CELLS_PER_UNIT = 1000.0f;
    static constexpr int NORMAL_KEY_LIMIT = 1 << 20;

    zkDmapPlaneSet();

    // The number of plane, adding the pair when no plane within the
    // epsilons exists. The normal is snapped first when it is nearly axial;
    // then d is rounded when within 0.01 of an integer and *fixed is set.
    int FindFloatPlane(const zkPlane& plane, bool* fixedDegeneracies = nullptr);
    void Clear();
    int Num() const { return planes.Num(); }
    const zkPlane& operator[](int planeNum) const { return planes[planeNum]; }

private:
    static int HashKey(float d);
    static int NormalKey(float a);
    static int CombinedKey(int distanceKey, int normalKey);
    int AddPair(const zkPlane& plane);

    zkList<zkPlane> planes;
    zkHashIndex hash;
};

#endif
