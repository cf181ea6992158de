#ifndef GAME_SPECIFIC_RAILS_RAILRIDE_H
#define GAME_SPECIFIC_RAILS_RAILRIDE_H

// An animated ride that carries one rider on a joint of its model: a bind
// controller spawned with the ride rides on the "railbone" joint, and
// entities marked "RailAttachable" are handed to it when they activate the
// ride or a script attaches them. A ride made damageable with "dropOnPain"
// lets go of its rider whenever it feels pain.

#include "game/specific/props/AnimatedProp.h"

class wqBindController;

class wqRailRide : public wqAnimated {
    ZK_CLASS_PROTOTYPE(wqRailRide)

public:
    ~wqRailRide() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    bool Pain(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;
    void Event_Activate(zkEntity* activator) override;

    // Hands a "RailAttachable" entity to the controller: mode 0 carries it as a rider, any other mode holds it by force.
    void Event_BindAttach(zkEntity* ent, int mode);
    void Event_BindDrop();

    wqBindController* GetBindController() const { return bindController; }

private:
    static bool IsRailAttachable(const zkEntity* ent);
    // Puts the controller on the ride's joint and binds it there.
    void PlaceControllerOnJoint(const char* jointName);

    wqBindController* bindController = nullptr;  // owned
};

#endif
