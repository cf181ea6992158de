// The edit interface's animation services, called through the base
// interface as an engine tool would: their slots, the lookups from entity
// definitions and spawn arguments, poses at a time, and posed meshes.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "game/anim/MD5Anim.h"
#include "game/edit/GameEdit.h"
#include "renderer/RenderWorldRecords.h"
#include "tests/game/anim/AnimFixture.h"
#include "tests/support/VtableIndex.h"

namespace animtest {
namespace {

// Calls the animation services through a zkGameEdit pointer. The slot test stands apart: it
// compares the services' places in the virtual table with the slots expected by callers, so a
// reordered virtual function fails here. The other tests share a fixture that registers models,
// animation files and entity definitions; they look these up by different routes, sample joints
// with Frame and compare matrices. PosingModel ties the two halves together by recording the
// joints and skin it is posed with, which the tests then match against a frame sampled directly.
TEST(AnimToolSlotTest, TheAnimationServicesFollowSlotThreeInOrder) {
    // Slots 17 to 20 have no row, but ClearSelection at 21 fixes the far side of that gap, so a
    // function added or removed inside it shows up as well.
    const struct {
        int index;
        int slot;
    } slots[] = {
        {VtableIndex(&zkGameEdit::ANIM_ModelForSpawnArgs), 4},
        {VtableIndex(&zkGameEdit::ANIM_ModelForEntityDef), 5},
        {VtableIndex(&zkGameEdit::ANIM_ModelOffsetForEntityDef), 6},
        {VtableIndex(&zkGameEdit::ANIM_ModelForName), 7},
        {VtableIndex(&zkGameEdit::ANIM_AnimForEntityDef), 8},
        {VtableIndex(&zkGameEdit::ANIM_AnimCountForSpawnArgs), 9},
        {VtableIndex(&zkGameEdit::ANIM_AnimNameForSpawnArgs), 10},
        {VtableIndex(&zkGameEdit::ANIM_LoadAnim), 11},
        {VtableIndex(&zkGameEdit::ANIM_AnimLength), 12},
        {VtableIndex(&zkGameEdit::ANIM_AnimFrameCount), 13},
        {VtableIndex(&zkGameEdit::ANIM_CreateAnimFrame), 14},
        {VtableIndex(&zkGameEdit::ANIM_CreatePosedMesh), 15},
        {VtableIndex(&zkGameEdit::ANIM_AnimForSpawnArgs), 16},
        {VtableIndex(&zkGameEdit::ClearSelection), 21},
    };
    for (const auto& entry : slots) {
        EXPECT_EQ(entry.index, TableIndexOfSlot(entry.slot)) << "slot " << entry.slot;
    }
}

// A skeletal model that keeps the render entity it was posed with.
class PosingModel : public SkeletonModel {
public:
    using SkeletonModel::SkeletonModel;
    // Copies the joints out of the render entity, since the buffer belongs to the caller and may
    // not outlast the call. Returning this lets a test recognise a successful pose by comparing
    // the result with walker.
    zkRenderModel* InstantiateDynamicModel(const renderEntity_t* entity, const renderViewDef_t*,
                                           zkRenderModel*) override {
        posedJoints.assign(entity->joints, entity->joints + entity->numJoints);
        posedSkin = entity->skinOverride;
        return this;
    }
    std::vector<zkJointMat> posedJoints;
    // Null means that the last pose came without a skin, or that there was no pose yet.
    const zkDeclSkin* posedSkin = nullptr;
};

// The translation is the fourth column of the three matrix rows; the first three columns hold the
// rotation.
zkVec3 Translation(const zkJointMat& joint) { return zkVec3(joint[0][3], joint[1][3], joint[2][3]); }

// Compares bytes, with no tolerance, so it suits joints produced by the same calculation. The size
// test comes first and keeps memcmp from reading past the shorter vector.
bool SameJoints(const std::vector<zkJointMat>& a, const std::vector<zkJointMat>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(zkJointMat)) == 0;
}

class AnimToolServicesTest : public AnimTest {
protected:
    void SetUp() override {
        AnimTest::SetUp();
        walkSpec = MakeWalk(13, 24.0f);
        // The plain pointer is taken before ownership moves into the models map; it stays valid as
        // long as the map keeps that entry.
        auto posing = std::make_unique<PosingModel>("models/walker.md5mesh", walkSpec.joints);
        walker = posing.get();
        models.models["models/walker.md5mesh"] = std::move(posing);
        AddMesh("models/body.md5mesh", MakeTwelveJointAnim(5, 0.0f, 0.0f).joints);
        AddAnimFile("models/walk.md5anim", walkSpec);
        AddAnimFile("models/twelve.md5anim", MakeTwelveJointAnim(5, 0.0f, 8.0f));
        // Three animations share one file, which lets tests tell lookup by name from the loaded
        // data. The offset and skin are the defaults that a posed mesh should pick up.
        animDecls.AddModelDef("walker", "{ mesh models/walker.md5mesh offset ( 1 2 3 ) skin skins/dusty\n"
                                        "anim walk models/walk.md5anim\n"
                                        "anim idle models/walk.md5anim\n"
                                        "anim run models/walk.md5anim }");
        animDecls.skins["skins/dusty"] = 1;
        animDecls.skins["skins/shiny"] = 2;
        // Three cases: monster takes everything from the model definition, shinymonster overrides
        // its skin, and doll names a mesh file directly, so it has no model definition and carries
        // its animation as an "anim idle" key.
        animDecls.AddDefinitions("entityDef monster { \"model\" \"walker\" }\n"
                                 "entityDef shinymonster { \"model\" \"walker\" \"skin\" \"skins/shiny\" }\n"
                                 "entityDef doll { \"model\" \"models/walker.md5mesh\" "
                                 "\"anim idle\" \"models/walk.md5anim\" }\n");
        monsterArgs.Set("model", "walker");
    }

    // Samples one pose into a buffer sized from the model, because ANIM_CreateAnimFrame raises an
    // error when the count differs from the model's. By default the root is neither moved nor
    // replaced.
    std::vector<zkJointMat> Frame(const zkRenderModel* model, const zkMD5Anim* anim, int time,
                                  const zkVec3& offset = zkVec3(0, 0, 0), bool removeOrigin = false) {
        std::vector<zkJointMat> joints(static_cast<size_t>(model->NumJoints()));
        edit->ANIM_CreateAnimFrame(model, anim, model->NumJoints(), joints.data(), time, offset, removeOrigin);
        return joints;
    }

    // Held as the base type so that calls go through the virtual table, as an engine tool's would.
    zkGameEdit* edit = &gameEditLocal;
    AnimSpec walkSpec;
    PosingModel* walker = nullptr;
    zkDict monsterArgs;
};

TEST_F(AnimToolServicesTest, EntityDefinitionsLeadToTheirModelOffsetAndAnimations) {
    EXPECT_EQ(edit->ANIM_ModelForEntityDef("monster"), walker);
    EXPECT_EQ(edit->ANIM_ModelForSpawnArgs(&monsterArgs), walker);
    EXPECT_EQ(edit->ANIM_ModelForName("walker"), walker);
    // No model definition has this name, so it is taken as the name of a mesh file.
    EXPECT_EQ(edit->ANIM_ModelForName("models/body.md5mesh"), models.FindModel("models/body.md5mesh"));
    EXPECT_EQ(edit->ANIM_ModelOffsetForEntityDef("monster"), zkVec3(1, 2, 3));

    const zkMD5Anim* walk = edit->ANIM_LoadAnim("models/walk.md5anim");
    ASSERT_NE(walk, nullptr);
    // Equal pointers show that "run" and the direct load lead to one shared animation object,
    // since both name the same file.
    EXPECT_EQ(edit->ANIM_AnimForEntityDef("monster", "run"), walk);
    EXPECT_EQ(edit->ANIM_AnimForSpawnArgs(&monsterArgs, "walk"), walk);
    EXPECT_EQ(edit->ANIM_AnimLength(walk), walk->Length());
    EXPECT_GT(edit->ANIM_AnimLength(walk), 0);
    EXPECT_EQ(edit->ANIM_AnimFrameCount(walk), 13);

    // Three animations give a count of 4, because number 0 is reserved and has an empty name.
    // Usable numbers run from 1 to 3; number 4 lies past the end and gives an empty name again.
    EXPECT_EQ(edit->ANIM_AnimCountForSpawnArgs(&monsterArgs), 4);
    const char* names[] = {"", "walk", "idle", "run", ""};
    for (int num = 0; num < 5; num++) {
        EXPECT_STREQ(edit->ANIM_AnimNameForSpawnArgs(&monsterArgs, num), names[num]) << num;
    }
}

TEST_F(AnimToolServicesTest, MissingDefinitionsModelsAndAnimationsGiveEmptyResults) {
    zkDict noModelDef;
    noModelDef.Set("model", "models/nothing.md5mesh");
    EXPECT_EQ(edit->ANIM_ModelForEntityDef("nobody"), nullptr);
    EXPECT_EQ(edit->ANIM_ModelForSpawnArgs(&noModelDef), nullptr);
    EXPECT_EQ(edit->ANIM_ModelOffsetForEntityDef("nobody"), zkVec3(0, 0, 0));
    // The doll does have a model, but an offset can come just from a model definition.
    EXPECT_EQ(edit->ANIM_ModelOffsetForEntityDef("doll"), zkVec3(0, 0, 0));
    EXPECT_EQ(edit->ANIM_AnimForEntityDef("nobody", "walk"), nullptr);
    EXPECT_EQ(edit->ANIM_AnimForEntityDef("monster", "swim"), nullptr);
    EXPECT_EQ(edit->ANIM_AnimForSpawnArgs(&noModelDef, "walk"), nullptr);
    EXPECT_EQ(edit->ANIM_AnimCountForSpawnArgs(&noModelDef), 0);
    EXPECT_STREQ(edit->ANIM_AnimNameForSpawnArgs(&noModelDef, 1), "");
    EXPECT_EQ(edit->ANIM_AnimLength(nullptr), 0);
    EXPECT_EQ(edit->ANIM_AnimFrameCount(nullptr), 0);
    // These three calls each spoil one input: the definition, the animation, then the model.
    EXPECT_EQ(edit->ANIM_CreatePosedMesh(walker, "nobody", "walk", 0, false), nullptr);
    EXPECT_EQ(edit->ANIM_CreatePosedMesh(walker, "monster", "swim", 0, false), nullptr);
    EXPECT_EQ(edit->ANIM_CreatePosedMesh(nullptr, "monster", "walk", 0, false), nullptr);
    // Placed before the last call on purpose: the lookups above must fail silently, while the load
    // of an absent file is free to warn.
    EXPECT_TRUE(Warnings().empty());
    EXPECT_EQ(edit->ANIM_LoadAnim("models/missing.md5anim"), nullptr);
}

TEST_F(AnimToolServicesTest, FramesEndInModelSpaceAndHoldTheLastFramePastTheEnd) {
    const zkMD5Anim* walk = edit->ANIM_LoadAnim("models/walk.md5anim");
    ASSERT_NE(walk, nullptr);
    const std::vector<zkJointMat> start = Frame(walker, walk, 0);
    const std::vector<zkJointMat> end = Frame(walker, walk, walk->Length());
    // Without this difference the comparisons below would also pass for an animation that does not
    // move.
    EXPECT_FALSE(SameJoints(start, end));
    EXPECT_TRUE(SameJoints(end, Frame(walker, walk, walk->Length() + 5000)));
    // If time wrapped round, this would land 13 milliseconds into the cycle and not on the last
    // frame.
    EXPECT_TRUE(SameJoints(end, Frame(walker, walk, walk->Length() * 7 + 13)));

    // The head sits 8 units up the body's z axis and takes the body's turn.
    for (const std::vector<zkJointMat>* pose : {&start, &end}) {
        const zkVec3 body = Translation((*pose)[1]);
        const zkVec3 head = Translation((*pose)[2]);
        EXPECT_NEAR(head.x, body.x, 1e-4f);
        EXPECT_NEAR(head.y, body.y, 1e-4f);
        // Joints left relative to their parents would put the head at 8, not at the body's height
        // plus 8.
        EXPECT_NEAR(head.z, body.z + 8.0f, 1e-4f);
        EXPECT_GT(body.z, 31.0f);
        for (int r = 0; r < 3; r++) {
            for (int c = 0; c < 3; c++) {
                EXPECT_NEAR((*pose)[2][r][c], (*pose)[1][r][c], 1e-5f);
            }
        }
    }
}

TEST_F(AnimToolServicesTest, TheOffsetReplacesOrMovesTheRoot) {
    const zkMD5Anim* walk = edit->ANIM_LoadAnim("models/walk.md5anim");
    const zkVec3 offset(5, -6, 7);
    const std::vector<zkJointMat> plain = Frame(walker, walk, 100);
    const std::vector<zkJointMat> moved = Frame(walker, walk, 100, offset, false);
    const std::vector<zkJointMat> replaced = Frame(walker, walk, 100, offset, true);
    // With removeOrigin false the offset is added to the animated root, and the head, further down
    // the chain, moves by the same amount.
    EXPECT_TRUE((Translation(moved[0]) - Translation(plain[0]) - offset).Length() < 1e-4f);
    EXPECT_TRUE((Translation(moved[2]) - Translation(plain[2]) - offset).Length() < 1e-4f);
    // With removeOrigin true the root's own movement is dropped and exactly the offset remains.
    EXPECT_EQ(Translation(replaced[0]), offset);
}

TEST_F(AnimToolServicesTest, AnAnimationOfAnotherJointCountWarnsAndGivesIdentityJointsAtTheOffset) {
    const zkMD5Anim* twelve = edit->ANIM_LoadAnim("models/twelve.md5anim");
    ASSERT_NE(twelve, nullptr);
    std::vector<zkJointMat> joints(3);
    // Fills the buffer with junk, so that the identity matrices found later must have been written
    // by the call.
    std::memset(static_cast<void*>(joints.data()), 0x7f, joints.size() * sizeof(zkJointMat));
    // The count of 3 agrees with the model, so the call gets past the count error and meets the
    // mismatch with the twelve-joint animation.
    edit->ANIM_CreateAnimFrame(walker, twelve, 3, joints.data(), 0, zkVec3(1, 2, 3), false);
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(Warnings()[0], "Model 'models/walker.md5mesh' has different # of joints than anim "
                             "'models/twelve.md5anim'");
    for (const zkJointMat& joint : joints) {
        for (int r = 0; r < 3; r++) {
            for (int c = 0; c < 3; c++) {
                EXPECT_EQ(joint[r][c], r == c ? 1.0f : 0.0f);
            }
        }
        // Each joint sits at the offset, not just the root.
        EXPECT_EQ(Translation(joint), zkVec3(1, 2, 3));
    }
}

TEST_F(AnimToolServicesTest, AJointCountOtherThanTheModelsOrANullBufferIsAnError) {
    const zkMD5Anim* walk = edit->ANIM_LoadAnim("models/walk.md5anim");
    std::vector<zkJointMat> joints(4);
    // The buffer really has room for four joints; the error is about the model having three.
    EXPECT_THROW(edit->ANIM_CreateAnimFrame(walker, walk, 4, joints.data(), 0, zkVec3(0, 0, 0), false), zkException);
    EXPECT_THROW(edit->ANIM_CreateAnimFrame(walker, walk, 3, nullptr, 0, zkVec3(0, 0, 0), false), zkException);
    // A null animation is dealt with before the other checks, so neither the wrong count nor the
    // null buffer raises an error.
    EXPECT_NO_THROW(edit->ANIM_CreateAnimFrame(walker, nullptr, 4, nullptr, 0, zkVec3(0, 0, 0), false));
}

TEST_F(AnimToolServicesTest, PosedMeshesSampleTwentyFourFramesASecond) {
    const zkMD5Anim* walk = edit->ANIM_LoadAnim("models/walk.md5anim");
    ASSERT_EQ(edit->ANIM_CreatePosedMesh(walker, "monster", "walk", 12, false), walker);
    // Frame 12 at 24 frames a second is 12 * 1000 / 24 = 500 milliseconds. The offset is the one
    // from the model definition.
    EXPECT_TRUE(SameJoints(walker->posedJoints, Frame(walker, walk, 500, zkVec3(1, 2, 3), false)));
    // 458 milliseconds is frame 11 (11 * 1000 / 24, rounded down), which rules out frame numbers
    // that start at 1.
    EXPECT_FALSE(SameJoints(walker->posedJoints, Frame(walker, walk, 458, zkVec3(1, 2, 3), false)));
    EXPECT_EQ(walker->posedSkin, animDecls.FindSkin("skins/dusty", false));

    ASSERT_EQ(edit->ANIM_CreatePosedMesh(walker, "shinymonster", "walk", 12, false), walker);
    EXPECT_EQ(walker->posedSkin, animDecls.FindSkin("skins/shiny", false));
}

TEST_F(AnimToolServicesTest, WithoutAModelDefinitionTheAnimationNameIsLookedUpAsAKey) {
    const zkMD5Anim* walk = edit->ANIM_LoadAnim("models/walk.md5anim");
    // "idle" is found through the key "anim idle". Frame 6 is 250 milliseconds, and with no model
    // definition the offset is zero and the skin null.
    ASSERT_EQ(edit->ANIM_CreatePosedMesh(walker, "doll", "idle", 6, true), walker);
    EXPECT_TRUE(SameJoints(walker->posedJoints, Frame(walker, walk, 250, zkVec3(0, 0, 0), true)));
    EXPECT_EQ(walker->posedSkin, nullptr);

    // The name of an animation file is accepted in place of a key; frame 3 is 125 milliseconds.
    ASSERT_EQ(edit->ANIM_CreatePosedMesh(walker, "doll", "models/walk.md5anim", 3, false), walker);
    EXPECT_TRUE(SameJoints(walker->posedJoints, Frame(walker, walk, 125)));
    // "walk" is an animation of the walker definition, but for the doll it is neither a key nor a
    // file.
    EXPECT_EQ(edit->ANIM_CreatePosedMesh(walker, "doll", "walk", 3, false), nullptr);
}

}  // namespace
}  // namespace animtest
