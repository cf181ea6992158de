// Particle stage evaluation: the generator, the polynomial sine and cosine,
// fading, start positions, paths, orientations, strip animation, trails and
// bounds, with vertex output pinned for fixed seeds.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "framework/decl/DeclTable.h"
#include "framework/decl/types/DeclParticle.h"
#include "tests/framework/FrameworkFixture.h"

namespace {

// Evaluates particle stages for a hand-built instance and compares positions, texture coordinates,
// colours and the random seed left behind with pinned or recomputed values. A stage draws its
// random numbers from the instance's generator, so the number and order of draws are part of the
// result: one draw more or less moves later values and the final seed. The tests therefore start
// from a fresh instance with a known seed. The small math helpers are checked first, since the
// stage output is built on such arithmetic.
struct GoldenVertex {
    float x, y, z, s, t;
};

// The seed after the build pins how many numbers were drawn, which the vertices alone might not
// reveal.
struct GoldenCase {
    const char* name;
    int vertexCount;
    uint32_t seedAfter;
    std::vector<GoldenVertex> vertices;
};

// Each case changes the start values as its name says; the particle is
// index 3, at 40% of its life (0.6 s) with seed 12345, seen by a view that
// looks along +y.
void Configure(const std::string& name, zkParticleStage& s) {
    // A name without a branch, such as "rect cone", leaves the stage at its start values. A
    // misspelt name does so too and shows up only as a mismatch with the pinned vertices.
    if (name == "cylinder ring outward") {
        s.distribution = PDIST_CYLINDER;
        s.distributionValues[3] = 0.5f;
        s.direction = PDIR_OUTWARD;
        s.directionValues[0] = 0.25f;
    } else if (name == "sphere cone") {
        s.distribution = PDIST_SPHERE;
        s.distributionValues[3] = 0.3f;
    } else if (name == "helix") {
        s.customPath = PPATH_HELIX;
        const float v[5] = {10.0f, 20.0f, 30.0f, 2.0f, 3.0f};
        std::copy(v, v + 5, s.customPathValues);
    } else if (name == "flies") {
        s.customPath = PPATH_FLIES;
        const float v[3] = {1.0f, 2.0f, 16.0f};
        std::copy(v, v + 3, s.customPathValues);
    } else if (name == "spherical") {
        s.customPath = PPATH_SPHERICAL;
        s.customPathValues[0] = 12.0f;
        s.customPathValues[1] = 0.5f;
    } else if (name == "orient x") {
        s.orientation = POR_X;
        s.rotation = zkParticleParm(10.0f, 30.0f);
    } else if (name == "orient y") {
        s.orientation = POR_Y;
        s.angle = 30.0f;
    } else if (name == "orient z") {
        s.orientation = POR_Z;
        s.angle = 45.0f;
    } else if (name == "aimed") {
        s.orientation = POR_AIMED;
        // Two trails make three quads. The 0.3 s are spread over them, so the ends of a quad lie
        // 0.1 s apart, which is about 15 units at the start speed of 150.
        s.orientationValues[0] = 2.0f;
        s.orientationValues[1] = 0.3f;
    }
}

particleInstance_t Instance(uint32_t seed = 12345) {
    particleInstance_t instance;
    instance.particleIndex = 3;
    instance.lifeFraction = 0.4f;
    // The age has to agree with the life fraction: 0.4 of the stage's 1.5 s is 0.6 s.
    instance.ageSeconds = 0.6f;
    instance.rng.SetSeed(seed);
    instance.startRng.SetSeed(seed);
    instance.viewAxis = zkMat3(0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    return instance;
}

// Messages reach the test host's common object.
class ParticleStages : public FrameworkTest {};

// The corner offsets cancel in the mean, which leaves the particle's position whatever the quad's
// rotation or size.
zkVec3 QuadCentre(const zkDrawVert* v) {
    return (v[0].xyz + v[1].xyz + v[2].xyz + v[3].xyz) * 0.25f;
}

// Each step computes seed * 69069 + 1 modulo 2^32, and NextInt returns the low 15 bits. From seed
// 0 the seeds are 1 and 69070, and 69070 - 2 * 32768 = 3534. The float forms include their lower
// end and exclude 1, so scaling by a count cannot reach the count itself through a value of 1.
TEST(ParticleMath, GeneratorFollowsItsRecurrence) {
    zkRandomGen rng(0);
    EXPECT_EQ(rng.NextInt(), 1);
    EXPECT_EQ(rng.NextInt(), 3534);  // 69070 & 0x7FFF
    EXPECT_EQ(rng.GetSeed(), 69070u);
    zkRandomGen wrap(0xFFFFFFFFu);
    EXPECT_EQ(wrap.NextInt(), static_cast<int>((0xFFFFFFFFu * 69069u + 1u) & 0x7FFFu));
    zkRandomGen floats(7);
    for (int i = 0; i < 1000; i++) {
        const float f = floats.NextFloat();
        const float s = floats.NextSignedFloat();
        ASSERT_TRUE(f >= 0.0f && f < 1.0f);
        ASSERT_TRUE(s >= -1.0f && s < 1.0f);
    }
}

TEST(ParticleMath, PolynomialSineAndCosineStayCloseToTheExactOnes) {
    // The range covers about three turns in each direction, so negative angles and angles beyond
    // one turn have to be reduced properly as well.
    for (float a = -20.0f; a <= 20.0f; a += 0.01f) {
        float s = 0.0f;
        float c = 0.0f;
        SinCosPoly(a, s, c);
        ASSERT_NEAR(s, std::sin(a), 2e-6f) << a;
        ASSERT_NEAR(c, std::cos(a), 2e-6f) << a;
    }
    float s = 0.0f;
    float c = 0.0f;
    // This is the float nearest to a full turn, the edge of the reduction, where the result has to
    // meet that of angle 0.
    SinCosPoly(6.2831855f, s, c);
    EXPECT_NEAR(s, 0.0f, 1e-6f);
    EXPECT_NEAR(c, 1.0f, 1e-6f);
}

TEST(ParticleMath, LiftOntoSphereUsesTheFullLength) {
    zkVec3 inside(3.0f, 4.0f, 0.0f);  // length 5 < 100 / 2
    LiftOntoSphere(inside, 10.0f);
    // The height is the root of the squared radius less the plain length: 10 * 10 - 5 = 95. The
    // length also decides the branch, compared with half the squared radius, 50.
    EXPECT_NEAR(inside.z, std::sqrt(95.0f), 1e-5f);
    zkVec3 outside(60.0f, 80.0f, 0.0f);  // length 100 >= 50
    LiftOntoSphere(outside, 10.0f);
    EXPECT_NEAR(outside.z, 100.0f / (2.0f * 10.0f), 1e-5f);
    zkVec3 centre(0.0f, 0.0f, 0.0f);
    // Radius and length are both zero here, where a quotient of the two would be 0/0; the height
    // has to come out as 0.
    LiftOntoSphere(centre, 0.0f);
    EXPECT_EQ(centre.z, 0.0f);
}

TEST_F(ParticleStages, VertexOutputIsPinnedForFixedSeeds) {
    // Rect cone and the four orientation cases share the same origin draws, so their first quads
    // have the same centre, about (-11.779, 15.274, 94.697). Orient y and orient z set an angle
    // and end with seed 1639408594. Rect cone and orient x leave it unset and take one more draw:
    // 1639408594 * 69069 + 1 modulo 2^32 is 4089354539.
    const GoldenCase cases[] = {
    {"rect cone", 4, 4089354539u, {
        {-6.68502045, 15.2741642, 92.2367325, 0, 0},
        {-9.31794357, 15.2741642, 99.7910538, 1, 0},
        {-14.2393379, 15.2741642, 89.6038132, 0, 1},
        {-16.872261, 15.2741642, 97.1581345, 1, 1},
    }},
    {"cylinder ring outward", 4, 1023442532u, {
        {23.8147945, 75.7162476, -36.0730743, 0, 0},
        {15.8397455, 75.7162476, -36.7044144, 1, 0},
        {24.4461346, 75.7162476, -44.0481262, 0, 1},
        {16.4710865, 75.7162476, -44.6794662, 1, 1},
    }},
    {"sphere cone", 4, 2732393918u, {
        {-11.1465092, 48.2560959, 74.2098465, 0, 0},
        {-18.8308067, 48.2560959, 76.435051, 1, 0},
        {-13.3717194, 48.2560959, 66.5255508, 0, 1},
        {-21.0560188, 48.2560959, 68.7507553, 1, 1},
    }},
    {"helix", 4, 1639408594u, {
        {0.164434433, -18.8453732, 20.2423325, 0, 0},
        {-1.32702088, -18.8453732, 12.3825893, 1, 0},
        {8.02417755, -18.8453732, 18.7508774, 0, 1},
        {6.53272247, -18.8453732, 10.8911343, 1, 1},
    }},
    {"flies", 4, 1639408594u, {
        {-12.0480175, -1.43954122, 17.5579357, 0, 0},
        {-13.5394726, -1.43954122, 9.6981926, 1, 0},
        {-4.18827438, -1.43954122, 16.0664806, 0, 1},
        {-5.67972946, -1.43954122, 8.20673752, 1, 1},
    }},
    {"spherical", 4, 3856338159u, {
        {16.5004578, 5.00250292, 11.9773941, 0, 0},
        {10.0592966, 5.00250292, 16.7220173, 1, 0},
        {11.7558336, 5.00250292, 5.5362339, 0, 1},
        {5.31467342, 5.00250292, 10.2808571, 1, 1},
    }},
    {"orient x", 4, 4089354539u, {
        {-11.7786407, 10.5946531, 91.5190353, 0, 0},
        {-11.7786407, 12.0957718, 99.3769455, 1, 0},
        {-11.7786407, 18.4525566, 90.0179214, 0, 1},
        {-11.7786407, 19.9536743, 97.8758316, 1, 1},
    }},
    {"orient y", 4, 1639408594u, {
        {-17.2427425, 15.2741642, 96.1615372, 0, 0},
        {-10.314539, 15.2741642, 100.161537, 1, 0},
        {-13.2427425, 15.2741642, 89.2333298, 0, 1},
        {-6.31453896, 15.2741642, 93.2333298, 1, 1},
    }},
    {"orient z", 4, 1639408594u, {
        {-11.7786407, 9.61730957, 94.6974335, 0, 0},
        {-6.12178612, 15.2741632, 94.6974335, 1, 0},
        {-17.4354954, 15.2741642, 94.6974335, 0, 1},
        {-11.7786407, 20.9310169, 94.6974335, 1, 1},
    }},
    {"aimed", 12, 1639408594u, {
        {-7.78313732, 15.2741642, 94.8870468, 0, 0},
        {-15.7741442, 15.2741642, 94.5078201, 1, 0},
        {-7.09818745, 11.664587, 80.4539413, 0, 0.333333343},
        {-15.0891943, 11.664587, 80.0747147, 1, 0.333333343},
        {-7.09818745, 11.664587, 80.4539413, 0, 0.333333343},
        {-15.0891943, 11.664587, 80.0747147, 1, 0.333333343},
        {-6.41322613, 8.05500984, 66.0005875, 0, 0.666666687},
        {-14.4042578, 8.05500984, 65.6218796, 1, 0.666666687},
        {-6.41322613, 8.05500984, 66.0005875, 0, 0.666666687},
        {-14.4042578, 8.05500984, 65.6218796, 1, 0.666666687},
        {-5.72826481, 4.44543171, 51.5272217, 0, 1},
        {-13.7193213, 4.44543171, 51.1490402, 1, 1},
    }},
    };
    for (const GoldenCase& c : cases) {
        // A new stage for each case keeps the settings of one from reaching the next.
        zkParticleStage stage;
        Configure(c.name, stage);
        particleInstance_t instance = Instance();
        zkDrawVert verts[16];
        // The count is asserted because the loop below reads that many vertices; the largest case,
        // aimed, fills 12 of the 16.
        ASSERT_EQ(stage.BuildParticle(instance, verts), c.vertexCount) << c.name;
        EXPECT_EQ(instance.rng.GetSeed(), c.seedAfter) << c.name;
        for (int i = 0; i < c.vertexCount; i++) {
            const GoldenVertex& g = c.vertices[static_cast<size_t>(i)];
            EXPECT_NEAR(verts[i].xyz.x, g.x, 1e-3f) << c.name << " vertex " << i;
            EXPECT_NEAR(verts[i].xyz.y, g.y, 1e-3f) << c.name << " vertex " << i;
            EXPECT_NEAR(verts[i].xyz.z, g.z, 1e-3f) << c.name << " vertex " << i;
            EXPECT_EQ(verts[i].st.x, g.s) << c.name << " vertex " << i;
            // The t coordinate gets a tolerance because a trail divides it into thirds; s is
            // exactly 0 or 1.
            EXPECT_NEAR(verts[i].st.y, g.t, 1e-6f) << c.name << " vertex " << i;
            EXPECT_EQ(verts[i].normal, zkVec3(0.0f, 0.0f, 0.0f));
        }
    }
}

// Recomputes the origin by hand from an identical generator: three draws for the position in the
// box, then one for the tilt from the z axis and one for the turn around it.
TEST_F(ParticleStages, RectConeOriginFollowsTheDrawOrder) {
    zkParticleStage stage;
    particleInstance_t instance = Instance(99);
    zkVec3 origin;
    stage.ParticleOrigin(instance, origin);

    zkRandomGen rng(99);
    // Each draw has a statement of its own, because C++ does not fix the order in which function
    // arguments are evaluated.
    const float x = rng.NextSignedFloat() * 8.0f;
    const float y = rng.NextSignedFloat() * 8.0f;
    const float z = rng.NextSignedFloat() * 8.0f;
    const float a1 = rng.NextSignedFloat() * 90.0f * 0.017453292f;
    const float a2 = rng.NextSignedFloat() * 3.1415927f;
    // Speed is integrated over life. It starts at 150 and does not change, hence the 0.0f, so the
    // distance is 150 * 0.4 * 1.5 = 90.
    const float travel = (150.0f + 0.4f * 0.0f * 0.5f) * 0.4f * 1.5f;
    // The 0.36 is the gravity drop: strength 1 times the squared age, 0.6 * 0.6.
    const zkVec3 expected(x + std::sin(a1) * std::cos(a2) * travel, y + std::sin(a1) * std::sin(a2) * travel,
                          z + std::cos(a1) * travel - 0.36f);
    EXPECT_TRUE(origin.Compare(expected, 1e-3f));
    // Equal seeds prove that the origin takes exactly these five draws.
    EXPECT_EQ(instance.rng.GetSeed(), rng.GetSeed());
}

TEST_F(ParticleStages, FixedDistributionsSitAtTheirExtremes) {
    const struct {
        int distribution;
        zkVec3 expected;
    } cases[] = {
        {PDIST_RECT, zkVec3(2.0f, 3.0f, 4.0f)},
        {PDIST_CYLINDER, zkVec3(0.0f, 3.0f, 4.0f)},
        {PDIST_SPHERE, zkVec3(2.0f, 3.0f, 4.0f)},
    };
    for (const auto& c : cases) {
        zkParticleStage stage;
        stage.distribution = c.distribution;
        stage.distributionValues[0] = 2.0f;
        stage.distributionValues[1] = 3.0f;
        stage.distributionValues[2] = 4.0f;
        // Without randomness the start position sits at the full extents. The cylinder is the
        // exception: its fixed angle puts nothing on x and the whole second extent on y.
        stage.randomDistribution = false;
        // With speed and gravity at zero, the origin is just the start position plus the offset;
        // the cylinder case gives (10, 3, 4).
        stage.speed = zkParticleParm(0.0f, 0.0f);
        stage.gravity = 0.0f;
        stage.offset.Set(10.0f, 0.0f, 0.0f);
        particleInstance_t instance = Instance();
        zkVec3 origin;
        stage.ParticleOrigin(instance, origin);
        EXPECT_TRUE(origin.Compare(c.expected + zkVec3(10.0f, 0.0f, 0.0f), 1e-5f)) << c.distribution;
    }
}

TEST_F(ParticleStages, FadingByLifeAndIndex) {
    zkParticleStage stage;
    particleInstance_t born = Instance();
    born.lifeFraction = 0.0f;
    zkDrawVert verts[4];
    // At life fraction 0 the particle is still fully faded, so no vertices are written. The
    // unchanged seed shows that the build returns before its first draw.
    EXPECT_EQ(stage.BuildParticle(born, verts), 0);
    EXPECT_EQ(born.rng.GetSeed(), 12345u);

    stage.fadeIndex = 0.5f;
    stage.count = 10;
    const struct {
        // Index 9 of 10 has the share (10 - 9) / 10 = 0.1. Divided by the fadeIndex of 0.5 that is
        // 0.2, and 0.2 * 255 = 51. Index 4 has 0.6, which is above 0.5 and keeps the full 255.
        int index;
        uint8_t byte;
    } cases[] = {{9, 51}, {4, 255}};  // share 0.1 fades by 0.2; share 0.6 not at all
    for (const auto& c : cases) {
        particleInstance_t instance = Instance();
        instance.particleIndex = c.index;
        stage.FadeColors(instance, verts);
        EXPECT_EQ(verts[0].color[0], c.byte) << c.index;
        EXPECT_EQ(verts[3].color[3], c.byte) << c.index;
    }

    stage.entityColor = true;
    particleInstance_t tinted = Instance();
    // Index 0 has the share 1, so index fading does not disturb the tint.
    tinted.particleIndex = 0;
    // The entity's parameters are limited to 0..1 and truncated to bytes: 0.5 gives 127 from
    // 127.5, 2 gives 255 and -1 gives 0.
    const float parms[4] = {0.5f, 2.0f, -1.0f, 1.0f};
    std::copy(parms, parms + 4, tinted.entityShaderParms);
    stage.FadeColors(tinted, verts);
    EXPECT_EQ(verts[0].color[0], 127);
    EXPECT_EQ(verts[0].color[1], 255);
    EXPECT_EQ(verts[0].color[2], 0);
}

TEST_F(ParticleStages, StripAnimationCrossFadesTwoFrames) {
    zkParticleStage stage;
    stage.animationFrames = 4;
    // With fade-out off, the vertex colours depend on the blend alone.
    stage.fadeOut = 0.0f;
    particleInstance_t instance = Instance();
    instance.lifeFraction = 0.6f;
    zkDrawVert verts[8];
    EXPECT_EQ(stage.GetQuadCount(), 2);
    ASSERT_EQ(stage.BuildParticle(instance, verts), 8);
    // Life 0.6 over 4 frames is position 2.4, so frame 2 is shown with weight 0.6 and frame 3 with
    // 0.4. Each frame is a quarter of the strip wide, which puts frame 2 at s 0.5 to 0.75.
    EXPECT_NEAR(instance.frameBlend, 0.4f, 1e-5f);
    EXPECT_EQ(verts[0].st.x, 0.5f);
    EXPECT_EQ(verts[1].st.x, 0.75f);
    EXPECT_EQ(verts[4].st.x, 0.75f);
    EXPECT_EQ(verts[5].st.x, 1.0f);
    // The second quad lies exactly on the first and differs only in its frame and weight.
    EXPECT_EQ(verts[4].xyz, verts[0].xyz);
    // Each frame's share of the colour, truncated.
    EXPECT_EQ(verts[0].color[0], static_cast<uint8_t>(255.0f * (1.0f - instance.frameBlend)));
    EXPECT_EQ(verts[4].color[0], static_cast<uint8_t>(255.0f * instance.frameBlend));
    // The two weights add up to 255, and truncation can take up to one from each byte, so sums
    // from 253 to 255 are accepted.
    EXPECT_NEAR(verts[0].color[0] + verts[4].color[0], 254, 1);
}

// A strip that runs backwards (a negative rate from the text) cross-fades by
// a share in 0..1 from the frame at or below its running position, wrapping
// like the strip itself; a rate with no finite frame shows the first frame.
TEST_F(ParticleStages, StripAnimationBlendStaysAShareForAnyRate) {
    const struct {
        float rate;
        float s0;
        float blend;
    } cases[] = {
        {-2.0f, -0.5f, 0.8f},  // at frame -1.2, between frames -2 and -1
        {-2.5f, -0.5f, 0.5f},  // at frame -1.5
        {std::numeric_limits<float>::infinity(), 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        zkParticleStage stage;
        stage.animationFrames = 4;
        stage.animationRate = c.rate;
        stage.fadeOut = 0.0f;
        particleInstance_t instance = Instance();
        zkDrawVert verts[8];
        ASSERT_EQ(stage.BuildParticle(instance, verts), 8) << c.rate;
        EXPECT_NEAR(instance.frameBlend, c.blend, 1e-5f) << c.rate;
        EXPECT_NEAR(verts[0].st.x, c.s0, 1e-6f) << c.rate;
        EXPECT_NEAR(verts[4].st.x, c.s0 + 0.25f, 1e-6f) << c.rate;
        EXPECT_NEAR(verts[0].color[0] + verts[4].color[0], 254, 1) << c.rate;
    }
}

TEST_F(ParticleStages, TrailsRestoreTheInstance) {
    zkParticleStage stage;
    stage.orientation = POR_AIMED;
    stage.orientationValues[0] = 2.0f;
    EXPECT_EQ(stage.GetQuadCount(), 3);
    particleInstance_t instance = Instance();
    zkDrawVert verts[12];
    ASSERT_EQ(stage.BuildParticle(instance, verts), 12);
    // Consecutive segments share their joint.
    EXPECT_EQ(verts[4].xyz, verts[2].xyz);
    EXPECT_EQ(verts[8].xyz, verts[6].xyz);
    // Older trail points are evaluated at earlier moments of the same instance, so its life
    // fraction and age have to be put back.
    EXPECT_EQ(instance.lifeFraction, 0.4f);
    EXPECT_EQ(instance.ageSeconds, 0.6f);
    particleInstance_t fresh = Instance();
    zkVec3 origin;
    stage.ParticleOrigin(fresh, origin);
    // Three quads leave the generator where a single origin evaluation does. The trail points have
    // to reuse the same draws, or they would not lie on one path.
    EXPECT_EQ(instance.rng, fresh.rng);
}

TEST_F(ParticleStages, TrailSegmentsAreClamped) {
    zkParticleStage stage;
    stage.orientation = POR_AIMED;
    const struct {
        float trails;
        int quads;
    } cases[] = {{1e9f, zkParticleStage::MAX_TRAILS + 1}, {-5.0f, 1}, {NAN, 1}, {3.9f, 4}};
    for (const auto& c : cases) {
        stage.orientationValues[0] = c.trails;
        EXPECT_EQ(stage.GetQuadCount(), c.quads) << c.trails;
    }
}

TEST_F(ParticleStages, RotationTablesCannotBeIntegrated) {
    zkTestCommon& host = TestHost().common;
    // Clearing first ensures that the message found below comes from this build.
    host.Clear();
    zkDeclTable table;
    zkParticleStage stage;
    stage.angle = 90.0f;
    stage.orientation = POR_Z;
    // The stage keeps a pointer to the local table, which is declared before it and so outlives
    // it.
    stage.rotation.table = &table;
    particleInstance_t instance = Instance();
    zkDrawVert verts[4];
    ASSERT_EQ(stage.BuildParticle(instance, verts), 4);
    EXPECT_NE(host.Output().find("zkParticleParm::Integrate: can't integrate tables\n"), std::string::npos);
    // angle 90 about z: left = (1, 0, 0) * 4, up = (0, -1, 0) * 4
    const zkVec3 centre = QuadCentre(verts);
    // Vertex 1 is the centre plus left and up, (4, 0, 0) + (0, -4, 0). An exact 90 degrees shows
    // that the rotation added nothing, and subtracting the centre removes the random origin.
    EXPECT_TRUE((verts[1].xyz - centre).Compare(zkVec3(4.0f, -4.0f, 0.0f), 1e-4f));
}

TEST_F(ParticleStages, GravityInTheWorldWithAnIdentityEntityIsPlainGravity) {
    zkParticleStage plain;
    zkParticleStage world;
    world.gravityInWorld = true;
    particleInstance_t a = Instance();
    particleInstance_t b = Instance();
    zkVec3 pa;
    zkVec3 pb;
    plain.ParticleOrigin(a, pa);
    world.ParticleOrigin(b, pb);
    EXPECT_EQ(pa, pb);
    world.gravity = 2.0f;
    particleInstance_t tilted = Instance();
    // Moving the world's down vector (0, 0, -1) into the entity's space takes its dot product with
    // each row of the axis. Only the first row has a z part, so down becomes (-1, 0, 0).
    tilted.entityAxis = zkMat3(0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 0.0f);
    zkVec3 pc;
    world.ParticleOrigin(tilted, pc);
    particleInstance_t still = Instance();
    world.gravity = 0.0f;
    zkVec3 pd;
    world.ParticleOrigin(still, pd);
    // Both origins use the same seed, so their difference is gravity alone: 2 * 0.6 * 0.6 = 0.72
    // along negative x.
    EXPECT_TRUE((pc - pd).Compare(zkVec3(-2.0f * 0.36f, 0.0f, 0.0f), 1e-4f));
}

TEST_F(ParticleStages, BoundsSampleTheLifeEvery16Milliseconds) {
    zkParticleStage stage;
    stage.randomDistribution = false;
    // All particles start at the centre, so the outward direction has only its upward bias of 1
    // and the movement is purely vertical.
    stage.distributionValues[0] = stage.distributionValues[1] = stage.distributionValues[2] = 0.0f;
    stage.direction = PDIR_OUTWARD;
    stage.directionValues[0] = 1.0f;
    stage.speed = zkParticleParm(1.0f, 1.0f);
    stage.gravity = 0.0f;
    stage.boundsExpansion = 2.0f;
    zkDeclParticle::ComputeStageBounds(stage);
    // Height = life fraction * time = the sampled moment in seconds; the last is 1.499 s.
    const float grow = 4.0f + 8.0f + 2.0f;
    // The tolerance is tight enough to tell 1.499 from 1.488, the last multiple of 16 ms within
    // the life.
    EXPECT_NEAR(stage.bounds.max.z, 1.499f + grow, 1e-4f);
    EXPECT_NEAR(stage.bounds.min.z, -grow, 1e-4f);
    EXPECT_NEAR(stage.bounds.max.x, grow, 1e-4f);

    stage.size = zkParticleParm(1.0f, 3.0f);
    stage.aspect = zkParticleParm(2.0f, 2.0f);
    zkDeclParticle::ComputeStageBounds(stage);
    // The largest size times the largest aspect, 3 * 2 = 6, replaces the 4 used before, while the
    // other two margins stay: 6 + 8 + 2 = 16.
    EXPECT_NEAR(stage.bounds.max.x, 6.0f + 8.0f + 2.0f, 1e-4f);
}

}  // namespace
