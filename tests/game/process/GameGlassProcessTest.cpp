// The world map's glass met by a player: the pane in its doorway stops him
// when he walks into it; shot with his bolt gun until its health is gone, it
// breaks, and the shards round the hit fall to the floor, fade and are gone
// while those along the frame hold on; broken, it no longer stops him, and
// walking through he knocks out the shards he touches. Counted in game tics
// of a command demo, never by the clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "game/GameCVars.h"
#include "game/props/BrittleFracture.h"
#include "tests/game/process/DataSetValues.h"
#include "tests/game/process/ProcessOutput.h"
#include "tests/game/process/TourRun.h"
#include "tests/game/process/TourSchedule.h"

namespace {

using gametours::Schedule;
using gametours::TIC_MS;
using gametours::Watched;
using tour::EntityState;

constexpr int PLACED_TIC = 5;
constexpr int WALK_TIC = 10;
constexpr int WALK_TICS = 60;
constexpr int BLOCKED_TIC = WALK_TIC + WALK_TICS;
constexpr int BACK_TICS = 15;
constexpr int SHOT_TIC = BLOCKED_TIC + BACK_TICS + 10;
constexpr int WATCH_EVERY = 10;
constexpr int WATCH_END_TIC = SHOT_TIC + 400;
constexpr int THROUGH_TIC = WATCH_END_TIC + 5;
constexpr int THROUGH_TICS = 60;
constexpr int PASSED_TIC = THROUGH_TIC + THROUGH_TICS + 5;
// South of the pane, facing it.
constexpr float START_SOUTH = 72.0f;
// The player's half width: blocked by the pane, he stands this far from it.
const float PLAYER_HALF_WIDTH = std::stof(PM_BBOXWIDTH_DEFAULT) / 2.0f;

int DefInt(const std::string& file, const std::string& def, const std::string& key) {
    return datasetvalues::DefInt(file, def, key);
}

// The shots of the player's bolt gun the pane's health takes, and the tics attack is held to fire them.
int ShotsToBreak() {
    const int damage = DefInt("weapons.def", "damage_demo_bolt", "damage");
    const int health = DefInt("glass.def", "func_fracture", "health");
    return damage > 0 ? (health + damage - 1) / damage : 0;
}

int TicsForShots(int shots) {
    const float rateMs = std::stof(datasetvalues::DefValue("weapons.def", "fireinfo_demo_boltgun", "fireRate")) * 1000;
    // Held past the last shot's tic but short of the next one.
    return static_cast<int>((static_cast<float>(shots) - 0.5f) * rateMs) / TIC_MS + 1;
}

TEST(GameProcessGlass, TheWorldMapsPaneStopsAPlayerBreaksWhenShotAndItsShardsFallFadeAndGo) {
    std::istringstream place(datasetvalues::MapValue("world", "func_fracture", "origin"));
    float x = 0.0f, y = 0.0f;
    place >> x >> y;
    const int shots = ShotsToBreak();
    ASSERT_GT(shots, 0);
    const int shotTics = TicsForShots(shots);
    Schedule schedule;
    schedule.At(PLACED_TIC, processoutput::StandAt(x, y - START_SOUTH, 90));
    schedule.Checkpoint(BLOCKED_TIC, "blocked");
    schedule.Watch(SHOT_TIC, WATCH_END_TIC, WATCH_EVERY, "pane", "func_fracture");
    schedule.Checkpoint(PASSED_TIC, "passed");
    tour::Input input;
    input.Hold(WALK_TIC).Move(USERCMD_MOVE_MAX).Hold(WALK_TICS).Move(-USERCMD_MOVE_MAX).Hold(BACK_TICS).Stop();
    input.Hold(SHOT_TIC - BLOCKED_TIC - BACK_TICS).Attack(true).Hold(shotTics).Attack(false);
    input.Hold(THROUGH_TIC - SHOT_TIC - shotTics).Move(USERCMD_MOVE_MAX).Hold(THROUGH_TICS).Stop().Hold(5);

    const tour::Result played = tour::Play("world", tour::ScriptedSettings(), input, schedule.Commands(), 300);
    ASSERT_FALSE(played.run.timedOut) << processoutput::Tail(played.run.output);
    // A shard is flat: its rigid body's inertia is evened out, which a developer's console notes.
    EXPECT_EQ(tour::Problems(played.run.output, {"unbalanced inertia tensor for entity 'func_fracture'"}), "");
    const tour::Checkpoints& c = played.checkpoints;

    const EntityState& blocked = gametours::At(c, "blocked", "player1");
    EXPECT_LT(blocked.y, y - PLAYER_HALF_WIDTH) << "the player walked into the intact pane";
    EXPECT_GT(blocked.y, y - PLAYER_HALF_WIDTH - 4.0f) << "the player did not walk up to the pane";

    const auto pane = Watched(c, "pane", "func_fracture");
    ASSERT_FALSE(pane.empty()) << processoutput::Tail(played.run.output);
    const EntityState& whole = pane.front().second;
    ASSERT_GT(whole.shards, 1) << "the pane is not cut into shards";
    EXPECT_EQ(whole.attachedShards, whole.shards) << "shards fell before the shots";
    // The shots break it: the shards round the hit drop while those along the frame hold on; the dropped ones fall
    // to the floor, fade from 2 s after their drop and are gone at 5 s.
    const auto dropped = [](const auto& listed) { return listed.second.droppedShards > 0; };
    const auto broken = std::find_if(pane.begin(), pane.end(), dropped);
    ASSERT_NE(broken, pane.end()) << "the shots dropped no shard";
    const int brokenTic = broken->first;
    const EntityState& hit = broken->second;
    EXPECT_LE(hit.health, 0);
    EXPECT_GT(hit.attachedShards, 0) << "no shard held on in the frame";
    const int fadeStartTic = brokenTic + zkBrittleFracture::SHARD_FADE_START_MS / TIC_MS;
    const int goneTic = brokenTic + zkBrittleFracture::SHARD_LIFE_MS / TIC_MS + WATCH_EVERY;
    float fade = 1.0f;
    float restingTop = hit.droppedTop;
    for (auto at = broken; at != pane.end(); ++at) {
        const auto& [tic, state] = *at;
        if (tic >= goneTic) {
            EXPECT_EQ(state.droppedShards, 0) << "dropped shards outlived their time at tic " << tic;
            EXPECT_EQ(state.shards, hit.attachedShards) << "the frame lost shards at tic " << tic;
            continue;
        }
        if (state.droppedShards == 0) {
            continue;  // gone on the tic itself
        }
        restingTop = state.droppedTop;
        if (tic <= fadeStartTic - WATCH_EVERY) {
            EXPECT_EQ(state.shardFade, 1.0f) << "shards faded before 2 s at tic " << tic;
        } else if (tic >= fadeStartTic + WATCH_EVERY) {
            EXPECT_LT(state.shardFade, fade) << "the shards did not fade on at tic " << tic;
        }
        fade = state.shardFade;
    }
    ASSERT_GE(pane.back().first, goneTic) << "the watch ended before the shards' time was up";
    // Every dropped shard came down: at the last the highest lies below where the lowest was first seen.
    EXPECT_LT(restingTop, hit.droppedLow) << "dropped shards did not fall";
    EXPECT_LT(fade, 0.2f) << "the shards were not faded out before they went";

    // Broken, the doorway no longer stops the player, and walking through it he knocks out the shards he touches.
    EXPECT_GT(gametours::At(c, "passed", "player1").y, y + PLAYER_HALF_WIDTH) << "the broken pane stopped the player";
    EXPECT_LT(gametours::At(c, "passed", "func_fracture").attachedShards, hit.attachedShards)
        << "walking through knocked out no shard";
}

}  // namespace
