/*
 * Keeps an object at a given place without simulating it. The state is a world placement and a
 * local one: on a free body the setters write both, and once SetMaster has bound it, Evaluate
 * rebuilds the world pair from the local pair and the master's transform. The setters and Evaluate
 * relink the clip model, so it follows the world placement. The free functions write and read this
 * state for snapshots and savegames.
 */
#include "game/physics/Physics_Static.h"

#include <cstring>

#include "baselib/extras/BitPacking.h"
#include "baselib/math/Quat.h"
#include "baselib/message/BitMsgDelta.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/net/NetworkState.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/forces/Force.h"
#include "game/entity/Entity.h"
#include "renderer/material/ContentsFlags.h"

ZK_CLASS_DECLARATION(zkPhysics, zkPhysics_Static)
ZK_END_CLASS

namespace {
constexpr int CLIP_SWEEP_MASK = CONTENTS_MASK_SOLID_AND_FORCEFIELD;
}  // namespace

// The comparison is exact, so the smallest drift counts as a move; a step is unchanged only if it
// yields equal numbers throughout.
bool PlacementChanged(const zkVec3& oldOrigin, const zkMat3& oldAxis, const zkVec3& origin, const zkMat3& axis) {
    for (int i = 0; i < 3; i++) {
        if (origin[i] != oldOrigin[i]) {
            return true;
        }
        for (int j = 0; j < 3; j++) {
            if (axis[i][j] != oldAxis[i][j]) {
                return true;
            }
        }
    }
    return false;
}

// Twelve words go out as raw float bits: world origin, three quaternion parts, then the local pair
// as deltas against the world one, so equal values have no difference to send. ReadStaticState
// must follow the same order and bases.
void WriteStaticState(zkBitMsgDelta& msg, const staticState_t& state) {
    const zkCQuat quat = state.axis.ToCQuat();
    const zkCQuat localQuat = state.localAxis.ToCQuat();
    for (int i = 0; i < 3; i++) {
        msg.WriteBits(FloatBits(state.origin[i]), WORD_BITS);
    }
    for (int i = 0; i < 3; i++) {
        msg.WriteBits(FloatBits(quat[i]), WORD_BITS);
    }
    for (int i = 0; i < 3; i++) {
        msg.WriteDeltaBits(FloatBits(state.origin[i]), FloatBits(state.localOrigin[i]), WORD_BITS);
    }
    for (int i = 0; i < 3; i++) {
        msg.WriteDeltaBits(FloatBits(quat[i]), FloatBits(localQuat[i]), WORD_BITS);
    }
}

void ReadStaticState(zkBitMsgDelta& msg, staticState_t& state) {
    // Kept as raw words because the deltas below are taken against the bits that were sent, not
    // against what SnapshotFloat makes of them.
    int origin[3];
    int quat[3];
    for (int& value : origin) {
        value = msg.ReadBits(WORD_BITS);
    }
    for (int& value : quat) {
        value = msg.ReadBits(WORD_BITS);
    }
    zkCQuat axis;
    zkCQuat localAxis;
    for (int i = 0; i < 3; i++) {
        state.origin[i] = SnapshotFloat(origin[i]);
        axis[i] = SnapshotFloat(quat[i], MAX_SNAPSHOT_ROTATION_COMPONENT);
    }
    for (int i = 0; i < 3; i++) {
        state.localOrigin[i] = SnapshotFloat(msg.ReadDeltaBits(origin[i], WORD_BITS));
    }
    for (int i = 0; i < 3; i++) {
        localAxis[i] = SnapshotFloat(msg.ReadDeltaBits(quat[i], WORD_BITS), MAX_SNAPSHOT_ROTATION_COMPONENT);
    }
    state.axis = axis.ToMat3();
    state.localAxis = localAxis.ToMat3();
}

void SaveStaticState(zkSaveGame* savefile, const staticState_t& state) {
    savefile->WriteVec3(state.origin);
    savefile->WriteMat3(state.axis);
    savefile->WriteVec3(state.localOrigin);
    savefile->WriteMat3(state.localAxis);
}

void RestoreStaticState(zkRestoreGame* savefile, staticState_t& state) {
    savefile->ReadVec3(state.origin);
    savefile->ReadMat3(state.axis);
    savefile->ReadVec3(state.localOrigin);
    savefile->ReadMat3(state.localAxis);
}

zkPhysics_Static::~zkPhysics_Static() {
    // The entity may have been given another physics by now, and that pointer must stay.
    if (self != nullptr && self->GetPhysics() == this) {
        self->SetPhysics(nullptr);
    }
    // Forces can hold a pointer to this object, so they drop it before the memory goes.
    zkForce::RemovePhysicsFromAll(this);
    delete clipModel;
}

void zkPhysics_Static::Relink() {
    if (clipModel != nullptr) {
        clipModel->Link(gameLocal.clip, self, 0, current.origin, current.axis);
    }
}

// Takes over the model, which the destructor deletes. Passing the present model again just relinks
// it; with freeOld false the old one is left to the caller. Null leaves the body without a model.
void zkPhysics_Static::SetClipModel(zkClipModel* model, float, int, bool freeOld) {
    if (clipModel != nullptr && clipModel != model && freeOld) {
        delete clipModel;
    }
    clipModel = model;
    Relink();
}

// Without a model of its own the body hands out the clip world's default one, which it does not
// own.
zkClipModel* zkPhysics_Static::GetClipModel(int) const {
    return clipModel != nullptr ? clipModel : gameLocal.clip.DefaultClipModel();
}

void zkPhysics_Static::SetContents(int contents, int) {
    if (clipModel != nullptr) {
        clipModel->SetContents(contents);
        clipModel->UpdateDynamicContents();
    }
}

int zkPhysics_Static::GetContents(int) const { return clipModel != nullptr ? clipModel->GetContents() : 0; }

const zkBounds& zkPhysics_Static::GetBounds(int) const {
    static const zkBounds zero(vec3Zero, vec3Zero);
    return clipModel != nullptr ? clipModel->GetBounds() : zero;
}

const zkBounds& zkPhysics_Static::GetAbsBounds(int) const {
    // One box shared by all objects of the class: the reference holds its value only until the
    // next call on a body without a model.
    static zkBounds absBounds;
    if (clipModel != nullptr) {
        return clipModel->GetAbsBounds();
    }
    absBounds = zkBounds(current.origin, current.origin);
    return absBounds;
}

bool zkPhysics_Static::Evaluate(int, int) {
    // A free body has nothing to compute, so it takes the physics think flag off its entity and
    // reports no move.
    if (!hasMaster) {
        if (self != nullptr && (self->thinkFlags & THINK_PHYSICS) != 0) {
            self->BecomeInactive(THINK_PHYSICS);
        }
        return false;
    }
    const zkVec3 oldOrigin = current.origin;
    const zkMat3 oldAxis = current.axis;
    zkVec3 masterOrigin;
    zkMat3 masterAxis;
    self->GetMasterTransform(masterOrigin, masterAxis);
    current.origin = masterOrigin + current.localOrigin * masterAxis;
    current.axis = isOrientated ? current.localAxis * masterAxis : current.localAxis;
    Relink();
    return PlacementChanged(oldOrigin, oldAxis, current.origin, current.axis);
}

// While bound the argument is relative to the master, otherwise it is in world space; the local
// copy takes it either way.
void zkPhysics_Static::SetOrigin(const zkVec3& origin, int) {
    current.localOrigin = origin;
    current.origin = hasMaster ? OriginFromMaster(*self, origin) : origin;
    Relink();
}

void zkPhysics_Static::SetAxis(const zkMat3& axis, int) {
    current.localAxis = axis;
    // When the master's rotation is not followed, the axis given is a world one already.
    current.axis = hasMaster && isOrientated ? AxisFromMaster(*self, axis) : axis;
    Relink();
}

void zkPhysics_Static::Translate(const zkVec3& translation, int) {
    current.localOrigin += translation;
    current.origin += translation;
    Relink();
}

void zkPhysics_Static::Rotate(const zkRotation& rotation, int) {
    const zkMat3& r = rotation.ToMat3();
    // The origin circles the rotation's own centre: from (10, 0, 0), half a turn about z through
    // (4, 0, 0) ends at (-2, 0, 0).
    current.origin = (current.origin - rotation.GetOrigin()) * r + rotation.GetOrigin();
    current.axis = current.axis * r;
    if (hasMaster) {
        zkVec3 masterOrigin;
        zkMat3 masterAxis;
        self->GetMasterTransform(masterOrigin, masterAxis);
        current.localAxis = current.localAxis * r;
        // The inverse of the formula in Evaluate, so the next step under an unmoved master gives
        // this origin again. The transpose serves as the inverse because the master's axes are
        // orthonormal.
        current.localOrigin = (current.origin - masterOrigin) * masterAxis.Transpose();
    } else {
        current.localOrigin = current.origin;
        current.localAxis = current.axis;
    }
    Relink();
}

void zkPhysics_Static::ClipTranslation(traceResult_t& results, const zkVec3& translation,
                                       const zkClipModel* model) const {
    // With a model the sweep is against that one alone, otherwise against the clip world with the
    // body's own entity passed along. The body itself is not moved.
    if (model != nullptr) {
        gameLocal.clip.TranslationModel(results, current.origin, current.origin + translation, clipModel,
                                        current.axis, CLIP_SWEEP_MASK, model->Handle(), model->GetOrigin(),
                                        model->GetAxis());
    } else {
        gameLocal.clip.Translation(results, current.origin, current.origin + translation, clipModel, current.axis,
                                   CLIP_SWEEP_MASK, self);
    }
}

void zkPhysics_Static::ClipRotation(traceResult_t& results, const zkRotation& rotation,
                                    const zkClipModel* model) const {
    if (model != nullptr) {
        gameLocal.clip.RotationModel(results, current.origin, rotation, clipModel, current.axis, CLIP_SWEEP_MASK,
                                     model->Handle(), model->GetOrigin(), model->GetAxis());
    } else {
        gameLocal.clip.Rotation(results, current.origin, rotation, clipModel, current.axis, CLIP_SWEEP_MASK, self);
    }
}

int zkPhysics_Static::ClipContents(const zkClipModel* model) const {
    if (clipModel == nullptr) {
        return 0;
    }
    if (model != nullptr) {
        return gameLocal.clip.ContentsModel(clipModel->GetOrigin(), clipModel, clipModel->GetAxis(), -1,
                                            model->Handle(), model->GetOrigin(), model->GetAxis());
    }
    return gameLocal.clip.Contents(clipModel->GetOrigin(), clipModel, clipModel->GetAxis(), -1, nullptr);
}

void zkPhysics_Static::DisableClip() {
    if (clipModel != nullptr) {
        clipModel->Disable();
    }
}

void zkPhysics_Static::EnableClip() {
    if (clipModel != nullptr) {
        clipModel->Enable();
    }
}

void zkPhysics_Static::UnlinkClip() {
    if (clipModel != nullptr) {
        clipModel->Unlink();
    }
}

void zkPhysics_Static::LinkClip() { Relink(); }

void zkPhysics_Static::SetMaster(zkEntity* master, bool orientated) {
    if (master == nullptr) {
        hasMaster = false;
        return;
    }
    // A bound body ignores another master until it is released with null, which leaves its world
    // placement where it is.
    if (hasMaster) {
        return;
    }
    // The master itself is not stored: Evaluate asks the entity for its transform and applies the
    // local pair filled in here.
    PlacementUnderMaster(*self, current.origin, current.axis, orientated, current.localOrigin, current.localAxis);
    hasMaster = true;
    isOrientated = orientated;
}

void zkPhysics_Static::WriteToSnapshot(zkBitMsgDelta& msg) const { WriteStaticState(msg, current); }

void zkPhysics_Static::ReadFromSnapshot(zkBitMsgDelta& msg) { ReadStaticState(msg, current); }

void zkPhysics_Static::Save(zkSaveGame* savefile) const {
    savefile->WriteObject(self);
    SaveStaticState(savefile, current);
    savefile->WriteClipModel(clipModel);
    savefile->WriteBool(hasMaster);
    savefile->WriteBool(isOrientated);
}

void zkPhysics_Static::Restore(zkRestoreGame* savefile) {
    RestoreSelf(savefile, self);
    RestoreStaticState(savefile, current);
    // The model held so far is owned and would leak once the read overwrites the pointer.
    delete clipModel;
    clipModel = nullptr;
    savefile->ReadClipModel(clipModel);
    RefuseForeignClipModel(savefile, clipModel, self);
    savefile->ReadBool(hasMaster);
    savefile->ReadBool(isOrientated);
    // A bound object follows its entity's master every step; binding always has an entity.
    if (hasMaster && self == nullptr) {
        savefile->Error("zkPhysics_Static::Restore: bound to a master with no entity");
    }
}
