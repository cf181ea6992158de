// The render world's trace through the area tree alone: the first point
// where a segment leaves open space, with the plane it crossed.

#include <cstring>
#include <vector>

#include "renderer/world/RenderWorldLocal.h"

namespace {

// A piece of the segment on its way down the tree.
struct treeSegment_t {
    int node;       // > 0 a node, 0 solid, < 0 an area
    int parent;     // the node whose child this is
    float startFraction;
    float endFraction;
    zkVec3 start;
    zkVec3 end;
};

}  // namespace

// The pieces are kept on an explicit stack, the start side's piece on top, so
// they are visited in order along the segment and a deep tree cannot
// exhaust the call stack.
bool zkRenderWorldLocal::FastWorldTrace(modelTraceResult_t& trace, const zkVec3& start, const zkVec3& end) const {
    std::memset(static_cast<void*>(&trace), 0, sizeof(trace));
    trace.fraction = 1.0f;
    if (areaTree == nullptr || numAreaNodes <= 0) {
        return false;
    }
    std::vector<treeSegment_t> stack;
    stack.push_back({0, -1, 0.0f, 1.0f, start, end});
    while (!stack.empty()) {
        const treeSegment_t piece = stack.back();
        stack.pop_back();
        if (piece.startFraction >= trace.fraction || piece.node < 0) {
            continue;
        }
        if (piece.node == AREANODE_SOLID && piece.parent >= 0) {
            trace.fraction = piece.startFraction;
            trace.point = piece.start;
            trace.normal = areaTree[piece.parent].plane.Normal();
            continue;
        }
        if (piece.node >= numAreaNodes) {
            continue;
        }
        const areaTreeNode_t& node = areaTree[piece.node];
        const float d1 = node.plane.Distance(piece.start);
        const float d2 = node.plane.Distance(piece.end);
        if (d1 >= 0.0f && d2 >= 0.0f) {
            stack.push_back({node.children[0], piece.node, piece.startFraction, piece.endFraction, piece.start,
                             piece.end});
            continue;
        }
        if (d1 < 0.0f && d2 < 0.0f) {
            stack.push_back({node.children[1], piece.node, piece.startFraction, piece.endFraction, piece.start,
                             piece.end});
            continue;
        }
        const float split = d1 / (d1 - d2);
        const float midFraction = piece.startFraction + (piece.endFraction - piece.startFraction) * split;
        const zkVec3 mid = piece.start + (piece.end - piece.start) * split;
        const int startSide = d1 < d2 ? 1 : 0;
        stack.push_back({node.children[startSide ^ 1], piece.node, midFraction, piece.endFraction, mid, piece.end});
        stack.push_back({node.children[startSide], piece.node, piece.startFraction, midFraction, piece.start, mid});
    }
    return trace.fraction < 1.0f;
}
