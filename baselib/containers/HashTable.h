#ifndef BASELIB_CONTAINERS_HASHTABLE_H
#define BASELIB_CONTAINERS_HASHTABLE_H

// zkHashTable: values keyed by exact (case-sensitive) strings, in a power-of-
// two number of buckets, each a chain of entries kept in byte-wise key order.
// The hash of a key is the sum over its bytes of (119 + position) * byte,
// masked with the bucket count - 1.
//
// The bucket count given at construction is where the table starts. A table
// whose entries outnumber its buckets twice over doubles them, so a chain
// holds a couple of entries on average however many names a file brings;
// a fixed count would make filling the table cost the square of its size.
// Doubling keeps every chain in key order, so what callers see does not
// change: Set replaces or adds, Get finds, GetIndex walks every entry once.
//
// The table owns its entries (key and a copy of the value), not what a value
// points to: Clear frees the entries and leaves pointed-to records alone, so
// owners of pointer values free those first, walking GetIndex.

#include <cstring>
#include <utility>

#include "baselib/text/Str.h"

template <class Type>
class zkHashTable {
public:
    static constexpr int DEFAULT_BUCKET_COUNT = 256;
    // Entries per bucket on average beyond which the buckets double.
    static constexpr int MAX_LOAD = 2;

    // bucketCount is rounded up to a power of two (at least 1).
    explicit zkHashTable(int bucketCount = DEFAULT_BUCKET_COUNT);
    zkHashTable(const zkHashTable&) = delete;
    zkHashTable& operator=(const zkHashTable&) = delete;
    ~zkHashTable();

    // Replaces the value of an existing key, or adds an entry.
    void Set(const char* key, const Type& value);
    // True when the key is present; then *value (when asked for) points at
    // the stored value, valid until the entry is removed by Clear.
    bool Get(const char* key, Type** value = nullptr) const;
    int Num() const { return count; }
    int BucketCount() const { return bucketCount; }
    // The index-th entry's value in bucket order, null outside 0..Num()-1.
    // Walking indexes 0, 1, 2, ... costs constant time per step.
    Type* GetIndex(int index) const;
    // Frees every entry (not what values point to); the table is empty.
    void Clear();

    // The bucket a key falls in with bucketCount buckets (a power of two).
    static int Hash(const char* key, int bucketCount);

private:
    struct Entry {
        zkStr key;
        Type value;
        Entry* next;
    };

    Entry** buckets;
    int bucketCount;
    int count = 0;
    // Where the last GetIndex stopped, so that walking in order is linear.
    mutable int cursorIndex = -1;
    mutable int cursorBucket = 0;
    mutable Entry* cursorEntry = nullptr;

    // Links the entry into its bucket at its key's place.
    static void Link(Entry** bucketArray, int bucketArrayCount, Entry* entry);
    void Grow();
};

template <class Type>
zkHashTable<Type>::zkHashTable(int requestedBuckets) {
    bucketCount = 1;
    while (bucketCount < requestedBuckets) {
        bucketCount <<= 1;
    }
    buckets = new Entry*[bucketCount]();
}

template <class Type>
zkHashTable<Type>::~zkHashTable() {
    Clear();
    delete[] buckets;
}

template <class Type>
int zkHashTable<Type>::Hash(const char* key, int bucketArrayCount) {
    unsigned int sum = 0;
    for (unsigned int i = 0; key[i] != '\0'; i++) {
        sum += (119u + i) * static_cast<unsigned char>(key[i]);
    }
    return static_cast<int>(sum & static_cast<unsigned int>(bucketArrayCount - 1));
}

template <class Type>
void zkHashTable<Type>::Link(Entry** bucketArray, int bucketArrayCount, Entry* entry) {
    Entry** link = &bucketArray[Hash(entry->key.c_str(), bucketArrayCount)];
    while (*link != nullptr && std::strcmp((*link)->key.c_str(), entry->key.c_str()) < 0) {
        link = &(*link)->next;
    }
    entry->next = *link;
    *link = entry;
}

template <class Type>
void zkHashTable<Type>::Set(const char* key, const Type& value) {
    Type* existing = nullptr;
    if (Get(key, &existing)) {
        *existing = value;
        return;
    }
    Entry* entry = new Entry{zkStr(), value, nullptr};
    entry->key = key;
    Link(buckets, bucketCount, entry);
    count++;
    cursorIndex = -1;
    if (count > bucketCount * MAX_LOAD) {
        Grow();
    }
}

template <class Type>
bool zkHashTable<Type>::Get(const char* key, Type** value) const {
    for (Entry* entry = buckets[Hash(key, bucketCount)]; entry != nullptr; entry = entry->next) {
        const int order = std::strcmp(entry->key.c_str(), key);
        if (order == 0) {
            if (value != nullptr) {
                *value = &entry->value;
            }
            return true;
        }
        if (order > 0) {
            break;  // chains are sorted: the key would have come already
        }
    }
    return false;
}

template <class Type>
Type* zkHashTable<Type>::GetIndex(int index) const {
    if (index < 0 || index >= count) {
        return nullptr;
    }
    if (cursorIndex < 0 || index < cursorIndex) {
        cursorIndex = -1;
        cursorBucket = 0;
        cursorEntry = nullptr;
    }
    while (cursorIndex < index) {
        cursorEntry = cursorEntry != nullptr ? cursorEntry->next : buckets[cursorBucket];
        while (cursorEntry == nullptr) {
            cursorEntry = buckets[++cursorBucket];
        }
        cursorIndex++;
    }
    return &cursorEntry->value;
}

template <class Type>
void zkHashTable<Type>::Clear() {
    for (int i = 0; i < bucketCount; i++) {
        Entry* entry = buckets[i];
        while (entry != nullptr) {
            Entry* next = entry->next;
            delete entry;
            entry = next;
        }
        buckets[i] = nullptr;
    }
    count = 0;
    cursorIndex = -1;
}

template <class Type>
void zkHashTable<Type>::Grow() {
    const int grownCount = bucketCount * 2;
    Entry** grown = new Entry*[grownCount]();
    for (int i = 0; i < bucketCount; i++) {
        // Walking each old chain from its largest key keeps relinking cheap:
        // entries of one old bucket land in two new ones, each in key order.
        Entry* reversed = nullptr;
        for (Entry* entry = buckets[i]; entry != nullptr;) {
            Entry* next = entry->next;
            entry->next = reversed;
            reversed = entry;
            entry = next;
        }
        while (reversed != nullptr) {
            Entry* next = reversed->next;
            Entry** head = &grown[Hash(reversed->key.c_str(), grownCount)];
            reversed->next = *head;
            *head = reversed;
            reversed = next;
        }
    }
    delete[] buckets;
    buckets = grown;
    bucketCount = grownCount;
    cursorIndex = -1;
}

#endif
