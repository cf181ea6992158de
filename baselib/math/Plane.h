#ifndef BASELIB_MATH_PLANE_H
#define BASELIB_MATH_PLANE_H

// A plane a*x + b*y + c*z + d = 0. The signed distance of a point is
// a*x + b*y + c*z + d, positive on the front side. The four floats are kept
// as named fields (not a normal vector plus distance) because the kernels
// read planes as four consecutive floats.

#include <type_traits>

#include "baselib/math/Vector.h"

// Side of a plane (or of a plane set) that a point or shape lies on.
enum zkPlaneSide : int {
    PLANESIDE_FRONT = 0,  // wholly in front
    PLANESIDE_BACK = 1,   // wholly behind
    PLANESIDE_ON = 2,     // on the plane (within the caller's epsilon)
    PLANESIDE_CROSS = 3,  // on both sides
};

// Classification of a plane normal by zkPlane::Type.
enum zkPlaneType : int {
    PLANETYPE_X = 0,         // along +x
    PLANETYPE_Y = 1,         // along +y
    PLANETYPE_Z = 2,         // along +z
    PLANETYPE_NEGX = 3,      // along -x
    PLANETYPE_NEGY = 4,      // along -y
    PLANETYPE_NEGZ = 5,      // along -z, and the zero normal
    PLANETYPE_ZEROX = 6,     // a = 0, b and c non-zero
    PLANETYPE_ZEROY = 7,     // b = 0, a and c non-zero
    PLANETYPE_ZEROZ = 8,     // c = 0, a and b non-zero
    PLANETYPE_NONAXIAL = 9,  // no component zero
};

// Makes a normal that is axial up to rounding exactly axial, by exact
// comparisons only: two zero components make the third +-1, else a component
// of magnitude 1 clears the other two; a zero normal stays zero. Returns
// whether the normal changed. Planes built from rounded points stay exactly
// axial, so neighbouring faces meet without cracks.
bool SnapAxialNormal(zkVec3& normal);

class zkPlane {
public:
    float a;  // 4 bytes
    float b;  // 4 bytes
    float c;  // 4 bytes
    float d;  // 4 bytes

    zkPlane() = default;
    constexpr zkPlane(float a, float b, float c, float d) : a(a), b(b), c(c), d(d) {}
    constexpr zkPlane(const zkVec3& normal, float d) : a(normal.x), b(normal.y), c(normal.z), d(d) {}

    void Zero() { a = b = c = d = 0.0f; }

    float operator[](int index) const { return (&a)[index]; }
    float& operator[](int index) { return (&a)[index]; }

    // All four negated: the same plane facing the other way.
    zkPlane operator-() const { return zkPlane(-a, -b, -c, -d); }

    bool Compare(const zkPlane& p) const { return a == p.a && b == p.b && c == p.c && d == p.d; }
    bool operator==(const zkPlane& p) const { return Compare(p); }
    bool operator!=(const zkPlane& p) const { return !Compare(p); }

    zkVec3 Normal() const { return zkVec3(a, b, c); }
    void SetNormal(const zkVec3& normal) { a = normal.x; b = normal.y; c = normal.z; }

    // a*p.x + b*p.y + c*p.z + d.
    float Distance(const zkVec3& p) const { return a * p.x + b * p.y + c * p.z + d; }

    // One of zkPlaneType, by exact comparisons of the normal with 0.
    int Type() const;

    // The plane through three points: normal (p1 - p2) x (p3 - p2) normalised
    // (a zero normal stays zero and leaves d at 0), then SnapAxialNormal;
    // d puts p2 on the plane.
    static zkPlane FromPoints(const zkVec3& p1, const zkVec3& p2, const zkVec3& p3);

    const float* ToFloatPtr() const { return &a; }
    float* ToFloatPtr() { return &a; }
};

static_assert(sizeof(zkPlane) == 16);
static_assert(std::is_trivially_copyable_v<zkPlane> && std::is_standard_layout_v<zkPlane>);

#endif
