// The world map's shuttle transport met by a player flying the map's shuttle:
// seated on it, he fires one shot (which costs power), turns towards the
// transport and gives one tic of thrust. The transport catches the shuttle
// in its zone and holds it at its origin: its looping sound starts on the
// dock's channel, its shader parameter 6 drops to 0 and the shuttle's power
// comes back to full. Holding the thrust carries the shuttle out of the zone,
// and the transport lets it go: the looper stops and parameter 6 is 1 again.
// Counted in game tics of a command demo, never by the clock.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "game/specific/vehicles/Dock.h"
#include "tests/game/process/DataSetValues.h"
#include "tests/game/process/ProcessOutput.h"
#include "tests/game/process/TourRun.h"
#include "tests/game/process/TourSchedule.h"
#include "tests/support/TextPatterns.h"

namespace {

using gametours::Schedule;
using gametours::Watched;
using tour::EntityState;

constexpr int BOARD_TIC = 5;
constexpr int BOARDED_TIC = 15;
constexpr int SHOT_TIC = 20;
constexpr int TURN_TIC = 25;
constexpr int TURN_TICS = 5;
constexpr int THRUST_TIC = 40;
// At the speed of one tic of thrust the transport is well over a second away; the watch runs on while it holds
// the shuttle.
constexpr int DOCKED_TIC = THRUST_TIC + 180;
constexpr int LEAVE_TIC = DOCKED_TIC + 5;
constexpr int LEAVE_TICS = 40;
constexpr int LEFT_TIC = LEAVE_TIC + LEAVE_TICS + 5;
constexpr int WATCH_EVERY = 2;
// Held by the transport's spring, the shuttle comes to rest this near its origin.
constexpr float HELD_WITHIN = 4.0f;
constexpr float PI_DEGREES = 180.0f / 3.14159265f;

using datasetvalues::mapPoint_t;

// A place the world map gives an entity.
mapPoint_t MapPoint(const std::string& name) { return datasetvalues::MapOrigin("world", name); }

float Flat(const EntityState& a, const mapPoint_t& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Where the checkpoint's line starts in the output (echo ends its words with a space), npos without it.
size_t CheckpointLine(const std::string& played, const std::string& label) {
    const std::string head = "\ncheckpoint " + label;
    for (size_t at = played.find(head); at != std::string::npos; at = played.find(head, at + 1)) {
        const size_t after = at + head.size();
        if (after < played.size() && (played[after] == ' ' || played[after] == '\n' || played[after] == '\r')) {
            return at;
        }
    }
    return std::string::npos;
}

// The text printed between the two checkpoints.
std::string Between(const std::string& played, const std::string& from, const std::string& to) {
    const size_t start = CheckpointLine(played, from);
    const size_t end = CheckpointLine(played, to);
    if (start == std::string::npos || end == std::string::npos || end < start) {
        ADD_FAILURE() << "no checkpoints " << from << " and " << to;
        return "";
    }
    return played.substr(start, end + 1 - start);
}

// Whether a line of the text shows the sound call ("StartSound", "StopSound") of the shader on the channel, on
// whichever emitter: "<time>ms: StopSound(<emitter>:<channel>): <shader>".
bool HasSoundLine(const std::string& text, const std::string& call, int channel, const std::string& shader) {
    const std::string line = "ms: " + call + "\\(\\d+:" + std::to_string(channel) + "\\): " + shader + "(:|$)";
    return !textpattern::FindAll(text, line, textpattern::lines_t::EACH_LINE).empty();
}

// The transport's shader parameter 6 as the listing showed it, -1 when it showed none.
float ParmSix(const tour::Checkpoints& c, const std::string& label) {
    const EntityState& transport = gametours::At(c, label, "shuttle_transport");
    return transport.parms.size() == 3 ? transport.parms[2] : -1.0f;
}

TEST(GameProcessShuttleTransport, AShuttleFlownIntoTheWorldMapsTransportIsHeldRefilledAndLetGoWhenItFliesOut) {
    const mapPoint_t shuttlePlace = MapPoint("shuttle_demo");
    const mapPoint_t transport = MapPoint("shuttle_transport");
    const std::string looper = datasetvalues::DefValue("world_game.def", "shuttle_transport", "snd_looper");
    std::istringstream zoneMaxs(datasetvalues::DefValue("world_game.def", "shuttle_transport", "dockingzonemaxs"));
    float zoneReach = 0.0f;
    zoneMaxs >> zoneReach;
    const int maxPower = std::stoi(datasetvalues::DefValue("vehicles.def", "shuttle_demo", "maxPower"));
    // Seated, the pilot faces north (a yaw of 90); the turn brings the transport dead ahead.
    const float bearing =
        std::atan2(transport.y - shuttlePlace.y, transport.x - shuttlePlace.x) * PI_DEGREES;

    Schedule schedule;
    schedule.At(BOARD_TIC, processoutput::StandAt(shuttlePlace.x, shuttlePlace.y, 0));
    schedule.Checkpoint(BOARDED_TIC, "boarded");
    schedule.Checkpoint(THRUST_TIC - 1, "turned");
    schedule.Watch(THRUST_TIC, DOCKED_TIC, WATCH_EVERY, "flight", "shuttle_demo");
    schedule.Checkpoint(DOCKED_TIC, "docked");
    schedule.Checkpoint(LEFT_TIC, "left");
    tour::Input input;
    input.Hold(SHOT_TIC).Attack(true).Hold(1).Attack(false).Hold(TURN_TIC - SHOT_TIC - 1);
    input.Turn(bearing - 90.0f, 0.0f, TURN_TICS).Hold(THRUST_TIC - TURN_TIC - TURN_TICS);
    input.Move(USERCMD_MOVE_MAX).Hold(1).Stop().Hold(LEAVE_TIC - THRUST_TIC - 1);
    input.Move(USERCMD_MOVE_MAX).Hold(LEAVE_TICS).Stop().Hold(LEFT_TIC - LEAVE_TIC - LEAVE_TICS + 5);

    std::vector<std::string> settings = tour::ScriptedSettings();
    settings.insert(settings.end(), {"+set", "s_noSound", "0", "+set", "s_showStartSound", "1"});
    const tour::Result played = tour::Play("world", settings, input, schedule.Commands(), 300);
    ASSERT_FALSE(played.run.timedOut) << processoutput::Tail(played.run.output);
    EXPECT_EQ(tour::Problems(played.run.output, {}), "");
    const tour::Checkpoints& c = played.checkpoints;

    const EntityState& boarded = gametours::At(c, "boarded", "player1");
    ASSERT_LT(Flat(boarded, shuttlePlace), 1.0f) << "the player was not seated";
    const EntityState& turned = gametours::At(c, "turned", "shuttle_demo");
    ASSERT_LT(turned.power, maxPower) << "the shot cost no power";
    EXPECT_EQ(ParmSix(c, "turned"), 1.0f) << "the empty transport does not show it";

    // The flight closes on the transport and ends held at its origin.
    const auto flight = Watched(c, "flight", "shuttle_demo");
    ASSERT_GT(flight.size(), 2u);
    EXPECT_LT(Flat(flight[1].second, transport), Flat(flight[0].second, transport)) << "flown away from it";
    const EntityState& docked = gametours::At(c, "docked", "shuttle_demo");
    EXPECT_LT(Flat(docked, transport), HELD_WITHIN) << "the transport did not hold the shuttle at its origin";
    EXPECT_NEAR(docked.z, transport.z, HELD_WITHIN);
    EXPECT_EQ(docked.power, maxPower) << "the transport did not give the shuttle's power back";
    EXPECT_EQ(ParmSix(c, "docked"), 0.0f) << "the carrying transport does not show it";
    EXPECT_TRUE(HasSoundLine(Between(played.played, "turned", "docked"), "StartSound", wqDock::CHANNEL_LOOPER, looper))
        << "the transport's looper did not start on its channel";

    // Thrust carries it out of the zone; the transport lets it go.
    const EntityState& left = gametours::At(c, "left", "shuttle_demo");
    EXPECT_GT(Flat(left, transport), zoneReach) << "the shuttle did not leave the transport's zone";
    EXPECT_EQ(ParmSix(c, "left"), 1.0f) << "the transport still shows a shuttle carried";
    EXPECT_TRUE(HasSoundLine(Between(played.played, "docked", "left"), "StopSound", wqDock::CHANNEL_LOOPER, looper))
        << "the transport's looper did not stop";
}

}  // namespace
