/*
 * Keeps the state of the slot machine and works out its spins, leaving sounds and GUI to the
 * caller. Spin fixes the stake and gives each reel a speed; Turn, meant to be called once per
 * frame, moves and slows the reels until all speeds are zero, then has Settle take the stake, read
 * the pay line and pay. The can flags go off in Spin and come back on once the spin is paid. Money
 * and reels are saved in two separate parts, each read back in the order it was written.
 */
#include "game/specific/minigames/SlotReels.h"

#include <algorithm>
#include <utility>

#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"

namespace {
constexpr int SHUFFLE_PASSES = 5;
constexpr int ALL_BITS = ~0;
constexpr int ANY_BAR = 0x700;
constexpr int CHERRY = 0x001;
constexpr int SYMBOL_BITS[] = {0x001, 0x002, 0x004, 0x008, 0x010, 0x020, 0x100, 0x200, 0x400};
constexpr int STRIP[wqSlotReels::STOP_COUNT] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 0};
// The differing speeds make the reels stop in turn: with RATE_DECAY, a reel starting at 2000 drops
// below STOP_RATE after 183 frames, one at 3000 after 203 and one at 4000 after 217.
constexpr float BASE_RATES[wqSlotReels::REEL_COUNT] = {2000.0f, 3000.0f, 4000.0f};
constexpr float RATE_SPREAD = 100.0f;
constexpr float RATE_DECAY = 0.98f;
constexpr float STOP_RATE = 50.0f;
// Only limits the speeds accepted from a saved game.
constexpr float MAX_RATE = 10000.0f;
// Rows paying more than this play "snd_winbig": three cherries pay 10 and count as big, two pay 5
// and do not.
constexpr int BIG_WIN_PAYOUT = 5;

// The reel fields are masks of accepted symbol bits, not symbol numbers; the payout multiplies the
// stake.
struct payRow_t {
    int reel1;
    int reel2;
    int reel3;
    int payout;
};

// Order matters, since the first matching row wins. Three equal bars also fit the ANY_BAR row, and
// three cherries fit the rows for two or one, so the better-paid rows must stand first.
constexpr payRow_t PAY_TABLE[] = {
    {0x400, 0x400, 0x400, 10000}, {0x200, 0x200, 0x200, 1000}, {0x100, 0x100, 0x100, 500},
    {ANY_BAR, ANY_BAR, ANY_BAR, 100}, {0x020, 0x020, 0x020, 60}, {0x010, 0x010, 0x010, 50},
    {0x008, 0x008, 0x008, 40},       {0x004, 0x004, 0x004, 30},  {0x002, 0x002, 0x002, 20},
    {CHERRY, CHERRY, CHERRY, 10},    {CHERRY, CHERRY, ALL_BITS, 5}, {ALL_BITS, CHERRY, CHERRY, 5},
    {CHERRY, ALL_BITS, CHERRY, 5},   {CHERRY, ALL_BITS, ALL_BITS, 2}, {ALL_BITS, CHERRY, ALL_BITS, 2},
    {ALL_BITS, ALL_BITS, CHERRY, 2},
};

// True when the mask covers all the given bits, so 0x700 accepts 0x200, while a symbol with every
// bit set fits only ALL_BITS.
bool MaskHolds(int mask, int bits) { return (mask & bits) == bits; }
}  // namespace

int wqSlotReels::SymbolBits(int symbol) {
    return symbol >= 0 && symbol < SYMBOL_COUNT ? SYMBOL_BITS[symbol] : ALL_BITS;
}

// Symbols 0, 3, 0 give bits 0x001, 0x008, 0x001; the first row to hold them is cherry, anything,
// cherry, which is row 12 and pays 5.
int wqSlotReels::WinningRow(int symbol1, int symbol2, int symbol3) {
    const int bits1 = SymbolBits(symbol1);
    const int bits2 = SymbolBits(symbol2);
    const int bits3 = SymbolBits(symbol3);
    for (int row = 0; row < static_cast<int>(std::size(PAY_TABLE)); row++) {
        const payRow_t& pay = PAY_TABLE[row];
        if (MaskHolds(pay.reel1, bits1) && MaskHolds(pay.reel2, bits2) && MaskHolds(pay.reel3, bits3)) {
            return row;
        }
    }
    return -1;
}

// The row must be one that WinningRow found; its -1 for no win is not an index.
int wqSlotReels::RowPayout(int row) { return PAY_TABLE[row].payout; }

int wqSlotReels::StopAt(float position) {
    // Adding the range before the remainder lets a position one stop below zero wrap: -100 becomes
    // 900, stop 9, and 1050 becomes 50, stop 0.
    return (static_cast<int>(position) + POSITION_RANGE) % POSITION_RANGE / STOP_SPAN;
}

void wqSlotReels::ShuffleReels() {
    for (auto& reel : reels) {
        std::copy(std::begin(STRIP), std::end(STRIP), reel);
    }
    for (int pass = 0; pass < SHUFFLE_PASSES; pass++) {
        for (int stop = 0; stop < STOP_COUNT; stop++) {
            for (auto& reel : reels) {
                // Swapping within one reel only reorders it, so each strip keeps its ten symbols.
                std::swap(reel[stop], reel[gameLocal.RandomInt() % STOP_COUNT]);
            }
        }
    }
}

// Ends a running spin unpaid and puts the reels at position 0, but leaves the strips as they are.
void wqSlotReels::Reset(int startCredits, int victoryGoal) {
    canSpin = canIncBet = canDecBet = true;
    bet = lastBet = 1;
    credits = wqCasino::ClampCredits(startCredits);
    victory = victoryGoal;
    result = RESULT_NONE;
    creditsWon = 0;
    std::fill(std::begin(positions), std::end(positions), 0.0f);
    std::fill(std::begin(rates), std::end(rates), 0.0f);
    spinning = false;
}

void wqSlotReels::Restart(int startCredits) {
    canSpin = canIncBet = canDecBet = true;
    credits = wqCasino::ClampCredits(startCredits);
    bet = lastBet = 1;
}

void wqSlotReels::Spin() {
    // The stake is fixed here, so Settle charges and multiplies this amount and not whatever `bet`
    // holds by then.
    lastBet = bet;
    spinning = true;
    canSpin = canIncBet = canDecBet = false;
    for (int reel = 0; reel < REEL_COUNT; reel++) {
        rates[reel] = BASE_RATES[reel] + RATE_SPREAD * gameLocal.RandomFraction();
    }
    result = RESULT_NONE;
    creditsWon = 0;
}

wqSlotReels::frame_t wqSlotReels::Turn() {
    frame_t frame;
    if (!spinning) {
        return frame;
    }
    for (int reel = 0; reel < REEL_COUNT; reel++) {
        if (rates[reel] <= 0.0f) {
            continue;
        }
        // Positions run downwards and stay whole numbers in 0..999. From 10 at speed 2000, a 16 ms
        // frame moves 32 to -22, which wraps to 978. Even MAX_RATE moves only 160 per frame, so
        // adding the range once is enough.
        positions[reel] =
            static_cast<float>((static_cast<int>(positions[reel] - rates[reel] * GAME_FRAME_SECONDS) + POSITION_RANGE) %
                               POSITION_RANGE);
        rates[reel] *= RATE_DECAY;
        if (rates[reel] < STOP_RATE) {
            // Set to exactly zero, because both the skip above and the all-stopped test below rely
            // on it.
            rates[reel] = 0.0f;
            frame.reelsStopped++;
        }
    }
    if (std::all_of(std::begin(rates), std::end(rates), [](float rate) { return rate == 0.0f; })) {
        frame.paid = Settle();
        frame.settled = true;
        spinning = false;
        canSpin = canIncBet = canDecBet = true;
    }
    return frame;
}

wqCasinoResult wqSlotReels::Settle() {
    // The stake leaves the credits only now, before any win is added: 100 credits, a stake of 10
    // and a payout of 5 give 90, then 140. The 1LL widens the sums so that they cannot overflow
    // int before the clamp.
    credits = wqCasino::ClampCredits(1LL * credits - lastBet);
    result = RESULT_LOST;
    creditsWon = 0;
    wqCasinoResult paid;
    const int row = WinningRow(PayLineSymbol(0), PayLineSymbol(1), PayLineSymbol(2));
    if (row >= 0) {
        result = RESULT_WON;
        creditsWon = wqCasino::ClampCredits(1LL * lastBet * PAY_TABLE[row].payout);
        credits = wqCasino::ClampCredits(1LL * credits + creditsWon);
        paid = SettleVictory(credits, victory, PAY_TABLE[row].payout > BIG_WIN_PAYOUT ? "snd_winbig" : "snd_win");
    }
    // Lowers the next bet to what is left: a bet of 10 with 4 credits becomes 4, and with none it
    // becomes 0.
    bet = bet < 0 ? 0 : std::min(bet, credits);
    return paid;
}

bool wqSlotReels::IncBet(int increment) {
    const int before = bet;
    bet = wqCasino::RaisedBet(bet, increment, credits);
    return bet != before;
}

bool wqSlotReels::DecBet(int increment) {
    const int before = bet;
    bet = wqCasino::LoweredBet(bet, increment);
    return bet != before;
}

void wqSlotReels::SaveMoney(zkSaveGame* savefile) const {
    for (int value : {lastBet, bet, credits, result, creditsWon, victory}) {
        savefile->WriteInt(value);
    }
}

void wqSlotReels::RestoreMoney(zkRestoreGame* savefile) {
    // Same order as the list in SaveMoney; pointers are used so that the loop fills the members
    // themselves.
    for (int* value : {&lastBet, &bet, &credits, &result, &creditsWon, &victory}) {
        savefile->ReadInt(*value);
    }
    wqCasino::CheckRange(savefile, "slot stake", lastBet, 0, wqCasino::MAX_BET);
    wqCasino::CheckRange(savefile, "slot bet", bet, 0, wqCasino::MAX_BET);
    wqCasino::CheckRange(savefile, "slot credits", credits, 0, wqCasino::MAX_CREDITS);
    wqCasino::CheckRange(savefile, "slot result", result, RESULT_NONE, RESULT_WON);
    wqCasino::CheckRange(savefile, "slot winnings", creditsWon, 0, wqCasino::MAX_CREDITS);
}

void wqSlotReels::SaveReels(zkSaveGame* savefile) const {
    for (int stop = 0; stop < STOP_COUNT; stop++) {
        for (const auto& reel : reels) {
            savefile->WriteInt(reel[stop]);
        }
    }
    for (float position : positions) {
        savefile->WriteFloat(position);
    }
    for (float rate : rates) {
        savefile->WriteFloat(rate);
    }
    for (bool flag : {spinning, canSpin, canIncBet, canDecBet}) {
        savefile->WriteBool(flag);
    }
}

void wqSlotReels::RestoreReels(zkRestoreGame* savefile) {
    for (int stop = 0; stop < STOP_COUNT; stop++) {
        for (auto& reel : reels) {
            savefile->ReadInt(reel[stop]);
            // Symbols index the material and bit tables, so a value outside 0..8 must not get
            // through.
            wqCasino::CheckRange(savefile, "slot symbol", reel[stop], 0, SYMBOL_COUNT - 1);
        }
    }
    for (float& position : positions) {
        savefile->ReadFloat(position);
        // Written as a negated range so that NaN, for which both comparisons are false, is refused
        // too.
        if (!(position >= 0.0f && position < POSITION_RANGE)) {
            savefile->Error("slot reel position %g is outside 0..%d", position, POSITION_RANGE);
        }
    }
    for (float& rate : rates) {
        savefile->ReadFloat(rate);
        if (!(rate >= 0.0f && rate <= MAX_RATE)) {
            savefile->Error("slot reel speed %g is outside 0..%g", rate, MAX_RATE);
        }
    }
    for (bool* flag : {&spinning, &canSpin, &canIncBet, &canDecBet}) {
        savefile->ReadBool(*flag);
    }
}
