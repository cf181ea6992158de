// Fonts: the ".fontdat" and ".dat" readers on files the tests write, the
// choice between them by exact length, rounding, and the record filled.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "renderer/RenderSystemLocal.h"
#include "renderer/font/FontFiles.h"
#include "tests/renderer/model/ModelFixture.h"

namespace {

// Stores the value low byte first, whatever the host's byte order. Going through uint32_t makes
// the shift well defined for negative numbers: -2 becomes fe ff ff ff. The four bytes must already
// exist in the string.
void PutInt(std::string& bytes, int offset, int32_t value) {
    const auto word = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; i++) {
        bytes[offset + i] = static_cast<char>((word >> (8 * i)) & 0xff);
    }
}

void PutFloat(std::string& bytes, int offset, float value) {
    int32_t word;
    // Copies the bits rather than converting the value, so 1.0f is stored as 0x3f800000.
    std::memcpy(&word, &value, sizeof(word));
    PutInt(bytes, offset, word);
}

// Glyph i: width i + 0.5, height 10.5, advance i, top -0.5, s1 = i / 256.
std::string Fontdat(int length = FONTDAT_FILE_SIZE) {
    std::string bytes(length, '\0');
    // Stops before a glyph that would not fit, so a length below the full size never writes past
    // the end. A longer file simply ends in zero bytes.
    for (int i = 0; i < FONT_GLYPH_COUNT && (i + 1) * FONTDAT_GLYPH_BYTES <= length; i++) {
        const int at = i * FONTDAT_GLYPH_BYTES;
        // Fields left out here stay 0. The halves are chosen to make the reader round, and the 1.0
        // at offset 32 comes back as t2.
        PutFloat(bytes, at + 0, static_cast<float>(i) + 0.5f);
        PutFloat(bytes, at + 4, 10.5f);
        PutFloat(bytes, at + 8, static_cast<float>(i));
        PutFloat(bytes, at + 16, -0.5f);
        PutFloat(bytes, at + 20, static_cast<float>(i) / 256.0f);
        PutFloat(bytes, at + 32, 1.0f);
    }
    return bytes;
}

// Glyph i: height i, top 2i, bottom -i, advance 3i, image "fonts/glyph_<i>"; scale 0.75.
std::string Dat(float scale = 0.75f) {
    std::string bytes(DAT_FILE_SIZE, '\0');
    for (int i = 0; i < FONT_GLYPH_COUNT; i++) {
        const int at = i * DAT_GLYPH_BYTES;
        PutInt(bytes, at + 0, i);
        PutInt(bytes, at + 4, 2 * i);
        PutInt(bytes, at + 8, -i);
        // The fixed numbers tell the remaining fields apart: 7 is read back as the pitch, 8 and 9
        // as the image width and height, and 0.5 as s2.
        PutInt(bytes, at + 12, 7);
        PutInt(bytes, at + 16, 3 * i);
        PutInt(bytes, at + 20, 8);
        PutInt(bytes, at + 24, 9);
        PutFloat(bytes, at + 36, 0.5f);
        const std::string name = "fonts/glyph_" + std::to_string(i);
        // Copies no terminator; the zeros the string was filled with end the name.
        std::memcpy(&bytes[at + DAT_IMAGE_NAME_OFFSET], name.data(), name.size());
    }
    PutFloat(bytes, DAT_GLYPH_SCALE_OFFSET, scale);
    return bytes;
}

class RegisterFont : public ModelTest {
protected:
    void AddFile(const std::string& path, const std::string& bytes) { TestHost().fileSystem.AddFile(path, bytes); }
    registeredFont_t font{};
};

TEST(FontFiles, RoundingGoesHalfAwayFromZeroAndSaturates) {
    const struct {
        float in;
        // 3e9 lies beyond INT32_MAX, and converting such a float or a NaN straight to int is
        // undefined in C++, so the function has to handle those cases itself.
        int out;
    } cases[] = {{10.5f, 11}, {-0.5f, -1}, {10.49f, 10}, {-1.5f, -2}, {0.0f, 0}, {3e9f, INT32_MAX},
                 {-3e9f, INT32_MIN}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(R_RoundFontMetric(c.in), c.out) << c.in;
    }
}

TEST(FontFiles, ValuesAreReadLittleEndianFromAnyAlignment) {
    // The leading 0xff shifts both values to odd offsets and would spoil the result if it were
    // read. 78 56 34 12 gives 0x12345678, and 00 00 80 3f is the bit pattern of 1.0f.
    const uint8_t bytes[] = {0xff, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x80, 0x3f};
    EXPECT_EQ(R_ReadLittleInt(bytes + 1), 0x12345678);
    EXPECT_EQ(R_ReadLittleFloat(bytes + 5), 1.0f);
    const uint8_t negative[] = {0xfe, 0xff, 0xff, 0xff};
    EXPECT_EQ(R_ReadLittleInt(negative), -2);
}

TEST(FontFiles, ReadersRefuseEveryOtherLength) {
    fontPointSize_t size{};
    // One byte longer than a real file, so the longer length tried below stays inside the buffer.
    const std::string fontdat = Fontdat(FONTDAT_FILE_SIZE + 1);
    const std::string dat = Dat();
    for (const int delta : {-1, 1}) {
        EXPECT_FALSE(R_ReadFontdatGlyphs(reinterpret_cast<const uint8_t*>(fontdat.data()),
                                         FONTDAT_FILE_SIZE + delta, size));
        EXPECT_FALSE(R_ReadDatGlyphs(reinterpret_cast<const uint8_t*>(dat.data()), DAT_FILE_SIZE + delta, size));
    }
    // Either file would have set this height, to 11 (10.5 rounded) or to 5, so 0 shows that
    // nothing was written.
    EXPECT_EQ(size.glyphs[5].height, 0) << "a refused file leaves the size alone";
}

TEST_F(RegisterFont, ThreeFontdatFilesFillEverySizeWithOneSharedMaterial) {
    for (const char* size : {"12", "24", "48"}) {
        AddFile(std::string("fonts/test_") + size + ".fontdat", Fontdat());
    }
    ASSERT_TRUE(renderSystemLocal.RegisterFont("fonts/test", font));
    EXPECT_TRUE(TestHost().common.warnings.empty());
    // Each scale is 48 divided by the point size: 48 / 12 = 4, 48 / 24 = 2, 48 / 48 = 1.
    const float scales[] = {4.0f, 2.0f, 1.0f};
    for (int s = 0; s < FONT_SIZE_COUNT; s++) {
        const fontPointSize_t& size = font.sizes[s];
        EXPECT_EQ(size.glyphScale, scales[s]);
        const fontGlyph_t& glyph = size.glyphs[65];
        EXPECT_EQ(glyph.height, 11);
        EXPECT_EQ(glyph.imageHeight, 11);
        EXPECT_EQ(glyph.top, -1);
        // Top and height are rounded first and then subtracted: -1 - 11 = -12. Rounding the exact
        // difference, -0.5 - 10.5, would give -11.
        EXPECT_EQ(glyph.bottom, -12);
        EXPECT_EQ(glyph.pitch, 66) << "65.5 rounds up";
        EXPECT_EQ(glyph.imageWidth, 66);
        EXPECT_EQ(glyph.advance, 65);
        EXPECT_FLOAT_EQ(glyph.s1, 65.0f / 256.0f);
        EXPECT_EQ(glyph.t2, 1.0f);
        ASSERT_NE(glyph.material, nullptr);
        // The glyphs of a .fontdat share one image per size, so glyph 65 and glyph 0 hold the same
        // material pointer.
        EXPECT_EQ(glyph.material, size.glyphs[0].material);
        EXPECT_EQ(glyph.material->sort, -2.0f);
        EXPECT_EQ(font.sizeMaxima[s][0], 11);
        // The maxima are the largest height, then the largest advance. The last glyph has advance
        // 255, while its width of 255.5 would have rounded to 256.
        EXPECT_EQ(font.sizeMaxima[s][1], 255);
    }
    EXPECT_STREQ(font.sizes[1].glyphs[7].imageName, "fonts/test_24");
    EXPECT_STREQ(font.sizes[1].glyphs[7].material->GetName(), "fonts/test_24");
    EXPECT_STREQ(font.sizes[2].name, "fonts/test_48.fontdat");
    EXPECT_NE(font.sizes[0].glyphs[0].material, font.sizes[1].glyphs[0].material);
}

TEST_F(RegisterFont, AFontdatOfAnyOtherLengthFallsBackToTheDatFile) {
    // One byte short, one byte long and exact: only the exact file may be used. The scales 0.5,
    // 0.75 and 9.0 in the .dat files show which source each size came from.
    AddFile("fonts/test_12.fontdat", Fontdat(FONTDAT_FILE_SIZE - 1));
    AddFile("fonts/test_24.fontdat", Fontdat(FONTDAT_FILE_SIZE + 1));
    AddFile("fonts/test_48.fontdat", Fontdat());
    AddFile("fonts/test/fontImage_12.dat", Dat(0.5f));
    AddFile("fonts/test/fontImage_24.dat", Dat());
    AddFile("fonts/test/fontImage_48.dat", Dat(9.0f));
    ASSERT_TRUE(renderSystemLocal.RegisterFont("fonts/test", font));
    EXPECT_EQ(font.sizes[0].glyphScale, 0.5f);
    EXPECT_EQ(font.sizes[1].glyphScale, 0.75f);
    EXPECT_EQ(font.sizes[2].glyphScale, 1.0f) << "the exact .fontdat wins over the .dat";
    EXPECT_STREQ(font.sizes[0].name, "fonts/test/fontImage_12.dat");

    const fontGlyph_t& glyph = font.sizes[1].glyphs[200];
    // Here the values are taken as stored: bottom is -200, although top minus height would be 400
    // - 200 = 200.
    EXPECT_EQ((std::vector<int>{glyph.height, glyph.top, glyph.bottom, glyph.pitch, glyph.advance, glyph.imageWidth,
                                glyph.imageHeight}),
              (std::vector<int>{200, 400, -200, 7, 600, 8, 9}));
    EXPECT_EQ(glyph.s2, 0.5f);
    EXPECT_STREQ(glyph.imageName, "glyph_200") << "the six-character folder prefix is dropped";
    ASSERT_NE(glyph.material, nullptr);
    // The shortened image name is looked up under the font's own folder, and each glyph has its
    // own material.
    EXPECT_STREQ(glyph.material->GetName(), "fonts/test/glyph_200");
    EXPECT_EQ(glyph.material->sort, -2.0f);
    EXPECT_EQ(font.sizeMaxima[1][0], 255);
    // The largest advance belongs to glyph 255: 3 * 255 = 765.
    EXPECT_EQ(font.sizeMaxima[1][1], 765);
}

TEST_F(RegisterFont, AMissingLargestDatFailsAfterTheSmallerSizesWereFilled) {
    AddFile("fonts/test_12.fontdat", Fontdat());
    AddFile("fonts/test/fontImage_24.dat", Dat());
    // One byte short, so the length check refuses it just as if the file were absent.
    AddFile("fonts/test/fontImage_48.dat", Dat().substr(0, DAT_FILE_SIZE - 1));
    // A leftover value that must be gone afterwards, even though the call fails.
    font.maxHeight = 99;
    EXPECT_FALSE(renderSystemLocal.RegisterFont("fonts/test", font));
    EXPECT_EQ(font.maxHeight, 0) << "the record is cleared first";
    EXPECT_EQ(font.sizes[0].glyphs[1].height, 11);
    EXPECT_EQ(font.sizes[1].glyphs[1].advance, 3);
    EXPECT_EQ(font.sizes[2].glyphs[1].height, 0);
    // The name of the last file tried stays in the record although it could not be used.
    EXPECT_STREQ(font.sizes[2].name, "fonts/test/fontImage_48.dat");
    // Falling back from a missing .fontdat is silent; only the failure of the .dat adds a warning.
    ASSERT_EQ(TestHost().common.warnings.size(), 1u);
    EXPECT_NE(TestHost().common.warnings[0].find("RegisterFont: couldn't find font: 'fonts/test/fontImage_48.dat'"),
              std::string::npos);
}

TEST_F(RegisterFont, ALongFontPathIsCutToTheRecordsNameLength) {
    // 106 characters, with no such files present. Registration fails, but the name has been filled
    // in by then, cut to leave room for the terminator.
    const std::string longPath = "fonts/" + std::string(100, 'x');
    EXPECT_FALSE(renderSystemLocal.RegisterFont(longPath.c_str(), font));
    EXPECT_EQ(std::strlen(font.sizes[0].name), static_cast<size_t>(FONT_NAME_LENGTH - 1));
    EXPECT_EQ(std::string(font.sizes[0].name), longPath.substr(0, FONT_NAME_LENGTH - 1));
}

}  // namespace
