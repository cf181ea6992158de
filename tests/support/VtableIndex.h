#ifndef TESTS_SUPPORT_VTABLEINDEX_H
#define TESTS_SUPPORT_VTABLEINDEX_H

// The game module calls the engine's interfaces by virtual-table slot, so
// tests check where every operation sits.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

// The virtual-table index a pointer to a virtual member function refers to
// (Itanium C++ ABI: the pointer field holds 1 + the byte offset into the table).
template <class MemberFunction>
int VtableIndex(MemberFunction function) {
    struct Representation {
        uintptr_t pointer;
        ptrdiff_t adjustment;
    } representation;
    static_assert(sizeof(function) == sizeof(representation));
    std::memcpy(&representation, &function, sizeof(representation));
    EXPECT_EQ(representation.pointer & 1u, 1u) << "not a virtual function";
    return static_cast<int>((representation.pointer - 1) / sizeof(void*));
}

// In an interface whose slot 0 is a virtual destructor, declared slot n >= 1
// sits at table index n + 1: the destructor takes two entries (complete and
// deleting).
constexpr int TableIndexOfSlot(int slot) {
    return slot + 1;
}

#endif
