// The jukebox: track and volume commands, songs played in turn on the
// jukebox or its speakers, and the level meter fed back to its GUIs. Songs
// in turn play on the engine's sound system over OpenAL's null device.

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "baselib/math/Math.h"
#include "data/generator/Sounds.h"
#include "baselib/file/File_Memory.h"
#include "baselib/parse/Lexer.h"
#include "framework/CVarSystem.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/consoles/Jukebox.h"
#include "tests/game/specific/consoles/ConsoleFixture.h"
#include "tests/game/specific/world/RecordingSound.h"
#include "tests/game/support/CollisionService.h"
#include "tests/game/support/SoundService.h"

namespace {

// Lengths the recording sound world reports for the two songs; no audio is involved. The next song
// is due half a second after a song ends, so song_two would follow song_one at 1500 ms.
constexpr int FIRST_SONG_MS = 1000;
constexpr int SECOND_SONG_MS = 1500;

// A jukebox with two songs, its GUIs and half volume; the open-audio path off.
class JukeboxTest : public ConsoleTest {
protected:
    // A test may leave the cvar on, as the speaker test does after its last pass, so it is
    // switched off before the base fixture is torn down.
    void TearDown() override {
        cvarSystem->SetBool("s_useOpenAL", false, 0);
        ConsoleTest::TearDown();
    }

    // Spawns a jukebox from default keys followed by the caller's. The caller's keys come later in
    // the list and take the place of defaults with the same key, so {"volume", "0.75"} wins over
    // 0.5. Speakers named in target keys must exist before this call, because the targets are
    // collected at its end.
    wqJukeBox* SpawnJukebox(Keys keys = {}) {
        keys.insert(keys.begin(), {{"name", NextName("jukebox")}, {"gui", "guis/jukebox.gui"}, {"gui2", "guis/meter.gui"},
                                   {"noHawkTarget", "1"}, {"numtracks", "2"}, {"snd_song1", "song_one"},
                                   {"snd_song2", "song_two"}, {"volume", "0.5"}});
        auto* jukebox = SpawnClass<wqJukeBox>(keys);
        // Resolves the target keys at once, so a song can be started on the speakers without
        // running a frame first.
        jukebox->CollectTargets();
        return jukebox;
    }
};

// The jukebox on emitters that note what they are asked.
class Jukeboxes : public JukeboxTest {
protected:
    // Declares both songs and their lengths before the map starts on the recording world. That
    // makes each emitter in this map a RecordingEmitter, which Recorder relies on.
    void SetUp() override {
        JukeboxTest::SetUp();
        StartGame();
        shaders.existing = {"song_one", "song_two"};
        shaders.AddDefinitions(ReadTestData("game/def/test.def"));
        declManager = &shaders;
        recording.lengths = {{"song_one", FIRST_SONG_MS}, {"song_two", SECOND_SONG_MS}};
        gameLocal.InitFromMap("maps/tiny", &renderWorld, &recording, false, false, 0);
        cvarSystem->SetBool("s_useOpenAL", false, 0);
    }

    // The cast holds only in this fixture, where the map runs on the recording world. An entity
    // without an emitter gives null.
    static RecordingEmitter* Recorder(zkEntity* ent) { return static_cast<RecordingEmitter*>(ent->GetSoundEmitter()); }

    // Every song start on the entity, in order.
    static std::vector<std::string> Starts(zkEntity* ent) {
        // An entity that was never asked to play may have no emitter, which counts as no starts.
        // The speaker test relies on this for the side that must stay silent.
        return Recorder(ent) != nullptr ? Recorder(ent)->starts : std::vector<std::string>{};
    }

    RecordingSoundWorld recording;
};

// The game's sound lookups answered by the engine's declarations.
class EngineSoundShaders : public FakeDeclManager {
public:
    // Only sound shaders go to the engine; other lookups stay with the fake manager. The second
    // argument is ignored.
    const zkSoundShader* FindSoundShader(const char* name, bool) override { return SoundServiceShader(name); }
};

// The jukebox on the engine's sound world: two tiny songs made as the demo's
// are, declared and read through the test file system.
class JukeboxesOnTheNullDevice : public JukeboxTest {
protected:
    // Order matters here: the songs and their sound declarations are in the file system before the
    // sound service starts, and the service supplies the world that the map is then started on.
    void SetUp() override {
        JukeboxTest::SetUp();
        AddSong("sound/jukebox/one.wav", MakeJukeboxSong(392.0f, 3), firstSongMs);
        AddSong("sound/jukebox/two.wav", MakeJukeboxSong(523.0f, 2), secondSongMs);
        TestHost().fileSystem.AddFile("sound/jukebox.sndshd",
                                      "sound song_one { sound/jukebox/one.wav }\n"
                                      "sound song_two { sound/jukebox/two.wav }\n");
        StartCollisionService(&TestHost().sys, &TestHost().common, &TestHost().fileSystem);
        world = StartSoundService();
        StartGame();
        engineShaders.AddDefinitions(ReadTestData("game/def/test.def"));
        declManager = &engineShaders;
        gameLocal.InitFromMap("maps/tiny", &renderWorld, world, false, false, 0);
        cvarSystem->SetBool("s_useOpenAL", false, 0);
    }
    // Takes things down in the reverse of SetUp: the game goes first because it plays on the
    // service's sound world, then the sound service, then the collision service.
    void TearDown() override {
        JukeboxTest::TearDown();
        StopSoundService();
        StopCollisionService();
    }

    // Stores the samples as a WAV file and reports the playing time through lengthMs. The division
    // drops any part of a millisecond, and it multiplies by 1000 first so that whole seconds are
    // not all that is left.
    static void AddSong(const char* path, const std::vector<int16_t>& samples, int& lengthMs) {
        const std::vector<uint8_t> bytes = WavFile(samples, SOUND_RATE);
        TestHost().fileSystem.AddFile(path, std::string(bytes.begin(), bytes.end()));
        lengthMs = static_cast<int>(samples.size() * 1000 / SOUND_RATE);
    }

    // The shaders the sound system started so far, in order, from its
    // "<time>ms: StartSound(<emitter>:<channel>): <shader>: ..." lines.
    static std::vector<std::string> Started() {
        std::vector<std::string> shaders;
        const std::string output = TestHost().common.Output();
        // Goes through the whole output gathered so far, so starts from before a load are still in
        // the list afterwards.
        for (size_t at = output.find("StartSound("); at != std::string::npos; at = output.find("StartSound(", at + 1)) {
            // Skips past "): " to the shader name, which runs to the next colon. For "40ms:
            // StartSound(2:1): song_one: ..." this takes "song_one". A shader name with a colon in
            // it would be cut short.
            const size_t name = output.find("): ", at) + 3;
            shaders.push_back(output.substr(name, output.find(':', name) - name));
        }
        return shaders;
    }

    // The save loaded over the tiny map on the engine's sound world; "" when it loads.
    std::string LoadOnTheSoundWorld(const std::string& bytes) {
        zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
        try {
            // A load can fail by returning false or by throwing. Both become a non-empty string,
            // so a test needs only to compare with "".
            return gameLocal.InitFromSaveGame("maps/tiny", &renderWorld, world, &file) ? "" : "load refused";
        } catch (const zkException& error) {
            return error.error;
        }
    }

    EngineSoundShaders engineShaders;
    zkSoundWorld* world = nullptr;
    // Both lengths are filled in by AddSong during SetUp, so the timing checks follow the
    // generated samples and not fixed numbers.
    int firstSongMs = 0;
    int secondSongMs = 0;
};

TEST_F(JukeboxesOnTheNullDevice, SongsPlayInTurnHalfASecondApartAndTheLastWrapsToTheFirst) {
    wqJukeBox* jukebox = SpawnJukebox();
    // From track 1 the first command goes to 2 and the second has nowhere further to go. The
    // prevtrack below returns to 1 before selecttrack starts the song.
    GuiCommand(jukebox, "nexttrack ; nexttrack");
    EXPECT_EQ(jukebox->GetTrack(), 2) << "nexttrack stays on the last track";
    GuiCommand(jukebox, "prevtrack ; selecttrack");
    const int start = gameLocal.time;
    ASSERT_EQ(Started(), std::vector<std::string>{"song_one"}) << TestHost().common.Output();
    ASSERT_NE(jukebox->GetSoundEmitter(), nullptr);
    EXPECT_TRUE(jukebox->GetSoundEmitter()->CurrentlyPlaying(1)) << "the song plays on the jukebox itself";

    std::vector<int> startTimes;
    // Starts at 1 because song_one has already been logged; only later starts are timed.
    size_t seen = 1;
    // The 6000 ms limit ends the loop if a song never starts, so the test fails on the list below
    // and does not hang.
    while (startTimes.size() < 2 && gameLocal.time < start + 6000) {
        Frame();
        if (Started().size() > seen) {
            seen = Started().size();
            startTimes.push_back(gameLocal.time - start);
        }
    }
    // Must hold before startTimes is indexed, since a missing start would leave that vector too
    // short.
    ASSERT_EQ(Started(), (std::vector<std::string>{"song_one", "song_two", "song_one"}));
    // The sound system reports a song's length to the millisecond; a frame is 16 ms.
    EXPECT_GE(startTimes[0], firstSongMs + 500 - 1);
    EXPECT_LE(startTimes[0], firstSongMs + 500 + 16);
    // This gap lies between two starts that were each noticed on a frame, so it may be a frame
    // short as well as a frame long.
    EXPECT_GE(startTimes[1] - startTimes[0], secondSongMs + 500 - 16);
    EXPECT_LE(startTimes[1] - startTimes[0], secondSongMs + 500 + 16);
    // The song after track 2 of 2 is track 1 again, and the GUI must show the wrapped number too.
    EXPECT_EQ(jukebox->GetTrack(), 1);
    EXPECT_EQ(Gui(jukebox)->ints["track"], 1);
}

TEST_F(JukeboxesOnTheNullDevice, ASavedJukeboxKeepsItsTrackAndVolumeAndPlaysTheNextSongAfterTheLoad) {
    wqJukeBox* jukebox = SpawnJukebox({{"volume", "0.75"}});
    GuiCommand(jukebox, "selecttrack");
    // Saves 200 ms into the first song, while the change to the next track is still pending.
    RunUntil(gameLocal.time + 200);
    ASSERT_EQ(LoadOnTheSoundWorld(Save()), "");
    auto* restored = static_cast<wqJukeBox*>(gameLocal.FindEntity("jukebox"));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetTrack(), 1);
    EXPECT_FLOAT_EQ(restored->GetVolume(), 0.75f);
    // Counted from the load, this reaches about 200 ms past the time the second song is due. The
    // log must then hold two starts: song_one is not started again by the load, and song_two comes
    // once.
    RunUntil(gameLocal.time + firstSongMs + 500);
    EXPECT_EQ(restored->GetTrack(), 2) << "the pending next track survives the load";
    EXPECT_EQ(Started(), (std::vector<std::string>{"song_one", "song_two"}));
}

// Rewrites the volume inside a real save and loads the result. Values outside 0 to 1 must make the
// load fail, while the upper bound itself is accepted.
TEST_F(JukeboxesOnTheNullDevice, ASavedVolumeOutsideTheUnitRangeIsRefusedAndOneWithinPlaysOn) {
    wqJukeBox* jukebox = SpawnJukebox({{"volume", "0.75"}});
    GuiCommand(jukebox, "selecttrack");
    Frame();
    const std::string bytes = Save();
    // The saved volume is followed by the track (1) and the number of tracks (2).
    const std::string trackAndCount = LittleEndian(1) + LittleEndian(2);
    // The save holds the float's bits, so the field is searched for as an int. Requiring the track
    // and count right behind it keeps an unrelated 0.75 from being patched.
    const int saved = std::bit_cast<int>(0.75f);
    // One value above the range, one below, and NaN, which compares false with every number and so
    // slips through a check that only asks whether a value is too low or too high.
    for (float hostile : {1.5f, -0.25f, std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_NE(LoadOnTheSoundWorld(Patched(bytes, saved, trackAndCount, std::bit_cast<int>(hostile))), "")
            << hostile;
    }
    // Loads after three refused saves, so it also shows that a refused load does not stop a later
    // one.
    ASSERT_EQ(LoadOnTheSoundWorld(Patched(bytes, saved, trackAndCount, std::bit_cast<int>(1.0f))), "");
    auto* restored = static_cast<wqJukeBox*>(gameLocal.FindEntity("jukebox"));
    ASSERT_NE(restored, nullptr);
    EXPECT_FLOAT_EQ(restored->GetVolume(), 1.0f);
    // At full volume another step up must leave both the jukebox and its GUI at 1.
    GuiCommand(restored, "volumeup");
    Frame();
    EXPECT_FLOAT_EQ(restored->GetVolume(), 1.0f);
    EXPECT_FLOAT_EQ(Gui(restored)->floats["volume"], 1.0f);
}

// Feeds single words to the command handler and checks its answer, the jukebox and the GUI after
// each. An unknown word must return false and change nothing.
TEST_F(Jukeboxes, TrackAndVolumeCommandsClampAndUpdateTheGui) {
    struct Step {
        const char* command;
        bool handled;
        int track;
        float volume;
    };
    // The steps run on one jukebox, so each row's expected values build on the row before and the
    // order matters. A volume step is 0.02: 0.5 goes to 0.52 and back. NEXTTRACK shows that case
    // does not matter and that the last track holds.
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
            zkToken next;
            // The handler had to read the word to judge it, so the next read must return that same
            // word for another handler to try.
            ASSERT_TRUE(lexer.ReadToken(&next));
            EXPECT_STREQ(next.text.c_str(), step.command) << "the word is put back";
        }
    }
}

// Checks both ways of changing the volume, the step commands and the event, each on a new jukebox.
// A step that would pass a limit stops on it: 0.01 - 0.02 gives 0 and 0.99 + 0.02 gives 1.
TEST_F(Jukeboxes, VolumeStepsAndSetVolumeClampToTheUnitRange) {
    struct Case {
        const char* start;
        const char* command;  // null: the "setvolume" event with the value below
        // Used only when command is null.
        float setTo;
        float expected;
    };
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

// A volume from the spawn key or a script is brought into range when it is set, with NaN becoming
// 0. Since a load refuses values outside the range, a jukebox that kept one would write a save
// that cannot be loaded.
TEST_F(Jukeboxes, AVolumeOutsideTheUnitRangeFromTheSpawnKeyOrAScriptIsHeldWithinItAndSavesAndLoads) {
    struct Case {
        const char* spawned;
        bool setByScript;
        float setTo;
        float expected;
    };
    const Case cases[] = {
        {"5", false, 0.0f, 1.0f},
        {"-1", false, 0.0f, 0.0f},
        {"nan", false, 0.0f, 0.0f},
        {"0.5", true, std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    // Each pass loads its own save, so the next one spawns its jukebox into the restored game next
    // to the earlier ones.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.spawned) + (c.setByScript ? " then set" : ""));
        wqJukeBox* jukebox = SpawnJukebox({{"volume", c.spawned}});
        if (c.setByScript) {
            jukebox->ProcessEvent(&EV_WqSetvolume, c.setTo);
        }
        EXPECT_FLOAT_EQ(jukebox->GetVolume(), c.expected);
        EXPECT_FLOAT_EQ(Gui(jukebox)->floats["volume"], c.expected);
        // Copied before the load, because the restored jukebox has to be found by name and the old
        // pointer is not used after it.
        const std::string name = jukebox->GetName();
        ASSERT_EQ(LoadError(Save()), "");
        Frame();
        auto* restored = static_cast<wqJukeBox*>(gameLocal.FindEntity(name.c_str()));
        ASSERT_NE(restored, nullptr);
        EXPECT_FLOAT_EQ(restored->GetVolume(), c.expected);
    }
}

// Tracks count from 1, so 0 and -3 both become 1, and 9 of 4 becomes 4. The GUI must get the
// clamped number and not the one asked for.
TEST_F(Jukeboxes, SetTrackClampsToTheList) {
    struct Case {
        int asked;
        int expected;
    };
    wqJukeBox* jukebox = SpawnJukebox({{"numtracks", "4"}});
    for (const Case& c : {Case{0, 1}, Case{-3, 1}, Case{9, 4}, Case{3, 3}}) {
        jukebox->ProcessEvent(&EV_WqSetTrack, c.asked);
        EXPECT_EQ(jukebox->GetTrack(), c.expected) << c.asked;
        EXPECT_EQ(Gui(jukebox)->ints["track"], c.expected);
    }
    jukebox->ProcessEvent(&EV_WqSetNumTracks, 2);
    EXPECT_EQ(jukebox->GetNumTracks(), 2);
}

// A script may set any count of tracks, and a track at either end of the int range follows: the GUI's track steps
// stay within the list there too, and an ended song still leads to the first.
TEST_F(Jukeboxes, TrackStepsAtTheIntLimitsStayWithinTheList) {
    struct Case {
        int numTracks;
        int asked;
        const char* command;
        int expected;
    };
    // Adding 1 to INT_MAX or taking 1 from INT_MIN overflows an int, so a step must be checked
    // before it is taken. With a count below 1 the two limits cross: prevtrack then ends on the
    // lower limit, 1, and nexttrack on the count itself.
    const Case cases[] = {
        {INT_MAX, INT_MAX, "nexttrack", INT_MAX},
        {INT_MAX, INT_MAX, "prevtrack", INT_MAX - 1},
        {INT_MIN, 5, "prevtrack", 1},
        {INT_MIN, 5, "nexttrack", INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        wqJukeBox* jukebox = SpawnJukebox();
        jukebox->ProcessEvent(&EV_WqSetNumTracks, c.numTracks);
        jukebox->ProcessEvent(&EV_WqSetTrack, c.asked);
        zkLexer lexer;
        lexer.LoadMemory(c.command, static_cast<int>(std::strlen(c.command)), "step", 1);
        EXPECT_TRUE(jukebox->HandleSingleGuiCommand(nullptr, &lexer));
        EXPECT_EQ(jukebox->GetTrack(), c.expected) << "from " << c.asked << " of " << c.numTracks;
        EXPECT_EQ(Gui(jukebox)->ints["track"], c.expected);
    }
}

// With the cvar off the song plays on both speakers and not on the jukebox; with it on, the
// jukebox plays it alone. The volume goes to whichever entity plays.
TEST_F(Jukeboxes, SpeakersPlayTheSongUnlessTheOpenALPathIsOn) {
    for (bool openAL : {false, true}) {
        SCOPED_TRACE(openAL);
        cvarSystem->SetBool("s_useOpenAL", openAL, 0);
        // The speakers of the first pass stay in the map, so the names carry the pass number to
        // keep the second jukebox from targeting them.
        const std::string left = std::string("left") + (openAL ? "1" : "0");
        const std::string right = std::string("right") + (openAL ? "1" : "0");
        auto* leftSpeaker = SpawnClass<wqJukeBoxSpeaker>({{"name", left.c_str()}, {"s_waitfortrigger", "1"}});
        auto* rightSpeaker = SpawnClass<wqJukeBoxSpeaker>({{"name", right.c_str()}, {"s_waitfortrigger", "1"}});
        // The speakers are spawned and given a frame before the jukebox, which collects its
        // targets as it is spawned.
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
        // The song's volume is set on the entity that plays it, in decibels, so the linear 0.5 is
        // converted before the comparison.
        zkEntity* volumeHolder = openAL ? static_cast<zkEntity*>(jukebox) : leftSpeaker;
        // Calling back() on an empty vector is undefined, so the test stops here if no volume was
        // set.
        ASSERT_FALSE(Recorder(volumeHolder)->volumesDB.empty());
        EXPECT_NEAR(Recorder(volumeHolder)->volumesDB.back(), LinearToDB(0.5f), 1e-4f);
        // The removal is an event, so the frame below has to run before the jukebox is gone and
        // the next pass can begin.
        jukebox->PostEventMS(&EV_Remove, 0);
        Frame();
    }
}

// Each frame writes the speaker's loudness, held to at most 1, to "amplitude" and to the next of
// ten numbered slots on the GUI. Turning off must stop the sound, zero the slots and drop the
// pending song.
TEST_F(Jukeboxes, TheMeterRingsTheLoudnessWhileRunningAndTurnOffSilencesIt) {
    auto* speaker = SpawnClass<wqJukeBoxSpeaker>({{"name", "speaker"}, {"s_waitfortrigger", "1"}});
    Frame();
    wqJukeBox* jukebox = SpawnJukebox({{"target", "speaker"}});
    GuiCommand(jukebox, "selecttrack");
    ASSERT_EQ(Starts(speaker), (std::vector<std::string>{"song_one@1/0"}));
    const float levels[] = {0.3f, 0.7f, 1.6f};
    const float shown[] = {0.3f, 0.7f, 1.0f};
    for (int i = 0; i < 3; i++) {
        // Set before the frame that samples it. The third level, 1.6, must be shown as 1.
        Recorder(speaker)->amplitude = levels[i];
        Frame();
        EXPECT_FLOAT_EQ(Gui(jukebox)->floats["amplitude"], shown[i]);
        // The first frame writes slot 1 and not slot 0, so pass i lands in slot i + 1.
        EXPECT_FLOAT_EQ(Gui(jukebox)->floats["amplitude" + std::to_string(i + 1)], shown[i]);
        // The second GUI must get the same level as the first.
        EXPECT_FLOAT_EQ(Gui(jukebox, 1)->floats["amplitude"], shown[i]);
    }
    // Ten more frames at 1.6 go through slots 4 to 9 and 0 to 3, replacing the 0.3 and 0.7. Every
    // slot is now 1, so the zeros checked below can only come from turnoff.
    for (int i = 0; i < 10; i++) {
        Frame();
    }
    EXPECT_FLOAT_EQ(Gui(jukebox)->floats["amplitude3"], 1.0f) << "the ring wraps after ten slots";
    GuiCommand(jukebox, "turnoff");
    EXPECT_TRUE(Recorder(speaker)->playingChannels.empty());
    for (int slot = 0; slot < 10; slot++) {
        EXPECT_FLOAT_EQ(Gui(jukebox)->floats["amplitude" + std::to_string(slot)], 0.0f);
    }
    // The second song would have been due 1500 ms after the first began, so 2000 ms is long enough
    // to catch a next track that was not cancelled.
    RunUntil(gameLocal.time + 2000);
    EXPECT_EQ(Starts(speaker).size(), 1u) << "turning off cancels the next track";
    EXPECT_FLOAT_EQ(Gui(jukebox)->floats["amplitude"], 0.0f);
}

}  // namespace
