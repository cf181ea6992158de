// In-world consoles, timed for tracking (no packaged library keeps game
// devices writing state into in-world GUIs, so there is nothing to compare
// with):
//  - BM_ConsoleFrames: 200 game frames of consoles with three GUIs each;
//    every console publishes a fresh "rand" to its three GUIs each frame,
//    every 16th frame the perch toggles its "translationAlpha" fade, which
//    then writes to the three GUIs every frame until it rests, and a quarter
//    of the consoles are used by a monster in 1 s cycles that send "AIUse";
//    at 200 and at 100 consoles.
// Prints the medians in microseconds, the cost per console frame and the
// full-to-half ratio (about 2 when the cost grows linearly).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "bench/support/GameClassesBench.h"
#include "framework/GameAPI.h"
#include "game/GameLocal.h"
#include "game/specific/consoles/Console.h"
#include "tests/game/support/GameFakes.h"
#include "tests/game/support/QuietGui.h"

namespace {

constexpr int FULL_CONSOLES = 200;
constexpr int FRAMES = 200;
constexpr int TOGGLE_PERIOD = 16;
constexpr int MONSTER_SHARE = 4;
// A GUI that keeps the last float written and counts the writes.
class CountingGui : public QuietGui {
public:
    void SetStateFloat(const char*, float value) override {
        lastFloat = value;
        writes++;
    }
    float lastFloat = 0.0f;
    long writes = 0;
};

class CountingGuiManager : public QuietGuiManager {
public:
    std::vector<std::unique_ptr<CountingGui>> guis;

protected:
    zkUserInterface* Found(const char*) override {
        guis.push_back(std::make_unique<CountingGui>());
        return guis.back().get();
    }
};

zkDict ConsoleArgs(int i) {
    zkDict args;
    args.Set("origin", FormatTemp("%d %d 48", i % 32 * 64, i / 32 * 64));
    args.Set("gui", "guis/a.gui");
    args.Set("gui2", "guis/b.gui");
    args.Set("gui3", "guis/c.gui");
    args.Set("usesRand", "1");
    args.Set("translate", "1");
    args.Set("noHawkTarget", "1");
    args.Set("neverDormant", "1");
    args.Set("ai_can_use", "1");
    args.Set("ai_use_time", "1");
    args.Set("ai_use_retrigger_wait", "0.25");
    return args;
}

void BM_ConsoleFrames(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    CountingGuiManager manager;
    zkUserInterfaceManager* saved = userInterfaceManager;
    userInterfaceManager = &manager;
    ResetEntityTable();
    std::vector<wqConsole*> consoles;
    for (int i = 0; i < count; i++) {
        const zkDict args = ConsoleArgs(i);
        consoles.push_back(static_cast<wqConsole*>(gameLocal.SpawnEntityType(wqConsole::Type, &args)));
    }
    zkDict monsterArgs;
    monsterArgs.Set("CanUseConsole", "1");
    zkEntity* monster = gameLocal.SpawnEntityType(zkEntity::Type, &monsterArgs);
    userCommand_t cmds[MAX_CLIENTS] = {};
    for (auto _ : state) {
        for (int frame = 0; frame < FRAMES; frame++) {
            for (int i = 0; i < count; i++) {
                wqConsole* console = consoles[static_cast<size_t>(i)];
                if ((frame + i) % TOGGLE_PERIOD == 0) {
                    console->ProcessEvent(&EV_WqHawkaction, static_cast<zkEntity*>(nullptr), 0);
                }
                if (i % MONSTER_SHARE == 0 && console->CanUseConsole(monster)) {
                    console->BeginAIUse(monster);
                }
            }
            gameFrameResult_t result = gameLocal.RunFrame(cmds);
            benchmark::DoNotOptimize(result);
        }
    }
    long writes = 0;
    for (const auto& gui : manager.guis) {
        writes += gui->writes;
    }
    if (manager.guis.size() != static_cast<size_t>(count) * 3 || writes < static_cast<long>(count) * 3 * FRAMES) {
        state.SkipWithError("every console must write to its three GUIs every frame");
    }
    ResetEntityTable();
    userInterfaceManager = saved;
}

}  // namespace

BENCHMARK(BM_ConsoleFrames)->Arg(FULL_CONSOLES)->Arg(FULL_CONSOLES / 2)->Iterations(1)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    FakeRenderWorld world;
    return RunBenchmarks(
        argc, argv, [&world] { StartGameClasses(&world); },
        [](const zkBenchTimes& times) {
            std::printf("  no packaged library keeps game consoles writing into in-world GUIs: timed for tracking only\n");
            const std::string full = "BM_ConsoleFrames/" + std::to_string(FULL_CONSOLES) + "/iterations:1";
            const std::string half = "BM_ConsoleFrames/" + std::to_string(FULL_CONSOLES / 2) + "/iterations:1";
            for (const std::string& name : {full, half}) {
                std::printf("  %-44s %12.1f us\n", name.c_str(), times.Time(name) / NANOSECONDS_PER_MICROSECOND);
            }
            std::printf("  %-44s %12.3f us\n", "200 consoles, one frame",
                        times.Time(full) / NANOSECONDS_PER_MICROSECOND / FRAMES);
            std::printf("  %-44s %12.3f us\n", "one console, one frame",
                        times.Time(full) / NANOSECONDS_PER_MICROSECOND / (FULL_CONSOLES * FRAMES));
            times.PrintRatio("console frames, full / half", full, half);
        });
}
