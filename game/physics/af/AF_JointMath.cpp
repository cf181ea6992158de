/*
 * Plain arithmetic that joints call while building rows and applying friction; nothing here keeps
 * state between calls. Vectors multiply matrices from the left, so a transposed axis takes a world
 * vector into a body's frame. Friction starts at AFJointFrictionDone, which either finishes the
 * work through angular velocity impulses or returns false, leaving it to a friction row.
 */
#include "game/physics/af/AF_JointMath.h"

#include <cmath>

#include "game/GameCVars.h"
#include "game/physics/af/AF_Body.h"
#include "game/physics/af/AF_Constraint.h"
#include "game/physics/af/Physics_AF.h"

namespace {

// Below this |z| the pair is built in the xy plane; 0.7 keeps both branches well conditioned.
constexpr float PAIR_THRESHOLD = 0.7f;

}  // namespace

void AFRelativePlacement(const zkAFBody& body1, const zkAFBody* body2, zkVec3& offset, zkMat3& axis) {
    if (body2 != nullptr) {
        const zkMat3 axis2T = body2->current->worldAxis.Transpose();
        offset = (body1.current->worldOrigin - body2->current->worldOrigin) * axis2T;
        axis = body1.current->worldAxis * axis2T;
    } else {
        offset = body1.current->worldOrigin;
        axis = body1.current->worldAxis;
    }
}

const zkAFBody* AFSecondFrame(const zkAFConstraint& constraint) {
    if (constraint.body2 != nullptr) {
        return constraint.body2;
    }
    return constraint.physics != nullptr ? constraint.physics->GetMasterBody() : nullptr;
}

// For x = (0, 0, 1) the first branch gives l = 1, second = (0, 1, 0) and first = (1, 0, 0). With a
// unit x, l is above 0.49 there and at least 0.51 in the other branch, so neither square root
// nears zero.
void AFPerpendicularPair(const zkVec3& x, zkVec3& first, zkVec3& second) {
    // A zero direction (a zero shaft from the loader) has no pair; it stays zero rather than NaN.
    if (x.LengthSqr() == 0.0f) {
        first = vec3Zero;
        second = vec3Zero;
        return;
    }
    if (std::fabs(x.z) > PAIR_THRESHOLD) {
        const float l = x.y * x.y + x.z * x.z;
        const float s = 1.0f / std::sqrt(l);
        second = zkVec3(0.0f, x.z * s, -x.y * s);
        first = zkVec3(l * s, -x.x * x.y * s, -x.x * x.z * s);
    } else {
        const float l = x.x * x.x + x.y * x.y;
        const float s = 1.0f / std::sqrt(l);
        first = zkVec3(-x.y * s, x.x * s, 0.0f);
        second = zkVec3(-x.z * x.x * s, -x.z * x.y * s, l * s);
    }
}

// skew(v) times w is v cross w. With v = (0, 0, 2) and blockSign 1, row 0 becomes [sign, 0, 0, 0,
// -2, 0].
void AFSetPointRows(zkMatX& jacobian, float sign, const zkVec3& v, float blockSign) {
    for (int i = 0; i < 3; i++) {
        float* row = jacobian[i];
        for (int k = 0; k < 6; k++) {
            row[k] = 0.0f;
        }
        row[i] = sign;
    }
    // skew(v) = [[0, -z, y], [z, 0, -x], [-y, x, 0]]
    jacobian[0][4] = -v.z * blockSign;
    jacobian[0][5] = v.y * blockSign;
    jacobian[1][3] = v.z * blockSign;
    jacobian[1][5] = -v.x * blockSign;
    jacobian[2][3] = -v.y * blockSign;
    jacobian[2][4] = v.x * blockSign;
}

zkVec3 AFOrientationError(const zkMat3& current, const zkMat3& target) {
    const zkRotation rotation = (current.Transpose() * target).ToRotation();
    return rotation.GetVec() * (-rotation.GetAngle() * AF_DEG2RAD);
}

// Body shares follow the inverse masses. With f = 0.25 and inverse masses 1 and 3, k is 0.0625: w1
// loses 0.0625 dw, w2 gains 0.1875 dw, and 0.75 dw remains between them.
void AFJointImpulseFriction(zkAFBody* body1, zkAFBody* body2, float f) {
    zkVec3& w1 = body1->current->spatialVelocity.SubVec3(1);
    if (body2 != nullptr) {
        zkVec3& w2 = body2->current->spatialVelocity.SubVec3(1);
        // Taken as a copy before w1 changes, since w1 and w2 refer straight into the bodies'
        // velocities.
        const zkVec3 dw = w1 - w2;
        const float k = f / (body1->inverseMass + body2->inverseMass);
        w1 -= dw * (k * body1->inverseMass);
        w2 += dw * (k * body2->inverseMass);
    } else {
        const zkVec3 dw = w1;
        const float k = f / body1->inverseMass;
        w1 -= dw * (k * body1->inverseMass);
    }
}

bool AFJointFrictionDone(const zkAFConstraint& joint, float jointFriction) {
    const float f = joint.GetPhysics()->JointFrictionCoefficient(jointFriction);
    // Written as a negation so that a NaN coefficient also counts as no friction.
    if (!(f > 0.0f)) {
        return true;
    }
    if (af_useImpulseFriction.GetBool() || af_useJointImpulseFriction.GetBool()) {
        AFJointImpulseFriction(joint.GetBody1(), joint.GetBody2(), f);
        return true;
    }
    return false;
}

// Forces (3, 4, 0) with a coefficient of 0.5 give 2.5; an empty vector gives 0.
float AFJointFrictionForce(const zkPhysics_AF& figure, float jointFriction, const zkVecX& jointForces) {
    float lengthSqr = 0.0f;
    for (int i = 0; i < jointForces.GetSize(); i++) {
        lengthSqr += jointForces[i] * jointForces[i];
    }
    return figure.JointFrictionCoefficient(jointFriction) * std::sqrt(lengthSqr);
}
