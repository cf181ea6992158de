// Chains and multi-model figures in the room map: how the links, joints and
// models are laid out from the spawn arguments, one render entity per drawn
// body, a chain that swings and settles, and a chain rebuilt after a restore.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/actors/AFChain.h"
#include "game/physics/af/AF_BallAndSocket.h"
#include "game/physics/af/AF_Universal.h"
#include "tests/game/actors/FigureDeviceFixture.h"

namespace {

// Starts the room once the base fixture is set up, so a test can spawn chains straight away.
class ChainTest : public FigureDeviceTest {
protected:
    void SetUp() override {
        FigureDeviceTest::SetUp();
        StartRoom();
    }

    // Spawns by type and not by an entity definition, so the chain gets just the arguments built
    // here. The cast is unchecked and rests on zkChain::Type being the type asked for.
    static zkChain* SpawnChain(const char* name, const char* origin,
                               std::initializer_list<std::pair<const char*, const char*>> extra = {}) {
        zkDict args;
        args.Set("name", name);
        args.Set("origin", origin);
        // The room holds no player; the chains must not fall dormant.
        args.Set("neverDormant", "1");
        for (const auto& pair : extra) {
            args.Set(pair.first, pair.second);
        }
        return static_cast<zkChain*>(gameLocal.SpawnEntityType(zkChain::Type, &args));
    }
};

// The length is 32 times the number of links. Ten links and none are the telling cases: 320 must
// keep its own final zero, and 0 must not be trimmed away to nothing.
TEST(ChainLengthText, TheDefaultLengthIsThirtyTwoPerLinkWithoutTrailingZeros) {
    const struct {
        int links;
        const char* text;
    } cases[] = {{3, "96"}, {1, "32"}, {4, "128"}, {10, "320"}, {0, "0"}};
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(zkChain::DefaultLengthText(c.links).c_str()), c.text) << c.links;
    }
}

TEST_F(ChainTest, FourLinksWithoutALengthAreThirtyTwoLongAndStartCentredBelowTheOrigin) {
    // Without a length the four links share 128 units, 32 each.
    zkChain* chain = SpawnChain("chain", "10 20 100", {{"links", "4"}});
    zkPhysics_AF* figure = chain->GetAFPhysics();
    EXPECT_EQ(chain->GetPhysics(), figure);
    ASSERT_EQ(figure->GetNumBodies(), 4);
    for (int i = 0; i < 4; i++) {
        const zkAFBody* body = figure->GetBody(i);
        EXPECT_STREQ(body->GetName(), FormatTemp("link%d", i));
        // Half a link puts the first centre 16 below the origin, and each further one lies 32
        // lower: 84, 52, 20 and -12 for an origin at 100.
        const zkVec3 expected(10.0f, 20.0f, 100.0f - (16.0f + 32.0f * static_cast<float>(i)));
        EXPECT_LT((body->current->worldOrigin - expected).Length(), 1e-3f) << "link " << i;
        EXPECT_EQ(body->clipMask, zkChain::CHAIN_CLIP_MASK);
        EXPECT_EQ(body->GetClipModel()->GetContents(), 1);
        const zkBounds bounds = body->GetClipModel()->GetBounds();
        EXPECT_NEAR(bounds.max.z - bounds.min.z, 32.0f, 1e-3f) << "a bone as long as the link";
        // The clip model is centred on the body origin, so the joints sit half a link above and
        // below that origin.
        EXPECT_NEAR(bounds.min.z + bounds.max.z, 0.0f, 1e-3f) << "centred on its origin";
    }
    EXPECT_EQ(figure->GetGravity(), gameLocal.GetGravity());
}

TEST_F(ChainTest, AFixedChainHangsOnUniversalJointsAndAFreeOneIsJoinedByConedBallJoints) {
    // A length of 60 over three links makes each 20 long, so the joints, which sit at the tops of
    // the links, are at heights 100, 80 and 60.
    zkChain* fixed = SpawnChain("fixed", "0 0 100", {{"links", "3"}, {"length", "60"}});
    zkPhysics_AF* figure = fixed->GetAFPhysics();
    ASSERT_EQ(figure->GetNumConstraints(), 3);
    for (int i = 0; i < 3; i++) {
        auto* joint = dynamic_cast<zkAFConstraint_UniversalJoint*>(figure->GetConstraint(i));
        ASSERT_NE(joint, nullptr) << i;
        EXPECT_STREQ(joint->GetName(), FormatTemp("link%d", i));
        EXPECT_NEAR(joint->GetFriction(), 0.9f, 1e-6f);
        const zkVec3 anchor = joint->GetWorldAnchor();
        EXPECT_NEAR(anchor.z, 100.0f - 20.0f * static_cast<float>(i), 1e-3f) << "the top of link " << i;
        // The order of the bodies differs at the top. The first joint holds link 0 as body 1 with
        // no second body, which stands for the world; from then on body 1 is the link above and
        // body 2 the link whose top the joint holds.
        if (i == 0) {
            EXPECT_EQ(joint->GetBody1(), figure->GetBody(0));
            EXPECT_EQ(joint->GetBody2(), nullptr) << "the top link hangs from the world";
        } else {
            EXPECT_EQ(joint->GetBody1(), figure->GetBody(i - 1));
            EXPECT_EQ(joint->GetBody2(), figure->GetBody(i));
        }
    }

    // With drop set there is no joint to the world, so three links need two joints. Their names
    // count from 1, unlike the fixed chain's, and with the default length of 32 they sit at
    // heights 68 and 36.
    zkChain* free = SpawnChain("free", "60 0 100", {{"links", "3"}, {"drop", "1"}});
    zkPhysics_AF* loose = free->GetAFPhysics();
    ASSERT_EQ(loose->GetNumConstraints(), 2) << "no joint above the first link";
    for (int i = 0; i < 2; i++) {
        auto* joint = dynamic_cast<zkAFConstraint_BallAndSocketJoint*>(loose->GetConstraint(i));
        ASSERT_NE(joint, nullptr);
        EXPECT_STREQ(joint->GetName(), FormatTemp("joint%d", i + 1));
        EXPECT_EQ(joint->GetBody1(), loose->GetBody(i));
        EXPECT_EQ(joint->GetBody2(), loose->GetBody(i + 1));
        EXPECT_NE(joint->GetConeLimit(), nullptr);
        EXPECT_NEAR(joint->GetWorldAnchor().z, 100.0f - 32.0f * static_cast<float>(i + 1), 1e-3f);
    }
}

// The smallest chain shows the difference alone: dropped, it has no joint at all; otherwise it has
// a single joint to the world at the spawn origin.
TEST_F(ChainTest, OneLinkIsFreeWhenDroppedAndOtherwiseHangsFromTheWorld) {
    zkChain* dropped = SpawnChain("dropped", "0 40 60", {{"links", "1"}, {"drop", "1"}});
    EXPECT_EQ(dropped->GetAFPhysics()->GetNumBodies(), 1);
    EXPECT_EQ(dropped->GetAFPhysics()->GetNumConstraints(), 0);
    // Taken before any frame, as the height the fall is measured from.
    const float start = dropped->GetAFPhysics()->GetOrigin(0).z;

    zkChain* hung = SpawnChain("hung", "40 40 60", {{"links", "1"}});
    ASSERT_EQ(hung->GetAFPhysics()->GetNumConstraints(), 1);
    auto* joint = dynamic_cast<zkAFConstraint_UniversalJoint*>(hung->GetAFPhysics()->GetConstraint(0));
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->GetBody2(), nullptr);
    EXPECT_LT((joint->GetWorldAnchor() - zkVec3(40, 40, 60)).Length(), 1e-3f);

    Frames(1);
    EXPECT_TRUE(dropped->GetAFPhysics()->IsAtRest()) << "at rest where it was spawned until woken";
    // The link has to be woken first, since a figure at rest is not moved by gravity.
    dropped->GetAFPhysics()->Activate();
    Frames(20);
    EXPECT_LT(dropped->GetAFPhysics()->GetOrigin(0).z, start - 20.0f) << "falls";
    // The hung link's centre belongs half a link, 16 units, below its anchor at 60.
    EXPECT_NEAR(hung->GetAFPhysics()->GetOrigin(0).z, 60.0f - 16.0f, 1.0f) << "stays on its joint";
}

TEST_F(ChainTest, EveryBodyWithAModelIsOneRenderEntityAtTheBodyAndOthersAreNotDrawn) {
    zkChain* drawn = SpawnChain("drawn", "0 0 100", {{"links", "3"}, {"model", "models/link"}});
    zkChain* bare = SpawnChain("bare", "50 0 100", {{"links", "3"}});
    Frames(1);
    EXPECT_EQ(RenderEntitiesOf(drawn), 3);
    EXPECT_EQ(RenderEntitiesOf(bare), 0) << "simulated but not drawn";
    EXPECT_EQ(bare->GetAFPhysics()->GetNumBodies(), 3);
    for (int i = 0; i < 3; i++) {
        // A handle of -1 means that the body has no render entity, and looking it up in the map
        // would throw.
        ASSERT_NE(drawn->ModelDefHandleForId(i), -1);
        const renderEntity_t& record = renderWorld.entityDefs.at(drawn->ModelDefHandleForId(i));
        EXPECT_EQ(record.gameTag, i) << "the body number";
        EXPECT_EQ(record.hModel, drawn->ModelForId(i));
        EXPECT_EQ(record.origin, drawn->GetAFPhysics()->GetOrigin(i));
    }
    // The number of render entities before the move; presenting the moved chain must reuse these
    // and not add new ones.
    const int adds = static_cast<int>(renderWorld.entityDefs.size());
    drawn->GetAFPhysics()->SetLinearVelocity(zkVec3(200, 0, 0), 2);
    drawn->GetAFPhysics()->Activate();
    Frames(3);
    EXPECT_EQ(static_cast<int>(renderWorld.entityDefs.size()), adds) << "moved bodies are updated, not added";
    EXPECT_EQ(renderWorld.entityDefs.at(drawn->ModelDefHandleForId(2)).origin, drawn->GetAFPhysics()->GetOrigin(2));

    // Kept in a local because the chain can't be asked for it once it is deleted.
    const int handle = drawn->ModelDefHandleForId(0);
    delete drawn;
    EXPECT_EQ(renderWorld.entityDefs.count(handle), 0u) << "freed with the entity";
}

TEST_F(ChainTest, AChainPushedAsideSwingsBackUnderItsAnchorAndComesToRest) {
    zkChain* chain = SpawnChain("swing", "30 -40 120", {{"links", "4"}});
    zkPhysics_AF* figure = chain->GetAFPhysics();
    // Body 3 is the bottom link, so the push starts at the free end and the anchor has to hold the
    // rest.
    figure->SetLinearVelocity(zkVec3(150, 0, 0), 3);
    figure->Activate();
    bool wentRight = false;
    bool cameBack = false;
    for (int frame = 0; frame < 200; frame++) {
        Frame();
        const float dx = figure->GetOrigin(3).x - 30.0f;
        wentRight = wentRight || dx > 4.0f;
        // Counts only after the swing to the right, so a small drift to the left at the start
        // can't pass for coming back.
        cameBack = cameBack || (wentRight && dx < 0.0f);
        const float topDistance = (figure->GetOrigin(0) - zkVec3(30, -40, 120)).Length();
        // The top link's centre is half of 32 units from the anchor whatever way it swings, so the
        // distance of 16 holds throughout; 2 units of joint error are allowed.
        ASSERT_NEAR(topDistance, 16.0f, 2.0f) << "the top link stays on its anchor, frame " << frame;
    }
    EXPECT_TRUE(wentRight);
    EXPECT_TRUE(cameBack) << "it swings";
    // Runs until the figure rests, with a limit on the frames so that a chain that keeps moving
    // fails the check below and does not hang the test.
    for (int frame = 0; frame < 3000 && !figure->IsAtRest(); frame++) {
        Frame();
    }
    EXPECT_TRUE(figure->IsAtRest());
    const zkVec3 bottom = figure->GetOrigin(3);
    EXPECT_NEAR(bottom.x, 30.0f, 6.0f) << "joint friction may hold it a few degrees off";
    EXPECT_NEAR(bottom.y, -40.0f, 6.0f);
    // Hanging straight, the bottom centre would be at 120 - (16 + 96) = 8, so a limit of 20 leaves
    // room for a slight lean.
    EXPECT_LT(bottom.z, 120.0f - 100.0f) << "hanging below its anchor";
}

TEST_F(ChainTest, ARestoredChainIsRebuiltAtItsSpawnPoseAndKeepsThinking) {
    zkChain* chain = SpawnChain("saved", "-20 40 110", {{"links", "5"}, {"model", "models/link"}});
    chain->GetAFPhysics()->SetLinearVelocity(zkVec3(0, 100, 0), 4);
    Frames(5);
    const std::string bytes = Save();
    ASSERT_TRUE(LoadRoom(bytes)) << Output();
    // The restored chain is looked up by name, as the pointer from before the load must not be
    // used any more.
    auto* restored = dynamic_cast<zkChain*>(gameLocal.FindEntity("saved"));
    ASSERT_NE(restored, nullptr);
    zkPhysics_AF* figure = restored->GetAFPhysics();
    EXPECT_EQ(restored->GetPhysics(), figure);
    ASSERT_EQ(figure->GetNumBodies(), 5);
    // Five links of a fixed chain have five joints: the one to the world and four between the
    // links.
    EXPECT_EQ(figure->GetNumConstraints(), 5);
    for (int i = 0; i < 5; i++) {
        // The links are laid out again from the spawn arguments, at heights 94, 62, 30, -2 and -34
        // for an origin at 110.
        const zkVec3 expected(-20.0f, 40.0f, 110.0f - (16.0f + 32.0f * static_cast<float>(i)));
        EXPECT_LT((figure->GetOrigin(i) - expected).Length(), 1e-3f) << "spawn pose of link " << i;
    }
    figure->SetLinearVelocity(zkVec3(120, 0, 0), 4);
    figure->Activate();
    Frames(10);
    // The rebuilt figure must be the one that the entity simulates: the push at the bottom link
    // has to move it off its spawn x of -20.
    EXPECT_GT(figure->GetOrigin(4).x, -20.0f + 1.0f) << "the restored chain moves";
    EXPECT_EQ(RenderEntitiesOf(restored), 5);
}

TEST_F(ChainTest, AChainSavedAtRestIsRestoredAtRestAndSavesTheSameAgain) {
    zkChain* chain = SpawnChain("resting", "-40 -40 110", {{"links", "3"}, {"model", "models/link"}});
    Frames(3);
    ASSERT_TRUE(chain->GetAFPhysics()->IsAtRest());
    // The present flag is masked out here and again after the load, so the comparison covers the
    // other think flags.
    const int flags = chain->thinkFlags & ~THINK_PRESENT;
    const std::string first = Save();
    ASSERT_TRUE(LoadRoom(first)) << Output();
    auto* restored = dynamic_cast<zkChain*>(gameLocal.FindEntity("resting"));
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->GetAFPhysics()->IsAtRest());
    EXPECT_EQ(restored->thinkFlags & ~THINK_PRESENT, flags) << "the rebuilt figure does not wake it";
    EXPECT_EQ(restored->thinkFlags & THINK_PHYSICS, 0);
    // No frame has run since the load, so these render entities must come from the restore itself.
    EXPECT_EQ(RenderEntitiesOf(restored), 3) << "its links show without a frame";
    // Compares the lengths of the two saves and not their bytes.
    EXPECT_EQ(Save().size(), first.size()) << "the restored game saves as the saved one did";
}

}  // namespace
