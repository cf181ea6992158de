// Targets that act on players: the field-of-view ramp, level weapons,
// weapon removal, level triggers, stamina, tips that retire each other,
// the wait for a button and items given on spawn.

#include <gtest/gtest.h>

#include "game/GameCVars.h"
#include "game/world/WorldSpawn.h"
#include "game/commands/SpawnCommands.h"
#include "game/world/Target.h"
#include "game/specific/player/Player.h"
#include "tests/game/MapLogicFixture.h"

namespace {

// Fixture for the tests below that need a live local player in client slot 0 on top of the tiny
// map.
class PlayerTargets : public MapLogicTest {
protected:
    // An ASSERT macro cannot be used in a function that returns a value, so a null player is only
    // reported here and is still handed to the caller.
    zkPlayer* StartWithPlayer() {
        StartTinyMap();
        gameLocal.SpawnPlayer(0);
        zkPlayer* player = gameLocal.GetLocalPlayer();
        EXPECT_NE(player, nullptr);
        return player;
    }
};

// The value is start + (end - start) * elapsed / duration, cut to an int. At 1750 half the ramp
// has run: 80 - 30 * 0.5 = 65. At 1001 it is 79.98, which truncates to 79, so the value drops a
// step right after the start.
TEST(FovRamp, ComputesOncePerTimeAndHoldsItsEnds) {
    zkInterpolate<int> ramp;
    ramp.Init(1000.0f, 1500.0f, 80, 50);
    // Init leaves the cached time one below the start time, so a first query at the start time
    // itself does not match the cache.
    EXPECT_EQ(ramp.currentTime, 999.0f);
    EXPECT_EQ(ramp.currentValue, 80);
    const struct {
        float time;
        int value;
    } cases[] = {{500.0f, 80}, {1000.0f, 80}, {1750.0f, 65}, {1001.0f, 79}, {2500.0f, 50}, {9000.0f, 50}};
    // The times jump back and forth (1750, then 1001), so each value has to come from the time
    // asked for and not from the previous query.
    for (const auto& c : cases) {
        EXPECT_EQ(ramp.ValueAt(c.time), c.value) << c.time;
        EXPECT_EQ(ramp.currentTime, c.time);
    }
    EXPECT_EQ(ramp.DeltaBetween(1000.0f, 2500.0f), -30);
}

// Both keys are truncated: a "fov" of 47.9 ends at 47, and a "time" of 1.5009 seconds becomes 1500
// milliseconds. The start value is the 80 set through g_fov.
TEST_F(PlayerTargets, TheFovRampStartsAtThePlayersFovTruncatedAndSurvivesASave) {
    ScopedCVarValue fov(g_fov, 80);
    StartWithPlayer();
    RunUntil(1000);
    auto* target = SpawnClass<zkTarget_SetFov>({{"name", "zoom"}, {"fov", "47.9"}, {"time", "1.5009"}});
    Activate(target);
    const zkInterpolate<int>& ramp = target->GetFovRamp();
    EXPECT_TRUE(target->cinematic);
    EXPECT_EQ(target->thinkFlags & THINK_GENERAL, 0) << "the ramp is recorded, not run";
    EXPECT_EQ(ramp.startTime, static_cast<float>(gameLocal.time));
    EXPECT_EQ(ramp.duration, 1500.0f);
    EXPECT_EQ(ramp.startValue, 80);
    EXPECT_EQ(ramp.endValue, 47);
    EXPECT_EQ(ramp.currentValue, 80);

    // Copied out because the ramp reference points into the entity that existed before the load;
    // after it the target is looked up again by name.
    const float startTime = ramp.startTime;
    // Moves off the start time, so that the restored value differs from the start value: 100 ms
    // in, 80 - 33 * 100 / 1500 = 77.8, stored as 77.
    RunUntil(gameLocal.time + 100);
    ASSERT_EQ(LoadError(Save()), "");
    auto* back = static_cast<zkTarget_SetFov*>(gameLocal.FindEntity("zoom"));
    ASSERT_NE(back, nullptr);
    const zkInterpolate<int>& restored = back->GetFovRamp();
    EXPECT_EQ(restored.startTime, startTime);
    EXPECT_EQ(restored.duration, 1500.0f);
    EXPECT_EQ(restored.startValue, 80);
    EXPECT_EQ(restored.endValue, 47);
    EXPECT_EQ(restored.currentTime, static_cast<float>(gameLocal.time)) << "evaluated at the restore";
    // -33 is 47 - 80. The current value follows from the restore time and is not the 80 that was
    // cached when the ramp was set up.
    EXPECT_EQ(restored.currentValue, static_cast<int>(-33.0f * ((gameLocal.time - startTime) / 1500.0f) + 80.0f));
}

TEST_F(PlayerTargets, LevelWeaponsSwitchOffAtOnceAndOnWithTheWeaponHalfASecondLater) {
    // The pistol is no weapon entity: the game player's switch finds nothing to raise and holds none.
    decls.AddDefinitions("entityDef weapon_pistol { \"spawnclass\" \"zkEntity\" }");
    zkPlayer* player = StartWithPlayer();
    // The slot number ties three things together: the key def_weapon2, bit 2 of the weapons mask
    // and the idealWeapon of 2 expected at the end.
    player->spawnArgs.Set("def_weapon2", "weapon_pistol");
    player->inventory.weapons = 1 << 2;
    // -1 stands for no weapon selected, so a selection made by either target is visible as a
    // change.
    player->idealWeapon = -1;
    auto* off = SpawnClass<zkTarget_EnableLevelWeapons>({{"disable", "1"}, {"weapon", "weapon_pistol"}});
    auto* on = SpawnClass<zkTarget_EnableLevelWeapons>({{"weapon", "weapon_pistol"}});
    Frame();
    Activate(off);
    // The level-wide switch is kept as a key on the world entity, while the player has a flag of
    // its own; both must change within the activation.
    EXPECT_STREQ(gameLocal.worldEntity->spawnArgs.GetString("no_Weapons"), "1");
    EXPECT_FALSE(player->weaponEnabled);
    // Runs past the half second, so that a delayed selection wrongly posted by switching off would
    // have happened by now.
    RunUntil(gameLocal.time + 600);
    EXPECT_EQ(player->idealWeapon, 0) << "switching off selects nothing; cycling from none leaves weapon 0";

    const int activated = gameLocal.time;
    Activate(on);
    EXPECT_STREQ(gameLocal.worldEntity->spawnArgs.GetString("no_Weapons"), "0");
    EXPECT_TRUE(player->weaponEnabled);
    // 400 and 520 ms lie on both sides of the 500 ms delay; the 20 ms beyond it leave room for one
    // 16 ms frame.
    RunUntil(activated + 400);
    EXPECT_EQ(player->idealWeapon, 0);
    RunUntil(activated + 520);
    EXPECT_EQ(player->idealWeapon, 2) << "the pistol's slot";
}

// The target's "weapon..." values name keys of the player, not weapons. So "def_weapon1" leads to
// weapon_shotgun, on to fire_shotgun, to ammo_shells and thus to ammo number 2, which is emptied
// along with the weapon's bit and clip.
TEST_F(PlayerTargets, RemovingWeaponsDropsThoseThePlayersKeysNameAndSelectsTheFists) {
    decls.AddDefinitions(
        "entityDef ammo_types { \"ammo_none\" \"0\" \"ammo_bullets\" \"1\" \"ammo_shells\" \"2\" }\n"
        "entityDef weapon_pistol { \"def_fireInfo\" \"fire_pistol\" }\n"
        "entityDef fire_pistol { \"ammoType\" \"ammo_bullets\" }\n"
        "entityDef weapon_shotgun { \"def_fireInfo\" \"fire_shotgun\" }\n"
        "entityDef fire_shotgun { \"ammoType\" \"ammo_shells\" }\n"
        "entityDef weapon_fists { \"def_fireInfo\" \"fire_fists\" }\n"
        "entityDef fire_fists { }\n");
    zkPlayer* player = StartWithPlayer();
    player->spawnArgs.Set("def_weapon0", "weapon_pistol");
    player->spawnArgs.Set("def_weapon1", "weapon_shotgun");
    // Spelled with capitals on purpose: the fists must be found although their definition is
    // written weapon_fists.
    player->spawnArgs.Set("def_weapon4", "Weapon_Fists");
    // 0x13 sets bits 0, 1 and 4: pistol, shotgun and fists. Clearing bits 0 and 1 leaves 0x10.
    player->inventory.weapons = 0x13;
    // Ammo is indexed by the numbers in ammo_types (1 bullets, 2 shells), but clips by weapon slot
    // (0 pistol, 1 shotgun).
    player->inventory.ammo[1] = 30;
    player->inventory.ammo[2] = 8;
    player->inventory.clip[0] = 5;
    player->inventory.clip[1] = 2;
    // The player has no def_weapon9, so the third key must be passed over without disturbing the
    // other two.
    auto* remove = SpawnClass<zkTarget_RemoveWeapons>(
        {{"weapon", "def_weapon1"}, {"weapon_b", "def_weapon0"}, {"weapon_c", "def_weapon9"}});
    Activate(remove);
    EXPECT_EQ(player->inventory.weapons, 0x10) << "only the fists stay";
    EXPECT_EQ(player->inventory.ammo[1], 0);
    EXPECT_EQ(player->inventory.ammo[2], 0);
    // The clip of a removed weapon becomes -1, which can be told apart from an empty clip of 0.
    EXPECT_EQ(player->inventory.clip[0], -1);
    EXPECT_EQ(player->inventory.clip[1], -1);
    EXPECT_EQ(player->idealWeapon, 4) << "the fists' number, forced";

    // The target runs a second time with the weapons already gone and no key naming the fists; the
    // selection must then be left as it was.
    player->spawnArgs.Delete("def_weapon4");
    player->idealWeapon = -1;
    Activate(remove);
    EXPECT_EQ(player->idealWeapon, -1) << "no fists, no selection";
}

// An empty "levelName" counts the same as a missing one, so just the first of the four cases adds
// an entry.
TEST_F(PlayerTargets, ALevelTriggerNeedsBothNames) {
    zkPlayer* player = StartWithPlayer();
    const struct {
        std::vector<std::pair<const char*, const char*>> keys;
        int added;
    } cases[] = {
        {{{"levelName", "maps/two"}, {"triggerName", "gate"}}, 1},
        {{{"levelName", "maps/two"}}, 0},
        {{{"triggerName", "gate"}}, 0},
        {{{"levelName", ""}, {"triggerName", "gate"}}, 0},
    };
    for (const auto& c : cases) {
        // The player is shared by the cases and keeps the entry from the first, so the count is
        // compared with the one just before each activation.
        const int before = player->inventory.levelTriggers.Num();
        Activate(SpawnClass<zkTarget_LevelTrigger>(c.keys));
        EXPECT_EQ(player->inventory.levelTriggers.Num(), before + c.added) << c.keys.size();
    }
    // Asserted rather than expected, because the next lines read element 0.
    ASSERT_EQ(player->inventory.levelTriggers.Num(), 1);
    EXPECT_STREQ(player->inventory.levelTriggers[0].levelName.c_str(), "maps/two");
    EXPECT_STREQ(player->inventory.levelTriggers[0].triggerName.c_str(), "gate");
}

TEST_F(PlayerTargets, StaminaTakesThePlayersOwnValueOrZeroAndNeedsAPlayer) {
    // 5 is neither the 0 written by disabling nor the player's own 24, so an untouched value can
    // be recognised.
    StoringCVar stamina{pm_stamina, 5};
    StartTinyMap();
    // Both targets are spawned before there is a player, so they have to look for one when
    // activated.
    auto* enable = SpawnClass<zkTarget_EnableStamina>({{"enable", "1"}});
    auto* disable = SpawnClass<zkTarget_EnableStamina>({{"enable", "0"}});
    Activate(disable);
    EXPECT_EQ(pm_stamina.GetFloat(), 5.0f) << "no player in a client slot";
    gameLocal.SpawnPlayer(0);
    // The amount comes from the player's spawn key with the same name as the variable, not from
    // the target's "enable" value.
    gameLocal.GetLocalPlayer()->spawnArgs.Set("pm_stamina", "24");
    Activate(enable);
    EXPECT_EQ(pm_stamina.GetFloat(), 24.0f);
    Activate(disable);
    EXPECT_EQ(pm_stamina.GetFloat(), 0.0f);
}

// Retiring is a lasting state of the tip, separate from hiding it. The remover hides what is shown
// and retires "once", but "again" has tip_repeatable and can be shown afterwards.
TEST_F(PlayerTargets, ARemovingTipRetiresTheOthersUnlessRepeatableAndTheRetirementIsSaved) {
    const ScopedCVarValue tips(g_tips, 1);
    zkPlayer* player = StartWithPlayer();
    auto* once = SpawnClass<zkTarget_Tip>({{"name", "once"}, {"mtr_override", "gui/key_use"}, {"text_tip", "once"}});
    auto* again = SpawnClass<zkTarget_Tip>(
        {{"name", "again"}, {"mtr_override", "gui/key_use"}, {"text_tip", "again"}, {"tip_repeatable", "1"}});
    auto* remover = SpawnClass<zkTarget_Tip>({{"target", "once"}, {"target1", "again"}, {"tip_remove", "1"}});
    Frame();
    Activate(once);
    ASSERT_TRUE(player->IsTipVisible());
    Activate(remover);
    EXPECT_FALSE(player->IsTipVisible());
    EXPECT_TRUE(once->IsRetired());
    EXPECT_FALSE(again->IsRetired());
    Activate(once);
    EXPECT_FALSE(player->IsTipVisible()) << "a retired tip never shows again";
    Activate(again);
    EXPECT_TRUE(player->IsTipVisible());
    EXPECT_STREQ(player->tipText.c_str(), "again");

    // The retired flag has to be part of the save, or a load would bring back a tip that was
    // already dealt with.
    ASSERT_EQ(LoadError(Save()), "");
    auto* restored = static_cast<zkTarget_Tip*>(gameLocal.FindEntity("once"));
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->IsRetired());
}

// g_tips governs showing only. An activation while it is 0 shows nothing and hides a tip already
// up, yet does not use the tip up, and the remover's retiring works regardless.
TEST_F(PlayerTargets, WithTipsSwitchedOffATipIsNeverShownButARemovingTipStillRetiresTheOthers) {
    zkPlayer* player = StartWithPlayer();
    auto* tip = SpawnClass<zkTarget_Tip>({{"name", "hint"}, {"mtr_override", "gui/key_use"}, {"text_tip", "hint"}});
    auto* remover = SpawnClass<zkTarget_Tip>({{"target", "hint"}, {"tip_remove", "1"}});
    Frame();
    {
        const ScopedCVarValue off(g_tips, 0);
        Activate(tip);
        EXPECT_FALSE(player->IsTipVisible()) << "not even until the first distance check";
        Frame();
        EXPECT_FALSE(player->IsTipVisible());
        // Declared inside the scope of the first value; the two are destroyed in reverse order,
        // this one first.
        const ScopedCVarValue on(g_tips, 1);
        Activate(tip);
        ASSERT_TRUE(player->IsTipVisible()) << "the tip itself is not spent";
    }
    const ScopedCVarValue off(g_tips, 0);
    Activate(tip);
    EXPECT_FALSE(player->IsTipVisible()) << "switching tips off hides the one shown";
    Activate(remover);
    EXPECT_TRUE(tip->IsRetired());
}

// A shown tip is checked every second and hidden once the player is farther than "tip_distance"
// (none by default) from the target.
TEST_F(PlayerTargets, AShownTipIsHiddenAtTheFirstCheckThatFindsThePlayerBeyondItsDistance) {
    const ScopedCVarValue tips(g_tips, 1);
    zkPlayer* player = StartWithPlayer();
    Frame();
    // Both targets are placed where the player stands, so the offsets used below are the distances
    // the check sees, apart from rounding in the text.
    const std::string here = player->GetOrigin().ToString(2);
    auto* near = SpawnClass<zkTarget_Tip>(
        {{"origin", here.c_str()}, {"mtr_override", "gui/key_use"}, {"text_tip", "near"}, {"tip_distance", "64"}});
    auto* strict = SpawnClass<zkTarget_Tip>(
        {{"origin", here.c_str()}, {"mtr_override", "gui/key_use"}, {"text_tip", "strict"}});
    const zkVec3 stand = player->GetOrigin();
    // Called before each frame, because the player's physics could otherwise carry it away from
    // the distance under test.
    const auto holdPlayer = [&](const zkVec3& at) {
        player->SetOrigin(at);
        player->GetPhysics()->SetLinearVelocity(vec3Zero);
    };

    holdPlayer(stand + zkVec3(0.5f, 0.0f, 0.0f));
    Activate(strict);
    ASSERT_TRUE(player->IsTipVisible());
    const int shown = gameLocal.time;
    // The time limit ends the loop if the tip is never hidden, so a failure shows up as a failed
    // expectation and not as a hang.
    while (player->IsTipVisible() && gameLocal.time < shown + 3000) {
        holdPlayer(stand + zkVec3(0.5f, 0.0f, 0.0f));
        Frame();
    }
    EXPECT_FALSE(player->IsTipVisible()) << "half a unit is beyond the default distance";
    EXPECT_GE(gameLocal.time, shown + 1000) << "not before the first check";
    EXPECT_LT(gameLocal.time, shown + 1100);

    Activate(near);
    ASSERT_TRUE(player->IsTipVisible());
    const int again = gameLocal.time;
    // 3500 ms span the checks at about 1000, 2000 and 3000 ms; at 32 units the player is within
    // the 64 allowed.
    while (gameLocal.time < again + 3500) {
        holdPlayer(stand + zkVec3(32.0f, 0.0f, 0.0f));
        Frame();
    }
    EXPECT_TRUE(player->IsTipVisible()) << "within its distance through three checks";
    // 100 units exceed the 64 allowed. The move falls between two checks, so the tip may stay up
    // until the next one, at most a second later.
    const int moved = gameLocal.time;
    while (player->IsTipVisible() && gameLocal.time < moved + 3000) {
        holdPlayer(stand + zkVec3(100.0f, 0.0f, 0.0f));
        Frame();
    }
    EXPECT_FALSE(player->IsTipVisible());
    EXPECT_LT(gameLocal.time, moved + 1100) << "hidden at the next check";
}

TEST_F(PlayerTargets, ASecondActivationEndsTheWaitForAButton) {
    zkPlayer* player = StartWithPlayer();
    SpawnTarget("door");
    auto* wait = SpawnClass<zkTarget_WaitForButton>({{"target", "door"}});
    Frame();
    Activate(wait);
    EXPECT_TRUE(wait->cinematic);
    Activate(wait);
    EXPECT_EQ(wait->thinkFlags & THINK_GENERAL, 0);
    // No button before and one now is a fresh press, which a target still waiting would accept and
    // clear from the command. Both being left alone proves that the wait has ended.
    player->oldButtons = 0;
    player->usercmd.buttons = 0x01;
    wait->Think();
    EXPECT_TRUE(mapLogicActivations.empty());
    EXPECT_EQ(player->usercmd.buttons, 0x01) << "the press is left to others";
}

TEST_F(PlayerTargets, GivingOnSpawnWaitsFiftyMillisecondsAndDevelopmentItemsNeedDeveloper) {
    zkPlayer* player = StartWithPlayer();
    decls.AddDefinitions(R"(entityDef item_cell { "classname" "item_cell" "spawnclass" "zkItem"
                                                  "inv_icon" "guis/cell" "forcePickup" "1" })");
    const zkList<zkPickupItemName>& notices = player->inventory.pickupItemNames;
    const int carried = notices.Num();
    // With developer at 0 an item marked "development" is not handed out, even on a direct
    // activation.
    ScopedCVarValue quiet(developer, 0);
    Activate(SpawnClass<zkTarget_Give>({{"item", "item_cell"}, {"development", "1"}}));
    EXPECT_EQ(notices.Num(), carried);

    const int spawned = gameLocal.time;
    // No activation follows: with "onSpawn" the target acts by itself. After 40 ms nothing has
    // arrived; 70 ms covers the 50 ms wait plus a 16 ms frame.
    SpawnClass<zkTarget_Give>({{"item", "item_cell"}, {"onSpawn", "1"}});
    RunUntil(spawned + 40);
    EXPECT_EQ(notices.Num(), carried);
    RunUntil(spawned + 70);
    EXPECT_EQ(notices.Num(), carried + 1);
}

// The item gives itself: a carried item reaches the inventory, where a door requiring it finds it.
TEST_F(PlayerTargets, AGivenCarriedItemReachesTheInventory) {
    zkPlayer* player = StartWithPlayer();
    decls.AddDefinitions(R"(entityDef item_gate_card { "classname" "item_gate_card" "spawnclass" "zkItem"
                                                       "inv_carry" "1" "inv_name" "Gate card" })");
    // Shows that the player does not start with the card, so finding it later is due to the
    // target. The lookup goes by "inv_name", not by the definition's name.
    ASSERT_EQ(player->inventory.FindInventoryItem("Gate card"), nullptr);
    Activate(SpawnClass<zkTarget_Give>({{"item", "item_gate_card"}}));
    EXPECT_NE(player->inventory.FindInventoryItem("Gate card"), nullptr);
}

}  // namespace
