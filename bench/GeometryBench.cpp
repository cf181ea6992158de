// Absolute cost per call of the winding clip and split and of the frustum
// tests against boxes, on fixed fixtures. These are baselines for later
// changes (no other library does the same job), so no ratio is printed.
//
// Winding fixtures: a 16-sided polygon cut through the middle by a slanted
// plane (every call does real work) and a 64-sided one. The in-place
// operations start each call from a fresh copy; BM_FixedWindingCopy measures
// that copy alone so it can be subtracted.
// Frustum fixtures: one view frustum and 64 seeded boxes around its view
// (inside, straddling side planes, outside), visited in turn.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "baselib/core/Lib.h"
#include "baselib/geometry/Box.h"
#include "baselib/geometry/Frustum.h"
#include "baselib/geometry/Winding.h"
#include "tests/support/TestHost.h"
#include "bench/support/BenchSupport.h"

namespace {

constexpr int BOX_COUNT = 64;
const zkPlane CUT_PLANE(0.6f, 0.8f, 0.0f, -3.0f);

void RegularPolygon(zkWinding& w, int n, float radius) {
    w.Reallocate(n, false);
    for (int i = 0; i < n; i++) {
        const double a = -2.0 * M_PI * i / n;
        w.p[i] = zkVec5(float(radius * std::cos(a)), float(radius * std::sin(a)), 0.0f, float(i), 0.0f);
    }
    w.numPoints = n;
}

const zkFixedWinding& Polygon(int n) {
    static zkFixedWinding polygons[MAX_POINTS_ON_WINDING + 1];
    if (polygons[n].numPoints == 0) {
        RegularPolygon(polygons[n], n, 100.0f);
    }
    return polygons[n];
}

zkFrustum ViewFrustum() {
    zkFrustum f;
    f.origin = zkVec3(10, -20, 5);
    f.axis = zkMat3(0.8f, 0.6f, 0.0f, -0.6f, 0.8f, 0.0f, 0.0f, 0.0f, 1.0f);
    f.nearDist = 4.0f;
    f.farDist = 2000.0f;
    f.farLeft = 1600.0f;
    f.farUp = 1200.0f;
    f.invFarDist = 1.0f / f.farDist;
    return f;
}

// Random rotation rows from a normalised quaternion.
zkMat3 RandomAxis(std::mt19937& random) {
    std::normal_distribution<float> normal;
    float x = normal(random), y = normal(random), z = normal(random), w = normal(random);
    const float len = std::sqrt(x * x + y * y + z * z + w * w);
    x /= len, y /= len, z /= len, w /= len;
    return zkMat3(1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y), 2 * (x * y + w * z),
                  1 - 2 * (x * x + z * z), 2 * (y * z - w * x), 2 * (x * z - w * y), 2 * (y * z + w * x),
                  1 - 2 * (x * x + y * y));
}

const std::vector<zkBox>& Boxes() {
    static std::vector<zkBox> boxes;
    if (boxes.empty()) {
        std::mt19937 random(20240612u);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        const zkFrustum f = ViewFrustum();
        for (int i = 0; i < BOX_COUNT; i++) {
            const float depth = 50.0f + 900.0f * (unit(random) + 1.0f);
            const zkVec3 local(depth, 1.3f * unit(random) * depth * 0.8f, 1.3f * unit(random) * depth * 0.6f);
            const zkVec3 center = f.origin + local * f.axis;
            const zkVec3 extents(20 + 80 * (unit(random) + 1), 20 + 80 * (unit(random) + 1), 20 + 80 * (unit(random) + 1));
            boxes.emplace_back(center, extents, RandomAxis(random));
        }
    }
    return boxes;
}

// --- windings ---

void BM_FixedWindingCopy(benchmark::State& state) {
    const zkFixedWinding& source = Polygon(int(state.range(0)));
    zkFixedWinding w;
    for (auto _ : state) {
        w = source;
        benchmark::DoNotOptimize(w.p);
    }
}

void BM_FixedWindingClipInPlace(benchmark::State& state) {
    const zkFixedWinding& source = Polygon(int(state.range(0)));
    zkFixedWinding w;
    for (auto _ : state) {
        w = source;
        benchmark::DoNotOptimize(w.ClipInPlace(CUT_PLANE, 0.1f, false));
    }
}

void BM_FixedWindingSplit(benchmark::State& state) {
    const zkFixedWinding& source = Polygon(int(state.range(0)));
    zkFixedWinding w, back;
    for (auto _ : state) {
        w = source;
        benchmark::DoNotOptimize(w.Split(&back, CUT_PLANE, 0.1f));
    }
}

// Split into two new heap windings, freed again: the allocations are part
// of what the operation costs its callers.
void BM_WindingSplit(benchmark::State& state) {
    zkWinding source;
    RegularPolygon(source, int(state.range(0)), 100.0f);
    for (auto _ : state) {
        zkWinding* front;
        zkWinding* back;
        benchmark::DoNotOptimize(source.Split(CUT_PLANE, 0.1f, &front, &back));
        delete front;
        delete back;
    }
}

// --- frustum against boxes ---

template <typename Op>
void RunOverBoxes(benchmark::State& state, Op op) {
    const std::vector<zkBox>& boxes = Boxes();
    int i = 0;
    for (auto _ : state) {
        op(boxes[i]);
        i = (i + 1) & (BOX_COUNT - 1);
    }
}

void BM_FrustumProjectBox(benchmark::State& state) {
    const zkFrustum f = ViewFrustum();
    zkBounds projection;
    RunOverBoxes(state, [&](const zkBox& box) {
        benchmark::DoNotOptimize(f.ProjectBox(box, projection));
        benchmark::ClobberMemory();
    });
}

void BM_FrustumFromBoxProjection(benchmark::State& state) {
    const zkVec3 light(-300, 200, 400);
    zkFrustum f;
    RunOverBoxes(state, [&](const zkBox& box) {
        benchmark::DoNotOptimize(f.FromBoxProjection(box, light, 4000.0f));
        benchmark::ClobberMemory();
    });
}

void BM_FrustumFitFarToBox(benchmark::State& state) {
    const zkFrustum view = ViewFrustum();
    RunOverBoxes(state, [&](const zkBox& box) {
        zkFrustum f = view;
        benchmark::DoNotOptimize(f.FitFarToBox(box));
        benchmark::DoNotOptimize(f.farDist);
    });
}

void BM_FrustumClipRaysToBox(benchmark::State& state) {
    const zkFrustum f = ViewFrustum();
    float fractions[4];
    int planes[4];
    RunOverBoxes(state, [&](const zkBox& box) {
        f.ClipRaysToBox(box, fractions, planes);
        benchmark::DoNotOptimize(fractions);
        benchmark::ClobberMemory();
    });
}

// The renderer's shadow case: a light frustum around each box, clipped by
// the box, projected into the view.
void BM_FrustumProjectClippedFrustum(benchmark::State& state) {
    const zkFrustum view = ViewFrustum();
    const zkVec3 light(-300, 200, 400);
    std::vector<zkFrustum> lights;
    for (const zkBox& box : Boxes()) {
        zkFrustum f;
        if (!f.FromBoxProjection(box, light, 4000.0f)) {
            f = view;
        }
        lights.push_back(f);
    }
    const std::vector<zkBox>& boxes = Boxes();
    zkBounds projection;
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(view.ProjectClippedFrustum(lights[i], boxes[i], projection));
        benchmark::ClobberMemory();
        i = (i + 1) & (BOX_COUNT - 1);
    }
}

void BM_FrustumPlaneSide(benchmark::State& state) {
    const zkFrustum f = ViewFrustum();
    RunOverBoxes(state, [&](const zkBox& box) {
        const zkPlane plane(box.axis[0], -(box.axis[0] * box.center));
        benchmark::DoNotOptimize(f.PlaneSide(plane, 0.0f));
    });
}

void BM_FrustumTouchesFrustum(benchmark::State& state) {
    const zkFrustum view = ViewFrustum();
    const zkVec3 light(-300, 200, 400);
    std::vector<zkFrustum> lights;
    for (const zkBox& box : Boxes()) {
        zkFrustum f;
        if (f.FromBoxProjection(box, light, 4000.0f)) {
            lights.push_back(f);
        }
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(view.TouchesFrustum(lights[i]));
        i = i + 1 == lights.size() ? 0 : i + 1;
    }
}

}  // namespace

BENCHMARK(BM_FixedWindingCopy)->Arg(16)->Arg(64);
BENCHMARK(BM_FixedWindingClipInPlace)->Arg(16)->Arg(64);
BENCHMARK(BM_FixedWindingSplit)->Arg(16)->Arg(64);
BENCHMARK(BM_WindingSplit)->Arg(16)->Arg(64);
BENCHMARK(BM_FrustumProjectBox);
BENCHMARK(BM_FrustumFromBoxProjection);
BENCHMARK(BM_FrustumFitFarToBox);
BENCHMARK(BM_FrustumClipRaysToBox);
BENCHMARK(BM_FrustumProjectClippedFrustum);
BENCHMARK(BM_FrustumPlaneSide);
BENCHMARK(BM_FrustumTouchesFrustum);

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, nullptr, nullptr);
}
