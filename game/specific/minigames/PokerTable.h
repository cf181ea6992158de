#ifndef GAME_SPECIFIC_POKERTABLE_H
#define GAME_SPECIFIC_POKERTABLE_H

// The rules of the video poker console: five cards dealt from a freshly
// shuffled deck, marks for the cards to replace, the draw (plain, or lucky:
// built towards the best hand the held cards still allow and spoiled again
// with a chance that falls as the luck rises), the ranking by a fixed pay
// table, the stake and the credits.

#include "game/specific/minigames/CardDeck.h"
#include "game/specific/minigames/CasinoRules.h"

class zkSaveGame;
class zkRestoreGame;

class wqPokerTable {
public:
    static constexpr int HAND_SIZE = 5;
    static constexpr int RANK_NOTHING = 9;

    enum handFlag_t : int {
        FLAG_FLUSH = 0x01,
        FLAG_STRAIGHT = 0x02,
        FLAG_TEN_OR_HIGHER = 0x04,
        FLAG_FOUR = 0x08,
        FLAG_THREE = 0x10,
        FLAG_PAIR = 0x20,
        FLAG_FULL_HOUSE = 0x40,
        FLAG_TWO_PAIR = 0x80,
    };

    // The flags the five cards show.
    static int HandFlags(const wqPokerHand& hand);
    // The first pay-table row whose flags the hand shows.
    static int RankHand(const wqPokerHand& hand);
    // The payout factor of the hand: the row's, but 2 for a pair of jacks or better.
    static int PayoutFactor(const wqPokerHand& hand, int rank);
    static int RowFlags(int rank);
    static int RowPayout(int rank);

    // Everything from the spawn keys; the hand is emptied, the deck kept.
    void Reset(int startCredits, int victoryGoal);
    // Credits from the spawn key, bet 1, a deal offered.
    void Restart(int startCredits);
    // Stakes the bet, shuffles a fresh deck and deals five marked cards.
    void Deal();
    // Replaces the marked cards (lucky when luck is above 0, at most 1) and pays.
    wqCasinoResult Draw(float luck);
    // Marks or unmarks card 1..5; a position without a card is left alone.
    void ToggleMark(int position);
    bool IncBet(int increment);
    bool DecBet(int increment);

    void Save(zkSaveGame* savefile) const;
    // Refuses a hand of more than five cards, a mark on a missing card and
    // values outside their ranges.
    void Restore(zkRestoreGame* savefile);

    wqDeck deck;
    wqPokerHand hand;
    bool marked[HAND_SIZE] = {};
    int roundBet = 1;
    int bet = 1;
    int credits = 0;
    int victory = 0;
    int handRank = -1;
    int creditsWon = 0;
    bool gameOver = false;
    bool canDeal = true;
    bool canIncBet = true;
    bool canDecBet = true;
    bool canDraw = false;
    bool canMark[HAND_SIZE] = {};

private:
    void PlainDraw();
    void LuckyDraw(float luck);
    void ReplaceMarked(const wqCard* built, int count);
    wqCasinoResult Pay();
};

#endif
