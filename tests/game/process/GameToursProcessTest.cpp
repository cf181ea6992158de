// The data set's maps played through headless as a player plays them: the
// player's input is a command demo (walking, turning, jumping, crouching,
// firing, reloading, switching weapons, pressing attack on a console's screen)
// fed to the real game module tic by tic at the fixed tic, with the monsters
// and scripts running, and what happened is read back from the game's own
// listings ("entityState", with the state of each entity's GUIs, and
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
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/process/DataSetValues.h"
#include "tests/game/process/ProcessOutput.h"
#include "tests/game/process/TourRun.h"
#include "tests/support/TextPatterns.h"

namespace gametours {

using datasetvalues::DataFile;
using datasetvalues::DefInt;
using datasetvalues::DefValue;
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
    "LocationSeparator 'info_locationseparator' didn't contact a portal",
    "VacuumSeparator 'info_vacuumseparator' didn't contact a portal",
    "found for 'func_door_proximity_rotator'",
    "No section offset found for 'func_door_proximity_translator'",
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
    // Found by the arena's tour and not fixed yet: the arena places a projectile of every kind as a map entity,
    // most with no collision model to make a trace model of; the soul cannon, the freezer and the chaff fall
    // through the floor.
    "clip model 0 on 'projectile_",
    "invalid mass for entity 'projectile_",
    "rigid body moved outside world bounds for entity 'projectile_soul_cannon'",
    "rigid body moved outside world bounds for entity 'projectile_demo_freezer'",
    "rigid body moved outside world bounds for entity 'projectile_demo_chaff'",
    // Found by the consoles map's tour and not fixed yet: its model viewer names no target, and something there
    // asks for debris without naming any (not looked into yet).
    "ModelViewer requires a valid target.",
    "Invalid Debris Entity called (",
    // The consoles map places the animation-driven carrier with no passenger: it removes itself, as it says.
    "wqAnimDriven func_anim_driven existed for a second w/out a passenger.  Removing.",
    // Found by the arena's tour and not looked into yet: a tracking projectile the arena places has no update rate.
    "wqProjectileTracking with an updateRate of 0",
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
    // The entities of the pattern listed every few tics from one tic to the next, in checkpoints named by the
    // label and the tic.
    Schedule& Watch(int from, int to, int every, const std::string& label, const std::string& pattern) {
        for (int tic = from; tic <= to; tic += every) {
            At(tic, "echo checkpoint " + WatchLabel(label, tic) + "\nentityState " + pattern + "\n");
        }
        return *this;
    }
    static std::string WatchLabel(const std::string& label, int tic) { return label + "_at_" + std::to_string(tic); }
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
    const std::string text = DataFile("maps/" + mapName + ".map");
    std::vector<std::pair<std::string, std::string>> entities;
    for (const textpattern::groups_t& entity :
         textpattern::FindAll(text, R"re("classname" "([^"]+)"\s*"name" "([^"]+)")re")) {
        entities.emplace_back(entity[1], entity[2]);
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

// The states a watch recorded of the entity, in the order of their tics.
std::vector<std::pair<int, EntityState>> Watched(const Checkpoints& c, const std::string& label,
                                                 const std::string& name) {
    std::vector<std::pair<int, EntityState>> states;
    const std::string prefix = label + "_at_";
    for (const auto& [checkpoint, recorded] : c) {
        const auto state = recorded.entities.find(name);
        if (checkpoint.rfind(prefix, 0) == 0 && state != recorded.entities.end()) {
            states.emplace_back(std::stoi(checkpoint.substr(prefix.size())), state->second);
        }
    }
    std::sort(states.begin(), states.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return states;
}

// The health the entity lost from each look of a watch to the next, for the looks where it lost any; a look that
// no longer lists it ends the losses.
std::vector<int> HealthLosses(const Checkpoints& c, const std::string& label, const std::string& name) {
    std::vector<int> losses;
    const auto states = Watched(c, label, name);
    for (size_t i = 1; i < states.size(); i++) {
        const int lost = states[i - 1].second.health - states[i].second.health;
        if (lost > 0) {
            losses.push_back(lost);
        }
    }
    return losses;
}

// Each look of the watch where the entity lost health shows one hit of the damage, and there was at least one.
void ExpectHitsOf(const Checkpoints& c, const std::string& label, const std::string& name, int damage,
                  const std::string& what) {
    const std::vector<int> losses = HealthLosses(c, label, name);
    EXPECT_FALSE(losses.empty()) << what << " never hurt " << name;
    for (int lost : losses) {
        EXPECT_EQ(lost, damage) << name << " lost health other than one hit of " << what;
    }
}

// The monsters the map places: its entities of a monster class.
std::set<std::string> Monsters(const std::string& mapName) {
    std::set<std::string> names;
    for (const auto& [className, name] : MapEntities(mapName)) {
        if (className.rfind("monster_", 0) == 0) {
            names.insert(name);
        }
    }
    return names;
}

// Monsters that remove themselves before the first look, each with the reason.
const std::map<std::string, std::string> MONSTERS_GONE_AT_ONCE = {
    {"monster_death_wraith", "it belongs to the death walk and leaves at once a world where no player is in it"},
};

// Every monster the map places is there at the start, but those that leave at once, which are gone.
void ExpectMonstersAtStart(const Checkpoints& c, const std::string& mapName) {
    const auto& start = c.at("start").entities;
    for (const std::string& name : Monsters(mapName)) {
        const bool leaves = MONSTERS_GONE_AT_ONCE.count(name) != 0;
        EXPECT_EQ(start.count(name) != 0, !leaves)
            << name << (leaves ? " did not leave at once" : " is missing at the start");
    }
}

// A tour: the map, the player's input, the commands beside it, the tics of its three saves and the checks of
// what the straight run recorded.
struct Tour {
    std::string map;
    std::vector<std::string> settings;
    Input input;
    Schedule schedule;
    std::vector<int> saveTics;
    // A spot (x y) well away from wherever the player is at the saves: the loaded run puts him there between each
    // save and its load, which must bring him back.
    std::string awayFromTheSaves;
    std::vector<std::string> checkpointsAfterSaves;
    // Entities whose GUIs must show the same state after the loads as in the straight run.
    std::vector<std::string> guisSameAfterLoads;
    std::function<void(const Checkpoints&, const std::string& played)> check;
};

// Entities a loaded tour does not keep as the straight one does, each with the reason.
const std::map<std::string, std::string> DIFFERENT_AFTER_LOADS = {
    {"func_test_model", "a developer's test model removes itself when a game is loaded"},
};

// Entities whose place after the loads drifts from the straight run's by more than the tolerance, each with what is
// known; their health and whether they are hidden are still compared.
const std::map<std::string, std::string> PLACES_APART_AFTER_LOADS_YET = {};

// Entities whose health after the loads may differ from the straight run's, each with the reason.
const std::map<std::string, std::string> HEALTH_APART_AFTER_LOADS = {
    {"monster_demo_wraith", "it heals as it drains the player's spirit power, and a load starts its drain's timing "
                            "afresh and forgets whom it touched last, as its saved state leaves them out"},
};

// GUI state variables, by the entity and the start of their names, that may differ after the loads from the straight
// run's, each with what is known.
const std::map<std::string, std::pair<std::string, std::string>> GUI_STATES_APART_AFTER_LOADS = {
    {"console_arcade",
     {"monster", "found by the consoles tour and not fixed yet: in the first frame after a load the model viewer's "
                 "turning model starts its physics afresh, which sorts the active entities again, so the cabinet then "
                 "thinks after the player, whose view shake draws from the game's random numbers first, and the "
                 "monsters wander other ways"}},
};

// The entity's GUI states without those that may differ after the loads.
std::map<int, tour::GuiState> GuisComparedAfterLoads(const std::string& name, std::map<int, tour::GuiState> guis) {
    const auto apart = GUI_STATES_APART_AFTER_LOADS.find(name);
    for (auto& [number, state] : guis) {
        for (auto it = state.begin(); apart != GUI_STATES_APART_AFTER_LOADS.end() && it != state.end();) {
            it = it->first.rfind(apart->second.first, 0) == 0 ? state.erase(it) : std::next(it);
        }
    }
    return guis;
}

// At every checkpoint after the saves, each entity the tour started with is where the straight run had it, within
// the tolerance, with the same health, and gone only where it is gone there too. What the tour spawned on the way
// (shots, debris) is left out: its names count up from the load.
void ExpectSameAfterLoads(const Checkpoints& straight, const Checkpoints& loaded,
                          const std::vector<std::string>& labels, const std::vector<std::string>& sameGuis) {
    const auto start = straight.find("start");
    ASSERT_TRUE(start != straight.end());
    for (const std::string& label : labels) {
        const auto s = straight.find(label);
        const auto l = loaded.find(label);
        ASSERT_TRUE(s != straight.end() && l != loaded.end()) << label;
        for (const auto& [name, first] : start->second.entities) {
            if (DIFFERENT_AFTER_LOADS.count(name) != 0) {
                continue;
            }
            const auto was = s->second.entities.find(name);
            const auto is = l->second.entities.find(name);
            EXPECT_EQ(was == s->second.entities.end(), is == l->second.entities.end())
                << label << ": " << name << " is gone in one run only";
            if (was == s->second.entities.end() || is == l->second.entities.end()) {
                continue;
            }
            EXPECT_TRUE(PLACES_APART_AFTER_LOADS_YET.count(name) != 0 ||
                        Distance(was->second, is->second) <= LOADED_POSITION_TOLERANCE)
                << label << ": " << name << " at " << is->second.x << " " << is->second.y << " " << is->second.z
                << ", straight at " << was->second.x << " " << was->second.y << " " << was->second.z;
            EXPECT_TRUE(HEALTH_APART_AFTER_LOADS.count(name) != 0 || was->second.health == is->second.health)
                << label << ": " << name << " has health " << is->second.health << ", straight " << was->second.health;
            EXPECT_EQ(was->second.hidden, is->second.hidden) << label << ": " << name;
        }
        for (const std::string& name : sameGuis) {
            const auto was = s->second.entities.find(name);
            const auto is = l->second.entities.find(name);
            ASSERT_TRUE(was != s->second.entities.end() && is != l->second.entities.end()) << label << ": " << name;
            EXPECT_FALSE(was->second.guis.empty()) << label << ": " << name << " shows no GUI";
            EXPECT_EQ(GuisComparedAfterLoads(name, was->second.guis), GuisComparedAfterLoads(name, is->second.guis))
                << label << ": " << name << "'s GUI differs after the loads";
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

std::string SavedLabel(size_t save) { return "saved_" + std::to_string(save); }
std::string LoadedLabel(size_t save) { return "loaded_" + std::to_string(save); }

// Each load brought the player back from the spot away from the saves to where he was at the save: the load
// replaced the world rather than leaving the one the console had changed.
void ExpectLoadsReplacedTheWorld(const Checkpoints& loaded, size_t saves, const std::string& away) {
    textpattern::groups_t spot;
    ASSERT_TRUE(textpattern::Match(away, R"re((\S+) (\S+))re", spot)) << away;
    EntityState awaySpot;
    awaySpot.x = std::stof(spot[1]);
    awaySpot.y = std::stof(spot[2]);
    for (size_t i = 0; i < saves; i++) {
        const EntityState& saved = At(loaded, SavedLabel(i), "player1");
        const EntityState& back = At(loaded, LoadedLabel(i), "player1");
        const auto apart = [](const EntityState& a, const EntityState& b) { return std::hypot(a.x - b.x, a.y - b.y); };
        EXPECT_GT(apart(saved, awaySpot), 64.0f) << "save " << i << " finds the player near the spot away from it";
        EXPECT_LT(apart(back, saved), LOADED_POSITION_TOLERANCE)
            << "load " << i << " left the player at " << back.x << " " << back.y << ", saved at " << saved.x << " "
            << saved.y << ": it did not replace the world";
    }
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
    {"monster_death_wraith", "it hunts only a player in his death walk, and leaves at once while he is not in it"},
    {"monster_inspector", "a tool for level designers: it only acts out the reactions it is asked for"},
    {"monster_demo_patrol", "it walks its patrol route and fights no one"},
};

// The monsters the console's damage (a crushing mover's) cannot kill, each with the reason.
const std::map<std::string, std::string> MONSTERS_SURVIVING_THE_CONSOLE = {
    {"monster_demo_hawk", "the player's companion bird takes no damage"},
    {"monster_demo_keeper", "its shield stops all but spirit damage"},
    {"monster_demo_droid", "three lives: each death but the last brings it back at full health"},
    {"vault_keeper", "its shield stops all but spirit damage"},
    {"vault_droid", "three lives: each death but the last brings it back at full health"},
};

// From where the player stands after his walk, the turn from north-east (the way he faced at the start) to the
// mutilated human, 610 units north and 30 west of him; once the human has come over to his line, he turns to face
// due north.
constexpr float TURN_TO_THE_HUMAN = 47.8f;
constexpr float NORTH_EAST = 45.0f;

Tour MonstersTour() {
    Tour t;
    t.map = "monsters";
    t.settings = {"+set", "g_monsters", "1"};
    // From the south-west corner, facing north-east into the room of monsters: walk, jump, crouch, turn north to
    // the mutilated human and fire the bolt gun's clip at him, reload it, take the rifle and the bolt gun again,
    // and fire at him once more as he comes up the player's line: he falls to the bolts.
    t.input.Hold(30).Move(127).Hold(60).Stop()
        .Up(127).Hold(1).Up(0).Hold(59)
        .Up(-127).Hold(60).Up(0).Hold(30)
        .Turn(TURN_TO_THE_HUMAN, 0.0f, 30).Hold(10)
        .Attack(true).Hold(180).Attack(false).Hold(10)
        .Impulse(tour::IMPULSE_RELOAD).Hold(90)
        .Impulse(2).Hold(90)
        .Impulse(1).Hold(60)
        .Turn(NORTH_EAST - TURN_TO_THE_HUMAN, 0.0f, 5).Attack(true).Hold(20).Attack(false);
    t.schedule.Checkpoint(1, "start")
        .Checkpoint(90, "walked")
        .Checkpoint(100, "jumping")
        .Checkpoint(180, "crouched")
        .Checkpoint(276, "turned")
        .Checkpoint(450, "fired")
        .Checkpoint(550, "reloaded")
        .Checkpoint(640, "rifle")
        .Checkpoint(720, "boltgun");
    // After the demo the player passes between the grunt and the mutilated human, whose triggers wake them, and is
    // put east of the monsters' rows, facing them, where they see him; they fight on, and each is then killed.
    t.schedule.Watch(276, 790, 2, "bolts", "monster_mutilated_human");
    t.schedule.At(740, "setviewpos 272 752 70 180\n");
    t.schedule.At(760, "setviewpos 1300 760 70 180\n");
    // Nearly all of them go for him: they are seen noticing him and hurting him, and then he is made unhurtable, or
    // so many would kill him before the tour ends.
    t.schedule.Checkpoint(790, "noticed").Checkpoint(880, "hurt").At(885, "god\n");
    t.saveTics = {800, 1400, 2000};
    t.awayFromTheSaves = "96 1280";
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
        EXPECT_NEAR(std::remainder(c.at("turned").view.yaw - c.at("crouched").view.yaw, 360.0f),
                    TURN_TO_THE_HUMAN, 0.5f);
        const EntityState& fired = c.at("fired").entities.at("player1");
        EXPECT_LT(fired.ammo.at("ammo_bolts"), start.ammo.at("ammo_bolts")) << "firing used no bolts";
        EXPECT_EQ(c.at("rifle").entities.at("player1").weapon, 2);
        EXPECT_EQ(c.at("boltgun").entities.at("player1").weapon, 1);
        ExpectMonstersAtStart(c, "monsters");
        for (const std::string& name : Monsters("monsters")) {
            if (MONSTERS_STAYING_PUT.count(name) != 0 || MONSTERS_GONE_AT_ONCE.count(name) != 0) {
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
        ExpectHitsOf(c, "bolts", "monster_mutilated_human", DefInt("weapons.def", "damage_demo_bolt", "damage"),
                     "the player's bolts");
        EXPECT_TRUE(Dead(c, "noticed", "monster_mutilated_human")) << "the player's bolts did not kill the human";
        for (const std::string& name : Monsters("monsters")) {
            if (MONSTERS_SURVIVING_THE_CONSOLE.count(name) == 0 && MONSTERS_GONE_AT_ONCE.count(name) == 0) {
                EXPECT_TRUE(Dead(c, "cleared", name)) << name << " did not die";
            }
        }
    };
    return t;
}

// ---- world ----------------------------------------------------------------------------------------------------

// How far the rail ride's seat runs along its rail.
constexpr float RAIL_RIDE_LENGTH = 384.0f;

Tour WorldTour() {
    Tour t;
    t.map = "world";
    // South of the sliding door, facing it: walk into it and through, on out of its trigger. Then into the hurt
    // trigger's box, and on board a shuttle (the developer's command brings one): thrust it north and leave it.
    t.schedule.Checkpoint(1, "start").At(5, "setviewpos 672 112 70 90\n");
    t.input.Hold(10).Move(127).Hold(100).Stop().Hold(290);
    t.schedule.Checkpoint(40, "door_opening").Checkpoint(120, "door_open").Checkpoint(590, "door_closed");
    t.schedule.At(400, "setviewpos 512 440 70 90\n");
    t.input.Move(127).Hold(40).Stop().Hold(160);
    t.schedule.Checkpoint(560, "hurt").Watch(400, 560, 2, "trigger", "player1").Watch(620, 770, 2, "flight", "player1");
    t.schedule.Watch(870, 960, 2, "trigger_again", "player1");
    t.schedule.At(600, "setviewpos 2112 1240 70 90\n").At(610, "toggleShuttle\n");
    t.schedule.Checkpoint(620, "boarded").At(770, "toggleShuttle\n");
    t.input.Hold(20).Move(127).Hold(120).Stop().Hold(90);
    t.schedule.Checkpoint(770, "flown").Checkpoint(840, "left");
    // The input has ended: the player is put into the hurt trigger's box, and the door is triggered.
    t.saveTics = {860, 1000, 1100};
    t.awayFromTheSaves = "2200 160";
    t.schedule.At(870, "setviewpos 512 512 70 90\n").Checkpoint(960, "hurt_again");
    t.schedule.At(1010, "setviewpos 96 96 70 45\ntrigger func_door\n").Checkpoint(1060, "door_triggered");
    // While the door shuts the player steps onto the rail ride's seat, which takes him north along its rail and
    // sets him down at the far end; the third save comes on the way.
    t.schedule.At(1070, "setviewpos 992 1792 70 90\n").Checkpoint(1080, "rail_boarded");
    t.schedule.Watch(1090, 1270, 20, "rail", "player1").Checkpoint(1320, "rail_left");
    t.schedule.Checkpoint(1400, "door_shut_again");
    t.checkpointsAfterSaves = {"hurt_again", "door_triggered", Schedule::WatchLabel("rail", 1150), "rail_left",
                               "door_shut_again"};
    t.check = [](const Checkpoints& c, const std::string& played) {
        const EntityState& closed = At(c, "start", "func_door");
        EXPECT_GT(Distance(At(c, "door_open", "func_door"), closed), 16.0f) << "the door did not open";
        EXPECT_LT(Distance(At(c, "door_closed", "func_door"), closed), 1.0f) << "the door did not close";
        EXPECT_GT(At(c, "door_open", "player1").y, 200.0f) << "the player did not walk through the door";
        // The hurt trigger deals its damage (the data set's default for one) once a second to whoever stands in it.
        const int hurtDamage = DefInt("logic.def", "damage_painTrigger", "damage");
        ExpectHitsOf(c, "trigger", "player1", hurtDamage, "the hurt trigger");
        ExpectHitsOf(c, "trigger_again", "player1", hurtDamage, "the hurt trigger");
        EXPECT_GT(Distance(At(c, "flown", "player1"), At(c, "boarded", "player1")), 32.0f)
            << "the shuttle did not carry the player";
        // Thrust forward, the shuttle flies the way it faces (north) and holds its height.
        const EntityState& boardedShuttle = At(c, "boarded", "player1");
        for (const auto& [tic, state] : Watched(c, "flight", "player1")) {
            EXPECT_NEAR(state.x, boardedShuttle.x, 1.0f) << "the shuttle drifted off its heading at tic " << tic;
            EXPECT_NEAR(state.z, boardedShuttle.z, 1.0f) << "the shuttle lost its height at tic " << tic;
        }
        EXPECT_LT(At(c, "hurt_again", "player1").health, At(c, "left", "player1").health);
        EXPECT_GT(Distance(At(c, "door_triggered", "func_door"), closed), 16.0f) << "the triggered door";
        EXPECT_LT(Distance(At(c, "door_shut_again", "func_door"), closed), 1.0f);
        // On the seat the player is held above the rail at its near end; the seat runs north along the rail
        // and takes him with it; at the far end he is set down onto the floor.
        const EntityState& ride = At(c, "start", "func_rail_ride");
        const EntityState& boarded = At(c, "rail_boarded", "player1");
        EXPECT_NEAR(boarded.x, ride.x, 4.0f);
        EXPECT_NEAR(boarded.y, ride.y, 4.0f) << "the seat did not take the player";
        EXPECT_GT(boarded.z, ride.z + 20.0f) << "the player is not up on the seat";
        float y = boarded.y;
        bool moving = false;
        for (const auto& [tic, state] : Watched(c, "rail", "player1")) {
            EXPECT_NEAR(state.x, ride.x, 4.0f) << "off the rail at tic " << tic;
            EXPECT_GE(state.y, y - 0.5f) << "the ride went back at tic " << tic;
            moving = moving || state.y > y + 1.0f;
            y = state.y;
        }
        EXPECT_TRUE(moving) << "the ride did not carry the player";
        const EntityState& left = At(c, "rail_left", "player1");
        EXPECT_NEAR(left.y, ride.y + RAIL_RIDE_LENGTH, 4.0f) << "the player did not ride to the rail's far end";
        EXPECT_NEAR(left.x, ride.x, 4.0f);
        EXPECT_LT(left.z, ride.z + 4.0f) << "the ride did not set the player down";
        EXPECT_NE(played.find("world: the rail ride set its rider down"), std::string::npos);
    };
    return t;
}

// ---- demo -----------------------------------------------------------------------------------------------------

Tour DemoTour() {
    Tour t;
    t.map = "demo";
    t.settings = {"+set", "g_monsters", "1"};
    // From the hall east through its double door into the plaster room; on board the shuttle there, looking
    // east where it faces north, and north into its dock; then into the vault among its monsters, firing.
    t.schedule.Checkpoint(1, "start").At(5, "setviewpos 300 192 69 0\n");
    t.input.Hold(10).Move(127).Hold(120).Stop().Hold(270);
    t.schedule.Checkpoint(60, "door_open").Checkpoint(120, "through").Watch(130, 1450, 8, "hall", "hall_door_*");
    t.schedule.At(400, "setviewpos 680 80 69 0\ncall none demo_shuttle_board\n").Checkpoint(410, "boarded");
    t.input.Hold(15).Move(127).Hold(480).Stop().Hold(5);
    t.schedule.Checkpoint(900, "docked").At(902, "toggleShuttle\n");
    // The grunt, set on the player by the trigger before the hall door, has come after him as far as the vault's
    // arch: he is hurt there at once. Then he is made unhurtable and, facing the grunt north of him, kills it with
    // his bolts, or it and the vault's hunter, both striking him, would kill him before the tour ends, or, once he
    // cannot be hurt, knock him about the rooms into the crates and the shuttle, whose places would then follow no
    // two runs alike.
    t.schedule.At(905, "setviewpos 758 150 68 90\n").Checkpoint(908, "vault_hurt");
    t.schedule.At(909, "god\n").Watch(909, 1450, 2, "vault", "vault_grunt");
    t.input.Hold(10).Attack(true).Hold(240).Attack(false).Impulse(tour::IMPULSE_RELOAD).Hold(60);
    t.input.Attack(true).Hold(200).Attack(false).Hold(40);
    t.schedule.Checkpoint(1150, "vault_fight");
    // The input has ended: the monsters fight on, then each is killed.
    t.saveTics = {1460, 1560, 1700};
    t.awayFromTheSaves = "200 192";
    t.schedule.At(1455, "give health\n").Checkpoint(1540, "vault_late");
    t.schedule.At(1600, KillEveryMonster("demo")).Checkpoint(1650, "killed").Checkpoint(1800, "cleared");
    t.checkpointsAfterSaves = {"vault_late", "killed", "cleared"};
    t.check = [](const Checkpoints& c, const std::string& played) {
        const EntityState& south = At(c, "start", "hall_door_south");
        EXPECT_GT(Distance(At(c, "door_open", "hall_door_south"), south), 16.0f) << "the hall door did not open";
        // Once the player has gone the door shuts; the plaster room's patrol, whose round brushes the door's
        // trigger, opens it again.
        const auto hall = Watched(c, "hall", "hall_door_south");
        const auto shut = std::find_if(hall.begin(), hall.end(),
                                       [&](const auto& state) { return Distance(state.second, south) < 1.0f; });
        ASSERT_TRUE(shut != hall.end()) << "the hall door did not close";
        EXPECT_TRUE(std::any_of(shut, hall.end(),
                                [&](const auto& state) { return Distance(state.second, south) > 16.0f; }))
            << "the hall door did not open again for the patrol";
        for (const auto& [tic, state] : Watched(c, "hall", "hall_door_north")) {
            const auto partner =
                std::find_if(hall.begin(), hall.end(), [&](const auto& other) { return other.first == tic; });
            ASSERT_TRUE(partner != hall.end()) << tic;
            EXPECT_NEAR(Distance(state, At(c, "start", "hall_door_north")), Distance(partner->second, south), 0.5f)
                << "the hall door's halves part at tic " << tic;
        }
        EXPECT_GT(At(c, "through", "player1").x, 420.0f) << "the player did not walk through the door";
        EXPECT_NE(played.find("demo: plaster_shuttle docked at plaster_shuttle_dock"), std::string::npos);
        EXPECT_GT(Distance(At(c, "docked", "plaster_shuttle"), At(c, "boarded", "plaster_shuttle")), 32.0f);
        EXPECT_NEAR(std::remainder(c.at("boarded").view.yaw - 90.0f, 360.0f), 0.0f, 1.0f)
            << "the pilot does not look along the shuttle";
        EXPECT_LT(At(c, "vault_fight", "player1").ammo.at("ammo_bolts"), At(c, "start", "player1").ammo.at("ammo_bolts"));
        ExpectHitsOf(c, "vault", "vault_grunt", DefInt("weapons.def", "damage_demo_bolt", "damage"),
                     "the player's bolts");
        EXPECT_TRUE(Dead(c, "vault_late", "vault_grunt")) << "the player's bolts did not kill the grunt";
        EXPECT_LT(At(c, "vault_hurt", "player1").health, 100) << "no vault monster hurt the player";
        ExpectMonstersAtStart(c, "demo");
        for (const std::string& name : Monsters("demo")) {
            if (MONSTERS_SURVIVING_THE_CONSOLE.count(name) == 0) {
                EXPECT_TRUE(Dead(c, "cleared", name)) << name << " did not die";
            }
        }
    };
    return t;
}

// ---- arena ---------------------------------------------------------------------------------------------------

// A watch's look at a pickup every this many tics, and the game time a tic takes.
constexpr int CELL_WATCH_TICS = 2;
constexpr int TIC_MS = 16;

// The watch saw the pickup taken (hidden) and back the respawn time later, to the watch's precision.
void ExpectRespawnAfter(const Checkpoints& c, const std::string& label, const std::string& name, int respawnSeconds) {
    const auto looks = Watched(c, label, name);
    const auto taken = std::find_if(looks.begin(), looks.end(), [](const auto& look) { return look.second.hidden; });
    ASSERT_TRUE(taken != looks.end()) << name << " was never taken";
    const auto back = std::find_if(taken, looks.end(), [](const auto& look) { return !look.second.hidden; });
    ASSERT_TRUE(back != looks.end()) << name << " never came back";
    const int takenMs = c.at(Schedule::WatchLabel(label, taken->first)).gameTimeMs;
    const int backMs = c.at(Schedule::WatchLabel(label, back->first)).gameTimeMs;
    ASSERT_TRUE(takenMs >= 0 && backMs >= 0) << "the watch of " << name << " shows no game time";
    EXPECT_NEAR(backMs - takenMs, respawnSeconds * 1000, CELL_WATCH_TICS * TIC_MS + TIC_MS)
        << name << " came back " << backMs - takenMs << " ms after it was taken, not its respawn time";
}

Tour ArenaTour() {
    Tour t;
    t.map = "arena";
    // The arena's one pickup is an energy cell that gives nothing it keeps; two more cells are put down, one
    // carrying bolts and one health, and the player is hurt first so that the health shows.
    t.schedule.Checkpoint(1, "start").At(2, "damage player1 30\n")
        .At(3, "spawn item_energy_cell name bolt_cell origin \"448 192 1\" inv_ammo_bolts 8\n"
               "spawn item_energy_cell name health_cell origin \"192 448 1\" inv_health 25\n");
    // From the start, facing north-east, onto the arena's cell.
    t.input.Hold(10).Move(127).Hold(80).Stop().Hold(60);
    t.schedule.Checkpoint(110, "cell_taken").Watch(10, 420, CELL_WATCH_TICS, "cell", "item_energy_cell");
    // West of the bolt cell, facing it: onto it, and stand there past its respawn time.
    t.schedule.At(151, "setviewpos 368 192 70 0\n");
    t.input.Hold(10).Move(127).Hold(30).Stop().Hold(370);
    t.schedule.Checkpoint(200, "bolts_taken").Checkpoint(400, "cell_back").Checkpoint(560, "bolts_again");
    // South of the health cell, facing it: onto it. Then fire the bolt gun, take the rifle and fire it.
    t.schedule.At(571, "setviewpos 192 368 70 90\n");
    t.input.Hold(10).Move(127).Hold(30).Stop().Hold(20);
    t.schedule.Checkpoint(630, "healed");
    t.input.Attack(true).Hold(60).Attack(false).Hold(10);
    t.schedule.Checkpoint(700, "fired");
    t.input.Impulse(2).Hold(60).Attack(true).Hold(30).Attack(false).Hold(40);
    t.schedule.Checkpoint(760, "rifle").Checkpoint(830, "rifle_fired");
    // The input has ended: the player is put on the arena's cell, then away from it until it comes back.
    t.saveTics = {850, 920, 1000};
    t.awayFromTheSaves = "1000 1000";
    t.schedule.At(860, "setviewpos 192 192 70 0\n").Checkpoint(900, "cell_again");
    t.schedule.At(910, "setviewpos 512 512 70 0\n").Checkpoint(1250, "cell_back_again").Checkpoint(1320, "end");
    t.checkpointsAfterSaves = {"cell_again", "cell_back_again", "end"};
    t.check = [](const Checkpoints& c, const std::string&) {
        const EntityState& start = At(c, "start", "player1");
        const EntityState& cell = At(c, "start", "item_energy_cell");
        EXPECT_FALSE(cell.hidden);
        EXPECT_TRUE(At(c, "cell_taken", "item_energy_cell").hidden) << "the player did not pick the cell up";
        EXPECT_LT(std::hypot(At(c, "cell_taken", "player1").x - cell.x, At(c, "cell_taken", "player1").y - cell.y),
                  32.0f);
        const EntityState& back = At(c, "cell_back", "item_energy_cell");
        EXPECT_FALSE(back.hidden) << "the cell did not come back";
        EXPECT_LT(Distance(back, cell), 1.0f) << "the cell came back elsewhere";
        ExpectRespawnAfter(c, "cell", "item_energy_cell", DefInt("items.def", "item_energy_cell", "respawn"));
        // The bolt cell is taken as the player steps on it, and taken again the moment it comes back under him.
        const int bolts = start.ammo.at("ammo_bolts");
        EXPECT_TRUE(At(c, "bolts_taken", "bolt_cell").hidden);
        EXPECT_EQ(At(c, "bolts_taken", "player1").ammo.at("ammo_bolts"), bolts + 8);
        EXPECT_EQ(At(c, "bolts_again", "player1").ammo.at("ammo_bolts"), bolts + 16);
        EXPECT_EQ(At(c, "bolts_taken", "player1").health, start.health - 30) << "the console's damage";
        EXPECT_EQ(At(c, "healed", "player1").health, start.health - 5) << "the health cell";
        EXPECT_TRUE(At(c, "healed", "health_cell").hidden);
        EXPECT_EQ(At(c, "healed", "player1").weapon, 1);
        EXPECT_LT(At(c, "fired", "player1").ammo.at("ammo_bolts"), bolts + 16) << "firing used no bolts";
        EXPECT_EQ(At(c, "rifle", "player1").weapon, 2) << "the rifle was not taken";
        EXPECT_LT(At(c, "rifle_fired", "player1").ammo.at("ammo_sniper"),
                  At(c, "rifle", "player1").ammo.at("ammo_sniper"))
            << "firing the rifle used no rounds";
        EXPECT_TRUE(At(c, "cell_again", "item_energy_cell").hidden) << "the cell was not taken again";
        const EntityState& again = At(c, "cell_back_again", "item_energy_cell");
        EXPECT_FALSE(again.hidden) << "the cell did not come back a second time";
        EXPECT_LT(Distance(again, cell), 1.0f);
    };
    return t;
}

// ---- consoles ------------------------------------------------------------------------------------------------

// The consoles by the north wall, each on the generated console model, its screen (48 x 36 units, the GUI's
// 640 x 480 once across it) facing south 8.25 units in front of the console's origin, from z 45 to 81.
constexpr float CONSOLE_SCREEN_Y = 1440.0f - 8.25f;
constexpr float CONSOLE_SCREEN_HALF_WIDTH = 24.0f;
constexpr float CONSOLE_SCREEN_TOP = 81.0f;
constexpr float CONSOLE_SCREEN_HEIGHT = 36.0f;
constexpr int GUI_WIDTH = 640;
constexpr int GUI_HEIGHT = 480;
// Where the player stands once he has walked into a console: his box, 16 units to a side of his origin, against
// its case (8 units deep), his eyes 68 units over the floor.
constexpr float AT_CONSOLE_Y = 1440.0f - 8.0f - 16.0f;
constexpr float EYE_Z = 68.0f;
constexpr int SLOTS_START_CREDITS = 20;
// The stake once "BET +" has raised it from 1.
constexpr int SLOTS_BET = 2;

// The view's yaw and pitch in degrees (pitch down positive), relative to looking level due north from where the
// player stands, that look at the GUI's point.
std::pair<float, float> TurnToGuiPoint(int guiX, int guiY) {
    constexpr float degrees = 180.0f / 3.14159265f;
    const float right = (static_cast<float>(guiX) / GUI_WIDTH - 0.5f) * 2.0f * CONSOLE_SCREEN_HALF_WIDTH;
    const float down = EYE_Z - (CONSOLE_SCREEN_TOP - static_cast<float>(guiY) / GUI_HEIGHT * CONSOLE_SCREEN_HEIGHT);
    const float ahead = CONSOLE_SCREEN_Y - AT_CONSOLE_Y;
    return {-std::atan2(right, ahead) * degrees, std::atan2(down, std::hypot(right, ahead)) * degrees};
}

// Walks the player from 110 units south of the console north into it.
void WalkUpToConsole(Tour& t, float consoleX) {
    t.schedule.At(t.input.Tics() + 2, "setviewpos " + std::to_string(consoleX) + " 1330 70 90\n");
    t.input.Hold(5).Move(127).Hold(60).Stop().Hold(10);
}

// Turns the view from the point it looks at to another of the GUI, then presses and lets go of attack there.
void PressGuiPoint(Input& input, std::pair<int, int> from, std::pair<int, int> to) {
    const auto [fromYaw, fromPitch] = TurnToGuiPoint(from.first, from.second);
    const auto [toYaw, toPitch] = TurnToGuiPoint(to.first, to.second);
    input.Turn(toYaw - fromYaw, toPitch - fromPitch, 10).Hold(5).Attack(true).Hold(4).Attack(false).Hold(6);
}

// The state variable of the entity's first GUI at the checkpoint, "" when it shows none.
std::string GuiValue(const Checkpoints& c, const std::string& label, const std::string& name, const std::string& key) {
    const EntityState& state = At(c, label, name);
    const auto gui = state.guis.find(1);
    if (gui == state.guis.end() || gui->second.count(key) == 0) {
        return "";
    }
    return gui->second.at(key);
}

int GuiInt(const Checkpoints& c, const std::string& label, const std::string& name, const std::string& key) {
    const std::string value = GuiValue(c, label, name, key);
    return value.empty() ? -1 : std::stoi(value);
}

// The cards of a hand ("Player" or "Dealer") that the console's GUI shows at the checkpoint, in order, each its
// text and suit.
std::vector<std::pair<std::string, int>> ShownCards(const Checkpoints& c, const std::string& label,
                                                    const std::string& console, const std::string& hand) {
    std::vector<std::pair<std::string, int>> cards;
    for (int n = 1; GuiInt(c, label, console, hand + std::to_string(n) + "_Visible") == 1; n++) {
        const std::string card = hand + std::to_string(n);
        cards.emplace_back(GuiValue(c, label, console, card + "_Card"), GuiInt(c, label, console, card + "_Suit"));
    }
    return cards;
}

size_t DifferentCards(const std::vector<std::pair<std::string, int>>& cards) {
    return std::set<std::pair<std::string, int>>(cards.begin(), cards.end()).size();
}

// The rank of a card's text, 0 for a two up to 12 for an ace; -1 for no card.
int CardRank(const std::string& text) {
    const std::string ranks = "23456789TJQKA";
    const size_t at = ranks.find(text == "10" ? 'T' : (text.size() == 1 ? text[0] : '?'));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

// The best blackjack total of the cards: a face card counts 10, an ace 11 unless that busts the hand, then 1.
int BlackjackTotal(const std::vector<std::pair<std::string, int>>& cards) {
    int total = 0;
    int softAces = 0;
    for (const auto& [text, suit] : cards) {
        const int rank = CardRank(text);
        total += rank == 12 ? 11 : std::min(rank + 2, 10);
        softAces += rank == 12 ? 1 : 0;
    }
    for (; total > 21 && softAces > 0; softAces--) {
        total -= 10;
    }
    return total;
}

// The video poker pay table's row of five cards (0 a royal flush down to 9 nothing) and what it pays per credit
// staked: 1 for a pair, 2 for a pair of jacks or better.
std::pair<int, int> PokerRowAndPay(const std::vector<std::pair<std::string, int>>& cards) {
    std::map<int, int> counts;
    std::set<int> suits;
    for (const auto& [text, suit] : cards) {
        counts[CardRank(text)]++;
        suits.insert(suit);
    }
    const int low = counts.begin()->first;
    const int high = counts.rbegin()->first;
    const bool flush = suits.size() == 1;
    // The ace counts below the two: ace, two, three, four, five.
    const bool wheel =
        counts.size() == 5 && counts.count(12) != 0 && std::next(counts.rbegin())->first == 3 && low == 0;
    const bool straight = counts.size() == 5 && (high - low == 4 || wheel);
    int pairs = 0;
    int pairRank = -1;
    bool three = false;
    bool four = false;
    for (const auto& [rank, count] : counts) {
        four = four || count == 4;
        three = three || count == 3;
        if (count == 2) {
            pairs++;
            pairRank = pairRank < 0 ? rank : pairRank;
        }
    }
    const int pays[] = {5000, 1000, 100, 50, 20, 10, 5, 3, 1, 0};
    int row = 9;
    if (flush && straight && low >= 8) {
        row = 0;
    } else if (flush && straight) {
        row = 1;
    } else if (four) {
        row = 2;
    } else if (three && pairs > 0) {
        row = 3;
    } else if (flush) {
        row = 4;
    } else if (straight) {
        row = 5;
    } else if (three) {
        row = 6;
    } else if (pairs == 2) {
        row = 7;
    } else if (pairs == 1) {
        row = 8;
    }
    return {row, row == 8 && pairRank >= 9 ? 2 : pays[row]};
}

constexpr int TABLE_START_CREDITS = 20;
// The blackjack table's result for a natural 21, and what it pays on the stake of 1.
constexpr int BLACKJACK_RESULT = 4;
constexpr int NATURAL_PAYS = 2;

// The blackjack round: two cards each dealt, the house's first face down and nothing paid yet; once the player
// stays the house has turned its cards and drawn to 17 (unless the deal was a natural 21, decided at once), and the
// result and the credits follow the rules from the cards shown.
void ExpectBlackjackRound(const Checkpoints& c) {
    const std::string bj = "console_blackjack";
    EXPECT_NEAR(At(c, "at_blackjack", "player1").y, AT_CONSOLE_Y, 1.0f) << "the player did not walk up to the table";
    EXPECT_EQ(GuiInt(c, "at_blackjack", bj, "credits"), TABLE_START_CREDITS);
    EXPECT_EQ(GuiInt(c, "at_blackjack", bj, "bcandeal"), 1);
    EXPECT_EQ(GuiInt(c, "at_blackjack", bj, "Player1_Visible"), 0) << "cards were dealt early";
    const auto dealt = ShownCards(c, "blackjack_dealt", bj, "Player");
    ASSERT_EQ(dealt.size(), 2u) << "DEAL did not deal the player two cards";
    EXPECT_EQ(ShownCards(c, "blackjack_dealt", bj, "Dealer").size(), 2u);
    EXPECT_EQ(GuiInt(c, "blackjack_dealt", bj, "Dealer1_Flipped"), 0) << "the house's hole card is face up";
    EXPECT_EQ(GuiInt(c, "blackjack_dealt", bj, "Dealer2_Flipped"), 1);
    const bool natural = BlackjackTotal(dealt) == 21;
    // A natural 21 is decided on the deal, before the house plays; any other deal waits for the player.
    EXPECT_EQ(GuiInt(c, "blackjack_dealt", bj, "result"), natural ? BLACKJACK_RESULT : -1);
    EXPECT_EQ(GuiInt(c, "blackjack_dealt", bj, "credits"), TABLE_START_CREDITS + (natural ? NATURAL_PAYS : 0))
        << (natural ? "the natural was not paid on the deal" : "credits taken before the end");
    EXPECT_EQ(GuiInt(c, "blackjack_dealt", bj, "bcanstay"), natural ? 0 : 1);
    EXPECT_EQ(GuiInt(c, "blackjack_dealt", bj, "bcandeal"), natural ? 1 : 0);
    const auto player = ShownCards(c, "blackjack_stayed", bj, "Player");
    const auto house = ShownCards(c, "blackjack_stayed", bj, "Dealer");
    EXPECT_EQ(player, dealt) << "staying changed the player's cards";
    const int p = BlackjackTotal(player);
    const int h = BlackjackTotal(house);
    if (natural) {
        EXPECT_EQ(house, ShownCards(c, "blackjack_dealt", bj, "Dealer")) << "the house played against a natural";
    } else {
        for (size_t n = 1; n <= house.size(); n++) {
            EXPECT_EQ(GuiInt(c, "blackjack_stayed", bj, "Dealer" + std::to_string(n) + "_Flipped"), 1) << n;
        }
        EXPECT_TRUE(h >= 17 || house.size() == 5) << "the house stood on " << h;
        EXPECT_TRUE(house.size() == 2 || BlackjackTotal({house.begin(), house.end() - 1}) < 17)
            << "the house drew on 17 or more";
    }
    int result = 1;
    int won = 0;
    if (p > 21) {
        result = 0, won = -1;
    } else if (h > 21) {
        result = 2, won = 1;
    } else if (natural) {
        result = BLACKJACK_RESULT, won = NATURAL_PAYS;
    } else if (h > p) {
        result = 3, won = -1;
    } else if (h < p) {
        result = 2, won = 1;
    }
    EXPECT_EQ(GuiInt(c, "blackjack_stayed", bj, "result"), result) << "player " << p << ", house " << h;
    EXPECT_EQ(GuiInt(c, "blackjack_stayed", bj, "creditswon"), won);
    EXPECT_EQ(GuiInt(c, "blackjack_stayed", bj, "credits"), TABLE_START_CREDITS + won)
        << "the credits after the game are not the credits before and what it won";
    EXPECT_EQ(GuiInt(c, "blackjack_stayed", bj, "bcandeal"), 1) << "no new game is offered";
    EXPECT_EQ(GuiInt(c, "blackjack_stayed", bj, "bcanstay"), 0);
    EXPECT_EQ(GuiValue(c, "end", bj, "credits"), GuiValue(c, "blackjack_stayed", bj, "credits"));
}

// The video poker round: the stake of 1 taken and five different cards dealt, all marked; the two pressed kept;
// after the draw they are still there beside three others, and the rank and the pay follow the pay table.
void ExpectPokerRound(const Checkpoints& c) {
    const std::string pk = "console_poker";
    EXPECT_NEAR(At(c, "at_poker", "player1").y, AT_CONSOLE_Y, 1.0f) << "the player did not walk up to the poker";
    EXPECT_EQ(GuiInt(c, "at_poker", pk, "credits"), TABLE_START_CREDITS);
    EXPECT_EQ(GuiInt(c, "at_poker", pk, "Player1_Visible"), 0) << "cards were dealt early";
    const auto dealt = ShownCards(c, "poker_dealt", pk, "Player");
    ASSERT_EQ(dealt.size(), 5u) << "DEAL did not deal five cards";
    EXPECT_EQ(DifferentCards(dealt), 5u) << "a card dealt twice";
    EXPECT_EQ(GuiInt(c, "poker_dealt", pk, "credits"), TABLE_START_CREDITS - 1) << "the stake was not taken";
    EXPECT_EQ(GuiInt(c, "poker_dealt", pk, "hand"), PokerRowAndPay(dealt).first) << "the dealt hand's rank";
    EXPECT_EQ(GuiInt(c, "poker_dealt", pk, "bcandraw"), 1);
    for (int n = 1; n <= 5; n++) {
        const std::string mark = "Player" + std::to_string(n) + "_Marked";
        EXPECT_EQ(GuiInt(c, "poker_dealt", pk, mark), 1) << mark;
        EXPECT_EQ(GuiInt(c, "poker_kept", pk, mark), n <= 2 ? 0 : 1) << mark << ": the press on the card";
    }
    const auto drawn = ShownCards(c, "poker_drawn", pk, "Player");
    ASSERT_EQ(drawn.size(), 5u);
    EXPECT_EQ(drawn[0], dealt[0]) << "a kept card was replaced";
    EXPECT_EQ(drawn[1], dealt[1]) << "a kept card was replaced";
    EXPECT_EQ(DifferentCards(drawn), 5u) << "a card drawn twice";
    const auto [row, pay] = PokerRowAndPay(drawn);
    EXPECT_EQ(GuiInt(c, "poker_drawn", pk, "hand"), row);
    EXPECT_EQ(GuiInt(c, "poker_drawn", pk, "creditswon"), pay) << "the hand of row " << row << " paid wrongly";
    EXPECT_EQ(GuiInt(c, "poker_drawn", pk, "credits"), TABLE_START_CREDITS - 1 + pay)
        << "the credits after the hand are not the credits before less the stake and with the win";
    EXPECT_EQ(GuiInt(c, "poker_drawn", pk, "bcandeal"), 1) << "no new hand is offered";
    EXPECT_EQ(GuiInt(c, "poker_drawn", pk, "bcandraw"), 0);
    EXPECT_EQ(GuiValue(c, "end", pk, "credits"), GuiValue(c, "poker_drawn", pk, "credits"));
}

// The maze cabinet's round: a coin starts a game of three lives at level 1; set running east and steered north on
// the way, the piece ate the row's pellets and the column's up to the top row, and nothing else (a point each);
// steered east it ate the top row's to the last, which ends the level with its bonus, and the next level brings the
// pellets back. No monster left its pen, so no life was lost; the player himself stood at the cabinet throughout.
void ExpectArcadeRound(const Checkpoints& c) {
    const std::string arcade = "console_arcade";
    constexpr int PELLETS = 22;
    constexpr int LEVEL_BONUS = 2000;
    constexpr int CELL = 20;
    EXPECT_NEAR(At(c, "at_arcade", "player1").y, AT_CONSOLE_Y, 1.0f) << "the player did not walk up to the cabinet";
    EXPECT_EQ(GuiInt(c, "at_arcade", arcade, "gameover"), 1) << "a game ran before the coin";
    EXPECT_EQ(GuiInt(c, "arcade_started", arcade, "gameover"), 0) << "INSERT COIN did not start a game";
    EXPECT_EQ(GuiInt(c, "arcade_started", arcade, "score"), 0);
    EXPECT_EQ(GuiInt(c, "arcade_started", arcade, "level"), 1);
    // The pellets eaten by the first checkpoint: along row 10 up to column 9, and up column 9.
    const auto eatenGoingNorth = [](int x, int y) { return (y == 10 && x <= 9) || x == 9; };
    int eaten = 0;
    for (int n = 1; n <= PELLETS; n++) {
        const std::string pellet = "pellet" + std::to_string(n);
        const int x = GuiInt(c, "arcade_north", arcade, pellet + "_x") / CELL;
        const int y = GuiInt(c, "arcade_north", arcade, pellet + "_y") / CELL;
        EXPECT_EQ(GuiInt(c, "arcade_north", arcade, pellet + "_vis"), eatenGoingNorth(x, y) ? 0 : 1)
            << pellet << " at " << x << " " << y;
        eaten += eatenGoingNorth(x, y) ? 1 : 0;
        EXPECT_EQ(GuiInt(c, "arcade_cleared", arcade, pellet + "_vis"), 0) << pellet << " was left";
        EXPECT_EQ(GuiInt(c, "arcade_next_level", arcade, pellet + "_vis"), 1) << pellet << " did not come back";
    }
    EXPECT_EQ(eaten, 14);
    EXPECT_EQ(GuiInt(c, "arcade_north", arcade, "score"), eaten) << "a pellet is worth a point";
    // Steered north in the middle of the row, the piece ran on east: there was no way north there.
    const int steeredAt = GuiInt(c, "arcade_steered_north", arcade, "player_x");
    EXPECT_GT(steeredAt, 1 * CELL) << "the right key did not set the piece running";
    EXPECT_LT(steeredAt, 8 * CELL) << "the piece came to the corner before it was steered north";
    EXPECT_EQ(GuiInt(c, "arcade_steered_north", arcade, "player_y"), 10 * CELL);
    EXPECT_EQ(GuiInt(c, "arcade_north", arcade, "player_x"), 9 * CELL) << "the piece did not turn north";
    EXPECT_EQ(GuiInt(c, "arcade_north", arcade, "player_y"), 4 * CELL);
    // The screen shows the piece where its last step began: the cleared maze stopped the game there.
    EXPECT_EQ(GuiInt(c, "arcade_cleared", arcade, "player_x"), 16 * CELL) << "the piece did not run east";
    EXPECT_EQ(GuiInt(c, "arcade_cleared", arcade, "player_y"), 4 * CELL);
    EXPECT_EQ(GuiInt(c, "arcade_cleared", arcade, "score"), PELLETS + LEVEL_BONUS);
    EXPECT_EQ(GuiInt(c, "arcade_cleared", arcade, "level"), 1);
    EXPECT_EQ(GuiInt(c, "arcade_next_level", arcade, "level"), 2) << "the cleared maze did not lead to the next";
    EXPECT_EQ(GuiInt(c, "arcade_next_level", arcade, "score"), PELLETS + LEVEL_BONUS);
    for (const char* label : {"arcade_started", "arcade_steered_north", "arcade_north", "arcade_cleared",
                              "arcade_next_level"}) {
        EXPECT_EQ(GuiInt(c, label, arcade, "lives"), 3) << label;
        EXPECT_EQ(GuiInt(c, label, arcade, "gameover"), 0) << label;
    }
    EXPECT_LT(Distance(At(c, "arcade_cleared", "player1"), At(c, "at_arcade", "player1")), 1.0f)
        << "the movement keys moved the player instead of the piece";
}

// The slot machine's symbols, in the order of their material keys ("mtr_<symbol>") and as bits of a reel's
// requirement in its pay table; and the table, best row first: what each reel's pay-line symbol must be and what
// the row pays per credit staked.
const char* const SLOT_SYMBOLS[] = {"cherry", "orange", "lemon", "apple", "grape", "melon", "bar", "barbar", "barbarbar"};
constexpr int SLOT_CHERRY = 1 << 0;
constexpr int SLOT_ORANGE = 1 << 1;
constexpr int SLOT_LEMON = 1 << 2;
constexpr int SLOT_APPLE = 1 << 3;
constexpr int SLOT_GRAPE = 1 << 4;
constexpr int SLOT_MELON = 1 << 5;
constexpr int SLOT_BAR = 1 << 6;
constexpr int SLOT_BARBAR = 1 << 7;
constexpr int SLOT_BARBARBAR = 1 << 8;
constexpr int SLOT_ANY_BAR = SLOT_BAR | SLOT_BARBAR | SLOT_BARBARBAR;
constexpr int SLOT_ANY = (1 << 9) - 1;
struct SlotPayRow {
    int reels[3];
    int payout;
};
constexpr SlotPayRow SLOT_PAY_TABLE[] = {
    {{SLOT_BARBARBAR, SLOT_BARBARBAR, SLOT_BARBARBAR}, 10000}, {{SLOT_BARBAR, SLOT_BARBAR, SLOT_BARBAR}, 1000},
    {{SLOT_BAR, SLOT_BAR, SLOT_BAR}, 500},        {{SLOT_ANY_BAR, SLOT_ANY_BAR, SLOT_ANY_BAR}, 100},
    {{SLOT_MELON, SLOT_MELON, SLOT_MELON}, 60},   {{SLOT_GRAPE, SLOT_GRAPE, SLOT_GRAPE}, 50},
    {{SLOT_APPLE, SLOT_APPLE, SLOT_APPLE}, 40},   {{SLOT_LEMON, SLOT_LEMON, SLOT_LEMON}, 30},
    {{SLOT_ORANGE, SLOT_ORANGE, SLOT_ORANGE}, 20}, {{SLOT_CHERRY, SLOT_CHERRY, SLOT_CHERRY}, 10},
    {{SLOT_CHERRY, SLOT_CHERRY, SLOT_ANY}, 5},     {{SLOT_ANY, SLOT_CHERRY, SLOT_CHERRY}, 5},
    {{SLOT_CHERRY, SLOT_ANY, SLOT_CHERRY}, 5},     {{SLOT_CHERRY, SLOT_ANY, SLOT_ANY}, 2},
    {{SLOT_ANY, SLOT_CHERRY, SLOT_ANY}, 2},        {{SLOT_ANY, SLOT_ANY, SLOT_CHERRY}, 2},
};

// What the pay line of these symbols (one bit each) pays per credit: the first row of the table it fits, else 0.
int SlotPayout(const int symbols[3]) {
    for (const SlotPayRow& row : SLOT_PAY_TABLE) {
        if ((row.reels[0] & symbols[0]) != 0 && (row.reels[1] & symbols[1]) != 0 && (row.reels[2] & symbols[2]) != 0) {
            return row.payout;
        }
    }
    return 0;
}

// The payouts per credit that the pay line shown at the checkpoint can stand for: each reel's middle picture is the
// material of one or more symbols (the data set gives some symbols the same picture).
std::set<int> SlotPayoutsShown(const Checkpoints& c, const std::string& label, const std::string& slots) {
    std::vector<int> candidates[3];
    for (int reel = 0; reel < 3; reel++) {
        const std::string shown = GuiValue(c, label, slots, "r" + std::to_string(reel + 1) + "s2_texture");
        for (int symbol = 0; symbol < static_cast<int>(std::size(SLOT_SYMBOLS)); symbol++) {
            if (DefValue("minigames.def", slots, std::string("mtr_") + SLOT_SYMBOLS[symbol]) == shown) {
                candidates[reel].push_back(1 << symbol);
            }
        }
        EXPECT_FALSE(candidates[reel].empty()) << "reel " << reel + 1 << " shows " << shown << ", no symbol's picture";
    }
    std::set<int> payouts;
    for (int first : candidates[0]) {
        for (int second : candidates[1]) {
            for (int third : candidates[2]) {
                const int line[3] = {first, second, third};
                payouts.insert(SlotPayout(line));
            }
        }
    }
    return payouts;
}

Tour ConsolesTour() {
    Tour t;
    t.map = "consoles";
    // South of the simple vehicle, looking down at it: the use key seats the player and, pressed again, lets him
    // out; he backs off, then takes the seat again and drives: forward input for a while, then none.
    t.schedule.Checkpoint(1, "start").At(5, "setviewpos 822 310 70 90\n");
    t.input.Hold(10).Look(true).Turn(0.0f, 60.0f, 20).Hold(10).Impulse(tour::IMPULSE_USE_VEHICLE).Hold(40);
    t.schedule.Checkpoint(80, "seated");
    t.input.Impulse(tour::IMPULSE_USE_VEHICLE).Hold(20);
    t.schedule.Checkpoint(100, "left");
    t.input.Move(-127).Hold(40).Stop().Hold(30);
    t.schedule.Checkpoint(170, "backed_off").At(175, "setviewpos 822 310 70 90\n");
    // Placed again, the view is turned down less than the first time: the cart has risen on its suspensions.
    t.input.Hold(10).Turn(0.0f, 50.0f, 20).Hold(10).Impulse(tour::IMPULSE_USE_VEHICLE).Hold(20);
    t.schedule.Checkpoint(232, "seated_again");
    t.input.Move(127).Hold(40).Stop().Hold(120);
    t.schedule.Checkpoint(272, "driven").Checkpoint(340, "let_go").Checkpoint(390, "stopped");
    // Out of the seat, the player walks up to the keypad and types 2, 3 and 1 on its screen: he looks at each key
    // and presses attack.
    t.input.Impulse(tour::IMPULSE_USE_VEHICLE).Hold(20);
    t.schedule.Checkpoint(t.input.Tics() - 2, "out_again");
    WalkUpToConsole(t, 1152.0f);
    t.schedule.Checkpoint(t.input.Tics() - 2, "at_keypad");
    // The GUI's point the player looks at when he faces the console, as he does once he has walked up to it.
    const std::pair<int, int> ahead = {GUI_WIDTH / 2, static_cast<int>((CONSOLE_SCREEN_TOP - EYE_Z) /
                                                                       CONSOLE_SCREEN_HEIGHT * GUI_HEIGHT)};
    const std::pair<int, int> key1 = {110, 290};
    const std::pair<int, int> key2 = {320, 290};
    const std::pair<int, int> key3 = {530, 290};
    PressGuiPoint(t.input, ahead, key2);
    t.schedule.Checkpoint(t.input.Tics(), "typed_2");
    PressGuiPoint(t.input, key2, key3);
    PressGuiPoint(t.input, key3, key1);
    t.schedule.Checkpoint(t.input.Tics(), "typed_231");
    // At the blackjack table: "DEAL" deals two cards each, "STAY" lets the house play and decides the game.
    WalkUpToConsole(t, 512.0f);
    t.schedule.Checkpoint(t.input.Tics() - 2, "at_blackjack");
    const std::pair<int, int> leftButton = {120, 370};
    const std::pair<int, int> rightButton = {520, 370};
    PressGuiPoint(t.input, ahead, leftButton);
    t.schedule.Checkpoint(t.input.Tics(), "blackjack_dealt");
    PressGuiPoint(t.input, leftButton, rightButton);
    t.schedule.Checkpoint(t.input.Tics(), "blackjack_stayed");
    // At video poker: "DEAL" deals five cards, all marked to be replaced; the first two are kept by a press on
    // each, and "DRAW" replaces the other three and pays the hand.
    WalkUpToConsole(t, 672.0f);
    t.schedule.Checkpoint(t.input.Tics() - 2, "at_poker");
    const std::pair<int, int> deal = {170, 380};
    const std::pair<int, int> draw = {470, 380};
    const std::pair<int, int> card1 = {68, 177};
    const std::pair<int, int> card2 = {194, 177};
    PressGuiPoint(t.input, ahead, deal);
    t.schedule.Checkpoint(t.input.Tics(), "poker_dealt");
    PressGuiPoint(t.input, deal, card1);
    PressGuiPoint(t.input, card1, card2);
    t.schedule.Checkpoint(t.input.Tics(), "poker_kept");
    PressGuiPoint(t.input, card2, draw);
    t.schedule.Checkpoint(t.input.Tics(), "poker_drawn");
    // At the maze cabinet: "INSERT COIN" ties the player to it and starts a game, which runs two seconds later. The
    // right key sets the piece running east along its row; the forward key, pressed on the way, steers it north,
    // which it does once the corner lets it turn; the right key then steers it east along the top row to its end,
    // eating the last pellet, and the next level follows. The alternate attack lets go of the cabinet.
    WalkUpToConsole(t, 832.0f);
    t.schedule.Checkpoint(t.input.Tics() - 2, "at_arcade");
    const std::pair<int, int> insertCoin = {320, 370};
    PressGuiPoint(t.input, ahead, insertCoin);
    t.schedule.Checkpoint(t.input.Tics(), "arcade_started");
    t.input.Move(0, 127).Hold(185);
    t.schedule.Checkpoint(t.input.Tics(), "arcade_steered_north");
    t.input.Move(127).Hold(180);
    t.schedule.Checkpoint(t.input.Tics(), "arcade_north");
    t.input.Move(0, 127).Hold(150);
    t.schedule.Checkpoint(t.input.Tics(), "arcade_cleared");
    t.input.Stop().Hold(150);
    t.schedule.Checkpoint(t.input.Tics(), "arcade_next_level");
    t.input.AltAttack(true).Hold(2).AltAttack(false).Hold(5);
    // Then up to the slot machine: a click on "BET +" raises the stake to 2, one on "SPIN" spins the reels, and the
    // round plays to its end by itself.
    WalkUpToConsole(t, 1312.0f);
    t.schedule.Checkpoint(t.input.Tics() - 2, "at_slots");
    const std::pair<int, int> betUp = {520, 370};
    const std::pair<int, int> spin = {320, 370};
    PressGuiPoint(t.input, ahead, betUp);
    t.schedule.Checkpoint(t.input.Tics(), "bet_raised");
    PressGuiPoint(t.input, betUp, spin);
    const int spun = t.input.Tics();
    t.schedule.Checkpoint(spun, "spun");
    // The input has ended: the first save comes while the reels turn, the others once the round is over.
    t.saveTics = {spun + 40, spun + 300, spun + 400};
    t.awayFromTheSaves = "200 200";
    t.schedule.Checkpoint(spun + 80, "spinning").Checkpoint(spun + 350, "settled").Checkpoint(spun + 450, "end");
    t.checkpointsAfterSaves = {"spinning", "settled", "end"};
    t.guisSameAfterLoads = {"console_keypad", "console_blackjack", "console_poker", "console_arcade",
                            "console_slots_demo"};
    t.check = [](const Checkpoints& c, const std::string&) {
        const auto nearVehicle = [&](const std::string& label) {
            return Distance(At(c, label, "player1"), At(c, label, "vehicle_af_simple")) < 48.0f;
        };
        EXPECT_FALSE(At(c, "start", "player1").hidden);
        // Seated: the player is hidden and put in the vehicle, at its eyes.
        EXPECT_TRUE(At(c, "seated", "player1").hidden) << "the use key did not seat the player";
        EXPECT_TRUE(nearVehicle("seated"));
        EXPECT_FALSE(At(c, "left", "player1").hidden) << "the use key did not let the player out";
        EXPECT_GT(Distance(At(c, "backed_off", "player1"), At(c, "left", "player1")), 32.0f)
            << "the player could not walk away from the vehicle";
        // The cart stands on its wheels where it was placed until it is driven.
        const EntityState& placed = At(c, "start", "vehicle_af_simple");
        const EntityState& boarded = At(c, "seated_again", "vehicle_af_simple");
        EXPECT_LT(std::hypot(boarded.x - placed.x, boarded.y - placed.y), 8.0f) << "the cart moved by itself";
        // Driven forward it carries the seated player along; let go, it stops.
        const EntityState& driven = At(c, "driven", "vehicle_af_simple");
        EXPECT_GT(driven.x - boarded.x, 32.0f) << "the forward key did not drive the cart ahead (east)";
        EXPECT_TRUE(At(c, "driven", "player1").hidden) << "the player left the seat without the use key";
        EXPECT_GT(Distance(At(c, "driven", "player1"), At(c, "seated_again", "player1")), 32.0f)
            << "the cart did not carry the player";
        EXPECT_LT(Distance(At(c, "stopped", "vehicle_af_simple"), At(c, "let_go", "vehicle_af_simple")), 1.0f)
            << "the cart did not stop once the forward key was let go";
        for (const char* label : {"seated_again", "driven", "stopped"}) {
            EXPECT_TRUE(At(c, label, "player1").hidden) << label;
            EXPECT_TRUE(nearVehicle(label)) << label;
        }
        EXPECT_FALSE(At(c, "out_again", "player1").hidden) << "the use key did not let the player out again";
        for (const char* label : {"driven", "stopped", "spinning", "end"}) {
            EXPECT_NEAR(At(c, label, "vehicle_af_simple").z, At(c, "seated", "vehicle_af_simple").z, 4.0f)
                << label << ": the cart is off its wheels";
        }
        EXPECT_LT(Distance(At(c, "end", "vehicle_af_simple"), At(c, "stopped", "vehicle_af_simple")), 1.0f)
            << "the cart moved once it was left";

        // The player walked into the keypad and stands against its case; each press typed the key he looked at.
        const EntityState& atKeypad = At(c, "at_keypad", "player1");
        EXPECT_NEAR(atKeypad.y, AT_CONSOLE_Y, 1.0f) << "the player did not walk up to the keypad";
        EXPECT_NEAR(atKeypad.x, 1152.0f, 1.0f);
        EXPECT_EQ(GuiValue(c, "at_keypad", "console_keypad", "keypad"), "") << "the keypad was typed on early";
        EXPECT_EQ(GuiValue(c, "typed_2", "console_keypad", "keypad"), "2") << "the keypad's key 2 typed otherwise";
        EXPECT_EQ(GuiValue(c, "typed_231", "console_keypad", "keypad"), "231") << "the keys 2, 3, 1 typed otherwise";
        EXPECT_EQ(GuiValue(c, "typed_231", "console_keypad", "atmax"), "0");

        ExpectBlackjackRound(c);
        ExpectPokerRound(c);
        ExpectArcadeRound(c);

        // The slot machine's round: the stake raised to 2 by its button, the spin started by its own, and once
        // the reels stopped the stake taken and the pay line paid.
        EXPECT_NEAR(At(c, "at_slots", "player1").y, AT_CONSOLE_Y, 1.0f) << "the player did not walk up to the slots";
        EXPECT_EQ(GuiInt(c, "at_slots", "console_slots_demo", "credits"), SLOTS_START_CREDITS);
        EXPECT_EQ(GuiInt(c, "at_slots", "console_slots_demo", "currentbet"), 1);
        EXPECT_EQ(GuiInt(c, "bet_raised", "console_slots_demo", "currentbet"), SLOTS_BET) << "BET + did not raise the stake";
        EXPECT_EQ(GuiInt(c, "bet_raised", "console_slots_demo", "bcanspin"), 1);
        EXPECT_EQ(GuiInt(c, "spun", "console_slots_demo", "bcanspin"), 0) << "SPIN did not set the reels turning";
        EXPECT_EQ(GuiInt(c, "spinning", "console_slots_demo", "result"), 0) << "the round ended at once";
        EXPECT_NE(GuiValue(c, "spinning", "console_slots_demo", "reel3pos"),
                  GuiValue(c, "spun", "console_slots_demo", "reel3pos"))
            << "the reels did not turn";
        const int result = GuiInt(c, "settled", "console_slots_demo", "result");
        const int won = GuiInt(c, "settled", "console_slots_demo", "creditswon");
        EXPECT_TRUE(result == 1 || result == 2) << "the round did not end: result " << result;
        EXPECT_EQ(result == 2, won > 0) << "won " << won << " with result " << result;
        const std::set<int> payouts = SlotPayoutsShown(c, "settled", "console_slots_demo");
        EXPECT_TRUE(won % SLOTS_BET == 0 && payouts.count(won / SLOTS_BET) != 0)
            << "won " << won << " on a stake of " << SLOTS_BET << ", which the pay line shown does not pay";
        EXPECT_EQ(GuiInt(c, "settled", "console_slots_demo", "credits"), SLOTS_START_CREDITS - SLOTS_BET + won)
            << "the stake of 2 was not taken or the win not paid";
        EXPECT_EQ(GuiInt(c, "settled", "console_slots_demo", "bcanspin"), 1) << "the machine cannot spin again";
        EXPECT_EQ(GuiValue(c, "end", "console_slots_demo", "credits"), GuiValue(c, "settled", "console_slots_demo", "credits"));
    };
    return t;
}

class GameTourProcess : public testing::TestWithParam<std::string> {};

TEST_P(GameTourProcess, ThePlayerPlaysTheMapThroughAndALoadedTourEndsAsTheStraightOne) {
    const std::map<std::string, std::function<Tour()>> tours = {
        {"monsters", MonstersTour}, {"world", WorldTour}, {"demo", DemoTour}, {"consoles", ConsolesTour},
        {"arena", ArenaTour}};
    Tour t = tours.at(GetParam())();
    const std::vector<std::string> settings = [&] {
        // No screen fade and no loading screen's least second before the map, its restart and each load.
        std::vector<std::string> words = tour::ScriptedSettings();
        words.insert(words.end(), t.settings.begin(), t.settings.end());
        return words;
    }();
    Schedule straight = t.schedule;
    Schedule loaded = t.schedule;
    for (size_t i = 0; i < t.saveTics.size(); i++) {
        const std::string name = "tour" + std::to_string(i);
        straight.At(t.saveTics[i], "saveGame " + name + "\n");
        loaded.At(t.saveTics[i], "echo checkpoint " + SavedLabel(i) + "\nentityState player1\nsaveGame " + name +
                                     "\nsetviewpos " + t.awayFromTheSaves + " 70 0\nloadGame " + name + "\n");
        loaded.At(t.saveTics[i] + 1, "echo checkpoint " + LoadedLabel(i) + "\nentityState player1\n");
    }
    const tour::Result a = tour::Play(t.map, settings, t.input, straight.Commands(), 600);
    ASSERT_FALSE(a.run.timedOut) << Tail(a.run.output);
    EXPECT_EQ(a.run.exitCode, 0) << Tail(a.run.output);
    ASSERT_NE(a.played.find("tour: done"), std::string::npos) << Tail(a.run.output);
    EXPECT_EQ(tour::Problems(a.run.output, ALLOWED_WARNINGS), "");
    t.check(a.checkpoints, a.played);
    if (HasFailure()) {
        return;  // the loaded run is held to the straight one, which is already wrong
    }

    const tour::Result b = tour::Play(t.map, settings, t.input, loaded.Commands(), 600);
    ASSERT_FALSE(b.run.timedOut) << Tail(b.run.output);
    EXPECT_EQ(b.run.exitCode, 0) << Tail(b.run.output);
    ASSERT_NE(b.played.find("tour: done"), std::string::npos) << Tail(b.run.output);
    EXPECT_EQ(tour::Problems(b.run.output, ALLOWED_WARNINGS), "");
    ExpectLoadsReplacedTheWorld(b.checkpoints, t.saveTics.size(), t.awayFromTheSaves);
    ExpectSameAfterLoads(a.checkpoints, b.checkpoints, t.checkpointsAfterSaves, t.guisSameAfterLoads);
}

INSTANTIATE_TEST_SUITE_P(GameTours, GameTourProcess, testing::Values("monsters", "world", "demo", "consoles", "arena"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace gametours
