// Collision models made from render models: the model manager loads the ASE
// file, and the surfaces whose materials collide become outward-facing
// polygons.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>

#include "renderer/RenderSystemLocal.h"
#include "renderer/material/Material.h"
#include "renderer/model/RenderModelManagerLocal.h"
#include "tests/collision/CollisionFixture.h"

namespace {

// Materials of the render models: "collision" marks the only surfaces that
// collide when any surface carries it.
constexpr const char* RENDER_MODEL_MATERIALS =
    "textures/clipmodel { collision }\n"
    "textures/glass { }\n";

// An ASE file holding one box per material, from -size to size around x offsets 0, 100, 200 ...
std::string BoxesAse(const std::vector<std::string>& materials, float size) {
    // Two triangles per side, as indexes into the corners array below, where 0 to 3 are the bottom
    // and 4 to 7 the top. Each runs counterclockwise seen from outside: 4, 5, 6 gives a normal
    // along +z. Changing the order of a triangle would turn its polygon inward.
    static const int FACES[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                     {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    std::ostringstream out;
    out << "*MATERIAL_LIST {\n";
    for (size_t m = 0; m < materials.size(); m++) {
        // The material is named through a bitmap path under the test file system's root, in the
        // manner of ASE files, which hold full disk paths. The tests then find the surfaces under
        // the plain material names.
        out << "*MATERIAL " << m << " { *MAP_DIFFUSE { *BITMAP \"" << zkTestFileSystem::OS_ROOT << materials[m]
            << "\" } }\n";
    }
    out << "}\n";
    for (size_t m = 0; m < materials.size(); m++) {
        // Box m is centred at x = 100 * m, so for sizes below 50 the boxes stay apart and the
        // bounds of a model tell which of them went into it.
        const float x = 100.0f * static_cast<float>(m);
        const float corners[8][3] = {{x - size, -size, -size}, {x + size, -size, -size}, {x + size, size, -size},
                                     {x - size, size, -size},  {x - size, -size, size},  {x + size, -size, size},
                                     {x + size, size, size},   {x - size, size, size}};
        out << "*GEOMOBJECT { *MESH { *MESH_NUMVERTEX 8 *MESH_NUMFACES 12\n*MESH_VERTEX_LIST {\n";
        for (int v = 0; v < 8; v++) {
            out << "*MESH_VERTEX " << v << " " << corners[v][0] << " " << corners[v][1] << " " << corners[v][2] << "\n";
        }
        out << "}\n*MESH_FACE_LIST {\n";
        for (int f = 0; f < 12; f++) {
            out << "*MESH_FACE " << f << ": A: " << FACES[f][0] << " B: " << FACES[f][1] << " C: " << FACES[f][2]
                << " AB: 1\n";
        }
        // The reference ties box m to entry m of the material list, so both loops must number the
        // materials alike.
        out << "} } *MATERIAL_REF " << m << " }\n";
    }
    return out.str();
}

class CollisionFromRenderModels : public CollisionTest {
protected:
    void SetUp() override {
        // The base sets up the file system first, and the extra materials must be written before
        // the declarations start. The fallback material needs those declarations, and the map is
        // loaded last so that each test begins with its two models in the table.
        CollisionTest::SetUp();
        AddFile("materials/rendermodels.mtr", RENDER_MODEL_MATERIALS);
        StartDecls();
        renderSystemLocal.fallbackMaterial = declManager->FindMaterial("_default", true);
        renderModelManagerLocal.Init();
        AddFile("maps/x.proc", FIXTURE_PROC);
        map = ReadMap("x", FixtureMap());
        manager.LoadMap(map.get(), false);
    }
    void TearDown() override {
        // The fallback material points into the declarations, so it is cleared before the base
        // class shuts them down. The base repeats FreeMap and the model manager's Shutdown, so
        // both have to bear a second call.
        manager.FreeMap();
        renderModelManagerLocal.Shutdown();
        renderSystemLocal.fallbackMaterial = nullptr;
        CollisionTest::TearDown();
    }

    // Every polygon of the model's tree, once each.
    static std::vector<const cmPolygon_t*> Polygons(const zkCollisionModelLocal* model) {
        std::vector<const cmPolygon_t*> found;
        // A std::function is used because the lambda calls itself by name. Inner nodes can hold
        // polygons too, so the list of a node is read before its children, and a splitAxis of -1
        // marks a leaf.
        std::function<void(const cmNode_t*)> walk = [&](const cmNode_t* node) {
            for (const cmPolygonRef_t* ref = node->polygons; ref != nullptr; ref = ref->next) {
                // A polygon can be referenced from several nodes when it crosses a split, so
                // repeats are skipped; otherwise the counts below would be too high.
                if (std::find(found.begin(), found.end(), ref->p) == found.end()) {
                    found.push_back(ref->p);
                }
            }
            if (node->splitAxis != -1) {
                walk(node->children[0]);
                walk(node->children[1]);
            }
        };
        walk(model->node);
        return found;
    }

    std::unique_ptr<zkMapFile> map;
};

TEST_F(CollisionFromRenderModels, CollidingSurfacesBecomeOutwardPolygons) {
    AddFile("models/crate.ase", BoxesAse({"textures/solid", "textures/nocollide"}, 16.0f));
    auto* model = static_cast<zkCollisionModelLocal*>(manager.LoadModel(nullptr, "models/crate.ase", false));
    ASSERT_NE(model, nullptr);
    EXPECT_STREQ(model->GetName(), "models/crate.ase");
    EXPECT_TRUE(DeveloperPrinted("loaded collision model models/crate.ase\n"));
    EXPECT_FALSE(model->convex);
    EXPECT_EQ(model->contents, CONTENTS_SOLID);
    EXPECT_EQ(model->bounds.min, zkVec3(-16, -16, -16));
    // The second box spans x from 84 to 116. A maximum of 16 shows that its non-colliding material
    // kept it out.
    EXPECT_EQ(model->bounds.max, zkVec3(16, 16, 16));
    const std::vector<const cmPolygon_t*> polygons = Polygons(model);
    // The two triangles of each side merge into one polygon.
    ASSERT_EQ(polygons.size(), 6u);
    for (const cmPolygon_t* p : polygons) {
        // The box is centred on the origin, so a negative distance puts the centre behind the
        // plane, which means the polygon faces outward.
        EXPECT_LT(p->plane.Distance(zkVec3(0, 0, 0)), 0.0f) << "facing inward";
        EXPECT_EQ(p->material, declManager->FindMaterial("textures/solid"));
    }
    // Asking again in another letter case returns the model already built, not a second copy.
    EXPECT_EQ(manager.LoadModel(nullptr, "MODELS/CRATE.ASE", false), model);
}

// A precache asks only for models stored in collision files: a loadable
// render model of the name is left for the later plain request.
TEST_F(CollisionFromRenderModels, APrecacheDoesNotBuildFromTheRenderModel) {
    AddFile("models/crate.ase", BoxesAse({"textures/solid"}, 16.0f));
    const int loaded = manager.NumModels();
    EXPECT_EQ(manager.LoadModel(nullptr, "models/crate.ase", true), nullptr);
    EXPECT_EQ(manager.NumModels(), loaded);
    EXPECT_FALSE(DeveloperPrinted("loaded collision model models/crate.ase\n"));
    zkCollisionModel* model = manager.LoadModel(nullptr, "models/crate.ase", false);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(manager.NumModels(), loaded + 1);
    // Once the plain request has built the model, a precache finds it by name in the table.
    EXPECT_EQ(manager.LoadModel(nullptr, "models/crate.ase", true), model);
}

TEST_F(CollisionFromRenderModels, CollisionMarkedSurfacesAloneCollideWhenPresent) {
    AddFile("models/marked.ase", BoxesAse({"textures/solid", "textures/clipmodel"}, 8.0f));
    auto* model = static_cast<zkCollisionModelLocal*>(manager.LoadModel(nullptr, "models/marked.ase", false));
    ASSERT_NE(model, nullptr);
    // The marked box is the second, so its lowest x is 100 - 8 = 92. Had the solid box collided as
    // well, it would be -8. In the crate test no surface carries the mark, and there the solid one
    // does collide.
    EXPECT_EQ(model->bounds.min, zkVec3(92, -8, -8));
    for (const cmPolygon_t* p : Polygons(model)) {
        EXPECT_EQ(p->material, declManager->FindMaterial("textures/clipmodel"));
    }
}

TEST_F(CollisionFromRenderModels, OnlyLoadableMeshNamesQualify) {
    // Both files exist, so these two requests fail on content or on kind and not because a file is
    // absent. The missing .ase covers that case.
    AddFile("models/crate.lwo", "not read");
    AddFile("models/crate.flt", "not read");
    EXPECT_EQ(manager.LoadModel(nullptr, "models/crate.lwo", false), nullptr);  // not a LightWave file
    EXPECT_EQ(manager.LoadModel(nullptr, "models/crate.flt", false), nullptr);  // not a collision kind
    EXPECT_EQ(manager.LoadModel(nullptr, "models/missing.ase", false), nullptr);
    EXPECT_EQ(renderModelManagerLocal.CheckModel("models/missing.ase"), nullptr);
    // None of the failed requests may add an entry: the world and the door remain.
    EXPECT_EQ(manager.NumModels(), 2);
}

}  // namespace
