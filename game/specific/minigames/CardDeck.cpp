/*
 * Keeps a deck whose end is its top and a hand that counts its cards by suit and value. DrawCard
 * takes from the end and AddCard puts back there, so returned cards come out again first. The
 * hand's counts change together with its cards, in AddCard and Clear alone, and restoring a hand
 * goes through both. Cards are saved as value, then suit, for deck and hand alike.
 */
#include "game/specific/minigames/CardDeck.h"

#include <algorithm>

#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"

ZK_CLASS_DECLARATION(zkClass, wqDeck)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkClass, wqPokerHand)
ZK_END_CLASS

namespace {
constexpr int CARD_LIST_GRANULARITY = 16;
constexpr int SHUFFLE_PASSES = 5;

int ReadCardCount(zkRestoreGame* savefile) {
    int count = 0;
    savefile->ReadInt(count);
    if (count < 0 || count > wqDeck::FULL_DECK) {
        savefile->Error("card count %d is outside 0..%d", count, wqDeck::FULL_DECK);
    }
    return count;
}
}  // namespace

void WriteCard(zkSaveGame* savefile, const wqCard& card) {
    savefile->WriteInt(card.value);
    savefile->WriteInt(card.suit);
}

wqCard ReadCard(zkRestoreGame* savefile) {
    wqCard card;
    savefile->ReadInt(card.value);
    savefile->ReadInt(card.suit);
    // wqPokerHand::AddCard uses both numbers as array indexes, so a bad pair has to be caught
    // here.
    if (!wqCard::IsValid(card.value, card.suit)) {
        savefile->Error("card value %d suit %d is not a card", card.value, card.suit);
    }
    return card;
}

// Reset must come first, as Shuffle does nothing on an empty list. The shuffle takes 5 * 52 = 260
// numbers from the game's generator.
wqDeck::wqDeck() {
    cards.SetGranularity(CARD_LIST_GRANULARITY);
    Reset();
    Shuffle();
}

void wqDeck::Reset() {
    cards.Clear();
    for (int value = 0; value < wqCard::VALUE_COUNT; value++) {
        for (int suit = 0; suit < wqCard::SUIT_COUNT; suit++) {
            cards.Append(wqCard{value, suit});
        }
    }
}

void wqDeck::Shuffle() {
    const int count = cards.Num();
    // Also keeps the modulo below from dividing by zero.
    if (count == 0) {
        return;
    }
    for (int pass = 0; pass < SHUFFLE_PASSES; pass++) {
        for (int i = 0; i < count; i++) {
            std::swap(cards[i], cards[gameLocal.RandomInt() % count]);
        }
    }
}

wqCard wqDeck::DrawCard() {
    // The new deck holds all 52 cards again, including those still held in a hand.
    if (cards.Num() == 0) {
        Reset();
        Shuffle();
    }
    const wqCard card = cards[cards.Num() - 1];
    cards.RemoveIndex(cards.Num() - 1);
    return card;
}

wqCard wqDeck::RemoveCard(const wqCard& card) {
    const int index = cards.FindIndex(card);
    if (index >= 0) {
        cards.RemoveIndex(index);
    }
    return card;
}

bool wqDeck::HasCard(const wqCard& card) const { return cards.FindIndex(card) >= 0; }

void wqDeck::AddCard(const wqCard& card) { cards.Append(card); }

void wqDeck::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(cards.Num());
    for (int i = 0; i < cards.Num(); i++) {
        WriteCard(savefile, cards[i]);
    }
}

void wqDeck::Restore(zkRestoreGame* savefile) {
    const int count = ReadCardCount(savefile);
    cards.Clear();
    for (int i = 0; i < count; i++) {
        cards.Append(ReadCard(savefile));
    }
}

wqPokerHand::wqPokerHand() { cards.SetGranularity(CARD_LIST_GRANULARITY); }

// The card must be valid: its suit and value index the counts directly.
void wqPokerHand::AddCard(const wqCard& card) {
    suitCount[card.suit]++;
    valueCount[card.value]++;
    cards.Append(card);
}

void wqPokerHand::Clear() {
    cards.Clear();
    std::fill(std::begin(suitCount), std::end(suitCount), 0);
    std::fill(std::begin(valueCount), std::end(valueCount), 0);
}

int wqPokerHand::GetMostCommonValue() const {
    int best = -1;
    for (int value = 0; value < wqCard::VALUE_COUNT; value++) {
        // The strict comparison keeps the lower value on a tie: for K, K, 5, 5, 3 the result is 3,
        // the index of the five.
        if (valueCount[value] > 0 && (best < 0 || valueCount[value] > valueCount[best])) {
            best = value;
        }
    }
    return best;
}

void wqPokerHand::Save(zkSaveGame* savefile) const {
    for (int count : suitCount) {
        savefile->WriteInt(count);
    }
    for (int count : valueCount) {
        savefile->WriteInt(count);
    }
    savefile->WriteInt(cards.Num());
    for (int i = 0; i < cards.Num(); i++) {
        WriteCard(savefile, cards[i]);
    }
}

// The saved counts go into local arrays because Clear zeroes the members and AddCard builds them
// anew from the cards. The two sets are then compared.
void wqPokerHand::Restore(zkRestoreGame* savefile) {
    int savedSuits[wqCard::SUIT_COUNT];
    int savedValues[wqCard::VALUE_COUNT];
    for (int& count : savedSuits) {
        savefile->ReadInt(count);
    }
    for (int& count : savedValues) {
        savefile->ReadInt(count);
    }
    const int count = ReadCardCount(savefile);
    Clear();
    for (int i = 0; i < count; i++) {
        AddCard(ReadCard(savefile));
    }
    if (!std::equal(std::begin(savedSuits), std::end(savedSuits), std::begin(suitCount)) ||
        !std::equal(std::begin(savedValues), std::end(savedValues), std::begin(valueCount))) {
        savefile->Error("poker hand counts do not match its cards");
    }
}
