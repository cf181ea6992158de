// Binding, physics hookup and movement of entities. Interim form: binding
// keeps only the master, joint or body and orientation, and nothing moves
// with the master yet.

#include "baselib/geometry/TraceModel.h"
#include "baselib/math/Angles.h"
#include "game/Entity.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "renderer/RenderWorld.h"

// Builds the entity's default physics from its spawn arguments and passes movement, force, contact
// and impact calls to the physics object currently in use. InitDefaultPhysics fills
// defaultPhysics, while SetPhysics chooses which object the physics pointer names, with
// defaultPhysics as the fallback. Most of the methods here use that pointer without a null check,
// so it must be set before they are called. Bind and Unbind keep the entity's own binding fields
// and the physics object's master in step.
void zkEntity::InitDefaultPhysics(const zkVec3& origin, const zkMat3& axis) {
    zkBounds bounds;
    bool hasBox = false;
    zkVec3 size;
    // Both corners are needed: with just one of the two keys, the box comes from "size" or there
    // is none.
    if (spawnArgs.GetVector("mins", nullptr, bounds.min) && spawnArgs.GetVector("maxs", nullptr, bounds.max)) {
        hasBox = true;
    } else if (spawnArgs.GetVector("size", nullptr, size)) {
        // The box is centred in x and y but stands on the origin: a size of 32 32 72 gives (-16,
        // -16, 0) to (16, 16, 72).
        bounds = zkBounds(zkVec3(-size.x * 0.5f, -size.y * 0.5f, 0.0f), zkVec3(size.x * 0.5f, size.y * 0.5f, size.z));
        hasBox = true;
    }
    defaultPhysics.SetSelf(this);
    // A box inverted on one axis sets no clip model, though origin and axis are still applied.
    // Equal corners pass.
    if (hasBox && bounds.min.x <= bounds.max.x && bounds.min.y <= bounds.max.y && bounds.min.z <= bounds.max.z) {
        zkTraceModel trm;
        trm.SetupBox(bounds);
        defaultPhysics.SetClipModel(new zkClipModel(trm), 1.0f);
    }
    defaultPhysics.SetOrigin(origin);
    defaultPhysics.SetAxis(axis);
}

// Null selects defaultPhysics. Contacts are cleared before the switch, while the pointer still
// names the old object, which is not deleted here.
void zkEntity::SetPhysics(zkPhysics* phys) {
    if (physics != nullptr) {
        physics->ClearContacts();
    }
    physics = phys != nullptr ? phys : &defaultPhysics;
    physics->SetSelf(this);
}

void zkEntity::SetOrigin(const zkVec3& origin) {
    GetPhysics()->SetOrigin(origin);
}

void zkEntity::SetAxis(const zkMat3& axis) {
    GetPhysics()->SetAxis(axis);
}

// Without a master the outputs become zero and identity, so they are usable even when the result
// is false. A bound joint or body does not affect the result.
bool zkEntity::GetMasterTransform(zkVec3& masterOrigin, zkMat3& masterAxis) const {
    if (bindMaster == nullptr) {
        masterOrigin = vec3Zero;
        masterAxis = mat3Identity;
        return false;
    }
    masterOrigin = bindMaster->GetPhysics()->GetOrigin();
    masterAxis = bindMaster->GetPhysics()->GetAxis();
    return true;
}

bool zkEntity::GetMasterPosition(zkVec3& masterOrigin, zkMat3& masterAxis) const {
    return GetMasterTransform(masterOrigin, masterAxis);
}

void zkEntity::Bind(zkEntity* master, bool orientated) {
    // Must run before the new values are stored: it detaches the old master using the old
    // orientation flag and old master pointer.
    Unbind();
    bindMaster = master;
    bindJoint = -1;
    bindBody = -1;
    entityFlags.bindOriented = orientated;
    physics->SetMaster(master, orientated);
    BecomeActive(THINK_PHYSICS);
}

void zkEntity::BindToJoint(zkEntity* master, int joint) {
    Bind(master, true);
    // Stored after Bind, which resets the joint to -1.
    bindJoint = joint;
}

void zkEntity::Unbind() {
    if (bindMaster != nullptr) {
        physics->SetMaster(nullptr, entityFlags.bindOriented);
    }
    bindMaster = nullptr;
    bindJoint = -1;
    bindBody = -1;
}

void zkEntity::RemoveBinds() {}

void zkEntity::QuitTeam() {}

bool zkEntity::PhysicsTeamInPVS(pvsHandle_t pvsHandle) const {
    if (gameRenderWorld == nullptr) {
        return false;
    }
    int areas[MAX_PVS_AREAS];
    // The areas touched by the physics bounds, at most MAX_PVS_AREAS of them, are what the PVS
    // test looks at.
    const int count = RenderWorldBoundsInAreas(gameRenderWorld, physics->GetAbsBounds(), areas, MAX_PVS_AREAS);
    return gameLocal.pvs.InCurrentPVS(pvsHandle, areas, count);
}

bool zkEntity::RunPhysics() { return false; }

void zkEntity::UpdateFromPhysics(bool moveBack) {
    (void)moveBack;
    UpdateVisuals();
}

const zkMat3& zkEntity::GetAxis(int id) const { return physics->GetAxis(id); }

const zkVec3& zkEntity::GetOrigin(int id) const { return physics->GetOrigin(id); }

const zkVec3& zkEntity::GetViewOrigin() { return physics->GetOrigin(0); }

void zkEntity::SetGravity(const zkVec3& newGravity) { physics->SetGravity(newGravity); }

const zkVec3& zkEntity::GetGravity() const { return physics->GetGravity(); }

void zkEntity::ResetGravity() {}

bool zkEntity::AllowCollision(const traceResult_t& trace) {
    (void)trace;
    return true;
}

void zkEntity::GetAimPosition(zkVec3& out) { out = physics->GetOrigin(0); }

bool zkEntity::CheckPortalClip(const zkClipModel* mdl, int contentMask) {
    (void)mdl;
    (void)contentMask;
    return false;
}

void zkEntity::CollideWithPortalClip(const zkClipModel* mdl) { (void)mdl; }

void zkEntity::BlockedByMover(zkEntity* mover) { blockedBy = mover; }

bool zkEntity::Collide(const traceResult_t& trace, const zkVec3& velocity) {
    (void)trace;
    (void)velocity;
    return false;
}

void zkEntity::GetImpactInfo(zkEntity* ent, int id, const zkVec3& point, impactInfo_t* info) {
    (void)ent;
    physics->GetImpactInfo(id, point, info);
}

void zkEntity::ApplyImpulse(zkEntity* ent, int id, const zkVec3& point, const zkVec3& impulse) {
    (void)ent;
    physics->ApplyImpulse(id, point, impulse);
}

void zkEntity::AddForce(zkEntity* ent, int id, const zkVec3& point, const zkVec3& force) {
    (void)ent;
    physics->AddForce(id, point, force);
}

void zkEntity::ActivatePhysics(zkEntity* activator) {
    (void)activator;
    physics->Activate();
}

// Both the entity's own flag and its physics object must report rest.
bool zkEntity::IsAtRest() const { return atRest && physics->IsAtRest(); }

int zkEntity::GetRestStartTime() const { return physics->GetRestStartTime(); }

void zkEntity::AddContactEntity(zkEntity* ent) { physics->AddContactEntity(ent); }

void zkEntity::RemoveContactEntity(zkEntity* ent) { physics->RemoveContactEntity(ent); }

void zkEntity::Teleport(const zkVec3& origin, const zkAngles& angles, zkEntity* destination) {
    (void)destination;
    physics->SetOrigin(origin);
    physics->SetAxis(angles.ToMat3());
}
