#ifndef GAME_SPECIFIC_MONSTERS_HARVESTER_HARVESTER_H
#define GAME_SPECIFIC_MONSTERS_HARVESTER_HARVESTER_H

// The harvester: a heavy walker that answers player shots coming at it
// with a burst of chaff, smokes from its legs when badly hurt, may pop into
// a separate torso monster before it dies, and travels through passageways
// (HarvesterPassageway.cpp): it enters one, waits inside hidden, picks an
// exit among the passageways the entrance targets and leaves there.

#include "game/physics/clip/Clip.h"
#include "game/specific/ai/MonsterAI.h"
#include "renderer/material/ContentsFlags.h"

class wqAIPassageway;
class zkEventDef;

extern const zkEventDef EV_Harvester_AntiProjectileAttack;
extern const zkEventDef EV_Harvester_HandlePassageway;

class wqHarvesterSimple : public wqMonsterAI {
    ZK_CLASS_PROTOTYPE(wqHarvesterSimple)

public:
    // What a harvester deals itself when stuck and on its death, and what clears moveables out of its way.
    static constexpr const char* GIB_DAMAGE_DEF = "damage_gib";
    static constexpr int LEG_COUNT = 4;
    static constexpr float HEAD_ON_DOT = -0.7f;
    static constexpr float CHAFF_RAISE = 64.0f;
    static constexpr float CHAFF_AIM_DROP = 0.3f;
    static constexpr int TORSO_REMOVE_MS = 3000;
    // Passageway travel.
    static constexpr int INSIDE_WAIT_MS = 6000;
    static constexpr int BLOCKED_RETRY_MS = 3000;
    static constexpr int STUCK_MS = 30000;
    static constexpr int RANDOM_EXIT_AFTER_MS = 10000;
    static constexpr int ENTRANCE_CANDIDATE_AFTER_MS = 7000;
    static constexpr int MAX_EXIT_CANDIDATES = 32;
    static constexpr int RECENT_PASSAGEWAY_MS = 10000;
    static constexpr int RECENT_PASSAGEWAY_SCORE = 10;
    static constexpr float HIDDEN_START_RANGE = 250.0f;
    static constexpr float HURT_HEALTH_FACTOR = 0.75f;
    static constexpr int INSIDE_SOUND_CHANNEL = 1;
    static constexpr int EXIT_SIGHT_MASK = CONTENTS_MASK_SHOT_BOXES;
    static constexpr int SOLID_TEST_MASK = CONTENTS_MASK_MONSTER_SOLID;
    static constexpr int OUTSIDE_CONTENTS = CONTENTS_BODY;

    wqHarvesterSimple();
    ~wqHarvesterSimple() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                float damageScale, int location) override;
    bool Pain(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;
    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;
    void AnimMove() override;
    bool TestAnimMoveMelee() override;
    bool ReactToAnimMoveBlocker(zkEntity* blocker) override;
    void LinkScriptVariables() override;
    void Event_Activate(zkEntity* activator) override;
    void Event_CanBecomeSolid() override;
    int CheckReaction(const wqReactionInstance* reaction) override;
    virtual void StartPreDeath();

    // The wait between chaff bursts at the current difficulty, in ms.
    int ChaffDelay() const;
    // Whether the shot calls for a burst now (a hostile owner, head-on, the delay gone by).
    bool WantsChaff(zkEntity* projectile) const;
    void FireChaff(zkEntity* projectile);
    // Whether no taker of damage overlaps the body; moveables in the way are smashed.
    bool CanBecomeSolid();
    // The passageway to leave by, chosen among the occupied one's targets.
    wqAIPassageway* ChooseExit(wqAIPassageway* inside);
    // Whether the exit is clear; moveables in the way are smashed, an actor blocks it.
    bool ExitIsClear(wqAIPassageway* exit);

    wqAIPassageway* OccupiedPassageway() const;
    zkEntity* LastPassageway() const;
    zkEntity* DesignatedPassageway() const;
    zkEntity* SmokeFx(int leg) const;

    bool preDeathAllowed = true;
    int lastAntiProjectileTime = 0;
    int lastExitTime = 0;
    int lastPassageway = 0;        // entity handle
    int designatedPassageway = 0;  // entity handle
    zkScriptNumber AI_CLIMB_RANGE;
    zkScriptNumber AI_PASSAGEWAY_HEALTH;
    int smokeFx[LEG_COUNT] = {};  // entity handles
    int passageCount = 0;
    bool smokes = false;
    bool gibOnDeath = false;

private:
    void SpawnSmokes();
    void RemoveSmokes();
    void UpdateSmokes();
    float PassagewayHealth() const;
    void AddTargetKeys(zkDict& args) const;
    // The forms are the definitions this entry has taken so far, the entering harvester's own first.
    zkEntity* SpawnTransform(wqAIPassageway* passageway, zkList<zkStr>& forms);
    void EnterPassageway(wqAIPassageway* passageway, zkList<zkStr>& forms);
    void HandlePassageway();
    void ExitPassageway(wqAIPassageway* passageway);
    void CollectExits(wqAIPassageway* inside, bool sightMode, const zkVec3& enemyPos, zkList<wqAIPassageway*>& out);
    void SmashMoveable(zkEntity* moveable);

    void Event_OnProjectileLaunch(zkEntity* projectile);
    void Event_AntiProjectileAttack(zkEntity* projectile);
    void Event_StartPreDeath() { StartPreDeath(); }
    void Event_HandlePassageway() { HandlePassageway(); }
    void Event_EnterPassageway(zkEntity* passageway);
    void Event_ExitPassageway(zkEntity* passageway);
    void Event_UseThisPassageway(zkEntity* passageway, int useNow);
    void Event_AppendFxToList(zkEntity* fx);
    void Event_GibOnDeath(int argCount);
};

#endif
