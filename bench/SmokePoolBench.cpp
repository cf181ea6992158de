// The smoke pool's emit-and-expire schedule against boost::pool
// (libboost-dev, header-only) doing the same work: 96 trails sharing one
// stage of 100 particles a second, each particle living one second, so
// about 9600 of the 10000 records are live at once; 1000 game frames of
// 16 ms, each emitting every trail's due particles and then freeing the
// expired ones. The alternative takes the same records from a boost::pool
// of their size (its unordered malloc and free, constant time each, as ours
// are; boost::object_pool's free keeps the free list in address order, a
// walk over it on every free) and keeps them on the same intrusive
// newest-first list, walked the same way; it runs once as it is and once
// with the guards the pool applies to every pointer it follows (inside the
// pool: `is_from`; walks stop after 10000 steps). Before timing, both must emit and free the
// same number of particles in every frame; the program fails otherwise.
// Prints the time per particle emitted (each freed once it expires) and the
// median ratios.

#include <benchmark/benchmark.h>

#include <boost/pool/pool.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "framework/decl/types/DeclParticle.h"
#include "game/GameLocal.h"
#include "game/world/SmokeParticles.h"
#include "framework/input/UsercmdGen.h"

namespace {

constexpr int TRAILS = 96;
constexpr int PARTICLES_PER_CYCLE = 100;
constexpr int CYCLE_MS = 1000;
constexpr int FRAMES = 1000;
constexpr int FIRST_FRAME_TIME = 100000;
constexpr int EMIT_TIC_MS = zkSmokeParticles::EMIT_TIC_MS;

// Stands in for the stage's material; the pool only checks it is there.
const zkMaterial* const SOME_MATERIAL = reinterpret_cast<const zkMaterial*>(&SOME_MATERIAL);

struct schedule_t {
    zkDeclParticle decl;
    int startTimes[TRAILS];

    schedule_t() {
        auto* stage = new zkParticleStage;
        stage->material = SOME_MATERIAL;
        stage->count = PARTICLES_PER_CYCLE;
        stage->time = static_cast<float>(CYCLE_MS) / 1000.0f;
        stage->cycleMs = CYCLE_MS;
        stage->cycles = 0.0f;
        stage->bunching = 1.0f;
        decl.stages.Append(stage);
        // The trails started one after another over a cycle, so their emissions spread over the frames.
        for (int t = 0; t < TRAILS; t++) {
            startTimes[t] = FIRST_FRAME_TIME - CYCLE_MS - t * CYCLE_MS / TRAILS;
        }
    }
    const zkParticleStage& Stage() const { return *decl.stages[0]; }
};

schedule_t& Schedule() {
    static schedule_t schedule;
    return schedule;
}

void SetFrame(int frame) {
    gameLocal.previousTime = gameLocal.time;
    gameLocal.time = FIRST_FRAME_TIME + frame * USERCMD_MSEC;
}

// Our pool over the whole schedule; each frame's live count after its expiry goes to `live` when given.
int RunOurs(zkSmokeParticles& pool, std::vector<int>* live) {
    const schedule_t& schedule = Schedule();
    pool.Init();
    int emitted = 0;
    for (int frame = 0; frame < FRAMES; frame++) {
        SetFrame(frame);
        const int before = pool.GetLiveCount();
        for (int t = 0; t < TRAILS; t++) {
            pool.EmitSmoke(&schedule.decl, schedule.startTimes[t], 0.0f, vec3Zero, mat3Identity);
        }
        emitted += pool.GetLiveCount() - before;
        pool.FreeSmokes();
        if (live != nullptr) {
            live->push_back(pool.GetLiveCount());
        }
    }
    return emitted;
}

// The particle indexes of the stage a call at `now` emits for a trail started at `start`, as the pool counts them.
bool DueRange(const zkParticleStage& stage, int start, int now, int& first, int& last) {
    const int delta = now - start;
    const int inCycle = delta - (delta / stage.cycleMs) * stage.cycleMs;
    const float lifeShare = static_cast<float>(inCycle) * 0.001f / stage.time;
    if (lifeShare < 0.0f || lifeShare > 1.0f) {
        return false;
    }
    const int span = std::max(static_cast<int>(static_cast<float>(static_cast<int>(stage.time * 1000.0f)) *
                                               stage.bunching),
                              EMIT_TIC_MS);
    const float f = static_cast<float>(std::max(inCycle, EMIT_TIC_MS)) / static_cast<float>(span);
    const float tic = static_cast<float>(EMIT_TIC_MS) / static_cast<float>(span);
    if (f > 1.0f && f - tic > 1.0f) {
        return false;
    }
    const int nowCount = std::clamp(static_cast<int>(std::floor(static_cast<float>(stage.count) * f)), 0, stage.count);
    const int prevCount =
        std::clamp(static_cast<int>(std::floor(static_cast<float>(stage.count) * (f - tic))), -1, stage.count);
    first = prevCount + 1;
    last = nowCount;
    return true;
}

// The same schedule on boost::pool, optionally with the pool's pointer guards.
template <bool CHECKED>
class zkBoostSmokes {
public:
    // Emits a trail's due particles; the count emitted.
    int Emit(const zkParticleStage& stage, int start, int now) {
        int first = 0;
        int last = -1;
        if (!DueRange(stage, start, now, first, last)) {
            return 0;
        }
        for (int index = first; index <= last; index++) {
            auto* record = static_cast<zkSmokeRecord*>(records.malloc());
            record->particleIndex = index;
            record->axis = mat3Identity;
            record->origin = vec3Zero;
            record->randomSeed = 0;
            record->startTime = now;
            record->next = head;
            head = record;
            live++;
        }
        return last - first + 1;
    }

    // Frees the expired records; false when a guard found the list damaged.
    bool Free(const zkParticleStage& stage, int now) {
        zkSmokeRecord** link = &head;
        int steps = 0;
        while (*link != nullptr) {
            zkSmokeRecord* record = *link;
            if (CHECKED && (!records.is_from(record) || ++steps > zkSmokeParticles::MAX_SMOKES ||
                            (record->next != nullptr && !records.is_from(record->next)))) {
                head = nullptr;
                return false;
            }
            if (static_cast<float>(now - record->startTime) / (stage.time * 1000.0f) >= 1.0f) {
                *link = record->next;
                records.free(record);
                live--;
            } else {
                link = &record->next;
            }
        }
        return true;
    }

    int Live() const { return live; }

    // Gives every live record back to the pool, which keeps its blocks for
    // the next run, as our pool keeps its records.
    void Clear() {
        while (head != nullptr) {
            zkSmokeRecord* next = head->next;
            records.free(head);
            head = next;
        }
        live = 0;
    }

private:
    boost::pool<> records{sizeof(zkSmokeRecord)};
    zkSmokeRecord* head = nullptr;
    int live = 0;
};

template <bool CHECKED>
int RunBoost(zkBoostSmokes<CHECKED>& smokes, std::vector<int>* liveCounts) {
    const schedule_t& schedule = Schedule();
    smokes.Clear();
    int emitted = 0;
    for (int frame = 0; frame < FRAMES; frame++) {
        const int now = FIRST_FRAME_TIME + frame * USERCMD_MSEC;
        for (int t = 0; t < TRAILS; t++) {
            emitted += smokes.Emit(schedule.Stage(), schedule.startTimes[t], now);
        }
        if (!smokes.Free(schedule.Stage(), now)) {
            std::fprintf(stderr, "boost pool list found damaged\n");
            std::exit(1);
        }
        if (liveCounts != nullptr) {
            liveCounts->push_back(smokes.Live());
        }
    }
    return emitted;
}

std::unique_ptr<zkSmokeParticles> ourPool;
int particlesPerRun = 0;

void BM_Schedule_Ours(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(RunOurs(*ourPool, nullptr));
    }
}

void BM_Schedule_Boost(benchmark::State& state) {
    zkBoostSmokes<false> smokes;
    for (auto _ : state) {
        benchmark::DoNotOptimize(RunBoost(smokes, nullptr));
    }
}

void BM_Schedule_BoostChecked(benchmark::State& state) {
    zkBoostSmokes<true> smokes;
    for (auto _ : state) {
        benchmark::DoNotOptimize(RunBoost(smokes, nullptr));
    }
}

BENCHMARK(BM_Schedule_Ours)->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);
BENCHMARK(BM_Schedule_Boost)->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);
BENCHMARK(BM_Schedule_BoostChecked)->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);

// Both sides must emit and keep the same particles frame by frame.
void CheckSameWork() {
    gameLocal.isNewClientFrame = true;
    gameLocal.localClientNum = 0;
    ourPool = std::make_unique<zkSmokeParticles>();
    std::vector<int> ours, boostLive, checkedLive;
    particlesPerRun = RunOurs(*ourPool, &ours);
    zkBoostSmokes<false> boost;
    zkBoostSmokes<true> checked;
    const int boostEmitted = RunBoost(boost, &boostLive);
    const int checkedEmitted = RunBoost(checked, &checkedLive);
    if (particlesPerRun != boostEmitted || particlesPerRun != checkedEmitted || ours != boostLive ||
        ours != checkedLive) {
        std::fprintf(stderr, "the schedules differ: %d / %d / %d particles emitted\n", particlesPerRun, boostEmitted,
                     checkedEmitted);
        std::exit(1);
    }
    int peak = 0;
    for (int count : ours) {
        peak = std::max(peak, count);
    }
    std::printf("%d particles emitted over %d frames (each freed once it expires), at most %d live of %d records\n",
                particlesPerRun,
                FRAMES, peak, zkSmokeParticles::MAX_SMOKES);
}

void PrintNanoseconds(const zkBenchTimes& times, const char* label, const char* name) {
    const double ms = times.Time(name);
    if (ms > 0.0 && particlesPerRun > 0) {
        std::printf("  %-40s %8.1f\n", label, ms * 1e6 / particlesPerRun);
    }
}

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, CheckSameWork, [](const zkBenchTimes& times) {
        std::printf("ns per particle emitted and expired (medians):\n");
        PrintNanoseconds(times, "ours (pointer checks always on)", "BM_Schedule_Ours");
        PrintNanoseconds(times, "boost::pool", "BM_Schedule_Boost");
        PrintNanoseconds(times, "boost::pool with the checks", "BM_Schedule_BoostChecked");
        std::printf("median time ratios:\n");
        times.PrintRatio("ours / boost::pool", "BM_Schedule_Ours", "BM_Schedule_Boost");
        times.PrintRatio("ours / boost with the checks", "BM_Schedule_Ours", "BM_Schedule_BoostChecked");
    });
}
