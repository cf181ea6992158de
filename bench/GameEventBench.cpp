// The game's event queue and class test against what the standard library
// offers for the same jobs (no packaged library does the whole of either):
//  - 4096 events posted at random delays and serviced frame by frame, in
//    fire-time order with equal times in posting order: zkEvent's sorted
//    list against a std::multimap keyed by time holding std::function calls;
//  - "is this object of class T or a subclass": zkClass::IsType (two integer
//    comparisons) against dynamic_cast, over a five-deep class chain.
// Prints the median time ratios (ours / theirs) after the benchmark table.

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <random>
#include <vector>

#include "bench/support/BenchSupport.h"
#include "bench/support/GameClassesBench.h"
#include "framework/GameAPI.h"
#include "game/GameLocal.h"
#include "game/gamesys/Class.h"
#include "game/gamesys/Event.h"
#include "tests/game/GameBinding.h"
#include "framework/input/UsercmdGen.h"

namespace {

constexpr int EVENT_COUNT = 4096;
// The delay range includes both ends, so events can fall due at 0 and at exactly 1000 ms.
constexpr int MAX_DELAY_MS = 1000;
constexpr int OBJECT_COUNT = 4096;

// Carries one integer, matching the int parameter of Event_Tick.
const zkEventDef EV_BenchTick("benchTick", "d");

// Receives the events of both queues. The running sum gives each call a visible effect and the
// same small amount of work on either side.
class BenchTarget : public zkClass {
    ZK_CLASS_PROTOTYPE(BenchTarget)
public:
    void Event_Tick(int value) { sum += value; }
    long long sum = 0;
};
// The four levels add nothing but depth. Together with BenchTarget they form the chain for the
// class test, which asks about BenchLevel2 in the middle so that some objects pass and others
// fail.
class BenchLevel1 : public BenchTarget {
    ZK_CLASS_PROTOTYPE(BenchLevel1)
};
class BenchLevel2 : public BenchLevel1 {
    ZK_CLASS_PROTOTYPE(BenchLevel2)
};
class BenchLevel3 : public BenchLevel2 {
    ZK_CLASS_PROTOTYPE(BenchLevel3)
};
class BenchLevel4 : public BenchLevel3 {
    ZK_CLASS_PROTOTYPE(BenchLevel4)
};

// The fixed seed hands both queues the same delays on every run, so they sort identical input.
std::vector<int> Delays() {
    std::mt19937 random(20261214u);
    std::uniform_int_distribution<int> delay(0, MAX_DELAY_MS);
    std::vector<int> delays(EVENT_COUNT);
    for (int& d : delays) {
        d = delay(random);
    }
    return delays;
}

void BM_zkEventQueue(benchmark::State& state) {
    const std::vector<int> delays = Delays();
    BenchTarget target;
    for (auto _ : state) {
        // The service loop leaves the clock past the last event, so it is set back before posting;
        // delays then count from 0 in each iteration.
        gameLocal.time = 0;
        for (int i = 0; i < EVENT_COUNT; i++) {
            target.PostEventMS(&EV_BenchTick, delays[i], i);
        }
        // The game clock itself is the loop variable, since ServiceEvents takes no time argument.
        // Running one step beyond the longest delay makes sure a frame falls on or after it: with
        // 16 ms steps, 992 is too early for an event at 1000, and 1008 delivers it. No event is
        // then left pending when target goes away.
        for (gameLocal.time = 0; gameLocal.time <= MAX_DELAY_MS + USERCMD_MSEC; gameLocal.time += USERCMD_MSEC) {
            zkEvent::ServiceEvents();
        }
        benchmark::DoNotOptimize(target.sum);
    }
}

void BM_StdMultimapQueue(benchmark::State& state) {
    const std::vector<int> delays = Delays();
    BenchTarget target;
    for (auto _ : state) {
        std::multimap<int, std::function<void()>> queue;
        for (int i = 0; i < EVENT_COUNT; i++) {
            // A multimap keeps equal keys in insertion order, which gives the posting order for
            // events due at the same time.
            queue.emplace(delays[i], [&target, i] { target.Event_Tick(i); });
        }
        for (int time = 0; time <= MAX_DELAY_MS + USERCMD_MSEC; time += USERCMD_MSEC) {
            while (!queue.empty() && queue.begin()->first <= time) {
                // Extracting takes the node out without copying the std::function, and does so
                // before the call, so the queue no longer holds the entry while it runs.
                auto first = queue.extract(queue.begin());
                first.mapped()();
            }
        }
        benchmark::DoNotOptimize(target.sum);
    }
}

// Picks among the five classes with equal chance, so about three in five objects are BenchLevel2
// or below. The fixed seed gives both class tests the same sequence. The caller owns the objects
// and deletes them after its timed loop.
std::vector<zkClass*> MixedObjects() {
    std::mt19937 random(7u);
    std::uniform_int_distribution<int> level(0, 4);
    std::vector<zkClass*> objects;
    for (int i = 0; i < OBJECT_COUNT; i++) {
        switch (level(random)) {
            case 0: objects.push_back(new BenchTarget); break;
            case 1: objects.push_back(new BenchLevel1); break;
            case 2: objects.push_back(new BenchLevel2); break;
            case 3: objects.push_back(new BenchLevel3); break;
            default: objects.push_back(new BenchLevel4); break;
        }
    }
    return objects;
}

void BM_zkIsType(benchmark::State& state) {
    const std::vector<zkClass*> objects = MixedObjects();
    for (auto _ : state) {
        int count = 0;
        for (const zkClass* object : objects) {
            // Adding up the hits makes every test count towards a result that DoNotOptimize keeps
            // alive.
            count += object->IsType(BenchLevel2::Type) ? 1 : 0;
        }
        benchmark::DoNotOptimize(count);
    }
    for (zkClass* object : objects) {
        delete object;
    }
}

void BM_DynamicCast(benchmark::State& state) {
    const std::vector<zkClass*> objects = MixedObjects();
    for (auto _ : state) {
        int count = 0;
        for (const zkClass* object : objects) {
            // A failed pointer cast yields null rather than throwing, so misses simply add 0.
            count += dynamic_cast<const BenchLevel2*>(object) != nullptr ? 1 : 0;
        }
        benchmark::DoNotOptimize(count);
    }
    for (zkClass* object : objects) {
        delete object;
    }
}

}  // namespace

// These stand outside the unnamed namespace and name the parent first. Each pair has to repeat the
// C++ inheritance above, or IsType and dynamic_cast would answer differently. Only BenchTarget
// binds the event; the levels add no handlers.
ZK_CLASS_DECLARATION(zkClass, BenchTarget)
    ZK_EVENT(EV_BenchTick, BenchTarget::Event_Tick)
ZK_END_CLASS
ZK_CLASS_DECLARATION(BenchTarget, BenchLevel1)
ZK_END_CLASS
ZK_CLASS_DECLARATION(BenchLevel1, BenchLevel2)
ZK_END_CLASS
ZK_CLASS_DECLARATION(BenchLevel2, BenchLevel3)
ZK_END_CLASS
ZK_CLASS_DECLARATION(BenchLevel3, BenchLevel4)
ZK_END_CLASS

BENCHMARK(BM_zkEventQueue)->Apply(MediansOfRepetitions);
// No Name is given, so the runs carry the function names, and main looks them up by those strings.
// Renaming a function means changing main too.
BENCHMARK(BM_StdMultimapQueue)->Apply(MediansOfRepetitions);
BENCHMARK(BM_zkIsType)->Apply(MediansOfRepetitions);
BENCHMARK(BM_DynamicCast)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(
        argc, argv, [] { StartGameClasses(); },
        [](const zkBenchTimes& times) {
            // The first run is divided by the second, so a value above 1 means the engine's own
            // version is slower.
            times.PrintRatio("4096 events: zkEvent / std::multimap", "BM_zkEventQueue", "BM_StdMultimapQueue");
            times.PrintRatio("class test: IsType / dynamic_cast", "BM_zkIsType", "BM_DynamicCast");
        });
}
