// The casino cards: the deck's order before and after a seeded shuffle, what
// drawing and removing do, the poker hand's counts and most common value,
// and both records in saves, hostile ones refused.

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "baselib/file/File_Memory.h"
#include "game/specific/minigames/CardDeck.h"
#include "tests/game/save/SaveTestSupport.h"

namespace {

using CardDeck = savetest::SaveTest;

// Turns a card into a pair of value and suit, which the standard set can order and the test can
// print when a check fails.
std::pair<int, int> Pair(const wqCard& card) { return {card.value, card.suit}; }

template <class Object>
std::string SavedBytes(const Object& object) {
    return savetest::Written([&](zkSaveGame& savefile) { object.Save(&savefile); });
}

// Loads into an object the caller supplies, so a test can restore over one that already holds
// state. The bytes must outlive the call, because the file reads from their memory.
template <class Object>
void RestoreFromBytes(Object& object, const std::string& bytes) {
    zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
    zkRestoreGame restoring(&file);
    object.Restore(&restoring);
}

// Builds save data by hand, lowest byte first: 13 becomes 0D 00 00 00. Going through unsigned
// keeps the shifts well defined for -1, which becomes four bytes of FF.
std::string IntBytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int value : values) {
        for (int shift = 0; shift < 32; shift += 8) {
            bytes += static_cast<char>((static_cast<unsigned>(value) >> shift) & 0xFF);
        }
    }
    return bytes;
}

TEST_F(CardDeck, AResetDeckIsValueMajorAndDrawsTheAceOfTheLastSuitFirst) {
    wqDeck deck;
    deck.Reset();
    ASSERT_EQ(deck.Num(), 52);
    for (int i = 0; i < 52; i++) {
        // Index 21 is value 21 / 4 = 5 and suit 21 % 4 = 1. Cards are drawn from the end, so index
        // 51, value 12 and suit 3, comes out first.
        EXPECT_EQ(Pair(deck[i]), std::make_pair(i / 4, i % 4)) << i;
    }
    EXPECT_EQ(Pair(deck.DrawCard()), std::make_pair(12, 3));
    EXPECT_EQ(deck.Num(), 51);
}

TEST_F(CardDeck, ASeededShuffleDealsTheCardsOfTheFivePassesInOrder) {
    // Drawn after Reset and Shuffle from seed 1234: worked out apart from the game.
    const std::pair<int, int> expected[] = {{6, 3}, {8, 1}, {10, 1}, {8, 3}, {12, 3}};
    wqDeck deck;
    gameLocal.random = 1234;
    deck.Reset();
    deck.Shuffle();
    // Checks the generator's state and not just the cards: 5 x 52 = 260 numbers must be used, or
    // whatever draws from the shared generator next would change.
    EXPECT_EQ(gameLocal.random, 4011968958u) << "five passes of 52 draws";
    // Filled before any card is drawn, while all 52 are still in the deck. A duplicate would leave
    // the set smaller than 52.
    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < 52; i++) {
        seen.insert(Pair(deck[i]));
    }
    EXPECT_EQ(seen.size(), 52u) << "a shuffle keeps 52 distinct cards";
    for (const auto& card : expected) {
        EXPECT_EQ(Pair(deck.DrawCard()), card);
    }
}

TEST_F(CardDeck, RemovingKeepsTheOrderOfTheRestAndAnAbsentCardChangesNothing) {
    wqDeck deck;
    deck.Reset();
    // In a fresh deck this card sits at 5 x 4 + 2 = 22. After its removal, the card from index 23
    // moves down to 22 and index 21 is untouched.
    const wqCard asked{5, 2};
    EXPECT_EQ(deck.RemoveCard(asked), asked);
    EXPECT_FALSE(deck.HasCard(asked));
    ASSERT_EQ(deck.Num(), 51);
    EXPECT_EQ(Pair(deck[21]), std::make_pair(5, 1));
    EXPECT_EQ(Pair(deck[22]), std::make_pair(5, 3)) << "the next card closes up";
    // The return value does not tell whether the card was there; HasCard or the deck's size does.
    EXPECT_EQ(deck.RemoveCard(asked), asked) << "the card asked for comes back even when absent";
    EXPECT_EQ(deck.Num(), 51);
    EXPECT_EQ(Pair(deck[22]), std::make_pair(5, 3));
    deck.AddCard(asked);
    EXPECT_TRUE(deck.HasCard(asked));
    EXPECT_EQ(Pair(deck.DrawCard()), Pair(asked)) << "an added card is the next one drawn";
}

TEST_F(CardDeck, DrawingFromAnEmptyDeckRebuildsAndShufflesItFirst) {
    wqDeck deck;
    for (int i = 0; i < 52; i++) {
        deck.DrawCard();
    }
    ASSERT_EQ(deck.Num(), 0);
    // Seeded after the 52 draws, since those use the generator as well. The rebuild inside
    // DrawCard then starts from 1234 and gives the same first card as the explicit Reset and
    // Shuffle above.
    gameLocal.random = 1234;
    const wqCard card = deck.DrawCard();
    EXPECT_EQ(Pair(card), std::make_pair(6, 3)) << "the same card as a fresh deck shuffled from that seed";
    EXPECT_EQ(deck.Num(), 51);
}

TEST_F(CardDeck, TheCardLettersAndColoursFollowTheValuesAndSuits) {
    // The position in this string is the card's value, so T is 8 and the ace is 12.
    const std::string letters = "23456789TJQKA";
    for (int value = 0; value < 13; value++) {
        EXPECT_EQ((wqCard{value, 0}).Letter(), letters[value]);
    }
    EXPECT_TRUE((wqCard{0, 0}).IsRed());
    EXPECT_TRUE((wqCard{0, 1}).IsRed());
    EXPECT_FALSE((wqCard{0, 2}).IsRed());
    EXPECT_FALSE((wqCard{0, 3}).IsRed());
    EXPECT_EQ(Pair(wqCard{}), std::make_pair(12, 2)) << "a default card";
}

TEST_F(CardDeck, AHandCountsItsCardsAndNamesTheLowestOfTheMostCommonValues) {
    struct Case {
        std::vector<wqCard> cards;
        int mostCommon;
    };
    // With two 7s and two 11s the lower value wins. Three 3s beat two 11s by count, although an 11
    // was added first. Single cards all tie at one, so 4, 2 and 9 give 2. An empty hand has no
    // value and gives -1.
    const Case cases[] = {
        {{}, -1},
        {{{7, 0}, {11, 1}, {7, 2}, {11, 3}}, 7},
        {{{11, 1}, {3, 0}, {11, 0}, {3, 3}, {3, 2}}, 3},
        {{{12, 0}}, 12},
        {{{4, 0}, {2, 0}, {9, 1}}, 2},
    };
    for (const Case& c : cases) {
        wqPokerHand hand;
        for (const wqCard& card : c.cards) {
            hand.AddCard(card);
        }
        EXPECT_EQ(hand.GetMostCommonValue(), c.mostCommon);
        EXPECT_EQ(hand.Num(), static_cast<int>(c.cards.size()));
    }
    wqPokerHand hand;
    hand.AddCard({7, 0});
    hand.AddCard({7, 2});
    EXPECT_EQ(hand.ValueCount(7), 2);
    EXPECT_EQ(hand.SuitCount(2), 1);
    // Clearing has to reset the counts along with the cards, because the most common value is
    // expected to be -1 again.
    hand.Clear();
    EXPECT_EQ(hand.Num(), 0);
    EXPECT_EQ(hand.ValueCount(7), 0);
    EXPECT_EQ(hand.SuitCount(0), 0);
    EXPECT_EQ(hand.GetMostCommonValue(), -1);
}

TEST_F(CardDeck, ADeckAndAHandComeBackFromASaveInTheirOrder) {
    gameLocal.random = 99;
    wqDeck deck;
    // This first draw also builds and shuffles the deck, so the order being saved is not the plain
    // one of a reset deck.
    deck.DrawCard();
    wqPokerHand hand;
    hand.AddCard({9, 1});
    hand.AddCard({0, 3});
    const std::string deckBytes = SavedBytes(deck);
    const std::string handBytes = SavedBytes(hand);
    // Four suit counts take 16 bytes, thirteen value counts 52, the number of cards 4, and each
    // card 8: 88 in all. The card list therefore begins at byte 68.
    EXPECT_EQ(handBytes.size(), 16u + 52u + 4u + 2u * 8u);
    EXPECT_EQ(handBytes.substr(68), IntBytes({2, 9, 1, 0, 3})) << "count, then value and suit of each card";
    wqDeck deckBack;
    RestoreFromBytes(deckBack, deckBytes);
    ASSERT_EQ(deckBack.Num(), 51);
    for (int i = 0; i < 51; i++) {
        EXPECT_EQ(Pair(deckBack[i]), Pair(deck[i]));
    }
    wqPokerHand handBack;
    RestoreFromBytes(handBack, handBytes);
    ASSERT_EQ(handBack.Num(), 2);
    EXPECT_EQ(Pair(handBack[1]), std::make_pair(0, 3));
    EXPECT_EQ(handBack.ValueCount(9), 1);
    EXPECT_EQ(handBack.SuitCount(3), 1);
}

TEST_F(CardDeck, SavedCardsOutsideTheirRangesAreRefused) {
    // In turn: more cards than a deck has, a negative count, a value just past 12, a suit just
    // past 3, a negative value, and a count of two followed by data for only one card.
    const std::string deckCases[] = {
        IntBytes({53}),
        IntBytes({-1}),
        IntBytes({1, 13, 0}),
        IntBytes({1, 0, 4}),
        IntBytes({1, -1, 0}),
        IntBytes({2, 0, 0}),
    };
    for (const std::string& bytes : deckCases) {
        wqDeck deck;
        EXPECT_NE(savetest::GameErrorOf([&] { RestoreFromBytes(deck, bytes); }), "");
    }
    // 68 zero bytes are seventeen counts of zero, which contradict the one card that follows them.
    std::string counts(68, '\0');
    wqPokerHand hand;
    EXPECT_NE(savetest::GameErrorOf([&] { RestoreFromBytes(hand, counts + IntBytes({1, 3, 0})); }), "")
        << "counts that do not describe the cards";
    // The first four ints are suit counts, with a 1 for suit 0. The other thirteen are value
    // counts, with a 1 at value 3. They agree with the card {3, 0}, so the same hand object that
    // refused the earlier bytes now loads.
    std::string matching = IntBytes({1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(savetest::GameErrorOf([&] { RestoreFromBytes(hand, matching + IntBytes({1, 3, 0})); }), "");
    EXPECT_EQ(hand.ValueCount(3), 1);
}

}  // namespace
