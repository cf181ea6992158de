/*
 * Keeps the motion state of a mover and everything around it: setters that start a motion,
 * conversion between world and master frame, trial-move copies, network snapshots and save games.
 * Each motion setter rewrites records in `current` and wakes the object, while the pose setters
 * also move the clip model so that collision agrees with the stored pose. World pose, local pose
 * and motion records describe one placement and have to be changed together. Snapshots and saves
 * are plain value sequences without names, so each reader must take the values in exactly the
 * order of its writer.
 */
#include "game/physics/Physics_Parametric.h"

#include <cstring>

#include "baselib/extras/BitPacking.h"
#include "baselib/math/Math.h"
#include "baselib/math/Rotation.h"
#include "baselib/message/BitMsgDelta.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/net/NetworkState.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/Physics_Static.h"
#include "renderer/material/Material.h"
#include "game/entity/Entity.h"

ZK_CLASS_DECLARATION(zkPhysics_Base, zkPhysics_Parametric)
ZK_END_CLASS

namespace {

// Writer and reader share this width, so an extrapolation type has to fit in 0 to 255.
constexpr int TYPE_BITS = 8;
// A new path distance record: a 2 ms motion over nothing.
constexpr float IDLE_PATH_RAMP = 1.0f;
// Equals the two ramps together, 1 + 1, which leaves no stretch of constant speed between them.
constexpr float IDLE_PATH_DURATION = 2.0f;

// Copies the curve if it is a T, else returns null. dynamic_cast also accepts classes derived from
// T, and make_shared<T> would then copy just the T part, so callers must try the more derived kind
// first.
template <class T>
std::shared_ptr<zkPathCurve> CopyAs(const zkPathCurve* path) {
    const T* kind = dynamic_cast<const T*>(path);
    return kind != nullptr ? std::make_shared<T>(*kind) : nullptr;
}

// Float fields of a snapshot, each delta coded against a base.
void WriteDeltaFloat(zkBitMsgDelta& msg, float base, float value) {
    // The bit patterns are coded rather than the numbers, so the value is not rounded on its way.
    msg.WriteDeltaBits(FloatBits(base), FloatBits(value), WORD_BITS);
}
// The base must be bit for bit the one the writer used, or the decoded value is a different
// number. The limit is handed on to SnapshotFloat, with a separate one for times.
float ReadDeltaFloat(zkBitMsgDelta& msg, float base, float limit = MAX_SNAPSHOT_FLOAT) {
    return SnapshotFloat(msg.ReadDeltaBits(FloatBits(base), WORD_BITS), limit);
}
float ReadDeltaTime(zkBitMsgDelta& msg) { return ReadDeltaFloat(msg, 0.0f, MAX_SNAPSHOT_TIME); }

// Works for vectors and angles alike, as both are indexed 0 to 2. Each component is coded against
// zero, so the reader needs no earlier state.
template <class T>
void WriteDeltaTriple(zkBitMsgDelta& msg, const T& value) {
    for (int i = 0; i < 3; i++) {
        WriteDeltaFloat(msg, 0.0f, value[i]);
    }
}
template <class T>
T ReadDeltaTriple(zkBitMsgDelta& msg) {
    T value;
    for (int i = 0; i < 3; i++) {
        value[i] = ReadDeltaFloat(msg, 0.0f);
    }
    return value;
}

// Twelve values: type, start time, duration, then three triples. Speed goes before base speed
// here, the reverse of the save-game form below, so the two formats cannot share a reader.
template <class T>
void WriteExtrapolation(zkBitMsgDelta& msg, const zkExtrapolate<T>& e) {
    msg.WriteBits(e.GetExtrapolationType(), TYPE_BITS);
    WriteDeltaFloat(msg, 0.0f, e.GetStartTime());
    WriteDeltaFloat(msg, 0.0f, e.GetDuration());
    WriteDeltaTriple(msg, e.GetStartValue());
    WriteDeltaTriple(msg, e.GetSpeed());
    WriteDeltaTriple(msg, e.GetBaseSpeed());
}
template <class T>
void ReadExtrapolation(zkBitMsgDelta& msg, zkExtrapolate<T>& e) {
    const int type = msg.ReadBits(TYPE_BITS);
    const float startTime = ReadDeltaTime(msg);
    const float duration = ReadDeltaTime(msg);
    const T startValue = ReadDeltaTriple<T>(msg);
    const T speed = ReadDeltaTriple<T>(msg);
    const T baseSpeed = ReadDeltaTriple<T>(msg);
    // Init takes the base speed before the speed, unlike the message. Both have the same type, so
    // swapping them would compile without a warning.
    e.Init(startTime, duration, startValue, baseSpeed, speed, type);
}

// Ten values: four times, then the start and end triples. ReadInterpolation mirrors this order.
template <class T>
void WriteInterpolation(zkBitMsgDelta& msg, const zkInterpolateAccelDecelLinear<T>& i) {
    WriteDeltaFloat(msg, 0.0f, i.GetStartTime());
    WriteDeltaFloat(msg, 0.0f, i.GetAccelTime());
    WriteDeltaFloat(msg, 0.0f, i.GetDecelTime());
    WriteDeltaFloat(msg, 0.0f, i.GetDuration());
    WriteDeltaTriple(msg, i.GetStartValue());
    WriteDeltaTriple(msg, i.GetEndValue());
}
template <class T>
void ReadInterpolation(zkBitMsgDelta& msg, zkInterpolateAccelDecelLinear<T>& i) {
    const float startTime = ReadDeltaTime(msg);
    const float accelTime = ReadDeltaTime(msg);
    const float decelTime = ReadDeltaTime(msg);
    const float duration = ReadDeltaTime(msg);
    const T startValue = ReadDeltaTriple<T>(msg);
    const T endValue = ReadDeltaTriple<T>(msg);
    i.Init(startTime, accelTime, decelTime, duration, startValue, endValue);
}

// These overloads let the save templates below serve both vectors and angles: the value's type
// picks the matching save-game call.
void WriteValue(zkSaveGame* savefile, const zkVec3& v) { savefile->WriteVec3(v); }
void WriteValue(zkSaveGame* savefile, const zkAngles& a) { savefile->WriteAngles(a); }
void ReadValue(zkRestoreGame* savefile, zkVec3& v) { savefile->ReadVec3(v); }
void ReadValue(zkRestoreGame* savefile, zkAngles& a) { savefile->ReadAngles(a); }

// Base speed is stored before speed, and RestoreExtrapolation relies on that order. Changing it
// would make existing saves load with the two speeds exchanged.
template <class T>
void SaveExtrapolation(zkSaveGame* savefile, const zkExtrapolate<T>& e) {
    savefile->WriteInt(e.GetExtrapolationType());
    savefile->WriteFloat(e.GetStartTime());
    savefile->WriteFloat(e.GetDuration());
    WriteValue(savefile, e.GetStartValue());
    WriteValue(savefile, e.GetBaseSpeed());
    WriteValue(savefile, e.GetSpeed());
}
template <class T>
void RestoreExtrapolation(zkRestoreGame* savefile, zkExtrapolate<T>& e) {
    int type;
    float startTime;
    float duration;
    T startValue;
    T baseSpeed;
    T speed;
    savefile->ReadInt(type);
    savefile->ReadFloat(startTime);
    savefile->ReadFloat(duration);
    ReadValue(savefile, startValue);
    ReadValue(savefile, baseSpeed);
    ReadValue(savefile, speed);
    // The record is rebuilt in one call once all six values are read, so it never holds a mix of
    // old and restored fields.
    e.Init(startTime, duration, startValue, baseSpeed, speed, type);
}

template <class T>
void SaveInterpolation(zkSaveGame* savefile, const zkInterpolateAccelDecelLinear<T>& i) {
    savefile->WriteFloat(i.GetStartTime());
    savefile->WriteFloat(i.GetAccelTime());
    savefile->WriteFloat(i.GetDecelTime());
    savefile->WriteFloat(i.GetDuration());
    WriteValue(savefile, i.GetStartValue());
    WriteValue(savefile, i.GetEndValue());
}
template <class T>
void RestoreInterpolation(zkRestoreGame* savefile, zkInterpolateAccelDecelLinear<T>& i) {
    float startTime;
    float accelTime;
    float decelTime;
    float duration;
    T startValue;
    T endValue;
    savefile->ReadFloat(startTime);
    savefile->ReadFloat(accelTime);
    savefile->ReadFloat(decelTime);
    savefile->ReadFloat(duration);
    ReadValue(savefile, startValue);
    ReadValue(savefile, endValue);
    i.Init(startTime, accelTime, decelTime, duration, startValue, endValue);
}

// InvertSelf changes its matrix in place, so the work is done on a copy and the argument stays
// intact.
zkMat3 Inverted(const zkMat3& m) {
    zkMat3 inverse = m;
    inverse.InvertSelf();
    return inverse;
}

const zkAngles ANGLES_ZERO(0.0f, 0.0f, 0.0f);

}  // namespace

// Tries the known kinds one after another; the first successful cast makes the copy. Where one
// kind derives from another, the derived one has to come first, or the base cast would match and
// drop the derived part, such as the weights of a NURBS. An empty path gives an empty result.
std::shared_ptr<zkPathCurve> CopySplinePath(const std::shared_ptr<zkPathCurve>& path) {
    if (!path) {
        return nullptr;
    }
    std::shared_ptr<zkPathCurve> copy = CopyAs<zkCurve_NURBS<zkVec3>>(path.get());
    if (!copy) {
        copy = CopyAs<zkCurve_NonUniformBSpline<zkVec3>>(path.get());
    }
    if (!copy) {
        copy = CopyAs<zkCurve_UniformCubicBSpline<zkVec3>>(path.get());
    }
    if (!copy) {
        copy = CopyAs<zkCurve_BSpline<zkVec3>>(path.get());
    }
    if (!copy) {
        copy = CopyAs<zkCurve_CatmullRomSpline<zkVec3>>(path.get());
    }
    // In the shared case both holders see the same key times, so a shift made through one state
    // also shows in the other.
    return copy ? copy : path;
}

// `saved` starts as a copy of the fresh state, so a RestoreState before the first SaveState
// returns to a defined pose at the world origin.
zkPhysics_Parametric::zkPhysics_Parametric() {
    current.time = gameLocal.time;
    current.splineDistance.Init(0.0f, IDLE_PATH_RAMP, IDLE_PATH_RAMP, IDLE_PATH_DURATION, 0.0f, 0.0f);
    saved = current;
}

zkPhysics_Parametric::~zkPhysics_Parametric() {
    delete clipModel;
    clipModel = nullptr;
}

// Links the clip model at the given pose without touching `current`. Does nothing when there is no
// model.
void zkPhysics_Parametric::LinkAt(const zkVec3& origin, const zkMat3& axis) {
    if (clipModel != nullptr) {
        clipModel->Link(gameLocal.clip, self, 0, origin, axis);
    }
}

// Has to follow each change of current.origin or current.axis; otherwise traces would still hit
// the model at its old place.
void zkPhysics_Parametric::Relink() { LinkAt(current.origin, current.axis); }

// Passing the model already held only relinks it; without that comparison it would be deleted and
// then used. With freeOld false the old model is not deleted, and its ownership falls to the
// caller. Density and body id are ignored.
void zkPhysics_Parametric::SetClipModel(zkClipModel* model, float, int, bool freeOld) {
    if (clipModel != nullptr && clipModel != model && freeOld) {
        delete clipModel;
    }
    clipModel = model;
    Relink();
}

void zkPhysics_Parametric::SetContents(int contents, int) {
    if (clipModel != nullptr) {
        clipModel->SetContents(contents);
        clipModel->UpdateDynamicContents();
    }
}

int zkPhysics_Parametric::GetContents(int) const { return clipModel != nullptr ? clipModel->GetContents() : 0; }

const zkBounds& zkPhysics_Parametric::GetBounds(int bodyId) const {
    return clipModel != nullptr ? clipModel->GetBounds() : zkPhysics_Base::GetBounds(bodyId);
}

const zkBounds& zkPhysics_Parametric::GetAbsBounds(int bodyId) const {
    return clipModel != nullptr ? clipModel->GetAbsBounds() : zkPhysics_Base::GetAbsBounds(bodyId);
}

// Moves the clock without moving the object: every start time shifts by the same leap, so elapsed
// motion time is unchanged. With current.time 1000, a start at 800 and a new time of 1050, the
// leap is 50 and the start becomes 850; 200 ms have elapsed before and after.
void zkPhysics_Parametric::UpdateTime(int endTimeMSec) {
    current.linearExtrapolation.ClearCache();
    current.angularExtrapolation.ClearCache();
    // Taken before current.time is overwritten, since the difference to the old time would be lost
    // afterwards.
    const int leap = endTimeMSec - current.time;
    const float leapTime = static_cast<float>(leap);
    current.time = endTimeMSec;
    current.linearExtrapolation.SetStartTime(current.linearExtrapolation.GetStartTime() + leapTime);
    current.angularExtrapolation.SetStartTime(current.angularExtrapolation.GetStartTime() + leapTime);
    current.linearInterpolation.SetStartTime(current.linearInterpolation.GetStartTime() + leapTime);
    current.angularInterpolation.SetStartTime(current.angularInterpolation.GetStartTime() + leapTime);
    if (current.spline) {
        for (int i = 0; i < current.spline->keyTimes.Num(); i++) {
            current.spline->keyTimes[i] += leapTime;
        }
        // The keys were edited directly, so the curve has to be marked as changed. The kept
        // segment lengths are dropped too, and the distance record shifts along with the keys so
        // that distance and curve time stay in step.
        current.spline->modified = true;
        arcLength.Drop();
        current.splineDistance.SetStartTime(current.splineDistance.GetStartTime() + leapTime);
    }
}

// -1 is the moving mark that IsAtRest tests for. The owner may still be unset, in which case just
// the mark changes.
void zkPhysics_Parametric::Activate() {
    current.atRest = -1;
    if (self != nullptr) {
        self->BecomeActive(THINK_PHYSICS);
    }
}

// The plain assignment shares the curve through its pointer. The second line gives `saved` a curve
// of its own, so a later key shift by UpdateTime does not reach into the saved state.
void zkPhysics_Parametric::SaveState() {
    saved = current;
    saved.spline = CopySplinePath(current.spline);
}

// Copies the curve again rather than handing over the saved one, so the same saved state can be
// restored more than once. The relink brings the clip model back from wherever the trial move left
// it.
void zkPhysics_Parametric::RestoreState() {
    current = saved;
    current.spline = CopySplinePath(saved.spline);
    Relink();
}

// newOrigin is in the master's frame while bound, else in the world. It becomes the start value of
// both linear records, and the position is then read from the extrapolation at current.time. With
// a motion already under way the object can therefore end up beyond newOrigin.
void zkPhysics_Parametric::SetOrigin(const zkVec3& newOrigin, int) {
    current.linearExtrapolation.SetStartValue(newOrigin);
    current.linearInterpolation.SetStartValue(newOrigin);
    current.localOrigin = current.linearExtrapolation.ValueAt(static_cast<float>(current.time));
    if (hasMaster) {
        zkVec3 masterOrigin;
        zkMat3 masterAxis;
        self->GetMasterTransform(masterOrigin, masterAxis);
        // Vectors multiply from the left: the local offset is turned by the master's axis, then
        // moved to its origin. With a master at (100, 0, 0), unturned, and a local origin of (8,
        // 0, 0), the result is (108, 0, 0).
        current.origin = current.localOrigin * masterAxis + masterOrigin;
    } else {
        current.origin = current.localOrigin;
    }
    Relink();
    Activate();
}

// Works like SetOrigin, for the angles. The master's rotation is applied only if the object was
// bound as orientated; otherwise the given axis counts as the world one even while bound.
void zkPhysics_Parametric::SetAxis(const zkMat3& newAxis, int) {
    current.localAngles = newAxis.ToAngles();
    current.angularExtrapolation.SetStartValue(current.localAngles);
    current.angularInterpolation.SetStartValue(current.localAngles);
    current.localAngles = current.angularExtrapolation.ValueAt(static_cast<float>(current.time));
    if (hasMaster && isOrientated) {
        zkVec3 masterOrigin;
        zkMat3 masterAxis;
        self->GetMasterTransform(masterOrigin, masterAxis);
        current.axis = current.localAngles.ToMat3() * masterAxis;
        // Angles are taken from the combined axis so that the two agree. ReadFromSnapshot relies
        // on this, as it rebuilds the axis from the angles alone.
        current.angles = current.axis.ToAngles();
    } else {
        current.axis = current.localAngles.ToMat3();
        current.angles = current.localAngles;
    }
    Relink();
    Activate();
}

// Starts an unending extrapolation from the present origin; the zero duration does not end it
// because of EXTRAP_NO_STOP. The interpolation is cleared because one with a non-zero duration
// takes precedence over the extrapolation.
void zkPhysics_Parametric::SetLinearVelocity(const zkVec3& velocity, int) {
    SetLinearExtrapolation(EXTRAP_LINEAR | EXTRAP_NO_STOP, gameLocal.time, 0, current.origin, velocity, vec3Zero);
    current.linearInterpolation.Init(0.0f, 0.0f, 0.0f, 0.0f, vec3Zero, vec3Zero);
    Activate();
}

// The velocity's direction is the turning axis and its length the rate in radians. (0, 0, 3.14159)
// gives length 3.14159, axis (0, 0, 1) and a rotation of about 180 degrees, which is then
// expressed as angles for the extrapolation. A zero velocity gets a zero axis, avoiding a division
// by zero.
void zkPhysics_Parametric::SetAngularVelocity(const zkVec3& velocity, int) {
    const float angle = velocity.Length();
    const zkVec3 direction = angle != 0.0f ? velocity / angle : vec3Zero;
    const zkRotation rotation(vec3Zero, direction, angle * zkMath::RAD2DEG_FLOAT_PI);
    const zkAngles speed = rotation.ToAngles();
    SetAngularExtrapolation(EXTRAP_LINEAR | EXTRAP_NO_STOP, gameLocal.time, 0, current.angles, speed, ANGLES_ZERO);
    current.angularInterpolation.Init(0.0f, 0.0f, 0.0f, 0.0f, ANGLES_ZERO, ANGLES_ZERO);
    Activate();
}

// Computed at the present game time, not at current.time. The returned reference is to a member
// that the next call overwrites, so a caller comparing two velocities has to copy the first.
const zkVec3& zkPhysics_Parametric::GetLinearVelocity(int) const {
    linearVelocity = current.linearExtrapolation.SpeedAt(static_cast<float>(gameLocal.time));
    return linearVelocity;
}

// The record holds its speed as angles, so it is converted to a rotation vector here. The result
// lives in a member, as with the linear velocity.
const zkVec3& zkPhysics_Parametric::GetAngularVelocity(int) const {
    angularVelocity = current.angularExtrapolation.SpeedAt(static_cast<float>(gameLocal.time)).ToAngularVelocity();
    return angularVelocity;
}

void zkPhysics_Parametric::DisableClip() {
    if (clipModel != nullptr) {
        clipModel->Disable();
    }
}

void zkPhysics_Parametric::EnableClip() {
    if (clipModel != nullptr) {
        clipModel->Enable();
    }
}

void zkPhysics_Parametric::UnlinkClip() {
    if (clipModel != nullptr) {
        clipModel->Unlink();
    }
}

// Links at the present pose, so a move made while the model was unlinked is taken into account.
void zkPhysics_Parametric::LinkClip() { Relink(); }

// Binding re-expresses the present world pose in the master's frame, so the object does not jump.
// A new master is ignored while one is set: unbind with null first. Both `self` and its master
// link must be in place, since the transform is asked of the owner.
void zkPhysics_Parametric::SetMaster(zkEntity* master, bool orientated) {
    if (master != nullptr) {
        if (hasMaster) {
            return;
        }
        zkVec3 masterOrigin;
        zkMat3 masterAxis;
        self->GetMasterTransform(masterOrigin, masterAxis);
        // The transpose equals the inverse only for a pure rotation, so the master's axis must be
        // orthonormal.
        const zkMat3 inverse = masterAxis.Transpose();
        // The reverse of the formula in SetOrigin: origin (108, 0, 0) under an unturned master at
        // (100, 0, 0) gives (8, 0, 0).
        current.localOrigin = (current.origin - masterOrigin) * inverse;
        current.localAngles = orientated ? (current.axis * inverse).ToAngles() : current.axis.ToAngles();
        current.linearExtrapolation.SetStartValue(current.localOrigin);
        current.angularExtrapolation.SetStartValue(current.localAngles);
        hasMaster = true;
        isOrientated = orientated;
        return;
    }
    if (!hasMaster) {
        return;
    }
    // Unbinding makes the world pose the local one again and replaces both extrapolations with a
    // standstill there, as their start values were in the master's frame.
    current.localOrigin = current.origin;
    current.localAngles = current.angles;
    SetLinearExtrapolation(EXTRAP_NONE, 0, 0, current.origin, vec3Zero, vec3Zero);
    SetAngularExtrapolation(EXTRAP_NONE, 0, 0, current.angles, ANGLES_ZERO, ANGLES_ZERO);
    hasMaster = false;
}

// The trace means something only while blocked. Its entity number is range checked before it
// indexes the table, and the slot's present content is returned, which may be null.
zkEntity* zkPhysics_Parametric::GetBlockingEntity() const {
    const int number = pushTrace.c.entityNum;
    if (!isBlocked || number < 0 || number >= ENTITY_SLOT_COUNT) {
        return nullptr;
    }
    return gameLocal.entities[number];
}

// Follows the order of precedence of the position: path, interpolation, extrapolation. A closed
// path has no end and an empty one no last key, so both answer 0.
int zkPhysics_Parametric::GetLinearEndTime() const {
    if (current.spline) {
        const zkPathCurve& path = *current.spline;
        if (path.GetBoundaryMode() == BoundaryClosed || path.keyValues.Num() == 0) {
            return 0;
        }
        return static_cast<int>(path.keyTimes[path.keyValues.Num() - 1]);
    }
    // A zero duration marks the interpolation as unused, which is why the velocity setters clear
    // it with zeros.
    if (current.linearInterpolation.GetDuration() != 0.0f) {
        return static_cast<int>(current.linearInterpolation.GetEndTime());
    }
    return static_cast<int>(current.linearExtrapolation.GetEndTime());
}

int zkPhysics_Parametric::GetAngularEndTime() const {
    if (current.angularInterpolation.GetDuration() != 0.0f) {
        return static_cast<int>(current.angularInterpolation.GetEndTime());
    }
    return static_cast<int>(current.angularExtrapolation.GetEndTime());
}

// The parameter `current` hides the member of that name: here it is the physics being replaced.
// The owner is set first because linking the clip model needs it. The model is copied since the
// old physics keeps its own, and origin and axis follow so that the copy is relinked at the right
// place.
void zkPhysics_Parametric::TakeOver(zkEntity* owner, const zkPhysics& current) {
    SetSelf(owner);
    SetClipModel(current.GetClipModel() != nullptr ? new zkClipModel(current.GetClipModel()) : nullptr, 1.0f);
    SetOrigin(current.GetOrigin());
    SetAxis(current.GetAxis());
    SetClipMask(CONTENTS_SOLID | CONTENTS_FORCEFIELD);
}

void zkPhysics_Parametric::SetPusher(int flags) {
    isPusher = true;
    pushFlags = flags;
}

void zkPhysics_Parametric::SetLinearExtrapolation(int type, int time, int duration, const zkVec3& base,
                                                  const zkVec3& speed, const zkVec3& baseSpeed) {
    current.time = gameLocal.time;
    current.linearExtrapolation.Init(static_cast<float>(time), static_cast<float>(duration), base, baseSpeed, speed,
                                     type);
    current.localOrigin = base;
    Activate();
}

void zkPhysics_Parametric::SetAngularExtrapolation(int type, int time, int duration, const zkAngles& base,
                                                   const zkAngles& speed, const zkAngles& baseSpeed) {
    current.time = gameLocal.time;
    current.angularExtrapolation.Init(static_cast<float>(time), static_cast<float>(duration), base, baseSpeed, speed,
                                      type);
    current.localAngles = base;
    Activate();
}

// Leaves the linear extrapolation in place, but a non-zero duration makes this record win over it.
void zkPhysics_Parametric::SetLinearInterpolation(int time, int accelTime, int decelTime, int duration,
                                                  const zkVec3& startPos, const zkVec3& endPos) {
    current.time = gameLocal.time;
    current.linearInterpolation.Init(static_cast<float>(time), static_cast<float>(accelTime),
                                     static_cast<float>(decelTime), static_cast<float>(duration), startPos, endPos);
    current.localOrigin = startPos;
    Activate();
}

// Sends 58 values, the count in SNAPSHOT_VALUES: 2 for time and rest, 12 for the world and local
// pose, 2 x 12 for the extrapolations and 2 x 10 for the interpolations. A field added here needs
// its match in ReadFromSnapshot and a new count. The path is not sent.
void zkPhysics_Parametric::WriteToSnapshot(zkBitMsgDelta& msg) const {
    msg.WriteBits(current.time, WORD_BITS);
    msg.WriteBits(current.atRest, WORD_BITS);
    for (int i = 0; i < 3; i++) {
        msg.WriteBits(FloatBits(current.origin[i]), WORD_BITS);
    }
    for (int i = 0; i < 3; i++) {
        msg.WriteBits(FloatBits(current.angles[i]), WORD_BITS);
    }
    for (int i = 0; i < 3; i++) {
        // Coded against the world origin, which the reader already has by now. While unbound the
        // two are normally equal, so there is no difference to carry.
        WriteDeltaFloat(msg, current.origin[i], current.localOrigin[i]);
    }
    for (int i = 0; i < 3; i++) {
        WriteDeltaFloat(msg, current.angles[i], current.localAngles[i]);
    }
    WriteExtrapolation(msg, current.linearExtrapolation);
    WriteExtrapolation(msg, current.angularExtrapolation);
    WriteInterpolation(msg, current.linearInterpolation);
    WriteInterpolation(msg, current.angularInterpolation);
}

void zkPhysics_Parametric::ReadFromSnapshot(zkBitMsgDelta& msg) {
    current.time = msg.ReadBits(WORD_BITS);
    current.atRest = msg.ReadBits(WORD_BITS);
    for (int i = 0; i < 3; i++) {
        current.origin[i] = SnapshotFloat(msg.ReadBits(WORD_BITS));
    }
    for (int i = 0; i < 3; i++) {
        current.angles[i] = SnapshotFloat(msg.ReadBits(WORD_BITS));
    }
    for (int i = 0; i < 3; i++) {
        // Needs the origin read just above as its base, so the world pose must stay ahead of the
        // local one.
        current.localOrigin[i] = ReadDeltaFloat(msg, current.origin[i]);
    }
    for (int i = 0; i < 3; i++) {
        current.localAngles[i] = ReadDeltaFloat(msg, current.angles[i]);
    }
    ReadExtrapolation(msg, current.linearExtrapolation);
    ReadExtrapolation(msg, current.angularExtrapolation);
    ReadInterpolation(msg, current.linearInterpolation);
    ReadInterpolation(msg, current.angularInterpolation);
    // The axis is not in the message. It has to be rebuilt before the relink, which would
    // otherwise place the model with the old orientation.
    current.axis = current.angles.ToMat3();
    Relink();
}

// Both optional records are preceded by a flag that tells the reader whether their values follow.
// The inverse of the offset axis is left out because it can be computed from the axis.
void WriteParametricState(zkSaveGame* savefile, const parametricState_t& state) {
    savefile->WriteInt(state.time);
    savefile->WriteInt(state.atRest);
    savefile->WriteBool(state.useSplineAngles);
    savefile->WriteVec3(state.origin);
    savefile->WriteAngles(state.angles);
    savefile->WriteMat3(state.axis);
    savefile->WriteVec3(state.localOrigin);
    savefile->WriteAngles(state.localAngles);
    SaveExtrapolation(savefile, state.linearExtrapolation);
    SaveExtrapolation(savefile, state.angularExtrapolation);
    SaveInterpolation(savefile, state.linearInterpolation);
    SaveInterpolation(savefile, state.angularInterpolation);
    const zkInterpolateAccelDecelLinear<float>& distance = state.splineDistance;
    savefile->WriteFloat(distance.GetStartTime());
    savefile->WriteFloat(distance.GetAccelTime());
    savefile->WriteFloat(distance.GetDuration());
    savefile->WriteFloat(distance.GetDecelTime());
    savefile->WriteFloat(distance.GetStartValue());
    savefile->WriteFloat(distance.GetEndValue());
    savefile->WriteBool(state.splineDirection.has_value());
    if (state.splineDirection) {
        savefile->WriteAngles(*state.splineDirection);
    }
    savefile->WriteBool(state.splineOffsetAxis.has_value());
    if (state.splineOffsetAxis) {
        savefile->WriteMat3(*state.splineOffsetAxis);
    }
}

void ReadParametricState(zkRestoreGame* savefile, parametricState_t& state) {
    savefile->ReadInt(state.time);
    savefile->ReadInt(state.atRest);
    savefile->ReadBool(state.useSplineAngles);
    savefile->ReadVec3(state.origin);
    savefile->ReadAngles(state.angles);
    savefile->ReadMat3(state.axis);
    savefile->ReadVec3(state.localOrigin);
    savefile->ReadAngles(state.localAngles);
    RestoreExtrapolation(savefile, state.linearExtrapolation);
    RestoreExtrapolation(savefile, state.angularExtrapolation);
    RestoreInterpolation(savefile, state.linearInterpolation);
    RestoreInterpolation(savefile, state.angularInterpolation);
    float startTime;
    float accelTime;
    float duration;
    float decelTime;
    float startValue;
    float endValue;
    savefile->ReadFloat(startTime);
    savefile->ReadFloat(accelTime);
    savefile->ReadFloat(duration);
    savefile->ReadFloat(decelTime);
    savefile->ReadFloat(startValue);
    savefile->ReadFloat(endValue);
    // The file holds accel, duration, decel, while Init wants accel, decel, duration. All are
    // floats, so a mix-up would go unnoticed by the compiler.
    state.splineDistance.Init(startTime, accelTime, decelTime, duration, startValue, endValue);
    // Any curve from before the load is dropped, since it does not belong to the restored state.
    // ResumeSpline puts the path back.
    state.spline.reset();
    bool present = false;
    savefile->ReadBool(present);
    state.splineDirection.reset();
    if (present) {
        zkAngles direction;
        savefile->ReadAngles(direction);
        state.splineDirection = direction;
    }
    savefile->ReadBool(present);
    state.splineOffsetAxis.reset();
    // Axis and inverse are cleared together and set together, so one is never present without the
    // other, nor left over from before the load.
    state.splineOffsetAxisInverse.reset();
    if (present) {
        zkMat3 offset;
        savefile->ReadMat3(offset);
        state.splineOffsetAxis = offset;
        state.splineOffsetAxisInverse = Inverted(offset);
    }
}

// Writes this class's own fields, with `saved` right after `current`, so a trial state survives a
// load too. Restore reads them in the same order.
void zkPhysics_Parametric::Save(zkSaveGame* savefile) const {
    WriteParametricState(savefile, current);
    WriteParametricState(savefile, saved);
    savefile->WriteBool(isPusher);
    savefile->WriteClipModel(clipModel);
    savefile->WriteInt(pushFlags);
    savefile->WriteTrace(pushTrace);
    savefile->WriteBool(isBlocked);
    savefile->WriteBool(hasMaster);
    savefile->WriteBool(isOrientated);
}

void zkPhysics_Parametric::Restore(zkRestoreGame* savefile) {
    ReadParametricState(savefile, current);
    ReadParametricState(savefile, saved);
    savefile->ReadBool(isPusher);
    savefile->ReadClipModel(clipModel);
    // Runs as soon as the model is read and is given `self`, a base class field, whose value must
    // be in place by then.
    RefuseForeignClipModel(savefile, clipModel, self);
    savefile->ReadInt(pushFlags);
    savefile->ReadTrace(pushTrace);
    savefile->ReadBool(isBlocked);
    savefile->ReadBool(hasMaster);
    savefile->ReadBool(isOrientated);
    // The kept segment lengths were measured on the path held before the load, which both states
    // have just let go.
    arcLength.Drop();
}
