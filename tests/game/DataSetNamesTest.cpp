// The names the game's code asks of the data set, checked against the data
// set itself: every definition the code deals, spawns or reads by name, and
// every script state it puts a monster of the data set in. A name the data
// set loses fails here instead of stopping a game on an unknown definition or
// an unknown script function.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameLocal.h"
#include "game/physics/Push.h"
#include "game/script/Program.h"
#include "game/specific/ai/MonsterAI.h"
#include "game/specific/monsters/harvester/Harvester.h"
#include "game/specific/monsters/hunter/Hunter.h"
#include "game/world/Target.h"
#include "tests/game/support/DataSetWorld.h"

namespace {

// A definition the code asks for by name, and what asks for it.
struct NamedDefinition {
    const char* name;
    const char* askedBy;
};

// Damage the code deals by name: each must exist and deal damage.
const std::vector<NamedDefinition> DAMAGE_BY_NAME = {
    {CRUSH_DAMAGE_DEF, "a crushing push, and the script's killMonsters"},
    {zkTarget_Damage::DEFAULT_DAMAGE_DEF, "a damage target without 'def_damage', and the tractor beam"},
    {"damage_gib", "a harvester stuck in a passageway, dying, or clearing its way"},
    {"damage_Gib", "a mover's push on a body that gibs (names are looked up in any case)"},
    {"damage_instantdeath", "the console's killMonsters and killThis"},
    {"damage_triggerhurt_1000", "the console's testDeath"},
    {"damage_movable20", "a keeper's lifted moveable, by default"},
    {"damage_vehicleCollision", "a vehicle running into something"},
    {"damage_vehicleCollision_gib", "a vehicle running into something it kills"},
    {"damage_moverCrush", "a blocked mover that crushes"},
    {"damage_doorbonk", "a model door shutting on something"},
    {"damage_cilia", "a sphere cilium's sting, by default"},
    {"damage_painTrigger", "a hurt trigger, by default"},
    {"damage_monsterfall", "a monster's deadly fall, and the tractor beam's drop"},
    {"damage_suicide", "the console's kill, and a wraith's end"},
    {"damage_telefrag", "a teleport onto someone"},
    {"damage_wraithminion", "a wraith's decay"},
};

// Other definitions the code spawns or reads by name.
const std::vector<NamedDefinition> DEFINITIONS_BY_NAME = {
    {zkGameLocal::PLAYER_CLASS, "every player of a single-player game"},
    {"player_brask_mp", "a multiplayer player's model and voice"},
    {"monster_possessed_vider", "the body a possessed player's spirit leaves"},
    {"projectile_crawler_proxy", "a crawler grenade's visible proxy"},
    {"object_pod", "a gasbag's pod landing"},
    {"ragdoll_base", "the figure editor's test figure"},
    {"ammo_types", "the ammunition table"},
    {"aas_types", "the navigation types a map loads"},
};

// The script states the code puts a monster of a class in, by name.
struct ClassStates {
    const zkTypeRecord& type;
    std::vector<const char*> states;
};

const std::vector<ClassStates> STATES_BY_CLASS = {
    {wqMonsterAI::Type, {wqMonsterAI::IDLE_STATE, wqMonsterAI::EMPTY_STATE}},
    {wqHunterSimple::Type,
     {"state_Combat", "state_HawkCombat", "state_PortalAttack", "state_DodgeLeft", "state_DodgeRight"}},
};

class DataSetNames : public DataSetWorldTest {};

TEST_F(DataSetNames, EveryDamageTheCodeDealsByNameIsDefinedAndDealsDamage) {
    for (const NamedDefinition& named : DAMAGE_BY_NAME) {
        const zkDict* def = gameLocal.FindEntityDefDict(named.name, false);
        if (def == nullptr) {
            ADD_FAILURE() << named.name << ", asked for by " << named.askedBy << ", is not defined";
            continue;
        }
        EXPECT_GT(def->GetInt("damage", "0"), 0) << named.name << ", asked for by " << named.askedBy;
    }
}

TEST_F(DataSetNames, EveryDefinitionTheCodeSpawnsOrReadsByNameIsDefined) {
    for (const NamedDefinition& named : DEFINITIONS_BY_NAME) {
        EXPECT_NE(gameLocal.FindEntityDefDict(named.name, false), nullptr)
            << named.name << ", asked for by " << named.askedBy;
    }
}

// The gibbing kinds tear apart what they kill; the others only hurt.
TEST_F(DataSetNames, TheDamageThatShouldGibDoes) {
    for (const char* name : {CRUSH_DAMAGE_DEF, "damage_gib", "damage_vehicleCollision_gib"}) {
        const zkDict* def = gameLocal.FindEntityDefDict(name, false);
        EXPECT_TRUE(def != nullptr && def->GetInt("gib", "0") != 0) << name;
    }
    const zkDict* plain = gameLocal.FindEntityDefDict("damage_vehicleCollision", false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetInt("gib", "0"), 0);
}

// Every definition of the data set that spawns a monster of a class, with the script object it runs.
TEST_F(DataSetNames, EveryMonsterScriptHasTheStatesTheCodePutsItIn) {
    StartMap();
    int monsters = 0;
    for (const std::string& name : datasetworld::DefinitionNames()) {
        const zkDict* def = gameLocal.FindEntityDefDict(name.c_str(), false);
        ASSERT_NE(def, nullptr) << name;
        const zkTypeRecord* type = zkClass::GetClass(def->GetString("spawnclass"));
        const char* scriptObject = def->GetString("scriptobject");
        if (type == nullptr || scriptObject[0] == '\0') {
            continue;
        }
        const zkTypeDef* scriptType = gameLocal.program.FindTypeByName(scriptObject);
        for (const ClassStates& classStates : STATES_BY_CLASS) {
            if (!type->IsType(classStates.type)) {
                continue;
            }
            monsters++;
            ASSERT_NE(scriptType, nullptr) << name << "'s script object " << scriptObject;
            for (const char* state : classStates.states) {
                EXPECT_NE(gameLocal.program.FindFunction(state, scriptType), nullptr)
                    << name << " (" << scriptObject << ") has no " << state;
            }
        }
    }
    EXPECT_GT(monsters, 10) << "the data set's monsters were looked at";
}

// A grunt a tractor beam takes hold of waits in the empty state, and when let go takes up its watch again.
TEST_F(DataSetNames, AGruntHeldAndLetGoByATractorBeamGoesBackToItsWatch) {
    ScopedCVarValue monsters(g_monsters, 1);
    StartMap();
    zkEntity* spawned = SpawnMonster("monster_demo_grunt", "grunt");
    ASSERT_NE(spawned, nullptr);
    ASSERT_TRUE(spawned->IsType(wqMonsterAI::Type));
    auto* grunt = static_cast<wqMonsterAI*>(spawned);
    Frame();
    ASSERT_EQ(GameError([&] { grunt->OnTractorHold(); }), "");
    ASSERT_NE(grunt->CurrentState(), nullptr);
    const std::string held = std::string("vesk_grunt::") + wqMonsterAI::EMPTY_STATE;
    EXPECT_EQ(grunt->CurrentState()->name.c_str(), held);
    for (int i = 0; i < 5; i++) {
        ASSERT_EQ(GameError([&] { Frame(); }), "");
    }
    EXPECT_EQ(grunt->CurrentState()->name.c_str(), held) << "it waits while held";
    ASSERT_EQ(GameError([&] { grunt->OnTractorRelease(); }), "");
    ASSERT_EQ(GameError([&] { Frame(); }), "");
    EXPECT_STREQ(grunt->CurrentState()->name.c_str(), "vesk_grunt::state_wait")
        << "its watch, where its script starts it";
}

// A hunter given an enemy (as a hawk's attack gives it one) fights it from its combat state.
TEST_F(DataSetNames, AHunterGivenAnEnemyFightsItFromItsCombatState) {
    ScopedCVarValue monsters(g_monsters, 1);
    StartMap();
    zkEntity* hunter = SpawnMonster("monster_demo_hunter", "hunter");
    zkEntity* grunt = SpawnMonster("monster_demo_grunt", "grunt");
    ASSERT_TRUE(hunter != nullptr && hunter->IsType(wqHunterSimple::Type));
    ASSERT_TRUE(grunt != nullptr && grunt->IsType(zkActor::Type));
    Frame();
    auto* fighter = static_cast<wqHunterSimple*>(hunter);
    ASSERT_EQ(GameError([&] { fighter->AcquireEnemy(static_cast<zkActor*>(grunt)); }), "");
    ASSERT_NE(fighter->CurrentState(), nullptr);
    EXPECT_STREQ(fighter->CurrentState()->name.c_str(), "vesk_hunter::state_Combat");
    for (int i = 0; i < 5; i++) {
        ASSERT_EQ(GameError([&] { Frame(); }), "");
    }
    EXPECT_EQ(fighter->GetEnemy(), grunt) << "it keeps after its enemy";
}

// A damage target without a damage of its own hurts what it targets with the data set's plain damage.
TEST_F(DataSetNames, ADamageTargetWithoutItsOwnDamageHurtsItsTargetWithThePlainDamage) {
    ScopedCVarValue monsters(g_monsters, 1);
    StartMap();
    zkEntity* grunt = SpawnMonster("monster_demo_grunt", "grunt");
    ASSERT_NE(grunt, nullptr);
    zkDict args;
    args.Set("classname", "target_damage");
    args.Set("name", "hurt");
    args.Set("target", "grunt");
    zkEntity* target = nullptr;
    ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &target));
    Frame();
    const int before = grunt->health;
    ASSERT_EQ(GameError([&] { Activate(target); }), "");
    const zkDict* plain = gameLocal.FindEntityDefDict(zkTarget_Damage::DEFAULT_DAMAGE_DEF, false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(grunt->health, before - plain->GetInt("damage"));
}

}  // namespace
