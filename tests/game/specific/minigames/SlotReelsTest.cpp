// Slot machine rules: the seeded reel shuffle and spins (worked out apart
// from the game), the order in which the reels stop, the pay table, the
// stake taken at settling, the bets, and saved state with hostile values
// refused.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "baselib/file/File_Memory.h"
#include "game/specific/minigames/SlotReels.h"
#include "tests/game/save/SaveTestSupport.h"
#include "tests/game/support/MultiplayerSeed.h"

namespace {

using SlotReels = savetest::SaveTest;

// Drives wqSlotReels directly, with no map or console: shuffle the strips, reset the money, spin,
// then turn frame by frame until the reels settle and pay. The shuffle and the spin take their
// chance from gameLocal.random, so one seed fixes the strips, the stop frames and the win. This
// record keeps what a finished spin showed, with frames counted from 1 and 0 for a reel that was
// not seen to stop.
struct spinRecord_t {
    std::array<int, 3> stopFrames = {};
    std::array<int, 3> payLine = {};
    wqSlotReels::frame_t last;
};

// Turns frame by frame until the spin settles (a bounded number of frames).
spinRecord_t TurnUntilSettled(wqSlotReels& slots) {
    spinRecord_t record;
    for (int frame = 1; frame <= 1000; frame++) {
        // Turn changes the rates in place, so the old ones are copied first. A reel has stopped in
        // the frame where its rate goes from above zero to exactly zero.
        const float before[3] = {slots.rates[0], slots.rates[1], slots.rates[2]};
        record.last = slots.Turn();
        for (int reel = 0; reel < 3; reel++) {
            if (before[reel] > 0.0f && slots.rates[reel] == 0.0f) {
                record.stopFrames[reel] = frame;
            }
        }
        // If the limit of 1000 frames is reached instead, the loop ends with settled still false,
        // which the caller can check in the record.
        if (record.last.settled) {
            break;
        }
    }
    for (int reel = 0; reel < 3; reel++) {
        record.payLine[reel] = slots.PayLineSymbol(reel);
    }
    return record;
}

// Each strip holds symbol 0 twice and symbols 1 to 8 once, ten stops in all; the shuffle only
// changes their order.
TEST_F(SlotReels, ASeededShuffleMixesEachStripStopByStopReelByReel) {
    const int expected[3][10] = {
        {0, 6, 7, 5, 1, 2, 0, 3, 8, 4}, {2, 0, 4, 7, 0, 3, 6, 1, 8, 5}, {3, 6, 5, 4, 8, 0, 1, 2, 0, 7}};
    wqSlotReels slots;
    gameLocal.random = 2024;
    slots.ShuffleReels();
    for (int reel = 0; reel < 3; reel++) {
        for (int stop = 0; stop < 10; stop++) {
            EXPECT_EQ(slots.reels[reel][stop], expected[reel][stop]) << reel << " " << stop;
        }
    }
}

TEST_F(SlotReels, InMultiplayerEachReelStillStartsAtItsRateToAHundredAbove) {
    wqSlotReels slots;
    slots.ShuffleReels();
    slots.Reset(100, 0);
    // The second reel's lowest start rate, 3000, lies well above the first reel's highest, 2100,
    // and the same gap separates the second from the third.
    const float base[3] = {2000.0f, 3000.0f, 4000.0f};
    const ScopedMultiplayerSeed multiplayer;
    for (int spin = 0; spin < 4; spin++) {
        SCOPED_TRACE(spin);
        slots.Spin();
        for (int reel = 0; reel < 3; reel++) {
            EXPECT_GE(slots.rates[reel], base[reel]) << reel;
            EXPECT_LE(slots.rates[reel], base[reel] + 100.0f) << reel;
        }
        // Lets the reels come to rest, so that the next spin starts from a settled machine.
        TurnUntilSettled(slots);
    }
}

TEST_F(SlotReels, SeededSpinsStopReelByReelAndPayAlongThePayLine) {
    struct Spin {
        std::array<int, 3> stopFrames;
        std::array<int, 3> positions;
        std::array<int, 3> payLine;
        int result;
        int credits;
    };
    // A position is in hundredths of a stop. In the first spin 285, 494 and 671 are stops 2, 4 and
    // 6, which hold symbols 7, 0 and 1 on the strips of seed 2024. One cherry pays 2, so 100 - 1 +
    // 2 = 101; the second spin shows none and goes back to 100.
    const Spin spins[] = {
        {{185, 204, 218}, {285, 494, 671}, {7, 0, 1}, wqSlotReels::RESULT_WON, 101},
        {{185, 205, 218}, {570, 966, 342}, {2, 5, 4}, wqSlotReels::RESULT_LOST, 100},
        {{183, 204, 217}, {922, 493, 74}, {4, 0, 3}, wqSlotReels::RESULT_WON, 101},
        {{184, 204, 218}, {248, 17, 789}, {7, 2, 2}, wqSlotReels::RESULT_LOST, 100},
    };
    wqSlotReels slots;
    gameLocal.random = 2024;
    slots.ShuffleReels();
    slots.Reset(100, 0);
    for (const Spin& spin : spins) {
        slots.Spin();
        EXPECT_TRUE(slots.spinning);
        EXPECT_FALSE(slots.canSpin || slots.canIncBet || slots.canDecBet);
        EXPECT_EQ(slots.result, wqSlotReels::RESULT_NONE);
        const spinRecord_t record = TurnUntilSettled(slots);
        EXPECT_TRUE(record.last.settled);
        EXPECT_EQ(record.stopFrames, spin.stopFrames);
        for (int reel = 0; reel < 3; reel++) {
            // The cast drops the fraction, so positions are compared in whole units only.
            EXPECT_EQ(static_cast<int>(slots.positions[reel]), spin.positions[reel]);
        }
        EXPECT_EQ(record.payLine, spin.payLine);
        EXPECT_EQ(slots.result, spin.result);
        EXPECT_EQ(slots.credits, spin.credits);
        EXPECT_STREQ(record.last.paid.sound, spin.result == wqSlotReels::RESULT_WON ? "snd_win" : nullptr);
        EXPECT_FALSE(slots.spinning);
        EXPECT_TRUE(slots.canSpin && slots.canIncBet && slots.canDecBet);
    }
}

// Checks over 60 seeds that the order of stopping does not depend on chance.
TEST_F(SlotReels, TheFirstReelAlwaysStopsFirstAndTheThirdLast) {
    for (unsigned seed = 1; seed <= 60; seed++) {
        wqSlotReels slots;
        gameLocal.random = seed;
        slots.ShuffleReels();
        slots.Reset(10, 0);
        slots.Spin();
        const spinRecord_t record = TurnUntilSettled(slots);
        EXPECT_LT(record.stopFrames[0], record.stopFrames[1]) << "seed " << seed;
        EXPECT_LT(record.stopFrames[1], record.stopFrames[2]) << "seed " << seed;
    }
}

TEST_F(SlotReels, LandingSpinsPayTheirRowTimesTheStakeTakenAtSettling) {
    struct Case {
        unsigned seed;
        std::array<int, 3> payLine;
        int stake;
        int won;
        const char* sound;
    };
    // Cherries on the outer reels pay 5, times a stake of 3 is 15. Three mixed bars pay 100 and
    // three of symbol 6 pay 500, here with a stake of 2.
    const Case cases[] = {
        {37, {0, 2, 0}, 3, 15, "snd_win"},
        {544, {6, 7, 8}, 2, 200, "snd_winbig"},
        {5095, {6, 6, 6}, 2, 1000, "snd_winbig"},
    };
    for (const Case& c : cases) {
        wqSlotReels slots;
        gameLocal.random = c.seed;
        slots.ShuffleReels();
        slots.Reset(20, 0);
        // A reset leaves the bet at 1, so the raise is one less than the stake.
        slots.IncBet(c.stake - 1);
        slots.Spin();
        // In the seeded spins above no reel stops before frame 183, so 150 turns end well before
        // settling and the credits must still be untouched.
        for (int frame = 0; frame < 150; frame++) {
            slots.Turn();
        }
        EXPECT_EQ(slots.credits, 20) << "the stake stays until the reels settle";
        const spinRecord_t record = TurnUntilSettled(slots);
        EXPECT_EQ(record.payLine, c.payLine) << "seed " << c.seed;
        EXPECT_EQ(slots.result, wqSlotReels::RESULT_WON);
        EXPECT_EQ(slots.creditsWon, c.won);
        EXPECT_EQ(slots.credits, 20 - c.stake + c.won);
        EXPECT_STREQ(record.last.paid.sound, c.sound);
    }
}

TEST_F(SlotReels, ThePayTableIsTriedFromTheTop) {
    struct Case {
        int symbols[3];
        int row;
    };
    // Several rows can fit one line, and the first that does wins. Three of symbol 8 are also
    // three bars, but row 0 pays 10000 and row 3 only 100; three cherries must likewise be found
    // before the rows for two or one.
    const Case cases[] = {
        {{8, 8, 8}, 0}, {{7, 7, 7}, 1}, {{6, 6, 6}, 2},   {{6, 8, 7}, 3},   {{5, 5, 5}, 4},  {{4, 4, 4}, 5},
        {{3, 3, 3}, 6}, {{2, 2, 2}, 7}, {{1, 1, 1}, 8},   {{0, 0, 0}, 9},   {{0, 0, 5}, 10}, {{3, 0, 0}, 11},
        {{0, 2, 0}, 12}, {{0, 5, 5}, 13}, {{5, 0, 5}, 14}, {{5, 5, 0}, 15}, {{1, 2, 3}, -1}, {{6, 6, 5}, -1},
    };
    const int payouts[] = {10000, 1000, 500, 100, 60, 50, 40, 30, 20, 10, 5, 5, 5, 2, 2, 2};
    for (const Case& c : cases) {
        const int row = wqSlotReels::WinningRow(c.symbols[0], c.symbols[1], c.symbols[2]);
        EXPECT_EQ(row, c.row) << c.symbols[0] << c.symbols[1] << c.symbols[2];
        // A losing line gives -1, which is no row, so the payout is asked for only from 0 up.
        if (row >= 0) {
            EXPECT_EQ(wqSlotReels::RowPayout(row), payouts[row]);
        }
    }
}

TEST_F(SlotReels, PositionsWrapRoundTheStripToTheirStops) {
    // The strip is 1000 long with 100 to each stop. -50 wraps to 950 and so to stop 9, 1099 wraps
    // to 99 and stop 0, and -999 wraps to 1, also stop 0.
    const struct {
        float position;
        int stop;
    } cases[] = {{-50.0f, 9}, {50.0f, 0}, {150.0f, 1}, {999.9f, 9}, {1099.0f, 0}, {0.0f, 0}, {-999.0f, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(wqSlotReels::StopAt(c.position), c.stop) << c.position;
    }
}

TEST_F(SlotReels, BetStepsAndALosingSpinWithNoCreditsLeft) {
    wqSlotReels slots;
    slots.Reset(0, 0);
    EXPECT_FALSE(slots.DecBet(5)) << "at bet 1 a lower bet changes nothing";
    EXPECT_EQ(slots.bet, 1);
    for (int stop = 0; stop < 10; stop++) {
        for (int reel = 0; reel < 3; reel++) {
            // Every stop of a reel gets the same symbol, so the spin loses wherever the reels come
            // to rest and no seed is needed.
            slots.reels[reel][stop] = 2 + reel;  // lemon, apple, grape: no row
        }
    }
    slots.Spin();
    const spinRecord_t record = TurnUntilSettled(slots);
    EXPECT_EQ(slots.result, wqSlotReels::RESULT_LOST);
    EXPECT_EQ(record.last.paid.sound, nullptr) << "a losing spin is silent";
    EXPECT_EQ(slots.credits, 0) << "a stake beyond the credits leaves 0, not a debt";
    // With no credits left the bet drops to 0 as well; Restart is what brings it back to 1.
    EXPECT_EQ(slots.bet, 0);
    slots.Restart(9);
    EXPECT_EQ(slots.credits, 9);
    EXPECT_EQ(slots.bet, 1);
    EXPECT_TRUE(slots.IncBet(5));
    EXPECT_EQ(slots.bet, 6);
    // A raise of 6 by 5 would make 11, but the bet stops at the 9 credits there are.
    EXPECT_TRUE(slots.IncBet(5));
    EXPECT_EQ(slots.bet, 9);
}

TEST_F(SlotReels, ASpinInMidTurnComesBackFromASaveAndHostileValuesAreRefused) {
    wqSlotReels slots;
    gameLocal.random = 37;
    slots.ShuffleReels();
    slots.Reset(20, 0);
    slots.IncBet(2);
    slots.Spin();
    for (int frame = 0; frame < 100; frame++) {
        slots.Turn();
    }
    const std::string bytes = savetest::Written([&](zkSaveGame& savefile) {
        slots.SaveMoney(&savefile);
        slots.SaveReels(&savefile);
    });
    // 24 bytes of money, 120 for three strips of ten symbols, 24 for three positions and three
    // speeds, and 4 more: 172. The offsets below depend on this layout.
    EXPECT_EQ(bytes.size(), 6u * 4u + 30u * 4u + 6u * 4u + 4u);
    auto restore = [](wqSlotReels& into, const std::string& data) {
        zkFile_Memory file("save", data.data(), static_cast<int>(data.size()));
        zkRestoreGame restoring(&file);
        // The money is read before the reels because it was written first; the stream has no other
        // way to tell the parts apart.
        into.RestoreMoney(&restoring);
        into.RestoreReels(&restoring);
    };
    wqSlotReels back;
    restore(back, bytes);
    EXPECT_TRUE(back.spinning);
    const spinRecord_t original = TurnUntilSettled(slots);
    const spinRecord_t restored = TurnUntilSettled(back);
    EXPECT_EQ(restored.payLine, original.payLine);
    // Seed 37 with a stake of 3 lands cherries on the outer reels: 20 - 3 + 15 = 32.
    EXPECT_EQ(back.credits, 32);
    EXPECT_EQ(back.credits, slots.credits);

    const int reelsAt = 6 * 4;
    const int positionsAt = reelsAt + 30 * 4;
    // Several values lie just past what is allowed: symbol 9 after 8, position 1000 at the end of
    // the strip, result 3 after 2. Floats are given as their bit patterns. The one that is not a
    // number needs care, since every ordered comparison with it is false and a plain check for too
    // low or too high would let it through.
    const struct {
        int offset;
        unsigned value;
    } patches[] = {
        {reelsAt + 4 * 7, 9u},               // a symbol that is no symbol
        {reelsAt, 0xFFFFFFFFu},              // a negative symbol
        {positionsAt, 0x447A0000u},          // position 1000
        {positionsAt + 4, 0xBF800000u},      // position -1
        {positionsAt + 12, 0x7FC00000u},     // a speed that is not a number
        {positionsAt + 16, 0xC2480000u},     // speed -50
        {8, 0xFFFFFFFFu},                    // credits -1
        {4, 1000000u},                       // bet over the limit
        {12, 3u},                            // unknown result
    };
    for (const auto& patch : patches) {
        // Copied anew for each patch, so that no earlier damage can be the cause of the error.
        std::string hostile = bytes;
        for (int i = 0; i < 4; i++) {
            hostile[patch.offset + i] = static_cast<char>((patch.value >> (8 * i)) & 0xFF);
        }
        wqSlotReels refused;
        EXPECT_NE(savetest::GameErrorOf([&] { restore(refused, hostile); }), "") << "patch at " << patch.offset;
    }
}

}  // namespace
