// Model files the readers accept, each drawn once after the load: placed
// in a lit room as an entity, the model must reach the rendered view (or,
// with values beyond the floats, at least leave the frame whole). Odd
// files are among them: entries a count declares but the file never gives,
// textures and colours on every corner, and values beyond the float range,
// which the loaders keep as the world loader keeps its own, in static,
// skinned and framed models and under a decal.

#include <array>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "baselib/geometry/Winding.h"
#include "renderer/RenderCVars.h"
#include "renderer/model/ModelMd5.h"
#include "renderer/model/RenderModel.h"
#include "renderer/model/RenderModelMD3.h"
#include "tests/renderer/frontend/FrontEndFixture.h"
#include "tests/renderer/modelformat/LwoWriter.h"
#include "tests/renderer/modelformat/Md3Writer.h"

namespace {

struct modelFileCase_t {
    const char* name;
    const char* fileName;
    std::string bytes;
    bool finite = true;  // values beyond the floats may leave bounds that no view holds
};

constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
constexpr float INFINITE = std::numeric_limits<float>::infinity();

class AcceptedModelFile : public FrontEndTest {
protected:
    void TearDown() override {
        r_showSkel.SetInteger(0);
        vertexCache.ReleaseAll();
        while (!renderSystemLocal.worlds.empty()) {
            renderSystemLocal.FreeRenderWorld(renderSystemLocal.worlds.back());
        }
        for (zkRenderModel* model : loaded) {
            delete model;
        }
        loaded.clear();
        FrontEndTest::TearDown();
    }
    // Loads the file as a static model, places it ahead of the eye under a
    // light and renders one frame.
    void DrawOnce(const modelFileCase_t& c) {
        SCOPED_TRACE(c.name);
        TestHost().fileSystem.AddFile(c.fileName, c.bytes, 3);
        zkRenderModelStatic* model = new zkRenderModelStatic;
        loaded.push_back(model);
        model->InitFromFile(c.fileName);
        ASSERT_FALSE(model->IsDefaultModel());
        ASSERT_GT(model->NumSurfaces(), 0);
        Draw(model, c.finite);
    }
    // The model as an entity ahead of the eye under a light, in its default
    // pose and with the bounds it gives for it (or those of the caller, as
    // the game gives those of an animation), rendered for one frame.
    void Draw(zkRenderModel* model, bool finite, const zkBounds* bounds = nullptr) {
        ASSERT_TRUE(Load(ProcBuilder::TwoRooms(), "models", ++stamp));
        renderLightParms_t light = PointLight(zkVec3(160, 64, 100), zkVec3(200, 200, 200));
        light.lightMaterial = declManagerLocal.FindMaterial("lights/white");
        world->AddLightDef(&light);
        std::vector<zkJointMat> joints = DefaultPoseJoints(model);
        renderEntity_t entity = Entity(model, zkVec3(192, 64, 64), zkBounds());
        if (!joints.empty()) {
            entity.numJoints = model->NumJoints();
            entity.joints = joints.data();
        }
        entity.bounds = bounds != nullptr ? *bounds : model->Bounds(&entity);
        const int handle = world->AddEntityDef(&entity);
        const frameView_t* view = Render(View(zkVec3(140, 64, 64)));
        ASSERT_NE(view, nullptr);
        if (finite) {
            EXPECT_TRUE(HasEntity(view, handle));
        }
    }

    std::vector<zkRenderModel*> loaded;
    long long stamp = 1;
};

// One Maya triangle over edges (0,1) (1,2) (0,2) with the given vertices and
// extra mesh attributes, under a transform and textured by "textures/lit".
std::string MayaTriangle(const std::string& vertexes, const std::string& extra = "",
                         const std::string& faceLines = "f 3 0 1 -3") {
    return "createNode transform -n \"t\";\n"
           "\tsetAttr \".r\" -type \"double3\" 0 90 0 ;\n"
           "createNode mesh -n \"m\" -p \"t\";\n"
           "\tsetAttr -s 3 \".vt[0:2]\" " + vertexes + ";\n"
           "\tsetAttr -s 3 \".ed[0:2]\" 0 1 0  1 2 0  0 2 0;\n" + extra +
           "\tsetAttr -s 1 \".fc[0]\" -type \"polyFaces\"\n\t\t" + faceLines + ";\n"
           "createNode lambert -n \"lit\";\n"
           "createNode shadingEngine -n \"litSG\";\n"
           "createNode file -n \"tex\";\n"
           "\tsetAttr \".ftn\" -type \"string\" \"textures/lit\";\n"
           "connectAttr \"tex.oc\" \"lit.c\";\n"
           "connectAttr \"lit.oc\" \"litSG.ss\";\n"
           "connectAttr \"m.iog\" \"litSG.dsm\";\n";
}

// One ASE triangle textured by "textures/lit": the three vertex lines, then
// mesh blocks after the face list (texture coordinates, normals).
std::string AseTriangle(const std::string& vertexes, const std::string& extra = "") {
    return std::string("*MATERIAL_LIST { *MATERIAL 0 { *MAP_DIFFUSE { *BITMAP \"") + zkTestFileSystem::OS_ROOT +
           "textures/lit\" } } }\n"
           "*GEOMOBJECT { *MESH { *MESH_NUMVERTEX 3 *MESH_NUMFACES 1 *MESH_NUMTVERTEX 3\n"
           "*MESH_VERTEX_LIST { " + vertexes + " }\n"
           "*MESH_FACE_LIST {\n*MESH_FACE 0: A: 0 B: 1 C: 2 AB: 1\n}\n" + extra + "} *MATERIAL_REF 0 }\n";
}

LwoBytes Lwo2Triangle(float x) {
    LwoBytes chunks;
    chunks.Chunk("TAGS", LwoTags({"textures/lit"}));
    chunks.Chunk("PNTS", LwoPoints({0, 0, 0, x, 0, 0, 0, 8, 8}));
    chunks.Chunk("POLS", LwoFaces({{0, 1, 2}}));
    return chunks;
}

std::string LwobTriangle() {
    LwoBytes chunks;
    chunks.Chunk("PNTS", LwoPoints({0, 0, 0, 8, 0, 0, 0, 8, 8}));
    chunks.Chunk("SRFS", LwoTags({"textures/lit"}));
    chunks.Chunk("POLS", LwoBytes().U2(3).U2(0).U2(1).U2(2).U2(1));
    chunks.Chunk("SURF", LwoBytes().S0("textures/lit").Sub("COLR", LwoBytes().U1(255).U1(128).U1(0).U1(0)));
    return LwoForm("LWOB", chunks);
}

// A heightfield: big-endian floats, row after row.
std::string Heightfield(const std::vector<float>& values) {
    LwoBytes bytes;  // LightWave files are big-endian too
    for (float value : values) {
        bytes.F4(value);
    }
    return bytes.bytes;
}

// A skinned square at x = -8 facing -x on two joints: a root and "top" at
// (0, topY, 16); corner 2 hangs on "top" with the given weight and offset
// x, corner 0 has the given texture coordinate s.
std::string Md5Square(const char* topY = "0", const char* weight = "1", const char* offsetX = "-8",
                      const char* s = "0") {
    return std::string("MD5Version 10\ncommandline \"\"\nnumJoints 2\nnumMeshes 1\njoints {\n"
                       "\"origin\" -1 ( 0 0 0 ) ( 0 0 0 )\n\"top\" 0 ( 0 ") + topY + " 16 ) ( 0 0 0 )\n}\n"
           "mesh {\nshader \"textures/lit\"\nnumverts 4\nvert 0 ( " + s + " 0 ) 0 1\nvert 1 ( 1 0 ) 1 1\n"
           "vert 2 ( 1 1 ) 2 1\nvert 3 ( 0 1 ) 3 1\nnumtris 2\ntri 0 0 1 2\ntri 1 0 2 3\nnumweights 4\n"
           "weight 0 0 1 ( -8 -8 -8 )\nweight 1 0 1 ( -8 8 -8 )\nweight 2 1 " + weight + " ( " + offsetX +
           " 8 -8 )\nweight 3 0 1 ( -8 -8 8 )\n}\n";
}

// A square of two triangles at x = -8 (positions in 1/64 units) in two
// frames; corner 0 has the given texture coordinates and frame 0 the given
// lowest bound.
std::string Md3Square(float s, float boundsMin) {
    md3TestSurface_t surface;
    surface.shaders = {"textures/lit"};
    surface.triangles = {{0, 1, 2}, {0, 2, 3}};
    surface.st = {{s, s}, {1, 0}, {1, 1}, {0, 1}};
    const std::vector<std::array<int16_t, 3>> square = {{-512, -512, -512}, {-512, 512, -512}, {-512, 512, 512},
                                                         {-512, -512, 512}};
    surface.frames = {square, square};
    std::string bytes = Md3File({surface}, 2);
    constexpr size_t FIRST_FRAME_BOUNDS = 108;
    std::memcpy(&bytes[FIRST_FRAME_BOUNDS], &boundsMin, sizeof(boundsMin));
    return bytes;
}

TEST_F(AcceptedModelFile, EveryReaderGivesADrawableModel) {
    Materials("lights/white { { map _white } }\n"
              "textures/lit { { blend diffusemap map _white } }\n"
              "textures/base/floor { { blend diffusemap map _white } }\n");
    const std::string uvs = "\tsetAttr -s 3 \".uvst[0].uvsp[0:2]\" 0 0 1 0 0 1;\n";
    const std::string colors = "\tsetAttr -s 1 \".clr[0]\" 1 0.5 0 1;\n";
    const std::string normals = "\tsetAttr -s 3 \".n[0:2]\" -type \"float3\" 0 0 1 0 0 1 0 0 1;\n";
    const std::string aseFacing = "*MESH_VERTEX 0 -8 -8 -8 *MESH_VERTEX 1 -8 8 -8 *MESH_VERTEX 2 -8 0 8";
    const std::string aseCoordinates = "*MESH_TVERTLIST { *MESH_TVERT 0 0 0 0 *MESH_TVERT 1 1 0 0 "
                                       "*MESH_TVERT 2 inf nan 0 }\n*MESH_NUMTVFACES 1 *MESH_TFACELIST { "
                                       "*MESH_TFACE 0 0 1 2 }\n";
    const std::string aseNormals = "*MESH_NORMALS { *MESH_FACENORMAL 0 -1 0 0 *MESH_VERTEXNORMAL 0 nan 0 0 "
                                   "*MESH_VERTEXNORMAL 1 -1 0 0 *MESH_VERTEXNORMAL 2 -inf 0 0 }\n";
    LwoBytes surfaced = Lwo2Triangle(8);
    surfaced.Chunk("SURF", LwoBytes().S0("textures/lit").S0("").Sub("COLR", LwoBytes().Vec(1, 0.5f, 0).VX(0)));
    const modelFileCase_t cases[] = {
        {"a Maya triangle", "models/plain.ma", MayaTriangle("0 0 0  8 0 0  0 8 8")},
        {"a Maya triangle with texture coordinates, a colour and normals", "models/full.ma",
         MayaTriangle("0 0 0  8 0 0  0 8 8", uvs + colors + normals, "f 3 0 1 -3 mu 0 3 0 1 2 fc 3 0 -1 0")},
        {"a Maya mesh whose counts declare more than it gives", "models/sparse.ma",
         MayaTriangle("0 0 0  8 0 0  0 8 8", "\tsetAttr -s 9 \".uvst[0].uvsp[0]\" 0.5 0.5;\n", "f 3 0 1 -3")},
        {"a Maya vertex beyond the float range", "models/huge.ma", MayaTriangle("0 0 0  1e39 0 0  0 8 8"), false},
        {"a LightWave object", "models/plain.lwo", LwoForm("LWO2", surfaced)},
        {"a LightWave object without its surface chunk", "models/bare.lwo", LwoForm("LWO2", Lwo2Triangle(8))},
        {"an older LightWave object", "models/old.lwo", LwobTriangle()},
        {"a LightWave point that is no number", "models/nan.lwo", LwoForm("LWO2", Lwo2Triangle(NOT_A_NUMBER)), false},
        {"a LightWave point at infinity", "models/inf.lwo", LwoForm("LWO2", Lwo2Triangle(INFINITE)), false},
        {"an ASE triangle", "models/plain.ase", AseTriangle(aseFacing)},
        {"an ASE triangle with texture coordinates and normals beyond the floats", "models/odd.ase",
         AseTriangle(aseFacing, aseCoordinates + aseNormals)},
        {"an ASE vertex that is no number", "models/nan.ase",
         AseTriangle("*MESH_VERTEX 0 -8 -8 -8 *MESH_VERTEX 1 -8 8 -8 *MESH_VERTEX 2 nan 0 8")},
        {"an ASE vertex beyond the float range", "models/huge.ase",
         AseTriangle("*MESH_VERTEX 0 -8 -8 -8 *MESH_VERTEX 1 -8 8 -8 *MESH_VERTEX 2 -1e39 0 8"), false},
        {"a heightfield", "models/plain.flt", Heightfield({2, 3, 4, 5})},
        {"a heightfield with heights that are no number or infinite", "models/odd.flt",
         Heightfield({NOT_A_NUMBER, 2, INFINITE, -INFINITE, 3, 4, 5, 6, 7}), false},
    };
    for (const modelFileCase_t& c : cases) {
        DrawOnce(c);
    }
}

// A decal projected along +x onto an accepted ASE triangle with one corner
// beyond the float range: the corners clipped from it can hold no number,
// and the decal is still drawn.
TEST_F(AcceptedModelFile, ADecalOnATriangleBeyondTheFloatRangeIsDrawn) {
    Materials("textures/lit { { blend diffusemap map _white } }\n"
              "decals/mark { decalInfo 10 4 ( 1 1 1 1 ) ( 0 0 0 0 ) { blend add map _white } }\n");
    const std::string ase = AseTriangle("*MESH_VERTEX 0 -16 -8 -8 *MESH_VERTEX 1 -16 8 -8 *MESH_VERTEX 2 -1e39 0 8");
    TestHost().fileSystem.AddFile("models/far.ase", ase, 3);
    zkRenderModelStatic* model = new zkRenderModelStatic;
    loaded.push_back(model);
    model->InitFromFile("models/far.ase");
    ASSERT_FALSE(model->IsDefaultModel());
    ASSERT_TRUE(Load(ProcBuilder::TwoRooms(), "models", ++stamp));
    renderEntity_t entity = Entity(model, zkVec3(192, 64, 64), model->Bounds(nullptr));
    const int handle = world->AddEntityDef(&entity);
    zkFixedWinding square;
    square.p[square.numPoints++] = zkVec5(170, 50, 50, 0, 0);
    square.p[square.numPoints++] = zkVec5(170, 78, 50, 1, 0);
    square.p[square.numPoints++] = zkVec5(170, 78, 78, 1, 1);
    square.p[square.numPoints++] = zkVec5(170, 50, 78, 0, 1);
    const zkMaterial* mark = declManagerLocal.FindMaterial("decals/mark");
    world->ProjectDecal(handle, square, zkVec3(150, 64, 64), true, 30.0f, mark, 0);
    const frameView_t* view = Render(View(zkVec3(140, 64, 64)));
    ASSERT_NE(view, nullptr);
    int decalSurfaces = 0;
    for (int i = 0; i < view->numSurfaces; i++) {
        decalSurfaces += view->surfaces[i]->material == mark ? 1 : 0;
    }
    EXPECT_EQ(decalSurfaces, 1);
}

// Skinned and framed models with values beyond the float range are drawn
// for a frame in their default pose, and reach the view: the skinned ones
// within the bounds an animation would give and with their skeleton drawn,
// the framed ones within their own bounds.
TEST_F(AcceptedModelFile, DynamicModelsWithValuesBeyondTheFloatsDrawAFrame) {
    Materials("lights/white { { map _white } }\n"
              "textures/lit { { blend diffusemap map _white } }\n");
    const struct {
        const char* name;
        const char* fileName;
        std::string bytes;
        bool framed = false;
    } cases[] = {
        {"a skinned square", "models/plain.md5mesh", Md5Square()},
        {"a joint beyond the float range", "models/joint.md5mesh", Md5Square("1e39")},
        {"a weight beyond the float range", "models/weight.md5mesh", Md5Square("0", "-1e39")},
        {"a weight offset beyond the float range", "models/offset.md5mesh", Md5Square("0", "1", "1e39")},
        {"a texture coordinate beyond the float range", "models/st.md5mesh", Md5Square("0", "1", "-8", "1e39")},
        {"a framed square", "models/plain.md3", Md3Square(0, -8), true},
        {"a framed texture coordinate that is no number", "models/st.md3", Md3Square(NOT_A_NUMBER, -8), true},
        {"a frame bound that is no number", "models/bounds.md3", Md3Square(0, NOT_A_NUMBER), true},
        {"an infinite frame bound", "models/far.md3", Md3Square(0, -INFINITE), true},
    };
    r_showSkel.SetInteger(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestHost().fileSystem.AddFile(c.fileName, c.bytes, 3);
        zkRenderModel* model = c.framed ? static_cast<zkRenderModel*>(new zkRenderModelMD3) : new zkRenderModelMD5;
        loaded.push_back(model);
        model->InitFromFile(c.fileName);
        ASSERT_FALSE(model->IsDefaultModel());
        const zkBounds animated(zkVec3(-16, -16, -16), zkVec3(16, 16, 16));
        Draw(model, true, c.framed ? nullptr : &animated);
    }
}

}  // namespace
