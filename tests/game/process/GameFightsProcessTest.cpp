// Every monster class the monsters map places, fought alone: the real
// program plays the monsters map headless with the other monsters removed
// and the player put near the one under test, facing it. The test looks at
// the two through "entityState" every few frames, talking to the program on
// its standard input, until what it waits for shows: the monster takes the
// player as its enemy and hurts him while he stands still. Then the map
// starts again under a command demo in which the player (unhurt now) fires
// his bolt gun straight ahead, kept facing it a little way off, and the
// monster falls to his bolts (or, where the table says why, is hurt by them).
// Every bolt warns the monsters near its launch, and the classes that answer
// a shot fired at them are seen to: the hunter and the mutate step aside
// (their scripts say so), the harvester bursts chaff.
// A class that by its design does not fight the player is held to that
// design. A monster fighting him turns on the body he leaves in a spirit
// walk, and on him again once he is back in it.
//
// Between two looks the session runs no game tic at all (a test GUI is up,
// which holds the game as a menu does), so neither the game nor the command
// demo moves on while the test reads and answers: every look is the same
// count of game frames after the map's start, and a fight from the same start
// plays the same in every run, however fast the machine.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/specific/player/GameInventory.h"
#include "game/specific/player/Player.h"
#include "tests/game/process/DataSetValues.h"
#include "tests/game/process/ProcessOutput.h"
#include "tests/game/process/TourHunt.h"
#include "tests/game/process/TourRun.h"

namespace gamefights {

using processoutput::Tail;
using tour::HOLD;
using tour::HOLD_GUI;
using tour::HOLD_GUI_TEXT;
using tour::RELEASE;
using tour::EntityState;

// How a class meets a player near it.
enum class Kind {
    FIGHTS,          // takes him as its enemy, hurts him and dies to his bolts
    HURT_ONLY,       // the same, but his bolts need only hurt it in the time given, for the reason listed
    DRAINS_SPIRIT,   // takes him as its enemy; its touch takes spirit power, not health; dies to his bolts
    LEAVES,          // belongs to the death walk and leaves a player who is not in it
    IGNORES,         // never takes him as its enemy
};

struct Fighter {
    const char* name;  // on the monsters map, the name of its only entity of the class
    Kind kind;
    const char* why;   // for the classes that do not simply fight
    const char* dodge = "";  // what its script says when it steps aside from a bolt, for the classes that dodge
    bool chaff = false;      // it bursts chaff against the bolts
};

void PrintTo(const Fighter& fighter, std::ostream* os) { *os << fighter.name; }

const Fighter FIGHTERS[] = {
    {"monster_demo_centurion", Kind::FIGHTS, ""},
    {"monster_demo_grunt", Kind::FIGHTS, ""},
    {"monster_demo_boss_creature", Kind::HURT_ONLY, "400 health: the bolts that find it in the time given leave it hurt"},
    {"monster_demo_droid", Kind::HURT_ONLY, "three lives: each death but the last brings it back at full health"},
    {"monster_demo_hunter", Kind::FIGHTS, "", "the hunter dodged to its "},
    {"monster_demo_hunter_partner", Kind::FIGHTS, "", "the hunter dodged to its "},
    {"monster_demo_keeper", Kind::HURT_ONLY, "its shield stops all but spirit hits but from a strike to 2 s after"},
    {"monster_mutate", Kind::FIGHTS, "", "the mutate dodged back to its "},
    {"monster_mutilated_human", Kind::FIGHTS, ""},
    {"monster_sphere_boss", Kind::HURT_ONLY, "1000 health behind a shield that is down only while it strikes"},
    {"monster_possessed_vider", Kind::FIGHTS, ""},
    // The jetpack harvester weighs a dodge half a second after a shot, and only while it faces the shooter: so close
    // to him, its bolt has hit it by then, or it has turned away after him.
    {"monster_jetpack_harvester", Kind::FIGHTS, ""},
    {"monster_harvester", Kind::FIGHTS, "", "", true},
    // The player stands in its trigger: woken, it first crawls through its passage and comes at him from the exit.
    {"monster_passage_harvester", Kind::FIGHTS, "", "", true},
    {"monster_gasbag", Kind::HURT_ONLY, "it floats up over the player's head, out of the way of his level bolts"},
    {"monster_crawler", Kind::FIGHTS, ""},
    {"monster_demo_wraith", Kind::DRAINS_SPIRIT, "it flies through the player to drain his spirit power"},
    {"monster_death_wraith", Kind::LEAVES, "it hunts only a player in his death walk"},
    {"monster_demo_hawk", Kind::IGNORES, "the player's companion bird"},
    {"monster_demo_patrol", Kind::IGNORES, "it walks its patrol route and fights no one"},
    {"monster_inspector", Kind::IGNORES, "a tool for level designers: it only acts out the reactions it is asked for"},
};

// Warnings a fight may print, each with the reason it is harmless.
const std::vector<std::string> ALLOWED_WARNINGS = {
    // The centurion's waking script tries a second roar on purpose, to show that it only warns.
    "centurionRoar() called more than once!",
    // The patrol falls as a ragdoll from its pose, with the solid lamp on its left upper arm still attached (it is
    // removed only once the figure has started), so that limb starts inside the lamp: reported and pushed out.
    "patrol: body 'l_upperarm' stuck in",
};

using tour::LOOK_FRAMES;
// The most looks a phase of the fight may take: 60 game seconds.
constexpr int MAX_LOOKS = 360;
// Looks a class that does not fight is watched for with the player beside it: 10 game seconds.
constexpr int PEACEFUL_LOOKS = 60;
// Looks the wraith has to die in once the player fires: 20 game seconds, half the time its own loss of a health
// point a second takes to kill it.
constexpr int WRAITH_LOOKS = 120;
// Where the player stands: this far east of the monster, facing it (west). The map's monsters face east, but for
// the passage harvester, which faces north and wakes by its trigger; a monster sees only so far to either side of
// its facing, and a player at its view's edge is seen or not by how far its spawn settled it.
constexpr float PLAYER_EAST = 113.0f;
constexpr float PLAYER_YAW = 180.0f;
// The middle of the room, towards which the player stands off from the monster he fires at.
constexpr float ROOM_MIDDLE = 688.0f;
constexpr int FULL_HEALTH = 100;
constexpr int RUN_TIMEOUT_SECONDS = 900;
constexpr int ANSWER_TIMEOUT_SECONDS = 120;

struct Place {
    float x = 0.0f, y = 0.0f;
};

// The names and places of the monsters map's monsters.
std::map<std::string, Place> MapMonsters() {
    std::map<std::string, Place> monsters;
    for (const auto& [name, at] : datasetvalues::MapPlaces("monsters", datasetvalues::MONSTER_CLASSES)) {
        monsters[name] = {at.x, at.y};
    }
    return monsters;
}

// The monsters map played at fixed tics with its monsters.
std::vector<std::string> MonstersMapSettings() {
    std::vector<std::string> settings = tour::ScriptedSettings();
    settings.insert(settings.end(), {"+set", "g_monsters", "1"});
    return settings;
}

// The other monsters removed, and a few frames later the player put beside the one under test, facing it. The
// spawn case goes too: the mutate it holds is a monster the map does not name, and the player, put wherever the
// monster under test flew, could land on it; so could he on the mines and the ragdoll lying in the room, and a
// player put where a body lies kills it (a telefrag warning).
const char* const BODIES_IN_THE_ROOM[] = {"ai_spawn_case", "mine_demo", "debris_mine_demo", "mine_demo_shard",
                                         "ragdoll_demo_figure"};
std::string Preparation(const std::string& name) {
    const std::map<std::string, Place> monsters = MapMonsters();
    std::string commands;
    for (const char* body : BODIES_IN_THE_ROOM) {
        commands += std::string("remove ") + body + "\n";
    }
    for (const auto& [other, place] : monsters) {
        if (other != name) {
            commands += "remove " + other + "\n";
        }
    }
    const Place at = monsters.at(name);
    commands += "wait 5\n" + processoutput::StandAt(at.x + PLAYER_EAST, at.y, PLAYER_YAW);
    return commands;
}

// The player's input once the map starts again: a moment for the setup, then the bolt gun fired straight ahead
// clip after clip, a reload between. The demo's tics pass only with game frames, so it holds what the longest
// firing phase plays (its looks and the setup's few frames) and a look more.
constexpr int FIRING_TICS = (MAX_LOOKS + 2) * LOOK_FRAMES + 20;
tour::Input FiringInput() {
    tour::Input input;
    input.Hold(20);
    tour::FireClipsUntil(input, FIRING_TICS);
    return input;
}

// The chaff a harvester bursts, listed at each look by its name's pattern and known by its class.
const char* const CHAFF_NAMES = "*_projectile_demo_chaff_*";
const char* const CHAFF_CLASS = "wqProjectileChaff";

// What one look saw: the monster (absent once it is gone), the player, the chaff flying, and what the game printed
// since the look before.
struct Look {
    bool answered = false;
    bool monsterListed = false;
    EntityState monster;
    EntityState player;
    int chaff = 0;
    std::string printed;
};

// What the player's firing did: whether the map started again with the monster and every look was answered, its
// health at the start and the lowest seen, whether it died or went, its health and place look by look, the most chaff
// a look saw flying, and whether the monster's script said the dodge line (when it has one).
struct Firing {
    bool started = false;
    bool answered = false;
    int fullHealth = 0;
    int lowest = 0;
    bool dead = false;
    std::vector<std::string> seen;
    int mostChaff = 0;
    bool dodged = false;
};

// The player put a little way from the monster on the room's inner side, facing it, as the look saw it (the game
// stands still from the look to the move): its blows push him about and it floats over his head or around him, and
// a person at the keys would step back and turn after it.
std::string FacingIt(const Look& look) {
    return look.monsterListed ? tour::FacingIt(look.monster, ROOM_MIDDLE, ROOM_MIDDLE) : "";
}

// The real program on the monsters map with one monster, looked at now and then.
class MonsterWatch : public testing::Test {
protected:
    // Starts the program on the monsters map with the settings, and waits until it has written the command demo's
    // header (the map is up by then), which holds the game until the first look. "fight.cfg" plays the map again
    // under the demo "fight" once the test has written it.
    bool StartOnTheMap(const std::vector<std::string>& settings) {
        // No screen fade and no loading screen's least second before the map and its restart under the demo.
        std::vector<std::string> arguments = MonstersMapSettings();
        arguments.insert(arguments.end(), settings.begin(), settings.end());
        const std::vector<std::string> header = tour::HeaderArguments(demo, "monsters", HOLD);
        arguments.insert(arguments.end(), header.begin(), header.end());
        demo.engine.WriteFile(std::string("base/") + HOLD_GUI, HOLD_GUI_TEXT);
        demo.engine.WriteFile("base/fight_setup.cfg", Preparation(name));
        demo.engine.WriteFile("base/fight.cfg", "playCmdDemo fight\nexec fight_setup.cfg\ngod\n");
        demo.engine.Start(arguments, RUN_TIMEOUT_SECONDS);
        return demo.engine.WaitForOutput(std::string("\n") + tour::HEADER_WRITTEN, ANSWER_TIMEOUT_SECONDS);
    }

    // Lets the game go, runs the commands (the first of the look's frames), lets LOOK_FRAMES frames pass, lists
    // the monster, the player and the chaff, and holds the game until the next look. The commands and the look go
    // in one write, which the program takes in one frame.
    Look See(const std::string& commands = "") {
        const std::string label = "look" + std::to_string(++looks);
        Look look;
        // Only what the look printed is read: the output grows by every look before it.
        const size_t from = demo.engine.OutputSize();
        const std::string list = "entityState " + name + "\nentityState player1\nentityState " + CHAFF_NAMES + "\n";
        if (!demo.engine.Send(RELEASE + commands + "wait " + std::to_string(LOOK_FRAMES) + "\necho checkpoint " + label +
                              "\n" + list + HOLD + "echo " + label + " seen\n") ||
            !demo.engine.WaitForOutputFrom(from, "\n" + label + " seen", ANSWER_TIMEOUT_SECONDS)) {
            return look;
        }
        const std::string output = "\n" + demo.engine.OutputFrom(from);
        const tour::Checkpoints seen = tour::ReadCheckpoints(output.substr(output.rfind("\ncheckpoint " + label)));
        const auto checkpoint = seen.find(label);
        if (checkpoint == seen.end() || checkpoint->second.entities.count("player1") == 0) {
            return look;
        }
        look.answered = true;
        look.printed = output;
        look.player = checkpoint->second.entities.at("player1");
        look.chaff = static_cast<int>(std::count_if(
            checkpoint->second.entities.begin(), checkpoint->second.entities.end(),
            [](const auto& entity) { return entity.second.className == CHAFF_CLASS; }));
        if (const auto monster = checkpoint->second.entities.find(name); monster != checkpoint->second.entities.end()) {
            look.monsterListed = true;
            look.monster = monster->second;
        }
        return look;
    }

    // The map again under the command demo, the player firing at the monster and put facing it at each look, until
    // it is gone or dead, the looks run out, or (when asked) it is hurt.
    Firing Fire(int maxLooks, bool untilHurt) {
        Firing firing;
        Look look = See("exec fight.cfg\n");
        firing.started = look.answered && look.monsterListed;
        if (!firing.started) {
            return firing;
        }
        firing.fullHealth = look.monster.health;
        firing.lowest = firing.fullHealth;
        for (int i = 0; i < maxLooks && look.answered && !firing.dead; i++) {
            firing.dead = !look.monsterListed || look.monster.health <= 0;
            firing.mostChaff = std::max(firing.mostChaff, look.chaff);
            firing.dodged = firing.dodged || (!dodgeLine.empty() && look.printed.find(dodgeLine) != std::string::npos);
            if (look.monsterListed) {
                firing.lowest = std::min(firing.lowest, look.monster.health);
                firing.seen.push_back(std::to_string(look.monster.health) + " at (" + std::to_string(look.monster.x) +
                                      " " + std::to_string(look.monster.y) + ")");
            }
            if (untilHurt && firing.lowest < firing.fullHealth) {
                break;
            }
            look = See("give ammo\n" + FacingIt(look));
        }
        firing.answered = look.answered;
        return firing;
    }

    // What a test failing on a signal that never came says: the program stopped, and the end of its output.
    std::string NoHeader() {
        return std::string("the program did not print \"") + tour::HEADER_WRITTEN + "\" within " +
               std::to_string(ANSWER_TIMEOUT_SECONDS) + " s\n" + Tail(demo.engine.Stop().output);
    }
    std::string NoAnswer() {
        return "look " + std::to_string(looks) + " listed no player within " + std::to_string(ANSWER_TIMEOUT_SECONDS) +
               " s\n" + Tail(demo.engine.Stop().output);
    }

    // The program quits; it ended well and printed nothing it should not.
    void ExpectCleanEnd() {
        demo.engine.Send("quit\n");
        const EngineRun run = demo.engine.Stop();
        EXPECT_TRUE(processoutput::EndedCleanly(run));
        EXPECT_EQ(tour::Problems(run.output, ALLOWED_WARNINGS), "");
    }

    DemoEngine demo;
    std::string name;
    std::string dodgeLine;  // what the monster's script says when it steps aside, for the classes that dodge
    int looks = 0;
};

class GameFightProcess : public MonsterWatch, public testing::WithParamInterface<Fighter> {
protected:
    GameFightProcess() {
        name = GetParam().name;
        dodgeLine = GetParam().dodge;
    }
};

TEST_P(GameFightProcess, TheMonsterMeetsAPlayerNearItAsItsClassDoes) {
    const Fighter& fighter = GetParam();
    ASSERT_TRUE(StartOnTheMap({})) << NoHeader();
    ASSERT_EQ(tour::WriteDemo(demo, "fight", FiringInput()), "");

    // The player stands beside it.
    Look look = See("exec fight_setup.cfg\n");
    ASSERT_TRUE(look.answered) << NoAnswer();
    const int bolts = look.player.ammo["ammo_bolts"];
    bool enemy = false;
    bool hurt = false;
    bool gone = !look.monsterListed;
    const int limit = fighter.kind == Kind::FIGHTS || fighter.kind == Kind::HURT_ONLY ? MAX_LOOKS : PEACEFUL_LOOKS;
    for (int i = 0; i < limit && look.answered && !(enemy && hurt); i++) {
        enemy = enemy || (look.monsterListed && look.monster.enemy == "player1");
        hurt = hurt || look.player.health < FULL_HEALTH;
        gone = gone || !look.monsterListed;
        EXPECT_EQ(look.player.ammo["ammo_bolts"], bolts) << "the player fired while he stood still";
        look = See();
    }
    ASSERT_TRUE(look.answered) << NoAnswer();
    switch (fighter.kind) {
        case Kind::FIGHTS:
        case Kind::HURT_ONLY:
            EXPECT_TRUE(enemy) << name << " never took the player as its enemy";
            EXPECT_TRUE(hurt) << name << " never hurt the player";
            break;
        case Kind::DRAINS_SPIRIT:
            EXPECT_TRUE(enemy) << name << " never took the player as its enemy";
            EXPECT_FALSE(hurt) << name << " took health: " << fighter.why;
            break;
        case Kind::LEAVES:
            EXPECT_TRUE(gone) << name << " stayed: " << fighter.why;
            break;
        case Kind::IGNORES:
            EXPECT_FALSE(enemy) << name << " took the player as its enemy: " << fighter.why;
            EXPECT_FALSE(hurt) << name << " hurt the player: " << fighter.why;
            break;
    }

    if (fighter.kind == Kind::FIGHTS || fighter.kind == Kind::HURT_ONLY || fighter.kind == Kind::DRAINS_SPIRIT) {
        const Firing firing = Fire(fighter.kind == Kind::DRAINS_SPIRIT ? WRAITH_LOOKS : MAX_LOOKS,
                                   fighter.kind == Kind::HURT_ONLY);
        ASSERT_TRUE(firing.started) << "the map did not start again with " << name << ": " << NoAnswer();
        ASSERT_TRUE(firing.answered) << NoAnswer();
        EXPECT_LT(firing.lowest, firing.fullHealth) << name << ": the player's bolts never hurt it\n"
                                                    << Tail(demo.engine.CurrentOutput());
        if (fighter.kind != Kind::HURT_ONLY) {
            EXPECT_TRUE(firing.dead) << name << " did not die to the player's bolts; its health came down to "
                                     << firing.lowest;
        }
        if (!dodgeLine.empty()) {
            EXPECT_TRUE(firing.dodged) << name << " never stepped aside from the player's bolts";
        }
        if (fighter.chaff) {
            EXPECT_GT(firing.mostChaff, 0) << name << " never burst chaff against the player's bolts";
        } else {
            EXPECT_EQ(firing.mostChaff, 0) << name << ": chaff flew in its fight";
        }
    }

    ExpectCleanEnd();
}

// The same fight from the same start plays the same: the map started twice under the command demo in one run, the
// harvester (whose fight, the longest, ran differently from run to run while the demo played on between two looks)
// is hurt and moves the same look by look.
class GameFightsReplay : public MonsterWatch {
protected:
    GameFightsReplay() { name = "monster_harvester"; }
};

TEST_F(GameFightsReplay, TheSameFightPlaysTheSameLookByLook) {
    ASSERT_TRUE(StartOnTheMap({})) << NoHeader();
    ASSERT_EQ(tour::WriteDemo(demo, "fight", FiringInput()), "");
    const Firing first = Fire(MAX_LOOKS, false);
    const Firing second = Fire(MAX_LOOKS, false);
    ASSERT_TRUE(first.started && first.answered && second.started && second.answered) << NoAnswer();
    EXPECT_TRUE(first.dead) << name << " did not die to the player's bolts; its health came down to " << first.lowest;
    EXPECT_EQ(second.seen.size(), first.seen.size()) << "the two fights took different counts of looks";
    const auto differs = std::mismatch(first.seen.begin(), first.seen.end(), second.seen.begin(), second.seen.end());
    EXPECT_TRUE(differs.first == first.seen.end() && differs.second == second.seen.end())
        << "the fights part at look " << differs.first - first.seen.begin() << ": "
        << (differs.first != first.seen.end() ? *differs.first : "over") << " against "
        << (differs.second != second.seen.end() ? *differs.second : "over");
    ExpectCleanEnd();
}

// A monster that has killed the player lets the body be: it drops him as its enemy and strikes no more. Most classes'
// own frame lets go of a dead enemy; the crawler's never looks, so there its hunt has to see to it. The player is
// not made unhurtable here, and his death is kept from ending the game, which would close the map; the server names
// no death-walk map, so the death is final even on the monsters map, which holds a death world.
const char* const KILLERS[] = {"monster_crawler", "monster_demo_hunter", "monster_demo_keeper"};

// Looks the body is watched for once the player has died: 5 game seconds.
constexpr int AFTER_DEATH_LOOKS = 30;

class GameFightsAfterDeath : public MonsterWatch, public testing::WithParamInterface<const char*> {
protected:
    GameFightsAfterDeath() { name = GetParam(); }
};

TEST_P(GameFightsAfterDeath, TheMonsterLetsThePlayerItKilledBe) {
    ASSERT_TRUE(StartOnTheMap({"+set", "g_testDeath", "1", "+sets", "deathwalkmap", "0"})) << NoHeader();
    Look look = See("exec fight_setup.cfg\n");
    for (int i = 0; i < MAX_LOOKS && look.answered && look.player.health > 0; i++) {
        look = See();
    }
    ASSERT_TRUE(look.answered) << NoAnswer();
    ASSERT_LE(look.player.health, 0) << name << " never killed the player";

    const int body = look.player.health;
    int lowest = body;
    for (int i = 0; i < AFTER_DEATH_LOOKS && look.answered; i++) {
        look = See();
        lowest = std::min(lowest, look.player.health);
    }
    ASSERT_TRUE(look.answered) << NoAnswer();
    EXPECT_EQ(lowest, body) << name << " went on striking the dead player";
    ASSERT_TRUE(look.monsterListed);
    EXPECT_EQ(look.monster.enemy, "none") << name << " kept the dead player as its enemy";
    ExpectCleanEnd();
}

INSTANTIATE_TEST_SUITE_P(GameFightsAfterDeath, GameFightsAfterDeath, testing::ValuesIn(KILLERS),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The wraith drains the spirit power of a player walking as a spirit. The map is played under a command demo in which
// the player, put beside the wraith, leaves his body and stands still while it flies through him again and again; the
// console lists the two and the body he left every few frames. In single player a spirit walk costs no power of its
// own, so what he loses while he is out of his body the wraith took; his health it leaves alone.
// Looks the wraith has to drain him in: 40 game seconds, about as long as it lives on its own.
constexpr int DRAIN_LOOKS = 240;
// The class of the body a spirit walk leaves behind.
const char* const SPIRIT_PROXY_CLASS = "wqSpiritProxy";

TEST(GameFightsWraith, DrainsTheSpiritPowerOfAPlayerWalkingAsASpirit) {
    const std::string wraith = "monster_demo_wraith";
    tour::Input input;
    input.Hold(2 * LOOK_FRAMES).Impulse(wqPlayer::IMPULSE_SPIRIT_WALK).Hold(DRAIN_LOOKS * LOOK_FRAMES);
    std::string commands = Preparation(wraith);
    for (int i = 0; i < DRAIN_LOOKS; i++) {
        commands += "wait " + std::to_string(LOOK_FRAMES) + "\necho checkpoint look" + std::to_string(i) +
                    "\nentityState " + wraith + "\nentityState player1\nentityState *spiritproxy*\n";
    }
    commands += "echo drain: done\nquit\n";
    const tour::Result result = tour::Play("monsters", MonstersMapSettings(), input, commands, RUN_TIMEOUT_SECONDS);
    ASSERT_TRUE(processoutput::EndedCleanly(result.run));
    ASSERT_NE(result.played.find("drain: done"), std::string::npos) << Tail(result.run.output);
    EXPECT_EQ(tour::Problems(result.run.output, ALLOWED_WARNINGS), "");

    // Look by look: whether he was out of his body, and his spirit power and health.
    std::string seen;
    bool outOfBody = false;
    bool drained = false;
    int lowestHealth = FULL_HEALTH;
    int startingPower = -1;
    int previousPower = -1;  // at the look before, when he was out of his body then
    for (int i = 0; i < DRAIN_LOOKS; i++) {
        const auto checkpoint = result.checkpoints.find("look" + std::to_string(i));
        ASSERT_TRUE(checkpoint != result.checkpoints.end() && checkpoint->second.entities.count("player1") != 0)
            << "look " << i << "\n" << Tail(result.played);
        const auto& entities = checkpoint->second.entities;
        const EntityState& player = entities.at("player1");
        const bool proxy = std::any_of(entities.begin(), entities.end(), [](const auto& entity) {
            return entity.second.className == SPIRIT_PROXY_CLASS;
        });
        const auto left = player.ammo.find(wqInventory::SPIRIT_POWER_AMMO);
        const int power = left != player.ammo.end() ? left->second : 0;
        startingPower = startingPower < 0 ? power : startingPower;
        outOfBody = outOfBody || proxy;
        drained = drained || (proxy && previousPower >= 0 && power < previousPower);
        previousPower = proxy ? power : -1;
        lowestHealth = std::min(lowestHealth, player.health);
        seen += " " + std::string(proxy ? "spirit" : "body") + ":" + std::to_string(power);
    }
    EXPECT_GT(startingPower, 0) << "the player starts without spirit power";
    EXPECT_TRUE(outOfBody) << "the player never left his body:" << seen;
    EXPECT_TRUE(drained) << "the wraith never drained the spirit power of the player out of his body:" << seen;
    EXPECT_EQ(lowestHealth, FULL_HEALTH) << "the wraith took health";
}

// A monster fighting the player turns on the body he leaves when he walks as a spirit, and on him again once he is
// back in it. The map is played under a command demo in which the player, put beside the grunt (whose trigger wakes it
// against him at once), stands still and leaves his body; he cannot be hurt meanwhile. The grunt's blow on the body
// calls him back into it. The console lists the grunt and the body every few frames; the body he left stays listed,
// hidden, once he is back.
constexpr int SPIRIT_LEAVE_LOOKS = 4;  // looks before he leaves his body
constexpr int SPIRIT_LOOKS = 30;       // looks watched from then on: 5 game seconds

TEST(GameFightsSpirit, AFoeTurnsOnTheBodyThePlayerLeavesAndOnHimOnceHeIsBack) {
    const std::string grunt = "monster_demo_grunt";
    constexpr int LOOKS = SPIRIT_LEAVE_LOOKS + SPIRIT_LOOKS;
    tour::Input input;
    input.Hold(SPIRIT_LEAVE_LOOKS * LOOK_FRAMES)
        .Impulse(wqPlayer::IMPULSE_SPIRIT_WALK)
        .Hold(SPIRIT_LOOKS * LOOK_FRAMES);
    std::string commands = Preparation(grunt) + "god\n";
    for (int i = 0; i < LOOKS; i++) {
        commands += "wait " + std::to_string(LOOK_FRAMES) + "\necho checkpoint look" + std::to_string(i) +
                    "\nentityState " + grunt + "\nentityState *spiritproxy*\n";
    }
    commands += "echo spirit: done\nquit\n";
    const tour::Result result = tour::Play("monsters", MonstersMapSettings(), input, commands, RUN_TIMEOUT_SECONDS);
    ASSERT_TRUE(processoutput::EndedCleanly(result.run));
    ASSERT_NE(result.played.find("spirit: done"), std::string::npos) << Tail(result.run.output);
    EXPECT_EQ(tour::Problems(result.run.output, ALLOWED_WARNINGS), "");

    // Look by look: whether he was still in his body, out of it (his body listed, not hidden) or back in it, and the
    // grunt's enemy then.
    enum class Phase { BEFORE, OUT, BACK };
    Phase phase = Phase::BEFORE;
    bool foughtHim = false;
    bool foughtTheBody = false;
    bool foughtHimAgain = false;
    std::string seen;
    for (int i = 0; i < LOOKS; i++) {
        const auto checkpoint = result.checkpoints.find("look" + std::to_string(i));
        ASSERT_TRUE(checkpoint != result.checkpoints.end() && checkpoint->second.entities.count(grunt) != 0)
            << "look " << i << "\n" << Tail(result.played);
        const auto& entities = checkpoint->second.entities;
        const auto body = std::find_if(entities.begin(), entities.end(), [](const auto& entity) {
            return entity.second.className == SPIRIT_PROXY_CLASS && !entity.second.hidden;
        });
        if (body != entities.end()) {
            phase = Phase::OUT;
        } else if (phase == Phase::OUT) {
            phase = Phase::BACK;
        }
        const std::string& enemy = entities.at(grunt).enemy;
        foughtHim = foughtHim || (phase == Phase::BEFORE && enemy == "player1");
        foughtTheBody = foughtTheBody || (phase == Phase::OUT && enemy == body->first);
        foughtHimAgain = foughtHimAgain || (phase == Phase::BACK && enemy == "player1");
        const char* const phaseName = phase == Phase::BEFORE ? "before" : phase == Phase::OUT ? "out" : "back";
        seen += " " + std::string(phaseName) + ":" + enemy;
    }
    EXPECT_TRUE(foughtHim) << "the grunt never took the player as its enemy:" << seen;
    EXPECT_TRUE(foughtTheBody) << "the grunt never turned on the body the player left:" << seen;
    EXPECT_TRUE(foughtHimAgain) << "the grunt did not take the player back in his body as its enemy:" << seen;
}

// The table holds every monster the monsters map places, and only those.
TEST(GameFightsTable, NamesEveryMonsterOfTheMap) {
    std::set<std::string> placed;
    for (const auto& [name, place] : MapMonsters()) {
        placed.insert(name);
    }
    std::set<std::string> fought;
    for (const Fighter& fighter : FIGHTERS) {
        fought.insert(fighter.name);
    }
    EXPECT_FALSE(placed.empty());
    EXPECT_EQ(fought, placed);
}

INSTANTIATE_TEST_SUITE_P(GameFights, GameFightProcess, testing::ValuesIn(FIGHTERS),
                         [](const testing::TestParamInfo<Fighter>& info) { return std::string(info.param.name); });

}  // namespace gamefights
