// Beams and sprites rebuilt for every view: the band facing the viewer, the
// sprite rectangle and its reused snapshot, colour bytes, bounds with and
// without an entity, and the declaration-driven multi-beam with end quads.

#include <cmath>
#include <vector>

#include "framework/decl/types/DeclBeam.h"
#include "renderer/RenderCVars.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/model/ModelBeam.h"
#include "renderer/model/ModelSprite.h"
#include "renderer/model/RenderModelManagerLocal.h"
#include "tests/renderer/model/Md5Fixture.h"

namespace {

// Computed positions, normals and bounds get this tolerance. Indexes, colour bytes, pointers and
// texture coordinates are compared exactly, so a rounding change there fails at once.
constexpr float EPSILON = 1e-5f;

// Checks each axis on its own, and the checks are non-fatal, so the caller runs on after a
// mismatch. Failures report a line in this helper, which is why loops over cases add a
// SCOPED_TRACE.
void ExpectNear(const zkVec3& actual, const zkVec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, EPSILON);
    EXPECT_NEAR(actual.y, expected.y, EPSILON);
    EXPECT_NEAR(actual.z, expected.z, EPSILON);
}

// Three beams on two nodes; the second has both end quads.
constexpr const char* BEAM_DECL =
    "beam zap.beam {\n"
    "  numNodes 2\n"
    "  textures/drawn { thickness 4 }\n"
    "  textures/solid { thickness 2 quadOriginShader textures/marks quadOriginSize 8\n"
    "                   quadEndShader textures/marks2 quadEndSize 6 }\n"
    "  textures/plain { thickness 1 }\n"
    "}\n";

class BeamSpriteTest : public Md5Test {
protected:
    void SetUp() override {
        Md5Test::SetUp();
        // The declaration manager is stopped, given the beam file and started again, in that
        // order, so the file is already there when Init runs. Adding it after Init would make the
        // tests depend on a later rescan.
        declManagerLocal.Shutdown();
        AddFile("beams/zap.beam", BEAM_DECL);
        declManagerLocal.Init();
        renderSystemLocal.fallbackMaterial = declManager->FindMaterial("_default", true);
        std::vector<zkJointMat> none;
        entity = Entity(none);
        // Parameters 0 to 3 are red, green, blue and alpha. Alpha 0.5 becomes 127 in the vertex
        // colours, because 0.5 * 255 = 127.5 is truncated, not rounded.
        entity.materialParms[0] = entity.materialParms[1] = entity.materialParms[2] = 1.0f;
        entity.materialParms[3] = 0.5f;
        view = View();
    }

    // Allocates a model and records it in the fixture's owned list. The returned pointer is only
    // borrowed, so a test must not delete it as well.
    template <class T>
    T* Owned() {
        T* model = new T;
        owned.push_back(model);
        return model;
    }

    renderEntity_t entity;
    frameView_t view;
};

TEST_F(BeamSpriteTest, SpriteRectangleColoursAndBounds) {
    zkRenderModelSprite* sprite = Owned<zkRenderModelSprite>();
    EXPECT_EQ(sprite->IsDynamicModel(), DM_CONTINUOUS);
    EXPECT_TRUE(sprite->ReturnsTrue43());
    ExpectNear(sprite->Bounds().max, zkVec3(8, 8, 8));
    // Parameters 8 and 9 are the sprite's width and height. The entity bounds are a cube with half
    // the larger size on each axis, here 32 / 2 = 16, so the smaller height does not shrink z to
    // 8.
    entity.materialParms[8] = 32.0f;
    entity.materialParms[9] = 16.0f;
    ExpectNear(sprite->Bounds(&entity).min, zkVec3(-16, -16, -16));

    zkRenderModel* snapshot = sprite->InstantiateDynamicModel(&entity, &view, nullptr);
    ASSERT_NE(snapshot, nullptr);
    EXPECT_STREQ(snapshot->Name(), "_sprite_Snapshot_");
    const triSurface_t* tri = snapshot->Surface(0)->geometry;
    EXPECT_EQ(snapshot->Surface(0)->material, renderSystemLocal.fallbackMaterial);
    // The quad lies in the plane x = 0: half the width, 16, along y and half the height, 8, along
    // z. The corners run around the rectangle, so their order matters to the texture coordinates
    // and indexes checked below.
    const zkVec3 corners[4] = {zkVec3(0, 16, 8), zkVec3(0, -16, 8), zkVec3(0, -16, -8), zkVec3(0, 16, -8)};
    for (int v = 0; v < 4; v++) {
        ExpectNear(tri->verts[v].xyz, corners[v]);
        ExpectNear(tri->verts[v].normal, zkVec3(1, 0, 0));
    }
    EXPECT_EQ(tri->verts[2].st.x, 1.0f);
    EXPECT_EQ(tri->indexes[2], 3);
    EXPECT_EQ(tri->verts[0].color[0], 255);
    EXPECT_EQ(tri->verts[0].color[3], 127);
    // The snapshot's own bounds fit the flat quad, unlike the cube that the sprite reports for the
    // entity.
    ExpectNear(snapshot->Bounds().max, zkVec3(0, 16, 8));

    // The next view reuses the snapshot and its quad unless caching is off.
    entity.materialParms[8] = 4.0f;
    EXPECT_EQ(sprite->InstantiateDynamicModel(&entity, &view, snapshot), snapshot);
    // The same geometry pointer with a new corner shows that the quad is rewritten in place: width
    // 4 moves corner 0 from y = 16 to y = 2.
    EXPECT_EQ(snapshot->Surface(0)->geometry, tri);
    EXPECT_NEAR(tri->verts[0].xyz.y, 2.0f, EPSILON);
    r_useCachedDynamicModels.SetBool(false);
    zkRenderModel* fresh = sprite->InstantiateDynamicModel(&entity, &view, snapshot);
    // Only non-null is checked, not a new address, since an allocator may hand out a freed block
    // again.
    EXPECT_NE(fresh, nullptr);
    EXPECT_EQ(sprite->InstantiateDynamicModel(&entity, nullptr, fresh), nullptr);
}

// Colour parameters come from map keys: beyond a byte they keep the low
// byte of the truncated product, and one that is no number gives 0.
TEST_F(BeamSpriteTest, ColourParametersOutsideAByteStillGiveBytes) {
    entity.materialParms[0] = std::nanf("");
    entity.materialParms[1] = -1.0f;
    entity.materialParms[2] = 1e30f;
    entity.materialParms[3] = 2.0f;
    // In channel order: not a number gives 0; -1 * 255 = -255, whose low byte is 1; 1e30 * 255 is,
    // as a float, a multiple of 256, so 0 is left; 2 * 255 = 510 = 256 + 254 gives 254.
    const uint8_t expected[4] = {0, 1, 0, 254};
    zkRenderModelSprite* sprite = Owned<zkRenderModelSprite>();
    zkRenderModelBeam* beam = Owned<zkRenderModelBeam>();
    // Both model types run through the base class and must agree on the conversion. Vertex 3 is
    // read, so a colour written to the first vertex alone would not pass.
    for (zkRenderModel* model : {static_cast<zkRenderModel*>(sprite), static_cast<zkRenderModel*>(beam)}) {
        zkRenderModel* snapshot = model->InstantiateDynamicModel(&entity, &view, nullptr);
        ASSERT_NE(snapshot, nullptr);
        owned.push_back(snapshot);
        const triSurface_t* tri = snapshot->Surface(0)->geometry;
        for (int c = 0; c < 4; c++) {
            EXPECT_EQ(tri->verts[3].color[c], expected[c]) << model->Name() << " channel " << c;
        }
    }
}

TEST_F(BeamSpriteTest, BeamBandFacesTheViewer) {
    zkRenderModelBeam* beam = Owned<zkRenderModelBeam>();
    EXPECT_TRUE(beam->ReturnsTrue43());
    // Entity at z = 5, end point 10 units along x, viewer above the middle.
    entity.origin.Set(0, 0, 5);
    view.renderView.viewOrigin.Set(5, 0, 15);
    struct beamCase_t {
        zkVec3 end;
        float width;
        zkVec3 minor;       // the half width across the beam
        zkBounds bounds;
    };
    // The end point is in world space, while bounds and vertices are relative to the entity: (10,
    // 0, 5) less the origin (0, 0, 5) is (10, 0, 0). Width 4 gives a half width and a bounds
    // margin of 2. Width 0 gives a half width of 1 and no margin. An end point on the origin has
    // no direction, so the band collapses to a point.
    const beamCase_t cases[] = {
        {zkVec3(10, 0, 5), 4.0f, zkVec3(0, 2, 0), zkBounds(zkVec3(-2, -2, -2), zkVec3(12, 2, 2))},
        {zkVec3(10, 0, 5), 0.0f, zkVec3(0, 1, 0), zkBounds(zkVec3(0, 0, 0), zkVec3(10, 0, 0))},
        {zkVec3(0, 0, 5), 0.0f, zkVec3(0, 0, 0), zkBounds(zkVec3(0, 0, 0), zkVec3(0, 0, 0))},
    };
    for (const beamCase_t& c : cases) {
        SCOPED_TRACE(c.width);
        entity.materialParms[8] = c.end.x;
        entity.materialParms[9] = c.end.y;
        entity.materialParms[10] = c.end.z;
        entity.materialParms[11] = c.width;
        const zkBounds bounds = beam->Bounds(&entity);
        ExpectNear(bounds.min, c.bounds.min);
        ExpectNear(bounds.max, c.bounds.max);

        zkRenderModel* snapshot = beam->InstantiateDynamicModel(&entity, &view, nullptr);
        ASSERT_NE(snapshot, nullptr);
        EXPECT_STREQ(snapshot->Name(), "_beam_Snapshot_");
        const triSurface_t* tri = snapshot->Surface(0)->geometry;
        const zkVec3 local = c.end - entity.origin;
        // The minor axis may point either way across the beam.
        const zkVec3 m = tri->verts[0].xyz;
        // Length and the y part together fix the axis up to its sign: if both are 2, nothing is
        // left for x or z.
        EXPECT_NEAR(m.Length(), c.minor.Length(), EPSILON);
        EXPECT_NEAR(std::fabs(m.y), std::fabs(c.minor.y), EPSILON);
        ExpectNear(tri->verts[1].xyz, zkVec3(0, 0, 0) - m);
        ExpectNear(tri->verts[2].xyz, local + m);
        ExpectNear(tri->verts[3].xyz, local - m);
        EXPECT_EQ(tri->indexes[1], 2);
        EXPECT_EQ(tri->verts[1].st.y, 1.0f);
        EXPECT_EQ(tri->verts[3].color[3], 127);
        // No cached snapshot was passed in, so each case gets a new model that the test itself
        // must delete.
        delete snapshot;
    }
    // The band is never reused: a cached snapshot is deleted (the sanitizer
    // reports a leak otherwise) and nothing comes back without a view.
    EXPECT_EQ(beam->InstantiateDynamicModel(&entity, nullptr, new zkRenderModelStatic), nullptr);
}

TEST_F(BeamSpriteTest, MultiBeamStripsAndEndQuadsFollowTheDeclaration) {
    wqRenderModelBeam* beam = Owned<wqRenderModelBeam>();
    beam->InitFromFile("zap.beam");
    ASSERT_NE(beam->beamDecl, nullptr);
    EXPECT_EQ(beam->IsDynamicModel(), DM_CONTINUOUS);
    ExpectNear(beam->Bounds(&entity).max, zkVec3(8, 8, 8));
    // The entity has no node array yet, so there is nothing to build and the result is null,
    // although the declaration is loaded.
    EXPECT_EQ(beam->InstantiateDynamicModel(&entity, &view, nullptr), nullptr);

    // Each beam has a fixed stride of 32 nodes, however few the declaration uses: beam 1 starts at
    // node 32 and beam 2 at node 64. The entity gets a raw pointer, so the vector must outlive the
    // build.
    std::vector<zkVec3> nodes(3 * 32, zkVec3(0, 0, 0));
    for (int i = 0; i < 3; i++) {
        nodes[static_cast<size_t>(32 * i)].Set(0, static_cast<float>(10 * i), 0);
        nodes[static_cast<size_t>(32 * i + 1)].Set(20, static_cast<float>(10 * i), 0);
    }
    entity.beamNodes = nodes.data();
    zkRenderModel* model = beam->InstantiateDynamicModel(&entity, &view, nullptr);
    ASSERT_NE(model, nullptr);
    // Three strips come first in declaration order, then the origin and end quads of the second
    // beam. Two nodes make one segment, hence 4 vertices and 6 indexes per surface.
    ASSERT_EQ(model->NumSurfaces(), 5);
    const char* materials[5] = {"textures/drawn", "textures/solid", "textures/plain", "textures/marks",
                                "textures/marks2"};
    for (int s = 0; s < 5; s++) {
        EXPECT_EQ(model->Surface(s)->surfaceId, s);
        EXPECT_EQ(model->Surface(s)->material, Material(materials[s])) << s;
        EXPECT_EQ(model->Surface(s)->geometry->numVerts, 4);
        EXPECT_EQ(model->Surface(s)->geometry->numIndexes, 6);
    }
    // The view looks along x with z up: strips open along z, quads span y and z.
    const triSurface_t* strip = model->Surface(1)->geometry;
    // Thickness 2 opens the strip by 1 to each side in z. The end quad of size 6 reaches 3 around
    // its node (20, 10, 0), so y runs from 7 to 13.
    ExpectNear(strip->verts[0].xyz, zkVec3(0, 10, -1));
    ExpectNear(strip->verts[3].xyz, zkVec3(20, 10, 1));
    const triSurface_t* endQuad = model->Surface(4)->geometry;
    ExpectNear(endQuad->verts[0].xyz, zkVec3(20, 7, -3));
    ExpectNear(endQuad->verts[3].xyz, zkVec3(20, 13, 3));
    EXPECT_EQ(endQuad->verts[0].color[1], 255);
    // The model's bounds: cubes around nodes and the end quads.
    ExpectNear(model->Bounds().min, zkVec3(-4, -2, -4));
    ExpectNear(model->Bounds().max, zkVec3(23, 20.5f, 4));
    delete model;
}

TEST_F(BeamSpriteTest, TheManagerBuildsBeamAndSpriteModels) {
    renderModelManagerLocal.Init();
    // The upper-case name must still find the beam model. dynamic_cast yields null for a missing
    // model as well as for one of another type, so one check covers both.
    EXPECT_NE(dynamic_cast<zkRenderModelBeam*>(renderModelManager->FindModel("_BEAM")), nullptr);
    EXPECT_NE(dynamic_cast<zkRenderModelSprite*>(renderModelManager->FindModel("_sprite")), nullptr);
    const wqRenderModelBeam* beam = dynamic_cast<wqRenderModelBeam*>(renderModelManager->FindModel("zap.beam"));
    ASSERT_NE(beam, nullptr);
    // End quads are not counted as beams: the declaration has three beams but builds five
    // surfaces.
    EXPECT_EQ(beam->beamDecl->numBeams, 3);
    // The models found here were not put in the owned list, and the pointers must not be used
    // after the manager shuts down.
    renderModelManagerLocal.Shutdown();
}

}  // namespace
