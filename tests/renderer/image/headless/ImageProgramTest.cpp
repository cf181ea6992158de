/*
 * Runs image programs, the small expressions that name a file or combine files with operators,
 * through their two entry points. Run loads one and receives pixels, size, timestamp and usage;
 * Canonical only parses it and gives its normalised text. Source images are TGA files built in
 * memory and added to the test host's file system, so an operand nobody added is a missing file.
 * Parse problems appear in the host's warning list, while a load that fails leaves the pixel
 * pointer null. Several tests also read on from the lexer to see where the parser stopped.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "baselib/parse/Lexer.h"
#include "renderer/FrameMemory.h"
#include "renderer/image/ImageProgram.h"
#include "tests/renderer/image/ImageFileBuilders.h"
#include "tests/renderer/image/ImageFixture.h"

namespace {

// Receives what one load writes and releases the pixels at the end of its scope. The tests use a
// fresh one for each Run, so each buffer has one owner. The timestamp starts at -1 so that a
// written 0 can be told from one never set.
struct result {
    uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    long long timestamp = -1;
    imageUsage_t usage = IU_DEFAULT;
    ~result() { R_StaticFree(pixels); }
};

// A solid 32-bit TGA.
std::string SolidTGA(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    std::string body;
    for (int i = 0; i < width * height; i++) {
        // TGA stores a pixel as blue, green, red, alpha, so the arguments are appended in that
        // order.
        body += static_cast<char>(b);
        body += static_cast<char>(g);
        body += static_cast<char>(r);
        body += static_cast<char>(a);
    }
    return MakeTGA(2, width, height, 32, 0, body);
}

class ImageProgramTest : public ImageTest {
protected:
    void Run(const char* program, result& out) {
        ImageProgram_Load(program, &out.pixels, &out.width, &out.height, &out.timestamp, &out.usage);
    }
    static std::string Canonical(const char* text) {
        // Allowing path names keeps textures/a_h together as one name, and turning errors into
        // warnings lets a malformed program be parsed to its end. The text is returned as a
        // std::string, so it outlives this lexer.
        zkLexer lexer(text, static_cast<int>(std::strlen(text)), "test",
                      LexFlag_ErrorsAsWarnings | LexFlag_AllowPathNames);
        return ImageProgram_CanonicalText(lexer);
    }
};

}  // namespace

TEST_F(ImageProgramTest, CanonicalTextSpacesNamesAndNumbersOnly) {
    EXPECT_EQ(Canonical("heightmap(textures/a_h,4)"), "heightmap( textures/a_h, 4)");
    EXPECT_EQ(Canonical("textures/plain"), "textures/plain");
    // Spacing in the source does not matter, and parsing stops at the parenthesis that closes the
    // program, so "trailing" is not part of the text.
    EXPECT_EQ(Canonical("addnormals ( a , heightmap ( b , 2 ) ) trailing"), "addnormals( a, heightmap( b, 2))");
    EXPECT_EQ(Canonical("scale(x,1,0.5,2,1)"), "scale( x, 1, 0.5, 2, 1)");
    EXPECT_TRUE(TestHost().fileSystem.Paths().empty()) << "no file is touched";
}

TEST_F(ImageProgramTest, MissingPunctuationWarnsAndParsingGoesOn) {
    // The parser goes on as if the parenthesis had been there: x is still read as the operand and
    // the ")" still closes it. The text shows only what was found, so it has no "(" either.
    EXPECT_EQ(Canonical("invertAlpha x)"), "invertAlpha x)");
    ASSERT_FALSE(TestHost().common.warnings.empty());
    EXPECT_NE(TestHost().common.warnings.back().find("expected '(' but found 'x'"), std::string::npos);
}

// Numbers left out before the ")" count as 0 and operands left out are
// missing files; the material text after the program stays where it is for
// the material parser.
TEST_F(ImageProgramTest, AnArgumentListCutShortEndsAtItsParenthesis) {
    const struct {
        const char* text;
        const char* canonical;
    } cases[] = {
        {"scale(p, 2) } next", "scale( p, 2)"},
        {"scale(p) } next", "scale( p)"},
        {"heightmap(p) } next", "heightmap( p)"},
        {"downsize(p, ) } next", "downsize( p,)"},
        {"add(p) } next", "add( p)"},
        {"addnormals() } next", "addnormals()"},
        {"scale() } next", "scale()"},
        {"add(add(p), p) } next", "add( add( p), p)"},
    };
    // The next token must be the "}" in every case: the parser has taken the closing parenthesis
    // and nothing after it. In add(add(p), p) the inner list ends at its own parenthesis and the
    // outer one still gets its second operand.
    for (const auto& c : cases) {
        zkLexer lexer(c.text, static_cast<int>(std::strlen(c.text)), "test",
                      LexFlag_ErrorsAsWarnings | LexFlag_AllowPathNames);
        EXPECT_EQ(std::string(ImageProgram_CanonicalText(lexer)), c.canonical) << c.text;
        zkToken token;
        ASSERT_TRUE(lexer.ReadToken(&token));
        EXPECT_EQ(token.text, "}") << c.text;
    }
    TestHost().fileSystem.AddFile("p.tga", SolidTGA(1, 1, 200, 60, 30, 90));
    result r;
    Run("scale(p, 2)", r);
    ASSERT_NE(r.pixels, nullptr);
    // 200 × 2 = 400 keeps its low 8 bits, 400 - 256 = 144, and the three omitted factors clear the
    // other channels.
    const uint8_t expected[4] = {144, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(r.pixels, expected, 4));
    // An omitted operand is no neutral value: it fails the load even where the other operand
    // exists.
    for (const char* program : {"add(p)", "invertColor()"}) {
        result missing;
        Run(program, missing);
        EXPECT_EQ(missing.pixels, nullptr) << program;
    }
}

TEST_F(ImageProgramTest, PlainFileGivesItsPixelsAndTimestamp) {
    TestHost().fileSystem.AddFile("textures/a.tga", SolidTGA(2, 2, 1, 2, 3, 4), 33);
    result r;
    // The program names no extension; the .tga file is found all the same.
    Run("textures/a", r);
    ASSERT_NE(r.pixels, nullptr);
    EXPECT_EQ(r.width, 2);
    EXPECT_EQ(r.timestamp, 33);
    EXPECT_EQ(r.pixels[3], 4);
    EXPECT_EQ(r.usage, IU_DEFAULT);
}

TEST_F(ImageProgramTest, FlatHeightMapGivesTheOneStepNormal) {
    TestHost().fileSystem.AddFile("h.tga", SolidTGA(4, 4, 90, 90, 90, 255));
    result r;
    Run("heightmap(h, 0)", r);
    ASSERT_NE(r.pixels, nullptr);
    for (int i = 0; i < 16; i++) {
        // With the 127 × n + 128 encoding used in the addnormals test, an exact z of 1 would give
        // 255. The expected 254 pins the slightly short result of the one-step normalisation, so a
        // more precise square root would fail here.
        const uint8_t expected[4] = {128, 128, 254, 255};
        EXPECT_EQ(0, std::memcmp(r.pixels + i * 4, expected, 4)) << i;
    }
    EXPECT_EQ(r.usage, IU_BUMP);
}

TEST_F(ImageProgramTest, HeightMapSlopeTiltsTheNormal) {
    // Heights rise to the right: the normal leans toward −x.
    std::string body;
    for (int y = 0; y < 4; y++) {
        for (int x = 0; x < 4; x++) {
            // Columns hold 0, 60, 120 and 180 in every row, so there is no vertical slope and
            // green stays at 128.
            const char v = static_cast<char>(x * 60);
            body += std::string{v, v, v, static_cast<char>(255)};
        }
    }
    TestHost().fileSystem.AddFile("slope.tga", MakeTGA(2, 4, 4, 32, 0, body));
    result r;
    Run("heightmap(slope, 8)", r);
    ASSERT_NE(r.pixels, nullptr);
    EXPECT_LT(r.pixels[0], 128);  // column 0: H − H(next) < 0
    EXPECT_EQ(r.pixels[1], 128);
    EXPECT_GT(r.pixels[3 * 4], 128);  // column 3 wraps to column 0: a fall
}

// Maps of any size wrap at their own edges: the last column's neighbour is
// the first one, and no neighbour is taken from elsewhere in the row.
TEST_F(ImageProgramTest, MapsWhoseSizeIsNoPowerOfTwoWrapAtTheirEdges) {
    // Heights 0 0 60 60 60 60: only column 1 (rising to column 2) and
    // column 5 (falling to column 0) slope.
    std::string heights;
    for (int x = 0; x < 6; x++) {
        const char v = static_cast<char>(x < 2 ? 0 : 60);
        heights += std::string{v, v, v, static_cast<char>(255)};
    }
    TestHost().fileSystem.AddFile("step.tga", MakeTGA(2, 6, 1, 32, 0, heights));
    result slope;
    Run("heightmap(step, 8)", slope);
    ASSERT_NE(slope.pixels, nullptr);
    EXPECT_LT(slope.pixels[1 * 4], 128);
    EXPECT_GT(slope.pixels[5 * 4], 128);
    // Wrapping with a mask of width - 1 = 5 would break this: column 2 would take 3 & 5 = 1 as its
    // neighbour and see a fall from 60 to 0 instead of flat ground.
    for (int x : {0, 2, 3, 4}) {
        EXPECT_EQ(slope.pixels[x * 4], 128) << x;
    }

    // Three columns: every pixel's neighbourhood is the whole row, so
    // smoothing gives all three the same normal.
    const std::string normals = std::string{'\x80', '\x80', '\xFF', '\xFF'} +
                                std::string{'\x80', '\xFF', '\x80', '\xFF'} +
                                std::string{'\xFF', '\x80', '\x80', '\xFF'};
    TestHost().fileSystem.AddFile("three.tga", MakeTGA(2, 3, 1, 32, 0, normals));
    result smooth;
    Run("smoothnormals(three)", smooth);
    ASSERT_NE(smooth.pixels, nullptr);
    for (int x = 1; x < 3; x++) {
        // Compares three bytes only, leaving alpha out.
        EXPECT_EQ(0, std::memcmp(smooth.pixels, smooth.pixels + x * 4, 3)) << x;
    }
    // The x and y axes weigh the same in the average, so red and green must agree.
    EXPECT_EQ(smooth.pixels[0], smooth.pixels[1]);
}

// A huge scale makes the slopes overflow to infinity and the normal no
// number: its bytes are the low bytes of out-of-range values (0), never an
// undefined conversion; flat parts keep their one-step normal.
TEST_F(ImageProgramTest, HugeHeightMapScalesGiveDefinedBytes) {
    std::string body;
    for (int i = 0; i < 16; i++) {
        // Column 0 is 255 high and the others 0: columns 0 and 3 get the steep slopes, columns 1
        // and 2 are flat.
        const char h = static_cast<char>(i % 4 == 0 ? 255 : 0);
        body += std::string(3, h) + '\xFF';
    }
    TestHost().fileSystem.AddFile("steep.tga", MakeTGA(2, 4, 4, 32, 0, body));
    result r;
    Run("heightmap(steep, 1e30)", r);
    ASSERT_NE(r.pixels, nullptr);
    int zeroBytes = 0;
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(r.pixels[i * 4 + 3], 255) << i;
        zeroBytes += r.pixels[i * 4] == 0 ? 1 : 0;
    }
    EXPECT_GT(zeroBytes, 0);
}

TEST_F(ImageProgramTest, AddResamplesTheSecondOperandAndSaturates) {
    TestHost().fileSystem.AddFile("a.tga", SolidTGA(4, 4, 200, 10, 0, 100));
    TestHost().fileSystem.AddFile("b.tga", SolidTGA(2, 2, 100, 20, 5, 100));
    result r;
    // The first operand sets the size, so the 2x2 image is stretched to 4x4. Sums stop at 255 (200
    // + 100) where scale would wrap.
    Run("add(a, b)", r);
    ASSERT_NE(r.pixels, nullptr);
    EXPECT_EQ(r.width, 4);
    for (int i = 0; i < 16; i++) {
        const uint8_t expected[4] = {255, 30, 5, 200};
        EXPECT_EQ(0, std::memcmp(r.pixels + i * 4, expected, 4)) << i;
    }
}

TEST_F(ImageProgramTest, PerPixelOperators) {
    TestHost().fileSystem.AddFile("p.tga", SolidTGA(1, 1, 200, 60, 30, 90));
    struct opCase {
        const char* program;
        uint8_t expected[4];
    };
    // scale keeps the low byte of each product: 200 × 2 = 400 gives 144. On paper 90 × 23860929.4
    // is 2147483646, with low byte 254, but the nearest float is 2^31, with low byte 0.
    // makeIntensity copies red to all four channels; makeAlpha stores (200 + 60 + 30) / 3 = 96 in
    // alpha and whitens the rest. downsize has nothing to halve in a 1x1 image and leaves it as it
    // is.
    const opCase cases[] = {
        {"scale(p, 2, 1, 1, 1)", {144, 60, 30, 90}},
        {"scale(p, 0.5, 0, 1, 2)", {100, 0, 30, 180}},
        // Products at or beyond 2^31 are multiples of 256 as floats: their
        // low 8 bits are 0, as are those of a product that is no number.
        {"scale(p, 1e30, 1e38, 1e20, 1)", {0, 0, 0, 90}},
        {"scale(p, 1, 1, 1, 23860929.4)", {200, 60, 30, 0}},
        {"invertAlpha(p)", {200, 60, 30, 165}},
        {"invertColor(p)", {55, 195, 225, 90}},
        {"makeIntensity(p)", {200, 200, 200, 200}},
        {"makeAlpha(p)", {255, 255, 255, 96}},
        {"downsize(p, 4)", {200, 60, 30, 90}},
    };
    for (const auto& c : cases) {
        result r;
        Run(c.program, r);
        ASSERT_NE(r.pixels, nullptr) << c.program;
        EXPECT_EQ(0, std::memcmp(r.pixels, c.expected, 4)) << c.program << " gives " << int(r.pixels[0]) << ","
                                                         << int(r.pixels[1]) << "," << int(r.pixels[2]) << ","
                                                         << int(r.pixels[3]);
    }
}

TEST_F(ImageProgramTest, AddNormalsKeepsUnitLengthAndSmoothingAveragesNeighbours) {
    TestHost().fileSystem.AddFile("n.tga", SolidTGA(2, 2, 128, 128, 255, 255));
    TestHost().fileSystem.AddFile("d.tga", SolidTGA(2, 2, 255, 128, 128, 255));
    result added;
    Run("addnormals(n, d)", added);
    ASSERT_NE(added.pixels, nullptr);
    // (0, 0, 1) + (1, 0) normalised: 45 degrees toward +x.
    EXPECT_EQ(added.pixels[0], static_cast<uint8_t>(static_cast<int>(127 * 0.70710677f + 128)));
    EXPECT_EQ(added.pixels[1], 128);
    EXPECT_EQ(added.pixels[2], static_cast<uint8_t>(static_cast<int>(127 * 0.70710677f + 128)));
    EXPECT_EQ(added.usage, IU_BUMP);

    result smooth;
    Run("smoothnormals(d)", smooth);
    ASSERT_NE(smooth.pixels, nullptr);
    // All neighbours are equal, so averaging and normalising must give back the same normal.
    EXPECT_EQ(smooth.pixels[0], 255);
    EXPECT_EQ(smooth.pixels[1], 128);
}

TEST_F(ImageProgramTest, AMissingOperandFailsTheWholeProgram) {
    TestHost().fileSystem.AddFile("a.tga", SolidTGA(2, 2, 1, 1, 1, 1), 50);
    // Covers a missing file as only, second and nested operand: in the last program the failure of
    // add has to pass through makeAlpha.
    for (const char* program : {"heightmap(missing, 2)", "add(a, missing)", "invertAlpha(missing)",
                                "scale(missing, 1, 1, 1, 1)", "makeAlpha(add(a, missing))"}) {
        result r;
        Run(program, r);
        EXPECT_EQ(r.pixels, nullptr) << program;
    }
    result r;
    Run("heightmap(missing, 2)", r);
    // The load writes 0 over the initial -1 even though it fails.
    EXPECT_EQ(r.timestamp, 0);
    // A file that exists but does not decode is a failed operand too.
    TestHost().fileSystem.AddFile("broken.jpg", "not a jpeg");
    result broken;
    Run("invertColor(broken.jpg)", broken);
    EXPECT_EQ(broken.pixels, nullptr);
}

// The parser recurses once per operand: programs nested past the limit
// warn and fail instead of exhausting the call stack, and the material's
// lexer is left after the whole expression.
TEST_F(ImageProgramTest, NestingPastTheDepthLimitWarnsAndFails) {
    TestHost().fileSystem.AddFile("p.tga", SolidTGA(1, 1, 200, 60, 30, 90));
    // Repeats open and close depth times around inner: "add(p, ", "p", ")" and 2 give "add(p,
    // add(p, p))".
    const auto nested = [](const std::string& open, const std::string& inner, const std::string& close, int depth) {
        std::string text;
        for (int i = 0; i < depth; i++) {
            text += open;
        }
        text += inner;
        for (int i = 0; i < depth; i++) {
            text += close;
        }
        return text;
    };
    // The three shapes nest through an only operand, a second operand and a first operand. In the
    // last, each level still has four numbers to read after its operand, so leaving the nest means
    // more than counting parentheses.
    const std::string deep[] = {
        nested("invertColor(", "p", ")", 10000),
        nested("add(p, ", "p", ")", 50000),
        nested("scale(", "p", ", 1, 1, 1, 1)", 10000),
    };
    for (const std::string& program : deep) {
        SCOPED_TRACE(program.substr(0, 20));
        // Drops the warnings of the previous program, so back() below belongs to this one.
        TestHost().common.Clear();
        result r;
        Run(program.c_str(), r);
        EXPECT_EQ(r.pixels, nullptr);
        ASSERT_FALSE(TestHost().common.warnings.empty());
        EXPECT_NE(TestHost().common.warnings.back().find("image program nested deeper than 64 levels"),
                  std::string::npos);

        // Parses the same program again from a caller's lexer, with "next" marking the place where
        // it must be left.
        const std::string text = program + " next";
        zkLexer lexer(text.c_str(), static_cast<int>(text.size()), "test",
                      LexFlag_ErrorsAsWarnings | LexFlag_AllowPathNames);
        ImageProgram_CanonicalText(lexer);
        zkToken token;
        ASSERT_TRUE(lexer.ReadToken(&token));
        EXPECT_EQ(token.text, "next");
    }
    // Nesting up to the limit still runs.
    result inverted;
    Run(nested("invertColor(", "p", ")", 64).c_str(), inverted);
    ASSERT_NE(inverted.pixels, nullptr);
    // 64 inversions are an even number and give back 200; one level lost or added would give 55.
    EXPECT_EQ(inverted.pixels[0], 200);
}
