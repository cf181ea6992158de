// Trace models to collision models and back.

#include "baselib/geometry/TraceModel.h"
#include "renderer/material/Material.h"
#include "tests/collision/CollisionFixture.h"

namespace {

// Both directions are exercised: TrmFromModel turns a stored collision model into a trace model,
// and ModelForTraceModel builds a collision model from a trace model.
class CollisionTraceModel : public CollisionTest {
protected:
    // The base fixture comes up first, then the declarations, then a map without entities, so a
    // test adds its own models to a manager that already has a map loaded.
    void SetUp() override {
        CollisionTest::SetUp();
        StartDecls();
        emptyMap = ReadMap("empty", "Version 3\n");
        manager.LoadMap(emptyMap.get(), false);
    }
    // Builds a func_static model from brushes and stores it in the table under a name.
    zkCollisionModel* ModelOf(const char* name, const std::string& primitives) {
        // The map is local to this call: the model is written under the name and then looked up by
        // it, so the returned pointer comes from the manager. A failed write only records a
        // failure, so callers check the result for null.
        auto map = ReadMap("t", "Version 3\n" + Entity("\"classname\" \"func_static\"\n", primitives));
        EXPECT_TRUE(manager.WriteCollisionModelForMapEntity(map->GetEntity(0), name, false));
        return manager.LoadModel(nullptr, name, true);
    }
    // A member because LoadMap receives a raw pointer; ownership stays here, so the map outlives
    // SetUp.
    std::unique_ptr<zkMapFile> emptyMap;
};

TEST_F(CollisionTraceModel, AClosedBoxBecomesAConvexCustomTraceModel) {
    ASSERT_NE(ModelOf("models/box.map", BoxBrush(0, 0, 0, 32, 16, 8)), nullptr);
    zkTraceModel trm;
    ASSERT_TRUE(manager.TrmFromModel(nullptr, "models/box.map", trm));
    EXPECT_EQ(trm.type, TRM_CUSTOM);
    EXPECT_TRUE(trm.isConvex);
    // Shared corners and edges count once: six quads have 24 sides, and two faces share each edge,
    // giving 12.
    EXPECT_EQ(trm.numVerts, 8);
    EXPECT_EQ(trm.numEdges, 12);
    EXPECT_EQ(trm.numPolys, 6);
    // The offset is the centre of the bounds, (32, 16, 8) / 2.
    EXPECT_EQ(trm.offset, zkVec3(16, 8, 4));
    EXPECT_EQ(trm.bounds.max, zkVec3(32, 16, 8));
    // Edges are numbered from 1, so the loop includes numEdges and leaves out slot 0.
    for (int i = 1; i <= trm.numEdges; i++) {
        // The normals of two adjacent box faces are perpendicular unit vectors, and their sum has
        // length sqrt(2).
        EXPECT_NEAR(trm.edges[i].normal.Length(), std::sqrt(2.0f), 1e-5f);
    }
}

TEST_F(CollisionTraceModel, AMissingModelIsReported) {
    zkTraceModel trm;
    EXPECT_FALSE(manager.TrmFromModel(nullptr, "models/none.map", trm));
    EXPECT_TRUE(DeveloperPrinted("zkCollisionModelManagerLocal::TrmFromModel: model models/none.map not found.\n"));
}

TEST_F(CollisionTraceModel, TooManyVerticesFallBackToTheBounds) {
    std::string brushes;
    // Five boxes of 8 corners, set 32 units apart, share nothing and give 40 vertices. The last
    // one spans 4 * 64 = 256 to 288, hence the maximum x of the fallback box.
    for (int i = 0; i < 5; i++) {
        brushes += BoxBrush(i * 64.0f, 0, 0, i * 64.0f + 32, 32, 32);
    }
    ASSERT_NE(ModelOf("models/row.map", brushes), nullptr);
    zkTraceModel trm;
    // The fallback still returns true, so only the type and the printed text tell it from a real
    // conversion.
    ASSERT_TRUE(manager.TrmFromModel(nullptr, "models/row.map", trm));
    EXPECT_TRUE(DeveloperPrinted("model models/row.map has too many vertices.\n"));
    EXPECT_TRUE(Warned("using bounds fallback for model models/row.map"));
    EXPECT_EQ(trm.type, TRM_BOX);
    EXPECT_EQ(trm.bounds.min, zkVec3(0, 0, 0));
    EXPECT_EQ(trm.bounds.max, zkVec3(288, 32, 32));
}

// A single flat patch encloses no volume, so its border edges have no second polygon. The fallback
// box starts at the patch height, z = 4.
TEST_F(CollisionTraceModel, AFlatModelHasDanglingEdges) {
    ASSERT_NE(ModelOf("models/flat.map", FlatPatch(16, 4)), nullptr);
    zkTraceModel trm;
    ASSERT_TRUE(manager.TrmFromModel(nullptr, "models/flat.map", trm));
    EXPECT_TRUE(DeveloperPrinted("has dangling edges, the model has to be an enclosed hull.\n"));
    EXPECT_EQ(trm.type, TRM_BOX);
    EXPECT_EQ(trm.bounds.min, zkVec3(-16, -16, 4));
}

TEST_F(CollisionTraceModel, APolygonOfMoreThanSixteenEdgesFallsBack) {
    // An 18-sided prism: its caps have 18 edges.
    std::string sides;
    // Side normals are 360 / 18 = 20 degrees apart, each plane 32 units from the z axis.
    for (int i = 0; i < 18; i++) {
        const float angle = i * 6.2831853f / 18;
        sides += "  ( " + std::to_string(std::cos(angle)) + " " + std::to_string(std::sin(angle)) +
                 " 0 -32 ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) \"textures/solid\"\n";
    }
    // The two caps close the prism at z = 8 and z = 0.
    const std::string brush = "{\n brushDef3\n {\n" + sides +
                              "  ( 0 0 1 -8 ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) \"textures/solid\"\n"
                              "  ( 0 0 -1 0 ) ( ( 0.0078125 0 0 ) ( 0 0.0078125 0 ) ) \"textures/solid\"\n }\n}\n";
    ASSERT_NE(ModelOf("models/prism.map", brush), nullptr);
    zkTraceModel trm;
    ASSERT_TRUE(manager.TrmFromModel(nullptr, "models/prism.map", trm));
    EXPECT_TRUE(Warned("using bounds fallback for model models/prism.map"));
    EXPECT_EQ(trm.type, TRM_BOX);
}

TEST_F(CollisionTraceModel, ConvexTraceModelsGiveABrushAndOthersOnlyPolygons) {
    zkTraceModel box(zkBounds(zkVec3(-8, -8, 0), zkVec3(8, 8, 32)));
    auto* model = static_cast<zkCollisionModelLocal*>(manager.ModelForTraceModel(0, "_legacy_trm_model_", box, nullptr));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model, manager.GetModel(TRACE_MODEL_HANDLE));
    EXPECT_EQ(model->numPolygons, 6);
    EXPECT_EQ(model->numVertices, 8);
    EXPECT_EQ(model->numEdges, 12);
    ASSERT_NE(model->node->brushes, nullptr);
    EXPECT_EQ(model->node->brushes->b->numPlanes, 6);
    // -1 sets every bit, so any nonzero contents mask matches.
    EXPECT_EQ(model->node->brushes->b->contents, -1);
    int count = 0;
    for (const cmPolygonRef_t* ref = model->node->polygons; ref != nullptr; ref = ref->next) {
        // Passing a null material selects this one by default.
        EXPECT_STREQ(ref->p->material->GetName(), "_tracemodel");
        EXPECT_EQ(ref->p->contents, -1);
        count++;
    }
    EXPECT_EQ(count, 6);
    EXPECT_TRUE(model->convex);

    zkTraceModel open = box;
    // Only the flag differs from the box above, so the missing brush comes from isConvex and not
    // from the geometry.
    open.isConvex = false;
    const zkMaterial* other = declManagerLocal.FindMaterial("textures/other");
    model = static_cast<zkCollisionModelLocal*>(manager.ModelForTraceModel(0, "", open, other));
    EXPECT_EQ(model->node->brushes, nullptr);
    EXPECT_EQ(model->node->polygons->p->material, other);
    EXPECT_FALSE(model->convex);

    // A default-constructed trace model still yields a model, with neither polygons nor brushes.
    zkTraceModel none;
    model = static_cast<zkCollisionModelLocal*>(manager.ModelForTraceModel(0, "", none, nullptr));
    EXPECT_EQ(model->node->polygons, nullptr);
    EXPECT_EQ(model->node->brushes, nullptr);
}

TEST_F(CollisionTraceModel, APointModelFallsBackToATwoUnitBox) {
    // One vertex and a brush whose bounds both lie at 5 have no extent; one unit is added on each
    // side, giving 4 to 6.
    AddFile("models/point.cm",
            "CM \"1.00\"\n0\ncollisionModel \"models/point\" {\n vertices { 1 ( 5 5 5 ) }\n edges { 1 ( 0 0 ) 0 0 }\n"
            " nodes { ( -1 0 ) }\n polygons { }\n brushes {\n 1 {\n ( 0 0 1 ) 5\n } ( 5 5 5 ) ( 5 5 5 ) \"solid\"\n }\n}\n");
    zkTraceModel trm;
    ASSERT_TRUE(manager.TrmFromModel(nullptr, "models/point", trm));
    EXPECT_EQ(trm.type, TRM_BOX);
    EXPECT_EQ(trm.bounds.min, zkVec3(4, 4, 4));
    EXPECT_EQ(trm.bounds.max, zkVec3(6, 6, 6));
}

}  // namespace
