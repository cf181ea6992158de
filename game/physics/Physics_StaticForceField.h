#ifndef GAME_PHYSICS_PHYSICS_STATICFORCEFIELD_H
#define GAME_PHYSICS_PHYSICS_STATICFORCEFIELD_H

// The physics of force fields: a static object that, unlike other static
// objects, keeps contacts. Each step it gathers what touches its clip model,
// registers its owner with those entities, and keeps the entities that
// registered with it so that it can wake them.

#include "baselib/containers/List.h"
#include "game/physics/Physics_Static.h"

class wqPhysics_StaticForceField : public zkPhysics_Static {
    ZK_CLASS_PROTOTYPE(wqPhysics_StaticForceField)

public:
    static constexpr int MAX_CONTACTS = 10;
    static constexpr float CONTACT_DEPTH = 0.25f;

    wqPhysics_StaticForceField();
    // The entities it registered with are not told.
    ~wqPhysics_StaticForceField() override = default;

    // The static evaluation, then the contacts; answers the static result.
    bool Evaluate(int timeStepMSec, int endTimeMSec) override;
    // True when anything touches the clip model; false without a clip model.
    bool EvaluateContacts() override;
    int GetNumContacts() const override { return contacts.Num(); }
    // No range check: callers stay below GetNumContacts.
    const contactPoint_t& GetContact(int num) const override { return contacts[num]; }
    void ClearContacts() override;
    void AddContactEntity(zkEntity* e) override;
    void RemoveContactEntity(zkEntity* e) override;
    void ActivateContactEntities() override;
    // Registers the owner with every other entity it touches.
    virtual void AddContactEntitiesForContacts();

    int GetNumContactEntities() const { return contactEntities.Num(); }

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

private:
    zkList<contactPoint_t> contacts;
    zkList<int> contactEntities;  // entity handles
};

#endif
