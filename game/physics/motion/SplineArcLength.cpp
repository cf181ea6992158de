/*
 * Measures a path curve by integrating its speed over time, and inverts that measure by a search.
 * Both queries first check the kept prefixes against the curve's key times, then use them for the
 * whole segments and integrate only inside the segment that holds the answer.
 */
#include "game/physics/motion/SplineArcLength.h"

#include <cmath>

namespace {

float Speed(const zkCurve_Spline<zkVec3>& curve, float time) { return curve.FirstDerivativeAt(time).Length(); }

}  // namespace

float zkSplineArcLength::SegmentLength(const zkCurve_Spline<zkVec3>& curve, float start, float end) {
    float h = end - start;
    float row0[ROMBERG_ORDER];
    float row1[ROMBERG_ORDER];
    row0[0] = 0.5f * h * (Speed(curve, start) + Speed(curve, end));
    // Each pass halves the step by adding the midpoints of the current intervals: 1, 2, 4 and 8
    // new samples on top of the two ends.
    for (int i = 2, m = 1; i <= ROMBERG_ORDER; i++, m <<= 1) {
        float sum = 0.0f;
        for (int j = 1; j <= m; j++) {
            sum += Speed(curve, start + h * (static_cast<float>(j) - 0.5f));
        }
        row1[0] = 0.5f * (row0[0] + h * sum);
        for (int k = 1, n = 4; k < i; k++, n <<= 2) {
            const float nf = static_cast<float>(n);
            // Richardson step: cancels the leading error of two estimates, for k = 1 as (4 * finer
            // - coarser) / 3.
            row1[k] = (nf * row1[k - 1] - row0[k - 1]) / (nf - 1.0f);
        }
        for (int k = 0; k < i; k++) {
            row0[k] = row1[k];
        }
        h *= 0.5f;
    }
    return row0[ROMBERG_ORDER - 1];
}

void zkSplineArcLength::Drop() {
    keyTimes.Clear();
    prefix.Clear();
}

// Key positions are not compared, so a curve whose points move while its key times stay needs a
// call to Drop.
void zkSplineArcLength::Validate(const zkCurve_Spline<zkVec3>& curve) {
    const zkList<float>& times = curve.keyTimes;
    bool same = keyTimes.Num() == times.Num();
    for (int i = 0; same && i < times.Num(); i++) {
        same = keyTimes[i] == times[i];
    }
    if (!same) {
        keyTimes = times;
        prefix.Clear();
    }
}

float zkSplineArcLength::PrefixThrough(const zkCurve_Spline<zkVec3>& curve, int k) {
    const zkList<float>& times = curve.keyTimes;
    while (prefix.Num() <= k) {
        const int segment = prefix.Num();
        const float before = segment == 0 ? 0.0f : prefix[segment - 1];
        prefix.Append(before + SegmentLength(curve, times[segment], times[segment + 1]));
    }
    return prefix[k];
}

float zkSplineArcLength::LengthForTime(const zkCurve_Spline<zkVec3>& curve, float time) {
    Validate(curve);
    const zkList<float>& times = curve.keyTimes;
    if (times.Num() == 0) {
        return 0.0f;
    }
    int index = curve.KeyIndexAt(time);
    if (index >= times.Num()) {
        index = times.Num() - 1;
    }
    const float whole = index == 0 ? 0.0f : PrefixThrough(curve, index - 1);
    return whole + SegmentLength(curve, times[index], time);
}

float zkSplineArcLength::TimeForLength(const zkCurve_Spline<zkVec3>& curve, float distance) {
    Validate(curve);
    const zkList<float>& times = curve.keyTimes;
    const int segments = curve.keyValues.Num() - 1;
    int k = 0;
    // A distance equal to a prefix moves on to the next segment, so a segment of zero length is
    // passed over and len1 below is not zero.
    while (k < segments && !(distance < PrefixThrough(curve, k))) {
        k++;
    }
    if (k >= segments) {
        return times.Num() > 0 ? times[times.Num() - 1] : 0.0f;
    }
    const float before = k == 0 ? 0.0f : prefix[k - 1];
    const float len0 = distance - before;
    const float len1 = prefix[k] - before;
    const float start = times[k];
    // First guess as if the speed were constant: 5 units into a 20 unit segment lasting 1000
    // starts at t = 250.
    float t = (times[k + 1] - start) * len0 / len1;
    for (int step = 0; step < MAX_NEWTON_STEPS; step++) {
        const float diff = SegmentLength(curve, start, start + t) - len0;
        if (std::fabs(diff) <= NEWTON_TOLERANCE) {
            return start + t;
        }
        // Newton step: the derivative of length by time is the speed.
        t -= diff / Speed(curve, start + t);
    }
    return start + t;
}
