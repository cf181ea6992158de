// The world map saved while its newer pieces are at work, by a player whose
// input is a command demo: the glass pane he shot, its shards falling; the
// pit's lift carrying him up; the transport holding the shuttle he flew into
// it. Each time the loaded game writes the save it came from again and plays
// the next frame as the game that saved it. Counted in game tics, never by
// the clock.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "tests/game/process/DataSetValues.h"
#include "tests/game/process/ProcessOutput.h"
#include "tests/game/process/SavedBytes.h"
#include "tests/game/process/TourRun.h"
#include "tests/game/process/TourSchedule.h"

namespace {

using gametours::Schedule;
using savedbytes::Comparable;
using tour::EntityState;

constexpr float PI_DEGREES = 180.0f / 3.14159265f;
// Held by the transport's spring, the shuttle comes to rest this near its origin.
constexpr float HELD_WITHIN = 4.0f;

using datasetvalues::mapPoint_t;

// A place the world map gives an entity.
mapPoint_t MapPoint(const std::string& name) { return datasetvalues::MapOrigin("world", name); }

// What a case sets under way before the save: the console commands at their tics, the player's input, the tic of the
// save, and the check of what the game held when it was saved (the entities listed at the "saved" checkpoint).
struct Case {
    const char* name;
    std::function<void(Schedule&, tour::Input&)> setUp;
    int saveTic;
    std::function<void(const tour::Checkpoints&)> underWay;
};

// South of the pane facing it, the bolt gun fired long enough to break it; saved while the shards round the hit fall.
Case PaneFalling() {
    constexpr int fireTic = 10;
    constexpr int fireTics = 90;
    return {"pane",
            [](Schedule& schedule, tour::Input& input) {
                const mapPoint_t pane = MapPoint("func_fracture");
                schedule.At(5, processoutput::StandAt(pane.x, pane.y - 72.0f, 90));
                input.Hold(fireTic).Attack(true).Hold(fireTics).Attack(false).Hold(20);
            },
            fireTic + fireTics + 10,
            [](const tour::Checkpoints& c) {
                const EntityState& pane = gametours::At(c, "saved", "func_fracture");
                EXPECT_LE(pane.health, 0) << "the shots did not break the pane";
                EXPECT_GT(pane.droppedShards, 0) << "no shard was falling";
                EXPECT_GT(pane.attachedShards, 0) << "no shard held on in the frame";
            }};
}

// Over the pit: he falls in, and the lift sets off as he comes within its reach; saved on its way up.
Case LiftRising() {
    return {"pit",
            [](Schedule& schedule, tour::Input& input) {
                const mapPoint_t pit = MapPoint("pit_lift");
                schedule.At(5, processoutput::StandAt(pit.x, pit.y, 0));
                input.Hold(150);
            },
            125,
            [](const tour::Checkpoints& c) {
                const float depth = std::stof(datasetvalues::MapValue("world", "pit_lift", "height"));
                const EntityState& lift = gametours::At(c, "saved", "pit_lift");
                EXPECT_GT(lift.z, -depth + 1.0f) << "the lift had not set off";
                EXPECT_LT(lift.z, -1.0f) << "the lift was already up";
                EXPECT_LT(gametours::At(c, "saved", "player1").z, -1.0f) << "the player was not in the pit";
            }};
}

// On the shuttle's place: seated, turned towards the transport and a tic of thrust; saved once the transport holds it.
Case ShuttleHeld() {
    constexpr int turnTic = 25;
    constexpr int turnTics = 5;
    constexpr int thrustTic = 40;
    return {"held",
            [](Schedule& schedule, tour::Input& input) {
                const mapPoint_t place = MapPoint("shuttle_demo");
                const mapPoint_t transport = MapPoint("shuttle_transport");
                // Seated, the pilot faces north (a yaw of 90); the turn brings the transport dead ahead.
                const float bearing = std::atan2(transport.y - place.y, transport.x - place.x) * PI_DEGREES;
                schedule.At(5, processoutput::StandAt(place.x, place.y, 0));
                input.Hold(turnTic).Turn(bearing - 90.0f, 0.0f, turnTics).Hold(thrustTic - turnTic - turnTics);
                input.Move(USERCMD_MOVE_MAX).Hold(1).Stop().Hold(200);
            },
            thrustTic + 180,
            [](const tour::Checkpoints& c) {
                const mapPoint_t transport = MapPoint("shuttle_transport");
                const EntityState& shuttle = gametours::At(c, "saved", "shuttle_demo");
                EXPECT_LT(std::hypot(shuttle.x - transport.x, shuttle.y - transport.y), HELD_WITHIN)
                    << "the transport did not hold the shuttle";
                const EntityState& pilot = gametours::At(c, "saved", "player1");
                EXPECT_LT(std::hypot(pilot.x - shuttle.x, pilot.y - shuttle.y), HELD_WITHIN)
                    << "the player was not aboard the shuttle";
            }};
}

// The save round: the state listed, saved, loaded and saved twice more, then one frame on from the loaded game and
// from its save. A load ends the command demo (a map change closes it): what comes after it needs no input.
std::string SaveRound() {
    return "echo checkpoint saved\nentityState func_fracture\nentityState pit_lift\nentityState shuttle_demo\n"
           "entityState player1\nsaveGame a\nloadGame a\nsaveGame b\nloadGame b\nsaveGame c\n" +
           savedbytes::OneFrameOn("d");
}

TEST(GameProcessWorldSaves, APaneFallingALiftRisingAndAHeldShuttleLoadSaveAgainAndPlayOnAsTheyWereSaved) {
    for (const Case& c : {PaneFalling(), LiftRising(), ShuttleHeld()}) {
        SCOPED_TRACE(c.name);
        Schedule schedule;
        tour::Input input;
        c.setUp(schedule, input);
        schedule.At(c.saveTic, SaveRound());
        DemoEngine demo;
        const std::vector<std::string> arguments =
            tour::TourArguments(demo, "world", tour::ScriptedSettings(), schedule.Commands());
        std::string demoProblem;
        tour::Result played;
        played.run = demo.engine.RunScripted(
            arguments, tour::HEADER_WRITTEN,
            [&] {
                demoProblem = tour::WriteDemo(demo, "tour", input);
                return std::string(demoProblem.empty() ? "exec tour.cfg\n" : "quit\n");
            },
            300);
        tour::ReadPlayed(played, demoProblem);
        ASSERT_FALSE(played.run.timedOut) << processoutput::Tail(played.run.output);
        ASSERT_NE(played.played.find("tour: done"), std::string::npos) << processoutput::Tail(played.run.output);
        // A shard is flat: its rigid body's inertia is evened out, which a developer's console notes.
        EXPECT_EQ(tour::Problems(played.run.output, {"unbalanced inertia tensor for entity 'func_fracture'"}), "");
        c.underWay(played.checkpoints);

        const std::string loaded = Comparable(demo.Save("b"));
        ASSERT_FALSE(loaded.empty()) << processoutput::Tail(played.played);
        EXPECT_EQ(savedbytes::FirstDifference(Comparable(demo.Save("c")), loaded), -1)
            << "the loaded game writes the save it came from; -1 is no difference";
        const std::string onFromPlayed = Comparable(demo.Save("d_on"));
        ASSERT_FALSE(onFromPlayed.empty()) << processoutput::Tail(played.played);
        EXPECT_EQ(savedbytes::FirstDifference(onFromPlayed, Comparable(demo.Save("d_loaded_on"))), -1)
            << "a loaded game plays the next frame as the game it was saved from; -1 is no difference";
    }
}

}  // namespace
