// Decals: projection descriptions (and the windings refused), clipping a
// model's triangles into fixed records, the fade split, record overflow and
// materials, expiry in chain order, and the colours drawn as a decal ages.

#include <vector>

#include "baselib/geometry/Winding.h"
#include "renderer/FrameMemory.h"
#include "renderer/GLCaps.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/geometry/VertexCache.h"
#include "renderer/model/ModelDecal.h"
#include "tests/renderer/model/Md5Fixture.h"

namespace {

// Slack for plane distances, texture coordinates and fades that have been through float
// arithmetic. Values that are copied or set outright are compared exactly instead.
constexpr float DECAL_EPSILON = 1e-4f;
// With the winding at z = 0 and the origin at z = 10, this puts the fade planes at z = 2 and z =
// 8. Geometry at z = 5 is clear of both and is stored in one piece.
constexpr float FADE_DEPTH = 2.0f;

// The fixture owns a chain of decal records through head. CreateDecal fills records and links new
// ones behind them, and RemoveFadedDecals can drop any of them, the first included, so a test must
// store its result back in head.
class DecalTest : public Md5Test {
protected:
    void SetUp() override {
        Md5Test::SetUp();
        R_InitFrameData();
        // Set before Init, so that the vertex cache starts up without vertex buffers.
        glCaps.hasVertexBuffers = false;
        vertexCache.Init();
        head = zkRenderModelDecal::Alloc();
    }
    void TearDown() override {
        // The link is read before the record is freed, since the record can't be read afterwards.
        // A test that expired the whole chain leaves head null, and the loop then does nothing.
        while (head != nullptr) {
            zkRenderModelDecal* next = head->nextDecal;
            zkRenderModelDecal::Free(head);
            head = next;
        }
        // Some tests point this at a frameView_t on their own stack, which is gone by now, so the
        // pointer must not survive into the next test.
        renderSystemLocal.currentView = nullptr;
        vertexCache.Shutdown();
        Md5Test::TearDown();
    }

    // The square x, y in [0, 10] on z = 0 with s = x / 10 and t = y / 10,
    // projected in parallel from z = 10; its points go clockwise seen from
    // the origin, so its plane faces the origin.
    bool Project(decalProjectionInfo_t& info, const char* material, int startTime, bool parallel = true) {
        zkFixedWinding w;
        w.numPoints = 4;
        // Each point is x, y, z, s, t: the corner at (0, 10, 0) carries s = 0 and t = 1.
        w.p[0] = zkVec5(0, 0, 0, 0, 0);
        w.p[1] = zkVec5(0, 10, 0, 0, 1);
        w.p[2] = zkVec5(10, 10, 0, 1, 1);
        w.p[3] = zkVec5(10, 0, 0, 1, 0);
        return zkRenderModelDecal::CreateProjectionInfo(info, w, zkVec3(5, 5, 10), parallel, FADE_DEPTH,
                                                        Material(material), startTime);
    }

    // A model of the given triangles, its material taking overlays.
    zkRenderModelStatic* TriangleModel(const std::vector<testVert_t>& verts) {
        std::vector<int> indexes;
        // Vertices are never shared between triangles, so a model of n triangles has 3 * n
        // vertices. The record counts in the tests rely on that.
        for (int i = 0; i < static_cast<int>(verts.size()); i++) {
            indexes.push_back(i);
        }
        triSurface_t* tri = ModelSurface(verts, indexes);
        R_BoundTriSurf(tri);
        zkRenderModelStatic* model = NewModel();
        model->InitEmpty("_decal_target");
        model->AddSurface({0, Material("textures/solid"), tri});
        return model;
    }

    // Small separate triangles well inside the projection at z = 5.
    zkRenderModelStatic* ScatteredTriangles(int count) {
        std::vector<testVert_t> verts;
        // Sixteen triangles to a row, 0.5 apart and 0.4 wide, so they don't touch and x stays
        // below 9. Rows start at y = 1, 5 and 9; a fourth would start at 13, outside the
        // projection, so count must not exceed 48.
        for (int i = 0; i < count; i++) {
            const float x = 1.0f + 0.5f * static_cast<float>(i % 16);
            const float y = 1.0f + 4.0f * static_cast<float>(i / 16);
            verts.push_back({x, y, 5, 0, 0});
            verts.push_back({x + 0.4f, y, 5, 0, 0});
            verts.push_back({x, y + 0.4f, 5, 0, 0});
        }
        return TriangleModel(verts);
    }

    int ChainLength() const {
        int n = 0;
        for (const zkRenderModelDecal* d = head; d != nullptr; d = d->nextDecal) {
            n++;
        }
        return n;
    }

    zkRenderModelDecal* head = nullptr;
};

TEST_F(DecalTest, WindingsWithoutFourPointsOrWithoutExtentAreRefused) {
    decalProjectionInfo_t info;
    for (const int points : {3, 5}) {
        zkFixedWinding w;
        w.numPoints = points;
        for (int i = 0; i < points; i++) {
            // The points lie on the curve y = x * x, so no three are in line. Only their number
            // can be the reason for the refusal.
            w.p[i] = zkVec5(static_cast<float>(i), static_cast<float>(i * i), 0, 0, 0);
        }
        // Cleared for each count, so that the message found below can't be the one from the
        // previous winding.
        TestHost().common.Clear();
        EXPECT_FALSE(zkRenderModelDecal::CreateProjectionInfo(info, w, zkVec3(0, 0, 10), true, 1.0f,
                                                              Material("decals/long"), 0));
        EXPECT_NE(Output().find("winding must have 4 points\n"), std::string::npos) << points;
    }

    struct degenerate_t {
        const char* what;
        zkVec5 p[4];
    };
    // The first winding repeats a point, so one edge has no direction to build a side plane from.
    // In the second, s equals t at each point, so the coordinates enclose no area and can't fix
    // two separate texture axes.
    const degenerate_t cases[] = {
        {"zero-length edge", {{0, 0, 0, 0, 0}, {0, 0, 0, 1, 0}, {10, 10, 0, 1, 1}, {0, 10, 0, 0, 1}}},
        {"texture coordinates on a line", {{0, 0, 0, 0, 0}, {10, 0, 0, 1, 1}, {10, 10, 0, 2, 2}, {0, 10, 0, 3, 3}}},
    };
    for (const degenerate_t& c : cases) {
        for (const bool parallel : {true, false}) {
            zkFixedWinding w;
            w.numPoints = 4;
            for (int i = 0; i < 4; i++) {
                w.p[i] = c.p[i];
            }
            EXPECT_FALSE(zkRenderModelDecal::CreateProjectionInfo(info, w, zkVec3(5, 5, 10), parallel, 1.0f,
                                                                  Material("decals/long"), 0))
                << c.what << " parallel " << parallel;
        }
    }
}

TEST_F(DecalTest, ProjectionPlanesAndTextureAxes) {
    decalProjectionInfo_t info;
    ASSERT_TRUE(Project(info, "decals/long", 100));
    EXPECT_EQ(info.material, Material("decals/long"));
    EXPECT_NEAR(info.decalFadeValue, 0.1f, DECAL_EPSILON);
    EXPECT_FALSE(info.force);
    // Inside points are behind all six planes; the winding's plane and the
    // origin's plane bound the depth.
    const zkVec3 inside(5, 5, 5);
    // The planes face outwards: a negative distance from all six means inside. Code that clips
    // against them has to keep the back side.
    for (const zkPlane& plane : info.boundingPlanes) {
        EXPECT_LT(plane.Distance(inside), 0.0f);
    }
    EXPECT_GE(info.boundingPlanes[5].Distance(zkVec3(5, 5, -0.5f)), 0.0f);
    EXPECT_GE(info.boundingPlanes[4].Distance(zkVec3(5, 5, 10.5f)), 0.0f);
    // Each point lies beyond just one side. Counting the planes that exclude it, rather than
    // naming one, keeps the check free of the order in which the four side planes are stored.
    for (const zkVec3& outside : {zkVec3(-1, 5, 5), zkVec3(11, 5, 5), zkVec3(5, -1, 5), zkVec3(5, 11, 5)}) {
        int outsideOf = 0;
        for (int i = 0; i < 4; i++) {
            outsideOf += info.boundingPlanes[i].Distance(outside) >= 0.0f ? 1 : 0;
        }
        EXPECT_EQ(outsideOf, 1);
    }
    // A texture axis is a plane whose distance is the coordinate itself: x = 2.5 gives s = 0.25
    // and y = 7 gives t = 0.7. In a parallel projection the depth of 3 plays no part.
    EXPECT_NEAR(info.textureAxis[0].Distance(zkVec3(2.5f, 7, 3)), 0.25f, DECAL_EPSILON);
    EXPECT_NEAR(info.textureAxis[1].Distance(zkVec3(2.5f, 7, 3)), 0.7f, DECAL_EPSILON);
    // The bounds reach past the winding by the fade depth, to z = -2, but stop at the origin's
    // plane on the other side.
    EXPECT_NEAR(info.projectionBounds.min.z, -FADE_DEPTH, DECAL_EPSILON);
    EXPECT_NEAR(info.projectionBounds.max.z, 10.0f, DECAL_EPSILON);

    // An entity at (100, 0, 0) turned a quarter about z sees the same decal
    // in its own space.
    decalProjectionInfo_t local;
    const zkMat3 axis(0, 1, 0, -1, 0, 0, 0, 0, 1);
    zkRenderModelDecal::GlobalProjectionInfoToLocal(local, info, zkVec3(100, 0, 0), axis);
    const zkVec3 world(2.5f, 7, 3);
    // The offset from the entity's origin is (-97.5, 7, 3), and its dot product with each axis
    // gives the point in entity space. This is worked out here by hand so that
    // GlobalProjectionInfoToLocal is checked against an independent result.
    const zkVec3 inEntity(axis[0] * (world - zkVec3(100, 0, 0)), axis[1] * (world - zkVec3(100, 0, 0)),
                          axis[2] * (world - zkVec3(100, 0, 0)));
    EXPECT_NEAR(local.textureAxis[0].Distance(inEntity), 0.25f, DECAL_EPSILON);
    // Moving and turning keep distances, so each plane must read the same for the point in entity
    // space as the global plane does for it in the world.
    for (int i = 0; i < 6; i++) {
        EXPECT_NEAR(local.boundingPlanes[i].Distance(inEntity), info.boundingPlanes[i].Distance(world), DECAL_EPSILON);
    }
    EXPECT_LE(local.projectionBounds.min.y, inEntity.y);
    EXPECT_GE(local.projectionBounds.max.y, inEntity.y);
}

TEST_F(DecalTest, TrianglesInsideAreCopiedWithTheirTextureCoordinates) {
    decalProjectionInfo_t info;
    ASSERT_TRUE(Project(info, "decals/long", 100));
    zkRenderModelStatic* model = TriangleModel({{2, 2, 5, 0, 0}, {8, 2, 5, 0, 0}, {8, 8, 5, 0, 0}});
    zkRenderModelDecal::CreateDecal(head, model, info);
    ASSERT_EQ(head->tri.numVerts, 3);
    EXPECT_EQ(head->tri.numIndexes, 3);
    EXPECT_EQ(head->material, Material("decals/long"));
    // The model's own coordinates are all zero, so these values can only come from the projection:
    // the vertex at (8, 2) gets s = 0.8 and t = 0.2.
    EXPECT_NEAR(head->verts[1].st.x, 0.8f, DECAL_EPSILON);
    EXPECT_NEAR(head->verts[1].st.y, 0.2f, DECAL_EPSILON);
    EXPECT_EQ(head->verts[1].color[3], 255);
    // At z = 5 the triangle is between the fade planes and keeps full strength.
    EXPECT_EQ(head->vertDepthFade[0], 1.0f);
    // The start time is kept twice, as a float for each vertex and as an integer for each index,
    // and both must agree with the projection's 100.
    EXPECT_EQ(head->vertStartTime[2], 100.0f);
    EXPECT_EQ(head->indexStartTime[0], 100);

    // Outside the projection, or on a material without overlays: nothing.
    zkRenderModelStatic* outside = TriangleModel({{20, 20, 5, 0, 0}, {28, 20, 5, 0, 0}, {28, 28, 5, 0, 0}});
    zkRenderModelDecal::CreateDecal(head, outside, info);
    // The same model that worked above now gets a material that takes no overlays, so the material
    // is the only difference.
    model->surfaces[0].material = Material("textures/plain");
    zkRenderModelDecal::CreateDecal(head, model, info);
    EXPECT_EQ(head->tri.numVerts, 3);
    // The force flag overrides the material's refusal. The new triangle joins the record already
    // in use, which brings it from 3 vertices to 6.
    info.force = true;
    zkRenderModelDecal::CreateDecal(head, model, info);
    EXPECT_EQ(head->tri.numVerts, 6);
}

TEST_F(DecalTest, SpreadingProjectionsTakeTextureCoordinatesOnTheWindingPlane) {
    decalProjectionInfo_t info;
    ASSERT_TRUE(Project(info, "decals/long", 0, false));
    // Half way to the origin the projected square is x, y in [2.5, 7.5].
    EXPECT_NEAR(info.boundingPlanes[0].Distance(zkVec3(2.5f, 5, 5)), 0.0f, DECAL_EPSILON);
    zkRenderModelStatic* model = TriangleModel({{4, 4, 5, 0, 0}, {6, 4, 5, 0, 0}, {6, 6, 5, 0, 0}});
    zkRenderModelDecal::CreateDecal(head, model, info);
    ASSERT_EQ(head->tri.numVerts, 3);
    // (6, 4, 5) seen from (5, 5, 10) meets the winding plane at (7, 3, 0).
    EXPECT_NEAR(head->verts[1].st.x, 0.7f, DECAL_EPSILON);
    EXPECT_NEAR(head->verts[1].st.y, 0.3f, DECAL_EPSILON);

    // A triangle reaching outside the pyramid is clipped to it.
    zkRenderModelStatic* wide = TriangleModel({{1, 4, 5, 0, 0}, {6, 4, 5, 0, 0}, {6, 6, 5, 0, 0}});
    zkRenderModelDecal::CreateDecal(head, wide, info);
    // The first triangle holds vertices 0 to 2. Cutting off the corner at x = 1 turns the second
    // into a polygon with more than three corners, hence more than 6 in all.
    ASSERT_GT(head->tri.numVerts, 6);
    for (int v = 3; v < head->tri.numVerts; v++) {
        // The bound leaves a slack of 0.11 below the pyramid's side, which the unclipped corner at
        // x = 1 would still miss by far.
        EXPECT_GE(head->verts[v].xyz.x, 2.5f - 0.11f);
    }
}

TEST_F(DecalTest, EdgeOnTrianglesAreSkippedOnlyWithFacePlanes) {
    decalProjectionInfo_t info;
    ASSERT_TRUE(Project(info, "decals/long", 0));
    // All three points have y = 5, so the triangle's plane contains the direction of projection
    // and the decal sees it edge on. Without face planes there is nothing to tell this from, and
    // it is stored like any other.
    zkRenderModelStatic* model = TriangleModel({{2, 5, 3, 0, 0}, {8, 5, 3, 0, 0}, {5, 5, 7, 0, 0}});
    zkRenderModelDecal::CreateDecal(head, model, info);
    EXPECT_EQ(head->tri.numIndexes, 3);

    triSurface_t* tri = model->surfaces[0].geometry;
    // The planes need their storage before they are computed. The check of planesDone guards the
    // test itself: without planes the second call would add the triangle again.
    R_AllocTriSurfPlanes(tri, tri->numIndexes);
    R_ComputeFacePlanes(tri);
    ASSERT_TRUE(tri->planesDone);
    zkRenderModelDecal::CreateDecal(head, model, info);
    // Still the 3 indexes of the first call; had the triangle been accepted again there would be
    // 6.
    EXPECT_EQ(head->tri.numIndexes, 3);
}

TEST_F(DecalTest, APolygonCrossingBothFadePlanesIsStoredAsThree) {
    decalProjectionInfo_t info;
    ASSERT_TRUE(Project(info, "decals/long", 0));
    // From the winding's plane (z = 0) to the origin's plane (z = 10).
    zkRenderModelStatic* model = TriangleModel({{4, 2, 0, 0, 0}, {6, 2, 0, 0, 0}, {5, 8, 10, 0, 0}});
    zkRenderModelDecal::CreateDecal(head, model, info);
    // Below z = 2 a quad, between the fade planes a quad, above z = 8 a triangle.
    EXPECT_EQ(head->tri.numVerts, 4 + 4 + 3);
    EXPECT_EQ(head->tri.numIndexes, (2 + 2 + 1) * 3);
    for (int v = 0; v < head->tri.numVerts; v++) {
        const float z = head->verts[v].xyz.z;
        SCOPED_TRACE(z);
        // The cuts leave vertices only at z = 0, 2, 8 and 10. The two ends have faded out
        // completely and those on the fade planes are at full strength, so interpolation across
        // the outer pieces makes the fade. Each piece has its own vertices, so the points on a cut
        // are stored twice.
        if (z < DECAL_EPSILON || z > 10.0f - DECAL_EPSILON) {
            EXPECT_EQ(head->vertDepthFade[v], 0.0f);
        } else if (z >= 2.0f - DECAL_EPSILON && z <= 8.0f + DECAL_EPSILON) {
            EXPECT_NEAR(head->vertDepthFade[v], 1.0f, DECAL_EPSILON);
        }
    }
}

TEST_F(DecalTest, FullRecordsAndOtherMaterialsStartNewRecords) {
    decalProjectionInfo_t info;
    ASSERT_TRUE(Project(info, "decals/long", 0));
    zkRenderModelDecal::CreateDecal(head, ScatteredTriangles(14), info);
    // 13 triangles take 39 of the 40 vertices; the 14th needs another record.
    ASSERT_EQ(ChainLength(), 2);
    EXPECT_EQ(head->tri.numVerts, 39);
    EXPECT_EQ(head->nextDecal->tri.numVerts, 3);

    decalProjectionInfo_t other;
    ASSERT_TRUE(Project(other, "decals/other", 0));
    zkRenderModelDecal::CreateDecal(head, ScatteredTriangles(1), other);
    ASSERT_EQ(ChainLength(), 3);
    // The second record has room for 37 more vertices but holds another material. A record has
    // only one material, so the new triangle must go into a third.
    EXPECT_EQ(head->nextDecal->tri.numVerts, 3);
    EXPECT_EQ(head->nextDecal->nextDecal->material, Material("decals/other"));
}

TEST_F(DecalTest, ExpiryDropsTrianglesAndEmptyRecordsInChainOrder) {
    zkRenderModelStatic* one = ScatteredTriangles(1);
    decalProjectionInfo_t info;
    struct projection_t {
        const char* material;
        int startTime;
    };
    // Records: long (two triangles, made at 1000 and 5000), short, other.
    const projection_t projections[] = {
        {"decals/long", 1000}, {"decals/short", 1000}, {"decals/other", 1000}, {"decals/long", 5000}};
    // The fourth projection has the same material as the first and finds room there, so four
    // decals make three records and the first holds triangles of two ages.
    for (const projection_t& p : projections) {
        ASSERT_TRUE(Project(info, p.material, p.startTime));
        zkRenderModelDecal::CreateDecal(head, one, info);
    }
    ASSERT_EQ(ChainLength(), 3);
    // Remembered so that the pass at 2000 can check the relinking: once the short record is gone,
    // the first record must point to this very one and not to a copy.
    zkRenderModelDecal* third = head->nextDecal->nextDecal;

    struct expiry_t {
        int time;
        int records;
        int firstRecordTris;
    };
    // Short lasts 1 s; long and other last 14 s after their start.
    const expiry_t passes[] = {{1999, 3, 2}, {2000, 2, 2}, {14999, 2, 2}, {15000, 1, 1}, {19000, 0, 0}};
    for (const expiry_t& pass : passes) {
        SCOPED_TRACE(pass.time);
        // The returned head replaces the old one, because the first record itself may be dropped,
        // as in the last pass.
        head = zkRenderModelDecal::RemoveFadedDecals(head, pass.time);
        ASSERT_EQ(ChainLength(), pass.records);
        if (pass.records > 0) {
            EXPECT_EQ(head->tri.numIndexes, pass.firstRecordTris * 3);
        }
        if (pass.time == 2000) {
            EXPECT_EQ(head->nextDecal, third);
        }
    }
}

TEST_F(DecalTest, ExpiryCompactsTheVerticesThatRemain) {
    zkRenderModelStatic* one = ScatteredTriangles(1);
    decalProjectionInfo_t info;
    ASSERT_TRUE(Project(info, "decals/long", 0));
    zkRenderModelDecal::CreateDecal(head, one, info);
    ASSERT_TRUE(Project(info, "decals/long", 3000));
    // This triangle lies elsewhere than the first, so its x of 6 shows which vertices were kept.
    zkRenderModelStatic* moved = TriangleModel({{6, 6, 5, 0, 0}, {7, 6, 5, 0, 0}, {6, 7, 5, 0, 0}});
    zkRenderModelDecal::CreateDecal(head, moved, info);
    // At 14000 the decal started at 0 has just reached its 14 s, while the one started at 3000 has
    // 3 s left.
    head = zkRenderModelDecal::RemoveFadedDecals(head, 14000);
    ASSERT_NE(head, nullptr);
    ASSERT_EQ(head->tri.numVerts, 3);
    EXPECT_EQ(head->verts[0].xyz.x, 6.0f);
    EXPECT_EQ(head->vertStartTime[0], 3000.0f);
    // The surviving triangle was stored with indexes 3, 4 and 5. Its vertices move to the front of
    // the record, so the indexes must be lowered to match.
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(head->indexes[i], i);
    }
}

TEST_F(DecalTest, DrawnColoursFadeFromStartToEndAfterTheStay) {
    decalProjectionInfo_t info;
    ASSERT_TRUE(Project(info, "decals/long", 1000));
    zkRenderModelDecal::CreateDecal(head, ScatteredTriangles(1), info);
    frameView_t view = View();
    renderSystemLocal.currentView = &view;

    struct colourCase_t {
        int viewTime;
        int byte;
    };
    // Counted from the start at 1000, the colour holds for 10 s and then fades over 4 s. At 13000
    // half the fade is done, and 127.5 is cut to 127. At 15000 the colour is zero.
    const colourCase_t cases[] = {{1000, 255}, {11000, 255}, {13000, 127}, {15000, 0}};
    for (const colourCase_t& c : cases) {
        SCOPED_TRACE(c.viewTime);
        // currentView points at this local view, so changing its time here is all the next call
        // needs to see a later frame.
        view.renderView.viewTimeMs = c.viewTime;
        sink.added.clear();
        zkRenderModelDecal::AddDecalDrawSurf(head, nullptr);
        // One surface is added even at 15000, when the decal is black: drawing doesn't expire
        // anything, that is left to RemoveFadedDecals.
        ASSERT_EQ(sink.added.size(), 1u);
        EXPECT_EQ(sink.added[0].material, Material("decals/long"));
        EXPECT_EQ(sink.added[0].geometry->numIndexes, 3);
        EXPECT_NE(sink.added[0].geometry->ambientCache, nullptr);
        EXPECT_EQ(head->verts[0].color[0], c.byte);
        EXPECT_EQ(head->verts[2].color[3], c.byte);
    }
    // Unlike added, viewSurfaces isn't cleared in the loop, so the newest entry is taken. Its one
    // coloured stage needs 4 bytes for each of the 3 vertices.
    const viewSurface_t& surface = sink.viewSurfaces.back();
    EXPECT_NE(surface.stageColorCache, nullptr);
    EXPECT_EQ(surface.stageColorBytes, 4 * 3);
    EXPECT_EQ(surface.stageColorCount, 1);
}

TEST_F(DecalTest, StageColourExpressionsReadTheDecalAge) {
    const zkMaterial* aging = Material("decals/aging");
    // The expression's registers come after the fixed ones.
    ASSERT_GT(aging->numRegisters, 28);
    decalProjectionInfo_t info;
    ASSERT_TRUE(Project(info, "decals/aging", 0));
    zkRenderModelDecal::CreateDecal(head, ScatteredTriangles(1), info);
    frameView_t view = View();
    renderSystemLocal.currentView = &view;
    // Parameter 4 is the age over the 10 s life; red is half of it.
    view.renderView.viewTimeMs = 5000;
    zkRenderModelDecal::AddDecalDrawSurf(head, nullptr);
    // At 5000 the age is 0.5 of the life and red is half of that, 0.25, which gives 63 once the
    // fraction is cut off. Alpha doesn't depend on the expression and stays full.
    EXPECT_EQ(head->verts[0].color[0], static_cast<int>(0.25f * 255.0f));
    EXPECT_EQ(head->verts[0].color[3], 255);
}

}  // namespace
