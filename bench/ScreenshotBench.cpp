// Writing a 4096 x 2160 screenshot as an uncompressed 24-bit TGA: our header
// and in-place red/blue swap against stb_image_write's stbi_write_tga_to_func
// without RLE, both into memory from the same bottom-up RGB read-back. The
// pixel bytes of both files are compared first; the report prints MB/s and
// the median time ratio.

#include <cstdio>
#include <cstring>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "bench/support/BenchSupport.h"
#include "renderer/Screenshot.h"

namespace {

constexpr int WIDTH = 4096;
constexpr int HEIGHT = 2160;
constexpr size_t PIXEL_BYTES = static_cast<size_t>(WIDTH) * HEIGHT * 3;

const std::vector<uint8_t>& ReadBack() {
    static const std::vector<uint8_t> pixels = [] {
        std::vector<uint8_t> p(PIXEL_BYTES);
        uint32_t state = 1;
        for (size_t i = 0; i < p.size(); i++) {
            state = state * 1664525u + 1013904223u;
            p[i] = static_cast<uint8_t>((i / 3 % WIDTH) + (state >> 28));
        }
        return p;
    }();
    return pixels;
}

// Our path: the read-back lands after the header, is finished in place and
// handed to the writer in one piece.
void WriteOurs(std::vector<uint8_t>& file, std::vector<uint8_t>& out) {
    std::memcpy(file.data() + TGA_HEADER_BYTES, ReadBack().data(), PIXEL_BYTES);
    R_FinishScreenshotTGA(file.data(), WIDTH, HEIGHT);
    std::memcpy(out.data(), file.data(), file.size());
}

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

void WriteStb(std::vector<uint8_t>& out) {
    out.clear();
    stbi_write_tga_to_func(AppendBytes, &out, WIDTH, HEIGHT, 3, ReadBack().data());
}

void BM_Ours(benchmark::State& state) {
    std::vector<uint8_t> file(R_ScreenshotFileBytes(WIDTH, HEIGHT));
    std::vector<uint8_t> out(file.size());
    for (auto _ : state) {
        WriteOurs(file, out);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_Stb(benchmark::State& state) {
    std::vector<uint8_t> out;
    out.reserve(R_ScreenshotFileBytes(WIDTH, HEIGHT) + 64);
    for (auto _ : state) {
        WriteStb(out);
        benchmark::DoNotOptimize(out.data());
    }
}

BENCHMARK(BM_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stb)->Unit(benchmark::kMillisecond);

bool SamePixels() {
    stbi_write_tga_with_rle = 0;
    // Our rows are already bottom first, as TGA stores them.
    stbi_flip_vertically_on_write(1);
    std::vector<uint8_t> file(R_ScreenshotFileBytes(WIDTH, HEIGHT));
    std::vector<uint8_t> ours(file.size());
    WriteOurs(file, ours);
    std::vector<uint8_t> theirs;
    WriteStb(theirs);
    // stb's header is 18 bytes too; compare what follows it.
    return theirs.size() >= ours.size() &&
           std::memcmp(ours.data() + TGA_HEADER_BYTES, theirs.data() + TGA_HEADER_BYTES, PIXEL_BYTES) == 0;
}

void Report(const zkBenchTimes& times) {
    const double megabytes = static_cast<double>(R_ScreenshotFileBytes(WIDTH, HEIGHT)) / (1024.0 * 1024.0);
    for (const char* name : {"BM_Ours", "BM_Stb"}) {
        const double ms = times.Time(name);
        std::printf("  %-40s %8.1f MB/s\n", name, ms > 0 ? megabytes / (ms * 1e-3) : 0.0);
    }
    times.PrintRatio("TGA write ours / stb_image_write", "BM_Ours", "BM_Stb");
}

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(
        argc, argv,
        [] {
            std::printf(SamePixels() ? "pixel bytes identical to stbi_write_tga_to_func\n"
                                     : "pixel bytes DIFFER from stbi_write_tga_to_func\n");
        },
        Report);
}
