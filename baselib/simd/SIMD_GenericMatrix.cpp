#include "baselib/simd/SIMD_Generic.h"

#include "baselib/core/Lib.h"

// The matrix kernels are not built yet; nothing calls them before they are.

namespace {

[[noreturn]] void NotBuiltYet(const char* name) {
    zkLib::FatalError("zkSIMD_Generic::%s: not built yet", name);
}

}  // namespace

void zkSIMD_Generic::MatXMultiplyVecX(zkVecX&, const zkMatX&, const zkVecX&) {
    NotBuiltYet("MatXMultiplyVecX");
}

void zkSIMD_Generic::MatXMultiplyAddVecX(zkVecX&, const zkMatX&, const zkVecX&) {
    NotBuiltYet("MatXMultiplyAddVecX");
}

void zkSIMD_Generic::MatXMultiplySubVecX(zkVecX&, const zkMatX&, const zkVecX&) {
    NotBuiltYet("MatXMultiplySubVecX");
}

void zkSIMD_Generic::MatXTransposeMultiplyVecX(zkVecX&, const zkMatX&, const zkVecX&) {
    NotBuiltYet("MatXTransposeMultiplyVecX");
}

void zkSIMD_Generic::MatXTransposeMultiplyAddVecX(zkVecX&, const zkMatX&, const zkVecX&) {
    NotBuiltYet("MatXTransposeMultiplyAddVecX");
}

void zkSIMD_Generic::MatXTransposeMultiplySubVecX(zkVecX&, const zkMatX&, const zkVecX&) {
    NotBuiltYet("MatXTransposeMultiplySubVecX");
}

void zkSIMD_Generic::MatXMultiplyMatX(zkMatX&, const zkMatX&, const zkMatX&) {
    NotBuiltYet("MatXMultiplyMatX");
}

void zkSIMD_Generic::MatXTransposeMultiplyMatX(zkMatX&, const zkMatX&, const zkMatX&) {
    NotBuiltYet("MatXTransposeMultiplyMatX");
}

void zkSIMD_Generic::MatXLowerTriangularSolve(const zkMatX&, float*, const float*, int, int) {
    NotBuiltYet("MatXLowerTriangularSolve");
}

void zkSIMD_Generic::MatXLowerTriangularSolveTranspose(const zkMatX&, float*, const float*, int) {
    NotBuiltYet("MatXLowerTriangularSolveTranspose");
}

bool zkSIMD_Generic::MatXFactorLDLT(zkMatX&, zkVecX&, int) {
    NotBuiltYet("MatXFactorLDLT");
}
