#ifndef BASELIB_MATH_CURVE_H
#define BASELIB_MATH_CURVE_H

// Time-keyed curves: a list of keys (time, value) evaluated as steps (the
// plain curve) or as one of five spline kinds with first and second
// derivatives. One template family serves every user: the game module's
// movers (B-spline, Catmull-Rom, non-uniform B-spline and NURBS over zkVec3)
// and the engine's recorded playbacks (uniform cubic B-spline over zkVec3 and
// zkAngles). The value type needs only +, - and multiplication by a float;
// zero is taken as a value minus itself.
//
// Keys beyond the ends are made up per boundary mode: open and clamped
// curves continue the first and last spans in a straight line; closed
// curves repeat with period (last key time + closeTime). The period index
// is the floor of j / n, so negative indexes that are whole multiples of n
// land on key 0 of an earlier period rather than past the last key.
//
// Evaluation is logically constant but moves `cachedIndex`, so a curve must
// not be evaluated from two threads at once.

#include <cmath>
#include <type_traits>

#include "baselib/containers/List.h"
#include "baselib/math/Vector.h"

enum CurveBoundaryMode {
    BoundaryOpen = 0,    // ends extrapolated along the first / last span
    BoundaryClamp = 1,   // as open, and the evaluation time is held to the key range
    BoundaryClosed = 2,  // keys repeat, the first one closeTime after the last
};

template <class T>
class zkCurve {
public:
    zkCurve() : cachedIndex(-1), modified(false) {}
    virtual ~zkCurve() = default;  // 0

    // Inserts before any key at the same time; returns the key's index.
    virtual int InsertKey(float time, const T& value) {  // 1
        const int index = KeyIndexAt(time);
        keyTimes.Insert(time, index);
        keyValues.Insert(value, index);
        modified = true;
        return index;
    }
    virtual void RemoveKey(int index) {  // 2
        keyValues.RemoveIndex(index);
        keyTimes.RemoveIndex(index);
        modified = true;
    }
    virtual void Clear() {  // 3
        ClearKeys();
        modified = true;
    }
    // Steps: the value of the key at KeyIndexAt(time), the last one past the end.
    virtual T ValueAt(float time) const {  // 4
        const int n = keyValues.Num();
        if (n == 0) {
            return T{};
        }
        const int index = KeyIndexAt(time);
        return keyValues[index < n ? index : n - 1];
    }
    virtual T FirstDerivativeAt(float) const { return Zero(); }   // 5
    virtual T SecondDerivativeAt(float) const { return Zero(); }  // 6
    virtual bool HasEnded(float time) const {                    // 7
        return keyTimes.Num() == 0 || time >= keyTimes[keyTimes.Num() - 1];
    }
    virtual bool SmoothJoinTo(const zkCurve<T>*) { return false; }  // 8

    int GetNumKeys() const { return keyTimes.Num(); }
    float GetKeyTime(int index) const { return keyTimes[index]; }
    const T& GetKeyValue(int index) const { return keyValues[index]; }

    // Index of the first key whose time is at or after `time`, n when none.
    // Tries the cached index and its successor before a binary search.
    int KeyIndexAt(float time) const;

    zkList<float> keyTimes;  // ascending
    zkList<T> keyValues;     // one per time
    mutable int cachedIndex;  // -1 = none
    bool modified;            // set by edits; informational only

protected:
    void ClearKeys() {
        keyTimes.Clear();
        keyValues.Clear();
        cachedIndex = -1;
    }
    T Zero() const { return keyValues.Num() > 0 ? keyValues[0] - keyValues[0] : T{}; }
};

template <class T>
int zkCurve<T>::KeyIndexAt(float time) const {
    const int n = keyTimes.Num();
    const int c = cachedIndex;
    if (c >= 0 && c <= n) {
        if (c == 0 && n > 0 && time <= keyTimes[0]) {
            return 0;
        }
        if (c == n && n > 0 && time > keyTimes[n - 1]) {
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
    int length = n;
    int offset = 0;
    int above = 0;
    int half = length;
    while (half > 0) {
        half = length / 2;
        const int probe = offset + half;
        if (time == keyTimes[probe]) {
            return probe;
        }
        length -= half;
        if (time > keyTimes[probe]) {
            offset = probe;
            above = 1;
        } else {
            above = 0;
        }
    }
    cachedIndex = offset + above;
    return cachedIndex;
}

// Boundary handling shared by the spline kinds; never created on its own.
template <class T>
class zkCurve_Spline : public zkCurve<T> {
public:
    bool HasEnded(float time) const override {
        return boundaryMode != BoundaryClosed && zkCurve<T>::HasEnded(time);
    }
    virtual void SetBoundaryMode(int mode) {  // 9
        boundaryMode = mode;
        this->modified = true;
    }
    virtual int GetBoundaryMode() const { return boundaryMode; }  // 10
    virtual void SetCloseTime(float time) {                         // 11
        closeTime = time;
        this->modified = true;
    }
    virtual float GetCloseTime() const { return boundaryMode == BoundaryClosed ? closeTime : 0.0f; }  // 12

    // Clamped curves hold the time to [first key, last key].
    float EffectiveTime(float time) const;
    // Key time for any integer index, made up beyond the ends per boundary mode.
    float KnotTime(int index) const;
    // Key value for any integer index, the same rule.
    T ControlValue(int index) const;

    int boundaryMode = BoundaryOpen;
    float closeTime = 0.0f;

protected:
    zkCurve_Spline() = default;

    // Period q = floor(index / count) and remainder 0 <= r < count.
    static void SplitIndex(int index, int count, int& period, int& remainder) {
        period = index >= 0 ? index / count : -((-index + count - 1) / count);
        remainder = index - period * count;
    }
    // Entry `index` of a per-key list for any integer index: wrapped round on
    // a closed curve, else carried on along the line through the two end
    // entries; `none` for an empty list.
    template <class V>
    V ExtendedKey(const zkList<V>& list, int index, const V& none) const;
    // Times and values a spline evaluation starts from; false with one key or
    // none, when `single` receives the result.
    bool SingleKey(T& single, bool derivative) const {
        const int n = this->keyValues.Num();
        if (n > 1 && this->keyTimes.Num() > 1) {
            return false;
        }
        single = (n == 0 || derivative) ? this->Zero() : this->keyValues[0];
        return true;
    }
};

template <class T>
float zkCurve_Spline<T>::EffectiveTime(float time) const {
    const int n = this->keyTimes.Num();
    if (boundaryMode != BoundaryClamp || n == 0) {
        return time;
    }
    if (time < this->keyTimes[0]) {
        return this->keyTimes[0];
    }
    if (time >= this->keyTimes[n - 1]) {
        return this->keyTimes[n - 1];
    }
    return time;
}

template <class T>
float zkCurve_Spline<T>::KnotTime(int index) const {
    const zkList<float>& times = this->keyTimes;
    const int n = times.Num();
    if (index >= 0 && index < n) {
        return times[index];
    }
    if (n == 0) {
        return 0.0f;
    }
    if (boundaryMode == BoundaryClosed) {
        int period;
        int remainder;
        SplitIndex(index, n, period, remainder);
        return static_cast<float>(period) * (times[n - 1] + closeTime) + times[remainder];
    }
    if (n < 2) {
        return times[0];
    }
    if (index < 0) {
        return times[0] + static_cast<float>(index) * (times[1] - times[0]);
    }
    return times[n - 1] + static_cast<float>(index - (n - 1)) * (times[n - 1] - times[n - 2]);
}

template <class T>
template <class V>
V zkCurve_Spline<T>::ExtendedKey(const zkList<V>& list, int index, const V& none) const {
    const int n = list.Num();
    if (index >= 0 && index < n) {
        return list[index];
    }
    if (n == 0) {
        return none;
    }
    if (boundaryMode == BoundaryClosed) {
        int period;
        int remainder;
        SplitIndex(index, n, period, remainder);
        return list[remainder];
    }
    if (n < 2) {
        return list[0];
    }
    if (index < 0) {
        return list[0] + (list[1] - list[0]) * static_cast<float>(index);
    }
    return list[n - 1] + (list[n - 1] - list[n - 2]) * static_cast<float>(index - (n - 1));
}

template <class T>
T zkCurve_Spline<T>::ControlValue(int index) const {
    return ExtendedKey(this->keyValues, index, T{});
}

// B-spline of any order with the recursive basis.
template <class T>
class zkCurve_BSpline : public zkCurve_Spline<T> {
public:
    static constexpr int DEFAULT_ORDER = 4;

    zkCurve_BSpline() = default;

    T ValueAt(float time) const override { return Evaluate(time, 0); }
    T FirstDerivativeAt(float time) const override { return Evaluate(time, 1); }
    T SecondDerivativeAt(float time) const override { return Evaluate(time, 2); }

    virtual int GetOrder() const { return order; }          // 13
    virtual void SetOrder(int value) { order = value; }     // 14

    // The basis of knot index m and order p at time t; zero spans are skipped.
    float Basis(int m, int p, float t) const;
    float BasisFirstDerivative(int m, int p, float t) const;
    float BasisSecondDerivative(int m, int p, float t) const;

    int order = DEFAULT_ORDER;

private:
    T Evaluate(float time, int derivative) const;
};

template <class T>
float zkCurve_BSpline<T>::Basis(int m, int p, float t) const {
    if (p <= 1) {
        return (this->KnotTime(m) < t && t <= this->KnotTime(m + 1)) ? 1.0f : 0.0f;
    }
    float sum = 0.0f;
    const float d1 = this->KnotTime(m + p - 1) - this->KnotTime(m);
    if (d1 != 0.0f) {
        sum += Basis(m, p - 1, t) * (t - this->KnotTime(m)) / d1;
    }
    const float d2 = this->KnotTime(m + p) - this->KnotTime(m + 1);
    if (d2 != 0.0f) {
        sum += Basis(m + 1, p - 1, t) * (this->KnotTime(m + p) - t) / d2;
    }
    return sum;
}

// Each lower-order basis is divided by its own knot span, so the derivative
// is exact for unevenly spaced keys as well (one shared span is exact only
// when the keys are evenly spaced).
template <class T>
float zkCurve_BSpline<T>::BasisFirstDerivative(int m, int p, float t) const {
    const float order = static_cast<float>(p - 1);
    return order * (Basis(m, p - 1, t) / (this->KnotTime(m + p - 1) - this->KnotTime(m)) -
                    Basis(m + 1, p - 1, t) / (this->KnotTime(m + p) - this->KnotTime(m + 1)));
}

template <class T>
float zkCurve_BSpline<T>::BasisSecondDerivative(int m, int p, float t) const {
    const float order = static_cast<float>(p - 1);
    return order * (BasisFirstDerivative(m, p - 1, t) / (this->KnotTime(m + p - 1) - this->KnotTime(m)) -
                    BasisFirstDerivative(m + 1, p - 1, t) / (this->KnotTime(m + p) - this->KnotTime(m + 1)));
}

template <class T>
T zkCurve_BSpline<T>::Evaluate(float time, int derivative) const {
    T result;
    if (this->SingleKey(result, derivative != 0)) {
        return result;
    }
    const float t = this->EffectiveTime(time);
    const int i = this->KeyIndexAt(t);
    result = this->Zero();
    for (int j = 0; j < order; j++) {
        const int k = i + j - order / 2;
        float weight;
        if (derivative == 0) {
            weight = Basis(k - 2, order, t);
        } else if (derivative == 1) {
            weight = BasisFirstDerivative(k - 2, order, t);
        } else {
            weight = BasisSecondDerivative(k - 2, order, t);
        }
        result = result + this->ControlValue(k) * weight;
    }
    return result;
}

// The uniform cubic B-spline of recorded playbacks: fixed weights per span.
template <class T>
class zkCurve_UniformCubicBSpline : public zkCurve_BSpline<T> {
public:
    zkCurve_UniformCubicBSpline() { this->order = 4; }

    T ValueAt(float time) const override { return Evaluate(time, 0); }
    T FirstDerivativeAt(float time) const override { return Evaluate(time, 1); }
    T SecondDerivativeAt(float time) const override { return Evaluate(time, 2); }

private:
    static constexpr float ONE_SIXTH = 0.16666667f;

    // Span index, fraction u through the span and its length at `time`. Two
    // keys at one time make a span of no length: u is 0 there rather than
    // a division by zero.
    void Span(float time, int& index, float& u, float& length) const;
    // A derivative is the weighted sum per span length to the power `power`;
    // zero inside a span of no length, whose slope is undefined.
    T Scaled(int index, const float weights[4], float length, int power) const;
    T Weighted(int index, const float weights[4]) const;
    T Evaluate(float time, int derivative) const;
};

template <class T>
void zkCurve_UniformCubicBSpline<T>::Span(float time, int& index, float& u, float& length) const {
    const float t = this->EffectiveTime(time);
    index = this->KeyIndexAt(t);
    const float start = this->KnotTime(index - 1);
    length = this->KnotTime(index) - start;
    u = length != 0.0f ? (t - start) / length : 0.0f;
}

template <class T>
T zkCurve_UniformCubicBSpline<T>::Weighted(int index, const float weights[4]) const {
    T result = this->Zero();
    for (int j = 0; j < 4; j++) {
        result = result + this->ControlValue(index - 2 + j) * weights[j];
    }
    return result;
}

template <class T>
T zkCurve_UniformCubicBSpline<T>::Scaled(int index, const float weights[4], float length, int power) const {
    if (length == 0.0f) {
        return this->Zero();
    }
    return Weighted(index, weights) * (1.0f / (power == 1 ? length : length * length));
}

template <class T>
T zkCurve_UniformCubicBSpline<T>::Evaluate(float time, int derivative) const {
    T result;
    if (this->SingleKey(result, derivative != 0)) {
        return result;
    }
    int index;
    float u;
    float length;
    Span(time, index, u, length);
    if (derivative == 0) {
        const float weights[4] = {
            (((3.0f - u) * u - 3.0f) * u + 1.0f) * ONE_SIXTH,
            ((3.0f * u - 6.0f) * u * u + 4.0f) * ONE_SIXTH,
            (((3.0f - 3.0f * u) * u + 3.0f) * u + 1.0f) * ONE_SIXTH,
            u * u * u * ONE_SIXTH,
        };
        return Weighted(index, weights);
    }
    if (derivative == 1) {
        const float weights[4] = {
            -0.5f * u * u + u - 0.5f,
            1.5f * u * u - 2.0f * u,
            -1.5f * u * u + u + 0.5f,
            0.5f * u * u,
        };
        return Scaled(index, weights, length, 1);
    }
    const float weights[4] = {1.0f - u, 3.0f * u - 2.0f, 1.0f - 3.0f * u, u};
    return Scaled(index, weights, length, 2);
}

// Catmull-Rom spline through the keys: four control values per span.
template <class T>
class zkCurve_CatmullRomSpline : public zkCurve_Spline<T> {
public:
    T ValueAt(float time) const override { return Evaluate(time, 0); }
    T FirstDerivativeAt(float time) const override { return Evaluate(time, 1); }
    T SecondDerivativeAt(float time) const override { return Evaluate(time, 2); }

private:
    T Evaluate(float time, int derivative) const;
};

template <class T>
T zkCurve_CatmullRomSpline<T>::Evaluate(float time, int derivative) const {
    T result;
    if (this->SingleKey(result, derivative != 0)) {
        return result;
    }
    const float t = this->EffectiveTime(time);
    const int i = this->KeyIndexAt(t);
    const float a = this->KnotTime(i - 1);
    const float span = this->KnotTime(i) - a;
    const float s = (t - a) / span;
    float w[4];
    float scale = 1.0f;
    if (derivative == 0) {
        w[0] = ((2.0f - s) * s - 1.0f) * s * 0.5f;
        w[1] = ((3.0f * s - 5.0f) * s * s + 2.0f) * 0.5f;
        w[2] = ((4.0f - 3.0f * s) * s + 1.0f) * s * 0.5f;
        w[3] = (s - 1.0f) * s * s * 0.5f;
    } else if (derivative == 1) {
        const double sd = s;
        w[0] = (2.0f - 1.5f * s) * s - 0.5f;
        w[1] = (4.5f * s - 5.0f) * s;
        w[2] = static_cast<float>((4.0 - 4.5 * sd) * sd + 0.5);
        w[3] = s * (1.5f * s) - s;
        scale = 1.0f / span;
    } else {
        w[0] = 2.0f - 3.0f * s;
        w[1] = 9.0f * s - 5.0f;
        w[2] = 4.0f - 9.0f * s;
        w[3] = 3.0f * s - 1.0f;
        scale = 1.0f / (span * span);
    }
    result = this->Zero();
    for (int j = 0; j < 4; j++) {
        result = result + this->ControlValue(i - 2 + j) * w[j];
    }
    return derivative == 0 ? result : result * scale;
}

// Non-uniform B-spline: the basis from the triangular scheme, on the call
// stack (no heap use per evaluation).
template <class T>
class zkCurve_NonUniformBSpline : public zkCurve_BSpline<T> {
public:
    // Orders above this are clamped for the scratch arrays.
    static constexpr int MAX_ORDER = 16;

    T ValueAt(float time) const override { return Evaluate(time, 0); }
    T FirstDerivativeAt(float time) const override { return Evaluate(time, 1); }
    T SecondDerivativeAt(float time) const override { return Evaluate(time, 2); }
    bool SmoothJoinTo(const zkCurve<T>* other) override;

protected:
    int ClampedOrder() const { return this->order < 1 ? 1 : (this->order > MAX_ORDER ? MAX_ORDER : this->order); }
    // Basis values N of order p at span i.
    void BasisValues(int i, int p, float t, float* out) const;
    // First-derivative weights of order p.
    void FirstDerivativeValues(int i, int p, float t, float* out) const;
    // Second-derivative weights of order p.
    void SecondDerivativeValues(int i, int p, float t, float* out) const;
    // The differencing shared by both derivatives over M = [0, lower], lower
    // being p - 1 weights: out[m] = c(m-1)·M[m] - c(m)·M[m+1], each weight
    // divided by its own knot span (exact for unevenly spaced keys too).
    void Difference(int i, int p, const float* lower, float* out) const;
    T Combine(int i, const float* weights) const;

private:
    T Evaluate(float time, int derivative) const;
};

template <class T>
void zkCurve_NonUniformBSpline<T>::BasisValues(int i, int p, float t, float* out) const {
    out[p - 1] = 1.0f;
    for (int r = 2; r <= p; r++) {
        out[p - r] = 0.0f;
        for (int s = p - r + 1; s < p; s++) {
            const int g = i - r + 1 + (s - (p - r + 1));
            const float start = this->KnotTime(g);
            const float omega = (t - start) / (this->KnotTime(g + r - 1) - start);
            out[s - 1] += (1.0f - omega) * out[s];
            out[s] *= omega;
        }
    }
}

template <class T>
void zkCurve_NonUniformBSpline<T>::Difference(int i, int p, const float* lower, float* out) const {
    for (int m = 0; m < p; m++) {
        const float current = m == 0 ? 0.0f : lower[m - 1];
        const float next = m + 1 < p ? lower[m] : 0.0f;
        // Weight m of order p belongs to the basis whose first knot is i + m - p.
        const float cThis = static_cast<float>(p - 1) / (this->KnotTime(i + m - 1) - this->KnotTime(i + m - p));
        const float cNext = static_cast<float>(p - 1) / (this->KnotTime(i + m) - this->KnotTime(i + m - p + 1));
        out[m] = cThis * current - cNext * next;
    }
}

template <class T>
void zkCurve_NonUniformBSpline<T>::FirstDerivativeValues(int i, int p, float t, float* out) const {
    if (p <= 1) {
        // Order 1 is constant on each span: there is no lower order to difference.
        out[0] = 0.0f;
        return;
    }
    float lower[MAX_ORDER];
    BasisValues(i, p - 1, t, lower);
    Difference(i, p, lower, out);
}

template <class T>
void zkCurve_NonUniformBSpline<T>::SecondDerivativeValues(int i, int p, float t, float* out) const {
    if (p <= 1) {
        out[0] = 0.0f;
        return;
    }
    float lower[MAX_ORDER];
    FirstDerivativeValues(i, p - 1, t, lower);
    Difference(i, p, lower, out);
}

template <class T>
T zkCurve_NonUniformBSpline<T>::Combine(int i, const float* weights) const {
    const int p = ClampedOrder();
    T result = this->Zero();
    for (int j = 0; j < p; j++) {
        result = result + this->ControlValue(i + j - p / 2) * weights[j];
    }
    return result;
}

template <class T>
T zkCurve_NonUniformBSpline<T>::Evaluate(float time, int derivative) const {
    T result;
    if (this->SingleKey(result, derivative != 0)) {
        return result;
    }
    const float t = this->EffectiveTime(time);
    const int i = this->KeyIndexAt(t);
    const int p = ClampedOrder();
    float weights[MAX_ORDER];
    if (derivative == 0) {
        BasisValues(i, p, t, weights);
    } else if (derivative == 1) {
        FirstDerivativeValues(i, p, t, weights);
    } else {
        SecondDerivativeValues(i, p, t, weights);
    }
    return Combine(i, weights);
}

template <class T>
bool zkCurve_NonUniformBSpline<T>::SmoothJoinTo(const zkCurve<T>* other) {
    if constexpr (!std::is_same_v<T, zkVec3>) {
        return false;
    } else {
        auto* next = const_cast<zkCurve_NonUniformBSpline<T>*>(dynamic_cast<const zkCurve_NonUniformBSpline<T>*>(other));
        const int n = this->keyValues.Num();
        if (next == nullptr || n < 2 || next->keyValues.Num() < 2) {
            return false;
        }
        const zkVec3 first = this->keyValues[n - 1];
        zkVec3 direction = this->keyValues[n - 1] - this->keyValues[n - 2];
        if (direction.LengthSqr() > 0.0f) {
            direction.Normalize();
        }
        const float distance = (next->keyValues[1] - next->keyValues[0]).Length();
        const zkVec3 second = first + direction * distance;
        const bool changed = next->keyValues[0] != first || next->keyValues[1] != second;
        next->keyValues[0] = first;
        next->keyValues[1] = second;
        return changed;
    }
}

// Rational B-spline: a weight per key.
template <class T>
class zkCurve_NURBS : public zkCurve_NonUniformBSpline<T> {
public:
    int InsertKey(float time, const T& value) override { return InsertWeightedKey(time, value, 1.0f); }
    void RemoveKey(int index) override {
        if (index < 0) {
            return;
        }
        this->keyValues.RemoveIndex(index);
        this->keyTimes.RemoveIndex(index);
        keyWeights.RemoveIndex(index);
    }
    void Clear() override {
        this->ClearKeys();
        keyWeights.Clear();
    }
    T ValueAt(float time) const override { return Evaluate(time, 0); }
    T FirstDerivativeAt(float time) const override { return Evaluate(time, 1); }
    T SecondDerivativeAt(float time) const override { return Evaluate(time, 2); }

    virtual int InsertWeightedKey(float time, const T& value, float weight) {  // 15
        const int index = this->KeyIndexAt(time);
        this->keyTimes.Insert(time, index);
        this->keyValues.Insert(value, index);
        keyWeights.Insert(weight, index);
        return index;
    }

    // Key weight for any integer index, by the boundary rule of the values.
    float ControlWeight(int index) const;

    zkList<float> keyWeights;  // one per key, 1 unless given

private:
    T Evaluate(float time, int derivative) const;
};

template <class T>
float zkCurve_NURBS<T>::ControlWeight(int index) const {
    return this->ExtendedKey(keyWeights, index, 1.0f);
}

template <class T>
T zkCurve_NURBS<T>::Evaluate(float time, int derivative) const {
    T result;
    if (this->SingleKey(result, derivative != 0)) {
        return result;
    }
    const float t = this->EffectiveTime(time);
    const int i = this->KeyIndexAt(t);
    const int p = this->ClampedOrder();
    float basis[zkCurve_NonUniformBSpline<T>::MAX_ORDER];
    float first[zkCurve_NonUniformBSpline<T>::MAX_ORDER];
    float second[zkCurve_NonUniformBSpline<T>::MAX_ORDER];
    this->BasisValues(i, p, t, basis);
    if (derivative >= 1) {
        this->FirstDerivativeValues(i, p, t, first);
    }
    if (derivative == 2) {
        this->SecondDerivativeValues(i, p, t, second);
    }
    const T zero = this->Zero();
    float wb = 0.0f, wd1 = 0.0f, wd2 = 0.0f;
    T vb = zero, vd1 = zero, vd2 = zero;
    for (int j = 0; j < p; j++) {
        const int k = i + j - p / 2;
        const float w = ControlWeight(k);
        const T weighted = this->ControlValue(k) * w;
        wb += basis[j] * w;
        vb = vb + weighted * basis[j];
        if (derivative >= 1) {
            wd1 += first[j] * w;
            vd1 = vd1 + weighted * first[j];
        }
        if (derivative == 2) {
            wd2 += second[j] * w;
            vd2 = vd2 + weighted * second[j];
        }
    }
    if (derivative == 0) {
        return vb * (1.0f / wb);
    }
    const T slope = vd1 * wb - vb * wd1;
    if (derivative == 1) {
        return slope * (1.0f / (wb * wb));
    }
    return ((vd2 * wb - vb * wd2) * (wb * wb) - slope * (2.0f * wb * wd1)) * (1.0f / (wb * wb * wb * wb));
}

#endif
