#ifndef GAME_FORCEFIELD_H
#define GAME_FORCEFIELD_H

// A force field that pushes every physics object inside its volume (a
// uniform wind, an explosion or an implosion) while it thinks, and a spring
// tying a point of one entity to a point of another, drawn as a line.

#include "baselib/math/Vector.h"
#include "game/entity/Entity.h"
#include "game/physics/forces/Force_Field.h"
#include "game/physics/forces/Force_Spring.h"

extern const zkEventDef EV_Toggle;

class zkForceField : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkForceField)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);
    void Think() override;

    const zkForce_Field& GetForceField() const { return forceField; }
    bool IsOn() const { return (thinkFlags & THINK_GENERAL) != 0; }

private:
    void ReadMode();
    void Toggle();
    void Event_Activate(zkEntity* activator);
    void Event_Toggle();
    void Event_FindTargets();

    zkForce_Field forceField;
};

// The two ends a spring entity ties together and the spring between them:
// what every spring entity keeps, in the same rows.
struct zkSpringEnds {
    // The body numbers and the points of both ends, from the "id" and "point" keys.
    void ReadKeys(const zkDict& spawnArgs);
    // Ties the spring between the two entities' end points.
    void Link(zkEntity* first, zkEntity* second);
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    int ent1 = 0;  // entity handles, 0 for none
    int ent2 = 0;
    int id1 = 0;
    int id2 = 0;
    zkVec3 point1 = vec3Zero;
    zkVec3 point2 = vec3Zero;
    zkForce_Spring spring;
};

class zkSpring : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkSpring)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);
    void Think() override;

    const zkForce_Spring& GetSpring() const { return ends.spring; }

private:
    void Event_LinkSpring();
    // The end's entity named by the key; the world without a name, an error for an unknown one.
    zkEntity* EndEntity(const char* key, const char* which) const;
    // The end point in the world: the point carried by the entity's physics when it has one.
    static zkVec3 WorldPoint(const zkEntity* ent, const zkVec3& point);

    zkSpringEnds ends;
};

#endif
