// The world map's ladder as a player meets it, counted in game tics of a
// command demo, never by the clock. Set down on the pit's fixed floor facing
// the ladder up its west wall, he walks into it and his forward move climbs
// it, held against its face, no faster than the climb's speed, and at its top
// he steps off onto the room's floor and walks on; creeping backwards off the
// floor's edge there, still facing it, he drops by its face, takes hold of it
// again and his backward move takes him down it to the pit's floor, no faster
// than the climb's speed, unhurt where a drop into the pit hurts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "game/physics/actor/Physics_Player.h"
#include "game/GameCVars.h"
#include "tests/game/process/DataSetValues.h"
#include "tests/game/process/ProcessOutput.h"
#include "tests/game/process/TourRun.h"
#include "tests/game/process/TourSchedule.h"
#include "tests/support/TextPatterns.h"

namespace {

using gametours::PlayWorld;
using gametours::Schedule;
using gametours::TIC_MS;
using gametours::Watched;
using tour::EntityState;

constexpr const char* LADDER_MATERIAL = "textures/demo/ladder";
// Half the player's box: he stands this far from what stops him.
const float PLAYER_HALF_WIDTH = std::stof(PM_BBOXWIDTH_DEFAULT) / 2.0f;
// The view's height over a floor that sets him down standing on it.
constexpr float VIEW_OVER_FEET = processoutput::STANDING_VIEW_Z;
// The fastest a climb takes him up or down a ladder, in units a second.
constexpr float LADDER_SPEED = zkPhysics_Player::LADDER_SPEED;
// Rounding of the printed origins, and how far over a floor a player standing on it is printed.
constexpr float ORIGIN_SLACK = 0.1f;
constexpr float STANDING_SLACK = 1.0f;
// A step off the ladder's top onto the floor lifts him by up to a step's height within one tic.
const float STEP_HEIGHT = std::stof(PM_STEPSIZE_DEFAULT);

struct Box {
    float minX = 0.0f, minY = 0.0f, minZ = 0.0f, maxX = 0.0f, maxY = 0.0f, maxZ = 0.0f;
};

// The box of the first brush on the map all of whose six faces are painted with the material and lie across the
// axes; false when there is none.
bool AxialBrushOf(const std::string& mapName, const std::string& material, Box& box) {
    const std::string text = datasetvalues::DataFile("maps/" + mapName + ".map");
    // "( a b c d ) ( ( texture row ) ( texture row ) ) "material"": the plane's four numbers.
    const std::string planeNumbers = R"re(\(\s*(-?[\d.]+) (-?[\d.]+) (-?[\d.]+) (-?[\d.]+)\s*\))re";
    const std::string face = planeNumbers + R"re(\s*\(\s*\([^)]*\)\s*\([^)]*\)\s*\)\s*")re";
    size_t at = 0;
    while ((at = text.find("brushDef3", at)) != std::string::npos) {
        const size_t end = text.find("\n }", at);
        const std::string brush = text.substr(at, end - at);
        at = end;
        const auto faces = textpattern::FindAll(brush, face + material + "\"");
        if (faces.size() != 6) {
            continue;
        }
        // A face a x + b y + c z + d = 0 with an outward axis normal bounds the brush at -d along it.
        float bounds[2][3] = {};
        int axial = 0;
        for (const textpattern::groups_t& plane : faces) {
            const float normal[3] = {std::stof(plane[1]), std::stof(plane[2]), std::stof(plane[3])};
            if (std::count(normal, normal + 3, 0.0f) != 2) {
                break;
            }
            const int axis = normal[0] != 0.0f ? 0 : (normal[1] != 0.0f ? 1 : 2);
            bounds[normal[axis] > 0.0f ? 1 : 0][axis] = -std::stof(plane[4]) / normal[axis];
            axial++;
        }
        if (axial == 6) {
            box = {bounds[0][0], bounds[0][1], bounds[0][2], bounds[1][0], bounds[1][1], bounds[1][2]};
            return true;
        }
    }
    return false;
}

constexpr int PLACED_TIC = 5;
constexpr int CLIMB_TIC = 20;
// Up the pit's 256 units at the climb's speed, some 160 tics, and on across the floor.
constexpr int CLIMB_TICS = 200;
constexpr int BACK_TIC = CLIMB_TIC + CLIMB_TICS;
// Backwards at a walk to near the floor's edge, and then a creep, slow enough that off the edge he drops by the
// ladder's face, within reach of it, and takes hold.
constexpr int BACK_TICS = 42;
constexpr int8_t CREEP = 10;
constexpr int CREEP_TICS = 320;
// Down the pit at the climb's speed, some 150 tics.
constexpr int DOWN_TICS = 200;
constexpr int WATCH_EVERY = 2;
constexpr int WATCH_END_TIC = BACK_TIC + BACK_TICS + CREEP_TICS + DOWN_TICS;
const float ONTO_THE_FLOOR = 2.0f * PLAYER_HALF_WIDTH;

TEST(GameProcessLadder, APlayerClimbsThePitsLadderOntoTheFloorWithHisForwardMoveAndBackwardsDownItUnhurt) {
    Box ladder;
    ASSERT_TRUE(AxialBrushOf("world", LADDER_MATERIAL, ladder)) << "the world map has no ladder";
    ASSERT_LT(ladder.maxX - ladder.minX, ladder.maxY - ladder.minY) << "the ladder does not face along x";
    const float depth = std::stof(datasetvalues::MapValue("world", "pit_lift", "height"));
    const float pitFloor = -depth;
    ASSERT_NEAR(ladder.minZ, pitFloor, 0.5f) << "the ladder does not stand on the pit's floor";
    ASSERT_NEAR(ladder.maxZ, 0.0f, 0.5f) << "the ladder does not reach the room's floor";
    // On its east face, which the pit opens onto; the lift stands clear of him there.
    const float held = ladder.maxX + PLAYER_HALF_WIDTH;
    const float middle = (ladder.minY + ladder.maxY) * 0.5f;

    Schedule schedule;
    schedule.At(PLACED_TIC, processoutput::SetViewPos(held + 4.0f, middle, pitFloor + VIEW_OVER_FEET, 180.0f));
    schedule.Checkpoint(CLIMB_TIC - 2, "start");
    schedule.Watch(CLIMB_TIC, WATCH_END_TIC, WATCH_EVERY, "ladder", "player1");
    tour::Input input;
    input.Hold(CLIMB_TIC).Move(USERCMD_MOVE_MAX).Hold(CLIMB_TICS).Move(-USERCMD_MOVE_MAX).Hold(BACK_TICS).Move(-CREEP).Hold(CREEP_TICS);
    input.Move(-USERCMD_MOVE_MAX).Hold(DOWN_TICS).Stop().Hold(5);
    const tour::Result played = PlayWorld(input, schedule);

    const EntityState& start = gametours::At(played.checkpoints, "start", "player1");
    ASSERT_NEAR(start.z, pitFloor, STANDING_SLACK) << "the player was not set down on the pit's floor";
    const auto watched = Watched(played.checkpoints, "ladder", "player1");
    ASSERT_GT(watched.size(), 100u) << processoutput::Tail(played.played);

    // The most a climb moves him along the ladder between two looks.
    const float fastest = LADDER_SPEED * WATCH_EVERY * TIC_MS / 1000.0f + ORIGIN_SLACK;
    // Below where a step takes him off its top, above the pit's floor.
    const auto alongTheLadder = [&](const EntityState& at) {
        return at.z < -STEP_HEIGHT && at.z > pitFloor + STANDING_SLACK;
    };
    int reachedTheFloor = -1;
    size_t backOnTheLadder = 0;
    size_t downAgain = 0;
    for (size_t i = 1; i < watched.size() && downAgain == 0; i++) {
        const auto& [tic, at] = watched[i];
        const float rise = at.z - watched[i - 1].second.z;
        const bool climbing = tic <= BACK_TIC;
        const bool goingDown = !climbing && backOnTheLadder != 0;
        if ((climbing || goingDown) && alongTheLadder(at)) {
            EXPECT_NEAR(at.x, held, 0.5f) << "he is not held against the ladder's face at tic " << tic;
            EXPECT_NEAR(at.y, middle, 0.5f) << "he moved along the ladder's face at tic " << tic;
        }
        if (climbing) {
            if (alongTheLadder(at)) {
                EXPECT_GE(rise, -ORIGIN_SLACK) << "he slipped down the ladder while climbing at tic " << tic;
            }
            // The step off its top lifts him by up to a step's height at once.
            EXPECT_LE(rise, fastest + (at.z > -STEP_HEIGHT ? STEP_HEIGHT : 0.0f))
                << "he climbed faster than the ladder's speed at tic " << tic;
            if (reachedTheFloor < 0 && std::fabs(at.z) < STANDING_SLACK && at.x < ladder.minX - ONTO_THE_FLOOR) {
                reachedTheFloor = tic;
            }
        } else if (goingDown) {
            EXPECT_LE(rise, ORIGIN_SLACK) << "he rose while going down the ladder at tic " << tic;
            EXPECT_GE(rise, -fastest) << "he fell rather than went down the ladder at tic " << tic;
            if (std::fabs(at.z - pitFloor) < STANDING_SLACK) {
                downAgain = i;
            }
        } else if (alongTheLadder(at) && std::fabs(at.x - held) < 0.5f) {
            backOnTheLadder = i;
        }
    }
    EXPECT_GE(reachedTheFloor, 0) << "he never climbed out of the pit onto the room's floor";
    ASSERT_NE(backOnTheLadder, 0u) << "creeping backwards off the floor's edge he never took hold of the ladder";
    ASSERT_NE(downAgain, 0u) << "he never came back down the ladder to the pit's floor";
    // The way down from where he took hold, at no more than the climb's speed, takes this many tics.
    const float wayDown = watched[backOnTheLadder].second.z - pitFloor;
    const int leastTics = static_cast<int>(wayDown / LADDER_SPEED * 1000.0f) / TIC_MS - WATCH_EVERY;
    EXPECT_GE(watched[downAgain].first - watched[backOnTheLadder].first, leastTics)
        << "he came down faster than the ladder's speed";
    // A look after he set foot on the pit's floor, where a landing from a drop would have hurt him.
    const EntityState& landed = watched[std::min(downAgain + 2, watched.size() - 1)].second;
    EXPECT_EQ(landed.health, start.health) << "the climb up and down the ladder hurt him";
}

}  // namespace
