#ifndef GAME_SPECIFIC_BLACKJACKTABLE_H
#define GAME_SPECIFIC_BLACKJACKTABLE_H

// The rules of the blackjack console: an endless shoe (every card drawn at
// random, apart from the cards already out), the player's and the house's
// hands with their best totals, the stake, the credits and what the GUI may
// offer. The console turns the commands of its GUI into these calls and
// shows the fields.

#include "baselib/containers/List.h"
#include "game/specific/minigames/CasinoRules.h"

class zkSaveGame;
class zkRestoreGame;

struct wqBlackJackCard {
    int suit = 0;
    int points = 0;     // 2..11; 11 for an ace
    char letter = '2';  // from "23456789TJQKA"
    bool faceUp = false;
};

class wqBlackJackTable {
public:
    static constexpr int MAX_CARDS = 5;

    enum result_t : int {
        RESULT_NONE = -1,
        RESULT_PLAYER_BUST = 0,
        RESULT_PUSH = 1,
        RESULT_PLAYER_WINS = 2,
        RESULT_HOUSE_WINS = 3,
        RESULT_BLACKJACK = 4,
        RESULT_FIVE_CARDS = 5,
    };

    wqBlackJackTable();

    // Everything from the spawn keys: bet 1, no game, both hands empty.
    void Reset(int startCredits, int victoryGoal);
    // Credits from the spawn key and bet 1; hands, result and goal stay.
    void Restart(int startCredits);

    // Each returns the end of the game when it was decided (sound null and no
    // victory otherwise). A hit or a double on a hand of five cards changes
    // nothing: the GUI offers neither then, but a script may ask, and a
    // sixth card would pay the round again and make a save that no load takes.
    wqCasinoResult Deal();
    wqCasinoResult Hit();
    wqCasinoResult Stay();
    wqCasinoResult Double();
    // True when the bet changed ("snd_betchange").
    bool IncBet(int increment);
    bool DecBet(int increment);

    // Next card of the endless shoe: value, then suit, from the game's generator.
    static wqBlackJackCard DrawShoeCard(bool faceUp);

    void Save(zkSaveGame* savefile) const;
    // Refuses cards that are not cards, more than five in a hand, totals that
    // do not match the hands and values outside their ranges.
    void Restore(zkRestoreGame* savefile);

    zkList<wqBlackJackCard> playerHand;
    zkList<wqBlackJackCard> dealerHand;
    int currentBet = 1;
    int bet = 1;
    int dealerTotal = 0;
    int playerTotal = 0;
    int dealerSoftAces = 0;
    int playerSoftAces = 0;
    int credits = 0;
    int victory = 0;
    int result = RESULT_NONE;
    int creditsWon = 0;
    bool canDeal = true;
    bool canIncBet = true;
    bool canDecBet = true;
    bool canHit = false;
    bool canStay = false;
    bool canDouble = false;
    bool canSplit = false;

private:
    void GivePlayerCard();
    void GiveDealerCard(bool faceUp);
    void UpdateTotals();
    void SetPlayFlags();
    bool HandIsFull() const;
    bool PlayerHasBlackJack() const;
    void HousePlays();
    wqCasinoResult DecideGame();
    void EndGame();
    wqCasinoResult FinishRound();
};

#endif
