// Reading a GUI definition from memory: a generated GUI of about 200 KB
// with 2000 windows (200 panels of 9 items, or the items side by side), each with a rectangle
// expression, a text, a visibility expression over a GUI state key and an
// action script.
//
// Lexing alone is compared with stb_c_lexer tokenising the same text (the
// GUI lexer flags: quoted texts are not joined); the ratio printed is of
// times, so of tokens per second the other way round. The whole build
// (preprocessing reader, window tree, expressions, scripts, fix-up) is
// timed for tracking in ms per MB: every map change re-reads all loaded
// GUIs, so the menus must read in well under 100 ms.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#define STB_C_LEXER_IMPLEMENTATION
#include <stb/stb_c_lexer.h>

#include "baselib/parse/Lexer.h"
#include "baselib/parse/Parser.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/GuiBenchRead.h"
#include "framework/Common.h"
#include "ui/UserInterfaceLocal.h"
#include "ui/Window.h"

namespace {

constexpr int PANELS = 200;
constexpr int ITEMS_PER_PANEL = 9;
constexpr int STB_STRING_STORE = 0x10000;
constexpr double BYTES_PER_MB = 1024.0 * 1024.0;

std::string Item(const std::string& id, int column) {
    std::string out = "windowDef Item" + id + " {\nrect " + std::to_string(column * 60) + ", 2 + 1, 50, 16\n";
    out += "text \"I " + id + "\"\nvisible gui::s" + id + " > 0\n";
    out += "onAction { set \"cmd\" \"go " + id + "\" ; }\n}\n";
    return out;
}

// Nested: 200 panels of 9 items. Flat: the 2000 items side by side, the
// worst case for the re-definition check of each new window.
std::string MakeGui(bool flat) {
    std::string out = "windowDef Desktop {\nrect 0, 0, 640, 480\nbackcolor 0, 0, 0, 1\n";
    for (int p = 0; p < PANELS; p++) {
        const std::string n = std::to_string(p);
        if (!flat) {
            out += "windowDef Panel" + n + " {\nrect 0, " + n + " * 2, 640, 20\nbordersize 1\n";
        }
        for (int i = 0; i < ITEMS_PER_PANEL + (flat ? 1 : 0); i++) {
            out += Item(n + "_" + std::to_string(i), i);
        }
        out += flat ? "" : "}\n";
    }
    out += "}\n";
    return out;
}

const std::string& GuiText(bool flat = false) {
    static const std::string nested = MakeGui(false);
    static const std::string sideBySide = MakeGui(true);
    return flat ? sideBySide : nested;
}

int64_t CountTokens(const std::string& text) {
    zkLexer lexer(text.c_str(), static_cast<int>(text.size()), "gui", zkUserInterfaceLocal::GUI_PARSER_FLAGS);
    zkToken token;
    int64_t tokens = 0;
    while (lexer.ReadToken(&token)) {
        tokens++;
    }
    return tokens;
}

void BM_GuiLexer(benchmark::State& state) {
    const std::string& text = GuiText();
    int64_t tokens = 0;
    for (auto _ : state) {
        tokens = CountTokens(text);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["tokens/s"] =
        benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_GuiLexer)->Unit(benchmark::kMicrosecond);

void BM_stbLexer(benchmark::State& state) {
    const std::string& text = GuiText();
    std::vector<char> store(STB_STRING_STORE);
    int64_t tokens = 0;
    for (auto _ : state) {
        stb_lexer lexer;
        stb_c_lexer_init(&lexer, text.c_str(), text.c_str() + text.size(), store.data(), STB_STRING_STORE);
        tokens = 0;
        while (stb_c_lexer_get_token(&lexer)) {
            tokens++;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["tokens/s"] =
        benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_stbLexer)->Unit(benchmark::kMicrosecond);

// The whole read, as the user interface loads a GUI: the reader over the
// text, the window tree, then the fix-up; the tree is freed outside the timing.
int CountWindows(zkWindow* window) {
    int count = 1;
    for (int i = 0; i < window->GetChildCount(); i++) {
        count += CountWindows(window->GetChild(i));
    }
    return count;
}

void BM_GuiBuild(benchmark::State& state, bool flat) {
    const std::string& text = GuiText(flat);
    int windows = 0;
    for (auto _ : state) {
        std::unique_ptr<zkUserInterfaceLocal> gui = ReadBenchGui(text, "guis/bench.gui");
        if (gui == nullptr) {
            state.SkipWithError("the generated GUI did not read");
            break;
        }
        windows = CountWindows(gui->GetDesktop()) - 1;
        state.PauseTiming();
        gui.reset();
        state.ResumeTiming();
    }
    state.counters["windows"] = windows;
    state.counters["KB"] = static_cast<double>(text.size()) / 1024.0;
}
BENCHMARK_CAPTURE(BM_GuiBuild, nested, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GuiBuild, flat, true)->Unit(benchmark::kMillisecond);

void PrintRatios(const zkBenchTimes& times) {
    std::printf("time ratios (below 1: the first is faster):\n");
    times.PrintRatio("GUI lexer / stb_c_lexer", "BM_GuiLexer", "BM_stbLexer");
    for (const bool flat : {false, true}) {
        const double build = times.Time(flat ? "BM_GuiBuild/flat" : "BM_GuiBuild/nested");
        if (build > 0.0) {
            // Times are reported in each benchmark's unit: milliseconds here.
            std::printf("  %-40s %8.2f\n", flat ? "whole build (flat), ms per MB" : "whole build (nested), ms per MB",
                        build / (static_cast<double>(GuiText(flat).size()) / BYTES_PER_MB));
        }
    }
    std::printf("  %-40s %8lld\n", "tokens in the GUI (our lexer)", static_cast<long long>(CountTokens(GuiText())));
}

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(
        argc, argv,
        [] {
            StartGuiBenchServices();
        },
        PrintRatios);
}
