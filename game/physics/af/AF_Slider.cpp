/*
 * Takes away five of body 1's six degrees of freedom against the second frame. The constructor
 * records the current relative placement as the target; Evaluate carries that target and the slide
 * axis into the world and writes three rotation rows and two sideways rows from the difference.
 * SetAxis has to come before the first step, since the axis starts as a zero vector.
 */
#include "game/physics/af/AF_Slider.h"

#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/af/AF_Body.h"
#include "game/physics/af/AF_JointMath.h"
#include "game/physics/af/Physics_AF.h"
#include "game/physics/af/AF_SaveRead.h"

zkAFConstraint_Slider::zkAFConstraint_Slider(const zkStr& newName, zkAFBody* b1, zkAFBody* b2) {
    InitJoint(CONSTRAINT_SLIDER, newName, b1, b2, 5);
    // The target is taken from the poses at this moment, so the bodies must already stand where
    // the joint should hold them.
    AFRelativePlacement(*body1, body2, targetOffset, targetAxis);
}

void zkAFConstraint_Slider::SetAxis(const zkVec3& worldAxis) {
    const zkVec3 n = AFNormalized(worldAxis);
    slideAxis = body2 != nullptr ? AFToFrame(n, body2->current->worldAxis) : n;
}

void zkAFConstraint_Slider::Evaluate(float invTimeStep) {
    const zkAFBody* frame = AFSecondFrame(*this);
    zkVec3 d = slideAxis;
    zkVec3 target = targetOffset;
    zkMat3 targetOrientation = targetAxis;
    if (frame != nullptr) {
        const zkMat3& axis = frame->current->worldAxis;
        d = slideAxis * axis;
        target = frame->current->worldOrigin + targetOffset * axis;
        targetOrientation = targetAxis * axis;
    }
    zkVec3 first;
    zkVec3 second;
    // Two directions across the axis. There is no row along d, which is what leaves the slide
    // free.
    AFPerpendicularPair(d, first, second);
    const zkVec3 offsetError = target - body1->current->worldOrigin;
    const zkVec3 angleError = AFOrientationError(body1->current->worldAxis, targetOrientation);
    const zkVec3 axes[3] = {zkVec3(1, 0, 0), zkVec3(0, 1, 0), zkVec3(0, 0, 1)};
    for (int i = 0; i < 3; i++) {
        SetRow(J1, i, vec3Zero, axes[i]);
    }
    SetRow(J1, 3, first, vec3Zero);
    SetRow(J1, 4, second, vec3Zero);
    if (body2 != nullptr) {
        for (int i = 0; i < 3; i++) {
            SetRow(J2, i, vec3Zero, -axes[i]);
        }
        SetRow(J2, 3, -first, vec3Zero);
        SetRow(J2, 4, -second, vec3Zero);
    } else {
        AFZeroMatrix(J2, 5, 6);
    }
    // The solver drives J v + c1 to zero, so the minus sign turns an error into a velocity towards
    // the target: an offset of 2 along first makes c1[3] negative and moves body 1 along +first.
    const float scale = -(AF_ERROR_REDUCTION * invTimeStep);
    for (int i = 0; i < 3; i++) {
        c1[i] = AFClampCorrection(scale * angleError[i]);
    }
    c1[3] = AFClampCorrection(scale * (first * offsetError));
    c1[4] = AFClampCorrection(scale * (second * offsetError));
}

void zkAFConstraint_Slider::GetCenter(zkVec3& center) {
    center = body1->current->worldOrigin;
}

void zkAFConstraint_Slider::DebugDraw() {
    if (gameRenderWorld == nullptr) {
        return;
    }
    const zkVec3 d = slideAxis * body1->current->worldAxis;
    const zkVec3& start = body1->current->worldOrigin;
    RenderWorldDebugLine(gameRenderWorld, zkVec4(0, 1, 0, 1), start, start + d, 0, false);
}

void zkAFConstraint_Slider::Translate(const zkVec3& translation) {
    // With a body 2 the target is relative to that body and follows it without help.
    if (body2 == nullptr) {
        targetOffset += translation;
    }
}

void zkAFConstraint_Slider::Rotate(const zkRotation& rotation) {
    if (body2 == nullptr) {
        AFRotatePlacement(targetOffset, targetAxis, rotation);
        slideAxis = slideAxis * rotation.ToMat3();
    }
}

void zkAFConstraint_Slider::Save(zkSaveGame* savefile) const {
    zkAFConstraint::Save(savefile);
    savefile->WriteVec3(slideAxis);
    savefile->WriteVec3(targetOffset);
    savefile->WriteMat3(targetAxis);
}

void zkAFConstraint_Slider::Restore(zkRestoreGame* savefile) {
    // The reads follow the order of Save. Two swapped vectors would load without an error, because
    // they have the same size.
    zkAFConstraint::Restore(savefile);
    AFReadFinite(savefile, slideAxis);
    AFReadFinite(savefile, targetOffset);
    AFReadFinite(savefile, targetAxis);
}
