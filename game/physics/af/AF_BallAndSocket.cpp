#include "game/physics/af/AF_BallAndSocket.h"

#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/af/AF_Body.h"
#include "game/physics/af/Physics_AF.h"
#include "game/EngineAccess.h"
#include "renderer/RenderWorld.h"

namespace {

constexpr float ERROR_REDUCTION = 0.5f;
constexpr float MAX_CORRECTION = 256.0f;
constexpr float DEBUG_ARM = 5.0f;

zkVec3 ToFrame(const zkVec3& world, const zkMat3& axis) {
    return axis * world;
}

float ClampCorrection(float value) {
    return value < -MAX_CORRECTION ? -MAX_CORRECTION : value > MAX_CORRECTION ? MAX_CORRECTION : value;
}

// Writes [sign * I | block] into rows 0..2 where block = skew(v) scaled by blockSign.
void SetPointRows(zkMatX& jacobian, float sign, const zkVec3& v, float blockSign) {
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

}  // namespace

zkAFConstraint_BallAndSocketJoint::zkAFConstraint_BallAndSocketJoint(const zkStr& newName, zkAFBody* b1, zkAFBody* b2) {
    type = CONSTRAINT_BALLANDSOCKETJOINT;
    name = newName;
    body1 = b1;
    body2 = b2;
    InitSize(3);
    fl.allowPrimary = true;
    fl.noCollision = true;
}

zkAFConstraint_BallAndSocketJoint::~zkAFConstraint_BallAndSocketJoint() {
    delete frictionConstraint;
}

void zkAFConstraint_BallAndSocketJoint::SetAnchor(const zkVec3& worldPosition) {
    anchor1 = ToFrame(worldPosition - body1->current->worldOrigin, body1->current->worldAxis);
    anchor2 = body2 != nullptr ? ToFrame(worldPosition - body2->current->worldOrigin, body2->current->worldAxis)
                               : worldPosition;
}

zkVec3 zkAFConstraint_BallAndSocketJoint::GetWorldAnchor() const {
    if (body2 != nullptr) {
        return body2->current->worldOrigin + anchor2 * body2->current->worldAxis;
    }
    return anchor2;
}

void zkAFConstraint_BallAndSocketJoint::Evaluate(float invTimeStep) {
    const zkVec3 a1 = anchor1 * body1->current->worldAxis;
    const zkAFBody* frame = body2 != nullptr ? body2 : physics != nullptr ? physics->GetMasterBody() : nullptr;
    zkVec3 a2 = vec3Zero;
    zkVec3 error;
    if (frame != nullptr) {
        a2 = anchor2 * frame->current->worldAxis;
        error = (frame->current->worldOrigin + a2) - (body1->current->worldOrigin + a1);
    } else {
        error = anchor2 - (body1->current->worldOrigin + a1);
    }
    const float scale = -(ERROR_REDUCTION * invTimeStep);
    for (int i = 0; i < 3; i++) {
        c1[i] = ClampCorrection(scale * error[i]);
    }
    SetPointRows(J1, 1.0f, a1, -1.0f);
    if (body2 != nullptr) {
        SetPointRows(J2, -1.0f, a2, 1.0f);
    } else {
        AFZeroMatrix(J2, 3, 6);
    }
}

void zkAFConstraint_BallAndSocketJoint::ApplyFriction(float invTimeStep) {
    const float f = physics->JointFrictionCoefficient(friction);
    if (!(f > 0.0f)) {
        return;
    }
    if (af_useImpulseFriction.GetBool() || af_useJointImpulseFriction.GetBool()) {
        zkVec3& w1 = body1->current->spatialVelocity.SubVec3(1);
        if (body2 != nullptr) {
            zkVec3& w2 = body2->current->spatialVelocity.SubVec3(1);
            const zkVec3 dw = w1 - w2;
            const float k = f / (body1->inverseMass + body2->inverseMass);
            w1 -= dw * (k * body1->inverseMass);
            w2 += dw * (k * body2->inverseMass);
        } else {
            const zkVec3 dw = w1;
            const float k = f / body1->inverseMass;
            w1 -= dw * (k * body1->inverseMass);
        }
        return;
    }
    if (frictionConstraint == nullptr) {
        frictionConstraint = new zkAFConstraint_BallAndSocketJointFriction();
        frictionConstraint->Setup(this);
        frictionConstraint->body1 = body1;
        frictionConstraint->body2 = body2;
    }
    frictionConstraint->Add(physics, invTimeStep);
}

void zkAFConstraint_BallAndSocketJoint::GetCenter(zkVec3& center) {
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
}

void zkAFConstraint_BallAndSocketJoint::Translate(const zkVec3& translation) {
    if (body2 == nullptr) {
        anchor2 += translation;
    }
}

void zkAFConstraint_BallAndSocketJoint::Rotate(const zkRotation& rotation) {
    if (body2 == nullptr) {
        anchor2 = (anchor2 - rotation.GetOrigin()) * rotation.ToMat3() + rotation.GetOrigin();
    }
}

void zkAFConstraint_BallAndSocketJoint::Save(zkSaveGame* savefile) const {
    zkAFConstraint::Save(savefile);
    savefile->WriteVec3(anchor1);
    savefile->WriteVec3(anchor2);
    savefile->WriteFloat(friction);
    savefile->WriteBool(false);
    savefile->WriteBool(false);
}

void zkAFConstraint_BallAndSocketJoint::Restore(zkRestoreGame* savefile) {
    zkAFConstraint::Restore(savefile);
    savefile->ReadVec3(anchor1);
    savefile->ReadVec3(anchor2);
    savefile->ReadFloat(friction);
    bool limitPresent;
    savefile->ReadBool(limitPresent);
    savefile->ReadBool(limitPresent);
}

zkAFConstraint_BallAndSocketJointFriction::zkAFConstraint_BallAndSocketJointFriction() {
    type = CONSTRAINT_FRICTION;
    name = "ballAndSocketJointFriction";
    InitSize(3);
    fl.allowPrimary = false;
    fl.frameConstraint = true;
}

bool zkAFConstraint_BallAndSocketJointFriction::Add(zkPhysics_AF* figure, float /*invTimeStep*/) {
    physics = figure;
    const zkVecX& jointForces = joint->GetMultipliers();
    float lengthSqr = 0.0f;
    for (int i = 0; i < jointForces.GetSize(); i++) {
        lengthSqr += jointForces[i] * jointForces[i];
    }
    const float force = figure->JointFrictionCoefficient(joint->GetFriction()) * std::sqrt(lengthSqr);
    if (force == 0.0f) {
        return false;
    }
    const zkVec3 zero = vec3Zero;
    const zkVec3 axes[3] = {zkVec3(1, 0, 0), zkVec3(0, 1, 0), zkVec3(0, 0, 1)};
    for (int i = 0; i < 3; i++) {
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
