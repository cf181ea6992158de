#ifndef GAME_PHYSICS_AF_AF_HINGE_H
#define GAME_PHYSICS_AF_AF_HINGE_H

// The hinge: holds a point of body 1 on a point of the second frame and
// leaves only the rotation about the hinge axis free. A cone limit may bound
// it, or a steering sub-constraint turns it toward a commanded angle (the
// steered wheels of vehicles); a steered hinge applies no limit. Joint
// friction damps the turning.

#include "baselib/math/Matrix.h"
#include "game/physics/af/AF_Constraint.h"

class zkAFConstraint_ConeLimit;
class zkAFConstraint_HingeFriction;
class zkAFConstraint_HingeSteering;

class zkAFConstraint_Hinge : public zkAFConstraint {
public:
    zkAFConstraint_Hinge(const zkStr& name, zkAFBody* body1, zkAFBody* body2);
    ~zkAFConstraint_Hinge() override;

    void SetAnchor(const zkVec3& worldPosition);
    zkVec3 GetWorldAnchor() const;
    void SetAxis(const zkVec3& worldAxis);
    // World axes, angle in degrees.
    void SetLimit(const zkVec3& axis, float angle, const zkVec3& body1Axis);
    void SetNoLimit();
    // Degrees; a steered hinge loses its cone limit.
    void SetSteerAngle(float degrees);
    void SetSteerSpeed(float speed);
    // Degrees turned about the hinge axis since the hinge was made: against
    // body 2, or against the world orientation body 1 had then.
    float GetAngle() const;
    void SetFriction(float f) { friction = f; }
    float GetFriction() const { return friction; }
    const zkVec3& GetHingeAxis1() const { return hingeAxis1; }
    const zkVec3& GetHingeAxis2() const { return hingeAxis2; }
    const zkVec3& GetAnchor2() const { return anchor2; }
    const zkAFConstraint_ConeLimit* GetConeLimit() const { return coneLimit; }
    const zkAFConstraint_HingeSteering* GetSteering() const { return steering; }

    void DebugDraw() override;
    void Translate(const zkVec3& translation) override;
    void Rotate(const zkRotation& rotation) override;
    void GetCenter(zkVec3& center) override;
    void Save(zkSaveGame* savefile) const override;
    void Restore(zkRestoreGame* savefile) override;
    void Evaluate(float invTimeStep) override;
    void ApplyFriction(float invTimeStep) override;

private:
    void RestoreSteering(zkRestoreGame* savefile);
    void RestoreFriction(zkRestoreGame* savefile);

    zkVec3 anchor1 = vec3Zero;
    zkVec3 anchor2 = vec3Zero;
    zkVec3 hingeAxis1 = vec3Zero;  // body 1's frame
    zkVec3 hingeAxis2 = vec3Zero;  // second frame
    zkMat3 referenceAxis = mat3Identity;  // the zero of GetAngle
    float friction = 0.0f;
    zkAFConstraint_ConeLimit* coneLimit = nullptr;
    zkAFConstraint_HingeSteering* steering = nullptr;
    zkAFConstraint_HingeFriction* frictionConstraint = nullptr;
};

// One row that turns the hinge toward the commanded angle for one step.
class zkAFConstraint_HingeSteering : public zkAFConstraint {
public:
    zkAFConstraint_HingeSteering();

    void Setup(zkAFConstraint_Hinge* owner);
    void SetSteerAngle(float degrees) { steerAngle = degrees; }
    void SetSteerSpeed(float speed) { steerSpeed = speed; }
    float GetSteerAngle() const { return steerAngle; }
    float GetSteerSpeed() const { return steerSpeed; }
    // Writes the row and joins the figure's frame constraints; always true.
    bool Add(zkPhysics_AF* figure, float invTimeStep);

    void Save(zkSaveGame* savefile) const override;
    void Restore(zkRestoreGame* savefile) override;

private:
    zkAFConstraint_Hinge* hinge = nullptr;
    float steerAngle = 0.0f;
    float steerSpeed = 0.0f;  // largest change in degrees one step asks for; 0 = any
    float epsilon = 1e-7f;    // kept in saves only
};

class zkAFConstraint_HingeFriction : public zkAFConstraint {
public:
    zkAFConstraint_HingeFriction();

    void Setup(zkAFConstraint_Hinge* owner) { hinge = owner; }
    // One row about the hinge axis within the friction force; false (and not
    // added) when that force is exactly 0.
    bool Add(zkPhysics_AF* figure, float invTimeStep);

private:
    zkAFConstraint_Hinge* hinge = nullptr;
};

#endif
