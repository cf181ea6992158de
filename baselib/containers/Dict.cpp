/*
 * Keeps key/value text pairs in a list and finds them through a hash index that stores list
 * positions. The texts live in two shared pools, and each pair accounts for one use of its key and
 * one of its value, so adding, replacing, copying and clearing pairs must balance acquire and
 * release. List and index change together: a pair's position is what the index holds, so removing
 * one renumbers the rest. The typed getters parse the stored text anew on each call, and the
 * binary record is read back through Set.
 */
#include "baselib/containers/Dict.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "baselib/containers/TextHash.h"
#include "baselib/core/Lib.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"
#include "framework/Common.h"
#include "baselib/file/File.h"

// Holds only compile-time checks; being a friend lets it name the private fields. The list's 24
// bytes and the index's 48 make up the 72, so a further field or a virtual function stops the
// build.
struct zkDictLayout {
    static_assert(offsetof(zkDict, args) == 0);
    static_assert(offsetof(zkDict, argHash) == 24);
    static_assert(sizeof(zkDict) == 72);
};

zkStrPool zkDict::globalKeys;
zkStrPool zkDict::globalValues;

zkDict::zkDict() {
    args.SetGranularity(DEFAULT_GRANULARITY);
    argHash.Init(DEFAULT_HASH_BUCKETS, DEFAULT_INDEX_SIZE);
    // Must follow Init, which puts the growth step back to 1024; with 16 a small dictionary's
    // chain array grows in small steps.
    argHash.SetGranularity(DEFAULT_INDEX_SIZE);
}

// Delegates first so that the assignment, which begins with Clear, meets a properly set up empty
// dictionary.
zkDict::zkDict(const zkDict& other) : zkDict() {
    *this = other;
}

zkDict::~zkDict() {
    Clear();
}

// --- pools ---

void zkDict::InitPools() {
    globalKeys.SetCaseSensitive(false);
    globalValues.SetCaseSensitive(true);
}

void zkDict::ShutdownPools() {
    globalKeys.Detach();
    globalValues.Detach();
}

// --- copying ---

zkDict& zkDict::operator=(const zkDict& other) {
    if (this == &other) {
        return *this;
    }
    // Gives back this dictionary's own uses before the pointers are overwritten; afterwards
    // nothing would remember them.
    Clear();
    args = other.args;
    // The index can be copied as it stands: positions are the same, and its hash ignores case, so
    // it still fits if Share returns a key in another spelling.
    argHash = other.argHash;
    // The copied list holds bare pointers that no use has been counted for yet; Share supplies one
    // for each and may return a different pointer, hence the write-back.
    for (int i = 0; i < args.Num(); i++) {
        args[i].key = globalKeys.Share(args[i].key);
        args[i].value = globalValues.Share(args[i].value);
    }
    return *this;
}

void zkDict::SetDefaults(const zkDict* other) {
    for (int i = 0; i < other->args.Num(); i++) {
        const zkDictPair& pair = other->args[i];
        if (FindKey(pair.GetKey()) == nullptr) {
            AddPair(globalKeys.Share(pair.key), globalValues.Share(pair.value));
        }
    }
}

void zkDict::TransferKeyValues(zkDict& other) {
    if (&other == this) {
        return;
    }
    // Strings detached at shut-down belong to no pool and may move freely.
    const zkStrPool* keyPool = other.args.Num() > 0 ? other.args[0].key->GetPool() : nullptr;
    // A null pool also covers an empty other, in which case the call simply empties this
    // dictionary.
    if (keyPool != nullptr && keyPool != &globalKeys) {
        zkLib::FatalError("zkDict::TransferKeyValues: can't transfer values across a DLL boundary");
    }
    Clear();
    args = other.args;
    argHash = other.argHash;
    // The pooled strings change owner: no count moves.
    other.args.Clear();
    // List and index are emptied one by one because other.Clear() would release the texts that now
    // belong here. Stale positions left in the index would point into an empty list.
    other.argHash.Free();
}

// With pairs present the call does nothing, since resetting the index would make them unfindable.
// The count must be a power of two because the index masks with count - 1.
void zkDict::SetHashBuckets(int buckets) {
    if (args.Num() == 0) {
        argHash.Clear(buckets, DEFAULT_INDEX_SIZE);
    }
}

// --- pairs ---

void zkDict::AddPair(const zkPooledStr* key, const zkPooledStr* value) {
    // The caller has made sure the key is absent and hands over one use of each text; nothing is
    // acquired here.
    const int position = args.Append(zkDictPair{key, value});
    argHash.Add(zkTextHash::NoCase(key->c_str()), position);
    // With 128 buckets the 129th pair triggers the rebuild to 256. The pair is already in the list
    // and so is indexed again with the others.
    if (args.Num() > argHash.BucketCount()) {
        RehashKeys(argHash.BucketCount() * 2);
    }
}

void zkDict::RehashKeys(int newBucketCount) {
    argHash.Rebuild(newBucketCount, args.Num(),
                    [this](int position) { return zkTextHash::NoCase(args[position].GetKey()); });
}

void zkDict::Set(const char* key, const char* value) {
    if (key == nullptr || key[0] == '\0') {
        return;
    }
    // Empty keys were turned away above, so this lookup never prints the empty-key warning.
    const int index = FindKeyIndex(key);
    if (index == -1) {
        AddPair(globalKeys.Acquire(key), globalValues.Acquire(value));
        return;
    }
    // Only the value pointer of an existing pair is exchanged: it keeps its position and its key's
    // spelling, and the index needs no update.
    const zkPooledStr* old = args[index].value;
    // The pool's values are exact, so the same text would give back the same
    // pooled string: GUI states are set every frame, mostly to what they hold.
    if (value != nullptr && old->GetPool() == &globalValues && std::strcmp(old->c_str(), value) == 0) {
        return;
    }
    // Acquired before the old value is released, so setting the value a pair
    // already has (or a text inside it) never frees it.
    args[index].value = globalValues.Acquire(value);
    globalValues.Release(old);
}

void zkDict::Delete(const char* key) {
    // Kept for the index update below, so key is not read again once the pair's texts are released
    // and may even be the pair's own key text.
    const int hash = zkTextHash::NoCase(key);
    for (int i = argHash.First(hash); i != -1; i = argHash.Next(i)) {
        if (zkStr::CompareNoCase(args[i].GetKey(), key) == 0) {
            globalKeys.Release(args[i].key);
            globalValues.Release(args[i].value);
            // Taken before the removal because RemoveAppendedIndex wants the old length.
            const int count = args.Num();
            args.RemoveIndex(i);
            // Every Add stored the new last position, which is what
            // RemoveAppendedIndex relies on; a rebuild adds in order too.
            argHash.RemoveAppendedIndex(hash, i, count);
            const int buckets = argHash.BucketCount();
            // 256 buckets shrink to 128 when 63 pairs are left, while growing back takes 129. The
            // gap keeps alternating adds and deletes from rebuilding each time.
            if (buckets > DEFAULT_HASH_BUCKETS && args.Num() < buckets / 4) {
                RehashKeys(buckets / 2);
            }
            // The walk can't go on from here: positions and chain links have just been renumbered.
            // Keys are unique, so there is nothing more to find.
            return;
        }
    }
}

void zkDict::Clear() {
    for (int i = 0; i < args.Num(); i++) {
        globalKeys.Release(args[i].key);
        globalValues.Release(args[i].value);
    }
    args.Clear();
    // A count of 128 or less, such as a small one from SetHashBuckets, survives clearing; a larger
    // one goes back to 128.
    if (argHash.BucketCount() > DEFAULT_HASH_BUCKETS) {
        argHash.Clear(DEFAULT_HASH_BUCKETS, DEFAULT_INDEX_SIZE);
    } else {
        argHash.Free();
    }
}

const zkDictPair* zkDict::GetPair(int index) const {
    if (index < 0 || index >= args.Num()) {
        return nullptr;
    }
    return &args[index];
}

int zkDict::FindKeyIndex(const char* key) const {
    if (key == nullptr || key[0] == '\0') {
        zkLib::common->DeveloperWarning("zkDict::FindKeyIndex: empty key");
        return -1;
    }
    const int hash = zkTextHash::NoCase(key);
    for (int i = argHash.First(hash); i != -1; i = argHash.Next(i)) {
        // A bucket also holds other keys whose hashes share its low bits, so the text decides.
        if (zkStr::CompareNoCase(args[i].GetKey(), key) == 0) {
            return i;
        }
    }
    return -1;
}

const zkDictPair* zkDict::FindKey(const char* key) const {
    if (key == nullptr || key[0] == '\0') {
        zkLib::common->DeveloperWarning("zkDict::FindKey: empty key");
        return nullptr;
    }
    const int hash = zkTextHash::NoCase(key);
    for (int i = argHash.First(hash); i != -1; i = argHash.Next(i)) {
        if (zkStr::CompareNoCase(args[i].GetKey(), key) == 0) {
            // Points into the list itself, so a later Delete can leave a different pair at this
            // address.
            return &args[i];
        }
    }
    return nullptr;
}

int zkDict::PositionOf(const zkDictPair& pair) const {
    // A pair handed out by this dictionary is found from its address: an
    // enumeration of many matches would otherwise search the list once per
    // match. Keys are unique, so no earlier pair holds the same pointers.
    if (args.Num() > 0) {
        const zkDictPair* first = &args[0];
        // std::less orders pointers into unrelated objects too, which the built-in < does not
        // promise; pair may lie outside the list.
        const std::less<const zkDictPair*> before;
        if (!before(&pair, first) && before(&pair, first + args.Num())) {
            return static_cast<int>(&pair - first);
        }
    }
    // Reached by a copy of a pair, which has another address but holds the same two pointers.
    return args.FindIndex(pair);
}

// Scans the list in order, as a hash of the whole key can't find a prefix. No state is kept
// between calls: the place to resume is worked out from lastMatch each time.
const zkDictPair* zkDict::MatchPrefix(const char* prefix, const zkDictPair* lastMatch) const {
    const int length = static_cast<int>(std::strlen(prefix));
    int start = 0;
    if (lastMatch != nullptr) {
        // A previous match at position 0, or one that is not found, resumes at 1.
        const int previous = PositionOf(*lastMatch);
        start = (previous < 0 ? 0 : previous) + 1;
    }
    for (int i = start; i < args.Num(); i++) {
        if (zkStr::CompareNoCaseN(args[i].GetKey(), prefix, length) == 0) {
            return &args[i];
        }
    }
    return nullptr;
}

// --- typed getters ---

const char* zkDict::GetString(const char* key, const char* defaultText) const {
    const zkDictPair* pair = FindKey(key);
    return pair != nullptr ? pair->GetValue() : defaultText;
}

// A missing key sends defaultText to atoi, so it must not be null. Parsing stops at the first
// character that doesn't fit: "12abc" gives 12, "abc" gives 0.
int zkDict::GetInt(const char* key, const char* defaultText) const {
    return std::atoi(GetString(key, defaultText));
}

float zkDict::GetFloat(const char* key, const char* defaultText) const {
    return static_cast<float>(std::atof(GetString(key, defaultText)));
}

bool zkDict::GetBool(const char* key, const char* defaultText, bool& out) const {
    const zkDictPair* pair = FindKey(key);
    // Only the leading integer counts: "2" is true, while "true" and "0.5" are false.
    out = std::atoi(pair != nullptr ? pair->GetValue() : defaultText) != 0;
    return pair != nullptr;
}

// A key that exists with an empty value counts as found and its empty text is returned, not the
// default. nullDefault ensures that sscanf gets a text when the caller passes a null default.
const char* zkDict::TextOrDefault(const char* key, const char* defaultText, const char* nullDefault,
                                  bool& found) const {
    const zkDictPair* pair = FindKey(key);
    found = pair != nullptr;
    if (found) {
        return pair->GetValue();
    }
    return defaultText != nullptr ? defaultText : nullDefault;
}

bool zkDict::GetVec2(const char* key, const char* defaultText, zkVec2& out) const {
    bool found;
    const char* text = TextOrDefault(key, defaultText, "0 0", found);
    // sscanf leaves components it can't parse untouched, so they need a value first: "5" gives 5
    // and 0.
    out.x = out.y = 0.0f;
    std::sscanf(text, "%f %f", &out.x, &out.y);
    return found;
}

bool zkDict::GetVector(const char* key, const char* defaultText, zkVec3& out) const {
    bool found;
    const char* text = TextOrDefault(key, defaultText, "0 0 0", found);
    // Missing components come from this preset and not from defaultText: the value "1 2" with
    // default "7 7 7" gives 1 2 0.
    out.x = out.y = out.z = 0.0f;
    std::sscanf(text, "%f %f %f", &out.x, &out.y, &out.z);
    return found;
}

bool zkDict::GetVec4(const char* key, const char* defaultText, zkVec4& out) const {
    bool found;
    const char* text = TextOrDefault(key, defaultText, "0 0 0 0", found);
    out.x = out.y = out.z = out.w = 0.0f;
    std::sscanf(text, "%f %f %f %f", &out.x, &out.y, &out.z, &out.w);
    return found;
}

bool zkDict::GetMatrix(const char* key, const char* defaultText, zkMat3& out) const {
    bool found;
    const char* text = TextOrDefault(key, defaultText, "1 0 0 0 1 0 0 0 1", found);
    // A short text replaces only the leading elements: "0 1 0" sets out[0] and leaves out[1] and
    // out[2] as in the identity.
    out = mat3Identity;
    std::sscanf(text, "%f %f %f %f %f %f %f %f %f", &out[0].x, &out[0].y, &out[0].z, &out[1].x, &out[1].y,
                &out[1].z, &out[2].x, &out[2].y, &out[2].z);
    return found;
}

// --- listing and measuring ---

void zkDict::Print() const {
    for (int i = 0; i < args.Num(); i++) {
        zkLib::common->Printf("%s = %s\n", args[i].GetKey(), args[i].GetValue());
    }
}

int zkDict::GetMemoryUsed() const {
    int bytes = args.Allocated() * static_cast<int>(sizeof(zkDictPair));
    // A freed index still reports its sizes; without this test a new dictionary would count (128 +
    // 16) * 4 = 576 bytes it doesn't own.
    if (argHash.IsAllocated()) {
        bytes += (argHash.BucketCount() + argHash.IndexSize()) * static_cast<int>(sizeof(int));
    }
    for (int i = 0; i < args.Num(); i++) {
        bytes += static_cast<int>(sizeof(zkDictPair) + 2 * sizeof(zkPooledStr));
        // A text shared by several dictionaries is counted in full by each, so adding up their
        // results overstates the real use.
        bytes += args[i].key->HeapMemoryUsed() + args[i].value->HeapMemoryUsed();
    }
    return bytes;
}

void zkDict::ShowMemory_f(const zkCmdArgs&) {
    // The shift turns bytes into whole KB, rounding down: 3000 bytes show as 2.
    zkLib::common->Printf("%5d KB in %d keys\n", globalKeys.GetMemoryUsed() >> 10, globalKeys.Num());
    zkLib::common->Printf("%5d KB in %d values\n", globalValues.GetMemoryUsed() >> 10, globalValues.Num());
}

void zkDict::ListPool(const zkStrPool& pool, const char* noun) {
    // Sorts a list of pointers, so the pool's own order stays as it is.
    zkList<const zkPooledStr*> sorted;
    sorted.SetGranularity(DEFAULT_GRANULARITY);
    for (int i = 0; i < pool.Num(); i++) {
        sorted.Append(pool[i]);
    }
    sorted.Sort([](const zkPooledStr* const* a, const zkPooledStr* const* b) {
        return zkStr::CompareNoCase((*a)->c_str(), (*b)->c_str());
    });
    for (int i = 0; i < sorted.Num(); i++) {
        zkLib::common->Printf("%s\n", sorted[i]->c_str());
    }
    zkLib::common->Printf("%5d %s\n", sorted.Num(), noun);
}

void zkDict::ListKeys_f(const zkCmdArgs&) {
    ListPool(globalKeys, "keys");
}

void zkDict::ListValues_f(const zkCmdArgs&) {
    ListPool(globalValues, "values");
}

// --- binary record ---

namespace {

void WriteRecordText(zkFile* f, const char* text) {
    const size_t length = std::strlen(text);
    // The longest text that passes has 1022 characters, 1023 bytes with its 0 byte.
    if (length >= static_cast<size_t>(zkDict::MAX_RECORD_TEXT)) {
        zkLib::Error("zkDict::WriteToFileHandle: bad string");
    }
    f->Write(text, static_cast<int>(length) + 1);
}

// False when the file ends before the text's 0 byte.
bool ReadRecordText(zkFile* f, char (&buffer)[zkDict::MAX_RECORD_TEXT + 1]) {
    // Reads single bytes because the record stores no lengths: a larger read could swallow the
    // start of the next text.
    for (char& c : buffer) {
        if (f->Read(&c, 1) != 1) {
            return false;
        }
        if (c == '\0') {
            return true;
        }
    }
    zkLib::Error("zkDict::ReadFromFileHandle: bad string");
}

}  // namespace

void zkDict::WriteToFileHandle(zkFile* f) const {
    // The count takes four bytes, lowest first, on any host: two pairs are written as 2 0 0 0.
    const int32_t count = zkLib::byteOrder.LittleEndianInt32(args.Num());
    f->Write(&count, sizeof(count));
    for (int i = 0; i < args.Num(); i++) {
        WriteRecordText(f, args[i].GetKey());
        WriteRecordText(f, args[i].GetValue());
    }
}

void zkDict::ReadFromFileHandle(zkFile* f) {
    Clear();
    int32_t count;
    // Without a complete count the dictionary stays empty, as it was cleared above.
    if (f->Read(&count, sizeof(count)) != sizeof(count)) {
        return;
    }
    count = zkLib::byteOrder.LittleEndianInt32(count);
    char key[MAX_RECORD_TEXT + 1];
    char value[MAX_RECORD_TEXT + 1];
    // The count is not trusted: a record that ends early ends the loop.
    for (int32_t i = 0; i < count; i++) {
        // A key whose value is cut off is dropped; the pairs read before it stay.
        if (!ReadRecordText(f, key) || !ReadRecordText(f, value)) {
            return;
        }
        // Set skips empty keys and lets a repeated key overwrite the earlier value, so fewer pairs
        // than count may result.
        Set(key, value);
    }
}
