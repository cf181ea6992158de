// Every weapon of the player definition beyond the two he starts with, used on
// the arena map as a player uses it: the real program plays the map headless
// under a command demo. The player is put on the weapon's pickup by the west
// wall and takes it up; his input takes the bolt gun (impulse 1) and then the
// new weapon by its number key's impulse, reloads it and fires it at a
// monster that stands still in front of him: the crawler grenade with the
// quick-throw key's impulse, the autocannon in a burst that makes it vent,
// the rocket launcher also with its alternate attack. The console lists the
// two at checkpoints counted in game frames: the monster's health drops by
// the damage the data gives the fire's projectiles, once for each shot the
// player's ammunition shows he fired. The spirit bow is the player's spirit
// weapon: he has it from the start, its pickup leaves it out of his hand and
// so does its key, and his hand takes it up when he leaves his body (the
// spirit walk's impulse); its arrows hit the monster from there. Its vision
// is held before such a monster too: its mark shows on the monster and is
// gone once let go. The rifle he starts with is fired at two such monsters,
// one behind the other: its shot passes through the first into the second.
// The bow's arrow stays stuck in the monster it hits until its time is up. The
// bow's pickup gives back the spirit power the arrows spent to a player who
// returns to his body standing on it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "game/GameLocal.h"
#include "game/player/PlayerImpulses.h"
#include "game/specific/player/Player.h"
#include "game/specific/player/PlayerImpulses.h"
#include "tests/engine/process/RunOutput.h"
#include "tests/game/process/DataSetValues.h"
#include "tests/game/process/ProcessOutput.h"
#include "tests/game/process/TourRun.h"
#include "tests/support/TextPatterns.h"

namespace gameweapons {

using processoutput::Tail;
using tour::EntityState;

struct Weapon {
    const char* name;         // the case's name
    int slot;                 // the player definition's "def_weapon<slot>", selected by "_impulse<slot>"
    const char* pickup;       // its pickup on the arena map, which is also its entity's name there
    bool alternate = false;   // fired with the alternate attack button, its alternate fire
    int fireImpulse = 0;      // the impulse that fires it, or 0 for an attack button
    int attackTics = 1;       // how long the attack button is held
    bool bursts = false;      // its shot bounces off and bursts at its fuse: its splash, less the farther it lies
    bool vents = false;       // the burst heats it past its threshold: steam puffs from its two rear nozzles
    bool spendsClip = false;  // one shot spends the whole loaded clip of its primary fire, on what it bursts into
    bool spiritWeapon = false;  // the player's spirit weapon: held only out of his body, never by its key
};

void PrintTo(const Weapon& weapon, std::ostream* os) { *os << weapon.name; }

// The autocannon fires a burst, long enough to heat it past its threshold so that it vents.
const Weapon WEAPONS[] = {
    {.name = "crawler", .slot = 3, .pickup = "weapon_crawler", .fireImpulse = IMPULSE_CRAWLER_THROW, .bursts = true},
    {.name = "autocannon", .slot = 4, .pickup = "weapon_autocannon", .attackTics = 90, .vents = true},
    {.name = "hider", .slot = 5, .pickup = "weapon_hider"},
    {.name = "hider_alternate", .slot = 5, .pickup = "weapon_hider", .alternate = true, .spendsClip = true},
    {.name = "rocketlauncher", .slot = 6, .pickup = "weapon_rocketlauncher"},
    {.name = "rocketlauncher_alternate", .slot = 6, .pickup = "weapon_rocketlauncher", .alternate = true},
    {.name = "soulstripper", .slot = 7, .pickup = "weapon_soulstripper"},
    {.name = "spiritbow", .slot = 8, .pickup = "weapon_spiritbow", .spiritWeapon = true},
};

// The effects entities spawned from an effect declaration, as "entityState" lists them, and the class they are of.
const char* const EFFECTS = "*func_fx*";
const char* const EFFECT_CLASS = "wqEntityFx";

// Warnings a run may print, each with the reason it is harmless.
const std::vector<std::string> ALLOWED_WARNINGS = {
    // The arena places a projectile of every kind as a map entity, most with no collision model to make a trace
    // model of (the arena's tour names them too).
    "clip model 0 on 'projectile_",
    "invalid mass for entity 'projectile_",
    "rigid body moved outside world bounds for entity 'projectile_",
    "wqProjectileTracking with an updateRate of 0",
};

// ---- the data set's definitions ----

using Definition = datasetvalues::keys_t;
using datasetvalues::Definitions;

// What the data says one of a weapon's fires does: its ammunition and the damage one shot deals.
struct FireData {
    std::string weaponDef;
    std::string ammoType;
    int ammoRequired = 0;    // a shot's ammunition
    int clipSize = 0;        // of the primary fire
    int projectiles = 0;     // launched by a shot
    int damage = 0;          // of a projectile's direct hit
    int splashDamage = 0;    // of its burst, at its heart
    std::string projectile;  // its definition
};

// The definition names from the player's slot to its projectile's damage, for its primary or its alternate fire;
// empty fields where a link is missing.
FireData FireDataOf(int slot, bool alternate) {
    const std::map<std::string, Definition> defs = Definitions();
    const auto value = [&defs](const std::string& def, const std::string& key) -> std::string {
        const auto found = defs.find(def);
        if (found == defs.end() || found->second.count(key) == 0) {
            return "";
        }
        return found->second.at(key);
    };
    FireData data;
    data.weaponDef = value(zkGameLocal::PLAYER_CLASS, "def_weapon" + std::to_string(slot));
    const std::string fireInfo = value(data.weaponDef, alternate ? "def_altFireInfo" : "def_fireInfo");
    data.ammoType = value(fireInfo, "ammoType");
    data.ammoRequired = std::atoi(value(fireInfo, "ammoRequired").c_str());
    data.projectiles = std::atoi(value(fireInfo, "numProjectiles").c_str());
    data.clipSize = std::atoi(value(value(data.weaponDef, "def_fireInfo"), "clipSize").c_str());
    const std::string projectile = value(fireInfo, "def_projectile");
    data.projectile = projectile;
    data.damage = std::atoi(value(value(projectile, "def_damage"), "damage").c_str());
    data.splashDamage = std::atoi(value(value(projectile, "def_splash_damage"), "damage").c_str());
    return data;
}

// ---- the run ----

// The pickup's place on the arena map.
struct Place {
    float x = 0.0f, y = 0.0f;
};
Place PickupPlace(const std::string& name) {
    textpattern::groups_t match;
    if (!textpattern::Match(datasetvalues::MapValue("arena", name, "origin"), R"re((\S+) (\S+) \S+)re", match)) {
        return {};
    }
    return {std::stof(match[1]), std::stof(match[2])};
}

// Where the shot is fired: the player between the arena's east wall and its rows of items and shots, facing
// north, the monster ahead of him.
const char* const FIRING_PLACE = "setviewpos 1120 300 70 90\n";
const char* const TARGET_SPAWN = "spawn monster_inspector name target origin \"1120 428 1\" angle 270\n";
const char* const TARGET = "target";

// Tics of the demo: the bolt gun taken, the new weapon taken by its key (a spirit weapon, refused there, by leaving
// the body a little later), reloaded and fired (an attack button held, or its own impulse).
constexpr int BOLT_GUN_TIC = 60;
constexpr int SELECT_TIC = 120;
constexpr int KEYED_TIC = SELECT_TIC + 15;
constexpr int SPIRIT_WALK_TIC = SELECT_TIC + 20;
constexpr int RELOAD_TIC = 220;
constexpr int FIRE_TIC = 300;
// Late in the autocannon's burst, within a second of its vents.
constexpr int BURST_TIC = FIRE_TIC + 70;
// Time for a shot to reach the monster, and for a burst at a fuse of up to three seconds.
constexpr int HIT_FRAMES = 240;
constexpr int RUN_TIMEOUT_SECONDS = 600;

tour::Input Using(const Weapon& weapon) {
    tour::Input input;
    input.Hold(BOLT_GUN_TIC).Impulse(1).Hold(SELECT_TIC - BOLT_GUN_TIC - 1).Impulse(weapon.slot);
    if (weapon.spiritWeapon) {
        input.Hold(SPIRIT_WALK_TIC - SELECT_TIC - 1).Impulse(wqPlayer::IMPULSE_SPIRIT_WALK);
        input.Hold(RELOAD_TIC - SPIRIT_WALK_TIC - 1);
    } else {
        input.Hold(RELOAD_TIC - SELECT_TIC - 1);
    }
    input.Impulse(IMPULSE_RELOAD).Hold(FIRE_TIC - RELOAD_TIC - 1);
    if (weapon.fireImpulse != 0) {
        input.Impulse(weapon.fireImpulse);
    } else if (weapon.alternate) {
        input.AltAttack(true).Hold(weapon.attackTics).AltAttack(false);
    } else {
        input.Attack(true).Hold(weapon.attackTics).Attack(false);
    }
    input.Hold(HIT_FRAMES + 30);
    return input;
}

// Command lines at tics of the demo, each group a "wait" away from the one before it: the tics must rise.
class Commands {
public:
    Commands& At(int tic, const std::string& commands) {
        EXPECT_GE(tic, now) << "commands at tic " << tic << " after those at " << now;
        text += "wait " + std::to_string(tic - now) + "\n" + commands;
        now = tic;
        return *this;
    }
    Commands& Checkpoint(int tic, const std::string& label) {
        return At(tic, "echo checkpoint " + label + "\nentityState player1\nentityState " + TARGET + "\n");
    }
    std::string text;

private:
    int now = 0;
};

// The commands of a weapon's run up to the checkpoint after its shots have hit.
Commands UpToTheHit(const Weapon& weapon) {
    const Place pickup = PickupPlace(weapon.pickup);
    Commands commands;
    commands.At(5, processoutput::StandAt(pickup.x, pickup.y, 90))
        .Checkpoint(BOLT_GUN_TIC - 5, "taken")
        .Checkpoint(SELECT_TIC - 5, "boltgun")
        .Checkpoint(KEYED_TIC, "keyed")
        .At(SELECT_TIC + 40, std::string(FIRING_PLACE) + TARGET_SPAWN)
        .Checkpoint(FIRE_TIC - 5, "aimed")
        .At(BURST_TIC, std::string("echo checkpoint burst\nentityState ") + EFFECTS + "\n")
        .Checkpoint(FIRE_TIC + HIT_FRAMES, "hit");
    return commands;
}

std::string Schedule(const Weapon& weapon) {
    return UpToTheHit(weapon).At(FIRE_TIC + HIT_FRAMES + 5, "echo weapons: done\nquit\n").text;
}

const EntityState* Find(const tour::Checkpoints& c, const std::string& label, const std::string& name) {
    const auto checkpoint = c.find(label);
    if (checkpoint == c.end()) {
        return nullptr;
    }
    const auto state = checkpoint->second.entities.find(name);
    return state == checkpoint->second.entities.end() ? nullptr : &state->second;
}

int Ammo(const EntityState& player, const std::string& type) {
    const auto left = player.ammo.find(type);
    return left == player.ammo.end() ? 0 : left->second;
}

class GameWeaponsArena : public testing::TestWithParam<Weapon> {};

TEST_P(GameWeaponsArena, ThePlayerPicksTheWeaponUpTakesItByItsKeyAndHitsAMonsterForItsDamage) {
    const Weapon& weapon = GetParam();
    const FireData data = FireDataOf(weapon.slot, weapon.alternate);
    ASSERT_FALSE(data.weaponDef.empty()) << "the player definition names no weapon " << weapon.slot;
    ASSERT_FALSE(data.ammoType.empty()) << data.weaponDef << " fires no ammunition";
    ASSERT_GT(weapon.spendsClip ? data.clipSize : data.ammoRequired, 0) << data.weaponDef << " fires for nothing";
    ASSERT_GT(data.projectiles, 0) << data.weaponDef << " launches nothing";
    ASSERT_GT(weapon.bursts ? data.splashDamage : data.damage, 0) << data.weaponDef << "'s projectile deals no damage";

    const tour::Result result =
        tour::Play("arena", tour::ScriptedSettings(), Using(weapon), Schedule(weapon), RUN_TIMEOUT_SECONDS);
    ASSERT_TRUE(processoutput::EndedCleanly(result.run));
    ASSERT_NE(result.played.find("weapons: done"), std::string::npos) << Tail(result.run.output);
    EXPECT_EQ(tour::Problems(result.run.output, ALLOWED_WARNINGS), "");

    const tour::Checkpoints& c = result.checkpoints;
    const EntityState* taken = Find(c, "taken", "player1");
    const EntityState* boltgun = Find(c, "boltgun", "player1");
    const EntityState* aimed = Find(c, "aimed", "player1");
    const EntityState* keyed = Find(c, "keyed", "player1");
    const EntityState* hit = Find(c, "hit", "player1");
    ASSERT_TRUE(taken && boltgun && keyed && aimed && hit) << Tail(result.played);
    if (weapon.spiritWeapon) {
        // His from the start, in his body it stays out of his hand: the pickup and the key leave the bolt gun there.
        EXPECT_NE(taken->weapon, weapon.slot) << "the pickup put the spirit weapon in his hand in his body";
        EXPECT_EQ(keyed->weapon, 1) << "impulse " << weapon.slot << " took the spirit weapon in his body";
    } else {
        EXPECT_EQ(taken->weapon, weapon.slot) << "the pickup did not hand over " << data.weaponDef;
    }
    EXPECT_GT(Ammo(*taken, data.ammoType), 0) << "no " << data.ammoType << " after the pickup";
    EXPECT_EQ(boltgun->weapon, 1) << "impulse 1 did not take the bolt gun";
    EXPECT_EQ(aimed->weapon, weapon.slot) << (weapon.spiritWeapon ? "leaving his body" : "his key")
                                          << " did not put " << data.weaponDef << " in his hand";

    if (weapon.vents) {
        const auto burst = c.find("burst");
        ASSERT_NE(burst, c.end());
        int puffs = 0;
        for (const auto& [name, state] : burst->second.entities) {
            puffs += state.className == EFFECT_CLASS ? 1 : 0;
        }
        EXPECT_EQ(puffs, 2) << "no steam from the two rear nozzles of the hot gun\n" << Tail(result.played);
    }

    const EntityState* before = Find(c, "aimed", TARGET);
    ASSERT_NE(before, nullptr) << "the monster did not spawn\n" << Tail(result.played);
    const int spent = Ammo(*aimed, data.ammoType) - Ammo(*hit, data.ammoType);
    const int shots = spent / (weapon.spendsClip ? data.clipSize : data.ammoRequired);
    EXPECT_GE(shots, 1) << "the attack fired nothing\n" << Tail(result.played);
    const EntityState* after = Find(c, "hit", TARGET);
    const int healthAfter = after != nullptr ? after->health : 0;
    const int lost = before->health - healthAfter;
    if (weapon.spendsClip) {
        EXPECT_EQ(spent, data.clipSize) << "one shot of the whole clip";
        EXPECT_GT(lost, 0) << "what the shot burst into did not hurt it\n" << Tail(result.played);
    } else if (weapon.bursts) {
        EXPECT_GT(lost, 0) << "the burst did not hurt it\n" << Tail(result.played);
        EXPECT_LE(lost, shots * data.splashDamage) << shots << " bursts of at most " << data.splashDamage << " damage";
    } else {
        EXPECT_EQ(lost, shots * data.projectiles * data.damage)
            << shots << " shots of " << data.projectiles << " projectiles of " << data.damage << " damage\n"
            << Tail(result.played);
    }
}

INSTANTIATE_TEST_SUITE_P(GameWeapons, GameWeaponsArena, testing::ValuesIn(WEAPONS),
                         [](const testing::TestParamInfo<Weapon>& info) { return std::string(info.param.name); });


// ---- the rifle's shot through two monsters ----

// The rifle, which the player starts with, taken up by its key and fired at two monsters in a row ahead of him; the
// second stands just beyond the first, in line with it. The rifle fires from below the eye towards the point looked
// at, so a level shot climbs over the second; the player looks down a little first, at the first one's belly.
constexpr int RIFLE_SLOT = 2;
const char* const BEHIND = "behind";
const char* const BEHIND_SPAWN = "spawn monster_inspector name behind origin \"1120 492 1\" angle 270\n";
const char* const RIFLE_SHOTS = "wqProjectileRifleSniper_*";
constexpr int RIFLE_AIM_TIC = 240;
constexpr int RIFLE_AIM_TICS = 10;
constexpr float RIFLE_AIM_DOWN = 8.0f;

tour::Input RifleInput() {
    tour::Input input;
    input.Hold(SELECT_TIC).Impulse(RIFLE_SLOT).Hold(RIFLE_AIM_TIC - SELECT_TIC - 1);
    input.Look(true).Turn(0.0f, RIFLE_AIM_DOWN, RIFLE_AIM_TICS).Look(false);
    input.Hold(FIRE_TIC - RIFLE_AIM_TIC - RIFLE_AIM_TICS).Attack(true).Hold(1).Attack(false).Hold(HIT_FRAMES + 30);
    return input;
}

std::string RifleSchedule() {
    const std::string listing = std::string("entityState player1\nentityState ") + TARGET + "\nentityState " +
                                BEHIND + "\nentityState " + RIFLE_SHOTS + "\n";
    Commands commands;
    commands.At(SELECT_TIC + 40, std::string(FIRING_PLACE) + TARGET_SPAWN + BEHIND_SPAWN)
        .At(FIRE_TIC - 5, "echo checkpoint aimed\n" + listing)
        .At(FIRE_TIC + HIT_FRAMES, "echo checkpoint hit\n" + listing)
        .At(FIRE_TIC + HIT_FRAMES + 5, "echo weapons: done\nquit\n");
    return commands.text;
}

int Shots(const tour::Checkpoints& c, const std::string& label) {
    int shots = 0;
    const auto checkpoint = c.find(label);
    if (checkpoint != c.end()) {
        for (const auto& [name, state] : checkpoint->second.entities) {
            shots += state.className == "wqProjectileRifleSniper" ? 1 : 0;
        }
    }
    return shots;
}

// One shot of the rifle hurts the first monster by its full damage, flies on through it and hurts the one behind by
// the share its passes leave, then goes.
TEST(GameWeaponsRifle, ItsShotPassesThroughTheFirstMonsterAndHurtsTheOneBehindItLess) {
    const FireData data = FireDataOf(RIFLE_SLOT, false);
    ASSERT_GT(data.damage, 0) << data.weaponDef << "'s projectile deals no damage";
    const std::map<std::string, Definition> defs = Definitions();
    ASSERT_EQ(defs.count(data.projectile), 1u) << data.projectile;
    const Definition& shot = defs.at(data.projectile);
    ASSERT_EQ(shot.count("spawnclass"), 1u);
    EXPECT_EQ(shot.at("spawnclass"), "wqProjectileRifleSniper") << "the rifle fires no sniper shot";
    const float passes = shot.count("maxPassThroughs") != 0 ? std::stof(shot.at("maxPassThroughs")) : 0.0f;
    ASSERT_GE(passes, 2.0f) << "the shot passes through no second monster";

    const tour::Result result =
        tour::Play("arena", tour::ScriptedSettings(), RifleInput(), RifleSchedule(), RUN_TIMEOUT_SECONDS);
    ASSERT_TRUE(processoutput::EndedCleanly(result.run));
    ASSERT_NE(result.played.find("weapons: done"), std::string::npos) << Tail(result.run.output);
    EXPECT_EQ(tour::Problems(result.run.output, ALLOWED_WARNINGS), "");

    const tour::Checkpoints& c = result.checkpoints;
    const EntityState* aimed = Find(c, "aimed", "player1");
    const EntityState* hit = Find(c, "hit", "player1");
    const EntityState* first = Find(c, "aimed", TARGET);
    const EntityState* second = Find(c, "aimed", BEHIND);
    ASSERT_TRUE(aimed && hit && first && second) << Tail(result.played);
    EXPECT_EQ(aimed->weapon, RIFLE_SLOT) << "impulse 2 did not take the rifle";
    EXPECT_EQ(Ammo(*aimed, data.ammoType) - Ammo(*hit, data.ammoType), data.ammoRequired) << "not one shot fired";
    const EntityState* firstAfter = Find(c, "hit", TARGET);
    const EntityState* secondAfter = Find(c, "hit", BEHIND);
    ASSERT_TRUE(firstAfter && secondAfter) << Tail(result.played);
    EXPECT_EQ(first->health - firstAfter->health, data.damage) << "the first monster takes the full damage";
    const int behindDamage = static_cast<int>(static_cast<float>(data.damage) * (1.0f - 1.0f / passes));
    EXPECT_EQ(second->health - secondAfter->health, behindDamage)
        << "the monster behind takes what one pass leaves\n" << Tail(result.played);
    EXPECT_EQ(Shots(c, "hit"), 0) << "the shot stayed after its passes";
}

// ---- the spirit arrow stuck in the monster ----

// Checkpoints after the bow's shot: the arrow has hit, two seconds later it is still where it hit, and it has gone
// once its "remove_time" (in game frames of 1/60 s) has passed since the hit, with a second to spare.
constexpr int ARROW_STUCK_TIC = FIRE_TIC + 60;
constexpr int ARROW_LATER_TIC = ARROW_STUCK_TIC + 120;
constexpr int FRAMES_PER_SECOND = 60;
const char* const ARROWS = "wqProjectileSpiritArrow_*";

std::string ArrowSchedule(int removeFrames) {
    const Place pickup = PickupPlace("weapon_spiritbow");
    const std::string listing = std::string("entityState player1\nentityState ") + TARGET + "\nentityState " +
                                ARROWS + "\n";
    const int goneTic = FIRE_TIC + removeFrames + FRAMES_PER_SECOND;
    Commands commands;
    commands.At(5, processoutput::StandAt(pickup.x, pickup.y, 90))
        .At(SELECT_TIC + 40, std::string(FIRING_PLACE) + TARGET_SPAWN)
        .At(FIRE_TIC - 5, "echo checkpoint aimed\n" + listing)
        .At(ARROW_STUCK_TIC, "echo checkpoint stuck\n" + listing)
        .At(ARROW_LATER_TIC, "echo checkpoint later\n" + listing)
        .At(goneTic, "echo checkpoint gone\n" + listing)
        .At(goneTic + 5, "echo weapons: done\nquit\n");
    return commands.text;
}

// The fired arrows of a checkpoint (the arena's own resting one has another name).
std::vector<EntityState> Arrows(const tour::Checkpoints& c, const std::string& label) {
    std::vector<EntityState> arrows;
    const auto checkpoint = c.find(label);
    if (checkpoint != c.end()) {
        for (const auto& [name, state] : checkpoint->second.entities) {
            if (state.className == "wqProjectileSpiritArrow") {
                arrows.push_back(state);
            }
        }
    }
    return arrows;
}

// The bow's arrow sinks into the monster it hits and stays there, hurting it once, until its time is up.
TEST(GameWeaponsSpiritArrow, TheArrowStaysStuckInTheMonsterItHitsUntilItsTimeIsUp) {
    const auto found = std::find_if(std::begin(WEAPONS), std::end(WEAPONS),
                                    [](const Weapon& weapon) { return std::string(weapon.name) == "spiritbow"; });
    ASSERT_NE(found, std::end(WEAPONS));
    const Weapon& bow = *found;
    const FireData data = FireDataOf(bow.slot, false);
    const std::map<std::string, Definition> defs = Definitions();
    ASSERT_EQ(defs.count(data.projectile), 1u) << data.projectile;
    const Definition& arrow = defs.at(data.projectile);
    ASSERT_EQ(arrow.count("remove_time"), 1u) << "the arrow never goes";
    const int removeFrames = std::stoi(arrow.at("remove_time")) * FRAMES_PER_SECOND / 1000;
    ASSERT_GT(removeFrames, ARROW_LATER_TIC - FIRE_TIC) << "the arrow goes before it is seen stuck";

    const tour::Result result =
        tour::Play("arena", tour::ScriptedSettings(), Using(bow), ArrowSchedule(removeFrames), RUN_TIMEOUT_SECONDS);
    ASSERT_TRUE(processoutput::EndedCleanly(result.run));
    ASSERT_NE(result.played.find("weapons: done"), std::string::npos) << Tail(result.run.output);
    EXPECT_EQ(tour::Problems(result.run.output, ALLOWED_WARNINGS), "");

    const tour::Checkpoints& c = result.checkpoints;
    const EntityState* before = Find(c, "aimed", TARGET);
    const EntityState* monster = Find(c, "stuck", TARGET);
    const EntityState* monsterLater = Find(c, "later", TARGET);
    const EntityState* monsterAtTheEnd = Find(c, "gone", TARGET);
    ASSERT_TRUE(before && monster && monsterLater && monsterAtTheEnd) << Tail(result.played);
    EXPECT_TRUE(Arrows(c, "aimed").empty());
    const std::vector<EntityState> stuck = Arrows(c, "stuck");
    ASSERT_EQ(stuck.size(), 1u) << "one arrow fired\n" << Tail(result.played);
    // The monster's box: 32 units across, 72 high, on its origin.
    EXPECT_LE(std::fabs(stuck[0].x - monster->x), 16.0f) << "the arrow is not in the monster";
    EXPECT_LE(std::fabs(stuck[0].y - monster->y), 16.0f) << "the arrow is not in the monster";
    EXPECT_GE(stuck[0].z, monster->z);
    EXPECT_LE(stuck[0].z, monster->z + 72.0f);
    const std::vector<EntityState> later = Arrows(c, "later");
    ASSERT_EQ(later.size(), 1u) << "the arrow went early\n" << Tail(result.played);
    EXPECT_NEAR(later[0].x - monsterLater->x, stuck[0].x - monster->x, 0.5f) << "the arrow moved in the monster";
    EXPECT_NEAR(later[0].y - monsterLater->y, stuck[0].y - monster->y, 0.5f) << "the arrow moved in the monster";
    EXPECT_NEAR(later[0].z - monsterLater->z, stuck[0].z - monster->z, 0.5f) << "the arrow fell";
    EXPECT_TRUE(Arrows(c, "gone").empty()) << "the arrow outlived its time\n" << Tail(result.played);
    EXPECT_EQ(before->health - monsterAtTheEnd->health, data.damage) << "the stuck arrow hurt more than once";
}

// ---- the spirit bow's pickup ----

// Tics after the arrows have hit at which the player returns to his body, and those it is given to take him back.
constexpr int RETURN_TIC = FIRE_TIC + HIT_FRAMES + 20;
constexpr int BACK_TICS = 40;

// The bow is the player's from the start, so its pickup gives him the spirit power it carries: with full power he
// leaves it lying where his body stands; once his arrows have spent some, back in his body on it he takes it, and
// his power comes back by what it gives, up to his maximum.
TEST(GameWeaponsSpiritBowPickup, BackInHisBodyOnTheBowPickupThePlayerRegainsTheSpiritPowerHisArrowsSpent) {
    const auto found = std::find_if(std::begin(WEAPONS), std::end(WEAPONS),
                                    [](const Weapon& weapon) { return weapon.spiritWeapon; });
    ASSERT_NE(found, std::end(WEAPONS));
    const Weapon& bow = *found;
    const std::map<std::string, Definition> defs = Definitions();
    ASSERT_EQ(defs.count(bow.pickup), 1u) << bow.pickup;
    const Definition& pickup = defs.at(bow.pickup);
    const FireData data = FireDataOf(bow.slot, false);
    const std::string ammoKey = "inv_" + data.ammoType;
    ASSERT_EQ(pickup.count(ammoKey), 1u) << bow.pickup << " gives no " << data.ammoType;
    const int gives = std::stoi(pickup.at(ammoKey));
    const int most = std::stoi(defs.at(zkGameLocal::PLAYER_CLASS).at("max_" + data.ammoType));

    tour::Input input = Using(bow);
    input.Hold(RETURN_TIC - input.Tics()).Impulse(wqPlayer::IMPULSE_SPIRIT_WALK).Hold(BACK_TICS + 10);
    const std::string listing = std::string("entityState player1\nentityState ") + bow.pickup + "\n";
    Commands commands = UpToTheHit(bow);
    commands.At(RETURN_TIC - 2, "echo checkpoint spent\n" + listing)
        .At(RETURN_TIC + BACK_TICS, "echo checkpoint back\n" + listing)
        .At(RETURN_TIC + BACK_TICS + 5, "echo weapons: done\nquit\n");
    const tour::Result result = tour::Play("arena", tour::ScriptedSettings(), input, commands.text, RUN_TIMEOUT_SECONDS);
    ASSERT_TRUE(processoutput::EndedCleanly(result.run));
    ASSERT_NE(result.played.find("weapons: done"), std::string::npos) << Tail(result.run.output);
    EXPECT_EQ(tour::Problems(result.run.output, ALLOWED_WARNINGS), "");

    const tour::Checkpoints& c = result.checkpoints;
    const EntityState* full = Find(c, "taken", "player1");
    const EntityState* spent = Find(c, "spent", "player1");
    const EntityState* lying = Find(c, "spent", bow.pickup);
    const EntityState* back = Find(c, "back", "player1");
    const EntityState* taken = Find(c, "back", bow.pickup);
    ASSERT_TRUE(full && spent && lying && back && taken) << Tail(result.played);
    EXPECT_EQ(Ammo(*full, data.ammoType), most) << "the player does not start with all his spirit power";
    EXPECT_FALSE(lying->hidden) << "the pickup was taken by a player with full power";
    ASSERT_LT(Ammo(*spent, data.ammoType), most) << "the arrows spent no spirit power\n" << Tail(result.played);
    EXPECT_LT(std::hypot(back->x - lying->x, back->y - lying->y), 16.0f) << "the player is not back on the pickup";
    EXPECT_TRUE(taken->hidden) << "back on the pickup short of power, the player did not take it";
    EXPECT_EQ(Ammo(*back, data.ammoType), std::min(most, Ammo(*spent, data.ammoType) + gives))
        << "the pickup did not give back the spirit power it carries";
}

// ---- the spirit bow's vision ----

// Tics of the vision's run: the bow taken up by leaving the body at the player start, the player (his spirit) set
// before the monster, the alternate attack held long enough for the vision's scan to cover the whole entity table
// (25 slots a frame) and then let go; the checkpoints come while it is held and once the marks have faded out.
constexpr int VISION_SPIRIT_WALK_TIC = 20;
constexpr int VISION_HELD_TIC = 150;
constexpr int VISION_HOLD_TICS = 240;
constexpr int VISION_SEEN_TIC = VISION_HELD_TIC + 200;
constexpr int VISION_FADED_TIC = VISION_HELD_TIC + VISION_HOLD_TICS + 120;
const char* const VISION_MARKS = "*spiritbow_target_proxy*";
// The body the spirit walk leaves behind, and its class.
const char* const BODY_LEFT = "*spiritproxy*";
const char* const BODY_CLASS = "wqSpiritProxy";

std::string VisionSchedule() {
    const std::string listing = std::string("entityState player1\nentityState ") + TARGET + "\nentityState " +
                                VISION_MARKS + "\nentityState " + BODY_LEFT + "\n";
    Commands commands;
    commands.At(60, std::string(FIRING_PLACE) + TARGET_SPAWN)
        .At(VISION_SEEN_TIC, "echo checkpoint seen\n" + listing)
        .At(VISION_FADED_TIC, "echo checkpoint faded\n" + listing)
        .At(VISION_FADED_TIC + 5, "echo weapons: done\nquit\n");
    return commands.text;
}

// The entities of the listing whose class is the target proxy's.
std::vector<EntityState> Marks(const tour::Checkpoints& c, const std::string& label) {
    std::vector<EntityState> marks;
    const auto checkpoint = c.find(label);
    if (checkpoint != c.end()) {
        for (const auto& [name, state] : checkpoint->second.entities) {
            if (state.className == "wqTargetProxy") {
                marks.push_back(state);
            }
        }
    }
    return marks;
}

// Held on the arena by a player out of his body, the bow's alternate attack marks the monster before him with a proxy
// at the monster that he sees (and the body he left); let go, the marks fade out and are gone.
TEST(GameWeaponsSpiritBowVision, HoldingTheAlternateAttackMarksTheMonsterAheadAndLettingGoClearsTheMark) {
    tour::Input input;
    input.Hold(VISION_SPIRIT_WALK_TIC).Impulse(wqPlayer::IMPULSE_SPIRIT_WALK);
    input.Hold(VISION_HELD_TIC - VISION_SPIRIT_WALK_TIC - 1).AltAttack(true).Hold(VISION_HOLD_TICS).AltAttack(false);
    input.Hold(VISION_FADED_TIC - VISION_HELD_TIC - VISION_HOLD_TICS + 30);
    const tour::Result result = tour::Play("arena", tour::ScriptedSettings(), input, VisionSchedule(),
                                           RUN_TIMEOUT_SECONDS);
    ASSERT_TRUE(processoutput::EndedCleanly(result.run));
    ASSERT_NE(result.played.find("weapons: done"), std::string::npos) << Tail(result.run.output);
    EXPECT_EQ(tour::Problems(result.run.output, ALLOWED_WARNINGS), "");

    const tour::Checkpoints& c = result.checkpoints;
    const EntityState* holder = Find(c, "seen", "player1");
    const EntityState* target = Find(c, "seen", TARGET);
    ASSERT_TRUE(holder && target) << Tail(result.played);
    EXPECT_EQ(holder->weapon, 8) << "leaving his body did not put the bow in his hand";
    const auto body = std::find_if(c.at("seen").entities.begin(), c.at("seen").entities.end(),
                                   [](const auto& entity) { return entity.second.className == BODY_CLASS; });
    ASSERT_NE(body, c.at("seen").entities.end()) << "no body left behind\n" << Tail(result.played);
    // One mark on the monster, and one on the body he left, which can be hurt too; nothing else on the arena can.
    const auto at = [](const EntityState& mark, const EntityState& marked) {
        return std::abs(mark.x - marked.x) < 1.0f && std::abs(mark.y - marked.y) < 1.0f;
    };
    const std::vector<EntityState> seen = Marks(c, "seen");
    ASSERT_EQ(seen.size(), 2u) << "a mark on the monster and one on the body\n" << Tail(result.played);
    const auto onTarget = std::find_if(seen.begin(), seen.end(), [&](const auto& mark) { return at(mark, *target); });
    ASSERT_NE(onTarget, seen.end()) << "no mark on the monster\n" << Tail(result.played);
    EXPECT_FALSE(onTarget->hidden) << "the monster is before the player: he sees its mark";
    const EntityState& other = onTarget == seen.begin() ? seen[1] : seen[0];
    EXPECT_TRUE(at(other, body->second)) << "a mark neither on the monster nor on the body\n" << Tail(result.played);
    EXPECT_TRUE(Marks(c, "faded").empty()) << "the marks outlived the vision\n" << Tail(result.played);
}

}  // namespace gameweapons
