// The library's start-up and shut-down. The order matters: nothing may run
// a SIMD kernel before the processor exists, and no dictionary may be filled
// before the key pool ignores case.

#include "baselib/containers/Dict.h"
#include "baselib/core/Lib.h"
#include "baselib/math/Math.h"
#include "baselib/math/Polynomial.h"
#include "baselib/memory/Heap.h"
#include "baselib/simd/SIMD.h"

void zkLib::Init() {
    InitByteOrder();
    zkSIMD::Init();
    zkMath::Init();
    zkPolynomial::Test();
    zkDict::InitPools();
}

void zkLib::ShutDown() {
    zkDict::ShutdownPools();
    zkSIMD::Shutdown();
    Mem_Shutdown();
}
