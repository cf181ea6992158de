#ifndef GAME_SPECIFIC_PROPS_AFENTITIES_H
#define GAME_SPECIFIC_PROPS_AFENTITIES_H

// The game's ragdoll props, plain and with an attached head: scripts switch
// them between free simulation and being carried by their bind master, they
// may be spawned immune to damage (a gibbing hit still gibs them), and their
// gravity can be read anew after spawning. Waking from dormancy always
// leaves them simulating freely.

#include "game/actors/AFEntity.h"

// The steps both figure classes share, on the figure entity they are given.
namespace afFigure {
void Spawn(zkAFEntity_Gibbable& figure);
void SetFollowMaster(zkAF& af, bool follow);
}  // namespace afFigure

class wqAFEntity : public zkAFEntity_Generic {
    ZK_CLASS_PROTOTYPE(wqAFEntity)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void EnterDormancy() override;
    void LeaveDormancy() override;
    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                float damageScale, int location) override;

    bool FollowsMaster() const { return af.GetPhysics()->carriedByMaster; }

private:
    void Event_EnableRagdoll();
    void Event_DisableRagdoll();
};

class wqAFEntity_WithAttachedHead : public zkAFEntity_WithAttachedHead {
    ZK_CLASS_PROTOTYPE(wqAFEntity_WithAttachedHead)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void EnterDormancy() override;
    void LeaveDormancy() override;
    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                float damageScale, int location) override;

    bool FollowsMaster() const { return af.GetPhysics()->carriedByMaster; }

private:
    void Event_EnableRagdoll();
    void Event_DisableRagdoll();
};

#endif
