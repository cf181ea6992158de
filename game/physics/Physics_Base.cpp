/*
 * Holds the state and default answers shared by the physics classes built on it: the owning
 * entity, clip mask, gravity and contact lists. AddGroundContacts fills the contact list from the
 * clip world, and the ground queries scan that list and judge each normal against gravityNormal,
 * so they know only the contacts gathered so far. Bounds and clip tests give empty results here,
 * and contact upkeep is handed to helper functions. Save and Restore carry the shared state in one
 * fixed order.
 */
#include "game/physics/Physics_Base.h"

#include <algorithm>
#include <cmath>

#include "baselib/math/Vector.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/clip/ContactLists.h"
#include "game/physics/forces/Force.h"
#include "game/entity/Entity.h"

ZK_CLASS_DECLARATION(zkPhysics, zkPhysics_Base)
ZK_END_CLASS

namespace {

// Velocity drawing: below these nothing is drawn; long arrows are cut to the cap.
constexpr float MIN_DRAWN_SPEED_SQR = 0.01f;
// The square of MAX_ARROW_LENGTH; the two must change together.
constexpr float MAX_ARROW_LENGTH_SQR = 100.0f;
constexpr float MAX_ARROW_LENGTH = 10.0f;
constexpr float MIN_DRAWN_ANGLE = 0.1f;
constexpr float MIN_ARC = 60.0f;
constexpr float MAX_ARC = 360.0f;
constexpr float ARC_STEP = 20.0f;
constexpr float ARC_ARM = 4.0f;
constexpr float ARM_PARALLEL = 0.99f;
constexpr int ARROW_SIZE = 1;
constexpr int ARC_LINE_LIFETIME = 1;

// Turns an offset about the zero point, so callers add the body's origin to the result.
zkVec3 RotateAbout(const zkVec3& point, const zkVec3& dir, float degrees) {
    const zkRotation rotation(vec3Zero, dir, degrees);
    return point * rotation.ToMat3();
}
}  // namespace

zkPhysics_Base::zkPhysics_Base() {
    contacts.SetGranularity(LIST_GROWTH);
    contactEntities.SetGranularity(LIST_GROWTH);
    // Virtual dispatch stops at this class during construction, so a derived override of
    // SetGravity does not run here.
    SetGravity(gameLocal.GetGravity());
}

zkPhysics_Base::~zkPhysics_Base() {
    // The entity may already hold another physics object, so its pointer is cleared only when it
    // still names this one.
    if (self != nullptr && self->GetPhysics() == this) {
        self->SetPhysics(nullptr);
    }
    zkForce::RemovePhysicsFromAll(this);
    zkPhysics_Base::ClearContacts();
}

const zkBounds& zkPhysics_Base::GetBounds(int) const {
    static const zkBounds none(vec3Zero, vec3Zero);
    return none;
}

// The qualified call bypasses overrides, so a class with real bounds must override this method as
// well as GetBounds.
const zkBounds& zkPhysics_Base::GetAbsBounds(int bodyId) const { return zkPhysics_Base::GetBounds(bodyId); }

void zkPhysics_Base::SetGravity(const zkVec3& newGravity) {
    gravityVector = newGravity;
    // The unit direction is kept in step with the vector: gravity (0, 0, -800) gives (0, 0, -1).
    gravityNormal = newGravity;
    gravityNormal.Normalize();
}

void zkPhysics_Base::ClipTranslation(traceResult_t& results, const zkVec3&, const zkClipModel*) const {
    results = traceResult_t{};
}

void zkPhysics_Base::ClipRotation(traceResult_t& results, const zkRotation&, const zkClipModel*) const {
    results = traceResult_t{};
}

void zkPhysics_Base::ClearContacts() { ClearContactList(contacts, self); }

void zkPhysics_Base::AddContactEntity(zkEntity* e) { AddContactEntityHandle(contactEntities, e); }

void zkPhysics_Base::RemoveContactEntity(zkEntity* e) { RemoveContactEntityHandle(contactEntities, e); }

void zkPhysics_Base::ActivateContactEntities() { ActivateContactEntityHandles(contactEntities, self); }

void zkPhysics_Base::AddContactEntitiesForContacts() { RegisterWithContactEntities(contacts, self); }

void zkPhysics_Base::AddGroundContacts(const zkClipModel* clipModel) {
    contactPoint_t found[MAX_GROUND_CONTACTS];
    // Only the linear half is set, so the search runs along gravity without rotation.
    const zkVec6 dir(gravityNormal.x, gravityNormal.y, gravityNormal.z, 0.0f, 0.0f, 0.0f);
    const int count = gameLocal.clip.Contacts(found, MAX_GROUND_CONTACTS, clipModel->GetOrigin(), dir,
                                              GROUND_CONTACT_DEPTH, clipModel, clipModel->GetAxis(), clipMask, self);
    // Adds to what is already listed; a caller wanting only fresh contacts clears the list first.
    AppendContacts(contacts, found, count);
}

bool zkPhysics_Base::IsGroundContact(const contactPoint_t& contact) const {
    // With gravityNormal (0, 0, -1), a floor normal (0, 0, 1) gives 1 and counts, while a vertical
    // wall gives 0 and does not. A slope facing upward counts however steep it is.
    return -gravityNormal * contact.normal > 0.0f;
}

bool zkPhysics_Base::HasGroundContacts() const {
    for (int i = 0; i < contacts.Num(); i++) {
        if (IsGroundContact(contacts[i])) {
            return true;
        }
    }
    return false;
}

bool zkPhysics_Base::IsGroundEntity(int entityNum) const {
    for (int i = 0; i < contacts.Num(); i++) {
        if (contacts[i].entityNum == entityNum && IsGroundContact(contacts[i])) {
            return true;
        }
    }
    return false;
}

bool zkPhysics_Base::IsGroundClipModel(int entityNum, int bodyId) const {
    for (int i = 0; i < contacts.Num(); i++) {
        if (contacts[i].entityNum == entityNum && contacts[i].contactId == bodyId && IsGroundContact(contacts[i])) {
            return true;
        }
    }
    return false;
}

zkVec3 zkPhysics_Base::GetContactNormal() const {
    zkVec3 normal = vec3Zero;
    for (int i = 0; i < contacts.Num(); i++) {
        normal += contacts[i].normal;
    }
    // Normals (0, 0, 1) and (1, 0, 0) sum to (1, 0, 1), which becomes about (0.707, 0, 0.707).
    normal.Normalize();
    return normal;
}

bool zkPhysics_Base::IsOutsideWorld() const {
    const zkBounds& bounds = GetAbsBounds(-1);
    const zkBounds& world = gameLocal.clip.GetWorldBounds();
    for (int i = 0; i < 3; i++) {
        // One axis is enough, but the whole box must lie beyond the margin on it; a box that
        // straddles the margin is still inside.
        if (world.min[i] - WORLD_ESCAPE_MARGIN > bounds.max[i] || world.max[i] + WORLD_ESCAPE_MARGIN < bounds.min[i]) {
            return true;
        }
    }
    return false;
}

void zkPhysics_Base::DrawVelocity(int bodyId, float linearScale, float angularScale) const {
    const zkVec3 origin = GetOrigin(bodyId);
    zkVec3 linear = GetLinearVelocity(bodyId) * linearScale;
    if (linear.LengthSqr() > MIN_DRAWN_SPEED_SQR) {
        if (linear.LengthSqr() > MAX_ARROW_LENGTH_SQR) {
            linear.Normalize();
            linear *= MAX_ARROW_LENGTH;
        }
        RenderWorldDebugArrow(gameRenderWorld, DEBUG_RED, origin, origin + linear, ARROW_SIZE, 0);
    }

    zkVec3 dir = GetAngularVelocity(bodyId);
    // Normalize leaves dir as the unit spin axis and returns its former length, which sets the arc
    // in degrees.
    float arc = dir.Normalize() * angularScale;
    // Written as a negation so that a NaN arc returns too.
    if (!(arc > MIN_DRAWN_ANGLE)) {
        return;
    }
    arc = std::clamp(arc, MIN_ARC, MAX_ARC);

    const zkMat3& axis = GetAxis(bodyId);
    // The arm needs a direction clearly off the spin axis, so axis[0] replaces axis[2] when that
    // is nearly parallel to it.
    zkVec3 arm = std::fabs(dir * axis[2]) > ARM_PARALLEL ? axis[0] : axis[2];
    // Removes the part along the spin axis, leaving the arm perpendicular to it.
    arm -= dir * (arm * dir);
    arm.Normalize();
    arm *= ARC_ARM;

    zkVec3 start = origin + arm;
    // An arc of 60 draws lines to 20 and 40 degrees, and the arrow below covers the rest to 60.
    for (float b = ARC_STEP; b < arc; b += ARC_STEP) {
        const zkVec3 end = origin + RotateAbout(arm, dir, -b);
        RenderWorldDebugLine(gameRenderWorld, DEBUG_BLUE, start, end, ARC_LINE_LIFETIME, false);
        start = end;
    }
    RenderWorldDebugArrow(gameRenderWorld, DEBUG_BLUE, start, origin + RotateAbout(arm, dir, -arc), ARROW_SIZE, 0);
}

void zkPhysics_Base::Save(zkSaveGame* savefile) const {
    savefile->WriteObject(self);
    savefile->WriteInt(clipMask);
    savefile->WriteVec3(gravityVector);
    savefile->WriteVec3(gravityNormal);
    SaveContactLists(savefile, contacts, contactEntities);
}

void zkPhysics_Base::Restore(zkRestoreGame* savefile) {
    // Reads follow the order of the writes in Save; a change to one needs the same change in the
    // other.
    RestoreSelf(savefile, self);
    savefile->ReadInt(clipMask);
    savefile->ReadVec3(gravityVector);
    savefile->ReadVec3(gravityNormal);
    RestoreContactLists(savefile, contacts, contactEntities);
}
