#ifndef GAME_PHYSICS_AF_AF_BALLANDSOCKET_H
#define GAME_PHYSICS_AF_AF_BALLANDSOCKET_H

// The ball-and-socket joint: holds a point of body 1 on a point of the
// second frame (body 2, else the figure's master body, else the world),
// removing the three translational degrees of freedom. A cone or pyramid
// limit may bound the turning; joint friction damps it through a friction
// sub-constraint or an impulse.

#include "game/physics/af/AF_Constraint.h"
#include "game/physics/af/AF_Limits.h"

class zkAFConstraint_BallAndSocketJointFriction;

class zkAFConstraint_BallAndSocketJoint : public zkAFConstraint {
public:
    zkAFConstraint_BallAndSocketJoint(const zkStr& name, zkAFBody* body1, zkAFBody* body2);
    ~zkAFConstraint_BallAndSocketJoint() override;

    void SetAnchor(const zkVec3& worldPosition);
    zkVec3 GetWorldAnchor() const;
    // World axes and angles in degrees; one limit at a time.
    void SetConeLimit(const zkVec3& coneAxis, float coneAngle, const zkVec3& body1Axis);
    void SetPyramidLimit(const zkVec3& pyramidAxis, const zkVec3& baseAxis, float angle1, float angle2,
                         const zkVec3& body1Axis);
    void SetNoLimit() { limit.Clear(); }
    const zkAFConstraint_ConeLimit* GetConeLimit() const { return limit.coneLimit; }
    const zkAFConstraint_PyramidLimit* GetPyramidLimit() const { return limit.pyramidLimit; }
    void SetFriction(float f) { friction = f; }
    float GetFriction() const { return friction; }
    const zkVec3& GetAnchor1() const { return anchor1; }
    const zkVec3& GetAnchor2() const { return anchor2; }

    void DebugDraw() override;
    void Translate(const zkVec3& translation) override;
    void Rotate(const zkRotation& rotation) override;
    void GetCenter(zkVec3& center) override;
    void Save(zkSaveGame* savefile) const override;
    void Restore(zkRestoreGame* savefile) override;
    void Evaluate(float invTimeStep) override;
    void ApplyFriction(float invTimeStep) override;

private:
    zkVec3 anchor1 = vec3Zero;  // body 1's frame
    zkVec3 anchor2 = vec3Zero;  // second frame: body 2's, or the world
    float friction = 0.0f;
    zkAFJointLimit limit;
    zkAFConstraint_BallAndSocketJointFriction* frictionConstraint = nullptr;
};

class zkAFConstraint_BallAndSocketJointFriction : public zkAFConstraint {
public:
    zkAFConstraint_BallAndSocketJointFriction();

    void Setup(zkAFConstraint_BallAndSocketJoint* owner) { joint = owner; }
    // Rows that hold the relative turning within the friction force; false
    // (and not added) when that force is exactly 0.
    bool Add(zkPhysics_AF* figure, float invTimeStep);

private:
    zkAFConstraint_BallAndSocketJoint* joint = nullptr;
};

#endif
