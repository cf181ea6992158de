// The auxiliary constraints of a step (loops, contacts, friction, and all
// constraints when the linear-time trees are off) as one LCP whose matrix is
// built from the trees' responses to unit forces along each row.
//
// The working storage is an arena owned by the figure and kept between
// steps: n rows for the matrix, each padded to a multiple of 4 floats so
// that every row the solver's kernels read starts aligned, and, per body,
// n response rows of 8 floats.
// Rows past AUXILIARY_ROW_CAP leave the step (whole constraints, from the
// end of the list, so a friction row never outlives the contact that
// bounds it).

#include <cstring>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "baselib/extras/LCP.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/physics/af/AF_Dense.h"
#include "game/physics/af/AF_Statistics.h"
#include "game/physics/af/AF_Tree.h"
#include "game/physics/af/Physics_AF.h"
#include "game/entity/Entity.h"

namespace {

// Works for n of zero or more: adding 3 and clearing the low two bits takes 5 to 8, leaves 8 at 8
// and 0 at 0.
int RoundUp4(int n) {
    return (n + 3) & ~3;
}

// Reads only the first six floats of each vector, so the two padding floats of a stored response
// never enter the sum.
float Dot6(const float* a, const float* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3] + a[4] * b[4] + a[5] * b[5];
}

}  // namespace

// Counts the rows this step solves and sets auxiliaryConstraintsUsed, the length of the list
// prefix that the later passes walk. All of them must use that prefix, not the whole list, or
// their row counter k would run past the storage sized from the result.
int zkPhysics_AF::CountAuxiliaryRows() {
    int rows = 0;
    auxiliaryConstraintsUsed = 0;
    for (int i = 0; i < auxiliaryConstraints.Num(); i++) {
        const int constraintRows = auxiliaryConstraints[i]->J1.numRows;
        // A total of exactly the cap still fits. With 1022 rows counted, a constraint of 3 rows
        // makes 1025, so the count ends at 1022. Every later constraint is dropped too, even one
        // of a single row, which keeps the used ones a prefix.
        if (rows + constraintRows > AUXILIARY_ROW_CAP) {
            // Once while the figure stays over the cap, not every step.
            if (!rowCapWarned) {
                rowCapWarned = true;
                gameLocal.Warning(
                    "zkPhysics_AF: %d auxiliary constraints left out of this step for entity '%s' (more than %d rows)",
                    auxiliaryConstraints.Num() - i, self != nullptr ? self->GetName() : "", AUXILIARY_ROW_CAP);
            }
            return rows;
        }
        rows += constraintRows;
        auxiliaryConstraintsUsed = i + 1;
    }
    // Reached only when the whole list fitted, so the next time the figure goes over the cap it
    // warns again.
    rowCapWarned = false;
    return rows;
}

// Layout: per body n response rows of 8 floats, then the n x RoundUp4(n) matrix, then
// rhs, lo, hi and lm (n each, padded to 4). Ints: per body n response
// indexes, then the n box indexes.
void zkPhysics_AF::ReserveArena(int rows) {
    // For 2 bodies and 5 rows: 2 * 5 * 8 = 80 response floats, 5 * 8 = 40 for the matrix and 4 * 8
    // = 32 for the vectors, 152 in all. The product is formed in 64 bits so that it can't wrap
    // before the comparison.
    const int64_t floats = static_cast<int64_t>(bodies.Num()) * rows * AF_RESPONSE_STRIDE +
                           static_cast<int64_t>(rows) * RoundUp4(rows) + 4LL * RoundUp4(rows);
    if (floats > arenaFloats) {
        // Growing copies nothing, since each step refills what it reads. Pointers into the old
        // block die here, so this must run before AssignResponseStorage.
        delete[] arena;
        arena = new float[floats];
        arenaFloats = static_cast<int>(floats);
    }
    const int indexes = (bodies.Num() + 1) * rows;
    if (indexes > arenaIndexCount) {
        delete[] arenaIndexes;
        arenaIndexes = new int[indexes];
        arenaIndexCount = indexes;
    }
}

// Gives each body room for one response per row, the most it can need. The offsets depend on this
// step's row count, not on the arena's capacity, so the same count must be passed to everything
// that locates a block in the arena.
void zkPhysics_AF::AssignResponseStorage(int rows) {
    for (int i = 0; i < bodies.Num(); i++) {
        zkAFBody* body = bodies[i];
        body->responses = arena + static_cast<int64_t>(i) * rows * AF_RESPONSE_STRIDE;
        body->responseIndexes = arenaIndexes + i * rows;
        body->numResponses = 0;
        body->maxAuxiliaryIndex = 0;
    }
}

// Finds, for each body and for the subtree below it, the highest row that touches it. With
// symmetry on, row k reads only responses with index up to k, so a response to a row above a
// body's highest one would never be read from that body.
void zkPhysics_AF::NumberAuxiliaryRows() {
    int k = 0;
    for (int i = 0; i < auxiliaryConstraintsUsed; i++) {
        zkAFConstraint* constraint = auxiliaryConstraints[i];
        for (int j = 0; j < constraint->J1.numRows; j++, k++) {
            // Rows are visited in rising order, so plain assignment leaves the maximum.
            constraint->body1->maxAuxiliaryIndex = k;
            if (constraint->body2 != nullptr) {
                constraint->body2->maxAuxiliaryIndex = k;
            }
        }
    }
    for (int t = 0; t < trees.Num(); t++) {
        zkAFTree* tree = trees[t];
        // Runs from the end of sortedBodies because a body reads its children's subtree values,
        // which must already be final; this relies on parents being sorted before their children.
        for (int i = tree->sortedBodies.Num() - 1; i >= 0; i--) {
            zkAFBody* body = tree->sortedBodies[i];
            body->maxSubTreeAuxiliaryIndex = body->maxAuxiliaryIndex;
            for (int c = 0; c < body->children.Num(); c++) {
                if (body->children[c]->maxSubTreeAuxiliaryIndex > body->maxSubTreeAuxiliaryIndex) {
                    body->maxSubTreeAuxiliaryIndex = body->children[c]->maxSubTreeAuxiliaryIndex;
                }
            }
        }
    }
}

// Has the trees work out how bodies respond to a unit force along each row. The index k rises from
// call to call, and AccumulateResponses depends on that ascending order.
void zkPhysics_AF::ComputeResponses() {
    int k = 0;
    for (int i = 0; i < auxiliaryConstraintsUsed; i++) {
        const zkAFConstraint* constraint = auxiliaryConstraints[i];
        for (int j = 0; j < constraint->J1.numRows; j++, k++) {
            constraint->body1->tree->Response(constraint, j, k);
            // When both bodies hang in one tree, the first call already went to that tree for this
            // row; a second call is only for a different tree.
            if (constraint->body2 != nullptr && constraint->body2->tree != constraint->body1->tree) {
                constraint->body2->tree->Response(constraint, j, k);
            }
        }
    }
}

namespace {

#if defined(__SSE2__)
// Dot6(t, response) of four consecutive responses, one per lane: each lane
// sums its six products in Dot6's order, so it has Dot6's very bits.
__m128 FourDots(const float* t, const float* responses) {
    __m128 a = _mm_loadu_ps(responses);
    __m128 b = _mm_loadu_ps(responses + AF_RESPONSE_STRIDE);
    __m128 c = _mm_loadu_ps(responses + 2 * AF_RESPONSE_STRIDE);
    __m128 d = _mm_loadu_ps(responses + 3 * AF_RESPONSE_STRIDE);
    // After the transpose, a holds element 0 of all four responses, b element 1, and so on, so
    // each lane follows one response.
    _MM_TRANSPOSE4_PS(a, b, c, d);
    __m128 sum = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(t[0]), a), _mm_mul_ps(_mm_set1_ps(t[1]), b));
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(t[2]), c));
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(t[3]), d));
    // Elements 4 and 5 of responses 0 and 1, then of 2 and 3.
    const __m128 first = _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(responses + 4)),
                                      reinterpret_cast<const __m64*>(responses + AF_RESPONSE_STRIDE + 4));
    const __m128 second =
        _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(responses + 2 * AF_RESPONSE_STRIDE + 4)),
                     reinterpret_cast<const __m64*>(responses + 3 * AF_RESPONSE_STRIDE + 4));
    // first holds elements 4 and 5 of response 0, then of response 1, and second the same for 2
    // and 3. This shuffle picks the four elements 4, the next one the four elements 5.
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(t[4]), _mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0))));
    return _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(t[5]), _mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1))));
}
#endif

// row[m] += t . response(m) for every response of the body with index below
// `limit` (the responses come in ascending index order).
void AccumulateResponses(float* row, const zkAFBody* body, const float* t, int limit) {
    int count = 0;
    // Stops at the first index at or over the limit. With indexes 0, 2, 3, 5, 7 and a limit of 6,
    // count is 4: one block of four and no remainder.
    while (count < body->numResponses && body->responseIndexes[count] < limit) {
        count++;
    }
    int r = 0;
#if defined(__SSE2__)
    for (; r + 4 <= count; r += 4) {
        alignas(16) float dots[4];
        _mm_store_ps(dots, FourDots(t, body->Response(r)));
        for (int lane = 0; lane < 4; lane++) {
            // The indexes may have gaps, so each lane is scattered to its own column. It adds
            // rather than stores because a constraint's two bodies can both contribute to the same
            // entry.
            row[body->responseIndexes[r + lane]] += dots[lane];
        }
    }
#endif
    for (; r < count; r++) {
        row[body->responseIndexes[r]] += Dot6(t, body->Response(r));
    }
}

}  // namespace

// Entry (k, m) is row k's Jacobian times the inverse inertia times the response to row m, summed
// over the constraint's bodies. The product t is formed once per row and body, then dotted with
// each stored response.
void zkPhysics_AF::FillAuxiliaryMatrix(int rows) {
    float* matrix = arena + static_cast<int64_t>(bodies.Num()) * rows * AF_RESPONSE_STRIDE;
    const bool useSymmetry = af_useSymmetry.GetBool();
    const int stride = RoundUp4(rows);
    int k = 0;
    for (int i = 0; i < auxiliaryConstraintsUsed; i++) {
        const zkAFConstraint* constraint = auxiliaryConstraints[i];
        for (int j = 0; j < constraint->J1.numRows; j++, k++) {
            float* row = matrix + static_cast<int64_t>(k) * stride;
            // With symmetry on, only columns 0 to k are cleared and computed; row 3 fills four
            // entries. The mirroring pass below writes the others.
            const int limit = useSymmetry ? k + 1 : rows;
            std::memset(row, 0, sizeof(float) * limit);
            // The arena keeps floats from earlier steps, so the padding columns are cleared as
            // well.
            std::memset(row + rows, 0, sizeof(float) * (stride - rows));
            float t[6] = {0, 0, 0, 0, 0, 0};
            constraint->body1->InverseInertiaTimes(constraint->J1[j], t);
            AccumulateResponses(row, constraint->body1, t, limit);
            if (constraint->body2 != nullptr) {
                float t2[6] = {0, 0, 0, 0, 0, 0};
                constraint->body2->InverseInertiaTimes(constraint->J2[j], t2);
                AccumulateResponses(row, constraint->body2, t2, limit);
            }
        }
    }
    if (useSymmetry) {
        for (int r = 0; r < rows; r++) {
            for (int m = r + 1; m < rows; m++) {
                matrix[static_cast<int64_t>(r) * stride + m] = matrix[static_cast<int64_t>(m) * stride + r];
            }
        }
    }
}

void zkPhysics_AF::SolveAuxiliaryConstraints(float timeStep) {
    lastAuxiliaryRows = 0;
    const int rows = CountAuxiliaryRows();
    if (rows == 0) {
        return;
    }
    lastAuxiliaryRows = rows;
    ReserveArena(rows);
    AssignResponseStorage(rows);
    if (af_useSymmetry.GetBool()) {
        NumberAuxiliaryRows();
    }
    ComputeResponses();
    FillAuxiliaryMatrix(rows);

    // Velocities and position errors are brought to acceleration units by this factor: at a step
    // of 0.016 s it is 62.5, so a velocity of 2 counts as 125.
    const float invStep = 1.0f / timeStep;
    // The acceleration each body would have without auxiliary forces, plus its current velocity
    // over the step. Bringing a row's value of this to zero cancels the velocity along the row by
    // the end of the step.
    for (int i = 0; i < bodies.Num(); i++) {
        zkAFBody* body = bodies[i];
        AFZeroVector(body->acceleration, 6);
        body->InverseInertiaTimes(body->totalForce.ToFloatPtr(), body->acceleration.ToFloatPtr());
        for (int c = 0; c < 6; c++) {
            body->acceleration[c] += body->current->spatialVelocity[c] * invStep;
        }
    }

    // These offsets must match the layout in ReserveArena and the matrix address in
    // FillAuxiliaryMatrix. The vectors are wrapped in place, so the solver works on the arena
    // itself.
    float* matrixData = arena + static_cast<int64_t>(bodies.Num()) * rows * AF_RESPONSE_STRIDE;
    const int stride = RoundUp4(rows);
    float* vectors = matrixData + static_cast<int64_t>(rows) * stride;
    zkMatX A(rows, stride, matrixData);
    zkVecX rhs(rows, vectors);
    zkVecX lo(rows, vectors + stride);
    zkVecX hi(rows, vectors + 2 * stride);
    zkVecX lm(rows, vectors + 3 * stride);
    int* box = arenaIndexes + bodies.Num() * rows;

    // All first rows are numbered before any box index is resolved, so a row may refer to a
    // constraint anywhere in the used part of the list.
    int k = 0;
    for (int i = 0; i < auxiliaryConstraintsUsed; i++) {
        zkAFConstraint* constraint = auxiliaryConstraints[i];
        constraint->firstIndex = k;
        k += constraint->J1.numRows;
    }
    k = 0;
    for (int i = 0; i < auxiliaryConstraintsUsed; i++) {
        zkAFConstraint* constraint = auxiliaryConstraints[i];
        for (int j = 0; j < constraint->J1.numRows; j++, k++) {
            float value =
                Dot6(constraint->J1[j], constraint->body1->acceleration.ToFloatPtr()) + constraint->c1[j] * invStep;
            if (constraint->body2 != nullptr) {
                value +=
                    Dot6(constraint->J2[j], constraint->body2->acceleration.ToFloatPtr()) + constraint->c2[j] * invStep;
            }
            // The solver looks for forces whose effect offsets the unforced value, hence the sign
            // change.
            rhs[k] = -value;
            lo[k] = constraint->lo[j];
            hi[k] = constraint->hi[j];
            lm[k] = 0.0f;
            if (constraint->boxIndex[j] >= 0) {
                // Only auxiliary constraints get a firstIndex in this solve, so a primary one has
                // no row here to point at.
                if (constraint->boxConstraint->fl.isPrimary) {
                    gameLocal.Error("cannot reference primary constraints for the box index");
                }
                // Turns an index local to the bounding constraint into a row of the whole system:
                // firstIndex 6 and boxIndex 0 give row 6. A value of -1 marks a row whose bounds
                // don't depend on another.
                box[k] = constraint->boxConstraint->firstIndex + constraint->boxIndex[j];
            } else {
                box[k] = -1;
            }
            // Has to follow FillAuxiliaryMatrix, which clears and rebuilds the diagonal.
            A[k][k] += constraint->e[j] * invStep;
        }
    }

    AFStatistics().lcp.Start();
    const bool solved = lcp->Solve(A, lm, rhs, lo, hi, box);
    AFStatistics().lcp.Stop();
    // Without a solution no multiplier is stored and no auxiliary force is added.
    if (!solved) {
        return;
    }
    // The forces must be on the bodies before the trees compute theirs, so that the primary
    // constraints can answer them.
    ApplyAuxiliaryForcesFrom(lm);
    for (int i = 0; i < trees.Num(); i++) {
        trees[i]->CalculateForces(timeStep);
    }
    // The storage was only borrowed: a later step with more rows may free the arena these point
    // into.
    for (int i = 0; i < bodies.Num(); i++) {
        bodies[i]->responses = nullptr;
        bodies[i]->responseIndexes = nullptr;
    }
}

// Spreads the solved multipliers back in the same row order in which the system was filled. Each
// one is kept on its constraint and, times the row's Jacobian, added to the bodies'
// auxiliaryForce; it accumulates because several rows can act on one body.
void zkPhysics_AF::ApplyAuxiliaryForcesFrom(const zkVecX& lm) {
    int k = 0;
    for (int i = 0; i < auxiliaryConstraintsUsed; i++) {
        zkAFConstraint* constraint = auxiliaryConstraints[i];
        for (int j = 0; j < constraint->J1.numRows; j++, k++) {
            constraint->lm[j] = lm[k];
            for (int c = 0; c < 6; c++) {
                constraint->body1->auxiliaryForce[c] += constraint->J1[j][c] * lm[k];
            }
            if (constraint->body2 != nullptr) {
                for (int c = 0; c < 6; c++) {
                    constraint->body2->auxiliaryForce[c] += constraint->J2[j][c] * lm[k];
                }
            }
        }
    }
}
