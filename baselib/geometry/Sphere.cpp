/*
 * Defines the one shared zero sphere, initialised at compile time.
 */
#include "baselib/geometry/Sphere.h"

constexpr zkSphere sphereZero(zkVec3(0.0f, 0.0f, 0.0f), 0.0f);
