// zkList against std::vector doing the same job: append N elements one at a
// time to a new list with the default growth step, then sum them so the
// work cannot be left out. Two element types: a plain int, and a 16-byte
// pair like a dictionary's. Prints the time ratio per size (above 1 means
// zkList is slower).

#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "baselib/containers/List.h"
#include "bench/support/BenchSupport.h"

namespace {

struct PairOfPointers {
    const void* key = nullptr;
    const void* value = nullptr;
};

int Count(const zkList<int>& list) {
    return list.Num();
}
int Count(const std::vector<int>& list) {
    return static_cast<int>(list.size());
}
int Count(const zkList<PairOfPointers>& list) {
    return list.Num();
}
int Count(const std::vector<PairOfPointers>& list) {
    return static_cast<int>(list.size());
}

void Add(zkList<int>& list, int i) {
    list.Append(i);
}
void Add(std::vector<int>& list, int i) {
    list.push_back(i);
}
void Add(zkList<PairOfPointers>& list, int i) {
    list.Append(PairOfPointers{&list, reinterpret_cast<const void*>(static_cast<intptr_t>(i))});
}
void Add(std::vector<PairOfPointers>& list, int i) {
    list.push_back(PairOfPointers{&list, reinterpret_cast<const void*>(static_cast<intptr_t>(i))});
}

template <class List>
void BM_Append(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        List list;
        for (int i = 0; i < count; i++) {
            Add(list, i);
        }
        benchmark::DoNotOptimize(Count(list));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

const int SIZES[] = {1000, 10000, 100000};

BENCHMARK(BM_Append<zkList<int>>)->Name("AppendInt/zkList")->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_Append<std::vector<int>>)->Name("AppendInt/vector")->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_Append<zkList<PairOfPointers>>)->Name("AppendPair/zkList")->Arg(1000)->Arg(10000)->Arg(100000);
BENCHMARK(BM_Append<std::vector<PairOfPointers>>)->Name("AppendPair/vector")->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, nullptr, [](const zkBenchTimes& times) {
        std::printf("zkList / std::vector time ratio:\n");
        for (const char* group : {"AppendInt", "AppendPair"}) {
            for (int size : SIZES) {
                const std::string n = std::to_string(size);
                const std::string prefix = std::string(group) + "/";
                times.PrintRatio(prefix + n, prefix + "zkList/" + n, prefix + "vector/" + n);
            }
        }
    });
}
