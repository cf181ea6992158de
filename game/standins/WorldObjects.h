#ifndef GAME_STANDINS_WORLDOBJECTS_H
#define GAME_STANDINS_WORLDOBJECTS_H

// Stand-ins for the world objects the developer commands reach, until their
// issues build them: the game's projectiles, animated entities,
// effects, vehicles, creatures and weapons. Each registers as an entity and
// keeps its spawn arguments; their behaviour is not built.

#include "baselib/math/Angles.h"
#include "game/specific/EntityFx.h"
#include "game/Moveable.h"
#include "game/Speaker.h"
#include "game/specific/FxInfo.h"
#include "game/Actor.h"
#include "game/Animated.h"
#include "game/ai/AI.h"
#include "game/specific/weapons/Projectile.h"
#include "game/specific/weapons/Weapon.h"

// The game's moveable: radius pushes read its "radiusPush" key.
class wqMoveable : public zkMoveable {
    ZK_CLASS_PROTOTYPE(wqMoveable)
};

// The crawling grenade: the projectile base lets it think while hidden or without a model.
class wqProjectileCrawlerGrenade : public wqProjectile {
    ZK_CLASS_PROTOTYPE(wqProjectileCrawlerGrenade)
};

// Spawns debris when activated; the pieces are not built, so activation is noted.
class wqDebrisSpawner : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqDebrisSpawner)

public:
    void Activate(zkEntity* activator) { activatedBy = activator; }
    // How long the debris lasts: the "duration" key.
    float GetDuration() const { return spawnArgs.GetFloat("duration", "0"); }

    zkEntity* activatedBy = nullptr;
};

// The game's animated prop; it adds nothing to the map's animated prop yet.
class wqAnimated : public zkAnimated {
    ZK_CLASS_PROTOTYPE(wqAnimated)
};

class zkAAS;
struct pathPrediction_t;

// Vehicles are not built: a vehicle refuses every pilot, keeps the one it is given and seats it at its origin.
class wqVehicle : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqVehicle)

public:
    virtual bool WillAcceptPilot(zkEntity* pilot) const;
    virtual void AcceptPilot(zkEntity* newPilot);
    virtual void EjectPilot();
    // Offered each impulse of its pilot first; none is taken until vehicles are built.
    virtual bool PerformImpulse(int impulse) { (void)impulse; return false; }
    virtual void GetPilotPosition(zkVec3& out) const;
    virtual void GetPilotAxis(zkMat3& out) const;
    zkEntity* GetPilot() const;

private:
    int pilot = 0;  // entity handle
};

// The rail shuttle is not built: it has no turret ("def_turret") to seat its pilot on.
class wqRailShuttle : public wqVehicle {
    ZK_CLASS_PROTOTYPE(wqRailShuttle)

public:
    virtual zkEntity* GetTurret() const { return nullptr; }
};

// The soul stripper's energy fire information is not built: switching keeps only the name.
class wqWeaponSoulStripper : public wqWeapon {
    ZK_CLASS_PROTOTYPE(wqWeaponSoulStripper)

public:
    void SwitchFireInfo(const char* fireInfo) { currentFireInfo = fireInfo; }

    zkStr currentFireInfo;
};

#endif
