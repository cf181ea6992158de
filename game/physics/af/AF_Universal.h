#ifndef GAME_PHYSICS_AF_AF_UNIVERSAL_H
#define GAME_PHYSICS_AF_AF_UNIVERSAL_H

// The universal (cardan) joint: holds a point of body 1 on a point of the
// second frame and couples body 1's shaft to the second frame's shaft
// through a cross axis, so that the twist about the shafts is removed. A
// cone or pyramid limit may bound the first shaft; joint friction damps the
// bending.

#include "game/physics/af/AF_Constraint.h"
#include "game/physics/af/AF_Limits.h"

class zkAFConstraint_UniversalJointFriction;

class zkAFConstraint_UniversalJoint : public zkAFConstraint {
public:
    zkAFConstraint_UniversalJoint(const zkStr& name, zkAFBody* body1, zkAFBody* body2);
    ~zkAFConstraint_UniversalJoint() override;

    void SetAnchor(const zkVec3& worldPosition);
    zkVec3 GetWorldAnchor() const;
    // World directions of the two shafts; the cross axis follows from them.
    void SetShafts(const zkVec3& shaft1World, const zkVec3& shaft2World);
    // World axes, angles in degrees; the first shaft is the limited direction.
    void SetConeLimit(const zkVec3& coneAxis, float coneAngle);
    void SetPyramidLimit(const zkVec3& pyramidAxis, const zkVec3& baseAxis, float angle1, float angle2);
    void SetNoLimit() { limit.Clear(); }
    void SetFriction(float f) { friction = f; }
    float GetFriction() const { return friction; }
    const zkVec3& GetShaft1() const { return shaft1; }
    const zkVec3& GetShaft2() const { return shaft2; }
    const zkVec3& GetCardanAxis1() const { return cardanAxis1; }
    const zkVec3& GetCardanAxis2() const { return cardanAxis2; }
    const zkVec3& GetAnchor2() const { return anchor2; }
    const zkAFConstraint_ConeLimit* GetConeLimit() const { return limit.coneLimit; }
    const zkAFConstraint_PyramidLimit* GetPyramidLimit() const { return limit.pyramidLimit; }

    void DebugDraw() override;
    void Translate(const zkVec3& translation) override;
    void Rotate(const zkRotation& rotation) override;
    void GetCenter(zkVec3& center) override;
    void Save(zkSaveGame* savefile) const override;
    void Restore(zkRestoreGame* savefile) override;
    void Evaluate(float invTimeStep) override;
    void ApplyFriction(float invTimeStep) override;

private:
    // The second shaft, cross axis and anchor in the world through the second frame.
    void SecondFrameValues(zkVec3& a2, zkVec3& s2, zkVec3& d2) const;

    zkVec3 anchor1 = vec3Zero;
    zkVec3 anchor2 = vec3Zero;
    zkVec3 shaft1 = vec3Zero;       // body 1's frame
    zkVec3 shaft2 = vec3Zero;       // second frame
    zkVec3 cardanAxis1 = vec3Zero;  // body 1's frame
    zkVec3 cardanAxis2 = vec3Zero;  // second frame
    float friction = 0.0f;
    zkAFJointLimit limit;
    zkAFConstraint_UniversalJointFriction* frictionConstraint = nullptr;
};

class zkAFConstraint_UniversalJointFriction : public zkAFConstraint {
public:
    zkAFConstraint_UniversalJointFriction();

    void Setup(zkAFConstraint_UniversalJoint* owner) { joint = owner; }
    // Two rows across the first shaft within the friction force; false (and
    // not added) when that force is exactly 0.
    bool Add(zkPhysics_AF* figure, float invTimeStep);

private:
    zkAFConstraint_UniversalJoint* joint = nullptr;
};

#endif
