// Advancing transitions (accelerating, linear and decelerating phases) and
// the rotate/shear transform a window draws with.

#include <algorithm>
#include <cmath>

#include "baselib/core/TimeUnits.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Rotation.h"
#include "framework/Common.h"
#include "ui/GuiCanvas.h"
#include "ui/UserInterfaceLocal.h"
#include "ui/Window.h"

namespace {

// Largest difference from the identity, per matrix element, that SetupTransform still treats as no
// transform at all.
constexpr float TRANSFORM_EPSILON = 1e-6f;

float EndTime(const zkWindowTransition& tr) {
    return tr.startTime + tr.accelTime + tr.linearTime + tr.decelTime;
}

// Starts the phase that holds elapsed time when it is not the current one.
void EnterPhase(zkWindowTransition& tr, float elapsed) {
    // Deceleration is the fallback, so it also covers times past the end. The strict comparisons
    // skip empty phases: with accelTime 0 and linearTime 300, elapsed 0 goes straight to the
    // linear phase.
    int phase = TRANSITION_DECELERATING;
    if (elapsed < tr.accelTime) {
        phase = TRANSITION_ACCELERATING;
    } else if (elapsed < tr.accelTime + tr.linearTime) {
        phase = TRANSITION_LINEAR;
    }
    if (phase == tr.phaseType) {
        return;
    }
    tr.phaseType = phase;
    if (phase == TRANSITION_ACCELERATING) {
        tr.phaseStart = tr.startTime;
        tr.phaseDuration = tr.accelTime;
        tr.phaseStartValue = tr.startValue;
    } else if (phase == TRANSITION_LINEAR) {
        tr.phaseStart = tr.startTime + tr.accelTime;
        tr.phaseDuration = tr.linearTime;
        // Speed ramps up from 0, so acceleration covers half the distance of full speed: 500 ms at
        // a speed of 100 moves 25 units.
        tr.phaseStartValue = tr.startValue + tr.speed * (tr.accelTime * MS_TO_SECONDS * 0.5f);
    } else {
        tr.phaseStart = tr.startTime + tr.accelTime + tr.linearTime;
        tr.phaseDuration = tr.decelTime;
        // Counted back from the end value, so that the slowing curve lands on it.
        tr.phaseStartValue = tr.endValue - tr.speed * (tr.decelTime * MS_TO_SECONDS * 0.5f);
    }
    // Without this, a second query at the same time could return the value cached for the phase
    // just left.
    tr.currentTime = -1.0f;
    tr.currentValue = tr.phaseStartValue;
}

}  // namespace

// Picks the phase for t, then integrates the speed over the part of that phase already passed.
// Repeated calls with the same t are answered from the cache.
zkVec4 zkWindow::TransitionValueAt(zkWindowTransition& tr, float t) {
    EnterPhase(tr, t - tr.startTime);
    if (t == tr.currentTime) {
        return tr.currentValue;
    }
    tr.currentTime = t;
    if (t < tr.phaseStart) {
        return tr.phaseStartValue;
    }
    // Times past the phase hold its last value instead of running on.
    const float clamped = std::min(t, tr.phaseStart + tr.phaseDuration);
    zkVec4 value = tr.phaseStartValue;
    if (tr.phaseType == TRANSITION_LINEAR) {
        const float s = (clamped - tr.phaseStart) * MS_TO_SECONDS;
        value = tr.phaseStartValue + (tr.baseSpeed + tr.speed) * s;
    } else if (tr.phaseDuration != 0.0f) {
        const float d = (clamped - tr.phaseStart) / tr.phaseDuration;
        const float seconds = tr.phaseDuration * MS_TO_SECONDS;
        // Area under the speed ramp, with d running from 0 to 1. At d = 0.5 acceleration has
        // covered 0.125 and deceleration 0.375; both reach 0.5 at d = 1, which matches the halves
        // used in EnterPhase.
        const float share = tr.phaseType == TRANSITION_ACCELERATING ? 0.5f * d * d : d - 0.5f * d * d;
        value = tr.phaseStartValue + tr.baseSpeed * d + tr.speed * (share * seconds);
    }
    tr.currentValue = value;
    return value;
}

// The variable's run-time type decides how many components are used: scalars take x alone. A null
// target or another type is left alone without a message.
void zkWindow::AssignTransitionValue(zkWinVar* target, const zkVec4& value) {
    if (auto* vec = dynamic_cast<zkWinVec4*>(target)) {
        *vec = value;
    } else if (auto* rectangle = dynamic_cast<zkWinRectangle*>(target)) {
        *rectangle = zkRectangle(value.x, value.y, value.z, value.w);
    } else if (auto* number = dynamic_cast<zkWinFloat*>(target)) {
        *number = value.x;
    } else if (auto* pointer = dynamic_cast<zkWinFloatPtr*>(target)) {
        *pointer = value.x;
    }
}

void zkWindow::RunTransitions() {
    const float t = static_cast<float>(gui != nullptr ? gui->GetTime() : 0);
    bool allDone = true;
    for (int i = 0; i < transitions.Num(); i++) {
        zkWindowTransition& tr = transitions[i];
        // A finished transition gets the exact end value, free of rounding from the curve. It
        // stays listed and is written again on each run until the whole list is cleared.
        if (t >= EndTime(tr) && tr.target != nullptr) {
            AssignTransitionValue(tr.target, tr.endValue);
            continue;
        }
        allDone = false;
        if (tr.target == nullptr) {
            common->Warning("Invalid transitional data for window %s in gui %s", name.c_str(), GuiName());
            continue;
        }
        AssignTransitionValue(tr.target, TransitionValueAt(tr, t));
    }
    if (allDone) {
        transitions.Clear();
        flags &= ~WINFLAG_TRANSITIONING;
    }
}

// Counts this window and all its descendants, including ended transitions whose list has not been
// cleared yet.
int zkWindow::NumTransitions() const {
    int count = transitions.Num();
    for (int i = 0; i < children.Num(); i++) {
        count += children[i]->NumTransitions();
    }
    return count;
}

// Builds rotation times shear around the window's origin point. The canvas is called only when the
// result differs from the identity.
void zkWindow::SetupTransform(float x, float y) {
    if (dc == nullptr) {
        return;
    }
    const zkVec3 centre(x + origin[0], y + origin[1], 0.0f);
    zkMat3 m;
    m.Identity();
    const float angle = rotate;
    if (angle != 0.0f) {
        m = zkRotation(centre, zkVec3(0.0f, 0.0f, 1.0f), angle).ToMat3();
    }
    const zkVec2& sh = shear.Value();
    if (sh.x != 0.0f || sh.y != 0.0f) {
        zkMat3 s;
        s.Identity();
        s[0][1] = sh.x;
        s[1][0] = sh.y;
        m = m * s;
    }
    zkMat3 identity;
    identity.Identity();
    for (int row = 0; row < 3; row++) {
        for (int col = 0; col < 3; col++) {
            if (std::fabs(m[row][col] - identity[row][col]) > TRANSFORM_EPSILON) {
                dc->SetTransform(centre, m);
                return;
            }
        }
    }
}
