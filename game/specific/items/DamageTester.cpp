/*
 * Measures the damage and hits per second that a target takes at several distances. Spawn clears
 * the totals and posts EV_WqResetTarget, which moves the target to its next position; Damage adds
 * up the hits there, and the first one schedules the following move. Once the positions run out
 * the entity removes itself, and its destructor prints the results.
 */
#include "game/specific/items/DamageTester.h"

#include <algorithm>
#include <cstdlib>

#include "game/GameLocal.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/GameEvents.h"

ZK_CLASS_DECLARATION(wqAnimatedEntity, wqDamageTester)
    ZK_EVENT(EV_WqResetTarget, wqDamageTester::Event_ResetTarget)
    ZK_EVENT(EV_WqCheckRemove, wqDamageTester::Event_CheckRemove)
ZK_END_CLASS

namespace {
constexpr const char* RESULT_HEADER =
    "\"Name\", \"Damage (Melee)\", \"Damage (Close)\", \"Damage (Medium)\", \"Damage (Far)\", \t\t"
    "\"Hits (Melee)\", \"Hits (Close)\", \"Hits (Medium)\", \"Hits (Far)\"\n";
}  // namespace

wqDamageTester::~wqDamageTester() {
    gameLocal.Printf("%s", ResultLine().c_str());
}

void wqDamageTester::Spawn() {
    entityFlags.takedamage = true;
    gameLocal.Printf("%s", RESULT_HEADER);
    // Both the length of a measurement and the divisor in ResultLine, hence the lower bound.
    testTime = std::max(MIN_TEST_SECONDS, static_cast<float>(std::atof(spawnArgs.GetString("testTime", "5"))));
    for (int i = 0; i < NUM_POSITIONS; i++) {
        spawnArgs.GetVector(FormatTemp("distance%d", i), "0 0 0", offsets[i]);
        damageTotal[i] = 0;
        hitCount[i] = 0;
    }
    weaponName = spawnArgs.GetString("weaponName", "None");
    startOrigin = GetPhysics()->GetOrigin();
    // One before the first position: Event_ResetTarget steps it to 0, and Damage ignores hits
    // until then.
    positionIndex = -1;
    PostEventMS(&EV_WqResetTarget, 0);
    GetPhysics()->SetContents(CONTENTS_SOLID);
}

zkStr wqDamageTester::ResultLine() const {
    zkStr line = "\nDAMAGE TEST RESULTS:\n\"";
    line += weaponName;
    line += "\"";
    for (int total : damageTotal) {
        // A total of 50 over 5 seconds prints as 10.0.
        line += FormatTemp(", %.1f", static_cast<float>(total) / testTime);
    }
    for (int hits : hitCount) {
        line += FormatTemp(", %.1f", static_cast<float>(hits) / testTime);
    }
    line += "\n\n";
    return line;
}

void wqDamageTester::Event_ResetTarget() {
    waitingForHit = true;
    health = UNHURT_HEALTH;
    positionIndex++;
    if (positionIndex > NUM_POSITIONS - 1) {
        PostEventMS(&EV_ImmediateRemove, 0);
        return;
    }
    GetPhysics()->SetOrigin(startOrigin + offsets[positionIndex]);
    UpdateVisuals();
    PostEventSec(&EV_WqCheckRemove, testTime);
}

void wqDamageTester::Event_CheckRemove() {
    // Moves on when nothing has hit the target in time; after a hit, Damage has already posted the
    // move. At position 0 the target waits for its first hit.
    if (waitingForHit && positionIndex > 0) {
        PostEventMS(&EV_WqResetTarget, 0);
    }
}

void wqDamageTester::Damage(zkEntity* inflictor, zkEntity* attacker, const zkVec3& dir, const char* damageDefName,
                            float damageScale, int location) {
    (void)inflictor;
    (void)attacker;
    (void)dir;
    (void)location;
    if (positionIndex < 0 || positionIndex >= NUM_POSITIONS) {
        return;
    }
    if (waitingForHit) {
        // Only the first hit at a position posts the move; one post per hit would skip positions.
        waitingForHit = false;
        PostEventSec(&EV_WqResetTarget, testTime);
    }
    const zkDict* def = gameLocal.FindEntityDefDict(damageDefName, false);
    if (def == nullptr) {
        gameLocal.Warning("wqDamageTester::Damage: Unknown damageDef '%s'", damageDefName);
        return;
    }
    const float total = static_cast<float>(def->GetInt("damage")) * damageScale +
                        static_cast<float>(damageTotal[positionIndex]);
    // Fractions are dropped at each hit: 10 plus 2.5 is kept as 12.
    damageTotal[positionIndex] = static_cast<int>(total);
    hitCount[positionIndex]++;
}
