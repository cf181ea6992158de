// The demo map's linked portal pair in the engine with the real game module:
// the vault portal names the plaster room portal as its buddy, and once
// loaded each shows the other (each one's camera target is the other). A
// player stepping up to the vault portal opens the pair; pushed west through
// its window, the player comes out of the plaster room portal, still facing
// and moving west, also in a game loaded from a save made with the pair open.
// Both portals glow: the vault hunter hunting the player when he goes through
// the vault portal goes after him to that portal.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "tests/game/process/DataSetValues.h"
#include "tests/game/process/DemoEngine.h"
#include "tests/game/process/ProcessOutput.h"
#include "tests/support/TextPatterns.h"

namespace {

// The plaster room portal's window: its plane is x = 700, facing west, 64 units wide about y = 64.
constexpr float PLASTER_PORTAL_X = 700.0f;
constexpr float PLASTER_PORTAL_Y = 64.0f;
// The vault portal's window faces east at x = 912 about y = 336.
constexpr float VAULT_PORTAL_X = 912.0f;
constexpr float VAULT_PORTAL_Y = 336.0f;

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

// The way back: once the pair is open, a player in the plaster room walking east into the plaster room portal's
// window comes out of the vault portal facing east and going on east, as far to his left of the middle of its
// window as he went in. He is looked at every frame of the walk, from the first frame that finds him past
// the plaster room portal; the vault's monsters leave him alone (notarget), so only the crossing turns him.
TEST(GameProcessPortals, APlayerWalkingEastIntoThePlasterRoomPortalComesOutOfTheVaultPortal) {
    constexpr float OFF_MIDDLE = 10.0f;
    constexpr size_t STEPS_ON = 4;
    std::string walk = "notarget\nsetviewpos 940 336 69 180\nwait 60\nsetviewpos 660 " +
                       std::to_string(static_cast<int>(PLASTER_PORTAL_Y + OFF_MIDDLE)) +
                       " 69 0\nwait 5\necho portal_push\nscript \"$player1.setLinearVelocity('400 0 0')\"\n";
    for (int frame = 0; frame < 30; frame++) {
        walk += "wait 1\ngetviewpos\n";
    }
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    demo.engine.WriteFile("base/portal_walk_back.cfg", walk + "quit\n");
    const EngineRun run = demo.engine.Run(
        {"+set", "com_fixedTic", "1", "+devmap", "demo", "+wait", "10", "+exec", "portal_walk_back.cfg"}, 120);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    const std::vector<ViewPos> positions = ViewPositions(processoutput::After(run.output, "portal_push"));
    size_t crossed = 0;
    while (crossed < positions.size() && positions[crossed].x < PLASTER_PORTAL_X + 16.0f) {
        crossed++;
    }
    ASSERT_LT(crossed + STEPS_ON, positions.size())
        << "the walk never got past the plaster room portal\n" << processoutput::Tail(run.output);
    const ViewPos& out = positions[crossed];
    EXPECT_NEAR(out.x, VAULT_PORTAL_X, 8.0f) << "at the vault portal's window";
    EXPECT_NEAR(out.y, VAULT_PORTAL_Y + OFF_MIDDLE, 1.0f) << "as far to his left of the middle as he went in";
    EXPECT_NEAR(out.yaw, 0.0f, 2.0f) << "facing east";
    // A few steps on, before the boss creature standing further east stops him.
    for (size_t later = crossed + 1; later < positions.size() && later <= crossed + STEPS_ON; later++) {
        EXPECT_GT(positions[later].x, positions[later - 1].x) << "going on east, frame " << later;
        EXPECT_NEAR(positions[later].y, out.y, 1.0f) << "straight on, frame " << later;
    }
}

// What "entityState vault_hunter" printed first after the marker's echo.
struct HunterState {
    bool shown = false;
    float x = 0.0f, y = 0.0f;
    std::string enemy, state;
};

HunterState HunterAfter(const std::string& output, const std::string& marker) {
    HunterState hunter;
    textpattern::groups_t m;
    hunter.shown = textpattern::Search(
        processoutput::After(output, "\n" + marker),
        R"re(vault_hunter: \S+ origin \((\S+) (\S+) \S+\) health \S+ enemy (\S+) state (\S+))re", m);
    if (hunter.shown) {
        hunter.x = std::stof(m[1]);
        hunter.y = std::stof(m[2]);
        hunter.enemy = m[3];
        hunter.state = m[4];
    }
    return hunter;
}

float FromTheVaultPortal(const HunterState& hunter) {
    return std::hypot(hunter.x - VAULT_PORTAL_X, hunter.y - VAULT_PORTAL_Y);
}

// The sound emitters the run started the shader on between the two markers' echoes, as "s_showStartSound" lists
// them ("StartSound(<emitter>:<channel>): <shader>:").
std::set<std::string> EmittersStarting(const std::string& output, const std::string& from, const std::string& to,
                                       const std::string& shader) {
    const size_t begin = output.find("\n" + from);
    const size_t end = begin == std::string::npos ? begin : output.find("\n" + to, begin);
    std::set<std::string> emitters;
    if (end == std::string::npos) {
        ADD_FAILURE() << "no echo of " << from << " followed by one of " << to;
        return emitters;
    }
    for (const textpattern::groups_t& start :
         textpattern::FindAll(output.substr(begin, end - begin), R"re(StartSound\((\d+):\d+\): )re" + shader + ":")) {
        emitters.insert(start[1]);
    }
    return emitters;
}

// The vault hunter, facing south by the vault portal, sees the player south of it and hunts him (the player is
// kept alive against the vault's monsters). He opens the pair on his way past its trigger, and both portals slide
// open with the door's sound; he comes back to the vault portal's window beside its middle, clear of the monsters
// coming for him, and goes through, heard at both portals: the portal he took alerts the monsters near it, and the
// hunter goes after him to that portal.
TEST(GameProcessPortals, AfterAPlayerHeardGoingThroughTheGlowingVaultPortalTheHunterHuntingHimGoesToIt) {
    DemoEngine demo;
    demo.engine.LeaveOutLoadingPauses();
    demo.PlayOnTheNullSoundDevice();
    demo.engine.WriteFile("base/portal_alert.cfg",
                          "god\nwait 10\necho opening\nsetviewpos 944 336 69 180\nwait 5\n"
                          "setviewpos 840 120 69 90\nwait 40\necho hunted\nentityState vault_hunter\n"
                          "setviewpos 928 348 69 180\necho portal_push\n"
                          "script \"$player1.setLinearVelocity('-400 0 0')\"\nwait 20\necho crossed\ngetviewpos\n"
                          "entityState vault_hunter\nwait 120\necho followed\nentityState vault_hunter\nquit\n");
    const EngineRun run = demo.engine.Run({"+set", "com_fixedTic", "1", "+set", "s_noSound", "0", "+set",
                                           "s_showStartSound", "1", "+devmap", "demo", "+exec", "portal_alert.cfg"},
                                          120);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    const HunterState hunting = HunterAfter(run.output, "hunted");
    ASSERT_TRUE(hunting.shown) << processoutput::Tail(run.output);
    ASSERT_EQ(hunting.enemy, "player1") << "the hunter hunts the player before he goes through";
    const std::string beforeThePush = run.output.substr(0, run.output.find("\nportal_push"));
    EXPECT_EQ(beforeThePush.find("the hunter goes after"), std::string::npos) << "nothing alerted it before";
    EXPECT_EQ(EmittersStarting(run.output, "opening", "hunted",
                               datasetvalues::MapValue("demo", "vault_portal", "snd_open"))
                  .size(),
              2u)
        << "both portals sound as they open\n" << processoutput::Tail(run.output);
    processoutput::Place out;
    ASSERT_TRUE(processoutput::ViewAfter(run.output, "crossed", out)) << processoutput::Tail(run.output);
    EXPECT_LT(out.x, PLASTER_PORTAL_X) << "the player came out of the plaster room portal";
    EXPECT_EQ(EmittersStarting(run.output, "portal_push", "crossed",
                               datasetvalues::MapValue("demo", "vault_portal", "snd_portal_entity"))
                  .size(),
              2u)
        << "his crossing is heard at both portals\n" << processoutput::Tail(run.output);
    EXPECT_NE(processoutput::After(run.output, "portal_push").find("the hunter goes after its enemy to vault_portal"),
              std::string::npos)
        << processoutput::Tail(run.output);
    EXPECT_EQ(processoutput::After(run.output, "portal_push").find("is not a trace model"), std::string::npos)
        << "the hunter walks to the portal's place without asking the brush for a floor under it";
    const HunterState alerted = HunterAfter(run.output, "crossed");
    EXPECT_EQ(alerted.state, "vesk_hunter::state_PortalAttack") << processoutput::Tail(run.output);
    const HunterState followed = HunterAfter(run.output, "followed");
    ASSERT_TRUE(followed.shown) << processoutput::Tail(run.output);
    EXPECT_LT(FromTheVaultPortal(followed), FromTheVaultPortal(hunting) / 2.0f)
        << "the hunter walked up to the portal, from " << hunting.x << " " << hunting.y << " to " << followed.x
        << " " << followed.y;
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
