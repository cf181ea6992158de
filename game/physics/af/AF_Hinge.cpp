/*
 * Pins a shared anchor point of two bodies, or of a body and the world, and lets them turn only
 * about a common axis. Anchor and axis are stored once per side, so Evaluate can compare the two
 * world positions and directions and correct their drift. It also adds the steering row or the
 * cone limit, which last one step and so must be added again in the next. Friction follows in
 * ApplyFriction, sized by the multipliers of the hinge's own rows. The hinge owns these three
 * helpers and deletes them.
 */
#include "game/physics/af/AF_Hinge.h"

#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/af/AF_Body.h"
#include "game/physics/af/AF_JointMath.h"
#include "game/physics/af/AF_Limits.h"
#include "game/physics/af/Physics_AF.h"
#include "game/physics/af/AF_SaveRead.h"

namespace {

constexpr float DEBUG_AXIS_LENGTH = 4.0f;
constexpr float DEBUG_ARM = 2.0f;
constexpr int DEBUG_ARROW_SIZE = 1;
}  // namespace

zkAFConstraint_Hinge::zkAFConstraint_Hinge(const zkStr& newName, zkAFBody* b1, zkAFBody* b2) {
    InitJoint(CONSTRAINT_HINGE, newName, b1, b2, 5);
    // Keeps the starting orientation of body 1 relative to body 2, or to the world without one, as
    // the zero point for GetAngle.
    referenceAxis = body2 != nullptr ? body1->current->worldAxis * body2->current->worldAxis.Transpose()
                                     : body1->current->worldAxis;
}

zkAFConstraint_Hinge::~zkAFConstraint_Hinge() {
    delete coneLimit;
    delete steering;
    delete frictionConstraint;
}

// Stores the same world point in both frames, so the position error is zero for the current poses.
// An existing cone limit shares the anchor and must be moved with it.
void zkAFConstraint_Hinge::SetAnchor(const zkVec3& worldPosition) {
    anchor1 = AFToFrame(worldPosition - body1->current->worldOrigin, body1->current->worldAxis);
    anchor2 = body2 != nullptr ? AFToFrame(worldPosition - body2->current->worldOrigin, body2->current->worldAxis)
                               : worldPosition;
    if (coneLimit != nullptr) {
        coneLimit->SetAnchor(anchor2);
    }
}

// Computed from the second side, whereas GetCenter uses body 1's side; the two results differ by
// the joint's current position error.
zkVec3 zkAFConstraint_Hinge::GetWorldAnchor() const {
    if (body2 != nullptr) {
        return body2->current->worldOrigin + anchor2 * body2->current->worldAxis;
    }
    return anchor2;
}

void zkAFConstraint_Hinge::SetAxis(const zkVec3& worldAxis) {
    // The axis is normalised first because the angular rows and their errors are built from it
    // directly.
    const zkVec3 n = AFNormalized(worldAxis);
    hingeAxis1 = AFToFrame(n, body1->current->worldAxis);
    hingeAxis2 = body2 != nullptr ? AFToFrame(n, body2->current->worldAxis) : n;
}

void zkAFConstraint_Hinge::SetLimit(const zkVec3& axis, float angle, const zkVec3& body1Axis) {
    if (coneLimit == nullptr) {
        coneLimit = new zkAFConstraint_ConeLimit();
        coneLimit->physics = physics;
    }
    const zkVec3 coneAxis = body2 != nullptr ? AFToFrame(axis, body2->current->worldAxis) : axis;
    // The cone is fixed in the second frame and starts at anchor2, so the anchor is best set
    // before the limit. The axis it restrains is stored in body 1's frame. Calling this again sets
    // up the existing limit anew.
    coneLimit->Setup(body1, body2, anchor2, coneAxis, angle, AFToFrame(body1Axis, body1->current->worldAxis));
}

void zkAFConstraint_Hinge::SetNoLimit() {
    delete coneLimit;
    coneLimit = nullptr;
}

void zkAFConstraint_Hinge::SetSteerAngle(float degrees) {
    // Steering and the cone limit exclude each other. If a limit is set again afterwards, Evaluate
    // still picks the steering.
    SetNoLimit();
    if (steering == nullptr) {
        steering = new zkAFConstraint_HingeSteering();
        steering->Setup(this);
    }
    steering->SetSteerAngle(degrees);
}

void zkAFConstraint_Hinge::SetSteerSpeed(float speed) {
    // A speed given before the first SetSteerAngle is dropped, since the steering constraint does
    // not exist yet.
    if (steering != nullptr) {
        steering->SetSteerSpeed(speed);
    }
}

float zkAFConstraint_Hinge::GetAngle() const {
    const zkMat3 relative = body2 != nullptr ? body1->current->worldAxis * body2->current->worldAxis.Transpose()
                                             : body1->current->worldAxis;
    // Multiplying by the transposed reference leaves only the turn made since the joint was
    // created, which is the identity at the start.
    const zkRotation rotation = (relative * referenceAxis.Transpose()).ToRotation();
    // The rotation's own axis may point either way along the hinge. A turn of 30 degrees about the
    // reverse of hingeAxis1 is therefore reported as -30.
    return rotation.GetVec() * hingeAxis1 < 0.0f ? -rotation.GetAngle() : rotation.GetAngle();
}

void zkAFConstraint_Hinge::Evaluate(float invTimeStep) {
    const zkMat3& axis1 = body1->current->worldAxis;
    const zkVec3 x1 = hingeAxis1 * axis1;
    zkVec3 first;
    zkVec3 second;
    AFPerpendicularPair(x1, first, second);
    const zkVec3 a1 = anchor1 * axis1;
    const zkAFBody* frame = AFSecondFrame(*this);
    zkVec3 a2 = anchor2;
    zkVec3 x2 = hingeAxis2;
    // Without a second frame, anchor2 and hingeAxis2 are already world values and are used
    // unchanged.
    zkVec3 error = anchor2 - (body1->current->worldOrigin + a1);
    if (frame != nullptr) {
        a2 = anchor2 * frame->current->worldAxis;
        x2 = hingeAxis2 * frame->current->worldAxis;
        error = (frame->current->worldOrigin + a2) - (body1->current->worldOrigin + a1);
    }
    AFSetPointRows(J1, 1.0f, a1, -1.0f);
    // Both rows restrain spin across the hinge axis; there is none along x1, which leaves that
    // rotation free.
    SetRow(J1, 3, vec3Zero, first);
    SetRow(J1, 4, vec3Zero, second);
    if (body2 != nullptr) {
        AFSetPointRows(J2, -1.0f, a2, 1.0f);
        SetRow(J2, 3, vec3Zero, -first);
        SetRow(J2, 4, vec3Zero, -second);
    } else {
        AFZeroMatrix(J2, 5, 6);
    }
    const float scale = -(AF_ERROR_REDUCTION * invTimeStep);
    // The cross product vanishes when both axes line up and otherwise gives the turn between them.
    // It is perpendicular to x1, so its parts along first and second hold all of it.
    const zkVec3 k = x1.Cross(x2);
    for (int i = 0; i < 3; i++) {
        c1[i] = AFClampCorrection(scale * error[i]);
    }
    c1[3] = AFClampCorrection(scale * (k * first));
    c1[4] = AFClampCorrection(scale * (k * second));
    // Steering takes precedence, so at most one of the two adds its row in a step.
    if (steering != nullptr) {
        steering->Add(physics, invTimeStep);
    } else if (coneLimit != nullptr) {
        coneLimit->Add(physics, invTimeStep);
    }
}

void zkAFConstraint_Hinge::ApplyFriction(float invTimeStep) {
    // Adds a friction row only if AFJointFrictionDone reports that the friction still has to be
    // applied.
    if (!AFJointFrictionDone(*this, friction)) {
        AFJointFrictionConstraint(this, frictionConstraint)->Add(physics, invTimeStep);
    }
}

void zkAFConstraint_Hinge::GetCenter(zkVec3& center) {
    center = body1->current->worldOrigin + anchor1 * body1->current->worldAxis;
}

void zkAFConstraint_Hinge::DebugDraw() {
    if (gameRenderWorld == nullptr) {
        return;
    }
    zkVec3 a;
    GetCenter(a);
    const zkVec3 x1 = hingeAxis1 * body1->current->worldAxis;
    zkVec3 first;
    zkVec3 second;
    AFPerpendicularPair(x1, first, second);
    const zkVec4 blue(0, 0, 1, 1);
    RenderWorldDebugArrow(gameRenderWorld, blue, a - x1 * DEBUG_AXIS_LENGTH, a + x1 * DEBUG_AXIS_LENGTH,
                          DEBUG_ARROW_SIZE);
    RenderWorldDebugLine(gameRenderWorld, blue, a - first * DEBUG_ARM, a + first * DEBUG_ARM, 0, false);
    RenderWorldDebugLine(gameRenderWorld, blue, a - second * DEBUG_ARM, a + second * DEBUG_ARM, 0, false);
    if (af_showLimits.GetBool() && coneLimit != nullptr) {
        coneLimit->DebugDraw();
    }
}

void zkAFConstraint_Hinge::Translate(const zkVec3& translation) {
    // Only an anchor that belongs to no body needs moving; one stored in body 2's frame follows
    // that body. The cone limit is told in both cases.
    if (body2 == nullptr) {
        anchor2 += translation;
    }
    if (coneLimit != nullptr) {
        coneLimit->Translate(translation);
    }
}

void zkAFConstraint_Hinge::Rotate(const zkRotation& rotation) {
    if (body2 == nullptr) {
        anchor2 = AFRotatePoint(anchor2, rotation);
        // The axis is a direction, so it is only turned, while the anchor is rotated as a point.
        hingeAxis2 = hingeAxis2 * rotation.ToMat3();
    }
    if (coneLimit != nullptr) {
        coneLimit->Rotate(rotation);
    }
}

void zkAFConstraint_Hinge::Save(zkSaveGame* savefile) const {
    zkAFConstraint::Save(savefile);
    for (const zkVec3* v : {&anchor1, &anchor2, &hingeAxis1, &hingeAxis2}) {
        savefile->WriteVec3(*v);
    }
    savefile->WriteMat3(referenceAxis);
    savefile->WriteFloat(friction);
    // The helpers are written in the order cone limit, steering, friction; Restore must read them
    // in that same order.
    AFSaveOwned(savefile, coneLimit);
    AFSaveOwned(savefile, steering);
    AFSaveOwned(savefile, frictionConstraint);
}

void zkAFConstraint_Hinge::Restore(zkRestoreGame* savefile) {
    zkAFConstraint::Restore(savefile);
    for (zkVec3* v : {&anchor1, &anchor2, &hingeAxis1, &hingeAxis2}) {
        AFReadFinite(savefile, *v);
    }
    AFReadFinite(savefile, referenceAxis);
    AFReadFinite(savefile, friction);
    AFRestoreOwned(savefile, coneLimit, *this);
    RestoreSteering(savefile);
    RestoreFriction(savefile);
}

void zkAFConstraint_Hinge::RestoreSteering(zkRestoreGame* savefile) {
    // A flag comes before the steering data. When it is false nothing more was written, so nothing
    // more may be read.
    bool present;
    savefile->ReadBool(present);
    if (!present) {
        return;
    }
    if (steering == nullptr) {
        steering = new zkAFConstraint_HingeSteering();
        // Restore fills in only the angle, speed and epsilon, so the hinge and bodies have to come
        // from Setup.
        steering->Setup(this);
    }
    steering->Restore(savefile);
}

void zkAFConstraint_Hinge::RestoreFriction(zkRestoreGame* savefile) {
    bool present;
    savefile->ReadBool(present);
    if (!present) {
        return;
    }
    if (frictionConstraint == nullptr) {
        frictionConstraint = new zkAFConstraint_HingeFriction();
        frictionConstraint->Setup(this);
        // Add uses the bodies to build its rows, so a newly made constraint needs them as well as
        // its hinge.
        frictionConstraint->body1 = body1;
        frictionConstraint->body2 = body2;
    }
    frictionConstraint->Restore(savefile);
}

// --- steering ---

zkAFConstraint_HingeSteering::zkAFConstraint_HingeSteering() {
    type = CONSTRAINT_HINGESTEERING;
    name = "hingeFriction";
    InitSize(1);
    fl.allowPrimary = false;
    fl.frameConstraint = true;
}

void zkAFConstraint_HingeSteering::Setup(zkAFConstraint_Hinge* owner) {
    hinge = owner;
    body1 = owner->body1;
    body2 = owner->body2;
}

bool zkAFConstraint_HingeSteering::Add(zkPhysics_AF* figure, float invTimeStep) {
    physics = figure;
    // Purely angular: the row measures the spin about the hinge axis, and body 2's opposite sign
    // makes it relative.
    SetRow(J1, 0, vec3Zero, hinge->GetHingeAxis1() * body1->current->worldAxis);
    if (body2 != nullptr) {
        SetRow(J2, 0, vec3Zero, -(hinge->GetHingeAxis2() * body2->current->worldAxis));
    }
    float delta = steerAngle - hinge->GetAngle();
    // A nonzero speed caps the degrees turned in one step, while zero asks for the whole
    // difference at once. With a target of 30, an angle of 10 and speed 5, delta is 5 instead of
    // 20.
    if (steerSpeed != 0.0f) {
        delta = delta > steerSpeed ? steerSpeed : delta < -steerSpeed ? -steerSpeed : delta;
    }
    // Converts degrees per step to radians per second: 5 degrees at 60 steps per second is about
    // 5.24.
    c1[0] = delta * AF_DEG2RAD * invTimeStep;
    figure->AddFrameConstraint(this);
    return true;
}

void zkAFConstraint_HingeSteering::Save(zkSaveGame* savefile) const {
    // Only the settings are saved, without the base class data, because Add rebuilds the row from
    // them; Restore likewise skips the base.
    savefile->WriteFloat(steerAngle);
    savefile->WriteFloat(steerSpeed);
    savefile->WriteFloat(epsilon);
}

void zkAFConstraint_HingeSteering::Restore(zkRestoreGame* savefile) {
    AFReadFinite(savefile, steerAngle);
    AFReadFinite(savefile, steerSpeed);
    AFReadFinite(savefile, epsilon);
}

// --- friction ---

zkAFConstraint_HingeFriction::zkAFConstraint_HingeFriction() {
    type = CONSTRAINT_FRICTION;
    name = "hingeFriction";
    InitSize(1);
    fl.allowPrimary = false;
    fl.frameConstraint = true;
}

bool zkAFConstraint_HingeFriction::Add(zkPhysics_AF* figure, float /*invTimeStep*/) {
    physics = figure;
    // The bound depends on the hinge's multipliers, so a more heavily loaded joint can resist
    // turning more strongly.
    const float force = AFJointFrictionForce(*figure, hinge->GetFriction(), hinge->GetMultipliers());
    // Without any force the row could do nothing, so none is added and the caller gets false.
    if (force == 0.0f) {
        return false;
    }
    SetRow(J1, 0, vec3Zero, hinge->GetHingeAxis1() * body1->current->worldAxis);
    if (body2 != nullptr) {
        SetRow(J2, 0, vec3Zero, -(hinge->GetHingeAxis2() * body2->current->worldAxis));
    }
    // Equal bounds both ways let friction oppose a turn in either direction. The right-hand side
    // is not written here, so it keeps the zero from InitSize and the row aims at no relative
    // spin.
    lo[0] = -force;
    hi[0] = force;
    figure->AddFrameConstraint(this);
    return true;
}
