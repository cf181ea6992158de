// Collision model drawing into a recording render world: masks, stamps,
// internal edges and normals, filled polygons, placement and the radius.

#include <algorithm>
#include <set>
#include <vector>

#include "collision/CollisionDebug.h"
#include "collision/ContentNames.h"
#include "framework/CVar.h"
#include "renderer/world/RenderWorldLocal.h"
#include "tests/collision/CollisionFixture.h"

// These variables are global, so a value set by one test would carry into the next.
// CollisionDraw::TearDown puts all five back.
extern zkCVar cm_backFaceCull;
extern zkCVar cm_drawFilled;
extern zkCVar cm_drawInternal;
extern zkCVar cm_drawMask;
extern zkCVar cm_drawNormals;

namespace {

// One DebugArrow call as it arrived, without its last argument.
struct arrow_t {
    zkVec4 colour;
    zkVec3 start, end;
    int size;
};

// Keeps the arrows and polygons collision drawing hands to the world.
class RecordingWorld : public zkRenderWorldLocal {
public:
    void DebugArrow(const zkVec4& colour, const zkVec3& start, const zkVec3& end, int size, const int) override {
        arrows.push_back({colour, start, end, size});
    }
    // Keeps x, y and z of each winding point in order, so poly[0] is the first point handed over.
    // The fill test relies on that.
    void DebugPolygon(const zkVec4&, const zkWinding& winding, const int, const bool depthTest) override {
        polygons.emplace_back();
        for (int i = 0; i < winding.numPoints; i++) {
            polygons.back().push_back(zkVec3(winding.p[i].x, winding.p[i].y, winding.p[i].z));
        }
        polygonDepthTests += depthTest ? 1 : 0;
    }
    std::vector<arrow_t> arrows;
    std::vector<std::vector<zkVec3>> polygons;
    int polygonDepthTests = 0;
};

class CollisionDraw : public CollisionTest {
protected:
    // The base fixture comes first. cm_debugRenderWorld then points at a member of this fixture.
    // With the mask at "none" a direct DrawModel call is still expected to draw every polygon.
    void SetUp() override {
        CollisionTest::SetUp();
        cm_debugRenderWorld = &world;
        cm_drawMask.SetString("none");
    }
    void TearDown() override {
        // world dies with the fixture, so the global pointer must not outlive it.
        cm_debugRenderWorld = nullptr;
        cm_drawMask.SetString("none");
        cm_drawFilled.SetBool(false);
        // True is the resting value here: false hides internal edges, which would change the arrow
        // counts of later tests.
        cm_drawInternal.SetBool(true);
        cm_drawNormals.SetBool(false);
        cm_backFaceCull.SetBool(false);
        CollisionTest::TearDown();
    }
    // A solid box and a water box side by side in the world model.
    zkCollisionModelLocal* LoadBoxes() {
        // The boxes span x 0 to 32 and 100 to 132. The gap lets tests tell them apart by x alone.
        // The map file is held in a member, so it lives as long as the test. Model 0 is the world.
        StartDecls();
        map = ReadMap("boxes", "Version 3\n" + Entity("\"classname\" \"worldspawn\"\n",
                                                       BoxBrush(0, 0, 0, 32, 32, 32) +
                                                           BoxBrush(100, 0, 0, 132, 32, 32, "textures/water")));
        manager.LoadMap(map.get(), false);
        return static_cast<zkCollisionModelLocal*>(manager.GetModel(0));
    }
    // Distinct polygons of the model's tree whose contents share a bit with mask.
    static std::vector<cmPolygon_t*> Polygons(const zkCollisionModelLocal* model, int mask) {
        // A polygon can be linked into several nodes, and the set folds those links into one
        // entry. It orders by pointer, so the order of the result means nothing. A mask of -1
        // takes a polygon with any contents bit; one with contents 0 never matches.
        std::set<cmPolygon_t*> seen;
        std::vector<cmNode_t*> stack{model->node};
        while (!stack.empty()) {
            cmNode_t* n = stack.back();
            stack.pop_back();
            for (cmPolygonRef_t* ref = n->polygons; ref != nullptr; ref = ref->next) {
                if (ref->p != nullptr && (ref->p->contents & mask) != 0) {
                    seen.insert(ref->p);
                }
            }
            // A split axis of -1 marks a leaf, whose children are not followed.
            if (n->splitAxis != -1) {
                stack.push_back(n->children[0]);
                stack.push_back(n->children[1]);
            }
        }
        return {seen.begin(), seen.end()};
    }
    static std::set<int> Edges(const std::vector<cmPolygon_t*>& polygons) {
        std::set<int> edges;
        for (const cmPolygon_t* p : polygons) {
            for (int i = 0; i < p->numEdges; i++) {
                // The sign of an edge number only tells which way the polygon runs along it. Two
                // faces that share edge 5 hold 5 and -5, and both count as one edge.
                edges.insert(std::abs(p->edges[i]));
            }
        }
        return edges;
    }
    // DrawModel skips whatever already carries the current check count, so each new draw needs a
    // new number.
    void NextCheckCount() { manager.SetCheckCountForTest(manager.CheckCount() + 1); }
    // Draws unrotated under a fresh check count. The default radius of 0 sets no distance limit.
    void Draw(zkCollisionModelLocal* model, const zkVec3& origin = zkVec3(0, 0, 0), float radius = 0.0f,
              const zkVec3& view = zkVec3(0, 0, 0)) {
        zkMat3 axis;
        axis.Identity();
        NextCheckCount();
        model->DrawModel(origin, axis, view, radius);
    }
    RecordingWorld world;
    std::unique_ptr<zkMapFile> map;
};

TEST_F(CollisionDraw, AHugeTraceModelMoveIsShownAsARedArrow) {
    LoadBoxes();
    zkTraceModel box(zkBounds(zkVec3(-8, -8, -8), zkVec3(8, 8, 8)));
    zkMat3 axis;
    axis.Identity();
    const zkVec3 start(300, 300, 300);
    // The move runs along y at x = 300, well clear of both boxes, so the arrow comes from its
    // length of 4097 and not from a hit. The 64 unit move below leaves none.
    const zkVec3 end = start + zkVec3(0, 4097, 0);
    traceResult_t result;
    manager.Translation(&result, start, end, &box, axis, -1, nullptr, zkVec3(0, 0, 0), axis);
    ASSERT_EQ(world.arrows.size(), 1u);
    EXPECT_EQ(world.arrows[0].colour, zkVec4(1, 0, 0, 1));
    EXPECT_EQ(world.arrows[0].start, start);
    EXPECT_EQ(world.arrows[0].end, end);
    EXPECT_EQ(world.arrows[0].size, 1);
    world.arrows.clear();
    manager.Translation(&result, start, start + zkVec3(0, 64, 0), &box, axis, -1, nullptr, zkVec3(0, 0, 0), axis);
    EXPECT_TRUE(world.arrows.empty());
}

TEST_F(CollisionDraw, EveryEdgeOfTheMaskedPolygonsIsDrawnOnce) {
    zkCollisionModelLocal* model = LoadBoxes();
    ASSERT_NE(model, nullptr);
    const std::set<int> all = Edges(Polygons(model, -1));
    ASSERT_FALSE(all.empty());
    Draw(model);
    // A plain box has 6 faces of 4 edges, which makes 24 references to 12 edges. Equal counts
    // therefore show that a shared edge is not drawn once per face.
    EXPECT_EQ(world.arrows.size(), all.size());
    for (const arrow_t& a : world.arrows) {
        EXPECT_EQ(a.size, 1);
    }

    // Water row: only the water box's edges, all of them beyond x = 100.
    world.arrows.clear();
    cm_drawMask.SetString("water");
    Draw(model);
    // 0x4 is the contents bit the water polygons carry, so the expected edges come from the tree
    // and not from the mask's text.
    const std::set<int> water = Edges(Polygons(model, 0x4));
    ASSERT_FALSE(water.empty());
    EXPECT_EQ(world.arrows.size(), water.size());
    EXPECT_LT(water.size(), all.size());
    for (const arrow_t& a : world.arrows) {
        EXPECT_GE(std::min(a.start.x, a.end.x), 100.0f);
    }

    // The same row chosen by its number (water is row 3 of the content names).
    ASSERT_STREQ(contentNameTable[3].name, "water");
    const size_t byName = world.arrows.size();
    world.arrows.clear();
    cm_drawMask.SetString("3");
    // The variable turns the row number into its name as soon as it is set, before anything is
    // drawn.
    EXPECT_STREQ(cm_drawMask.GetString(), "water");
    Draw(model);
    EXPECT_EQ(world.arrows.size(), byName);
}

TEST_F(CollisionDraw, StampsKeepADrawUntilTheCheckCountMoves) {
    zkCollisionModelLocal* model = LoadBoxes();
    Draw(model);
    const size_t first = world.arrows.size();
    ASSERT_GT(first, 0u);
    zkMat3 axis;
    axis.Identity();
    // Same check count: everything is stamped already.
    model->DrawModel(zkVec3(0, 0, 0), axis, zkVec3(0, 0, 0), 0.0f);
    EXPECT_EQ(world.arrows.size(), first);
    // Draw moves the check count on, so the whole model is drawn a second time and the total
    // doubles.
    Draw(model);
    EXPECT_EQ(world.arrows.size(), 2 * first);
}

TEST_F(CollisionDraw, InternalEdgesHideButKeepTheirNormals) {
    zkCollisionModelLocal* model = LoadBoxes();
    int internal = 0;
    for (int e : Edges(Polygons(model, -1))) {
        // The flag is reduced to 0 or 1 so that the sum counts edges.
        internal += model->edges[e].isInternal != 0 ? 1 : 0;
    }
    const size_t edges = Edges(Polygons(model, -1)).size();
    const size_t polygons = Polygons(model, -1).size();
    cm_drawNormals.SetBool(true);
    cm_drawInternal.SetBool(false);
    Draw(model);
    const zkVec4 cyan(0, 1, 1, 1);
    const zkVec4 magenta(1, 0, 1, 1);
    const auto count = [&](const zkVec4& c) {
        return std::count_if(world.arrows.begin(), world.arrows.end(),
                             [&](const arrow_t& a) { return a.colour == c; });
    };
    EXPECT_EQ(count(cyan), static_cast<long>(edges));
    EXPECT_EQ(count(magenta), static_cast<long>(polygons));
    // Each polygon gives one normal, each edge gives one normal, and each edge that is not
    // internal also gives its own arrow: P + E + (E - I). A lone box with no internal edges would
    // give 6 + 12 + 12 = 30.
    EXPECT_EQ(world.arrows.size(), polygons + 2 * edges - static_cast<size_t>(internal));
    for (const arrow_t& a : world.arrows) {
        if (a.colour == magenta) {
            EXPECT_NEAR((a.end - a.start).Length(), 5.0f, 1e-4f);
        }
    }
}

TEST_F(CollisionDraw, FilledPolygonsRunFromTheLastEdgeAndArePlaced) {
    zkCollisionModelLocal* model = LoadBoxes();
    cm_drawFilled.SetBool(true);
    const zkVec3 origin(1000, 0, 0);
    Draw(model, origin);
    const std::vector<cmPolygon_t*> polygons = Polygons(model, -1);
    ASSERT_EQ(world.polygons.size(), polygons.size());
    // Filled drawing replaces the edge arrows; it does not add to them.
    EXPECT_TRUE(world.arrows.empty());
    EXPECT_EQ(world.polygonDepthTests, 0);
    for (const std::vector<zkVec3>& poly : world.polygons) {
        ASSERT_GE(poly.size(), 3u);
        for (const zkVec3& p : poly) {
            // The model's own x runs from 0 to 132, so any point left unplaced would fall below
            // 1000.
            EXPECT_GE(p.x, 1000.0f);
        }
    }
    // The first point of a polygon is the start of its last edge.
    const cmPolygon_t* p = nullptr;
    for (cmPolygon_t* candidate : polygons) {
        // A polygon stamped with the current check count was handled by the draw above.
        if (candidate->checkCount == manager.CheckCount()) {
            p = candidate;
            break;
        }
    }
    ASSERT_NE(p, nullptr);
    const int last = p->edges[p->numEdges - 1];
    const cmEdge_t& edge = model->edges[std::abs(last)];
    // A negative number runs the edge backwards, from vertexNum[1] to vertexNum[0]. If last is -4,
    // the start is vertexNum[1] of edge 4; if it is 4, the start is vertexNum[0].
    const zkVec3 expected = model->vertices[edge.vertexNum[last < 0 ? 1 : 0]].p + origin;
    bool found = false;
    for (const std::vector<zkVec3>& poly : world.polygons) {
        found = found || (poly.size() == static_cast<size_t>(p->numEdges) && poly[0] == expected);
    }
    EXPECT_TRUE(found);
}

TEST_F(CollisionDraw, TheRadiusKeepsOnlyNearbyPolygons) {
    zkCollisionModelLocal* model = LoadBoxes();
    // Near the water box only.
    Draw(model, zkVec3(0, 0, 0), 8.0f, zkVec3(140, 16, 16));
    // The view at x = 140 with radius 8 just reaches the water box's face at x = 132. The solid
    // box ends at 32, far outside.
    ASSERT_FALSE(world.arrows.empty());
    for (const arrow_t& a : world.arrows) {
        EXPECT_GE(std::min(a.start.x, a.end.x), 100.0f);
    }
    world.arrows.clear();
    Draw(model, zkVec3(0, 0, 0), 8.0f, zkVec3(5000, 0, 0));
    EXPECT_TRUE(world.arrows.empty());
    // Moving the model moves the view into its space: the same view point
    // near the moved solid box finds it.
    Draw(model, zkVec3(5000, 0, 0), 8.0f, zkVec3(5000 + 16, 16, 40));
    // In model space the view is (16, 16, 40), 8 units above the solid box's top at z = 32. The
    // bound of 5033 leaves one unit beyond its far side at 5032, while the moved water box starts
    // at 5100.
    ASSERT_FALSE(world.arrows.empty());
    for (const arrow_t& a : world.arrows) {
        EXPECT_LT(std::max(a.start.x, a.end.x), 5000.0f + 33.0f);
    }
}

TEST_F(CollisionDraw, BackFacesAreCulledFromTheView) {
    zkCollisionModelLocal* model = LoadBoxes();
    cm_drawFilled.SetBool(true);
    cm_backFaceCull.SetBool(true);
    // Above both boxes: only the faces looking up (and none looking down) stay.
    Draw(model, zkVec3(0, 0, 0), 0.0f, zkVec3(60, 16, 1000));
    ASSERT_FALSE(world.polygons.empty());
    EXPECT_LT(world.polygons.size(), Polygons(model, -1).size());
    for (const std::vector<zkVec3>& poly : world.polygons) {
        // Only a bottom face has all its points at z = 0. A side face touches that height with its
        // lower points alone and must not count as one.
        const bool bottom = std::all_of(poly.begin(), poly.end(), [](const zkVec3& q) { return q.z == 0.0f; });
        EXPECT_FALSE(bottom) << "a face looking away from the view was drawn";
    }
}

// The manager's debug drawing slot does nothing: its callers pass numbers
// that are not always model numbers (the rigid body its trace-model cache
// index), so drawing whatever model has that number would mislead.
TEST_F(CollisionDraw, TheManagersDebugDrawingSlotDrawsNothing) {
    zkCollisionModelLocal* model = LoadBoxes();
    cm_drawMask.SetString("all");
    Draw(model, zkVec3(0, 0, 0), 1000.0f);
    // Shows that this mask and radius do draw, so the empty lists below are the slot's doing.
    ASSERT_FALSE(world.arrows.empty()) << "the model itself draws";
    world.arrows.clear();
    world.polygons.clear();
    zkMat3 axis;
    axis.Identity();
    // The call goes through the base class, as a caller that knows only the interface would make
    // it.
    zkCollisionModelManager& asInterface = manager;
    for (int number : {0, 1}) {
        // With a new check count, old stamps cannot be the reason that nothing is drawn.
        NextCheckCount();
        asInterface.DebugDrawModel(number, zkVec3(0, 0, 0), axis, zkVec3(0, 0, 0), axis, 1000.0f);
    }
    EXPECT_TRUE(world.arrows.empty());
    EXPECT_TRUE(world.polygons.empty());
}

}  // namespace
