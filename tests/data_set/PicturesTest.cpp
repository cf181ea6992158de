// The generated pictures and font as the engine reads them: normal maps in
// the interaction program's convention, the font's three sizes from their
// ".fontdat" files with glyphs on their sheets, and a generator that writes
// the same bytes every time.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "renderer/RenderSystemLocal.h"
#include "renderer/font/FontFiles.h"
#include "renderer/image/ImageFiles.h"
#include "renderer/image/ImageProcess.h"
#include "renderer/material/Material.h"
#include "tests/data_set/DataSetFixture.h"

namespace {

class DataSetPicture : public DataSetTest {
protected:
    // Loads a TGA through the engine's reader: RGBA rows, top row first (t = 0).
    void Load(const std::string& name) {
        Free();
        LoadTGA(name.c_str(), &pixels, &width, &height, nullptr);
        ASSERT_NE(pixels, nullptr) << name;
    }
    void TearDown() override {
        Free();
        DataSetTest::TearDown();
    }
    void Free() {
        if (pixels != nullptr) {
            R_StaticFree(pixels);
            pixels = nullptr;
        }
    }
    int Channel(int x, int y, int channel) const { return pixels[(y * width + x) * 4 + channel]; }

    uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};

// A tile's bevel rises from the grout towards its middle, so at each edge the
// unpacked normal leans away from the grout: towards -s at the left edge
// (red below the middle value), +s at the right, -t at the top (t grows down
// the picture) and +t at the bottom.
TEST_F(DataSetPicture, NormalMapsLeanAwayFromRisingHeightAlongSAndT) {
    Load("textures/demo/tiles_local.tga");
    ASSERT_EQ(width, 256);
    ASSERT_EQ(height, 256);
    const struct {
        int x, y, channel;
        bool above;
    } cases[] = {{3, 32, 0, false}, {60, 32, 0, true}, {32, 3, 1, false}, {32, 60, 1, true}};
    for (const auto& c : cases) {
        const int value = Channel(c.x, c.y, c.channel);
        EXPECT_EQ(value > 128, c.above) << c.x << "," << c.y << " channel " << c.channel << " = " << value;
        EXPECT_NE(value, 128);
    }
    // The flat middle of a tile faces straight out: blue near 255.
    EXPECT_GT(Channel(32, 32, 2), 250);
}

TEST_F(DataSetPicture, FontRegistersThreeSizesFromFontdatWithInkedGlyphs) {
    registeredFont_t font{};
    ASSERT_TRUE(renderSystemLocal.RegisterFont("fonts/english", font));
    EXPECT_EQ(Warnings(), "");
    const int pointSizes[] = {12, 24, 48};
    for (int s = 0; s < 3; s++) {
        const fontPointSize_t& size = font.sizes[s];
        const std::string sheet = "fonts/english_" + std::to_string(pointSizes[s]);
        EXPECT_EQ(std::string(size.name), sheet + ".fontdat");
        const fontGlyph_t& a = size.glyphs[static_cast<int>('A')];
        ASSERT_NE(a.material, nullptr);
        EXPECT_EQ(std::string(a.material->GetName()), sheet);
        EXPECT_NE(a.material->GetState(), DS_DEFAULTED);
        // Every size draws a capital at the same height once scaled to 48 points.
        EXPECT_FLOAT_EQ(a.height * size.glyphScale, font.sizes[2].glyphs['A'].height * font.sizes[2].glyphScale);
        EXPECT_GT(a.advance, a.imageWidth - 1);
        EXPECT_GT(size.glyphs[' '].advance, 0) << "a space moves the pen without a picture";

        Load(sheet + ".tga");
        for (int c = '!'; c <= '~'; c++) {
            const fontGlyph_t& g = size.glyphs[c];
            ASSERT_LT(g.s1, g.s2) << sheet << " " << static_cast<char>(c);
            ASSERT_LT(g.t1, g.t2) << sheet << " " << static_cast<char>(c);
            int ink = 0;
            for (int y = static_cast<int>(g.t1 * height); y < static_cast<int>(g.t2 * height); y++) {
                for (int x = static_cast<int>(g.s1 * width); x < static_cast<int>(g.s2 * width); x++) {
                    ink += Channel(x, y, 3) > 128 ? 1 : 0;
                }
            }
            EXPECT_GT(ink, 0) << sheet << " " << static_cast<char>(c) << " has no ink in its rectangle";
        }
    }
}

int LittleWord(const std::string& bytes, size_t at) {
    return static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8;
}

// The brick game's boards are read as data, a pixel a brick, and never drawn: they are 9 x 12 with alpha.
bool IsBrickBoard(const std::filesystem::path& path) {
    return path.parent_path().filename() == "bustout" && path.filename().string().rfind("level", 0) == 0;
}

TEST(DataSetFiles, EveryPictureIsAPowerOfTwoNoLargerThan256) {
    int pictures = 0;
    int boards = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(DataSetRoot() / "base")) {
        if (entry.path().extension() != ".tga") {
            continue;
        }
        const std::string bytes = ReadWholeFile(entry.path());
        ASSERT_GE(bytes.size(), 18u) << entry.path();
        if (IsBrickBoard(entry.path())) {
            boards++;
            EXPECT_EQ(LittleWord(bytes, 12), 9) << entry.path();
            EXPECT_EQ(LittleWord(bytes, 14), 12) << entry.path();
            EXPECT_EQ(static_cast<uint8_t>(bytes[16]), 32) << entry.path() << ": bits a pixel";
            continue;
        }
        pictures++;
        for (const size_t at : {size_t{12}, size_t{14}}) {
            const int size = LittleWord(bytes, at);
            EXPECT_TRUE(size >= 1 && size <= 256 && (size & (size - 1)) == 0) << entry.path() << ": " << size;
        }
    }
    EXPECT_GT(pictures, 0);
    EXPECT_GT(boards, 0);
}

TEST(DataSetFiles, SoundsAreSmallSixteenBitPcmWaves) {
    for (const char* name : {"sound/demo/menu_click.wav", "sound/demo/hum.wav"}) {
        const std::string bytes = ReadWholeFile(DataSetRoot() / "base" / name);
        ASSERT_GE(bytes.size(), 44u) << name;
        EXPECT_EQ(bytes.substr(0, 4), "RIFF") << name;
        EXPECT_EQ(bytes.substr(12, 4), "fmt ") << name;
        EXPECT_EQ(LittleWord(bytes, 20), 1) << name << ": PCM";
        EXPECT_EQ(LittleWord(bytes, 34), 16) << name << ": bits per sample";
        EXPECT_LT(bytes.size(), 32u * 1024u) << name;
    }
}

TEST(DataSetGenerator, TwoRunsWriteTheSameBytesAsTheBuild) {
    const char* generator = std::getenv("VANTREL_DATA_GENERATOR");
    ASSERT_NE(generator, nullptr) << "VANTREL_DATA_GENERATOR is not set";
    std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-datagen-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path out = pattern;
    const std::string command = std::string("'") + generator + "' '" + out.string() + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(out)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        files++;
        const std::filesystem::path built = DataSetRoot() / "base" / std::filesystem::relative(entry.path(), out);
        EXPECT_TRUE(ReadWholeFile(entry.path()) == ReadWholeFile(built)) << built << " differs";
    }
    EXPECT_GT(files, 0);
    std::error_code ignored;
    std::filesystem::remove_all(out, ignored);
}

}  // namespace
