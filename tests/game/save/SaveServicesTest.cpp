// The game services' own save state: the difficulty manager's whole state
// in its fixed order, values that would break its rings or ranges refused,
// and the reaction handler's description list, whose count must fit the
// bytes that follow.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "baselib/file/File_Memory.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/reactions/ReactionHandler.h"
#include "game/specific/ai/DDAManager.h"
#include "tests/game/save/SaveTestSupport.h"

using savetest::GameErrorOf;
using savetest::Written;

namespace {

using SaveServicesTest = savetest::SaveTest;

// Expects the stream to be used up, so a list or field that is saved but not read fails here, even
// if no test compares it.
void Restore(const std::string& bytes, wqDDAManager& manager) {
    zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
    zkRestoreGame in(&file);
    manager.Restore(&in);
    EXPECT_EQ(in.BytesLeft(), 0);
}

TEST_F(SaveServicesTest, TheDifficultyManagerSavesItsWholeStateAndReadsItBack) {
    wqDDAManager saved;
    // Setting the difficulty this way also marks it as forced, which is why the stream is expected
    // to begin with a true flag.
    saved.SetDifficulty(0.8f);
    // A single channel in the middle is filled, with a different slot in each ring, so a swapped
    // ring or a shifted channel shows up after reading.
    saved.entries[3].used = true;
    saved.entries[3].damageHistory[7] = 60;
    saved.entries[3].damageHead = 7;
    saved.entries[3].survivalHistory[2] = 0.125f;
    saved.entries[3].survivalHead = 2;
    saved.entries[3].damageMean = 30.0f;
    saved.entries[3].difficulty = 0.75f;
    saved.locationNames.Append("hall");
    saved.positions.Append("1.00 2.00 3.00");
    saved.healthSamples.Append(95);
    saved.healthRows.Append("hall, 95");
    saved.ammoRows.Append("hall, 3");
    saved.miscRows.Append("hall, bow");
    // The record is built with the time first, but the stream holds the location first and then
    // the time.
    saved.deaths.Append(ddaDeathRecord_t{1500, "cellar"});
    const std::string bytes = Written([&](zkSaveGame& f) { saved.Save(&f); });
    // Forced flag and difficulty; 16 channels of a flag and 21 words; six lists; the deaths.
    const size_t fixed = 1 + 4 + wqDDAManager::MAX_INDEXES * (1 + 21 * 4);
    EXPECT_EQ(bytes.substr(0, 5), Written([](zkSaveGame& f) {
                                      f.WriteBool(true);
                                      f.WriteFloat(0.8f);
                                  }));
    // The last death ends the stream: 4 + 6 bytes for "cellar" and 4 for the time make the 14
    // compared here.
    EXPECT_EQ(bytes.substr(bytes.size() - 14), Written([](zkSaveGame& f) {
                                                   f.WriteString("cellar");
                                                   f.WriteInt(1500);
                                               }));
    EXPECT_GT(bytes.size(), fixed);

    wqDDAManager read;
    Restore(bytes, read);
    EXPECT_TRUE(read.forced);
    EXPECT_EQ(read.GetDifficulty(), 0.8f);
    EXPECT_TRUE(read.entries[3].used);
    EXPECT_EQ(read.entries[3].damageHistory[7], 60);
    EXPECT_EQ(read.entries[3].damageHead, 7);
    EXPECT_EQ(read.entries[3].survivalHistory[2], 0.125f);
    EXPECT_EQ(read.entries[3].survivalHead, 2);
    EXPECT_EQ(read.entries[3].damageMean, 30.0f);
    EXPECT_EQ(read.entries[3].difficulty, 0.75f);
    // The neighbouring channel must stay unused, which shows that the channels are not shifted by
    // one.
    EXPECT_FALSE(read.entries[4].used);
    ASSERT_EQ(read.healthSamples.Num(), 1);
    EXPECT_EQ(read.healthSamples[0], 95);
    ASSERT_EQ(read.miscRows.Num(), 1);
    EXPECT_EQ(read.miscRows[0], zkStr("hall, bow"));
    ASSERT_EQ(read.deaths.Num(), 1);
    EXPECT_EQ(read.deaths[0].location, zkStr("cellar"));
    EXPECT_EQ(read.deaths[0].time, 1500);
    // Saving again compares the fields and lists not checked one by one above, such as the
    // positions and ammo rows.
    EXPECT_EQ(Written([&](zkSaveGame& f) { read.Save(&f); }), bytes) << "a restored manager saves the same bytes";
}

TEST_F(SaveServicesTest, DifficultyValuesOutsideTheirRangesAreRestoreErrors) {
    // Each case damages a fresh manager through a plain function pointer, which a lambda can
    // become only if it captures nothing.
    struct Case {
        const char* what;
        void (*damage)(wqDDAManager&);
        const char* error;
    };
    // Saving does not check values, so a damaged manager can still be written and the refusal
    // comes from Restore. Not-a-number needs its own case because every ordered comparison with it
    // is false, so a test for "below 0 or above 1" would let it pass. HISTORY is the first index
    // past a ring, while -1 lies just before it.
    const Case cases[] = {
        {"difficulty above 1", [](wqDDAManager& m) { m.difficulty = 1.5f; }, "invalid difficulty"},
        {"difficulty not a number", [](wqDDAManager& m) { m.difficulty = std::numeric_limits<float>::quiet_NaN(); },
         "invalid difficulty"},
        {"negative damage head", [](wqDDAManager& m) { m.entries[0].damageHead = -1; }, "invalid difficulty channel"},
        {"survival head past the ring", [](wqDDAManager& m) { m.entries[15].survivalHead = ddaEntry_t::HISTORY; },
         "invalid difficulty channel"},
        {"channel difficulty below 0", [](wqDDAManager& m) { m.entries[2].difficulty = -0.5f; },
         "invalid difficulty channel"},
    };
    for (const Case& c : cases) {
        wqDDAManager saved;
        c.damage(saved);
        const std::string bytes = Written([&](zkSaveGame& f) { saved.Save(&f); });
        wqDDAManager read;
        const std::string error = GameErrorOf([&] { Restore(bytes, read); });
        // Looks for part of the message only, so text around the phrase may change without
        // breaking the test.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
    const std::string huge = Written([](zkSaveGame& f) {
        wqDDAManager().Save(&f);
    });
    // The health sample count follows the two string lists after the channels.
    std::string counted = huge;
    // The flag and difficulty take 5 bytes, the channels 16 * 85 = 1360, and two empty lists a
    // count of 4 bytes each, so the sample count lies at 1373. The position holds only because
    // this manager's lists are empty.
    const size_t samples = 1 + 4 + wqDDAManager::MAX_INDEXES * (1 + 21 * 4) + 4 + 4;
    const int tooMany = 0x7FFFFFFF;
    // Replaces four bytes with four, so the stream keeps its length and only the count is wrong.
    counted.replace(samples, 4, reinterpret_cast<const char*>(&tooMany), 4);
    wqDDAManager read;
    EXPECT_NE(GameErrorOf([&] { Restore(counted, read); }).find("invalid health sample count"), std::string::npos);
}

TEST_F(SaveServicesTest, TheReactionHandlerSavesAnEmptyListAndRefusesACountWithoutItsDescriptions) {
    wqReactionHandler handler;
    const std::string bytes = Written([&](zkSaveGame& f) { handler.Save(&f); });
    EXPECT_EQ(savetest::Hex(bytes), "00 00 00 00");
    // Two descriptions are announced and no bytes follow, so the count cannot be true.
    const std::string listed = Written([](zkSaveGame& f) { f.WriteInt(2); });
    const std::string error = GameErrorOf([&] {
        zkFile_Memory file("save", listed.data(), static_cast<int>(listed.size()));
        zkRestoreGame in(&file);
        handler.Restore(&in);
    });
    EXPECT_NE(error.find("invalid description count"), std::string::npos) << error;
    // The handler stays empty after the refusal and is not left with entries that were never read.
    EXPECT_EQ(handler.NumDescriptions(), 0);
}

}  // namespace
