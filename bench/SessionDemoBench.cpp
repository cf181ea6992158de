// Command demos: the replay of a full tic log (216000 tics, one hour of
// play) through the session's tic step with a game that does nothing, and
// the writing of that log (7.8 MB) into an in-memory file. No packaged
// library replays game tics, so the figures are printed for tracking only,
// without a ratio.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "bench/support/BenchSupport.h"
#include "framework/FileSystem.h"
#include "bench/support/SessionBenchDoubles.h"

namespace {

constexpr int LOG_TICS = zkSessionLocal::TIC_LOG_SIZE;
constexpr const char* DEMO_PATH = "demos/bench.cdemo";
constexpr double LOG_BYTES = static_cast<double>(LOG_TICS) * sizeof(ticLogEntry_t);

// The shipped game's hash is always 0.
class ZeroHashGame : public StubGame {
public:
    gameFrameResult_t RunFrame(const userCommand_t* commands) override {
        gameFrameResult_t result = StubGame::RunFrame(commands);
        result.consistencyHash = 0;
        return result;
    }
};

using Doubles = zkSessionBenchDoubles<ZeroHashGame>;

Doubles& Bench() {
    static Doubles doubles;
    return doubles;
}

std::unique_ptr<zkSessionLocal> FullLogSession() {
    auto session = std::make_unique<zkSessionLocal>();
    session->SetPlatform(&Bench().clock);
    for (int i = 0; i < LOG_TICS; i++) {
        session->ticLog[i].command.forwardmove = static_cast<int8_t>(i);
        session->ticLog[i].command.ticNumber = i;
    }
    session->logIndex = LOG_TICS;
    return session;
}

void Prepare() {
    Bench().Install();
    fileSystem = &TestHost().fileSystem;
    FullLogSession()->WriteCmdDemo(DEMO_PATH);
}

void BM_ReplayFullLog(benchmark::State& state) {
    auto session = FullLogSession();
    session->gameRunning = true;
    int tics = 0;
    for (auto _ : state) {
        session->logIndex = 0;
        session->commandDemoFile = fileSystem->OpenFileRead(DEMO_PATH, true, nullptr);
        session->ReadSpawnInfo(session->commandDemoFile);
        tics = 0;
        while (session->commandDemoFile != nullptr) {
            session->RunOneTic();
            tics++;
        }
    }
    state.counters["tics"] = tics;
    state.SetItemsProcessed(state.iterations() * tics);
}

void BM_WriteFullLog(benchmark::State& state) {
    auto session = FullLogSession();
    for (auto _ : state) {
        session->WriteCmdDemo(DEMO_PATH);
        state.PauseTiming();
        TestHost().common.Clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * LOG_BYTES));
}

BENCHMARK(BM_ReplayFullLog)->Name("replay of 216000 tics");
BENCHMARK(BM_WriteFullLog)->Name("write of a 7.8 MB log");

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, Prepare, [](const zkBenchTimes& times) {
        std::printf("  %-40s %8.3f us/tic\n", "replayed tic (no-op game)",
                    times.Time("replay of 216000 tics") / 1000.0 / (LOG_TICS + 1));
        std::printf("  %-40s %8.1f MB/s\n", "command demo write",
                    LOG_BYTES / 1.0e6 / (times.Time("write of a 7.8 MB log") / 1.0e9));
    });
}
