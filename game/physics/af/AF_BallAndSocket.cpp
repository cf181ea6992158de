/*
 * Converts world-space anchors and limit axes into frame-relative values when they are set, then
 * rebuilds the joint's three constraint rows from them in Evaluate. The setters read the bodies'
 * current poses, so the bodies must already stand where the joint is meant to hold them. After
 * writing J1, J2 and c1, Evaluate lets the limit add itself to the same figure. Friction runs
 * apart from this, through a second constraint that reads the joint's friction value and
 * multipliers.
 */
#include "game/physics/af/AF_BallAndSocket.h"

#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/af/AF_Body.h"
#include "game/physics/af/AF_JointMath.h"
#include "game/physics/af/Physics_AF.h"
#include "game/physics/af/AF_SaveRead.h"
#include "game/EngineAccess.h"
#include "renderer/RenderWorld.h"

namespace {

constexpr float DEBUG_ARM = 5.0f;

}  // namespace

zkAFConstraint_BallAndSocketJoint::zkAFConstraint_BallAndSocketJoint(const zkStr& newName, zkAFBody* b1, zkAFBody* b2) {
    InitJoint(CONSTRAINT_BALLANDSOCKETJOINT, newName, b1, b2, 3);
}

zkAFConstraint_BallAndSocketJoint::~zkAFConstraint_BallAndSocketJoint() {
    // Deleting null does nothing, so a joint that never got a friction constraint needs no check.
    delete frictionConstraint;
}

void zkAFConstraint_BallAndSocketJoint::SetAnchor(const zkVec3& worldPosition) {
    // Both anchors name the same world point, each in its own frame. With body 1 unrotated at (10,
    // 0, 0), a world position of (12, 0, 0) is stored as (2, 0, 0); without a body 2, anchor2
    // keeps (12, 0, 0).
    anchor1 = AFToFrame(worldPosition - body1->current->worldOrigin, body1->current->worldAxis);
    anchor2 = body2 != nullptr ? AFToFrame(worldPosition - body2->current->worldOrigin, body2->current->worldAxis)
                               : worldPosition;
    // A limit set up earlier was given the previous anchor2, so it has to be told of the new one.
    limit.SetAnchor(anchor2);
}

void zkAFConstraint_BallAndSocketJoint::SetConeLimit(const zkVec3& coneAxis, float coneAngle,
                                                     const zkVec3& body1Axis) {
    // The cone's axis is kept in the second frame and body1Axis in body 1's, so each turns with
    // its own body.
    const zkVec3 axis = body2 != nullptr ? AFToFrame(coneAxis, body2->current->worldAxis) : coneAxis;
    limit.MakeCone(*this).Setup(body1, body2, anchor2, axis, coneAngle,
                                AFToFrame(body1Axis, body1->current->worldAxis));
}

void zkAFConstraint_BallAndSocketJoint::SetPyramidLimit(const zkVec3& pyramidAxis, const zkVec3& baseAxis,
                                                        float angle1, float angle2, const zkVec3& body1Axis) {
    const bool toBody2 = body2 != nullptr;
    const zkVec3 axis = toBody2 ? AFToFrame(pyramidAxis, body2->current->worldAxis) : pyramidAxis;
    const zkVec3 base = toBody2 ? AFToFrame(baseAxis, body2->current->worldAxis) : baseAxis;
    limit.MakePyramid(*this).Setup(body1, body2, anchor2, axis, base, angle1, angle2,
                                   AFToFrame(body1Axis, body1->current->worldAxis));
}

zkVec3 zkAFConstraint_BallAndSocketJoint::GetWorldAnchor() const {
    if (body2 != nullptr) {
        return body2->current->worldOrigin + anchor2 * body2->current->worldAxis;
    }
    return anchor2;
}

void zkAFConstraint_BallAndSocketJoint::Evaluate(float invTimeStep) {
    const zkVec3 a1 = anchor1 * body1->current->worldAxis;
    // The master body lends only its pose here: J2 is filled for body 2 alone, so a joint held to
    // the master puts no rows on it.
    const zkAFBody* frame = body2 != nullptr ? body2 : physics != nullptr ? physics->GetMasterBody() : nullptr;
    zkVec3 a2 = vec3Zero;
    zkVec3 error;
    if (frame != nullptr) {
        a2 = anchor2 * frame->current->worldAxis;
        error = (frame->current->worldOrigin + a2) - (body1->current->worldOrigin + a1);
    } else {
        error = anchor2 - (body1->current->worldOrigin + a1);
    }
    // The error points from body 1's anchor to the frame's. If the frame's anchor lies 1 unit
    // further along x, c1[0] is -(AF_ERROR_REDUCTION * invTimeStep) before the clamp, so a shorter
    // step gives a larger correction.
    const float scale = -(AF_ERROR_REDUCTION * invTimeStep);
    for (int i = 0; i < 3; i++) {
        c1[i] = AFClampCorrection(scale * error[i]);
    }
    AFSetPointRows(J1, 1.0f, a1, -1.0f);
    if (body2 != nullptr) {
        AFSetPointRows(J2, -1.0f, a2, 1.0f);
    } else {
        AFZeroMatrix(J2, 3, 6);
    }
    limit.Add(physics, invTimeStep);
}

void zkAFConstraint_BallAndSocketJoint::ApplyFriction(float invTimeStep) {
    if (!AFJointFrictionDone(*this, friction)) {
        AFJointFrictionConstraint(this, frictionConstraint)->Add(physics, invTimeStep);
    }
}

void zkAFConstraint_BallAndSocketJoint::GetCenter(zkVec3& center) {
    // Measured from body 1's side, while GetWorldAnchor uses anchor2; with a body 2 the two differ
    // by as much as the joint has come apart.
    center = body1->current->worldOrigin + anchor1 * body1->current->worldAxis;
}

void zkAFConstraint_BallAndSocketJoint::DebugDraw() {
    if (gameRenderWorld == nullptr) {
        return;
    }
    zkVec3 a;
    GetCenter(a);
    const zkVec4 blue(0, 0, 1, 1);
    const zkVec3 axes[3] = {zkVec3(1, 0, 0), zkVec3(0, 1, 0), zkVec3(0, 0, 1)};
    for (const zkVec3& x : axes) {
        RenderWorldDebugLine(gameRenderWorld, blue, a - x * DEBUG_ARM, a + x * DEBUG_ARM, 0, false);
    }
    limit.DebugDraw();
}

void zkAFConstraint_BallAndSocketJoint::Translate(const zkVec3& translation) {
    // With a body 2 both anchors are body-relative and follow the bodies; only a world-space
    // anchor has to be moved by hand.
    if (body2 == nullptr) {
        anchor2 += translation;
    }
    limit.Translate(translation);
}

void zkAFConstraint_BallAndSocketJoint::Rotate(const zkRotation& rotation) {
    if (body2 == nullptr) {
        anchor2 = AFRotatePoint(anchor2, rotation);
    }
    limit.Rotate(rotation);
}

void zkAFConstraint_BallAndSocketJoint::Save(zkSaveGame* savefile) const {
    zkAFConstraint::Save(savefile);
    savefile->WriteVec3(anchor1);
    savefile->WriteVec3(anchor2);
    savefile->WriteFloat(friction);
    limit.Save(savefile);
}

void zkAFConstraint_BallAndSocketJoint::Restore(zkRestoreGame* savefile) {
    zkAFConstraint::Restore(savefile);
    AFReadFinite(savefile, anchor1);
    AFReadFinite(savefile, anchor2);
    AFReadFinite(savefile, friction);
    limit.Restore(savefile, *this);
}

zkAFConstraint_BallAndSocketJointFriction::zkAFConstraint_BallAndSocketJointFriction() {
    type = CONSTRAINT_FRICTION;
    name = "ballAndSocketJointFriction";
    InitSize(3);
    fl.allowPrimary = false;
    fl.frameConstraint = true;
}

// Reads the joint without a null check, so Setup must have run before the first call.
bool zkAFConstraint_BallAndSocketJointFriction::Add(zkPhysics_AF* figure, float /*invTimeStep*/) {
    physics = figure;
    const float force = AFJointFrictionForce(*figure, joint->GetFriction(), joint->GetMultipliers());
    if (force == 0.0f) {
        return false;
    }
    const zkVec3 zero = vec3Zero;
    const zkVec3 axes[3] = {zkVec3(1, 0, 0), zkVec3(0, 1, 0), zkVec3(0, 0, 1)};
    for (int i = 0; i < 3; i++) {
        // The linear part is zero, so these rows resist turning and leave the anchor to the
        // joint's own rows. With a force of 20, each axis may use a multiplier from -20 to 20, and
        // body 2 gets the opposite sign.
        SetRow(J1, i, zero, axes[i]);
        if (body2 != nullptr) {
            SetRow(J2, i, zero, -axes[i]);
        }
        lo[i] = -force;
        hi[i] = force;
    }
    figure->AddFrameConstraint(this);
    return true;
}
