// Overlays: marks recorded per surface by vertex number, trimmed per
// material, rebuilt into a snapshot's surfaces after its base surfaces,
// following a surface that moves, dropping stale marks, and staying behind
// the base surfaces of a skeletal snapshot.

#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "renderer/RenderCVars.h"
#include "renderer/frontend/FrontEnd.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/model/ModelMd5.h"
#include "renderer/model/ModelOverlay.h"
#include "renderer/world/DerivedData.h"
#include "renderer/world/RenderDefinitions.h"
#include "tests/renderer/model/Md5Fixture.h"

namespace {

// Far below the 0.01 step in s by which one test tells its marks apart, so rounding passes but a
// neighbouring mark does not.
constexpr float OVERLAY_EPSILON = 1e-5f;

// Adds hand-built quads and one overlay to the skeletal-model fixture. A test records marks with
// CreateOverlay, which stores them in the overlay, and then calls AddOverlaySurfacesToModel, which
// turns the stored marks into surfaces of the model it is given. Checks therefore look at two
// places: the overlay's materials for what is remembered, the model's surfaces for what was built.
class OverlayTest : public Md5Test {
protected:
    void TearDown() override {
        zkRenderModelOverlay::Free(overlay);
        // Overriding TearDown replaces the base version, so it has to be called by hand or the
        // base fixture's cleanup is skipped.
        Md5Test::TearDown();
    }

    // A unit quad in z = height, x and y from offset to offset + 1.
    void AddQuad(zkRenderModelStatic* model, int id, const char* material, float offset, float height = 0.0f) {
        // Vertices run around the quad from its low corner, so vertex 1 is the one at x = offset +
        // 1. The two triangles share the diagonal from 0 to 2. Tests rely on this numbering when
        // they look up a mark's vertices.
        triSurface_t* tri = ModelSurface({{offset, offset, height, 0, 0},
                                          {offset + 1, offset, height, 1, 0},
                                          {offset + 1, offset + 1, height, 1, 1},
                                          {offset, offset + 1, height, 0, 1}},
                                         {0, 1, 2, 0, 2, 3});
        R_BoundTriSurf(tri);
        model->AddSurface({id, Material(material), tri});
    }

    // One base surface with identifier 0, index 0 and four vertices; the counts expected in the
    // tests start from this.
    zkRenderModelStatic* QuadModel() {
        zkRenderModelStatic* model = NewModel();
        model->InitEmpty("_overlay_target");
        AddQuad(model, 0, "textures/solid", 0.0f);
        return model;
    }

    // s = x + sOffset, t = y.
    static void Planes(zkPlane planes[2], float sOffset = 0.0f) {
        // The plane's normal is dotted with the position and its last number added. Neither plane
        // has a z part, so quads at different heights receive the same projection.
        planes[0] = zkPlane(1, 0, 0, sOffset);
        planes[1] = zkPlane(0, 1, 0, 0);
    }

    // The quad with two marks of different materials over all of it.
    zkRenderModelStatic* QuadModelWithTwoMarks() {
        // The order of the two calls matters to callers: "textures/marks" becomes overlay material
        // 0 and "textures/marks2" material 1.
        zkRenderModelStatic* model = QuadModel();
        zkPlane planes[2];
        Planes(planes);
        overlay->CreateOverlay(model, planes, Material("textures/marks"));
        overlay->CreateOverlay(model, planes, Material("textures/marks2"));
        return model;
    }

    // Owned by the fixture from construction until TearDown frees it; a test that lends it to
    // another object must take it back.
    zkRenderModelOverlay* overlay = zkRenderModelOverlay::Alloc();
};

TEST_F(OverlayTest, ProjectionsOutsideTheUnitSquareMakeNoMark) {
    zkRenderModelStatic* model = QuadModel();
    zkPlane planes[2];
    // The quad's s runs from -5 to -4 for the first offset and from 3 to 4 for the second, one
    // miss on each side of 0..1. Its t stays within 0..1, so s alone decides.
    for (const float offset : {-5.0f, 3.0f}) {
        Planes(planes, offset);
        overlay->CreateOverlay(model, planes, Material("textures/marks"));
    }
    // A projection that misses does not even leave an empty material entry behind.
    EXPECT_EQ(overlay->NumMaterials(), 0);

    // Now s runs from -0.5 at x = 0 to 0.5 at x = 1. A partial overlap is enough for both
    // triangles to be recorded whole, and vertex 1 gets s = 1 - 0.5 = 0.5.
    Planes(planes, -0.5f);
    overlay->CreateOverlay(model, planes, Material("textures/marks"));
    ASSERT_EQ(overlay->NumMaterials(), 1);
    const overlaySurface_t* mark = overlay->Material(0)->surfaces[0];
    EXPECT_EQ(mark->numIndexes, 6);
    EXPECT_EQ(mark->numVerts, 4);
    EXPECT_EQ(mark->verts[1].vertexNum, 1);
    EXPECT_NEAR(mark->verts[1].st[0], 0.5f, OVERLAY_EPSILON);
}

TEST_F(OverlayTest, TheSeventeenthMarkDropsTheOldestOfItsMaterialOnly) {
    zkRenderModelStatic* model = QuadModel();
    zkPlane planes[2];
    Planes(planes);
    // Recorded before all the others, so it would be the first to go if the limit counted marks
    // across materials.
    overlay->CreateOverlay(model, planes, Material("textures/marks2"));
    for (int k = 0; k < 17; k++) {
        // Each mark's s at vertex 0 tells which projection made it.
        Planes(planes, k * 0.01f);
        overlay->CreateOverlay(model, planes, Material("textures/marks"));
    }
    ASSERT_EQ(overlay->NumMaterials(), 2);
    EXPECT_EQ(overlay->Material(0)->surfaces.Num(), 1);
    const zkList<overlaySurface_t*>& marks = overlay->Material(1)->surfaces;
    ASSERT_EQ(marks.Num(), zkRenderModelOverlay::MAX_OVERLAY_SURFACES);
    // Offsets ran from 0.00 to 0.16. Dropping the oldest leaves 0.01 at the front and the newest,
    // 0.16, at index 15, so the order of recording is kept.
    EXPECT_NEAR(marks[0]->verts[0].st[0], 0.01f, OVERLAY_EPSILON);
    EXPECT_NEAR(marks[15]->verts[0].st[0], 0.16f, OVERLAY_EPSILON);
}

TEST_F(OverlayTest, EachMaterialGetsOneSurfaceAfterTheBaseSurfaces) {
    zkRenderModelStatic* model = QuadModel();
    // Directly above the first quad, so one projection marks both and each material gathers marks
    // from two surfaces.
    AddQuad(model, 1, "textures/solid", 0.0f, 4.0f);
    zkPlane planes[2];
    Planes(planes);
    overlay->CreateOverlay(model, planes, Material("textures/marks"));
    overlay->CreateOverlay(model, planes, Material("textures/marks2"));
    overlay->AddOverlaySurfacesToModel(model);

    ASSERT_EQ(model->NumSurfaces(), 4);
    EXPECT_EQ(model->overlaySurfaceCount, 2);
    // Overlay surfaces count down from -1 by material index, which keeps them apart from the base
    // identifiers 0 and 1.
    EXPECT_EQ(model->Surface(2)->surfaceId, -1);
    EXPECT_EQ(model->Surface(2)->material, Material("textures/marks"));
    EXPECT_EQ(model->Surface(3)->surfaceId, -2);
    // Both quads are marked: 8 vertices, the second quad's at its height.
    const triSurface_t* tri = model->Surface(2)->geometry;
    ASSERT_EQ(tri->numVerts, 8);
    EXPECT_EQ(tri->numIndexes, 12);
    // Index 6 is the first of the second quad: its own vertex 0, shifted by the four vertices
    // already written for the first quad.
    EXPECT_EQ(tri->indexes[6], 4);
    EXPECT_NEAR(tri->verts[6].xyz.z, 4.0f, OVERLAY_EPSILON);
    EXPECT_NEAR(tri->bounds.max.z, 4.0f, OVERLAY_EPSILON);

    // Removed surfaces leave the marks for the next rebuild.
    zkRenderModelOverlay::RemoveOverlaySurfacesFromModel(model);
    EXPECT_EQ(model->NumSurfaces(), 2);
    EXPECT_EQ(model->overlaySurfaceCount, 0);
    overlay->AddOverlaySurfacesToModel(model);
    EXPECT_EQ(model->NumSurfaces(), 4);
}

TEST_F(OverlayTest, MarksFollowTheirSurfaceToAnotherIndex) {
    zkRenderModelStatic* model = NewModel();
    model->InitEmpty("_overlay_target");
    // Here s and t run from 5 to 6, outside the projection, so only the quad with identifier 3, at
    // index 1, is marked.
    AddQuad(model, 2, "textures/solid", 5.0f);
    AddQuad(model, 3, "textures/solid", 0.0f, 2.0f);
    zkPlane planes[2];
    Planes(planes);
    overlay->CreateOverlay(model, planes, Material("textures/marks"));
    ASSERT_EQ(overlay->Material(0)->surfaces.Num(), 1);
    EXPECT_EQ(overlay->Material(0)->surfaces[0]->surfaceNum, 1);

    // Surface 3 moves to index 0; the mark finds it by identifier.
    model->RemoveSurfaceById(2);
    overlay->AddOverlaySurfacesToModel(model);
    ASSERT_EQ(model->NumSurfaces(), 2);
    // The rebuild also stores the new index in the mark.
    EXPECT_EQ(overlay->Material(0)->surfaces[0]->surfaceNum, 0);
    EXPECT_NEAR(model->Surface(1)->geometry->verts[0].xyz.z, 2.0f, OVERLAY_EPSILON);

    // Surface 3 disappears: its mark goes silently.
    model->RemoveSurfaceById(3);
    // This quad lies under the same projection and has the same shape, but its identifier differs,
    // so the mark must not attach to it.
    AddQuad(model, 4, "textures/solid", 0.0f);
    overlay->AddOverlaySurfacesToModel(model);
    // The material entry itself remains, now with no marks.
    EXPECT_EQ(overlay->Material(0)->surfaces.Num(), 0);
    EXPECT_TRUE(TestHost().common.warnings.empty());
}

TEST_F(OverlayTest, StaleVertexNumbersDropTheMarkWithAWarning) {
    zkRenderModelStatic* model = QuadModelWithTwoMarks();
    // The surface shrinks under the marks.
    model->surfaces[0].geometry->numVerts = 2;
    overlay->AddOverlaySurfacesToModel(model);
    EXPECT_TRUE(Warned("overlay vertex out of range.  Model has probably changed since generating the overlay."));
    EXPECT_EQ(overlay->Material(0)->surfaces.Num(), 0);
    // The rebuild stopped at the first material, so the second one's mark, just as stale, was not
    // examined yet.
    EXPECT_EQ(overlay->Material(1)->surfaces.Num(), 1);
    // The rest of that frame's overlay surfaces are abandoned.
    EXPECT_EQ(model->NumSurfaces(), 1);
    // Only the count was lowered; the four vertices are still in the array.
    model->surfaces[0].geometry->numVerts = 4;
}

TEST_F(OverlayTest, StaleVertexNumbersLeaveNoEarlierSurfaceOfLaterMaterials) {
    zkRenderModelStatic* model = QuadModelWithTwoMarks();
    overlay->AddOverlaySurfacesToModel(model);
    ASSERT_EQ(model->NumSurfaces(), 3);

    // The same snapshot again, after the surface shrank under the marks.
    model->surfaces[0].geometry->numVerts = 2;
    overlay->AddOverlaySurfacesToModel(model);
    // The earlier rebuild had added two overlay surfaces. Both must be gone, including that of the
    // second material, which this rebuild never reached.
    EXPECT_EQ(model->NumSurfaces(), 1);
    EXPECT_EQ(model->Surface(0)->surfaceId, 0);
    EXPECT_EQ(model->NumBaseSurfaces(), 1);
    model->surfaces[0].geometry->numVerts = 4;
}

// A model with surfaces that still claims to be rebuilt per entity.
class CachedQuadModel : public zkRenderModelStatic {
public:
    // This answer alone makes AddOverlaySurfacesToModel throw; in all else the class is a static
    // model.
    dynamicModelKind_t IsDynamicModel() const override { return DM_CACHED; }
};

TEST_F(OverlayTest, DynamicModelsAreRefusedAndEmptyModelsIgnored) {
    CachedQuadModel* dynamic = new CachedQuadModel;
    owned.push_back(dynamic);
    dynamic->InitEmpty("_cached");
    AddQuad(dynamic, 0, "textures/solid", 0.0f);
    zkPlane planes[2];
    Planes(planes);
    overlay->CreateOverlay(dynamic, planes, Material("textures/marks"));
    EXPECT_THROW(overlay->AddOverlaySurfacesToModel(dynamic), zkException);
    // The refusal comes before anything is added to the model.
    EXPECT_EQ(dynamic->NumSurfaces(), 1);

    zkRenderModelStatic* empty = NewModel();
    empty->InitEmpty("_empty");
    overlay->AddOverlaySurfacesToModel(empty);
    overlay->AddOverlaySurfacesToModel(nullptr);
    EXPECT_EQ(empty->NumSurfaces(), 0);
}

TEST_F(OverlayTest, SkeletalSnapshotsKeepOverlaySurfacesLast) {
    // Mesh 0 is hidden by the skin at first, mesh 1 is always drawn.
    std::string text = MD5_TEST_MESH;
    const size_t meshStart = text.find("mesh {");
    // Copies from the first "mesh {" to the end of the text, so appending it yields a second mesh
    // with the same geometry and another material.
    std::string second = text.substr(meshStart);
    second.replace(second.find("textures/drawn"), 14, "textures/solid");
    text.replace(text.find("numMeshes 1"), 11, "numMeshes 2");
    AddFile("models/two.md5mesh", text + second);
    zkRenderModelMD5* md5 = new zkRenderModelMD5;
    owned.push_back(md5);
    md5->InitFromFile("models/two.md5mesh");

    std::vector<zkJointMat> joints = {IdentityJoint(), IdentityJoint(), IdentityJoint()};
    renderEntity_t entity = Entity(joints);
    entity.skinOverride = declManager->FindSkin("skins/hideBody");
    zkRenderModel* snapshot = md5->InstantiateDynamicModel(&entity, nullptr, nullptr);
    owned.push_back(snapshot);
    ASSERT_EQ(snapshot->NumSurfaces(), 1);

    // s = x + 0.5 and t = y + 0.5 cover the identity-skinned vertices.
    const zkPlane planes[2] = {zkPlane(1, 0, 0, 0.5f), zkPlane(0, 1, 0, 0.5f)};
    // Only mesh 1 is in the snapshot at this point, so the mark is tied to identifier 1.
    overlay->CreateOverlay(snapshot, planes, Material("textures/marks2"));
    overlay->AddOverlaySurfacesToModel(snapshot);
    ASSERT_EQ(snapshot->NumSurfaces(), 2);
    EXPECT_EQ(snapshot->Surface(1)->surfaceId, -1);

    entity.skinOverride = nullptr;
    // The snapshot passed in still ends with an overlay surface when mesh 0 becomes visible. The
    // same object comes back, so it stays in the owned list just once.
    ASSERT_EQ(md5->InstantiateDynamicModel(&entity, nullptr, snapshot), snapshot);
    overlay->AddOverlaySurfacesToModel(snapshot);
    ASSERT_EQ(snapshot->NumSurfaces(), 3);
    // Mesh 1 keeps index 0, and mesh 0 takes index 1 ahead of the overlay surface instead of being
    // appended behind it.
    EXPECT_EQ(snapshot->Surface(0)->surfaceId, 1);
    EXPECT_EQ(snapshot->Surface(1)->surfaceId, 0);
    EXPECT_EQ(snapshot->Surface(2)->surfaceId, -1);
    EXPECT_EQ(md5->Mesh(0)->surfaceNum, 1);
}

// Skipping overlays leaves them out of an entity's snapshot without losing
// them: the next snapshot made with the cvar cleared has the marks again.
TEST_F(OverlayTest, SkippedOverlaysLeaveTheSnapshotButKeepTheirMarks) {
    std::string text = MD5_TEST_MESH;
    text.replace(text.find("textures/drawn"), 14, "textures/solid");
    AddFile("models/marked.md5mesh", text);
    zkRenderModelMD5* md5 = new zkRenderModelMD5;
    owned.push_back(md5);
    md5->InitFromFile("models/marked.md5mesh");
    std::vector<zkJointMat> joints = {IdentityJoint(), IdentityJoint(), IdentityJoint()};
    const renderEntity_t entity = Entity(joints);
    // Serves only to record the marks; the entity below makes its own snapshot, and the marks
    // reach it through the surface identifier.
    zkRenderModel* target = md5->InstantiateDynamicModel(&entity, nullptr, nullptr);
    owned.push_back(target);
    const zkPlane planes[2] = {zkPlane(1, 0, 0, 0.5f), zkPlane(0, 1, 0, 0.5f)};
    overlay->CreateOverlay(target, planes, Material("textures/marks"));
    ASSERT_EQ(overlay->Material(0)->surfaces.Num(), 1);

    zkRenderEntityLocal def;
    def.stored = entity;
    def.stored.hModel = md5;
    def.overlay = overlay;
    r_skipOverlays.SetBool(true);
    zkRenderModel* skipped = R_EntityDefDynamicModel(&def);
    ASSERT_NE(skipped, nullptr);
    EXPECT_EQ(skipped->NumSurfaces(), 1);
    EXPECT_EQ(overlay->Material(0)->surfaces.Num(), 1);

    r_skipOverlays.SetBool(false);
    // Drops the entity's current snapshot so that the next call builds it again under the changed
    // cvar.
    R_ClearEntityDynamicModel(&def);
    zkRenderModel* shown = R_EntityDefDynamicModel(&def);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->NumSurfaces(), 2);
    EXPECT_EQ(shown->Surface(1)->surfaceId, -1);

    r_skipOverlays.SetBool(true);
    R_ClearEntityDynamicModel(&def);
    EXPECT_EQ(R_EntityDefDynamicModel(&def)->NumSurfaces(), 1) << "a reused snapshot drops the surfaces it had";
    // The fixture frees the overlay in TearDown, so the entity gives it up before it goes out of
    // scope.
    def.overlay = nullptr;
    // This snapshot was never put in the owned list, so the test deletes it itself.
    delete def.cachedDynamicModel;
}

}  // namespace
