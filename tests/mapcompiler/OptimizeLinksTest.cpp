// A vertex's neighbour-side count follows every edge added among and around
// its neighbours, and lets a fan close exactly when there are enough; the
// packed links keep every vertex's links as they were added.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "mapcompiler/OptimizeLinks.h"

namespace {

class linkedGraph_t {
public:
    explicit linkedGraph_t(int numVerts) {
        for (int v = 0; v < numVerts; v++) {
            links.AppendVertex({});
        }
    }

    // The edge's number is its place in the order edges were linked.
    void Link(int a, int b) {
        const int edge = static_cast<int>(edges.size());
        links.Add(a, {b, false, edge});
        links.Add(b, {a, true, edge});
        edges.insert({std::min(a, b), std::max(a, b)});
    }

    // Edges joining two neighbours of o, counted from the edge set.
    int CountSides(int o) const {
        int count = 0;
        for (const auto& [a, b] : edges) {
            count += Linked(o, a) && Linked(o, b) ? 1 : 0;
        }
        return count;
    }

    bool Linked(int a, int b) const { return edges.count({std::min(a, b), std::max(a, b)}) != 0; }

    zkVertexLinks links;

private:
    std::set<std::pair<int, int>> edges;
};

TEST(NeighbourSides, CountsFollowEveryAddedEdge) {
    constexpr int NUM_VERTS = 40;
    std::mt19937 random(3);
    std::uniform_int_distribution<int> vertex(0, NUM_VERTS - 1);
    linkedGraph_t graph(NUM_VERTS);
    for (int i = 0; i < 60; i++) {
        const int a = vertex(random);
        const int b = vertex(random);
        if (a != b && !graph.Linked(a, b)) {
            graph.Link(a, b);
        }
    }
    zkNeighbourSides sides(graph.links, NUM_VERTS);
    for (int step = 0; step < 200; step++) {
        const int a = vertex(random);
        const int b = vertex(random);
        if (a == b || graph.Linked(a, b)) {
            continue;
        }
        sides.AddEdge(a, b, graph.links);
        graph.Link(a, b);
    }
    for (int o = 0; o < NUM_VERTS; o++) {
        ASSERT_EQ(sides.Sides(o), graph.CountSides(o)) << "vertex " << o;
    }
}

// A wheel: hub 0, rim 1..6. The hub may close only once the rim is whole.
TEST(NeighbourSides, AFanMayCloseOnlyWithEveryRimEdge) {
    constexpr int RIM = 6;
    linkedGraph_t graph(RIM + 1);
    for (int r = 1; r <= RIM; r++) {
        graph.Link(0, r);
    }
    zkNeighbourSides sides(graph.links, RIM + 1);
    for (int r = 1; r <= RIM; r++) {
        EXPECT_FALSE(sides.MayClose(0, graph.links)) << "rim edges so far: " << r - 1;
        const int next = r % RIM + 1;
        sides.AddEdge(r, next, graph.links);
        graph.Link(r, next);
    }
    EXPECT_TRUE(sides.MayClose(0, graph.links));
    EXPECT_EQ(sides.Sides(0), RIM);
    // Rim vertex 1 has three spokes (hub, 2 and 6), but 2 and 6 are not joined.
    EXPECT_EQ(sides.Sides(1), 2);
    EXPECT_FALSE(sides.MayClose(1, graph.links));
}

// An outline vertex with spokes to 1 and 2 and the outside between 2 and 1
// may close with the one rim edge 1-2, and with no rim edge never.
TEST(NeighbourSides, AnOutsideSectorStandsInForARimEdge) {
    for (const bool outside : {true, false}) {
        SCOPED_TRACE(outside);
        zkVertexLinks links;
        links.AppendVertex(std::vector<zkVertexLink>{{1, false, 0, false, outside}, {2, false, 1, outside, false}});
        links.AppendVertex(std::vector<zkVertexLink>{{0, true, 0}});
        links.AppendVertex(std::vector<zkVertexLink>{{0, true, 1}});
        zkNeighbourSides sides(links, 3);
        EXPECT_FALSE(sides.MayClose(0, links)) << "no rim edge yet";
        sides.AddEdge(1, 2, links);
        links.Add(1, {2, false, 2});
        links.Add(2, {1, true, 2});
        EXPECT_EQ(sides.MayClose(0, links), outside);
    }
}

TEST(VertexLinks, FindsTheLinkAndWhichEndItIs) {
    linkedGraph_t graph(4);
    graph.Link(2, 0);
    graph.Link(2, 3);
    const zkVertexLink* toZero = FindVertexLink(graph.links, 2, 0);
    ASSERT_NE(toZero, nullptr);
    EXPECT_EQ(toZero->other, 0);
    EXPECT_FALSE(toZero->otherFirst);
    EXPECT_EQ(toZero->edge, 0);
    const zkVertexLink* toTwo = FindVertexLink(graph.links, 0, 2);
    ASSERT_NE(toTwo, nullptr);
    EXPECT_TRUE(toTwo->otherFirst);
    EXPECT_EQ(toTwo->edge, 0);
    EXPECT_EQ(FindVertexLink(graph.links, 3, 2)->edge, 1);
    EXPECT_EQ(FindVertexLink(graph.links, 0, 3), nullptr);
    EXPECT_EQ(FindVertexLink(graph.links, 1, 2), nullptr);
}

// Vertices appended with links keep them, and links added one at a time,
// interleaved across vertices and far past any vertex's first room, come
// back oldest first with nothing lost or mixed between vertices.
TEST(VertexLinks, RunsGrowWithoutLosingOrMixingLinks) {
    constexpr int NUM_VERTS = 5;
    constexpr int ADDED = 40;
    zkVertexLinks links;
    std::vector<std::vector<zkVertexLink>> expected(NUM_VERTS);
    for (int v = 0; v < NUM_VERTS; v++) {
        for (int k = 0; k < v; k++) {
            expected[static_cast<size_t>(v)].push_back({k, k % 2 == 0, 1000 * v + k});
        }
        links.AppendVertex(expected[static_cast<size_t>(v)]);
    }
    for (int k = 0; k < ADDED; k++) {
        for (int v = 0; v < NUM_VERTS; v++) {
            if (k % (v + 1) == 0) {
                const zkVertexLink link = {k, k % 3 == 0, 100 * k + v};
                links.Add(v, link);
                expected[static_cast<size_t>(v)].push_back(link);
            }
        }
    }
    ASSERT_EQ(links.NumVerts(), NUM_VERTS);
    for (int v = 0; v < NUM_VERTS; v++) {
        const std::span<const zkVertexLink> got = links[v];
        const std::vector<zkVertexLink>& want = expected[static_cast<size_t>(v)];
        ASSERT_EQ(got.size(), want.size()) << "vertex " << v;
        for (size_t i = 0; i < want.size(); i++) {
            EXPECT_EQ(got[i].other, want[i].other) << "vertex " << v << " link " << i;
            EXPECT_EQ(got[i].otherFirst, want[i].otherFirst) << "vertex " << v << " link " << i;
            EXPECT_EQ(got[i].edge, want[i].edge) << "vertex " << v << " link " << i;
        }
    }
}

}  // namespace
