/*
 * Bounds credits and bets, computing sums in 64 bits before clamping, and settles the credit goal.
 */
#include "game/specific/minigames/CasinoRules.h"

#include <algorithm>

#include "game/gamesys/SaveGame.h"

namespace wqCasino {

int ClampCredits(long long credits) { return static_cast<int>(std::clamp(credits, 0LL, 1LL * MAX_CREDITS)); }

int ClampBet(long long bet) { return static_cast<int>(std::clamp(bet, 0LL, 1LL * MAX_BET)); }

int RaisedBet(int bet, int increment, int credits) {
    long long raised = 1LL * bet + increment;
    if (raised >= bet) {
        raised = std::min(raised, 1LL * credits);
    }
    return ClampBet(raised);
}

// A bet of 10 lowered by 3 gives 7; lowered by 10 or more it stops at 1, and a bet of 0 stays 0.
int LoweredBet(int bet, int increment) {
    if (increment < bet) {
        return ClampBet(1LL * bet - increment);
    }
    return bet > 1 ? 1 : bet;
}

void CheckRange(zkRestoreGame* savefile, const char* name, int value, int low, int high) {
    if (value < low || value > high) {
        savefile->Error("%s %d is outside %d..%d", name, value, low, high);
    }
}

}  // namespace wqCasino

wqCasinoResult SettleVictory(int credits, int& victory, const char* otherwise) {
    if (victory != 0 && credits >= victory) {
        // Zero means no goal, so a goal is reported once.
        victory = 0;
        return {"snd_victory", true};
    }
    return {otherwise, false};
}
