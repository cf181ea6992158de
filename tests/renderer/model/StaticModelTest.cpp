// Static models: loading by extension, the default box, FinishSurfaces,
// listing and printing, surface removal, and the render-demo record.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "baselib/core/Exception.h"
#include "framework/files/DemoFile.h"
#include "renderer/geometry/TriSurface.h"
#include "tests/renderer/model/ModelFixture.h"

namespace {

// Builds static render models by hand, from stored files and from demo records, then checks their
// surfaces, bounds, flags and printed text. QuadModel runs the usual path of InitEmpty, AddSurface
// and FinishSurfaces, and tests that need other geometry go through those calls themselves.
// Bounds, normals and back sides are read only after FinishSurfaces or BuildDefaultBox, because
// those calls produce them. Warnings, errors and listings are read back from the host's common
// object, which keeps what earlier calls left there, so a test either clears it first or reads
// just the last error.
class StaticModels : public ModelTest {
protected:
    // A model with one surface per (material, quad x offset), finished.
    zkRenderModelStatic* QuadModel(const std::vector<std::pair<const char*, float>>& parts, const char* name = "q") {
        zkRenderModelStatic* model = NewModel();
        model->InitEmpty(name);
        for (const auto& [material, x] : parts) {
            renderModelSurface_t surface;
            // The id is the index the surface is about to take, so ids run 0, 1, 2 in the order of
            // the parts and none is negative.
            surface.surfaceId = model->NumSurfaces();
            surface.material = Material(material);
            // Each vertex is x, y, z, s, t. The quad lies flat at z = 0 with an area of 1, which
            // the surface area test counts on; x = 5 gives corners from (5, 0, 0) to (6, 1, 0).
            surface.geometry = ModelSurface({{x, 0, 0, 0, 0}, {x + 1, 0, 0, 1, 0}, {x + 1, 1, 0, 1, 1}, {x, 1, 0, 0, 1}},
                                            {0, 1, 2, 0, 2, 3});
            // The vertex list holds no normals, so FinishSurfaces is told to derive them; the back
            // side test compares their signs.
            surface.geometry->needsNormals = true;
            model->AddSurface(surface);
        }
        model->FinishSurfaces();
        return model;
    }
    std::string ListLine(const zkRenderModel* model) {
        // Without this the result would also hold earlier output, and the box test compares the
        // whole string for equality.
        TestHost().common.Clear();
        model->List();
        return Output();
    }
};

// Six faces of four corners make 24 vertices, so faces share none and each can carry its own
// texture corners; 12 triangles make the 36 indexes. No FinishSurfaces call follows here, so
// BuildDefaultBox itself has to leave bounds, normals and the loaded flag ready.
TEST_F(StaticModels, DefaultBoxIsTwelveTrianglesSixteenUnitsWideWithTheDefaultMaterial) {
    zkRenderModelStatic* model = NewModel();
    model->InitEmpty("box");
    model->BuildDefaultBox();

    ASSERT_EQ(model->NumSurfaces(), 1);
    const renderModelSurface_t* surface = model->Surface(0);
    EXPECT_EQ(surface->surfaceId, 0);
    EXPECT_EQ(surface->material, renderSystemLocal.fallbackMaterial);
    ASSERT_EQ(surface->geometry->numVerts, 24);
    ASSERT_EQ(surface->geometry->numIndexes, 36);
    EXPECT_TRUE(surface->geometry->needsNormals);
    EXPECT_TRUE(model->IsDefaultModel());
    EXPECT_TRUE(model->IsLoaded());
    const zkBounds bounds = model->Bounds();
    EXPECT_EQ(bounds.min, zkVec3(-8, -8, -8));
    EXPECT_EQ(bounds.max, zkVec3(8, 8, 8));
    // The first face: corners (-1,1,1) (1,1,1) (1,-1,1) (-1,-1,1) scaled by 8, texture corners in order.
    const zkDrawVert* v = surface->geometry->verts;
    EXPECT_EQ(v[0].xyz, zkVec3(-8, 8, 8));
    EXPECT_EQ(v[1].xyz, zkVec3(8, 8, 8));
    EXPECT_EQ(v[2].xyz, zkVec3(8, -8, 8));
    EXPECT_EQ(v[2].st, zkVec2(1, 1));
    EXPECT_EQ(v[3].st, zkVec2(0, 1));
    // Cleaned: closed, and normals derived pointing out of the box.
    EXPECT_TRUE(surface->geometry->closedHull);
    // The box is centred on the origin, so a normal pointing outwards has a positive product with
    // its vertex position. At (-8, 8, 8) an inward (0, 0, -1) would give -8.
    EXPECT_GT(v[0].normal * v[0].xyz, 0.0f);
}

// Each row: a file name (with a file present or not), and what the model becomes.
struct initCase_t {
    // Also expected back from Name() with its case and path unchanged.
    const char* name;
    const char* file;         // stored file or null
    // Where this is false, the model must also hold the single quad of the stored file.
    bool defaulted;
    // False just for an unknown or absent extension; a known extension stays reloadable even when
    // the file is missing.
    bool reloadable;
    // True for the lower-case "_area" prefix alone: "_AREA3.ase" is an ordinary model.
    bool staticWorld;
    const char* warning;      // a warning that must appear, or null
};

// The extension is matched without regard to case, as "MODELS/B.ASE" shows, while the area prefix
// is matched with it. A null warning means that the text isn't checked, not that nothing may be
// printed.
TEST_F(StaticModels, InitFromFileChoosesByExtensionAndFallsBackToTheBox) {
    const std::string quad = AseText({Quad()}, {});
    const initCase_t cases[] = {
        {"models/a.ase", "models/a.ase", false, true, false, nullptr},
        {"MODELS/B.ASE", "MODELS/B.ASE", false, true, false, nullptr},
        {"models/missing.ase", nullptr, true, true, false, "Couldn't load model: 'models/missing.ase'"},
        {"models/a.obj", nullptr, true, false, false, "unknown type for model: 'models/a.obj'"},
        {"models/noextension", nullptr, true, false, false, "unknown type for model: 'models/noextension'"},
        {"models/a.lwo", nullptr, true, true, false, "Couldn't load model: 'models/a.lwo'"},
        {"_area3.ase", nullptr, true, true, true, nullptr},
        {"_AREA3.ase", nullptr, true, true, false, nullptr},
    };
    for (const initCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the warnings of earlier rows, so that Warned sees just what this load prints.
        TestHost().common.Clear();
        if (c.file != nullptr) {
            AddFile(c.file, quad);
        }
        zkRenderModelStatic* model = NewModel();
        model->InitFromFile(c.name);
        EXPECT_STREQ(model->Name(), c.name);
        EXPECT_EQ(model->IsDefaultModel(), c.defaulted);
        EXPECT_EQ(model->IsReloadable(), c.reloadable);
        EXPECT_EQ(model->IsStaticWorldModel(), c.staticWorld);
        // Holds for the failed rows too, since a model that fell back to the box counts as loaded.
        EXPECT_TRUE(model->IsLoaded());
        if (c.warning != nullptr) {
            EXPECT_TRUE(Warned(c.warning));
        }
        if (!c.defaulted) {
            EXPECT_EQ(model->NumSurfaces(), 1);
            EXPECT_EQ(model->Surface(0)->geometry->numIndexes, 6);
        }
    }
}

// LoadModel takes no argument, so PurgeModel may drop the surfaces and the loaded flag but has to
// keep the name; without it there would be no file to read again.
TEST_F(StaticModels, LoadModelReadsItsOwnFileAgainAfterAPurge) {
    AddFile("models/q.ase", AseText({Quad()}, {}));
    zkRenderModelStatic* model = NewModel();
    model->InitFromFile("models/q.ase");
    model->PurgeModel();
    EXPECT_FALSE(model->IsLoaded());
    EXPECT_EQ(model->NumSurfaces(), 0);
    EXPECT_STREQ(model->Name(), "models/q.ase");

    model->LoadModel();
    EXPECT_TRUE(model->IsLoaded());
    EXPECT_FALSE(model->IsDefaultModel());
    EXPECT_EQ(model->NumSurfaces(), 1);
}

TEST_F(StaticModels, BackSidesFollowEveryOriginalSurfaceReversed) {
    const zkMaterial* twoSided = Material("textures/other");
    // The material is shared by every surface that names it. The flag is needed only while
    // QuadModel finishes the model and is taken back right after, or later models with this
    // material would gain extra surfaces.
    const_cast<zkMaterial*>(twoSided)->shouldCreateBackSides = true;
    zkRenderModelStatic* model = QuadModel({{"textures/other", 0}, {"textures/plain", 5}});
    const_cast<zkMaterial*>(twoSided)->shouldCreateBackSides = false;

    // Two parts and one reversed copy. The copy of surface 0 lands at index 2, behind the plain
    // surface, so the indexes of the original surfaces don't shift.
    ASSERT_EQ(model->NumSurfaces(), 3);
    EXPECT_EQ(model->Surface(0)->material, twoSided);
    EXPECT_EQ(model->Surface(1)->material, Material("textures/plain"));
    EXPECT_EQ(model->Surface(2)->material, twoSided);
    // A negative id would let RemoveSurfacesWithNegativeId take the copy away together with the
    // overlays.
    EXPECT_GE(model->Surface(2)->surfaceId, 0);
    // The copy faces the other way.
    EXPECT_LT(model->Surface(0)->geometry->verts[0].normal.z * model->Surface(2)->geometry->verts[0].normal.z, 0.0f);
}

TEST_F(StaticModels, DeformingSurfacesGetACubeTwentyUnitsBeyondTheirSphere) {
    zkRenderModelStatic* model = QuadModel({{"textures/wave", 0}});
    // Centre (0.5, 0.5, 0); radius |min - centre| = sqrt(0.5) plus 20, on every axis.
    const float r = std::sqrt(0.5f) + 20.0f;
    const zkBounds bounds = model->Bounds();
    // With r about 20.707, min.x is about -20.207, while z, whose centre is 0, runs from -20.707
    // to 20.707 although the quad itself is flat.
    EXPECT_NEAR(bounds.min.x, 0.5f - r, 1e-4f);
    EXPECT_NEAR(bounds.max.z, r, 1e-4f);
    EXPECT_NEAR(bounds.min.z, -r, 1e-4f);

    // The counterpart: a material that doesn't deform keeps the exact bounds, with no depth in z.
    zkRenderModelStatic* still = QuadModel({{"textures/plain", 0}});
    EXPECT_EQ(still->Bounds().min, zkVec3(0, 0, 0));
    EXPECT_EQ(still->Bounds().max, zkVec3(1, 1, 0));
}

TEST_F(StaticModels, FastLoadOnlyBoundsAndKeepsTheOrigin) {
    zkRenderModelStatic* model = NewModel();
    // Has to be set before FinishSurfaces, which picks its path by it; setting it before InitEmpty
    // also relies on InitEmpty leaving it alone.
    model->fastLoad = true;
    model->InitEmpty("far");
    renderModelSurface_t surface{0, Material("textures/plain"),
                                 ModelSurface({{100, 100, 100, 0, 0}, {101, 100, 100, 0, 0}, {100, 101, 100, 0, 0}},
                                              {0, 1, 2})};
    model->AddSurface(surface);
    model->FinishSurfaces();
    // The triangle alone spans (100, 100, 100) to (101, 101, 100). The origin is kept in the
    // bounds, so min stays at (0, 0, 0).
    EXPECT_EQ(model->Bounds().min, zkVec3(0, 0, 0));
    EXPECT_EQ(model->Bounds().max, zkVec3(101, 101, 100));
    // Still null, which shows that the fast path left the full surface processing out.
    EXPECT_EQ(model->Surface(0)->geometry->silRemap, nullptr);
}

// A surface without vertices (a model file may hold one) adds nothing to the model's bounds; its cleared bounds
// would stretch them across the whole world, and the model would never be culled.
TEST_F(StaticModels, ASurfaceWithoutVerticesLeavesTheBoundsToTheOthers) {
    // Fast and full loading arrive at their bounds in different ways, so the empty surface is
    // tried with both.
    for (const bool fast : {true, false}) {
        zkRenderModelStatic* model = NewModel();
        model->fastLoad = fast;
        model->InitEmpty(fast ? "fast" : "full");
        model->AddSurface({0, Material("textures/plain"),
                           ModelSurface({{1, 2, 3, 0, 0}, {4, 2, 3, 0, 0}, {1, 5, 3, 0, 0}}, {0, 1, 2})});
        model->AddSurface({1, Material("textures/plain"), ModelSurface({}, {})});
        model->FinishSurfaces();
        // The triangle's x runs from 1 to 4, and the fast path may add the origin, so exact values
        // would differ between the passes. A limit of 100 fits both and still catches bounds
        // stretched by the empty surface.
        EXPECT_LT(model->Bounds().max.x, 100.0f) << "fast load " << fast;
        EXPECT_GT(model->Bounds().min.x, -100.0f) << "fast load " << fast;
    }
}

// The first surface is sound and the second broken, so the error must name index 1. One surface
// left afterwards means that the box replaced both, not just the broken one.
TEST_F(StaticModels, SurfaceWithoutGeometryOrMaterialTurnsIntoTheBoxAndRaises) {
    struct missingCase_t {
        // Exactly one of the two flags is false in each row; the false one makes that pointer of
        // the second surface null.
        bool geometry;
        bool material;
        const char* error;
    };
    const missingCase_t cases[] = {
        {false, true, "Model broken, surface 1 had NULL geometry"},
        {true, false, "Model broken, surface 1 had NULL shader"},
    };
    for (const missingCase_t& c : cases) {
        SCOPED_TRACE(c.error);
        zkRenderModelStatic* model = NewModel();
        model->InitEmpty("broken");
        model->AddSurface({0, Material("textures/plain"), ModelSurface({{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}},
                                                                       {0, 1, 2})});
        model->AddSurface({1, c.material ? Material("textures/plain") : nullptr,
                           c.geometry ? ModelSurface({{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}}, {0, 1, 2})
                                      : nullptr});
        // The box must be in place before the error is raised, as the checks below look at the
        // model after the exception has left FinishSurfaces.
        EXPECT_THROW(model->FinishSurfaces(), zkException);
        EXPECT_EQ(TestHost().common.errors.back(), c.error);
        EXPECT_TRUE(model->IsDefaultModel());
        EXPECT_EQ(model->NumSurfaces(), 1);
    }
}

// The total lives on the material, not on the model: two quads in one model and one in the next,
// each of area 1, add up to 3. The exact sums need both totals to be zero when the test starts.
TEST_F(StaticModels, SurfaceAreasAccumulateOnTheMaterialOverModels) {
    QuadModel({{"textures/other", 0}, {"textures/other", 3}});
    QuadModel({{"textures/other", 0}});
    EXPECT_FLOAT_EQ(R_MaterialSurfaceArea(Material("textures/other")), 3.0f);
    EXPECT_FLOAT_EQ(R_MaterialSurfaceArea(Material("textures/plain")), 0.0f);
}

TEST_F(StaticModels, ListLineCarriesSizesAndFlags) {
    zkRenderModelStatic* empty = NewModel();
    empty->InitEmpty("empty");
    empty->FinishSurfaces();
    EXPECT_NE(ListLine(empty).find(" (EMPTY BOUNDS)"), std::string::npos);
    EXPECT_EQ(ListLine(empty).find(" (DEFAULTED)"), std::string::npos);

    zkRenderModelStatic* box = NewModel();
    box->InitEmpty("box");
    box->BuildDefaultBox();
    char expected[128];
    // C stands for a closed model, then come memory, surfaces, vertices, triangles and name. The
    // division drops the remainder, so 2047 bytes would show as 1k.
    std::snprintf(expected, sizeof(expected), "C%4ik %3i %4i %4i box (DEFAULTED)\n", box->Memory() / 1024, 1, 24, 12);
    EXPECT_EQ(ListLine(box), expected);

    // Exactly 100000 wide is not huge; a little more is.
    for (float width : {100000.0f, 100001.0f}) {
        zkRenderModelStatic* wide = NewModel();
        wide->InitEmpty("wide");
        wide->AddSurface({0, Material("textures/plain"),
                          ModelSurface({{0, 0, 0, 0, 0}, {width, 0, 0, 0, 0}, {0, 1, 0, 0, 0}}, {0, 1, 2})});
        wide->FinishSurfaces();
        // Expects no flag for 100000 and the flag for 100001. A float holds both numbers exactly,
        // so no rounding blurs the limit.
        EXPECT_EQ(ListLine(wide).find(" (HUGE BOUNDS)") != std::string::npos, width > 100000.0f) << width;
        EXPECT_EQ(ListLine(wide)[0], ' ');  // an open triangle
    }
}

TEST_F(StaticModels, PrintNamesEverySurfaceAndMarksSmoothedOnes) {
    zkRenderModelStatic* box = NewModel();
    box->InitEmpty("box");
    box->BuildDefaultBox();
    TestHost().common.Clear();
    box->Print();
    const std::string out = Output();
    // The text is searched for as one unbroken piece: name, bounds, heading and the surface row
    // must follow each other directly, while other text may stand before or after.
    EXPECT_NE(out.find("box\nStatic model.\nbounds: (-8.000000 -8.000000 -8.000000) to (8.000000 8.000000 8.000000)\n"
                       "    verts  tris material\n 0:    24    12 _default (smoothed)\n"),
              std::string::npos)
        << out;
}

TEST_F(StaticModels, MemoryCountsTheObjectTheLongNameAndTheGeometry) {
    zkRenderModelStatic* model = NewModel();
    model->InitEmpty("short");
    // A short name fits inside the object and adds nothing to its size.
    EXPECT_EQ(model->Memory(), static_cast<int>(sizeof(zkRenderModelStatic)));
    model->InitEmpty("models/a/rather/long/name/beyond/the/inline/buffer.ase");
    const int longName = model->Memory();
    // The name has 54 characters, 55 with the terminating zero. The string may reserve more than
    // that, hence no exact comparison.
    EXPECT_GE(longName, static_cast<int>(sizeof(zkRenderModelStatic)) + 55);
    model->BuildDefaultBox();
    // The total grows by exactly one list entry and the geometry behind it. The name's share stays
    // as it was, so BuildDefaultBox must not change the name.
    EXPECT_EQ(model->Memory(), longName + static_cast<int>(sizeof(renderModelSurface_t)) +
                                   R_TriSurfBytes(model->Surface(0)->geometry));
}

TEST_F(StaticModels, SurfacesAreRemovedByIdentifierAndOverlaysTogether) {
    zkRenderModelStatic* model = NewModel();
    model->InitEmpty("ids");
    // Negative ids stand between and behind the others, so removing them has to cope with surfaces
    // moving down and must keep the order of the rest.
    for (int id : {0, -1, 1, -2}) {
        model->AddSurface({id, Material("textures/plain"),
                           ModelSurface({{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}}, {0, 1, 2})});
    }
    int index = -1;
    EXPECT_TRUE(model->FindSurfaceById(1, index));
    // Ids are stored as 0, -1, 1, -2, so id 1 sits at index 2; an id is not an index.
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(model->FindSurfaceById(7, index));
    EXPECT_FALSE(model->RemoveSurfaceById(7));

    model->RemoveSurfacesWithNegativeId();
    ASSERT_EQ(model->NumSurfaces(), 2);
    EXPECT_EQ(model->Surface(0)->surfaceId, 0);
    EXPECT_EQ(model->Surface(1)->surfaceId, 1);
    EXPECT_TRUE(model->RemoveSurfaceById(0));
    ASSERT_EQ(model->NumSurfaces(), 1);
    // The survivor moves down to index 0 but keeps its id 1.
    EXPECT_EQ(model->Surface(0)->surfaceId, 1);
    EXPECT_EQ(model->NumBaseSurfaces(), 1);
}

TEST_F(StaticModels, InstantiatingAStaticModelDeletesTheCachedOneAndRaises) {
    zkRenderModelStatic* model = NewModel();
    model->InitEmpty("still");
    // Made with plain new rather than NewModel because the call takes ownership. It has to free
    // the model before raising, and the pointer must not be used afterwards.
    zkRenderModelStatic* cached = new zkRenderModelStatic;  // deleted by the call
    EXPECT_THROW(model->InstantiateDynamicModel(nullptr, nullptr, cached), zkException);
    EXPECT_EQ(TestHost().common.errors.back(), "InstantiateDynamicModel called on static model 'still'");
}

TEST_F(StaticModels, DemoRecordRoundTripsNameMaterialsIndexesAndVertices) {
    zkRenderModelStatic* source = QuadModel({{"textures/plain", 0}, {"textures/other", 4}}, "models/demo.ase");
    // One channel of one vertex gets its own value, so a reader that skipped the colours or filled
    // in a constant would be noticed.
    source->Surface(0)->geometry->verts[1].color[2] = 77;
    {
        // The inner block destroys the writer before the same file is opened for reading.
        zkDemoFile demo;
        ASSERT_TRUE(demo.OpenForWriting("demos/m.demo"));
        source->WriteToDemoFile(&demo);
    }
    zkDemoFile demo;
    ASSERT_TRUE(demo.OpenForReading("demos/m.demo"));
    int command = 0;
    // The caller reads the command number; ReadFromDemoFile starts at the name that follows. That
    // is why the corrupt records below begin with a name and no command.
    demo.ReadInt(command);
    EXPECT_EQ(command, zkRenderModelStatic::DEMO_COMMAND_DEFINE_MODEL);
    zkRenderModelStatic* copy = NewModel();
    copy->ReadFromDemoFile(&demo);

    EXPECT_STREQ(copy->Name(), "models/demo.ase");
    ASSERT_EQ(copy->NumSurfaces(), 2);
    for (int s = 0; s < 2; s++) {
        const triSurface_t* a = source->Surface(s)->geometry;
        const triSurface_t* b = copy->Surface(s)->geometry;
        EXPECT_EQ(copy->Surface(s)->material, source->Surface(s)->material);
        EXPECT_GE(copy->Surface(s)->surfaceId, 0);
        ASSERT_EQ(b->numIndexes, a->numIndexes);
        ASSERT_EQ(b->numVerts, a->numVerts);
        for (int i = 0; i < a->numIndexes; i++) {
            EXPECT_EQ(b->indexes[i], a->indexes[i]);
        }
        for (int i = 0; i < a->numVerts; i++) {
            EXPECT_EQ(b->verts[i].xyz, a->verts[i].xyz);
            EXPECT_EQ(b->verts[i].st, a->verts[i].st);
            EXPECT_EQ(std::memcmp(b->verts[i].color, a->verts[i].color, 4), 0);
        }
    }
    EXPECT_EQ(copy->Surface(0)->geometry->verts[1].color[2], 77);
}

TEST_F(StaticModels, CorruptDemoRecordsAreRefusedWithoutAllocatingTheirCounts) {
    struct demoCase_t {
        const char* what;
        // In stream order: surface count, then for its one surface the index count, the indexes
        // and the vertex count.
        std::vector<int> ints;   // after the name
        // Null marks the last case, which also gets vertex data and must fail with "index out of
        // range".
        const char* error;
    };
    // The third row promises 3 indexes but holds one. The last is complete, with indexes 0, 1, 5
    // and 3 vertices, so 5 lies beyond the last valid index 2.
    const demoCase_t cases[] = {
        {"negative surface count", {-1}, "demo model record: bad surface count"},
        {"huge index count", {1, 0x7fffffff}, "demo model record: bad index count"},
        {"truncated indexes", {1, 3, 0}, "demo model record: truncated indexes"},
        {"index out of range", {1, 3, 0, 1, 5, 3}, nullptr},
    };
    for (const demoCase_t& c : cases) {
        SCOPED_TRACE(c.what);
        {
            zkDemoFile demo;
            ASSERT_TRUE(demo.OpenForWriting("demos/bad.demo"));
            demo.WriteHashString("bad");
            // A lone number is a surface count that must be refused before any surface is read, so
            // no material name follows it.
            if (c.ints.size() > 1) {
                demo.WriteInt(c.ints[0]);
                demo.WriteHashString("textures/plain");
                for (size_t i = 1; i < c.ints.size(); i++) {
                    demo.WriteInt(c.ints[i]);
                }
            } else {
                demo.WriteInt(c.ints[0]);
            }
            // Vertices of the last case: three zeroed ones.
            if (c.error == nullptr) {
                // A vertex is 14 floats and one int, so the int follows after v = 13, 27 and 41.
                for (int v = 0; v < 3 * 14; v++) {
                    demo.WriteFloat(0.0f);
                    if (v % 14 == 13) {
                        demo.WriteInt(0);
                    }
                }
            }
        }
        zkDemoFile demo;
        ASSERT_TRUE(demo.OpenForReading("demos/bad.demo"));
        zkRenderModelStatic* model = NewModel();
        EXPECT_THROW(model->ReadFromDemoFile(&demo), zkException);
        // A refused record still leaves a usable model: the default box, not half-read surfaces.
        EXPECT_TRUE(model->IsDefaultModel());
        EXPECT_NE(TestHost().common.errors.back().find(c.error != nullptr ? c.error : "index out of range"),
                  std::string::npos)
            << TestHost().common.errors.back();
    }
}

}  // namespace
