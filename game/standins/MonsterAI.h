#ifndef GAME_STANDINS_MONSTERAI_H
#define GAME_STANDINS_MONSTERAI_H

// The game's monster base until its issue builds it: it keeps the monster
// list, answers the trigger and push questions every monster shares, and
// takes every event of its table; the handlers' behaviour is not built yet.

#include "game/ai/AI.h"

// A reference to one entry of an entity's reaction list.
class wqReactionRef {
public:
    // The entry while the entity is there and the index lies inside its list; null otherwise.
    void* GetReaction() const;

    int index = -1;
    zkEntity* entity = nullptr;
};

class wqMonsterAI : public zkAI {
    ZK_CLASS_PROTOTYPE(wqMonsterAI)

public:
    wqMonsterAI();
    ~wqMonsterAI() override;
    // Joins the game's monster list.
    void Spawn();
    // Nothing of the monster's own state is built yet, so nothing of it is saved.
    void Save(zkSaveGame* savefile) const;
    // Joins the game's monster list again.
    void Restore(zkRestoreGame* savefile);

    // Every spawned game monster, in spawn order.
    static zkLinkList<wqMonsterAI> monsters;
    zkLinkList<wqMonsterAI> monsterNode;

    // Only a monster whose "touch_triggers" key is set sets off triggers.
    bool ShouldTouchTrigger(zkEntity* trigger) const override;
    // A monster pushes only while it has somewhere to go.
    bool CanPushEntities() const override;
    // The name up to its first blank.
    zkStr FormatName(const char* name) const override;
    // The script's "AI_DEAD" flag; false while it is not linked.
    bool IsScriptDead() const;

    // The creature's debug report; only its name and class until creatures are built.
    void PrintDebugInfo() const;

private:
    void Event_AttackMissileEx(const char*, int);
    void Event_FindReaction(const char*);
    void Event_UseReaction();
    void Event_SetMeleeRange(float);
    void Event_EnemyOnSide();
    void Event_HitCheck(zkEntity*, const char*);
    void Event_CreateMonsterPortal();
    void Event_GetShootTarget();
    void Event_TriggerReactEnt();
    void Event_InitialWallwalk();
    void Event_GetVehicle();
    void Event_EnemyAimingAtMe();
    void Event_ReachedEntity(zkEntity*);
    void Event_EnemyOnSpawn();
    void Event_SpawnFX(const char*);
    void Event_SplashDamage(const char*);
    void Event_SetVehicleState();
    void Event_Postspawn();
    void Event_FollowPath(const char*);
    void Event_GetLastReachableEnemyPos();
    void Event_EnemyIsA(const char*);
    void Event_Subtitle(int);
    void Event_SubtitleOff();
    void Event_EnableHeadlook();
    void Event_DisableHeadlook();
    void Event_EnableEyelook();
    void Event_DisableEyelook();
    void Event_FacingEnemy(float);
    void Event_BossBar(int);
    void Event_FallNow();
    void Event_AllowFall(int);
    void Event_InPlayerFov();
    void Event_EnemyIsSpirit(zkEntity*, zkEntity*);
    void Event_EnemyIsPhysical(zkEntity*, zkEntity*);
    void Event_IsRagdoll();
    void Event_MoveDone();
    void Event_SetShootTarget(zkEntity*);
    void Event_EnemyInGravityZone();
    void Event_SetLookOffset(const zkVec3*);
    void Event_SetHeadFocusRate(float);
    void Event_FlyZip();
    void Event_UseConsole(zkEntity*);
    void Event_TestMeleeDef(const char*);
    void Event_EnemyInVehicle();
    void Event_EnemyOnWallwalk();
    void Event_AlertAI(zkEntity*, float);
    void Event_TestAnimMoveBlocked(const char*);
    void Event_InGravityZone();
    void Event_StartSoundDelay(const char*, int, int, float);
    void Event_SetTeam(int);
    void Event_GetAttackPoint();
    void Event_HideNoDormant();
    void Event_SoundOnModel();
    void Event_ActivatePhysics();
    void Event_IsVehicleDocked();
    void Event_EnemyInSpirit();
};

#endif
