/*
 * Keeps a universal joint's anchors, shafts and cross axes in the frames of the bodies they belong
 * to, and turns them into solver rows for each step. The setters convert world values through the
 * current body poses, so the bodies must already stand where the joint is meant to fit. Evaluate
 * then brings both sides back into the world, writes three point rows and one twist row, and lets
 * the limit add its own rows. Bending friction goes through a separate helper constraint that
 * reads the shaft, friction and multipliers back from the joint.
 */
#include "game/physics/af/AF_Universal.h"

#include <cmath>

#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/af/AF_Body.h"
#include "game/physics/af/AF_JointMath.h"
#include "game/physics/af/Physics_AF.h"
#include "game/physics/af/AF_SaveRead.h"

namespace {

constexpr float DEBUG_LENGTH = 5.0f;
constexpr int DEBUG_ARROW_SIZE = 1;

// d2 turned from the second shaft's frame onto the first shaft's, when the shafts are not parallel.
zkVec3 TurnOntoFirstShaft(const zkVec3& s1, const zkVec3& s2, const zkVec3& d2) {
    zkVec3 v = s1.Cross(s2);
    // Parallel shafts have no common normal to turn about, so d2 is returned as it came.
    if (v.Normalize() == 0.0f) {
        return d2;
    }
    const zkMat3 m1(s1, v, v.Cross(s1));
    // The second shaft enters negated because the joint is straight when the two shafts point in
    // opposite directions.
    const zkMat3 m2(-s2, v, v.Cross(-s2));
    return d2 * (m2.Transpose() * m1);
}
}  // namespace

zkAFConstraint_UniversalJoint::zkAFConstraint_UniversalJoint(const zkStr& newName, zkAFBody* b1, zkAFBody* b2) {
    // Four rows: three hold the anchor point and the fourth holds the twist.
    InitJoint(CONSTRAINT_UNIVERSALJOINT, newName, b1, b2, 4);
}

zkAFConstraint_UniversalJoint::~zkAFConstraint_UniversalJoint() {
    // The joint owns its friction helper; the pointer stays null until one is made, and deleting
    // null does nothing.
    delete frictionConstraint;
}

void zkAFConstraint_UniversalJoint::SetAnchor(const zkVec3& worldPosition) {
    anchor1 = AFToFrame(worldPosition - body1->current->worldOrigin, body1->current->worldAxis);
    // Without a second body, anchor2 stays a world position; Translate and Rotate depend on that.
    anchor2 = body2 != nullptr ? AFToFrame(worldPosition - body2->current->worldOrigin, body2->current->worldAxis)
                               : worldPosition;
    limit.SetAnchor(anchor2);
}

zkVec3 zkAFConstraint_UniversalJoint::GetWorldAnchor() const {
    if (body2 != nullptr) {
        return body2->current->worldOrigin + anchor2 * body2->current->worldAxis;
    }
    return anchor2;
}

void zkAFConstraint_UniversalJoint::SetShafts(const zkVec3& shaft1World, const zkVec3& shaft2World) {
    const zkVec3 s1 = AFNormalized(shaft1World);
    const zkVec3 s2 = AFNormalized(shaft2World);
    // The cross axis is perpendicular to both shafts. One world direction is stored in both
    // frames, so the twist error starts at zero in the pose the joint is set up in.
    zkVec3 cardan = s1.Cross(s2);
    // Shafts in line give a zero cross product, so a perpendicular of the first shaft serves as
    // the cross axis instead.
    if (cardan.Normalize() == 0.0f) {
        zkVec3 second;
        AFPerpendicularPair(s1, cardan, second);
        cardan.Normalize();
    }
    shaft1 = AFToFrame(s1, body1->current->worldAxis);
    cardanAxis1 = AFToFrame(cardan, body1->current->worldAxis);
    if (body2 != nullptr) {
        shaft2 = AFToFrame(s2, body2->current->worldAxis);
        cardanAxis2 = AFToFrame(cardan, body2->current->worldAxis);
    } else {
        shaft2 = s2;
        cardanAxis2 = cardan;
    }
    // The limit measures body 1's shaft, so it has to follow when that shaft changes.
    limit.SetBody1Axis(shaft1);
}

void zkAFConstraint_UniversalJoint::SetConeLimit(const zkVec3& coneAxis, float coneAngle) {
    // The cone axis is kept in the second frame and the limited shaft in body 1's, so the limit
    // compares directions that move with their own bodies.
    const zkVec3 axis = body2 != nullptr ? AFToFrame(coneAxis, body2->current->worldAxis) : coneAxis;
    limit.MakeCone(*this).Setup(body1, body2, anchor2, axis, coneAngle, shaft1);
}

void zkAFConstraint_UniversalJoint::SetPyramidLimit(const zkVec3& pyramidAxis, const zkVec3& baseAxis, float angle1,
                                                    float angle2) {
    const bool toBody2 = body2 != nullptr;
    const zkVec3 axis = toBody2 ? AFToFrame(pyramidAxis, body2->current->worldAxis) : pyramidAxis;
    const zkVec3 base = toBody2 ? AFToFrame(baseAxis, body2->current->worldAxis) : baseAxis;
    limit.MakePyramid(*this).Setup(body1, body2, anchor2, axis, base, angle1, angle2, shaft1);
}

void zkAFConstraint_UniversalJoint::SecondFrameValues(zkVec3& a2, zkVec3& s2, zkVec3& d2) const {
    const zkAFBody* frame = AFSecondFrame(*this);
    if (frame != nullptr) {
        const zkMat3& axis = frame->current->worldAxis;
        a2 = frame->current->worldOrigin + anchor2 * axis;
        s2 = shaft2 * axis;
        d2 = cardanAxis2 * axis;
    } else {
        a2 = anchor2;
        s2 = shaft2;
        d2 = cardanAxis2;
    }
}

void zkAFConstraint_UniversalJoint::Evaluate(float invTimeStep) {
    const zkMat3& axis1 = body1->current->worldAxis;
    const zkVec3 a1 = anchor1 * axis1;
    const zkVec3 s1 = shaft1 * axis1;
    // d1 is perpendicular to both the first shaft and its cross axis, so its dot product with the
    // other side's cross axis is zero without twist and grows with the sine of the twist angle.
    const zkVec3 d1 = s1.Cross(cardanAxis1 * axis1);
    zkVec3 worldAnchor2;
    zkVec3 s2;
    zkVec3 d2;
    SecondFrameValues(worldAnchor2, s2, d2);
    const float scale = -(AF_ERROR_REDUCTION * invTimeStep);
    const zkVec3 error = worldAnchor2 - (body1->current->worldOrigin + a1);
    AFSetPointRows(J1, 1.0f, a1, -1.0f);
    // Only angular parts: the row couples the spin about s1 with the spin about s2. For a straight
    // joint s2 = -s1, so it holds the difference of the two spins at zero.
    SetRow(J1, 3, vec3Zero, s1);
    if (body2 != nullptr) {
        AFSetPointRows(J2, -1.0f, worldAnchor2 - body2->current->worldOrigin, 1.0f);
        SetRow(J2, 3, vec3Zero, s2);
    } else {
        // A joint to the world has no second body to push, so its second matrix is cleared.
        AFZeroMatrix(J2, 4, 6);
    }
    // Bending must not count as twist, so d2 is brought into the first shaft's frame before it is
    // compared with d1.
    d2 = TurnOntoFirstShaft(s1, s2, d2);
    for (int i = 0; i < 3; i++) {
        c1[i] = AFClampCorrection(scale * error[i]);
    }
    // Same scale and clamp as the anchor error, though this error is a sine and not a distance.
    c1[3] = AFClampCorrection(scale * (d1 * d2));
    limit.Add(physics, invTimeStep);
}

void zkAFConstraint_UniversalJoint::ApplyFriction(float invTimeStep) {
    if (!AFJointFrictionDone(*this, friction)) {
        AFJointFrictionConstraint(this, frictionConstraint)->Add(physics, invTimeStep);
    }
}

void zkAFConstraint_UniversalJoint::GetCenter(zkVec3& center) {
    center = body1->current->worldOrigin + anchor1 * body1->current->worldAxis;
}

void zkAFConstraint_UniversalJoint::DebugDraw() {
    if (gameRenderWorld == nullptr) {
        return;
    }
    const zkMat3& axis1 = body1->current->worldAxis;
    const zkVec3 a1 = body1->current->worldOrigin + anchor1 * axis1;
    const zkVec3 s1 = shaft1 * axis1;
    const zkVec3 d1 = cardanAxis1 * axis1;
    zkVec3 a2;
    zkVec3 s2;
    zkVec3 d2;
    SecondFrameValues(a2, s2, d2);
    // After this turn the two green lines are parallel whenever the joint has no twist, however
    // far it is bent.
    d2 = TurnOntoFirstShaft(s1, s2, d2);
    RenderWorldDebugArrow(gameRenderWorld, zkVec4(0, 1, 1, 1), a1, a1 + s1 * DEBUG_LENGTH, DEBUG_ARROW_SIZE);
    RenderWorldDebugArrow(gameRenderWorld, zkVec4(0, 0, 1, 1), a2, a2 + s2 * DEBUG_LENGTH, DEBUG_ARROW_SIZE);
    RenderWorldDebugLine(gameRenderWorld, zkVec4(0, 1, 0, 1), a1, a1 + d1 * DEBUG_LENGTH, 0, false);
    RenderWorldDebugLine(gameRenderWorld, zkVec4(0, 1, 0, 1), a2, a2 + d2 * DEBUG_LENGTH, 0, false);
    limit.DebugDraw();
}

void zkAFConstraint_UniversalJoint::Translate(const zkVec3& translation) {
    // With a second body the anchor is stored in that body's frame and moves along with it; only a
    // world anchor has to be shifted here.
    if (body2 == nullptr) {
        anchor2 += translation;
    }
    limit.Translate(translation);
}

void zkAFConstraint_UniversalJoint::Rotate(const zkRotation& rotation) {
    if (body2 == nullptr) {
        anchor2 = AFRotatePoint(anchor2, rotation);
        // Directions are only turned, while the anchor above is rotated as a point.
        shaft2 = shaft2 * rotation.ToMat3();
        cardanAxis2 = cardanAxis2 * rotation.ToMat3();
    }
    limit.Rotate(rotation);
}

void zkAFConstraint_UniversalJoint::Save(zkSaveGame* savefile) const {
    zkAFConstraint::Save(savefile);
    for (const zkVec3* v : {&anchor1, &anchor2, &shaft1, &shaft2, &cardanAxis1, &cardanAxis2}) {
        savefile->WriteVec3(*v);
    }
    savefile->WriteFloat(friction);
    limit.Save(savefile);
}

void zkAFConstraint_UniversalJoint::Restore(zkRestoreGame* savefile) {
    zkAFConstraint::Restore(savefile);
    // The same order as in Save. The friction helper is not part of the stream.
    for (zkVec3* v : {&anchor1, &anchor2, &shaft1, &shaft2, &cardanAxis1, &cardanAxis2}) {
        AFReadFinite(savefile, *v);
    }
    AFReadFinite(savefile, friction);
    limit.Restore(savefile, *this);
}

zkAFConstraint_UniversalJointFriction::zkAFConstraint_UniversalJointFriction() {
    type = CONSTRAINT_FRICTION;
    name = "universalJointFriction";
    InitSize(2);
    fl.allowPrimary = false;
    fl.frameConstraint = true;
}

bool zkAFConstraint_UniversalJointFriction::Add(zkPhysics_AF* figure, float /*invTimeStep*/) {
    physics = figure;
    const float force = AFJointFrictionForce(*figure, joint->GetFriction(), joint->GetMultipliers());
    // With no force both bounds would be zero and the rows could do nothing, so they are left out.
    if (force == 0.0f) {
        return false;
    }
    const zkVec3 s = joint->GetShaft1() * body1->current->worldAxis;
    const float q = s.x * s.x + s.y * s.y;
    // p1 is the shaft's horizontal perpendicular, scaled to unit length; a shaft along z has none,
    // so x is taken. For s = (0.6, 0, 0.8), q is 0.36, p1 is (0,1,0) and p2 is (0.8, 0, -0.6).
    // Twist about s gets no row here, as the joint itself already holds it.
    const zkVec3 p1 = q == 0.0f ? zkVec3(1, 0, 0) : zkVec3(-s.y, s.x, 0.0f) * (1.0f / std::sqrt(q));
    const zkVec3 p2 = p1.Cross(s);
    SetRow(J1, 0, vec3Zero, p1);
    SetRow(J1, 1, vec3Zero, p2);
    if (body2 != nullptr) {
        SetRow(J2, 0, vec3Zero, -p1);
        SetRow(J2, 1, vec3Zero, -p2);
    }
    for (int i = 0; i < 2; i++) {
        // Equal bounds on both sides let the row resist bending either way, but never with more
        // than the friction force.
        lo[i] = -force;
        hi[i] = force;
    }
    figure->AddFrameConstraint(this);
    return true;
}
