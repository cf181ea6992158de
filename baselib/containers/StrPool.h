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
// The pool list has no meaningful order (listings sort it), so a string
// that loses its last user is replaced by the last one of the list instead
// of moving every later string down: releasing costs the same in a pool of
// ten strings and in one of a hundred thousand. The hash index doubles its
// buckets whenever the pool holds more strings than buckets.
//
// A pool that is cleared at shut-down (Detach) or destroyed while strings
// still have users does not free them under those users: the strings leave
// the pool (their pool becomes null) and the last Release frees them. A
// dictionary that outlives the library's shut-down, such as a global one
// destroyed at exit, therefore never touches freed memory.

#include <cstddef>

#include "baselib/containers/HashIndex.h"
#include "baselib/containers/List.h"
#include "baselib/text/Str.h"

class zkStrPool;

class zkPooledStr {
public:
    const char* c_str() const { return text.c_str(); }
    int Length() const { return text.Length(); }
    // Null once the pool let the string go with users left (see Detach).
    const zkStrPool* GetPool() const { return pool; }
    // Pair slots, in all dictionaries of the deliverable, that point here.
    int GetUsers() const { return users; }
    // Bytes of the text's heap block; 0 while the text fits the inline buffer.
    int HeapMemoryUsed() const;

private:
    friend class zkStrPool;
    friend struct zkPooledStrLayout;

    zkStr text;       // 40: the pooled text
    zkStrPool* pool;  // 8: the pool that owns this string, or null once detached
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
    // Detaches the strings that are still in use.
    ~zkStrPool() { Detach(); }

    // Texts equal under the rule share one pooled string: exact bytes when
    // case-sensitive, otherwise the ASCII letters fold and the first
    // spelling to enter the pool is the one kept.
    void SetCaseSensitive(bool caseSensitive);
    bool IsCaseSensitive() const { return caseSensitive; }

    // The pooled string equal to text, with one more user; created when missing.
    const zkPooledStr* Acquire(const char* text);
    // One more user of str when it belongs to this pool, else Acquire of its text.
    const zkPooledStr* Share(const zkPooledStr* str);
    // One user less; the last one removes the string from the pool and frees
    // it. A detached string is freed by its last user whichever pool is
    // asked; a string of another live pool is left alone.
    void Release(const zkPooledStr* str);
    // Frees every pooled string, whatever its users, and the pool's tables.
    // Pointers that users still hold dangle: only for pools whose users are
    // all gone or known to make no further call.
    void Clear();
    // Empties the pool and frees its tables; every string leaves it with its
    // users and is freed by the last of them (Release). The pool stays
    // usable and starts again from nothing.
    void Detach();

    int Num() const { return pool.Num(); }
    const zkPooledStr* operator[](int index) const { return pool[index]; }

    // The pool's own objects and tables plus every pooled string and its text.
    int GetMemoryUsed() const;
    // The most strings one lookup may have to compare (for tests and listings).
    int LongestChain() const { return poolHash.LongestChain(); }

private:
    bool caseSensitive;
    zkList<zkPooledStr*> pool;
    zkHashIndex poolHash;  // entry n stands for position n of the pool list

    int HashOf(const char* text) const;
    int CompareTexts(const char* a, const char* b) const;
    // Takes the string at position out of the list and the index by moving
    // the last string into its place.
    void RemoveAt(int position, int hash);
    // More buckets once the pool holds more strings than buckets.
    void GrowHashWithCount();
};

#endif
