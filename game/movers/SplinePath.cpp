/*
 * Measures the entity's curve and turns distances along it into points. Spawn adds up the arc
 * length of the whole curve and keeps it in splineLength, which is saved, restored and handed to
 * scripts. A position query works on a curve fetched anew: TimeForLength inverts the arc length
 * into a curve time, and the curve is evaluated there. Both static functions use the curve passed
 * to them and no entity state.
 */
#include "game/movers/SplinePath.h"

#include <cmath>
#include <memory>

#include "game/gamesys/SaveGame.h"
#include "game/physics/motion/SplineArcLength.h"
#include "game/script/Thread.h"

const zkEventDef EV_GetSplineLength("getSplineLength", nullptr, 'f');
const zkEventDef EV_GetPositionForLength("getPositionForLength", "f", 'v');

ZK_CLASS_DECLARATION(zkEntity, zkSplinePath)
    ZK_EVENT(EV_GetSplineLength, zkSplinePath::Event_GetSplineLength)
    ZK_EVENT(EV_GetPositionForLength, zkSplinePath::Event_GetPositionForLength)
ZK_END_CLASS

namespace {

float SegmentLength(const zkCurve_Spline<zkVec3>& curve, float start, float end) {
    return zkSplineArcLength::SegmentLength(curve, start, end);
}

float Speed(const zkCurve_Spline<zkVec3>& curve, float time) { return curve.FirstDerivativeAt(time).Length(); }

}  // namespace

void zkSplinePath::Spawn() {
    std::unique_ptr<zkCurve_Spline<zkVec3>> spline(GetSpline());
    // Without a curve or keys the length stays at its initial 0.
    if (spline == nullptr || spline->GetNumKeys() == 0) {
        return;
    }
    splineLength = LengthForTime(*spline, spline->GetKeyTime(spline->GetNumKeys() - 1));
}

void zkSplinePath::Save(zkSaveGame* savefile) const { savefile->WriteFloat(splineLength); }

void zkSplinePath::Restore(zkRestoreGame* savefile) { savefile->ReadFloat(splineLength); }

float zkSplinePath::LengthForTime(const zkCurve_Spline<zkVec3>& curve, float time) {
    const int knots = curve.GetNumKeys();
    if (knots < 2) {
        return 0.0f;
    }
    int segment = curve.KeyIndexAt(time) - 1;
    // Clamping to 0..knots - 2 keeps segment + 1 a valid knot. With 4 knots the segments are 0 to
    // 2, so an index of 3 becomes 2.
    segment = segment < 0 ? 0 : (segment > knots - 2 ? knots - 2 : segment);
    float length = 0.0f;
    for (int i = 0; i < segment; i++) {
        length += SegmentLength(curve, curve.GetKeyTime(i), curve.GetKeyTime(i + 1));
    }
    return length + SegmentLength(curve, curve.GetKeyTime(segment), time);
}

// A proportional first guess inside the segment, refined by Newton steps;
// a step stops where the curve stands still, as it would divide by zero.
float zkSplinePath::TimeForLength(const zkCurve_Spline<zkVec3>& curve, float length) {
    const int knots = curve.GetNumKeys();
    if (knots == 0) {
        return 0.0f;
    }
    if (length <= 0.0f || knots < 2) {
        return curve.GetKeyTime(0);
    }
    float before = 0.0f;
    float segmentLength = 0.0f;
    int segment = 0;
    for (; segment < knots - 1; segment++) {
        segmentLength = SegmentLength(curve, curve.GetKeyTime(segment), curve.GetKeyTime(segment + 1));
        // Here before is at most length, so a break means a segmentLength above zero, which the
        // division below needs. With segments of 10, 20 and 30 and a length of 25, the second one
        // breaks with before at 10 and len0 at 15.
        if (before + segmentLength > length) {
            break;
        }
        before += segmentLength;
    }
    if (segment >= knots - 1) {
        return curve.GetKeyTime(knots - 1);
    }
    const float start = curve.GetKeyTime(segment);
    const float len0 = length - before;
    float t = (curve.GetKeyTime(segment + 1) - start) * len0 / segmentLength;
    for (int step = 0; step < MAX_NEWTON_STEPS; step++) {
        const float diff = SegmentLength(curve, start, start + t) - len0;
        if (std::fabs(diff) <= LENGTH_TOLERANCE) {
            return start + t;
        }
        const float speed = Speed(curve, start + t);
        if (speed == 0.0f) {
            break;
        }
        // Arc length grows at the curve's speed, so the length error over the speed is the time
        // error: 2 units too far at speed 4 takes 0.5 off t.
        t -= diff / speed;
    }
    return start + t;
}

zkVec3 zkSplinePath::PositionForLength(float length) const {
    std::unique_ptr<zkCurve_Spline<zkVec3>> spline(GetSpline());
    if (spline == nullptr || spline->GetNumKeys() == 0) {
        return GetPhysics()->GetOrigin();
    }
    return spline->ValueAt(TimeForLength(*spline, length));
}

void zkSplinePath::Event_GetSplineLength() { zkThread::ReturnFloat(splineLength); }

void zkSplinePath::Event_GetPositionForLength(float length) { zkThread::ReturnVector(PositionForLength(length)); }
