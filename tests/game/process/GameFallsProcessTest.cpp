// The player's landings on the data set's maps, in the engine with the real
// game module. Set down in the air over the world map's floor, a drop no
// higher than a jump and one just short of the player's soft fall height
// cost him nothing; set down over the mouth of the world map's pit, he drops
// in, lands hard on its lift's plate at the bottom and loses the share of the
// hard landing's damage that his speed gives (against the plate, which starts
// up as he reaches it), and the lift carries him back up to the floor. Every
// landing from past the jump height thuds; the hop does not. Dropped in over
// the inspector on the pit's fixed floor, he lands on its head and hurts it by
// his landing's share. Frames are counted with "wait", never time.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "game/GameCVars.h"
#include "framework/input/UsercmdGen.h"
#include "game/GameLocal.h"
#include "tests/engine/process/EngineProcess.h"
#include "tests/engine/process/RunOutput.h"
#include "tests/game/process/DataSetValues.h"
#include "tests/game/process/DemoEngine.h"
#include "tests/game/process/ProcessOutput.h"
#include "tests/support/TextPatterns.h"

namespace {

using processoutput::HealthAfter;
using processoutput::Tail;

// The world's gravity (the game's default) and the eye height "setviewpos" takes: a view at 70 sets the feet
// down at 2.25, just over the floor.
constexpr float WORLD_GRAVITY = STANDARD_GRAVITY;
constexpr float FLOOR_VIEW = 70.0f;
constexpr float FEET_OVER_FLOOR = 2.25f;
// A game frame at one tic a frame.
constexpr float FRAME_SECONDS = USERCMD_MSEC / 1000.0f;
// The player's jump height (the game's default of "pm_jumpheight").
const float JUMP_HEIGHT = std::stof(PM_JUMPHEIGHT_DEFAULT);
// Where the short drops come down: open floor east of the pit.
constexpr float HOP_X = 992.0f;
constexpr float HOP_Y = 672.0f;
// Frames for a drop to come to rest, and for the pit's lift to carry the player up and stand at the top (its wait
// keeps it there for about 190 frames).
constexpr int SETTLE_FRAMES = 90;
constexpr int LIFT_FRAMES = 210;
// The landing speed falls between two frames' gravity steps, and the damage is counted in whole points.
constexpr int LOSS_TOLERANCE = 2;

float PlayerValue(const std::string& key) {
    return std::stof(datasetvalues::DefValue("player.def", zkGameLocal::PLAYER_CLASS, key));
}

float LandingSpeed(float height) { return std::sqrt(2.0f * height * WORLD_GRAVITY); }

// The health a hard landing at the speed takes at the neutral difficulty: the hard fall damage's share from
// nothing at the soft fall height's landing speed to the whole at the fatal one's.
int HardLandingLoss(float speed) {
    const float soft = LandingSpeed(PlayerValue("fallDist_soft"));
    const float fatal = LandingSpeed(PlayerValue("fallDist_fatal"));
    const float share = std::clamp((speed - soft) / (fatal - soft), 0.0f, 1.0f);
    const std::string hardDef = datasetvalues::DefValue("player.def", zkGameLocal::PLAYER_CLASS, "def_damageHardFall");
    return static_cast<int>(static_cast<float>(datasetvalues::DefInt("damage.def", hardDef, "damage")) * share);
}

std::string SetView(float x, float y, float z) {
    std::ostringstream line;
    line << "setviewpos " << x << " " << y << " " << z << " 0\n";
    return line.str();
}

std::string Look(const std::string& label) { return "echo " + label + "\nentityState player1\n"; }

// Whether the sound started between the echoes of the two labels.
bool StartedBetween(const std::string& output, const std::string& from, const std::string& to,
                    const std::string& sound) {
    const size_t begin = output.find("\n" + from);
    const size_t end = begin == std::string::npos ? std::string::npos : output.find("\n" + to, begin + 1);
    if (end == std::string::npos) {
        ADD_FAILURE() << "no echo of " << from << " followed by one of " << to;
        return false;
    }
    const std::string between = output.substr(begin, end - begin);
    return between.find("): " + sound + ": ") != std::string::npos;
}

TEST(GameProcessFalls, ShortDropsCostNothingAndTheWorldMapsPitHurtsAndLiftsThePlayerOut) {
    std::istringstream liftOrigin(datasetvalues::MapValue("world", "pit_lift", "origin"));
    float pitX = 0.0f;
    float pitY = 0.0f;
    ASSERT_TRUE(liftOrigin >> pitX >> pitY) << "the world map has no pit lift";
    const float depth = std::stof(datasetvalues::MapValue("world", "pit_lift", "height"));
    const float liftSpeed = std::stof(datasetvalues::MapValue("world", "pit_lift", "speed"));
    const float softHeight = PlayerValue("fallDist_soft");
    ASSERT_GT(depth, softHeight) << "the pit is too shallow to hurt";
    const struct {
        const char* label;
        float height;
        bool lands;  // past the jump height: a landing that sounds
    } hops[] = {
        {"falls_hop", JUMP_HEIGHT, false},
        {"falls_soft", softHeight - 16.0f, true},
    };
    std::string commands = "wait 60\n" + Look("falls_start");
    for (const auto& hop : hops) {
        commands += SetView(HOP_X, HOP_Y, FLOOR_VIEW + hop.height) + "wait " + std::to_string(SETTLE_FRAMES) + "\n" +
                    Look(hop.label);
    }
    commands += SetView(pitX, pitY, FLOOR_VIEW) + "wait " + std::to_string(SETTLE_FRAMES) + "\n" + Look("falls_pit") +
                "wait " + std::to_string(LIFT_FRAMES) + "\n" + Look("falls_lifted") + "quit\n";
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    demo.engine.WriteFile("base/falls.cfg", commands);
    const EngineRun run = demo.engine.Run({"+set", "com_fixedTic", "1", "+set", "s_noSound", "0", "+set",
                                           "s_showStartSound", "1", "+devmap", "world", "+exec", "falls.cfg"},
                                          120);
    ASSERT_TRUE(processoutput::EndedCleanly(run));

    const int start = HealthAfter(run.output, "falls_start");
    ASSERT_GT(start, 0) << Tail(run.output);
    const std::string thud = datasetvalues::DefValue("player.def", zkGameLocal::PLAYER_CLASS, "snd_land_metal");
    std::string before = "falls_start";
    for (const auto& hop : hops) {
        SCOPED_TRACE(hop.label);
        processoutput::Place landed;
        ASSERT_TRUE(processoutput::OriginAfter(run.output, std::string("\n") + hop.label, "player1: ", landed));
        EXPECT_NEAR(landed.z, 0.0f, 2.0f) << "the player did not come down onto the floor";
        EXPECT_EQ(HealthAfter(run.output, hop.label), start) << "a drop short of the soft fall height hurt";
        EXPECT_EQ(StartedBetween(run.output, before, hop.label, thud), hop.lands) << "the landing's thud";
        before = hop.label;
    }
    processoutput::Place fell;
    ASSERT_TRUE(processoutput::OriginAfter(run.output, "\nfalls_pit", "player1: ", fell)) << Tail(run.output);
    EXPECT_LT(fell.z, -softHeight * 0.5f) << "the player is not down in the pit";
    // The plate sets off as he comes within reach of it and meets him at no more than its own speed.
    const float fallSpeed = LandingSpeed(depth + FEET_OVER_FLOOR);
    const int hurt = HealthAfter(run.output, "falls_pit");
    EXPECT_GE(start - hurt, HardLandingLoss(fallSpeed) - LOSS_TOLERANCE)
        << "the landing in the pit took less than the hard landing's share";
    EXPECT_LE(start - hurt, HardLandingLoss(fallSpeed + liftSpeed) + LOSS_TOLERANCE)
        << "the landing in the pit took more than the hard landing's share";
    EXPECT_GT(hurt, 0) << "the pit is no fatal fall";
    EXPECT_TRUE(StartedBetween(run.output, before, "falls_pit", thud)) << "the landing in the pit made no thud";
    processoutput::Place lifted;
    ASSERT_TRUE(processoutput::OriginAfter(run.output, "\nfalls_lifted", "player1: ", lifted)) << Tail(run.output);
    EXPECT_NEAR(lifted.z, 0.0f, 2.0f) << "the pit's lift did not carry the player back up to the floor";
    EXPECT_EQ(HealthAfter(run.output, "falls_lifted"), hurt) << "the ride up changed the player's health";
}

// What a landing at the speed deals to what it comes down on: the damage's share from nothing at the soft fall
// height's landing speed to the whole at the fatal one's.
int FellOntoLoss(const std::string& damageDef, float speed) {
    const float soft = LandingSpeed(PlayerValue("fallDist_soft"));
    const float fatal = LandingSpeed(PlayerValue("fallDist_fatal"));
    const float share = std::clamp((speed - soft) / (fatal - soft), 0.0f, 1.0f);
    return static_cast<int>(static_cast<float>(datasetvalues::DefInt("damage.def", damageDef, "damage")) * share);
}

// The monster's health on the first "entityState" line of it after the marker's echo, -1 when none shows.
int MonsterHealthAfter(const std::string& output, const std::string& marker, const std::string& name) {
    textpattern::groups_t health;
    const std::string after = processoutput::After(output, "\n" + marker);
    return textpattern::Search(after, "\n" + name + R"re(: \S+ origin \([^)]*\) health (-?\d+))re", health)
               ? std::stoi(health[1])
               : -1;
}

// Dropped into the world map's pit over the inspector standing on its fixed floor west of the lift, the player lands
// on its head:
// the inspector loses the fell-onto damage's share that his landing speed gives, the same share as his own hard
// landing takes from him.
TEST(GameProcessFalls, APlayerDroppingOntoThePitsInspectorHurtsItByTheShareOfHisLanding) {
    const std::string inspector = "pit_inspector";
    const datasetvalues::mapPoint_t stands = datasetvalues::MapOrigin("world", inspector);
    const std::string inspectorClass = datasetvalues::MapValue("world", inspector, "classname");
    ASSERT_FALSE(inspectorClass.empty()) << "the world map's pit holds no inspector";
    float height = 0.0f;
    ASSERT_EQ(std::sscanf(datasetvalues::DefValue("monsters_game.def", inspectorClass, "size").c_str(), "%*f %*f %f",
                          &height),
              1);
    const std::string fellOnto = datasetvalues::DefValue("player.def", zkGameLocal::PLAYER_CLASS, "def_damageFellOnto");
    ASSERT_FALSE(fellOnto.empty()) << "the player hurts nothing he lands on";
    const std::string look = "entityState " + inspector + "\n";
    const std::string commands = "wait 60\n" + Look("onto_start") + look + SetView(stands.x, stands.y, FLOOR_VIEW) +
                                 "wait " + std::to_string(SETTLE_FRAMES) + "\n" + Look("onto_landed") + look + "quit\n";
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    demo.engine.WriteFile("base/fell_onto.cfg", commands);
    const EngineRun run =
        demo.engine.Run({"+set", "com_fixedTic", "1", "+devmap", "world", "+exec", "fell_onto.cfg"}, 120);
    ASSERT_TRUE(processoutput::EndedCleanly(run));

    // Landed on its head, he is not left standing there: an actor is no floor to stand on.
    processoutput::Place landed;
    ASSERT_TRUE(processoutput::OriginAfter(run.output, "\nonto_landed", "player1: ", landed)) << Tail(run.output);
    EXPECT_LT(landed.z, -PlayerValue("fallDist_soft")) << "the player is not down in the pit";
    // The landing speed is that of the frame before he touched it: up to a frame's gravity short of the drop's.
    const float speed = LandingSpeed(FEET_OVER_FLOOR - (stands.z + height));
    const float slowest = speed - WORLD_GRAVITY * FRAME_SECONDS;
    const int hurt = HealthAfter(run.output, "onto_start") - HealthAfter(run.output, "onto_landed");
    EXPECT_GE(hurt, HardLandingLoss(slowest) - 1) << "the player's landing took less than the hard landing's share";
    EXPECT_LE(hurt, HardLandingLoss(speed) + 1) << "the player's landing took more than the hard landing's share";
    const int before = MonsterHealthAfter(run.output, "onto_start", inspector);
    const int after = MonsterHealthAfter(run.output, "onto_landed", inspector);
    ASSERT_GT(before, 0) << Tail(run.output);
    const int lost = before - after;
    EXPECT_GE(lost, FellOntoLoss(fellOnto, slowest) - 1) << "the inspector lost less than the landing's share";
    EXPECT_LE(lost, FellOntoLoss(fellOnto, speed) + 1) << "the inspector lost more than the landing's share";
    EXPECT_GT(lost, 0) << "the player's landing did not hurt the inspector";
}

}  // namespace
