// The demo stream of a sound world: a sequence recorded from one world and
// replayed into another leaves the same emitters, channels and listener;
// listener placements are recorded even while the listener is locked;
// parsed shaders are recorded; unknown commands are ignored and cut or
// hostile records end cleanly.

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "framework/decl/DeclManagerLocal.h"
#include "framework/files/DemoFile.h"
#include "sound/SoundWorldLocal.h"
#include "tests/sound/SoundFixture.h"

namespace {

constexpr uint32_t RATE = 44100;
constexpr const char* DEMO = "demos/sound.demo";
// Stands where the next record's token would be, so Replay stops at it.
constexpr int END_OF_FRAME = 0;

// Keeps two worlds on one sound system and one demo file between them. A test calls Record, acts
// on the recorder, then calls Rewind and Replay to carry the commands to the player; tests of
// damaged records use HandWritten and feed the player directly.
class SoundDemo : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        // The demo opens its file through the global file system: the in-memory one here.
        savedFileSystem = fileSystem;
        // TearDown puts the saved pointer back, after the demo is closed and the declarations are
        // shut down.
        fileSystem = &TestHost().fileSystem;
        AddWav("sound/one.wav", 1000);
        AddWav("sound/three.wav", 3000);
        AddFile("sound/test.sndshd",
                "sound loopStill { looping noRandomStart sound/three }\n"
                "sound oneShot { sound/one }\n"
                "sound parsedLate { sound/one }\n"
                "sound speech { subtitle 0 \"hello\" sound/three }\n");
        declManagerLocal.Init();
        recorder = static_cast<zkSoundWorldLocal*>(system.AllocSoundWorld(nullptr));
        player = static_cast<zkSoundWorldLocal*>(system.AllocSoundWorld(nullptr));
        // The call takes a step, not a time, so the current time is subtracted. The clocks end up
        // at 40000 and 900000, far enough apart that a start time copied without conversion cannot
        // pass for a right one.
        recorder->AdvanceTimeAndFadeIn(40000 - recorder->GetSoundTime());
        player->AdvanceTimeAndFadeIn(900000 - player->GetSoundTime());
    }
    void TearDown() override {
        demo.Close();
        // The system must let go of the playing world before the worlds are freed, or it would
        // keep a pointer to a dead one.
        system.SetPlayingSoundWorld(nullptr);
        system.FreeSoundWorld(recorder);
        system.FreeSoundWorld(player);
        declManagerLocal.Shutdown();
        fileSystem = savedFileSystem;
        SoundTest::TearDown();
    }
    void AddWav(const std::string& path, int lengthMs) {
        // At 44100 Hz, 3000 ms gives 132300 samples. The product is formed in 32 bits before the
        // division, so lengths above about 97 seconds would wrap.
        AddFile(path, PcmWav(std::vector<int16_t>(RATE * static_cast<uint32_t>(lengthMs) / 1000, 100), 1, RATE));
    }
    // The first lookup of a name can parse the shader, and that in itself is recorded when the
    // recorder is the playing world.
    const zkSoundShader* Shader(const char* name) { return declManagerLocal.FindSoundShader(name, true); }
    // Emitters made in an empty world are numbered from 1. NumEmitters counts slot 0 too, so a
    // world without emitters reports 1.
    static zkSoundEmitterLocal* Emitter(zkSoundWorldLocal* world, int index) {
        return static_cast<zkSoundEmitterLocal*>(world->EmitterForIndex(index));
    }
    static soundParms_t Parms(float volume, int soundClass) {
        soundParms_t parms = ZeroSoundParms();
        parms.minDistance = 10.0f;
        parms.maxDistance = 200.0f;
        parms.volume = volume;
        parms.soundClass = soundClass;
        parms.frequencyShift = 1.0f;
        parms.dryLevel = 1.0f;
        return parms;
    }
    // A failed assertion here leaves only this helper, not the test that called it.
    // StartWritingDemo writes the state record first, so whatever exists before this call is part
    // of the demo.
    void Record() {
        ASSERT_TRUE(demo.OpenForWriting(DEMO));
        recorder->StartWritingDemo(&demo);
    }
    // Ends the frame, closes the demo and opens it for reading.
    void Rewind() {
        recorder->StopWritingDemo();
        // Writing has stopped by now, so no later command of the recorder can land behind this
        // mark or in the file once it is open for reading.
        demo.WriteInt(END_OF_FRAME);
        demo.Close();
        ASSERT_TRUE(demo.OpenForReading(DEMO));
    }
    // The session's loop: every sound record goes to the player until the frame ends.
    void Replay() {
        int token = END_OF_FRAME;
        // ReadInt returns the number of bytes read; anything but 4 means the file has ended, which
        // stops the loop as well.
        while (demo.ReadInt(token) == 4 && token != END_OF_FRAME) {
            // Also catches a command that reads too much or too little, since the next int would
            // then hardly be a sound token.
            ASSERT_EQ(token, zkSoundWorldLocal::DEMO_SOUND_TOKEN);
            player->ProcessDemoCommand(&demo);
        }
    }
    // A demo holding exactly what the writer puts in it, opened for reading.
    void HandWritten(const std::function<void(zkDemoFile&)>& writer) {
        ASSERT_TRUE(demo.OpenForWriting(DEMO));
        // Writers begin with the command number and no sound token, because ProcessDemoCommand
        // expects the token to have been read already.
        writer(demo);
        demo.Close();
        ASSERT_TRUE(demo.OpenForReading(DEMO));
    }

    zkFileSystem* savedFileSystem = nullptr;
    zkDemoFile demo;
    zkSoundWorldLocal* recorder = nullptr;
    zkSoundWorldLocal* player = nullptr;
};

// Compares the nine values that a demo record carries. The subtitle index is not among them and
// has a test of its own.
void ExpectSameParms(const soundParms_t& a, const soundParms_t& b) {
    EXPECT_FLOAT_EQ(a.minDistance, b.minDistance);
    EXPECT_FLOAT_EQ(a.maxDistance, b.maxDistance);
    EXPECT_FLOAT_EQ(a.volume, b.volume);
    EXPECT_FLOAT_EQ(a.shakes, b.shakes);
    EXPECT_EQ(a.soundShaderFlags, b.soundShaderFlags);
    EXPECT_EQ(a.soundClass, b.soundClass);
    EXPECT_FLOAT_EQ(a.frequencyShift, b.frequencyShift);
    EXPECT_FLOAT_EQ(a.wetLevel, b.wetLevel);
    EXPECT_FLOAT_EQ(a.dryLevel, b.dryLevel);
}

// Channels are compared on each world's own clock: the two clocks differ.
void ExpectSameWorlds(zkSoundWorldLocal* recorded, zkSoundWorldLocal* replayed) {
    // With the clocks from SetUp this is 860000: a channel started at 40000 in the recorder must
    // start at 900000 in the player.
    const int shift = replayed->GetSoundTime() - recorded->GetSoundTime();
    // The loop below uses the same indices in both worlds, so a different count has to end the
    // comparison here.
    ASSERT_EQ(replayed->NumEmitters(), recorded->NumEmitters());
    for (int i = 1; i < recorded->NumEmitters(); i++) {
        SCOPED_TRACE(i);
        const zkSoundEmitterLocal* a = static_cast<zkSoundEmitterLocal*>(recorded->EmitterForIndex(i));
        const zkSoundEmitterLocal* b = static_cast<zkSoundEmitterLocal*>(replayed->EmitterForIndex(i));
        EXPECT_EQ(b->IsFreed(), a->IsFreed());
        EXPECT_EQ(b->ListenerId(), a->ListenerId());
        EXPECT_FLOAT_EQ(b->Origin().x, a->Origin().x);
        EXPECT_FLOAT_EQ(b->Origin().y, a->Origin().y);
        ExpectSameParms(b->Parms(), a->Parms());
        ASSERT_EQ(b->NumChannels(), a->NumChannels());
        for (int c = 0; c < a->NumChannels(); c++) {
            const zkEmitterChannel* ca = a->Channel(c);
            const zkEmitterChannel* cb = b->Channel(c);
            EXPECT_EQ(cb->channelNumber, ca->channelNumber);
            EXPECT_EQ(cb->shader, ca->shader);
            EXPECT_EQ(cb->leadin, ca->leadin);
            EXPECT_EQ(cb->loop, ca->loop);
            EXPECT_EQ(cb->startTime, ca->startTime + shift);
            // End times are compared only as stopped or not, which does not depend on either
            // clock.
            EXPECT_EQ(cb->endTime <= CHANNEL_END_STOPPED, ca->endTime <= CHANNEL_END_STOPPED);
            ExpectSameParms(cb->parms, ca->parms);
            EXPECT_FLOAT_EQ(cb->fade.endLevel, ca->fade.endLevel);
        }
    }
    EXPECT_EQ(replayed->ListenerId(), recorded->ListenerId());
    EXPECT_FLOAT_EQ(replayed->ListenerOrigin().z, recorded->ListenerOrigin().z);
    EXPECT_FLOAT_EQ(replayed->ListenerAxis()[0].y, recorded->ListenerAxis()[0].y);
}

TEST_F(SoundDemo, ARecordedSequenceReplaysIntoASecondWorld) {
    // State before recording reaches the player through the state record.
    zkSoundEmitterLocal* early = static_cast<zkSoundEmitterLocal*>(recorder->AllocSoundEmitter());
    const soundParms_t earlyParms = Parms(0.5f, 1);
    early->UpdateEmitter(zkVec3(1.0f, 2.0f, 3.0f), 7, &earlyParms);
    early->StartSound(Shader("loopStill"), 1, 0.0f, 0, true);
    // The recorder is paused from here on, yet the replay is expected to leave the player running.
    recorder->Pause();
    Record();

    zkSoundEmitterLocal* later = static_cast<zkSoundEmitterLocal*>(recorder->AllocSoundEmitter());
    zkSoundEmitterLocal* freed = static_cast<zkSoundEmitterLocal*>(recorder->AllocSoundEmitter());
    const soundParms_t laterParms = Parms(0.25f, 2);
    later->UpdateEmitter(zkVec3(-4.0f, 5.0f, 0.0f), 11, &laterParms);
    later->StartSound(Shader("oneShot"), 3, 0.0f, SSF_GLOBAL, true);
    later->StartSound(Shader("loopStill"), 4, 0.0f, 0, true);
    const soundParms_t louder = Parms(0.75f, 3);
    early->ModifySound(1, &louder);
    // The target is absolute but the channel keeps it relative to its own volume: a channel at -12
    // dB would store -8. The check after the replay subtracts VolumeDb() for that reason.
    later->FadeSound(4, -20.0f, 2.0f);
    later->StopSound(3);
    freed->Free(true);
    // A quarter turn about z. The first row has y = 1, where an axis left at identity would have
    // 0, so the comparison of that one number can tell them apart.
    const zkMat3 axis(zkVec3(0.0f, 1.0f, 0.0f), zkVec3(-1.0f, 0.0f, 0.0f), zkVec3(0.0f, 0.0f, 1.0f));
    recorder->PlaceListener(zkVec3(0.0f, 0.0f, 64.0f), axis, 7);
    Rewind();
    // Made after recording stopped: not in the demo.
    const soundParms_t quieter = Parms(0.125f, 3);
    early->ModifySound(1, &quieter);
    // The state record unpauses the player.
    player->Pause();

    Replay();

    EXPECT_FALSE(player->IsPaused());
    // Slot 0 and three emitters: early is 1, later is 2 and freed is 3. A freed emitter keeps its
    // slot, so the indices in later records still match.
    ASSERT_EQ(player->NumEmitters(), 4);
    EXPECT_TRUE(Emitter(player, 3)->IsFreed());
    const zkSoundEmitterLocal* replayedLater = Emitter(player, 2);
    // The stopped channel is still in the list, so sound channels 3 and 4 are found at positions 0
    // and 1.
    ASSERT_EQ(replayedLater->NumChannels(), 2);
    EXPECT_EQ(replayedLater->Channel(0)->endTime, CHANNEL_END_STOPPED);
    EXPECT_NE(replayedLater->Channel(1)->endTime, CHANNEL_END_STOPPED);
    EXPECT_FLOAT_EQ(replayedLater->Channel(1)->fade.endLevel, -20.0f - replayedLater->Channel(1)->VolumeDb());
    EXPECT_FLOAT_EQ(Emitter(player, 1)->Channel(0)->parms.volume, 0.75f);
    // Undo the change made after recording; then both worlds agree everywhere.
    early->ModifySound(1, &louder);
    ExpectSameWorlds(recorder, player);
}

TEST_F(SoundDemo, ReplayedSoundsKeepTheirShadersSubtitles) {
    Record();
    zkSoundEmitterLocal* speaker = static_cast<zkSoundEmitterLocal*>(recorder->AllocSoundEmitter());
    const soundParms_t parms = Parms(1.0f, 0);
    speaker->UpdateEmitter(zkVec3(0.0f, 0.0f, 0.0f), 0, &parms);
    speaker->StartSound(Shader("speech"), 1, 0.0f, 0, true);
    // These parms name no subtitle of their own. The channel must keep the shader's index through
    // the change, in the recorder and again in the replay.
    speaker->ModifySound(1, &parms);
    Rewind();
    const int table = Shader("speech")->GetParms()->subtitleIndex;
    ASSERT_GE(table, 0);
    ASSERT_EQ(speaker->Channel(0)->parms.subtitleIndex, table);

    Replay();
    const zkEmitterChannel* replayed = Emitter(player, 1)->Channel(0);
    EXPECT_EQ(replayed->parms.subtitleIndex, table);
    // The player has to be the playing world before its channel's subtitles are asked for.
    system.SetPlayingSoundWorld(player);
    EXPECT_TRUE(system.AddSubtitlesForChannel(*replayed));
}

TEST_F(SoundDemo, ListenerPlacementsAreRecordedWhileTheListenerIsLocked) {
    Record();
    SetCVar("s_lockListener", "1");
    const zkMat3 axis(zkVec3(0.0f, 0.0f, 1.0f), zkVec3(0.0f, 1.0f, 0.0f), zkVec3(-1.0f, 0.0f, 0.0f));
    recorder->PlaceListener(zkVec3(5.0f, 6.0f, 7.0f), axis, 3);
    // Unlocked before the replay, so that the player takes up the placement the recorder only
    // wrote down.
    SetCVar("s_lockListener", "0");
    Rewind();

    // Still the id of a world whose listener was never placed: the lock held in the recorder
    // itself.
    EXPECT_EQ(recorder->ListenerId(), -1);
    Replay();
    EXPECT_EQ(player->ListenerId(), 3);
    EXPECT_FLOAT_EQ(player->ListenerOrigin().y, 6.0f);
    EXPECT_FLOAT_EQ(player->ListenerAxis()[0].z, 1.0f);
}

TEST_F(SoundDemo, ParsingAShaderRecordsItForThePlayingWorldOnly) {
    // Shader parsing is recorded by the playing world, so this must be set before the lookup
    // below.
    system.SetPlayingSoundWorld(recorder);
    Record();
    ASSERT_NE(Shader("parsedLate"), nullptr);
    Rewind();

    std::vector<int> commands;
    std::vector<std::string> cached;
    int token = END_OF_FRAME;
    // The stream is read by hand to see the command numbers. Each branch must consume the whole
    // body of its record, or the next read would start in the middle of it.
    while (demo.ReadInt(token) == 4 && token != END_OF_FRAME) {
        int command = -1;
        ASSERT_EQ(demo.ReadInt(command), 4);
        commands.push_back(command);
        if (command == zkSoundWorldLocal::SCMD_STATE) {
            player->ReadFromSaveGame(&demo);
        } else if (command == zkSoundWorldLocal::SCMD_CACHE_SOUNDS) {
            int count = 0;
            demo.ReadInt(count);
            ASSERT_EQ(count, 1);
            cached.push_back(demo.ReadHashString());
        }
    }
    EXPECT_EQ(commands, (std::vector<int>{zkSoundWorldLocal::SCMD_STATE, zkSoundWorldLocal::SCMD_CACHE_SOUNDS}));
    // The name is stored in lower case, though the lookup used parsedLate.
    EXPECT_EQ(cached, std::vector<std::string>{"parsedlate"});
}

TEST_F(SoundDemo, NothingIsRecordedOutsideRecording) {
    Record();
    recorder->StopWritingDemo();
    recorder->AllocSoundEmitter()->StartSound(Shader("oneShot"), 1, 0.0f, 0, true);
    recorder->PlaceListener(zkVec3(1.0f, 1.0f, 1.0f), recorder->ListenerAxis(), 5);
    // The mark is written here and not through Rewind, since writing was stopped before the sounds
    // were made.
    demo.WriteInt(END_OF_FRAME);
    demo.Close();
    ASSERT_TRUE(demo.OpenForReading(DEMO));

    Replay();
    // Only the state record was written, and it describes a world with slot 0 alone.
    EXPECT_EQ(player->NumEmitters(), 1);
    EXPECT_EQ(player->ListenerId(), -1);
}

struct badRecord_t {
    const char* name;
    std::function<void(zkDemoFile&)> write;
    const char* warning;  // null: nothing is said
    bool throws;          // a recoverable error
};

TEST_F(SoundDemo, UnknownCommandsAndCutRecordsEndCleanly) {
    // Records that end early in plain numbers give a warning, while a cut shader name and an index
    // without an emitter raise an error. The index 1 << 30 must be turned down before any room is
    // made for it.
    const std::vector<badRecord_t> cases = {
        {"unknown command", [](zkDemoFile& d) { d.WriteInt(10); d.WriteInt(1); }, nullptr, false},
        {"negative command", [](zkDemoFile& d) { d.WriteInt(-1); }, nullptr, false},
        {"no command", [](zkDemoFile&) {}, nullptr, false},
        {"cut state", [](zkDemoFile& d) { d.WriteInt(0); d.WriteInt(5); }, "saved state ends early", false},
        {"cut listener", [](zkDemoFile& d) { d.WriteInt(1); d.WriteFloat(1.0f); }, "demo record 1 ends early",
         false},
        {"cut update", [](zkDemoFile& d) { d.WriteInt(4); d.WriteInt(1); d.WriteFloat(2.0f); },
         "demo record 4 ends early", false},
        {"cut fade", [](zkDemoFile& d) { d.WriteInt(8); d.WriteInt(1); d.WriteInt(0); },
         "demo record 8 ends early", false},
        {"hostile emitter count", [](zkDemoFile& d) { d.WriteInt(2); d.WriteInt(1 << 30); },
         "demo emitter index", false},
        {"cut shader name", [](zkDemoFile& d) { d.WriteInt(5); d.WriteInt(1); }, nullptr, true},
        {"emitter past the end", [](zkDemoFile& d) { d.WriteInt(7); d.WriteInt(9); d.WriteInt(0); }, nullptr,
         true},
    };
    for (const badRecord_t& bad : cases) {
        SCOPED_TRACE(bad.name);
        // This becomes emitter 1, the one most of the cut records address, so a record applied
        // halfway would show in it. Emitter 9 does not exist.
        zkSoundEmitterLocal* emitter = static_cast<zkSoundEmitterLocal*>(player->AllocSoundEmitter());
        const int emittersBefore = player->NumEmitters();
        // Warnings pile up over the cases, so the silent ones compare the count before and after.
        const int warningsBefore = static_cast<int>(TestHost().common.warnings.size());
        HandWritten(bad.write);
        if (bad.throws) {
            EXPECT_THROW(player->ProcessDemoCommand(&demo), zkException);
        } else {
            EXPECT_NO_THROW(player->ProcessDemoCommand(&demo));
        }
        demo.Close();
        EXPECT_EQ(player->NumEmitters(), emittersBefore);
        EXPECT_EQ(emitter->ListenerId(), 0);
        EXPECT_EQ(emitter->NumChannels(), 0);
        if (bad.warning != nullptr) {
            EXPECT_TRUE(Warned(bad.warning));
        } else {
            EXPECT_EQ(static_cast<int>(TestHost().common.warnings.size()), warningsBefore);
        }
        // Empties the world so that the next case's emitter gets index 1 again.
        player->ClearAllSoundEmitters();
    }
}

TEST_F(SoundDemo, NumbersThatAreNotFiniteFailThePlayback) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Writes the nine values in the order of ExpectSameParms: four floats ending with shakes, the
    // flags and the class, then frequency shift, wet and dry level. Each record is complete, so
    // the one number that is not finite is all that can fail it.
    const auto writeParms = [](zkDemoFile& d, float volume) {
        for (const float value : {10.0f, 200.0f, volume, 0.0f}) {
            d.WriteFloat(value);
        }
        d.WriteInt(0);
        d.WriteInt(0);
        for (const float value : {1.0f, 0.0f, 1.0f}) {
            d.WriteFloat(value);
        }
    };
    const std::vector<std::pair<const char*, std::function<void(zkDemoFile&)>>> cases = {
        {"listener origin",
         [&](zkDemoFile& d) {
             d.WriteInt(zkSoundWorldLocal::SCMD_PLACE_LISTENER);
             d.WriteVec3(zkVec3(nan, 0.0f, 0.0f));
             d.WriteMat3(zkMat3(zkVec3(1, 0, 0), zkVec3(0, 1, 0), zkVec3(0, 0, 1)));
             d.WriteInt(4);
         }},
        {"emitter volume",
         [&](zkDemoFile& d) {
             d.WriteInt(zkSoundWorldLocal::SCMD_UPDATE);
             d.WriteInt(1);
             d.WriteVec3(zkVec3(0.0f, 0.0f, 0.0f));
             d.WriteInt(4);
             writeParms(d, inf);
         }},
        {"diversity",
         [&](zkDemoFile& d) {
             d.WriteInt(zkSoundWorldLocal::SCMD_START);
             d.WriteInt(1);
             d.WriteHashString("oneShot");
             d.WriteInt(1);
             d.WriteFloat(nan);
             d.WriteInt(0);
         }},
        {"modified volume",
         [&](zkDemoFile& d) {
             d.WriteInt(zkSoundWorldLocal::SCMD_MODIFY);
             d.WriteInt(1);
             d.WriteInt(0);
             writeParms(d, nan);
         }},
        {"fade level",
         [&](zkDemoFile& d) {
             d.WriteInt(zkSoundWorldLocal::SCMD_FADE);
             d.WriteInt(1);
             d.WriteInt(0);
             d.WriteFloat(-inf);
             d.WriteFloat(1.0f);
         }},
    };
    for (const auto& [name, write] : cases) {
        SCOPED_TRACE(name);
        zkSoundEmitterLocal* emitter = static_cast<zkSoundEmitterLocal*>(player->AllocSoundEmitter());
        // A sound already playing when the record arrives: its volume, fade and channel count must
        // come through the failure unchanged.
        emitter->StartSound(Shader("loopStill"), 1, 0.0f, 0, true);
        HandWritten(write);
        // Cleared after the demo is written and before it is read, so the output checked below
        // belongs to this record alone.
        TestHost().common.Clear();
        EXPECT_THROW(player->ProcessDemoCommand(&demo), zkException);
        demo.Close();
        EXPECT_NE(Output().find("a stored number is not finite"), std::string::npos) << Output();
        EXPECT_EQ(player->ListenerId(), -1);
        EXPECT_EQ(emitter->ListenerId(), 0);
        ASSERT_EQ(emitter->NumChannels(), 1);
        EXPECT_FLOAT_EQ(emitter->Channel(0)->parms.volume, 1.0f);
        EXPECT_FLOAT_EQ(emitter->Channel(0)->fade.endLevel, 0.0f);
        // The world plays on, at full level once faded in.
        SetCVar("s_unpauseFadeInTime", "0");
        // With no fade-in time a step of 0 is enough to finish the fade, and the clock does not
        // move.
        player->AdvanceTimeAndFadeIn(0);
        system.SetPlayingSoundWorld(player);
        player->RunMixPass();
        // 0 dB is full level. NaN compares equal to nothing, so a bad number that reached the mix
        // would fail here.
        EXPECT_FLOAT_EQ(emitter->Channel(0)->level, 0.0f);
        // The player must not be the playing world while the next case writes and replays its
        // record.
        system.SetPlayingSoundWorld(nullptr);
        player->ClearAllSoundEmitters();
    }
}

}  // namespace
