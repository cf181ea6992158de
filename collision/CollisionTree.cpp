// The axial tree that sorts a model's polygons and brushes by position, and
// the finishing steps of a freshly built model: merging coplanar neighbours,
// marking internal edges, edge normals and compaction.

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "collision/CollisionModelManagerLocal.h"
#include "collision/CollisionNodeIndex.h"
#include "renderer/material/Material.h"

namespace {

// A node is split only when its largest extent reaches this, unless it is crowded.
constexpr float MIN_NODE_SIZE = 64.0f;
// Polygon refs above which a small node is split anyway.
constexpr int MAX_NODE_POLYGONS = 128;
// Room a split must leave on both sides of an uncrowded node.
constexpr float MIN_SPLIT_SIDE = 32.0f;
// Largest difference allowed between two planes, applied separately to the three normal components
// and the distance.
constexpr float MERGE_PLANE_EPSILON = 0.01f;
// Compared with the sine of the turn between two unit directions; 0.005 is about 0.29 degrees.
constexpr float MERGE_CORNER_EPSILON = 0.005f;
// Slack for the tests whether an edge of one polygon lies on another one.
constexpr float INTERNAL_EDGE_EPSILON = 0.1f;

// True when the bounds reach through all splits of the subtree. Touching does not count: bounds
// from 0 to 10 do not cross a split at 10. A leaf has no splits and gives true. A primitive that
// passes is kept at the node itself, with one ref in place of one in each leaf below.
bool CrossesAllPlanesBelow(const cmNode_t* node, const zkBounds& bounds) {
    if (node->splitAxis == -1) {
        return true;
    }
    const int axis = node->splitAxis;
    if (!(node->splitDist > bounds.min[axis] && node->splitDist < bounds.max[axis])) {
        return false;
    }
    return CrossesAllPlanesBelow(node->children[0], bounds) && CrossesAllPlanesBelow(node->children[1], bounds);
}

// Calls link(node) for every node a primitive with these bounds is kept at:
// the walk goes down the side of each split the bounds lie on, down both
// sides where a split cuts them, and stops where every split below would.
template <typename Link>
void ForEachLinkNode(cmNode_t* node, const zkBounds& bounds, const Link& link) {
    while (node->splitAxis != -1) {
        if (CrossesAllPlanesBelow(node, bounds)) {
            break;
        }
        const float dist = node->splitDist;
        const int axis = node->splitAxis;
        // children[0] is the side above the split and children[1] the side below it. With a split
        // at 64, bounds from 64 to 80 go to children[0], 32 to 64 to children[1] and 32 to 80 to
        // both, so bounds that end on the plane stay on their own side.
        if (dist > bounds.min[axis]) {
            if (dist >= bounds.max[axis]) {
                node = node->children[1];
            } else {
                ForEachLinkNode(node->children[1], bounds, link);
                node = node->children[0];
            }
        } else {
            node = node->children[0];
        }
    }
    link(node);
}

// Calls visit(polygon) once for every polygon linked below node: a polygon
// linked at several nodes is stamped with the given count on its first visit.
template <typename Visit>
void ForEachPolygonOnce(cmNode_t* node, int stamp, const Visit& visit) {
    // The stamp must be one that no polygon carries yet, or those polygons are passed over.
    // Callers take a new check count before such a walk. The loop follows children[0] and
    // recursion takes children[1], which saves a call for one of the two sides.
    while (node != nullptr) {
        for (cmPolygonRef_t* ref = node->polygons; ref != nullptr; ref = ref->next) {
            cmPolygon_t* p = ref->p;
            if (p == nullptr || p->checkCount == stamp) {
                continue;
            }
            p->checkCount = stamp;
            visit(p);
        }
        if (node->splitAxis == -1) {
            return;
        }
        ForEachPolygonOnce(node->children[1], stamp, visit);
        node = node->children[0];
    }
}

// A primitive linked at several nodes is added more than once, which does not change the result,
// so this walk needs no stamp and can run on a const tree.
void AddSubtreeBounds(const cmNode_t* node, zkBounds& bounds) {
    for (; node != nullptr; node = node->splitAxis == -1 ? nullptr : node->children[0]) {
        for (const cmPolygonRef_t* ref = node->polygons; ref != nullptr; ref = ref->next) {
            if (ref->p != nullptr) {
                bounds.AddPoint(ref->p->bounds.min);
                bounds.AddPoint(ref->p->bounds.max);
            }
        }
        for (const cmBrushRef_t* ref = node->brushes; ref != nullptr; ref = ref->next) {
            if (ref->b != nullptr) {
                bounds.AddPoint(ref->b->bounds.min);
                bounds.AddPoint(ref->b->bounds.max);
            }
        }
        if (node->splitAxis != -1) {
            AddSubtreeBounds(node->children[1], bounds);
        }
    }
}

// The sign of an edge number is the direction in which a polygon runs along the edge, so start and
// end swap for a negative one.
int EdgeStart(const cmEdge_t* edges, int edgeNum) {
    return edges[std::abs(edgeNum)].vertexNum[edgeNum < 0 ? 1 : 0];
}
int EdgeEnd(const cmEdge_t* edges, int edgeNum) {
    return edges[std::abs(edgeNum)].vertexNum[edgeNum < 0 ? 0 : 1];
}

// A missing material counts as one-sided.
bool TwoSidedOrBackSides(const zkMaterial* material) {
    return material != nullptr && (material->IsTwoSided() || material->ShouldCreateBackSides());
}

}  // namespace

// --- tree ---

zkBounds zkCollisionModelManagerLocal::SubtreeBounds(const cmNode_t* node) {
    zkBounds bounds;
    bounds.Clear();
    AddSubtreeBounds(node, bounds);
    // A tree without primitives gives zero bounds, not the cleared ones, which are no usable box.
    if (bounds.IsCleared()) {
        bounds = boundsZero;
    }
    return bounds;
}

// Collects the contents bits of all primitives below the node; a tree without any gives 0.
int zkCollisionModelManagerLocal::SubtreeContents(const cmNode_t* node) {
    int contents = 0;
    for (; node != nullptr; node = node->splitAxis == -1 ? nullptr : node->children[0]) {
        for (const cmPolygonRef_t* ref = node->polygons; ref != nullptr; ref = ref->next) {
            contents |= ref->p != nullptr ? ref->p->contents : 0;
        }
        for (const cmBrushRef_t* ref = node->brushes; ref != nullptr; ref = ref->next) {
            contents |= ref->b != nullptr ? ref->b->contents : 0;
        }
        if (node->splitAxis != -1) {
            contents |= SubtreeContents(node->children[1]);
        }
    }
    return contents;
}

void zkCollisionModelManagerLocal::LinkBrushIntoTree(zkCollisionModelLocal* model, cmNode_t* node, cmBrush_t* brush) {
    // The node need not be the root: SplitTreeNode links again from the node a primitive was kept
    // at. One brush can get several refs, and numBrushRefs counts refs, not brushes.
    ForEachLinkNode(node, brush->bounds, [model, brush](cmNode_t* at) {
        cmBrushRef_t* ref = model->AllocBrushRef();
        ref->b = brush;
        ref->next = at->brushes;
        at->brushes = ref;
        model->numBrushRefs++;
    });
}

void zkCollisionModelManagerLocal::LinkPolygonIntoTree(zkCollisionModelLocal* model, cmNode_t* node,
                                                       cmPolygon_t* polygon) {
    ForEachLinkNode(node, polygon->bounds, [model, polygon](cmNode_t* at) {
        cmPolygonRef_t* ref = model->AllocPolygonRef();
        ref->p = polygon;
        ref->next = at->polygons;
        at->polygons = ref;
        model->numPolygonRefs++;
    });
}

namespace {

// The two overloads let UnlinkRefsThatFitBelow work on brush and polygon refs alike.
cmBrush_t* Primitive(const cmBrushRef_t* ref) { return ref->b; }
cmPolygon_t* Primitive(const cmPolygonRef_t* ref) { return ref->p; }

// Takes off the node's list every ref whose primitive no longer crosses every
// split below the node and hands it, with its primitive, to unlinked; the
// other refs (and refs to no primitive) stay in their order.
template <typename Ref, typename Unlinked>
void UnlinkRefsThatFitBelow(const cmNode_t* node, Ref** list, const Unlinked& unlinked) {
    // The walk holds the address of the link that leads to the current ref, so the head and the
    // middle of the list are unlinked in the same way.
    while (*list != nullptr) {
        Ref* ref = *list;
        auto* primitive = Primitive(ref);
        if (primitive == nullptr || CrossesAllPlanesBelow(node, primitive->bounds)) {
            list = &ref->next;
            continue;
        }
        *list = ref->next;
        // The ref is off the list by now, so the callback may free it and link the primitive again
        // from this node. That does not touch the list being walked: a primitive that fails the
        // test above is linked at nodes further down.
        unlinked(ref, primitive);
    }
}

// With found false the node stays a leaf, and axis and dist mean nothing.
struct splitChoice_t {
    bool found = false;
    int axis = 0;
    float dist = 0.0f;
};

// The candidate closest to the middle of the node on one axis, strictly
// inside the node; brush candidates of the node and its ancestors come first.
bool BestCandidate(const cmNode_t* node, const zkBounds& bounds, int axis, float& best) {
    // A candidate strictly inside the node scores less than the extent, so the first one is
    // accepted whatever its place.
    const float extent = bounds.max[axis] - bounds.min[axis];
    float bestScore = extent;
    bool found = false;
    auto consider = [&](float c) {
        if (c <= bounds.min[axis] || c >= bounds.max[axis]) {
            return;
        }
        // The score is the difference between the room on both sides. In a node from 0 to 100 a
        // candidate at 40 scores 20 and one at 55 scores 10 and wins. On a tie the earlier
        // candidate stays, which is how brushes take precedence over polygons.
        const float score = std::fabs((bounds.max[axis] - c) - (c - bounds.min[axis]));
        if (score < bestScore) {
            bestScore = score;
            best = c;
            found = true;
        }
    };
    // Primitives kept at an ancestor cross all the splits below it, so they can reach into this
    // node as well and their sides are worth trying.
    for (const cmNode_t* n = node; n != nullptr; n = n->parent) {
        for (const cmBrushRef_t* ref = n->brushes; ref != nullptr; ref = ref->next) {
            if (ref->b != nullptr) {
                consider(ref->b->bounds.min[axis]);
                consider(ref->b->bounds.max[axis]);
            }
        }
    }
    for (const cmNode_t* n = node; n != nullptr; n = n->parent) {
        for (const cmPolygonRef_t* ref = n->polygons; ref != nullptr; ref = ref->next) {
            if (ref->p != nullptr) {
                consider(ref->p->bounds.min[axis]);
                consider(ref->p->bounds.max[axis]);
            }
        }
    }
    return found;
}

splitChoice_t ChooseSplitPlane(const cmNode_t* node, const zkBounds& bounds) {
    splitChoice_t choice;
    const zkVec3 extent = bounds.max - bounds.min;
    int order[3] = {0, 1, 2};
    // Sorts the axes by extent, largest first; axes of equal extent keep their order.
    for (int i = 0; i < 2; i++) {
        for (int j = 0; j < 2 - i; j++) {
            if (extent[order[j + 1]] > extent[order[j]]) {
                std::swap(order[j], order[j + 1]);
            }
        }
    }
    // The refs are counted only when even the largest extent is below the minimum size, since a
    // larger node may be split anyway. Refs kept at ancestors are not included.
    bool crowded = false;
    if (extent[order[0]] < MIN_NODE_SIZE) {
        int count = 0;
        for (const cmPolygonRef_t* ref = node->polygons; ref != nullptr; ref = ref->next) {
            count++;
        }
        crowded = count > MAX_NODE_POLYGONS;
    }
    for (int axis : order) {
        // The axes come in falling order, so after the first one that is too short the rest are
        // too short as well.
        if (!crowded && extent[axis] < MIN_NODE_SIZE) {
            break;
        }
        float dist = 0.0f;
        if (!BestCandidate(node, bounds, axis, dist)) {
            continue;
        }
        // BestCandidate returns the plane nearest the middle. If that leaves too little room on
        // one side, the other candidates of the axis do no better, and the next axis is tried.
        // With 200 units and the best plane 20 from one end, the axis is given up. A crowded node
        // takes any plane inside it.
        if (crowded || (dist - bounds.min[axis] > MIN_SPLIT_SIDE && bounds.max[axis] - dist > MIN_SPLIT_SIDE)) {
            choice.found = true;
            choice.axis = axis;
            choice.dist = dist;
            break;
        }
    }
    return choice;
}

}  // namespace

// Splits the node, sorts the refs again and goes on with both halves until ChooseSplitPlane finds
// no plane. The bounds are the region of the node and not those of its primitives.
void zkCollisionModelManagerLocal::SplitTreeNode(zkCollisionModelLocal* model, cmNode_t* node,
                                                 const zkBounds& bounds) {
    const splitChoice_t choice = ChooseSplitPlane(node, bounds);
    if (!choice.found) {
        node->splitAxis = -1;
        return;
    }
    cmNode_t* front = model->AllocNode(CM_LARGE_BLOCK);
    cmNode_t* back = model->AllocNode(CM_LARGE_BLOCK);
    model->numNodes += 2;
    // The parent links have to be in place early: the loop below climbs them, and so does
    // BestCandidate for the children.
    front->parent = back->parent = node;
    zkBounds frontBounds = bounds;
    zkBounds backBounds = bounds;
    frontBounds.min[choice.axis] = choice.dist;
    backBounds.max[choice.axis] = choice.dist;
    // The split must be set before the refs are sorted, because the walks below read it from the
    // node. They also read splitAxis of the two new nodes, which has to be -1 at that point.
    node->splitAxis = choice.axis;
    node->splitDist = choice.dist;
    node->children[0] = front;
    node->children[1] = back;

    // The ancestors are gone through too, since a primitive kept there may not cross the new
    // split. Take a brush from 0 to 100 kept at a root split at 50. When the upper half is split
    // at 150, the brush no longer crosses every split, so it leaves the root and gets one ref
    // below 50 and one between 50 and 150.
    for (cmNode_t* n = node; n != nullptr; n = n->parent) {
        UnlinkRefsThatFitBelow(n, &n->brushes, [this, model, n](cmBrushRef_t* ref, cmBrush_t* brush) {
            model->FreeBrushRef(ref);
            model->numBrushRefs--;
            LinkBrushIntoTree(model, n, brush);
        });
        UnlinkRefsThatFitBelow(n, &n->polygons, [this, model, n](cmPolygonRef_t* ref, cmPolygon_t* polygon) {
            model->FreePolygonRef(ref);
            model->numPolygonRefs--;
            LinkPolygonIntoTree(model, n, polygon);
        });
    }
    // The children are split only now, when their lists hold what came down from above.
    SplitTreeNode(model, front, frontBounds);
    SplitTreeNode(model, back, backBounds);
}

// Expects the primitives to be linked at the root, with no null refs among them. A root without
// primitives offers no split candidate and stays a leaf.
cmNode_t* zkCollisionModelManagerLocal::BuildAxialTree(zkCollisionModelLocal* model, cmNode_t* root) {
    zkBounds bounds;
    bounds.Clear();
    for (const cmPolygonRef_t* ref = root->polygons; ref != nullptr; ref = ref->next) {
        bounds.AddPoint(ref->p->bounds.min);
        bounds.AddPoint(ref->p->bounds.max);
    }
    for (const cmBrushRef_t* ref = root->brushes; ref != nullptr; ref = ref->next) {
        bounds.AddPoint(ref->b->bounds.min);
        bounds.AddPoint(ref->b->bounds.max);
    }
    SplitTreeNode(model, root, bounds);
    return root;
}

// --- merging ---

cmPolygon_t* zkCollisionModelManagerLocal::MergePolygonPair(zkCollisionModelLocal* model, cmPolygon_t* p,
                                                            cmPolygon_t* q) {
    // Joins p and q into a new polygon if they lie in one plane, share exactly one edge in a row
    // and form a convex outline. Returns null otherwise. p and q stay as they are;
    // ReleaseMergedPair puts the result in their place.
    if (p->material != q->material || std::fabs(p->plane.d - q->plane.d) > MERGE_PLANE_EPSILON) {
        return nullptr;
    }
    for (int i = 0; i < 3; i++) {
        if (std::fabs(p->plane[i] - q->plane[i]) > MERGE_PLANE_EPSILON) {
            return nullptr;
        }
    }
    if (!BoundsOverlap(p->bounds, q->bounds)) {
        return nullptr;
    }
    const int pn = p->numEdges;
    const int qn = q->numEdges;
    int pi = -1;
    int qj = -1;
    for (int i = 0; i < pn && pi < 0; i++) {
        for (int j = 0; j < qn; j++) {
            // Neighbours that face the same way run along their shared edge in opposite
            // directions, so its numbers differ in sign.
            if (p->edges[i] != -q->edges[j]) {
                continue;
            }
            // Two consecutive shared edges would leave a vertex inside the outline.
            if (p->edges[(i + 1) % pn] == -q->edges[(j + qn - 1) % qn] ||
                p->edges[(i + pn - 1) % pn] == -q->edges[(j + 1) % qn]) {
                return nullptr;
            }
            pi = i;
            qj = j;
            break;
        }
    }
    if (pi < 0) {
        return nullptr;
    }
    const zkVec3 normal = p->plane.Normal();
    const cmEdge_t* edges = model->edges;
    const cmVertex_t* verts = model->vertices;
    // The vector along an edge in the direction the polygon takes, not normalized.
    auto direction = [&](int edgeNum) { return verts[EdgeEnd(edges, edgeNum)].p - verts[EdgeStart(edges, edgeNum)].p; };

    // The two corners: at the shared edge's start the outline turns from p's
    // edge before it to q's edge after it; at its end from q's edge before to
    // p's edge after.
    const int inEdge[2] = {p->edges[(pi + pn - 1) % pn], q->edges[(qj + qn - 1) % qn]};
    const int outEdge[2] = {q->edges[(qj + 1) % qn], p->edges[(pi + 1) % pn]};
    int joined[2] = {0, 0};
    for (int k = 0; k < 2; k++) {
        // m points to the inner side of the incoming edge, so dot is the sine of the turn at the
        // corner. Below the tolerance the outline would bend inwards and no longer be convex,
        // which rules the merge out. Above it the corner is real and both edges stay. In between
        // the outline runs straight on, and one edge can replace the two.
        zkVec3 m = normal.Cross(direction(inEdge[k]));
        m.Normalize();
        zkVec3 out = direction(outEdge[k]);
        out.Normalize();
        const float dot = out * m;
        if (dot < -MERGE_CORNER_EPSILON) {
            return nullptr;
        }
        if (dot > MERGE_CORNER_EPSILON) {
            continue;
        }
        const int from = EdgeStart(edges, inEdge[k]);
        const int to = EdgeEnd(edges, outEdge[k]);
        if (from != to) {
            joined[k] = 1;  // the joining edge is made once the merge is sure
        }
    }
    // Two quads side by side give 3 + 3 = 6 edges. If both corners are straight, two more go and a
    // quad is left.
    const int total = pn - 1 + qn - 1 - (joined[0] != 0 ? 1 : 0) - (joined[1] != 0 ? 1 : 0);
    if (total < 3 || total > MAX_POLYGON_EDGES) {
        return nullptr;
    }
    // New edges are made only after the size check, so a refused merge adds none. The positions
    // are copied and the arrays read through model again, so nothing here relies on the pointers
    // taken earlier once an edge has been added.
    int joinEdge[2] = {0, 0};
    for (int k = 0; k < 2; k++) {
        if (joined[k] != 0) {
            const zkVec3 from = model->vertices[EdgeStart(model->edges, inEdge[k])].p;
            const zkVec3 to = model->vertices[EdgeEnd(model->edges, outEdge[k])].p;
            joinEdge[k] = FindOrAddEdge(model, from, to, EdgeStart(model->edges, inEdge[k]));
        }
    }
    int list[2 * MAX_POLYGON_EDGES];
    int count = 0;
    // Appends a polygon's edges after the shared one (index shared of n). Where
    // a corner was joined, its join edge stands for the two edges meeting
    // there: the polygon's first edge is left out at its corner, its last edge
    // (ending at lastCorner) is replaced.
    const auto appendEdgesAfter = [&list, &count, &joined, &joinEdge](const cmPolygon_t* poly, int shared, int n,
                                                                       int lastCorner) {
        const int firstCorner = 1 - lastCorner;
        // Counting from 1 leaves out the shared edge. Take p = {1, 2, 3, 4} and q = {5, 6, 7, -2},
        // with both corners joined by new edges a and b: p adds 4 and a, q adds 6 and b, and the
        // outline is {4, a, 6, b}.
        for (int k = 1; k < n; k++) {
            const int edgeNum = poly->edges[(shared + k) % n];
            if (k == 1 && joined[firstCorner] != 0) {
                continue;
            }
            if (k == n - 1 && joined[lastCorner] != 0) {
                list[count++] = joinEdge[lastCorner];
                continue;
            }
            list[count++] = edgeNum;
        }
    };
    // p's edges first; its last joins q's first at the start corner.
    appendEdgesAfter(p, pi, pn, 0);
    appendEdgesAfter(q, qj, qn, 1);
    cmPolygon_t* merged = model->AllocPolygon(count);
    merged->bounds = p->bounds;
    merged->bounds.AddPoint(q->bounds.min);
    merged->bounds.AddPoint(q->bounds.max);
    merged->contents = p->contents;
    merged->material = p->material;
    merged->plane = p->plane;
    // A count other than the current one makes MergeTreePolygons examine the merged polygon in
    // turn, so it can go on growing.
    merged->checkCount = 0;
    for (int k = 0; k < count; k++) {
        merged->edges[k] = list[k];
        // Join edges are passed over, so their use has to be counted by FindOrAddEdge. For a
        // corner that was not joined joinEdge is 0, which is no polygon's edge number.
        if (list[k] != joinEdge[0] && list[k] != joinEdge[1]) {
            model->edges[std::abs(list[k])].useCount++;
        }
    }
    return merged;
}

// While polygons merge, a ref that loses its polygon is only nulled: every
// walk passes null refs by, and no list is cut under a scan that is still
// going over it. They are unlinked when merging ends.
struct cmPolygonMerge {
    // Finds the refs of a node near given bounds without going through a long list. It has to be
    // told when a ref takes a larger polygon.
    cmNodePolygonIndex index;
    // The refs that were nulled; MergeCoplanarPolygons unlinks and frees them at the end.
    std::vector<cmPolygonRef_t*> removed;
    // The node whose list the merging scan is going over, and its ref that
    // took the last merged polygon.
    const cmNode_t* scanNode = nullptr;
    cmPolygonRef_t* scanNodeRef = nullptr;
};

void zkCollisionModelManagerLocal::RelinkMergedPolygon(zkCollisionModelLocal* model, cmNode_t* node, cmPolygon_t* p,
                                                       cmPolygon_t* q, cmPolygon_t* merged, const zkBounds& area,
                                                       cmPolygonMerge& merge) {
    while (node != nullptr) {
        // In a node that held both p and q the first ref takes the merged polygon and the other
        // one is nulled, so a node does not list the merged polygon twice.
        cmPolygonRef_t* first = nullptr;
        merge.index.ForEachNear(node, area, [&](cmPolygonRef_t* ref) {
            if (ref->p != p && ref->p != q) {
                return false;
            }
            if (first == nullptr) {
                first = ref;
                ref->p = merged;
            } else {
                ref->p = nullptr;
                model->numPolygonRefs--;
                merge.removed.push_back(ref);
            }
            // False asks for the next ref; true would end the search, as in TryMergePolygon.
            return false;
        });
        if (first != nullptr) {
            // The ref now stands for larger bounds than it was indexed with, and without this a
            // search near the added part could miss it.
            merge.index.Widen(node, first);
            if (node == merge.scanNode) {
                merge.scanNodeRef = first;
            }
        }
        if (node->splitAxis == -1) {
            return;
        }
        const int axis = node->splitAxis;
        // Unlike ForEachLinkNode, bounds that just touch the split go down both sides here,
        // because a neighbour that ends on the plane is linked on the other side.
        if (node->splitDist < area.min[axis]) {
            node = node->children[0];
        } else if (node->splitDist > area.max[axis]) {
            node = node->children[1];
        } else {
            RelinkMergedPolygon(model, node->children[1], p, q, merged, area, merge);
            node = node->children[0];
        }
    }
}

void zkCollisionModelManagerLocal::ReleaseMergedPair(zkCollisionModelLocal* model, cmPolygon_t* p, cmPolygon_t* q,
                                                     cmPolygon_t* merged, cmPolygonMerge& merge) {
    model->numMergedPolygons++;
    // The area is a copy covering both polygons, so one walk reaches the refs of both.
    zkBounds area = p->bounds;
    area.AddPoint(q->bounds.min);
    area.AddPoint(q->bounds.max);
    // Cleared first, so that it stays null when the node being scanned holds neither polygon.
    merge.scanNodeRef = nullptr;
    // The refs are changed while p and q still exist, so that none is left pointing to a freed
    // polygon.
    RelinkMergedPolygon(model, model->node, p, q, merged, area, merge);
    // MergePolygonPair has already counted the merged polygon's use of the edges it keeps, so
    // those come out even. A shared edge used by just these two goes from 2 to 0, and
    // CompactArrays drops it.
    for (const cmPolygon_t* old : {p, q}) {
        for (int i = 0; i < old->numEdges; i++) {
            model->edges[std::abs(old->edges[i])].useCount--;
        }
    }
    model->FreePolygon(p);
    model->FreePolygon(q);
}

// Offers p to every polygon near it; true (and p released) after a merge.
bool zkCollisionModelManagerLocal::TryMergePolygon(zkCollisionModelLocal* model, cmNode_t* node, cmPolygon_t* p,
                                                   cmPolygonMerge& merge) {
    while (node != nullptr) {
        cmPolygon_t* partner = nullptr;
        cmPolygon_t* merged = nullptr;
        merge.index.ForEachNear(node, p->bounds, [&](cmPolygonRef_t* ref) {
            if (ref->p == p) {
                return false;
            }
            merged = MergePolygonPair(model, p, ref->p);
            // partner is the last polygon tried and is read only if the merge succeeded. The
            // search stops at that point, so it is then the right one.
            partner = ref->p;
            return merged != nullptr;
        });
        // The pair is released after the search of the node has ended, since that changes the refs
        // being searched.
        if (merged != nullptr) {
            ReleaseMergedPair(model, p, partner, merged, merge);
            return true;
        }
        if (node->splitAxis == -1) {
            return false;
        }
        const int axis = node->splitAxis;
        if (node->splitDist < p->bounds.min[axis]) {
            node = node->children[0];
        } else if (node->splitDist > p->bounds.max[axis]) {
            node = node->children[1];
        } else {
            if (TryMergePolygon(model, node->children[1], p, merge)) {
                return true;
            }
            node = node->children[0];
        }
    }
    return false;
}

void zkCollisionModelManagerLocal::MergeTreePolygons(zkCollisionModelLocal* model, cmNode_t* node,
                                                     cmPolygonMerge& merge) {
    while (node != nullptr) {
        // Set again for each node the loop comes to, because the recursion below leaves its own
        // last node here.
        merge.scanNode = node;
        cmPolygonRef_t* ref = node->polygons;
        while (ref != nullptr) {
            cmPolygon_t* p = ref->p;
            if (p == nullptr || p->checkCount == checkCount) {
                ref = ref->next;
                continue;
            }
            // Stamped before the attempt: a polygon without a partner is not offered again from
            // its other refs, and after a successful merge p is already freed.
            p->checkCount = checkCount;
            if (!TryMergePolygon(model, model->node, p, merge)) {
                ref = ref->next;
                continue;
            }
            // The scan starts again from the head. Every ref before the one
            // that took the merged polygon was examined already, so a long
            // list goes on from there instead of passing them again.
            const bool resume = merge.scanNodeRef != nullptr && merge.index.IsIndexed(node);
            // The ref that took the merged polygon is not stamped with the current count, so the
            // merged polygon is the next one offered to its neighbours.
            ref = resume ? merge.scanNodeRef : node->polygons;
        }
        if (node->splitAxis == -1) {
            return;
        }
        MergeTreePolygons(model, node->children[1], merge);
        node = node->children[0];
    }
}

void zkCollisionModelManagerLocal::MergeCoplanarPolygons(zkCollisionModelLocal* model) {
    cmPolygonMerge merge;
    // Built once from the unmerged tree; RelinkMergedPolygon keeps it up to date from then on.
    merge.index.Build(model->node);
    MergeTreePolygons(model, model->node, merge);
    if (merge.removed.empty()) {
        return;
    }
    // A set, so that looking up a ref does not mean going through the whole list of removed ones.
    const std::unordered_set<const cmPolygonRef_t*> removed(merge.removed.begin(), merge.removed.end());
    std::vector<cmNode_t*> stack{model->node};
    while (!stack.empty()) {
        cmNode_t* node = stack.back();
        stack.pop_back();
        for (cmPolygonRef_t** link = &node->polygons; *link != nullptr;) {
            cmPolygonRef_t* ref = *link;
            if (removed.count(ref) != 0) {
                *link = ref->next;
                // Not counted here: RelinkMergedPolygon lowered numPolygonRefs when it nulled the
                // ref.
                model->FreePolygonRef(ref);
            } else {
                link = &ref->next;
            }
        }
        if (node->splitAxis != -1) {
            stack.push_back(node->children[1]);
            stack.push_back(node->children[0]);
        }
    }
}

// --- internal edges ---

namespace {

// Expects a point near the plane of q, as it tests only the sides. The product is the distance
// outside an edge times the edge's length, so the slack shrinks with longer edges: on an edge of
// 10 units it is used up at 0.01 units.
bool IsPointWithinPolygon(const zkCollisionModelLocal* model, const cmPolygon_t* q, const zkVec3& point) {
    const zkVec3 normal = q->plane.Normal();
    for (int i = 0; i < q->numEdges; i++) {
        const zkVec3& s = model->vertices[EdgeStart(model->edges, q->edges[i])].p;
        const zkVec3& e = model->vertices[EdgeEnd(model->edges, q->edges[i])].p;
        if ((e - s).Cross(normal) * (point - s) > INTERNAL_EDGE_EPSILON) {
            return false;
        }
    }
    return true;
}

bool WithinBounds(const zkBounds& b, const zkVec3& p, float epsilon) {
    for (int i = 0; i < 3; i++) {
        if (p[i] < b.min[i] - epsilon || p[i] > b.max[i] + epsilon) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Marks the edges of p that q covers, so that sweeps skip them. An edge qualifies if q shares it
// in the opposite direction, or if it lies within q's face without being shared, and if the two do
// not form an outward corner there.
void zkCollisionModelManagerLocal::MarkInternalEdgesOfPolygon(zkCollisionModelLocal* model, cmPolygon_t* p,
                                                              cmPolygon_t* q) {
    if (!BoundsOverlap(p->bounds, q->bounds)) {
        return;
    }
    for (int i = 0; i < p->numEdges; i++) {
        const int edgeNum = p->edges[i];
        cmEdge_t& edge = model->edges[std::abs(edgeNum)];
        if (edge.isInternal) {
            continue;
        }
        const zkVec3& s = model->vertices[EdgeStart(model->edges, edgeNum)].p;
        const zkVec3& e = model->vertices[EdgeEnd(model->edges, edgeNum)].p;
        if (!WithinBounds(q->bounds, s, INTERNAL_EDGE_EPSILON) || !WithinBounds(q->bounds, e, INTERNAL_EDGE_EPSILON)) {
            continue;
        }
        // 0 can mean not found because edge numbers carry a sign and start at 1.
        int shared = 0;
        for (int j = 0; j < q->numEdges; j++) {
            if (std::abs(q->edges[j]) == std::abs(edgeNum)) {
                shared = q->edges[j];
                break;
            }
        }
        if (shared != 0) {
            // An edge that q runs along in the same direction, or that three or more polygons use,
            // stays a real edge.
            if (shared != -edgeNum || edge.useCount >= 3) {
                continue;
            }
        } else if (std::fabs(q->plane.Distance(s)) > INTERNAL_EDGE_EPSILON ||
                   std::fabs(q->plane.Distance(e)) > INTERNAL_EDGE_EPSILON) {
            continue;
        }
        // The cross product points from the edge into p. For a top face with its edge along +x of
        // length 10 it is (0, 10, 0). A side face with normal (0, -1, 0) gives -10: the corner
        // sticks out, can be hit, and q is done with. A wall with normal (0, 1, 0) gives 10 and
        // coplanar faces 0, and both of these hide the edge.
        if (p->plane.Normal().Cross(e - s) * q->plane.Normal() < 0.0f) {
            return;
        }
        if (shared != 0 || (IsPointWithinPolygon(model, q, s) && IsPointWithinPolygon(model, q, e))) {
            // The mark belongs to the edge, so it holds for the other polygons using it too and
            // saves testing it against further neighbours.
            edge.isInternal = 1;
            model->numInternalEdges++;
        }
    }
}

void zkCollisionModelManagerLocal::MarkInternalEdgesAgainst(zkCollisionModelLocal* model, cmNode_t* node,
                                                            cmPolygon_t* p, cmNodePolygonIndex& index) {
    while (node != nullptr) {
        index.ForEachNear(node, p->bounds, [&](const cmPolygonRef_t* ref) {
            cmPolygon_t* q = ref->p;
            // Polygons of other contents do not count as cover, since a query whose mask leaves
            // them out would meet the edge uncovered.
            if (q != p && q->contents == p->contents) {
                MarkInternalEdgesOfPolygon(model, p, q);
            }
            return false;
        });
        if (node->splitAxis == -1) {
            return;
        }
        const int axis = node->splitAxis;
        if (node->splitDist < p->bounds.min[axis]) {
            node = node->children[0];
        } else if (node->splitDist > p->bounds.max[axis]) {
            node = node->children[1];
        } else {
            MarkInternalEdgesAgainst(model, node->children[1], p, index);
            node = node->children[0];
        }
    }
}

void zkCollisionModelManagerLocal::MarkInternalEdges(zkCollisionModelLocal* model, cmNode_t* node) {
    cmNodePolygonIndex index;
    // The index is built anew because merging has changed the lists.
    index.Build(model->node);
    ForEachPolygonOnce(node, checkCount, [this, model, &index](cmPolygon_t* p) {
        // Polygons with a two-sided material, or one that creates back sides, keep their own
        // edges, but can still cover the edges of others.
        if (!TwoSidedOrBackSides(p->material)) {
            MarkInternalEdgesAgainst(model, model->node, p, index);
        }
    });
}

// --- edge normals ---

void zkCollisionModelManagerLocal::SetEdgeNormals(zkCollisionModelLocal* model, cmNode_t* node) {
    ForEachPolygonOnce(node, checkCount, [model](cmPolygon_t* p) {
        const zkVec3 n = p->plane.Normal();
        for (int i = 0; i < p->numEdges; i++) {
            const int edgeNum = p->edges[i];
            cmEdge_t& edge = model->edges[std::abs(edgeNum)];
            const zkVec3& s = model->vertices[EdgeStart(model->edges, edgeNum)].p;
            const zkVec3& e = model->vertices[EdgeEnd(model->edges, edgeNum)].p;
            // A zero normal means that no polygon has reached the edge yet, so normals have to be
            // zero before this pass.
            if (edge.normal.x == 0.0f && edge.normal.y == 0.0f && edge.normal.z == 0.0f) {
                if (edge.useCount == 1) {
                    // An edge of a single polygon gets the direction in its plane that points away
                    // from it. With n = (0, 0, 1) and an edge along +x this is (0, -1, 0).
                    edge.normal = n.Cross(s - e);
                    edge.normal.Normalize();
                } else {
                    edge.normal = n;
                }
                continue;
            }
            const float c = edge.normal * n;
            if (c < zkTraceModel::SHARP_EDGE_DOT) {
                // Between faces meeting this sharply the average formula below would grow very
                // long, so the normal is taken across the edge and given a fixed length. The
                // length test guards the division.
                edge.normal = (edge.normal - n).Cross(e - s);
                const float length = edge.normal.Length();
                if (length > 0.0f) {
                    edge.normal *= zkTraceModel::SHARP_EDGE_LENGTH / length;
                }
                model->numSharpEdges++;
            } else {
                // This equals the sum of the normals over 1 + c, and its product with either unit
                // normal is 1. For (1, 0, 0) and (0, 1, 0) it gives (1, 1, 0). An edge pushed out
                // by the clip epsilon along it thus clears both planes by that epsilon, which the
                // edge test of the sweep relies on.
                edge.normal = (edge.normal + n) * 0.5f / (0.5f * c + 0.5f);
            }
        }
    });
}

// --- compaction ---

namespace {

void RenumberPolygonEdges(cmNode_t* node, const std::vector<int>& edgeRemap, int stamp) {
    // The walk must reach a polygon once, however many refs it has, because a second pass would
    // renumber numbers that are already new.
    ForEachPolygonOnce(node, stamp, [&edgeRemap](cmPolygon_t* p) {
        for (int i = 0; i < p->numEdges; i++) {
            const int renumbered = edgeRemap[std::abs(p->edges[i])];
            p->edges[i] = p->edges[i] < 0 ? -renumbered : renumbered;
        }
    });
}

}  // namespace

void zkCollisionModelManagerLocal::CompactArrays(zkCollisionModelLocal* model) {
    // -1 marks a vertex that no edge uses. Edges without users count here as well, since the loop
    // further down looks up the ends of all edges.
    std::vector<int> vertexRemap(model->numVertices, -1);
    for (int i = 0; i < model->numEdges; i++) {
        vertexRemap[model->edges[i].vertexNum[0]] = 0;
        vertexRemap[model->edges[i].vertexNum[1]] = 0;
    }
    int keptVertices = 0;
    for (int i = 0; i < model->numVertices; i++) {
        if (vertexRemap[i] != -1) {
            vertexRemap[i] = keptVertices;
            // Moving down in place works because keptVertices is at most i. With vertex 1 of four
            // unused the remap is {0, -1, 1, 2}.
            model->vertices[keptVertices++] = model->vertices[i];
        }
    }
    std::vector<int> edgeRemap(model->numEdges, 0);
    // Slot 0 stays in place, as 0 cannot carry a direction. With use counts {0, 2, 0, 1} the remap
    // is {0, 1, 0, 2}, three slots remain and a polygon's -3 becomes -2.
    int keptEdges = model->numEdges > 0 ? 1 : 0;
    for (int i = 0; i < model->numEdges; i++) {
        cmEdge_t& edge = model->edges[i];
        edge.vertexNum[0] = vertexRemap[edge.vertexNum[0]];
        edge.vertexNum[1] = vertexRemap[edge.vertexNum[1]];
        if (i > 0 && edge.useCount != 0) {
            edgeRemap[i] = keptEdges;
            model->edges[keptEdges++] = edge;
        }
    }
    model->numVertices = keptVertices;
    model->numEdges = keptEdges;
    // A new check count is needed because SetEdgeNormals has stamped the polygons with the current
    // one.
    RenumberPolygonEdges(model->node, edgeRemap, NewCheckCount());
    // Polygons and edges refer to the arrays by index, so the arrays may move when their capacity
    // is cut.
    model->SetVertexCapacity(keptVertices);
    model->SetEdgeCapacity(keptEdges);
}

void zkCollisionModelManagerLocal::ComputeTotalMemory(zkCollisionModelLocal* model) {
    // Uses the current counts, so it has to run after CompactArrays.
    model->totalMemory = (model->numPolygonRefs + model->numBrushRefs) * static_cast<int>(sizeof(cmPolygonRef_t)) +
                         model->numVertices * static_cast<int>(sizeof(cmVertex_t)) +
                         model->numNodes * static_cast<int>(sizeof(cmNode_t)) +
                         model->numEdges * static_cast<int>(sizeof(cmEdge_t)) + model->brushMemory +
                         model->polygonMemory;
}

// The order matters. Merging changes which edges exist and how often they are used, and both
// marking and the normals read those use counts. Compaction comes after the steps that still use
// the old numbers. The walks skip polygons stamped with the current count, so a new one is taken
// before each.
void zkCollisionModelManagerLocal::FinalizeModel(zkCollisionModelLocal* model) {
    NewCheckCount();
    MergeCoplanarPolygons(model);
    NewCheckCount();
    MarkInternalEdges(model, model->node);
    NewCheckCount();
    SetEdgeNormals(model, model->node);
    CompactArrays(model);
    model->bounds = SubtreeBounds(model->node);
    model->contents = SubtreeContents(model->node);
    ComputeTotalMemory(model);
}
