// A figure in save games and network snapshots. Both are outside data: a
// save must match the figure the owner rebuilt and hold finite numbers
// (body masses above 0), and a snapshot for another number of bodies, or
// with a pose that is not finite or an axis that is no rotation, is read
// past and leaves the figure as it was. A snapshot's timer that is no
// number, infinite or beyond any game time fails the snapshot, as every
// float a peer sends whole does.

#include <cmath>
#include <cstring>

#include "baselib/extras/BitPacking.h"
#include "baselib/math/Quat.h"
#include "baselib/message/BitMsgDelta.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/net/NetworkState.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/af/Physics_AF.h"
#include "game/physics/af/AF_SaveRead.h"
#include "game/entity/Entity.h"

namespace {

constexpr int BODY_COUNT_BITS = 8;
constexpr int MAX_SNAPSHOT_BODIES = (1 << BODY_COUNT_BITS) - 1;
// The header (rest time, no-move timer, active time, push velocity, body
// count) and one body (origin, compressed axis, spatial velocity).
constexpr int SNAPSHOT_HEADER_BITS = 3 * WORD_BITS + 6 * VELOCITY_BITS + BODY_COUNT_BITS;
constexpr int SNAPSHOT_BODY_BITS = 6 * WORD_BITS + 6 * VELOCITY_BITS;
// The vector part of a unit rotation has at most unit length; past rounding,
// a compressed axis is no rotation and would skew the body's frame.
constexpr float MAX_CQUAT_LENGTH_SQR = 1.001f;

void WriteVelocity(zkBitMsgDelta& msg, float value) {
    msg.WriteDeltaBits(PackVelocity(0.0f), PackVelocity(value), VELOCITY_BITS);
}

float ReadVelocity(zkBitMsgDelta& msg) {
    return UnpackVelocity(msg.ReadDeltaBits(PackVelocity(0.0f), VELOCITY_BITS));
}

void WriteFigureState(zkSaveGame* savefile, const AFPState_t& state) {
    savefile->WriteInt(state.atRest);
    savefile->WriteFloat(state.noMoveTime);
    savefile->WriteFloat(state.activateTime);
    savefile->WriteFloat(state.lastTimeStep);
    savefile->WriteVec6(state.pushVelocity);
}

void ReadFigureState(zkRestoreGame* savefile, AFPState_t& state) {
    savefile->ReadInt(state.atRest);
    AFReadFinite(savefile, state.noMoveTime);
    AFReadFinite(savefile, state.activateTime);
    AFReadFinite(savefile, state.lastTimeStep);
    AFReadFinite(savefile, state.pushVelocity);
}

// One body's part of a snapshot, read before it is known to fit the figure.
struct SnapshotBody {
    zkVec3 origin;
    zkCQuat axis;
    zkVec6 velocity;

    void Read(zkBitMsgDelta& msg) {
        for (int i = 0; i < 3; i++) {
            origin[i] = BitsFloat(msg.ReadBits(WORD_BITS));
        }
        for (int i = 0; i < 3; i++) {
            axis[i] = BitsFloat(msg.ReadBits(WORD_BITS));
        }
        for (int i = 0; i < 6; i++) {
            velocity[i] = ReadVelocity(msg);
        }
    }

    // A place within the snapshot's bound on floats and an axis that is a rotation.
    bool IsUsable() const {
        for (int i = 0; i < 3; i++) {
            // Also false for a place that is no number.
            if (!(std::fabs(origin[i]) <= MAX_SNAPSHOT_FLOAT) || !std::isfinite(axis[i])) {
                return false;
            }
        }
        return axis.x * axis.x + axis.y * axis.y + axis.z * axis.z <= MAX_CQUAT_LENGTH_SQR;
    }
};

}  // namespace

// --- save games ---

void zkPhysics_AF::Save(zkSaveGame* savefile) const {
    WriteFigureState(savefile, current);
    WriteFigureState(savefile, saved);
    savefile->WriteInt(bodies.Num());
    for (int i = 0; i < bodies.Num(); i++) {
        bodies[i]->Save(savefile);
    }
    savefile->WriteBool(masterBody != nullptr);
    if (masterBody != nullptr) {
        masterBody->Save(savefile);
    }
    savefile->WriteInt(constraints.Num());
    for (int i = 0; i < constraints.Num(); i++) {
        constraints[i]->Save(savefile);
    }
    savefile->WriteBool(changed);
    for (const float value : {linearFriction, angularFriction, contactFriction, defaultBounciness, totalMass,
                              forceTotalMass}) {
        savefile->WriteFloat(value);
    }
    savefile->WriteVec2(suspendVelocity);
    savefile->WriteVec2(suspendAcceleration);
    for (const float value :
         {noMoveTime, noMoveTranslation, noMoveRotation, minMoveTime, maxMoveTime, impulseThreshold, timeScale,
          timeScaleRampStart, timeScaleRampEnd, jointFrictionScale, jointFrictionDent.dent, jointFrictionDent.start,
          jointFrictionDent.end, jointFrictionDent.scale, contactFrictionScale, contactFrictionDent.dent,
          contactFrictionDent.start, contactFrictionDent.end, contactFrictionDent.scale}) {
        savefile->WriteFloat(value);
    }
    for (const bool value :
         {enableCollision, selfCollision, comeToRest, linearTime, noImpact, worldConstraintsLocked, forcePushable}) {
        savefile->WriteBool(value);
    }
    savefile->WriteBool(carriedByMaster);
    savefile->WriteFloat(impulseMassInverse);
    // Joint friction in the next step is bounded by these forces.
    for (int i = 0; i < constraints.Num(); i++) {
        const zkVecX& lm = constraints[i]->lm;
        savefile->WriteInt(lm.GetSize());
        for (int k = 0; k < lm.GetSize(); k++) {
            savefile->WriteFloat(lm[k]);
        }
    }
}

void zkPhysics_AF::RestoreConstraintForces(zkRestoreGame* savefile) {
    for (int i = 0; i < constraints.Num(); i++) {
        zkVecX& lm = constraints[i]->lm;
        int rows = 0;
        savefile->ReadInt(rows);
        if (rows != lm.GetSize()) {
            savefile->Error("zkPhysics_AF::Restore : saved %d forces for constraint '%s' of %d rows", rows,
                            constraints[i]->GetName(), lm.GetSize());
        }
        for (int k = 0; k < rows; k++) {
            savefile->ReadFloat(lm[k]);
            if (!std::isfinite(lm[k])) {
                savefile->Error("zkPhysics_AF::Restore : force of constraint '%s' is not finite",
                                constraints[i]->GetName());
            }
        }
    }
}

void zkPhysics_AF::Restore(zkRestoreGame* savefile) {
    ReadFigureState(savefile, current);
    ReadFigureState(savefile, saved);
    int numBodies;
    savefile->ReadInt(numBodies);
    if (numBodies != bodies.Num()) {
        savefile->Error("zkPhysics_AF::Restore : saved %d bodies, the figure has %d", numBodies, bodies.Num());
    }
    for (int i = 0; i < bodies.Num(); i++) {
        bodies[i]->Restore(savefile);
    }
    bool hasMaster;
    savefile->ReadBool(hasMaster);
    if (hasMaster) {
        if (masterBody == nullptr) {
            masterBody = new zkAFBody();
        }
        masterBody->Restore(savefile);
    }
    int numConstraints;
    savefile->ReadInt(numConstraints);
    if (numConstraints != constraints.Num()) {
        savefile->Error("zkPhysics_AF::Restore : saved %d constraints, the figure has %d", numConstraints,
                        constraints.Num());
    }
    for (int i = 0; i < constraints.Num(); i++) {
        constraints[i]->Restore(savefile);
    }
    savefile->ReadBool(changed);
    for (float* value : {&linearFriction, &angularFriction, &contactFriction, &defaultBounciness, &totalMass,
                         &forceTotalMass}) {
        AFReadFinite(savefile, *value);
    }
    AFReadFinite(savefile, suspendVelocity);
    AFReadFinite(savefile, suspendAcceleration);
    for (float* value :
         {&noMoveTime, &noMoveTranslation, &noMoveRotation, &minMoveTime, &maxMoveTime, &impulseThreshold, &timeScale,
          &timeScaleRampStart, &timeScaleRampEnd, &jointFrictionScale, &jointFrictionDent.dent,
          &jointFrictionDent.start, &jointFrictionDent.end, &jointFrictionDent.scale, &contactFrictionScale,
          &contactFrictionDent.dent, &contactFrictionDent.start, &contactFrictionDent.end,
          &contactFrictionDent.scale}) {
        AFReadFinite(savefile, *value);
    }
    for (bool* value : {&enableCollision, &selfCollision, &comeToRest, &linearTime, &noImpact,
                        &worldConstraintsLocked, &forcePushable}) {
        savefile->ReadBool(*value);
    }
    changed = true;
    UpdateClipModels();
    savefile->ReadBool(carriedByMaster);
    AFReadFinite(savefile, impulseMassInverse);
    // Older saves lack them; the figure then starts from no forces, as it always did.
    if (savefile->GetBuildNumber() >= BUILD_WITH_CONSTRAINT_FORCES) {
        RestoreConstraintForces(savefile);
    }
}

// --- snapshots ---

int zkPhysics_AF::SnapshotBodyCount() const {
    const int num = bodies.Num();
    const bool fits = num <= MAX_SNAPSHOT_BODIES &&
                      SNAPSHOT_HEADER_BITS + num * SNAPSHOT_BODY_BITS <= ENTITY_STATE_BUFFER_SIZE * 8;
    if (fits) {
        return num;
    }
    if (!snapshotTooLargeWarned) {
        snapshotTooLargeWarned = true;
        gameLocal.Warning("zkPhysics_AF::WriteToSnapshot : %d bodies of entity '%s' do not fit a snapshot", num,
                          self != nullptr ? self->GetName() : "");
    }
    return 0;
}

void zkPhysics_AF::WriteToSnapshot(zkBitMsgDelta& msg) const {
    msg.WriteBits(current.atRest, WORD_BITS);
    msg.WriteBits(FloatBits(current.noMoveTime), WORD_BITS);
    msg.WriteBits(FloatBits(current.activateTime), WORD_BITS);
    for (int i = 0; i < 6; i++) {
        WriteVelocity(msg, current.pushVelocity[i]);
    }
    const int num = SnapshotBodyCount();
    msg.WriteBits(num, BODY_COUNT_BITS);
    for (int b = 0; b < num; b++) {
        const AFBodyState_t* state = bodies[b]->current;
        const zkCQuat quat = state->worldAxis.ToCQuat();
        for (int i = 0; i < 3; i++) {
            msg.WriteBits(FloatBits(state->worldOrigin[i]), WORD_BITS);
        }
        for (int i = 0; i < 3; i++) {
            msg.WriteBits(FloatBits(quat[i]), WORD_BITS);
        }
        for (int i = 0; i < 6; i++) {
            WriteVelocity(msg, state->spatialVelocity[i]);
        }
    }
}

void zkPhysics_AF::ReadFromSnapshot(zkBitMsgDelta& msg) {
    AFPState_t state = current;
    state.atRest = msg.ReadBits(WORD_BITS);
    state.noMoveTime = SnapshotFloat(msg.ReadBits(WORD_BITS), MAX_SNAPSHOT_TIME);
    state.activateTime = SnapshotFloat(msg.ReadBits(WORD_BITS), MAX_SNAPSHOT_TIME);
    for (int i = 0; i < 6; i++) {
        state.pushVelocity[i] = ReadVelocity(msg);
    }
    const int num = msg.ReadBits(BODY_COUNT_BITS);
    zkList<SnapshotBody> read;
    bool usable = num == bodies.Num();
    for (int b = 0; b < num; b++) {
        SnapshotBody body;
        body.Read(msg);
        usable = usable && body.IsUsable();
        read.Append(body);
    }
    if (!usable) {
        return;
    }
    current = state;
    for (int b = 0; b < num; b++) {
        AFBodyState_t* body = bodies[b]->current;
        body->worldOrigin = read[b].origin;
        body->worldAxis = read[b].axis.ToMat3();
        body->spatialVelocity = read[b].velocity;
    }
    UpdateClipModels();
}
