#ifndef GAME_SPECIFIC_SCENERY_EGG_H
#define GAME_SPECIFIC_SCENERY_EGG_H

// A moveable egg and the creature that lays it. Some time after it is laid
// the egg starts hatching: its look follows a table for the hatching time,
// then it breaks and lets its creature out where there is room, handing it
// the egg's enemy and targets. With no room it shakes ever harder and tries
// again four times a second, giving up after ten seconds. The egg spawner is
// a solid, undamageable animated creature that spits one egg out along its
// facing with each activation.

#include "game/world/Target.h"
#include "game/specific/entity/AnimatedEntity.h"
#include "game/specific/props/Moveable.h"
#include "renderer/material/ContentsFlags.h"

class zkDeclTable;

class wqEgg : public wqMoveable {
    ZK_CLASS_PROTOTYPE(wqEgg)

public:
    // solid, monsterclip, body, forcefield and hunterclip: what a hatchling needs free.
    static constexpr int HATCHLING_CLEAR_MASK = CONTENTS_MASK_MONSTER_SOLID;
    static constexpr int RETRY_MS = 250;
    static constexpr float GIVE_UP_MS = 10000.0f;
    static constexpr float SHAKE_STEP_MS = 25.0f;
    static constexpr float SHAKE_MIN = 16777216.0f;
    static constexpr float SHAKE_MAX = 4294967296.0f;
    static constexpr int LOOK_PARM = 9;
    static constexpr float LOOK_HATCHING = 8.0f;
    static constexpr int PROGRESS_PARM = 10;

    ~wqEgg() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Event_Activate(zkEntity* activator) override;
    void Ticker() override;
    bool Collide(const traceResult_t& trace, const zkVec3& velocity) override;
    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;

    void Hatch();
    bool SpawnHatchling(const char* defName, const zkVec3& position);
    // The force of one shake after waiting so long since the first attempt.
    static float ShakeForce(float waitedMs);

    void SetEnemy(zkEntity* newEnemy);
    zkEntity* GetEnemy() const;
    bool IsHatching() const { return hatching; }
    bool HasHatched() const { return hatched; }
    float GetFirstAttemptTime() const { return firstAttemptTime; }
    const zkInterpolate<float>& GetHatchRamp() const { return hatchRamp; }

private:
    void ForwardActivate(zkEntity* activator) { Event_Activate(activator); }
    void Break();

    bool hatching = false;
    bool hatched = false;
    zkInterpolate<float> hatchRamp;
    const zkDeclTable* hatchTable = nullptr;
    int enemy = 0;  // entity handle, 0 = none
    float firstAttemptTime = -1.0f;
};

class wqEggSpawner : public wqAnimatedEntity {
    ZK_CLASS_PROTOTYPE(wqEggSpawner)

public:
    static constexpr int IDLE_BLEND_MS = 200;

    ~wqEggSpawner() override;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                float damageScale, int location) override;

    void LaunchEgg(zkEntity* activator);

private:
    void Event_PlayIdle();
    void PlayOnce(int anim);

    int idleAnim = 0;
    int launchAnim = 0;
    int painAnim = 0;
};

#endif
