// How reading a GUI grows with its window count when the windows' scripts
// name other windows' variables ("Item12::visible"): every such name is
// resolved once the whole GUI is read. Generated GUIs of 250, 1000 and 4000
// side-by-side windows, each with an action that sets the next window's
// variable and a transition of the previous one's rectangle. Ours alone,
// timed for its growth: linear reading grows 4 and 16 times.

#include <string>

#include <benchmark/benchmark.h>

#include "baselib/parse/Parser.h"
#include "bench/support/BenchSupport.h"
#include "framework/DeclManager.h"
#include "tests/support/EngineCommandSystems.h"
#include "ui/UserInterfaceLocal.h"
#include "ui/Window.h"

namespace {

constexpr int GUI_LEXER_FLAGS = 0x180C;
constexpr int BASE_WINDOWS = 250;

std::string Item(int index, int windows) {
    const std::string id = std::to_string(index);
    const std::string next = std::to_string((index + 1) % windows);
    const std::string previous = std::to_string((index + windows - 1) % windows);
    std::string out = "windowDef Item" + id + " {\nrect 0, 0, 50, 16\nvisible 1\n";
    out += "onAction { set \"Item" + next + "::visible\" \"0\" ; ";
    out += "transition \"Item" + previous + "::rect\" \"0 0 50 16\" \"$Item" + next + "::rect\" \"100\" ; }\n}\n";
    return out;
}

std::string MakeGui(int windows) {
    std::string out = "windowDef Desktop {\nrect 0, 0, 640, 480\n";
    for (int i = 0; i < windows; i++) {
        out += Item(i, windows);
    }
    out += "}\n";
    return out;
}

void BM_GuiFixup(benchmark::State& state) {
    const int windows = static_cast<int>(state.range(0));
    const std::string text = MakeGui(windows);
    for (auto _ : state) {
        auto* gui = new zkUserInterfaceLocal;
        auto* desktop = new zkWindow(gui);
        gui->SetDesktop(desktop);
        zkParser src(text.c_str(), static_cast<int>(text.size()), "guis/growth.gui", GUI_LEXER_FLAGS);
        zkToken keyword;
        src.ReadToken(&keyword);
        if (!desktop->Parse(&src, false)) {
            state.SkipWithError("the generated GUI did not read");
            break;
        }
        desktop->SetFlag(WINFLAG_DESKTOP);
        desktop->FixupParms();
        state.PauseTiming();
        delete gui;
        state.ResumeTiming();
    }
    state.counters["windows"] = windows;
}
BENCHMARK(BM_GuiFixup)->Arg(BASE_WINDOWS)->Arg(BASE_WINDOWS * 4)->Arg(BASE_WINDOWS * 16)->Unit(benchmark::kMillisecond);

void PrintGrowth(const zkBenchTimes& times) {
    const double base = times.Time("BM_GuiFixup/" + std::to_string(BASE_WINDOWS));
    if (base <= 0.0) {
        return;
    }
    std::printf("growth of the read against %d windows (linear: 4 and 16):\n", BASE_WINDOWS);
    for (const int factor : {4, 16}) {
        const double t = times.Time("BM_GuiFixup/" + std::to_string(BASE_WINDOWS * factor));
        std::printf("  %5d windows: %6.1fx\n", BASE_WINDOWS * factor, t / base);
    }
}

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(
        argc, argv,
        [] {
            StartEngineCommandSystems();
            declManager = &TestHost().declManager;
        },
        PrintGrowth);
}
