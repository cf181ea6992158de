/*
 * Drives the sound system through its calls and console commands with s_noSound set, and checks
 * what can be seen from outside: cvar values, command output, returned pointers, subtitle records
 * and counters. After setup the host's millisecond clock moves only through FrameAt(), which also
 * runs one system frame, so expected end times are exact. Tests of shown lines follow one path:
 * build a table, select a playing world, run a frame, call AddSubtitlesFor(), then run another
 * frame that brings the recording display up to date.
 */
#include "sound/SoundCVars.h"
#include "sound/SoundWorldLocal.h"
#include "tests/sound/SoundFixture.h"

namespace {

class SoundSystemTest : public SoundTest {
protected:
    // The base fixture goes first, and s_noSound and the clock are set before Init(), so the
    // system starts silent at a known time of 1000 ms.
    void SetUp() override {
        SoundTest::SetUp();
        SetCVar("s_noSound", "1");
        TestHost().sys.milliseconds = 1000;
        system.Init();
        system.SetSubtitleDisplay(&display);
    }
    // Runs one frame at the given time. s_noSound is lifted only around Frame() and set again
    // afterwards, so the rest of a test runs in the same silent state that SetUp() left.
    void FrameAt(int milliseconds) {
        TestHost().sys.milliseconds = milliseconds;
        SetCVar("s_noSound", "0");
        system.Frame();
        SetCVar("s_noSound", "1");
    }
    // A table with lines at 0 s and 2 s.
    int TwoLineTable() {
        const int table = system.FindOrAddNamedTable("speech");
        system.BuildNamedTable(table, 1, "first", 0.0f, 1);
        system.BuildNamedTable(table, 2, "second", 2.0f, 2);
        return table;
    }

    RecordingDisplay display;
};

TEST_F(SoundSystemTest, VolumeCVarsFollowEachOtherAndDecibelsWin) {
    const struct {
        const char* linear;   // null: not set this frame
        const char* decibels;
        float expectLinear;
        float expectDecibels;
    } cases[] = {
        // A value set to what it already holds is not a change, so each row changes what it names.
        {"0.5", nullptr, 0.5f, -6.0f},  {nullptr, "-12", 0.25f, -12.0f}, {"0.5", "-18", 0.125f, -18.0f},
        {nullptr, "-60", 0.0f, -60.0f}, {"0.5", nullptr, 0.5f, -6.0f},   {"0", nullptr, 0.0f, -60.0f},
        {nullptr, "-75", 0.0f, -75.0f}, {"2", nullptr, 2.0f, 0.0f},      {nullptr, "6", 1.0f, 6.0f},
    };
    int now = 2000;
    // Cvar state carries over from row to row, so the order of the rows matters. The third row,
    // for example, changes linear from 0.25 to 0.5 and decibels from -12 to -18 in one frame, and
    // the result follows the -18.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.linear ? c.linear : "-") + " / " + (c.decibels ? c.decibels : "-"));
        if (c.linear != nullptr) {
            SetCVar("s_volume", c.linear);
        }
        if (c.decibels != nullptr) {
            SetCVar("s_volume_dB", c.decibels);
        }
        FrameAt(now += 16);
        EXPECT_NEAR(s_volume.GetFloat(), c.expectLinear, 0.001f);
        EXPECT_NEAR(s_volume_dB.GetFloat(), c.expectDecibels, 0.01f);
        // The frame writes the partner cvar itself, so both marks must be down afterwards; a mark
        // left up would look like a new user change in the next frame.
        EXPECT_FALSE(s_volume.IsModified());
        EXPECT_FALSE(s_volume_dB.IsModified());
    }
}

TEST_F(SoundSystemTest, SampleNamesShareKeysWithoutWavOrOggAndRoqKeepsItsExtension) {
    zkSoundSample* wav = system.FindOrLoadSample("Sound\\Foo\\Bar.WAV");
    zkSoundSample* ogg = system.FindOrLoadSample("sound/foo/bar.ogg");
    EXPECT_EQ(wav, ogg);
    EXPECT_STREQ(wav->name.c_str(), "sound/foo/bar");
    EXPECT_TRUE(wav->keep);
    EXPECT_TRUE(wav->IsDefault());
    zkSoundSample* roq = system.FindOrLoadSample("Video/Intro.RoQ");
    EXPECT_STREQ(roq->name.c_str(), "video/intro.roq");
    // This lookup also registers "video/intro" as a sample of its own, which is the third one
    // counted below.
    EXPECT_NE(roq, system.FindOrLoadSample("video/intro"));
    EXPECT_EQ(system.Samples().size(), 3u);
}

// Both names fall back to the default tone. Its 4096 samples of 16 bits take 8192 bytes, listed as
// 8 kb, and two of them make the 16 kb total.
TEST_F(SoundSystemTest, ListSamplesPrintsSizesInKilobytes) {
    system.FindOrLoadSample("a");
    system.FindOrLoadSample("b");
    TestHost().common.Clear();
    Run("listSamples");
    EXPECT_EQ(Output(), "Sound samples\n-------------\n00008kb\ta\n00008kb\tb\n--------------------------\n"
                        "00016kb total size\n");
}

TEST_F(SoundSystemTest, SubtitleRegistryFindsTablesWithoutCaseAndReplacesLines) {
    const int table = system.FindOrAddNamedTable("Speech");
    EXPECT_EQ(system.FindOrAddNamedTable("speech"), table);
    system.BuildNamedTable(table, 4, "old", 1.0f, 4);
    system.BuildNamedTable(table, 4, "new", 2.0f, 4);
    system.BuildNamedTable(table, 5, "other", 3.0f, 5);
    // No table has handle 7, so the call must be dropped without creating one; the lookups of
    // other handles below return null.
    system.BuildNamedTable(7, 1, "ignored", 0.0f, 1);
    ASSERT_EQ(system.GetNamedTableEntry(table)->lines.size(), 2u);
    EXPECT_STREQ(system.FindTableSubEntry(table, 4)->text.c_str(), "new");
    EXPECT_EQ(system.FindTableSubEntry(table, 4)->delay, 2.0f);
    EXPECT_EQ(system.FindTableSubEntry(table, 6), nullptr);
    EXPECT_EQ(system.FindTableSubEntry(-1, 4), nullptr);
    EXPECT_EQ(system.GetNamedTableEntry(1), nullptr);
    EXPECT_EQ(system.GetNamedTableEntry(-1), nullptr);
}

// The name matches without regard to case. Table "other" holds a line too, yet the totals stay at
// 1 table and 2 entries because the filter applies to the counts as well.
TEST_F(SoundSystemTest, ListSubtitlesWithANameListsAndCountsOnlyThatTable) {
    Run("listSubtitles");
    EXPECT_TRUE(Printed("No subtitles registered."));
    TwoLineTable();
    system.BuildNamedTable(system.FindOrAddNamedTable("other"), 1, "x", 0.0f, 1);
    TestHost().common.Clear();
    Run("listSubtitles SPEECH");
    EXPECT_EQ(Output(), "    1: speech\n\t  1:   1  0.000 first\n\t  2:   2  2.000 second\n"
                        "    1 current total sounds with subtitles\n    2 current total subtitle entries\n");
}

TEST_F(SoundSystemTest, SubtitleLinesShowInTurnForTheLeadInsLength) {
    const int table = TwoLineTable();
    zkSoundWorld* world = system.AllocSoundWorld(nullptr);
    system.SetPlayingSoundWorld(world);
    FrameAt(1000);
    EXPECT_FALSE(system.AddSubtitlesFor(table, 1000, true, 5000));  // looping shows nothing
    EXPECT_TRUE(system.AddSubtitlesFor(table, 1000, false, 5000));
    EXPECT_FALSE(system.AddSubtitlesFor(table, 1000, false, 5000));  // already shown
    FrameAt(1016);
    EXPECT_EQ(display.shown, (std::vector<std::string>{"first"}));
    // The first line lasts until the second is due: start 1000 plus 2.0 s is 3000.
    EXPECT_EQ(system.ActiveSubtitles()[0].endTime, 3000);
    // A frame removes what ended by the clock of the frame before it.
    FrameAt(3000);
    EXPECT_EQ(display.shown, (std::vector<std::string>{"first"}));
    FrameAt(3016);
    EXPECT_TRUE(display.shown.empty());
    // The clock is at 3016, 2016 ms after the start, so the line due at 2000 ms is now the current
    // one.
    EXPECT_TRUE(system.AddSubtitlesFor(table, 1000, false, 5000));
    FrameAt(3032);
    EXPECT_EQ(display.shown, (std::vector<std::string>{"second"}));
    // The last line has no successor, so it ends with the lead-in: start 1000 plus 5000.
    EXPECT_EQ(system.ActiveSubtitles()[0].endTime, 6000);
    FrameAt(6000);
    FrameAt(6016);
    EXPECT_TRUE(system.ActiveSubtitles().empty());
    EXPECT_FALSE(system.AddSubtitlesFor(table, 1000, false, 5000));  // past the lead-in
}

// The second line's delay comes to about 1e14 ms, far more than a 32-bit millisecond clock can
// hold. The end of the first line, which is taken from that delay, must be limited to the largest
// span instead of overflowing.
TEST_F(SoundSystemTest, ALineDueAgesAwayEndsAsFarAsTheClockReaches) {
    const int table = system.FindOrAddNamedTable("far");
    system.BuildNamedTable(table, 1, "now", 0.0f, 1);
    system.BuildNamedTable(table, 2, "never", 99999999999.0f, 2);
    system.SetPlayingSoundWorld(system.AllocSoundWorld(nullptr));
    FrameAt(1000);
    ASSERT_TRUE(system.AddSubtitlesFor(table, 1000, false, 5000));
    EXPECT_EQ(system.ActiveSubtitles()[0].endTime, 1000 + MAX_CLOCK_SPAN_MS);
    FrameAt(1016);
    EXPECT_EQ(display.shown, (std::vector<std::string>{"now"}));
}

// A shader reload that adds lines to a table grows its line storage; the
// line on screen must still be the one shown, not freed memory.
TEST_F(SoundSystemTest, LinesAddedToAShownTableKeepTheShownLine) {
    const int table = TwoLineTable();
    system.SetPlayingSoundWorld(system.AllocSoundWorld(nullptr));
    FrameAt(1000);
    ASSERT_TRUE(system.AddSubtitlesFor(table, 1000, false, 5000));
    // Adds 37 lines with delays of 13 to 49 seconds. None is due at 1000 ms, so only the growth of
    // the table can disturb the shown line.
    for (int line = 3; line < 40; line++) {
        system.BuildNamedTable(table, line, "later", 10.0f + line, line);
    }
    FrameAt(1016);
    EXPECT_EQ(display.shown, (std::vector<std::string>{"first"}));
    EXPECT_FALSE(system.AddSubtitlesFor(table, 1000, false, 5000));  // still the same line
    ASSERT_EQ(system.ActiveSubtitles().size(), 1u);
    // The lookup is made after the growth, so a record still pointing into the earlier storage
    // would not match.
    EXPECT_EQ(system.ActiveSubtitles()[0].line, system.FindTableSubEntry(table, 1));
}

TEST_F(SoundSystemTest, TurningSubtitlesOffClearsTheDisplayAtTheNextFrame) {
    const int table = TwoLineTable();
    system.SetPlayingSoundWorld(system.AllocSoundWorld(nullptr));
    FrameAt(1000);
    system.AddSubtitlesFor(table, 1000, false, 5000);
    FrameAt(1016);
    ASSERT_EQ(display.shown.size(), 1u);
    // Taken after the line is on screen, so the check below counts only the clear caused by
    // switching subtitles off, and expects exactly one.
    const int clears = display.clears;
    SetCVar("g_subtitles", "0");
    FrameAt(1032);
    EXPECT_TRUE(display.shown.empty());
    EXPECT_EQ(display.clears, clears + 1);
    SetCVar("g_subtitles", "1");
}

// Selecting the same world must change nothing, while selecting another drops the active subtitles
// at once, without waiting for a frame.
TEST_F(SoundSystemTest, SelectingThePlayingWorldAgainKeepsItsSubtitles) {
    const int table = TwoLineTable();
    zkSoundWorld* world = system.AllocSoundWorld(nullptr);
    system.SetPlayingSoundWorld(world);
    FrameAt(1000);
    system.AddSubtitlesFor(table, 1000, false, 5000);
    system.SetPlayingSoundWorld(world);
    EXPECT_EQ(system.ActiveSubtitles().size(), 1u);
    system.SetPlayingSoundWorld(system.AllocSoundWorld(nullptr));
    EXPECT_TRUE(system.ActiveSubtitles().empty());
    system.FreeSoundWorld(world);
}

// Uses 33 worlds so that the last one lies just past a limit of 32. Its pass counter rises by one
// for the restart and by one for the sample release, which shows that both walk the whole list.
TEST_F(SoundSystemTest, WorldsBeyondThirtyTwoAreStillReachedByRestartAndSampleRelease) {
    std::vector<zkSoundWorld*> worlds;
    for (int i = 0; i < 33; i++) {
        worlds.push_back(system.AllocSoundWorld(nullptr));
    }
    auto* last = static_cast<zkSoundWorldLocal*>(worlds.back());
    Run("s_restart");
    EXPECT_EQ(last->VoiceReleasePasses(), 1);
    system.SilenceChannelsOfSample(nullptr);
    EXPECT_EQ(last->VoiceReleasePasses(), 2);
    system.SetPlayingSoundWorld(last);
    system.FreeSoundWorld(last);
    EXPECT_EQ(system.GetPlayingSoundWorld(), nullptr);
    // The last world is already freed, so it leaves the list before the loop frees the others.
    worlds.pop_back();
    for (zkSoundWorld* world : worlds) {
        system.FreeSoundWorld(world);
    }
}

// Freeing a session world must also clear the system's reference to it, or the lookup by number
// would return a dangling pointer.
TEST_F(SoundSystemTest, WorldNumberTwoIsTheMenuWorldEveryOtherTheGameWorld) {
    zkSoundWorld* game = system.AllocSoundWorld(nullptr);
    zkSoundWorld* menu = system.AllocSoundWorld(nullptr);
    system.SetSessionSoundWorlds(game, menu);
    EXPECT_EQ(system.GetSoundWorldById(2), menu);
    EXPECT_EQ(system.GetSoundWorldById(0), game);
    EXPECT_EQ(system.GetSoundWorldById(1), game);
    system.FreeSoundWorld(game);
    EXPECT_EQ(system.GetSoundWorldById(0), nullptr);
    system.FreeSoundWorld(menu);
}

TEST_F(SoundSystemTest, MutesAndEfxAnswersWithoutADevice) {
    system.SetSecondaryMute(true);
    EXPECT_TRUE(system.IsAnyMute());
    // The secondary mute counts in IsAnyMute() but leaves the main mute, which IsMuted() reports,
    // untouched.
    EXPECT_FALSE(system.IsMuted());
    system.SetSecondaryMute(false);
    EXPECT_FALSE(system.IsAnyMute());
    EXPECT_EQ(system.IsEFXAvailable(), 2);
    SetCVar("s_useOpenAL", "0");
    EXPECT_EQ(system.IsEFXAvailable(), -1);
    SetCVar("s_useOpenAL", "1");
    EXPECT_EQ(system.GetOpenALDevice(), nullptr);
    EXPECT_EQ(system.ScratchPoolSize(), 0);  // s_noSound leaves the pool unfilled
    system.FillScratchPool();
    EXPECT_EQ(system.ScratchFreeCount(), 144);
    // Filling a full pool adds nothing: the free count stays at 144 and does not double.
    system.FillScratchPool();
    EXPECT_EQ(system.ScratchFreeCount(), 144);
    system.ClearScratchPool();
    EXPECT_EQ(system.ScratchFreeCount(), 0);
}

TEST_F(SoundSystemTest, TestSoundNeedsOneArgument) {
    Run("testSound");
    EXPECT_TRUE(Printed("Usage: testSound <file>"));
}

}  // namespace

namespace {

TEST_F(SoundSystemTest, LevelLoadsFreeOnlySamplesWithoutTheKeepMark) {
    zkSoundSample* kept = system.FindOrLoadSample("sound/kept");
    zkSoundSample* loose = system.FindOrLoadSample("sound/loose");
    // Samples come out of FindOrLoadSample() with the keep mark set, so it is taken off by hand to
    // make this one eligible for freeing.
    loose->keep = false;
    system.BeginLevelLoad();
    EXPECT_TRUE(system.IsLevelLoading());
    EXPECT_TRUE(kept->hasData);
    EXPECT_TRUE(kept->referenced);
    EXPECT_FALSE(loose->hasData);
    EXPECT_FALSE(loose->referenced);
    // Only the data was freed. The sample object stays registered, so pointers held across a level
    // load remain valid, and asking for the name again marks the same object as referenced.
    EXPECT_EQ(system.FindOrLoadSample("sound/loose"), loose);
    EXPECT_TRUE(loose->referenced);
    system.EndLevelLoad();
    EXPECT_FALSE(system.IsLevelLoading());
}

}  // namespace
