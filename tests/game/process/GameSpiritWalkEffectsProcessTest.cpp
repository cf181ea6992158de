// The spirit walk's effects met on the demo map by a player whose input is a
// command demo: the spirit walk's key (Q) flashes an effect at him as he
// leaves his body and the second press one as he returns, each gone within a
// second of play. Counted in game tics, never by the clock.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/specific/player/Player.h"
#include "tests/game/process/ProcessOutput.h"
#include "tests/game/process/TourRun.h"
#include "tests/game/process/TourSchedule.h"

namespace {

using gametours::Schedule;
using tour::Checkpoint;
using tour::EntityState;

// Tics from a key to the look at its effect: well inside the effect's life.
constexpr int EFFECT_TICS = 3;
// Tics from that look to the next: past the effect's life and its removal.
constexpr int SETTLE_TICS = 60;
// Tics from a look to the next key.
constexpr int LOOK_TICS = 5;
// How far from the player an effect of his may lie: his height and a little.
constexpr float NEAR_PLAYER = 96.0f;

// The effects running near the player at the look.
int EffectsNearThePlayer(const Checkpoint& look) {
    const EntityState& player = look.entities.at("player1");
    int near = 0;
    for (const auto& [name, state] : look.entities) {
        if (state.className.find("EntityFx") == std::string::npos) {
            continue;
        }
        const float dx = state.x - player.x;
        const float dy = state.y - player.y;
        const float dz = state.z - player.z;
        if (std::sqrt(dx * dx + dy * dy + dz * dz) <= NEAR_PLAYER) {
            near++;
        }
    }
    return near;
}

TEST(GameProcessSpiritWalkEffects, OnTheDemoMapLeavingAndReturningToTheBodyEachFlashABriefEffectAtThePlayer) {
    const char* const labels[] = {"before", "leaving", "walking", "returning", "back"};
    Schedule schedule;
    tour::Input input;
    // A look lists the state after the input of its tic: each is taken a few tics before the next key.
    input.Hold(30);
    schedule.Checkpoint(input.Tics(), "before");
    input.Hold(LOOK_TICS).Impulse(wqPlayer::IMPULSE_SPIRIT_WALK).Hold(EFFECT_TICS);
    schedule.Checkpoint(input.Tics(), "leaving");
    input.Hold(SETTLE_TICS);
    schedule.Checkpoint(input.Tics(), "walking");
    input.Hold(LOOK_TICS).Impulse(wqPlayer::IMPULSE_SPIRIT_WALK).Hold(EFFECT_TICS);
    schedule.Checkpoint(input.Tics(), "returning");
    input.Hold(SETTLE_TICS);
    schedule.Checkpoint(input.Tics(), "back");
    input.Hold(LOOK_TICS);

    tour::Result result;
    ASSERT_TRUE(gametours::PlayDemoLooks(input, schedule, {std::begin(labels), std::end(labels)}, result));
    const tour::Checkpoints& c = result.checkpoints;
    const auto bodyLeft = [&c](const char* label) {
        for (const auto& [name, state] : c.at(label).entities) {
            if (state.className == "wqSpiritProxy" && !state.hidden) {
                return true;
            }
        }
        return false;
    };
    ASSERT_FALSE(bodyLeft("before"));
    ASSERT_TRUE(bodyLeft("walking")) << "the spirit walk's key left no body behind";
    ASSERT_FALSE(bodyLeft("back")) << "the second press of the key did not bring him back";

    const int quiet = EffectsNearThePlayer(c.at("before"));
    EXPECT_GT(EffectsNearThePlayer(c.at("leaving")), quiet) << "no effect as the player left his body";
    EXPECT_EQ(EffectsNearThePlayer(c.at("walking")), quiet) << "the effect of leaving outlived its moment";
    EXPECT_GT(EffectsNearThePlayer(c.at("returning")), quiet) << "no effect as the player returned to his body";
    EXPECT_EQ(EffectsNearThePlayer(c.at("back")), quiet) << "the effect of returning outlived its moment";
}

}  // namespace
