// How the image list's search for repeated names grows with the image count:
// 1000, 4000 and 16000 resident image records, every hundredth name given a
// second record of other settings, listed with "listImages duplicated". Ours
// alone, timed for its growth: a linear listing grows 4 and 16 times.

#include <string>

#include <benchmark/benchmark.h>

#include "baselib/text/CmdArgs.h"
#include "bench/support/BenchSupport.h"
#include "renderer/image/Image.h"
#include "renderer/image/ImageManager.h"

namespace {

constexpr int BASE_IMAGES = 1000;
constexpr int REPEAT_EVERY = 100;

// Makes the image manager hold count resident records; the records stay
// for the benchmarks of larger counts.
void FillImages(int count) {
    while (static_cast<int>(imageManager->Images().size()) < count) {
        const int n = static_cast<int>(imageManager->Images().size());
        const std::string name = "textures/bench/t" + std::to_string(n % REPEAT_EVERY == 1 ? n - 1 : n);
        zkImage* image = imageManager->AllocImage(name.c_str());
        image->texnum = static_cast<uint32_t>(n + 1);
    }
}

void BM_ListDuplicated(benchmark::State& state) {
    FillImages(static_cast<int>(state.range(0)));
    const zkCmdArgs args("listImages duplicated", false);
    for (auto _ : state) {
        R_ListImages_f(args);
    }
    state.counters["images"] = static_cast<double>(imageManager->Images().size());
}
BENCHMARK(BM_ListDuplicated)->Arg(BASE_IMAGES)->Arg(BASE_IMAGES * 4)->Arg(BASE_IMAGES * 16)
    ->Unit(benchmark::kMillisecond);

void PrintGrowth(const zkBenchTimes& times) {
    const double base = times.Time("BM_ListDuplicated/" + std::to_string(BASE_IMAGES));
    if (base <= 0.0) {
        return;
    }
    std::printf("growth against %d images (linear: 4 and 16):\n", BASE_IMAGES);
    for (const int factor : {4, 16}) {
        const double t = times.Time("BM_ListDuplicated/" + std::to_string(BASE_IMAGES * factor));
        std::printf("  %6d images: %6.1fx\n", BASE_IMAGES * factor, t / base);
    }
}

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, [] {}, PrintGrowth);
}
