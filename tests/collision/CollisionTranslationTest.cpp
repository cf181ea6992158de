// Translation sweeps against built maps: point and trace-model sweeps,
// contact types and features, world-space results for placed models, the
// limits, and a cross-check against a brute-force sweep of box rooms.

#include <cmath>
#include <climits>
#include <random>

#include "baselib/geometry/TraceModel.h"
#include "baselib/geometry/Winding.h"
#include "baselib/math/Plane.h"
#include "collision/CollisionSweep.h"
#include "renderer/material/Material.h"
#include "tests/collision/CollisionFixture.h"

class zkCollisionTranslationTestAccess {
public:
    static void ForgetNoModelWarnings(zkCollisionModelManagerLocal& m) {
        m.warnedTranslationNoModel = false;
        m.warnedContentsNoModel = false;
        m.warnedContentsTrmNoModel = false;
        m.warnedPointContentsNoModel = false;
        m.warnedContactsNoModel = false;
    }
};

namespace {

constexpr float EPS = 1e-4f;

// A turn about z by a quarter: model x is world y, model y is world -x.
zkMat3 QuarterTurnAxis() {
    zkMat3 m;
    m[0] = zkVec3(0, 1, 0);
    m[1] = zkVec3(-1, 0, 0);
    m[2] = zkVec3(0, 0, 1);
    return m;
}

zkMat3 TurnAboutZ(float degrees) {
    const float r = degrees * 3.14159265358979f / 180.0f;
    zkMat3 m;
    m[0] = zkVec3(std::cos(r), std::sin(r), 0);
    m[1] = zkVec3(-std::sin(r), std::cos(r), 0);
    m[2] = zkVec3(0, 0, 1);
    return m;
}

// Apex at the origin pointing along -x, square base of half size 16 at x = 32.
std::string Pyramid() {
    const float a = 1.0f / std::sqrt(5.0f);
    const float b = 2.0f / std::sqrt(5.0f);
    return PlaneBrush({zkPlane(1, 0, 0, -32), zkPlane(-a, b, 0, 0), zkPlane(-a, -b, 0, 0), zkPlane(-a, 0, b, 0),
                       zkPlane(-a, 0, -b, 0)});
}

// A wedge whose ridge runs along y at x = 0, z = 0, the solid towards +x.
std::string Wedge() {
    const float h = 1.0f / std::sqrt(2.0f);
    return PlaneBrush({zkPlane(1, 0, 0, -32), zkPlane(-h, 0, h, 0), zkPlane(-h, 0, -h, 0), zkPlane(0, 1, 0, -16),
                       zkPlane(0, -1, 0, -16)});
}

class CollisionTranslation : public CollisionTest {
protected:
    // The fixture room with the door as model 1.
    void LoadRoom() {
        StartDecls();
        AddFile("maps/x.proc", FIXTURE_PROC);
        map = ReadMap("x", FixtureMap());
        manager.LoadMap(map.get(), false);
        ASSERT_EQ(manager.NumModels(), 2);
    }
    // A map whose model 1 is one brush.
    void LoadShape(const std::string& brush) {
        StartDecls();
        map = ReadMap("shape", "Version 3\n" + Entity("\"classname\" \"worldspawn\"\n", BoxBrush(-8, -8, -400, 8, 8, -384)) +
                                   Entity("\"classname\" \"func_static\"\n\"name\" \"s\"\n\"model\" \"s\"\n", brush));
        manager.LoadMap(map.get(), false);
        ASSERT_EQ(manager.NumModels(), 2);
    }
    traceResult_t Sweep(const zkVec3& start, const zkVec3& end, const zkTraceModel* trm, zkCollisionModel* model,
                        const zkVec3& origin = zkVec3(0, 0, 0), const zkMat3& axis = Identity(),
                        const zkMat3& trmAxis = Identity(), int mask = CONTENTS_SOLID) {
        traceResult_t r;
        manager.Translation(&r, start, end, trm, trmAxis, mask, model, origin, axis);
        return r;
    }
    std::unique_ptr<zkMapFile> map;
    zkTraceModel box{zkBounds(zkVec3(-8, -8, -8), zkVec3(8, 8, 8))};
};

TEST_F(CollisionTranslation, APointStopsAQuarterUnitInFrontOfTheFloor) {
    LoadRoom();
    const traceResult_t r = Sweep(zkVec3(100, 100, 50), zkVec3(100, 100, -50), nullptr, nullptr);
    EXPECT_NEAR(r.fraction, (50.0f - 0.25f) / 100.0f, EPS);
    EXPECT_NEAR(r.endpos.z, 0.25f, 1e-3f);
    EXPECT_EQ(r.c.type, CT_TRM_VERTEX);
    EXPECT_EQ(r.c.trmFeature, 0);
    EXPECT_EQ(r.c.normal, zkVec3(0, 0, 1));
    EXPECT_FLOAT_EQ(r.c.dist, 0.0f);
    EXPECT_EQ(r.c.contents, CONTENTS_SOLID);
    ASSERT_NE(r.c.material, nullptr);
    EXPECT_STREQ(r.c.material->GetName(), "textures/solid");
    // A point sweep ends with the identity orientation.
    EXPECT_EQ(r.endAxis[0], zkVec3(1, 0, 0));
    // A trace model without extent sweeps as the point, turned or not, and keeps no orientation either.
    const zkTraceModel dot(zkBounds(zkVec3(0, 0, 0), zkVec3(0, 0, 0)));
    const traceResult_t d =
        Sweep(zkVec3(100, 100, 50), zkVec3(100, 100, -50), &dot, nullptr, zkVec3(0, 0, 0), Identity(), TurnAboutZ(30));
    EXPECT_EQ(d.fraction, r.fraction);
    EXPECT_EQ(d.endpos, r.endpos);
    EXPECT_EQ(d.c.trmFeature, 0);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(d.endAxis[i], Identity()[i]) << i;
    }
    zkFixedWinding w;
    ASSERT_TRUE(manager.Model(0)->GetModelPolygon(r.c.modelFeature, w));
    ASSERT_GE(w.numPoints, 3);
    for (int i = 0; i < w.numPoints; i++) {
        EXPECT_EQ(w.p[i].z, 0.0f);
    }
}

TEST_F(CollisionTranslation, APointStartingWithinTheEpsilonDoesNotMove) {
    LoadRoom();
    const traceResult_t r = Sweep(zkVec3(100, 100, 0.1f), zkVec3(100, 100, -50), nullptr, nullptr);
    EXPECT_EQ(r.fraction, 0.0f);
    EXPECT_EQ(r.endpos, zkVec3(100, 100, 0.1f));
}

TEST_F(CollisionTranslation, FreeMovesAndOtherContentsGoTheWholeWay) {
    LoadRoom();
    const traceResult_t free = Sweep(zkVec3(100, 100, 50), zkVec3(90, 90, 40), &box, nullptr);
    EXPECT_EQ(free.fraction, 1.0f);
    EXPECT_EQ(free.endpos, zkVec3(90, 90, 40));
    EXPECT_EQ(free.c.type, CT_NONE);
    const traceResult_t water =
        Sweep(zkVec3(100, 100, 50), zkVec3(100, 100, -50), nullptr, nullptr, zkVec3(0, 0, 0), Identity(), Identity(),
              CONTENTS_WATER);
    EXPECT_EQ(water.fraction, 1.0f);
    // Moving away from the floor's front is not stopped by it.
    const traceResult_t up = Sweep(zkVec3(100, 100, 0.1f), zkVec3(100, 100, 50), nullptr, nullptr);
    EXPECT_EQ(up.fraction, 1.0f);
}

TEST_F(CollisionTranslation, ABoxVertexMeetsTheDoorFace) {
    LoadRoom();
    zkCollisionModel* door = manager.Model(1);
    const traceResult_t r = Sweep(zkVec3(32, -50, 48), zkVec3(32, 50, 48), &box, door);
    EXPECT_NEAR(r.fraction, (42.0f - 0.25f) / 100.0f, EPS);
    EXPECT_EQ(r.c.type, CT_TRM_VERTEX);
    EXPECT_EQ(r.c.normal, zkVec3(0, -1, 0));
    EXPECT_FLOAT_EQ(r.c.dist, 0.0f);
    EXPECT_NEAR(r.c.point.y, -0.25f, 1e-3f);
    EXPECT_GE(r.c.trmFeature, 0);
    EXPECT_LT(r.c.trmFeature, box.numVerts);
    EXPECT_NEAR(box.verts[r.c.trmFeature].y, 8.0f, EPS);
    zkFixedWinding w;
    ASSERT_TRUE(door->GetModelPolygon(r.c.modelFeature, w));
    for (int i = 0; i < w.numPoints; i++) {
        EXPECT_EQ(w.p[i].y, 0.0f);
    }
}

// A closed brush of a two-sided material, as a see-through force field is: every face has a back side, so each
// rim edge is shared by a face and its own back and is sharp, its normal lying in that face's plane. A box lower
// than the block's top and narrower than it, swept at a side, meets the top face's rim before the side itself, and
// the rim holds it CM_CLIP_EPSILON times the sharp edge's length in front of the side; swept down onto the top it
// meets the face itself. It never gets in, and one that starts just inside is held by the back of the far side.
TEST_F(CollisionTranslation, ABoxSweptIntoAClosedTwoSidedBlockStopsInFrontOfItsFace) {
    LoadShape(BoxBrush(-24, -24, 0, 24, 24, 48, "textures/twosided"));
    zkCollisionModel* block = manager.Model(1);
    const zkTraceModel body(zkBounds(zkVec3(-16, -16, -37), zkVec3(16, 16, 37)));
    const float rimGap = CM_CLIP_EPSILON * zkTraceModel::SHARP_EDGE_LENGTH;
    const float side = 24.0f + 16.0f;
    const float standing = 37.25f;
    struct Approach {
        const char* from;
        zkVec3 start;
        zkVec3 end;
        zkVec3 stop;
    };
    const Approach approaches[] = {
        {"south", zkVec3(0, -80, standing), zkVec3(0, 60, standing), zkVec3(0, -side - rimGap, standing)},
        {"north", zkVec3(0, 80, standing), zkVec3(0, -60, standing), zkVec3(0, side + rimGap, standing)},
        {"west", zkVec3(-80, 0, standing), zkVec3(60, 0, standing), zkVec3(-side - rimGap, 0, standing)},
        {"east", zkVec3(80, 3, standing), zkVec3(-60, 3, standing), zkVec3(side + rimGap, 3, standing)},
        {"above", zkVec3(0, 0, 160), zkVec3(0, 0, 40), zkVec3(0, 0, 48 + 37 + CM_CLIP_EPSILON)},
    };
    for (const Approach& a : approaches) {
        const traceResult_t r = Sweep(a.start, a.end, &body, block);
        ASSERT_LT(r.fraction, 1.0f) << "from " << a.from << " it went through";
        for (int i = 0; i < 3; i++) {
            EXPECT_NEAR(r.endpos[i], a.stop[i], 1e-3f) << "from " << a.from << ", axis " << i;
        }
        zkVec3 back = a.start - a.end;
        back.Normalize();
        EXPECT_NEAR(r.c.normal * back, 1.0f, 1e-4f) << "from " << a.from;
    }
    const traceResult_t inside = Sweep(zkVec3(0, -side + 0.1f, standing), zkVec3(0, 60, standing), &body, block);
    EXPECT_LT(inside.fraction, 1.0f) << "the inside of a two-sided block does not hold";
    EXPECT_NEAR(inside.endpos.y, 24.0f - 16.0f - CM_CLIP_EPSILON, 1e-3f);
    EXPECT_EQ(inside.c.normal, zkVec3(0, -1, 0));

    const traceResult_t rim = Sweep(approaches[0].start, approaches[0].end, &body, block);
    ASSERT_EQ(rim.c.type, CT_EDGE);
    zkVec3 a, b;
    ASSERT_TRUE(block->GetModelEdge(rim.c.modelFeature, a, b));
    EXPECT_EQ(a.y, -24.0f);
    EXPECT_EQ(b.y, -24.0f);
    EXPECT_EQ(a.z, 48.0f) << "an edge of the top face";
    EXPECT_EQ(b.z, 48.0f);
}

TEST_F(CollisionTranslation, APyramidApexMeetsABoxFace) {
    LoadShape(Pyramid());
    zkCollisionModel* pyramid = manager.Model(1);
    const traceResult_t r = Sweep(zkVec3(-50, 0, 0), zkVec3(50, 0, 0), &box, pyramid);
    EXPECT_NEAR(r.fraction, (42.0f - 0.25f) / 100.0f, EPS);
    EXPECT_EQ(r.c.type, CT_MODEL_VERTEX);
    EXPECT_EQ(r.c.trmFeature, 3);  // the box's +x polygon
    EXPECT_EQ(r.c.normal, zkVec3(-1, 0, 0));
    zkVec3 apex;
    ASSERT_TRUE(pyramid->GetModelVertex(r.c.modelFeature, apex));
    EXPECT_NEAR(apex.Length(), 0.0f, 1e-3f);
}

TEST_F(CollisionTranslation, ATurnedBoxEdgeCrossesTheWedgeRidge) {
    LoadShape(Wedge());
    zkCollisionModel* wedge = manager.Model(1);
    const traceResult_t r =
        Sweep(zkVec3(-50, 0, 0), zkVec3(50, 0, 0), &box, wedge, zkVec3(0, 0, 0), Identity(), TurnAboutZ(45));
    EXPECT_EQ(r.c.type, CT_EDGE);
    // The leading vertical edge is 8 * sqrt(2) ahead of the centre.
    const float lead = 50.0f - 8.0f * std::sqrt(2.0f);
    EXPECT_GT(r.fraction, (lead - 0.5f) / 100.0f);
    EXPECT_LT(r.fraction, lead / 100.0f);
    zkVec3 a, b;
    ASSERT_TRUE(wedge->GetModelEdge(r.c.modelFeature, a, b));
    EXPECT_NEAR(a.x, 0.0f, 1e-3f);
    EXPECT_NEAR(a.z, 0.0f, 1e-3f);
    EXPECT_NEAR(b.x, 0.0f, 1e-3f);
    EXPECT_NEAR(b.z, 0.0f, 1e-3f);
    EXPECT_GE(r.c.trmFeature, 1);
    EXPECT_LE(r.c.trmFeature, box.numEdges);
    EXPECT_NEAR(r.c.normal * zkVec3(-1, 0, 0), 1.0f, 1e-3f);
    EXPECT_NEAR(r.c.point.x, 0.0f, 1e-3f);
    EXPECT_NEAR(r.c.point.z, 0.0f, 1e-3f);
}

// Two copies of one shape at the same spot, as figures spawned inside each other are: the moving copy's edges run
// along edges of the other that lie in their swept planes, where rounding leaves a crossing of 0 / 0. Such an edge
// pair gives no contact; the copy is held where it starts by a contact at a finite point.
TEST_F(CollisionTranslation, ACopyMovingOutOfItsTwinReportsOnlyFiniteContacts) {
    LoadShape(Wedge());
    zkTraceModel shape;
    shape.SetupDodecahedron(zkBounds(zkVec3(-4, -4, -1), zkVec3(4, 4, 8)));
    float mass = 0.0f;
    zkVec3 centerOfMass;
    zkMat3 inertia;
    shape.GetMassProperties(1.0f, mass, centerOfMass, inertia);
    shape.Translate(-centerOfMass);
    zkCollisionModel* twin = manager.ModelForTraceModel(0, "_tracemodel", shape, nullptr);
    ASSERT_NE(twin, nullptr);
    // The poses of two demo figures' heads, to the bit, on the first frame after they were spawned at one spot.
    const zkVec3 spot(-0x1.132dp-24f, -0x1.917e2p-26f, -0x1.ecp+5f);
    const zkVec3 end(-0x1.ae0a26p-13f, 0x1.64fa66p-11f, -0x1.ecp+5f);
    const traceResult_t r = Sweep(spot, end, &shape, twin, spot);
    EXPECT_EQ(r.fraction, 0.0f) << "it starts inside its twin";
    EXPECT_TRUE(r.c.point.IsFinite()) << r.c.point.x << " " << r.c.point.y << " " << r.c.point.z;
    EXPECT_TRUE(r.c.normal.IsFinite());
}

TEST_F(CollisionTranslation, APlacedModelAnswersInWorldSpace) {
    LoadRoom();
    zkCollisionModel* door = manager.Model(1);
    struct Case {
        zkVec3 origin;
        zkMat3 axis;
        zkVec3 start, end;
        zkVec3 point, normal;
        float dist;
    };
    const Case cases[] = {
        {zkVec3(200, 300, 0), Identity(), zkVec3(232, 250, 48), zkVec3(232, 350, 48), zkVec3(232, 299.75f, 48),
         zkVec3(0, -1, 0), -300.0f},
        {zkVec3(0, 0, 0), QuarterTurnAxis(), zkVec3(50, 32, 48), zkVec3(-50, 32, 48), zkVec3(0.25f, 32, 48),
         zkVec3(1, 0, 0), 0.0f},
    };
    for (const Case& c : cases) {
        for (const zkTraceModel* trm : std::vector<const zkTraceModel*>{nullptr, &box}) {
            const zkVec3 shift = trm == nullptr ? zkVec3(0, 0, 0) : c.normal * 8.0f;
            const traceResult_t r = Sweep(c.start + shift, c.end + shift, trm, door, c.origin, c.axis);
            EXPECT_NEAR(r.fraction, 0.4975f, EPS);
            if (trm == nullptr) {
                EXPECT_NEAR((r.c.point - c.point).Length(), 0.0f, 1e-3f);
            }
            EXPECT_NEAR((r.c.normal - c.normal).Length(), 0.0f, EPS);
            EXPECT_NEAR(r.c.dist, c.dist, 1e-3f);
        }
    }
}

TEST_F(CollisionTranslation, AHugeTraceModelMoveDoesNotMoveButAPointMay) {
    LoadRoom();
    const zkVec3 start(100, 100, 64);
    const traceResult_t r = Sweep(start, start + zkVec3(0, 0, 4097), &box, nullptr);
    EXPECT_EQ(r.fraction, 0.0f);
    EXPECT_EQ(r.endpos, start);
    EXPECT_EQ(r.c.point, start);
    EXPECT_TRUE(DeveloperPrinted("zkCollisionModelManagerLocal::Translation: huge translation\n"));
    const traceResult_t point = Sweep(zkVec3(100, 100, 5000), zkVec3(100, 100, -5000), nullptr, nullptr);
    EXPECT_GT(point.fraction, 0.0f);
    EXPECT_NEAR(point.endpos.z, 144.25f, 1e-2f);
}

TEST_F(CollisionTranslation, WithoutAnyModelItWarnsOnceAndMovesFreely) {
    StartDecls();
    zkCollisionTranslationTestAccess::ForgetNoModelWarnings(manager);
    const std::string warning = "model passed was nullptr and no world model is available";
    traceResult_t r = Sweep(zkVec3(0, 0, 0), zkVec3(10, 0, 0), &box, nullptr);
    EXPECT_EQ(r.fraction, 1.0f);
    EXPECT_EQ(r.endpos, zkVec3(10, 0, 0));
    EXPECT_TRUE(DeveloperPrinted("^3WARNING: ^1zkCollisionModelManagerLocal::Translation: " + warning + "\n"));
    ClearOutput();
    r = Sweep(zkVec3(0, 0, 0), zkVec3(10, 0, 0), nullptr, nullptr);
    EXPECT_EQ(r.fraction, 1.0f);
    EXPECT_FALSE(DeveloperPrinted(warning));
    // Each operation warns once of its own.
    EXPECT_EQ(manager.PointContents(zkVec3(0, 0, 0), nullptr), 0);
    EXPECT_TRUE(DeveloperPrinted("^3WARNING: ^1zkCollisionModelManagerLocal::PointContents: " + warning + "\n"));
}

TEST_F(CollisionTranslation, AWrappingVisitStampResetsEveryMark) {
    LoadRoom();
    const traceResult_t before = Sweep(zkVec3(100, 100, 50), zkVec3(100, 100, -50), &box, nullptr);
    manager.SetCheckCountForTest(INT_MAX);
    const traceResult_t after = Sweep(zkVec3(100, 100, 50), zkVec3(100, 100, -50), &box, nullptr);
    EXPECT_EQ(manager.CheckCount(), 1);
    EXPECT_EQ(after.fraction, before.fraction);
    EXPECT_LT(after.fraction, 1.0f);
}

// Exact sweep of an axial box through separated axial boxes: slab entry
// along the movement, backed off by the contact epsilon along the entry axis.
float BruteForceFraction(const std::vector<zkBounds>& solids, const zkVec3& start, const zkVec3& dir, float half) {
    float best = 1.0f;
    for (const zkBounds& s : solids) {
        float enter = -1e30f;
        float leave = 1e30f;
        int enterAxis = -1;
        bool miss = false;
        for (int i = 0; i < 3 && !miss; i++) {
            const float lo = s.min[i] - half;
            const float hi = s.max[i] + half;
            if (dir[i] == 0.0f) {
                miss = start[i] <= lo || start[i] >= hi;
                continue;
            }
            float t0 = (lo - start[i]) / dir[i];
            float t1 = (hi - start[i]) / dir[i];
            if (t0 > t1) {
                std::swap(t0, t1);
            }
            if (t0 > enter) {
                enter = t0;
                enterAxis = i;
            }
            leave = std::min(leave, t1);
        }
        if (miss || enterAxis < 0 || enter >= leave || enter < 0.0f || enter > 1.0f) {
            continue;
        }
        best = std::min(best, std::max(0.0f, enter - 0.25f / std::fabs(dir[enterAxis])));
    }
    return best;
}

bool StartsTouching(const std::vector<zkBounds>& solids, const zkVec3& p, float half) {
    for (const zkBounds& s : solids) {
        bool inside = true;
        for (int i = 0; i < 3; i++) {
            inside = inside && p[i] > s.min[i] - half && p[i] < s.max[i] + half;
        }
        if (inside) {
            return true;
        }
    }
    return false;
}

TEST_F(CollisionTranslation, RandomBoxRoomsAgreeWithABruteForceSweep) {
    StartDecls();
    std::mt19937 rng(28);
    std::uniform_real_distribution<float> coord(-200.0f, 200.0f);
    std::uniform_real_distribution<float> extent(8.0f, 48.0f);
    for (int room = 0; room < 4; room++) {
        std::vector<zkBounds> solids;
        std::string brushes;
        // Boxes on a coarse grid of cells so no two touch.
        for (int cx = 0; cx < 4; cx++) {
            for (int cy = 0; cy < 4; cy++) {
                const zkVec3 c(-300.0f + cx * 200.0f, -300.0f + cy * 200.0f, coord(rng) * 0.25f);
                const zkVec3 e(std::floor(extent(rng)), std::floor(extent(rng)), std::floor(extent(rng)));
                solids.emplace_back(zkVec3(std::floor(c.x - e.x), std::floor(c.y - e.y), std::floor(c.z - e.z)),
                                    zkVec3(std::floor(c.x + e.x), std::floor(c.y + e.y), std::floor(c.z + e.z)));
                const zkBounds& b = solids.back();
                brushes += BoxBrush(b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z);
            }
        }
        map = ReadMap("room" + std::to_string(room), "Version 3\n" + Entity("\"classname\" \"worldspawn\"\n", brushes));
        manager.LoadMap(map.get(), false);
        const float half = 6.0f;
        const zkTraceModel small(zkBounds(zkVec3(-half, -half, -half), zkVec3(half, half, half)));
        int hits = 0;
        for (int q = 0; q < 200; q++) {
            const zkVec3 start(coord(rng) * 1.5f, coord(rng) * 1.5f, coord(rng) * 0.5f);
            if (StartsTouching(solids, start, half + 0.5f)) {
                continue;
            }
            const zkVec3 dir(coord(rng), coord(rng), coord(rng) * 0.25f);
            const float expected = BruteForceFraction(solids, start, dir, half);
            for (const zkTraceModel* trm : std::vector<const zkTraceModel*>{nullptr, &small}) {
                const float h = trm == nullptr ? 0.0f : half;
                const float want = trm == nullptr ? BruteForceFraction(solids, start, dir, 0.0f) : expected;
                const traceResult_t r = Sweep(start, start + dir, trm, nullptr);
                EXPECT_NEAR(r.fraction * dir.Length(), want * dir.Length(), 0.5f)
                    << "room " << room << " query " << q << " half " << h;
                // Where a sweep stops, the shape is never inside anything.
                EXPECT_EQ(manager.Contents(r.endpos, trm, Identity(), CONTENTS_SOLID, nullptr, zkVec3(0, 0, 0),
                                           Identity()),
                          0)
                    << "room " << room << " query " << q << " half " << h;
                hits += want < 1.0f ? 1 : 0;
            }
        }
        EXPECT_GT(hits, 20);
        manager.FreeMap();
    }
}

}  // namespace

namespace {

TEST(BoundsDistanceToPlane, NearestCornerOrZeroWhenStraddling) {
    const zkBounds b(zkVec3(-1, -2, -3), zkVec3(1, 2, 3));
    struct Case {
        zkPlane plane;
        float distance;
    };
    const Case cases[] = {
        {zkPlane(1, 0, 0, -5), -4.0f},  // x = 5: the box lies 4 behind
        {zkPlane(0, 1, 0, 10), 8.0f},   // y = -10: 8 in front
        {zkPlane(0, 0, 1, 0), 0.0f},    // straddles z = 0
        {zkPlane(0, 0, -1, 3), 0.0f},   // touches z = 3
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(b.DistanceToPlane(c.plane), c.distance);
    }
}

}  // namespace
