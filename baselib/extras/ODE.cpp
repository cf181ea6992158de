/*
 * Advances a float state by one explicit Euler step, calling the derivative function once per
 * step, at t0.
 */
#include "baselib/extras/ODE.h"

#include "baselib/core/Lib.h"

zkODE_Euler::zkODE_Euler(int stateSize, zkODEDerivativeFn derivativeFn, const void* callbackData)
    : zkODE(stateSize, derivativeFn, callbackData), rates(nullptr) {
    if (stateSize < 0) {
        zkLib::FatalError("zkODE_Euler: bad state size %d", stateSize);
    }
    rates = new float[stateSize > 0 ? stateSize : 1];
}

zkODE_Euler::~zkODE_Euler() {
    delete[] rates;
}

float zkODE_Euler::Evaluate(const float* state, float* newState, float t0, float t1) {
    // All rates are computed before the loop writes newState, which is what lets it be the same
    // array as state.
    derivativeFn(t0, callbackData, state, rates);
    const float delta = t1 - t0;
    for (int i = 0; i < stateSize; i++) {
        newState[i] = delta * rates[i] + state[i];
    }
    return delta;
}
