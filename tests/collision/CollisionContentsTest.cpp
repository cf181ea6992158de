// Position queries against built maps: point contents, the position test of
// a placed trace model and its contact, and contact collection.

#include <cmath>
#include <vector>

#include "baselib/geometry/TraceModel.h"
#include "renderer/material/Material.h"
#include "tests/collision/CollisionFixture.h"


namespace {

// Checks what the collision manager reports for points and box trace models at rest, as content
// flags, traces or contacts. Most tests call LoadRoom first, which starts the declarations,
// supplies the .proc file and loads a map of two models: the world and a door. A null model then
// means the world, as the floor queries show; the door is passed by pointer with an origin chosen
// per test. ContentsAt shortens the plain queries by fixing both orientations to identity, so
// expected values follow from adding or subtracting origins.
class CollisionContents : public CollisionTest {
protected:
    void LoadRoom() {
        StartDecls();
        AddFile("maps/x.proc", FIXTURE_PROC);
        map = ReadMap("x", FixtureMap());
        manager.LoadMap(map.get(), false);
        ASSERT_EQ(manager.NumModels(), 2);
    }
    int ContentsAt(const zkVec3& p, const zkTraceModel* trm, int mask = CONTENTS_SOLID, zkCollisionModel* model = nullptr,
                   const zkVec3& origin = zkVec3(0, 0, 0)) {
        return manager.Contents(p, trm, Identity(), mask, model, origin, Identity());
    }
    // Owned by the fixture because LoadMap gets a raw pointer; the parsed map lives until after
    // TearDown.
    std::unique_ptr<zkMapFile> map;
    // Half size 8, so the box's bottom lies 8 below the position it is placed at.
    zkTraceModel box{zkBounds(zkVec3(-8, -8, -8), zkVec3(8, 8, 8))};
};

// A large water brush holding a grid of small solid boxes: the tree splits
// between the boxes, so the water brush, crossing the splits, is kept at an
// inner node. Every point of the water outside the boxes is water.
TEST_F(CollisionContents, ABrushKeptAtAnInnerNodeHoldsItsPoints) {
    StartDecls();
    std::string brushes = BoxBrush(-512, -512, -512, 512, 512, 512, "textures/water");
    for (int x = 0; x < 7; x++) {
        for (int y = 0; y < 7; y++) {
            // Boxes are 32 wide with gaps of 96 between them; the last of the seven starts at 320
            // and ends at 352, well inside the water.
            const float x0 = -448.0f + 128.0f * x;
            const float y0 = -448.0f + 128.0f * y;
            brushes += BoxBrush(x0, y0, -32, x0 + 32, y0 + 32, 32);
        }
    }
    map = ReadMap("pool", "Version 3\n" + Entity("\"classname\" \"worldspawn\"\n", brushes));
    manager.LoadMap(map.get(), false);
    const auto* model = static_cast<const zkCollisionModelLocal*>(manager.GetModel(0));
    ASSERT_NE(model, nullptr);
    bool waterAtInnerNode = false;
    std::vector<const cmNode_t*> stack{model->node};
    while (!stack.empty()) {
        const cmNode_t* node = stack.back();
        stack.pop_back();
        // Leaves are skipped before their brushes are looked at: they have no children to push,
        // and a water brush found there would prove nothing about inner nodes.
        if (node->splitAxis == -1) {
            continue;
        }
        for (const cmBrushRef_t* ref = node->brushes; ref != nullptr; ref = ref->next) {
            waterAtInnerNode = waterAtInnerNode || (ref->b != nullptr && ref->b->contents == CONTENTS_WATER);
        }
        stack.push_back(node->children[0]);
        stack.push_back(node->children[1]);
    }
    // Guards the premise: if the tree's splitting changed, the sweep below could pass without
    // testing a brush held at an inner node.
    ASSERT_TRUE(waterAtInnerNode) << "the fixture no longer keeps the water at an inner node";

    // The boxes span [-448 + 128 k, -416 + 128 k] on x and y, k = 0 to 6.
    const auto InBoxColumn = [](float v) {
        // The floor matters left of the first box: -449.5 gives -1.5 / 128, which floors to -1 and
        // is rejected, where a plain cast would give 0 and count it as inside. For -49.5, k is 3
        // and the remainder 14.5 is below 32, so it is inside; for 0.5 the remainder is 64.5, so
        // it is in a gap.
        const int k = static_cast<int>(std::floor((v + 448.0f) / 128.0f));
        return k >= 0 && k <= 6 && v - (-448.0f + 128.0f * static_cast<float>(k)) < 32.0f;
    };
    int wrong = 0;
    for (int x = -500; x <= 500; x += 50) {
        for (int y = -500; y <= 500; y += 50) {
            for (const int z : {-300, 0, 300}) {
                // The half unit keeps x and y off whole numbers, where the brush faces lie, so no
                // sample depends on how a point on a face is classed.
                const zkVec3 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, static_cast<float>(z));
                const int contents = manager.PointContents(p, nullptr);
                const bool inBox = z == 0 && InBoxColumn(p.x) && InBoxColumn(p.y);
                // Inside a box the point is also inside the water brush, yet solid alone is
                // expected, not both flags combined.
                if (contents != (inBox ? CONTENTS_SOLID : CONTENTS_WATER)) {
                    wrong++;
                    ADD_FAILURE() << p.ToString(1) << " has contents " << contents;
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(CollisionContents, PointsInsideBrushesOnlyAndWithoutTheMask) {
    LoadRoom();
    EXPECT_EQ(manager.PointContents(zkVec3(0, 0, -8), nullptr), CONTENTS_SOLID);
    // On the floor's top plane is outside it.
    EXPECT_EQ(manager.PointContents(zkVec3(0, 0, 0), nullptr), 0);
    EXPECT_EQ(manager.PointContents(zkVec3(0, 0, 50), nullptr), 0);
    // The point case of Contents ignores the content mask.
    EXPECT_EQ(ContentsAt(zkVec3(0, 0, -8), nullptr, CONTENTS_WATER), CONTENTS_SOLID);
    // A placed model takes the point into its own space.
    zkCollisionModel* door = manager.Model(1);
    // Less the origin, (132, 4, 48) becomes (32, 4, 48), inside the door. The next query's (32, 4,
    // 48) becomes (-68, 4, 48) and misses, so an origin that was ignored would fail both.
    EXPECT_EQ(ContentsAt(zkVec3(132, 4, 48), nullptr, CONTENTS_SOLID, door, zkVec3(100, 0, 0)), CONTENTS_SOLID);
    EXPECT_EQ(ContentsAt(zkVec3(32, 4, 48), nullptr, CONTENTS_SOLID, door, zkVec3(100, 0, 0)), 0);
}

TEST_F(CollisionContents, ABoxTouchesTheFloorOnlyWhenItReachesIt) {
    LoadRoom();
    // At 7.9 the box's bottom is at -0.1, just into the floor whose top is z = 0; at 9 it hangs at
    // 1, clear of it.
    EXPECT_EQ(ContentsAt(zkVec3(100, 100, 7.9f), &box), CONTENTS_SOLID);
    EXPECT_EQ(ContentsAt(zkVec3(100, 100, 9), &box), 0);
    // A trace model is tested only against what shares a bit with the mask.
    EXPECT_EQ(ContentsAt(zkVec3(100, 100, 7.9f), &box, CONTENTS_WATER), 0);
}

TEST_F(CollisionContents, AZeroLengthTranslationIsAPositionTest) {
    LoadRoom();
    const zkVec3 start(100, 100, 7);
    traceResult_t r;
    // The box's bottom is at 7 - 8 = -1, so it already overlaps the floor. A blocked position
    // gives fraction 0 and a free one 1, and the end position equals the start in the blocked
    // case.
    manager.Translation(&r, start, start, &box, Identity(), CONTENTS_SOLID, nullptr, zkVec3(0, 0, 0), Identity());
    EXPECT_EQ(r.fraction, 0.0f);
    EXPECT_EQ(r.endpos, start);
    EXPECT_EQ(r.c.type, CT_TRM_VERTEX);
    EXPECT_EQ(r.c.contents, CONTENTS_SOLID);
    EXPECT_EQ(r.c.normal, zkVec3(0, 0, 1));
    // The contact plane is the floor's top, z = 0, while the contact point is the box's corner
    // below it at -1.
    EXPECT_FLOAT_EQ(r.c.dist, 0.0f);
    EXPECT_FLOAT_EQ(r.c.point.z, -1.0f);
    EXPECT_EQ(r.c.materialType, nullptr);
    manager.Translation(&r, zkVec3(100, 100, 50), zkVec3(100, 100, 50), &box, Identity(), CONTENTS_SOLID, nullptr,
                        zkVec3(0, 0, 0), Identity());
    EXPECT_EQ(r.fraction, 1.0f);
    EXPECT_EQ(r.c.contents, 0);
}

TEST_F(CollisionContents, AModelCornerInsideTheBoxIsAModelVertexContact) {
    LoadRoom();
    zkCollisionModel* door = manager.Model(1);
    traceResult_t r;
    // Box and door share the origin (200, 0, 0), which puts the door's corner (0, 0, 0) at the
    // centre of the box.
    const int contents =
        manager.ContentsTrm(&r, zkVec3(200, 0, 0), &box, Identity(), CONTENTS_SOLID, door, zkVec3(200, 0, 0), Identity());
    EXPECT_EQ(contents, CONTENTS_SOLID);
    EXPECT_EQ(r.c.type, CT_MODEL_VERTEX);
    zkVec3 corner;
    // The feature number looks up a vertex in the door's own space, hence (0, 0, 0) here against
    // (200, 0, 0) for the contact point.
    ASSERT_TRUE(door->GetModelVertex(r.c.modelFeature, corner));
    EXPECT_EQ(corner, zkVec3(0, 0, 0));
    // The contact leaves in world space.
    EXPECT_EQ(r.c.point, zkVec3(200, 0, 0));
}

TEST_F(CollisionContents, ContactsCollectOnePerBoxVertexUpToTheRoom) {
    LoadRoom();
    contactPoint_t contacts[8];
    const zkVec6 down(0, 0, -1, 0, 0, 0);
    // The bottom starts at 0.1, so a depth of 1 takes its four corners through the floor. The
    // contacts keep the starting height 0.1 and are not moved down to the plane.
    const zkVec3 start(100, 100, 8.1f);
    const int n = manager.Contacts(contacts, 8, start, down, 1.0f, &box, Identity(), CONTENTS_SOLID, nullptr,
                                   zkVec3(0, 0, 0), Identity());
    ASSERT_EQ(n, 4);
    for (int i = 0; i < n; i++) {
        EXPECT_EQ(contacts[i].type, CT_TRM_VERTEX);
        EXPECT_EQ(contacts[i].normal, zkVec3(0, 0, 1));
        EXPECT_NEAR(contacts[i].point.z, 0.1f, 1e-4f);
        // Comparing each contact with the earlier ones shows that the four come from four
        // different vertices, not one reported repeatedly.
        for (int j = 0; j < i; j++) {
            EXPECT_NE(contacts[i].trmFeature, contacts[j].trmFeature);
        }
    }
    EXPECT_EQ(manager.Contacts(contacts, 2, start, down, 1.0f, &box, Identity(), CONTENTS_SOLID, nullptr,
                               zkVec3(0, 0, 0), Identity()),
              2);
    EXPECT_EQ(manager.Contacts(contacts, 0, start, down, 1.0f, &box, Identity(), CONTENTS_SOLID, nullptr,
                               zkVec3(0, 0, 0), Identity()),
              0);
    // No movement is a position test and collects nothing.
    EXPECT_EQ(manager.Contacts(contacts, 8, start, down, 0.0f, &box, Identity(), CONTENTS_SOLID, nullptr,
                               zkVec3(0, 0, 0), Identity()),
              0);
}

TEST_F(CollisionContents, PointContactsOfAPlacedModelAreInWorldSpace) {
    LoadRoom();
    zkCollisionModel* door = manager.Model(1);
    contactPoint_t contact;
    const int n = manager.Contacts(&contact, 1, zkVec3(132, 49.8f, 48), zkVec6(0, 1, 0, 0, 0, 0), 1.0f, nullptr,
                                   Identity(), CONTENTS_SOLID, door, zkVec3(100, 50, 0), Identity());
    // In the door's space the point is (32, -0.2, 48), so moving one unit along y crosses the face
    // at y = 0. That face's distance is 0 there; with the normal (0, -1, 0) and the door at y = 50
    // it becomes -50 in the world.
    ASSERT_EQ(n, 1);
    EXPECT_NEAR((contact.point - zkVec3(132, 49.8f, 48)).Length(), 0.0f, 1e-4f);
    EXPECT_EQ(contact.normal, zkVec3(0, -1, 0));
    EXPECT_FLOAT_EQ(contact.dist, -50.0f);
}

TEST_F(CollisionContents, WithoutAnyModelEverythingIsEmpty) {
    // Declarations are started but no map is loaded, so the null model has no world to stand for.
    StartDecls();
    contactPoint_t contact;
    EXPECT_EQ(ContentsAt(zkVec3(0, 0, 0), &box), 0);
    EXPECT_EQ(manager.PointContents(zkVec3(0, 0, 0), nullptr), 0);
    EXPECT_EQ(manager.Contacts(&contact, 1, zkVec3(0, 0, 0), zkVec6(0, 0, -1, 0, 0, 0), 1.0f, &box, Identity(),
                               CONTENTS_SOLID, nullptr, zkVec3(0, 0, 0), Identity()),
              0);
    traceResult_t r;
    EXPECT_EQ(manager.ContentsTrm(&r, zkVec3(1, 2, 3), &box, Identity(), CONTENTS_SOLID, nullptr, zkVec3(0, 0, 0),
                                  Identity()),
              0);
    // The trace result must be filled in even when there is nothing to test against.
    EXPECT_EQ(r.fraction, 1.0f);
    EXPECT_EQ(r.endpos, zkVec3(1, 2, 3));
}

}  // namespace
