// Conversion of ASE results into model surfaces: surface assignment,
// welding through the grid, vertex sharing by texture coordinate, colour and
// normal, texture mapping, and the index checks.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "baselib/core/Exception.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/model/ModelAse.h"
#include "renderer/model/ModelConvert.h"
#include "renderer/model/ModelWeld.h"
#include "tests/renderer/model/ModelFixture.h"

namespace {

// Two ways into the converter: LoadText runs the model's whole load, so a bad file ends as the
// default box, while Convert calls the converter directly and shows its raw surfaces. Models come
// from NewModel and stay listed in owned, so tests don't free them.
class Conversion : public ModelTest {
protected:
    // The settings are global and outlive a test. The merging cases below leave
    // r_mergeModelSurfaces at whatever the last row set, so the values the expectations are built
    // on are put back here, before the base class tears down.
    void TearDown() override {
        r_mergeModelSurfaces.SetBool(true);
        r_slopVertex.SetFloat(0.01f);
        r_slopNormal.SetFloat(0.02f);
        ModelTest::TearDown();
    }
    // The ASE text as a file, loaded through the static model.
    zkRenderModelStatic* LoadText(const std::string& text, bool fast = false) {
        // Each text goes under this one path, which is why the expected errors and warnings
        // further down can spell it out.
        AddFile("models/c.ase", text);
        zkRenderModelStatic* model = NewModel();
        if (fast) {
            model->InitFromFileFast("models/c.ase");
        } else {
            model->InitFromFile("models/c.ase");
        }
        return model;
    }
    // Converts without finishing, so the converter's own vertices are seen.
    zkRenderModelStatic* Convert(const std::string& text, bool fast = false) {
        aseModel_t* ase = ParseAseText(text.c_str(), false);
        zkRenderModelStatic* model = NewModel();
        model->InitEmpty("models/c.ase");
        // This route passes neither of the model's load methods, so the flag that makes the
        // converter skip welding has to be set by hand.
        model->fastLoad = fast;
        // The converter throws on a bad index. The parsed ASE belongs to this function, so it is
        // freed on that path too before the exception goes on to the test.
        try {
            ConvertASEToModelSurfaces(model, ase);
        } catch (...) {
            FreeAseModel(ase);
            throw;
        }
        FreeAseModel(ase);
        return model;
    }
};

TEST_F(Conversion, NullOrEmptyInputLeavesTheModelAlone) {
    zkRenderModelStatic* model = NewModel();
    model->InitEmpty("m");
    EXPECT_FALSE(ConvertASEToModelSurfaces(model, nullptr));
    aseModel_t* empty = ParseAseText("", false);
    // A time other than zero makes the last check mean something: had the converter copied the
    // time before refusing the empty model, Timestamp would read 99.
    empty->timeStamp = 99;
    EXPECT_FALSE(ConvertASEToModelSurfaces(model, empty));
    FreeAseModel(empty);
    EXPECT_EQ(model->NumSurfaces(), 0);
    EXPECT_EQ(model->Timestamp(), 0);
}

TEST_F(Conversion, FoundModelIsFinishedAndPassesCleanup) {
    aseMeshText_t quad = Quad();
    // One coordinate for each position, with texture faces equal to the faces, means both uses of
    // a shared corner agree. The quad therefore keeps 4 vertices for its 6 indexes.
    quad.tvertexes = {zkVec2(0, 0), zkVec2(1, 0), zkVec2(1, 1), zkVec2(0, 1)};
    quad.tfaces = quad.faces;
    AddFile("models/c.ase", AseText({quad}, {"textures/plain"}), 77);
    zkRenderModelStatic* model = NewModel();
    model->InitFromFile("models/c.ase");
    ASSERT_FALSE(model->IsDefaultModel());
    EXPECT_EQ(model->Timestamp(), 77);
    ASSERT_EQ(model->NumSurfaces(), 1);
    const renderModelSurface_t* surface = model->Surface(0);
    EXPECT_EQ(surface->material, Material("textures/plain"));
    EXPECT_EQ(surface->geometry->numVerts, 4);
    EXPECT_EQ(surface->geometry->numIndexes, 6);
    EXPECT_TRUE(surface->geometry->tangentsDone);
    EXPECT_NE(surface->geometry->silhouetteEdges, nullptr);
    // The finished surface has to be valid input for another cleanup, so this call checks the
    // indexes and vertices as a whole rather than one property.
    EXPECT_NO_THROW(R_CleanupTriangles(surface->geometry, false, true, false));
}

TEST_F(Conversion, ObjectsShareSurfacesByMaterialUnlessTheyMustStayApart) {
    struct mergeCase_t {
        const char* what;
        std::vector<std::string> bitmaps;
        std::vector<int> refs;
        bool merge;
        // The expected id of each surface in order; its length is also the expected surface count.
        // With refs 0, 1, 0 the third object joins the first, so three objects give the two ids 0
        // and 1.
        std::vector<int> surfaceIds;
    };
    // The rows change one condition at a time. In the last row merging is off and yet one surface
    // is expected, because without materials the objects all go to a single surface.
    const mergeCase_t cases[] = {
        {"same plain material", {"textures/plain"}, {0, 0}, true, {0}},
        {"merging off", {"textures/plain"}, {0, 0}, false, {0, 1}},
        {"deforming", {"textures/wave"}, {0, 0}, true, {0, 1}},
        {"subview", {"textures/mirror"}, {0, 0}, true, {0, 1}},
        {"discrete", {"textures/discrete"}, {0, 0}, true, {0, 1}},
        {"two materials, three objects", {"textures/plain", "textures/other"}, {0, 1, 0}, true, {0, 1}},
        {"no materials", {}, {0, 0}, false, {0}},
    };
    for (const mergeCase_t& c : cases) {
        SCOPED_TRACE(c.what);
        r_mergeModelSurfaces.SetBool(c.merge);
        std::vector<aseMeshText_t> meshes;
        for (size_t i = 0; i < c.refs.size(); i++) {
            // Each object is placed 3 further on than the one before, so the quads of a merged
            // surface differ in position.
            meshes.push_back(Quad(static_cast<float>(i) * 3.0f));
            meshes.back().materialRef = c.refs[i];
        }
        zkRenderModelStatic* model = Convert(AseText(meshes, c.bitmaps));
        ASSERT_EQ(model->NumSurfaces(), static_cast<int>(c.surfaceIds.size()));
        int totalIndexes = 0;
        for (int s = 0; s < model->NumSurfaces(); s++) {
            EXPECT_EQ(model->Surface(s)->surfaceId, c.surfaceIds[static_cast<size_t>(s)]);
            ASSERT_NE(model->Surface(s)->geometry, nullptr);
            totalIndexes += model->Surface(s)->geometry->numIndexes;
        }
        // A quad is two triangles, or 6 indexes. The sum over the surfaces depends only on the
        // number of objects, 18 for three of them, so a merge that lost or doubled triangles would
        // show here whatever the split.
        EXPECT_EQ(totalIndexes, 6 * static_cast<int>(c.refs.size()));
        // With no material list there is nothing for a reference to point at, and the one surface
        // takes the renderer's fallback material.
        if (c.bitmaps.empty()) {
            EXPECT_EQ(model->Surface(0)->material, renderSystemLocal.fallbackMaterial);
        }
    }
}

// An object without faces shares its surface with the next one without
// copying from arrays it does not have.
TEST_F(Conversion, ObjectsWithoutFacesAddNothingToTheirSurface) {
    aseMeshText_t empty;
    // Both orders matter: in the first the empty object is the one that opens the surface, in the
    // second it joins a surface that already holds a quad.
    for (const std::vector<aseMeshText_t>& meshes :
         {std::vector<aseMeshText_t>{empty, Quad()}, std::vector<aseMeshText_t>{Quad(), empty}}) {
        zkRenderModelStatic* model = Convert(AseText(meshes, {}));
        ASSERT_EQ(model->NumSurfaces(), 1);
        EXPECT_EQ(model->Surface(0)->geometry->numIndexes, 6);
        EXPECT_EQ(model->Surface(0)->geometry->numVerts, 4);
    }
}

// Objects of one material join their surface in file order. The surface
// derives normals when any object with faces lacks them, and also when the
// object without faces that came first lacks them. An object without faces
// that comes after one with faces adds nothing.
TEST_F(Conversion, ObjectsJoinTheirSurfaceInOrderAndDeriveNormalsWhenOneLacksThem) {
    aseMeshText_t empty;
    // The quad without normals starts at x = 5 and the one with normals at x = 0, so the x of
    // vertex 0 tells which object was written first.
    aseMeshText_t plain = Quad(5.0f);
    aseMeshText_t normals = Quad();
    const zkVec3 up(0, 0, 1);
    // One normal for each corner of both faces, all equal, so the normals never split a corner and
    // each quad still gives 4 vertices.
    normals.normals = {{up, up, up}, {up, up, up}};
    struct joinCase_t {
        const char* what;
        std::vector<aseMeshText_t> meshes;
        int verts;
        bool needsNormals;
        float firstX;
    };
    const joinCase_t cases[] = {
        {"both with normals", {normals, normals}, 8, false, 0.0f},
        {"the second without", {normals, plain}, 8, true, 0.0f},
        {"the first without", {plain, normals}, 8, true, 5.0f},
        {"an empty object first", {empty, normals}, 4, true, 0.0f},
        {"an empty object after", {normals, empty}, 4, false, 0.0f},
        {"three in order", {plain, normals, empty, plain}, 12, true, 5.0f},
    };
    for (const joinCase_t& c : cases) {
        SCOPED_TRACE(c.what);
        zkRenderModelStatic* model = Convert(AseText(c.meshes, {}));
        ASSERT_EQ(model->NumSurfaces(), 1);
        const triSurface_t* tri = model->Surface(0)->geometry;
        ASSERT_EQ(tri->numVerts, c.verts);
        // Four vertices stand for one quad and each quad has 6 indexes: 12 vertices are 3 quads
        // and so 18 indexes.
        EXPECT_EQ(tri->numIndexes, c.verts / 4 * 6);
        EXPECT_EQ(tri->needsNormals, c.needsNormals);
        EXPECT_EQ(tri->verts[0].xyz.x, c.firstX);
        // Vertices are appended object by object, four at a time, so dividing an index by 4 names
        // the quad that owns the vertex, and i / 6 names the quad that owns the triangle. Index 13
        // belongs to quad 2 and must refer to one of vertices 8 to 11.
        for (int i = 0; i < tri->numIndexes; i++) {
            EXPECT_EQ(tri->indexes[i] / 4, i / 6) << "each object's triangles use its own vertices";
        }
    }
}

TEST_F(Conversion, PositionsWeldWithinTheToleranceAcrossCellBoundaries) {
    struct weldCase_t {
        const char* what;
        zkVec3 a;
        zkVec3 b;
        float tolerance;
        bool welded;
    };
    // Grid of 32 cells over [0, 32] plus margins: cell boundaries fall near whole numbers.
    const weldCase_t cases[] = {
        {"equal", zkVec3(5, 5, 5), zkVec3(5, 5, 5), 0.01f, true},
        {"within on every axis", zkVec3(5, 5, 5), zkVec3(5.009f, 4.991f, 5.005f), 0.01f, true},
        {"over on one axis", zkVec3(5, 5, 5), zkVec3(5, 5, 5.02f), 0.01f, false},
        {"either side of a cell boundary", zkVec3(16.995f, 3, 3), zkVec3(17.004f, 3, 3), 0.01f, true},
        {"zero tolerance, equal", zkVec3(5, 5, 5), zkVec3(5, 5, 5), 0.0f, true},
        {"zero tolerance, apart", zkVec3(5, 5, 5), zkVec3(5, 5, 5.001f), 0.0f, false},
    };
    for (const weldCase_t& c : cases) {
        SCOPED_TRACE(c.what);
        // Points 0 and 2 are the far corners that fix the bounds of the grid. The pair under test
        // sits at 1 and 3, so a weld has to reach past an unrelated point.
        const zkVec3 points[4] = {zkVec3(0, 0, 0), c.a, zkVec3(32, 32, 32), c.b};
        const std::vector<int> remap = R_WeldPositions(points, 4, c.tolerance, false);
        EXPECT_EQ(remap[0], 0);
        EXPECT_EQ(remap[1], 1);
        // The map holds the index of the first point that matches, and a point that matches none
        // maps to itself. A welded b therefore gives 1 and a separate one gives 3.
        EXPECT_EQ(remap[3], c.welded ? 1 : 3);
        // The last argument turns welding off: point 3 keeps its own index even in the rows where
        // it equals point 1.
        EXPECT_EQ(R_WeldPositions(points, 4, c.tolerance, true)[3], 3);
    }
}

TEST_F(Conversion, ZeroToleranceOverOnePointPerAxisDoesNotDivideByZero) {
    // Equal points with no tolerance give bounds without extent, so a cell size taken from them
    // alone would be zero. They must still all weld to the first.
    const zkVec3 same[3] = {zkVec3(1, 2, 3), zkVec3(1, 2, 3), zkVec3(1, 2, 3)};
    const std::vector<int> remap = R_WeldPositions(same, 3, 0.0f, false);
    EXPECT_EQ(remap, (std::vector<int>{0, 0, 0}));
    const zkVec2 coords[2] = {zkVec2(0.5f, 0.5f), zkVec2(0.5f, 0.5f)};
    EXPECT_EQ(R_WeldTexCoords(coords, 2, 0.0f, false), (std::vector<int>{0, 0}));
    // NaN compares false with everything, so the valid point must not weld to it. Only the valid
    // point's entry is checked.
    const zkVec3 odd[2] = {zkVec3(NAN, 0, 0), zkVec3(1, 0, 0)};
    EXPECT_EQ(R_WeldPositions(odd, 2, 0.01f, false)[1], 1);
}

TEST_F(Conversion, WeldingLargeInputsChainsOnlyNearbyPoints) {
    // A 100 x 100 grid at spacing 1 with each point repeated a hair away: every
    // second copy welds to its original and nothing else does.
    std::vector<zkVec3> points;
    // The copy differs by at most 0.004 on an axis, inside the tolerance of 0.01, while
    // neighbouring originals are a whole unit apart.
    for (int y = 0; y < 100; y++) {
        for (int x = 0; x < 100; x++) {
            points.emplace_back(static_cast<float>(x), static_cast<float>(y), 0.0f);
            points.emplace_back(static_cast<float>(x) + 0.004f, static_cast<float>(y) - 0.004f, 0.003f);
        }
    }
    const std::vector<int> remap = R_WeldPositions(points.data(), static_cast<int>(points.size()), 0.01f, false);
    // Points come in pairs, the original at i and its copy at i + 1: entries 40 and 41 must both
    // read 40. ASSERT ends the test at the first wrong pair instead of reporting thousands.
    for (size_t i = 0; i < points.size(); i += 2) {
        ASSERT_EQ(remap[i], static_cast<int>(i));
        ASSERT_EQ(remap[i + 1], static_cast<int>(i));
    }
}

// The default threshold is 1 - 0.02: a dot product of exactly 0.98 splits,
// 0.99 shares.
TEST_F(Conversion, NormalsSplitAtDotZeroNinetyEightAndShareAtZeroNinetyNine) {
    const uint8_t white[4] = {255, 255, 255, 255};
    // The second normal is deliberately not of unit length. Its dot product with (0, 0, 1) is then
    // the listed value itself, with no rounding from a square root to blur a case that sits right
    // on the threshold.
    for (float dot : {0.98f, 0.99f}) {
        SCOPED_TRACE(dot);
        zkVertexKeyBuilder builder(1, 4, true, R_ModelNormalThreshold());
        // AddCorner returns the vertex for the corner: a new number when no key fits, or the
        // number of the key it shares. A second result of 1 is thus a split and 0 is a share.
        EXPECT_EQ(builder.AddCorner(0, 0, white, zkVec3(0, 0, 1)), 0);
        EXPECT_EQ(builder.AddCorner(0, 0, white, zkVec3(0, 0, dot)), dot <= 0.98f ? 1 : 0);
    }
    // Without normals in use the normal plays no part and is stored as zero.
    zkVertexKeyBuilder plain(1, 4, false, R_ModelNormalThreshold());
    EXPECT_EQ(plain.AddCorner(0, 0, white, zkVec3(0, 0, 1)), 0);
    EXPECT_EQ(plain.AddCorner(0, 0, white, zkVec3(1, 0, 0)), 0);
    EXPECT_EQ(plain.Keys()[0].normal, zkVec3(0, 0, 0));
}

// Many corners on one position, each with its own texture coordinate or
// colour: each finds its vertex again among those that share its position
// in time that does not grow with how many there are.
TEST_F(Conversion, CornersOfOnePositionFindTheirVertexAmongMany) {
    constexpr int CORNERS = 40000;
    const uint8_t white[4] = {255, 255, 255, 255};
    const uint8_t red[4] = {255, 0, 0, 255};
    zkVertexKeyBuilder builder(1, 3 * CORNERS + 3, true, R_ModelNormalThreshold());
    // The first pass creates the keys and the second must find each one again under the same
    // number. A plain search through all keys of the position would need about 40000 * 40000 / 2,
    // or 800 million, comparisons in a pass.
    for (int pass = 0; pass < 2; pass++) {
        for (int i = 0; i < CORNERS; i++) {
            ASSERT_EQ(builder.AddCorner(0, i, white, zkVec3(0, 0, 1)), i) << "pass " << pass;
        }
    }
    // Keys 0 to 39999 exist by now, so the next new vertex is number CORNERS.
    EXPECT_EQ(builder.AddCorner(0, 7, red, zkVec3(0, 0, 1)), CORNERS) << "another colour is another vertex";
    EXPECT_EQ(builder.AddCorner(0, 7, white, zkVec3(1, 0, 0)), CORNERS + 1) << "a normal far from the first";
    // White corners with coordinate 7 now have two keys, 7 with normal (0, 0, 1) and CORNERS + 1
    // with (1, 0, 0). This normal has a dot product of 0 with the first and 0.999 with the second,
    // so the search has to go on past a key that doesn't fit.
    EXPECT_EQ(builder.AddCorner(0, 7, white, zkVec3(0.999f, 0.04f, 0)), CORNERS + 1)
        << "the first key of the group whose normal is near";
    EXPECT_EQ(builder.AddCorner(0, 7, white, zkVec3(0, 0.04f, 0.999f)), 7);
    // Only the red corner and the sideways normal added keys after the passes; the two lookups
    // that matched must not have grown the list.
    ASSERT_EQ(builder.Keys().size(), static_cast<size_t>(CORNERS + 2));
    EXPECT_EQ(builder.Keys()[CORNERS].color[1], 0);
}

// Two faces meeting at an edge: the shared corners' normals from the file
// decide whether they share a vertex.
TEST_F(Conversion, FileNormalsDecideWhetherFacesShareCorners) {
    for (float dot : {0.95f, 0.995f}) {
        SCOPED_TRACE(dot);
        aseMeshText_t mesh = Quad();
        const zkVec3 up(0, 0, 1);
        // A unit vector whose dot product with up is the chosen value: for 0.95 its x is about
        // 0.312. The two values lie on either side of the 0.98 threshold.
        const zkVec3 tilted(std::sqrt(1.0f - dot * dot), 0, dot);
        mesh.normals = {{up, up, up}, {tilted, tilted, tilted}};
        zkRenderModelStatic* model = Convert(AseText({mesh}, {"textures/plain"}));
        const triSurface_t* tri = model->Surface(0)->geometry;
        EXPECT_FALSE(tri->needsNormals);
        // Corners 0 and 2 appear in both faces.
        EXPECT_EQ(tri->numVerts, dot < 0.98f ? 6 : 4);
    }
}

TEST_F(Conversion, RenderbumpedMaterialsIgnoreFileNormals) {
    aseMeshText_t mesh = Quad();
    const zkVec3 up(0, 0, 1);
    const zkVec3 side(1, 0, 0);
    // The two faces' normals are at right angles. If they were used, both shared corners would
    // split and give 6 vertices, so the count of 4 shows that they were left out.
    mesh.normals = {{up, up, up}, {side, side, side}};
    zkRenderModelStatic* model = Convert(AseText({mesh}, {"textures/bumped"}));
    const triSurface_t* tri = model->Surface(0)->geometry;
    EXPECT_TRUE(tri->needsNormals);
    EXPECT_EQ(tri->numVerts, 4);
    // Convert stops before the surface is finished, so the normal is still the zero stored by the
    // converter, not a derived one.
    EXPECT_EQ(tri->verts[0].normal, zkVec3(0, 0, 0));
}

TEST_F(Conversion, FastLoadWeldsNothingButStillSharesCorners) {
    aseMeshText_t mesh = Quad();
    mesh.vertexes.push_back(zkVec3(0, 0, 0));  // a duplicate of vertex 0
    // The third face reaches the first corner through the duplicate, vertex 4. Welding maps 4 to 0
    // and leaves 4 vertices; a fast load keeps 5, still far fewer than the 9 corners, because
    // corners with the same index go on sharing.
    mesh.faces = {{0, 1, 2}, {0, 2, 3}, {4, 3, 2}};
    EXPECT_EQ(Convert(AseText({mesh}, {})) ->Surface(0)->geometry->numVerts, 4);
    EXPECT_EQ(Convert(AseText({mesh}, {}), true)->Surface(0)->geometry->numVerts, 5);
}

TEST_F(Conversion, TextureCoordinatesAreTiledOffsetAndTurned) {
    aseMeshText_t mesh = Quad();
    mesh.tvertexes = {zkVec2(0.5f, 0.25f)};   // stored as (0.5, 0.75)
    // All corners use the one coordinate, so looking at vertex 0 is enough.
    mesh.tfaces = {{0, 0, 0}, {0, 0, 0}};
    std::string text = AseText({mesh}, {"textures/plain"});
    // The 14 characters replaced are the key with its opening brace, and the new text opens the
    // brace again, so the added keys land inside the map's block. If the fixture's spelling
    // changed, find would return npos and replace would throw.
    text.replace(text.find("*MAP_DIFFUSE {"), 14,
                 "*MAP_DIFFUSE { *UVW_U_TILING 2 *UVW_V_TILING 4 *UVW_U_OFFSET 0.5 *UVW_V_OFFSET 1 *UVW_ANGLE 1.5707964");
    const triSurface_t* tri = Convert(text)->Surface(0)->geometry;
    // a = 2 * 0.5 - 0.5 = 0.5, b = 4 * 0.75 + 1 = 4; turned a quarter: s = b, t = -a.
    EXPECT_NEAR(tri->verts[0].st.x, 4.0f, 1e-5f);
    EXPECT_NEAR(tri->verts[0].st.y, -0.5f, 1e-5f);

    // Texture faces that do not match the faces: every coordinate is (0, 0).
    mesh.tfaces = {{0, 0, 0}};
    std::string mismatched = AseText({mesh}, {"textures/plain"});
    // The 18 characters are exactly the key, a space and the digit, so the list of one texture
    // face stays in the text without its count while the mesh has two faces.
    mismatched.replace(mismatched.find("*MESH_NUMTVFACES 1"), 18, "");
    const triSurface_t* flat = Convert(mismatched)->Surface(0)->geometry;
    for (int i = 0; i < flat->numVerts; i++) {
        EXPECT_EQ(flat->verts[i].st, zkVec2(0, 0));
    }
}

TEST_F(Conversion, ColoursComeFromColourFacesOrAreOpaqueWhite) {
    const std::string plain = AseText({Quad()}, {});
    const triSurface_t* white = Convert(plain)->Surface(0)->geometry;
    for (int i = 0; i < white->numVerts; i++) {
        EXPECT_EQ(white->verts[i].color[0], 255);
        EXPECT_EQ(white->verts[i].color[3], 255);
    }
    std::string coloured = plain;
    // The text searched for is the end of the mesh block. Only its first two characters, the tab
    // and the brace, are replaced, and the new text closes the block again, so the colour lists
    // end up inside the mesh.
    coloured.replace(coloured.find("\t}\n\t*MATERIAL_REF"), 2,
                     "\t*MESH_NUMCVERTEX 2 *MESH_CVERTLIST { *MESH_VERTCOL 0 1 0 0 *MESH_VERTCOL 1 0 0 1 }\n"
                     "*MESH_CFACELIST { *MESH_CFACE 0 0 0 0 *MESH_CFACE 1 1 1 1 }\n\t}");
    const triSurface_t* tri = Convert(coloured)->Surface(0)->geometry;
    // Corners 0 and 2 are red in one face and blue in the other: they split.
    EXPECT_EQ(tri->numVerts, 6);
    // Vertex 0 comes from the first corner of the first face and so is red. The file gives three
    // components for a colour; alpha is filled in as 255.
    EXPECT_EQ(tri->verts[0].color[0], 255);
    EXPECT_EQ(tri->verts[0].color[2], 0);
    EXPECT_EQ(tri->verts[0].color[3], 255);
}

TEST_F(Conversion, BadIndexesRaiseRecoverableErrorsAndLeaveTheBox) {
    struct indexCase_t {
        const char* what;
        std::string text;
        const char* error;
    };
    aseMeshText_t badVertex = Quad();
    // A quad has vertices 0 to 3, so 4 is the first index out of range. The coordinate case does
    // the same with index 1 in a list of one, and the material case refers to 3 where only
    // material 0 exists.
    badVertex.faces = {{0, 1, 4}};
    aseMeshText_t badTexCoord = Quad();
    badTexCoord.tvertexes = {zkVec2(0, 0)};
    badTexCoord.tfaces = {{0, 0, 1}, {0, 0, 0}};
    aseMeshText_t badMaterial = Quad();
    badMaterial.materialRef = 3;
    const indexCase_t cases[] = {
        {"vertex", AseText({badVertex}, {}), "ConvertASEToModelSurfaces: bad vertex index in ASE file models/c.ase"},
        {"texture coordinate", AseText({badTexCoord}, {}),
         "ConvertASEToModelSurfaces: bad tex coord index in ASE file models/c.ase"},
        {"material", AseText({badMaterial}, {"textures/plain"}),
         "ConvertASEToModelSurfaces: bad material reference 3 in ASE file models/c.ase"},
    };
    for (const indexCase_t& c : cases) {
        SCOPED_TRACE(c.what);
        // The exception leaves LoadText before it can return the model, which is why the model is
        // fetched below as the last entry of owned.
        EXPECT_THROW(LoadText(c.text), zkException);
        EXPECT_EQ(TestHost().common.errors.back(), c.error);
        // Nothing half-built stays behind: the model is the box, still reloadable.
        const zkRenderModelStatic* model = static_cast<zkRenderModelStatic*>(owned.back());
        EXPECT_TRUE(model->IsDefaultModel());
        EXPECT_TRUE(model->IsReloadable());
        ASSERT_EQ(model->NumSurfaces(), 1);
        EXPECT_EQ(model->Surface(0)->geometry->numVerts, 24);
    }
}

// A count below zero with no list to replace it never reaches the
// conversion (whose miscount checks would end the program): the model is a
// warning and the default box.
TEST_F(Conversion, NegativeCountsWithoutTheirListsGiveTheDefaultModel) {
    const struct {
        const char* what;
        const char* text;
        const char* warning;
    } cases[] = {
        {"faces", "*GEOMOBJECT { *MESH { *MESH_NUMVERTEX 3 *MESH_NUMFACES -1 } }", "*MESH_NUMFACES -1 is negative"},
        {"vertices", "*GEOMOBJECT { *MESH { *MESH_NUMVERTEX -2 } }", "*MESH_NUMVERTEX -2 is negative"},
        {"texture vertices", "*GEOMOBJECT { *MESH { *MESH_NUMTVERTEX -5 } }", "*MESH_NUMTVERTEX -5 is negative"},
        {"animation frame faces", "*GEOMOBJECT { *MESH_ANIMATION { *MESH { *MESH_NUMFACES -3 } } }",
         "*MESH_NUMFACES -3 is negative"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The failed load warning is the same in each row, so without clearing the log one row
        // could pass on the warning left by the row before.
        TestHost().common.Clear();
        // Unlike the bad indexes above, a negative count must not throw: the load returns normally
        // and hands back the model.
        const zkRenderModelStatic* model = LoadText(c.text);
        EXPECT_TRUE(Warned(c.warning));
        EXPECT_TRUE(Warned("Couldn't load model: 'models/c.ase'"));
        EXPECT_TRUE(model->IsDefaultModel());
        ASSERT_EQ(model->NumSurfaces(), 1);
        EXPECT_EQ(model->Surface(0)->geometry->numVerts, 24);
    }
}

}  // namespace
