// Rotation sweeps against built maps: points and boxes turning into the
// floor, the pieces of large rotations, long arcs walked as several chords,
// and the rotation arithmetic.

#include <cmath>
#include <iterator>

#include "baselib/geometry/TraceModel.h"
#include "baselib/math/Angles.h"
#include "baselib/math/Rotation.h"
#include "collision/CollisionRotateMath.h"
#include "renderer/material/Material.h"
#include "tests/collision/CollisionFixture.h"

namespace {

constexpr double DEG = 180.0 / 3.14159265358979323846;

class CollisionRotation : public CollisionTest {
protected:
    void LoadRoom() {
        StartDecls();
        AddFile("maps/x.proc", FIXTURE_PROC);
        map = ReadMap("x", FixtureMap());
        manager.LoadMap(map.get(), false);
        ASSERT_EQ(manager.NumModels(), 2);
    }
    traceResult_t Turn(const zkVec3& start, const zkRotation& rotation, const zkTraceModel* trm,
                       zkCollisionModel* model = nullptr) {
        traceResult_t r;
        manager.Rotation(&r, start, rotation, trm, Identity(), CONTENTS_SOLID, model, zkVec3(0, 0, 0), Identity());
        return r;
    }
    std::unique_ptr<zkMapFile> map;
    zkTraceModel box{zkBounds(zkVec3(-8, -8, -8), zkVec3(8, 8, 8))};
};

// A point 10 units beside the axis, turning down to the floor: it stops
// 0.25 above it after asin(0.975) of the turn.
TEST_F(CollisionRotation, APointTurnsIntoTheFloorOneWayOnly) {
    LoadRoom();
    const double hit = std::asin(0.975) * DEG;
    const zkVec3 start(110, 0, 10);
    const traceResult_t a = Turn(start, zkRotation(zkVec3(100, 0, 10), zkVec3(0, 1, 0), 90), nullptr);
    const traceResult_t b = Turn(start, zkRotation(zkVec3(100, 0, 10), zkVec3(0, 1, 0), -90), nullptr);
    const traceResult_t& down = a.fraction < 1.0f ? a : b;
    const traceResult_t& up = a.fraction < 1.0f ? b : a;
    EXPECT_EQ(up.fraction, 1.0f);
    EXPECT_NEAR(down.fraction, hit / 90.0, 1e-3);
    EXPECT_EQ(down.c.type, CT_TRM_VERTEX);
    EXPECT_EQ(down.c.normal, zkVec3(0, 0, 1));
    EXPECT_NEAR(down.endpos.z, 0.25f, 1e-2f);
    EXPECT_NEAR(down.c.point.z, 0.25f, 1e-2f);
    // A point turns with the identity as its end orientation.
    EXPECT_EQ(down.endAxis[0], zkVec3(1, 0, 0));
}

TEST_F(CollisionRotation, ABoxTippingOverStopsOnItsCorner) {
    LoadRoom();
    const zkVec3 centre(100, 100, 10);
    const double corner = 8.0 * std::sqrt(2.0);
    const double hit = std::asin(9.75 / corner) * DEG - 45.0;
    for (float angle : {45.0f, -45.0f}) {
        const traceResult_t r = Turn(centre, zkRotation(centre, zkVec3(0, 1, 0), angle), &box);
        EXPECT_NEAR(r.fraction, hit / 45.0, 2e-3) << angle;
        EXPECT_LT(r.fraction, 1.0f);
        EXPECT_NEAR(r.c.normal.z, 1.0f, 1e-4f);
        EXPECT_NEAR(r.c.point.z, 0.25f, 2e-2f);
        // The end orientation is the start orientation turned.
        EXPECT_NEAR(std::fabs(r.endAxis[0].z), std::sin(hit / DEG), 1e-2);
    }
}

TEST_F(CollisionRotation, LargeRotationsAreSweptInPieces) {
    LoadRoom();
    // From the top of a 10-unit circle the point turns 90 + asin(0.975) degrees to the floor.
    const double hit = 90.0 + std::asin(0.975) * DEG;
    const zkVec3 top(100, 0, 20);
    struct Case {
        float angle;
        double fraction;
    };
    // Below 360 two halves; from 360 on one full turn of three pieces, divided by the caller's angle.
    const Case cases[] = {{200.0f, hit / 200.0}, {-200.0f, hit / 200.0}, {400.0f, hit / 400.0}, {-720.0f, hit / 720.0}};
    for (const Case& c : cases) {
        const traceResult_t r = Turn(top, zkRotation(zkVec3(100, 0, 10), zkVec3(0, 1, 0), c.angle), nullptr);
        EXPECT_NEAR(r.fraction, c.fraction, 1e-3) << c.angle;
    }
    // A full turn in free space ends where it started.
    const traceResult_t free = Turn(zkVec3(0, 0, 64), zkRotation(zkVec3(0, 0, 60), zkVec3(0, 1, 0), 720), nullptr);
    EXPECT_EQ(free.fraction, 1.0f);
    EXPECT_NEAR((free.endpos - zkVec3(0, 0, 64)).Length(), 0.0f, 1e-3f);
}

TEST_F(CollisionRotation, ALongArcCannotPassThroughAWallBesideItsChord) {
    StartDecls();
    // Walls at the middle of the arc of radius 1000 turned by 30 degrees on
    // either side; the straight chord passes 17 units inside them.
    // Posts clear of the arc on both sides make the tree split along x.
    std::string brushes = BoxBrush(950, 250, -16, 980, 270, 16) + BoxBrush(950, -270, -16, 980, -250, 16);
    for (int y = -300; y <= 300; y += 60) {
        brushes += BoxBrush(1020, y, -16, 1030, y + 10, 16) + BoxBrush(850, y, -16, 860, y + 10, 16);
    }
    map = ReadMap("arc", "Version 3\n" + Entity("\"classname\" \"worldspawn\"\n", brushes));
    manager.LoadMap(map.get(), false);
    for (float angle : {30.0f, -30.0f}) {
        const traceResult_t r = Turn(zkVec3(1000, 0, 0), zkRotation(zkVec3(0, 0, 0), zkVec3(0, 0, 1), angle), nullptr);
        EXPECT_LT(r.fraction, 1.0f) << angle;
        EXPECT_GT(r.fraction, 0.4f) << angle;
    }
}

// A door (a slab hinged on the z axis) swinging into a short post that only
// its broad face can meet: the post's corners against the door's face. The
// door stops at the same angle whether the turn is swept in one piece or,
// from 180 degrees on, in two; in the second piece the face must be turned
// to where that piece starts, or the door passes through the post.
TEST_F(CollisionRotation, ADoorStopsAtAPostInEveryPieceOfItsTurn) {
    StartDecls();
    // Posts at +150 and -150 degrees, 32 units out, within the door's height.
    std::string posts;
    for (float degrees : {150.0f, -150.0f}) {
        const float x = 32.0f * static_cast<float>(std::cos(degrees / DEG));
        const float y = 32.0f * static_cast<float>(std::sin(degrees / DEG));
        posts += BoxBrush(x - 2, y - 2, 24, x + 2, y + 2, 40);
    }
    map = ReadMap("door", "Version 3\n" + Entity("\"classname\" \"worldspawn\"\n", posts));
    manager.LoadMap(map.get(), false);
    const zkTraceModel door(zkBounds(zkVec3(0, -1, 0), zkVec3(64, 1, 64)));
    // One piece; two halves with the post in the second; a full turn of three thirds.
    const float angles[] = {170.0f, 200.0f, 280.0f, 400.0f};
    for (float sign : {1.0f, -1.0f}) {
        double first = 0.0;
        for (float angle : angles) {
            const traceResult_t r = Turn(zkVec3(0, 0, 0), zkRotation(zkVec3(0, 0, 0), zkVec3(0, 0, 1), sign * angle),
                                         &door);
            ASSERT_LT(r.fraction, 1.0f) << sign * angle;
            const double stop = r.fraction * angle;
            if (angle == angles[0]) {
                first = stop;
                EXPECT_GT(stop, 130.0);
                EXPECT_LT(stop, 150.0);
            }
            EXPECT_NEAR(stop, first, 0.5) << sign * angle;
        }
    }
}

// A thin bar, slanted against the axis it turns about, meets a tall thin
// post only edge to edge. The bar's infinite edge lines cross the post's
// twice during the turn; turning one way the first crossing lies beyond
// the bar's end and only the second is the contact. Either way the bar
// stops at the post, and where it stops it holds nothing solid.
TEST_F(CollisionRotation, ABarStopsAtAPostAtTheSecondCrossingOfTheirEdgeLines) {
    StartDecls();
    std::string posts;
    for (float side : {1.0f, -1.0f}) {
        posts += BoxBrush(-0.25f, side * 11.18f - 0.25f, -64, 0.25f, side * 11.18f + 0.25f, 64);
    }
    map = ReadMap("bar", "Version 3\n" + Entity("\"classname\" \"worldspawn\"\n", posts));
    manager.LoadMap(map.get(), false);
    // The bar runs from (10, 2, -3) to (10, 10, 5): from the axis 10.2 out to 14.1.
    const zkVec3 centre(10.1f, 6.0f, 1.0f);
    const zkVec3 corners[] = {zkVec3(10.0f, 2.0f, -3.0f), zkVec3(10.0f, 10.0f, 5.0f), zkVec3(10.2f, 10.0f, 5.0f),
                              zkVec3(10.2f, 2.0f, -3.0f)};
    zkVec3 points[4];
    for (int i = 0; i < 4; i++) {
        points[i] = corners[i] - centre;
    }
    zkTraceModel bar;
    bar.SetupPolygon(points, 4);
    for (float angle : {150.0f, -150.0f, 200.0f, -200.0f}) {
        const traceResult_t r =
            Turn(centre, zkRotation(zkVec3(0, 0, 0), zkVec3(0, 0, 1), angle), &bar);
        ASSERT_LT(r.fraction, 1.0f) << angle;
        EXPECT_EQ(r.c.type, CT_EDGE) << angle;
        EXPECT_EQ(manager.Contents(r.endpos, &bar, r.endAxis, CONTENTS_SOLID, nullptr, zkVec3(0, 0, 0), Identity()), 0)
            << angle;
    }
}

// A box turning about axes beside it, past a post, each turn one that
// once passed into the post: grazing a face (the contact point found
// a quarter unit off the face, where the tangent of the arc misses the
// face), meeting an edge the post's other face shares, or crossing an edge
// where the motion's tangent misses it. Each stops at the post, and where
// it stops the box is no deeper in the post than the contact epsilon.
TEST_F(CollisionRotation, ABoxTurningPastAPostStopsAtIt) {
    StartDecls();
    map = ReadMap("post", "Version 3\n" + Entity("\"classname\" \"worldspawn\"\n", BoxBrush(-4, -4, -64, 4, 4, 64)));
    manager.LoadMap(map.get(), false);
    const zkTraceModel block(zkBounds(zkVec3(-6, -2, -8), zkVec3(6, 2, 8)));
    const zkTraceModel core(zkBounds(zkVec3(-5.5f, -1.5f, -7.5f), zkVec3(5.5f, 1.5f, 7.5f)));
    const struct {
        zkVec3 start, origin, axis;
        float angle;
    } cases[] = {
        {zkVec3(-10.0880604f, 2.6017952f, -9.69582748f), zkVec3(-3.87769985f, -2.39294243f, -9.23206806f),
         zkVec3(0.617909729f, 0.226493746f, -0.752919793f), 94.7191162f},
        {zkVec3(10.0345535f, 7.20708084f, -3.67019081f), zkVec3(13.8197489f, 5.4787035f, -2.62204456f),
         zkVec3(-0.664091825f, -0.611052513f, 0.430809587f), -65.244545f},
        {zkVec3(6.66825867f, 12.3487473f, -9.79315758f), zkVec3(11.8530016f, 10.8651552f, -4.39946938f),
         zkVec3(-0.385112613f, -0.6540398f, -0.651091695f), 60.2142639f},
        {zkVec3(-23.9466591f, 5.59476471f, 8.19184303f), zkVec3(-16.4088764f, 13.577528f, 2.87857246f),
         zkVec3(-0.451229215f, -0.249122664f, -0.856930614f), 119.095581f},
        {zkVec3(-3.83338737f, -7.86527443f, -8.17610931f), zkVec3(2.35014153f, -0.79661274f, -10.6508303f),
         zkVec3(0.5912866f, -0.654270172f, 0.47149837f), -95.9145966f},
        {zkVec3(-6.37374496f, -6.06535721f, -4.60301161f), zkVec3(0.575285912f, -1.76148987f, -12.1791954f),
         zkVec3(-0.726871967f, -0.518124998f, -0.450781226f), 164.195618f},
        {zkVec3(-4.86569595f, 10.9232635f, 1.33914185f), zkVec3(-12.7620354f, 12.3857441f, -1.61052036f),
         zkVec3(-0.869757593f, 0.40380457f, 0.283661097f), -139.695358f},
        {zkVec3(9.49681854f, 7.80607605f, -9.16493416f), zkVec3(9.60611725f, 3.7865963f, -12.4162035f),
         zkVec3(0.825821698f, 0.398665577f, 0.398853719f), -167.272461f},
        {zkVec3(10.8954353f, -5.86599159f, -5.49636126f), zkVec3(7.32509327f, -11.7363625f, -9.72840691f),
         zkVec3(-0.27284801f, 0.95684731f, 0.0999860838f), 156.703644f},
        {zkVec3(-10.2434521f, 6.66661072f, 5.33769226f), zkVec3(-4.98922539f, 0.520722389f, -1.81278324f),
         zkVec3(0.310455739f, -0.731355488f, -0.607236743f), 162.85144f},
        {zkVec3(-8.99923325f, 9.15318298f, -3.11655426f), zkVec3(-5.75615025f, 1.4003706f, -3.14924812f),
         zkVec3(-0.533195496f, 0.668842614f, -0.518027246f), -145.293365f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start.ToString(3));
        ASSERT_EQ(manager.Contents(c.start, &block, Identity(), CONTENTS_SOLID, nullptr, zkVec3(0, 0, 0), Identity()),
                  0);
        const traceResult_t r = Turn(c.start, zkRotation(c.origin, c.axis, c.angle), &block);
        EXPECT_LT(r.fraction, 1.0f);
        EXPECT_EQ(manager.Contents(r.endpos, &core, r.endAxis, CONTENTS_SOLID, nullptr, zkVec3(0, 0, 0), Identity()),
                  0);
    }
}

// Turns of a box (or a point) past the posts of a map, each one that once
// slipped into a post.
struct postTurn_t {
    bool point;
    zkVec3 start, origin, axis;
    float angle;
};

class CollisionPostTurns : public CollisionRotation {
protected:
    // Each turn stops at a post, and nowhere along the turn it makes does the
    // shape reach deeper into a post than the contact epsilon.
    void ExpectNoTurnIntoThePosts(const std::string& brushes, const postTurn_t* turns, int count) {
        StartDecls();
        map = ReadMap("posts", "Version 3\n" + Entity("\"classname\" \"worldspawn\"\n", brushes));
        manager.LoadMap(map.get(), false);
        const zkTraceModel block(zkBounds(zkVec3(-6, -2, -8), zkVec3(6, 2, 8)));
        const zkTraceModel core(zkBounds(zkVec3(-5.5f, -1.5f, -7.5f), zkVec3(5.5f, 1.5f, 7.5f)));
        constexpr int STEPS = 40;
        for (int i = 0; i < count; i++) {
            const postTurn_t& c = turns[i];
            SCOPED_TRACE(c.angle);
            const auto inPost = [&](const zkVec3& at, const zkMat3& axis) {
                return c.point ? manager.PointContents(at, nullptr) != 0
                               : manager.Contents(at, &core, axis, CONTENTS_SOLID, nullptr, zkVec3(0, 0, 0),
                                                  Identity()) != 0;
            };
            ASSERT_FALSE(inPost(c.start, Identity()));
            const traceResult_t r = Turn(c.start, zkRotation(c.origin, c.axis, c.angle), c.point ? nullptr : &block);
            EXPECT_LT(r.fraction, 1.0f);
            int firstInPost = 0;
            for (int k = 1; k <= STEPS && firstInPost == 0; k++) {
                const zkRotation turned(c.origin, c.axis, r.fraction * c.angle * k / STEPS);
                if (inPost(c.origin + (c.start - c.origin) * turned.ToMat3(), turned.ToMat3())) {
                    firstInPost = k;
                }
            }
            EXPECT_EQ(firstInPost, 0) << "in a post from step " << firstInPost << " of " << STEPS;
        }
    }
};

// Past a tall post's corner: a box corner turning in through a face just
// inside its edge (the contact a quarter unit off the face lies beside it),
// a corner behind the face's plane at the start swinging round in front of
// the face and into it, a box edge sliding past the post's edge along one
// of its faces (the quarter-unit copy of the post's edge is met beside the
// box edge), and points turning in near an edge or starting within the
// quarter unit.
TEST_F(CollisionPostTurns, NothingTurnsIntoATallPostPastItsCorner) {
    const postTurn_t turns[] = {
        {false, zkVec3(16.1147442f, -12.1299152f, 22.395771f), zkVec3(15.0552692f, -6.35658455f, 25.4765301f),
         zkVec3(-0.360443234f, -0.787663758f, 0.499666423f), 136.941971f},
        {false, zkVec3(6.69394112f, -13.8228979f, -1.67469978f), zkVec3(5.78722572f, -8.87862015f, -2.85229802f),
         zkVec3(-0.837377429f, 0.361879319f, -0.40968585f), 147.734024f},
        {false, zkVec3(10.241622f, -10.3246002f, -6.13684082f), zkVec3(10.8122387f, -7.74838495f, -6.50552416f),
         zkVec3(-0.221914902f, -0.204631165f, -0.953351974f), -45.3809547f},
        {false, zkVec3(-16.7388535f, 8.27591705f, 16.5294552f), zkVec3(-12.6578312f, 12.5502043f, 6.59794807f),
         zkVec3(-0.455620855f, -0.123733573f, -0.88153255f), 152.630188f},
        {true, zkVec3(-13.8508911f, -10.7240381f, 1.40630305f), zkVec3(-9.63901901f, -4.22562027f, 5.11419582f),
         zkVec3(-0.552369893f, 0.55026406f, -0.626176476f), 165.722504f},
        {true, zkVec3(0.813502073f, -4.02914572f, -7.49641371f), zkVec3(8.94788074f, -4.48504639f, -4.5798378f),
         zkVec3(0.943174958f, -0.209682584f, 0.257787198f), -57.7747765f},
    };
    ExpectNoTurnIntoThePosts(BoxBrush(-4, -4, -64, 4, 4, 64) + BoxBrush(-64, -64, -80, 64, 64, -70), turns,
                             static_cast<int>(std::size(turns)));
}

// Past short posts whose corners the box can reach: the box turns about an
// axis through itself, and a post corner behind the plane of one of its
// faces at the start, clear of the box, comes round in front of that face
// and into it.
TEST_F(CollisionPostTurns, NoShortPostsCornerTurnsIntoABoxSwingingRoundIt) {
    const postTurn_t turns[] = {
        {false, zkVec3(15.3796587f, -5.5798502f, 9.10477638f), zkVec3(8.79271221f, -9.97348404f, 5.36334276f),
         zkVec3(-0.591978908f, -0.520422518f, 0.615403473f), -133.507858f},
        {false, zkVec3(11.1673088f, -14.1356859f, -10.3963461f), zkVec3(5.66691494f, -14.5287657f, -17.939558f),
         zkVec3(-0.650122821f, -0.74286747f, 0.159650177f), -161.393875f},
    };
    ExpectNoTurnIntoThePosts(BoxBrush(-4, -4, -3, 4, 4, 3) + BoxBrush(10, -20, -2, 14, -16, 30), turns,
                             static_cast<int>(std::size(turns)));
}

// Shapes turning about an axis through themselves onto a one-sided floor
// whose plane passes through them: the floor lies beside the shape at the
// start, behind the axis, yet the turn carries the shape onto its face. A
// tall post tipping over lands on it with its upper end; a long arm swung
// up and over comes down on it edge first, its far end having risen
// through the floor's plane outside the floor.
TEST_F(CollisionRotation, AShapeTurningAboutAnAxisThroughItselfLandsOnAFloorItsAxisIsBelow) {
    StartDecls();
    map = ReadMap("ledge", "Version 3\n" + Entity("\"classname\" \"worldspawn\"\n", FlatPatch(32, 0)));
    manager.LoadMap(map.get(), false);
    // The floor faces up: a point dropped onto it stops above it.
    traceResult_t drop;
    manager.Translation(&drop, zkVec3(0, 0, 16), zkVec3(0, 0, -16), nullptr, Identity(), CONTENTS_SOLID, nullptr,
                        zkVec3(0, 0, 0), Identity());
    ASSERT_LT(drop.fraction, 1.0f);
    ASSERT_EQ(drop.c.normal, zkVec3(0, 0, 1));

    // The post stands 5 units below the floor's plane, 30 units beside it,
    // and reaches 35 units above; its axis line meets the floor's edge after
    // atan(6) degrees of the turn.
    const zkTraceModel post(zkBounds(zkVec3(-1, -1, -40), zkVec3(1, 1, 40)));
    const zkVec3 postCentre(-62, 0, -5);
    const double postStop = std::atan(6.0) * DEG;
    // (A negative turn about y carries +z towards +x.)
    // The arm lies along -x from its axis, 5 units below the plane; turning
    // about y it rises through the plane at x = -40, far outside the floor,
    // and comes down on the floor's near edge at x = -32 after
    // 180 - atan(5 / 32) degrees.
    const zkTraceModel arm(zkBounds(zkVec3(-40, -1, -1), zkVec3(1, 1, 1)));
    const zkVec3 armCentre(-64, 0, -5);
    const double armStop = 180.0 - std::atan(5.0 / 32.0) * DEG;
    const struct {
        const zkTraceModel* trm;
        zkVec3 centre;
        float angle;
        double stop;
    } cases[] = {{&post, postCentre, -90.0f, postStop}, {&arm, armCentre, -175.0f, armStop}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        ASSERT_EQ(manager.Contents(c.centre, c.trm, Identity(), CONTENTS_SOLID, nullptr, zkVec3(0, 0, 0), Identity()),
                  0);
        const traceResult_t r = Turn(c.centre, zkRotation(c.centre, zkVec3(0, 1, 0), c.angle), c.trm);
        EXPECT_LT(r.fraction, 1.0f);
        const double stop = r.fraction * std::fabs(c.angle);
        EXPECT_LT(stop, c.stop);
        // The shapes' faces lie a unit off their axis lines and stop a
        // quarter unit short: a few degrees sooner.
        EXPECT_GT(stop, c.stop - 4.0);
    }
}

TEST_F(CollisionRotation, NoAngleIsAPositionTestAndNoModelMovesFreely) {
    LoadRoom();
    const traceResult_t inside = Turn(zkVec3(100, 100, 7), zkRotation(zkVec3(0, 0, 0), zkVec3(0, 0, 1), 0), &box);
    EXPECT_EQ(inside.fraction, 0.0f);
    EXPECT_EQ(inside.c.contents, CONTENTS_SOLID);
    manager.FreeMap();
    const traceResult_t none = Turn(zkVec3(1, 2, 3), zkRotation(zkVec3(0, 0, 0), zkVec3(0, 0, 1), 90), &box);
    EXPECT_EQ(none.fraction, 1.0f);
    EXPECT_EQ(none.endpos, zkVec3(1, 2, 3));
}

TEST(RotationMath, HalfTangentTurnsMatchTheRotationMatrix) {
    const zkVec3 o(1, 2, 3);
    const zkVec3 a(0, 0, 1);
    const zkVec3 x(11, 2, 5);
    for (float degrees : {30.0f, -75.0f, 120.0f}) {
        const float t = static_cast<float>(std::tan(degrees / 2.0 / DEG));
        const zkVec3 viaTan = TurnByHalfTangent(x, t, o, a);
        const zkVec3 viaMatrix = TurnByAngle(x, o, a, degrees);
        EXPECT_NEAR((viaTan - viaMatrix).Length(), 0.0f, 1e-3f) << degrees;
    }
}

TEST(RotationMath, ArcBoundsReachTheExtremeTheArcPasses) {
    // A quarter arc from +x to the far side of y about z through the origin.
    const zkVec3 o(0, 0, 0);
    const zkVec3 a(0, 0, 1);
    const zkVec3 p(10, 0, 0);
    const zkVec3 q = TurnByAngle(p, o, a, 60.0f);
    const zkVec3 r = TurnByAngle(p, o, a, -60.0f);
    // An arc across the +x extreme reaches it although neither end does.
    const zkBounds b = ArcBounds(o, a, q, r);
    EXPECT_NEAR(b.max.x, 11.0f, 1e-4f);
    EXPECT_NEAR(b.min.x, 5.0f - 1.0f, 1e-3f);
    // An arc not crossing an extreme spans its ends.
    const zkBounds c = ArcBounds(o, a, p, q);
    EXPECT_NEAR(c.max.x, 11.0f, 1e-4f);
    EXPECT_NEAR(c.min.y, std::min(p.y, q.y) - 1.0f, 1e-4f);
    EXPECT_NEAR(c.max.y, std::max(p.y, q.y) + 1.0f, 1e-4f);
}

TEST(RotationMath, TheCrossingSolverTakesOnlyRootsBelowTheLimit) {
    float t = 0.0f;
    // K - B = 0 and A = 0: nothing ever crosses.
    EXPECT_FALSE(SolveCrossing(1.0, 1.0, 0.0, 30.0f, 0.0f, 1.0f, t));
    // K - B = 0: the one root -(K + B) / 2A.
    ASSERT_TRUE(SolveCrossing(-0.5, -0.5, 2.0, 30.0f, 0.0f, 1.0f, t));
    EXPECT_FLOAT_EQ(t, 0.25f);
    // A root exactly at the limit is not taken: the limit itself comes back.
    ASSERT_TRUE(SolveCrossing(-0.5, -0.5, 2.0, 30.0f, 0.0f, 0.25f, t));
    EXPECT_FLOAT_EQ(t, 0.25f);
    ASSERT_TRUE(SolveCrossing(-0.5, -0.5, 2.0, 30.0f, 0.0f, 0.2f, t));
    EXPECT_FLOAT_EQ(t, 0.2f);
    // A negative angle negates the roots before choosing and the result after.
    ASSERT_TRUE(SolveCrossing(-0.5, -0.5, -2.0, -30.0f, 0.0f, 1.0f, t));
    EXPECT_FLOAT_EQ(t, -0.25f);
}

}  // namespace
// A box standing a quarter unit over a plate, reaching past the plate's
// edge, turns about its own vertical axis: its bottom edges and the plate's
// top edges lie square with the axis, a quarter unit apart along it, and no
// turn brings them nearer. Some of the turns are those of a player kept
// upright on a turning plate (both turned a little about the vertical).
TEST_F(CollisionRotation, ABoxOverAPlatesEdgeTurnsFreelyAboutItsUprightAxis) {
    StartDecls();
    map = ReadMap("plate", "Version 3\n" + Entity("\"classname\" \"worldspawn\"\n", BoxBrush(-48, -48, 0, 48, 48, 8)));
    manager.LoadMap(map.get(), false);
    const zkTraceModel player(zkBounds(zkVec3(-16, -16, 0), zkVec3(16, 16, 74)));
    // The turn about the vertical through a facing, seen from above.
    const auto facing = [](float x, float y) {
        zkMat3 m;
        m[0] = zkVec3(x, y, 0);
        m[1] = zkVec3(-y, x, 0);
        m[2] = zkVec3(0, 0, 1);
        return m;
    };
    const struct {
        zkVec3 start;
        zkMat3 boxAxis, plateAxis;
        float angle;
    } cases[] = {
        {zkVec3(135.996857f, 96.5017548f, 8.25f), facing(0.999921322f, 0.0125438645f),
         facing(0.990463674f, 0.137774274f), -0.718729317f},
        {zkVec3(136, 96, 8.25f), facing(1, 0), facing(1, 0), 0.72f},
        {zkVec3(136, 96, 8.25f), facing(1, 0), facing(1, 0), -0.72f},
        {zkVec3(136, 96, 8.25f), facing(1, 0), facing(1, 0), 20.0f},
        {zkVec3(96, 56, 8.25f), facing(0.984807753f, 0.173648178f), facing(1, 0), -10.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start.ToString(2));
        SCOPED_TRACE(c.angle);
        traceResult_t r;
        manager.Rotation(&r, c.start, zkRotation(c.start, zkVec3(0, 0, -1), c.angle), &player, c.boxAxis,
                         CONTENTS_SOLID, nullptr, zkVec3(96, 96, 0), c.plateAxis);
        EXPECT_EQ(r.fraction, 1.0f) << "contact type " << r.c.type << " at " << r.c.point.ToString(2);
    }
}
// A box resting on a plate a hair under the quarter unit above it, as a
// body settled on a floor may, turns about its own vertical axis: wholly on
// the plate or reaching past its edge, its bottom corners keep their height
// over the plate's top at every turn. Turning into a post on the plate, it
// still stops at the post.
TEST_F(CollisionRotation, ABoxRestingWithinTheQuarterUnitOfAPlateTurnsOnItUntilItMeetsAPost) {
    StartDecls();
    map = ReadMap("plate", "Version 3\n" + Entity("\"classname\" \"worldspawn\"\n",
                                                  BoxBrush(-48, -48, 0, 48, 48, 8) + BoxBrush(18, -4, 8, 26, 4, 40)));
    manager.LoadMap(map.get(), false);
    const zkTraceModel player(zkBounds(zkVec3(-16, -16, 0), zkVec3(16, 16, 74)));
    for (float height : {8.25f, 8.2499f, 8.24f}) {
        SCOPED_TRACE(height);
        const struct {
            zkVec3 start;
            float angle;
            bool free;
        } cases[] = {
            {zkVec3(-24, 24, height), 20.0f, true},
            {zkVec3(0, -40, height), -20.0f, true},
            {zkVec3(0, 0, height), 45.0f, false},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.start.ToString(0));
            traceResult_t r;
            manager.Rotation(&r, c.start, zkRotation(c.start, zkVec3(0, 0, 1), c.angle), &player, Identity(),
                             CONTENTS_SOLID, nullptr, zkVec3(0, 0, 0), Identity());
            if (c.free) {
                EXPECT_EQ(r.fraction, 1.0f) << "contact type " << r.c.type << " at " << r.c.point.ToString(2);
            } else {
                EXPECT_GT(r.fraction, 0.0f);
                EXPECT_LT(r.fraction, 1.0f);
                EXPECT_GT(r.c.point.x, 17.5f) << "at the post";
            }
        }
    }
}
