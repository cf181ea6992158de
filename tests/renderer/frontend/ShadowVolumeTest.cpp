// Shadow volumes of quads and triangle fields under a point light in room 1
// (light box x 132..252, y 4..124, z 40..160): the infinite fast path with
// and without the vertex program, the clipped path's index order, clipping
// and far-plane projection, overflow, the shadow frustums and the plane
// projection matrix.

#include <cmath>
#include <string>
#include <vector>

#include "baselib/memory/Heap.h"
#include "mapcompiler/ShadowOptimizer.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/frontend/Interaction.h"
#include "renderer/frontend/ShadowVolume.h"
#include "renderer/geometry/TriSurface.h"
#include "tests/renderer/frontend/FrontEndFixture.h"

namespace {

// In the casters' local space the light sits at (0, 0, 36), and its box runs from -60 to 60 in x
// and y and from -24 to 96 in z. The expected counts, cap bits and far points below rest on these
// numbers, so moving either origin or changing the radius changes them.
const zkVec3 LIGHT_ORIGIN(192, 64, 100);
const zkVec3 LIGHT_RADIUS(60, 60, 60);
// Casters sit at this origin, 36 units under the light.
const zkVec3 CASTER_ORIGIN(192, 64, 64);

// Holds one loaded world with a light and an entity. A test makes its caster with Quad or Surface
// and passes it through Volume or VolumeError, which pair it with that light and entity. Casters
// and volumes both land in `surfaces`, so the fixture owns them and a test must not free what the
// helpers return.
class ShadowVolumes : public FrontEndTest {
protected:
    // The order matters: the material text comes before AddLight looks it up by name, and the
    // world is loaded before a light or entity is added to it.
    void SetUp() override {
        FrontEndTest::SetUp();
        Materials("lights/white { { map _white } }\n");
        ASSERT_TRUE(Load(ProcBuilder::TwoRooms()));
        lightDef = AddLight(PointLight(LIGHT_ORIGIN, LIGHT_RADIUS));
        // The entity gives the volumes their placement in the world. Its own box model is not the
        // caster under test; the triangles are passed separately to R_CreateShadowVolume.
        renderEntity_t ent = Entity(BoxModel("holder", 8), CASTER_ORIGIN, Box(8));
        entityDef = world->entityDefs[world->AddEntityDef(&ent)];
    }
    // Runs after a failed ASSERT too, so surfaces made before the failure are still released. The
    // vertex program flag is global and would otherwise carry over into the next test.
    void TearDown() override {
        for (triSurface_t* tri : surfaces) {
            R_FreeStaticTriSurf(tri);
        }
        renderSystemLocal.backEndUsesVertexPrograms = false;
        FrontEndTest::TearDown();
    }
    // Takes the parameters by value, so setting the material leaves the caller's copy alone.
    zkRenderLightLocal* AddLight(renderLightParms_t parms) {
        parms.lightMaterial = declManagerLocal.FindMaterial("lights/white");
        return world->lightDefs[world->AddLightDef(&parms)];
    }
    // Triangles (local z = 0 plane) from corner lists; `down` faces them away from the light above.
    triSurface_t* Surface(const std::vector<zkVec3>& verts, const std::vector<int>& indexes) {
        triSurface_t* tri = R_AllocStaticTriSurf();
        R_AllocStaticTriSurfVerts(tri, static_cast<int>(verts.size()));
        R_AllocStaticTriSurfIndexes(tri, static_cast<int>(indexes.size()));
        tri->numVerts = static_cast<int>(verts.size());
        tri->numIndexes = static_cast<int>(indexes.size());
        // Value-initialising the vertex first leaves its other fields zero, so only the position
        // varies between vertices. Counts, positions and indexes must be in place before the
        // cleanup and bounding calls work on them.
        for (size_t i = 0; i < verts.size(); i++) {
            tri->verts[i] = zkDrawVert{};
            tri->verts[i].xyz = verts[i];
        }
        std::copy(indexes.begin(), indexes.end(), tri->indexes);
        R_CleanupTriangles(tri, false, true, false);
        R_BoundTriSurf(tri);
        surfaces.push_back(tri);
        return tri;
    }
    // A square of the given half size; facing down (away from the light) unless `up`.
    triSurface_t* Quad(float half, bool up = false) {
        const std::vector<zkVec3> verts = {zkVec3(-half, -half, 0), zkVec3(half, -half, 0), zkVec3(-half, half, 0),
                                           zkVec3(half, half, 0)};
        // A triangle faces the side from which its corners run clockwise. Seen from above, 0, 2, 1
        // goes (-,-), (-,+), (+,-), which is clockwise and so faces up to the light; 0, 1, 2 runs
        // the other way and faces down.
        return up ? Surface(verts, {0, 2, 1, 1, 2, 3}) : Surface(verts, {0, 1, 2, 1, 3, 2});
    }
    // Each build starts from empty culling data and releases it straight after, so no result of
    // one light or mode reaches the next. A null volume is returned as it is and not recorded.
    triSurface_t* Volume(triSurface_t* tri, int mode) {
        surfaceCullInfo_t cull{};
        triSurface_t* volume = R_CreateShadowVolume(entityDef, tri, lightDef, mode, cull);
        R_FreeLightCullInfo(cull);
        if (volume != nullptr) {
            surfaces.push_back(volume);
        }
        return volume;
    }
    // The error building the volume raises ("" when none); the culling data goes either way.
    std::string VolumeError(triSurface_t* tri, int mode) {
        // Both variables live outside the lambda so that they can be reached once the error has
        // left it. If the build raises, the assignment never happens and `volume` stays null,
        // hence the check before it is recorded.
        surfaceCullInfo_t cull{};
        triSurface_t* volume = nullptr;
        const std::string error =
            ErrorOf([&] { volume = R_CreateShadowVolume(entityDef, tri, lightDef, mode, cull); });
        R_FreeLightCullInfo(cull);
        if (volume != nullptr) {
            surfaces.push_back(volume);
        }
        return error;
    }
    // Drops w, so for a vertex at w = 0 the result is a direction and not a point.
    static zkVec3 Position(const shadowVertex_t& v) { return zkVec3(v.x, v.y, v.z); }

    zkRenderLightLocal* lightDef = nullptr;
    zkRenderEntityLocal* entityDef = nullptr;
    std::vector<triSurface_t*> surfaces;
};

TEST_F(ShadowVolumes, FastPathExtrudesAnOpenQuadToInfinity) {
    // The index layout must be the same with and without the vertex program, so the checks on it
    // run in both passes; only the stored vertices differ.
    for (const bool vertexProgram : {false, true}) {
        SCOPED_TRACE(vertexProgram);
        renderSystemLocal.backEndUsesVertexPrograms = vertexProgram;
        triSurface_t* quad = Quad(8);
        // Four open edges, each between a casting triangle and the virtual facing one, and
        // the diagonal between the two casting triangles, which gives no side.
        ASSERT_EQ(quad->numSilEdges, 5);
        const triSurface_t* volume = Volume(quad, SG_DYNAMIC);
        ASSERT_NE(volume, nullptr);
        // Each of the four open edges gives a side of two triangles, 4 * 6 = 24 indexes. The two
        // casting triangles give 6 indexes for each cap, 12 more, so the total is 36. On this path
        // the count without the front cap equals the full count, and the four corners doubled make
        // 8 vertices.
        EXPECT_EQ(volume->capPlaneBits, CAP_PLANE_BITS_INFINITE);
        EXPECT_EQ(volume->shadowIndexesWithoutCaps, 4 * 6);
        EXPECT_EQ(volume->numIndexes, 4 * 6 + 2 * 6);
        EXPECT_EQ(volume->shadowIndexesWithoutFrontCap, volume->numIndexes);
        EXPECT_EQ(volume->numVerts, 8);
        // A minimum above the maximum is an inverted box: a volume reaching to infinity carries no
        // finite bounds.
        EXPECT_GT(volume->bounds.min.x, volume->bounds.max.x);
        for (int i = 0; i < volume->numIndexes; i++) {
            ASSERT_LT(volume->indexes[i], volume->numVerts);
        }
        // With the vertex program no shadow vertices are stored on the CPU, so there are no
        // positions to compare and the pass ends here.
        if (vertexProgram) {
            EXPECT_EQ(volume->shadowVertexes, nullptr);
            continue;
        }
        // Pairs: the point, then its direction from the light at w = 0.
        const zkVec3 localLight = LIGHT_ORIGIN - CASTER_ORIGIN;
        for (int v = 0; v < volume->numVerts; v += 2) {
            const shadowVertex_t& near = volume->shadowVertexes[v];
            const shadowVertex_t& far = volume->shadowVertexes[v + 1];
            EXPECT_EQ(near.w, 1.0f);
            EXPECT_EQ(far.w, 0.0f);
            // For the corner (8, 8, 0) and the local light (0, 0, 36) the far entry is the
            // direction (8, 8, -36).
            EXPECT_TRUE(Position(far).Compare(Position(near) - localLight, 1e-4f));
        }
    }
}

// Only triangles facing away from the light cast, so a quad turned up to it gives null on both
// paths.
TEST_F(ShadowVolumes, NoVolumeWhenEveryTriangleFacesTheLight) {
    triSurface_t* quad = Quad(8, true);
    EXPECT_EQ(Volume(quad, SG_DYNAMIC), nullptr);
    EXPECT_EQ(Volume(quad, SG_CLIPPED), nullptr);
    // The second quad faces away and would cast, so its null comes from the switch alone. EXPECT
    // lets the test go on after a failure, so the line that turns shadows back on is still
    // reached.
    r_shadows.SetBool(false);
    EXPECT_EQ(Volume(Quad(8), SG_DYNAMIC), nullptr);
    r_shadows.SetBool(true);
}

TEST_F(ShadowVolumes, ClippedPathOrdersSidesRearAndFrontCaps) {
    triSurface_t* quad = Quad(8);
    const triSurface_t* volume = Volume(quad, SG_CLIPPED);
    ASSERT_NE(volume, nullptr);
    // Only the frustum under the light's bottom face (side 5) holds the quad.
    EXPECT_EQ(volume->capPlaneBits, 1 << 5);
    // The indexes run sides 0..23, rear cap 24..29, front cap 30..35. Each shorter count is
    // therefore a prefix of the array: stopping at 24 draws no caps, and stopping at 30 leaves out
    // just the front one.
    EXPECT_EQ(volume->shadowIndexesWithoutCaps, 4 * 6);
    EXPECT_EQ(volume->shadowIndexesWithoutFrontCap, 4 * 6 + 6);
    ASSERT_EQ(volume->numIndexes, 4 * 6 + 6 + 6);
    for (int i = 24; i < 30; i++) {
        EXPECT_EQ(volume->indexes[i] & 1, 1) << "rear caps use the projected slots";
    }
    for (int i = 30; i < 36; i++) {
        EXPECT_EQ(volume->indexes[i] & 1, 0) << "front caps use the surface's points";
    }
    // The rear cap is the front cap's mirror on the far slots.
    EXPECT_EQ(volume->indexes[24], volume->indexes[32] + 1);
    // The first and third corners trade places between the caps, which turns the winding round so
    // that both face out of the volume. The + 1 steps from a point's even slot to its projected
    // odd slot.
    EXPECT_EQ(volume->indexes[26], volume->indexes[30] + 1);
    // Far points lie on the light box's floor (world z 40), along the ray from the light.
    const zkVec3 localLight = LIGHT_ORIGIN - CASTER_ORIGIN;
    for (int v = 0; v < volume->numVerts; v += 2) {
        const zkVec3 near = Position(volume->shadowVertexes[v]);
        const zkVec3 far = Position(volume->shadowVertexes[v + 1]);
        EXPECT_NEAR(far.z, 40.0f - CASTER_ORIGIN.z, 1e-3f);
        // The quad is at local z 0, the light at 36 and the floor at -24, so the scale is -60 /
        // -36 = 1.667. The corner (8, 8, 0) lands at about (13.33, 13.33, -24).
        const float scale = (far.z - localLight.z) / (near.z - localLight.z);
        EXPECT_TRUE(far.Compare(localLight + (near - localLight) * scale, 1e-3f));
    }
}

// The quad reaches 100 units from its centre while the box reaches 60, so its corners lie outside
// and the near points have to be cut as well as the far ones projected.
TEST_F(ShadowVolumes, ClippedPathCutsAWideQuadToTheLightBox) {
    triSurface_t* quad = Quad(100);
    const triSurface_t* volume = Volume(quad, SG_CLIPPED);
    ASSERT_NE(volume, nullptr);
    // Bottom and the four walls' frustums; the ceiling's sees only the quad's back.
    EXPECT_EQ(volume->capPlaneBits, 0x2f);
    // These come to (-60, -60, -24) and (60, 60, 96) in local space. The 0.2 of slack below allows
    // for points that clipping leaves slightly off a box plane.
    const zkVec3 lo = LIGHT_ORIGIN - LIGHT_RADIUS - CASTER_ORIGIN;
    const zkVec3 hi = LIGHT_ORIGIN + LIGHT_RADIUS - CASTER_ORIGIN;
    for (int v = 0; v < volume->numVerts; v++) {
        const zkVec3 p = Position(volume->shadowVertexes[v]);
        for (int axis = 0; axis < 3; axis++) {
            EXPECT_GE(p[axis], lo[axis] - 0.2f) << v;
            EXPECT_LE(p[axis], hi[axis] + 0.2f) << v;
        }
    }
    for (int i = 0; i < volume->numIndexes; i++) {
        ASSERT_GE(volume->indexes[i], 0);
        ASSERT_LT(volume->indexes[i], volume->numVerts);
    }
    // Strict comparisons: the volume must hold both a rear and a front cap, since an empty one
    // would make two of the counts equal.
    EXPECT_LT(volume->shadowIndexesWithoutCaps, volume->shadowIndexesWithoutFrontCap);
    EXPECT_LT(volume->shadowIndexesWithoutFrontCap, volume->numIndexes);
}

TEST_F(ShadowVolumes, TooManyClippedVerticesGiveNoVolume) {
    // 17000 separate back-facing triangles: two table slots per corner overflow 98304.
    std::vector<zkVec3> verts;
    std::vector<int> indexes;
    // Rows of 130 triangles with legs of 0.1 at a spacing of 0.2 share no corners. The field spans
    // about -13 to 13, well within the box, so the overflow comes from the count alone: 17000 * 3
    // * 2 = 102000 slots.
    for (int i = 0; i < 17000; i++) {
        const float x = -13.0f + 0.2f * static_cast<float>(i % 130);
        const float y = -13.0f + 0.2f * static_cast<float>(i / 130);
        const int base = static_cast<int>(verts.size());
        verts.push_back(zkVec3(x, y, 0));
        verts.push_back(zkVec3(x, y + 0.1f, 0));
        verts.push_back(zkVec3(x + 0.1f, y, 0));
        indexes.insert(indexes.end(), {base, base + 2, base + 1});
    }
    triSurface_t* field = Surface(verts, indexes);
    EXPECT_EQ(Volume(field, SG_CLIPPED), nullptr);
    const triSurface_t* fast = Volume(field, SG_DYNAMIC);
    ASSERT_NE(fast, nullptr);
    // The same field still works on the fast path. With nothing shared, each triangle has three
    // open edges of 6 side indexes and 6 cap indexes: 306000 + 102000 = 408000.
    EXPECT_EQ(fast->numIndexes, 3 * 17000 * 6 + 17000 * 6);
}

// A stand-in optimiser: whatever it is handed, one front-cap triangle of
// three fixed points, with `badIndex` in its last index when not -1.
struct OptimizerDouble {
    // The records are static because the hooks are static functions with no object behind them.
    // They outlive a test, so Install has to reset them before each use.
    static inline int calls = 0;
    static inline int cleanups = 0;
    static inline int handedIndexes = 0;
    static inline int badIndex = -1;
    static inline const triSurface_t* cleaned = nullptr;

    // Adds the index count to a running total, so `handedIndexes` covers the calls since Install.
    // The two Mem_Alloc buffers are not released here; they pass to the caller with the result.
    static optimizedShadow_t Optimize(const zkVec4*, const int*, int numIndexes, const zkPlane&, const zkVec3&) {
        calls++;
        handedIndexes += numIndexes;
        optimizedShadow_t result;
        result.numVerts = 3;
        result.verts = static_cast<zkVec3*>(Mem_Alloc(3 * static_cast<int>(sizeof(zkVec3))));
        for (int v = 0; v < 3; v++) {
            result.verts[v] = zkVec3(static_cast<float>(v), 2.0f * static_cast<float>(v), -1.0f);
        }
        result.indexes = static_cast<int*>(Mem_Alloc(3 * static_cast<int>(sizeof(int))));
        result.indexes[0] = 0;
        result.indexes[1] = 1;
        result.indexes[2] = badIndex >= 0 ? badIndex : 2;
        // The front cap count equals the total, so the result claims no rear cap and no sides. The
        // volume's two shorter counts must then come out as 0.
        result.numFrontCapIndexes = 3;
        result.totalIndexes = 3;
        return result;
    }
    static void Cleanup(triSurface_t* tri) {
        cleanups++;
        cleaned = tri;
    }
    // Sets `badIndex` back to -1, so a test that wants a bad index has to set it after this call.
    static void Install() {
        calls = cleanups = handedIndexes = 0;
        badIndex = -1;
        cleaned = nullptr;
        shadowOptimizerHooks = {Optimize, Cleanup};
    }
};

TEST_F(ShadowVolumes, OptimizedModeNeedsTheMapCompilersOptimizer) {
    // Clears the hooks itself, so the outcome does not depend on which test ran before. A missing
    // optimiser must raise an error, not return null as a surface without a shadow does.
    shadowOptimizerHooks = {nullptr, nullptr};
    triSurface_t* quad = Quad(8);
    EXPECT_EQ(VolumeError(quad, SG_OPTIMIZED), "R_CreateShadowVolume: no shadow optimizer");
}

TEST_F(ShadowVolumes, OptimizedModeStoresWhatTheOptimizerReturnsPerFrustum) {
    OptimizerDouble::Install();
    triSurface_t* quad = Quad(8);
    // Built with the double installed, as a reference for the cap bits. The call count below spans
    // both builds, so it would also show an optimiser call made by the clipped mode.
    const triSurface_t* clipped = Volume(quad, SG_CLIPPED);
    ASSERT_NE(clipped, nullptr);
    const triSurface_t* volume = Volume(quad, SG_OPTIMIZED);
    // Cleared before the assertion, since a failed ASSERT leaves the test at once and would keep
    // the double installed.
    shadowOptimizerHooks = {nullptr, nullptr};
    ASSERT_NE(volume, nullptr);
    // One frustum holds the quad: its two casting triangles go to the optimiser once.
    EXPECT_EQ(OptimizerDouble::calls, 1);
    EXPECT_EQ(OptimizerDouble::handedIndexes, 6);
    EXPECT_EQ(volume->capPlaneBits, clipped->capPlaneBits);
    ASSERT_EQ(volume->numIndexes, 3);
    EXPECT_EQ(volume->shadowIndexesWithoutCaps, 0);
    EXPECT_EQ(volume->shadowIndexesWithoutFrontCap, 0);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(volume->indexes[i], i);
        EXPECT_TRUE(Position(volume->shadowVertexes[i]).Compare(zkVec3(i, 2.0f * i, -1.0f)));
    }
    // Cleanup must get the very triSurface_t that is returned, and get it once.
    EXPECT_EQ(OptimizerDouble::cleanups, 1);
    EXPECT_EQ(OptimizerDouble::cleaned, volume);
}

TEST_F(ShadowVolumes, AnOptimizedIndexPastItsVerticesIsAnError) {
    OptimizerDouble::Install();
    // Three vertices allow the indexes 0 to 2, so 3 is the first one out of range.
    OptimizerDouble::badIndex = 3;
    triSurface_t* quad = Quad(8);
    const std::string error = VolumeError(quad, SG_OPTIMIZED);
    shadowOptimizerHooks = {nullptr, nullptr};
    EXPECT_EQ(error, "optimized shadow index out of range");
}

// Moves the shadow centre and checks how many sides of the box get a frustum, how many of those
// need sealing, and that each frustum contains the middle of its own side.
TEST_F(ShadowVolumes, PointLightFrustumsCoverTheSidesTheLightSees) {
    struct frustumCase_t {
        zkVec3 shadowCenter;
        int frustums;
        int sealed;
    };
    const frustumCase_t cases[] = {
        {zkVec3(0, 0, 0), 6, 0},
        // Above the box: the ceiling is seen from behind, and each wall's top edge
        // takes the ceiling's plane, whose clipped edges need sealing.
        {zkVec3(0, 0, 200), 5, 4},
    };
    for (const frustumCase_t& c : cases) {
        renderLightParms_t parms = PointLight(LIGHT_ORIGIN, LIGHT_RADIUS);
        parms.shadowCenter = c.shadowCenter;
        const zkRenderLightLocal* light = AddLight(parms);
        ASSERT_EQ(light->shadowFrustumCount, c.frustums);
        int sealed = 0;
        for (int f = 0; f < light->shadowFrustumCount; f++) {
            const shadowClipFrustum_t& frustum = light->shadowFrustums[f];
            EXPECT_EQ(frustum.planeCount, 6);
            sealed += frustum.sealClippedEdges;
            // The last two plane slots hold the same plane, so a frustum here has five distinct
            // planes although its count is 6.
            EXPECT_TRUE(frustum.planes[4].Compare(frustum.planes[5]));
            // The middle of the frustum's side, just inside the box, is inside the frustum.
            const zkVec3 toSide = -frustum.planes[5].Normal() * (LIGHT_RADIUS.x - 1.0f);
            // The normal of plane 5 points into the frustum, so its negative leads to the side.
            // The probe lies 59 * 0.999 = 58.94 units from the light, about one unit short of the
            // side at 60, and so must be strictly in front of the six planes.
            const zkVec3 probe = LIGHT_ORIGIN + toSide * 0.999f;
            for (int j = 0; j < 6; j++) {
                EXPECT_GT(frustum.planes[j].Distance(probe), 0.0f) << f << " " << j;
            }
        }
        EXPECT_EQ(sealed, c.sealed);
    }
}

TEST_F(ShadowVolumes, ProjectedLightHasOneSealedFrustumOfItsVolume) {
    renderLightParms_t parms = PointLight(LIGHT_ORIGIN, LIGHT_RADIUS);
    // The vectors below make a spot pointing straight down that reaches 50 units to each side at a
    // distance of 100.
    parms.pointShape = false;
    parms.projTarget = zkVec3(0, 0, -100);
    parms.projRight = zkVec3(0, -50, 0);
    parms.projUp = zkVec3(50, 0, 0);
    parms.projEnd = zkVec3(0, 0, -100);
    const zkRenderLightLocal* light = AddLight(parms);
    ASSERT_EQ(light->shadowFrustumCount, 1);
    EXPECT_TRUE(light->shadowFrustums[0].sealClippedEdges);
    // The two sets of planes have opposite signs: shadow frustum planes have the inside in front,
    // while those in `light->frustum` have it behind.
    for (int i = 0; i < 6; i++) {
        EXPECT_TRUE(light->shadowFrustums[0].planes[i].Compare(-light->frustum[i]));
    }
}

TEST(PlaneProjection, PointsGoAlongTheRayFromTheLightOntoThePlane) {
    struct projectionCase_t {
        zkVec3 light;
        zkPlane plane;
        zkVec3 point;
    };
    // The first case has t = 2 and lands on (6, 8, 0). In the third the plane lies between the
    // light, at distance -2, and the point, at 2, so t = 0.5 and the projection (-1, 2, 3) falls
    // short of the point.
    const projectionCase_t cases[] = {
        {zkVec3(0, 0, 10), zkPlane(0, 0, 1, 0), zkVec3(3, 4, 5)},
        {zkVec3(1, 2, 3), zkPlane(0, 0, 1, 20), zkVec3(2, 2, 0)},
        {zkVec3(5, -5, 5), zkPlane(0.6f, 0.8f, 0, -1), zkVec3(-7, 9, 1)},
    };
    for (const projectionCase_t& c : cases) {
        float m[16];
        R_PlaneProjectionMatrix(c.light, c.plane, m);
        const float in[4] = {c.point.x, c.point.y, c.point.z, 1.0f};
        float out[4];
        for (int row = 0; row < 4; row++) {
            // The matrix is stored row by row with the translation in the fourth column, and the
            // result is homogeneous, so it must be divided by its w before it is a point.
            out[row] = m[row * 4] * in[0] + m[row * 4 + 1] * in[1] + m[row * 4 + 2] * in[2] + m[row * 4 + 3];
        }
        const zkVec3 projected(out[0] / out[3], out[1] / out[3], out[2] / out[3]);
        // The same point from the line-plane intersection.
        const zkVec3 dir = c.point - c.light;
        const float t = -c.plane.Distance(c.light) / (c.plane.Normal() * dir);
        const zkVec3 expected = c.light + dir * t;
        EXPECT_NEAR(c.plane.Distance(projected), 0.0f, 1e-4f);
        EXPECT_TRUE(projected.Compare(expected, 1e-4f)) << projected.x << " " << projected.y << " " << projected.z;
    }
}

TEST(ClipPolygon, KeepsTheFrontPartAndMarksEdgesOnThePlane) {
    // Clipping moves between two buffers: the call takes the index of the one holding the input
    // and returns the index of the one holding the result.
    clipPolygon_t polygons[2];
    polygons[0].numVerts = 3;
    polygons[0].verts[0] = zkVec3(-10, 0, 0);
    polygons[0].verts[1] = zkVec3(10, 0, 0);
    polygons[0].verts[2] = zkVec3(2, 10, 0);
    // The marks start at 0, so a nonzero one afterwards can only come from the cut.
    std::fill(polygons[0].clippedEdge, polygons[0].clippedEdge + 3, 0);
    // Keep x > 0: the right half of the triangle.
    const int result = R_ClipPolygonToPlane(polygons, 0, zkPlane(1, 0, 0, 0));
    ASSERT_EQ(result, 1);
    const clipPolygon_t& half = polygons[1];
    // The cut crosses two edges, at (0, 0) and (0, 8.33). With the kept corners (10, 0) and (2,
    // 10) that makes four vertices.
    ASSERT_EQ(half.numVerts, 4);
    int onPlane = 0;
    for (int k = 0; k < half.numVerts; k++) {
        EXPECT_GE(half.verts[k].x, -1e-4f);
        const zkVec3& next = half.verts[(k + 1) % half.numVerts];
        const bool alongPlane = std::fabs(half.verts[k].x) < 1e-4f && std::fabs(next.x) < 1e-4f;
        // Mark k belongs to the edge from vertex k to the next, wrapping at the end. Only the edge
        // joining the two cut points lies on the plane, so exactly one mark is set.
        EXPECT_EQ(half.clippedEdge[k] != 0, alongPlane) << k;
        onPlane += alongPlane;
    }
    EXPECT_EQ(onPlane, 1);
    // Wholly in front: unchanged in place; wholly behind: emptied in place.
    EXPECT_EQ(R_ClipPolygonToPlane(polygons, 1, zkPlane(0, 1, 0, 5)), 1);
    EXPECT_EQ(polygons[1].numVerts, 4);
    // With y from 0 to 10, the distance -y - 50 is negative at each vertex. The returned index
    // stays 1, so a caller must look at `numVerts` to see that nothing is left.
    EXPECT_EQ(R_ClipPolygonToPlane(polygons, 1, zkPlane(0, -1, 0, -50)), 1);
    EXPECT_EQ(polygons[1].numVerts, 0);
}

}  // namespace
