// Loading world files: the fixture map, the header and count checks, the
// optional parts, keeping an unchanged file, and hostile files that must end
// in an error and the empty world instead of a crash or a hang.

#include <functional>
#include <string>

#include "baselib/geometry/Winding.h"
#include "tests/renderer/world/WorldFixture.h"

namespace {

// Builds proc files as text with ProcBuilder, loads them through the fixture's Load, then compares
// the world's areas, portals, entity definitions and models with what the text said. The longer
// checks run as tables: a case carries a lambda that alters a fresh TwoRooms map, and a loop loads
// the result and tests the outcome. The loads of a test go into the same world, so what one case
// leaves behind is the starting state of the next. A file whose name and time stamp match the
// loaded one is not read again, so the loops change one or the other between loads.
class ProcLoad : public WorldTest {
protected:
    // The world every point lies in: one area, no portals.
    void ExpectEmptyWorld() const {
        // The point at x = 5000 lies on the second room's side of the two-room map, where a tree
        // left over from an earlier load would answer 1. The 0 shows that the tree was replaced
        // too, not only the counts.
        EXPECT_EQ(world->NumAreas(), 1);
        EXPECT_EQ(world->NumPortals(), 0);
        EXPECT_EQ(world->PointInArea(zkVec3(-5000, 17, 3)), 0);
        EXPECT_EQ(world->PointInArea(zkVec3(5000, 0, 0)), 0);
    }
};

TEST_F(ProcLoad, FixtureMapBuildsRoomsPortalTreeAndAreaModelEntities) {
    ASSERT_TRUE(Load(ProcBuilder::TwoRooms()));
    EXPECT_STREQ(world->loadedMapName.c_str(), "maps/test.map");
    ASSERT_EQ(world->NumAreas(), 2);
    ASSERT_EQ(world->NumPortals(), 1);
    EXPECT_EQ(world->PointInArea(zkVec3(64, 64, 64)), 0);
    EXPECT_EQ(world->PointInArea(zkVec3(192, 64, 64)), 1);

    // Each side's plane has its own area in front.
    const portalPair_t& pair = world->portalPairs[0];
    // The sides hold opposite planes: x = 64 is in front of side 0, which leads to area 1, and x =
    // 192 is in front of side 1, which leads back to area 0.
    EXPECT_GT(pair.sides[0]->plane.Distance(zkVec3(64, 64, 64)), 0.0f);
    EXPECT_GT(pair.sides[1]->plane.Distance(zkVec3(192, 64, 64)), 0.0f);
    EXPECT_EQ(pair.sides[0]->leadsTo, 1);
    EXPECT_EQ(pair.sides[1]->leadsTo, 0);
    EXPECT_EQ(pair.sides[1]->polygon->numPoints, 4);

    // Area i is entity handle i, linked into area i only, with the model's bounds.
    ASSERT_EQ(world->entityDefs.Num(), 2);
    for (int area = 0; area < 2; area++) {
        const zkRenderEntityLocal* def = world->entityDefs[area];
        ASSERT_NE(def, nullptr);
        EXPECT_STREQ(def->stored.hModel->Name(), ("_area" + std::to_string(area)).c_str());
        // The link is checked from both ends: the entity's own references name the area, and the
        // area's list names the entity.
        EXPECT_EQ(RefAreas(def->entityRefs), std::vector<int>{area});
        EXPECT_EQ(EntitiesInArea(area), std::vector<int>{area});
        EXPECT_FLOAT_EQ(def->linkedBounds.min.x, area * ROOM_SIZE);
        EXPECT_FLOAT_EQ(def->linkedBounds.max.x, (area + 1) * ROOM_SIZE);
        EXPECT_FLOAT_EQ(def->stored.materialParms[MATERIALPARM_ALPHA], 1.0f);
        EXPECT_FLOAT_EQ(def->stored.materialParms[MATERIALPARM_TIMEOFFSET], 0.0f);
        // The bounds in the entity's own parameters stay zero, so the linked bounds above can only
        // come from the model.
        EXPECT_FLOAT_EQ(def->stored.bounds.max.x, 0.0f);
    }
    // Area models, then the shadow model, all listed with the manager.
    ASSERT_EQ(world->worldModels.Num(), 3);
    const TestRenderModel* shadow = static_cast<const TestRenderModel*>(world->worldModels[2]);
    EXPECT_EQ(shadow->name, "_prelight_lamp");
    ASSERT_EQ(shadow->surfaces.size(), 1u);
    const triSurface_t* shadowTri = shadow->surfaces[0].geometry;
    EXPECT_EQ(shadowTri->numIndexes, 6);
    EXPECT_EQ(shadowTri->shadowIndexesWithoutCaps, 3);
    EXPECT_FLOAT_EQ(shadowTri->shadowVertexes[1].x, 64.0f);
    // The file gives three numbers for a shadow vertex and no bounds, so w = 1 and the bounds
    // below are filled in by the load.
    EXPECT_FLOAT_EQ(shadowTri->shadowVertexes[1].w, 1.0f);
    EXPECT_FLOAT_EQ(shadowTri->bounds.max.z, 64.0f);
    EXPECT_FALSE(shadow->finished);
    EXPECT_EQ(models.listed.count("_area1"), 1u);
    EXPECT_EQ(models.listed.count("_prelight_lamp"), 1u);

    // Vertices carry position, texture coordinates, normal and white colours.
    const TestRenderModel* area1 = static_cast<const TestRenderModel*>(world->worldModels[1]);
    const zkDrawVert& vert = area1->surfaces[0].geometry->verts[2];
    EXPECT_FLOAT_EQ(vert.xyz.x, 256.0f);
    EXPECT_FLOAT_EQ(vert.st.y, 1.0f);
    EXPECT_FLOAT_EQ(vert.normal.z, 1.0f);
    EXPECT_EQ(vert.color[3], 255);
    EXPECT_EQ(vert.color2[0], 255);

    // Every area surface holds one reference on its material.
    const zkMaterial* material = area1->surfaces[0].material;
    ASSERT_NE(material, nullptr);
    // The expected count is added up from the surfaces, so it follows the fixture if the floors
    // get more of them. It holds only while nothing else in the test keeps a reference on this
    // material.
    int uses = 0;
    for (int area = 0; area < 2; area++) {
        for (const auto& surface : static_cast<const TestRenderModel*>(world->worldModels[area])->surfaces) {
            uses += surface.material == material ? 1 : 0;
        }
    }
    EXPECT_EQ(material->refCount, uses);
}

// One header to try on a fresh two-room map. areas is 2 for an accepted header and 0 for a
// rejected one, which differs from the one-area world that a missing file gives.
struct headerCase_t {
    const char* name;
    std::function<void(ProcBuilder&)> change;
    bool loads;
    const char* printed;  // a line the load prints, or null
    int areas;            // areas after the load
};

// A bad header gives a false return and a printed line, not an error as broken sections do. The
// accepted cases come first, so the first rejected one starts from two areas and its 0 shows that
// they are gone.
TEST_F(ProcLoad, HeadersAreCheckedBeforeAnySection) {
    const headerCase_t cases[] = {
        {"current", [](ProcBuilder&) {}, true, nullptr, 2},
        {"old id without version", [](ProcBuilder& p) { p.header = "mapProcFile003"; }, true, nullptr, 2},
        {"any case, any third token", [](ProcBuilder& p) { p.header = "proc 4 whatever"; }, true, nullptr, 2},
        {"old version", [](ProcBuilder& p) { p.header = "PROC \"3\" 1"; }, false,
         "zkRenderWorldLocal::InitFromMap: bad version '3' instead of '4'", 0},
        {"no version", [](ProcBuilder& p) { p.header = "PROC"; p.models.clear(); p.shadowModels.clear();
                                            // With the sections gone the file ends after PROC and
                                            // the version is read as an empty word. Left in, the
                                            // next section's first word would be read as the
                                            // version.
                                            p.writePortals = p.writeNodes = false; }, false,
         "zkRenderWorldLocal::InitFromMap: bad version '' instead of '4'", 0},
        {"bad id", [](ProcBuilder& p) { p.header = "mapProcFile002"; }, false,
         "zkRenderWorldLocal::InitFromMap: bad id 'mapProcFile002' (expected 'PROC' or 'mapProcFile003')", 0},
        {"empty file", [](ProcBuilder& p) { p.header = ""; p.models.clear(); p.shadowModels.clear();
                                            p.writePortals = p.writeNodes = false; }, false,
         "zkRenderWorldLocal::InitFromMap: missing proc id in 'maps/test.proc'", 0},
    };
    long long stamp = 1;
    for (const headerCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        // The output gathers over the loop; uncleared, a line printed by an earlier case could
        // satisfy this one.
        TestHost().common.Clear();
        ProcBuilder proc = ProcBuilder::TwoRooms();
        c.change(proc);
        // A new time stamp each time: the same unchanged file would be kept.
        EXPECT_EQ(Load(proc, "test", ++stamp), c.loads);
        EXPECT_EQ(world->NumAreas(), c.areas);
        if (c.printed != nullptr) {
            EXPECT_NE(TestHost().common.Output().find(c.printed), std::string::npos) << TestHost().common.Output();
        }
    }
}

// A name that cannot be found returns false, while a null name asks for the empty world and
// returns true. Both end with one area.
TEST_F(ProcLoad, MissingFileOrNameGivesTheEmptyWorld) {
    EXPECT_FALSE(world->InitFromMap("maps/nowhere.map"));
    EXPECT_NE(TestHost().common.Output().find("zkRenderWorldLocal::InitFromMap: maps/nowhere.proc not found"),
              std::string::npos);
    ExpectEmptyWorld();

    ASSERT_TRUE(Load(ProcBuilder::TwoRooms()));
    EXPECT_TRUE(world->InitFromMap(nullptr));
    ExpectEmptyWorld();
    EXPECT_STREQ(world->loadedMapName.c_str(), "");
    EXPECT_TRUE(models.listed.empty());
}

// Both loads use the same name, text and time stamp, so the second would count as unchanged if the
// rejected file had been remembered as loaded.
TEST_F(ProcLoad, BadVersionIsReadAgainNotKept) {
    ProcBuilder proc = ProcBuilder::TwoRooms();
    proc.header = "PROC 3 0";
    EXPECT_FALSE(Load(proc));
    TestHost().common.Clear();
    EXPECT_FALSE(Load(proc));
    EXPECT_EQ(TestHost().common.Output().find("retaining"), std::string::npos);
}

struct sectionCase_t {
    const char* name;
    std::function<void(ProcBuilder&)> change;
    std::function<void(const zkRenderWorldLocal&)> check;
};

TEST_F(ProcLoad, SectionsKeepWhatTheFileSays) {
    const sectionCase_t cases[] = {
        {"portal without fade part", [](ProcBuilder&) {},
         [](const zkRenderWorldLocal& w) {
             // Without the fade part both distances take the same large default. One is read from
             // side 0 and the other from side 1, since both sides must get them.
             EXPECT_FLOAT_EQ(w.portalPairs[0].sides[0]->firstDistance, 262144.0f);
             EXPECT_FLOAT_EQ(w.portalPairs[0].sides[1]->cullDistance, 262144.0f);
         }},
        {"portal with fade part", [](ProcBuilder& p) { p.portals[0].fade = "( \"textures/portal\" 100 250.5 )"; },
         [](const zkRenderWorldLocal& w) {
             EXPECT_FLOAT_EQ(w.portalPairs[0].sides[0]->firstDistance, 100.0f);
             EXPECT_FLOAT_EQ(w.portalPairs[0].sides[1]->cullDistance, 250.5f);
         }},
        {"model without surfaces",
         [](ProcBuilder& p) { p.models[1] = "model { \"_area1\" 0 }\n"; },
         [](const zkRenderWorldLocal& w) { EXPECT_EQ(w.worldModels[1]->NumSurfaces(), 0); }},
        {"ignored integer after the surface count, ten numbers in a vertex",
         [](ProcBuilder& p) {
             // Read from the left: 1 surface, the ignored 7, then a surface with 3 vertices and 3
             // indexes. In a vertex 1 2 3 is the position, 4 5 the texture coordinates and 0 0 1
             // the normal; the two 9s are dropped. The second vertex starting at x = 2 shows that
             // the reader kept its place.
             p.models[1] = "model { \"_area1\" 1 7 { \"textures/a\" 3 3 ( 1 2 3 4 5 0 0 1 9 9 ) "
                           "( 2 2 3 0 0 0 0 1 ) ( 1 3 3 0 0 0 0 1 ) 0 1 2 } }\n";
         },
         [](const zkRenderWorldLocal& w) {
             ASSERT_EQ(w.worldModels[1]->NumSurfaces(), 1);
             const zkDrawVert& v = w.worldModels[1]->Surface(0)->geometry->verts[0];
             EXPECT_FLOAT_EQ(v.st.x, 4.0f);
             EXPECT_FLOAT_EQ(v.normal.z, 1.0f);
             EXPECT_FLOAT_EQ(w.worldModels[1]->Surface(0)->geometry->verts[1].xyz.x, 2.0f);
         }},
        {"negative ignored integer, negative extra numbers in a vertex",
         [](ProcBuilder& p) {
             // A reader that skips only unsigned numbers would stop at -1 or -9. The vertices
             // carry two, one and no extra numbers, so their count is not fixed either.
             p.models[1] = "model { \"_area1\" 1 -1 { \"textures/a\" 3 3 ( 1 2 3 4 5 0 0 1 -9 -0.5 ) "
                           "( 2 2 3 0 0 0 0 1 -1 ) ( 1 3 3 0 0 0 0 1 ) 0 1 2 } }\n";
         },
         [](const zkRenderWorldLocal& w) {
             ASSERT_EQ(w.worldModels[1]->NumSurfaces(), 1);
             const triSurface_t* tri = w.worldModels[1]->Surface(0)->geometry;
             ASSERT_EQ(tri->numVerts, 3);
             EXPECT_FLOAT_EQ(tri->verts[0].st.y, 5.0f);
             EXPECT_FLOAT_EQ(tri->verts[2].xyz.y, 3.0f);
         }},
        {"models without portals make the one-area world",
         [](ProcBuilder& p) { p.models.pop_back(); p.writePortals = p.writeNodes = false; },
         [](const zkRenderWorldLocal& w) {
             EXPECT_EQ(w.numPortalAreas, 1);
             EXPECT_EQ(w.PointInArea(zkVec3(9999, -9999, 1)), 0);
             EXPECT_STREQ(w.entityDefs[0]->stored.hModel->Name(), "_area0");
         }},
        {"a tree without areas gives way to the one-area world",
         [](ProcBuilder& p) { p.writePortals = false; },
         [](const zkRenderWorldLocal& w) {
             // The file's own tree would put x = 200 into area 1, which does not exist when no
             // portal section sets the area count. The tree is therefore replaced along with the
             // areas.
             EXPECT_EQ(w.numPortalAreas, 1);
             EXPECT_EQ(w.numAreaNodes, 1);
             EXPECT_EQ(w.PointInArea(zkVec3(200, 0, 0)), 0);
             EXPECT_STREQ(w.entityDefs[0]->stored.hModel->Name(), "_area0");
         }},
        {"areas without nodes get the one-node tree",
         [](ProcBuilder& p) { p.writeNodes = false; },
         [](const zkRenderWorldLocal& w) {
             // The portal section still names two areas, but without a tree to choose between them
             // x = 200 ends up in area 0.
             EXPECT_EQ(w.numAreaNodes, 1);
             EXPECT_EQ(w.PointInArea(zkVec3(200, 0, 0)), 0);
         }},
        {"portal-sky surface flags its area entity",
         [](ProcBuilder& p) { p.models[1] = ProcBuilder::FloorModel(1, ROOM_SIZE, 0, "Textures/SMF/Portal_Sky"); },
         [](const zkRenderWorldLocal& w) {
             // The file spells the material name in mixed case, so recognising it cannot depend on
             // letter case. Only the area that holds the surface is flagged.
             EXPECT_FALSE(w.entityDefs[0]->hasPortalSky);
             EXPECT_TRUE(w.entityDefs[1]->hasPortalSky);
         }},
    };
    long long stamp = 1;
    for (const sectionCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        ProcBuilder proc = ProcBuilder::TwoRooms();
        c.change(proc);
        // ASSERT ends the whole test at the first failed load, since check would index areas,
        // portals and models that may not exist.
        ASSERT_TRUE(Load(proc, "test", ++stamp));
        c.check(*world);
    }
    // These lines look at the world left by the last case, the portal-sky one, so that case has to
    // stay last. Area 2 is past the two areas there are and must answer false.
    EXPECT_TRUE(world->AreaHasFlaggedEntity(1));
    EXPECT_FALSE(world->AreaHasFlaggedEntity(0));
    EXPECT_FALSE(world->AreaHasFlaggedEntity(2));
}

// Name and time stamp decide whether a file is read again, not its content. The first half keeps
// the models; the second moves only the stamp, from 100 to 101, and expects a full read.
TEST_F(ProcLoad, UnchangedFileIsKeptTouchedFileIsRead) {
    ASSERT_TRUE(Load(ProcBuilder::TwoRooms(), "test", 100));
    const zkRenderModel* area0 = world->worldModels[0];
    renderEntity_t ent = Entity(models.MakeModel("box", Box(8)), zkVec3(64, 64, 64), Box(8));
    world->AddEntityDef(&ent);
    ASSERT_EQ(world->entityDefs.Num(), 3);

    TestHost().common.Clear();
    ASSERT_TRUE(world->InitFromMap("maps/test.map"));
    EXPECT_NE(TestHost().common.Output().find("zkRenderWorldLocal::InitFromMap: retaining existing map\n"),
              std::string::npos);
    // The same pointer shows that the model was kept and not built again. Each kept model is
    // checked once, in load order.
    EXPECT_EQ(world->worldModels[0], area0);
    EXPECT_EQ(models.checked, (std::vector<std::string>{"_area0", "_area1", "_prelight_lamp"}));
    // Definitions were dropped; the area entities came back at their handles.
    EXPECT_NE(world->entityDefs[0], nullptr);
    EXPECT_EQ(world->entityDefs[2], nullptr);

    TestHost().fileSystem.SetTimestamp("maps/test.proc", 101);
    TestHost().common.Clear();
    ASSERT_TRUE(world->InitFromMap("maps/test.map"));
    EXPECT_NE(TestHost().common.Output().find("timestamp has changed, reloading.\n"), std::string::npos);
    EXPECT_EQ(world->worldFileTime, 101u);
    EXPECT_EQ(world->NumAreas(), 2);
}

// Map names are file names: one that differs only in case names another
// file (on a case-sensitive disk both exist), which is read, never taken for
// the loaded one even when the two time stamps agree.
TEST_F(ProcLoad, AMapNameInOtherCaseIsReadAsAnotherFile) {
    ASSERT_TRUE(Load(ProcBuilder::TwoRooms(), "test", 100));
    ASSERT_EQ(world->NumAreas(), 2);
    TestHost().common.Clear();
    ASSERT_TRUE(Load(ProcBuilder::Tube(3), "Test", 100));
    EXPECT_EQ(TestHost().common.Output().find("retaining existing map"), std::string::npos);
    EXPECT_EQ(world->NumAreas(), 3);
    EXPECT_STREQ(world->loadedMapName.c_str(), "maps/Test.map");
}

struct brokenCase_t {
    const char* name;
    std::function<void(ProcBuilder&)> change;
    const char* error;  // part of the error text
};

// Each file is hostile in one way; the load must fail with a clean error and
// leave the empty world, with no model left behind.
TEST_F(ProcLoad, MalformedFilesFailCleanly) {
    // Text added to the header comes before the builder's own sections and is met first, which
    // lets a case put in a count the builder would not write. No model has been read at that
    // point, so the message for a portal count of -1 also shows that signs are checked before
    // areas are compared with models.
    const brokenCase_t cases[] = {
        {"negative surface count", [](ProcBuilder& p) { p.models[0] = "model { \"_area0\" -1 }\n"; },
         "R_ParseModel: bad numSurfaces"},
        {"negative area count", [](ProcBuilder& p) { p.numAreas = -2; },
         "R_ParseInterAreaPortals: bad numPortalAreas"},
        {"negative portal count", [](ProcBuilder& p) { p.portals.clear(); p.header += "\ninterAreaPortals { 2 -1 }"; },
         "R_ParseInterAreaPortals: bad numInterAreaPortals"},
        {"negative node count", [](ProcBuilder& p) { p.writeNodes = false; p.header += "\nnodes { -1 }"; },
         "R_ParseNodes: bad numAreaNodes"},
        {"unknown section", [](ProcBuilder& p) { p.header += "\nlights { }"; },
         "zkRenderWorldLocal::InitFromMap: bad token \"lights\""},
        {"portal into an area beyond the count", [](ProcBuilder& p) { p.portals[0].areaB = 2; },
         "R_ParseInterAreaPortals: bad portal areas 0, 2"},
        {"portal from a negative area", [](ProcBuilder& p) { p.portals[0].areaA = -1; },
         "R_ParseInterAreaPortals: bad portal areas -1, 1"},
        {"portal of two points", [](ProcBuilder& p) { p.portals[0].points.resize(2); },
         "R_ParseInterAreaPortals: bad numPoints 2"},
        {"node that is its own child",
         [](ProcBuilder& p) { p.nodes = {{"( 1 0 0 -128 )", 1, -1}, {"( 0 1 0 -64 )", 1, -2}}; },
         "R_ParseNodes: bad child 1 of node 1"},
        {"node child before its parent",
         [](ProcBuilder& p) {
             // A child above 0 is a node and must have a higher number than its parent, so a walk
             // cannot loop: node 1 may hang under node 0 but not under node 2. A negative child is
             // a leaf for area -1 - child, so -1 is area 0, -2 is area 1 and -3 would be area 2.
             p.nodes = {{"( 1 0 0 -128 )", 1, 2}, {"( 0 1 0 -64 )", -2, -1}, {"( 0 0 1 -64 )", 1, -1}};
         },
         "R_ParseNodes: bad child 1 of node 2"},
        // Shared nodes make paths that double at each one: a walk through
        // a few dozen of them would never end.
        {"node whose two children are one node",
         [](ProcBuilder& p) { p.nodes = {{"( 1 0 0 -128 )", 1, 1}, {"( 1 0 0 -128 )", -2, -1}}; },
         "R_ParseNodes: node 1 is a child of two nodes"},
        {"node that two nodes share",
         [](ProcBuilder& p) {
             // Node 3 is numbered above both of its parents, so the order rule holds and only its
             // second use can be refused. With both children shared on 30 levels, a walk would
             // follow 2 to the power 30 paths, about a billion.
             p.nodes = {{"( 1 0 0 -128 )", 1, 2}, {"( 0 1 0 -64 )", 3, -1}, {"( 0 1 0 -64 )", 3, -2},
                        {"( 0 0 1 -64 )", -2, -1}};
         },
         "R_ParseNodes: node 3 is a child of two nodes"},
        {"node child beyond the count", [](ProcBuilder& p) { p.nodes[0].front = 5; },
         "R_ParseNodes: bad child 5 of node 0"},
        {"leaf of an area beyond the count", [](ProcBuilder& p) { p.nodes[0].front = -3; },
         "R_ParseNodes: node 0 leads to area 2 of 2"},
        {"shadow index beyond the vertices",
         [](ProcBuilder& p) { p.shadowModels[0] = "shadowModel { \"s\" 3 3 3 3 0 ( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) 0 1 9 }"; },
         "R_RangeCheckIndexes: index out of range"},
        {"shadow index counts out of order",
         [](ProcBuilder& p) { p.shadowModels[0] = "shadowModel { \"s\" 3 6 3 3 0 ( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) 0 1 2 }"; },
         "R_ParseShadowModel: bad index counts"},
        {"surface index beyond the vertices",
         [](ProcBuilder& p) {
             p.models[0] = "model { \"_area0\" 1 { \"m\" 3 3 ( 0 0 0 0 0 0 0 1 ) ( 1 0 0 0 0 0 0 1 ) "
                           "( 0 1 0 0 0 0 0 1 ) 0 1 3 } }\n";
         },
         "R_RangeCheckIndexes: index out of range"},
        {"word after the surface count", [](ProcBuilder& p) { p.models[0] = "model { \"_area0\" 0 seven }\n"; },
         "R_ParseModel: expected an integer, found 'seven'"},
        {"word among a vertex's extra numbers",
         [](ProcBuilder& p) {
             // The -2 is a proper extra number and is skipped. The lone minus has no number after
             // it, so the reader expects the closing bracket there.
             p.models[0] = "model { \"_area0\" 1 { \"m\" 1 0 ( 0 0 0 0 0 0 0 1 -2 - x ) } }\n";
         },
         "expected ')', found '-'"},
        {"negative vertex count", [](ProcBuilder& p) { p.models[0] = "model { \"_area0\" 1 { \"m\" -3 0 } }\n"; },
         "R_ParseModel: bad numVerts"},
        {"huge vertex count in a short file",
         [](ProcBuilder& p) { p.models[0] = "model { \"_area0\" 1 { \"m\" 2000000000 3 ( 0 0 0 0 0 0 0 1 ) } }\n"; },
         "expected '(' but found '}'"},
        {"huge node count in a short file", [](ProcBuilder& p) { p.writeNodes = false; p.header += "\nnodes { 2000000000 ( 1 0 0 0 ) -1 -1 }"; },
         "expected '(' but found '}'"},
        {"missing area model",
         [](ProcBuilder& p) {
             // Three areas with three models pass the count check, so the load gets as far as the
             // lookup by name, where nothing answers for area 2.
             p.numAreas = 3;
             p.models.push_back(ProcBuilder::FloorModel(5, 0, ROOM_SIZE));
         },
         "zkRenderWorldLocal::InitFromMap: bad area model lookup"},
        {"shadow model in place of an area model",
         [](ProcBuilder& p) {
             // The expected message is the lookup's, not the count's: a shadow model with the
             // right name must still be refused for its kind.
             p.models.pop_back();
             p.shadowModels[0] = "shadowModel { \"_area1\" 3 3 3 3 0 ( 128 0 0 ) ( 256 0 0 ) ( 128 128 0 ) 0 1 2 }";
         },
         "zkRenderWorldLocal::InitFromMap: bad area model lookup"},
        // Areas size arrays at once: a count beyond the area models read is
        // refused before anything is allocated for it.
        {"more areas than area models", [](ProcBuilder& p) { p.numAreas = 3; },
         "R_ParseInterAreaPortals: 3 areas but 2 area models"},
        {"area count whose bytes overflow an int", [](ProcBuilder& p) { p.numAreas = 33554433; },
         "R_ParseInterAreaPortals: 33554433 areas but 2 area models"},
        {"ten million areas in a short file",
         [](ProcBuilder& p) {
             // With no area models, comparing the counts is enough to refuse the file, which costs
             // no memory. The 33554433 of the case before is 2 to the power 25 plus 1: at 64 bytes
             // an area it would need 2147483712 bytes, just past the largest int.
             p.models.clear();
             p.portals.clear();
             p.writeNodes = false;
             p.numAreas = 10000000;
         },
         "R_ParseInterAreaPortals: 10000000 areas but 0 area models"},
    };
    for (const brokenCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        ProcBuilder proc = ProcBuilder::TwoRooms();
        c.change(proc);
        const std::string error = ErrorOf([&] { Load(proc); });
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // From the second case on the world held the good map before this load, so the empty world
        // also shows that the old map was dropped.
        ExpectEmptyWorld();
        EXPECT_TRUE(models.listed.empty());
        EXPECT_EQ(world->worldModels.Num(), 0);
        // The world stays usable: the next load works.
        ASSERT_TRUE(Load(ProcBuilder::TwoRooms(), "good"));
        EXPECT_EQ(world->NumAreas(), 2);
    }
}

TEST_F(ProcLoad, ListCommandsPrintTheDefinitions) {
    ASSERT_TRUE(Load(ProcBuilder::TwoRooms()));
    renderSystemLocal.mainWorld = world;
    R_AddRenderWorldCommands();
    // A reach of 40 from x = 100 passes the opening at x = 128, a reach of 8 does not. The 2 refs
    // printed for the crate show that the model's bounds decide the areas, not those in the
    // entity.
    renderEntity_t ent = Entity(models.MakeModel("models/crate", Box(40)), zkVec3(100, 64, 64), Box(8));
    world->AddEntityDef(&ent);
    // Adding and freeing at once leaves slot 3 empty but present: it is listed as FREED and left
    // out of the active total.
    world->FreeEntityDef(world->AddEntityDef(&ent));
    renderLightParms_t light = PointLight(zkVec3(64, 64, 64), zkVec3(32, 32, 32));
    world->AddLightDef(&light);

    TestHost().common.Clear();
    cmdSystem->BufferCommandText(CMD_EXEC_NOW, "listRenderEntityDefs");
    EXPECT_EQ(TestHost().common.Output(),
              "   0:   0 intr  1 refs _area0\n"
              "   1:   0 intr  1 refs _area1\n"
              "   2:   0 intr  2 refs models/crate\n"
              "   3: FREED\n"
              "total active: 3\n");
    TestHost().common.Clear();
    cmdSystem->BufferCommandText(CMD_EXEC_NOW, "listRenderLightDefs");
    EXPECT_EQ(TestHost().common.Output(),
              "   0:   0 intr  1 refs lights/defaultpointlight\n"
              "1 lightDefs, 0 interactions, 1 areaRefs\n");
}

}  // namespace
