// Arc length along a path curve and its inverse, against GSL's Romberg
// integrator (gsl_integration_romberg, libgsl-dev) doing the same work:
//  - the length of a 64-knot Catmull-Rom path, segment by segment, each with
//    five Romberg levels (17 speed samples);
//  - 64 distances turned back into curve times: the proportional guess in the
//    segment, then Newton steps until the length is within 0.1 units. Ours is
//    measured twice: the path entity's fresh sums and the mover's path, which
//    keeps the segment prefixes; GSL's side likewise, fresh and kept.
// GSL integrates the same speed function in double precision. Before timing,
// every answer must agree to 1e-4 (relative); the program fails otherwise.
// Prints the median time ratios (ours / GSL) after the benchmark table.

#include <benchmark/benchmark.h>

#include <gsl/gsl_errno.h>
#include <gsl/gsl_integration.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "baselib/math/Curve.h"
#include "bench/support/BenchSupport.h"
#include "game/movers/SplinePath.h"
#include "game/physics/motion/SplineArcLength.h"

namespace {

constexpr int KNOTS = 64;
constexpr float KNOT_SPACING_MS = 100.0f;
constexpr int DISTANCES = 64;
constexpr size_t ROMBERG_LEVELS = 5;
constexpr double LENGTH_TOLERANCE = 0.1;
constexpr int MAX_NEWTON_STEPS = 32;
constexpr double AGREEMENT = 1e-4;

// A wavy path through 3D, built as entities build theirs (100 ms between knots, clamped ends).
zkCurve_CatmullRomSpline<zkVec3> MakePath() {
    zkCurve_CatmullRomSpline<zkVec3> path;
    path.SetBoundaryMode(1);
    for (int i = 0; i < KNOTS; i++) {
        const float f = static_cast<float>(i);
        path.InsertKey(f * KNOT_SPACING_MS,
                       zkVec3(f * 48.0f, 96.0f * std::sin(f * 0.7f), 24.0f * std::cos(f * 1.3f)));
    }
    return path;
}

// Made on first use, once the base library has started.
const zkCurve_CatmullRomSpline<zkVec3>& Path() {
    static const zkCurve_CatmullRomSpline<zkVec3> path = MakePath();
    return path;
}

double SpeedAt(double time, void* curve) {
    return static_cast<const zkCurve_Spline<zkVec3>*>(curve)->FirstDerivativeAt(static_cast<float>(time)).Length();
}

// GSL's Romberg over [a, b] with exactly five levels: no tolerance can stop it earlier.
class GslLength {
public:
    GslLength() : workspace(gsl_integration_romberg_alloc(ROMBERG_LEVELS)) {
        speed.function = SpeedAt;
        speed.params = const_cast<zkCurve_CatmullRomSpline<zkVec3>*>(&Path());
    }
    ~GslLength() { gsl_integration_romberg_free(workspace); }
    GslLength(const GslLength&) = delete;
    GslLength& operator=(const GslLength&) = delete;

    double Segment(double a, double b) {
        double result = 0.0;
        size_t evaluations = 0;
        gsl_integration_romberg(&speed, a, b, 0.0, 0.0, &result, &evaluations, workspace);
        return result;
    }

    double Total() {
        double length = 0.0;
        for (int i = 0; i + 1 < KNOTS; i++) {
            length += Segment(Path().GetKeyTime(i), Path().GetKeyTime(i + 1));
        }
        return length;
    }

    // The same search as ours: whole segments first, then Newton steps in the segment found.
    double TimeForLength(double length) {
        if (length <= 0.0) {
            return Path().GetKeyTime(0);
        }
        double before = 0.0;
        double segmentLength = 0.0;
        int segment = 0;
        for (; segment < KNOTS - 1; segment++) {
            segmentLength = Segment(Path().GetKeyTime(segment), Path().GetKeyTime(segment + 1));
            if (before + segmentLength > length) {
                break;
            }
            before += segmentLength;
        }
        return TimeInSegment(segment, length - before, segmentLength);
    }

    // As TimeForLength, with the lengths up to each knot worked out once and
    // kept, as the mover's path keeps them.
    double TimeForLengthKeptPrefixes(double length) {
        if (length <= 0.0) {
            return Path().GetKeyTime(0);
        }
        if (prefixes.empty()) {
            prefixes.push_back(0.0);
            for (int i = 0; i + 1 < KNOTS; i++) {
                prefixes.push_back(prefixes.back() + Segment(Path().GetKeyTime(i), Path().GetKeyTime(i + 1)));
            }
        }
        const auto above = std::upper_bound(prefixes.begin(), prefixes.end(), length);
        const int segment = static_cast<int>(above - prefixes.begin()) - 1;
        if (segment >= KNOTS - 1) {
            return Path().GetKeyTime(KNOTS - 1);
        }
        return TimeInSegment(segment, length - prefixes[segment], prefixes[segment + 1] - prefixes[segment]);
    }

private:
    // The proportional guess in the segment, then Newton steps.
    double TimeInSegment(int segment, double lengthInSegment, double segmentLength) {
        if (segment >= KNOTS - 1) {
            return Path().GetKeyTime(KNOTS - 1);
        }
        const double start = Path().GetKeyTime(segment);
        double t = (Path().GetKeyTime(segment + 1) - start) * lengthInSegment / segmentLength;
        for (int step = 0; step < MAX_NEWTON_STEPS; step++) {
            const double diff = Segment(start, start + t) - lengthInSegment;
            if (std::fabs(diff) <= LENGTH_TOLERANCE) {
                break;
            }
            const double v = SpeedAt(start + t, speed.params);
            if (v == 0.0) {
                break;
            }
            t -= diff / v;
        }
        return start + t;
    }

    gsl_function speed{};
    gsl_integration_romberg_workspace* workspace;
    std::vector<double> prefixes;
};

std::vector<float> Distances() {
    const float total = zkSplinePath::LengthForTime(Path(), Path().GetKeyTime(KNOTS - 1));
    std::vector<float> distances;
    for (int i = 0; i < DISTANCES; i++) {
        distances.push_back(total * (static_cast<float>(i) + 0.5f) / DISTANCES);
    }
    return distances;
}

bool Agree(double ours, double theirs) {
    return std::fabs(ours - theirs) <= AGREEMENT * std::max(1.0, std::fabs(theirs));
}

// Every answer of ours against GSL's; false (with the first difference printed) when one differs.
bool AnswersAgree() {
    GslLength gsl;
    const float ours = zkSplinePath::LengthForTime(Path(), Path().GetKeyTime(KNOTS - 1));
    const double theirs = gsl.Total();
    std::printf("path length: ours %.6f, GSL %.6f\n", ours, theirs);
    if (!Agree(ours, theirs)) {
        std::printf("the path lengths differ\n");
        return false;
    }
    zkSplineArcLength moverPath;
    for (const float distance : Distances()) {
        const float fresh = zkSplinePath::TimeForLength(Path(), distance);
        const float kept = moverPath.TimeForLength(Path(), distance);
        const double reference = gsl.TimeForLength(distance);
        const double keptReference = gsl.TimeForLengthKeptPrefixes(distance);
        if (!Agree(fresh, reference) || !Agree(kept, reference) || !Agree(keptReference, reference)) {
            std::printf("time for length %.3f: ours %.6f / %.6f, GSL %.6f / %.6f\n", distance, fresh, kept, reference,
                        keptReference);
            return false;
        }
    }
    return true;
}

void BM_PathLength_Ours(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(zkSplinePath::LengthForTime(Path(), Path().GetKeyTime(KNOTS - 1)));
    }
}

void BM_PathLength_Gsl(benchmark::State& state) {
    GslLength gsl;
    for (auto _ : state) {
        benchmark::DoNotOptimize(gsl.Total());
    }
}

void BM_TimeForLength_Ours(benchmark::State& state) {
    const std::vector<float> distances = Distances();
    for (auto _ : state) {
        for (const float distance : distances) {
            benchmark::DoNotOptimize(zkSplinePath::TimeForLength(Path(), distance));
        }
    }
}

void BM_TimeForLength_OursKeptPrefixes(benchmark::State& state) {
    const std::vector<float> distances = Distances();
    zkSplineArcLength moverPath;
    for (auto _ : state) {
        for (const float distance : distances) {
            benchmark::DoNotOptimize(moverPath.TimeForLength(Path(), distance));
        }
    }
}

void BM_TimeForLength_Gsl(benchmark::State& state) {
    const std::vector<float> distances = Distances();
    GslLength gsl;
    for (auto _ : state) {
        for (const float distance : distances) {
            benchmark::DoNotOptimize(gsl.TimeForLength(distance));
        }
    }
}

void BM_TimeForLength_GslKeptPrefixes(benchmark::State& state) {
    const std::vector<float> distances = Distances();
    GslLength gsl;
    for (auto _ : state) {
        for (const float distance : distances) {
            benchmark::DoNotOptimize(gsl.TimeForLengthKeptPrefixes(distance));
        }
    }
}

}  // namespace

BENCHMARK(BM_PathLength_Ours)->Apply(MediansOfRepetitions);
BENCHMARK(BM_PathLength_Gsl)->Apply(MediansOfRepetitions);
BENCHMARK(BM_TimeForLength_Ours)->Apply(MediansOfRepetitions);
BENCHMARK(BM_TimeForLength_OursKeptPrefixes)->Apply(MediansOfRepetitions);
BENCHMARK(BM_TimeForLength_Gsl)->Apply(MediansOfRepetitions);
BENCHMARK(BM_TimeForLength_GslKeptPrefixes)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    // Five levels never meet a zero tolerance: GSL's "too many iterations" is the expected end, not a fault.
    gsl_set_error_handler_off();
    const auto checkAnswers = [] {
        if (!AnswersAgree()) {
            std::exit(1);
        }
    };
    return RunBenchmarks(argc, argv, checkAnswers, [](const zkBenchTimes& times) {
        times.PrintRatio("path length (ours / GSL)", "BM_PathLength_Ours", "BM_PathLength_Gsl");
        times.PrintRatio("length to time (ours / GSL)", "BM_TimeForLength_Ours", "BM_TimeForLength_Gsl");
        times.PrintRatio("length to time, kept prefixes (ours / GSL)", "BM_TimeForLength_OursKeptPrefixes",
                         "BM_TimeForLength_GslKeptPrefixes");
    });
}
