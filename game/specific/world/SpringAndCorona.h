#ifndef GAME_SPECIFIC_SPRINGANDCORONA_H
#define GAME_SPECIFIC_SPRINGANDCORONA_H

// Two invisible world pieces. `wqSpring` ties two entity points together
// with a spring force and draws the spring as a debug line while it acts;
// an end whose name finds no entity hangs from the world. `wqSunCorona`
// declares the map's sun for the corona effect and registers itself as the
// game's sun corona, the last one spawned winning.

#include "baselib/math/Vector.h"
#include "baselib/text/Str.h"
#include "game/entity/Entity.h"
#include "game/world/ForceField.h"

class zkMaterial;

class wqSpring : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqSpring)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);
    void Think() override;

    const zkForce_Spring& GetSpring() const { return ends.spring; }

private:
    void Event_LinkSpring();
    void Event_UnlinkSpring();
    // The entity of the name, the world when the name finds none.
    static zkEntity* EndEntity(const zkStr& name);
    // The end point in the world: carried by that body of the entity while it is alive, else the point itself.
    static zkVec3 WorldPoint(int handle, int body, const zkVec3& point);

    zkStr name1;
    zkStr name2;
    zkSpringEnds ends;
};

class wqSunCorona : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqSunCorona)

public:
    ~wqSunCorona() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    const zkMaterial* GetMaterial() const { return material; }
    float GetScale() const { return scale; }
    const zkVec3& GetSunVector() const { return sunVector; }
    float GetSunDistance() const { return sunDistance; }
    // Whether there is a glow to draw: a corona material named and a sun direction; without a name the material
    // is the default one, which is no glow to put over a player's view.
    bool Glows() const { return spawnArgs.GetString("mtr_corona")[0] != '\0' && sunVector.LengthSqr() > 0.0f; }

private:
    const zkMaterial* material = nullptr;
    float scale = 1.0f;
    zkVec3 sunVector = vec3Zero;  // unit length unless zero
    float sunDistance = 0.0f;
};

#endif
