// Traces against drawn entity geometry (one entity's GUI surfaces, one
// entity's model, every model along a segment) and the decals and overlays
// the world projects onto entity models. Entities are square walls facing
// -x, built in code, in the one-area world.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "baselib/geometry/Winding.h"
#include "renderer/RenderCVars.h"
#include "renderer/model/ModelDecal.h"
#include "renderer/model/ModelOverlay.h"
#include "tests/renderer/world/WorldFixture.h"

namespace {

// Builds flat walls as entity models, runs segments or decal projections against them through the
// world, and checks the numbers that come back. The fixture loads its own materials, makes models
// it owns, and places them as entities whose integer handles the tests pass to the traces. Many
// segments run from x = 0 to x = 100, so a wall at depth 40 answers with fraction 0.4. Instances
// of animated models borrow the surfaces of the model that made them, so teardown has a fixed
// order: worlds, then models, then the base fixture.
constexpr float MODEL_TRACE_EPSILON = 1e-3f;
constexpr float HALF = 16.0f;  // half the side of a wall

// The model's own surfaces are shared with the instances it makes; only the
// model frees them.
class InstanceModel : public TestRenderModel {
public:
    // Emptying the list here works because a derived destructor runs before its base's, so the
    // base finds no surfaces left to free. Without it the shared geometry would be freed once by
    // an instance and again by the model.
    ~InstanceModel() override { surfaces.clear(); }
};

// An animated model: every frame's instance carries the same surfaces.
class AnimatedModel : public TestRenderModel {
public:
    // Reporting DM_CACHED makes the world treat the model as animated, with an instance kept
    // between uses. The skip, decal and overlay tests depend on this answer.
    dynamicModelKind_t IsDynamicModel() const override { return DM_CACHED; }
    zkRenderModel* InstantiateDynamicModel(const renderEntity_t*, const renderViewDef_t*,
                                           zkRenderModel* cached) override {
        // A cached instance is handed back as it is, because the walls never change shape; a new
        // one is made only when there is none yet.
        if (cached != nullptr) {
            return cached;
        }
        InstanceModel* instance = new InstanceModel;
        instance->name = name;
        // This copies the surface records, not the triangles they point to, so an instance must
        // not be used after its model is deleted. The bounds are copied as well, since
        // FinishSurfaces is not run on the instance.
        instance->surfaces = surfaces;
        instance->bounds = bounds;
        return instance;
    }
};

class WorldModelTraces : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // One material for each behaviour under test: opaque, translucent, collision only, GUI
        // slots 1 to 3, and one that refuses marks. The smoke puff has no folder in its name
        // because the trace that skips the player has to recognise it by that name.
        TestHost().fileSystem.AddFile("materials/traces.mtr",
                                      "textures/wall { { map _white } }\n"
                                      "textures/glass { translucent { blend add\n map _white } }\n"
                                      "textures/clip { collision }\n"
                                      "textures/screen1 { guisurf entity }\n"
                                      "textures/screen2 { guisurf entity2 }\n"
                                      "textures/screen3 { guisurf entity3 }\n"
                                      "textures/refusing { noOverlays { map _white } }\n"
                                      "muzzlesmokepuff { { map _white } }\n"
                                      "textures/mark { { map _white } }\n");
        // The manager is restarted after the file is added, so that its materials can be found.
        // Look materials up only after this point, as Material does, and not before the restart.
        declManagerLocal.Shutdown();
        declManagerLocal.Init();
        world->ClearWorld();
        // The setting is global and outlives a test, so it is emptied both here and in TearDown; a
        // leftover name would change which models count as the player's.
        r_playerMeshNames.SetString("");
    }
    void TearDown() override {
        r_playerMeshNames.SetString("");
        // The models' surfaces go back to the allocators, so the models go
        // before the allocators and after the entities that show them.
        while (!renderSystemLocal.worlds.empty()) {
            // The loop ends only because freeing a world also takes it out of the list.
            renderSystemLocal.FreeRenderWorld(renderSystemLocal.worlds.back());
        }
        for (TestRenderModel* model : owned) {
            delete model;
        }
        WorldTest::TearDown();
    }

    static const zkMaterial* Material(const char* name) { return declManagerLocal.FindMaterial(name); }

    // A square in the plane x = depth facing -x, s along +y and t along +z
    // from 0 to 1 across it.
    static triSurface_t* Wall(float depth) {
        triSurface_t* tri = R_AllocStaticTriSurf();
        tri->numVerts = 4;
        tri->numIndexes = 6;
        R_AllocStaticTriSurfVerts(tri, 4);
        R_AllocStaticTriSurfIndexes(tri, 6);
        const float corners[4][2] = {{-HALF, -HALF}, {HALF, -HALF}, {-HALF, HALF}, {HALF, HALF}};
        for (int v = 0; v < 4; v++) {
            zkDrawVert& out = tri->verts[v];
            // Zeroing gives the fields that are not set below a known value. The cast to void*
            // keeps compilers from warning about clearing a class type with memset.
            std::memset(static_cast<void*>(&out), 0, sizeof(out));
            out.xyz.Set(depth, corners[v][0], corners[v][1]);
            // Maps -16..16 to 0..1; for example y = 0 gives s = 0.5 and z = 8 gives t = 24 / 32 =
            // 0.75.
            out.st.Set((corners[v][0] + HALF) / (2 * HALF), (corners[v][1] + HALF) / (2 * HALF));
        }
        // The order of the corners decides which side is the front; swapping two indexes of a
        // triangle would turn it to face +x.
        const int indexes[6] = {0, 1, 2, 1, 3, 2};
        std::memcpy(tri->indexes, indexes, sizeof(indexes));
        // The bounds come from the vertices, so this has to follow the loop that fills them in.
        R_BoundTriSurf(tri);
        return tri;
    }

    struct wall_t {
        float depth;
        const char* material;
    };

    template <class Model>
    static void AddWalls(Model* model, const std::vector<wall_t>& walls) {
        for (const wall_t& w : walls) {
            model->AddSurface({static_cast<int>(model->surfaces.size()), Material(w.material), Wall(w.depth)});
        }
        model->FinishSurfaces();
    }

    // The fixture keeps ownership through the owned list and deletes the model in TearDown, so a
    // test must not delete the pointer it gets.
    zkRenderModel* StaticModel(const std::string& name, const std::vector<wall_t>& walls) {
        TestRenderModel* model = new TestRenderModel;
        model->name = name;
        owned.push_back(model);
        AddWalls(model, walls);
        return model;
    }
    // Same ownership as StaticModel, but the world has to ask this model for an instance. The name
    // matters here, since the player checks go by it.
    zkRenderModel* AnimatedWalls(const std::string& name, const std::vector<wall_t>& walls) {
        AnimatedModel* model = new AnimatedModel;
        model->name = name;
        owned.push_back(model);
        AddWalls(model, walls);
        return model;
    }

    // Adds the model unrotated and returns the handle. The bounds passed are the model's own, not
    // moved by the origin.
    int Place(zkRenderModel* model, const zkVec3& origin = zkVec3(0, 0, 0)) {
        const renderEntity_t ent = Entity(model, origin, model->Bounds());
        return world->AddEntityDef(&ent);
    }
    // The adjustment is made before the entity is added, so the world sees the changed fields from
    // the start. The parameter is a plain function pointer, so lambdas passed to it cannot
    // capture; those that need a material look it up themselves.
    int PlaceWith(zkRenderModel* model, void (*adjust)(renderEntity_t&)) {
        renderEntity_t ent = Entity(model, zkVec3(0, 0, 0), model->Bounds());
        adjust(ent);
        return world->AddEntityDef(&ent);
    }

    // A decal square 10 on a side about (0, y, z), lying 5 beyond the plane
    // x = depth and projected in parallel from 5 before it.
    static zkFixedWinding DecalSquare(float depth, float y = 0.0f, float z = 0.0f) {
        zkFixedWinding w;
        w.numPoints = 4;
        w.p[0] = zkVec5(depth + 5, y - 5, z + 5, 0, 0);
        w.p[1] = zkVec5(depth + 5, y - 5, z - 5, 0, 1);
        w.p[2] = zkVec5(depth + 5, y + 5, z - 5, 1, 1);
        w.p[3] = zkVec5(depth + 5, y + 5, z + 5, 1, 0);
        return w;
    }
    static zkVec3 DecalOrigin(float depth, float y = 0.0f, float z = 0.0f) { return zkVec3(depth - 5, y, z); }

    // Adds up the indexes over the whole decal chain. An entity with no chain and one whose chain
    // holds no triangles both give 0, so use this where only visible marks count.
    static int DecalIndexes(const zkRenderEntityLocal* def) {
        int count = 0;
        for (const zkRenderModelDecal* d = def->decals; d != nullptr; d = d->nextDecal) {
            count += d->tri.numIndexes;
        }
        return count;
    }

    std::vector<TestRenderModel*> owned;
    // Shared by all the checks in a test, so a result stays here until the next trace writes over
    // it.
    modelTraceResult_t trace{};
};

TEST_F(WorldModelTraces, GuiTraceReportsBadHandlesAndMisses) {
    // The expected texts name handle 0, so this must be the first entity in the freshly cleared
    // world. Freeing it leaves an empty slot that is still inside the list, unlike -1 and 5.
    const int handle = Place(StaticModel("screens", {{40, "textures/screen1"}}));
    world->FreeEntityDef(handle);
    const struct {
        int handle;
        const char* message;
    } cases[] = {
        {handle, "zkRenderWorld::GuiTrace: handle 0 is NULL\n"},
        {-1, "zkRenderWorld::GuiTrace: invalid handle -1\n"},
        {5, "zkRenderWorld::GuiTrace: invalid handle 5\n"},
    };
    for (const auto& c : cases) {
        // Clearing the output first means each comparison sees only the message of its own call.
        TestHost().common.Clear();
        const guiHit_t hit = world->GuiTrace(c.handle, zkVec3(0, 0, 0), zkVec3(100, 0, 0), 0);
        EXPECT_EQ(TestHost().common.Output(), c.message);
        EXPECT_EQ(hit.x, -1.0f);
        EXPECT_EQ(hit.y, -1.0f);
        EXPECT_EQ(hit.fraction, 1.0f);
        EXPECT_EQ(hit.guiNumber, 0);
    }
}

TEST_F(WorldModelTraces, GuiTraceGivesTheTexturePositionOnTheFirstGuiSurfaceInModelOrder) {
    // Model order: a plain wall nearest, then GUI 2 farther than GUI 1.
    const int handle = Place(StaticModel(
        "screens", {{20, "textures/wall"}, {60, "textures/screen2"}, {40, "textures/screen1"}}),
        zkVec3(10, 0, 0));
    // The origin moves the surfaces to x = 30, 70 and 50. The plain wall is passed over, and GUI 2
    // at 70 is taken although GUI 1 at 50 is nearer. At y = 0, z = 8 the texture position is (0.5,
    // 0.75).
    const guiHit_t hit = world->GuiTrace(handle, zkVec3(0, 0, 8), zkVec3(100, 0, 8), 0);
    EXPECT_EQ(hit.guiNumber, 2) << "the first GUI surface in model order wins, not the nearest";
    EXPECT_NEAR(hit.fraction, 0.7f, MODEL_TRACE_EPSILON) << "the entity's placement moves the surface to x = 70";
    EXPECT_NEAR(hit.x, 0.5f, MODEL_TRACE_EPSILON);
    EXPECT_NEAR(hit.y, 0.75f, MODEL_TRACE_EPSILON);

    // The walls reach up to z = 16, so a segment at z = 40 misses them all.
    const guiHit_t miss = world->GuiTrace(handle, zkVec3(0, 0, 40), zkVec3(100, 0, 40), 0);
    EXPECT_EQ(miss.guiNumber, 0) << "passing above every surface";
    EXPECT_EQ(miss.fraction, 1.0f);
    EXPECT_EQ(miss.x, -1.0f);
}

TEST_F(WorldModelTraces, AGuiSurfaceWithoutVaryingTextureCoordinatesIsNotHit) {
    zkRenderModel* model = StaticModel("flat", {{20, "textures/screen1"}});
    triSurface_t* tri = model->Surface(0)->geometry;
    for (int v = 0; v < tri->numVerts; v++) {
        // With one texture position at every corner, the coordinates do not change across the
        // surface and no position can be worked out from them. The trace then reports a plain
        // miss, although the segment does cross the wall.
        tri->verts[v].st.Set(0.5f, 0.5f);
    }
    const guiHit_t hit = world->GuiTrace(Place(model), zkVec3(0, 0, 8), zkVec3(100, 0, 8), 0);
    EXPECT_EQ(hit.guiNumber, 0);
    EXPECT_EQ(hit.fraction, 1.0f);
    EXPECT_EQ(hit.x, -1.0f);
    EXPECT_EQ(hit.y, -1.0f);
}

TEST_F(WorldModelTraces, GuiTraceMaskKeepsOnlyTheChosenGuis) {
    const int handle = Place(StaticModel(
        "screens", {{20, "textures/screen1"}, {40, "textures/screen2"}, {60, "textures/screen3"}}));
    const struct {
        int mask;
        int gui;
        float fraction;
    } cases[] = {{0, 1, 0.2f}, {1, 1, 0.2f}, {2, 2, 0.4f}, {4, 3, 0.6f}, {6, 2, 0.4f}, {8, 0, 1.0f}};
    for (const auto& c : cases) {
        const guiHit_t hit = world->GuiTrace(handle, zkVec3(0, 4, -4), zkVec3(100, 4, -4), c.mask);
        EXPECT_EQ(hit.guiNumber, c.gui) << "mask " << c.mask;
        EXPECT_NEAR(hit.fraction, c.fraction, MODEL_TRACE_EPSILON) << "mask " << c.mask;
    }
}

TEST_F(WorldModelTraces, ModelTraceTakesOpaqueSurfacesOrOnlyCollisionSurfaces) {
    // The opaque wall at 50 is listed before the one at 30, so a trace that stopped at the first
    // hit in model order would give 0.5 and fail.
    const int drawn = Place(StaticModel("drawn", {{20, "textures/glass"}, {50, "textures/wall"},
                                                  {30, "textures/wall"}}));
    ASSERT_TRUE(world->ModelTrace(trace, drawn, zkVec3(0, 0, 0), zkVec3(100, 0, 0), 0.0f));
    EXPECT_NEAR(trace.fraction, 0.3f, MODEL_TRACE_EPSILON) << "the nearest opaque surface; translucent glass is passed";
    EXPECT_EQ(trace.material, Material("textures/wall"));
    EXPECT_EQ(trace.entity, world->GetRenderEntity(drawn));

    const int clipped = Place(StaticModel("clipped", {{30, "textures/wall"}, {60, "textures/clip"}}));
    ASSERT_TRUE(world->ModelTrace(trace, clipped, zkVec3(0, 0, 0), zkVec3(100, 0, 0), 0.0f));
    EXPECT_NEAR(trace.fraction, 0.6f, MODEL_TRACE_EPSILON) << "a collision surface hides the drawn ones";
    EXPECT_EQ(trace.material, Material("textures/clip"));

    // The segment ends at x = 50, short of the collision surface at 60. It does cross the drawn
    // wall at 30, but that one does not count while the model has a collision surface.
    EXPECT_FALSE(world->ModelTrace(trace, clipped, zkVec3(0, 0, 0), zkVec3(50, 0, 0), 0.0f));
    EXPECT_EQ(trace.fraction, 1.0f);
}

TEST_F(WorldModelTraces, ModelTraceResultsAreInWorldSpace) {
    // Turned a quarter about z: the wall's -x normal becomes -y, its plane y = 30 + 5.
    renderEntity_t ent = Entity(StaticModel("turned", {{30, "textures/wall"}}), zkVec3(0, 5, 0), zkBounds());
    // The first row sends the model's x axis to world +y, so a point (30, y, z) of the wall lands
    // at (-y, 35, z) after the origin is added. The segment from y = 0 to y = 70 meets it halfway,
    // at fraction 0.5.
    ent.axis = zkMat3(0, 1, 0, -1, 0, 0, 0, 0, 1);
    ent.bounds = ent.hModel->Bounds();
    const int handle = world->AddEntityDef(&ent);
    ASSERT_TRUE(world->ModelTrace(trace, handle, zkVec3(2, 0, 3), zkVec3(2, 70, 3), 0.0f));
    EXPECT_NEAR(trace.fraction, 0.5f, MODEL_TRACE_EPSILON);
    EXPECT_TRUE(trace.point.Compare(zkVec3(2, 35, 3), MODEL_TRACE_EPSILON)) << trace.point.x << " " << trace.point.y;
    EXPECT_TRUE(trace.normal.Compare(zkVec3(0, -1, 0), 1e-2f)) << trace.normal.x << " " << trace.normal.y;
}

TEST_F(WorldModelTraces, ModelTraceWithABadHandleMisses) {
    const int handle = Place(StaticModel("wall", {{30, "textures/wall"}}));
    world->FreeEntityDef(handle);
    for (const int h : {handle, -1, 9}) {
        // A value no miss would give is planted first, so the check below proves that the trace
        // resets the result even when it refuses the handle.
        trace.fraction = 0.25f;
        EXPECT_FALSE(world->ModelTrace(trace, h, zkVec3(0, 0, 0), zkVec3(100, 0, 0), 0.0f)) << h;
        EXPECT_EQ(trace.fraction, 1.0f);
    }
}

TEST_F(WorldModelTraces, TraceFindsTheNearestSurfaceOfAllEntities) {
    Place(StaticModel("far", {{60, "textures/wall"}}));
    const int nearHandle = Place(StaticModel("near", {{40, "textures/wall"}}));
    // This wall has the smallest depth but covers y from 84 to 116, so the segment along y = 0
    // passes it by. The nearest wall that is hit was added second, so order of adding cannot
    // explain the result.
    Place(StaticModel("aside", {{10, "textures/wall"}}), zkVec3(0, 100, 0));
    ASSERT_TRUE(world->Trace(trace, zkVec3(0, 0, 0), zkVec3(100, 0, 0), 0.0f, false, false));
    EXPECT_NEAR(trace.fraction, 0.4f, MODEL_TRACE_EPSILON);
    EXPECT_TRUE(trace.point.Compare(zkVec3(40, 0, 0), MODEL_TRACE_EPSILON));
    EXPECT_EQ(trace.entity, world->GetRenderEntity(nearHandle));

    EXPECT_FALSE(world->Trace(trace, zkVec3(0, 0, 0), zkVec3(30, 0, 0), 0.0f, false, false));
    EXPECT_EQ(trace.fraction, 1.0f);
    EXPECT_TRUE(trace.point.Compare(zkVec3(30, 0, 0), MODEL_TRACE_EPSILON)) << "a miss ends at the end point";
}

TEST_F(WorldModelTraces, TraceSkipsDynamicModelsAndThePlayerWhenAsked) {
    // A static wall behind the tested model: when the model is skipped the segment goes on to x =
    // 90, so fraction 0.9 shows a skip and 0.3 a hit.
    Place(StaticModel("backdrop", {{90, "textures/wall"}}));
    struct Case {
        const char* what;
        void (*adjust)(renderEntity_t&);
        const char* model;
        bool hitWithSkipPlayer;
    };
    // A model counts as the player's by its view settings, its folder or pistol path, or its name
    // in the setting. The folder matches in any letter case, while the names in the setting must
    // match exactly, so HEAD is still hit.
    const Case cases[] = {
        {"an ordinary animated model", [](renderEntity_t&) {}, "models/monster/imp.md5mesh", true},
        {"hidden from the player's view", [](renderEntity_t& e) { e.suppressSurfaceInViewID = 1; },
         "models/monster/imp.md5mesh", false},
        {"seen only in the player's view", [](renderEntity_t& e) { e.surfaceOnlyInViewID = 1; },
         "models/monster/imp.md5mesh", false},
        {"under the player folder, other case", [](renderEntity_t&) {}, "Models/Player/Body.md5mesh", false},
        {"the player's world pistol", [](renderEntity_t&) {}, "models/md5/weapons/pistol_world/worldpistol.md5mesh",
         false},
        {"a mesh named in the setting", [](renderEntity_t&) {}, "models/hero/head.md5mesh", false},
        {"the named mesh in another case", [](renderEntity_t&) {}, "models/hero/HEAD.md5mesh", true},
    };
    // The names are separated by a space, and the cases use the second one, so the whole list has
    // to be searched.
    r_playerMeshNames.SetString("models/hero/body.md5mesh models/hero/head.md5mesh");
    for (const Case& c : cases) {
        const int handle = PlaceWith(AnimatedWalls(c.model, {{30, "textures/wall"}}), c.adjust);
        // The trace without skipping comes first and shows that the model can be hit at all;
        // otherwise a later 0.9 could just mean that it was never in the way.
        ASSERT_TRUE(world->Trace(trace, zkVec3(0, 0, 0), zkVec3(100, 0, 0), 0.0f, false, false)) << c.what;
        EXPECT_NEAR(trace.fraction, 0.3f, MODEL_TRACE_EPSILON) << c.what;
        EXPECT_EQ(trace.entity, world->GetRenderEntity(handle)) << c.what;

        ASSERT_TRUE(world->Trace(trace, zkVec3(0, 0, 0), zkVec3(100, 0, 0), 0.0f, false, true)) << c.what;
        EXPECT_NEAR(trace.fraction, c.hitWithSkipPlayer ? 0.3f : 0.9f, MODEL_TRACE_EPSILON) << c.what;

        ASSERT_TRUE(world->Trace(trace, zkVec3(0, 0, 0), zkVec3(100, 0, 0), 0.0f, true, false)) << c.what;
        EXPECT_NEAR(trace.fraction, 0.9f, MODEL_TRACE_EPSILON) << c.what << ": skipDynamic passes every animated model";
        // The next case puts its wall in the same place, so this one has to go, or it could be hit
        // in its stead.
        world->FreeEntityDef(handle);
    }
}

TEST_F(WorldModelTraces, TraceSkippingThePlayerPassesTheMuzzleSmoke) {
    // Both surfaces belong to one static model, so here the skip goes by the surface's material
    // and the rest of the entity can still be hit.
    Place(StaticModel("smoke", {{30, "muzzlesmokepuff"}, {70, "textures/wall"}}));
    ASSERT_TRUE(world->Trace(trace, zkVec3(0, 0, 0), zkVec3(100, 0, 0), 0.0f, false, false));
    EXPECT_NEAR(trace.fraction, 0.3f, MODEL_TRACE_EPSILON);
    ASSERT_TRUE(world->Trace(trace, zkVec3(0, 0, 0), zkVec3(100, 0, 0), 0.0f, false, true));
    EXPECT_NEAR(trace.fraction, 0.7f, MODEL_TRACE_EPSILON);
}

TEST_F(WorldModelTraces, ProjectDecalMarksOnlyStaticModelsItReaches) {
    const int wall = Place(StaticModel("wall", {{30, "textures/wall"}}));
    // Stands exactly where the static wall does, so a missing decal cannot be put down to the
    // projection not reaching it.
    const int moving = Place(AnimatedWalls("models/monster/imp.md5mesh", {{30, "textures/wall"}}));
    const zkMaterial* mark = Material("textures/mark");

    // The square covers z from 95 to 105 and the wall ends at z = 16, so no decal may be created,
    // not even an empty one.
    world->ProjectDecal(wall, DecalSquare(30, 0, 100), DecalOrigin(30, 0, 100), true, 4.0f, mark, 0);
    EXPECT_EQ(world->entityDefs[wall]->decals, nullptr) << "the projection lies above the wall";

    world->ProjectDecal(wall, DecalSquare(30), DecalOrigin(30), true, 4.0f, mark, 0);
    world->ProjectDecal(moving, DecalSquare(30), DecalOrigin(30), true, 4.0f, mark, 0);
    ASSERT_NE(world->entityDefs[wall]->decals, nullptr);
    EXPECT_GT(DecalIndexes(world->entityDefs[wall]), 0);
    EXPECT_EQ(world->entityDefs[wall]->decals->material, mark);
    EXPECT_EQ(world->entityDefs[moving]->decals, nullptr) << "animated models take no decals";

    world->RemoveDecals(wall);
    EXPECT_EQ(world->entityDefs[wall]->decals, nullptr);
}

TEST_F(WorldModelTraces, ProjectDecalOntoWorldMarksEveryStaticModelInReach) {
    const int first = Place(StaticModel("first", {{30, "textures/wall"}}));
    const int second = Place(StaticModel("second", {{30, "textures/wall"}}), zkVec3(0, 0, 1));
    const int far = Place(StaticModel("far", {{30, "textures/wall"}}), zkVec3(0, 200, 0));
    // The surface's own material would take a mark; only the replacement refuses. The entities
    // called unforced and replaced cover the other pairings, with a refusing surface shown without
    // and with a replacement.
    const int refusing = PlaceWith(StaticModel("refusing", {{30, "textures/wall"}}), [](renderEntity_t& e) {
        e.replacementMaterial = declManagerLocal.FindMaterial("textures/refusing");
    });
    const int unforced = Place(StaticModel("unforced", {{30, "textures/refusing"}}));
    const int replaced = PlaceWith(StaticModel("replaced", {{30, "textures/refusing"}}), [](renderEntity_t& e) {
        e.replacementMaterial = declManagerLocal.FindMaterial("textures/wall");
    });
    world->ProjectDecalOntoWorld(DecalSquare(30), DecalOrigin(30), true, 4.0f, Material("textures/mark"), 0);
    EXPECT_GT(DecalIndexes(world->entityDefs[first]), 0);
    EXPECT_GT(DecalIndexes(world->entityDefs[second]), 0);
    EXPECT_EQ(world->entityDefs[far]->decals, nullptr) << "out of the projection's bounds";
    EXPECT_EQ(world->entityDefs[refusing]->decals, nullptr) << "its replacement material refuses marks";
    // Counts indexes and does not ask for a null chain, so the check holds whether or not an empty
    // decal was created for the entity.
    EXPECT_EQ(DecalIndexes(world->entityDefs[unforced]), 0) << "its own material refuses marks";
    EXPECT_GT(DecalIndexes(world->entityDefs[replaced]), 0) << "a replacement material forces the decal";

    world->ProjectDecal(refusing, DecalSquare(30), DecalOrigin(30), true, 4.0f, Material("textures/mark"), 0);
    EXPECT_GT(DecalIndexes(world->entityDefs[refusing]), 0) << "a decal on one entity ignores the refusal";
}

TEST_F(WorldModelTraces, OverlaysGoOnlyOnCachedAnimatedModels) {
    const int wall = Place(StaticModel("wall", {{30, "textures/wall"}}));
    const int moving = Place(AnimatedWalls("models/monster/imp.md5mesh", {{30, "textures/wall"}}));
    // Each plane gives one texture coordinate: y / 32 + 0.5 and z / 32 + 0.5. They run from 0 at
    // -16 to 1 at 16, so the texture covers the wall exactly once.
    const zkPlane axes[2] = {zkPlane(0, 1.0f / 32, 0, 0.5f), zkPlane(0, 0, 1.0f / 32, 0.5f)};
    world->ProjectOverlay(wall, axes, Material("textures/mark"));
    world->ProjectOverlay(moving, axes, Material("textures/mark"));
    EXPECT_EQ(world->entityDefs[wall]->overlay, nullptr);
    ASSERT_NE(world->entityDefs[moving]->overlay, nullptr);
    EXPECT_EQ(world->entityDefs[moving]->overlay->NumMaterials(), 1);

    // Despite its name, RemoveDecals clears overlays too, which is the only kind of mark an
    // animated model carries.
    world->RemoveDecals(moving);
    EXPECT_EQ(world->entityDefs[moving]->overlay, nullptr);
}

TEST_F(WorldModelTraces, MarkOperationsRefuseHandlesOutsideTheList) {
    const int handle = Place(StaticModel("wall", {{30, "textures/wall"}}));
    // Leaves a list with one empty slot: index 0 is in range but holds no entity, while -1 and 3
    // lie outside it.
    world->FreeEntityDef(handle);
    const zkPlane axes[2] = {zkPlane(0, 1, 0, 0), zkPlane(0, 0, 1, 0)};
    const zkMaterial* mark = Material("textures/mark");
    for (const int h : {-1, 3}) {
        // All three operations are held to the same error text; only the index in it changes.
        const std::string expected = "zkRenderWorld::ProjectOverlay: index = " + std::to_string(h);
        EXPECT_EQ(ErrorOf([&] { world->ProjectDecal(h, DecalSquare(30), DecalOrigin(30), true, 4.0f, mark, 0); }),
                  expected);
        EXPECT_EQ(ErrorOf([&] { world->ProjectOverlay(h, axes, mark); }), expected);
        EXPECT_EQ(ErrorOf([&] { world->RemoveDecals(h); }), expected);
    }
    // An empty slot inside the list raises no error from any of the three, so callers may mark or
    // clean an entity that has already been freed.
    EXPECT_EQ(ErrorOf([&] {
                  world->ProjectDecal(handle, DecalSquare(30), DecalOrigin(30), true, 4.0f, mark, 0);
                  world->ProjectOverlay(handle, axes, mark);
                  world->RemoveDecals(handle);
              }),
              "")
        << "an empty handle does nothing";
}

}  // namespace
