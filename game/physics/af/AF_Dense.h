#ifndef GAME_PHYSICS_AF_AF_DENSE_H
#define GAME_PHYSICS_AF_AF_DENSE_H

// The small dense products of the tree solver, on row-major zkMatX storage
// with vectors as plain float arrays (column vectors). Each result goes
// into storage the caller keeps, so a step allocates nothing once sizes
// have been reached. No result may alias an operand.

#include "baselib/math/MatX.h"

namespace AFDense {

// c = a * b
void Multiply(zkMatX& c, const zkMatX& a, const zkMatX& b);
// c = a^T * b
void TransposeMultiply(zkMatX& c, const zkMatX& a, const zkMatX& b);
// y = a * x
void MultiplyVec(float* y, const zkMatX& a, const float* x);
// y -= a * x
void MultiplySubVec(float* y, const zkMatX& a, const float* x);
// y += a^T * x
void TransposeMultiplyAddVec(float* y, const zkMatX& a, const float* x);
// y -= a^T * x
void TransposeMultiplySubVec(float* y, const zkMatX& a, const float* x);
// The same on raw row-major storage of rows x columns floats: y = a^T * x
// and y -= a^T * x. Over a transposed copy they give a product with the
// original its very bits (every output sums from 0 in ascending order) on
// the SSE lanes of the transposed form.
void TransposeMultiplyVec(float* y, const float* a, int rows, int columns, const float* x);
void TransposeMultiplySubVec(float* y, const float* a, int rows, int columns, const float* x);
// a^T into b, row-major, a.numColumns x a.numRows floats.
void Transpose(float* b, const zkMatX& a);
// The copy of a into b (b resized).
void Copy(zkMatX& b, const zkMatX& a);
// Inverts a square matrix in place: 1/x for 1x1 unless |x| < 1e-14, the
// fixed-size inversions for 2 to 6, the general one above; false when singular.
bool InvertSquare(zkMatX& m);

}  // namespace AFDense

#endif
