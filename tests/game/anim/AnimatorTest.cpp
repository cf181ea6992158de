// The animator on a test entity: the channel push rules, cycling, frozen
// frames, syncing, clearing, frame commands through servicing, the save
// record, and frame building with joint modifications against a plain
// scalar reference.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "baselib/file/File_Memory.h"
#include "game/anim/Anim.h"
#include "game/anim/AnimEntityCalls.h"
#include "game/anim/Animator.h"
#include "game/anim/MD5Anim.h"
#include "game/gamesys/SaveGame.h"
#include "tests/game/anim/AnimFixture.h"

namespace animtest {
namespace {

// Drives the animator with hand-picked millisecond times and checks slots, poses, motion and saves
// against numbers worked out by hand. The fixtures register small generated meshes and anims under
// a model definition, which the animator then loads. Tests play anims on a channel and read the
// result back from its slots, where slot 0 is the current anim, or run a single blend without a
// channel. The save tests write the animator's record to a memory file, sometimes alter its bytes,
// and load it into a second animator. The turning tests use their own three-joint model and no
// entity.
constexpr float EPSILON = 1e-4f;

// Order matters here: anims are numbered from 1 as listed, and the random start test uses idle as
// number 3. The frame commands of wave are listed out of order (1, 5, 3, 13), so firing them in
// frame order can't come from the order of the text.
const char* const BODY_DEF =
    "{ mesh models/body.md5mesh\n"
    "  channel torso ( *spine )\n"
    "  anim walk models/walk.md5anim\n"
    "  anim run models/run.md5anim\n"
    "  anim idle models/idle.md5anim { random_cycle_start }\n"
    "  anim idle2 models/idle.md5anim\n"
    "  anim slow models/slow.md5anim\n"
    "  anim wave models/wave.md5anim {\n"
    "    frame 1 trigger fired_f1\n    frame 5 trigger fired_f5\n    frame 3 trigger fired_f3\n"
    "    frame 13 trigger fired_f13\n  }\n"
    "  anim pair models/walk.md5anim, models/run.md5anim\n"
    "  anim long models/long.md5anim\n"
    "  anim still models/still.md5anim\n"
    "}";

// Shared setup for the tests on the twelve-joint body. The files and the definition are registered
// before SetModel, which looks them up, and the anim numbers are fetched after it, since they come
// from the loaded definition.
class AnimatorTest : public AnimTest {
protected:
    void SetUp() override {
        AnimTest::SetUp();
        // Thirteen frames have twelve steps between them, so at 24 frames per second a pass lasts
        // 12 * 1000 / 24 = 500 ms. Many expected values below rest on that length.
        const AnimSpec walk = MakeTwelveJointAnim(13, 0.0f, 32.0f);
        AddMesh("models/body.md5mesh", walk.joints);
        AddAnimFile("models/walk.md5anim", walk);
        AddAnimFile("models/run.md5anim", MakeTwelveJointAnim(13, 1.5f, 64.0f));
        AddAnimFile("models/idle.md5anim", MakeTwelveJointAnim(13, 3.0f, 0.0f));
        AddAnimFile("models/wave.md5anim", MakeTwelveJointAnim(13, 4.5f, 0.0f));
        AnimSpec slow = MakeTwelveJointAnim(13, 6.0f, 0.0f);
        // Twelve steps at 30 frames per second make a 400 ms pass, unlike the 500 ms of the other
        // thirteen-frame files.
        slow.frameRate = 30;
        AddAnimFile("models/slow.md5anim", slow);
        AnimSpec longAnim = MakeTwelveJointAnim(71, 7.5f, 0.0f);
        longAnim.frameRate = 1;  // 70 s a pass
        AddAnimFile("models/long.md5anim", longAnim);
        AddAnimFile("models/still.md5anim", MakeTwelveJointAnim(1, 9.0f, 0.0f));
        animDecls.AddModelDef("body", BODY_DEF);
        StartTinyMap();
        ent = SpawnNamed("walker");
        animator.SetEntity(ent);
        ASSERT_NE(animator.SetModel("body"), nullptr);
        walk_ = animator.GetAnim("walk");
        run_ = animator.GetAnim("run");
        wave_ = animator.GetAnim("wave");
    }

    void TearDown() override {
        animator.SetEntity(nullptr);  // the game's shutdown deletes the entity
        animator.FreeData();
        AnimTest::TearDown();
    }

    // Returns 0 for an empty slot. A bad channel raises an error in CurrentAnim, but the slot is
    // plain pointer arithmetic with no check, so callers must pass 0 to 2.
    int SlotAnim(int channel, int slot) {
        // Slots are reached through the current anim; slots 1 and 2 follow it in memory.
        return (animator.CurrentAnim(channel) + slot)->AnimNum();
    }

    zkEntity* ent = nullptr;
    zkAnimator animator;
    int walk_ = 0;
    int run_ = 0;
    int wave_ = 0;
};

// The run starts at 200 and pushes the walk to slot 1. The wave starts in the same millisecond, so
// it takes the run's place instead of pushing it, and the run is gone. The blend time of 50
// matters: with 0 the push would have reset the walk.
TEST_F(AnimatorTest, TwoPlaysInOneMillisecondReplaceSlotZero) {
    animator.PlayAnim(ANIMCHANNEL_ALL, walk_, 100, 0);
    animator.PlayAnim(ANIMCHANNEL_ALL, run_, 200, 50);
    animator.PlayAnim(ANIMCHANNEL_ALL, wave_, 200, 50);
    EXPECT_EQ(SlotAnim(0, 0), wave_);
    EXPECT_EQ(SlotAnim(0, 1), walk_) << "slot 1 keeps what it had";
    EXPECT_NE(ent->thinkFlags & THINK_ANIMATE, 0);
}

// Three plays at different times leave wave, run, walk in slots 0 to 2. The fourth moves each down
// by one, and the walk, the oldest, falls off the end.
TEST_F(AnimatorTest, AFourthAnimDropsSlotTwo) {
    animator.PlayAnim(ANIMCHANNEL_ALL, walk_, 100, 50);
    animator.PlayAnim(ANIMCHANNEL_ALL, run_, 200, 50);
    animator.PlayAnim(ANIMCHANNEL_ALL, wave_, 300, 50);
    EXPECT_EQ(SlotAnim(0, 2), walk_);
    animator.PlayAnim(ANIMCHANNEL_ALL, animator.GetAnim("idle2"), 400, 50);
    EXPECT_EQ(SlotAnim(0, 0), animator.GetAnim("idle2"));
    EXPECT_EQ(SlotAnim(0, 1), wave_);
    EXPECT_EQ(SlotAnim(0, 2), run_);
}

TEST_F(AnimatorTest, BlendTimeZeroResetsTheOldAnimAndAClearedChannelIsOverwritten) {
    animator.CycleAnim(ANIMCHANNEL_ALL, walk_, 100, 0);
    // The weight is already full at the very time of the play because the ramp is dated 99. Dated
    // 100, it would still give its start value here, as the test of a ramp without duration shows.
    EXPECT_EQ(animator.CurrentAnim(0)->GetWeight(100), 1.0f) << "blends start one millisecond early";
    animator.PlayAnim(ANIMCHANNEL_ALL, run_, 200, 0);
    EXPECT_EQ(SlotAnim(0, 1), 0);
    animator.Clear(ANIMCHANNEL_ALL, 300, 0);
    animator.PlayAnim(ANIMCHANNEL_ALL, wave_, 400, 0);
    EXPECT_EQ(SlotAnim(0, 0), wave_);
    EXPECT_EQ(SlotAnim(0, 1), 0) << "nothing was pushed";
}

TEST_F(AnimatorTest, InvalidAnimsChangeNothingAndBadChannelsAreErrors) {
    animator.PlayAnim(ANIMCHANNEL_ALL, walk_, 100, 0);
    // The definition has nine anims, so 99 names none of them. A valid anim at this later time
    // would have taken slot 0.
    animator.PlayAnim(ANIMCHANNEL_ALL, 99, 200, 0);
    EXPECT_EQ(SlotAnim(0, 0), walk_);
    EXPECT_THROW(animator.PlayAnim(5, walk_, 100, 0), zkException);
    EXPECT_THROW(animator.CurrentAnim(-1), zkException);
}

TEST_F(AnimatorTest, RandomCycleStartDrawsOnceAndStartsInThePast) {
    // A fixed seed makes the draw predictable. Comparing the generator's state with exactly one
    // step from 777 also catches a second draw, which would move it on again.
    gameLocal.random = 777;
    const int idle = 3;  // by number: looking "idle" up by name would draw as well
    animator.CycleAnim(ANIMCHANNEL_ALL, idle, 1000, 0);
    // One generator step in unsigned arithmetic, where overflow is defined. Here 777 * 69069 + 1
    // is 53666614, which fits, and its low 15 bits are 25398.
    const unsigned int next = 777u * 69069u + 1u;
    EXPECT_EQ(gameLocal.random, next);
    // The draw is 25398 / 32768 of the 500 ms pass, 387.54 ms back from 1000: the start truncates to 612.
    EXPECT_EQ(next & 0x7fffu, 25398u);
    EXPECT_EQ(animator.CurrentAnim(0)->GetStartTime(), 612);
}

// Frame numbers count from 1, so 0 becomes 1 and 99 becomes 13, the last. The times asked for lie
// far past the 500 ms pass to show that a held frame ignores the clock; frame 13 sits at (13 - 1)
// * 1000 / 24 = 500 ms.
TEST_F(AnimatorTest, FramesAreClampedAndFrozenFramesUseTwentyFourFramesPerSecond) {
    animator.SetFrame(ANIMCHANNEL_ALL, walk_, 0, 100, 0);
    EXPECT_EQ(animator.CurrentAnim(0)->GetFrameNumber(5000), 1);
    animator.SetFrame(ANIMCHANNEL_ALL, walk_, 99, 200, 0);
    EXPECT_EQ(animator.CurrentAnim(0)->GetFrameNumber(5000), 13);
    EXPECT_EQ(animator.CurrentAnim(0)->AnimTime(99999), 500);
}

TEST_F(AnimatorTest, AThirtyFramesPerSecondFilePlaysAtItsRateButFrozenFramesCountAtTwentyFour) {
    const int slow = animator.GetAnim("slow");
    EXPECT_EQ(animator.AnimLength(slow), 400);
    animator.CycleAnim(ANIMCHANNEL_ALL, slow, 1000, 0);
    EXPECT_EQ(animator.CurrentAnim(0)->GetFrameNumber(1100), 4) << "100 ms at 30 fps is frame index 3";
    animator.SetFrame(ANIMCHANNEL_ALL, slow, 7, 2000, 0);
    EXPECT_EQ(animator.CurrentAnim(0)->AnimTime(5000), 250) << "(7 - 1) * 1000 / 24";
    // The held number comes back as it was set. Worked back from 250 ms at the file's 30 frames
    // per second, it would be index 7 and so frame 8.
    EXPECT_EQ(animator.CurrentAnim(0)->GetFrameNumber(5000), 7);
}

TEST_F(AnimatorTest, AnEndlessCycleWrapsItsTime) {
    animator.CycleAnim(ANIMCHANNEL_ALL, walk_, 0, 0);
    zkAnimBlend* blend = animator.CurrentAnim(0);
    // 1250 ms is two whole passes of 500 and 250 more. With the offset of 300 below, 1550 wraps to
    // 50.
    EXPECT_EQ(blend->AnimTime(1250), 250);
    blend->timeOffset = 300;
    EXPECT_EQ(blend->AnimTime(1250), 50);
    EXPECT_EQ(blend->GetEndTime(), -1);
    // The rate is written before the cycle count, here and in the tests below, so the end time is
    // worked out at that rate.
    blend->rate = 0.5f;
    blend->SetCycleCount(2);
    // Two passes of 500 ms at half rate take 2000 ms, and the offset of 300 has already used up
    // part of that, so the end is 1700.
    EXPECT_EQ(blend->GetEndTime(), 0 - 300 + 2000);
}

TEST_F(AnimatorTest, ACycleCountOfZeroIsOnePassAndANegativeCountOrAZeroRateHasNoEnd) {
    // Each blend starts at 100 and a pass takes 500 ms. A negative count is stored as -1 whatever
    // its size, while a zero rate keeps the count of 3 and still has no end, since its time never
    // advances.
    const struct {
        int count;
        float rate;
        int cycle;
        int endTime;
    } cases[] = {
        {0, 1.0f, 1, 100 + 500},
        {3, 1.0f, 3, 100 + 1500},
        {-5, 1.0f, -1, -1},
        {3, 0.0f, 3, -1},
    };
    for (const auto& c : cases) {
        zkAnimBlend blend;
        blend.PlayAnim(animator.ModelDef(), walk_, 100, 0);
        blend.rate = c.rate;
        blend.SetCycleCount(c.count);
        EXPECT_EQ(blend.GetCycleCount(), c.cycle) << c.count << " at rate " << c.rate;
        EXPECT_EQ(blend.GetEndTime(), c.endTime) << c.count << " at rate " << c.rate;
    }
}

TEST_F(AnimatorTest, TheEndOfManyPassesOfALongAnimStopsAtTheLastTime) {
    const int longAnim = animator.GetAnim("long");
    ASSERT_EQ(animator.AnimLength(longAnim), 70000);
    // 30678 passes of 70000 ms end at 2147460100, just under INT_MAX; one more pass would go over,
    // so the end is held at INT_MAX. The rate counts before the limit: 30000 passes at half speed
    // need 4200000000 ms and are capped, at double speed 1050000000 and are not.
    const struct {
        int count;
        float rate;
        int endTime;
    } cases[] = {
        {30678, 1.0f, 100 + 2147460000},  // the most passes that end within an int
        {30679, 1.0f, INT_MAX},
        {32767, 1.0f, INT_MAX},
        {30000, 0.5f, INT_MAX},
        {30000, 2.0f, 100 + 1050000000},
    };
    for (const auto& c : cases) {
        zkAnimBlend blend;
        blend.PlayAnim(animator.ModelDef(), longAnim, 100, 0);
        blend.rate = c.rate;
        blend.SetCycleCount(c.count);
        EXPECT_EQ(blend.GetEndTime(), c.endTime) << c.count << " at rate " << c.rate;
        // A blend is done from its end time on, not one millisecond later. That makes even a blend
        // capped at INT_MAX finish at a time an int can hold.
        EXPECT_FALSE(blend.IsDone(c.endTime - 1)) << c.count << " at rate " << c.rate;
        EXPECT_TRUE(blend.IsDone(c.endTime)) << c.count << " at rate " << c.rate;
    }
}

// The animator rebuilds a frame only when some blend shows a change.
TEST_F(AnimatorTest, ABlendShowsAChangeWhileItMovesAndAHeldFrameOnlyAsItStarts) {
    // The blends start at 100. Playing stops showing change after 600, when the 500 ms pass is
    // over. The held frame fading in over 200 ms changes while its weight ramps, so 150 counts and
    // 400 does not.
    const zkDeclModelDef* def = animator.ModelDef();
    const int still = animator.GetAnim("still");
    // With a single frame the anim has no length, so cycling it moves nothing and it should behave
    // like a held frame.
    ASSERT_EQ(animator.NumFrames(still), 1);
    enum Start { NONE, PLAY, CYCLE, HOLD, HOLD_LOST };
    const struct {
        const char* what;
        Start start;
        int anim;
        int blendTime;
        int time;
        bool changed;
    } cases[] = {
        {"no anim", NONE, 0, 0, 100, false},
        {"playing", PLAY, walk_, 0, 300, true},
        {"past its end", PLAY, walk_, 0, 601, false},
        {"a held frame as it starts", HOLD, walk_, 0, 100, true},
        {"a held frame after", HOLD, walk_, 0, 101, false},
        {"a held frame fading in", HOLD, walk_, 200, 150, true},
        {"a held frame faded in", HOLD, walk_, 200, 400, false},
        {"a one-frame cycle as it starts", CYCLE, still, 0, 100, true},
        {"a one-frame cycle after", CYCLE, still, 0, 200, false},
        {"a held frame of an anim gone from the definition", HOLD_LOST, walk_, 0, 100, true},
        {"a held frame of an anim gone from the definition after", HOLD_LOST, walk_, 0, 200, false},
    };
    for (const auto& c : cases) {
        zkAnimBlend blend;
        if (c.start == PLAY) {
            blend.PlayAnim(def, c.anim, 100, c.blendTime);
        } else if (c.start == CYCLE) {
            blend.CycleAnim(def, c.anim, 100, c.blendTime);
        } else if (c.start != NONE) {
            blend.SetFrame(def, c.anim, 5, 100, c.blendTime);
        }
        if (c.start == HOLD_LOST) {
            // Gives the blend a number the definition has no anim for. The change test must cope
            // with the failed lookup and still report the start, so the frame is built once.
            blend.animNum = static_cast<int16_t>(animator.NumAnims());
        }
        EXPECT_EQ(blend.FrameHasChanged(c.time), c.changed) << c.what;
    }
}

// At its start time the ramp gives the start value, and one millisecond later the end value, with
// no division by the zero duration.
TEST_F(AnimatorTest, AWeightRampOfNoDurationJumpsToItsEndValue) {
    zkAnimBlend blend;
    blend.blendStartTime = 100;
    blend.blendDuration = 0;
    blend.blendStartValue = 0.2f;
    blend.blendEndValue = 0.8f;
    EXPECT_EQ(blend.GetWeight(100), 0.2f);
    EXPECT_EQ(blend.GetWeight(101), 0.8f);
    EXPECT_EQ(blend.GetWeight(5000), 0.8f);
}

// The pose of the blend alone at the time, on every joint.
std::vector<zkJointQuat> PoseOf(const zkAnimBlend& blend, int time, int numJoints) {
    std::vector<zkJointQuat> pose(static_cast<size_t>(numJoints));
    // A running weight of zero tells BlendAnim that nothing is in the pose yet, so the blend
    // writes its own pose whole instead of mixing with the zeroed joints.
    float weight = 0.0f;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so can't
    // be used in a function that returns one.
    EXPECT_TRUE(blend.BlendAnim(time, ANIMCHANNEL_ALL, numJoints, pose.data(), weight, false, false, false));
    EXPECT_EQ(weight, 1.0f);
    return pose;
}

TEST_F(AnimatorTest, ASecondBlendMovesThePoseByItsShareOfTheSummedWeight) {
    const int numJoints = animator.NumJoints();
    zkAnimBlend walk;
    zkAnimBlend run;
    walk.CycleAnim(animator.ModelDef(), walk_, 0, 0);
    run.CycleAnim(animator.ModelDef(), run_, 0, 0);
    const std::vector<zkJointQuat> walking = PoseOf(walk, 200, numJoints);
    const std::vector<zkJointQuat> running = PoseOf(run, 200, numJoints);
    // Keeps the comparison meaningful: if both poses were nearly alike, a wrong share would pass
    // within EPSILON.
    ASSERT_GT(std::fabs(running[0].t.x - walking[0].t.x), 1.0f) << "the root goes further in the run";
    const struct {
        float first;
        float second;
        // The share of the second blend is its weight over the sum so far: 0.75 / (0.25 + 0.75) =
        // 0.75, and 0.25 / (0.5 + 0.25) is one third.
        float lerp;
    } cases[] = {{0.25f, 0.75f, 0.75f}, {0.5f, 0.25f, 0.25f / 0.75f}};
    for (const auto& c : cases) {
        walk.SetWeight(c.first, 200, 0);
        run.SetWeight(c.second, 200, 0);
        std::vector<zkJointQuat> frame(static_cast<size_t>(numJoints));
        float weight = 0.0f;
        // The walk goes first into an empty frame, so its pose is written in full whatever its
        // weight; the weight itself is carried on in the running sum and decides how far the run
        // can pull the pose next.
        ASSERT_TRUE(walk.BlendAnim(200, ANIMCHANNEL_ALL, numJoints, frame.data(), weight, false, false, false));
        EXPECT_EQ(weight, c.first);
        ASSERT_TRUE(run.BlendAnim(200, ANIMCHANNEL_ALL, numJoints, frame.data(), weight, false, false, false));
        EXPECT_FLOAT_EQ(weight, c.first + c.second);
        for (int j = 0; j < numJoints; j++) {
            const zkVec3 expected = walking[j].t + (running[j].t - walking[j].t) * c.lerp;
            EXPECT_NEAR((frame[j].t - expected).Length(), 0.0f, EPSILON) << "joint " << j << ", " << c.second;
        }
    }
}

TEST_F(AnimatorTest, SyncedFilesMixByTheirWeightsAndNoWeightGivesNoPose) {
    const int numJoints = animator.NumJoints();
    const int pair = animator.GetAnim("pair");
    zkAnimBlend run;
    run.CycleAnim(animator.ModelDef(), run_, 0, 0);
    const std::vector<zkJointQuat> running = PoseOf(run, 200, numJoints);
    zkAnimBlend mixed;
    mixed.CycleAnim(animator.ModelDef(), pair, 0, 0);
    // The index is checked against the number of files in the anim, so pair takes 0 and 1 and
    // refuses anything else by returning false.
    EXPECT_FALSE(mixed.SetSyncedAnimWeight(2, 1.0f)) << "two files: no third weight";
    EXPECT_FALSE(mixed.SetSyncedAnimWeight(-1, 1.0f));
    ASSERT_TRUE(mixed.SetSyncedAnimWeight(0, 0.0f));
    ASSERT_TRUE(mixed.SetSyncedAnimWeight(1, 1.0f));
    const std::vector<zkJointQuat> second = PoseOf(mixed, 200, numJoints);
    for (int j = 0; j < numJoints; j++) {
        EXPECT_NEAR((second[j].t - running[j].t).Length(), 0.0f, EPSILON) << "only the second file, joint " << j;
    }
    // Now both files weigh nothing. There is no sum to divide by, so the blend reports that it
    // added no pose.
    mixed.SetSyncedAnimWeight(1, 0.0f);
    std::vector<zkJointQuat> frame(static_cast<size_t>(numJoints));
    float weight = 0.0f;
    EXPECT_FALSE(mixed.BlendAnim(200, ANIMCHANNEL_ALL, numJoints, frame.data(), weight, false, false, false));
}

// The walk carries its root 32 units along x in each 500 ms pass: the motion
// between two times runs forward even when the later time lies in the next
// pass, so a walker never jumps back at the end of a cycle.
TEST_F(AnimatorTest, RootMotionBetweenTwoTimesStaysForwardAcrossTheEndOfAPass) {
    animator.CycleAnim(ANIMCHANNEL_ALL, walk_, 0, 0);
    // 32 units in 500 ms is 0.064 per millisecond, so 200 ms give 12.8. From 400 to 600 that is
    // 6.4 to the end of the pass plus 6.4 in the next; simply subtracting the two root positions
    // would give -19.2.
    const struct {
        int from;
        int to;
        float x;
    } cases[] = {
        {100, 300, 12.8f},
        {400, 600, 12.8f},
        {900, 1100, 12.8f},
        {300, 300, 0.0f},
    };
    for (const auto& c : cases) {
        zkVec3 delta;
        animator.GetOriginDelta(c.from, c.to, delta);
        EXPECT_NEAR(delta.x, c.x, EPSILON) << c.from << " to " << c.to;
    }
}

// A render scale grows the bounds about the model origin (the visual
// offset is added after scaling); a scale of 0 or below, which only a "scale"
// key can give, leaves them unscaled instead of turning them inside out.
TEST_F(AnimatorTest, ARenderScaleGrowsTheBoundsAboutTheModelOriginAndANegativeOneLeavesThem) {
    animator.CycleAnim(ANIMCHANNEL_ALL, walk_, 0, 0);
    // Taken before any scale is set and at the same time, 100, as the scaled bounds, so that the
    // scale is the one difference between them.
    zkBounds plain;
    ASSERT_TRUE(animator.GetBounds(100, plain));
    const zkVec3 offset = animator.ModelDef()->GetVisualOffset();
    const struct {
        float scale;
        float factor;
    } cases[] = {{2.0f, 2.0f}, {0.5f, 0.5f}, {-2.0f, 1.0f}};
    for (const auto& c : cases) {
        // A "scale" key's pair of shader parameters: the scale deformation and its factor.
        ent->GetRenderEntity()->materialParms[9] = static_cast<float>(zkEntity::DEFORM_SCALE);
        ent->GetRenderEntity()->materialParms[10] = c.scale;
        // True for -2 as well, so the unscaled result in that case comes from how GetBounds treats
        // the value and not from the scale going unnoticed.
        ASSERT_TRUE(ent->HasRenderScale()) << c.scale;
        zkBounds bounds;
        ASSERT_TRUE(animator.GetBounds(100, bounds)) << c.scale;
        for (int axis = 0; axis < 3; axis++) {
            // The offset is taken off, the rest scaled, and the offset put back. With an offset of
            // 5 and a plain edge at 25, a scale of 2 gives (25 - 5) * 2 + 5 = 45, not 50.
            EXPECT_NEAR(bounds.min[axis], (plain.min[axis] - offset[axis]) * c.factor + offset[axis], EPSILON)
                << "scale " << c.scale << " axis " << axis;
            EXPECT_NEAR(bounds.max[axis], (plain.max[axis] - offset[axis]) * c.factor + offset[axis], EPSILON)
                << "scale " << c.scale << " axis " << axis;
        }
        EXPECT_LT(bounds.min.z, bounds.max.z) << c.scale;
    }
}

TEST_F(AnimatorTest, SyncingTheSameAnimOnlyReaimsTheWeight) {
    animator.CycleAnim(ANIMCHANNEL_ALL, walk_, 100, 0);
    animator.SyncToChannel(ANIMCHANNEL_TORSO, ANIMCHANNEL_ALL, 200, 0);
    zkAnimBlend* torso = animator.CurrentAnim(ANIMCHANNEL_TORSO);
    EXPECT_EQ(torso->AnimNum(), walk_);
    // The torso gets a copy of the walk with its frame commands off; otherwise both channels would
    // fire the same commands.
    EXPECT_FALSE(torso->allowFrameCommands);
    // Two milliseconds before the sync at 200, one more than the usual early start of a blend.
    EXPECT_EQ(torso->blendStartTime, 198);
    animator.SyncToChannel(ANIMCHANNEL_TORSO, ANIMCHANNEL_ALL, 300, 0);
    EXPECT_EQ(SlotAnim(ANIMCHANNEL_TORSO, 1), 0) << "no push the second time";
}

TEST_F(AnimatorTest, ClearWithTimeFadesAndAnimatesUntilTheEnd) {
    animator.CycleAnim(ANIMCHANNEL_ALL, walk_, 0, 0);
    animator.Clear(ANIMCHANNEL_ALL, 1000, 200);
    // The fade starts a millisecond early and so ends one early too.
    EXPECT_TRUE(animator.IsAnimating(1198));
    EXPECT_FALSE(animator.IsAnimating(1199));
    // The service interval begins after the fade has ended at 1199, so this call finds nothing
    // left to animate and drops the animate flag.
    animator.ServiceAnims(1200, 1216);
    EXPECT_EQ(ent->thinkFlags & THINK_ANIMATE, 0);
    EXPECT_NE(ent->thinkFlags & THINK_PRESENT, 0) << "presented once more with the stopped pose";
}

TEST_F(AnimatorTest, ServicingFiresFrameCommandsInFrameOrderAcrossAWrap) {
    animator.CycleAnim(ANIMCHANNEL_ALL, wave_, 1000, 0);
    // The triggers name entities that don't exist, so each command that fires leaves a warning.
    // The log is emptied first so that it holds a record of the commands and nothing else.
    TestHost().common.Clear();
    animator.ServiceAnims(1000, 1100);  // from the start: frame 0 on
    animator.ServiceAnims(1100, 1480);
    // 1480 is frame index 11 of the first pass and 1600 is 100 ms into the second, index 2. The
    // last frame, index 12 and so number 13, must fire before the new pass's 1 and 3.
    animator.ServiceAnims(1480, 1600);  // wraps: 500 ms per pass
    std::vector<int> frames;
    for (const std::string& warning : Warnings()) {
        const size_t at = warning.find("Could not find entity 'fired_f");
        ASSERT_NE(at, std::string::npos) << warning;
        // The text searched for is 30 characters long, so the number begins right behind it; stoi
        // stops at the closing quote.
        frames.push_back(std::stoi(warning.substr(at + 30)));
    }
    // 0..100 ms covers frames 0-2; 100..480 frames 3-11; then 12 and the next pass's 0-2.
    EXPECT_EQ(frames, (std::vector<int>{1, 3, 5, 13, 1, 3}));
}

TEST_F(AnimatorTest, ASavedAnimNumberPastTheCountRestoresAsZeroWithTheWarning) {
    animator.CycleAnim(ANIMCHANNEL_ALL, wave_, 100, 0);
    // Checked at the end to show that one bad anim number doesn't spoil the rest of the record.
    animator.SetJointPos(5, JMOD_WORLD, zkVec3(1, 2, 3));
    animator.SetEntity(nullptr);
    zkFile_Memory file("save");
    {
        zkSaveGame savefile(&file);
        savefile.WriteObjectList();
        animator.Save(&savefile);
        savefile.Close();
    }
    file.MakeReadOnly();
    // Replaces the definition after the save with one that has two anims. The saved number of
    // wave, 6, no longer exists when the record is read back.
    animDecls.AddModelDef("body",
                          "{ mesh models/body.md5mesh anim walk models/walk.md5anim anim run models/run.md5anim }");
    TestHost().common.Clear();
    zkAnimator restored;
    zkRestoreGame in(&file);
    in.CreateObjects();
    try {
        restored.Restore(&in);
    } catch (const zkException& caught) {
        FAIL() << caught.error;
    }
    EXPECT_EQ(restored.CurrentAnim(0)->AnimNum(), 0);
    ASSERT_FALSE(Warnings().empty());
    const std::string expected =
        "Anim number " + std::to_string(wave_) + " out of range for model 'models/body.md5mesh' during save game";
    EXPECT_NE(Warnings()[0].find(expected), std::string::npos)
        << Warnings()[0];
    EXPECT_EQ(restored.NumJoints(), 12);
    ASSERT_EQ(restored.JointMods().Num(), 1);
    EXPECT_EQ(restored.JointMods()[0]->pos, zkVec3(1, 2, 3));
}

// ---- figure poses and playback rates in saves ----

class AnimatorSaves : public AnimatorTest {
protected:
    // 0.4375 is 7/16 and exact in binary, so its four bytes can be searched for in the save.
    // SavedWithPose writes it as the blend weight, and WithPoseFrameCut finds the pose data that
    // follows by it.
    static constexpr float WEIGHT_MARKER = 0.4375f;
    static constexpr size_t INT_SIZE = 4;
    // One modification as saved: a 4-byte mode, a 3x3 matrix and a position, 52 bytes in all.
    static constexpr size_t POSE_MOD_SIZE = 4 + 9 * 4 + 3 * 4;
    // Seven floats for each joint, four of rotation and three of position: 28 bytes.
    static constexpr size_t POSE_JOINT_SIZE = 7 * 4;

    // The animator saved while a figure pose drives two of its joints.
    std::string SavedWithPose() {
        animator.CycleAnim(ANIMCHANNEL_ALL, walk_, 100, 0);
        animator.InitAFPose();
        // Joint 3 is driven in rotation alone and joint 5 in rotation and position, so the save
        // covers two kinds of modification.
        animator.SetAFPoseJointMod(3, AFPOSE_AXIS, zkAngles(0, 30, 0).ToMat3(), zkVec3());
        animator.SetAFPoseJointMod(5, AFPOSE_BOTH, mat3Identity, zkVec3(1, 2, 3));
        animator.FinishAFPose(walk_, zkBounds(zkVec3(-8, -8, -8), zkVec3(8, 8, 8)), 200);
        animator.SetAFPoseBlendWeight(WEIGHT_MARKER);
        return Saved();
    }

    // The animator's record alone; its entity is not among the saved objects.
    std::string Saved() {
        // The entity stays detached afterwards, so tests that go on using this animator run it
        // without one, just like the restored copy they compare it with.
        animator.SetEntity(nullptr);
        zkFile_Memory file("save");
        zkSaveGame savefile(&file);
        savefile.WriteObjectList();
        animator.Save(&savefile);
        savefile.Close();
        // Built with an explicit length because the record is binary and holds zero bytes that
        // would end a C string.
        return std::string(file.GetDataPtr(), file.Length());
    }

    static int IntAt(const std::string& bytes, size_t at) {
        int value = 0;
        // Copied byte by byte because the offset into the string need not be aligned for an int.
        // The caller must leave at least four bytes after it.
        std::memcpy(&value, &bytes[at], sizeof(value));
        return value;
    }

    // The save with the pose's joint frame cut to its first `kept` joints.
    static std::string WithPoseFrameCut(std::string bytes, int kept) {
        const std::string marker(reinterpret_cast<const char*>(&WEIGHT_MARKER), sizeof(float));
        size_t at = bytes.find(marker);
        EXPECT_NE(at, std::string::npos);
        // A second match would leave it open which bytes the weight is, and the cut could land in
        // some other part of the save.
        EXPECT_EQ(bytes.find(marker, at + 1), std::string::npos) << "the marker is unique";
        at += sizeof(float);
        // Each list is a count followed by its entries, so the step over it is the count's own 4
        // bytes plus the entries: 2 driven joints would take 4 + 2 * 4 = 12.
        at += INT_SIZE + INT_SIZE * static_cast<size_t>(IntAt(bytes, at));   // driven joints
        at += INT_SIZE + POSE_MOD_SIZE * static_cast<size_t>(IntAt(bytes, at));  // joint modifications
        const int saved = IntAt(bytes, at);
        EXPECT_EQ(saved, 12) << "one pose joint per skeleton joint";
        // The count is rewritten to match the bytes left. The record then stays well formed, and
        // the restore has to notice the short pose itself rather than run out of data.
        std::memcpy(&bytes[at], &kept, sizeof(kept));
        // Keeping 2 of 12 joints leaves 56 bytes after the count and removes the next 280, so
        // whatever follows the frame moves up directly behind it.
        bytes.erase(at + INT_SIZE + POSE_JOINT_SIZE * static_cast<size_t>(kept),
                    POSE_JOINT_SIZE * static_cast<size_t>(saved - kept));
        return bytes;
    }

    // Restores the bytes into `restored`; the game error it raises, "" when it loads.
    std::string Restore(const std::string& bytes, zkAnimator& restored) {
        zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
        zkRestoreGame in(&file);
        in.CreateObjects();
        try {
            restored.Restore(&in);
        } catch (const zkException& caught) {
            return caught.error;
        }
        return "";
    }
};

TEST_F(AnimatorSaves, ARestoredPoseBuildsTheSameFrame) {
    const std::string bytes = SavedWithPose();
    // Built by the saving animator after its save, with the forced flag, so both sides compute
    // their frame afresh at the same time.
    ASSERT_TRUE(animator.CreateFrame(300, true));
    zkAnimator restored;
    ASSERT_EQ(Restore(bytes, restored), "");
    ASSERT_TRUE(restored.CreateFrame(300, true));
    int count = 0;
    zkJointMat* saved = nullptr;
    zkJointMat* loaded = nullptr;
    animator.GetJoints(&count, &saved);
    ASSERT_EQ(count, 12);
    restored.GetJoints(&count, &loaded);
    ASSERT_EQ(count, 12);
    for (int j = 0; j < count; j++) {
        // A joint matrix is three rows of four floats, rotation and position together, so twelve
        // values cover it.
        for (int k = 0; k < 12; k++) {
            EXPECT_NEAR(loaded[j].ToFloatPtr()[k], saved[j].ToFloatPtr()[k], EPSILON) << "joint " << j;
        }
    }
}

TEST_F(AnimatorSaves, APoseShorterThanTheSkeletonFailsTheRestore) {
    const std::string bytes = SavedWithPose();
    // An empty frame, one that ends before both driven joints (3 and 5), and one a single joint
    // short.
    for (const int kept : {0, 2, 11}) {
        zkAnimator restored;
        // Accepted, the frame built next would read the skeleton's pose past the saved joints.
        EXPECT_NE(Restore(WithPoseFrameCut(bytes, kept), restored).find("articulated-figure pose of"),
                  std::string::npos)
            << kept;
    }
}

TEST_F(AnimatorSaves, APlaybackRateThatIsNotFiniteOrFarOutOfRangeFailsTheRestore) {
    animator.CycleAnim(ANIMCHANNEL_ALL, walk_, 100, 0);
    struct Case {
        float rate;
        bool accepted;
    };
    // Negative rates are allowed. 3e9 is finite but above what an int holds, so a check for
    // infinity and NaN alone would let it through.
    const Case cases[] = {{2.0f, true},
                          {-0.5f, true},
                          {1e30f, false},
                          {-1e30f, false},
                          {3e9f, false},
                          {std::numeric_limits<float>::infinity(), false},
                          {std::numeric_limits<float>::quiet_NaN(), false}};
    for (const Case& c : cases) {
        // Written straight into the live blend, so the save carries the value unchecked and the
        // restore is what has to refuse it.
        animator.CurrentAnim(ANIMCHANNEL_ALL)->rate = c.rate;
        const std::string bytes = Saved();
        zkAnimator restored;
        const std::string error = Restore(bytes, restored);
        if (!c.accepted) {
            EXPECT_NE(error.find("invalid playback rate"), std::string::npos) << c.rate;
            continue;
        }
        ASSERT_EQ(error, "") << c.rate;
        EXPECT_EQ(restored.CurrentAnim(ANIMCHANNEL_ALL)->AnimTime(400),
                  animator.CurrentAnim(ANIMCHANNEL_ALL)->AnimTime(400))
            << c.rate;
        EXPECT_TRUE(restored.CreateFrame(400, true)) << c.rate;
    }
}

// ---- turning anims: the root's rotation as turning motion ----

// Three joints; the root turns evenly about z by `degrees` over the frames.
AnimSpec MakeTurn(int numFrames, float degrees) {
    AnimSpec spec = MakeWalk(numFrames, 0.0f);
    // The root keeps one animated component, the z of its rotation. As the root comes first, that
    // component is entry 0 of each frame, and the walk's movement of the root drops out.
    spec.joints[0].bits = ANIM_QZ;
    for (int f = 0; f < numFrames; f++) {
        // Runs from 0 on the first frame to 1 on the last. It needs at least two frames, or it
        // divides by zero.
        const float along = static_cast<float>(f) / static_cast<float>(numFrames - 1);
        // A turn about z by an angle has the sine of half that angle as its z. Frame 6 of 13 in a
        // 90 degree turn is at 45 degrees, so it stores sin(22.5) or about 0.383. Past 180 degrees
        // the sine falls again and would repeat earlier frames.
        spec.frames[static_cast<size_t>(f)][0] = std::sin(degrees * along * zkMath::HALF_DEG2RAD);
    }
    return spec;
}

zkMat3 TurnAboutZ(float degrees) {
    const float half = degrees * zkMath::HALF_DEG2RAD;
    return zkQuat(0.0f, 0.0f, std::sin(half), std::cos(half)).ToMat3();
}

void ExpectMatNear(const zkMat3& actual, const zkMat3& expected, const char* what) {
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) {
            EXPECT_NEAR(actual[r][c], expected[r][c], EPSILON) << what << " [" << r << "][" << c << "]";
        }
    }
}

// Needs no map or entity. SetModel is left to the tests because one of them sets the option flag
// first. The anims turn and plain share one file, so a difference between them can only come from
// anim_turn.
class AnimatorTurnTest : public AnimTest {
protected:
    void SetUp() override {
        AnimTest::SetUp();
        const AnimSpec turn = MakeTurn(13, 90.0f);  // 500 ms a pass
        AddMesh("models/turner.md5mesh", turn.joints);
        AddAnimFile("models/turn.md5anim", turn);
        AddAnimFile("models/fast.md5anim", MakeTurn(13, 180.0f));
        animDecls.AddModelDef("turner",
                              "{ mesh models/turner.md5mesh\n"
                              "  anim turn models/turn.md5anim { anim_turn }\n"
                              "  anim plain models/turn.md5anim\n"
                              "  anim mix models/turn.md5anim, models/fast.md5anim { anim_turn }\n"
                              "}");
    }
    void TearDown() override {
        animator.FreeData();
        AnimTest::TearDown();
    }
    zkAnimator animator;
};

TEST_F(AnimatorTurnTest, ATurningAnimReportsTheRootsTurnBetweenTwoTimes) {
    ASSERT_NE(animator.SetModel("turner"), nullptr);
    zkMat3 delta;
    animator.CycleAnim(ANIMCHANNEL_ALL, animator.GetAnim("turn"), 0, 0);
    // 90 degrees in 500 ms is 0.18 per millisecond, so the root stands at 22.5 degrees at 125 and
    // at 67.5 at 375.
    ASSERT_TRUE(animator.GetOriginRotationDelta(125, 375, delta));
    ExpectMatNear(delta, TurnAboutZ(45.0f), "22.5 to 67.5 degrees");
    EXPECT_FALSE(animator.GetOriginRotationDelta(200, 200, delta));
    // The matrix still held the 45 degree turn from the call above, so this shows that a false
    // result also resets it to identity.
    ExpectMatNear(delta, mat3Identity, "no time between");

    // Synced files mix their turns the way they mix their poses.
    animator.CycleAnim(ANIMCHANNEL_ALL, animator.GetAnim("mix"), 1000, 0);
    // Over the same 250 ms the first file turns 45 degrees and the second 90, so equal weights
    // should give 67.5.
    ASSERT_TRUE(animator.CurrentAnim(ANIMCHANNEL_ALL)->SetSyncedAnimWeight(0, 0.5f));
    ASSERT_TRUE(animator.CurrentAnim(ANIMCHANNEL_ALL)->SetSyncedAnimWeight(1, 0.5f));
    ASSERT_TRUE(animator.GetOriginRotationDelta(1125, 1375, delta));
    ExpectMatNear(delta, TurnAboutZ(67.5f), "halfway between 45 and 90 degrees");

    animator.CycleAnim(ANIMCHANNEL_ALL, animator.GetAnim("plain"), 2000, 0);
    EXPECT_FALSE(animator.GetOriginRotationDelta(2125, 2375, delta)) << "without the turning option";
    ExpectMatNear(delta, mat3Identity, "without the turning option");
}

TEST_F(AnimatorTurnTest, WithTheOriginHeldATurningRootKeepsAQuarterTurnAboutX) {
    animator.SetOptionFlag(true);
    ASSERT_NE(animator.SetModel("turner"), nullptr);
    // Each frame is built 250 ms into a 90 degree turn, so the file has the root at 45 degrees
    // about z. The turning anim loses that and keeps a fixed -90 degrees about x, while plain
    // keeps the 45 degrees.
    const struct {
        const char* anim;
        zkMat3 root;
    } cases[] = {
        {"turn", zkQuat(-0.70710677f, 0.0f, 0.0f, 0.70710677f).ToMat3()},
        {"plain", TurnAboutZ(45.0f)},
    };
    int time = 0;
    for (const auto& c : cases) {
        animator.CycleAnim(ANIMCHANNEL_ALL, animator.GetAnim(c.anim), time, 0);
        ASSERT_TRUE(animator.CreateFrame(time + 250, true)) << c.anim;
        int numJoints = 0;
        zkJointMat* joints = nullptr;
        animator.GetJoints(&numJoints, &joints);
        zkMat3 root;
        for (int r = 0; r < 3; r++) {
            for (int col = 0; col < 3; col++) {
                // Rows and columns are swapped on the way, because a joint matrix holds the
                // rotation transposed compared with zkMat3. Its fourth column is the position,
                // which is checked for zero below.
                root[r][col] = joints[0][col][r];
            }
            EXPECT_NEAR(joints[0][r][3], 0.0f, EPSILON) << c.anim << " keeps the root's movement out";
        }
        ExpectMatNear(root, c.root, c.anim);
        time += 1000;
    }
}

}  // namespace
}  // namespace animtest
