#ifndef GAME_PHYSICS_AF_AF_TREE_H
#define GAME_PHYSICS_AF_AF_TREE_H

// Bodies joined by primary constraints into a tree, solved in time linear in
// the number of bodies: the factorisation and both sweeps walk the bodies
// from the leaves to the root and back, so every body must follow its
// parent in sortedBodies. The same sweeps answer the auxiliary solve's
// question of how each body responds to a unit force along one row.

#include "baselib/containers/List.h"
#include "baselib/math/MatX.h"

class zkAFBody;
class zkAFConstraint;

class zkAFTree {
public:
    zkAFTree();

    // The root first, then every body's children after it, breadth-first by level of each branch.
    void SortBodies();
    void Factor();
    void CalculateForces(float timeStep);
    void Solve(int auxiliaryIndex);
    // Appends each affected body's response to a unit force along the row.
    void Response(const zkAFConstraint* constraint, int row, int auxiliaryIndex);

    zkList<zkAFBody*> sortedBodies;

private:
    void SortChildren(zkAFBody* body);
    void FactorChild(zkAFBody* body, zkAFBody* child);
    void UpwardSweep();
    void DownwardSweep(int auxiliaryIndex, bool useSymmetry);
    // Seeds the primary constraints touching `body` with a unit force along `row`.
    void SeedResponse(zkAFBody* body, const float* row, bool accumulate);
    bool Contains(const zkAFBody* body) const;

    // Transposed copies of the matrices the downward sweep multiplies by,
    // one set per sorted body, made at the end of Factor: the sweep runs once
    // a step and once per auxiliary row, and over the transposed form its
    // products take the outputs four at a time with the same sums.
    struct SweepMatrices {
        float invI[36];                       // the primary constraint's invI
        float J[36];                          // its J
        float inverseArticulatedInertia[36];  // the body's, when it has children
        float jacobian[36];                   // J[b]
    };
    void TransposeForSweep();

    // Scratch of the factorisation, kept between steps.
    zkMatX scratchK;
    zkMatX scratchA;
    zkMatX scratchB;
    zkList<SweepMatrices> sweepMatrices;
};

#endif
