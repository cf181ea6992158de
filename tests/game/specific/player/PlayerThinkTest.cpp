// The game's player per frame: the lighter heating up and cooling down, its
// light following the player, the suppressed attack button, a skipped
// cinematic, and the shadow numbers.

#include <gtest/gtest.h>

#include <string>

#include "game/specific/player/Player.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/player/PlayerWorldFixture.h"

namespace {

// The tests set the player's fields by hand, step the game and read the result back from the
// player, its render entity or the fake render world. Whole frames go through Frame or FrameWith.
// Where a game-wide flag must hold for one step, Think is called directly and the flag is put back
// afterwards. SetUp has to start the map before it can fetch player 0, and its two spawn arguments
// fix the heat numbers used throughout.
class GamePlayerThink : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        StartTinyMap();
        player = playertest::SpawnedPlayer(0);
        // A fatal failure here keeps the test body from running, so no test works on a null
        // player.
        ASSERT_NE(player, nullptr);
        // Both rates are per second: in a 16 ms frame 0.5 heats by 0.008 and 0.25 cools by 0.004.
        player->spawnArgs.Set("lighterHeatRate", "0.5");
        player->spawnArgs.Set("lighterCoolRate", "0.25");
    }

    // RunFrame takes a command for each client slot, so the slots other than 0 get zeroed ones.
    void FrameWith(const userCommand_t& cmd) {
        userCommand_t cmds[MAX_CLIENTS] = {};
        cmds[0] = cmd;
        gameLocal.RunFrame(cmds);
    }

    void Frames(int count) {
        for (int i = 0; i < count; i++) {
            Frame();
        }
    }

    // Looks the light up by the handle the player holds at that moment, so call it after the frame
    // under test. Null means the render world has no such light.
    const renderLightParms_t* LighterLight() const {
        const auto found = renderWorld.lightDefs.find(player->lighterLight);
        return found != renderWorld.lightDefs.end() ? &found->second : nullptr;
    }

    playertest::PlayerCVarDefaults cvars;
    wqPlayer* player = nullptr;
};

TEST_F(GamePlayerThink, ALighterLeftOnOverheatsAfterTheRemainingHeatOverTheRate) {
    // From 0.5 at 0.5 a second: one second, 62.5 frames of 16 ms.
    player->lighterTemperature = 0.5f;
    player->LighterOn();
    ASSERT_TRUE(player->IsLighterOn());
    // 62 frames add 0.496, which leaves 0.996, just under the limit of 1.
    Frames(62);
    EXPECT_TRUE(player->IsLighterOn()) << "still below the limit after 62 frames";
    EXPECT_NEAR(player->lighterTemperature, 0.5f + 62 * 0.008f, 1e-4f);
    Frame();
    EXPECT_FALSE(player->IsLighterOn()) << "too hot on frame 63";
    // The 63rd step would give 1.004. The temperature is held at exactly 1, hence the exact
    // comparison here.
    EXPECT_EQ(player->lighterTemperature, 1.0f);
    EXPECT_EQ(LighterLight(), nullptr) << "the light left the render world";

    // Off, it cools at the cool rate.
    Frames(10);
    EXPECT_NEAR(player->lighterTemperature, 1.0f - 10 * 0.004f, 1e-4f);
}

TEST_F(GamePlayerThink, GodModeKeepsAnOverheatedLighterLit) {
    player->godmode = true;
    // The second frame already passes the limit (0.99, 0.998, then held at 1), so the later ones
    // show that the lighter stays lit there.
    player->lighterTemperature = 0.99f;
    player->LighterOn();
    Frames(5);
    EXPECT_TRUE(player->IsLighterOn());
    EXPECT_EQ(player->lighterTemperature, 1.0f);
}

TEST_F(GamePlayerThink, InMultiplayerTheLighterNeverHeatsButStillCools) {
    player->lighterTemperature = 0.5f;
    player->LighterOn();
    // The flag is up only around the direct Think calls, so no whole frame runs as multiplayer.
    gameLocal.isMultiplayer = true;
    player->Think();
    player->Think();
    EXPECT_FLOAT_EQ(player->lighterTemperature, 0.5f);
    player->LighterOff();
    player->Think();
    gameLocal.isMultiplayer = false;
    EXPECT_NEAR(player->lighterTemperature, 0.5f - 0.004f, 1e-5f);
}

TEST_F(GamePlayerThink, TheLighterLightSwaysAroundItsOffsetAtEyeHeight) {
    player->spawnArgs.Set("offset_lighter", "10 -4 -6");
    player->spawnArgs.Set("lighter_ysize", "2");
    player->spawnArgs.Set("lighter_yspeed", "1");
    player->spawnArgs.Set("lighter_zsize", "3");
    player->spawnArgs.Set("lighter_zspeed", "2");
    player->spawnArgs.Set("lighter_radius", "200 200 200");
    player->spawnArgs.Set("lighterColorR", "0.75");
    player->LighterOn();
    Frame();
    const renderLightParms_t* light = LighterLight();
    ASSERT_NE(light, nullptr);
    const float seconds = static_cast<float>(gameLocal.time) * 0.001f;
    // At time 0 the sway would give y = -4 + 2 = -2 and z = -6 plus the eye height. Later y stays
    // within -6 to -2.
    const zkVec3 local(10.0f, -4.0f + 2.0f * std::cos(seconds), -6.0f + 3.0f * std::sin(seconds * 2.0f) +
                                                                   player->GetEyeHeight());
    const zkMat3& axis = player->GetPhysics()->GetAxis();
    // The offset is turned by the body's axis, whose rows are forward, left and up, and not by the
    // view's.
    const zkVec3 expected = player->GetPhysics()->GetOrigin() + axis[0] * local.x + axis[1] * local.y + axis[2] * local.z;
    EXPECT_TRUE(light->origin.Compare(expected, 1e-3f)) << light->origin.ToString() << " vs " << expected.ToString();
    // This is the number the player's shadow is hidden from, so the two must stay equal.
    EXPECT_EQ(light->lightNumber, player->entityNumber + 100);
    EXPECT_EQ(light->radiusExtents, zkVec3(200, 200, 200));
    EXPECT_FLOAT_EQ(light->materialParms[0], 0.75f);
    EXPECT_FLOAT_EQ(light->materialParms[3], 1.0f);
}

TEST_F(GamePlayerThink, AnAttackHeldAcrossTheMaskFiresOnlyAfterItsRelease) {
    userCommand_t attack{};
    attack.buttons = BUTTON_ATTACK;
    // The mask marks the button as already down before the first command arrives.
    player->buttonMask = BUTTON_ATTACK;
    FrameWith(attack);
    EXPECT_EQ(player->usercmd.buttons & BUTTON_ATTACK, 0) << "still held from before: suppressed";
    // A second held frame shows that suppressing the button once does not use the mask up.
    FrameWith(attack);
    EXPECT_EQ(player->usercmd.buttons & BUTTON_ATTACK, 0);
    FrameWith(userCommand_t{});
    EXPECT_EQ(player->buttonMask, 0) << "released: the mask lets go";
    FrameWith(attack);
    EXPECT_NE(player->usercmd.buttons & BUTTON_ATTACK, 0) << "a new press fires";
}

TEST_F(GamePlayerThink, ASkippedCinematicStopsTheThinkAfterTheCommandCopy) {
    player->lighterTemperature = 0.5f;
    player->LighterOn();
    const zkVec3 origin = player->GetPhysics()->GetOrigin();
    // No RunFrame fills the commands here, so the one Think copies is written by hand.
    gameLocal.usercmds[0] = userCommand_t{};
    gameLocal.usercmds[0].forwardmove = 127;
    gameLocal.cinematicActive = true;
    gameLocal.cinematicSkipRequested = true;
    // A full think resets this flag to 0, so finding it still 1 shows that Think returned early.
    player->SetScriptFlag(zkPlayer::AI_PAIN, 1.0f);
    player->Think();
    gameLocal.cinematicActive = false;
    gameLocal.cinematicSkipRequested = false;
    EXPECT_EQ(player->usercmd.forwardmove, 127) << "the command is copied";
    EXPECT_EQ(player->lighterTemperature, 0.5f) << "no heat";
    EXPECT_EQ(player->ScriptFlag(zkPlayer::AI_PAIN), 1.0f) << "no script flags";
    EXPECT_EQ(player->GetPhysics()->GetOrigin(), origin) << "no move";

    // The same player without the skip: heat and flag do change, so the checks above were not met
    // by chance.
    player->Think();
    EXPECT_GT(player->lighterTemperature, 0.5f) << "a plain think heats again";
    EXPECT_EQ(player->ScriptFlag(zkPlayer::AI_PAIN), 0.0f);
}

TEST_F(GamePlayerThink, ThePlayersShadowIsHiddenFromItsOwnViewAndFromItsLighter) {
    Frame();
    EXPECT_EQ(player->renderEntity.shadowHiddenInViewID, player->entityNumber + 1);
    EXPECT_EQ(player->renderEntity.shadowHiddenFromLightID, player->entityNumber + 100);
    // The cvar lifts the hiding from the player's own view only. The lighter still casts no shadow
    // of its holder.
    ScopedCVarValue showShadow{g_showPlayerShadow, 1};
    Frame();
    EXPECT_EQ(player->renderEntity.shadowHiddenInViewID, 0);
    EXPECT_EQ(player->renderEntity.shadowHiddenFromLightID, player->entityNumber + 100);
}

// With death skins on, each frame of a player without health carries the skin's start time.
TEST_F(GamePlayerThink, EachFrameUpdatesTheDeathSkin) {
    constexpr int DEATH_SKIN_PARM = 7;
    ScopedCVarValue testDeath{g_testDeath, 1};
    Frame();
    EXPECT_EQ(player->renderEntity.materialParms[DEATH_SKIN_PARM], 0.0f);
    player->health = 0;
    // Think alone leaves the game time as it is, so the time read below is the one the skin was
    // given.
    player->Think();
    EXPECT_TRUE(player->doingDeathSkin);
    EXPECT_FLOAT_EQ(player->renderEntity.materialParms[DEATH_SKIN_PARM], static_cast<float>(gameLocal.time) * 0.001f);
}

TEST_F(GamePlayerThink, ShowingEnemiesPrintsTheirCount) {
    ScopedCVarValue showEnemies{g_showEnemies, 1};
    Frame();
    EXPECT_NE(Output().find("0: enemies\n"), std::string::npos);
}

TEST_F(GamePlayerThink, StoppedTimeSkipsTriggersHeatAndPresentation) {
    player->lighterTemperature = 0.5f;
    player->LighterOn();
    ScopedCVarValue stopTime{g_stopTime, 1};
    // Three running frames would have added 0.024.
    Frames(3);
    EXPECT_EQ(player->lighterTemperature, 0.5f);
}

// A sound world whose shake is felt everywhere at a set loudness.
class ShakingSounds : public FakeSoundWorld {
public:
    float CurrentShakeAmplitude(int, const zkVec3&) override { return 2.0f; }
};

TEST_F(GamePlayerThink, EveryPlayersViewFeelsTheShakeNotOnlyTheLocalOne) {
    wqPlayer* other = playertest::SpawnedPlayer(1);
    ASSERT_NE(other, nullptr);
    // If the second player were the local one, the test would prove nothing about the others.
    ASSERT_NE(static_cast<zkPlayer*>(other), gameLocal.GetLocalPlayer());
    ShakingSounds shaking;
    zkSoundWorld* saved = gameSoundWorld;
    // The sound world lives on this stack frame, so the global pointer must be put back before the
    // test returns.
    gameSoundWorld = &shaking;
    player->Think();
    other->Think();
    gameSoundWorld = saved;
    EXPECT_NE(player->GetPlayerView().ShakeAngles(), zkAngles(0.0f, 0.0f, 0.0f));
    EXPECT_NE(other->GetPlayerView().ShakeAngles(), zkAngles(0.0f, 0.0f, 0.0f)) << "the other player's view shakes";
}

}  // namespace
