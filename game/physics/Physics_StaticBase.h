#ifndef GAME_PHYSICS_PHYSICS_STATICBASE_H
#define GAME_PHYSICS_PHYSICS_STATICBASE_H

// What the physics of things that never move by themselves answer alike,
// whether they have one piece or several: besides the idle answers (no mass,
// no velocity, no forces, always at rest), no clip mask, not pushable, no
// contacts, and the fixed world gravity. It adds no state to save and no
// type of its own: the classes built on it name zkPhysics as their parent.

#include "game/physics/Physics_Idle.h"

// (0, 0, -g_gravity) as read on the first call in the run.
const zkVec3& StaticGravity();

class zkPhysics_StaticBase : public zkPhysics_Idle {
public:
    void SetSelf(zkEntity* e) override { self = e; }
    void SetClipMask(int, int = -1) override {}
    int GetClipMask(int = -1) const override { return 0; }
    bool IsPushable() const override { return false; }
    void SetGravity(const zkVec3&) override {}
    const zkVec3& GetGravity() const override { return StaticGravity(); }
    // Straight down, whatever the gravity cvar says.
    const zkVec3& GetGravityNormal() const override;
    int GetNumContacts() const override { return 0; }
    // An empty contact at any index.
    const contactPoint_t& GetContact(int num) const override;
    void ClearContacts() override {}
    void AddContactEntity(zkEntity*) override {}
    void RemoveContactEntity(zkEntity*) override {}
    bool HasGroundContacts() const override { return false; }
    bool IsGroundEntity(int) const override { return false; }
    bool IsGroundClipModel(int, int) const override { return false; }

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
