// The script interpreter and its threads against Lua 5.4 on the same work,
// compiling excluded: a recursive fib(20), a 400k-step float loop, vector
// maths (Lua keeps a vector in three locals, a value as ours is, not a
// table made each step), 50k string concatenations, and 1000 threads of 100 frame waits
// (run by their owner, and through the event queue) against 1000
// coroutines resumed from C. Lua computes in doubles. Prints the median
// milliseconds and the ratios ours / Lua.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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
#include "game/script/Thread.h"
#include "tests/game/GameBinding.h"

namespace {

constexpr int THREADS = 1000;
constexpr int WAITS = 100;
constexpr double SUM_AGREEMENT = 1e-4;  // relative; float sums of this many steps stay within 1e-5

const char* const SCRIPT =
    "float result; string text;\n"
    "float fib(float n) { if (n < 2) { return n; } return fib(n - 1) + fib(n - 2); }\n"
    "void runFib() { result = fib(20); }\n"
    "void runLoop() { float i; float s = 0; for (i = 0; i < 400000; i++) { s = s + i * 0.5; } result = s; }\n"
    "void runVectors() { float i; vector v = '1 2 3'; vector w = '0 0 0'; float d = 0;\n"
    "  for (i = 0; i < 100000; i++) { w = w + v * 0.5; d = d + w * v; } result = d; }\n"
    "void runStrings() { float i; float n = 0; text = \"\";\n"
    "  for (i = 0; i < 50000; i++) { text = text + \"a\"; n++; if (n > 100) { text = \"\"; n = 0; } } }\n"
    "void waiter() { float i; for (i = 0; i < 100; i++) { sys.waitFrame(); } }\n";

const char* const LUA =
    "function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
    "function runFib() result = fib(20) end\n"
    "function runLoop() local s = 0.0 for i = 0, 399999 do s = s + i * 0.5 end result = s end\n"
    "function runVectors() local vx, vy, vz = 1.0, 2.0, 3.0 local wx, wy, wz = 0.0, 0.0, 0.0 local d = 0.0\n"
    "  for i = 0, 99999 do wx, wy, wz = wx + vx * 0.5, wy + vy * 0.5, wz + vz * 0.5\n"
    "    d = d + wx * vx + wy * vy + wz * vz end result = d end\n"
    "function runStrings() local n = 0 text = ''\n"
    "  for i = 0, 49999 do text = text .. 'a' n = n + 1 if n > 100 then text = '' n = 0 end end end\n"
    "function waiter() for i = 1, 100 do coroutine.yield() end end\n";

void RunScript(const char* function) {
    auto* thread = new zkThread(gameLocal.program.FindFunction(function));
    thread->Start();
    delete thread;
}

lua_State* Lua() {
    static lua_State* lua = [] {
        lua_State* state = luaL_newstate();
        luaL_openlibs(state);
        luaL_dostring(state, LUA);
        return state;
    }();
    return lua;
}

void RunLua(const char* function) {
    lua_getglobal(Lua(), function);
    lua_call(Lua(), 0, 0);
}

template <const char* const* Name>
void BM_Ours(benchmark::State& state) {
    for (auto _ : state) {
        RunScript(*Name);
    }
}

template <const char* const* Name>
void BM_Lua(benchmark::State& state) {
    for (auto _ : state) {
        RunLua(*Name);
    }
}

const char* const FIB = "runFib";
const char* const LOOP = "runLoop";
const char* const VECTORS = "runVectors";
const char* const STRINGS = "runStrings";

// Every thread is run by its owner: started, then executed once per frame.
// The threads that ran to their end.
int RunOwnerDrivenThreads() {
    static const scriptFunction_t* waiter = gameLocal.program.FindFunction("waiter");
    static std::vector<zkThread*> threads(THREADS);
    for (zkThread*& thread : threads) {
        thread = new zkThread(waiter);
        thread->ownerDriven = true;
        thread->DisableAutoRemove();
    }
    for (int frame = 0; frame <= WAITS; frame++) {
        for (zkThread* thread : threads) {
            thread->Execute();
        }
    }
    int finished = 0;
    for (zkThread* thread : threads) {
        finished += thread->IsDying() ? 1 : 0;
        delete thread;
    }
    return finished;
}

void BM_ThreadsOwnerDriven(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(RunOwnerDrivenThreads());
    }
}

// Every thread schedules itself: the event queue runs each one per 16 ms frame.
void BM_ThreadsEventQueue(benchmark::State& state) {
    const scriptFunction_t* waiter = gameLocal.program.FindFunction("waiter");
    for (auto _ : state) {
        for (int i = 0; i < THREADS; i++) {
            (new zkThread(waiter))->DelayedStart(0);
        }
        for (int frame = 0; frame <= WAITS + 1; frame++) {
            gameLocal.time += USERCMD_MSEC;
            zkEvent::ServiceEvents();
        }
        if (zkThread::NumThreads() != 0) {
            state.SkipWithError("every thread must have finished");
            break;
        }
    }
}

// Threads started into their first wait and deleted again, oldest first: the cost of the thread list
// itself, at three sizes (each about twice the one before when it grows linearly), against Lua's coroutines
// doing the same.
void BM_ThreadsStartAndDelete(benchmark::State& state) {
    const scriptFunction_t* waiter = gameLocal.program.FindFunction("waiter");
    std::vector<zkThread*> threads(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        for (zkThread*& thread : threads) {
            thread = new zkThread(waiter);
            thread->ownerDriven = true;
            thread->DisableAutoRemove();
            thread->Execute();
        }
        for (zkThread* thread : threads) {
            delete thread;
        }
    }
}

// 1000 coroutines resumed from C once per frame; the ones that returned
// after their 100 yields.
int RunLuaCoroutines() {
    lua_State* lua = Lua();
    static std::vector<lua_State*> coroutines(THREADS);
    // Each coroutine stays on the main stack while it runs, so the stack needs room for all of them.
    lua_checkstack(lua, THREADS + LUA_MINSTACK);
    for (lua_State*& co : coroutines) {
        co = lua_newthread(lua);
        lua_getglobal(co, "waiter");
    }
    int finished = 0;
    for (int frame = 0; frame <= WAITS; frame++) {
        for (lua_State* co : coroutines) {
            int results = 0;
            finished += lua_resume(co, lua, 0, &results) == LUA_OK ? 1 : 0;
        }
    }
    lua_settop(lua, 0);
    lua_gc(lua, LUA_GCCOLLECT);
    return finished;
}

void BM_LuaCoroutines(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(RunLuaCoroutines());
    }
}

// The same on Lua: coroutines started into their first yield and dropped again, collected at the end.
void BM_LuaStartAndDrop(benchmark::State& state) {
    lua_State* lua = Lua();
    const int count = static_cast<int>(state.range(0));
    lua_checkstack(lua, count + LUA_MINSTACK);
    for (auto _ : state) {
        for (int i = 0; i < count; i++) {
            lua_State* co = lua_newthread(lua);
            lua_getglobal(co, "waiter");
            int results = 0;
            lua_resume(co, lua, 0, &results);
        }
        lua_settop(lua, 0);
        lua_gc(lua, LUA_GCCOLLECT);
    }
}

float OurResult() { return *gameLocal.program.FindDef(nullptr, "result", &scriptNamespaceDef)->value.floatPtr; }

double LuaGlobalNumber(const char* name) {
    lua_getglobal(Lua(), name);
    const double value = lua_tonumber(Lua(), -1);
    lua_pop(Lua(), 1);
    return value;
}

std::string LuaGlobalString(const char* name) {
    lua_getglobal(Lua(), name);
    size_t length = 0;
    const char* text = lua_tolstring(Lua(), -1, &length);
    std::string value = text != nullptr ? std::string(text, length) : std::string();
    lua_pop(Lua(), 1);
    return value;
}

// Both sides give the same answers: fib exactly, the sums to the float
// rounding of 100k-400k additions (ours adds in floats, Lua in doubles),
// the same text; every thread and coroutine runs its 100 waits to the end.
bool SameAnswers() {
    bool same = true;
    for (const char* function : {FIB, LOOP, VECTORS}) {
        RunScript(function);
        const double ours = OurResult();
        RunLua(function);
        const double lua = LuaGlobalNumber("result");
        const bool agree = std::fabs(ours - lua) <= SUM_AGREEMENT * std::fabs(lua) && lua != 0.0;
        std::printf("%-12s ours %.9g, Lua %.17g%s\n", function, ours, lua, agree ? "" : ": they differ");
        same = same && agree;
    }
    RunScript(STRINGS);
    RunLua(STRINGS);
    const std::string ours = gameLocal.program.FindDef(nullptr, "text", &scriptNamespaceDef)->value.stringPtr;
    const std::string lua = LuaGlobalString("text");
    std::printf("%-12s ours %zu characters, Lua %zu\n", STRINGS, ours.size(), lua.size());
    same = same && ours == lua && !ours.empty();
    const int finishedThreads = RunOwnerDrivenThreads();
    const int finishedCoroutines = RunLuaCoroutines();
    std::printf("threads finished: ours %d, Lua %d of %d\n", finishedThreads, finishedCoroutines, THREADS);
    return same && finishedThreads == THREADS && finishedCoroutines == THREADS;
}

void Prepare() {
    StartGameClasses();
    TestHost().fileSystem.AddFile("script/tolm_defs.script", "scriptEvent void waitFrame();\n");
    gameLocal.program.PrepareCompile();
    if (!gameLocal.program.CompileSource("script/bench.script", SCRIPT, true)) {
        std::printf("the benchmark script does not compile\n");
        std::exit(1);
    }
    gameLocal.time = USERCMD_MSEC;
    if (!SameAnswers()) {
        std::printf("the script and Lua disagree\n");
        std::exit(1);
    }
}

}  // namespace

BENCHMARK(BM_Ours<&FIB>)->Name("BM_OursFib")->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);
BENCHMARK(BM_Lua<&FIB>)->Name("BM_LuaFib")->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);
BENCHMARK(BM_Ours<&LOOP>)->Name("BM_OursLoop")->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);
BENCHMARK(BM_Lua<&LOOP>)->Name("BM_LuaLoop")->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);
BENCHMARK(BM_Ours<&VECTORS>)->Name("BM_OursVectors")->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);
BENCHMARK(BM_Lua<&VECTORS>)->Name("BM_LuaVectors")->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);
BENCHMARK(BM_Ours<&STRINGS>)->Name("BM_OursStrings")->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);
BENCHMARK(BM_Lua<&STRINGS>)->Name("BM_LuaStrings")->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);
BENCHMARK(BM_ThreadsOwnerDriven)->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);
BENCHMARK(BM_ThreadsEventQueue)->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);
BENCHMARK(BM_LuaCoroutines)->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);
BENCHMARK(BM_ThreadsStartAndDelete)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);
BENCHMARK(BM_LuaStartAndDrop)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, Prepare, [](const zkBenchTimes& times) {
        for (const auto& entry : times.All()) {
            std::printf("  %-40s %10.3f ms\n", entry.first.c_str(), entry.second);
        }
        times.PrintRatio("fib(20) ours / Lua", "BM_OursFib", "BM_LuaFib");
        times.PrintRatio("float loop ours / Lua", "BM_OursLoop", "BM_LuaLoop");
        times.PrintRatio("vector maths ours / Lua", "BM_OursVectors", "BM_LuaVectors");
        times.PrintRatio("string concatenation ours / Lua", "BM_OursStrings", "BM_LuaStrings");
        times.PrintRatio("threads owner-driven / Lua coroutines", "BM_ThreadsOwnerDriven", "BM_LuaCoroutines");
        times.PrintRatio("threads event queue / Lua coroutines", "BM_ThreadsEventQueue", "BM_LuaCoroutines");
        for (const char* count : {"1000", "2000", "4000"}) {
            times.PrintRatio(std::string("start and delete ") + count + " threads / Lua coroutines",
                             std::string("BM_ThreadsStartAndDelete/") + count, std::string("BM_LuaStartAndDrop/") + count);
        }
        times.PrintRatio("start and delete, 2000 / 1000 threads", "BM_ThreadsStartAndDelete/2000",
                         "BM_ThreadsStartAndDelete/1000");
        times.PrintRatio("start and delete, 4000 / 2000 threads", "BM_ThreadsStartAndDelete/4000",
                         "BM_ThreadsStartAndDelete/2000");
        times.PrintRatio("Lua start and drop, 2000 / 1000", "BM_LuaStartAndDrop/2000", "BM_LuaStartAndDrop/1000");
        times.PrintRatio("Lua start and drop, 4000 / 2000", "BM_LuaStartAndDrop/4000", "BM_LuaStartAndDrop/2000");
    });
}
