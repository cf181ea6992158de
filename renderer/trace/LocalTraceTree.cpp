/*
 * Sorts a surface's triangles into a tree of boxes and tests a segment against those boxes.
 * Construction only records the surface's array addresses and counts; Build later validates the
 * data, computes one box per triangle and lets BuildNode recursively reorder the triangle numbers
 * while appending nodes. Walk, in the header, then widens the boxes once per trace and asks
 * SegmentReaches about each node it pops. Positions are not copied into the tree, so it is valid
 * only while the surface's arrays stay in place and unchanged.
 */
#include "renderer/trace/LocalTraceTree.h"

#include <algorithm>
#include <cmath>

#include "renderer/geometry/TriSurface.h"

namespace {

// Triangles a leaf holds at most.
constexpr int LEAF_TRIANGLES = 4;
// Box widening per unit of the largest coordinate in play (the surface's, the
// segment's), for the rounding of hit points computed from planes rather
// than from the boxes.
constexpr float RELATIVE_EPSILON = 1e-4f;
// Floats per triangle box: minimum xyz then maximum xyz.
constexpr int BOX_FLOATS = 6;

// A NaN would break the consistent ordering that the median split needs. The largest magnitude is
// gathered in the same pass and is meaningful only when the result is true.
bool PositionsFinite(const zkDrawVert* verts, int numVerts, float& largest) {
    largest = 0.0f;
    for (int v = 0; v < numVerts; v++) {
        for (int k = 0; k < 3; k++) {
            const float c = verts[v].xyz[k];
            if (!std::isfinite(c)) {
                return false;
            }
            largest = std::max(largest, std::fabs(c));
        }
    }
    return true;
}

bool IndexesInRange(const int* indexes, int numIndexes, int numVerts) {
    for (int i = 0; i < numIndexes; i++) {
        if (indexes[i] < 0 || indexes[i] >= numVerts) {
            return false;
        }
    }
    return true;
}

}  // namespace

zkLocalTraceTree::zkLocalTraceTree(const triSurface_t& tri)
    : verts(tri.verts), indexes(tri.indexes), numVerts(tri.numVerts), numIndexes(tri.numIndexes) {}

// Compares addresses and counts, not contents, so positions changed in place go unnoticed here;
// the trace code checks planesDone as well for that.
bool zkLocalTraceTree::Matches(const triSurface_t& tri) const {
    return tri.verts == verts && tri.indexes == indexes && tri.numVerts == numVerts && tri.numIndexes == numIndexes;
}

void zkLocalTraceTree::Build(const triSurface_t& tri) {
    if (!Matches(tri)) {
        return;
    }
    nodes.clear();
    triangles.clear();
    float largest = 0.0f;
    // Leftover indexes are dropped as in the plain scan: 7 indexes make 2 triangles.
    const int numTris = tri.numIndexes / 3;
    if (numTris <= 0 || !PositionsFinite(tri.verts, tri.numVerts, largest) ||
        !IndexesInRange(tri.indexes, numTris * 3, tri.numVerts)) {
        return;
    }
    largestCoordinate = largest;
    // Boxes stay in triangle order while the triangle list is permuted, so lookups go through the
    // triangle number, not the list position.
    std::vector<float> boxes(static_cast<size_t>(numTris) * BOX_FLOATS);
    triangles.resize(static_cast<size_t>(numTris));
    for (int t = 0; t < numTris; t++) {
        float* box = &boxes[static_cast<size_t>(t) * BOX_FLOATS];
        const zkVec3& p0 = tri.verts[tri.indexes[t * 3 + 0]].xyz;
        const zkVec3& p1 = tri.verts[tri.indexes[t * 3 + 1]].xyz;
        const zkVec3& p2 = tri.verts[tri.indexes[t * 3 + 2]].xyz;
        for (int k = 0; k < 3; k++) {
            box[k] = std::min({p0[k], p1[k], p2[k]});
            box[3 + k] = std::max({p0[k], p1[k], p2[k]});
        }
        triangles[static_cast<size_t>(t)] = t;
    }
    // An estimate, not a bound: 10 triangles split into 5 and 5, then 2 and 3 each, making 7 nodes
    // where 6 were reserved. The vector may therefore reallocate during the recursion.
    nodes.reserve(static_cast<size_t>(2 * (numTris / LEAF_TRIANGLES + 1)));
    BuildNode(boxes, 0, numTris);
    built = true;
}

// Builds the node over triangles[first .. first + count) and its subtree;
// returns the node's number. The first child always follows its parent.
int zkLocalTraceTree::BuildNode(std::vector<float>& boxes, int first, int count) {
    const int index = static_cast<int>(nodes.size());
    // Every node starts as a leaf over its whole run; a split overwrites these fields afterwards.
    nodes.push_back(node_t{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}, first, count, 0});
    float centreMin[3] = {1e30f, 1e30f, 1e30f};
    float centreMax[3] = {-1e30f, -1e30f, -1e30f};
    for (int i = first; i < first + count; i++) {
        const float* box = &boxes[static_cast<size_t>(triangles[static_cast<size_t>(i)]) * BOX_FLOATS];
        for (int k = 0; k < 3; k++) {
            nodes[static_cast<size_t>(index)].min[k] = std::min(nodes[static_cast<size_t>(index)].min[k], box[k]);
            nodes[static_cast<size_t>(index)].max[k] = std::max(nodes[static_cast<size_t>(index)].max[k], box[3 + k]);
            // Minimum plus maximum is twice the centre, which orders and compares the same without
            // halving.
            centreMin[k] = std::min(centreMin[k], box[k] + box[3 + k]);
            centreMax[k] = std::max(centreMax[k], box[k] + box[3 + k]);
        }
    }
    if (count <= LEAF_TRIANGLES) {
        return index;
    }
    int axis = 0;
    for (int k = 1; k < 3; k++) {
        if (centreMax[k] - centreMin[k] > centreMax[axis] - centreMin[axis]) {
            axis = k;
        }
    }
    // At least 5 triangles reach this point, so both halves are non-empty and the recursion ends
    // even if all centres coincide.
    const int half = count / 2;
    auto begin = triangles.begin() + first;
    // Only partitions around the median and leaves the order within each half unspecified. Leaves
    // may thus visit triangles out of order, which is why the trace settles equal hits by triangle
    // number.
    std::nth_element(begin, begin + half, begin + count, [&boxes, axis](int a, int b) {
        const float* boxA = &boxes[static_cast<size_t>(a) * BOX_FLOATS];
        const float* boxB = &boxes[static_cast<size_t>(b) * BOX_FLOATS];
        return boxA[axis] + boxA[3 + axis] < boxB[axis] + boxB[3 + axis];
    });
    BuildNode(boxes, first, half);
    const int second = BuildNode(boxes, first + half, count - half);
    // This reference is taken only after both children are built, because their push_back calls
    // could move the nodes and leave it dangling.
    node_t& node = nodes[static_cast<size_t>(index)];
    node.first = second;
    node.count = 0;
    node.axis = axis;
    return index;
}

float zkLocalTraceTree::Widening(const zkVec3& start, const zkVec3& delta, float margin) const {
    float largest = largestCoordinate;
    for (int k = 0; k < 3; k++) {
        largest = std::max({largest, std::fabs(start[k]), std::fabs(delta[k])});
    }
    // With margin 10 and a largest value of 4000, this gives 10 + 0.0001 * 4001 = 10.4001. The
    // added 1 keeps some room even when all coordinates are near zero.
    return margin + RELATIVE_EPSILON * (1.0f + largest);
}

// Intersects the ranges of f in which the segment lies between each pair of box faces; the box is
// reached if a common range remains.
bool zkLocalTraceTree::SegmentReaches(const node_t& node, const zkVec3& start, const zkVec3& delta, float widen,
                                      float limit) const {
    float enter = 0.0f;
    // Starting from the nearest hit prunes boxes behind it. A box entered exactly at the limit
    // still passes, so an equally near triangle with a lower number gets its test.
    float exit = limit;
    for (int k = 0; k < 3; k++) {
        const float low = node.min[k] - widen;
        const float high = node.max[k] + widen;
        // A segment parallel to these faces would divide by zero. It either lies between them
        // throughout or misses the box.
        if (delta[k] == 0.0f) {
            if (start[k] < low || start[k] > high) {
                return false;
            }
            continue;
        }
        float t0 = (low - start[k]) / delta[k];
        float t1 = (high - start[k]) / delta[k];
        // A negative direction meets the high face first: start 10, delta -20, faces 0 and 4 give
        // 0.5 and 0.3, swapped to enter at 0.3 and leave at 0.5.
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        enter = std::max(enter, t0);
        exit = std::min(exit, t1);
        if (enter > exit) {
            return false;
        }
    }
    return true;
}

void R_FreeLocalTraceTree(triSurface_t* tri) {
    delete tri->traceTree;
    // Clearing the pointer makes the next trace create a fresh tree whose trace count starts again
    // from zero.
    tri->traceTree = nullptr;
}
