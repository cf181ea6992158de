// Decoding a RoQ video: our player against libavcodec's "roqvideo" decoder
// (one thread), on a generated 256x256 stream of 60 frames, each a random
// codebook and random codes. Skips appear only where the block did not
// change in the previous frame and motion only from inside the picture, so
// both decoders must give the same pictures; they are compared first
// (libavcodec's YUV through our conversion table against our RGB). Frames
// per second and the ratio (ours / theirs, below 1 is faster) follow.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include "bench/support/BenchSupport.h"
#include "framework/FileSystem.h"
#include "renderer/cinematic/CinematicLocal.h"
#include "renderer/cinematic/RoQTables.h"
#include "tests/renderer/cinematic/RoQWriter.h"

namespace {

// Builds one pseudo-random RoQ stream, decodes it with both decoders and times them. MakeStream
// runs once behind TheStream and yields the same frames twice: as a whole file for the player and
// as one packet per frame for libavcodec. DecodeOurs and AvDecoder::DecodeAll both hand a frame
// index and a picture to a visitor, so CompareFrames and the timed loops go through the same
// decoding paths. The setup in main has to register the file before CompareFrames, which ends the
// process on any difference.
constexpr int SIDE = 256;
constexpr int FRAMES = 60;
constexpr int RATE = 250;  // one frame every 4 ms of cinematic time
constexpr int BLOCKS4 = SIDE / 4;
const char* const FILE_NAME = "video/bench.roq";

uint32_t state = 12345;
// The range must be above 0. The fixed seed makes the stream the same in each run, as long as the
// number and order of calls stay the same. The low 8 bits are dropped because the low bits of such
// a generator repeat after short cycles; the lowest just alternates.
int Random(int range) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % static_cast<uint32_t>(range));
}

// Chooses codes for one frame, never a skip over a block written in the
// previous frame and never motion from outside the picture.
class FrameBuilder {
public:
    FrameBuilder(int frame, int motionX, int motionY, std::vector<int>& lastWritten)
        : frame(frame), motionX(motionX), motionY(motionY), lastWritten(lastWritten) {}

    // x and y are pixels and multiples of 8. What is written gets marked in lastWritten: codes 1
    // and 2 mark the whole 8x8 block, code 3 leaves that to its four Block4 calls, code 0 marks
    // nothing.
    void Block8(int x, int y) {
        // Frame 0 has no earlier picture to keep or move from, so it draws 2 or 3; later frames
        // draw 0 to 3.
        int code = frame == 0 ? 2 + Random(2) : Random(4);
        if (code == 0 && !Unchanged(x, y, 8)) {
            code = 2;
        }
        if (code == 1) {
            const int motion = Random(256);
            if (MotionInside(x, y, 8, motion)) {
                codes.Code(1, {static_cast<uint8_t>(motion)});
                Written(x, y, 8);
                return;
            }
            // A refused vector is not drawn again: the block becomes code 2 and takes a fresh
            // codebook index below.
            code = 2;
        }
        if (code == 0) {
            codes.Code(0);
        } else if (code == 2) {
            codes.Code(2, {static_cast<uint8_t>(Random(256))});
            Written(x, y, 8);
        } else {
            codes.Code(3);
            for (int k = 0; k < 4; k++) {
                Block4(x + (k & 1) * 4, y + (k >> 1) * 4);
            }
        }
    }

    roqtest::QuadCodes codes;

private:
    void Block4(int x, int y) {
        int code = frame == 0 ? 2 + Random(2) : Random(4);
        if (code == 0 && !Unchanged(x, y, 4)) {
            code = 2;
        }
        if (code == 1) {
            const int motion = Random(256);
            if (MotionInside(x, y, 4, motion)) {
                codes.Code(1, {static_cast<uint8_t>(motion)});
                Written(x, y, 4);
                return;
            }
            code = 2;
        }
        if (code == 0) {
            codes.Code(0);
            return;
        }
        if (code == 2) {
            codes.Code(2, {static_cast<uint8_t>(Random(256))});
        } else {
            // The braces fix the order of the four draws from left to right. As plain function
            // arguments the compiler could choose the order, and the stream would vary with it.
            codes.Code(3, {static_cast<uint8_t>(Random(256)), static_cast<uint8_t>(Random(256)),
                           static_cast<uint8_t>(Random(256)), static_cast<uint8_t>(Random(256))});
        }
        Written(x, y, 4);
    }

    // The high four bits of motion act on x, the low four on y, each as 8 minus the value, less
    // the frame's own motion. With motion 0x3A, motionX 2 and motionY -1, a block at (0, 0) would
    // read from (0 + 8 - 3 - 2, 0 + 8 - 10 + 1) = (3, -1) and is refused. The whole source square
    // has to fit, hence size in the upper tests.
    bool MotionInside(int x, int y, int size, int motion) const {
        const int sx = x + 8 - (motion >> 4) - motionX;
        const int sy = y + 8 - (motion & 15) - motionY;
        return sx >= 0 && sy >= 0 && sx + size <= SIDE && sy + size <= SIDE;
    }
    bool Unchanged(int x, int y, int size) const {
        for (int by = y / 4; by < (y + size) / 4; by++) {
            for (int bx = x / 4; bx < (x + size) / 4; bx++) {
                if (lastWritten[by * BLOCKS4 + bx] == frame - 1) {
                    return false;
                }
            }
        }
        return true;
    }
    void Written(int x, int y, int size) {
        for (int by = y / 4; by < (y + size) / 4; by++) {
            for (int bx = x / 4; bx < (x + size) / 4; bx++) {
                lastWritten[by * BLOCKS4 + bx] = frame;
            }
        }
    }

    int frame, motionX, motionY;
    // Belongs to MakeStream. A builder lasts for one frame, while these frame numbers, one per 4x4
    // block in row order, carry over to the next.
    std::vector<int>& lastWritten;
};

struct Stream {
    std::string file;                           // the whole RoQ file
    std::vector<std::vector<uint8_t>> packets;  // per frame: codebook and frame chunks with headers
};

Stream MakeStream() {
    Stream stream;
    roqtest::RoQWriter file(RATE);
    file.Info(SIDE, SIDE);
    // 64 x 64 entries. The start value must differ from every frame - 1, which is -1 at the
    // lowest.
    std::vector<int> lastWritten(static_cast<size_t>(BLOCKS4 * BLOCKS4), -2);
    for (int f = 0; f < FRAMES; f++) {
        std::vector<uint8_t> book(256 * 6 + 256 * 4);
        for (uint8_t& b : book) {
            b = static_cast<uint8_t>(Random(256));
        }
        const int motionX = Random(9) - 4;
        const int motionY = Random(9) - 4;
        FrameBuilder builder(f, motionX, motionY, lastWritten);
        for (int y = 0; y < SIDE; y += 16) {
            for (int x = 0; x < SIDE; x += 16) {
                for (int q = 0; q < 4; q++) {
                    builder.Block8(x + (q & 1) * 8, y + (q >> 1) * 8);
                }
            }
        }
        // Taken before the two chunks are appended, so the packet holds just their bytes; the info
        // chunk before them and the trailer after the loop go into the file alone.
        const size_t start = file.bytes.size();
        file.Codebook(0, book).Frame(motionX, motionY, builder.codes.data);
        stream.packets.emplace_back(file.bytes.begin() + static_cast<long>(start), file.bytes.end());
    }
    stream.file = file.Trailer().Text();
    return stream;
}

// Built on the first call, which the setup in main makes, so generating stays out of the timings.
// Not const because AVPacket takes a pointer to writable bytes.
Stream& TheStream() {
    static Stream stream = MakeStream();
    return stream;
}

// Ours: every frame in turn through the player's clock. Opening decodes
// the first frame; the player counts decoded frames, so frame f shows
// while the clock asks for frame f + 1.
template <class Visit>
void DecodeOurs(Visit&& visit) {
    zkCinematicLocal cinematic;
    if (!cinematic.InitFromFile(FILE_NAME, true)) {
        std::fprintf(stderr, "the benchmark video does not open\n");
        std::exit(1);
    }
    for (int f = 0; f < FRAMES; f++) {
        visit(f, cinematic.ImageForTime((f + 1) * 1000 / RATE));
    }
}

struct AvDecoder {
    AvDecoder() {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_ROQ);
        context = avcodec_alloc_context3(codec);
        // The packets leave out the info chunk, so the picture size has to be set here before the
        // codec is opened.
        context->width = SIDE;
        context->height = SIDE;
        context->thread_count = 1;
        if (codec == nullptr || avcodec_open2(context, codec, nullptr) < 0) {
            std::fprintf(stderr, "libavcodec has no RoQ decoder\n");
            std::exit(1);
        }
        packet = av_packet_alloc();
        frame = av_frame_alloc();
    }
    ~AvDecoder() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&context);
    }
    template <class Visit>
    void DecodeAll(Visit&& visit) {
        int index = 0;
        for (std::vector<uint8_t>& bytes : TheStream().packets) {
            packet->data = bytes.data();
            packet->size = static_cast<int>(bytes.size());
            avcodec_send_packet(context, packet);
            // Takes out pictures until the decoder has none ready. index counts pictures, not
            // packets. The planes are valid until the next receive call, so a visitor has to copy
            // what it wants to keep.
            while (avcodec_receive_frame(context, frame) == 0) {
                visit(index++, frame);
            }
        }
    }

    AVCodecContext* context = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
};

// Frames of both decoders, ours as RGB and theirs through our YUV table.
void CompareFrames() {
    std::vector<std::vector<uint8_t>> ours(FRAMES);
    DecodeOurs([&](int f, const cinematicFrame_t& frame) {
        if (frame.image != nullptr) {
            // Copied because the cinematic is a local of DecodeOurs and is gone before the
            // comparison starts. This takes 256 * 256 * 4 = 262144 bytes a frame, 15 MiB for 60. A
            // null image leaves the entry empty, which counts as a mismatch below.
            ours[static_cast<size_t>(f)].assign(frame.image, frame.image + SIDE * SIDE * 4);
        }
    });
    int compared = 0;
    long mismatches = 0;
    AvDecoder decoder;
    decoder.DecodeAll([&](int f, const AVFrame* frame) {
        if (f >= FRAMES || ours[static_cast<size_t>(f)].empty()) {
            mismatches++;
            return;
        }
        compared++;
        for (int y = 0; y < SIDE; y++) {
            for (int x = 0; x < SIDE; x++) {
                const int luma = frame->data[0][y * frame->linesize[0] + x];
                const int u = frame->data[1][y * frame->linesize[1] + x];
                const int v = frame->data[2][y * frame->linesize[2] + x];
                const uint32_t theirs = RoQ_YuvToPixel(luma, u, v);
                // Converting their YUV with our own table keeps colour rounding out of the result.
                // All four bytes of the pixel are compared, in memory order.
                if (std::memcmp(&theirs, &ours[static_cast<size_t>(f)][(y * SIDE + x) * 4], 4) != 0) {
                    mismatches++;
                }
            }
        }
    });
    std::printf("compared %d of %d frames: %ld pixels differ\n", compared, FRAMES, mismatches);
    if (compared != FRAMES || mismatches != 0) {
        std::exit(1);
    }
}

void BM_Ours(benchmark::State& state) {
    for (auto _ : state) {
        DecodeOurs([](int, const cinematicFrame_t& frame) { benchmark::DoNotOptimize(frame.image); });
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * FRAMES,
                                                    benchmark::Counter::kIsRate);
}

void BM_Theirs(benchmark::State& state) {
    for (auto _ : state) {
        // Made anew in each iteration, as DecodeOurs does with its cinematic, so both sides pay
        // for opening.
        AvDecoder decoder;
        decoder.DecodeAll([](int, const AVFrame* frame) { benchmark::DoNotOptimize(frame->data[0]); });
    }
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * FRAMES,
                                                    benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Ours)->Apply(MediansOfRepetitions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Theirs)->Apply(MediansOfRepetitions)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return RunBenchmarks(
        argc, argv,
        [] {
            fileSystem = &TestHost().fileSystem;
            zkCinematic::InitCinematic();
            TestHost().fileSystem.AddFile(FILE_NAME, TheStream().file);
            CompareFrames();
        },
        [](const zkBenchTimes& times) {
            const double ours = times.Time("BM_Ours");
            const double theirs = times.Time("BM_Theirs");
            // Guards the divisions. Times are taken as milliseconds per pass: 30 ms gives 60 /
            // 0.03 = 2000 frames/s.
            if (ours > 0.0 && theirs > 0.0) {
                std::printf("  %-40s %8.0f\n", "ours, frames/s", FRAMES / (ours / 1000.0));
                std::printf("  %-40s %8.0f\n", "libavcodec roqvideo, frames/s", FRAMES / (theirs / 1000.0));
            }
            times.PrintRatio("256x256 RoQ decode (ours / libavcodec)", "BM_Ours", "BM_Theirs");
        });
}
