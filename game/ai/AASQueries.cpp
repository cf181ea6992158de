// Queries passed through to the navigation file, area and reachability
// state changes (switched-off areas, obstacles), wall edges and the goal
// search.

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

#include "collision/AASFile.h"
#include "game/ai/AASFileAccess.h"
#include "game/ai/AASLocal.h"
#include "game/ai/WallChains.h"

namespace {

// Answers navigation queries from the loaded file, with neutral values when there is none, and
// changes that file's data in place. Switching areas off and placing obstacles share one scheme:
// the bounds are grown by the creature's box, the tree gives the areas they touch, flags are
// changed there and the routing caches of those areas are dropped. Wall edges are gathered by a
// flood over links and can then be sorted into chains. The goal search keeps its queue and times
// in members of the object, so two searches on one object must not overlap.
constexpr float BOUNDS_PLANE_EPSILON = 0.1f;
constexpr float GOAL_PROJECTION_EPSILON = 0.1f;
constexpr float GOAL_APPROACH_COST = 10.0f;

bool BoundsTouch(const zkBounds& a, const zkBounds& b) {
    return a.min.x <= b.max.x && a.min.y <= b.max.y && a.min.z <= b.max.z && a.max.x >= b.min.x &&
           a.max.y >= b.min.y && a.max.z >= b.min.z;
}

bool BoundsContain(const zkBounds& b, const zkVec3& p) {
    return p.x >= b.min.x && p.y >= b.min.y && p.z >= b.min.z && p.x <= b.max.x && p.y <= b.max.y && p.z <= b.max.z;
}

// Travel times are 16-bit and saturate at 65535 rather than keep their low 16 bits: a wrapped
// time would make a far goal look near. Below 65535 both give the same number.
uint16_t SaturatedTime(float t) { return static_cast<uint16_t>(std::clamp(t, 0.0f, 65535.0f)); }

}  // namespace

zkVec3 NormalizeVector(const zkVec3& v) {
    zkVec3 n = v;
    n.Normalize();
    return n;
}

bool IsAreaOrNone(const zkAAS& aas, int areaNum) {
    if (areaNum == 0) {
        return true;
    }
    const auto* local = dynamic_cast<const zkAASLocal*>(&aas);
    return local != nullptr && local->GetFile() != nullptr && areaNum > 0 && areaNum < local->GetFile()->areas.Num();
}

// The search box reaches one box height down but only 32 units up: a box maximum of (16, 16, 72)
// searches from (-16, -16, -72) to (16, 16, 32). Passing AAS_TFL_INVALID as the excluded flag
// leaves out areas that are switched off.
int WalkableAreaNearPoint(const zkAAS& aas, const zkVec3& point) {
    constexpr float SEARCH_TOP = 32.0f;
    const aasFileParams_t* settings = aas.GetSettings();
    if (settings == nullptr) {
        return 0;
    }
    const zkVec3& size = settings->boundingBoxes[0].max;
    const zkBounds search(zkVec3(-size.x, -size.y, -size.z), zkVec3(size.x, size.y, SEARCH_TOP));
    return aas.ReachableAreaNearPoint(point, search, AAS_AREA_REACHABLE_WALK, AAS_TFL_INVALID);
}

// --- pass-through queries ---

const aasFileParams_t* zkAASLocal::GetSettings() const { return file != nullptr ? &file->settings : nullptr; }

int zkAASLocal::AreaAtPoint(const zkVec3& origin) const {
    return file != nullptr ? AASFileAreaAtPoint(file, origin) : 0;
}

int zkAASLocal::ReachableAreaNearPoint(const zkVec3& origin, const zkBounds& searchBounds, int areaFlags,
                                       int excludeTravelFlags) const {
    return file != nullptr ? AASFileReachableAreaNearPoint(file, origin, searchBounds, areaFlags, excludeTravelFlags)
                           : 0;
}

int zkAASLocal::ReachableAreaInBounds(const zkBounds& bounds, int areaFlags, int excludeTravelFlags) const {
    return file != nullptr ? AASFileReachableAreaInBounds(file, bounds, areaFlags, excludeTravelFlags) : 0;
}

void zkAASLocal::PushPointIntoArea(int areaNum, zkVec3& origin) const {
    if (file != nullptr) {
        AASFilePushPointIntoArea(file, areaNum, origin);
    }
}

// Area numbers come from callers (scripts among them): one outside the file answers like no file.
bool zkAASLocal::IsAreaNum(int areaNum) const { return file != nullptr && areaNum >= 0 && areaNum < file->areas.Num(); }

zkVec3 zkAASLocal::AreaCenter(int areaNum) const {
    return IsAreaNum(areaNum) ? file->areas[areaNum].center : zkVec3(0.0f, 0.0f, 0.0f);
}

int zkAASLocal::AreaFlags(int areaNum) const { return IsAreaNum(areaNum) ? file->areas[areaNum].flags : 0; }

int zkAASLocal::AreaTravelFlags(int areaNum) const {
    return IsAreaNum(areaNum) ? file->areas[areaNum].travelFlags : 0;
}

// Without a file the trace counts as blocked at its start: the fraction is 0 although the result
// is true, and endpos is not written.
bool zkAASLocal::Trace(aasTraceResult_t& trace, const zkVec3& start, const zkVec3& end) const {
    if (file == nullptr) {
        trace.fraction = 0.0f;
        trace.lastAreaNum = 0;
        trace.numAreas = 0;
        return true;
    }
    return AASFileTrace(file, trace, start, end);
}

zkPlane zkAASLocal::GetPlane(int planeNum) const {
    return file != nullptr ? file->planeList[planeNum] : zkPlane(0.0f, 0.0f, 0.0f, 0.0f);
}

void zkAASLocal::EdgeVertexNums(int edgeNum, int verts[2]) const {
    if (file == nullptr) {
        verts[0] = verts[1] = 0;
        return;
    }
    // The sign of an edge number gives its direction. If edge 7 joins vertices 3 and 9, then 7
    // yields 3, 9 and -7 yields 9, 3.
    const int side = edgeNum < 0 ? 1 : 0;
    const aasFaceEdge_t& edge = file->edges[std::abs(edgeNum)];
    verts[0] = edge.vertexNum[side];
    verts[1] = edge.vertexNum[side ^ 1];
}

void zkAASLocal::EdgeEndpoints(int edgeNum, zkVec3& start, zkVec3& end) const {
    if (file == nullptr) {
        start.Set(0.0f, 0.0f, 0.0f);
        end.Set(0.0f, 0.0f, 0.0f);
        return;
    }
    int verts[2];
    EdgeVertexNums(edgeNum, verts);
    start = file->vertices[verts[0]];
    end = file->vertices[verts[1]];
}

// --- state changes ---

zkBounds zkAASLocal::ExpandedByBox(const zkBounds& bounds) const {
    // Grows the bounds so that a creature can be tested as a point. With a box from (-16, -16, 0)
    // to (16, 16, 72), bounds from (100, 100, 0) to (200, 200, 50) become (84, 84, -72) to (216,
    // 216, 50). The file must be loaded.
    const zkBounds& box = file->settings.boundingBoxes[0];
    return zkBounds(bounds.min - box.max, bounds.max - box.min);
}

// The back side of a crossed plane before its front side; the front sides
// wait on an explicit stack, since a file's tree may be one long chain.
void zkAASLocal::CollectBoundsAreas(int nodeNum, const zkBounds& bounds, zkList<int>& areas) const {
    std::vector<int> pending{nodeNum};
    while (!pending.empty()) {
        nodeNum = pending.back();
        pending.pop_back();
        // Positive numbers are nodes and negative ones are areas; 0 ends the branch without an
        // area.
        while (nodeNum > 0) {
            const aasBspNode_t& node = file->nodes[nodeNum];
            const int side = bounds.PlaneSide(file->planeList[node.planeNum], BOUNDS_PLANE_EPSILON);
            if (side == PLANESIDE_FRONT) {
                nodeNum = node.children[0];
            } else if (side == PLANESIDE_BACK) {
                nodeNum = node.children[1];
            } else {
                pending.push_back(node.children[0]);
                nodeNum = node.children[1];
            }
        }
        // Several leaves can lead to the same area. Listing it twice would make an obstacle count
        // its links twice.
        if (nodeNum < 0 && areas.FindIndex(-nodeNum) < 0) {
            areas.Append(-nodeNum);
        }
    }
}

bool zkAASLocal::SetAreasInNode(int nodeNum, const zkBounds& bounds, int areaContents, bool disabled) {
    zkList<int> areas;
    CollectBoundsAreas(nodeNum, bounds, areas);
    bool found = false;
    for (int i = 0; i < areas.Num(); i++) {
        aasAreaRecord_t& area = file->areas[areas[i]];
        if ((area.contents & areaContents) == 0) {
            continue;
        }
        found = true;
        // The flag is flipped with an exclusive or, so an area already in the wanted state has to
        // be skipped or it would change back. Skipping also keeps its caches, yet the area still
        // counts as found.
        const bool isDisabled = (area.travelFlags & AAS_TFL_INVALID) != 0;
        if (isDisabled == disabled) {
            continue;
        }
        area.travelFlags ^= AAS_TFL_INVALID;
        DropCachesOfArea(areas[i]);
    }
    return found;
}

bool zkAASLocal::SetAreasInBounds(const zkBounds& bounds, int areaContents, bool disabled) {
    if (file == nullptr || file->nodes.Num() < 2) {
        return false;
    }
    return SetAreasInNode(1, ExpandedByBox(bounds), areaContents, disabled);
}

// Works on the links that lead into the obstacle's areas, so it also affects routes from
// neighbours the obstacle does not touch. Blocking and unblocking must see the same bounds and
// areas, or the counts on the links no longer balance.
void zkAASLocal::ApplyObstacle(aasObstacleRecord_t& obstacle, bool blocked) {
    for (int i = 0; i < obstacle.areas.Num(); i++) {
        const int areaNum = obstacle.areas[i];
        const aasAreaRecord_t& area = file->areas[areaNum];
        for (aasReachLink_t* reach = area.rev_reach; reach != nullptr; reach = reach->rev_next) {
            if ((reach->travelType & AAS_TFL_INVALID) != 0 && reach->disableCount == 0) {
                continue;  // unusable for another reason
            }
            // A link is affected if it ends inside the obstacle, or if the obstacle lies between
            // that end and the start of some link leading out of the area.
            bool affected = BoundsContain(obstacle.bounds, reach->end);
            for (const aasReachLink_t* out = area.reach; !affected && out != nullptr; out = out->next) {
                affected = obstacle.bounds.LineIntersection(reach->end, out->start);
            }
            if (!affected) {
                continue;
            }
            // The count lets obstacles overlap. Two on one link bring it to 2; removing the first
            // leaves 1 and the link stays invalid, and removing the second reaches 0 and clears
            // the flag.
            if (blocked) {
                reach->travelType |= AAS_TFL_INVALID;
                reach->disableCount++;
            } else if (reach->disableCount > 0 && --reach->disableCount == 0) {
                reach->travelType &= ~AAS_TFL_INVALID;
            }
        }
        DropCachesOfArea(areaNum);
    }
}

int zkAASLocal::AddObstacle(const zkBounds& bounds) {
    if (file == nullptr) {
        return -1;
    }
    // The list owns the record until it is removed. If the file has no tree the area list stays
    // empty, and the caller still gets a handle.
    auto* obstacle = new aasObstacleRecord_t;
    obstacle->bounds = ExpandedByBox(bounds);
    obstacle->areas.SetGranularity(16);
    if (file->nodes.Num() >= 2) {
        CollectBoundsAreas(1, obstacle->bounds, obstacle->areas);
    }
    ApplyObstacle(*obstacle, true);
    return obstacleList.Append(obstacle);
}

void zkAASLocal::RemoveObstacle(int handle) {
    if (file == nullptr || handle < 0 || handle >= obstacleList.Num()) {
        return;
    }
    // The links have to be released first, since that needs the bounds and areas stored in the
    // record.
    ApplyObstacle(*obstacleList[handle], false);
    delete obstacleList[handle];
    obstacleList.RemoveIndex(handle);
}

void zkAASLocal::RemoveAllObstacles() {
    for (int i = 0; i < obstacleList.Num(); i++) {
        if (file != nullptr) {
            ApplyObstacle(*obstacleList[i], false);
        }
        delete obstacleList[i];
    }
    obstacleList.Clear();
}

// --- wall edges ---

bool zkAASLocal::EdgeIsWall(int areaNum, int faceNum, int edgeNum, int travelFlags) const {
    // Expects face and edge numbers without their sign. The edge is a wall unless a second floor
    // face of the area shares it or a link of an allowed type crosses it.
    const aasAreaRecord_t& area = file->areas[areaNum];
    for (int i = 0; i < area.numFaces; i++) {
        const int other = std::abs(file->faceIndex[area.firstFace + i]);
        if (other == faceNum || (file->faces[other].flags & AAS_FACE_FLOOR) == 0) {
            continue;
        }
        const aasAreaFace_t& face = file->faces[other];
        for (int j = 0; j < face.numEdges; j++) {
            if (std::abs(file->edgeIndex[face.firstEdge + j]) == edgeNum) {
                return false;  // interior: shared by two floor faces of the area
            }
        }
    }
    for (const aasReachLink_t* reach = area.reach; reach != nullptr; reach = reach->next) {
        if ((reach->travelType & travelFlags) != 0 && reach->edgeNum == edgeNum) {
            return false;  // crossed by a usable reachability
        }
    }
    return true;
}

int zkAASLocal::CollectWallEdges(int areaNum, const zkBounds& bounds, int travelFlags, int* edges,
                                 int maxEdges) const {
    if (!IsAreaNum(areaNum)) {
        return 0;
    }
    // A monster asks each frame about the few areas around it: the marks are
    // kept from one search to the next so that no search pays for the map.
    const int numAreas = file->areas.Num();
    // Starts over when the number of areas differs or the stamp would overflow. Otherwise raising
    // the stamp by one makes all older marks stale at once, with nothing to clear.
    if (static_cast<int>(wallSearchMarks.size()) != numAreas || wallSearchStamp == INT_MAX) {
        wallSearchMarks.assign(numAreas, 0);
        wallSearchStamp = 0;
    }
    const int stamp = ++wallSearchStamp;
    std::vector<int>& queue = wallSearchQueue;
    queue.clear();
    queue.push_back(areaNum);
    wallSearchMarks[areaNum] = stamp;
    size_t queueStart = 0;
    int numEdges = 0;
    while (queueStart < queue.size()) {
        const int current = queue[queueStart++];
        const aasAreaRecord_t& area = file->areas[current];
        for (int i = 0; i < area.numFaces; i++) {
            const int faceNum = std::abs(file->faceIndex[area.firstFace + i]);
            const aasAreaFace_t& face = file->faces[faceNum];
            if ((face.flags & AAS_FACE_FLOOR) == 0) {
                continue;
            }
            for (int j = 0; j < face.numEdges; j++) {
                const int signedEdge = file->edgeIndex[face.firstEdge + j];
                // Edges are compared with their sign, so the same edge met in the opposite
                // direction is kept as a separate entry.
                if (!EdgeIsWall(current, faceNum, std::abs(signedEdge), travelFlags) ||
                    std::find(edges, edges + numEdges, signedEdge) != edges + numEdges) {
                    continue;
                }
                if (numEdges >= maxEdges) {
                    return numEdges;
                }
                edges[numEdges++] = signedEdge;
            }
        }
        for (const aasReachLink_t* reach = area.reach; reach != nullptr; reach = reach->next) {
            // Neighbours must touch the bounds, but the start area is searched without that test.
            if ((reach->travelType & travelFlags) == 0 || wallSearchMarks[reach->toAreaNum] == stamp ||
                !BoundsTouch(file->areas[reach->toAreaNum].bounds, bounds)) {
                continue;
            }
            // Marked when queued rather than when visited, so an area reached through several
            // links enters the queue once.
            wallSearchMarks[reach->toAreaNum] = stamp;
            queue.push_back(reach->toAreaNum);
        }
    }
    return numEdges;
}

void zkAASLocal::SortWallEdges(int* edges, int numEdges) const {
    if (numEdges <= 0) {
        return;
    }
    std::vector<wallEdgeEnds_t> ends(numEdges);
    for (int i = 0; i < numEdges; i++) {
        int verts[2];
        EdgeVertexNums(edges[i], verts);
        ends[i] = {verts[0], verts[1]};
    }
    const std::vector<int> order = OrderWallEdgeChains(ends);
    // Built in a second array because writing straight into edges would overwrite entries that
    // later positions still need.
    std::vector<int> sorted(numEdges);
    for (int i = 0; i < numEdges; i++) {
        sorted[i] = edges[order[i]];
    }
    std::copy(sorted.begin(), sorted.end(), edges);
}

// --- goal search ---

bool zkAASLocal::FindNearestGoal(aasGoalResult_t& goal, int areaNum, const zkVec3& origin, const zkVec3& target,
                                 int travelFlags, aasObstacleShape_t* obstacles, int numObstacles,
                                 zkAASCallback& callback) {
    // IsAreaNum accepts area 0, which cannot be a start here, hence the second test. This failure
    // sets the goal to the origin, while a search that finds nothing leaves goal untouched.
    if (!IsAreaNum(areaNum) || areaNum < 1) {
        goal = {areaNum, origin};
        return false;
    }
    if (callback.IsGoalArea(this, areaNum)) {
        goal = {areaNum, origin};
        return true;
    }
    // Writes into the caller's obstacles: the grown bounds must be ready before the search tests
    // links against them.
    for (int i = 0; i < numObstacles; i++) {
        obstacles[i].expAASBounds = ExpandedByBox(obstacles[i].absBounds);
    }
    const int bad = ~travelFlags;
    std::fill_n(goalAreaTravelTimes, file->areas.Num(), 0);
    const float targetDist = (target - origin).Length();
    aasRouteUpdate_t* head = nullptr;
    aasRouteUpdate_t* tail = nullptr;
    aasRouteUpdate_t* first = &areaUpdate[areaNum];
    first->areaNum = areaNum;
    first->tmpTravelTime = 0;
    first->start = origin;
    first->next = nullptr;
    first->prev = nullptr;
    first->isInList = true;
    head = tail = first;
    uint16_t bestTime = 0;
    int bestArea = 0;
    while (head != nullptr) {
        aasRouteUpdate_t* update = head;
        head = update->next;
        if (head == nullptr) {
            tail = nullptr;
        }
        // Cleared on removal so that a quicker way found later can queue the area again. The queue
        // is first in, first out and not sorted by time, so such returns are expected.
        update->isInList = false;
        if (bestArea != 0 && update->tmpTravelTime >= bestTime) {
            continue;
        }
        for (const aasReachLink_t* reach = file->areas[update->areaNum].reach; reach != nullptr; reach = reach->next) {
            const int toArea = reach->toAreaNum;
            const aasAreaRecord_t& next = file->areas[toArea];
            if ((reach->travelType & bad) != 0 || (next.travelFlags & bad) != 0) {
                continue;
            }
            float t = static_cast<float>(update->tmpTravelTime) +
                      TimeThroughArea(update->areaNum, update->start, reach->start) + reach->travelTime;
            // Finds the point closest to the target on the line from the entry point to the link's
            // end. From (0, 0, 0) to (100, 0, 0), a target at (50, 40, 0) gives p = (50, 0, 0) and
            // a distance of 40. A target at (150, 40, 0) gives p = (150, 0, 0), past the end, so
            // the distance is taken from the link's end: about 64.
            const zkVec3 dir = NormalizeVector(reach->end - update->start);
            const zkVec3 p = update->start + dir * ((target - update->start) * dir);
            bool beyond = false;
            for (int axis = 0; axis < 3; axis++) {
                const float e = update->start[axis];
                const float r = reach->end[axis];
                if ((p[axis] > e + GOAL_PROJECTION_EPSILON && p[axis] > r + GOAL_PROJECTION_EPSILON) ||
                    (p[axis] < e - GOAL_PROJECTION_EPSILON && p[axis] < r - GOAL_PROJECTION_EPSILON)) {
                    beyond = true;
                }
            }
            const float dist = beyond ? (target - reach->end).Length() : (target - p).Length();
            if (dist < targetDist) {
                // With the target 300 units from the origin, a link that passes within 280 adds 20
                // * 10 = 200 to the time, which steers the search away from the target.
                t += (targetDist - dist) * GOAL_APPROACH_COST;  // moving closer to the target costs extra
            }
            const uint16_t time = SaturatedTime(t);
            if ((bestArea != 0 && time >= bestTime) ||
                (goalAreaTravelTimes[toArea] != 0 && time >= goalAreaTravelTimes[toArea])) {
                continue;
            }
            bool crosses = false;
            // The most expensive test runs last, on links that would improve the time.
            for (int i = 0; i < numObstacles && !crosses; i++) {
                crosses = obstacles[i].expAASBounds.LineIntersection(update->start, reach->end);
            }
            if (crosses) {
                continue;
            }
            // Stored only after the obstacle test: a time recorded for a blocked link would shut
            // out a slower route that is clear.
            goalAreaTravelTimes[toArea] = time;
            aasRouteUpdate_t* nextUpdate = &areaUpdate[toArea];
            nextUpdate->areaNum = toArea;
            nextUpdate->tmpTravelTime = time;
            nextUpdate->start = reach->end;
            if ((travelFlags & AAS_TFL_FLY) == 0 && (next.flags & AAS_AREA_LEDGE) != 0) {
                // The penalty goes into the time carried onward but not into goalAreaTravelTimes,
                // so it burdens routes through the ledge without changing how arrivals there are
                // compared.
                nextUpdate->tmpTravelTime = SaturatedTime(static_cast<float>(time) + AAS_LEDGE_PENALTY);
            }
            // An area still waiting in the queue has just had its record updated in place and
            // keeps its position.
            if (!nextUpdate->isInList) {
                nextUpdate->next = nullptr;
                nextUpdate->prev = tail;
                if (tail != nullptr) {
                    tail->next = nextUpdate;
                } else {
                    head = nextUpdate;
                }
                tail = nextUpdate;
                nextUpdate->isInList = true;
            }
            // Ledge areas can be crossed but are not offered as goals. The time to the centre is
            // added because the centre is the position returned, and the callback is asked only
            // when the area would beat the best so far.
            if ((next.flags & AAS_AREA_LEDGE) == 0) {
                const uint16_t t2 =
                    SaturatedTime(static_cast<float>(time) + TimeThroughArea(toArea, reach->end, next.center));
                if ((bestArea == 0 || t2 < bestTime) && callback.IsGoalArea(this, toArea)) {
                    bestTime = t2;
                    bestArea = toArea;
                }
            }
        }
    }
    if (bestArea == 0) {
        return false;
    }
    goal = {bestArea, AreaCenter(bestArea)};
    return true;
}
