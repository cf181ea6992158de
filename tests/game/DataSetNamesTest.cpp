// The names the game's code asks of the data set, checked against the data
// set itself: every definition the code deals, spawns or reads by name. A
// name the data set loses fails here instead of stopping a game on an unknown
// definition.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameLocal.h"
#include "game/physics/Push.h"
#include "game/specific/monsters/harvester/Harvester.h"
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
    {wqHarvesterSimple::GIB_DAMAGE_DEF, "a harvester stuck in a passageway, dying, or clearing its way"},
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
    for (const char* name : {CRUSH_DAMAGE_DEF, wqHarvesterSimple::GIB_DAMAGE_DEF, "damage_vehicleCollision_gib"}) {
        const zkDict* def = gameLocal.FindEntityDefDict(name, false);
        EXPECT_TRUE(def != nullptr && def->GetInt("gib", "0") != 0) << name;
    }
    const zkDict* plain = gameLocal.FindEntityDefDict("damage_vehicleCollision", false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetInt("gib", "0"), 0);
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
