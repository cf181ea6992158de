// The world map's wall-walk strip as a player walks it: from the plain floor
// he walks west onto its lane, and his up turns to the face of each piece of
// it he walks onto: the bevel at the foot of the west wall, the wall itself
// (his gravity into the wall, his eye out from it), where he stays while he
// walks up, the bevel at its top and the ceiling, along which he walks on
// upside down; off its far end the world's gravity takes him back down to the
// floor. Counted in game tics of a command demo, never by the clock.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "game/GameCVars.h"
#include "tests/game/process/ProcessOutput.h"
#include "tests/game/process/TourRun.h"
#include "tests/game/process/TourSchedule.h"

namespace {

using gametours::At;
using gametours::Schedule;
using gametours::Watched;
using tour::EntityState;

// The strip's lane runs along y = 1072 on the floor from x = 256 to the west wall, where its face stands 2 units
// out from the wall, up the wall and along the ceiling, whose face hangs 2 units down, back out to x = 256. Its
// bevels meet the wall 52 units above the floor and below the ceiling, and the ceiling 52 units out from the wall.
constexpr float LANE_Y = 1072.0f;
constexpr float STRIP_END_X = 256.0f;
constexpr float WALL_FACE_X = 2.0f;
constexpr float CEILING_FACE_Z = 254.0f;
constexpr float BEVEL_REACH = 52.0f;
constexpr float CEILING_Z = 256.0f;
// Half his box's width: a corner of it this far ahead or behind meets a bevel first.
const float HALF_WIDTH = std::stof(PM_BBOXWIDTH_DEFAULT) / 2.0f;
// At least half his walking pace over a watch.
constexpr float LEAST_STRIDE = 5.0f;
// East of the strip's end on the plain floor, facing west along the lane.
constexpr float START_X = 320.0f;

constexpr int PLACED_TIC = 5;
constexpr int WALK_TIC = 10;
constexpr int WALK_TICS = 420;
constexpr int WATCH_EVERY = 5;
// Walking from the start at his speed, the player is on the floor short of the strip at the first checkpoint,
// half way up the wall at the second and on the ceiling at the third.
constexpr int FLOOR_TIC = 20;
constexpr int WALL_TIC = 200;
constexpr int CEILING_TIC = 300;
constexpr int END_TIC = WALK_TIC + WALK_TICS;
// The 120 units of the wall clear of both bevels' reach take him more than 50 tics at his walking pace.
constexpr int LEAST_WALL_TICS = 40;

struct Up {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// The face of each piece of the strip the lane meets, in the order the player walks onto them, and the floor he
// drops back onto: his up turns to each of them.
const float HALF = std::sqrt(0.5f);
const std::pair<const char*, Up> FACES[] = {
    {"the floor", {0, 0, 1}},
    {"the floor bevel", {HALF, 0, HALF}},
    {"the wall", {1, 0, 0}},
    {"the top bevel", {HALF, 0, -HALF}},
    {"the ceiling", {0, 0, -1}},
    {"the floor again", {0, 0, 1}},
};
const Up WALL_UP = FACES[2].second;
const Up CEILING_UP = FACES[4].second;

float GravityLength(const EntityState& s) { return std::hypot(s.gravityX, s.gravityY, s.gravityZ); }

// The way up of his gravity: against it.
Up UpOf(const EntityState& s) {
    const float length = GravityLength(s);
    return length > 0.0f ? Up{-s.gravityX / length, -s.gravityY / length, -s.gravityZ / length} : Up{};
}

bool SameUp(const Up& a, const Up& b) {
    return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f && std::fabs(a.z - b.z) < 1e-3f;
}

std::string Describe(const Up& up) {
    return "(" + std::to_string(up.x) + " " + std::to_string(up.y) + " " + std::to_string(up.z) + ")";
}

class GameProcessWallWalk : public testing::Test {
protected:
    void SetUp() override {
        Schedule schedule;
        schedule.At(PLACED_TIC, processoutput::StandAt(START_X, LANE_Y, 180));
        schedule.Watch(WALK_TIC, END_TIC, WATCH_EVERY, "walk", "player1");
        schedule.Checkpoint(FLOOR_TIC, "floor").Checkpoint(WALL_TIC, "wall").Checkpoint(CEILING_TIC, "ceiling");
        tour::Input input;
        input.Hold(WALK_TIC).Move(USERCMD_MOVE_MAX).Hold(WALK_TICS).Stop().Hold(5);
        played = tour::Play("world", tour::ScriptedSettings(), input, schedule.Commands(), 300);
        ASSERT_FALSE(played.run.timedOut) << processoutput::Tail(played.run.output);
        EXPECT_EQ(tour::Problems(played.run.output, {}), "");
        walk = Watched(played.checkpoints, "walk", "player1");
        ASSERT_GT(walk.size(), static_cast<size_t>(WALK_TICS / WATCH_EVERY)) << processoutput::Tail(played.run.output);
    }

    // The watched states while his up was the given one.
    std::vector<std::pair<int, EntityState>> While(const Up& up) const {
        std::vector<std::pair<int, EntityState>> states;
        for (const auto& watched : walk) {
            if (SameUp(UpOf(watched.second), up)) {
                states.push_back(watched);
            }
        }
        return states;
    }

    tour::Result played;
    std::vector<std::pair<int, EntityState>> walk;
};

TEST_F(GameProcessWallWalk, HisUpTurnsToEachFaceOfTheStripHeWalksOntoAndTheWorldsGravityTakesHimBackOffItsEnd) {
    const float worldGravity = GravityLength(walk.front().second);
    ASSERT_GT(worldGravity, 0.0f);
    std::vector<Up> met;
    for (const auto& [tic, state] : walk) {
        EXPECT_NEAR(state.y, LANE_Y, 0.5f) << "off the lane at tic " << tic;
        EXPECT_NEAR(GravityLength(state), worldGravity, 0.5f) << "the strip changed his gravity's strength at " << tic;
        const Up up = UpOf(state);
        if (met.empty() || !SameUp(met.back(), up)) {
            met.push_back(up);
        }
    }
    ASSERT_EQ(met.size(), std::size(FACES)) << "his up did not turn face by face along the strip";
    for (size_t i = 0; i < met.size(); i++) {
        EXPECT_TRUE(SameUp(met[i], FACES[i].second))
            << "on " << FACES[i].first << " his up is " << Describe(met[i]) << ", not the face's normal";
    }
    const EntityState& back = walk.back().second;
    EXPECT_GT(back.x, STRIP_END_X) << "he did not walk off the ceiling's end";
    EXPECT_LT(back.z, 1.0f) << "the world's gravity did not take him back to the floor";
}

TEST_F(GameProcessWallWalk, HeStaysOnTheWallWhileHeWalksUpItAndOnTheCeilingWhileHeWalksAlongIt) {
    const auto onWall = While(WALL_UP);
    ASSERT_FALSE(onWall.empty()) << "he never stood on the wall";
    std::vector<int> clearOfTheBevels;
    for (size_t i = 0; i < onWall.size(); i++) {
        const auto& [tic, state] = onWall[i];
        if (i > 0) {
            EXPECT_GT(state.z, onWall[i - 1].second.z + LEAST_STRIDE) << "he did not walk up the wall at tic " << tic;
        }
        if (state.z >= BEVEL_REACH + HALF_WIDTH && state.z <= CEILING_Z - BEVEL_REACH - HALF_WIDTH) {
            EXPECT_NEAR(state.x, WALL_FACE_X, 1.0f) << "his feet are off the wall at tic " << tic;
            clearOfTheBevels.push_back(tic);
        }
    }
    ASSERT_FALSE(clearOfTheBevels.empty()) << "he never stood on the wall between its bevels";
    EXPECT_GE(clearOfTheBevels.back() - clearOfTheBevels.front(), LEAST_WALL_TICS) << "he did not stay on the wall";

    const auto onCeiling = While(CEILING_UP);
    ASSERT_FALSE(onCeiling.empty()) << "he never stood on the ceiling";
    for (size_t i = 0; i < onCeiling.size(); i++) {
        const auto& [tic, state] = onCeiling[i];
        if (i > 0) {
            EXPECT_GT(state.x, onCeiling[i - 1].second.x + LEAST_STRIDE) << "he did not walk along at tic " << tic;
        }
        if (state.x >= BEVEL_REACH + HALF_WIDTH) {
            EXPECT_NEAR(state.z, CEILING_FACE_Z, 1.0f) << "his feet are off the ceiling at tic " << tic;
        }
    }
    // A corner of his box over the strip's end still holds him to it.
    EXPECT_GT(onCeiling.back().second.x, STRIP_END_X) << "he fell off the ceiling short of the strip's end";
}

// His view turns with him: its eye stands as far out from the face he walks on as it stands over the floor.
TEST_F(GameProcessWallWalk, HisEyeStandsOutFromTheWallAndHangsDownFromTheCeiling) {
    const tour::Checkpoint& floor = played.checkpoints.at("floor");
    const EntityState& onFloor = At(played.checkpoints, "floor", "player1");
    const float eye = floor.view.z - onFloor.z;
    ASSERT_GT(eye, 32.0f) << "no eye height over the floor";

    const tour::Checkpoint& wall = played.checkpoints.at("wall");
    const EntityState& onWall = At(played.checkpoints, "wall", "player1");
    ASSERT_TRUE(SameUp(UpOf(onWall), WALL_UP)) << "not on the wall at tic " << WALL_TIC;
    EXPECT_NEAR(wall.view.x - onWall.x, eye, 1.0f) << "his eye does not stand out from the wall";
    // The view follows the climbing body a little behind.
    EXPECT_NEAR(wall.view.z, onWall.z, 4.0f);

    const tour::Checkpoint& ceiling = played.checkpoints.at("ceiling");
    const EntityState& onCeiling = At(played.checkpoints, "ceiling", "player1");
    ASSERT_TRUE(SameUp(UpOf(onCeiling), CEILING_UP)) << "not on the ceiling at tic " << CEILING_TIC;
    EXPECT_NEAR(onCeiling.z - ceiling.view.z, eye, 1.0f) << "his eye does not hang down from the ceiling";
    EXPECT_NEAR(ceiling.view.x, onCeiling.x, 4.0f);
}

}  // namespace
