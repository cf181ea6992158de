// The session's cost per game tic with a game that does nothing: the frame's
// tic counting, the command for the tic, the game call and the tic log.
// No packaged library runs game tics, so the figure is printed for tracking
// only, without a ratio.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "bench/support/BenchSupport.h"
#include "bench/support/SessionBenchDoubles.h"

namespace {

constexpr int TICS_PER_FRAME = 10;

using Doubles = zkSessionBenchDoubles<StubGame>;

Doubles& Bench() {
    static Doubles doubles;
    return doubles;
}

void Prepare() {
    Bench().Install();
}

void BM_SessionTic(benchmark::State& state) {
    auto session = std::make_unique<zkSessionLocal>();
    Doubles& doubles = Bench();
    session->SetPlatform(&doubles.clock);
    session->gameRunning = true;
    for (auto _ : state) {
        doubles.clock.tic += TICS_PER_FRAME;
        session->Frame();
        if (session->logIndex >= zkSessionLocal::TIC_LOG_SIZE - TICS_PER_FRAME) {
            session->logIndex = 0;
        }
    }
    state.SetItemsProcessed(state.iterations() * TICS_PER_FRAME);
}

BENCHMARK(BM_SessionTic)->Name("session frame of 10 tics");

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, Prepare, [](const zkBenchTimes& times) {
        std::printf("  %-40s %8.3f us/tic\n", "no-op game tic", times.Time("session frame of 10 tics") / 1000.0 /
                                                                   TICS_PER_FRAME);
    });
}
