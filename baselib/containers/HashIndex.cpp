/*
 * Manages the two arrays of a hash index, one with the first position per bucket and one linking
 * each position to the next in its bucket. Sizes can be set long before storage exists: Init,
 * Clear and Free leave the index on a shared one-entry table, and Allocate switches to real
 * arrays. lookupMask records which of the two states holds, so it must change together with the
 * pointers. The removal methods also renumber the remaining positions to follow a list that closes
 * its gap.
 */
#include "baselib/containers/HashIndex.h"

#include <algorithm>
#include <cstddef>

int zkHashIndex::emptyTable[1] = {-1};

// The pointers need 8-byte alignment, so each int before one is followed by 4 bytes of padding;
// the last int ends at 44 and the size rounds up to 48.
struct zkHashIndexLayout {
    static_assert(offsetof(zkHashIndex, bucketCount) == 0);
    static_assert(offsetof(zkHashIndex, buckets) == 8);
    static_assert(offsetof(zkHashIndex, indexSize) == 16);
    static_assert(offsetof(zkHashIndex, chain) == 24);
    static_assert(offsetof(zkHashIndex, growthStep) == 32);
    static_assert(offsetof(zkHashIndex, bucketMask) == 36);
    static_assert(offsetof(zkHashIndex, lookupMask) == 40);
    static_assert(sizeof(zkHashIndex) == 48);
};

namespace {

int* NewFilledTable(int size) {
    int* table = new int[size];
    std::fill(table, table + size, -1);
    return table;
}

}  // namespace

zkHashIndex& zkHashIndex::operator=(const zkHashIndex& other) {
    if (this == &other) {
        return *this;
    }
    if (other.IsAllocated()) {
        const bool owned = IsAllocated();
        // An index without arrays passes null here, because CopyTable may delete what it is given
        // and the shared table must not be deleted.
        buckets = CopyTable(owned ? buckets : nullptr, bucketCount, other.buckets, other.bucketCount);
        chain = CopyTable(owned ? chain : nullptr, indexSize, other.chain, other.indexSize);
    } else {
        Free();
    }
    // The sizes are taken over only now: CopyTable above compares the old ones with the source's
    // to decide whether a table can be reused.
    bucketCount = other.bucketCount;
    indexSize = other.indexSize;
    growthStep = other.growthStep;
    bucketMask = other.bucketMask;
    lookupMask = other.lookupMask;
    return *this;
}

// Reuses an owned table (non-null) when it already has the source's size.
int* zkHashIndex::CopyTable(int* table, int size, const int* source, int sourceSize) {
    if (table == nullptr || size != sourceSize) {
        delete[] table;
        table = new int[sourceSize];
    }
    std::copy(source, source + sourceSize, table);
    return table;
}

void zkHashIndex::Init(int initialBucketCount, int initialIndexSize) {
    // An index that already holds arrays gives them back instead of losing them.
    Free();
    bucketCount = initialBucketCount;
    indexSize = initialIndexSize;
    // A power of two makes this a run of low one bits, 128 giving 127, so key & bucketMask reaches
    // every bucket, for negative keys as well.
    bucketMask = bucketCount - 1;
    growthStep = DEFAULT_GROWTH_STEP;
}

void zkHashIndex::ReleaseArrays() {
    if (IsAllocated()) {
        delete[] buckets;
        delete[] chain;
    }
    // The sizes stay untouched, so the next Add can allocate from them.
    buckets = emptyTable;
    chain = emptyTable;
    lookupMask = 0;
}

void zkHashIndex::Allocate(int newBucketCount, int newIndexSize) {
    ReleaseArrays();
    bucketCount = newBucketCount;
    buckets = NewFilledTable(bucketCount);
    indexSize = newIndexSize;
    chain = NewFilledTable(indexSize);
    bucketMask = bucketCount - 1;
    // All bits set, so the mask now lets every subscript through.
    lookupMask = -1;
}

void zkHashIndex::Free() {
    ReleaseArrays();
}

void zkHashIndex::Clear(int newBucketCount, int newIndexSize) {
    Free();
    // bucketMask keeps its old value until Allocate computes it anew; until then lookupMask is 0
    // and sends every lookup to entry 0.
    bucketCount = newBucketCount;
    indexSize = newIndexSize;
}

void zkHashIndex::GrowIndex(int newIndexSize) {
    if (newIndexSize <= indexSize) {
        return;
    }
    // With step 16 and 16 entries, adding position 16 asks for 24; the remainder is 8, so the
    // array grows to 32. The step must not be 0.
    const int remainder = newIndexSize % growthStep;
    if (remainder != 0) {
        newIndexSize += growthStep - remainder;
    }
    // On the shared table only the size changes; the first Add allocates.
    if (IsAllocated()) {
        int* grown = new int[newIndexSize];
        std::copy(chain, chain + indexSize, grown);
        std::fill(grown + indexSize, grown + newIndexSize, -1);
        delete[] chain;
        chain = grown;
    }
    indexSize = newIndexSize;
}

// key must be the one position was added under. With a key of another bucket nothing is unlinked,
// yet the last line still cuts the real chain behind position.
void zkHashIndex::Remove(int key, int position) {
    if (!IsAllocated()) {
        return;
    }
    const int bucket = key & bucketMask;
    if (buckets[bucket] == position) {
        buckets[bucket] = chain[position];
    } else {
        for (int i = buckets[bucket]; i != -1; i = chain[i]) {
            if (chain[i] == position) {
                // In the chain 5, 3, 1, removing 3 makes entry 5 lead to 1.
                chain[i] = chain[position];
                break;
            }
        }
    }
    chain[position] = -1;
}

void zkHashIndex::RemoveIndex(int key, int position) {
    Remove(key, position);
    if (!IsAllocated()) {
        return;
    }
    // Every reference above the removed position moves down one; the largest
    // one tells how far the chain entries must shift.
    int max = position;
    auto lowerAbove = [position, &max](int& entry) {
        // Remove has taken out the reference to position itself, so >= only meets higher ones. max
        // is captured by reference and so carries over from the buckets to the chain pass.
        if (entry >= position) {
            max = std::max(max, entry);
            entry--;
        }
    };
    std::for_each(buckets, buckets + bucketCount, lowerAbove);
    std::for_each(chain, chain + indexSize, lowerAbove);
    // With 3, 2, 1, 0 in one bucket, removing 1 lowers the references to 2, 1, 0; entries 2 and 3
    // then move down to 1 and 2, and entry 3 becomes -1.
    for (int i = position; i < max; i++) {
        chain[i] = chain[i + 1];
    }
    chain[max] = -1;
}

void zkHashIndex::RemoveAppendedIndex(int key, int position, int count) {
    Remove(key, position);
    if (!IsAllocated()) {
        return;
    }
    // A reference to a position above the removed one sits in a bucket or in
    // the chain entry of a still higher position: chain entries below the
    // removed position only lead further down.
    auto lowerAbove = [position](int& entry) {
        if (entry > position) {
            entry--;
        }
    };
    std::for_each(buckets, buckets + bucketCount, lowerAbove);
    const int end = std::min(count, indexSize);
    std::for_each(chain + position + 1, chain + end, lowerAbove);
    if (end > position) {
        // Copying to a lower address is fine for std::copy although the ranges overlap. The last
        // entry is then vacant and is reset.
        std::copy(chain + position + 1, chain + end, chain + position);
        chain[end - 1] = -1;
    }
}

int zkHashIndex::LongestChain() const {
    if (!IsAllocated()) {
        return 0;
    }
    int longest = 0;
    for (int bucket = 0; bucket < bucketCount; bucket++) {
        int length = 0;
        // Ends only if no position was added twice without a Remove between; such an entry would
        // link to itself.
        for (int position = buckets[bucket]; position != -1; position = chain[position]) {
            length++;
        }
        longest = std::max(longest, length);
    }
    return longest;
}
