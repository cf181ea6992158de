// The monster classes hang under the monster base and answer the
// events of their tables, with the argument letters and return types
// scripts compile against.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/gamesys/Class.h"
#include "game/gamesys/Event.h"
#include "game/specific/ai/MonsterEvents.h"
#include "game/specific/monsters/Centurion.h"
#include "game/specific/monsters/Crawler.h"
#include "game/specific/monsters/Gasbag.h"
#include "game/specific/monsters/harvester/Harvester.h"
#include "game/specific/monsters/harvester/JetpackHarvester.h"
#include "game/specific/monsters/hunter/Hunter.h"
#include "game/specific/monsters/Mutate.h"

namespace {

// One expected table entry. The letters in args are compared as a whole string, so their order
// counts: "ed" is an entity followed by an integer, and "de" would not match it.
struct eventRow_t {
    const char* name;
    const char* args;
    char returns;  // 0 for none
};

// The rows of a class must be its complete table and not a sample, because the test also compares
// the number of entries. An event added to a class needs a row here as well.
struct classRow_t {
    const zkTypeRecord* type;
    std::vector<eventRow_t> events;
};

// Two loops work together: the count rejects an entry with no row here, and the search by name
// rejects a row with no entry.
TEST(MonsterClasses, EachAnswersItsEventsUnderTheMonsterBase) {
    const classRow_t classes[] = {
        {&wqCenturion::Type,
         {{"centurionFire", "d", 0}, {"centurionRoar", "", 0}, {"centurionArmChop", "", 0},
          {"centurionLooseArm", "", 0}, {"playerInBox", "dE", 0}, {"reachedTunnel", "", 0},
          {"moveToTunnel", "", 'd'}, {"preForcefieldNotify", "", 0}, {"forcefieldToggle", "d", 0},
          {"checkForObstructions", "d", 'd'}, {"moveToObstruction", "", 0}, {"destroyObstruction", "", 0},
          {"reachedObstruction", "", 0}, {"closeToObstruction", "", 'd'}, {"<backhandImpulse>", "e", 0},
          {"enemyCloseToObstruction", "", 'd'}, {"takeDamage", "d", 0}, {"findNearbyEnemy", "f", 'e'}}},
        {&wqCrawler::Type, {{"<touch>", "et", 0}}},
        {&wqGasbagSimple::Type,
         {{"acidBlast", "", 0}, {"<acidDrip>", "", 0}, {"<deathCloud>", "", 0}, {"launchPod", "", 0},
          {"<newPod>", "e", 0}, {"<spawnBlastDebris>", "", 0}, {"chargeEnemy", "", 0}, {"grabEnemy", "", 'f'},
          {"biteEnemy", "", 0}, {"directMoveToPosition", "v", 0}, {"<bindUnfroze>", "e", 0},
          {"grabCheck", "", 'd'}, {"moveToGrabPosition", "", 0}, {"checkRange", "", 'd'},
          {"enemyRangeZ", "", 'f'}}},
        {&wqHarvesterSimple::Type,
         {{"<onProjectileLaunch>", "e", 0}, {"<antiProjectileAttack>", "e", 0}, {"<startPreDeath>", "", 0},
          {"<handlePassageway>", "", 0}, {"<enterPassageway>", "e", 0}, {"<exitPassageway>", "e", 0},
          {"useThisPassageway", "ed", 0}, {"<appendFxToList>", "e", 0}, {"gibOnDeath", "d", 0}}},
        {&wqHunterSimple::Type,
         {{"<onProjectileLaunch>", "e", 0}, {"<onProjectileHit>", "e", 0}, {"laserOn", "", 0},
          {"laserOff", "", 0}, {"escapePortal", "", 0}, {"<assignSniperFx>", "e", 0}, {"kickAngle", "v", 0},
          {"<assignFlashLightFx>", "e", 0}, {"flashLightOn", "", 0}, {"flashLightOff", "", 0},
          {"enemyCanSee", "", 'd'}, {"printAction", "s", 0}, {"getAlly", "", 'e'}, {"triggerDelay", "Ef", 0},
          {"callBackup", "f", 0}, {"saySound", "s", 'f'}, {"<checkRush>", "", 0}, {"<checkRetreat>", "", 0},
          {"sayEnemyInfo", "", 'd'}, {"setNextVoiceTime", "d", 0}, {"getCoverNode", "", 'v'},
          {"getCoverPoint", "", 'v'}, {"getSightNode", "", 'v'}, {"getNearSightPoint", "", 'v'},
          {"<blocked>", "", 0}, {"<enemyPortal>", "e", 0}, {"getEnemyPortal", "", 'e'},
          {"enemyVehicleDocked", "", 'd'}}},
    };
    // The trace of a failure is the class name streamed after each check, since all classes share
    // these few lines.
    for (const classRow_t& row : classes) {
        // The name of the direct superclass is compared, so putting a class between one of these
        // and the monster base fails here even though the events would still be inherited.
        EXPECT_STREQ(row.type->superclass, "wqMonsterAI") << row.type->classname;
        int own = 0;
        // The table has no stored length; an entry whose event is null ends it. For wqCenturion
        // the loop must count 18 entries, for wqCrawler one.
        for (const zkEventCallback* entry = row.type->eventCallbacks; entry->event != nullptr; entry++) {
            own++;
        }
        EXPECT_EQ(own, static_cast<int>(row.events.size())) << row.type->classname;
        for (const eventRow_t& event : row.events) {
            // The lookup goes through the registry of all events by name, angle brackets included,
            // so it also proves that the event is registered under that spelling.
            const zkEventDef* def = zkEventDef::FindEvent(event.name);
            // Must be an ASSERT, as def is dereferenced on the next lines. It ends the whole test,
            // so the remaining rows and classes are not checked after it.
            ASSERT_NE(def, nullptr) << event.name;
            EXPECT_STREQ(def->GetArgFormat(), event.args) << event.name;
            EXPECT_EQ(def->GetReturnType(), event.returns) << event.name;
            bool answered = false;
            for (const zkEventCallback* entry = row.type->eventCallbacks; entry->event != nullptr; entry++) {
                // Entries are matched by address and not by name: the class has to answer the very
                // definition that the registry returns.
                answered = answered || entry->event == def;
            }
            EXPECT_TRUE(answered) << row.type->classname << " " << event.name;
        }
    }
}

// The attack-node question and the perch ticker are declared for scripts but answered by no class; the launch
// warning reaches only the four monsters that dodge or shield against shots, never the monster base itself.
TEST(MonsterClasses, TheDeclaredButUnansweredEventsReachNoClass) {
    // The launch event is fetched by name, and its absence must stop the test before the loop
    // dereferences it.
    const zkEventDef* launched = zkEventDef::FindEvent("<onProjectileLaunch>");
    ASSERT_NE(launched, nullptr);
    // Exactly these families may answer the launch warning. Another class that takes up the event
    // has to be added here, or the equality in the loop fails for it.
    const zkTypeRecord* const dodgers[] = {&wqHarvesterSimple::Type, &wqHunterSimple::Type,
                                           &wqJetpackHarvesterSimple::Type, &wqMutate::Type};
    // Walks the types of the whole program, so a newly registered class is covered without any
    // change to this test.
    for (int i = 0; i < zkClass::GetNumTypes(); i++) {
        const zkTypeRecord* type = zkClass::GetTypeByNumber(i);
        // These two checks stand before the monster filter because they hold for every type,
        // monster or not.
        EXPECT_FALSE(type->RespondsTo(EV_MonsterAI_GetAttackNode)) << type->classname;
        EXPECT_FALSE(type->RespondsTo(EV_Hawk_PerchTicker)) << type->classname;
        if (!type->IsType(wqMonsterAI::Type)) {
            continue;
        }
        bool dodger = false;
        for (const zkTypeRecord* own : dodgers) {
            // IsType also accepts descendants, so a class derived from a listed one is expected to
            // answer the warning too.
            dodger = dodger || type->IsType(*own);
        }
        // An equality checks both directions: a listed family that stopped answering fails, and so
        // does any other monster that began to.
        EXPECT_EQ(type->RespondsTo(*launched), dodger) << type->classname;
    }
}

}  // namespace
