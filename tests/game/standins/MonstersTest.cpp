// The monsters and the entities they use hang in the class tree under the
// superclasses they are written for, run their own spawn, save and restore
// steps where they have them, and answer exactly the events of their tables,
// in table order, with the argument letters and return types scripts
// compile against.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/gamesys/Class.h"
#include "game/specific/ai/AINode.h"
#include "game/specific/monsters/Hawk.h"
#include "game/specific/monsters/harvester/JetpackHarvester.h"
#include "game/specific/monsters/Keeper.h"
#include "game/specific/ai/MonsterAI.h"
#include "game/specific/ai/MonsterEvents.h"
#include "game/specific/monsters/Mutate.h"
#include "game/specific/monsters/MutilatedHuman.h"
#include "game/specific/monsters/PossessedVider.h"
#include "game/specific/monsters/SphereBoss.h"
#include "game/specific/monsters/Wraith.h"
#include "game/specific/reactions/AIInspector.h"
#include "game/specific/reactions/ReactionVolume.h"
#include "game/specific/projectiles/Projectile.h"
#include "tests/game/GameTestFixture.h"
#include "tests/game/ai/AIFixture.h"

namespace {

// Tells whether a class brings its own function for a spawn, save or restore step or uses the one
// of its superclass.
enum class step_t { OWN, INHERITED };
// These constants let the table rows below say OWN and INHERITED without the enum's name in front.
constexpr step_t OWN = step_t::OWN;
constexpr step_t INHERITED = step_t::INHERITED;

// One expected class: its registered name, its direct superclass, and for each of the three steps
// whether its function differs from that superclass's.
struct typeRow_t {
    const char* name;
    const char* superclass;
    step_t spawn;
    step_t save;
    step_t restore;
};

// This table drives two tests, the one on the class tree and the one on event order. A class
// listed here without rows in EVENT_TABLE, such as wqAINode or wqPossessedVider, is thereby
// expected to have an empty event table of its own. A new monster with events needs a row here as
// well as its event rows, or the order of its events is not compared.
constexpr typeRow_t TYPE_TABLE[] = {
    {"wqMonsterAI", "zkAI", OWN, OWN, OWN},
    {"wqAINode", "zkEntity", INHERITED, OWN, OWN},
    {"wqNoClipEnt", "zkEntity", OWN, INHERITED, INHERITED},
    {"wqAIInspector", "wqMonsterAI", INHERITED, OWN, OWN},
    {"wqJetpackHarvesterSimple", "wqMonsterAI", OWN, OWN, OWN},
    {"wqKeeperSimple", "wqMonsterAI", OWN, OWN, OWN},
    {"wqMutate", "wqMonsterAI", INHERITED, INHERITED, INHERITED},
    {"wqMutilatedHuman", "wqMonsterAI", OWN, OWN, OWN},
    {"wqAIPassageway", "wqAnimated", OWN, OWN, OWN},
    {"wqPossessedVider", "wqMonsterAI", OWN, OWN, OWN},
    {"wqReactionVolume", "zkEntity", OWN, OWN, OWN},
    {"wqAISpawnCase", "wqAnimated", OWN, OWN, OWN},
    {"wqSphereBoss", "wqMonsterAI", OWN, OWN, OWN},
    {"wqHawk", "wqMonsterAI", OWN, OWN, OWN},
    {"wqHawkTarget", "zkEntity", OWN, OWN, OWN},
    {"wqWraith", "wqMonsterAI", OWN, OWN, OWN},
};

// A class that does not define a step has the same function pointer in its type record as its
// superclass, so a difference between the two means the class has its own. The comparison reaches
// one level up: INHERITED for wqMutate says that it shares wqMonsterAI's function, wherever that
// one comes from.
step_t Step(bool differsFromSuperclass) { return differsFromSuperclass ? OWN : INHERITED; }

TEST(MonsterTypes, SitUnderTheirSuperclassesWithTheirOwnStepsOrNone) {
    for (const typeRow_t& row : TYPE_TABLE) {
        // The lookup goes by name through the class registry, so a class that is compiled but not
        // registered fails here. Both lookups are asserted because the lines below read through
        // the pointers.
        const zkTypeRecord* record = zkClass::GetClass(row.name);
        ASSERT_NE(record, nullptr) << row.name;
        const zkTypeRecord* super = zkClass::GetClass(row.superclass);
        ASSERT_NE(super, nullptr) << row.superclass;
        // The resolved link and the superclass name are separate fields of the record, so both are
        // checked.
        EXPECT_EQ(record->super, super) << row.name;
        EXPECT_STREQ(record->superclass, row.superclass);
        // For wqNoClipEnt, for instance, the spawn pointer must differ from zkEntity's while the
        // save and restore pointers must be equal to it.
        EXPECT_EQ(Step(record->Spawn != super->Spawn), row.spawn) << row.name << " spawn";
        EXPECT_EQ(Step(record->Save != super->Save), row.save) << row.name << " save";
        EXPECT_EQ(Step(record->Restore != super->Restore), row.restore) << row.name << " restore";
    }
}

// One expected event of one class. The format holds one letter per argument, so "sddf" means four
// arguments and an empty string none. The return type is a single character, and the 0 in many
// rows is the number zero, not the digit '0'. An event answered by several classes, such as
// "activate", has a row for each of them, and those rows must agree because they are checked
// against one shared definition.
struct eventRow_t {
    const char* classname;
    const char* event;
    const char* format;
    char returnType;
};

// Each class's own table, in table order.
const eventRow_t EVENT_TABLE[] = {
    {"wqMonsterAI", "<attackMissileEx>", "sd", 0},
    {"wqMonsterAI", "findReaction", "s", 'E'},
    {"wqMonsterAI", "useReaction", "", 0},
    {"wqMonsterAI", "setMeleeRange", "f", 0},
    {"wqMonsterAI", "enemyOnSide", "", 'f'},
    {"wqMonsterAI", "hitCheck", "Es", 'd'},
    {"wqMonsterAI", "createMonsterPortal", "", 'f'},
    {"wqMonsterAI", "getShootTarget", "", 'E'},
    {"wqMonsterAI", "triggerReactEnt", "", 0},
    {"wqMonsterAI", "<initialWallwalk>", "", 0},
    {"wqMonsterAI", "getVehicle", "", 'E'},
    {"wqMonsterAI", "enemyAimingAtMe", "", 'd'},
    {"wqMonsterAI", "reachedEntity", "e", 'd'},
    {"wqMonsterAI", "<enemyOnSpawn>", "", 0},
    {"wqMonsterAI", "spawnFX", "s", 0},
    {"wqMonsterAI", "splashDamage", "s", 0},
    {"wqMonsterAI", "<setVehicleState>", "", 0},
    {"wqMonsterAI", "<postspawn>", "", 0},
    {"wqMonsterAI", "followPath", "s", 0},
    {"wqMonsterAI", "getLastReachableEnemyPos", "", 'v'},
    {"wqMonsterAI", "enemyIsA", "s", 'd'},
    {"wqMonsterAI", "subtitle", "d", 0},
    {"wqMonsterAI", "<subtitleOff>", "", 0},
    {"wqMonsterAI", "enableHeadlook", "", 0},
    {"wqMonsterAI", "disableHeadlook", "", 0},
    {"wqMonsterAI", "enableEyelook", "", 0},
    {"wqMonsterAI", "disableEyelook", "", 0},
    {"wqMonsterAI", "facingEnemy", "f", 'd'},
    {"wqMonsterAI", "bossBar", "d", 0},
    {"wqMonsterAI", "<fallNow>", "", 0},
    {"wqMonsterAI", "allowFall", "d", 0},
    {"wqMonsterAI", "inPlayerFov", "", 'd'},
    {"wqMonsterAI", "<enemyIsSpirit>", "ee", 0},
    {"wqMonsterAI", "<enemyIsPhysical>", "ee", 0},
    {"wqMonsterAI", "isRagdoll", "", 'd'},
    {"wqMonsterAI", "moveDone", "", 'd'},
    {"wqMonsterAI", "setShootTarget", "E", 0},
    {"wqMonsterAI", "enemyInGravityZone", "", 'f'},
    {"wqMonsterAI", "setLookOffset", "v", 0},
    {"wqMonsterAI", "setHeadFocusRate", "f", 0},
    {"wqMonsterAI", "flyZip", "", 0},
    {"wqMonsterAI", "useConsole", "e", 0},
    {"wqMonsterAI", "testMeleeDef", "s", 'f'},
    {"wqMonsterAI", "enemyInVehicle", "", 'd'},
    {"wqMonsterAI", "enemyOnWallwalk", "", 'd'},
    {"wqMonsterAI", "alertAI", "ef", 0},
    {"wqMonsterAI", "testAnimMoveBlocked", "s", 'e'},
    {"wqMonsterAI", "inGravityZone", "", 'd'},
    {"wqMonsterAI", "startSoundDelay", "sddf", 'f'},
    {"wqMonsterAI", "setTeam", "d", 0},
    {"wqMonsterAI", "getAttackPoint", "", 'v'},
    {"wqMonsterAI", "hideNoDormant", "", 0},
    {"wqMonsterAI", "soundOnModel", "", 0},
    {"wqMonsterAI", "activatePhysics", "", 0},
    {"wqMonsterAI", "isVehicleDocked", "", 'd'},
    {"wqMonsterAI", "enemyInSpirit", "", 'd'},
    {"wqAIInspector", "<postspawn>", "", 0},
    {"wqAIInspector", "<checkreactions>", "e", 0},
    {"wqJetpackHarvesterSimple", "removeJetFx", "", 0},
    {"wqJetpackHarvesterSimple", "activate", "e", 0},
    {"wqJetpackHarvesterSimple", "createJetFx", "", 0},
    {"wqJetpackHarvesterSimple", "launchMine", "d", 0},
    {"wqJetpackHarvesterSimple", "<appendFxToList>", "e", 0},
    {"wqJetpackHarvesterSimple", "<onProjectileLaunch>", "e", 0},
    {"wqJetpackHarvesterSimple", "<dodgeProjectile>", "e", 0},
    {"wqJetpackHarvesterSimple", "isEnemySniping", "", 'd'},
    {"wqJetpackHarvesterSimple", "numMines", "", 'f'},
    {"wqJetpackHarvesterSimple", "<appendHoverFx>", "e", 0},
    {"wqKeeperSimple", "keeper_StartBlast", "e", 0},
    {"wqKeeperSimple", "keeper_EndBlast", "", 0},
    {"wqKeeperSimple", "keeper_UpdateTelepathicThrow", "", 0},
    {"wqKeeperSimple", "keeper_TelepathicThrow", "", 0},
    {"wqKeeperSimple", "keeper_StartTeleport", "", 0},
    {"wqKeeperSimple", "keeper_EndTeleport", "", 0},
    {"wqKeeperSimple", "keeper_TeleportExit", "", 0},
    {"wqKeeperSimple", "keeper_createPortal", "", 0},
    {"wqKeeperSimple", "keeper_enableShield", "", 0},
    {"wqKeeperSimple", "keeper_disableShield", "", 0},
    {"wqKeeperSimple", "<assignShieldFx>", "e", 0},
    {"wqKeeperSimple", "keeper_Trigger", "", 0},
    {"wqKeeperSimple", "keeper_TeleportEnter", "", 0},
    {"wqKeeperSimple", "keeper_StartHeadFx", "", 0},
    {"wqKeeperSimple", "keeper_EndHeadFx", "", 0},
    {"wqKeeperSimple", "<assignHeadFx>", "e", 0},
    {"wqKeeperSimple", "keeper_TriggerEntity", "e", 0},
    {"wqKeeperSimple", "keeper_ThrowEntity", "e", 0},
    {"wqKeeperSimple", "keeper_GetTriggerEntity", "", 'e'},
    {"wqKeeperSimple", "keeper_GetThrowEntity", "", 'e'},
    {"wqKeeperSimple", "keeper_forceDisableShield", "", 0},
    {"wqMutate", "<onProjectileLaunch>", "e", 0},
    {"wqMutilatedHuman", "alertFriends", "", 0},
    {"wqMutilatedHuman", "dropBinds", "", 0},
    {"wqMutilatedHuman", "<dropProjectiles>", "", 0},
    {"wqAIPassageway", "<AnimDone>", "d", 0},
    {"wqAIPassageway", "activate", "e", 0},
    {"wqAIPassageway", "<postspawn>", "", 0},
    {"wqAIPassageway", "enable", "", 0},
    {"wqAIPassageway", "disable", "", 0},
    {"wqAISpawnCase", "activate", "e", 0},
    {"wqAISpawnCase", "<createAI>", "", 0},
    {"wqAISpawnCase", "<autotrigger>", "", 0},
    {"wqSphereBoss", "<updateTarget>", "", 0},
    {"wqSphereBoss", "directMoveToPosition", "v", 0},
    {"wqSphereBoss", "getCircleNode", "", 'e'},
    {"wqSphereBoss", "spinClouds", "f", 0},
    {"wqSphereBoss", "setSeekScale", "f", 0},
    {"wqHawk", "perchChatter", "", 0},
    {"wqHawk", "<perchSquawk>", "", 0},
    {"wqHawk", "<checkForTarget>", "", 0},
    {"wqHawk", "<checkForEnemy>", "", 0},
    {"wqHawk", "<landAnim>", "", 0},
    {"wqHawk", "<prelandAnim>", "", 0},
    {"wqHawk", "<idleAnim>", "", 0},
    {"wqHawk", "<viderIdleAnim>", "", 0},
    {"wqHawk", "<flyAnim>", "", 0},
    {"wqHawk", "<glideAnim>", "", 0},
    {"wqHawk", "<takeOffAnim>", "", 0},
    {"wqHawk", "<takeOffAnimB>", "", 0},
    {"wqHawkTarget", "callHawk", "fff", 0},
    {"wqHawkTarget", "releaseHawk", "", 0},
    {"wqHawkTarget", "setPerchState", "f", 0},
    {"wqWraith", "<flee>", "", 0},
    {"wqWraith", "<playanimmoveend>", "", 0},
    {"wqWraith", "findEnemy", "d", 'e'},
    {"wqWraith", "activate", "e", 0},
};

// Lists the names in the class's own callback table and does not follow the superclass, so
// inherited events are left out. The record is read without a check, so the name must be that of a
// registered class.
std::vector<std::string> OwnEvents(const char* classname) {
    std::vector<std::string> names;
    const zkTypeRecord* record = zkClass::GetClass(classname);
    // The table has no stored length; an entry with a null event ends it.
    for (const zkEventCallback* entry = record->eventCallbacks; entry->event != nullptr; entry++) {
        names.emplace_back(entry->event->GetName());
    }
    return names;
}

// The expected list is picked from EVENT_TABLE in the order of its rows. Comparing whole lists
// catches a missing, an additional and a misplaced event alike, so rows must be added at the place
// where the class's table has the event.
TEST(MonsterEventTables, HoldEachClassesEventsInTableOrder) {
    for (const typeRow_t& row : TYPE_TABLE) {
        std::vector<std::string> expected;
        for (const eventRow_t& event : EVENT_TABLE) {
            // One side is made a std::string so that the text is compared; two plain char pointers
            // would be compared by address.
            if (std::string(event.classname) == row.name) {
                expected.emplace_back(event.event);
            }
        }
        EXPECT_EQ(OwnEvents(row.name), expected) << row.name;
    }
}

TEST(MonsterEventTables, DeclareEveryEventWithItsArgumentLettersAndReturn) {
    for (const eventRow_t& row : EVENT_TABLE) {
        // Definitions are found by event name alone, without regard to the class. This test covers
        // what an event looks like, and the one above covers which class answers it.
        const zkEventDef* def = zkEventDef::FindEvent(row.event);
        ASSERT_NE(def, nullptr) << row.event;
        // Scripts are compiled against these letters, so even a change of case, such as 'e' for
        // 'E', has to show up as a failure.
        EXPECT_STREQ(def->GetArgFormat(), row.format) << row.event;
        EXPECT_EQ(def->GetReturnType(), row.returnType) << row.event;
    }
}

TEST(MonsterEventTables, DeclarationsNoMonsterAnswersStillExist) {
    // These definitions have no row in EVENT_TABLE, so they are named directly by their variables.
    const struct {
        const zkEventDef* def;
        const char* format;
        char returnType;
    } cases[] = {
        {&EV_MonsterAI_GetAttackNode, "", 'v'},
        {&EV_Hawk_Hawkaction, "ed", 0},
        {&EV_Hawk_PerchTicker, "", 0},
    };
    for (const auto& c : cases) {
        // Going from the definition to its number and back must give the same object, which shows
        // that the event is registered under its own number.
        EXPECT_EQ(zkEventDef::GetEventByNumber(c.def->GetEventNum()), c.def) << c.def->GetName();
        EXPECT_STREQ(c.def->GetArgFormat(), c.format) << c.def->GetName();
        EXPECT_EQ(c.def->GetReturnType(), c.returnType) << c.def->GetName();
    }
}

class MonsterEventAnswers : public GameTest {};

TEST_F(MonsterEventAnswers, SubclassesAnswerTheMonsterBaseEventsAndNoClassAnswersTheUnusedOnes) {
    // These classes do not list the two base events in their own tables, so a positive answer
    // shows that events are inherited from wqMonsterAI.
    const zkTypeRecord* subclasses[] = {&wqWraith::Type, &wqHawk::Type, &wqMutate::Type, &wqSphereBoss::Type};
    for (const zkTypeRecord* type : subclasses) {
        EXPECT_TRUE(type->RespondsTo(EV_MonsterAI_FindReaction)) << type->classname;
        EXPECT_TRUE(type->RespondsTo(EV_MonsterAI_EnemyInSpirit)) << type->classname;
    }
    // The counterpart: wqAINode derives from zkEntity and not from wqMonsterAI, so it must not
    // answer a monster event.
    EXPECT_FALSE(wqAINode::Type.RespondsTo(EV_MonsterAI_FindReaction));
    // Inheritance works in one direction. wqMutate adds this event in its own table, and its
    // superclass must not answer it because of that.
    EXPECT_TRUE(wqMutate::Type.RespondsTo(EV_Projectile_OnProjectileLaunch));
    EXPECT_FALSE(wqMonsterAI::Type.RespondsTo(EV_Projectile_OnProjectileLaunch));
    // The search covers every registered class and not just the monsters, so a class elsewhere
    // that starts to answer one of these two events fails the test too.
    for (const zkEventDef* unused : {&EV_MonsterAI_GetAttackNode, &EV_Hawk_PerchTicker}) {
        for (int i = 0; i < zkClass::GetNumTypes(); i++) {
            const zkTypeRecord* type = zkClass::GetTypeByNumber(i);
            EXPECT_FALSE(type->RespondsTo(*unused)) << type->classname << " answers " << unused->GetName();
        }
    }
}

}  // namespace
