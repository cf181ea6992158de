// Player cheat and position commands on the fixture world: give, the
// toggles, view positions that replay, saved positions and damage tests.

#include <gtest/gtest.h>

#include "game/script/Thread.h"
#include "renderer/material/Material.h"

#include <cstdio>
#include <string>
#include <vector>

#include "game/GameCVars.h"
#include "game/physics/actor/Physics_WallWalkPlayer.h"
#include "game/world/WorldSpawn.h"
#include "tests/game/commands/CommandFixture.h"

namespace {

using PlayerCommands = CommandTest;

// Items that the give command names, each giving itself to the player who asked.
constexpr const char* GIVEN_ITEM_DEFS = R"(
entityDef item_lighter { "spawnclass" "zkItem" }
entityDef item_hawk { "spawnclass" "zkItem" }
entityDef item_spiritwalk { "spawnclass" "zkItem" }
entityDef item_wallwalkboots { "spawnclass" "zkItem" }
entityDef item_hand1 { "spawnclass" "zkItem" }
entityDef item_key { "spawnclass" "zkItem" }
entityDef weapon_axe { "spawnclass" "zkItem" }
)";

// The class names of the items spawned for the player to take, in slot order.
std::vector<std::string> ItemsGivenTo(const zkEntity* player) {
    std::vector<std::string> names;
    for (const zkEntity* ent : gameLocal.entities) {
        // An item is tied to the player by its "owner" key, which holds the player's name. Free
        // entity slots are null, so the null test has to come before the spawn arguments are read.
        if (ent != nullptr && zkStr::Compare(ent->spawnArgs.GetString("owner"), player->GetName()) == 0) {
            names.push_back(ent->spawnArgs.GetString("classname"));
        }
    }
    return names;
}

TEST_F(PlayerCommands, GiveAllLiftsNoWeaponsAndFillsEverything) {
    // Each value is the ammo type's index, so "ammo_shells" "3" is why the shells are read from
    // ammo[3] below, and the cells from ammo[15].
    decls.AddDefinitions(R"(entityDef ammo_types { "ammo_none" "0" "ammo_shells" "3" "ammo_cells" "15" })");
    decls.AddDefinitions(GIVEN_ITEM_DEFS);
    auto* player = static_cast<wqPlayer*>(StartWithPlayer());
    // Starts at 1 so that the "0" read after the command can come only from the command lifting
    // the ban.
    gameLocal.worldEntity->spawnArgs.Set("no_Weapons", "1");
    player->spawnArgs.Set("max_ammo_shells", "40");
    player->spawnArgs.Set("max_ammo_cells", "100");
    // Index 7 appears under no name in ammo_types, so no max_ammo key can apply to it, and the 5
    // put here must be gone afterwards.
    player->inventory.ammo[7] = 5;
    player->health = 5;
    // Weapons are named for slots 0 and 3 alone, so the expected mask is (1 << 0) | (1 << 3) =
    // 0x9. Defining another def_weapon key here would change that number.
    player->spawnArgs.Set("def_weapon0", "weapon_first");
    player->spawnArgs.Set("def_weapon3", "weapon_fourth");

    EXPECT_EQ(Run("give all"), "");
    EXPECT_STREQ(gameLocal.worldEntity->spawnArgs.GetString("no_Weapons"), "0");
    EXPECT_EQ(player->health, player->inventory.maxHealth);
    EXPECT_TRUE(player->healthGiven);
    EXPECT_TRUE(player->spiritPowerGiven);
    EXPECT_EQ(player->inventory.weapons, 0x9) << "every slot given, then the slots without a weapon dropped";
    // -1 has every bit set: unlike the weapons mask, the unlocked mask is not cut down to the
    // slots that name a weapon.
    EXPECT_EQ(player->unlockedWeapons, -1);
    const std::vector<std::string> given = ItemsGivenTo(player);
    // Seven items are defined but five are expected, so "give all" does not simply hand out each
    // definition. The assertion also stops the test before given[0] and given[4] could read past
    // the end.
    ASSERT_EQ(given.size(), 5u);
    EXPECT_EQ(given[0], "item_lighter");
    EXPECT_EQ(given[4], "item_hand1");
    EXPECT_EQ(player->inventory.ammo[3], 40);
    EXPECT_EQ(player->inventory.ammo[15], 100);
    EXPECT_EQ(player->inventory.ammo[7], 0) << "a type without a name has no maximum";
    EXPECT_EQ(decls.levelLoadChanges, (std::vector<bool>{true, false})) << "the level-load state is put back";
}

TEST_F(PlayerCommands, GiveMatchesPrefixesInExactCaseAndReportsUnknownItems) {
    struct Case {
        const char* what;
        bool liftsNoWeapons;
        const char* output;
        int itemsGiven;
    };
    // "weaponX" lifts no_Weapons although no such item exists, so the prefix acts before the item
    // lookup. "Weapon_x" differs only in its capital and lifts nothing, whereas "HEALTH" is
    // accepted in capitals. "items" brings the same five items as "give all".
    const Case cases[] = {
        {"weaponX", true, "unknown item\n", 0},
        {"Weapon_x", false, "unknown item\n", 0},
        {"weapon_axe", true, "", 1},
        {"item_key", false, "", 1},
        {"HEALTH", false, "", 0},
        {"items", false, "", 5},
    };
    decls.AddDefinitions(GIVEN_ITEM_DEFS);
    zkPlayer* player = StartWithPlayer();
    // Starting from true separates restoring the earlier value from merely clearing it: a command
    // that ended by setting false would fail the check after the loop.
    decls.insideLevelLoad = true;
    for (const Case& c : cases) {
        // Set again for each case, because an earlier one such as "weaponX" has already changed it
        // to 0.
        gameLocal.worldEntity->spawnArgs.Set("no_Weapons", "1");
        // Given items stay in the world from case to case, so the growth is compared and not the
        // total. Before "items" there are already two, the axe and the key, and afterwards seven.
        const size_t before = ItemsGivenTo(player).size();
        EXPECT_EQ(Run(std::string("give ") + c.what), c.output) << c.what;
        EXPECT_EQ(gameLocal.worldEntity->spawnArgs.GetInt("no_Weapons") == 0, c.liftsNoWeapons) << c.what;
        EXPECT_EQ(ItemsGivenTo(player).size() - before, static_cast<size_t>(c.itemsGiven)) << c.what;
    }
    EXPECT_TRUE(decls.insideLevelLoad) << "also after \"unknown item\"";
}

TEST_F(PlayerCommands, TogglesReportTheNewState) {
    StartWithPlayer();
    for (const char* command : {"god", "noclip", "notarget"}) {
        // Comparing with a std::string compares the text, where two plain char pointers would
        // compare addresses. The command "god" answers as "godmode"; the other two answer with
        // their own names.
        EXPECT_EQ(Run(command), std::string(command == std::string("god") ? "godmode" : command) + " ON\n");
        EXPECT_EQ(Run(command), std::string(command == std::string("god") ? "godmode" : command) + " OFF\n");
    }
}

TEST_F(PlayerCommands, TheViewposLineReplaysBelowTheEyeByTheViewHeight) {
    // The player takes its eye height as it spawns.
    const ScopedCVarValue viewHeight(pm_normalviewheight, 68);
    zkPlayer* player = StartWithPlayer();
    player->GetPhysics()->SetOrigin(zkVec3(10.0f, 20.0f, 100.0f));
    player->GetPhysics()->SetAxis(zkAngles(0.0f, 90.0f, 0.0f).ToMat3());
    // The view sits at the eye, the view height above the origin.
    EXPECT_EQ(Run("where"), "(10 20 168) 90.0\n");
    std::string line = Run("viewpos");
    EXPECT_EQ(line, "setviewpos 10.000000 20.000000 168.000000 90.000000\n");
    // The printed line ends in a newline, which is cut off so that the rest can be run as a
    // command just as it was printed.
    line.pop_back();
    // The trigger shares the landing spot's x and y, and its 64-unit size reaches the landing
    // height of 100.25 from its own origin at 90.
    zkDict triggerArgs;
    triggerArgs.Set("classname", "light");
    triggerArgs.Set("origin", "10 20 90");
    triggerArgs.Set("size", "64 64 64");
    zkEntity* trigger = nullptr;
    ASSERT_TRUE(gameLocal.SpawnEntityDef(triggerArgs, &trigger));
    trigger->GetPhysics()->SetContents(CONTENTS_TRIGGER);
    {
        zkThread ended;  // a waiter whose thread is gone by the touch
        trigger->AddSignalWaiter(zkEntity::SIGNAL_TOUCHED, &ended, nullptr);
    }
    EXPECT_EQ(Run(line), "");
    // The command lowers the given eye point by the view height less a quarter unit: 168 - 67.75 =
    // 100.25, so the player lands 0.25 above the height of 100 it started from.
    EXPECT_FLOAT_EQ(player->GetPhysics()->GetOrigin().z, 168.0f - (68.0f - 0.25f));
    EXPECT_FLOAT_EQ(player->viewAngles.yaw, 90.0f);
    // Raising a signal empties its waiter list, so having no waiter left is the proof that the
    // touch happened.
    EXPECT_FALSE(trigger->HasSignal(zkEntity::SIGNAL_TOUCHED)) << "the player touched the trigger it landed in";

    EXPECT_EQ(Run("setviewpos 1 2"), "usage: setviewpos <x> <y> <z> <yaw>\n");
    EXPECT_EQ(Run("setviewpos 1 2 3"), "");
    // The yaw was 90 from the replayed line, so 0 shows that leaving out the fourth number resets
    // the yaw and does not keep the old one.
    EXPECT_FLOAT_EQ(player->viewAngles.yaw, 0.0f);
    EXPECT_EQ(Run("setviewpos 1 2 abc 45"), "") << "text reads as 0";
    // With z read as 0, the same lowering gives 0 - (68 - 0.25) = -67.75.
    EXPECT_FLOAT_EQ(player->GetPhysics()->GetOrigin().z, -67.75f);
}

TEST_F(PlayerCommands, PutposAndGetposRoundTripThroughTheSavedPosition) {
    zkPlayer* player = StartWithPlayer();
    const ScopedWritableCVar saved(sys_savedPosition, "");
    // With an empty saved position getpos says nothing and does not warn, unlike the malformed
    // texts in the next test.
    EXPECT_EQ(Run("getpos"), "");
    player->GetPhysics()->SetOrigin(zkVec3(1.5f, -2.0f, 3.25f));
    player->viewAngles.yaw = 45.0f;
    Run("putpos");
    EXPECT_STREQ(sys_savedPosition.GetString(), "1.5 -2 3.25 45.00");
    // Moves the player off the saved spot; otherwise the final origin check would pass even if
    // getpos did nothing.
    player->GetPhysics()->SetOrigin(zkVec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(Run("getpos"), "Setting player position to: [1.5 -2 3.25] [0 45 0]\n");
    EXPECT_FLOAT_EQ(player->GetPhysics()->GetOrigin().x, 1.5f);
}

TEST_F(PlayerCommands, GetposWarnsAboutAMalformedSavedPositionAndKeepsThePlayer) {
    zkPlayer* player = StartWithPlayer();
    // The texts fail in different ways: no number at all, too few numbers, a value that parses as
    // a float but is not finite, and a yaw that is a lone sign after three good coordinates.
    const char* malformed[] = {"abc", "1 2", "nan 1 2 3", "1 2 3 -"};
    for (const char* text : malformed) {
        const ScopedWritableCVar saved(sys_savedPosition, text);
        player->GetPhysics()->SetOrigin(zkVec3(7.0f, 8.0f, 9.0f));
        // Declared outside EXPECT_NO_THROW, since the macro's statement has its own scope and the
        // text is searched afterwards.
        std::string output;
        EXPECT_NO_THROW(output = Run("getpos")) << text;
        EXPECT_NE(output.find("WARNING"), std::string::npos) << text;
        EXPECT_EQ(output.find("Setting player position"), std::string::npos) << text;
        EXPECT_EQ(player->GetPhysics()->GetOrigin(), zkVec3(7.0f, 8.0f, 9.0f)) << text;
    }
    Frame();
    EXPECT_EQ(gameLocal.GetLocalPlayer(), player) << "the game goes on";
}

TEST_F(PlayerCommands, TeleportAndDamageTestsKeepThePlayerWhole) {
    zkPlayer* player = StartWithPlayer();
    const ScopedWritableCVar testDeath(g_testDeath, "0");
    EXPECT_EQ(Run("teleport"), "usage: teleport <name of entity to teleport to>\n");
    EXPECT_EQ(Run("teleport nobody"), "entity not found\n");
    EXPECT_EQ(Run("teleport crate0"), "");
    EXPECT_FLOAT_EQ(player->GetPhysics()->GetOrigin().x, 20.0f);

    player->health = 10;
    // A figure that does not take damage ignores it whole; one that does needs the damage's definition.
    player->entityFlags.takedamage = true;
    decls.AddDefinitions("entityDef damage_spike { \"damage\" \"5\" } "
                         "entityDef damage_triggerhurt_1000 { \"damage\" \"1000\" }");
    EXPECT_EQ(Run("testDamage damage_spike 90"), "");
    EXPECT_EQ(player->lastDamageDef, "damage_spike");
    // An angle of 90 gives the direction (cos 90, sin 90) = (0, 1), so y is the component to
    // check; the tolerance allows for rounding in the trigonometry.
    EXPECT_NEAR(player->lastDamageDir.y, 1.0f, 1e-6f);
    // A hit of 5 on 10 health would leave 5, so finding the maximum shows that testDamage also
    // fills the player's health up.
    EXPECT_EQ(player->health, player->inventory.maxHealth);
    EXPECT_EQ(Run("testDamage"), "usage: testDamage <damageDefName> [angle]\n");

    EXPECT_EQ(Run("testDeath gib"), "");
    EXPECT_EQ(player->lastDamageDef, "damage_triggerhurt_1000");
    EXPECT_TRUE(player->gibbed);
    // The variable was set to 0 at the start, so this shows that testDeath itself switches it on.
    EXPECT_TRUE(g_testDeath.GetBool());
}

TEST_F(PlayerCommands, SetPlayerGravityTurnsThePlayersPhysicsAndLetsItReorient) {
    zkPlayer* player = StartWithPlayer();
    ASSERT_NE(player, nullptr);
    // The static_cast below checks nothing at run time, so the type is asserted first and the test
    // stops here if the player has other physics.
    ASSERT_TRUE(player->GetPhysics()->IsType(wqPhysics_Player::Type));
    auto* physics = static_cast<wqPhysics_Player*>(player->GetPhysics());
    physics->SetReorientEnabled(false);
    EXPECT_EQ(Run("setPlayerGravity"), "Usage: SetPlayerGravity <x_amount> <y_amount> <z_amount>\n");
    // The command line splits a leading minus sign off its number.
    Run("setPlayerGravity 0 - 800 0");
    // The four tokens "0", "-", "800" and "0" must be joined back into three numbers. Taken one by
    // one, the sign would use up the y place and push 800 into z.
    EXPECT_EQ(physics->GetGravity(), zkVec3(0.0f, -800.0f, 0.0f));
    EXPECT_TRUE(physics->GetReorientEnabled());
}

}  // namespace
