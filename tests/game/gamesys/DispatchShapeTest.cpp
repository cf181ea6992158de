// Every call shape a handler can have (0 to 8 arguments, each an integer or
// a float) receives the words of an event bit for bit.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

#include "tests/game/GameTestFixture.h"

namespace {

class ShapeTarget : public zkClass {
    ZK_CLASS_PROTOTYPE(ShapeTarget)
public:
    template <class... Args>
    void Handle(Args... args) {
        received.clear();
        (received.push_back(Bits(args)), ...);
    }
    std::vector<uint32_t> received;

private:
    static uint32_t Bits(int value) { return static_cast<uint32_t>(value); }
    static uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }
};

struct ShapeEntry {
    unsigned count;
    unsigned floatMask;
    eventThunk_t thunk;
};

template <unsigned Mask, size_t I>
using ShapeArg = std::conditional_t<((Mask >> I) & 1u) != 0, float, int>;

template <unsigned Mask, size_t... I>
eventThunk_t ThunkFor(std::index_sequence<I...>) {
    return &zkEventThunk<&ShapeTarget::Handle<ShapeArg<Mask, I>...>>::Call;
}

template <unsigned Count, size_t... Mask>
void AddShapes(std::vector<ShapeEntry>& out, std::index_sequence<Mask...>) {
    (out.push_back({Count, static_cast<unsigned>(Mask),
                    ThunkFor<static_cast<unsigned>(Mask)>(std::make_index_sequence<Count>{})}),
     ...);
}

template <size_t... Count>
std::vector<ShapeEntry> AllShapes(std::index_sequence<Count...>) {
    std::vector<ShapeEntry> shapes;
    (AddShapes<static_cast<unsigned>(Count)>(shapes, std::make_index_sequence<(1u << Count)>{}), ...);
    return shapes;
}

}  // namespace

ZK_CLASS_DECLARATION(zkClass, ShapeTarget)
ZK_END_CLASS

namespace {

TEST(DispatchShapeTest, EveryShapeReceivesItsWordsBitExactly) {
    const std::vector<ShapeEntry> shapes = AllShapes(std::make_index_sequence<EVENT_MAX_ARGS + 1>{});
    ASSERT_EQ(shapes.size(), 511u);
    ShapeTarget target;
    for (const ShapeEntry& shape : shapes) {
        const unsigned formatIndex = (1u << (EVENT_COUNT_BIT + shape.count)) | shape.floatMask;
        eventWord_t words[EVENT_MAX_ARGS] = {};
        std::vector<uint32_t> expected;
        for (unsigned i = 0; i < shape.count; i++) {
            // Distinct patterns with the sign bit set and odd low bits; the
            // upper half of each word holds junk that must not leak in.
            const uint32_t bits = 0x80000001u + (i << 24) + (shape.floatMask << 8) + (i << 1) * 0x1111u;
            const uint32_t pattern = ((shape.floatMask >> i) & 1u) != 0 ? (bits & 0xBF7FFFFFu) : bits;
            words[i] = static_cast<eventWord_t>(0x5A5A5A5A00000000ull | pattern);
            expected.push_back(pattern);
        }
        target.received.assign(1, 0xDEADBEEFu);
        ASSERT_TRUE(shape.thunk(&target, formatIndex, words)) << formatIndex;
        EXPECT_EQ(target.received, expected) << "count " << shape.count << " mask " << shape.floatMask;
        // Any other shape is refused without a call.
        target.received.assign(1, 0xDEADBEEFu);
        EXPECT_FALSE(shape.thunk(&target, formatIndex ^ 1u, words));
        EXPECT_EQ(target.received, std::vector<uint32_t>{0xDEADBEEFu});
    }
}

}  // namespace
