// Element-wise and aligned array kernels against plain loops of their
// definitions: "single" kernels round every operation to float, "double"
// kernels evaluate the whole expression in double and round once.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/baselib/simd/KernelTestData.h"

namespace {

using namespace kerneltest;

using TwoSourceKernel = void (zkSIMDProcessor::*)(float*, const float*, const float*, int);
using ConstantKernel = void (zkSIMDProcessor::*)(float*, float, const float*, int);

// These two short helpers keep the double references readable and make each widening and each
// final rounding explicit. Without D the operands would be combined as floats, and the reference
// would define a different kernel.
double D(float v) {
    return static_cast<double>(v);
}

float F(double v) {
    return static_cast<float>(v);
}

// Inputs: seeded values with the special values mixed in.
std::vector<float> Inputs(Generator& gen, int count) {
    // Overwrites indices 0, 3, 6 and so on with randomly picked special values, so ordinary and
    // special numbers sit side by side within a group of neighbouring elements. A count of 0 gives
    // an empty vector. The picks advance the generator as well, so the order of calls determines
    // the data of everything after it.
    std::vector<float> values = gen.Floats(count);
    const std::vector<float> special = SpecialValues();
    for (int i = 0; i < count; i += 3) {
        values[static_cast<size_t>(i)] = special[static_cast<size_t>(gen.Index(static_cast<int>(special.size())))];
    }
    return values;
}

// The reference gets the old dst element as well; kernels that only write
// dst ignore it.
struct TwoSourceCase {
    const char* name;
    // The plain and the aligned kernels share this signature, so one loop can run them all through
    // a member pointer.
    TwoSourceKernel kernel;
    std::function<float(float, float, float)> reference;  // (old dst, src0, src1)
};

class ArrayArithmeticTest : public KernelTest {};

TEST_F(ArrayArithmeticTest, TwoSourceKernels) {
    // The references spell out the rounding each kernel must have. A new row also shifts the
    // random data of the rows after it, because all rows draw from one generator.
    const TwoSourceCase cases[] = {
        {"Add", &zkSIMDProcessor::Add, [](float, float a, float b) { return a + b; }},
        {"Sub", &zkSIMDProcessor::Sub, [](float, float a, float b) { return a - b; }},
        {"Mul", &zkSIMDProcessor::Mul, [](float, float a, float b) { return a * b; }},
        {"Div", &zkSIMDProcessor::Div, [](float, float a, float b) { return a / b; }},
        {"AddAligned", &zkSIMDProcessor::AddAligned, [](float, float a, float b) { return a + b; }},
        {"SubAligned", &zkSIMDProcessor::SubAligned, [](float, float a, float b) { return a - b; }},
        {"MulAdd", &zkSIMDProcessor::MulAdd,
         [](float d, float a, float b) {
             // The product is rounded to float by itself and the sum is rounded again.
             // MulAddConstant differs: its reference computes both in double and rounds once.
             const float product = a * b;
             return d + product;
         }},
        {"MulSub", &zkSIMDProcessor::MulSub,
         [](float d, float a, float b) {
             const float product = a * b;
             return d - product;
         }},
    };
    Generator gen(1201);
    for (const TwoSourceCase& c : cases) {
        for (int count : Counts()) {
            const std::vector<float> src0 = Inputs(gen, count);
            const std::vector<float> src1 = Inputs(gen, count);
            std::vector<float> out = Output(count);
            const std::vector<float> oldDst = Inputs(gen, count);
            // The old contents have to be in place before the call, since MulAdd and MulSub read
            // dst. For the other kernels they are leftovers that must be overwritten.
            std::copy(oldDst.begin(), oldDst.end(), out.begin());
            std::vector<float> expected(static_cast<size_t>(count));
            for (int i = 0; i < count; i++) {
                const size_t k = static_cast<size_t>(i);
                expected[k] = c.reference(oldDst[k], src0[k], src1[k]);
            }
            (simd().*c.kernel)(out.data(), src0.data(), src1.data(), count);
            ExpectFloats(expected, out, count, c.name);

            // In place: dst is the first source.
            std::vector<float> inPlace = Output(count);
            // Working on a copy keeps src0 unchanged, so the expected values can still be computed
            // from it.
            std::copy(src0.begin(), src0.end(), inPlace.begin());
            for (int i = 0; i < count; i++) {
                const size_t k = static_cast<size_t>(i);
                // With dst as the first source, the old dst element is src0 too. For src0 = 2 and
                // src1 = 3, MulAdd must give 2 + 2 * 3 = 8 and MulSub 2 - 6 = -4. A kernel that
                // stored an element before reading all its inputs would miss these.
                expected[k] = c.reference(src0[k], src0[k], src1[k]);
            }
            (simd().*c.kernel)(inPlace.data(), inPlace.data(), src1.data(), count);
            ExpectFloats(expected, inPlace, count, std::string(c.name) + " in place");
        }
    }
}

struct ConstantCase {
    const char* name;
    ConstantKernel kernel;
    // The argument order follows the kernels, constant before source, which matters for the two
    // operations that do not commute.
    std::function<float(float, float, float)> reference;  // (old dst, constant, src)
};

TEST_F(ArrayArithmeticTest, ConstantKernels) {
    // The constant is the left operand of SubFromConstant and DivConstant: constant 3 and source 2
    // give 1 and 1.5. In the last two rows the product of two floats has at most 48 significant
    // bits, so double holds it exactly; rounding happens in the sum and in the final narrowing.
    const ConstantCase cases[] = {
        {"AddConstant", &zkSIMDProcessor::AddConstant, [](float, float c, float s) { return c + s; }},
        {"SubFromConstant", &zkSIMDProcessor::SubFromConstant, [](float, float c, float s) { return F(D(c) - D(s)); }},
        {"MulConstant", &zkSIMDProcessor::MulConstant, [](float, float c, float s) { return F(D(s) * D(c)); }},
        {"DivConstant", &zkSIMDProcessor::DivConstant, [](float, float c, float s) { return F(D(c) / D(s)); }},
        {"MulAddConstant", &zkSIMDProcessor::MulAddConstant,
         [](float d, float c, float s) { return F(D(d) + D(s) * D(c)); }},
        {"MulSubConstant", &zkSIMDProcessor::MulSubConstant,
         [](float d, float c, float s) { return F(D(d) - D(s) * D(c)); }},
    };
    Generator gen(1202);
    for (const ConstantCase& c : cases) {
        for (int count : Counts()) {
            // The list is built once per count, so one random constant is drawn before the inputs.
            // The two zeros compare equal but give results of opposite sign: 0.0 * 2 is 0.0 and
            // -0.0 * 2 is -0.0.
            for (float constant : {gen.Next(), 0.0f, -0.0f, 3.0f}) {
                const std::vector<float> src = Inputs(gen, count);
                const std::vector<float> oldDst = Inputs(gen, count);
                std::vector<float> out = Output(count);
                std::copy(oldDst.begin(), oldDst.end(), out.begin());
                std::vector<float> expected(static_cast<size_t>(count));
                for (int i = 0; i < count; i++) {
                    const size_t k = static_cast<size_t>(i);
                    expected[k] = c.reference(oldDst[k], constant, src[k]);
                }
                (simd().*c.kernel)(out.data(), constant, src.data(), count);
                ExpectFloats(expected, out, count, c.name);

                std::vector<float> inPlace = Output(count);
                std::copy(src.begin(), src.end(), inPlace.begin());
                for (int i = 0; i < count; i++) {
                    const size_t k = static_cast<size_t>(i);
                    // The source element also serves as the old dst: with source 2 and constant 3,
                    // MulAddConstant must give 2 + 2 * 3 = 8.
                    expected[k] = c.reference(src[k], constant, src[k]);
                }
                (simd().*c.kernel)(inPlace.data(), constant, inPlace.data(), count);
                ExpectFloats(expected, inPlace, count, std::string(c.name) + " in place");
            }
        }
    }
}

// The single-operation double kernels equal the plain float operation.
TEST_F(ArrayArithmeticTest, SingleOperationDoubleKernelsEqualFloatResults) {
    Generator gen(1203);
    // Double has 53 significant bits, more than twice the 24 of float plus two. Under that
    // condition one addition, subtraction, multiplication or division rounded first to double and
    // then to float equals the direct float result. The rule covers a single operation only, so
    // the multiply-add kernels are not part of this test.
    const int count = 1000;
    const std::vector<float> src = Inputs(gen, count);
    const float constant = gen.Next();
    std::vector<float> out(count);
    simd().SubFromConstant(out.data(), constant, src.data(), count);
    for (int i = 0; i < count; i++) {
        EXPECT_TRUE(SameBits(constant - src[static_cast<size_t>(i)], out[static_cast<size_t>(i)]));
    }
    // The output can be reused without a reset, because none of the three kernels takes its old
    // dst into account.
    simd().MulConstant(out.data(), constant, src.data(), count);
    for (int i = 0; i < count; i++) {
        EXPECT_TRUE(SameBits(src[static_cast<size_t>(i)] * constant, out[static_cast<size_t>(i)]));
    }
    simd().DivConstant(out.data(), constant, src.data(), count);
    for (int i = 0; i < count; i++) {
        EXPECT_TRUE(SameBits(constant / src[static_cast<size_t>(i)], out[static_cast<size_t>(i)]));
    }
}

// (1 + 2^-12)^2 = 1 + 2^-11 + 2^-24: the float product drops the 2^-24.
TEST_F(ArrayArithmeticTest, MultiplyAddRoundingOfTheProduct) {
    // Both constants are exact floats. The term 2^-24 is half of the last place of a float just
    // above 1, so the square is a tie and rounds to the even neighbour, 1 + 2^-11.
    const float x = 1.0f + std::ldexp(1.0f, -12);
    const float roundedSquare = 1.0f + std::ldexp(1.0f, -11);
    const float src[4] = {x, x, x, x};

    // Starting from the negated rounded square cancels everything but the part that rounding would
    // drop. Double keeps that part, so exactly 2^-24 is left.
    float dst[4] = {-roundedSquare, -roundedSquare, -roundedSquare, -roundedSquare};
    simd().MulAddConstant(dst, x, src, 4);
    for (float v : dst) {
        EXPECT_EQ(v, std::ldexp(1.0f, -24));
    }

    // The same numbers must give zero here, since the product loses its 2^-24 before the sum. A
    // fused multiply-add, which skips that rounding, would leave 2^-24 and fail.
    float single[4] = {-roundedSquare, -roundedSquare, -roundedSquare, -roundedSquare};
    simd().MulAdd(single, src, src, 4);
    for (float v : single) {
        EXPECT_EQ(v, 0.0f);
    }

    // The subtracting kernels mirror the case: the double form leaves -2^-24 and the single form
    // cancels to zero.
    float sub[4] = {roundedSquare, roundedSquare, roundedSquare, roundedSquare};
    simd().MulSubConstant(sub, x, src, 4);
    for (float v : sub) {
        EXPECT_EQ(v, -std::ldexp(1.0f, -24));
    }
    float subSingle[4] = {roundedSquare, roundedSquare, roundedSquare, roundedSquare};
    simd().MulSub(subSingle, src, src, 4);
    for (float v : subSingle) {
        EXPECT_EQ(v, 0.0f);
    }
}

TEST_F(ArrayArithmeticTest, AlignedConstantAndAssignKernels) {
    Generator gen(1204);
    for (int count : Counts()) {
        const std::vector<float> src = Inputs(gen, count);
        const std::vector<float> oldDst = Inputs(gen, count);
        const float constant = gen.Next();
        std::vector<float> expected(static_cast<size_t>(count));

        std::vector<float> out = Output(count);
        // The constant comes after the source here, whereas MulConstant takes it before.
        simd().MulAligned(out.data(), src.data(), constant, count);
        for (int i = 0; i < count; i++) {
            expected[static_cast<size_t>(i)] = src[static_cast<size_t>(i)] * constant;
        }
        ExpectFloats(expected, out, count, "MulAligned");

        struct AssignCase {
            const char* name;
            // The wrapper hides the differing parameter lists, as MulAssignAligned takes a
            // constant where the others take a source. It captures src, constant and count by
            // reference, so the table has to be built inside the loop that owns them.
            std::function<void(float*)> run;
            std::function<float(float, float)> reference;  // (old dst, src)
        };
        const AssignCase assigns[] = {
            {"AddAssignAligned", [&](float* d) { simd().AddAssignAligned(d, src.data(), count); },
             [](float d, float s) { return d + s; }},
            {"SubAssignAligned", [&](float* d) { simd().SubAssignAligned(d, src.data(), count); },
             [](float d, float s) { return d - s; }},
            {"MulAssignAligned", [&](float* d) { simd().MulAssignAligned(d, constant, count); },
             [&](float d, float) { return d * constant; }},
        };
        for (const AssignCase& a : assigns) {
            // These kernels read and overwrite dst, so each one needs a fresh buffer filled with
            // the old values; the result of the kernel before it would otherwise become its input.
            out = Output(count);
            std::copy(oldDst.begin(), oldDst.end(), out.begin());
            for (int i = 0; i < count; i++) {
                const size_t k = static_cast<size_t>(i);
                expected[k] = a.reference(oldDst[k], src[k]);
            }
            a.run(out.data());
            ExpectFloats(expected, out, count, a.name);
        }
    }
}

TEST_F(ArrayArithmeticTest, ZeroNegateAndCopyWorkOnBits) {
    // NaNs with payloads and both signs, which float arithmetic could change.
    const uint32_t patterns[] = {0x00000000u, 0x80000000u, 0x3F800000u, 0x7F800000u, 0xFF800000u,
                                 0x7FC12345u, 0xFFC00002u, 0x7F800001u, 0x00000001u, 0x807FFFFFu};
    Generator gen(1205);
    for (int count : Counts()) {
        std::vector<float> src = Output(count);
        for (int i = 0; i < count; i++) {
            // Even indices walk through the ten patterns and odd ones take random values: index 2
            // gets pattern 1, index 18 pattern 9, and index 20 starts over at pattern 0. A count
            // must be at least 19 to cover the whole table.
            src[static_cast<size_t>(i)] = i % 2 == 0 ? FromBits(patterns[static_cast<size_t>(i / 2) % 10]) : gen.Next();
        }

        std::vector<float> copy = Output(count);
        simd().CopyAligned(copy.data(), src.data(), count);
        ExpectFloats(src, copy, count, "CopyAligned", Match::BITS);
        // Source and destination may be the same array, and the contents must come through bit for
        // bit.
        simd().CopyAligned(copy.data(), copy.data(), count);
        ExpectFloats(src, copy, count, "CopyAligned onto itself", Match::BITS);

        // At this point copy holds the same bits as src, so the expected values can be derived
        // from src.
        std::vector<float> negated(copy);
        simd().NegateAligned(negated.data(), count);
        std::vector<float> expected(static_cast<size_t>(count));
        for (int i = 0; i < count; i++) {
            // Negation is defined as flipping the sign bit alone, which keeps NaN payloads.
            // Subtracting from zero would not do: 0.0 - 0.0 is 0.0, while the flipped bit gives
            // -0.0.
            expected[static_cast<size_t>(i)] = FromBits(Bits(src[static_cast<size_t>(i)]) ^ 0x80000000u);
        }
        ExpectFloats(expected, negated, count, "NegateAligned", Match::BITS);
        // Flipping the same bit twice must restore the input exactly, NaNs included.
        simd().NegateAligned(negated.data(), count);
        ExpectFloats(src, negated, count, "NegateAligned twice", Match::BITS);

        // The buffer still holds the copied values, so an element the kernel skipped would show
        // unless it was zero already. The bit comparison accepts only positive zero.
        simd().ZeroAligned(copy.data(), count);
        ExpectFloats(std::vector<float>(static_cast<size_t>(count), 0.0f), copy, count, "ZeroAligned", Match::BITS);
    }
}

}  // namespace
