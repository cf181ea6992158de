// The wall-edge chains against the rule they follow, run literally: the
// first meeting pair in array order joins and the scan starts again. Small
// vertex ranges make edges branch, repeat and close loops, where the order of
// the joins decides the result.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "game/ai/WallChains.h"

namespace {

// The edges are indices into the input, in chain order. The two vertices are the chain's free
// ends, so a join compares and updates only these and never looks at the edges between.
struct literalChain_t {
    std::vector<int> edges;
    int startVertex, endVertex;
};

// Every edge begins as a chain of its own, and each join removes one chain, so the scan ends after
// at most size - 1 joins. The result holds each index once; no edges give an empty order.
std::vector<int> LiteralOrder(const std::vector<wallEdgeEnds_t>& edges) {
    std::vector<literalChain_t> chains;
    for (int i = 0; i < static_cast<int>(edges.size()); i++) {
        chains.push_back({{i}, edges[i].start, edges[i].end});
    }
    bool joined = true;
    while (joined) {
        joined = false;
        for (size_t j = 0; j < chains.size() && !joined; j++) {
            // Starting past j keeps a chain from meeting itself, which is why a closed loop is
            // left open, and the joined chain keeps the lower place.
            for (size_t k = j + 1; k < chains.size() && !joined; k++) {
                literalChain_t& a = chains[j];
                const literalChain_t& b = chains[k];
                // The order of the two tests matters when both ends meet: for {1, 2} and {2, 1}
                // the later edge goes in front, giving 1, 0, where the other test would give 0, 1.
                if (b.endVertex == a.startVertex) {
                    a.edges.insert(a.edges.begin(), b.edges.begin(), b.edges.end());
                    a.startVertex = b.startVertex;
                    joined = true;
                } else if (a.endVertex == b.startVertex) {
                    a.edges.insert(a.edges.end(), b.edges.begin(), b.edges.end());
                    a.endVertex = b.endVertex;
                    joined = true;
                }
                if (joined) {
                    // This must come after the copying, since b refers to the erased element. With
                    // joined set, both loops end before the shifted indices are used.
                    chains.erase(chains.begin() + static_cast<std::ptrdiff_t>(k));
                }
            }
        }
    }
    std::vector<int> order;
    for (const literalChain_t& chain : chains) {
        order.insert(order.end(), chain.edges.begin(), chain.edges.end());
    }
    return order;
}

TEST(WallChains, JoinInTheOrderOfTheirFirstMeeting) {
    struct chainCase_t {
        const char* name;
        std::vector<wallEdgeEnds_t> edges;
        std::vector<int> order;
    };
    const chainCase_t cases[] = {
        {"none", {}, {}},
        {"a later edge before an earlier one", {{2, 3}, {1, 2}}, {1, 0}},
        {"a loop stays open where its last join left it", {{3, 1}, {1, 2}, {2, 3}}, {2, 0, 1}},
        {"a branch goes to the first chain that meets it", {{1, 2}, {2, 3}, {2, 4}, {4, 5}}, {0, 1, 2, 3}},
        {"a grown chain meets an earlier one", {{5, 6}, {1, 2}, {2, 3}, {3, 5}}, {1, 2, 3, 0}},
        {"both ends meet: the first test wins", {{1, 2}, {2, 1}}, {1, 0}},
    };
    for (const chainCase_t& c : cases) {
        EXPECT_EQ(OrderWallEdgeChains(c.edges), c.order) << c.name;
        // The literal version is held to the same written orders, so it can serve as the reference
        // for the random edges.
        EXPECT_EQ(LiteralOrder(c.edges), c.order) << c.name;
    }
}

TEST(WallChains, MatchTheLiteralRuleOnRandomEdges) {
    std::mt19937 random(7);
    for (int trial = 0; trial < 3000; trial++) {
        const int count = 1 + static_cast<int>(random() % 40);
        // Between 2 and count + 5 vertices: few make edges repeat and branch, many leave chains
        // apart. An edge may also start and end at the same vertex.
        const int vertices = 2 + static_cast<int>(random() % (count + 4));
        std::vector<wallEdgeEnds_t> edges(count);
        for (wallEdgeEnds_t& edge : edges) {
            edge.start = static_cast<int>(random() % vertices);
            edge.end = static_cast<int>(random() % vertices);
        }
        ASSERT_EQ(OrderWallEdgeChains(edges), LiteralOrder(edges)) << "trial " << trial;
    }
}

}  // namespace
