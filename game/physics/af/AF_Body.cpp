/*
 * Holds one rigid body's mass properties, friction settings and pose, and answers the velocity and
 * inertia questions that depend on them. The pose lives in two step slots reached through the
 * current and next pointers, plus a saved copy; construction and SetState make all three agree. A
 * clip model must be in place before SetDensity, which derives mass and inertia from it.
 * Directions are given in world space but stored in the body's frame, using the current
 * orientation. Save and Restore handle the current slot and the persistent settings in one fixed
 * order.
 */
#include "game/physics/af/AF_Body.h"

#include <cmath>

#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/af/AF_SaveRead.h"
#include "game/physics/clip/ClipModel.h"

namespace {

// Off-diagonal inertia terms up to this size count as zero, which lets SetDensity treat the tensor
// as diagonal.
constexpr float INERTIA_COUPLING_EPSILON = 0.001f;

bool IsIdentity(const zkMat3& m) {
    return m == mat3Identity;
}

bool HasCoupling(const zkMat3& m) {
    return std::fabs(m[0][1]) > INERTIA_COUPLING_EPSILON || std::fabs(m[0][2]) > INERTIA_COUPLING_EPSILON ||
           std::fabs(m[1][0]) > INERTIA_COUPLING_EPSILON || std::fabs(m[1][2]) > INERTIA_COUPLING_EPSILON ||
           std::fabs(m[2][0]) > INERTIA_COUPLING_EPSILON || std::fabs(m[2][1]) > INERTIA_COUPLING_EPSILON;
}

// The body-frame form of a world direction: its dot products with the axes.
zkVec3 ToBodyFrame(const zkVec3& world, const zkMat3& axis) {
    // The axes are unit length and perpendicular, so the dot products undo v * axis. For a body
    // yawed 90 degrees, with axis[0] = (0, 1, 0), the world direction (0, 1, 0) becomes (1, 0, 0).
    return zkVec3(world * axis[0], world * axis[1], world * axis[2]);
}

void ZeroVec(zkVecX& v, int size) {
    v.SetSize(size);
    for (int i = 0; i < size; i++) {
        v[i] = 0.0f;
    }
}

}  // namespace

zkAFBody::zkAFBody() {
    Init();
}

zkAFBody::zkAFBody(const zkStr& newName, zkClipModel* model, float density) {
    Init();
    name = newName;
    clipModel = nullptr;
    // The order matters: SetDensity asks the clip model for its mass properties, and the pose
    // below is read from it too, so the model must not be null.
    SetClipModel(model);
    SetDensity(density);
    current->worldOrigin = clipModel->GetOrigin();
    current->worldAxis = clipModel->GetAxis();
    *next = *current;
    saved = *current;
}

zkAFBody::~zkAFBody() {
    delete clipModel;
}

void zkAFBody::Init() {
    name = "noname";
    children.SetGranularity(16);
    constraints.SetGranularity(16);
    fl = Flags{};
    fl.selfCollision = true;
    // This must agree with solveVector, which is cleared just below.
    fl.solveVectorZero = true;
    ZeroVec(solveVector, 6);
    ZeroVec(totalForce, 6);
    ZeroVec(auxiliaryForce, 6);
    ZeroVec(acceleration, 6);
    saved = *current;
}

void zkAFBody::SetClipModel(zkClipModel* model) {
    // Passing the model already held must not free it, since the same pointer is stored again.
    if (clipModel != nullptr && clipModel != model) {
        delete clipModel;
    }
    clipModel = model;
}

void zkAFBody::SetDensity(float density, const zkMat3& inertiaScale) {
    clipModel->GetMassProperties(density, mass, centerOfMass, inertiaTensor);
    // Written as a negated comparison so that NaN fails it too; infinity is caught by isfinite.
    // The body then goes on with unit mass and an identity inertia, which keeps the divisions
    // below valid.
    if (!(mass > 0.0f) || !std::isfinite(mass)) {
        gameLocal.Warning("zkAFBody::SetDensity: invalid mass for body '%s'", name.c_str());
        mass = 1.0f;
        centerOfMass = vec3Zero;
        inertiaTensor = mat3Identity;
    }
    if (!CenterOfMassAtOrigin(centerOfMass)) {
        gameLocal.Warning("zkAFBody::SetDentity: center of mass not at origin for body '%s'", name.c_str());
    }
    // An off-centre mass only draws the warning: from here on the body origin serves as the centre
    // of mass, and GetPointVelocity measures its arm from there.
    centerOfMass = vec3Zero;
    inverseMass = 1.0f / mass;
    if (!IsIdentity(inertiaScale)) {
        inertiaTensor = inertiaTensor * inertiaScale;
    }
    // A coupled tensor needs the full inversion. Otherwise the small off-diagonal terms are
    // cleared and the diagonal is inverted term by term, so (2, 4, 5) gives (0.5, 0.25, 0.2).
    if (HasCoupling(inertiaTensor)) {
        inverseInertiaTensor = inertiaTensor;
        inverseInertiaTensor.InvertSelf();
        return;
    }
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            if (i != j) {
                inertiaTensor[i][j] = 0.0f;
            }
        }
    }
    inverseInertiaTensor.Zero();
    for (int i = 0; i < 3; i++) {
        inverseInertiaTensor[i][i] = 1.0f / inertiaTensor[i][i];
    }
}

// Scales compound: two calls with 2 leave four times the mass. Inertia grows in step with mass,
// and both inverses are recomputed, so the scale must not be 0.
void zkAFBody::ScaleMass(float scale) {
    mass *= scale;
    inverseMass = 1.0f / mass;
    for (int i = 0; i < 3; i++) {
        inertiaTensor[i] *= scale;
    }
    inverseInertiaTensor = inertiaTensor;
    inverseInertiaTensor.InvertSelf();
}

void zkAFBody::SetFriction(float linear, float angular, float contact) {
    // A single bad value rejects the whole call and the earlier three stay. Contact friction has
    // no upper bound, unlike the other two.
    if (linear < 0.0f || linear > 1.0f || angular < 0.0f || angular > 1.0f || contact < 0.0f) {
        gameLocal.Warning("zkAFBody::SetFriction: friction out of range, linear = %.1f, angular = %.1f, contact = %.1f",
                          linear, angular, contact);
        return;
    }
    linearFriction = linear;
    angularFriction = angular;
    contactFriction = contact;
}

void zkAFBody::SetFrictionDirection(const zkVec3& worldDirection) {
    // Stored relative to the body, so the direction turns with it after this call. The length is
    // kept as given.
    frictionDirection = ToBodyFrame(worldDirection, current->worldAxis);
    fl.useFrictionDirection = true;
}

void zkAFBody::SetContactMotionDirection(const zkVec3& worldDirection) {
    contactMotionDirection = ToBodyFrame(worldDirection, current->worldAxis);
    fl.useContactMotionDirection = true;
}

zkMat3 zkAFBody::GetInverseWorldInertia() const {
    // Reads left to right for row vectors: the transpose takes a world vector into the body frame,
    // the inverse tensor acts there, and the axis brings the result back.
    return current->worldAxis.Transpose() * inverseInertiaTensor * current->worldAxis;
}

zkVec3 zkAFBody::GetPointVelocity(const zkVec3& point) const {
    const zkVec3 r = point - current->worldOrigin;
    // Linear velocity plus angular velocity crossed with the arm. Turning at (0, 0, 1) with an arm
    // of (2, 0, 0) adds (0, 2, 0).
    return current->spatialVelocity.SubVec3(0) + current->spatialVelocity.SubVec3(1).Cross(r);
}

void zkAFBody::InverseInertiaTimes(const float* force, float* result) const {
    if (!fl.sparseSpatialInertia) {
        gameLocal.Warning("spatial inertia is not sparse for body %s", name.c_str());
        return;
    }
    const zkMatX& m = inverseWorldSpatialInertia;
    // The linear block is purely diagonal, so three products are enough; the angular block is a
    // full 3x3.
    result[0] = m[0][0] * force[0];
    result[1] = m[1][1] * force[1];
    result[2] = m[2][2] * force[2];
    for (int i = 3; i < 6; i++) {
        // Each result reads all three angular force entries, so result and force must not be the
        // same array.
        result[i] = m[i][3] * force[3] + m[i][4] * force[4] + m[i][5] * force[5];
    }
}

void zkAFBody::SetState(const AFBodyState_t& state) {
    *current = state;
    *next = state;
    saved = state;
}

void zkAFBody::Save(zkSaveGame* savefile) const {
    // The order here is the record's layout and must match Restore line for line. The name, flags,
    // next and saved states and the solver's working members are not written.
    savefile->WriteFloat(linearFriction);
    savefile->WriteFloat(angularFriction);
    savefile->WriteFloat(contactFriction);
    savefile->WriteFloat(bounciness);
    savefile->WriteInt(clipMask);
    savefile->WriteVec3(frictionDirection);
    savefile->WriteVec3(contactMotionDirection);
    savefile->WriteFloat(contactMotionVelocity);
    savefile->WriteFloat(contactMotionMaxForce);
    savefile->WriteFloat(mass);
    savefile->WriteFloat(inverseMass);
    savefile->WriteVec3(centerOfMass);
    savefile->WriteMat3(inertiaTensor);
    savefile->WriteMat3(inverseInertiaTensor);
    savefile->WriteVec3(current->worldOrigin);
    savefile->WriteMat3(current->worldAxis);
    savefile->WriteVec6(current->spatialVelocity);
    savefile->WriteVec6(current->externalForce);
    savefile->WriteVec3(restOrigin);
    savefile->WriteMat3(restAxis);
}

void zkAFBody::Restore(zkRestoreGame* savefile) {
    AFReadFinite(savefile, linearFriction);
    AFReadFinite(savefile, angularFriction);
    AFReadFinite(savefile, contactFriction);
    AFReadFinite(savefile, bounciness);
    savefile->ReadInt(clipMask);
    AFReadFinite(savefile, frictionDirection);
    AFReadFinite(savefile, contactMotionDirection);
    AFReadFinite(savefile, contactMotionVelocity);
    AFReadFinite(savefile, contactMotionMaxForce);
    AFReadFinite(savefile, mass);
    AFReadFinite(savefile, inverseMass);
    // A body's mass is positive from its density on (an invalid one becomes 1), and impacts divide by it.
    if (!(mass > 0.0f) || !(inverseMass > 0.0f)) {
        savefile->Error("zkPhysics_AF::Restore : body '%s' has a mass that is not positive", name.c_str());
    }
    AFReadFinite(savefile, centerOfMass);
    AFReadFinite(savefile, inertiaTensor);
    AFReadFinite(savefile, inverseInertiaTensor);
    // Fills the current slot only; next and saved keep what they held before.
    AFReadFinite(savefile, current->worldOrigin);
    AFReadFinite(savefile, current->worldAxis);
    AFReadFinite(savefile, current->spatialVelocity);
    AFReadFinite(savefile, current->externalForce);
    AFReadFinite(savefile, restOrigin);
    AFReadFinite(savefile, restAxis);
}
