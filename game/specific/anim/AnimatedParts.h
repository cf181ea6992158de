#ifndef GAME_SPECIFIC_ANIMATEDPARTS_H
#define GAME_SPECIFIC_ANIMATEDPARTS_H

// Small animated decorations of organic geometry and creatures.
// `wqSpherePart` idles, pulses at random intervals, plays a trigger anim
// when activated and a pain anim when hit, and can never die.
// `wqSphereCilia` pulls in when touched, activated or hurt, stings whatever
// overlaps it, makes the cilia around it pull in a moment later (so a touch
// runs through a field of them as a wave) and sticks out again once nothing
// overlaps it; hurting it breaks it for good. `wqGenericAnimatedPart` is a
// part owned by another entity: traces against it report the owner, and it
// can pass its damage on to the owner.

#include "game/specific/entity/AnimatedEntity.h"
#include "renderer/material/ContentsFlags.h"

struct traceResult_t;

class wqSpherePart : public wqAnimatedEntity {
    ZK_CLASS_PROTOTYPE(wqSpherePart)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                float damageScale, int location) override;

protected:
    void Event_PlayIdle();

    float pulseTime = 0.0f;    // seconds between pulses; 0 never pulses
    float pulseRandom = 0.0f;  // random extra seconds
    int idleAnim = 0;          // 0 = none
    int painAnim = 0;
    int pulseAnim = 0;
    int triggerAnim = 0;

private:
    void PostNextPulse();
    // Clears every channel and plays the one-shot, idling again after its length.
    void PlayOneShot(int anim, int blendMs);
    void Event_Pulse();
    void Event_Activate(zkEntity* activator);
};

class wqSphereCilia : public wqSpherePart {
    ZK_CLASS_PROTOTYPE(wqSphereCilia)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                float damageScale, int location) override;

    void PullIn(zkEntity* ent);
    bool IsRetracted() const { return retracted; }
    bool HaveTargetsFired() const { return targetsFired; }

private:
    static constexpr int OUT_CONTENTS = CONTENTS_RENDERMODEL | CONTENTS_TRIGGER;  // walking into it touches it

    void Sting();
    void PostTriggerNearby();
    void Event_Touch(zkEntity* other, traceResult_t* trace);
    void Event_TriggerNearby();
    void Event_Stickout();
    void Event_Idle();

    int pullinAnim = 0;
    int stickoutAnim = 0;
    float nearbySize = 0.0f;  // half size of the cube searched for neighbours
    float idleDelay = 0.0f;   // seconds
    bool retracted = false;   // pulled in or broken
    bool targetsFired = false;
};

class wqGenericAnimatedPart : public wqAnimatedEntity {
    ZK_CLASS_PROTOTYPE(wqGenericAnimatedPart)

public:
    virtual int PlayAnimByName(const char* name, int channel);
    virtual void CycleAnimByName(const char* name, int channel);
    virtual void ClearAnims();

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                float damageScale, int location) override;
    void ClientPredictionThink() override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;
    void UpdateCombatModel(zkEntity* owner, int handle) override;

    zkEntity* GetOwner() const;
    void SetOwner(zkEntity* ent);

private:
    void Event_PostSpawn();

    int owner = 0;  // entity handle, 0 = none
};

#endif
