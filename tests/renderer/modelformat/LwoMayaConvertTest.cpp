// LightWave objects and Maya ASCII scenes turned into model surfaces: the
// first layer's triangles per surface, axis swaps, texture coordinates and
// colours from vertex maps, snapped normals, Maya colours carried from corner
// to corner, and both formats loading through the static model.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "renderer/geometry/TriSurface.h"
#include "renderer/model/LwoConvert.h"
#include "renderer/model/LwoObject.h"
#include "renderer/model/MayaAscii.h"
#include "renderer/model/MayaConvert.h"
#include "tests/renderer/model/ModelFixture.h"
#include "tests/renderer/modelformat/LwoWriter.h"

namespace {

// Writes small LightWave and Maya scenes, runs them through reader and converter, and checks the
// surfaces that come out. ConvertLwo and ConvertMa each parse, convert into a fresh model and free
// the parsed scene, while the last test takes the whole way through InitFromFile. SquareChunks,
// SquareUvMap and TwoMeshScene supply scenes that several tests share and extend with chunks or
// connections of their own. Positions are checked in model axes, where the file's second and third
// coordinates have changed places.
class LwoMayaConversion : public ModelTest {
protected:
    void TearDown() override {
        // The setting is global and would outlive a test that changes it, so it goes back to true
        // before the base class cleans up.
        r_mergeModelSurfaces.SetBool(true);
        ModelTest::TearDown();
    }
    // The reader's object of these chunks, converted without finishing so
    // that the converter's own vertices are seen.
    zkRenderModelStatic* ConvertLwo(const LwoBytes& chunks, bool* converted = nullptr,
                                    void (*edit)(lwoObject_t*) = nullptr) {
        // 31 is the file time, which the converted model has to report from Timestamp().
        AddFile("models/c.lwo", LwoForm("LWO2", chunks), 31);
        lwoObject_t* lwo = LoadLightWaveObject("models/c.lwo");
        EXPECT_NE(lwo, nullptr);
        // Runs between reading and converting, so a test can set values in the object that the
        // file's chunks don't give directly.
        if (edit != nullptr && lwo != nullptr) {
            edit(lwo);
        }
        zkRenderModelStatic* model = NewModel();
        model->InitEmpty("models/c.lwo");
        // EXPECT_NE doesn't end the function, so a failed read arrives here as null; the converter
        // answers that with false.
        const bool result = ConvertLWOToModelSurfaces(model, lwo);
        if (converted != nullptr) {
            *converted = result;
        }
        // Freed before the caller looks at the model, so the surfaces must not point into the
        // reader's object.
        FreeLightWaveObject(lwo);
        return model;
    }
    // Same steps as ConvertLwo, but parsed straight from memory without a stored file. The
    // converter's result is dropped, so callers judge by the surfaces.
    zkRenderModelStatic* ConvertMa(const std::string& text) {
        maModel_t* ma = ParseMayaAscii(text.c_str(), "models/c.ma", false);
        zkRenderModelStatic* model = NewModel();
        model->InitEmpty("models/c.ma");
        ConvertMAToModelSurfaces(model, ma);
        FreeMayaAsciiModel(ma);
        return model;
    }
};

// A unit square as two triangles and a quad over the same points, all tagged
// with one surface.
LwoBytes SquareChunks(const char* surfaceName, const LwoBytes& surfaceSubs = LwoBytes()) {
    LwoBytes chunks;
    chunks.Chunk("TAGS", LwoTags({surfaceName}));
    // Width 1 and height 2 differ, so the corner (1, 2, 0) shows clearly whether the axes were
    // swapped.
    chunks.Chunk("PNTS", LwoPoints({0, 0, 0, 1, 0, 0, 1, 2, 0, 0, 2, 0}));
    // The quad repeats the points of the two triangles. If it were kept, the index count would
    // rise above 6.
    chunks.Chunk("POLS", LwoFaces({{0, 1, 2}, {0, 2, 3}, {0, 1, 2, 3}}));
    chunks.Chunk("SURF", LwoBytes().S0(surfaceName).S0("").Raw(surfaceSubs.bytes));
    return chunks;
}

LwoBytes SquareUvMap() {
    LwoBytes map;
    map.Id("TXUV").U2(2).S0("uv");
    // Each entry is a point number followed by u and v. Point 2 has v = 0.25, which differs from
    // its flipped value 0.75, so a missing flip would be noticed.
    map.VX(0).F4(0).F4(0).VX(1).F4(1).F4(0).VX(2).F4(1).F4(0.25f).VX(3).F4(0).F4(1);
    return map;
}

// Compares exactly, which works because the coordinates are small whole numbers that are only
// moved between axes. It returns the first match or null; a point split into several vertices
// needs a loop over all of them, as in the corner map test.
const zkDrawVert* FindVertex(const triSurface_t* tri, float x, float y, float z) {
    for (int i = 0; i < tri->numVerts; i++) {
        const zkVec3& p = tri->verts[i].xyz;
        if (p.x == x && p.y == y && p.z == z) {
            return &tri->verts[i];
        }
    }
    return nullptr;
}

TEST_F(LwoMayaConversion, LwoTrianglesPerSurfaceWithSwappedAxesAndFlippedV) {
    LwoBytes chunks = SquareChunks("textures/plain", LwoBytes().Sub("COLR", LwoBytes().Vec(1, 0.5f, 0).VX(0)));
    chunks.Chunk("VMAP", SquareUvMap());
    bool converted = false;
    zkRenderModelStatic* model = ConvertLwo(chunks, &converted);
    EXPECT_TRUE(converted);
    EXPECT_EQ(model->Timestamp(), 31);
    EXPECT_TRUE(Warned("has too many verts for a poly")) << "the quad is left out";
    ASSERT_EQ(model->NumSurfaces(), 1);
    const renderModelSurface_t* surface = model->Surface(0);
    EXPECT_EQ(surface->material, Material("textures/plain"));
    const triSurface_t* tri = surface->geometry;
    ASSERT_NE(tri, nullptr);
    EXPECT_EQ(tri->numIndexes, 6);
    // Six triangle corners but four vertices: corners that agree in all their data share one.
    EXPECT_EQ(tri->numVerts, 4);
    // The file's (1, 2, 0) is (1, 0, 2) in the model.
    const zkDrawVert* corner = FindVertex(tri, 1, 0, 2);
    ASSERT_NE(corner, nullptr) << "positions swap their second and third coordinates";
    EXPECT_FLOAT_EQ(corner->st.x, 1.0f);
    EXPECT_FLOAT_EQ(corner->st.y, 0.75f) << "v is flipped";
    EXPECT_EQ(corner->color[0], 255);
    // 0.5 * 255 is 127.5, and the fraction is cut off rather than rounded up.
    EXPECT_EQ(corner->color[1], 127);
    EXPECT_EQ(corner->color[2], 0);
    EXPECT_EQ(corner->color[3], 255);
    EXPECT_FALSE(Warned("uv data"));
}

TEST_F(LwoMayaConversion, LwoVertexMapsOfCornersOverrideThoseOfPoints) {
    LwoBytes chunks = SquareChunks("textures/plain");
    chunks.Chunk("VMAP", SquareUvMap());
    chunks.Chunk("VMAP", LwoBytes().Id("RGBA").U2(4).S0("paint").VX(2).F4(0).F4(1).F4(0).F4(0.5f));
    // The entry names point 2, then polygon 1, then the pair (0.5, 0.5). It applies although its
    // map is called "seam" and the point map "uv".
    chunks.Chunk("VMAD", LwoBytes().Id("TXUV").U2(2).S0("seam").VX(2).VX(1).F4(0.5f).F4(0.5f));
    zkRenderModelStatic* model = ConvertLwo(chunks);
    const triSurface_t* tri = model->Surface(0)->geometry;
    ASSERT_NE(tri, nullptr);
    EXPECT_EQ(tri->numVerts, 5) << "point 2 splits: its corner in the second triangle has its own coordinate";
    int seams = 0;
    for (int i = 0; i < tri->numVerts; i++) {
        const zkDrawVert& v = tri->verts[i];
        if (v.xyz.x == 1 && v.xyz.z == 2) {
            EXPECT_EQ(v.color[1], 255) << "the RGBA map colours point 2";
            EXPECT_EQ(v.color[3], 127);
            // Point 2 keeps u = 1 in the first triangle and has 0.5 in the second, so just one of
            // its two vertices counts.
            seams += v.st.x == 0.5f ? 1 : 0;
        }
    }
    EXPECT_EQ(seams, 1);
}

TEST_F(LwoMayaConversion, LwoNormalsSnapToAxes) {
    struct Case {
        float file[3];     // the corner normal as the reader holds it (x, y, z)
        float snapped[3];  // after the swap to (x, z, y) and the snap
    };
    // Row two: (0.6, 0, 1) swaps to (0.6, 1, 0), and the component that reaches 1 wins, giving (0,
    // 1, 0). Row three: (0, 0.5, 0) swaps to (0, 0, 0.5), and with the other two at zero it
    // becomes a full axis. A zero normal turns into (0, 0, -1). The last row has neither a full
    // component nor two zeros, so it is swapped only and not brought to unit length.
    static const Case cases[] = {
        {{0, 0, 0}, {0, 0, -1}},       {{0.6f, 0, 1}, {0, 1, 0}},      {{0, 0.5f, 0}, {0, 0, 1}},
        {{0, 0, -0.3f}, {0, -1, 0}},   {{2, 0, 0}, {1, 0, 0}},         {{1, 0.3f, 0.2f}, {1, 0, 0}},
        {{0.2f, -1, 0.3f}, {0, 0, -1}}, {{0.2f, 0.4f, 0.3f}, {0.2f, 0.3f, 0.4f}},
    };
    for (const Case& c : cases) {
        // The edit parameter is a plain function pointer, so the lambda can't capture c. A static
        // variable is reachable without a capture and is set anew for each row.
        static const Case* current;
        current = &c;
        LwoBytes chunks;
        chunks.Chunk("TAGS", LwoTags({"textures/plain"}));
        chunks.Chunk("PNTS", LwoPoints({0, 0, 0, 1, 0, 0, 0, 1, 0}));
        chunks.Chunk("POLS", LwoFaces({{0, 1, 2}}));
        chunks.Chunk("SURF", LwoBytes().S0("textures/plain").S0(""));
        zkRenderModelStatic* model = ConvertLwo(chunks, nullptr, [](lwoObject_t* lwo) {
            // All three corners get the same normal, so verts[0] speaks for the triangle whatever
            // order the converter stores them in.
            for (int k = 0; k < 3; k++) {
                for (int axis = 0; axis < 3; axis++) {
                    lwo->layers->polygons.polygons[0].vertices[k].normal[axis] = current->file[axis];
                }
            }
        });
        const triSurface_t* tri = model->Surface(0)->geometry;
        ASSERT_EQ(tri->numVerts, 3);
        const zkVec3& n = tri->verts[0].normal;
        EXPECT_FLOAT_EQ(n.x, c.snapped[0]) << c.file[0] << " " << c.file[1] << " " << c.file[2];
        EXPECT_FLOAT_EQ(n.y, c.snapped[1]) << c.file[0] << " " << c.file[1] << " " << c.file[2];
        EXPECT_FLOAT_EQ(n.z, c.snapped[2]) << c.file[0] << " " << c.file[1] << " " << c.file[2];
    }
}

TEST_F(LwoMayaConversion, LwoWithoutPointsOrUvsWarns) {
    LwoBytes noPoints;
    noPoints.Chunk("SURF", LwoBytes().S0("textures/plain").S0(""));
    bool converted = true;
    zkRenderModelStatic* model = ConvertLwo(noPoints, &converted);
    EXPECT_FALSE(converted);
    EXPECT_TRUE(Warned("ConvertLWOToModelSurfaces: model 'models/c.lwo' has bad or missing vertex data"));
    EXPECT_EQ(model->NumSurfaces(), 1) << "the surfaces were added before the check";

    // Clears the first half's warnings, so the next check sees just those of the square.
    TestHost().common.Clear();
    model = ConvertLwo(SquareChunks("textures/plain"));
    EXPECT_TRUE(Warned("has bad or missing uv data"));
    const triSurface_t* tri = model->Surface(0)->geometry;
    ASSERT_NE(tri, nullptr);
    EXPECT_EQ(tri->verts[0].st.x, 0.0f);
    // Without a map the coordinate is plainly (0, 0); v is not flipped to 1.
    EXPECT_EQ(tri->verts[0].st.y, 0.0f);

    zkRenderModelStatic* untouched = NewModel();
    untouched->InitEmpty("m");
    // A null scene is refused before anything is added, unlike the object without points above,
    // which still left a surface behind.
    EXPECT_FALSE(ConvertLWOToModelSurfaces(untouched, nullptr));
    EXPECT_FALSE(ConvertMAToModelSurfaces(untouched, nullptr));
    EXPECT_EQ(untouched->NumSurfaces(), 0);
}

// Two meshes: "a" coloured on its first corner only, "b" without colours.
std::string TwoMeshScene(const std::string& connections) {
    std::string text;
    for (const char* name : {"a", "b"}) {
        text += std::string("createNode mesh -n \"") + name + "\";\n"
                "\tsetAttr -s 3 \".vt[0:2]\" 0 0 0 1 0 0 0 1 0;\n"
                "\tsetAttr -s 3 \".ed[0:2]\" 0 1 0 1 2 0 2 0 0;\n"
                "\tsetAttr -s 3 \".uvst[0].uvsp[0:2]\" 0 0 1 0 0.5 0.5;\n"
                "\tsetAttr -s 1 \".clr[0]\" 1 0 0 1;\n";
        // Both meshes define one red colour, but only "a" refers to it: "fc 3 0 -1 -1" gives its
        // first corner colour 0 and the other two none.
        text += std::string("\tsetAttr -s 1 \".fc[0]\" -type \"polyFaces\" f 3 0 1 2 mu 0 3 0 1 2") +
                (name[0] == 'a' ? " fc 3 0 -1 -1;\n" : ";\n");
    }
    return text + connections;
}

TEST_F(LwoMayaConversion, MayaMeshesCarryColoursAndUseTheirMaterials) {
    const std::string connections =
        "createNode lambert -n \"plain\";\n"
        "createNode shadingEngine -n \"plainSG\";\n"
        "createNode file -n \"tex\";\n"
        "\tsetAttr \".ftn\" -type \"string\" \"/test/textures/plain\";\n"
        "connectAttr \"tex.oc\" \"plain.c\";\n"
        "connectAttr \"plain.oc\" \"plainSG.ss\";\n"
        "connectAttr \"a.iog\" \"plainSG.dsm\";\n";
    zkRenderModelStatic* model = ConvertMa(TwoMeshScene(connections));
    ASSERT_EQ(model->NumSurfaces(), 2);
    EXPECT_EQ(model->Surface(0)->material, Material("textures/plain"));
    EXPECT_EQ(model->Surface(1)->material, R_DefaultModelMaterial()) << "a mesh without a material";
    const triSurface_t* a = model->Surface(0)->geometry;
    ASSERT_EQ(a->numVerts, 3);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(a->verts[i].color[0], 255) << "corners without a colour keep the previous one";
        EXPECT_EQ(a->verts[i].color[1], 0);
    }
    const zkDrawVert* uv = FindVertex(a, 0, 0, 1);  // the file's (0, 1, 0)
    ASSERT_NE(uv, nullptr);
    EXPECT_FLOAT_EQ(uv->st.x, 0.5f);
    EXPECT_FLOAT_EQ(uv->st.y, 0.5f);
    const triSurface_t* b = model->Surface(1)->geometry;
    // Red would have 0 here, so the colour carried along in "a" doesn't run over into "b",
    // although "b" is converted in the same call.
    EXPECT_EQ(b->verts[0].color[1], 255) << "white until a corner has a colour";

    model = ConvertMa(TwoMeshScene(""));
    ASSERT_EQ(model->NumSurfaces(), 1) << "without materials every mesh shares one default surface";
    EXPECT_EQ(model->Surface(0)->surfaceId, 0);
    // One triangle from each mesh, 2 * 3 indexes.
    EXPECT_EQ(model->Surface(0)->geometry->numIndexes, 6);
}

// Many meshes that share one surface join it in file order, each mesh's
// triangles after those of the meshes before it, with their vertex numbers
// moved past the vertices already there; copied once, so a scene of many
// small meshes holds no more memory than their triangles need.
TEST_F(LwoMayaConversion, ManyMayaMeshesJoinTheirSharedSurfaceInOrder) {
    constexpr int MESHES = 8000;
    std::string text;
    for (int i = 0; i < MESHES; i++) {
        // The x of all three points is the mesh's number, and the axis swap leaves x alone, so a
        // vertex tells which mesh it came from. Edge -3 is edge 2 walked backwards, from point 2
        // to point 0, which closes the triangle.
        text += "createNode mesh -n \"m" + std::to_string(i) + "\";\n\tsetAttr -s 3 \".vt[0:2]\" " +
                std::to_string(i) + " 0 0  " + std::to_string(i) + " 1 0  " + std::to_string(i) +
                " 0 1;\n\tsetAttr -s 3 \".ed[0:2]\" 0 1 0  1 2 0  0 2 0;\n"
                "\tsetAttr -s 1 \".fc[0]\" -type \"polyFaces\"\n\t\tf 3 0 1 -3;\n";
    }
    // A mesh with no points or faces has to be accepted and must add nothing to the totals checked
    // below.
    text += "createNode mesh -n \"empty\";\n";
    zkRenderModelStatic* model = ConvertMa(text);
    ASSERT_EQ(model->NumSurfaces(), 1);
    const triSurface_t* tri = model->Surface(0)->geometry;
    ASSERT_EQ(tri->numVerts, 3 * MESHES);
    ASSERT_EQ(tri->numIndexes, 3 * MESHES);
    EXPECT_TRUE(tri->needsNormals) << "meshes without normals leave them to be derived";
    for (int i : {0, 1, MESHES - 1}) {
        for (int corner = 0; corner < 3; corner++) {
            const int index = tri->indexes[3 * i + corner];
            // Mesh i owns vertices 3i to 3i + 2; the last one, 7999, has 23997 to 23999. Only the
            // range is checked, since the order of corners within a triangle is free here.
            EXPECT_GE(index, 3 * i) << i;
            EXPECT_LT(index, 3 * i + 3) << i;
            EXPECT_EQ(tri->verts[index].xyz.x, static_cast<float>(i)) << "mesh " << i << " keeps its place";
        }
    }
}

TEST_F(LwoMayaConversion, BothFormatsLoadThroughTheStaticModel) {
    LwoBytes chunks = SquareChunks("textures/plain");
    chunks.Chunk("VMAP", SquareUvMap());
    AddFile("models/square.lwo", LwoForm("LWO2", chunks), 12);
    zkRenderModelStatic* lwo = NewModel();
    lwo->InitFromFile("models/square.lwo");
    // Leaving out the quad is a warning, not a failure: the two triangles are enough for a real
    // model.
    EXPECT_FALSE(lwo->IsDefaultModel());
    EXPECT_EQ(lwo->Timestamp(), 12);
    ASSERT_EQ(lwo->NumSurfaces(), 1);
    EXPECT_EQ(lwo->Surface(0)->geometry->numIndexes, 6);

    AddFile("models/two.ma", TwoMeshScene(""), 13);
    zkRenderModelStatic* ma = NewModel();
    ma->InitFromFile("models/two.ma");
    EXPECT_FALSE(ma->IsDefaultModel());
    EXPECT_EQ(ma->Timestamp(), 13);
    EXPECT_EQ(ma->NumSurfaces(), 1);

    // A face with four edges makes the whole scene fail. The parser's own warning comes along with
    // the loader's general one, and the model becomes the default box, just as for a missing file.
    AddFile("models/bad.ma", "createNode mesh -n \"m\";\n\tsetAttr -s 1 \".fc[0]\" f 4 0 1 2 3;\n");
    zkRenderModelStatic* bad = NewModel();
    bad->InitFromFile("models/bad.ma");
    EXPECT_TRUE(bad->IsDefaultModel());
    EXPECT_TRUE(Warned("Face is not a triangle."));
    EXPECT_TRUE(Warned("Couldn't load model: 'models/bad.ma'"));

    zkRenderModelStatic* missing = NewModel();
    missing->InitFromFile("models/missing.lwo");
    EXPECT_TRUE(missing->IsDefaultModel());
}

}  // namespace
