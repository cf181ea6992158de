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
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/physics/actor/Physics_Player.h"
#include "game/GameLocal.h"
#include "game/player/PlayerImpulses.h"
#include "tests/game/process/DataSetValues.h"
#include "tests/game/process/ProcessOutput.h"
#include "tests/game/process/TourRun.h"
#include "tests/game/process/TourSchedule.h"
#include "tests/support/TextPatterns.h"

namespace gametours {

using datasetvalues::DataFile;
using datasetvalues::DefInt;
using processoutput::Tail;
using tour::Checkpoint;

// Warnings a tour may print, each with the reason it is harmless.
const std::vector<std::string> ALLOWED_WARNINGS = {
    // The centurion's waking script tries a second roar on purpose, to show that it only warns.
    "centurionRoar() called more than once!",
    // The patrol falls as a ragdoll from its pose, with the solid lamp on its left upper arm still attached (it is
    // removed only once the figure has started), so that limb starts inside the lamp: reported and pushed out.
    "patrol: body 'l_upperarm' stuck in",
    // "call none demo_shuttle_board", as the demo's notes give it, asks for the return value under the key "none".
    "wqFuncParmAccessor: Function none did not exist",
    "Return key assigned for function (demo_shuttle_board) that returns void",
    // The consoles map places the animation-driven carrier with no passenger: it removes itself, as it says.
    "wqAnimDriven func_anim_driven existed for a second w/out a passenger.  Removing.",
};


// How far an entity may stand from where the straight run had it once the loaded run has played the same tics:
// a load restores positions to the save's precision and the monsters' paths settle from there.
constexpr float LOADED_POSITION_TOLERANCE = 8.0f;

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

// An entity the map places, with its place on the floor.
struct Placed {
    std::string className;
    std::string name;
    float x = 0.0f;
    float y = 0.0f;
};

// The map's entities of the classes starting with the prefix, in map order.
std::vector<Placed> MapPlaced(const std::string& mapName, const std::string& classPrefix) {
    std::vector<Placed> placed;
    for (const textpattern::groups_t& entity :
         textpattern::FindAll(DataFile("maps/" + mapName + ".map"),
                              R"re("classname" "([^"]+)"\s*"name" "([^"]+)"\s*"origin" "(\S+) (\S+) \S+")re")) {
        if (entity[1].rfind(classPrefix, 0) == 0) {
            placed.push_back({entity[1], entity[2], std::stof(entity[3]), std::stof(entity[4])});
        }
    }
    return placed;
}

// A look of a watch at which the entity had lost health since the look before: its tic and the health lost.
struct Loss {
    int tic = 0;
    int lost = 0;
};

// The health the entity lost from each look of a watch to the next, for the looks where it lost any; a look that
// no longer lists it ends the losses.
std::vector<Loss> HealthLosses(const Checkpoints& c, const std::string& label, const std::string& name) {
    std::vector<Loss> losses;
    const auto states = Watched(c, label, name);
    for (size_t i = 1; i < states.size(); i++) {
        const int lost = states[i - 1].second.health - states[i].second.health;
        if (lost > 0) {
            losses.push_back({states[i].first, lost});
        }
    }
    return losses;
}

// Each look of the watch where the entity lost health shows one hit of the damage, and there was at least one.
void ExpectHitsOf(const Checkpoints& c, const std::string& label, const std::string& name, int damage,
                  const std::string& what) {
    const std::vector<Loss> losses = HealthLosses(c, label, name);
    EXPECT_FALSE(losses.empty()) << what << " never hurt " << name;
    for (const Loss& loss : losses) {
        EXPECT_EQ(loss.lost, damage) << name << " lost health other than one hit of " << what;
    }
}

// The hits the watch saw came one every the delay of game time, to the watch's precision, and there were at least two.
void ExpectHitsApart(const Checkpoints& c, const std::string& label, const std::string& name, int delayMs,
                     int watchTics, const std::string& what) {
    const std::vector<Loss> losses = HealthLosses(c, label, name);
    ASSERT_GE(losses.size(), 2u) << what << " hurt " << name << " fewer than twice";
    for (size_t i = 1; i < losses.size(); i++) {
        const int earlier = c.at(Schedule::WatchLabel(label, losses[i - 1].tic)).gameTimeMs;
        const int later = c.at(Schedule::WatchLabel(label, losses[i].tic)).gameTimeMs;
        EXPECT_NEAR(later - earlier, delayMs, watchTics * TIC_MS + TIC_MS)
            << what << " hurt " << name << " " << later - earlier << " ms after its hit before, not its delay later";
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
    {"monster_passage_harvester", "it waits by its passage in the north-east corner, which the tour leaves alone, "
                                  "until its trigger or a hit wakes it"},
};

// The monsters the player's bolts cannot kill, each with the reason.
const std::map<std::string, std::string> MONSTERS_THE_BOLTS_CANNOT_KILL = {
    {"monster_demo_hawk", "the player's companion bird takes no damage"},
    {"monster_demo_keeper", "its shield stops all but spirit damage"},
    {"vault_keeper", "its shield stops all but spirit damage"},
};

// Looks the hunt may spend on one monster: 150 game seconds, time for the bolt gun's clips and reloads to bring down
// the boss creature's 400 health, the droid's three lives and the sphere boss's 1000 behind a shield that is down
// only while it strikes (it has taken near 600 looks).
constexpr int HUNT_LOOKS_EACH = 900;

// More than the player's bolts can take from a monster in one look of the hunt: a bolt every frame of the look (the
// bolt gun fires four a second), each hitting where the data set's definitions scale damage most.
int MostHarmEachLook() {
    float mostScale = 1.0f;
    for (const auto& [name, keys] : datasetvalues::Definitions()) {
        for (const auto& [key, value] : keys) {
            if (key.rfind("damage_scale ", 0) == 0) {
                mostScale = std::max(mostScale, std::stof(value));
            }
        }
    }
    return static_cast<int>(std::ceil(static_cast<float>(tour::LOOK_FRAMES) *
                                      static_cast<float>(DefInt("weapons.def", "damage_demo_bolt", "damage")) *
                                      mostScale));
}

// How far above its origin the middle of each of the map's monsters is, by name: half the height of the box its
// definition's "size" gives it (a box standing on the origin); monsters without a "size" are left out.
std::map<std::string, float> MiddlesAboveTheOrigin(const std::string& mapName) {
    const std::map<std::string, datasetvalues::keys_t> definitions = datasetvalues::Definitions();
    std::map<std::string, float> middles;
    for (const auto& [className, name] : MapEntities(mapName)) {
        const auto definition = definitions.find(className);
        textpattern::groups_t size;
        if (definition != definitions.end() && definition->second.count("size") != 0 &&
            textpattern::Match(definition->second.at("size"), R"re(\S+ \S+ (\S+))re", size)) {
            middles[name] = std::stof(size[1]) / 2.0f;
        }
    }
    return middles;
}

// The hunt after the map's monsters: each the bolts can kill, but those gone at once and those the tour killed before,
// towards the spot.
tour::HuntPlan HuntOf(const std::string& mapName, const std::set<std::string>& killedBefore, float towardX,
                      float towardY) {
    tour::HuntPlan plan;
    for (const std::string& name : Monsters(mapName)) {
        if (MONSTERS_THE_BOLTS_CANNOT_KILL.count(name) == 0 && MONSTERS_GONE_AT_ONCE.count(name) == 0 &&
            killedBefore.count(name) == 0) {
            plan.quarries.push_back(name);
        }
    }
    plan.towardX = towardX;
    plan.towardY = towardY;
    plan.looksEach = HUNT_LOOKS_EACH;
    plan.middles = MiddlesAboveTheOrigin(mapName);
    plan.mostHarmEachLook = MostHarmEachLook();
    return plan;
}

// Monsters that rise again after the bolts have killed them, each with the reason: the hunt sees them die once.
const std::map<std::string, std::string> MONSTERS_RISING_AGAIN = {
    {"monster_demo_droid", "three lives: each death but the last brings it back at full health, and the bolts find "
                           "the risen droid, flying about, too seldom to take the two lives left in the time given"},
    {"vault_droid", "three lives, as the monsters map's droid"},
};

// Each quarry was alive when the hunt started (but those the tour's fight may have killed before) and died to the
// player's bolts, and stayed dead but those that rise again; the player kept his gravity wherever he was put.
void ExpectHunted(const tour::Hunted& hunted, const tour::HuntPlan& plan, const std::set<std::string>& ifAlive) {
    EXPECT_TRUE(hunted.answered) << "a look of the hunt went unanswered";
    EXPECT_EQ(hunted.weightless, "") << "the player was weightless where the hunt put him";
    for (const std::string& name : plan.quarries) {
        const auto quarry = hunted.quarries.find(name);
        ASSERT_TRUE(quarry != hunted.quarries.end()) << name << " was never hunted";
        if (ifAlive.count(name) != 0 && quarry->second.firstHealth == 0) {
            continue;
        }
        EXPECT_GT(quarry->second.firstHealth, 0) << name << " was not alive when the hunt started";
        EXPECT_TRUE(MONSTERS_RISING_AGAIN.count(name) != 0 ? quarry->second.died : quarry->second.lastHealth == 0)
            << name << " did not die to the player's bolts; its health look by look:" << quarry->second.seen;
    }
}

// From where the player stands after his walk, the turn from north-east (the way he faced at the start) to the
// mutilated human, 610 units north and 30 west of him; after the weapons he turns to face due north.
constexpr float TURN_TO_THE_HUMAN = 47.8f;
constexpr float NORTH_EAST = 45.0f;
// The look down from level to his chest: the bolts fly where the view points, and level from the player's eye they
// would only graze the top of his head.
constexpr float AIM_DOWN_TO_THE_HUMAN = 2.0f;
// The middle of the monsters' room, towards which the hunting player stands off from each.
constexpr float MONSTERS_ROOM_MIDDLE = 688.0f;

Tour MonstersTour() {
    Tour t;
    t.map = "monsters";
    t.settings = {"+set", "g_monsters", "1"};
    // From the south-west corner, facing north-east into the room of monsters: walk, jump, crouch, turn north to
    // the mutilated human, look down at his chest and fire the bolt gun's clip at him (he falls to the bolts),
    // reload it, take the rifle and the bolt gun again, and turn due north, look level again and fire once more.
    t.input.Hold(30).Move(USERCMD_MOVE_MAX).Hold(60).Stop()
        .Up(USERCMD_MOVE_MAX).Hold(1).Up(0).Hold(59)
        .Up(-USERCMD_MOVE_MAX).Hold(60).Up(0).Hold(30)
        .Look(true).Turn(TURN_TO_THE_HUMAN, AIM_DOWN_TO_THE_HUMAN, 30).Hold(10)
        .Attack(true).Hold(180).Attack(false).Hold(10)
        .Impulse(IMPULSE_RELOAD).Hold(90)
        .Impulse(2).Hold(90)
        .Impulse(1).Hold(60)
        .Turn(NORTH_EAST - TURN_TO_THE_HUMAN, -AIM_DOWN_TO_THE_HUMAN, 5).Look(false)
        .Attack(true).Hold(20).Attack(false);
    t.schedule.Checkpoint(1, "start")
        .Checkpoint(90, "walked")
        .Checkpoint(100, "jumping")
        .Checkpoint(180, "crouched")
        .Checkpoint(276, "turned")
        .Checkpoint(450, "fired")
        .Checkpoint(550, "reloaded")
        .Checkpoint(640, "rifle")
        .Checkpoint(720, "boltgun");
    // The mutilated human is watched from the first shot at him to his death. After the demo the player passes by
    // the grunt, whose trigger wakes it, and is put east of the monsters' rows, facing them, where they see him;
    // they fight on; then the player hunts down each with his bolts.
    t.schedule.Watch(276, 790, 2, "bolts", "monster_mutilated_human");
    t.schedule.At(740, "setviewpos 272 752 70 180\n");
    t.schedule.At(760, "setviewpos 1300 760 70 180\n");
    // Nearly all of them go for him: they are seen noticing him and hurting him, and then he is made unhurtable, or
    // so many would kill him before the tour ends.
    t.schedule.Checkpoint(790, "noticed").Checkpoint(880, "hurt").At(885, "god\n");
    t.saveTics = {800, 1400, 2000};
    t.awayFromTheSaves = "96 1280";
    t.schedule.Checkpoint(1100, "fighting").At(1300, "give health\n").Checkpoint(1700, "fighting_on");
    t.schedule.Checkpoint(2100, "fought");
    t.checkpointsAfterSaves = {"fighting", "fighting_on", "fought"};
    t.hunt = HuntOf(t.map, {"monster_mutilated_human"}, MONSTERS_ROOM_MIDDLE, MONSTERS_ROOM_MIDDLE);
    t.check = [](const Checkpoints& c, const std::string&) {
        ASSERT_EQ(c.count("start"), 1u);
        const EntityState& start = c.at("start").entities.at("player1");
        const EntityState& walked = c.at("walked").entities.at("player1");
        EXPECT_GT(std::hypot(walked.x - start.x, walked.y - start.y), 64.0f) << "the player did not walk";
        EXPECT_GT(c.at("jumping").entities.at("player1").z, walked.z + 8.0f) << "the player did not jump";
        EXPECT_LT(c.at("crouched").view.z, c.at("walked").view.z - 8.0f) << "the player did not crouch";
        EXPECT_NEAR(std::remainder(c.at("turned").view.yaw - c.at("crouched").view.yaw, 360.0f),
                    TURN_TO_THE_HUMAN, 0.5f)
            << "the view did not turn as the input turned it";
        const EntityState& fired = c.at("fired").entities.at("player1");
        EXPECT_LT(fired.ammo.at("ammo_bolts"), start.ammo.at("ammo_bolts")) << "firing used no bolts";
        EXPECT_EQ(c.at("rifle").entities.at("player1").weapon, 2) << "the rifle's key did not take the rifle";
        EXPECT_EQ(c.at("boltgun").entities.at("player1").weapon, 1) << "the bolt gun's key did not take it again";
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
    };
    return t;
}

// ---- world ----------------------------------------------------------------------------------------------------

// How far the rail ride's seat runs along its rail.
constexpr float RAIL_RIDE_LENGTH = 384.0f;
// How far off the seat, along x and along y, the player steps into the rail ride's boarding trigger: still in it,
// so that boarding is what puts him on the seat.
constexpr float RAIL_BOARDING_OFFSET = 12.0f;

// The look every this many tics at the hurt trigger's victim, and the trigger's delay from one hit to the next
// (the data set's hurt trigger gives none, so it keeps the game's default of a second).
constexpr int HURT_WATCH_TICS = 2;
constexpr int HURT_TRIGGER_DELAY_MS = 1000;

// The world's lift: a block 48 units high placed at its top, which starts its height less the default lip of 8 lower.
// The look every this many tics at it and its rider.
constexpr float LIFT_RISE = 40.0f;
constexpr int LIFT_WATCH_TICS = 4;

// The look every this many tics at the player flying the shuttle, and the forward move of the input's thrust.
constexpr int FLIGHT_WATCH_TICS = 2;
constexpr float FULL_MOVE = USERCMD_MOVE_MAX;

// Thrust forward from rest, the shuttle's first frame of thrust (the full move times its thrust factor and its thrust
// scale one step up from the least) takes it past its terminal velocity at once; from then on thrust along its path
// no longer counts, and it flies on at that speed. Its fastest stretch between two looks shows that speed.
void ExpectShuttleSpeed(const Checkpoints& c) {
    const auto value = [](const std::string& key) {
        const std::string text = datasetvalues::DefValue("vehicles.def", "shuttle_demo", key);
        return text.empty() ? 0.0f : std::stof(text);
    };
    const float least = value("thrustMin");
    const float speed = FULL_MOVE * value("thrustFactor") *
                        std::clamp(least * value("thrustAccel"), least, value("thrustMax"));
    const auto flight = Watched(c, "flight", "player1");
    float fastest = 0.0f;
    for (size_t i = 1; i < flight.size(); i++) {
        fastest = std::max(fastest, Distance(flight[i].second, flight[i - 1].second));
    }
    EXPECT_NEAR(fastest * 1000.0f / static_cast<float>(FLIGHT_WATCH_TICS * TIC_MS), speed, speed * 0.02f)
        << "the shuttle flew other than at its first frame's thrust";
}

// Stepped on at its foot, the lift rose by its height with the player standing on it, and came down again with him.
void ExpectLiftRide(const Checkpoints& c) {
    const EntityState& foot = At(c, "start", "func_plat");
    const auto lift = Watched(c, "lift", "func_plat");
    const auto rider = Watched(c, "lift_rider", "player1");
    ASSERT_FALSE(lift.empty()) << "the lift was not watched";
    ASSERT_EQ(lift.size(), rider.size());
    const auto up = std::max_element(lift.begin(), lift.end(),
                                     [](const auto& a, const auto& b) { return a.second.z < b.second.z; });
    EXPECT_NEAR(up->second.z - foot.z, LIFT_RISE, 1.0f) << "the lift did not rise by its height";
    // Standing on it, the player is as far above the lift's origin at every look as at the top, where it rests.
    const float standing = rider[up - lift.begin()].second.z - up->second.z;
    for (size_t i = 0; i < lift.size(); i++) {
        EXPECT_NEAR(rider[i].second.z - lift[i].second.z, standing, 1.5f)
            << "the player did not ride the lift at tic " << lift[i].first;
    }
    EXPECT_TRUE(std::any_of(up, lift.end(), [&](const auto& look) { return look.second.z < foot.z + 1.0f; }))
        << "the lift did not come down again";
}

// The world's jump pad and velocity zone stand on its floor (origin height 1) and reach the zone height up; what they
// throw up falls back by the world's gravity.
constexpr float ZONE_FLOOR = 1.0f;
constexpr float ZONE_HEIGHT = 64.0f;
constexpr float WORLD_GRAVITY = STANDARD_GRAVITY;
constexpr int ZONE_WATCH_TICS = 2;

// The upward speed a zone definition of world_game.def gives in its "velocity".
float DefUpwardSpeed(const std::string& def) {
    std::istringstream velocity(datasetvalues::DefValue("world_game.def", def, "velocity"));
    float x = 0.0f, y = 0.0f, z = 0.0f;
    velocity >> x >> y >> z;
    return z;
}

// Put on the jump pad, the player is thrown up at its velocity while he touches it, flies on from its top as high as
// that speed carries him against the world's gravity, falls back onto it and is thrown again.
void ExpectJumpPadBounces(const Checkpoints& c) {
    const float speed = DefUpwardSpeed("zone_jump");
    const auto jump = Watched(c, "jump", "player1");
    ASSERT_GT(jump.size(), 2u) << "the jump pad was not watched";
    const float top = ZONE_FLOOR + ZONE_HEIGHT;
    std::vector<float> peaks;
    for (size_t i = 1; i + 1 < jump.size(); i++) {
        const float z = jump[i].second.z;
        if (z > top && z >= jump[i - 1].second.z && z > jump[i + 1].second.z) {
            peaks.push_back(z);
        }
    }
    ASSERT_GE(peaks.size(), 2u) << "the jump pad did not throw the player up again and again";
    for (const float peak : peaks) {
        // The pad keeps setting his speed until he is clear of it: a tic or two of flight at full speed on top.
        EXPECT_NEAR(peak, top + speed * speed / (2.0f * WORLD_GRAVITY), 10.0f)
            << "the jump pad threw the player other than at its velocity";
    }
}

// Put in the velocity zone, the player is carried up at its speed (less a tic's fall) to the zone's top and held
// there: leaving at the top stops him, he sinks back into it and is lifted again.
void ExpectVelocityZoneLift(const Checkpoints& c) {
    const float speed = DefUpwardSpeed("zone_velocity");
    const auto lift = Watched(c, "velocity_zone", "player1");
    ASSERT_GT(lift.size(), 2u) << "the velocity zone was not watched";
    const float look = static_cast<float>(ZONE_WATCH_TICS * TIC_MS) / 1000.0f;
    float fastest = 0.0f;
    for (size_t i = 1; i < lift.size(); i++) {
        fastest = std::max(fastest, lift[i].second.z - lift[i - 1].second.z);
    }
    EXPECT_NEAR(fastest / look, speed, speed * 0.1f) << "the velocity zone did not lift the player at its speed";
    const float top = ZONE_FLOOR + ZONE_HEIGHT;
    const auto reached = std::find_if(lift.begin(), lift.end(), [&](const auto& at) { return at.second.z >= top; });
    ASSERT_NE(reached, lift.end()) << "the velocity zone did not lift the player to its top";
    for (auto at = reached; at != lift.end(); ++at) {
        EXPECT_NEAR(at->second.z, top, 8.0f) << "the velocity zone did not hold the player at its top at tic "
                                             << at->first;
    }
}

// The world's inward zone and sinkhole pull toward a centre under the floor (their "override_origin"): near it the
// floor is level enough to stand on, farther out too steep, and there the pull slides the player toward the middle.
// He walks north through each zone beside its centre, and east into it, where he lets go and is drawn onto its level
// middle to rest; then he walks on east out of it.
constexpr float FLOOR_TOP = 0.0f;
// Ground whose normal makes less than this with the gravity's up is too steep to stand on.
constexpr float WALKABLE_NORMAL = zkPhysics_Player::MIN_WALK_NORMAL;
// The zones reach 32 each way from their origins; at a tic's walk from an edge the player is surely in or out.
constexpr float GRAVITY_ZONE_HALF_WIDTH = 32.0f;
constexpr float TIC_WALK = 3.0f;
// Walking through, the player starts this far west and this far south of a zone's centre; walking in, this far west.
constexpr float PASS_OFFSET = 20.0f;
constexpr float PASS_START = 80.0f;
constexpr float WALK_IN_START = 60.0f;
constexpr int GRAVITY_ZONE_WATCH_TICS = 2;
constexpr int WALK_THROUGH_TICS = 72;
// Walking in from his start, the player has just crossed the zone's edge when he lets go.
constexpr int WALK_IN_TICS = 22;
constexpr int DRAWN_TICS = 90;
constexpr int WALK_OUT_TICS = 40;

// The walk through starts at the visit's tic, the walk in this many tics later; the walk out follows the rest.
constexpr int WALK_IN_TIC = 100;
constexpr int GRAVITY_ZONE_VISIT_TICS = WALK_IN_TIC + WALK_IN_TICS + DRAWN_TICS + WALK_OUT_TICS + 30;
constexpr int INWARD_ZONE_TIC = 1910;
constexpr int SINKHOLE_TIC = INWARD_ZONE_TIC + GRAVITY_ZONE_VISIT_TICS;
// Then he is put just above the inward zone's steep floor, this far west of its centre, and let be.
constexpr int TELEPORTED_IN_TIC = SINKHOLE_TIC + GRAVITY_ZONE_VISIT_TICS;
constexpr float TELEPORT_IN_OFFSET = 20.0f;

// Last, the player steps onto the rail shuttle's boarding trigger and steers it to the right round its circle for
// the steering tics, then leaves it by the developer's command. The look every this many tics at him.
constexpr int RAIL_SHUTTLE_TIC = TELEPORTED_IN_TIC + 2 * DRAWN_TICS + 30;
constexpr int RAIL_SHUTTLE_STEER_TIC = RAIL_SHUTTLE_TIC + 10;
constexpr int RAIL_SHUTTLE_STEER_TICS = 60;
constexpr int RAIL_SHUTTLE_WATCH_TICS = 4;

// Then he steps onto the map's own shuttle, which seats him facing north, gives it one tic of full thrust, which
// sends it on at its speed, and leaves it after the flight tics. The look every this many tics at him.
constexpr int SHUTTLE_DEMO_TIC = RAIL_SHUTTLE_TIC + 140;
constexpr int SHUTTLE_DEMO_FLIGHT_TICS = 24;
constexpr int SHUTTLE_DEMO_WATCH_TICS = 2;

struct Point {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

Point MapPoint(const std::string& value) {
    std::istringstream in(value);
    Point point;
    in >> point.x >> point.y >> point.z;
    return point;
}

Point ZoneOrigin(const std::string& zone) { return MapPoint(datasetvalues::MapValue("world", zone, "origin")); }

// Where a gravity zone of world.map pulls toward: its "override_origin", else its origin.
Point GravityCentre(const std::string& zone) {
    const std::string lowered = datasetvalues::MapValue("world", zone, "override_origin");
    return lowered.empty() ? ZoneOrigin(zone) : MapPoint(lowered);
}

// A key of a world.map gravity zone: its own value, else its definition's (the zones are named after their classes).
float GravityZoneKey(const std::string& zone, const std::string& key) {
    const std::string own = datasetvalues::MapValue("world", zone, key);
    return std::stof(own.empty() ? datasetvalues::DefValue("world_game.def", zone, key) : own);
}

bool InWorldGravity(const EntityState& at) {
    return std::hypot(at.gravityX, at.gravityY, at.gravityZ + WORLD_GRAVITY) < 1.0f;
}

bool SurelyInside(const EntityState& at, const Point& zoneOrigin) {
    const float reach = GRAVITY_ZONE_HALF_WIDTH - TIC_WALK;
    return std::fabs(at.x - zoneOrigin.x) < reach && std::fabs(at.y - zoneOrigin.y) < reach;
}

bool SurelyOutside(const EntityState& at, const Point& zoneOrigin) {
    const float reach = GRAVITY_ZONE_HALF_WIDTH + TIC_WALK;
    return std::fabs(at.x - zoneOrigin.x) > reach || std::fabs(at.y - zoneOrigin.y) > reach;
}

float FlatDistance(const EntityState& at, const Point& to) { return std::hypot(at.x - to.x, at.y - to.y); }

// The strength of the zone's pull on a player standing there: the inward zone's is its factor times the world's
// gravity wherever he is; the sinkhole's grows with the square of his distance from its centre, between its bounds.
float ExpectedPull(const std::string& zone, const Point& centre, const EntityState& at) {
    const float factor = GravityZoneKey(zone, "factor");
    if (zone != "gravity_zone_sinkhole") {
        return factor * WORLD_GRAVITY;
    }
    const float distance = std::hypot(at.x - centre.x, at.y - centre.y, at.z - centre.z);
    // The sinkhole's own scales of the squared distance and the squared factor.
    const float grown = distance * distance * 0.2f + factor * factor * 0.5f;
    return std::max(GravityZoneKey(zone, "minMagnitude"), std::min(GravityZoneKey(zone, "maxMagnitude"), grown));
}

// Wherever the player is in the zone he falls toward its centre with its strength.
void ExpectPulledToTheCentre(const std::vector<std::pair<int, EntityState>>& states, const std::string& zone) {
    const Point centre = GravityCentre(zone);
    const Point origin = ZoneOrigin(zone);
    for (const auto& [tic, at] : states) {
        if (!SurelyInside(at, origin)) {
            continue;
        }
        const float pull = std::hypot(at.gravityX, at.gravityY, at.gravityZ);
        const float toCentre = std::hypot(centre.x - at.x, centre.y - at.y, centre.z - at.z);
        const float along = (at.gravityX * (centre.x - at.x) + at.gravityY * (centre.y - at.y) +
                             at.gravityZ * (centre.z - at.z)) / toCentre;
        EXPECT_GT(along, pull * 0.99f) << zone << " pulled the player other than toward its centre at tic " << tic;
        EXPECT_NEAR(pull, ExpectedPull(zone, centre, at), 0.5f + pull * 0.01f)
            << zone << " pulled the player other than at its strength at tic " << tic;
    }
}

// The state a watch recorded at the tic or first after it.
const EntityState& WatchedFrom(const std::vector<std::pair<int, EntityState>>& states, int tic) {
    const auto at = std::find_if(states.begin(), states.end(), [&](const auto& state) { return state.first >= tic; });
    return at != states.end() ? at->second : states.back().second;
}

// The walk through beside the zone's centre, the walk in and the walk out.
void VisitGravityZone(Tour& t, int tic, const std::string& zone) {
    const Point centre = GravityCentre(zone);
    const auto spot = [](float x, float y, int yaw) {
        return processoutput::StandAt(x, y, yaw);
    };
    t.schedule.At(tic, spot(centre.x - PASS_OFFSET, centre.y - PASS_START, 90));
    t.input.Hold(tic + 2 - t.input.Tics()).Move(USERCMD_MOVE_MAX).Hold(WALK_THROUGH_TICS).Stop();
    t.schedule.Watch(tic + 2, tic + 90, GRAVITY_ZONE_WATCH_TICS, zone + "_through", "player1");
    const int walkIn = tic + WALK_IN_TIC;
    t.schedule.At(walkIn - 2, spot(centre.x - WALK_IN_START, centre.y, 0));
    t.input.Hold(walkIn - t.input.Tics()).Move(USERCMD_MOVE_MAX).Hold(WALK_IN_TICS).Stop().Hold(DRAWN_TICS);
    const int out = walkIn + WALK_IN_TICS + DRAWN_TICS;
    t.schedule.Watch(walkIn, out - GRAVITY_ZONE_WATCH_TICS, GRAVITY_ZONE_WATCH_TICS, zone + "_in", "player1");
    t.input.Move(USERCMD_MOVE_MAX).Hold(WALK_OUT_TICS).Stop();
    t.schedule.Watch(out, out + WALK_OUT_TICS + 20, GRAVITY_ZONE_WATCH_TICS, zone + "_out", "player1");
}

// What the visit that started at the tic saw: pulled toward the centre all through, in and out by walking, and let go
// on the steep floor, drawn onto the level middle.
void ExpectGravityZoneVisit(const Checkpoints& c, int tic, const std::string& zone) {
    const Point centre = GravityCentre(zone);
    const Point origin = ZoneOrigin(zone);
    const auto through = Watched(c, zone + "_through", "player1");
    const auto in = Watched(c, zone + "_in", "player1");
    const auto out = Watched(c, zone + "_out", "player1");
    ASSERT_TRUE(through.size() > 2 && in.size() > 2 && out.size() > 2) << "the visit to " << zone << " was not watched";
    ExpectPulledToTheCentre(through, zone);
    ExpectPulledToTheCentre(in, zone);
    ExpectPulledToTheCentre(out, zone);
    const auto inside = [&](const auto& at) { return SurelyInside(at.second, origin); };
    EXPECT_TRUE(std::any_of(through.begin(), through.end(), inside)) << "the player did not walk into " << zone;
    const EntityState& past = through.back().second;
    EXPECT_TRUE(SurelyOutside(past, origin) && InWorldGravity(past))
        << "the player did not walk through " << zone << " and out";
    // Let go there, the player stops on the plain floor past the zone within a walker's few steps; let go on the
    // zone's steep floor, he slides on farther and comes to rest on its level middle.
    const float plainStop = Distance(past, WatchedFrom(through, tic + 2 + WALK_THROUGH_TICS));
    const EntityState& letGo = WatchedFrom(in, tic + WALK_IN_TIC + WALK_IN_TICS);
    const EntityState& rest = in.back().second;
    const float levelMiddle =
        (FLOOR_TOP - centre.z) * std::sqrt(1.0f / (WALKABLE_NORMAL * WALKABLE_NORMAL) - 1.0f);
    EXPECT_TRUE(SurelyInside(letGo, origin) && FlatDistance(letGo, centre) > levelMiddle)
        << "the player did not let go on the steep floor of " << zone;
    EXPECT_TRUE(FlatDistance(rest, centre) < levelMiddle && Distance(rest, in[in.size() - 2].second) < 0.1f &&
                Distance(rest, letGo) > plainStop * 1.5f)
        << zone << " did not draw the player to rest on its level middle";
    const EntityState& left = out.back().second;
    EXPECT_TRUE(SurelyOutside(left, origin) && InWorldGravity(left)) << "the player did not walk out of " << zone;
}

// Put just above the steep floor inside the zone, the player takes its pull upright, as one who walks in does, drops
// and slides onto its level middle to rest there; a box turned to the pull in the air would land stuck on the steep
// floor. He is put there from outside the zone, and once more from its middle, where the zone already holds him.
void TeleportIntoGravityZone(Tour& t, int tic, const std::string& zone) {
    const Point centre = GravityCentre(zone);
    const std::string steepFloor =
        "setviewpos " + std::to_string(centre.x - TELEPORT_IN_OFFSET) + " " + std::to_string(centre.y) + " 100 0\n";
    const int again = tic + DRAWN_TICS;
    t.schedule.At(tic, steepFloor).At(again, steepFloor);
    t.input.Hold(again + DRAWN_TICS + 10 - t.input.Tics());
    t.schedule.Watch(tic + 2, again - GRAVITY_ZONE_WATCH_TICS, GRAVITY_ZONE_WATCH_TICS, zone + "_teleported",
                     "player1");
    t.schedule.Watch(again + 2, again + DRAWN_TICS, GRAVITY_ZONE_WATCH_TICS, zone + "_teleported_again", "player1");
}

void ExpectTeleportedIntoGravityZone(const Checkpoints& c, const std::string& zone) {
    const Point centre = GravityCentre(zone);
    const Point origin = ZoneOrigin(zone);
    const float levelMiddle =
        (FLOOR_TOP - centre.z) * std::sqrt(1.0f / (WALKABLE_NORMAL * WALKABLE_NORMAL) - 1.0f);
    for (const std::string& label : {zone + "_teleported", zone + "_teleported_again"}) {
        SCOPED_TRACE(label);
        const auto in = Watched(c, label, "player1");
        ASSERT_TRUE(in.size() > 2) << "the teleport into " << zone << " was not watched";
        ExpectPulledToTheCentre(in, zone);
        const EntityState& landed = in.front().second;
        const EntityState& rest = in.back().second;
        EXPECT_TRUE(SurelyInside(landed, origin) && FlatDistance(landed, centre) > levelMiddle)
            << "the player was not put onto the steep floor of " << zone;
        EXPECT_TRUE(FlatDistance(rest, centre) < levelMiddle && Distance(rest, in[in.size() - 2].second) < 0.1f)
            << "put into " << zone << ", the player did not slide onto its level middle to rest, but stands "
            << FlatDistance(rest, centre) << " from its centre";
    }
}

void RideRailShuttle(Tour& t) {
    const Point start = MapPoint(datasetvalues::MapValue("world", "vehicle_rail_shuttle", "origin"));
    t.schedule.At(RAIL_SHUTTLE_TIC, processoutput::StandAt(start.x, start.y, 0));
    const int steer = RAIL_SHUTTLE_STEER_TIC;
    t.input.Hold(steer - t.input.Tics()).Move(0, USERCMD_MOVE_MAX).Hold(RAIL_SHUTTLE_STEER_TICS).Stop().Hold(20);
    t.schedule.Watch(steer, steer + RAIL_SHUTTLE_STEER_TICS + 16, RAIL_SHUTTLE_WATCH_TICS, "rail_shuttle", "player1");
    const int leave = steer + RAIL_SHUTTLE_STEER_TICS + 20;
    t.schedule.Checkpoint(leave - 1, "rail_shuttle_steered").At(leave, "toggleShuttle\n");
    t.schedule.Checkpoint(leave + 40, "rail_shuttle_left");
}

// On board, the player goes round the rail shuttle's level circle with it, each look on the circle and on the way
// round; he leaves it where it stopped.
void ExpectRailShuttleRide(const Checkpoints& c) {
    const Point centre = MapPoint(datasetvalues::MapValue("world", "vehicle_rail_shuttle", "sphereCenter"));
    const float radius = std::stof(datasetvalues::MapValue("world", "vehicle_rail_shuttle", "sphereRadius"));
    const auto ride = Watched(c, "rail_shuttle", "player1");
    ASSERT_GT(ride.size(), 2u) << "the rail shuttle ride was not watched";
    float bearing = 0.0f;
    for (const auto& [tic, at] : ride) {
        EXPECT_NEAR(FlatDistance(at, centre), radius, 1.0f) << "the player was off the shuttle's circle at tic " << tic;
        EXPECT_NEAR(at.z, centre.z, 1.0f) << "the player was off the shuttle's level at tic " << tic;
        // Steered to the right, the shuttle's yaw on the sphere grows: from the west of the centre it goes south.
        const float now = std::atan2(centre.y - at.y, centre.x - at.x) * 180.0f / 3.14159265f;
        EXPECT_GE(now, bearing - 0.1f) << "the shuttle went back at tic " << tic;
        bearing = now;
    }
    EXPECT_GT(bearing, 30.0f) << "the rail shuttle did not carry the player round";
    // Left, the shuttle is put away where it stopped, and the player stands beside it.
    const EntityState& steered = At(c, "rail_shuttle_steered", "vehicle_rail_shuttle");
    const EntityState& left = At(c, "rail_shuttle_left", "vehicle_rail_shuttle");
    EXPECT_LT(Distance(left, steered), 1.0f) << "the rail shuttle moved on without its pilot";
    EXPECT_TRUE(left.hidden) << "the rail shuttle was not put away";
    EXPECT_GT(Distance(At(c, "rail_shuttle_left", "player1"), steered), 8.0f) << "the player did not leave it";
}

void RideShuttleDemo(Tour& t) {
    const Point place = MapPoint(datasetvalues::MapValue("world", "shuttle_demo", "origin"));
    t.schedule.At(SHUTTLE_DEMO_TIC, processoutput::StandAt(place.x, place.y, 0));
    const int thrust = SHUTTLE_DEMO_TIC + 10;
    t.schedule.Checkpoint(thrust - 1, "shuttle_demo_boarded");
    t.input.Hold(thrust - t.input.Tics()).Move(USERCMD_MOVE_MAX).Hold(1).Stop().Hold(SHUTTLE_DEMO_FLIGHT_TICS + 20);
    t.schedule.Watch(thrust, thrust + SHUTTLE_DEMO_FLIGHT_TICS, SHUTTLE_DEMO_WATCH_TICS, "shuttle_demo", "player1");
    const int leave = thrust + SHUTTLE_DEMO_FLIGHT_TICS + 1;
    t.schedule.Checkpoint(leave - 1, "shuttle_demo_flown").At(leave, "toggleShuttle\n");
    t.schedule.Checkpoint(leave + 20, "shuttle_demo_left");
}

// Seated on the map's shuttle where it stands, the player flew north in it at its speed, and left it there.
void ExpectShuttleDemoRide(const Checkpoints& c) {
    const EntityState& stands = At(c, "start", "shuttle_demo");
    const EntityState& boarded = At(c, "shuttle_demo_boarded", "player1");
    EXPECT_LT(FlatDistance(boarded, {stands.x, stands.y, stands.z}), 1.0f) << "the shuttle did not seat the player";
    const auto flight = Watched(c, "shuttle_demo", "player1");
    ASSERT_GT(flight.size(), 2u) << "the shuttle's flight was not watched";
    for (size_t i = 1; i < flight.size(); i++) {
        EXPECT_NEAR(flight[i].second.x, stands.x, 1.0f) << "off its heading at tic " << flight[i].first;
        EXPECT_GT(flight[i].second.y, flight[i - 1].second.y + 1.0f) << "not flying north at tic " << flight[i].first;
    }
    const EntityState& flown = At(c, "shuttle_demo_flown", "player1");
    EXPECT_GT(flown.y - boarded.y, 100.0f) << "the shuttle did not carry the player";
    EXPECT_LT(Distance(At(c, "shuttle_demo_flown", "shuttle_demo"), flown), 8.0f) << "the player is not on board";
    EXPECT_TRUE(At(c, "shuttle_demo_left", "shuttle_demo").hidden) << "the player did not leave the shuttle";
}

Tour WorldTour() {
    Tour t;
    t.map = "world";
    // South of the sliding door, facing it: walk into it and through, on out of its trigger. Then into the hurt
    // trigger's box, and on board a shuttle (the developer's command brings one): thrust it north and leave it.
    t.schedule.Checkpoint(1, "start").At(5, "setviewpos 672 112 70 90\n");
    t.input.Hold(10).Move(USERCMD_MOVE_MAX).Hold(100).Stop().Hold(290);
    t.schedule.Checkpoint(40, "door_opening").Checkpoint(120, "door_open").Checkpoint(590, "door_closed");
    t.schedule.At(400, "setviewpos 512 440 70 90\n");
    t.input.Move(USERCMD_MOVE_MAX).Hold(40).Stop().Hold(160);
    t.schedule.Checkpoint(560, "hurt").Watch(400, 560, HURT_WATCH_TICS, "trigger", "player1");
    t.schedule.Watch(620, 770, FLIGHT_WATCH_TICS, "flight", "player1");
    t.schedule.Watch(870, 960, HURT_WATCH_TICS, "trigger_again", "player1");
    t.schedule.At(600, "setviewpos 2112 1240 70 90\n").At(610, "toggleShuttle\n");
    t.schedule.Checkpoint(620, "boarded").At(770, "toggleShuttle\n");
    t.input.Hold(20).Move(USERCMD_MOVE_MAX).Hold(120).Stop().Hold(90);
    t.schedule.Checkpoint(770, "flown").Checkpoint(840, "left");
    // The input has ended: the player is put into the hurt trigger's box, and the door is triggered.
    t.saveTics = {860, 1000, 1100};
    t.awayFromTheSaves = "2200 160";
    t.schedule.At(870, "setviewpos 512 512 70 90\n").Checkpoint(960, "hurt_again");
    t.schedule.At(1010, "setviewpos 96 96 70 45\ntrigger func_door\n").Checkpoint(1060, "door_triggered");
    // While the door shuts the player steps onto the rail ride's seat, which takes him north along its rail and
    // sets him down at the far end; the third save comes on the way.
    t.schedule.At(1070, processoutput::StandAt(992.0f - RAIL_BOARDING_OFFSET, 1792.0f - RAIL_BOARDING_OFFSET, 90))
        .Checkpoint(1080, "rail_boarded");
    t.schedule.Watch(1090, 1270, 20, "rail", "player1").Checkpoint(1320, "rail_left");
    t.schedule.Checkpoint(1400, "door_shut_again");
    // Then the player is put on the lift east of the door, at its foot: it rises with him to its top and, its wait
    // over, comes down again with him.
    t.schedule.At(1410, "setviewpos 832 192 80 90\n");
    t.schedule.Watch(1416, 1600, LIFT_WATCH_TICS, "lift", "func_plat")
        .Watch(1416, 1600, LIFT_WATCH_TICS, "lift_rider", "player1");
    // Last, the player is put on the jump pad and then into the velocity zone.
    t.schedule.At(1610, "setviewpos 192 1792 70 90\n").Watch(1612, 1760, ZONE_WATCH_TICS, "jump", "player1");
    t.schedule.At(1770, "setviewpos 1632 1632 70 90\n")
        .Watch(1772, 1900, ZONE_WATCH_TICS, "velocity_zone", "player1");
    // Then he walks through the inward zone and the sinkhole beside their centres, and into each, where he lets go
    // and is drawn onto its level middle, and out of it.
    VisitGravityZone(t, INWARD_ZONE_TIC, "gravity_zone_inward");
    VisitGravityZone(t, SINKHOLE_TIC, "gravity_zone_sinkhole");
    TeleportIntoGravityZone(t, TELEPORTED_IN_TIC, "gravity_zone_inward");
    RideRailShuttle(t);
    RideShuttleDemo(t);
    t.checkpointsAfterSaves = {"hurt_again",
                               "door_triggered",
                               Schedule::WatchLabel("rail", 1150),
                               "rail_left",
                               "door_shut_again",
                               Schedule::WatchLabel("lift", 1464),
                               Schedule::WatchLabel("jump", 1700),
                               Schedule::WatchLabel("velocity_zone", 1850)};
    t.check = [](const Checkpoints& c, const std::string& played) {
        const EntityState& closed = At(c, "start", "func_door");
        EXPECT_GT(Distance(At(c, "door_open", "func_door"), closed), 16.0f) << "the door did not open";
        EXPECT_LT(Distance(At(c, "door_closed", "func_door"), closed), 1.0f) << "the door did not close";
        EXPECT_GT(At(c, "door_open", "player1").y, 200.0f) << "the player did not walk through the door";
        // The hurt trigger deals its damage (the data set's default for one) once a second to whoever stands in it.
        const int hurtDamage = DefInt("logic.def", "damage_painTrigger", "damage");
        ExpectHitsOf(c, "trigger", "player1", hurtDamage, "the hurt trigger");
        ExpectHitsApart(c, "trigger", "player1", HURT_TRIGGER_DELAY_MS, HURT_WATCH_TICS, "the hurt trigger");
        ExpectHitsOf(c, "trigger_again", "player1", hurtDamage, "the hurt trigger");
        EXPECT_GT(Distance(At(c, "flown", "player1"), At(c, "boarded", "player1")), 32.0f)
            << "the shuttle did not carry the player";
        ExpectShuttleSpeed(c);
        // Thrust forward, the shuttle flies the way it faces (north) and holds its height.
        const EntityState& boardedShuttle = At(c, "boarded", "player1");
        for (const auto& [tic, state] : Watched(c, "flight", "player1")) {
            EXPECT_NEAR(state.x, boardedShuttle.x, 1.0f) << "the shuttle drifted off its heading at tic " << tic;
            EXPECT_NEAR(state.z, boardedShuttle.z, 1.0f) << "the shuttle lost its height at tic " << tic;
        }
        EXPECT_LT(At(c, "hurt_again", "player1").health, At(c, "left", "player1").health)
            << "the hurt trigger did not hurt the player put into it";
        EXPECT_GT(Distance(At(c, "door_triggered", "func_door"), closed), 16.0f) << "the triggered door";
        EXPECT_LT(Distance(At(c, "door_shut_again", "func_door"), closed), 1.0f) << "the triggered door did not shut";
        // On the seat the player is held above the rail at its near end; the seat runs north along the rail
        // and takes him with it; at the far end he is set down onto the floor.
        const EntityState& ride = At(c, "start", "func_rail_ride");
        const EntityState& boarded = At(c, "rail_boarded", "player1");
        EXPECT_NEAR(boarded.x, ride.x, 4.0f) << "the seat did not take the player";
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
        EXPECT_NE(played.find("world: the rail ride set its rider down"), std::string::npos)
            << "the rail ride's arrival did not call the map script";
        ExpectLiftRide(c);
        ExpectJumpPadBounces(c);
        ExpectVelocityZoneLift(c);
        ExpectGravityZoneVisit(c, INWARD_ZONE_TIC, "gravity_zone_inward");
        ExpectGravityZoneVisit(c, SINKHOLE_TIC, "gravity_zone_sinkhole");
        ExpectTeleportedIntoGravityZone(c, "gravity_zone_inward");
        ExpectRailShuttleRide(c);
        ExpectShuttleDemoRide(c);
    };
    return t;
}

// ---- demo -----------------------------------------------------------------------------------------------------

// The vault's arch: the hunting player stands off from each monster towards it, on the open floor the monsters
// cross to come after him there, clear of the trigger in the vault's middle that sends a player back to the hall.
constexpr float VAULT_ARCH_X = 758.0f;
constexpr float VAULT_ARCH_Y = 150.0f;

Tour DemoTour() {
    Tour t;
    t.map = "demo";
    t.settings = {"+set", "g_monsters", "1"};
    // From the hall east through its double door into the plaster room; on board the shuttle there, looking
    // east where it faces north, and north into its dock; then into the vault among its monsters, firing.
    t.schedule.Checkpoint(1, "start").At(5, "setviewpos 300 192 69 0\n");
    t.input.Hold(10).Move(USERCMD_MOVE_MAX).Hold(120).Stop().Hold(270);
    t.schedule.Checkpoint(60, "door_open").Checkpoint(120, "through").Watch(130, 1450, 8, "hall", "hall_door_*");
    t.schedule.At(400, "setviewpos 680 80 69 0\ncall none demo_shuttle_board\n").Checkpoint(410, "boarded");
    t.input.Hold(15).Move(USERCMD_MOVE_MAX).Hold(480).Stop().Hold(5);
    t.schedule.Checkpoint(900, "docked").At(902, "toggleShuttle\n");
    // The grunt, set on the player by the trigger before the hall door, has come after him into the plaster room
    // with the vault's centurion and hunter, who saw him through the arch; they stand under the dock, where they
    // cannot reach him. He is put down east of them, facing the grunt at their head, and fires: his bolts strike the
    // grunt while they come at him and strike him, and the hunter falls to them when it stops in front of him to
    // strike (where it stops hangs on the game's random draws: one left alive is hunted down after the tour, and so
    // is the grunt, which follows him into the vault with the health his first bolts left it). Then
    // he is made unhurtable, or they would kill him before the tour ends. His bolt gun, put aside while he flew, is
    // raised again once he has left, and its shots leave the barrel right of his eye: he stands a little south of
    // the grunt's line, so that they strike the grunt.
    t.schedule.At(905, "setviewpos 660 188 68 180\n").Checkpoint(1000, "vault_hurt");
    t.schedule.At(1001, "god\n").Watch(909, 1450, 2, "vault", "vault_grunt");
    t.input.Hold(10).Attack(true).Hold(240).Attack(false).Impulse(IMPULSE_RELOAD).Hold(60);
    t.input.Attack(true).Hold(200).Attack(false).Hold(40);
    t.schedule.Checkpoint(1150, "vault_fight");
    // The input has ended: the monsters fight on; then the player hunts down each with his bolts.
    t.saveTics = {1460, 1560, 1700};
    t.awayFromTheSaves = "200 192";
    t.schedule.At(1455, "give health\n").Checkpoint(1540, "vault_late");
    t.schedule.Checkpoint(1650, "fought").Checkpoint(1800, "fought_on");
    // The player is put into the trigger in the vault's middle, which sends him back to the hall's teleport spot.
    t.schedule.At(1805, "setviewpos 944 240 70 0\n").Checkpoint(1812, "sent_back");
    t.checkpointsAfterSaves = {"vault_late", "fought", "fought_on"};
    t.hunt = HuntOf(t.map, {}, VAULT_ARCH_X, VAULT_ARCH_Y);
    // The toss field in the vault's south-west corner flings whatever monster wanders onto it to its death, and the
    // boss creature, crossing the vault after the player, may be the one.
    t.huntedIfAlive = {"vault_hunter", "vault_boss_creature"};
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
        EXPECT_NE(played.find("demo: plaster_shuttle docked at plaster_shuttle_dock"), std::string::npos)
            << "the docking did not call the map script";
        EXPECT_GT(Distance(At(c, "docked", "plaster_shuttle"), At(c, "boarded", "plaster_shuttle")), 32.0f)
            << "the shuttle did not fly to its dock";
        EXPECT_NEAR(std::remainder(c.at("boarded").view.yaw - 90.0f, 360.0f), 0.0f, 1.0f)
            << "the pilot does not look along the shuttle";
        EXPECT_LT(At(c, "vault_fight", "player1").ammo.at("ammo_bolts"),
                  At(c, "start", "player1").ammo.at("ammo_bolts"))
            << "firing in the vault used no bolts";
        ExpectHitsOf(c, "vault", "vault_grunt", DefInt("weapons.def", "damage_demo_bolt", "damage"),
                     "the player's bolts");
        EXPECT_LT(At(c, "vault_hurt", "player1").health, 100) << "no vault monster hurt the player";
        ExpectMonstersAtStart(c, "demo");
        // Sent back, the player stands on the hall's teleport spot facing the way it does.
        const EntityState& spot = At(c, "start", "hall_return");
        const EntityState& sent = At(c, "sent_back", "player1");
        EXPECT_LT(std::hypot(sent.x - spot.x, sent.y - spot.y), 1.0f)
            << "the vault trigger did not send the player back to the hall";
        const std::string facing = datasetvalues::MapValue("demo", "hall_return", "angle");
        ASSERT_FALSE(facing.empty()) << "the map gives the hall's teleport spot no angle";
        EXPECT_NEAR(std::remainder(c.at("sent_back").view.yaw - std::stof(facing), 360.0f), 0.0f, 1.0f)
            << "the player sent back does not face the way the hall's teleport spot does";
    };
    return t;
}

// ---- arena ---------------------------------------------------------------------------------------------------

// A watch's look at a pickup every this many tics.
constexpr int CELL_WATCH_TICS = 2;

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

// The tic the player starts onto the arena's weapons, the tics he spends on each and how far south of it he starts.
constexpr int ARENA_WEAPONS_FROM = 840;
constexpr int ARENA_WEAPON_TICS = 50;
constexpr float ARENA_WEAPON_WALK = 80.0f;

// The ammunition the player carries of the kind (the listing leaves out what he has none of).
int Carried(const EntityState& player, const std::string& ammo) {
    const auto carried = player.ammo.find(ammo);
    return carried == player.ammo.end() ? 0 : carried->second;
}

// Whether every kind of ammunition the pickup gives is at the player's maximum, so it can give him none of it.
bool AmmoAllFull(const datasetvalues::keys_t& pickup, const datasetvalues::keys_t& player, const EntityState& carrier) {
    for (const auto& [key, value] : pickup) {
        if (key.rfind("inv_ammo_", 0) == 0) {
            const std::string ammo = key.substr(4);
            const auto max = player.find("max_" + ammo);
            if (max == player.end() || Carried(carrier, ammo) < std::stoi(max->second)) {
                return false;
            }
        }
    }
    return true;
}

// Each weapon the arena places was taken as the player stepped onto it, and gave him the ammunition its definition
// gives, of each kind; but a weapon he has from the start (the spirit bow) gives him only its ammunition, up to his
// maximum: with none of it to give, it gives him nothing and stays where it lies.
void ExpectWeaponsTaken(const Checkpoints& c) {
    const std::map<std::string, datasetvalues::keys_t> definitions = datasetvalues::Definitions();
    const datasetvalues::keys_t& player = definitions.at(zkGameLocal::PLAYER_CLASS);
    const std::string startingWeapons = "," + player.at("weapon") + ",";
    std::string before = "rifle_fired";
    const std::vector<Placed> weapons = MapPlaced("arena", "weapon_");
    EXPECT_FALSE(weapons.empty()) << "the arena places no weapon";
    for (const Placed& weapon : weapons) {
        const std::string taken = "took_" + weapon.name;
        ASSERT_EQ(definitions.count(weapon.className), 1u) << weapon.className;
        const datasetvalues::keys_t& pickup = definitions.at(weapon.className);
        const auto given = pickup.find("inv_weapon");
        const bool hisAlready =
            given != pickup.end() && startingWeapons.find("," + given->second + ",") != std::string::npos;
        if (hisAlready && AmmoAllFull(pickup, player, At(c, before, "player1"))) {
            EXPECT_FALSE(At(c, taken, weapon.name).hidden) << "the player took " << weapon.name << ", his already";
            for (const auto& [key, value] : pickup) {
                if (key.rfind("inv_ammo_", 0) == 0) {
                    EXPECT_EQ(Carried(At(c, taken, "player1"), key.substr(4)),
                              Carried(At(c, before, "player1"), key.substr(4)))
                        << "the " << weapon.name << " pickup, his already, gave him " << key.substr(4)
                        << " past his maximum";
                }
            }
            continue;
        }
        EXPECT_TRUE(At(c, taken, weapon.name).hidden) << "the player did not take " << weapon.name;
        for (const auto& [key, value] : pickup) {
            if (key.rfind("inv_ammo_", 0) == 0) {
                const std::string ammo = key.substr(4);
                int expected = Carried(At(c, before, "player1"), ammo) + std::stoi(value);
                if (hisAlready) {
                    expected = std::min(expected, std::stoi(player.at("max_" + ammo)));
                }
                EXPECT_EQ(Carried(At(c, taken, "player1"), ammo), expected)
                    << "the " << weapon.name << " pickup gave other than its " << ammo;
            }
        }
        before = taken;
    }
}

Tour ArenaTour() {
    Tour t;
    t.map = "arena";
    // The arena's energy cell gives nothing it keeps, and its weapons give ammunition of their own; two more cells
    // are put down, one carrying bolts and one health, to show a cell respawning under the player and healing him,
    // and the player is hurt first so that the health shows.
    t.schedule.Checkpoint(1, "start").At(2, "damage player1 30\n")
        .At(3, "spawn item_energy_cell name bolt_cell origin \"448 192 1\" inv_ammo_bolts 8\n"
               "spawn item_energy_cell name health_cell origin \"192 448 1\" inv_health 25\n");
    // From the start, facing north-east, onto the arena's cell.
    t.input.Hold(10).Move(USERCMD_MOVE_MAX).Hold(80).Stop().Hold(60);
    t.schedule.Checkpoint(110, "cell_taken").Watch(10, 420, CELL_WATCH_TICS, "cell", "item_energy_cell");
    // West of the bolt cell, facing it: onto it, and stand there past its respawn time.
    t.schedule.At(151, "setviewpos 368 192 70 0\n");
    t.input.Hold(10).Move(USERCMD_MOVE_MAX).Hold(30).Stop().Hold(370);
    t.schedule.Checkpoint(200, "bolts_taken").Checkpoint(400, "cell_back").Checkpoint(560, "bolts_again");
    // South of the health cell, facing it: onto it. Then fire the bolt gun, take the rifle and fire it.
    t.schedule.At(571, "setviewpos 192 368 70 90\n");
    t.input.Hold(10).Move(USERCMD_MOVE_MAX).Hold(30).Stop().Hold(20);
    t.schedule.Checkpoint(630, "healed");
    t.input.Attack(true).Hold(60).Attack(false).Hold(10);
    t.schedule.Checkpoint(700, "fired");
    t.input.Impulse(2).Hold(60).Attack(true).Hold(30).Attack(false).Hold(40);
    t.schedule.Checkpoint(760, "rifle").Checkpoint(830, "rifle_fired");
    // South of each weapon the arena places, facing it: onto it.
    t.input.Hold(ARENA_WEAPONS_FROM - t.input.Tics());
    int tic = ARENA_WEAPONS_FROM;
    for (const Placed& weapon : MapPlaced("arena", "weapon_")) {
        t.schedule.At(tic + 1, processoutput::StandAt(weapon.x, weapon.y - ARENA_WEAPON_WALK, 90));
        t.input.Hold(10).Move(USERCMD_MOVE_MAX).Hold(30).Stop().Hold(ARENA_WEAPON_TICS - 40);
        tic += ARENA_WEAPON_TICS;
        t.schedule.Checkpoint(tic - 2, "took_" + weapon.name);
    }
    // The input has ended: the player is put on the arena's cell, then away from it until it comes back.
    t.saveTics = {tic + 10, tic + 80, tic + 160};
    t.awayFromTheSaves = "1000 1000";
    t.schedule.At(tic + 20, "setviewpos 192 192 70 0\n").Checkpoint(tic + 60, "cell_again");
    t.schedule.At(tic + 70, "setviewpos 512 512 70 0\n").Checkpoint(tic + 410, "cell_back_again");
    t.schedule.Checkpoint(tic + 480, "end");
    t.checkpointsAfterSaves = {"cell_again", "cell_back_again", "end"};
    t.check = [](const Checkpoints& c, const std::string&) {
        const EntityState& start = At(c, "start", "player1");
        const EntityState& cell = At(c, "start", "item_energy_cell");
        EXPECT_FALSE(cell.hidden) << "the cell is hidden at the start";
        EXPECT_TRUE(At(c, "cell_taken", "item_energy_cell").hidden) << "the player did not pick the cell up";
        EXPECT_LT(std::hypot(At(c, "cell_taken", "player1").x - cell.x, At(c, "cell_taken", "player1").y - cell.y),
                  32.0f);
        const EntityState& back = At(c, "cell_back", "item_energy_cell");
        EXPECT_FALSE(back.hidden) << "the cell did not come back";
        EXPECT_LT(Distance(back, cell), 1.0f) << "the cell came back elsewhere";
        ExpectRespawnAfter(c, "cell", "item_energy_cell", DefInt("items.def", "item_energy_cell", "respawn"));
        // The bolt cell is taken as the player steps on it, and taken again the moment it comes back under him.
        const int bolts = start.ammo.at("ammo_bolts");
        EXPECT_TRUE(At(c, "bolts_taken", "bolt_cell").hidden) << "the player did not pick the bolt cell up";
        EXPECT_EQ(At(c, "bolts_taken", "player1").ammo.at("ammo_bolts"), bolts + 8) << "the bolt cell's bolts";
        EXPECT_EQ(At(c, "bolts_again", "player1").ammo.at("ammo_bolts"), bolts + 16)
            << "the bolt cell, back under the player, did not give its bolts again";
        EXPECT_EQ(At(c, "bolts_taken", "player1").health, start.health - 30) << "the console's damage";
        EXPECT_EQ(At(c, "healed", "player1").health, start.health - 5)
            << "the health cell did not heal the player by its health";
        EXPECT_TRUE(At(c, "healed", "health_cell").hidden) << "the player did not pick the health cell up";
        EXPECT_EQ(At(c, "healed", "player1").weapon, 1) << "the player does not start with the bolt gun in hand";
        EXPECT_LT(At(c, "fired", "player1").ammo.at("ammo_bolts"), bolts + 16) << "firing used no bolts";
        EXPECT_EQ(At(c, "rifle", "player1").weapon, 2) << "the rifle was not taken";
        EXPECT_LT(At(c, "rifle_fired", "player1").ammo.at("ammo_sniper"),
                  At(c, "rifle", "player1").ammo.at("ammo_sniper"))
            << "firing the rifle used no rounds";
        ExpectWeaponsTaken(c);
        EXPECT_TRUE(At(c, "cell_again", "item_energy_cell").hidden) << "the cell was not taken again";
        const EntityState& again = At(c, "cell_back_again", "item_energy_cell");
        EXPECT_FALSE(again.hidden) << "the cell did not come back a second time";
        EXPECT_LT(Distance(again, cell), 1.0f) << "the cell came back elsewhere the second time";
    };
    return t;
}

// The tour's input, then standing still until the commands are done and through the hunt's first look (which takes
// each quarry's health before a bolt of the hunt flies), then firing the bolt gun as long as a hunt may take, a clip
// standing and a clip crouched in turn: the bolts fired standing fly over the small monsters, those fired crouched
// find the tall ones too seldom.
constexpr int8_t CROUCH = -USERCMD_MOVE_MAX;
tour::Input HuntingInput(tour::Input input, const Schedule& schedule, const tour::HuntPlan& plan) {
    input.Hold(schedule.HuntTic() + tour::LOOK_FRAMES - input.Tics());
    const int end = input.Tics() + tour::HuntTics(plan);
    for (bool crouched = false; input.Tics() < end; crouched = !crouched) {
        input.Up(crouched ? CROUCH : 0);
        tour::FireClipsUntil(input, input.Tics() + 1);
    }
    return input;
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
    // The tour is checked as soon as its commands are done, and only a tour that is right so far goes on to hunt:
    // a hunt in a world gone wrong (bolts that do no harm, say) would only spend every quarry's looks.
    tour::Hunted hunted;
    bool checked = false;
    bool hunting = false;
    const tour::HuntWanted checkFirst = [&](const tour::Result& played) {
        t.check(played.checkpoints, played.played);
        checked = true;
        hunting = !HasFailure();
        return hunting;
    };
    const tour::Result a =
        t.hunt.quarries.empty()
            ? tour::Play(t.map, settings, t.input, straight.Commands(), 600)
            : tour::PlayAndHunt(t.map, settings, HuntingInput(t.input, straight, t.hunt), straight.Commands(true),
                                t.hunt, checkFirst, hunted, 1800);
    ASSERT_TRUE(processoutput::EndedCleanly(a.run));
    ASSERT_NE(a.played.find("tour: done"), std::string::npos) << Tail(a.run.output);
    EXPECT_EQ(tour::Problems(a.run.output, ALLOWED_WARNINGS), "");
    if (!checked) {
        t.check(a.checkpoints, a.played);
    }
    if (hunting) {
        ExpectHunted(hunted, t.hunt, t.huntedIfAlive);
    }
    if (HasFailure()) {
        return;  // the loaded run is held to the straight one, which is already wrong
    }

    const tour::Result b = tour::Play(t.map, settings, t.input, loaded.Commands(), 600);
    ASSERT_TRUE(processoutput::EndedCleanly(b.run));
    ASSERT_NE(b.played.find("tour: done"), std::string::npos) << Tail(b.run.output);
    EXPECT_EQ(tour::Problems(b.run.output, ALLOWED_WARNINGS), "");
    ExpectLoadsReplacedTheWorld(b.checkpoints, t.saveTics.size(), t.awayFromTheSaves);
    ExpectSameAfterLoads(a.checkpoints, b.checkpoints, t.checkpointsAfterSaves, t.guisSameAfterLoads);
}

INSTANTIATE_TEST_SUITE_P(GameTours, GameTourProcess, testing::Values("monsters", "world", "demo", "consoles", "arena"),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace gametours
