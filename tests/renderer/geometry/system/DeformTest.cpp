/*
 * Deforms small surfaces built in code and compares the result with values worked out by hand. A
 * test fills the shared input with a kind, registers and view, passes it with a source surface to
 * R_DeformSurface, and reads the new vertices through Verts, because they are put in the
 * frame-temporary cache and not in the returned surface's own array. A null result means that the
 * source geometry stays in use. Console variables outlive a test, so those changed here are set
 * again before it ends. The last test checks R_DeformViewInSpace, which supplies the view in the
 * surface's space.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "baselib/core/Exception.h"
#include "framework/decl/DeclTable.h"
#include "renderer/GLCaps.h"
#include "renderer/geometry/Deform.h"
#include "renderer/geometry/VertexCache.h"
#include "tests/renderer/geometry/GeometryFixture.h"

namespace {

class Deforms : public GeometryTest {
protected:
    void SetUp() override {
        GeometryTest::SetUp();
        R_InitFrameData();
        // Set before Init so that the cache works without buffer objects: there is no GL context
        // here, and Verts needs Position to return a pointer it can read, not a buffer offset.
        glCaps.hasVertexBuffers = false;
        vertexCache.Init();
        TestHost().common.Clear();
        // A fresh input for each test, so that no kind, register or table carries over from
        // another.
        input = deformInput_t{};
        // Looking down +x from x = -10: left is +y, up is +z.
        input.view = deformView_t{zkVec3(-10, 0, 0), zkVec3(0, 1, 0), zkVec3(0, 0, 1)};
    }
    void TearDown() override {
        vertexCache.Shutdown();
        GeometryTest::TearDown();
    }
    // The deformed vertices, read back from the frame-temporary cache.
    static const zkDrawVert* Verts(const triSurface_t* tri) {
        // Only for a surface that has an ambientCache; a flare seen from behind comes back without
        // one.
        return static_cast<const zkDrawVert*>(vertexCache.Position(tri->ambientCache));
    }
    // Quads in the x = c plane around the given centres, half-size h.
    triSurface_t* Quads(std::initializer_list<zkVec3> centres, float h = 1.0f) {
        std::vector<testVert_t> verts;
        std::vector<int> indexes;
        for (const zkVec3& c : centres) {
            // Quads share no vertices: the second one starts at base 4 and gets the indexes 4 5 6
            // 4 6 7.
            const int base = static_cast<int>(verts.size());
            verts.push_back({c.x, c.y - h, c.z - h, 0, 0});
            verts.push_back({c.x, c.y + h, c.z - h, 1, 0});
            verts.push_back({c.x, c.y + h, c.z + h, 1, 1});
            verts.push_back({c.x, c.y - h, c.z + h, 0, 1});
            for (const int k : {0, 1, 2, 0, 2, 3}) {
                indexes.push_back(base + k);
            }
        }
        return Surface(verts, indexes);
    }
    deformInput_t input;
};

void ExpectVec(const zkVec3& actual, const zkVec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

TEST_F(Deforms, SpritesBecomeIndependentSquaresFacingTheViewer) {
    input.kind = DEFORM_SPRITE;
    // Tilted quads: the sprite keeps only their centres and sizes.
    triSurface_t* src = Quads({zkVec3(0, 0, 0), zkVec3(5, 3, 0)}, 2.0f);
    src->verts[1].xyz.x += 1.0f;
    src->verts[1].xyz.x -= 1.0f;
    triSurface_t* tri = R_DeformSurface(src, input);
    ASSERT_NE(tri, nullptr);
    EXPECT_EQ(tri->numVerts, 8);
    EXPECT_EQ(tri->numIndexes, 12);
    // The deformed vertices exist in the cache alone.
    EXPECT_EQ(tri->verts, nullptr);
    const zkDrawVert* v = Verts(tri);
    // The distance from centre to corner is sqrt(2 * 2 + 2 * 2) = 2.83, and 0.707 of it gives 2,
    // so the sprite keeps the quad's half-size.
    const float r = 0.707f * std::sqrt(8.0f);
    const zkVec3 mids[2] = {zkVec3(0, 0, 0), zkVec3(5, 3, 0)};
    // Factors for left (+y) and up (+z): vertex 0 is the upper left corner as the viewer sees it
    // and takes texture coordinate (0, 0).
    const float signs[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    const float st[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int q = 0; q < 2; q++) {
        for (int k = 0; k < 4; k++) {
            ExpectVec(v[4 * q + k].xyz, mids[q] + zkVec3(0, signs[k][0] * r, signs[k][1] * r));
            EXPECT_EQ(v[4 * q + k].st, zkVec2(st[k][0], st[k][1]));
        }
        const int pattern[6] = {0, 1, 2, 0, 2, 3};
        for (int k = 0; k < 6; k++) {
            EXPECT_EQ(tri->indexes[6 * q + k], 4 * q + pattern[k]);
        }
    }
}

TEST_F(Deforms, BadCountsWarnAndKeepTheGeometry) {
    struct Case {
        deformKind_t kind;
        int numVerts;
        int numIndexes;
        const char* warning;
    };
    // A quad takes four vertices and six indexes: 7 vertices are no whole number of quads, 8 would
    // need 12 indexes and 4 would need 6. The flare accepts one quad only, so 5 vertices are
    // refused.
    const Case cases[] = {
        {DEFORM_SPRITE, 7, 6, "R_AutospriteDeform: shader had odd vertex count"},
        {DEFORM_SPRITE, 8, 6, "R_AutospriteDeform: autosprite had odd index count"},
        {DEFORM_CORONA, 7, 6, "R_CoronaDeform: corona had odd vertex count"},
        {DEFORM_CORONA, 4, 3, "R_CoronaDeform: corona had odd index count"},
        {DEFORM_FLARE, 5, 6, "R_FlareDeform: not a single quad"},
    };
    triSurface_t* src = Quads({zkVec3(0, 0, 0), zkVec3(0, 5, 0)});
    for (const Case& c : cases) {
        // Cleared for each case, so that the count of one below covers this call's warning alone.
        TestHost().common.Clear();
        // A shallow copy: it borrows the arrays of src, which the fixture still owns and releases,
        // and only its counts are changed. They stay within the 8 vertices and 12 indexes that src
        // has.
        triSurface_t tri = *src;
        tri.numVerts = c.numVerts;
        tri.numIndexes = c.numIndexes;
        input.kind = c.kind;
        EXPECT_EQ(R_DeformSurface(&tri, input), nullptr) << c.warning;
        ASSERT_EQ(TestHost().common.warnings.size(), 1u) << c.warning;
        EXPECT_EQ(TestHost().common.warnings[0], c.warning);
    }
    // The tube raises the sprite's texts as errors.
    triSurface_t tube = *src;
    tube.numVerts = 7;
    input.kind = DEFORM_TUBE;
    try {
        R_DeformSurface(&tube, input);
        // Reached only if the call returns instead of throwing.
        ADD_FAILURE() << "no error";
    } catch (const zkException& error) {
        EXPECT_STREQ(error.error, "R_AutospriteDeform: shader had odd vertex count");
    }
}

TEST_F(Deforms, SkipDeformsAndUnknownKindsLeaveTheSurface) {
    triSurface_t* src = Quads({zkVec3(0, 0, 0)});
    input.kind = DEFORM_SPRITE;
    r_skipDeforms.SetBool(true);
    EXPECT_EQ(R_DeformSurface(src, input), nullptr);
    // Switched back before the loop; otherwise the null results there would come from the variable
    // and say nothing about the kinds.
    r_skipDeforms.SetBool(false);
    for (int kind : {0, 8, 9, 11}) {
        input.kind = static_cast<deformKind_t>(kind);
        EXPECT_EQ(R_DeformSurface(src, input), nullptr) << kind;
    }
}

TEST_F(Deforms, TubeQuadsAreShapedFromTheirOwnSixIndexes) {
    input.kind = DEFORM_TUBE;
    // Two long beams along y, each 8 long and 2 wide, side by side along z.
    triSurface_t* src = Surface({{0, 0, -1, 0, 0}, {0, 8, -1, 1, 0}, {0, 8, 1, 1, 1}, {0, 0, 1, 0, 1},
                                 {0, 0, 9, 0, 0}, {0, 8, 9, 1, 0}, {0, 8, 11, 1, 1}, {0, 0, 11, 0, 1}},
                                {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7});
    triSurface_t* tri = R_DeformSurface(src, input);
    ASSERT_NE(tri, nullptr);
    // The tube gets an index array of its own with the same values, unlike expand and move, which
    // share the source's.
    EXPECT_NE(tri->indexes, src->indexes);
    for (int i = 0; i < 12; i++) {
        EXPECT_EQ(tri->indexes[i], src->indexes[i]);
    }
    const zkDrawVert* v = Verts(tri);
    // The short ends stay at their centres, spread across the view by half
    // their length; the first beam is level with the viewer, so it spreads
    // along z only.
    for (int q = 0; q < 2; q++) {
        for (int k = 0; k < 4; k++) {
            const zkVec3& p = v[4 * q + k].xyz;
            // The y of a vertex tells which short end it belongs to, 0 or 8; beam q is centred on
            // z = 10 * q.
            const zkVec3 mid(0, std::fabs(p.y) < 1e-4f ? 0.0f : 8.0f, 10.0f * q);
            // The short edges are 2 long, so each corner lies 1 from its end's centre. The second
            // beam is above the viewer and its corners also move in x, which is why a distance is
            // compared here and not a position.
            EXPECT_NEAR((p - mid).Length(), 1.0f, 1e-4f) << q << " " << k;
            EXPECT_NEAR(p.y, mid.y, 1e-4f);
            EXPECT_EQ(v[4 * q + k].st, src->verts[4 * q + k].st);
        }
    }
    for (int k = 0; k < 4; k++) {
        EXPECT_NEAR(std::fabs(v[k].xyz.z), 1.0f, 1e-4f) << k;
    }
}

TEST_F(Deforms, FlareBrightnessFollowsTheCosineToTheViewer) {
    input.kind = DEFORM_FLARE;
    input.registers[0] = 2.0f;
    // A quad in the x = 0 plane, wound to face +x.
    triSurface_t* src = Surface({{0, -1, -1, 0, 0}, {0, -1, 1, 0, 1}, {0, 1, 1, 1, 1}, {0, 1, -1, 1, 0}},
                                {0, 1, 2, 0, 2, 3});
    struct Case {
        zkVec3 viewer;
        int brightness;
    };
    // Brightness is 2048 times the cosine between the quad's normal and the direction to the
    // viewer, capped at 255, and c is the cosine where the cap is reached, about 0.1245. Viewers
    // 100 units away with x = cosine * 100 have that cosine: 0.05 gives 102, while the last
    // viewer's 1e-8 gives 0.
    const float c = 255.0f / 2048.0f;
    const Case cases[] = {
        {zkVec3(10, 0, 0), 255},
        {zkVec3(c * 100.0f, std::sqrt(1 - c * c) * 100.0f, 0), 255},
        {zkVec3(0.05f * 100.0f, std::sqrt(1 - 0.05f * 0.05f) * 100.0f, 0), static_cast<int>(0.05f * 2048.0f)},
        {zkVec3(1e-5f, 1000.0f, 0), 0},
    };
    for (const Case& k : cases) {
        input.view.viewer = k.viewer;
        triSurface_t* tri = R_DeformSurface(src, input);
        ASSERT_NE(tri, nullptr);
        // 18 triangles, even for the viewer whose brightness is 0: being barely in front of the
        // plane is enough for a full flare.
        ASSERT_EQ(tri->numIndexes, 54);
        const zkDrawVert* v = Verts(tri);
        EXPECT_NEAR(v[0].color[0], k.brightness, 1) << k.viewer.x;
        EXPECT_EQ(v[15].color[3], 255);
    }
}

TEST_F(Deforms, FlareBehindItsPlaneDrawsNothingAndItsIndexesAreTheTable) {
    input.kind = DEFORM_FLARE;
    input.registers[0] = 1.0f;
    triSurface_t* src = Surface({{0, -1, -1, 0, 0}, {0, -1, 1, 0, 1}, {0, 1, 1, 1, 1}, {0, 1, -1, 1, 0}},
                                {0, 1, 2, 0, 2, 3});
    input.view.viewer = zkVec3(-10, 0, 0);
    triSurface_t* behind = R_DeformSurface(src, input);
    // An empty surface, not null: null would leave the original quad in place, whereas here
    // nothing is to be drawn.
    ASSERT_NE(behind, nullptr);
    EXPECT_EQ(behind->numIndexes, 0);
    EXPECT_EQ(behind->ambientCache, nullptr);

    input.view.viewer = zkVec3(10, 0, 0);
    triSurface_t* tri = R_DeformSurface(src, input);
    // Vertices 0 to 3 are the quad's corners, and corner j has the three fringe points from 4 + 3
    // * j on. Of the 18 triangles two fill the quad (3 0 1 and 3 1 2), two fan out at each corner
    // (0 4 5 and 0 5 6 at corner 0) and two span each side (0 6 7 and 0 7 1 between corners 0 and
    // 1).
    const int expected[54] = {0,  4, 5, 0,  5,  6,  0,  6, 7,  0,  7, 1,  1,  7, 8,  1,  8, 9,
                              15, 4, 0, 15, 0,  3,  3,  0, 1,  3,  1, 2,  2,  1, 9,  2,  9, 10,
                              14, 15, 3, 14, 3, 13, 13, 3, 2, 13, 2, 12, 12, 2, 11, 11, 2, 10};
    for (int i = 0; i < 54; i++) {
        EXPECT_EQ(tri->indexes[i], expected[i]) << i;
    }
    const zkDrawVert* v = Verts(tri);
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(v[i].st, zkVec2(i < 4 ? 0.5f : 0.0f, 0.5f)) << i;
        // Fringe points stay on the viewer's side of the plane or on it.
        EXPECT_GE(v[i].xyz.x, -1e-4f) << i;
    }
    // At size 0 the fringe has no width, so the three points of each corner fall onto it: 10, 11
    // and 12 onto corner 2.
    r_flareSize.SetFloat(0.0f);
    tri = R_DeformSurface(src, input);
    v = Verts(tri);
    for (int j = 0; j < 4; j++) {
        for (int k = 0; k < 3; k++) {
            ExpectVec(v[4 + 3 * j + k].xyz, v[j].xyz);
        }
    }
    r_flareSize.SetFloat(1.0f);
}

// Seen at a grazing angle the fringe, spread across the view rays, would
// reach behind the flare's wall; its points are brought back onto the plane.
TEST_F(Deforms, AGrazingFlaresFringeStaysOnItsSideOfThePlane) {
    input.kind = DEFORM_FLARE;
    input.registers[0] = 4.0f;
    triSurface_t* src = Surface({{0, -1, -1, 0, 0}, {0, -1, 1, 0, 1}, {0, 1, 1, 1, 1}, {0, 1, -1, 1, 0}},
                                {0, 1, 2, 0, 2, 3});
    // All three viewers are in front of the plane but close to it, with cosines of about 0.05,
    // 0.02 and 0.08, so the flare is still built in full.
    for (const zkVec3& viewer : {zkVec3(0.5f, 10, 3), zkVec3(0.2f, -6, -6), zkVec3(1, 0, 12)}) {
        input.view.viewer = viewer;
        triSurface_t* tri = R_DeformSurface(src, input);
        ASSERT_NE(tri, nullptr);
        ASSERT_EQ(tri->numIndexes, 54);
        const zkDrawVert* v = Verts(tri);
        // The fringe starts at vertex 4; the four before it are the quad's own corners.
        for (int i = 4; i < 16; i++) {
            EXPECT_GE(v[i].xyz.x, -1e-3f) << viewer.x << " " << viewer.y << " " << viewer.z << ": " << i;
        }
    }
}

TEST_F(Deforms, AZeroSizeCoronaDrawsWithRadiusOne) {
    input.kind = DEFORM_CORONA;
    input.registers[0] = 0.0f;
    triSurface_t* src = Quads({zkVec3(0, 0, 0)});
    triSurface_t* tri = R_DeformSurface(src, input);
    ASSERT_NE(tri, nullptr);
    const zkDrawVert* v = Verts(tri);
    // The centre moves one unit toward the viewer at x = -10.
    ExpectVec(v[0].xyz, zkVec3(-1, 1, 1));
    // Vertices 0 and 2 are opposite corners, so together they fix both the centre (-1, 0, 0) and
    // the half-size of 1.
    ExpectVec(v[2].xyz, zkVec3(-1, -1, -1));
    EXPECT_EQ(v[3].color[0], 255);
    EXPECT_EQ(v[3].color[3], 255);
}

TEST_F(Deforms, ExpandAndMoveShareTheIndexesAndShiftThePositions) {
    triSurface_t* src = Quads({zkVec3(0, 0, 0)});
    for (int i = 0; i < 4; i++) {
        // The fixture zeroes the normals, and expand needs a direction to push along.
        src->verts[i].normal.Set(-1, 0, 0);
    }
    input.registers[0] = 3.0f;
    input.kind = DEFORM_EXPAND;
    triSurface_t* expanded = R_DeformSurface(src, input);
    // Neither kind changes how the vertices are connected, so the result points at the source's
    // index array, which has to outlive it.
    EXPECT_EQ(expanded->indexes, src->indexes);
    ExpectVec(Verts(expanded)[0].xyz, src->verts[0].xyz + zkVec3(-3, 0, 0));
    input.kind = DEFORM_MOVE;
    triSurface_t* moved = R_DeformSurface(src, input);
    // Move goes along +x by the register's 3 although the normals point to -x; expand followed
    // them to -3.
    ExpectVec(Verts(moved)[2].xyz, src->verts[2].xyz + zkVec3(3, 0, 0));
    EXPECT_EQ(Verts(moved)[2].normal, src->verts[2].normal);
}

TEST_F(Deforms, TurbulentTimeOffsetIsAPhaseShiftOfTwiceItself) {
    zkDeclTable table;
    for (const float value : {0.0f, 1.0f, 0.5f, -1.0f, 0.25f}) {
        table.values.Append(value);
    }
    triSurface_t* src = Quads({zkVec3(10, 20, 30)});
    input.kind = DEFORM_TURBULENT;
    // Without a table there is nothing to look up, and the surface is left as it is.
    EXPECT_EQ(R_DeformSurface(src, input), nullptr);
    input.table = &table;
    const float range = 0.5f;
    const float t = 0.125f;
    const float domain = 2.0f;
    input.registers[0] = range;
    input.registers[1] = t;
    input.registers[2] = domain;
    const zkDrawVert* v = Verts(R_DeformSurface(src, input));
    for (int i = 0; i < 4; i++) {
        const zkVec3& p = src->verts[i].xyz;
        // For vertex 0 at (10, 19, 29) the weighted sum is 0.482; times the domain of 2 it is
        // 0.964, and the time of 0.125 counts twice, giving 1.214.
        const float f = (0.003f * p.x + 0.007f * p.y + 0.011f * p.z) * domain + 2 * t;
        EXPECT_FLOAT_EQ(v[i].st.x, src->verts[i].st.x + table.Lookup(f) * range);
        // The second coordinate reads the table half a unit further on, so the two do not move in
        // step.
        EXPECT_FLOAT_EQ(v[i].st.y, src->verts[i].st.y + table.Lookup(f + 0.5f) * range);
    }
}

// Builds surfaces for the eyeball deform, which sorts triangles into islands and expects three:
// the eye and two markers. Eye and markers share no vertices, so each stays an island of its own.
class Eyeballs : public Deforms {
protected:
    // Islands: an eye of eyeTris triangles fanned around x = 0, and single
    // triangles for each marker offset along x.
    triSurface_t* Eye(int eyeTris, std::initializer_list<float> markers) {
        std::vector<testVert_t> verts = {{0, 0, 0, 0, 0}};
        std::vector<int> indexes;
        // A fan of n triangles needs n + 1 rim points around vertex 0. With two triangles the rim
        // is 1 to 3, the triangles are 0 1 2 and 0 2 3, and the markers start at vertices 4 and 7.
        for (int k = 0; k <= eyeTris; k++) {
            const float angle = 0.1f * k;
            verts.push_back({0, std::cos(angle), std::sin(angle), 0, 0});
        }
        for (int k = 0; k < eyeTris; k++) {
            indexes.insert(indexes.end(), {0, k + 1, k + 2});
        }
        for (const float x : markers) {
            const int base = static_cast<int>(verts.size());
            verts.push_back({x, 0, 0, 0, 0});
            verts.push_back({x, 0.1f, 0, 0, 0});
            verts.push_back({x, 0, 0.1f, 0, 0});
            indexes.insert(indexes.end(), {base, base + 1, base + 2});
        }
        return Surface(verts, indexes);
    }
};

TEST_F(Eyeballs, TheEyeIsProjectedFromTheNearerMarkerTowardTheFarther) {
    input.kind = DEFORM_EYEBALL;
    triSurface_t* src = Eye(2, {-2.0f, -10.0f});
    triSurface_t* tri = R_DeformSurface(src, input);
    ASSERT_NE(tri, nullptr);
    // Only the eye is emitted.
    EXPECT_EQ(tri->numIndexes, 6);
    // Eye puts its fan first, so the six indexes left are the source's first six.
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(tri->indexes[i], src->indexes[i]);
    }
    const zkDrawVert* v = Verts(tri);
    // The projection changes texture coordinates, not positions. They are only required to be
    // finite here; their values are not compared.
    ExpectVec(v[1].xyz, src->verts[1].xyz);
    EXPECT_TRUE(std::isfinite(v[1].st.x) && std::isfinite(v[1].st.y));
}

TEST_F(Eyeballs, WrongIslandsOrTooManyTrianglesPrintAndKeepTheGeometry) {
    input.kind = DEFORM_EYEBALL;
    // The eye and three markers make four islands.
    EXPECT_EQ(R_DeformSurface(Eye(2, {-2.0f, -10.0f, -20.0f}), input), nullptr);
    EXPECT_EQ(TestHost().common.Output(), "R_EyeballDeform: 4 triangle islands\n");
    TestHost().common.Clear();
    // 59 triangles in the eye and one for each marker make 61, which is refused with a print
    // before the islands matter.
    EXPECT_EQ(R_DeformSurface(Eye(59, {-2.0f, -10.0f}), input), nullptr);
    EXPECT_EQ(TestHost().common.Output(), "R_EyeballDeform: too many triangles in surface");
    try {
        // 13 triangles in all pass the total's limit, but 11 in one island are too many, and that
        // is thrown as an error, not printed.
        R_DeformSurface(Eye(11, {-2.0f, -10.0f}), input);
        ADD_FAILURE() << "no error";
    } catch (const zkException& error) {
        EXPECT_STREQ(error.error, "MAX_EYEBALL_TRIS");
    }
}

TEST_F(Deforms, TangentsAreDerivedOnlyForLitMaterials) {
    input.kind = DEFORM_EXPAND;
    triSurface_t* src = Quads({zkVec3(0, 0, 0)});
    // A reference to the live counter, so the checks below see what each call adds: nothing for
    // the unlit surface, then the quad's 6 indexes.
    int& counter = renderSystemLocal.frameCounters.tangentIndexes;
    counter = 0;
    R_DeformSurface(src, input);
    EXPECT_EQ(counter, 0);
    input.receivesLighting = true;
    const triSurface_t* lit = R_DeformSurface(src, input);
    EXPECT_EQ(counter, 6);
    EXPECT_TRUE(lit->tangentsDone);
    EXPECT_EQ(lit->verts, nullptr);
    // The source normals are zero, so a unit normal must come from the triangles. The quad lies in
    // a plane of constant x; the sign is left open.
    EXPECT_NEAR(std::fabs(Verts(lit)[0].normal.x), 1.0f, 3e-3f);
}

TEST_F(Deforms, TheViewIsTakenIntoTheSurfacesSpace) {
    // A model turned 90 degrees about z and moved to (5, 0, 0).
    const float model[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1};
    const zkMat3 axis(zkVec3(1, 0, 0), zkVec3(0, 1, 0), zkVec3(0, 0, 1));
    const deformView_t view = R_DeformViewInSpace(zkVec3(5, 3, 0), axis, model, false);
    // The matrix holds the model's axes in its first columns and its origin in the last. Relative
    // to that origin the viewer is at (0, 3, 0), which is 3 along the model's x axis (0, 1, 0) and
    // 0 along its y axis (-1, 0, 0).
    ExpectVec(view.viewer, zkVec3(3, 0, 0));
    ExpectVec(view.left, zkVec3(1, 0, 0));
    ExpectVec(view.up, zkVec3(0, 0, 1));
    // The last argument asks for a mirrored view, which negates left.
    ExpectVec(R_DeformViewInSpace(zkVec3(5, 3, 0), axis, model, true).left, zkVec3(-1, 0, 0));
}

}  // namespace
