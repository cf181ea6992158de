#ifndef GAME_STANDINS_AFENTITY_H
#define GAME_STANDINS_AFENTITY_H

// Stand-ins for the articulated-figure entities until their issue builds
// them: a figure is a list of named bodies with no constraints or physics;
// its saved pose is one "body <name>" key per body holding the origin.

#include "baselib/containers/List.h"
#include "game/standins/AnimatedEntity.h"

class zkAFEntity_Base : public wqAnimatedEntity {
    ZK_CLASS_PROTOTYPE(zkAFEntity_Base)

public:
    // Reads the bodies from the "bodies" key (names separated by blanks); active when there is one.
    void Spawn();
    bool IsActiveAF() const { return afActive; }
    // The body of a clip model: its number when in range, else body 0.
    int BodyForClipModelId(int id) const { return id >= 0 && id < bodyNames.Num() ? id : 0; }
    const char* GetBodyName(int body) const {
        return body >= 0 && body < bodyNames.Num() ? bodyNames[body].c_str() : "";
    }
    // The pose keys of the figure.
    void SaveState(zkDict& args) const;
    // Whether the impulse being applied to the figure was caused by the entity itself.
    bool WasSelfImpulse() const { return selfImpulse; }
    void SetSelfImpulse(bool caused) { selfImpulse = caused; }
    // Bursting is not built; the damage definition of the last "gib" is noted.
    void Event_Gib(const char* damageDefName) { gibbedWith = damageDefName; }

    bool afActive = false;
    zkList<zkStr> bodyNames;
    zkStr gibbedWith;
    bool selfImpulse = false;
};

class zkAFEntity_Gibbable : public zkAFEntity_Base {
    ZK_CLASS_PROTOTYPE(zkAFEntity_Gibbable)
};

class zkAFEntity_Generic : public zkAFEntity_Gibbable {
    ZK_CLASS_PROTOTYPE(zkAFEntity_Generic)
};

class zkAFEntity_WithAttachedHead : public zkAFEntity_Gibbable {
    ZK_CLASS_PROTOTYPE(zkAFEntity_WithAttachedHead)
};

#endif
