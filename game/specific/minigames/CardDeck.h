#ifndef GAME_SPECIFIC_CARDDECK_H
#define GAME_SPECIFIC_CARDDECK_H

// The cards of the casino consoles: a 52-card deck that is rebuilt, shuffled
// with the game's random generator and dealt from, and a poker hand that
// keeps per-suit and per-value counts of its cards for ranking.

#include "baselib/containers/List.h"
#include "game/gamesys/Class.h"

class zkSaveGame;
class zkRestoreGame;

// Values 0..12 are the ranks two to ace; suits 0 and 1 are the red ones.
struct wqCard {
    static constexpr int VALUE_COUNT = 13;
    static constexpr int SUIT_COUNT = 4;
    static constexpr int TEN = 8;
    static constexpr int JACK = 9;
    static constexpr int KING = 11;
    static constexpr int ACE = 12;

    int value = ACE;
    int suit = 2;

    char Letter() const { return "23456789TJQKA"[value]; }
    bool IsRed() const { return suit == 0 || suit == 1; }
    bool operator==(const wqCard& other) const = default;
    static bool IsValid(int value, int suit) {
        return value >= 0 && value < VALUE_COUNT && suit >= 0 && suit < SUIT_COUNT;
    }
};

static_assert(sizeof(wqCard) == 8);

class wqDeck : public zkClass {
    ZK_CLASS_PROTOTYPE(wqDeck)

public:
    static constexpr int FULL_DECK = wqCard::VALUE_COUNT * wqCard::SUIT_COUNT;

    // Reset, then Shuffle.
    wqDeck();

    // The 52 cards value-major: (0, 0), (0, 1), ... (12, 3).
    void Reset();
    // Five passes, each exchanging every card i with card (random % count).
    void Shuffle();
    // Removes and returns the last card. An empty deck is rebuilt and
    // shuffled first, so a draw never reads past the cards.
    wqCard DrawCard();
    // Removes the first equal card, keeping the order of the rest; returns
    // the card asked for whether it was there or not.
    wqCard RemoveCard(const wqCard& card);
    bool HasCard(const wqCard& card) const;
    // Appended, so it is the next one drawn.
    void AddCard(const wqCard& card);
    int Num() const { return cards.Num(); }
    const wqCard& operator[](int index) const { return cards[index]; }

    void Save(zkSaveGame* savefile) const;
    // Refuses more than 52 cards and a card outside the values and suits.
    void Restore(zkRestoreGame* savefile);

private:
    zkList<wqCard> cards;
};

class wqPokerHand : public zkClass {
    ZK_CLASS_PROTOTYPE(wqPokerHand)

public:
    wqPokerHand();

    void AddCard(const wqCard& card);
    // Empties the cards and zeroes every count.
    void Clear();
    // The lowest value held as often as the most common one; -1 when empty.
    int GetMostCommonValue() const;
    int SuitCount(int suit) const { return suitCount[suit]; }
    int ValueCount(int value) const { return valueCount[value]; }
    int Num() const { return cards.Num(); }
    const wqCard& operator[](int index) const { return cards[index]; }

    void Save(zkSaveGame* savefile) const;
    // Refuses more than 52 cards, a card outside the values and suits, and
    // counts that do not describe the cards.
    void Restore(zkRestoreGame* savefile);

private:
    int suitCount[wqCard::SUIT_COUNT] = {};
    int valueCount[wqCard::VALUE_COUNT] = {};
    zkList<wqCard> cards;
};

void WriteCard(zkSaveGame* savefile, const wqCard& card);
// Refuses a value or suit out of range.
wqCard ReadCard(zkRestoreGame* savefile);

#endif
