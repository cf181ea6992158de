// The player's screen effects: damage impulses (double vision, kick and
// blobs), fades and flashes, the random shake and the saved record.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "baselib/file/File_Memory.h"
#include "game/player/PlayerView.h"
#include "game/gamesys/SaveGame.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/player/PlayerWorldFixture.h"

namespace {

// Sends damage, fades, flashes and shakes to a zkPlayerView and compares the resulting times,
// colours, angles and blobs with values worked out by hand. The fixture sets the game clock to
// 100000 before it builds the view, and the tests move the clock on themselves, since effects are
// stored as finish times on it. Impulse hands a damage dictionary to DamageImpulse, while Fade and
// Flash set up a colour change that ScreenFade then evaluates for the current time. Where
// randomness is involved, a test repeats the game's generator from the same seed.
bool Near(const zkVec4& a, const zkVec4& b) {
    for (int i = 0; i < 4; i++) {
        if (std::fabs(a[i] - b[i]) > 1e-5f) {
            return false;
        }
    }
    return true;
}

bool Near(const zkMat3& a, const zkMat3& b) {
    for (int row = 0; row < 3; row++) {
        if (!a[row].Compare(b[row], 1e-5f)) {
            return false;
        }
    }
    return true;
}

// Stands in for the sound world and reports whatever amplitude the test has set, regardless of
// listener and position.
class ShakingSounds : public FakeSoundWorld {
public:
    float CurrentShakeAmplitude(int, const zkVec3&) override { return amplitude; }
    float amplitude = 0.0f;
};

class ViewEffects : public GameWorldTest, protected playertest::PlayerCVarDefaults {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        StartTinyMap();
        // The clock comes before the view, because the view takes its cleared finish times from it
        // when it is built.
        gameLocal.time = 100000;
        view = std::make_unique<zkPlayerView>();
    }

    void TearDown() override {
        // The view may hold a pointer to a player, so it goes while the world still exists.
        view.reset();
        GameWorldTest::TearDown();
    }

    static zkDict Damage(std::initializer_list<std::pair<const char*, const char*>> keys) {
        zkDict def;
        for (const auto& [key, value] : keys) {
            def.Set(key, value);
        }
        return def;
    }

    // The default kick has three different components, so a mix-up of axes shows in the angles:
    // (1, 2, 3) gives (4, 1, 2).
    void Impulse(const zkDict& def, const zkVec3& kick = zkVec3(1.0f, 2.0f, 3.0f)) { view->DamageImpulse(kick, &def); }

    std::unique_ptr<zkPlayerView> view;
};

TEST_F(ViewEffects, ClearedEffectsFinishedLongAgo) {
    EXPECT_EQ(view->DoubleVisionFinishTime(), 100000 - 99999);
    EXPECT_EQ(view->KickFinishTime(), 100000 - 99999);
    // The time is kept in seconds: the cleared value of 1 ms reads as 0.001.
    EXPECT_FLOAT_EQ(view->LastDamageTime(), 0.001f);
    EXPECT_EQ(view->FadeTime(), 0);
    for (int i = 0; i < zkPlayerView::MAX_SCREEN_BLOBS; i++) {
        // A blob whose finish time is not past the current time is free.
        EXPECT_EQ(view->Blob(i).finishTime, 100000);
    }
}

TEST_F(ViewEffects, ASecondImpulseWithin150MsIsIgnoredEntirely) {
    const zkDict all = Damage({{"dv_time", "1000"}, {"kick_time", "500"}, {"blob_time", "2000"}, {"blob_width", "10"},
                               {"blob_height", "10"}});
    Impulse(all);
    const int dv = view->DoubleVisionFinishTime();
    const int kick = view->KickFinishTime();
    EXPECT_EQ(dv, 101000);
    EXPECT_EQ(kick, 100500);
    gameLocal.time += 149;
    Impulse(all, zkVec3(9.0f, 9.0f, 9.0f));
    EXPECT_EQ(view->DoubleVisionFinishTime(), dv);
    EXPECT_EQ(view->KickFinishTime(), kick);
    EXPECT_EQ(view->KickAngles(), zkAngles(4.0f, 1.0f, 2.0f)) << "the first kick stays";
    int blobsInUse = 0;
    for (int i = 0; i < zkPlayerView::MAX_SCREEN_BLOBS; i++) {
        blobsInUse += view->Blob(i).finishTime > gameLocal.time ? 1 : 0;
    }
    EXPECT_EQ(blobsInUse, 1);
    gameLocal.time += 1;
    Impulse(all);
    // The second second is added to the earlier finish, 101000, and not to the current time of
    // 100150.
    EXPECT_EQ(view->DoubleVisionFinishTime(), 102000) << "150 ms later the impulse counts";
}

TEST_F(ViewEffects, DoubleVisionAccumulatesButNeverBeyondFiveSeconds) {
    const zkDict def = Damage({{"dv_time", "2000"}});
    // The impulses come at 100000, 100150, 100300 and 100450. The third would reach 106000 but is
    // cut to its own time plus 5000, which is 105300; the fourth likewise ends at 105450.
    const int expected[] = {102000, 104000, 105000 + 300, 105000 + 450};
    for (int finish : expected) {
        Impulse(def);
        EXPECT_EQ(view->DoubleVisionFinishTime(), finish);
        gameLocal.time += 150;
    }
}

TEST_F(ViewEffects, TheKickScalesByItsAmplitudeUnlessTheAmplitudeIsZero) {
    struct Case {
        const char* amplitude;
        zkAngles angles;
    };
    // An amplitude of zero leaves the kick unscaled, as 1 would, and a negative one turns it
    // round.
    const Case cases[] = {
        {"0", zkAngles(4.0f, 1.0f, 2.0f)},
        {"2", zkAngles(8.0f, 2.0f, 4.0f)},
        {"-1", zkAngles(-4.0f, -1.0f, -2.0f)},
    };
    for (const Case& c : cases) {
        Impulse(Damage({{"kick_time", "250"}, {"kick_amplitude", c.amplitude}}));
        EXPECT_EQ(view->KickAngles(), c.angles) << c.amplitude;
        EXPECT_EQ(view->KickFinishTime(), gameLocal.time + 250);
        // More than the 150 ms within which a further impulse would be ignored.
        gameLocal.time += 200;
    }
}

TEST_F(ViewEffects, BlobsTakeThreeDrawsAndANinthReplacesTheEarliestFinishing) {
    gameLocal.random = 12345;
    unsigned int seed = 12345;
    auto draw = [&seed] {
        // The same step as the game's generator, reduced to a number from 0 to 63. The draws below
        // must be made in the game's order: x, y, then size.
        seed = seed * 69069u + 1u;
        return static_cast<float>((seed & 0x7FFF) & 63);
    };
    blobSize.Set("2");
    Impulse(Damage({{"blob_time", "1000"}, {"blob_x", "100"}, {"blob_y", "50"}, {"blob_width", "20"},
                    {"blob_height", "10"}}));
    const float x = 100.0f + draw() - 32.0f;
    const float y = 50.0f + draw() - 32.0f;
    // The scale lies between 224/256, or 0.875, and 287/256, about 1.12. One draw serves both
    // width and height, so the proportions are kept.
    const float scale = (224.0f + draw()) / 256.0f;
    const screenBlob_t& first = view->Blob(0);
    EXPECT_FLOAT_EQ(first.x, x);
    EXPECT_FLOAT_EQ(first.y, y);
    EXPECT_FLOAT_EQ(first.w, 20.0f * 2.0f * scale);
    EXPECT_FLOAT_EQ(first.h, 10.0f * 2.0f * scale);
    EXPECT_EQ(first.finishTime, gameLocal.time + 1000);
    EXPECT_EQ(first.s2, 1.0f);

    // Seven more blobs, each finishing sooner than the first, fill all eight: the ninth takes the earliest.
    const char* durations[] = {"900", "800", "700", "600", "500", "400", "300"};
    for (const char* duration : durations) {
        // The starts advance by 150 while the durations shrink by 100, so these finishes climb
        // from 101050 to 101350, against 101000 for blob 0.
        gameLocal.time += 150;
        Impulse(Damage({{"blob_time", duration}}));
    }
    int earliest = 0;
    for (int i = 1; i < zkPlayerView::MAX_SCREEN_BLOBS; i++) {
        // A strict comparison, so that the lowest index wins a tie, as it does in GetEmptyBlob.
        if (view->Blob(i).finishTime < view->Blob(earliest).finishTime) {
            earliest = i;
        }
    }
    const int replacedFinish = view->Blob(earliest).finishTime;
    gameLocal.time += 150;
    Impulse(Damage({{"blob_time", "5000"}}));
    EXPECT_EQ(view->Blob(earliest).finishTime, gameLocal.time + 5000) << "blob " << earliest;
    EXPECT_NE(replacedFinish, gameLocal.time + 5000);
}

TEST_F(ViewEffects, EqualFinishTimesGiveTheLowerBlob) {
    EXPECT_EQ(view->GetEmptyBlob(), &view->Blob(0));
    Impulse(Damage({{"blob_time", "1"}}));
    // Blob 0 now finishes at 100001 and the others still at 100000.
    EXPECT_EQ(view->GetEmptyBlob(), &view->Blob(1)) << "blobs 1 to 7 tie; the lowest wins";
}

TEST_F(ViewEffects, HostileDurationsStayWithinTheGameClock) {
    // Far beyond what an int can hold, so the durations must be limited before they are added to
    // the clock.
    const std::string huge = "1e30";
    Impulse(Damage({{"dv_time", huge.c_str()}, {"kick_time", huge.c_str()}, {"blob_time", "nan"}}));
    EXPECT_EQ(view->DoubleVisionFinishTime(), gameLocal.time + 5000);
    EXPECT_GT(view->KickFinishTime(), gameLocal.time) << "a long kick, not a wrapped one";
    gameLocal.time += 150;
    Impulse(Damage({{"kick_time", "-1e30"}}));
    EXPECT_LT(view->KickFinishTime(), gameLocal.time);
}

TEST_F(ViewEffects, FadesRunAgainstTheClientTime) {
    view->Fade(zkVec4(1.0f, 0.0f, 0.0f, 1.0f), 0);
    EXPECT_EQ(view->FadeColor(), zkVec4(1.0f, 0.0f, 0.0f, 1.0f)) << "time 0 is immediate";
    EXPECT_EQ(view->FadeRate(), 0.0f);
    EXPECT_EQ(view->FadeTime(), gameLocal.time);

    view->Fade(zkVec4(0.0f, 0.0f, 1.0f, 0.0f), 400);
    EXPECT_EQ(view->FadeFromColor(), zkVec4(1.0f, 0.0f, 0.0f, 1.0f)) << "a running fade starts where it is";
    EXPECT_FLOAT_EQ(view->FadeRate(), 1.0f / 400.0f);
    gameLocal.time += 100;
    view->ScreenFade();
    // After 100 of 400 ms a quarter of the way is done: red and alpha fall to 0.75 and blue rises
    // to 0.25.
    EXPECT_TRUE(Near(view->FadeColor(), zkVec4(0.75f, 0.0f, 0.25f, 0.75f))) << view->FadeColor().ToString();
    gameLocal.time += 300;
    view->ScreenFade();
    EXPECT_EQ(view->FadeColor(), zkVec4(0.0f, 0.0f, 1.0f, 0.0f));
    EXPECT_EQ(view->FadeTime(), 0) << "a fade to clear switches off once done";

    view->Fade(zkVec4(0.0f, 0.0f, 0.0f, 1.0f), 200);
    EXPECT_EQ(view->FadeFromColor(), zkVec4(0.0f, 0.0f, 0.0f, 0.0f)) << "without a fade: black, 1 - alpha";
    gameLocal.time += 250;
    view->ScreenFade();
    // The fade ended 50 ms ago, and its end time is kept because the target colour is opaque.
    EXPECT_EQ(view->FadeTime(), gameLocal.time - 50) << "an opaque fade stays on";
}

// A client reading a snapshot runs at the snapshot's time, 100 ms behind the newest frame it drew;
// a flash started there is as bright on its first frame as it would be on the newest.
TEST_F(ViewEffects, AFlashStartedWhilePredictingFromAnOlderSnapshotStartsAtTheNewestTime) {
    gameLocal.clientFrameTime = gameLocal.time + 100;
    view->Flash(120);
    // Counted from the older game time, only 20 of the 120 ms would be left on the first frame,
    // and the flash would start at about a sixth of its strength.
    EXPECT_EQ(view->FadeTime(), gameLocal.clientFrameTime + 120);
    gameLocal.time = gameLocal.clientFrameTime;
    view->ScreenFade();
    EXPECT_FLOAT_EQ(view->FadeColor()[3], 1.0f) << "the flash's first frame is the whole flash";
}

TEST_F(ViewEffects, AFadeEndingAtTimeZeroStillCountsAsAFade) {
    gameLocal.time = 0;
    view->Fade(zkVec4(0.0f, 0.0f, 0.0f, 1.0f), 0);
    // A fade time of 0 means that no fade is active, so an end that falls on 0 is moved to 1.
    EXPECT_EQ(view->FadeTime(), 1);
}

TEST_F(ViewEffects, AFlashFadesFromWhite) {
    view->Flash(300);
    EXPECT_EQ(view->FadeFromColor(), zkVec4(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(view->FadeToColor(), zkVec4(0.0f, 0.0f, 0.0f, 0.0f));
    gameLocal.time += 150;
    view->ScreenFade();
    EXPECT_TRUE(Near(view->FadeColor(), zkVec4(0.5f, 0.5f, 0.5f, 0.5f)));
}

TEST_F(ViewEffects, TheShakeFollowsTheSoundWorldsAmplitudeAndTheFieldOfView) {
    // The shake is felt at the eye of the view's player.
    view->SetPlayerEntity(playertest::SpawnedPlayer());
    ShakingSounds shaking;
    zkSoundWorld* saved = gameSoundWorld;
    // The fake lives on this test's stack, so the global pointer has to be put back before the
    // test ends.
    gameSoundWorld = &shaking;
    shaking.amplitude = 0.0f;
    view->UpdateShake();
    EXPECT_EQ(view->ShakeAngles(), zkAngles(0.0f, 0.0f, 0.0f));
    shaking.amplitude = 2.0f;
    gameLocal.random = 777;
    unsigned int seed = 777;
    view->UpdateShake();
    for (int i = 0; i < 3; i++) {
        seed = seed * 69069u + 1u;
        const float random = static_cast<float>(seed & 0x7FFF) / 32768.0f;
        // The random part runs from -1 up to 1 and is scaled by the field of view over 90, here 1,
        // and by the amplitude of 2. Each angle takes a draw of its own.
        EXPECT_FLOAT_EQ(view->ShakeAngles()[i], (random - 0.5f) * 2.0f * 90.0f / 90.0f * 2.0f) << i;
    }
    EXPECT_TRUE(Near(view->ShakeAxis(), view->ShakeAngles().ToMat3()));
    gameSoundWorld = saved;
}

TEST_F(ViewEffects, TheSavedRecordRestoresEveryEffect) {
    Impulse(Damage({{"dv_time", "1"}, {"kick_time", "1"}, {"blob_time", "1"}, {"blob_width", "7"}}));
    view->Fade(zkVec4(0.5f, 0.25f, 0.0f, 1.0f), 300);
    zkFile_Memory file("effects");
    {
        zkSaveGame savefile(&file);
        // The object list is written ahead of the view's record, and the reading side calls
        // CreateObjects before Restore to match.
        savefile.WriteObjectList();
        view->Save(&savefile);
        savefile.Close();
    }
    zkPlayerView restored;
    // Reads straight from the bytes of the first file, which must therefore outlive it.
    zkFile_Memory reading("effects", file.GetDataPtr(), file.Length());
    zkRestoreGame restoreFile(&reading);
    restoreFile.CreateObjects();
    restored.Restore(&restoreFile);
    // Nothing may be left over: Restore has to read exactly as much as Save wrote.
    EXPECT_EQ(restoreFile.BytesLeft(), 0);
    EXPECT_EQ(restored.DoubleVisionFinishTime(), view->DoubleVisionFinishTime());
    EXPECT_EQ(restored.KickFinishTime(), view->KickFinishTime());
    EXPECT_EQ(restored.KickAngles(), view->KickAngles());
    EXPECT_EQ(restored.FadeTime(), view->FadeTime());
    EXPECT_EQ(restored.FadeToColor(), view->FadeToColor());
    EXPECT_FLOAT_EQ(restored.LastDamageTime(), view->LastDamageTime());
    for (int i = 0; i < zkPlayerView::MAX_SCREEN_BLOBS; i++) {
        EXPECT_EQ(restored.Blob(i).finishTime, view->Blob(i).finishTime) << i;
        EXPECT_EQ(restored.Blob(i).w, view->Blob(i).w) << i;
    }
}

}  // namespace
