// Queries on a loaded navigation file, and the manager that hands files out.

#include <cmath>
#include <cstdlib>
#include <vector>

#include "collision/AASFileLocal.h"
#include "framework/Common.h"

namespace {

constexpr int LARGE_GRANULARITY = 4096;
constexpr int MEDIUM_GRANULARITY = 1024;
constexpr int FEATURE_GRANULARITY = 16;
constexpr int PLANE_HASH_SIZE = 1024;
constexpr float FLOOR_TRACE_START = 1.0f;
constexpr float FLOOR_TRACE_LENGTH = 1024.0f;
// A double: the single-precision distances are compared against it in
// double precision, so a distance of exactly -0.1f lies behind a plane.
constexpr double TRACE_EPSILON = 0.1;
// Slightly larger than TRACE_EPSILON, so a segment that starts between 0.1 and 0.125 from a plane
// yields a negative split fraction, which Trace then clamps.
constexpr float TRACE_SPLIT_OFFSET = 0.125f;
constexpr float BOUNDS_EPSILON = 0.1f;
constexpr int NEAR_POINT_MAX_AREAS = 32;
constexpr float NEAR_POINT_STEP = 32.0f;
constexpr int NEAR_POINT_BOX_STEPS = 12;
// Sizes PrintInfo counts per element of each list.
constexpr int INFO_PLANE = 16, INFO_VERTEX = 12, INFO_EDGE = 8, INFO_FACE = 16, INFO_AREA = 96, INFO_NODE = 12,
              INFO_PORTAL = 12, INFO_CLUSTER = 16, INFO_INDEX = 4, INFO_REACH = 64, INFO_BASE = 264;

}  // namespace

zkAASFileManagerLocal aasFileManagerLocal;
zkAASFileManager* AASFileManager = &aasFileManagerLocal;

// --- zkAASFile ---

zkAASFile::~zkAASFile() = default;

void zkAASFile::CopySettings(const aasFileParams_t& params) {
    settings = params;
}

// --- zkAASFileLocal ---

zkAASFileLocal::zkAASFileLocal() {
    planeList.SetGranularity(LARGE_GRANULARITY);
    vertices.SetGranularity(LARGE_GRANULARITY);
    edges.SetGranularity(LARGE_GRANULARITY);
    edgeIndex.SetGranularity(LARGE_GRANULARITY);
    faceIndex.SetGranularity(LARGE_GRANULARITY);
    portalIndex.SetGranularity(LARGE_GRANULARITY);
    faces.SetGranularity(MEDIUM_GRANULARITY);
    areas.SetGranularity(MEDIUM_GRANULARITY);
    nodes.SetGranularity(MEDIUM_GRANULARITY);
    portals.SetGranularity(MEDIUM_GRANULARITY);
    clusters.SetGranularity(MEDIUM_GRANULARITY);
    featureIndex.SetGranularity(FEATURE_GRANULARITY);
    features.SetGranularity(FEATURE_GRANULARITY);
    planeHash.Clear(PLANE_HASH_SIZE, PLANE_HASH_SIZE);
}

zkAASFileLocal::~zkAASFileLocal() {
    FreeReachabilities();
}

// Links are owned through each area's reach list. rev_reach points at links that some reach list
// already owns, so it is only reset, never walked. This has to run while areas still holds the
// list heads, which is why ClearGeometry calls it before clearing anything.
void zkAASFileLocal::FreeReachabilities() {
    for (int i = 0; i < areas.Num(); i++) {
        aasReachLink_t* link = areas[i].reach;
        while (link != nullptr) {
            // Read before the delete, since link->next is gone afterwards.
            aasReachLink_t* next = link->next;
            // keyValueLinks records which links were created as the derived type, so that each is
            // deleted as the type it really is.
            if (keyValueLinks.count(link) != 0) {
                delete static_cast<aasReachLinkKeyValues_t*>(link);
            } else {
                delete link;
            }
            link = next;
        }
        areas[i].reach = nullptr;
        areas[i].rev_reach = nullptr;
    }
    // Stale pointers must not stay in the set: a later link allocated at the same address would be
    // mistaken for the derived type.
    keyValueLinks.clear();
}

void zkAASFileLocal::ClearGeometry() {
    FreeReachabilities();
    planeList.Clear();
    planeHash.Free();
    vertices.Clear();
    edges.Clear();
    edgeIndex.Clear();
    faces.Clear();
    faceIndex.Clear();
    areas.Clear();
    nodes.Clear();
    portals.Clear();
    portalIndex.Clear();
    clusters.Clear();
}

// Yields exactly one of the two flags: water if the area's contents have the water bit, air for
// everything else.
int zkAASFileLocal::AreaTravelFlagsFromContents(int areaNum) const {
    return (areas[areaNum].contents & AAS_AREACONTENTS_WATER) != 0 ? AAS_TFL_WATER_AREA : AAS_TFL_AIR_AREA;
}

// The sign of an edge number gives the direction of travel. Edge 5 starts at vertexNum[0], while
// -5 walks the same edge backwards and starts at vertexNum[1].
zkVec3 zkAASFileLocal::EdgeStart(int signedEdge) const {
    const aasFaceEdge_t& edge = edges[std::abs(signedEdge)];
    return vertices[edge.vertexNum[signedEdge < 0 ? 1 : 0]];
}

zkVec3 zkAASFileLocal::ComputeEdgeMidpoint(int edgeNum) const {
    const aasFaceEdge_t& edge = edges[edgeNum];
    return (vertices[edge.vertexNum[0]] + vertices[edge.vertexNum[1]]) * 0.5f;
}

// Averages the start vertex of each edge. In a closed loop that counts every corner once, so a
// square with corners (0,0), (8,0), (8,8) and (0,8) sums to (16,16) and gives (4,4). It is a mean
// of corners, not an area-weighted centroid. A face without edges yields the origin.
zkVec3 zkAASFileLocal::ComputeFaceCenter(int faceNum) const {
    const aasAreaFace_t& face = faces[faceNum];
    zkVec3 center(0.0f, 0.0f, 0.0f);
    if (face.numEdges <= 0) {
        return center;
    }
    for (int i = 0; i < face.numEdges; i++) {
        center += EdgeStart(edgeIndex[face.firstEdge + i]);
    }
    return center * (1.0f / face.numEdges);
}

// Mean of the face centers, with every face weighing the same whatever its size. The sign of a
// face index only tells which side the area is on, so it is dropped here.
zkVec3 zkAASFileLocal::ComputeAreaCenter(int areaNum) const {
    const aasAreaRecord_t& area = areas[areaNum];
    zkVec3 center(0.0f, 0.0f, 0.0f);
    if (area.numFaces <= 0) {
        return center;
    }
    for (int i = 0; i < area.numFaces; i++) {
        center += ComputeFaceCenter(std::abs(faceIndex[area.firstFace + i]));
    }
    return center * (1.0f / area.numFaces);
}

zkBounds zkAASFileLocal::ComputeEdgeBounds(int edgeNum) const {
    const aasFaceEdge_t& edge = edges[std::abs(edgeNum)];
    zkBounds bounds;
    bounds.Clear();
    bounds.AddPoint(vertices[edge.vertexNum[0]]);
    bounds.AddPoint(vertices[edge.vertexNum[1]]);
    return bounds;
}

// Adding only edge starts is enough, because in a closed loop each vertex is the start of one
// edge. A face without edges returns bounds that are still cleared, which ComputeAreaBounds checks
// for.
zkBounds zkAASFileLocal::ComputeFaceBounds(int faceNum) const {
    const aasAreaFace_t& face = faces[faceNum];
    zkBounds bounds;
    bounds.Clear();
    for (int i = 0; i < face.numEdges; i++) {
        bounds.AddPoint(EdgeStart(edgeIndex[face.firstEdge + i]));
    }
    return bounds;
}

zkBounds zkAASFileLocal::ComputeAreaBounds(int areaNum) const {
    const aasAreaRecord_t& area = areas[areaNum];
    zkBounds bounds;
    bounds.Clear();
    for (int i = 0; i < area.numFaces; i++) {
        const zkBounds face = ComputeFaceBounds(std::abs(faceIndex[area.firstFace + i]));
        // The min and max of a cleared box are not real points, and adding them would spoil the
        // area's bounds.
        if (!face.IsCleared()) {
            bounds.AddPoint(face.min);
            bounds.AddPoint(face.max);
        }
    }
    return bounds;
}

// Averages the centers of the floor faces, then drops that point onto the ground with Trace. Areas
// with neither floor nor ladder, and all liquid areas, have no ground to stand on and use the
// plain area center.
zkVec3 zkAASFileLocal::ComputeAreaFloorCenter(int areaNum) const {
    const aasAreaRecord_t& area = areas[areaNum];
    if ((area.flags & (AAS_AREA_FLOOR | AAS_AREA_LADDER)) == 0 || (area.flags & AAS_AREA_LIQUID) != 0) {
        return ComputeAreaCenter(areaNum);
    }
    zkVec3 center(0.0f, 0.0f, 0.0f);
    int numFloorFaces = 0;
    for (int i = 0; i < area.numFaces; i++) {
        const int faceNum = std::abs(faceIndex[area.firstFace + i]);
        if ((faces[faceNum].flags & AAS_FACE_FLOOR) != 0) {
            center += ComputeFaceCenter(faceNum);
            numFloorFaces++;
        }
    }
    if (numFloorFaces > 0) {
        center *= 1.0f / numFloorFaces;
    }
    // Zeroed flags mean no area blocks the trace, so only solid can stop it. Zeroed maxAreas means
    // no area list is written.
    aasTraceResult_t trace = {};
    // Starting one unit up keeps the trace from beginning on the floor plane itself. It ends 1023
    // units below the center, and that end point is returned if nothing is hit.
    const zkVec3 start(center.x, center.y, center.z + FLOOR_TRACE_START);
    const zkVec3 end(center.x, center.y, center.z + FLOOR_TRACE_START - FLOOR_TRACE_LENGTH);
    Trace(trace, start, end);
    return trace.endpos;
}

// Walks the tree from root node 1. A positive child is another node, a negative one is an area
// number negated, and 0 is solid. So child -7 ends the loop and returns 7, and a result of 0 means
// the point is in no area.
int zkAASFileLocal::AreaAtPoint(const zkVec3& origin) const {
    // Node 0 is never a real node because 0 stands for solid, so a tree needs at least two
    // entries.
    if (nodes.Num() < 2) {
        return 0;
    }
    int nodeNum = 1;
    while (nodeNum > 0) {
        const aasBspNode_t& node = nodes[nodeNum];
        // A point exactly on the plane counts as in front.
        nodeNum = planeList[node.planeNum].Distance(origin) < 0.0f ? node.children[1] : node.children[0];
    }
    return -nodeNum;
}

// The area needs at least one of areaFlags and none of excludeTravelFlags. Passing 0 for areaFlags
// therefore rejects every area.
bool zkAASFileLocal::IsAcceptable(int areaNum, int areaFlags, int excludeTravelFlags) const {
    const aasAreaRecord_t& area = areas[areaNum];
    return (area.flags & areaFlags) != 0 && (area.travelFlags & excludeTravelFlags) == 0;
}

// Depth first, the back side of a crossed plane before its front side. The
// front sides wait on an explicit stack: a file's tree may be one long chain.
int zkAASFileLocal::BoundsReachableAreaNum(const zkBounds& bounds, int nodeNum, int areaFlags,
                                           int excludeTravelFlags) const {
    std::vector<int> pending{nodeNum};
    while (!pending.empty()) {
        nodeNum = pending.back();
        pending.pop_back();
        while (nodeNum > 0) {
            const aasBspNode_t& node = nodes[nodeNum];
            const int side = bounds.PlaneSide(planeList[node.planeNum], BOUNDS_EPSILON);
            if (side == PLANESIDE_FRONT) {
                nodeNum = node.children[0];
            } else if (side == PLANESIDE_BACK) {
                nodeNum = node.children[1];
            } else {
                // The box straddles the plane, so both sides must be searched: the front is saved
                // and the back is followed at once.
                pending.push_back(node.children[0]);
                nodeNum = node.children[1];
            }
        }
        // The first acceptable leaf in tree order wins, which need not be the one nearest the
        // center of the box. Solid leaves are 0 and drop out here.
        if (nodeNum < 0 && IsAcceptable(-nodeNum, areaFlags, excludeTravelFlags)) {
            return -nodeNum;
        }
    }
    return 0;
}

int zkAASFileLocal::ReachableAreaInBounds(const zkBounds& bounds, int areaFlags, int excludeTravelFlags) const {
    if (nodes.Num() < 2) {
        return 0;
    }
    return BoundsReachableAreaNum(bounds, 1, areaFlags, excludeTravelFlags);
}

// Tries ever wider searches and returns the first hit: the area holding the point, then a short
// trace up if the point is in solid, then a short trace down, then growing boxes. searchBounds is
// relative to origin. Returns 0 if nothing acceptable is found.
int zkAASFileLocal::ReachableAreaNearPoint(const zkVec3& origin, const zkBounds& searchBounds, int areaFlags,
                                           int excludeTravelFlags) const {
    const int areaNum = AreaAtPoint(origin);
    if (areaNum != 0 && IsAcceptable(areaNum, areaFlags, excludeTravelFlags)) {
        return areaNum;
    }
    zkVec3 p = origin;
    int traceAreas[NEAR_POINT_MAX_AREAS];
    zkVec3 tracePoints[NEAR_POINT_MAX_AREAS];
    aasTraceResult_t trace = {};
    trace.maxAreas = NEAR_POINT_MAX_AREAS;
    // Lets a trace that begins in solid continue until it enters an area, instead of stopping at
    // its start.
    trace.getOutOfSolid = 1;
    trace.areas = traceAreas;
    trace.points = tracePoints;
    if (areaNum == 0) {
        Trace(trace, p, p + zkVec3(0.0f, 0.0f, NEAR_POINT_STEP));
        if (trace.numAreas >= 1) {
            if (IsAcceptable(traceAreas[0], areaFlags, excludeTravelFlags)) {
                return traceAreas[0];
            }
            // The first area above was not acceptable, so the downward trace starts one unit above
            // the point where that area was entered.
            p = tracePoints[0] + zkVec3(0.0f, 0.0f, 1.0f);
        }
    }
    // The same trace struct can be reused because Trace resets its outputs and leaves the caller's
    // inputs alone. lastAreaNum is the last area entered on the way down, hence the lowest one
    // reached before solid or the end.
    Trace(trace, p, p - zkVec3(0.0f, 0.0f, NEAR_POINT_STEP));
    if (trace.lastAreaNum != 0 && IsAcceptable(trace.lastAreaNum, areaFlags, excludeTravelFlags)) {
        return trace.lastAreaNum;
    }
    // Boxes grow in twelfths, so closer areas tend to be found first. With searchBounds.min.x at
    // -48 the first box reaches 4 units to that side, and the twelfth reaches the full 48.
    for (int i = 1; i <= NEAR_POINT_BOX_STEPS; i++) {
        const float scale = static_cast<float>(i) / NEAR_POINT_BOX_STEPS;
        const zkBounds box(origin + searchBounds.min * scale, origin + searchBounds.max * scale);
        const int found = ReachableAreaInBounds(box, areaFlags, excludeTravelFlags);
        if (found != 0) {
            return found;
        }
    }
    return 0;
}

// Moves the point onto each face plane it lies behind, in a single pass in face order, with each
// test using the point as already moved.
void zkAASFileLocal::PushPointIntoArea(int areaNum, zkVec3& point) const {
    const aasAreaRecord_t& area = areas[areaNum];
    for (int i = 0; i < area.numFaces; i++) {
        const int faceNum = faceIndex[area.firstFace + i];
        // Planes are stored in opposite-facing pairs whose numbers differ in the lowest bit. A
        // negative face index means the area is on the back side, so plane 6 becomes 7 and the
        // normal points into the area.
        const int planeNum = faces[std::abs(faceNum)].planeNum ^ (faceNum < 0 ? 1 : 0);
        const zkPlane& plane = planeList[planeNum];
        const float d = plane.Distance(point);
        if (d < 0.0f) {
            // d is negative, so subtracting moves along the normal: with d at -3 the point shifts
            // 3 units and lands on the plane.
            point -= plane.Normal() * d;
        }
    }
}

namespace {

// A piece of the trace still to be handled, the tree node or leaf it has reached, and the plane
// crossed at its start, which becomes the reported plane if the piece is blocked.
struct traceSegment_t {
    zkVec3 start;
    zkVec3 end;
    int planeNum;
    int nodeNum;
};

}  // namespace

// Splits the line at the tree's planes and visits the leaves in order from start to end. Returns
// true if an area with one of the caller's flags, or solid, stops it. flags, travelFlags,
// maxAreas, getOutOfSolid, areas and points are inputs, so the caller must set them beforehand.
bool zkAASFileLocal::Trace(aasTraceResult_t& trace, const zkVec3& start, const zkVec3& end) const {
    trace.lastAreaNum = 0;
    trace.blockingAreaNum = 0;
    trace.numAreas = 0;
    traceSegment_t stack[AAS_TRACE_STACK_SIZE];
    int top = 0;
    // Without a tree the whole line is treated as a solid leaf.
    stack[top++] = {start, end, 0, nodes.Num() < 2 ? 0 : 1};

    // Fills in the result for a blocked segment. Its start is the point where the trace entered
    // the blocking leaf. If no area was passed yet the fraction is 0, and dir stays zero so the
    // plane is not flipped.
    auto stop = [&](const traceSegment_t& segment, int blockingArea) {
        zkVec3 dir(0.0f, 0.0f, 0.0f);
        if (trace.lastAreaNum != 0) {
            dir = end - start;
            trace.fraction = (segment.start - start).Length() / dir.Length();
        } else {
            trace.fraction = 0.0f;
        }
        trace.endpos = segment.start;
        trace.planeNum = segment.planeNum;
        // Moving along the normal means the plane faces away from the trace, so the opposite plane
        // of the pair is reported.
        if (segment.planeNum < planeList.Num() && dir * planeList[segment.planeNum].Normal() > 0.0f) {
            trace.planeNum ^= 1;
        }
        trace.blockingAreaNum = blockingArea;
    };

    while (top > 0) {
        traceSegment_t& segment = stack[top - 1];
        if (segment.nodeNum > 0) {
            const aasBspNode_t& node = nodes[segment.nodeNum];
            const zkPlane& plane = planeList[node.planeNum];
            const float front = plane.Distance(segment.start);
            const float back = plane.Distance(segment.end);
            // Tested before the back case, so a segment within the tolerance of the plane at both
            // ends goes to the front child.
            if (static_cast<double>(front) >= -TRACE_EPSILON && static_cast<double>(back) >= -TRACE_EPSILON) {
                segment.nodeNum = node.children[0];
                continue;
            }
            if (static_cast<double>(front) < TRACE_EPSILON && static_cast<double>(back) < TRACE_EPSILON) {
                segment.nodeNum = node.children[1];
                continue;
            }
            // Here the ends lie on opposite sides, each at least about 0.1 from the plane, so
            // front - back cannot be zero. The split falls 0.125 short of the plane on the start's
            // side: with front 10 and back -10, t is 9.875 / 20 = 0.49375.
            const int side = front < 0.0f ? 1 : 0;
            float t = front < 0.0f ? (front + TRACE_SPLIT_OFFSET) / (front - back)
                                   : (front - TRACE_SPLIT_OFFSET) / (front - back);
            if (t < 0.0f) {
                t = 0.001f;
            } else if (t > 1.0f) {
                t = 0.999f;
            }
            const zkVec3 mid = segment.start + (segment.end - segment.start) * t;
            if (top >= AAS_TRACE_STACK_SIZE) {
                common->Error("zkAASFileLocal::Trace: stack overflow\n");
            }
            // Copied out before the slot is overwritten. The far part takes over the current slot
            // and the near part goes on top, which keeps the leaves in order along the line. The
            // far part records this node's plane as the one it crossed.
            const traceSegment_t nearPart = {segment.start, mid, segment.planeNum, node.children[side]};
            segment = {mid, segment.end, node.planeNum, node.children[side ^ 1]};
            stack[top++] = nearPart;
            continue;
        }
        if (segment.nodeNum < 0) {
            const int areaNum = -segment.nodeNum;
            const aasAreaRecord_t& area = areas[areaNum];
            if ((area.flags & trace.flags) != 0 || (area.travelFlags & trace.travelFlags) != 0) {
                stop(segment, areaNum);
                return true;
            }
            trace.lastAreaNum = areaNum;
            // Areas beyond maxAreas are not recorded, but lastAreaNum still follows them.
            if (trace.numAreas < trace.maxAreas) {
                if (trace.areas != nullptr) {
                    trace.areas[trace.numAreas] = areaNum;
                }
                if (trace.points != nullptr) {
                    trace.points[trace.numAreas] = segment.start;
                }
                trace.numAreas++;
            }
            top--;
            continue;
        }
        stop(segment, 0);
        // Solid is skipped only before the first area and only with getOutOfSolid set. Once an
        // area has been entered, solid always ends the trace.
        if (trace.lastAreaNum != 0 || trace.getOutOfSolid == 0) {
            return true;
        }
        top--;
    }
    // Nothing blocked the line. If it never entered an area, which happens when getOutOfSolid
    // skipped solid all the way, it counts as not having moved. This also overwrites what stop
    // wrote for the skipped solid.
    if (trace.lastAreaNum != 0) {
        trace.fraction = 1.0f;
        trace.endpos = end;
    } else {
        trace.fraction = 0.0f;
        trace.endpos = start;
    }
    trace.planeNum = 0;
    return false;
}

// Counts nodes on the longest path from the root, so a root with only leaves gives 1. The explicit
// stack avoids deep recursion on chain-like trees.
int zkAASFileLocal::MaxTreeDepth() const {
    if (nodes.Num() < 2) {
        return 0;
    }
    std::vector<char> visited(static_cast<size_t>(nodes.Num()), 0);
    std::vector<std::pair<int, int>> stack{{1, 1}};
    int maxDepth = 0;
    while (!stack.empty()) {
        const auto [nodeNum, depth] = stack.back();
        stack.pop_back();
        // In a proper tree each node has one parent. Reaching a node twice means a loop or a
        // shared child, and -1 reports that instead of looping forever.
        if (visited[nodeNum]) {
            return -1;
        }
        visited[nodeNum] = 1;
        maxDepth = std::max(maxDepth, depth);
        for (int child : nodes[nodeNum].children) {
            // Areas and solid are not nodes, and numbers past the end of the list are ignored.
            if (child > 0 && child < nodes.Num()) {
                stack.emplace_back(child, depth + 1);
            }
        }
    }
    return maxDepth;
}

int zkAASFileLocal::NumReachabilities() const {
    int count = 0;
    for (int i = 0; i < areas.Num(); i++) {
        for (const aasReachLink_t* link = areas[i].reach; link != nullptr; link = link->next) {
            count++;
        }
    }
    return count;
}

void zkAASFileLocal::PrintInfo() const {
    const int numReach = NumReachabilities();
    // Widened before multiplying so that large lists cannot overflow an int.
    long long size = static_cast<long long>(planeList.Allocated()) * INFO_PLANE +
                     static_cast<long long>(vertices.Allocated()) * INFO_VERTEX +
                     static_cast<long long>(edges.Allocated()) * INFO_EDGE +
                     static_cast<long long>(edgeIndex.Allocated()) * INFO_INDEX +
                     static_cast<long long>(faces.Allocated()) * INFO_FACE +
                     static_cast<long long>(faceIndex.Allocated()) * INFO_INDEX +
                     static_cast<long long>(areas.Allocated()) * INFO_AREA +
                     static_cast<long long>(nodes.Allocated()) * INFO_NODE +
                     static_cast<long long>(portals.Allocated()) * INFO_PORTAL +
                     static_cast<long long>(portalIndex.Allocated()) * INFO_INDEX +
                     static_cast<long long>(clusters.Allocated()) * INFO_CLUSTER;
    size += static_cast<long long>(numReach) * INFO_REACH + INFO_BASE;
    long long reachableAreas = 0;
    long long squares = 0;
    for (int i = 0; i < clusters.Num(); i++) {
        reachableAreas += clusters[i].numReachableAreas;
        squares += static_cast<long long>(clusters[i].numReachableAreas) * clusters[i].numReachableAreas;
    }
    // Clusters with 10 and 20 reachable areas and 5 portals give 3 * (500 + 30 * 5) = 1950 bytes,
    // printed as 1 KB because the shift rounds down.
    const long long cache = 3 * (squares + reachableAreas * portals.Num());
    common->Printf("%6d KB file size\n", static_cast<int>(size >> 10));
    common->Printf("%6d areas\n", areas.Num());
    common->Printf("%6d max tree depth\n", MaxTreeDepth());
    common->Printf("%6d reachable areas\n", static_cast<int>(reachableAreas));
    common->Printf("%6d reachabilities\n", numReach);
    common->Printf("%6d KB max routing cache\n", static_cast<int>(cache >> 10));
}

// --- manager ---

zkAASFile* zkAASFileManagerLocal::LoadFile(const char* fileName, unsigned int mapFileCRC) {
    zkAASFileLocal* file = new zkAASFileLocal;
    bool loaded = false;
    try {
        loaded = file->Load(zkStr(fileName != nullptr ? fileName : ""), mapFileCRC);
    } catch (...) {
        // Frees the half-loaded file before passing the exception on, since no one else holds the
        // pointer yet.
        delete file;
        throw;
    }
    if (!loaded) {
        delete file;
        return nullptr;
    }
    return file;
}

void zkAASFileManagerLocal::FreeFile(zkAASFile* file) {
    delete file;
}
