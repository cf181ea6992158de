#ifndef GAME_MOVEABLEITEM_H
#define GAME_MOVEABLEITEM_H

// An item with a rigid body: it falls, bounces and can be pushed, carries
// its own pickup box, may trail smoke while it moves, and disappears when
// gibbed, killed or caught in a mover's way. The two helpers spawn dropped
// items: one item at a place, or every item an entity's keys list at its
// joints.

#include "game/specific/items/GameItem.h"
#include "game/physics/Physics_RigidBody.h"
#include "renderer/material/ContentsFlags.h"

class zkDecl;

extern const zkEventDef EV_Gib;

class zkMoveableItem : public wqItem {
    ZK_CLASS_PROTOTYPE(zkMoveableItem)

public:
    // A dropped item never stays for ever.
    static constexpr int DROPPED_REMOVE_DELAY_MS = 300000;

    zkMoveableItem() = default;
    ~zkMoveableItem() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    bool Pickup(zkPlayer* player) override;
    void Think() override;
    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;
    void BlockedByMover(zkEntity* mover) override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;

    void Event_DropToFloor() {}
    void Event_Gib(const char* damageDefName);

    static zkEntity* SpawnDroppedItem(const char* className, const zkVec3& origin, const zkMat3& axis,
                                      const zkVec3& velocity, int activateDelay, int removeDelay);
    static void DropItemsFromEntity(zkEntity* ent, const char* type, zkList<zkEntity*>* list);

    const zkPhysics_RigidBody& GetRigidBody() const { return physics; }
    const zkClipModel* GetPickupTrigger() const { return pickupTrigger; }
    const zkDecl* GetSmokeTrail() const { return smokeTrail; }
    int GetSmokeTime() const { return smokeTime; }

private:
    void CreatePickupTrigger();
    void CreateBody();
    void EmitSmokeTrail();

    zkPhysics_RigidBody physics;
    zkClipModel* pickupTrigger = nullptr;
    const zkDecl* smokeTrail = nullptr;
    int smokeTime = 0;
};

#endif
