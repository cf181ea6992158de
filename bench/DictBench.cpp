// zkDict against std::unordered_map<std::string, std::string> with a
// case-insensitive hash doing the same job: set spawn-argument-like pairs,
// then find every key through a differently spelt copy of it. Two shapes:
// one dictionary of 100000 pairs (far beyond the 128 buckets a dictionary
// starts with), and 5000 entity-sized dictionaries of 20 pairs whose keys
// repeat across entities. A third pair of benchmarks releases N pooled
// strings against erasing N reference-counted entries of a map, at several
// N, to show how releasing grows with the pool's size.
//
// At three sizes N (1000, 10000, 100000 pairs) the program also times, each
// against the map: setting N keys in one dictionary, getting them back,
// deleting every key of N/20 entity dictionaries, and destroying N/20
// entity dictionaries. Deleting every key of one dictionary in random order
// runs at 1000, 10000 and 30000 pairs: a dictionary keeps its pairs in
// order, so each removal moves the later pairs down, as a vector's does.
// Finally a pool that once held 100000 strings does small work (1000
// strings acquired and released) against a pool that never grew. Prints the
// time ratios after the usual benchmark table.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "baselib/containers/Dict.h"
#include "baselib/containers/StrPool.h"
#include "baselib/core/Lib.h"
#include "tests/support/TestHost.h"
#include "bench/support/BenchSupport.h"

namespace {

constexpr int TOTAL_PAIRS = 100000;
constexpr int ENTITY_PAIRS = 20;
constexpr int ENTITY_COUNT = TOTAL_PAIRS / ENTITY_PAIRS;

struct Pair {
    std::string key;
    std::string lookup;  // the key in another letter case
    std::string value;
};

const char* const KEY_STEMS[] = {"classname", "name",  "origin", "angle",  "model",   "target",    "spawnflags",
                                 "health",    "speed", "wait",   "sound",  "def_",    "snd_",      "skin",
                                 "light",     "color", "radius", "bind",   "team",    "noclipmodel"};

std::string Respell(const std::string& text, std::mt19937& random) {
    std::string out = text;
    for (char& c : out) {
        if (std::isalpha(static_cast<unsigned char>(c)) && random() % 2 == 0) {
            c = static_cast<char>(std::isupper(static_cast<unsigned char>(c)) ? std::tolower(c) : std::toupper(c));
        }
    }
    return out;
}

std::string ValueFor(int n, std::mt19937& random) {
    switch (n % 4) {
        case 0:
            return std::to_string(static_cast<int>(random() % 4096) - 2048) + " " +
                   std::to_string(static_cast<int>(random() % 4096) - 2048) + " " + std::to_string(random() % 512);
        case 1:
            return "func_door_" + std::to_string(random() % 64);
        case 2:
            return std::to_string(random() % 360);
        default:
            return "models/mapobjects/crate" + std::to_string(random() % 32) + ".lwo";
    }
}

// 100000 distinct keys for one dictionary.
std::vector<Pair> MakeLargeDictPairs() {
    std::mt19937 random(1110u);
    std::vector<Pair> pairs;
    for (int i = 0; i < TOTAL_PAIRS; i++) {
        Pair p;
        p.key = std::string(KEY_STEMS[i % 20]) + "_" + std::to_string(i);
        p.lookup = Respell(p.key, random);
        p.value = ValueFor(i, random);
        pairs.push_back(p);
    }
    return pairs;
}

// 5000 entities of 20 pairs: the same 20 keys, values mostly distinct.
std::vector<Pair> MakeEntityPairs() {
    std::mt19937 random(1113u);
    std::vector<Pair> pairs;
    for (int e = 0; e < ENTITY_COUNT; e++) {
        for (int k = 0; k < ENTITY_PAIRS; k++) {
            Pair p;
            p.key = KEY_STEMS[k];
            p.lookup = Respell(p.key, random);
            p.value = ValueFor(e * ENTITY_PAIRS + k, random);
            pairs.push_back(p);
        }
    }
    return pairs;
}

struct NoCaseHash {
    size_t operator()(const std::string& text) const {
        size_t hash = 14695981039346656037ull;
        for (unsigned char c : text) {
            hash = (hash ^ static_cast<size_t>(std::tolower(c))) * 1099511628211ull;
        }
        return hash;
    }
};

struct NoCaseEqual {
    bool operator()(const std::string& a, const std::string& b) const {
        return zkStr::CompareNoCase(a.c_str(), b.c_str()) == 0;
    }
};

using StdDict = std::unordered_map<std::string, std::string, NoCaseHash, NoCaseEqual>;

void Set(zkDict& d, const Pair& p) {
    d.Set(p.key.c_str(), p.value.c_str());
}

void Set(StdDict& d, const Pair& p) {
    auto [it, inserted] = d.try_emplace(p.key, p.value);
    if (!inserted) {
        it->second = p.value;
    }
}

size_t FoundLength(const zkDict& d, const Pair& p) {
    const zkDictPair* pair = d.FindKey(p.lookup.c_str());
    return pair == nullptr ? 0 : static_cast<size_t>(pair->value->Length());
}

size_t FoundLength(const StdDict& d, const Pair& p) {
    auto it = d.find(p.lookup);
    return it == d.end() ? 0 : it->second.size();
}

// Fills `dictCount` dictionaries, pairsPerDict pairs each, then finds every
// key again; returns the total length of the values found.
template <class Dict>
size_t SetAndFind(std::vector<Dict>& dicts, const std::vector<Pair>& pairs, int pairsPerDict) {
    for (size_t i = 0; i < pairs.size(); i++) {
        Set(dicts[i / static_cast<size_t>(pairsPerDict)], pairs[i]);
    }
    size_t total = 0;
    for (size_t i = 0; i < pairs.size(); i++) {
        total += FoundLength(dicts[i / static_cast<size_t>(pairsPerDict)], pairs[i]);
    }
    return total;
}

void CheckSameAnswers(const std::vector<Pair>& pairs, int pairsPerDict) {
    const size_t dictCount = pairs.size() / static_cast<size_t>(pairsPerDict);
    std::vector<zkDict> ours(dictCount);
    std::vector<StdDict> theirs(dictCount);
    if (SetAndFind(ours, pairs, pairsPerDict) != SetAndFind(theirs, pairs, pairsPerDict)) {
        std::fprintf(stderr, "zkDict and std::unordered_map disagree\n");
        std::exit(EXIT_FAILURE);
    }
}

// Deletes outside the timed part.
template <class T>
void DeleteUntimed(benchmark::State& state, T* object) {
    state.PauseTiming();
    delete object;
    state.ResumeTiming();
}

// The dictionaries are destroyed outside the timed part: destroying zkDicts
// releases their pooled strings, which the release benchmark measures.
template <class Dict>
void BM_SetFind(benchmark::State& state, const std::vector<Pair>& pairs, int pairsPerDict) {
    const size_t dictCount = pairs.size() / static_cast<size_t>(pairsPerDict);
    for (auto _ : state) {
        auto* dicts = new std::vector<Dict>(dictCount);
        benchmark::DoNotOptimize(SetAndFind(*dicts, pairs, pairsPerDict));
        DeleteUntimed(state, dicts);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(pairs.size()) * 2);
}

std::vector<std::string> MakePoolTexts(int count) {
    std::vector<std::string> texts;
    for (int i = 0; i < count; i++) {
        texts.push_back("pooled text " + std::to_string(i));
    }
    return texts;
}

// Releases every string of a pool of N, oldest first (each release moves
// the rest of the list down and renumbers the hash tables).
void BM_PoolRelease(benchmark::State& state) {
    const std::vector<std::string> texts = MakePoolTexts(static_cast<int>(state.range(0)));
    std::vector<const zkPooledStr*> strings(texts.size());
    for (auto _ : state) {
        state.PauseTiming();
        zkStrPool pool;
        pool.SetCaseSensitive(false);
        for (size_t i = 0; i < texts.size(); i++) {
            strings[i] = pool.Acquire(texts[i].c_str());
        }
        state.ResumeTiming();
        for (const zkPooledStr* str : strings) {
            pool.Release(str);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same job on a map of reference counts: count down, erase at zero.
void BM_MapRelease(benchmark::State& state) {
    const std::vector<std::string> texts = MakePoolTexts(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        std::unordered_map<std::string, int, NoCaseHash, NoCaseEqual> counts;
        for (const std::string& text : texts) {
            counts[text]++;
        }
        state.ResumeTiming();
        for (const std::string& text : texts) {
            auto it = counts.find(text);
            if (--it->second < 1) {
                counts.erase(it);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The first n pairs of the large set, for one dictionary of n pairs.
std::vector<Pair> FirstPairs(int n) {
    const std::vector<Pair> all = MakeLargeDictPairs();
    return std::vector<Pair>(all.begin(), all.begin() + n);
}

// n pairs in entity dictionaries of 20.
std::vector<Pair> FirstEntityPairs(int n) {
    const std::vector<Pair> all = MakeEntityPairs();
    return std::vector<Pair>(all.begin(), all.begin() + n);
}

template <class Dict>
void FillDicts(std::vector<Dict>& dicts, const std::vector<Pair>& pairs, int pairsPerDict) {
    for (size_t i = 0; i < pairs.size(); i++) {
        Set(dicts[i / static_cast<size_t>(pairsPerDict)], pairs[i]);
    }
}

// Entity dictionaries holding the pairs, made outside the timed part.
template <class Dict>
std::vector<Dict>* NewEntityDictsUntimed(benchmark::State& state, const std::vector<Pair>& pairs) {
    state.PauseTiming();
    auto* dicts = new std::vector<Dict>(pairs.size() / ENTITY_PAIRS);
    FillDicts(*dicts, pairs, ENTITY_PAIRS);
    state.ResumeTiming();
    return dicts;
}

void Erase(zkDict& d, const Pair& p) {
    d.Delete(p.lookup.c_str());
}

void Erase(StdDict& d, const Pair& p) {
    d.erase(p.lookup);
}

size_t Count(const zkDict& d) {
    return static_cast<size_t>(d.GetNumPairs());
}

size_t Count(const StdDict& d) {
    return d.size();
}

template <class Dict>
void BM_Set(benchmark::State& state) {
    const std::vector<Pair> pairs = FirstPairs(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto* d = new Dict;
        for (const Pair& p : pairs) {
            Set(*d, p);
        }
        benchmark::DoNotOptimize(Count(*d));
        DeleteUntimed(state, d);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <class Dict>
void BM_Get(benchmark::State& state) {
    const std::vector<Pair> pairs = FirstPairs(static_cast<int>(state.range(0)));
    Dict d;
    for (const Pair& p : pairs) {
        Set(d, p);
    }
    for (auto _ : state) {
        size_t total = 0;
        for (const Pair& p : pairs) {
            total += FoundLength(d, p);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Every key of every entity dictionary, in the order they were set.
template <class Dict>
void BM_DeleteEntityKeys(benchmark::State& state) {
    const std::vector<Pair> pairs = FirstEntityPairs(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto* dicts = NewEntityDictsUntimed<Dict>(state, pairs);
        for (size_t i = 0; i < pairs.size(); i++) {
            Erase((*dicts)[i / ENTITY_PAIRS], pairs[i]);
        }
        benchmark::DoNotOptimize(Count((*dicts)[0]));
        DeleteUntimed(state, dicts);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <class Dict>
void BM_DestroyEntityDicts(benchmark::State& state) {
    const std::vector<Pair> pairs = FirstEntityPairs(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto* dicts = NewEntityDictsUntimed<Dict>(state, pairs);
        delete dicts;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Every key of one dictionary, in random order.
template <class Dict>
void BM_DeleteRandomKeys(benchmark::State& state) {
    std::vector<Pair> pairs = FirstPairs(static_cast<int>(state.range(0)));
    std::vector<Pair> order = pairs;
    std::shuffle(order.begin(), order.end(), std::mt19937(1117u));
    for (auto _ : state) {
        state.PauseTiming();
        auto* d = new Dict;
        for (const Pair& p : pairs) {
            Set(*d, p);
        }
        state.ResumeTiming();
        for (const Pair& p : order) {
            Erase(*d, p);
        }
        benchmark::DoNotOptimize(Count(*d));
        DeleteUntimed(state, d);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

constexpr int SMALL_WORK_STRINGS = 1000;
constexpr int LARGE_POOL_STRINGS = 100000;

// 1000 strings acquired and released in a pool that first held `before`
// strings (all released again before the timing starts).
void BM_PoolSmallWork(benchmark::State& state) {
    const std::vector<std::string> large = MakePoolTexts(static_cast<int>(state.range(0)));
    const std::vector<std::string> small = MakePoolTexts(SMALL_WORK_STRINGS);
    zkStrPool pool;
    pool.SetCaseSensitive(false);
    std::vector<const zkPooledStr*> strings(large.size());
    for (size_t i = 0; i < large.size(); i++) {
        strings[i] = pool.Acquire(large[i].c_str());
    }
    // Newest first: the cheapest order for every implementation.
    for (size_t i = large.size(); i-- > 0;) {
        pool.Release(strings[i]);
    }
    strings.resize(small.size());
    for (auto _ : state) {
        for (size_t i = 0; i < small.size(); i++) {
            strings[i] = pool.Acquire(small[i].c_str());
        }
        for (const zkPooledStr* str : strings) {
            pool.Release(str);
        }
    }
    state.SetItemsProcessed(state.iterations() * SMALL_WORK_STRINGS);
}

const std::vector<Pair>& LargeDictPairs() {
    static const std::vector<Pair> pairs = MakeLargeDictPairs();
    return pairs;
}

const std::vector<Pair>& EntityPairs() {
    static const std::vector<Pair> pairs = MakeEntityPairs();
    return pairs;
}

void BM_OneLargeDict_zkDict(benchmark::State& state) {
    BM_SetFind<zkDict>(state, LargeDictPairs(), TOTAL_PAIRS);
}
void BM_OneLargeDict_unordered_map(benchmark::State& state) {
    BM_SetFind<StdDict>(state, LargeDictPairs(), TOTAL_PAIRS);
}
void BM_EntityDicts_zkDict(benchmark::State& state) {
    BM_SetFind<zkDict>(state, EntityPairs(), ENTITY_PAIRS);
}
void BM_EntityDicts_unordered_map(benchmark::State& state) {
    BM_SetFind<StdDict>(state, EntityPairs(), ENTITY_PAIRS);
}

BENCHMARK(BM_OneLargeDict_zkDict)->Name("OneLargeDict/zkDict")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OneLargeDict_unordered_map)->Name("OneLargeDict/unordered_map")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntityDicts_zkDict)->Name("EntityDicts/zkDict")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntityDicts_unordered_map)->Name("EntityDicts/unordered_map")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PoolRelease)
    ->Name("Release/zkStrPool")
    ->Unit(benchmark::kMillisecond)
    ->Arg(12500)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Iterations(2);
BENCHMARK(BM_MapRelease)
    ->Name("Release/unordered_map")
    ->Unit(benchmark::kMillisecond)
    ->Arg(12500)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000);

void DictSizes(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Set<zkDict>)->Name("Set/zkDict")->Apply(DictSizes);
BENCHMARK(BM_Set<StdDict>)->Name("Set/unordered_map")->Apply(DictSizes);
BENCHMARK(BM_Get<zkDict>)->Name("Get/zkDict")->Apply(DictSizes);
BENCHMARK(BM_Get<StdDict>)->Name("Get/unordered_map")->Apply(DictSizes);
BENCHMARK(BM_DeleteEntityKeys<zkDict>)->Name("DeleteEntityKeys/zkDict")->Apply(DictSizes)->Iterations(3);
BENCHMARK(BM_DeleteEntityKeys<StdDict>)->Name("DeleteEntityKeys/unordered_map")->Apply(DictSizes);
BENCHMARK(BM_DestroyEntityDicts<zkDict>)->Name("DestroyEntityDicts/zkDict")->Apply(DictSizes)->Iterations(3);
BENCHMARK(BM_DestroyEntityDicts<StdDict>)->Name("DestroyEntityDicts/unordered_map")->Apply(DictSizes);
BENCHMARK(BM_DeleteRandomKeys<zkDict>)
    ->Name("DeleteRandomKeys/zkDict")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_DeleteRandomKeys<StdDict>)
    ->Name("DeleteRandomKeys/unordered_map")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PoolSmallWork)->Name("PoolSmallWork")->Arg(0)->Arg(LARGE_POOL_STRINGS)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    const auto prepare = [] {
        CheckSameAnswers(EntityPairs(), ENTITY_PAIRS);
        CheckSameAnswers(LargeDictPairs(), TOTAL_PAIRS);
    };
    return RunBenchmarks(argc, argv, prepare, [](const zkBenchTimes& times) {
        std::printf("ours / std time ratio:\n");
        times.PrintRatio("one dictionary of 100000 pairs", "OneLargeDict/zkDict", "OneLargeDict/unordered_map");
        times.PrintRatio("5000 dictionaries of 20 pairs", "EntityDicts/zkDict", "EntityDicts/unordered_map");
        for (const std::string n : {"12500", "25000", "50000", "100000"}) {
            times.PrintRatio("release of " + n + " strings", "Release/zkStrPool/" + n, "Release/unordered_map/" + n);
        }
        for (const std::string group : {"Set", "Get", "DeleteEntityKeys", "DestroyEntityDicts"}) {
            for (const std::string n : {"1000", "10000", "100000"}) {
                times.PrintRatio(group + " " + n, group + "/zkDict/" + n, group + "/unordered_map/" + n);
            }
        }
        for (const std::string n : {"1000", "10000", "30000"}) {
            times.PrintRatio("DeleteRandomKeys " + n, "DeleteRandomKeys/zkDict/" + n,
                             "DeleteRandomKeys/unordered_map/" + n);
        }
        std::printf("small pool work after the pool held %d strings / in a pool that never grew:\n",
                    LARGE_POOL_STRINGS);
        times.PrintRatio("1000 strings acquired and released", "PoolSmallWork/" + std::to_string(LARGE_POOL_STRINGS),
                         "PoolSmallWork/0");
    });
}
