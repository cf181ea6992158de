// The world map's shuttle fired as a player flies it: stepping onto its place
// seats him in it facing north, and holding attack fires its cannon. Every
// tic the cannon's bolts are listed; a bolt first seen (or seen nearer the
// shuttle than a tic before) is a shot. The shots leave from the shuttle's
// nose northwards, one each time the fire rate allows while attack is held,
// each with the cannon's sound, until the shuttle's power no longer pays for
// another. Counted in game tics of a command demo, never by the clock.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/process/DataSetValues.h"
#include "tests/game/process/ProcessOutput.h"
#include "tests/game/process/TourRun.h"
#include "tests/game/process/TourSchedule.h"

namespace {

using gametours::Schedule;
using gametours::TIC_MS;
using tour::EntityState;

constexpr int BOARD_TIC = 5;
constexpr int BOARDED_TIC = 15;
constexpr int ATTACK_TIC = 20;
// Held long enough for more shots than the power pays for.
constexpr int ATTACK_TICS = 200;
constexpr int WATCH_END_TIC = ATTACK_TIC + ATTACK_TICS + 10;
// A shot is first listed within a tic or two of flight from the nose.
constexpr float NEAR_THE_NOSE = 64.0f;

std::string VehicleValue(const std::string& def, const std::string& key) {
    return datasetvalues::DefValue("vehicles.def", def, key);
}

float Flat(const EntityState& a, const EntityState& b) { return std::hypot(a.x - b.x, a.y - b.y); }

struct Shot {
    int tic = 0;
    EntityState bolt;
};

// The tics at which a bolt was first listed, or listed nearer the shuttle than the tic before (an entity number
// handed on from a bolt gone that frame).
std::vector<Shot> Shots(const tour::Checkpoints& c, const EntityState& shuttle) {
    std::vector<Shot> shots;
    // A tic whose listing showed no bolt has no checkpoint entities at all.
    static const tour::Checkpoint none;
    const tour::Checkpoint* before = &none;
    for (int tic = BOARDED_TIC; tic <= WATCH_END_TIC; tic++) {
        const auto listed = c.find(Schedule::WatchLabel("cannon", tic));
        const tour::Checkpoint& now = listed != c.end() ? listed->second : none;
        for (const auto& [name, bolt] : now.entities) {
            const auto was = before->entities.find(name);
            if (was == before->entities.end() || Flat(bolt, shuttle) < Flat(was->second, shuttle)) {
                shots.push_back({tic, bolt});
            }
        }
        before = &now;
    }
    return shots;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        count++;
    }
    return count;
}

TEST(GameProcessShuttleCannon, HoldingAttackInTheWorldMapsShuttleFiresItsBoltsAtItsRateUntilItsPowerRunsOut) {
    const std::string fireInfo = VehicleValue("shuttle_demo", "def_fireInfo");
    ASSERT_FALSE(fireInfo.empty()) << "the shuttle has no cannon";
    const std::string projectile = VehicleValue(fireInfo, "def_projectile");
    const std::string sound = VehicleValue("shuttle_demo", "snd_cannon");
    const float fireRateMs = std::stof(VehicleValue(fireInfo, "fireRate")) * 1000.0f;
    const int shotCost = std::stoi(VehicleValue(fireInfo, "ammoRequired"));
    ASSERT_GT(shotCost, 0) << "the cannon's shots cost no power";
    const int paidShots = std::stoi(VehicleValue("shuttle_demo", "maxPower")) / shotCost;
    ASSERT_FALSE(projectile.empty());
    ASSERT_GT(paidShots, 1) << "the power pays for too few shots to show the rate";
    ASSERT_LT(static_cast<float>(paidShots) * fireRateMs, static_cast<float>(ATTACK_TICS * TIC_MS))
        << "the attack ends before the power runs out";

    std::istringstream place(datasetvalues::MapValue("world", "shuttle_demo", "origin"));
    float x = 0.0f, y = 0.0f;
    place >> x >> y;
    Schedule schedule;
    schedule.At(BOARD_TIC, processoutput::StandAt(x, y, 0));
    schedule.Checkpoint(BOARDED_TIC, "boarded");
    // A spawned entity's own name is its class's, its definition's and its number; a command file's word ends at a
    // wildcard within it.
    schedule.Watch(BOARDED_TIC, WATCH_END_TIC, 1, "cannon", "wqProjectile_" + projectile + "_*");
    tour::Input input;
    input.Hold(ATTACK_TIC).Attack(true).Hold(ATTACK_TICS).Attack(false).Hold(WATCH_END_TIC - ATTACK_TIC - ATTACK_TICS);

    std::vector<std::string> settings = tour::ScriptedSettings();
    settings.insert(settings.end(), {"+set", "s_noSound", "0", "+set", "s_showStartSound", "1"});
    const tour::Result played = tour::Play("world", settings, input, schedule.Commands(), 300);
    ASSERT_FALSE(played.run.timedOut) << processoutput::Tail(played.run.output);
    EXPECT_EQ(tour::Problems(played.run.output, {}), "");

    const auto boarded = played.checkpoints.find("boarded");
    ASSERT_NE(boarded, played.checkpoints.end()) << processoutput::Tail(played.run.output);
    ASSERT_EQ(boarded->second.entities.count("shuttle_demo"), 1u);
    const EntityState& shuttle = boarded->second.entities.at("shuttle_demo");
    ASSERT_LT(Flat(boarded->second.entities.at("player1"), shuttle), 1.0f) << "the player was not seated";

    const std::vector<Shot> shots = Shots(played.checkpoints, shuttle);
    ASSERT_EQ(static_cast<int>(shots.size()), paidShots) << "other than the shots its power pays for";
    for (size_t i = 0; i < shots.size(); i++) {
        const EntityState& bolt = shots[i].bolt;
        EXPECT_NEAR(bolt.x, shuttle.x, 1.0f) << "shot " << i << " left off the shuttle's heading";
        EXPECT_GT(bolt.y, shuttle.y) << "shot " << i << " did not leave in front of the shuttle";
        EXPECT_LT(Flat(bolt, shuttle), NEAR_THE_NOSE) << "shot " << i << " did not leave from the shuttle's nose";
        EXPECT_GE(bolt.z, shuttle.z) << "shot " << i << " left below the shuttle";
        if (i > 0) {
            // Held, the cannon fires on the first tic its rate allows.
            const int gapMs = (shots[i].tic - shots[i - 1].tic) * TIC_MS;
            EXPECT_GE(static_cast<float>(gapMs), fireRateMs) << "shot " << i << " came before the rate allows";
            EXPECT_LT(static_cast<float>(gapMs), fireRateMs + TIC_MS) << "shot " << i << " came late";
        }
    }
    EXPECT_EQ(Count(played.played, "): " + sound + ":"), shots.size())
        << "the cannon's sound did not go with each shot";
}

}  // namespace
