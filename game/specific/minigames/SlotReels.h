#ifndef GAME_SPECIFIC_SLOTREELS_H
#define GAME_SPECIFIC_SLOTREELS_H

// The rules of the slot machine console: three reels of ten shuffled symbol
// stops, speeds that decay each frame until the reels stop one after the
// other, the pay table read along the pay line, the stake and the credits.

#include "game/specific/minigames/CasinoRules.h"

class zkSaveGame;
class zkRestoreGame;

class wqSlotReels {
public:
    static constexpr int REEL_COUNT = 3;
    static constexpr int STOP_COUNT = 10;
    static constexpr int SYMBOL_COUNT = 9;
    static constexpr int POSITION_RANGE = 1000;
    static constexpr int STOP_SPAN = 100;

    enum result_t : int { RESULT_NONE = 0, RESULT_LOST = 1, RESULT_WON = 2 };

    // What one frame of turning did.
    struct frame_t {
        int reelsStopped = 0;   // each asks for "snd_stop"
        bool settled = false;   // the last reel stopped and the spin was paid
        wqCasinoResult paid;    // the sound and goal of the payment when settled
    };

    // The pay-table bits of a symbol; every bit for an index that is no symbol.
    static int SymbolBits(int symbol);
    // The first pay-table row the three symbols win, -1 when none.
    static int WinningRow(int symbol1, int symbol2, int symbol3);
    static int RowPayout(int row);
    // The stop shown at a reel position, wrapping round the strip.
    static int StopAt(float position);

    // Each strip 0..8 then a second cherry, shuffled five passes, stop by
    // stop, reel by reel.
    void ShuffleReels();
    void Reset(int startCredits, int victoryGoal);
    void Restart(int startCredits);
    // Sets the reels turning at random speeds; the stake is taken when they settle.
    void Spin();
    // One 16 ms frame of turning.
    frame_t Turn();
    int PayLineSymbol(int reel) const { return reels[reel][StopAt(positions[reel])]; }
    bool IncBet(int increment);
    bool DecBet(int increment);

    // The stake, credits, result and goal; the console saves its symbol
    // materials between these and the reels.
    void SaveMoney(zkSaveGame* savefile) const;
    // Refuses credits, bets and results outside their ranges.
    void RestoreMoney(zkRestoreGame* savefile);
    // The stops (stop by stop, reel by reel), positions, speeds and flags.
    void SaveReels(zkSaveGame* savefile) const;
    // Refuses symbols, positions and speeds outside their ranges.
    void RestoreReels(zkRestoreGame* savefile);

    int lastBet = 1;
    int bet = 1;
    int credits = 0;
    int result = RESULT_NONE;
    int creditsWon = 0;
    int victory = 0;
    int reels[REEL_COUNT][STOP_COUNT] = {};
    float positions[REEL_COUNT] = {};
    float rates[REEL_COUNT] = {};
    bool spinning = false;
    bool canSpin = true;
    bool canIncBet = true;
    bool canDecBet = true;

private:
    wqCasinoResult Settle();
};

#endif
