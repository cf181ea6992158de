#ifndef GAME_SPECIFIC_CASINORULES_H
#define GAME_SPECIFIC_CASINORULES_H

// What the card and slot consoles share: the limits of credits and bets, the
// bet steps their GUIs ask for, and what a decided game asks of the console
// (a sound and whether the credit goal was just reached).

class zkRestoreGame;

namespace wqCasino {

constexpr int MAX_CREDITS = 999999999;
constexpr int MAX_BET = 999999;

int ClampCredits(long long credits);
int ClampBet(long long bet);

// bet + increment, no more than the credits when it grew, within the bet
// limits. The sum is taken wide, so a huge increment cannot wrap round.
int RaisedBet(int bet, int increment, int credits);
// bet − increment while the increment is below the bet, else 1 when the bet
// is above 1, else the bet; within the bet limits.
int LoweredBet(int bet, int increment);

// Refuses a restored value outside low..high.
void CheckRange(zkRestoreGame* savefile, const char* name, int value, int low, int high);

}  // namespace wqCasino

// The end of a decided game as the console is to show it.
struct wqCasinoResult {
    const char* sound = nullptr;   // sound key to start, null for none
    bool reachedVictory = false;   // the credit goal was reached: fire the targets
};

// Pays a decided game: the goal (non-zero) is checked against the new credits
// and cleared when reached, which asks for "snd_victory"; otherwise the
// given sound.
wqCasinoResult SettleVictory(int credits, int& victory, const char* otherwise);

#endif
