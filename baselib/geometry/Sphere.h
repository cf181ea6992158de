#ifndef BASELIB_GEOMETRY_SPHERE_H
#define BASELIB_GEOMETRY_SPHERE_H

// A sphere given by its centre and radius. Its tests belong to the game
// module's math extensions; the base library fixes only the record.

#include <cstddef>
#include <type_traits>

#include "baselib/math/Vector.h"

class zkSphere {
public:
    zkVec3 origin;  // 12 bytes
    float radius;   // 4 bytes

    zkSphere() = default;
    constexpr zkSphere(const zkVec3& origin, float radius) : origin(origin), radius(radius) {}
};

static_assert(sizeof(zkSphere) == 16);
static_assert(offsetof(zkSphere, radius) == 12);
static_assert(std::is_trivially_copyable_v<zkSphere> && std::is_standard_layout_v<zkSphere>);

// Zero origin and radius.
extern const zkSphere sphereZero;

#endif
