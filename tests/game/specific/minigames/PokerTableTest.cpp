// Video poker rules: ranks and payouts of hand shapes, a seeded deal and
// plain draw (the cards worked out apart from the game), the lucky draw's
// built hands and spoiling, the bets, the credit goal, and saved state with
// hostile values refused.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "baselib/file/File_Memory.h"
#include "game/specific/minigames/PokerTable.h"
#include "tests/game/save/SaveTestSupport.h"
#include "tests/game/support/MultiplayerSeed.h"

namespace {

using PokerTable = savetest::SaveTest;

// Plays video poker on a wqPokerTable and holds it to hand-calculated numbers: a seeded or
// hand-built deal, a choice of cards to keep, then a draw that ranks the hand, pays and ends or
// continues the round. Cards are value and suit pairs, where value 0 is a two, 8 a ten and 12 an
// ace. The shuffle and the lucky draw read the shared gameLocal.random, so a test that expects
// exact cards sets it first. A mark means the card will be replaced, and a fresh deal marks all
// five.
void Fill(wqPokerHand& hand, const std::vector<wqCard>& cards) {
    for (const wqCard& card : cards) {
        hand.AddCard(card);
    }
}

// Turns the hand into plain pairs in table order, so that whole hands can be compared at once and
// put into a set. Position counts: the same five cards in another order are not equal.
std::vector<std::pair<int, int>> CardsOf(const wqPokerHand& hand) {
    std::vector<std::pair<int, int>> cards;
    for (int i = 0; i < hand.Num(); i++) {
        cards.emplace_back(hand[i].value, hand[i].suit);
    }
    return cards;
}

// A table whose deck is the unshuffled one without the five cards on the
// table; the marked positions are to be replaced.
void SetTable(wqPokerTable& table, const std::vector<wqCard>& cards, const std::vector<bool>& marks) {
    // The table reset comes first because it sets credits to 100 and the goal to 0; a caller that
    // wants other money must set it after SetTable. The deck is then put back in its fixed order,
    // which makes the next plain card predictable without a seed.
    table.Reset(100, 0);
    table.deck.Reset();
    table.hand.Clear();
    for (int i = 0; i < 5; i++) {
        // Each card leaves the deck as it enters the hand, so 47 cards remain and none exists
        // twice. Without this a draw could bring up a card that already lies on the table.
        table.deck.RemoveCard(cards[i]);
        table.hand.AddCard(cards[i]);
        table.marked[i] = marks[i];
    }
}

// Ranks run from 0 for the best hand to 9 for nothing, and the factor is what each staked credit
// pays.
TEST_F(PokerTable, HandShapesRankAndPayByTheTable) {
    struct Case {
        const char* name;
        std::vector<wqCard> cards;
        int rank;
        int factor;
    };
    // The royal flush is listed out of order, so ranking may not rely on sorted cards. The ace,
    // 12, also counts below the two, which makes 12 0 1 2 3 a straight, but a straight may not run
    // through it: 11 12 0 1 2 is nothing.
    const Case cases[] = {
        {"royal flush", {{8, 2}, {12, 2}, {10, 2}, {9, 2}, {11, 2}}, 0, 5000},
        {"straight flush", {{7, 0}, {8, 0}, {9, 0}, {10, 0}, {11, 0}}, 1, 1000},
        {"low straight flush", {{12, 1}, {0, 1}, {1, 1}, {2, 1}, {3, 1}}, 1, 1000},
        {"four of a kind", {{4, 0}, {4, 1}, {4, 2}, {4, 3}, {12, 0}}, 2, 100},
        {"full house", {{4, 0}, {4, 1}, {4, 2}, {6, 3}, {6, 0}}, 3, 50},
        {"flush", {{0, 3}, {3, 3}, {5, 3}, {9, 3}, {12, 3}}, 4, 20},
        {"ace-low straight of mixed suits", {{12, 0}, {0, 1}, {1, 2}, {2, 3}, {3, 0}}, 5, 10},
        {"straight", {{4, 0}, {5, 1}, {6, 2}, {7, 3}, {8, 0}}, 5, 10},
        {"three of a kind", {{2, 0}, {2, 1}, {2, 2}, {7, 3}, {9, 0}}, 6, 5},
        {"two pair", {{2, 0}, {2, 1}, {7, 2}, {7, 3}, {9, 0}}, 7, 3},
        {"pair of tens", {{8, 0}, {8, 1}, {2, 2}, {4, 3}, {6, 0}}, 8, 1},
        {"pair of jacks", {{9, 0}, {9, 1}, {2, 2}, {4, 3}, {6, 0}}, 8, 2},
        {"pair of queens", {{10, 0}, {10, 1}, {2, 2}, {4, 3}, {6, 0}}, 8, 2},
        {"nothing", {{0, 0}, {2, 1}, {4, 2}, {6, 3}, {9, 0}}, 9, 0},
        {"king-ace-two-three-four is no straight", {{11, 0}, {12, 1}, {0, 2}, {1, 3}, {2, 0}}, 9, 0},
        {"ten to ace of mixed suits", {{8, 0}, {9, 1}, {10, 2}, {11, 3}, {12, 0}}, 5, 10},
    };
    for (const Case& c : cases) {
        wqPokerHand hand;
        Fill(hand, c.cards);
        const int rank = wqPokerTable::RankHand(hand);
        EXPECT_EQ(rank, c.rank) << c.name;
        // The payout needs the hand as well as the rank, since rank 8 covers every pair: tens or
        // lower pay 1, jacks or higher pay 2.
        EXPECT_EQ(wqPokerTable::PayoutFactor(hand, rank), c.factor) << c.name;
    }
}

TEST_F(PokerTable, ASeededDealAndPlainDrawTakeTheDeckFromItsEnd) {
    wqPokerTable table;
    table.Reset(50, 0);
    table.IncBet(1);
    // Setting the seed right before the deal fixes the shuffle, and with it both the five dealt
    // cards and the ones that follow in the draw.
    gameLocal.random = 777;
    table.Deal();
    EXPECT_EQ(table.credits, 48) << "the stake is taken at the deal";
    const std::vector<std::pair<int, int>> dealt = {{5, 1}, {8, 2}, {5, 3}, {12, 0}, {10, 1}};
    EXPECT_EQ(CardsOf(table.hand), dealt);
    EXPECT_EQ(table.handRank, 8) << "the dealt pair of sevens is shown";
    EXPECT_EQ(table.creditsWon, 0);
    EXPECT_TRUE(table.canDraw && table.canMark[0] && table.canMark[4]);
    EXPECT_FALSE(table.canDeal || table.canIncBet || table.canDecBet);
    for (bool mark : table.marked) {
        EXPECT_TRUE(mark);
    }
    // Toggling clears a mark, so positions 0, 2 and 3 are held: two sevens and an ace. Only
    // positions 1 and 4 are replaced, and the held cards keep their places.
    table.ToggleMark(0);
    table.ToggleMark(2);
    table.ToggleMark(3);
    const wqCasinoResult end = table.Draw(0.0f);
    const std::vector<std::pair<int, int>> drawn = {{5, 1}, {12, 2}, {5, 3}, {12, 0}, {12, 3}};
    EXPECT_EQ(CardsOf(table.hand), drawn);
    EXPECT_EQ(table.handRank, 3);
    // Two aces join the held ace and the pair of sevens for a full house: factor 50 times the bet
    // of 2 gives 100, and 48 + 100 = 148. The goal of 0 given to Reset does not fire a victory
    // here.
    EXPECT_EQ(table.creditsWon, 100);
    EXPECT_EQ(table.credits, 148);
    EXPECT_STREQ(end.sound, "snd_winbig");
    EXPECT_EQ(table.hand.ValueCount(12), 3) << "the counts describe the drawn cards";
    for (bool mark : table.marked) {
        EXPECT_FALSE(mark);
    }
    EXPECT_TRUE(table.canDeal && table.canIncBet && table.canDecBet);
    EXPECT_FALSE(table.canDraw);
}

// Credits may fall below zero while a hand is in play, so neither the deal nor the restore may
// treat -1 as an error. Whether the game is over is settled by the draw, not by the deal.
TEST_F(PokerTable, ADealOnNoCreditsTakesTheStakeAllTheSame) {
    wqPokerTable table;
    table.Reset(0, 0);
    gameLocal.random = 777;
    table.Deal();
    EXPECT_EQ(table.credits, -1) << "the stake of 1 is owed until the draw pays";
    EXPECT_FALSE(table.gameOver);

    const std::string bytes = savetest::Written([&](zkSaveGame& savefile) { table.Save(&savefile); });
    wqPokerTable back;
    {
        zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
        zkRestoreGame restoring(&file);
        back.Restore(&restoring);
    }
    EXPECT_EQ(back.credits, -1) << "a hand dealt on no credits is a sound save";

    // The restored marks are all still set, so toggling each one holds the whole dealt hand.
    for (int i = 0; i < 5; i++) {
        back.ToggleMark(i);
    }
    const wqCasinoResult end = back.Draw(0.0f);
    EXPECT_EQ(back.creditsWon, 1) << "the dealt pair of sevens pays the stake back";
    EXPECT_EQ(back.credits, 0) << "and no more: the stake was taken";
    EXPECT_STREQ(end.sound, "snd_win");
    EXPECT_TRUE(back.gameOver);
    EXPECT_FALSE(back.canDeal);

    wqPokerTable deep;
    deep.Reset(0, 0);
    // Two above the lower limit with a stake of 5 would land three below it; the count stops at
    // the limit instead.
    deep.credits = -wqCasino::MAX_CREDITS + 2;
    deep.bet = 5;
    deep.Deal();
    EXPECT_EQ(deep.credits, -wqCasino::MAX_CREDITS) << "a run of deals without a draw cannot wrap the count";
}

// With nothing marked there is no card to build or spoil, whatever the luck. The stake of 2 goes
// out and the pair of sevens pays 1 times 2, so the credits return to 50.
TEST_F(PokerTable, HoldingAllFivePaysTheDealtHandAndALuckyDrawBuildsAndSpoilsNothing) {
    for (float luck : {0.0f, 0.7f}) {
        wqPokerTable table;
        table.Reset(50, 0);
        table.IncBet(1);
        gameLocal.random = 777;
        table.Deal();
        for (int i = 0; i < 5; i++) {
            table.ToggleMark(i);
        }
        // Read after the deal, because the shuffle itself moves the seed; from here on it must
        // stand still.
        const unsigned seedBefore = gameLocal.random;
        const int deckBefore = table.deck.Num();
        const wqCasinoResult end = table.Draw(luck);
        EXPECT_EQ(gameLocal.random, seedBefore) << "no draw at all with luck " << luck;
        EXPECT_EQ(table.deck.Num(), deckBefore);
        EXPECT_EQ(table.handRank, 8);
        EXPECT_EQ(table.creditsWon, 2) << "a pair of sevens gives the stake back";
        EXPECT_EQ(table.credits, 50);
        EXPECT_STREQ(end.sound, "snd_win");
    }
}

// A card is spoiled when its random fraction lies above the luck, and only the first such card is.
// With luck 0.2 the third draw, 0.4359, is the first above, so the last ace is swapped for
// another. With luck 0.05 the first draw, 0.1078, already is: a king is lost and four of a kind
// becomes a full house. The third draw is above 0.05 too, yet its card stays.
TEST_F(PokerTable, ALuckyDrawBuildsOnHeldKingsAndSpoilsTheFirstCardItsDrawBeats) {
    // Draws from seed 1 as fractions: 0.1078, 0.0310, 0.4359.
    struct Case {
        float luck;
        std::vector<std::pair<int, int>> hand;
        int rank;
    };
    const Case cases[] = {
        {1.0f, {{11, 0}, {11, 1}, {11, 2}, {11, 3}, {12, 3}}, 2},
        {0.5f, {{11, 0}, {11, 1}, {11, 2}, {11, 3}, {12, 3}}, 2},
        {0.2f, {{11, 0}, {11, 1}, {11, 2}, {11, 3}, {12, 2}}, 2},
        {0.05f, {{11, 0}, {11, 1}, {12, 2}, {11, 3}, {12, 3}}, 3},
    };
    for (const bool multiplayer : {false, true}) {
        SCOPED_TRACE(multiplayer ? "multiplayer" : "single player");
        for (const Case& c : cases) {
            wqPokerTable table;
            // The two kings are held and the other three positions are open to the lucky draw.
            SetTable(table, {{11, 0}, {11, 1}, {0, 0}, {2, 1}, {3, 2}}, {false, false, true, true, true});
            gameLocal.random = 1;
            if (multiplayer) {
                // The multiplayer state lasts only as long as this object, so the draw has to
                // happen inside the same block. The expected hands are the same in both modes.
                const ScopedMultiplayerSeed seeded;
                table.Draw(c.luck);
            } else {
                table.Draw(c.luck);
            }
            EXPECT_EQ(CardsOf(table.hand), c.hand) << "luck " << c.luck;
            EXPECT_EQ(table.handRank, c.rank) << "luck " << c.luck;
        }
    }
}

// Discards do not go back into the deck before the draw, so a hand that needs one of them cannot
// be built and a lesser one is tried.
TEST_F(PokerTable, ARowWhoseCardIsGoneGivesWayToTheNextRow) {
    wqPokerTable table;
    // The queen of the held suit is among the discards, so neither flush row can be built.
    SetTable(table, {{8, 3}, {9, 3}, {10, 3}, {0, 0}, {2, 1}}, {false, false, true, true, true});
    gameLocal.random = 1;
    table.Draw(1.0f);
    const std::vector<std::pair<int, int>> expected = {{8, 3}, {9, 3}, {8, 0}, {8, 1}, {8, 2}};
    EXPECT_EQ(CardsOf(table.hand), expected) << "four tens, the first row left";
    EXPECT_EQ(table.handRank, 2);
    // Three cards were replaced and three left the deck, so with luck 1 none was set aside as
    // spoiled.
    EXPECT_EQ(table.deck.Num(), 47 - 3);
}

// Runs 40 seeds over five hold patterns and two lucks, 400 rounds in all, and checks that the
// cards still add up after each.
TEST_F(PokerTable, ALuckyDrawNeverNamesACardOutsideTheDeck) {
    const std::vector<std::vector<bool>> patterns = {
        {true, true, true, true, true},  {false, true, true, true, true}, {true, false, true, false, true},
        {false, false, false, true, true}, {true, true, true, true, false},
    };
    for (unsigned seed = 1; seed <= 40; seed++) {
        for (const std::vector<bool>& marks : patterns) {
            for (float luck : {0.3f, 1.0f}) {
                wqPokerTable table;
                table.Reset(100, 0);
                gameLocal.random = seed;
                table.Deal();
                int discards = 0;
                for (int i = 0; i < 5; i++) {
                    // The deal marks every card, so the pattern is reached by toggling just those
                    // that are to be held.
                    if (!marks[i]) {
                        table.ToggleMark(i);
                    }
                    discards += marks[i] ? 1 : 0;
                }
                table.Draw(luck);
                std::set<std::pair<int, int>> seen;
                for (int i = 0; i < table.deck.Num(); i++) {
                    seen.insert({table.deck[i].value, table.deck[i].suit});
                }
                for (const auto& card : CardsOf(table.hand)) {
                    seen.insert(card);
                }
                EXPECT_EQ(table.hand.Num(), 5);
                // A spoiled card is set aside, so one card more may be gone.
                EXPECT_GE(table.deck.Num(), 47 - discards - 1) << "seed " << seed;
                EXPECT_LE(table.deck.Num(), 47 - discards) << "seed " << seed;
                // A set drops repeats, so its size equals deck plus hand only if no card occurs
                // twice. The discards and a spoiled card are in neither.
                EXPECT_EQ(static_cast<int>(seen.size()), table.deck.Num() + 5) << "a card twice, seed " << seed;
            }
        }
    }
}

// Before the first deal the hand is empty, and both a toggle and a draw must leave the table as it
// is: no mark, no payout, no end of the game.
TEST_F(PokerTable, MarksOnlyTouchCardsOnTheTable) {
    wqPokerTable table;
    table.Reset(10, 0);
    table.ToggleMark(0);
    table.ToggleMark(4);
    EXPECT_FALSE(table.marked[0]) << "no card dealt yet";
    EXPECT_FALSE(table.marked[4]);
    table.Draw(0.0f);
    EXPECT_EQ(table.hand.Num(), 0);
    EXPECT_EQ(table.credits, 10);
    EXPECT_FALSE(table.gameOver);
}

TEST_F(PokerTable, LosingTheLastCreditsEndsTheGameAndTheGoalFiresOnce) {
    wqPokerTable table;
    table.Reset(1, 0);
    SetTable(table, {{0, 0}, {2, 1}, {4, 2}, {6, 3}, {9, 0}}, {false, false, false, false, false});
    // Stands for a last credit already staked at the deal. SetTable has put the credits at 100, so
    // this must come after it.
    table.credits = 0;
    const wqCasinoResult lost = table.Draw(0.0f);
    EXPECT_STREQ(lost.sound, "snd_lose");
    EXPECT_TRUE(table.gameOver);
    EXPECT_FALSE(table.canDeal || table.canIncBet || table.canDecBet || table.canDraw);
    table.Restart(5);
    EXPECT_FALSE(table.gameOver);
    EXPECT_TRUE(table.canDeal);
    EXPECT_EQ(table.bet, 1);

    wqPokerTable goal;
    goal.Reset(100, 0);
    // The pair of queens pays 2 times the round's bet of 3, so 45 + 6 = 51 passes the goal of 50.
    SetTable(goal, {{10, 0}, {10, 1}, {2, 2}, {4, 3}, {6, 0}}, {false, false, false, false, false});
    goal.credits = 45;
    goal.victory = 50;
    goal.roundBet = 3;
    const wqCasinoResult reached = goal.Draw(0.0f);
    EXPECT_EQ(goal.credits, 51);
    EXPECT_STREQ(reached.sound, "snd_victory");
    EXPECT_TRUE(reached.reachedVictory);
    // The hand is still on the table with no marks, so a second draw ranks and pays it again: 51 +
    // 6 = 57. The credits stay above the goal, but the victory sound gives way to the plain win.
    const wqCasinoResult later = goal.Draw(0.0f);
    EXPECT_FALSE(later.reachedVictory) << "the goal fires once";
    EXPECT_STREQ(later.sound, "snd_win");
    EXPECT_EQ(goal.credits, 57);
}

// The return value tells whether the bet changed, which is what decides on a sound.
TEST_F(PokerTable, BetStepsKeepWithinTheCreditsAndTheLimit) {
    struct Case {
        int credits;
        int bet;
        bool raise;
        int increment;
        int expected;
        bool sounds;
    };
    // A raise of 3 by 5 with 6 credits stops at 6, a cut of 3 by 5 stops at 1, and 999998 raised
    // by 9 stops at 999999. A negative raise lowers the bet: 3 and -2 give 1.
    const Case cases[] = {
        {6, 3, true, 5, 6, true},    {100, 3, true, 5, 8, true},  {100, 3, false, 5, 1, true},
        {100, 1, false, 5, 1, false}, {100, 3, false, 0, 3, false}, {100, 3, true, -2, 1, true},
        {2000000, 999998, true, 9, 999999, true},
    };
    for (const Case& c : cases) {
        wqPokerTable table;
        table.Reset(c.credits, 0);
        table.bet = c.bet;
        const bool sounded = c.raise ? table.IncBet(c.increment) : table.DecBet(c.increment);
        EXPECT_EQ(table.bet, c.expected) << c.credits << " " << c.bet << " " << c.increment;
        EXPECT_EQ(sounded, c.sounds) << c.credits << " " << c.bet << " " << c.increment;
    }
}

TEST_F(PokerTable, AHandInPlayComesBackFromASaveAndHostileValuesAreRefused) {
    wqPokerTable table;
    table.Reset(60, 70);
    gameLocal.random = 777;
    table.Deal();
    table.ToggleMark(2);
    const std::string bytes = savetest::Written([&](zkSaveGame& savefile) { table.Save(&savefile); });
    wqPokerTable back;
    {
        zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
        zkRestoreGame restoring(&file);
        back.Restore(&restoring);
    }
    EXPECT_EQ(CardsOf(back.hand), CardsOf(table.hand));
    EXPECT_EQ(back.deck.Num(), 47);
    EXPECT_FALSE(back.marked[2]);
    EXPECT_TRUE(back.marked[3]);
    EXPECT_EQ(back.credits, 59);
    EXPECT_EQ(back.victory, 70);
    EXPECT_EQ(back.handRank, 8);
    back.Draw(0.0f);
    // The seed is not set again between the two draws, so equal hands show that the cards come
    // from the saved deck order.
    table.Draw(0.0f);
    EXPECT_EQ(CardsOf(back.hand), CardsOf(table.hand)) << "the draw goes on from the restored deck";

    // After the deck (4 + 47 * 8) and hand (68 + 4 + 5 * 8): five marks, then
    // roundBet, bet, credits, victory, handRank.
    const int marksAt = 4 + 47 * 8 + 68 + 4 + 5 * 8;
    const int intsAt = marksAt + 5;
    // In turn: a negative round bet, a bet above 999999, credits far below any debt a deal can
    // leave, a rank past the last one, 9, and a hand count of six cards.
    const struct {
        int offset;
        int value;
    } patches[] = {{intsAt, -1},           {intsAt + 4, 1000000}, {intsAt + 8, -1000000000},
                   {intsAt + 16, 10},      {4 + 47 * 8 + 68, 6}};
    for (const auto& patch : patches) {
        // Each patch starts from a fresh copy, so one wrong value alone must cause the refusal.
        // The four bytes are written lowest first.
        std::string hostile = bytes;
        for (int i = 0; i < 4; i++) {
            hostile[patch.offset + i] = static_cast<char>((static_cast<unsigned>(patch.value) >> (8 * i)) & 0xFF);
        }
        wqPokerTable refused;
        EXPECT_NE(savetest::GameErrorOf([&] {
                      zkFile_Memory file("save", hostile.data(), static_cast<int>(hostile.size()));
                      zkRestoreGame restoring(&file);
                      refused.Restore(&restoring);
                  }),
                  "")
            << "patch at " << patch.offset;
    }
}

}  // namespace
