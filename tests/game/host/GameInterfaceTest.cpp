// The built module driven through its interface the way the engine drives
// it: shutdown takes the game's commands and cvar completions along, and a
// map with a player renders the player's view with fields of view that
// follow the screen.

#include <gtest/gtest.h>

#include "engine/network/NetworkProtocol.h"
#include "framework/input/UsercmdGen.h"
#include "tests/game/host/GameHost.h"
#include "tests/support/NullRenderSystem.h"

namespace {

class ScreenRenderSystem : public zkNullRenderSystem {
public:
    int width = 0;
    int height = 0;
    int GetScreenWidth() const override { return width; }
    int GetScreenHeight() const override { return height; }
};

class GameInterface : public GameHostTest {
protected:
    zkGame* StartWithScreen() {
        hostRenderSystem = &screen;
        return StartGame();
    }
    ScreenRenderSystem screen;
    FakeRenderWorld renderWorld;
    FakeSoundWorld soundWorld;
};

TEST_F(GameInterface, ShutdownRemovesTheGamesCommandsAndCvarCompletions) {
    StartGame();
    ASSERT_EQ(Complete("g_stopTime "), (std::vector<std::string>{"g_stopTime 0", "g_stopTime 1"}));
    hostCommon.Clear();
    Run("listModelDefs");
    EXPECT_EQ(hostCommon.Output().find("Unknown command"), std::string::npos) << hostCommon.Output();
    game->Shutdown();
    gameStarted = false;
    EXPECT_TRUE(Complete("g_stopTime ").empty());
    hostCommon.Clear();
    Run("listModelDefs");
    EXPECT_NE(hostCommon.Output().find("Unknown command 'listModelDefs'"), std::string::npos) << hostCommon.Output();
}

TEST_F(GameInterface, ThePlayersViewHasTheFieldsOfViewOfTheScreensShape) {
    TestHost().fileSystem.AddFile("maps/tiny.map", testenvironment::ReadTestData("game/maps/tiny.map"));
    renderWorld.areaGroups = {0, 0, 1, 1};
    StartWithScreen();
    game->InitFromMap("maps/tiny", &renderWorld, &soundWorld, false, false, 0);
    game->SpawnPlayer(0);
    struct Case {
        int width;
        int height;
        float fovX;
        float fovY;
    };
    const Case cases[] = {
        {640, 480, 90.0f, 73.7398f},       // the reference screen
        {1920, 1080, 106.2602f, 73.7398f}, // wider: the horizontal field grows
        {0, 0, 90.0f, 73.7398f},           // no screen size: 4:3
        {1280, 1024, 90.0f, 77.3196f},     // narrower: the base field stays horizontal
    };
    // The player builds its view, with the screen's fields of view, as it thinks each frame.
    constexpr int FRAME_MS = USERCMD_MSEC;
    const userCommand_t cmds[MAX_ASYNC_CLIENTS] = {};
    int frameTime = 0;
    for (const Case& c : cases) {
        screen.width = c.width;
        screen.height = c.height;
        game->RunFrame(cmds);
        frameTime += FRAME_MS;
        ASSERT_TRUE(game->Draw(0));
        EXPECT_NEAR(renderWorld.lastView.fov_horizontal, c.fovX, 0.001f) << c.width << "x" << c.height;
        EXPECT_NEAR(renderWorld.lastView.fov_y, c.fovY, 0.001f) << c.width << "x" << c.height;
    }
    // The eyes, the standing view height (68) above the spawn spot, not the feet. The collision
    // fake has no floor: the four frames' fall lowers the body by about two units.
    EXPECT_EQ(renderWorld.lastView.viewOrigin.x, 50.0f);
    EXPECT_EQ(renderWorld.lastView.viewOrigin.y, 10.0f);
    EXPECT_NEAR(renderWorld.lastView.viewOrigin.z, 68.0f, 3.0f);
    EXPECT_EQ(renderWorld.lastView.x, 0);
    EXPECT_EQ(renderWorld.lastView.width, 640) << "the whole virtual screen";
    EXPECT_EQ(renderWorld.lastView.height, 480);
    EXPECT_EQ(renderWorld.lastView.viewTimeMs, frameTime) << "the time of the frame the view was built in";
    game->MapShutdown();
}

}  // namespace
