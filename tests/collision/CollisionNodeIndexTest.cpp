// The index of crowded tree nodes that the finishing steps use: it hands out
// every ref whose polygon touches the asked bounds, in list order, so a model
// finished with it is the model finished by walking every list whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

#include "collision/CollisionNodeIndex.h"
#include "tests/collision/CollisionFixture.h"

namespace {

// A repeatable sequence of small whole numbers, so that many bounds touch.
class Steps {
public:
    int Next(int range) {
        state = state * 69069u + 1u;
        return static_cast<int>((state >> 16) % static_cast<unsigned>(range));
    }

private:
    unsigned state = 1;
};

zkBounds BoxAt(Steps& steps) {
    const zkVec3 min(static_cast<float>(steps.Next(64)), static_cast<float>(steps.Next(64)),
                     static_cast<float>(steps.Next(3)));
    const zkVec3 size(static_cast<float>(steps.Next(5)), static_cast<float>(steps.Next(5)), 0.0f);
    return zkBounds(min, min + size);
}

class CollisionNodeIndex : public ::testing::Test {
protected:
    void SetUp() override {
        node = model.AllocNode(CM_SMALL_BLOCK);
        tail = &node->polygons;
    }
    void TearDown() override {
        for (cmPolygonRef_t* ref = node->polygons; ref != nullptr; ref = ref->next) {
            if (ref->p != nullptr) {
                model.FreePolygon(ref->p);
            }
        }
        for (cmPolygon_t* p : spare) {
            model.FreePolygon(p);
        }
    }

    cmPolygonRef_t* Add(const zkBounds& bounds) {
        cmPolygon_t* p = model.AllocPolygon(0);
        p->bounds = bounds;
        cmPolygonRef_t* ref = model.AllocPolygonRef();
        model.numPolygonRefs++;
        ref->p = p;
        *tail = ref;
        tail = &ref->next;
        return ref;
    }
    std::vector<cmPolygonRef_t*> Listed() const {
        std::vector<cmPolygonRef_t*> refs;
        for (cmPolygonRef_t* ref = node->polygons; ref != nullptr; ref = ref->next) {
            refs.push_back(ref);
        }
        return refs;
    }
    // What ForEachNear hands out must be in list order, hold a polygon, and
    // include every ref whose polygon touches the bounds.
    void ExpectNear(cmNodePolygonIndex& index, const zkBounds& bounds) {
        const std::vector<cmPolygonRef_t*> listed = Listed();
        std::vector<size_t> visited;
        index.ForEachNear(node, bounds, [&](cmPolygonRef_t* ref) {
            const size_t at = static_cast<size_t>(std::find(listed.begin(), listed.end(), ref) - listed.begin());
            EXPECT_LT(at, listed.size());
            EXPECT_NE(ref->p, nullptr);
            EXPECT_TRUE(visited.empty() || visited.back() < at) << "out of list order";
            visited.push_back(at);
            return false;
        });
        for (size_t i = 0; i < listed.size(); i++) {
            if (listed[i]->p != nullptr && BoundsOverlap(listed[i]->p->bounds, bounds)) {
                EXPECT_NE(std::find(visited.begin(), visited.end(), i), visited.end()) << "ref " << i << " missed";
            }
        }
    }

    zkCollisionModelLocal model;
    cmNode_t* node = nullptr;
    cmPolygonRef_t** tail = nullptr;
    // Polygons taken off their refs, freed at the end.
    std::vector<cmPolygon_t*> spare;
};

TEST_F(CollisionNodeIndex, ACrowdedNodeHandsOutEveryTouchingRefInListOrder) {
    Steps steps;
    for (int i = 0; i < 400; i++) {
        Add(BoxAt(steps));
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Add(zkBounds(zkVec3(nan, 0, 0), zkVec3(1, 1, 1)));                 // touches everything
    Add(zkBounds(zkVec3(10, 10, 1), zkVec3(5, 5, 0)));                 // inverted
    Add(zkBounds(zkVec3(-1e30f, -1e30f, 0), zkVec3(1e30f, 1e30f, 2)));  // covers the whole node
    cmNodePolygonIndex index;
    index.Build(node);
    const auto checkQueries = [&]() {
        Steps queries;
        for (int i = 0; i < 300; i++) {
            SCOPED_TRACE(i);
            ExpectNear(index, BoxAt(queries));
        }
        ExpectNear(index, zkBounds(zkVec3(-100, -100, -100), zkVec3(100, 100, 100)));
        ExpectNear(index, zkBounds(zkVec3(nan, nan, nan), zkVec3(nan, nan, nan)));
        ExpectNear(index, zkBounds(zkVec3(200, 200, 200), zkVec3(300, 300, 300)));
    };
    checkQueries();

    // Merging nulls refs and gives others a larger polygon.
    std::vector<cmPolygonRef_t*> listed = Listed();
    for (size_t i = 0; i < listed.size(); i += 7) {
        spare.push_back(listed[i]->p);
        listed[i]->p = nullptr;
    }
    for (size_t i = 3; i < listed.size(); i += 11) {
        if (listed[i]->p == nullptr) {
            continue;
        }
        spare.push_back(listed[i]->p);
        cmPolygon_t* grown = model.AllocPolygon(0);
        grown->bounds = listed[i]->p->bounds;
        grown->bounds.AddPoint(listed[i]->p->bounds.max + zkVec3(9, 6, 1));
        listed[i]->p = grown;
        index.Widen(node, listed[i]);
    }
    checkQueries();
}

// Bounds from one end of the float range to the other span more than a
// float holds; such a list is walked whole instead of sized into cells.
TEST_F(CollisionNodeIndex, BoundsBeyondTheFloatRangeLeaveTheListWalkedWhole) {
    Steps steps;
    for (int i = 0; i < 300; i++) {
        Add(BoxAt(steps));
    }
    Add(zkBounds(zkVec3(-3e38f, 0, 0), zkVec3(0, 1, 1)));
    Add(zkBounds(zkVec3(0, 0, 0), zkVec3(3e38f, 1, 1)));
    cmNodePolygonIndex index;
    index.Build(node);
    EXPECT_FALSE(index.IsIndexed(node));
    ExpectNear(index, zkBounds(zkVec3(0, 0, 0), zkVec3(4, 4, 4)));
}

TEST_F(CollisionNodeIndex, AShortListIsWalkedWhole) {
    Steps steps;
    for (int i = 0; i < 10; i++) {
        Add(BoxAt(steps));
    }
    cmNodePolygonIndex index;
    index.Build(node);
    int visited = 0;
    index.ForEachNear(node, zkBounds(zkVec3(500, 500, 500), zkVec3(501, 501, 501)), [&](cmPolygonRef_t*) {
        visited++;
        return false;
    });
    EXPECT_EQ(visited, 10);
    // Stops when asked to.
    visited = 0;
    EXPECT_TRUE(index.ForEachNear(node, boundsZero, [&](cmPolygonRef_t*) { return ++visited == 3; }));
    EXPECT_EQ(visited, 3);
}

// Tiles of flat patches, some of them raised, with a bumpy patch beside
// them and walls of brushes around: the tiles fill one leaf of the walls'
// tree, whose merging and internal edges run through the index.
std::string CrowdedEntity() {
    std::ostringstream out;
    out << "Version 3\n{\n\"classname\" \"func_static\"\n\"name\" \"crowded\"\n";
    const int tiles = 20;
    for (int a = 0; a < tiles; a++) {
        for (int b = 0; b < tiles; b++) {
            const int z = (a * 7 + b * 3) % 11 == 0 ? 4 : 0;
            out << "{\n patchDef3\n {\n  \"textures/solid\"\n  ( 3 3 1 1 0 0 0 )\n  (\n";
            for (int i = 0; i < 3; i++) {
                out << "   (";
                for (int j = 0; j < 3; j++) {
                    out << " ( " << a * 16 + i * 8 << " " << b * 16 + j * 8 << " " << z << " 0 0 )";
                }
                out << " )\n";
            }
            out << "  )\n }\n}\n";
        }
    }
    Steps steps;
    out << "{\n patchDef3\n {\n  \"textures/solid\"\n  ( 25 25 1 1 0 0 0 )\n  (\n";
    for (int i = 0; i < 25; i++) {
        out << "   (";
        for (int j = 0; j < 25; j++) {
            out << " ( " << 400 + i * 16 << " " << j * 16 << " " << steps.Next(8) << " 0 0 )";
        }
        out << " )\n";
    }
    out << "  )\n }\n}\n";
    for (int i = 0; i < 6; i++) {
        out << BoxBrush(-200.0f + i * 160.0f, -300, -64, -100.0f + i * 160.0f, -200, 64);
    }
    out << "}\n";
    return out.str();
}

class CollisionCrowdedFinish : public CollisionTest {
protected:
    void SetUp() override {
        CollisionTest::SetUp();
        StartDecls();
        map = ReadMap("crowded", CrowdedEntity());
    }
    void TearDown() override {
        cmNodePolygonIndex::minIndexedRefs = savedMinimum;
        CollisionTest::TearDown();
    }
    std::string Written() {
        EXPECT_TRUE(manager.WriteCollisionModelForMapEntity(map->GetEntity(0), "models/crowded.map", false));
        return File("models/crowded.cm");
    }
    std::unique_ptr<zkMapFile> map;
    const int savedMinimum = cmNodePolygonIndex::minIndexedRefs;
};

TEST_F(CollisionCrowdedFinish, IndexedNodesFinishAsWholeListsDo) {
    manager.AllocateWorkspace();
    zkCollisionModelLocal* model = manager.ModelFromMapEntity(map->GetEntity(0));
    ASSERT_NE(model, nullptr);
    EXPECT_GT(model->numNodes, 0);
    EXPECT_GT(model->numMergedPolygons, 200);
    EXPECT_GT(model->numInternalEdges, 20);
    manager.FreeModel(model);
    manager.FreeWorkspace();

    const std::string crowdedIndexed = Written();
    cmNodePolygonIndex::minIndexedRefs = 1;
    const std::string allIndexed = Written();
    cmNodePolygonIndex::minIndexedRefs = INT_MAX;
    const std::string walked = Written();
    ASSERT_FALSE(walked.empty());
    EXPECT_EQ(crowdedIndexed, walked);
    EXPECT_EQ(allIndexed, walked);
}

}  // namespace
