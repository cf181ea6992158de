// The curve an entity's "curve_" spawn key describes, for movers and
// spline paths to follow.

#include "game/Entity.h"

#include <cstring>

#include "baselib/math/Curve.h"
#include "baselib/parse/Lexer.h"

namespace {

// Turns a spawn key such as curve_nubs into a newly allocated curve: GetSpline finds a matching
// pair, NewCurveOfKind picks the class from the rest of the key, and the lexer then reads a point
// count and the bracketed points from the value. The caller owns the result, or gets null when the
// entity has no such key.
constexpr const char* CURVE_PREFIX = "curve_";
constexpr int CURVE_PREFIX_LENGTH = 6;
constexpr int CURVE_ORDER = 4;
constexpr float KEY_TIME_STEP = 100.0f;

zkCurve_Spline<zkVec3>* NewCurveOfKind(const char* kind) {
    if (zkStr::CompareNoCase(kind, "CatmullRomSpline") == 0) {
        return new zkCurve_CatmullRomSpline<zkVec3>();
    }
    zkCurve_BSpline<zkVec3>* curve = nullptr;
    if (zkStr::CompareNoCase(kind, "nubs") == 0) {
        curve = new zkCurve_NonUniformBSpline<zkVec3>();
    } else if (zkStr::CompareNoCase(kind, "nurbs") == 0) {
        curve = new zkCurve_NURBS<zkVec3>();
    } else {
        // Any other name falls back to a plain B-spline, so a misspelt kind still yields a curve.
        curve = new zkCurve_BSpline<zkVec3>();
    }
    curve->SetOrder(CURVE_ORDER);
    return curve;
}

}  // namespace

zkCurve_Spline<zkVec3>* zkEntity::GetSpline() const {
    const zkDictPair* pair = spawnArgs.MatchPrefix(CURVE_PREFIX);
    if (pair == nullptr) {
        return nullptr;
    }
    zkCurve_Spline<zkVec3>* curve = NewCurveOfKind(pair->GetKey() + CURVE_PREFIX_LENGTH);
    curve->SetBoundaryMode(BoundaryClamp);

    const char* text = pair->GetValue();
    zkLexer lexer(text, static_cast<int>(std::strlen(text)), CURVE_PREFIX);
    const int count = lexer.ParseInt();
    lexer.ExpectTokenString("(");
    for (int i = 0; i < count; i++) {
        zkVec3 point;
        point.x = lexer.ParseFloat();
        point.y = lexer.ParseFloat();
        point.z = lexer.ParseFloat();
        // Keys are 100 time units apart, so three points land at 0, 100 and 200.
        curve->InsertKey(static_cast<float>(i) * KEY_TIME_STEP, point);
    }
    lexer.ExpectTokenString(")");
    return curve;
}
