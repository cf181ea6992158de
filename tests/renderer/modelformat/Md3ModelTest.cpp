// MD3 models: loading a version-15 file into the model's own copy, surface
// names and limits, frame blends, the box of a model without data, files
// whose parts lie outside their data, and names resolving through the model
// manager.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "baselib/core/Exception.h"
#include "renderer/RenderWorldRecords.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/model/RenderModelMD3.h"
#include "renderer/model/RenderModelManagerLocal.h"
#include "tests/renderer/model/ModelFixture.h"
#include "tests/renderer/modelformat/LwoWriter.h"
#include "tests/renderer/modelformat/Md3Writer.h"

namespace {

// Puts MD3 bytes built by Md3File into the test file system, loads them with zkRenderModelMD3 and
// compares what the model reports with the numbers that went in. Load hands back the model,
// Instance asks it for a blend of two frames, and ExpectBox checks a cube around the origin. The
// blend results follow from the vertices of Md3Triangle, so a change to that helper or to the byte
// layout in Md3Writer.h changes what is expected here. The manager test at the end needs Init
// before its lookups and Shutdown after them.
class Md3Model : public ModelTest {
protected:
    // The model goes into owned before InitFromFile runs, so a load that throws, as in
    // SurfaceLimits, still leaves it recorded there. The path is fixed, which is why expected
    // messages can spell out models/t.md3.
    zkRenderModelMD3* Load(const std::string& bytes) {
        AddFile("models/t.md3", bytes);
        zkRenderModelMD3* model = new zkRenderModelMD3;
        owned.push_back(model);
        model->InitFromFile("models/t.md3");
        return model;
    }
    // Instances belong to the test.
    std::unique_ptr<zkRenderModelStatic> Instance(const zkRenderModelMD3* model, int a, int b, float lerp) {
        // lerp is the weight of b: 0.25 gives three quarters of a and one quarter of b.
        return std::unique_ptr<zkRenderModelStatic>(model->InstantiateFrames({a, b, lerp}));
    }
};

// An entity whose material parameters 8, 9 and 10 are the frame blend.
renderEntity_t Entity(float frame, float oldFrame, float backLerp) {
    renderEntity_t entity{};
    entity.materialParms[8] = frame;
    entity.materialParms[9] = oldFrame;
    entity.materialParms[10] = backLerp;
    return entity;
}

const renderEntity_t* AnyEntity() {
    // Being static, the entity outlives the call and the returned pointer stays valid.
    static const renderEntity_t entity = Entity(0, 0, 0);
    return &entity;
}

void ExpectBox(const zkBounds& bounds, float extent, const char* what) {
    EXPECT_EQ(bounds.min, zkVec3(-extent, -extent, -extent)) << what;
    EXPECT_EQ(bounds.max, zkVec3(extent, extent, extent)) << what;
}

TEST_F(Md3Model, LoadsItsOwnCopyWithNamedSurfaces) {
    md3TestSurface_t head = Md3Triangle();
    head.name = "Head_1";
    md3TestSurface_t body = Md3Triangle();
    body.name = "Body";
    body.shaders = {"textures/other", "textures/plain"};
    const std::string file = Md3File({head, body}, 2);
    zkRenderModelMD3* model = Load(file);
    ASSERT_TRUE(model->HasData());
    EXPECT_EQ(model->DataSize(), static_cast<int>(file.size()));
    EXPECT_EQ(model->IsDynamicModel(), DM_CACHED);
    ASSERT_EQ(model->NumMD3Surfaces(), 2);
    EXPECT_STREQ(model->MD3SurfaceName(0), "head") << "lower-cased, the _1 ending cut";
    EXPECT_STREQ(model->MD3SurfaceName(1), "body");
    ExpectBox(model->Bounds(), 10, "without an entity: the 20-unit box");
    // Md3File writes frame f with an extent of f + 1, so frame 0 gives 1; a 10 here would mean the
    // entity was ignored.
    ExpectBox(model->Bounds(AnyEntity()), 1, "with an entity: frame 0's bounds");
    EXPECT_TRUE(TestHost().common.warnings.empty());

    model->InitFromFile("models/t.md3");
    EXPECT_EQ(model->DataSize(), 2 * static_cast<int>(file.size())) << "each load adds its data size";
    EXPECT_EQ(model->NumMD3Surfaces(), 2) << "a reload replaces the copy";
}

TEST_F(Md3Model, InstancesBlendTwoFrames) {
    md3TestSurface_t body = Md3Triangle();
    body.shaders = {"textures/other", "textures/plain"};
    zkRenderModelMD3* model = Load(Md3File({body}, 2));
    struct Case {
        int a;
        int b;
        float lerp;
        zkVec3 second;  // the second vertex: (1, 0, 0) in frame 0, (2, 0, 0) in frame 1
        zkVec3 third;   // (0, 2, 0) in frame 0, (0, 4, 1) in frame 1
    };
    // Positions are a + lerp * (b - a): for frames 0 and 1 at 0.25 the second vertex has x = 1 +
    // 0.25 * 1 = 1.25. In the last row 7 becomes 1 and -3 becomes 0, which is halfway from frame 1
    // back to frame 0. Floats hold these fractions exactly, so the comparisons need no tolerance.
    const Case cases[] = {
        {0, 1, 0.0f, zkVec3(1, 0, 0), zkVec3(0, 2, 0)},
        {1, 0, 0.0f, zkVec3(2, 0, 0), zkVec3(0, 4, 1)},
        {0, 1, 0.25f, zkVec3(1.25f, 0, 0), zkVec3(0, 2.5f, 0.25f)},
        {0, 1, 1.0f, zkVec3(2, 0, 0), zkVec3(0, 4, 1)},
        {7, -3, 0.5f, zkVec3(1.5f, 0, 0), zkVec3(0, 3, 0.5f)},  // frames clamp to those the surface holds
    };
    for (const Case& c : cases) {
        std::unique_ptr<zkRenderModelStatic> instance = Instance(model, c.a, c.b, c.lerp);
        ASSERT_EQ(instance->NumSurfaces(), 1);
        const renderModelSurface_t* surface = instance->Surface(0);
        EXPECT_EQ(surface->surfaceId, 0);
        EXPECT_EQ(surface->material, Material("textures/other")) << "the first shader's material";
        const triSurface_t* tri = surface->geometry;
        ASSERT_EQ(tri->numVerts, 3);
        ASSERT_EQ(tri->numIndexes, 3);
        EXPECT_EQ(tri->indexes[2], 2);
        EXPECT_EQ(tri->verts[1].xyz, c.second) << c.a << " " << c.b << " " << c.lerp;
        EXPECT_EQ(tri->verts[2].xyz, c.third) << c.a << " " << c.b << " " << c.lerp;
        EXPECT_EQ(tri->verts[2].st, zkVec2(0, 1));
        // The second vertex has the largest x in both frames, so the box must end exactly there.
        EXPECT_EQ(instance->Bounds().max.x, c.second.x) << "the instance's bounds hold its surfaces";
    }
}

TEST_F(Md3Model, EntityParametersGiveTheBlend) {
    struct Case {
        float frame;
        float oldFrame;
        int frameA;
        int frameB;
    };
    // Fractions are cut toward zero: -1.5 gives -1, where rounding down would give -2. Values no
    // int can hold, such as 1e20 and NaN, give 0; a plain cast of them is undefined in C++.
    // Clamping to existing frames is not part of this step, so -1 comes through.
    const Case cases[] = {
        {2.9f, 1.0f, 2, 1}, {-1.5f, 0.5f, -1, 0}, {1e20f, -1e20f, 0, 0}, {NAN, INFINITY, 0, 0},
    };
    for (const Case& c : cases) {
        const md3FrameBlend_t blend = R_MD3EntityFrameBlend(Entity(c.frame, c.oldFrame, 0.5f));
        EXPECT_EQ(blend.frameA, c.frameA) << c.frame;
        EXPECT_EQ(blend.frameB, c.frameB) << c.oldFrame;
        EXPECT_EQ(blend.lerp, 0.5f);
    }
}

TEST_F(Md3Model, SurfaceLimits) {
    md3TestSurface_t large;
    // st sets the vertex count Md3Surface writes, so the frame below must hold the same 1000
    // positions.
    for (int v = 0; v < 1000; v++) {
        large.st.push_back({0, 0});
    }
    large.frames.resize(1);
    large.frames[0].resize(1000, {{1, 2, 3}});
    large.triangles.resize(2000, {{0, 1, 2}});
    zkRenderModelMD3* model = Load(Md3File({large}, 1));
    EXPECT_TRUE(model->HasData()) << "1000 vertices and 2000 triangles load";

    // Both copies start from the surface that just loaded and go one over a single limit, so the
    // error can only come from that limit. A vertex needs an entry in st and in the frame.
    md3TestSurface_t tooManyVerts = large;
    tooManyVerts.st.push_back({0, 0});
    tooManyVerts.frames[0].push_back({{0, 0, 0}});
    md3TestSurface_t tooManyTriangles = large;
    tooManyTriangles.triangles.push_back({{0, 1, 2}});
    struct Case {
        md3TestSurface_t surface;
        const char* message;
    };
    const Case cases[] = {
        {tooManyVerts, "InitFromFile: models/t.md3 has more than 1000 verts on a surface (1001)"},
        {tooManyTriangles, "InitFromFile: models/t.md3 has more than 2000 triangles on a surface (2001)"},
    };
    for (const Case& c : cases) {
        try {
            // The load has to throw; getting past it records a failure, and the next case still
            // runs.
            Load(Md3File({c.surface}, 1));
            ADD_FAILURE() << "no error for: " << c.message;
        } catch (const zkException& error) {
            EXPECT_NE(std::string(error.error).find(c.message), std::string::npos) << error.error;
        }
    }
}

TEST_F(Md3Model, ModelsWithoutDataBoundAndInstantiateEmpty) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* warning;  // null: none
    };
    const std::string good = Md3File({Md3Triangle()}, 2);
    std::string pastFile = good;
    Md3Bytes patch;
    patch.bytes = pastFile;
    // 104 is where Md3File puts ofsEnd, the last int of the header. The file is 480 bytes long, so
    // the field now claims 580.
    patch.PutInt(104, static_cast<int32_t>(good.size() + 100));
    pastFile = patch.bytes;
    // Works on a fresh copy per call, so a case carries exactly one changed int and good stays
    // intact.
    auto patched = [&good](size_t offset, int32_t value) {
        Md3Bytes bytes;
        bytes.bytes = good;
        bytes.PutInt(offset, value);
        return bytes.bytes;
    };
    // Start of the first surface: the 108-byte header and two 56-byte frames give 220. Added to
    // it, 72 is the frame count, 80 the vertex count, 88 the triangle offset and 104 the offset of
    // the surface's end.
    const size_t surface = 108 + 2 * 56;
    // In the 480-byte file a surface at 430 lacks room for its 108-byte header, and a second
    // surface would start at 480, where the data ends. Fifty frames of three 8-byte positions need
    // 1200 bytes. The last row sets the first triangle's third index to 3, while three vertices
    // allow 0 to 2.
    const Case cases[] = {
        {"version 14", Md3File({Md3Triangle()}, 2, 14), "has wrong version (14 should be 15)"},
        {"version 16", Md3File({Md3Triangle()}, 2, 16), "has wrong version (16 should be 15)"},
        {"no frames", patched(76, 0), "has no frames"},
        {"an empty file", "", nullptr},
        {"a file shorter than its header", good.substr(0, 60), "has parts outside its data"},
        // Each of these would read past the model's data.
        {"ofsEnd beyond the file", pastFile, "has parts outside its data"},
        {"frames beyond the data", patched(92, static_cast<int32_t>(good.size())), "has parts outside its data"},
        {"a surface beyond the data", patched(100, static_cast<int32_t>(good.size() - 50)),
         "has parts outside its data"},
        {"more surfaces than the data holds", patched(84, 2), "has parts outside its data"},
        {"triangles beyond the data", patched(surface + 88, 100000), "has parts outside its data"},
        {"positions of more frames than the data holds", patched(surface + 72, 50), "has parts outside its data"},
        {"a negative vertex count", patched(surface + 80, -1), "has parts outside its data"},
        {"a surface chain that stands still", patched(surface + 104, 0), "has parts outside its data"},
        {"a negative frame count", patched(surface + 72, INT32_MIN), "has parts outside its data"},
        {"a triangle naming a vertex the surface lacks", patched(surface + 108 + 68 + 8, 3),
         "has parts outside its data"},
    };
    for (const Case& c : cases) {
        // Warnings left by the previous case could otherwise satisfy Warned or break the empty
        // check.
        TestHost().common.Clear();
        zkRenderModelMD3* model = Load(c.bytes);
        EXPECT_FALSE(model->HasData()) << c.what;
        if (c.warning != nullptr) {
            EXPECT_TRUE(Warned(c.warning)) << c.what;
        } else {
            EXPECT_TRUE(TestHost().common.warnings.empty()) << c.what;
        }
        ExpectBox(model->Bounds(AnyEntity()), 10, c.what);
        // The instance is dereferenced right away, so a model without data has to return an empty
        // one, not null.
        std::unique_ptr<zkRenderModelStatic> instance = Instance(model, 0, 1, 0.5f);
        EXPECT_EQ(instance->NumSurfaces(), 0) << c.what;
    }
}

TEST_F(Md3Model, NamesResolveThroughTheModelManager) {
    renderModelManagerLocal.Init();
    AddFile("models/walker.md3", Md3File({Md3Triangle()}, 2));
    // Models found through the manager are not deleted here, unlike the instances made from them.
    zkRenderModel* md3 = renderModelManagerLocal.FindModel("models/walker.md3");
    ASSERT_NE(md3, nullptr);
    EXPECT_EQ(md3->IsDynamicModel(), DM_CACHED);
    EXPECT_TRUE(static_cast<zkRenderModelMD3*>(md3)->HasData());
    const renderEntity_t entity = Entity(1, 0, 0.25f);
    zkRenderModel* first = md3->InstantiateDynamicModel(&entity, nullptr, nullptr);
    // After this call first must be neither used nor deleted; only instance is left to delete.
    zkRenderModel* instance = md3->InstantiateDynamicModel(&entity, nullptr, first);  // deletes the first
    ASSERT_EQ(instance->NumSurfaces(), 1);
    EXPECT_EQ(instance->Surface(0)->geometry->verts[1].xyz, zkVec3(1.75f, 0, 0)) << "3/4 of frame 1, 1/4 of frame 0";
    delete instance;
    instance = md3->InstantiateDynamicModel(nullptr, nullptr, nullptr);
    EXPECT_EQ(instance->NumSurfaces(), 0) << "no entity, no frames";
    delete instance;

    LwoBytes chunks;
    chunks.Chunk("TAGS", LwoTags({"textures/plain"}));
    chunks.Chunk("PNTS", LwoPoints({0, 0, 0, 1, 0, 0, 0, 1, 0}));
    chunks.Chunk("POLS", LwoFaces({{0, 1, 2}}));
    AddFile("models/tri.lwo", LwoForm("LWO2", chunks));
    zkRenderModel* lwo = renderModelManagerLocal.FindModel("models/tri.lwo");
    EXPECT_FALSE(lwo->IsDefaultModel());
    // DM_STATIC, against DM_CACHED above, shows that the .lwo name led to a different kind of
    // model.
    EXPECT_EQ(lwo->IsDynamicModel(), DM_STATIC);
    renderModelManagerLocal.Shutdown();
}

}  // namespace
