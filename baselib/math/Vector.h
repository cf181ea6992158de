#ifndef BASELIB_MATH_VECTOR_H
#define BASELIB_MATH_VECTOR_H

// Fixed-size float vectors. They are plain records (no virtual table, a
// trivial default constructor that leaves the components unset) because the
// engine, the game module and the math kernels exchange them by pointer with
// identical layouts and copy arrays of them bytewise.
//
// Every operation evaluates its formula left to right exactly as written;
// nothing relies on fused multiply-adds, so results are the same in every
// build.

#include <cmath>
#include <cstddef>
#include <type_traits>

// Two floats: texture coordinates and 2D points.
class zkAngles;
class zkMat3;

class zkVec2 {
public:
    float x;  // 4 bytes
    float y;  // 4 bytes

    zkVec2() = default;
    constexpr zkVec2(float x, float y) : x(x), y(y) {}

    void Set(float newX, float newY) { x = newX; y = newY; }
    void Zero() { x = y = 0.0f; }

    float operator[](int index) const { return (&x)[index]; }
    float& operator[](int index) { return (&x)[index]; }

    zkVec2 operator-() const { return zkVec2(-x, -y); }
    zkVec2 operator+(const zkVec2& a) const { return zkVec2(x + a.x, y + a.y); }
    zkVec2 operator-(const zkVec2& a) const { return zkVec2(x - a.x, y - a.y); }
    zkVec2 operator*(float s) const { return zkVec2(x * s, y * s); }
    // Dot product.
    float operator*(const zkVec2& a) const { return x * a.x + y * a.y; }
    zkVec2& operator+=(const zkVec2& a) { x += a.x; y += a.y; return *this; }
    zkVec2& operator-=(const zkVec2& a) { x -= a.x; y -= a.y; return *this; }
    zkVec2& operator*=(float s) { x *= s; y *= s; return *this; }

    bool Compare(const zkVec2& a) const { return x == a.x && y == a.y; }
    bool operator==(const zkVec2& a) const { return Compare(a); }
    bool operator!=(const zkVec2& a) const { return !Compare(a); }

    float LengthSqr() const { return x * x + y * y; }
    float Length() const { return std::sqrt(x * x + y * y); }

    // The 2 components as text with `precision` decimals (a rotating buffer).
    const char* ToString(int precision = 2) const;
    const float* ToFloatPtr() const { return &x; }
    float* ToFloatPtr() { return &x; }
};

// Three floats: positions, directions, normals. World space is right-handed
// with z up; an entity axis uses x forward, y left, z up.
class zkVec3 {
public:
    float x;  // 4 bytes
    float y;  // 4 bytes
    float z;  // 4 bytes

    zkVec3() = default;
    constexpr zkVec3(float x, float y, float z) : x(x), y(y), z(z) {}

    void Set(float newX, float newY, float newZ) { x = newX; y = newY; z = newZ; }
    void Zero() { x = y = z = 0.0f; }

    float operator[](int index) const { return (&x)[index]; }
    float& operator[](int index) { return (&x)[index]; }

    zkVec3 operator-() const { return zkVec3(-x, -y, -z); }
    zkVec3 operator+(const zkVec3& a) const { return zkVec3(x + a.x, y + a.y, z + a.z); }
    zkVec3 operator-(const zkVec3& a) const { return zkVec3(x - a.x, y - a.y, z - a.z); }
    zkVec3 operator*(float s) const { return zkVec3(x * s, y * s, z * s); }
    zkVec3 operator/(float s) const { return zkVec3(x / s, y / s, z / s); }
    // Dot product.
    float operator*(const zkVec3& a) const { return x * a.x + y * a.y + z * a.z; }
    friend zkVec3 operator*(float s, const zkVec3& a) { return zkVec3(s * a.x, s * a.y, s * a.z); }
    zkVec3& operator+=(const zkVec3& a) { x += a.x; y += a.y; z += a.z; return *this; }
    zkVec3& operator-=(const zkVec3& a) { x -= a.x; y -= a.y; z -= a.z; return *this; }
    zkVec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    zkVec3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }

    bool Compare(const zkVec3& a) const { return x == a.x && y == a.y && z == a.z; }
    // No component is infinite or not a number.
    bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
    // True when every component differs by at most epsilon.
    bool Compare(const zkVec3& a, float epsilon) const;
    bool operator==(const zkVec3& a) const { return Compare(a); }
    bool operator!=(const zkVec3& a) const { return !Compare(a); }

    zkVec3 Cross(const zkVec3& a) const {
        return zkVec3(y * a.z - z * a.y, z * a.x - x * a.z, x * a.y - y * a.x);
    }
    float LengthSqr() const { return x * x + y * y + z * z; }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    // Scales to unit length and returns the old length; a zero vector stays
    // zero and returns 0.
    float Normalize();

    // this = a for t <= 0, b for t >= 1, else a + (b - a) * t per component.
    void Lerp(const zkVec3& a, const zkVec3& b, float t);
    // this = the spherical blend of the unit vectors a and b (linear when
    // they are nearly parallel); ends as Lerp.
    void SLerp(const zkVec3& a, const zkVec3& b, float t);

    // Heading in degrees, 0 to 360 (0 for a vertical vector).
    float ToYaw() const;
    // Elevation in degrees, 0 to 360 (90 straight up, 270 straight down).
    float ToPitch() const;
    zkAngles ToAngles() const;
    // Rows: the vector, a level left vector, and their cross product.
    zkMat3 ToMat3() const;
    zkMat3 ToMat3Level() const;

    const zkVec2& ToVec2() const { return *reinterpret_cast<const zkVec2*>(this); }
    zkVec2& ToVec2() { return *reinterpret_cast<zkVec2*>(this); }
    // The 3 components as text with `precision` decimals (a rotating buffer).
    const char* ToString(int precision = 2) const;
    const float* ToFloatPtr() const { return &x; }
    float* ToFloatPtr() { return &x; }
};

// Four floats: weighted offsets of skinning (position times weight, weight).
class zkVec4 {
public:
    float x;  // 4 bytes
    float y;  // 4 bytes
    float z;  // 4 bytes
    float w;  // 4 bytes

    zkVec4() = default;
    constexpr zkVec4(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    void Set(float newX, float newY, float newZ, float newW) { x = newX; y = newY; z = newZ; w = newW; }
    void Zero() { x = y = z = w = 0.0f; }

    float operator[](int index) const { return (&x)[index]; }
    float& operator[](int index) { return (&x)[index]; }

    zkVec4 operator-() const { return zkVec4(-x, -y, -z, -w); }
    zkVec4 operator+(const zkVec4& a) const { return zkVec4(x + a.x, y + a.y, z + a.z, w + a.w); }
    zkVec4 operator-(const zkVec4& a) const { return zkVec4(x - a.x, y - a.y, z - a.z, w - a.w); }
    zkVec4 operator*(float s) const { return zkVec4(x * s, y * s, z * s, w * s); }
    // Dot product.
    float operator*(const zkVec4& a) const { return x * a.x + y * a.y + z * a.z + w * a.w; }

    bool Compare(const zkVec4& a) const { return x == a.x && y == a.y && z == a.z && w == a.w; }
    bool operator==(const zkVec4& a) const { return Compare(a); }
    bool operator!=(const zkVec4& a) const { return !Compare(a); }

    const zkVec3& ToVec3() const { return *reinterpret_cast<const zkVec3*>(this); }
    zkVec3& ToVec3() { return *reinterpret_cast<zkVec3*>(this); }
    // The 4 components as text with `precision` decimals (a rotating buffer).
    const char* ToString(int precision = 2) const;
    const float* ToFloatPtr() const { return &x; }
    float* ToFloatPtr() { return &x; }
};

// A position with texture coordinates: the point type of windings.
class zkVec5 {
public:
    float x;  // 4 bytes
    float y;  // 4 bytes
    float z;  // 4 bytes
    float s;  // 4 bytes
    float t;  // 4 bytes

    zkVec5() = default;
    constexpr zkVec5(const zkVec3& xyz, const zkVec2& st) : x(xyz.x), y(xyz.y), z(xyz.z), s(st.x), t(st.y) {}
    constexpr zkVec5(float x, float y, float z, float s, float t) : x(x), y(y), z(z), s(s), t(t) {}

    float operator[](int index) const { return (&x)[index]; }
    float& operator[](int index) { return (&x)[index]; }

    bool Compare(const zkVec5& a) const { return x == a.x && y == a.y && z == a.z && s == a.s && t == a.t; }
    bool operator==(const zkVec5& a) const { return Compare(a); }
    bool operator!=(const zkVec5& a) const { return !Compare(a); }

    const zkVec3& ToVec3() const { return *reinterpret_cast<const zkVec3*>(this); }
    zkVec3& ToVec3() { return *reinterpret_cast<zkVec3*>(this); }
    // The 5 components as text with `precision` decimals (a rotating buffer).
    const char* ToString(int precision = 2) const;
    const float* ToFloatPtr() const { return &x; }
    float* ToFloatPtr() { return &x; }
};

// Six floats: linear and angular parts of a velocity, and the like.
class zkVec6 {
public:
    float p[6];  // 24 bytes

    zkVec6() = default;
    constexpr zkVec6(float a0, float a1, float a2, float a3, float a4, float a5) : p{a0, a1, a2, a3, a4, a5} {}

    void Zero() { p[0] = p[1] = p[2] = p[3] = p[4] = p[5] = 0.0f; }

    float operator[](int index) const { return p[index]; }
    float& operator[](int index) { return p[index]; }

    bool Compare(const zkVec6& a) const;
    bool operator==(const zkVec6& a) const { return Compare(a); }
    bool operator!=(const zkVec6& a) const { return !Compare(a); }

    const zkVec3& SubVec3(int index) const { return *reinterpret_cast<const zkVec3*>(p + index * 3); }
    zkVec3& SubVec3(int index) { return *reinterpret_cast<zkVec3*>(p + index * 3); }
    // The 6 components as text with `precision` decimals (a rotating buffer).
    const char* ToString(int precision = 2) const;
    const float* ToFloatPtr() const { return p; }
    float* ToFloatPtr() { return p; }
};

static_assert(sizeof(zkVec2) == 8);
static_assert(sizeof(zkVec3) == 12);
static_assert(sizeof(zkVec4) == 16);
static_assert(sizeof(zkVec5) == 20);
static_assert(sizeof(zkVec6) == 24);
static_assert(offsetof(zkVec3, z) == 8);
static_assert(std::is_trivially_copyable_v<zkVec3> && std::is_standard_layout_v<zkVec3>);
static_assert(std::is_trivially_copyable_v<zkVec6> && std::is_standard_layout_v<zkVec6>);
static_assert(offsetof(zkVec4, w) == 12);
static_assert(offsetof(zkVec5, s) == 12 && offsetof(zkVec5, t) == 16);

extern const zkVec3 vec3Zero;
// 1e30 in all six components.
extern const zkVec6 vec6Infinity;

#endif
