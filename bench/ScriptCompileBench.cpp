// The script compiler against Lua 5.4's compiler on the same work: a
// generated script of 2000 functions (about 100k statements and 20k
// distinct constants) compiled from memory into a fresh program, against
// luaL_loadbuffer of its Lua twin into a fresh state. Prints the median
// milliseconds and the ratio ours / Lua.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "bench/support/BenchSupport.h"
#include "bench/support/GameClassesBench.h"
#include "game/GameLocal.h"
#include "game/gamesys/Class.h"
#include "game/gamesys/Event.h"
#include "game/script/Program.h"
#include "tests/game/GameBinding.h"
#include "tests/game/script/GeneratedScript.h"

namespace {

constexpr int FUNCTIONS = 2000;

const std::string& ScriptText() {
    static const std::string text = generated::Script(FUNCTIONS);
    return text;
}

const std::string& LuaText() {
    static const std::string text = generated::Lua(FUNCTIONS);
    return text;
}

zkProgram& Program() {
    static std::unique_ptr<zkProgram> program = std::make_unique<zkProgram>();
    return *program;
}

bool CompileOurs() {
    Program().PrepareCompile();
    return Program().CompileSource("script/bench.script", ScriptText().c_str(), true);
}

void BM_ScriptCompile(benchmark::State& state) {
    for (auto _ : state) {
        if (!CompileOurs()) {
            state.SkipWithError("the generated script must compile");
            break;
        }
    }
    state.counters["statements"] = Program().NumStatements();
    state.counters["definitions"] = Program().NumDefs();
}

void BM_LuaLoadBuffer(benchmark::State& state) {
    for (auto _ : state) {
        lua_State* lua = luaL_newstate();
        const int status = luaL_loadbuffer(lua, LuaText().data(), LuaText().size(), "bench");
        lua_close(lua);
        if (status != LUA_OK) {
            state.SkipWithError("the Lua twin must compile");
            break;
        }
    }
}

void Prepare() {
    StartGameClasses();
    TestHost().fileSystem.AddFile("script/tolm_defs.script", "scriptEvent void println(string text);\n");
    if (!CompileOurs()) {
        std::printf("the generated script does not compile\n");
    }
    std::printf("generated script: %d functions, %d statements, %d definitions, %zu bytes (Lua twin %zu bytes)\n",
                Program().NumFunctions(), Program().NumStatements(), Program().NumDefs(), ScriptText().size(),
                LuaText().size());
}

}  // namespace

// Both run with millisecond units, so the remembered medians are milliseconds.
BENCHMARK(BM_ScriptCompile)->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);
BENCHMARK(BM_LuaLoadBuffer)->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, Prepare, [](const zkBenchTimes& times) {
        for (const char* name : {"BM_ScriptCompile", "BM_LuaLoadBuffer"}) {
            std::printf("  %-40s %10.2f ms\n", name, times.Time(name));
        }
        times.PrintRatio("script compile / Lua load", "BM_ScriptCompile", "BM_LuaLoadBuffer");
    });
}
