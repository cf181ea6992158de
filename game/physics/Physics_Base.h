#ifndef GAME_PHYSICS_PHYSICS_BASE_H
#define GAME_PHYSICS_PHYSICS_BASE_H

// The common base of the physics classes that keep contacts (actors,
// movers, rigid bodies, articulated figures). It answers every slot with
// the harmless default of an object that has no shape and does not move,
// and keeps the contact bookkeeping between objects: an object that finds a
// contact with an entity registers itself with that entity's physics, so
// that the entity can wake it when it moves away. Registrations are kept as
// entity handles rather than pointers, so an entity removed from the game
// simply drops out of the list on the next walk.

#include "baselib/containers/List.h"
#include "game/physics/Physics_Idle.h"

class zkRestoreGame;
class zkSaveGame;

class zkPhysics_Base : public zkPhysics_Idle {
    ZK_CLASS_PROTOTYPE(zkPhysics_Base)

public:
    static constexpr int LIST_GROWTH = 16;
    // Contacts AddGroundContacts looks for at most, and how far below.
    static constexpr int MAX_GROUND_CONTACTS = 10;
    static constexpr float GROUND_CONTACT_DEPTH = 0.25f;
    // How far beyond the world box an object still counts as inside.
    static constexpr float WORLD_ESCAPE_MARGIN = 128.0f;

    zkPhysics_Base();
    ~zkPhysics_Base() override;

    void SetSelf(zkEntity* e) override { self = e; }
    void SetClipModel(zkClipModel*, float, int = 0, bool = true) override {}
    zkClipModel* GetClipModel(int = 0) const override { return nullptr; }
    int GetNumClipModels() const override { return 0; }
    void SetContents(int, int = -1) override {}
    int GetContents(int = -1) const override { return 0; }
    void SetClipMask(int mask, int = -1) override { clipMask = mask; }
    int GetClipMask(int = -1) const override { return clipMask; }
    const zkBounds& GetBounds(int = -1) const override;
    const zkBounds& GetAbsBounds(int = -1) const override;
    bool Evaluate(int, int) override { return false; }
    bool IsPushable() const override { return true; }
    void SetOrigin(const zkVec3&, int = -1) override {}
    void SetAxis(const zkMat3&, int = -1) override {}
    void Translate(const zkVec3&, int = -1) override {}
    void Rotate(const zkRotation&, int = -1) override {}
    const zkVec3& GetOrigin(int = 0) const override { return vec3Zero; }
    const zkMat3& GetAxis(int = 0) const override { return mat3Identity; }
    // The normal is the gravity normalised; a zero gravity leaves a zero normal.
    void SetGravity(const zkVec3& newGravity) override;
    const zkVec3& GetGravity() const override { return gravityVector; }
    const zkVec3& GetGravityNormal() const override { return gravityNormal; }
    void ClipTranslation(traceResult_t& results, const zkVec3& translation,
                         const zkClipModel* model) const override;
    void ClipRotation(traceResult_t& results, const zkRotation& rotation, const zkClipModel* model) const override;
    int ClipContents(const zkClipModel*) const override { return 0; }
    void DisableClip() override {}
    void EnableClip() override {}
    void UnlinkClip() override {}
    void LinkClip() override {}
    int GetNumContacts() const override { return contacts.Num(); }
    // No range check: callers stay below GetNumContacts.
    const contactPoint_t& GetContact(int num) const override { return contacts[num]; }
    // Withdraws the owner from every entity it touched, then empties the list.
    void ClearContacts() override;
    void AddContactEntity(zkEntity* e) override;
    void RemoveContactEntity(zkEntity* e) override;
    bool HasGroundContacts() const override;
    bool IsGroundEntity(int entityNum) const override;
    bool IsGroundClipModel(int entityNum, int bodyId) const override;
    void SetMaster(zkEntity*, bool = true) override {}
    void WriteToSnapshot(zkBitMsgDelta&) const override {}
    void ReadFromSnapshot(zkBitMsgDelta&) override {}
    void ActivateContactEntities() override;

    // Appends up to MAX_GROUND_CONTACTS contacts found just below the model along gravity.
    void AddGroundContacts(const zkClipModel* clipModel);
    // Registers the owner with every other entity in the contact list.
    void AddContactEntitiesForContacts();
    // The normalised sum of the contact normals; zero without contacts.
    zkVec3 GetContactNormal() const;
    bool HasContacts() const { return contacts.Num() > 0; }
    // True when the object lies wholly more than WORLD_ESCAPE_MARGIN outside the world box on an axis.
    bool IsOutsideWorld() const;
    // Red arrow of the linear velocity, blue arc of the angular one.
    void DrawVelocity(int bodyId, float linearScale, float angularScale) const;

    zkEntity* GetSelf() const { return self; }
    int GetNumContactEntities() const { return contactEntities.Num(); }

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

protected:
    // Whether the contact's normal points against gravity.
    bool IsGroundContact(const contactPoint_t& contact) const;

    zkEntity* self = nullptr;
    int clipMask = 0;
    zkVec3 gravityVector;
    zkVec3 gravityNormal;
    zkList<contactPoint_t> contacts;
    zkList<int> contactEntities;  // entity handles: number in the low bits, spawn count above
};

#endif
