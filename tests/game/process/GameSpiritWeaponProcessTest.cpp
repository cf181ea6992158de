// The spirit weapon met on the demo map by a player whose input is a command
// demo: in his body neither its number key nor cycling takes it up, though he
// has it; the spirit walk's key (Q) puts it in his hand and its arrows are his
// spirit power, no key changes it while he walks, and back in his body he holds
// the weapon he held before. Counted in game tics, never by the clock.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/GameLocal.h"
#include "game/player/PlayerImpulses.h"
#include "game/specific/player/GameInventory.h"
#include "game/specific/player/Player.h"
#include "game/specific/player/PlayerImpulses.h"
#include "tests/game/process/DataSetValues.h"
#include "tests/game/process/ProcessOutput.h"
#include "tests/game/process/TourRun.h"
#include "tests/game/process/TourSchedule.h"

namespace {

using gametours::Schedule;
using tour::EntityState;

// Tics a weapon switch is given: the old weapon lowered, the new one made and raised.
constexpr int SWITCH_TICS = 60;
// Tics from a look to the next key.
constexpr int LOOK_TICS = 5;
// Tics the attack is held: one arrow (the bow fires one every 0.6 s).
constexpr int SHOT_TICS = 3;

// The steps of the run in order: what the player does, and the label of the look taken once it has had its tics.
enum class act_t { NOTHING, KEY, SPIRIT_WEAPON_KEY, SHOT };
struct step_t {
    act_t act;
    int impulse;  // of a key
    const char* label;
};

const step_t STEPS[] = {
    {act_t::NOTHING, 0, "start"},
    {act_t::SPIRIT_WEAPON_KEY, 0, "spirit_key_in_body"},
    {act_t::KEY, IMPULSE_NEXT_WEAPON, "next"},
    {act_t::KEY, IMPULSE_NEXT_WEAPON, "next_again"},
    {act_t::KEY, IMPULSE_PREV_WEAPON, "previous"},
    {act_t::KEY, wqPlayer::IMPULSE_SPIRIT_WALK, "walking"},
    {act_t::KEY, IMPULSE_WEAPON_FIRST, "first_key_walking"},
    {act_t::KEY, IMPULSE_NEXT_WEAPON, "next_walking"},
    {act_t::SHOT, 0, "shot"},
    {act_t::KEY, wqPlayer::IMPULSE_SPIRIT_WALK, "back"},
    {act_t::NOTHING, 0, "settled"},
};

int DefInt(const char* file, const char* def, const char* key) { return datasetvalues::DefInt(file, def, key); }

int SpiritPower(const EntityState& player) {
    const auto power = player.ammo.find(wqInventory::SPIRIT_POWER_AMMO);
    return power == player.ammo.end() ? 0 : power->second;
}

TEST(GameProcessSpiritWeapon, OnTheDemoMapOnlyTheSpiritWalkHandsOverTheBowAndTheReturnGivesBackTheWeaponHeld) {
    const int spiritWeapon = DefInt("player.def", zkGameLocal::PLAYER_CLASS, "spirit_weapon");
    const int startingGun = DefInt("player.def", zkGameLocal::PLAYER_CLASS, "current_weapon");
    const int arrowCost = DefInt("weapons_game.def", "fireinfo_spiritbow", "ammoRequired");
    ASSERT_GT(spiritWeapon, 0) << "the player definition names no spirit weapon";
    ASSERT_GT(arrowCost, 0);

    Schedule schedule;
    tour::Input input;
    input.Hold(30);
    for (const step_t& step : STEPS) {
        switch (step.act) {
            case act_t::NOTHING:
                break;
            case act_t::KEY:
                input.Impulse(step.impulse);
                break;
            case act_t::SPIRIT_WEAPON_KEY:
                input.Impulse(spiritWeapon);
                break;
            case act_t::SHOT:
                input.Attack(true).Hold(SHOT_TICS).Attack(false);
                break;
        }
        input.Hold(SWITCH_TICS);
        schedule.Checkpoint(input.Tics(), step.label);
        input.Hold(LOOK_TICS);
    }

    std::vector<std::string> labels;
    for (const step_t& step : STEPS) {
        labels.emplace_back(step.label);
    }
    tour::Result result;
    ASSERT_TRUE(gametours::PlayDemoLooks(input, schedule, labels, result));
    const tour::Checkpoints& c = result.checkpoints;
    const auto weaponAt = [&c](const char* label) { return c.at(label).entities.at("player1").weapon; };
    const auto bodyLeft = [&c](const char* label) {
        for (const auto& [name, state] : c.at(label).entities) {
            if (state.className == "wqSpiritProxy" && !state.hidden) {
                return true;
            }
        }
        return false;
    };

    // In his body the spirit weapon is his but out of reach: its key does nothing, cycling passes it by both ways.
    EXPECT_EQ(weaponAt("start"), startingGun);
    EXPECT_EQ(weaponAt("spirit_key_in_body"), startingGun) << "the spirit weapon's key took it up in the body";
    const int second = weaponAt("next");
    EXPECT_NE(second, startingGun) << "the player starts with a second weapon to cycle to";
    EXPECT_NE(second, spiritWeapon) << "cycling took up the spirit weapon in the body";
    EXPECT_EQ(weaponAt("next_again"), startingGun) << "cycling on from the second weapon did not come round";
    EXPECT_EQ(weaponAt("previous"), second) << "cycling back did not pass the spirit weapon by";
    EXPECT_FALSE(bodyLeft("previous"));

    // Out of his body he holds the spirit weapon, whatever key he presses, and its arrow costs his spirit power.
    EXPECT_TRUE(bodyLeft("walking")) << "the spirit walk's key left no body behind";
    EXPECT_EQ(weaponAt("walking"), spiritWeapon) << "the hand holds no spirit weapon in the spirit walk";
    EXPECT_EQ(weaponAt("first_key_walking"), spiritWeapon) << "a number key changed the weapon in the spirit walk";
    EXPECT_EQ(weaponAt("next_walking"), spiritWeapon) << "cycling changed the weapon in the spirit walk";
    const int power = SpiritPower(c.at("next_walking").entities.at("player1"));
    EXPECT_EQ(SpiritPower(c.at("shot").entities.at("player1")), power - arrowCost)
        << "one arrow of the bow did not cost its spirit power";

    // Back in his body he holds the weapon he held before, and keeps it.
    EXPECT_FALSE(bodyLeft("back")) << "the second press of the key did not bring him back";
    EXPECT_EQ(weaponAt("back"), second) << "back, he does not hold the weapon he left his body with";
    EXPECT_EQ(weaponAt("settled"), second);
}

}  // namespace
