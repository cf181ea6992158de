#ifndef RENDERER_MODEL_MODELWELD_H
#define RENDERER_MODEL_MODELWELD_H

// The machinery every mesh conversion shares: welding nearly equal points
// through a fixed grid, and one output vertex per distinct combination of
// welded position, welded texture coordinate, colour and normal.
//
// Welding hashes each accepted point into one of 32 cells per axis over the
// input's bounds and compares a new point only with the points of the 2 × 2
// (× 2) cells around it, so it stays linear in the number of points; a
// sorted sweep was rejected because it changes which earlier point becomes
// the weld target.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "baselib/math/Vector.h"

constexpr int WELD_CELLS_PER_AXIS = 32;
// The bounds grow by this many tolerances on every side.
constexpr float WELD_BOUNDS_EXPANSION = 64.0f;
constexpr int WELD_POSITION_BUCKETS = 32768;
constexpr int WELD_TEXCOORD_BUCKETS = 1024;

// remap[i] = index of the first earlier (or the same) point within the
// tolerance on every axis. With skip set every point maps to itself.
std::vector<int> R_WeldPositions(const zkVec3* points, int count, float tolerance, bool skip);
std::vector<int> R_WeldTexCoords(const zkVec2* points, int count, float tolerance, bool skip);

// One distinct output vertex.
struct vertexKey_t {
    int next;            // next key of the same position, texture coordinate and colour; -1 ends
    int positionIndex;   // welded position
    int texCoordIndex;   // welded texture coordinate, 0 without any
    uint8_t color[4];    // R, G, B, A
    zkVec3 normal;       // zero when normals are not used
};

// Builds the output vertices of one surface corner by corner.
class zkVertexKeyBuilder {
public:
    // numPositions: the input's position count (one chain per position);
    // maxCorners: room for every corner of the surface.
    zkVertexKeyBuilder(int numPositions, int maxCorners, bool useNormals, float normalThreshold);

    // The vertex the corner uses: an existing key with the same texture
    // coordinate and colour (and, when normals are used, a normal whose dot
    // product with this one exceeds the threshold), or a new one.
    int AddCorner(int positionIndex, int texCoordIndex, const uint8_t color[4], const zkVec3& normal);

    const std::vector<vertexKey_t>& Keys() const { return keys; }

private:
    // Corners that may share a vertex: same position, texture coordinate
    // and colour. Keys of one group are chained in the order they were made,
    // so a corner is compared only with keys that differ at most in normal.
    struct cornerGroup_t {
        int positionIndex;
        int texCoordIndex;
        uint32_t color;
        bool operator==(const cornerGroup_t& other) const = default;
    };
    struct cornerGroupHash {
        size_t operator()(const cornerGroup_t& group) const;
    };
    struct groupChain_t {
        int first;
        int last;
    };

    std::unordered_map<cornerGroup_t, groupChain_t, cornerGroupHash> groups;
    std::vector<vertexKey_t> keys;
    bool useNormals;
    float normalThreshold;
};

#endif
