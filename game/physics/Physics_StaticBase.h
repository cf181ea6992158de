#ifndef GAME_PHYSICS_PHYSICS_STATICBASE_H
#define GAME_PHYSICS_PHYSICS_STATICBASE_H

// What the physics of things that never move by themselves answer alike,
// whether they have one piece or several: no mass, no velocity, no forces,
// no contacts, always at rest, never pushed, and the fixed world gravity.
// It adds no state to save and no type of its own: the classes built on it
// name zkPhysics as their parent.

#include "game/physics/Physics.h"

// (0, 0, -g_gravity) as read on the first call in the run.
const zkVec3& StaticGravity();

class zkPhysics_StaticBase : public zkPhysics {
public:
    void SetSelf(zkEntity* e) override { self = e; }
    void SetMass(float, int = -1) override {}
    float GetMass(int = -1) const override { return 0.0f; }
    void SetClipMask(int, int = -1) override {}
    int GetClipMask(int = -1) const override { return 0; }
    void UpdateTime(int) override {}
    int GetTime() const override { return 0; }
    void GetImpactInfo(int, const zkVec3&, impactInfo_t* info) const override { ClearImpactInfo(info); }
    void ApplyImpulse(int, const zkVec3&, const zkVec3&) override {}
    void AddForce(int, const zkVec3&, const zkVec3&) override {}
    void Activate() override {}
    void PutToRest() override {}
    bool IsAtRest() const override { return true; }
    int GetRestStartTime() const override { return 0; }
    bool IsPushable() const override { return false; }
    void SaveState() override {}
    void RestoreState() override {}
    void SetLinearVelocity(const zkVec3&, int = 0) override {}
    void SetAngularVelocity(const zkVec3&, int = 0) override {}
    const zkVec3& GetLinearVelocity(int = 0) const override { return vec3Zero; }
    const zkVec3& GetAngularVelocity(int = 0) const override { return vec3Zero; }
    void SetGravity(const zkVec3&) override {}
    const zkVec3& GetGravity() const override { return StaticGravity(); }
    // Straight down, whatever the gravity cvar says.
    const zkVec3& GetGravityNormal() const override;
    bool EvaluateContacts() override { return false; }
    int GetNumContacts() const override { return 0; }
    // An empty contact at any index.
    const contactPoint_t& GetContact(int num) const override;
    void ClearContacts() override {}
    void AddContactEntity(zkEntity*) override {}
    void RemoveContactEntity(zkEntity*) override {}
    bool HasGroundContacts() const override { return false; }
    bool IsGroundEntity(int) const override { return false; }
    bool IsGroundClipModel(int, int) const override { return false; }
    void SetPushed(int) override {}
    const zkVec3& GetPushedLinearVelocity(int = 0) const override { return vec3Zero; }
    const zkVec3& GetPushedAngularVelocity(int = 0) const override { return vec3Zero; }
    const traceResult_t* GetBlockingInfo() const override { return nullptr; }
    zkEntity* GetBlockingEntity() const override { return nullptr; }
    int GetLinearEndTime() const override { return 0; }
    int GetAngularEndTime() const override { return 0; }

    zkEntity* GetSelf() const { return self; }
    bool HasMaster() const { return hasMaster; }
    bool IsOrientated() const { return isOrientated; }

protected:
    zkPhysics_StaticBase() = default;

    zkEntity* self = nullptr;
    bool hasMaster = false;
    bool isOrientated = false;
};

#endif
