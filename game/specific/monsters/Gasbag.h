#ifndef GAME_SPECIFIC_MONSTERS_GASBAG_H
#define GAME_SPECIFIC_MONSTERS_GASBAG_H

// The gasbag: a flying monster that sprays acid, lets acid drip after a
// blast, launches pods it keeps count of, charges and bites, and grabs its
// enemy with a bind controller it carries below itself. On death it plays
// its death animation, fades, hisses and leaves a cloud. Its fight logic is
// in its script object; these are the events and rules under it.

#include "game/specific/ai/MonsterAI.h"

class wqBindController;
class wqPlayer;

class wqGasbagSimple : public wqMonsterAI {
    ZK_CLASS_PROTOTYPE(wqGasbagSimple)

public:
    static constexpr int DAMAGE_FX_INTERVAL_MS = 250;
    static constexpr float NON_PLAYER_RANGE = 100.0f;
    static constexpr int MAX_POD_CANDIDATES = 100;
    static constexpr float FIRE_FX_DROP = 400.0f;
    static constexpr int DEATH_FADE_KIND = 17;
    static constexpr int SPIRIT_BITE_GRACE_MS = 1150;

    wqGasbagSimple();
    ~wqGasbagSimple() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Ticker() override;
    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                float damageScale, int location) override;
    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;
    void Gib(const zkVec3& dir, const char* damageDefName) override;
    int ReactionTo(const zkEntity* ent) const override;
    void FlyTurn() override;
    void SetEnemy(zkActor* newEnemy) override;
    void LinkScriptVariables() override;
    void Event_EnemyIsSpirit(zkEntity* player, zkEntity* proxy) override;
    void Event_EnemyIsPhysical(zkEntity* player, zkEntity* proxy) override;

    virtual zkProjectile* LaunchProjectileAlongAxis(const zkVec3& muzzle, const zkMat3& axis, bool clampToCone,
                                                    int unused, const zkDict* def);
    virtual zkProjectile* LaunchProjectileAtPoint(const char* jointName, const zkVec3& target, bool clampToCone,
                                                  const zkDict* def);

    wqBindController* GetBindController() const;
    zkEntity* HeldEntity() const;
    // The acid blast's target: the pod nearest the enemy within the pod range, else the enemy.
    zkEntity* AcidTarget(zkEntity* foe) const;
    bool GrabEnemy();
    const zkList<int>& Pods() const { return pods; }
    int AcidDrips() const { return acidDrips; }
    int NextDamageFxTime() const { return nextDamageFxTime; }

    float podRange = 250.0f;
    zkScriptNumber AI_PODCOUNT;
    zkScriptFlag AI_CHARGEDONE;
    zkScriptFlag AI_SWOOP;
    zkScriptNumber AI_DODGEDAMAGE;

private:
    void SetUpBindController();
    // Lets go of whatever the controller holds; a held player is told to unfreeze at once.
    void ReleaseHeld();
    static void LockWeapons(wqPlayer* player);
    bool SpreadShots(const zkVec3& muzzle, const zkMat3& aim, zkProjectile*& last);
    void FireAcid(const char* defKey, const char* defaultDef, const zkVec3& target);
    void StopAndFlyDirect(const zkVec3& goal);

    void Event_AcidBlast();
    void Event_AcidDrip();
    void Event_DeathCloud();
    void Event_LaunchPod();
    void Event_NewPod(zkEntity* pod);
    void Event_SpawnBlastDebris();
    void Event_ChargeEnemy();
    void Event_GrabEnemy();
    void Event_BiteEnemy();
    void Event_BindUnfroze(zkEntity* ent);
    void Event_GrabCheck();
    void Event_MoveToGrabPosition();
    void Event_CheckRange();
    void Event_EnemyRangeZ();

    int acidDrips = 0;
    zkList<int> pods;  // entity handles, granularity 16
    int nextDamageFxTime = 0;
    int bindController = 0;  // entity handle
};

#endif
