#ifndef BASELIB_MEMORY_HEAP_H
#define BASELIB_MEMORY_HEAP_H

// Raw memory for every subsystem. Blocks come straight from the platform's
// general-purpose heap with no bookkeeping of our own, so a block costs what
// that heap charges. A request the heap cannot satisfy ends the program with
// the host's fatal error "Out of memory": callers never test for null.

#include <cstdint>

// Allocation statistics that the console's memory overlay reads and resets
// once per frame. Nothing updates them in this system, so they keep their
// initial or reset values.
struct heapStats_t {
    int32_t count;     // number of operations
    int32_t smallest;  // smallest size in bytes
    int32_t largest;   // largest size in bytes
    int32_t total;     // sum of the sizes in bytes
};
static_assert(sizeof(heapStats_t) == 16, "heapStats_t is four 32-bit integers");

// The "smallest" value of a record that has seen no operation yet.
constexpr int32_t HEAP_STATS_NO_SMALLEST = 268435455;

// Size 0 gives null. A negative size reaches the heap as a huge request and
// ends in the "Out of memory" fatal error.
void* Mem_Alloc(int size);
// Null does nothing.
void Mem_Free(void* ptr);
// Zero-filled through the current SIMD processor, so it may not run before
// the library has started (not from static initialisers).
void* Mem_ClearedAlloc(int size);
// As Mem_Alloc, and the address is a multiple of 16. Free with Mem_Free16.
void* Mem_Alloc16(int size);
void Mem_Free16(void* ptr);
// A heap copy of the text with its terminating zero; free with Mem_Free.
char* Mem_CopyString(const char* text);

void Mem_GetTotals(heapStats_t& out);
void Mem_GetFrameTotals(heapStats_t& allocs, heapStats_t& frees);
void Mem_ResetFrameTotals();
// The last step of the library's shut-down; the heap holds nothing to release.
void Mem_Shutdown();

#endif
