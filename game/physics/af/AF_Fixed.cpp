/*
 * Locks body 1 to a target pose with six rows, three for position and three for orientation.
 * InitOffset captures the target from the current poses when the joint is made or a body is
 * exchanged; Evaluate turns it back into world space and writes the remaining error into the
 * right-hand side.
 */
#include "game/physics/af/AF_Fixed.h"

#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/af/AF_Body.h"
#include "game/physics/af/AF_JointMath.h"
#include "game/physics/af/Physics_AF.h"
#include "game/physics/af/AF_SaveRead.h"

zkAFConstraint_Fixed::zkAFConstraint_Fixed(const zkStr& newName, zkAFBody* b1, zkAFBody* b2) {
    InitJoint(CONSTRAINT_FIXED, newName, b1, b2, 6);
    // Must follow InitJoint, which sets the bodies whose poses are measured here.
    InitOffset();
}

void zkAFConstraint_Fixed::InitOffset() { AFRelativePlacement(*body1, body2, targetOffset, targetAxis); }

void zkAFConstraint_Fixed::SetBody1(zkAFBody* body) {
    if (body1 != body) {
        body1 = body;
        InitOffset();
        if (physics != nullptr) {
            physics->SetChanged();
        }
    }
}

void zkAFConstraint_Fixed::SetBody2(zkAFBody* body) {
    if (body2 != body) {
        body2 = body;
        InitOffset();
        if (physics != nullptr) {
            physics->SetChanged();
        }
    }
}

void zkAFConstraint_Fixed::Evaluate(float invTimeStep) {
    // The frame places the target, while the body2 test below decides whether J2 gets rows. With
    // no frame the stored target is already in world space.
    const zkAFBody* frame = AFSecondFrame(*this);
    zkVec3 a2 = vec3Zero;
    zkVec3 target = targetOffset;
    zkMat3 targetOrientation = targetAxis;
    if (frame != nullptr) {
        a2 = targetOffset * frame->current->worldAxis;
        target = frame->current->worldOrigin + a2;
        targetOrientation = targetAxis * frame->current->worldAxis;
    }
    AFZeroMatrix(J1, 6, 6);
    for (int i = 0; i < 6; i++) {
        J1[i][i] = 1.0f;
    }
    AFZeroMatrix(J2, 6, 6);
    if (body2 != nullptr) {
        AFSetPointRows(J2, -1.0f, a2, 1.0f);
        for (int i = 3; i < 6; i++) {
            J2[i][i] = -1.0f;
        }
    }
    // Asks for a fraction of the error to be removed in one step; the clamp limits the correction
    // when the bodies are far off target.
    const float scale = -(AF_ERROR_REDUCTION * invTimeStep);
    const zkVec3 offsetError = target - body1->current->worldOrigin;
    const zkVec3 angleError = AFOrientationError(body1->current->worldAxis, targetOrientation);
    for (int i = 0; i < 3; i++) {
        c1[i] = AFClampCorrection(scale * offsetError[i]);
        c1[i + 3] = AFClampCorrection(scale * angleError[i]);
    }
}

void zkAFConstraint_Fixed::GetCenter(zkVec3& center) {
    center = body1->current->worldOrigin;
}

void zkAFConstraint_Fixed::DebugDraw() {
    if (gameRenderWorld == nullptr) {
        return;
    }
    const zkAFBody* frame = AFSecondFrame(*this);
    const zkVec3 end = frame != nullptr ? frame->current->worldOrigin : vec3Zero;
    RenderWorldDebugLine(gameRenderWorld, zkVec4(1, 0, 0, 1), body1->current->worldOrigin, end, 0, false);
}

void zkAFConstraint_Fixed::Translate(const zkVec3& translation) {
    // With a body 2 the offset is relative and follows that body by itself; without one the target
    // has to be moved along with the figure.
    if (body2 == nullptr) {
        targetOffset += translation;
    }
}

void zkAFConstraint_Fixed::Rotate(const zkRotation& rotation) {
    if (body2 == nullptr) {
        AFRotatePlacement(targetOffset, targetAxis, rotation);
    }
}

void zkAFConstraint_Fixed::Save(zkSaveGame* savefile) const {
    zkAFConstraint::Save(savefile);
    savefile->WriteVec3(targetOffset);
    savefile->WriteMat3(targetAxis);
}

void zkAFConstraint_Fixed::Restore(zkRestoreGame* savefile) {
    zkAFConstraint::Restore(savefile);
    // Loads the saved target as it is, in the order Save wrote it, without capturing it again from
    // the current poses.
    AFReadFinite(savefile, targetOffset);
    AFReadFinite(savefile, targetAxis);
}
