#ifndef BASELIB_CONTAINERS_HASHINDEX_H
#define BASELIB_CONTAINERS_HASHINDEX_H

// zkHashIndex: maps integer keys (usually text hashes) to positions in a
// companion list. Per bucket it stores the newest position; a chain array
// holds, per position, the next position of the same bucket. Different keys
// share buckets, so a lookup walks First(key), Next(p), ... until -1 and
// compares each candidate's real key.
//
// A new or freed index owns no storage: both arrays point at one shared
// table holding -1 and the lookup mask is 0, so every lookup reads that one
// entry and answers -1. The first Add allocates the real arrays. This lets
// the many owners that never fill their index pay nothing for it, without a
// null test on the lookup path. The shared table is never written.
//
// The bucket count is whatever the owner chose; owners whose lists grow
// without bound (dictionaries, string pools) rebuild the index with more
// buckets as their count grows (Rebuild), so chains stay short. The chain
// array grows by half its size at a time when Add runs past its end, so
// filling an index costs amortised constant time per position.
//
// Indexes are embedded in records that both deliverables read, so the fields
// keep their order and sizes (checked in HashIndex.cpp).

class zkHashIndex {
public:
    static constexpr int DEFAULT_BUCKET_COUNT = 1024;
    static constexpr int DEFAULT_INDEX_SIZE = 1024;
    static constexpr int DEFAULT_GROWTH_STEP = 1024;

    zkHashIndex() { Init(DEFAULT_BUCKET_COUNT, DEFAULT_INDEX_SIZE); }
    // Copies the sizes, masks and growth step, and the tables when other has
    // them; an empty other leaves this one empty too.
    zkHashIndex(const zkHashIndex& other) { *this = other; }
    zkHashIndex& operator=(const zkHashIndex& other);
    ~zkHashIndex() { Free(); }

    // Empty index with these sizes (bucketCount a power of two), growth step 1024.
    void Init(int initialBucketCount, int initialIndexSize);
    // Real arrays of the given sizes, every entry -1.
    void Allocate(int newBucketCount, int newIndexSize);
    // Back to the shared empty table; the sizes stay for the next allocation.
    void Free();
    // Free, then the sizes that the next allocation uses.
    void Clear(int newBucketCount, int newIndexSize);
    void SetGranularity(int step) { growthStep = step; }
    // Grows the chain array to at least newIndexSize, rounded up to the step.
    void GrowIndex(int newIndexSize);

    // position >= 0; it becomes the first of its bucket.
    void Add(int key, int position);
    // -1 when nothing is stored under the key's bucket.
    int First(int key) const { return buckets[key & bucketMask & lookupMask]; }
    // -1 at the end of the chain.
    int Next(int position) const { return chain[position & lookupMask]; }
    // Unlinks position from the chain of key's bucket.
    void Remove(int key, int position);
    // Remove, then renumbers every position above it down by one, to follow
    // zkList::RemoveIndex on the companion list. Scans every bucket and the
    // whole chain array: owners that remove often use RemoveAppendedIndex.
    void RemoveIndex(int key, int position);
    // RemoveIndex for an index whose positions were all added in increasing
    // order (each Add stored the companion list's new last position, so
    // every chain runs from higher to lower positions) and whose companion
    // list held count elements before the removal. Only the buckets and the
    // chain entries from position on are touched.
    void RemoveAppendedIndex(int key, int position, int count);
    // Replaces the tables by newBucketCount buckets (a power of two) and a
    // chain of count and half as much again, rounded up to the growth step
    // (room to grow, and no more than that for an index that shrank), then
    // adds positions 0 to count - 1 in order under keyOf(position). Chains
    // keep their higher-to-lower order.
    template <class KeyOf>
    void Rebuild(int newBucketCount, int count, KeyOf keyOf);
    // Spreads the positions over newBucketCount buckets (a power of two),
    // keeping the chain array; the positions of one key are met in the order
    // they were before, whatever order Add and Remove left them in, so the
    // first match of a lookup does not change. keyOf(position) is the key
    // the position is stored under.
    template <class KeyOf>
    void Spread(int newBucketCount, KeyOf keyOf);

    int BucketCount() const { return bucketCount; }
    int IndexSize() const { return indexSize; }
    int Granularity() const { return growthStep; }
    // The most positions one bucket holds: the longest walk a lookup can
    // take (0 when empty). Walks every chain; for tests and listings.
    int LongestChain() const;
    // Decided by the mask, not by comparing with the shared table: an index
    // built by the other deliverable points at that deliverable's table.
    bool IsAllocated() const { return lookupMask != 0; }

private:
    friend struct zkHashIndexLayout;

    static int emptyTable[1];

    int bucketCount = 0;                     // 4: number of buckets, a power of two (+4 padding)
    int* buckets = emptyTable;               // 8: per bucket the first position, or -1
    int indexSize = 0;                       // 4: entries of the chain array (+4 padding)
    int* chain = emptyTable;                 // 8: per position the next one, or -1
    int growthStep = DEFAULT_GROWTH_STEP;    // 4: step in which the chain array grows
    int bucketMask = 0;                      // 4: bucketCount - 1
    int lookupMask = 0;                      // 4: -1 with real arrays, 0 on the shared table (+4 padding)

    void ReleaseArrays();
    static int* CopyTable(int* table, int size, const int* source, int sourceSize);
};

inline void zkHashIndex::Add(int key, int position) {
    if (!IsAllocated()) {
        Allocate(bucketCount, position >= indexSize ? position + 1 : indexSize);
    } else if (position >= indexSize) {
        const int halfAgain = indexSize + indexSize / 2;
        GrowIndex(position + 1 > halfAgain ? position + 1 : halfAgain);
    }
    const int bucket = key & bucketMask;
    chain[position] = buckets[bucket];
    buckets[bucket] = position;
}

template <class KeyOf>
void zkHashIndex::Rebuild(int newBucketCount, int count, KeyOf keyOf) {
    int newIndexSize = count + count / 2 + 1;
    if (growthStep > 0 && newIndexSize % growthStep != 0) {
        newIndexSize += growthStep - newIndexSize % growthStep;
    }
    Allocate(newBucketCount, newIndexSize);
    for (int position = 0; position < count; position++) {
        const int bucket = keyOf(position) & bucketMask;
        chain[position] = buckets[bucket];
        buckets[bucket] = position;
    }
}

template <class KeyOf>
void zkHashIndex::Spread(int newBucketCount, KeyOf keyOf) {
    if (!IsAllocated()) {
        bucketCount = newBucketCount;
        bucketMask = bucketCount - 1;
        return;
    }
    // Each chain in order, one after the other, before the chain links change.
    int* order = new int[indexSize];
    int count = 0;
    for (int bucket = 0; bucket < bucketCount; bucket++) {
        for (int position = buckets[bucket]; position != -1; position = chain[position]) {
            order[count++] = position;
        }
    }
    int* spread = new int[newBucketCount];
    int* tails = new int[newBucketCount];
    for (int bucket = 0; bucket < newBucketCount; bucket++) {
        spread[bucket] = -1;
        tails[bucket] = -1;
    }
    const int newMask = newBucketCount - 1;
    for (int i = 0; i < count; i++) {
        const int position = order[i];
        const int bucket = keyOf(position) & newMask;
        chain[position] = -1;
        if (tails[bucket] == -1) {
            spread[bucket] = position;
        } else {
            chain[tails[bucket]] = position;
        }
        tails[bucket] = position;
    }
    delete[] order;
    delete[] tails;
    delete[] buckets;
    buckets = spread;
    bucketCount = newBucketCount;
    bucketMask = newMask;
}

#endif
