// Telling the sides of the optimiser's kept edges: a piece of a source edge
// against the source triangles, and unsure or disputed sides settled along
// the boundary of the region they face.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "baselib/geometry/Bounds.h"
#include "mapcompiler/OptimizeOutside.h"
#include "mapcompiler/PlaneCellGrid.h"

namespace {

// A square of two triangles (0..64) and a triangle apart (100..164), all
// anticlockwise, in their grid.
class SourcePiecesTest : public testing::Test {
protected:
    void SetUp() override {
        corners = {{0, 0, 0},   {64, 0, 0},  {64, 64, 0},  // lower right half of the square
                   {0, 0, 0},   {64, 64, 0}, {0, 64, 0},   // upper left half
                   {100, 0, 0}, {164, 0, 0}, {100, 64, 0}};
        zkBounds bounds;
        bounds.Clear();
        for (const zkVec3& c : corners) {
            bounds.AddPoint(c);
        }
        grid.Init(bounds, 3);
        for (int t = 0; t < 3; t++) {
            zkBounds box;
            box.Clear();
            for (int i = 0; i < 3; i++) {
                box.AddPoint(corners[static_cast<size_t>(t * 3 + i)]);
            }
            grid.AddBox(t, box.min, box.max);
        }
    }

    std::vector<zkVec3> corners;
    zkPlaneCellGrid grid;
};

TEST_F(SourcePiecesTest, ASideIsOutsideOnlyWhereNoTriangleCoversIt) {
    struct pieceCase_t {
        const char* what;
        zkVec3 a;
        zkVec3 b;
        uint8_t outside;
        uint8_t unsure;
    };
    const pieceCase_t cases[] = {
        {"the square's shared diagonal", {0, 0, 0}, {64, 64, 0}, 0, 0},
        {"the square's lower side, square on its left", {0, 0, 0}, {64, 0, 0}, SIDE_RIGHT, 0},
        {"the same side walked back", {64, 0, 0}, {0, 0, 0}, SIDE_LEFT, 0},
        {"part of the lower side", {16, 0, 0}, {48, 0, 0}, SIDE_RIGHT, 0},
        {"the square's left side, walked down", {0, 64, 0}, {0, 0, 0}, SIDE_RIGHT, 0},
        {"between the shapes", {70, 10, 0}, {90, 10, 0}, BOTH_SIDES, 0},
        {"inside the lone triangle", {110, 10, 0}, {120, 20, 0}, 0, 0},
        {"the lone triangle's long side", {164, 0, 0}, {100, 64, 0}, SIDE_RIGHT, 0},
        {"too short to have a way", {20, 0, 0}, {20.00001f, 0, 0}, 0, BOTH_SIDES},
    };
    for (const pieceCase_t& c : cases) {
        SCOPED_TRACE(c.what);
        const zkEdgeSides sides = SourcePieceSides(c.a, c.b, corners, grid);
        EXPECT_EQ(sides.outside, c.outside);
        EXPECT_EQ(sides.unsure, c.unsure);
    }
}

// A piece whose middle lies within rounding of a side it does not run along
// cannot be told.
TEST_F(SourcePiecesTest, AMiddleWithinRoundingOfAnotherSideIsUnsure) {
    const zkEdgeSides sides = SourcePieceSides({64.00001f, 10, 0}, {64.00001f, 30, 0}, corners, grid);
    EXPECT_EQ(sides.unsure, 0) << "running along the square's right side is told";
    EXPECT_EQ(sides.outside, SIDE_RIGHT);
    const zkEdgeSides across = SourcePieceSides({40, 24.00001f, 0}, {88, 24.00001f, 0}, corners, grid);
    EXPECT_EQ(across.unsure, BOTH_SIDES) << "its middle lies on the square's side, which it crosses";
}

// Points 0..3 a square anticlockwise, 4 its centre; edges are the square's
// sides (its inside on their left) and spokes from the centre.
struct plane_t {
    std::vector<zkVec3> points{{0, 0, 0}, {64, 0, 0}, {64, 64, 0}, {0, 64, 0}, {32, 32, 0}};
    std::vector<std::pair<int, int>> edges;
    std::vector<zkEdgeSides> sides;

    void Add(int a, int b, zkEdgeSides known) {
        edges.emplace_back(a, b);
        sides.push_back(known);
    }
};

constexpr zkEdgeSides OUTER_SIDE = {SIDE_RIGHT, 0};
constexpr zkEdgeSides NOT_KNOWN = {0, BOTH_SIDES};

// The square's sides, told or not as given, and four unsure spokes.
plane_t SquareWithSpokes(zkEdgeSides firstSide, zkEdgeSides secondSide) {
    plane_t plane;
    plane.Add(0, 1, firstSide);
    plane.Add(1, 2, secondSide);
    plane.Add(2, 3, OUTER_SIDE);
    plane.Add(3, 0, OUTER_SIDE);
    for (int corner = 0; corner < 4; corner++) {
        plane.Add(4, corner, NOT_KNOWN);
    }
    return plane;
}

struct judgeLog_t {
    std::vector<zkVec3> asked;
    bool answer = true;

    zkPointCovered Judge() {
        return [this](const zkVec3& p) {
            asked.push_back(p);
            return answer;
        };
    }
};

TEST(SettleSides, UnsureSidesTakeWhatTheirBoundaryTells) {
    plane_t plane = SquareWithSpokes({0, SIDE_RIGHT}, OUTER_SIDE);
    judgeLog_t judge;
    ASSERT_TRUE(SettleSidesAlongBoundaries(plane.points, plane.edges, plane.sides, judge.Judge()));
    EXPECT_TRUE(judge.asked.empty()) << "every boundary has a sure side";
    EXPECT_EQ(plane.sides[0].outside, SIDE_RIGHT) << "the unsure side's outer side, from the other outer sides";
    EXPECT_EQ(plane.sides[0].unsure, 0);
    for (size_t spoke = 4; spoke < 8; spoke++) {
        SCOPED_TRACE(spoke);
        EXPECT_EQ(plane.sides[spoke].outside, 0) << "spokes lie inside, from the square's inner sides";
        EXPECT_EQ(plane.sides[spoke].unsure, 0);
    }
}

// The triangle 0-1-4 is told inside by one side and outside by another: it
// has no other boundary, so it is judged at its middle.
TEST(SettleSides, ADisputedRegionOfItsOwnIsJudgedAtItsMiddle) {
    for (const bool covered : {true, false}) {
        SCOPED_TRACE(covered);
        plane_t plane = SquareWithSpokes({BOTH_SIDES, 0}, OUTER_SIDE);
        plane.sides[4] = {0, 0};  // spoke 4-0 says its left (the triangle 0-1-4 side) is inside
        judgeLog_t judge;
        judge.answer = covered;
        ASSERT_TRUE(SettleSidesAlongBoundaries(plane.points, plane.edges, plane.sides, judge.Judge()));
        ASSERT_EQ(judge.asked.size(), 1u);
        EXPECT_FLOAT_EQ(judge.asked[0].x, 32.0f);
        EXPECT_FLOAT_EQ(judge.asked[0].y, 32.0f / 3.0f);
        EXPECT_EQ(plane.sides[0].outside, covered ? SIDE_RIGHT : BOTH_SIDES);
    }
}

TEST(SettleSides, ARegionThatCannotBeSettledLeavesEverySideAsItWas) {
    struct failCase_t {
        const char* what;
        plane_t plane;
    };
    std::vector<failCase_t> cases;
    {
        // The square's outer boundary (clockwise) is told nowhere.
        plane_t plane = SquareWithSpokes(NOT_KNOWN, NOT_KNOWN);
        plane.sides[2] = NOT_KNOWN;
        plane.sides[3] = NOT_KNOWN;
        cases.push_back({"an outer boundary told nowhere", plane});
    }
    {
        // A square with a triangle inside and no spokes: the region between
        // them is disputed and has the triangle's boundary as well.
        plane_t plane;
        plane.points = {{0, 0, 0}, {64, 0, 0}, {64, 64, 0}, {0, 64, 0}, {20, 20, 0}, {40, 20, 0}, {30, 40, 0}};
        plane.Add(0, 1, {BOTH_SIDES, 0});
        plane.Add(1, 2, OUTER_SIDE);
        plane.Add(2, 3, OUTER_SIDE);
        plane.Add(3, 0, OUTER_SIDE);
        plane.Add(4, 5, {SIDE_LEFT, 0});
        plane.Add(5, 6, {SIDE_LEFT, 0});
        plane.Add(6, 4, {SIDE_LEFT, 0});
        cases.push_back({"a disputed region around a hole", plane});
    }
    for (failCase_t& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<zkEdgeSides> before = c.plane.sides;
        judgeLog_t judge;
        EXPECT_FALSE(SettleSidesAlongBoundaries(c.plane.points, c.plane.edges, c.plane.sides, judge.Judge()));
        for (size_t e = 0; e < before.size(); e++) {
            EXPECT_EQ(c.plane.sides[e].outside, before[e].outside);
            EXPECT_EQ(c.plane.sides[e].unsure, before[e].unsure);
        }
    }
}

}  // namespace
