// The world map's mechanisms as a player meets them, counted in game tics of
// a command demo, never by the clock.
// A bolt into the gravity switch gives the gravity zone it targets the
// switch's gravity, which the player then falls by there.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/process/DataSetValues.h"
#include "tests/game/process/ProcessOutput.h"
#include "tests/game/process/TourRun.h"
#include "tests/game/process/TourSchedule.h"

namespace {

using datasetvalues::MapOrigin;
using datasetvalues::mapPoint_t;
using gametours::At;
using gametours::Schedule;
using gametours::TIC_MS;
using gametours::Watched;
using tour::EntityState;

constexpr int RUN_TIMEOUT_SECONDS = 300;

std::string ViewAt(float x, float y, int yaw) {
    return "setviewpos " + std::to_string(x) + " " + std::to_string(y) + " 70 " + std::to_string(yaw) + "\n";
}

mapPoint_t MapVector(const std::string& name, const std::string& key) {
    std::istringstream text(datasetvalues::MapValue("world", name, key));
    mapPoint_t v;
    text >> v.x >> v.y >> v.z;
    return v;
}

tour::Result PlayWorld(const tour::Input& input, const Schedule& schedule) {
    tour::Result played =
        tour::Play("world", tour::ScriptedSettings(), input, schedule.Commands(), RUN_TIMEOUT_SECONDS);
    EXPECT_FALSE(played.run.timedOut) << processoutput::Tail(played.run.output);
    EXPECT_NE(played.played.find("tour: done"), std::string::npos) << processoutput::Tail(played.run.output);
    EXPECT_EQ(tour::Problems(played.run.output, {}), "");
    return played;
}

bool SameVector(const EntityState& s, const mapPoint_t& v) {
    return std::hypot(s.gravityX - v.x, s.gravityY - v.y, s.gravityZ - v.z) < 0.5f;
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

TEST(GameProcessWorldMechanisms, ABoltIntoTheGravitySwitchGivesItsZoneTheSwitchsGravity) {
    const mapPoint_t zone = MapOrigin("world", "gravity_zone");
    const mapPoint_t gravitySwitch = MapOrigin("world", "trigger_gravity_switch");
    const mapPoint_t switchGravity = MapVector("trigger_gravity_switch", "vector");
    ASSERT_GT(std::hypot(switchGravity.x, switchGravity.y, switchGravity.z), 1.0f) << "the switch gives no gravity";
    const mapPoint_t world = {0.0f, 0.0f, -1066.0f};
    ASSERT_FALSE(std::hypot(switchGravity.x - world.x, switchGravity.y - world.y, switchGravity.z - world.z) < 1.0f)
        << "the switch's gravity is the world's: a shot would change nothing";

    Schedule schedule;
    schedule.At(IN_ZONE_TIC, ViewAt(zone.x, zone.y, 90)).Checkpoint(BEFORE_TIC, "before");
    schedule.At(AT_SWITCH_TIC, ViewAt(gravitySwitch.x, gravitySwitch.y - SHOOT_FROM_SOUTH, 90));
    schedule.At(BACK_IN_ZONE_TIC, ViewAt(zone.x, zone.y, 90)).Checkpoint(AFTER_TIC, "after");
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
}

}  // namespace
