#ifndef GAME_STANDINS_WORLDOBJECTS_H
#define GAME_STANDINS_WORLDOBJECTS_H

// Stand-ins for the world objects the developer commands reach, until their
// issues build them: moveables (no rigid-body physics: at rest unless told
// otherwise), projectiles, particle emitters, speakers, animated entities,
// effects, vehicles, creatures and weapons. Each registers as an entity and
// keeps its spawn arguments; their behaviour is not built.

#include "game/standins/Entity.h"

class zkMoveable : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkMoveable)
};

class zkProjectile : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkProjectile)
};

class zkFuncEmitter : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkFuncEmitter)
};

class zkSound : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkSound)
};

class wqSound : public zkSound {
    ZK_CLASS_PROTOTYPE(wqSound)
};

class wqAnimatedEntity : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqAnimatedEntity)
};

class wqEntityFx : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqEntityFx)
};

class wqVehicle : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqVehicle)
};

// Creatures: no thinking, no senses.
class zkAI : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkAI)

public:
    bool IsDormant() const { return (fl & FL_DORMANT) != 0; }
    // Lists every creature; creatures have no state or move type until they are built.
    static void List_f(const zkCmdArgs& args);

    zkEntity* reaction = nullptr;    // the reaction an inspector is told to use
};

class wqMonsterAI : public zkAI {
    ZK_CLASS_PROTOTYPE(wqMonsterAI)

public:
    // The creature's debug report; only its name and class until creatures are built.
    void PrintDebugInfo() const;
};

// Weapons: the aim trace is not built, so the entity aimed at is set directly.
class zkWeapon : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkWeapon)

public:
    static constexpr int MAX_AMMO_TYPES = 16;
    // The name of an ammunition type by number: "ammo_<number>" until the weapon declarations are built.
    static const char* GetAmmoNameForNum(int num);

    zkEntity* aimedAt = nullptr;
};

class wqWeaponSoulStripper : public zkWeapon {
    ZK_CLASS_PROTOTYPE(wqWeaponSoulStripper)

public:
    // Switches to a fire information declaration; the declarations are not built, so the name is kept.
    void SwitchFireInfo(const char* fireInfo) { currentFireInfo = fireInfo; }

    zkStr currentFireInfo;
};

// Debris is not built: the definition spawns as it is, at the origin.
zkEntity* SpawnDebris(const char* defName, const zkVec3& origin);

#endif
