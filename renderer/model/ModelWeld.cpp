/*
 * Finds duplicate points and vertices when a surface is built. The two weld functions expand the
 * points' bounds, then run WeldPoints, which sends each point through a hash grid and maps it to
 * an earlier accepted point or to itself. zkVertexKeyBuilder then tells corners apart by position
 * index, texture coordinate index, colour and, if asked, normal, and hands out one vertex index
 * per distinct combination.
 */
#include "renderer/model/ModelWeld.h"

#include <cmath>
#include <cstring>

#include "baselib/simd/SIMDProcessor.h"

namespace {

// A grid coordinate of value f (cells from the lower bound): truncated
// toward zero, kept inside the grid's neighbourhood also for values that a
// degenerate axis or a non-finite coordinate produce.
int CellCoordinate(float f) {
    // Written as a negation so that NaN lands in cell 0 as well. The upper limit below keeps the
    // conversion to int in range for infinite or huge values.
    if (!(f > 0.0f)) {
        return 0;
    }
    if (f > WELD_CELLS_PER_AXIS + 1) {
        return WELD_CELLS_PER_AXIS + 1;
    }
    return static_cast<int>(f);
}

// Hash chains over the accepted points, newest first.
template <int AXES>
class zkWeldGrid {
public:
    // numBuckets must be a power of two, since mask keeps the low bits of a key: 1024 buckets give
    // a mask of 1023.
    zkWeldGrid(const float* mins, const float* maxs, int numBuckets, int numPoints)
        : heads(static_cast<size_t>(numBuckets), -1), next(static_cast<size_t>(numPoints), -1), mask(numBuckets - 1) {
        for (int axis = 0; axis < AXES; axis++) {
            lower[axis] = mins[axis];
            const float cellSize = (maxs[axis] - mins[axis]) / WELD_CELLS_PER_AXIS;
            // A zero-width axis (one point, or a zero tolerance over equal
            // coordinates) puts every point in cell 0 instead of dividing by 0.
            invCellSize[axis] = cellSize > 0.0f ? 1.0f / cellSize : 0.0f;
            halfCellSize[axis] = cellSize * 0.5f;
        }
    }

    // Different cells may share a bucket. That costs only extra comparisons, because Within
    // decides on the real coordinates.
    int Key(const int* cell) const {
        int key = 0;
        for (int axis = 0; axis < AXES; axis++) {
            key = key * WELD_CELLS_PER_AXIS + cell[axis];
        }
        return key & mask;
    }

    // The first accepted point within the tolerance, or -1.
    int FindTarget(const float* points, int index, float tolerance) const {
        const float* p = points + index * AXES;
        int base[AXES];
        for (int axis = 0; axis < AXES; axis++) {
            // Subtracting half a cell picks the two cells nearest the point on each axis: 5.3
            // becomes 4.8 and searches cells 4 and 5, while 5.7 becomes 5.2 and searches 5 and 6.
            // No neighbour is missed as long as the tolerance is at most half a cell.
            base[axis] = CellCoordinate((p[axis] - lower[axis] - halfCellSize[axis]) * invCellSize[axis]);
        }
        // Each bit of k adds one cell along its axis, which makes 4 cells in two dimensions and 8
        // in three.
        for (int k = 0; k < (1 << AXES); k++) {
            int cell[AXES];
            for (int axis = 0; axis < AXES; axis++) {
                cell[axis] = base[axis] + ((k >> axis) & 1);
            }
            for (int q = heads[static_cast<size_t>(Key(cell))]; q >= 0; q = next[static_cast<size_t>(q)]) {
                if (Within(p, points + q * AXES, tolerance)) {
                    return q;
                }
            }
        }
        return -1;
    }

    // Files the point under its own cell, without the half-cell shift of the search. Each index
    // may be added once only, as next has a single link per point.
    void Add(const float* points, int index) {
        const float* p = points + index * AXES;
        int cell[AXES];
        for (int axis = 0; axis < AXES; axis++) {
            cell[axis] = CellCoordinate((p[axis] - lower[axis]) * invCellSize[axis]);
        }
        const size_t bucket = static_cast<size_t>(Key(cell));
        next[static_cast<size_t>(index)] = heads[bucket];
        heads[bucket] = index;
    }

private:
    // Compares axis by axis, so the region is a box and not a sphere. A NaN coordinate fails the
    // test, and such a point stays separate.
    static bool Within(const float* a, const float* b, float tolerance) {
        for (int axis = 0; axis < AXES; axis++) {
            if (!(std::fabs(a[axis] - b[axis]) <= tolerance)) {
                return false;
            }
        }
        return true;
    }

    std::vector<int> heads;
    std::vector<int> next;
    int mask;
    float lower[AXES];
    float invCellSize[AXES];
    float halfCellSize[AXES];
};

// Only points that keep their own index enter the grid, so a target maps to itself and chains
// cannot form. With tolerance 1 and points at 0, 0.8 and 1.6 on a line, the result is 0, 0, 2: the
// last is near the second, but that one was merged away.
template <int AXES>
std::vector<int> WeldPoints(const float* points, int count, const float* mins, const float* maxs, float tolerance,
                            int numBuckets) {
    std::vector<int> remap(static_cast<size_t>(count));
    zkWeldGrid<AXES> grid(mins, maxs, numBuckets, count);
    for (int i = 0; i < count; i++) {
        const int target = grid.FindTarget(points, i, tolerance);
        if (target >= 0) {
            remap[static_cast<size_t>(i)] = target;
        } else {
            remap[static_cast<size_t>(i)] = i;
            grid.Add(points, i);
        }
    }
    return remap;
}

// A negative count gives an empty table.
std::vector<int> Identity(int count) {
    std::vector<int> remap(static_cast<size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; i++) {
        remap[static_cast<size_t>(i)] = i;
    }
    return remap;
}

}  // namespace

std::vector<int> R_WeldPositions(const zkVec3* points, int count, float tolerance, bool skip) {
    if (skip || count <= 0) {
        return Identity(count);
    }
    zkVec3 mins;
    zkVec3 maxs;
    simdProcessor->MinMaxVec3(mins, maxs, points, count);
    const float expansion = WELD_BOUNDS_EXPANSION * tolerance;
    const float lower[3] = {mins.x - expansion, mins.y - expansion, mins.z - expansion};
    const float upper[3] = {maxs.x + expansion, maxs.y + expansion, maxs.z + expansion};
    // Passes the points as a plain float array, which relies on zkVec3 being three packed floats.
    return WeldPoints<3>(&points[0].x, count, lower, upper, tolerance, WELD_POSITION_BUCKETS);
}

std::vector<int> R_WeldTexCoords(const zkVec2* points, int count, float tolerance, bool skip) {
    if (skip || count <= 0) {
        return Identity(count);
    }
    zkVec2 mins;
    zkVec2 maxs;
    simdProcessor->MinMaxVec2(mins, maxs, points, count);
    const float expansion = WELD_BOUNDS_EXPANSION * tolerance;
    const float lower[2] = {mins.x - expansion, mins.y - expansion};
    const float upper[2] = {maxs.x + expansion, maxs.y + expansion};
    return WeldPoints<2>(&points[0].x, count, lower, upper, tolerance, WELD_TEXCOORD_BUCKETS);
}

size_t zkVertexKeyBuilder::cornerGroupHash::operator()(const cornerGroup_t& group) const {
    uint64_t h = static_cast<uint32_t>(group.positionIndex);
    h = h * 0x9E3779B97F4A7C15ull + static_cast<uint32_t>(group.texCoordIndex);
    h = h * 0x9E3779B97F4A7C15ull + group.color;
    // Folds the high bits into the low ones, so that the upper half of the products also affects
    // the bucket.
    return static_cast<size_t>(h ^ (h >> 29));
}

zkVertexKeyBuilder::zkVertexKeyBuilder(int numPositions, int maxCorners, bool useNormals, float normalThreshold)
    : useNormals(useNormals), normalThreshold(normalThreshold) {
    const int corners = maxCorners > 0 ? maxCorners : 0;
    keys.reserve(static_cast<size_t>(corners));
    // Most surfaces have about one vertex per position.
    groups.reserve(static_cast<size_t>(numPositions > 0 && numPositions < corners ? numPositions : corners));
}

// Position, texture coordinate and colour must match exactly; normals need only a dot product
// above the threshold. At a threshold of 0.9, a corner with 0.95 reuses the vertex and one with
// 0.5 gets a new one.
int zkVertexKeyBuilder::AddCorner(int positionIndex, int texCoordIndex, const uint8_t color[4], const zkVec3& normal) {
    uint32_t colorBits;
    std::memcpy(&colorBits, color, sizeof(colorBits));
    const auto [group, made] = groups.try_emplace({positionIndex, texCoordIndex, colorBits}, groupChain_t{-1, -1});
    if (!made) {
        // The oldest matching key wins and keeps its own normal; later corners do not blend into
        // it. Without normals the first key matches at once, so a group holds a single key.
        for (int index = group->second.first; index >= 0; index = keys[static_cast<size_t>(index)].next) {
            if (!useNormals || keys[static_cast<size_t>(index)].normal * normal > normalThreshold) {
                return index;
            }
        }
    }
    vertexKey_t key;
    key.next = -1;
    key.positionIndex = positionIndex;
    key.texCoordIndex = texCoordIndex;
    std::memcpy(key.color, color, 4);
    key.normal = useNormals ? normal : zkVec3(0.0f, 0.0f, 0.0f);
    // The new key's index has to be taken before push_back. Links are indexes and not pointers,
    // because keys may move when it grows.
    const int added = static_cast<int>(keys.size());
    keys.push_back(key);
    if (group->second.last < 0) {
        group->second.first = added;
    } else {
        keys[static_cast<size_t>(group->second.last)].next = added;
    }
    group->second.last = added;
    return added;
}
