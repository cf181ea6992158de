#ifndef GAME_PHYSICS_AF_AF_SUSPENSION_H
#define GAME_PHYSICS_AF_AF_SUSPENSION_H

// A wheel suspension of a vehicle body: every step it sweeps the wheel's
// clip model down its travel from the mount and, when the wheel touches
// ground, adds a spring-loaded ground row, a sideways friction row bounded by
// the ground force and, with the motor on, a drive row.

#include "baselib/math/Matrix.h"
#include "framework/TraceResult.h"
#include "game/physics/af/AF_Constraint.h"

class zkClipModel;

class zkAFConstraint_Suspension : public zkAFConstraint {
public:
    zkAFConstraint_Suspension();

    // World mount origin and axis (row 2 up, row 1 sideways, row 0 driving) on the body.
    void Setup(const char* name, zkAFBody* body, const zkVec3& worldOrigin, const zkMat3& worldAxis,
               zkClipModel* clipModel);
    void SetSuspension(float up, float down, float stiffness, float damping, float friction);
    void SetSteerAngle(float degrees) { steerAngle = degrees; }
    void EnableMotor(bool enable) { motorEnabled = enable; }
    void SetMotorForce(float force) { motorForce = force; }
    void SetMotorVelocity(float velocity) { motorVelocity = velocity; }
    // The world position of the wheel the last step found.
    zkVec3 GetWheelOrigin() const;
    const traceResult_t& GetGroundTrace() const { return groundTrace; }

    void DebugDraw() override;
    void Evaluate(float invTimeStep) override;

private:
    // The mount orientation in the world, turned about its up direction by the steer angle.
    zkMat3 SteeredMount() const;
    void SetGroundRows(const zkVec3& start, const zkMat3& steered);
    void SetMotorRow(const zkMat3& steered);

    zkVec3 mountOrigin = vec3Zero;     // body 1's frame
    zkMat3 mountAxis = mat3Identity;   // relative to body 1
    float travelUp = 0.0f;
    float travelDown = 0.0f;
    float stiffness = 0.0f;
    float damping = 0.0f;
    float steerAngle = 0.0f;
    float friction = 2.0f;
    bool motorEnabled = false;
    float motorForce = 0.0f;
    float motorVelocity = 0.0f;
    zkClipModel* wheelModel = nullptr;  // not owned
    zkVec3 wheelOffset = vec3Zero;      // body 1's frame
    traceResult_t groundTrace{};
};

#endif
