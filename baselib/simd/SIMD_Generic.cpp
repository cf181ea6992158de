/*
 * Supplies the name testSIMD prints when this processor is in use.
 */
#include "baselib/simd/SIMD_Generic.h"

const char* zkSIMD_Generic::GetName() const {
    return "generic code";
}
