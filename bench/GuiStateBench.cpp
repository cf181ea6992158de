// GUI state traffic against absl::flat_hash_map: the state of one GUI is a
// case-insensitive dictionary of texts, so numbers go in through printf-style
// formatting and come out through atoi. The comparison does the same with a
// flat hash map keyed by a case-insensitive hash and absl::StrFormat.
//
// Three jobs, each over the same 1024 keys:
//  - SetStateInt on every key (the trace cvar is off, as in play);
//  - GetStateInt on every key;
//  - filling a list box with 1024 rows through zkListGUI::Add with
//    publishing on: every row lands in "<prefix>_item_<row>" and the GUI is
//    told its state changed after each Add. One GUI (one map) serves every
//    fill; its rows are deleted untimed before the next.
// Both sides are checked to hold the same values first.
//
// A fourth job is the whole fill of a long list: 100 000 rows through
// zkListGUI::Add into a GUI of 64 windows whose texts are bound to state
// keys, then the GUI's next use (a named event), which runs the one refresh
// the fill asked for. The comparison writes the same keys into the flat
// hash map and then reads back the rows a list window shows (its first
// 1024), as that refresh does.

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/strings/str_format.h>
#include <benchmark/benchmark.h>

#include "baselib/text/Str.h"
#include "bench/support/BenchSupport.h"
#include "framework/Common.h"
#include "baselib/parse/Parser.h"
#include "baselib/parse/Token.h"
#include "ui/ListGUILocal.h"
#include "ui/UserInterfaceLocal.h"
#include "ui/Window.h"

namespace {

constexpr int KEY_COUNT = 1024;
constexpr const char* LIST_PREFIX = "serverList";

struct NoCaseHash {
    size_t operator()(std::string_view key) const {
        size_t hash = 14695981039346656037ull;
        for (const char c : key) {
            hash = (hash ^ static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)))) * 1099511628211ull;
        }
        return hash;
    }
};

struct NoCaseEqual {
    bool operator()(std::string_view a, std::string_view b) const {
        if (a.size() != b.size()) {
            return false;
        }
        for (size_t i = 0; i < a.size(); i++) {
            if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
                return false;
            }
        }
        return true;
    }
};

using TheirState = absl::flat_hash_map<std::string, std::string, NoCaseHash, NoCaseEqual>;

// Keys shaped like the ones games write: mixed case, shared prefixes.
const std::vector<std::string>& Keys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> out;
        static const char* const stems[] = {"Player_Health", "ammo_", "Objective", "weapon_slot_"};
        for (int i = 0; i < KEY_COUNT; i++) {
            out.push_back(std::string(stems[i % 4]) + std::to_string(i));
        }
        return out;
    }();
    return keys;
}

const std::vector<zkStr>& RowTexts() {
    static const std::vector<zkStr> texts = [] {
        std::vector<zkStr> out;
        for (int i = 0; i < KEY_COUNT; i++) {
            out.emplace_back(absl::StrFormat("server %d\t%d/16\tmap_%d", i, i % 17, i % 23).c_str());
        }
        return out;
    }();
    return texts;
}

int Value(int i) { return i * 37 - 5000; }

void OurSetAll(zkUserInterfaceLocal& gui) {
    const std::vector<std::string>& keys = Keys();
    for (int i = 0; i < KEY_COUNT; i++) {
        gui.SetStateInt(keys[i].c_str(), Value(i));
    }
}

void TheirSetAll(TheirState& state) {
    const std::vector<std::string>& keys = Keys();
    for (int i = 0; i < KEY_COUNT; i++) {
        state[keys[i]] = absl::StrFormat("%d", Value(i));
    }
}

int TheirGet(const TheirState& state, const std::string& key) {
    const auto found = state.find(key);
    return std::atoi(found != state.end() ? found->second.c_str() : "0");
}

void OurFillList(zkUserInterfaceLocal& gui) {
    zkListGUILocal list;
    list.Config(&gui, LIST_PREFIX);
    const std::vector<zkStr>& texts = RowTexts();
    for (int i = 0; i < KEY_COUNT; i++) {
        list.Add(i, texts[i]);
    }
}

// The state keys the list fill writes, one per row.
std::vector<std::string> RowKeys() {
    std::vector<std::string> keys;
    for (int i = 0; i < KEY_COUNT; i++) {
        keys.push_back(absl::StrFormat("%s_item_%d", LIST_PREFIX, i));
    }
    return keys;
}

void TheirFillList(TheirState& state) {
    const std::vector<zkStr>& texts = RowTexts();
    for (int i = 0; i < KEY_COUNT; i++) {
        state[absl::StrFormat("%s_item_%d", LIST_PREFIX, i)] = texts[i].c_str();
    }
}

constexpr int FILL_ROWS = 100000;
constexpr int SHOWN_ROWS = 1024;
constexpr int BOUND_WINDOWS = 64;

const std::vector<zkStr>& FillTexts() {
    static const std::vector<zkStr> texts = [] {
        std::vector<zkStr> out;
        for (int i = 0; i < FILL_ROWS; i++) {
            out.emplace_back(absl::StrFormat("save %d\t%d:%02d\tmap_%d", i, i % 24, i % 60, i % 23).c_str());
        }
        return out;
    }();
    return texts;
}

// A desktop of windows whose texts follow state keys, read as a GUI file is.
void ReadBoundDesktop(zkUserInterfaceLocal& gui) {
    std::string text = "windowDef Desktop { rect 0, 0, 640, 480\n";
    for (int i = 0; i < BOUND_WINDOWS; i++) {
        text += absl::StrFormat("windowDef W%d { rect 0, %d, 640, 7 text \"gui::caption_%d\" }\n", i, i * 7, i);
    }
    text += "}\n";
    auto* desktop = new zkWindow(&gui);
    gui.SetDesktop(desktop);
    zkParser src(text.c_str(), static_cast<int>(text.size()), "guis/bench.gui", 0x180C);
    zkToken keyword;
    src.ReadToken(&keyword);
    desktop->Parse(&src, false);
    desktop->SetFlag(WINFLAG_DESKTOP);
    desktop->FixupParms();
}

void OurFillLongList(zkUserInterfaceLocal& gui) {
    zkListGUILocal list;
    list.Config(&gui, LIST_PREFIX);
    const std::vector<zkStr>& texts = FillTexts();
    for (int i = 0; i < FILL_ROWS; i++) {
        list.Add(i, texts[i]);
    }
    gui.HandleNamedEvent("shown");
}

size_t TheirFillLongList(TheirState& state) {
    const std::vector<zkStr>& texts = FillTexts();
    for (int i = 0; i < FILL_ROWS; i++) {
        state[absl::StrFormat("%s_item_%d", LIST_PREFIX, i)] = texts[i].c_str();
    }
    std::vector<std::string> rows;
    for (int i = 0; i < SHOWN_ROWS; i++) {
        const auto found = state.find(absl::StrFormat("%s_item_%d", LIST_PREFIX, i));
        if (found == state.end()) {
            break;
        }
        rows.push_back(found->second);
    }
    return rows.size();
}

void CheckSameState() {
    zkUserInterfaceLocal ours;
    TheirState theirs;
    OurSetAll(ours);
    TheirSetAll(theirs);
    OurFillList(ours);
    TheirFillList(theirs);
    int mismatches = 0;
    for (const std::string& key : Keys()) {
        // Lookups in the other case must find the same entries.
        std::string upper = key;
        for (char& c : upper) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        if (ours.GetStateInt(upper.c_str()) != TheirGet(theirs, upper)) {
            mismatches++;
        }
    }
    for (int i = 0; i < KEY_COUNT; i++) {
        const std::string key = absl::StrFormat("%s_item_%d", LIST_PREFIX, i);
        if (theirs[key] != ours.GetStateString(key.c_str(), "")) {
            mismatches++;
        }
    }
    std::printf("%d int keys and %d list rows compared: %d mismatches\n", KEY_COUNT, KEY_COUNT, mismatches);
    if (mismatches != 0) {
        std::exit(1);
    }
}

void BM_OurSetStateInt(benchmark::State& state) {
    zkUserInterfaceLocal gui;
    OurSetAll(gui);
    for (auto _ : state) {
        OurSetAll(gui);
    }
    state.SetItemsProcessed(state.iterations() * KEY_COUNT);
}
BENCHMARK(BM_OurSetStateInt);

void BM_AbslSetStateInt(benchmark::State& state) {
    TheirState theirs;
    TheirSetAll(theirs);
    for (auto _ : state) {
        TheirSetAll(theirs);
    }
    state.SetItemsProcessed(state.iterations() * KEY_COUNT);
}
BENCHMARK(BM_AbslSetStateInt);

void BM_OurGetStateInt(benchmark::State& state) {
    zkUserInterfaceLocal gui;
    OurSetAll(gui);
    for (auto _ : state) {
        int sum = 0;
        for (const std::string& key : Keys()) {
            sum += gui.GetStateInt(key.c_str());
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * KEY_COUNT);
}
BENCHMARK(BM_OurGetStateInt);

void BM_AbslGetStateInt(benchmark::State& state) {
    TheirState theirs;
    TheirSetAll(theirs);
    for (auto _ : state) {
        int sum = 0;
        for (const std::string& key : Keys()) {
            sum += TheirGet(theirs, key);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * KEY_COUNT);
}
BENCHMARK(BM_AbslGetStateInt);

// The rows are new keys each time, as when a menu opens: both sides empty
// their state between fills, untimed, and keep their storage, so only the
// adds are measured (not building a GUI on one side and a map on the other).
void BM_OurListAdd(benchmark::State& state) {
    zkUserInterfaceLocal gui;
    const std::vector<std::string> rowKeys = RowKeys();
    for (auto _ : state) {
        state.PauseTiming();
        for (const std::string& key : rowKeys) {
            gui.DeleteStateVar(key.c_str());
        }
        state.ResumeTiming();
        OurFillList(gui);
        benchmark::DoNotOptimize(gui.State().GetNumPairs());
    }
    state.SetItemsProcessed(state.iterations() * KEY_COUNT);
}
BENCHMARK(BM_OurListAdd);

void BM_AbslListAdd(benchmark::State& state) {
    TheirState theirs;
    for (auto _ : state) {
        state.PauseTiming();
        theirs.clear();
        state.ResumeTiming();
        TheirFillList(theirs);
        benchmark::DoNotOptimize(theirs.size());
    }
    state.SetItemsProcessed(state.iterations() * KEY_COUNT);
}
BENCHMARK(BM_AbslListAdd);

void BM_OurListFill100k(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto gui = std::make_unique<zkUserInterfaceLocal>();
        ReadBoundDesktop(*gui);
        state.ResumeTiming();
        OurFillLongList(*gui);
        benchmark::DoNotOptimize(gui->State().GetNumPairs());
        state.PauseTiming();
        gui.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * FILL_ROWS);
}
BENCHMARK(BM_OurListFill100k)->Unit(benchmark::kMillisecond);

// Made and freed untimed, as our side's GUI is.
void BM_AbslListFill100k(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto theirs = std::make_unique<TheirState>();
        state.ResumeTiming();
        benchmark::DoNotOptimize(TheirFillLongList(*theirs));
        state.PauseTiming();
        theirs.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * FILL_ROWS);
}
BENCHMARK(BM_AbslListFill100k)->Unit(benchmark::kMillisecond);

void PrintRate(const zkBenchTimes& times, const char* label, const char* name) {
    const double ns = times.Time(name);
    if (ns > 0.0) {
        std::printf("  %-40s %12.0f ops/s\n", label, KEY_COUNT * 1e9 / ns);
    }
}

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(
        argc, argv,
        [] {
            common = &TestHost().common;
            CheckSameState();
        },
        [](const zkBenchTimes& times) {
            PrintRate(times, "SetStateInt, ours", "BM_OurSetStateInt");
            PrintRate(times, "SetStateInt, absl", "BM_AbslSetStateInt");
            PrintRate(times, "GetStateInt, ours", "BM_OurGetStateInt");
            PrintRate(times, "GetStateInt, absl", "BM_AbslGetStateInt");
            PrintRate(times, "list Add with publishing, ours", "BM_OurListAdd");
            PrintRate(times, "list Add, absl", "BM_AbslListAdd");
            times.PrintRatio("SetStateInt (ours / absl)", "BM_OurSetStateInt", "BM_AbslSetStateInt");
            times.PrintRatio("GetStateInt (ours / absl)", "BM_OurGetStateInt", "BM_AbslGetStateInt");
            times.PrintRatio("list Add (ours / absl)", "BM_OurListAdd", "BM_AbslListAdd");
            const double fillMs = times.Time("BM_OurListFill100k");
            if (fillMs > 0.0) {
                std::printf("  %-40s %12.3f s\n", "fill of 100000 rows, ours", fillMs * 1e-3);
            }
            times.PrintRatio("fill of 100000 rows (ours / absl)", "BM_OurListFill100k", "BM_AbslListFill100k");
        });
}
