// zkStr against std::string doing the same work: building a text by appends
// and comparing texts. Prints the time ratio of each pair after the runs
// (above 1 means zkStr is slower).
//
// Appends are measured at three lengths (5 KB, 50 KB and 500 KB of five-byte
// pieces, and as many single characters) to show that building a text costs
// time in proportion to its length; short texts stay in the inline buffer
// and need no heap block at all.

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "baselib/core/Lib.h"
#include "baselib/text/Str.h"
#include "tests/support/TestHost.h"
#include "bench/support/BenchSupport.h"

namespace {

constexpr int SHORT_PIECES = 3;      // "word word word ": stays under 20 characters
const char* const PIECE = "word ";

template <typename String>
void AppendPieces(benchmark::State& state) {
    const int pieces = static_cast<int>(state.range(0));
    for (auto _ : state) {
        String s;
        for (int i = 0; i < pieces; i++) {
            s += PIECE;
        }
        benchmark::DoNotOptimize(s.c_str());
    }
}

template <typename String>
void AppendCharacters(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        String s;
        for (int i = 0; i < count; i++) {
            s += static_cast<char>('a' + (i & 15));
        }
        benchmark::DoNotOptimize(s.c_str());
    }
}

// Texts that agree up to their last character, the worst case for a compare.
std::string MakeText(int length, char last) {
    std::string text(static_cast<size_t>(length - 1), 'm');
    text += last;
    return text;
}

void CompareZkStr(benchmark::State& state) {
    const int length = static_cast<int>(state.range(0));
    const zkStr a(MakeText(length, 'a').c_str());
    const zkStr b(MakeText(length, 'b').c_str());
    for (auto _ : state) {
        benchmark::DoNotOptimize(zkStr::Compare(a, b));
        benchmark::ClobberMemory();
    }
}

void CompareStdString(benchmark::State& state) {
    const int length = static_cast<int>(state.range(0));
    const std::string a = MakeText(length, 'a');
    const std::string b = MakeText(length, 'b');
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.compare(b));
        benchmark::ClobberMemory();
    }
}

// 1000, 10000 and 100000 pieces make texts of 5 KB, 50 KB and 500 KB.
BENCHMARK_TEMPLATE(AppendPieces, zkStr)
    ->Name("AppendPieces/zkStr")
    ->Arg(SHORT_PIECES)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(AppendPieces, std::string)
    ->Name("AppendPieces/std")
    ->Arg(SHORT_PIECES)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(AppendCharacters, zkStr)
    ->Name("AppendChars/zkStr")
    ->Arg(16)
    ->Arg(5000)
    ->Arg(50000)
    ->Arg(500000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(AppendCharacters, std::string)
    ->Name("AppendChars/std")
    ->Arg(16)
    ->Arg(5000)
    ->Arg(50000)
    ->Arg(500000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(CompareZkStr)->Name("Compare/zkStr")->Arg(8)->Arg(64)->Arg(1024);
BENCHMARK(CompareStdString)->Name("Compare/std")->Arg(8)->Arg(64)->Arg(1024);

}  // namespace

int main(int argc, char** argv) {
    // "Group/zkStr/arg" is paired with "Group/std/arg".
    return RunBenchmarks(argc, argv, nullptr, [](const zkBenchTimes& times) {
        std::printf("zkStr / std::string time ratio:\n");
        for (const auto& [name, ourTime] : times.All()) {
            const size_t at = name.find("/zkStr");
            if (at != std::string::npos) {
                std::string other = name;
                other.replace(at, 6, "/std");
                times.PrintRatio(name, name, other);
            }
        }
    });
}
