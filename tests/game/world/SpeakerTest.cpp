// Speakers: the jittered repeat timer and its correction, a repeater that
// waits for its trigger, and what an activation toggles by: the emitter's
// playing in a single game, the known end of the sound in multiplayer.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/world/Speaker.h"
#include "game/commands/SpawnCommands.h"
#include "tests/game/MapLogicFixture.h"
#include "tests/game/support/PlayingSound.h"

namespace {

using Speakers = MapLogicTest;

TEST_F(Speakers, ARandomAtOrAboveTheWaitIsCutWithAWarning) {
    StartTinyMap();
    auto* speaker = SpawnClass<zkSound>({{"name", "hum"}, {"wait", "1"}, {"random", "5"}});
    EXPECT_FLOAT_EQ(speaker->GetRandomDelay(), 0.999f);
    EXPECT_NE(TestHost().common.warnings.back().find("speaker 'hum' at ("), std::string::npos);
    EXPECT_NE(TestHost().common.warnings.back().find(") has random >= wait"), std::string::npos);
    EXPECT_TRUE(speaker->IsTimerRunning());
}

// A jitter that is not a number would make every delay one too, a timer of no time that starts the sound
// again inside the frame until the event queue gave up on the map: it is cut as one above the wait.
TEST_F(Speakers, ARandomThatIsNotANumberIsCutLikeOneAboveTheWait) {
    StartTinyMap();
    auto* speaker =
        SpawnClass<zkSound>({{"name", "hum"}, {"wait", "1"}, {"random", "nan"}, {"s_shader", "machine_hum"}});
    std::vector<int> starts = {gameLocal.time};
    int lastEnd = speaker->GetPlayEndTime();
    for (int frame = 0; frame < 200; frame++) {
        ASSERT_NO_THROW(Frame());
        if (speaker->GetPlayEndTime() != lastEnd) {
            starts.push_back(gameLocal.time);
            lastEnd = speaker->GetPlayEndTime();
        }
    }
    EXPECT_LT(starts.size(), 100u) << "not a start every frame";
    for (size_t i = 1; i < starts.size(); i++) {
        EXPECT_LE(starts[i] - starts[i - 1], 2000 + 16) << "within the wait and its cut jitter";
    }
    EXPECT_FLOAT_EQ(speaker->GetRandomDelay(), 0.999f);
    const auto& warnings = TestHost().common.warnings;
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const std::string& warning) {
        return warning.find("speaker 'hum' at (") == 0 && warning.find(") has random >= wait") != std::string::npos;
    }));
}

TEST_F(Speakers, TheTimerRepeatsBetweenWaitMinusAndPlusRandom) {
    StartTinyMap();
    auto* speaker = SpawnClass<zkSound>({{"wait", "10"}, {"random", "2"}, {"s_shader", "machine_hum"}});
    std::vector<int> starts;
    int lastEnd = speaker->GetPlayEndTime();
    while (starts.size() < 4 && gameLocal.time < 60000) {
        Frame();
        if (speaker->GetPlayEndTime() != lastEnd) {
            starts.push_back(gameLocal.time);
            lastEnd = speaker->GetPlayEndTime();
        }
    }
    ASSERT_EQ(starts.size(), 4u);
    for (size_t i = 1; i < starts.size(); i++) {
        EXPECT_GE(starts[i] - starts[i - 1], 8000 - 16);
        EXPECT_LE(starts[i] - starts[i - 1], 12000 + 16);
    }
    speaker->ProcessEvent(zkEventDef::FindEvent("Off"));
    EXPECT_FALSE(speaker->IsTimerRunning());
    EXPECT_EQ(speaker->GetPlayEndTime(), 0);
}

TEST_F(Speakers, ASpeakerWaitingForATriggerStartsNoTimerAndOnStartsIt) {
    StartTinyMap();
    auto* speaker = SpawnClass<zkSound>({{"wait", "2"}, {"s_shader", "machine_hum"}, {"s_waitfortrigger", "1"}});
    EXPECT_FALSE(speaker->IsTimerRunning());
    speaker->ProcessEvent(zkEventDef::FindEvent("On"));
    EXPECT_TRUE(speaker->IsTimerRunning());
    speaker->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_FALSE(speaker->IsTimerRunning()) << "activation stops a running repeater";
}

// "On" restarts a repeater: the sound at once and its timer from then, once however often it is sent.
TEST_F(Speakers, OnRestartsARepeatersTimerInsteadOfAddingOne) {
    StartTinyMap();
    auto* speaker = SpawnClass<zkSound>({{"wait", "2"}, {"s_shader", "machine_hum"}});
    RunUntil(gameLocal.time + 1000);
    speaker->ProcessEvent(zkEventDef::FindEvent("On"));
    speaker->ProcessEvent(zkEventDef::FindEvent("On"));
    const int on = gameLocal.time;
    EXPECT_EQ(speaker->GetPlayEndTime(), on) << "started at once (the fixture's sounds have no length)";
    std::vector<int> starts;
    int lastEnd = speaker->GetPlayEndTime();
    while (gameLocal.time < on + 6100) {
        Frame();
        if (speaker->GetPlayEndTime() != lastEnd) {
            starts.push_back(gameLocal.time - on);
            lastEnd = speaker->GetPlayEndTime();
        }
    }
    ASSERT_EQ(starts.size(), 3u) << "one start every two seconds";
    for (size_t i = 0; i < starts.size(); i++) {
        EXPECT_NEAR(starts[i], 2000 * static_cast<int>(i + 1), 16);
    }
}

// Speakers whose hum plays for three seconds on emitters that know whether they play.
class PlayingSpeakers : public MapLogicTest {
protected:
    static constexpr int HUM_MS = 3000;

    void StartWithSounds() {
        StartGame();
        shaders.existing = {"machine_hum"};
        shaders.AddDefinitions(ReadTestData("game/def/test.def"));
        declManager = &shaders;
        sounds.soundLength = HUM_MS;
        gameLocal.InitFromMap("maps/tiny", &renderWorld, &sounds, false, false, 0);
    }
    void TearDown() override {
        gameLocal.isMultiplayer = false;
        MapLogicTest::TearDown();
        declManager = &decls;
    }
    static PlayingEmitter* Emitter(zkSound* speaker) {
        return static_cast<PlayingEmitter*>(speaker->GetSoundEmitter());
    }

    SoundShaderDecls shaders;
    PlayingSoundWorld sounds;
};

TEST_F(PlayingSpeakers, InASingleGameActivationTogglesByWhatTheEmitterPlays) {
    StartWithSounds();
    auto* speaker = SpawnClass<zkSound>({{"s_shader", "machine_hum"}});
    PlayingEmitter* emitter = Emitter(speaker);
    ASSERT_NE(emitter, nullptr) << "a speaker starts its sound at spawn";
    ASSERT_TRUE(emitter->playing);
    Activate(speaker);
    EXPECT_FALSE(emitter->playing);
    EXPECT_EQ(speaker->GetPlayEndTime(), 0);
    Activate(speaker);
    EXPECT_TRUE(emitter->playing);
    const int starts = emitter->starts;
    emitter->playing = false;
    Activate(speaker);
    EXPECT_EQ(emitter->starts, starts + 1) << "a sound that ended is started again, not stopped";
}

TEST_F(PlayingSpeakers, InMultiplayerActivationTogglesByTheSoundsKnownEnd) {
    StartWithSounds();
    gameLocal.isMultiplayer = true;
    auto* speaker = SpawnClass<zkSound>({{"s_shader", "machine_hum"}, {"s_waitfortrigger", "1"}});
    Activate(speaker);
    PlayingEmitter* emitter = Emitter(speaker);
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(speaker->GetPlayEndTime(), gameLocal.time + HUM_MS);
    emitter->playing = false;
    Activate(speaker);
    EXPECT_EQ(emitter->stops, 1) << "still before its end: stopped, whatever the emitter says";
    EXPECT_EQ(speaker->GetPlayEndTime(), 0);

    Activate(speaker);
    const int started = gameLocal.time;
    RunUntil(started + HUM_MS + 16);
    emitter->playing = true;
    const int starts = emitter->starts;
    Activate(speaker);
    EXPECT_EQ(emitter->starts, starts + 1) << "past its end: started again";
    EXPECT_EQ(emitter->stops, 1);
}

// Edited keys take effect at once: a repeater's timer starts over from the last edit with its sound
// stopped, and a speaker edited into a toggle plays again through a fresh emitter.
TEST_F(PlayingSpeakers, EditedKeysRestartTheTimerOrTheSound) {
    StartWithSounds();
    auto* speaker = SpawnClass<zkSound>({{"s_shader", "machine_hum"}});
    ASSERT_TRUE(Emitter(speaker)->playing);
    zkDict repeat;
    repeat.Set("wait", "4");
    speaker->ApplyChangeableSpawnArgs(&repeat);
    EXPECT_STREQ(speaker->spawnArgs.GetString("wait"), "4");
    EXPECT_TRUE(speaker->IsTimerRunning());
    EXPECT_EQ(speaker->GetPlayEndTime(), 0) << "stopped until the timer plays it";
    RunUntil(gameLocal.time + 2000);
    speaker->ApplyChangeableSpawnArgs(&repeat);
    const int edited = gameLocal.time;
    RunUntil(edited + 3900);
    EXPECT_EQ(speaker->GetPlayEndTime(), 0) << "the timer of the first edit was cancelled";
    RunUntil(edited + 4050);
    EXPECT_GT(speaker->GetPlayEndTime(), 0) << "the timer of the last edit plays";

    zkDict toggle;
    toggle.Set("wait", "0");
    speaker->ApplyChangeableSpawnArgs(&toggle);
    EXPECT_FALSE(speaker->IsTimerRunning());
    EXPECT_EQ(speaker->GetPlayEndTime(), gameLocal.time + HUM_MS);
    ASSERT_NE(Emitter(speaker), nullptr);
    EXPECT_TRUE(Emitter(speaker)->playing);
}

// A wait under a game frame would start the sound again inside the frame that started it, until the
// event queue gave up on the map; it becomes a frame, with one warning.
TEST_F(Speakers, ARepeaterStartsAtMostOncePerFrameWhateverItsWait) {
    StartTinyMap();
    auto* speaker = SpawnClass<zkSound>({{"name", "buzz"}, {"wait", "0.0005"}, {"s_shader", "machine_hum"}});
    EXPECT_FLOAT_EQ(speaker->GetWaitDelay(), 0.016f);
    int starts = 0;
    int lastEnd = speaker->GetPlayEndTime();
    for (int frame = 0; frame < 4; frame++) {
        ASSERT_NO_THROW(Frame());
        if (speaker->GetPlayEndTime() != lastEnd) {
            starts++;
            lastEnd = speaker->GetPlayEndTime();
        }
    }
    EXPECT_GE(starts, 2);
    const auto& warnings = TestHost().common.warnings;
    const std::string warning = "Entity 'buzz': key 'wait' is 0.0005, below 0.016; 0.016 is used";
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), warning), 1);
}

}  // namespace
