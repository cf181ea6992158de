#ifndef GAME_SPECIFIC_VOMITER_H
#define GAME_SPECIFIC_VOMITER_H

// An animated wall creature. Activated, it wakes up and, after a random
// delay, erupts: a spew anim and effect, damage at a fixed rate to whatever
// stands in the damage volume in front of it, and bursts of thrown
// movables, until its vomit time runs out; then it sleeps until the next
// activation. Killing it ends the eruption for good.
//
// The erupt effect is kept as an entity handle rather than a raw pointer,
// so an effect removed by someone else is simply gone, never dangling. Damage
// pulses and bursts repeat at least one game frame apart.

#include "game/entity/EntityChannels.h"
#include "game/specific/entity/AnimatedEntity.h"

class wqVomiter : public wqAnimatedEntity {
    ZK_CLASS_PROTOTYPE(wqVomiter)

public:

    ~wqVomiter() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    bool Pain(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;
    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;

    void UnErupt();

    bool IsErupting() const { return erupting; }
    bool IsAwake() const { return awake; }
    bool IsIdling() const { return idling; }
    zkEntity* GetEruptFx() const;
    zkEntity* GetDamageTrigger() const;

private:
    void SpawnDamageTrigger();
    void SpawnEruptFx();
    // The argument dictionary shared by one burst of movables.
    void BurstArgs(zkDict& args);
    void ThrowMovable(const char* defName, const zkDict& burstArgs);

    void Event_Activate(zkEntity* activator);
    void Event_Erupt(int unused);
    void Event_PlayIdle();
    void Event_DamagePulse();
    void Event_SpawnMovables();
    void Event_AssignFxErupt(zkEntity* fx);

    bool erupting = false;
    bool idling = false;     // the idle loop sound was started
    bool awake = false;      // an eruption is scheduled
    float minDelay = 0.0f;   // seconds
    float maxDelay = 0.0f;
    float secBetweenDamage = 0.0f;
    float secBetweenMovables = 0.0f;
    int idleAnim = 0;  // 0 = none
    int painAnim = 0;
    int spewAnim = 0;
    int deathAnim = 0;
    float minMovableVel = 0.0f;  // units per second
    float maxMovableVel = 0.0f;
    float movableRemoveTime = 0.0f;  // seconds
    int numMovables = 0;             // per burst
    float goAwayChance = 0.0f;       // 0..1
    int eruptFx = 0;                 // entity handle of the erupt effect, 0 = none
    int damageTrigger = 0;           // entity handle of the damage volume, 0 = none
};

#endif
