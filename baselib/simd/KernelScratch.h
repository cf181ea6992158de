#ifndef BASELIB_SIMD_KERNELSCRATCH_H
#define BASELIB_SIMD_KERNELSCRATCH_H

// Per-call scratch whose size follows the caller's input (a used flag per
// vertex, a few floats per matrix column). Requests up to STACK_COUNT
// elements, the common case, live in a fixed stack buffer with no heap
// traffic; larger ones fall back to the heap, so that a huge surface or
// matrix cannot overflow the stack (sizing a stack array by the input was
// rejected for that reason).

#include <cstdint>

#include "baselib/core/Lib.h"
#include "baselib/memory/Heap.h"

template <typename T, int STACK_COUNT>
class zkKernelScratch {
public:
    // Scratch for `count` elements (none for a count of 0 or less); contents unset.
    explicit zkKernelScratch(int count) : data(count <= STACK_COUNT ? stack : AllocateOnHeap(count)) {}
    ~zkKernelScratch() {
        if (data != stack) {
            Mem_Free16(data);
        }
    }

    zkKernelScratch(const zkKernelScratch&) = delete;
    zkKernelScratch& operator=(const zkKernelScratch&) = delete;

    T* Get() { return data; }
    bool OnStack() const { return data == stack; }

private:
    static T* AllocateOnHeap(int count) {
        const int64_t bytes = static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(T));
        if (bytes > INT32_MAX) {
            zkLib::FatalError("zkKernelScratch: %d elements do not fit the heap", count);
        }
        return static_cast<T*>(Mem_Alloc16(static_cast<int>(bytes)));
    }

    alignas(16) T stack[STACK_COUNT];
    T* data;
};

#endif
