// The game player's HUD state through a GUI that records every key and
// event: the health bar colours, the ammunition keys' shared cycle, the
// current weapon's bars, the three attacker slots, the item notices and the
// low-health warning.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/GameLocal.h"
#include "game/specific/player/Player.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/player/PlayerWorldFixture.h"
#include "tests/game/support/RecordingHud.h"

namespace {

class GamePlayerHud : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        StartTinyMap();
        player = playertest::SpawnedPlayer(0);
        ASSERT_NE(player, nullptr);
        wqPlayer::ResetHudAmmoCycle();
    }

    playertest::PlayerCVarDefaults cvars;
    RecordingHud hud;
    wqPlayer* player = nullptr;
};

TEST_F(GamePlayerHud, AMaximumOf100DrawsTheRedBarAndAbove100TheBlue) {
    struct Case {
        int maxHealth;
        float r, g, b, pulseG;
    };
    for (const Case& c : {Case{100, 0.6f, 0.0f, 0.0f, 0.0f}, Case{101, 0.75f, 0.85f, 1.0f, 1.0f}}) {
        player->inventory.maxHealth = c.maxHealth;
        player->health = 50;
        player->UpdateHudStats(&hud);
        EXPECT_FLOAT_EQ(hud.floats["player_healthR"], c.r) << c.maxHealth;
        EXPECT_FLOAT_EQ(hud.floats["player_healthG"], c.g) << c.maxHealth;
        EXPECT_FLOAT_EQ(hud.floats["player_healthB"], c.b) << c.maxHealth;
        EXPECT_FLOAT_EQ(hud.floats["player_healthPulseG"], c.pulseG) << c.maxHealth;
        EXPECT_FLOAT_EQ(hud.floats["player_healthpercent"], 50.0f / static_cast<float>(c.maxHealth));
        EXPECT_EQ(hud.values["player_maxhealth"], std::to_string(c.maxHealth));
    }
}

TEST_F(GamePlayerHud, EachWeaponsAmmoKeysRefreshOnceInTenCalls) {
    player->fireInfo[3] = {2, 5, 40, 1};
    player->inventory.weapons |= 1 << 3;
    player->inventory.ammo[2] = 10;
    int writes = 0;
    for (int call = 0; call < 30; call++) {
        hud.floats.erase("weapon3_ammo");
        player->UpdateHudAmmo(&hud);
        if (hud.floats.count("weapon3_ammo") != 0) {
            writes++;
            EXPECT_FLOAT_EQ(hud.floats["weapon3_ammo"], 10.0f / 40.0f);
            EXPECT_EQ(hud.values["weapon3_held"], "1");
        }
    }
    EXPECT_EQ(writes, 3);
}

TEST_F(GamePlayerHud, AWeaponUsingUncountedAmmoTurnsBothBarsOff) {
    player->inventory.weapons |= 1 << 2;
    player->idealWeapon = 2;
    player->currentWeapon = 2;
    player->unlockedWeapons = -1;
    player->fireInfo[2] = {1, 0, 0, 0};
    player->altFireInfo[2] = {3, 0, 10, 1};
    player->UpdateHudAmmo(&hud);
    EXPECT_EQ(hud.values["player_ammobar"], "0");
    EXPECT_EQ(hud.values["player_altammobar"], "0");
    EXPECT_EQ(hud.floats.count("player_ammopercent"), 0u) << "no bar values written";
}

TEST_F(GamePlayerHud, AFourthAttackerReplacesTheOldestHit) {
    zkEntity* a = SpawnNamed("a");
    zkEntity* b = SpawnNamed("b");
    zkEntity* c = SpawnNamed("c");
    zkEntity* d = SpawnNamed("d");
    player->RecordAttacker(a);
    gameLocal.time += 100;
    player->RecordAttacker(b);
    gameLocal.time += 100;
    player->RecordAttacker(c);
    gameLocal.time += 100;
    player->RecordAttacker(a);  // a hits again: it is no longer the oldest
    gameLocal.time += 100;
    player->RecordAttacker(d);
    std::vector<int> held;
    for (const auto& slot : player->attackerSlots) {
        held.push_back(slot.handle);
    }
    EXPECT_EQ(held, (std::vector<int>{gameLocal.HandleOf(a), gameLocal.HandleOf(d), gameLocal.HandleOf(c)}))
        << "b's hit was the oldest";
}

// The hit itself notes the attacker: a wound is all it takes for the indicator.
TEST_F(GamePlayerHud, AnAttackerShowsOnceAndFadesAfter1100Ms) {
    decls.AddDefinitions(R"(entityDef damage_hud_hit { "damage" "20" "knockback" "0" })");
    zkEntity* a = SpawnNamed("a");
    player->Damage(a, a, vec3Zero, "damage_hud_hit", 1.0f, -1);
    ASSERT_EQ(player->health, 80);
    player->UpdateHudAttackIndicators(&hud);
    player->UpdateHudAttackIndicators(&hud);
    EXPECT_EQ(std::count(hud.events.begin(), hud.events.end(), "Attacked0"), 1);
    EXPECT_EQ(hud.values["displayDamageIndicators"], "1");
    gameLocal.time += 1200;
    player->UpdateHudAttackIndicators(&hud);
    EXPECT_EQ(player->attackerSlots[0].handle, 0);
    EXPECT_EQ(hud.values["displayDamageIndicators"], "0");
}

// A monster killed and removed within the 1100 ms leaves nobody to point at: the indicators go off at once.
TEST_F(GamePlayerHud, TheIndicatorsGoOffWhenTheOnlyAttackerIsRemovedBeforeItsTime) {
    zkEntity* a = SpawnNamed("a");
    zkEntity* b = SpawnNamed("b");
    player->RecordAttacker(a);
    player->RecordAttacker(b);
    player->UpdateHudAttackIndicators(&hud);
    ASSERT_EQ(hud.values["displayDamageIndicators"], "1");
    a->PostEventMS(&EV_Remove, 0);
    Frame();
    ASSERT_EQ(gameLocal.FindEntity("a"), nullptr);
    player->UpdateHudAttackIndicators(&hud);
    EXPECT_EQ(hud.values["displayDamageIndicators"], "1") << "b still points the way";
    b->PostEventMS(&EV_Remove, 0);
    Frame();
    ASSERT_EQ(gameLocal.FindEntity("b"), nullptr);
    player->UpdateHudAttackIndicators(&hud);
    EXPECT_EQ(hud.values["displayDamageIndicators"], "0");
}

// On a wall the indicator's yaw is measured in the player's view turned by its
// physics: an attacker ahead and to the left of where the player looks is at 45.
TEST_F(GamePlayerHud, OnAWallTheAttackersYawIsMeasuredInTheTurnedView) {
    const zkMat3 onWall(zkVec3(1, 0, 0), zkVec3(0, 0, 1), zkVec3(0, -1, 0));
    player->GetPhysics()->SetAxis(onWall);
    ASSERT_EQ(player->GetPhysics()->GetAxis(), onWall);
    player->SetViewAxis(zkMat3(zkVec3(0, 1, 0), zkVec3(-1, 0, 0), zkVec3(0, 0, 1)));
    const zkMat3 look = player->GetLocalAxisInWorld();
    zkEntity* a = SpawnNamed("a");
    a->GetPhysics()->SetOrigin(player->GetPhysics()->GetOrigin() + look[0] * 100.0f + look[1] * 100.0f);
    player->RecordAttacker(a);
    player->UpdateHudAttackIndicators(&hud);
    EXPECT_NEAR(hud.floats["yawToEnemy0"], 45.0f, 0.01f);
}

TEST_F(GamePlayerHud, PulsesFireTheirEventsOnce) {
    player->healthPulse = true;
    player->inventory.ammoPulse = true;
    player->UpdateHudStats(&hud);
    player->UpdateHudStats(&hud);
    EXPECT_EQ(std::count(hud.events.begin(), hud.events.end(), "healthPulse"), 1);
    EXPECT_EQ(std::count(hud.events.begin(), hud.events.end(), "ammoPulse"), 1);
    EXPECT_EQ(std::count(hud.events.begin(), hud.events.end(), "spiritPulse"), 0);
}

// The first notice shows whole and leaves after 2000 ms of HUD updates, sooner with others waiting behind it;
// the one behind fades in over 500 ms.
TEST_F(GamePlayerHud, AnItemNoticeShowsLeavesAndMakesWaySoonerWhenOthersWait) {
    const struct {
        int notices;
        int lastCall;  // the update that removes the first notice: its display time past the end
    } cases[] = {{1, 126}, {4, 42}, {10, 18}};
    for (const auto& c : cases) {
        zkList<zkPickupItemName>& list = player->inventory.pickupItemNames;
        list.Clear();
        for (int i = 0; i < c.notices; i++) {
            zkPickupItemName notice;
            notice.icon = FormatTemp("icon%d", i);
            notice.name = FormatTemp("item %d", i);
            notice.isWeapon = i == 0;
            list.Append(notice);
        }
        int call = 0;
        while (list.Num() == c.notices && call < 200) {
            player->UpdateHudAttackIndicators(&hud);
            call++;
            if (call == 117 && c.notices == 1) {
                EXPECT_NEAR(list[0].fade, 1.0f - (117.0f * 16.0f - 1750.0f) / 250.0f, 1e-4f) << "fading out";
            }
            if (call == 10 && c.notices > 1) {
                EXPECT_FLOAT_EQ(list[1].fade, 160.0f / 500.0f) << "fading in behind the first";
            }
            if (call == 1) {
                player->UpdateHudStats(&hud);
                EXPECT_EQ(hud.values["itemicon0"], "icon0");
                EXPECT_EQ(hud.values["itemname0"], "item 0") << "the name shows beside the icon";
                EXPECT_FLOAT_EQ(hud.floats["itemalpha0"], 1.0f) << "the first shows whole at once";
                EXPECT_EQ(hud.values["itemwide0"], "1");
                EXPECT_EQ(hud.values[FormatTemp("itemicon%d", c.notices)], "") << "no notice there";
                EXPECT_EQ(hud.values[FormatTemp("itemname%d", c.notices)], "") << "no name there";
            }
        }
        EXPECT_EQ(call, c.lastCall) << c.notices << " notices";
        ASSERT_EQ(list.Num(), c.notices - 1);
        if (c.notices > 1) {
            EXPECT_EQ(list[0].icon, "icon1") << "the others move up";
        }
    }
}

// Outside 1..24 health, and out of the body at any health, the warning sound stops; it starts once below 25.
TEST_F(GamePlayerHud, TheLowHealthSoundRunsOnlyBetween1And24InTheBody) {
    const struct {
        int health;
        bool spirit;
        bool on;
    } cases[] = {{24, false, true}, {1, false, true}, {25, false, false}, {10, false, true},
                 {0, false, false}, {10, false, true}, {10, true, false}};
    for (const auto& c : cases) {
        player->health = c.health;
        player->spiritWalking = c.spirit;
        player->UpdateHudAttackIndicators(&hud);
        EXPECT_EQ(player->lowHealthSoundOn, c.on) << c.health << (c.spirit ? " spirit walking" : "");
    }
    player->spiritWalking = false;
}

}  // namespace
