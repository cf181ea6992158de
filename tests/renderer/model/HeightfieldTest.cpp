// Heightfields: big-endian float grids cropped to their data, with a grey
// preview written on every load.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <cstring>
#include <string>
#include <vector>

#include "renderer/geometry/TriSurface.h"
#include "tests/renderer/model/ModelFixture.h"

namespace {

std::string BigEndianFloats(const std::vector<float>& values) {
    std::string bytes;
    for (float value : values) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes.push_back(static_cast<char>((bits >> shift) & 0xFF));
        }
    }
    return bytes;
}

class Heightfields : public ModelTest {
protected:
    zkRenderModelStatic* Load(const std::vector<float>& values, const char* name = "maps/h.flt") {
        AddFile(name, BigEndianFloats(values));
        zkRenderModelStatic* model = NewModel();
        model->InitFromFile(name);
        return model;
    }
    // The preview's grey of pixel i (TGA pixels are stored B, G, R, A after an 18-byte header).
    std::string Preview(const char* name = "maps/h.tga") const { return TestHost().fileSystem.Contents(name); }
};

TEST_F(Heightfields, TwoByTwoGridIsOneQuadTenUnitsApart) {
    zkRenderModelStatic* model = Load({2.0f, 3.0f, 4.0f, 5.0f});
    ASSERT_FALSE(model->IsDefaultModel());
    ASSERT_EQ(model->NumSurfaces(), 1);
    EXPECT_EQ(model->Surface(0)->surfaceId, 0);
    EXPECT_EQ(model->Surface(0)->material, renderSystemLocal.fallbackMaterial);
    EXPECT_EQ(model->Timestamp(), 0);
    const triSurface_t* tri = model->Surface(0)->geometry;
    ASSERT_EQ(tri->numVerts, 4);
    ASSERT_EQ(tri->numIndexes, 6);
    EXPECT_EQ(tri->verts[0].xyz, zkVec3(0, 0, 2));
    EXPECT_EQ(tri->verts[1].xyz, zkVec3(10, 0, 3));
    EXPECT_EQ(tri->verts[2].xyz, zkVec3(0, -10, 4));
    EXPECT_EQ(tri->verts[3].xyz, zkVec3(10, -10, 5));
    EXPECT_EQ(tri->verts[0].st, zkVec2(0, 1));
    EXPECT_EQ(tri->verts[3].st, zkVec2(1, 0));
    const int expected[6] = {0, 1, 3, 0, 3, 2};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(tri->indexes[i], expected[i]) << i;
    }
    // Fast load: the bounds include the origin.
    EXPECT_EQ(model->Bounds().min, zkVec3(0, -10, 0));
    EXPECT_EQ(model->Bounds().max, zkVec3(10, 0, 5));
}

TEST_F(Heightfields, GridIsCroppedToValuesAboveOneAndNoDataCountsAsZero) {
    // 3 x 3: only the lower-right 2 x 2 holds data; exactly 1.0 does not count.
    zkRenderModelStatic* model = Load({-9999.0f, 1.0f, 0.0f,  //
                                       1.0f, 6.0f, 7.0f,      //
                                       0.5f, 8.0f, 9.0f});
    ASSERT_FALSE(model->IsDefaultModel());
    const triSurface_t* tri = model->Surface(0)->geometry;
    ASSERT_EQ(tri->numVerts, 4);
    EXPECT_EQ(tri->verts[0].xyz.z, 6.0f);
    EXPECT_EQ(tri->verts[3].xyz.z, 9.0f);

    // Preview: minimum 0 (the -9999 cell), maximum 9; grey of 6 is 170.
    const std::string tga = Preview();
    ASSERT_EQ(tga.size(), 18u + 9 * 4);
    EXPECT_EQ(static_cast<uint8_t>(tga[12]), 3);
    EXPECT_EQ(static_cast<uint8_t>(tga[18 + 0 * 4]), 0);
    EXPECT_EQ(static_cast<uint8_t>(tga[18 + 4 * 4]), 170);
    EXPECT_EQ(static_cast<uint8_t>(tga[18 + 8 * 4]), 255);
    EXPECT_EQ(static_cast<uint8_t>(tga[18 + 8 * 4 + 3]), 255);
}

// Heights that are no number or infinite: the preview has a grey for every
// cell, and a cell that is no number holds no data, so it is cropped away.
TEST_F(Heightfields, HeightsBeyondTheFloatsStillLoadAndPreview) {
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    zkRenderModelStatic* model = Load({nan, nan, nan,  //
                                       nan, 2.0f, inf,  //
                                       nan, -inf, 3.0f});
    ASSERT_FALSE(model->IsDefaultModel());
    const triSurface_t* tri = model->Surface(0)->geometry;
    ASSERT_EQ(tri->numVerts, 4) << "the first row and column hold no number and are cropped";
    EXPECT_EQ(tri->verts[0].xyz.z, 2.0f);
    EXPECT_EQ(tri->verts[1].xyz.z, inf);
    const std::string tga = Preview();
    ASSERT_EQ(tga.size(), 18u + 9 * 4);
    EXPECT_EQ(static_cast<uint8_t>(tga[18 + 0 * 4]), 0) << "no number";
    EXPECT_EQ(static_cast<uint8_t>(tga[18 + 5 * 4]), 0) << "infinite over an infinite range";
    EXPECT_EQ(static_cast<uint8_t>(tga[18 + 5 * 4 + 3]), 255);
}

TEST_F(Heightfields, PreviewIsWrittenAgainOnEveryLoad) {
    zkRenderModelStatic* model = Load({2.0f, 3.0f, 4.0f, 5.0f});
    TestHost().fileSystem.RemoveFile("maps/h.tga");
    model->LoadModel();
    EXPECT_TRUE(TestHost().fileSystem.HasFile("maps/h.tga"));
}

// Grids without triangles become the default box; none divides by zero.
TEST_F(Heightfields, GridsWithoutTrianglesBecomeTheBox) {
    struct gridCase_t {
        const char* what;
        std::vector<float> values;
        bool defaulted;
    };
    const gridCase_t cases[] = {
        {"no data above one", {0.0f, 1.0f, 0.5f, 1.0f}, true},
        {"single row of data", {5.0f, 5.0f, 0.0f, 0.0f}, true},
        {"single cell", {5.0f}, true},
        {"empty file", {}, true},
        {"flat data", {5.0f, 5.0f, 5.0f, 5.0f}, false},
    };
    for (const gridCase_t& c : cases) {
        SCOPED_TRACE(c.what);
        zkRenderModelStatic* model = Load(c.values);
        EXPECT_EQ(model->IsDefaultModel(), c.defaulted);
        EXPECT_TRUE(model->IsReloadable());
        if (!c.values.empty() && !c.defaulted) {
            // A flat grid has no grey scale: it previews black.
            EXPECT_EQ(static_cast<uint8_t>(Preview()[18]), 0);
        }
    }
}

}  // namespace
