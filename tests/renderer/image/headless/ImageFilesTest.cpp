#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "renderer/FrameMemory.h"
#include "renderer/TgaWriter.h"
#include "renderer/image/DXTCodec.h"
#include "renderer/image/ImageFiles.h"
#include "tests/renderer/image/ImageFileBuilders.h"
#include "tests/renderer/image/ImageFixture.h"

namespace {

struct loaded {
    uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    long long timestamp = 0;
    ~loaded() { R_StaticFree(pixels); }
    const uint8_t* Pixel(int x, int y) const { return pixels + (static_cast<size_t>(y) * width + x) * 4; }
};

// Rows as the file stores them: bottom row first. Row 0 on screen is red,
// green; row 1 is blue, white.
const std::vector<uint8_t> kBottomFirstRGB = {0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0};

class ImageFilesTest : public ImageTest {
protected:
    void Load(const char* name, loaded& out) {
        R_LoadImageFile(name, &out.pixels, &out.width, &out.height, &out.timestamp);
    }
    void AddFile(const std::string& path, const std::string& bytes, long long timestamp = 5) {
        TestHost().fileSystem.AddFile(path, bytes, timestamp);
    }
    static void ExpectPixel(const loaded& image, int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        ASSERT_NE(image.pixels, nullptr);
        const uint8_t* p = image.Pixel(x, y);
        EXPECT_EQ(p[0], r) << x << "," << y;
        EXPECT_EQ(p[1], g) << x << "," << y;
        EXPECT_EQ(p[2], b) << x << "," << y;
        EXPECT_EQ(p[3], a) << x << "," << y;
    }
    static void ExpectTwoByTwo(const loaded& image) {
        EXPECT_EQ(image.width, 2);
        EXPECT_EQ(image.height, 2);
        ExpectPixel(image, 0, 0, 255, 0, 0, 255);
        ExpectPixel(image, 1, 0, 0, 255, 0, 255);
        ExpectPixel(image, 0, 1, 0, 0, 255, 255);
        ExpectPixel(image, 1, 1, 255, 255, 255, 255);
    }
};

}  // namespace

TEST_F(ImageFilesTest, UncompressedTrueColourRowsArriveTopFirst) {
    AddFile("textures/a.tga", MakeTGA(2, 2, 2, 24, 0, BGR(kBottomFirstRGB)), 42);
    loaded image;
    Load("textures/a", image);
    ExpectTwoByTwo(image);
    EXPECT_EQ(image.timestamp, 42);
}

TEST_F(ImageFilesTest, TopLeftOriginAndAlphaAndGrey) {
    // 32-bit, rows stored top first (attribute 0x20): BGRA.
    const std::string topFirst = std::string("\x00\x00\xff\x10\x00\xff\x00\x20\xff\x00\x00\x30\xff\xff\xff\x40", 16);
    AddFile("a.tga", MakeTGA(2, 2, 2, 32, 0x20, topFirst));
    loaded image;
    Load("a.tga", image);
    ExpectPixel(image, 0, 0, 255, 0, 0, 0x10);
    ExpectPixel(image, 1, 1, 255, 255, 255, 0x40);

    AddFile("g.tga", MakeTGA(3, 2, 1, 8, 0, std::string("\x07\xf0", 2)));
    loaded grey;
    Load("g.tga", grey);
    ExpectPixel(grey, 0, 0, 7, 7, 7, 255);
    ExpectPixel(grey, 1, 0, 240, 240, 240, 255);
}

TEST_F(ImageFilesTest, RunLengthPacketsCrossRowEndsLikeTheUncompressedFile) {
    // 3 by 2: a run of four reds over the row end, then two raw pixels.
    std::string body;
    body += static_cast<char>(0x80 | 3);
    body += BGR({255, 0, 0});
    body += static_cast<char>(1);
    body += BGR({0, 255, 0, 0, 0, 255});
    AddFile("rle.tga", MakeTGA(10, 3, 2, 24, 0, body));
    AddFile("raw.tga", MakeTGA(2, 3, 2, 24, 0, BGR({255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255})));
    loaded rle;
    loaded raw;
    Load("rle.tga", rle);
    Load("raw.tga", raw);
    ASSERT_NE(rle.pixels, nullptr);
    ASSERT_NE(raw.pixels, nullptr);
    EXPECT_EQ(0, std::memcmp(rle.pixels, raw.pixels, 3 * 2 * 4));
}

// A picture half read would be shown and cached as if whole: run-length data
// that ends early or runs past the last pixel is refused like any broken file.
TEST_F(ImageFilesTest, RunLengthDataThatDoesNotFillTheImageExactlyIsRefused) {
    const std::string firstPacket = std::string(1, static_cast<char>(0x80 | 1)) + BGR({9, 8, 7});
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        // Six raw pixels announced, one present.
        {"file ends in a raw packet", firstPacket + std::string(1, static_cast<char>(5)) + BGR({1, 2, 3})},
        {"file ends between packets", firstPacket},
        {"file ends in a repeat packet", firstPacket + std::string(1, static_cast<char>(0x80 | 5)) + "\x01"},
        // Two pixels done, seven repeated into six places.
        {"a run past the last pixel", firstPacket + std::string(1, static_cast<char>(0x80 | 6)) + BGR({1, 2, 3})},
    };
    for (const auto& c : cases) {
        TestHost().common.warnings.clear();
        AddFile("cut.tga", MakeTGA(10, 4, 2, 24, 0, c.body));
        loaded image;
        Load("cut.tga", image);
        EXPECT_EQ(image.pixels, nullptr) << c.what;
        ASSERT_EQ(TestHost().common.warnings.size(), 1u) << c.what;
        EXPECT_NE(TestHost().common.warnings[0].find("LoadTGA( cut.tga )"), std::string::npos)
            << TestHost().common.warnings[0];
    }
    // The exact fill still loads.
    AddFile("whole.tga", MakeTGA(10, 4, 2, 24, 0, firstPacket + std::string(1, static_cast<char>(0x80 | 5)) +
                                                      BGR({1, 2, 3})));
    loaded whole;
    Load("whole.tga", whole);
    ExpectPixel(whole, 0, 1, 9, 8, 7, 255);
    ExpectPixel(whole, 3, 0, 1, 2, 3, 255);
}

// A broken picture must not end a running game: each is one warning naming
// the file, and no pixels (the caller falls back to the default image).
TEST_F(ImageFilesTest, MalformedTGAFilesAreWarningsWithoutPixels) {
    struct badCase {
        std::string file;
        const char* message;
    };
    const badCase cases[] = {
        {MakeTGA(1, 2, 2, 24, 0, std::string(12, '\0')), "Only type 2 (RGB), 3 (gray), and 10 (RGB)"},
        {MakeTGA(2, 2, 2, 24, 0, std::string(12, '\0'), 1), "colormaps not supported"},
        {MakeTGA(2, 2, 2, 16, 0, std::string(8, '\0')), "Only 32 or 24 bit images supported"},
        {MakeTGA(3, 2, 2, 16, 0, std::string(8, '\0')), "illegal pixel_size '16'"},
        {MakeTGA(2, 2, 2, 24, 0, std::string(11, '\0')), "incomplete file"},
        {MakeTGA(2, 65535, 65535, 32, 0, ""), "incomplete file"},
        // A run-length file far too short for its size is refused up front.
        {MakeTGA(10, 65535, 65535, 32, 0, std::string(8, '\0')), "incomplete file"},
        {std::string(10, '\0'), "incomplete file"},
    };
    for (const auto& c : cases) {
        TestHost().common.warnings.clear();
        AddFile("bad.tga", c.file);
        loaded image;
        EXPECT_NO_THROW(Load("bad.tga", image)) << c.message;
        EXPECT_EQ(image.pixels, nullptr) << c.message;
        ASSERT_EQ(TestHost().common.warnings.size(), 1u) << c.message;
        EXPECT_NE(TestHost().common.warnings[0].find(std::string("LoadTGA( bad.tga ): ") + c.message),
                  std::string::npos)
            << TestHost().common.warnings[0];
    }
}

// Long enough for its run-length data, too large to hold in memory: no
// pixels, and no size either, so a cube map cannot take it for a face.
TEST_F(ImageFilesTest, ATGATooLargeToHoldGivesNeitherPixelsNorASize) {
    constexpr int WIDTH = 65535;
    constexpr int HEIGHT = 8193;  // 4 bytes a pixel: just past what one allocation counts
    AddFile("huge.tga", MakeTGA(10, WIDTH, HEIGHT, 32, 0, std::string(8400000, '\0')));
    loaded image;
    Load("huge.tga", image);
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.width, 0);
    EXPECT_EQ(image.height, 0);
    ASSERT_EQ(TestHost().common.warnings.size(), 1u);
    EXPECT_NE(TestHost().common.warnings[0].find("LoadTGA( huge.tga ): too large to hold"), std::string::npos);
}

TEST_F(ImageFilesTest, DispatcherFallsBackFromTgaToJpgToDds) {
    std::string block(8, '\0');
    block[0] = static_cast<char>(0xFF);  // color0 0x00FF… index 0 everywhere
    AddFile("textures/d.dds", MakeDDS(4, 4, "DXT1", block), 9);
    loaded dds;
    Load("textures/d", dds);
    EXPECT_EQ(dds.width, 4);
    EXPECT_EQ(dds.timestamp, 9);

    AddFile("textures/j.jpg", MakeJPG(2, 2, {255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0}), 8);
    loaded jpg;
    Load("Textures/J.TGA", jpg);
    ASSERT_NE(jpg.pixels, nullptr);
    EXPECT_EQ(jpg.timestamp, 8);
    EXPECT_GT(jpg.pixels[0], 240);
    EXPECT_LT(jpg.pixels[1], 16);
    EXPECT_EQ(jpg.pixels[3], 255);

    loaded missing;
    Load("textures/none", missing);
    EXPECT_EQ(missing.pixels, nullptr);
    EXPECT_EQ(missing.timestamp, FILE_NOT_FOUND_TIMESTAMP);
    loaded tooShort;
    Load(".a", tooShort);
    EXPECT_EQ(tooShort.timestamp, FILE_NOT_FOUND_TIMESTAMP);
}

TEST_F(ImageFilesTest, TimestampOnlyRequestsReadNoPixels) {
    AddFile("t.tga", "not an image at all", 77);
    long long stamp = 0;
    int width = -1;
    R_LoadImageFile("t", nullptr, &width, nullptr, &stamp);
    EXPECT_EQ(stamp, 77);
    EXPECT_EQ(width, 0);
}

TEST_F(ImageFilesTest, CorruptJpegWarnsAndGivesNoPixels) {
    std::string file = MakeJPG(8, 8, std::vector<uint8_t>(8 * 8 * 3, 100));
    file.resize(file.size() / 3);
    file[2] = 0;  // break the first marker after SOI
    file[3] = 0;
    AddFile("broken.jpg", file);
    loaded image;
    Load("broken.jpg", image);
    EXPECT_EQ(image.pixels, nullptr);
    ASSERT_FALSE(TestHost().common.warnings.empty());
    EXPECT_NE(TestHost().common.warnings.back().find("LoadJPG( broken.jpg )"), std::string::npos);
}

TEST_F(ImageFilesTest, DDSOfOddSizeDecodesPaddedBlocksThenCrops) {
    // 5 by 3 DXT1: 2 by 1 blocks. Left block red, right block blue.
    std::string blocks;
    for (uint16_t colour : {uint16_t(0xF800), uint16_t(0x001F)}) {
        blocks += static_cast<char>(colour & 0xFF);
        blocks += static_cast<char>(colour >> 8);
        blocks += std::string(6, '\0');
    }
    AddFile("odd.dds", MakeDDS(5, 3, "DXT1", blocks));
    loaded image;
    Load("odd.dds", image);
    EXPECT_EQ(image.width, 5);
    EXPECT_EQ(image.height, 3);
    ExpectPixel(image, 3, 2, 255, 0, 0, 255);
    ExpectPixel(image, 4, 0, 0, 0, 255, 255);

    AddFile("short.dds", MakeDDS(5, 3, "DXT1", blocks.substr(0, 15)));
    loaded shortFile;
    Load("short.dds", shortFile);
    EXPECT_EQ(shortFile.pixels, nullptr);
    AddFile("other.dds", MakeDDS(4, 4, "DXT3", std::string(16, '\0')));
    loaded other;
    Load("other.dds", other);
    EXPECT_EQ(other.pixels, nullptr);
}

// Sizes from headers are checked against the file before anything is
// allocated (inputs found by fuzzing).
TEST_F(ImageFilesTest, HeadersPromisingMoreThanTheFileHoldsAreRefused) {
    AddFile("huge.dds", MakeDDS(-1, -1, "DXT5", std::string(64, '\0')));
    loaded dds;
    Load("huge.dds", dds);
    EXPECT_EQ(dds.pixels, nullptr);

    std::string jpeg = MakeJPG(8, 8, std::vector<uint8_t>(8 * 8 * 3, 90));
    const size_t frame = jpeg.find("\xff\xc0");
    ASSERT_NE(frame, std::string::npos);
    jpeg[frame + 5] = jpeg[frame + 7] = static_cast<char>(0xEA);  // 60000 by 60000
    jpeg[frame + 6] = jpeg[frame + 8] = static_cast<char>(0x60);
    AddFile("huge.jpg", jpeg);
    loaded jpg;
    Load("huge.jpg", jpg);
    EXPECT_EQ(jpg.pixels, nullptr);
    EXPECT_NE(TestHost().common.warnings.back().find("60000x60000 is too large"), std::string::npos);
}

// A flat image costs a JPEG almost nothing: arithmetic-coded, 2048 x 2048
// takes a few hundred bytes, and reads.
TEST_F(ImageFilesTest, AFlatArithmeticCodedJpegOfAFewBytesReads) {
    constexpr int SIDE = 2048;
    const std::string jpeg = MakeJPG(SIDE, SIDE, std::vector<uint8_t>(SIDE * SIDE * 3, 90), true);
    ASSERT_LT(jpeg.size(), 1000u);
    AddFile("flat.jpg", jpeg);
    loaded jpg;
    Load("flat.jpg", jpg);
    ASSERT_NE(jpg.pixels, nullptr);
    EXPECT_EQ(jpg.width, SIDE);
    EXPECT_EQ(jpg.height, SIDE);
    const uint8_t* last = jpg.pixels + (static_cast<size_t>(SIDE) * SIDE - 1) * 4;
    EXPECT_NEAR(last[0], 90, 2);
    EXPECT_EQ(last[3], 255);
}

// A CMYK JPEG is not read; its warning names the file and says why.
TEST_F(ImageFilesTest, ACmykJpegIsNamedAsNotSupported) {
    AddFile("print.jpg", MakeJPG(8, 8, std::vector<uint8_t>(8 * 8 * 4, 40), false, true));
    loaded jpg;
    Load("print.jpg", jpg);
    EXPECT_EQ(jpg.pixels, nullptr);
    ASSERT_FALSE(TestHost().common.warnings.empty());
    EXPECT_NE(TestHost().common.warnings.back().find("print.jpg"), std::string::npos);
    EXPECT_NE(TestHost().common.warnings.back().find("CMYK images are not supported"), std::string::npos);
}

TEST_F(ImageFilesTest, CubeFacesLoadAndCameraFacesTurn) {
    const char* camera[] = {"_forward", "_back", "_left", "_right", "_up", "_down"};
    for (int face = 0; face < 6; face++) {
        AddFile(std::string("env/sky") + camera[face] + ".tga", MakeTGA(2, 2, 2, 24, 0, BGR(kBottomFirstRGB)),
                10 + face);
    }
    uint8_t* faces[6];
    int size = 0;
    long long stamp = 0;
    ASSERT_TRUE(R_LoadCubeImages("env/sky", CF_CAMERA, faces, &size, &stamp));
    EXPECT_EQ(size, 2);
    EXPECT_EQ(stamp, 15);
    // Face 2 (left) is mirrored top to bottom: blue now at the top left.
    EXPECT_EQ(faces[2][2], 255);
    EXPECT_EQ(faces[2][0], 0);
    // Face 0 is transposed: green moves from (1, 0) to (0, 1).
    EXPECT_EQ(faces[0][(2 + 0) * 4 + 1], 255);
    for (uint8_t* face : faces) {
        R_StaticFree(face);
    }

    // Missing faces read as size 0, which the load path takes as a failure.
    EXPECT_TRUE(R_LoadCubeImages("env/sky", CF_NATIVE, faces, &size, &stamp));
    EXPECT_EQ(size, 0);
    EXPECT_EQ(faces[0], nullptr);
    AddFile("env/sky_back.tga", MakeTGA(2, 4, 2, 24, 0, std::string(24, '\0')));
    EXPECT_FALSE(R_LoadCubeImages("env/sky", CF_CAMERA, faces, &size, &stamp));
    EXPECT_NE(TestHost().common.warnings.back().find("Mismatched sizes on cube map 'env/sky'"), std::string::npos);
    for (uint8_t* face : faces) {
        EXPECT_EQ(face, nullptr);
    }
}

// The writer's header holds nothing in byte 17 but the row order, and our
// reader turns what it wrote back into the picture it was given.
TEST_F(ImageFilesTest, WrittenTGAFilesMarkOnlyTheirRowOrderAndReadBack) {
    // Row 0 red, green; row 1 blue, white (RGBA, alpha varying).
    const uint8_t rgba[16] = {255, 0, 0, 10, 0, 255, 0, 20, 0, 0, 255, 30, 255, 255, 255, 40};
    for (const auto& [rowsBottomFirst, attributes] : std::vector<std::pair<bool, uint8_t>>{{false, 0x20}, {true, 0}}) {
        R_WriteTGAFile("w.tga", rgba, 2, 2, rowsBottomFirst, "fs_savepath");
        const std::string file = TestHost().fileSystem.Contents("w.tga");
        ASSERT_EQ(file.size(), 18u + 16u);
        EXPECT_EQ(static_cast<uint8_t>(file[17]), attributes) << rowsBottomFirst;
        EXPECT_EQ(static_cast<uint8_t>(file[16]), 32);
        loaded image;
        Load("w.tga", image);
        ASSERT_EQ(image.width, 2);
        ASSERT_EQ(image.height, 2);
        for (int y = 0; y < 2; y++) {
            const int row = rowsBottomFirst ? 1 - y : y;
            EXPECT_EQ(std::memcmp(image.Pixel(0, y), rgba + row * 8, 8), 0) << rowsBottomFirst << " row " << y;
        }
    }
}
