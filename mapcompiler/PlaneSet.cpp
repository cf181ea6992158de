#include "mapcompiler/PlaneSet.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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

// The cell of the normal's x component; beyond any unit normal (or not a
// number) all share the last cell.
int zkDmapPlaneSet::NormalKey(float a) {
    const float scaled = a * NORMAL_CELLS_PER_UNIT;
    return std::fabs(scaled) < static_cast<float>(NORMAL_KEY_LIMIT) ? static_cast<int>(std::floor(scaled))
                                                                     : NORMAL_KEY_LIMIT;
}

int zkDmapPlaneSet::CombinedKey(int distanceKey, int normalKey) {
    const uint32_t mixed = static_cast<uint32_t>(distanceKey) * 0x9E3779B1u ^ static_cast<uint32_t>(normalKey);
    return static_cast<int>(mixed & 0x7fffffffu);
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
    // A near-equal plane has |d| and x within the epsilons (twice them here,
    // against rounding): at most two keys of each. Of its matches the scan
    // of k - 1, k, k + 1 would meet the lowest key first, newest first.
    const int key = HashKey(plane.d);
    const float absD = std::fabs(plane.d);
    const int lowD = HashKey(std::max(0.0f, absD - 2.0f * DIST_EPSILON));
    const int highD = HashKey(absD + 2.0f * DIST_EPSILON);
    const int lowA = NormalKey(plane.a - 2.0f * NORMAL_EPSILON);
    const int highA = NormalKey(plane.a + 2.0f * NORMAL_EPSILON);
    for (int k = std::max(lowD, key - 1); k <= std::min(highD, key + 1); k++) {
        int found = -1;
        for (int n = lowA; n <= highA; n++) {
            for (int i = hash.First(CombinedKey(k, n)); i > found; i = hash.Next(i)) {
                const zkPlane& p = planes[i];
                if (std::fabs(p.d - plane.d) <= DIST_EPSILON && std::fabs(p.a - plane.a) <= NORMAL_EPSILON &&
                    std::fabs(p.b - plane.b) <= NORMAL_EPSILON && std::fabs(p.c - plane.c) <= NORMAL_EPSILON &&
                    HashKey(p.d) == k) {
                    found = i;
                }
            }
        }
        if (found != -1) {
            return found;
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
    hash.Add(CombinedKey(key, NormalKey(planes[first].a)), first);
    hash.Add(CombinedKey(key, NormalKey(planes[first + 1].a)), first + 1);
    return negativeAxis ? first + 1 : first;
}
