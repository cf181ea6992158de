/*
 * Supplies what character bodies share apart from motion: a single clip model that holds the
 * actor's placement, its alignment to gravity, conversion to and from a bind master's frame, and
 * the list of touched entities. ReorientToUpVector is the main path: it finds an axis and angle,
 * lets RotateOutOfWorld work the shape round, tests the result, and falls back to SettleOnGround
 * if the shape does not fit. For a bound body AttachToMaster has to run before the first
 * FollowMasterStep, because each step measures the master's turn from the yaw stored by the one
 * before.
 */
#include "game/physics/actor/Physics_Actor.h"

#include <cassert>
#include <cmath>

#include "baselib/math/Math.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/Clip.h"
#include "game/entity/Entity.h"

ZK_CLASS_DECLARATION(zkPhysics_Base, zkPhysics_Actor)
ZK_END_CLASS

namespace {
// Squared length, so a projected forward shorter than about 0.032 counts as lost, which means
// within about 1.8 degrees of up or down.
constexpr float MIN_PROJECTED_AXIS_SQR = 0.001f;
// For unit vectors the cross product's length is the sine of the angle, so this covers ups within
// about 1.8 degrees of parallel or opposite.
constexpr float PARALLEL_AXIS_SQR = 0.001f;
// The ground must face the new up at least this much for a stuck turn to settle on it.
constexpr float SETTLE_GROUND_COSINE = 0.8f;
constexpr float SETTLE_LIFT = 1.0f;
constexpr float SETTLE_DROP = 16.0f;
constexpr float PROBE_MARGIN = 10.0f;

bool IsFree(const traceResult_t& trace) { return trace.fraction >= 1.0f; }
}  // namespace

float zkPhysics_Actor::AngleBetweenUps(const zkVec3& oldUp, const zkVec3& newUp) {
    const float cosine = oldUp * newUp;
    // Rounding can carry the dot product of unit vectors just past 1 or -1, where acos gives NaN;
    // the ends are therefore answered directly, as 180 and 0 degrees.
    if (cosine <= -1.0f) {
        return zkMath::PI * zkMath::RAD2DEG_FLOAT_PI;
    }
    if (cosine >= 1.0f) {
        return 0.0f;
    }
    return std::acos(cosine) * zkMath::RAD2DEG_FLOAT_PI;
}

zkVec3 VelocityOverStep(const zkVec3& displacement, float seconds) {
    if (seconds == 0.0f) {
        return vec3Zero;
    }
    return displacement * (1.0f / seconds);
}

// Gives clipModelAxis its first value, as the field has no initializer; with no clip model yet,
// nothing is linked.
zkPhysics_Actor::zkPhysics_Actor() { SetClipModelAxis(); }

// The actor owns its clip model. Copying is deleted in the class, since two copies would free the
// same model.
zkPhysics_Actor::~zkPhysics_Actor() { delete clipModel; }

void zkPhysics_Actor::AssertClipModel() const {
    assert(clipModel != nullptr && "zkPhysics_Actor used before its clip model was set");
}

// Takes over the new model. The old one is freed unless it is the same object or freeOld is false,
// in which case the caller must keep track of it. The density is ignored, so the mass stays what
// SetMass made it.
void zkPhysics_Actor::SetClipModel(zkClipModel* model, float, int, bool freeOld) {
    if (clipModel != nullptr && clipModel != model && freeOld) {
        delete clipModel;
    }
    clipModel = model;
    AssertClipModel();
    clipModel->Link(gameLocal.clip, self, 0, clipModel->GetOrigin(), clipModelAxis);
}

void zkPhysics_Actor::SetMass(float newMass, int) {
    mass = newMass;
    // Both fields must change together: a mass of 200 gives 0.005. The mass must not be zero.
    invMass = 1.0f / newMass;
}

void zkPhysics_Actor::SetContents(int contents, int) {
    AssertClipModel();
    clipModel->SetContents(contents);
    clipModel->UpdateDynamicContents();
}

int zkPhysics_Actor::GetContents(int) const {
    AssertClipModel();
    return clipModel->GetContents();
}

const zkBounds& zkPhysics_Actor::GetBounds(int) const {
    AssertClipModel();
    return clipModel->GetBounds();
}

const zkBounds& zkPhysics_Actor::GetAbsBounds(int) const {
    AssertClipModel();
    return clipModel->GetAbsBounds();
}

const zkVec3& zkPhysics_Actor::GetOrigin(int) const {
    AssertClipModel();
    return clipModel->GetOrigin();
}

const zkMat3& zkPhysics_Actor::GetAxis(int) const {
    AssertClipModel();
    return clipModel->GetAxis();
}

void zkPhysics_Actor::SetGravity(const zkVec3& newGravity) {
    if (newGravity == gravityVector) {
        return;
    }
    zkPhysics_Base::SetGravity(newGravity);
}

void zkPhysics_Actor::SweepClipModel(traceResult_t& results, const zkVec3& start, const zkVec3& end,
                                     const zkMat3& axis) const {
    gameLocal.clip.Translation(results, start, end, clipModel, axis, clipMask, self);
}

// With a model given, the sweep tests against that model alone at its own placement; with null it
// goes through the whole clip world.
void zkPhysics_Actor::ClipTranslation(traceResult_t& results, const zkVec3& translation,
                                      const zkClipModel* model) const {
    AssertClipModel();
    const zkVec3& start = clipModel->GetOrigin();
    if (model != nullptr) {
        gameLocal.clip.TranslationModel(results, start, start + translation, clipModel, clipModel->GetAxis(),
                                        clipMask, model->Handle(), model->GetOrigin(), model->GetAxis());
    } else {
        SweepClipModel(results, start, start + translation, clipModel->GetAxis());
    }
}

void zkPhysics_Actor::ClipRotation(traceResult_t& results, const zkRotation& rotation,
                                   const zkClipModel* model) const {
    AssertClipModel();
    const zkVec3& start = clipModel->GetOrigin();
    if (model != nullptr) {
        gameLocal.clip.RotationModel(results, start, rotation, clipModel, clipModel->GetAxis(), clipMask,
                                     model->Handle(), model->GetOrigin(), model->GetAxis());
    } else {
        gameLocal.clip.Rotation(results, start, rotation, clipModel, clipModel->GetAxis(), clipMask, self);
    }
}

// The mask of -1 has every bit set, so contents outside clipMask are reported as well, unlike in
// the sweeps.
int zkPhysics_Actor::ClipContents(const zkClipModel* model) const {
    AssertClipModel();
    if (model != nullptr) {
        return gameLocal.clip.ContentsModel(clipModel->GetOrigin(), clipModel, clipModel->GetAxis(), -1,
                                            model->Handle(), model->GetOrigin(), model->GetAxis());
    }
    return gameLocal.clip.Contents(clipModel->GetOrigin(), clipModel, clipModel->GetAxis(), -1, nullptr);
}

void zkPhysics_Actor::DisableClip() {
    AssertClipModel();
    clipModel->Disable();
}

void zkPhysics_Actor::EnableClip() {
    AssertClipModel();
    clipModel->Enable();
}

void zkPhysics_Actor::UnlinkClip() {
    AssertClipModel();
    clipModel->Unlink();
}

// Links again at the placement the model already holds; it does not move the actor.
void zkPhysics_Actor::LinkClip() {
    AssertClipModel();
    clipModel->Link(gameLocal.clip, self, 0, clipModel->GetOrigin(), clipModel->GetAxis());
}

bool zkPhysics_Actor::EvaluateContacts() {
    AssertClipModel();
    // Old contacts go first, and contact entities are added last because they are derived from the
    // new contacts.
    ClearContacts();
    AddGroundContacts(clipModel);
    AddContactEntitiesForContacts();
    return contacts.Num() != 0;
}

const zkMaterial* zkPhysics_Actor::GetGroundMaterial() const {
    // The ground trace outlives the contacts, so its material is used only while there are ground
    // contacts.
    return HasGroundContacts() ? groundTrace.c.material : nullptr;
}

// Changes the orientation at once, without testing whether the turned shape fits;
// ReorientToUpVector is the way that tests.
void zkPhysics_Actor::SetClipModelAxis() {
    // Plain downward gravity, or none, resets to the world axes and drops the earlier forward
    // direction.
    if (gravityNormal.z == -1.0f || gravityNormal == vec3Zero) {
        clipModelAxis.Identity();
    } else {
        const zkVec3 up = -gravityNormal;
        const zkVec3 oldX = clipModelAxis[0];
        // Removes the part of forward that lies along up. Forward (1, 0, 0) with up (0.6, 0, 0.8)
        // leaves (0.64, 0, -0.48), normalized to (0.8, 0, -0.6).
        zkVec3 newX = oldX - up * (oldX * up);
        if (newX.LengthSqr() < MIN_PROJECTED_AXIS_SQR) {
            gameLocal.Warning("zkPhysics_Actor::SetClipModelAxis invalid newx");
            // Forward is nearly parallel to the new up, so the old up axis supplies the direction.
            // If up becomes the old forward, the new forward is the old down, as when the shape
            // pitches over.
            newX = up * oldX > 0.0f ? -clipModelAxis[2] : clipModelAxis[2];
        }
        newX.Normalize();
        clipModelAxis[0] = newX;
        clipModelAxis[2] = up;
        // Up cross forward, in this order, keeps the axes right-handed.
        clipModelAxis[1] = up.Cross(newX);
    }
    if (clipModel != nullptr) {
        clipModel->Link(gameLocal.clip, self, 0, clipModel->GetOrigin(), clipModelAxis);
    }
}

int zkPhysics_Actor::GetTouchEntity(int index) const {
    if (index < 0 || index >= numTouch) {
        return NO_ENTITY_NUMBER;
    }
    return touchEntities[index];
}

void zkPhysics_Actor::AddTouchEntities(const int* entityNumbers, int count) {
    for (int i = 0; i < count; i++) {
        const int number = entityNumbers[i];
        // Only the world's number is filtered here. Once the list is full, further entities are
        // dropped and the earlier ones stay.
        if (number == WORLD_ENTITY_NUMBER || numTouch >= MAX_TOUCH_ENTITIES) {
            continue;
        }
        bool present = false;
        for (int j = 0; j < numTouch && !present; j++) {
            present = touchEntities[j] == number;
        }
        if (!present) {
            touchEntities[numTouch++] = number;
        }
    }
}

zkEntity* zkPhysics_Actor::GetStandEntity() const { return gameLocal.EntityForHandle(groundEntityHandle); }

zkVec3 zkPhysics_Actor::MasterToWorld(const zkVec3& localPoint) const {
    if (masterEntity == nullptr) {
        return localPoint;
    }
    zkVec3 masterOrigin;
    zkMat3 masterAxis;
    self->GetMasterTransform(masterOrigin, masterAxis);
    // Rows of the axis are the master's directions: with the master at (100, 0, 0) and yaw 90, the
    // local point (10, 0, 0) becomes (100, 10, 0).
    return masterOrigin + localPoint * masterAxis;
}

zkVec3 zkPhysics_Actor::WorldToMaster(const zkVec3& point) const {
    if (masterEntity == nullptr) {
        return point;
    }
    zkVec3 masterOrigin;
    zkMat3 masterAxis;
    self->GetMasterTransform(masterOrigin, masterAxis);
    // The transpose of a rotation is its inverse, which makes this the exact reverse of
    // MasterToWorld.
    return (point - masterOrigin) * masterAxis.Transpose();
}

zkMat3 zkPhysics_Actor::AttachToMaster(zkEntity* master, const zkVec3& origin, zkVec3& localOrigin) {
    zkVec3 masterOrigin;
    zkMat3 masterAxis;
    // The transform is asked of the owner, not of the master argument, so the owner must already
    // be bound when this is called.
    self->GetMasterTransform(masterOrigin, masterAxis);
    localOrigin = (origin - masterOrigin) * masterAxis.Transpose();
    masterEntity = master;
    // Without this starting yaw, the first step would report the master's whole yaw as a turn.
    masterYaw = masterAxis[0].ToYaw();
    return masterAxis;
}

zkMat3 zkPhysics_Actor::FollowMasterStep(const zkVec3& localOrigin, float seconds, zkVec3& origin, zkVec3& velocity) {
    // The origin is overwritten below, and the velocity needs the distance from the old one.
    const zkVec3 oldOrigin = origin;
    zkVec3 masterOrigin;
    zkMat3 masterAxis;
    self->GetMasterTransform(masterOrigin, masterAxis);
    origin = masterOrigin + localOrigin * masterAxis;
    velocity = VelocityOverStep(origin - oldOrigin, seconds);
    const float newYaw = masterAxis[0].ToYaw();
    // A master going from yaw 30 to 35 gives 5; the new yaw then becomes the base for the next
    // step.
    masterDeltaYaw = newYaw - masterYaw;
    masterYaw = newYaw;
    return masterAxis;
}

zkVec3 zkPhysics_Actor::ComputeReorientAxis(const zkVec3& oldUp, const zkVec3& newUp, const zkVec3& probeOrigin) {
    // Swapping the operands would flip the axis, and the same angle would then turn the shape the
    // other way.
    zkVec3 axis = newUp.Cross(oldUp);
    // Nearly parallel or opposite ups define no usable axis, so one is chosen by looking for room
    // around the probe.
    if (axis.LengthSqr() <= PARALLEL_AXIS_SQR) {
        const zkMat3& ownerAxis = self->GetAxis();
        reorientProbeDirs[0] = ownerAxis[0];
        reorientProbeDirs[1] = -ownerAxis[0];
        reorientProbeDirs[2] = ownerAxis[1];
        reorientProbeDirs[3] = -ownerAxis[1];
        // Half the box width plus the margin: a width of 32 probes 26 units out.
        const float reach = pm_bboxwidth.GetFloat() * 0.5f + PROBE_MARGIN;
        for (const zkVec3& dir : reorientProbeDirs) {
            traceResult_t trace;
            gameLocal.clip.Translation(trace, probeOrigin, probeOrigin + dir * reach, nullptr, mat3Identity,
                                       clipMask, self);
            // The first clear direction wins, so the order forward, back, and then the two sides
            // is a preference. If all four are blocked, the cross product is kept.
            if (trace.fraction == 1.0f) {
                axis = dir;
                break;
            }
        }
    }
    // A zero axis has no direction to normalize; it is returned as it is.
    if (axis != vec3Zero) {
        axis.Normalize();
    }
    return axis;
}

// Both rotation and axis are changed: the axis ends at the orientation reached, and the angle
// shrinks to what is left. A 90 degree turn stopped after a third goes on with 60. Running out of
// tries leaves a partial turn, so the caller must test the result.
zkVec3 zkPhysics_Actor::RotateOutOfWorld(zkRotation& rotation, const zkVec3& origin, zkMat3& axis,
                                         int maxTries) const {
    const float pushDistance = p_iterRotMoveTransDist.GetFloat();
    zkVec3 start = origin;
    zkVec3 normalSum = vec3Zero;
    int pushes = 0;
    for (int attempt = 0; attempt < maxTries; attempt++) {
        // The start shifts with every push, so the pivot has to follow it.
        rotation.SetOrigin(start);
        traceResult_t turn;
        gameLocal.clip.Rotation(turn, start, rotation, clipModel, axis, clipMask, self);
        axis = turn.endAxis;
        if (turn.fraction >= 1.0f) {
            break;
        }
        // The next try turns on from where this one stopped, not by the whole angle again.
        rotation.SetAngle(rotation.GetAngle() * (1.0f - turn.fraction));
        traceResult_t step;
        // The push is itself a sweep, so it stops at an obstacle on the other side instead of
        // entering it.
        SweepClipModel(step, start, start + turn.c.normal * pushDistance, axis);
        start = step.endpos;
        normalSum += turn.c.normal;
        pushes++;
    }
    // Takes back one push distance, however many pushes were made, so the shape ends nearer to
    // what blocked it. This too is a sweep and stops at contact.
    if (pushes > 0) {
        zkVec3 average = normalSum * (1.0f / static_cast<float>(pushes));
        average.Normalize();
        traceResult_t back;
        SweepClipModel(back, start, start - average * pushDistance, axis);
        start = back.endpos;
    }
    return start;
}

bool zkPhysics_Actor::ReorientToUpVector(const zkVec3& oldUp, const zkVec3& newUp, const zkVec3& origin,
                                         const zkVec3& pivot, int maxTries) {
    // A zero new up means no gravity, hence nothing to align to.
    if (newUp.Compare(vec3Zero, UP_EPSILON) || newUp.Compare(oldUp, UP_EPSILON)) {
        return false;
    }
    const zkVec3 rotationAxis = ComputeReorientAxis(oldUp, newUp, origin);
    zkRotation rotation(origin, rotationAxis, AngleBetweenUps(oldUp, newUp));
    // A working copy: the clip model keeps its old orientation until a placement has been
    // accepted.
    zkMat3 axis = GetAxis();
    const zkVec3 start = RotateOutOfWorld(rotation, origin, axis, maxTries);

    traceResult_t test;
    // Start and end are equal, so this only tests whether the turned shape fits there.
    SweepClipModel(test, start, start, axis);
    if (IsFree(test)) {
        SetOrigin(start);
        SetAxis(axis);
        return true;
    }
    // A cosine of 0.8 allows about 37 degrees between the ground normal and the new up. The
    // absolute value also accepts a normal pointing the opposite way.
    if (groundTrace.fraction < 1.0f && std::fabs(groundTrace.c.normal * newUp) > SETTLE_GROUND_COSINE) {
        SettleOnGround(newUp, pivot);
    }
    // Also true when the fallback was not tried or found no room, so true does not prove that the
    // shape was turned.
    return true;
}

void zkPhysics_Actor::SettleOnGround(const zkVec3& newUp, const zkVec3& pivot) {
    const zkVec3 groundNormal = groundTrace.c.normal;
    const zkBounds& bounds = GetBounds();
    // Lifts the start off the pivot by the box's depth below its origin plus one unit: a minimum
    // of -4 gives 5.
    const zkVec3 start = pivot + groundNormal * (std::fabs(bounds.min.z) + SETTLE_LIFT);
    zkMat3 axis;
    // A direction perpendicular to the new up, built from that up alone, so the previous heading
    // is lost here.
    axis[0] = newUp.ToMat3()[2];
    axis[2] = newUp;
    axis[1] = newUp.Cross(axis[0]);

    traceResult_t test;
    SweepClipModel(test, start, start, axis);
    if (!IsFree(test)) {
        // No room even here: the actor keeps its old placement.
        return;
    }
    traceResult_t drop;
    // Drops back towards the ground by the box's height above its origin plus 16, so a maximum of
    // 72 sweeps up to 88 units. The end is used even if nothing was hit.
    SweepClipModel(drop, start, start - groundNormal * (std::fabs(bounds.max.z) + SETTLE_DROP), axis);
    SetOrigin(drop.endpos);
    SetAxis(drop.endAxis);
}

void zkPhysics_Actor::Save(zkSaveGame* savefile) const {
    savefile->WriteClipModel(clipModel);
    savefile->WriteMat3(clipModelAxis);
    savefile->WriteFloat(mass);
    savefile->WriteFloat(invMass);
    savefile->WriteObject(masterEntity);
    savefile->WriteFloat(masterYaw);
    savefile->WriteFloat(masterDeltaYaw);
    savefile->WriteInt(groundEntityHandle);
    savefile->WriteTrace(groundTrace);
    savefile->WriteInt(numTouch);
    // Writes the whole array and not just the first numTouch entries, so the record has a fixed
    // size.
    for (int number : touchEntities) {
        savefile->WriteInt(number);
    }
    savefile->WriteBool(wasOnGround);
    for (const zkVec3& dir : reorientProbeDirs) {
        savefile->WriteVec3(dir);
    }
}

void zkPhysics_Actor::Restore(zkRestoreGame* savefile) {
    // The read below replaces the pointer, so the model owned until now would leak without this.
    delete clipModel;
    savefile->ReadClipModel(clipModel);
    RefuseForeignClipModel(savefile, clipModel, self);
    savefile->ReadMat3(clipModelAxis);
    savefile->ReadFloat(mass);
    savefile->ReadFloat(invMass);
    savefile->ReadObject(masterEntity);
    savefile->ReadFloat(masterYaw);
    savefile->ReadFloat(masterDeltaYaw);
    savefile->ReadInt(groundEntityHandle);
    savefile->ReadTrace(groundTrace);
    savefile->ReadInt(numTouch);
    // The count indexes the fixed array: a damaged save must not reach past it.
    if (numTouch < 0 || numTouch > MAX_TOUCH_ENTITIES) {
        savefile->Error("zkPhysics_Actor::Restore: touch count %d is not within 0..%d", numTouch, MAX_TOUCH_ENTITIES);
    }
    // Reads all slots whatever the count, matching Save; stopping at numTouch would misalign every
    // later field.
    for (int& number : touchEntities) {
        savefile->ReadInt(number);
    }
    savefile->ReadBool(wasOnGround);
    for (zkVec3& dir : reorientProbeDirs) {
        savefile->ReadVec3(dir);
    }
}
