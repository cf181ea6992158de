// The alarm that keeps one monster alive at its spawn point, the countdown,
// the keypad and the note, driven through their GUI commands and events.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "baselib/parse/Lexer.h"
#include "game/player/Player.h"
#include "game/commands/SpawnCommands.h"
#include "game/physics/Physics.h"
#include "game/specific/consoles/Consoles.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/world/SoundEntity.h"
#include "tests/game/specific/consoles/ConsoleFixture.h"
#include "tests/game/support/MultiplayerSeed.h"

namespace {

// The first definition gives the size from which the clearance box is worked out. The second names
// a "spawnfunc" in place of a class and yields no monster, which is how the failure test reaches
// the spawn error.
constexpr const char* ALARM_DEFS =
    "entityDef alarm_monster { \"spawnclass\" \"RecordingTarget\" \"size\" \"16 16 32\" }\n"
    "entityDef alarm_broken { \"spawnfunc\" \"spawn_test\" }\n";

class Alarms : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        StartConsoles();
        shaders.AddDefinitions(ALARM_DEFS);
        // The alarm finds its spawn point by this entity's name, and the tests compare the
        // monster's origin and the drawn box with these coordinates.
        spot = SpawnClass<zkEntity>({{"name", "spot"}, {"origin", "200 64 0"}});
    }

    wqConsoleAlarm* SpawnAlarm(Keys keys) {
        // Defaults come first and the caller's keys after them, and for a key given twice the
        // later value counts. The failure tests rely on this when they pass their own
        // "def_monster" or "spawn_location".
        keys.insert(keys.begin(), {{"name", NextName("alarm")}, {"gui", "guis/alarm.gui"}, {"noHawkTarget", "1"},
                                   {"def_monster", "alarm_monster"}, {"spawn_location", "spot"},
                                   {"ent_health", "30"}, {"ent_team", "2"}});
        return SpawnClass<wqConsoleAlarm>(keys);
    }

    // Runs frames until the alarm spawned one more monster; the time it took, -1 after the limit.
    int WaitForSpawn(wqConsoleAlarm* alarm, int limitMs = 20000) {
        // The wait is judged by the number of monsters made, not by whether one is alive. Time
        // runs from this call, so a spawn that was scheduled earlier gives a shorter result than
        // its full delay.
        const int before = alarm->MonstersSpawned();
        const int start = gameLocal.time;
        while (alarm->MonstersSpawned() == before && gameLocal.time < start + limitMs) {
            Frame();
        }
        return alarm->MonstersSpawned() > before ? gameLocal.time - start : -1;
    }

    zkEntity* spot = nullptr;
};

TEST_F(Alarms, OneMonsterAtATimeUpToTheLimit) {
    wqConsoleAlarm* alarm = SpawnAlarm({{"max_monsters", "3"}, {"mindelay", "1"}, {"maxdelay", "3"}});
    EXPECT_FALSE(alarm->IsOn()) << "an alarm starts switched off";
    // This is longer than the largest delay of 3 s, so a count of zero shows that an alarm
    // switched off schedules nothing.
    RunUntil(gameLocal.time + 4000);
    EXPECT_EQ(alarm->MonstersSpawned(), 0);
    GuiCommand(alarm, "activate");
    ASSERT_TRUE(alarm->IsOn());
    for (int n = 1; n <= 3; n++) {
        SCOPED_TRACE(n);
        const int waited = WaitForSpawn(alarm);
        EXPECT_GE(waited, 1000);
        // The extra 32 ms leaves room for two frames, as scheduling and spawning each happen on a
        // frame.
        EXPECT_LE(waited, 3000 + 32);
        zkEntity* monster = alarm->GetMonster();
        ASSERT_NE(monster, nullptr);
        EXPECT_EQ(monster->GetPhysics()->GetOrigin(), zkVec3(200.0f, 64.0f, 0.0f));
        EXPECT_EQ(monster->spawnArgs.GetInt("health"), 30) << "\"ent_\" keys pass on without their prefix";
        EXPECT_EQ(monster->spawnArgs.GetInt("team"), 2);
        EXPECT_FALSE(alarm->IsSpawnPending());
        // The new monster is activated by the alarm after the spawn, so one more frame is needed
        // before the activation is recorded.
        Frame();
        EXPECT_EQ(mapLogicActivations.back(), std::string(monster->GetName()) + " by alarm");
        EXPECT_EQ(WaitForSpawn(alarm, 4000), -1) << "no second monster while the first lives";
        // Zero health is enough for the alarm to treat its monster as dead and schedule the next.
        // The entity itself is not removed.
        monster->health = 0;
    }
    EXPECT_EQ(WaitForSpawn(alarm, 8000), -1) << "the limit ends the spawning for good";
}

// The delay is picked when the spawn is scheduled, so the multiplayer setting matters just during
// that step. The seed is fixed at 1 to make the run repeatable.
TEST_F(Alarms, InMultiplayerASpawnStillWaitsBetweenTheShortestAndLongestDelay) {
    wqConsoleAlarm* alarm = SpawnAlarm({{"max_monsters", "0"}, {"mindelay", "1"}, {"maxdelay", "5"}});
    GuiCommand(alarm, "activate");
    gameLocal.multiplayerRandomSeed = 1;
    for (int n = 0; n < 3; n++) {
        SCOPED_TRACE(n);
        {
            // The guard lives until the end of the inner block, so it covers the single Ticker
            // call that schedules a spawn. The frames that wait for the monster run after it is
            // gone.
            const ScopedMultiplayerSeed multiplayer(gameLocal.multiplayerRandomSeed);
            alarm->Ticker();
        }
        ASSERT_TRUE(alarm->IsSpawnPending());
        const int waited = WaitForSpawn(alarm);
        EXPECT_GE(waited, 1000);
        EXPECT_LE(waited, 5000 + 32);
        ASSERT_NE(alarm->GetMonster(), nullptr);
        alarm->GetMonster()->health = 0;
    }
}

TEST_F(Alarms, NoLimitKeepsSpawningAndAMinimumAboveTheMaximumIsUsedAlone) {
    // With a minimum of 5 s above a maximum of 2 s there is no range to draw from, and each wait
    // is the minimum. "max_monsters" of "0" means no limit, not no monsters.
    wqConsoleAlarm* alarm = SpawnAlarm({{"max_monsters", "0"}, {"mindelay", "5"}, {"maxdelay", "2"}});
    GuiCommand(alarm, "activate");
    for (int n = 0; n < 4; n++) {
        const int waited = WaitForSpawn(alarm);
        EXPECT_GE(waited, 5000);
        EXPECT_LE(waited, 5000 + 32);
        alarm->GetMonster()->health = 0;
    }
    EXPECT_EQ(alarm->MonstersSpawned(), 4);
}

TEST_F(Alarms, SwitchingOffCancelsTheScheduledSpawnAndOnAgainSchedulesAnew) {
    // Equal delays take chance out of the test: the spawn is due 2 s after scheduling, so 3 s
    // without one shows that it was cancelled.
    wqConsoleAlarm* alarm = SpawnAlarm({{"mindelay", "2"}, {"maxdelay", "2"}});
    GuiCommand(alarm, "activate");
    Frame();
    ASSERT_TRUE(alarm->IsSpawnPending());
    // The same command switches the alarm on and off. Switching off must drop the pending spawn as
    // well, or a monster would still appear from an alarm that is off.
    GuiCommand(alarm, "activate");
    EXPECT_FALSE(alarm->IsOn());
    EXPECT_FALSE(alarm->IsSpawnPending());
    RunUntil(gameLocal.time + 3000);
    EXPECT_EQ(alarm->MonstersSpawned(), 0);
    GuiCommand(alarm, "activate");
    EXPECT_GT(WaitForSpawn(alarm), 0) << "the switched-on alarm schedules again";
}

TEST_F(Alarms, AnActorStandingOnTheSpotHoldsTheSpawnBackUntilItLeaves) {
    wqConsoleAlarm* alarm = SpawnAlarm({{"mindelay", "1"}, {"maxdelay", "1"}});
    zkPlayer* player = SpawnPlayerNamed("blocker");
    ASSERT_NE(player, nullptr);
    player->SetOrigin(zkVec3(200.0f, 64.0f, 0.0f));
    player->entityFlags.takedamage = true;
    GuiCommand(alarm, "activate");
    // At a delay of 1 s this gives the alarm time for several attempts, and the player on the spot
    // makes each one come to nothing. The alarm stays on and nothing is added to its count.
    RunUntil(gameLocal.time + 3500);
    EXPECT_EQ(alarm->MonstersSpawned(), 0);
    EXPECT_TRUE(alarm->IsOn());
    player->SetOrigin(zkVec3(-400.0f, -400.0f, 0.0f));
    const int waited = WaitForSpawn(alarm, 3000);
    EXPECT_GT(waited, 0) << "a skipped spawn leaves the alarm free to schedule again";
    // The player may leave at any point of a running delay, so the limit has room for two delays
    // of 1 s and two frames.
    EXPECT_LE(waited, 2000 + 32);
}

TEST_F(Alarms, TheClearanceBoxSpansTheWiderHorizontalSizeOnEveryAxisAndIsDrawnForDebugging) {
    ScopedCVarValue debug(ai_debugBrain, 1);
    wqConsoleAlarm* alarm = SpawnAlarm({{"mindelay", "0"}, {"maxdelay", "0"}});
    // Both lists are emptied after the alarm has spawned, so that what they hold afterwards comes
    // from the spawn attempt.
    renderWorld.drawn.clear();
    renderWorld.boundsLifetimes.clear();
    GuiCommand(alarm, "activate");
    ASSERT_GT(WaitForSpawn(alarm, 1000), 0);
    // "size" 16 16 32 at the spot 200 64 0: 16 either way on all three axes, in red.
    ASSERT_EQ(renderWorld.drawn, (std::vector<std::string>{"bounds 1 0 0 1 184 48 -16 216 80 16"}));
    EXPECT_EQ(renderWorld.boundsLifetimes, (std::vector<int>{5000}));
}

// An unknown location and a definition that cannot be spawned both raise a game error, while a
// definition that does not exist is passed over in silence. In no case does the count of monsters
// rise.
TEST_F(Alarms, TheirFailuresAreGameErrorsOrQuietlyNothing) {
    struct Case {
        const char* defMonster;
        const char* location;
        std::string error;
    };
    const Case cases[] = {
        {"alarm_monster", "nowhere", "No spawn_location specified for <name>\n"},
        {"alarm_broken", "spot", "<name> could not spawn monster\n"},
        {"no_such_definition", "spot", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defMonster);
        wqConsoleAlarm* alarm = SpawnAlarm(
            {{"def_monster", c.defMonster}, {"spawn_location", c.location}, {"mindelay", "0"}, {"maxdelay", "0"}});
        GuiCommand(alarm, "activate");
        const std::string error = GameError([&] {
            // With both delays at zero a few frames are enough to reach the spawn attempt.
            for (int i = 0; i < 4; i++) {
                Frame();
            }
        });
        std::string expected = c.error;
        if (const size_t at = expected.find("<name>"); at != std::string::npos) {
            // The alarm's name is known only after it has spawned, so it is put in place of the
            // six characters of "<name>" here.
            expected.replace(at, 6, alarm->GetName());
        }
        // An empty string is found in any text, so this check says nothing about the silent case.
        // The next one covers it by demanding that both texts are empty or neither is.
        EXPECT_NE(error.find(expected), std::string::npos) << error;
        EXPECT_EQ(expected.empty(), error.empty()) << error;
        EXPECT_EQ(alarm->MonstersSpawned(), 0);
        // The alarm is switched off and then removed, with a frame for the removal to happen, so
        // that it cannot raise its error again during the next case.
        GuiCommand(alarm, "activate");
        alarm->PostEventMS(&EV_Remove, 0);
        Frame();
    }
}

TEST_F(Alarms, WithoutAMonsterDefinitionNothingIsScheduled) {
    // The empty value replaces the default definition. The alarm can still be switched on, but it
    // has nothing to spawn and so leaves no spawn pending.
    wqConsoleAlarm* alarm = SpawnAlarm({{"def_monster", ""}});
    GuiCommand(alarm, "activate");
    Frame();
    EXPECT_FALSE(alarm->IsSpawnPending());
}

TEST_F(Alarms, ASavedAlarmKeepsItsMonsterAndSpawnsOnAfterTheLoad) {
    wqConsoleAlarm* alarm = SpawnAlarm({{"max_monsters", "2"}, {"mindelay", "1"}, {"maxdelay", "1"}});
    GuiCommand(alarm, "activate");
    ASSERT_GT(WaitForSpawn(alarm), 0);
    // The name is copied into a string because the monster it belongs to is replaced by the load.
    const std::string monsterName = alarm->GetMonster()->GetName();
    ASSERT_EQ(LoadError(Save()), "");
    auto* restored = static_cast<wqConsoleAlarm*>(gameLocal.FindEntity("alarm"));
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->IsOn());
    EXPECT_EQ(restored->MonstersSpawned(), 1);
    ASSERT_NE(restored->GetMonster(), nullptr);
    EXPECT_EQ(restored->GetMonster()->GetName(), monsterName);
    restored->GetMonster()->health = 0;
    EXPECT_GT(WaitForSpawn(restored), 0);
    // The limit is 2 and one monster was made before the save. That no third appears shows that
    // the count came through the load and did not begin again at zero.
    EXPECT_EQ(WaitForSpawn(restored, 3000), -1);
}

class Countdowns : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        StartConsoles();
        SpawnTarget("door");
    }

    wqConsoleCountdown* SpawnCountdown(Keys keys) {
        keys.insert(keys.begin(), {{"name", NextName("countdown")}, {"gui", "guis/count.gui"}, {"noHawkTarget", "1"},
                                   {"target", "door"}});
        auto* countdown = SpawnClass<wqConsoleCountdown>(keys);
        // The targets are collected by hand after the spawn. The door has to exist by then, which
        // is why the set-up spawns it before any countdown.
        countdown->CollectTargets();
        return countdown;
    }
};

// The value is cut to a whole number and written in base 8: 30 is 3 * 8 + 6 and shows "36", and
// 7.9 shows "7". Large values must be limited before the conversion, because turning a float
// outside the int range into an int is undefined. The lowest int shows as "20000000000" because
// its bits are read as unsigned.
TEST_F(Countdowns, TheNumberIsShownInOctalDigits) {
    struct Case {
        const char* start;
        const char* shown;
    };
    // A number beyond the int range shows the nearest limit; one that is not a number shows 0.
    const Case cases[] = {{"30", "36"}, {"10", "12"}, {"8", "10"}, {"7.9", "7"}, {"0", "0"},
                          {"1e12", "17777777777"}, {"-1e12", "20000000000"}, {"nan", "0"}};
    for (const Case& c : cases) {
        wqConsoleCountdown* countdown = SpawnCountdown({{"countStart", c.start}});
        EXPECT_EQ(Gui(countdown)->strings["countdown"], c.shown) << c.start;
    }
}

TEST_F(Countdowns, ACountFromThirtyFiresItsTargetsThirtySecondsAfterTheStart) {
    wqConsoleCountdown* countdown = SpawnCountdown({{"countStart", "30"}, {"countEnd", "0"}});
    countdown->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    const int start = gameLocal.time;
    EXPECT_TRUE(countdown->IsCounting());
    RunUntil(start + 15000);
    // The fraction is the part still left, so it falls from 1 to 0 and stands at a half after 15
    // of the 30 seconds.
    EXPECT_NEAR(Gui(countdown)->floats["fraction"], 0.5f, 0.01f);
    EXPECT_TRUE(Gui(countdown)->bools["counting"]);
    // The expected text follows the real time of the last frame. At 15008 ms the value is 14.992,
    // which is cut to 14 and shown as "16".
    const int shown = static_cast<int>(30.0f - static_cast<float>(gameLocal.time - start) / 1000.0f);
    char octal[16];
    std::snprintf(octal, sizeof(octal), "%o", shown);
    EXPECT_EQ(Gui(countdown)->strings["countdown"], octal);
    while (mapLogicActivations.empty() && gameLocal.time < start + 31000) {
        Frame();
    }
    ASSERT_EQ(mapLogicActivations, (std::vector<std::string>{"door by countdown"}));
    // The targets must not fire early, and they fire in the first frame at or after the full 30 s.
    EXPECT_GE(gameLocal.time - start, 30000);
    EXPECT_LE(gameLocal.time - start, 30000 + 16);
    EXPECT_FALSE(countdown->IsCounting());
    EXPECT_FALSE(Gui(countdown)->bools["counting"]);
    EXPECT_EQ(Gui(countdown)->strings["countdown"], "0");
    RunUntil(gameLocal.time + 1000);
    EXPECT_EQ(mapLogicActivations.size(), 1u);
}

// The length of a run comes from the set start value, not from what is left. Stopped at about 12
// after 18 s, the count then takes another 30 s to go from 12 to 0, so it falls more slowly than
// before and stands near 6 after 15 s.
TEST_F(Countdowns, ARestartFromWhereItStoppedStillTakesTheWholeCount) {
    wqConsoleCountdown* countdown = SpawnCountdown({{"countStart", "30"}});
    countdown->ProcessEvent(&EV_WqStartcountdown);
    const int start = gameLocal.time;
    RunUntil(start + 18000);
    countdown->ProcessEvent(&EV_WqStopcountdown);
    const float stoppedAt = countdown->CurrentValue();
    EXPECT_NEAR(stoppedAt, 12.0f, 0.05f);
    EXPECT_FALSE(Gui(countdown)->bools["counting"]);
    RunUntil(gameLocal.time + 2000);
    EXPECT_FLOAT_EQ(countdown->CurrentValue(), stoppedAt) << "a stopped count rests";
    countdown->ProcessEvent(&EV_WqStartcountdown);
    const int restart = gameLocal.time;
    RunUntil(restart + 15000);
    EXPECT_NEAR(countdown->CurrentValue(), stoppedAt / 2.0f, 0.05f);
    while (mapLogicActivations.empty() && gameLocal.time < restart + 31000) {
        Frame();
    }
    EXPECT_GE(gameLocal.time - restart, 30000);
    EXPECT_LE(gameLocal.time - restart, 30000 + 16);
}

TEST_F(Countdowns, SetCountdownWhileCountingIsAGameErrorAndOtherwiseSetsTheStart) {
    wqConsoleCountdown* countdown = SpawnCountdown({{"countStart", "30"}, {"enabled", "1"}});
    EXPECT_TRUE(countdown->IsCounting()) << "\"enabled\" starts the count at spawn";
    // The refused call must leave the count running, which the next line checks. The count has to
    // be stopped before a new start can be set.
    EXPECT_EQ(GameError([&] { countdown->ProcessEvent(&EV_WqSetcountdown, 5); }),
              "You must stop countdown before set");
    EXPECT_TRUE(countdown->IsCounting());
    countdown->ProcessEvent(&EV_WqStopcountdown);
    countdown->ProcessEvent(&EV_WqSetcountdown, 8);
    // A start of 8 appears as "10" in octal, and the fraction goes back to 1 as nothing has been
    // counted yet. The new start also sets the length, so the run below takes 8 s and not the 30 s
    // of the spawn key.
    EXPECT_EQ(Gui(countdown)->strings["countdown"], "10");
    EXPECT_FLOAT_EQ(Gui(countdown)->floats["fraction"], 1.0f);
    countdown->ProcessEvent(&EV_WqStartcountdown);
    const int start = gameLocal.time;
    while (mapLogicActivations.empty() && gameLocal.time < start + 9000) {
        Frame();
    }
    EXPECT_GE(gameLocal.time - start, 8000);
    EXPECT_LE(gameLocal.time - start, 8000 + 16);
}

// Start and end are equal, so dividing what is left by the whole span would be zero over zero. The
// fraction shown is 0, and the targets still fire, in the first frame.
TEST_F(Countdowns, ACountOfZeroShowsAZeroFractionAndEndsAtOnce) {
    wqConsoleCountdown* countdown = SpawnCountdown({{"countStart", "0"}, {"countEnd", "0"}});
    countdown->ProcessEvent(&EV_WqStartcountdown);
    Frame();
    EXPECT_EQ(mapLogicActivations, (std::vector<std::string>{"door by countdown"}));
    EXPECT_FLOAT_EQ(Gui(countdown)->floats["fraction"], 0.0f);
    EXPECT_FALSE(countdown->IsCounting());
}

TEST_F(Countdowns, ASavedCountGoesOnAfterTheLoad) {
    SpawnCountdown({{"countStart", "4"}, {"enabled", "1"}});
    const int start = gameLocal.time;
    RunUntil(start + 1000);
    ASSERT_EQ(LoadError(Save()), "");
    auto* restored = static_cast<wqConsoleCountdown*>(gameLocal.FindEntity("countdown"));
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->IsCounting());
    EXPECT_NEAR(restored->CurrentValue(), 3.0f, 0.05f);
    // The end is reckoned from the start before the save. One second had passed, so the restored
    // count has to go on with the remaining three. Its targets are not collected again here, so
    // they must come back with the load.
    RunUntil(start + 4100);
    EXPECT_FALSE(restored->IsCounting());
    EXPECT_EQ(mapLogicActivations, (std::vector<std::string>{"door by countdown"}));
}

class Keypads : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        StartConsoles();
    }
};

TEST_F(Keypads, CommandsEditTheTextAndEachWritesItAndWhetherItIsFull) {
    struct Step {
        const char* command;
        bool handled;
        const char* text;
        bool atMax;
    };
    // The steps of a case run on one keypad, so each expected text builds on the one before.
    struct Case {
        const char* maxLength;
        std::vector<Step> steps;
    };
    // Letters are stored in lower case, and "enter" adds a line break that counts towards the
    // length. Each "keypad_" inside a word is taken out, so "keypad_keypad_9keypad_" types just 9
    // and fills the fourth place. A key pressed on a full pad is handled but dropped. With a
    // length of 0 the pad is full while empty.
    const Case cases[] = {
        {"4",
         {{"keypad_1", true, "1", false},
          {"KEYPAD_7", true, "17", false},
          {"keypad_A", true, "17a", false},
          {"backspace", true, "17", false},
          {"enter", true, "17\n", false},
          {"keypad_keypad_9keypad_", true, "17\n9", true},
          {"keypad_5", true, "17\n9", true},
          {"clear", true, "", false},
          {"backspace", true, "", false},
          {"setfont", false, "", false},
          {"nexttrack", false, "", false}}},
        {"0", {{"keypad_3", true, "", true}, {"backspace", true, "", true}}},
    };
    for (const Case& c : cases) {
        auto* keypad = SpawnClass<wqConsoleKeypad>({{"gui", "guis/keypad.gui"},
                                                    {"gui2", "guis/keypad2.gui"},
                                                    {"noHawkTarget", "1"},
                                                    {"maxlength", c.maxLength}});
        for (const Step& step : c.steps) {
            SCOPED_TRACE(std::string(c.maxLength) + " " + step.command);
            // The entry is removed before each step, so a handled command has to write it again
            // even when the text stays the same, and a refused one can be seen to write nothing.
            Gui(keypad)->strings.erase("keypad");
            zkLexer lexer;
            lexer.LoadMemory(step.command, static_cast<int>(std::strlen(step.command)), "step", 1);
            EXPECT_EQ(keypad->HandleSingleGuiCommand(nullptr, &lexer), step.handled);
            EXPECT_STREQ(keypad->GetText().c_str(), step.text);
            if (!step.handled) {
                zkToken next;
                ASSERT_TRUE(lexer.ReadToken(&next)) << "a word it does not take is put back";
                EXPECT_STREQ(next.text.c_str(), step.command);
                EXPECT_EQ(Gui(keypad)->strings.count("keypad"), 0u);
                EXPECT_TRUE(Gui(keypad)->fontPaths.empty()) << "the keypad keeps \"setfont\" from the console base";
                continue;
            }
            for (int slot = 0; slot < 2; slot++) {
                EXPECT_EQ(Gui(keypad, slot)->strings["keypad"], step.text);
                EXPECT_EQ(Gui(keypad, slot)->bools["atmax"], step.atMax);
            }
        }
    }
}

TEST_F(Keypads, TypedTextSurvivesASave) {
    auto* keypad = SpawnClass<wqConsoleKeypad>(
        {{"name", "pad"}, {"gui", "guis/keypad.gui"}, {"noHawkTarget", "1"}, {"maxlength", "6"}});
    // Both commands come in one string, and the semicolon separates them: the keypad takes its own
    // word each time and leaves the rest for the next round.
    GuiCommand(keypad, "keypad_4 ; keypad_2");
    ASSERT_EQ(LoadError(Save()), "");
    auto* restored = static_cast<wqConsoleKeypad*>(gameLocal.FindEntity("pad"));
    ASSERT_NE(restored, nullptr);
    EXPECT_STREQ(restored->GetText().c_str(), "42");
    Frame();
    GuiCommand(restored, "keypad_1");
    EXPECT_STREQ(restored->GetText().c_str(), "421");
}

class Notes : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        StartConsoles();
    }
};

// An override that is present but empty still wins and shows an empty text. "no text" appears just
// when neither key is given, so the presence of the key decides, not its length.
TEST_F(Notes, TheOverrideWinsAndNothingShowsNoText) {
    struct Case {
        Keys keys;
        const char* shown;
    };
    const Case cases[] = {
        {{}, "no text"},
        {{{"text", "gone fishing"}}, "gone fishing"},
        {{{"text", "gone fishing"}, {"textoverride", "back soon"}}, "back soon"},
        {{{"textoverride", ""}}, ""},
    };
    for (const Case& c : cases) {
        // The case is constant, so its keys are copied before the shared ones are added.
        Keys keys = c.keys;
        keys.insert(keys.begin(), {{"gui", "guis/note.gui"}, {"gui2", "guis/note2.gui"}, {"noHawkTarget", "1"}});
        auto* note = SpawnClass<wqNote>(keys);
        EXPECT_EQ(Gui(note)->strings["guitext"], c.shown);
        EXPECT_EQ(Gui(note, 1)->strings.count("guitext"), 0u) << "the first GUI only";
    }
    EXPECT_NE(SpawnClass<wqNote>({{"noHawkTarget", "1"}}), nullptr) << "a note without a GUI spawns";
}

}  // namespace

namespace {

// A loaded game saves again byte for byte: nothing the consoles and sound
// entities restore is rebuilt differently from what was saved.
class ConsoleSaves : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        StartConsoles({"console_hum"});
    }
};

TEST_F(ConsoleSaves, ALoadedGameSavesAgainByteForByte) {
    // The entities are left at rest: the countdown has not been started, the keypad is empty and
    // the sound waits for a trigger. The sound's target "lamp" is not spawned, so its name has to
    // survive without an entity behind it.
    SpawnTarget("door");
    SpawnClass<wqConsoleCountdown>({{"name", "counter"}, {"gui", "guis/count.gui"}, {"noHawkTarget", "1"},
                                    {"countStart", "10"}, {"target", "door"}});
    SpawnClass<wqConsoleKeypad>({{"name", "pad"}, {"gui", "guis/pad.gui"}, {"noHawkTarget", "1"}});
    SpawnClass<wqSound>({{"name", "bell"}, {"s_shader", "console_hum"}, {"s_waitfortrigger", "1"},
                         {"target", "lamp"}});
    RunUntil(gameLocal.time + 100);
    ASSERT_EQ(LoadError(Save()), "");
    // The first save compared is itself made from a loaded game. Both sides have thus been through
    // a load, and no frame runs between them that could change the state.
    const std::string first = Save();
    ASSERT_EQ(LoadError(first), "");
    // The comparison is made inside EXPECT_TRUE so that a failure does not print two whole saves
    // of binary data.
    EXPECT_TRUE(Save() == first);
}

}  // namespace
