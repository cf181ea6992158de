#ifndef GAME_PORTALSWITCHES_H
#define GAME_PORTALSWITCHES_H

// Entities that change how the world's areas connect: for the render
// world's portals (func portals, location and vacuum separators, the vacuum
// marker) and for the navigation areas creatures walk (portals and
// obstacles).

#include "game/entity/Entity.h"

// Blocking bits of a render portal.
enum portalBlockingBits_t : int {
    PORTAL_BLOCKVIEW = 1,      // closed by a func portal
    PORTAL_BLOCKLOCATION = 2,  // location names do not spread through it
    PORTAL_BLOCKAIR = 4,       // an air boundary
};

class zkFuncPortal : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkFuncPortal)

public:
    static constexpr float CONTACT_MARGIN = 32.0f;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    int GetPortal() const { return portal; }
    bool IsClosed() const { return state; }

private:
    void ApplyState() const;
    void Event_Activate(zkEntity* activator);

    int portal = 0;
    bool state = false;
};

class zkLocationSeparatorEntity : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkLocationSeparatorEntity)

public:
    void Spawn();
};

class zkVacuumSeparatorEntity : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkVacuumSeparatorEntity)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    int GetPortal() const { return portal; }

private:
    void Event_Activate(zkEntity* activator);

    int portal = 0;
};

class zkVacuumEntity : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkVacuumEntity)

public:
    void Spawn();
};

class zkFuncAASPortal : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkFuncAASPortal)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    bool IsClosed() const { return state; }

private:
    void Event_Activate(zkEntity* activator);

    bool state = false;
};

class zkFuncAASObstacle : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkFuncAASObstacle)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    bool IsObstacle() const { return state; }

private:
    void Event_Activate(zkEntity* activator);

    bool state = false;
};

#endif
