/*
 * Solves the primary constraints of a tree of bodies by factoring them from the leaves to the root
 * instead of building one large matrix. SortBodies puts parents before children, and the other
 * passes walk that list forwards or backwards. Factor prepares the matrices; CalculateForces and
 * Response then fill the work fields s and solveVector, call Solve and read the multipliers from
 * lm. Both use the same work fields, so one has to finish before the other starts. A tree of one
 * body takes a short path in both.
 */
#include "game/physics/af/AF_Tree.h"

#include <cstring>

#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/physics/af/AF_Body.h"
#include "game/physics/af/AF_Constraint.h"
#include "game/physics/af/AF_Dense.h"

namespace {

void Zero6(float* v) {
    for (int i = 0; i < 6; i++) {
        v[i] = 0.0f;
    }
}

void ZeroN(zkVecX& v) {
    for (int i = 0; i < v.GetSize(); i++) {
        v[i] = 0.0f;
    }
}

}  // namespace

zkAFTree::zkAFTree() {
    sortedBodies.SetGranularity(16);
}

bool zkAFTree::Contains(const zkAFBody* body) const {
    return body != nullptr && body->tree == this;
}

void zkAFTree::SortBodies() {
    zkAFBody* root = nullptr;
    for (int i = 0; i < sortedBodies.Num(); i++) {
        if (sortedBodies[i]->parent == nullptr) {
            root = sortedBodies[i];
            break;
        }
    }
    if (root == nullptr) {
        gameLocal.Error("Articulated figure tree has no root.");
    }
    // The list is rebuilt from the root's child links, so a body that cannot be reached from the
    // root drops out.
    sortedBodies.Clear();
    sortedBodies.Append(root);
    SortChildren(root);
}

// Children are appended before the first of them is descended into, so a parent stands ahead of
// its children: a root with A and B, where A has C, gives root, A, B, C.
void zkAFTree::SortChildren(zkAFBody* body) {
    for (int i = 0; i < body->children.Num(); i++) {
        sortedBodies.Append(body->children[i]);
    }
    for (int i = 0; i < body->children.Num(); i++) {
        SortChildren(body->children[i]);
    }
}

// Folds one child into its parent. Factor must have handled the child before, because its jacobian
// is then already multiplied by its inverse inertia and its articulatedInertia includes its own
// children.
void zkAFTree::FactorChild(zkAFBody* body, zkAFBody* child) {
    zkAFConstraint* pc = child->primaryConstraint;
    // K = -(J[c]^T I[c] J[c])
    AFDense::TransposeMultiply(scratchA, child->jacobian, child->articulatedInertia);
    AFDense::Multiply(scratchK, scratchA, child->jacobian);
    for (int i = 0; i < scratchK.numRows * scratchK.numColumns; i++) {
        scratchK.mat[i] = -scratchK.mat[i];
    }
    // K is copied because the inversion works in place and the plain K is needed again for the
    // parent's inertia.
    AFDense::Copy(pc->invI, scratchK);
    if (!AFDense::InvertSquare(pc->invI)) {
        gameLocal.Warning("zkAFTree::Factor: couldn't invert %dx%d matrix for constraint '%s'", pc->invI.numRows,
                          pc->invI.numColumns, pc->GetName());
    }
    // The product goes through scratchA since pc->J is both an input and the result.
    AFDense::Multiply(scratchA, pc->invI, pc->J);
    AFDense::Copy(pc->J, scratchA);
    // I[b] -= J^T K J
    AFDense::TransposeMultiply(scratchA, pc->J, scratchK);
    AFDense::Multiply(scratchB, scratchA, pc->J);
    for (int i = 0; i < 36; i++) {
        // K is negated, so the subtraction adds inertia. In one dimension, a child of inertia 2
        // with Jacobians of size 1 gives K = -0.5, an inverse of -2 and a J of size 2; J * K * J
        // is then -2 and the parent gains 2.
        body->articulatedInertia.mat[i] -= scratchB.mat[i];
    }
}

// Runs from the last body to the first, so children are finished before their parent uses them.
// The jacobian, pc->J and articulatedInertia are overwritten with products, so they need fresh
// values before the next call.
void zkAFTree::Factor() {
    for (int i = sortedBodies.Num() - 1; i >= 0; i--) {
        zkAFBody* body = sortedBodies[i];
        if (body->children.Num() > 0) {
            for (int j = 0; j < body->children.Num(); j++) {
                FactorChild(body, body->children[j]);
            }
            AFDense::Copy(body->inverseArticulatedInertia, body->articulatedInertia);
            if (!AFDense::InvertSquare(body->inverseArticulatedInertia)) {
                gameLocal.Warning("zkAFTree::Factor: couldn't invert %dx%d matrix for body %s",
                                  body->inverseArticulatedInertia.numRows, body->inverseArticulatedInertia.numColumns,
                                  body->GetName());
            }
            if (body->primaryConstraint != nullptr) {
                AFDense::Multiply(scratchA, body->inverseArticulatedInertia, body->jacobian);
                AFDense::Copy(body->jacobian, scratchA);
            }
        } else if (body->primaryConstraint != nullptr) {
            // A leaf has no child inertia folded in, so its ready inverse serves without another
            // inversion.
            AFDense::Multiply(scratchA, body->inverseWorldSpatialInertia, body->jacobian);
            AFDense::Copy(body->jacobian, scratchA);
        }
    }
    TransposeForSweep();
}

// Keeps transposed copies, with which the transpose multiplies of DownwardSweep give the plain
// products. Entries go by position in sortedBodies, so after a new sort they are stale until
// Factor runs again.
void zkAFTree::TransposeForSweep() {
    while (sweepMatrices.Num() < sortedBodies.Num()) {
        sweepMatrices.Append(SweepMatrices{});
    }
    for (int i = 0; i < sortedBodies.Num(); i++) {
        const zkAFBody* body = sortedBodies[i];
        SweepMatrices& m = sweepMatrices[i];
        const zkAFConstraint* pc = body->primaryConstraint;
        if (pc != nullptr) {
            AFDense::Transpose(m.invI, pc->invI);
            AFDense::Transpose(m.J, pc->J);
            AFDense::Transpose(m.jacobian, body->jacobian);
        }
        if (body->children.Num() > 0) {
            AFDense::Transpose(m.inverseArticulatedInertia, body->inverseArticulatedInertia);
        }
    }
}

void zkAFTree::CalculateForces(float timeStep) {
    for (int i = 0; i < sortedBodies.Num(); i++) {
        zkAFBody* body = sortedBodies[i];
        for (int k = 0; k < 6; k++) {
            body->totalForce[k] = body->current->externalForce[k] + body->auxiliaryForce[k];
        }
    }
    // With a single body there are no joint forces between bodies to add, so the total is already
    // complete.
    if (sortedBodies.Num() == 1) {
        return;
    }
    const float invStep = 1.0f / timeStep;
    for (int i = 0; i < sortedBodies.Num(); i++) {
        zkAFBody* body = sortedBodies[i];
        body->InverseInertiaTimes(body->totalForce.ToFloatPtr(), body->acceleration.ToFloatPtr());
        // Velocity over the step is added to the acceleration: with a velocity of 3, a step of 0.5
        // and 4 from the forces this is 4 + 6 = 10, which is the end velocity 5 divided by 0.5.
        // The step must not be zero.
        for (int k = 0; k < 6; k++) {
            body->acceleration[k] += invStep * body->current->spatialVelocity[k];
        }
        zkAFConstraint* pc = body->primaryConstraint;
        if (pc != nullptr) {
            // body2 is the parent and stands earlier in the list, so its acceleration is ready. s
            // becomes what the rows would be off by without joint forces, which lm has to cancel.
            AFDense::MultiplyVec(pc->s.ToFloatPtr(), pc->J1, pc->body1->acceleration.ToFloatPtr());
            float* s = pc->s.ToFloatPtr();
            const int rows = pc->J1.numRows;
            for (int r = 0; r < rows; r++) {
                const float* j2 = pc->J2[r];
                float sum = 0.0f;
                for (int k = 0; k < 6; k++) {
                    sum += j2[k] * pc->body2->acceleration[k];
                }
                s[r] += sum + invStep * (pc->c1[r] + pc->c2[r]);
            }
            pc->fl.solveVectorZero = false;
        }
        // UpwardSweep subtracts into this vector, so it must start at zero; the flag lets the
        // sweeps skip work while it still is.
        ZeroN(body->solveVector);
        body->fl.solveVectorZero = true;
    }
    Solve(0);
    for (int i = 0; i < sortedBodies.Num(); i++) {
        zkAFBody* body = sortedBodies[i];
        if (body->primaryConstraint != nullptr) {
            // A body is body 1 of its own primary constraint and body 2 of its children's, hence
            // J1 here and J2 below.
            AFDense::TransposeMultiplyAddVec(body->totalForce.ToFloatPtr(), body->primaryConstraint->J1,
                                             body->primaryConstraint->lm.ToFloatPtr());
        }
        for (int j = 0; j < body->children.Num(); j++) {
            const zkAFConstraint* childPc = body->children[j]->primaryConstraint;
            AFDense::TransposeMultiplyAddVec(body->totalForce.ToFloatPtr(), childPc->J2, childPc->lm.ToFloatPtr());
        }
    }
}

// Carries the right-hand sides from the leaves to the root. Going backwards, a child's solveVector
// has received its own children's shares before it is used, and s is updated before the parent
// takes its share of it.
void zkAFTree::UpwardSweep() {
    for (int i = sortedBodies.Num() - 1; i >= 0; i--) {
        zkAFBody* body = sortedBodies[i];
        for (int j = 0; j < body->children.Num(); j++) {
            zkAFBody* child = body->children[j];
            zkAFConstraint* pc = child->primaryConstraint;
            if (!child->fl.solveVectorZero) {
                AFDense::TransposeMultiplySubVec(pc->s.ToFloatPtr(), child->jacobian, child->solveVector.ToFloatPtr());
                pc->fl.solveVectorZero = false;
            }
            if (pc->fl.solveVectorZero) {
                continue;
            }
            AFDense::TransposeMultiplySubVec(body->solveVector.ToFloatPtr(), pc->J, pc->s.ToFloatPtr());
            body->fl.solveVectorZero = false;
        }
    }
}

// Goes from the root outwards, because a constraint needs its parent's finished solveVector. s
// becomes invI * s minus J times that vector and is copied to lm; the body's own vector is then
// finished for its children.
void zkAFTree::DownwardSweep(int auxiliaryIndex, bool useSymmetry) {
    float scratch[6];
    for (int i = 0; i < sortedBodies.Num(); i++) {
        zkAFBody* body = sortedBodies[i];
        zkAFConstraint* pc = body->primaryConstraint;
        const SweepMatrices& m = sweepMatrices[i];
        if (pc == nullptr) {
            if (body->children.Num() > 0) {
                std::memcpy(scratch, body->solveVector.ToFloatPtr(), sizeof(scratch));
                AFDense::TransposeMultiplyVec(body->solveVector.ToFloatPtr(), m.inverseArticulatedInertia, 6, 6, scratch);
            }
            continue;
        }
        // The test reads the parent's value, not the body's, because Response also adds a child's
        // lm to its parent. The lm of a skipped constraint keeps its old content.
        if (useSymmetry && body->parent->maxSubTreeAuxiliaryIndex < auxiliaryIndex) {
            continue;
        }
        const int rows = pc->J1.numRows;
        if (!pc->fl.solveVectorZero) {
            // The product cannot be written over its own input, so s is copied first. The buffer
            // limits a primary constraint to 6 rows.
            float copy[6];
            std::memcpy(copy, pc->s.ToFloatPtr(), sizeof(float) * rows);
            AFDense::TransposeMultiplyVec(pc->s.ToFloatPtr(), m.invI, rows, rows, copy);
        }
        AFDense::TransposeMultiplySubVec(pc->s.ToFloatPtr(), m.J, 6, rows, body->parent->solveVector.ToFloatPtr());
        std::memcpy(pc->lm.ToFloatPtr(), pc->s.ToFloatPtr(), sizeof(float) * rows);
        // Only children read solveVector from here on, so a leaf leaves it alone.
        if ((!useSymmetry || body->maxSubTreeAuxiliaryIndex >= auxiliaryIndex) && body->children.Num() > 0) {
            if (!body->fl.solveVectorZero) {
                std::memcpy(scratch, body->solveVector.ToFloatPtr(), sizeof(scratch));
                AFDense::TransposeMultiplyVec(body->solveVector.ToFloatPtr(), m.inverseArticulatedInertia, 6, 6,
                                              scratch);
            }
            AFDense::TransposeMultiplySubVec(body->solveVector.ToFloatPtr(), m.jacobian, rows, 6, pc->s.ToFloatPtr());
        }
    }
}

// Needs the matrices from Factor and freshly set s, solveVector and zero flags. Both vectors are
// used up, so they have to be set again before another call.
void zkAFTree::Solve(int auxiliaryIndex) {
    const bool useSymmetry = af_useSymmetry.GetBool();
    UpwardSweep();
    DownwardSweep(auxiliaryIndex, useSymmetry);
}

// Starts a response from a unit multiplier on the row: v is the acceleration this causes on the
// body alone, and s the motion it brings to the joints that touch the body. The second body must
// accumulate, since a joint between the two bodies already holds the first one's part.
void zkAFTree::SeedResponse(zkAFBody* body, const float* row, bool accumulate) {
    float v[6] = {0, 0, 0, 0, 0, 0};
    body->InverseInertiaTimes(row, v);
    zkAFConstraint* pb = body->primaryConstraint;
    if (pb != nullptr) {
        if (accumulate) {
            float add[6];
            AFDense::MultiplyVec(add, pb->J1, v);
            for (int r = 0; r < pb->J1.numRows; r++) {
                pb->s[r] += add[r];
            }
        } else {
            AFDense::MultiplyVec(pb->s.ToFloatPtr(), pb->J1, v);
        }
        pb->fl.solveVectorZero = false;
    }
    for (int j = 0; j < body->children.Num(); j++) {
        zkAFConstraint* pd = body->children[j]->primaryConstraint;
        if (accumulate) {
            float add[6];
            AFDense::MultiplyVec(add, pd->J2, v);
            for (int r = 0; r < pd->J2.numRows; r++) {
                pd->s[r] += add[r];
            }
        } else {
            AFDense::MultiplyVec(pd->s.ToFloatPtr(), pd->J2, v);
        }
        pd->fl.solveVectorZero = false;
    }
    // The row is the direct part of the force; Response adds the joint reactions to this slot and
    // advances numResponses afterwards.
    std::memcpy(body->Response(body->numResponses), row, sizeof(float) * 6);
}

// Finds the force that a unit multiplier on one constraint row puts on the tree's bodies once the
// joints have reacted. The constraint must touch this tree, as the short path takes body 2 without
// a check when body 1 is not in it.
void zkAFTree::Response(const zkAFConstraint* constraint, int row, int auxiliaryIndex) {
    zkAFBody* b1 = constraint->body1;
    zkAFBody* b2 = constraint->body2;
    if (sortedBodies.Num() == 1) {
        const bool first = Contains(b1);
        zkAFBody* body = first ? b1 : b2;
        const zkMatX& jacobian = first ? constraint->J1 : constraint->J2;
        std::memcpy(body->Response(body->numResponses), jacobian[row], sizeof(float) * 6);
        body->responseIndexes[body->numResponses] = auxiliaryIndex;
        body->numResponses++;
        return;
    }
    for (int i = 0; i < sortedBodies.Num(); i++) {
        zkAFBody* body = sortedBodies[i];
        if (body->primaryConstraint != nullptr) {
            ZeroN(body->primaryConstraint->s);
            body->primaryConstraint->fl.solveVectorZero = true;
        }
        ZeroN(body->solveVector);
        body->fl.solveVectorZero = true;
        // This is the slot after the counted ones. A body skipped below does not advance its
        // count, so the next call clears and reuses the same slot.
        Zero6(body->Response(body->numResponses));
    }
    if (Contains(b1)) {
        SeedResponse(b1, constraint->J1[row], false);
    }
    if (b2 != nullptr && Contains(b2)) {
        SeedResponse(b2, constraint->J2[row], true);
    }
    Solve(auxiliaryIndex);
    const bool useSymmetry = af_useSymmetry.GetBool();
    for (int i = 0; i < sortedBodies.Num(); i++) {
        zkAFBody* body = sortedBodies[i];
        if (useSymmetry && body->maxAuxiliaryIndex < auxiliaryIndex) {
            continue;
        }
        float* response = body->Response(body->numResponses);
        if (body->primaryConstraint != nullptr) {
            AFDense::TransposeMultiplyAddVec(response, body->primaryConstraint->J1,
                                             body->primaryConstraint->lm.ToFloatPtr());
        }
        for (int j = 0; j < body->children.Num(); j++) {
            const zkAFConstraint* pd = body->children[j]->primaryConstraint;
            AFDense::TransposeMultiplyAddVec(response, pd->J2, pd->lm.ToFloatPtr());
        }
        // Slots fill in call order and need not match the auxiliary index, so the index is stored
        // beside the response.
        body->responseIndexes[body->numResponses] = auxiliaryIndex;
        body->numResponses++;
    }
}
