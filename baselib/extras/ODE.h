#ifndef BASELIB_EXTRAS_ODE_H
#define BASELIB_EXTRAS_ODE_H

// Integrators for ordinary differential equations over a float state. The
// rigid bodies step their 18-float state with one of these once a frame.
// Only the explicit Euler step exists: the bodies' time steps are small and
// their own damping keeps it stable, so a higher-order scheme was not worth
// its extra derivative calls.

// Writes d(state)/dt at `time` into `derivatives` (stateSize floats).
typedef void (*zkODEDerivativeFn)(float time, const void* callbackData, const float* state, float* derivatives);

class zkODE {
public:
    virtual ~zkODE() = default;                                                          // 0
    // Steps `state` from t0 to t1 into `newState` and returns t1 - t0. The two
    // arrays may be the same: each entry is read before it is written.
    virtual float Evaluate(const float* state, float* newState, float t0, float t1) = 0;  // 1

protected:
    zkODE(int stateSize, zkODEDerivativeFn derivativeFn, const void* callbackData)
        : stateSize(stateSize), derivativeFn(derivativeFn), callbackData(callbackData) {}

    int stateSize;
    zkODEDerivativeFn derivativeFn;
    const void* callbackData;  // not owned
};

class zkODE_Euler : public zkODE {
public:
    // A negative state size is a fatal error (there is nothing to allocate).
    zkODE_Euler(int stateSize, zkODEDerivativeFn derivativeFn, const void* callbackData);
    ~zkODE_Euler() override;

    zkODE_Euler(const zkODE_Euler&) = delete;
    zkODE_Euler& operator=(const zkODE_Euler&) = delete;

    float Evaluate(const float* state, float* newState, float t0, float t1) override;

private:
    float* rates;  // stateSize floats of scratch, rewritten by every call
};

#endif
