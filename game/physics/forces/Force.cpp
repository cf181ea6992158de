/*
 * Keeps a static list of live forces and implements two that act on one body: one adds a constant
 * world-space force, the other overwrites the body's velocities to draw a point towards a drag
 * position. Both convert their body-space point at evaluation time, so it follows the body. The
 * physics pointers are borrowed, so RemovePhysicsFromAll has to run before a physics object dies,
 * or a later Evaluate would use a dangling pointer.
 */
#include "game/physics/forces/Force.h"

#include <algorithm>
#include <cmath>

#include "baselib/math/Math.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/Physics.h"

ZK_CLASS_DECLARATION(zkClass, zkForce)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkForce, zkForce_Constant)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkForce, zkForce_Drag)
ZK_END_CLASS

std::vector<zkForce*> zkForce::forceList;

namespace {
constexpr float DRAG_FRAME_SECONDS = 16 * 0.001f;

zkVec3 ToWorld(const zkPhysics* physics, int bodyId, const zkVec3& point) {
    return physics->GetOrigin(bodyId) + point * physics->GetAxis(bodyId);
}

// Normalises in place and returns the length; a zero vector stays zero.
float NormalizeKeepZero(zkVec3& v) {
    const float length = v.Length();
    if (length != 0.0f) {
        v *= 1.0f / length;
    }
    return length;
}
}  // namespace

zkForce::zkForce() { forceList.push_back(this); }

zkForce::~zkForce() {
    const auto found = std::find(forceList.begin(), forceList.end(), this);
    // A force that outlives ClearForceList is no longer listed, and erasing end() would be
    // undefined.
    if (found != forceList.end()) {
        forceList.erase(found);
    }
}

void zkForce::RemovePhysicsFromAll(const zkPhysics* phys) {
    for (size_t i = 0; i < forceList.size(); i++) {
        forceList[i]->RemovePhysics(phys);
    }
}

// Swapping with an empty vector also releases the storage, which clear() need not do. The forces
// themselves are not deleted.
void zkForce::ClearForceList() { std::vector<zkForce*>().swap(forceList); }

void zkForce_Constant::SetPosition(zkPhysics* newPhysics, int newBodyId, const zkVec3& newPoint) {
    physics = newPhysics;
    bodyId = newBodyId;
    point = newPoint;
}

void zkForce_Constant::Evaluate(int) {
    if (physics != nullptr) {
        physics->AddForce(bodyId, ToWorld(physics, bodyId, point), force);
    }
}

void zkForce_Constant::RemovePhysics(const zkPhysics* phys) {
    if (physics == phys) {
        physics = nullptr;
    }
}

// The physics pointer is not written, and Restore leaves it alone: a newly built force does
// nothing until SetPosition supplies one.
void zkForce_Constant::Save(zkSaveGame* savefile) const {
    savefile->WriteVec3(force);
    savefile->WriteInt(bodyId);
    savefile->WriteVec3(point);
}

void zkForce_Constant::Restore(zkRestoreGame* savefile) {
    savefile->ReadVec3(force);
    savefile->ReadInt(bodyId);
    savefile->ReadVec3(point);
}

void zkForce_Drag::Init(zkPhysics* newPhysics, int newBodyId, const zkVec3& newPoint) {
    physics = newPhysics;
    bodyId = newBodyId;
    point = newPoint;
}

void zkForce_Drag::SetDamping(float d) {
    if (d >= 0.0f && d < 1.0f) {
        damping = d;
    }
}

void zkForce_Drag::Evaluate(int) {
    if (physics == nullptr) {
        return;
    }
    // Without a trace model the centre stays zero, so the body's origin stands in for it.
    zkVec3 centerOfMass = vec3Zero;
    const zkClipModel* model = physics->GetClipModel(bodyId);
    if (model != nullptr && model->IsTraceModel()) {
        float mass;
        zkMat3 inertia;
        model->GetMassProperties(1.0f, mass, centerOfMass, inertia);
    }
    const zkVec3 com = ToWorld(physics, bodyId, centerOfMass);
    const zkVec3 p = ToWorld(physics, bodyId, point);
    zkVec3 d1 = dragPosition - com;
    const float l1 = NormalizeKeepZero(d1);
    zkVec3 d2 = p - com;
    const float l2 = NormalizeKeepZero(d2);
    const float dot = d1 * d2;
    // Rounding can take the dot product of two unit vectors just past 1, where acos gives NaN.
    const float radians = dot <= -1.0f ? 3.14159265f : dot >= 1.0f ? 0.0f : std::acos(dot);
    const float degrees = radians * zkMath::RAD2DEG_FLOAT_PI;
    // The two degree factors cancel, leaving radians per frame time, further scaled by the sine in
    // the cross product. A quarter turn gives 1.571 / 0.016, about 98 radians per second.
    physics->SetAngularVelocity(d2.Cross(d1) * (degrees / zkMath::RAD2DEG_FLOAT_PI) / DRAG_FRAME_SECONDS, bodyId);
    // Only the difference in distance from the centre of mass is closed here. With damping 0.5, l1
    // = 20 and l2 = 12, half the old velocity remains and 8 * 0.5 / 0.016 = 250 is added along d1;
    // a negative difference pushes the body back.
    const zkVec3 velocity =
        damping * physics->GetLinearVelocity(bodyId) + d1 * ((l1 - l2) * (1.0f - damping) / DRAG_FRAME_SECONDS);
    physics->SetLinearVelocity(velocity, bodyId);
}

void zkForce_Drag::RemovePhysics(const zkPhysics* phys) {
    if (physics == phys) {
        physics = nullptr;
    }
}
