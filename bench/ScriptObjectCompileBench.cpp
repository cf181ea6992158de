// Compiling script object types with many methods, timed for tracking: a
// base object of 64, 256 and 1024 methods, each method calling the next one
// on the object, and 16 objects derived from it that override every eighth
// method. Each size holds four times the methods, calls and inherited
// methods of the one before. Prints each size's median milliseconds and the
// ratio from one size to the next: about 4 is linear growth.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <iterator>
#include <memory>
#include <string>

#include "bench/support/BenchSupport.h"
#include "bench/support/GameClassesBench.h"
#include "game/GameLocal.h"
#include "game/script/Program.h"
#include "tests/game/GameBinding.h"

namespace {

constexpr int METHODS[] = {64, 256, 1024};
constexpr int NUM_SIZES = static_cast<int>(std::size(METHODS));
constexpr int DERIVED = 16;
constexpr int OVERRIDE_STEP = 8;

std::string Method(int i) { return "m" + std::to_string(i); }

std::string ObjectScript(int methods) {
    std::string text = "object base {\n";
    for (int i = 0; i < methods; i++) {
        text += "    float " + Method(i) + "(float x);\n";
    }
    text += "};\n";
    for (int d = 0; d < DERIVED; d++) {
        text += "object derived" + std::to_string(d) + " : base {\n";
        for (int i = d % OVERRIDE_STEP; i < methods; i += OVERRIDE_STEP) {
            text += "    float " + Method(i) + "(float x);\n";
        }
        text += "};\n";
    }
    for (int i = 0; i < methods; i++) {
        const std::string next = Method((i + 1) % methods);
        text += "float base::" + Method(i) + "(float x) { if (x > 0) { return " + next + "(x - 1); } return x; }\n";
    }
    for (int d = 0; d < DERIVED; d++) {
        for (int i = d % OVERRIDE_STEP; i < methods; i += OVERRIDE_STEP) {
            text += "float derived" + std::to_string(d) + "::" + Method(i) + "(float x) { return x + 1; }\n";
        }
    }
    return text;
}

std::string texts[NUM_SIZES];

zkProgram& Program() {
    static std::unique_ptr<zkProgram> program = std::make_unique<zkProgram>();
    return *program;
}

bool Compile(int size) {
    Program().PrepareCompile();
    return Program().CompileSource("script/objects.script", texts[size].c_str(), true);
}

void BM_ObjectCompile(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    for (auto _ : state) {
        if (!Compile(size)) {
            state.SkipWithError("the object script must compile");
            break;
        }
    }
    state.counters["methods"] = METHODS[size];
    state.counters["statements"] = Program().NumStatements();
}

void Prepare() {
    StartGameClasses();
    TestHost().fileSystem.AddFile("script/tolm_defs.script", "scriptEvent void println(string text);\n");
    for (int i = 0; i < NUM_SIZES; i++) {
        texts[i] = ObjectScript(METHODS[i]);
        if (!Compile(i)) {
            std::printf("the script of %d methods does not compile\n", METHODS[i]);
        }
    }
}

}  // namespace

BENCHMARK(BM_ObjectCompile)->DenseRange(0, NUM_SIZES - 1)->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, Prepare, [](const zkBenchTimes& times) {
        for (int i = 0; i < NUM_SIZES; i++) {
            std::printf("  %5d methods %10.2f ms\n", METHODS[i], times.Time("BM_ObjectCompile/" + std::to_string(i)));
        }
        for (int i = 1; i < NUM_SIZES; i++) {
            times.PrintRatio(std::to_string(METHODS[i - 1]) + " -> " + std::to_string(METHODS[i]) + " methods",
                             "BM_ObjectCompile/" + std::to_string(i), "BM_ObjectCompile/" + std::to_string(i - 1));
        }
    });
}
