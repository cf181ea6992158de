// The mix pass over a hand-built map of two areas joined by one portal:
// distance attenuation, portal paths and closed doors, the ranking that
// hands out voices, cvar limits, reaping, and the listener.

#include <AL/al.h>

#include <cmath>

#include "framework/decl/DeclManagerLocal.h"
#include "sound/OpenAL/AL_SoundSample.h"
#include "sound/SoundWorldLocal.h"
#include "tests/sound/SoundFixture.h"
#include "tests/support/VtableIndex.h"

namespace {

constexpr uint32_t RATE = 44100;
constexpr float UNITS_PER_METRE = zkSoundWorld::UNITS_PER_METRE;
constexpr float METRES_PER_UNIT = zkSoundWorld::METRES_PER_UNIT;
constexpr float PORTAL_HALF_SIZE = 64.0f;
constexpr float OUTSIDE_BELOW_Z = -50.0f;

// Area 0 is x < 0, area 1 is x >= 0; the portal is the square of side 128
// around the origin in the plane x = 0. Below z = -50 is outside every area.
class TwoAreas : public zkSoundAreaSource {
public:
    TwoAreas() {
        portal.areas[0] = 0;
        portal.areas[1] = 1;
        const float s = PORTAL_HALF_SIZE;
        // Wound so that normal x edge points out of the portal.
        portal.winding = {zkVec3(0, -s, -s), zkVec3(0, -s, s), zkVec3(0, s, s), zkVec3(0, s, -s)};
        portal.normal = zkVec3(1.0f, 0.0f, 0.0f);
        portal.dist = 0.0f;
    }
    int PointInArea(const zkVec3& point) const override {
        if (point.z < OUTSIDE_BELOW_Z) {
            return -1;
        }
        return point.x < 0.0f ? 0 : 1;
    }
    int NumPortalsInArea(int) const override { return 1; }
    const soundPortal_t& GetPortal(int, int) const override { return portal; }

    soundPortal_t portal;
};

class SoundMix : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        AddWav("sound/mono.wav", 1000, 1);
        AddWav("sound/stereo.wav", 1000, 2);
        AddWav("sound/stereo2.wav", 1000, 2);
        AddFile("sound/test.sndshd",
                "sound near { mindistance 1 maxdistance 11 looping sound/mono }\n"
                "sound mono { looping sound/mono }\n"
                "sound stereo { mindistance 1 maxdistance 11 looping sound/stereo }\n"
                "sound oneShot { sound/mono }\n"
                "sound tune { soundClass SC_MUSIC looping sound/mono }\n"
                "sound door { mindistance 1 maxdistance 11 looping leadin sound/stereo sound/stereo2 }\n"
                "sound speech { mindistance 1 maxdistance 11 subtitle 0 \"hello\" subtitle2 0.5 \"there\" "
                "sound/mono }\n"
                "sound missing { mindistance 1 maxdistance 11 looping sound/absent }\n"
                "sound softStart { mindistance 1 maxdistance 11 leadinVolume 0.5 looping noRandomStart "
                "leadin sound/mono sound/mono }\n");
        declManagerLocal.Init();
        world = static_cast<zkSoundWorldLocal*>(system.AllocSoundWorld(nullptr));
        system.SetPlayingSoundWorld(world);
        world->AdvanceTimeAndFadeIn(10000);
        // Past the fade-in, so levels show only what the test sets up.
        Settle();
    }
    void TearDown() override {
        system.SetPlayingSoundWorld(nullptr);
        system.FreeSoundWorld(world);
        declManagerLocal.Shutdown();
        SoundTest::TearDown();
    }
    // Lets the unpause fade finish without moving anything else.
    void Settle() { const_cast<classFade_t&>(world->UnpauseFade()).SetLevel(0.0f); }
    void AddWav(const std::string& path, int lengthMs, int channels) {
        const size_t frames = RATE * static_cast<uint32_t>(lengthMs) / 1000;
        AddFile(path, PcmWav(std::vector<int16_t>(frames * static_cast<size_t>(channels), 100), channels, RATE));
    }
    const zkSoundShader* Shader(const char* name) { return declManagerLocal.FindSoundShader(name, true); }
    void Listen(const zkVec3& origin) {
        world->PlaceListener(origin, zkMat3(zkVec3(1, 0, 0), zkVec3(0, 1, 0), zkVec3(0, 0, 1)), 1);
    }
    zkSoundEmitterLocal* Emit(const char* shader, const zkVec3& origin, int channel = 0) {
        zkSoundEmitterLocal* emitter = static_cast<zkSoundEmitterLocal*>(world->AllocSoundEmitter());
        emitter->UpdateEmitter(origin, 0, nullptr);
        emitter->StartSound(Shader(shader), channel, 0.0f, 0, true);
        return emitter;
    }
    // Emitters in a row from 1 m to under 11 m, each quieter than the last.
    std::vector<zkSoundEmitterLocal*> Row(const char* shader, int count) {
        std::vector<zkSoundEmitterLocal*> row;
        for (int i = 0; i < count; i++) {
            const float metres = 1.0f + 0.15f * static_cast<float>(i);
            row.push_back(Emit(shader, zkVec3(-metres * UNITS_PER_METRE, 0.0f, 0.0f)));
        }
        return row;
    }
    static int Voiced(const std::vector<zkSoundEmitterLocal*>& row) {
        int count = 0;
        for (const zkSoundEmitterLocal* emitter : row) {
            count += emitter->Channel(0)->voice != nullptr ? 1 : 0;
        }
        return count;
    }

    zkSoundWorldLocal* world = nullptr;
    TwoAreas areas;
};

// A frame of the sound system finds the audible subtitled channels itself:
// the line due shows, the next follows at its delay, and out of hearing
// nothing is added.
TEST_F(SoundMix, TheFrameShowsTheSubtitlesOfAudibleSounds) {
    RecordingDisplay display;
    system.SetSubtitleDisplay(&display);
    Listen(zkVec3(0, 0, 0));
    Emit("speech", zkVec3(-20.0f * UNITS_PER_METRE, 0, 0));  // past its maximum distance
    system.Frame();
    EXPECT_TRUE(system.ActiveSubtitles().empty());

    Emit("speech", zkVec3(-2.0f * UNITS_PER_METRE, 0, 0));
    system.Frame();
    EXPECT_EQ(display.shown, std::vector<std::string>{"hello"});
    world->AdvanceTimeAndFadeIn(600);
    Settle();
    system.Frame();
    system.Frame();
    EXPECT_EQ(display.shown, std::vector<std::string>{"there"});
    system.SetSubtitleDisplay(nullptr);
}

TEST_F(SoundMix, DistanceAttenuatesBetweenMinAndMax) {
    Listen(zkVec3(-1.0f, 0.0f, 0.0f));
    const struct {
        float metres;
        float level;
    } cases[] = {{0.5f, 0.0f}, {1.0f, 0.0f}, {2.0f, -1.8242f}, {6.0f, SoundScaleToDb(0.25f)}, {11.0f, -60.0f}};
    for (const auto& c : cases) {
        zkSoundEmitterLocal* emitter =
            Emit("near", zkVec3(-1.0f - c.metres * UNITS_PER_METRE, 0.0f, 0.0f));
        world->RunMixPass();
        EXPECT_NEAR(emitter->Channel(0)->level, c.level, 0.01f) << c.metres;
        emitter->Free(true);
    }
}

TEST_F(SoundMix, AClosedDoorAddsDistanceFromTheClampedCrossing) {
    world->SetAreaSource(&areas);
    Listen(zkVec3(-100.0f, 0.0f, 0.0f));
    zkSoundEmitterLocal* straight = Emit("mono", zkVec3(100.0f, 0.0f, 0.0f));
    zkSoundEmitterLocal* aside = Emit("mono", zkVec3(100.0f, 200.0f, 0.0f));
    world->RunMixPass();
    EXPECT_NEAR(straight->PathDistance(), 200.0f * METRES_PER_UNIT, 0.001f);
    // The line to the listener crosses x = 0 at y = 100, outside the portal: clamped to its edge at y = 64.
    const zkVec3 edge(0.0f, PORTAL_HALF_SIZE, 0.0f);
    const float around = (edge - zkVec3(100.0f, 200.0f, 0.0f)).Length() + (zkVec3(-100.0f, 0.0f, 0.0f) - edge).Length();
    EXPECT_NEAR(aside->PathDistance(), around * METRES_PER_UNIT, 0.001f);
    EXPECT_NEAR(aside->ApparentOrigin().y, PORTAL_HALF_SIZE, 0.001f);

    areas.portal.blockingBits = 1;
    world->RunMixPass();
    EXPECT_NEAR(straight->PathDistance(), 350.0f * METRES_PER_UNIT, 0.001f);
    EXPECT_NEAR(aside->PathDistance(), (around + 150.0f) * METRES_PER_UNIT, 0.001f);
    EXPECT_NEAR(straight->ListenerDistance(), 200.0f * METRES_PER_UNIT, 0.001f);
}

// Outside every area: an emitter that was inside goes on from its last area
// (here behind the closed door), one never inside gets no path search at
// all, and a listener outside hears nothing.
// Doors close with blocking bit 1 or 4; without occlusion, or for channels
// that ask for none, sound goes straight through walls.
TEST_F(SoundMix, OnlyClosedDoorsAndOcclusionLengthenThePath) {
    world->SetAreaSource(&areas);
    Listen(zkVec3(-100.0f, 0.0f, 0.0f));
    const float straight = (zkVec3(100.0f, 200.0f, 0.0f) - zkVec3(-100.0f, 0.0f, 0.0f)).Length() * METRES_PER_UNIT;
    const zkVec3 edge(0.0f, PORTAL_HALF_SIZE, 0.0f);
    const float around = ((edge - zkVec3(100.0f, 200.0f, 0.0f)).Length() +
                          (zkVec3(-100.0f, 0.0f, 0.0f) - edge).Length()) * METRES_PER_UNIT;
    const float door = 150.0f * METRES_PER_UNIT;
    const struct {
        int blockingBits;
        const char* useOcclusion;
        int flags;
        float path;
    } cases[] = {
        {0, "1", 0, around},           {1, "1", 0, around + door},  {4, "1", 0, around + door},
        {2, "1", 0, around},           {1, "0", 0, straight},       {1, "1", SSF_NO_OCCLUSION, straight},
    };
    for (const auto& c : cases) {
        areas.portal.blockingBits = c.blockingBits;
        SetCVar("s_useOcclusion", c.useOcclusion);
        zkSoundEmitterLocal* emitter = Emit("mono", zkVec3(100.0f, 200.0f, 0.0f));
        emitter->Channel(0)->parms.soundShaderFlags |= c.flags;
        world->RunMixPass();
        EXPECT_NEAR(emitter->PathDistance(), c.path, 0.001f)
            << c.blockingBits << " " << c.useOcclusion << " " << c.flags;
        world->ClearAllSoundEmitters();
    }
}

TEST_F(SoundMix, PointsOutsideEveryAreaKeepTheLastAreaOrGoSilent) {
    world->SetAreaSource(&areas);
    areas.portal.blockingBits = 1;
    Listen(zkVec3(-100.0f, 0.0f, 0.0f));
    zkSoundEmitterLocal* wandering = Emit("mono", zkVec3(100.0f, 0.0f, 0.0f));
    world->RunMixPass();
    EXPECT_NEAR(wandering->PathDistance(), 350.0f * METRES_PER_UNIT, 0.001f);

    const zkVec3 buried(100.0f, 0.0f, 2.0f * OUTSIDE_BELOW_Z);
    wandering->UpdateEmitter(buried, 0, nullptr);
    zkSoundEmitterLocal* neverInside = Emit("mono", buried);
    world->RunMixPass();
    const float straight = (buried - zkVec3(-100.0f, 0.0f, 0.0f)).Length();
    EXPECT_NEAR(wandering->PathDistance(), (straight + 150.0f) * METRES_PER_UNIT, 0.001f);
    EXPECT_NEAR(neverInside->PathDistance(), straight * METRES_PER_UNIT, 0.001f);
    EXPECT_GT(neverInside->Channel(0)->level, SOUND_SILENT_DB);

    Listen(zkVec3(-100.0f, 0.0f, 2.0f * OUTSIDE_BELOW_Z));
    world->RunMixPass();
    EXPECT_EQ(wandering->Channel(0)->level, SOUND_SILENT_DB);
    EXPECT_EQ(neverInside->Channel(0)->level, SOUND_SILENT_DB);
}

TEST_F(SoundMix, TheLoudestKeepVoicesWithinTheLimits) {
    OpenHardware();
    const std::vector<zkSoundEmitterLocal*> mono = Row("near", 60);
    world->RunMixPass();
    EXPECT_EQ(Voiced(mono), 47);
    // Farther emitters are quieter: the last 13 have none.
    for (int i = 47; i < 60; i++) {
        EXPECT_EQ(mono[static_cast<size_t>(i)]->Channel(0)->voice, nullptr) << i;
    }
    world->ClearAllSoundEmitters();

    const std::vector<zkSoundEmitterLocal*> stereo = Row("stereo", 40);
    world->RunMixPass();
    EXPECT_EQ(Voiced(stereo), 32);
    EXPECT_NE(stereo[31]->Channel(0)->voice, nullptr);
    EXPECT_EQ(stereo[32]->Channel(0)->voice, nullptr);
}

TEST_F(SoundMix, LevelsFarOutOfRangeRankAtTheEnds) {
    OpenHardware();
    Listen(zkVec3(-UNITS_PER_METRE, 0.0f, 0.0f));
    zkSoundEmitterLocal* plain = Emit("mono", zkVec3(-UNITS_PER_METRE, 0.0f, 0.0f));
    zkSoundEmitterLocal* roaring = Emit("mono", zkVec3(-UNITS_PER_METRE, 0.0f, 0.0f));
    zkSoundEmitterLocal* buried = Emit("mono", zkVec3(-UNITS_PER_METRE, 0.0f, 0.0f));
    zkSoundEmitterLocal* unknown = Emit("mono", zkVec3(-UNITS_PER_METRE, 0.0f, 0.0f));
    // What a demo's fade records may ask for: levels beyond any score, or none at all.
    roaring->FadeSound(0, 3e38f, 0.0f);
    buried->FadeSound(0, -3e38f, 0.0f);
    unknown->FadeSound(0, std::nanf(""), 0.0f);
    world->RunMixPass();
    EXPECT_FLOAT_EQ(plain->Channel(0)->level, 0.0f);
    EXPECT_GT(roaring->Channel(0)->level, 1e38f);
    EXPECT_FLOAT_EQ(buried->Channel(0)->level, -60.0f);
    // With room for one channel the loudest level keeps the one voice.
    SetCVar("s_maxEmitterChannels", "1");
    SetCVar("s_cushionFadeChannels", "0");
    world->RunMixPass();
    EXPECT_NE(roaring->Channel(0)->voice, nullptr);
    EXPECT_EQ(plain->Channel(0)->voice, nullptr);
    EXPECT_EQ(buried->Channel(0)->voice, nullptr);
}

TEST_F(SoundMix, MaxEmitterChannelsAndCushionCvarsStayInsideTheList) {
    OpenHardware();
    const std::vector<zkSoundEmitterLocal*> row = Row("near", 60);
    const struct {
        const char* maxChannels;
        const char* cushionChannels;
        int voiced;
    } cases[] = {{"100", "2", 47}, {"10", "2", 10}, {"0", "2", 0}, {"-5", "2", 0}, {"48", "1000", 47},
                 {"48", "-1000", 47}};
    for (const auto& c : cases) {
        SetCVar("s_maxEmitterChannels", c.maxChannels);
        SetCVar("s_cushionFadeChannels", c.cushionChannels);
        world->RunMixPass();
        EXPECT_EQ(Voiced(row), c.voiced) << c.maxChannels << " " << c.cushionChannels;
    }
}

// The cushion target is the level at the cushion position raised to
// silence and then lowered to the limit, so a limit below silence is the
// target whatever plays, and the cushion steps towards it.
TEST_F(SoundMix, ACushionLimitBelowSilenceIsTheTarget) {
    const std::vector<zkSoundEmitterLocal*> row = Row("near", 60);
    for (zkSoundEmitterLocal* emitter : row) {
        emitter->Channel(0)->parms.volume = 0.0001f;  // far below silence
    }
    const float step = 60.0f / 60.0f;
    world->RunMixPass();
    EXPECT_FLOAT_EQ(world->CurrentCushion(), -60.0f) << "the default limit of -30 leaves the cushion at silence";
    SetCVar("s_cushionFadeLimit", "-70");
    world->RunMixPass();
    EXPECT_FLOAT_EQ(world->CurrentCushion(), -60.0f - step);
    world->RunMixPass();
    EXPECT_FLOAT_EQ(world->CurrentCushion(), -60.0f - 2.0f * step);
}

TEST_F(SoundMix, OnlyThePlayingWorldIsHeard) {
    Listen(zkVec3(0.0f, 0.0f, 0.0f));
    zkSoundEmitterLocal* emitter = Emit("mono", zkVec3(-10.0f, 0.0f, 0.0f));
    world->RunMixPass();
    EXPECT_GT(emitter->Channel(0)->level, -60.0f);
    system.SetPlayingSoundWorld(nullptr);
    EXPECT_FLOAT_EQ(emitter->Channel(0)->level, -60.0f);
    // Updating a world that is not the playing one leaves it silent.
    world->RunMixPass();
    EXPECT_FLOAT_EQ(emitter->Channel(0)->level, -60.0f);
}

TEST_F(SoundMix, ReapingMovesTheLastEmitterIntoTheFreedSlot) {
    zkSoundEmitterLocal* first = Emit("oneShot", zkVec3(-10.0f, 0.0f, 0.0f));
    zkSoundEmitterLocal* last = Emit("mono", zkVec3(-20.0f, 0.0f, 0.0f));
    ASSERT_EQ(first->Index(), 1);
    ASSERT_EQ(last->Index(), 2);
    first->Free(false);
    world->AdvanceTimeAndFadeIn(2000);
    world->RunMixPass();
    EXPECT_EQ(world->NumEmitters(), 2);
    EXPECT_EQ(last->Index(), 1);
    EXPECT_EQ(world->EmitterForIndex(1), last);
}

TEST_F(SoundMix, ListenerLockAndConstantShake) {
    world->SetAreaSource(&areas);
    Listen(zkVec3(-5.0f, 0.0f, 0.0f));
    EXPECT_EQ(world->ListenerArea(), 0);
    SetCVar("s_lockListener", "1");
    Listen(zkVec3(5.0f, 0.0f, 0.0f));
    EXPECT_EQ(world->ListenerArea(), 0);
    EXPECT_FLOAT_EQ(world->ListenerOrigin().x, -5.0f);
    SetCVar("s_lockListener", "0");
    Listen(zkVec3(5.0f, 0.0f, 0.0f));
    EXPECT_EQ(world->ListenerArea(), 1);

    SetCVar("s_constantAmplitude", "0.5");
    EXPECT_FLOAT_EQ(world->CurrentShakeAmplitude(0, zkVec3(0, 0, 0)), 0.5f);
    SetCVar("s_constantAmplitude", "-1");
    EXPECT_FLOAT_EQ(world->CurrentShakeAmplitude(0, zkVec3(0, 0, 0)), 0.0f);
}

TEST_F(SoundMix, MusicClassFadesOnlyMusic) {
    Listen(zkVec3(0.0f, 0.0f, 0.0f));
    zkSoundEmitterLocal* emitter = Emit("mono", zkVec3(-10.0f, 0.0f, 0.0f));
    zkSoundEmitterLocal* music = Emit("tune", zkVec3(-10.0f, 0.0f, 0.0f));
    world->RunMixPass();
    const float before = emitter->Channel(0)->level;
    EXPECT_NEAR(music->Channel(0)->level, before, 0.001f);
    world->FadeSoundClasses(SC_MUSIC, -60.0f, 1.0f);
    world->AdvanceTimeAndFadeIn(1000);
    Settle();
    world->RunMixPass();
    EXPECT_NEAR(emitter->Channel(0)->level, before, 0.001f);
    EXPECT_FLOAT_EQ(music->Channel(0)->level, -60.0f);
}

TEST_F(SoundMix, ShowVoicesPrintsTheRankedChannelsWhenTheReportChanges) {
    Listen(zkVec3(0.0f, 0.0f, 0.0f));
    zkSoundEmitterLocal* looping = Emit("near", zkVec3(2.0f * UNITS_PER_METRE, 0.0f, 0.0f), 3);
    Emit("oneShot", zkVec3(0.0f, 0.0f, 0.0f));
    Emit("door", zkVec3(6.0f * UNITS_PER_METRE, 0.0f, 0.0f), 1);
    TestHost().common.Clear();
    world->RunMixPass();
    EXPECT_EQ(Output(), "");

    SetCVar("s_showVoices", "1");
    world->RunMixPass();
    const std::string report =
        "currentCushionDB: -60.0  freeVoices: 0 zombieVoices: 0 buffers:0/0\n"
        "  0.0 db [  2: 0] 44khz*1 sound/mono\n"
        " -1.8 db [  1: 3] 44khz*1 <LOOPING> sound/mono\n"
        "-12.0 db [  3: 1] 44khz*2 sound/stereo | 44khz*2 sound/stereo2\n";
    EXPECT_EQ(Output(), report);
    world->RunMixPass();
    EXPECT_EQ(Output(), report);

    looping->StopSound(3);
    world->RunMixPass();
    EXPECT_EQ(Output().substr(report.size()),
              "currentCushionDB: -60.0  freeVoices: 0 zombieVoices: 0 buffers:0/0\n"
              "  0.0 db [  2: 0] 44khz*1 sound/mono\n"
              "-12.0 db [  3: 1] 44khz*2 sound/stereo | 44khz*2 sound/stereo2\n");
}

// The voice keeps its centre share, the channel's minimum distance in world
// units and the world's voice-half value, set again at every update.
TEST_F(SoundMix, VoicesKeepTheirCentreShareDistanceAndHalfValue) {
    OpenHardware();
    Listen(zkVec3(0.0f, 0.0f, 0.0f));
    SetCVar("s_centerFractionVO", "0.75");
    zkSoundEmitterLocal* emitter = Emit("near", zkVec3(-2.0f * UNITS_PER_METRE, 0.0f, 0.0f));
    zkEmitterChannel* channel = emitter->Channel(0);
    const struct {
        int flags;
        float share;
    } cases[] = {{0, 0.0f},
                 {SSF_CENTER, 1.0f},
                 {SSF_VOICE_OVER, 0.75f},
                 {SSF_JAWFLAP, 0.75f},
                 {SSF_CENTER | SSF_JAWFLAP, 1.0f},
                 {SSF_OMNIDIRECTIONAL, 0.0f}};
    for (const auto& c : cases) {
        channel->parms.soundShaderFlags = c.flags;
        world->RunMixPass();
        ASSERT_NE(channel->voice, nullptr) << c.flags;
        EXPECT_FLOAT_EQ(channel->voice->CenterShare(), c.share) << c.flags;
    }
    EXPECT_NEAR(channel->voice->Distance(), 1.0f * UNITS_PER_METRE, 0.001f);
    EXPECT_FLOAT_EQ(channel->voice->HalfValue(), 0.0f);
    world->SetVoiceHalfFlag(true);
    world->RunMixPass();
    EXPECT_FLOAT_EQ(channel->voice->HalfValue(), 0.5f);
    world->SetVoiceHalfFlag(false);
    world->RunMixPass();
    EXPECT_FLOAT_EQ(channel->voice->HalfValue(), 0.0f);
}

// Who hears a channel: private sounds only their own listener, anti-private
// ones everybody else; one emitter alone under s_singleEmitter; nothing under
// either mute; no music under the music mute; no missing file without the
// default tone; the lead-in at the shader's lead-in volume.
TEST_F(SoundMix, ListenersMutesAndMissingFilesDecideWhoHearsAChannel) {
    const float atTwoMetres = 12.0f * std::log2(0.9f);
    const auto mute = &zkSoundSystemLocal::SetMute;
    const auto secondary = &zkSoundSystemLocal::SetSecondaryMute;
    const auto music = &zkSoundSystemLocal::SetMuteMusic;
    const struct {
        const char* what;
        const char* shader;
        int emitterListener;  // the world's listener is 1
        int extraFlags;
        const char* cvar;  // set to value for the case
        const char* value;
        void (zkSoundSystemLocal::*muting)(bool);
        float level;
    } cases[] = {
        {"plain", "near", 0, 0, nullptr, nullptr, nullptr, atTwoMetres},
        {"private, someone else's", "near", 0, SSF_PRIVATE, nullptr, nullptr, nullptr, -60.0f},
        {"private, the listener's own", "near", 1, SSF_PRIVATE, nullptr, nullptr, nullptr, 0.0f},
        {"anti-private, the listener's own", "near", 1, SSF_ANTI_PRIVATE, nullptr, nullptr, nullptr, -60.0f},
        {"anti-private, someone else's", "near", 0, SSF_ANTI_PRIVATE, nullptr, nullptr, nullptr, atTwoMetres},
        {"another emitter alone", "near", 0, 0, "s_singleEmitter", "5", nullptr, -60.0f},
        {"this emitter alone", "near", 0, 0, "s_singleEmitter", "1", nullptr, atTwoMetres},
        {"muted", "near", 0, 0, nullptr, nullptr, mute, -60.0f},
        {"secondary mute", "near", 0, 0, nullptr, nullptr, secondary, -60.0f},
        {"music class, music muted", "tune", 0, 0, nullptr, nullptr, music, -60.0f},
        {"music flag, music muted", "near", 0, SSF_MUSIC, nullptr, nullptr, music, -60.0f},
        {"no music, music muted", "near", 0, 0, nullptr, nullptr, music, atTwoMetres},
        {"missing file, tone played", "missing", 0, 0, "s_playDefaultSound", "1", nullptr, atTwoMetres},
        {"missing file, no tone", "missing", 0, 0, "s_playDefaultSound", "0", nullptr, -60.0f},
        {"lead-in at its own volume", "softStart", 0, 0, nullptr, nullptr, nullptr, atTwoMetres - 6.0f},
    };
    Listen(zkVec3(0.0f, 0.0f, 0.0f));
    for (const auto& c : cases) {
        zkSoundEmitterLocal* emitter = static_cast<zkSoundEmitterLocal*>(world->AllocSoundEmitter());
        ASSERT_EQ(emitter->Index(), 1) << c.what;
        emitter->UpdateEmitter(zkVec3(-2.0f * UNITS_PER_METRE, 0.0f, 0.0f), c.emitterListener, nullptr);
        ASSERT_GT(emitter->StartSound(Shader(c.shader), 0, 0.0f, c.extraFlags, true), 0) << c.what;
        const std::string before = c.cvar != nullptr ? cvars->GetString(c.cvar) : "";
        if (c.cvar != nullptr) {
            SetCVar(c.cvar, c.value);
        }
        if (c.muting != nullptr) {
            (system.*c.muting)(true);
        }
        world->RunMixPass();
        EXPECT_NEAR(emitter->Channel(0)->level, c.level, 0.01f) << c.what;
        if (c.muting != nullptr) {
            (system.*c.muting)(false);
        }
        if (c.cvar != nullptr) {
            SetCVar(c.cvar, before.c_str());
        }
        world->ClearAllSoundEmitters();
    }
}

// A voice sits where the sound comes from in the listener's own axes, at the
// listener for global sounds and the listener's own; its pitch is the clamped
// timescale times the world's pitch scale times the shader's shift.
TEST_F(SoundMix, VoicesSitInTheListenersAxesAndTakeTheWorldsPitch) {
    OpenHardware();
    // Turned a quarter left: forward is +y, left is -x.
    world->PlaceListener(zkVec3(0, 0, 0), zkMat3(zkVec3(0, 1, 0), zkVec3(-1, 0, 0), zkVec3(0, 0, 1)), 1);
    zkSoundEmitterLocal* ahead = Emit("near", zkVec3(0.0f, 2.0f * UNITS_PER_METRE, 10.0f));
    zkSoundEmitterLocal* global = Emit("near", zkVec3(0.0f, 2.0f * UNITS_PER_METRE, 0.0f));
    global->Channel(0)->parms.soundShaderFlags |= SSF_GLOBAL;
    zkSoundEmitterLocal* own = Emit("near", zkVec3(UNITS_PER_METRE, 0.0f, 0.0f));
    own->UpdateEmitter(zkVec3(UNITS_PER_METRE, 0.0f, 0.0f), 1, nullptr);
    ahead->Channel(0)->parms.frequencyShift = 0.8f;
    global->Channel(0)->parms.frequencyShift = 0.0f;  // no shift counts as 1
    SetCVar("timescale", "10");
    world->SetPitchScale(0.5f);
    world->RunMixPass();
    const zkSoundVoice_OpenAL* voice = ahead->Channel(0)->voice;
    ASSERT_NE(voice, nullptr);
    EXPECT_NEAR(voice->Position().x, 2.0f * UNITS_PER_METRE, 0.01f);
    EXPECT_NEAR(voice->Position().y, 0.0f, 0.01f);
    EXPECT_NEAR(voice->Position().z, 10.0f, 0.01f);
    for (const zkSoundEmitterLocal* atListener : {global, own}) {
        ASSERT_NE(atListener->Channel(0)->voice, nullptr);
        EXPECT_EQ(atListener->Channel(0)->voice->Position(), zkVec3(0.0f, 0.0f, 0.0f));
    }
    const auto pitchOf = [](const zkSoundVoice_OpenAL* v) {
        float pitch = 0.0f;
        alGetSourcef(v->Source(), AL_PITCH, &pitch);
        return pitch;
    };
    EXPECT_FLOAT_EQ(pitchOf(voice), 5.0f * 0.5f * 0.8f);
    EXPECT_FLOAT_EQ(pitchOf(global->Channel(0)->voice), 5.0f * 0.5f);
    SetCVar("timescale", "0.1");
    world->RunMixPass();
    EXPECT_FLOAT_EQ(pitchOf(voice), 0.2f * 0.5f * 0.8f);
}

// The shake is the sum of gain times shakes over the channels that already
// had their voice when their level was computed: none in the update that
// hands the voices out, all of them in the next.
TEST_F(SoundMix, ShakeAddsUpTheVoicedChannelsFromTheUpdateAfterTheyGotVoices) {
    OpenHardware();
    Listen(zkVec3(0.0f, 0.0f, 0.0f));
    zkSoundEmitterLocal* full = Emit("near", zkVec3(0.5f * UNITS_PER_METRE, 0.0f, 0.0f));
    zkSoundEmitterLocal* half = Emit("near", zkVec3(0.5f * UNITS_PER_METRE, 0.0f, 0.0f));
    zkSoundEmitterLocal* still = Emit("near", zkVec3(0.5f * UNITS_PER_METRE, 0.0f, 0.0f));
    full->Channel(0)->parms.shakes = 1.0f;
    half->Channel(0)->parms.shakes = 2.0f;
    half->Channel(0)->parms.volume = 0.5f;
    still->Channel(0)->parms.shakes = 0.0f;
    world->RunMixPass();
    EXPECT_FLOAT_EQ(world->CurrentShakeAmplitude(0, zkVec3(0, 0, 0)), 0.0f);
    world->RunMixPass();
    EXPECT_NEAR(world->CurrentShakeAmplitude(0, zkVec3(0, 0, 0)), 1.0f + 2.0f * 0.5f, 1e-4f);
    full->StopSound(0);
    world->AdvanceTimeAndFadeIn(16);
    Settle();
    world->RunMixPass();
    EXPECT_NEAR(world->CurrentShakeAmplitude(0, zkVec3(0, 0, 0)), 1.0f, 1e-4f);
}

// In a crowd the cushion climbs one dB per update towards the level at its
// position (46 with the defaults); then ranked channels at or below it fall
// silent and those in the band above it ramp from silence up to their own
// level. The channel past the voice limit is not ranked and keeps its level.
TEST_F(SoundMix, ACrowdRaisesTheCushionAndQuietRankedChannelsRampToSilence) {
    // 48 emitters from 1 m to 10.4 m: the levels the distances give, 12 log2(1 - (d - 1) / 10).
    const auto metres = [](int i) { return 1.0f + 0.2f * static_cast<float>(i); };
    const auto distanceLevel = [&](int i) { return 12.0f * std::log2(1.0f - (metres(i) - 1.0f) / 10.0f); };
    std::vector<zkSoundEmitterLocal*> crowd;
    for (int i = 0; i < 48; i++) {
        crowd.push_back(Emit("near", zkVec3(-metres(i) * UNITS_PER_METRE, 0.0f, 0.0f)));
    }
    world->RunMixPass();
    EXPECT_FLOAT_EQ(world->CurrentCushion(), -59.0f);
    for (int pass = 1; pass < 40; pass++) {
        world->RunMixPass();
    }
    const float cushion = world->CurrentCushion();
    EXPECT_NEAR(cushion, distanceLevel(46), 0.01f);
    const float over = 10.0f;
    int silenced = 0;
    int ramped = 0;
    for (int i = 0; i < 47; i++) {
        const float before = distanceLevel(i);
        const float after = crowd[static_cast<size_t>(i)]->Channel(0)->level;
        if (before <= cushion + 0.01f) {
            EXPECT_FLOAT_EQ(after, -60.0f) << i;
            silenced++;
        } else if (before < cushion + over) {
            EXPECT_NEAR(after, (before - cushion) / over * (cushion + over + 60.0f) - 60.0f, 0.01f) << i;
            ramped++;
        } else {
            EXPECT_NEAR(after, before, 0.01f) << i;
        }
    }
    EXPECT_GT(silenced, 0);
    EXPECT_GT(ramped, 0);
    EXPECT_NEAR(crowd[47]->Channel(0)->level, distanceLevel(47), 0.01f);
}

TEST_F(SoundMix, WorldOperationsSitInTheirSlots) {
    const struct {
        int index;
        int slot;
    } cases[] = {
        {VtableIndex(&zkSoundWorld::ClearAllSoundEmitters), 1},
        {VtableIndex(&zkSoundWorld::EmitterForIndex), 4},
        {VtableIndex(&zkSoundWorld::CurrentShakeAmplitudeAt), 6},
        {VtableIndex(&zkSoundWorld::PlaceListener), 8},
        {VtableIndex(&zkSoundWorld::EmptyHook11), 11},
        {VtableIndex(&zkSoundWorld::PlayShaderDirectly), 12},
        {VtableIndex(&zkSoundWorld::ProcessDemoCommand), 15},
        {VtableIndex(&zkSoundWorld::IsPaused), 19},
        {VtableIndex(&zkSoundWorld::ReadFromSaveGame), 23},
        {VtableIndex(&zkSoundWorld::SetVoiceHalfFlag), 25},
        {VtableIndex(&zkSoundWorld::SetDialogMode), 27},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.index, TableIndexOfSlot(c.slot)) << c.slot;
    }
}

}  // namespace
