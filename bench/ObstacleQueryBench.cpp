// The avoidance search's two polygon queries against Boost.Geometry on the
// same obstacles: 64 boxes, turned at random and grown by a mover's box,
// scattered over a 1024-unit square.
//  - point: the first obstacle holding a point (ObstacleAtPoint) against
//    bounds test + boost::geometry::within over the same list;
//  - trace: the first obstacle a move enters (TraceAmongObstacles) against
//    bounds test + boost::geometry::intersection of the move with each edge
//    of the polygon, the nearest crossing kept; both over the moves that
//    start outside every obstacle (a start inside is the push-out's business).
// Both sides must give the same answers before timing; the program fails
// otherwise.
// Prints the median time ratios after the benchmark table.

#include <benchmark/benchmark.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/geometries/segment.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "game/ai/ObstacleAvoidance.h"

namespace {

namespace bg = boost::geometry;
using point_t = bg::model::d2::point_xy<double>;
using polygon_t = bg::model::polygon<point_t>;  // clockwise, closed
using box_t = bg::model::box<point_t>;
using segment_t = bg::model::segment<point_t>;

constexpr int OBSTACLES = 64;
constexpr int QUERIES = 1024;

std::vector<avoidanceObstacle_t> obstacles;
std::vector<polygon_t> polygons;
std::vector<box_t> envelopes;
std::vector<zkVec2> points;
std::vector<std::pair<zkVec2, zkVec2>> moves;  // each starting outside every obstacle

void Build() {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> place(0.0f, 1024.0f);
    std::uniform_real_distribution<float> turn(0.0f, 6.2831853f);
    const zkVec2 mover[2] = {zkVec2(-17, -17), zkVec2(17, 17)};
    for (int i = 0; i < OBSTACLES; i++) {
        const zkVec2 centre(place(random), place(random));
        const float a = turn(random);
        const zkVec2 u(std::cos(a) * 20, std::sin(a) * 20);
        const zkVec2 v(-u.y, u.x);
        avoidanceObstacle_t obstacle;
        // Clockwise seen from above.
        for (const zkVec2& corner : {centre - u - v, centre - u + v, centre + u + v, centre + u - v}) {
            obstacle.winding.AddPoint(corner);
        }
        obstacle.winding.ExpandForAxialBox(mover);
        obstacle.winding.GetBounds(obstacle.bounds);
        obstacle.entity = nullptr;
        obstacles.push_back(obstacle);
        polygon_t polygon;
        for (int j = 0; j < obstacle.winding.GetNumPoints(); j++) {
            bg::append(polygon.outer(), point_t(obstacle.winding[j].x, obstacle.winding[j].y));
        }
        bg::correct(polygon);
        polygons.push_back(polygon);
        envelopes.push_back(bg::return_envelope<box_t>(polygon));
    }
    for (int i = 0; i < QUERIES; i++) {
        points.emplace_back(place(random), place(random));
    }
    while (static_cast<int>(moves.size()) < QUERIES) {
        const zkVec2 start(place(random), place(random));
        const zkVec2 end(place(random), place(random));
        if (ObstacleAtPoint(obstacles.data(), OBSTACLES, start) == -1) {
            moves.emplace_back(start, end - start);
        }
    }
}

int BoostAtPoint(const zkVec2& p) {
    const point_t q(p.x, p.y);
    for (int i = 0; i < OBSTACLES; i++) {
        if (bg::covered_by(q, envelopes[i]) && bg::within(q, polygons[i])) {
            return i;
        }
    }
    return -1;
}

// The obstacle whose boundary the move crosses first (starting outside), -1
// for none: each edge of each polygon whose envelope the move's meets is
// crossed with the move, the nearest crossing kept. The crossings' storage
// is reused, so no query allocates.
int BoostTrace(const zkVec2& start, const zkVec2& delta) {
    static std::vector<point_t> crossings;
    const point_t a(start.x, start.y);
    const segment_t move(a, point_t(start.x + delta.x, start.y + delta.y));
    const box_t span = bg::return_envelope<box_t>(move);
    int best = -1;
    double bestDist = 1e30;
    for (int i = 0; i < OBSTACLES; i++) {
        if (!bg::intersects(span, envelopes[i])) {
            continue;
        }
        const auto& ring = polygons[i].outer();
        for (size_t e = 0; e + 1 < ring.size(); e++) {
            crossings.clear();
            bg::intersection(move, segment_t(ring[e], ring[e + 1]), crossings);
            for (const point_t& c : crossings) {
                const double d = bg::comparable_distance(a, c);
                if (d < bestDist) {
                    bestDist = d;
                    best = i;
                }
            }
        }
    }
    return best;
}

int OurTrace(const zkVec2& start, const zkVec2& delta) {
    float scale = 0.0f;
    int obstacle = -1;
    int edge = -1;
    return TraceAmongObstacles(obstacles.data(), OBSTACLES, -1, start, delta, scale, obstacle, edge) ? obstacle : -1;
}

// True when both sides give the same answer to every query.
bool Check() {
    int pointMismatches = 0;
    int traceMismatches = 0;
    int inside = 0;
    int blocked = 0;
    for (int i = 0; i < QUERIES; i++) {
        const int ours = ObstacleAtPoint(obstacles.data(), OBSTACLES, points[i]);
        inside += ours != -1 ? 1 : 0;
        pointMismatches += ours != BoostAtPoint(points[i]) ? 1 : 0;
        const auto& [start, delta] = moves[i];
        const int hit = OurTrace(start, delta);
        blocked += hit != -1 ? 1 : 0;
        traceMismatches += hit != BoostTrace(start, delta) ? 1 : 0;
    }
    std::printf("answers differ: %d of %d points (%d inside), %d of %d moves (%d blocked)\n", pointMismatches, QUERIES,
                inside, traceMismatches, QUERIES, blocked);
    return pointMismatches == 0 && traceMismatches == 0 && inside > 0 && blocked > 0;
}

void BM_ObstacleAtPoint(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ObstacleAtPoint(obstacles.data(), OBSTACLES, points[i++ % QUERIES]));
    }
}

void BM_BoostWithin(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(BoostAtPoint(points[i++ % QUERIES]));
    }
}

void BM_TraceAmongObstacles(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        const auto& [start, delta] = moves[i++ % QUERIES];
        benchmark::DoNotOptimize(OurTrace(start, delta));
    }
}

void BM_BoostSegmentIntersection(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        const auto& [start, delta] = moves[i++ % QUERIES];
        benchmark::DoNotOptimize(BoostTrace(start, delta));
    }
}

}  // namespace

BENCHMARK(BM_ObstacleAtPoint)->Apply(MediansOfRepetitions);
BENCHMARK(BM_BoostWithin)->Apply(MediansOfRepetitions);
BENCHMARK(BM_TraceAmongObstacles)->Apply(MediansOfRepetitions);
BENCHMARK(BM_BoostSegmentIntersection)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(
        argc, argv,
        [] {
            Build();
            if (!Check()) {
                std::exit(1);
            }
        },
        [](const zkBenchTimes& times) {
            times.PrintRatio("ObstacleAtPoint / Boost within", "BM_ObstacleAtPoint", "BM_BoostWithin");
            times.PrintRatio("TraceAmongObstacles / Boost intersection", "BM_TraceAmongObstacles",
                             "BM_BoostSegmentIntersection");
        });
}
