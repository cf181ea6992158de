/*
 * Exercises how zkMatX obtains its float storage: owned memory, a caller's buffer or the static
 * temporary pool. The mat pointer and the alloced count show which one is in use. Refused sizes
 * surface as a thrown test fatal error.
 */
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "baselib/math/MatX.h"
#include "tests/support/TestHost.h"

namespace {

bool IsAligned16(const void* data) {
    return reinterpret_cast<uintptr_t>(data) % 16 == 0;
}

TEST(MatXStorageTest, OwnedStorageIsRowMajorWithoutGaps) {
    zkMatX m(3, 5);
    EXPECT_EQ(m.GetNumRows(), 3);
    EXPECT_EQ(m.GetNumColumns(), 5);
    // The 15 floats round up to the next multiple of four. In the same way 25 floats become 28 and
    // 9 become 12 in the tests below.
    EXPECT_EQ(m.alloced, 16);
    EXPECT_TRUE(IsAligned16(m.mat));
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 5; c++) {
            m[r][c] = static_cast<float>(r * 10 + c);
        }
    }
    EXPECT_EQ(m.mat[1 * 5 + 3], 13.0f);
    EXPECT_EQ(m.mat[2 * 5 + 0], 20.0f);
}

TEST(MatXStorageTest, SetSizeReusesLargeEnoughOwnedStorage) {
    zkMatX m(4, 4);
    float* storage = m.mat;
    m.SetSize(2, 8);
    EXPECT_EQ(m.mat, storage);
    EXPECT_EQ(m.numColumns, 8);
    m.SetSize(5, 5);
    EXPECT_NE(m.mat, nullptr);
    EXPECT_EQ(m.alloced, 28);
}

TEST(MatXStorageTest, OutsideStorageIsNeverFreed) {
    alignas(16) float buffer[4] = {1, 2, 3, 4};
    {
        zkMatX m(2, 2, buffer);
        EXPECT_EQ(m.alloced, zkFloatStorage::OUTSIDE);
        EXPECT_EQ(m[1][0], 3.0f);
    }
    {
        zkMatX m(3, 3);
        m.SetData(2, 2, buffer);
        EXPECT_EQ(m.mat, buffer);
    }
    EXPECT_EQ(buffer[3], 4.0f);
}

TEST(MatXStorageTest, TemporaryStorageComesFromTheMatrixPool) {
    zkMatX m(6, 6);
    m.SetTempSize(3, 3);
    EXPECT_TRUE(zkMatX::tempPool.Contains(m.mat));
    EXPECT_FALSE(zkVecX::tempPool.Contains(m.mat));
    EXPECT_EQ(m.alloced, 12);
    EXPECT_TRUE(IsAligned16(m.mat));
}

TEST(MatXStorageTest, BadSizesAreRefused) {
    zkMatX m;
    EXPECT_THROW(m.SetSize(-1, 4), zkTestFatalError);
    // The product 65536 * 65536 is 2^32, more than a 32-bit int can hold, so the size has to be
    // refused before such a product is relied on.
    EXPECT_THROW(m.SetSize(65536, 65536), zkTestFatalError);
    EXPECT_THROW(m.SetTempSize(33, 32), zkTestFatalError);
    EXPECT_EQ(m.mat, nullptr);
    EXPECT_NE(TestHost().common.fatalErrors.back().find("zkMatX::SetTempSize"), std::string::npos);
}

}  // namespace
