// Building models from map entities: welding, edge sharing, chopping, the
// .proc solid test, patches, the tree's splits, merging, internal and sharp
// edges and compaction.

#include <cmath>
#include <functional>
#include <sstream>

#include "baselib/mapfile/MapEntity.h"
#include "renderer/material/Material.h"
#include "tests/collision/CollisionFixture.h"

namespace {

class CollisionBuild : public CollisionTest {
protected:
    void SetUp() override {
        CollisionTest::SetUp();
        StartDecls();
        manager.AllocateWorkspace();
    }
    // Builds the model of one entity (the first of the map) outside the table.
    zkCollisionModelLocal* Build(const std::string& primitives, const std::string& keys = "") {
        map = ReadMap("b", "Version 3\n" + Entity("\"classname\" \"func_static\"\n" + keys, primitives));
        model.reset(manager.ModelFromMapEntity(map->GetEntity(0)));
        return model.get();
    }
    void TearDown() override {
        if (model) {
            manager.FreeModel(model.release());
        }
        CollisionTest::TearDown();
    }
    static int CountPolygons(const cmNode_t* node, int edges) {
        int count = 0;
        for (const cmPolygonRef_t* ref = node->polygons; ref != nullptr; ref = ref->next) {
            count += ref->p != nullptr && (edges == 0 || ref->p->numEdges == edges) ? 1 : 0;
        }
        if (node->splitAxis != -1) {
            count += CountPolygons(node->children[0], edges) + CountPolygons(node->children[1], edges);
        }
        return count;
    }
    std::unique_ptr<zkMapFile> map;
    struct ModelFree {
        void operator()(zkCollisionModelLocal* m) const { collisionModelManagerLocal.FreeModel(m); }
    };
    std::unique_ptr<zkCollisionModelLocal, ModelFree> model;
};

TEST_F(CollisionBuild, PointsWeldWithinACellButNotAcrossItsBoundary) {
    zkCollisionModelLocal scratch;
    scratch.SetVertexCapacity(4);
    manager.ResetWeldHashes(zkBounds(zkVec3(0, 0, 0), zkVec3(64, 64, 64)));
    bool found = false;
    const int a = manager.FindOrAddVertex(&scratch, zkVec3(5.2f, 9.3f, 10.4f), found);
    EXPECT_FALSE(found);
    EXPECT_EQ(manager.FindOrAddVertex(&scratch, zkVec3(5.25f, 9.35f, 10.45f), found), a);
    EXPECT_TRUE(found);
    // 1.49 and 1.55 hash to the cells 0 and 1 of x: 0.06 apart, still two vertices.
    const int b = manager.FindOrAddVertex(&scratch, zkVec3(1.49f, 20.3f, 20.3f), found);
    const int c = manager.FindOrAddVertex(&scratch, zkVec3(1.55f, 20.3f, 20.3f), found);
    EXPECT_NE(b, c);
    EXPECT_FALSE(found);
    // Near-integral coordinates snap; the array grows past its capacity.
    const int d = manager.FindOrAddVertex(&scratch, zkVec3(30.005f, 40.0f, 50.0f), found);
    EXPECT_EQ(scratch.vertices[d].p, zkVec3(30, 40, 50));
    manager.FindOrAddVertex(&scratch, zkVec3(60, 60, 60), found);
    EXPECT_EQ(scratch.numVertices, 5);
    EXPECT_GE(scratch.maxVertices, 5);
}

// A flat 3 x 3 patch over x0..x1, y0..y1 at height 0.
std::string FlatPatchOver(float x0, float x1, float y0, float y1) {
    std::ostringstream out;
    out << "{\n patchDef3\n {\n  \"textures/solid\"\n  ( 3 3 1 1 0 0 0 )\n  (\n";
    for (int i = 0; i < 3; i++) {
        out << "   (";
        for (int j = 0; j < 3; j++) {
            out << " ( " << x0 + (x1 - x0) * i / 2 << " " << y0 + (y1 - y0) * j / 2 << " 0 0 0 )";
        }
        out << " )\n";
    }
    out << "  )\n }\n}\n";
    return out.str();
}

// Without brushes the weld cells start at -256 on each axis; with them at
// the brushes' minimum corner. Two patches whose edges lie 0.05 apart at
// x = 1.48 and 1.53 fall in two cells from -256, so their corners stay
// apart; from a brush corner at x = 1 they share a cell and weld.
TEST_F(CollisionBuild, AnEntityWithoutBrushesWeldsInCellsFromAFixedCorner) {
    const std::string patches = FlatPatchOver(-6.52f, 1.48f, 0, 8) + FlatPatchOver(1.53f, 9.53f, 0, 8);
    zkCollisionModelLocal* alone = Build(patches);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->numPolygons, 2);
    EXPECT_EQ(alone->numVertices, 8);
    manager.FreeModel(model.release());
    zkCollisionModelLocal* besideBrush = Build(patches + BoxBrush(1, 100, 100, 9, 108, 108));
    ASSERT_NE(besideBrush, nullptr);
    EXPECT_EQ(besideBrush->numPolygons, 2 + 6);
    EXPECT_EQ(besideBrush->numVertices, 6 + 8);
}

TEST_F(CollisionBuild, AnEdgeIsSharedOnceInTheOppositeDirection) {
    zkCollisionModelLocal scratch;
    manager.ResetWeldHashes(zkBounds(zkVec3(0, 0, 0), zkVec3(64, 64, 64)));
    const zkVec3 a(0, 0, 0), b(10, 0, 0);
    EXPECT_EQ(manager.FindOrAddEdge(&scratch, a, b, -1), 1);
    EXPECT_EQ(manager.FindOrAddEdge(&scratch, b, a, -1), -1);
    EXPECT_EQ(scratch.edges[1].useCount, 2);
    EXPECT_EQ(manager.FindOrAddEdge(&scratch, b, a, -1), 2);  // used twice already
    EXPECT_EQ(manager.FindOrAddEdge(&scratch, a, b, -1), -2);
    EXPECT_EQ(manager.FindOrAddEdge(&scratch, a, b, -1), 3);
    EXPECT_EQ(manager.FindOrAddEdge(&scratch, a, zkVec3(0.05f, 0, 0), -1), 0);
    EXPECT_EQ(scratch.edges[0].useCount, 0);
}

TEST_F(CollisionBuild, TwoBoxesSideBySideMergeIntoOneBoxOfQuads) {
    zkCollisionModelLocal* m = Build(BoxBrush(0, 0, 0, 64, 64, 64) + BoxBrush(64, 0, 0, 128, 64, 64));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->numBrushes, 2);
    // The touching faces lie inside the other brush; the four long sides merge.
    EXPECT_EQ(m->numPolygons, 6);
    EXPECT_EQ(CountPolygons(m->node, 4), 6);
    EXPECT_EQ(m->numMergedPolygons, 4);
    EXPECT_EQ(m->numRemovedPolygons, 2);
    // The middle vertices stay: only unused edges are dropped.
    EXPECT_EQ(m->numVertices, 12);
    for (int i = 1; i < m->numEdges; i++) {
        EXPECT_NE(m->edges[i].useCount, 0) << i;
    }
    EXPECT_EQ(m->numEdges, 13);
    EXPECT_EQ(m->bounds.max, zkVec3(128, 64, 64));
}

TEST_F(CollisionBuild, BrushesOfOtherContentsDoNotChop) {
    zkCollisionModelLocal* m =
        Build(BoxBrush(0, 0, 0, 64, 64, 64) + BoxBrush(64, 0, 0, 128, 64, 64, "textures/water"));
    EXPECT_EQ(m->numRemovedPolygons, 0);
    EXPECT_EQ(m->numPolygons, 12);
}

// A low brush laid into a tall one on the same floor: the floor faces of
// both lie on one plane facing the same way and must not cut each other
// away, or the floor under the pair has a hole. The low brush's top lies
// inside the tall one and goes.
TEST_F(CollisionBuild, CoplanarFacesFacingTheSameWayDoNotChopEachOther) {
    zkCollisionModelLocal* m = Build(BoxBrush(0, 0, 0, 64, 64, 64) + BoxBrush(0, 0, 0, 64, 64, 32));
    ASSERT_NE(m, nullptr);
    int floors = 0;
    int buried = 0;
    std::function<void(const cmNode_t*)> walk = [&](const cmNode_t* node) {
        for (const cmPolygonRef_t* ref = node->polygons; ref != nullptr; ref = ref->next) {
            const cmPolygon_t* p = ref->p;
            if (p == nullptr || p->plane.Normal().z == 0.0f) {
                continue;
            }
            floors += p->plane.Normal().z < 0.0f && p->bounds.max.z == 0.0f &&
                      p->bounds.min.x == 0.0f && p->bounds.max.x == 64.0f;
            buried += p->bounds.max.z == 32.0f;
        }
        if (node->splitAxis != -1) {
            walk(node->children[0]);
            walk(node->children[1]);
        }
    };
    walk(m->node);
    EXPECT_GE(floors, 1);
    EXPECT_EQ(buried, 0);
}

TEST_F(CollisionBuild, MaterialsWithoutCollisionMakeNothing) {
    zkCollisionModelLocal* m = Build(BoxBrush(0, 0, 0, 64, 64, 64, "textures/nocollide"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->numPolygons, 0);
    EXPECT_EQ(m->numBrushes, 0);
    EXPECT_EQ(m->bounds.min, zkVec3(0, 0, 0));
    EXPECT_EQ(m->contents, 0);
}

TEST_F(CollisionBuild, AnEntityWithoutPrimitivesHasNoModel) {
    map = ReadMap("b", "Version 3\n" + Entity("\"classname\" \"info\"\n", ""));
    EXPECT_EQ(manager.ModelFromMapEntity(map->GetEntity(0)), nullptr);
}

TEST_F(CollisionBuild, OnlyTheLastSideCollidingMakesPolygonsButNoBrush) {
    std::string brush = BoxBrush(0, 0, 0, 64, 64, 64, "textures/nocollide");
    const size_t last = brush.rfind("textures/nocollide");
    brush.replace(last, std::strlen("textures/nocollide"), "textures/solid");
    zkCollisionModelLocal* m = Build(brush);
    EXPECT_EQ(m->numBrushes, 0);
    EXPECT_EQ(m->numPolygons, 1);
}

TEST_F(CollisionBuild, AFlatPatchCellIsOneQuadAndTwoSidedMaterialsMakeSharpEdges) {
    zkCollisionModelLocal* m = Build(FlatPatch(32, 16));
    EXPECT_EQ(m->numPolygons, 1);
    EXPECT_EQ(CountPolygons(m->node, 4), 1);
    model.reset();
    m = Build(FlatPatch(32, 16, "textures/twosided"));
    EXPECT_EQ(m->numPolygons, 2);
    EXPECT_EQ(m->numSharpEdges, 4);
    for (int i = 1; i < m->numEdges; i++) {
        EXPECT_NEAR(m->edges[i].normal.Length(), 10.0f / 3.0f, 1e-4f);
        EXPECT_EQ(m->edges[i].isInternal, 0);
    }
}

TEST_F(CollisionBuild, ABentPatchCellBecomesTwoTriangles) {
    std::string patch = FlatPatch(32, 16);
    // Lift one corner control point well off the plane of the first triangle.
    const size_t corner = patch.rfind("( 32 32 16 0 0 )");
    ASSERT_NE(corner, std::string::npos);
    patch.replace(corner, std::strlen("( 32 32 16 0 0 )"), "( 32 32 40 0 0 )");
    zkCollisionModelLocal* m = Build(patch);
    EXPECT_EQ(CountPolygons(m->node, 3), 2);
}

TEST_F(CollisionBuild, FiveBrushesInARowAreSplitNearTheMiddle) {
    std::string brushes;
    for (int i = 0; i < 5; i++) {
        brushes += BoxBrush(i * 128.0f, 0, 0, i * 128.0f + 64, 64, 64);
    }
    zkCollisionModelLocal* m = Build(brushes);
    ASSERT_NE(m->node->splitAxis, -1);
    EXPECT_EQ(m->node->splitAxis, 0);
    // 256 and 320 tie: both come from one brush, which offers its minimum first.
    EXPECT_EQ(m->node->splitDist, 256.0f);
    EXPECT_GT(m->numNodes, 2);
    // Every brush is reachable and freed once (the sanitizer checks the second).
    EXPECT_EQ(m->numBrushes, 5);
}

TEST_F(CollisionBuild, AFewBrushesStayInALeaf) {
    zkCollisionModelLocal* m = Build(BoxBrush(0, 0, 0, 64, 64, 64) + BoxBrush(512, 0, 0, 576, 64, 64));
    EXPECT_EQ(m->node->splitAxis, -1);
    EXPECT_EQ(m->numNodes, 0);
}

TEST_F(CollisionBuild, CoplanarNeighboursOfOneFloorMarkTheirSharedEdgeInternal) {
    // Two floor tiles of different brushes share the edge x = 64 on top.
    zkCollisionModelLocal* m = Build(BoxBrush(0, 0, 0, 64, 64, 16) + BoxBrush(64, 0, 0, 128, 64, 16, "textures/other"));
    // Different materials do not merge, but equal contents make the shared edges internal.
    EXPECT_EQ(m->numMergedPolygons, 0);
    EXPECT_GT(m->numInternalEdges, 0);
}

TEST_F(CollisionBuild, MergingStopsAtSixtyFourEdgesAndAtTwoSharedEdges) {
    zkCollisionModelLocal* m = Build(BoxBrush(0, 0, 0, 64, 64, 64));
    // Two triangles sharing two consecutive edges cannot be one polygon.
    zkCollisionModelLocal& s = *m;
    cmPolygon_t* p = s.AllocPolygon(3);
    cmPolygon_t* q = s.AllocPolygon(3);
    const cmPolygon_t* face = s.node->polygons->p;
    p->material = q->material = face->material;
    p->plane = q->plane = face->plane;
    p->bounds = q->bounds = face->bounds;
    p->edges[0] = 1, p->edges[1] = 2, p->edges[2] = 3;
    q->edges[0] = -2, q->edges[1] = -1, q->edges[2] = 4;
    EXPECT_EQ(zkCollisionModelTestAccess::MergePolygonPair(manager, m, p, q), nullptr);
    s.FreePolygon(p);
    s.FreePolygon(q);
}

TEST_F(CollisionBuild, ProcSolidDropsOutsideWorldFacesAndAMissingProcWarns) {
    manager.FreeWorkspace();
    AddFile("maps/x.proc", FIXTURE_PROC);
    map = ReadMap("x", "Version 3\n" + Entity("\"classname\" \"worldspawn\"\n", RoomBrushes()));
    manager.LoadMap(map.get(), false);
    const int withProc = manager.Model(0)->numPolygons;
    const int removedWithProc = manager.Model(0)->numRemovedPolygons;
    manager.FreeMap();
    TestHost().fileSystem.RemoveFile("maps/x.proc");
    TestHost().fileSystem.RemoveFile("maps/x.cm");
    manager.LoadMap(map.get(), true);
    EXPECT_TRUE(Warned("zkCollisionModelManagerLocal::LoadProcBSP: couldn't load maps/x.proc"));
    EXPECT_GT(manager.Model(0)->numPolygons, withProc);
    EXPECT_GT(removedWithProc, manager.Model(0)->numRemovedPolygons);
}

struct ProcCase {
    const char* text;
    const char* message;
};

TEST_F(CollisionBuild, ProcFilesAreCheckedBeforeTheirTreeIsWalked) {
    const ProcCase cases[] = {
        {"PROC \"5\"\n", "bad version '5' instead of '4'"},
        {"someId\n", "bad id 'someId'"},
        {"mapProcFile003\nnodes { 2\n( 1 0 0 0 ) 1 0\n( 1 0 0 0 ) 1 0\n}\n", "bad child 1"},
        {"mapProcFile003\nnodes { 1\n( 1 0 0 0 ) 7 0\n}\n", "bad child 7"},
        {"mapProcFile003\nnodes { -1\n}\n", "bad numProcNodes"},
        {"mapProcFile003\nportals { }\n", "bad token \"portals\""},
    };
    for (const ProcCase& c : cases) {
        AddFile("maps/p.proc", c.text);
        TestHost().common.Clear();
        bool loaded = false;
        std::string seen;
        try {
            loaded = manager.LoadProcBSP("maps/p.map");
        } catch (const zkException& e) {
            seen = e.error;
        }
        seen += Output();
        EXPECT_NE(seen.find(c.message), std::string::npos) << c.text << seen;
        EXPECT_FALSE(loaded) << c.text;
        EXPECT_EQ(manager.NumProcNodes(), 0) << c.text;
        manager.FreeProcBSP();
    }
    AddFile("maps/p.proc", FIXTURE_PROC);
    EXPECT_TRUE(manager.LoadProcBSP("maps/p.map"));
    EXPECT_EQ(manager.NumProcNodes(), 3);
    manager.FreeProcBSP();
}

}  // namespace

namespace {

class CollisionTreeAndMerge : public CollisionTest {
protected:
    void SetUp() override {
        CollisionTest::SetUp();
        StartDecls();
        manager.AllocateWorkspace();
        model = new zkCollisionModelLocal;
        model->node = model->AllocNode(CM_SMALL_BLOCK);
        manager.ResetWeldHashes(zkBounds(zkVec3(-2048, -2048, -2048), zkVec3(2048, 2048, 2048)));
        material = declManagerLocal.FindMaterial("textures/solid");
    }
    void TearDown() override {
        manager.FreeModel(model);
        CollisionTest::TearDown();
    }
    // A flat polygon through the points of a regular n-gon from first to last.
    cmPolygon_t* FanPolygon(int n, int first, int last) {
        std::vector<int> edgeNums;
        auto corner = [n](int i) {
            const float angle = 6.2831853f * static_cast<float>(i % n) / static_cast<float>(n);
            return zkVec3(1000.0f * std::cos(angle), 1000.0f * std::sin(angle), 0.0f);
        };
        for (int i = first; i < last; i++) {
            edgeNums.push_back(manager.FindOrAddEdge(model, corner(i), corner(i + 1), -1));
        }
        edgeNums.push_back(manager.FindOrAddEdge(model, corner(last), corner(first), -1));
        cmPolygon_t* p = model->AllocPolygon(static_cast<int>(edgeNums.size()));
        for (size_t i = 0; i < edgeNums.size(); i++) {
            p->edges[i] = edgeNums[i];
        }
        p->material = material;
        p->contents = material->GetContentFlags();
        p->plane = zkPlane(zkVec3(0, 0, 1), 0.0f);
        p->bounds.Clear();
        for (int i = first; i <= last; i++) {
            p->bounds.AddPoint(corner(i));
        }
        return p;
    }
    zkCollisionModelLocal* model = nullptr;
    const zkMaterial* material = nullptr;
};

TEST_F(CollisionTreeAndMerge, HalvesOfAPolygonMergeUpToSixtyFourEdges) {
    // A 30-gon cut along a chord: 16 + 16 edges share the chord, 30 remain.
    cmPolygon_t* p = FanPolygon(30, 0, 15);
    cmPolygon_t* q = FanPolygon(30, 15, 30);
    cmPolygon_t* merged = zkCollisionModelTestAccess::MergePolygonPair(manager, model, p, q);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->numEdges, 30);
    // An 80-gon's halves would make 80 edges: no merge.
    cmPolygon_t* a = FanPolygon(80, 0, 40);
    cmPolygon_t* b = FanPolygon(80, 40, 80);
    EXPECT_EQ(a->numEdges + b->numEdges - 2, 80);
    EXPECT_EQ(zkCollisionModelTestAccess::MergePolygonPair(manager, model, a, b), nullptr);
    for (cmPolygon_t* polygon : {p, q, merged, a, b}) {
        model->FreePolygon(polygon);
    }
}

// Thin strips side by side along x from 0 to 25.5, all within 26 units.
void AddStrips(zkCollisionModelManagerLocal& manager, zkCollisionModelLocal* model, int count) {
    for (int i = 0; i < count; i++) {
        cmPolygon_t* p = model->AllocPolygon(0);
        p->bounds = zkBounds(zkVec3(i * 0.2f, 0, 0), zkVec3(i * 0.2f + 0.1f, 1, 0));
        manager.LinkPolygonIntoTree(model, model->node, p);
    }
}

TEST_F(CollisionTreeAndMerge, ASmallNodeIsSplitOnlyWhenCrowded) {
    AddStrips(manager, model, 128);
    manager.BuildAxialTree(model, model->node);
    EXPECT_EQ(model->node->splitAxis, -1);
    AddStrips(manager, model, 2);  // two more over the first ones: 130
    manager.BuildAxialTree(model, model->node);
    ASSERT_EQ(model->node->splitAxis, 0);
    // The most central candidate, though it leaves less than 32 units a side.
    EXPECT_NEAR(model->node->splitDist, 12.75f, 0.06f);
    EXPECT_EQ(model->numNodes, 2);
    EXPECT_EQ(model->node->children[0]->splitAxis, -1);
}

// A brush side in the map's current form.
std::string Side(const char* plane) {
    return std::string("  ( ") + plane + " ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) \"textures/solid\"\n";
}

std::string BrushOfSides(std::initializer_list<const char*> planes) {
    std::string text = "{\n brushDef3\n {\n";
    for (const char* plane : planes) {
        text += Side(plane);
    }
    return text + " }\n}\n";
}

// Brushes a map editor can leave behind: their windings are empty, huge or
// not numbers at all. Welding their points must neither overflow the hash
// (a fault the sanitizer ends the test on) nor spoil the model, which still
// stops a trace at the sound box beside them.
TEST_F(CollisionBuild, DegenerateBrushesBuildWithoutOverflowingTheWeldHash) {
    const std::string degenerate[] = {
        // zero thickness: top and bottom in the same plane
        BrushOfSides({"0 0 1 -8", "0 0 -1 8", "0 1 0 -8", "0 -1 0 0", "1 0 0 -8", "-1 0 0 0"}),
        // the same plane twice and nothing closing the other side
        BrushOfSides({"0 0 1 -8", "0 0 1 -8", "0 1 0 -8", "0 -1 0 0", "1 0 0 -8", "-1 0 0 0"}),
        // all-zero planes
        BrushOfSides({"0 0 0 0", "0 0 0 0", "0 0 0 0", "0 0 0 0"}),
        // only one side: its base winding spans the whole world
        BrushOfSides({"0 0 1 -8"}),
        // coordinates near the float limit
        BrushOfSides({"0 0 1 -8", "0 0 -1 0", "0 1 0 -8", "0 -1 0 0", "1 0 0 -2e30", "-1 0 0 1e30"}),
        BrushOfSides({"0 0 1 -8", "0 0 -1 0", "0 1 0 -2e30", "0 -1 0 1e30", "1 0 0 -8", "-1 0 0 0"}),
    };
    zkMat3 identity;
    identity.Identity();
    for (const std::string& brush : degenerate) {
        SCOPED_TRACE(brush);
        zkCollisionModelLocal* built = Build(brush + BoxBrush(64, 0, 0, 96, 32, 32));
        ASSERT_NE(built, nullptr);
        traceResult_t r;
        manager.Translation(&r, zkVec3(0, 16, 16), zkVec3(128, 16, 16), nullptr, identity, CONTENTS_SOLID, built,
                            zkVec3(0, 0, 0), identity);
        EXPECT_NEAR(r.fraction, 0.5f, 0.01f);
        manager.FreeModel(model.release());
    }
}

}  // namespace
