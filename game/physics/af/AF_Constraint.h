#ifndef GAME_PHYSICS_AF_AF_CONSTRAINT_H
#define GAME_PHYSICS_AF_AF_CONSTRAINT_H

// A restriction on the motion of one or two bodies of a figure: rows over
// the bodies' six velocity components ([linear | angular]), with right-hand
// sides, force bounds and a softness term per row. Joints, limits, contacts
// and friction derive from it; the figure hands the rows to the tree solver
// and the auxiliary LCP.

#include "baselib/math/MatX.h"
#include "baselib/math/Rotation.h"
#include "baselib/math/Vector.h"
#include "baselib/text/Str.h"

class zkAFBody;
class zkPhysics_AF;
class zkRestoreGame;
class zkSaveGame;

enum constraintType_t : int {
    CONSTRAINT_INVALID = 0,
    CONSTRAINT_FIXED = 1,
    CONSTRAINT_BALLANDSOCKETJOINT = 2,
    CONSTRAINT_UNIVERSALJOINT = 3,
    CONSTRAINT_HINGE = 4,
    CONSTRAINT_HINGESTEERING = 5,
    CONSTRAINT_SLIDER = 6,
    CONSTRAINT_SPRING = 10,
    CONSTRAINT_CONTACT = 11,
    CONSTRAINT_FRICTION = 12,
    CONSTRAINT_CONELIMIT = 13,
    CONSTRAINT_PYRAMIDLIMIT = 14,
    CONSTRAINT_SUSPENSION = 15
};

constexpr int AF_MAX_CONSTRAINT_ROWS = 6;
constexpr float AF_DEFAULT_SOFTNESS = 1e-7f;
constexpr float AF_NO_BOUND = 1e30f;

class zkAFConstraint {
public:
    zkAFConstraint();
    virtual ~zkAFConstraint() = default;  // 0
    zkAFConstraint(const zkAFConstraint&) = delete;
    zkAFConstraint& operator=(const zkAFConstraint&) = delete;

    // Marks the owning figure changed when the body differs.
    virtual void SetBody1(zkAFBody* body);  // 1
    virtual void SetBody2(zkAFBody* body);  // 2
    virtual void DebugDraw() {}             // 3
    // The constraint's force on the body from the last solve; zero for others.
    virtual void GetForce(zkAFBody* body, zkVec6& force);     // 4
    virtual void Translate(const zkVec3& /*translation*/) {}  // 5
    virtual void Rotate(const zkRotation& /*rotation*/) {}    // 6
    virtual void GetCenter(zkVec3& center);                   // 7
    virtual void Save(zkSaveGame* savefile) const;            // 8
    // Fails the load when the saved type is not this constraint's.
    virtual void Restore(zkRestoreGame* savefile);            // 9
    virtual void Evaluate(float /*invTimeStep*/) {}           // 10
    virtual void ApplyFriction(float /*invTimeStep*/) {}      // 11

    // rows x 6 zero Jacobians and zero vectors of length rows.
    void InitSize(int rows);
    int GetNumRows() const { return J1.GetNumRows(); }
    constraintType_t GetType() const { return type; }
    const char* GetName() const { return name.c_str(); }
    void SetName(const char* newName) { name = newName; }
    zkAFBody* GetBody1() const { return body1; }
    zkAFBody* GetBody2() const { return body2; }
    zkPhysics_AF* GetPhysics() const { return physics; }
    void SetPhysics(zkPhysics_AF* figure) { physics = figure; }
    const zkVecX& GetMultipliers() const { return lm; }

    constraintType_t type = CONSTRAINT_INVALID;
    zkStr name;
    zkAFBody* body1 = nullptr;
    zkAFBody* body2 = nullptr;
    zkPhysics_AF* physics = nullptr;
    zkMatX J1;
    zkMatX J2;
    zkVecX c1;
    zkVecX c2;
    zkVecX lo;
    zkVecX hi;
    zkVecX e;
    zkAFConstraint* boxConstraint = nullptr;
    int boxIndex[AF_MAX_CONSTRAINT_ROWS];
    zkMatX invI;
    zkMatX J;
    zkVecX s;
    zkVecX lm;
    int firstIndex = 0;

    struct Flags {
        bool allowPrimary : 1;     // tree building may solve it inside a tree
        bool frameConstraint : 1;  // reaches the figure for one step only
        bool noCollision : 1;      // its two bodies never collide with each other
        bool isPrimary : 1;        // chosen by tree building
        bool solveVectorZero : 1;  // s is known to be all zeros
    } fl;

protected:
    // What a joint's constructor sets: its type, name, bodies and rows; a
    // joint may be solved inside a tree and its two bodies never collide.
    void InitJoint(constraintType_t jointType, const zkStr& jointName, zkAFBody* b1, zkAFBody* b2, int rows);
    // Writes row `row` of `jacobian` as [linear | angular].
    static void SetRow(zkMatX& jacobian, int row, const zkVec3& linear, const zkVec3& angular);
};

// Zero-filled owned storage of the size; keeps a larger block.
void AFZeroMatrix(zkMatX& m, int rows, int columns);
void AFZeroVector(zkVecX& v, int size);

#endif
