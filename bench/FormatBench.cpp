// zkStr::snPrintf against the C library's snprintf doing the same job: format
// a status line of about 60 characters into a buffer of 64 bytes, 1 KB and
// 16 KB. The text fits every buffer, so the size of the buffer should not
// matter to either. Prints the time ratio per buffer size (above 1 means
// snPrintf is slower).

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "baselib/text/Str.h"
#include "bench/support/BenchSupport.h"

namespace {

constexpr const char* FORMAT = "%s: %d clients, %.2f ms frame, map %s";

int FormatOurs(char* buffer, int size, int i) {
    return zkStr::snPrintf(buffer, size, FORMAT, "server", i & 63, 16.6667, "maps/game/hub.map");
}

int FormatTheirs(char* buffer, int size, int i) {
    return std::snprintf(buffer, static_cast<size_t>(size), FORMAT, "server", i & 63, 16.6667, "maps/game/hub.map");
}

void CheckSameText() {
    char ours[64];
    char theirs[64];
    if (FormatOurs(ours, sizeof(ours), 5) != FormatTheirs(theirs, sizeof(theirs), 5) ||
        std::strcmp(ours, theirs) != 0) {
        std::fprintf(stderr, "zkStr::snPrintf and snprintf disagree\n");
        std::exit(EXIT_FAILURE);
    }
}

template <int (*Format)(char*, int, int)>
void BM_Format(benchmark::State& state) {
    std::vector<char> buffer(static_cast<size_t>(state.range(0)));
    const int size = static_cast<int>(buffer.size());
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Format(buffer.data(), size, i++));
        benchmark::ClobberMemory();
    }
}

const int SIZES[] = {64, 1024, 16384};

BENCHMARK(BM_Format<FormatOurs>)->Name("Format/snPrintf")->Arg(64)->Arg(1024)->Arg(16384);
BENCHMARK(BM_Format<FormatTheirs>)->Name("Format/snprintf")->Arg(64)->Arg(1024)->Arg(16384);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, CheckSameText, [](const zkBenchTimes& times) {
        std::printf("zkStr::snPrintf / snprintf time ratio:\n");
        for (int size : SIZES) {
            const std::string n = std::to_string(size);
            times.PrintRatio(n + "-byte buffer", "Format/snPrintf/" + n, "Format/snprintf/" + n);
        }
    });
}
