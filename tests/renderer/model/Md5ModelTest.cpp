// Skeletal meshes: reading the hand-written walker (joints, default pose,
// weights, bind-pose topology), refusing malformed files one rule at a time,
// skinning into a reused snapshot, the joint queries and the skeleton.

#include <cstdint>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "framework/decl/types/DeclSkin.h"
#include "renderer/RenderCVars.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/model/ModelMd5.h"
#include "tests/renderer/model/Md5Fixture.h"
#include "tests/support/LargestAllocation.h"

namespace {

// Loads the walker, or a copy with a few words replaced, and compares what the loader and the
// skinning give with values worked out by hand. Load hands each model to the base fixture's list,
// while tests of refused files use a local model, since loading throws. InstantiateDynamicModel
// takes the previous snapshot, reuses or deletes it, and returns one that the test must delete. It
// also records in each mesh which surface it drew into, so NearestJoint is asked after a snapshot
// has been made.
constexpr float MD5_EPSILON = 1e-5f;
constexpr const char* WALKER = "models/walker.md5mesh";

void ExpectVec3Near(const zkVec3& actual, const zkVec3& expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, MD5_EPSILON) << what;
    EXPECT_NEAR(actual.y, expected.y, MD5_EPSILON) << what;
    EXPECT_NEAR(actual.z, expected.z, MD5_EPSILON) << what;
}

// The walker's vertices skinned by its bind pose, worked out by hand.
const zkVec3 BIND_POSITIONS[4] = {zkVec3(1, 0, 0), zkVec3(2.5f, -0.5f, 9.5f), zkVec3(5, 1, 10), zkVec3(1, 0, 10)};
// Identity joints leave each weighted offset as it is.
const zkVec3 OFFSET_POSITIONS[4] = {zkVec3(1, 0, 0), zkVec3(0.5f, 0.5f, 0), zkVec3(0, 0, 1), zkVec3(0, 1, 0)};

// Replaces the first match and no other, so the searched text must be long enough to be unique up
// to that point. A text that is not found fails the test but comes back unchanged; without that
// check a case could quietly run on the plain walker.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

class Md5ModelTest : public Md5Test {
protected:
    zkRenderModelMD5* Load(const char* fileName = WALKER) {
        zkRenderModelMD5* model = new zkRenderModelMD5;
        // The pointer is stored before the file is read, so an exception from InitFromFile does
        // not lose the model.
        owned.push_back(model);
        model->InitFromFile(fileName);
        return model;
    }

    // One matrix for each of the walker's three joints; a different count would be refused by
    // InstantiateDynamicModel.
    std::vector<zkJointMat> IdentityJoints() { return {IdentityJoint(), IdentityJoint(), IdentityJoint()}; }
};

TEST_F(Md5ModelTest, ReadsJointsAndDefaultPoseRelativeToParents) {
    const zkRenderModelMD5* model = Load();
    ASSERT_EQ(model->NumJoints(), 3);
    EXPECT_FALSE(model->IsDefaultModel());
    EXPECT_EQ(model->IsDynamicModel(), DM_CACHED);
    const zkMD5Joint* joints = model->GetJoints();
    EXPECT_STREQ(joints[0].name.c_str(), "origin");
    EXPECT_EQ(joints[0].parent, nullptr);
    // Parents are pointers into the same joint array, not indexes, so they hold only as long as
    // that array stays where it is.
    EXPECT_EQ(joints[1].parent, &joints[0]);
    EXPECT_EQ(joints[2].parent, &joints[1]);

    const zkJointQuat* pose = model->GetDefaultPose();
    // The root keeps its file values; w completes the unit quaternion.
    EXPECT_NEAR(pose[0].q.w, 1.0f, MD5_EPSILON);
    // The hip's parent is the identity root: its pose is its own file value.
    EXPECT_NEAR(pose[1].q.z, 0.70710678f, MD5_EPSILON);
    // The file stores x, y and z; w follows from the unit length: the square root of 1 -
    // 0.70710678 squared is again 0.70710678.
    EXPECT_NEAR(pose[1].q.w, 0.70710678f, MD5_EPSILON);
    ExpectVec3Near(pose[1].t, zkVec3(0, 0, 10), "hip translation");
    // The knee relative to the hip: rotation R * transpose(Rp), translation
    // Rp * (t - tp), both worked out by hand.
    const zkMat3 kneeRotation = pose[2].q.ToMat3();
    // With matrix rows, the hip is (0 -1 0) (1 0 0) (0 0 1) and the knee (1 0 0) (0 0 -1) (0 1 0).
    // Multiplying the knee by the transposed hip gives these three rows. The matrix is compared
    // rather than the quaternion, because q and -q are the same rotation.
    const zkMat3 expected(0, 1, 0, 0, 0, -1, -1, 0, 0);
    for (int r = 0; r < 3; r++) {
        ExpectVec3Near(kneeRotation[r], expected[r], "knee rotation row");
    }
    // The knee lies at (5 0 0) from the hip in model space, and the hip's rotation turns that into
    // (0 5 0).
    ExpectVec3Near(pose[2].t, zkVec3(0, 5, 0), "knee translation");
}

TEST_F(Md5ModelTest, BuildsAlignedWeightArraysAndBindPoseBounds) {
    const zkRenderModelMD5* model = Load();
    ASSERT_EQ(model->NumMeshes(), 1);
    const zkMD5Mesh* mesh = model->Mesh(0);
    EXPECT_EQ(mesh->NumVerts(), 4);
    EXPECT_EQ(mesh->NumTris(), 2);
    ASSERT_EQ(mesh->NumWeights(), 5);
    // Aligned SIMD loads of four floats need addresses that are multiples of 16; a plain array of
    // floats or ints does not promise that.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(mesh->ScaledWeights()) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(mesh->WeightIndex()) % 16, 0u);
    // Joint byte offsets (joint x 48) and the last-weight marks, in vertex order.
    const int expectedIndex[10] = {0, 1, 48, 0, 96, 1, 96, 1, 48, 1};
    // The entries are pairs of joint offset and end mark. Vertex 1 has two weights, so its pairs
    // are 48, 0 for the hip and 96, 1 for the knee; the mark 1 ends the vertex. The other vertices
    // have one weight each and are marked at once.
    for (int i = 0; i < 10; i++) {
        EXPECT_EQ(mesh->WeightIndex()[i], expectedIndex[i]) << i;
    }
    // Offsets are stored already multiplied by their weight, with the weight itself in w: (1 0 0)
    // at 0.5 becomes (0.5 0 0 0.5). Skinning can then add up matrix products, and w scales the
    // joint's translation.
    EXPECT_NEAR(mesh->ScaledWeights()[1].x, 0.5f, MD5_EPSILON);
    EXPECT_NEAR(mesh->ScaledWeights()[1].w, 0.5f, MD5_EPSILON);
    EXPECT_NEAR(mesh->ScaledWeights()[2].y, 0.5f, MD5_EPSILON);

    const zkBounds bounds = model->Bounds();
    // Vertex 1 at (2.5 -0.5 9.5) gives the lowest y, vertex 0 the lowest z, and vertex 2 at (5 1
    // 10) the whole maximum.
    ExpectVec3Near(bounds.min, zkVec3(1, -0.5f, 0), "bind-pose minimum");
    ExpectVec3Near(bounds.max, zkVec3(5, 1, 10), "bind-pose maximum");
    EXPECT_EQ(mesh->DeformInfo()->numInputVerts, 4);
    EXPECT_EQ(mesh->DeformInfo()->numIndexes, 6);
}

TEST_F(Md5ModelTest, MeshNameIsOptionalAndMissingFilesGiveTheDefaultBox) {
    AddFile("models/nameless.md5mesh", Replace(MD5_TEST_MESH, "\tname \"body\"\n", ""));
    const zkRenderModelMD5* nameless = Load("models/nameless.md5mesh");
    ASSERT_EQ(nameless->NumMeshes(), 1);
    EXPECT_EQ(nameless->Mesh(0)->NumWeights(), 5);
    ExpectVec3Near(nameless->Bounds().max, zkVec3(5, 1, 10), "same bounds");

    // A file that does not exist is no error: loading returns normally with the default model,
    // whereas a malformed file throws.
    const zkRenderModelMD5* missing = Load("models/missing.md5mesh");
    EXPECT_TRUE(missing->IsDefaultModel());
    EXPECT_EQ(missing->NumJoints(), 0);
}

// One broken rule, made by a single replacement in the walker so that nothing else can cause the
// refusal. The message need only be a part of the last error reported.
struct malformedMd5_t {
    const char* rule;
    const char* from;  // replaced in the walker's text
    const char* to;
    const char* message;
};

// A parent must have a lower index than its child, so joint 1 may not name joint 2, nor joint 2
// itself. For weights past the list, vertex 3 starts at weight 4 and asks for two, which needs 6
// of the 5 weights. Index 4 in a triangle is the first one beyond four vertices.
const malformedMd5_t MALFORMED_FILES[] = {
    {"version", "MD5Version 10", "MD5Version 11", "Invalid version 11.  Should be version 10"},
    {"negative joint count", "numJoints 3", "numJoints -1", "Invalid size: -1"},
    {"negative mesh count", "numMeshes 1", "numMeshes -1", "Invalid size: -1"},
    {"parent after its child", "\"hip\" 0", "\"hip\" 2", "Invalid parent for joint 'hip'"},
    {"joint its own parent", "\"knee\" 1", "\"knee\" 2", "Invalid parent for joint 'knee'"},
    {"negative vertex count", "numverts 4", "numverts -2", "Invalid size: -2"},
    {"negative triangle count", "numtris 2", "numtris -1", "Invalid size: -1"},
    {"negative weight count", "numweights 5", "numweights -5", "Invalid size: -5"},
    {"vertex without weights", "vert 2 ( 1 1 ) 3 1", "vert 2 ( 1 1 ) 3 0", "Vertex without any joint weights."},
    {"negative weight count of a vertex", "vert 2 ( 1 1 ) 3 1", "vert 2 ( 1 1 ) 3 -1",
     "Vertex without any joint weights."},
    {"negative first weight", "vert 2 ( 1 1 ) 3 1", "vert 2 ( 1 1 ) -3 1", "negative first weight: -3"},
    {"weights past the list", "vert 3 ( 0 1 ) 4 1", "vert 3 ( 0 1 ) 4 2", "weights past the weight list"},
    {"weight joint out of range", "weight 4 1 1", "weight 4 3 1", "Joint Index out of range(3): 3"},
    {"negative weight joint", "weight 4 1 1", "weight 4 -1 1", "Joint Index out of range(3): -1"},
    {"triangle index out of range", "tri 1 0 2 3", "tri 1 0 2 4", "Triangle index out of range(4): 4"},
    {"missing joints block", "joints {", "bones {", "joints"},
};

TEST_F(Md5ModelTest, MalformedFilesAreRefusedWithNothingKept) {
    for (const malformedMd5_t& bad : MALFORMED_FILES) {
        SCOPED_TRACE(bad.rule);
        // The last error is read below, so errors of the case before must be gone.
        TestHost().common.Clear();
        AddFile("models/bad.md5mesh", Replace(MD5_TEST_MESH, bad.from, bad.to));
        // The count is compared while the model is still alive. Surfaces built before the error
        // must therefore be given back by the failed load, not later by the destructor.
        const int recordsBefore = R_TriSurfRecordsInUse();
        zkRenderModelMD5 model;
        try {
            model.InitFromFile("models/bad.md5mesh");
            ADD_FAILURE() << "accepted";
        } catch (const zkException&) {
            // The check comes before back(), which may not be called on an empty list.
            ASSERT_FALSE(TestHost().common.errors.empty());
            EXPECT_NE(TestHost().common.errors.back().find(bad.message), std::string::npos)
                << TestHost().common.errors.back();
        }
        EXPECT_EQ(model.NumJoints(), 0);
        EXPECT_EQ(model.NumMeshes(), 0);
        EXPECT_EQ(R_TriSurfRecordsInUse(), recordsBefore);
        // This rule reports twice, a warning with the totals and then the error: 4 + 2 = 6 of 5
        // weights.
        if (std::string(bad.rule) == "weights past the list") {
            EXPECT_TRUE(Warned("Vertices reference out of range weights in model (6 of 5 weights)."));
        }
    }
}

// A walker whose one mesh has `count` vertices and `count` weights, vertex i using `share` weights from weight
// i (the last ones from weight 0 on, as many as are left to it): vertices may share weights.
std::string SharedWeightsMesh(int count, int share) {
    // Keeps the walker's header and joints, which end where the first mesh begins. The header
    // still announces one mesh, so exactly one has to be added.
    std::string text = std::string(MD5_TEST_MESH).substr(0, std::string(MD5_TEST_MESH).find("mesh {"));
    text += "mesh {\n\tshader \"textures/drawn\"\n\tnumverts " + std::to_string(count) + "\n";
    for (int i = 0; i < count; i++) {
        // For 100 vertices sharing 2 weights, vertex 98 uses weights 98 and 99, while vertex 99
        // would run past the end and uses 0 and 1. The share may not exceed the count, and the
        // triangle below needs at least three vertices.
        const int first = i + share <= count ? i : 0;
        text += "\tvert " + std::to_string(i) + " ( 0 0 ) " + std::to_string(first) + " " + std::to_string(share);
        text += "\n";
    }
    text += "\tnumtris 1\n\ttri 0 0 1 2\n\tnumweights " + std::to_string(count) + "\n";
    for (int i = 0; i < count; i++) {
        // Joints repeat as 0, 1, 2. Each weight is 0.5, so a vertex's influences add up to 1 when
        // the share is 2.
        text += "\tweight " + std::to_string(i) + " " + std::to_string(i % 3) + " 0.5 ( 1 0 0 )\n";
    }
    return text + "}\n";
}

// Vertices may share weights, but a short file whose every vertex uses every weight would make the loader hold
// and skin the square of its weights: a mesh may use no more weights than its text has bytes.
TEST_F(Md5ModelTest, VerticesSharingWeightsUseNoMoreThanTheirTextHolds) {
    AddFile("models/shared.md5mesh", SharedWeightsMesh(100, 2));
    zkRenderModelMD5* shared = Load("models/shared.md5mesh");
    ASSERT_EQ(shared->NumMeshes(), 1);
    // The mesh counts weights as the vertices use them, not as the file lists them: 100 vertices
    // with 2 each make 200 from 100 lines.
    EXPECT_EQ(shared->Mesh(0)->NumWeights(), 200);
    std::vector<zkJointMat> joints = IdentityJoints();
    renderEntity_t entity = Entity(joints);
    zkRenderModel* snapshot = shared->InstantiateDynamicModel(&entity, nullptr, nullptr);
    ASSERT_NE(snapshot, nullptr);
    ASSERT_EQ(snapshot->NumSurfaces(), 1);
    ASSERT_EQ(snapshot->Surface(0)->geometry->numVerts, 100);
    // Two weights of half an influence each at (1 0 0) under identity joints.
    ExpectVec3Near(snapshot->Surface(0)->geometry->verts[99].xyz, zkVec3(1, 0, 0), "a shared weight skins");
    // The snapshot goes first, while the model whose topology it borrows is still there.
    delete snapshot;

    const std::string hostile = SharedWeightsMesh(200, 200);
    // Makes sure the case tests the limit: 200 x 200 is 40000 uses, and a text of that many bytes
    // or more would be allowed to have them.
    ASSERT_LT(hostile.size(), 200u * 200u);
    AddFile("models/hostile.md5mesh", hostile);
    zkRenderModelMD5 model;
    {
        // The inner block ends the watch right after the load, so the strings built by the checks
        // below are not measured.
        allocationwatch::LargestAllocation largest;
        EXPECT_THROW(model.InitFromFile("models/hostile.md5mesh"), zkException);
        if (allocationwatch::Available()) {
            // The text is under 40000 bytes, so the limit is under 160000. Four floats for each of
            // 40000 uses would take 640000 bytes, so an array sized before the refusal would show.
            EXPECT_LT(largest.Bytes(), 4 * hostile.size()) << "the shared weights were sized";
        }
    }
    ASSERT_FALSE(TestHost().common.errors.empty());
    EXPECT_NE(TestHost().common.errors.back().find("its vertices use 40000 weights in"), std::string::npos)
        << TestHost().common.errors.back();
    EXPECT_EQ(model.NumMeshes(), 0);
}

TEST_F(Md5ModelTest, TheManagerMakesSkeletalModelsByExtension) {
    renderModelManager->Init();
    zkRenderModel* model = renderModelManager->FindModel("models/walker.md5mesh");
    // FindModel returns the base type, so the cast is what shows that the extension chose the
    // skeletal class.
    EXPECT_NE(dynamic_cast<zkRenderModelMD5*>(model), nullptr);
    EXPECT_EQ(model->NumJoints(), 3);
    renderModelManager->Shutdown();
}

TEST_F(Md5ModelTest, SkinsIntoASnapshotThatIsReusedFrameAfterFrame) {
    zkRenderModelMD5* model = Load();
    std::vector<zkJointMat> joints = WalkerBindPose();
    renderEntity_t entity = Entity(joints);

    zkRenderModel* first = model->InstantiateDynamicModel(&entity, nullptr, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->Name(), "_MD5_Snapshot_");
    ASSERT_EQ(first->NumSurfaces(), 1);
    const renderModelSurface_t* surface = first->Surface(0);
    EXPECT_EQ(surface->surfaceId, 0);
    const triSurface_t* tri = surface->geometry;
    ASSERT_EQ(tri->numVerts, 4);
    for (int v = 0; v < 4; v++) {
        // Vertex 1 as an example: the hip carries (1 0 0) to (0 -1 10), the knee carries (0 1 0)
        // to (5 0 9), and half of each gives (2.5 -0.5 9.5).
        ExpectVec3Near(tri->verts[v].xyz, BIND_POSITIONS[v], "bind position");
    }
    // The topology is borrowed from the mesh's deform setup.
    const deformSetup_t* setup = model->Mesh(0)->DeformInfo();
    EXPECT_TRUE(tri->deformedCopy);
    // The pointers themselves are equal, so nothing was copied: the snapshot must not free these
    // arrays and may not outlive the mesh that owns them.
    EXPECT_EQ(tri->indexes, setup->indexes);
    EXPECT_EQ(tri->silRemap, setup->silRemap);
    EXPECT_EQ(renderSystemLocal.frameCounters.generateMd5, 1);
    EXPECT_EQ(renderSystemLocal.frameCounters.modelCounter, 1) << "one deformed surface";
    EXPECT_EQ(renderSystemLocal.frameCounters.deformedIndexes, 6);

    // Identity joints on the next frame move the vertices in the same arrays.
    joints = IdentityJoints();
    // Assigning a new vector can replace its storage, so the entity's pointer has to be set again.
    entity.joints = joints.data();
    // Passing the last snapshot hands it over: from here on the returned pointer is the one to use
    // and delete.
    zkRenderModel* second = model->InstantiateDynamicModel(&entity, nullptr, first);
    ASSERT_EQ(second, first);
    // The same geometry record is kept, so tri stays valid and shows the new positions after each
    // later call.
    EXPECT_EQ(second->Surface(0)->geometry, tri);
    for (int v = 0; v < 4; v++) {
        ExpectVec3Near(tri->verts[v].xyz, OFFSET_POSITIONS[v], "offset position");
    }

    // Shader parameter 8 scales about the model origin; 0 leaves it alone.
    entity.materialParms[8] = 2.0f;
    // The result can be ignored because the same snapshot is filled again, as the call before has
    // shown.
    model->InstantiateDynamicModel(&entity, nullptr, second);
    for (int v = 0; v < 4; v++) {
        ExpectVec3Near(tri->verts[v].xyz, OFFSET_POSITIONS[v] * 2.0f, "scaled position");
    }
    // The largest x, y and z among the offset positions are each 1, though they come from
    // different vertices. Bounds left from the frame before would still end at 1 instead of 2.
    ExpectVec3Near(second->Bounds().max, zkVec3(1, 1, 1) * 2.0f, "snapshot bounds");
    // One delete is enough, since first and second are the same object.
    delete second;
}

TEST_F(Md5ModelTest, RefusesEntitiesWithoutMatchingJoints) {
    zkRenderModelMD5* model = Load();
    std::vector<zkJointMat> joints = IdentityJoints();
    renderEntity_t entity = Entity(joints);
    entity.joints = nullptr;
    zkRenderModel* cached = model->InstantiateDynamicModel(&entity, nullptr, nullptr);
    EXPECT_EQ(cached, nullptr);
    EXPECT_NE(Output().find("NULL joints on renderEntity for 'models/walker.md5mesh'"), std::string::npos);

    entity.joints = joints.data();
    // The array still holds three matrices; the count alone must be enough to refuse the entity.
    entity.numJoints = 2;
    cached = new zkRenderModelStatic;
    // The cached snapshot is deleted (the sanitizer reports a leak otherwise).
    EXPECT_EQ(model->InstantiateDynamicModel(&entity, nullptr, cached), nullptr);
    EXPECT_NE(Output().find("different number of joints than model for 'models/walker.md5mesh'"), std::string::npos);
    // A missing entity must also consume the snapshot it is given, as nothing here keeps a pointer
    // to delete it with.
    EXPECT_EQ(model->InstantiateDynamicModel(nullptr, nullptr, new zkRenderModelStatic), nullptr);
    // Refusals come before any skinning, so not one of the three calls may be counted.
    EXPECT_EQ(renderSystemLocal.frameCounters.generateMd5, 0);
}

TEST_F(Md5ModelTest, MeshesThatNeitherDrawNorShadowLeaveTheSnapshotAndReturn) {
    zkRenderModelMD5* model = Load();
    std::vector<zkJointMat> joints = IdentityJoints();
    renderEntity_t entity = Entity(joints);
    // The skin swaps the walker's one material for one that neither draws nor casts a shadow.
    entity.skinOverride = declManager->FindSkin("skins/hideBody");
    zkRenderModel* snapshot = model->InstantiateDynamicModel(&entity, nullptr, nullptr);
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot->NumSurfaces(), 0);
    // The surface number is kept in the model's mesh and not in the snapshot, so it describes the
    // latest call; -1 means the mesh drew into no surface.
    EXPECT_EQ(model->Mesh(0)->surfaceNum, -1);

    entity.skinOverride = nullptr;
    // The emptied snapshot is reused, so the surface must be added again to a model that already
    // exists.
    snapshot = model->InstantiateDynamicModel(&entity, nullptr, snapshot);
    ASSERT_EQ(snapshot->NumSurfaces(), 1);
    EXPECT_EQ(snapshot->Surface(0)->surfaceId, 0);
    EXPECT_EQ(snapshot->Surface(0)->material, Material("textures/drawn"));
    EXPECT_EQ(model->Mesh(0)->surfaceNum, 0);
    delete snapshot;
}

// A mesh may list no vertices at all: the file loads, and the mesh skins to
// an empty surface beside the others.
TEST_F(Md5ModelTest, MeshWithoutVerticesLoadsAndSkinsEmpty) {
    const std::string emptyMesh = "mesh {\n\tshader \"textures/drawn\"\n\tnumverts 0\n\tnumtris 0\n"
                                  "\tnumweights 0\n}\n";
    // The mesh count in the header must grow with the added block, because the loader reads as
    // many meshes as it announces.
    std::string text = Replace(MD5_TEST_MESH, "numMeshes 1", "numMeshes 2") + emptyMesh;
    AddFile("models/hollow.md5mesh", text);
    zkRenderModelMD5* model = Load("models/hollow.md5mesh");
    ASSERT_EQ(model->NumMeshes(), 2);
    EXPECT_EQ(model->Mesh(1)->NumVerts(), 0);
    // Bounds over no vertices have no sensible minimum or maximum, so merging them in must leave
    // the walker's own box unchanged.
    ExpectVec3Near(model->Bounds().max, zkVec3(5, 1, 10), "the empty mesh adds nothing to the bind-pose bounds");

    std::vector<zkJointMat> joints = WalkerBindPose();
    renderEntity_t entity = Entity(joints);
    zkRenderModel* snapshot = model->InstantiateDynamicModel(&entity, nullptr, nullptr);
    ASSERT_NE(snapshot, nullptr);
    // Unlike a hidden mesh, an empty one keeps its surface, so the numbering of the surfaces does
    // not shift.
    ASSERT_EQ(snapshot->NumSurfaces(), 2);
    EXPECT_EQ(snapshot->Surface(1)->geometry->numVerts, 0);
    EXPECT_EQ(snapshot->Surface(1)->geometry->numIndexes, 0);
    ASSERT_EQ(snapshot->Surface(0)->geometry->numVerts, 4);
    ExpectVec3Near(snapshot->Surface(0)->geometry->verts[2].xyz, BIND_POSITIONS[2], "the other mesh is skinned");
    const zkBounds& skinned = snapshot->Surface(0)->geometry->bounds;
    ExpectVec3Near(snapshot->Bounds().min, skinned.min, "the empty mesh adds nothing to the snapshot's bounds");
    ExpectVec3Near(snapshot->Bounds().max, skinned.max, "the empty mesh adds nothing to the snapshot's bounds");
    delete snapshot;
}

TEST_F(Md5ModelTest, SkeletonDrawingFollowsShowSkel) {
    zkRenderModelMD5* model = Load();
    std::vector<zkJointMat> joints = WalkerBindPose();
    renderEntity_t entity = Entity(joints);
    frameView_t view = View();

    struct showSkelCase_t {
        int showSkel;
        int surfaces;
        size_t lines;  // a line to each parent, three axes per joint
    };
    // Three joints give two lines to parents, as the root has none, and nine axes: 11 lines. Mode
    // 1 draws them beside the mesh, mode 2 in place of it.
    const showSkelCase_t cases[] = {{0, 1, 0}, {1, 1, 2 + 3 * 3}, {2, 0, 2 + 3 * 3}};
    for (const showSkelCase_t& c : cases) {
        SCOPED_TRACE(c.showSkel);
        sink.lines.clear();
        sink.boxes.clear();
        r_showSkel.SetInteger(c.showSkel);
        zkRenderModel* snapshot = model->InstantiateDynamicModel(&entity, &view, nullptr);
        ASSERT_NE(snapshot, nullptr);
        EXPECT_EQ(snapshot->NumSurfaces(), c.surfaces);
        EXPECT_EQ(sink.lines.size(), c.lines);
        EXPECT_EQ(sink.boxes.size(), c.lines > 0 ? 1u : 0u);
        delete snapshot;
    }
    // The knee's bone runs from the hip; its first axis is drawn red, 2 units long.
    r_showSkel.SetInteger(1);
    sink.lines.clear();
    // The lines are drawn during the call and recorded by value, so the snapshot can go at once.
    delete model->InstantiateDynamicModel(&entity, &view, nullptr);
    bool boneFound = false;
    for (const recordedLine_t& line : sink.lines) {
        // Red and green both at full strength tell the bone from the red axis. The end point then
        // picks the knee's bone from the two in the list.
        if (line.colour.y == 1.0f && line.colour.x == 1.0f && (line.end - zkVec3(5, 0, 10)).Length() < MD5_EPSILON) {
            ExpectVec3Near(line.start, zkVec3(0, 0, 10), "bone start");
            boneFound = true;
        }
    }
    EXPECT_TRUE(boneFound);

    // A view suppressed for the entity draws no skeleton with r_skipSuppress.
    r_skipSuppress.SetBool(true);
    // r_showSkel is still 1 here, so the empty list below is due to this match of view numbers.
    entity.suppressSurfaceInViewID = view.renderView.viewNumber;
    sink.lines.clear();
    delete model->InstantiateDynamicModel(&entity, &view, nullptr);
    EXPECT_TRUE(sink.lines.empty());
    // Set back by hand, because Md5Test::TearDown does not name this variable among those it
    // restores. The check above is one that does not stop the test, so this line is reached even
    // if it fails.
    r_skipSuppress.SetBool(false);
}

TEST_F(Md5ModelTest, JointQueries) {
    const zkRenderModelMD5* model = Load();
    // The joint is called "hip" in the file, so names are matched without regard to case.
    EXPECT_EQ(model->GetJointHandle("HIP"), 1);
    EXPECT_EQ(model->GetJointHandle("ankle"), -1);
    EXPECT_STREQ(model->GetJointName(2), "knee");
    // An index out of range on either side gives a printable placeholder and never a null pointer.
    EXPECT_STREQ(model->GetJointName(-1), "<invalid joint>");
    EXPECT_STREQ(model->GetJointName(3), "<invalid joint>");
}

TEST_F(Md5ModelTest, NearestJointIsTheHeaviestWeightOfTheFirstVertexInRange) {
    // Vertex 1 is split 0.2 / 0.5 / 0.3 over the three joints.
    std::string text = Replace(MD5_TEST_MESH, "vert 1 ( 1 0 ) 1 2", "vert 1 ( 1 0 ) 1 3");
    // Vertex 1 now takes weights 1 to 3, so the weights of vertices 2 and 3 move up one place,
    // from 3 to 4 and from 4 to 5.
    text = Replace(text, "vert 2 ( 1 1 ) 3 1", "vert 2 ( 1 1 ) 4 1");
    text = Replace(text, "vert 3 ( 0 1 ) 4 1", "vert 3 ( 0 1 ) 5 1");
    text = Replace(text, "numweights 5", "numweights 6");
    text = Replace(text, "weight 1 1 0.5", "weight 1 0 0.2");
    text = Replace(text, "weight 2 2 0.5", "weight 2 1 0.5");
    // Puts the 0.3 weight ahead of the walker's old weight 3. Weights count by their place in the
    // list, so the old line, now fifth, is the weight 4 that vertex 2 uses.
    text = Replace(text, "weight 3 2 1", "weight 3 2 0.3 ( 0 0 1 )\n\tweight 3 2 1");
    text = Replace(text, "weight 4 1 1", "weight 5 1 1");
    AddFile("models/split.md5mesh", text);
    zkRenderModelMD5* model = Load("models/split.md5mesh");
    std::vector<zkJointMat> joints = IdentityJoints();
    renderEntity_t entity = Entity(joints);
    // The snapshot is not needed, but making it sets the mesh's surface number, by which
    // NearestJoint finds the mesh.
    delete model->InstantiateDynamicModel(&entity, nullptr, nullptr);

    struct nearestCase_t {
        int a, b, c;
        int joint;
    };
    // Vertices are tried in the order a, b, c, and those outside 0 to 3 are skipped: -1 and 9 fall
    // away, so vertex 1 answers. When all three fall away, as with -1, 4 and 99, the result is
    // joint 0.
    const nearestCase_t cases[] = {
        {1, 0, 0, 1},     // 0.2, 0.5, 0.3: the 0.5 weight's joint
        {-1, 9, 1, 1},    // the first vertex in range is the third
        {2, 1, 0, 2},     // vertex 2's only weight
        {-1, 4, 99, 0},   // none in range
    };
    for (const nearestCase_t& c : cases) {
        EXPECT_EQ(model->NearestJoint(0, c.a, c.b, c.c), c.joint) << c.a << " " << c.b << " " << c.c;
    }
    EXPECT_EQ(model->NearestJoint(1, 1, 1, 1), 0);  // no mesh drew into surface 1
    // For a model of one mesh, surface 1 is still answered with joint 0, but 2 is beyond the
    // accepted range and throws.
    EXPECT_THROW(model->NearestJoint(2, 1, 1, 1), zkException);
}

TEST_F(Md5ModelTest, EvenWeightsGoToTheEarlierJoint) {
    zkRenderModelMD5* model = Load();
    std::vector<zkJointMat> joints = IdentityJoints();
    renderEntity_t entity = Entity(joints);
    delete model->InstantiateDynamicModel(&entity, nullptr, nullptr);
    // Vertex 1 is split 0.5 to 0.5 between hip and knee. A later weight must be strictly heavier
    // to win, so the hip, listed first, stays.
    EXPECT_EQ(model->NearestJoint(0, 1, 0, 0), 1);
}

TEST_F(Md5ModelTest, PrintAndListDescribeTheMeshes) {
    const zkRenderModelMD5* model = Load();
    TestHost().common.Clear();
    model->Print();
    const std::string printed = Output();
    // The columns are compared with their padding: mesh 0 with 4 vertices, 2 triangles and 5
    // weights, then its material.
    EXPECT_NE(printed.find(" 0:     4     2       5 textures/drawn\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("   3 joints.\n"), std::string::npos);
    // Cleared again so that the text searched next comes from List and not from Print.
    TestHost().common.Clear();
    model->List();
    EXPECT_NE(Output().find("   1    4    2 models/walker.md5mesh(MD5)\n"), std::string::npos) << Output();
    // A lower bound of 152 bytes, not an exact size, so the model's own layout may change without
    // breaking the test.
    EXPECT_GT(model->Memory(), 5 * 24 + 4 * 8);
}

}  // namespace
