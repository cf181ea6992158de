// Path prediction against the navigation file and the clip world together:
// the stop events for ledge and switched-off areas, and stepping up stairs.

#include <gtest/gtest.h>

#include <string>

#include "game/ai/AI.h"
#include "game/ai/PathPrediction.h"
#include "tests/game/ai/NavigationWorldFixture.h"
#include "tests/game/support/RefusingEntity.h"

namespace {

using PathPrediction = NavigationWorldTest;

// A point body walking along +x on the floor, from the west half of the room (y -100 keeps it clear of
// the pillar); the boundary between the room's halves is x 0.
const zkVec3 WALK_START(-60.0f, -100.0f, -127.0f);
const zkVec3 WALK_VELOCITY(1000.0f, 0.0f, 0.0f);
constexpr int OBSTACLE_CONTENTS = 0x8;

TEST_F(PathPrediction, EnteringLedgeOrSwitchedOffAreasStopsOnlyForTheAskedEvent) {
    struct Case {
        int eastFlags;
        bool eastSwitchedOff;
        int stopEvents;
        int endEvent;    // 0: the prediction runs on past the boundary
    };
    const int ledge = zkAASWriter::WALK_AREA | AAS_AREA_LEDGE;
    const Case cases[] = {
        {ledge, false, SE_ENTER_LEDGE_AREA, SE_ENTER_LEDGE_AREA},
        {ledge, false, SE_ENTER_OBSTACLE, 0},
        {zkAASWriter::WALK_AREA, true, SE_ENTER_OBSTACLE, SE_ENTER_OBSTACLE},
        {zkAASWriter::WALK_AREA, true, SE_ENTER_LEDGE_AREA, 0},
        {zkAASWriter::WALK_AREA, false, SE_ENTER_LEDGE_AREA | SE_ENTER_OBSTACLE, 0},
        // Both at once: the ledge is told first.
        {ledge, true, SE_ENTER_LEDGE_AREA | SE_ENTER_OBSTACLE, SE_ENTER_LEDGE_AREA},
    };
    StartRoomWith("");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.eastFlags << " off " << c.eastSwitchedOff << " stop "
                                        << c.stopEvents);
        zkAASWriter writer;
        FloorArea(writer, -128, -128, 0, 128);
        FloorArea(writer, 0, -128, 128, 128, c.eastFlags, OBSTACLE_CONTENTS);
        writer.Connect(1, 2);
        zkAASLocal& nav = Load(writer);
        if (c.eastSwitchedOff) {
            ASSERT_TRUE(nav.SetAreasInBounds(zkBounds(zkVec3(10, -100, FLOOR), zkVec3(100, 100, FLOOR + 10)),
                                             OBSTACLE_CONTENTS, true));
        }
        pathPrediction_t path;
        const bool stopped = zkAI::PredictPath(nullptr, &nav, WALK_START, WALK_VELOCITY, 100, 16, c.stopEvents, path);
        EXPECT_EQ(stopped, c.endEvent != 0);
        EXPECT_EQ(path.endEvent, c.endEvent);
        if (c.endEvent != 0) {
            EXPECT_NEAR(path.endPos.x, 0.0f, 0.5f);
            EXPECT_LT(path.endTime, 100);
            EXPECT_EQ(path.blockingEntity, gameLocal.entities[WORLD_ENTITY_NUMBER]);
        } else {
            EXPECT_GT(path.endPos.x, 30.0f);
            EXPECT_EQ(path.endTime, 100);
        }
    }
}

// On the navigation file the walk goes on through a box whose entity refuses the contact; a plain box in
// its place, higher than a step, blocks it.
TEST_F(PathPrediction, AWalkOnTheNavigationFilePassesTheEntitiesThatRefuseTheContact) {
    StartRoomWith("");
    zkAASWriter writer;
    FloorArea(writer, -128, -128, 0, 128);
    FloorArea(writer, 0, -128, 128, 128);
    writer.Connect(1, 2);
    zkAASLocal& nav = Load(writer);
    const zkVec3 boxAt(0.0f, WALK_START.y, WALK_START.z);
    RefusingEntity* refusing = RefusingEntity::SpawnBox("refusing", boxAt, 30.0f, CONTENTS_SOLID);
    ASSERT_NE(refusing, nullptr);
    pathPrediction_t path;
    EXPECT_FALSE(zkAI::PredictPath(nullptr, &nav, WALK_START, WALK_VELOCITY, 100, 16, SE_BLOCKED, path));
    EXPECT_EQ(path.endEvent, 0);
    EXPECT_GT(path.endPos.x, 30.0f) << "through the refusing box";
    EXPECT_FALSE(refusing->askedAbout.empty());
    refusing->GetPhysics()->SetContents(0);
    zkEntity* plain = SpawnNamed("plain");
    plain->GetPhysics()->SetOrigin(boxAt);
    GiveBox(plain, zkBounds(zkVec3(-30, -30, -30), zkVec3(30, 30, 30)), CONTENTS_SOLID);
    EXPECT_TRUE(zkAI::PredictPath(nullptr, &nav, WALK_START, WALK_VELOCITY, 100, 16, SE_BLOCKED, path));
    EXPECT_EQ(path.endEvent, SE_BLOCKED);
    EXPECT_NEAR(path.endPos.x, -30.0f, 0.5f) << "stopped at the plain box, too high to step onto";
}

TEST_F(PathPrediction, AStairLowerThanAStepIsClimbedAndAHigherOneBlocks) {
    // Stairs across the room's east half, one per lane along x (height 0: no stair); the lanes keep clear of
    // the pillar and the low wall.
    struct Case {
        float laneY0;
        float stairHeight;
        bool blocked;
    };
    const Case cases[] = {{-128, 0, false}, {-98, 10, false}, {-68, 13, false}, {-38, 20, true}, {8, 40, true}};
    std::string stairs;
    for (const Case& c : cases) {
        if (c.stairHeight > 0.0f) {
            stairs += BoxBrush(0, c.laneY0, FLOOR, 128, c.laneY0 + 30, FLOOR + c.stairHeight);
        }
    }
    StartRoomWith(stairs);
    float flatEnd = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stairHeight);
        pathPrediction_t path;
        // 120 units along x in 400 ms: over the stair's edge at x 0 and on.
        const zkVec3 start(-60.0f, c.laneY0 + 15.0f, FLOOR + 1.0f);
        const bool stopped = zkAI::PredictPath(nullptr, nullptr, start, zkVec3(300, 0, 0), 400, 16, SE_BLOCKED, path);
        EXPECT_EQ(stopped, c.blocked);
        EXPECT_NEAR(path.endPos.y, start.y, 0.01f);
        if (c.blocked) {
            EXPECT_EQ(path.endEvent, SE_BLOCKED);
            EXPECT_NEAR(path.endPos.x, 0.0f, 0.5f);
            EXPECT_NEAR(path.endPos.z, FLOOR, 0.5f);
            continue;
        }
        EXPECT_EQ(path.endEvent, 0);
        EXPECT_NEAR(path.endPos.z, FLOOR + c.stairHeight, 0.5f);
        if (c.stairHeight == 0.0f) {
            flatEnd = path.endPos.x;
            EXPECT_GT(flatEnd, 60.0f);
        } else {
            // Stepping up costs the walk next to nothing.
            EXPECT_NEAR(path.endPos.x, flatEnd, 5.0f);
        }
    }
}

}  // namespace
