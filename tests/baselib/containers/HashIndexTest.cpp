/*
 * Tests a hash index that leads from an int key to positions in a list. Masking the key picks a
 * bucket, which gives the newest position, and a chain array then leads to older ones until -1.
 * Positions of all keys in a bucket come back together, so owners compare the keys themselves. An
 * owner adds a position after appending to its list and removes it with renumbering after the list
 * has closed the gap. The fixtures act as such owners and compare the index with the list, or two
 * ways of removing with each other, after the changes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <vector>

#include "baselib/containers/HashIndex.h"
#include "baselib/containers/List.h"

namespace {

// Collects a bucket's chain in lookup order. A damaged chain may run in a circle, so the walk
// gives up beyond 100000 positions. ADD_FAILURE is used because the fatal assertions need a
// function returning void.
std::vector<int> Walk(const zkHashIndex& index, int key) {
    std::vector<int> positions;
    for (int p = index.First(key); p != -1; p = index.Next(p)) {
        positions.push_back(p);
        if (positions.size() > 100000) {
            ADD_FAILURE() << "chain of key " << key << " does not end";
            break;
        }
    }
    return positions;
}

TEST(HashIndexTest, NewIndexAnswersMinusOneWithoutStorage) {
    zkHashIndex index;
    EXPECT_FALSE(index.IsAllocated());
    EXPECT_EQ(index.BucketCount(), 1024);
    EXPECT_EQ(index.IndexSize(), 1024);
    EXPECT_EQ(index.Granularity(), 1024);
    // Before storage exists, no key or position can be out of range: Next answers -1 even for
    // INT_MIN, without touching an array.
    for (int key : {0, 1, 5, -1, 1023, 1024, INT_MIN, INT_MAX}) {
        EXPECT_EQ(index.First(key), -1) << key;
        EXPECT_EQ(index.Next(key), -1) << key;
    }
    index.Remove(5, 0);
    index.RemoveIndex(5, 0);
    EXPECT_FALSE(index.IsAllocated()) << "removal never allocates";
    EXPECT_EQ(index.First(5), -1);
}

TEST(HashIndexTest, FirstAddAllocatesAndBucketsShareByMask) {
    zkHashIndex index;
    index.Add(7, 0);
    EXPECT_TRUE(index.IsAllocated());
    EXPECT_EQ(index.IndexSize(), 1024);
    EXPECT_EQ(index.First(7), 0);
    // The bucket is key & 1023, so 7 and 1031 both give 7.
    EXPECT_EQ(index.First(7 + 1024), 0) << "keys 1024 apart share a bucket";
    EXPECT_EQ(index.First(8), -1);
    EXPECT_EQ(index.Next(0), -1);

    index.Add(-1, 1);  // negative keys are masked like any other
    // In two's complement -1 & 1023 is 1023, so -1 and 1023 share the last bucket.
    EXPECT_EQ(index.First(-1), 1);
    EXPECT_EQ(index.First(1023), 1);
}

TEST(HashIndexTest, NewestPositionIsFirstInItsBucket) {
    zkHashIndex index;
    const int key = 42;
    index.Add(key, 0);
    index.Add(key, 1);
    index.Add(key + 1024, 2);  // another key in the same bucket
    // Position 2 was filed under key 1066 but heads the walk of key 42, because 1066 & 1023 is
    // also 42.
    EXPECT_EQ(Walk(index, key), (std::vector<int>{2, 1, 0}));
}

TEST(HashIndexTest, FirstAddBeyondTheSizeAllocatesExactlyEnough) {
    zkHashIndex index;
    index.Add(3, 5000);
    // The first allocation takes just position + 1 entries. It is not rounded to the step, unlike
    // the growth of an existing chain in the next test.
    EXPECT_EQ(index.IndexSize(), 5001);
    EXPECT_EQ(index.First(3), 5000);
    EXPECT_EQ(index.Next(5000), -1);
}

TEST(HashIndexTest, AllocatedChainGrowsToAMultipleOfTheStep) {
    zkHashIndex index;
    index.Add(1, 0);
    index.Add(2, 1);
    // Position 5000 needs 5001 entries, which the step of 1024 rounds up to 5 * 1024 = 5120.
    index.Add(3, 5000);
    EXPECT_EQ(index.IndexSize(), 5120);
    EXPECT_EQ(index.First(1), 0);
    EXPECT_EQ(index.First(2), 1);
    EXPECT_EQ(index.First(3), 5000);
    // Samples both sides of the old end at 1024 and of the used entry 5000, and the very last
    // entry. An unset entry would link a chain to positions that were never added.
    for (int p : {2, 1023, 1024, 4999, 5001, 5119}) {
        EXPECT_EQ(index.Next(p), -1) << "new chain entries are -1: " << p;
    }
}

TEST(HashIndexTest, GrowIndexRoundsUpToTheStep) {
    struct Case {
        int step;
        int request;
        int size;
    };
    // A request is rounded up to a multiple of the step: 17 becomes 32 with step 16, and 20
    // becomes 21 with step 7, so the step need not be a power of two.
    const Case cases[] = {
        {16, 17, 32},
        {16, 32, 32},
        {16, 10, 16},  // not above the current size: nothing
        {1024, 1025, 2048},
        {7, 20, 21},
    };
    for (const Case& c : cases) {
        zkHashIndex index;
        index.Init(16, 16);
        // The step is set after Init, which puts it back to 1024.
        index.SetGranularity(c.step);
        // This add allocates the arrays, so the growth below has to carry entries over instead of
        // merely noting a size.
        index.Add(0, 0);
        index.GrowIndex(c.request);
        EXPECT_EQ(index.IndexSize(), c.size) << "step " << c.step << ", request " << c.request;
        EXPECT_EQ(index.First(0), 0) << "entries survive growth";
    }
}

TEST(HashIndexTest, GrowIndexOnTheEmptyTableOnlyChangesTheSize) {
    zkHashIndex index;
    index.Init(128, 16);
    index.SetGranularity(16);
    // Rounds 20 up to 32 and only records it. The first add then allocates 32 entries, not the 16
    // from Init.
    index.GrowIndex(20);
    EXPECT_EQ(index.IndexSize(), 32);
    EXPECT_FALSE(index.IsAllocated());
    index.Add(5, 3);
    EXPECT_EQ(index.IndexSize(), 32);
    EXPECT_EQ(index.BucketCount(), 128);
    EXPECT_EQ(index.First(5 + 128), 3) << "128 buckets";
}

TEST(HashIndexTest, InitSetsSizesAndDefaultStep) {
    zkHashIndex index;
    index.SetGranularity(7);
    index.Add(1, 1);
    index.Init(64, 8);  // releases the arrays it held (a leak would fail the run)
    EXPECT_FALSE(index.IsAllocated());
    EXPECT_EQ(index.First(1), -1);
    // Init restores the default step, so the 7 set earlier is gone.
    EXPECT_EQ(index.Granularity(), 1024);
    index.Add(1, 9);
    EXPECT_EQ(index.BucketCount(), 64);
    // Position 9 does not fit the 8 entries asked for, and the first allocation makes room for
    // exactly 10.
    EXPECT_EQ(index.IndexSize(), 10);
    EXPECT_EQ(index.First(1 + 64), 9);
}

TEST(HashIndexTest, FreeKeepsTheSizesForTheNextAllocation) {
    zkHashIndex index;
    index.Allocate(32, 40);
    EXPECT_TRUE(index.IsAllocated());
    EXPECT_EQ(index.First(3), -1);
    index.Add(3, 39);
    // Free drops the contents but keeps 32 buckets and 40 entries as the sizes for the next add.
    index.Free();
    EXPECT_FALSE(index.IsAllocated());
    EXPECT_EQ(index.First(3), -1);
    EXPECT_EQ(index.Next(39), -1);
    EXPECT_EQ(index.BucketCount(), 32);
    EXPECT_EQ(index.IndexSize(), 40);
    index.Add(3, 0);
    EXPECT_EQ(index.IndexSize(), 40);
    EXPECT_EQ(index.First(3 + 32), 0);
}

TEST(HashIndexTest, ClearTakesNewSizesForTheNextAllocation) {
    zkHashIndex index;
    index.Add(0, 0);
    index.Clear(64, 16);
    EXPECT_FALSE(index.IsAllocated());
    EXPECT_EQ(index.First(0), -1);
    EXPECT_EQ(index.BucketCount(), 64);
    EXPECT_EQ(index.IndexSize(), 16);
    index.Add(0, 1);
    // 64 & 63 is 0, the bucket that was filled. With the old mask of 1023, key 64 would look in
    // bucket 64 and miss.
    EXPECT_EQ(index.First(64), 1) << "the mask follows the new bucket count";
    EXPECT_EQ(index.First(1024), 1);
    EXPECT_EQ(index.IndexSize(), 16);
}

TEST(HashIndexTest, RemoveUnlinksFromAnyPlaceInTheChain) {
    struct Case {
        int removed;
        std::vector<int> remaining;
    };
    // Adding 0 to 3 under one key gives the chain 3, 2, 1, 0. Taking the head changes the bucket,
    // other places change the entry before them, and an absent position changes nothing.
    const Case cases[] = {
        {3, {2, 1, 0}},  // head
        {2, {3, 1, 0}},  // middle
        {0, {3, 2, 1}},  // tail
        {9, {3, 2, 1, 0}},  // not in the chain
    };
    for (const Case& c : cases) {
        zkHashIndex index;
        for (int p = 0; p < 4; p++) {
            index.Add(11, p);
        }
        index.Remove(11, c.removed);
        EXPECT_EQ(Walk(index, 11), c.remaining) << "removed " << c.removed;
        // The removed position's own entry must be reset too, or its old link would still lead
        // into the chain.
        EXPECT_EQ(index.Next(c.removed), -1);
    }
}

TEST(HashIndexTest, RemoveIndexRenumbersLikeTheList) {
    zkHashIndex index;
    const int key = 9;
    for (int p = 0; p < 3; p++) {
        index.Add(key, p);
    }
    EXPECT_EQ(Walk(index, key), (std::vector<int>{2, 1, 0}));
    // In a list, removing position 1 moves the element at 2 down to 1. The index does the same: it
    // unlinks 1 and then lowers each higher position, turning 2, 1, 0 into 1, 0.
    index.RemoveIndex(key, 1);
    EXPECT_EQ(Walk(index, key), (std::vector<int>{1, 0}));
    EXPECT_EQ(index.Next(2), -1) << "the old last chain entry is cleared";
}

TEST(HashIndexTest, RemoveIndexRenumbersOtherBuckets) {
    zkHashIndex index;
    index.Add(1, 0);
    index.Add(2, 1);
    index.Add(1, 2);
    index.Add(3, 3);
    // Positions above 1 move down in whichever bucket they are: key 1 goes from 2 to 1 and key 3
    // from 3 to 2, although only key 2 was removed.
    index.RemoveIndex(2, 1);
    EXPECT_EQ(Walk(index, 1), (std::vector<int>{1, 0}));
    EXPECT_EQ(Walk(index, 2), std::vector<int>{});
    EXPECT_EQ(Walk(index, 3), std::vector<int>{2});

    index.RemoveIndex(3, 2);  // the last position: nothing above it moves
    EXPECT_EQ(Walk(index, 1), (std::vector<int>{1, 0}));
    EXPECT_EQ(Walk(index, 3), std::vector<int>{});
}

// A list of keys with its index, kept in step the way owners use them, checked
// after every change against the list itself.
class KeyedListTest : public testing::Test {
protected:
    zkList<int> keys;
    zkHashIndex index;

    // The list's Append returns the new position, which is what the index files under the key.
    void Append(int key) { index.Add(key, keys.Append(key)); }

    void RemoveAt(int position) {
        // The key has to be read before the list closes the gap; afterwards this position holds
        // another element or none, and the index would search the wrong bucket.
        const int key = keys[position];
        ASSERT_TRUE(keys.RemoveIndex(position));
        index.RemoveIndex(key, position);
    }

    // Checks both directions: each position in a chain belongs to the list and to that bucket, and
    // each list position is met exactly once from its own key. Entries beyond the list must be -1,
    // so that a later add finds no old links.
    void ExpectIndexMatchesList() {
        std::vector<int> seen(keys.Num(), 0);
        for (int p = 0; p < keys.Num(); p++) {
            const int bucketKey = keys[p];
            for (int q : Walk(index, bucketKey)) {
                ASSERT_GE(q, 0);
                ASSERT_LT(q, keys.Num()) << "stale position in the chain of key " << bucketKey;
                // Only the masked keys need to agree, since different keys may share a bucket.
                ASSERT_EQ(keys[q] & (index.BucketCount() - 1), bucketKey & (index.BucketCount() - 1));
                if (q == p) {
                    seen[p]++;
                }
            }
        }
        for (int p = 0; p < keys.Num(); p++) {
            EXPECT_EQ(seen[p], 1) << "position " << p << " must be reachable exactly once from its key";
        }
        for (int p = keys.Num(); p < index.IndexSize(); p++) {
            ASSERT_EQ(index.Next(p), -1) << "chain entry beyond the list: " << p;
        }
    }
};

TEST_F(KeyedListTest, RandomRemovalsKeepIndexAndListInStep) {
    index.Init(16, 8);
    index.SetGranularity(8);
    std::mt19937 random(1234);
    // 81 possible keys fall into 16 buckets, which with 200 entries makes about 12 positions per
    // chain.
    std::uniform_int_distribution<int> keyOf(-40, 40);  // few buckets: long mixed chains
    for (int i = 0; i < 200; i++) {
        Append(keyOf(random));
    }
    ExpectIndexMatchesList();
    while (keys.Num() > 0) {
        RemoveAt(std::uniform_int_distribution<int>(0, keys.Num() - 1)(random));
        ExpectIndexMatchesList();
        // At 150, 100, 50 and 0 entries one element is added and the last taken off again, which
        // tests adding after removals. The count is unchanged by this, so the loop still ends.
        if (keys.Num() % 50 == 0) {
            Append(keyOf(random));
            ExpectIndexMatchesList();
            RemoveAt(keys.Num() - 1);
        }
    }
}

TEST(HashIndexTest, CopyDuplicatesTablesAndSettings) {
    zkHashIndex original;
    original.Init(64, 16);
    original.SetGranularity(16);
    original.Add(5, 0);
    original.Add(5 + 64, 1);
    // Position 20 lies past the 16 entries, so the chain has grown to 32 by the time it is copied.
    original.Add(7, 20);

    zkHashIndex copy(original);
    EXPECT_EQ(copy.BucketCount(), 64);
    EXPECT_EQ(copy.IndexSize(), 32);
    EXPECT_EQ(copy.Granularity(), 16);
    EXPECT_EQ(Walk(copy, 5), (std::vector<int>{1, 0}));
    EXPECT_EQ(Walk(copy, 7), std::vector<int>{20});

    copy.Add(5, 2);
    EXPECT_EQ(Walk(original, 5), (std::vector<int>{1, 0})) << "the copy owns its own tables";

    zkHashIndex differentSizes;
    // The target first holds a larger chain, so the assignment must take over the source's size
    // and not just overwrite part of the old array.
    differentSizes.Add(1, 3000);
    differentSizes = original;
    EXPECT_EQ(differentSizes.IndexSize(), 32);
    EXPECT_EQ(Walk(differentSizes, 5), (std::vector<int>{1, 0}));
    EXPECT_EQ(differentSizes.First(1), -1);

    zkHashIndex& same = differentSizes;
    // Self-assignment must keep the entries; releasing the target's arrays first would destroy the
    // source.
    differentSizes = same;
    EXPECT_EQ(Walk(differentSizes, 5), (std::vector<int>{1, 0}));
}

TEST(HashIndexTest, CopyingAnEmptyIndexFreesTheTarget) {
    zkHashIndex empty;
    empty.Clear(128, 16);
    zkHashIndex target;
    target.Add(3, 3);
    // An index without storage still hands over its sizes, 128 and 16, which the target uses at
    // its next add.
    target = empty;
    EXPECT_FALSE(target.IsAllocated());
    EXPECT_EQ(target.First(3), -1);
    EXPECT_EQ(target.BucketCount(), 128);
    EXPECT_EQ(target.IndexSize(), 16);
    target.Add(3, 0);
    EXPECT_EQ(target.First(3 + 128), 0);
}

// Adding position after position must grow the chain array a number of
// times that grows with the logarithm of the count, not once per step.
TEST(HashIndexTest, ChainGrowsByHalfWhenAddsRunPastItsEnd) {
    constexpr int COUNT = 100000;
    zkHashIndex index;
    index.Init(128, 16);
    index.SetGranularity(16);
    int growths = 0;
    for (int p = 0; p < COUNT; p++) {
        const int before = index.IndexSize();
        // Position p is always the first one past those already filed, so each growth is caused by
        // the chain running out by a single entry.
        index.Add(p * 7, p);
        if (index.IndexSize() != before) {
            growths++;
            ASSERT_EQ(index.IndexSize() % 16, 0);
            ASSERT_GT(index.IndexSize(), p);
        }
    }
    // Growing by half from 16 entries reaches 100000 in about 22 steps. Growing by 16 each time
    // would take over 6000 and copy the array as often.
    EXPECT_LE(growths, 40);
    // Positions on both sides of the first growth, some way further on and at the very end must
    // all have survived the copying.
    for (int p : {0, 1, 15, 16, 4095, COUNT - 1}) {
        const std::vector<int> walk = Walk(index, p * 7);
        EXPECT_NE(std::find(walk.begin(), walk.end(), p), walk.end()) << p;
    }
}

// Positions added in increasing order, keys from a small range so that
// chains are long and mixed.
class AppendedIndexTest : public testing::Test {
protected:
    zkList<int> keys;
    zkHashIndex general;   // follows the list with RemoveIndex
    zkHashIndex appended;  // follows it with RemoveAppendedIndex
    std::mt19937 random{4321};

    void SetUp() override {
        // Both indexes get the same sizes and step, so differences between them can come only from
        // the way positions are removed.
        for (zkHashIndex* index : {&general, &appended}) {
            index->Init(16, 8);
            index->SetGranularity(8);
        }
    }

    void Append() {
        const int key = std::uniform_int_distribution<int>(-40, 40)(random);
        const int position = keys.Append(key);
        general.Add(key, position);
        appended.Add(key, position);
    }

    void RemoveAt(int position) {
        const int key = keys[position];
        // The count is taken before the removal, as RemoveAppendedIndex is given the number of
        // positions that were filed, the removed one included.
        const int count = keys.Num();
        ASSERT_TRUE(keys.RemoveIndex(position));
        general.RemoveIndex(key, position);
        appended.RemoveAppendedIndex(key, position, count);
    }

    // Walks every key that Append can draw and then compares the raw chain entries as well, which
    // also finds links left in entries no walk reaches. Where one chain array is shorter, its
    // missing entries count as -1.
    void ExpectSameWalks() {
        for (int key = -40; key <= 40; key++) {
            ASSERT_EQ(Walk(appended, key), Walk(general, key)) << "key " << key;
        }
        for (int p = 0; p < appended.IndexSize(); p++) {
            ASSERT_EQ(appended.Next(p), p < general.IndexSize() ? general.Next(p) : -1) << "chain entry " << p;
        }
    }
};

TEST_F(AppendedIndexTest, RemovalsMatchTheGeneralRenumbering) {
    for (int i = 0; i < 300; i++) {
        Append();
    }
    while (keys.Num() > 0) {
        RemoveAt(std::uniform_int_distribution<int>(0, keys.Num() - 1)(random));
        ExpectSameWalks();
        if (keys.Num() % 40 == 0) {
            Append();
            // Removing position 0 renumbers all the others, the widest shift there is, and does so
            // just after an add.
            RemoveAt(0);
            ExpectSameWalks();
        }
    }
}

TEST_F(AppendedIndexTest, RemovingTheLastOrOnlyPosition) {
    Append();
    // With a single entry, the removed position is both first and last, and nothing remains to
    // renumber.
    RemoveAt(0);
    ExpectSameWalks();
    EXPECT_EQ(appended.Next(0), -1);
    for (int i = 0; i < 5; i++) {
        Append();
    }
    // Position 4 of five is the last, so it is only unlinked and the others keep their numbers.
    RemoveAt(4);
    ExpectSameWalks();
}

TEST(HashIndexTest, RebuildSpreadsTheSamePositionsOverMoreBuckets) {
    std::vector<int> keys;
    zkHashIndex index;
    index.Init(16, 16);
    index.SetGranularity(16);
    for (int p = 0; p < 1000; p++) {
        keys.push_back(p * 31 + 5);
        index.Add(keys.back(), p);
    }
    // The index holds positions and not keys, so the caller supplies a function that gives the key
    // of each position when the buckets change.
    index.Rebuild(2048, 1000, [&keys](int p) { return keys[p]; });
    EXPECT_EQ(index.BucketCount(), 2048);
    EXPECT_EQ(index.Granularity(), 16) << "the growth step stays";
    EXPECT_GE(index.IndexSize(), 1000);
    EXPECT_EQ(index.IndexSize() % 16, 0);

    zkHashIndex expected;
    // The reference is built by plain adds in rising order, so a rebuild must put the newest
    // position first in each bucket too.
    expected.Init(2048, 16);
    for (int p = 0; p < 1000; p++) {
        expected.Add(keys[p], p);
    }
    for (int p = 0; p < 1000; p++) {
        ASSERT_EQ(Walk(index, keys[p]), Walk(expected, keys[p])) << "newest first, as if added anew: " << p;
    }
    // The keys are p * 31 + 5, and the first p to reach bucket 4 of 2048 is 1057, beyond the 1000
    // filed, so the bucket is empty.
    EXPECT_EQ(Walk(index, 4), std::vector<int>{}) << "a key that was never added";

    zkHashIndex empty;
    // With no positions to file, only the new bucket count takes effect, and a later add uses it:
    // 67 & 63 is 3.
    empty.Rebuild(64, 0, [](int) { return 0; });
    EXPECT_EQ(empty.First(0), -1);
    EXPECT_EQ(empty.Next(0), -1);
    EXPECT_EQ(empty.BucketCount(), 64);
    empty.Add(3, 0);
    EXPECT_EQ(empty.First(3 + 64), 0);

    // An index that held many positions and now holds few keeps no more
    // chain than the few need.
    index.Rebuild(64, 10, [&keys](int p) { return keys[p]; });
    EXPECT_LT(index.IndexSize(), 100);
    // Key 9 * 31 + 5 = 284 falls into bucket 28 of 64, which none of the other nine keys shares.
    EXPECT_EQ(Walk(index, keys[9]), std::vector<int>{9});
}

}  // namespace

namespace {

// Keys whose positions were re-added out of order (as a rename does) keep
// the order a lookup meets them in when the buckets are spread, and every
// other key keeps its positions.
TEST(HashIndexTest, SpreadKeepsTheOrderOfEachKeysPositions) {
    zkHashIndex index;
    index.Init(16, 16);
    std::vector<int> keys;
    for (int p = 0; p < 200; p++) {
        // Keys repeat every 40 positions, so 0, 40, 80, 120 and 160 all carry key 3.
        keys.push_back((p % 40) * 37 + 3);  // five positions per key
        index.Add(keys.back(), p);
    }
    // Position 0 moves to the head of its chain, ahead of the newer ones.
    index.Remove(keys[0], 0);
    // Among key 3's positions the order is now 0, 160, 120, 80, 40. Filing everything anew in
    // rising order would put 0 last, which is the difference between Rebuild and Spread that
    // matters here.
    index.Add(keys[0], 0);
    std::vector<std::vector<int>> before;
    for (int key : keys) {
        before.push_back(Walk(index, key));
    }

    index.Spread(256, [&keys](int p) { return keys[p]; });
    EXPECT_EQ(index.BucketCount(), 256);
    // The step is still the default 1024, so the chain went from 16 to 1024 entries during the
    // adds.
    EXPECT_EQ(index.IndexSize(), 1024) << "the chain array stays";
    for (size_t p = 0; p < keys.size(); p++) {
        // With 16 buckets a walk also meets other keys, and those may leave the bucket when it is
        // split. Only positions with the same key are compared, in the order they were met.
        std::vector<int> same;
        for (int q : before[p]) {
            if (keys[static_cast<size_t>(q)] == keys[p]) {
                same.push_back(q);
            }
        }
        std::vector<int> after;
        for (int q : Walk(index, keys[p])) {
            if (keys[static_cast<size_t>(q)] == keys[p]) {
                after.push_back(q);
            }
        }
        ASSERT_EQ(after, same) << "position " << p;
    }
    EXPECT_EQ(Walk(index, keys[0]).front(), 0) << "the re-added position stays first";
    // Each key has five positions, so the bound of 10 leaves room for two keys in one bucket.
    EXPECT_LE(index.LongestChain(), 10) << "keys that shared a bucket are apart now";

    zkHashIndex empty;
    // Spreading an index without entries changes just the bucket count, and adding works
    // afterwards.
    empty.Spread(64, [](int) { return 0; });
    EXPECT_EQ(empty.BucketCount(), 64);
    EXPECT_EQ(empty.First(5), -1);
    empty.Add(5, 0);
    EXPECT_EQ(Walk(empty, 5), std::vector<int>{0});
}

}  // namespace
