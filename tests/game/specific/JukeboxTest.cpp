// The jukebox: track and volume commands, songs played in turn on the
// jukebox or its speakers, and the level meter fed back to its GUIs.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "baselib/math/Math.h"
#include "baselib/parse/Lexer.h"
#include "framework/CVarSystem.h"
#include "game/specific/GameEvents.h"
#include "game/specific/Jukebox.h"
#include "tests/game/specific/ConsoleFixture.h"
#include "tests/game/specific/RecordingSound.h"

namespace {

// The recording world reports these lengths for the two songs. With the half second between songs,
// the next start is due 1500 ms after song one begins and 2000 ms after song two does.
constexpr int FIRST_SONG_MS = 1000;
constexpr int SECOND_SONG_MS = 1500;

class Jukeboxes : public ConsoleTest {
protected:
    void SetUp() override {
        ConsoleTest::SetUp();
        StartGame();
        shaders.existing = {"song_one", "song_two"};
        shaders.AddDefinitions(ReadTestData("game/def/test.def"));
        declManager = &shaders;
        recording.lengths = {{"song_one", FIRST_SONG_MS}, {"song_two", SECOND_SONG_MS}};
        gameLocal.InitFromMap("maps/tiny", &renderWorld, &recording, false, false, 0);
        cvarSystem->SetBool("s_useOpenAL", false, 0);
    }
    // One test below leaves the cvar on after its last pass, and it is set through the cvar system
    // rather than a fixture member, so it is turned off again here.
    void TearDown() override {
        cvarSystem->SetBool("s_useOpenAL", false, 0);
        ConsoleTest::TearDown();
    }

    wqJukeBox* SpawnJukebox(Keys keys = {}) {
        // The defaults go in front of the caller's keys, so a key given by the caller comes later
        // and wins: a "volume" of "0.01" replaces the 0.5 here.
        keys.insert(keys.begin(), {{"name", NextName("jukebox")}, {"gui", "guis/jukebox.gui"}, {"gui2", "guis/meter.gui"},
                                   {"noHawkTarget", "1"}, {"numtracks", "2"}, {"snd_song1", "song_one"},
                                   {"snd_song2", "song_two"}, {"volume", "0.5"}});
        auto* jukebox = SpawnClass<wqJukeBox>(keys);
        // Targets are gathered at once, so a test can play a song without running a frame first.
        // Speakers named in the keys must therefore be spawned before the jukebox.
        jukebox->CollectTargets();
        return jukebox;
    }

    // The unchecked cast holds only because the map was started with the recording sound world. An
    // entity without an emitter gives null.
    static RecordingEmitter* Recorder(zkEntity* ent) { return static_cast<RecordingEmitter*>(ent->GetSoundEmitter()); }

    // Every song start on the entity, in order.
    static std::vector<std::string> Starts(zkEntity* ent) {
        // An entity that has never sounded may have no emitter; that counts as no starts.
        return Recorder(ent) != nullptr ? Recorder(ent)->starts : std::vector<std::string>{};
    }

    RecordingSoundWorld recording;
};

TEST_F(Jukeboxes, TrackAndVolumeCommandsClampAndUpdateTheGui) {
    struct Step {
        const char* command;
        bool handled;
        int track;
        float volume;
    };
    // The steps share one jukebox and build on each other. With two tracks, nexttrack at track 2
    // stays there, in capitals as well. A volume step is 0.02, so 0.5 goes to 0.52 and back. The
    // last two words are not the jukebox's own and change nothing.
    const Step steps[] = {
        {"prevtrack", true, 1, 0.5f},   {"nexttrack", true, 2, 0.5f},  {"NEXTTRACK", true, 2, 0.5f},
        {"prevtrack", true, 1, 0.5f},   {"volumeup", true, 1, 0.52f},  {"volumedown", true, 1, 0.5f},
        {"setfont", false, 1, 0.5f},    {"keypad_1", false, 1, 0.5f},
    };
    wqJukeBox* jukebox = SpawnJukebox();
    EXPECT_EQ(Gui(jukebox)->ints["track"], 1);
    EXPECT_FLOAT_EQ(Gui(jukebox)->floats["volume"], 0.5f);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.command);
        zkLexer lexer;
        lexer.LoadMemory(step.command, static_cast<int>(std::strlen(step.command)), "step", 1);
        EXPECT_EQ(jukebox->HandleSingleGuiCommand(nullptr, &lexer), step.handled);
        EXPECT_EQ(jukebox->GetTrack(), step.track);
        EXPECT_NEAR(jukebox->GetVolume(), step.volume, 1e-5f);
        EXPECT_EQ(Gui(jukebox)->ints["track"], step.track);
        EXPECT_NEAR(Gui(jukebox)->floats["volume"], step.volume, 1e-5f);
        if (!step.handled) {
            // An unhandled word has to be in the lexer still, so that whoever reads it next gets
            // the whole command.
            zkToken next;
            ASSERT_TRUE(lexer.ReadToken(&next));
            EXPECT_STREQ(next.text.c_str(), step.command) << "the word is put back";
        }
    }
}

TEST_F(Jukeboxes, VolumeStepsAndSetVolumeClampToTheUnitRange) {
    struct Case {
        const char* start;
        const char* command;  // null: the "setvolume" event with the value below
        float setTo;
        float expected;
    };
    // The first two cases step past an end: 0.01 less 0.02 would be -0.01 and becomes 0, and 0.99
    // plus 0.02 would be 1.01 and becomes 1. The others set the volume directly and are held to
    // the same range.
    const Case cases[] = {
        {"0.01", "volumedown", 0.0f, 0.0f}, {"0.99", "volumeup", 0.0f, 1.0f},
        {"0.5", nullptr, 3.0f, 1.0f},       {"0.5", nullptr, -2.0f, 0.0f},
        {"0.5", nullptr, 0.25f, 0.25f},
    };
    for (const Case& c : cases) {
        wqJukeBox* jukebox = SpawnJukebox({{"volume", c.start}});
        if (c.command != nullptr) {
            GuiCommand(jukebox, c.command);
        } else {
            jukebox->ProcessEvent(&EV_WqSetvolume, c.setTo);
        }
        EXPECT_FLOAT_EQ(jukebox->GetVolume(), c.expected) << c.start << " " << (c.command ? c.command : "set");
        EXPECT_FLOAT_EQ(Gui(jukebox)->floats["volume"], c.expected);
    }
}

TEST_F(Jukeboxes, SetTrackClampsToTheList) {
    struct Case {
        int asked;
        int expected;
    };
    wqJukeBox* jukebox = SpawnJukebox({{"numtracks", "4"}});
    // Tracks count from 1, so 0 and -3 both give 1, while 9 gives 4, the number of tracks set
    // above.
    for (const Case& c : {Case{0, 1}, Case{-3, 1}, Case{9, 4}, Case{3, 3}}) {
        jukebox->ProcessEvent(&EV_WqSetTrack, c.asked);
        EXPECT_EQ(jukebox->GetTrack(), c.expected) << c.asked;
        EXPECT_EQ(Gui(jukebox)->ints["track"], c.expected);
    }
    jukebox->ProcessEvent(&EV_WqSetNumTracks, 2);
    EXPECT_EQ(jukebox->GetNumTracks(), 2);
}

TEST_F(Jukeboxes, SongsPlayInTurnHalfASecondApartAndTheLastWrapsToTheFirst) {
    wqJukeBox* jukebox = SpawnJukebox();
    GuiCommand(jukebox, "nexttrack ; nexttrack");
    EXPECT_EQ(jukebox->GetTrack(), 2) << "nexttrack stays on the last track";
    // One GUI string can carry several commands split by semicolons. This one steps back to track
    // 1 and then starts it.
    GuiCommand(jukebox, "prevtrack ; selecttrack");
    const int start = gameLocal.time;
    ASSERT_EQ(Starts(jukebox), (std::vector<std::string>{"song_one@1/0"}));
    ASSERT_FALSE(Recorder(jukebox)->volumesDB.empty());
    EXPECT_NEAR(Recorder(jukebox)->volumesDB.back(), LinearToDB(0.5f), 1e-4f);

    std::vector<int> startTimes;
    // The first start is already on the list, so the loop notes the time only when the list grows
    // beyond it.
    size_t seen = 1;
    // The second automatic start is due about 3500 ms in. The limit of 6000 ms leaves room for
    // that and ends the loop if a song never comes.
    while (startTimes.size() < 2 && gameLocal.time < start + 6000) {
        Frame();
        if (Starts(jukebox).size() > seen) {
            seen = Starts(jukebox).size();
            startTimes.push_back(gameLocal.time - start);
        }
    }
    // This check is fatal on purpose: if a start is missing, the test stops before it indexes
    // startTimes below.
    ASSERT_EQ(Starts(jukebox), (std::vector<std::string>{"song_one@1/0", "song_two@1/0", "song_one@1/0"}));
    // Songs start on frame boundaries, so the first gap may run up to one 16 ms frame late: 1500
    // to 1516 ms. The second gap lies between two such starts and may be off either way: 1984 to
    // 2016 ms.
    EXPECT_GE(startTimes[0], FIRST_SONG_MS + 500);
    EXPECT_LE(startTimes[0], FIRST_SONG_MS + 500 + 16);
    EXPECT_GE(startTimes[1] - startTimes[0], SECOND_SONG_MS + 500 - 16);
    EXPECT_LE(startTimes[1] - startTimes[0], SECOND_SONG_MS + 500 + 16);
    // Moving on after a song wraps from the last track to the first, unlike the nexttrack command,
    // which stays on the last.
    EXPECT_EQ(jukebox->GetTrack(), 1);
    EXPECT_EQ(Gui(jukebox)->ints["track"], 1);
}

TEST_F(Jukeboxes, SpeakersPlayTheSongUnlessTheOpenALPathIsOn) {
    for (bool openAL : {false, true}) {
        SCOPED_TRACE(openAL);
        cvarSystem->SetBool("s_useOpenAL", openAL, 0);
        // Both passes run on the same map, so the speakers' names carry a suffix: left0 and
        // right0, then left1 and right1. The second jukebox then targets only its own pair.
        const std::string left = std::string("left") + (openAL ? "1" : "0");
        const std::string right = std::string("right") + (openAL ? "1" : "0");
        auto* leftSpeaker = SpawnClass<wqJukeBoxSpeaker>({{"name", left.c_str()}, {"s_waitfortrigger", "1"}});
        auto* rightSpeaker = SpawnClass<wqJukeBoxSpeaker>({{"name", right.c_str()}, {"s_waitfortrigger", "1"}});
        Frame();
        wqJukeBox* jukebox = SpawnJukebox({{"target", left.c_str()}, {"target1", right.c_str()}});
        jukebox->ProcessEvent(&EV_WqPlaySelected);
        const std::vector<std::string> onSpeaker =
            openAL ? std::vector<std::string>{} : std::vector<std::string>{"song_one@1/0"};
        const std::vector<std::string> onJukebox =
            openAL ? std::vector<std::string>{"song_one@1/0"} : std::vector<std::string>{};
        EXPECT_EQ(Starts(leftSpeaker), onSpeaker);
        EXPECT_EQ(Starts(rightSpeaker), onSpeaker);
        EXPECT_EQ(Starts(jukebox), onJukebox);
        // The volume goes to whichever entity plays the song. The cast is needed because the two
        // pointer types have no common type unless one is turned into the base pointer first.
        zkEntity* volumeHolder = openAL ? static_cast<zkEntity*>(jukebox) : leftSpeaker;
        ASSERT_FALSE(Recorder(volumeHolder)->volumesDB.empty());
        EXPECT_NEAR(Recorder(volumeHolder)->volumesDB.back(), LinearToDB(0.5f), 1e-4f);
        // Removal is a posted event, so a frame has to run before the jukebox is gone and the next
        // pass can begin.
        jukebox->PostEventMS(&EV_Remove, 0);
        Frame();
    }
}

TEST_F(Jukeboxes, TheMeterRingsTheLoudnessWhileRunningAndTurnOffSilencesIt) {
    auto* speaker = SpawnClass<wqJukeBoxSpeaker>({{"name", "speaker"}, {"s_waitfortrigger", "1"}});
    Frame();
    wqJukeBox* jukebox = SpawnJukebox({{"target", "speaker"}});
    GuiCommand(jukebox, "selecttrack");
    ASSERT_EQ(Starts(speaker), (std::vector<std::string>{"song_one@1/0"}));
    // One level per frame. The last is louder than full scale and must be shown as 1, not 1.6.
    const float levels[] = {0.3f, 0.7f, 1.6f};
    const float shown[] = {0.3f, 0.7f, 1.0f};
    for (int i = 0; i < 3; i++) {
        Recorder(speaker)->amplitude = levels[i];
        Frame();
        EXPECT_FLOAT_EQ(Gui(jukebox)->floats["amplitude"], shown[i]);
        // The first GUI also gets a ring of ten values, "amplitude0" to "amplitude9", filled one
        // slot a frame starting at slot 1.
        EXPECT_FLOAT_EQ(Gui(jukebox)->floats["amplitude" + std::to_string(i + 1)], shown[i]);
        EXPECT_FLOAT_EQ(Gui(jukebox, 1)->floats["amplitude"], shown[i]);
    }
    // Slots 1 to 3 are filled by now. Ten more frames write 4 to 9 and then 0 to 3, so the ring
    // comes round to slot 3 while the song is still playing.
    for (int i = 0; i < 10; i++) {
        Frame();
    }
    EXPECT_FLOAT_EQ(Gui(jukebox)->floats["amplitude3"], 1.0f) << "the ring wraps after ten slots";
    GuiCommand(jukebox, "turnoff");
    EXPECT_TRUE(Recorder(speaker)->playingChannels.empty());
    for (int slot = 0; slot < 10; slot++) {
        EXPECT_FLOAT_EQ(Gui(jukebox)->floats["amplitude" + std::to_string(slot)], 0.0f);
    }
    // The next song would have been due 1500 ms after the first began, so 2000 ms is long enough
    // to show that it was cancelled.
    RunUntil(gameLocal.time + 2000);
    EXPECT_EQ(Starts(speaker).size(), 1u) << "turning off cancels the next track";
    EXPECT_FLOAT_EQ(Gui(jukebox)->floats["amplitude"], 0.0f);
}

TEST_F(Jukeboxes, ASavedJukeboxKeepsItsTrackAndVolumeAndPlaysOn) {
    wqJukeBox* jukebox = SpawnJukebox({{"volume", "0.75"}});
    GuiCommand(jukebox, "selecttrack");
    RunUntil(gameLocal.time + 200);
    ASSERT_EQ(LoadError(Save()), "");
    // The load rebuilds the game's entities, so the jukebox is looked up again by name and the old
    // pointer is not used after this.
    auto* restored = static_cast<wqJukeBox*>(gameLocal.FindEntity("jukebox"));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetTrack(), 1);
    EXPECT_FLOAT_EQ(restored->GetVolume(), 0.75f);
    // With the 200 ms played before the save this comes to 1700 ms, past the 1500 ms at which the
    // second song is due.
    RunUntil(gameLocal.time + FIRST_SONG_MS + 500);
    EXPECT_EQ(restored->GetTrack(), 2) << "the pending next track survives the load";
}

}  // namespace
