#include "mapcompiler/PlaneSet.h"

#include <cmath>

zkDmapPlaneSet::zkDmapPlaneSet() {
    Clear();
}

void zkDmapPlaneSet::Clear() {
    planes.Clear();
    planes.SetGranularity(GROWTH_STEP);
    hash.Clear(HASH_BUCKETS, GROWTH_STEP);
    hash.SetGranularity(GROWTH_STEP);
}

// Distances beyond any real map (or not numbers) share the last key: the
// lookup compares distances anyway, and the key and its neighbours stay
// inside the int range.
int zkDmapPlaneSet::HashKey(float d) {
    const float scaled = std::fabs(d) * HASH_SCALE;
    return scaled < static_cast<float>(HASH_KEY_LIMIT) ? static_cast<int>(scaled) : HASH_KEY_LIMIT;
}

int zkDmapPlaneSet::FindFloatPlane(const zkPlane& given, bool* fixedDegeneracies) {
    zkPlane plane = given;
    zkVec3 normal = plane.Normal();
    if (SnapAxialNormal(normal)) {
        plane.SetNormal(normal);
        const float rounded = std::floor(plane.d + 0.5f);
        if (std::fabs(plane.d - rounded) < DIST_EPSILON) {
            plane.d = rounded;
        }
        if (fixedDegeneracies != nullptr) {
            *fixedDegeneracies = true;
        }
    }
    const int key = HashKey(plane.d);
    for (int k = key - 1; k <= key + 1; k++) {
        for (int i = hash.First(k); i >= 0; i = hash.Next(i)) {
            const zkPlane& p = planes[i];
            if (std::fabs(p.d - plane.d) <= DIST_EPSILON && std::fabs(p.a - plane.a) <= NORMAL_EPSILON &&
                std::fabs(p.b - plane.b) <= NORMAL_EPSILON && std::fabs(p.c - plane.c) <= NORMAL_EPSILON) {
                return i;
            }
        }
    }
    return AddPair(plane);
}

int zkDmapPlaneSet::AddPair(const zkPlane& plane) {
    const int key = HashKey(plane.d);
    const int first = planes.Num();
    const int type = plane.Type();
    const bool negativeAxis = type >= PLANETYPE_NEGX && type <= PLANETYPE_NEGZ;
    if (negativeAxis) {
        planes.Append(-plane);
        planes.Append(plane);
    } else {
        planes.Append(plane);
        planes.Append(-plane);
    }
    hash.Add(key, first);
    hash.Add(key, first + 1);
    return negativeAxis ? first + 1 : first;
}
