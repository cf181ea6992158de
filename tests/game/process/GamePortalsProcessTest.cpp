// The demo map's linked portal pair in the engine with the real game module:
// the vault portal names the plaster room portal as its buddy, and once
// loaded each shows the other (each one's camera target is the other). A
// player stepping up to the vault portal opens the pair; pushed west through
// its window, the player comes out of the plaster room portal, still facing
// and moving west, also in a game loaded from a save made with the pair open.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/game/process/DemoEngine.h"
#include "tests/game/process/ProcessOutput.h"

namespace {

// The plaster room portal's window: its plane is x = 700, facing west, 64 units wide about y = 64.
constexpr float PLASTER_PORTAL_X = 700.0f;
constexpr float PLASTER_PORTAL_Y = 64.0f;
// The vault portal's window faces east at x = 912 about y = 336.
constexpr float VAULT_PORTAL_X = 912.0f;

EngineRun RunDemo(const std::vector<std::string>& arguments) {
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    return demo.engine.Run(arguments, 120);
}

struct ViewPos {
    float x = 0.0f, y = 0.0f, z = 0.0f, yaw = 0.0f;
};

// Every "getviewpos" line of the output, in order.
std::vector<ViewPos> ViewPositions(const std::string& output) {
    std::vector<ViewPos> positions;
    for (size_t at = output.find("\n("); at != std::string::npos; at = output.find("\n(", at + 1)) {
        ViewPos p;
        if (std::sscanf(output.c_str() + at + 1, "(%f %f %f) %f", &p.x, &p.y, &p.z, &p.yaw) == 4) {
            positions.push_back(p);
        }
    }
    return positions;
}

TEST(GameProcessPortals, TheDemoPortalPairIsLinkedBothWays) {
    const EngineRun run = RunDemo({"+devmap", "demo", "+wait", "10", "+echo", "portals-listed", "+listSpawnArgs",
                                   "vault_portal", "+listSpawnArgs", "plaster_portal", "+quit"});
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    const std::string listed = processoutput::After(run.output, "portals-listed");
    ASSERT_NE(listed.find("\"buddy\"  \"plaster_portal\""), std::string::npos) << processoutput::Tail(run.output);
    // The master looks at its buddy, and the buddy was told to look back.
    EXPECT_NE(listed.find("\"cameraTarget\"  \"plaster_portal\""), std::string::npos) << listed;
    EXPECT_NE(listed.find("\"cameraTarget\"  \"vault_portal\""), std::string::npos) << listed;
    EXPECT_EQ(run.output.find("both have 'buddy' key set"), std::string::npos);
}

// Where the player ends up after the push that follows the marker; fails the test when it cannot tell.
void ExpectPushedOutOfThePlasterRoomPortal(const EngineRun& run) {
    const std::vector<ViewPos> positions = ViewPositions(processoutput::After(run.output, "portal-push"));
    ASSERT_EQ(positions.size(), 2u) << processoutput::Tail(run.output);
    EXPECT_GT(positions[0].x, VAULT_PORTAL_X) << "still in front of the vault portal before the push";
    const ViewPos& out = positions[1];
    EXPECT_LT(out.x, PLASTER_PORTAL_X) << "out of the plaster room portal's window\n" << processoutput::Tail(run.output);
    EXPECT_GT(out.x, PLASTER_PORTAL_X - 120.0f) << "and a few steps on";
    EXPECT_NEAR(out.y, PLASTER_PORTAL_Y, 2.0f) << "through the middle of both windows";
    EXPECT_NEAR(std::fabs(out.yaw), 180.0f, 2.0f) << "still facing west";
}

const std::vector<std::string> PUSH_WEST = {"+echo", "portal-push", "+getviewpos", "+script",
                                            "$player1.setLinearVelocity('-400 0 0')", "+wait", "40", "+getviewpos"};

TEST(GameProcessPortals, APlayerWalkingWestThroughTheVaultPortalComesOutOfThePlasterRoomPortal) {
    // Set down inside the trigger before the vault portal's window, the player opens the pair (half a second),
    // then is pushed west through the window.
    std::vector<std::string> arguments = {"+set", "com_fixedTic", "1", "+devmap", "demo", "+wait", "10",
                                          "+setviewpos", "940", "336", "69", "180", "+wait", "60"};
    arguments.insert(arguments.end(), PUSH_WEST.begin(), PUSH_WEST.end());
    arguments.push_back("+quit");
    const EngineRun run = RunDemo(arguments);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    ExpectPushedOutOfThePlasterRoomPortal(run);
}

// Saved with the pair open, a loaded game saves again byte for byte, and the loaded pair still carries the
// player across.
TEST(GameProcessPortals, AGameSavedWithThePairOpenLoadsSavesAgainAndStillCarriesThePlayerAcross) {
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    std::vector<std::string> arguments = {"+set", "com_fixedTic", "1", "+devmap", "demo", "+wait", "10",
                                          "+setviewpos", "940", "336", "69", "180", "+wait", "60",
                                          "+saveGame", "x", "+loadGame", "x", "+saveGame", "y",
                                          "+loadGame", "y", "+saveGame", "z", "+wait", "5"};
    arguments.insert(arguments.end(), PUSH_WEST.begin(), PUSH_WEST.end());
    arguments.push_back("+quit");
    const EngineRun run = demo.engine.Run(arguments, 120);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    const std::string loaded = demo.Save("y");
    ASSERT_FALSE(loaded.empty()) << processoutput::Tail(run.output);
    EXPECT_TRUE(loaded == demo.Save("z")) << "the loaded game writes the save it came from";
    ExpectPushedOutOfThePlasterRoomPortal(run);
}

}  // namespace
