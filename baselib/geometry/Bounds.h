#ifndef BASELIB_GEOMETRY_BOUNDS_H
#define BASELIB_GEOMETRY_BOUNDS_H

// Axis-aligned bounds. The cleared (empty) state is min = +1e30 and
// max = -1e30 in every component, so that adding the first point makes the
// bounds exactly that point without a special case. The fuller operation set
// (transformed bounds, sweeps, plane sides) belongs to the game module's math
// extensions; this class holds what the renderer's frustum code needs.

#include <cstddef>
#include <type_traits>

#include "baselib/math/Math.h"
#include "baselib/math/Vector.h"

class zkMat3;
class zkPlane;
class zkRotation;

class zkBounds {
public:
    zkVec3 min;  // 12 bytes
    zkVec3 max;  // 12 bytes

    zkBounds() = default;
    constexpr zkBounds(const zkVec3& min, const zkVec3& max) : min(min), max(max) {}

    void Clear() {
        min.Set(zkMath::INFINITY_VALUE, zkMath::INFINITY_VALUE, zkMath::INFINITY_VALUE);
        max.Set(-zkMath::INFINITY_VALUE, -zkMath::INFINITY_VALUE, -zkMath::INFINITY_VALUE);
    }
    bool IsCleared() const { return min.x > max.x; }

    // Widens the bounds component by component to contain the point. Two
    // separate tests per component: on cleared bounds the first point must
    // set both min and max. Inline: the sweeps add points in their hot loops.
    void AddPoint(const zkVec3& point) {
        for (int i = 0; i < 3; i++) {
            if (point[i] < min[i]) {
                min[i] = point[i];
            }
            if (point[i] > max[i]) {
                max[i] = point[i];
            }
        }
    }

    // Widens the bounds to contain the other bounds. Cleared bounds add
    // nothing: their corners would stretch these across the whole world.
    void AddBounds(const zkBounds& other) {
        if (!other.IsCleared()) {
            AddPoint(other.min);
            AddPoint(other.max);
        }
    }

    // The smallest (scale1) and largest (scale2) parameter f at which the
    // line start + f * dir crosses a face of the bounds inside that face,
    // faces counted inclusively. A line that misses leaves scale1 = 1e30 and
    // scale2 = -1e30. Crossings behind start (f < 0) count like any other.
    void LineScales(const zkVec3& start, const zkVec3& dir, float& scale1, float& scale2) const;

    // --- transformed and swept bounds; points transform as p·axis + origin ---

    // The axis-aligned bounds of `bounds` turned by `axis` and moved by `origin`.
    void FromTransformedBounds(const zkBounds& bounds, const zkVec3& origin, const zkMat3& axis);
    // As FromTransformedBounds, widened along the translation.
    void FromTranslatedBoundsSweep(const zkBounds& bounds, const zkVec3& origin, const zkMat3& axis,
                                   const zkVec3& translation);
    void FromPointTranslation(const zkVec3& point, const zkVec3& translation);
    // The bounds of the arc a point follows under a rotation below a half turn.
    void FromPointRotationArc(const zkVec3& point, const zkRotation& rotation);
    // The bounds of the path of a point; from a half turn on, a cube about
    // the rotation origin that holds the whole circle.
    void FromPointRotation(const zkVec3& point, const zkRotation& rotation);
    // The bounds of the path of transformed bounds; from a half turn on, a
    // cube about the rotation origin that holds the whole swept shape.
    void FromRotatedBoundsSweep(const zkBounds& bounds, const zkVec3& origin, const zkMat3& axis,
                                const zkRotation& rotation);

    // Distance from the coordinate origin to the farthest corner.
    float GetRadius() const;
    // True when the segment touches the bounds.
    bool LineIntersection(const zkVec3& start, const zkVec3& end) const;
    // True when the ray's line meets the bounds; `scale` is the parameter of
    // the farthest entering face (0 when starting inside), not necessarily
    // positive.
    bool RayIntersection(const zkVec3& start, const zkVec3& dir, float& scale) const;
    // PLANESIDE_FRONT, PLANESIDE_BACK or PLANESIDE_CROSS (touching within epsilon).
    int PlaneSide(const zkPlane& plane, float epsilon) const;
    // Signed distance of the nearest corner from the plane; 0 when the
    // bounds straddle it.
    float DistanceToPlane(const zkPlane& plane) const;
};

static_assert(sizeof(zkBounds) == 24);
static_assert(offsetof(zkBounds, max) == 12);
static_assert(std::is_trivially_copyable_v<zkBounds> && std::is_standard_layout_v<zkBounds>);

// The point at the origin (min = max = 0): not the cleared state.
extern const zkBounds boundsZero;

// zkBounds::AddPoint, test for test, written as selections the compiler keeps
// free of branches: the sweeps grow bounds point by point some hundred times,
// in orders no branch predictor guesses. Forced inline: the sanitizer build
// would call it out of line.
[[gnu::always_inline]] inline void AddSweepPoint(zkBounds& bounds, const zkVec3& point) {
    for (int i = 0; i < 3; i++) {
        bounds.min[i] = point[i] < bounds.min[i] ? point[i] : bounds.min[i];
        bounds.max[i] = point[i] > bounds.max[i] ? point[i] : bounds.max[i];
    }
}

#endif
