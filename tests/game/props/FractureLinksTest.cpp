// Shared edges between shards: known layouts, and the grid's lists against
// the pairwise scan on panes cut at random.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "baselib/geometry/Winding.h"
#include "game/props/FractureLinks.h"

namespace {

// Builds panes of shards in the y = 0 plane and checks which shards LinkSharedEdges joins. Small
// blocks of Quad outlines pin exact lists, while RandomPane cuts squares into irregular pieces for
// which LinkSharedEdgesPairwise supplies the expected answer, compared in ExpectSameLinks. A
// quad's edge i runs from point i to the next, so edges 0 to 3 lie at x0, z1, x1 and z0, and the
// expected edge flags follow that order.
fractureShardPoints_t Quad(float x0, float z0, float x1, float z1) {
    // Clockwise seen from -y, as the splitter leaves them.
    return {zkVec3(x0, 0, z0), zkVec3(x0, 0, z1), zkVec3(x1, 0, z1), zkVec3(x1, 0, z0)};
}

// A square of the side, cut by random lines through each piece's centre until every piece is below the area.
std::vector<fractureShardPoints_t> RandomPane(float side, float maxArea, unsigned seed) {
    std::mt19937 random(seed);
    // The seed fixes the engine's sequence, but the standard leaves the distribution's algorithm
    // to the library, so a seed may cut a different pane elsewhere; no test should expect exact
    // shards from it.
    std::uniform_real_distribution<float> angle(0.0f, 6.2831853f);
    std::vector<fractureShardPoints_t> pieces;
    std::vector<zkFixedWinding> work(1);
    const fractureShardPoints_t square = Quad(0, 0, side, side);
    work[0].numPoints = 4;
    for (int i = 0; i < 4; i++) {
        work[0].p[i] = zkVec5(square[i], zkVec2(0, 0));
    }
    while (!work.empty()) {
        zkFixedWinding piece = work.back();
        work.pop_back();
        // The limit is strict and is tested before any cut: the pane of side 50 with limit 10000
        // starts at 2500 and comes out whole, as a single shard.
        if (piece.GetArea() < maxArea) {
            fractureShardPoints_t points;
            for (int i = 0; i < piece.numPoints; i++) {
                points.push_back(piece.p[i].ToVec3());
            }
            pieces.push_back(points);
            continue;
        }
        const float a = angle(random);
        const zkVec3 normal(std::cos(a), 0.0f, std::sin(a));
        zkFixedWinding back;
        // The normal has no y part, so the cut stands upright on the pane. On a crossing, piece
        // keeps one part and back gets the other; otherwise piece returns to the stack uncut and
        // the next turn draws a new angle.
        if (piece.Split(&back, zkPlane(normal, -(normal * piece.GetCenter())), 0.1f) == PLANESIDE_CROSS) {
            work.push_back(back);
        }
        work.push_back(piece);
    }
    return pieces;
}

void ExpectSameLinks(const fractureLinks_t& grid, const fractureLinks_t& pairwise, const char* what) {
    // The loop reads both results with one index, so a difference in size has to end the helper
    // here. In a void helper this does not end the calling test.
    ASSERT_EQ(grid.neighbours.size(), pairwise.neighbours.size()) << what;
    for (size_t i = 0; i < grid.neighbours.size(); i++) {
        EXPECT_EQ(grid.neighbours[i], pairwise.neighbours[i]) << what << " shard " << i;
        EXPECT_EQ(grid.edgeShared[i], pairwise.edgeShared[i]) << what << " shard " << i;
        EXPECT_EQ(grid.touchesBorder[i], pairwise.touchesBorder[i]) << what << " shard " << i;
    }
}

TEST(FractureLinks, FourQuadsShareTheirInnerEdgesAndAllTouchTheBorder) {
    const std::vector<fractureShardPoints_t> quads = {Quad(0, 0, 10, 10), Quad(10, 0, 20, 10), Quad(0, 10, 10, 20),
                                                      Quad(10, 10, 20, 20)};
    for (const fractureLinks_t& links : {LinkSharedEdges(quads), LinkSharedEdgesPairwise(quads)}) {
        // The order inside a list counts: shard 0 meets 2 over edge 1 (z = 10) before 1 over edge
        // 2 (x = 10), while shard 3 must list 1 before 2.
        EXPECT_EQ(links.neighbours[0], (std::vector<int>{2, 1}));
        EXPECT_EQ(links.neighbours[3], (std::vector<int>{1, 2}));
        EXPECT_EQ(links.edgeShared[0], (std::vector<bool>{false, true, true, false}));
        EXPECT_EQ(links.touchesBorder, (std::vector<bool>{true, true, true, true}));
    }
}

TEST(FractureLinks, ALongEdgeMeetsEveryShorterEdgeAlongItAndAnEnclosedShardIsNoBorder) {
    // A 3 by 3 block of unit-10 squares whose right column is one tall piece.
    std::vector<fractureShardPoints_t> shards;
    for (int row = 0; row < 3; row++) {
        for (int column = 0; column < 2; column++) {
            shards.push_back(Quad(column * 10.0f, row * 10.0f, column * 10.0f + 10, row * 10.0f + 10));
        }
    }
    shards.push_back(Quad(20, 0, 30, 30));
    for (const fractureLinks_t& links : {LinkSharedEdges(shards), LinkSharedEdgesPairwise(shards)}) {
        // Shards 1, 3 and 5 are the second square of each row; the tall piece's single edge at x =
        // 20, 30 long, meets one 10-long edge of each.
        EXPECT_EQ(links.neighbours[6], (std::vector<int>{1, 3, 5}));
        EXPECT_TRUE(links.touchesBorder[6]);
    }
    // The middle of a 3 by 3 block touches no border.
    std::vector<fractureShardPoints_t> block;
    for (int row = 0; row < 3; row++) {
        for (int column = 0; column < 3; column++) {
            block.push_back(Quad(column * 10.0f, row * 10.0f, column * 10.0f + 10, row * 10.0f + 10));
        }
    }
    const fractureLinks_t links = LinkSharedEdges(block);
    EXPECT_FALSE(links.touchesBorder[4]);
    // Index 4 is row 1, column 1. The four diagonal squares touch it only at a corner and must not
    // count as neighbours.
    EXPECT_EQ(links.neighbours[4].size(), 4u);
    EXPECT_EQ(std::count(links.touchesBorder.begin(), links.touchesBorder.end(), true), 8);
}

TEST(FractureLinks, TheGridFindsWhatThePairwiseScanFindsOnRandomPanes) {
    const struct {
        float side;
        float area;
        unsigned seed;
    } panes[] = {{64, 100, 1}, {64, 200, 2}, {128, 100, 3}, {256, 400, 4}, {300, 150, 5}, {50, 10000, 6}};
    for (const auto& pane : panes) {
        const std::vector<fractureShardPoints_t> shards = RandomPane(pane.side, pane.area, pane.seed);
        ExpectSameLinks(LinkSharedEdges(shards), LinkSharedEdgesPairwise(shards), std::to_string(pane.seed).c_str());
    }
}

TEST(FractureLinks, NoShardsOrOneShardLinkNothing) {
    EXPECT_TRUE(LinkSharedEdges({}).neighbours.empty());
    const fractureLinks_t one = LinkSharedEdges({Quad(0, 0, 5, 5)});
    EXPECT_TRUE(one.neighbours[0].empty());
    EXPECT_TRUE(one.touchesBorder[0]);
}

}  // namespace
