// The articulated figure on an entity: loading from a declaration and the
// skeleton's "af_pose", posing from the animation, the animator pose the
// bodies make, body poses in spawn arguments, bind constraints and the
// stuck-body test, in the room map.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "game/actors/AF.h"
#include "game/actors/AFEntity.h"
#include "game/GameCVars.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/af/AF_BallAndSocket.h"
#include "game/physics/af/AF_Universal.h"
#include "tests/game/actors/FigureFixture.h"
#include "tests/game/physics/CollisionWorldFixture.h"

namespace {

// Both owners are plain animated entities that differ only in their model. "figure_owner" is what
// Owner() spawns by default; "figure_nopose" serves the one refused load that warns about
// 'af_pose'.
const char* const OWNER_DEFS = R"(
entityDef figure_owner { "spawnclass" "zkAnimatedEntity" "model" "figure" }
entityDef figure_nopose { "spawnclass" "zkAnimatedEntity" "model" "figure_nopose" }
)";

// Holds one figure under test, separate from the entity it is loaded on. A test spawns an owner
// with Owner(), loads with LoadOn() and then reads bodies, constraints and logged warnings. Tests
// that expect a load to be refused mostly make their own zkAF, so that the shared figure stays out
// of it.
class FigureOnEntity : public CollisionWorldTest {
protected:
    void SetUp() override {
        CollisionWorldTest::SetUp();
        // Definitions and figure assets are put in place before the room starts, and the log is
        // cleared last. WarningsWith() therefore counts from an empty log, without what the
        // start-up printed.
        decls.AddDefinitions(OWNER_DEFS);
        assets.Install();
        StartRoom();
        TestHost().common.Clear();
    }

    void TearDown() override {
        // The figure's clip models go while the game's trace-model cache is there.
        figureStorage.reset();
        // Undone in the reverse order of SetUp: first the figure, then the assets, then the base
        // fixture with the room.
        assets.Remove();
        CollisionWorldTest::TearDown();
    }

    // Spawns through the game's own spawn path from a class name and an origin. The result is cast
    // without a check, so def has to name an entity class derived from zkAnimatedEntity. The
    // default origin is 48 units above the floor at z = -128.
    zkAnimatedEntity* Owner(const char* def = "figure_owner", const char* origin = "0 0 -80") {
        zkDict args;
        args.Set("classname", def);
        args.Set("origin", origin);
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        return static_cast<zkAnimatedEntity*>(ent);
    }

    // The animator has to be set before Load, which refuses to work without one. Since this uses
    // the shared figure, a second call in the same test is a reload over the bodies and
    // constraints of the first.
    bool LoadOn(zkAnimatedEntity* ent, const char* name = "figure") {
        figure.SetAnimator(ent->GetAnimator());
        return figure.Load(ent, name);
    }

    // The game error a load of the figure on the entity raises ("" when none).
    static std::string LoadError(zkAF& af, zkAnimatedEntity* ent, const char* name) {
        // Returns the text of the thrown game error. A load that is refused with a warning and a
        // false result also gives "", so only tests that expect an exception can use this.
        af.SetAnimator(ent->GetAnimator());
        try {
            af.Load(ent, name);
        } catch (const zkException& thrown) {
            return thrown.error;
        }
        return "";
    }

    // Counts the logged warnings that contain the text, each once however often the text occurs in
    // it. An expected count of 1 thus proves two things: the warning came, and it was not
    // repeated. The count runs from the last Clear() of the log.
    int WarningsWith(const std::string& text) const {
        int count = 0;
        for (const std::string& warning : TestHost().common.warnings) {
            count += warning.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    figuretest::FigureAssets assets{&decls};
    // Held by pointer because the fixture's members are destroyed only after TearDown has run,
    // which is too late for the clip models. The reference below is bound to this object, so the
    // pointer has to be declared first, and the reference must not be used once TearDown has reset
    // it.
    std::unique_ptr<zkAF> figureStorage = std::make_unique<zkAF>();
    zkAF& figure = *figureStorage;
};

TEST_F(FigureOnEntity, LoadBuildsTheDeclaredBodiesAndLinksEveryJoint) {
    zkAnimatedEntity* ent = Owner();
    // Loaded under the name with its extension, so the next check can show that the figure is
    // known as "figure" afterwards.
    ASSERT_TRUE(LoadOn(ent, "figure.af")) << TestHost().common.Output();
    EXPECT_STREQ(figure.GetName(), "figure") << "the extension is dropped";
    const zkPhysics_AF* physics = figure.GetPhysics();
    ASSERT_EQ(physics->GetNumBodies(), 3);
    EXPECT_STREQ(physics->GetBody(0)->GetName(), "pelvis") << "the origin body is body 0";
    EXPECT_EQ(physics->GetNumConstraints(), 2);
    EXPECT_EQ(physics->FindConstraint("neck")->GetType(), CONSTRAINT_HINGE) << "declared type 4 is physics type 4";
    EXPECT_EQ(figure.JointLinks().Num(), 3);
    EXPECT_EQ(figure.JointLinks()[0].joint, 1) << "the origin body drives the origin's first child";
    figure.GetPhysics()->BuildTrees();
    // Index -1 asks for the mass of the whole figure instead of one body. It is read after
    // BuildTrees() and compared with the declared total of 60.
    EXPECT_NEAR(physics->GetMass(-1), 60.0f, 1e-3f) << "the declared total mass";
    EXPECT_EQ(WarningsWith("is not contained"), 0);
    EXPECT_FALSE(physics->GetBody(0)->GetClipModel()->IsEnabled()) << "no collisions until started";
}

// These refusals are warnings with a false result, unlike the game errors tested further down.
// After each one the figure must report itself as not loaded.
TEST_F(FigureOnEntity, EachRefusedLoadWarnsAndLeavesTheFigureUnloaded) {
    struct Case {
        const char* ownerDef;
        const char* figureText;
        const char* warning;
    };
    // A null figureText means the stock figure is loaded and the owner's model is what causes the
    // refusal. In the first case the body names its joint "Origin", with a capital, and is refused
    // just like the second file, which declares no body.
    const Case cases[] = {
        {"figure_owner", "{ body \"pelvis\" { joint \"Origin\" } }", "has no body which modifies the origin joint."},
        {"figure_owner", "{ settings { totalMass 10 } }", "has no body which modifies the origin joint."},
        {"figure_nopose", nullptr, "has no modified animation 'af_pose'"},
    };
    for (const Case& c : cases) {
        // A new figure for each case, so that IsLoaded() can't carry anything over from the case
        // before.
        zkAF refused;
        if (c.figureText != nullptr) {
            assets.decls.AddFigure("broken", c.figureText);
        }
        zkAnimatedEntity* ent = Owner(c.ownerDef);
        // Cleared after the spawn and before the load. The first two cases expect the same
        // warning, so without this the second would count 2 instead of 1.
        TestHost().common.Clear();
        refused.SetAnimator(ent->GetAnimator());
        EXPECT_FALSE(refused.Load(ent, c.figureText != nullptr ? "broken" : "figure")) << c.warning;
        EXPECT_FALSE(refused.IsLoaded());
        EXPECT_EQ(WarningsWith(c.warning), 1) << c.warning;
    }
    // This figure never gets an animator, although its owner and declaration are good. The load
    // must answer with a warning and false, not by using the null pointer.
    zkAF noAnimator;
    EXPECT_FALSE(noAnimator.Load(Owner(), "figure"));
    EXPECT_EQ(WarningsWith("NULL animator"), 1);
}

TEST_F(FigureOnEntity, LoadWarningsNameWhereTheOwnerStands) {
    assets.decls.AddFigure("rootless", "{ body \"pelvis\" { joint \"Origin\" } }");
    std::string uncontained = figuretest::FIGURE_AF;
    // The edit relies on the phrase being in the stock text. If FIGURE_AF changes and find()
    // returns npos, replace() throws std::out_of_range, so the test stops instead of running on
    // with an unedited figure. The other tests that edit the text work the same way.
    uncontained.replace(uncontained.find("containedJoints \"head\""), std::strlen("containedJoints \"head\""),
                        "containedJoints \"body\"");
    assets.decls.AddFigure("headless", uncontained);
    zkAnimatedEntity* ent = Owner("figure_owner", "24 -40 -72");
    // Built from the entity's physics origin, printed without decimals as the warnings print it.
    // The owner stands away from the default origin, so a warning that printed a fixed place would
    // not match.
    const std::string place = std::string("at (") + ent->GetPhysics()->GetOrigin().ToString(0) + ")";
    TestHost().common.Clear();
    zkAF refused;
    refused.SetAnimator(ent->GetAnimator());
    EXPECT_FALSE(refused.Load(ent, "rootless"));
    EXPECT_EQ(WarningsWith("for entity '" + std::string(ent->GetName()) + "' " + place + " has no body"), 1)
        << TestHost().common.Output();
    // A joint outside the bodies is only worth a warning: the load still succeeds, where the
    // figure without an origin body was refused.
    ASSERT_TRUE(LoadOn(ent, "headless"));
    EXPECT_EQ(WarningsWith(place + " joint 'head' is not contained by a body"), 1) << TestHost().common.Output();
}

TEST_F(FigureOnEntity, AConstraintOfEveryKindWithoutItsFirstBodyIsAGameError) {
    struct Case {
        const char* constraint;
        const char* error;
    };
    // Each entry keeps a real second body, "chest", so that the first body alone is at fault. The
    // kinds are built by different code, but the errors must have the same form and name the
    // constraint.
    const Case cases[] = {
        {"fixed \"weld\" { body1 \"nobody\" body2 \"chest\" }", "body1 == NULL on constraint 'weld'."},
        {"ballAndSocketJoint \"ball\" { body1 \"nobody\" body2 \"chest\" anchor joint( body ) }",
         "body1 == NULL on constraint 'ball'."},
        {"universalJoint \"cross\" { body1 \"nobody\" body2 \"chest\" anchor joint( body ) }",
         "body1 == NULL on constraint 'cross'."},
        {"hinge \"knee\" { body1 \"nobody\" body2 \"chest\" anchor joint( body ) axis ( 0, 1, 0 ) }",
         "body1 == NULL on constraint 'knee'."},
        {"slider \"rail\" { body1 \"nobody\" body2 \"chest\" axis ( 0, 0, 1 ) }",
         "body1 == NULL on constraint 'rail'."},
        {"spring \"coil\" { body1 \"nobody\" body2 \"chest\" anchor joint( body ) anchor2 joint( head ) }",
         "body1 == NULL on constraint 'coil'."},
        // Refused by the figure after it was built: the refused constraint is freed.
        {"ballAndSocketJoint \"twin\" { body1 \"chest\" body2 \"chest\" anchor joint( body ) }",
         "body1 and body2 of constraint 'twin' are the same."},
    };
    zkAnimatedEntity* ent = Owner();
    for (const Case& c : cases) {
        std::string text = figuretest::FIGURE_AF;
        // The constraint goes in before the last closing brace, which puts it inside the figure's
        // outer block after the stock bodies and constraints. The rest of the figure is good, so
        // the error can only come from the added line.
        text.insert(text.rfind('}'), std::string(c.constraint) + "\n");
        assets.decls.figures.erase("broken");
        assets.decls.AddFigure("broken", text);
        zkAF refused;
        EXPECT_EQ(LoadError(refused, ent, "broken"), std::string("zkPhysics_AF::AddConstraint: ") + c.error)
            << c.constraint;
    }
}

TEST_F(FigureOnEntity, ABodyModifyingAJointTheSkeletonLacksIsAGameError) {
    zkAnimatedEntity* ent = Owner();
    std::string text = figuretest::FIGURE_AF;
    // The search text includes "mod" to hit the line where the body names the joint it modifies,
    // but only the shorter part is replaced. The "mod" setting stays, and the body now drives a
    // joint the skeleton does not have.
    text.replace(text.find("joint \"head\" mod"), std::strlen("joint \"head\""), "joint \"antenna\"");
    assets.decls.AddFigure("broken", text);
    zkAF refused;
    const std::string error = LoadError(refused, ent, "broken");
    const std::string start = std::string("zkAF for entity '") + ent->GetName() + "' at (";
    const std::string end = ") modifies unknown joint 'antenna'";
    // The place in the middle of the message is not compared, only its start and end. This check
    // has to come first: the sizes are unsigned, so with an error shorter than the expected end
    // the subtraction below would wrap round and substr() would throw.
    ASSERT_GT(error.size(), start.size() + end.size()) << error;
    EXPECT_EQ(error.substr(0, start.size()), start) << error;
    EXPECT_EQ(error.substr(error.size() - end.size()), end) << error;
}

TEST_F(FigureOnEntity, AReloadThatTakesAKeptConstraintsFirstBodyAwayIsAGameError) {
    zkAnimatedEntity* ent = Owner();
    ASSERT_TRUE(LoadOn(ent));
    std::string text = figuretest::FIGURE_AF;
    // The body "head" itself stays in the declaration; only the constraint "neck" now names a body
    // that does not exist. The first load has already built "neck", so this goes through the
    // reload of a kept constraint, not through a first build.
    text.replace(text.find("body1 \"head\""), std::strlen("body1 \"head\""), "body1 \"nobody\"");
    assets.decls.figures.erase("figure");
    assets.decls.AddFigure("figure", text);
    EXPECT_EQ(LoadError(figure, ent, "figure"), "zkPhysics_AF::AddConstraint: body1 == NULL on constraint 'neck'.");
}

TEST_F(FigureOnEntity, AJointNoBodyContainsWarnsOncePerLoad) {
    std::string text = figuretest::FIGURE_AF;
    // The head body claims the chest's joint instead of its own.
    text.replace(text.find("containedJoints \"head\""), std::strlen("containedJoints \"head\""),
                 "containedJoints \"body\"");
    assets.decls.AddFigure("headless", text);
    zkAnimatedEntity* ent = Owner();
    ASSERT_TRUE(LoadOn(ent, "headless"));
    EXPECT_EQ(WarningsWith("joint 'head' is not contained by a body"), 1);
    EXPECT_EQ(WarningsWith("joint 'body' is already contained by body 'chest' but adding to body 'head' instead"), 1);
    // A negative id stands for a joint, stored as its bitwise complement: ~2 is -3 and means joint
    // 2, the head, while -1 is ~0 and means joint 0. Ids from zero up are body numbers already, so
    // 2 comes back as 2.
    EXPECT_EQ(figure.BodyForClipModelId(~2), -1) << "an uncontained joint has no body";
    EXPECT_EQ(figure.BodyForClipModelId(-1), 0) << "joint 0 is in body 0";
    EXPECT_EQ(figure.BodyForClipModelId(~1), figure.GetPhysics()->GetBodyIdByName("head")) << "the later body wins";
    EXPECT_EQ(figure.BodyForClipModelId(~40), 0) << "past the skeleton: body 0";
    EXPECT_EQ(figure.BodyForClipModelId(2), 2);
}

TEST_F(FigureOnEntity, ReloadKeepsUnchangedBodiesAndDropsWhatTheDeclarationLost) {
    zkAnimatedEntity* ent = Owner();
    ASSERT_TRUE(LoadOn(ent));
    // The addresses are noted before the reload to tell a kept clip model from a rebuilt one.
    // Afterwards they are only compared, never followed, since the reload may have freed the old
    // head model.
    const zkClipModel* pelvisModel = figure.GetPhysics()->FindBody("pelvis")->GetClipModel();
    const zkClipModel* headModel = figure.GetPhysics()->FindBody("head")->GetClipModel();
    std::string text = figuretest::FIGURE_AF;
    // Three edits for three outcomes: the head's box shrinks from 6 to 4 units a side, "neck"
    // keeps its name but changes its kind, and "waist" keeps its kind but is renamed to "hips".
    // The pelvis is left as it was.
    text.replace(text.find("( -3, -3, -3 ), ( 3, 3, 3 )"), std::strlen("( -3, -3, -3 ), ( 3, 3, 3 )"),
                 "( -2, -2, -2 ), ( 2, 2, 2 )");
    text.replace(text.find("hinge \"neck\""), std::strlen("hinge \"neck\""), "ballAndSocketJoint \"neck\"");
    text.replace(text.find("ballAndSocketJoint \"waist\""), std::strlen("ballAndSocketJoint \"waist\""),
                 "ballAndSocketJoint \"hips\"");
    assets.decls.figures.erase("figure");
    assets.decls.AddFigure("figure", text);
    ASSERT_TRUE(LoadOn(ent));
    const zkPhysics_AF* physics = figure.GetPhysics();
    EXPECT_EQ(physics->FindBody("pelvis")->GetClipModel(), pelvisModel) << "same shape: same clip model";
    EXPECT_NE(physics->FindBody("head")->GetClipModel(), headModel) << "a new shape: a new clip model";
    EXPECT_EQ(physics->FindConstraint("waist"), nullptr) << "renamed away";
    ASSERT_NE(physics->FindConstraint("neck"), nullptr);
    EXPECT_EQ(physics->FindConstraint("neck")->GetType(), CONSTRAINT_BALLANDSOCKETJOINT) << "re-kinded: rebuilt";
    // Still two, "neck" and "hips". A reload that added the renamed constraint without dropping
    // "waist" would give three.
    EXPECT_EQ(physics->GetNumConstraints(), 2);
}

TEST_F(FigureOnEntity, BodyPosesWrittenToADictionaryReadBackToEightDecimals) {
    zkAnimatedEntity* ent = Owner();
    ASSERT_TRUE(LoadOn(ent));
    zkPhysics_AF* physics = figure.GetPhysics();
    // Values off the animation pose and a turn about three axes, so that a mixed-up component or
    // angle would show in the comparison.
    physics->GetBody(1)->current->worldOrigin = zkVec3(1.25f, -3.5f, 7.125f);
    physics->GetBody(1)->current->worldAxis = zkAngles(10.0f, 20.0f, 30.0f).ToMat3();
    zkDict args;
    figure.WriteBodyPoses(args);
    std::vector<zkVec3> origins;
    std::vector<zkMat3> axes;
    for (int i = 0; i < physics->GetNumBodies(); i++) {
        origins.push_back(physics->GetBody(i)->current->worldOrigin);
        axes.push_back(physics->GetBody(i)->current->worldAxis);
        // Each body is moved to a false pose after its true one is noted. Otherwise a
        // ReadBodyPoses() that did nothing would pass.
        physics->GetBody(i)->current->worldOrigin = zkVec3(99, 99, 99);
        physics->GetBody(i)->current->worldAxis = mat3Identity;
    }
    figure.ReadBodyPoses(args);
    for (int i = 0; i < physics->GetNumBodies(); i++) {
        for (int k = 0; k < 3; k++) {
            EXPECT_NEAR(physics->GetBody(i)->current->worldOrigin[k], origins[i][k], 1e-5f);
            for (int c = 0; c < 3; c++) {
                EXPECT_NEAR(physics->GetBody(i)->current->worldAxis[k][c], axes[i][k][c], 1e-5f);
            }
        }
    }
    zkDict shortPose;
    // Two numbers instead of six: x and y are taken and z becomes 0, not the value the body had
    // before. The second key names an unknown body and must give a warning without stopping the
    // read.
    shortPose.Set("body head", "4 5");
    shortPose.Set("body nobody", "1 2 3 0 0 0");
    figure.ReadBodyPoses(shortPose);
    EXPECT_EQ(physics->FindBody("head")->current->worldOrigin, zkVec3(4, 5, 0)) << "missing numbers are zero";
    EXPECT_EQ(WarningsWith("Unknown body part nobody in articulated figure figure"), 1);
}

TEST_F(FigureOnEntity, BodiesFollowTheAnimationAndInheritItsMotionWhenStarted) {
    zkAnimatedEntity* ent = Owner();
    ASSERT_TRUE(LoadOn(ent));
    const int walk = ent->GetAnimator()->GetAnim("walk");
    ASSERT_NE(walk, 0);
    gameLocal.time = 1000;
    ent->GetAnimator()->CycleAnim(0, walk, 0, 0);
    zkPhysics_AF* physics = figure.GetPhysics();
    // Poses the bodies at 900 ms, to give the next call a place and time to measure from.
    // PoseBodiesWithVelocity() then poses them at 1000 ms and takes the velocity from the
    // difference.
    figure.PoseBodiesFromAnimation(ent, 900, true);
    const zkVec3 before = physics->GetBody(0)->current->worldOrigin;
    figure.PoseBodiesWithVelocity(ent, 1000);
    const zkVec3 after = physics->GetBody(0)->current->worldOrigin;
    ASSERT_GT((after - before).Length(), 1.0f) << "the walk moves the origin";
    const zkVec3 velocity = physics->GetBody(0)->current->spatialVelocity.SubVec3(0);
    for (int k = 0; k < 3; k++) {
        // The two poses are 100 ms apart, so the velocity per second is ten times the distance
        // moved: 2 units of travel give 20 units per second.
        EXPECT_NEAR(velocity[k], (after - before)[k] * 10.0f, 1e-2f);
    }
    // The same time again makes the interval zero. The velocity must stay as it was, as there is
    // nothing to divide by.
    figure.PoseBodiesWithVelocity(ent, 1000);
    EXPECT_EQ(physics->GetBody(0)->current->spatialVelocity.SubVec3(0), velocity)
        << "no interval: nothing changes";
}

// The chest sits half-way down its bone, away from the joint it drives: turning the
// whole figure as one only turns the render transform, never the skeleton's pose.
TEST_F(FigureOnEntity, ATurnOfTheWholeFigureLeavesEveryJointWhereThePoseHadIt) {
    std::string text = figuretest::FIGURE_AF;
    const std::string chestOrigin = "origin joint( body ) density 0.2 containedJoints \"body\"";
    // The search text is the chest's whole line, to pick the right body, while only its origin is
    // replaced. The body then lies midway between the joints "origin" and "body", so its offset
    // from the joint has to be turned along with it.
    text.replace(text.find(chestOrigin), std::strlen("origin joint( body )"), "origin bonecenter( origin, body )");
    assets.decls.AddFigure("offset", text);
    zkAnimatedEntity* ent = Owner();
    ASSERT_TRUE(LoadOn(ent, "offset"));
    figure.StartFromAnimation(0);
    zkAnimator* animator = ent->GetAnimator();
    const int chestJoint = animator->GetJointHandle("body");
    zkVec3 posed;
    zkMat3 posedAxis;
    ASSERT_TRUE(animator->GetJointTransform(chestJoint, gameLocal.time, posed, posedAxis));
    zkPhysics_AF* physics = figure.GetPhysics();
    // The pivot is taken once, from body 0, and that body turns on the spot. The three turns add
    // up, each starting from where the last one left the bodies.
    const zkVec3 pivot = physics->GetOrigin(0);
    for (const zkAngles& angles : {zkAngles(0, 90, 0), zkAngles(90, 0, 0), zkAngles(30, 45, 60)}) {
        const zkMat3 turn = angles.ToMat3();
        for (int i = 0; i < physics->GetNumBodies(); i++) {
            zkAFBody* body = physics->GetBody(i);
            // Place and axis get the same turn, so the bodies keep their places relative to each
            // other. That is why the joint must read the same in the skeleton's own space after
            // each turn.
            body->current->worldOrigin = pivot + (body->current->worldOrigin - pivot) * turn;
            body->current->worldAxis = body->current->worldAxis * turn;
        }
        // The bodies were moved by hand, which does not wake the figure. A figure at rest may skip
        // the animator pose, and then the old pose would be compared with itself.
        physics->Activate();
        ASSERT_TRUE(figure.UpdateAnimatorPose());
        zkVec3 turned;
        zkMat3 turnedAxis;
        ASSERT_TRUE(animator->GetJointTransform(chestJoint, gameLocal.time, turned, turnedAxis));
        for (int k = 0; k < 3; k++) {
            EXPECT_NEAR(turned[k], posed[k], 1e-3f)
                << "component " << k << " after pitch " << angles.pitch << " yaw " << angles.yaw;
        }
    }
    // StartFromAnimation() made the figure's physics the entity's physics. TearDown frees the
    // figure before the room is cleared, so the entity has to let go of it here. The other tests
    // that start the figure end the same way.
    ent->SetPhysics(nullptr);
}

TEST_F(FigureOnEntity, AtRestTheSecondAnimatorPoseIsSkipped) {
    zkAnimatedEntity* ent = Owner();
    ASSERT_TRUE(LoadOn(ent));
    figure.StartFromAnimation(0);
    EXPECT_TRUE(figure.IsActive());
    EXPECT_EQ(ent->GetPhysics(), figure.GetPhysics());
    // The first pose after coming to rest still has to be made, as the bodies may have moved since
    // the last one. Only the next call, in the same rest, may be skipped; Activate() ends that
    // rest.
    figure.RestPhysics();
    EXPECT_TRUE(figure.UpdateAnimatorPose()) << "a new rest";
    EXPECT_FALSE(figure.UpdateAnimatorPose()) << "the same rest";
    figure.GetPhysics()->Activate();
    EXPECT_TRUE(figure.UpdateAnimatorPose());
    ent->SetPhysics(nullptr);
}

TEST_F(FigureOnEntity, AStuckBodyMovesEightUnitsPastItsDepthUnlessTheTestIsOff) {
    zkAnimatedEntity* ent = Owner();
    ASSERT_TRUE(LoadOn(ent));
    zkPhysics_AF* physics = figure.GetPhysics();
    // The head's 6-unit box sunk 3 units into the floor at z = -128.
    zkAFBody* head = physics->FindBody("head");
    for (int i = 0; i < physics->GetNumBodies(); i++) {
        // The bodies are spread 30 units apart in free space, so that the head, placed next, is
        // the only one stuck.
        physics->GetBody(i)->current->worldOrigin = zkVec3(static_cast<float>(i) * 30.0f, 40.0f, 0.0f);
    }
    head->current->worldOrigin = zkVec3(0.0f, 40.0f, -128.0f);
    // The origins were written straight into the body state. The clip models have to be moved
    // after them, or the test would look at the old places.
    physics->UpdateClipModels();
    bool highForce = true;
    {
        ScopedCVarValue off(af_testSolid, 0);
        EXPECT_FALSE(figure.TestStuckBodies(highForce));
        EXPECT_TRUE(highForce) << "the caller's flag is left alone";
        EXPECT_EQ(head->current->worldOrigin.z, -128.0f);
    }
    ScopedCVarValue on(af_testSolid, 1);
    EXPECT_TRUE(figure.TestStuckBodies(highForce));
    EXPECT_FALSE(highForce);
    // The box reaches 3 units to each side of its centre, so with the centre on the floor it is 3
    // deep. The push is that depth plus 8: -128 + 3 + 8 = -117.
    EXPECT_NEAR(head->current->worldOrigin.z, -128.0f + 3.0f + 8.0f, 0.05f);
}

// A body started inside another entity's body (a corpse it fell onto or under) is pushed out of it past its depth,
// but never into the world: pushed down from a body over it, the head lying on the floor at z = -128 stops on the
// floor, where the plain push would sink it 8.5 units in (and, deeper stuck, through the floor and out of the map).
// A push the world leaves room for goes the whole way. The head's 6-unit box starts half a unit over the floor (or
// high above it); the other entity's 8-unit box over it overlaps it by 1 unit.
class StuckInAnother : public FigureOnEntity {
protected:
    // Where the stuck-body test puts the head from its start with the other box at that offset from it.
    zkVec3 PushedHead(const zkVec3& boxOffset, const zkVec3& start = HEAD_START) {
        zkAnimatedEntity* ent = Owner();
        EXPECT_TRUE(LoadOn(ent));
        zkPhysics_AF* physics = figure.GetPhysics();
        for (int i = 0; i < physics->GetNumBodies(); i++) {
            // Places the bodies at x = 60, 90 and 120, clear of the head and the box around x = 0.
            // The head is then taken out of this row and put at its start.
            physics->GetBody(i)->current->worldOrigin = zkVec3(static_cast<float>(i) * 30.0f + 60.0f, 40.0f, 0.0f);
        }
        head = physics->FindBody("head");
        head->current->worldOrigin = start;
        physics->UpdateClipModels();
        zkAnimatedEntity* other = Owner("figure_owner", "-80 -80 -96");
        // The box reaches 4 units from its centre and the head 3. With the centres 6 apart they
        // overlap by 4 + 3 - 6 = 1 unit. The box belongs to another entity, whose own origin is
        // far from the head.
        LinkedBox box(other, start + boxOffset, 4.0f, CONTENTS_SOLID);
        ScopedCVarValue on(af_testSolid, 1);
        bool highForce = true;
        EXPECT_TRUE(figure.TestStuckBodies(highForce)) << "the head starts in the box";
        return head->current->worldOrigin;
    }

    // Whether the head at that place is in the world's solid.
    bool InTheWorld(const zkVec3& at) {
        // The null model at the zero origin stands for the world itself, so the other entity's box
        // does not count here. It uses the head found by PushedHead(), which has to be called
        // first.
        return gameLocal.clip.ContentsModel(at, head->GetClipModel(), head->current->worldAxis, CONTENTS_SOLID,
                                            nullptr, vec3Zero, mat3Identity) != 0;
    }

    static inline const zkVec3 HEAD_START{0.0f, 40.0f, -124.5f};
    zkAFBody* head = nullptr;
};

TEST_F(StuckInAnother, PushedDownOutOfABodyOverItTheBodyStopsOnTheFloor) {
    const zkVec3 moved = PushedHead(zkVec3(0.0f, 0.0f, 6.0f));
    EXPECT_FALSE(InTheWorld(moved)) << "pushed into the floor, to " << moved.ToString();
    // A full push is 1 + 8 = 9 units and would end at -133.5. With its box 3 units below its
    // centre the head can go no lower than -128 + 3 = -125, so it moves only half a unit.
    EXPECT_NEAR(moved.z, -125.0f, 0.3f) << "the head rests on the floor";
    EXPECT_NEAR(moved.x, HEAD_START.x, 0.05f);
    EXPECT_NEAR(moved.y, HEAD_START.y, 0.05f);
}

TEST_F(StuckInAnother, PushedDownOutOfABodyOverItHighAboveTheFloorTheBodyMovesEightUnitsPastItsDepth) {
    // Starts at z = -84.5, so the 9-unit push ends at -93.5 with the underside at -96.5. That is
    // still far above the floor, and nothing shortens the push.
    const zkVec3 high = HEAD_START + zkVec3(0.0f, 0.0f, 40.0f);
    const zkVec3 moved = PushedHead(zkVec3(0.0f, 0.0f, 6.0f), high);
    EXPECT_NEAR(moved.z, high.z - 1.0f - 8.0f, 0.05f);
    EXPECT_NEAR(moved.x, high.x, 0.05f);
    EXPECT_NEAR(moved.y, high.y, 0.05f);
    EXPECT_FALSE(InTheWorld(moved));
}

TEST_F(FigureOnEntity, TheTouchTestOfAnAnimatedFigureFindsWhatTouchesItsPosedBodies) {
    zkAnimatedEntity* ent = Owner("figure_owner", "80 -40 -96");
    ASSERT_TRUE(LoadOn(ent));
    figure.PoseBodiesFromAnimation(ent, gameLocal.time, true);
    const zkVec3 chest = figure.GetPhysics()->FindBody("chest")->current->worldOrigin;
    // Guards the rest of the test: if the bodies were still in the skeleton's own space near x =
    // 0, the box placed at the chest would prove nothing.
    ASSERT_GT(chest.x, 60.0f) << "posed where the owner stands";
    zkAnimatedEntity* other = Owner("figure_owner", "-40 40 -96");
    LinkedBox box(other, chest + zkVec3(8.0f, 0.0f, 0.0f), 4.0f, CONTENTS_SOLID);
    // Where the load built the bodies, in the skeleton's own space.
    LinkedBox built(other, zkVec3(0.0f, 0.0f, 32.0f), 4.0f, CONTENTS_SOLID);
    // CollectTouchingEntities() gets a bare pointer without a size, so the buffer is made as large
    // as the most it may report.
    std::vector<zkAFTouch> touches(zkAF::MAX_TOUCHES);
    ASSERT_EQ(figure.CollectTouchingEntities(touches.data()), 1) << "the box at the chest, not where it was built";
    EXPECT_EQ(touches[0].touchedEnt, other);
    // Both boxes belong to the same entity, so the entity alone could not tell which was found.
    // The clip model does.
    EXPECT_EQ(touches[0].touchedClipModel, box.Model());
    EXPECT_STREQ(touches[0].touchedByBody->GetName(), "chest");
    // Only the box at the chest moves. The other stays where the load built the bodies, so the
    // count of 0 also shows that it is still not found.
    box.MoveTo(chest + zkVec3(40.0f, 0.0f, 0.0f));
    EXPECT_EQ(figure.CollectTouchingEntities(touches.data()), 0) << "moved away";
}

TEST_F(FigureOnEntity, AConstraintToTheWorldMovesItsAnchorWhereOthersOnlyWarn) {
    zkAnimatedEntity* ent = Owner();
    ASSERT_TRUE(LoadOn(ent));
    figure.StartFromAnimation(0);
    // The key carries the constraint's name, the value its kind, the body and, for the kinds with
    // an anchor, a joint. AddBindConstraints() reads these from the owner's spawn arguments, so
    // they have to be set first.
    ent->spawnArgs.Set("bindConstraint pin", "ballAndSocket chest body");
    ent->spawnArgs.Set("bindConstraint hold", "universal pelvis origin");
    ent->spawnArgs.Set("bindConstraint weld", "fixed head");
    figure.AddBindConstraints();
    zkPhysics_AF* physics = figure.GetPhysics();
    const zkVec3 target(12.0f, -20.0f, -60.0f);
    figure.SetConstraintPosition("pin", target);
    EXPECT_EQ(static_cast<zkAFConstraint_BallAndSocketJoint*>(physics->FindConstraint("pin"))->GetWorldAnchor(),
              target);
    figure.SetConstraintPosition("hold", target + zkVec3(0.0f, 0.0f, 4.0f));
    EXPECT_EQ(static_cast<zkAFConstraint_UniversalJoint*>(physics->FindConstraint("hold"))->GetWorldAnchor(),
              target + zkVec3(0.0f, 0.0f, 4.0f));
    TestHost().common.Clear();
    const struct {
        const char* name;
        const char* warning;
    } refused[] = {
        {"nosuch", "can't find a constraint with the name 'nosuch'"},
        {"weld", "cannot set the constraint position for 'weld'"},
        {"waist", "constraint 'waist' does not bind to another entity"},
    };
    for (const auto& c : refused) {
        figure.SetConstraintPosition(c.name, target);
        EXPECT_EQ(WarningsWith(c.warning), 1) << c.name << "\n" << TestHost().common.Output();
    }
    ent->SetPhysics(nullptr);
}

TEST_F(FigureOnEntity, BindConstraintsAnchorAtTheJointOrTheBodyOriginForAnUnknownJoint) {
    zkAnimatedEntity* ent = Owner();
    ASSERT_TRUE(LoadOn(ent));
    figure.StartFromAnimation(0);
    ent->spawnArgs.Set("bindConstraint pin", "ballAndSocket chest head");
    ent->spawnArgs.Set("bindConstraint hold", "universal pelvis nosuchjoint");
    ent->spawnArgs.Set("bindConstraint weld", "fixed head");
    ent->spawnArgs.Set("bindConstraint odd", "spring head");
    figure.AddBindConstraints();
    zkPhysics_AF* physics = figure.GetPhysics();
    auto* pin = static_cast<zkAFConstraint_BallAndSocketJoint*>(physics->FindConstraint("pin"));
    ASSERT_NE(pin, nullptr);
    zkVec3 headOrigin;
    zkMat3 headAxis;
    // Joint 2 is the head. The pin holds the chest but is anchored at this joint, so the expected
    // place comes from the skeleton in the world, not from the chest body.
    ASSERT_TRUE(static_cast<zkAnimatedEntity*>(ent)->GetJointWorldTransformAt(2, gameLocal.time, headOrigin, headAxis));
    const zkVec3 anchor = pin->GetWorldAnchor();
    for (int k = 0; k < 3; k++) {
        EXPECT_NEAR(anchor[k], headOrigin[k], 0.05f);
    }
    auto* hold = static_cast<zkAFConstraint_UniversalJoint*>(physics->FindConstraint("hold"));
    ASSERT_NE(hold, nullptr);
    EXPECT_EQ(WarningsWith("joint 'nosuchjoint' not found"), 1);
    const zkVec3 holdAnchor = hold->GetWorldAnchor();
    const zkVec3 pelvis = physics->FindBody("pelvis")->current->worldOrigin;
    for (int k = 0; k < 3; k++) {
        EXPECT_NEAR(holdAnchor[k], pelvis[k], 0.05f) << "an unknown joint anchors at the body origin";
    }
    EXPECT_NE(physics->FindConstraint("weld"), nullptr);
    // A kind that can't be bound is left out with a warning, while the other three are still made.
    EXPECT_EQ(physics->FindConstraint("odd"), nullptr);
    EXPECT_EQ(WarningsWith("unknown constraint type 'spring'"), 1);
    figure.RemoveBindConstraints();
    EXPECT_EQ(physics->FindConstraint("pin"), nullptr);
    // Three bind constraints were added to the figure's own two. Removing them must take it from
    // five back to two, leaving "waist" and "neck" alone.
    EXPECT_EQ(physics->GetNumConstraints(), 2);
    ent->SetPhysics(nullptr);
}

}  // namespace
