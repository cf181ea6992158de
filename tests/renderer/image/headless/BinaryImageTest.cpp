/*
 * Checks the cached form of images without a GL context: how level counts, formats and cache names
 * are chosen, how pixels are packed or compressed into levels, and how the .bimage file is written
 * and read back. Most build tests make small pixel blocks, pass them to a zkBinaryImage and
 * compare its levels with values worked out by hand or with a direct zkDXTCodec call. The file
 * tests go through the in-memory file system, where a damaged copy can replace a good cache file.
 * Compression quality comes from a global cvar, which the fixture sets to fast before each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "renderer/image/BinaryImage.h"
#include "renderer/image/DXTCodec.h"
#include "tests/renderer/image/ImageFixture.h"

namespace {

// RGBA pixels of one colour. Averaging leaves a flat image unchanged, so its smaller levels can be
// predicted exactly.
std::vector<uint8_t> Solid(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = r;
        pixels[i + 1] = g;
        pixels[i + 2] = b;
        pixels[i + 3] = a;
    }
    return pixels;
}

class BinaryImageTest : public ImageTest {
protected:
    // Builds, writes and returns the cache file's bytes.
    std::string WrittenCache(const char* cacheName, long long sourceTime) {
        zkBinaryImage image(cacheName);
        const auto pixels = Solid(8, 4, 10, 20, 30, 40);
        // Format and layout are passed as variables because the build may replace them with what
        // it really stored.
        imageFormat_t format = FMT_RGBA8;
        imageColorLayout_t layout = COLOR_DEFAULT;
        // Four levels of 8 x 4, 4 x 2, 2 x 1 and 1 x 1: 43 pixels, or 172 bytes of RGBA.
        image.Build2DFromPixels(pixels.data(), 8, 4, 4, format, layout, false);
        image.WriteGeneratedFile(sourceTime);
        return TestHost().fileSystem.Contents(zkBinaryImage::GeneratedFileName(cacheName));
    }
};

}  // namespace

// The longer side sets the length of a mip chain: 100 x 60 goes 100, 50, 25, 12, 6, 3, 1, which is
// 7 levels. DXT chains end before a side drops below 4, so 256 gives 7 levels instead of 9, and 6
// x 6 gives 1 because the next size would be 3. Filters without mipmaps give 1, and so does an
// empty image.
TEST(ImageLevels, LevelCountByFilterFormatAndSize) {
    struct levelCase {
        int width, height;
        imageFilter_t filter;
        imageFormat_t format;
        int levels;
    };
    const levelCase cases[] = {
        {256, 256, IF_MIPMAP, FMT_RGBA8, 9}, {256, 256, IF_MIPMAP, FMT_DXT1, 7}, {100, 60, IF_MIPMAP, FMT_RGBA8, 7},
        {256, 256, IF_LINEAR, FMT_RGBA8, 1}, {256, 256, IF_NEAREST, FMT_DXT5, 1}, {16, 16, IF_MIPMAP, FMT_RGBA8, 5},
        {2, 2, IF_MIPMAP, FMT_RGBA8, 2},     {0, 0, IF_MIPMAP, FMT_RGBA8, 1},     {6, 6, IF_MIPMAP, FMT_DXT5, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(R_ComputeLevelCount(c.width, c.height, c.filter, c.format), c.levels)
            << c.width << "x" << c.height << " filter " << c.filter << " format " << c.format;
    }
}

TEST(ImageLevels, FormatChoiceByUsage) {
    struct usageCase {
        imageUsage_t usage;
        imageFormat_t format;
        imageColorLayout_t layout;
        bool gamma;
    };
    const usageCase cases[] = {
        {IU_FONT, FMT_DXT1, COLOR_GREEN_ALPHA, true},       {IU_LIGHT, FMT_RGB565, COLOR_DEFAULT, true},
        {IU_INTENSITY_TABLE, FMT_INT8, COLOR_DEFAULT, true}, {IU_ALPHA_TABLE, FMT_ALPHA, COLOR_DEFAULT, true},
        {IU_COLOR_TABLE, FMT_RGBA8, COLOR_DEFAULT, true},    {IU_SCRATCH, FMT_RGBA8, COLOR_DEFAULT, true},
        {IU_DEPTH, FMT_DEPTH, COLOR_DEFAULT, true},          {IU_BUMP, FMT_RGBA8, COLOR_DEFAULT, false},
        {static_cast<imageUsage_t>(10), FMT_RGBA8, COLOR_DEFAULT, false},
    };
    for (const auto& c : cases) {
        // The gamma flag starts on: rows that leave it unchanged keep it.
        imageOptions_t opts;
        opts.gammaMipmaps = true;
        // No row expects this layout, so a usage that failed to set its own would show up.
        opts.colorFormat = COLOR_YCOCG;
        R_ChooseFormatForUsage(c.usage, opts);
        EXPECT_EQ(opts.format, c.format) << c.usage;
        EXPECT_EQ(opts.colorFormat, c.layout) << c.usage;
        EXPECT_EQ(opts.gammaMipmaps, c.gamma) << c.usage;
    }
    imageOptions_t chosen;
    // A format chosen beforehand wins over the usage: the font keeps DXT5 instead of getting DXT1.
    // The level count is 0 here, and the choice of format does not fill it in.
    chosen.format = FMT_DXT5;
    R_ChooseFormatForUsage(IU_FONT, chosen);
    EXPECT_EQ(chosen.format, FMT_DXT5);
    EXPECT_EQ(chosen.levels, 0);
}

// The suffix is two digits for the usage and two for the cube layout: IU_LIGHT with CF_CAMERA
// gives 0502. It goes before a file extension, but a dot in a directory name, as in env/x.y/sky,
// does not count as one. The generated file name is lower case, and the punctuation of an image
// program turns into directories: "heightmap( textures/a, 4)" becomes heightmap/textures/a/4, with
// the blanks and the closing bracket dropped.
TEST(ImageLevels, CacheNamesAndFileNames) {
    EXPECT_EQ(R_ImageCacheName("textures/a/b", IU_DEFAULT, CF_2D), "textures/a/b#__0200");
    EXPECT_EQ(R_ImageCacheName("textures/a/b.jpg", IU_LIGHT, CF_CAMERA), "textures/a/b#__0502.jpg");
    EXPECT_EQ(R_ImageCacheName("env/x.y/sky", IU_DEFAULT, CF_NATIVE), "env/x.y/sky#__0201");
    EXPECT_EQ(zkBinaryImage::GeneratedFileName(R_ImageCacheName("heightmap( textures/a, 4)", IU_DEFAULT, CF_2D).c_str()),
              "generated/images/heightmap/textures/a/4#__0200.bimage");
    EXPECT_EQ(zkBinaryImage::GeneratedFileName("Textures/Upper#__0200"), "generated/images/textures/upper#__0200.bimage");
}

TEST_F(BinaryImageTest, FontFromAFileIsDXT1WithCoverageInGreenAndSevenLevels) {
    imageOptions_t opts;
    R_ChooseFormatForUsage(IU_FONT, opts);
    // The source-file path recomputes the levels once the format exists.
    const int levels = R_ComputeLevelCount(256, 256, IF_MIPMAP, opts.format);
    EXPECT_EQ(levels, 7);
    // Grey 9 and alpha 200 differ so that the decoded block shows which one was kept as coverage.
    const auto pixels = Solid(256, 256, 9, 9, 9, 200);
    zkBinaryImage image;
    image.Build2DFromPixels(pixels.data(), 256, 256, levels, opts.format, opts.colorFormat, opts.gammaMipmaps);
    ASSERT_EQ(image.Levels().size(), 7u);
    EXPECT_EQ(image.Header().format, FMT_DXT1);
    EXPECT_EQ(image.Header().colorFormat, COLOR_GREEN_ALPHA);
    EXPECT_EQ(image.Levels().back().width, 4);
    // One 4 x 4 DXT1 block.
    EXPECT_EQ(image.Levels().back().dataSize, 8);
    std::vector<uint8_t> decoded(16 * 4);
    zkDXTCodec().DecompressImageDXT1(image.Levels().back().data.data(), decoded.data(), 4, 4);
    // Coverage 200 travels in green (6 bits: 200 → 203), red and blue are 0.
    EXPECT_EQ(decoded[0], 0);
    EXPECT_EQ(decoded[1], 203);
    EXPECT_EQ(decoded[2], 0);
}

TEST_F(BinaryImageTest, DXTLevelsOfOddSizeArePaddedButKeepTheirSize) {
    const auto pixels = Solid(6, 6, 50, 60, 70, 80);
    zkBinaryImage image;
    imageFormat_t format = FMT_DXT5;
    imageColorLayout_t layout = COLOR_GREEN_ALPHA;
    image.Build2DFromPixels(pixels.data(), 6, 6, 1, format, layout, false);
    ASSERT_EQ(image.Levels().size(), 1u);
    EXPECT_EQ(image.Levels()[0].width, 6);
    EXPECT_EQ(image.Levels()[0].height, 6);
    // 6 x 6 is padded to 8 x 8 for the encoder, giving four blocks of 16 bytes, while the record
    // keeps the true sides.
    EXPECT_EQ(image.Levels()[0].dataSize, 64);
    // A DXT5 image whose layout has no encoder of its own becomes plain colour.
    EXPECT_EQ(layout, COLOR_DEFAULT);
    EXPECT_EQ(image.Header().colorFormat, COLOR_DEFAULT);
}

TEST_F(BinaryImageTest, UncompressedFormatsPackTheirChannels) {
    // Each channel has its own value, so a byte taken from the wrong channel is noticed. The
    // one-byte formats LUM8 and INT8 take red, and ALPHA takes alpha.
    const uint8_t pixel[4] = {0xF8, 0xFC, 0x08, 0x77};
    struct packCase {
        imageFormat_t format;
        std::vector<uint8_t> bytes;
    };
    const packCase cases[] = {
        {FMT_LUM8, {0xF8}},
        {FMT_INT8, {0xF8}},
        {FMT_ALPHA, {0x77}},
        {FMT_L8A8, {0xF8, 0x77}},
        // (31 << 11) | (63 << 5) | 1 = 0xFFE1, high byte first.
        {FMT_RGB565, {0xFF, 0xE1}},
        {FMT_RGBA8, {0xF8, 0xFC, 0x08, 0x77}},
    };
    for (const auto& c : cases) {
        zkBinaryImage image;
        imageFormat_t format = c.format;
        imageColorLayout_t layout = COLOR_DEFAULT;
        image.Build2DFromPixels(pixel, 1, 1, 1, format, layout, false);
        ASSERT_EQ(image.Levels().size(), 1u);
        EXPECT_EQ(image.Levels()[0].data, c.bytes) << c.format;
    }
    zkBinaryImage depth;
    // Depth has no packing from pixels. The build falls back to RGBA8 and reports that through the
    // argument as well as the header.
    imageFormat_t format = FMT_DEPTH;
    imageColorLayout_t layout = COLOR_DEFAULT;
    depth.Build2DFromPixels(pixel, 1, 1, 1, format, layout, false);
    EXPECT_EQ(format, FMT_RGBA8);
    EXPECT_EQ(depth.Header().format, FMT_RGBA8);
}

TEST_F(BinaryImageTest, MipChainHalvesEachLevelAndKeepsOneByOne) {
    const auto pixels = Solid(4, 2, 100, 100, 100, 255);
    zkBinaryImage image;
    imageFormat_t format = FMT_RGBA8;
    imageColorLayout_t layout = COLOR_DEFAULT;
    // One level more than the size needs: 1 x 1 is reached at the third, and the fourth repeats it
    // because a side never drops below 1. The requested count is kept.
    image.Build2DFromPixels(pixels.data(), 4, 2, 4, format, layout, false);
    ASSERT_EQ(image.Levels().size(), 4u);
    const int sizes[4][2] = {{4, 2}, {2, 1}, {1, 1}, {1, 1}};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(image.Levels()[i].level, i);
        EXPECT_EQ(image.Levels()[i].width, sizes[i][0]);
        EXPECT_EQ(image.Levels()[i].height, sizes[i][1]);
        EXPECT_EQ(image.Levels()[i].dataSize, sizes[i][0] * sizes[i][1] * 4);
        EXPECT_EQ(image.Levels()[i].data[0], 100);
    }
}

TEST_F(BinaryImageTest, NormalMapLayoutMovesXIntoAlphaForTheFastEncoder) {
    const auto pixels = Solid(4, 4, 200, 90, 255, 0);
    zkBinaryImage image;
    imageFormat_t format = FMT_RGBA8;
    imageColorLayout_t layout = COLOR_NORMAL_AG;
    image.Build2DFromPixels(pixels.data(), 4, 4, 1, format, layout, false);
    // Red 200 moves to alpha, green 90 stays, and red and blue are cleared; the source's blue and
    // alpha are lost. The format is RGBA8, so the prepared pixels can be seen without DXT loss.
    const uint8_t expected[4] = {0, 90, 0, 200};
    EXPECT_EQ(0, std::memcmp(image.Levels()[0].data.data(), expected, 4));
    EXPECT_EQ(layout, COLOR_NORMAL_AG);
}

TEST_F(BinaryImageTest, TinyDXTCubeLevelsAreTiledIntoOneBlock) {
    std::vector<uint8_t> faces[CUBE_FACES];
    const uint8_t* facePointers[CUBE_FACES];
    for (int f = 0; f < CUBE_FACES; f++) {
        // Red is 40 times the face number, so each face can be told apart after decoding.
        faces[f] = Solid(3, 3, static_cast<uint8_t>(40 * f), 0, 0, 255);
        facePointers[f] = faces[f].data();
    }
    zkBinaryImage image;
    imageFormat_t format = FMT_DXT1;
    image.BuildCubeFromPixels(facePointers, 3, 2, format, false);
    // Two levels of six faces. The records run through the faces of level 0 first and then those
    // of level 1.
    ASSERT_EQ(image.Levels().size(), 12u);
    EXPECT_EQ(image.Header().textureType, IT_CUBE);
    for (int i = 0; i < 12; i++) {
        const binaryImageLevel_t& record = image.Levels()[i];
        EXPECT_EQ(record.level, i / 6);
        EXPECT_EQ(record.face, i % 6);
        // Unlike the padded 2D image, a cube level records the enlarged side: 4 for both the 3 x 3
        // and the 1 x 1 level.
        EXPECT_EQ(record.width, 4);
        EXPECT_EQ(record.dataSize, 8);
    }
    std::vector<uint8_t> decoded(64);
    // Record 5 is face 5 of level 0, with red 200. Five bits keep 25, which expands to (25 << 3) |
    // (25 >> 2) = 206.
    zkDXTCodec().DecompressImageDXT1(image.Levels()[5].data.data(), decoded.data(), 4, 4);
    EXPECT_EQ(decoded[0], 206);  // 200 through 5 bits

    // A format other than the DXT one above: ALPHA is turned into RGBA8, so a 3 x 3 face takes 36
    // bytes.
    imageFormat_t other = FMT_ALPHA;
    zkBinaryImage rgba;
    rgba.BuildCubeFromPixels(facePointers, 3, 1, other, false);
    EXPECT_EQ(other, FMT_RGBA8);
    EXPECT_EQ(rgba.Levels()[0].dataSize, 36);
}

TEST_F(BinaryImageTest, CacheFileRoundTripsBigEndian) {
    // The source time needs more than 32 bits, so both halves of the 8-byte field are checked.
    const std::string bytes = WrittenCache("textures/a#__0200", 0x123456789LL);
    // Header, four 20-byte records and 172 bytes of pixels, 288 bytes in total.
    ASSERT_EQ(bytes.size(), 36u + 4 * 20 + (32 + 8 + 2 + 1) * 4);
    // Eight bytes of source time, four of magic and four of texture type, each number with its
    // high byte first.
    const uint8_t expectedStart[16] = {0, 0, 0, 1, 0x23, 0x45, 0x67, 0x89, 0x0A, 'M', 'I', 'B', 0, 0, 0, 1};
    EXPECT_EQ(0, std::memcmp(bytes.data(), expectedStart, 16));
    zkBinaryImage back("textures/a#__0200");
    EXPECT_EQ(back.LoadGeneratedFile(0x123456789LL), 1);  // the in-memory file's timestamp
    ASSERT_EQ(back.Levels().size(), 4u);
    EXPECT_EQ(back.Header().width, 8);
    EXPECT_EQ(back.Levels()[2].width, 2);
    EXPECT_EQ(back.Levels()[2].height, 1);
    EXPECT_EQ(back.Levels()[3].data, std::vector<uint8_t>({10, 20, 30, 40}));
}

// Starts from one good file and damages a single thing at a time, so each refusal has one cause.
// The numbers are big-endian, which makes the last byte of a field its low byte: 19 for the
// format, 35 for the level count. The first level record starts at 36, with its width at 36 + 8
// and its data size at 36 + 16.
TEST_F(BinaryImageTest, StaleDamagedOrShortCacheFilesAreRefused) {
    const std::string good = WrittenCache("textures/b#__0200", 77);
    const std::string path = zkBinaryImage::GeneratedFileName("textures/b#__0200");
    auto loadWith = [&](const std::string& bytes, long long sourceTime) {
        // Overwrites the cache file on every call, so no damage carries over to the next case.
        TestHost().fileSystem.AddFile(path, bytes);
        zkBinaryImage image("textures/b#__0200");
        return image.LoadGeneratedFile(sourceTime);
    };
    // The undamaged file must load, or the refusals below would prove nothing.
    EXPECT_NE(loadWith(good, 77), FILE_NOT_FOUND_TIMESTAMP);
    EXPECT_EQ(loadWith(good, 78), FILE_NOT_FOUND_TIMESTAMP) << "stale source timestamp";
    EXPECT_EQ(loadWith(good.substr(0, good.size() - 1), 77), FILE_NOT_FOUND_TIMESTAMP) << "short read";
    EXPECT_EQ(loadWith(good.substr(0, 20), 77), FILE_NOT_FOUND_TIMESTAMP) << "short header";

    auto patched = [&](size_t offset, uint8_t value) {
        std::string bytes = good;
        bytes[offset] = static_cast<char>(value);
        return bytes;
    };
    EXPECT_EQ(loadWith(patched(9, 'X'), 77), FILE_NOT_FOUND_TIMESTAMP) << "magic";
    EXPECT_EQ(loadWith(patched(15, 7), 77), FILE_NOT_FOUND_TIMESTAMP) << "type";
    EXPECT_EQ(loadWith(patched(19, 9), 77), FILE_NOT_FOUND_TIMESTAMP) << "format without packing";
    EXPECT_EQ(loadWith(patched(35, 0), 77), FILE_NOT_FOUND_TIMESTAMP) << "no levels";
    EXPECT_EQ(loadWith(patched(35, 99), 77), FILE_NOT_FOUND_TIMESTAMP) << "too many levels";
    // The 8 x 4 level holds 128 bytes (0x80). Writing 0x7F claims 127, which no longer fits its
    // sides.
    EXPECT_EQ(loadWith(patched(36 + 19, 0x7F), 77), FILE_NOT_FOUND_TIMESTAMP) << "data size of another level";
    EXPECT_EQ(loadWith(patched(36 + 11, 9), 77), FILE_NOT_FOUND_TIMESTAMP) << "level width";
    std::string hugeSize = good;
    // The high byte of the data size: the record now claims about two billion bytes, which must be
    // refused although the sides are right.
    hugeSize[36 + 16] = 0x7F;
    EXPECT_EQ(loadWith(hugeSize, 77), FILE_NOT_FOUND_TIMESTAMP) << "data size beyond the file";
    std::string hugeSides = good;
    hugeSides[24] = 0x40;  // width and height near 2^30: their byte count overflowed
    hugeSides[28] = 0x40;
    EXPECT_EQ(loadWith(hugeSides, 77), FILE_NOT_FOUND_TIMESTAMP) << "sides beyond any image";
}

TEST_F(BinaryImageTest, UnwritableCacheWarnsAndReportsNoFile) {
    TestHost().fileSystem.refuseWrites = true;
    // No levels are needed, because the write already fails when the file is opened.
    zkBinaryImage image("textures/c#__0200");
    EXPECT_EQ(image.WriteGeneratedFile(5), FILE_NOT_FOUND_TIMESTAMP);
    ASSERT_FALSE(TestHost().common.warnings.empty());
    EXPECT_NE(TestHost().common.warnings.back().find("Could not open file 'generated/images/textures/c#__0200.bimage'"),
              std::string::npos);
    TestHost().fileSystem.refuseWrites = false;
}

TEST_F(BinaryImageTest, HighQualityCompressionChoosesTheSearchingEncoders) {
    // Two colours 5:6:5 holds exactly, in a pattern the inset box misses.
    std::vector<uint8_t> pixels(4 * 4 * 4);
    for (int i = 0; i < 16; i++) {
        // Columns 0 and 1 get the first colour, columns 2 and 3 the second. Red and green fall
        // from the first to the second while blue rises, so neither colour lies on a corner of the
        // box from lowest to highest channel values that runs along its main diagonal.
        const bool first = (i / 2) % 2 == 0;
        pixels[i * 4 + 0] = first ? 0x84 : 0x21;
        pixels[i * 4 + 1] = first ? 0x82 : 0x41;
        pixels[i * 4 + 2] = first ? 0x42 : 0xC6;
        pixels[i * 4 + 3] = 255;
    }
    auto encode = [&pixels](bool hq) {
        image_highQualityCompression.SetBool(hq);
        zkBinaryImage image;
        imageFormat_t format = FMT_DXT1;
        imageColorLayout_t layout = COLOR_DEFAULT;
        image.Build2DFromPixels(pixels.data(), 4, 4, 1, format, layout, false);
        std::vector<uint8_t> decoded(64);
        zkDXTCodec().DecompressImageDXT1(image.Levels()[0].data.data(), decoded.data(), 4, 4);
        return decoded;
    };
    // The searching encoder reproduces the block bit for bit, alpha included. The fast one must
    // differ, which shows that the cvar really selects the encoder.
    EXPECT_EQ(encode(true), pixels);
    EXPECT_NE(encode(false), pixels);
}

// Each DXT5 colour layout reaches its own encoder, fast or searching, with
// the pixels prepared as that encoder expects them.
TEST_F(BinaryImageTest, EveryDXT5LayoutUsesItsEncoderInBothQualities) {
    // A block of narrow ranges, so the searching encoders finish quickly.
    std::vector<uint8_t> pixels(4 * 4 * 4);
    for (int i = 0; i < 16; i++) {
        pixels[i * 4 + 0] = static_cast<uint8_t>(100 + i);
        pixels[i * 4 + 1] = static_cast<uint8_t>(120 - i);
        pixels[i * 4 + 2] = static_cast<uint8_t>(96 + (i % 4) * 3);
        pixels[i * 4 + 3] = static_cast<uint8_t>(160 + (i / 4) * 9);
    }
    using encoder_t = void (zkDXTCodec::*)(const uint8_t*, uint8_t*, int, int);
    // Each row names the encoder expected for a layout and quality, and repeats the pixel changes
    // the build should make before calling it. NORMAL_AG and YCOCG run in both qualities, DEFAULT
    // only in high and GREEN_ALPHA only in fast.
    const struct {
        imageColorLayout_t layout;
        bool hq;
        encoder_t encoder;
        void (*prepare)(std::vector<uint8_t>&);
        imageColorLayout_t layoutAfter;
    } cases[] = {
        {COLOR_NORMAL_AG, true, &zkDXTCodec::CompressNormalMapDXT5HQ, [](std::vector<uint8_t>&) {}, COLOR_NORMAL_AG},
        {COLOR_NORMAL_AG, false, &zkDXTCodec::CompressNormalMapDXT5Fast,
         [](std::vector<uint8_t>& p) {
             for (size_t i = 0; i < p.size(); i += 4) {
                 p[i + 3] = p[i];
                 p[i] = 0;
                 p[i + 2] = 0;
             }
         },
         COLOR_NORMAL_AG},
        {COLOR_YCOCG, true, &zkDXTCodec::CompressYCoCgDXT5HQ,
         [](std::vector<uint8_t>& p) { zkDXTCodec().ConvertRGBToCoCgY(p.data(), p.data(), 4, 4); }, COLOR_YCOCG},
        {COLOR_YCOCG, false, &zkDXTCodec::CompressYCoCgDXT5Fast,
         [](std::vector<uint8_t>& p) { zkDXTCodec().ConvertRGBToCoCgY(p.data(), p.data(), 4, 4); }, COLOR_YCOCG},
        {COLOR_DEFAULT, true, &zkDXTCodec::CompressImageDXT5HQ, [](std::vector<uint8_t>&) {}, COLOR_DEFAULT},
        {COLOR_GREEN_ALPHA, false, &zkDXTCodec::CompressImageDXT5Fast,
         [](std::vector<uint8_t>& p) {
             for (size_t i = 0; i < p.size(); i += 4) {
                 // Alpha moves to green and the rest is cleared. The block then counts as plain
                 // colour, which is why the layout afterwards is COLOR_DEFAULT.
                 p[i + 1] = p[i + 3];
                 p[i] = p[i + 2] = p[i + 3] = 0;
             }
         },
         COLOR_DEFAULT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << (c.hq ? " high quality" : " fast"));
        image_highQualityCompression.SetBool(c.hq);
        zkBinaryImage image;
        imageFormat_t format = FMT_DXT5;
        imageColorLayout_t layout = c.layout;
        image.Build2DFromPixels(pixels.data(), 4, 4, 1, format, layout, false);
        // Prepared on a copy, because the next row needs the original pixels.
        std::vector<uint8_t> prepared = pixels;
        c.prepare(prepared);
        uint8_t expected[16];
        zkDXTCodec codec;
        (codec.*c.encoder)(prepared.data(), expected, 4, 4);
        // One 4 x 4 DXT5 block takes 16 bytes, the size of the expected buffer.
        ASSERT_EQ(image.Levels()[0].dataSize, 16);
        EXPECT_EQ(0, std::memcmp(image.Levels()[0].data.data(), expected, 16));
        EXPECT_EQ(layout, c.layoutAfter);
        EXPECT_EQ(image.Header().colorFormat, c.layoutAfter);
    }
    image_highQualityCompression.SetBool(false);
}
