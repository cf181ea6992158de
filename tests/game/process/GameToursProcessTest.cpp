// The data set's maps played through headless as a player plays them: the
// player's input is a command demo (walking, turning, jumping, crouching,
// firing, reloading, switching weapons) fed to the real game module tic by
// tic at the fixed tic, with the monsters and scripts running, and what
// happened is read back from the game's own listings ("entityState",
// "getviewpos"). Each tour is played twice: once straight through, once
// saved and loaded at three points; the loaded run must end as the straight
// one does. A load ends the game the demo plays in, and with it the demo's
// input, so the saves come in the tour's second half, where the console
// moves the player and the monsters, movers and timers play on. No error, no
// warning outside the list, no sanitizer report.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/process/ProcessOutput.h"
#include "tests/game/process/TourRun.h"

namespace gametours {

using processoutput::Tail;
using tour::Checkpoint;
using tour::Checkpoints;
using tour::EntityState;
using tour::Input;

// Warnings a tour may print, each with the reason it is harmless.
const std::vector<std::string> ALLOWED_WARNINGS = {
    // The centurion's waking script tries a second roar on purpose, to show that it only warns.
    "centurionRoar() called more than once!",
    // A limb of the patrol's ragdoll settling into the floor is reported and pushed out by the physics.
    "patrol: body 'l_upperarm' stuck in",
    // Found by the world map's tour and not fixed yet: entities its one room places without the keys, models or
    // portals they need. Each is a fault of the map's data, listed here until it is put right.
    "wqOrganTrigger 'trigger_organ' has no \"def_trigger\"",
    "zkTrigger_Timer 'trigger_timer' at (192 512 1) has random >= wait",
    "LocationSeparator 'info_locationseparator' didn't contact a portal",
    "VacuumSeparator 'info_vacuumseparator' didn't contact a portal",
    "found for 'func_door_proximity_rotator'",
    "No section offset found for 'func_door_proximity_translator'",
    "Bone  '' not found.",
    "zkEntity::BindToJoint: joint '' not found on entity 'func_rail_ride'.",
    "wqVehicle 'vehicle_rail_shuttle' at (1152 1792 1): cannot load collision model",
    "invalid mass for entity 'vehicle_rail_shuttle' type 'wqRailShuttle'",
    "wqVehicle 'vehicle_docked_gun' at (1792 1952 1): cannot load collision model",
    "invalid mass for entity 'vehicle_docked_gun' type 'wqDockedGun'",
    // The demo map ships only the 48-unit navigation file; its monsters that look for the 96-unit one do without.
    "Couldn't load AAS file: 'maps/demo.aas96'",
    // Found by the demo map's tour and not fixed yet: a parameter accessor names a function the map script lacks.
    "wqFuncParmAccessor: Function demo_entries did not exist",
    // "call none demo_shuttle_board", as the demo's notes give it, asks for the return value under the key "none".
    "wqFuncParmAccessor: Function none did not exist",
    "Return key assigned for function (demo_shuttle_board) that returns void",
};


// How far an entity may stand from where the straight run had it once the loaded run has played the same tics:
// a load restores positions to the save's precision and the monsters' paths settle from there.
constexpr float LOADED_POSITION_TOLERANCE = 8.0f;

// Console commands at tics of the tour, counted from the demo's start.
class Schedule {
public:
    Schedule& At(int tic, const std::string& commands) {
        at.emplace(tic, commands);
        return *this;
    }
    Schedule& Checkpoint(int tic, const std::string& label) {
        return At(tic, "echo checkpoint " + label + "\nentityState\ngetviewpos\n");
    }
    std::string Commands() const {
        std::string text;
        int now = 0;
        for (const auto& [tic, commands] : at) {
            if (tic > now) {
                text += "wait " + std::to_string(tic - now) + "\n";
                now = tic;
            }
            text += commands;
        }
        return text + "wait 2\necho tour: done\nquit\n";
    }

private:
    std::multimap<int, std::string> at;
};

// The map's entities as (class, name) pairs, in map order.
std::vector<std::pair<std::string, std::string>> MapEntities(const std::string& mapName) {
    std::ifstream file(std::string(std::getenv("VANTREL_DEMO_DATA")) + "/maps/" + mapName + ".map");
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::pair<std::string, std::string>> entities;
    const std::regex entity(R"re("classname" "([^"]+)"\s*"name" "([^"]+)")re");
    for (std::sregex_iterator it(text.begin(), text.end(), entity), end; it != end; ++it) {
        entities.emplace_back((*it)[1], (*it)[2]);
    }
    return entities;
}

// A damage command for each of the map's monsters, heavy enough to kill any of them.
std::string KillEveryMonster(const std::string& mapName) {
    std::string commands;
    for (const auto& [className, name] : MapEntities(mapName)) {
        if (className.rfind("monster_", 0) == 0) {
            commands += "damage " + name + " 5000\n";
        }
    }
    return commands;
}

float Distance(const EntityState& a, const EntityState& b) {
    return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}

// Doors the player opened by walking into them that are still open long after their wait, each with what is
// known. Found by the tours and not fixed yet; a door that closes now fails the tour until it is taken off.
const std::map<std::string, std::string> DOORS_LEFT_OPEN_YET = {
    {"func_door", "the world map's sliding door: still open 500 tics after the player walked through it"},
    {"hall_door_south", "the demo hall's double door: still open 1300 tics after the player walked through it"},
};

// The door is back where it started, or is listed as staying open and still is.
void ExpectClosedAgain(const EntityState& now, const EntityState& closed, const std::string& name) {
    if (DOORS_LEFT_OPEN_YET.count(name) != 0) {
        EXPECT_GT(Distance(now, closed), 1.0f) << name << " closes now: take it off the list";
        return;
    }
    EXPECT_LT(Distance(now, closed), 1.0f) << name << " did not close";
}

// The monsters the map placed that a checkpoint lists: the entities with an enemy field.
std::set<std::string> Monsters(const Checkpoint& checkpoint, const std::string& mapName) {
    std::set<std::string> placed;
    for (const auto& [className, name] : MapEntities(mapName)) {
        placed.insert(name);
    }
    std::set<std::string> names;
    for (const auto& [name, state] : checkpoint.entities) {
        if (!state.enemy.empty() && placed.count(name) != 0) {
            names.insert(name);
        }
    }
    return names;
}

// A tour: the map, the player's input, the commands beside it, the tics of its three saves and the checks of
// what the straight run recorded.
struct Tour {
    std::string map;
    std::vector<std::string> settings;
    Input input;
    Schedule schedule;
    std::vector<int> saveTics;
    std::vector<std::string> checkpointsAfterSaves;
    std::function<void(const Checkpoints&, const std::string& played)> check;
};

// At every checkpoint after the saves, each entity the tour started with is where the straight run had it, within
// the tolerance, with the same health, and gone only where it is gone there too. What the tour spawned on the way
// (shots, debris) is left out: its names count up from the load.
void ExpectSameAfterLoads(const Checkpoints& straight, const Checkpoints& loaded,
                          const std::vector<std::string>& labels) {
    const auto start = straight.find("start");
    ASSERT_TRUE(start != straight.end());
    for (const std::string& label : labels) {
        const auto s = straight.find(label);
        const auto l = loaded.find(label);
        ASSERT_TRUE(s != straight.end() && l != loaded.end()) << label;
        for (const auto& [name, first] : start->second.entities) {
            const auto was = s->second.entities.find(name);
            const auto is = l->second.entities.find(name);
            EXPECT_EQ(was == s->second.entities.end(), is == l->second.entities.end())
                << label << ": " << name << " is gone in one run only";
            if (was == s->second.entities.end() || is == l->second.entities.end()) {
                continue;
            }
            EXPECT_LE(Distance(was->second, is->second), LOADED_POSITION_TOLERANCE)
                << label << ": " << name << " at " << is->second.x << " " << is->second.y << " " << is->second.z
                << ", straight at " << was->second.x << " " << was->second.y << " " << was->second.z;
            EXPECT_EQ(was->second.health, is->second.health) << label << ": " << name;
            EXPECT_EQ(was->second.hidden, is->second.hidden) << label << ": " << name;
        }
    }
}

// The entity's state at the checkpoint; fails the test when the listing did not show it.
const EntityState& At(const Checkpoints& c, const std::string& label, const std::string& name) {
    static const EntityState none;
    const auto checkpoint = c.find(label);
    if (checkpoint == c.end() || checkpoint->second.entities.count(name) == 0) {
        ADD_FAILURE() << name << " is not listed at " << label;
        return none;
    }
    return checkpoint->second.entities.at(name);
}

// Dead at the checkpoint: listed without health, or no longer listed (removed after its death).
bool Dead(const Checkpoints& c, const std::string& label, const std::string& name) {
    const auto checkpoint = c.find(label);
    if (checkpoint == c.end()) {
        return false;
    }
    const auto state = checkpoint->second.entities.find(name);
    return state == checkpoint->second.entities.end() || state->second.health <= 0;
}

// ---- monsters -------------------------------------------------------------------------------------------------

// The monsters that do not go for a player, each with the reason.
const std::map<std::string, std::string> MONSTERS_STAYING_PUT = {
    {"monster_demo_hawk", "the player's companion bird: it perches and follows, it hunts no player"},
    {"monster_mutate", "its script object only idles: the data set gives it no fighting states yet"},
    {"monster_mutilated_human", "its script object only idles: the data set gives it no fighting states yet"},
    {"monster_sphere_boss", "its script object only idles: the data set gives it no fighting states yet"},
    {"monster_possessed_body", "its script object only idles: the data set gives it no fighting states yet"},
    {"monster_jetpack_harvester", "its script object only idles: the data set gives it no fighting states yet"},
    {"monster_harvester", "its script object only idles: the data set gives it no fighting states yet"},
    {"monster_gasbag", "its script object only idles: the data set gives it no fighting states yet"},
    {"monster_crawler", "its script object only idles: the data set gives it no fighting states yet"},
    {"monster_death_wraith", "its script object only idles: the data set gives it no fighting states yet"},
    {"monster_inspector", "it only acts out the reactions it is asked for"},
    {"monster_demo_grunt", "it waits for its map's trigger, which the monsters map does not place"},
    {"monster_demo_patrol", "it walks its patrol route and fights no one"},
};

// The monsters the console's damage (a crushing mover's) cannot kill, each with the reason.
const std::map<std::string, std::string> MONSTERS_SURVIVING_THE_CONSOLE = {
    {"monster_demo_hawk", "the player's companion bird takes no damage"},
    {"monster_demo_keeper", "its shield stops all but spirit damage"},
    {"monster_sphere_boss", "its shield lets only the mine's burst through"},
    {"monster_demo_droid", "not looked into yet: it keeps its health under the console's damage"},
    {"vault_keeper", "its shield stops all but spirit damage"},
    {"vault_droid", "not looked into yet: it keeps its health under the console's damage"},
};

Tour MonstersTour() {
    Tour t;
    t.map = "monsters";
    t.settings = {"+set", "g_monsters", "1"};
    // From the south-west corner, facing north-east into the room of monsters: walk, jump, crouch, turn north,
    // fire the bolt gun, reload it, take the rifle and the bolt gun again.
    t.input.Hold(30).Move(127).Hold(60).Stop()
        .Up(127).Hold(1).Up(0).Hold(59)
        .Up(-127).Hold(60).Up(0).Hold(30)
        .Turn(45.0f, 0.0f, 30).Hold(10)
        .Attack(true).Hold(180).Attack(false).Hold(10)
        .Impulse(tour::IMPULSE_RELOAD).Hold(90)
        .Impulse(2).Hold(90)
        .Impulse(1).Hold(60);
    t.schedule.Checkpoint(1, "start")
        .Checkpoint(90, "walked")
        .Checkpoint(100, "jumping")
        .Checkpoint(180, "crouched")
        .Checkpoint(276, "turned")
        .Checkpoint(450, "fired")
        .Checkpoint(550, "reloaded")
        .Checkpoint(640, "rifle")
        .Checkpoint(720, "boltgun");
    // After the demo the player is put east of the monsters' rows, facing them, where they see him; they fight
    // on, and each is then killed.
    t.schedule.At(760, "setviewpos 1300 760 70 180\n");
    t.saveTics = {800, 1400, 2000};
    t.schedule.Checkpoint(1100, "fighting").At(1300, "give health\n").Checkpoint(1700, "fighting_on");
    t.schedule.At(1800, KillEveryMonster(t.map)).Checkpoint(2300, "cleared");
    t.checkpointsAfterSaves = {"fighting", "fighting_on", "cleared"};
    t.check = [](const Checkpoints& c, const std::string&) {
        ASSERT_EQ(c.count("start"), 1u);
        const EntityState& start = c.at("start").entities.at("player1");
        const EntityState& walked = c.at("walked").entities.at("player1");
        EXPECT_GT(std::hypot(walked.x - start.x, walked.y - start.y), 64.0f) << "the player did not walk";
        EXPECT_GT(c.at("jumping").entities.at("player1").z, walked.z + 8.0f) << "the player did not jump";
        EXPECT_LT(c.at("crouched").view.z, c.at("walked").view.z - 8.0f) << "the player did not crouch";
        EXPECT_NEAR(std::remainder(c.at("turned").view.yaw - c.at("crouched").view.yaw, 360.0f), 45.0f, 2.0f);
        const EntityState& fired = c.at("fired").entities.at("player1");
        EXPECT_LT(fired.ammo.at("ammo_bolts"), start.ammo.at("ammo_bolts")) << "firing used no bolts";
        EXPECT_EQ(c.at("rifle").entities.at("player1").weapon, 2);
        EXPECT_EQ(c.at("boltgun").entities.at("player1").weapon, 1);
        for (const std::string& name : Monsters(c.at("start"), "monsters")) {
            if (MONSTERS_STAYING_PUT.count(name) != 0) {
                continue;
            }
            bool noticed = false;
            float moved = 0.0f;
            for (const auto& [label, checkpoint] : c) {
                const auto state = checkpoint.entities.find(name);
                if (state != checkpoint.entities.end()) {
                    noticed = noticed || state->second.enemy == "player1";
                    moved = std::max(moved, Distance(state->second, c.at("start").entities.at(name)));
                }
            }
            EXPECT_TRUE(noticed) << name << " never noticed the player";
            EXPECT_GT(moved, 16.0f) << name << " never moved";
        }
        int lowest = 100;
        for (const auto& [label, checkpoint] : c) {
            if (const auto player = checkpoint.entities.find("player1"); player != checkpoint.entities.end()) {
                lowest = std::min(lowest, player->second.health);
            }
        }
        EXPECT_LT(lowest, 100) << "no monster hurt the player";
        int hit = 0;
        for (const std::string& name : Monsters(c.at("start"), "monsters")) {
            hit += Dead(c, "fired", name) || At(c, "fired", name).health < At(c, "start", name).health;
            if (MONSTERS_SURVIVING_THE_CONSOLE.count(name) == 0) {
                EXPECT_TRUE(Dead(c, "cleared", name)) << name << " did not die";
            }
        }
        EXPECT_GT(hit, 0) << "the player's bolts hurt no monster";
    };
    return t;
}

// ---- world ----------------------------------------------------------------------------------------------------

Tour WorldTour() {
    Tour t;
    t.map = "world";
    // South of the sliding door, facing it: walk into it and through. Then into the hurt trigger's box, and
    // on board a shuttle (the developer's command brings one): thrust it north and leave it.
    t.schedule.Checkpoint(1, "start").At(5, "setviewpos 672 112 70 90\n");
    t.input.Hold(10).Move(127).Hold(60).Stop().Hold(330);
    t.schedule.Checkpoint(40, "door_opening").Checkpoint(120, "door_open").Checkpoint(590, "door_closed");
    t.schedule.At(400, "setviewpos 512 440 70 90\n");
    t.input.Move(127).Hold(40).Stop().Hold(160);
    t.schedule.Checkpoint(560, "hurt");
    t.schedule.At(600, "setviewpos 2112 1240 70 90\n").At(610, "toggleShuttle\n");
    t.schedule.Checkpoint(620, "boarded").At(770, "toggleShuttle\n");
    t.input.Hold(20).Move(127).Hold(120).Stop().Hold(90);
    t.schedule.Checkpoint(770, "flown").Checkpoint(840, "left");
    // The input has ended: the player is put into the hurt trigger's box, and the door is triggered.
    t.saveTics = {860, 1000, 1100};
    t.schedule.At(870, "setviewpos 512 512 70 90\n").Checkpoint(960, "hurt_again");
    t.schedule.At(1010, "setviewpos 96 96 70 45\ntrigger func_door\n").Checkpoint(1060, "door_triggered");
    t.schedule.Checkpoint(1400, "door_shut_again");
    t.checkpointsAfterSaves = {"hurt_again", "door_triggered", "door_shut_again"};
    t.check = [](const Checkpoints& c, const std::string&) {
        const EntityState& closed = At(c, "start", "func_door");
        EXPECT_GT(Distance(At(c, "door_open", "func_door"), closed), 16.0f) << "the door did not open";
        ExpectClosedAgain(At(c, "door_closed", "func_door"), closed, "func_door");
        EXPECT_GT(At(c, "door_open", "player1").y, 200.0f) << "the player did not walk through the door";
        EXPECT_LT(At(c, "hurt", "player1").health, At(c, "start", "player1").health) << "the hurt trigger";
        EXPECT_GT(Distance(At(c, "flown", "player1"), At(c, "boarded", "player1")), 32.0f)
            << "the shuttle did not carry the player";
        EXPECT_LT(At(c, "hurt_again", "player1").health, At(c, "left", "player1").health);
        EXPECT_GT(Distance(At(c, "door_triggered", "func_door"), closed), 16.0f) << "the triggered door";
        EXPECT_LT(Distance(At(c, "door_shut_again", "func_door"), closed), 1.0f);
    };
    return t;
}

// ---- demo -----------------------------------------------------------------------------------------------------

Tour DemoTour() {
    Tour t;
    t.map = "demo";
    t.settings = {"+set", "g_monsters", "1"};
    // From the hall east through its double door into the plaster room; on board the shuttle there and north
    // into its dock; then into the vault among its monsters, firing.
    t.schedule.Checkpoint(1, "start").At(5, "setviewpos 300 192 69 0\n");
    t.input.Hold(10).Move(127).Hold(90).Stop().Hold(300);
    t.schedule.Checkpoint(60, "door_open").Checkpoint(120, "through").Checkpoint(1450, "door_closed");
    t.schedule.At(400, "setviewpos 680 80 69 90\ncall none demo_shuttle_board\n").Checkpoint(410, "boarded");
    t.input.Hold(15).Move(127).Hold(480).Stop().Hold(5);
    t.schedule.Checkpoint(900, "docked").At(902, "toggleShuttle\n");
    t.schedule.At(905, "setviewpos 760 200 68 0\n");
    t.input.Hold(10).Attack(true).Hold(240).Attack(false).Hold(300);
    t.schedule.Checkpoint(1150, "vault_fight").Checkpoint(1450, "vault_after");
    // The input has ended: the monsters fight on, then each is killed.
    t.saveTics = {1460, 1560, 1700};
    t.schedule.At(1455, "give health\n").Checkpoint(1540, "vault_late");
    t.schedule.At(1600, KillEveryMonster("demo")).Checkpoint(1650, "killed").Checkpoint(1800, "cleared");
    t.checkpointsAfterSaves = {"vault_late", "killed", "cleared"};
    t.check = [](const Checkpoints& c, const std::string& played) {
        const EntityState& south = At(c, "start", "hall_door_south");
        EXPECT_GT(Distance(At(c, "door_open", "hall_door_south"), south), 16.0f) << "the hall door did not open";
        ExpectClosedAgain(At(c, "door_closed", "hall_door_south"), south, "hall_door_south");
        EXPECT_GT(At(c, "through", "player1").x, 420.0f) << "the player did not walk through the door";
        EXPECT_NE(played.find("demo: plaster_shuttle docked at plaster_shuttle_dock"), std::string::npos);
        EXPECT_GT(Distance(At(c, "docked", "plaster_shuttle"), At(c, "boarded", "plaster_shuttle")), 32.0f);
        EXPECT_LT(At(c, "vault_fight", "player1").ammo.at("ammo_bolts"), At(c, "start", "player1").ammo.at("ammo_bolts"));
        EXPECT_LT(At(c, "vault_after", "player1").health, 100) << "no vault monster hurt the player";
        for (const std::string& name : Monsters(c.at("start"), "demo")) {
            if (MONSTERS_SURVIVING_THE_CONSOLE.count(name) == 0) {
                EXPECT_TRUE(Dead(c, "cleared", name)) << name << " did not die";
            }
        }
    };
    return t;
}

class GameTourProcess : public testing::TestWithParam<std::string> {};

TEST_P(GameTourProcess, ThePlayerPlaysTheMapThroughAndALoadedTourEndsAsTheStraightOne) {
    const std::map<std::string, std::function<Tour()>> tours = {
        {"monsters", MonstersTour}, {"world", WorldTour}, {"demo", DemoTour}};
    Tour t = tours.at(GetParam())();
    const std::vector<std::string> settings = [&] {
        std::vector<std::string> words = {"+set", "com_fixedTic", "1"};
        words.insert(words.end(), t.settings.begin(), t.settings.end());
        return words;
    }();
    Schedule straight = t.schedule;
    Schedule loaded = t.schedule;
    for (size_t i = 0; i < t.saveTics.size(); i++) {
        const std::string name = "tour" + std::to_string(i);
        straight.At(t.saveTics[i], "saveGame " + name + "\n");
        loaded.At(t.saveTics[i], "saveGame " + name + "\nloadGame " + name + "\n");
    }
    const tour::Result a = tour::Play(t.map, settings, t.input, straight.Commands(), 600);
    ASSERT_FALSE(a.run.timedOut) << Tail(a.run.output);
    EXPECT_EQ(a.run.exitCode, 0) << Tail(a.run.output);
    ASSERT_NE(a.played.find("tour: done"), std::string::npos) << Tail(a.run.output);
    EXPECT_EQ(tour::Problems(a.run.output, ALLOWED_WARNINGS), "");
    t.check(a.checkpoints, a.played);

    const tour::Result b = tour::Play(t.map, settings, t.input, loaded.Commands(), 600);
    ASSERT_FALSE(b.run.timedOut) << Tail(b.run.output);
    EXPECT_EQ(b.run.exitCode, 0) << Tail(b.run.output);
    ASSERT_NE(b.played.find("tour: done"), std::string::npos) << Tail(b.run.output);
    EXPECT_EQ(tour::Problems(b.run.output, ALLOWED_WARNINGS), "");
    ExpectSameAfterLoads(a.checkpoints, b.checkpoints, t.checkpointsAfterSaves);
}

INSTANTIATE_TEST_SUITE_P(GameTours, GameTourProcess, testing::Values("monsters", "world", "demo"));

}  // namespace gametours
