/*
 * Plays five-card draw poker against a pay table. Deal takes the stake and fills the hand from a
 * fresh deck, ToggleMark chooses the cards to replace, and Draw replaces them, ranks the hand and
 * pays. A draw with luck works out which pay rows the held cards can still reach and builds the
 * best one the deck allows; without luck it takes cards from the deck as they come. A rank is an
 * index into the pay table, where a lower index is a better hand.
 */
#include "game/specific/minigames/PokerTable.h"

#include <algorithm>

#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"

namespace {
constexpr int ALL_FLAGS = 0xFF;
constexpr int FIVE = 3;  // value index of the five
constexpr int STRAIGHT_SPAN = 4;
constexpr int BIG_WIN_FACTOR = 10;

struct payRow_t {
    int flags;
    int payout;
};

// Ordered from best to worst, since RankHand and LuckyDraw both stop at the first row that fits.
// The last row asks for no flags and so fits any hand, which ends both searches.
constexpr payRow_t PAY_TABLE[] = {
    {wqPokerTable::FLAG_FLUSH | wqPokerTable::FLAG_STRAIGHT | wqPokerTable::FLAG_TEN_OR_HIGHER, 5000},
    {wqPokerTable::FLAG_FLUSH | wqPokerTable::FLAG_STRAIGHT, 1000},
    {wqPokerTable::FLAG_FOUR, 100},
    {wqPokerTable::FLAG_FULL_HOUSE, 50},
    {wqPokerTable::FLAG_FLUSH, 20},
    {wqPokerTable::FLAG_STRAIGHT, 10},
    {wqPokerTable::FLAG_THREE, 5},
    {wqPokerTable::FLAG_TWO_PAIR, 3},
    {wqPokerTable::FLAG_PAIR, 1},
    {0, 0},
};
constexpr int ROW_COUNT = static_cast<int>(std::size(PAY_TABLE));

// Returns -1 for an empty hand, so callers test the result before using it as an index.
int LowestValue(const wqPokerHand& hand) {
    for (int value = 0; value < wqCard::VALUE_COUNT; value++) {
        if (hand.ValueCount(value) > 0) {
            return value;
        }
    }
    return -1;
}

int HighestValue(const wqPokerHand& hand) {
    for (int value = wqCard::ACE; value >= 0; value--) {
        if (hand.ValueCount(value) > 0) {
            return value;
        }
    }
    return -1;
}

int DistinctCount(const int* counts, int size) {
    return static_cast<int>(std::count_if(counts, counts + size, [](int count) { return count > 0; }));
}

int DistinctValues(const wqPokerHand& hand) {
    int values[wqCard::VALUE_COUNT];
    for (int value = 0; value < wqCard::VALUE_COUNT; value++) {
        values[value] = hand.ValueCount(value);
    }
    return DistinctCount(values, wqCard::VALUE_COUNT);
}

int DistinctSuits(const wqPokerHand& hand) {
    int suits[wqCard::SUIT_COUNT];
    for (int suit = 0; suit < wqCard::SUIT_COUNT; suit++) {
        suits[suit] = hand.SuitCount(suit);
    }
    return DistinctCount(suits, wqCard::SUIT_COUNT);
}

// The lowest suit wins a tie; -1 when the hand is empty.
int MostCommonSuit(const wqPokerHand& hand) {
    int best = -1;
    for (int suit = 0; suit < wqCard::SUIT_COUNT; suit++) {
        if (hand.SuitCount(suit) > 0 && (best < 0 || hand.SuitCount(suit) > hand.SuitCount(best))) {
            best = suit;
        }
    }
    return best;
}

int LargestValueCount(const wqPokerHand& hand) {
    const int value = hand.GetMostCommonValue();
    return value < 0 ? 0 : hand.ValueCount(value);
}

// Five different values that span 4 must be consecutive: 5 to 9 are indexes 3 to 7.
bool IsStraight(const wqPokerHand& hand) {
    if (hand.Num() != wqPokerTable::HAND_SIZE || DistinctValues(hand) != wqPokerTable::HAND_SIZE) {
        return false;
    }
    const int lowest = LowestValue(hand);
    if (HighestValue(hand) - lowest == STRAIGHT_SPAN) {
        return true;
    }
    // Ace to five is the exception: its indexes are 12, 0, 1, 2, 3, which span 12.
    return lowest == 0 && hand.ValueCount(wqCard::ACE) > 0 && HighestValue(hand) == wqCard::ACE &&
           hand.ValueCount(1) > 0 && hand.ValueCount(2) > 0 && hand.ValueCount(FIVE) > 0;
}

// The flags the held cards can still reach with the discards.
int ReachableFlags(const wqPokerHand& held, int discards) {
    // Starts from everything and strikes off what the held cards rule out. What remains is only a
    // candidate, as BuildRow still has to find the cards in the deck.
    int reach = ALL_FLAGS;
    if (DistinctSuits(held) > 1) {
        reach &= ~wqPokerTable::FLAG_FLUSH;
    }
    const int lowest = LowestValue(held);
    const int highest = HighestValue(held);
    // An empty hand gives -1 and rules nothing out.
    if (lowest >= 0 && lowest < wqCard::TEN) {
        reach &= ~wqPokerTable::FLAG_TEN_OR_HIGHER;
    }
    const int largest = LargestValueCount(held);
    // A value held twice leaves fewer than five different values.
    if (largest > 1) {
        reach &= ~wqPokerTable::FLAG_STRAIGHT;
    } else if (lowest >= 0 && highest - lowest > STRAIGHT_SPAN) {
        // A held ace may still count low when no six to king is held: ace and three span 11, yet
        // ace to five is open.
        bool aceLow = held.ValueCount(wqCard::ACE) > 0;
        for (int value = FIVE + 1; value < wqCard::ACE; value++) {
            aceLow = aceLow && held.ValueCount(value) == 0;
        }
        if (!aceLow) {
            reach &= ~wqPokerTable::FLAG_STRAIGHT;
        }
    }
    if (DistinctValues(held) >= 3) {
        reach &= ~(wqPokerTable::FLAG_FULL_HOUSE | wqPokerTable::FLAG_TWO_PAIR);
    }
    // A held pair with two discards can become four of a kind (2 + 2); with one discard it cannot.
    if (largest + discards < 4) {
        reach &= ~wqPokerTable::FLAG_FOUR;
    }
    if (largest + discards < 3) {
        reach &= ~wqPokerTable::FLAG_THREE;
    }
    if (largest + discards < 2) {
        reach &= ~wqPokerTable::FLAG_PAIR;
    }
    return reach;
}

// Finds the first gap in the run the built cards belong to. The run starts at their lowest value
// but no higher than the ten, so that five values fit: J and Q start at the ten, then ask for K
// and A.
int StraightValue(const wqPokerHand& built) {
    const int lowest = LowestValue(built);
    int value = 0;
    // An ace together with a value up to the five makes the run start at the two, for ace to five.
    if (lowest >= 0 && !(built.ValueCount(wqCard::ACE) > 0 && lowest <= FIVE)) {
        value = std::min(lowest, wqCard::TEN);
    }
    while (value <= wqCard::ACE && built.ValueCount(value) > 0) {
        value++;
    }
    // A run that is complete up to the ace wants nothing more.
    return value <= wqCard::ACE ? value : -1;
}

// Brings the most common value to three first, then asks for the other one. Holding 5, 5, K it
// wants a five, then a king.
int FullHouseValue(const wqPokerHand& built) {
    const int common = built.GetMostCommonValue();
    if (common < 0 || built.ValueCount(common) < 3) {
        return common;
    }
    return common == LowestValue(built) ? HighestValue(built) : LowestValue(built);
}

// Pairs a single lowest or highest card first. Otherwise it opens a new value, the ace or the
// highest one absent: K, K alone gets ace, ace, queen.
int TwoPairValue(const wqPokerHand& built) {
    const int lowest = LowestValue(built);
    if (lowest >= 0 && built.ValueCount(lowest) == 1) {
        return lowest;
    }
    const int highest = HighestValue(built);
    if (highest >= 0 && built.ValueCount(highest) == 1) {
        return highest;
    }
    if (built.ValueCount(wqCard::ACE) == 0) {
        return wqCard::ACE;
    }
    for (int value = wqCard::KING; value >= 0; value--) {
        if (built.ValueCount(value) == 0) {
            return value;
        }
    }
    return -1;
}

// Returns -1 once enough are held, so the remaining discards are filled from the end of the deck.
int SameValueWanted(const wqPokerHand& built, int needed) {
    const int common = built.GetMostCommonValue();
    return common >= 0 && built.ValueCount(common) < needed ? common : -1;
}

// The value the row wants next, -1 when it names none.
int WantedValue(int flags, const wqPokerHand& built) {
    // Must be tested before the straight, because the top row carries both flags and would
    // otherwise be built from its lowest card.
    if (flags & wqPokerTable::FLAG_TEN_OR_HIGHER) {
        for (int value = wqCard::TEN; value <= wqCard::ACE; value++) {
            if (built.ValueCount(value) == 0) {
                return value;
            }
        }
        return -1;
    }
    if (flags & wqPokerTable::FLAG_STRAIGHT) {
        return StraightValue(built);
    }
    if (flags & wqPokerTable::FLAG_FULL_HOUSE) {
        return FullHouseValue(built);
    }
    if (flags & wqPokerTable::FLAG_TWO_PAIR) {
        return TwoPairValue(built);
    }
    if (flags & wqPokerTable::FLAG_FOUR) {
        return SameValueWanted(built, 4);
    }
    if (flags & wqPokerTable::FLAG_THREE) {
        return SameValueWanted(built, 3);
    }
    if (flags & wqPokerTable::FLAG_PAIR) {
        return SameValueWanted(built, 2);
    }
    return -1;
}

int HighestValueInDeck(const wqDeck& deck, int suit) {
    for (int value = wqCard::ACE; value >= 0; value--) {
        if (deck.HasCard({value, suit})) {
            return value;
        }
    }
    return -1;
}

int FirstSuitInDeck(const wqDeck& deck, int value) {
    for (int suit = 0; suit < wqCard::SUIT_COUNT; suit++) {
        if (deck.HasCard({value, suit})) {
            return suit;
        }
    }
    return -1;
}

// Takes the next card the row wants out of the deck; false when the card it
// names is not there.
bool TakeWantedCard(int flags, const wqPokerHand& built, wqDeck& deck, wqCard& taken) {
    int value = WantedValue(flags, built);
    int suit = -1;
    if (flags & wqPokerTable::FLAG_FLUSH) {
        suit = MostCommonSuit(built);
        // Nothing held leaves the suit to chance. The first card taken then joins the built hand,
        // so the later ones follow its suit.
        if (suit < 0) {
            suit = gameLocal.RandomInt() % wqCard::SUIT_COUNT;
        }
        // A plain flush names no value, so it takes the highest card left in the suit.
        if (value < 0) {
            value = HighestValueInDeck(deck, suit);
        }
    } else if (value >= 0) {
        suit = FirstSuitInDeck(deck, value);
        if (suit < 0) {
            return false;
        }
    }
    // The row asks for no particular card, so the end of the deck serves and the draw succeeds.
    if (value < 0) {
        taken = deck.DrawCard();
        return true;
    }
    taken = wqCard{value, suit};
    // Cards dealt this round, the discards included, are no longer in the deck, so a named card
    // may be missing.
    if (!deck.HasCard(taken)) {
        return false;
    }
    deck.RemoveCard(taken);
    return true;
}

// Builds one card per discard on top of the held cards; a row whose named
// card is gone gives its cards back to the end of the deck.
bool BuildRow(int flags, const wqPokerHand& held, int discards, wqDeck& deck, wqCard* built) {
    // A working copy lets each choice see the cards chosen before it, while held stays as it was
    // for the next row.
    wqPokerHand working;
    for (int i = 0; i < held.Num(); i++) {
        working.AddCard(held[i]);
    }
    for (int i = 0; i < discards; i++) {
        if (!TakeWantedCard(flags, working, deck, built[i])) {
            // Card i itself was not taken, so only those before it go back; the next row may need
            // them.
            for (int back = 0; back < i; back++) {
                deck.AddCard(built[back]);
            }
            return false;
        }
        working.AddCard(built[i]);
    }
    return true;
}
}  // namespace

int wqPokerTable::RowFlags(int rank) { return PAY_TABLE[rank].flags; }

int wqPokerTable::RowPayout(int rank) { return PAY_TABLE[rank].payout; }

int wqPokerTable::HandFlags(const wqPokerHand& hand) {
    int flags = 0;
    if (hand.Num() == HAND_SIZE && DistinctSuits(hand) == 1) {
        flags |= FLAG_FLUSH;
    }
    if (hand.Num() > 0 && LowestValue(hand) >= wqCard::TEN) {
        flags |= FLAG_TEN_OR_HIGHER;
    }
    if (IsStraight(hand)) {
        flags |= FLAG_STRAIGHT;
    }
    for (int value = 0; value < wqCard::VALUE_COUNT; value++) {
        const int count = hand.ValueCount(value);
        if (count == 4) {
            flags |= FLAG_FOUR;
        } else if (count == 3) {
            flags |= FLAG_THREE;
        } else if (count == 2) {
            // The first pair sets FLAG_PAIR and a second adds FLAG_TWO_PAIR. Both stay set, and
            // the order of the pay table prefers the better row.
            flags |= (flags & FLAG_PAIR) ? FLAG_TWO_PAIR : FLAG_PAIR;
        }
    }
    if ((flags & FLAG_THREE) && (flags & FLAG_PAIR)) {
        flags |= FLAG_FULL_HOUSE;
    }
    return flags;
}

// A row fits when the hand has all of its flags, extra ones allowed. 9, 9, 9, 4, 4 has the flags
// for a pair, three and full house, and stops at the full house, rank 3.
int wqPokerTable::RankHand(const wqPokerHand& hand) {
    const int flags = HandFlags(hand);
    for (int rank = 0; rank < ROW_COUNT; rank++) {
        if ((PAY_TABLE[rank].flags & flags) == PAY_TABLE[rank].flags) {
            return rank;
        }
    }
    return RANK_NOTHING;
}

// A pair of jacks or better pays 2 instead of 1. With that rank the most common value is the
// pair's own.
int wqPokerTable::PayoutFactor(const wqPokerHand& hand, int rank) {
    if (PAY_TABLE[rank].flags == FLAG_PAIR && hand.GetMostCommonValue() >= wqCard::JACK) {
        return 2;
    }
    return PAY_TABLE[rank].payout;
}

void wqPokerTable::Reset(int startCredits, int victoryGoal) {
    canDeal = canIncBet = canDecBet = true;
    gameOver = canDraw = false;
    std::fill(std::begin(canMark), std::end(canMark), false);
    std::fill(std::begin(marked), std::end(marked), false);
    bet = roundBet = 1;
    victory = victoryGoal;
    credits = wqCasino::ClampCredits(startCredits);
    creditsWon = 0;
    handRank = -1;
    hand.Clear();
}

// The hand, its marks, its rank and the credit goal stay as they are.
void wqPokerTable::Restart(int startCredits) {
    credits = wqCasino::ClampCredits(startCredits);
    bet = roundBet = 1;
    gameOver = false;
    canDeal = canIncBet = canDecBet = true;
    canDraw = false;
    std::fill(std::begin(canMark), std::end(canMark), false);
}

void wqPokerTable::Deal() {
    deck.Reset();
    deck.Shuffle();
    // The stake is taken even when it is more than the credits (a bet of 1 on
    // none, or deals repeated without a draw): the credits then stand below 0
    // until the draw pays. Held above the negated credit limit so that no run
    // of deals can wrap the count round.
    credits = static_cast<int>(std::max(1LL * credits - bet, -1LL * wqCasino::MAX_CREDITS));
    // Pay multiplies this copy, so the stake stays what was taken here even if bet changes.
    roundBet = bet;
    creditsWon = 0;
    hand.Clear();
    for (int i = 0; i < HAND_SIZE; i++) {
        hand.AddCard(deck.DrawCard());
    }
    handRank = RankHand(hand);
    canIncBet = canDecBet = canDeal = false;
    canDraw = true;
    std::fill(std::begin(canMark), std::end(canMark), true);
    // Cards start out marked for replacement: a draw without any toggle changes all five.
    std::fill(std::begin(marked), std::end(marked), true);
}

void wqPokerTable::ToggleMark(int position) {
    if (position >= 0 && position < hand.Num()) {
        marked[position] = !marked[position];
    }
}

wqCasinoResult wqPokerTable::Draw(float luck) {
    // Set before paying, because Pay withdraws these offers when the credits run out.
    canIncBet = canDecBet = canDeal = true;
    canDraw = false;
    std::fill(std::begin(canMark), std::end(canMark), false);
    if (luck > 0.0f) {
        LuckyDraw(std::min(luck, 1.0f));
    } else {
        PlainDraw();
    }
    handRank = RankHand(hand);
    return Pay();
}

// The new cards are packed in order and ReplaceMarked spreads them over the marked places: with
// marks on places 2 and 4, the first goes to 2 and the second to 4.
void wqPokerTable::PlainDraw() {
    wqCard built[HAND_SIZE];
    int count = 0;
    for (int i = 0; i < hand.Num(); i++) {
        if (marked[i]) {
            built[count++] = deck.DrawCard();
        }
    }
    ReplaceMarked(built, count);
}

void wqPokerTable::LuckyDraw(float luck) {
    wqPokerHand held;
    int discards = 0;
    for (int i = 0; i < hand.Num(); i++) {
        if (marked[i]) {
            discards++;
        } else {
            held.AddCard(hand[i]);
        }
    }
    const int reach = ReachableFlags(held, discards);
    wqCard built[HAND_SIZE];
    // The last row draws freely and cannot fail, so built holds a card for each discard when the
    // loop ends.
    for (int rank = 0; rank < ROW_COUNT; rank++) {
        if ((PAY_TABLE[rank].flags & reach) == PAY_TABLE[rank].flags &&
            BuildRow(PAY_TABLE[rank].flags, held, discards, deck, built)) {
            break;
        }
    }
    // Luck is tested against a new random fraction for each built card, and the first failure
    // swaps that card for one from the deck and ends the tests. With luck 0.6 and fractions 0.3
    // and 0.8, the first card stays and the second is replaced.
    for (int i = 0; i < discards; i++) {
        if (luck < gameLocal.RandomFraction()) {
            built[i] = deck.DrawCard();
            break;
        }
    }
    ReplaceMarked(built, discards);
}

void wqPokerTable::ReplaceMarked(const wqCard* built, int count) {
    wqCard cards[HAND_SIZE];
    const int size = hand.Num();
    int next = 0;
    for (int i = 0; i < size; i++) {
        cards[i] = marked[i] && next < count ? built[next++] : hand[i];
        marked[i] = false;
    }
    // Refilling through AddCard keeps the suit and value counts in step with the cards.
    hand.Clear();
    for (int i = 0; i < size; i++) {
        hand.AddCard(cards[i]);
    }
}

// The stake left the credits at the deal, so a factor of 1 only gives it back: 100 credits with a
// bet of 10 fall to 90 and return to 100.
wqCasinoResult wqPokerTable::Pay() {
    const int factor = PayoutFactor(hand, handRank);
    // Computed wide: 5000 times a stake of 999999 is 4999995000, beyond an int, and is cut to the
    // credit limit.
    creditsWon = wqCasino::ClampCredits(1LL * factor * roundBet);
    credits = wqCasino::ClampCredits(1LL * credits + creditsWon);
    bet = std::min(bet, credits);
    // Without credits the game is over, which takes back the offers Draw has just made.
    if (credits <= 0) {
        gameOver = true;
        canDeal = canIncBet = canDecBet = canDraw = false;
        std::fill(std::begin(canMark), std::end(canMark), false);
    }
    // A flush (20) and better sound as a big win; a straight (10) is still a plain one.
    const char* sound = factor > BIG_WIN_FACTOR ? "snd_winbig" : (factor >= 1 ? "snd_win" : "snd_lose");
    return SettleVictory(credits, victory, sound);
}

// Moves only the bet for the next deal; roundBet stays.
bool wqPokerTable::IncBet(int increment) {
    const int before = bet;
    bet = wqCasino::RaisedBet(bet, increment, credits);
    return bet != before;
}

bool wqPokerTable::DecBet(int increment) {
    const int before = bet;
    bet = wqCasino::LoweredBet(bet, increment);
    return bet != before;
}

void wqPokerTable::Save(zkSaveGame* savefile) const {
    // The deck is saved too, so a draw after loading goes on with the same cards in the same
    // order.
    savefile->WriteEmbeddedObject(deck);
    savefile->WriteEmbeddedObject(hand);
    for (bool mark : marked) {
        savefile->WriteBool(mark);
    }
    for (int value : {roundBet, bet, credits, victory, handRank}) {
        savefile->WriteInt(value);
    }
    for (bool flag : {gameOver, canDeal, canIncBet, canDecBet, canDraw}) {
        savefile->WriteBool(flag);
    }
    for (bool flag : canMark) {
        savefile->WriteBool(flag);
    }
    savefile->WriteInt(creditsWon);
}

void wqPokerTable::Restore(zkRestoreGame* savefile) {
    savefile->ReadEmbeddedObject(deck);
    savefile->ReadEmbeddedObject(hand);
    for (bool& mark : marked) {
        savefile->ReadBool(mark);
    }
    for (int* value : {&roundBet, &bet, &credits, &victory, &handRank}) {
        savefile->ReadInt(*value);
    }
    for (bool* flag : {&gameOver, &canDeal, &canIncBet, &canDecBet, &canDraw}) {
        savefile->ReadBool(*flag);
    }
    for (bool& flag : canMark) {
        savefile->ReadBool(flag);
    }
    savefile->ReadInt(creditsWon);
    // The hand's own Restore allows up to 52 cards, but the marks and the draw arrays have room
    // for HAND_SIZE.
    wqCasino::CheckRange(savefile, "poker hand size", hand.Num(), 0, HAND_SIZE);
    for (int i = hand.Num(); i < HAND_SIZE; i++) {
        if (marked[i]) {
            savefile->Error("poker mark %d on a missing card", i + 1);
        }
    }
    wqCasino::CheckRange(savefile, "poker stake", roundBet, 0, wqCasino::MAX_BET);
    wqCasino::CheckRange(savefile, "poker bet", bet, 0, wqCasino::MAX_BET);
    // Negative credits are valid here: Deal can leave them below 0 until the draw pays.
    wqCasino::CheckRange(savefile, "poker credits", credits, -wqCasino::MAX_CREDITS, wqCasino::MAX_CREDITS);
    // -1 is the rank before the first deal.
    wqCasino::CheckRange(savefile, "poker hand rank", handRank, -1, RANK_NOTHING);
    wqCasino::CheckRange(savefile, "poker winnings", creditsWon, 0, wqCasino::MAX_CREDITS);
}
