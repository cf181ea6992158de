// Artificial players on a listen server, in the engine with the real game
// module and no window: on the demo map and the arena each bot the match was
// filled with runs about, and one that dies clicks itself back into play long
// before the game would force it back. Positions come from "entityState" at
// checkpoints 50 game frames apart (com_fixedTic), each list closed by the
// game time, never from the clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tests/game/process/DemoEngine.h"
#include "tests/game/process/ProcessOutput.h"
#include "tests/game/process/TourRun.h"

namespace {

using processoutput::Tail;

constexpr int BOTS = 3;
constexpr int LOOKS = 24;
// The bot the test kills itself, after this look, so that every run sees a death.
constexpr int KILL_AFTER_LOOK = 3;
const char* const KILLED_BOT = "player2";
// Bots run far in a match; one that stood or stuck to a wall would stay within a few units. One that the
// others kill as soon as it spawns still gets this far now and then.
constexpr float LEAST_SPREAD = 32.0f;
// A bot that does not click waits for the forced respawn, 10.5 s after its death; a clicking one is back in
// about half a second, though it may die again where it spawned.
constexpr int LONGEST_DEATH_MS = 8000;
constexpr int KILLED_BACK_WITHIN_MS = 5000;
// Two hidden looks this close are one corpse, not a second death.
constexpr float SAME_CORPSE = 16.0f;
// Warnings are the tours' business; here only errors and sanitizer reports count.
const std::vector<std::string> ANY_WARNING = {""};

struct Look {
    tour::EntityState state;
    int gameTimeMs = 0;
};

float Apart(const tour::EntityState& a, const tour::EntityState& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The largest distance between two looks at the bot alive.
float Spread(const std::vector<Look>& looks) {
    float spread = 0.0f;
    for (const Look& a : looks) {
        for (const Look& b : looks) {
            if (!a.state.hidden && !b.state.hidden) {
                spread = std::max(spread, Apart(a.state, b.state));
            }
        }
    }
    return spread;
}

// The longest time the bot was seen hidden at one place: one death, from its first look to its last.
int LongestDeathMs(const std::vector<Look>& looks) {
    int longest = 0;
    int since = 0;
    for (size_t i = 0; i < looks.size(); i++) {
        const bool sameCorpse = i > 0 && looks[i - 1].state.hidden &&
                                Apart(looks[i - 1].state, looks[i].state) < SAME_CORPSE;
        if (!looks[i].state.hidden) {
            continue;
        }
        if (!sameCorpse) {
            since = looks[i].gameTimeMs;
        }
        longest = std::max(longest, looks[i].gameTimeMs - since);
    }
    return longest;
}

// One line a look: the game time, whether the bot was hidden, and where it was.
std::string Describe(const std::vector<Look>& looks) {
    std::string text;
    for (const Look& look : looks) {
        text += std::to_string(look.gameTimeMs) + (look.state.hidden ? " hidden at " : " alive at ") +
                std::to_string(look.state.x) + " " + std::to_string(look.state.y) + "\n";
    }
    return text;
}

class GameBotsProcess : public testing::TestWithParam<const char*> {};

TEST_P(GameBotsProcess, EveryBotRunsAboutAndIsBackInPlaySoonAfterItDies) {
    DemoEngine demo;
    std::string looks;
    for (int look = 0; look < LOOKS; look++) {
        looks += "wait 50\necho checkpoint " + std::to_string(look) + "\nentityState player*\n";
        if (look == KILL_AFTER_LOOK) {
            looks += std::string("damage ") + KILLED_BOT + " 1000\n";
        }
    }
    demo.engine.WriteFile("base/bot_looks.cfg", looks + "echo bots_done\nquit\n");
    std::vector<std::string> arguments = tour::ScriptedSettings();
    // The listen server takes any port the system gives it: no client joins.
    arguments.insert(arguments.end(), {"+set", "developer", "1", "+set", "net_allowCheats", "1", "+set", "net_port",
                                       "-1", "+set", "g_artificialPlayerCount", std::to_string(BOTS), "+spawnServer",
                                       GetParam(), "+exec", "bot_looks.cfg"});
    const EngineRun run = demo.engine.Run(arguments, 300);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ASSERT_NE(run.output.rfind("bots_done"), std::string::npos) << Tail(run.output);
    EXPECT_EQ(tour::Problems(run.output, ANY_WARNING), "");

    // Each bot's looks in order.
    const tour::Checkpoints checkpoints = tour::ReadCheckpoints(run.output);
    std::map<std::string, std::vector<Look>> bots;
    for (int look = 0; look < LOOKS; look++) {
        const auto found = checkpoints.find(std::to_string(look));
        ASSERT_NE(found, checkpoints.end()) << "look " << look << "\n" << Tail(run.output);
        ASSERT_GE(found->second.gameTimeMs, 0) << "look " << look << " has no game time";
        for (const auto& [name, state] : found->second.entities) {
            if (state.className.find("rtificial") != std::string::npos) {
                bots[name].push_back({state, found->second.gameTimeMs});
            }
        }
    }
    ASSERT_EQ(bots.size(), static_cast<size_t>(BOTS)) << Tail(run.output);
    for (const auto& [name, states] : bots) {
        ASSERT_EQ(states.size(), static_cast<size_t>(LOOKS)) << name << " left the match";
        EXPECT_GT(Spread(states), LEAST_SPREAD) << name << " stayed near (" << states[0].state.x << " "
                                                << states[0].state.y << ")";
        EXPECT_LT(LongestDeathMs(states), LONGEST_DEATH_MS) << name << " waited to be forced back into play";
    }

    // The damage killed the bot, unless it lay dead already (an obituary: its own death, or a kill credited to
    // the bot that hurt it last), and it is back in play soon, whatever else happens to it.
    const std::vector<Look>& killed = bots[KILLED_BOT];
    ASSERT_EQ(killed.size(), static_cast<size_t>(LOOKS));
    const size_t killLook = run.output.find("checkpoint " + std::to_string(KILL_AFTER_LOOK));
    const size_t nextLook = run.output.find("checkpoint " + std::to_string(KILL_AFTER_LOOK + 1));
    ASSERT_LT(killLook, nextLook);
    const std::string afterKill = run.output.substr(killLook, nextLook - killLook);
    EXPECT_TRUE(killed[KILL_AFTER_LOOK].state.hidden || afterKill.find(" died\n") != std::string::npos ||
                afterKill.find(" was killed by ") != std::string::npos)
        << afterKill;
    // Back in play: seen alive, or seen dead again at another place (on the demo map the others may kill it
    // where it spawns before the next look).
    const int killedAt = killed[KILL_AFTER_LOOK].gameTimeMs;
    const Look* corpse = nullptr;
    bool back = false;
    for (int look = KILL_AFTER_LOOK + 1; look < LOOKS && killed[look].gameTimeMs - killedAt <= KILLED_BACK_WITHIN_MS;
         look++) {
        const Look& seen = killed[look];
        if (!seen.state.hidden) {
            back = true;
        } else if (corpse == nullptr) {
            corpse = &seen;
        } else {
            back = back || Apart(corpse->state, seen.state) >= SAME_CORPSE;
        }
    }
    EXPECT_TRUE(back) << KILLED_BOT << " was not back in play within " << KILLED_BACK_WITHIN_MS
                      << " ms of its death; its looks:\n"
                      << Describe(killed) << Tail(run.output);
}

INSTANTIATE_TEST_SUITE_P(GameBots, GameBotsProcess, testing::Values("demo", "arena"));

}  // namespace
