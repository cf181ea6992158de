// The developer's per-frame drawing of the collision world and of the
// potentially visible set around the player, and the collision system's
// debug output from the player's eye.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/GameCVars.h"
#include "game/specific/player/Player.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/ai/PVSRooms.h"

namespace {

// The collision manager also notes where its debug output looks from.
class DebugOutputRecorder : public FakeCollisionModelManager {
public:
    // The view origin is rounded to whole units and joins the fake's other calls in one list, so a
    // test can check both where the output looked from and that it came last.
    void DebugOutput(const zkVec3& viewOrigin) override {
        calls.push_back(std::string("DebugOutput ") + viewOrigin.ToString(0));
    }
};

// Calls RunDebugInfo directly instead of running a game frame, so the player stays where SetUp put
// it and the recorded drawing comes from that call.
class GameDebugInfo : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        StartTinyMap();
        gameLocal.SpawnPlayer(0);
        player = gameLocal.GetLocalPlayer();
        ASSERT_NE(player, nullptr);
        player->GetPhysics()->SetOrigin(zkVec3(50.0f, 10.0f, 0.0f));
        // The swap follows the map start, so the recorder's list holds none of the calls made
        // while the map loaded.
        collisionModelManager = &recorder;
        renderWorld.drawn.clear();
        TestHost().common.Clear();
    }
    void TearDown() override {
        // The manager that the map was started with is put back before the base class tears the
        // game down.
        collisionModelManager = &collision;
        GameWorldTest::TearDown();
    }

    int CallsNamed(const std::string& call) const {
        return static_cast<int>(std::count(recorder.calls.begin(), recorder.calls.end(), call));
    }
    // Drawn items that begin with the prefix.
    int DrawnStarting(const std::string& prefix) const {
        // With a start position of 0, rfind can match at the beginning of the item and nowhere
        // else, which makes this a prefix test.
        return static_cast<int>(std::count_if(renderWorld.drawn.begin(), renderWorld.drawn.end(),
                                              [&](const std::string& item) { return item.rfind(prefix, 0) == 0; }));
    }

    DebugOutputRecorder recorder;
    zkPlayer* player = nullptr;
    // Being a member, the value holds from before SetUp until after TearDown. A test that needs
    // the drawing off nests its own value of 0 over it.
    ScopedCVarValue developing{developer, 1};
};

TEST_F(GameDebugInfo, TheCollisionWorldIsDrawnForItsCvarOrTheFirstPathDebugLevel) {
    struct worldCase_t {
        int showWorld;
        int debugPath;
        bool drawn;
    };
    // Path level 2 alone draws nothing, so the level must equal 1 and is not a minimum. The last
    // case shows that level 2 does not suppress the cvar's own drawing.
    const std::vector<worldCase_t> cases = {{0, 0, false}, {1, 0, true}, {0, 1, true}, {0, 2, false}, {1, 2, true}};
    // The fields are model handle 0, the model's origin and axis, the view origin, the view axis
    // and the radius. The view origin 50 10 0 is where SetUp placed the player.
    const std::string worldDraw = "DebugDrawModel 0 0 0 0 identity 50 10 0 identity 128.000000";
    for (const worldCase_t& c : cases) {
        ScopedCVarValue showWorld(g_showCollisionWorld, c.showWorld);
        ScopedCVarValue debugPath(ai_debugPath, c.debugPath);
        recorder.calls.clear();
        gameLocal.RunDebugInfo();
        EXPECT_EQ(CallsNamed(worldDraw), c.drawn ? 1 : 0) << c.showWorld << " " << c.debugPath;
    }

    ScopedCVarValue showWorld(g_showCollisionWorld, 1);
    ScopedCVarValue notDeveloping(developer, 0);
    recorder.calls.clear();
    gameLocal.RunDebugInfo();
    EXPECT_TRUE(recorder.calls.empty()) << "only for developers";
}

TEST_F(GameDebugInfo, TheCollisionSystemsDebugOutputLooksFromTheEyeLast) {
    player->GetPhysics()->SetGravity(zkVec3(0.0f, 0.0f, -STANDARD_GRAVITY));
    player->SetEyeHeight(64.0f);
    // The view's eye settled at that height: it glides to a new one over frames.
    static_cast<wqPlayer*>(player)->cameraInterpolator.Reset(player->GetPhysics()->GetOrigin(), zkVec3(0, 0, 1), 64.0f);
    gameLocal.RunDebugInfo();
    ASSERT_FALSE(recorder.calls.empty());
    const std::string eye = player->GetEyePosition().ToString(0);
    EXPECT_EQ(recorder.calls.back(), "DebugOutput " + eye);
    // If the eye and the origin printed alike, the check above could not tell which of the two was
    // passed.
    EXPECT_NE(eye, player->GetPhysics()->GetOrigin().ToString(0));
}

// Three rooms along x with doorways in line at x = 100 and 200; the player stands in room 0.
class GameDebugInfoPVS : public GameDebugInfo {
protected:
    void SetUp() override {
        GameDebugInfo::SetUp();
        renderWorld.areaGroups = {0, 0, 0};
        rooms.Door(0, 0, 20);
        rooms.Door(1, 0, 20);
        // The three rooms take the place of the started map's areas, so this must follow the base
        // SetUp.
        gameLocal.pvs.Init(rooms);
        TestHost().common.Clear();
    }

    Rooms rooms{3};
};

TEST_F(GameDebugInfoPVS, TheAreasSeenFromThePlayersAreaShowTheirPortalsJustOffThePlane) {
    struct pvsCase_t {
        int showPVS;
        bool secondDoorClosed;
        bool drawn;
        bool thirdRoomSeen;
    };
    // Value 1 keeps to the rooms reached through open doors; value 2 counts every door open.
    const std::vector<pvsCase_t> cases = {
        {0, false, false, false}, {1, false, true, true}, {1, true, true, false}, {2, true, true, true}};
    for (const pvsCase_t& c : cases) {
        ScopedCVarValue showPVS(g_showPVS, c.showPVS);
        // The rooms outlive a pass of the loop, so the door is set both ways: case three closes
        // it, and an earlier state must not leak into the next case.
        rooms.doors[1].blockBits = c.secondDoorClosed ? 1 : 0;
        renderWorld.drawn.clear();
        TestHost().common.Clear();
        gameLocal.RunDebugInfo();
        const std::string where = std::to_string(c.showPVS) + (c.secondDoorClosed ? " closed" : " open");
        if (!c.drawn) {
            EXPECT_EQ(DrawnStarting("arrow"), 0) << where;
            EXPECT_EQ(Output().find("areas:"), std::string::npos) << where;
            continue;
        }
        EXPECT_NE(Output().find("3 areas: (source area = 0)\n"), std::string::npos) << where;
        // Bit n of the mask stands for area n: 0x0007 is areas 0, 1 and 2, while 0x0003 lacks area
        // 2 behind the closed door.
        EXPECT_NE(Output().find(c.thirdRoomSeen ? "  area 0 visible: (1 portals) 0x0007\n"
                                                : "  area 0 visible: (1 portals) 0x0003\n"),
                  std::string::npos)
            << where << Output();
        // Four edges and the mark off the plane per doorway, 4 units towards the area the doorway leaves.
        EXPECT_EQ(DrawnStarting("arrow 1 0 0 1 96 "), 5) << where << ": the player's own room in red";
        // The doorway at x = 100 is drawn once from either side: room 0's copy at 96 and room 1's
        // at 104. The one at 200 gives 196 for room 1 and 204 for room 2.
        EXPECT_EQ(DrawnStarting("arrow 0 1 1 1 104 "), 5) << where;
        EXPECT_EQ(DrawnStarting("arrow 0 1 1 1 196 "), 5) << where;
        EXPECT_EQ(DrawnStarting("arrow 0 1 1 1 204 "), c.thirdRoomSeen ? 5 : 0) << where;
        // Rooms 0, 1 and 2 have 1, 2 and 1 doorways, so 4 * 5 = 20 arrows; without room 2 there
        // are 3 * 5 = 15. The total rules out arrows at other places.
        EXPECT_EQ(DrawnStarting("arrow"), c.thirdRoomSeen ? 20 : 15) << where;
        EXPECT_EQ(gameLocal.pvs.HandlesInUse(), 0) << where;
    }
}

TEST_F(GameDebugInfoPVS, APlayerOutsideEveryAreaDrawsNoPVS) {
    ScopedCVarValue showPVS(g_showPVS, 1);
    // x = -50 lies outside the row of rooms, so there is no source area to start from.
    player->GetPhysics()->SetOrigin(zkVec3(-50.0f, 10.0f, 0.0f));
    gameLocal.RunDebugInfo();
    EXPECT_EQ(DrawnStarting("arrow"), 0);
    EXPECT_EQ(Output().find("areas:"), std::string::npos);
}

}  // namespace
