// Particle decls: stage keywords, number lists, parm values, clamps, errors,
// the default and the decl bounds.

#include "framework/decl/DeclTable.h"
#include "framework/decl/types/DeclParticle.h"
#include "tests/framework/decl/DeclFixture.h"

namespace {

// Fixture for one particle named p, built from the stage text that a test passes in. Start does
// not cover the particle folder, so it is added by hand before the lookup.
class DeclParticles : public DeclTest {
protected:
    const zkDeclParticle* Load(const std::string& body, const std::string& extra = "") {
        // The extra text goes ahead of the particle in the same file, which lets a test define a
        // table that the particle then names.
        AddFile("particles/p.prt", extra + "particle p " + body + "\n");
        Start();
        declManagerLocal.AddDeclFolder("particles", ".prt", DECL_PARTICLE);
        // Passing true yields an object even when the body is rejected, so tests can inspect the
        // defaulted state without a null check.
        return static_cast<const zkDeclParticle*>(declManagerLocal.FindType(DECL_PARTICLE, "p", true));
    }
};

TEST_F(DeclParticles, TheDefaultIsOneStageOfTwentyParticles) {
    Start();
    declManagerLocal.AddDeclFolder("particles", ".prt", DECL_PARTICLE);
    const zkDeclParticle* p =
        static_cast<const zkDeclParticle*>(declManagerLocal.FindType(DECL_PARTICLE, "missing", true));
    EXPECT_EQ(p->GetState(), DS_DEFAULTED);
    ASSERT_EQ(p->stages.Num(), 1);
    const zkParticleStage& stage = *p->stages[0];
    EXPECT_EQ(stage.count, 20);
    EXPECT_EQ(stage.time, 1.0f);
    // One second of life gives a cycle of 1000 milliseconds.
    EXPECT_EQ(stage.cycleMs, 1000);
    EXPECT_EQ(stage.material, declManagerLocal.FindMaterial("_default", false));
    EXPECT_EQ(stage.speed.startValue, 150.0f);
    EXPECT_EQ(stage.distributionValues[0], 8.0f);
    EXPECT_EQ(stage.fadeOut, 0.25f);
    // Bounds are worked out for the default stage too, not just for stages read from a file.
    EXPECT_FALSE(stage.bounds.IsCleared());
}

TEST_F(DeclParticles, StageKeywords) {
    // The line breaks matter: number lists such as those after distribution or customPath run to
    // the end of their line. Between them the stages use each keyword form once, with a second
    // stage for the gravity variant without "world".
    const zkDeclParticle* p = Load(
        "{ depthHack 0.5 bounds 1 2 3 4 5 6\n"
        "{ material smoke count 30 time 2 deadTime 0.5 cycles 3 timeOffset 1 bunching 0.5 randomDistribution 0\n"
        " distribution cylinder 4 4\n"
        " direction outward 2\n"
        " orientation aimed 3 0.2\n"
        " customPath helix 10 10 10 - 5 5\n"
        " speed -2 to -4 with 9 rotation 5 with 2 size 1 to 2 aspect 3\n"
        " angle 45 entityColor 1 fadeIn 0.2 fadeOut 0.3 fadeIndex 0.1 color 1 0.5 0.25 1 fadeColor 0 0 0 1\n"
        " offset 1 2 3 animationFrames 4 animationRate 8 boundsExpansion 2 gravity world 2 lowSkippable 1 }\n"
        "{ gravity 3 } }");
    EXPECT_EQ(p->GetState(), DS_PARSED);
    EXPECT_EQ(p->depthHack, 0.5f);
    ASSERT_EQ(p->stages.Num(), 2);
    const zkParticleStage& s = *p->stages[0];
    EXPECT_EQ(s.material, declManagerLocal.FindMaterial("smoke", false));
    EXPECT_EQ(s.count, 30);
    // Life and dead time together, in milliseconds: (2 + 0.5) * 1000.
    EXPECT_EQ(s.cycleMs, 2500);
    EXPECT_EQ(s.cycles, 3.0f);
    EXPECT_FALSE(s.randomDistribution);
    EXPECT_EQ(s.distribution, PDIST_CYLINDER);
    // Numbers left out at the end of a list become zero, as the last two do here.
    const float cylinder[4] = {4.0f, 4.0f, 0.0f, 0.0f};
    // The lone "-" in the helix list takes up a slot of its own and reads as 0. It does not negate
    // the 5 that follows.
    const float helix[8] = {10.0f, 10.0f, 10.0f, 0.0f, 5.0f, 5.0f, 0.0f, 0.0f};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(s.distributionValues[i], cylinder[i]) << i;
    }
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(s.customPathValues[i], helix[i]) << i;
    }
    EXPECT_EQ(s.direction, PDIR_OUTWARD);
    EXPECT_EQ(s.directionValues[0], 2.0f);
    EXPECT_EQ(s.orientation, POR_AIMED);
    EXPECT_EQ(s.orientationValues[1], 0.2f);
    EXPECT_EQ(s.customPath, PPATH_HELIX);
    EXPECT_EQ(s.speed.startValue, -2.0f);
    EXPECT_EQ(s.speed.endValue, -4.0f);
    // Without "to" the end value equals the start value, so the parm is constant. The "with" parts
    // are accepted and leave start and end untouched.
    EXPECT_EQ(s.rotation.endValue, 5.0f);
    EXPECT_EQ(s.size.endValue, 2.0f);
    EXPECT_EQ(s.aspect.startValue, 3.0f);
    EXPECT_EQ(s.angle, 45.0f);
    EXPECT_TRUE(s.entityColor);
    EXPECT_EQ(s.color.y, 0.5f);
    EXPECT_EQ(s.fadeColor.w, 1.0f);
    EXPECT_EQ(s.offset, zkVec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(s.animationFrames, 4);
    EXPECT_TRUE(s.gravityInWorld);
    EXPECT_EQ(s.gravity, 2.0f);
    // "world" is optional before the gravity value, and the flag belongs to the stage that names
    // it.
    EXPECT_FALSE(p->stages[1]->gravityInWorld);
    EXPECT_EQ(p->stages[1]->gravity, 3.0f);
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(DeclParticles, ParmsNameTablesOrBecomeConstantZero) {
    const zkDeclParticle* p = Load("{ { size growth speed nowhere } }", "table growth { { 1, 5 } }\n");
    const zkParticleStage& s = *p->stages[0];
    EXPECT_EQ(s.size.table, declManagerLocal.FindTable("growth", false));
    // Time 0.25 falls halfway between the two entries of the table, so the result is 1 + 0.5 * (5
    // - 1) = 3.
    EXPECT_EQ(s.size.ValueAt(0.25f), 3.0f);
    EXPECT_EQ(s.speed.table, nullptr);
    EXPECT_EQ(s.speed.ValueAt(0.7f), 0.0f);
    // Naming an unknown table must not create one: the parm just becomes zero, and a lookup that
    // may not make a default still finds nothing.
    EXPECT_EQ(declManagerLocal.FindType(DECL_TABLE, "nowhere", false), nullptr);
}

TEST_F(DeclParticles, SofteningRadiusWarnsOnceAndTheStageGoesOn) {
    const zkDeclParticle* p = Load("{ { count 5 softeningRadius 3 time 2 } }");
    // The value after the keyword is skipped along with it. Were the 3 left in the stream, it
    // would be taken for an unknown token and the stage would end before reaching time.
    EXPECT_EQ(CountWarnings("Particle p from particles/p.prt has stage with \"softeningRadius\" attribute"), 1);
    EXPECT_EQ(p->stages[0]->time, 2.0f);
    EXPECT_EQ(p->GetState(), DS_PARSED);
}

TEST_F(DeclParticles, StageErrorsEndTheStageAndUsuallyDefaultTheDecl) {
    const struct {
        const char* body;
        const char* error;
        zkDeclState state;
    } cases[] = {
        {"{ { wobble 3 count 5 } }", "unknown token wobble", DS_DEFAULTED},
        {"{ { distribution blob 1 2\n count 5 } }", "bad distribution type: blob", DS_DEFAULTED},
        {"{ { direction sideways } }", "bad direction type: sideways", DS_PARSED},
        {"{ { orientation diagonal } }", "bad orientation type: diagonal", DS_PARSED},
        {"{ { customPath spiral } }", "bad path type: spiral", DS_PARSED},
        {"{ { distribution rect 1 2 3 4 5 } }", "too many parms on line", DS_PARSED},
        {"{ stray }", "bad token stray", DS_DEFAULTED},
    };
    for (const auto& c : cases) {
        // Load starts the manager and writes the same file again, so each case needs a clean
        // slate; otherwise p would still come from the previous body.
        Reset();
        const zkDeclParticle* p = Load(c.body);
        EXPECT_TRUE(Warned(c.error)) << c.body;
        EXPECT_EQ(p->GetState(), c.state) << c.body;
    }
}

TEST_F(DeclParticles, CountsAndLifetimesAreClamped) {
    const zkDeclParticle* p = Load("{ { count 100000 time 1e9 deadTime -4 } { count -3 time 0 } }");
    EXPECT_EQ(p->stages[0]->count, zkParticleStage::MAX_COUNT);
    EXPECT_EQ(p->stages[0]->time, zkParticleStage::MAX_TIME_SECONDS);
    EXPECT_EQ(p->stages[0]->deadTime, 0.0f);
    // The cycle is computed from the clamped values: a limit of 600 seconds plus a dead time of 0.
    // The raw 1e9 seconds would be 1e12 milliseconds, beyond a 32-bit integer.
    EXPECT_EQ(p->stages[0]->cycleMs, 600000);
    EXPECT_EQ(p->stages[1]->count, 0);
}

TEST_F(DeclParticles, StartOffsetsAndBirthSpreadsAreClamped) {
    // Unlike counts and dead times, these two may be negative, so the limits apply on both sides
    // of zero. The third stage shows that values within range pass through unchanged.
    const zkDeclParticle* p = Load(
        "{ { timeOffset 1e30 bunching 1e30 } { timeOffset -1e30 bunching -1e30 } { timeOffset -2.5 bunching 3 } }");
    EXPECT_EQ(p->stages[0]->timeOffset, zkParticleStage::MAX_TIME_SECONDS);
    EXPECT_EQ(p->stages[0]->bunching, zkParticleStage::MAX_BUNCHING);
    EXPECT_EQ(p->stages[1]->timeOffset, -zkParticleStage::MAX_TIME_SECONDS);
    EXPECT_EQ(p->stages[1]->bunching, -zkParticleStage::MAX_BUNCHING);
    EXPECT_EQ(p->stages[2]->timeOffset, -2.5f);
    EXPECT_EQ(p->stages[2]->bunching, 3.0f);
}

TEST_F(DeclParticles, DegenerateBoundsBecomeTheFallbackBox) {
    // Neither body yields a usable extent: the first has no stages, the second only stages whose
    // particles live for no time.
    const char* bodies[] = {"{ }", "{ { time 0 } { time 0 } }"};
    for (const char* body : bodies) {
        Reset();
        const zkDeclParticle* p = Load(body);
        EXPECT_EQ(p->bounds.min, zkVec3(-8.0f, -8.0f, -8.0f)) << body;
        EXPECT_EQ(p->bounds.max, zkVec3(8.0f, 8.0f, 8.0f)) << body;
    }
    Reset();
    const zkDeclParticle* p = Load("{ { distribution rect 100 100 100 } }");
    // The box is larger than the spawn area of 100, since it also has to hold the particles
    // themselves. With a single stage, the decl takes over that stage's extent.
    EXPECT_GT(p->bounds.max.x, 100.0f);
    EXPECT_EQ(p->bounds.max.x, p->stages[0]->bounds.max.x);
}

}  // namespace
