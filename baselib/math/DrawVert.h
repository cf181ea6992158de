#ifndef BASELIB_MATH_DRAWVERT_H
#define BASELIB_MATH_DRAWVERT_H

// The render vertex. Vertex arrays are handed to the graphics API with a
// 64-byte stride and fixed attribute offsets, and the surface kernels read
// the fields by offset, so order and widths are binding.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "baselib/math/Vector.h"

class zkDrawVert {
public:
    zkVec3 xyz;           // 12 bytes, offset 0: position
    uint8_t color[4];     // 4 bytes, offset 12: R, G, B, A
    zkVec3 normal;        // 12 bytes, offset 16
    uint8_t color2[4];    // 4 bytes, offset 28: carried with the vertex, not drawn
    zkVec3 tangents[2];   // 24 bytes, offset 32: first and second tangent
    zkVec2 st;            // 8 bytes, offset 56: texture coordinates
};

static_assert(sizeof(zkDrawVert) == 64);
static_assert(offsetof(zkDrawVert, xyz) == 0);
static_assert(offsetof(zkDrawVert, color) == 12);
static_assert(offsetof(zkDrawVert, normal) == 16);
static_assert(offsetof(zkDrawVert, color2) == 28);
static_assert(offsetof(zkDrawVert, tangents) == 32);
static_assert(offsetof(zkDrawVert, tangents) + sizeof(zkVec3) == 44);
static_assert(offsetof(zkDrawVert, st) == 56);
static_assert(std::is_trivially_copyable_v<zkDrawVert> && std::is_standard_layout_v<zkDrawVert>);

#endif
