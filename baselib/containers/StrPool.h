#ifndef BASELIB_CONTAINERS_STRPOOL_H
#define BASELIB_CONTAINERS_STRPOOL_H

// A pool of shared, reference-counted strings. Dictionaries keep every key
// and value text once in one of two such pools per deliverable, so a pair is
// two pointers and copying a dictionary copies pointers and raises counts.
//
// A pooled string records the pool it belongs to: each deliverable has its
// own pools, and a string met in a dictionary built by the other deliverable
// is recognised as foreign and interned anew (Share).
//
// Removing a string renumbers the positions above it in the list and in the
// hash's tables, so releasing the last user costs time in proportion to the
// pool's size.

#include <cstddef>

#include "baselib/containers/HashIndex.h"
#include "baselib/containers/List.h"
#include "baselib/text/Str.h"

class zkStrPool;

class zkPooledStr {
public:
    const char* c_str() const { return text.c_str(); }
    int Length() const { return text.Length(); }
    const zkStrPool* GetPool() const { return pool; }
    // Pair slots, in all dictionaries of the deliverable, that point here.
    int GetUsers() const { return users; }
    // Bytes of the text's heap block; 0 while the text fits the inline buffer.
    int HeapMemoryUsed() const;

private:
    friend class zkStrPool;
    friend struct zkPooledStrLayout;

    zkStr text;       // 40: the pooled text
    zkStrPool* pool;  // 8: the pool that owns this string
    int users;        // 4: pair slots pointing here (+4 padding)
};

// Dictionaries of one deliverable read the pooled strings of the other.
struct zkPooledStrLayout {
    static_assert(offsetof(zkPooledStr, text) == 0);
    static_assert(offsetof(zkPooledStr, pool) == 40);
    static_assert(offsetof(zkPooledStr, users) == 48);
    static_assert(sizeof(zkPooledStr) == 56);
};

class zkStrPool {
public:
    static constexpr int HASH_BUCKETS = 1024;
    static constexpr int HASH_INDEX_SIZE = 1024;

    // Empty and case-sensitive.
    zkStrPool();
    zkStrPool(const zkStrPool&) = delete;
    zkStrPool& operator=(const zkStrPool&) = delete;

    // Texts equal under the rule share one pooled string: exact bytes when
    // case-sensitive, otherwise the ASCII letters fold and the first
    // spelling to enter the pool is the one kept.
    void SetCaseSensitive(bool caseSensitive);
    bool IsCaseSensitive() const { return caseSensitive; }

    // The pooled string equal to text, with one more user; created when missing.
    const zkPooledStr* Acquire(const char* text);
    // One more user of str when it belongs to this pool, else Acquire of its text.
    const zkPooledStr* Share(const zkPooledStr* str);
    // One user less; the last one removes the string from the pool and frees it.
    void Release(const zkPooledStr* str);
    // Frees every pooled string, whatever its users, and the pool's tables.
    void Clear();

    int Num() const { return pool.Num(); }
    const zkPooledStr* operator[](int index) const { return pool[index]; }

    // The pool's own objects and tables plus every pooled string and its text.
    int GetMemoryUsed() const;

private:
    bool caseSensitive;
    zkList<zkPooledStr*> pool;
    zkHashIndex poolHash;  // entry n stands for position n of the pool list

    int HashOf(const char* text) const;
    int CompareTexts(const char* a, const char* b) const;
};

#endif
