/*
 * Applies one queued displacement per step to the owner's shape. SetDelta stores it and wakes the
 * owner; Evaluate sweeps the clip model along it, relinks the model where the sweep ended and
 * clears the displacement. With nothing queued, the next Evaluate stops the owner's physics
 * thinking, so SetDelta must be called again for each further step.
 */
#include "game/physics/actor/Physics_Delta.h"

#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/Clip.h"
#include "game/entity/Entity.h"

ZK_CLASS_DECLARATION(zkPhysics_Actor, wqPhysics_Delta)
ZK_END_CLASS

void wqPhysics_Delta::Activate() { self->BecomeActive(THINK_PHYSICS); }

void wqPhysics_Delta::SetOrigin(const zkVec3& newOrigin, int) {
    clipModel->Link(gameLocal.clip, self, 0, newOrigin, clipModel->GetAxis());
}

void wqPhysics_Delta::SetAxis(const zkMat3& newAxis, int) {
    clipModel->Link(gameLocal.clip, self, 0, clipModel->GetOrigin(), newAxis);
}

void wqPhysics_Delta::SetDelta(const zkVec3& newDelta) {
    delta = newDelta;
    if (delta != vec3Zero) {
        Activate();
    }
}

bool wqPhysics_Delta::Evaluate(int timeStepMSec, int) {
    // Only the owner's collision callback sees this velocity.
    const zkVec3 velocity = VelocityOverStep(delta, static_cast<float>(timeStepMSec) * MS_TO_SECONDS);
    if (delta == vec3Zero) {
        self->BecomeInactive(THINK_PHYSICS);
        return false;
    }
    clipModel->Unlink();
    const zkVec3 start = GetOrigin(0);
    const zkMat3 axis = GetAxis(0);
    zkVec3 end = start + delta;
    traceResult_t trace;
    const zkRotation noTurn(start, zkVec3(0.0f, 0.0f, 1.0f), 0.0f);
    // A refused collision leaves end at the full displacement, so the shape passes through; an
    // accepted one cuts the move short at the trace's end.
    if (gameLocal.clip.Motion(trace, start, end, noTurn, clipModel, axis, clipMask, self) &&
        self->AllowCollision(trace)) {
        end = trace.endpos;
        self->Collide(trace, velocity);
    }
    clipModel->Link(gameLocal.clip, self, 0, end, axis);
    // Used up here, so that one displacement is not applied twice.
    delta = vec3Zero;
    return true;
}

void wqPhysics_Delta::Save(zkSaveGame* savefile) const { savefile->WriteVec3(delta); }

void wqPhysics_Delta::Restore(zkRestoreGame* savefile) { savefile->ReadVec3(delta); }
