// The camera interpolator of the game's player, timed (no packaged library
// smooths a first-person view through gravity changes; glm is not installed
// here, so the rotation blend is checked against a plain quaternion slerp):
//  - BM_Evaluate/32 and /16: one frame of Evaluate for every player of a
//    full server, each in the middle of a position, rotation and eye-height
//    blend (a wall-walk turn while stepping up), at 32 and 16 players;
//  - BM_SlerpOurs and BM_SlerpPlain: one rotation blend by the engine's
//    quaternion slerp and by the textbook formula written here.
// Prints the medians, the full-to-half ratio (about 2 when the cost grows
// linearly with the players) and the largest difference of the two slerps.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/support/BenchCVar.h"
#include "bench/support/BenchSupport.h"
#include "baselib/math/Angles.h"
#include "baselib/math/Quat.h"
#include "game/GameCVars.h"
#include "game/specific/player/CameraInterpolator.h"
#include "tests/game/GameBinding.h"

namespace {

constexpr int FULL_PLAYERS = 32;
constexpr float FRAME_SECONDS = 0.016f;
constexpr float RATE = 1.5f;
constexpr int ORIENTATIONS = 64;

// Interpolators that never settle: each is put back into a fresh blend when it arrives.
struct Players {
    explicit Players(int count) {
        for (int i = 0; i < count; i++) {
            cameras.push_back(std::make_unique<wqCameraInterpolator>());
            Restart(*cameras.back(), i);
        }
    }

    static void Restart(wqCameraInterpolator& camera, int i) {
        const zkVec3 origin(static_cast<float>(i) * 64.0f, 0.0f, 0.0f);
        camera.SetInterpolationTypeAndRate(RATE, wqCameraInterpolator::INTERP_SINE);
        camera.Reset(origin, zkVec3(0.0f, 0.0f, 1.0f), 68.0f);
        const zkMat3 wall = zkAngles(0.0f, 0.0f, 90.0f).ToMat3();
        camera.SetTarget(origin + zkVec3(0.0f, 0.0f, 16.0f), wall, 32.0f,
                         wqCameraInterpolator::INTERP_FLAG_POSITION | wqCameraInterpolator::INTERP_FLAG_ROTATION |
                             wqCameraInterpolator::INTERP_FLAG_EYE_HEIGHT);
    }

    std::vector<std::unique_ptr<wqCameraInterpolator>> cameras;
};

void BM_Evaluate(benchmark::State& state) {
    Players players(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (size_t i = 0; i < players.cameras.size(); i++) {
            wqCameraInterpolator& camera = *players.cameras[i];
            camera.Evaluate(FRAME_SECONDS);
            if (camera.GetRotationFraction() >= 1.0f) {
                Players::Restart(camera, static_cast<int>(i));
            }
        }
        benchmark::DoNotOptimize(players.cameras.back()->GetCurrentRotation());
    }
}
BENCHMARK(BM_Evaluate)->Arg(FULL_PLAYERS)->Arg(FULL_PLAYERS / 2);

// The textbook slerp: the shorter arc, sines of the angle, a plain blend when nearly equal.
zkQuat PlainSlerp(const zkQuat& from, const zkQuat& to, float t) {
    float dot = from.x * to.x + from.y * to.y + from.z * to.z + from.w * to.w;
    zkQuat end = to;
    if (dot < 0.0f) {
        dot = -dot;
        end = zkQuat(-to.x, -to.y, -to.z, -to.w);
    }
    float a = 1.0f - t;
    float b = t;
    if (dot < 0.9995f) {
        const float angle = std::acos(dot);
        const float s = std::sin(angle);
        a = std::sin((1.0f - t) * angle) / s;
        b = std::sin(t * angle) / s;
    }
    zkQuat q(a * from.x + b * end.x, a * from.y + b * end.y, a * from.z + b * end.z, a * from.w + b * end.w);
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return zkQuat(q.x / length, q.y / length, q.z / length, q.w / length);
}

struct Pairs {
    Pairs() {
        for (int i = 0; i < ORIENTATIONS; i++) {
            const float f = static_cast<float>(i);
            from.push_back(zkAngles(f * 7.0f - 200.0f, f * 13.0f, f * 3.0f).ToQuat());
            to.push_back(zkAngles(f * -5.0f, f * 11.0f + 40.0f, 90.0f - f * 2.0f).ToQuat());
        }
    }
    std::vector<zkQuat> from;
    std::vector<zkQuat> to;
};

const Pairs& ThePairs() {
    static const Pairs pairs;
    return pairs;
}

float FractionAt(size_t i) { return static_cast<float>(i % 97) / 97.0f + 0.004f; }

void BM_SlerpOurs(benchmark::State& state) {
    const Pairs& pairs = ThePairs();
    size_t i = 0;
    zkQuat q;
    for (auto _ : state) {
        const size_t k = i % ORIENTATIONS;
        q.Slerp(pairs.from[k], pairs.to[k], FractionAt(i));
        benchmark::DoNotOptimize(q);
        i++;
    }
}
BENCHMARK(BM_SlerpOurs);

void BM_SlerpPlain(benchmark::State& state) {
    const Pairs& pairs = ThePairs();
    size_t i = 0;
    for (auto _ : state) {
        const size_t k = i % ORIENTATIONS;
        benchmark::DoNotOptimize(PlainSlerp(pairs.from[k], pairs.to[k], FractionAt(i)));
        i++;
    }
}
BENCHMARK(BM_SlerpPlain);

// The largest angle, in degrees, between the two slerps' rotations over every pair and fraction.
void ReportSlerpDifference() {
    const Pairs& pairs = ThePairs();
    double largest = 0.0;
    for (size_t i = 0; i < static_cast<size_t>(ORIENTATIONS) * 97; i++) {
        const size_t k = i % ORIENTATIONS;
        zkQuat ours;
        ours.Slerp(pairs.from[k], pairs.to[k], FractionAt(i));
        const zkQuat plain = PlainSlerp(pairs.from[k], pairs.to[k], FractionAt(i));
        const double dot = std::fabs(static_cast<double>(ours.x) * plain.x + static_cast<double>(ours.y) * plain.y +
                                     static_cast<double>(ours.z) * plain.z + static_cast<double>(ours.w) * plain.w);
        const double angle = 2.0 * std::acos(std::min(1.0, dot)) * 180.0 / 3.14159265358979;
        largest = std::max(largest, angle);
    }
    std::printf("largest difference between the slerps: %.4f degrees\n", largest);
}

}  // namespace

int main(int argc, char** argv) {
    BindGameToTestHost();
    TestHost().cvarSystem.Set("timescale", "1");
    BenchCVar interpolation(p_disableCamInterp, "0");
    return RunBenchmarks(
        argc, argv, [] { ReportSlerpDifference(); },
        [](const zkBenchTimes& times) {
            const double full = times.Time("BM_Evaluate/32");
            const double half = times.Time("BM_Evaluate/16");
            std::printf("Evaluate, one frame: 32 players %.3f us, 16 players %.3f us, ratio %.2f\n", full / 1000.0,
                        half / 1000.0, half > 0.0 ? full / half : 0.0);
            times.PrintRatio("engine slerp / plain slerp", "BM_SlerpOurs", "BM_SlerpPlain");
        });
}
