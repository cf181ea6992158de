#ifndef GAME_PERIODICMOVERS_H
#define GAME_PERIODICMOVERS_H

// Movers that run a fixed pattern by themselves: a rotater spins about one
// axis, a bobber moves back and forth along one, a pendulum swings about its
// roll axis and a riser climbs once per activation. Each pattern is
// programmed once into the parametric physics as a function of game time,
// so a mover that slept while dormant resumes where the pattern says.

#include "game/entity/Entity.h"
#include "game/physics/Physics_Parametric.h"

class zkMover_Periodic : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkMover_Periodic)

public:
    zkMover_Periodic();

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    // Still while dormant; otherwise the pattern runs and the model follows.
    void Think() override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;

    float GetDamage() const { return damage; }
    const zkPhysics_Parametric& GetParametricPhysics() const { return physicsObj; }

protected:
    // Owner, a copy of the current clip model, placement, clip mask and the pusher flag.
    void SetUpPhysics(bool pusher);

    float damage = 0.0f;
    zkPhysics_Parametric physicsObj;

private:
    void Event_TeamBlocked(zkEntity* blockedPart, zkEntity* blockingEntity);
    void Event_PartBlocked(zkEntity* blockingEntity);
};

class zkRotater : public zkMover_Periodic {
    ZK_CLASS_PROTOTYPE(zkRotater)

public:
    zkRotater();

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    zkEntity* GetActivator() const;

private:
    // Toggles the spin: from standing still to "speed" degrees a second about the chosen axis, and back.
    void Event_Activate(zkEntity* activator);

    int activatorHandle = 0;
};

class zkBobber : public zkMover_Periodic {
    ZK_CLASS_PROTOTYPE(zkBobber)

public:
    void Spawn();
};

class zkPendulum : public zkMover_Periodic {
    ZK_CLASS_PROTOTYPE(zkPendulum)

public:
    void Spawn();
};

class zkRiser : public zkMover_Periodic {
    ZK_CLASS_PROTOTYPE(zkRiser)

public:
    void Spawn();

private:
    void Event_Activate(zkEntity* activator);
};

#endif
