// The point grid's ring lookup finds every point whose distance lies in the
// ring, as a scan of all points measures it, and leaves most others out.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "mapcompiler/PlaneCellGrid.h"

namespace {

TEST(PlanePointGrid, RingLookupFindsEveryPointInTheRing) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-500.0f, 1500.0f);
    std::vector<zkVec3> points;
    for (int i = 0; i < 2000; i++) {
        // Clusters of nearly equal points as well as scattered ones.
        const zkVec3 p = i % 4 == 0 && i > 0 ? points.back() + zkVec3(0.001f * (i % 7), -0.002f, 0)
                                             : zkVec3(coordinate(random), coordinate(random), 0);
        points.push_back(p);
    }
    zkPlanePointGrid grid;
    grid.Build(points);
    const float rings[][2] = {{0.0f, 0.5f}, {0.0f, 40.0f}, {40.0f, 60.0f}, {100.0f, 150.0f}, {900.0f, 3000.0f}};
    for (const auto& ring : rings) {
        size_t visitedTotal = 0;
        size_t inRingTotal = 0;
        for (size_t a = 0; a < points.size(); a += 37) {
            std::set<int> visited;
            grid.ForRing(points[a], ring[0], ring[1], [&visited](int id) { visited.insert(id); });
            for (size_t b = 0; b < points.size(); b++) {
                const zkVec3 d = points[a] - points[b];
                const float length = std::sqrt(d.x * d.x + d.y * d.y);
                if (length >= ring[0] && length < ring[1]) {
                    inRingTotal++;
                    ASSERT_EQ(visited.count(static_cast<int>(b)), 1u)
                        << "point " << b << " at " << length << " from point " << a << ", ring " << ring[0];
                }
            }
            visitedTotal += visited.size();
        }
        // Only the cells that can reach the ring are read.
        if (ring[1] < 200.0f) {
            EXPECT_LT(visitedTotal, inRingTotal * 8 + 200) << "ring " << ring[0];
        }
    }
}

}  // namespace
