#ifndef GAME_SPECIFIC_VEHICLES_DOCKEDGUN_H
#define GAME_SPECIFIC_VEHICLES_DOCKEDGUN_H

// A shuttle with a class of its own, so maps and scripts can tell a docked gun
// from a free shuttle. It adds nothing: its record names the shuttle's save
// and restore, so they run once, at the shuttle's level.

#include "game/specific/vehicles/Shuttle.h"

class wqDockedGun : public wqShuttle {
    ZK_CLASS_PROTOTYPE(wqDockedGun)

public:
    void Spawn() {}
};

#endif
