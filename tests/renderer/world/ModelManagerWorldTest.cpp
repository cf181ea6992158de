// The world with the engine's own model manager and static models: area
// models are listed while the map is loaded and unlisted when it goes, and
// the manager's frees reach the entities using a model.

#include <cstring>

#include "renderer/model/RenderModelManagerLocal.h"
#include "tests/renderer/world/WorldFixture.h"

namespace {

// Runs the world against the engine's own model manager in place of the fixture's test models.
// Loading a map adds its models to the manager's list and unloading takes them off, so list sizes
// are compared with the count taken right after Init. Models from BoxModel stay off that list, and
// freeing one through the manager must still reach the entities that use it.
class ModelManagerWorld : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        renderModelManager = &renderModelManagerLocal;
        renderModelManagerLocal.Init();
        builtIns = renderModelManagerLocal.NumListedModels();
    }
    void TearDown() override {
        // The world goes first, while the manager that lists its area models is still running; the
        // other order would leave it with pointers to models already shut down.
        world->FreeWorld();
        renderModelManagerLocal.Shutdown();
        WorldTest::TearDown();
    }
    // A unit box model of the static kind, not listed.
    zkRenderModel* BoxModel(const char* name) {
        zkRenderModel* model = renderModelManager->AllocModel();
        model->InitEmpty(name);
        triSurface_t* tri = R_AllocStaticTriSurf();
        R_AllocStaticTriSurfVerts(tri, 3);
        R_AllocStaticTriSurfIndexes(tri, 3);
        // The allocations only reserve room, so the counts in use are set by hand.
        tri->numVerts = 3;
        tri->numIndexes = 3;
        // One triangle is enough: its corners touch all six sides of the cube from -8 to 8, so its
        // bounds equal those of a full box.
        const zkVec3 corners[3] = {zkVec3(-8, -8, -8), zkVec3(8, -8, 8), zkVec3(8, 8, 8)};
        for (int i = 0; i < 3; i++) {
            std::memset(static_cast<void*>(&tri->verts[i]), 0, sizeof(zkDrawVert));
            tri->verts[i].xyz = corners[i];
            tri->indexes[i] = i;
        }
        renderModelSurface_t surface;
        surface.surfaceId = 0;
        surface.material = declManagerLocal.FindMaterial("textures/box");
        surface.geometry = tri;
        model->AddSurface(surface);
        model->FinishSurfaces();
        return model;
    }

    int builtIns = 0;
};

TEST_F(ModelManagerWorld, AreaModelsAreListedStaticWorldModelsWhileLoaded) {
    ASSERT_TRUE(Load(ProcBuilder::TwoRooms()));
    // The map brings two area models and one shadow model.
    EXPECT_EQ(renderModelManagerLocal.NumListedModels(), builtIns + 3);
    const zkRenderModel* area1 = renderModelManager->FindModel("_area1");
    EXPECT_TRUE(area1->IsStaticWorldModel());
    EXPECT_FALSE(area1->IsDefaultModel());
    EXPECT_EQ(world->entityDefs[1]->stored.hModel, area1);
    EXPECT_FLOAT_EQ(world->entityDefs[1]->linkedBounds.min.x, ROOM_SIZE);
    EXPECT_FLOAT_EQ(world->entityDefs[1]->linkedBounds.max.z, ROOM_SIZE);

    // An entity without model gets the manager's default model.
    renderEntity_t ent = Entity(nullptr, zkVec3(64, 64, 64), Box(4));
    ent.modelCallback = [](renderEntity_t*, const frameView_t*) { return false; };
    const int handle = world->AddEntityDef(&ent);
    EXPECT_EQ(world->GetRenderEntity(handle)->hModel, renderModelManager->DefaultModel());

    ASSERT_TRUE(world->InitFromMap(nullptr));
    EXPECT_EQ(renderModelManagerLocal.NumListedModels(), builtIns);
}

TEST_F(ModelManagerWorld, FreeingAModelDropsTheAreaLinksOfItsEntities) {
    ASSERT_TRUE(Load(ProcBuilder::TwoRooms()));
    zkRenderModel* box = BoxModel("box");
    zkRenderModel* other = BoxModel("other");
    // The model reaches x = 124 + 8 = 132, past the doorway at 128, while the entity's own Box(1)
    // would end at 125.
    renderEntity_t ent = Entity(box, zkVec3(124, 64, 64), Box(1));
    const int boxHandle = world->AddEntityDef(&ent);
    ent.hModel = other;
    const int otherHandle = world->AddEntityDef(&ent);
    EXPECT_EQ(RefAreas(world->entityDefs[boxHandle]->entityRefs), (std::vector<int>{0, 1}));

    renderModelManager->FreeModel(box);
    EXPECT_EQ(world->entityDefs[boxHandle]->entityRefs, nullptr);
    // The second entity stands in the same place with another model, so keeping its links shows
    // that the release goes by model.
    EXPECT_EQ(RefAreas(world->entityDefs[otherHandle]->entityRefs), (std::vector<int>{0, 1}));
    world->FreeEntityDef(boxHandle);
    renderModelManager->FreeModel(other);
}

}  // namespace
