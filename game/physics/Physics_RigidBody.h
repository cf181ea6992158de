#ifndef GAME_PHYSICS_PHYSICS_RIGIDBODY_H
#define GAME_PHYSICS_PHYSICS_RIGIDBODY_H

// The physics of one free rigid body (moveables, items, projectiles,
// debris): a mass point at the centre of mass carrying linear and angular
// momentum, integrated by an explicit Euler step and swept through the clip
// world; its placement is that of its one clip model. A bound body follows
// its master and pushes what it meets instead of simulating.
//
// The orientation is integrated transposed (columns as rows), with the
// position at the centre of mass, and re-orthonormalised every step; the
// inverse inertia is kept scaled by 1/6, which damps the spin response of
// the plain Euler step enough to keep stacked boxes quiet.

#include "baselib/extras/ODE.h"
#include "baselib/math/Vector.h"
#include "game/physics/Physics_Base.h"

class zkDict;

// The integrated part: 18 floats, stepped as one flat array.
struct rbMotionState_t {
    zkVec3 position;         // 12: origin of the clip model
    zkMat3 orientation;      // 36: axes of the clip model
    zkVec3 linearMomentum;   // 12: mass times the velocity of the centre of mass
    zkVec3 angularMomentum;  // 12: about the centre of mass
};
static_assert(sizeof(rbMotionState_t) == 18 * sizeof(float));

struct rbState_t {
    int atRest;              // ms at which it came to rest; -1 while moving
    float lastTimeStep;      // s
    zkVec3 localOrigin;      // relative to the master; the position without one
    zkMat3 localAxis;
    zkVec6 pushVelocity;     // linear then angular, given by pushers this step
    zkVec3 externalForce;    // for the next step
    zkVec3 externalTorque;
    rbMotionState_t i;
};

class zkPhysics_RigidBody : public zkPhysics_Base {
    ZK_CLASS_PROTOTYPE(zkPhysics_RigidBody)

public:
    static constexpr int MOTION_STATE_FLOATS = 18;
    static constexpr int MAX_CONTACTS = 10;
    static constexpr float STOP_SPEED = 10.0f;
    static constexpr float INVERSE_INERTIA_SCALE = 0.16666667f;

    zkPhysics_RigidBody();
    ~zkPhysics_RigidBody() override;
    zkPhysics_RigidBody(const zkPhysics_RigidBody&) = delete;
    zkPhysics_RigidBody& operator=(const zkPhysics_RigidBody&) = delete;

    void SetClipModel(zkClipModel* model, float density, int bodyId = 0, bool freeOld = true) override;
    zkClipModel* GetClipModel(int = 0) const override { return clipModel; }
    int GetNumClipModels() const override { return 1; }
    void SetMass(float newMass, int bodyId = -1) override;
    float GetMass(int = -1) const override { return mass; }
    void SetContents(int contents, int bodyId = -1) override;
    int GetContents(int bodyId = -1) const override;
    const zkBounds& GetBounds(int bodyId = -1) const override;
    const zkBounds& GetAbsBounds(int bodyId = -1) const override;
    bool Evaluate(int timeStepMSec, int endTimeMSec) override;
    int GetTime() const override;
    void GetImpactInfo(int bodyId, const zkVec3& point, impactInfo_t* info) const override;
    void ApplyImpulse(int bodyId, const zkVec3& point, const zkVec3& impulse) override;
    void AddForce(int bodyId, const zkVec3& point, const zkVec3& force) override;
    void Activate() override;
    void PutToRest() override;
    bool IsAtRest() const override { return current.atRest >= 0; }
    int GetRestStartTime() const override { return current.atRest; }
    bool IsPushable() const override { return !noImpact && !hasMaster; }
    void SaveState() override { saved = current; }
    void RestoreState() override;
    void SetOrigin(const zkVec3& newOrigin, int bodyId = -1) override;
    void SetAxis(const zkMat3& newAxis, int bodyId = -1) override;
    void Translate(const zkVec3& translation, int bodyId = -1) override;
    void Rotate(const zkRotation& rotation, int bodyId = -1) override;
    const zkVec3& GetOrigin(int = 0) const override { return current.i.position; }
    const zkMat3& GetAxis(int = 0) const override { return current.i.orientation; }
    void SetLinearVelocity(const zkVec3& velocity, int bodyId = 0) override;
    void SetAngularVelocity(const zkVec3& velocity, int bodyId = 0) override;
    const zkVec3& GetLinearVelocity(int bodyId = 0) const override;
    const zkVec3& GetAngularVelocity(int bodyId = 0) const override;
    void ClipTranslation(traceResult_t& results, const zkVec3& translation,
                         const zkClipModel* model) const override;
    void ClipRotation(traceResult_t& results, const zkRotation& rotation, const zkClipModel* model) const override;
    int ClipContents(const zkClipModel* model) const override;
    void DisableClip() override;
    void EnableClip() override;
    void UnlinkClip() override;
    void LinkClip() override;
    bool EvaluateContacts() override;
    void SetMaster(zkEntity* master, bool orientated = true) override;
    void SetPushed(int deltaTime) override;
    const zkVec3& GetPushedLinearVelocity(int = 0) const override { return current.pushVelocity.SubVec3(0); }
    const zkVec3& GetPushedAngularVelocity(int = 0) const override { return current.pushVelocity.SubVec3(1); }
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;

    // Integrates current over the time into next; returns next's rest time.
    virtual int Integrate(float deltaTime, rbState_t& next);                                       // 69
    // Sweeps from current to next; on a hit next is moved to the hit.
    virtual bool CheckForCollisions(float deltaTime, rbState_t& next, traceResult_t& collision);  // 70

    // Stored only when all three lie in 0..1.
    void SetFriction(float linear, float angular, float contact);
    // Stored only within 0..1.
    void SetBouncyness(float value);
    // Friction and bounce from the "linear_friction", "angular_friction",
    // "contact_friction" and "bounce" keys; no contact friction turns contacts off.
    void SetSurfaceFromKeys(const zkDict& args);
    void DropToFloor() { dropToFloor = testSolid = true; }
    void DisableImpact() { noImpact = true; }
    void EnableImpact() { noImpact = false; }
    void DisableContacts() { noContact = true; }

    const rbState_t& GetState() const { return current; }
    const rbState_t& GetSavedState() const { return saved; }
    const zkMat3& GetInertiaTensor() const { return inertiaTensor; }
    const zkMat3& GetInverseInertiaTensor() const { return inverseInertiaTensor; }
    const zkVec3& GetCenterOfMass() const { return centerOfMass; }
    float GetLinearFriction() const { return linearFriction; }
    float GetAngularFriction() const { return angularFriction; }
    float GetContactFriction() const { return contactFriction; }
    float GetBouncyness() const { return bouncyness; }
    bool HasMaster() const { return hasMaster; }
    bool IsDroppingToFloor() const { return dropToFloor; }

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    // The derivative function of the integrator, over a transposed orientation.
    static void ComputeDerivatives(float t, const void* clientData, const float* state, float* derivatives);

protected:
    bool ResolveCollision(const traceResult_t& collision, zkVec3& impulse);
    void ApplyContactFriction();
    bool CanComeToRest() const;
    void DropToFloorAndRest();
    void DrawDebug() const;
    // Replaces the integrator (the simpler bodies use their own derivatives).
    void SetDerivatives(zkODEDerivativeFn derivatives);
    zkVec3 WorldCenterOfMass() const;
    zkMat3 WorldInverseInertia() const;
    zkVec3 VelocityAt(const zkVec3& r, const zkMat3& worldInverseInertia) const;
    void Relink();
    // At rest now: stamped, still, and the owner's physics think flag taken away.
    void Rest();
    // Step of a body that follows its master.
    bool FollowMaster(float timeStep);
    // The warnings name the owner and its class.
    const char* OwnerName() const;
    const char* OwnerClass() const;

    rbState_t current;
    rbState_t saved;
    float linearFriction = 0.6f;
    float angularFriction = 0.6f;
    float contactFriction = 0.0f;
    float bouncyness = 0.6f;
    zkClipModel* clipModel = nullptr;  // owned
    float mass = 1.0f;
    float inverseMass = 1.0f;
    zkVec3 centerOfMass = vec3Zero;
    zkMat3 inertiaTensor = mat3Identity;
    zkMat3 inverseInertiaTensor = mat3Identity;
    zkODE* integrator = nullptr;       // owned
    bool dropToFloor = false;
    bool testSolid = false;
    bool noImpact = false;
    bool noContact = false;
    bool hasMaster = false;
    bool isOrientated = false;

private:
    mutable zkVec3 sharedVelocity = vec3Zero;  // what the velocity getters return
};

#endif
