/*
 * Keeps a rigid body's mass, placement, momenta and outside forces, and carries them through clip
 * tests, savegames and network snapshots. Motion is stored as momentum; velocities are derived
 * from it with the inverse mass and the inverse inertia turned into world space. Placement exists
 * twice, in world space and relative to a master, and setters that move the body also link the
 * clip model at the new place. Most methods use the clip model unchecked, so SetClipModel has to
 * come first. The saved state is what RestoreState returns to and what SetPushed measures against.
 */
#include "game/physics/Physics_RigidBody.h"

#include <cmath>
#include <cstring>

#include "baselib/containers/Dict.h"
#include "baselib/extras/BitPacking.h"
#include "baselib/math/Math.h"
#include "baselib/math/Quat.h"
#include "baselib/message/BitMsgDelta.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/net/NetworkState.h"
#include "game/physics/clip/Clip.h"
#include "game/entity/Entity.h"
#include "renderer/material/ContentsFlags.h"

ZK_CLASS_DECLARATION(zkPhysics_Base, zkPhysics_RigidBody)
ZK_END_CLASS

namespace {

constexpr int CLIP_MASK_SOLID_AND_FORCEFIELD = CONTENTS_MASK_SOLID_AND_FORCEFIELD;
constexpr float DEFAULT_TIME_STEP = 16.0f;
constexpr int MOMENTUM_EXPONENT_BITS = 8;
constexpr int MOMENTUM_MANTISSA_BITS = 7;
// One sign bit, 8 exponent bits and 7 mantissa bits make 16 in all, so momenta, forces and torques
// lose precision on their way through a snapshot.
constexpr int MOMENTUM_TOTAL_BITS = 1 + MOMENTUM_EXPONENT_BITS + MOMENTUM_MANTISSA_BITS;
// The largest ratio SetClipModel accepts between a diagonal entry of the inertia tensor and the
// smallest one.
constexpr float MAX_INERTIA_RATIO = 10.0f;

int PackMomentum(float value) { return FloatToBits(value, MOMENTUM_EXPONENT_BITS, MOMENTUM_MANTISSA_BITS); }
float UnpackMomentum(int bits) { return BitsToFloat(bits, MOMENTUM_EXPONENT_BITS, MOMENTUM_MANTISSA_BITS); }

void InitState(rbState_t& state) {
    // A value of -1 means awake; Rest stores the game time here instead.
    state.atRest = -1;
    state.lastTimeStep = DEFAULT_TIME_STEP;
    state.localOrigin = vec3Zero;
    state.localAxis = mat3Identity;
    state.pushVelocity.Zero();
    state.externalForce = vec3Zero;
    state.externalTorque = vec3Zero;
    state.i.position = vec3Zero;
    state.i.orientation = mat3Identity;
    state.i.linearMomentum = vec3Zero;
    state.i.angularMomentum = vec3Zero;
}

// The order of fields has to stay the same as in ReadState, since the values carry no names. Save
// calls this twice, for the current and the saved state.
void WriteState(zkSaveGame* savefile, const rbState_t& state) {
    savefile->WriteInt(state.atRest);
    savefile->WriteFloat(state.lastTimeStep);
    savefile->WriteVec3(state.localOrigin);
    savefile->WriteMat3(state.localAxis);
    savefile->WriteVec6(state.pushVelocity);
    savefile->WriteVec3(state.externalForce);
    savefile->WriteVec3(state.externalTorque);
    savefile->WriteVec3(state.i.position);
    savefile->WriteMat3(state.i.orientation);
    savefile->WriteVec3(state.i.linearMomentum);
    savefile->WriteVec3(state.i.angularMomentum);
}

void ReadState(zkRestoreGame* savefile, rbState_t& state) {
    savefile->ReadInt(state.atRest);
    savefile->ReadFloat(state.lastTimeStep);
    savefile->ReadVec3(state.localOrigin);
    savefile->ReadMat3(state.localAxis);
    savefile->ReadVec6(state.pushVelocity);
    savefile->ReadVec3(state.externalForce);
    savefile->ReadVec3(state.externalTorque);
    savefile->ReadVec3(state.i.position);
    savefile->ReadMat3(state.i.orientation);
    savefile->ReadVec3(state.i.linearMomentum);
    savefile->ReadVec3(state.i.angularMomentum);
}

zkMat3 Scaled(const zkMat3& m, float s) { return zkMat3(m[0] * s, m[1] * s, m[2] * s); }

// The inverse inertia as the bodies keep it: inverted, then scaled.
zkMat3 ScaledInverse(const zkMat3& m, float s) {
    zkMat3 inverse = m;
    inverse.InvertSelf();
    return Scaled(inverse, s);
}

}  // namespace

// Leaves the body awake at the world origin. The saved state starts as a copy, so RestoreState has
// valid values even before anything else is stored there.
zkPhysics_RigidBody::zkPhysics_RigidBody() {
    SetClipMask(CLIP_MASK_SOLID_AND_FORCEFIELD, -1);
    InitState(current);
    saved = current;
    integrator = new zkODE_Euler(MOTION_STATE_FLOATS, ComputeDerivatives, this);
}

// The body owns both its clip model and its integrator.
zkPhysics_RigidBody::~zkPhysics_RigidBody() {
    delete clipModel;
    clipModel = nullptr;
    delete integrator;
    integrator = nullptr;
}

// The derivative function is fixed when an integrator is built, so changing it means replacing the
// whole integrator.
void zkPhysics_RigidBody::SetDerivatives(zkODEDerivativeFn derivatives) {
    delete integrator;
    integrator = new zkODE_Euler(MOTION_STATE_FLOATS, derivatives, this);
}

// Lets the warnings below print a name even when the body has no owner yet.
const char* zkPhysics_RigidBody::OwnerName() const { return self != nullptr ? self->GetName() : ""; }
const char* zkPhysics_RigidBody::OwnerClass() const { return self != nullptr ? self->GetClassname() : ""; }

// Links the clip model under its present id at the world placement. Code that writes
// current.i.position or current.i.orientation has to follow up with a link, or clip tests would
// still find the body at its old place.
void zkPhysics_RigidBody::Relink() {
    clipModel->Link(gameLocal.clip, self, clipModel->GetId(), current.i.position, current.i.orientation);
}

// Takes over the model, which must not be null, and derives mass, centre of mass and inertia from
// it and the density. Passing the model already in use doesn't free it; with freeOld false the
// previous model is left to the caller.
void zkPhysics_RigidBody::SetClipModel(zkClipModel* model, float density, int, bool freeOld) {
    if (clipModel != nullptr && clipModel != model && freeOld) {
        delete clipModel;
    }
    clipModel = model;
    clipModel->Link(gameLocal.clip, self, 0, current.i.position, current.i.orientation);
    clipModel->GetMassProperties(density, mass, centerOfMass, inertiaTensor);
    if (mass <= 0.0f || !std::isfinite(mass)) {
        gameLocal.Warning("zkPhysics_RigidBody::SetClipModel: invalid mass for entity '%s' type '%s'", OwnerName(),
                          OwnerClass());
        mass = 1.0f;
        centerOfMass = vec3Zero;
        inertiaTensor = mat3Identity;
    }
    int smallest = 0;
    for (int i = 1; i < 3; i++) {
        if (inertiaTensor[i][i] <= inertiaTensor[smallest][smallest]) {
            smallest = i;
        }
    }
    const float minimum = inertiaTensor[smallest][smallest];
    bool unbalanced = false;
    for (int i = 0; i < 3; i++) {
        // Very uneven inertia is evened out. With a diagonal of 2, 30 and 10 the minimum is 2, and
        // 30 / 2 = 15 exceeds the ratio of 10.
        unbalanced = unbalanced || inertiaTensor[i][i] / minimum > MAX_INERTIA_RATIO;
    }
    if (unbalanced) {
        gameLocal.DWarning("zkPhysics_RigidBody::SetClipModel: unbalanced inertia tensor for entity '%s' type '%s'",
                           OwnerName(), OwnerClass());
        zkMat3 scale = mat3Identity;
        for (int i = 0; i < 3; i++) {
            if (i != smallest) {
                // Both other axes end up at ten times the minimum, whichever side they started
                // from: in the case of 2, 30 and 10 the factors are 20 / 30 and 20 / 10, which
                // gives 2, 20 and 20.
                scale[i][i] = (MAX_INERTIA_RATIO * minimum) / inertiaTensor[i][i];
            }
        }
        inertiaTensor = inertiaTensor * scale;
    }
    // The inverses come last so that they reflect the fallback mass and the evened tensor.
    inverseMass = 1.0f / mass;
    inverseInertiaTensor = ScaledInverse(inertiaTensor, INVERSE_INERTIA_SCALE);
    // Momentum gathered under the old mass would mean a different velocity under the new one, so
    // the body starts from a standstill.
    current.i.linearMomentum = vec3Zero;
    current.i.angularMomentum = vec3Zero;
}

// Inertia grows in proportion to mass, so the tensor is scaled by the ratio instead of being
// measured again: from 10 to 20 it doubles. The ratio needs the old mass, which is why mass is
// assigned last. Momentum is kept, so in that example the linear velocity halves. The new mass
// must be above zero.
void zkPhysics_RigidBody::SetMass(float newMass, int) {
    inertiaTensor = Scaled(inertiaTensor, newMass / mass);
    inverseInertiaTensor = ScaledInverse(inertiaTensor, INVERSE_INERTIA_SCALE);
    inverseMass = 1.0f / newMass;
    mass = newMass;
}

void zkPhysics_RigidBody::SetContents(int contents, int) {
    clipModel->SetContents(contents);
    clipModel->UpdateDynamicContents();
}

int zkPhysics_RigidBody::GetContents(int) const { return clipModel->GetContents(); }
const zkBounds& zkPhysics_RigidBody::GetBounds(int) const { return clipModel->GetBounds(); }
const zkBounds& zkPhysics_RigidBody::GetAbsBounds(int) const { return clipModel->GetAbsBounds(); }
int zkPhysics_RigidBody::GetTime() const { return gameLocal.time; }

// The centre of mass is stored in body space, so it is turned by the orientation before the
// position is added.
zkVec3 zkPhysics_RigidBody::WorldCenterOfMass() const {
    return current.i.position + centerOfMass * current.i.orientation;
}

// The stored tensor is in body space; placing it between the transposed orientation and the
// orientation brings it into world space. The result holds only for the present orientation and
// already includes INVERSE_INERTIA_SCALE.
zkMat3 zkPhysics_RigidBody::WorldInverseInertia() const {
    return current.i.orientation.Transpose() * inverseInertiaTensor * current.i.orientation;
}

// Adds the linear velocity and the part due to spin at r, an offset from the centre of mass in
// world axes. With a linear velocity of (5, 0, 0), a spin of (0, 0, 1) and r = (0, 3, 0), the spin
// adds (-3, 0, 0) and the result is (2, 0, 0).
zkVec3 zkPhysics_RigidBody::VelocityAt(const zkVec3& r, const zkMat3& worldInverseInertia) const {
    return inverseMass * current.i.linearMomentum + (worldInverseInertia * current.i.angularMomentum).Cross(r);
}

void zkPhysics_RigidBody::GetImpactInfo(int, const zkVec3& point, impactInfo_t* info) const {
    const zkMat3 worldInverseInertia = WorldInverseInertia();
    info->invMass = inverseMass;
    info->invInertiaTensor = worldInverseInertia;
    // The position is reported relative to the centre of mass, not in world space, and has to be
    // set before the velocity, which is computed from it.
    info->position = point - WorldCenterOfMass();
    info->velocity = VelocityAt(info->position, worldInverseInertia);
}

// Changes momentum at once. The point is in world space, and its offset from the centre of mass
// sets the spin: an impulse of (0, 0, 10) applied 2 units along x adds (0, -20, 0) of angular
// momentum, while one through the centre adds none.
void zkPhysics_RigidBody::ApplyImpulse(int, const zkVec3& point, const zkVec3& impulse) {
    if (noImpact) {
        return;
    }
    current.i.linearMomentum += impulse;
    current.i.angularMomentum += (point - WorldCenterOfMass()).Cross(impulse);
    Activate();
}

// Unlike an impulse this leaves momentum alone and adds to the running sums of force and torque,
// so several calls combine. The noImpact flag blocks it too.
void zkPhysics_RigidBody::AddForce(int, const zkVec3& point, const zkVec3& force) {
    if (noImpact) {
        return;
    }
    current.externalForce += force;
    current.externalTorque += (point - WorldCenterOfMass()).Cross(force);
    Activate();
}

void zkPhysics_RigidBody::Activate() {
    current.atRest = -1;
    if (self != nullptr) {
        self->BecomeActive(THINK_PHYSICS);
    }
}

// Clears the momenta so that a body woken later doesn't resume its old motion. Outside forces and
// the push velocity are left as they are.
void zkPhysics_RigidBody::Rest() {
    current.atRest = gameLocal.time;
    current.i.linearMomentum = vec3Zero;
    current.i.angularMomentum = vec3Zero;
    if (self != nullptr) {
        self->BecomeInactive(THINK_PHYSICS);
    }
}

void zkPhysics_RigidBody::PutToRest() { Rest(); }

// Takes back the whole state, including the rest time and the forces. The clip model is linked
// first so that it is in its restored place when contacts are evaluated.
void zkPhysics_RigidBody::RestoreState() {
    current = saved;
    Relink();
    EvaluateContacts();
}

// Under a master the origin is taken as relative to it and converted to world space. The link uses
// the axis the clip model already has, so only its position changes.
void zkPhysics_RigidBody::SetOrigin(const zkVec3& newOrigin, int) {
    current.localOrigin = newOrigin;
    current.i.position = hasMaster ? OriginFromMaster(*self, newOrigin) : newOrigin;
    clipModel->Link(gameLocal.clip, self, clipModel->GetId(), current.i.position, clipModel->GetAxis());
    Activate();
}

void zkPhysics_RigidBody::SetAxis(const zkMat3& newAxis, int) {
    current.localAxis = newAxis;
    // Only an orientated binding makes the axis relative to the master; otherwise it is taken as a
    // world axis even while bound.
    current.i.orientation = hasMaster && isOrientated ? AxisFromMaster(*self, newAxis) : newAxis;
    clipModel->Link(gameLocal.clip, self, clipModel->GetId(), clipModel->GetOrigin(), current.i.orientation);
    Activate();
}

void zkPhysics_RigidBody::Translate(const zkVec3& translation, int) {
    current.localOrigin += translation;
    current.i.position += translation;
    Relink();
    Activate();
}

void zkPhysics_RigidBody::Rotate(const zkRotation& rotation, int) {
    const zkMat3& matrix = rotation.ToMat3();
    current.i.orientation = current.i.orientation * matrix;
    // Turns the body around the rotation's own origin: a half turn about z with the pivot at (8,
    // 0, 0) takes a body from (10, 0, 0) to (6, 0, 0).
    current.i.position = (current.i.position - rotation.GetOrigin()) * matrix + rotation.GetOrigin();
    if (hasMaster) {
        zkVec3 masterOrigin;
        zkMat3 masterAxis;
        self->GetMasterTransform(masterOrigin, masterAxis);
        current.localAxis = current.localAxis * matrix;
        // Undoes the master's transform to get back to a relative origin; for a rotation matrix
        // the transpose is the inverse.
        current.localOrigin = (current.i.position - masterOrigin) * masterAxis.Transpose();
    } else {
        current.localAxis = current.i.orientation;
        current.localOrigin = current.i.position;
    }
    Relink();
    Activate();
}

void zkPhysics_RigidBody::SetLinearVelocity(const zkVec3& velocity, int) {
    current.i.linearMomentum = velocity * mass;
    Activate();
}

void zkPhysics_RigidBody::SetAngularVelocity(const zkVec3& velocity, int) {
    current.i.angularMomentum = velocity * inertiaTensor;
    Activate();
}

// Returns a reference to sharedVelocity, which GetAngularVelocity writes as well. The next call to
// either getter overwrites the value, so copy it before asking for the other one.
const zkVec3& zkPhysics_RigidBody::GetLinearVelocity(int) const {
    sharedVelocity = current.i.linearMomentum * inverseMass;
    return sharedVelocity;
}

const zkVec3& zkPhysics_RigidBody::GetAngularVelocity(int) const {
    sharedVelocity = WorldInverseInertia() * current.i.angularMomentum;
    return sharedVelocity;
}

// Sweeps from the body's world position. With a model given, only that model is tested; otherwise
// the sweep runs through the game's clip world, with the owner passed along.
void zkPhysics_RigidBody::ClipTranslation(traceResult_t& results, const zkVec3& translation,
                                          const zkClipModel* model) const {
    const zkVec3& start = current.i.position;
    if (model != nullptr) {
        gameLocal.clip.TranslationModel(results, start, start + translation, clipModel, current.i.orientation,
                                        clipMask, model->Handle(), model->GetOrigin(), model->GetAxis());
    } else {
        gameLocal.clip.Translation(results, start, start + translation, clipModel, current.i.orientation, clipMask,
                                   self);
    }
}

void zkPhysics_RigidBody::ClipRotation(traceResult_t& results, const zkRotation& rotation,
                                       const zkClipModel* model) const {
    const zkVec3& start = current.i.position;
    if (model != nullptr) {
        gameLocal.clip.RotationModel(results, start, rotation, clipModel, current.i.orientation, clipMask,
                                     model->Handle(), model->GetOrigin(), model->GetAxis());
    } else {
        gameLocal.clip.Rotation(results, start, rotation, clipModel, current.i.orientation, clipMask, self);
    }
}

int zkPhysics_RigidBody::ClipContents(const zkClipModel* model) const {
    if (model != nullptr) {
        // The -1 has all bits set, so every kind of contents counts here, unlike in the two sweeps
        // above, which use clipMask. The test is made where the clip model is linked, not at
        // current.i.
        return gameLocal.clip.ContentsModel(clipModel->GetOrigin(), clipModel, clipModel->GetAxis(), -1,
                                            model->Handle(), model->GetOrigin(), model->GetAxis());
    }
    return gameLocal.clip.Contents(clipModel->GetOrigin(), clipModel, clipModel->GetAxis(), -1, nullptr);
}

void zkPhysics_RigidBody::DisableClip() { clipModel->Disable(); }
void zkPhysics_RigidBody::EnableClip() { clipModel->Enable(); }
void zkPhysics_RigidBody::UnlinkClip() { clipModel->Unlink(); }
void zkPhysics_RigidBody::LinkClip() { Relink(); }

// Null releases the body and wakes it. A body that already has a master ignores a new one, so it
// must be released before it can be bound elsewhere.
void zkPhysics_RigidBody::SetMaster(zkEntity* master, bool orientated) {
    if (master == nullptr) {
        if (hasMaster) {
            hasMaster = false;
            Activate();
        }
        return;
    }
    if (hasMaster) {
        return;
    }
    // Works out the relative placement from the world one, so binding doesn't move the body.
    PlacementUnderMaster(*self, current.i.position, current.i.orientation, orientated, current.localOrigin,
                         current.localAxis);
    hasMaster = true;
    isOrientated = orientated;
    ClearContacts();
}

void zkPhysics_RigidBody::SetPushed(int deltaTime) {
    // A push reported over no time at all carries no velocity (it would divide by zero).
    if (deltaTime <= 0) {
        return;
    }
    // The turn from the saved orientation to the current one: a body that was only carried along has none.
    const zkRotation rotation = (saved.i.orientation.Transpose() * current.i.orientation).ToRotation();
    const float seconds = static_cast<float>(deltaTime) * 0.001f;
    // The saved position must still be the one from before the push. Moving 8 units in 16 ms gives
    // 8 / 0.016 = 500 units per second, added to whatever earlier pushes left.
    current.pushVelocity.SubVec3(0) += (current.i.position - saved.i.position) / seconds;
    // The angle comes in degrees and is converted to radians; its sign is flipped to get the
    // angular velocity.
    current.pushVelocity.SubVec3(1) += rotation.GetVec() * (-rotation.GetAngle() * zkMath::DEG2RAD) / seconds;
}

// Accepts the three values together or not at all: one outside 0 to 1 leaves all the old ones in
// place.
void zkPhysics_RigidBody::SetFriction(float linear, float angular, float contact) {
    if (linear < 0.0f || linear > 1.0f || angular < 0.0f || angular > 1.0f || contact < 0.0f || contact > 1.0f) {
        return;
    }
    linearFriction = linear;
    angularFriction = angular;
    contactFriction = contact;
}

void zkPhysics_RigidBody::SetSurfaceFromKeys(const zkDict& args) {
    const float contactFriction = args.GetFloat("contact_friction", "0");
    SetFriction(args.GetFloat("linear_friction", "0"), args.GetFloat("angular_friction", "0"), contactFriction);
    // This tests the value read from the keys, not the field of the same name. A missing key reads
    // as 0, so an entity that gives no contact friction has its contacts disabled.
    if (contactFriction == 0.0f) {
        DisableContacts();
    }
    SetBouncyness(args.GetFloat("bounce", "0"));
}

void zkPhysics_RigidBody::SetBouncyness(float value) {
    if (value >= 0.0f && value <= 1.0f) {
        bouncyness = value;
    }
}

// Restore reads the same fields in the same order, so a change here needs its twin there. Inverse
// mass and inverse inertia are stored too and aren't recomputed on loading.
void zkPhysics_RigidBody::Save(zkSaveGame* savefile) const {
    WriteState(savefile, current);
    WriteState(savefile, saved);
    savefile->WriteFloat(linearFriction);
    savefile->WriteFloat(angularFriction);
    savefile->WriteFloat(contactFriction);
    savefile->WriteFloat(bouncyness);
    savefile->WriteClipModel(clipModel);
    savefile->WriteFloat(mass);
    savefile->WriteFloat(inverseMass);
    savefile->WriteVec3(centerOfMass);
    savefile->WriteMat3(inertiaTensor);
    savefile->WriteMat3(inverseInertiaTensor);
    savefile->WriteBool(dropToFloor);
    savefile->WriteBool(testSolid);
    savefile->WriteBool(noImpact);
    savefile->WriteBool(noContact);
    savefile->WriteBool(hasMaster);
    savefile->WriteBool(isOrientated);
}

void zkPhysics_RigidBody::Restore(zkRestoreGame* savefile) {
    ReadState(savefile, current);
    ReadState(savefile, saved);
    savefile->ReadFloat(linearFriction);
    savefile->ReadFloat(angularFriction);
    savefile->ReadFloat(contactFriction);
    savefile->ReadFloat(bouncyness);
    savefile->ReadClipModel(clipModel);
    RefuseForeignClipModel(savefile, clipModel, self);
    savefile->ReadFloat(mass);
    savefile->ReadFloat(inverseMass);
    savefile->ReadVec3(centerOfMass);
    savefile->ReadMat3(inertiaTensor);
    savefile->ReadMat3(inverseInertiaTensor);
    savefile->ReadBool(dropToFloor);
    savefile->ReadBool(testSolid);
    savefile->ReadBool(noImpact);
    savefile->ReadBool(noContact);
    savefile->ReadBool(hasMaster);
    savefile->ReadBool(isOrientated);
}

// Sends position and rotation as full words and the momenta in 16 bits per component. Only three
// quaternion components are written, since the fourth follows from unit length. ReadFromSnapshot
// must match the order, the bit widths and the delta bases.
void zkPhysics_RigidBody::WriteToSnapshot(zkBitMsgDelta& msg) const {
    const zkCQuat quat = current.i.orientation.ToCQuat();
    const zkCQuat localQuat = current.localAxis.ToCQuat();
    for (int i = 0; i < 3; i++) {
        msg.WriteBits(FloatBits(gravityVector[i]), WORD_BITS);
    }
    msg.WriteBits(dropToFloor ? 1 : 0, 1);
    msg.WriteBits(current.atRest, WORD_BITS);
    for (int i = 0; i < 3; i++) {
        msg.WriteBits(FloatBits(current.i.position[i]), WORD_BITS);
    }
    for (int i = 0; i < 3; i++) {
        msg.WriteBits(FloatBits(quat[i]), WORD_BITS);
    }
    for (int i = 0; i < 3; i++) {
        msg.WriteBits(PackMomentum(current.i.linearMomentum[i]), MOMENTUM_TOTAL_BITS);
    }
    for (int i = 0; i < 3; i++) {
        msg.WriteBits(PackMomentum(current.i.angularMomentum[i]), MOMENTUM_TOTAL_BITS);
    }
    for (int i = 0; i < 3; i++) {
        // The world position serves as the base for the local one. Without a master the two are
        // normally equal, which leaves no difference to send; the local rotation below is treated
        // the same way.
        msg.WriteDeltaBits(FloatBits(current.i.position[i]), FloatBits(current.localOrigin[i]), WORD_BITS);
    }
    for (int i = 0; i < 3; i++) {
        msg.WriteDeltaBits(FloatBits(quat[i]), FloatBits(localQuat[i]), WORD_BITS);
    }
    for (int i = 0; i < 3; i++) {
        // Push velocity, force and torque use zero as their base, packed just like the value so
        // that both sides compare the same bits.
        msg.WriteDeltaBits(PackVelocity(0.0f), PackVelocity(current.pushVelocity[i]), VELOCITY_BITS);
    }
    for (int i = 0; i < 3; i++) {
        msg.WriteDeltaBits(PackMomentum(0.0f), PackMomentum(current.externalForce[i]), MOMENTUM_TOTAL_BITS);
    }
    for (int i = 0; i < 3; i++) {
        msg.WriteDeltaBits(PackMomentum(0.0f), PackMomentum(current.externalTorque[i]), MOMENTUM_TOTAL_BITS);
    }
}

void zkPhysics_RigidBody::ReadFromSnapshot(zkBitMsgDelta& msg) {
    zkVec3 gravity;
    for (int i = 0; i < 3; i++) {
        gravity[i] = SnapshotFloat(msg.ReadBits(WORD_BITS));
    }
    SetGravity(gravity);
    dropToFloor = msg.ReadBits(1) != 0;
    // The rest time is taken as sent, without going through Activate or Rest.
    current.atRest = msg.ReadBits(WORD_BITS);
    zkCQuat quat;
    zkCQuat localQuat;
    for (int i = 0; i < 3; i++) {
        current.i.position[i] = SnapshotFloat(msg.ReadBits(WORD_BITS));
    }
    for (int i = 0; i < 3; i++) {
        quat[i] = SnapshotFloat(msg.ReadBits(WORD_BITS), MAX_SNAPSHOT_ROTATION_COMPONENT);
    }
    for (int i = 0; i < 3; i++) {
        current.i.linearMomentum[i] = UnpackMomentum(msg.ReadBits(MOMENTUM_TOTAL_BITS));
    }
    for (int i = 0; i < 3; i++) {
        current.i.angularMomentum[i] = UnpackMomentum(msg.ReadBits(MOMENTUM_TOTAL_BITS));
    }
    for (int i = 0; i < 3; i++) {
        // The base is the position read earlier in this message, so world values have to be
        // decoded before local ones. The same holds for the two quaternions.
        current.localOrigin[i] = SnapshotFloat(msg.ReadDeltaBits(FloatBits(current.i.position[i]), WORD_BITS));
    }
    for (int i = 0; i < 3; i++) {
        localQuat[i] = SnapshotFloat(msg.ReadDeltaBits(FloatBits(quat[i]), WORD_BITS), MAX_SNAPSHOT_ROTATION_COMPONENT);
    }
    for (int i = 0; i < 3; i++) {
        current.pushVelocity[i] = UnpackVelocity(msg.ReadDeltaBits(PackVelocity(0.0f), VELOCITY_BITS));
    }
    for (int i = 0; i < 3; i++) {
        current.externalForce[i] = UnpackMomentum(msg.ReadDeltaBits(PackMomentum(0.0f), MOMENTUM_TOTAL_BITS));
    }
    for (int i = 0; i < 3; i++) {
        current.externalTorque[i] = UnpackMomentum(msg.ReadDeltaBits(PackMomentum(0.0f), MOMENTUM_TOTAL_BITS));
    }
    current.i.orientation = quat.ToMat3();
    current.localAxis = localQuat.ToMat3();
    // A snapshot can be read before the body has a clip model; the placement is then stored
    // without being linked.
    if (clipModel != nullptr) {
        Relink();
    }
}
