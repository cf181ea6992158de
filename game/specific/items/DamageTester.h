#ifndef GAME_SPECIFIC_ITEMS_DAMAGETESTER_H
#define GAME_SPECIFIC_ITEMS_DAMAGETESTER_H

// A tuning target for test maps. It cannot be hurt: it stands in turn at
// four ranges (melee, close, medium, far) and, from the first hit at each,
// counts the hits and sums the damage that the weapon deals for a fixed
// time. A range that gets no hit within that time is given up (the first
// waits for ever). When it goes, finished or not, it prints its rates per
// second as one comma-separated line under the header it printed at spawn.

#include "baselib/math/Vector.h"
#include "baselib/text/Str.h"
#include "game/specific/entity/AnimatedEntity.h"
#include "renderer/material/ContentsFlags.h"

class wqDamageTester : public wqAnimatedEntity {
    ZK_CLASS_PROTOTYPE(wqDamageTester)

public:
    static constexpr int NUM_POSITIONS = 4;
    static constexpr int UNHURT_HEALTH = 999999;
    static constexpr float MIN_TEST_SECONDS = 1.0f;

    ~wqDamageTester() override;

    void Spawn();
    void Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                float damageScale, int location) override;

    // The comma-separated result line, as printed when the tester goes.
    zkStr ResultLine() const;

    int GetPositionIndex() const { return positionIndex; }
    bool IsWaitingForHit() const { return waitingForHit; }
    float GetTestTime() const { return testTime; }
    int GetDamageTotal(int position) const { return damageTotal[position]; }
    int GetHitCount(int position) const { return hitCount[position]; }

    void Event_ResetTarget();
    void Event_CheckRemove();

private:
    bool waitingForHit = false;
    int positionIndex = -1;
    float testTime = 5.0f;
    zkVec3 startOrigin = vec3Zero;
    int damageTotal[NUM_POSITIONS] = {};
    int hitCount[NUM_POSITIONS] = {};
    zkVec3 offsets[NUM_POSITIONS] = {};
    zkStr weaponName;
};

#endif
