#ifndef FRAMEWORK_DECL_TYPES_CURVE_H
#define FRAMEWORK_DECL_TYPES_CURVE_H

// Time-keyed curves. zkCurve keeps keys sorted by time and evaluates as a
// step function; zkCurve_Spline adds boundary handling (keys beyond the ends
// continue the end segments in a straight line, or wrap in closed mode);
// zkCurve_BSpline adds the order; zkCurve_UniformCubicBSpline evaluates the
// value and its first two derivatives. T needs +, -, * float and Zero();
// zkAngles components are treated like a vector's.
//
// The key lookup caches the last interval, so evaluating at slowly rising
// times costs no search.

#include "baselib/containers/List.h"

template <class T>
class zkCurve {
public:
    static constexpr int KEY_GRANULARITY = 16;

    zkCurve() {
        keyTimes.SetGranularity(KEY_GRANULARITY);
        keyValues.SetGranularity(KEY_GRANULARITY);
    }
    virtual ~zkCurve() {}                                                    // 0

    // A key at a time that already exists goes in front of the existing one.
    virtual int InsertKey(float time, const T& value) {                      // 1
        const int i = FindKeyIndex(time);
        keyTimes.Insert(time, i);
        keyValues.Insert(value, i);
        dirty = true;
        return i;
    }
    virtual void RemoveKey(int index) {                                      // 2
        if (index >= 0 && index < keyValues.Num()) {
            keyValues.RemoveIndex(index);
        }
        if (index >= 0 && index < keyTimes.Num()) {
            keyTimes.RemoveIndex(index);
        }
        dirty = true;
    }
    virtual void Clear() {                                                   // 3
        keyTimes.Clear();
        keyValues.Clear();
        cachedIndex = -1;
        dirty = true;
    }
    // A step curve: the value of the first key at or after the time, or the last key.
    virtual T ValueAt(float time) const {                                    // 4
        if (keyValues.Num() == 0) {
            return ZeroValue();
        }
        const int i = FindKeyIndex(time);
        return i < keyValues.Num() ? keyValues[i] : keyValues[keyValues.Num() - 1];
    }
    virtual T FirstDerivativeAt(float) const { return ZeroValue(); }         // 5
    virtual T SecondDerivativeAt(float) const { return ZeroValue(); }        // 6
    virtual bool HasEnded(float time) const {                                // 7
        return keyTimes.Num() == 0 || time >= keyTimes[keyTimes.Num() - 1];
    }
    virtual bool SmoothJoinTo(const zkCurve<T>*) { return false; }           // 8

    int GetNumKeys() const { return keyValues.Num(); }
    float GetKeyTime(int index) const { return keyTimes[index]; }
    const T& GetKeyValue(int index) const { return keyValues[index]; }

    // The insertion position of time (the first key not below it), or the
    // index of a key at exactly that time.
    int FindKeyIndex(float time) const {
        const int n = keyTimes.Num();
        const int c = cachedIndex;
        if (n > 0 && c >= 0 && c <= n) {
            if (c == 0 && time <= keyTimes[0]) {
                return 0;
            }
            if (c == n && time > keyTimes[n - 1]) {
                return n;
            }
            if (c > 0 && c < n && keyTimes[c - 1] < time && time <= keyTimes[c]) {
                return c;
            }
            if (c < n && time > keyTimes[c] && (c + 1 == n || time <= keyTimes[c + 1])) {
                cachedIndex = c + 1;
                return c + 1;
            }
        }
        int offset = 0;
        int above = 0;
        int length = n;
        if (n > 0) {
            int mid = 0;
            do {
                mid = length / 2;
                const int k = offset + mid;
                if (time == keyTimes[k]) {
                    return k;
                }
                length -= mid;
                above = keyTimes[k] < time ? 1 : 0;
                if (above != 0) {
                    offset = k;
                }
            } while (mid != 0);
        }
        cachedIndex = offset + above;
        return cachedIndex;
    }

protected:
    T ZeroValue() const {
        T zero;
        zero.Zero();
        return zero;
    }

    zkList<float> keyTimes;
    zkList<T> keyValues;
    mutable int cachedIndex = -1;
    bool dirty = false;
};

enum zkCurveBoundary : int {
    CURVE_BOUNDARY_FREE = 0,
    CURVE_BOUNDARY_CLAMPED = 1,
    CURVE_BOUNDARY_CLOSED = 2,
};

template <class T>
class zkCurve_Spline : public zkCurve<T> {
public:
    virtual void SetBoundaryMode(int mode) {                                 // 9
        boundaryMode = mode;
        this->dirty = true;
    }
    virtual int GetBoundaryMode() const { return boundaryMode; }             // 10
    virtual void SetCloseTime(float time) {                                  // 11
        closeTime = time;
        this->dirty = true;
    }
    virtual float GetCloseTime() const {                                     // 12
        return boundaryMode == CURVE_BOUNDARY_CLOSED ? closeTime : 0.0f;
    }

protected:
    float LimitTime(float time) const {
        const int n = this->keyTimes.Num();
        if (boundaryMode == CURVE_BOUNDARY_CLAMPED && n > 0) {
            if (time < this->keyTimes[0]) {
                return this->keyTimes[0];
            }
            if (time >= this->keyTimes[n - 1]) {
                return this->keyTimes[n - 1];
            }
        }
        return time;
    }

    // Keys beyond the ends: wrapped in closed mode, else the end segments continued.
    float KeyTime(int i) const {
        const zkList<float>& times = this->keyTimes;
        const int n = times.Num();
        if (i >= 0 && i <= n - 1) {
            return times[i];
        }
        if (boundaryMode == CURVE_BOUNDARY_CLOSED) {
            const float period = times[n - 1] + closeTime;
            const float laps = static_cast<float>(i / n);
            if (i < 0) {
                return laps * period - (period - times[WrapIndex(i, n)]);
            }
            return laps * period + times[i % n];
        }
        if (n < 2) {
            return times[0];
        }
        if (i < 0) {
            return times[0] + static_cast<float>(i) * (times[1] - times[0]);
        }
        return times[n - 1] + static_cast<float>(i - (n - 1)) * (times[n - 1] - times[n - 2]);
    }

    T KeyValue(int i) const {
        const zkList<T>& values = this->keyValues;
        const int n = values.Num();
        if (i >= 0 && i <= n - 1) {
            return values[i];
        }
        if (boundaryMode == CURVE_BOUNDARY_CLOSED) {
            return i < 0 ? values[WrapIndex(i, n)] : values[i % n];
        }
        if (n < 2) {
            return values[0];
        }
        if (i < 0) {
            return values[0] + (values[1] - values[0]) * static_cast<float>(i);
        }
        return values[n - 1] + (values[n - 1] - values[n - 2]) * static_cast<float>(i - (n - 1));
    }

    int boundaryMode = CURVE_BOUNDARY_FREE;
    float closeTime = 0.0f;

private:
    // n + i mod n for a negative i; a whole multiple of n wraps to 0, not n.
    static int WrapIndex(int i, int n) { return (n + i % n) % n; }
};

template <class T>
class zkCurve_BSpline : public zkCurve_Spline<T> {
public:
    static constexpr int DEFAULT_ORDER = 4;

    virtual int GetOrder() const { return order; }                           // 13
    virtual void SetOrder(int newOrder) { order = newOrder; }                // 14

protected:
    int order = DEFAULT_ORDER;
};

template <class T>
class zkCurve_UniformCubicBSpline : public zkCurve_BSpline<T> {
public:
    zkCurve_UniformCubicBSpline() { this->order = 4; }

    T ValueAt(float time) const override {
        if (this->keyValues.Num() < 2) {
            return zkCurve<T>::ValueAt(time);
        }
        float u = 0.0f;
        float interval = 0.0f;
        const int i = Locate(time, u, interval);
        const float weights[4] = {
            (((3.0f - u) * u - 3.0f) * u + 1.0f) * ONE_SIXTH,
            ((3.0f * u - 6.0f) * u * u + 4.0f) * ONE_SIXTH,
            (((3.0f - 3.0f * u) * u + 3.0f) * u + 1.0f) * ONE_SIXTH,
            u * u * u * ONE_SIXTH,
        };
        return Blend(i, weights);
    }
    T FirstDerivativeAt(float time) const override {
        return DerivativeAt(time, 1, [](float u, float (&weights)[4]) {
            weights[0] = -0.5f * u * u + u - 0.5f;
            weights[1] = 1.5f * u * u - 2.0f * u;
            weights[2] = -1.5f * u * u + u + 0.5f;
            weights[3] = 0.5f * u * u;
        });
    }
    T SecondDerivativeAt(float time) const override {
        return DerivativeAt(time, 2, [](float u, float (&weights)[4]) {
            weights[0] = 1.0f - u;
            weights[1] = 3.0f * u - 2.0f;
            weights[2] = 1.0f - 3.0f * u;
            weights[3] = u;
        });
    }
    bool HasEnded(float time) const override {
        return this->boundaryMode != CURVE_BOUNDARY_CLOSED && zkCurve<T>::HasEnded(time);
    }

private:
    static constexpr float ONE_SIXTH = 0.16666667f;

    // The key index of the segment holding time, the fraction u through it
    // and the segment's length. Two keys at one time give u = 0.
    int Locate(float time, float& u, float& interval) const {
        const float limited = this->LimitTime(time);
        const int i = this->FindKeyIndex(limited);
        const float start = this->KeyTime(i - 1);
        interval = this->KeyTime(i) - start;
        u = interval != 0.0f ? (limited - start) / interval : 0.0f;
        return i;
    }

    // The derivative of the given order (1 or 2) at time: the key values
    // blended with the weights for u, per segment length to that power. Zero
    // without two keys or inside a segment of no length.
    template <class Weights>
    T DerivativeAt(float time, int order, Weights weightsAt) const {
        if (this->keyValues.Num() < 2) {
            return this->ZeroValue();
        }
        float u = 0.0f;
        float interval = 0.0f;
        const int i = Locate(time, u, interval);
        if (interval == 0.0f) {
            return this->ZeroValue();
        }
        float weights[4];
        weightsAt(u, weights);
        return Blend(i, weights) * (1.0f / (order == 1 ? interval : interval * interval));
    }

    T Blend(int i, const float (&weights)[4]) const {
        T sum = this->ZeroValue();
        for (int k = 0; k < 4; k++) {
            sum = sum + this->KeyValue(i - 2 + k) * weights[k];
        }
        return sum;
    }
};

#endif
