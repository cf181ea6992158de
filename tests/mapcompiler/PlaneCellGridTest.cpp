// The point grid's ring lookups from every point meet each pair of points
// whose distance lies in the ring, as a scan of all points measures it, from
// exactly one end, and leave most others out; the cell grid's segment lookup
// meets every segment a scan finds crossing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "mapcompiler/PlaneCellGrid.h"

namespace {

TEST(PlanePointGrid, RingLookupsMeetEveryPairInTheRingOnce) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-500.0f, 1500.0f);
    std::vector<zkVec3> points;
    for (int i = 0; i < 1200; i++) {
        // Clusters of nearly equal points and a few equal ones as well as
        // scattered ones.
        const zkVec3 p = i % 4 == 0 && i > 0   ? points.back() + zkVec3(0.001f * (i % 7), -0.002f, 0)
                         : i % 97 == 0 && i > 0 ? points.back()
                                                : zkVec3(coordinate(random), coordinate(random), 0);
        points.push_back(p);
    }
    zkPlanePointGrid grid;
    grid.Build(points);
    const float rings[][2] = {{0.0f, 0.5f}, {0.0f, 40.0f}, {40.0f, 60.0f}, {100.0f, 150.0f}, {900.0f, 3000.0f}};
    for (const auto& ring : rings) {
        std::vector<std::set<int>> visited(points.size());
        size_t visitedTotal = 0;
        for (size_t a = 0; a < points.size(); a++) {
            grid.ForRingAfter(static_cast<int>(a), ring[0], ring[1], [&](int id, float x, float y) {
                EXPECT_NE(id, static_cast<int>(a));
                EXPECT_TRUE(visited[a].insert(id).second) << "point " << id << " visited twice from " << a;
                EXPECT_EQ(x, points[static_cast<size_t>(id)].x);
                EXPECT_EQ(y, points[static_cast<size_t>(id)].y);
            });
            visitedTotal += visited[a].size();
        }
        size_t inRingTotal = 0;
        for (size_t a = 0; a < points.size(); a++) {
            for (size_t b = a + 1; b < points.size(); b++) {
                const zkVec3 d = points[a] - points[b];
                const float length = std::sqrt(d.x * d.x + d.y * d.y);
                const size_t fromA = visited[a].count(static_cast<int>(b));
                const size_t fromB = visited[b].count(static_cast<int>(a));
                ASSERT_LE(fromA + fromB, 1u) << "points " << a << " and " << b << ", ring " << ring[0];
                if (length >= ring[0] && length < ring[1]) {
                    inRingTotal++;
                    ASSERT_EQ(fromA + fromB, 1u)
                        << "points " << a << " and " << b << " at " << length << ", ring " << ring[0];
                }
            }
        }
        // Only the cells that can reach the ring are read, each pair from
        // one end.
        if (ring[1] < 200.0f) {
            EXPECT_LT(visitedTotal, inRingTotal * 6 + 500) << "ring " << ring[0];
        }
    }
}

// Points listed cell by cell and built again in that order are numbered
// cell by cell: the ids a ring lookup visits are then runs of neighbours.
TEST(PlanePointGrid, PointsBuiltInCellOrderKeepTheirNumbers) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(-300.0f, 700.0f);
    std::vector<zkVec3> points;
    for (int i = 0; i < 800; i++) {
        points.emplace_back(coordinate(random), coordinate(random), 0.0f);
        if (i % 9 == 0) {
            points.push_back(points.back());  // two ids at one position
        }
    }
    zkPlanePointGrid grid;
    grid.Build(points);
    const std::vector<int> byCell = grid.IdsByCell();
    ASSERT_EQ(byCell.size(), points.size());
    std::vector<int> sorted = byCell;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 0; i < sorted.size(); i++) {
        ASSERT_EQ(sorted[i], static_cast<int>(i)) << "every id once";
    }
    std::vector<zkVec3> reordered;
    for (const int id : byCell) {
        reordered.push_back(points[static_cast<size_t>(id)]);
    }
    grid.Build(reordered);
    for (size_t i = 0; i < reordered.size(); i++) {
        ASSERT_EQ(grid.IdsByCell()[i], static_cast<int>(i));
    }
    EXPECT_NE(byCell, grid.IdsByCell());  // the first order was not already the cells'
}

}  // namespace

namespace {

double Side(const zkVec3& a, const zkVec3& b, const zkVec3& p) {
    return (static_cast<double>(b.x) - a.x) * (static_cast<double>(p.y) - a.y) -
           (static_cast<double>(b.y) - a.y) * (static_cast<double>(p.x) - a.x);
}

bool SegmentsMeet(const zkVec3& a1, const zkVec3& a2, const zkVec3& b1, const zkVec3& b2) {
    return Side(a1, a2, b1) * Side(a1, a2, b2) <= 0.0 && Side(b1, b2, a1) * Side(b1, b2, a2) <= 0.0;
}

bool BoundsMeet(const zkVec3& a1, const zkVec3& a2, const zkVec3& b1, const zkVec3& b2) {
    return std::max(a1.x, a2.x) >= std::min(b1.x, b2.x) && std::max(b1.x, b2.x) >= std::min(a1.x, a2.x) &&
           std::max(a1.y, a2.y) >= std::min(b1.y, b2.y) && std::max(b1.y, b2.y) >= std::min(a1.y, a2.y);
}

// Long and short segments, some sharing ends; each lookup must meet every
// segment it crosses or touches and none whose bounds miss its own. Far from
// the origin the coordinates' rounding steps are coarse, and the room around
// entries must still cover them.
TEST(PlaneCellGrid, SegmentLookupMeetsEveryCrossingAndNoBoundsItMisses) {
    const float origins[] = {0.0f, 200000.0f};
    for (const float origin : origins) {
        SCOPED_TRACE(origin);
        std::mt19937 random(11);
        std::uniform_real_distribution<float> coordinate(0.0f, 1000.0f);
        std::uniform_real_distribution<float> step(-60.0f, 60.0f);
        std::vector<std::pair<zkVec3, zkVec3>> segments;
        zkBounds bounds;
        bounds.Clear();
        for (int i = 0; i < 1500; i++) {
            const zkVec3 a = i % 3 == 0 && i > 0 ? segments.back().second
                                                 : zkVec3(origin + coordinate(random), origin + coordinate(random), 0);
            const zkVec3 b = i % 10 == 0 ? zkVec3(origin + coordinate(random), origin + coordinate(random), 0)
                                         : a + zkVec3(step(random), step(random), 0);
            segments.emplace_back(a, b);
            bounds.AddPoint(a);
            bounds.AddPoint(b);
        }
        zkPlaneCellGrid grid;
        grid.Init(bounds, 3000);
        for (size_t i = 0; i < segments.size(); i++) {
            grid.AddSegment(static_cast<int>(i), segments[i].first, segments[i].second);
        }
        size_t crossings = 0;
        for (size_t q = 0; q < segments.size(); q += 7) {
            const auto& [a, b] = segments[q];
            std::set<int> met;
            grid.ForSegment(a, b, [&](const zkPlaneCellGrid::entry_t& entry) {
                const auto& [c, d] = segments[static_cast<size_t>(entry.Id())];
                EXPECT_TRUE(BoundsMeet(a, b, c, d)) << "segment " << entry.Id() << " met by " << q;
                const zkVec2 ends[2] = {zkVec2(c.x, c.y), zkVec2(d.x, d.y)};
                const bool inOrder = entry.LowEnd() == ends[0] && entry.HighEnd() == ends[1];
                const bool reversed = entry.LowEnd() == ends[1] && entry.HighEnd() == ends[0];
                EXPECT_TRUE(inOrder || reversed) << "segment " << entry.Id() << " handed over with other ends";
                EXPECT_LE(entry.LowEnd().x, entry.HighEnd().x);
                met.insert(entry.Id());
                return false;
            });
            for (size_t s = 0; s < segments.size(); s++) {
                if (BoundsMeet(a, b, segments[s].first, segments[s].second) &&
                    SegmentsMeet(a, b, segments[s].first, segments[s].second)) {
                    crossings++;
                    ASSERT_EQ(met.count(static_cast<int>(s)), 1u) << "segment " << s << " crosses " << q;
                }
            }
        }
        EXPECT_GT(crossings, segments.size() / 7);  // the lookups were put to work
    }
}

// A grid laid out again, or emptied, holds only what was entered since,
// whatever its cells held before.
TEST(PlaneCellGrid, LaidOutAgainOrEmptiedItHoldsOnlyNewEntries) {
    zkBounds wide;
    wide.Clear();
    wide.AddPoint(zkVec3(0, 0, 0));
    wide.AddPoint(zkVec3(1000, 1000, 0));
    zkBounds narrow;
    narrow.Clear();
    narrow.AddPoint(zkVec3(0, 0, 0));
    narrow.AddPoint(zkVec3(100, 300, 0));
    auto metBy = [](const zkPlaneCellGrid& grid, const zkVec3& a, const zkVec3& b) {
        std::set<int> met;
        grid.ForSegment(a, b, [&met](const zkPlaneCellGrid::entry_t& entry) {
            met.insert(entry.Id());
            return false;
        });
        return met;
    };
    zkPlaneCellGrid grid;
    grid.Init(wide, 400);
    for (int i = 0; i < 50; i++) {
        grid.AddSegment(i, zkVec3(20.0f * i, 0, 0), zkVec3(20.0f * i, 1000, 0));
    }
    ASSERT_EQ(metBy(grid, zkVec3(0, 50, 0), zkVec3(1000, 50, 0)).size(), 50u);

    grid.Init(narrow, 60);
    EXPECT_TRUE(metBy(grid, zkVec3(0, 50, 0), zkVec3(100, 50, 0)).empty());
    grid.AddSegment(7, zkVec3(50, 0, 0), zkVec3(50, 300, 0));
    EXPECT_EQ(metBy(grid, zkVec3(0, 50, 0), zkVec3(100, 50, 0)), std::set<int>{7});

    grid.Init(wide, 900);
    grid.AddSegment(3, zkVec3(0, 500, 0), zkVec3(1000, 500, 0));
    EXPECT_EQ(metBy(grid, zkVec3(500, 0, 0), zkVec3(500, 1000, 0)), std::set<int>{3});
    grid.Clear();
    EXPECT_TRUE(metBy(grid, zkVec3(500, 0, 0), zkVec3(500, 1000, 0)).empty());
    EXPECT_TRUE(metBy(grid, zkVec3(0, 500, 0), zkVec3(1000, 500, 0)).empty());
}

}  // namespace
