#ifndef GAME_SPECIFIC_SCENERY_MINE_H
#define GAME_SPECIFIC_SCENERY_MINE_H

// A moveable explosive and the volume that keeps a population of them.
//
// The mine falls, floats or bounces as a rigid body, is shoved along by the
// actors that walk into it, and explodes when it is triggered, killed or (if
// so set) touches anything: targets fired, sound, effect, a debris burst,
// splash damage half a second later, then removal, or a hidden spell after
// which it comes back armed. The spawner scatters mines at free spots of its
// own volume and replaces each one that is removed.

#include "game/entity/EntityChannels.h"
#include "game/world/Target.h"
#include "game/specific/entity/AnimatedEntity.h"
#include "game/specific/props/Moveable.h"

class wqMineSpawner;

class wqMine : public wqMoveable {
    ZK_CLASS_PROTOTYPE(wqMine)

public:
    static constexpr int THINK_SCALE_IN = 0x80;
    static constexpr float SCALE_IN_MS = 2000.0f;
    static constexpr float SCALE_IN_FROM = 0.01f;
    static constexpr int REMOVE_AFTER_SPLASH_MS = 1500;
    static constexpr int MODIFIER_SCALE = 1;

    ~wqMine() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void ImmediateRemove() override;
    bool AllowCollision(const traceResult_t& trace) override;
    void Think() override;
    bool Collide(const traceResult_t& trace, const zkVec3& velocity) override;
    void ApplyImpulse(zkEntity* ent, int id, const zkVec3& point, const zkVec3& impulse) override;
    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                float damageScale, int location) override;
    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;

    void Explode(zkEntity* activator);

    wqMineSpawner* GetSpawner() const;
    void SetSpawner(wqMineSpawner* owner);
    bool DetonatesOnCollision() const { return detonateOnCollision; }
    void SetDetonateOnCollision(bool on) { detonateOnCollision = on; }
    bool DamagesOnCollision() const { return damageOnCollision; }
    bool IsScalingIn() const { return scalingIn; }
    bool HasExploded() const { return exploded; }
    const zkInterpolate<float>& GetScaleIn() const { return scaleIn; }

protected:
    // The collision steps a pod runs after its bounce sound: decal, damage, detonation.
    bool MineCollide(const traceResult_t& trace, const zkVec3& velocity);

private:
    void SpawnProximityTrigger();
    void Event_ExplodeDamage(zkEntity* attacker);
    void Event_MineHover();

    int spawner = 0;  // entity handle of the spawner, 0 for a mine of the map
    bool detonateOnCollision = false;
    bool damageOnCollision = false;
    zkInterpolate<float> scaleIn;
    bool scalingIn = false;
    bool exploded = false;
};

class wqMineSpawner : public wqAnimatedEntity {
    ZK_CLASS_PROTOTYPE(wqMineSpawner)

public:
    static constexpr int START_DELAY_MS = 2000;
    static constexpr int RETRY_DELAY_MS = 500;
    static constexpr float EDGE_MARGIN = 33.0f;

    ~wqMineSpawner() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    virtual void Event_SpawnMine();

    void ImmediateRemove() override;
    void EnterDormancy() override;
    void LeaveDormancy() override;

    // A mine of this spawner went away: count it down and schedule its replacement.
    void MineRemoved();

    int GetMineCount() const { return mineCount; }
    int GetPopulation() const { return population; }
    bool IsSpawning() const { return spawning; }
    int GetSpawnDelay() const { return spawnDelay; }
    const zkVec3& GetSpawnVelocity() const { return spawnVelocity; }
    const zkVec3& GetSpawnAngularVelocity() const { return spawnAngularVelocity; }

protected:
    // Cancels the pending spawns and posts one after the spawn delay, when spawning and short of the population.
    void ScheduleNextSpawn();
    void CancelSpawns();

    int mineCount = 0;
    int population = 0;
    bool spawning = false;
    int spawnDelay = 0;

private:
    void ForwardSpawnMine() { Event_SpawnMine(); }
    void Event_Activate(zkEntity* activator);
    void SpawnMineAt(const zkVec3& point);

    zkVec3 spawnVelocity = vec3Zero;
    zkVec3 spawnAngularVelocity = vec3Zero;
    bool randomDirection = false;
    bool randomRotation = false;
    float spawnSpeed = 0.0f;
    float spawnAngularSpeed = 0.0f;
};

#endif
