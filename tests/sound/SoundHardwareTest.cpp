/*
 * Runs the sound hardware layer against real OpenAL calls and reads the results back from OpenAL
 * itself, from the captured console output and from the voice counters. Most tests open the
 * device, build a short WAV in the in-memory file system, load it by name, obtain a voice for it
 * and then query that voice's source. The main fixture skips its tests unless the null driver is
 * selected, while the no-device test needs a driver name that yields no device. Engine time comes
 * from the test host's clock and is set by hand, but OpenAL mixes in real time, so anything that
 * waits for playback has to poll.
 */
#include <AL/al.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "sound/OpenAL/AL_Efx.h"
#include "sound/SoundCVars.h"
#include "tests/sound/SoundFixture.h"

namespace {

// The null check comes first because getenv returns null for an unset variable, which strcmp must
// not be given.
bool OnNullDriver() {
    const char* drivers = std::getenv("ALSOFT_DRIVERS");
    return drivers != nullptr && std::strcmp(drivers, "null") == 0;
}

class SoundHardwareTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        // A skip raised in SetUp keeps the test body from running, so the tests of this fixture
        // need no driver check of their own.
        if (!OnNullDriver()) {
            GTEST_SKIP() << "needs ALSOFT_DRIVERS=null";
        }
        // The debug trace test expects this value as the "5000ms:" prefix of its lines, so the two
        // must change together.
        TestHost().sys.milliseconds = 5000;
    }
    zkSoundHardware_OpenAL& Hardware() { return system.Hardware(); }
    // A loaded sample of `frames` mono frames at the rate.
    zkSoundSample* SampleOf(const char* name, int frames, uint32_t rate, int channels = 1) {
        // Channels are interleaved, so the vector holds frames times channels values: 100 stereo
        // frames need 200. The constant level is enough, as no test here listens to the signal.
        std::vector<int16_t> samples(static_cast<size_t>(frames * channels), 1000);
        AddFile(std::string(name) + ".wav", PcmWav(samples, channels, rate));
        return system.FindOrLoadSample(name);
    }
    // Polls OpenAL (it mixes in real time) until the condition holds, at most ten seconds.
    template <typename Condition>
    bool Eventually(Condition condition) {
        // This limit uses real time, not the host's clock, which stands still unless a test moves
        // it.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The condition is tested before the deadline, so it runs at least once and may carry side
        // effects, such as servicing a frame on each poll.
        while (!condition()) {
            if (std::chrono::steady_clock::now() > limit) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
};

TEST_F(SoundHardwareTest, StartUpOpensTheDeviceAndPrintsItsLines) {
    SetCVar("s_noSound", "0");
    system.Init();
    const std::string output = Output();
    // Each line is searched for separately, so other output may stand between them and their order
    // is not checked. The vendor line is matched only up to its label because the name depends on
    // the OpenAL library.
    for (const char* line : {"----- Initializing Sound System ------\n", "Setup OpenAL device and context... Done.\n",
                             "OpenAL ALC version: 1.1\n", "OpenAL vendor: ", "OpenAL active device: No Output\n",
                             "OpenAL EFX reverb send enabled.\n", "sound system initialized.\n"}) {
        EXPECT_NE(output.find(line), std::string::npos) << line;
    }
    EXPECT_NE(system.GetOpenALDevice(), nullptr);
    EXPECT_STREQ(s_deviceName.GetString(), "No Output");
    EXPECT_EQ(system.IsEFXAvailable(), 1);
    // Right after start-up both pools are full: 144 free scratch entries and 96 idle voices. The
    // voice tests below count down from that 96.
    EXPECT_EQ(system.ScratchFreeCount(), 144);
    EXPECT_EQ(Hardware().IdleCount(), 96);
}

TEST_F(SoundHardwareTest, NinetySixVoicesAndTheNinetySeventhRequestGetsNull) {
    OpenHardware();
    zkSoundSample* sample = SampleOf("sound/v", 100, 22050);
    std::vector<zkSoundVoice_OpenAL*> voices;
    // One request more than the pool holds: indices 0 to 95 must each get a voice with a real
    // source, and index 96 must get null rather than a voice taken from another sound.
    for (int i = 0; i < 97; i++) {
        voices.push_back(system.ObtainVoice(sample, nullptr));
    }
    for (int i = 0; i < 96; i++) {
        ASSERT_NE(voices[static_cast<size_t>(i)], nullptr) << i;
        EXPECT_NE(voices[static_cast<size_t>(i)]->Source(), 0u);
    }
    EXPECT_EQ(voices[96], nullptr);
    EXPECT_EQ(system.ObtainVoice(nullptr, nullptr), nullptr);
}

TEST_F(SoundHardwareTest, AReleasedPlayingVoiceDrainsUntilTheFrameFindsItStopped) {
    OpenHardware();
    // One second of sound that is also its own loop, so the source cannot run out by itself and is
    // surely still playing when the voice is returned.
    zkSoundSample* loop = SampleOf("sound/loop", 22050, 22050);
    zkSoundVoice_OpenAL* voice = system.ObtainVoice(loop, loop);
    ASSERT_NE(voice, nullptr);
    voice->BeginPlayback(0, 0);
    EXPECT_TRUE(voice->IsSourcePlaying());
    EXPECT_EQ(Hardware().IdleCount(), 95);
    // Returning a playing voice moves it to the draining list, not straight to the idle one: idle
    // stays at 95 and draining becomes 1. The next serviced frame completes the move, which brings
    // idle back to 96.
    system.ReturnVoice(voice);
    EXPECT_EQ(Hardware().DrainingCount(), 1);
    EXPECT_EQ(Hardware().IdleCount(), 95);
    Hardware().ServiceFrame(false);
    EXPECT_EQ(Hardware().DrainingCount(), 0);
    EXPECT_EQ(Hardware().IdleCount(), 96);
}

TEST_F(SoundHardwareTest, AnInvalidDeviceIndexWarnsAndOpensTheDefault) {
    SetCVar("s_device", "5");
    OpenHardware();
    EXPECT_TRUE(Warned("Invalid s_device index 5; falling back to default OpenAL device."));
    EXPECT_NE(Hardware().Device(), nullptr);
    Hardware().ShutdownDevice();
    // Drops the first start's output, so the search below can match only what the second start
    // prints.
    TestHost().common.Clear();
    SetCVar("s_device", "0");
    SetCVar("s_deviceName", "");  // the first start stored the active device's name
    OpenHardware();
    EXPECT_NE(Output().find("requested device 0 ('No Output')... "), std::string::npos) << Output();
    SetCVar("s_device", "-1");
}

TEST_F(SoundHardwareTest, AnAbsentNamedDeviceWarnsAndTheActiveNameIsStored) {
    SetCVar("s_deviceName", "Nowhere Speakers");
    OpenHardware();
    EXPECT_TRUE(Warned("OpenAL device 'Nowhere Speakers' unavailable, falling back to the default device."));
    EXPECT_STREQ(s_deviceName.GetString(), "No Output");
}

// The count belongs to the process, not to the device: closing and opening again must leave it at
// 1, with the effects still enabled.
TEST_F(SoundHardwareTest, EfxEntryPointsAreFetchedOncePerProcess) {
    OpenHardware();
    Hardware().ShutdownDevice();
    OpenHardware();
    EXPECT_TRUE(Hardware().IsEfxEnabled());
    EXPECT_EQ(EfxEntryPointFetches(), 1);
}

TEST_F(SoundHardwareTest, PositionsTurnFromEngineAxesToOpenALAxes) {
    OpenHardware();
    zkSoundVoice_OpenAL* voice = system.ObtainVoice(SampleOf("sound/p", 100, 22050), nullptr);
    // Three different values make a swapped axis or a wrong sign visible. Engine (x, y, z) becomes
    // OpenAL (-y, z, -x), so (1, 2, 3) reads back as (-2, 3, -1).
    voice->MoveTo(zkVec3(1.0f, 2.0f, 3.0f));
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    alGetSource3f(voice->Source(), AL_POSITION, &x, &y, &z);
    EXPECT_EQ(x, -2.0f);
    EXPECT_EQ(y, 3.0f);
    EXPECT_EQ(z, -1.0f);
    ALint relative = AL_FALSE;
    alGetSourcei(voice->Source(), AL_SOURCE_RELATIVE, &relative);
    // The source is listener-relative, so OpenAL takes its position as an offset from the
    // listener.
    EXPECT_EQ(relative, AL_TRUE);
}

TEST_F(SoundHardwareTest, StartOffsetsRoundDownTo128FramesAndApplyInsideTheBuffer) {
    OpenHardware();
    zkSoundSample* sample = SampleOf("sound/long", 88200, 44100);
    zkSoundVoice_OpenAL* voice = system.ObtainVoice(sample, nullptr);
    // 1000 ms at 44100 Hz is frame 44100. Divided by 128 that is 344 whole blocks, and 344 * 128 =
    // 44032.
    voice->BeginPlayback(1000, 0);
    EXPECT_EQ(voice->StartFrame(), 44032);
    ALint offset = 0;
    alGetSourcei(voice->Source(), AL_SAMPLE_OFFSET, &offset);
    // A lower bound rather than equality, because the source is already playing and may have moved
    // on before the query.
    EXPECT_GE(offset, 44032);
    zkSoundVoice_OpenAL* late = system.ObtainVoice(sample, nullptr);
    late->BeginPlayback(2000, 0);  // at the end, without a loop: stays silent
    EXPECT_FALSE(late->IsSourcePlaying());
}

TEST_F(SoundHardwareTest, AMismatchedLoopIsDroppedWithAWarning) {
    OpenHardware();
    zkSoundSample* mono = SampleOf("sound/mono", 100, 22050);
    zkSoundSample* stereo = SampleOf("sound/stereo", 100, 22050, 2);
    // One channel against two cannot share a source's queue. The request still succeeds with the
    // lead-in alone, so callers must expect a voice whose loop is null.
    zkSoundVoice_OpenAL* voice = system.ObtainVoice(mono, stereo);
    ASSERT_NE(voice, nullptr);
    EXPECT_TRUE(Warned("Leadin/looping format mismatch: sound/mono & sound/stereo"));
    EXPECT_EQ(voice->Loop(), nullptr);
}

TEST_F(SoundHardwareTest, WetOnlyDebugModeSilencesVoicesWithoutEfx) {
    SetCVar("s_useEAXReverb", "0");
    SetCVar("s_openALEfxDebugMode", "1");
    OpenHardware();
    EXPECT_FALSE(Hardware().IsEfxEnabled());
    zkSoundVoice_OpenAL* voice = system.ObtainVoice(SampleOf("sound/g", 100, 22050), nullptr);
    voice->ApplyGain(0.8f);
    // Starts at a value no source gain can have, so a query that wrote nothing would fail the
    // check.
    float gain = -1.0f;
    alGetSourcef(voice->Source(), AL_GAIN, &gain);
    EXPECT_EQ(gain, 0.0f);
    SetCVar("s_openALEfxDebugMode", "0");
    // The gain is applied again after the mode changes, since the source keeps the value it was
    // last given.
    voice->ApplyGain(0.8f);
    alGetSourcef(voice->Source(), AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.8f);
    SetCVar("s_useEAXReverb", "1");
}

TEST_F(SoundHardwareTest, ListenerGainFollowsDecibelsAndMutes) {
    OpenHardware();
    const struct {
        const char* decibels;
        bool mute;
        // Every 6 dB halves the gain, so -12 gives 0.25 exactly, not the 0.2512 of the usual 20 dB
        // per decade. Above 0 dB the gain is capped at 1, at -60 it is a true zero instead of
        // 2^-10, and mute wins over any volume.
        float gain;
    } cases[] = {{"0", false, 1.0f}, {"-12", false, 0.25f}, {"6", false, 1.0f}, {"-60", false, 0.0f},
                 {"0", true, 0.0f}};
    for (const auto& c : cases) {
        SetCVar("s_volume_dB", c.decibels);
        // Servicing the frame is what carries the volume cvar and the mute to the listener, so it
        // must follow the cvar change.
        Hardware().ServiceFrame(c.mute);
        float gain = -1.0f;
        alGetListenerf(AL_GAIN, &gain);
        EXPECT_FLOAT_EQ(gain, c.gain) << c.decibels << (c.mute ? " muted" : "");
    }
    SetCVar("s_volume_dB", "0");
}

TEST_F(SoundHardwareTest, ALeadInPassesToItsLoopSample) {
    OpenHardware();
    // 2205 frames at 22050 Hz last 100 ms, which keeps the wait for the handover short.
    zkSoundSample* leadin = SampleOf("sound/in", 2205, 22050);
    zkSoundSample* loop = SampleOf("sound/round", 2205, 22050);
    zkSoundVoice_OpenAL* voice = system.ObtainVoice(leadin, loop);
    voice->BeginPlayback(0, 0);
    ASSERT_TRUE(voice->IsSourcePlaying());
    ALint looping = AL_FALSE;
    alGetSourcei(voice->Source(), AL_LOOPING, &looping);
    // AL_LOOPING repeats a source's whole queue, so setting it now would repeat the lead-in as
    // well. It may be set only once the lead-in is gone.
    EXPECT_EQ(looping, AL_FALSE);
    // The handover happens inside ServiceFrame, so each poll has to service a frame; waiting alone
    // would never turn looping on.
    EXPECT_TRUE(Eventually([&] {
        Hardware().ServiceFrame(false);
        alGetSourcei(voice->Source(), AL_LOOPING, &looping);
        return looping == AL_TRUE;
    }));
    EXPECT_TRUE(voice->IsSourcePlaying());
    ALint queued = 0;
    alGetSourcei(voice->Source(), AL_BUFFERS_QUEUED, &queued);
    // Only the loop's buffer is left; the finished lead-in has been taken off the queue.
    EXPECT_EQ(queued, 1);
}

TEST_F(SoundHardwareTest, RestartKeepsSamplesPlayable) {
    SetCVar("s_noSound", "0");
    system.Init();
    zkSoundSample* sample = SampleOf("sound/r", 100, 22050);
    ASSERT_NE(sample->alBufferName, 0u);
    Run("s_restart");
    // Callers keep their sample pointers over a restart, so the same object must hold data again
    // and name a buffer that the reopened OpenAL knows.
    EXPECT_TRUE(sample->hasData);
    EXPECT_NE(sample->alBufferName, 0u);
    EXPECT_EQ(alIsBuffer(sample->alBufferName), AL_TRUE);
    zkSoundVoice_OpenAL* voice = system.ObtainVoice(sample, nullptr);
    voice->BeginPlayback(0, 0);
    EXPECT_FALSE(voice->IsStopped());
}

TEST_F(SoundHardwareTest, ListDevicesNamesTheNullDevice) {
    SetCVar("s_noSound", "0");
    system.Init();
    TestHost().common.Clear();
    Run("listDevices");
    const std::string output = Output();
    // Position 0 means the device list must be the first thing the command prints, which is why
    // the output was cleared just before.
    EXPECT_EQ(output.find("Available playback devices:\n    0: No Output\nDefault playback device: No Output\n"), 0u)
        << output;
    EXPECT_NE(output.find("** Info for device \"No Output\" **\n"), std::string::npos);
}

TEST_F(SoundHardwareTest, AMissingDeviceIsRetriedOncePerSecond) {
    // The hardware remembers its last attempt across tests: each run starts
    // its clock past every earlier one.
    static int start = 1000000;
    start += 1000000;
    TestHost().sys.milliseconds = start;
    // No explicit opening here: servicing a frame without a device makes the attempt itself, and
    // its time starts the one-second wait.
    Hardware().ServiceFrame(false);
    ASSERT_NE(Hardware().Device(), nullptr);
    Hardware().ShutdownDevice();
    // 900 ms after the last attempt is too soon and leaves the device closed; 1001 ms is past the
    // second and opens it.
    TestHost().sys.milliseconds = start + 900;
    Hardware().ServiceFrame(false);
    EXPECT_EQ(Hardware().Device(), nullptr);
    TestHost().sys.milliseconds = start + 1001;
    Hardware().ServiceFrame(false);
    EXPECT_NE(Hardware().Device(), nullptr);
}

TEST_F(SoundHardwareTest, DebugTracesFollowTheVoiceAndDefaultedSamplesWarn) {
    SetCVar("s_debugHardware", "1");
    SetCVar("s_warnOnMissingSamples", "1");
    OpenHardware();
    // No file of this name was added, so the load yields a defaulted sample. That sample can still
    // be played, and starting it is what triggers the warning checked at the end.
    zkSoundSample* tone = system.FindOrLoadSample("sound/absent");
    zkSoundVoice_OpenAL* voice = system.ObtainVoice(tone, nullptr);
    voice->BeginPlayback(0, 0);
    system.ReturnVoice(voice);
    const std::string source = std::to_string(voice->Source());
    for (const std::string& line : {"5000ms: " + source + " created for sound/absent",
                                    "5000ms: " + source + " starting sound/absent @ 0ms",
                                    "5000ms: " + source + " unpausing sound/absent",
                                    "5000ms: " + source + " stopping sound/absent"}) {
        EXPECT_TRUE(Printed(line)) << line << "\n" << Output();
    }
    EXPECT_TRUE(Warned("Starting defaulted sound sample sound/absent"));
}

// Run by its own CTest entry with ALSOFT_DRIVERS=bogus: without any device
// the sound system runs silent, and opening again (the frame's retry, a
// restart) is never fatal.
class SoundNoDevice : public SoundTest {};

TEST_F(SoundNoDevice, WithoutAnyDeviceTheSystemRunsSilent) {
    const char* drivers = std::getenv("ALSOFT_DRIVERS");
    if (drivers == nullptr || std::strcmp(drivers, "bogus") != 0) {
        GTEST_SKIP() << "needs ALSOFT_DRIVERS=bogus";
    }
    TestHost().sys.milliseconds = 5000;
    system.Init();
    EXPECT_EQ(system.Hardware().Device(), nullptr);
    EXPECT_TRUE(Warned("zkSoundHardware_OpenAL::Init: alcOpenDevice() failed")) << Output();
    // Two seconds pass the one-second retry gap, so the frame below really tries to open the
    // device again.
    TestHost().sys.milliseconds += 2000;
    system.Frame();
    system.RestartHardware();
    EXPECT_EQ(system.Hardware().Device(), nullptr);
    // Start-up, the frame's retry and the restart all find no device, yet only the first failure
    // may warn; otherwise a machine without sound would fill its log.
    EXPECT_EQ(TestHost().common.warnings.size(), 1u) << "one report while the device stays missing";

    AddFile("sound/beep.wav", PcmWav(std::vector<int16_t>(4410, 500), 1, 44100));
    zkSoundWorld* world = system.AllocSoundWorld(nullptr);
    system.SetPlayingSoundWorld(world);
    system.Frame();
    // Worlds and samples still work without a device. Only the voice request comes back null, so
    // callers have to handle that.
    EXPECT_EQ(system.Hardware().AcquireVoice(system.FindOrLoadSample("sound/beep"), nullptr), nullptr);
}

}  // namespace

namespace {

// Does not derive from the fixture that skips in SetUp, so its test makes the driver check itself.
class SoundLoopRateTest : public SoundTest {};

// OpenAL queues only buffers of one rate: a loop at another rate leaves the
// lead-in playing alone instead of a voice with nothing attached.
TEST_F(SoundLoopRateTest, ALoopAtAnotherRateLeavesTheLeadInPlaying) {
    if (!OnNullDriver()) {
        GTEST_SKIP() << "needs ALSOFT_DRIVERS=null";
    }
    OpenHardware();
    // Both samples last one second and are mono, so the rate is the only difference between them.
    AddFile("sound/slow.wav", PcmWav(std::vector<int16_t>(22050, 500), 1, 22050));
    AddFile("sound/fast.wav", PcmWav(std::vector<int16_t>(44100, 500), 1, 44100));
    zkSoundVoice_OpenAL* voice =
        system.ObtainVoice(system.FindOrLoadSample("sound/slow"), system.FindOrLoadSample("sound/fast"));
    voice->BeginPlayback(0, 0);
    EXPECT_TRUE(voice->IsSourcePlaying());
    ALint queued = 0;
    alGetSourcei(voice->Source(), AL_BUFFERS_QUEUED, &queued);
    EXPECT_EQ(queued, 1);
    ALint buffer = 0;
    alGetSourcei(voice->Source(), AL_BUFFER, &buffer);
    // One queued buffer could be either sample's; comparing names proves that it is the lead-in's.
    EXPECT_EQ(static_cast<unsigned>(buffer), voice->Leadin()->alBufferName);
}

}  // namespace
