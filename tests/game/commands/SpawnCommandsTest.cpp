// Spawn, trigger and removal commands: the spawn dictionaries in front of
// the player, the random sequence of spawnabunch, removal by name or class,
// triggering by number and the never-dormant marks.

#include <gtest/gtest.h>

#include "game/cameras/Camera.h"
#include "game/world/WorldSpawn.h"
#include "game/script/Thread.h"

#include <cmath>

#include "baselib/math/Angles.h"
#include "game/props/Moveable.h"
#include "game/specific/weapons/Weapon.h"
#include "tests/game/commands/CommandFixture.h"
#include "tests/game/support/GuiManagerDouble.h"

// A game weapon whose owner's aim trace is set to end on a chosen entity.
class AimingWeapon : public wqWeapon {
    ZK_CLASS_PROTOTYPE(AimingWeapon)

public:
    void AimAt(const zkEntity* target) {
        // Clears what an earlier trace left, then a fraction below 1 marks the trace as stopped on
        // its way, with the hit entity given by number. GetAimedEntity then finds the target
        // without any real trace through the world.
        eyeTrace = traceResult_t{};
        eyeTrace.fraction = 0.5f;
        eyeTrace.c.entityNum = target->entityNumber;
    }
};

// Pairs with the prototype macro inside the class and names the superclass first. Both stand
// outside the unnamed namespace, as the class does.
ZK_CLASS_DECLARATION(wqWeapon, AimingWeapon)
ZK_END_CLASS

namespace {

using SpawnCommands = CommandTest;

TEST_F(SpawnCommands, SpawnPlacesTheDefinitionInFrontFacingThePlayer) {
    zkPlayer* player = StartWithPlayer();
    player->GetPhysics()->SetOrigin(zkVec3(100.0f, 0.0f, 0.0f));
    player->viewAngles.yaw = 90.0f;
    // "key" has no value after it, and an incomplete pair is answered with the usage line.
    EXPECT_EQ(Run("spawn plain key"), "usage: spawn classname [key/value pairs]\n");
    const int before = gameLocal.entitySlotsUsed;
    EXPECT_EQ(Run("spawn plain name thing name thing2 color red"), "");
    const zkEntity* ent = gameLocal.FindEntity("thing2");
    ASSERT_NE(ent, nullptr) << "a later pair overrides an earlier key";
    EXPECT_GT(gameLocal.entitySlotsUsed, before);
    // The player looks along yaw 90, and 90 + 180 = 270 turns the entity back towards it.
    EXPECT_STREQ(ent->spawnArgs.GetString("angle"), "270.000000");
    // At yaw 90 forward is +y, so from (100, 0, 0) the expected point is 180 units ahead and 1
    // unit up.
    EXPECT_STREQ(ent->spawnArgs.GetString("origin"), "100 180 1");
    EXPECT_STREQ(ent->spawnArgs.GetString("color"), "red");
}

// The game's generator as a separate reference: seed * 69069 + 1, low 15 bits / 32768.
float ReferenceDraw(unsigned int& seed) {
    // Unsigned arithmetic wraps, which the generator relies on. The low 15 bits give 0 to 32767,
    // so a draw lies in [0, 1): a seed of 0 becomes 1 and yields 1/32768. The seed is passed by
    // reference so that the next draw carries on from it.
    seed = seed * 69069u + 1u;
    return static_cast<float>(seed & 0x7FFF) / 32768.0f;
}

TEST_F(SpawnCommands, SpawnabunchDrawsYawHeightAndSpeedInOrder) {
    zkPlayer* player = StartWithPlayer();
    player->GetPhysics()->SetOrigin(zkVec3(0.0f, 0.0f, 0.0f));
    player->viewAngles.yaw = 0.0f;
    EXPECT_EQ(Run("spawnabunch"), "usage: spawn classname <NumberToSpawn> [<key/value pairs>]\n");
    const int before = gameLocal.entitySlotsUsed;
    EXPECT_EQ(Run("spawnabunch movable_barrel"), "");
    EXPECT_EQ(gameLocal.entitySlotsUsed, before) << "no count spawns nothing";

    // The game and the reference start from the same seed, so any extra, dropped or reordered draw
    // in the command shifts the values compared below.
    gameLocal.random = 1234;
    unsigned int seed = 1234;
    EXPECT_EQ(Run("spawnabunch movable_barrel 2 mass 5"), "");
    int found = 0;
    // Slot order stands in for spawn order here: the reference draws belong to the right barrel
    // only if the first one spawned sits in the lower slot.
    for (int i = 0; i < gameLocal.entitySlotsUsed; i++) {
        const zkEntity* ent = gameLocal.entities[i];
        if (ent == nullptr || !ent->IsType(zkMoveable::Type)) {
            continue;
        }
        // Three draws belong to each barrel, taken in separate statements so that their order is
        // fixed. They give a yaw in [-10, 10), a height in [10, 60) and a speed in [0, 150); a
        // draw of 0.5 means yaw 0, height 35 and speed 75.
        const float yaw = 2.0f * (ReferenceDraw(seed) - 0.5f) * 10.0f;
        const float height = ReferenceDraw(seed) * 50.0f + 10.0f;
        const float speed = ReferenceDraw(seed) * 150.0f;
        const zkVec3 forward = zkAngles(0.0f, yaw, 0.0f).ToForward();
        EXPECT_STREQ(ent->spawnArgs.GetString("angle"), FormatTemp("%f", yaw + 180.0f));
        EXPECT_STREQ(ent->spawnArgs.GetString("origin"), (forward * 80.0f + zkVec3(0, 0, height)).ToString());
        EXPECT_STREQ(ent->spawnArgs.GetString("init_velocity"), (forward * speed).ToString());
        EXPECT_STREQ(ent->spawnArgs.GetString("mass"), "5");
        found++;
    }
    // Without this count the test would pass when no moveable was spawned, since the loop would
    // then compare nothing.
    EXPECT_EQ(found, 2);
}

TEST_F(SpawnCommands, RemoveMatchesExactClassNamesWhileDormantCoversSubclasses) {
    StartWithPlayer();
    Spawn("monster_imp", "imp");
    Spawn("monster_boss", "boss");
    EXPECT_EQ(Run("remove"), "Usage: remove <entityclass/entityname>\n");
    // The count of 2 takes in the boss, whose class derives from zkAI. The removal further down
    // counts 1, because it compares the class name itself.
    EXPECT_EQ(Run("neverdormant zkAI"), "2 zkAI entities marked neverdormant\n");
    EXPECT_TRUE(gameLocal.FindEntity("boss")->entityFlags.neverDormant);
    EXPECT_EQ(Run("dormant zkai"), "class not found, make sure capitalization is correct\n");
    EXPECT_EQ(Run("dormant zkAI"), "2 zkAI entities unmarked neverdormant\n");

    // Here the class name matches in any letter case, while "dormant zkai" was refused above. The
    // reply repeats the name as it was typed.
    EXPECT_EQ(Run("remove ZKAI"), "1 ZKAI entities removed\n");
    // The removal is carried out by events, so they are run before the lookups.
    ServiceEvents();
    EXPECT_EQ(gameLocal.FindEntity("imp"), nullptr);
    EXPECT_NE(gameLocal.FindEntity("boss"), nullptr) << "a subclass of another name stays";
    EXPECT_EQ(Run("hide boss"), "1 boss entities hidden\n");
    EXPECT_TRUE(gameLocal.FindEntity("boss")->IsHidden());
    EXPECT_EQ(Run("show boss"), "1 boss entities shown\n");
    EXPECT_FALSE(gameLocal.FindEntity("boss")->IsHidden());
}

// A camera removed while the view looks through it, the game's or the
// player's own, is forgotten: the view goes back to the player.
TEST_F(SpawnCommands, RemovingTheCameraTheViewLooksThroughGivesTheViewBackToThePlayer) {
    zkPlayer* player = StartWithPlayer();
    zkEntity* shared = gameLocal.SpawnEntityType(zkCameraView::Type);
    ASSERT_NE(shared, nullptr);
    shared->SetName("shared_camera");
    gameLocal.SetCamera(shared);
    ASSERT_EQ(gameLocal.GetCamera(), shared);
    // Spawned before the first removal, so it must also survive the removal of the other camera.
    zkEntity* own = gameLocal.SpawnEntityType(zkCameraView::Type);
    ASSERT_NE(own, nullptr);
    own->SetName("own_camera");
    Run("remove shared_camera");
    ServiceEvents();
    EXPECT_EQ(gameLocal.GetCamera(), nullptr);
    // A whole frame runs with the camera gone, which would bring out any use of the removed entity
    // that a check of the pointer alone would not show.
    Frame();

    player->SetViewCamera(own);
    Run("remove own_camera");
    ServiceEvents();
    EXPECT_EQ(player->privateCameraView, nullptr);
    Frame();
    EXPECT_NE(player->GetRenderView(), nullptr);
}

TEST_F(SpawnCommands, TriggerFallsBackToTheEntityNumber) {
    StartWithPlayer();
    zkEntity* crate = gameLocal.FindEntity("crate0");
    ASSERT_NE(crate, nullptr);
    // A waiter whose thread is gone by the raising: the raising only empties the list.
    const auto addWaiter = [crate] {
        zkThread ended;
        // The waiter makes HasSignal(2) true, so a later false shows that the trigger command
        // raised the signal.
        crate->AddSignalWaiter(2, &ended, nullptr);
    };
    EXPECT_EQ(Run("trigger"), "usage: trigger <name/class of entity to trigger>\n");
    addWaiter();
    EXPECT_EQ(Run(FormatTemp("trigger %d", crate->entityNumber)), "Triggered 1 entities\n");
    EXPECT_FALSE(crate->HasSignal(2)) << "signal 2 was raised";
    // The first raising emptied the list, so without a new waiter the next check would pass even
    // if nothing was triggered.
    addWaiter();
    EXPECT_EQ(Run("trigger CRATE0"), "Triggered 1 entities\n") << "names match in any letter case";
    EXPECT_FALSE(crate->HasSignal(2));
    // No entity is expected at this number, and the command then reports a count of 0 and not an
    // error.
    EXPECT_EQ(Run("trigger 4095"), "Triggered 0 entities\n");
}

TEST_F(SpawnCommands, TriggerAlsoTriggersTheEntitysGuisAtTheGameTime) {
    StartWithPlayer();
    zkEntity* crate = gameLocal.FindEntity("crate0");
    ASSERT_NE(crate, nullptr);
    RecordingGui first;
    RecordingGui third;
    crate->GetRenderEntity()->gui[0] = &first;
    // Slot 1 is left without a gui between the two, so a loop that stopped at the first empty slot
    // would not reach this one.
    crate->GetRenderEntity()->gui[2] = &third;
    EXPECT_EQ(Run("trigger crate0"), "Triggered 1 entities\n");
    // The guis are local to this test, so the entity's pointers are cleared before they go out of
    // scope.
    crate->GetRenderEntity()->gui[0] = nullptr;
    crate->GetRenderEntity()->gui[2] = nullptr;
    // Comparing the whole list checks both that the gui was triggered exactly once and that it
    // received the game time.
    EXPECT_EQ(first.triggers, std::vector<int>{gameLocal.time});
    EXPECT_EQ(third.triggers, std::vector<int>{gameLocal.time});
}

TEST_F(SpawnCommands, KillMonstersSparesNamesAndMarkedMonstersAndTheirProjectiles) {
    StartWithPlayer();
    decls.AddDefinitions("entityDef damage_instantdeath { \"damage\" \"10000\" }");
    Spawn("monster_imp", "imp");
    // A live monster takes damage; a figure without the flag ignores it.
    Spawn("monster_imp", "keeper")->entityFlags.takedamage = true;
    zkEntity* marked = Spawn("monster_imp", "marked");
    // This monster is spared by its spawn key, as its name is not passed to the command; "keeper"
    // is spared by name alone.
    marked->spawnArgs.Set("no_kill_monsters", "1");
    Spawn("projectile_bolt", "keeper_bolt");
    Spawn("projectile_bolt", "bolt");
    // Names protect projectiles as well: keeper_bolt stays because it is listed, while bolt, of
    // the same definition, goes.
    EXPECT_EQ(Run("killMonsters keeper keeper_bolt"), "");
    ServiceEvents();
    EXPECT_EQ(gameLocal.FindEntity("imp"), nullptr);
    EXPECT_EQ(gameLocal.FindEntity("bolt"), nullptr);
    for (const char* kept : {"keeper", "marked", "keeper_bolt"}) {
        EXPECT_NE(gameLocal.FindEntity(kept), nullptr) << kept;
    }

    // No names are given this time, so keeper has lost its protection. With "active" it is struck
    // by damage_instantdeath at scale 9999, where the plain form removed the imp.
    EXPECT_EQ(Run("killMonsters active"), "");
    EXPECT_EQ(gameLocal.FindEntity("keeper")->lastDamageDef, "damage_instantdeath");
    EXPECT_FLOAT_EQ(gameLocal.FindEntity("keeper")->lastDamageScale, 9999.0f);
}

TEST_F(SpawnCommands, DamageUsesTheWorldAndTheAmountAsScale) {
    StartWithPlayer();
    EXPECT_EQ(Run("damage crate0"), "usage: damage <name of entity to damage> <damage>\n");
    EXPECT_EQ(Run("damage nobody 5"), "entity not found\n");
    EXPECT_EQ(Run("damage crate0 25"), "");
    const zkEntity* crate = gameLocal.FindEntity("crate0");
    EXPECT_EQ(crate->lastDamageDef, "damage_moverCrush");
    // The amount typed becomes the scale passed along with damage_moverCrush, so 25 is a
    // multiplier here and not a number of health points.
    EXPECT_FLOAT_EQ(crate->lastDamageScale, 25.0f);
    EXPECT_EQ(crate->lastDamageAttacker, static_cast<zkEntity*>(gameLocal.worldEntity));
}

TEST_F(SpawnCommands, TheAimedCommandsNeedAWeaponAndActOnItsTarget) {
    zkPlayer* player = StartWithPlayer();
    EXPECT_EQ(Run("killThis"), "");
    auto* weapon = static_cast<AimingWeapon*>(Spawn("weapon_aiming", "gun"));
    // The player refers to its weapon by handle, so the spawned entity is converted first. The
    // cast above holds only while weapon_aiming spawns an AimingWeapon.
    player->weapon = gameLocal.HandleOf(weapon);
    zkEntity* target = Spawn("plain", "target");
    weapon->AimAt(target);
    // Checks the prepared trace first, so that a failure below points to the command and not to
    // the aiming.
    ASSERT_EQ(weapon->GetAimedEntity(), target);
    EXPECT_EQ(Run("killThis"), "");
    EXPECT_EQ(target->lastDamageDef, "damage_instantdeath");
}

// A dedicated server has no player of its own: the cheat rule there asks for
// no living player, only that cheats are allowed in the match.
TEST_F(SpawnCommands, ArtificialPlayersNeedAServerAllowingCheatsButNoLocalPlayer) {
    // Starts the map without a player, which the assertion confirms.
    StartTinyMap();
    ASSERT_EQ(gameLocal.GetLocalPlayer(), nullptr);
    const ScopedCVarValue dev(developer, 0);
    // The game is not yet multiplayer, and this is refused before the cheat rule is reached.
    EXPECT_EQ(Run("spawnArtificialPlayer"), "Artificial players must be spawned in multiplayer as the server.\n");
    gameLocal.isMultiplayer = true;
    gameLocal.isClient = false;
    TestHost().cvarSystem.Set("net_allowCheats", "0");
    EXPECT_EQ(Run("spawnArtificialPlayer"), "Not allowed in multiplayer.\n");
    TestHost().cvarSystem.Set("net_allowCheats", "1");
    // No slot below si_maxPlayers: the spawning itself answered.
    EXPECT_EQ(Run("spawnArtificialPlayer"), "No free player slots.\n");
    // These values are set directly and not through a scoped helper, so they are put back by hand
    // for the tests that follow.
    gameLocal.isMultiplayer = false;
    TestHost().cvarSystem.Set("net_allowCheats", "0");
}

}  // namespace
