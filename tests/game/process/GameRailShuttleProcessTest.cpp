// The world map's rail shuttle as a player pilots it: stepping onto its place
// boards it, his weapon is put aside and his hand holds the control stick,
// which is the shuttle's cockpit: steered round its circle, the shuttle marks
// on the stick when it last moved (the game time, negated, in its shader
// parameter 7), and once he leaves the hand is gone and his weapon is back.
// Counted in game tics of a command demo, never by the clock.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "tests/game/process/DataSetValues.h"
#include "tests/game/process/ProcessOutput.h"
#include "tests/game/process/TourRun.h"
#include "tests/game/process/TourSchedule.h"
#include "tests/support/TextPatterns.h"

namespace {

using gametours::Schedule;
using gametours::TIC_MS;
using tour::Checkpoint;
using tour::EntityState;

constexpr int BOARD_TIC = 5;
constexpr int BOARDED_TIC = 40;
constexpr int STEER_TIC = 45;
constexpr int STEER_TICS = 60;
constexpr int LEAVE_TIC = STEER_TIC + STEER_TICS + 10;
constexpr int LEFT_TIC = LEAVE_TIC + 60;
const char* const SHUTTLE = "vehicle_rail_shuttle";
// A spawned hand's own name is its class's, its definition's and its number.
const char* const CONTROL_HAND = "wqControlHand_hand_control_";

// The map script's report of the shuttle's cockpit: its name and the game time of the last move it marked there.
std::string PrintCockpit(const std::string& label) {
    return "echo " + label + "\ncall none world_rail_shuttle_cockpit\n";
}

struct Cockpit {
    std::string name;
    float movedSeconds = 0.0f;
};

bool CockpitAfter(const std::string& output, const std::string& label, Cockpit& cockpit) {
    textpattern::groups_t m;
    if (!textpattern::Search(processoutput::After(output, "\n" + label),
                             R"(\nworld: the rail shuttle's cockpit (\S+) last moved at (-?[0-9.]+))", m)) {
        return false;
    }
    cockpit = {m[1], std::stof(m[2])};
    return true;
}

// The entity of the checkpoint whose name begins with the prefix; nullptr without one.
const EntityState* Named(const Checkpoint& checkpoint, const std::string& prefix) {
    for (const auto& [name, state] : checkpoint.entities) {
        if (name.rfind(prefix, 0) == 0) {
            return &state;
        }
    }
    return nullptr;
}

TEST(GameProcessRailShuttle, ThePilotsControlHandIsTheRailShuttlesCockpitAndMarksItsMovesUntilHeLeaves) {
    ASSERT_EQ(datasetvalues::DefValue("world_game.def", SHUTTLE, "def_hand"), "hand_control")
        << "the rail shuttle gives its pilot no control hand";
    std::istringstream place(datasetvalues::MapValue("world", SHUTTLE, "origin"));
    float x = 0.0f, y = 0.0f;
    place >> x >> y;
    Schedule schedule;
    schedule.Checkpoint(BOARD_TIC - 1, "on_foot");
    schedule.At(BOARD_TIC, processoutput::StandAt(x, y, 0));
    schedule.Checkpoint(BOARDED_TIC, "boarded");
    schedule.At(BOARDED_TIC + 1, PrintCockpit("cockpit_at_rest"));
    schedule.At(STEER_TIC + STEER_TICS - 1, PrintCockpit("cockpit_steered"));
    schedule.Checkpoint(STEER_TIC + STEER_TICS, "steered");
    schedule.At(LEAVE_TIC, "toggleShuttle\n");
    schedule.Checkpoint(LEFT_TIC, "left");
    tour::Input input;
    input.Hold(STEER_TIC).Move(0, USERCMD_MOVE_MAX).Hold(STEER_TICS).Stop().Hold(LEFT_TIC - STEER_TIC - STEER_TICS + 5);

    const tour::Result played = tour::Play("world", tour::ScriptedSettings(), input, schedule.Commands(), 300);
    ASSERT_FALSE(played.run.timedOut) << processoutput::Tail(played.run.output);
    // The console's "call" takes its first word for a return key, which the report has no use for.
    EXPECT_EQ(tour::Problems(played.run.output, {"Function none did not exist",
                                                 "Return key assigned for function (world_rail_shuttle_cockpit)"}),
              "");
    const tour::Checkpoints& c = played.checkpoints;
    for (const char* label : {"on_foot", "boarded", "steered", "left"}) {
        ASSERT_EQ(c.count(label), 1u) << label << "\n" << processoutput::Tail(played.run.output);
    }

    const EntityState& onFoot = c.at("on_foot").entities.at("player1");
    EXPECT_EQ(Named(c.at("on_foot"), CONTROL_HAND), nullptr) << "a control hand before boarding";
    const EntityState& boarded = c.at("boarded").entities.at("player1");
    const EntityState& shuttle = c.at("boarded").entities.at(SHUTTLE);
    EXPECT_LT(std::hypot(boarded.x - shuttle.x, boarded.y - shuttle.y), 1.0f) << "the player did not board it";
    const EntityState* hand = Named(c.at("boarded"), CONTROL_HAND);
    ASSERT_NE(hand, nullptr) << "the pilot's hand does not hold the control stick";
    EXPECT_FALSE(hand->hidden);

    Cockpit atRest;
    ASSERT_TRUE(CockpitAfter(played.played, "cockpit_at_rest", atRest)) << processoutput::Tail(played.played);
    EXPECT_EQ(atRest.name.rfind(CONTROL_HAND, 0), 0u) << "the cockpit is not the pilot's control hand";
    EXPECT_EQ(atRest.movedSeconds, 0.0f) << "the cockpit marks a move before the shuttle was steered";
    Cockpit steered;
    ASSERT_TRUE(CockpitAfter(played.played, "cockpit_steered", steered)) << processoutput::Tail(played.played);
    EXPECT_EQ(steered.name, atRest.name) << "the cockpit changed while the pilot stayed on board";
    // Marked on the tic before the checkpoint's: a tic's game time before the time it closes with.
    const float steeredMs = static_cast<float>(c.at("steered").gameTimeMs);
    EXPECT_NEAR(steered.movedSeconds * 1000.0f, steeredMs - TIC_MS, TIC_MS + 1.0f)
        << "the cockpit does not mark the steered shuttle's last move";
    EXPECT_GT(std::hypot(c.at("steered").entities.at(SHUTTLE).x - shuttle.x,
                         c.at("steered").entities.at(SHUTTLE).y - shuttle.y),
              8.0f)
        << "the shuttle was not steered round";

    EXPECT_EQ(Named(c.at("left"), CONTROL_HAND), nullptr) << "the control hand stayed once the pilot left";
    EXPECT_EQ(c.at("left").entities.at("player1").weapon, onFoot.weapon) << "his weapon did not come back";
}

}  // namespace
