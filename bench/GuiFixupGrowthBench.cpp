// How reading a GUI grows with its window count when the windows' scripts
// name other windows' variables ("Item12::visible"): every such name is
// resolved once the whole GUI is read. Generated GUIs of 250, 1000 and 4000
// side-by-side windows, each with an action that sets the next window's
// variable and a transition of the previous one's rectangle. Then the save
// record of the same GUIs with every window moving its own rectangle and
// the next one's, written and read back. Ours alone, timed for its growth:
// linear work grows 4 and 16 times.

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "baselib/file/File_Memory.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/GuiBenchRead.h"
#include "engine/session/Session.h"
#include "tests/support/NullSession.h"
#include "ui/UserInterfaceLocal.h"
#include "ui/Window.h"

namespace {

constexpr int BASE_WINDOWS = 250;
constexpr int CURRENT_SAVE_VERSION = 114;

// Saves read as of the current version.
class SavingSession : public zkNullSession {
public:
    int GetSaveGameVersion() override { return CURRENT_SAVE_VERSION; }
};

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
        std::unique_ptr<zkUserInterfaceLocal> gui = ReadBenchGui(text, "guis/growth.gui");
        if (gui == nullptr) {
            state.SkipWithError("the generated GUI did not read");
            break;
        }
        state.PauseTiming();
        gui.reset();
        state.ResumeTiming();
    }
    state.counters["windows"] = windows;
}
BENCHMARK(BM_GuiFixup)->Arg(BASE_WINDOWS)->Arg(BASE_WINDOWS * 4)->Arg(BASE_WINDOWS * 16)->Unit(benchmark::kMillisecond);

// Every window moves its own rectangle and the next window's.
void StartTransitions(zkUserInterfaceLocal& gui, int windows) {
    zkWindow* desktop = gui.GetDesktop();
    for (int i = 0; i < windows; i++) {
        zkWindow* item = desktop->GetChild(i);
        zkWindow* next = desktop->GetChild((i + 1) % windows);
        item->AddTransition(&item->rect, zkVec4(0, 0, 10, 10), zkVec4(50, 50, 10, 10), 1000, 0.2f, 0.2f);
        item->AddTransition(&next->backColor, zkVec4(0, 0, 0, 0), zkVec4(1, 1, 1, 1), 1000, 0.0f, 0.0f);
    }
}

void BM_GuiSave(benchmark::State& state) {
    const int windows = static_cast<int>(state.range(0));
    const std::string text = MakeGui(windows);
    std::unique_ptr<zkUserInterfaceLocal> source = ReadBenchGui(text, "guis/growth.gui");
    std::unique_ptr<zkUserInterfaceLocal> target = ReadBenchGui(text, "guis/growth.gui");
    if (source == nullptr || target == nullptr) {
        state.SkipWithError("the generated GUI did not read");
        return;
    }
    StartTransitions(*source, windows);
    int64_t bytes = 0;
    for (auto _ : state) {
        zkFile_Memory out("save");
        source->WriteToSaveGame(&out);
        zkFile_Memory in("save", out.GetDataPtr(), out.Length());
        if (!target->ReadFromSaveGame(&in)) {
            state.SkipWithError("the save record did not read");
            break;
        }
        bytes = out.Length();
    }
    state.counters["KB"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_GuiSave)->Arg(BASE_WINDOWS)->Arg(BASE_WINDOWS * 4)->Arg(BASE_WINDOWS * 16)->Unit(benchmark::kMillisecond);

void PrintGrowth(const zkBenchTimes& times) {
    for (const char* name : {"BM_GuiFixup", "BM_GuiSave"}) {
        const double base = times.Time(std::string(name) + "/" + std::to_string(BASE_WINDOWS));
        if (base <= 0.0) {
            continue;
        }
        std::printf("%s against %d windows (linear: 4 and 16):\n", name, BASE_WINDOWS);
        for (const int factor : {4, 16}) {
            const double t = times.Time(std::string(name) + "/" + std::to_string(BASE_WINDOWS * factor));
            std::printf("  %5d windows: %6.1fx\n", BASE_WINDOWS * factor, t / base);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(
        argc, argv,
        [] {
            StartGuiBenchServices();
            static SavingSession saving;
            session = &saving;
        },
        PrintGrowth);
}
