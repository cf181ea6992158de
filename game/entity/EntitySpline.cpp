// The curve an entity builds from its "curve_" spawn key: the key's
// remaining name picks the kind, the value lists the points, which are
// spaced 100 ms apart.

#include <cstring>
#include <memory>

#include "baselib/math/Curve.h"
#include "baselib/parse/Lexer.h"
#include "game/entity/Entity.h"

namespace {
constexpr int CURVE_PREFIX_LENGTH = 6;  // "curve_"
constexpr int SPLINE_ORDER = 4;
constexpr int SPLINE_BOUNDARY_MODE = 1;
constexpr float SPLINE_KEY_SPACING_MS = 100.0f;

// Names are compared without regard to case, and an unrecognised kind falls back to a plain
// B-spline, so the result is never null.
std::unique_ptr<zkCurve_Spline<zkVec3>> NewCurveOfKind(const char* kind) {
    if (zkStr::CompareNoCase(kind, "CatmullRomSpline") == 0) {
        return std::make_unique<zkCurve_CatmullRomSpline<zkVec3>>();
    }
    // Held as a B-spline because the order is set through that type; the Catmull-Rom curve above
    // returns without one.
    std::unique_ptr<zkCurve_BSpline<zkVec3>> spline;
    if (zkStr::CompareNoCase(kind, "nubs") == 0) {
        spline = std::make_unique<zkCurve_NonUniformBSpline<zkVec3>>();
    } else if (zkStr::CompareNoCase(kind, "nurbs") == 0) {
        spline = std::make_unique<zkCurve_NURBS<zkVec3>>();
    } else {
        spline = std::make_unique<zkCurve_BSpline<zkVec3>>();
    }
    spline->SetOrder(SPLINE_ORDER);
    return spline;
}
}  // namespace

// Builds a new curve on each call. The caller owns the result and must delete it; null means the
// entity has no such key.
zkCurve_Spline<zkVec3>* zkEntity::GetSpline() const {
    const zkDictPair* kv = spawnArgs.MatchPrefix("curve_");
    if (kv == nullptr) {
        return nullptr;
    }
    std::unique_ptr<zkCurve_Spline<zkVec3>> curve = NewCurveOfKind(kv->GetKey() + CURVE_PREFIX_LENGTH);
    curve->SetBoundaryMode(SPLINE_BOUNDARY_MODE);
    const char* text = kv->GetValue();
    zkLexer lex(text, static_cast<int>(std::strlen(text)), "curve_");
    // The value is a count, then that many points in parentheses: "3 ( 0 0 0 64 0 0 128 0 0 )"
    // gives keys at 0, 100 and 200 ms. The count drives the loop, so it has to match the points
    // listed.
    const int numPoints = lex.ParseInt();
    lex.ExpectTokenString("(");
    for (int i = 0; i < numPoints; i++) {
        zkVec3 point;
        for (int axis = 0; axis < 3; axis++) {
            point[axis] = lex.ParseFloat();
        }
        curve->InsertKey(static_cast<float>(i) * SPLINE_KEY_SPACING_MS, point);
    }
    lex.ExpectTokenString(")");
    return curve.release();
}
