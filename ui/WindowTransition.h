#ifndef UI_WINDOWTRANSITION_H
#define UI_WINDOWTRANSITION_H

// One running transition of a window variable: accelerating, linear and
// decelerating phases between two 4-float values. The fields from the start
// time to the current value are written to save games as they are, so
// their layout is binding.

#include <cstddef>

#include "baselib/math/Vector.h"

class zkWinVar;

// Phase types of a transition.
enum transitionPhase_t {
    TRANSITION_NO_DURATION = 1,  // ends at its first advance
    TRANSITION_LINEAR = 2,
    TRANSITION_ACCELERATING = 4,
    TRANSITION_DECELERATING = 8,
};

struct zkWindowTransition {
    zkWinVar* target = nullptr;  // 8: not owned
    int variableCode = 0;        // 4: set only by a restored save
    float startTime = 0.0f;      // 4: msec
    float accelTime = 0.0f;      // 4
    float linearTime = 0.0f;     // 4
    float decelTime = 0.0f;      // 4
    zkVec4 startValue;           // 16
    zkVec4 endValue;             // 16
    int phaseType = 0;           // 4: transitionPhase_t
    float phaseStart = 0.0f;     // 4
    float phaseDuration = 0.0f;  // 4
    zkVec4 phaseStartValue;      // 16
    zkVec4 baseSpeed;            // 16: always 0 for transitions
    zkVec4 speed;                // 16: units per second at full speed
    float currentTime = -1.0f;   // 4: msec of the cached value, -1 when none
    zkVec4 currentValue;         // 16
    // Not saved. Set by the save reader while the target is a stand-in
    // holding the owner's name, cleared by the fix-up that replaces it.
    bool ownerPending = false;   // 1
};

// The saved span: start time to the end of the current value.
struct zkWindowTransitionLayout {
    static_assert(offsetof(zkWindowTransition, startTime) == 12);
    static_assert(offsetof(zkWindowTransition, currentValue) + sizeof(zkVec4) -
                      offsetof(zkWindowTransition, startTime) == 128);
};

#endif
