// The physics interface of a figure: mass, impulses and forces, placement,
// binding, pushing and clipping, for single bodies and the whole figure.

#include <gtest/gtest.h>

#include <cmath>

#include "game/physics/af/AF_Hinge.h"
#include "game/actors/AFEntity.h"
#include "game/physics/clip/ClipModel.h"
#include "tests/game/physics/af/AFFixture.h"

namespace {

// Drives a figure of box bodies through its outside calls and checks the body states, traces and
// constraint anchors that result. Tests read and rewrite a body's current state directly, so a
// single call can be checked on its own; only the test with a moving master runs Evaluate. A body
// index picks one body, while -1 stands for the whole figure in the mass, contents and bounds
// calls. Order matters: the total mass is read after BuildTrees, the pushed velocity after
// SaveState, and a binding sets the owner's bindMaster before it calls SetMaster.
class AFInterface : public AFTest {};

// The total is a stored sum that BuildTrees refreshes, so every check of the total after a mass
// change builds the trees first. Single bodies answer with their own mass.
TEST_F(AFInterface, TheWholeFigureMassIsTheTotalOnceTheTreesAreBuilt) {
    zkAFBody* a = AddBox("a", zkVec3(0, 0, 0));
    AddBox("b", zkVec3(20, 0, 0));
    AddBox("c", zkVec3(40, 0, 0));
    EXPECT_EQ(Figure().GetMass(-1), 0.0f) << "no total before the first build";
    Figure().BuildTrees();
    EXPECT_NEAR(Figure().GetMass(-1), 3.0f * a->mass, 1e-4f);
    EXPECT_EQ(Figure().GetMass(0), a->mass);
    Figure().SetMass(50.0f, 2);
    Figure().BuildTrees();
    EXPECT_NEAR(Figure().GetMass(-1), 3.0f * a->mass, 1e-4f) << "a body identifier changes no mass";
    // With -1 the given mass is the new total, shared out in the old proportions: three equal
    // boxes set to 30 get 10 each.
    Figure().SetMass(30.0f, -1);
    Figure().BuildTrees();
    EXPECT_NEAR(Figure().GetMass(-1), 30.0f, 1e-4f);
    EXPECT_NEAR(Figure().GetMass(1), 10.0f, 1e-4f);
}

// The limit is inclusive: an impulse of length 499 leaves the body still, while one of exactly 500
// changes its velocity by 500 times the inverse mass.
TEST_F(AFInterface, ImpulsesBelowTheThresholdAreIgnored) {
    zkAFBody* a = AddBox("a", zkVec3(0, 0, 0));
    const struct {
        float length;
        bool applied;
    } cases[] = {{499.0f, false}, {500.0f, true}};
    for (const auto& c : cases) {
        // Clearing the velocity first keeps one case from adding to the next, as an impulse
        // changes the current velocity.
        a->current->spatialVelocity.Zero();
        Figure().ApplyImpulse(0, a->current->worldOrigin, zkVec3(c.length, 0, 0));
        const float expected = c.applied ? c.length * a->inverseMass : 0.0f;
        EXPECT_NEAR(a->current->spatialVelocity[0], expected, 1e-3f) << c.length;
        EXPECT_EQ(a->current->spatialVelocity.SubVec3(1), vec3Zero) << "through the centre: no turn";
    }
    // From here impulses and forces are both dropped, even at 1000, well over the limit tested
    // above, and the figure no longer counts as pushable.
    Figure().IgnoreImpacts();
    a->current->spatialVelocity.Zero();
    Figure().ApplyImpulse(0, vec3Zero, zkVec3(1000, 0, 0));
    Figure().AddForce(0, vec3Zero, zkVec3(1000, 0, 0));
    EXPECT_EQ(a->current->spatialVelocity[0], 0.0f);
    EXPECT_EQ(a->current->externalForce[0], 0.0f);
    EXPECT_FALSE(Figure().IsPushable());
}

// The same impulse is scaled in two ways, depending on whether the entity itself is the registered
// source. From outside, the hit body gains impulse times 2 over the total mass: 600 * 2 / 100 =
// 12. From the entity itself it gains the impulse times the body's own inverse mass.
TEST_F(AFInterface, AnOutsideImpulseOnAFigureEntityMovesTheHitBodyByTheWholeFigureMass) {
    auto* entity = static_cast<zkAFEntity_Base*>(gameLocal.SpawnEntityType(zkAFEntity_Base::Type));
    zkPhysics_AF figure;
    figure.SetSelf(entity);
    zkAFBody* small = AddBox("small", zkVec3(0, 0, 0), 1.0f, &figure);
    AddBox("large", zkVec3(20, 0, 0), 6.0f, &figure);
    figure.SetMass(100.0f, -1);
    figure.BuildTrees();
    const zkVec3 impulse(600, 0, 0);
    // One unit off the centre along y, at right angles to the impulse along x, so that there is a
    // lever arm and the body must turn about z, which is velocity component 5.
    const zkVec3 point = small->current->worldOrigin + zkVec3(0, 1, 0);
    figure.ApplyImpulse(0, point, impulse);
    EXPECT_NEAR(small->current->spatialVelocity[0], 600.0f * 2.0f / 100.0f, 1e-3f);
    EXPECT_NE(small->current->spatialVelocity[5], 0.0f) << "off the centre it also turns";

    small->current->spatialVelocity.Zero();
    // Names the entity as the source of the next impulse; without this the second call would be
    // scaled by the whole figure again.
    EXPECT_TRUE(entity->HandleImpulseSource(entity));
    figure.ApplyImpulse(0, small->current->worldOrigin, impulse);
    EXPECT_NEAR(small->current->spatialVelocity[0], 600.0f * small->inverseMass, 1e-2f)
        << "its own impulse moves the body by its own mass";
    // The figure is a local that is destroyed after the entity is deleted, so it must let go of
    // the entity first.
    figure.SetSelf(nullptr);
    delete entity;
}

// The loader moves the body of the origin joint to the front: a trace that
// hits it reports the identifier the figure then uses to find the body, so an
// impulse at the hit reaches that body and no other.
TEST_F(AFInterface, AHitOnABodyMovedToTheFrontReachesThatBody) {
    zkAFBody* a = AddBox("a", zkVec3(0, 0, 0));
    zkAFBody* b = AddBox("b", zkVec3(40, 0, 0));
    Figure().SetContents(CONTENTS_BODY, -1);
    // Body b takes index 0 and a moves to index 1, so the order of adding no longer matches the
    // identifiers.
    Figure().ForceBodyId(b, 0);
    // The clip models are linked only after the reorder and the change of contents, so the traces
    // below meet them with their final identifiers.
    Figure().LinkClip();
    const struct {
        zkVec3 at;
        const zkAFBody* hit;
        const zkAFBody* missed;
    } cases[] = {{zkVec3(40, 0, 0), b, a}, {zkVec3(0, 0, 0), a, b}};
    for (const auto& c : cases) {
        a->current->spatialVelocity.Zero();
        b->current->spatialVelocity.Zero();
        traceResult_t trace;
        // A point trace along y through one box only: the boxes stand 40 apart on x, so the other
        // one cannot be hit.
        ASSERT_TRUE(gameLocal.clip.Translation(trace, c.at + zkVec3(0, -30, 0), c.at + zkVec3(0, 30, 0), nullptr,
                                               mat3Identity, CONTENTS_BODY, nullptr));
        EXPECT_EQ(Figure().GetClipModel(trace.c.contactId), c.hit->GetClipModel()) << c.hit->GetName();
        Figure().ApplyImpulse(trace.c.contactId, trace.c.point, zkVec3(0, 1000, 0));
        EXPECT_GT(c.hit->current->spatialVelocity[1], 0.0f) << c.hit->GetName();
        EXPECT_EQ(c.missed->current->spatialVelocity.SubVec3(0), vec3Zero) << c.hit->GetName();
    }
}

// Torque is the lever arm crossed with the force, taken about the body's origin: (0, 2, 0) x (10,
// 0, 0) = (0, 0, -20). Components 0 to 2 are linear and 3 to 5 angular.
TEST_F(AFInterface, ForcesAddTorqueAboutTheBodyAndImpactInfoDescribesThePoint) {
    zkAFBody* a = AddBox("a", zkVec3(0, 0, 0));
    Figure().AddForce(0, zkVec3(0, 2, 0), zkVec3(10, 0, 0));
    EXPECT_EQ(a->current->externalForce.SubVec3(0), zkVec3(10, 0, 0));
    EXPECT_EQ(a->current->externalForce.SubVec3(1), zkVec3(0, 0, -20));
    // The velocity at a point adds the turn to the linear part: (1, 0, 0) + (0, 0, 1) x (0, 2, 0)
    // = (1, 0, 0) + (-2, 0, 0) = (-1, 0, 0).
    a->current->spatialVelocity = zkVec6(1, 0, 0, 0, 0, 1);
    impactInfo_t info;
    Figure().GetImpactInfo(0, zkVec3(0, 2, 0), &info);
    EXPECT_NEAR(info.invMass, a->inverseMass, 1e-6f);
    EXPECT_EQ(info.position, zkVec3(0, 2, 0));
    EXPECT_EQ(info.velocity, zkVec3(-1, 0, 0));
    // An index that names no single body gives an inverse mass of zero, replacing the value left
    // in info by the call before.
    Figure().GetImpactInfo(-1, zkVec3(0, 2, 0), &info);
    EXPECT_EQ(info.invMass, 0.0f);
}

// Pushed velocity is the change of the first body's pose since the saved state, divided by the
// frame time: 1 unit / 0.016 s = 62.5 units per second.
TEST_F(AFInterface, PushingOneSixteenMillisecondFrameByOneUnitIs62Point5) {
    Figure().SetPushed(16);
    EXPECT_EQ(Figure().GetPushedLinearVelocity(), vec3Zero) << "no bodies: nothing";
    zkAFBody* a = AddBox("a", zkVec3(0, 0, 0));
    // The saved pose is the base of the difference, so it must be taken before the body is moved
    // by hand.
    Figure().SaveState();
    a->current->worldOrigin += zkVec3(1, 0, 0);
    Figure().SetPushed(16);
    EXPECT_NEAR(Figure().GetPushedLinearVelocity().x, 62.5f, 1e-3f);
    EXPECT_EQ(Figure().GetPushedLinearVelocity().y, 0.0f);
    EXPECT_EQ(Figure().GetPushedAngularVelocity(), vec3Zero);
    // The turn is measured in radians: 1 degree is about 0.01745, and times 62.5 that gives about
    // 1.09 radians per second.
    a->current->worldAxis = zkRotation(vec3Zero, zkVec3(0, 0, 1), 1.0f).ToMat3();
    Figure().SetPushed(16);
    EXPECT_NEAR(Figure().GetPushedAngularVelocity().Length(), 1.0f * 0.017453292f * 62.5f, 1e-3f);
}

// The figure moves as one, so the body that is blocked first limits all of them. The call only
// reports: the second trace starts from the same place as the first.
TEST_F(AFInterface, ClipTranslationTakesTheSmallestFractionOverTheBodies) {
    AddBox("high", zkVec3(0, 0, 0), 4.0f);
    AddBox("low", zkVec3(40, 0, -100), 4.0f);
    traceResult_t trace;
    Figure().ClipTranslation(trace, zkVec3(0, 0, -200), nullptr);
    // The low body's bottom reaches the floor (z -128) after 24 of 200 units.
    EXPECT_NEAR(trace.fraction, 24.0f / 200.0f, 2e-3f);
    EXPECT_NEAR(trace.endpos.z, -24.0f, 0.5f) << "the end is the first body's";
    Figure().ClipTranslation(trace, zkVec3(0, 0, 20), nullptr);
    EXPECT_EQ(trace.fraction, 1.0f);
    EXPECT_EQ(trace.endpos, zkVec3(0, 0, 20));
    EXPECT_EQ(Figure().ClipContents(nullptr), 0);
    // With a half size of 4 the body's bottom is at z -130, two units under the floor, so the
    // contents test now finds solid.
    Figure().GetBody(1)->current->worldOrigin = zkVec3(40, 0, -126);
    EXPECT_NE(Figure().ClipContents(nullptr) & CONTENTS_SOLID, 0) << "the low body sinks into the floor";
}

// Without bodies there is nothing to hold an origin, so SetOrigin has no effect and the traces
// start at zero. A quarter turn about (5, 0, 0) then takes the origin to x 5 and y 5 or -5; the
// absolute value accepts either direction of turn.
TEST_F(AFInterface, AFigureWithoutBodiesStaysPutAndClipsNothing) {
    Figure().SetOrigin(zkVec3(1, 2, 3));
    Figure().SetAxis(mat3Identity);
    traceResult_t trace;
    Figure().ClipTranslation(trace, zkVec3(0, 0, -500), nullptr);
    EXPECT_EQ(trace.fraction, 1.0f);
    Figure().ClipRotation(trace, zkRotation(zkVec3(5, 0, 0), zkVec3(0, 0, 1), 90.0f), nullptr);
    EXPECT_EQ(trace.fraction, 1.0f);
    EXPECT_NEAR(trace.endpos.x, 5.0f, 1e-4f) << "the figure's origin turned the whole way";
    EXPECT_NEAR(std::fabs(trace.endpos.y), 5.0f, 1e-4f);
    EXPECT_EQ(Figure().GetContents(), 0);
    EXPECT_EQ(Figure().GetBounds().min, vec3Zero);
    EXPECT_EQ(Figure().GetBounds().max, vec3Zero);
}

// Placing the figure applies the first body's change of pose to the world anchors too. The body
// goes from (10, 0, 0) to (20, 5, 0), a shift of (10, 5, 0), and the anchor at zero follows by the
// same amount.
TEST_F(AFInterface, PlacingTheFigureMovesWorldAnchorsUnlessTheyAreLocked) {
    zkAFBody* a = AddBox("a", zkVec3(10, 0, 0));
    auto* ball = AddBall("ball", a, nullptr, zkVec3(0, 0, 0));
    Figure().SetOrigin(zkVec3(20, 5, 0));
    EXPECT_EQ(a->current->worldOrigin, zkVec3(20, 5, 0));
    EXPECT_EQ(ball->GetWorldAnchor(), zkVec3(10, 5, 0));
    Figure().SetAxis(zkRotation(vec3Zero, zkVec3(0, 0, 1), 90.0f).ToMat3());
    EXPECT_NEAR((ball->GetWorldAnchor() - a->current->worldOrigin).Length(), 10.0f, 1e-4f);
    EXPECT_NEAR(ball->GetWorldAnchor().x, 20.0f, 1e-4f) << "turned a quarter about the first body";
    EXPECT_TRUE(Figure().IsAtRest() == false);
    // Once locked, moving the figure leaves the anchor in place, and the joint is pulled apart by
    // the distance moved.
    Figure().worldConstraintsLocked = true;
    const zkVec3 anchor = ball->GetWorldAnchor();
    Figure().Translate(zkVec3(0, 0, 7));
    EXPECT_EQ(ball->GetWorldAnchor(), anchor);
    EXPECT_NEAR(a->current->worldOrigin.z, 7.0f, 1e-5f);
}

// SetMaster turns world anchors and axes into the master's frame, and SetMaster with null turns
// them back. The master is both shifted and rotated, so leaving out either part of the change
// would show in the values read after unbinding.
TEST_F(AFInterface, BindingAndUnbindingLeavesWorldAnchoredConstraintsWhereTheyStarted) {
    zkAFBody* a = AddBox("a", zkVec3(10, 0, 0));
    auto* ball = AddBall("ball", a, nullptr, zkVec3(3, 4, 5));
    auto* hinge = new zkAFConstraint_Hinge("hinge", a, nullptr);
    Figure().AddConstraint(hinge);
    hinge->SetAnchor(zkVec3(1, 2, 3));
    hinge->SetAxis(zkVec3(0, 1, 0));
    auto* master = static_cast<AFOwner*>(gameLocal.SpawnEntityType(AFOwner::Type));
    master->GetPhysics()->SetOrigin(zkVec3(50, -20, 8));
    master->GetPhysics()->SetAxis(zkRotation(vec3Zero, zkVec3(0, 0, 1), 90.0f).ToMat3());
    owner->bindMaster = master;
    Figure().SetMaster(master);
    EXPECT_FALSE(Figure().IsPushable()) << "a bound figure is not pushable";
    Figure().forcePushable = true;
    EXPECT_TRUE(Figure().IsPushable());
    EXPECT_NE(ball->GetWorldAnchor(), zkVec3(3, 4, 5)) << "kept in the master's frame while bound";
    // The owner's bindMaster is cleared before SetMaster, in the same order as when binding, and
    // the master is deleted only once the figure has dropped it.
    owner->bindMaster = nullptr;
    Figure().SetMaster(nullptr);
    EXPECT_NEAR((ball->GetWorldAnchor() - zkVec3(3, 4, 5)).Length(), 0.0f, 1e-4f);
    EXPECT_NEAR((hinge->GetWorldAnchor() - zkVec3(1, 2, 3)).Length(), 0.0f, 1e-4f);
    EXPECT_NEAR((hinge->GetHingeAxis2() - zkVec3(0, 1, 0)).Length(), 0.0f, 1e-5f);
    EXPECT_EQ(Figure().GetMasterBody(), nullptr);
    delete master;
}

// A resting figure stays put while its master does, and wakes when the master
// moves; a figure carried by its master goes along with the master's
// translation, not its turn, and is not simulated.
TEST_F(AFInterface, AMovingMasterWakesARestingFigureAndACarriedOneFollowsItsTranslationOnly) {
    zkAFBody* a = AddBox("a", zkVec3(10, 0, 0));
    auto* master = static_cast<AFOwner*>(gameLocal.SpawnEntityType(AFOwner::Type));
    owner->bindMaster = master;
    Figure().SetMaster(master);
    Figure().PutToRest();
    // False means that nothing moved; each later call ends 16 ms after the one before it.
    EXPECT_FALSE(Figure().Evaluate(16, 1016));
    EXPECT_TRUE(Figure().IsAtRest()) << "an unmoved master leaves it resting";

    master->GetPhysics()->SetOrigin(zkVec3(0, 0, 8));
    Figure().Evaluate(16, 1032);
    EXPECT_FALSE(Figure().IsAtRest()) << "woken by its master";

    Figure().carriedByMaster = true;
    // Taken after the previous Evaluate, because the awake figure may have moved in it. The
    // carried moves below are measured from this pose.
    const zkVec3 origin = a->current->worldOrigin;
    const zkMat3 axis = a->current->worldAxis;
    master->GetPhysics()->SetOrigin(zkVec3(5, 0, 8));
    master->GetPhysics()->SetAxis(zkRotation(vec3Zero, zkVec3(0, 0, 1), 90.0f).ToMat3());
    EXPECT_TRUE(Figure().Evaluate(16, 1048));
    EXPECT_NEAR((a->current->worldOrigin - (origin + zkVec3(5, 0, 0))).Length(), 0.0f, 1e-5f);
    EXPECT_EQ(a->current->worldAxis, axis) << "the master's turn is not passed on";
    EXPECT_EQ(Figure().GetMasterBody()->current->worldOrigin, zkVec3(5, 0, 8));

    // Carried and resting, a moving master still wakes the figure.
    Figure().PutToRest();
    // A carried figure reports true even when it rests and its master stands still, unlike the
    // resting figure that is not carried above.
    EXPECT_TRUE(Figure().Evaluate(16, 1064));
    EXPECT_TRUE(Figure().IsAtRest()) << "an unmoved master leaves a carried figure resting";
    master->GetPhysics()->SetOrigin(zkVec3(9, 0, 8));
    EXPECT_TRUE(Figure().Evaluate(16, 1080));
    EXPECT_FALSE(Figure().IsAtRest());
    // Both moves add up from the first pose: 5 and then 4 more along x make 9.
    EXPECT_NEAR((a->current->worldOrigin - (origin + zkVec3(9, 0, 0))).Length(), 0.0f, 1e-5f);

    Figure().carriedByMaster = false;
    owner->bindMaster = nullptr;
    Figure().SetMaster(nullptr);
    delete master;
}

// Bounds are the union of the boxes relative to the first body. Box b, of half size 1 and turned
// 45 degrees, reaches 10 + 1.414 on x but only 1.414 on y, where box a with its half size of 2 is
// wider.
TEST_F(AFInterface, ContentsAndBoundsCoverEveryBody) {
    AddBox("a", zkVec3(0, 0, 0), 2.0f);
    AddBox("b", zkVec3(10, 0, 0), 1.0f);
    Figure().GetBody(1)->current->worldAxis = zkRotation(vec3Zero, zkVec3(0, 0, 1), 45.0f).ToMat3();
    Figure().SetContents(4, 1);
    EXPECT_EQ(Figure().GetContents(1), 4);
    // For -1 the contents of the bodies are joined bit by bit, so the value set on body 1 does not
    // replace that of body 0.
    EXPECT_EQ(Figure().GetContents(-1), 4 | Figure().GetContents(0));
    const zkBounds& bounds = Figure().GetBounds(-1);
    EXPECT_EQ(bounds.min, zkVec3(-2, -2, -2));
    EXPECT_NEAR(bounds.max.x, 10.0f + std::sqrt(2.0f), 1e-4f) << "the turned body's corner, in the first frame";
    EXPECT_NEAR(bounds.max.y, 2.0f, 1e-4f);
}

// "setSize" on a figure entity reaches the figure's clip box, which changes nothing: no box is made to be lost.
TEST_F(AFInterface, AClipBoxAskedOfAFigureChangesNoBodyAndHoldsNoShape) {
    zkAFBody* a = AddBox("a", zkVec3(0, 0, 0));
    const zkClipModel* before = a->GetClipModel();
    // Uneven sizes keep this shape apart from body a's box, whose clip model would otherwise count
    // as a holder below.
    const zkBounds box(zkVec3(-3.25f, -1.5f, 0.0f), zkVec3(3.25f, 1.5f, 7.75f));
    Figure().SetClipBox(box, 1.0f);
    EXPECT_EQ(Figure().GetNumClipModels(), 1);
    EXPECT_EQ(Figure().GetClipModel(0), before);
    zkTraceModel trm;
    trm.InitBoxTopology();
    trm.SetupBox(box);
    const int index = zkClipModel::AllocTraceModel(trm);
    // Equal trace models share one cached entry with a reference count. Allocating the same box
    // again finds that entry, and taking off the reference just made leaves those held by others.
    // The count is read before that reference is given back.
    const int holders = zkClipModel::GetCachedTraceModel(index)->refCount - 1;
    zkClipModel::FreeTraceModel(index);
    EXPECT_EQ(holders, 0) << "a clip model of the box was made and kept by no one";
}

}  // namespace
