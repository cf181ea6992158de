// The game's sound entity (random offset, volume and delay, the subtitle,
// targets after the sound, the shared emitter) and the lead-in controller.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "baselib/file/File_Memory.h"
#include "baselib/math/Math.h"
#include "baselib/text/LangDict.h"
#include "game/world/Light.h"
#include "game/player/Player.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/world/SoundEntity.h"
#include "tests/game/specific/consoles/ConsoleFixture.h"
#include "tests/game/specific/world/RecordingSound.h"
#include "tests/game/support/HudDouble.h"
#include "tests/game/support/SnapshotBuffer.h"
#include "tests/game/support/MultiplayerSeed.h"

namespace {

// Drives the sound entity and the lead-in controller against a sound world that records, so a test
// reads back what was asked of an emitter. SetUp starts the tiny map with every shader reporting
// the same length, SpawnSound makes an entity that waits to be started, Ring starts it and
// Recorder gives access to the recorded lists. Delays, targets and subtitles come due only as
// frames run, so the tests step game time and compare it with a noted start. The lead-in tests
// reuse this setup with a plain entity as the owner of the sounds.
class SoundEntities : public ConsoleTest {
protected:
    // Every shader reports this length, because no test fills the per-shader table of the
    // recording world.
    static constexpr int LENGTH_MS = 2000;

    void SetUp() override {
        ConsoleTest::SetUp();
        StartGame();
        shaders.existing = {"bell", "rise", "hum", "fall"};
        shaders.AddDefinitions(ReadTestData("game/def/test.def"));
        declManager = &shaders;
        // An emitter copies the default length when it is allocated, so this must be set before
        // the map load or any spawn can make one.
        recording.soundLength = LENGTH_MS;
        gameLocal.InitFromMap("maps/tiny", &renderWorld, &recording, false, false, 0);
    }

    // The key holds the sound back until a test starts it. The frame lets the events posted at
    // spawn run, so game time has already moved on when this returns; take start times afterwards.
    wqSound* SpawnSound(Keys keys) {
        keys.insert(keys.begin(), {{"s_waitfortrigger", "1"}});
        auto* sound = SpawnClass<wqSound>(keys);
        Frame();
        return sound;
    }

    // The cast is unchecked. It holds because the recording world makes every emitter of this map,
    // and an entity without an emitter gives null.
    static RecordingEmitter* Recorder(zkEntity* ent) { return static_cast<RecordingEmitter*>(ent->GetSoundEmitter()); }

    // Starts the bell on channel 1 and returns the reported length.
    static int Ring(wqSound* sound) {
        // A start that fails or is delayed reports 0, so -1 shows whether the length was written
        // at all.
        int length = -1;
        EXPECT_TRUE(sound->StartSoundShader(declManager->FindSoundShader("bell", true), 1, 0, false, &length));
        return length;
    }

    // The host's pointer may refer to this fixture's own dictionary, so it is cleared before that
    // member is destroyed.
    void TearDown() override {
        TestHost().common.languageDict = nullptr;
        ConsoleTest::TearDown();
    }

    // Owns every emitter until the fixture goes. Freeing one only sets its flag, so tests can
    // still inspect an emitter after its entity has let go of it.
    RecordingSoundWorld recording;
    zkLangDict language;
};

TEST_F(SoundEntities, EachStartPlaysFromAnotherPointWithinTheRadii) {
    wqSound* sound = SpawnSound({{"s_useRandomPosition", "1"}, {"s_minRadius", "100"}, {"s_maxRadius", "200"}});
    std::vector<zkVec3> offsets;
    for (int i = 0; i < 6; i++) {
        Ring(sound);
        offsets.push_back(sound->GetRandomOffset());
        zkVec3 origin;
        zkMat3 axis;
        ASSERT_TRUE(sound->GetSoundOrigin(origin, axis));
        EXPECT_EQ(origin, offsets.back());
        EXPECT_EQ(axis, mat3Identity);
        // Each component is held to the outer radius by itself, which bounds a box around the
        // entity and not the length of the offset.
        for (int axisIndex = 0; axisIndex < 3; axisIndex++) {
            EXPECT_LE(std::fabs(offsets.back()[axisIndex]), 200.0f);
        }
    }
    // Neighbouring starts must differ, so an offset drawn once at spawn and then reused would fail
    // here.
    for (size_t i = 1; i < offsets.size(); i++) {
        EXPECT_NE(offsets[i], offsets[i - 1]);
    }
    // The radii alone move nothing; the switch key decides.
    wqSound* still = SpawnSound({{"s_minRadius", "100"}, {"s_maxRadius", "200"}});
    Ring(still);
    EXPECT_EQ(still->GetRandomOffset(), vec3Zero) << "without s_useRandomPosition the sound plays at the entity";
}

TEST_F(SoundEntities, ARandomVolumeLiesBetweenTheDecibelBounds) {
    wqSound* sound = SpawnSound({{"s_useRandomVolume", "1"}, {"s_minVolume", "-10"}, {"s_maxVolume", "0"}});
    for (int i = 0; i < 8; i++) {
        Ring(sound);
    }
    // One volume change is expected for each start, hence eight entries. They are in decibels and
    // are converted before the comparison.
    const std::vector<float>& volumes = Recorder(sound)->volumesDB;
    ASSERT_EQ(volumes.size(), 8u);
    for (float dB : volumes) {
        const float linear = DBToLinear(dB);
        // -10 dB is a little under 0.32 in linear terms and 0 dB is exactly 1, so both bounds
        // leave a small margin for rounding.
        EXPECT_GE(linear, 0.31f);
        EXPECT_LE(linear, 1.0f + 1e-4f);
    }
    float volume = 0.0f;
    // Without s_useRandomVolume the call reports that there is no volume to apply.
    EXPECT_FALSE(SpawnSound({})->GetRandomVolume(volume));
}

TEST_F(SoundEntities, InMultiplayerARandomVolumeStillLiesBetweenTheDecibelBounds) {
    wqSound* sound = SpawnSound({{"s_useRandomVolume", "1"}, {"s_minVolume", "-10"}, {"s_maxVolume", "0"}});
    // Taken after the spawn, so only the draws below happen under multiplayer rules.
    const ScopedMultiplayerSeed multiplayer;
    for (int i = 0; i < 8; i++) {
        SCOPED_TRACE(i);
        float volume = 0.0f;
        ASSERT_TRUE(sound->GetRandomVolume(volume));
        // GetRandomVolume hands out a linear volume, unlike the emitter's list, so no conversion
        // is needed.
        EXPECT_GE(volume, 0.31f);
        EXPECT_LE(volume, 1.0f + 1e-4f);
    }
}

TEST_F(SoundEntities, InMultiplayerADelayedStartStillWaitsAtLeastTheShortestDelay) {
    wqSound* sound = SpawnSound({{"s_useRandomDelay", "1"}, {"s_minDelay", "1"}, {"s_maxDelay", "3"}});
    gameLocal.multiplayerRandomSeed = 1;
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        const size_t before = Recorder(sound)->starts.size();
        {
            // The guard lives only for the start call, where the delay is drawn. It is gone before
            // the frames below run.
            const ScopedMultiplayerSeed multiplayer(gameLocal.multiplayerRandomSeed);
            int length = -1;
            sound->StartSoundShader(declManager->FindSoundShader("bell", true), 3, 4, false, &length);
        }
        // 984 ms is one 16 ms frame short of the shortest delay of 1 s. The 2048 ms after it bring
        // the total to at least 3032 ms, past the longest delay of 3 s.
        RunUntil(gameLocal.time + 984);
        EXPECT_EQ(Recorder(sound)->starts.size(), before) << "started before the shortest delay";
        RunUntil(gameLocal.time + 2048);
        EXPECT_EQ(Recorder(sound)->starts.size(), before + 1);
    }
}

TEST_F(SoundEntities, TargetsFollowTheSoundByItsLengthAndTheDelay) {
    SpawnTarget("chimelight");
    wqSound* sound = SpawnSound({{"name", "bellsound"}, {"target", "chimelight"}, {"trigger_targets", "1"},
                                 {"target_delay", "0.5"}});
    const int start = gameLocal.time;
    EXPECT_EQ(Ring(sound), LENGTH_MS);
    // The time limit ends the loop when the targets never fire, and the assertion below then
    // reports the empty list.
    while (mapLogicActivations.empty() && gameLocal.time < start + 4000) {
        Frame();
    }
    ASSERT_EQ(mapLogicActivations, (std::vector<std::string>{"chimelight by bellsound"}));
    // 2000 ms of sound plus 0.5 s of target_delay make 2500 ms. Events run on frames, so they may
    // come up to one frame late.
    EXPECT_GE(gameLocal.time - start, 2500);
    EXPECT_LE(gameLocal.time - start, 2500 + 16);

    wqSound* quiet = SpawnSound({{"target", "chimelight"}, {"target_delay", "0.5"}});
    Ring(quiet);
    // 3000 ms is longer than the 2500 ms after which targets would have fired, so the count
    // staying at 1 is the first sound's activation alone.
    RunUntil(gameLocal.time + 3000);
    EXPECT_EQ(mapLogicActivations.size(), 1u) << "without trigger_targets the targets stay";
}

// A sound started after a random delay fires its targets after its length and the delay, counted from when it
// really starts.
TEST_F(SoundEntities, TargetsFollowADelayedSoundFromWhenItStarts) {
    SpawnTarget("chimelight");
    wqSound* sound = SpawnSound({{"name", "latebell"}, {"target", "chimelight"}, {"trigger_targets", "1"},
                                 {"target_delay", "0.5"}, {"s_useRandomDelay", "1"}, {"s_minDelay", "1"},
                                 {"s_maxDelay", "1"}});
    const int start = gameLocal.time;
    int length = -1;
    sound->StartSoundShader(declManager->FindSoundShader("bell", true), 0, 0, false, &length);
    while (mapLogicActivations.empty() && gameLocal.time < start + 6000) {
        Frame();
    }
    ASSERT_EQ(mapLogicActivations, (std::vector<std::string>{"chimelight by latebell"}));
    // 1000 ms of delay, 2000 ms of sound and 500 ms of target_delay make 3500 ms. Counting from
    // the call would fire the targets 1000 ms too early. Two frames of slack are allowed, since
    // both the delayed start and the activation wait for a frame.
    EXPECT_GE(gameLocal.time - start, 1000 + 2500);
    EXPECT_LE(gameLocal.time - start, 1000 + 2500 + 32);
}

TEST_F(SoundEntities, TheSubtitleShowsOnTheLocalHudForTheSoundsLength) {
    zkPlayer* player = SpawnPlayerNamed("listener");
    // The subtitle goes to the local player's HUD, so the double must hang on that very player.
    ASSERT_EQ(gameLocal.GetLocalPlayer(), player);
    HudDouble hud;
    player->hud = &hud;
    // The entity's key carries the id of the string and the dictionary turns it into text, so the
    // dictionary has to be in place before the sound starts.
    const std::string id = language.AddString("The bell tolls");
    TestHost().common.languageDict = &language;
    wqSound* sound = SpawnSound({{"subtitle", id.c_str()}});
    const int start = gameLocal.time;
    Ring(sound);
    EXPECT_EQ(hud.strings["subtitletext"], "The bell tolls");
    EXPECT_EQ(hud.events, (std::vector<std::string>{"DisplaySubtitle"}));
    while (hud.events.size() < 2 && gameLocal.time < start + 3000) {
        Frame();
    }
    EXPECT_EQ(hud.events, (std::vector<std::string>{"DisplaySubtitle", "RemoveSubtitleInstant"}));
    EXPECT_GE(gameLocal.time - start, LENGTH_MS);
    EXPECT_LE(gameLocal.time - start, LENGTH_MS + 16);
    // The HUD double is a local that dies with this test while the player lives on until teardown,
    // so the pointer must not stay behind.
    player->hud = nullptr;
}

TEST_F(SoundEntities, ADelayedStartPlaysThePostedShaderWithItsChannelAndFlags) {
    // Equal bounds fix the random delay at exactly 1000 ms.
    wqSound* sound = SpawnSound({{"s_useRandomDelay", "1"}, {"s_minDelay", "1"}, {"s_maxDelay", "1"}});
    int length = -1;
    EXPECT_TRUE(sound->StartSoundShader(declManager->FindSoundShader("bell", true), 3, 4, false, &length));
    EXPECT_EQ(length, 0) << "no length is known before the sound starts";
    const size_t before = Recorder(sound)->starts.size();
    // 900 ms stays short of the delay; the next 200 ms bring the total to 1100 ms and pass it.
    RunUntil(gameLocal.time + 900);
    EXPECT_EQ(Recorder(sound)->starts.size(), before);
    RunUntil(gameLocal.time + 200);
    ASSERT_EQ(Recorder(sound)->starts.size(), before + 1);
    // Channel 3 and flags 4 come back unchanged, so the posted start carried them along with the
    // shader.
    EXPECT_EQ(Recorder(sound)->starts.back(), "bell@3/4");

    sound->StartSoundShader(declManager->FindSoundShader("bell", true), 3, 4, false, &length);
    // The stop arrives while the start is still pending. 1500 ms is well past the 1000 ms delay,
    // so a start left in the queue would show.
    sound->StopSound(3, false);
    RunUntil(gameLocal.time + 1500);
    EXPECT_EQ(Recorder(sound)->starts.size(), before + 1) << "a stop cancels the delayed start";
}

TEST_F(SoundEntities, TargetsShareTheSoundsEmitter) {
    auto* lamp = SpawnClass<zkLight>({{"name", "chimelight"}, {"s_shader", "hum"}});
    zkEntity* plain = SpawnPlain("plain");
    // Gives the plain entity an emitter of its own first, so the test can see it freed when the
    // shared one takes its place.
    plain->StartSoundShader(declManager->FindSoundShader("hum", true), 0, 0, false, nullptr);
    RecordingEmitter* plainOwn = Recorder(plain);
    ASSERT_NE(plainOwn, nullptr);
    wqSound* sound = SpawnSound({{"target", "chimelight"}, {"target1", "plain"}});
    zkSoundEmitter* shared = sound->GetSoundEmitter();
    ASSERT_NE(shared, nullptr) << "the sound makes its emitter for its targets";
    EXPECT_TRUE(plainOwn->freed);
    EXPECT_EQ(plain->GetSoundEmitter(), nullptr);
    EXPECT_EQ(plain->renderEntity.soundEmitter, shared);
    EXPECT_EQ(lamp->GetLinkedSoundEntity(), sound);
    // The light keeps a link to the sound entity, and the shared emitter is checked in its render
    // entity and light parms once it has presented itself.
    lamp->BecomeActive(THINK_PRESENT);
    lamp->PresentRenderEntity();
    EXPECT_EQ(lamp->renderEntity.soundEmitter, shared);
    EXPECT_EQ(lamp->GetLightParms().soundEmitter, shared);
}

TEST_F(SoundEntities, TheChannelAmplitudeIsZeroUnlessTheChannelPlays) {
    wqSound* sound = SpawnSound({});
    EXPECT_EQ(sound->GetChannelAmplitude(1), 0.0f);
    Ring(sound);
    Recorder(sound)->amplitude = 0.4f;
    EXPECT_FLOAT_EQ(sound->GetChannelAmplitude(1), 0.4f);
    // The recorder would answer 0.4 for any channel without a value of its own, so this zero must
    // come from the sound entity noticing that channel 2 is not playing.
    EXPECT_EQ(sound->GetChannelAmplitude(2), 0.0f);
    sound->StopSound(1, false);
    EXPECT_EQ(sound->GetChannelAmplitude(1), 0.0f);
}

TEST_F(SoundEntities, TheChannelAmplitudeIsThatChannelsAloneNotTheWholeEmitters) {
    wqSound* sound = SpawnSound({});
    Ring(sound);
    sound->StartSoundShader(declManager->FindSoundShader("hum", true), 2, 0, false, nullptr);
    // Differs from both channel values, so reading the whole emitter's amplitude would fail on
    // either channel.
    Recorder(sound)->amplitude = 0.9f;
    Recorder(sound)->channelAmplitudes = {{1, 0.25f}, {2, 0.65f}};
    EXPECT_FLOAT_EQ(sound->GetChannelAmplitude(1), 0.25f);
    EXPECT_FLOAT_EQ(sound->GetChannelAmplitude(2), 0.65f);
}

TEST_F(SoundEntities, AShaderThatCannotStartIsReportedAsNotStarted) {
    wqSound* sound = SpawnSound({});
    int length = -1;
    // A null shader is refused and the length is overwritten with 0, so a caller never reads a
    // stale value. The length pointer itself may be null, as the second call shows.
    EXPECT_FALSE(sound->StartSoundShader(nullptr, 1, 0, false, &length));
    EXPECT_EQ(length, 0);
    EXPECT_FALSE(sound->StartSoundShader(nullptr, 1, 0, false, nullptr));
    // A known shader still starts.
    EXPECT_EQ(Ring(sound), LENGTH_MS);
}

TEST_F(SoundEntities, TheRandomOffsetSurvivesASaveAndTheTargetsAreLinkedAgain) {
    auto* lamp = SpawnClass<zkLight>({{"name", "chimelight"}});
    SpawnSound({{"name", "bellsound"}, {"target", "chimelight"}, {"s_useRandomPosition", "1"}, {"s_minRadius", "50"},
                {"s_maxRadius", "60"}});
    auto* sound = static_cast<wqSound*>(gameLocal.FindEntity("bellsound"));
    // Draws the offset that the save has to carry.
    Ring(sound);
    const zkVec3 offset = sound->GetRandomOffset();
    (void)lamp;
    ASSERT_EQ(LoadError(Save()), "");
    // Looked up by name again, because the load builds the entities anew and pointers from before
    // it must not be used.
    auto* restored = static_cast<wqSound*>(gameLocal.FindEntity("bellsound"));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetRandomOffset(), offset);
    // The link to the light is checked only after a frame has run.
    Frame();
    auto* restoredLamp = static_cast<zkLight*>(gameLocal.FindEntity("chimelight"));
    ASSERT_NE(restoredLamp, nullptr);
    EXPECT_EQ(restoredLamp->GetLinkedSoundEntity(), restored);
}

// --- the lead-in controller ---

class LeadIns : public SoundEntities {
protected:
    // The hum on channel 7 gives the owner an emitter. That channel is used by none of the lead-in
    // tests, and the lists are cleared so that they hold only what a controller does.
    void SetUp() override {
        SoundEntities::SetUp();
        owner = SpawnPlain("owner");
        owner->StartSoundShader(declManager->FindSoundShader("hum", true), 7, 0, false, nullptr);
        Recorder(owner)->starts.clear();
        Recorder(owner)->stops.clear();
    }
    zkEntity* owner = nullptr;
};

TEST_F(LeadIns, StartAndStopPlayTheirPartsOnTheirChannels) {
    // Starts and stops are recorded in separate lists, so a case fixes the order within each list
    // but not between the two.
    struct Case {
        const char* leadIn;
        const char* loop;
        const char* leadOut;
        int loopClient;
        int expectedLength;
        std::vector<std::string> startStarts;
        std::vector<int> startStops;
        std::vector<std::string> stopStarts;
        std::vector<int> stopStops;
    };
    // With all three parts, starting stops channels 2 and 1, then reports rise on 1 and hum on 2;
    // stopping plays fall on 1. The returned length is the lead-in's, so a lone loop gives 0.
    // Client 5 leaves out the loop here but keeps the stops, while -1 and 0 both play it.
    const Case cases[] = {
        {"rise", "hum", "fall", -1, LENGTH_MS, {"rise@1/0", "hum@2/0"}, {2, 1}, {"fall@1/0"}, {1, 2}},
        {"", "hum", "", -1, 0, {"hum@2/0"}, {2}, {}, {2}},
        {"rise", "", "", -1, LENGTH_MS, {"rise@1/0"}, {}, {}, {1}},
        {"rise", "hum", "fall", 5, LENGTH_MS, {"rise@1/0"}, {2, 1}, {"fall@1/0"}, {1, 2}},
        {"rise", "hum", "fall", 0, LENGTH_MS, {"rise@1/0", "hum@2/0"}, {2, 1}, {"fall@1/0"}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.leadIn) + "/" + c.loop + "/" + c.leadOut + " client " +
                     std::to_string(c.loopClient));
        wqSoundLeadInController controller;
        controller.SetLeadIn(c.leadIn);
        controller.SetLoop(c.loop);
        controller.SetLeadOut(c.leadOut);
        controller.SetOwner(owner);
        controller.SetLoopClient(c.loopClient);
        RecordingEmitter* emitter = Recorder(owner);
        emitter->starts.clear();
        emitter->stops.clear();
        EXPECT_EQ(controller.StartSound(1, 2, true), c.expectedLength);
        EXPECT_TRUE(controller.IsPlaying());
        EXPECT_EQ(emitter->starts, c.startStarts);
        EXPECT_EQ(emitter->stops, c.startStops);
        // Cleared between the two calls, so the stop is judged by its own entries.
        emitter->starts.clear();
        emitter->stops.clear();
        controller.StopSound(1, 2, true);
        EXPECT_FALSE(controller.IsPlaying());
        EXPECT_EQ(emitter->starts, c.stopStarts);
        EXPECT_EQ(emitter->stops, c.stopStops);
    }
}

TEST_F(LeadIns, ALeadTakesTheTimeOfItsSound) {
    wqSoundLeadInController controller;
    controller.SetLeadIn("rise");
    controller.SetLeadOut("fall");
    controller.SetOwner(owner);
    controller.StartSound(1, 2, false);
    EXPECT_EQ(controller.GetStartTime(), gameLocal.time);
    EXPECT_EQ(controller.GetEndTime(), gameLocal.time + LENGTH_MS);
    // Moves time on, so the end time after the stop cannot be the one left from the start.
    Frame();
    controller.StopSound(1, 2, false);
    EXPECT_EQ(controller.GetEndTime(), gameLocal.time + LENGTH_MS);
}

TEST_F(LeadIns, WithoutAnOwnerNothingPlays) {
    wqSoundLeadInController controller;
    controller.SetLeadIn("rise");
    controller.SetLoop("hum");
    EXPECT_EQ(controller.StartSound(1, 2, false), 0);
    EXPECT_FALSE(controller.IsPlaying());
    controller.SetOwner(owner);
    // The removal is an event and takes effect in the next frame. The controller still names the
    // removed owner, and must play nothing rather than reach for it.
    owner->PostEventMS(&EV_Remove, 0);
    Frame();
    EXPECT_EQ(controller.StartSound(1, 2, false), 0);
}

TEST_F(LeadIns, AClientFollowsTheServersSwitchThroughSnapshots) {
    wqSoundLeadInController server;
    server.SetOwner(owner);
    // Gets its sounds but no owner and no channels. The starts recorded below on the owner's
    // emitter, on channels 3 and 4, show that the snapshot brings both.
    wqSoundLeadInController client;
    client.SetLeadIn("rise");
    client.SetLoop("hum");
    client.SetLeadOut("fall");
    RecordingEmitter* emitter = Recorder(owner);
    // The second false repeats the state the client already has.
    for (bool on : {true, false, false}) {
        if (on) {
            server.StartSound(3, 4, false);
        } else {
            server.StopSound(3, 4, false);
        }
        SnapshotBuffer buffer;
        server.WriteToSnapshot(buffer.Writing());
        // Cleared in each pass after the server has acted, so the check after the loop sees only
        // what the client did with the repeated state.
        emitter->starts.clear();
        client.ReadFromSnapshot(buffer.Reading());
        EXPECT_EQ(client.IsPlaying(), on);
        if (on) {
            EXPECT_EQ(emitter->starts, (std::vector<std::string>{"rise@3/0", "hum@4/0"}));
        }
    }
    EXPECT_TRUE(emitter->starts.empty()) << "an unchanged switch plays nothing again";
}

TEST_F(LeadIns, ASavedControllerKeepsItsSoundsTimesAndOwner) {
    wqSoundLeadInController controller;
    controller.SetLeadIn("rise");
    controller.SetLoop("hum");
    controller.SetOwner(owner);
    controller.StartSound(1, 2, false);
    zkFile_Memory file("controller");
    {
        // The inner scope ends the save object before its bytes are read back.
        zkSaveGame savefile(&file);
        controller.Save(&savefile);
    }
    zkFile_Memory reading("controller", file.GetDataPtr(), file.Length());
    zkRestoreGame restorefile(&reading);
    wqSoundLeadInController restored;
    // No setter is called on this controller, so the sounds and owner used by the start below can
    // come only from the save.
    restored.Restore(&restorefile);
    EXPECT_EQ(restored.GetStartTime(), controller.GetStartTime());
    EXPECT_EQ(restored.GetEndTime(), controller.GetEndTime());
    RecordingEmitter* emitter = Recorder(owner);
    emitter->starts.clear();
    EXPECT_EQ(restored.StartSound(1, 2, false), LENGTH_MS);
    EXPECT_EQ(emitter->starts, (std::vector<std::string>{"rise@1/0", "hum@2/0"}));
}

}  // namespace
