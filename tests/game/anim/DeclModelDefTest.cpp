// Model definitions: the mesh and its joints, channels and joint lists,
// anims with synced files and options, inheritance and removal, the name
// lookups, and each parse failure leaving the default definition.

#include <gtest/gtest.h>

#include <string>

#include "baselib/core/Exception.h"
#include "game/anim/Anim.h"
#include "game/anim/AnimScratch.h"
#include "game/anim/DeclModelDef.h"
#include "game/anim/MD5Anim.h"
#include "game/specific/anim/Anim.h"
#include "tests/game/anim/AnimFixture.h"

namespace animtest {
namespace {

// Each test writes a model definition as text, has it parsed by name through the shared
// `animDecls`, and checks the object that comes back. `SetUp` must run first, because the
// definitions name the mesh and anim files it adds. `Parse` registers and fetches the text,
// `Defaulted` tells whether the parse fell back to the default, and `LastWarning` gives the
// message that goes with a failure. Anim numbers start at 1, since slot 0 is counted by `NumAnims`
// but holds no anim.
class DeclModelDefTest : public AnimTest {
protected:
    // The files are chosen to agree or clash with one another. The mesh takes its joints from the
    // twelve-joint anim, so the three walk files fit it. The short file has 7 frames where the
    // walks have 13, which breaks syncing, and the other file comes from `MakeWalk`, whose three
    // joints cannot match the mesh.
    void SetUp() override {
        AnimTest::SetUp();
        const AnimSpec twelve = MakeTwelveJointAnim(13, 0.0f, 32.0f);
        AddMesh("models/body.md5mesh", twelve.joints);
        AddAnimFile("models/walk1.md5anim", twelve);
        AddAnimFile("models/walk2.md5anim", MakeTwelveJointAnim(13, 1.0f, 32.0f));
        AddAnimFile("models/walk3.md5anim", MakeTwelveJointAnim(13, 2.0f, 32.0f));
        AddAnimFile("models/short.md5anim", MakeTwelveJointAnim(7, 0.0f, 0.0f));
        AddAnimFile("models/other.md5anim", MakeWalk(13, 8.0f));
    }

    // The braces are added here, so a body holds just the commands. Its line breaks reach the
    // parser unchanged, which matters for commands that must stay on one line. A failed parse
    // still returns a definition, the default one, so callers tell failure by `Defaulted` and not
    // by a null pointer.
    const zkDeclModelDef* Parse(const std::string& name, const std::string& body) {
        animDecls.AddModelDef(name, "{\n" + body + "\n}");
        return ModelDef(name.c_str());
    }

    // The name must already have been through `Parse`, because its entry is dereferenced without a
    // check.
    bool Defaulted(const std::string& name) { return animDecls.modelDefs[name]->state == DS_DEFAULTED; }

    // With no warnings this gives an empty string, so a search for an expected message fails
    // normally instead of reading the back of an empty list.
    std::string LastWarning() const { return Warnings().empty() ? "" : Warnings().back(); }
};

TEST_F(DeclModelDefTest, TheMeshGivesJointsParentsAndChannelZero) {
    const zkDeclModelDef* def =
        Parse("body", "mesh models/body.md5mesh offset ( 1 2 3 ) anim idle models/walk1.md5anim");
    ASSERT_NE(def, nullptr);
    EXPECT_FALSE(Defaulted("body"));
    ASSERT_EQ(def->NumJoints(), 12);
    // Parents are joint numbers: joint 7 hangs from joint 6, and joint 11 hangs straight from the
    // hips, joint 1.
    EXPECT_EQ(def->JointParents()[7], 6);
    EXPECT_EQ(def->GetJoint(11)->parentNum, 1);
    EXPECT_EQ(def->NumJointsOnChannel(ANIMCHANNEL_ALL), 12);
    EXPECT_EQ(def->GetVisualOffset(), zkVec3(1, 2, 3));
    // One anim is defined, yet the count is 2 because slot 0 is included. The valid numbers
    // therefore run from 1 to `NumAnims() - 1`, and both 0 and 2 give null.
    EXPECT_EQ(def->NumAnims(), 2);
    EXPECT_STREQ(def->GetAnim(1)->FullName(), "idle");
    EXPECT_EQ(def->GetAnim(2), nullptr);
    EXPECT_EQ(def->GetAnim(0), nullptr);
}

TEST_F(DeclModelDefTest, ChannelsTakeSubtreesMinusSubtreesAndWarnOnSharedJoints) {
    // A star takes a joint with everything below it and a minus takes joints away again. The
    // spine's subtree is 2 to 9, and removing the neck's subtree, 4 and 5, leaves the six torso
    // joints. Channels are filled in the order written, and a joint stays with the first one that
    // claims it, so swapping these lines would change the lists.
    const zkDeclModelDef* def = Parse("body",
                                      "mesh models/body.md5mesh\n"
                                      "channel torso ( *spine -*neck )\n"
                                      "channel legs ( *hips )\n"
                                      "channel2num face 3\n"
                                      "channel face ( head )\n");
    ASSERT_FALSE(Defaulted("body")) << LastWarning();
    const int torso[] = {2, 3, 6, 7, 8, 9};
    ASSERT_EQ(def->NumJointsOnChannel(ANIMCHANNEL_TORSO), 6);
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(def->GetChannelJoints(ANIMCHANNEL_TORSO)[i], torso[i]);
    }
    // hips' subtree without the joints the torso claimed first.
    const int legs[] = {1, 4, 5, 10, 11};
    ASSERT_EQ(def->NumJointsOnChannel(ANIMCHANNEL_LEGS), 5);
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(def->GetChannelJoints(ANIMCHANNEL_LEGS)[i], legs[i]);
    }
    EXPECT_EQ(def->NumJointsOnChannel(ANIMCHANNEL_HEAD), 0) << "head went to the legs first";
    int sharedWarnings = 0;
    for (const std::string& warning : Warnings()) {
        sharedWarnings += warning.find("assigned to multiple channels") != std::string::npos ? 1 : 0;
    }
    // One warning comes per refused joint: the legs ask for the six joints the torso holds, and
    // the face channel asks for the head, which the legs hold, making 7.
    EXPECT_EQ(sharedWarnings, 7);
    EXPECT_EQ(def->GetJoint(5)->channel, ANIMCHANNEL_LEGS);
}

TEST_F(DeclModelDefTest, SyncedAnimsOptionsAndFrameCommands) {
    // The comma joins two files into one synced anim. The frame commands are written out of order
    // on purpose, frame 3 before frame 1, to show that they are stored by frame.
    const zkDeclModelDef* def = Parse("body",
                                      "mesh models/body.md5mesh\n"
                                      "anim walk1 models/walk1.md5anim, models/walk2.md5anim {\n"
                                      "  random_cycle_start\n  anim_turn\n"
                                      "  frame 3 footstep\n  frame 1 trigger door\n}\n"
                                      "anim walk2 models/walk3.md5anim\n"
                                      "anim run models/walk2.md5anim\n");
    ASSERT_FALSE(Defaulted("body")) << LastWarning();
    const zkAnim* walk = def->GetAnim(1);
    EXPECT_EQ(walk->NumAnims(), 2);
    // `Name` drops the trailing digits that `FullName` keeps, so walk1 and walk2 become variants
    // of one short name.
    EXPECT_STREQ(walk->Name(), "walk");
    EXPECT_EQ(walk->GetAnimFlags(), ANIMFLAG_RANDOM_CYCLE_START | ANIMFLAG_ANIM_TURN);
    EXPECT_EQ(walk->NumFrameCommands(), 2);
    // The trigger was written second but belongs to frame 1, so it comes before the footstep of
    // frame 3.
    EXPECT_EQ(walk->FrameCommand(0).type, FC_TRIGGER);
    EXPECT_NE(dynamic_cast<const wqAnim*>(walk), nullptr) << "definitions create the game's anim class";
    // The first file is used by this anim alone, so it holds one reference. The second file would
    // not show this, as the run anim uses it too.
    EXPECT_EQ(walk->MD5Anim(0)->NumRefs(), 1);
}

TEST_F(DeclModelDefTest, AnimByNameChoosesAmongVariantsWithOneDraw) {
    const zkDeclModelDef* def = Parse("body",
                                      "mesh models/body.md5mesh\n"
                                      "anim idle models/walk1.md5anim\nanim idle2 models/walk2.md5anim\n"
                                      "anim idle3 models/walk3.md5anim\nanim run models/walk1.md5anim\n");
    ASSERT_FALSE(Defaulted("body")) << LastWarning();
    // A known seed makes the random choice repeatable and lets the test count draws by comparing
    // the seed afterwards.
    gameLocal.random = 12345;
    EXPECT_EQ(def->GetAnimByName("idle2"), 2);
    EXPECT_EQ(gameLocal.random, 12345u) << "a full name draws nothing";
    EXPECT_TRUE(static_cast<const wqAnim*>(def->GetAnim(2))->chosenByFullName);
    // This repeats the generator's step to predict the choice: 12345 * 69069 + 1 is 852656806, its
    // low 15 bits are 678, and 678 % 3 is 0, so the expected anim is number 1.
    const unsigned int next = 12345u * 69069u + 1u;
    const int expected = static_cast<int>((next & 0x7fff) % 3) + 1;
    // The word idle is the full name of anim 1 and also the short name of all three variants. It
    // counts as the short name here, so a draw is made and the anim is not marked as chosen by
    // full name.
    EXPECT_EQ(def->GetAnimByName("idle"), expected);
    EXPECT_EQ(gameLocal.random, next) << "one draw";
    EXPECT_FALSE(static_cast<const wqAnim*>(def->GetAnim(expected))->chosenByFullName);
    // Zero means not found, which fits slot 0 holding no anim.
    EXPECT_EQ(def->GetAnimByName("jump"), 0);
    EXPECT_EQ(def->GetAnimByName("run"), 4);
}

TEST_F(DeclModelDefTest, InheritCopiesAndRedefinedAnimsKeepTheirNumbers) {
    // The base has to be registered before the child is parsed, because `inherit` finds it by
    // name.
    Parse("base",
          "mesh models/body.md5mesh\nanim walk1 models/walk1.md5anim\nanim walk2 models/walk2.md5anim\n"
          "anim stand models/walk3.md5anim\nchannel torso ( *chest )");
    const zkDeclModelDef* def = Parse("child",
                                      "offset ( 9 9 9 )\ninherit base\nanim walk2 models/walk3.md5anim\n"
                                      "anim jump models/walk1.md5anim\nremove walk");
    ASSERT_FALSE(Defaulted("child")) << LastWarning();
    EXPECT_EQ(def->GetVisualOffset(), zkVec3(0, 0, 0)) << "inherit replaces what came before";
    // The child inherits a count of 4, redefines walk2 without adding a slot, and adds jump for 5.
    // Removing walk takes two anims out, and the later ones move down: stand goes from 3 to 1 and
    // jump from 4 to 2. Numbers obtained before a removal would no longer fit.
    ASSERT_EQ(def->NumAnims(), 3) << "walk1 and walk2 removed";
    EXPECT_STREQ(def->GetAnim(1)->FullName(), "stand");
    EXPECT_STREQ(def->GetAnim(2)->FullName(), "jump");
    EXPECT_EQ(def->NumJointsOnChannel(ANIMCHANNEL_TORSO), 7);
}

TEST_F(DeclModelDefTest, AnInheritedAnimRedefinedInPlaceAndRemoveTakesEveryAnimOfTheShortName) {
    Parse("base",
          "mesh models/body.md5mesh\nanim walk1 models/walk1.md5anim\nanim walk2 models/walk2.md5anim\n"
          "anim walk models/walk3.md5anim\nanim stand models/walk3.md5anim");
    const zkDeclModelDef* redefined = Parse("redefined", "inherit base\nanim walk2 models/walk3.md5anim");
    ASSERT_FALSE(Defaulted("redefined")) << LastWarning();
    // Four inherited anims and slot 0 make 5, so the redefinition reused slot 2.
    ASSERT_EQ(redefined->NumAnims(), 5) << "no anim added";
    EXPECT_STREQ(redefined->GetAnim(2)->FullName(), "walk2");
    EXPECT_STREQ(redefined->GetAnim(2)->MD5Anim(0)->Name(), "models/walk3.md5anim") << "the new files, same number";
    EXPECT_STREQ(ModelDef("base")->GetAnim(2)->MD5Anim(0)->Name(), "models/walk2.md5anim") << "the base keeps its own";

    const zkDeclModelDef* removed = Parse("removed", "inherit base\nremove walk");
    ASSERT_FALSE(Defaulted("removed")) << LastWarning();
    ASSERT_EQ(removed->NumAnims(), 2) << "walk1, walk2 and walk go alike";
    EXPECT_STREQ(removed->GetAnim(1)->FullName(), "stand");

    // No other channel claims the head here, so the mapped channel receives it, unlike in the test
    // where the legs took it first.
    const zkDeclModelDef* numbered =
        Parse("numbered", "mesh models/body.md5mesh\nchannel2num face 3\nchannel face ( head )");
    ASSERT_FALSE(Defaulted("numbered")) << LastWarning();
    ASSERT_EQ(numbered->NumJointsOnChannel(ANIMCHANNEL_HEAD), 1) << "a mapped name reaches its channel";
    EXPECT_EQ(numbered->GetJoint(numbered->GetChannelJoints(ANIMCHANNEL_HEAD)[0])->channel, ANIMCHANNEL_HEAD);
}

TEST_F(DeclModelDefTest, EachFailureLeavesTheDefaultDefinitionWithItsMessage) {
    // One skin exists, so the skin case fails because its own name is missing and not because the
    // table is empty.
    animDecls.skins["skins/red"] = 1;
    // Some rows sit on a limit. The name 12 has nothing before its digits and a7 a single letter,
    // and both are refused. Four synced files exceed the maximum of three. A frame number must
    // follow on the same line, so a line break before it counts as missing. Removing an anim has
    // two separate failures: the name is unknown, or the anim was defined here and not inherited.
    const struct {
        const char* body;
        const char* message;
    } cases[] = {
        {"anim walk1 models/walk1.md5anim", "Must specify mesh before defining anims"},
        {"channel torso ( spine )", "Must specify mesh before defining channels"},
        {"mesh models/body.lwo", "Invalid model for MD5 mesh"},
        {"mesh models/none.md5mesh", "Model 'models/none.md5mesh' not found"},
        {"skin skins/blue", "Skin 'skins/blue' not found"},
        {"mesh models/body.md5mesh channel torso spine", "Expected { after 'torso'"},
        {"mesh models/body.md5mesh channel arms ( spine )", "Unknown channel 'arms'"},
        {"mesh models/body.md5mesh channel2num arms 7 channel arms ( spine )", "Unknown channel 'arms'"},
        {"mesh models/body.md5mesh anim 12 models/walk1.md5anim", "Invalid animation name '12'"},
        {"mesh models/body.md5mesh anim a7 models/walk1.md5anim", "Invalid animation name 'a7'"},
        {"mesh models/body.md5mesh anim run models/walk1.md5anim anim run models/walk2.md5anim",
         "Duplicate anim 'run'"},
        {"mesh models/body.md5mesh anim run models/none.md5anim", "Couldn't load anim 'models/none.md5anim'"},
        {"mesh models/body.md5mesh anim run models/walk1.md5anim, models/short.md5anim",
         "Anim 'models/short.md5anim' does not match length of anim 'models/walk1.md5anim'"},
        {"mesh models/body.md5mesh anim run models/walk1.md5anim, models/walk2.md5anim, models/walk3.md5anim, "
         "models/walk1.md5anim",
         "Exceeded max synced anims (3)"},
        {"mesh models/body.md5mesh anim run models/walk1.md5anim { frame - 1 footstep }",
         "Invalid frame # after 'frame'"},
        {"mesh models/body.md5mesh anim run models/walk1.md5anim { frame\n1 footstep }",
         "Missing frame # after 'frame'"},
        {"mesh models/body.md5mesh anim run models/walk1.md5anim { frame 99 footstep }", "Frame 99 out of range"},
        {"mesh models/body.md5mesh anim run models/walk1.md5anim { dance }", "Unknown command 'dance'"},
        {"mesh models/body.md5mesh remove run", "Couldn't find anim 'run' to remove"},
        {"mesh models/body.md5mesh anim run models/walk1.md5anim remove run",
         "Anim 'run' was not inherited.  Anim should be removed from the model def."},
        {"offset ( 1 2 )", "Expected vector following 'offset'"},
        {"bogus", "unknown token 'bogus'"},
    };
    for (const auto& entry : cases) {
        // Old warnings and the previous definition are dropped first, so each row is parsed afresh
        // under the same name and `LastWarning` can come only from that row.
        TestHost().common.Clear();
        animDecls.modelDefs.clear();
        const zkDeclModelDef* def = Parse("bad", entry.body);
        EXPECT_TRUE(Defaulted("bad")) << entry.body;
        EXPECT_NE(LastWarning().find(entry.message), std::string::npos) << entry.body << " / " << LastWarning();
        // A count of 1 is slot 0 alone.
        EXPECT_EQ(def->NumAnims(), 1) << "the default has no anims";
        EXPECT_EQ(def->ModelHandle(), nullptr);
    }
}

TEST_F(DeclModelDefTest, ASkeletonThatDoesNotMatchIsAGameError) {
    // This failure throws instead of falling back to the default. If nothing is thrown the string
    // stays empty, the search finds nothing and the test fails.
    std::string error;
    try {
        Parse("bad", "mesh models/body.md5mesh anim run models/other.md5anim");
    } catch (const zkException& caught) {
        error = caught.error;
    }
    EXPECT_NE(error.find("Model 'models/body.md5mesh' has different # of joints than anim 'models/other.md5anim'"),
              std::string::npos)
        << error;
}

TEST_F(DeclModelDefTest, Channel4AnimAndChannel2NumFillTheDictionary) {
    const zkDeclModelDef* def = Parse("body", "mesh models/body.md5mesh channel4anim walk torso channel2num face 3");
    // The anim's name is joined to a prefix to form this key, while `channel2num` stores its
    // number under the bare channel name.
    EXPECT_STREQ(def->ChannelDict().GetString("channel4anim_walk"), "torso");
    EXPECT_STREQ(def->ChannelDict().GetString("face"), "3");
}

TEST_F(DeclModelDefTest, SetupJointsGivesTheDefaultPoseInModelSpace) {
    const zkDeclModelDef* def = Parse("body", "mesh models/body.md5mesh offset ( 0 0 10 )");
    int numJoints = 0;
    zkJointMat* joints = nullptr;
    zkBounds bounds;
    // `SetupJoints` allocates the matrices and hands them to the caller, who must give them back
    // through `AnimFreeJointMats`. Row 2, column 3 of a matrix is its height.
    def->SetupJoints(&numJoints, &joints, bounds, false);
    ASSERT_EQ(numJoints, 12);
    ASSERT_NE(joints, nullptr);
    // Every joint stands 4 above its parent; the root carries the offset.
    EXPECT_FLOAT_EQ(joints[0][2][3], 10.0f);
    EXPECT_FLOAT_EQ(joints[5][2][3], 10.0f + 5 * 4.0f) << "head: root, hips, spine, chest, neck, head";
    EXPECT_EQ(bounds.max.z, 72.0f);
    AnimFreeJointMats(joints);
}

}  // namespace
}  // namespace animtest
