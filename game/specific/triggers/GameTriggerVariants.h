#ifndef GAME_SPECIFIC_GAMETRIGGERVARIANTS_H
#define GAME_SPECIFIC_GAMETRIGGERVARIANTS_H

// The small classes that change one or two steps of the game's trigger:
// counting, sending a chosen script event to the targets, hurting the
// activator, firing when a player sees it, switching the targets on and
// off, a wider class filter for mines, and firing when shot.

#include "game/specific/triggers/GameTrigger.h"

class zkEventDef;

// Acts on every "count"-th activation; without "repeat" it removes itself after acting.
class wqTrigger_Count : public wqTrigger {
    ZK_CLASS_PROTOTYPE(wqTrigger_Count)

public:
    static constexpr int SPENT = -1;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);
    void Activate(zkEntity* activator) override;
    void TriggerAction(zkEntity* activator) override;

    int GetGoalCount() const { return goalCount; }
    int GetCurrentCount() const { return currentCount; }

private:
    int goalCount = 0;
    int currentCount = 0;
    float countDelay = 0.0f;
};

// Sends its "eventDef" script event, with the activator, to each target that handles it.
class wqTrigger_Event : public wqTrigger {
    ZK_CLASS_PROTOTYPE(wqTrigger_Event)

public:
    void Spawn();
    void Restore(zkRestoreGame* savefile);
    void ActivateTargets(zkEntity* activator) const override;

    const zkEventDef* GetEventDef() const { return eventDef; }

private:
    // Looks the "eventDef" value up; a map error when it names no event taking the activator.
    void FindEventDef();

    const zkEventDef* eventDef = nullptr;
};

// Damages its activator (the vehicle of a piloting player) by "def_damage"; "activate" switches it on and off.
class wqTriggerPain : public wqTrigger {
    ZK_CLASS_PROTOTYPE(wqTriggerPain)

public:
    // The push back is this many times the entity's mass times its reversed velocity.
    static constexpr float IMPULSE_SCALE = 1.5f;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);
    void TriggerAction(zkEntity* activator) override;

private:
    void Event_Toggle(zkEntity* activator);
    void Event_DamageBox(zkEntity* attacker);

    bool applyImpulse = false;
};

// Fires once when a player sees it, then disables itself.
class wqTriggerSight : public wqTrigger {
    ZK_CLASS_PROTOTYPE(wqTriggerSight)

public:
    wqTriggerSight() { setOffByTouch = false; }
    void Spawn();
    void Restore(zkRestoreGame* savefile);
    void Think() override;
    void Event_Enable() override;
    void Event_Disable() override;
};

// Enables its targets when it acts and disables them in the untrigger phase.
class wqTriggerEnabler : public wqTrigger {
    ZK_CLASS_PROTOTYPE(wqTriggerEnabler)

public:
    void TriggerAction(zkEntity* activator) override;
    void UntriggerAction() override;
};

// Beyond its class list, a mounted gun always sets it off and, in single player, a living monster.
class wqMineTrigger : public wqTrigger {
    ZK_CLASS_PROTOTYPE(wqMineTrigger)

public:
    bool IsValidActivator(zkEntity* ent) override;
};

// Fires when shot down to no health by an allowed attacker; never by touch.
class wqDamageTrigger : public wqTrigger {
    ZK_CLASS_PROTOTYPE(wqDamageTrigger)

public:
    wqDamageTrigger() { setOffByTouch = false; }
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);
    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                float damageScale, int location) override;
    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;
    void Event_Enable() override;
    void Event_Disable() override;

    const wqFuncParmAccessor& GetDamageCallRef() const { return damageCallRefFunc; }

private:
    wqFuncParmAccessor damageCallRefFunc;
};

#endif
