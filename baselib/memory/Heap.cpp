#include "baselib/memory/Heap.h"

#include <cstdlib>
#include <cstring>

#include "baselib/core/Lib.h"
#include "baselib/simd/SIMDProcessor.h"

namespace {

constexpr size_t HEAP_ALIGNMENT = 16;

constexpr heapStats_t ResetStats() {
    return {0, HEAP_STATS_NO_SMALLEST, -1, 0};
}

heapStats_t totals = ResetStats();
heapStats_t frameAllocs = {0, 0, 0, 0};
heapStats_t frameFrees = {0, 0, 0, 0};

[[noreturn]] void OutOfMemory() {
    zkLib::FatalError("Out of memory");
}

void* AllocateOrDie(size_t bytes) {
    void* block = std::malloc(bytes);
    if (block == nullptr) {
        OutOfMemory();
    }
    return block;
}

// A negative int converts to a size near SIZE_MAX, which no heap grants.
size_t RequestSize(int size) {
    return static_cast<size_t>(size);
}

}  // namespace

void* Mem_Alloc(int size) {
    if (size == 0) {
        return nullptr;
    }
    return AllocateOrDie(RequestSize(size));
}

void Mem_Free(void* ptr) {
    std::free(ptr);
}

void* Mem_ClearedAlloc(int size) {
    void* block = Mem_Alloc(size);
    simdProcessor->FillBytes(block, 0, size);
    return block;
}

void* Mem_Alloc16(int size) {
    if (size == 0) {
        return nullptr;
    }
    // The platform heap already aligns to 16 on 64-bit targets; asking for the
    // alignment explicitly keeps the promise under any allocator (sanitizers
    // included) at the cost of nothing.
    void* block = nullptr;
    if (posix_memalign(&block, HEAP_ALIGNMENT, RequestSize(size)) != 0) {
        OutOfMemory();
    }
    return block;
}

void Mem_Free16(void* ptr) {
    std::free(ptr);
}

char* Mem_CopyString(const char* text) {
    const size_t bytes = std::strlen(text) + 1;
    char* copy = static_cast<char*>(AllocateOrDie(bytes));
    std::memcpy(copy, text, bytes);
    return copy;
}

void Mem_GetTotals(heapStats_t& out) {
    out = totals;
}

void Mem_GetFrameTotals(heapStats_t& allocs, heapStats_t& frees) {
    allocs = frameAllocs;
    frees = frameFrees;
}

void Mem_ResetFrameTotals() {
    frameAllocs = ResetStats();
    frameFrees = ResetStats();
}

void Mem_Shutdown() {
}
