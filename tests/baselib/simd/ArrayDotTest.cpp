// Dot-product kernels against loops of their definitions. Three components
// sum as (x·x' + y·y') + z·z' with a plane's d added last, four as
// ((a·a' + b·b') + c·c') + d·d', all in float; DotSum uses its own summation.

#include <cmath>
#include <limits>
#include <vector>

#include "baselib/math/DrawVert.h"
#include "baselib/math/Plane.h"
#include "baselib/math/Vector.h"
#include "tests/baselib/simd/KernelTestData.h"

namespace {

using namespace kerneltest;

// DotSum as its contract describes it: float sums up to three products;
// from four on, double partial sums s0..s3 seeded with the first four
// products, passes of eight while j < count - 7, the tail from the highest
// product down with product j + m going to s((2 - m) mod 4), then
// ((s3 + s2) + s1) + s0 rounded to float.
float ReferenceDotSum(const std::vector<float>& a, const std::vector<float>& b, int count) {
    std::vector<float> p(static_cast<size_t>(count));
    for (int i = 0; i < count; i++) {
        p[static_cast<size_t>(i)] = a[static_cast<size_t>(i)] * b[static_cast<size_t>(i)];
    }
    if (count == 0) {
        return 0.0f;
    }
    if (count < 4) {
        float sum = p[0];
        for (int i = 1; i < count; i++) {
            sum = sum + p[static_cast<size_t>(i)];
        }
        return sum;
    }
    double s[4] = {p[0], p[1], p[2], p[3]};
    int j = 4;
    while (j < count - 7) {
        for (int k = 0; k < 8; k++) {
            s[k % 4] += p[static_cast<size_t>(j + k)];
        }
        j += 8;
    }
    const int r = count - j;
    for (int m = r - 1; m >= 0; m--) {
        const int target = ((2 - m) % 4 + 4) % 4;
        s[target] += p[static_cast<size_t>(j + m)];
    }
    return static_cast<float>(((s[3] + s[2]) + s[1]) + s[0]);
}

zkVec3 RandomVec3(Generator& gen) {
    return zkVec3(gen.Next(), gen.Next(), gen.Next());
}

zkPlane RandomPlane(Generator& gen) {
    return zkPlane(gen.Next(), gen.Next(), gen.Next(), gen.Next());
}

// Vertices whose fields other than xyz are NaN, so reading them shows.
std::vector<zkDrawVert> RandomVerts(Generator& gen, int count) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<zkDrawVert> verts(static_cast<size_t>(count));
    for (zkDrawVert& v : verts) {
        std::memset(&v, 0xFF, sizeof(v));
        v.xyz = RandomVec3(gen);
        v.normal = zkVec3(nan, nan, nan);
        v.tangents[0] = v.tangents[1] = v.normal;
        v.st = zkVec2(nan, nan);
    }
    return verts;
}

float Dot3(const zkVec3& a, const zkVec3& b) {
    const float xy = a.x * b.x + a.y * b.y;
    return xy + a.z * b.z;
}

float Distance(const zkPlane& p, const zkVec3& v) {
    return Dot3(zkVec3(p.a, p.b, p.c), v) + p.d;
}

class ArrayDotTest : public KernelTest {};

// Pairs of huge products that cancel overall, among small ones: whichever
// partial sum holds a huge value when a small product arrives swallows part
// of it, so any other order or grouping gives a different float.
void CancellingInputs(Generator& gen, int count, std::vector<float>& a, std::vector<float>& b) {
    a = gen.Floats(count);
    b = gen.Floats(count);
    for (int pair = 0; pair < count / 4; pair++) {
        const float huge = std::ldexp(1.0f, 50 + gen.Index(11));
        const size_t p = static_cast<size_t>(gen.Index(count));
        const size_t q = static_cast<size_t>(gen.Index(count));
        a[p] = huge;
        a[q] = -huge;
        b[p] = b[q] = 1.0f;
    }
}

TEST_F(ArrayDotTest, DotSumFollowsItsSummation) {
    Generator gen(1301, 5);
    for (int count : Counts()) {
        for (int run = 0; run < 20; run++) {
            std::vector<float> a;
            std::vector<float> b;
            if (run % 2 == 0) {
                a = gen.Floats(count);
                b = gen.Floats(count);
            } else {
                CancellingInputs(gen, count, a, b);
            }
            float dot = Sentinel();
            simd().DotSum(dot, a.data(), b.data(), count);
            EXPECT_TRUE(SameBits(ReferenceDotSum(a, b, count), dot)) << "count " << count << " run " << run;
        }
    }
}

TEST_F(ArrayDotTest, DotSumPrecisionSwitchesAtFourElements) {
    const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float big[4] = {1e8f, 1.0f, -1e8f, 1.0f};
    float dot = Sentinel();
    simd().DotSum(dot, big, ones, 4);
    EXPECT_EQ(dot, 2.0f);  // a float running sum would lose the first 1

    // Three elements stay in float: 1e8 + 1 rounds back to 1e8.
    simd().DotSum(dot, big, ones, 3);
    EXPECT_EQ(dot, 0.0f);

    simd().DotSum(dot, big, ones, 0);
    EXPECT_TRUE(SameBits(0.0f, dot));
}

// The tail rule is where an implementation most easily goes wrong. The first
// four products are 3 except a large one in the partial sum that the rule
// names for tail product m; that product cancels it. Any other destination
// swallows a 3 in the large value and the total cannot come out as 9.
TEST_F(ArrayDotTest, DotSumTailGoesToTheNamedPartialSums) {
    const float large = 1e17f;
    for (int count = 4; count <= 19; count++) {
        const std::vector<float> ones(static_cast<size_t>(count), 1.0f);
        int j = 4;
        while (j < count - 7) {
            j += 8;
        }
        for (int m = count - j - 1; m >= 0; m--) {
            std::vector<float> a(static_cast<size_t>(count), 0.0f);
            const int target = ((2 - m) % 4 + 4) % 4;
            for (int k = 0; k < 4; k++) {
                a[static_cast<size_t>(k)] = k == target ? large : 3.0f;
            }
            a[static_cast<size_t>(j + m)] = -large;
            float dot = Sentinel();
            simd().DotSum(dot, a.data(), ones.data(), count);
            EXPECT_EQ(dot, 9.0f) << "count " << count << " m " << m;
            EXPECT_TRUE(SameBits(ReferenceDotSum(a, ones, count), dot)) << "count " << count << " m " << m;
        }
    }
}

TEST_F(ArrayDotTest, VectorAndPlaneDots) {
    Generator gen(1302);
    for (int count : Counts()) {
        const zkVec3 v = RandomVec3(gen);
        const zkPlane plane = RandomPlane(gen);
        std::vector<zkVec3> vecs0(static_cast<size_t>(count));
        std::vector<zkVec3> vecs1(static_cast<size_t>(count));
        std::vector<zkPlane> planes(static_cast<size_t>(count));
        for (int i = 0; i < count; i++) {
            vecs0[static_cast<size_t>(i)] = RandomVec3(gen);
            vecs1[static_cast<size_t>(i)] = RandomVec3(gen);
            planes[static_cast<size_t>(i)] = RandomPlane(gen);
        }
        const std::vector<zkDrawVert> verts = RandomVerts(gen, count);

        std::vector<float> expected(static_cast<size_t>(count));
        std::vector<float> out = Output(count);
        auto each = [&](auto f) {
            for (int i = 0; i < count; i++) {
                expected[static_cast<size_t>(i)] = f(static_cast<size_t>(i));
            }
            out = Output(count);
        };

        each([&](size_t i) { return Dot3(vecs0[i], vecs1[i]); });
        simd().DotVec3Pairs(out.data(), vecs0.data(), vecs1.data(), count);
        ExpectFloats(expected, out, count, "DotVec3Pairs");

        each([&](size_t i) { return Distance(plane, verts[i].xyz); });
        simd().DotPlaneVerts(out.data(), plane, verts.data(), count);
        ExpectFloats(expected, out, count, "DotPlaneVerts");

        each([&](size_t i) {
            const zkPlane& p = planes[i];
            const float abc = (plane.a * p.a + plane.b * p.b) + plane.c * p.c;
            return abc + plane.d * p.d;
        });
        simd().DotPlanePlanes(out.data(), plane, planes.data(), count);
        ExpectFloats(expected, out, count, "DotPlanePlanes");

        each([&](size_t i) { return Distance(plane, vecs0[i]); });
        simd().DotPlaneVec3s(out.data(), plane, vecs0.data(), count);
        ExpectFloats(expected, out, count, "DotPlaneVec3s");

        each([&](size_t i) { return Dot3(v, verts[i].xyz); });
        simd().DotVecVerts(out.data(), v, verts.data(), count);
        ExpectFloats(expected, out, count, "DotVecVerts");

        each([&](size_t i) { return Distance(planes[i], v); });
        simd().DotVecPlanes(out.data(), v, planes.data(), count);
        ExpectFloats(expected, out, count, "DotVecPlanes");

        each([&](size_t i) { return Dot3(v, vecs1[i]); });
        simd().DotVecVec3s(out.data(), v, vecs1.data(), count);
        ExpectFloats(expected, out, count, "DotVecVec3s");
    }
}

}  // namespace
