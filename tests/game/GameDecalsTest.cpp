// Decals and blood splats: the cvar gates (which also spare the random
// generator), the polynomial sine and cosine, the winding's corners and
// texture coordinates, the projection origin and the debug drawing.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "baselib/geometry/Winding.h"
#include "collision/CollisionModel.h"
#include "game/GameCVars.h"
#include "game/physics/clip/ClipModel.h"
#include "tests/game/GameTestFixture.h"
#include "tests/game/support/GameFakes.h"

namespace {

// A render world that keeps the decals projected and the debug windings drawn.
class DecalRenderWorld : public FakeRenderWorld {
public:
    // One projected decal. A point holds its position in the first three components and its
    // texture coordinates in the last two.
    struct Decal {
        std::vector<zkVec5> points;
        zkVec3 projectionOrigin;
        bool parallel;
        float fadeDepth;
        int startTime;
    };
    std::vector<Decal> decals;
    std::vector<std::string> debug;

    void ProjectDecalOntoWorld(const zkFixedWinding& winding, const zkVec3& projectionOrigin, bool parallel,
                               float fadeDepth, const zkMaterial*, int startTime) override {
        // The winding belongs to the caller, so its points are copied out, from p up to numPoints.
        // The material is not recorded.
        decals.push_back({std::vector<zkVec5>(winding.p, winding.p + winding.numPoints), projectionOrigin, parallel,
                          fadeDepth, startTime});
    }
    void DebugWinding(const zkVec4& colour, const zkWinding& winding, const zkVec3&, const zkMat3&, const int lifetime,
                      const bool depthTest) override {
        debug.push_back("winding " + std::to_string(winding.numPoints) + " " + Colour(colour) + " " +
                        std::to_string(lifetime) + " " + std::to_string(depthTest));
    }
    void DebugArrow(const zkVec4& colour, const zkVec3&, const zkVec3&, int size, const int lifetime) override {
        debug.push_back("arrow " + Colour(colour) + " " + std::to_string(size) + " " + std::to_string(lifetime));
    }

private:
    static std::string Colour(const zkVec4& c) {
        // The casts cut each component to a whole number and alpha is left out, so yellow (1, 1,
        // 0) becomes 110.
        return std::to_string(static_cast<int>(c.x)) + std::to_string(static_cast<int>(c.y)) +
               std::to_string(static_cast<int>(c.z));
    }
};

class GameDecals : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // The game reaches its render world through a global, which is pointed at this fixture's
        // recorder for the length of the test.
        gameRenderWorld = &world;
        // Splats trace through the clip world, whose world model is empty here.
        collisionModelManager = &collision;
    }
    void TearDown() override {
        collisionModelManager = nullptr;
        gameRenderWorld = nullptr;
        // The trace model cache is cleared through the class and not through an object, so its
        // entries would otherwise outlast this test.
        zkClipModel::ClearTraceModelCache();
        GameTest::TearDown();
    }
    DecalRenderWorld world;
    FakeCollisionModelManager collision;
};

TEST_F(GameDecals, SwitchedOffDecalsAndSplatsDrawNoRandomNumber) {
    ScopedCVarValue decals(g_decals, 0);
    gameLocal.random = 77u;
    // The angle of 0 matters: with decals on it asks for a random turn, so an unchanged seed shows
    // that the cvar is tested before the generator is used.
    gameLocal.ProjectDecal(zkVec3(0, 0, 0), zkVec3(0, 0, -1), 8.0f, false, 16.0f, "textures/decals/hole", 0.0f);
    EXPECT_TRUE(world.decals.empty());
    EXPECT_EQ(gameLocal.random, 77u);

    ScopedCVarValue blood(g_bloodEffects, 0);
    // Decals are switched on again so that the blood cvar alone can stop the splat. The scoped
    // values are undone in reverse order, which brings back the first one last.
    ScopedCVarValue decalsOn(g_decals, 1);
    gameLocal.BloodSplat(zkVec3(0, 0, 0), zkVec3(0, 0, -1), 16.0f, "textures/decals/blood");
    EXPECT_TRUE(world.decals.empty());
    EXPECT_EQ(gameLocal.random, 77u);
}

TEST_F(GameDecals, PolynomialSineAndCosineFollowTheLibraryAcrossTheCircle) {
    // The steps cover -7.2 to 14.4 radians, more than one turn below zero and more than two above,
    // so the reduction to a single turn is tested on both sides.
    for (int step = -720; step <= 1440; step++) {
        const float angle = static_cast<float>(step) * 0.01f;
        float sine = 0.0f;
        float cosine = 0.0f;
        zkGameLocal::DecalSinCos(angle, sine, cosine);
        // The library gets the already rounded float angle, so both sides work on the same input
        // and the tolerance covers the polynomial alone. The assertion stops at the first bad
        // angle instead of reporting thousands.
        ASSERT_NEAR(sine, std::sin(static_cast<double>(angle)), 1e-6) << angle;
        ASSERT_NEAR(cosine, std::cos(static_cast<double>(angle)), 1e-6) << angle;
    }
}

TEST_F(GameDecals, TheWindingHasItsCornersTextureCoordinatesAndProjection) {
    ScopedCVarValue decals(g_decals, 1);
    gameLocal.time = 480;
    gameLocal.random = 5u;
    // A straight-down decal uses (1, 0, 0) as its first axis; 2 pi is reduced to 0 after the zero test.
    gameLocal.ProjectDecal(zkVec3(10, 20, 30), zkVec3(0, 0, -3), 4.0f, true, 8.0f, "textures/decals/hole",
                           6.28318530717958647692f);
    EXPECT_EQ(gameLocal.random, 5u) << "a non-zero angle draws nothing";
    ASSERT_EQ(world.decals.size(), 1u);
    const DecalRenderWorld::Decal& decal = world.decals[0];
    // The direction's length of 3 has no effect, so it is normalised: a parallel decal starts the
    // depth of 4 behind the origin, z = 30 + 4 = 34, and the winding lies 4 ahead, at z = 26.
    EXPECT_EQ(decal.projectionOrigin, zkVec3(10, 20, 34));
    EXPECT_TRUE(decal.parallel);
    // The fade depth is half the depth: 4 / 2 = 2.
    EXPECT_EQ(decal.fadeDepth, 2.0f);
    EXPECT_EQ(decal.startTime, 480);
    // L = (1, 0, 0), D = L x d = (0, 1, 0); A = L, B = -D; corners centre + (A a + B b) * 4.
    const zkVec5 expected[4] = {zkVec5(14, 16, 26, 1, 1), zkVec5(6, 16, 26, 0, 1), zkVec5(6, 24, 26, 0, 0),
                                zkVec5(14, 24, 26, 1, 0)};
    // An assertion, because the loop below indexes four points.
    ASSERT_EQ(decal.points.size(), 4u);
    for (int i = 0; i < 4; i++) {
        for (int k = 0; k < 5; k++) {
            EXPECT_NEAR(decal.points[i][k], expected[i][k], 1e-4f) << i << " " << k;
        }
    }
}

TEST_F(GameDecals, AZeroAngleDrawsARandomTurnAndDebugDrawingShowsTheProjection) {
    ScopedCVarValue decals(g_decals, 1);
    ScopedCVarValue debug(g_debugProjections, 1);
    gameLocal.random = 9u;
    gameLocal.ProjectDecal(zkVec3(0, 0, 0), zkVec3(1, 0, 0), 2.0f, false, 2.0f, "textures/decals/hole", 0.0f);
    // One step of the generator from seed 9 gives 621622. Its low 15 bits are 31798, so the turn
    // is 31798 / 32768 of a circle, about 6.097 radians.
    unsigned int seed = 9u * 69069u + 1u;
    EXPECT_EQ(gameLocal.random, seed);
    const float angle = 6.28318530717958647692f * static_cast<float>(seed & 0x7FFF) / 32768.0f;
    ASSERT_EQ(world.decals.size(), 1u);
    // d = (1, 0, 0): L = (0, 1, 0), D = L x d = (0, 0, -1); corner 1 = centre + A + B.
    const zkVec3 left(0, 1, 0);
    const zkVec3 down(0, 0, -1);
    // At angle 0 these reduce to A = L and B = -D, the axes of the unturned decal in the test
    // above.
    const zkVec3 axisA = left * std::cos(angle) - down * std::sin(angle);
    const zkVec3 axisB = -(left * std::sin(angle) + down * std::cos(angle));
    // The centre lies the depth of 2 along d. Half the size of 2 is 1, so the axes need no factor.
    const zkVec3 corner = zkVec3(2, 0, 0) + axisA + axisB;
    const zkVec5& point = world.decals[0].points[0];
    EXPECT_TRUE(zkVec3(point.x, point.y, point.z).Compare(corner, 1e-4f));
    EXPECT_EQ(world.decals[0].projectionOrigin, zkVec3(0, 0, 0)) << "not parallel: projected from the origin";
    // A four-point yellow winding drawn without depth test and a yellow arrow of size 5, both with
    // a lifetime of 3000.
    EXPECT_EQ(world.debug, (std::vector<std::string>{"winding 4 110 3000 0", "arrow 110 5 3000"}));
}

TEST_F(GameDecals, ASplatThatHitsNothingLandsAtItsFullReachWithARandomSize) {
    ScopedCVarValue decals(g_decals, 1);
    ScopedCVarValue blood(g_bloodEffects, 1);
    gameLocal.random = 3u;
    unsigned int seed = 3u * 69069u + 1u;
    // The size lies between half the requested 16 and the full 16. Seed 3 steps to 207208, whose
    // low 15 bits are 10600, so it is 8 + 8 * 10600 / 32768, about 10.59. It must come from the
    // first draw.
    const float size = 8.0f + 8.0f * static_cast<float>(seed & 0x7FFF) / 32768.0f;
    gameLocal.BloodSplat(zkVec3(0, 0, 100), zkVec3(0, 0, -1), 16.0f, "textures/decals/blood");
    ASSERT_EQ(world.decals.size(), 1u);
    const DecalRenderWorld::Decal& decal = world.decals[0];
    EXPECT_TRUE(decal.parallel);
    // The splat's depth is twice its size and the fade is half the depth, which leaves the size
    // itself.
    EXPECT_FLOAT_EQ(decal.fadeDepth, size);
    // Projected from the trace end (36 up) backed off by the depth 2 * size.
    EXPECT_TRUE(decal.projectionOrigin.Compare(zkVec3(0, 0, 36.0f + 2.0f * size), 1e-4f));
    const zkVec5& a = decal.points[0];
    const zkVec5& b = decal.points[1];
    // Corners 0 and 1 differ in the sign of A alone, so their distance is a full side whatever the
    // random turn was.
    EXPECT_NEAR((zkVec3(a.x, a.y, a.z) - zkVec3(b.x, b.y, b.z)).Length(), size, 1e-4f) << "a side is the splat size";
}

}  // namespace
