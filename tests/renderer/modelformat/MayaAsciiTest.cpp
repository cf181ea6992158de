/*
 * Feeds Maya ASCII scene text to the loader and checks the model it builds, or the warning it
 * gives when it refuses the scene. Most tests write a scene to one fixed path through the
 * fixture's loading helper and hold the result in an owning pointer that frees it. Expected
 * coordinates are the stored ones: a file position (x, y, z) becomes (x, -z, y), and a face's
 * second and third corners trade places. Warnings collect in the test host across loads, so a test
 * that counts them after several loads clears them before each one. The last two tests repeat the
 * material and transform rules on chains of 20000 nodes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "renderer/model/MayaAscii.h"
#include "tests/renderer/modelformat/ModelFormatFixture.h"

namespace {

// Lets a unique_ptr release a model through the loader's own free function instead of delete.
// unique_ptr skips the deleter when it holds null, so a refused scene needs no special handling.
struct ModelDeleter {
    void operator()(maModel_t* model) const { FreeMayaAsciiModel(model); }
};
using ModelPtr = std::unique_ptr<maModel_t, ModelDeleter>;

class MayaAsciiTest : public ModelFormatTest {
protected:
    // Every call uses the same path, so a test that loads several scenes in turn depends on each
    // load seeing the newest text. The result is null when the scene is refused, so callers check
    // it before they look inside.
    ModelPtr Load(const std::string& text, long long timestamp = 5) {
        AddFile("models/scene.ma", text, timestamp);
        return ModelPtr(LoadMayaAsciiModel("models/scene.ma"));
    }
};

// A mesh node "m" with three vertices and edges (0,1) (1,2) (0,2), then
// `extra` attributes and one face attribute holding `faces`.
std::string MeshText(const std::string& faces, const std::string& extra = "", int faceCount = 1) {
    // The order matters: `extra` goes before .fc because attributes after .fc are not read.
    // `faceCount` is only the number declared with -s and is not derived from `faces`, so a caller
    // can make the two disagree, for example two declared faces with one f entry.
    return "createNode mesh -n \"m\";\n"
           "\tsetAttr -s 3 \".vt[0:2]\" 1 2 3  4 5 6  7 8 9;\n"
           "\tsetAttr -s 3 \".ed[0:2]\" 0 1 0  1 2 0  0 2 0;\n" +
           extra + "\tsetAttr -s " + std::to_string(faceCount) + " \".fc[0]\" -type \"polyFaces\"\n\t\t" + faces +
           ";\n";
}

// The tolerance is absolute. Near 20000, where the long transform chain ends, neighbouring floats
// lie about 0.002 apart, so 1e-5 accepts only the exact value there.
void ExpectVec(const zkVec3& v, float x, float y, float z, const char* what) {
    EXPECT_NEAR(v.x, x, 1e-5f) << what;
    EXPECT_NEAR(v.y, y, 1e-5f) << what;
    EXPECT_NEAR(v.z, z, 1e-5f) << what;
}

// Edge -3 means edge 2 walked backwards, since -(-3) - 1 = 2. Edge 2 is (0,2), so its walk starts
// at vertex 2, and the three edges give the corners 0, 1, 2 before the swap. The .vt[1] line
// placed after .fc would turn vertex 1 into (9, -9, 9) if it were read.
TEST_F(MayaAsciiTest, MeshAttributesAreConvertedToZUp) {
    const std::string text = "//Maya ASCII scene\nrequires maya \"8.5\";\n" +
                             MeshText("f 3 0 1 -3\n\t\tmu 0 3 0 1 2\n\t\tfc 3 0 0 0",
                                      "\tsetAttr -s 3 \".uvst[0].uvsp[0:2]\" -type \"float2\" 0.25 0.75 0 0 1 1;\n"
                                      "\tsetAttr -s 1 \".clr[0]\" 1 0.5 0 1;\n") +
                             "\tsetAttr \".vt[1]\" 9 9 9;\n";
    ModelPtr model = Load(text, 77);
    // The message prints the first warning, if there is one, so a refused scene shows its reason.
    // The empty check keeps the index valid.
    ASSERT_NE(model, nullptr) << (TestHost().common.warnings.empty() ? "" : TestHost().common.warnings[0]);
    EXPECT_EQ(model->timeStamp, 77);
    ASSERT_EQ(model->objects.Num(), 1);
    const maMesh_t* mesh = model->objects[0];
    EXPECT_STREQ(mesh->name, "m");
    EXPECT_EQ(mesh->materialId, -1);
    EXPECT_EQ(mesh->transform, nullptr);
    ASSERT_EQ(mesh->numVertexes, 3);
    ExpectVec(mesh->vertexes[0], 1, -3, 2, "a vertex 1 2 3 is stored as (1, -3, 2)");
    ExpectVec(mesh->vertexes[1], 4, -6, 5, "attributes after .fc are not read");
    ASSERT_EQ(mesh->numTVertexes, 3);
    EXPECT_FLOAT_EQ(mesh->tvertexes[0].x, 0.25f);
    // The file gives v as 0.75, and 1 - 0.75 = 0.25. The u value above happens to be 0.25 as well,
    // but it is stored unchanged.
    EXPECT_FLOAT_EQ(mesh->tvertexes[0].y, 0.25f) << "v is flipped";
    ASSERT_EQ(mesh->numColors, 1);
    EXPECT_EQ(mesh->colors[0], 255);
    // 0.5 * 255 is 127.5, and the fraction is dropped rather than rounded up to 128.
    EXPECT_EQ(mesh->colors[1], 127);
    EXPECT_EQ(mesh->colors[2], 0);
    ASSERT_EQ(mesh->numFaces, 1);
    const maFace_t& face = mesh->faces[0];
    EXPECT_EQ(face.edgeNum[2], -3) << "edges keep the file order";
    EXPECT_EQ(face.vertexNum[0], 0);
    EXPECT_EQ(face.vertexNum[1], 2) << "(0, 1, 2) from the edges, then corners 1 and 2 swap";
    EXPECT_EQ(face.vertexNum[2], 1);
    // Texture corners are swapped together with the vertex corners. The file lists 0 1 2, so slot
    // 1 holds 2, and each corner keeps its own coordinate.
    EXPECT_EQ(face.tVertexNum[1], 2);
    EXPECT_EQ(face.colorNum[2], 0);
    EXPECT_TRUE(TestHost().common.warnings.empty());
}

// The scene also shows that .S is accepted in upper case and that an attribute such as .v does not
// stop the load. The node "rot" has no mesh below it and serves only to inspect how three
// different angles are stored.
TEST_F(MayaAsciiTest, TransformChainsScaleRotateAndTranslateInOrder) {
    const std::string text =
        "createNode transform -n \"parent\";\n"
        "\tsetAttr \".t\" -type \"double3\" 0 0 10 ;\n"
        "createNode transform -n \"child\" -p \"parent\";\n"
        "\tsetAttr -k off \".v\";\n"
        "\tsetAttr \".S\" -type \"double3\" 2 2 2 ;\n"
        "\tsetAttr \".r\" -type \"double3\" 0 0 90 ;\n"
        "createNode transform -n \"rot\";\n"
        "\tsetAttr \".r\" -type \"double3\" 10 20 30 ;\n"
        "createNode mesh -n \"mShape\" -p \"child\";\n"
        "\tsetAttr -s 1 \".vt[0]\" 1 0 0;\n";
    ModelPtr model = Load(text);
    ASSERT_NE(model, nullptr);
    maTransform_t** rot = nullptr;
    // The table hands back a pointer to its stored pointer, hence the double indirection. The
    // lookup is asserted because the next line dereferences the result.
    ASSERT_TRUE(model->transformTable.Get("rot", &rot));
    ExpectVec((*rot)->rotate, 10, 30, 20, "a rotation 10 20 30 is stored as (10, 30, 20)");
    ExpectVec((*rot)->scale, 1, 1, 1, "default scale");
    maTransform_t** parent = nullptr;
    ASSERT_TRUE(model->transformTable.Get("parent", &parent));
    ExpectVec((*parent)->translate, 0, -10, 0, "a translation is stored like a vertex");
    const maMesh_t* mesh = model->objects[0];
    ASSERT_NE(mesh->transform, nullptr);
    EXPECT_EQ(mesh->transform->parent, *parent);
    // Child: scale by 2, then 90 degrees about (stored) y, then the parent's move.
    ExpectVec(mesh->vertexes[0], 0, -10, 2, "scale, rotations, translation, child first");
}

// The walk starts at the node a mesh is connected to and follows the links upstream: lambert2SG,
// lambert2, file1. For cShape it enters the pair loopA and loopB, which feed each other, so a walk
// with no stop for repeated nodes would never return.
TEST_F(MayaAsciiTest, MaterialsComeFromTheFileNodeUpstreamOfTheShadingGroup) {
    const std::string text =
        "createNode lambert -n \"lambert2\";\n"
        "createNode shadingEngine -n \"lambert2SG\";\n"
        "createNode file -n \"file1\";\n"
        "\tsetAttr \".ftn\" -type \"string\" \"/test/textures/wall.tga\";\n"
        "createNode mesh -n \"aShape\";\n"
        "createNode mesh -n \"bShape\";\n"
        "createNode mesh -n \"cShape\";\n"
        "createNode shadingEngine -n \"bareSG\";\n"
        "createNode phong -n \"loopA\";\n"
        "createNode blinn -n \"loopB\";\n"
        "connectAttr \"file1.oc\" \"lambert2.c\";\n"
        "connectAttr \"lambert2.oc\" \"lambert2SG.ss\";\n"
        "connectAttr \"aShape.iog\" \"lambert2SG.dsm\" -na;\n"
        "connectAttr \"bShape.iog\" \"lambert2SG.dsm\" -na;\n"
        "connectAttr \"loopA.oc\" \"loopB.c\";\n"
        "connectAttr \"loopB.oc\" \"loopA.c\";\n"
        "connectAttr \"cShape.iog\" \"loopA.dsm\";\n"
        "select -ne :initialShadingGroup;\n";
    ModelPtr model = Load(text);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->objects.Num(), 3);
    EXPECT_STREQ(model->objects[0]->materialName, "lambert2SG");
    EXPECT_EQ(model->objects[0]->materialId, 0);
    EXPECT_EQ(model->objects[1]->materialId, 1) << "every mesh gets its own record";
    ASSERT_EQ(model->materials.Num(), 2);
    // The leading "/test/" of the path in the scene is gone, and the part from "textures" on is
    // kept with its extension.
    EXPECT_STREQ(model->materials[0]->name, "textures/wall.tga");
    EXPECT_EQ(model->materials[0]->uTiling, 0.0f);
    EXPECT_EQ(model->objects[2]->materialId, -1) << "child links that loop end the walk without a file";
}

// The third number of an edge is its flag, and here only edge 1, joining vertices 1 and 2, has it
// set. The first face takes normals 0, 1 and 2. The second face reuses those of vertices 1 and 2
// and takes only normal 3 from the list, so four normals serve six corners.
TEST_F(MayaAsciiTest, CornersOnFlaggedEdgesShareEarlierNormals) {
    const std::string text =
        "createNode mesh -n \"m\";\n"
        "\tsetAttr -s 4 \".vt[0:3]\" 0 0 0 1 0 0 0 1 0 1 1 0;\n"
        "\tsetAttr -s 5 \".ed[0:4]\" 0 1 0  1 2 1  2 0 0  1 3 0  3 2 0;\n"
        "\tsetAttr -s 4 \".n[0:3]\" -type \"float3\" 1 0 0  0 1 0  0 0 1  1 1 0;\n"
        "\tsetAttr -s 2 \".fc[0:1]\" -type \"polyFaces\" f 3 0 1 2 f 3 -2 3 4;\n";
    ModelPtr model = Load(text);
    ASSERT_NE(model, nullptr);
    const maMesh_t* mesh = model->objects[0];
    EXPECT_EQ(mesh->nextNormal, 4);
    const maFace_t& second = mesh->faces[1];
    // Edges -2, 3 and 4 start at vertices 2, 1 and 3. After corners 1 and 2 trade places the order
    // is 2, 3, 1, and the normals checked below follow that same order.
    EXPECT_EQ(second.vertexNum[0], 2);
    EXPECT_EQ(second.vertexNum[2], 1);
    // The file's normal (1, 1, 0) is converted to (1, 0, 1), whose length is the square root of 2,
    // so each nonzero part becomes sqrt(0.5) once it is scaled to unit length.
    const float half = std::sqrt(0.5f);
    ExpectVec(second.vertexNormals[0], 0, -1, 0, "vertex 2 on the flagged edge: normal 2 of the first face");
    ExpectVec(second.vertexNormals[1], half, 0, half, "vertex 3 takes the next normal of the list");
    ExpectVec(second.vertexNormals[2], 0, 0, 1, "vertex 1 on the flagged edge: normal 1");
    ExpectVec(mesh->faces[0].vertexNormals[0], 1, 0, 0, "normals are converted and unit length");
}

TEST_F(MayaAsciiTest, QuietCasesAndVerboseLines) {
    // Statements that create no node still give a model, an empty one. Null is kept for scenes
    // that are refused and files that cannot be read.
    ModelPtr model = Load("requires maya \"8.5\";\nfileInfo \"x\" \"y\";\n");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->objects.Num(), 0);
    EXPECT_EQ(model->materials.Num(), 0);

    model = Load(MeshText("f 3 0 1 2", "\tsetAttr -s 2 \".uvst[0].uvsn\" -type \"string\" \"map1\";\n"));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->objects[0]->numTVertexes, 0) << "an attribute naming uvsn stores nothing";

    // Declares two faces but supplies one f entry. Too few entries is accepted, while too many is
    // refused in the malformed cases.
    model = Load(MeshText("f 3 0 1 2", "", 2));
    ASSERT_NE(model, nullptr);
    const maFace_t& missing = model->objects[0]->faces[1];
    EXPECT_EQ(missing.colorNum[0], -1) << "a face the count declares but no f line gives has no colours";
    EXPECT_EQ(missing.vertexNum[1], 0) << "and reads as zeros, not as whatever the heap held";

    EXPECT_EQ(LoadMayaAsciiModel("models/missing.ma"), nullptr);
    EXPECT_TRUE(TestHost().common.warnings.empty()) << "a file that cannot be read gives no message";

    std::string text = MeshText("f 3 0 1 2");
    // The first semicolon ends the createNode line, so this edit turns the mesh into a child of
    // "t". It has to come before the transform is put in front, or the first semicolon would
    // belong to the transform instead.
    text.replace(text.find(';'), 1, " -p \"t\";");
    text = "createNode transform -n \"t\";\n" + text;
    // Parses the text directly, without the fixture's file, because the verbose flag is passed
    // here. The raw pointer has no owner, so it is freed by hand; the printed lines stay in the
    // test host and can be read afterwards.
    maModel_t* verbose = ParseMayaAscii(text.c_str(), "v.ma", true);
    FreeMayaAsciiModel(verbose);
    const std::string output = TestHost().common.Output();
    EXPECT_NE(output.find("MESH m - parent t\n\tverts:3\n\tfaces:1\n"), std::string::npos) << output;
    // Freeing null must be harmless; reaching the end of the test is the check.
    FreeMayaAsciiModel(nullptr);
}

TEST_F(MayaAsciiTest, MalformedScenesAreRefusedWithAWarning) {
    // `message` need only occur somewhere in the warning, so the text around it can change without
    // breaking a case. `what` names the case when a check fails.
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    // Gives the mesh three texture coordinates, so that a case about corner counts, order or one
    // bad index is not refused merely for having no coordinates at all.
    const std::string uvs = "\tsetAttr -s 3 \".uvst[0].uvsp[0:2]\" 0 0 1 0 0 1;\n";
    // Each scene is meant to break one rule, so its message shows which check fired. Example: the
    // mesh has edges 0 to 2, so 5 is past the end, and -2000000000 decodes to edge 1999999999.
    // With the single edge (0, 9), entry -1 starts at vertex 9 although only vertex 0 exists. A
    // new case should be valid in all other respects, or an earlier check may answer first.
    const Case cases[] = {
        {"a four-sided face", MeshText("f 4 0 1 2 0"), "Face is not a triangle."},
        {"texture coordinates of two corners", MeshText("f 3 0 1 2 mf 2 0 1", uvs), "Invalid texture coordinates."},
        {"colours of two corners", MeshText("f 3 0 1 2 fc 2 0 0"), "Invalid vertex color."},
        {"fewer normals than corners", MeshText("f 3 0 1 2", "\tsetAttr -s 2 \".n[0:1]\" 1 0 0 0 1 0;\n"),
         "Invalid Normals Index."},
        {"a connection without an attribute", "connectAttr \"nodot\" \"a.b\";\n", "Invalid Connect Attribute."},
        {"a translation without double3", "createNode transform -n \"t\";\n\tsetAttr \".t\" 1 2 3;\n",
         "Invalid Vec3"},
        {"a value that is no number", MeshText("f 3 0 1 2", "\tsetAttr -s 1 \".n[0]\" 1 x 0;\n"), "x"},
        // The rest are refused so that nothing is written or read outside an array.
        {"a range past the -s count", "createNode mesh -n \"m\";\n\tsetAttr -s 2 \".vt[0:2]\" 1 2 3 4 5 6 7 8 9;\n",
         "Index out of range."},
        {"a later range past the first count",
         "createNode mesh -n \"m\";\n\tsetAttr -s 1 \".ed[0]\" 0 0 0;\n\tsetAttr \".ed[1]\" 0 0 0;\n",
         "Index out of range."},
        {"more f lines than faces", MeshText("f 3 0 1 2 f 3 0 1 2"), "Index out of range."},
        {"mu before the first f", MeshText("mu 0 3 0 1 2 f 3 0 1 2", uvs), "before any face"},
        {"mf before the first f", MeshText("mf 3 0 1 2 f 3 0 1 2", uvs), "before any face"},
        {"fc before the first f", MeshText("fc 3 0 0 0 f 3 0 1 2"), "before any face"},
        {"an edge index past the edges", MeshText("f 3 0 1 5"), "Invalid edge index."},
        {"a reversed edge index past the edges", MeshText("f 3 0 1 -2000000000"), "Invalid edge index."},
        {"an edge naming a vertex that does not exist",
         "createNode mesh -n \"m\";\n\tsetAttr -s 1 \".vt[0]\" 0 0 0;\n\tsetAttr -s 1 \".ed[0]\" 0 9 0;\n"
         "\tsetAttr -s 1 \".fc[0]\" f 3 0 -1 0;\n",
         "Invalid vertex index."},
        {"an edge vertex too large for an int",
         "createNode mesh -n \"m\";\n\tsetAttr -s 1 \".vt[0]\" 0 0 0;\n\tsetAttr -s 1 \".ed[0]\" 0 1e30 0;\n"
         "\tsetAttr -s 1 \".fc[0]\" f 3 0 -1 0;\n",
         "Invalid vertex index."},
        {"a colour index past the colours", MeshText("f 3 0 1 2 fc 3 0 -1 7"), "Index out of range."},
        {"a negative colour index other than none", MeshText("f 3 0 1 2 fc 3 -2 0 0"), "Index out of range."},
        {"texture coordinates without any", MeshText("f 3 0 1 2 mu 0 3 0 1 2"), "Index out of range."},
        {"a texture coordinate index past them", MeshText("f 3 0 1 2 mu 0 3 0 1 3", uvs), "Index out of range."},
        {"a count beyond what the text holds", "createNode mesh -n \"m\";\n\tsetAttr -s 999999999 \".vt[0]\" 0 0 0;\n",
         "Invalid count."},
        {"a negative count", "createNode mesh -n \"m\";\n\tsetAttr -s -4 \".vt[0]\" 0 0 0;\n", "Invalid count."},
        {"more vertex offsets than their count",
         "createNode mesh -n \"m\";\n\tsetAttr -s 3 \".vt[0:2]\" 0 0 0 0 0 0 0 0 0;\n"
         "\tsetAttr \".pt[0:1]\" 0 0 0 0 0 0;\n",
         "Index out of range."},
        {"a vertex offset for a vertex that does not exist",
         "createNode mesh -n \"m\";\n\tsetAttr -s 3 \".vt[0:2]\" 0 0 0 0 0 0 0 0 0;\n"
         "\tsetAttr \".pt[7]\" -type \"float3\" 1 1 1;\n",
         "Invalid vertex offset index."},
    };
    for (const Case& c : cases) {
        // Drops the warnings of the previous case; without this the count of exactly one below
        // would fail from the second case on.
        TestHost().common.Clear();
        EXPECT_EQ(Load(c.text), nullptr) << c.what;
        // Asserted rather than expected because the next line reads element 0. A failure here ends
        // the whole test, so later cases do not run.
        ASSERT_EQ(TestHost().common.warnings.size(), 1u) << c.what;
        const std::string& warning = TestHost().common.warnings[0];
        EXPECT_NE(warning.find(c.message), std::string::npos) << c.what << ": " << warning;
        EXPECT_NE(warning.find("models/scene.ma"), std::string::npos) << c.what << ": " << warning;
    }
}

// Each array may claim most of the text, but all of them together may not
// declare more entries than the text has bytes: many mesh nodes that each
// claim half the file are refused instead of holding memory that grows with
// the square of its size; arrays that fit the text together still load.
TEST_F(MayaAsciiTest, ArraysTogetherMayNotClaimMoreEntriesThanTheText) {
    // Each mesh claims `claimed` vertices but writes only one, so the text stays short however
    // large the claim is.
    const auto meshes = [](int count, int claimed) {
        std::string text;
        for (int i = 0; i < count; i++) {
            text += "createNode mesh -n \"m" + std::to_string(i) + "\";\n\tsetAttr -s " + std::to_string(claimed) +
                    " \".vt[0]\" 0 0 0;\n";
        }
        return text;
    };
    // Measured with a five-digit claim: 18190 bytes, so half is 9095. The scene loaded next has
    // four-digit claims and is 17890 bytes long. One claim of 9095 fits in that, but two make
    // 18190 and already exceed it.
    const int length = static_cast<int>(meshes(300, 10000).size());
    TestHost().common.Clear();
    EXPECT_EQ(Load(meshes(300, length / 2)), nullptr);
    ASSERT_EQ(TestHost().common.warnings.size(), 1u);
    EXPECT_NE(TestHost().common.warnings[0].find("Invalid count."), std::string::npos);

    TestHost().common.Clear();
    // Three claims of 10 make 30 entries against 168 bytes of text. The claimed size is kept, so
    // each mesh has 10 vertices although only one was written.
    ModelPtr fitting = Load(meshes(3, 10));
    ASSERT_NE(fitting, nullptr);
    ASSERT_EQ(fitting->objects.Num(), 3);
    EXPECT_EQ(fitting->objects[2]->numVertexes, 10);
}

// A parent name is resolved to whichever node holds it when the mesh is read. The first mesh
// therefore stays with the earlier "t", and replacing the name must not change or destroy a
// transform that a mesh still uses.
TEST_F(MayaAsciiTest, VertexOffsetsMoveTheirVertexAndLaterNodesReplaceNames) {
    const std::string text =
        "createNode transform -n \"t\";\n"
        "\tsetAttr \".t\" -type \"double3\" 1 0 0 ;\n"
        "createNode mesh -n \"first\" -p \"t\";\n"
        "\tsetAttr -s 2 \".vt[0:1]\" 0 0 0 0 0 0;\n"
        "\tsetAttr -s 2 \".pt\";\n"
        "\tsetAttr \".pt[1]\" -type \"float3\" 0 0 5;\n"
        "createNode transform -n \"t\";\n"
        "\tsetAttr \".t\" -type \"double3\" 2 0 0 ;\n"
        "createNode mesh -n \"second\" -p \"t\";\n"
        "\tsetAttr -s 1 \".vt[0]\" 0 0 0;\n";
    ModelPtr model = Load(text);
    ASSERT_NE(model, nullptr);
    const maMesh_t* first = model->objects[0];
    // Two offsets are declared but one is given, so the count read is 1. It fills slot 0 and
    // carries its target vertex, 1, because its place in the array does not say which vertex it
    // moves.
    EXPECT_EQ(first->vertexOffsetsRead, 1);
    EXPECT_EQ(first->vertexOffsets[0].vertexIndex, 1);
    ExpectVec(first->vertexes[1], 1, -5, 0, "the offset is converted and added, then the transform");
    // The offset (0, 0, 5) is converted to (0, -5, 0) and added to the vertex at the origin, and
    // the transform then adds (1, 0, 0).
    ExpectVec(first->vertexes[0], 1, 0, 0, "the first mesh keeps the first transform of that name");
    ExpectVec(model->objects[1]->vertexes[0], 2, 0, 0, "the second mesh gets the one that replaced it");
    EXPECT_EQ(model->transformTable.Num(), 1);
}

}  // namespace

// Scenes of many nodes that hang off one another: each mesh connected to
// its own shading group, each group the child of the next up to the one
// file node, and each transform the child of the one before. What every mesh
// ends with is what a short scene gives it; reading them takes time that
// grows with the number of nodes, not with its square.
class MayaAsciiLargeSceneTest : public MayaAsciiTest {
protected:
    // Large enough for quadratic work to show: walking every chain from scratch would take about
    // 200 million steps. No time is checked, so such a slowdown appears as a slow run and not as a
    // failure.
    static constexpr int NODES = 20000;
    // The quotes are part of the result, so it fits after -n or -p but not inside a connectAttr
    // argument, where the attribute has to come before the closing quote.
    static std::string Name(const char* prefix, int i) { return "\"" + std::string(prefix) + std::to_string(i) + "\""; }
};

TEST_F(MayaAsciiLargeSceneTest, ShadingGroupsAlongOneChainEachGiveTheFileOfItsEnd) {
    std::string text = "createNode file -n \"tex\";\n\tsetAttr \".ftn\" -type \"string\" \"/test/textures/far\";\n";
    for (int i = 0; i < NODES; i++) {
        text += "createNode lambert -n " + Name("l", i) + ";\ncreateNode mesh -n " + Name("m", i) + ";\n";
    }
    text += "createNode mesh -n \"m0\";\n";  // a second mesh of a name: connections go to the first
    // Links l0 to l1, l1 to l2 and so on, stopping one short of the end because the last group is
    // fed by the file node. From l0 the walk passes through all 20000 groups before it reaches
    // "tex".
    for (int i = 0; i + 1 < NODES; i++) {
        text += "connectAttr \"l" + std::to_string(i + 1) + ".oc\" \"l" + std::to_string(i) + ".c\";\n";
    }
    text += "connectAttr \"tex.oc\" \"l" + std::to_string(NODES - 1) + ".c\";\n";
    for (int i = NODES - 1; i >= 0; i--) {
        text += "connectAttr \"m" + std::to_string(i) + ".iog\" \"l" + std::to_string(i) + ".dsm\";\n";
    }
    ModelPtr model = Load(text);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->objects.Num(), NODES + 1);
    // One record for each connected mesh, even though all of them name the same texture. The extra
    // "m0" adds an object but no record.
    ASSERT_EQ(model->materials.Num(), NODES);
    for (int i : {0, NODES / 2, NODES - 1}) {
        EXPECT_STREQ(model->objects[i]->materialName, ("l" + std::to_string(i)).c_str());
        // Stops the test before a materialId of -1 could be used as an index on the next line.
        ASSERT_GE(model->objects[i]->materialId, 0) << i;
        EXPECT_STREQ(model->materials[model->objects[i]->materialId]->name, "textures/far") << i;
    }
    EXPECT_EQ(model->objects[NODES]->materialId, -1) << "the later mesh of a used name is not connected";
}

TEST_F(MayaAsciiLargeSceneTest, MeshesAlongOneTransformChainMoveByAllTransformsAbove) {
    std::string text;
    // Each transform moves by 1 along x and hangs off the one before it, so mesh i, whose vertex
    // is at the origin, ends at x = i + 1. Parents are written before their children, so every -p
    // names a node already read.
    for (int i = 0; i < NODES; i++) {
        text += "createNode transform -n " + Name("t", i) + (i > 0 ? " -p " + Name("t", i - 1) : "") + ";\n" +
                "\tsetAttr \".t\" -type \"double3\" 1 0 0 ;\n" + "createNode mesh -n " + Name("m", i) +
                " -p " + Name("t", i) + ";\n" + "\tsetAttr -s 1 \".vt[0]\" 0 0 0;\n";
    }
    // Taken before the last mesh is appended, so its claim is about half of the final text. The
    // other meshes claim one vertex each, which leaves the total below the limit on all arrays
    // together.
    const int many = static_cast<int>(text.size()) / 2;
    text += "createNode mesh -n \"deep\" -p " + Name("t", NODES - 1) + ";\n\tsetAttr -s " + std::to_string(many) +
            " \".vt[0]\" 0 0 1;\n";
    ModelPtr model = Load(text);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(model->objects.Num(), NODES + 1);
    for (int i : {0, NODES / 2, NODES - 1}) {
        ExpectVec(model->objects[i]->vertexes[0], static_cast<float>(i + 1), 0, 0, "one move per transform above");
    }
    const maMesh_t* deep = model->objects[NODES];
    // The deepest mesh has well over a million vertices below 20000 transforms. Taking each vertex
    // up the chain one transform at a time would multiply those two numbers.
    ASSERT_EQ(deep->numVertexes, many);
    ExpectVec(deep->vertexes[0], NODES, -1, 0, "a given vertex of the deepest mesh");
    // Vertices that are declared but not written start at zero and are still transformed, so this
    // one ends at the sum of all the moves.
    ExpectVec(deep->vertexes[many - 1], NODES, 0, 0, "a vertex declared but never given");
}
