#ifndef TESTS_BASELIB_SIMD_PROCESSORSCOPE_H
#define TESTS_BASELIB_SIMD_PROCESSORSCOPE_H

// Makes sure a SIMD processor is current for the duration of a test. When the
// test program has not started one, the scope creates it and removes it again,
// so no test leaves a processor behind that it did not find.

#include "baselib/simd/SIMD.h"
#include "baselib/simd/SIMDProcessor.h"

class zkProcessorScope {
public:
    zkProcessorScope() : owned(simdProcessor == nullptr) {
        if (owned) {
            zkSIMD::Init();
        }
    }
    ~zkProcessorScope() {
        if (owned) {
            zkSIMD::Shutdown();
        }
    }
    zkProcessorScope(const zkProcessorScope&) = delete;
    zkProcessorScope& operator=(const zkProcessorScope&) = delete;

private:
    bool owned;
};

#endif
