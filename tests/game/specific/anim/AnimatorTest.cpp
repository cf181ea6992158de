// The game's animator: cycle rotation among an anim's variants, the freeze
// rules for whether it animates, copying and the playing queries.

#include <gtest/gtest.h>

#include "baselib/core/Exception.h"
#include "game/entity/AnimatedEntity.h"
#include "game/anim/Anim.h"
#include "game/gamesys/Event.h"
#include "game/specific/anim/Animator.h"
#include "game/specific/entity/GameEvents.h"
#include "tests/game/anim/AnimFixture.h"

namespace {

// An animated entity that forwards the rotation check to its animator and counts the rotate event.
class RotatingProbe : public zkAnimatedEntity {
    ZK_CLASS_PROTOTYPE(RotatingProbe)

public:
    void Spawn() {}
    void Save(zkSaveGame*) const {}
    void Restore(zkRestoreGame*) {}
    // A due rotation reaches the animator through this handler: RunTo serves the queued check, the
    // check calls CheckCycleRotate, and that runs the event given to CycleAnim, which raises the
    // count.
    void Event_CheckCycleRotate() { animator.CheckCycleRotate(); }
    void Event_Rotated() { rotations++; }
    int rotations = 0;
};

const zkEventDef EV_TestRotated("<testRotated>", nullptr, 0);

}  // namespace

// Both mappings are needed. Without the first, a served check would not reach the animator;
// without the second, rotations would stay 0 however often the cycle rotated.
ZK_CLASS_DECLARATION(zkAnimatedEntity, RotatingProbe)
ZK_EVENT(EV_CheckCycleRotate, RotatingProbe::Event_CheckCycleRotate)
ZK_EVENT(EV_TestRotated, RotatingProbe::Event_Rotated)
ZK_END_CLASS

namespace animtest {
namespace {

// The order of the anim lines fixes the numbers IDLE, IDLE2 and WALK below. The names idle and
// idle2 differ by a trailing number, which makes them variants of one anim, while walk stands
// alone. Only idle carries random_cycle_start, so idle2 and walk begin at their first frame.
const char* const VARIANTS_DEF =
    "{ mesh models/body.md5mesh\n"
    "  anim idle models/idle.md5anim { random_cycle_start }\n"
    "  anim idle2 models/idle2.md5anim\n"
    "  anim walk models/walk.md5anim\n"
    "}";

// A seed whose next draw of the game's generator is the value.
unsigned int SeedDrawing(int value) {
    // The multiplier is odd, so the low 15 bits of the result take every value from 0 to 32767
    // once in any 32768 consecutive seeds, and a draw in that range is found. Seed 0 draws 1, for
    // example, so SeedDrawing(1) returns 0 on the first try.
    for (unsigned int seed = 0; seed < 0x10000u; seed++) {
        if (static_cast<int>((seed * 69069u + 1u) & 0x7FFFu) == value) {
            return seed;
        }
    }
    // Reached when the value lies outside 0 to 32767, which no seed can draw.
    return 0;
}

class GameAnimatorTest : public AnimTest {
protected:
    void SetUp() override {
        AnimTest::SetUp();
        const AnimSpec idle = MakeTwelveJointAnim(25, 0.0f, 0.0f);  // 1000 ms a pass
        // The mesh takes its joints from the idle anim, and the other two anims come from the same
        // twelve-joint maker, so one skeleton fits all three.
        AddMesh("models/body.md5mesh", idle.joints);
        AddAnimFile("models/idle.md5anim", idle);
        AddAnimFile("models/idle2.md5anim", MakeTwelveJointAnim(49, 1.0f, 0.0f));  // 2000 ms
        AddAnimFile("models/walk.md5anim", MakeTwelveJointAnim(25, 2.0f, 16.0f));
        animDecls.AddModelDef("variants", VARIANTS_DEF);
        // A second model with three joints, for the tests that move a figure pose between
        // skeletons of different size.
        const AnimSpec stride = MakeWalk(25, 16.0f);
        AddMesh("models/small.md5mesh", stride.joints);
        AddAnimFile("models/stride.md5anim", stride);
        animDecls.AddModelDef("small", "{ mesh models/small.md5mesh\n  anim stride models/stride.md5anim\n}");
        StartTinyMap();
        zkDict args;
        args.Set("model", "variants");
        ent = static_cast<RotatingProbe*>(gameLocal.SpawnEntityType(RotatingProbe::Type, &args));
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the
        // animator without checking for its model.
        ASSERT_NE(ent->animator.ModelHandle(), nullptr);
    }
    // Runs the queued events due by the time.
    static void RunTo(int time) {
        // The clock moves before the events are served, in a single jump. Tests that care about a
        // boundary therefore step to it exactly, as with START + 699 and then START + 700.
        gameLocal.time = time;
        zkEvent::ServiceEvents();
    }
    // The reference is writable, so tests can freeze a blend or set its thaw time directly.
    // Channel 0 is ANIMCHANNEL_ALL and channel 1 the torso.
    wqAnimBlend& Slot(int channel, int slot) {
        return static_cast<wqAnimBlend&>(*(ent->animator.CurrentAnim(channel) + slot));
    }

    RotatingProbe* ent = nullptr;
    // Anim numbers start at 1 and follow the order in VARIANTS_DEF; reordering that text would
    // break these constants.
    static constexpr int IDLE = 1;
    static constexpr int IDLE2 = 2;
    static constexpr int WALK = 3;
};

TEST_F(GameAnimatorTest, ACycleStartedPartWayRotatesWhenItsPassEnds) {
    constexpr int START = 10000;
    gameLocal.time = START;
    // The draw gives 9830 / 32768 * 1000 = 299.99 ms, so the start is 9700.01, cut to 9700, and
    // 300 ms of the pass have gone by at START.
    gameLocal.random = SeedDrawing(9830);  // 299.99 ms back from START: the start truncates to 300 ms back
    ent->animator.CycleAnim(ANIMCHANNEL_ALL, IDLE, START, 0, &EV_TestRotated);
    ASSERT_EQ(Slot(0, 0).AnimTime(START), 300);
    // The first pass is partial: 1000 - 300 = 700 ms remain, so rotation is due at 10700 and not a
    // full pass after START.
    EXPECT_EQ(Slot(0, 0).cycleRotateTime, START + 700);

    RunTo(START + 699);
    EXPECT_EQ(ent->rotations, 0);
    EXPECT_EQ(Slot(0, 0).GetStartTime(), START - 300);
    // Seeded right before the rotation, because the draw for the random start has already moved
    // the generator on.
    gameLocal.random = SeedDrawing(1);  // the rotation picks the second variant
    RunTo(START + 700);
    EXPECT_EQ(ent->rotations, 1) << "the rotate event runs with each rotation";
    EXPECT_EQ(Slot(0, 0).AnimNum(), IDLE2);
    EXPECT_EQ(Slot(0, 0).GetStartTime(), START + 700) << "the picked variant starts over";
    const int length = Slot(0, 0).AnimLength();
    EXPECT_EQ(length, 2000);
    // 10700 + 2000 = 12700: the next rotation follows the length of the picked variant, not that
    // of the anim first asked for.
    EXPECT_EQ(Slot(0, 0).cycleRotateTime, START + 700 + length);
    RunTo(START + 700 + length);
    EXPECT_EQ(ent->rotations, 2) << "each rotation schedules the next a full pass later";
}

TEST_F(GameAnimatorTest, OnlyAnimsWithVariantsAskedForByTheirShortNameRotate) {
    gameLocal.time = 5000;
    ent->animator.CycleAnim(ANIMCHANNEL_ALL, WALK, 5000, 0, nullptr);
    EXPECT_LE(Slot(0, 0).cycleRotateTime, 0) << "one variant only";

    const int byFullName = ent->animator.GetAnim("idle2");
    ASSERT_EQ(byFullName, IDLE2);
    ent->animator.CycleAnim(ANIMCHANNEL_ALL, byFullName, 5000, 0, nullptr);
    EXPECT_LE(Slot(0, 0).cycleRotateTime, 0) << "a numbered name asks for that very anim";

    // The name lookup affects the cycle that follows it, so it comes after the idle2 cycle has
    // been checked. Looking up the short name makes rotation possible again.
    const int byShortName = ent->animator.GetAnim("idle");
    ent->animator.CycleAnim(ANIMCHANNEL_ALL, byShortName, 5100, 0, nullptr);
    // Just a lower bound, since idle starts at a random point and this test sets no seed.
    EXPECT_GT(Slot(0, 0).cycleRotateTime, 5100);
}

TEST_F(GameAnimatorTest, TwoChecksAtOneTimeRotateOnceAndAReplacedCycleIsLeftAlone) {
    gameLocal.time = 2000;
    gameLocal.random = 0;
    // Here IDLE2 is passed as a plain number with no name lookup before it, and it does rotate.
    // The same number obtained through GetAnim("idle2") does not, as the preceding test shows.
    ent->animator.CycleAnim(ANIMCHANNEL_ALL, IDLE2, 2000, 0, &EV_TestRotated);
    ASSERT_GT(Slot(0, 0).cycleRotateTime, 2000);
    gameLocal.time = Slot(0, 0).cycleRotateTime;
    // The clock was set without serving events, so the checks are delivered by hand. The first
    // moves the rotate time a pass ahead, and the second then finds nothing due.
    ent->ProcessEvent(&EV_CheckCycleRotate);
    ent->ProcessEvent(&EV_CheckCycleRotate);
    EXPECT_EQ(ent->rotations, 1);

    ent->animator.PlayAnim(ANIMCHANNEL_ALL, WALK, gameLocal.time + 10, 0);
    // 5000 ms is longer than a pass of either variant, so a rotation still pending would have come
    // due by now.
    RunTo(gameLocal.time + 5000);
    EXPECT_EQ(ent->rotations, 1) << "the play cancelled the pending rotation";
    EXPECT_EQ(Slot(0, 0).AnimNum(), WALK);
}

TEST_F(GameAnimatorTest, FrozenBlendsCountAsAnimatingOnlyInPairs) {
    gameLocal.time = 100;
    ent->animator.PlayAnim(ANIMCHANNEL_ALL, WALK, 100, 0);
    ent->animator.PlayAnim(ANIMCHANNEL_TORSO, WALK, 100, 0);
    // 100 + 1000 + 10 = 1110, just past the end of both plays, so the anims themselves no longer
    // count and freezing alone decides the answers below.
    const int done = 100 + Slot(0, 0).AnimLength() + 10;
    gameLocal.time = done;
    EXPECT_FALSE(ent->animator.IsAnimating(done));
    Slot(0, 0).Freeze(done);
    EXPECT_FALSE(ent->animator.IsAnimating(done)) << "one frozen blend";
    Slot(1, 0).Freeze(done);
    EXPECT_TRUE(ent->animator.IsAnimating(done)) << "two frozen blends";
    EXPECT_TRUE(ent->animator.FrameHasChanged(done));
}

TEST_F(GameAnimatorTest, CheckThawThawsBlendsWhoseTimeHasCome) {
    gameLocal.time = 100;
    ent->animator.CycleAnim(ANIMCHANNEL_ALL, WALK, 100, 0);
    ent->animator.CycleAnim(ANIMCHANNEL_TORSO, WALK, 100, 0);
    Slot(0, 0).Freeze(100);
    Slot(0, 0).thawTime = 400;
    Slot(1, 0).Freeze(100);
    gameLocal.time = 399;
    ent->animator.CheckThaw();
    EXPECT_TRUE(Slot(0, 0).frozen);
    gameLocal.time = 400;
    ent->animator.CheckThaw();
    EXPECT_FALSE(Slot(0, 0).frozen);
    // Frozen at 100 and thawed at 400, the start moves from 100 to 400, so the anim resumes at
    // time 0 where it stopped instead of jumping 300 ms ahead.
    EXPECT_EQ(Slot(0, 0).GetStartTime(), 400) << "the frozen time is skipped";
    EXPECT_TRUE(Slot(1, 0).frozen) << "no thaw time";
}

TEST_F(GameAnimatorTest, PlayingQueriesAndTheChannelCheck) {
    gameLocal.time = 100;
    ent->animator.PlayAnim(ANIMCHANNEL_TORSO, WALK, 100, 0);
    const zkAnim* walk = ent->animator.GetAnimPtr(WALK);
    EXPECT_TRUE(ent->animator.FindAnim(ANIMCHANNEL_TORSO, walk));
    // FindAnim looks at the one channel it is given, so a torso anim is not found on
    // ANIMCHANNEL_ALL, whereas IsAnimPlaying takes no channel and still finds it.
    EXPECT_FALSE(ent->animator.FindAnim(ANIMCHANNEL_ALL, walk));
    EXPECT_TRUE(ent->animator.IsAnimPlaying(walk));
    EXPECT_TRUE(ent->animator.IsAnimPlayingByName("walk"));
    EXPECT_FALSE(ent->animator.IsAnimPlayingByName("nothing"));
    gameLocal.time = 100 + walk->Length() + 1;
    EXPECT_FALSE(ent->animator.IsAnimPlaying(walk)) << "done";
    EXPECT_THROW(ent->animator.FindAnim(5, walk), zkException);
    try {
        ent->animator.FindAnim(-1, walk);
    } catch (const zkException&) {
    }
    EXPECT_NE(Output().find("wqAnimator::FindAnim : channel out of range"), std::string::npos);
}

TEST_F(GameAnimatorTest, CopiesTakeChannelsAndPoseButNotTheModel) {
    gameLocal.time = 100;
    ent->animator.CycleAnim(ANIMCHANNEL_ALL, WALK, 100, 0);
    ent->animator.SetJointPos(2, JMOD_WORLD, zkVec3(1.0f, 2.0f, 3.0f));
    zkDict args;
    args.Set("model", "variants");
    auto* twin = static_cast<RotatingProbe*>(gameLocal.SpawnEntityType(RotatingProbe::Type, &args));
    wqAnimator& copy = twin->animator;
    // The two calls split the work: CopyChannels brings the blends with their start times, so both
    // animators stay in step, and CopyFrom brings the joint modifications and the figure pose.
    copy.CopyChannels(ent->animator);
    copy.CopyFrom(ent->animator);
    EXPECT_EQ(copy.CurrentAnim(0)->AnimNum(), WALK);
    EXPECT_EQ(copy.CurrentAnim(0)->GetStartTime(), 100);
    ASSERT_EQ(copy.JointMods().Num(), 1);
    // Separate records let either animator change or drop its modifications without touching the
    // other's.
    EXPECT_NE(copy.JointMods()[0], ent->animator.JointMods()[0]) << "records are duplicated";
    EXPECT_EQ(copy.JointMods()[0]->pos, zkVec3(1.0f, 2.0f, 3.0f));
    copy.CopyFrom(ent->animator);
    EXPECT_EQ(copy.JointMods().Num(), 1) << "its own records were replaced";

    wqAnimator bare;
    bare.CopyChannels(ent->animator);
    bare.CopyFrom(ent->animator);
    EXPECT_EQ(bare.ModelDef(), nullptr);
    // The channels copy even without a model, but the joint modification on joint 2 does not,
    // because this animator has no joints.
    EXPECT_EQ(bare.CurrentAnim(0)->AnimNum(), WALK);
    EXPECT_EQ(bare.JointMods().Num(), 0) << "a modification of a joint it does not have is left out";
}

// A figure pose on the twelve-joint model, its hand driven; the posed joints are the hand and its parents.
void PoseHand(wqAnimator& animator, int anim, int joint) {
    // The pose is opened, given its joint and then finished, in that order; the tests read
    // AFPoseJoints after the last step.
    animator.InitAFPose();
    animator.SetAFPoseJointMod(joint, AFPOSE_AXIS, mat3Identity, vec3Zero);
    animator.FinishAFPose(anim, zkBounds(zkVec3(-8.0f, -8.0f, 0.0f), zkVec3(8.0f, 8.0f, 64.0f)), 100);
}

TEST_F(GameAnimatorTest, AFigurePoseIsCopiedOnlyIntoAModelOfTheSameJointCount) {
    gameLocal.time = 100;
    PoseHand(ent->animator, WALK, 9);
    ASSERT_GT(ent->animator.AFPoseJoints().Num(), 1);
    auto spawn = [](const char* model) {
        zkDict args;
        args.Set("model", model);
        return static_cast<RotatingProbe*>(gameLocal.SpawnEntityType(RotatingProbe::Type, &args));
    };
    RotatingProbe* twin = spawn("variants");
    twin->animator.CopyFrom(ent->animator);
    ASSERT_EQ(twin->animator.AFPoseJoints().Num(), ent->animator.AFPoseJoints().Num());
    EXPECT_EQ(twin->animator.AFPoseJoints()[0], ent->animator.AFPoseJoints()[0]);
    // The twin plays no anim, so a true result can come from the copied pose alone.
    EXPECT_TRUE(twin->animator.CreateFrame(gameLocal.time, true)) << "the copied pose drives the frame";

    RotatingProbe* small = spawn("small");
    ASSERT_EQ(small->animator.NumJoints(), 3);
    small->animator.CopyFrom(ent->animator);
    EXPECT_EQ(small->animator.AFPoseJoints().Num(), 0) << "a twelve-joint pose on a three-joint body";
    small->animator.CreateFrame(gameLocal.time, true);

    PoseHand(small->animator, 1, 2);
    ASSERT_GT(small->animator.AFPoseJoints().Num(), 0);
    // The twin still holds the twelve-joint pose copied earlier. An empty list afterwards shows
    // that a mismatched source also clears the pose already there, rather than leaving the old one
    // in place.
    twin->animator.CopyFrom(small->animator);
    EXPECT_EQ(twin->animator.AFPoseJoints().Num(), 0) << "a three-joint pose on a twelve-joint body";
    twin->animator.CreateFrame(gameLocal.time, true);
}

TEST_F(GameAnimatorTest, AModelOfAnotherJointCountDropsTheFigurePoseAndOneOfTheSameKeepsIt) {
    gameLocal.time = 100;
    wqAnimator& animator = ent->animator;
    PoseHand(animator, WALK, 9);
    const int posed = animator.AFPoseJoints().Num();
    ASSERT_GT(posed, 1);
    animator.SetModel("variants");
    EXPECT_EQ(animator.AFPoseJoints().Num(), posed) << "the same skeleton keeps its pose";

    animator.SetModel("small");
    ASSERT_EQ(animator.NumJoints(), 3);
    EXPECT_EQ(animator.AFPoseJoints().Num(), 0) << "a twelve-joint pose on a three-joint body";
    EXPECT_FALSE(animator.IsAnimating(gameLocal.time));
    EXPECT_FALSE(animator.CreateFrame(gameLocal.time, true)) << "nothing drives the frame";

    // Joint 2 exists on both skeletons, so what drops the pose below is the joint count, 3 against
    // 12, and not an index out of range.
    PoseHand(animator, 1, 2);
    ASSERT_GT(animator.AFPoseJoints().Num(), 0);
    animator.SetModel("variants");
    EXPECT_EQ(animator.AFPoseJoints().Num(), 0) << "a three-joint pose on a twelve-joint body";
    EXPECT_FALSE(animator.CreateFrame(gameLocal.time, true));
}

}  // namespace
}  // namespace animtest
