// Lookup speed of zkHashIndex against std::unordered_multimap<int, int> doing
// the same job: given a list of integer keys (duplicates allowed), find every
// position that holds a queried key. Half the queries hit, half miss. Prints
// the time ratio per table size after the usual benchmark table.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "baselib/containers/HashIndex.h"
#include "baselib/containers/List.h"
#include "baselib/core/Lib.h"
#include "tests/support/TestHost.h"
#include "bench/support/BenchSupport.h"

namespace {

constexpr int QUERY_COUNT = 4096;

struct Workload {
    std::vector<int> keys;     // the list's keys, position by position
    std::vector<int> queries;  // keys to look up
};

Workload MakeWorkload(int entries) {
    std::mt19937 random(20240611u);
    // About two entries per distinct key, as with colliding names.
    std::uniform_int_distribution<int> keyOf(0, entries / 2);
    std::uniform_int_distribution<int> positionOf(0, entries - 1);
    Workload work;
    for (int i = 0; i < entries; i++) {
        work.keys.push_back(keyOf(random));
    }
    for (int i = 0; i < QUERY_COUNT; i++) {
        // Odd queries use keys above every stored key: misses.
        work.queries.push_back(i % 2 == 0 ? work.keys[positionOf(random)] : entries + keyOf(random));
    }
    return work;
}

int BucketCountFor(int entries) {
    int count = 1;
    while (count < entries) {
        count *= 2;
    }
    return count;
}

struct IndexedList {
    zkList<int> keys;
    zkHashIndex index;

    explicit IndexedList(const Workload& work) {
        const int entries = static_cast<int>(work.keys.size());
        keys.SetGranularity(entries);
        index.Init(BucketCountFor(entries), entries);
        for (int key : work.keys) {
            index.Add(key, keys.Append(key));
        }
    }

    long long SumOfPositions(int key) const {
        long long sum = 0;
        for (int p = index.First(key); p != -1; p = index.Next(p)) {
            if (keys[p] == key) {
                sum += p;
            }
        }
        return sum;
    }
};

struct Multimap {
    std::unordered_multimap<int, int> map;

    explicit Multimap(const Workload& work) {
        map.reserve(work.keys.size());
        for (int position = 0; position < static_cast<int>(work.keys.size()); position++) {
            map.emplace(work.keys[position], position);
        }
    }

    long long SumOfPositions(int key) const {
        long long sum = 0;
        auto [first, last] = map.equal_range(key);
        for (auto it = first; it != last; ++it) {
            sum += it->second;
        }
        return sum;
    }
};

template <class Table>
long long LookUpAll(const Table& table, const std::vector<int>& queries) {
    long long total = 0;
    for (int key : queries) {
        total += table.SumOfPositions(key);
    }
    return total;
}

void CheckSameAnswers(const Workload& work) {
    if (LookUpAll(IndexedList(work), work.queries) != LookUpAll(Multimap(work), work.queries)) {
        std::fprintf(stderr, "zkHashIndex and std::unordered_multimap disagree\n");
        std::exit(EXIT_FAILURE);
    }
}

template <class Table>
void BM_Lookup(benchmark::State& state) {
    const Workload work = MakeWorkload(static_cast<int>(state.range(0)));
    const Table table(work);
    for (auto _ : state) {
        benchmark::DoNotOptimize(LookUpAll(table, work.queries));
    }
    state.SetItemsProcessed(state.iterations() * QUERY_COUNT);
}

BENCHMARK(BM_Lookup<IndexedList>)->Name("zkHashIndex")->Arg(1000)->Arg(100000);
BENCHMARK(BM_Lookup<Multimap>)->Name("unordered_multimap")->Arg(1000)->Arg(100000);

// Keeps each run's time per iteration so the ratio can be printed at the end.

}  // namespace

int main(int argc, char** argv) {
    const auto prepare = [] {
        for (int entries : {1000, 100000}) {
            CheckSameAnswers(MakeWorkload(entries));
        }
    };
    return RunBenchmarks(argc, argv, prepare, [](const zkBenchTimes& times) {
        for (const std::string size : {"1000", "100000"}) {
            times.PrintRatio(size + " entries: zkHashIndex / unordered_multimap", "zkHashIndex/" + size,
                             "unordered_multimap/" + size);
        }
    });
}
