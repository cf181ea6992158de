#ifndef GAME_AFVEHICLE_H
#define GAME_AFVEHICLE_H

// Drivable vehicles built on articulated figures. A player climbs in with
// Use and drives by his user command: forward move becomes the wheel motors'
// velocity and force, right move the steering angle; after the physics step
// the wheel and steering-wheel joints are turned to match the bodies.
//
// The vehicles write only the figure entity's save record. Everything the
// spawn looked up (joints, wheel bodies, hinges) is looked up again at
// restore, with no driver, so a restored vehicle never thinks through
// unset members; the simple vehicle's suspensions are re-added to the
// figure while it is restored.

#include "baselib/math/Math.h"
#include "game/actors/AFEntity.h"

class zkAFConstraint_Hinge;
class zkAFConstraint_Suspension;
class zkDecl;
class zkPlayer;

class zkAFEntity_Vehicle : public zkAFEntity_Base {
    ZK_CLASS_PROTOTYPE(zkAFEntity_Vehicle)

public:
    static constexpr float STEER_DEGREES_PER_MOVE = 0.234375f;  // 30 degrees over a full move of 128
    static constexpr float MOVE_SCALE = 0.0078125f;             // 1 / 128
    static constexpr float HINGE_STEER_SPEED = 3.0f;
    static constexpr int DUST_FRAME_INTERVAL = 8;
    static constexpr int DUST_CONTACTS_PER_WHEEL = 2;

    ~zkAFEntity_Vehicle() override;

    void Spawn();
    void Restore(zkRestoreGame* savefile);

    // Climb in (no driver yet), climb out (the driver again); another player is ignored.
    void Use(zkPlayer* player);
    // A player restored bound to the vehicle drives it again; a vehicle that has a driver keeps him.
    void TakeBackDriver(zkPlayer* player);
    // Moves the steering angle toward the driver's right move by at most steerSpeed.
    float GetSteerAngle();

    // The driving player, null when the seat is empty or its player has gone.
    zkPlayer* GetDriver() const;
    float CurrentSteerAngle() const { return steerAngle; }
    const zkDecl* GetDustParticle() const { return dustParticle; }

protected:
    // The motor velocity, motor force and steering angle of this think: all 0 without a driver.
    void ReadDriverInput(float& velocity, float& force, float& steer);
    // Turns a wheel joint by the wheel's accumulated angle; a zero radius leaves the wheel still.
    bool AdvanceWheelAngle(float& wheelAngle, float surfaceSpeed) const;
    // The shared tail of every vehicle think: animation, visuals and combat model.
    void FinishThink();
    float SpawnWheelRadius() const { return spawnArgs.GetFloat("wheelRadius", "20"); }

    // The driver's entity handle (0 for none): a player removed while driving leaves no pointer behind.
    int driver = 0;
    int eyesJoint = -1;
    int steeringWheelJoint = -1;
    float wheelRadius = 0.0f;
    float steerAngle = 0.0f;
    float steerSpeed = 0.0f;
    const zkDecl* dustParticle = nullptr;

private:
    void ReadVehicleKeys();
};

// Four or six wheel bodies on hinges; which wheels drive and steer is the subclass's layout.
struct vehicleWheelLayout_t {
    const char* className;
    int numWheels;
    const char* const* wheelKeys;     // body key, joint key per wheel
    int numHinges;
    const char* const* hingeKeys;
    const float* hingeSteerSigns;     // per hinge: +1 follows the steering, -1 mirrors it
    const bool* drivenWheels;         // per wheel
    const bool* leftWheels;           // per wheel: slowed when steering left
    const bool* rightWheels;          // per wheel: slowed when steering right
};

class zkAFEntity_WheeledVehicle : public zkAFEntity_Vehicle {
public:
    static constexpr int MAX_WHEELS = 6;
    static constexpr int MAX_HINGES = 4;

    zkAFBody* GetWheelBody(int i) const { return wheelBodies[i]; }
    zkAFConstraint_Hinge* GetSteeringHinge(int i) const { return steeringHinges[i]; }
    int GetWheelJoint(int i) const { return wheelJoints[i]; }
    float GetWheelAngle(int i) const { return wheelAngles[i]; }

protected:
    void LookUpWheels(const vehicleWheelLayout_t& layout);
    void ThinkWheels(const vehicleWheelLayout_t& layout);

private:
    void DriveWheels(const vehicleWheelLayout_t& layout, float velocity, float force, float steer);
    void TurnSteeringWheel(float steer);
    void SpinWheelJoints(const vehicleWheelLayout_t& layout, float velocity, float force);
    void EmitDust(const vehicleWheelLayout_t& layout, float force);

    zkAFBody* wheelBodies[MAX_WHEELS] = {};
    zkAFConstraint_Hinge* steeringHinges[MAX_HINGES] = {};
    int wheelJoints[MAX_WHEELS] = {-1, -1, -1, -1, -1, -1};
    float wheelAngles[MAX_WHEELS] = {};
};

class zkAFEntity_VehicleFourWheels : public zkAFEntity_WheeledVehicle {
    ZK_CLASS_PROTOTYPE(zkAFEntity_VehicleFourWheels)

public:
    static const vehicleWheelLayout_t LAYOUT;

    void Spawn();
    void Restore(zkRestoreGame* savefile);
    void Think() override;
};

class zkAFEntity_VehicleSixWheels : public zkAFEntity_WheeledVehicle {
    ZK_CLASS_PROTOTYPE(zkAFEntity_VehicleSixWheels)

public:
    static const vehicleWheelLayout_t LAYOUT;

    void Spawn();
    void Restore(zkRestoreGame* savefile);
    void Think() override;
};

// One body hanging on four spring suspensions that roll one shared wheel clip model.
class zkAFEntity_VehicleSimple : public zkAFEntity_Vehicle {
    ZK_CLASS_PROTOTYPE(zkAFEntity_VehicleSimple)

public:
    static constexpr int NUM_WHEELS = 4;
    static constexpr float WHEEL_MODEL_HALF_SIZE = 2.0f;

    zkAFEntity_VehicleSimple();
    ~zkAFEntity_VehicleSimple() override;

    void Spawn();
    void Think() override;

    zkAFConstraint_Suspension* GetSuspension(int i) const { return suspensions[i]; }
    int GetWheelJoint(int i) const { return wheelJoints[i]; }
    float GetWheelAngle(int i) const { return wheelAngles[i]; }

private:
    // Builds the wheel clip model and adds a suspension at each wheel joint to the figure.
    void AddSuspensions();
    void SetSuspensionSettings(zkAFConstraint_Suspension* suspension) const;
    void PlaceWheelJoint(int i, float steer);

    zkClipModel* wheelClipModel = nullptr;
    zkAFConstraint_Suspension* suspensions[NUM_WHEELS] = {};
    int wheelJoints[NUM_WHEELS] = {-1, -1, -1, -1};
    float wheelAngles[NUM_WHEELS] = {};
};

#endif
