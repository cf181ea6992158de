// Emitters and channels: fades, parameter merging, starting and refusing
// sounds, entry choice, timing, overriding, fading, modifying, amplitude
// queries, and the world's pools, clock, pausing and class fades.

#include <climits>
#include <cmath>

#include "baselib/core/Exception.h"
#include "framework/decl/DeclManagerLocal.h"
#include "sound/OpenAL/AL_SoundSample.h"
#include "sound/SoundWorldLocal.h"
#include "tests/sound/SoundFixture.h"
#include "tests/support/VtableIndex.h"

namespace {

constexpr uint32_t RATE = 44100;

// Gives each test a fresh world whose clock stands at 10000 ms, with wavs of known length and one
// shader per feature under test. StartSound returns a length in ms, so most tests read the outcome
// from that number: 1000 for sound/one, 3000 for sound/three, 0 for a refusal. Expected absolute
// times, such as 11100 or 10500, are offsets from that 10000.
class SoundEmitters : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        AddWav("sound/one.wav", 1000);
        AddWav("sound/three.wav", 3000);
        AddWav("sound/five.wav", 5000);
        // sound/w4 lasts 1000 ms like sound/one, so a returned length can't tell the two apart.
        // Tests of entry choice therefore compare sample names.
        AddFile("sound/test.sndshd",
                "sound oneShot { sound/one }\n"
                "sound loop3 { looping sound/three }\n"
                "sound loopStill { looping noRandomStart sound/three }\n"
                "sound four { sound/one sound/three sound/five sound/w4 }\n"
                "sound fourNoDups { no_dups sound/one sound/three sound/five sound/w4 }\n"
                "sound once { looping playonce sound/three }\n"
                "sound bleeped { bleep 0 0.5 0.25 sound/five }\n"
                "sound farBleep { bleep 0 99999999999 99999999999 sound/five }\n"
                "sound half { volume -6 sound/one }\n"
                "sound music { soundClass SC_MUSIC sound/five }\n"
                "sound empty { }\n"
                "sound withLeadin { looping leadin sound/one sound/three }\n");
        AddWav("sound/w4.wav", 1000);
        declManagerLocal.Init();
        // The cast gives access to the pools, fades and mix pass of the local class.
        world = static_cast<zkSoundWorldLocal*>(system.AllocSoundWorld(nullptr));
        SetClock(10000);
    }
    void TearDown() override {
        // The world goes first, while the shaders its channels point to and the sound system it
        // came from still exist.
        system.FreeSoundWorld(world);
        declManagerLocal.Shutdown();
        SoundTest::TearDown();
    }
    void AddWav(const std::string& path, int lengthMs) {
        // Writes mono samples of a constant value. The count is worked out in whole numbers: 3000
        // ms gives 44100 * 3000 / 1000 = 132300 samples.
        AddFile(path, PcmWav(std::vector<int16_t>(RATE * static_cast<uint32_t>(lengthMs) / 1000, 100), 1, RATE));
    }
    const zkSoundShader* Shader(const char* name) { return declManagerLocal.FindSoundShader(name, true); }
    zkSoundEmitterLocal* NewEmitter() { return static_cast<zkSoundEmitterLocal*>(world->AllocSoundEmitter()); }
    // Moves the world clock to an exact time.
    void SetClock(int time) { world->AdvanceTimeAndFadeIn(time - world->GetSoundTime()); }
    void Tick(int ms) { world->AdvanceTimeAndFadeIn(ms); }
    // The sample name of the newest channel.
    static std::string NewestSample(const zkSoundEmitterLocal* emitter) {
        // Needs at least one channel, since an empty emitter would ask for index -1. New channels
        // go to the end of the list, even when they replace a numbered one, so the last index is
        // the newest. The name is that of the sample that plays first, not of the loop.
        return emitter->Channel(emitter->NumChannels() - 1)->leadin->name.c_str();
    }

    zkSoundWorldLocal* world = nullptr;
};

TEST_F(SoundEmitters, FadesRampOrOpenAWindow) {
    classFade_t ramp;
    // The arguments are target level, duration in ms and current time. From the default level 0,
    // the ramp is linear: at 250 of 1000 ms it has gone a quarter of the way to -60, which is -15.
    // Times before the start give the start level, times after the end give the target.
    ramp.RampTo(-60.0f, 1000, 0);
    const struct {
        int time;
        float level;
    } rampCases[] = {{-5, 0.0f}, {0, 0.0f}, {250, -15.0f}, {500, -30.0f}, {1000, -60.0f}, {5000, -60.0f}};
    for (const auto& c : rampCases) {
        EXPECT_FLOAT_EQ(ramp.LevelAt(c.time), c.level) << c.time;
    }
    // The same target again, even later, does not restart the ramp; a new one starts where the level is.
    ramp.RampTo(-60.0f, 1000, 0);
    ramp.RampTo(-60.0f, 1000, 500);
    EXPECT_EQ(ramp.startTime, 0);
    EXPECT_EQ(ramp.endTime, 1000);
    // At 500 ms the old ramp has reached -30, so the new one runs from -30 to 0 between 500 and
    // 1500. At 1000 it is halfway, at -15.
    ramp.RampTo(0.0f, 1000, 500);
    EXPECT_FLOAT_EQ(ramp.LevelAt(500), -30.0f);
    EXPECT_FLOAT_EQ(ramp.LevelAt(1000), -15.0f);

    // With the window flag set there is no slope: the level is -60 between 100 and 200 and falls
    // back to the start level of -3 on both sides.
    classFade_t window = {100, 200, -3.0f, -60.0f, true};
    EXPECT_FLOAT_EQ(window.LevelAt(99), -3.0f);
    EXPECT_FLOAT_EQ(window.LevelAt(150), -60.0f);
    EXPECT_FLOAT_EQ(window.LevelAt(201), -3.0f);
    // SetLevel drops the window too. Time 150 lies inside the old one and still gives the new
    // constant level.
    window.SetLevel(-12.0f);
    EXPECT_FLOAT_EQ(window.LevelAt(150), -12.0f);
}

TEST_F(SoundEmitters, FadesOverExtremeTimesStayOnTheClock) {
    // Times further apart than an int spans: the level is the end level, never an overflow.
    classFade_t apart = {INT_MIN, 0, -3.0f, -9.0f, false};
    EXPECT_FLOAT_EQ(apart.LevelAt(-1), -9.0f + 6.0f * (1.0f / static_cast<float>(1u << 31)));
    // The end comes before the start. Time 0 is past the end at -5, and that decides: the end
    // level wins although the start is still far off.
    classFade_t backwards = {INT_MAX, -5, -3.0f, -9.0f, false};
    EXPECT_FLOAT_EQ(backwards.LevelAt(0), -9.0f);
    EXPECT_EQ(SecondsToClockMs(2.5f), 2500);
    // Conversion cuts towards zero, so -1.9 ms becomes -1 and not -2. Results beyond the span
    // limit are clamped on both sides.
    EXPECT_EQ(SecondsToClockMs(-0.0019f), -1);
    EXPECT_EQ(SecondsToClockMs(1e10f), MAX_CLOCK_SPAN_MS);
    EXPECT_EQ(SecondsToClockMs(-1e10f), -MAX_CLOCK_SPAN_MS);

    // A fade over ten billion seconds, as a demo record may ask, barely moves.
    zkSoundEmitterLocal* emitter = NewEmitter();
    emitter->StartSound(Shader("loopStill"), 1, 0.0f, 0, true);
    emitter->FadeSound(1, -60.0f, 1e10f);
    const classFade_t& fade = emitter->Channel(0)->fade;
    EXPECT_EQ(fade.endTime, world->GetSoundTime() + MAX_CLOCK_SPAN_MS);
    // For the drop to stay within 0.001 dB after one second, the clamped span has to be at least
    // 60 * 1000 / 0.001 = 60,000,000 ms.
    EXPECT_NEAR(fade.LevelAt(world->GetSoundTime() + 1000), 0.0f, 0.001f);
    world->FadeSoundClasses(SC_MUSIC, -60.0f, 1e10f);
    EXPECT_EQ(world->ClassFade(SC_MUSIC).endTime, world->GetSoundTime() + MAX_CLOCK_SPAN_MS);
    // A ramp whose end would pass the last int ends there.
    classFade_t late;
    // Only 10 ms remain before INT_MAX, so the end time is capped there and the whole 60 dB ramp
    // is squeezed into those 10 ms.
    late.RampTo(-60.0f, MAX_CLOCK_SPAN_MS, INT_MAX - 10);
    EXPECT_EQ(late.endTime, INT_MAX);
    EXPECT_FLOAT_EQ(late.LevelAt(INT_MAX), -60.0f);
}

TEST_F(SoundEmitters, MergingTreatsZeroAsNoOverrideAndOrsFlags) {
    soundParms_t base;
    base.soundShaderFlags = SSF_LOOPING;
    base.soundClass = SC_VOICE;
    // Starting from all zeros matters: a default soundParms_t carries real values, such as a
    // minDistance of 40 and a volume of 1, and these would count as overrides. The price of the
    // rule is that an override can't ask for zero.
    soundParms_t over = ZeroSoundParms();
    over.maxDistance = 20.0f;
    over.soundShaderFlags = SSF_GLOBAL;
    soundParms_t out;
    MergeSoundParms(base, &over, out);
    EXPECT_FLOAT_EQ(out.maxDistance, 20.0f);
    EXPECT_FLOAT_EQ(out.minDistance, 40.0f);
    EXPECT_FLOAT_EQ(out.volume, 1.0f);
    EXPECT_EQ(out.soundClass, SC_VOICE);
    // The zero subtitle index in the override leaves the base's -1 alone, so index 0 can't be set
    // by merging either.
    EXPECT_EQ(out.subtitleIndex, -1);
    EXPECT_EQ(out.soundShaderFlags, SSF_LOOPING | SSF_GLOBAL);
    // The output still holds SSF_GLOBAL from the merge above. It must be overwritten, not added
    // to, even when there is no override.
    MergeSoundParms(base, nullptr, out);
    EXPECT_EQ(out.soundShaderFlags, SSF_LOOPING);
}

TEST_F(SoundEmitters, DecibelsAndDiversityFromRandomBits) {
    // The scale is 6 dB per doubling, 6 * log2(x), and not the usual 20 * log10(x). For 0.81 that
    // gives -1.824, where the usual formula would give -1.830 and miss the tolerance. Zero has no
    // logarithm and returns the floor of -60.
    EXPECT_NEAR(SoundScaleToDb(0.5f), -6.0f, 0.0001f);
    EXPECT_NEAR(SoundScaleToDb(2.0f), 6.0f, 0.0001f);
    EXPECT_NEAR(SoundScaleToDb(0.9f * 0.9f), -1.824f, 0.001f);
    EXPECT_FLOAT_EQ(SoundScaleToDb(0.0f), -60.0f);
    EXPECT_FLOAT_EQ(SoundDiversityFromRandom(0), 0.0f);
    // The low 23 bits are divided by 2^23 = 0x800000, so 0x400000 gives one half.
    EXPECT_FLOAT_EQ(SoundDiversityFromRandom(0x400000), 0.5f);
    // Only the low 23 bits count.
    EXPECT_FLOAT_EQ(SoundDiversityFromRandom(0xFF400000u), 0.5f);
    // The largest result is (2^23 - 1) / 2^23, just under 1. Multiplied by an entry count, it
    // therefore can't reach the count itself.
    EXPECT_LT(SoundDiversityFromRandom(0xFFFFFFFFu), 1.0f);
}

TEST_F(SoundEmitters, TheSameShaderTwiceInAFrameStartsOnce) {
    zkSoundEmitterLocal* emitter = NewEmitter();
    EXPECT_EQ(emitter->StartSound(Shader("oneShot"), 0, 0.0f, 0, true), 1000);
    // The clock has not moved since the first start, so the repeat is refused with 0. After the
    // tick the same call succeeds.
    EXPECT_EQ(emitter->StartSound(Shader("oneShot"), 0, 0.0f, 0, true), 0);
    Tick(16);
    EXPECT_EQ(emitter->StartSound(Shader("oneShot"), 0, 0.0f, 0, true), 1000);
    // Channel number 0 takes a new channel for each start, so the first sound keeps playing. A
    // non-zero number would replace it.
    EXPECT_EQ(emitter->NumChannels(), 2);
    EXPECT_EQ(emitter->StartSound(nullptr, 0, 0.0f, 0, true), 0);
    EXPECT_EQ(emitter->StartSound(Shader("empty"), 0, 0.0f, 0, true), 0);
}

TEST_F(SoundEmitters, DiversityPicksTheEntryAndNoDupsTakesTheNext) {
    // The entry is the whole part of diversity times the entry count: 0.99 * 4 = 3.96 picks entry
    // 3, and 0.5 * 4 = 2 picks entry 2. Values outside 0 to 1 are held to the first or last entry.
    const struct {
        const char* shader;
        float diversity;
        const char* sample;
    } cases[] = {
        {"four", 0.99f, "sound/w4"}, {"four", 1.5f, "sound/w4"}, {"four", -1.0f, "sound/one"},
        {"four", 0.5f, "sound/five"}, {"fourNoDups", 0.99f, "sound/w4"},
    };
    for (const auto& c : cases) {
        // Each case needs its own emitter, because one emitter refuses the same shader twice at
        // the same time. It also shows that no_dups looks only at its own emitter: sound/w4
        // already plays on others when the last case picks it.
        zkSoundEmitterLocal* emitter = NewEmitter();
        emitter->StartSound(Shader(c.shader), 0, c.diversity, 0, true);
        EXPECT_EQ(NewestSample(emitter), c.sample) << c.shader << " " << c.diversity;
    }
    // Entry 3 plays already: no_dups wraps to entry 0, without the flag entry 3 plays twice.
    zkSoundEmitterLocal* emitter = NewEmitter();
    emitter->StartSound(Shader("fourNoDups"), 0, 0.99f, 0, true);
    // Without this tick the second start would be refused as a repeat within the frame, and the
    // no_dups choice would not be reached.
    Tick(1);
    emitter->StartSound(Shader("fourNoDups"), 0, 0.99f, 0, true);
    EXPECT_EQ(NewestSample(emitter), "sound/one");
    emitter->StartSound(Shader("four"), 0, 0.99f, 0, true);
    EXPECT_EQ(NewestSample(emitter), "sound/w4");
}

TEST_F(SoundEmitters, DiversityFarOutOfRangeOrNoNumberPicksAnEnd) {
    // Converting a float to an int is undefined in C++ when the value doesn't fit or is not a
    // number, so the limits have to be applied before the cast. NaN ends up at the first entry.
    const struct {
        float diversity;
        const char* sample;
    } cases[] = {{-1e30f, "sound/one"}, {std::nanf(""), "sound/one"}, {1e30f, "sound/w4"}, {-0.5f, "sound/one"}};
    for (const auto& c : cases) {
        zkSoundEmitterLocal* emitter = NewEmitter();
        ASSERT_GT(emitter->StartSound(Shader("four"), 0, c.diversity, 0, true), 0) << c.diversity;
        EXPECT_EQ(NewestSample(emitter), c.sample) << c.diversity;
    }
}

TEST_F(SoundEmitters, AOneShotLivesPastItsSampleUntilReaped) {
    zkSoundEmitterLocal* emitter = NewEmitter();
    EXPECT_EQ(emitter->StartSound(Shader("oneShot"), 2, 0.0f, 0, true), 1000);
    const zkEmitterChannel* channel = emitter->Channel(0);
    EXPECT_EQ(channel->startTime, 10000);
    // The channel ends 100 ms after its sample: 10000 + 1000 + 100.
    EXPECT_EQ(channel->endTime, 11100);
    // The end time itself still counts as playing, so reaping at exactly 11100 removes nothing.
    SetClock(11100);
    EXPECT_FALSE(emitter->ReapFinishedChannels(world->GetSoundTime()));
    EXPECT_EQ(emitter->NumChannels(), 1);
    SetClock(12000);
    // The sound is long over, yet the channel counts as playing until a reap takes it away. The
    // reap returns false because its result concerns the emitter, which nobody has freed.
    EXPECT_TRUE(emitter->CurrentlyPlaying(2));
    EXPECT_FALSE(emitter->ReapFinishedChannels(world->GetSoundTime()));
    EXPECT_FALSE(emitter->CurrentlyPlaying(2));
    EXPECT_EQ(world->ChannelsInUse(), 0);
}

TEST_F(SoundEmitters, LoopingSoundsStartAtARandomOffsetUnlessTold) {
    // The offset is random, so one start would prove little. Twenty emitters are used because a
    // single one would refuse the repeated shader.
    for (int i = 0; i < 20; i++) {
        zkSoundEmitterLocal* emitter = NewEmitter();
        ASSERT_EQ(emitter->StartSound(Shader("loop3"), 0, 0.0f, 0, true), 3000);
        // The random offset is made by dating the start back by 0 to 2047 ms, as if the loop had
        // already been running.
        const int offset = world->GetSoundTime() - emitter->Channel(0)->startTime;
        EXPECT_GE(offset, 0);
        EXPECT_LT(offset, 2048);
        EXPECT_EQ(emitter->Channel(0)->endTime, CHANNEL_END_NONE);
    }
    zkSoundEmitterLocal* still = NewEmitter();
    still->StartSound(Shader("loopStill"), 0, 0.0f, 0, true);
    EXPECT_EQ(still->Channel(0)->startTime, world->GetSoundTime());
    // A lead-in plays first from its start, then its entry loops.
    zkSoundEmitterLocal* led = NewEmitter();
    // The 1000 returned is the length of the lead-in, not that of the 3000 ms loop behind it.
    EXPECT_EQ(led->StartSound(Shader("withLeadin"), 0, 0.0f, 0, true), 1000);
    EXPECT_EQ(led->Channel(0)->startTime, world->GetSoundTime());
    EXPECT_STREQ(led->Channel(0)->loop->name.c_str(), "sound/three");
}

TEST_F(SoundEmitters, PlayOnceWaitsForTheLoopToStop) {
    zkSoundEmitterLocal* emitter = NewEmitter();
    EXPECT_GT(emitter->StartSound(Shader("once"), 1, 0.0f, 0, true), 0);
    Tick(50);
    // The refusal holds for another channel number and a later time, so it is neither the
    // same-frame rule nor a channel replacement.
    EXPECT_EQ(emitter->StartSound(Shader("once"), 2, 0.0f, 0, true), 0);
    // A stopped channel no longer counts as playing right away, without a reap, and this frees the
    // shader to start again.
    emitter->StopSound(1);
    EXPECT_FALSE(emitter->CurrentlyPlaying(1));
    Tick(50);
    EXPECT_GT(emitter->StartSound(Shader("once"), 2, 0.0f, 0, true), 0);
}

TEST_F(SoundEmitters, ANumberedChannelReplacesItsOldSound) {
    zkSoundEmitterLocal* emitter = NewEmitter();
    emitter->StartSound(Shader("loop3"), 5, 0.0f, 0, true);
    emitter->StartSound(Shader("oneShot"), 6, 0.0f, 0, true);
    Tick(1);
    // The old channel 5 is removed and the new one added at the end, so channel 6 moves up to
    // index 0. The pool count stays at 2, which shows that the replaced channel was given back.
    EXPECT_EQ(emitter->StartSound(Shader("half"), 5, 0.0f, 0, true), 1000);
    ASSERT_EQ(emitter->NumChannels(), 2);
    EXPECT_EQ(emitter->Channel(0)->channelNumber, 6);
    EXPECT_EQ(emitter->Channel(1)->shader, Shader("half"));
    EXPECT_EQ(world->ChannelsInUse(), 2);
}

TEST_F(SoundEmitters, SixteenChannelsAtMost) {
    zkSoundEmitterLocal* emitter = NewEmitter();
    for (int i = 0; i < zkSoundEmitterLocal::MAX_CHANNELS; i++) {
        ASSERT_GT(emitter->StartSound(Shader("loop3"), 0, 0.0f, 0, true), 0) << i;
        // Keeps each start clear of the same-frame rule. After the last round it also ensures that
        // the refusal below comes from the full list alone.
        Tick(1);
    }
    EXPECT_EQ(emitter->StartSound(Shader("loop3"), 0, 0.0f, 0, true), 0);
    // A finished channel makes room.
    emitter->StopSound(0);
    Tick(1);
    EXPECT_GT(emitter->StartSound(Shader("loop3"), 0, 0.0f, 0, true), 0);
    EXPECT_EQ(emitter->NumChannels(), 1);
}

TEST_F(SoundEmitters, BleepsOnlyWithTheProfanityFilterOn) {
    // The value 0 turns the filter on. The shader's bleep window then opens 0.5 s after the start
    // and lasts 0.25 s: 10000 + 500 = 10500 to 10500 + 250 = 10750.
    SetCVar("com_profanity", "0");
    zkSoundEmitterLocal* emitter = NewEmitter();
    emitter->StartSound(Shader("bleeped"), 0, 0.0f, 0, true);
    const classFade_t& fade = emitter->Channel(0)->fade;
    EXPECT_TRUE(fade.window);
    EXPECT_EQ(fade.startTime, 10500);
    EXPECT_EQ(fade.endTime, 10750);
    EXPECT_FLOAT_EQ(fade.LevelAt(10600), -60.0f);
    EXPECT_FLOAT_EQ(fade.LevelAt(10800), 0.0f);

    // A window a pack puts ages away opens as far out as the clock reaches, never past it.
    zkSoundEmitterLocal* far = NewEmitter();
    far->StartSound(Shader("farBleep"), 0, 0.0f, 0, true);
    const classFade_t& farFade = far->Channel(0)->fade;
    // The offset is clamped to the span limit before it is added to 10000. Adding the equally
    // clamped length would then pass the last int, so the end stops at INT_MAX.
    EXPECT_EQ(farFade.startTime, 10000 + MAX_CLOCK_SPAN_MS);
    EXPECT_EQ(farFade.endTime, INT_MAX);
    EXPECT_FLOAT_EQ(farFade.LevelAt(20000), 0.0f);

    // The setting is read when a sound starts, so only the emitter started after this change goes
    // without a window.
    SetCVar("com_profanity", "1");
    zkSoundEmitterLocal* free = NewEmitter();
    free->StartSound(Shader("bleeped"), 0, 0.0f, 0, true);
    EXPECT_FALSE(free->Channel(0)->fade.window);
}

TEST_F(SoundEmitters, FadeModifyAndReportChannelParameters) {
    zkSoundEmitterLocal* emitter = NewEmitter();
    emitter->StartSound(Shader("half"), 3, 0.0f, 0, true);
    emitter->StartSound(Shader("oneShot"), 5, 0.0f, 0, true);
    // Reported volumes are in dB, while the channel itself stores a linear factor: -6 here and 0.5
    // in channel->parms below.
    const soundParms_t* reported = emitter->GetChannelParms(nullptr, 3);
    ASSERT_NE(reported, nullptr);
    // 6 dB per doubling: half the amplitude is -6 dB.
    EXPECT_NEAR(reported->volume, -6.0f, 0.001f);
    // When a shader is given, both it and the channel number have to match. Channel 3 plays
    // another shader, so the answer is null.
    EXPECT_EQ(emitter->GetChannelParms(Shader("oneShot"), 3), nullptr);
    EXPECT_EQ(emitter->GetChannelParms(nullptr, 4), nullptr);

    // A zero volume keeps the channel's; other non-zero fields apply, flags add.
    soundParms_t change = ZeroSoundParms();
    change.maxDistance = 7.0f;
    change.soundShaderFlags = SSF_UNCLAMPED;
    emitter->ModifySound(0, &change);
    const zkEmitterChannel* channel = emitter->Channel(0);
    EXPECT_FLOAT_EQ(channel->parms.volume, 0.5f);
    EXPECT_FLOAT_EQ(channel->parms.maxDistance, 7.0f);
    EXPECT_EQ(channel->parms.soundShaderFlags, SSF_UNCLAMPED);

    // The fade ends at the level asked for, whatever the channel's own volume.
    // Channel 0 is every channel: both fade, each from its own volume.
    const zkEmitterChannel* other = emitter->Channel(1);
    // Each ramp's target is the wanted level minus the channel's own volume. The channel at -6 dB
    // ramps to -54 and the one at 0 dB to -60, so both end at -60 in total.
    emitter->FadeSound(0, -60.0f, 2.0f);
    EXPECT_NEAR(channel->fade.LevelAt(12000) + channel->VolumeDb(), -60.0f, 0.001f);
    EXPECT_NEAR(other->fade.LevelAt(12000) + other->VolumeDb(), -60.0f, 0.001f);
    Tick(500);
    // Asking again for the same level 500 ms later must not restart the ramps, or a caller that
    // repeats its request would never see the fade finish.
    emitter->FadeSound(0, -60.0f, 2.0f);
    EXPECT_EQ(channel->fade.startTime, 10000);
    EXPECT_EQ(other->fade.startTime, 10000);

    // Unlike ModifySound, this call applies only the fields flagged for override and takes the
    // volume in dB. +6 becomes the factor 2, and the unflagged maxDistance keeps the 7 set
    // earlier.
    soundParmsOverride_t fields;
    fields.parms.volume = 6.0f;
    fields.overrideVolume = true;
    emitter->ModifySoundFields(nullptr, 3, &fields);
    EXPECT_FLOAT_EQ(channel->parms.volume, 2.0f);
    EXPECT_FLOAT_EQ(channel->parms.maxDistance, 7.0f);
}

TEST_F(SoundEmitters, AmplitudeFollowsWhatPlays) {
    AddFile("sound/test2.sndshd", "");
    zkSoundEmitterLocal* emitter = NewEmitter();
    EXPECT_FLOAT_EQ(emitter->CurrentAmplitude(), 0.0f);
    // A missing file plays the default tone, whose amplitude is full.
    emitter->StartSound(Shader("sound/missing"), 4, 0.0f, 0, true);
    EXPECT_FLOAT_EQ(emitter->CurrentChannelAmplitude(4), 1.0f);
    EXPECT_FLOAT_EQ(emitter->CurrentChannelAmplitude(5), 0.0f);
    EXPECT_FLOAT_EQ(emitter->CurrentJawFlapAmplitude(4), 0.0f);
    // By now the tone has run out. No reap was asked for, yet the amplitude has to drop to zero.
    SetClock(60000);
    EXPECT_FLOAT_EQ(emitter->CurrentAmplitude(), 0.0f);
}

TEST_F(SoundEmitters, FreedEmittersAreReapedWhenSilentAndResetClearsThem) {
    zkSoundEmitterLocal* emitter = NewEmitter();
    emitter->StartSound(Shader("oneShot"), 0, 0.0f, 0, true);
    // Freeing with false lets the sound play out. The reap returns true, meaning the emitter may
    // be taken back, only once it is both freed and silent.
    emitter->Free(false);
    EXPECT_FALSE(emitter->ReapFinishedChannels(world->GetSoundTime()));
    SetClock(12000);
    EXPECT_TRUE(emitter->ReapFinishedChannels(world->GetSoundTime()));

    zkSoundEmitterLocal* other = NewEmitter();
    other->StartSound(Shader("loop3"), 0, 0.0f, 0, true);
    other->UpdateEmitter(zkVec3(1.0f, 2.0f, 3.0f), 7, nullptr);
    // Freeing with true cuts the sound at once and clears the emitter's state, including the
    // listener id 7 set just above.
    other->Free(true);
    EXPECT_EQ(other->NumChannels(), 0);
    EXPECT_EQ(other->ListenerId(), 0);
    EXPECT_TRUE(other->IsFreed());
}

// No mix pass runs on a dedicated server, so a freed emitter goes back at once:
// a long match frees one per removed entity and the list must not grow with them.
TEST_F(SoundEmitters, ADedicatedServerTakesFreedEmittersBackAtOnce) {
    SetCVar("net_serverDedicated", "1");
    zkSoundEmitterLocal* first = NewEmitter();
    zkSoundEmitterLocal* last = NewEmitter();
    // The count includes the world's local emitter at index 0, so two allocations make three.
    ASSERT_EQ(world->NumEmitters(), 3);
    for (int round = 0; round < 100; round++) {
        NewEmitter()->Free(false);
    }
    EXPECT_EQ(world->NumEmitters(), 3);
    // Taking an emitter out closes the gap: last moves from index 2 to 1. Indexes are therefore
    // not stable here and must not be kept across a free.
    first->Free(false);
    ASSERT_EQ(world->NumEmitters(), 2);
    EXPECT_EQ(last->Index(), 1);
    EXPECT_EQ(world->EmitterForIndex(1), last);

    SetCVar("net_serverDedicated", "0");
    last->Free(false);
    EXPECT_EQ(world->NumEmitters(), 2) << "with output, the mix pass reaps";
}

TEST_F(SoundEmitters, WorldEmittersByIndex) {
    EXPECT_EQ(world->NumEmitters(), 1);
    // Index 0 belongs to the local emitter and is reported as null. The first allocated one gets
    // index 1, and an index equal to the count throws.
    EXPECT_EQ(world->EmitterForIndex(0), nullptr);
    zkSoundEmitter* first = world->AllocSoundEmitter();
    EXPECT_EQ(first->Index(), 1);
    EXPECT_EQ(world->EmitterForIndex(1), first);
    EXPECT_THROW(world->EmitterForIndex(2), zkException);
    EXPECT_NE(TestHost().common.Output().find("zkSoundWorldLocal::EmitterForIndex: 2 >= 2"), std::string::npos);
    EXPECT_EQ(world->AllocSoundEmitterIndex(), 2);

    static_cast<zkSoundEmitterLocal*>(first)->StartSound(Shader("loop3"), 0, 0.0f, 0, true);
    world->StopAllSounds();
    EXPECT_EQ(world->ChannelsInUse(), 0);
    // Only the local emitter survives. The others go back to the pool, so first must not be used
    // after this call.
    world->ClearAllSoundEmitters();
    EXPECT_EQ(world->NumEmitters(), 1);
    EXPECT_EQ(world->EmittersInUse(), 1);
}

TEST_F(SoundEmitters, PlayShaderDirectlyUsesTheLocalEmitter) {
    EXPECT_EQ(world->PlayShaderDirectly("oneShot", 3), 1000);
    zkSoundEmitterLocal* local = world->LocalEmitter();
    ASSERT_EQ(local->NumChannels(), 1);
    // The shader text has no global flag. The direct call adds it, so the sound doesn't depend on
    // a position.
    EXPECT_NE(local->Channel(0)->parms.soundShaderFlags & SSF_GLOBAL, 0);
    EXPECT_EQ(world->PlayShaderDirectly("", 3), 0);
    EXPECT_FALSE(local->CurrentlyPlaying(3));
}

TEST_F(SoundEmitters, ClassFadesAndTheirBadClass) {
    world->FadeSoundClasses(SC_MUSIC, -60.0f, 1.0f);
    EXPECT_FLOAT_EQ(world->ClassFade(SC_MUSIC).LevelAt(11000), -60.0f);
    // The other classes must stay at 0 dB: a fade touches one class and no more.
    for (int soundClass = SC_NORMAL; soundClass < SC_MUSIC; soundClass++) {
        EXPECT_FLOAT_EQ(world->ClassFade(soundClass).LevelAt(11000), 0.0f) << soundClass;
    }
    EXPECT_THROW(world->FadeSoundClasses(5, -60.0f, 1.0f), zkException);
    EXPECT_NE(TestHost().common.Output().find("zkSoundWorldLocal::FadeSoundClasses: bad soundClass 5"),
              std::string::npos);
}

TEST_F(SoundEmitters, PauseStopsTheClockAndUnpauseFadesIn) {
    TestHost().sys.milliseconds = 100000;
    // Takes the host time of 100000 as the starting point before the clock value is stored for
    // comparison.
    system.Frame();
    const int before = world->GetSoundTime();
    world->Pause();
    EXPECT_TRUE(world->IsPaused());
    TestHost().sys.milliseconds = 105000;
    system.Frame();
    EXPECT_EQ(world->GetSoundTime(), before);
    world->UnPause();
    EXPECT_FALSE(world->IsPaused());
    // The 5000 ms of host time spent paused are dropped, not caught up. Otherwise one-shots would
    // run out during a pause.
    EXPECT_EQ(world->GetSoundTime(), before);
    // The world comes back over 250 ms, from -60 to 0 dB, so it is at -30 after 125 ms.
    EXPECT_FLOAT_EQ(world->UnpauseFade().LevelAt(before), -60.0f);
    EXPECT_FLOAT_EQ(world->UnpauseFade().LevelAt(before + 125), -30.0f);
    EXPECT_FLOAT_EQ(world->UnpauseFade().LevelAt(before + 250), 0.0f);
    // Only the 16 ms since the unpause count. A clock that still measured from before the pause
    // would jump by 5016.
    TestHost().sys.milliseconds = 105016;
    system.Frame();
    EXPECT_EQ(world->GetSoundTime(), before + 16);
}

// A listen server turning dedicated shuts sound down while its game goes on.
TEST_F(SoundEmitters, AShutdownLeavesParsedShadersAndPlayingSoundsUsable) {
    const zkSoundShader* shader = Shader("oneShot");
    zkSoundEmitterLocal* emitter = NewEmitter();
    ASSERT_EQ(emitter->StartSound(shader, 1, 0.0f, 0, true), 1000);
    system.SetPlayingSoundWorld(world);
    system.Shutdown();

    // The system's list is empty, but the shader and the playing channel still point to their
    // samples. Those must therefore outlive the list, stripped of their data and marked as
    // unloaded.
    EXPECT_TRUE(system.Samples().empty());
    EXPECT_FLOAT_EQ(shader->GetLengthSeconds(), 0.0f);
    EXPECT_TRUE(shader->HasUnloadedSample());
    // The mix pass meets a channel whose sample has no data and has to set it silent instead of
    // reading from it.
    world->RunMixPass();
    EXPECT_FLOAT_EQ(emitter->Channel(0)->level, SOUND_SILENT_DB);
    Tick(16);
    // Without its data the sample has no length: a new sound ends at once and both are reaped.
    EXPECT_EQ(emitter->StartSound(shader, 2, 0.0f, 0, true), 0);
    EXPECT_EQ(emitter->NumChannels(), 2);
    // The clock now reads 11216. The first channel ended at 11100 and the second, with no length,
    // at 10016 + 100 = 10116, so the mix pass reaps both.
    Tick(1200);
    world->RunMixPass();
    EXPECT_EQ(emitter->NumChannels(), 0);
    system.SetPlayingSoundWorld(nullptr);
}

TEST_F(SoundEmitters, OperationsSitInTheirSlots) {
    // Fixes the order of the virtual functions. Adding, removing or moving one ahead of these
    // shifts the later slots and breaks any caller built against the old order. Reset comes right
    // after the last interface slot checked here, so it starts the local class's own part of the
    // table.
    EXPECT_EQ(VtableIndex(&zkSoundEmitter::Free), TableIndexOfSlot(1));
    EXPECT_EQ(VtableIndex(&zkSoundEmitter::UpdateEmitterEx), TableIndexOfSlot(2));
    EXPECT_EQ(VtableIndex(&zkSoundEmitter::StartSound), TableIndexOfSlot(4));
    EXPECT_EQ(VtableIndex(&zkSoundEmitter::ModifySoundFields), TableIndexOfSlot(5));
    EXPECT_EQ(VtableIndex(&zkSoundEmitter::StopSound), TableIndexOfSlot(7));
    EXPECT_EQ(VtableIndex(&zkSoundEmitter::GetChannelParms), TableIndexOfSlot(9));
    EXPECT_EQ(VtableIndex(&zkSoundEmitter::CurrentJawFlapAmplitude), TableIndexOfSlot(12));
    EXPECT_EQ(VtableIndex(&zkSoundEmitter::Index), TableIndexOfSlot(14));
    EXPECT_EQ(VtableIndex(&zkSoundEmitterLocal::Reset), TableIndexOfSlot(15));
}

}  // namespace
