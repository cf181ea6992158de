// Frame building: the time cache, the stopped-animating rebuild, bounds,
// each joint-modification kind against a plain scalar reference, and a
// golden frame of two blended cycles, a torso anim and two modified joints.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "baselib/math/Angles.h"
#include "framework/CVarSystem.h"
#include "game/anim/Anim.h"
#include "game/anim/Animator.h"
#include "game/GameCVars.h"
#include "game/anim/DeclModelDef.h"
#include "game/anim/MD5Anim.h"
#include "tests/game/anim/AnimFixture.h"
#include "tests/game/anim/CreateFrameGolden.h"

namespace animtest {
namespace {

// Largest difference allowed per matrix element, since the animator and the reference may round
// differently on the way to the same pose.
constexpr float EPSILON = 1e-5f;

// A joint in model space. Vectors multiply from the left, as in t * R, so the rows of R are the
// joint's axes.
struct Pose {
    zkMat3 R;
    zkVec3 t;
};

// The frame as the kinds table defines it, in zkMat3 arithmetic, one joint at a time.
std::vector<Pose> ReferenceFrame(const zkJointQuat* local, const int* parents, int count, const zkVec3& offset,
                                 const std::map<int, jointMod_t>& mods) {
    // Joints are built in index order, so each parent must have a lower index than its children;
    // otherwise an unbuilt pose would be read.
    std::vector<Pose> out(static_cast<size_t>(count));
    for (int i = 0; i < count; i++) {
        const zkMat3 R = local[i].q.ToMat3();
        const zkVec3 t = local[i].t;
        const auto found = mods.find(i);
        const jointMod_t* mod = found != mods.end() ? &found->second : nullptr;
        Pose& pose = out[static_cast<size_t>(i)];
        // The root has no parent to combine with, so kinds that differ only in how they treat the
        // parent fall together: axis kinds 2 and 4 both replace the rotation, and position kinds 2
        // to 4 all replace the translation.
        if (i == 0) {
            const int axis = mod != nullptr ? mod->transform_axis : 0;
            const int pos = mod != nullptr ? mod->transform_pos : 0;
            pose.R = axis == 1 ? mod->mat * R : axis == 2 || axis == 4 ? mod->mat : axis == 3 ? R * mod->mat : R;
            pose.t = pos == 1 ? t + mod->pos : pos >= 2 ? mod->pos : t;
            // The offset is added after the modification, so an overridden root is shifted too. A
            // position override of (1, -2, 3) with the offset (0, 0, 2) ends at (1, -2, 5).
            pose.t += offset;
            continue;
        }
        const Pose& parent = out[static_cast<size_t>(parents[i])];
        const int axis = mod != nullptr ? mod->transform_axis : 0;
        const int pos = mod != nullptr ? mod->transform_pos : 0;
        // The side of the product decides the space. Kind 1 turns before the joint's own rotation,
        // kind 3 after the parent's, thus in model space. Kind 2 drops the joint's rotation but
        // keeps the parent's, and kind 4 drops both.
        switch (axis) {
            case 1: pose.R = mod->mat * (R * parent.R); break;
            case 2: pose.R = mod->mat * parent.R; break;
            case 3: pose.R = (R * parent.R) * mod->mat; break;
            case 4: pose.R = mod->mat; break;
            default: pose.R = R * parent.R; break;
        }
        // Kinds 1 and 2 pass the shift through the parent's rotation; kind 3 adds it unrotated in
        // model space, and kind 4 ignores parent and animation. The parent pose already holds its
        // own modification, so a change made on one joint carries down to its children.
        switch (pos) {
            case 1: pose.t = parent.t + (t + mod->pos) * parent.R; break;
            case 2: pose.t = parent.t + mod->pos * parent.R; break;
            case 3: pose.t = parent.t + t * parent.R + mod->pos; break;
            case 4: pose.t = mod->pos; break;
            default: pose.t = parent.t + t * parent.R; break;
        }
    }
    return out;
}

class AnimatorFrameTest : public AnimTest {
protected:
    // The three anims share one skeleton but differ in phase and travel, so a blend that picks the
    // wrong anim shows in the result. The visual offset of 2 along z is not zero, so leaving it
    // out of a frame shows as well. Files and mesh are registered before SetModel looks the
    // definition up.
    void SetUp() override {
        AnimTest::SetUp();
        const AnimSpec walk = MakeTwelveJointAnim(13, 0.0f, 32.0f);
        AddMesh("models/body.md5mesh", walk.joints);
        AddAnimFile("models/walk.md5anim", walk);
        AddAnimFile("models/run.md5anim", MakeTwelveJointAnim(13, 1.5f, 64.0f));
        AddAnimFile("models/wave.md5anim", MakeTwelveJointAnim(25, 4.5f, 0.0f));
        animDecls.AddModelDef("body",
                              "{ mesh models/body.md5mesh offset ( 0 0 2 ) channel torso ( *chest )\n"
                              "  anim walk models/walk.md5anim anim run models/run.md5anim\n"
                              "  anim wave models/wave.md5anim }");
        ASSERT_NE(animator.SetModel("body"), nullptr);
    }

    // The animator drops its anims while the manager behind them still exists; the base TearDown
    // shuts that manager down.
    void TearDown() override {
        animator.FreeData();
        AnimTest::TearDown();
    }

    void ExpectFrameEquals(const std::vector<Pose>& expected, const char* what) {
        int numJoints = 0;
        zkJointMat* joints = nullptr;
        animator.GetJoints(&numJoints, &joints);
        ASSERT_EQ(numJoints, static_cast<int>(expected.size()));
        for (int j = 0; j < numJoints; j++) {
            for (int r = 0; r < 3; r++) {
                // A zkJointMat has three rows of four floats with the translation in the last
                // column. Its rotation part is the transpose of a zkMat3, hence the swapped
                // indexes [c][r] and [r][c] below.
                EXPECT_NEAR(joints[j][r][3], expected[static_cast<size_t>(j)].t[r], EPSILON) << what << " joint " << j;
                for (int c = 0; c < 3; c++) {
                    EXPECT_NEAR(joints[j][c][r], expected[static_cast<size_t>(j)].R[r][c], EPSILON)
                        << what << " joint " << j << " R" << r << c;
                }
            }
        }
    }

    zkAnimator animator;
};

TEST_F(AnimatorFrameTest, TheTimeCacheAndTheStoppedRebuild) {
    animator.PlayAnim(ANIMCHANNEL_ALL, animator.GetAnim("walk"), 100, 0);
    EXPECT_TRUE(animator.CreateFrame(150, false));
    EXPECT_FALSE(animator.CreateFrame(150, false)) << "once per game time";
    EXPECT_TRUE(animator.CreateFrame(160, false));
    // Thirteen frames at 24 per second last 12 / 24 s = 500 ms, so a play started at 100 ends at
    // 600 and is finished within this service call.
    animator.ServiceAnims(600, 700);  // the single play is over
    EXPECT_TRUE(animator.CreateFrame(700, false)) << "once more with the stopped pose";
    EXPECT_FALSE(animator.CreateFrame(716, false));
    EXPECT_TRUE(animator.CreateFrame(716, true)) << "forced";
    cvarSystem->SetInteger("r_showSkel", 1);
    // The result is taken first and checked after the cvar is back at 0, so the last call below
    // sees the normal cache again.
    const bool whileShown = animator.CreateFrame(716, false);
    cvarSystem->SetInteger("r_showSkel", 0);
    EXPECT_TRUE(whileShown) << "a shown skeleton is built on every call";
    // Time 716 was already built, and with the skeleton hidden the same time is answered from the
    // cache.
    EXPECT_FALSE(animator.CreateFrame(716, false));
}

TEST_F(AnimatorFrameTest, BoundsComeFromTheBlendsOrTheModel) {
    zkBounds bounds;
    ASSERT_TRUE(animator.GetBounds(100, bounds));
    EXPECT_EQ(bounds.max.z, 72.0f) << "the model's own bounds before anything plays";
    animator.CycleAnim(ANIMCHANNEL_ALL, animator.GetAnim("walk"), 0, 0);
    ASSERT_TRUE(animator.GetBounds(0, bounds));
    // The walk's box tops out at 64 and the definition's offset adds 2, giving 66. This differs
    // from the model's 72, so the two sources of bounds cannot be confused.
    EXPECT_NEAR(bounds.max.z, 64.0f + 2.0f, EPSILON) << "the file's box moved by the visual offset";
}

// origin 0, hips 1, spine 2, chest 3, neck 4, head 5, l_arm 6 (under chest) ...
TEST_F(AnimatorFrameTest, TheFirstChildFollowsJointOrderAndANameThatIsNoJointGivesTheRoot) {
    EXPECT_EQ(animator.GetFirstChild("spine"), 3);
    EXPECT_EQ(animator.GetFirstChild("chest"), 4) << "the neck comes before the arms";
    EXPECT_EQ(animator.GetFirstChild("head"), 5) << "a joint without children answers itself";
    // The root's index 0 is also a valid answer, so a caller cannot tell an unknown name from the
    // root by this result.
    EXPECT_EQ(animator.GetFirstChild("no_such_joint"), 0);
}

// A frame 3000 units across: the bounds check warns on every query while it is on, and never when off.
TEST_F(AnimatorFrameTest, WideFrameBoundsWarnOnEveryQueryOnlyUnderTheBoundsCheck) {
    std::string text = MakeTwelveJointAnim(13, 0.0f, 0.0f).Text();
    // Points just past the opening line of the bounds block. The replacement then runs up to the
    // next closing brace, so the block's contents are exchanged and its frame lines stay as they
    // were.
    const size_t from = text.find("bounds {\n") + std::strlen("bounds {\n");
    std::string wide;
    // One line for each of the 13 frames, to keep the block in step with the frame count of the
    // text.
    for (int f = 0; f < 13; f++) {
        wide += "\t( -1500 -8 0 ) ( 1500 8 64 )\n";
    }
    text.replace(from, text.find('}', from) - from, wide);
    TestHost().fileSystem.AddFile("models/wide.md5anim", text);
    animDecls.AddModelDef("wide", "{ mesh models/body.md5mesh anim wide models/wide.md5anim }");
    ASSERT_NE(animator.SetModel("wide"), nullptr);
    animator.CycleAnim(ANIMCHANNEL_ALL, animator.GetAnim("wide"), 0, 0);
    zkBounds bounds;
    // A reference to the live list is needed here, because the fixture's Warnings() returns a copy
    // that would neither clear nor grow.
    std::vector<std::string>& warnings = TestHost().common.warnings;
    warnings.clear();
    ASSERT_TRUE(animator.GetBounds(16, bounds));
    EXPECT_TRUE(warnings.empty()) << "silent while the check is off";
    {
        // The check is on only inside this block. Asking twice for the same time must warn twice,
        // which gives the count of 2 below.
        const ScopedCVarValue check(g_debugBounds, 1);
        ASSERT_TRUE(animator.GetBounds(32, bounds));
        ASSERT_TRUE(animator.GetBounds(32, bounds));
    }
    ASSERT_EQ(warnings.size(), 2u);
    // The two numbers are the box's extents: 1500 - (-1500) = 3000 along x and 8 - (-8) = 16 along
    // y.
    EXPECT_NE(warnings[0].find("big frameBounds on model 'models/body.md5mesh': 3000.000000,16.000000"),
              std::string::npos)
        << warnings[0];
}

// Compares the rows element by element within epsilon, so it suits poses that went through
// different blends.
bool NearAxis(const zkMat3& a, const zkMat3& b, float epsilon) {
    return a[0].Compare(b[0], epsilon) && a[1].Compare(b[1], epsilon) && a[2].Compare(b[2], epsilon);
}

// The eyelid joints take the eyelid anim's pose whole even when the all channel is at full weight.
TEST_F(AnimatorFrameTest, EyelidsOverwriteTheirJointsUnderAFullWeightAllChannel) {
    animDecls.AddModelDef("face", "{ mesh models/body.md5mesh channel eyelids ( head )\n"
                                  "  anim walk models/walk.md5anim anim wave models/wave.md5anim }");
    // An ASSERT inside the lambda leaves only the lambda, so a failed lookup is reported but the
    // test itself goes on.
    const auto localAt = [](zkAnimator& poser, const char* joint, zkVec3& offset, zkMat3& axis) {
        ASSERT_TRUE(poser.GetJointLocalTransform(poser.GetJointHandle(joint), 100, offset, axis)) << joint;
    };
    zkVec3 waveHead;
    zkMat3 waveHeadAxis;
    zkVec3 walkNeck;
    zkMat3 walkNeckAxis;
    zkVec3 walkHead;
    zkMat3 walkHeadAxis;
    {
        // Two separate animators each play one anim alone, which gives the pure poses to compare
        // with. They live in a block so that they are gone before the mixed case begins.
        zkAnimator waving;
        ASSERT_NE(waving.SetModel("face"), nullptr);
        waving.CycleAnim(ANIMCHANNEL_ALL, waving.GetAnim("wave"), 0, 0);
        localAt(waving, "head", waveHead, waveHeadAxis);
        zkAnimator walking;
        ASSERT_NE(walking.SetModel("face"), nullptr);
        walking.CycleAnim(ANIMCHANNEL_ALL, walking.GetAnim("walk"), 0, 0);
        localAt(walking, "neck", walkNeck, walkNeckAxis);
        localAt(walking, "head", walkHead, walkHeadAxis);
    }
    ASSERT_NE(animator.SetModel("face"), nullptr);
    // Both cycles start with no blend time, so the all channel is already at full weight when the
    // eyelid anim is laid over it.
    animator.CycleAnim(ANIMCHANNEL_ALL, animator.GetAnim("walk"), 0, 0);
    animator.CycleAnim(ANIMCHANNEL_EYELIDS, animator.GetAnim("wave"), 0, 0);
    zkVec3 offset;
    zkMat3 axis;
    localAt(animator, "head", offset, axis);
    // If both anims posed the head alike, the next check would pass no matter which one won.
    ASSERT_FALSE(NearAxis(waveHeadAxis, walkHeadAxis, 1e-3f)) << "the two anims must pose the head apart";
    EXPECT_TRUE(NearAxis(axis, waveHeadAxis, 1e-4f)) << "the eyelid anim's pose, not a mix with the walk";
    EXPECT_TRUE(offset.Compare(waveHead, 1e-4f));
    localAt(animator, "neck", offset, axis);
    EXPECT_TRUE(NearAxis(axis, walkNeckAxis, 1e-4f)) << "joints off the eyelid channel keep the walk";
    EXPECT_TRUE(offset.Compare(walkNeck, 1e-4f));
}

TEST_F(AnimatorFrameTest, EachJointModificationKindMatchesTheScalarReference) {
    const int walk = animator.GetAnim("walk");
    // SetFrame counts frames from 1 and GetSingleFrame from 0, so frame 7 here and frame 6 below
    // are the same pose.
    animator.SetFrame(ANIMCHANNEL_ALL, walk, 7, 100, 0);
    const zkMD5Anim* md5 = animator.GetAnimPtr(walk)->MD5Anim(0);
    const zkDeclModelDef* def = animator.ModelDef();
    std::vector<zkJointQuat> local(12);
    md5->GetSingleFrame(6, local.data(), def->GetChannelJoints(0), def->NumJointsOnChannel(0));
    const zkMat3 turn = zkAngles(10.0f, 20.0f, 30.0f).ToMat3();
    const zkVec3 shift(1.0f, -2.0f, 3.0f);
    // Must move on for every case: a time that was already built is answered from the cache. Three
    // joints, five kinds and two targets use up 200 to 229.
    int time = 200;
    // Joint 0 takes the root's separate path in the reference; 5 and 9 go through the parent.
    for (int joint : {0, 5, 9}) {
        for (int kind = 0; kind <= 4; kind++) {
            for (bool onAxis : {true, false}) {
                // Without this, modifications from earlier cases would stay active and pile up,
                // while the reference knows of one at a time.
                animator.ClearAllJoints();
                // Both turn and shift are filled in, but only the half whose kind is set below
                // takes effect; the other stays at JMOD_NONE. The kind's number is cast straight
                // to the enum, so the reference's cases must keep the enum's numbering.
                jointMod_t mod{joint, turn, shift, JMOD_NONE, JMOD_NONE};
                if (onAxis) {
                    mod.transform_axis = static_cast<jointModTransform_t>(kind);
                    animator.SetJointAxis(joint, mod.transform_axis, turn);
                } else {
                    mod.transform_pos = static_cast<jointModTransform_t>(kind);
                    animator.SetJointPos(joint, mod.transform_pos, shift);
                }
                ASSERT_TRUE(animator.CreateFrame(time++, false));
                const std::string what = "joint " + std::to_string(joint) + (onAxis ? " axis " : " pos ") +
                                         std::to_string(kind);
                ExpectFrameEquals(ReferenceFrame(local.data(), def->JointParents(), 12, def->GetVisualOffset(),
                                                 {{joint, mod}}),
                                  what.c_str());
            }
        }
    }
}

TEST_F(AnimatorFrameTest, SettingThePositionKeepsTheAxisModification) {
    animator.SetJointAxis(5, JMOD_WORLD_OVERRIDE, mat3Identity);
    animator.SetJointPos(5, JMOD_WORLD, zkVec3(1, 1, 1));
    // One entry per joint holds both the axis and the position part, so the second call must
    // update the first entry and not add another.
    ASSERT_EQ(animator.JointMods().Num(), 1);
    EXPECT_EQ(animator.JointMods()[0]->transform_axis, JMOD_WORLD_OVERRIDE);
    EXPECT_EQ(animator.JointMods()[0]->transform_pos, JMOD_WORLD);
    animator.SetJointPos(2, JMOD_LOCAL, zkVec3(1, 1, 1));
    // The skeleton has twelve joints, 0 to 11, so 99 names none of them.
    animator.SetJointPos(99, JMOD_LOCAL, zkVec3(1, 1, 1));
    ASSERT_EQ(animator.JointMods().Num(), 2) << "kept sorted; a joint out of range is ignored";
    // Joint 2 was added after joint 5 but comes first, since the list is ordered by joint number.
    EXPECT_EQ(animator.JointMods()[0]->jointnum, 2);
}

TEST_F(AnimatorFrameTest, ResettingTheJointModsLeavesTheAnimatedPoseAndTheModelsBounds) {
    const int walk = animator.GetAnim("walk");
    animator.SetFrame(ANIMCHANNEL_ALL, walk, 7, 100, 0);
    ASSERT_TRUE(animator.CreateFrame(100, false));
    int numJoints = 0;
    zkJointMat* joints = nullptr;
    animator.GetJoints(&numJoints, &joints);
    // Copies the unmodified frame out, because the joints pointer refers to the animator's own
    // data, which later frames may overwrite. The indexes are swapped in the same way as in
    // ExpectFrameEquals.
    std::vector<Pose> animated(static_cast<size_t>(numJoints));
    for (int j = 0; j < numJoints; j++) {
        for (int r = 0; r < 3; r++) {
            animated[static_cast<size_t>(j)].t[r] = joints[j][r][3];
            for (int c = 0; c < 3; c++) {
                animated[static_cast<size_t>(j)].R[r][c] = joints[j][c][r];
            }
        }
    }

    animator.ResetJointMods();
    EXPECT_FALSE(animator.CreateFrame(100, false)) << "nothing was modified, nothing to rebuild";
    // Covers an axis change, a position override and a shift of the root, which carries down to
    // the other joints, so the reset has to undo each sort.
    animator.SetJointAxis(5, JMOD_LOCAL, zkAngles(5.0f, 10.0f, 15.0f).ToMat3());
    animator.SetJointPos(9, JMOD_WORLD_OVERRIDE, zkVec3(0.5f, 0.25f, -1.0f));
    animator.SetJointPos(0, JMOD_LOCAL, zkVec3(3, 0, 0));
    ASSERT_TRUE(animator.CreateFrame(101, false));
    animator.ResetJointMods();
    // Time 101 was built just before, so only the reset can have made this frame stale.
    EXPECT_TRUE(animator.CreateFrame(101, false)) << "the modified pose is rebuilt";
    ExpectFrameEquals(animated, "after the reset");
    // The reset may keep entries, but whichever remain must have both kinds at JMOD_NONE.
    for (int i = 0; i < animator.JointMods().Num(); i++) {
        EXPECT_EQ(animator.JointMods()[i]->transform_axis, JMOD_NONE);
        EXPECT_EQ(animator.JointMods()[i]->transform_pos, JMOD_NONE);
    }
    animator.ResetJointMods();
    EXPECT_FALSE(animator.CreateFrame(101, false)) << "a second reset changes nothing";

    zkBounds bounds;
    ASSERT_TRUE(animator.GetBounds(101, bounds));
    const float posedTop = bounds.max.z;
    // The anims go at once, with no blend time. The bounds of the last pose are still returned,
    // which is the state the next reset has to clear.
    animator.ClearAllAnims(200, 0);
    ASSERT_TRUE(animator.GetBounds(200, bounds));
    ASSERT_EQ(bounds.max.z, posedTop) << "with nothing playing the last frame's bounds stay";
    // Makes sure the kept bounds differ from the model's, or the final check would prove nothing.
    ASSERT_NE(posedTop, 72.0f);
    animator.ResetJointMods();
    ASSERT_TRUE(animator.GetBounds(200, bounds));
    EXPECT_EQ(bounds.max.z, 72.0f) << "back to the model's own bounds";
}

// Two cycles at 0.3 and 0.7, a torso anim, modifications on joints 5 and 9,
// at times before and after the walk's first wrap.
std::vector<uint32_t> GoldenScenario(zkAnimator& animator) {
    const int walk = animator.GetAnim("walk");
    const int run = animator.GetAnim("run");
    animator.CycleAnim(ANIMCHANNEL_ALL, walk, 0, 0);
    // The run blends in over 1000 ms while the walk is already playing, so at 709 both still
    // contribute to the frame.
    animator.CycleAnim(ANIMCHANNEL_ALL, run, 10, 1000);
    animator.CycleAnim(ANIMCHANNEL_TORSO, animator.GetAnim("wave"), 0, 0);
    animator.SetJointAxis(5, JMOD_LOCAL, zkAngles(5.0f, 10.0f, 15.0f).ToMat3());
    animator.SetJointPos(9, JMOD_WORLD, zkVec3(0.5f, 0.25f, -1.0f));
    std::vector<uint32_t> bits;
    for (int time : {409, 709}) {
        // Asks for the weight at 709 in both passes, whatever time is being built: it confirms the
        // blend the scenario relies on. CurrentAnim(0) is the run, the anim started last on the
        // all channel.
        EXPECT_NEAR(animator.CurrentAnim(0)->GetWeight(709), 0.7f, 1e-6f);
        animator.CreateFrame(time, true);
        int numJoints = 0;
        zkJointMat* joints = nullptr;
        animator.GetJoints(&numJoints, &joints);
        for (int j = 0; j < numJoints; j++) {
            // Twelve joints of twelve floats at two times give 288 words.
            for (const float value : joints[j].mat) {
                uint32_t word = 0;
                // Copying the bytes gives the exact bits without breaking aliasing rules. Compared
                // as integers, 0.0 and -0.0 differ, which a float comparison would miss.
                std::memcpy(&word, &value, sizeof(word));
                bits.push_back(word);
            }
        }
    }
    return bits;
}

TEST_F(AnimatorFrameTest, TheGoldenFrameMatchesBitForBit) {
    const std::vector<uint32_t> bits = GoldenScenario(animator);
    const std::vector<uint32_t> golden(std::begin(CREATE_FRAME_GOLDEN), std::end(CREATE_FRAME_GOLDEN));
    // No tolerance here: even a change in the order of additions that moves the last bit makes
    // this fail, unlike the checks that use EPSILON.
    if (bits != golden) {
        std::string dump;
        for (size_t i = 0; i < bits.size(); i++) {
            // Prints the words as hex literals with commas, six to a line, so the output has the
            // form of an array initializer.
            dump += FormatTemp("0x%08x,%s", bits[i], i % 6 == 5 ? "\n" : " ");
        }
        ADD_FAILURE() << "frame bits differ from the golden; now:\n" << dump;
    }
}

}  // namespace
}  // namespace animtest
