#ifndef FRAMEWORK_DECL_TYPES_DECLPLAYBACK_H
#define FRAMEWORK_DECL_TYPES_DECLPLAYBACK_H

// A recorded path: a header with a frame rate and an origin, then one sample
// per frame with a position and view angles. Parsing turns the samples into
// two uniform cubic B-splines over time and derives the duration, the origin
// and the bounds of the positions. Every parse starts from empty curves, so
// a reload does not add a second set of keys.

#include "baselib/containers/List.h"
#include "baselib/geometry/Bounds.h"
#include "baselib/math/Angles.h"
#include "baselib/math/Curve.h"
#include "baselib/math/Vector.h"
#include "framework/decl/Decl.h"

class zkLexer;

class xjDeclPlayback : public zkDecl {
public:
    static constexpr int EVENT_GRANULARITY = 16;
    // Key spacing used when the header's frame rate is not a positive number.
    static constexpr float FALLBACK_FRAMERATE = 1.0f;

    xjDeclPlayback();
    const char* DefaultDefinition() const override;                 // 2
    bool Parse(const char* text, int length) override;              // 3
    void FreeData() override;                                       // 4
    size_t MemorySize() const override { return sizeof(*this); }    // 5

    bool ParseSequence(zkLexer& lexer);
    void ParseSample(zkLexer& lexer, zkVec3& position, zkAngles& angleValues);

    float framerate = 0.0f;
    float duration = 0.0f;
    zkVec3 origin = zkVec3(0.0f, 0.0f, 0.0f);
    zkBounds bounds;
    zkCurve_UniformCubicBSpline<zkVec3> positions;
    zkCurve_UniformCubicBSpline<zkAngles> angles;
    zkList<int> events;

private:
    void ParseData(zkLexer& lexer);
    double KeySpacing(zkLexer& lexer) const;
    void Finish();
};

zkDecl* AllocPlayback();

#endif
