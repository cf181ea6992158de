#ifndef GAME_SPECIFIC_PROPS_AFENTITIES_H
#define GAME_SPECIFIC_PROPS_AFENTITIES_H

// The game's ragdoll props, plain and with an attached head: scripts switch
// them between free simulation and being carried by their bind master, they
// may be spawned immune to damage (a gibbing hit still gibs them), and their
// gravity can be read anew after spawning. Waking from dormancy always
// leaves them simulating freely.

#include "game/actors/AFEntity.h"

// What both figure classes do on top of their engine figure: the ragdoll
// switch, dormancy and the damage that a gibbing hit skips. The classes
// themselves stay apart in the type registry, each with its own base.
template <class Figure>
class wqRagdollFigure : public Figure {
public:
    void EnterDormancy() override;
    void LeaveDormancy() override;
    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                float damageScale, int location) override;

    bool FollowsMaster() const { return this->af.GetPhysics()->carriedByMaster; }

protected:
    // Immunity from the "noDamage" key, and gravity read anew after spawning.
    void SpawnFigure();
    void Event_EnableRagdoll() { SetFollowMaster(false); }
    void Event_DisableRagdoll() { SetFollowMaster(true); }

private:
    void SetFollowMaster(bool follow) { this->af.GetPhysics()->carriedByMaster = follow; }
};

class wqAFEntity : public wqRagdollFigure<zkAFEntity_Generic> {
    ZK_CLASS_PROTOTYPE(wqAFEntity)

public:
    void Spawn() { SpawnFigure(); }
    void Save(zkSaveGame* /*savefile*/) const {}
    void Restore(zkRestoreGame* /*savefile*/) {}
};

class wqAFEntity_WithAttachedHead : public wqRagdollFigure<zkAFEntity_WithAttachedHead> {
    ZK_CLASS_PROTOTYPE(wqAFEntity_WithAttachedHead)

public:
    void Spawn() { SpawnFigure(); }
    void Save(zkSaveGame* /*savefile*/) const {}
    void Restore(zkRestoreGame* /*savefile*/) {}
};

#endif
