/*
 * Finds a way round nearby bodies and walls in the horizontal plane. Obstacles become convex
 * outlines grown by the mover's size, so the mover itself can be handled as a point. The start and
 * the seek position are first pushed out of any outline; then a tree of routes is grown, trimmed
 * and shortened, and the first corner of the best route becomes the new seek position. Tree nodes
 * come from one pool shared by all searches and go back to it when a search ends.
 */
#include "game/ai/ObstacleAvoidance.h"

#include <cmath>
#include <memory>
#include <vector>

#include "baselib/geometry/Box.h"
#include "collision/AASFile.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/ai/AAS.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/Physics.h"
#include "game/actors/Actor.h"
#include "game/specific/vehicles/Vehicle.h"
#include "game/props/Moveable.h"

namespace {

constexpr int NODES_PER_BLOCK = 128;
// GrowPathTree allows twice this depth until a route reaches the seek position, then twice the
// depth of the shallowest such route.
constexpr int INITIAL_DEPTH_LIMIT = 64;
constexpr float SEARCH_RANGE = 256.0f;
constexpr float CLIP_MARGIN = 10.0f;
constexpr float DEGENERATE_STEP_SQR = 0.01f;
constexpr float TRACE_ENTRY_EPSILON = 0.01f;
constexpr float POINT_EPSILON = 0.1f;
constexpr float PUSH_OUT_DISTANCE = 0.5f;
constexpr float SHORTCUT_EPSILON = 0.5f;
constexpr float SECOND_GROWTH = 0.2f;
constexpr float BACKWARD_PENALTY = 100.0f;
// A squared speed: it takes a little over 3 units per second to count as moving.
constexpr float MOVING_SPEED_SQR = 10.0f;
constexpr float BOXED_IN_DIST_SQR = 4.0f;
constexpr int MAX_GATHERED_CLIP_MODELS = 4096;

// One leg of a route: it starts at pos and runs along delta, either straight for the seek position
// or along one edge of an obstacle. Parent and child pointers do not own anything; the memory
// belongs to the allocator's blocks.
struct avoidanceNode_t {
    int dir = 0;                          // 0: towards lower point numbers, 1: towards higher
    zkVec2 pos;
    // Shortened to the point of impact when the leg runs into an obstacle, so pos + delta is where
    // its children begin.
    zkVec2 delta;
    float dist = 0.0f;                    // squared distance to the seek position, set by trimming
    int obstacle = -1;
    int edgeNum = -1;                     // -1: heading straight for the seek position
    int numNodes = 0;                     // depth
    avoidanceNode_t* parent = nullptr;
    avoidanceNode_t* children[2] = {nullptr, nullptr};
    avoidanceNode_t* next = nullptr;      // queue link
};

// Nodes come in blocks of 128 kept until the game module shuts down, so a search allocates only when the
// pool grows.
class nodeAllocator_t {
public:
    avoidanceNode_t* Alloc() {
        if (freeList == nullptr) {
            blocks.push_back(std::make_unique<avoidanceNode_t[]>(NODES_PER_BLOCK));
            for (int i = 0; i < NODES_PER_BLOCK; i++) {
                blocks.back()[i].next = freeList;
                freeList = &blocks.back()[i];
            }
        }
        avoidanceNode_t* node = freeList;
        // The link has to be read before the reset that follows, which clears next.
        freeList = node->next;
        *node = avoidanceNode_t{};
        inUse++;
        return node;
    }
    void Free(avoidanceNode_t* node) {
        // The queue link doubles as the free list link, so a node must be out of the search queue
        // before it is freed.
        node->next = freeList;
        freeList = node;
        inUse--;
    }
    // Frees children before their parent, because freeing reuses the node. The parent's pointer to
    // this subtree is not cleared; TrimPathTree does that itself.
    void FreeTree(avoidanceNode_t* node) {
        if (node == nullptr) {
            return;
        }
        FreeTree(node->children[0]);
        FreeTree(node->children[1]);
        Free(node);
    }
    void Release() {
        // Destroys the nodes along with their blocks, so no tree may still be in use.
        blocks.clear();
        freeList = nullptr;
        inUse = 0;
    }
    int InUse() const { return inUse; }
    int Blocks() const { return static_cast<int>(blocks.size()); }

private:
    std::vector<std::unique_ptr<avoidanceNode_t[]>> blocks;
    avoidanceNode_t* freeList = nullptr;
    int inUse = 0;
};

nodeAllocator_t& Nodes() {
    // One pool for all searches, created on first use. Alloc and Free take no lock, so searches
    // must not run on several threads at once.
    static nodeAllocator_t nodes;
    return nodes;
}

avoidanceNode_t* AllocPathNode() { return Nodes().Alloc(); }

void FreePathTree(avoidanceNode_t* root) { Nodes().FreeTree(root); }

bool BoundsOverlap2D(const zkVec2 a[2], const zkVec2 b[2]) {
    return a[0].x <= b[1].x && a[0].y <= b[1].y && a[1].x >= b[0].x && a[1].y >= b[0].y;
}

zkVec2 UnitEdgeNormal(const zkVec2& from, const zkVec2& to) {
    // For a clockwise outline this normal points inwards: the edge from (0,0) to (0,1) gives
    // (1,0). An edge of no length yields a zero vector.
    zkVec2 n(to.y - from.y, from.x - to.x);
    const float length = n.Length();
    return length > 0.0f ? n * (1.0f / length) : n;
}

// Positive when b lies counterclockwise of a, that is to its left.
float Cross2D(const zkVec2& a, const zkVec2& b) { return a.x * b.y - a.y * b.x; }

// Whether segment a-b properly crosses segment c-d.
bool SegmentsCross(const zkVec2& a, const zkVec2& b, const zkVec2& c, const zkVec2& d) {
    const float d1 = Cross2D(b - a, c - a);
    const float d2 = Cross2D(b - a, d - a);
    const float d3 = Cross2D(d - c, a - c);
    const float d4 = Cross2D(d - c, b - c);
    // The comparisons are strict, so segments that share an end point or lie on one line do not
    // cross. Neighbouring legs of a route share their ends and would otherwise count as crossing.
    return ((d1 > 0.0f && d2 < 0.0f) || (d1 < 0.0f && d2 > 0.0f)) && ((d3 > 0.0f && d4 < 0.0f) || (d3 < 0.0f && d4 > 0.0f));
}

void DrawArrow2D(const zkVec4& colour, const zkVec2& a, const zkVec2& b, float height, int size) {
    if (ai_showObstacleAvoidance.GetInteger() != 0 && gameRenderWorld != nullptr) {
        RenderWorldDebugArrow(gameRenderWorld, colour, zkVec3(a.x, a.y, height), zkVec3(b.x, b.y, height), size);
    }
}

}  // namespace

int PathNodesInUse() { return Nodes().InUse(); }
int PathNodeBlocks() { return Nodes().Blocks(); }
void FreePathNodeBlocks() { Nodes().Release(); }

int ObstacleAtPoint(const avoidanceObstacle_t* obstacles, int numObstacles, const zkVec2& point) {
    for (int i = 0; i < numObstacles; i++) {
        // The box test is cheap and rejects most obstacles before the exact outline test. If
        // outlines overlap, the lowest index is returned.
        const zkVec2* b = obstacles[i].bounds;
        if (point.x < b[0].x || point.y < b[0].y || point.x > b[1].x || point.y > b[1].y) {
            continue;
        }
        if (obstacles[i].winding.PointInside(point, POINT_EPSILON)) {
            return i;
        }
    }
    return -1;
}

// Finds the nearest outline entered on the way from start along delta. The scale, obstacle and
// edge describe a hit only when the result is true; on false they may hold an obstacle beyond the
// end, or be untouched apart from a huge scale.
bool TraceAmongObstacles(const avoidanceObstacle_t* obstacles, int numObstacles, int skip, const zkVec2& start,
                         const zkVec2& delta, float& scale, int& obstacle, int& edgeNum) {
    zkVec2 traceBounds[2] = {start - zkVec2(1, 1), start + zkVec2(1, 1)};
    const zkVec2 end = start + delta;
    traceBounds[0] = zkVec2(std::fmin(traceBounds[0].x, end.x - 1), std::fmin(traceBounds[0].y, end.y - 1));
    traceBounds[1] = zkVec2(std::fmax(traceBounds[1].x, end.x + 1), std::fmax(traceBounds[1].y, end.y + 1));
    const float length = delta.Length();
    float best = 1e30f;
    for (int i = 0; i < numObstacles; i++) {
        if (i == skip || !BoundsOverlap2D(obstacles[i].bounds, traceBounds)) {
            continue;
        }
        float s1 = 0.0f;
        float s2 = 0.0f;
        int edges[2] = {-1, -1};
        if (!obstacles[i].winding.RayIntersection(start, delta, s1, s2, edges)) {
            continue;
        }
        // The entry must not lie behind the start and the exit must lie ahead of it, both within a
        // small distance. This skips an outline the line is just leaving, and also one that the
        // start is deep inside.
        if (s1 < best && s1 * length > -TRACE_ENTRY_EPSILON && s2 * length > TRACE_ENTRY_EPSILON) {
            best = s1;
            obstacle = i;
            edgeNum = edges[0];
        }
    }
    scale = best;
    return best < 1.0f;
}

// Moves the point out of whatever obstacle it is in. An obstacle index of -1 means that it was
// outside already. On a false return the point is unchanged.
bool GetPointOutsideObstacles(const avoidanceObstacle_t* obstacles, int numObstacles, zkVec2& point, int* obstacle,
                              int* edgeNum) {
    if (obstacle != nullptr) {
        *obstacle = -1;
    }
    if (edgeNum != nullptr) {
        *edgeNum = -1;
    }
    const int inside = ObstacleAtPoint(obstacles, numObstacles, point);
    if (inside == -1) {
        return true;
    }
    const zkWinding2D& w = obstacles[inside].winding;
    // For a wall only edge 0 is tried, which SetWallPolygon makes the wall edge itself. Any other
    // edge could push the point out through the back or the ends of the slab.
    const int numEdges = obstacles[inside].entity == nullptr ? 1 : w.GetNumPoints();
    int bestEdge = 0;
    float bestD = 1e30f;
    zkVec2 bestNormal(0.0f, 0.0f);
    for (int i = 0; i < numEdges; i++) {
        const zkVec2& p0 = w[i];
        const zkVec2& p1 = w[(i + 1) % w.GetNumPoints()];
        // Points into the polygon: d is how deep the point lies behind this edge.
        const zkVec2 n = UnitEdgeNormal(p0, p1);
        const float d = n * (point - p1);
        // The edge with the least depth is the shortest way out.
        if (d < bestD) {
            bestD = d;
            bestEdge = i;
            bestNormal = n;
        }
    }
    // Moves half a unit beyond the edge, so a point 3 deep is shifted by 3.5 and does not end up
    // on the outline.
    const zkVec2 pushed = point - bestNormal * (bestD + PUSH_OUT_DISTANCE);
    // The shifted point may have landed in a neighbouring obstacle; then the wider search below
    // takes over.
    if (ObstacleAtPoint(obstacles, numObstacles, pushed) == -1) {
        point = pushed;
        if (obstacle != nullptr) {
            *obstacle = inside;
        }
        if (edgeNum != nullptr) {
            *edgeNum = bestEdge;
        }
        return true;
    }
    // Search outwards over the obstacles touching this one for the nearest outline crossing outside all.
    std::vector<unsigned char> visited(numObstacles, 0);
    std::vector<int> queue = {inside};
    visited[inside] = 1;
    for (size_t q = 0; q < queue.size(); q++) {
        const int i = queue[q];
        zkWinding2D grown = obstacles[i].winding;
        // This outline grows by 0.5 and its neighbour by 0.2, so points where they cross lie clear
        // of both original outlines instead of exactly on them.
        grown.Expand(PUSH_OUT_DISTANCE);
        bool found = false;
        float bestDist = 1e30f;
        zkVec2 bestPoint;
        int bestObstacle = -1;
        int bestCrossEdge = -1;
        for (int j = 0; j < numObstacles; j++) {
            // Visited obstacles are not queued twice, which also guarantees that the search ends.
            // Obstacles whose boxes do not touch this one cannot help to get round it.
            if (visited[j] != 0 || !BoundsOverlap2D(obstacles[i].bounds, obstacles[j].bounds)) {
                continue;
            }
            queue.push_back(j);
            visited[j] = 1;
            zkWinding2D other = obstacles[j].winding;
            other.Expand(SECOND_GROWTH);
            for (int k = 0; k < grown.GetNumPoints(); k++) {
                const zkVec2 from = grown[k];
                const zkVec2 dir = grown[(k + 1) % grown.GetNumPoints()] - from;
                float s1 = 0.0f;
                float s2 = 0.0f;
                if (!other.RayIntersection(from, dir, s1, s2)) {
                    continue;
                }
                for (float s : {s1, s2}) {
                    const zkVec2 candidate = from + dir * s;
                    const float dist = (candidate - point).LengthSqr();
                    // A crossing may still lie inside a third obstacle, so each one is checked
                    // against the whole list.
                    if (ObstacleAtPoint(obstacles, numObstacles, candidate) == -1 && dist < bestDist) {
                        bestDist = dist;
                        bestPoint = candidate;
                        bestObstacle = j;
                        bestCrossEdge = k;
                        found = true;
                    }
                }
            }
        }
        // The search stops at the first obstacle that yields an exit. The exit is the nearest
        // among that obstacle's newly reached neighbours, not necessarily the nearest of all.
        if (found) {
            point = bestPoint;
            if (obstacle != nullptr) {
                *obstacle = bestObstacle;
            }
            if (edgeNum != nullptr) {
                *edgeNum = bestCrossEdge;
            }
            return true;
        }
    }
    // The whole cluster was searched and has no gap, so the point is enclosed.
    return false;
}

namespace {

// Points a new node along its obstacle's outline, or straight at the seek position if the outline
// may be left here. False means the route is going round in circles and must not be continued.
bool StepAlongObstacle(avoidanceNode_t* node, const avoidanceObstacle_t* obstacles, const zkVec2& seekPos,
                       bool blocked) {
    const zkWinding2D& w = obstacles[node->obstacle].winding;
    const int m = w.GetNumPoints();
    // Edge k runs from corner k to corner k + 1, so direction 0 aims at the edge's first corner
    // and direction 1 at its second. On edge 3 of a square these are corners 3 and 0.
    auto target = [&] { return w[(node->edgeNum + node->dir) % m] - node->pos; };
    node->delta = target();
    // Already within a tenth of a unit of the corner, so the next edge is taken. The guard ends
    // the loop on an outline whose corners all coincide.
    for (int guard = 0; node->delta.LengthSqr() <= DEGENERATE_STEP_SQR && guard < m; guard++) {
        node->edgeNum = (node->edgeNum + (node->dir == 0 ? m - 1 : 1)) % m;
        node->delta = target();
    }
    // A node that has just been stopped by this obstacle must follow it first: heading for the
    // seek position at once would run into the same edge again.
    if (!blocked) {
        // Outlines are clockwise, so walking direction 1 keeps the obstacle on the right and
        // direction 0 on the left. The sign makes turn positive when the seek position lies on the
        // open side, so the straight line does not cut back into the obstacle.
        const float turn = Cross2D(node->delta, seekPos - node->pos) * (node->dir == 0 ? -1.0f : 1.0f);
        if (turn >= 0.0f) {
            bool crosses = false;
            // A straight line that crosses the route walked so far would close a loop, so the node
            // keeps to the outline instead. Legs are compared from the parent back to the root.
            for (avoidanceNode_t* n = node->parent; n != nullptr && n->parent != nullptr && !crosses; n = n->parent) {
                crosses = SegmentsCross(node->pos, seekPos, n->pos, n->parent->pos);
            }
            if (!crosses) {
                node->delta = seekPos - node->pos;
                node->edgeNum = -1;
            }
        }
    }
    if (node->edgeNum == -1) {
        return true;
    }
    const zkVec2& d = node->delta;
    for (avoidanceNode_t* n = node->parent; n != nullptr; n = n->parent) {
        if (n->obstacle != node->obstacle || n->edgeNum != node->edgeNum) {
            continue;
        }
        // Both legs lie on the same edge, so comparing their ends along d tells whether they
        // overlap.
        if (n->pos * d <= (node->pos + node->delta) * d && node->pos * d <= (n->pos + n->delta) * d) {
            return false;  // the outline is being walked a second time
        }
    }
    return true;
}

avoidanceNode_t* NewChild(avoidanceNode_t* parent, int dir, int obstacle, int edgeNum) {
    avoidanceNode_t* child = AllocPathNode();
    child->dir = dir;
    // The child starts where the parent's leg ends, so the parent's delta must already be cut to
    // the point of impact.
    child->pos = parent->pos + parent->delta;
    child->obstacle = obstacle;
    child->edgeNum = edgeNum;
    child->numNodes = parent->numNodes + 1;
    child->parent = parent;
    // The child is attached before anyone knows whether it can go on. One that StepAlongObstacle
    // refuses stays in the tree as a leaf and is freed with it.
    parent->children[dir] = child;
    return child;
}

// Grows the routes breadth first, so those with few legs are found early. A straight leg that is
// blocked splits into one route each way round the obstacle. Legs that run free to the seek
// position end in a leaf there. The caller owns the returned tree and must free it.
avoidanceNode_t* GrowPathTree(const avoidanceObstacle_t* obstacles, int n, const zkVec2 searchBounds[2],
                              const zkVec2& start, const zkVec2& seekPos, zkEntity** firstObstacle) {
    avoidanceNode_t* root = AllocPathNode();
    root->pos = start;
    root->delta = seekPos - start;
    // The pool may hold nodes of other trees; subtracting them makes the node limit apply to this
    // search alone. The root has been allocated already, hence the -1.
    const int baseInUse = Nodes().InUse() - 1;
    int depthLimit = INITIAL_DEPTH_LIMIT;
    avoidanceNode_t* head = root;
    avoidanceNode_t* tail = root;
    auto queue = [&](avoidanceNode_t* node) {
        node->next = nullptr;
        tail->next = node;
        tail = node;
    };
    while (head != nullptr && Nodes().InUse() - baseInUse < MAX_OBSTACLE_PATH_NODES) {
        avoidanceNode_t* node = head;
        head = node->next;
        // The node just taken was also the last one. Clearing the tail makes push start a new
        // queue instead of linking to a node that has left it.
        if (head == nullptr) {
            tail = nullptr;
        }
        const zkVec2 end = node->pos + node->delta;
        // Obstacles were gathered only inside the search bounds, so a leg that ends near or beyond
        // the border is not followed. The node remains as a leaf and may still turn out to be the
        // closest one.
        if (node->numNodes > depthLimit * 2 || end.x < searchBounds[0].x + CLIP_MARGIN ||
            end.x > searchBounds[1].x - CLIP_MARGIN || end.y < searchBounds[0].y + CLIP_MARGIN ||
            end.y > searchBounds[1].y - CLIP_MARGIN) {
            continue;
        }
        auto push = [&](avoidanceNode_t* child) {
            if (tail == nullptr) {
                head = tail = child;
                child->next = nullptr;
            } else {
                queue(child);
            }
        };
        float scale = 0.0f;
        int obstacle = -1;
        int edgeNum = -1;
        // The node's own obstacle is skipped, since a leg along its outline would keep touching
        // it.
        if (TraceAmongObstacles(obstacles, n, node->obstacle, node->pos, node->delta, scale, obstacle, edgeNum)) {
            // The first entity met is recorded. A wall has no entity and leaves this null, so a
            // later hit can still fill it in.
            if (firstObstacle != nullptr && *firstObstacle == nullptr) {
                *firstObstacle = obstacles[obstacle].entity;
            }
            node->delta *= scale;
            // A straight leg tries both ways round. A leg already following an outline keeps its
            // direction, which stops the number of routes from doubling at each obstacle.
            const int firstDir = node->edgeNum == -1 ? 0 : node->dir;
            const int lastDir = node->edgeNum == -1 ? 1 : node->dir;
            for (int dir = firstDir; dir <= lastDir; dir++) {
                avoidanceNode_t* child = NewChild(node, dir, obstacle, edgeNum);
                if (StepAlongObstacle(child, obstacles, seekPos, true)) {
                    push(child);
                }
            }
        } else if (node->edgeNum == -1) {
            // The straight leg got through, so this child sits on the seek position. It is not
            // queued because there is nowhere left to go.
            NewChild(node, node->dir, -1, -1);
            // Longer routes are still worth a look because they may be shorter in distance: after
            // a hit at depth 5, nodes up to depth 10 are followed.
            depthLimit = std::min(depthLimit, node->numNodes);
        } else {
            const int m = obstacles[node->obstacle].winding.GetNumPoints();
            // The corner was reached unhindered, so the route carries on with the next edge, or
            // leaves the outline there if the seek position is in the open.
            const int next = (node->edgeNum + (node->dir == 0 ? m - 1 : 1)) % m;
            avoidanceNode_t* child = NewChild(node, node->dir, node->obstacle, next);
            if (StepAlongObstacle(child, obstacles, seekPos, false)) {
                push(child);
            }
        }
    }
    return root;
}

// Cuts the useless tail off each branch and records the squared distances that ChooseBestPath
// relies on, so it must run first.
void TrimPathTree(avoidanceNode_t* root, const zkVec2& seekPos) {
    std::vector<avoidanceNode_t*> stack = {root};
    while (!stack.empty()) {
        avoidanceNode_t* node = stack.back();
        stack.pop_back();
        node->dist = (seekPos - node->pos).LengthSqr();
        if (node->children[0] == nullptr && node->children[1] == nullptr) {
            avoidanceNode_t* best = node;
            // From a leaf the climb goes up only as far as the last fork, because cutting above a
            // fork would take other routes along. Distances of 400, 100 and 225 down such a run
            // leave the node at 100 as the new end.
            for (avoidanceNode_t* n = node->parent;
                 n != nullptr && (n->children[0] == nullptr || n->children[1] == nullptr); n = n->parent) {
                if (n->dist < best->dist) {
                    best = n;
                }
            }
            // If the leaf itself is closest it has no children and nothing happens. The freed
            // nodes form a single line that was already visited, so the stack cannot hold any of
            // them.
            for (avoidanceNode_t*& child : best->children) {
                FreePathTree(child);
                child = nullptr;
            }
            continue;
        }
        // Child 1 is pushed first so that child 0 is taken first.
        for (int i = 1; i >= 0; i--) {
            if (node->children[i] != nullptr) {
                stack.push_back(node->children[i]);
            }
        }
    }
}

// Shortens a route by skipping nodes that can be bypassed in a straight line. The points run from
// the root's position to the leaf's, so there is at least one, and exactly one when the leaf is
// the root.
int ShortcutPath(const avoidanceNode_t* root, const avoidanceNode_t* leaf, const avoidanceObstacle_t* obstacles,
                 int n, std::vector<zkVec2>& points) {
    points.clear();
    points.push_back(root->pos);
    std::vector<const avoidanceNode_t*> chain;
    for (const avoidanceNode_t* x = leaf; x != nullptr; x = x->parent) {
        chain.push_back(x);
    }
    // chain: leaf .. root; index of the current node counts from the root end.
    size_t current = chain.size() - 1;
    while (current > 0) {
        const avoidanceNode_t* c = chain[current];
        // The next node on the route is the fallback and needs no test, since the tree already
        // leads there. It also makes sure that each pass gets closer to the leaf.
        size_t taken = current - 1;
        // Candidates are tried from the leaf backwards, so the first clear line is the one that
        // skips the most nodes.
        for (size_t i = 0; i + 1 < current; i++) {
            const avoidanceNode_t* x = chain[i];
            // A line between two points on the same outline may cut through that obstacle, so the
            // route keeps to the outline between them.
            if (c->obstacle != -1 && x->obstacle == c->obstacle) {
                continue;
            }
            const zkVec2 delta = x->pos - c->pos;
            zkVec2 bounds[2] = {zkVec2(std::fmin(c->pos.x, x->pos.x) - 1, std::fmin(c->pos.y, x->pos.y) - 1),
                                zkVec2(std::fmax(c->pos.x, x->pos.x) + 1, std::fmax(c->pos.y, x->pos.y) + 1)};
            bool blocked = false;
            for (int j = 0; j < n && !blocked; j++) {
                if (!BoundsOverlap2D(obstacles[j].bounds, bounds)) {
                    continue;
                }
                float s1 = 0.0f;
                float s2 = 0.0f;
                if (!obstacles[j].winding.RayIntersection(c->pos, delta, s1, s2)) {
                    continue;
                }
                const float length = delta.Length();
                for (float s : {s1, s2}) {
                    // Meeting x's own outline within the tolerance of x is how the line reaches x; meeting it
                    // farther back means the line runs through that obstacle.
                    const bool atX = j == x->obstacle && (1.0f - s) * length <= SHORTCUT_EPSILON;
                    blocked = blocked || (s >= 0.0f && s <= 1.0f && !atX);
                }
            }
            if (!blocked) {
                taken = i;
                break;
            }
        }
        points.push_back(chain[taken]->pos);
        current = taken;
    }
    return static_cast<int>(points.size());
}

float ScorePath(const std::vector<zkVec2>& points, const zkVec3& velocity) {
    float length = 0.0f;
    for (size_t i = 1; i < points.size(); i++) {
        length += (points[i] - points[i - 1]).Length();
    }
    // Setting off against the present motion costs 100 extra units: a route of 250 that begins
    // backwards scores 350 and loses to one of 300 that begins forwards. A mover standing still
    // pays nothing.
    if (points.size() > 1 && (points[1] - points[0]) * zkVec2(velocity.x, velocity.y) < 0.0f) {
        length += BACKWARD_PENALTY;
    }
    return length;
}

// Looks at every node of the trimmed tree and prefers the one nearest to the seek position, with
// the shorter route settling ties. Returns whether the seek position is reached; otherwise seekPos
// gets a fallback.
bool ChooseBestPath(const avoidanceNode_t* root, const avoidanceObstacle_t* obstacles, int n, float height,
                    const zkVec3& velocity, zkVec3& seekPos) {
    seekPos.Set(0.0f, 0.0f, height);
    const avoidanceNode_t* bestNode = root;
    float bestLength = 1e30f;
    bool shortcutDone = false;
    bool pathToGoal = false;
    std::vector<zkVec2> points;
    std::vector<zkVec2> bestPoints;
    auto seekFrom = [&](const std::vector<zkVec2>& p) {
        // The mover is sent to the first corner of the route, not to its end; a route of one point
        // means staying put.
        const zkVec2& at = p.size() > 1 ? p[1] : p[0];
        seekPos.Set(at.x, at.y, height);
    };
    std::vector<const avoidanceNode_t*> stack = {root};
    while (!stack.empty()) {
        const avoidanceNode_t* node = stack.back();
        stack.pop_back();
        for (int i = 1; i >= 0; i--) {
            if (node->children[i] != nullptr) {
                stack.push_back(node->children[i]);
            }
        }
        if (node->dist > bestNode->dist) {
            continue;
        }
        // Squared distances less than 0.1 apart count as a tie, as with two routes that both
        // arrive.
        if (std::fabs(node->dist - bestNode->dist) < POINT_EPSILON) {
            // The best node's route is shortened only once there is something to compare it with,
            // as shortening costs many intersection tests.
            if (!shortcutDone) {
                ShortcutPath(root, bestNode, obstacles, n, bestPoints);
                bestLength = ScorePath(bestPoints, velocity);
                seekFrom(bestPoints);
            }
            ShortcutPath(root, node, obstacles, n, points);
            const float length = ScorePath(points, velocity);
            if (length < bestLength) {
                bestLength = length;
                bestNode = node;
                bestPoints = points;
                seekFrom(points);
            }
            shortcutDone = true;
        } else {
            // A clearly nearer node wins without scoring. The shortened route kept so far belongs
            // to the old best node, so it is marked stale.
            bestNode = node;
            shortcutDone = false;
        }
        pathToGoal = pathToGoal || node->dist < POINT_EPSILON;
    }
    // A goal node that never met a rival still has no shortened route, so it is built now.
    if (pathToGoal && !shortcutDone) {
        ShortcutPath(root, bestNode, obstacles, n, bestPoints);
        seekFrom(bestPoints);
        shortcutDone = true;
    }
    if (!pathToGoal) {
        // Without a complete route the mover heads for the end of the first straight leg, where
        // the first obstacle stopped it. If the root has no child 0 it stays where it is. This
        // replaces anything the tie handling stored.
        const zkVec2& at = root->children[0] != nullptr ? root->children[0]->pos : root->pos;
        seekPos.Set(at.x, at.y, height);
    }
    if (shortcutDone) {
        for (size_t i = 1; i < bestPoints.size(); i++) {
            DrawArrow2D(zkVec4(0, 1, 1, 1), bestPoints[i - 1], bestPoints[i], height + 4.0f, 1);
        }
    }
    return pathToGoal;
}

// The grown tree before trimming: each node's step to its first child, yellow where it heads straight for
// the seek position, else red towards child 0 and blue towards child 1.
void DrawPathTree(const avoidanceNode_t* root, float height) {
    if (ai_showObstacleAvoidance.GetInteger() == 0) {
        return;
    }
    std::vector<const avoidanceNode_t*> stack = {root};
    while (!stack.empty()) {
        const avoidanceNode_t* node = stack.back();
        stack.pop_back();
        for (const avoidanceNode_t* child : node->children) {
            if (child != nullptr) {
                stack.push_back(child);
            }
        }
        const avoidanceNode_t* first = node->children[0] != nullptr ? node->children[0] : node->children[1];
        if (first == nullptr) {
            continue;
        }
        const zkVec4 colour = node->edgeNum == -1      ? zkVec4(1, 1, 0, 1)
                              : first == node->children[0] ? zkVec4(1, 0, 0, 1)
                                                           : zkVec4(0, 0, 1, 1);
        DrawArrow2D(colour, node->pos, first->pos, height, 1);
    }
}

// The tree is drawn at treeHeight, the chosen path at height.
bool SearchAmongObstacles(const avoidanceObstacle_t* obstacles, int numObstacles, const zkVec2 searchBounds[2],
                          const zkVec2& start, const zkVec2& seekPos, float treeHeight, float height,
                          const zkVec3& velocity, zkVec3& seek, zkEntity** firstObstacle) {
    avoidanceNode_t* root = GrowPathTree(obstacles, numObstacles, searchBounds, start, seekPos, firstObstacle);
    // Drawn before trimming, since trimming frees the branches that the drawing is meant to show.
    DrawPathTree(root, treeHeight);
    TrimPathTree(root, seekPos);
    const bool found = ChooseBestPath(root, obstacles, numObstacles, height, velocity, seek);
    // The result was copied into seek, so the nodes can go back to the pool whether or not a route
    // was found.
    FreePathTree(root);
    return found;
}

}  // namespace

bool FindPathAmongObstacles(const avoidanceObstacle_t* obstacles, int numObstacles, const zkVec2 searchBounds[2],
                            const zkVec2& start, const zkVec2& seekPos, float height, const zkVec3& velocity,
                            zkVec3& seek, zkEntity** firstObstacle) {
    return SearchAmongObstacles(obstacles, numObstacles, searchBounds, start, seekPos, height, height, velocity, seek,
                                firstObstacle);
}

namespace {

// Where a body counts as an obstacle: above what the mover steps over and not wholly above its head.
struct moverSpan_t {
    zkVec3 up;
    float low;
    float high;
};

// The lowest and highest point of the box along the direction. Under tilted gravity these are corners other
// than the box's minimum and maximum.
void ProjectBounds(const zkBounds& b, const zkVec3& dir, float& low, float& high) {
    const zkVec3 centre = (b.min + b.max) * 0.5f;
    const zkVec3 extent = (b.max - b.min) * 0.5f;
    // Absolute values pick the corner farthest along the direction: half sizes of 16, 16 and 32
    // seen along z give 32.
    const float radius =
        std::fabs(extent.x * dir.x) + std::fabs(extent.y * dir.y) + std::fabs(extent.z * dir.z);
    low = centre * dir - radius;
    high = centre * dir + radius;
}

moverSpan_t MoverSpan(const zkPhysics* physics, const zkAAS* aas) {
    moverSpan_t span{-physics->GetGravityNormal(), 0.0f, 0.0f};
    ProjectBounds(physics->GetAbsBounds(), span.up, span.low, span.high);
    // Bodies that end below this raised lower limit can be stepped over. With a box from 0 to 74
    // and a step height of 16, a body whose top is at 10 is no obstacle.
    span.low += aas->GetSettings()->maxStepHeight;
    return span;
}

// Actors other than the mover, the ignored entity, the dead and those walking along with the mover;
// moveables and vehicles; nothing else.
bool IsObstacleEntity(const zkEntity* ent, const zkEntity* self, const zkEntity* ignore, const zkVec3& ownVelocity) {
    if (ent->IsType(zkActor::Type)) {
        if (ent == self || ent == ignore || ent->health < 1) {
            return false;
        }
        const zkVec3 v = ent->GetPhysics()->GetLinearVelocity();
        // Two actors that both move and whose velocities point roughly the same way do not block
        // each other. One that stands still or comes the other way does.
        return !(v.LengthSqr() > MOVING_SPEED_SQR && ownVelocity.LengthSqr() > MOVING_SPEED_SQR && v * ownVelocity > 0.0f);
    }
    // The health, ignore and motion tests apply to actors only; these two kinds count in any
    // state.
    return ent->IsType(zkMoveable::Type) || ent->IsType(wqVehicle::Type);
}

void DrawPolygon(const zkVec4& colour, const zkWinding2D& w, float height) {
    for (int j = 0; j < w.GetNumPoints(); j++) {
        DrawArrow2D(colour, w[j], w[(j + 1) % w.GetNumPoints()], height, 4);
    }
}

// The outline's horizontal part, clockwise seen from above whatever order the points come in: the search
// follows outlines that way, and growing an outline pushes its edges out only on that winding.
void SetClockwiseOutline(zkWinding2D& w, const zkVec3* points, int numPoints) {
    float twiceArea = 0.0f;
    for (int j = 0; j < numPoints; j++) {
        const zkVec3& a = points[j];
        const zkVec3& b = points[(j + 1) % numPoints];
        // The sum is positive for counterclockwise points: the square (0,0), (1,0), (1,1), (0,1)
        // gives 2. Such a list is then read backwards.
        twiceArea += a.x * b.y - b.x * a.y;
    }
    w.Clear();
    for (int j = 0; j < numPoints; j++) {
        const zkVec3& p = points[twiceArea > 0.0f ? numPoints - 1 - j : j];
        w.AddPoint(zkVec2(p.x, p.y));
    }
}

// The clip model's oriented box seen along gravity, grown by the mover's box.
void SetEntityPolygon(avoidanceObstacle_t& obstacle, const zkClipModel* model, const zkPhysics* physics,
                      const zkVec2 moverBox[2], float height) {
    const zkBounds& local = model->GetBounds();
    // The box is centred on the middle of the model's bounds, turned by its axis, because bounds
    // need not be centred on the model's origin.
    const zkBox box(model->GetOrigin() + model->GetAxis() * ((local.min + local.max) * 0.5f),
                    (local.max - local.min) * 0.5f, model->GetAxis());
    // Seen from any side, a box shows at most six corners on its outline.
    zkVec3 silhouette[6];
    const int numPoints = box.ParallelSilhouetteVerts(physics->GetGravityNormal(), silhouette);
    SetClockwiseOutline(obstacle.winding, silhouette, numPoints);
    DrawPolygon(zkVec4(1, 1, 1, 1), obstacle.winding, height);
    // Growing the outline by the mover's box allows the search to move a single point. The bounds
    // are taken afterwards, because they serve as a quick rejection test and must enclose the
    // grown outline.
    obstacle.winding.ExpandForAxialBox(moverBox);
    obstacle.winding.GetBounds(obstacle.bounds);
}

int AddEntityObstacles(const zkPhysics* physics, const zkAAS* aas, const zkEntity* ignore, const zkBounds& search,
                       const zkVec2 moverBox[2], float height, avoidanceObstacle_t* obstacles, int maxObstacles) {
    const moverSpan_t span = MoverSpan(physics, aas);
    std::vector<zkClipModel*> models(MAX_GATHERED_CLIP_MODELS);
    const int count = gameLocal.clip.ClipModelsTouchingBounds(search, physics->GetClipMask(), models.data(),
                                                              MAX_GATHERED_CLIP_MODELS);
    const zkClipModel* ownModel = physics->GetClipModel();
    // The mover is known only through its clip model. Without a model self is null and the mover
    // is not filtered out by identity.
    const zkEntity* self = ownModel != nullptr ? ownModel->GetEntity() : nullptr;
    int n = 0;
    for (int i = 0; i < count && n < maxObstacles; i++) {
        const zkClipModel* model = models[i];
        zkEntity* ent = model->GetEntity();
        // Clip models without a trace model or an owner with physics are passed over.
        if (!model->IsTraceModel() || ent == nullptr || ent->GetPhysics() == nullptr ||
            !IsObstacleEntity(ent, self, ignore, physics->GetLinearVelocity())) {
            continue;
        }
        float low = 0.0f;
        float high = 0.0f;
        ProjectBounds(model->GetAbsBounds(), span.up, low, high);
        if (high < span.low || low > span.high) {
            continue;  // stepped over or walked under
        }
        SetEntityPolygon(obstacles[n], model, physics, moverBox, height);
        obstacles[n].entity = ent;
        // The slot is counted only now, so a rejected body leaves no gap in the array.
        n++;
    }
    return n;
}

zkVec2 EdgeNormal2D(const zkAAS* aas, int edgeNum) {
    zkVec3 a;
    zkVec3 b;
    aas->EdgeEndpoints(edgeNum, a, b);
    const zkVec2 dir(b.x - a.x, b.y - a.y);
    const float l = dir.Length();
    return l > 0.0f ? zkVec2(-dir.y / l, dir.x / l) : zkVec2(0, 0);
}

// One wall edge as a slab h deep on its inner side. Edges that continue each other meet in a mitred
// corner; a loose end reaches 1 unit further. False for an edge of no length.
bool SetWallPolygon(avoidanceObstacle_t& obstacle, const zkAAS* aas, const int* edges, int numEdges, int i, float h) {
    zkVec3 s3;
    zkVec3 e3;
    aas->EdgeEndpoints(edges[i], s3, e3);
    const zkVec2 s(s3.x, s3.y);
    const zkVec2 e(e3.x, e3.y);
    zkVec2 d = e - s;
    const float length = d.Length();
    if (length <= 0.0f) {
        return false;
    }
    d *= 1.0f / length;
    const zkVec2 nrm(-d.y, d.x);
    // A clockwise order like that of the entity outlines. Edge 0 runs from e to s, along the wall
    // itself, and GetPointOutsideObstacles depends on that. The two far corners stick out one unit
    // at the ends.
    zkVec2 p[4] = {e, s, s - d + nrm * h, e + d + nrm * h};
    int verts[2];
    aas->EdgeVertexNums(edges[i], verts);
    // With -1 as vertex numbers, the first and last edges of the list count as loose at their open
    // ends.
    int prevVerts[2] = {-1, -1};
    int nextVerts[2] = {-1, -1};
    if (i > 0) {
        aas->EdgeVertexNums(edges[i - 1], prevVerts);
    }
    if (i + 1 < numEdges) {
        aas->EdgeVertexNums(edges[i + 1], nextVerts);
    }
    // This edge starts at the vertex where the previous one ended. Adding that edge's normal moves
    // the far corner so that no gap opens between the two slabs. It works only if SortWallEdges
    // has put connected edges next to each other.
    if (verts[0] == prevVerts[1]) {
        p[2] += EdgeNormal2D(aas, edges[i - 1]) * h;
    } else {
        p[1] = s - d;
    }
    if (verts[1] == nextVerts[0]) {
        p[3] += EdgeNormal2D(aas, edges[i + 1]) * h;
    } else {
        p[0] = e + d;
    }
    obstacle.winding.Clear();
    for (const zkVec2& point : p) {
        obstacle.winding.AddPoint(point);
    }
    obstacle.winding.GetBounds(obstacle.bounds);
    // A null entity is what marks an obstacle as a wall.
    obstacle.entity = nullptr;
    return true;
}

int AddWallObstacles(const zkAAS* aas, int areaNum, const zkBounds& search, float h, avoidanceObstacle_t* obstacles,
                     int maxObstacles) {
    int edges[MAX_AVOID_OBSTACLES];
    const int numEdges = aas->CollectWallEdges(areaNum, search, AAS_TFL_WALK, edges, MAX_AVOID_OBSTACLES);
    aas->SortWallEdges(edges, numEdges);
    int n = 0;
    for (int i = 0; i < numEdges && n < maxObstacles; i++) {
        // The slot advances only on success, so an edge of no length is overwritten by the next
        // one.
        if (SetWallPolygon(obstacles[n], aas, edges, numEdges, i, h)) {
            n++;
        }
    }
    return n;
}

}  // namespace

// Fills the array with entities first and walls after them, and returns the count. It returns 0
// when no body is near or the straight way is clear, in which case walls are not gathered at all.
// The search bounds are set either way.
int GatherObstacles(const zkPhysics* physics, const zkAAS* aas, const zkEntity* ignore, int areaNum,
                    const zkVec3& start, const zkVec3& seek, avoidanceObstacle_t* obstacles, int maxObstacles,
                    zkVec2 searchBounds[2]) {
    const zkBounds& own = physics->GetBounds();
    // One unit of clearance is added on each side of the mover's box.
    const zkVec2 moverBox[2] = {zkVec2(own.min.x - 1, own.min.y - 1), zkVec2(own.max.x + 1, own.max.y + 1)};
    zkBounds search;
    search.Clear();
    search.AddPoint(start);
    search.AddPoint(seek);
    search.min -= zkVec3(SEARCH_RANGE, SEARCH_RANGE, SEARCH_RANGE);
    search.max += zkVec3(SEARCH_RANGE, SEARCH_RANGE, SEARCH_RANGE);
    searchBounds[0].Set(search.min.x, search.min.y);
    searchBounds[1].Set(search.max.x, search.max.y);
    int n = AddEntityObstacles(physics, aas, ignore, search, moverBox, start.z, obstacles, maxObstacles);
    if (n == 0) {
        return 0;
    }
    const zkVec2 start2(start.x, start.y);
    float scale = 0.0f;
    int hit = -1;
    int edge = -1;
    // A start inside an outline has to be ruled out separately, because the trace ignores
    // obstacles that the start is deep inside. Index -1 skips none.
    if (ObstacleAtPoint(obstacles, n, start2) == -1 &&
        !TraceAmongObstacles(obstacles, n, -1, start2, zkVec2(seek.x, seek.y) - start2, scale, hit, edge)) {
        return 0;  // nothing in the way
    }
    // Half the width of the enlarged box: a mover from -16 to 16 becomes -17 to 17, which makes
    // walls 17 deep.
    const float h = (moverBox[1].x - moverBox[0].x) * 0.5f;
    n += AddWallObstacles(aas, areaNum, search, h, obstacles + n, maxObstacles - n);
    for (int i = 0; i < n; i++) {
        DrawPolygon(zkVec4(0, 1, 0, 1), obstacles[i].winding, start.z);
    }
    return n;
}

// Fills path with the next point to head for and the obstacles involved. False means that the
// mover is enclosed, gets nowhere, or found no complete route; only in the last case does seekPos
// hold a fallback instead of the position passed in.
bool FindPathAroundObstacles(const zkPhysics* physics, const zkAAS* aas, const zkEntity* ignore,
                             const zkVec3& startPos, const zkVec3& seekPos, avoidancePath_t& path) {
    path = avoidancePath_t{};
    path.seekPos = seekPos;
    path.startPosOutsideObstacles = startPos;
    path.seekPosOutsideObstacles = seekPos;
    // Without navigation data nothing can be searched, so the original seek position stands and
    // the call succeeds.
    if (aas == nullptr || aas->GetSettings() == nullptr) {
        return true;
    }
    const zkVec3& boxMax = aas->GetSettings()->boundingBoxes[0].max;
    const int areaNum = aas->ReachableAreaNearPoint(
        path.startPosOutsideObstacles, zkBounds(-boxMax, zkVec3(boxMax.x, boxMax.y, 32.0f)),
        AAS_AREA_REACHABLE_WALK | AAS_AREA_REACHABLE_FLY, AAS_TFL_INVALID);
    // The start is moved into the area found, and obstacles are gathered from that corrected
    // place. The height set here is kept; the later push out of obstacles changes only x and y.
    aas->PushPointIntoArea(areaNum, path.startPosOutsideObstacles);
    std::vector<avoidanceObstacle_t> obstacles(MAX_AVOID_OBSTACLES);
    zkVec2 searchBounds[2];
    const int n = GatherObstacles(physics, aas, ignore, areaNum, path.startPosOutsideObstacles,
                                  path.seekPosOutsideObstacles, obstacles.data(), MAX_AVOID_OBSTACLES, searchBounds);
    zkVec2 start(path.startPosOutsideObstacles.x, path.startPosOutsideObstacles.y);
    zkVec2 seek(path.seekPosOutsideObstacles.x, path.seekPosOutsideObstacles.y);
    int inside = -1;
    // No point outside every obstacle: the mover is boxed in.
    if (!GetPointOutsideObstacles(obstacles.data(), n, start, &inside, nullptr)) {
        return false;
    }
    // The index is still -1 if the start was free. A wall also gives null here, since it has no
    // entity. The same variable is then reused for the seek position.
    path.startPosObstacle = inside >= 0 ? obstacles[inside].entity : nullptr;
    if (!GetPointOutsideObstacles(obstacles.data(), n, seek, &inside, nullptr)) {
        return false;
    }
    path.seekPosObstacle = inside >= 0 ? obstacles[inside].entity : nullptr;
    path.startPosOutsideObstacles.x = start.x;
    path.startPosOutsideObstacles.y = start.y;
    path.seekPosOutsideObstacles.x = seek.x;
    path.seekPosOutsideObstacles.y = seek.y;
    const zkVec2 apart = zkVec2(startPos.x, startPos.y) - zkVec2(seekPos.x, seekPos.y);
    // Both points were pushed to almost the same spot although they were more than 2 units apart,
    // so walking there would bring no progress.
    if ((seek - start).LengthSqr() < 1.0f && apart.LengthSqr() > BOXED_IN_DIST_SQR) {
        return false;
    }
    // A mover whose forward axis is level gets a target at its own height; a pitched one gets the
    // height of the seek position.
    const float height = physics->GetAxis()[0].ToAngles().pitch == 0.0f ? physics->GetOrigin().z : seekPos.z;
    // With no obstacles the tree is just a root and one child at the seek position, so an open way
    // needs no special case.
    return SearchAmongObstacles(obstacles.data(), n, searchBounds, start, seek, physics->GetOrigin().z, height,
                                physics->GetLinearVelocity(), path.seekPos, &path.firstObstacle);
}
