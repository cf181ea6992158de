// The difficulty manager: its channels' damage statistics and survival
// chances, the global difficulty and its cvars, the death log, the player
// statistics with their export to CSV files under the save path, the
// console commands, and the export at map shutdown.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "baselib/text/LangDict.h"
#include "game/GameCVars.h"
#include "game/specific/ai/DDAManager.h"
#include "game/specific/ai/MonsterAI.h"
#include "game/specific/player/Player.h"
#include "tests/game/commands/CommandFixture.h"

namespace {

// The numbers are the slots of the inventory's ammo array, which the statistics tests fill
// directly: 1 is rifle rounds and 9 is spirit power.
const char* AMMO_DEFS = R"(
entityDef ammo_types {
    "ammo_none" "0" "ammo_rifle" "1" "ammo_sniper" "2" "ammo_crawler" "3" "ammo_autocannon" "4"
    "ammo_autocannon_grenade" "5" "ammo_acid" "6" "ammo_crawler_red" "7" "ammo_energy" "8" "ammo_spiritpower" "9"
}
)";

constexpr const char* UNKNOWN_LOCATION = "Somewhere Dark";
// The tiny map's location that holds the sampling spots.
constexpr const char* HALL = "loc_hall";

// The survival chance as the normal distribution has it.
double NormalChance(double value, double mean, double deviation) {
    // The error function gives the exact tail to compare with. At the mean erfc(0) is 1, so the
    // chance is 0.5; one deviation above it is about 0.8413.
    return 1.0 - 0.5 * std::erfc((value - mean) / (deviation * std::sqrt(2.0)));
}

class DDAManager : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        decls.AddDefinitions(AMMO_DEFS);
        TestHost().fileSystem.AddFile("strings/test.lang",
                                      std::string("{ \"#str_02911\" \"") + UNKNOWN_LOCATION + "\" }");
        // The tiny map is stored again under a second name, so the export tests can tell which map
        // a file was named after.
        TestHost().fileSystem.AddFile("maps/site1.map", ReadTestData("game/maps/tiny.map"));
        TestHost().cvarSystem.Set("fs_savepath", "/tmp/vantrel-dda-save");
        TestHost().cvarSystem.Set("win_username", "jory");
    }

    void TearDown() override {
        // These settings outlive a single test, so whatever a test changed is put back here. The
        // language table must also be unhooked, because it is a member of this fixture and goes
        // away with it.
        gameLocal.isMultiplayer = false;
        CommandTest::TearDown();
        TestHost().common.languageDict = nullptr;
        TestHost().cvarSystem.Set("win_username", "");
        TestHost().fileSystem.refuseWrites = false;
    }

    // The game on the map with the local game player and the language table that names unknown places.
    wqPlayer* StartOn(const char* map = "maps/tiny") {
        StartGame();
        StartMap(map);
        gameLocal.SpawnPlayer(0);
        language.Load("strings/test.lang");
        TestHost().common.languageDict = &language;
        zkPlayer* player = gameLocal.GetLocalPlayer();
        // A fatal assertion cannot be used in a function that returns a value, so a missing player
        // is reported here and the caller has to check for null.
        EXPECT_TRUE(player != nullptr && player->IsType(wqPlayer::Type));
        if (player != nullptr) {
            // A known limit makes the percentage in the ammo rows predictable: 30 rounds of 60
            // give 50.00.
            player->spawnArgs.Set("max_ammo_rifle", "60");
        }
        return static_cast<wqPlayer*>(player);
    }

    // This is the game's own manager, the one the console commands and the map shutdown act on. It
    // exists only once the game has started, and it is separate from the local managers many tests
    // build.
    wqDDAManager& Manager() { return *gameLocal.difficultyManager; }

    // A monster of the channel key's value (none for a missing key).
    zkEntity* Monster(const char* ddaIndex) {
        // The counter gives each boss its own name, so a test can spawn several on one map.
        zkEntity* monster = Spawn("monster_boss", FormatTemp("boss%d", monsters++));
        if (monster != nullptr && ddaIndex != nullptr) {
            monster->spawnArgs.Set("ddaIndex", ddaIndex);
        }
        return monster;
    }

    // The stored file's lines.
    static std::vector<std::string> Lines(const std::string& path) {
        std::vector<std::string> lines;
        const std::string text = TestHost().fileSystem.Contents(path);
        size_t start = 0;
        // Splits at line breaks and drops them. Text after the last break is not returned as a
        // line; the check below reports it instead, so a row without its line break cannot go
        // unnoticed.
        for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        EXPECT_EQ(start, text.size()) << path << " ends with a line break";
        return lines;
    }

    zkLangDict language;
    int monsters = 0;
    // The game's default: automatic difficulty on.
    ScopedCVarValue useDDA{g_useDDA, 1};
};

// ---- the channels ----

TEST_F(DDAManager, AFreshChannelThenOneDamageSampleStoredDoubled) {
    wqDDAManager manager;
    // A reference, not a copy, so the checks below see each change the manager makes.
    const ddaEntry_t& entry = manager.entries[3];
    EXPECT_FALSE(entry.used);
    EXPECT_EQ(entry.damageMean, 25.0f);
    EXPECT_EQ(entry.damageDeviation, 1.0f);
    EXPECT_EQ(entry.difficulty, 0.5f);

    manager.DDA_AddDamage(3, 30);
    EXPECT_TRUE(entry.used);
    // The sample is stored at twice its value, 30 as 60. The other seven slots keep their starting
    // 25, so the mean is (60 + 7 * 25) / 8 = 29.375.
    EXPECT_EQ(entry.damageHistory[0], 60);
    for (int i = 1; i < ddaEntry_t::HISTORY; i++) {
        EXPECT_EQ(entry.damageHistory[i], 25) << i;
    }
    EXPECT_EQ(entry.damageHead, 1);
    EXPECT_FLOAT_EQ(entry.damageMean, 29.375f);
    // One slot lies 30.625 above the mean and seven lie 4.375 below it. The squares are averaged
    // over eight, not seven, which gives about 11.57.
    const double spread = std::sqrt(0.125 * (30.625 * 30.625 + 7 * 4.375 * 4.375));
    EXPECT_NEAR(entry.damageDeviation, spread, 1e-4) << "the population deviation over all eight slots";
    EXPECT_FALSE(manager.entries[0].used) << "other channels stay";

    // Eight more samples replace every slot with 20 and bring the head back to 1. The deviation is
    // then stored as 0; it is raised to 1 only when a chance is asked for.
    for (int i = 0; i < ddaEntry_t::HISTORY; i++) {
        manager.DDA_AddDamage(3, 10);
    }
    EXPECT_EQ(entry.damageHead, 1) << "the ring wraps";
    EXPECT_FLOAT_EQ(entry.damageMean, 20.0f);
    EXPECT_FLOAT_EQ(entry.damageDeviation, 0.0f);
}

TEST_F(DDAManager, SurvivalChancesFollowTheNormalTails) {
    ddaEntry_t entry;
    entry.damageMean = 50.0f;
    entry.damageDeviation = 10.0f;
    // What counts is the distance from the mean in deviations: 60 lies (60 - 50) / 10 = 1 above
    // it. Values far out must settle at 1 or 0 rather than leave that range.
    const struct {
        int value;
        float chance;
        float tolerance;
    } cases[] = {
        {50, 0.5f, 0.0f},       // at the mean, exactly
        {60, 0.8411f, 1e-4f},   // one deviation above
        {40, 0.1589f, 1e-4f},   // one below
        {70, 0.9765f, 1e-4f},   // two above
        {30, 0.0235f, 1e-4f},
        {5000, 1.0f, 1e-6f},    // far above
        {-5000, 0.0f, 1e-6f},   // far below
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(wqDDAManager::ProbabilityForValue(entry, c.value), c.chance, c.tolerance) << c.value;
    }
    // The short polynomial stays within a thousandth of the true distribution.
    entry.damageMean = 0.0f;
    entry.damageDeviation = 100.0f;
    // With a deviation of 100 this sweeps from six deviations below the mean to six above in steps
    // of a hundredth.
    for (int value = -600; value <= 600; value++) {
        EXPECT_NEAR(wqDDAManager::ProbabilityForValue(entry, value), NormalChance(value, 0.0, 100.0), 1e-3) << value;
    }
    // A deviation of zero or less is taken as 1 and stored so.
    entry.damageMean = 25.0f;
    entry.damageDeviation = 0.0f;
    // With the deviation taken as 1, the value 26 lies one above the mean of 25. Left at 0 it
    // would mean a division by zero.
    EXPECT_NEAR(wqDDAManager::ProbabilityForValue(entry, 26), 0.8411f, 1e-4f);
    EXPECT_EQ(entry.damageDeviation, 1.0f);
    entry.damageDeviation = -3.0f;
    wqDDAManager manager;
    // The entry is copied in with its deviation of -3. A negative deviation would swap the two
    // tails, but 24 still gives the low chance, and the corrected 1 is written back to the
    // manager's own entry.
    manager.entries[2] = entry;
    EXPECT_NEAR(manager.DDA_GetProbability(2, 24), 0.1589f, 1e-4f);
    EXPECT_EQ(manager.entries[2].damageDeviation, 1.0f);
}

TEST_F(DDAManager, OutlivedMonstersRaiseAChannelByAtMostAStepWithinZeroAndOne) {
    wqDDAManager manager;
    ddaEntry_t& entry = manager.entries[5];
    // A fresh channel has a mean of 25 and a deviation of 1, so a health of 1000 is a survival
    // chance of practically 1. The difficulty goes from 0.5 to 0.525.
    EXPECT_NEAR(manager.DDA_AddSurvivalHealth(5, 1000), 0.525f, 1e-6f) << "a sure survival adds 0.025";
    EXPECT_NEAR(entry.survivalHistory[0], 1.0f, 1e-6f);
    EXPECT_EQ(entry.survivalHead, 1);
    // Thirty more steps of 0.025 would lead to 1.275 without the limit. The history is a ring, so
    // its head after 31 calls is the remainder by its size.
    for (int i = 0; i < 30; i++) {
        manager.DDA_AddSurvivalHealth(5, 1000);
    }
    EXPECT_EQ(entry.difficulty, 1.0f) << "never above 1";
    EXPECT_EQ(entry.survivalHead, 31 % ddaEntry_t::HISTORY);
    EXPECT_NEAR(manager.DDA_AddSurvivalHealth(5, -1000), 0.975f, 1e-6f) << "a sure death takes 0.025";
    // From 0.975 the floor is reached after 39 steps; the rest must leave it at 0.
    for (int i = 0; i < 60; i++) {
        manager.DDA_AddSurvivalHealth(5, -1000);
    }
    EXPECT_EQ(entry.difficulty, 0.0f) << "never below 0";
    // 25 is the fresh channel's mean, so the chance is exactly one half.
    EXPECT_EQ(manager.DDA_AddSurvivalHealth(5, 25), 0.0f) << "an even chance moves nothing";
    EXPECT_FALSE(entry.used) << "only damage samples use a channel";
}

TEST_F(DDAManager, AnIndexOutOfRangeWarnsAndReachesEntryZero) {
    wqDDAManager manager;
    TestHost().common.warnings.clear();
    manager.DDA_AddDamage(16, 40);
    // The index is unsigned, so -1 arrives as the largest value and fails the upper limit. The
    // warning prints it as signed, which is why -1 appears in the expected text.
    manager.DDA_AddSurvivalHealth(static_cast<unsigned int>(-1), 1000);
    manager.DDA_GetProbability(99, 10);
    EXPECT_EQ(TestHost().common.warnings,
              (std::vector<std::string>{"wqDDAManager::DDA_AddDamage:  ddaIndex out of range 16 [16]\n",
                                        "wqDDAManager::DDA_AddSurvivalHealth:  ddaIndex out of range -1 [16]\n",
                                        "wqDDAManager::DDA_GetProbability:  ddaIndex out of range 99 [16]\n"}));
    EXPECT_TRUE(manager.entries[0].used);
    // The sample of 40 is not dropped but lands in entry 0, doubled to 80 like any other.
    EXPECT_EQ(manager.entries[0].damageHistory[0], 80);
    EXPECT_EQ(manager.entries[0].survivalHead, 1);
    manager.DDA_AddDamage(15, 1);
    EXPECT_EQ(TestHost().common.warnings.size(), 3u) << "15 is the last channel";
}

// ---- the global difficulty ----

TEST_F(DDAManager, TheDifficultyIsTheMeanOfTheUsedChannelsFightingThePlayer) {
    StartOn();
    wqDDAManager manager;
    manager.entries[1].used = true;
    manager.entries[1].difficulty = 0.8f;
    manager.entries[4].used = true;
    manager.entries[4].difficulty = 0.3f;
    manager.entries[6].difficulty = 0.1f;  // fights, but has no samples
    // Bit n of the mask says that channel n has a monster fighting. The first case averages 0.8
    // and 0.3 to 0.55; channel 6 is skipped, as counting it would give 0.4. With no used channel
    // in the mask the result is 0.5.
    const struct {
        int mask;
        float difficulty;
    } cases[] = {{(1 << 1) | (1 << 4) | (1 << 6), 0.55f}, {1 << 4, 0.3f}, {1 << 6, 0.5f}, {0, 0.5f}};
    for (const auto& c : cases) {
        // Starting from a value that no case expects proves that the update writes the result,
        // also when it falls back to 0.5.
        manager.difficulty = 0.9f;
        manager.UpdateDifficulty(c.mask);
        EXPECT_FLOAT_EQ(manager.GetDifficulty(), c.difficulty) << c.mask;
    }
    {
        ScopedCVarValue print(g_printDDA, 1);
        TestHost().common.Clear();
        manager.UpdateDifficulty(1 << 1);
        EXPECT_EQ(Output(), "difficulty: [0.80]\n");
        TestHost().common.Clear();
        manager.UpdateDifficulty(0);
        EXPECT_EQ(Output(), "") << "nothing printed without a channel";
    }
    // From here the manager is forced, and it stays so to the end of the test. The two blocks
    // below therefore show that wicked mode and the switched-off cvar both outrank a forced value.
    manager.SetDifficulty(0.2f);
    manager.UpdateDifficulty(1 << 1);
    EXPECT_FLOAT_EQ(manager.GetDifficulty(), 0.2f) << "a forced value stays";
    manager.UpdateDifficulty(0);
    EXPECT_FLOAT_EQ(manager.GetDifficulty(), 0.2f) << "even with no monster about";
    {
        ScopedCVarValue wicked(g_wicked, 1);
        manager.UpdateDifficulty(0);
        EXPECT_EQ(manager.GetDifficulty(), 1.0f) << "wicked mode pins it at 1, forced or not";
    }
    {
        ScopedCVarValue off(g_useDDA, 0);
        manager.UpdateDifficulty(1 << 1);
        EXPECT_EQ(manager.GetDifficulty(), 0.5f) << "switched off: the middle";
    }
}

TEST_F(DDAManager, SettingByHandForcesOrReturnsToAutomatic) {
    StartOn();
    wqDDAManager manager;
    manager.SetDifficulty(0.3f);
    EXPECT_TRUE(manager.forced);
    EXPECT_FLOAT_EQ(manager.GetDifficulty(), 0.3f);
    // A value above 1 is forced too, but held to 1.
    manager.SetDifficulty(2.0f);
    EXPECT_TRUE(manager.forced);
    EXPECT_EQ(manager.GetDifficulty(), 1.0f);
    TestHost().common.Clear();
    // A negative value is no difficulty but the request to go back to automatic: the difficulty
    // returns to 0.5, and the next update may change it again.
    manager.SetDifficulty(-1.0f);
    EXPECT_FALSE(manager.forced);
    EXPECT_EQ(manager.GetDifficulty(), 0.5f);
    EXPECT_EQ(Output(), "Difficulty defaulted back to 0.5\n");
    manager.entries[2].used = true;
    manager.entries[2].difficulty = 0.7f;
    manager.UpdateDifficulty(1 << 2);
    EXPECT_FLOAT_EQ(manager.GetDifficulty(), 0.7f) << "automatic again";
    EXPECT_FLOAT_EQ(gameLocal.GetDDAValue(), 0.5f) << "the game's own manager is another";
}

TEST_F(DDAManager, TheSetAndPrintCommandsReachTheGamesManager) {
    StartOn();
    EXPECT_EQ(Run("setdda"), "Usage: setdda <value>\n");
    // The command reports the number as typed, 2.0000, while the manager keeps 1. The next command
    // shows the kept value as its "from" number.
    EXPECT_EQ(Run("setdda 2"), "DDA changed from 0.5000 to 2.0000\n");
    EXPECT_EQ(gameLocal.GetDDAValue(), 1.0f);
    EXPECT_TRUE(Manager().forced);
    // The manager prints its own line while the value is being set, so it comes before the
    // command's report.
    EXPECT_EQ(Run("setdda -1"), "Difficulty defaulted back to 0.5\nDDA changed from 1.0000 to -1.0000\n");
    EXPECT_FALSE(Manager().forced);
    EXPECT_EQ(gameLocal.GetDDAValue(), 0.5f);

    EXPECT_EQ(Run("printDDA"), "") << "no channel has samples";
    // Adding damage is what marks a channel as used and makes it appear in the list. Channel 7 is
    // used before channel 2, yet the output goes by index.
    Manager().DDA_AddDamage(7, 10);
    Manager().entries[7].difficulty = 0.65f;
    Manager().DDA_AddDamage(2, 10);
    EXPECT_EQ(Run("printDDA"), "DDA Index: 2\nInd. Difficulty: 0.50\nDDA Index: 7\nInd. Difficulty: 0.65\n");
}

TEST_F(DDAManager, AValueThatIsNoNumberReturnsToAutomatic) {
    StartOn();
    wqDDAManager manager;
    manager.SetDifficulty(0.3f);
    TestHost().common.Clear();
    // Not-a-number compares false with everything, so plain limit checks such as below 0 or above
    // 1 would let it through. It has to end up like a negative value.
    manager.SetDifficulty(std::nanf(""));
    EXPECT_FALSE(manager.forced);
    EXPECT_EQ(manager.GetDifficulty(), 0.5f);
    EXPECT_EQ(Output(), "Difficulty defaulted back to 0.5\n");

    Run("setdda 0.8");
    const std::string typed = Run("setdda nan");
    // Only the start of the output is compared, because how a not-a-number is printed differs
    // between platforms.
    EXPECT_EQ(typed.rfind("Difficulty defaulted back to 0.5\nDDA changed from 0.8000 to ", 0), 0u) << typed;
    EXPECT_FALSE(Manager().forced);
    EXPECT_EQ(gameLocal.GetDDAValue(), 0.5f) << "the damage the player takes is scaled by it";
}

// ---- deaths ----

TEST_F(DDAManager, AKillingMonsterLowersItsChannelWhateverTheTracking) {
    wqPlayer* player = StartOn();
    ASSERT_NE(player, nullptr);
    wqDDAManager manager;
    // A monster without the key counts for channel 0, and so does an index past the last channel.
    // An index of -1 moves no channel at all.
    const struct {
        const char* ddaIndex;
        int channel;  // -1: none moves
    } cases[] = {{nullptr, 0}, {"3", 3}, {"-1", -1}, {"16", 0}, {"200", 0}};
    for (const auto& c : cases) {
        zkEntity* monster = Monster(c.ddaIndex);
        ASSERT_NE(monster, nullptr);
        ASSERT_TRUE(monster->IsType(wqMonsterAI::Type));
        // Every channel is reset for each case, so the loop below can check that one moved and all
        // the others stayed.
        for (ddaEntry_t& entry : manager.entries) {
            entry.difficulty = 0.5f;
        }
        TestHost().common.warnings.clear();
        manager.RecordPlayerDeath(player, monster);
        for (int i = 0; i < wqDDAManager::MAX_INDEXES; i++) {
            // A death costs 0.075, three times the largest step a survival can add or take: 0.5
            // becomes 0.425.
            EXPECT_FLOAT_EQ(manager.entries[i].difficulty, i == c.channel ? 0.425f : 0.5f)
                << (c.ddaIndex != nullptr ? c.ddaIndex : "no key") << " channel " << i;
        }
        EXPECT_TRUE(TestHost().common.warnings.empty()) << "an index out of range is taken silently here";
    }
    // 0.05 less 0.075 would be negative and is held at 0.
    manager.entries[0].difficulty = 0.05f;
    manager.RecordPlayerDeath(player, Monster("0"));
    EXPECT_EQ(manager.entries[0].difficulty, 0.0f) << "never below 0";
    manager.RecordPlayerDeath(player, Spawn("plain", "crate"));
    manager.RecordPlayerDeath(player, nullptr);
    EXPECT_EQ(manager.entries[0].difficulty, 0.0f) << "no monster, no change";
    EXPECT_EQ(manager.deaths.Num(), 0) << "not tracking: no death logged";
}

TEST_F(DDAManager, WhileTrackingDeathsAreLoggedWithTimeAndPlace) {
    wqPlayer* player = StartOn();
    ASSERT_NE(player, nullptr);
    ScopedCVarValue track(g_trackDDA, 1);
    wqDDAManager manager;
    // The clock is set by hand and no frame runs, so the logged times can be compared exactly.
    gameLocal.time = 4800;
    manager.RecordPlayerDeath(player, nullptr);
    player->SetOrigin(zkVec3(9000.0f, 9000.0f, 9000.0f));  // outside every area
    gameLocal.time = 5200;
    manager.RecordPlayerDeath(player, nullptr);
    ASSERT_EQ(manager.deaths.Num(), 2);
    EXPECT_EQ(manager.deaths[0].time, 4800);
    EXPECT_EQ(manager.deaths[0].location, HALL);
    // The second death has no location around it, so its name comes from the language table that
    // StartOn loads. Without that table there would be no known text to compare with.
    EXPECT_EQ(manager.deaths[1].time, 5200);
    EXPECT_EQ(manager.deaths[1].location, UNKNOWN_LOCATION) << "no location holds the eye";
    gameLocal.isMultiplayer = true;
    manager.RecordPlayerDeath(player, nullptr);
    EXPECT_EQ(manager.deaths.Num(), 2) << "multiplayer deaths are not logged";
}

// ---- statistics and their files ----

class DDAStatistics : public DDAManager {
protected:
    // Two samples: one healthy with rifle rounds and spirit power, one at health 0.
    wqPlayer* StartAndSample(const char* map = "maps/tiny") {
        wqPlayer* player = StartOn(map);
        if (player == nullptr) {
            return nullptr;
        }
        // The rifle rounds show up in the ammo row as a count and as a percentage of the maximum.
        // Slot 9, spirit power, goes to the health row instead.
        player->inventory.ammo[1] = 30;
        player->inventory.ammo[9] = 40;
        player->health = 80;
        player->SetOrigin(zkVec3(10.0f, -20.5f, 3.25f));
        // Sampled through the game's own manager, since the export command and the map shutdown
        // read the samples from there.
        Manager().RecordStatistics(player);
        // The second after a difficulty update that saw two enemies, with the lighter on.
        player->health = 0;
        player->SetOrigin(zkVec3(1.0f, 2.0f, 3.0f));
        // The test sets these two fields itself, in place of a real difficulty update. They come
        // out as the survival chance in the health row and the enemy count in the last column of
        // the misc row.
        player->ddaProbability = 0.25f;
        player->ddaEnemyCount = 2;
        player->LighterOn();
        player->spiritWalking = true;
        Manager().RecordStatistics(player);
        return player;
    }

    // Tracking is on for every test of this fixture, and the earlier value returns when the
    // fixture is destroyed.
    ScopedCVarValue track{g_trackDDA, 1};
};

TEST_F(DDAStatistics, EachSampleIsFormattedWhenTaken) {
    wqPlayer* player = StartAndSample();
    ASSERT_NE(player, nullptr);
    const wqDDAManager& manager = Manager();
    ASSERT_EQ(manager.healthSamples.Num(), 2);
    EXPECT_EQ(manager.locationNames[0], HALL);
    EXPECT_EQ(manager.positions[0], "10.00 -20.50 3.25");
    EXPECT_EQ(manager.healthSamples[0], 80);
    // The columns are health, spirit power, survival chance and difficulty. The rows are finished
    // text, so changing the player for the second sample leaves the first row as it was.
    EXPECT_EQ(manager.healthRows[0], "80, 40, 1.00, 0.50") << "no update has lowered the survival chance";
    EXPECT_EQ(manager.healthRows[1], "0, 40, 0.25, 0.50");
    // Eight counts come first, then the same eight kinds as percentages of their maximum, so the
    // 30 rounds appear again as 50.00.
    EXPECT_EQ(manager.ammoRows[0], "30, 0, 0, 0, 0, 0, 0, 0, 50.00, 0.00, 0.00, 0.00, 0.00, 0.00, 0.00, 0.00");
    // The current weapon is taken from the player, so the test does not depend on which one he
    // spawns with.
    EXPECT_EQ(manager.miscRows[0], FormatTemp("%d, 0, 0, 0, 0", player->currentWeapon));
    EXPECT_EQ(manager.miscRows[1], FormatTemp("%d, 1, 0, 1, 2", player->currentWeapon))
        << "the lighter, out of the body, two enemies";
    EXPECT_EQ(manager.healthSamples[1], 0);

    Manager().ClearTracking();
    EXPECT_EQ(manager.healthRows.Num(), 0);
    EXPECT_EQ(manager.locationNames.Num(), 0);
    EXPECT_EQ(manager.positions.Num(), 0);
}

TEST_F(DDAStatistics, NothingIsSampledWithoutTrackingOrInMultiplayer) {
    wqPlayer* player = StartOn();
    ASSERT_NE(player, nullptr);
    {
        // The inner value hides the fixture's setting only within this block. Tracking is on again
        // afterwards, so multiplayer alone must stop the second attempt.
        ScopedCVarValue off(g_trackDDA, 0);
        Manager().RecordStatistics(player);
    }
    gameLocal.isMultiplayer = true;
    Manager().RecordStatistics(player);
    EXPECT_EQ(Manager().healthSamples.Num(), 0);
    EXPECT_EQ(Manager().miscRows.Num(), 0);
}

TEST_F(DDAStatistics, ExportWritesThreeTablesAndThePathOfTheLivingPlayer) {
    ASSERT_NE(StartAndSample(), nullptr);
    EXPECT_EQ(Run("exportDDA test"), "Exporting stats to csv files\n");
    const std::string location = HALL;
    // The given name gets an underscore of its own and each table's suffix starts with another,
    // hence the two in "test__HEALTH". The path file has no suffix and keeps one.
    EXPECT_EQ(Lines("statfiles/test__HEALTH.csv"),
              (std::vector<std::string>{"Location Name, Health, Spirit Power, Survival Chance, DDA",
                                        location + ", 80, 40, 1.00, 0.50", location + ", 0, 40, 0.25, 0.50"}));
    const std::vector<std::string> ammo = Lines("statfiles/test__AMMO.csv");
    ASSERT_EQ(ammo.size(), 3u);
    EXPECT_EQ(ammo[0].rfind("Location Name, Ammo Rifle, Ammo Sniper, ", 0), 0u);
    EXPECT_EQ(ammo[1], location + ", 30, 0, 0, 0, 0, 0, 0, 0, 50.00, 0.00, 0.00, 0.00, 0.00, 0.00, 0.00, 0.00");
    const std::vector<std::string> misc = Lines("statfiles/test__MISC.csv");
    ASSERT_EQ(misc.size(), 3u);
    EXPECT_EQ(misc[0], "Location Name, Current Weapon, Lighter On, Hawk Attacking, IsSpiritOrDeathwalking, Num Enemies");
    EXPECT_EQ(Lines("statfiles/test_.lin"), (std::vector<std::string>{"10.00 -20.50 3.25"}))
        << "the sample at health 0 is left out of the path";
    // Exporting only reads the samples, so the command can be run again later in the same map.
    EXPECT_EQ(Manager().healthRows.Num(), 2) << "the samples stay";
    EXPECT_EQ(TestHost().fileSystem.OpenFileCount(), 0) << "every file is closed";
}

TEST_F(DDAStatistics, WithoutANameTheFilesAreNamedAfterUserAndMap) {
    ASSERT_NE(StartAndSample("maps/site1"), nullptr);
    Run("exportDDA");
    for (const char* path : {"statfiles/jory_site1_HEALTH.csv", "statfiles/jory_site1_AMMO.csv",
                             "statfiles/jory_site1_MISC.csv", "statfiles/jory_site1.lin"}) {
        EXPECT_TRUE(TestHost().fileSystem.HasFile(path)) << path;
    }
    // A dot in the user name stays, and the text after it passes for an extension, so ".csv" and
    // ".lin" are not added. A name given by the caller is cut at its last dot instead: "my.stats"
    // becomes "my" and then gets the usual endings.
    TestHost().cvarSystem.Set("win_username", "jo.ry");
    Run("exportDDA");
    Manager().ExportStatistics("my.stats");
    for (const char* path : {"statfiles/jo.ry_site1_HEALTH", "statfiles/jo.ry_site1_MISC", "statfiles/jo.ry_site1",
                             "statfiles/my_HEALTH.csv", "statfiles/my.lin"}) {
        EXPECT_TRUE(TestHost().fileSystem.HasFile(path)) << path << ": a dotted name gets no extension";
    }
    EXPECT_EQ(Lines("statfiles/jo.ry_site1"), (std::vector<std::string>{"10.00 -20.50 3.25"}));
}

TEST_F(DDAStatistics, ANameOutsideTheSaveTreeWritesNothingAndWarns) {
    ASSERT_NE(StartAndSample(), nullptr);
    const std::vector<std::string> before = TestHost().fileSystem.Paths();
    // A rooted name is used as it stands, without the "statfiles/" folder in front. The cut at the
    // last dot also applies to dots in folder names, so "../../outside" shrinks to "../." before
    // "_HEALTH" is added, and the dot left in it keeps ".csv" away.
    const struct {
        const char* name;
        const char* firstFile;
    } cases[] = {
        {"/tmp/stolen", "/tmp/stolen__HEALTH.csv"},
        {"\\\\server\\share", "\\\\server\\share__HEALTH.csv"},
        {"../../outside", "statfiles/../._HEALTH"},
        {"a/../../b", "statfiles/a/../._HEALTH"},
        {"c:stats", "statfiles/c:stats__HEALTH.csv"},
    };
    for (const auto& c : cases) {
        TestHost().common.warnings.clear();
        Manager().ExportStatistics(c.name);
        // An export writes three tables and one path file, and each is tried even after the one
        // before has failed.
        ASSERT_EQ(TestHost().common.warnings.size(), 4u) << c.name << ": one warning a file";
        EXPECT_EQ(TestHost().common.warnings[0], std::string("Failed to open stat tracking file '") + c.firstFile + "'");
    }
    // The list of stored files was taken before the first case, so a file written by any of the
    // five would show here.
    EXPECT_EQ(TestHost().fileSystem.Paths(), before);
}

TEST_F(DDAStatistics, AFileThatCannotBeOpenedWarnsAndTheExportGoesOn) {
    ASSERT_NE(StartAndSample(), nullptr);
    TestHost().fileSystem.refuseWrites = true;
    TestHost().common.warnings.clear();
    Run("exportDDA test");
    EXPECT_EQ(TestHost().common.warnings,
              (std::vector<std::string>{"Failed to open stat tracking file 'statfiles/test__HEALTH.csv'",
                                        "Failed to open stat tracking file 'statfiles/test__AMMO.csv'",
                                        "Failed to open stat tracking file 'statfiles/test__MISC.csv'",
                                        "Failed to open stat tracking file 'statfiles/test_.lin'"}));
}

TEST_F(DDAStatistics, AtMapShutdownTheSamplesAreDumpedWhenAskedAndAlwaysCleared) {
    ASSERT_NE(StartAndSample("maps/site1"), nullptr);
    Manager().DDA_AddDamage(4, 20);
    Manager().SetDifficulty(0.25f);
    {
        // The cvar must still be on when the map shuts down, so the shutdown happens inside this
        // block.
        ScopedCVarValue dump(g_dumpDDA, 1);
        gameLocal.MapShutdown();
    }
    EXPECT_TRUE(TestHost().fileSystem.HasFile("statfiles/jory_site1_HEALTH.csv"));
    // The heading and both samples: the export has to come before the samples are cleared, or only
    // the heading would be left.
    EXPECT_EQ(Lines("statfiles/jory_site1_HEALTH.csv").size(), 3u);
    EXPECT_EQ(Manager().healthRows.Num(), 0);
    EXPECT_EQ(Manager().positions.Num(), 0);
    EXPECT_TRUE(Manager().entries[4].used) << "channels carry on to the next map";
    // The forced difficulty also survives the shutdown; only the samples belong to a single map.
    EXPECT_FLOAT_EQ(Manager().GetDifficulty(), 0.25f);

    // The next map samples afresh; without g_dumpDDA its shutdown writes nothing.
    StartMap("maps/tiny");
    gameLocal.SpawnPlayer(0);
    // The player is fetched anew, because the one sampled earlier belonged to the map that was
    // shut down.
    Manager().RecordStatistics(gameLocal.GetLocalPlayer());
    EXPECT_EQ(Manager().healthRows.Num(), 1);
    gameLocal.MapShutdown();
    // An export would have taken this name from the user and the new map. The samples must be gone
    // all the same, as the next check shows.
    EXPECT_FALSE(TestHost().fileSystem.HasFile("statfiles/jory_tiny_HEALTH.csv"));
    EXPECT_EQ(Manager().healthRows.Num(), 0);
}

}  // namespace
