/*
 * Steps a joint's angles toward a clamped target and hands the scaled result to the animator. Init
 * comes first, as it finds the joint; SetTarget then records how far each axis has to go, and
 * repeated Update calls move the angles and measure progress against those distances. Limits,
 * target and current angles are all unscaled.
 */
#include "game/specific/defences/BoneTurnController.h"

#include <algorithm>
#include <cmath>

#include "game/entity/Entity.h"
#include "game/GameLocal.h"
#include "game/anim/Animator.h"
#include "game/gamesys/SaveGame.h"

namespace {
// Below this start difference an axis counts as already there.
constexpr float MIN_TOTAL_TURN = 0.001f;
}  // namespace

void wqBoneTurnController::Init(zkEntity* newOwner, const char* jointName, const zkAngles& minimum,
                                const zkAngles& maximum, const zkAngles& turnRate, const zkAngles& jointScale) {
    owner = newOwner;
    zkAnimator* animator = owner != nullptr ? owner->GetAnimator() : nullptr;
    // Without an owner or animator the joint stays -1, and Update then does nothing.
    joint = animator != nullptr ? animator->GetJointHandle(jointName) : -1;
    target = zkAngles(0.0f, 0.0f, 0.0f);
    current = zkAngles(0.0f, 0.0f, 0.0f);
    for (int axis = 0; axis < 3; axis++) {
        progress[axis] = 0.0f;
    }
    minAngles = minimum;
    maxAngles = maximum;
    rate = turnRate;
    scale = jointScale;
}

bool wqBoneTurnController::SetTarget(const zkAngles& angles) {
    target = angles;
    const bool clamped = ClampTarget();
    for (int axis = 0; axis < 3; axis++) {
        // Measured after clamping and from the present angles, so a new target in mid-turn starts
        // progress afresh.
        total[axis] = std::fabs(target[axis] - current[axis]);
    }
    return !clamped;
}

bool wqBoneTurnController::ClampTarget() {
    bool changed = false;
    for (int axis = 0; axis < 3; axis++) {
        if (target[axis] > maxAngles[axis]) {
            target[axis] = maxAngles[axis];
            changed = true;
        }
        // Tested after the maximum and not as an else: with maximum 10 and minimum 20, a target of
        // 30 becomes 10 and then 20.
        if (target[axis] < minAngles[axis]) {
            target[axis] = minAngles[axis];
            changed = true;
        }
    }
    return changed;
}

void wqBoneTurnController::Update() {
    zkAnimator* animator = owner != nullptr ? owner->GetAnimator() : nullptr;
    if (animator == nullptr || joint == -1) {
        return;
    }
    const float stepScale = UPDATE_SECONDS * gameLocal.GetTimeScale();
    for (int axis = 0; axis < 3; axis++) {
        const float step = rate[axis] * stepScale;
        // A remainder smaller than the step is added whole, so the axis does not overshoot. The
        // rate must not be negative, or the clamp bounds would cross. Angles are not wrapped: 170
        // to -170 turns back through 340 degrees.
        current[axis] += std::clamp(target[axis] - current[axis], -step, step);
    }
    const zkAngles scaled(current.pitch * scale.pitch, current.yaw * scale.yaw, current.roll * scale.roll);
    animator->SetJointAxis(joint, JMOD_WORLD, scaled.ToMat3());
    for (int axis = 0; axis < 3; axis++) {
        // With 40 degrees to go at the start and 10 left, progress is 0.75. A tiny total counts as
        // finished, which also avoids dividing by zero.
        progress[axis] =
            total[axis] > MIN_TOTAL_TURN ? 1.0f - std::fabs(target[axis] - current[axis]) / total[axis] : 1.0f;
    }
}

void wqBoneTurnController::Save(zkSaveGame* savefile) const {
    savefile->WriteAngles(zkAngles(progress[0], progress[1], progress[2]));
    savefile->WriteAngles(zkAngles(total[0], total[1], total[2]));
    savefile->WriteInt(joint);
    savefile->WriteAngles(target);
    savefile->WriteAngles(current);
    savefile->WriteAngles(minAngles);
    savefile->WriteAngles(maxAngles);
    savefile->WriteAngles(scale);
    savefile->WriteAngles(rate);
    savefile->WriteObject(owner);
}

// Reads in the exact order Save writes; the two float arrays travel as angles and are unpacked by
// axis.
void wqBoneTurnController::Restore(zkRestoreGame* savefile) {
    zkAngles read;
    savefile->ReadAngles(read);
    for (int axis = 0; axis < 3; axis++) {
        progress[axis] = read[axis];
    }
    savefile->ReadAngles(read);
    for (int axis = 0; axis < 3; axis++) {
        total[axis] = read[axis];
    }
    savefile->ReadInt(joint);
    savefile->ReadAngles(target);
    savefile->ReadAngles(current);
    savefile->ReadAngles(minAngles);
    savefile->ReadAngles(maxAngles);
    savefile->ReadAngles(scale);
    savefile->ReadAngles(rate);
    savefile->ReadObject(owner);
}
