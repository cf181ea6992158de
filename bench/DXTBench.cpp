// Fast DXT1 and DXT5 encoding of generated images (smooth gradients, noise,
// a normal map) against stb_dxt and libsquish's range fit, the two packaged
// encoders of the same one-pass kind. Every output is decoded by our
// decoder, which is first checked against squish::DecompressImage; the
// report prints PSNR per encoder and image and the median time ratios.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <squish.h>
#define STB_DXT_IMPLEMENTATION
#include <stb/stb_dxt.h>

#include "bench/support/BenchSupport.h"
#include "renderer/image/DXTCodec.h"

namespace {

// A multiple of 4, so the 4x4 blocks tile the image exactly, and small enough that x and y fit a
// byte without wrapping.
constexpr int SIZE = 256;
constexpr size_t PIXELS = static_cast<size_t>(SIZE) * SIZE;

// The values serve as indexes into kindNames and the image arrays in Image, and the loops below
// count to 3, so a new kind has to be added in all of these in the same order.
enum class imageKind { GRADIENT, NOISE, NORMALS };
const char* const kindNames[] = {"gradient", "noise", "normals"};

std::vector<uint8_t> MakeImage(imageKind kind) {
    std::vector<uint8_t> image(PIXELS * 4);
    // A fixed seed gives the same noise on each run, so PSNR figures can be compared between runs.
    uint32_t state = 12345;
    for (int y = 0; y < SIZE; y++) {
        for (int x = 0; x < SIZE; x++) {
            uint8_t* p = &image[(static_cast<size_t>(y) * SIZE + x) * 4];
            switch (kind) {
                case imageKind::GRADIENT:
                    p[0] = static_cast<uint8_t>(x);
                    p[1] = static_cast<uint8_t>(y);
                    p[2] = static_cast<uint8_t>((x + y) / 2);
                    // Alpha runs from 255 at the left edge to 0 at the right, which gives DXT5's
                    // alpha blocks a slope of their own to encode.
                    p[3] = static_cast<uint8_t>(255 - x);
                    break;
                case imageKind::NOISE:
                    for (int c = 0; c < 4; c++) {
                        state = state * 69069 + 1;
                        // The top byte is used because the low bits of a generator modulo 2^32
                        // repeat after short periods. The first step gives 12345 * 69069 + 1 =
                        // 852656806, whose top byte is 50.
                        p[c] = static_cast<uint8_t>(state >> 24);
                    }
                    break;
                case imageKind::NORMALS: {
                    const float nx = 0.5f * std::sin(x * 0.05f);
                    const float ny = 0.5f * std::cos(y * 0.07f);
                    // nx and ny stay within 0.5 either way, so their squares add up to at most 0.5
                    // and nz is at least about 0.707.
                    const float nz = std::sqrt(std::max(0.0f, 1.0f - nx * nx - ny * ny));
                    // Maps -1..1 to 1..255 with 0 at 128; an nx of 0.5 gives 191.5, stored as 191.
                    p[0] = static_cast<uint8_t>(127 * nx + 128);
                    p[1] = static_cast<uint8_t>(127 * ny + 128);
                    p[2] = static_cast<uint8_t>(127 * nz + 128);
                    p[3] = 255;
                    break;
                }
            }
        }
    }
    return image;
}

// DXT1 carries one bit of alpha (squish makes pixels under 128 transparent
// black), so its inputs are opaque copies: every encoder then works on
// colour alone.
std::vector<uint8_t> Opaque(std::vector<uint8_t> image) {
    // Alpha is every fourth byte, starting at 3. The vector was passed by value, so the caller's
    // image keeps its own alpha.
    for (size_t i = 3; i < image.size(); i += 4) {
        image[i] = 255;
    }
    return image;
}

const std::vector<uint8_t>& Image(imageKind kind, bool dxt5) {
    // Built once, on the first call, and kept until the program ends, so the returned references
    // stay valid. The order must follow imageKind, and images must come before opaque, which
    // copies from it.
    static const std::vector<uint8_t> images[] = {MakeImage(imageKind::GRADIENT), MakeImage(imageKind::NOISE),
                                                  MakeImage(imageKind::NORMALS)};
    static const std::vector<uint8_t> opaque[] = {Opaque(images[0]), Opaque(images[1]), Opaque(images[2])};
    return dxt5 ? images[static_cast<int>(kind)] : opaque[static_cast<int>(kind)];
}

enum class encoder { OURS, STB, SQUISH };
const char* const encoderNames[] = {"ours", "stb_dxt", "squish_rangefit"};

void Encode(encoder which, bool dxt5, const std::vector<uint8_t>& image, std::vector<uint8_t>& out) {
    // A 4x4 block takes 16 bytes in DXT5 and 8 in DXT1, so the output is 65536 or 32768 bytes.
    // When out already has that size, as in repeated timed calls, nothing is allocated.
    out.resize(dxt5 ? PIXELS : PIXELS / 2);
    switch (which) {
        case encoder::OURS: {
            zkDXTCodec codec;
            dxt5 ? codec.CompressImageDXT5Fast(image.data(), out.data(), SIZE, SIZE)
                 : codec.CompressImageDXT1Fast(image.data(), out.data(), SIZE, SIZE);
            break;
        }
        case encoder::STB: {
            uint8_t block[64];
            uint8_t* dst = out.data();
            // stb_dxt encodes a single block per call, so the image is walked block by block, row
            // by row, and the copying into block counts towards its time. The 64 * 64 blocks fill
            // out exactly.
            for (int by = 0; by < SIZE / 4; by++) {
                for (int bx = 0; bx < SIZE / 4; bx++) {
                    DXT_ExtractBlock(image.data(), SIZE, bx, by, block);
                    stb_compress_dxt_block(dst, block, dxt5 ? 1 : 0, STB_DXT_NORMAL);
                    dst += dxt5 ? 16 : 8;
                }
            }
            break;
        }
        case encoder::SQUISH:
            // Without the range fit flag squish would use its slower cluster fit, which is not a
            // one-pass method.
            squish::CompressImage(image.data(), SIZE, SIZE, out.data(),
                                  (dxt5 ? squish::kDxt5 : squish::kDxt1) | squish::kColourRangeFit);
            break;
    }
}

double PSNR(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int channels) {
    double sum = 0.0;
    for (size_t i = 0; i < PIXELS; i++) {
        for (int c = 0; c < channels; c++) {
            const double d = a[i * 4 + c] - b[i * 4 + c];
            sum += d * d;
        }
    }
    const double mse = sum / (static_cast<double>(PIXELS) * channels);
    // Identical images have no error to divide by, so 99 dB stands for a perfect match. An mse of
    // 65.025 gives 10 * log10(1000) = 30 dB.
    return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

std::vector<uint8_t> Decode(const std::vector<uint8_t>& blocks, bool dxt5) {
    std::vector<uint8_t> out(PIXELS * 4);
    zkDXTCodec codec;
    dxt5 ? codec.DecompressImageDXT5(blocks.data(), out.data(), SIZE, SIZE)
         : codec.DecompressImageDXT1(blocks.data(), out.data(), SIZE, SIZE);
    return out;
}

// Our decoder must agree with squish's on every encoder's output (colour;
// alpha too for DXT5). DXT1 three-colour blocks decode alpha alike.
bool DecoderAgreesWithSquish() {
    bool agree = true;
    for (int kind = 0; kind < 3; kind++) {
        for (int which = 0; which < 3; which++) {
            for (bool dxt5 : {false, true}) {
                std::vector<uint8_t> blocks;
                Encode(static_cast<encoder>(which), dxt5, Image(static_cast<imageKind>(kind), dxt5), blocks);
                std::vector<uint8_t> theirs(PIXELS * 4);
                squish::DecompressImage(theirs.data(), SIZE, SIZE, blocks.data(), dxt5 ? squish::kDxt5 : squish::kDxt1);
                // Whole RGBA buffers are compared, so a single differing byte counts. The loop
                // goes on after a mismatch, so each failing combination gets its own line.
                if (Decode(blocks, dxt5) != theirs) {
                    std::printf("decoder mismatch: %s %s %s\n", kindNames[kind], encoderNames[which],
                                dxt5 ? "DXT5" : "DXT1");
                    agree = false;
                }
            }
        }
    }
    return agree;
}

void BM_Encode(benchmark::State& state, imageKind kind, encoder which, bool dxt5) {
    // Fetched before the timed loop, which keeps the generation of the images out of the
    // measurement.
    const std::vector<uint8_t>& image = Image(kind, dxt5);
    std::vector<uint8_t> out;
    for (auto _ : state) {
        Encode(which, dxt5, image, out);
        benchmark::DoNotOptimize(out.data());
    }
    // Counting pixels as items makes the reported item rate a pixel rate.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(PIXELS));
}

// RegisterAll and Report both build names here, and Report finds a time by its name, such as
// "DXT5/gradient/stb_dxt" for 0, 1, true.
std::string BenchName(int kind, int which, bool dxt5) {
    return std::string(dxt5 ? "DXT5/" : "DXT1/") + kindNames[kind] + "/" + encoderNames[which];
}

void RegisterAll() {
    for (int kind = 0; kind < 3; kind++) {
        for (bool dxt5 : {false, true}) {
            for (int which = 0; which < 3; which++) {
                benchmark::RegisterBenchmark(BenchName(kind, which, dxt5).c_str(), BM_Encode,
                                             static_cast<imageKind>(kind), static_cast<encoder>(which), dxt5)
                    ->Unit(benchmark::kMicrosecond);
            }
        }
    }
}

void Report(const zkBenchTimes& times) {
    std::printf("  %-32s %10s %10s\n", "encoder", "MPixel/s", "PSNR dB");
    for (int kind = 0; kind < 3; kind++) {
        for (bool dxt5 : {false, true}) {
            for (int which = 0; which < 3; which++) {
                const std::string name = BenchName(kind, which, dxt5);
                std::vector<uint8_t> blocks;
                // Encoded once more, outside the timing, because the benchmark runs do not keep
                // their output.
                Encode(static_cast<encoder>(which), dxt5, Image(static_cast<imageKind>(kind), dxt5), blocks);
                // The reference is the same image the encoder was given, the opaque copy for DXT1,
                // where alpha is left out of the average.
                const double psnr = PSNR(Image(static_cast<imageKind>(kind), dxt5), Decode(blocks, dxt5), dxt5 ? 4 : 3);
                // The factor takes the time as microseconds, the unit set in RegisterAll, so the
                // two must change together. A time of 1000 gives 65536 pixels in a millisecond,
                // printed as 65.5 MPixel/s; a time of zero prints 0.0 instead of dividing by it.
                const double seconds = times.Time(name) * 1e-6;
                std::printf("  %-32s %10.1f %10.2f\n", name.c_str(), seconds > 0 ? PIXELS / seconds / 1e6 : 0.0,
                            psnr);
            }
            // The 0 here and the 1 and 2 below are positions in the encoder enum: ours, stb_dxt
            // and squish.
            const std::string ours = BenchName(kind, 0, dxt5);
            times.PrintRatio(ours + " / stb_dxt", ours, BenchName(kind, 1, dxt5));
            times.PrintRatio(ours + " / squish", ours, BenchName(kind, 2, dxt5));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The benchmarks are registered at run time, so this has to come before RunBenchmarks.
    RegisterAll();
    return RunBenchmarks(
        argc, argv,
        [] {
            std::printf(DecoderAgreesWithSquish() ? "our decoder agrees with squish::DecompressImage\n"
                                                  : "our decoder disagrees with squish::DecompressImage\n");
        },
        Report);
}
