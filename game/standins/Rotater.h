#ifndef GAME_STANDINS_ROTATER_H
#define GAME_STANDINS_ROTATER_H

// Stand-in for the periodic movers until the world-entity issue builds them: only the rotater's spin and "activate".

#include "game/Entity.h"
#include "game/physics/Physics_Parametric.h"

class zkRotater : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkRotater)

public:
    // Takes over the entity's clip model in a parametric physics standing still; "start_on" starts the spin.
    void Spawn();
    // Runs the spin and presents the model while awake.
    void Think() override;
    // The spin lives in the physics object: saving it keeps a restored rotater turning from where it was.
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

private:
    // Toggles the spin: from standing still to "speed" degrees a second about the chosen axis, and back.
    void Event_Activate(zkEntity* activator);
    void SetSpin(const zkAngles& speed);

    zkPhysics_Parametric physicsObj;
};

#endif
