// Blackjack rules: rounds dealt from the endless shoe under fixed seeds (the
// expected cards worked out apart from the game), naturals, five-card hands,
// doubling, the bet steps, the credit goal, and the rules' saved state with
// hostile values refused.

#include <gtest/gtest.h>

#include <string>

#include "baselib/file/File_Memory.h"
#include "game/specific/minigames/BlackJackTable.h"
#include "tests/game/save/SaveTestSupport.h"

namespace {

using BlackJackTable = savetest::SaveTest;

// Joins the letters in the order the cards were dealt, so a whole hand compares as one string such
// as "2TQ". Suits, points and which cards are face up do not show in it and are checked separately
// where they matter.
std::string Letters(const zkList<wqBlackJackCard>& hand) {
    std::string letters;
    for (int i = 0; i < hand.Num(); i++) {
        letters += hand[i].letter;
    }
    return letters;
}

TEST_F(BlackJackTable, ShoeCardsTakeTheValueThenTheSuitFromTheGenerator) {
    // The draws take their numbers from this global generator, so it is seeded once and the four
    // cards must come out in order. A draw that used more or fewer numbers would shift the cards
    // after it.
    gameLocal.random = 32;
    // From seed 32 the shoe gives king/2, king/0, ace/2, ace/0.
    const struct {
        char letter;
        int suit;
        int points;
    } expected[] = {{'K', 2, 10}, {'K', 0, 10}, {'A', 2, 11}, {'A', 0, 11}};
    for (const auto& card : expected) {
        const wqBlackJackCard drawn = wqBlackJackTable::DrawShoeCard(true);
        EXPECT_EQ(drawn.letter, card.letter);
        EXPECT_EQ(drawn.suit, card.suit);
        EXPECT_EQ(drawn.points, card.points);
        EXPECT_TRUE(drawn.faceUp);
    }
}

// The generator is seeded once for all four rounds, so each round starts where the last one
// stopped in the shoe. One card too many or too few in a round changes the rounds that follow.
TEST_F(BlackJackTable, RoundsOfDealAndStayFollowTheSeededShoe) {
    struct Round {
        const char* player;
        const char* house;
        int result;
        int won;
        int credits;
    };
    // The stake is 3 throughout, so credits run 20 + 6 = 26, then 23, 26 and 23. The natural pays
    // twice the stake. In the third round the house draws from 15 to 25 and busts, which counts as
    // a plain player win.
    const Round rounds[] = {
        {"AK", "56", wqBlackJackTable::RESULT_BLACKJACK, 6, 26},
        {"7K", "23J5", wqBlackJackTable::RESULT_HOUSE_WINS, -3, 23},
        {"TJ", "5QT", wqBlackJackTable::RESULT_PLAYER_WINS, 3, 26},
        {"T8", "533Q", wqBlackJackTable::RESULT_HOUSE_WINS, -3, 23},
    };
    wqBlackJackTable table;
    table.Reset(20, 0);
    // A reset table starts at bet 1, so raising by 2 gives the stake of 3 that the expected
    // winnings rest on.
    table.IncBet(2);
    ASSERT_EQ(table.bet, 3);
    gameLocal.random = 4242;
    for (const Round& round : rounds) {
        wqCasinoResult end = table.Deal();
        // A natural is settled inside Deal, as in the first round, so Stay is called only while
        // the round is still undecided.
        if (table.result == wqBlackJackTable::RESULT_NONE) {
            EXPECT_TRUE(table.canStay);
            EXPECT_FALSE(table.canDeal);
            // Replaces the result of Deal, so the sound checked below comes from the call that
            // ended the round.
            end = table.Stay();
        }
        EXPECT_EQ(Letters(table.playerHand), round.player);
        EXPECT_EQ(Letters(table.dealerHand), round.house);
        EXPECT_EQ(table.result, round.result);
        EXPECT_EQ(table.creditsWon, round.won);
        EXPECT_EQ(table.credits, round.credits);
        EXPECT_STREQ(end.sound, round.won > 0 ? "snd_win" : "snd_lose");
        EXPECT_TRUE(table.canDeal);
        // Once a round is decided, the moves within a hand are withdrawn and dealing is offered
        // again.
        EXPECT_FALSE(table.canHit || table.canStay || table.canDouble || table.canSplit);
    }
}

// Seed 32 gives king, king, ace, ace. Both hands read "KA" only because the cards go out in turn;
// two at a time would give "KK" and "AA". The house's equal 21 does not make a draw: the player is
// still paid 2 x 10 = 20.
TEST_F(BlackJackTable, ANaturalPaysTwiceAgainstAHouse21AndKeepsTheHouseCardDown) {
    wqBlackJackTable table;
    table.Reset(100, 0);
    table.IncBet(9);
    gameLocal.random = 32;
    const wqCasinoResult end = table.Deal();
    EXPECT_EQ(Letters(table.playerHand), "KA");
    EXPECT_EQ(Letters(table.dealerHand), "KA");
    // The total counts the card lying face down too: 10 + 11.
    EXPECT_EQ(table.dealerTotal, 21);
    EXPECT_EQ(table.result, wqBlackJackTable::RESULT_BLACKJACK);
    EXPECT_EQ(table.creditsWon, 20);
    EXPECT_EQ(table.credits, 120);
    EXPECT_FALSE(table.dealerHand[0].faceUp);
    EXPECT_TRUE(table.dealerHand[1].faceUp);
    EXPECT_STREQ(end.sound, "snd_win");
    EXPECT_TRUE(table.canDeal);
}

// Seed 5 deals A9 for 20. The 2 would make 22, so the ace drops to 1 and the total is 12; the 3
// and the 4 take it to 15 and 19. The bet is 1 + 3 = 4, paid five times: 20.
TEST_F(BlackJackTable, FiveCardsWithoutBustingPayFiveTimesAndTheHouseDoesNotDraw) {
    wqBlackJackTable table;
    table.Reset(100, 0);
    table.IncBet(3);
    gameLocal.random = 5;
    table.Deal();
    EXPECT_EQ(table.playerTotal, 20);
    // A hit that leaves the round open returns no sound.
    EXPECT_EQ(table.Hit().sound, nullptr);
    EXPECT_EQ(table.playerTotal, 12) << "the soft ace falls to 1";
    EXPECT_EQ(table.Hit().sound, nullptr);
    EXPECT_EQ(table.result, wqBlackJackTable::RESULT_NONE);
    // The fifth card settles the round by itself, with no Stay: the house turns its first card up
    // and the payment is made within this call.
    table.Hit();
    EXPECT_EQ(Letters(table.playerHand), "A9234");
    EXPECT_EQ(table.playerTotal, 19);
    EXPECT_EQ(table.dealerHand.Num(), 2) << "the house stands at 10 with five player cards";
    EXPECT_TRUE(table.dealerHand[0].faceUp);
    EXPECT_EQ(table.result, wqBlackJackTable::RESULT_FIVE_CARDS);
    EXPECT_EQ(table.creditsWon, 20);
    EXPECT_EQ(table.credits, 120);
}

// The hand 2 and T makes 12, and the queen takes it to 22. The stake of 10 counts as 20 for this
// round only, so 50 credits become 30 and currentBet returns to 10. The house stays on 11, a total
// it draws on in the last of the seeded rounds above.
TEST_F(BlackJackTable, DoublingOn12AndDrawingATenLosesTheDoubledStakeWhileTheHouseOnlyTurns) {
    wqBlackJackTable table;
    table.Reset(50, 0);
    table.IncBet(9);
    gameLocal.random = 9;
    table.Deal();
    EXPECT_EQ(table.playerTotal, 12);
    EXPECT_TRUE(table.canDouble);
    const wqCasinoResult end = table.Double();
    EXPECT_EQ(Letters(table.playerHand), "2TQ");
    EXPECT_EQ(Letters(table.dealerHand), "83") << "the house does not draw on a bust";
    EXPECT_TRUE(table.dealerHand[0].faceUp && table.dealerHand[1].faceUp);
    EXPECT_EQ(table.result, wqBlackJackTable::RESULT_PLAYER_BUST);
    EXPECT_EQ(table.creditsWon, -20);
    EXPECT_EQ(table.credits, 30);
    EXPECT_EQ(table.currentBet, 10) << "the stake is the chosen bet again";
    EXPECT_STREQ(end.sound, "snd_lose");
}

// Raising the bet by 9 from 1 gives 10, so doubling needs 20 credits and 19 is one short. Taking a
// card does not raise the stake, so it is still offered.
TEST_F(BlackJackTable, DoublingIsOfferedOnlyOnTwoCardsWithCreditsForTwiceTheStake) {
    wqBlackJackTable table;
    table.Reset(19, 0);
    table.IncBet(9);
    gameLocal.random = 9;
    table.Deal();
    EXPECT_FALSE(table.canDouble) << "19 credits do not cover twice 10";
    EXPECT_TRUE(table.canHit);
    table.Hit();
    EXPECT_FALSE(table.canDouble);
}

TEST_F(BlackJackTable, BetStepsFollowTheIncrementTheCreditsAndTheLimits) {
    struct Case {
        int credits;
        int bet;
        bool raise;
        int increment;
        int expectedBet;
        // What IncBet or DecBet returns. In these cases it is true exactly when the bet really
        // changed, so a step stopped at a limit stays silent.
        bool sounds;
    };
    // Raising 3 by 5 with 6 credits stops at 6, and lowering 3 by 5 stops at 1. Raising by zero or
    // by a negative step does nothing. The huge increment would overflow an int if simply added to
    // 999990; the bet must end at the limit of 999999 instead.
    const Case cases[] = {
        {6, 3, true, 5, 6, true},
        {100, 3, true, 5, 8, true},
        {100, 3, false, 5, 1, true},
        {100, 1, false, 5, 1, false},
        {100, 8, false, 5, 3, true},
        {100, 3, true, 0, 3, false},
        {100, 3, true, -2, 3, false},
        {999999999, 999990, true, 2147483647, 999999, true},
        {100, 3, false, -2147483647, 999999, true},
    };
    for (const Case& c : cases) {
        wqBlackJackTable table;
        table.Reset(c.credits, 0);
        // Both fields are set by hand so that each case starts from its own bet; the table keeps
        // them equal between rounds, and the checks below expect them to move together.
        table.bet = table.currentBet = c.bet;
        const bool sounded = c.raise ? table.IncBet(c.increment) : table.DecBet(c.increment);
        EXPECT_EQ(table.bet, c.expectedBet) << c.credits << " " << c.bet << " " << c.increment;
        EXPECT_EQ(table.currentBet, c.expectedBet);
        EXPECT_EQ(sounded, c.sounds) << c.credits << " " << c.bet << " " << c.increment;
    }
}

// The bet is all 3 credits. Seed 9 busts the doubled hand, so a loss of 6 is taken from 3 and
// credits stop at 0 rather than -3. With no credits to cover even the lowest bet of 1, the bet
// itself becomes 0.
TEST_F(BlackJackTable, LosingTheLastCreditsLeavesOnlyADealWithNoStake) {
    wqBlackJackTable table;
    table.Reset(3, 0);
    table.IncBet(2);
    gameLocal.random = 9;
    table.Deal();
    table.Double();
    EXPECT_EQ(table.credits, 0) << "a loss beyond the credits stops at 0";
    EXPECT_EQ(table.bet, 0);
    EXPECT_FALSE(table.canIncBet);
    EXPECT_TRUE(table.canDecBet);
    // Restart takes its credits from the argument, lifts the bet from 0 back to 1 and offers
    // raising again, but leaves the cards of the last round on the table.
    table.Restart(7);
    EXPECT_EQ(table.credits, 7);
    EXPECT_EQ(table.bet, 1);
    EXPECT_TRUE(table.canIncBet);
    EXPECT_EQ(Letters(table.playerHand), "2TQ") << "a restart keeps the hands";
    // With no credits to restart on, the bet goes to 0 and not to the usual minimum of 1.
    table.Restart(0);
    EXPECT_EQ(table.bet, 0);
    EXPECT_FALSE(table.canIncBet);
}

// The bet is 5 and the natural pays 10, so 45 becomes 55 and passes the goal of 50. Reaching it
// sets victory to 0, the value that stands for no goal, which is why the next win is an ordinary
// one.
TEST_F(BlackJackTable, TheCreditGoalFiresOnceAndLaterWinsPlayTheWinSound) {
    wqBlackJackTable table;
    table.Reset(45, 50);
    table.IncBet(4);
    gameLocal.random = 32;
    const wqCasinoResult first = table.Deal();
    EXPECT_EQ(table.credits, 55);
    EXPECT_TRUE(first.reachedVictory);
    EXPECT_STREQ(first.sound, "snd_victory");
    EXPECT_EQ(table.victory, 0);
    // The same seed deals the same natural, so the second round is sure to be won inside Deal as
    // well.
    gameLocal.random = 32;
    const wqCasinoResult second = table.Deal();
    EXPECT_FALSE(second.reachedVictory);
    EXPECT_STREQ(second.sound, "snd_win");
}

TEST_F(BlackJackTable, ARoundInPlayComesBackFromASave) {
    wqBlackJackTable table;
    table.Reset(40, 90);
    table.IncBet(4);
    gameLocal.random = 5;
    table.Deal();
    table.Hit();
    const std::string bytes = savetest::Written([&](zkSaveGame& savefile) { table.Save(&savefile); });
    // The layout is a count and three 12-byte cards, a count and two cards, nine ints, seven
    // single bytes and four more bytes: 115 in all. Adding or dropping a saved field changes this
    // sum and the offsets used in the next test.
    EXPECT_EQ(bytes.size(), 4u + 3u * 12u + 4u + 2u * 12u + 9u * 4u + 7u + 4u);
    // This table is never Reset, so what is checked below has to come from the saved bytes.
    wqBlackJackTable back;
    zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
    zkRestoreGame restoring(&file);
    back.Restore(&restoring);
    EXPECT_EQ(Letters(back.playerHand), "A92");
    EXPECT_FALSE(back.dealerHand[0].faceUp);
    EXPECT_EQ(back.playerTotal, 12);
    // Credits are still 40 in the middle of a round: the stake is settled when the round ends, not
    // taken at the deal.
    EXPECT_EQ(back.credits, 40);
    EXPECT_EQ(back.victory, 90);
    EXPECT_TRUE(back.canHit);
    // Both tables draw from the one global generator, and the first Hit moves it on. It is seeded
    // again before the second so that both receive the same card.
    gameLocal.random = 0x1234;
    table.Hit();
    gameLocal.random = 0x1234;
    back.Hit();
    EXPECT_EQ(Letters(back.playerHand), Letters(table.playerHand)) << "play goes on from the restored round";
    EXPECT_EQ(back.playerTotal, table.playerTotal);
}

TEST_F(BlackJackTable, HostileSavedRoundsAreRefused) {
    wqBlackJackTable table;
    table.Reset(40, 0);
    gameLocal.random = 5;
    table.Deal();
    const std::string good = savetest::Written([&](zkSaveGame& savefile) { table.Save(&savefile); });
    // Offsets: player count 0, first card at 4 (suit, points, letter, face up, padding).
    const int intsAt = 4 + 2 * 12 + 4 + 2 * 12;
    struct Patch {
        int offset;
        int value;
        bool asByte;
    };
    // Seed 5 deals the ace first, so the bytes at 8 and 12 are that ace's points and letter. The
    // hand A9 totals 20, so a saved 19 contradicts the cards even though it is a possible total.
    // The ints begin at 56, which puts credits at 56 + 24 = 80.
    const Patch patches[] = {
        {0, 6, false},                  // six player cards
        {4, 4, false},                  // suit 4
        {8, 10, false},                 // an ace worth 10
        {12, 'X', true},                // not a letter
        {intsAt + 4 * 3, 19, false},    // player total that does not match
        {intsAt + 4 * 6, -1, false},    // negative credits
        {intsAt + 4 * 1, 1000000, false},  // bet over the limit
        {intsAt + 4 * 8, 6, false},     // unknown result
    };
    for (const Patch& patch : patches) {
        // Each patch starts from a fresh copy, so a refusal can come only from the one field
        // changed.
        std::string bytes = good;
        // The letter is a single byte; writing four would also change the face-up flag next to it.
        if (patch.asByte) {
            bytes[patch.offset] = static_cast<char>(patch.value);
        } else {
            for (int i = 0; i < 4; i++) {
                // Writes the value lowest byte first. The cast to unsigned makes the shifts well
                // defined for -1, which becomes four bytes of 0xFF.
                bytes[patch.offset + i] = static_cast<char>((static_cast<unsigned>(patch.value) >> (8 * i)) & 0xFF);
            }
        }
        wqBlackJackTable back;
        const std::string error = savetest::GameErrorOf([&] {
            zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
            zkRestoreGame restoring(&file);
            back.Restore(&restoring);
        });
        // An empty error means that the load was accepted, so each patch has to produce some text.
        EXPECT_NE(error, "") << "patch at " << patch.offset;
    }
}

}  // namespace
