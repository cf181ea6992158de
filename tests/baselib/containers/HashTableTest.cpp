/*
 * Checks zkHashTable through its public calls: the hash formula, exact-key set and lookup, the
 * indexed walk, clearing and growth. Tables are filled with Set and read back with Get or
 * GetIndex. The order tests depend on the hash values, because the walk goes bucket by bucket and
 * sorts by key only within one bucket.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "baselib/containers/HashTable.h"

namespace {

std::vector<int> ValuesInOrder(const zkHashTable<int>& table) {
    std::vector<int> values;
    for (int i = 0; i < table.Num(); i++) {
        values.push_back(*table.GetIndex(i));
    }
    return values;
}

// The weight starts at 119 and rises by one per byte; the sum is then masked with buckets - 1. For
// "ab" and 256 buckets, 119 * 97 + 120 * 98 = 23303, and 23303 & 255 = 7.
TEST(HashTableTest, HashIsWeightedByteSumMasked) {
    struct Case {
        const char* key;
        int buckets;
        int expected;
    };
    const Case cases[] = {
        {"", 256, 0},
        {"a", 256, (119 * 97) & 255},
        {"ab", 256, (119 * 97 + 120 * 98) & 255},
        {"ab", 1, 0},
        {"\xff", 1024, (119 * 255) & 1023},  // bytes count unsigned
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zkHashTable<int>::Hash(c.key, c.buckets), c.expected) << c.key;
    }
}

TEST(HashTableTest, SetAddsOrReplacesAndGetFindsExactKeys) {
    zkHashTable<int> table;
    EXPECT_EQ(table.BucketCount(), 256);
    EXPECT_FALSE(table.Get("mesh"));
    table.Set("mesh", 1);
    table.Set("Mesh", 2);
    table.Set("mesh", 3);
    EXPECT_EQ(table.Num(), 2);
    int* value = nullptr;
    // Get stores the address of the table's value in the pointer, so a failed lookup has to end
    // the test before the pointer is read.
    ASSERT_TRUE(table.Get("mesh", &value));
    EXPECT_EQ(*value, 3) << "Set replaces";
    ASSERT_TRUE(table.Get("Mesh", &value));
    EXPECT_EQ(*value, 2) << "keys are case-sensitive";
    EXPECT_FALSE(table.Get("mes"));
    EXPECT_FALSE(table.Get("meshes"));
}

TEST(HashTableTest, EntriesWalkInBucketOrderThenKeyOrder) {
    // In a one-bucket table every key collides: the walk is one sorted chain.
    zkHashTable<int> oneChain(1);
    const char* keys[] = {"delta", "alpha", "charlie", "bravo"};
    for (int i = 0; i < 4; i++) {
        oneChain.Set(keys[i], i);
    }
    EXPECT_EQ(ValuesInOrder(oneChain), (std::vector<int>{1, 3, 2, 0}));

    zkHashTable<int> table(4);
    table.Set("b", 0);  // 119 * 98 & 3 = 2
    table.Set("a", 1);  // 119 * 97 & 3 = 3
    table.Set("c", 2);  // 119 * 99 & 3 = 1
    EXPECT_EQ(ValuesInOrder(table), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(table.GetIndex(-1), nullptr);
    EXPECT_EQ(table.GetIndex(3), nullptr);
    EXPECT_EQ(*table.GetIndex(0), 2) << "walking backwards restarts";
}

TEST(HashTableTest, ClearFreesEntriesNotPointedValues) {
    // The values live on the stack, so a Clear that deleted what its entries point to would free
    // memory that never came from the heap.
    int owned[2] = {10, 20};
    zkHashTable<int*> table;
    table.Set("x", &owned[0]);
    table.Set("y", &owned[1]);
    table.Clear();
    EXPECT_EQ(table.Num(), 0);
    EXPECT_FALSE(table.Get("x"));
    EXPECT_EQ(owned[0], 10);
    table.Set("x", &owned[1]);
    int** value = nullptr;
    ASSERT_TRUE(table.Get("x", &value));
    EXPECT_EQ(*value, &owned[1]) << "a cleared table is usable again";
}

TEST(HashTableTest, ManyKeysGrowTheBucketsAndStayFindableAndSorted) {
    zkHashTable<int> table(2);
    const int count = 5000;
    for (int i = 0; i < count; i++) {
        table.Set(("node" + std::to_string(i)).c_str(), i);
    }
    EXPECT_EQ(table.Num(), count);
    EXPECT_GE(table.BucketCount() * zkHashTable<int>::MAX_LOAD, count);
    for (int i = 0; i < count; i += 7) {
        int* value = nullptr;
        ASSERT_TRUE(table.Get(("node" + std::to_string(i)).c_str(), &value)) << i;
        EXPECT_EQ(*value, i);
    }
    std::set<int> seen;
    std::string previousKey;
    // Masked hashes start at 0, so -1 lets the first entry pass the order check without a key to
    // compare.
    int previousBucket = -1;
    for (int i = 0; i < count; i++) {
        const int value = *table.GetIndex(i);
        const std::string key = "node" + std::to_string(value);
        // Growth widens the mask and can move a key to another bucket, so the hash must use the
        // final bucket count, not the initial 2.
        const int bucket = zkHashTable<int>::Hash(key.c_str(), table.BucketCount());
        ASSERT_GE(bucket, previousBucket) << "walk goes bucket by bucket";
        if (bucket == previousBucket) {
            ASSERT_LT(previousKey, key) << "a chain is in key order";
        }
        previousBucket = bucket;
        previousKey = key;
        seen.insert(value);
    }
    // The walk made exactly count steps, so count distinct values mean that no entry was skipped
    // or repeated.
    EXPECT_EQ(seen.size(), static_cast<size_t>(count)) << "every entry once";
}

}  // namespace
