// The save-game stream of a sound world: sounds continue where they were on
// any clock, stopped and finished channels stay stopped, sample codes
// round-trip, and hostile or cut streams are refused without harm.

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "baselib/core/Exception.h"
#include "baselib/file/File_Memory.h"
#include "framework/decl/DeclManagerLocal.h"
#include "sound/OpenAL/AL_SoundSample.h"
#include "sound/SoundWorldLocal.h"
#include "tests/sound/SoundFixture.h"

namespace {

// Sounds are started in one world, its state is written to a byte string, and the string is read
// into a second world whose clock stands elsewhere. The tests then look at the emitters, channels
// and fades of the second world, with times taken relative to its own clock. Some tests overwrite
// or cut the bytes between saving and loading. Their offsets add up the field sizes in stream
// order, so a change to the stream's layout has to be followed in those sums.
constexpr uint32_t RATE = 44100;

class SoundSaveGame : public SoundTest {
protected:
    // The files are added before the decl manager starts, and the manager starts before the worlds
    // that play its shaders. Each clock is advanced by what it lacks, to 50000 and 777777, so a
    // time loaded without shifting would be off by 727777 ms.
    void SetUp() override {
        SoundTest::SetUp();
        AddWav("sound/one.wav", 1000);
        AddWav("sound/three.wav", 3000);
        AddFile("sound/test.sndshd",
                "sound loopStill { looping noRandomStart sound/three }\n"
                "sound oneShot { sound/one }\n"
                "sound bleeped { bleep 0 0.5 0.25 sound/three }\n"
                "sound withLeadin { looping leadin sound/one sound/three }\n");
        declManagerLocal.Init();
        world = static_cast<zkSoundWorldLocal*>(system.AllocSoundWorld(nullptr));
        other = static_cast<zkSoundWorldLocal*>(system.AllocSoundWorld(nullptr));
        world->AdvanceTimeAndFadeIn(50000 - world->GetSoundTime());
        other->AdvanceTimeAndFadeIn(777777 - other->GetSoundTime());
    }
    // Channels point at shaders, so the worlds are freed before the decl manager shuts down.
    void TearDown() override {
        system.FreeSoundWorld(world);
        system.FreeSoundWorld(other);
        declManagerLocal.Shutdown();
        SoundTest::TearDown();
    }
    void AddWav(const std::string& path, int lengthMs) {
        // Multiplying before dividing keeps the count exact: 3000 ms gives 132300 samples. The
        // product is a 32-bit unsigned number, which holds lengths up to 97391 ms.
        AddFile(path, PcmWav(std::vector<int16_t>(RATE * static_cast<uint32_t>(lengthMs) / 1000, 100), 1, RATE));
    }
    const zkSoundShader* Shader(const char* name) { return declManagerLocal.FindSoundShader(name, true); }
    // A world has an emitter at index 0 from the start, so the first one a test allocates is found
    // at index 1.
    zkSoundEmitterLocal* Emitter(zkSoundWorldLocal* in, int index) {
        return static_cast<zkSoundEmitterLocal*>(in->EmitterForIndex(index));
    }
    // The saved bytes of the world.
    std::string Save() {
        zkFile_Memory file("save");
        world->WriteToSaveGame(&file);
        // The length is passed along because the stream is binary and may hold zero bytes, which
        // would end a plain C string.
        return std::string(file.GetDataPtr(), static_cast<size_t>(file.Length()));
    }
    void Load(zkSoundWorldLocal* into, const std::string& bytes) {
        zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
        into->ReadFromSaveGame(&file);
    }

    zkSoundWorldLocal* world = nullptr;
    zkSoundWorldLocal* other = nullptr;
};

TEST_F(SoundSaveGame, ALoopingSoundResumesWhereItWas) {
    zkSoundEmitterLocal* emitter = static_cast<zkSoundEmitterLocal*>(world->AllocSoundEmitter());
    soundParms_t parms = ZeroSoundParms();
    parms.volume = 0.5f;
    emitter->UpdateEmitter(zkVec3(1.0f, 2.0f, 3.0f), 9, &parms);
    emitter->StartSound(Shader("loopStill"), 4, 0.0f, 0, true);
    // The looped sample lasts 3000 ms, so the save falls 345 ms into the fifth pass. The fade
    // starts after this advance, so at the save it has run for 0 ms while the sound is 12345 ms
    // old.
    world->AdvanceTimeAndFadeIn(12345);
    world->FadeSoundClasses(SC_VOICE, -30.0f, 2.0f);
    Load(other, Save());

    ASSERT_EQ(other->NumEmitters(), 2);
    const zkSoundEmitterLocal* restored = Emitter(other, 1);
    EXPECT_EQ(restored->ListenerId(), 9);
    EXPECT_FLOAT_EQ(restored->Origin().z, 3.0f);
    EXPECT_FLOAT_EQ(restored->Parms().volume, 0.5f);
    EXPECT_EQ(restored->Parms().subtitleIndex, -1);
    ASSERT_EQ(restored->NumChannels(), 1);
    const zkEmitterChannel* channel = restored->Channel(0);
    EXPECT_EQ(other->GetSoundTime() - channel->startTime, 12345);
    EXPECT_EQ(channel->endTime, CHANNEL_END_NONE);
    EXPECT_EQ(channel->channelNumber, 4);
    EXPECT_TRUE(channel->allow);
    EXPECT_EQ(channel->shader, Shader("loopStill"));
    // The shader has one entry and no lead-in, so the same sample serves as first and as looped
    // sample. Comparing pointers shows that the load found the shader's own sample again.
    EXPECT_EQ(channel->leadin, Shader("loopStill")->Entry(0));
    EXPECT_EQ(channel->loop, channel->leadin);
    // A voice belongs to playback and not to the saved state, so a restored channel starts without
    // one.
    EXPECT_EQ(channel->voice, nullptr);
    // The class fade keeps its place on the new clock: half way down in one second.
    EXPECT_FLOAT_EQ(other->ClassFade(SC_VOICE).LevelAt(other->GetSoundTime() + 1000), -15.0f);
}

TEST_F(SoundSaveGame, StoppedAndFinishedChannelsStayStopped) {
    zkSoundEmitterLocal* emitter = static_cast<zkSoundEmitterLocal*>(world->AllocSoundEmitter());
    emitter->StartSound(Shader("oneShot"), 1, 0.0f, 0, true);
    emitter->StartSound(Shader("loopStill"), 2, 0.0f, 0, true);
    // The argument is the channel number given to StartSound, not the position: number 2 is the
    // channel at position 1.
    emitter->StopSound(2);
    world->AdvanceTimeAndFadeIn(500);
    emitter->StartSound(Shader("oneShot"), 3, 0.0f, 0, true);
    // The clock is now 1500 ms past the first start. Channel 0 ran out by itself, as a 1000 ms
    // sample lives 1100 ms, and it must come back just as stopped as channel 1, which was stopped
    // by call.
    world->AdvanceTimeAndFadeIn(1000);
    Load(other, Save());
    const zkSoundEmitterLocal* restored = Emitter(other, 1);
    // Ended channels are still written, so the positions of the later ones do not move.
    ASSERT_EQ(restored->NumChannels(), 3);
    EXPECT_EQ(restored->Channel(0)->endTime, CHANNEL_END_STOPPED);
    EXPECT_EQ(restored->Channel(1)->endTime, CHANNEL_END_STOPPED);
    // Started 1000 ms before the save, it lives 1100 ms: 100 left.
    EXPECT_EQ(restored->Channel(2)->endTime, other->GetSoundTime() + 100);
}

TEST_F(SoundSaveGame, LeadinsRoundTripAndBleepsAreNotStored) {
    zkSoundEmitterLocal* emitter = static_cast<zkSoundEmitterLocal*>(world->AllocSoundEmitter());
    emitter->StartSound(Shader("withLeadin"), 0, 0.0f, 0, true);
    // Both sounds use channel number 0 and still get a channel each; the second does not replace
    // the first.
    emitter->StartSound(Shader("bleeped"), 0, 0.0f, 0, true);
    // Without this check the test would also pass if the bleep had never opened a window, since
    // the window is expected to be gone after the load.
    ASSERT_TRUE(emitter->Channel(1)->fade.window);
    Load(other, Save());
    const zkSoundEmitterLocal* restored = Emitter(other, 1);
    ASSERT_EQ(restored->NumChannels(), 2);
    EXPECT_EQ(restored->Channel(0)->leadin, Shader("withLeadin")->Leadin(0));
    EXPECT_EQ(restored->Channel(0)->loop, Shader("withLeadin")->Entry(0));
    EXPECT_FLOAT_EQ(restored->Channel(1)->parms.bleepDuration, 0.0f);
    EXPECT_FALSE(restored->Channel(1)->fade.window);
}

TEST_F(SoundSaveGame, FreedEmittersAndIndexesSurvive) {
    world->AllocSoundEmitter();
    zkSoundEmitterLocal* second = static_cast<zkSoundEmitterLocal*>(world->AllocSoundEmitter());
    second->StartSound(Shader("oneShot"), 0, 0.0f, 0, true);
    // Freeing with false lets the running sound play on: the emitter is marked freed but keeps its
    // place and its channel, and the save has to carry both facts.
    second->Free(false);
    Load(other, Save());
    // Three are the world's own emitter at index 0 and the two allocated here.
    ASSERT_EQ(other->NumEmitters(), 3);
    EXPECT_TRUE(Emitter(other, 2)->IsFreed());
    EXPECT_EQ(Emitter(other, 2)->NumChannels(), 1);
    EXPECT_EQ(Emitter(other, 2)->Index(), 2);
}

TEST_F(SoundSaveGame, HostileCountsAreRefused) {
    zkSoundEmitterLocal* emitter = static_cast<zkSoundEmitterLocal*>(world->AllocSoundEmitter());
    emitter->StartSound(Shader("oneShot"), 0, 0.0f, 0, true);
    const std::string saved = Save();
    // The emitter count sits after the clock, 6 fades, pitch, flag, axis, origin, id, area and shake.
    const size_t countAt = 4 + 6 * 16 + 4 + 1 + 36 + 12 + 4 + 4 + 4;
    // The channel count follows the emitter's flag, origin, id and nine parameters.
    const size_t channelsAt = countAt + 4 + 1 + 12 + 4 + 9 * 4;
    const struct {
        size_t offset;
        int value;
        const char* error;
    } cases[] = {
        {countAt, 100000, "emitter count 100000 outside 1..4096"},
        {countAt, 0, "emitter count 0 outside"},
        {channelsAt, 17, "channel count 17 outside 0..16"},
        {channelsAt, -1, "channel count -1 outside"},
    };
    for (const auto& c : cases) {
        std::string bytes = saved;
        // Offsets such as 165 are not aligned for an int, so the value is copied in bytewise. This
        // relies on the stream using the byte order of the host.
        std::memcpy(&bytes[c.offset], &c.value, sizeof(c.value));
        TestHost().common.Clear();
        EXPECT_THROW(Load(other, bytes), zkException) << c.error;
        EXPECT_NE(TestHost().common.Output().find(c.error), std::string::npos) << TestHost().common.Output();
        // A refused count must not leave emitters behind: the world holds at most its own and the
        // one from the save. The same world also takes the next case, so a refusal must leave it
        // loadable.
        EXPECT_LE(other->NumEmitters(), 2);
    }
}

TEST_F(SoundSaveGame, NumbersThatAreNotFiniteFailTheLoad) {
    zkSoundEmitterLocal* emitter = static_cast<zkSoundEmitterLocal*>(world->AllocSoundEmitter());
    emitter->StartSound(Shader("loopStill"), 2, 0.0f, 0, true);
    const std::string saved = Save();
    // After the clock and the master fade's times come its levels; the class fades, then the pitch.
    const size_t masterEndLevelAt = 4 + 12;
    const size_t pitchAt = 4 + 6 * 16;
    const size_t listenerOriginAt = pitchAt + 4 + 1 + 36;
    const size_t emitterAt = listenerOriginAt + 12 + 4 + 4 + 4 + 4;
    // Volume is the third of the nine parameters, hence the 8 bytes after the emitter's flag,
    // origin and id.
    const size_t emitterVolumeAt = emitterAt + 1 + 12 + 4 + 8;
    const size_t channelAt = emitterAt + 1 + 12 + 4 + 9 * 4 + 4;
    const size_t channelVolumeAt = channelAt + 12 + 1 + 8;
    // A channel record starts with three ints and a flag, followed by the nine parameters and the
    // fade. Skipping the fade's two times reaches its start level, at 283.
    const size_t channelFadeLevelAt = channelAt + 12 + 1 + 9 * 4 + 8;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* field;
        size_t offset;
        float value;
    } cases[] = {
        {"master fade level", masterEndLevelAt, nan}, {"pitch scale", pitchAt, inf},
        {"listener origin", listenerOriginAt, -inf},  {"emitter volume", emitterVolumeAt, nan},
        {"channel volume", channelVolumeAt, inf},     {"channel fade level", channelFadeLevelAt, nan},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        std::string bytes = saved;
        std::memcpy(&bytes[c.offset], &c.value, sizeof(c.value));
        TestHost().common.Clear();
        EXPECT_THROW(Load(other, bytes), zkException);
        EXPECT_NE(Output().find("a stored number is not finite"), std::string::npos) << Output();
        // What the refused load left still mixes: every level is a number.
        EXPECT_TRUE(std::isfinite(other->PitchScale()));
        EXPECT_TRUE(std::isfinite(other->ListenerOrigin().x));
        system.SetPlayingSoundWorld(other);
        // Mixing brings the stored values together in each channel's level, so a bad number kept
        // anywhere on that path would show up there.
        other->RunMixPass();
        for (int e = 0; e < other->NumEmitters(); e++) {
            for (int ch = 0; ch < other->EmitterAt(e)->NumChannels(); ch++) {
                EXPECT_TRUE(std::isfinite(other->EmitterAt(e)->Channel(ch)->level)) << e << ":" << ch;
            }
        }
        // No world is left playing while the next case loads into this one.
        system.SetPlayingSoundWorld(nullptr);
    }
    // The same save unharmed is accepted and plays, at full level once faded in.
    Load(other, saved);
    SetCVar("s_unpauseFadeInTime", "0");
    // Advancing by 0 ms leaves the clock alone; with a fade-in time of 0 it is enough to end the
    // fade-in, which would otherwise lower the level.
    other->AdvanceTimeAndFadeIn(0);
    system.SetPlayingSoundWorld(other);
    other->RunMixPass();
    ASSERT_EQ(Emitter(other, 1)->NumChannels(), 1);
    // Levels are in decibels, so 0 means full volume and not silence.
    EXPECT_FLOAT_EQ(Emitter(other, 1)->Channel(0)->level, 0.0f);
    system.SetPlayingSoundWorld(nullptr);
}

TEST_F(SoundSaveGame, ExtremeTimesAreKeptWithinReach) {
    zkSoundEmitterLocal* emitter = static_cast<zkSoundEmitterLocal*>(world->AllocSoundEmitter());
    emitter->StartSound(Shader("loopStill"), 0, 0.0f, 0, true);
    std::string bytes = Save();
    const size_t clockAt = 0;
    const size_t startAt = 4 + 6 * 16 + 4 + 1 + 36 + 12 + 4 + 4 + 4 + 4 + 1 + 12 + 4 + 9 * 4 + 4;
    const int clock = 1000;
    const int start = INT32_MIN;
    std::memcpy(&bytes[clockAt], &clock, sizeof(clock));
    std::memcpy(&bytes[startAt], &start, sizeof(start));
    Load(other, bytes);
    const zkEmitterChannel* channel = Emitter(other, 1)->Channel(0);
    // The stored start lies too far back and is held at -1073741824. At a clock of 777777 the
    // sound's age is then 1074519601 ms, which fits an int; counted from INT32_MIN it would not.
    EXPECT_EQ(channel->startTime, -(1 << 30));
    float amplitude = 0.0f;
    // The amplitude itself is not compared. The call runs the age arithmetic with the held start
    // time.
    channel->AmplitudeAt(other->GetSoundTime(), amplitude);
}

TEST_F(SoundSaveGame, AFadeWhoseTimesLieFarApartStillMixes) {
    zkSoundEmitterLocal* emitter = static_cast<zkSoundEmitterLocal*>(world->AllocSoundEmitter());
    emitter->StartSound(Shader("loopStill"), 0, 0.0f, 0, true);
    std::string bytes = Save();
    // The channel's fade follows its times, flag and nine parameters; its end time 0 keeps it unshifted.
    const size_t fadeStartAt = 4 + 6 * 16 + 4 + 1 + 36 + 12 + 4 + 4 + 4 + 4 + 1 + 12 + 4 + 9 * 4 + 4 + 12 + 1 + 9 * 4;
    const int start = INT32_MIN;
    std::memcpy(&bytes[fadeStartAt], &start, sizeof(start));
    Load(other, bytes);
    // The start has to arrive unchanged, or the mix below would not meet the wide span: from
    // INT32_MIN to 0 is 2147483648 ms, one more than an int can hold.
    ASSERT_EQ(Emitter(other, 1)->Channel(0)->fade.startTime, INT32_MIN);
    SetCVar("s_unpauseFadeInTime", "0");
    other->AdvanceTimeAndFadeIn(0);
    system.SetPlayingSoundWorld(other);
    other->RunMixPass();
    // The fade ended long ago at its end level, 0 dB.
    EXPECT_FLOAT_EQ(Emitter(other, 1)->Channel(0)->level, 0.0f);
    system.SetPlayingSoundWorld(nullptr);
}

TEST_F(SoundSaveGame, ACutStreamStopsAtTheFirstShortRead) {
    zkSoundEmitterLocal* emitter = static_cast<zkSoundEmitterLocal*>(world->AllocSoundEmitter());
    emitter->StartSound(Shader("withLeadin"), 0, 0.0f, 0, true);
    emitter->StartSound(Shader("oneShot"), 0, 0.0f, 0, true);
    const std::string saved = Save();
    // Each length short of the full stream is tried, from 0, where even the clock is missing, so
    // the cut falls once inside and once between fields. A short read only warns, while a bad
    // count throws.
    for (size_t length = 0; length < saved.size(); length++) {
        TestHost().common.Clear();
        Load(other, saved.substr(0, length));
        EXPECT_TRUE(Warned("the saved state ends early")) << length;
        EXPECT_LE(other->NumEmitters(), 2);
        // A half-read channel has no sample and is reaped at once.
        if (other->NumEmitters() == 2) {
            Emitter(other, 1)->ReapFinishedChannels(other->GetSoundTime());
            for (int c = 0; c < Emitter(other, 1)->NumChannels(); c++) {
                EXPECT_NE(Emitter(other, 1)->Channel(c)->leadin, nullptr) << length;
            }
        }
    }
    // The world has taken in all the partial loads by now and must still accept the whole save,
    // with nothing left over from them.
    Load(other, saved);
    EXPECT_EQ(Emitter(other, 1)->NumChannels(), 2);
}

}  // namespace
