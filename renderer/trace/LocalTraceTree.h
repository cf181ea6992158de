#ifndef RENDERER_TRACE_LOCALTRACETREE_H
#define RENDERER_TRACE_LOCALTRACETREE_H

// A bounding-box tree over one surface's triangles, so that a local trace
// tests only the triangles whose boxes its segment passes near instead of
// culling every vertex. The tree only chooses which triangles are tested;
// each chosen triangle goes through exactly the tests of the plain scan, so
// a trace answers the same with or without it.
//
// A surface gets its tree on its second trace after its face planes were
// derived: geometry that deforms every frame and is traced once would pay
// the build for nothing. Deriving planes again drops the tree, because the
// positions may have moved (every caller that moves positions clears
// planesDone). Boxes are median splits on the longest axis; a surface-area
// heuristic builds better trees but costs several times more to build, which
// deformed surfaces pay every frame.

#include <cstdint>
#include <vector>

#include "baselib/math/Vector.h"

struct triSurface_t;
struct zkDrawVert;

class zkLocalTraceTree {
public:
    // Traces seen before the tree is worth building.
    static constexpr int TRACES_BEFORE_BUILD = 1;

    // Remembers the surface's arrays; the tree is built later, over them.
    explicit zkLocalTraceTree(const triSurface_t& tri);

    // Counts a trace; true once the surface has been traced often enough.
    bool WantsBuild() { return !built && ++traces > TRACES_BEFORE_BUILD; }
    bool IsBuilt() const { return built; }
    // Whether the tree was built over these very arrays.
    bool Matches(const triSurface_t& tri) const;

    // Builds over the surface's triangles. Leaves the tree unbuilt (the plain
    // scan handles the surface) when a position is not finite or an index is
    // out of range.
    void Build(const triSurface_t& tri);

    // Calls visit(triangle number) for every triangle whose box, widened by
    // margin, the segment start + f * delta with 0 <= f <= limit passes,
    // nearer boxes first. visit may lower limit (the nearest hit so far).
    // Returns the number of boxes tested.
    template <typename Visit>
    int Walk(const zkVec3& start, const zkVec3& delta, float margin, const float& limit, const Visit& visit) const;

private:
    struct node_t {
        float min[3];
        float max[3];
        int first;   // leaf: first entry in triangles; inner: the second child (the first follows the node)
        int count;   // leaf: number of triangles; inner: 0
        int axis;    // inner: the axis the children were split on
    };

    int BuildNode(std::vector<float>& boxes, int first, int count);
    // How far boxes are widened for a walk: the margin plus rounding room.
    float Widening(const zkVec3& start, const zkVec3& delta, float margin) const;
    bool SegmentReaches(const node_t& node, const zkVec3& start, const zkVec3& delta, float widen,
                        float limit) const;

    bool built = false;
    int traces = 0;
    const zkDrawVert* verts;
    const int* indexes;
    int numVerts;
    int numIndexes;
    float largestCoordinate = 0.0f;  // of the surface's positions
    std::vector<node_t> nodes;
    std::vector<int> triangles;     // triangle numbers, leaves' runs in order
};

// Deletes the surface's tree (after its geometry changed, or with the surface).
void R_FreeLocalTraceTree(triSurface_t* tri);

template <typename Visit>
int zkLocalTraceTree::Walk(const zkVec3& start, const zkVec3& delta, float margin, const float& limit,
                           const Visit& visit) const {
    // Median splits halve the count, so no tree is deeper than 31 levels and
    // a depth-first walk never holds more than one entry per level plus one.
    constexpr int STACK_SIZE = 64;
    int stack[STACK_SIZE];
    int depth = 0;
    int tested = 0;
    const float widen = Widening(start, delta, margin);
    stack[depth++] = 0;
    while (depth > 0) {
        const node_t& node = nodes[static_cast<size_t>(stack[--depth])];
        tested++;
        if (!SegmentReaches(node, start, delta, widen, limit)) {
            continue;
        }
        if (node.count > 0) {
            for (int i = 0; i < node.count; i++) {
                visit(triangles[static_cast<size_t>(node.first + i)]);
            }
            continue;
        }
        const int firstChild = static_cast<int>(&node - nodes.data()) + 1;
        const bool secondNearer = delta[node.axis] < 0.0f;
        stack[depth++] = secondNearer ? firstChild : node.first;
        stack[depth++] = secondNearer ? node.first : firstChild;
    }
    return tested;
}

#endif
