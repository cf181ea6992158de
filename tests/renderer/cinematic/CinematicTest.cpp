// The RoQ player against generated files: pictures checked against a
// small YUV model written here, the status machine and its timing, and
// malformed files, each breaking one rule, ending playback cleanly.

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/FileSystem.h"
#include "renderer/BackEnd.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/ViewRecords.h"
#include "renderer/cinematic/CinematicLocal.h"
#include "renderer/cinematic/RoQTables.h"
#include "renderer/cinematic/SndWindow.h"
#include "renderer/image/ImageManager.h"
#include "renderer/material/Material.h"
#include "tests/framework/decl/DeclFixture.h"
#include "tests/renderer/cinematic/RoQWriter.h"

namespace {

using roqtest::CodebookData;
using roqtest::QuadCodes;
using roqtest::RoQWriter;

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// The colour conversion as written down for RoQ: 6-bit fixed point, each
// chroma term computed in single precision and cut towards zero, the sum
// rounded down and clamped.
Rgb ModelPixel(int y, int u, int v) {
    const int luma = y * 64 + y / 4;
    const float cu = 2.0f * static_cast<float>(u) - 255.0f;
    const float cv = 2.0f * static_cast<float>(v) - 255.0f;
    const auto channel = [luma](int chroma) {
        const int value = static_cast<int>(std::floor((luma + chroma) / 64.0));
        return value < 0 ? 0 : (value > 255 ? 255 : value);
    };
    const int red = static_cast<int>(std::trunc(cv * 45.364f + 32.0f));
    const int green = static_cast<int>(std::trunc(-11.51248f * cu)) + static_cast<int>(std::trunc(32.0f - 23.35248f * cv));
    const int blue = static_cast<int>(std::trunc(cu * 57.204f + 32.0f));
    return {channel(red), channel(green), channel(blue)};
}

class Picture {
public:
    Picture(int width, int height) : width(width), pixels(static_cast<size_t>(width * height), Rgb{0, 0, 0}) {}
    Rgb& At(int x, int y) { return pixels[static_cast<size_t>(y * width + x)]; }
    // A 2x2 codebook entry (y0..y3, u, v) at (x, y).
    void Put2(int x, int y, const std::vector<uint8_t>& e) {
        for (int k = 0; k < 4; k++) {
            At(x + (k & 1), y + (k >> 1)) = ModelPixel(e[k], e[4], e[5]);
        }
    }
    // A 4x4 entry made of four 2x2 entries, each pixel `scale` times as large.
    void Put4(int x, int y, const std::vector<uint8_t>& entry4, const std::vector<std::vector<uint8_t>>& book2,
              int scale = 1) {
        for (int py = 0; py < 4; py++) {
            for (int px = 0; px < 4; px++) {
                const std::vector<uint8_t>& e = book2[entry4[(py / 2) * 2 + px / 2]];
                const int k = (py % 2) * 2 + px % 2;
                for (int sy = 0; sy < scale; sy++) {
                    for (int sx = 0; sx < scale; sx++) {
                        At(x + px * scale + sx, y + py * scale + sy) = ModelPixel(e[k], e[4], e[5]);
                    }
                }
            }
        }
    }
    void Copy(int x, int y, Picture& from, int fx, int fy, int size) {
        for (int r = 0; r < size; r++) {
            for (int c = 0; c < size; c++) {
                At(x + c, y + r) = from.At(fx + c, fy + r);
            }
        }
    }
    // Compares with a decoded frame of red, green, blue, 0 bytes.
    void ExpectMatches(const cinematicFrame_t& frame) {
        ASSERT_NE(frame.image, nullptr);
        ASSERT_EQ(frame.imageWidth, width);
        int mismatches = 0;
        for (size_t i = 0; i < pixels.size(); i++) {
            const uint8_t* p = frame.image + i * 4;
            const Rgb got{p[0], p[1], p[2]};
            if (!(got == pixels[i]) || p[3] != 0) {
                if (mismatches++ < 4) {
                    ADD_FAILURE() << "pixel " << i % width << "," << i / width << ": got " << got.r << " " << got.g
                                  << " " << got.b << " " << int(p[3]) << ", want " << pixels[i].r << " "
                                  << pixels[i].g << " " << pixels[i].b;
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
    }

    int width;
    std::vector<Rgb> pixels;
};

class CinematicTest : public DeclTest {
protected:
    void SetUp() override {
        DeclTest::SetUp();
        savedFileSystem = fileSystem;
        fileSystem = &TestHost().fileSystem;
        zkCinematic::InitCinematic();
    }
    void TearDown() override {
        fileSystem = savedFileSystem;
        renderSystemLocal.mainView = nullptr;
        backEndContext.view = nullptr;
        R_SoundImageForTime = savedSoundPicture;
        zkCinematic::ShutdownCinematic();
        DeclTest::TearDown();
    }

    std::unique_ptr<zkCinematicLocal> Open(const std::string& path, const RoQWriter& file, bool looping,
                                           bool expectOpen = true) {
        AddFile(path, file.Text());
        auto cinematic = std::make_unique<zkCinematicLocal>();
        EXPECT_EQ(cinematic->InitFromFile(path.c_str(), looping), expectOpen) << path;
        return cinematic;
    }

    // Primary view time in seconds; null for none.
    void SetPrimaryViewTime(float seconds) {
        primaryView.timeSeconds = seconds;
        renderSystemLocal.mainView = &primaryView;
    }

    static int WarningsNaming(const std::string& name) {
        int count = 0;
        for (const std::string& warning : TestHost().common.warnings) {
            count += warning.find(name) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    zkFileSystem* savedFileSystem = nullptr;
    frameView_t primaryView{};
    decltype(R_SoundImageForTime) savedSoundPicture = R_SoundImageForTime;
};

const std::vector<std::vector<uint8_t>> BOOK2 = {
    {16, 64, 128, 235, 90, 200}, {255, 0, 30, 100, 10, 240}, {0, 0, 0, 0, 128, 128}, {200, 200, 50, 50, 255, 0}};
const std::vector<std::vector<uint8_t>> BOOK4 = {{0, 1, 2, 3}, {3, 2, 1, 0}};
constexpr int BOOK_ARGUMENT = 0x0402;  // four 2x2 entries, two 4x4 entries

// One 16x16 macroblock: its 8x8 blocks TL, TR, BL, BR with codes 2, 3, 0, 3,
// then a second frame of motion copies (codes 1), skips and a codebook block.
RoQWriter FixtureFile(Picture& first, Picture& second) {
    QuadCodes frame1;
    frame1.Code(2, {1});                                                   // TL: 8x8 of 4x4 entry 1
    frame1.Code(3).Code(2, {0}).Code(3, {0, 1, 2, 3}).Code(0).Code(2, {1});  // TR split
    frame1.Code(0);                                                        // BL: left as it was (zeros)
    frame1.Code(3).Code(3, {3, 3, 3, 3}).Code(2, {0}).Code(0).Code(1, {0x88});  // BR split
    first.Put4(0, 0, BOOK4[1], BOOK2, 2);
    first.Put4(8, 0, BOOK4[0], BOOK2);
    first.Put2(12, 0, BOOK2[0]);
    first.Put2(14, 0, BOOK2[1]);
    first.Put2(12, 2, BOOK2[2]);
    first.Put2(14, 2, BOOK2[3]);
    first.Put4(12, 4, BOOK4[1], BOOK2);
    for (int k = 0; k < 4; k++) {
        first.Put2(8 + (k & 1) * 2, 8 + (k >> 1) * 2, BOOK2[3]);
    }
    first.Put4(12, 8, BOOK4[0], BOOK2);
    // Motion (8, 8): byte 0x80 moves 8 pixels left, 0x08 8 rows up, 0x88 both.
    QuadCodes frame2;
    frame2.Code(0).Code(1, {0x80}).Code(1, {0x08});
    frame2.Code(3).Code(1, {0x88}).Code(0).Code(0).Code(2, {0});
    second = first;
    second.Copy(8, 0, first, 0, 0, 8);
    second.Copy(0, 8, first, 0, 0, 8);
    second.Copy(8, 8, first, 0, 0, 4);
    second.Put4(12, 12, BOOK4[0], BOOK2);
    RoQWriter file(30);
    file.Info(16, 16).Codebook(BOOK_ARGUMENT, CodebookData(BOOK2, BOOK4));
    file.Frame(0, 0, frame1.data).Frame(8, 8, frame2.data).Trailer();
    return file;
}

TEST_F(CinematicTest, FramesMatchTheYuvModel) {
    Picture first(16, 16);
    Picture second(16, 16);
    auto cinematic = Open("video/fixture.roq", FixtureFile(first, second), true);
    // The first frame is decoded while opening.
    EXPECT_EQ(cinematic->GetFrameCounter(), 1);
    first.ExpectMatches(cinematic->ImageForTime(0));
    // At 30 frames per second, 70 ms in is frame 2.
    const cinematicFrame_t frame = cinematic->ImageForTime(70);
    EXPECT_EQ(frame.status, CinStatus_Playing);
    EXPECT_EQ(frame.imageHeight, 16);
    second.ExpectMatches(frame);
}

TEST_F(CinematicTest, ConversionTablesAreCutInSinglePrecision) {
    for (int y : {0, 1, 77, 128, 254, 255}) {
        for (int u : {0, 1, 64, 127, 128, 200, 255}) {
            for (int v : {0, 2, 90, 128, 129, 255}) {
                const uint32_t pixel = RoQ_YuvToPixel(y, u, v);
                uint8_t bytes[4];
                std::memcpy(bytes, &pixel, sizeof(bytes));
                const Rgb want = ModelPixel(y, u, v);
                EXPECT_EQ(Rgb({bytes[0], bytes[1], bytes[2]}), want) << y << " " << u << " " << v;
                EXPECT_EQ(bytes[3], 0);
            }
        }
    }
}

// A 16x16 video of `frames` frames, each one 8x8 codebook block choosing
// entry (frame number % 2), so consecutive frames differ.
RoQWriter CountingVideo(int frames, int rate) {
    RoQWriter file(rate);
    file.Info(16, 16).Codebook(BOOK_ARGUMENT, CodebookData(BOOK2, BOOK4));
    for (int i = 0; i < frames; i++) {
        QuadCodes codes;
        codes.Code(2, {static_cast<uint8_t>(i % 2)}).Code(0).Code(0).Code(0);
        file.Frame(0, 0, codes.data);
    }
    return file.Trailer();
}

TEST_F(CinematicTest, FilesAreFoundAndRecognised) {
    const RoQWriter good = CountingVideo(2, 30);
    const struct {
        const char* stored;
        const char* asked;
        bool opens;
    } cases[] = {
        {"video/intro.roq", "intro.roq", true},
        {"movies/intro.roq", "movies/intro.roq", true},
        {"movies\\intro.roq", "movies\\intro.roq", true},  // a backslash names a folder too
        {"video/other.roq", "intro.roq", false},
        {"intro.roq", "intro.roq", false},  // a bare name is never looked up in the root
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        TestHost().fileSystem.Clear();
        AddFile(c.stored, good.Text());
        zkCinematicLocal cinematic;
        EXPECT_EQ(cinematic.InitFromFile(c.asked, false), c.opens);
        EXPECT_EQ(cinematic.AnimationLength(), 100000);
        EXPECT_EQ(TestHost().fileSystem.OpenFileCount(), c.opens ? 1 : 0);
    }
    TestHost().fileSystem.Clear();
    RoQWriter notRoQ(30);
    notRoQ.bytes[0] = 0x85;
    TestHost().common.Clear();
    auto wrong = Open("video/wrong.roq", notRoQ, false, false);
    EXPECT_EQ(TestHost().fileSystem.OpenFileCount(), 0);
    EXPECT_EQ(wrong->ImageForTime(0).image, nullptr);
    // A file of another kind is refused without a word.
    EXPECT_EQ(WarningsNaming("video/wrong.roq"), 0);
    AddFile("video/short.roq", "\x84\x10");
    zkCinematicLocal truncated;
    EXPECT_FALSE(truncated.InitFromFile("short.roq", true));
    EXPECT_EQ(TestHost().fileSystem.OpenFileCount(), 0);
}

TEST_F(CinematicTest, FrameRateByteSetsTheClock) {
    const struct {
        int rateByte;
        float rate;
        int frameAtOneSecond;
    } cases[] = {{32, 31.25f, 31}, {30, 30.0f, 30}, {33, 33.0f, 33}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rateByte);
        auto cinematic = Open("video/rate.roq", CountingVideo(40, c.rateByte), true);
        EXPECT_FLOAT_EQ(cinematic->GetFrameRate(), c.rate);
        cinematic->ImageForTime(1000);
        EXPECT_EQ(cinematic->GetFrameCounter(), c.frameAtOneSecond);
    }
}

TEST_F(CinematicTest, NonLoopingVideosWaitForResetAndEndWithTheirLastFrame) {
    auto cinematic = Open("video/once.roq", CountingVideo(3, 10), false);
    EXPECT_EQ(cinematic->GetStatus(), CinStatus_Idle);
    EXPECT_EQ(cinematic->ImageForTime(0).image, nullptr);
    EXPECT_EQ(cinematic->ImageForTime(500).image, nullptr);

    SetPrimaryViewTime(2.0f);
    cinematic->ResetTime(12345);  // the argument is not used: the view's time is
    cinematicFrame_t frame = cinematic->ImageForTime(2000);
    EXPECT_NE(frame.image, nullptr);
    EXPECT_EQ(frame.status, CinStatus_Playing);
    frame = cinematic->ImageForTime(2250);
    EXPECT_EQ(cinematic->GetFrameCounter(), 2);
    // Past the end: the last frame once, already idle; then nothing.
    frame = cinematic->ImageForTime(9000);
    EXPECT_NE(frame.image, nullptr);
    EXPECT_EQ(frame.status, CinStatus_Idle);
    EXPECT_EQ(cinematic->ImageForTime(9100).image, nullptr);
}

TEST_F(CinematicTest, LoopingVideosStartAgainAndEarlierTimesRewind) {
    auto cinematic = Open("video/loop.roq", CountingVideo(4, 10), true);
    cinematic->ImageForTime(250);
    EXPECT_EQ(cinematic->GetFrameCounter(), 2);
    // An earlier time rewinds and decodes from the start.
    cinematic->ImageForTime(0);
    EXPECT_EQ(cinematic->GetFrameCounter(), 1);
    // Far beyond the end: still frames, still playing.
    for (int t = 1000; t < 5000; t += 350) {
        const cinematicFrame_t frame = cinematic->ImageForTime(t);
        EXPECT_NE(frame.image, nullptr) << t;
        EXPECT_EQ(frame.status, CinStatus_Playing) << t;
    }
    // Without a primary view the reset time is unset and the next request restarts.
    cinematic->ResetTime(0);
    EXPECT_NE(cinematic->ImageForTime(7000).image, nullptr);
    EXPECT_EQ(cinematic->GetFrameCounter(), -1);
    cinematic->ImageForTime(7100);
    EXPECT_EQ(cinematic->GetFrameCounter(), 1);
}

// A later info chunk starts the frame count again: the frame after it is
// decoded as the first one, and the count goes on from there.
TEST_F(CinematicTest, LaterInfoChunksRestartTheFrameCount) {
    RoQWriter file(10);
    file.Info(16, 16).Codebook(BOOK_ARGUMENT, CodebookData(BOOK2, BOOK4));
    for (int i = 0; i < 4; i++) {
        QuadCodes codes;
        codes.Code(2, {static_cast<uint8_t>(i % 2)}).Code(0).Code(0).Code(0);
        if (i == 3) {
            file.Info(16, 16);
        }
        file.Frame(0, 0, codes.data);
    }
    file.Trailer();
    auto cinematic = Open("video/reinfo.roq", file, false);
    SetPrimaryViewTime(0.0f);
    cinematic->ResetTime(0);
    cinematic->ImageForTime(300);
    EXPECT_EQ(cinematic->GetFrameCounter(), 3);
    // Frame 4 is asked for: the second info chunk counts again from 0, its
    // frame makes 1, and the data ends before the count reaches 4.
    const cinematicFrame_t frame = cinematic->ImageForTime(400);
    EXPECT_EQ(cinematic->GetFrameCounter(), 1);
    EXPECT_NE(frame.image, nullptr);
    EXPECT_EQ(frame.status, CinStatus_Idle);
}

TEST_F(CinematicTest, CodebookArgumentsCountTheirEntries) {
    std::vector<uint8_t> data(256 * 10, 7);
    std::memcpy(roqTables->codebook4[0], roqTables->codebook2[0], sizeof(roqTables->codebook2[0]));
    const uint32_t untouched = roqTables->codebook4[0][0] ^ 0xFFu;
    roqTables->codebook4[0][0] = untouched;
    // One 2x2 entry and no 4x4 entries: six bytes are enough.
    EXPECT_TRUE(RoQ_DecodeCodebooks(data.data(), 6, 0x0100));
    EXPECT_EQ(roqTables->codebook2[0][0], RoQ_YuvToPixel(7, 7, 7));
    EXPECT_EQ(roqTables->codebook4[0][0], untouched);
    // Argument 0: 256 of each, 2560 bytes.
    EXPECT_FALSE(RoQ_DecodeCodebooks(data.data(), 2559, 0));
    EXPECT_EQ(roqTables->codebook4[0][0], untouched);
    EXPECT_TRUE(RoQ_DecodeCodebooks(data.data(), 2560, 0));
    EXPECT_EQ(roqTables->codebook8[255][63], RoQ_YuvToPixel(7, 7, 7));
    // A high byte of 0 still means 256 2x2 entries.
    EXPECT_FALSE(RoQ_DecodeCodebooks(data.data(), 256 * 6 + 3, 0x0001));
    EXPECT_TRUE(RoQ_DecodeCodebooks(data.data(), 256 * 6 + 4, 0x0001));
}

// 64x16 is four times as wide as high: motion steps count double.
TEST_F(CinematicTest, WideVideosDoubleTheirMotion) {
    Picture first(64, 16);
    QuadCodes frame1;
    frame1.Code(2, {1});  // the top-left 8x8 block of macroblock 0; everything else skipped
    for (int i = 1; i < 16; i++) {
        frame1.Code(0);
    }
    first.Put4(0, 0, BOOK4[1], BOOK2, 2);
    // Motion (8, 8), byte 0x80: x 8 gives -2 * 8 = 16 pixels left, y 0 gives 0 rows.
    QuadCodes frame2;
    for (int i = 0; i < 4; i++) {
        frame2.Code(0);
    }
    frame2.Code(1, {0x80});  // macroblock 1's top-left block, at (16, 0)
    for (int i = 5; i < 16; i++) {
        frame2.Code(0);
    }
    Picture second = first;
    second.Copy(16, 0, first, 0, 0, 8);
    RoQWriter file(10);
    file.Info(64, 16).Codebook(BOOK_ARGUMENT, CodebookData(BOOK2, BOOK4));
    file.Frame(0, 0, frame1.data).Frame(8, 8, frame2.data).Trailer();
    auto cinematic = Open("video/wide.roq", file, true);
    first.ExpectMatches(cinematic->ImageForTime(0));
    second.ExpectMatches(cinematic->ImageForTime(250));
}

// 24 by 24: the macroblocks on the right and bottom edges stick out of the
// picture, and only their 8x8 blocks that lie inside are coded.
TEST_F(CinematicTest, PicturesOfWhole8x8BlocksSkipTheBlocksOutside) {
    Picture first(24, 24);
    QuadCodes frame1;
    frame1.Code(2, {1}).Code(0).Code(0).Code(0);  // macroblock (0, 0): all four blocks
    frame1.Code(0).Code(2, {0});                  // macroblock (16, 0): its left column
    frame1.Code(0).Code(2, {1});                  // macroblock (0, 16): its top row
    frame1.Code(2, {0});                          // macroblock (16, 16): its top-left block
    first.Put4(0, 0, BOOK4[1], BOOK2, 2);
    first.Put4(16, 8, BOOK4[0], BOOK2, 2);
    first.Put4(8, 16, BOOK4[1], BOOK2, 2);
    first.Put4(16, 16, BOOK4[0], BOOK2, 2);
    // Motion (-8, 0), byte 0x00: 16 pixels right and 8 rows down, into (0, 8) from (16, 16).
    QuadCodes frame2;
    frame2.Code(0).Code(0).Code(1, {0x00}).Code(0);
    for (int i = 0; i < 5; i++) {
        frame2.Code(0);
    }
    Picture second = first;
    second.Copy(0, 8, first, 16, 16, 8);
    RoQWriter file(10);
    file.Info(24, 24).Codebook(BOOK_ARGUMENT, CodebookData(BOOK2, BOOK4));
    file.Frame(0, 0, frame1.data).Frame(-8, 0, frame2.data).Trailer();
    TestHost().common.Clear();
    auto cinematic = Open("video/edges.roq", file, true);
    first.ExpectMatches(cinematic->ImageForTime(0));
    const cinematicFrame_t frame = cinematic->ImageForTime(250);
    EXPECT_EQ(frame.imageHeight, 24);
    second.ExpectMatches(frame);
    EXPECT_EQ(cinematic->GetFrameCounter(), 2);
    EXPECT_TRUE(TestHost().common.warnings.empty());
}

// Each file breaks one rule; none may crash, read outside its buffers or
// yield a frame from the broken chunk on.
TEST_F(CinematicTest, MalformedFilesEndPlaybackCleanly) {
    const std::vector<uint8_t> book = CodebookData(BOOK2, BOOK4);
    QuadCodes oneBlock;
    oneBlock.Code(2, {1}).Code(0).Code(0).Code(0);
    QuadCodes outside;  // motion byte 0x00 at (0,0) with motion (0,0): source (8, 8) is inside; 0xFF is not
    outside.Code(1, {0xFF}).Code(0).Code(0).Code(0);
    const std::vector<uint8_t> truncatedCodes = {0xAA};  // half a code word
    const struct {
        const char* name;
        RoQWriter file;
        bool opens;
        int frames;  // frames decoded before playback ends
    } cases[] = {
        {"first chunk too large", RoQWriter(30).Chunk(roqtest::INFO, 0, {16, 0, 16, 0}, 65537), false, 0},
        {"side not a multiple of 8", RoQWriter(30).Info(20, 16).Codebook(BOOK_ARGUMENT, book)
                                          .Frame(0, 0, oneBlock.data).Trailer(), true, 0},
        {"zero width", RoQWriter(30).Info(0, 16).Frame(0, 0, oneBlock.data).Trailer(), true, 0},
        {"block list over 32768 entries", RoQWriter(30).Info(1024, 512).Frame(0, 0, oneBlock.data).Trailer(), true,
         0},
        {"frame before the info chunk", RoQWriter(30).Codebook(BOOK_ARGUMENT, book).Frame(0, 0, oneBlock.data)
                                            .Info(16, 16).Trailer(), true, 0},
        {"short info chunk", RoQWriter(30).Chunk(roqtest::INFO, 0, {16, 0}).Frame(0, 0, oneBlock.data).Trailer(),
         true, 0},
        {"motion source outside the frame", RoQWriter(30).Info(16, 16).Codebook(BOOK_ARGUMENT, book)
                                                .Frame(0, 0, oneBlock.data).Frame(0, 0, outside.data).Trailer(),
         true, 1},
        {"codes beyond the chunk", RoQWriter(30).Info(16, 16).Codebook(BOOK_ARGUMENT, book)
                                       .Frame(0, 0, oneBlock.data).Frame(0, 0, truncatedCodes).Trailer(), true, 1},
        {"arguments beyond the chunk", RoQWriter(30).Info(16, 16).Codebook(BOOK_ARGUMENT, book)
                                           .Frame(0, 0, {0x00, 0x80}).Trailer(), true, 0},
        {"codebook shorter than its counts", RoQWriter(30).Info(16, 16).Codebook(0, book)
                                                 .Frame(0, 0, oneBlock.data).Trailer(), true, 0},
        {"later chunk too large", RoQWriter(30).Info(16, 16).Codebook(BOOK_ARGUMENT, book)
                                      .Frame(0, 0, oneBlock.data).Chunk(roqtest::SOUND_MONO, 0, {}, 70000)
                                      .Frame(0, 0, oneBlock.data).Trailer(), true, 1},
        {"file identifier inside", RoQWriter(30).Info(16, 16).Codebook(BOOK_ARGUMENT, book)
                                       .Frame(0, 0, oneBlock.data).Chunk(roqtest::FILE_ID, 0, {})
                                       .Frame(0, 0, oneBlock.data).Trailer(), true, 1},
        {"unknown chunk", RoQWriter(30).Info(16, 16).Codebook(BOOK_ARGUMENT, book).Frame(0, 0, oneBlock.data)
                              .Chunk(0x1777, 0, {1, 2}).Frame(0, 0, oneBlock.data).Trailer(), true, 1},
        {"packet claiming the next chunk without its data",
         RoQWriter(30).Info(16, 16).Codebook(BOOK_ARGUMENT, book).Chunk(roqtest::PACKET, 1, {})
             .Frame(0, 0, oneBlock.data).Trailer(), true, 0},
        {"file cut inside a chunk", RoQWriter(30).Info(16, 16).Codebook(BOOK_ARGUMENT, book)
                                        .Frame(0, 0, oneBlock.data).Chunk(roqtest::QUAD_VQ, 0, {0x80}, 4000), true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestHost().common.Clear();
        auto cinematic = Open("video/bad.roq", c.file, false, c.opens);
        SetPrimaryViewTime(0.0f);
        cinematic->ResetTime(0);
        int images = 0;
        for (int t = 0; t < 1000; t += 33) {
            images += cinematic->ImageForTime(t).image != nullptr ? 1 : 0;
        }
        EXPECT_EQ(cinematic->GetFrameCounter() < 0 ? 0 : cinematic->GetFrameCounter(), c.frames);
        EXPECT_EQ(images > 0, c.frames > 0);
        EXPECT_EQ(WarningsNaming("video/bad.roq"), 1);
        // Looping over the same file must stop at the same place every time,
        // and say so once, not once a round.
        TestHost().common.Clear();
        auto looping = Open("video/bad.roq", c.file, true, c.opens);
        for (int t = 0; t < 3000; t += 100) {
            looping->ImageForTime(t);
        }
        EXPECT_LE(looping->GetFrameCounter(), c.frames);
        EXPECT_EQ(WarningsNaming("video/bad.roq"), 1);
    }
}

TEST_F(CinematicTest, WholeVideosWarnNothingWhenPlayedAndLooped) {
    Picture first(16, 16);
    Picture second(16, 16);
    TestHost().common.Clear();
    auto looping = Open("video/whole.roq", FixtureFile(first, second), true);
    for (int t = 0; t < 3000; t += 50) {
        looping->ImageForTime(t);
    }
    EXPECT_TRUE(TestHost().common.warnings.empty());
}

TEST_F(CinematicTest, OversizedChunksSayWhy) {
    RoQWriter file(30);
    file.Info(16, 16).Chunk(roqtest::SOUND_MONO, 0, {}, 65537).Trailer();
    TestHost().common.developer = true;
    auto cinematic = Open("video/big.roq", file, false);
    TestHost().common.developer = false;
    EXPECT_NE(Output().find("roq_size>65536||roq_id==0x1084"), std::string::npos);
}

cinematicFrame_t FakeSoundPicture(int ms, bool waveform) {
    static const unsigned char pixels[4] = {1, 2, 3, 0};
    return {waveform ? 2 : 1, ms, pixels, 7};
}

TEST_F(CinematicTest, SoundWindowsShowTheSoundSystemsPicture) {
    R_SoundImageForTime = FakeSoundPicture;
    const struct {
        const char* name;
        int width;
    } cases[] = {{"waveform", 2}, {"WaveForm", 2}, {"WAVEFORM", 2}, {"amplitude", 1}, {"waveforms", 1}};
    for (const auto& c : cases) {
        zkSndWindow window;
        EXPECT_TRUE(window.InitFromFile(c.name, false));
        const cinematicFrame_t frame = window.ImageForTime(250);
        EXPECT_EQ(frame.imageWidth, c.width) << c.name;
        EXPECT_EQ(frame.imageHeight, 250) << c.name;
        EXPECT_EQ(window.AnimationLength(), -1);
    }
    R_SoundImageForTime = savedSoundPicture;
    EXPECT_EQ(zkSndWindow().ImageForTime(0).image, nullptr);  // the sound system's own picture is empty
}

TEST_F(CinematicTest, MaterialsDriveTheirFirstStagesVideo) {
    imageManager->Init();
    AddFile("video/clip.roq", CountingVideo(6, 10).Text());
    AddFile("materials/v.mtr", "video { { videomap clip.roq } }\nplain { { map a } }\n");
    declManagerLocal.Init();
    const zkMaterial* video = declManagerLocal.FindMaterial("video", false);
    const zkMaterial* plain = declManagerLocal.FindMaterial("plain", false);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->CinematicLength(), 100000);
    EXPECT_EQ(plain->CinematicLength(), 0);
    const auto* cinematic = static_cast<const zkCinematicLocal*>(video->GetStage(0)->texture.cinematic);
    EXPECT_EQ(cinematic->GetStatus(), CinStatus_Idle);

    SetPrimaryViewTime(1.0f);
    video->ResetCinematicTime(0);
    EXPECT_EQ(cinematic->GetStatus(), CinStatus_Playing);
    // Without a view in the back end nothing advances.
    video->UpdateCinematic(0);
    const int before = cinematic->GetFrameCounter();
    frameView_t backEndView{};
    backEndContext.view = &backEndView;
    SetPrimaryViewTime(1.35f);
    video->UpdateCinematic(0);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(cinematic->GetFrameCounter(), 3);
    declManagerLocal.Shutdown();
    imageManager->Shutdown();
}

}  // namespace
