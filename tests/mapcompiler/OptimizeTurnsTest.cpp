// The group optimiser's 2D tests: which segments cross, and the shortcuts
// that answer a proper triangle and its mirror from one set of turns give
// what testing each triangle by itself gives, also for nearly flat ones.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "mapcompiler/OptimizeTurns.h"

namespace {

struct crossCase_t {
    const char* what;
    optPoint_t a1, a2, b1, b2;
    bool cross;
};

TEST(OptimizeTurns, SegmentsCrossWhenTheyMeetAnywhereButAtASharedEnd) {
    // A common end excuses a pair in these cases only where they touch nowhere else: (0,0)-(4,0)
    // and (4,0)-(6,0) do not cross, while a segment paired with itself shares both ends and does.
    // An end touching the other's middle counts too, as (2,0) does on (0,0)-(4,0).
    const crossCase_t cases[] = {
        {"proper crossing", {0, 0}, {4, 4}, {0, 4}, {4, 0}, true},
        {"shared end", {0, 0}, {4, 4}, {4, 4}, {8, 0}, false},
        {"end inside the other", {0, 0}, {4, 0}, {2, 0}, {2, 3}, true},
        {"parallel apart", {0, 0}, {4, 0}, {0, 1}, {4, 1}, false},
        {"collinear overlapping", {0, 0}, {4, 0}, {2, 0}, {6, 0}, true},
        {"collinear end to end", {0, 0}, {4, 0}, {4, 0}, {6, 0}, false},
        {"collinear apart", {0, 0}, {1, 0}, {2, 0}, {3, 0}, false},
        {"same segment", {0, 0}, {4, 1}, {0, 0}, {4, 1}, true},
        {"lines cross beyond the ends", {0, 0}, {1, 1}, {3, 0}, {4, -1}, false},
    };
    for (const crossCase_t& c : cases) {
        // Neither which segment comes first nor which end does may matter.
        EXPECT_EQ(EdgesCross(c.a1, c.a2, c.b1, c.b2), c.cross) << c.what;
        EXPECT_EQ(EdgesCross(c.b1, c.b2, c.a1, c.a2), c.cross) << c.what << ", swapped";
        EXPECT_EQ(EdgesCross(c.a2, c.a1, c.b2, c.b1), c.cross) << c.what << ", ends reversed";
    }
}

// Points on a coarse lattice (many exactly flat triples) and points strewn
// within rounding of one line (rounded turns that disagree in sign).
std::vector<optPoint_t> AwkwardPoints(std::mt19937& random) {
    std::vector<optPoint_t> points;
    // Seven values each way give 49 places for 40 points. Multiples of 16 up to 48 are exact in a
    // float, and so are their differences and products, so a flat triple here gives a turn of
    // exactly zero.
    std::uniform_int_distribution<int> lattice(-3, 3);
    for (int i = 0; i < 40; i++) {
        points.push_back({static_cast<float>(lattice(random)) * 16.0f, static_cast<float>(lattice(random)) * 16.0f});
    }
    std::uniform_real_distribution<float> along(-500.0f, 500.0f);
    std::uniform_int_distribution<int> ulps(-3, 3);
    for (int i = 0; i < 40; i++) {
        const float t = along(random);
        float y = 0.37f * t + 1000.0f;
        // k counts towards zero from either sign, one float step a turn: -2 lowers y twice, 3
        // raises it three times. On this line y stays between about 815 and 1185, so the targets
        // of 1e9 either way only set the direction.
        for (int k = ulps(random); k != 0; k += k > 0 ? -1 : 1) {
            y = std::nextafter(y, k > 0 ? 1e9f : -1e9f);
        }
        points.push_back({t, y});
    }
    return points;
}

TEST(OptimizeTurns, ProperSideMatchesTestingEachTriangleAlone) {
    std::mt19937 random(11);
    const std::vector<optPoint_t> points = AwkwardPoints(random);
    std::uniform_int_distribution<size_t> pick(0, points.size() - 1);
    int flatOrUnsure = 0;
    for (int trial = 0; trial < 20000; trial++) {
        // The three picks are independent, so a triple may mix lattice and line points or repeat a
        // point.
        const optPoint_t& p = points[pick(random)];
        const optPoint_t& l1 = points[pick(random)];
        const optPoint_t& l2 = points[pick(random)];
        // Swapping the last two corners mirrors the triangle. 1 means l1, l2, p is valid as
        // listed, -1 that only its mirror is, and 0 that neither is.
        const int expected = IsTriangleValid(l1, l2, p) ? 1 : IsTriangleValid(l1, p, l2) ? -1 : 0;
        ASSERT_EQ(ProperSide(p, l1, l2), expected) << "trial " << trial;
        flatOrUnsure += expected == 0 ? 1 : 0;
    }
    EXPECT_GT(flatOrUnsure, 100);  // the awkward cases were met
}

// Fill is handed these directly and reads each position through the member name, so renaming it
// breaks the build.
struct spoke_t {
    optPoint_t at;
};

TEST(OptimizeTurns, TurnTableHoldsEveryProperTriangleAndEveryEdgeBetween) {
    std::mt19937 random(5);
    const std::vector<optPoint_t> points = AwkwardPoints(random);
    std::uniform_int_distribution<size_t> pick(0, points.size() - 1);
    std::uniform_int_distribution<int> spokeCount(2, 70);  // past one 64-bit word
    // One table serves all the fans, so a short fan filled after a long one also shows that no old
    // turns remain.
    turnTable_t turns;
    for (int fan = 0; fan < 60; fan++) {
        const optPoint_t o = points[pick(random)];
        std::vector<spoke_t> spokes(static_cast<size_t>(spokeCount(random)));
        for (spoke_t& spoke : spokes) {
            spoke.at = points[pick(random)];
        }
        turns.Fill(o, spokes);
        const size_t n = spokes.size();
        for (size_t s = 0; s < n; s++) {
            for (size_t t = 0; t < n; t++) {
                ASSERT_EQ(turns.Valid(s, t), IsTriangleValid(o, spokes[s].at, spokes[t].at))
                    << "fan " << fan << " pair " << s << ", " << t;
                // The slow answer: some spoke m makes a valid triangle both from s to m and from m
                // to t. Whether s to t is itself valid is not asked, and m runs over s and t as
                // well.
                bool between = false;
                for (size_t m = 0; m < n; m++) {
                    between = between || (IsTriangleValid(o, spokes[s].at, spokes[m].at) &&
                                          IsTriangleValid(o, spokes[m].at, spokes[t].at));
                }
                ASSERT_EQ(turns.EdgeBetween(s, t), between) << "fan " << fan << " pair " << s << ", " << t;
            }
        }
    }
}

}  // namespace
