#ifndef TESTS_SUPPORT_LARGESTALLOCATION_H
#define TESTS_SUPPORT_LARGESTALLOCATION_H

// The largest single heap block asked for while a watch is open, for tests
// of readers that must not size anything by a count their data cannot back.
// It is seen through the address sanitizer's allocation hook, which the
// sanitizer build the tests run under provides; without the sanitizer
// Available() is false and nothing is seen. Blocks asked for by other
// threads while a watch is open count too.

#include <atomic>
#include <cstddef>

extern "C" __attribute__((weak)) int __sanitizer_install_malloc_and_free_hooks(
    void (*mallocHook)(const volatile void*, size_t), void (*freeHook)(const volatile void*));

namespace allocationwatch {

inline std::atomic<int> openWatches{0};
inline std::atomic<size_t> largestBlock{0};

inline void OnAllocate(const volatile void*, size_t size) {
    if (openWatches.load(std::memory_order_relaxed) == 0) {
        return;
    }
    size_t seen = largestBlock.load(std::memory_order_relaxed);
    while (size > seen && !largestBlock.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
}

inline void OnFree(const volatile void*) {}

// Installs the hook once for the process (the sanitizer cannot remove one).
inline bool Available() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks != nullptr &&
                                  __sanitizer_install_malloc_and_free_hooks(OnAllocate, OnFree) != 0;
    return installed;
}

// Open from construction to destruction; one at a time.
class LargestAllocation {
public:
    LargestAllocation() {
        Available();
        largestBlock.store(0);
        openWatches.fetch_add(1);
    }
    ~LargestAllocation() { openWatches.fetch_sub(1); }
    LargestAllocation(const LargestAllocation&) = delete;
    LargestAllocation& operator=(const LargestAllocation&) = delete;

    // Bytes of the largest block asked for so far.
    size_t Bytes() const { return largestBlock.load(); }
};

}  // namespace allocationwatch

#endif
