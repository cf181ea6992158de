// The multiplayer bot: its command written into its slot before the player
// reads it, the crouch timer, a dead bot's clicks, and the command and
// spectating bit its snapshot carries for clients to predict with.

#include <gtest/gtest.h>

#include "game/specific/player/ArtificialPlayer.h"
#include "tests/game/net/MultiplayerFixture.h"
#include "tests/game/support/CarrySnapshot.h"

namespace {

class ArtificialPlayer : public mptest::MultiplayerTest {
protected:
    void SetUp() override {
        MultiplayerTest::SetUp();
        decls.AddDefinitions(
            "entityDef player_artificial_mp {\n"
            "  \"inherit\" \"player_vider_mp\"\n"
            "  \"spawnclass\" \"wqArtificialPlayer\"\n"
            "}\n");
    }

    wqArtificialPlayer* AddBot() {
        gameLocal.AddArtificialPlayer();
        for (int i = MAX_CLIENTS - 1; i >= 0; i--) {
            if (gameLocal.entities[i] != nullptr && gameLocal.entities[i]->IsType(wqArtificialPlayer::Type)) {
                return static_cast<wqArtificialPlayer*>(gameLocal.entities[i]);
            }
        }
        return nullptr;
    }
};

TEST_F(ArtificialPlayer, TakesTheLowestFreeSlotAndWritesItsCommandThere) {
    StartServer(zkMultiplayerGame::GAME_DM);
    AddPlayer(0, "me");
    wqArtificialPlayer* bot = AddBot();
    ASSERT_NE(bot, nullptr);
    EXPECT_EQ(bot->entityNumber, 1);
    EXPECT_STREQ(gameLocal.userInfo[1].GetString("ui_spectate"), "Play");

    gameLocal.frameNumber = 77;
    gameLocal.usercmds[1] = {};
    bot->Think();
    const userCommand_t& cmd = gameLocal.usercmds[1];
    EXPECT_EQ(cmd.gameFrame, 77);
    EXPECT_EQ(cmd.gameTime, gameLocal.time);
    EXPECT_EQ(cmd.forwardmove, 127);
    EXPECT_EQ(bot->usercmd.forwardmove, 127) << "the player read the bot's command in the same think";
}

TEST_F(ArtificialPlayer, CrouchTogglesOnARandomTimerOfUpToFourSeconds) {
    StartServer(zkMultiplayerGame::GAME_DM);
    AddPlayer(0, "me");
    wqArtificialPlayer* bot = AddBot();
    ASSERT_NE(bot, nullptr);
    bool crouched = bot->crouchToggled;
    int toggles = 0;
    for (int frame = 0; frame < 2000; frame++) {
        gameLocal.time += USERCMD_MSEC;
        bot->Think();
        if (bot->crouchToggled != crouched) {
            toggles++;
            crouched = bot->crouchToggled;
            EXPECT_GE(bot->nextCrouchToggleTime, gameLocal.time);
            EXPECT_LT(bot->nextCrouchToggleTime, gameLocal.time + wqArtificialPlayer::CROUCH_TOGGLE_MS);
        }
        const int8_t up = gameLocal.usercmds[bot->entityNumber].upmove;
        EXPECT_TRUE(up == 127 || up == (bot->crouchToggled ? -127 : 0)) << "frame " << frame;
    }
    // 32 s of play at most 4 s apart: at least 8 toggles.
    EXPECT_GE(toggles, 8);
}

TEST_F(ArtificialPlayer, ADeadBotClicksAttackOnAboutHalfItsFrames) {
    StartServer(zkMultiplayerGame::GAME_DM);
    AddPlayer(0, "me");
    wqArtificialPlayer* bot = AddBot();
    ASSERT_NE(bot, nullptr);
    int presses = 0;
    constexpr int FRAMES = 400;
    for (int frame = 0; frame < FRAMES; frame++) {
        bot->health = 0;
        gameLocal.time += USERCMD_MSEC;
        bot->Think();
        presses += (gameLocal.usercmds[bot->entityNumber].buttons & BUTTON_ATTACK) != 0 ? 1 : 0;
    }
    EXPECT_GT(presses, FRAMES / 4);
    EXPECT_LT(presses, FRAMES * 3 / 4);
}

TEST_F(ArtificialPlayer, ClientsPredictWithTheCommandAndSpectatingBitFromTheSnapshot) {
    StartServer(zkMultiplayerGame::GAME_DM);
    AddPlayer(0, "me");
    wqArtificialPlayer* bot = AddBot();
    wqArtificialPlayer* copy = AddBot();
    ASSERT_NE(bot, nullptr);
    ASSERT_NE(copy, nullptr);
    userCommand_t& cmd = gameLocal.usercmds[bot->entityNumber];
    cmd.gameTime = 4321;
    cmd.buttons = BUTTON_ATTACK;
    cmd.forwardmove = 127;
    cmd.rightmove = -5;
    cmd.upmove = -127;
    cmd.viewAngles[1] = -1234;
    cmd.mouseX = -7;
    bot->spectating = true;
    copy->spectating = false;
    CarrySnapshot(*bot, *copy);
    EXPECT_EQ(copy->botCommand.gameTime, 4321);
    EXPECT_EQ(copy->botCommand.buttons, BUTTON_ATTACK);
    EXPECT_EQ(copy->botCommand.rightmove, -5);
    EXPECT_EQ(copy->botCommand.upmove, -127);
    EXPECT_EQ(copy->botCommand.viewAngles[1], -1234);
    EXPECT_EQ(copy->botCommand.mouseX, -7);
    EXPECT_TRUE(copy->spectating) << "the spectating bit switched the copy";

    gameLocal.usercmds[copy->entityNumber] = {};
    gameLocal.isClient = true;
    copy->ClientPredictionThink();
    gameLocal.isClient = false;
    EXPECT_EQ(copy->usercmd.gameTime, 4321) << "prediction used the snapshot's command";
}

}  // namespace
