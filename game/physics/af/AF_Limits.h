#ifndef GAME_PHYSICS_AF_AF_LIMITS_H
#define GAME_PHYSICS_AF_AF_LIMITS_H

// Joint limits: a direction fixed in body 1 must stay inside a circular
// cone or a four-sided pyramid around an axis fixed in the second frame
// (body 2, else the figure's master body, else the world). The owning joint
// calls Add every step; only a violated limit writes its one pushing row and
// joins the figure's frame constraints for that step.

#include "baselib/math/Matrix.h"
#include "game/physics/af/AF_Constraint.h"

// What both limits share: one row, never primary, always among the frame
// constraints; an anchor in the second frame that a world-fixed limit
// carries along when the figure moves, and the limited direction in body 1.
class zkAFConstraint_Limit : public zkAFConstraint {
public:
    void SetAnchor(const zkVec3& anchor) { limitAnchor = anchor; }
    void SetBody1Axis(const zkVec3& axis) { body1Axis = axis; }

    const zkVec3& GetAnchor() const { return limitAnchor; }
    const zkVec3& GetBody1Axis() const { return body1Axis; }
    float GetEpsilon() const { return epsilon; }

    void Translate(const zkVec3& translation) override;

protected:
    zkAFConstraint_Limit(constraintType_t limitType, const char* limitName);
    // The anchor in the world through the second frame; only drawn, the pushing row needs the directions alone.
    zkVec3 WorldAnchor() const;

    zkVec3 limitAnchor = vec3Zero;
    zkVec3 body1Axis = vec3Zero;
    float epsilon = 0.0f;  // kept in saves only
};

class zkAFConstraint_ConeLimit : public zkAFConstraint_Limit {
public:
    zkAFConstraint_ConeLimit();

    // Angles in degrees; anchor and axis in the second frame, body1Axis in body 1's.
    void Setup(zkAFBody* b1, zkAFBody* b2, const zkVec3& coneAnchor, const zkVec3& coneAxis, float coneAngle,
               const zkVec3& body1Axis);
    // True when violated: the row is written and the limit joins the frame constraints.
    bool Add(zkPhysics_AF* figure, float invTimeStep);

    const zkVec3& GetAxis() const { return coneAxis; }
    float GetCosAngle() const { return cosAngle; }

    void DebugDraw() override;
    void Rotate(const zkRotation& rotation) override;
    void Save(zkSaveGame* savefile) const override;
    void Restore(zkRestoreGame* savefile) override;

private:
    // The cone's axis in the world through the second frame.
    zkVec3 WorldAxis() const;

    zkVec3 coneAxis = vec3Zero;
    float cosAngle = 1.0f;
    float sinHalfAngle = 0.0f;
    float cosHalfAngle = 1.0f;
};

class zkAFConstraint_PyramidLimit : public zkAFConstraint_Limit {
public:
    zkAFConstraint_PyramidLimit();

    // Angles in degrees; anchor and axes in the second frame, body1Axis in body 1's (kept as given).
    void Setup(zkAFBody* b1, zkAFBody* b2, const zkVec3& pyramidAnchor, const zkVec3& pyramidAxis,
               const zkVec3& baseAxis, float angle1, float angle2, const zkVec3& body1Axis);
    bool Add(zkPhysics_AF* figure, float invTimeStep);

    const zkMat3& GetBasis() const { return pyramidBasis; }

    void DebugDraw() override;
    void Rotate(const zkRotation& rotation) override;
    void Save(zkSaveGame* savefile) const override;
    void Restore(zkRestoreGame* savefile) override;

private:
    // The three basis rows in the world through the second frame.
    zkMat3 WorldBasis() const;

    zkMat3 pyramidBasis = mat3Identity;
    float cosAngle[2] = {1.0f, 1.0f};
    float sinHalfAngle[2] = {0.0f, 0.0f};
    float cosHalfAngle[2] = {1.0f, 1.0f};
};

// The one limit a ball-and-socket or universal joint may carry: a cone or a
// pyramid, owned by the joint through this holder.
class zkAFJointLimit {
public:
    zkAFJointLimit() = default;
    ~zkAFJointLimit();
    zkAFJointLimit(const zkAFJointLimit&) = delete;
    zkAFJointLimit& operator=(const zkAFJointLimit&) = delete;

    // The cone, created for the joint's figure when there is none; a pyramid goes.
    zkAFConstraint_ConeLimit& MakeCone(const zkAFConstraint& joint);
    // The pyramid, created for the joint's figure when there is none; a cone goes.
    zkAFConstraint_PyramidLimit& MakePyramid(const zkAFConstraint& joint);
    void Clear();
    void SetAnchor(const zkVec3& anchor);
    void SetBody1Axis(const zkVec3& axis);
    // The cone's Add when there is a cone, else the pyramid's.
    void Add(zkPhysics_AF* figure, float invTimeStep);
    // The limit's drawing while af_showLimits is set.
    void DebugDraw();
    void Translate(const zkVec3& translation);
    void Rotate(const zkRotation& rotation);
    // A present flag and the record, for the cone and then the pyramid.
    void Save(zkSaveGame* savefile) const;
    // A true flag restores into the limit (created with the joint's figure and bodies); a false one deletes it.
    void Restore(zkRestoreGame* savefile, const zkAFConstraint& joint);

    zkAFConstraint_ConeLimit* coneLimit = nullptr;
    zkAFConstraint_PyramidLimit* pyramidLimit = nullptr;
};

// A present flag, then the limit's record when present.
void AFSaveOwned(zkSaveGame* savefile, const zkAFConstraint* owned);
// Reads a present flag: true restores into `owned` (created for `owner`'s
// figure and bodies when null), false deletes it.
template <class T>
void AFRestoreOwned(zkRestoreGame* savefile, T*& owned, const zkAFConstraint& owner);

#endif
