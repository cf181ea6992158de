// The world map's mechanisms as a player meets them, counted in game tics of
// a command demo, never by the clock.
// A bolt into the gravity switch gives the gravity zone it targets the
// switch's gravity, which the player then falls by there; the switch's effect,
// hidden until then, shows beside it from then on.
// Walking onto the detonator's place sends the block west of it flying to its
// destination after its delay.
// Stepping onto the pad south of the shuttle force field switches it off: the
// field he was stopped by fades out and lets him through. A bolt into the field
// flashes and crackles where it struck and sets off the alarm beside it.
// Jumped onto the wall-walk mover's slab, he is lifted, and as it tips over
// onto its side his up turns with its face, which holds him as on a wall.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "tests/game/process/DataSetValues.h"
#include "tests/game/process/ProcessOutput.h"
#include "tests/game/process/TourRun.h"
#include "tests/game/process/TourSchedule.h"

namespace {

using datasetvalues::MapOrigin;
using datasetvalues::mapPoint_t;
using gametours::At;
using gametours::PlayWorld;
using gametours::Schedule;
using gametours::TIC_MS;
using gametours::Watched;
using tour::EntityState;

constexpr int RUN_TIMEOUT_SECONDS = 300;
// Half the player's box: he stands this far from what stops him.
const float PLAYER_HALF_WIDTH = std::stof(PM_BBOXWIDTH_DEFAULT) / 2.0f;
// Half the side of each block the map's movers and force fields are made of.
constexpr float BLOCK_HALF_SIDE = 24.0f;

mapPoint_t MapVector(const std::string& name, const std::string& key) {
    std::istringstream text(datasetvalues::MapValue("world", name, key));
    mapPoint_t v;
    text >> v.x >> v.y >> v.z;
    return v;
}

bool SameVector(const EntityState& s, const mapPoint_t& v) {
    return std::hypot(s.gravityX - v.x, s.gravityY - v.y, s.gravityZ - v.z) < 0.5f;
}

// The entities a checkpoint listed whose names begin with the prefix.
std::vector<EntityState> NamedFrom(const tour::Checkpoints& checkpoints, const std::string& label,
                                   const std::string& prefix) {
    std::vector<EntityState> found;
    const auto checkpoint = checkpoints.find(label);
    if (checkpoint == checkpoints.end()) {
        ADD_FAILURE() << "no checkpoint " << label;
        return found;
    }
    for (const auto& [name, state] : checkpoint->second.entities) {
        if (name.rfind(prefix, 0) == 0) {
            found.push_back(state);
        }
    }
    return found;
}

// ---- the gravity switch ----------------------------------------------------------------------------------------

constexpr int IN_ZONE_TIC = 5;
constexpr int BEFORE_TIC = 20;
constexpr int AT_SWITCH_TIC = 25;
constexpr int AIM_TIC = 30;
constexpr int AIM_TICS = 10;
// Down far enough that a bolt from his eye meets the switch's box, which stands no higher than he does.
constexpr float AIM_DOWN = 20.0f;
constexpr int FIRE_TICS = 10;
constexpr int BACK_IN_ZONE_TIC = 80;
constexpr int AFTER_TIC = 95;
// South of the switch, facing it, clear of the block south of it.
constexpr float SHOOT_FROM_SOUTH = 80.0f;
// The switch faces east: its effect stands this far west of its origin, behind its face.
constexpr float EFFECT_SETBACK = 10.0f;
// The names the game gives the switch's effect, spawned from the definition its "def_effect" names.
std::string EffectNamePrefix() {
    return "zkStaticEntity_" + datasetvalues::DefValue("game_triggers.def", "trigger_gravity_switch", "def_effect") +
           "_";
}

TEST(GameProcessWorldMechanisms, ABoltIntoTheGravitySwitchGivesItsZoneTheSwitchsGravity) {
    const mapPoint_t zone = MapOrigin("world", "gravity_zone");
    const mapPoint_t gravitySwitch = MapOrigin("world", "trigger_gravity_switch");
    const mapPoint_t switchGravity = MapVector("trigger_gravity_switch", "vector");
    ASSERT_GT(std::hypot(switchGravity.x, switchGravity.y, switchGravity.z), 1.0f) << "the switch gives no gravity";
    const mapPoint_t world = {0.0f, 0.0f, -STANDARD_GRAVITY};
    ASSERT_FALSE(std::hypot(switchGravity.x - world.x, switchGravity.y - world.y, switchGravity.z - world.z) < 1.0f)
        << "the switch's gravity is the world's: a shot would change nothing";

    Schedule schedule;
    schedule.At(IN_ZONE_TIC, processoutput::StandAt(zone.x, zone.y, 90)).Checkpoint(BEFORE_TIC, "before");
    schedule.At(AT_SWITCH_TIC, processoutput::StandAt(gravitySwitch.x, gravitySwitch.y - SHOOT_FROM_SOUTH, 90));
    schedule.At(BACK_IN_ZONE_TIC, processoutput::StandAt(zone.x, zone.y, 90)).Checkpoint(AFTER_TIC, "after");
    tour::Input input;
    input.Hold(AIM_TIC).Look(true).Turn(0.0f, AIM_DOWN, AIM_TICS).Attack(true).Hold(FIRE_TICS).Attack(false);
    input.Hold(AFTER_TIC + 5 - input.Tics());
    const tour::Result played = PlayWorld(input, schedule);

    const EntityState& before = At(played.checkpoints, "before", "player1");
    EXPECT_TRUE(SameVector(before, world)) << "before the shot the zone gave the player (" << before.gravityX << " "
                                           << before.gravityY << " " << before.gravityZ << ")";
    const EntityState& after = At(played.checkpoints, "after", "player1");
    EXPECT_TRUE(SameVector(after, switchGravity))
        << "after the shot the zone gave the player (" << after.gravityX << " " << after.gravityY << " "
        << after.gravityZ << "), not the switch's gravity";

    const std::vector<EntityState> effectBefore = NamedFrom(played.checkpoints, "before", EffectNamePrefix());
    const std::vector<EntityState> effectAfter = NamedFrom(played.checkpoints, "after", EffectNamePrefix());
    ASSERT_EQ(effectBefore.size(), 1u) << "the switch has no effect of its own\n" << processoutput::Tail(played.played);
    ASSERT_EQ(effectAfter.size(), 1u) << processoutput::Tail(played.played);
    EXPECT_TRUE(effectBefore[0].hidden) << "the switch's effect showed before its zone had the switch's gravity";
    EXPECT_FALSE(effectAfter[0].hidden) << "the switch's effect never showed once its zone had the switch's gravity";
    EXPECT_NEAR(effectAfter[0].x, gravitySwitch.x - EFFECT_SETBACK, 0.5f);
    EXPECT_NEAR(effectAfter[0].y, gravitySwitch.y, 0.5f);
    EXPECT_NEAR(effectAfter[0].z, gravitySwitch.z, 0.5f) << "the effect does not stand behind the switch's face";
}

// ---- the exploding block ---------------------------------------------------------------------------------------

constexpr int PLACED_TIC = 5;
constexpr int WALK_TIC = 10;
constexpr int TRIP_WALK_TICS = 60;
constexpr int WATCH_EVERY = 2;
constexpr int BLOCK_WATCH_END_TIC = 200;
// South of the detonator's trigger, facing north.
constexpr float TRIP_START_SOUTH = 80.0f;

TEST(GameProcessWorldMechanisms, WalkingOntoTheDetonatorSendsTheBlockToItsDestinationAfterItsDelay) {
    const mapPoint_t detonator = MapOrigin("world", "info_explode_mover_origin");
    const mapPoint_t block = MapOrigin("world", "func_explode_mover");
    const mapPoint_t destination = MapVector("func_explode_mover", "destOrigin");
    const std::string trip = "explode_mover_trip";
    const float tripSouth = MapOrigin("world", trip).y + MapVector(trip, "mins").y;
    const int delayTics = static_cast<int>(std::stof(datasetvalues::MapValue("world", "func_explode_mover",
                                                                             "moveDelay")) * 1000.0f) / TIC_MS;

    Schedule schedule;
    schedule.At(PLACED_TIC, processoutput::StandAt(detonator.x, detonator.y + MapVector(trip, "mins").y - TRIP_START_SOUTH, 90));
    schedule.Watch(WALK_TIC, BLOCK_WATCH_END_TIC, WATCH_EVERY, "block", "func_explode_mover");
    schedule.Watch(WALK_TIC, BLOCK_WATCH_END_TIC, WATCH_EVERY, "walker", "player1");
    tour::Input input;
    input.Hold(WALK_TIC).Move(USERCMD_MOVE_MAX).Hold(TRIP_WALK_TICS).Stop().Hold(BLOCK_WATCH_END_TIC - input.Tics() + 5);
    const tour::Result played = PlayWorld(input, schedule);

    const auto walker = Watched(played.checkpoints, "walker", "player1");
    const auto flight = Watched(played.checkpoints, "block", "func_explode_mover");
    ASSERT_EQ(walker.size(), flight.size());
    ASSERT_GT(flight.size(), 10u) << processoutput::Tail(played.played);
    int tripped = -1;
    int leftItsPlace = -1;
    for (size_t i = 0; i < flight.size(); i++) {
        const auto& [tic, at] = flight[i];
        if (tripped < 0 && walker[i].second.y + PLAYER_HALF_WIDTH >= tripSouth) {
            tripped = tic;
        }
        const bool inPlace = std::hypot(at.x - block.x, at.y - block.y, at.z - block.z) < 0.1f;
        if (leftItsPlace < 0 && !inPlace) {
            leftItsPlace = tic;
        }
    }
    ASSERT_GE(tripped, 0) << "the player never walked onto the detonator's place";
    ASSERT_GE(leftItsPlace, 0) << "the block never left its place";
    EXPECT_GE(leftItsPlace, tripped + delayTics - WATCH_EVERY) << "the block flew before its delay was over";
    EXPECT_LE(leftItsPlace, tripped + delayTics + 2 * WATCH_EVERY + 2) << "the block flew late";
    const EntityState& landed = flight.back().second;
    EXPECT_NEAR(landed.x, destination.x, 0.5f);
    EXPECT_NEAR(landed.y, destination.y, 0.5f);
    EXPECT_NEAR(landed.z, destination.z, 0.5f) << "the block did not fly to its destination";
}

// ---- the shuttle force field -----------------------------------------------------------------------------------

constexpr int FIELD_WALK_TICS = 150;
constexpr int FIELD_WATCH_END_TIC = WALK_TIC + FIELD_WALK_TICS + 10;
// South of the pad, facing north across it to the field.
constexpr float FIELD_START_SOUTH = 60.0f;
// At least this many tics stopped against the field count as stopped by it, not only slowed.
constexpr int LEAST_STOPPED_TICS = 10;

TEST(GameProcessWorldMechanisms, ThePadSouthOfTheShuttleForceFieldSwitchesItOffAndItLetsThePlayerThroughAfterItsFade) {
    const mapPoint_t field = MapOrigin("world", "func_forcefield_shuttle");
    const std::string pad = "forcefield_shuttle_switch";
    const float padSouth = MapOrigin("world", pad).y + MapVector(pad, "mins").y;
    const float stoppedAt = field.y - BLOCK_HALF_SIDE - PLAYER_HALF_WIDTH;
    const float through = field.y + BLOCK_HALF_SIDE + PLAYER_HALF_WIDTH;
    const int fadeTics = static_cast<int>(std::stof(datasetvalues::DefValue("world_game.def",
                                                                            "func_forcefield_shuttle",
                                                                            "fade_duration")) * 1000.0f) / TIC_MS;

    Schedule schedule;
    schedule.At(PLACED_TIC, processoutput::StandAt(field.x, padSouth - FIELD_START_SOUTH, 90));
    schedule.Watch(WALK_TIC, FIELD_WATCH_END_TIC, WATCH_EVERY, "walk", "player1");
    tour::Input input;
    input.Hold(WALK_TIC).Move(USERCMD_MOVE_MAX).Hold(FIELD_WALK_TICS).Stop().Hold(FIELD_WATCH_END_TIC - input.Tics() + 5);
    const tour::Result played = PlayWorld(input, schedule);

    const auto walk = Watched(played.checkpoints, "walk", "player1");
    ASSERT_GT(walk.size(), 10u) << processoutput::Tail(played.played);
    int onPad = -1;
    std::vector<int> stopped;
    for (const auto& [tic, at] : walk) {
        EXPECT_NEAR(at.x, field.x, 0.5f) << "he was turned aside at tic " << tic;
        if (onPad < 0 && at.y + PLAYER_HALF_WIDTH >= padSouth) {
            onPad = tic;
        }
        if (std::fabs(at.y - stoppedAt) < 0.5f) {
            stopped.push_back(tic);
        }
    }
    ASSERT_GE(onPad, 0) << "he never stepped onto the pad";
    ASSERT_FALSE(stopped.empty()) << "the field never stopped him";
    EXPECT_GE(stopped.back() - stopped.front(), LEAST_STOPPED_TICS) << "the field only slowed him";
    // Switched off by the pad, the field blocks until its fade is over.
    EXPECT_GE(stopped.back(), onPad + fadeTics - 2 * WATCH_EVERY) << "the field let him through before its fade ended";
    EXPECT_GT(walk.back().second.y, through) << "the field never let him through";
}

constexpr int FIELD_AIM_TIC = 10;
constexpr int FIELD_FIRE_TIC = FIELD_AIM_TIC + AIM_TICS + 2;
constexpr int HIT_WATCH_END_TIC = FIELD_FIRE_TIC + 60;
// Down far enough that a bolt from his eye meets the field, which stands lower than he does, on its south face.
constexpr float FIELD_AIM_DOWN = 20.0f;
// The field stands on the floor this high.
constexpr float FIELD_HEIGHT = 48.0f;
const char* const EFFECT_CLASS = "wqEntityFx";

// The sound shader a "StartSound" line of the sound system names after the emitter and channel.
bool StartsSound(const std::string& output, const std::string& shader) {
    return output.find("): " + shader + ":") != std::string::npos;
}

TEST(GameProcessWorldMechanisms, ABoltIntoTheShuttleForceFieldFlashesAndCracklesWhereItStruckAndSetsOffItsAlarm) {
    const mapPoint_t field = MapOrigin("world", "func_forcefield_shuttle");
    const std::string pad = "forcefield_shuttle_switch";
    const float padSouth = MapOrigin("world", pad).y + MapVector(pad, "mins").y;
    const float southFace = field.y - BLOCK_HALF_SIDE;
    const std::string hitSound = datasetvalues::DefValue("world_game.def", "func_forcefield_shuttle", "snd_collide");
    const std::string alarm = datasetvalues::MapValue("world", "func_forcefield_shuttle", "triggerCollide");
    const std::string alarmSound = datasetvalues::MapValue("world", alarm, "s_shader");

    Schedule schedule;
    // South of the pad, never on it: the field stays on.
    schedule.At(PLACED_TIC, processoutput::StandAt(field.x, padSouth - FIELD_START_SOUTH, 90));
    schedule.At(FIELD_FIRE_TIC - 1, "echo checkpoint aimed\n");
    schedule.Watch(FIELD_FIRE_TIC, HIT_WATCH_END_TIC, WATCH_EVERY, "hit", EFFECT_CLASS + std::string("*"));
    tour::Input input;
    input.Hold(FIELD_AIM_TIC).Look(true).Turn(0.0f, FIELD_AIM_DOWN, AIM_TICS).Hold(FIELD_FIRE_TIC - input.Tics());
    input.Attack(true).Hold(FIRE_TICS).Attack(false).Hold(HIT_WATCH_END_TIC + 10 - input.Tics());
    std::vector<std::string> settings = tour::ScriptedSettings();
    settings.insert(settings.end(), {"+set", "s_noSound", "0", "+set", "s_showStartSound", "1"});
    const tour::Result played = tour::Play("world", settings, input, schedule.Commands(), RUN_TIMEOUT_SECONDS);
    ASSERT_FALSE(played.run.timedOut) << processoutput::Tail(played.run.output);
    ASSERT_NE(played.played.find("tour: done"), std::string::npos) << processoutput::Tail(played.run.output);
    EXPECT_EQ(tour::Problems(played.run.output, {}), "");

    // From the map's start on: a sound started as the map loads counts as one before the shot.
    const size_t aimed = played.run.output.find("checkpoint aimed");
    ASSERT_NE(aimed, std::string::npos) << processoutput::Tail(played.played);
    const std::string beforeTheShot = played.run.output.substr(0, aimed);
    const std::string fromTheShot = played.run.output.substr(aimed);
    EXPECT_FALSE(StartsSound(beforeTheShot, hitSound)) << "the field crackled before it was hit";
    EXPECT_FALSE(StartsSound(beforeTheShot, alarmSound)) << "the alarm sounded before the field was hit";
    EXPECT_TRUE(StartsSound(fromTheShot, hitSound)) << "the hit on the field never crackled\n"
                                                    << processoutput::Tail(played.played);
    EXPECT_TRUE(StartsSound(fromTheShot, alarmSound)) << "the hit on the field never set off its alarm";

    bool flashed = false;
    for (const auto& [label, checkpoint] : played.checkpoints) {
        if (label.rfind("hit_at_", 0) != 0) {
            continue;
        }
        for (const auto& [name, state] : checkpoint.entities) {
            const bool onTheFace = std::fabs(state.y - southFace) < 1.0f &&
                                   std::fabs(state.x - field.x) < BLOCK_HALF_SIDE && state.z > field.z &&
                                   state.z < field.z + FIELD_HEIGHT;
            flashed = flashed || (state.className == EFFECT_CLASS && onTheFace);
        }
    }
    EXPECT_TRUE(flashed) << "no effect showed on the field's south face where the bolt struck it\n"
                         << processoutput::Tail(played.played);
}

// ---- the wall-walk mover ----------------------------------------------------------------------------------------

// The wall-walk mover's slab: 24 units high, a block's width, on the floor.
constexpr float SLAB_TOP = 24.0f;
// South of the slab, facing it, a run-up away: he walks, jumps and lands on it.
constexpr float RUN_UP_SOUTH = 112.0f;
constexpr int RUN_UP_TICS = 24;
constexpr int JUMP_TICS = 3;
constexpr int LANDING_TICS = 25;
constexpr int RIDE_WATCH_EVERY = 5;
// The ride takes its rider up, over onto the slab's side, holds him there and brings him back: 14 seconds.
constexpr int RIDE_WATCH_END_TIC = 950;
// At least as many different ups, one after another, as a turn through a quarter circle taken step by step shows.
constexpr size_t LEAST_UPS_ON_THE_TURN = 8;
// Standing on its side, he is held there at least as long as the slab holds still, two seconds.
constexpr int LEAST_TICS_ON_THE_SIDE = 100;

struct Up {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

Up UpOf(const EntityState& s) {
    const float length = std::hypot(s.gravityX, s.gravityY, s.gravityZ);
    return length > 0.0f ? Up{-s.gravityX / length, -s.gravityY / length, -s.gravityZ / length} : Up{};
}

bool SameUp(const Up& a, const Up& b) {
    return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f && std::fabs(a.z - b.z) < 1e-3f;
}

TEST(GameProcessWorldMechanisms, JumpedOntoTheWallWalkMoverAPlayerRidesItOverOntoItsSideHeldToItsFace) {
    const mapPoint_t slab = MapOrigin("world", "func_mover_wallwalk");
    Schedule schedule;
    schedule.At(PLACED_TIC, processoutput::StandAt(slab.x, slab.y - RUN_UP_SOUTH, 90));
    schedule.Watch(WALK_TIC, RIDE_WATCH_END_TIC, RIDE_WATCH_EVERY, "rider", "player1");
    schedule.Watch(WALK_TIC, RIDE_WATCH_END_TIC, RIDE_WATCH_EVERY, "slab", "func_mover_wallwalk");
    tour::Input input;
    input.Hold(WALK_TIC).Move(USERCMD_MOVE_MAX).Hold(RUN_UP_TICS).Up(USERCMD_MOVE_MAX).Hold(JUMP_TICS).Up(0).Hold(LANDING_TICS).Stop();
    input.Hold(RIDE_WATCH_END_TIC - input.Tics() + 5);
    const tour::Result played = PlayWorld(input, schedule);

    const auto rider = Watched(played.checkpoints, "rider", "player1");
    const auto ride = Watched(played.checkpoints, "slab", "func_mover_wallwalk");
    ASSERT_EQ(rider.size(), ride.size());
    ASSERT_GT(rider.size(), 100u) << processoutput::Tail(played.played);
    float lifted = slab.z;
    for (const auto& watched : ride) {
        lifted = std::max(lifted, watched.second.z);
    }
    ASSERT_GT(lifted, slab.z + SLAB_TOP) << "the slab never lifted";

    const Up upright = {0.0f, 0.0f, 1.0f};
    const Up south = {0.0f, -1.0f, 0.0f};
    bool landedOnTop = false;
    bool liftedWithIt = false;
    std::vector<Up> turn;
    std::vector<std::pair<int, EntityState>> onTheSide;
    for (size_t i = 0; i < rider.size(); i++) {
        const auto& [tic, at] = rider[i];
        const EntityState& slabAt = ride[i].second;
        const bool overTheSlab = std::fabs(at.y - slab.y) < BLOCK_HALF_SIDE && std::fabs(at.x - slab.x) < 1.0f;
        landedOnTop = landedOnTop || (overTheSlab && slabAt.z == slab.z && std::fabs(at.z - SLAB_TOP) < 0.5f);
        liftedWithIt =
            liftedWithIt || (std::fabs(slabAt.z - lifted) < 0.1f && std::fabs(at.z - lifted - SLAB_TOP) < 1.0f);
        EXPECT_NEAR(std::hypot(at.gravityX, at.gravityY, at.gravityZ), STANDARD_GRAVITY, 0.5f)
            << "his gravity's strength changed at tic " << tic;
        const Up up = UpOf(at);
        if (!SameUp(up, upright) && !SameUp(up, south)) {
            // On the turn his up lies between the slab's first and last: between up and south.
            EXPECT_TRUE(up.x > -1e-3f && up.x < 1e-3f && up.y < 0.0f && up.z > 0.0f)
                << "his up (" << up.x << " " << up.y << " " << up.z << ") at tic " << tic << " is off the slab's turn";
            if (turn.empty() || !SameUp(turn.back(), up)) {
                turn.push_back(up);
            }
        }
        if (SameUp(up, south)) {
            onTheSide.push_back(rider[i]);
        }
    }
    EXPECT_TRUE(landedOnTop) << "he never stood on the slab";
    EXPECT_TRUE(liftedWithIt) << "the slab did not lift him with it";
    EXPECT_GE(turn.size(), LEAST_UPS_ON_THE_TURN) << "his up did not turn with the slab";
    ASSERT_FALSE(onTheSide.empty()) << "he never stood on the slab's side";
    EXPECT_GE(onTheSide.back().first - onTheSide.front().first, LEAST_TICS_ON_THE_SIDE)
        << "he was not held to the slab's side";
    for (const auto& [tic, at] : onTheSide) {
        EXPECT_NEAR(at.y, slab.y - SLAB_TOP, 0.5f) << "his feet are off the slab's face at tic " << tic;
        EXPECT_NEAR(at.z, onTheSide.front().second.z, 0.5f) << "he slid on the slab's face at tic " << tic;
        EXPECT_GT(at.z, lifted - BLOCK_HALF_SIDE) << "he stands past the slab's face at tic " << tic;
        EXPECT_LT(at.z, lifted + BLOCK_HALF_SIDE) << "he stands past the slab's face at tic " << tic;
    }
    const EntityState& back = rider.back().second;
    const EntityState& slabBack = ride.back().second;
    EXPECT_TRUE(SameUp(UpOf(back), upright)) << "back down, his gravity is not the world's";
    EXPECT_NEAR(back.z, slabBack.z + SLAB_TOP, 0.5f) << "the ride did not bring him back on the slab";
}

}  // namespace
