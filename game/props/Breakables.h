#ifndef GAME_BREAKABLES_H
#define GAME_BREAKABLES_H

// Small interactive map entities: a box that touches triggers while on, a
// solid model that breaks a number of times, a hidden effect that explodes
// once, and a thrower that shakes its target objects and hurls them at an
// actor one after another.

#include "baselib/containers/List.h"
#include "baselib/math/Angles.h"
#include "baselib/math/Vector.h"
#include "game/entity/Entity.h"

class zkActor;

class zkActivator : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkActivator)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);
    void Think() override;

    bool IsOn() const { return (thinkFlags & THINK_GENERAL) != 0; }

private:
    void Event_Activate(zkEntity* activator);

    bool stay_on = false;
};

class zkDamagable : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkDamagable)

public:
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);
    void Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) override;

    int GetCount() const { return count; }
    int GetNextTriggerTime() const { return nextTriggerTime; }

private:
    void BecomeBroken(zkEntity* activator);
    // The shader state after a break: cycled, forced or drawn at random.
    float NextState() const;
    void Event_Activate(zkEntity* activator);
    void Event_RestoreDamagable();

    int count = 0;
    int nextTriggerTime = 0;
};

class zkExplodable : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkExplodable)

public:
    static constexpr int REMOVE_DELAY_MS = 2000;

    void Spawn();

private:
    void Event_Explode(zkEntity* activator);
};

class zkPhantomObjects : public zkEntity {
    ZK_CLASS_PROTOTYPE(zkPhantomObjects)

public:
    static constexpr float MAX_THROW_HEIGHT = 256.0f;
    static constexpr float THROWN_DAMAGE_SECONDS = 2.5f;

    zkPhantomObjects();
    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);
    void Think() override;

    const zkList<int>& GetThrowTimes() const { return throwTimes; }
    const zkList<zkVec3>& GetTargetPositions() const { return targetPositions; }
    int GetEndTime() const { return end_time; }

private:
    void Event_Activate(zkEntity* activator);
    // True when thinking should stop after this pass.
    bool ShouldStop(const zkActor* target) const;
    // Aims, throws or shakes the object; false when it is done with.
    bool UpdateObject(int index, zkEntity* object, const zkActor* target, const zkVec3& eye);
    void ThrowObject(int index, zkEntity* object, const zkActor* target);
    void ShakeObject(zkEntity* object, float secondsLeft);

    int end_time = 0;
    float throw_time = 0.0f;
    float shake_time = 0.0f;
    zkVec3 shake_ang = vec3Zero;
    float speed = 0.0f;
    int min_wait = 0;
    int max_wait = 0;
    int target = 0;  // entity handle of the actor aimed at, 0 for none
    zkList<int> throwTimes;
    zkList<zkVec3> targetPositions;
};

#endif
