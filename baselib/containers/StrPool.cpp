/*
 * Interns texts so that equal ones share one counted string. A text's hash picks a chain in the
 * index, whose entries are positions in the pool list, and a text comparison settles the match.
 * List and index must change together, since entry n stands for position n. Hashes are not stored
 * but recomputed from the text, so lookup, growth and removal all depend on the same case rule.
 */
#include "baselib/containers/StrPool.h"

#include "baselib/containers/TextHash.h"

int zkPooledStr::HeapMemoryUsed() const {
    // A heap block is a multiple of 32 bytes, so it never has the inline size.
    return text.Capacity() == zkStr::INLINE_BUFFER_SIZE ? 0 : text.Capacity();
}

zkStrPool::zkStrPool() : caseSensitive(true) {
    poolHash.Init(HASH_BUCKETS, HASH_INDEX_SIZE);
}

// Call this only while the pool is empty: strings already filed stay under their old hashes, where
// Acquire and Release may no longer find them.
void zkStrPool::SetCaseSensitive(bool sensitive) {
    caseSensitive = sensitive;
}

// Must follow the same rule as CompareTexts, or equal texts could land in different chains and be
// pooled twice.
int zkStrPool::HashOf(const char* text) const {
    return caseSensitive ? zkTextHash::Exact(text) : zkTextHash::NoCase(text);
}

int zkStrPool::CompareTexts(const char* a, const char* b) const {
    return caseSensitive ? zkStr::Compare(a, b) : zkStr::CompareNoCase(a, b);
}

const zkPooledStr* zkStrPool::Acquire(const char* text) {
    const int hash = HashOf(text);
    for (int i = poolHash.First(hash); i != -1; i = poolHash.Next(i)) {
        if (CompareTexts(pool[i]->text.c_str(), text) == 0) {
            pool[i]->users++;
            return pool[i];
        }
    }
    zkPooledStr* str = new zkPooledStr;
    str->text = text;
    str->pool = this;
    str->users = 1;
    poolHash.Add(hash, pool.Append(str));
    // Runs after the append and the add, because the rebuild rehashes every list position, the new
    // one included.
    GrowHashWithCount();
    return str;
}

// With 1024 buckets, the 1025th string triggers the doubling to 2048.
void zkStrPool::GrowHashWithCount() {
    if (pool.Num() <= poolHash.BucketCount()) {
        return;
    }
    poolHash.Rebuild(poolHash.BucketCount() * 2, pool.Num(),
                     [this](int position) { return HashOf(pool[position]->text.c_str()); });
}

const zkPooledStr* zkStrPool::Share(const zkPooledStr* str) {
    if (str->pool != this) {
        return Acquire(str->text.c_str());
    }
    // Every string of this pool was created here as a mutable object.
    const_cast<zkPooledStr*>(str)->users++;
    return str;
}

void zkStrPool::Release(const zkPooledStr* str) {
    if (str->pool == nullptr) {
        // Detached: nothing of any pool refers to it any more.
        zkPooledStr* detached = const_cast<zkPooledStr*>(str);
        if (--detached->users < 1) {
            delete detached;
        }
        return;
    }
    // Looked up under this pool's rule: a string of another pool is never
    // found here, so it cannot take one of ours with it.
    const int hash = HashOf(str->text.c_str());
    for (int i = poolHash.First(hash); i != -1; i = poolHash.Next(i)) {
        // Matched by address, as a foreign string with the same text reaches this same chain.
        if (pool[i] != str) {
            continue;
        }
        zkPooledStr* entry = pool[i];
        entry->users--;
        if (entry->users < 1) {
            RemoveAt(i, hash);
            delete entry;
        }
        return;
    }
}

// Removing position 1 of 5 drops entry 1, refiles the string at 4 under its own hash as entry 1,
// then cuts slot 4. Positions held by a caller are stale afterwards.
void zkStrPool::RemoveAt(int position, int hash) {
    poolHash.Remove(hash, position);
    const int last = pool.Num() - 1;
    if (position != last) {
        const int lastHash = HashOf(pool[last]->text.c_str());
        poolHash.Remove(lastHash, last);
        poolHash.Add(lastHash, position);
        pool[position] = pool[last];
    }
    pool.RemoveIndex(last);
}

void zkStrPool::Clear() {
    for (int i = 0; i < pool.Num(); i++) {
        pool[i]->users = 0;
        delete pool[i];
    }
    pool.Clear();
    poolHash.Clear(HASH_BUCKETS, HASH_INDEX_SIZE);
}

void zkStrPool::Detach() {
    for (int i = 0; i < pool.Num(); i++) {
        // The null pool sends later Release calls to the detached branch and makes Share intern
        // the text anew.
        pool[i]->pool = nullptr;
    }
    pool.Clear();
    poolHash.Clear(HASH_BUCKETS, HASH_INDEX_SIZE);
}

int zkStrPool::GetMemoryUsed() const {
    int bytes = static_cast<int>(sizeof(pool) + sizeof(poolHash));
    // Counts the list's capacity, not its length: one string in a 16-slot list costs 128 bytes
    // here.
    bytes += pool.Allocated() * static_cast<int>(sizeof(zkPooledStr*));
    if (poolHash.IsAllocated()) {
        bytes += (poolHash.BucketCount() + poolHash.IndexSize()) * static_cast<int>(sizeof(int));
    }
    for (int i = 0; i < pool.Num(); i++) {
        bytes += static_cast<int>(sizeof(zkPooledStr)) + pool[i]->HeapMemoryUsed();
    }
    return bytes;
}
