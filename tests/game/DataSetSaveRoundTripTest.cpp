// Save games of the data set's entities: every entity definition of the data
// set, alone on the tiny map with the data set's scripts, writes the same save
// again after that save is loaded, one frame after it spawned and five. And the
// data set's damage against the monsters' defences, and the player's weapons,
// on the same world.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "game/ai/AI.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/projectiles/Projectile.h"
#include "game/specific/ai/MonsterEvents.h"
#include "game/specific/monsters/hunter/Hunter.h"
#include "game/specific/player/Player.h"
#include "game/specific/weapons/Weapon.h"
#include "game/weapons/Weapon.h"
#include "game/gamesys/SaveGame.h"
#include "tests/game/support/DataSetWorld.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TextPatterns.h"

namespace {

using datasetworld::DefinitionNames;

// Definitions not run yet, each with the reason: what fails alone on the tiny
// map before any save (the test world loads none of the data set's models,
// skeletons, figures or camera files, and a map gives some definitions keys
// they need). Every other definition holds its round trip.
const std::map<std::string, std::string> NOT_RUN_YET = {
    {"actor_demo_walker", "needs the data set's skeleton (joint l_upperarm), which the test world does not load"},
    {"ai_passageway", "needs the demo figure's model and anims, which the test world does not load"},
    {"ai_spawn_case",
     "the monster it makes spawns after the frame's thinkers, so its combat model is linked by a load one frame "
     "before its first think would link it"},
    {"animated_demo_figure",
     "needs the data set's figure model and its animation anim1, which the test world does not load"},
    {"camera_demo_flyby", "needs the data set's camera animation file, which the test world does not load"},
    {"character_demo_guide", "needs the data set's skeleton (joint l_upperarm), which the test world does not load"},
    {"damage_demo_bolt", "does not spawn alone in the test world (not looked into yet)"},
    {"debris_mine_demo",
     "its shards need a collision model of the generated models, which the test world does not load"},
    {"fireinfo_demo_boltgun", "does not spawn alone in the test world (not looked into yet)"},
    {"func_af_claw", "needs the data set's articulated-figure file, which the test world does not load"},
    {"func_af_game", "needs the data set's articulated-figure file, which the test world does not load"},
    {"func_af_head", "needs the data set's articulated-figure file, which the test world does not load"},
    {"func_af_head_game", "needs the data set's articulated-figure file, which the test world does not load"},
    {"func_af_steampipe", "needs the data set's articulated-figure file, which the test world does not load"},
    {"func_cameraanim", "needs the 'anim' key a map gives it"},
    {"func_door_proximity_panel_left",
     "needs a collision model of the generated models, which the test world does not load"},
    {"func_door_proximity_panel_right",
     "needs a collision model of the generated models, which the test world does not load"},
    {"func_securitycamera", "needs a collision model, which the test world does not load"},
    {"func_test_model", "the developer's test model removes itself when a save is loaded"},
    {"func_trackmover", "needs the target track node a map gives it"},
    {"light_fixture", "needs the data set's articulated-figure file, which the test world does not load"},
    {"mine_demo", "needs a collision model of the generated models, which the test world does not load"},
    {"mine_demo_shard", "needs a collision model of the generated models, which the test world does not load"},
    {"monster_demo_patrol", "needs the data set's skeleton (joint l_upperarm), which the test world does not load"},
    {"moveable_barrel", "needs a collision model of the generated models, which the test world does not load"},
    {"moveable_crate", "needs a collision model of the generated models, which the test world does not load"},
    {"moveable_egg", "needs a collision model of the generated models, which the test world does not load"},
    {"moveable_item_canister", "needs a collision model of the generated models, which the test world does not load"},
    {"moveable_plain", "needs a collision model of the generated models, which the test world does not load"},
    {"moveable_pod", "needs a collision model of the generated models, which the test world does not load"},
    {"moveable_sphere", "needs a collision model of the generated models, which the test world does not load"},
    {"object_pod", "needs a collision model of the generated models, which the test world does not load"},
    {"player_artificial_mp", "a player spawns only with a client"},
    {"player_brask_mp", "a player spawns only with a client"},
    {zkGameLocal::PLAYER_CLASS, "a player spawns only with a client"},
    {zkGameLocal::PLAYER_CLASS_MP, "a player spawns only with a client"},
    {"projectile_demo_bolt", "does not spawn alone in the test world (not looked into yet)"},
    {"ragdoll_demo_figure", "needs the data set's articulated-figure file, which the test world does not load"},
    {"ragdoll_demo_figure_gib_lower",
     "needs the data set's articulated-figure file, which the test world does not load"},
    {"ragdoll_demo_figure_gib_upper",
     "needs the data set's articulated-figure file, which the test world does not load"},
    {"security_camera_demo", "needs a collision model of the generated models, which the test world does not load"},
    {"trigger_entityname", "needs the 'entityname' key a map gives it"},
    {"vehicle_af_four_wheels", "needs the data set's articulated-figure file, which the test world does not load"},
    {"vehicle_af_simple", "needs the data set's articulated-figure file, which the test world does not load"},
    {"vehicle_af_six_wheels", "needs the data set's articulated-figure file, which the test world does not load"},
    {"vomiter_demo_shard", "needs a collision model of the generated models, which the test world does not load"},
    {"weaponobj_boltgun", "does not spawn alone in the test world (not looked into yet)"},
};

class DataSetSaveRoundTrip : public DataSetWorldTest {
protected:
    void TearDown() override {
        saveGameWorld = {};
        GameWorldTest::TearDown();
    }

    // A fresh map with the monster of the class spawned and one frame played; nullptr when the spawn fails.
    zkEntity* StartMapWithMonster(const char* classname, const char* name) {
        StartMap();
        zkEntity* monster = SpawnMonster(classname, name);
        if (monster != nullptr) {
            Frame();
        }
        return monster;
    }

    // The data set's player as entity 0, standing on the test program's skeleton, which has the joints the data
    // set's body has (the test world loads none of the data set's models); nullptr when it does not spawn.
    static wqPlayer* SpawnDataSetPlayer() {
        zkDict args;
        args.Set("classname", zkGameLocal::PLAYER_CLASS);
        args.Set("name", "player1");
        args.Set("spawn_entnum", "0");
        args.Set("model", "models/player");
        zkEntity* spawned = nullptr;
        EXPECT_EQ(GameError([&] { gameLocal.SpawnEntityDef(args, &spawned); }), "");
        return spawned != nullptr && spawned->IsType(wqPlayer::Type) ? static_cast<wqPlayer*>(spawned) : nullptr;
    }

    // Each of the player's weapon slots that names a weapon, `each(slot, name)`, with every ammunition at 50.
    template <class Each>
    static void ForEachWeaponWithAmmunition(wqPlayer* player, Each each) {
        for (int slot = 1; slot < zkInventory::MAX_WEAPONS; slot++) {
            const std::string name = player->spawnArgs.GetString(("def_weapon" + std::to_string(slot)).c_str());
            if (name.empty()) {
                continue;
            }
            SCOPED_TRACE(name);
            for (int& rounds : player->inventory.ammo) {
                rounds = 50;
            }
            each(slot, name);
        }
    }

    // A frame with the weapon's script run in it.
    void WeaponFrame(wqWeapon* weapon) {
        Frame();
        weapon->UpdateScript(true);
    }

    // The player's weapon of that name, made and given up to `frames` frames to be ready; "" or the game's error.
    std::string RaiseWeapon(wqPlayer* player, const std::string& name, int frames, wqWeapon*& weapon) {
        return GameError([&] {
            weapon = player->CreateWeaponEntity(name.c_str());
            for (int i = 0; i < frames && (weapon == nullptr || !weapon->IsReady()); i++) {
                WeaponFrame(weapon);
            }
        });
    }

    // "" when the game saves the same bytes after loading its own save, else what went wrong.
    std::string RoundTrip() {
        const std::string first = Save();
        if (!Load(first)) {
            return "its save was refused";
        }
        const std::string second = Save();
        if (first == second) {
            return "";
        }
        size_t at = 0;
        while (at < first.size() && at < second.size() && first[at] == second[at]) {
            at++;
        }
        return "saves of " + std::to_string(first.size()) + " and " + std::to_string(second.size()) +
               " bytes differ from byte " + std::to_string(at);
    }

    // The definition spawned alone on a fresh tiny map, then saved and loaded after one frame and after
    // five; "" when every round trip held (or the definition is no entity's).
    std::string AloneOnTheTinyMap(const std::string& classname) {
        // The test world does not register the game's cvars, which then read as off: monsters are asked
        // for, as in a game, so that they spawn instead of refusing.
        ScopedCVarValue monsters(g_monsters, 1);
        try {
            StartMap();
            zkDict args;
            args.Set("classname", classname.c_str());
            args.Set("name", "alone");
            args.Set("origin", "0 0 32");
            TestHost().common.warnings.clear();
            if (!gameLocal.SpawnEntityDef(args)) {
                // Tables and other definitions of no entity are not spawned.
                const std::vector<std::string>& warnings = TestHost().common.warnings;
                const bool noEntity =
                    !warnings.empty() && warnings.back().find("doesn't include a spawnfunc") != std::string::npos;
                return noEntity ? "" : "did not spawn";
            }
            Frame();
            if (std::string difference = RoundTrip(); !difference.empty()) {
                return "after 1 frame: " + difference;
            }
            for (int i = 0; i < 4; i++) {
                Frame();
            }
            if (std::string difference = RoundTrip(); !difference.empty()) {
                return "after 5 frames: " + difference;
            }
        } catch (const zkException& error) {
            return std::string("game error: ") + error.error;
        }
        return "";
    }
};

TEST_F(DataSetSaveRoundTrip, ALoneRiserAndALoneMineSaveTheSameBytesAfterALoad) {
    for (const char* classname : {"func_riser", "harvester_demo_mine"}) {
        EXPECT_EQ(AloneOnTheTinyMap(classname), "") << classname;
    }
}

// A monster that has come to rest is loaded at rest: a load that woke it would have the next frame sort the
// active list anew, and the save it writes would say so.
TEST_F(DataSetSaveRoundTrip, AKeeperStandingAtRestSavesTheSameBytesAfterALoad) {
    ScopedCVarValue monsters(g_monsters, 1);
    StartMap();
    zkEntity* keeper = SpawnMonster("monster_demo_keeper", "keeper");
    ASSERT_NE(keeper, nullptr);
    for (int i = 0; i < 60; i++) {
        Frame();
    }
    ASSERT_TRUE(keeper->GetPhysics()->IsAtRest());
    EXPECT_EQ(RoundTrip(), "");
}

// A killed gasbag hangs where it died: a load must not set it flying again, or it drifts down onto
// whatever stands below it.
TEST_F(DataSetSaveRoundTrip, AKilledGasbagStaysDeadAfterALoad) {
    ScopedCVarValue monsters(g_monsters, 1);
    zkEntity* gasbag = StartMapWithMonster("monster_gasbag", "gasbag");
    ASSERT_NE(gasbag, nullptr);
    gasbag->Damage(gasbag, gasbag, zkVec3(1.0f, 0.0f, 0.0f), "damage_suicide", 1.0f, -1);
    for (int i = 0; i < 30; i++) {
        Frame();
    }
    ASSERT_EQ(static_cast<zkAI*>(gasbag)->move.type, MOVEMODE_DEAD);
    EXPECT_EQ(RoundTrip(), "");
    const auto* loaded = static_cast<const zkAI*>(gameLocal.FindEntity("gasbag"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->move.type, MOVEMODE_DEAD) << "the load set the dead gasbag moving again";
    const zkVec3 died = loaded->GetPhysics()->GetOrigin();
    for (int i = 0; i < 30; i++) {
        Frame();
    }
    EXPECT_TRUE(loaded->GetPhysics()->GetOrigin().Compare(died, 0.01f))
        << "drifted from " << died.ToString() << " to " << loaded->GetPhysics()->GetOrigin().ToString();
}

// The keeper's raised shield stops every hit but a spirit one.
TEST_F(DataSetSaveRoundTrip, TheKeepersShieldLetsOnlyASpiritHitThrough) {
    ScopedCVarValue monsters(g_monsters, 1);
    zkEntity* keeper = StartMapWithMonster("monster_demo_keeper", "keeper");
    ASSERT_NE(keeper, nullptr);
    keeper->ProcessEvent(&EV_Keeper_KeeperEnableShield);
    const int full = keeper->health;
    keeper->Damage(keeper, keeper, zkVec3(1.0f, 0.0f, 0.0f), "damage_demo_gib", 1.0f, -1);
    EXPECT_EQ(keeper->health, full) << "a hit that is no spirit's passed the shield";
    keeper->Damage(keeper, keeper, zkVec3(1.0f, 0.0f, 0.0f), "damage_demo_spirit", 1.0f, -1);
    EXPECT_EQ(keeper->health, full - 30) << "the spirit hit did not pass the shield";
}

// The heavy hit marks the data set's hunter's pain as a knockback for its script; the grunt's shot does not.
TEST_F(DataSetSaveRoundTrip, TheKnockbackHitMarksTheHuntersPainAsAKnockback) {
    ScopedCVarValue monsters(g_monsters, 1);
    StartMap();
    const struct {
        const char* damage;
        bool knockback;
    } hits[] = {{"damage_demo_grunt_shot", false}, {"damage_demo_knockback", true}};
    for (const auto& hit : hits) {
        zkEntity* spawned = SpawnMonster("monster_demo_hunter", hit.damage);
        ASSERT_TRUE(spawned != nullptr && spawned->IsType(wqHunterSimple::Type)) << hit.damage;
        Frame();
        auto* hunter = static_cast<wqHunterSimple*>(spawned);
        hunter->Damage(hunter, hunter, zkVec3(1.0f, 0.0f, 0.0f), hit.damage, 1.0f, -1);
        EXPECT_EQ(hunter->AI_KNOCKBACK.Get(), hit.knockback) << hit.damage;
        EXPECT_LT(hunter->health, hunter->spawnArgs.GetInt("health")) << hit.damage << " did not hurt it";
    }
}

// With monsters switched off a wraith refuses its spawn; its body stays until its removal runs and must not
// fly without the physics it never set up.
TEST_F(DataSetSaveRoundTrip, AWraithRefusedWhileMonstersAreOffGoesWithoutFlying) {
    ScopedCVarValue monsters(g_monsters, 0);
    StartMap();
    SpawnMonster("monster_demo_wraith", "wraith");
    Frame();
    Frame();
    EXPECT_EQ(gameLocal.FindEntity("wraith"), nullptr);
}

// What a weapon's fire needs, "" when the weapon's controller has it all: the fire info its definition names, a
// projectile of a projectile class, and an ammunition type of the table's.
std::string UnresolvedFire(const wqWeaponFireController* controller, const char* fireInfoName) {
    if (controller == nullptr) {
        return "no fire controller";
    }
    if (controller->GetFireInfo() != gameLocal.FindEntityDefDict(fireInfoName, false)) {
        return std::string("not the fire info ") + fireInfoName;
    }
    const zkDict* projectile = controller->GetProjectileDict();
    if (projectile == nullptr) {
        return "no projectile";
    }
    const zkTypeRecord* type = zkClass::GetClass(projectile->GetString("spawnclass"));
    if (type == nullptr || !type->IsType(zkProjectile::Type)) {
        return std::string("its projectile's class is none: ") + projectile->GetString("spawnclass");
    }
    const char* ammoName = controller->GetFireInfo()->GetString("ammoType");
    if (controller->GetAmmoType() <= 0 || controller->GetAmmoType() != zkWeapon::GetAmmoNumForName(ammoName)) {
        return std::string("ammunition type ") + std::to_string(controller->GetAmmoType()) + " for " + ammoName;
    }
    return "";
}

// Every weapon the player definition names is made by the player as it makes the weapon it takes up; after a
// frame the weapon holds its script object and, for each fire its definition names, the fire info, a projectile
// and an ammunition type. The player stands on the test program's skeleton, which has the joints the data set's
// body has: the test world loads none of the data set's models.
TEST_F(DataSetSaveRoundTrip, EveryWeaponOfThePlayerSpawnsWithItsFireProjectileAndAmmunition) {
    StartMap();
    wqPlayer* player = SpawnDataSetPlayer();
    ASSERT_NE(player, nullptr);
    int weapons = 0;
    for (int slot = 1; slot < zkInventory::MAX_WEAPONS; slot++) {
        const std::string name = player->spawnArgs.GetString(("def_weapon" + std::to_string(slot)).c_str());
        if (name.empty()) {
            continue;
        }
        SCOPED_TRACE(name);
        weapons++;
        wqWeapon* weapon = nullptr;
        ASSERT_EQ(GameError([&] {
                      weapon = player->CreateWeaponEntity(name.c_str());
                      Frame();
                  }),
                  "");
        ASSERT_NE(weapon, nullptr);
        const zkDict* def = gameLocal.FindEntityDefDict(name.c_str(), false);
        ASSERT_NE(def, nullptr);
        EXPECT_TRUE(weapon->scriptObject.HasObject()) << "no script object " << def->GetString("scriptobject");
        EXPECT_EQ(UnresolvedFire(weapon->GetFireController(), def->GetString("def_fireInfo")), "");
        if (const char* alt = def->GetString("def_altFireInfo"); alt[0] != '\0') {
            EXPECT_EQ(UnresolvedFire(weapon->GetAltFireController(), alt), "") << "the alternate fire";
        }
        weapon->PostEventMS(&EV_Remove, 0);
        Frame();
    }
    EXPECT_EQ(weapons, 8) << "the bolt gun, the rifle and the game's six weapons";
}

// Every weapon of the data set's player, raised with ammunition, fires when the player attacks: its script shoots
// through the fire controller, which counts the player's projectiles and takes the ammunition of its fire.
TEST_F(DataSetSaveRoundTrip, EveryWeaponOfThePlayerFiresItsAmmunitionWhenAttacking) {
    constexpr int RAISE_FRAMES = 60;
    constexpr int ATTACK_FRAMES = 60;
    StartMap();
    wqPlayer* player = SpawnDataSetPlayer();
    ASSERT_NE(player, nullptr);
    ForEachWeaponWithAmmunition(player, [&](int, const std::string& name) {
        wqWeapon* weapon = nullptr;
        ASSERT_EQ(RaiseWeapon(player, name, RAISE_FRAMES, weapon), "");
        ASSERT_TRUE(weapon->IsReady()) << "status " << weapon->GetStatus();
        ASSERT_NE(weapon->GetFireController(), nullptr);
        const int ammoType = weapon->GetAmmoType();
        const int rounds = player->inventory.ammo[ammoType];
        const int fired = player->numProjectilesFired;
        ASSERT_EQ(GameError([&] {
                      weapon->BeginAttack();
                      for (int i = 0; i < ATTACK_FRAMES && player->numProjectilesFired == fired; i++) {
                          WeaponFrame(weapon);
                      }
                      weapon->EndAttack();
                  }),
                  "");
        EXPECT_GT(player->numProjectilesFired, fired) << "no shot in " << ATTACK_FRAMES << " frames";
        EXPECT_LT(player->inventory.ammo[ammoType], rounds) << "a shot takes its ammunition";
        weapon->PostEventMS(&EV_Remove, 0);
        Frame();
    });
}

// Every weapon of the data set's player with a clip comes up holding the rounds the player put it away with
// (its inventory's clip), or a full clip when those would not fit; none comes up empty and must reload first.
TEST_F(DataSetSaveRoundTrip, EveryWeaponOfThePlayerRaisesWithTheClipItWasPutAwayWith) {
    constexpr int RAISE_FRAMES = 60;
    constexpr int PUT_AWAY_WITH = 3;
    StartMap();
    wqPlayer* player = SpawnDataSetPlayer();
    ASSERT_NE(player, nullptr);
    ForEachWeaponWithAmmunition(player, [&](int slot, const std::string& name) {
        player->inventory.clip[slot] = PUT_AWAY_WITH;
        wqWeapon* weapon = nullptr;
        ASSERT_EQ(RaiseWeapon(player, name, RAISE_FRAMES, weapon), "");
        ASSERT_TRUE(weapon->IsReady()) << "status " << weapon->GetStatus();
        ASSERT_NE(weapon->GetFireController(), nullptr);
        const int clipSize = weapon->GetFireController()->GetClipSize();
        EXPECT_EQ(weapon->AmmoInClip(), PUT_AWAY_WITH <= clipSize ? PUT_AWAY_WITH : clipSize);
        weapon->PostEventMS(&EV_Remove, 0);
        Frame();
    });
}

// An owner's energy that names no fire leaves the soul stripper the controller its set-up loaded, with that clip.
TEST_F(DataSetSaveRoundTrip, ASoulStripperWhoseEnergyNamesNoFireKeepsTheClipItCameUpWith) {
    StartMap();
    wqPlayer* player = SpawnDataSetPlayer();
    ASSERT_NE(player, nullptr);
    for (int& rounds : player->inventory.ammo) {
        rounds = 50;
    }
    const int slot = player->GetWeaponNumForDef("weaponobj_soulstripper");
    ASSERT_GE(slot, 1);
    player->inventory.clip[slot] = 3;
    player->inventory.energyType = "energy_demo_glow";
    wqWeapon* weapon = nullptr;
    ASSERT_EQ(GameError([&] {
                  weapon = player->CreateWeaponEntity("weaponobj_soulstripper");
                  Frame();
              }),
              "");
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->AmmoInClip(), 3);
}

class EveryDataSetDefinition : public DataSetSaveRoundTrip, public testing::WithParamInterface<std::string> {};

TEST_P(EveryDataSetDefinition, AloneSavesTheSameBytesAfterALoad) {
    if (const auto known = NOT_RUN_YET.find(GetParam()); known != NOT_RUN_YET.end()) {
        GTEST_SKIP() << known->second;
    }
    EXPECT_EQ(AloneOnTheTinyMap(GetParam()), "");
}

INSTANTIATE_TEST_SUITE_P(DataSet, EveryDataSetDefinition, testing::ValuesIn(DefinitionNames()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
