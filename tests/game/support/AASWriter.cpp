/*
 * Turns a list of axis-aligned boxes and the links between them into the text of an AAS file, so
 * tests can describe a navigation map in a few calls. The adding methods just store what they are
 * given; Text then derives the vertices, edges, planes, tree and cluster numbers afresh on each
 * call. Area numbers start at 1, because entry 0 of the area table is a placeholder, as it is for
 * edges, faces, nodes and portals. Areas must be added before the links that name them, since
 * AddReach works out its points from the two boxes.
 */
#include "tests/game/support/AASWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <tuple>

namespace {

// Marks a reachability whose edge is looked up when the text is written. It differs from 0, which
// is what the lookup gives when no edge fits.
constexpr int AUTO_EDGE = -1;
// This bit and the next have the same value but belong to different fields: this one to the flags
// of a face, the other to the contents of an area.
constexpr int FLOOR_FACE = 0x4;
constexpr int CLUSTER_PORTAL = 0x4;

// The attribute lets the compiler check the arguments against the format. It needs this separate
// declaration because GCC does not accept it in that place on a definition.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

std::string Format(const char* fmt, ...) {
    // vsnprintf cuts off whatever does not fit, so each call formats one row or a short header and
    // longer text is built by appending.
    char buffer[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof(buffer), fmt, args);
    va_end(args);
    return buffer;
}

// %g keeps six significant digits, so a coordinate that needs more is rounded in the text.
std::string Point(const zkVec3& p) { return Format("( %g %g %g )", p.x, p.y, p.z); }

// Everything derived from the boxes: shared vertices and edges, one floor face per area, axial planes in
// pairs (even: normal along +axis, odd: the same plane turned around) and the tree.
class geometry_t {
public:
    explicit geometry_t(const std::vector<aasWriterArea_t>& areas) : areas(areas) {
        // Edge 0 is a placeholder. Real edges start at 1, so their sign can carry a direction,
        // which a 0 could not.
        edges.push_back({0, 0});
        for (const aasWriterArea_t& area : areas) {
            AddFloor(area);
        }
        // Node 0 is a placeholder too, which makes the first node built, the root, number 1. A
        // child value of 0 can then stand for solid space.
        nodes.push_back({0, 0, 0});
        // The bounds start from the first box, so there must be at least one area.
        zkVec3 lo = areas[0].min;
        zkVec3 hi = areas[0].max;
        for (const aasWriterArea_t& area : areas) {
            for (int i = 0; i < 3; i++) {
                lo[i] = std::min(lo[i], area.min[i]);
                hi[i] = std::max(hi[i], area.max[i]);
            }
        }
        std::vector<int> all(areas.size());
        for (size_t i = 0; i < areas.size(); i++) {
            all[i] = static_cast<int>(i);
        }
        // The region is one unit larger than all boxes on each side. An outer face at x = 0 then
        // lies inside a region that starts at -1, and BuildLeaf makes a plane for it; without the
        // margin the space beyond would count as part of the area.
        Build(all, lo - zkVec3(1, 1, 1), hi + zkVec3(1, 1, 1));
    }

    // The floor edge of an area that holds the point, or 0.
    int FloorEdgeAt(int areaIndex, const zkVec3& p) const {
        // The comparison is exact, which works for points whose coordinates were copied from the
        // boxes. Height is not looked at, and a point on a corner gets the first of its two edges
        // in the order of the floor's outline. The result has no sign, whichever way this area
        // runs along the edge.
        for (int k = 0; k < 4; k++) {
            const int signedEdge = floorEdges[areaIndex][k];
            const auto& e = edges[std::abs(signedEdge)];
            const zkVec3& a = vertices[e.first];
            const zkVec3& b = vertices[e.second];
            const bool onX = a.x == b.x && p.x == a.x && p.y >= std::min(a.y, b.y) && p.y <= std::max(a.y, b.y);
            const bool onY = a.y == b.y && p.y == a.y && p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x);
            if (onX || onY) {
                return std::abs(signedEdge);
            }
        }
        return 0;
    }

    std::string Text() const {
        // Each stored plane is written twice, so entry i becomes planes 2i and 2i + 1, the second
        // with normal and distance negated. This has to match the numbers that Plane returns.
        std::string text = Format("planes %zu {\n", planes.size() * 2);
        for (size_t i = 0; i < planes.size(); i++) {
            zkVec3 n(0, 0, 0);
            n[planes[i].first] = 1.0f;
            text += Format(" %zu ( %g %g %g %g )\n", 2 * i, n.x, n.y, n.z, planes[i].second);
            text += Format(" %zu ( %g %g %g %g )\n", 2 * i + 1, -n.x, -n.y, -n.z, -planes[i].second);
        }
        text += Format("}\nvertices %zu {\n", vertices.size());
        for (size_t i = 0; i < vertices.size(); i++) {
            text += Format(" %zu %s\n", i, Point(vertices[i]).c_str());
        }
        text += Format("}\nedges %zu {\n", edges.size());
        for (size_t i = 0; i < edges.size(); i++) {
            text += Format(" %zu ( %d %d )\n", i, edges[i].first, edges[i].second);
        }
        text += Format("}\nedgeIndex %zu {\n", floorEdges.size() * 4);
        for (size_t i = 0; i < floorEdges.size(); i++) {
            for (int k = 0; k < 4; k++) {
                text += Format(" %zu ( %d )\n", i * 4 + k, floorEdges[i][k]);
            }
        }
        text += Format("}\nfaces %zu {\n 0 ( 0 0 0 0 0 0 )\n", areas.size() + 1);
        for (size_t i = 0; i < areas.size(); i++) {
            // Face i + 1 is the floor of area i + 1, with 0 for the other side. Its edges are four
            // entries of edgeIndex from i * 4 on, so the third area (i = 2) has face 3 and entries
            // 8 to 11.
            text += Format(" %zu ( %d %d %zu 0 %zu 4 )\n", i + 1, floorPlanes[i], FLOOR_FACE, i + 1, i * 4);
        }
        text += Format("}\nfaceIndex %zu {\n", areas.size());
        for (size_t i = 0; i < areas.size(); i++) {
            text += Format(" %zu ( %zu )\n", i, i + 1);
        }
        return text + "}\n";
    }

    // Kept apart from Text because the areas section stands between the geometry and the nodes.
    std::string NodesText() const {
        std::string text = Format("nodes %zu {\n", nodes.size());
        for (size_t i = 0; i < nodes.size(); i++) {
            text += Format(" %zu ( %d %d %d )\n", i, nodes[i][0], nodes[i][1], nodes[i][2]);
        }
        return text + "}\n";
    }

private:
    int Vertex(const zkVec3& v) {
        // Corners are shared when their coordinates are exactly equal; boxes that miss each other
        // by a rounding error get separate vertices and so share no edge.
        const auto key = std::make_tuple(v.x, v.y, v.z);
        const auto found = vertexIndex.find(key);
        if (found != vertexIndex.end()) {
            return found->second;
        }
        vertices.push_back(v);
        return vertexIndex[key] = static_cast<int>(vertices.size()) - 1;
    }

    // Returns the edge from a to b, negative if it is stored the other way round. With two boxes
    // 64 wide side by side, the first stores its right side as edge 2 from vertex 1 to 2; the
    // second walks that side from 2 to 1 and gets -2.
    int Edge(int a, int b) {
        const auto found = edgeIndex.find({std::min(a, b), std::max(a, b)});
        if (found != edgeIndex.end()) {
            return edges[found->second].first == a ? found->second : -found->second;
        }
        edges.push_back({a, b});
        const int e = static_cast<int>(edges.size()) - 1;
        edgeIndex[{std::min(a, b), std::max(a, b)}] = e;
        return e;
    }

    // Plane number of the axial plane through c, facing +axis (or -axis when flipped).
    int Plane(int axis, float c, bool flipped) {
        const auto key = std::make_pair(axis, c);
        auto found = planeIndex.find(key);
        int k;
        if (found == planeIndex.end()) {
            planes.push_back(key);
            k = planeIndex[key] = static_cast<int>(planes.size()) - 1;
        } else {
            k = found->second;
        }
        // The plane at position k has the numbers 2k and 2k + 1, so k = 3 gives 6 facing +axis and
        // 7 when flipped.
        return 2 * k + (flipped ? 1 : 0);
    }

    void AddFloor(const aasWriterArea_t& area) {
        const float z = area.min.z;
        // The corners run counter-clockwise seen from above. Braced lists are evaluated from left
        // to right, so the vertex and edge numbers come out the same on every run.
        const int v[4] = {Vertex(zkVec3(area.min.x, area.min.y, z)), Vertex(zkVec3(area.max.x, area.min.y, z)),
                          Vertex(zkVec3(area.max.x, area.max.y, z)), Vertex(zkVec3(area.min.x, area.max.y, z))};
        floorEdges.push_back({Edge(v[0], v[1]), Edge(v[1], v[2]), Edge(v[2], v[3]), Edge(v[3], v[0])});
        floorPlanes.push_back(Plane(2, z, false));
    }

    // Returns the number and not a reference, because a later push_back may move the nodes. Both
    // children start as 0; index 1 is the front child and index 2 the back child.
    int NewNode(int plane) {
        nodes.push_back({plane, 0, 0});
        return static_cast<int>(nodes.size()) - 1;
    }

    // The box's own faces inside the region bound it; everything beyond them is solid.
    int BuildLeaf(int index, const zkVec3& lo, const zkVec3& hi) {
        const aasWriterArea_t& area = areas[index];
        std::vector<int> bounding;
        for (int axis = 0; axis < 3; axis++) {
            // Low sides use the flipped plane and high sides the plain one, so all normals point
            // out of the box and its inside lies behind each of them. A side that lies on the
            // region's border is skipped, since a split above has already made that cut.
            if (area.min[axis] > lo[axis]) {
                bounding.push_back(Plane(axis, area.min[axis], true));
            }
            if (area.max[axis] < hi[axis]) {
                bounding.push_back(Plane(axis, area.max[axis], false));
            }
        }
        // The box fills its region, so no node is needed and the parent points straight at the
        // area. A negative child is an area number: index 0 becomes -1.
        if (bounding.empty()) {
            return -(index + 1);
        }
        // A chain made in order: each node's back child is the next one made.
        const int first = static_cast<int>(nodes.size());
        for (size_t i = 0; i < bounding.size(); i++) {
            const int node = NewNode(bounding[i]);
            nodes[node][2] = i + 1 < bounding.size() ? node + 1 : -(index + 1);
        }
        return first;
    }

    // Nodes are numbered as they are made, so the first one (the root) is node 1.
    int Build(std::vector<int> set, const zkVec3& lo, const zkVec3& hi) {
        // The set is passed by value because it is sorted again for each axis.
        if (set.size() == 1) {
            return BuildLeaf(set[0], lo, hi);
        }
        int bestAxis = -1;
        size_t bestSplit = 0;
        float bestC = 0.0f;
        for (int axis = 0; axis < 3; axis++) {
            // Looks for a plane that cuts no box. With the boxes sorted by their low side, the
            // plane at box i's low side is free if all boxes before it end there or earlier, which
            // is what runningMax tracks. Among the free ones the split nearest the middle wins:
            // four boxes of width 64 in a row could split at 1, 2 or 3, and 2 is taken, with the
            // plane at 128. On a tie the earlier find stays.
            std::sort(set.begin(), set.end(), [&](int a, int b) { return areas[a].min[axis] < areas[b].min[axis]; });
            float runningMax = areas[set[0]].max[axis];
            for (size_t i = 1; i < set.size(); i++) {
                const float c = areas[set[i]].min[axis];
                const bool better = bestAxis < 0 || std::abs(static_cast<long>(i) - static_cast<long>(set.size() / 2)) <
                                                        std::abs(static_cast<long>(bestSplit) - static_cast<long>(set.size() / 2));
                if (runningMax <= c && better) {
                    bestAxis = axis;
                    bestSplit = i;
                    bestC = c;
                }
                runningMax = std::max(runningMax, areas[set[i]].max[axis]);
            }
        }
        // No plane passes between the boxes when they overlap, or when they interlock like a
        // pinwheel.
        if (bestAxis < 0) {
            throw std::runtime_error("zkAASWriter: boxes cannot be split apart");
        }
        std::vector<int> front;
        std::vector<int> back;
        // The set is now in the order of the last axis tried, so bestSplit cannot be used as an
        // index here. The low side on the chosen axis decides instead, and a box that starts on
        // the plane goes to the front.
        for (int a : set) {
            (areas[a].min[bestAxis] >= bestC ? front : back).push_back(a);
        }
        // The node is made before its children so that the parent gets the lower number, as the
        // root must.
        const int node = NewNode(Plane(bestAxis, bestC, false));
        zkVec3 frontLo = lo;
        frontLo[bestAxis] = bestC;
        zkVec3 backHi = hi;
        backHi[bestAxis] = bestC;
        // The child's number is kept in a local first, because Build adds nodes and may move the
        // vector while it runs.
        const int frontChild = Build(front, frontLo, hi);
        nodes[node][1] = frontChild;
        const int backChild = Build(back, lo, backHi);
        nodes[node][2] = backChild;
        return node;
    }

    // A reference to the caller's list, not a copy, so this object must not outlive it or see it
    // change.
    const std::vector<aasWriterArea_t>& areas;
    std::vector<zkVec3> vertices;
    std::map<std::tuple<float, float, float>, int> vertexIndex;
    std::vector<std::pair<int, int>> edges;
    std::map<std::pair<int, int>, int> edgeIndex;
    // One entry, an axis and a coordinate, for each pair of planes in the text.
    std::vector<std::pair<int, float>> planes;
    std::map<std::pair<int, float>, int> planeIndex;
    std::vector<std::vector<int>> floorEdges;
    std::vector<int> floorPlanes;
    std::vector<std::vector<int>> nodes;
};

// Cluster numbering: each cluster's own areas in area order, then the portals that touch it.
struct clusters_t {
    std::vector<int> portalOfArea;              // per area index: portal number or 0
    std::vector<int> areaNumInCluster;          // per area index (non-portal)
    std::vector<std::vector<int>> portalsOf;    // per cluster: portal numbers
    std::vector<int> portalArea;                // per portal: area number
    std::vector<std::pair<int, int>> portalNums;  // per portal: number inside each of its clusters
    std::vector<int> counts;                    // per cluster
};

clusters_t NumberClusters(const std::vector<aasWriterArea_t>& areas) {
    clusters_t c;
    int numClusters = 1;
    for (const aasWriterArea_t& area : areas) {
        // The count is the highest cluster named anywhere plus one. It starts from 1, so cluster 0
        // is there even if no area uses it.
        numClusters = std::max({numClusters, area.cluster + 1, area.portalClusters[0] + 1, area.portalClusters[1] + 1});
    }
    c.counts.assign(numClusters, 0);
    c.portalsOf.assign(numClusters, {});
    c.portalOfArea.assign(areas.size(), 0);
    c.areaNumInCluster.assign(areas.size(), 0);
    // Portal 0 is a placeholder, so 0 in portalOfArea can mean that the area is no portal.
    c.portalArea.push_back(0);
    c.portalNums.push_back({0, 0});
    for (size_t i = 0; i < areas.size(); i++) {
        // The contents bit decides what counts as a portal, not the method that added the area.
        if ((areas[i].contents & CLUSTER_PORTAL) != 0) {
            c.portalOfArea[i] = static_cast<int>(c.portalArea.size());
            c.portalArea.push_back(static_cast<int>(i) + 1);
            c.portalNums.push_back({0, 0});
        } else {
            c.areaNumInCluster[i] = c.counts[areas[i].cluster]++;
        }
    }
    // Portals are numbered in a second pass, once the counts cover all plain areas. A cluster with
    // three areas and one portal gives the areas 0, 1 and 2 and the portal 3. The portal also gets
    // a number in its other cluster, which may differ.
    for (size_t p = 1; p < c.portalArea.size(); p++) {
        const aasWriterArea_t& area = areas[c.portalArea[p] - 1];
        c.portalNums[p].first = c.counts[area.portalClusters[0]]++;
        c.portalNums[p].second = c.counts[area.portalClusters[1]]++;
        c.portalsOf[area.portalClusters[0]].push_back(static_cast<int>(p));
        c.portalsOf[area.portalClusters[1]].push_back(static_cast<int>(p));
    }
    return c;
}

}  // namespace

int zkAASWriter::AddArea(const zkVec3& min, const zkVec3& max, int flags, int contents, int cluster) {
    // The size after the push is the new area's number, so the first area is 1.
    areas.push_back({min, max, flags, contents, cluster, {0, 0}});
    return static_cast<int>(areas.size());
}

int zkAASWriter::AddPortalArea(const zkVec3& min, const zkVec3& max, int clusterA, int clusterB, int flags) {
    // The cluster stays 0 because a portal belongs to two; Text writes the negative portal number
    // in that field instead.
    areas.push_back({min, max, flags, CLUSTER_PORTAL, 0, {clusterA, clusterB}});
    return static_cast<int>(areas.size());
}

// Finds the side that two boxes share, trying x before y, and links the areas through the middle
// of the common stretch. For a box from (0, 0) to (64, 64) and one from (64, 32) to (128, 96), the
// boundary is x = 64, the stretch runs from y = 32 to 64, and the link starts at (64, 48). The
// sides must match exactly.
int zkAASWriter::AddReach(int from, int to, int travelTime, int travelType) {
    const aasWriterArea_t& a = Area(from);
    const aasWriterArea_t& b = Area(to);
    for (int axis = 0; axis < 2; axis++) {
        const int other = 1 - axis;
        float boundary;
        if (a.max[axis] == b.min[axis]) {
            boundary = a.max[axis];
        } else if (a.min[axis] == b.max[axis]) {
            boundary = a.min[axis];
        } else {
            continue;
        }
        const float lo = std::max(a.min[other], b.min[other]);
        const float hi = std::min(a.max[other], b.max[other]);
        // The boxes meet on this axis but miss each other on the other one. Equal values pass, so
        // boxes that touch at a corner are linked there.
        if (lo > hi) {
            continue;
        }
        zkVec3 start;
        start[axis] = boundary;
        start[other] = (lo + hi) * 0.5f;
        // Start and end differ in height alone: each lies on the floor of its own area, so a step
        // shows up as a difference in z.
        start.z = a.min.z;
        zkVec3 end = start;
        end.z = b.min.z;
        return AddReachAt(from, to, start, end, travelTime, travelType, AUTO_EDGE);
    }
    throw std::runtime_error("zkAASWriter::AddReach: the areas share no side");
}

// A reachability goes one way, so a two-way link takes two, each starting on the floor of its own
// area.
void zkAASWriter::Connect(int a, int b, int travelTime, int travelType) {
    AddReach(a, b, travelTime, travelType);
    AddReach(b, a, travelTime, travelType);
}

int zkAASWriter::AddReachAt(int from, int to, const zkVec3& start, const zkVec3& end, int travelTime, int travelType,
                            int edgeNum) {
    // The values are stored as given. The returned index counts from 0, unlike area numbers.
    reaches.push_back({from, to, travelType, start, end, edgeNum, travelTime});
    return static_cast<int>(reaches.size()) - 1;
}

std::string zkAASWriter::Text(unsigned int mapFileCRC) const {
    const geometry_t geometry(areas);
    const clusters_t clusters = NumberClusters(areas);
    std::string text = Format("VornAAS 1.08\n%u\n\n", mapFileCRC);
    text += Format("settings\n{\n\tbboxes\n\t{\n\t\t( %g %g %g )-( %g %g %g )\n\t}\n\tgravity = ( 0 0 -1066 )\n"
                   "\tmaxStepHeight = %g\n}\n",
                   boxMin.x, boxMin.y, boxMin.z, boxMax.x, boxMax.y, boxMax.z, maxStepHeight);
    text += geometry.Text();
    text += Format("areas %zu {\n 0 ( 0 0 0 0 0 0 0 0 ) 0 {\n }\n", areas.size() + 1);
    // Each area's reachabilities in the order they were added, gathered in one pass: the grids of the
    // routing tests have tens of thousands of them.
    std::vector<std::vector<const aasWriterReach_t*>> outOf(areas.size());
    for (const aasWriterReach_t& reach : reaches) {
        // A link whose starting area does not exist is left out of the text.
        if (reach.from >= 1 && reach.from <= static_cast<int>(areas.size())) {
            outOf[reach.from - 1].push_back(&reach);
        }
    }
    for (size_t i = 0; i < areas.size(); i++) {
        const aasWriterArea_t& area = areas[i];
        const int portal = clusters.portalOfArea[i];
        // A portal has its negative portal number in the cluster field, and the next value is its
        // number within the first of its two clusters. A plain area has its cluster and its number
        // there.
        const int cluster = portal != 0 ? -portal : area.cluster;
        const int clusterAreaNum = portal != 0 ? clusters.portalNums[portal].first : clusters.areaNumInCluster[i];
        const std::vector<const aasWriterReach_t*>& out = outOf[i];
        text += Format(" %zu ( %d %d %zu 1 %d %d 0 0 ) %zu {\n", i + 1, area.flags, area.contents, i, cluster,
                       clusterAreaNum, out.size());
        // The reader links each new reachability at the head of its area's chain: written in reverse, the
        // chain keeps the order they were added in.
        for (auto it = out.rbegin(); it != out.rend(); ++it) {
            const aasWriterReach_t& reach = **it;
            // The lookup has to wait until here, because edges have no numbers before the geometry
            // is built. A number given by the caller is written as it is.
            const int edge = reach.edgeNum == AUTO_EDGE ? geometry.FloorEdgeAt(reach.from - 1, reach.start) : reach.edgeNum;
            text += Format("  %d %d %s %s %d %d\n", reach.travelType, reach.to, Point(reach.start).c_str(),
                           Point(reach.end).c_str(), edge, reach.travelTime);
        }
        text += " }\n";
    }
    text += "}\n" + geometry.NodesText();
    text += Format("portals %zu {\n", clusters.portalArea.size());
    for (size_t p = 0; p < clusters.portalArea.size(); p++) {
        const int areaNum = clusters.portalArea[p];
        // Portal 0 has no area, so its row is all zeros.
        const aasWriterArea_t* area = areaNum != 0 ? &areas[areaNum - 1] : nullptr;
        text += Format(" %zu ( %d %d %d %d %d )\n", p, areaNum, area != nullptr ? area->portalClusters[0] : 0,
                       area != nullptr ? area->portalClusters[1] : 0, clusters.portalNums[p].first,
                       clusters.portalNums[p].second);
    }
    // Index and clusters come from one loop but are separate sections, and the index needs its
    // total in the header, so both are gathered first and joined after it.
    std::string portalIndex;
    std::string clusterText = Format("clusters %zu {\n", clusters.counts.size());
    int numIndexes = 0;
    for (size_t c = 0; c < clusters.counts.size(); c++) {
        // numIndexes is read before the loop below raises it, so it is the place of this cluster's
        // first entry. If clusters 1 and 2 share one portal, their rows start at entries 0 and 1,
        // and both entries name that portal.
        clusterText += Format(" %zu ( %d %d %d %zu )\n", c, clusters.counts[c], clusters.counts[c], numIndexes,
                              clusters.portalsOf[c].size());
        for (int p : clusters.portalsOf[c]) {
            portalIndex += Format(" %d ( %d )\n", numIndexes++, p);
        }
    }
    text += Format("}\nportalIndex %d {\n", numIndexes) + portalIndex + "}\n";
    return text + clusterText + "}\n";
}

// Builds a flat field of square cells, 128 high, numbered row by row from 1. Neighbours compute
// their common side with the same product, so the exact comparison in AddReach finds it.
zkAASWriter zkAASWriter::Grid(int width, int height, float cell, int time) {
    zkAASWriter writer;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            writer.AddArea(zkVec3(x * cell, y * cell, 0.0f), zkVec3((x + 1) * cell, (y + 1) * cell, 128.0f));
        }
    }
    // The links need a second pass because the cells to the right and in the next row must already
    // exist.
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            // With a width of 4, the cell at x = 2, y = 1 is 1 + 2 + 4 = 7; it is linked to 8
            // beside it and to 11 in the next row. Connect makes both directions, so looking right
            // and onward covers each pair once.
            const int a = 1 + x + y * width;
            if (x + 1 < width) {
                writer.Connect(a, a + 1, time);
            }
            if (y + 1 < height) {
                writer.Connect(a, a + width, time);
            }
        }
    }
    return writer;
}
