#ifndef GAME_PHYSICS_AF_AF_JOINTMATH_H
#define GAME_PHYSICS_AF_AF_JOINTMATH_H

// What the joints share: the second frame a joint measures against, the
// bounded error correction, the perpendicular pair of a direction, point
// rows and the rotation of world-anchored values.

#include "baselib/math/MatX.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Rotation.h"
#include "baselib/math/Vector.h"

class zkAFBody;
class zkAFConstraint;
class zkPhysics_AF;

constexpr float AF_ERROR_REDUCTION = 0.5f;
constexpr float AF_MAX_CORRECTION = 256.0f;
constexpr float AF_DEG2RAD = 0.017453292f;

// Body 2, else the figure's master body, else null (the world).
const zkAFBody* AFSecondFrame(const zkAFConstraint& constraint);

// A world vector in the frame whose rows are `axis`: axis * world.
inline zkVec3 AFToFrame(const zkVec3& world, const zkMat3& axis) {
    return axis * world;
}

inline float AFClampCorrection(float value) {
    return value < -AF_MAX_CORRECTION ? -AF_MAX_CORRECTION : value > AF_MAX_CORRECTION ? AF_MAX_CORRECTION : value;
}

// first x second = x, both unit and perpendicular to the unit direction x;
// both zero for a zero x.
void AFPerpendicularPair(const zkVec3& x, zkVec3& first, zkVec3& second);

// Rows 0..2 of `jacobian` = [sign * I | blockSign * skew(v)].
void AFSetPointRows(zkMatX& jacobian, float sign, const zkVec3& v, float blockSign);

// The orientation error of a body at `current` that should be at `target`:
// the axis of current^T * target times minus its angle in radians.
zkVec3 AFOrientationError(const zkMat3& current, const zkMat3& target);

inline zkVec3 AFRotatePoint(const zkVec3& point, const zkRotation& rotation) {
    return (point - rotation.GetOrigin()) * rotation.ToMat3() + rotation.GetOrigin();
}

// Body 1's placement in body 2's frame, or in the world without body 2.
void AFRelativePlacement(const zkAFBody& body1, const zkAFBody* body2, zkVec3& offset, zkMat3& axis);

// Turns a placement kept in world space with the rotation.
inline void AFRotatePlacement(zkVec3& offset, zkMat3& axis, const zkRotation& rotation) {
    offset = AFRotatePoint(offset, rotation);
    axis = axis * rotation.ToMat3();
}

// The unit vector of v; a zero vector stays zero.
inline zkVec3 AFNormalized(zkVec3 v) {
    v.Normalize();
    return v;
}

// Joint friction as an impulse on the angular velocities: body 1's turning
// relative to body 2 (or to the world) is damped by the coefficient f.
void AFJointImpulseFriction(zkAFBody* body1, zkAFBody* body2, float f);

// Applies a joint's friction as impulses when those are asked for; false when
// it is positive and the joint's friction constraint must carry it instead.
bool AFJointFrictionDone(const zkAFConstraint& joint, float jointFriction);

// The joint's friction constraint, made on first use between its bodies.
template <class Friction, class Joint>
Friction* AFJointFrictionConstraint(Joint* joint, Friction*& frictionConstraint) {
    if (frictionConstraint == nullptr) {
        frictionConstraint = new Friction();
        frictionConstraint->Setup(joint);
        frictionConstraint->body1 = joint->GetBody1();
        frictionConstraint->body2 = joint->GetBody2();
    }
    return frictionConstraint;
}

// The bound of a joint friction row: the coefficient times the length of the
// joint's forces of its last solve.
float AFJointFrictionForce(const zkPhysics_AF& figure, float jointFriction, const zkVecX& jointForces);

#endif
