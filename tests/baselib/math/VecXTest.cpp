/*
 * Follows a vector's float storage through its three kinds: blocks it owns, buffers supplied by
 * the caller, and slices of a shared temporary pool. The tests move vectors between these kinds by
 * resizing or setting data, then let them go out of scope, where only owned blocks may be freed.
 * Outside buffers are marked in alloced, while pool slices are recognised by their address. Pool
 * memory is reused after wrapping around, so a slice keeps its values only until later requests
 * reach it.
 */
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "baselib/math/MatX.h"
#include "baselib/math/VecX.h"
#include "tests/support/TestHost.h"

// Ownership is checked through AddressSanitizer as much as through the
// fields: freeing outside or pool memory, or leaking an owned block, fails
// the test run.

namespace {

bool IsAligned16(const void* data) {
    return reinterpret_cast<uintptr_t>(data) % 16 == 0;
}

TEST(VecXStorageTest, OwnedStorageIsRoundedToGroupsOfFourAndAligned) {
    const struct {
        int size;
        // Sizes round up to the next multiple of four, so 5 gives 8 while 8 stays 8.
        int alloced;
    } cases[] = {{1, 4}, {3, 4}, {4, 4}, {5, 8}, {8, 8}, {9, 12}, {1023, 1024}};
    for (const auto& c : cases) {
        zkVecX v(c.size);
        EXPECT_EQ(v.size, c.size);
        EXPECT_EQ(v.alloced, c.alloced) << "size " << c.size;
        ASSERT_NE(v.p, nullptr);
        EXPECT_TRUE(IsAligned16(v.p));
        EXPECT_FALSE(zkFloatStorage::IsTemporary(v.p));
        // Writes the whole range so that the sanitizer catches a block that is too short.
        for (int i = 0; i < c.size; i++) {
            v[i] = static_cast<float>(i);
        }
        EXPECT_EQ(v[c.size - 1], static_cast<float>(c.size - 1));
    }
}

TEST(VecXStorageTest, EmptyVectorHoldsNoStorage) {
    zkVecX v(0);
    EXPECT_EQ(v.size, 0);
    EXPECT_EQ(v.alloced, 0);
    EXPECT_EQ(v.p, nullptr);
}

TEST(VecXStorageTest, DestroyingOutsideStorageLeavesItUntouched) {
    alignas(16) float buffer[6] = {1, 2, 3, 4, 5, 6};
    {
        zkVecX v(6, buffer);
        EXPECT_EQ(v.alloced, zkFloatStorage::OUTSIDE);
        EXPECT_EQ(v.p, buffer);
        v[2] = 30.0f;
    }
    const float expected[6] = {1, 2, 30, 4, 5, 6};
    EXPECT_EQ(std::memcmp(buffer, expected, sizeof(buffer)), 0);
}

TEST(VecXStorageTest, DestroyingTemporaryStorageFreesNothing) {
    float* slice;
    {
        zkVecX v;
        v.SetTempSize(5);
        slice = v.p;
        EXPECT_TRUE(zkVecX::tempPool.Contains(slice));
        // A slice does not carry the outside mark, so the destructor has to recognise it by its
        // address.
        EXPECT_NE(v.alloced, zkFloatStorage::OUTSIDE);
        EXPECT_TRUE(IsAligned16(slice));
        v[4] = 7.0f;
    }
    // Still pool memory after the vector is gone.
    EXPECT_EQ(slice[4], 7.0f);
}

TEST(VecXStorageTest, DataInTheMatrixPoolIsNotFreedEither) {
    zkMatX m;
    m.SetTempSize(2, 2);
    {
        zkVecX v;
        // With alloced at 4 the vector looks like the owner of its block. Only the address shows
        // that the floats belong to the matrix pool, so the check must cover both pools, not just
        // the vector's own.
        v.p = m.mat;
        v.alloced = 4;
        v.size = 4;
    }
    EXPECT_TRUE(zkFloatStorage::IsTemporary(m.mat));
}

TEST(VecXStorageTest, SetSizeKeepsOwnedStorageThatIsLargeEnough) {
    // Seven floats get a block of eight, so growing to 8 needs no new storage, and shrinking to 2
    // does not give any back.
    zkVecX v(7);
    float* storage = v.p;
    v[0] = 42.0f;
    v.SetSize(8);
    EXPECT_EQ(v.p, storage);
    EXPECT_EQ(v.size, 8);
    v.SetSize(2);
    EXPECT_EQ(v.p, storage);
    EXPECT_EQ(v[0], 42.0f);
    EXPECT_EQ(v.alloced, 8);
}

TEST(VecXStorageTest, SetSizeRegrowsIntoNewOwnedStorage) {
    zkVecX v(4);
    v.SetSize(9);
    EXPECT_EQ(v.size, 9);
    EXPECT_EQ(v.alloced, 12);
    EXPECT_TRUE(IsAligned16(v.p));
    for (int i = 0; i < 9; i++) {
        v[i] = 1.0f;
    }
}

TEST(VecXStorageTest, SetSizeMovesOffOutsideAndTemporaryStorage) {
    alignas(16) float buffer[8] = {};
    zkVecX v(8, buffer);
    // Four floats would fit in the buffer of eight, but SetSize always leaves the vector with
    // storage of its own when it held an outside buffer or a pool slice.
    v.SetSize(4);
    EXPECT_NE(v.p, buffer);
    EXPECT_EQ(v.alloced, 4);

    v.SetTempSize(8);
    float* slice = v.p;
    v.SetSize(4);
    EXPECT_NE(v.p, slice);
    EXPECT_FALSE(zkFloatStorage::IsTemporary(v.p));
}

TEST(VecXStorageTest, SetDataAndSetTempSizeReleaseOwnedStorage) {
    alignas(16) float buffer[3] = {};
    // The block of 100 must be freed as the vector takes the buffer; a leak would fail the run.
    zkVecX v(100);
    v.SetData(3, buffer);
    EXPECT_EQ(v.p, buffer);
    EXPECT_EQ(v.size, 3);
    EXPECT_EQ(v.alloced, zkFloatStorage::OUTSIDE);

    zkVecX w(100);
    w.SetTempSize(3);
    EXPECT_TRUE(zkVecX::tempPool.Contains(w.p));
    EXPECT_EQ(w.alloced, 4);
}

TEST(VecXTempPoolTest, SlicesFollowEachOtherAndWrapAround) {
    zkVecX a;
    // A slice as large as the pool can only begin at its front, so a.p is a known base whatever
    // earlier tests took.
    a.SetTempSize(zkTempFloatPool::SIZE);
    zkVecX b;
    b.SetTempSize(3);
    // Nothing fits after a full-pool slice: the next one starts at the front.
    EXPECT_EQ(b.p, a.p);
    zkVecX c;
    c.SetTempSize(5);
    // Three floats use up four, which keeps the next slice aligned to 16 bytes.
    EXPECT_EQ(c.p, b.p + 4);
    EXPECT_TRUE(IsAligned16(c.p));
}

TEST(VecXTempPoolTest, EmptySliceAfterAFullPoolStaysInThePool) {
    zkVecX full;
    full.SetTempSize(zkTempFloatPool::SIZE);
    zkMatX fullMatrix;
    fullMatrix.SetTempSize(zkTempFloatPool::SIZE / 4, 4);
    // Destroying these must free nothing (the sanitizer sees a bad free).
    zkVecX empty;
    // With the pool used up, an empty slice could point one past its end. Such an address is not
    // inside the pool and would be taken for an owned block on destruction.
    empty.SetTempSize(0);
    EXPECT_TRUE(zkVecX::tempPool.Contains(empty.p));
    EXPECT_EQ(empty.size, 0);
    zkMatX emptyMatrix;
    emptyMatrix.SetTempSize(0, 3);
    EXPECT_TRUE(zkMatX::tempPool.Contains(emptyMatrix.mat));
    EXPECT_EQ(emptyMatrix.numColumns, 3);
}

TEST(VecXTempPoolTest, RequestLargerThanThePoolIsRefused) {
    zkVecX v;
    EXPECT_THROW(v.SetTempSize(zkTempFloatPool::SIZE + 1), zkTestFatalError);
    ASSERT_EQ(TestHost().common.fatalErrors.size(), 1u);
    EXPECT_NE(TestHost().common.fatalErrors[0].find("zkVecX::SetTempSize"), std::string::npos);
    EXPECT_EQ(v.p, nullptr);
}

TEST(VecXStorageTest, BadSizesAreRefusedBeforeAnyArithmetic) {
    zkVecX v;
    EXPECT_THROW(v.SetSize(-1), zkTestFatalError);
    // Rounding INT32_MAX up to a multiple of four would overflow, so the size must be checked
    // first.
    EXPECT_THROW(v.SetSize(INT32_MAX), zkTestFatalError);
    EXPECT_EQ(v.p, nullptr);
    EXPECT_EQ(v.size, 0);
}

}  // namespace
