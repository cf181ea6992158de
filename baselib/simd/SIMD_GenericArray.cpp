// The array kernels of the generic processor.
//
// Every element-wise kernel is one ascending loop, four elements per pass and
// then the tail, in which element i's inputs are read before its output is
// stored; dst may therefore be the very array a source is. The evaluation mode
// of each kernel is part of its contract: "single" kernels round every
// operation to float, "double" kernels widen the operands and round once at
// the end. Both depend on the build not fusing multiply-adds.

#include <cstring>

#include "baselib/math/DrawVert.h"
#include "baselib/math/FloatBits.h"
#include "baselib/math/Plane.h"
#include "baselib/math/Vector.h"
#include "baselib/simd/DotSumTail.h"
#include "baselib/simd/SIMD_Generic.h"

namespace {

// Calls body(i) for i = 0 to count - 1 in ascending order.
template <typename Body>
inline void ForEachElement(int count, Body body) {
    int i = 0;
    for (; i < count - 3; i += 4) {
        body(i);
        body(i + 1);
        body(i + 2);
        body(i + 3);
    }
    for (; i < count; i++) {
        body(i);
    }
}

inline double Wide(float value) {
    return static_cast<double>(value);
}

// Byte form of a compare: exactly 0 or 1. NaN compares false.
template <typename Test>
inline void CompareToBytes(uint8_t* dst, const float* src, int count, Test test) {
    ForEachElement(count, [&](int i) { dst[i] = test(src[i]) ? 1 : 0; });
}

// Bit form of a compare: only ever sets `bit`, never clears anything.
template <typename Test>
inline void CompareToBit(uint8_t* dst, uint8_t bit, const float* src, int count, Test test) {
    ForEachElement(count, [&](int i) {
        dst[i] = static_cast<uint8_t>(dst[i] | ((test(src[i]) ? 1u : 0u) << bit));
    });
}

// (x·x' + y·y') + z·z', each operation rounded to float.
inline float Dot3(float x, float y, float z, const zkVec3& v) {
    return (x * v.x + y * v.y) + z * v.z;
}

// The plane's normal dotted with the point, then d added last.
inline float PlaneDistance(const zkPlane& plane, const zkVec3& p) {
    return Dot3(plane.a, plane.b, plane.c, p) + plane.d;
}

// The starting bounds of every min/max search: the library's infinity.
constexpr float MINMAX_START = 1e30f;

// Two separate strict tests, so the first element sets both bounds and NaN
// changes neither.
inline void Widen(float& min, float& max, float value) {
    if (min > value) {
        min = value;
    }
    if (value > max) {
        max = value;
    }
}

inline void Widen(zkVec3& min, zkVec3& max, const zkVec3& value) {
    Widen(min.x, max.x, value.x);
    Widen(min.y, max.y, value.y);
    Widen(min.z, max.z, value.z);
}

constexpr zkVec3 StartMin() {
    return zkVec3(MINMAX_START, MINMAX_START, MINMAX_START);
}

constexpr zkVec3 StartMax() {
    return zkVec3(-MINMAX_START, -MINMAX_START, -MINMAX_START);
}

}  // namespace

// --- element-wise arithmetic ---

void zkSIMD_Generic::Add(float* dst, const float* src0, const float* src1, int count) {
    ForEachElement(count, [&](int i) { dst[i] = src0[i] + src1[i]; });
}

void zkSIMD_Generic::AddConstant(float* dst, float constant, const float* src, int count) {
    ForEachElement(count, [&](int i) { dst[i] = constant + src[i]; });
}

void zkSIMD_Generic::Sub(float* dst, const float* src0, const float* src1, int count) {
    ForEachElement(count, [&](int i) { dst[i] = src0[i] - src1[i]; });
}

void zkSIMD_Generic::SubFromConstant(float* dst, float constant, const float* src, int count) {
    const double c = Wide(constant);
    ForEachElement(count, [&](int i) { dst[i] = static_cast<float>(c - Wide(src[i])); });
}

void zkSIMD_Generic::Mul(float* dst, const float* src0, const float* src1, int count) {
    ForEachElement(count, [&](int i) { dst[i] = src0[i] * src1[i]; });
}

void zkSIMD_Generic::MulConstant(float* dst, float constant, const float* src, int count) {
    const double c = Wide(constant);
    ForEachElement(count, [&](int i) { dst[i] = static_cast<float>(Wide(src[i]) * c); });
}

void zkSIMD_Generic::Div(float* dst, const float* src0, const float* src1, int count) {
    ForEachElement(count, [&](int i) { dst[i] = src0[i] / src1[i]; });
}

void zkSIMD_Generic::DivConstant(float* dst, float constant, const float* src, int count) {
    const double c = Wide(constant);
    ForEachElement(count, [&](int i) { dst[i] = static_cast<float>(c / Wide(src[i])); });
}

// The product is rounded to float before it is added.
void zkSIMD_Generic::MulAdd(float* dst, const float* src0, const float* src1, int count) {
    ForEachElement(count, [&](int i) {
        const float product = src0[i] * src1[i];
        dst[i] = dst[i] + product;
    });
}

// The product is exact in double and is not rounded before the addition.
void zkSIMD_Generic::MulAddConstant(float* dst, float constant, const float* src, int count) {
    const double c = Wide(constant);
    ForEachElement(count, [&](int i) { dst[i] = static_cast<float>(Wide(dst[i]) + Wide(src[i]) * c); });
}

void zkSIMD_Generic::MulSub(float* dst, const float* src0, const float* src1, int count) {
    ForEachElement(count, [&](int i) {
        const float product = src0[i] * src1[i];
        dst[i] = dst[i] - product;
    });
}

void zkSIMD_Generic::MulSubConstant(float* dst, float constant, const float* src, int count) {
    const double c = Wide(constant);
    ForEachElement(count, [&](int i) { dst[i] = static_cast<float>(Wide(dst[i]) - Wide(src[i]) * c); });
}

// --- dot products ---

// Up to three products are summed in float. From four on, four independent
// double partial sums take the products in passes of eight; the tail goes in
// from the highest product down, product j + m to partial sum (2 - m) mod 4;
// the partial sums combine as ((s3 + s2) + s1) + s0.
void zkSIMD_Generic::DotSum(float& dot, const float* src0, const float* src1, int count) {
    auto product = [&](int j) -> float { return src0[j] * src1[j]; };
    switch (count) {
        case 0:
            dot = 0.0f;
            return;
        case 1:
            dot = product(0);
            return;
        case 2:
            dot = product(0) + product(1);
            return;
        case 3:
            dot = (product(0) + product(1)) + product(2);
            return;
        default:
            break;
    }

    double s0 = product(0);
    double s1 = product(1);
    double s2 = product(2);
    double s3 = product(3);
    int j = 4;
    for (; j < count - 7; j += 8) {
        s0 += product(j);
        s1 += product(j + 1);
        s2 += product(j + 2);
        s3 += product(j + 3);
        s0 += product(j + 4);
        s1 += product(j + 5);
        s2 += product(j + 6);
        s3 += product(j + 7);
    }
    dot = static_cast<float>(DotSumTail(s0, s1, s2, s3, src0, src1, j, count));
}

void zkSIMD_Generic::DotVec3Pairs(float* dst, const zkVec3* src0, const zkVec3* src1, int count) {
    ForEachElement(count, [&](int i) { dst[i] = Dot3(src0[i].x, src0[i].y, src0[i].z, src1[i]); });
}

void zkSIMD_Generic::DotPlaneVerts(float* dst, const zkPlane& plane, const zkDrawVert* verts, int count) {
    ForEachElement(count, [&](int i) { dst[i] = PlaneDistance(plane, verts[i].xyz); });
}

// ((a·a' + b·b') + c·c') + d·d'.
void zkSIMD_Generic::DotPlanePlanes(float* dst, const zkPlane& plane, const zkPlane* planes, int count) {
    ForEachElement(count, [&](int i) {
        const zkPlane& p = planes[i];
        dst[i] = ((plane.a * p.a + plane.b * p.b) + plane.c * p.c) + plane.d * p.d;
    });
}

void zkSIMD_Generic::DotPlaneVec3s(float* dst, const zkPlane& plane, const zkVec3* src, int count) {
    ForEachElement(count, [&](int i) { dst[i] = PlaneDistance(plane, src[i]); });
}

void zkSIMD_Generic::DotVecVerts(float* dst, const zkVec3& v, const zkDrawVert* verts, int count) {
    ForEachElement(count, [&](int i) { dst[i] = Dot3(v.x, v.y, v.z, verts[i].xyz); });
}

void zkSIMD_Generic::DotVecPlanes(float* dst, const zkVec3& v, const zkPlane* planes, int count) {
    ForEachElement(count, [&](int i) { dst[i] = PlaneDistance(planes[i], v); });
}

void zkSIMD_Generic::DotVecVec3s(float* dst, const zkVec3& v, const zkVec3* src, int count) {
    ForEachElement(count, [&](int i) { dst[i] = Dot3(v.x, v.y, v.z, src[i]); });
}

// --- comparisons with a constant ---

void zkSIMD_Generic::CompareGreaterBit(uint8_t* dst, uint8_t bit, const float* src, float constant, int count) {
    CompareToBit(dst, bit, src, count, [constant](float v) { return v > constant; });
}

void zkSIMD_Generic::CompareGreater(uint8_t* dst, const float* src, float constant, int count) {
    CompareToBytes(dst, src, count, [constant](float v) { return v > constant; });
}

void zkSIMD_Generic::CompareGreaterEqualBit(uint8_t* dst, uint8_t bit, const float* src, float constant, int count) {
    CompareToBit(dst, bit, src, count, [constant](float v) { return v >= constant; });
}

void zkSIMD_Generic::CompareGreaterEqual(uint8_t* dst, const float* src, float constant, int count) {
    CompareToBytes(dst, src, count, [constant](float v) { return v >= constant; });
}

void zkSIMD_Generic::CompareLessBit(uint8_t* dst, uint8_t bit, const float* src, float constant, int count) {
    CompareToBit(dst, bit, src, count, [constant](float v) { return v < constant; });
}

void zkSIMD_Generic::CompareLess(uint8_t* dst, const float* src, float constant, int count) {
    CompareToBytes(dst, src, count, [constant](float v) { return v < constant; });
}

void zkSIMD_Generic::CompareLessEqualBit(uint8_t* dst, uint8_t bit, const float* src, float constant, int count) {
    CompareToBit(dst, bit, src, count, [constant](float v) { return v <= constant; });
}

void zkSIMD_Generic::CompareLessEqual(uint8_t* dst, const float* src, float constant, int count) {
    CompareToBytes(dst, src, count, [constant](float v) { return v <= constant; });
}

// --- minimum and maximum ---
// The searches run on local bounds so the stores to min and max cannot be
// taken for stores into the source array.

void zkSIMD_Generic::MinMaxIndexedVerts(zkVec3& min, zkVec3& max, const zkDrawVert* verts, const int* indexes,
                                        int count) {
    zkVec3 lo = StartMin();
    zkVec3 hi = StartMax();
    ForEachElement(count, [&](int i) { Widen(lo, hi, verts[indexes[i]].xyz); });
    min = lo;
    max = hi;
}

void zkSIMD_Generic::MinMaxVerts(zkVec3& min, zkVec3& max, const zkDrawVert* verts, int count) {
    zkVec3 lo = StartMin();
    zkVec3 hi = StartMax();
    ForEachElement(count, [&](int i) { Widen(lo, hi, verts[i].xyz); });
    min = lo;
    max = hi;
}

void zkSIMD_Generic::MinMaxVec3(zkVec3& min, zkVec3& max, const zkVec3* src, int count) {
    zkVec3 lo = StartMin();
    zkVec3 hi = StartMax();
    ForEachElement(count, [&](int i) { Widen(lo, hi, src[i]); });
    min = lo;
    max = hi;
}

void zkSIMD_Generic::MinMaxVec2(zkVec2& min, zkVec2& max, const zkVec2* src, int count) {
    zkVec2 lo(MINMAX_START, MINMAX_START);
    zkVec2 hi(-MINMAX_START, -MINMAX_START);
    ForEachElement(count, [&](int i) {
        Widen(lo.x, hi.x, src[i].x);
        Widen(lo.y, hi.y, src[i].y);
    });
    min = lo;
    max = hi;
}

void zkSIMD_Generic::MinMaxFloat(float& min, float& max, const float* src, int count) {
    float lo = MINMAX_START;
    float hi = -MINMAX_START;
    ForEachElement(count, [&](int i) { Widen(lo, hi, src[i]); });
    min = lo;
    max = hi;
}

// --- clamps ---

// The test against min comes first, so with min > max every value below min
// becomes min and every other value the smaller of itself and max. NaN fails
// both tests and passes through.
void zkSIMD_Generic::Clamp(float* dst, const float* src, float min, float max, int count) {
    ForEachElement(count, [&](int i) {
        const float v = src[i];
        dst[i] = v < min ? min : (v > max ? max : v);
    });
}

void zkSIMD_Generic::ClampMin(float* dst, const float* src, float min, int count) {
    ForEachElement(count, [&](int i) {
        const float v = src[i];
        dst[i] = v < min ? min : v;
    });
}

void zkSIMD_Generic::ClampMax(float* dst, const float* src, float max, int count) {
    ForEachElement(count, [&](int i) {
        const float v = src[i];
        dst[i] = v > max ? max : v;
    });
}

// --- memory ---

void zkSIMD_Generic::CopyBytes(void* dst, const void* src, int count) {
    if (count > 0) {
        std::memcpy(dst, src, static_cast<size_t>(count));
    }
}

void zkSIMD_Generic::FillBytes(void* dst, int value, int count) {
    if (count > 0) {
        std::memset(dst, static_cast<unsigned char>(value), static_cast<size_t>(count));
    }
}

// --- aligned float storage ---

void zkSIMD_Generic::ZeroAligned(float* dst, int count) {
    if (count > 0) {
        std::memset(dst, 0, static_cast<size_t>(count) * sizeof(float));
    }
}

// Flips the sign bit as an integer: no rounding, no exception, NaNs keep
// their payload.
void zkSIMD_Generic::NegateAligned(float* dst, int count) {
    ForEachElement(count, [&](int i) {
        uint32_t bits;
        std::memcpy(&bits, &dst[i], sizeof(bits));
        bits ^= FLOAT_SIGN_BIT;
        std::memcpy(&dst[i], &bits, sizeof(bits));
    });
}

// dst may be src, so the copy tolerates overlap.
void zkSIMD_Generic::CopyAligned(float* dst, const float* src, int count) {
    if (count > 0) {
        std::memmove(dst, src, static_cast<size_t>(count) * sizeof(float));
    }
}

void zkSIMD_Generic::AddAligned(float* dst, const float* src0, const float* src1, int count) {
    ForEachElement(count, [&](int i) { dst[i] = src0[i] + src1[i]; });
}

void zkSIMD_Generic::SubAligned(float* dst, const float* src0, const float* src1, int count) {
    ForEachElement(count, [&](int i) { dst[i] = src0[i] - src1[i]; });
}

void zkSIMD_Generic::MulAligned(float* dst, const float* src, float constant, int count) {
    ForEachElement(count, [&](int i) { dst[i] = src[i] * constant; });
}

void zkSIMD_Generic::AddAssignAligned(float* dst, const float* src, int count) {
    ForEachElement(count, [&](int i) { dst[i] = dst[i] + src[i]; });
}

void zkSIMD_Generic::SubAssignAligned(float* dst, const float* src, int count) {
    ForEachElement(count, [&](int i) { dst[i] = dst[i] - src[i]; });
}

void zkSIMD_Generic::MulAssignAligned(float* dst, float constant, int count) {
    ForEachElement(count, [&](int i) { dst[i] = dst[i] * constant; });
}
