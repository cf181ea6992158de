#ifndef GAME_SPECIFIC_MONSTERS_KEEPER_H
#define GAME_SPECIFIC_MONSTERS_KEEPER_H

// The keeper: a floating spell caster. Its script decides what it does;
// the class gives the script the mechanics: lifting a loose prop with a
// beam and hurling it at the enemy, vanishing and reappearing at one of its
// teleport spots, opening a portal below itself, a shield that stops all
// but spirit damage and fades in and out, a casting effect on its head, an
// attack beam at a blast point and a sideways fan of projectiles.

#include "game/specific/ai/MonsterAI.h"

class wqBeamSystem;

class wqKeeperSimple : public wqMonsterAI {
    ZK_CLASS_PROTOTYPE(wqKeeperSimple)

public:
    static constexpr int THROW_STEP_MS = 100;
    static constexpr float HOVER_HEIGHT = 200.0f;
    static constexpr float HOVER_ENEMY_SHARE = 0.25f;
    static constexpr float HOVER_LIFT_WITHOUT_ENEMY = 128.0f;
    static constexpr float THROW_SPIN = 10.0f;
    static constexpr int MAX_TELEPORT_KEYS = 2048;
    static constexpr float PORTAL_FLOOR_TRACE = 200.0f;
    static constexpr float PORTAL_FLOOR_LIFT = 2.0f;
    static constexpr float SHIELD_IMPACT_FORWARD = 50.0f;
    static constexpr int SHIELD_SOUND_CHANNEL = SOUND_CHANNEL_BODY;
    static constexpr int SHIELD_FADE_PARM = 7;

    ~wqKeeperSimple() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Think() override;
    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                float damageScale, int location) override;
    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;
    void Hide() override;
    void Show() override;
    void Event_HideNoDormant() override;
    zkProjectile* LaunchProjectile(const char* jointName, zkEntity* target, bool clampToCone,
                                   const zkDict* def) override;
    void LinkScriptVariables() override;

    // The moveable being lifted: the one given to "keeper_ThrowEntity", else the reaction's entity.
    zkEntity* ThrowTarget() const;
    wqBeamSystem* TelepathicBeam() const;
    wqBeamSystem* AttackBeam() const;
    zkEntity* ShieldFx() const;
    zkEntity* HeadFx() const;
    float ShieldFade() const { return shieldFade; }
    bool ThrowInProgress() const { return throwInProgress; }
    int NextShieldImpactTime() const { return nextShieldImpactTime; }

    zkScriptFlag AI_LANDED;
    zkScriptFlag AI_SHIELD;

private:
    wqBeamSystem* SpawnJointBeam(const char* beamKey, const char* jointKey);
    void RaiseShield();
    void DropShield();
    void FadeShield();
    void FollowThrowTarget();
    zkVec3 HoverPoint(const zkEntity* target);
    void BlockHit(zkEntity* inflictor);
    void SwitchState(const char* stateName);
    const char* PortalDefKey() const;

    void Event_KeeperStartBlast(zkEntity* ent);
    void Event_KeeperEndBlast();
    void Event_KeeperUpdateTelepathicThrow();
    void Event_KeeperTelepathicThrow();
    void Event_KeeperStartTeleport();
    void Event_KeeperEndTeleport();
    void Event_KeeperTeleportExit();
    void Event_KeeperCreatePortal();
    void Event_KeeperEnableShield();
    void Event_KeeperDisableShield();
    void Event_AssignShieldFx(zkEntity* fx);
    void Event_KeeperTrigger();
    void Event_KeeperTeleportEnter();
    void Event_KeeperStartHeadFx();
    void Event_KeeperEndHeadFx();
    void Event_AssignHeadFx(zkEntity* fx);
    void Event_KeeperTriggerEntity(zkEntity* ent);
    void Event_KeeperThrowEntity(zkEntity* ent);
    void Event_KeeperGetTriggerEntity();
    void Event_KeeperGetThrowEntity();
    void Event_KeeperForceDisableShield();

    int beamTelepathic = 0;  // entity handles
    int beamAttack = 0;
    int shieldFx = 0;
    int headFx = 0;
    int triggerEntity = 0;
    int throwEntity = 0;
    int nextShieldImpactTime = 0;
    float shieldFade = 0.0f;
    bool throwInProgress = false;
};

#endif
