// The HUD's weapon half as a player meets it with a real gun in hand: the
// current weapon's bars, counts and low-ammunition flags read from the gun's
// own fire table, the crosshair that a raised hand or the crosshair
// setting at 0 takes away, and the name of the player aimed at in multiplayer.

#include <gtest/gtest.h>

#include <string>

#include "game/GameCVars.h"
#include "game/specific/hands/Hand.h"
#include "tests/game/player/PlayerWorldFixture.h"
#include "tests/game/specific/weapons/GameWeaponFixture.h"
#include "tests/game/support/RecordingHud.h"

namespace gameweapontest {
namespace {

constexpr int CELL_MAXIMUM = 40;
constexpr int ENERGY_MAXIMUM = 20;
// Ammunition type 1 (shells here) stands for a weapon without counted ammunition: this gun fires cells, and
// energy with its alternate attack.
constexpr int ENERGY = 3;
constexpr const char* HUD_GUN_DEFS = R"(
entityDef fireinfo_hud_cells { "ammoType" "ammo_cells" "ammoRequired" "1" "lowAmmo" "2" "crosshair" "1" }
entityDef fireinfo_hud_energy { "ammoType" "ammo_energy" "ammoRequired" "1" "lowAmmo" "5" }
entityDef weaponobj_hud_gun {
    "spawnclass" "wqWeapon" "model" "gun" "scriptobject" "wq_gun"
    "def_fireInfo" "fireinfo_hud_cells" "def_altFireInfo" "fireinfo_hud_energy"
}
entityDef hud_hand { "spawnclass" "wqGuiHand" "priority" "1" }
)";

class GamePlayerHudWeapon : public GameWeaponWorld {
protected:
    static constexpr int RAISE_FRAMES = 120;

    void SetUp() override {
        GameWeaponWorld::SetUp();
        gunDecls.AddDefinitions(HUD_GUN_DEFS);
        player->spawnArgs.Set("def_weapon1", "weaponobj_hud_gun");
        player->spawnArgs.Set("max_ammo_cells", std::to_string(CELL_MAXIMUM).c_str());
        player->spawnArgs.Set("max_ammo_energy", std::to_string(ENERGY_MAXIMUM).c_str());
        player->BuildFireInfo();
        gun = OwnedWeapon("weaponobj_hud_gun");
        gun->SetState("Raise", 0);
        for (int i = 0; i < RAISE_FRAMES && gun->GetStatus() != wqWeapon::WP_READY; i++) {
            Frame(gun);
        }
        player->weapon = gameLocal.HandleOf(gun);
        player->inventory.weapons = 1 << 1;
        player->unlockedWeapons = -1;
        player->currentWeapon = 1;
        player->idealWeapon = 1;
        player->cursor = &cursor;
        wqPlayer::ResetHudAmmoCycle();
    }

    void TearDown() override {
        player->cursor = nullptr;
        GameWeaponWorld::TearDown();
    }

    // Members are made before the fixture spawns the player: its box and eye come from these.
    playertest::PlayerCVarDefaults cvars;
    // The game's own default: the first crosshair.
    playertest::CVarRecord crosshair{g_crosshair, "1"};
    playertest::CVarRecord aimHealth{g_showAimHealth, "0"};
    wqWeapon* gun = nullptr;
    RecordingHud hud;
    RecordingHud cursor;
};

TEST_F(GamePlayerHudWeapon, TheHeldGunsBarsCountsAndLowFlagsFollowBothItsAmmunitions) {
    ASSERT_EQ(player->fireInfo[1].ammoType, CELLS);
    ASSERT_EQ(player->altFireInfo[1].ammoType, ENERGY);
    ASSERT_TRUE(gun->scriptObject.HasObject());
    const struct {
        int cells;
        int energy;
        const char* low;
        const char* altLow;
    } cases[] = {{30, 20, "0", "0"}, {2, 5, "1", "1"}, {1, 6, "1", "0"}, {0, 0, "0", "0"}};
    for (const auto& c : cases) {
        player->inventory.ammo[CELLS] = c.cells;
        player->inventory.ammo[ENERGY] = c.energy;
        player->UpdateHudAmmo(&hud);
        EXPECT_EQ(hud.values["player_ammobar"], "1") << c.cells;
        EXPECT_EQ(hud.values["player_altammobar"], "1") << c.cells;
        EXPECT_FLOAT_EQ(hud.floats["player_ammopercent"], static_cast<float>(c.cells) / CELL_MAXIMUM) << c.cells;
        EXPECT_FLOAT_EQ(hud.floats["player_altammopercent"], static_cast<float>(c.energy) / ENERGY_MAXIMUM);
        EXPECT_EQ(hud.values["player_ammoamounttext"], std::to_string(c.cells));
        EXPECT_EQ(hud.values["player_altammoamounttext"], std::to_string(c.energy));
        EXPECT_EQ(hud.values["player_ammolow"], c.low) << c.cells << " cells, low at 2";
        EXPECT_EQ(hud.values["player_altammolow"], c.altLow) << c.energy << " energy, low at 5";
    }
}

// Each of these takes the bars away though the gun is still the current weapon.
TEST_F(GamePlayerHudWeapon, WithoutAShownGunTheBarsAreOff) {
    player->inventory.ammo[CELLS] = 30;
    const struct {
        const char* name;
        void (*arrange)(wqPlayer&);
    } cases[] = {
        {"tunnel mode", [](wqPlayer& p) { p.tunnelMode = true; }},
        {"weapon 1 locked", [](wqPlayer& p) { p.unlockedWeapons = ~(1 << 0); }},
        {"no ideal weapon", [](wqPlayer& p) { p.idealWeapon = 0; }},
        {"no current weapon", [](wqPlayer& p) { p.currentWeapon = -1; }},
        {"no weapon entity", [](wqPlayer& p) { p.weapon = 0; }},
    };
    for (const auto& c : cases) {
        const int handle = player->weapon;
        c.arrange(*player);
        hud.values.clear();
        player->UpdateHudAmmo(&hud);
        EXPECT_EQ(hud.values["player_ammobar"], "0") << c.name;
        EXPECT_EQ(hud.values["player_altammobar"], "0") << c.name;
        player->tunnelMode = false;
        player->unlockedWeapons = -1;
        player->idealWeapon = player->currentWeapon = 1;
        player->weapon = handle;
    }
}

TEST_F(GamePlayerHudWeapon, TheCrosshairShowsWithTheGunAndGoesWithARaisedHand) {
    ASSERT_EQ(gun->GetStatus(), wqWeapon::WP_READY);
    player->UpdateCrosshair();
    EXPECT_EQ(cursor.values["combatcursor"], "1") << "the gun's fire table asks for a crosshair";
    EXPECT_EQ(cursor.values["activecombatcursor"], "0") << "nothing to shoot ahead";
    EXPECT_EQ(cursor.values["crosshair"], "1");

    wqHand* raised = wqHand::AddHand(player, "hud_hand", false);
    ASSERT_NE(raised, nullptr);
    ASSERT_NE(raised->GetState(), wqHand::STATE_LOWERED);
    player->UpdateCrosshair();
    EXPECT_EQ(cursor.values["combatcursor"], "0") << "a hand is up";
    EXPECT_EQ(cursor.values["crosshair"], "0");
}

TEST_F(GamePlayerHudWeapon, TheCrosshairCvarAtZeroTurnsItOff) {
    ASSERT_EQ(gun->GetStatus(), wqWeapon::WP_READY);
    g_crosshair.SetInteger(0);
    player->UpdateCrosshair();
    EXPECT_EQ(cursor.values["combatcursor"], "0");
    EXPECT_EQ(cursor.values["crosshair"], "0");
}

// In multiplayer the local player's look names the player ahead: "aim_text" is that client's name, with its
// health only when "g_showAimHealth" asks for it; a look that meets nobody clears them.
TEST_F(GamePlayerHudWeapon, TheLocalPlayersAimNamesThePlayerAhead) {
    gameLocal.isMultiplayer = true;
    gameLocal.localClientNum = 0;
    gameLocal.SpawnPlayer(1);
    auto* other = static_cast<wqPlayer*>(gameLocal.entities[1]);
    ASSERT_NE(other, nullptr);
    gameLocal.userInfo[1].Set("ui_name", "Ona");
    other->health = 64;
    const zkVec3 eye = player->GetEyePosition();
    const zkVec3 forward = player->FocusForward();
    const struct {
        float distance;  // along the look; behind the player when negative
        bool showHealth;
        const char* name;
        const char* health;
    } cases[] = {{20.0f, false, "Ona", "0"}, {20.0f, true, "Ona", "64"}, {-200.0f, true, "", "0"}};
    for (const auto& c : cases) {
        // Its box straddles the line of the look whatever its height.
        const zkBounds& box = other->GetPhysics()->GetBounds();
        other->SetOrigin(eye + forward * c.distance - zkVec3(0, 0, (box.min.z + box.max.z) * 0.5f));
        aimHealth.Set(c.showHealth ? "1" : "0");
        hud.values.clear();
        player->ScanGuiFocus();
        player->UpdateHudAttackIndicators(&hud);
        EXPECT_EQ(hud.values["aim_text"], c.name) << c.distance;
        EXPECT_EQ(hud.values.count("aim_health") != 0 ? hud.values["aim_health"] : "0", c.health) << c.distance;
    }
}

}  // namespace
}  // namespace gameweapontest
