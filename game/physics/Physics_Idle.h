#ifndef GAME_PHYSICS_PHYSICS_IDLE_H
#define GAME_PHYSICS_PHYSICS_IDLE_H

// The answers of a physics object that does not move by itself, shared by
// the contact-keeping base and the static base: no mass, no time of its own,
// no impulses or forces, always at rest, no state to save for a trial move,
// no velocity, no contacts to evaluate, never pushed or blocked, no end time.
// Pushability, clip mask, contents, gravity and contacts are each base's own.
// It adds no state and no type of its own.

#include "game/physics/Physics.h"

class zkPhysics_Idle : public zkPhysics {
public:
    void SetMass(float, int = -1) override {}
    float GetMass(int = -1) const override { return 0.0f; }
    void UpdateTime(int) override {}
    int GetTime() const override { return 0; }
    void GetImpactInfo(int, const zkVec3&, impactInfo_t* info) const override { ClearImpactInfo(info); }
    void ApplyImpulse(int, const zkVec3&, const zkVec3&) override {}
    void AddForce(int, const zkVec3&, const zkVec3&) override {}
    void Activate() override {}
    void PutToRest() override {}
    bool IsAtRest() const override { return true; }
    int GetRestStartTime() const override { return 0; }
    void SaveState() override {}
    void RestoreState() override {}
    void SetLinearVelocity(const zkVec3&, int = 0) override {}
    void SetAngularVelocity(const zkVec3&, int = 0) override {}
    const zkVec3& GetLinearVelocity(int = 0) const override { return vec3Zero; }
    const zkVec3& GetAngularVelocity(int = 0) const override { return vec3Zero; }
    bool EvaluateContacts() override { return false; }
    void SetPushed(int) override {}
    const zkVec3& GetPushedLinearVelocity(int = 0) const override { return vec3Zero; }
    const zkVec3& GetPushedAngularVelocity(int = 0) const override { return vec3Zero; }
    const traceResult_t* GetBlockingInfo() const override { return nullptr; }
    zkEntity* GetBlockingEntity() const override { return nullptr; }
    int GetLinearEndTime() const override { return 0; }
    int GetAngularEndTime() const override { return 0; }

protected:
    zkPhysics_Idle() = default;
};

#endif
