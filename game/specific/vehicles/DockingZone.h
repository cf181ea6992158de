#ifndef GAME_SPECIFIC_VEHICLES_DOCKINGZONE_H
#define GAME_SPECIFIC_VEHICLES_DOCKINGZONE_H

// The volume in front of a dock. It takes what its dock calls dockable and
// the actors that could pilot a shuttle, and reports each of them to the dock
// as it comes, on every update while it stays, and as it goes. The dock
// spawns it, binds it to itself and names itself; a zone whose dock is gone
// forwards nothing.

#include "game/specific/zones/Zone.h"

class wqDock;

class wqDockingZone : public wqZone {
    ZK_CLASS_PROTOTYPE(wqDockingZone)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void EntityEntered(zkEntity* entity) override;
    void EntityLeft(zkEntity* entity) override;
    void EntityInside(zkEntity* entity) override;
    bool AcceptsEntity(zkEntity* entity) override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;

    void SetDock(zkEntity* newDock);
    // The dock while it lives, else null.
    wqDock* GetDock() const;
    int GetDockHandle() const { return dock; }

private:
    int dock = 0;
};

#endif
