#ifndef GAME_SCRIPT_CONSTANTINDEX_H
#define GAME_SCRIPT_CONSTANTINDEX_H

// The program's index of its constants by key: the bytes of a constant's
// type and value as the program spells them. A compile makes tens of
// thousands of constants, so the index is two open-addressing tables over one
// array of entries, and the key bytes sit in one buffer beside them: adding a
// constant allocates nothing once the arrays have grown, and a clear keeps the
// arrays and only empties them.
//
// Several definitions may be added under one key; the newest one not yet
// removed is the one found. A definition is removed by its address under the
// key it was added with, whatever its storage holds by then (a restore may
// rewrite it). Entries removed last-added first, as a restart drops the
// newest definitions, give their room back at once.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "baselib/containers/TextHash.h"

class zkVarDef;

class zkConstantIndex {
public:
    // The newest definition added under the key and not removed since; null when there is none.
    zkVarDef* Find(const char* key, int length) const {
        const uint32_t hash = KeyHash(key, length);
        const int slot = FindKeySlot(hash, key, length);
        return slot < 0 ? nullptr : entries[byKey[slot]].def;
    }

    // The definition becomes the one Find answers for the key.
    void Add(const char* key, int length, zkVarDef* def) {
        if ((liveCount + 1) * 2 > static_cast<int>(byKey.size())) {
            Rehash(std::max(MIN_SLOTS, static_cast<int>(byKey.size()) * 2));
        }
        Entry entry;
        entry.def = def;
        entry.hash = KeyHash(key, length);
        entry.keyStart = static_cast<int>(keyBytes.size());
        entry.keyLength = length;
        keyBytes.insert(keyBytes.end(), key, key + length);
        entries.push_back(entry);
        Link(static_cast<int>(entries.size()) - 1);
        liveCount++;
    }

    // Forgets the definition; nothing when it was never added.
    void Remove(const zkVarDef* def) {
        const int defSlot = FindDefSlot(def);
        if (defSlot < 0) {
            return;
        }
        const int removed = byDef[defSlot];
        EraseSlot(byDef, defSlot, [this](int index) { return DefHash(entries[index].def); });
        Entry& entry = entries[removed];
        const int keySlot = FindKeySlot(entry.hash, keyBytes.data() + entry.keyStart, entry.keyLength);
        if (byKey[keySlot] == removed) {
            if (entry.older >= 0) {
                byKey[keySlot] = entry.older;
            } else {
                EraseSlot(byKey, keySlot, [this](int index) { return entries[index].hash; });
            }
        } else {
            int newer = byKey[keySlot];
            while (entries[newer].older != removed) {
                newer = entries[newer].older;
            }
            entries[newer].older = entry.older;
        }
        entry.def = nullptr;
        liveCount--;
        while (!entries.empty() && entries.back().def == nullptr) {
            keyBytes.resize(static_cast<size_t>(entries.back().keyStart));
            entries.pop_back();
        }
    }

    // Empty, keeping the room it has grown.
    void Clear() {
        entries.clear();
        keyBytes.clear();
        std::fill(byKey.begin(), byKey.end(), EMPTY);
        std::fill(byDef.begin(), byDef.end(), EMPTY);
        liveCount = 0;
    }

    // Definitions added and not removed.
    int Count() const { return liveCount; }

private:
    static constexpr int EMPTY = -1;
    static constexpr int MIN_SLOTS = 1024;

    struct Entry {
        zkVarDef* def;     // null once removed
        uint32_t hash;     // of the key bytes
        int keyStart;      // the key's first byte in keyBytes
        int keyLength;
        int older = EMPTY;  // the next older entry of the same key still present
    };

    std::vector<Entry> entries;
    std::vector<char> keyBytes;
    std::vector<int> byKey;  // per slot the newest entry of a key, or EMPTY; a power of two long
    std::vector<int> byDef;  // per slot the entry of a definition, or EMPTY; as long as byKey
    int liveCount = 0;

    // FNV-1a: keys differ in the last bytes of a float as often as anywhere.
    static uint32_t KeyHash(const char* key, int length) {
        uint32_t hash = zkTextHash::FNV_OFFSET_BASIS;
        for (int i = 0; i < length; i++) {
            hash = (hash ^ static_cast<unsigned char>(key[i])) * zkTextHash::FNV_PRIME;
        }
        return hash;
    }

    static uint32_t DefHash(const zkVarDef* def) {
        const uint64_t bits = reinterpret_cast<uintptr_t>(def);
        return static_cast<uint32_t>((bits * 0x9E3779B97F4A7C15ull) >> 32);
    }

    uint32_t Mask() const { return static_cast<uint32_t>(byKey.size()) - 1; }

    int FindKeySlot(uint32_t hash, const char* key, int length) const {
        if (byKey.empty()) {
            return EMPTY;
        }
        for (uint32_t slot = hash & Mask();; slot = (slot + 1) & Mask()) {
            const int index = byKey[slot];
            if (index == EMPTY) {
                return EMPTY;
            }
            const Entry& entry = entries[index];
            if (entry.hash == hash && entry.keyLength == length &&
                std::memcmp(keyBytes.data() + entry.keyStart, key, static_cast<size_t>(length)) == 0) {
                return static_cast<int>(slot);
            }
        }
    }

    int FindDefSlot(const zkVarDef* def) const {
        if (byDef.empty()) {
            return EMPTY;
        }
        for (uint32_t slot = DefHash(def) & Mask();; slot = (slot + 1) & Mask()) {
            const int index = byDef[slot];
            if (index == EMPTY) {
                return EMPTY;
            }
            if (entries[index].def == def) {
                return static_cast<int>(slot);
            }
        }
    }

    // Enters the entry in both tables; an entry of the same key becomes older than it.
    void Link(int index) {
        Entry& entry = entries[index];
        const int keySlot = FindKeySlot(entry.hash, keyBytes.data() + entry.keyStart, entry.keyLength);
        if (keySlot >= 0) {
            entry.older = byKey[keySlot];
            byKey[keySlot] = index;
        } else {
            entry.older = EMPTY;
            uint32_t slot = entry.hash & Mask();
            while (byKey[slot] != EMPTY) {
                slot = (slot + 1) & Mask();
            }
            byKey[slot] = index;
        }
        uint32_t slot = DefHash(entry.def) & Mask();
        while (byDef[slot] != EMPTY) {
            slot = (slot + 1) & Mask();
        }
        byDef[slot] = index;
    }

    // Both tables at the new size, the entries linked again oldest first so
    // that each key's newest entry ends on top.
    void Rehash(int slots) {
        byKey.assign(static_cast<size_t>(slots), EMPTY);
        byDef.assign(static_cast<size_t>(slots), EMPTY);
        for (int i = 0; i < static_cast<int>(entries.size()); i++) {
            if (entries[i].def != nullptr) {
                Link(i);
            }
        }
    }

    // Empties a slot of a linearly probed table and moves later entries of
    // its run back, so that no lookup stops early at the gap.
    template <class HashOf>
    void EraseSlot(std::vector<int>& table, int erased, HashOf hashOf) {
        const uint32_t mask = Mask();
        uint32_t gap = static_cast<uint32_t>(erased);
        for (uint32_t slot = (gap + 1) & mask; table[slot] != EMPTY; slot = (slot + 1) & mask) {
            const uint32_t home = hashOf(table[slot]) & mask;
            // The entry may fill the gap when its home is not cyclically within (gap, slot].
            if (((slot - home) & mask) >= ((slot - gap) & mask)) {
                table[gap] = table[slot];
                gap = slot;
            }
        }
        table[gap] = EMPTY;
    }
};

#endif
