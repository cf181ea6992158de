// The ASE reader: a hand-written file with every per-corner list, the
// tokeniser's rules, and a table of malformed texts that must be refused
// without writing past an array.

#include <gtest/gtest.h>

#include <string>

#include "baselib/core/Exception.h"
#include "renderer/model/ModelAse.h"
#include "tests/renderer/model/ModelFixture.h"
#include "tests/support/TestEnvironment.h"

namespace {

std::string ReadFixture(const std::string& name) {
    return testenvironment::ReadTestData("models/" + name);
}

// Frees the parsed model at the end of a test.
struct ParsedAse {
    explicit ParsedAse(aseModel_t* model) : model(model) {}
    ~ParsedAse() { FreeAseModel(model); }
    ParsedAse(const ParsedAse&) = delete;
    ParsedAse& operator=(const ParsedAse&) = delete;
    aseModel_t* operator->() const { return model; }
    aseModel_t* model;
};

// A one-face mesh with the given lists spliced into its *MESH block.
std::string MeshText(const std::string& lists) {
    return "*GEOMOBJECT {\n *MESH {\n  *MESH_NUMVERTEX 3\n  *MESH_NUMFACES 1\n"
           "  *MESH_VERTEX_LIST {\n   *MESH_VERTEX 0 0 0 0\n   *MESH_VERTEX 1 1 0 0\n   *MESH_VERTEX 2 0 1 0\n  }\n"
           "  *MESH_FACE_LIST {\n   *MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1 BC: 1 CA: 1\n  }\n" +
           lists + " }\n}\n";
}

class AseReader : public ModelTest {};

TEST_F(AseReader, HandWrittenFileKeepsCornersColoursNormalsAndMaterial) {
    const std::string text = ReadFixture("corners.ase");
    ASSERT_FALSE(text.empty());
    AddFile("models/corners.ase", text, 1234);
    ParsedAse ase(LoadAseModel("models/corners.ase"));
    ASSERT_NE(ase.model, nullptr);
    EXPECT_EQ(ase->timeStamp, 1234);

    ASSERT_EQ(ase->materials.Num(), 1);
    const aseMaterial_t* material = ase->materials[0];
    EXPECT_STREQ(material->name, "textures/base/stone.tga");
    EXPECT_FLOAT_EQ(material->uOffset, 0.25f);
    EXPECT_FLOAT_EQ(material->vOffset, -0.5f);
    EXPECT_FLOAT_EQ(material->uTiling, 2.0f);
    EXPECT_FLOAT_EQ(material->vTiling, 3.0f);

    ASSERT_EQ(ase->objects.Num(), 1);
    const aseObject_t* object = ase->objects[0];
    EXPECT_STREQ(object->name, "\"Box01\"");
    EXPECT_EQ(object->materialRef, 0);
    const aseMesh_t& mesh = object->mesh;
    EXPECT_EQ(mesh.transform[3], zkVec3(10, 20, 30));
    ASSERT_EQ(mesh.numFaces, 1);
    const aseFace_t& face = mesh.faces[0];
    // Corners A, B, C = 4, 5, 6 are kept as (A, C, B); texture corners likewise.
    EXPECT_EQ(face.vertexNum[0], 4);
    EXPECT_EQ(face.vertexNum[1], 6);
    EXPECT_EQ(face.vertexNum[2], 5);
    EXPECT_EQ(face.tVertexNum[0], 7);
    EXPECT_EQ(face.tVertexNum[1], 9);
    EXPECT_EQ(face.tVertexNum[2], 8);
    EXPECT_EQ(mesh.tvertexes[7], zkVec2(0.25f, 0.25f));
    // Colour face 1, 2, 3: slot 0 gets colour 1, slot 1 colour 3, slot 2 colour 2; 0.5 is 127, alpha opaque.
    const uint8_t expected[3][4] = {{255, 127, 0, 255}, {127, 0, 255, 255}, {0, 255, 127, 255}};
    for (int slot = 0; slot < 3; slot++) {
        for (int channel = 0; channel < 4; channel++) {
            EXPECT_EQ(face.vertexColors[slot][channel], expected[slot][channel]) << slot << " " << channel;
        }
    }
    EXPECT_TRUE(mesh.colorsParsed);
    EXPECT_TRUE(mesh.normalsParsed);
    // Normals are turned by the rotation rows and scaled to unit length; a zero normal stays zero.
    EXPECT_EQ(face.faceNormal, zkVec3(0, 0, 1));
    EXPECT_EQ(face.vertexNormals[0], zkVec3(0, 1, 0));
    EXPECT_EQ(face.vertexNormals[2], zkVec3(-1, 0, 0));
    EXPECT_EQ(face.vertexNormals[1], zkVec3(0, 0, 0));
    // The scene block and the bump map's bitmap leave no trace.
    EXPECT_EQ(Output().find("Unknown token"), std::string::npos);
}

TEST_F(AseReader, MissingFileGivesNullSilently) {
    TestHost().common.Clear();
    EXPECT_EQ(LoadAseModel("models/none.ase"), nullptr);
    EXPECT_TRUE(TestHost().common.warnings.empty());
    EXPECT_TRUE(Output().empty());
}

TEST_F(AseReader, TokenRulesAndSkippedBlocks) {
    // Control bytes count as blanks; lower-case keywords are not keywords;
    // an unknown top-level block prints each of its tokens, and reading goes on.
    const std::string text = std::string("\x01\x1f*camera { a }\n") + "*CAMERAOBJECT { *NODE_NAME x { } }\n" +
                             "*GROUP \"g\" { *GROUP \"inner\" {\n" + MeshText("") + "} }\n";
    ParsedAse ase(ParseAseText(text.c_str(), false));
    EXPECT_EQ(ase->objects.Num(), 1);
    const std::string out = Output();
    EXPECT_NE(out.find("Unknown token '*camera'\nUnknown token '{'\nUnknown token 'a'\nUnknown token '}'\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("NODE_NAME"), std::string::npos);
}

TEST_F(AseReader, EmptyTextOrNoObjectsGivesAnEmptyModel) {
    for (const char* text : {"", "   \n\t", "*MATERIAL_LIST { *MATERIAL 0 { } }"}) {
        ParsedAse ase(ParseAseText(text, false));
        EXPECT_EQ(ase->objects.Num(), 0);
    }
    ParsedAse withMaterial(ParseAseText("*MATERIAL_LIST { *MATERIAL 0 { } }", false));
    ASSERT_EQ(withMaterial->materials.Num(), 1);
    EXPECT_FLOAT_EQ(withMaterial->materials[0]->uTiling, 1.0f);
    EXPECT_STREQ(withMaterial->materials[0]->name, "");
}

TEST_F(AseReader, BitmapPathIsCutAtItsFirstBlankAndOnlyDiffuseMapsCount) {
    const char* text =
        "*MATERIAL_LIST { *MATERIAL 0 { *MAP_DIFFUSE { *BITMAP \"\\test\\a b\\c.tga\" } }\n"
        " *MATERIAL 1 { *MAP_SPECULAR { *BITMAP \"\\test\\spec.tga\" } }\n"
        " *MATERIAL 2 { *SUBMATERIAL 0 { *MAP_DIFFUSE { *BITMAP \"\\test\\deep.tga\" } } } }";
    ParsedAse ase(ParseAseText(text, false));
    ASSERT_EQ(ase->materials.Num(), 3);
    EXPECT_STREQ(ase->materials[0]->name, "a");
    EXPECT_STREQ(ase->materials[1]->name, "");
    EXPECT_STREQ(ase->materials[2]->name, "deep.tga");
}

TEST_F(AseReader, SecondMeshBlockReplacesTheFirstAndFramesAreKept) {
    const std::string text = "*GEOMOBJECT { *MESH { *MESH_NUMVERTEX 5 *MESH_VERTEX_LIST { } }\n"
                             " *MESH { *MESH_NUMVERTEX 1 *MESH_VERTEX_LIST { *MESH_VERTEX 0 7 8 9 } }\n"
                             " *MESH_ANIMATION { *MESH { *TIMEVALUE 160 } *MESH { *TIMEVALUE 320 } } }";
    ParsedAse ase(ParseAseText(text.c_str(), false));
    const aseObject_t* object = ase->objects[0];
    EXPECT_EQ(object->mesh.numVertexes, 1);
    EXPECT_EQ(object->mesh.vertexes[0], zkVec3(7, 8, 9));
    ASSERT_EQ(object->frames.Num(), 2);
    EXPECT_EQ(object->frames[1]->timeValue, 320);
    EXPECT_EQ(object->frames[1]->transform[0], zkVec3(0, 0, 0));
}

TEST_F(AseReader, DeclaredCountsWithoutTheirListsShrinkToWhatWasRead) {
    // A vertex count with no vertex list, and a face count raised after the faces were read.
    const std::string text = "*GEOMOBJECT { *MESH { *MESH_NUMFACES 1 *MESH_FACE_LIST {\n"
                             "*MESH_FACE 0: A: 0 B: 0 C: 0 AB: 1\n} *MESH_NUMFACES 9 *MESH_NUMVERTEX 4 } }";
    ParsedAse ase(ParseAseText(text.c_str(), false));
    const aseMesh_t& mesh = ase->objects[0]->mesh;
    EXPECT_EQ(mesh.numFaces, 1);
    EXPECT_EQ(mesh.numVertexes, 0);
    EXPECT_EQ(mesh.vertexes, nullptr);
}

TEST_F(AseReader, CountKeywordAtTheEndReadsItselfAsZero) {
    ParsedAse ase(ParseAseText("*GEOMOBJECT { *MESH { *MESH_NUMVERTEX", false));
    EXPECT_EQ(ase->objects[0]->mesh.numVertexes, 0);
}

TEST_F(AseReader, VerboseParseTracesEveryStep) {
    const std::string text = "*MATERIAL_LIST { *MATERIAL_COUNT 1 *MATERIAL 0 { } }\n" + MeshText("");
    ParsedAse ase(ParseAseText(text.c_str(), true));
    const std::string out = Output();
    for (const char* line : {"MATERIAL_LIST\n", "..num materials: 1\n", "..material 0\n", "GEOMOBJECT",
                             ".....num vertexes: 3\n", ".....num faces: 1\n", ".....parsing MESH_VERTEX_LIST\n",
                             ".....parsing MESH_FACE_LIST\n"}) {
        EXPECT_NE(out.find(line), std::string::npos) << line;
    }
    TestHost().common.Clear();
    ParsedAse quiet(ParseAseText(text.c_str(), false));
    EXPECT_TRUE(Output().empty());
}

TEST_F(AseReader, NormalsBeforeTheFaceListOnlyWarn) {
    // Any token of the block marks the normals as parsed; an empty block does not.
    ParsedAse ase(ParseAseText("*GEOMOBJECT { *MESH { *MESH_NORMALS { *SOMETHING } } }", false));
    EXPECT_TRUE(Warned("*MESH_NORMALS before *MESH_FACE_LIST"));
    EXPECT_TRUE(ase->objects[0]->mesh.normalsParsed);
}

// Each malformed text must raise a recoverable error naming the fault.
TEST_F(AseReader, MalformedTextsAreRefused) {
    struct badCase_t {
        const char* what;
        std::string text;
        const char* error;
    };
    const std::string longToken(1024, 'x');
    const std::string longWord(80, '1');
    const badCase_t cases[] = {
        {"stray brace in an object", "*GEOMOBJECT } ", nullptr},
        {"stray brace in a material list", "*MATERIAL_LIST } ", "Unexpected '}'"},
        {"tvface count", MeshText("*MESH_NUMTVFACES 2\n"), "MESH_NUMTVFACES != MESH_NUMFACES"},
        {"cvface count", MeshText("*MESH_NUMCVFACES 0\n"), "MESH_NUMCVFACES != MESH_NUMFACES"},
        {"extra vertex", "*GEOMOBJECT { *MESH { *MESH_NUMVERTEX 1 *MESH_VERTEX_LIST { *MESH_VERTEX 0 0 0 0 "
                         "*MESH_VERTEX 1 0 0 0 } } }",
         "ase.currentVertex >= pMesh->numVertexes"},
        {"extra tvertex", "*GEOMOBJECT { *MESH { *MESH_TVERTLIST { *MESH_TVERT 0 0 0 0 } } }",
         "ase.currentVertex > pMesh->numTVertexes"},
        {"extra cvertex", "*GEOMOBJECT { *MESH { *MESH_NUMCVERTEX 0 *MESH_CVERTLIST { *MESH_VERTCOL 0 0 0 0 } } }",
         "ase.currentVertex > pMesh->numCVertexes"},
        {"face past the count", MeshText("*MESH_FACE_LIST { *MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1\n*MESH_FACE 1: A: 0 B: 1 "
                                         "C: 2 AB: 1\n }\n"),
         "MESH_FACE_LIST has more entries than *MESH_NUMFACES"},
        {"tface past the count", MeshText("*MESH_TFACELIST { *MESH_TFACE 0 0 0 0 *MESH_TFACE 1 0 0 0 }\n"),
         "MESH_TFACELIST has more entries than *MESH_NUMFACES"},
        {"tfaces without faces", "*GEOMOBJECT { *MESH { *MESH_TFACELIST { } } }",
         "*MESH_TFACELIST before *MESH_FACE_LIST"},
        {"cfaces without faces", "*GEOMOBJECT { *MESH { *MESH_CFACELIST { } } }",
         "*MESH_CFACELIST before *MESH_FACE_LIST"},
        {"colour face without colours", MeshText("*MESH_CFACELIST { *MESH_CFACE 0 0 0 0 }\n"),
         "MESH_CFACE colour index out of range: 0"},
        {"colour face past the colours",
         MeshText("*MESH_NUMCVERTEX 1 *MESH_CVERTLIST { *MESH_VERTCOL 0 1 1 1 }\n"
                  "*MESH_CFACELIST { *MESH_CFACE 0 0 1 0 }\n"),
         "MESH_CFACE colour index out of range: 1"},
        {"vertex normal first", MeshText("*MESH_NORMALS { *MESH_VERTEXNORMAL 0 0 0 1 }\n"),
         "MESH_NORMALS vertex normal before its face normal"},
        {"face normal out of range", MeshText("*MESH_NORMALS { *MESH_FACENORMAL 1 0 0 1 }\n"),
         "MESH_NORMALS face index out of range: 1"},
        {"face normal out of order", MeshText("*MESH_NORMALS { *MESH_FACENORMAL 0 0 0 1 *MESH_FACENORMAL 0 0 0 1 }\n"),
         "MESH_NORMALS face index != currentFace"},
        {"vertex normal out of range", MeshText("*MESH_NORMALS { *MESH_FACENORMAL 0 0 0 1 *MESH_VERTEXNORMAL 3 0 0 1 }\n"),
         "MESH_NORMALS vertex index out of range: 3"},
        {"vertex normal off the face", "*GEOMOBJECT { *MESH { *MESH_NUMVERTEX 4 *MESH_NUMFACES 1 *MESH_FACE_LIST { "
                                       "*MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1\n} *MESH_NORMALS { *MESH_FACENORMAL 0 0 0 1 "
                                       "*MESH_VERTEXNORMAL 3 0 0 1 } } }",
         "MESH_NORMALS vertex index doesn't match face"},
        {"unknown list entry", MeshText("*MESH_TVERTLIST { *MESH_FACE }\n"),
         "Unknown token '*MESH_FACE' while parsing MESH_TVERTLIST"},
        {"unknown animation entry", "*GEOMOBJECT { *MESH_ANIMATION { *NODE_TM { } } }",
         "Unknown token '*NODE_TM' while parsing MESH_ANIMATION"},
        {"blank end inside a list", "*GEOMOBJECT { *MESH { *MESH_VERTEX_LIST {   ",
         "Unknown token '' while parsing MESH_VERTEX_LIST"},
        {"over-long token", "*GEOMOBJECT { " + longToken + " }", "ASE token longer than 1023 bytes"},
        {"over-long tvert word", "*GEOMOBJECT { *MESH { *MESH_NUMTVERTEX 1 *MESH_TVERTLIST { *MESH_TVERT 0 " +
                                     longWord + " 0 0 } } }",
         "*MESH_TVERT word longer than 79 characters"},
        {"negative count", "*GEOMOBJECT { *MESH { *MESH_NUMVERTEX -4 *MESH_VERTEX_LIST { } } }",
         "*MESH_NUMVERTEX count -4 does not fit the file"},
        {"count beyond the file", "*GEOMOBJECT { *MESH { *MESH_NUMFACES 2000000000 *MESH_FACE_LIST { } } }",
         "*MESH_NUMFACES count 2000000000 does not fit the file"},
    };
    for (const badCase_t& c : cases) {
        SCOPED_TRACE(c.what);
        TestHost().common.Clear();
        EXPECT_THROW(ParseAseText(c.text.c_str(), false), zkException);
        ASSERT_FALSE(TestHost().common.errors.empty());
        EXPECT_EQ(TestHost().common.errors.back(), c.error != nullptr ? c.error : "Unexpected '}'");
    }
}

// A text that ends a block with white space hands an empty token to the
// block's handler: lists refuse it (above), other handlers ignore it.
TEST_F(AseReader, BlankEndInsideAnObjectIsIgnored) {
    ParsedAse ase(ParseAseText("*GEOMOBJECT { *NODE_NAME \"n\"\n   ", false));
    ASSERT_EQ(ase->objects.Num(), 1);
    EXPECT_STREQ(ase->objects[0]->name, "\"n\"");
}

// Each list may claim most of the text, but all of them together may not
// declare more entries than the text has bytes: a short file of many
// animation frames, each claiming half the file in faces, is refused
// instead of holding memory that grows with the square of its size.
TEST_F(AseReader, ListsTogetherMayNotClaimMoreEntriesThanTheText) {
    const auto framesText = [](int frames, int faces) {
        std::string text = "*GEOMOBJECT { *MESH_ANIMATION {\n";
        for (int i = 0; i < frames; i++) {
            text += " *MESH { *MESH_NUMFACES " + std::to_string(faces) + " *MESH_FACE_LIST { } }\n";
        }
        return text + "} }\n";
    };
    const int length = static_cast<int>(framesText(300, 10000).size());
    TestHost().common.Clear();
    EXPECT_THROW(ParseAseText(framesText(300, length / 2).c_str(), false), zkException);
    ASSERT_FALSE(TestHost().common.errors.empty());
    EXPECT_EQ(TestHost().common.errors.back(), "*MESH_NUMFACES count " + std::to_string(length / 2) +
                                                   " does not fit the file");

    // Counts that fit the text together are kept, each list its own size.
    const std::string fitting = framesText(3, 30);
    ParsedAse ase(ParseAseText(fitting.c_str(), false));
    ASSERT_EQ(ase->objects.Num(), 1);
    ASSERT_EQ(ase->objects[0]->frames.Num(), 3);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(ase->objects[0]->frames[i]->faceCapacity, 30);
    }
}

// Many face lists in one mesh, each claiming the text, take time in
// proportion to the text, not to its square.
TEST_F(AseReader, RepeatedListsInOneMeshAreRefusedOnceTheTextIsClaimed) {
    std::string text = "*GEOMOBJECT { *MESH { *MESH_NUMFACES 15000\n";
    for (int i = 0; i < 1000; i++) {
        text += "*MESH_FACE_LIST { }\n";
    }
    text += "} }\n";
    TestHost().common.Clear();
    EXPECT_THROW(ParseAseText(text.c_str(), false), zkException);
    ASSERT_FALSE(TestHost().common.errors.empty());
    EXPECT_EQ(TestHost().common.errors.back(), "*MESH_NUMFACES count 15000 does not fit the file");
}

}  // namespace
