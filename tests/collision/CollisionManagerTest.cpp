// The manager's lifecycle on the fixture map: load, reload, listings, the
// model accessors, the table and the interface slots.

#include "baselib/geometry/TraceModel.h"
#include "baselib/geometry/Winding.h"
#include "renderer/material/Material.h"
#include "tests/collision/CollisionFixture.h"
#include "tests/support/VtableIndex.h"

namespace {

// The fixture owns the map object, so it outlives the test body and can be handed to LoadMap a
// second time. It is destroyed with the fixture, after TearDown has freed the manager's models.
class CollisionManager : public CollisionTest {
protected:
    // Order matters: the declarations start first, as building brushes looks up their materials,
    // and the .proc and .map texts must be in the file system before LoadMap runs. The time
    // becomes the map file's timestamp, which decides whether a later load of the same name is a
    // reload.
    void LoadFixture(long long time = 1) {
        StartDecls();
        AddFile("maps/x.proc", FIXTURE_PROC);
        map = ReadMap("x", FixtureMap(), time);
        manager.LoadMap(map.get(), false);
    }
    std::unique_ptr<zkMapFile> map;
};

TEST_F(CollisionManager, LoadMapBuildsPrintsAndWritesTheCollisionFile) {
    LoadFixture();
    ASSERT_TRUE(manager.IsLoaded());
    EXPECT_STREQ(manager.MapName(), "maps/x");
    // One model for worldspawn and one for the door. The trace model also lives in the table but
    // is not counted here.
    ASSERT_EQ(manager.NumModels(), 2);
    EXPECT_STREQ(manager.Model(0)->GetName(), "worldMap");
    EXPECT_STREQ(manager.Model(1)->GetName(), "door");
    EXPECT_TRUE(DeveloperPrinted("collision data:\n"));
    EXPECT_TRUE(DeveloperPrinted("     2 models\n"));
    EXPECT_TRUE(DeveloperPrinted("msec to load collision data.\n"));
    EXPECT_TRUE(DeveloperPrinted("writing maps/x.cm\n"));
    ASSERT_TRUE(HasFile("maps/x.cm"));
    const std::string file = File("maps/x.cm");
    // Searching backwards from position 0 can match nowhere but at the start, so this is a prefix
    // test. The header carries the map's geometry checksum, tying the written file to the geometry
    // it was built from.
    EXPECT_EQ(file.rfind("CM \"1.00\"\n\n" + std::to_string(map->GetGeometryChecksum()) + "\n\n", 0), 0u);
    EXPECT_NE(file.find("collisionModel \"worldMap\" {\n"), std::string::npos);
    // Whole numbers are written without a point.
    EXPECT_NE(file.find("( 128 128 128 )"), std::string::npos);
}

TEST_F(CollisionManager, TheWorldModelHoldsTheRoomAndTheDoorItsBox) {
    LoadFixture();
    const zkCollisionModelLocal* world = manager.Model(0);
    EXPECT_EQ(world->numBrushes, 6);
    int contents = 0;
    ASSERT_TRUE(world->GetContents(contents));
    EXPECT_EQ(contents, CONTENTS_SOLID);
    zkBounds bounds;
    world->GetBounds(bounds);
    // The room's inside spans -128 to 128 and z from 0 to 128. Walls 16 units thick carry the
    // bounds out to 144 and down to -16.
    EXPECT_EQ(bounds.min, zkVec3(-144, -144, -16));
    EXPECT_EQ(bounds.max, zkVec3(144, 144, 144));
    const zkCollisionModelLocal* door = manager.Model(1);
    EXPECT_EQ(door->numBrushes, 1);
    EXPECT_EQ(door->numPolygons, 6);
    EXPECT_EQ(door->numVertices, 8);
    // A box has 12 edges, so the count includes one extra entry. Valid edge numbers therefore end
    // at 12, and 13 is the first one GetModelEdge refuses. Vertices have no such extra: 8 corners,
    // numbered 0 to 7.
    EXPECT_EQ(door->numEdges, 13);
    // The .proc tree drops world faces in solid space: the outer faces of the walls.
    EXPECT_GT(world->numRemovedPolygons, 0);
}

TEST_F(CollisionManager, LoadingTheSameMapAgainKeepsItsModels) {
    LoadFixture();
    const zkCollisionModelLocal* world = manager.Model(0);
    // The first load has already printed "collision data:", so the output must be emptied before
    // the second one, or the last check would find the old text.
    TestHost().common.Clear();
    TestHost().common.developer = true;
    manager.LoadMap(map.get(), false);
    // An unchanged pointer alone would not prove that the model was kept, since a rebuilt one
    // could land at the same address. The two message checks settle it.
    EXPECT_EQ(manager.Model(0), world);
    EXPECT_TRUE(DeveloperPrinted("Using loaded version\n"));
    EXPECT_FALSE(DeveloperPrinted("collision data:"));
}

TEST_F(CollisionManager, AChangedMapTimeFreesAndLoadsAgain) {
    LoadFixture(1);
    // Name and text are the same as before and the file time alone goes from 1 to 2, so it is the
    // time that triggers the reload.
    auto changed = ReadMap("x", FixtureMap(), 2);
    TestHost().common.Clear();
    TestHost().common.developer = true;
    manager.LoadMap(changed.get(), false);
    EXPECT_TRUE(DeveloperPrinted("Reloading modified map\n"));
    EXPECT_TRUE(DeveloperPrinted("collision data:"));
    EXPECT_EQ(manager.NumModels(), 2);
}

TEST_F(CollisionManager, ANullMapIsAnError) {
    StartDecls();
    // A null map raises the ordinary engine exception, unlike the missing material in the next
    // test, which ends in a fatal error. TearDown still calls FreeMap afterwards, so that call has
    // to cope with a manager that loaded nothing.
    EXPECT_THROW(manager.LoadMap(nullptr, false), zkException);
    EXPECT_FALSE(manager.IsLoaded());
}

TEST_F(CollisionManager, AMissingTraceMaterialIsFatal) {
    // This replaces the material file that SetUp wrote, so it must come before StartDecls. The
    // material used by the brushes stays defined, which leaves the absent trace material as the
    // cause of the failure.
    AddFile("materials/collision.mtr", "textures/solid { }\n");
    StartDecls();
    map = ReadMap("x", FixtureMap());
    EXPECT_THROW(manager.LoadMap(map.get(), false), zkTestFatalError);
    EXPECT_FALSE(manager.IsLoaded());
}

TEST_F(CollisionManager, TheTableEndsWithTheTraceModel) {
    LoadFixture();
    zkCollisionModel* trm = manager.GetModel(TRACE_MODEL_HANDLE);
    ASSERT_NE(trm, nullptr);
    EXPECT_STREQ(trm->GetName(), "_tracemodel");
    EXPECT_TRUE(static_cast<zkCollisionModelLocal*>(trm)->isTraceModel);
    manager.FreeModel(trm);  // refused: still there
    EXPECT_EQ(manager.GetModel(TRACE_MODEL_HANDLE), trm);
    // Index 2 is the first after the world and the door. It is empty even though the trace model
    // exists, because that one sits at its own fixed handle and not directly behind the map's
    // models.
    EXPECT_EQ(manager.GetModel(2), nullptr);
}

TEST_F(CollisionManager, ListingsNameModelsAndRefuseBadIndexes) {
    LoadFixture();
    TestHost().common.Clear();
    // Three kinds of index are tried: 1 names a loaded model, 2 equals the count and so is one too
    // far, and -1 asks for the totals. Sizes are shown in whole KB, so the door's few vertices and
    // polygons round down to 0.
    manager.ListModels(1);
    EXPECT_TRUE(DeveloperPrinted("collision model 1: door\n"));
    EXPECT_TRUE(DeveloperPrinted("     8 vertices (0 KB)\n"));
    EXPECT_TRUE(DeveloperPrinted("     6 polygons (0 KB)\n"));
    manager.ListModels(2);
    EXPECT_TRUE(DeveloperPrinted("invalid collision model index 2 (loaded: 2)\n"));
    manager.ListModels(-1);
    EXPECT_TRUE(DeveloperPrinted("models loaded: 2\n"));
    manager.PrintModelMemory();
    char line[64];
    // The expected line is put together from the model's own total, because the byte count depends
    // on structure sizes. Number width and spacing must match the listing exactly.
    std::snprintf(line, sizeof(line), "   1: %5d KB   door\n", manager.Model(1)->totalMemory / 1024);
    EXPECT_TRUE(DeveloperPrinted(line));
    EXPECT_TRUE(DeveloperPrinted(" KB in 2 models\n"));
}

TEST_F(CollisionManager, AccessorsCheckTheirNumbers) {
    LoadFixture();
    zkCollisionModel* door = manager.GetModel(1);
    zkVec3 start, end, start2, end2;
    ASSERT_TRUE(door->GetModelEdge(3, start, end));
    // Edge numbers may be signed. The sign does not swap the ends here: 3 and -3 give the same
    // start and the same end.
    ASSERT_TRUE(door->GetModelEdge(-3, start2, end2));
    EXPECT_EQ(start, start2);
    EXPECT_EQ(end, end2);
    TestHost().common.Clear();
    EXPECT_FALSE(door->GetModelEdge(13, start, end));
    EXPECT_TRUE(DeveloperPrinted("zkCollisionModelManagerLocal::GetModelEdge: invalid edge number\n"));
    zkVec3 vertex;
    EXPECT_TRUE(door->GetModelVertex(7, vertex));
    EXPECT_FALSE(door->GetModelVertex(8, vertex));
    EXPECT_FALSE(door->GetModelVertex(-1, vertex));
    EXPECT_TRUE(DeveloperPrinted("zkCollisionModelManagerLocal::GetModelVertex: invalid vertex number\n"));
}

TEST_F(CollisionManager, APolygonFeatureGivesItsWindingAndABadOneNothing) {
    LoadFixture();
    const zkCollisionModelLocal* door = manager.Model(1);
    // The root node of the door's tree holds polygons itself, so the first ref can be taken
    // without walking down. Its featureIndex is the number that GetModelPolygon accepts.
    const cmPolygon_t* polygon = door->node->polygons->p;
    zkFixedWinding winding;
    ASSERT_TRUE(door->GetModelPolygon(polygon->featureIndex, winding));
    ASSERT_EQ(winding.numPoints, polygon->numEdges);
    for (int i = 0; i < winding.numPoints; i++) {
        EXPECT_NEAR(polygon->plane.Distance(zkVec3(winding.p[i].x, winding.p[i].y, winding.p[i].z)), 0.0f, 0.01f);
    }
    EXPECT_FALSE(door->GetModelPolygon(-5, winding));
    // The winding still held the points of the successful call, so a count of 0 shows that a
    // refused feature empties it instead of leaving old points behind.
    EXPECT_EQ(winding.numPoints, 0);
    EXPECT_FALSE(door->GetModelPolygon(1 << 30, winding));
}

TEST_F(CollisionManager, LoadModelFindsLoadedNamesAndReadsModelFiles) {
    LoadFixture();
    // Names match without regard to letter case. The last argument marks a precache; for an
    // unknown file both kinds of request return null, and neither may leave a new entry in the
    // table.
    EXPECT_EQ(manager.LoadModel(nullptr, "DOOR", false), manager.GetModel(1));
    EXPECT_EQ(manager.LoadModel(nullptr, "models/nowhere.ase", true), nullptr);
    EXPECT_EQ(manager.LoadModel(nullptr, "models/nowhere.ase", false), nullptr);
    EXPECT_EQ(manager.NumModels(), 2);
}

// A name twice in two letter cases, then a map of as many models with the
// names in other places: every lookup goes by the table the map has now.
TEST_F(CollisionManager, LoadModelGivesTheFirstModelOfANameOfTheMapNowLoaded) {
    StartDecls();
    const auto named = [](const char* name, float x) {
        // Each entity is an 8-unit cube starting at x. The callers space them 16 apart, so x = 16
        // fills 16 to 24 and neighbours do not touch.
        return Entity(std::string("\"classname\" \"func_static\"\n\"model\" \"") + name + "\"\n",
                      BoxBrush(x, 0, 0, x + 8, 8, 8));
    };
    const std::string world = "Version 3\n" + Entity("\"classname\" \"worldspawn\"\n", RoomBrushes());
    AddFile("maps/first.proc", FIXTURE_PROC);
    AddFile("maps/second.proc", FIXTURE_PROC);
    auto first = ReadMap("first", world + named("crate", 0) + named("Twin", 16) + named("TWIN", 32));
    manager.LoadMap(first.get(), false);
    ASSERT_EQ(manager.NumModels(), 4);
    // The table is world 0, crate 1, Twin 2, TWIN 3. Both spellings match "twin", and the lower
    // index wins.
    EXPECT_EQ(manager.LoadModel(nullptr, "twin", true), manager.GetModel(2));
    EXPECT_EQ(manager.LoadModel(nullptr, "Crate", true), manager.GetModel(1));

    auto second = ReadMap("second", world + named("twin", 0) + named("barrel", 16) + named("crate", 32));
    manager.LoadMap(second.get(), false);
    ASSERT_EQ(manager.NumModels(), 4);
    // Now the table is world 0, twin 1, barrel 2, crate 3. A lookup left over from the first map
    // would give 2 for "twin", which is the barrel, and 1 for "crate", which is the twin.
    EXPECT_EQ(manager.LoadModel(nullptr, "TWIN", true), manager.GetModel(1));
    EXPECT_EQ(manager.LoadModel(nullptr, "crate", true), manager.GetModel(3));
    EXPECT_EQ(manager.LoadModel(nullptr, "barrel", true), manager.GetModel(2));
    EXPECT_EQ(manager.LoadModel(nullptr, "Twin", true), manager.GetModel(1));
    EXPECT_EQ(manager.NumModels(), 4);
}

TEST_F(CollisionManager, PointContentsFindsTheBrushAroundAPoint) {
    LoadFixture();
    // A null model means the world. The first point lies inside the floor slab, between z = -16
    // and 0, and the second in the open room. The third is tested against the door alone.
    EXPECT_EQ(manager.PointContents(zkVec3(0, 0, -8), nullptr), CONTENTS_SOLID);
    EXPECT_EQ(manager.PointContents(zkVec3(0, 0, 64), nullptr), 0);
    EXPECT_EQ(manager.PointContents(zkVec3(32, 4, 48), manager.GetModel(1)), CONTENTS_SOLID);
}

TEST_F(CollisionManager, FreeMapEmptiesTheTable) {
    LoadFixture();
    // TearDown calls FreeMap again after this, so freeing an already empty table must do no harm.
    manager.FreeMap();
    EXPECT_FALSE(manager.IsLoaded());
    EXPECT_EQ(manager.NumModels(), 0);
    EXPECT_EQ(manager.GetModel(0), nullptr);
}

TEST(CollisionInterface, OperationsKeepTheirSlots) {
    // Callers reach these methods by their position in the virtual table, so adding, removing or
    // reordering virtual methods breaks them. Checking a sample is enough to notice a shift: a
    // method inserted after Translation would move ContentsToString off slot 14.
    EXPECT_EQ(VtableIndex(&zkCollisionModelManager::LoadMap), TableIndexOfSlot(1));
    EXPECT_EQ(VtableIndex(&zkCollisionModelManager::Slot2), TableIndexOfSlot(2));
    EXPECT_EQ(VtableIndex(&zkCollisionModelManager::FreeMap), TableIndexOfSlot(4));
    EXPECT_EQ(VtableIndex(&zkCollisionModelManager::ModelForTraceModel), TableIndexOfSlot(7));
    EXPECT_EQ(VtableIndex(&zkCollisionModelManager::Translation), TableIndexOfSlot(9));
    EXPECT_EQ(VtableIndex(&zkCollisionModelManager::ContentsToString), TableIndexOfSlot(14));
    EXPECT_EQ(VtableIndex(&zkCollisionModelManager::WriteCollisionModelForMapEntity), TableIndexOfSlot(17));
    EXPECT_EQ(VtableIndex(&zkCollisionModelManager::DebugDrawModel), TableIndexOfSlot(18));
    EXPECT_EQ(VtableIndex(&zkCollisionModelManager::PointContents), TableIndexOfSlot(21));
    EXPECT_EQ(VtableIndex(&zkCollisionModel::GetName), TableIndexOfSlot(1));
    EXPECT_EQ(VtableIndex(&zkCollisionModel::GetModelPolygon), TableIndexOfSlot(6));
    EXPECT_EQ(VtableIndex(&zkCollisionModel::Slot8), TableIndexOfSlot(8));
    // Through the base pointer the game holds, the empty slots answer as specified.
    zkCollisionModelManager* base = &collisionModelManagerLocal;
    EXPECT_FALSE(base->Slot3(nullptr));
    EXPECT_EQ(base->GetNumInlinedProcClipModels(), 0);
    EXPECT_STREQ(base->ContentsToString(CONTENTS_WATER), "water");
}

}  // namespace
