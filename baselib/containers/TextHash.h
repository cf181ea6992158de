#ifndef BASELIB_CONTAINERS_TEXTHASH_H
#define BASELIB_CONTAINERS_TEXTHASH_H

// zkTextHash: the hashes that dictionaries and string pools file their texts
// under. Never stored or compared outside the table that computed them.
//
// zkStr::Hash and zkStr::HashNoCase weight each byte by its position and add
// the products, and other code keeps those values, so they stay as they
// are. For a table index that sum is poor: texts that differ only in a few
// digits ("rows_item_12345", "rows_item_12354", ...) land on a handful of
// neighbouring sums, and a list GUI filling a hundred thousand such keys
// walked chains thousands of entries long on every lookup. FNV-1a spreads
// each byte over the whole word and a final avalanche step mixes the high
// bits into the low ones, which are the bits a bucket mask keeps.
//
// NoCase folds exactly what zkStr::CompareNoCase folds ('A'-'Z'), so texts
// that compare equal always hash equal.

#include <cstdint>

namespace zkTextHash {

constexpr uint32_t FNV_OFFSET_BASIS = 2166136261u;
constexpr uint32_t FNV_PRIME = 16777619u;

// The last step of MurmurHash3: every input bit reaches every output bit.
constexpr uint32_t Avalanche(uint32_t hash) {
    hash ^= hash >> 16;
    hash *= 0x85EBCA6Bu;
    hash ^= hash >> 13;
    hash *= 0xC2B2AE35u;
    hash ^= hash >> 16;
    return hash;
}

template <class Fold>
inline int HashFolded(const char* text, Fold fold) {
    uint32_t hash = FNV_OFFSET_BASIS;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != '\0'; p++) {
        hash = (hash ^ fold(*p)) * FNV_PRIME;
    }
    return static_cast<int>(Avalanche(hash));
}

// Exact bytes.
inline int Exact(const char* text) {
    return HashFolded(text, [](unsigned char c) { return static_cast<uint32_t>(c); });
}

// 'A'-'Z' hash as 'a'-'z'; every other byte by value.
inline int NoCase(const char* text) {
    return HashFolded(text, [](unsigned char c) {
        return static_cast<uint32_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
}

}  // namespace zkTextHash

#endif
