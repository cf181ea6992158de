// The game player's view effects, drawn through a render system that
// records every 2D call: damage kicks, blur and blobs (once per 150 ms),
// the overlay's end, the vignette's health band, the letterbox bars, the
// motion blur's crop-capture-uncrop order, recoil, the spirit tint over a
// suspended overlay, a missing test material, the save round trip and the
// snapshot a peer sends, and the map's sun corona over the scene.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "baselib/containers/Dict.h"
#include "baselib/extras/BitPacking.h"
#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"
#include "framework/DeclManager.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/script/Thread.h"
#include "game/script/ThreadEventDefs.h"
#include "game/specific/player/Player.h"
#include "game/specific/world/SpringAndCorona.h"
#include "renderer/RenderSystem.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/player/PlayerWorldFixture.h"
#include "tests/game/support/CarrySnapshot.h"
#include "tests/game/support/DrawRecorder.h"

namespace {

class GamePlayerView : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        StartTinyMap();
        player = playertest::SpawnedPlayer(0);
        ASSERT_NE(player, nullptr);
        saved = renderSystem;
        renderSystem = &recorder;
        damage.Set("kick_time", "400");
        damage.Set("kick_amplitude", "2");
        damage.Set("mb_time", "300");
        damage.Set("mb_amplitude", "0.5");
        damage.Set("blob_time", "500");
        damage.Set("blob_width", "100");
        damage.Set("blob_height", "80");
        damage.Set("blob_x", "320");
        damage.Set("blob_y", "240");
        damage.Set("mtr_blob", "textures/blob");
        gameLocal.time += 1000;
    }
    void TearDown() override {
        renderSystem = saved;
        GameWorldTest::TearDown();
    }

    wqPlayerView& View() { return static_cast<wqPlayerView&>(player->playerView); }
    int LiveBlobs() const {
        int live = 0;
        for (int i = 0; i < zkPlayerView::MAX_SCREEN_BLOBS; i++) {
            live += player->playerView.Blob(i).finishTime > gameLocal.time ? 1 : 0;
        }
        return live;
    }
    void Render() {
        recorder.calls.clear();
        View().RenderPlayerView(nullptr);
    }

    playertest::PlayerCVarDefaults cvars;
    playertest::CVarRecord doubleVision{g_doubleVision, "1"};
    playertest::CVarRecord blurs{g_mbNumBlurs, "5"};
    playertest::CVarRecord frameSpan{g_mbFrameSpan, "10"};
    playertest::CVarRecord skipEffects{g_skipViewEffects, "0"};
    DrawRecorder recorder;
    zkRenderSystem* saved = nullptr;
    zkDict damage;
    wqPlayer* player = nullptr;
};

TEST_F(GamePlayerView, TwoHitsWithin150MsGiveOneKickBlobAndBlur) {
    View().DamageImpulse(zkVec3(1, 0, 0), &damage);
    const zkAngles firstKick = View().KickAngles();
    EXPECT_FLOAT_EQ(firstKick.pitch, 2.0f) << "(x + z) x the amplitude";
    EXPECT_EQ(View().MotionBlurEndTime(), gameLocal.time + 300);
    EXPECT_EQ(LiveBlobs(), 1);

    gameLocal.time += 100;
    View().DamageImpulse(zkVec3(0, 1, 0), &damage);
    EXPECT_EQ(LiveBlobs(), 1) << "the second hit came too soon";
    EXPECT_EQ(View().KickAngles().pitch, firstKick.pitch);
    EXPECT_EQ(View().MotionBlurEndTime(), gameLocal.time - 100 + 300);

    gameLocal.time += 60;
    View().DamageImpulse(zkVec3(0, 1, 0), &damage);
    EXPECT_EQ(LiveBlobs(), 2) << "160 ms later a hit counts";
    EXPECT_FLOAT_EQ(View().KickAngles().roll, 2.0f);
}

TEST_F(GamePlayerView, AKickSpringsBackTowardsRest) {
    View().DamageImpulse(zkVec3(1, 0, 0), &damage);
    float previous = View().KickAngles().pitch;
    ASSERT_GT(previous, 0.0f);
    for (int i = 0; i < 10; i++) {
        gameLocal.time += 16;
        View().ComputeKickAngles(150.0f, 11.0f);
    }
    EXPECT_LT(View().KickAngles().pitch, previous) << "the spring pulls the kick back";
}

TEST_F(GamePlayerView, RecoilSetsTheSpringAndPushesTheKickVelocityWithinItsRange) {
    zkDict fire;
    fire.Set("recoilPitch", "2 4");
    fire.Set("viewSpring", "90 7");
    View().ApplyRecoil(&fire);
    EXPECT_EQ(player->kickSpring, 90.0f);
    EXPECT_EQ(player->kickDamping, 7.0f);
    EXPECT_LE(View().KickVelocity().pitch, -2.0f);
    EXPECT_GE(View().KickVelocity().pitch, -4.0f);
    EXPECT_EQ(View().KickVelocity().yaw, 0.0f) << "no yaw range: no yaw push";
}

TEST_F(GamePlayerView, TheLetterboxDrawsTwoBlackBars50High) {
    View().SetLetterbox(true);
    Render();
    const auto barHigh = [](const DrawCall& call) { return call.h == 50.0f; };
    const std::vector<DrawCall> bars = recorder.Pics(barHigh);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].y, 0.0f);
    EXPECT_EQ(bars[0].h, 50.0f);
    EXPECT_EQ(bars[0].w, 640.0f);
    EXPECT_EQ(bars[1].y, 430.0f);
    EXPECT_EQ(bars[1].h, 50.0f);
    View().SetLetterbox(false);
    Render();
    EXPECT_TRUE(recorder.Pics(barHigh).empty());
}

TEST_F(GamePlayerView, AnOverlayOfDurationZeroEndsOnTheNextFrame) {
    // A stand-in address: the overlay only hands its material to the drawing.
    static const char marker = 0;
    const auto* red = reinterpret_cast<const zkMaterial*>(&marker);
    const auto isRed = [red](const DrawCall& call) { return call.material == red; };
    View().SetOverlay(red, -1, gameLocal.time - 1, false);
    View().SetOverlayColor(zkVec4(1, 0, 0, 0.5f));
    Render();
    ASSERT_EQ(recorder.Pics(isRed).size(), 1u) << "no end: it stays";
    EXPECT_FLOAT_EQ(recorder.Pics(isRed)[0].a, 0.5f);
    EXPECT_EQ(recorder.Pics(isRed)[0].w, 640.0f);
    player->ProcessEvent(&EV_Player_SetOverlayTime, 0.0f, 0);
    Render();
    EXPECT_TRUE(recorder.Pics(isRed).empty()) << "the next frame ends it";
    EXPECT_EQ(View().OverlayMaterial(), nullptr);
}

// A script's fade length may lie beyond what the game's millisecond clock reaches: the overlay then stays up
// to the clock's end instead of ending at once with a time the sum wrapped.
TEST_F(GamePlayerView, AnOverlayTimeBeyondTheClocksRangeKeepsTheOverlayUp) {
    static const char marker = 0;
    const auto* red = reinterpret_cast<const zkMaterial*>(&marker);
    const auto isRed = [red](const DrawCall& call) { return call.material == red; };
    for (const float milliseconds : {3.0e9f, 1.0e30f}) {
        View().SetOverlay(red, -1, gameLocal.time - 1, false);
        player->ProcessEvent(&EV_Player_SetOverlayTime, milliseconds, 0);
        EXPECT_EQ(View().OverlayDuration(), INT32_MAX) << milliseconds;
        EXPECT_EQ(View().OverlayEndTime(), INT32_MAX) << milliseconds;
        Render();
        EXPECT_EQ(recorder.Pics(isRed).size(), 1u) << milliseconds;
    }
}

TEST_F(GamePlayerView, TheVignetteShowsOnlyBetweenHealth1And24InTheBody) {
    struct Case {
        int health;
        bool spirit;
        bool shown;
    };
    for (const Case& c : {Case{0, false, false}, Case{1, false, true}, Case{24, false, true}, Case{25, false, false},
                          Case{10, true, false}}) {
        player->health = c.health;
        player->spiritWalking = c.spirit;
        Render();
        // The vignette covers the screen with upright texture coordinates (the spirit tint's are flipped).
        const auto vignette = [](const DrawCall& call) {
            return call.w == 640.0f && call.h == 480.0f && call.t1 == 0.0f && call.g == 1.0f;
        };
        EXPECT_EQ(recorder.Pics(vignette).size(), c.shown ? 1u : 0u)
            << "health " << c.health << (c.spirit ? " out of body" : "");
    }
    player->spiritWalking = false;
    player->health = 100;
}

TEST_F(GamePlayerView, TheMotionBlurCropsCapturesAndUncropsBeforeItsPasses) {
    View().DamageImpulse(zkVec3(0, 1, 0), &damage);
    gameLocal.time += 100;
    Render();
    std::vector<std::string> order;
    for (const DrawCall& call : recorder.calls) {
        if (call.what == "crop" || call.what == "capture _scratch" || call.what == "uncrop") {
            order.push_back(call.what);
        }
    }
    ASSERT_EQ(order, (std::vector<std::string>{"crop", "capture _scratch", "uncrop"}));
    std::vector<DrawCall> passes;
    bool uncropped = false;
    for (const DrawCall& call : recorder.calls) {
        uncropped = uncropped || call.what == "uncrop";
        if (uncropped && call.what == "pic" && call.w == 640.0f && call.h == 480.0f) {
            passes.push_back(call);
        }
    }
    ASSERT_EQ(passes.size(), 5u);
    EXPECT_EQ(passes[0].a, 1.0f);
    EXPECT_FLOAT_EQ(passes[1].a, 0.2f);
    for (const DrawCall& pass : passes) {
        for (float st : {pass.s1, pass.t1, pass.s2, pass.t2}) {
            EXPECT_GE(st, 0.0f);
            EXPECT_LE(st, 1.0f);
        }
    }
}

// Out of body the view is tinted over the whole screen, upside down, and an overlay waits until the walk ends.
TEST_F(GamePlayerView, OutOfBodyTheTintCoversTheViewAndTheOverlayWaitsForTheReturn) {
    static const char marker = 0;
    const auto* red = reinterpret_cast<const zkMaterial*>(&marker);
    const auto isRed = [red](const DrawCall& call) { return call.material == red; };
    const auto tint = [](const DrawCall& call) {
        return call.w == 640.0f && call.h == 480.0f && call.t1 == 1.0f && call.t2 == 0.0f && call.a == 1.0f;
    };
    View().SetOverlay(red, 500, gameLocal.time + 500, false);
    player->spiritWalking = true;
    Render();
    EXPECT_TRUE(recorder.Pics(isRed).empty()) << "the overlay is held back";
    EXPECT_EQ(recorder.Pics(tint).size(), 1u);
    EXPECT_EQ(View().OverlayMaterial(), red);
    EXPECT_EQ(View().OverlayDuration(), 500) << "and kept for the return";
    player->spiritWalking = false;
    Render();
    EXPECT_EQ(recorder.Pics(isRed).size(), 1u);
    EXPECT_TRUE(recorder.Pics(tint).empty());
}

// What the view of one player sends arrives in another's, which then draws its frame.
TEST_F(GamePlayerView, TheSnapshotCarriesTheBlurBlobsAndOverlayColourToAnotherView) {
    View().DamageImpulse(zkVec3(0, 1, 0), &damage);
    View().SetOverlayColor(zkVec4(0.25f, 0.5f, 0.75f, 0.125f));
    uint8_t buffer[512];
    zkBitMsg out;
    out.Init(buffer, sizeof(buffer));
    zkBitMsgDelta writer;
    writer.InitWriting(nullptr, nullptr, &out);
    View().WriteToSnapshot(writer);

    wqPlayer* reader = playertest::SpawnedPlayer(1);
    ASSERT_NE(reader, nullptr);
    auto& copy = static_cast<wqPlayerView&>(reader->playerView);
    out.RestartReading();
    zkBitMsgDelta in;
    in.InitReading(nullptr, nullptr, &out);
    copy.ReadFromSnapshot(in);
    EXPECT_EQ(out.GetNumBitsRead(), out.GetNumBitsWritten());
    EXPECT_EQ(copy.OverlayColor(), zkVec4(0.25f, 0.5f, 0.75f, 0.125f));
    EXPECT_EQ(copy.MotionBlurEndTime(), View().MotionBlurEndTime());
    EXPECT_EQ(copy.MotionBlurDuration(), 300);
    EXPECT_EQ(copy.MotionBlurVector(), View().MotionBlurVector());
    EXPECT_FLOAT_EQ(copy.MotionBlurAmplitude(), 0.5f);
    const screenBlob_t& sent = player->playerView.Blob(0);
    const screenBlob_t& got = reader->playerView.Blob(0);
    EXPECT_EQ(got.finishTime, sent.finishTime);
    EXPECT_EQ(got.x, sent.x);
    EXPECT_EQ(got.w, sent.w);

    player = reader;
    Render();
    const float w = got.w;
    const float h = got.h;
    EXPECT_EQ(recorder.Pics([w, h](const DrawCall& call) { return call.w == w && call.h == h; }).size(), 1u)
        << "the received blob shows on the receiving view";
}

// A server's view float that is no number, infinite or absurdly large fails
// the client's read with the game error of a bad snapshot instead of reaching
// the view it draws; a sound one arrives and the view draws on.
TEST_F(GamePlayerView, ASnapshotFloatThatIsNoUsableNumberFailsTheReadAndASoundOneDraws) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        std::function<void(wqPlayerView&, zkDict&)> set;
        bool refused;
    } cases[] = {
        {"a sound hit", [](wqPlayerView&, zkDict&) {}, false},
        {"an overlay colour that is no number",
         [&](wqPlayerView& v, zkDict&) { v.SetOverlayColor(zkVec4(nan, 1, 1, 1)); }, true},
        {"an infinite overlay colour", [&](wqPlayerView& v, zkDict&) { v.SetOverlayColor(zkVec4(0, 0, inf, 1)); },
         true},
        {"an absurdly wide blob", [](wqPlayerView&, zkDict& d) { d.Set("blob_width", "1e30"); }, true},
        {"an absurd blur amplitude", [](wqPlayerView&, zkDict& d) { d.Set("mb_amplitude", "-1e30"); }, true},
    };
    wqPlayer* reader = playertest::SpawnedPlayer(1);
    ASSERT_NE(reader, nullptr);
    int writerSlot = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wqPlayer* writer = playertest::SpawnedPlayer(writerSlot++);
        ASSERT_NE(writer, nullptr);
        auto& sent = static_cast<wqPlayerView&>(writer->playerView);
        zkDict hit = damage;
        c.set(sent, hit);
        sent.DamageImpulse(zkVec3(0, 1, 0), &hit);
        uint8_t buffer[512];
        zkBitMsg out;
        out.Init(buffer, sizeof(buffer));
        zkBitMsgDelta writing;
        writing.InitWriting(nullptr, nullptr, &out);
        sent.WriteToSnapshot(writing);
        zkBitMsgDelta reading;
        reading.InitReading(nullptr, nullptr, &out);
        auto& copy = static_cast<wqPlayerView&>(reader->playerView);
        const std::string error = SnapshotReadError([&] { copy.ReadFromSnapshot(reading); });
        if (c.refused) {
            EXPECT_NE(error.find("is not a number within"), std::string::npos) << error;
            continue;
        }
        EXPECT_EQ(error, "");
        EXPECT_EQ(reader->playerView.Blob(0).w, writer->playerView.Blob(0).w);
        player = reader;
        Render();
        EXPECT_FALSE(recorder.calls.empty()) << "the view draws";
    }
}

// The blob's and the blur's times a server sends are any 32-bit words: spans
// between them past what an int holds still give a frame with the blob drawn.
TEST_F(GamePlayerView, BlobAndBlurTimesAtTheEndsOfTheIntRangeStillDraw) {
    const int lowest = std::numeric_limits<int>::min();
    const int highest = std::numeric_limits<int>::max();
    constexpr int NO_MATERIAL = -1;
    uint8_t buffer[512];
    zkBitMsg out;
    out.Init(buffer, sizeof(buffer));
    zkBitMsgDelta writing;
    writing.InitWriting(nullptr, nullptr, &out);
    const auto floats = [&](std::initializer_list<float> values) {
        for (float value : values) {
            writing.WriteBits(FloatBits(value), 32);
        }
    };
    floats({0, 0, 0});
    writing.WriteBits(-1, 32);  // no overlay time
    writing.WriteBits(0, 32);
    writing.WriteBits(0, 1);
    writing.WriteBits(NO_MATERIAL, 32);
    for (int blob = 0; blob < 2; blob++) {
        writing.WriteBits(NO_MATERIAL, 32);
        floats({320, 240, 100, 80, 0, 0, 1, 1});
        writing.WriteBits(highest, 32);  // it finishes at the last time there is, its fade began at the first
        writing.WriteBits(lowest, 32);
        floats({0});
    }
    floats({0.5f});
    writing.WriteBits(highest, 32);  // the blur ends last and lasts a negative time
    writing.WriteBits(lowest, 32);
    floats({0, 1, 0, 1, 1, 1, 1});
    zkBitMsgDelta reading;
    reading.InitReading(nullptr, nullptr, &out);
    View().ReadFromSnapshot(reading);
    ASSERT_EQ(out.GetNumBitsRead(), out.GetNumBitsWritten());
    Render();
    const auto blobs = recorder.Pics([](const DrawCall& call) { return call.w == 100.0f && call.h == 80.0f; });
    ASSERT_EQ(blobs.size(), 2u);
    EXPECT_GT(blobs[0].a, 0.0f) << "drawn, not faded out";
    EXPECT_LE(blobs[0].a, 1.0f);
}

// A damage definition's times are any numbers: a huge one holds its effect for the longest period a game time may
// be given, and the view draws it.
TEST_F(GamePlayerView, HugeEffectTimesOfADamageDefinitionLastTheLongestPeriod) {
    damage.Set("kick_time", "1e30");
    damage.Set("mb_time", "1e30");
    damage.Set("blob_time", "1e30");
    View().DamageImpulse(zkVec3(1, 0, 0), &damage);
    EXPECT_EQ(View().MotionBlurEndTime(), gameLocal.time + MAX_PERIOD_MS);
    EXPECT_EQ(LiveBlobs(), 1);
    EXPECT_FLOAT_EQ(View().KickAngles().pitch, 2.0f);
    Render();
    const auto blobs = recorder.Pics([](const DrawCall& call) { return call.w == 100.0f && call.h == 80.0f; });
    ASSERT_EQ(blobs.size(), 1u);
    EXPECT_FLOAT_EQ(blobs[0].a, 1.0f) << "far from its fade";
}

// A test material that does not exist is reported once and the request dropped; the view draws on.
TEST_F(GamePlayerView, AMissingTestPostProcessMaterialIsReportedAndCleared) {
    playertest::CVarRecord testMaterial(g_testPostProcess, "textures/no_such_pass");
    const size_t before = Output().size();
    Render();
    EXPECT_NE(Output().find("Material not found.\n", before), std::string::npos) << Output().substr(before);
    EXPECT_STREQ(g_testPostProcess.GetString(), "");
    const size_t after = Output().size();
    Render();
    EXPECT_EQ(Output().find("Material not found.", after), std::string::npos) << "reported once";
}

TEST_F(GamePlayerView, TheEffectsSurviveASaveAndTheKickClockComesBackRelative) {
    View().SetLetterbox(true);
    View().DamageImpulse(zkVec3(1, 0, 0), &damage);
    View().SetOverlay(nullptr, 2000, gameLocal.time + 2000, true);
    const std::string bytes = Save();
    ASSERT_EQ(LoadError(bytes), "");
    wqPlayer* loaded = static_cast<wqPlayer*>(gameLocal.entities[0]);
    ASSERT_NE(loaded, nullptr);
    auto& view = static_cast<wqPlayerView&>(loaded->playerView);
    EXPECT_TRUE(view.Letterbox());
    EXPECT_EQ(view.OverlayDuration(), 2000);
    EXPECT_EQ(view.MotionBlurDuration(), 300);
    // The loaded game draws its next frame with the restored effects.
    player = loaded;
    Render();
    EXPECT_EQ(recorder.Pics([](const DrawCall& call) { return call.h == 50.0f; }).size(), 2u);
}

// A save holds the kick clock as an offset from the game time; an offset at either end of the int range, as only
// a damaged or made-up file has it, loads, and the kick then springs back from where it was: a clock ahead of the
// game's steps the spring by nothing.
TEST_F(GamePlayerView, AKickClockOffsetAtTheEndsOfTheIntRangeLoadsAndKicksOn) {
    constexpr int MARKER = 0x13572468;
    for (const int offset : {std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
        SCOPED_TRACE(offset);
        gameLocal.time += 200;
        View().DamageImpulse(zkVec3(1, 0, 0), &damage);
        ASSERT_NE(View().KickAngles().pitch, 0.0f) << "a kick on the spring";
        gameLocal.time += MARKER;
        View().ComputeKickAngles(150.0f, 11.0f);
        gameLocal.time -= MARKER;
        std::string bytes = Save();
        const std::string marker(reinterpret_cast<const char*>(&MARKER), sizeof(MARKER));
        // The view's effects are written with the base player's view and again with the game player's rows.
        int replaced = 0;
        for (size_t at = bytes.find(marker); at != std::string::npos; at = bytes.find(marker, at + 1)) {
            bytes.replace(at, sizeof(offset), reinterpret_cast<const char*>(&offset), sizeof(offset));
            replaced++;
        }
        ASSERT_GT(replaced, 0);
        ASSERT_EQ(LoadError(bytes), "");
        player = static_cast<wqPlayer*>(gameLocal.entities[0]);
        ASSERT_NE(player, nullptr);
        gameLocal.time += 16;
        EXPECT_EQ(LoadError(Save()), "") << "saved again before the clock moved on";
        player = static_cast<wqPlayer*>(gameLocal.entities[0]);
        ASSERT_NE(player, nullptr);
        for (int frame = 0; frame < 3; frame++) {
            gameLocal.time += 16;
            const zkAngles kick = View().ComputeKickAngles(150.0f, 11.0f);
            for (int i = 0; i < 3; i++) {
                EXPECT_TRUE(std::isfinite(kick[i]) && std::fabs(kick[i]) <= 2.0f)
                    << "frame " << frame << ": " << kick[i];
            }
        }
        Render();
    }
}

TEST_F(GamePlayerView, AScriptFadeReachesTheLocalPlayersViewUnderTheLetterbox) {
    ASSERT_EQ(gameLocal.GetLocalPlayer(), player);
    zkThread thread;
    const auto fullScreen = [](const DrawCall& call) { return call.w == 640.0f && call.h == 480.0f; };
    const zkVec3 red(1, 0, 0);
    const zkEventArg fadeTo[] = {zkEventArg(&red), zkEventArg(1.0f), zkEventArg(0.5f)};
    ASSERT_TRUE(thread.ProcessEventArgs(&EV_Thread_FadeTo, 3, fadeTo));
    gameLocal.time += 250;
    Render();
    std::vector<DrawCall> fills = recorder.Pics(fullScreen);
    ASSERT_EQ(fills.size(), 1u) << "half-way the fade covers the screen";
    EXPECT_NEAR(fills[0].r, 0.5f, 0.05f);
    EXPECT_NEAR(fills[0].a, 0.5f, 0.05f) << "from clear to opaque";

    View().SetLetterbox(true);
    gameLocal.time += 250;
    Render();
    fills = recorder.Pics(fullScreen);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].r, 1.0f);
    EXPECT_EQ(fills[0].g, 0.0f);
    EXPECT_EQ(fills[0].a, 1.0f);
    const std::vector<DrawCall> all = recorder.Pics([](const DrawCall&) { return true; });
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all[all.size() - 2].h, 50.0f) << "the bars come after the fade";
    EXPECT_EQ(all.back().h, 50.0f);

    const zkVec3 black(0, 0, 0);
    const zkEventArg fadeIn[] = {zkEventArg(&black), zkEventArg(0.0f)};
    ASSERT_TRUE(thread.ProcessEventArgs(&EV_Thread_FadeIn, 2, fadeIn));
    Render();
    EXPECT_TRUE(recorder.Pics(fullScreen).empty()) << "fading in at once clears the view";
}

// A fade of about a month of seconds would end past the integer clock:
// it is held to the longest period and still starts from clear.
TEST_F(GamePlayerView, AScriptFadeFarLongerThanTheClockStartsAndKeepsTheTime) {
    zkThread thread;
    gameLocal.time += 1000;
    const zkVec3 red(1, 0, 0);
    const zkEventArg fadeTo[] = {zkEventArg(&red), zkEventArg(1.0f), zkEventArg(3.0e6f)};
    ASSERT_TRUE(thread.ProcessEventArgs(&EV_Thread_FadeTo, 3, fadeTo));
    gameLocal.time += 1000;
    Render();
    const std::vector<DrawCall> fills =
        recorder.Pics([](const DrawCall& call) { return call.w == 640.0f && call.h == 480.0f; });
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_LT(fills[0].a, 0.01f) << "a second into the long fade the view is still nearly clear";
}

// The map's sun corona over the scene: its glow is centred where the sun shows, its scale times 128 across and as
// bright as the view faces the sun; it is left out when the sun is behind the view or off the screen, when it names no
// material and when the view effects are skipped.
TEST_F(GamePlayerView, TheSunCoronaGlowsWhereTheSunShowsUnlessItFacesAway) {
    constexpr float DEGREES = 3.14159265f / 180.0f;
    Render();
    ASSERT_NE(player->renderView, nullptr);
    const renderViewParms_t view = *player->renderView;
    const float halfWidth = std::tan(view.fov_horizontal * 0.5f * DEGREES);
    struct Case {
        const char* what;
        float left;  // degrees of the sun left of the view's forward line
        bool behind;
        const char* material;
        bool skipEffects;
        bool shown;
    };
    const Case cases[] = {
        {"straight ahead", 0.0f, false, "textures/sun", false, true},
        {"a little left", 20.0f, false, "textures/sun", false, true},
        {"behind the view", 0.0f, true, "textures/sun", false, false},
        {"off the screen's side", 80.0f, false, "textures/sun", false, false},
        {"without a material", 0.0f, false, "", false, false},
        {"with the view effects skipped", 0.0f, false, "textures/sun", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const zkVec3 toSun = (view.viewAxis[0] * std::cos(c.left * DEGREES) +
                              view.viewAxis[1] * std::sin(c.left * DEGREES)) * (c.behind ? -1.0f : 1.0f);
        const std::string sunVector = (-toSun).ToString(6);
        zkDict coronaKeys;
        coronaKeys.Set("name", "sun");
        coronaKeys.Set("mtr_corona", c.material);
        coronaKeys.Set("sunVector", sunVector.c_str());
        coronaKeys.Set("sunDistance", "40");
        coronaKeys.Set("scale", "2");
        zkEntity* corona = gameLocal.SpawnEntityType(wqSunCorona::Type, &coronaKeys);
        ASSERT_EQ(gameLocal.sunCorona, corona);
        g_skipViewEffects.SetBool(c.skipEffects);
        Render();
        g_skipViewEffects.SetBool(false);
        const std::vector<DrawCall> glows =
            recorder.Pics([](const DrawCall& call) { return call.w == 256.0f && call.h == 256.0f; });
        ASSERT_EQ(glows.size(), c.shown ? 1u : 0u);
        if (c.shown) {
            const float x = 320.0f * (1.0f - std::tan(c.left * DEGREES) / halfWidth);
            EXPECT_NEAR(glows[0].x + 128.0f, x, 0.05f);
            EXPECT_NEAR(glows[0].y + 128.0f, 240.0f, 0.05f);
            EXPECT_NEAR(glows[0].a, std::cos(c.left * DEGREES), 0.0001f);
        }
        delete corona;
    }
}

}  // namespace
