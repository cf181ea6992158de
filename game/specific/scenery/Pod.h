#ifndef GAME_SPECIFIC_SCENERY_POD_H
#define GAME_SPECIFIC_SCENERY_POD_H

// Organic explosives. The pod is a mine whose drawn model rolls with the
// ground it covers, swells as it is hurt and, once it stops hovering, bursts
// on contact. The pod spawner grows one pod at a time at its "PodPosition"
// joint with its spawn animation and drops it. The fixed pod sits still
// with a short energy beam and effect and bursts into debris when triggered
// or killed.

#include "game/entity/EntityChannels.h"
#include "game/specific/scenery/Mine.h"
#include "renderer/material/ContentsFlags.h"

class wqPod : public wqMine {
    ZK_CLASS_PROTOTYPE(wqPod)

public:
    // A move this long or longer (squared) in one frame is a jump, not a roll.
    static constexpr float MAX_ROLL_STEP_SQR = 100.0f;
    static constexpr int SWELL_PARM = 11;
    static constexpr float SWELL_MIN = 1.0f;
    static constexpr float SWELL_MAX = 1.5f;
    static constexpr int MODIFIER_DROP = 16;

    ~wqPod() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Think() override;
    void ClientPredictionThink() override;
    bool GetVisualOffset(zkVec3& origin, zkMat3& axis) override;
    bool Collide(const traceResult_t& trace, const zkVec3& velocity) override;
    bool Pain(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;
    void Event_HoverTo(const zkVec3& position) override;
    void Event_Unhover() override;

    // Let go by its spawner: impacts on, the drop velocities and the drop deform.
    void Drop();

    float GetRollRadius() const { return rollRadius; }
    const zkVec3& GetLastOrigin() const { return lastOrigin; }
    const zkMat3& GetRollAxis() const { return rollAxis; }
    bool IsHovering() const { return hovering; }

private:
    void RollThink();

    float rollRadius = 0.0f;
    zkVec3 lastOrigin = vec3Zero;
    zkMat3 rollAxis = mat3Identity;
    bool hovering = false;
};

class wqPodSpawner : public wqMineSpawner {
    ZK_CLASS_PROTOTYPE(wqPodSpawner)

public:
    static constexpr float POD_DROP_HEIGHT = 64.0f;
    static constexpr int POD_SHOW_DELAY_MS = 500;
    static constexpr int DROP_DELAY_MS = 3700;
    static constexpr int SPAWN_BLEND_MS = 500;
    static constexpr int PAIN_BLEND_MS = 500;

    ~wqPodSpawner() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                float damageScale, int location) override;
    void Event_SpawnMine() override;

    bool IsBusy() const { return busy; }
    wqPod* GetPod() const;

private:
    void Event_DropPod();
    void Event_PlayIdle();
    void Event_DoneSpawning();

    int idleAnim = 0;
    int painAnim = 0;
    int spawnAnim = 0;
    bool busy = false;
    int pod = 0;  // entity handle: reads as null once the pod is removed
};

class wqFixedPod : public zkEntity {
    ZK_CLASS_PROTOTYPE(wqFixedPod)

public:
    static constexpr float BEAM_DROP = 28.0f;
    static constexpr float BEAM_LENGTH = 56.0f;
    static constexpr int DEBRIS_DELAY_MS = 10;
    static constexpr int DAMAGE_DELAY_MS = 250;
    static constexpr int REMOVE_DELAY_MS = 500;

    ~wqFixedPod() override;

    void Spawn();
    // The energy effect, so that a loaded pod still takes it away when it explodes.
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;

    void Explode(zkEntity* activator);
    void SpawnDebris();

    zkEntity* GetEnergyFx() const;

private:
    void SpawnEnergyBeam(bool bindToPod);
    void Event_ExplodeDamage(zkEntity* attacker);
    void Event_AssignFx(zkEntity* fx);

    int energyFx = 0;  // entity handle, 0 = none
};

#endif
