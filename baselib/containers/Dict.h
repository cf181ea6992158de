#ifndef BASELIB_CONTAINERS_DICT_H
#define BASELIB_CONTAINERS_DICT_H

// zkDict: the key/value text dictionary (spawn arguments, entity and map
// definitions, user and server information). Pairs stay in the order they
// were added; a hash over the key texts (zkTextHash::NoCase, which mixes
// its bits far better than zkStr::HashNoCase) finds a key ignoring ASCII
// letter case.
//
// A dictionary does not own its texts: every key lives in the deliverable's
// key pool (case-insensitive, so the first spelling of a key wins for as long
// as any dictionary uses it) and every value in its value pool (exact). The
// two pools are globals of each deliverable's own copy of the library;
// assigning or completing from a dictionary that the other deliverable built
// interns its texts into our pools, and moving its pairs over is refused.
//
// The key hash starts with 128 buckets (or what SetHashBuckets gave) and
// doubles them whenever the dictionary holds more pairs than buckets, so a
// dictionary of a hundred thousand pairs still finds a key in a few steps.
// Removing pairs halves a grown bucket count again once they fill less than
// a quarter of it, and clearing returns a grown dictionary to the start-up
// sizes, so a dictionary that was once large costs no more than a small one.
//
// Objects cross between the engine and the game module by reference, so the
// layout is binding (checked in Dict.cpp).

#include <cstddef>

#include "baselib/containers/HashIndex.h"
#include "baselib/containers/List.h"
#include "baselib/containers/StrPool.h"

class zkCmdArgs;
class zkFile;
class zkVec2;
class zkVec3;
class zkVec4;
class zkMat3;

struct zkDictPair {
    const zkPooledStr* key;    // 8: in the key pool
    const zkPooledStr* value;  // 8: in the value pool

    const char* GetKey() const { return key->c_str(); }
    const char* GetValue() const { return value->c_str(); }
    bool operator==(const zkDictPair& other) const { return key == other.key && value == other.value; }
};
static_assert(sizeof(zkDictPair) == 16);

class zkRandom;

class zkDict {
public:
    static constexpr int DEFAULT_HASH_BUCKETS = 128;
    static constexpr int DEFAULT_INDEX_SIZE = 16;
    static constexpr int DEFAULT_GRANULARITY = 16;
    // Longest text the binary record reader accepts; the writer accepts one less.
    static constexpr int MAX_RECORD_TEXT = 1023;

    zkDict();
    zkDict(const zkDict& other);
    ~zkDict();

    // Shares the other's pooled strings; texts of another deliverable's pools
    // are interned into ours.
    zkDict& operator=(const zkDict& other);
    // Adds the other's pairs whose keys are missing here; existing values stay.
    void SetDefaults(const zkDict* other);
    // Moves every pair of other here (this dictionary is cleared first) and
    // leaves other empty, without touching any use count. A fatal error when
    // other's strings belong to another deliverable's pools.
    void TransferKeyValues(zkDict& other);
    // Only while the dictionary is empty.
    void SetHashBuckets(int buckets);

    // Adds or replaces. A null or empty key does nothing; value must not be null.
    void Set(const char* key, const char* value);
    // key must not be null; a missing key changes nothing.
    void Delete(const char* key);
    void Clear();

    int GetNumPairs() const { return args.Num(); }
    // Null outside 0 to GetNumPairs() - 1.
    const zkDictPair* GetPair(int index) const;
    // Null (with a developer warning for an empty key) when missing.
    const zkDictPair* FindKey(const char* key) const;
    int FindKeyIndex(const char* key) const;
    // Enumerates the pairs whose key starts with prefix ignoring case: pass
    // null first, then each result in turn, until null comes back.
    const zkDictPair* MatchPrefix(const char* prefix, const zkDictPair* lastMatch = nullptr) const;
    // The value of one key beginning with prefix (ignoring case), picked
    // with one draw of random; defaultValue, with no draw, when none matches.
    const char* CollectPrefixedValues(const char* prefix, zkRandom& random, const char* defaultValue) const;

    // The value text, or defaultText when the key is missing. Valid until the
    // dictionary changes.
    const char* GetString(const char* key, const char* defaultText = "") const;
    int GetInt(const char* key, const char* defaultText = "0") const;
    float GetFloat(const char* key, const char* defaultText = "0") const;
    // The typed getters return whether the key exists; out is preset and
    // components that do not parse keep the preset.
    bool GetBool(const char* key, const char* defaultText, bool& out) const;
    bool GetVec2(const char* key, const char* defaultText, zkVec2& out) const;
    bool GetVector(const char* key, const char* defaultText, zkVec3& out) const;
    bool GetVec4(const char* key, const char* defaultText, zkVec4& out) const;
    bool GetMatrix(const char* key, const char* defaultText, zkMat3& out) const;

    // One "key = value" line per pair.
    void Print() const;
    int GetMemoryUsed() const;
    // The most keys one lookup may have to compare (for tests and listings).
    int LongestKeyChain() const { return argHash.LongestChain(); }

    // The binary record: a little-endian pair count, then key and value
    // texts, each ended by a 0 byte. Both report a bad string through the
    // host's error; a record cut short by the end of the file ends the read.
    void WriteToFileHandle(zkFile* f) const;
    void ReadFromFileHandle(zkFile* f);

    // Start-up: keys compare ignoring case, values exactly.
    static void InitPools();
    // Shut-down: empties both pools. Strings that dictionaries still hold
    // leave the pools and are freed when those dictionaries let them go, so
    // a dictionary destroyed after the library's shut-down stays safe.
    static void ShutdownPools();

    // Handlers of "showDictMemory", "listDictKeys" and "listDictValues".
    static void ShowMemory_f(const zkCmdArgs& args);
    static void ListKeys_f(const zkCmdArgs& args);
    static void ListValues_f(const zkCmdArgs& args);

private:
    friend struct zkDictLayout;

    zkList<zkDictPair> args;  // 24: the pairs in the order they were added
    zkHashIndex argHash;      // 48: key hash -> position in args

    static zkStrPool globalKeys;
    static zkStrPool globalValues;

    void AddPair(const zkPooledStr* key, const zkPooledStr* value);
    // The first position holding pair's key and value pointers, or -1.
    int PositionOf(const zkDictPair& pair) const;
    // Rebuilds argHash with newBucketCount buckets over the present pairs.
    void RehashKeys(int newBucketCount);
    // The value of key, else defaultText, else nullDefault; found tells which.
    const char* TextOrDefault(const char* key, const char* defaultText, const char* nullDefault,
                              bool& found) const;
    static void ListPool(const zkStrPool& pool, const char* noun);
};

#endif
