// The move commands that search the navigation areas for their goal:
// cover from a point, a place out of a target's range and a place to shoot
// from. The hall is split into two render areas at x 0 that cannot see
// each other.

#include <gtest/gtest.h>

#include "game/ai/AASSearchCallbacks.h"
#include "tests/game/ai/AIFixture.h"
#include "tests/game/ai/PVSRooms.h"

namespace {

using aitest::AIWorld;

// West of x 0 is render area 0, east of it area 1.
class HalvesRenderWorld : public FakeRenderWorld {
public:
    HalvesRenderWorld() { areaGroups = {0, 1}; }
    // A box that straddles x 0 is reported in both areas: x from -16 to 16 gives 0, then 1. A box
    // ending exactly at x 0 also counts as east, because the second test is >=. The return value
    // is the number of entries written, so it stays within maxAreas.
    int BoundsInAreas(const zkBounds& bounds, int* areas, int maxAreas) const override {
        int n = 0;
        if (bounds.min.x < 0.0f && n < maxAreas) {
            areas[n++] = 0;
        }
        if (bounds.max.x >= 0.0f && n < maxAreas) {
            areas[n++] = 1;
        }
        return n;
    }
};

// A gunner whose projectile hits from anywhere.
class SureShot : public zkAI {
    ZK_CLASS_PROTOTYPE(SureShot)

public:
    // Leaves the direction untouched and counts the call, so a test can tell whether a search got
    // as far as aiming.
    bool ComputeAimDirection(const zkVec3&, zkEntity*, zkEntity*, zkVec3&) override {
        aimTests++;
        return true;
    }
    int aimTests = 0;
};

ZK_CLASS_DECLARATION(zkAI, SureShot)
ZK_END_CLASS

class AISearch : public AIWorld {
protected:
    // The base set-up and the hall come first. The split render world then replaces the current
    // one, and the PVS is initialised again from the two rooms, so that both describe the same
    // halves.
    void SetUp() override {
        AIWorld::SetUp();
        decls.AddDefinitions("entityDef sure_shot { \"inherit\" \"test_monster\" \"spawnclass\" \"SureShot\" }");
        StartHall();
        gameRenderWorld = &halves;
        gameLocal.pvs.Shutdown();
        gameLocal.pvs.Init(rooms);
    }

    // The globals must let go of halves and rooms before the fixture's members are destroyed, and
    // the base tear-down runs with the fixture's usual render world back in place.
    void TearDown() override {
        gameLocal.pvs.Shutdown();
        gameRenderWorld = &renderWorld;
        AIWorld::TearDown();
    }

    // A failed spawn is recorded but does not stop the test, so the result can still be null here.
    zkAI* SpawnSureShot(const zkVec3& at) {
        zkDict args;
        args.Set("classname", "sure_shot");
        args.Set("name", "gunner");
        args.Set("origin", at.ToString());
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        return static_cast<zkAI*>(ent);
    }

    HalvesRenderWorld halves;
    Rooms rooms{2};
};

TEST_F(AISearch, AnAITakesCoverOnTheFarSideOfTheSplit) {
    zkAI* ai = SpawnAI(zkVec3(-200, 100, 1));
    zkActor* foe = SpawnTarget(zkVec3(-600, 100, 1), {{"team", "0"}});
    Frames(3);
    Walk(ai);
    // The foe at x -600 and the AI at x -200 share area 0, so cover from the foe has to lie east
    // of the split, at a positive x.
    ASSERT_TRUE(ai->MoveToCover(foe, foe->GetPhysics()->GetOrigin()));
    EXPECT_EQ(ai->move.command, MOVE_TO_COVER);
    EXPECT_GT(ai->move.destination.x, 0.0f);
    EXPECT_EQ(ai->move.goalEntity, gameLocal.HandleOf(foe));
    const int frames = FramesUntilStopped(ai, 400);
    ASSERT_LE(frames, 400) << ai->Origin().ToString();
    EXPECT_EQ(ai->move.status, MOVERESULT_DONE);
    EXPECT_GT(ai->Origin().x, 0.0f);
    EXPECT_EQ(gameLocal.pvs.HandlesInUse(), 0) << "the search frees its PVS";
}

TEST_F(AISearch, WhereEverythingIsInSightThereIsNoCover) {
    zkAI* ai = SpawnAI(zkVec3(-200, 100, 1));
    zkActor* foe = SpawnTarget(zkVec3(-600, 100, 1), {{"team", "0"}});
    Frames(2);
    // The door opens the split between the two areas. The PVS is initialised again afterwards so
    // that it is built from the changed rooms.
    rooms.Door(0, -1000, 1000);
    gameLocal.pvs.Shutdown();
    gameLocal.pvs.Init(rooms);
    EXPECT_FALSE(ai->MoveToCover(foe, foe->GetPhysics()->GetOrigin()));
    EXPECT_EQ(ai->move.status, MOVERESULT_UNREACHABLE);
    EXPECT_TRUE(ai->AI_DEST_UNREACHABLE.Get());
}

TEST_F(AISearch, OutOfRangeFindsAnAreaFartherThanTheRangeThatStillSeesTheTarget) {
    zkAI* ai = SpawnAI(zkVec3(-200, 100, 1));
    zkActor* foe = SpawnTarget(zkVec3(-300, 100, 1), {{"team", "0"}});
    Frames(2);
    ai->SetEnemy(foe);
    // The AI starts 100 units from the foe, well inside the range of 300, so its own spot cannot
    // satisfy the search.
    ASSERT_TRUE(ai->MoveOutOfRange(foe, 300.0f));
    EXPECT_EQ(ai->move.command, MOVE_OUT_OF_RANGE);
    EXPECT_FLOAT_EQ(ai->move.range, 300.0f);
    // The range is checked in the horizontal plane from the place where the enemy was last seen,
    // with squared lengths: at least 90000.
    const zkVec3 d = ai->move.destination - ai->visibleEnemyPos;
    EXPECT_GE(d.x * d.x + d.y * d.y, 300.0f * 300.0f);
    EXPECT_FALSE(ai->MoveOutOfRange(nullptr, 300.0f));
    EXPECT_EQ(ai->move.status, MOVERESULT_UNREACHABLE);
}

TEST_F(AISearch, TheBoxAroundTheAIIsNeverAnAttackPosition) {
    zkAI* gunner = SpawnSureShot(zkVec3(128, 128, 1));
    zkActor* foe = SpawnTarget(zkVec3(600, 600, 1), {{"team", "0"}});
    Frames(2);
    zkAAS* nav = gunner->GetAAS();
    const int own = gunner->PointReachableAreaNum(gunner->Origin(), 1.0f);
    const int east = gunner->PointReachableAreaNum(gunner->Origin() + zkVec3(256, 0, 0), 1.0f);
    ASSERT_NE(own, 0);
    ASSERT_NE(east, own);
    // Gunner and foe both stand in the east half and each aim succeeds, so neither view nor aim
    // can be the reason that the gunner's own area is refused.
    zkAASFindAttackPosition search(gunner, gunner->GravityAxis(), foe, foe->GetPhysics()->GetOrigin(), vec3Zero);
    EXPECT_FALSE(search.IsGoalArea(nav, own)) << "however good, the AI's own spot is refused";
    EXPECT_TRUE(search.IsGoalArea(nav, east));

    ASSERT_TRUE(gunner->MoveToAttackPosition(foe, 2));
    EXPECT_EQ(gunner->move.command, MOVE_TO_ATTACK_POSITION);
    EXPECT_EQ(gunner->move.attackAnim, 2);
    EXPECT_NE(gunner->move.goalAreaNum, own);
}

TEST_F(AISearch, AnAttackPositionOutOfTheTargetsViewIsRefusedBeforeAnyAim) {
    auto* gunner = static_cast<SureShot*>(SpawnSureShot(zkVec3(128, 128, 1)));
    zkActor* foe = SpawnTarget(zkVec3(600, 600, 1), {{"team", "0"}});
    Frames(2);
    zkAAS* nav = gunner->GetAAS();
    const int west = gunner->PointReachableAreaNum(zkVec3(-300, 128, 1), 1.0f);
    const int east = gunner->PointReachableAreaNum(gunner->Origin() + zkVec3(256, 0, 0), 1.0f);
    ASSERT_NE(west, 0);
    // The margin of 16 keeps a box reaching 16 units either side of the area's centre below x 0,
    // so BoundsInAreas reports it in area 0 alone.
    ASSERT_LT(nav->AreaCenter(west).x + 16.0f, 0.0f) << "the west area lies wholly in the west half";
    zkAASFindAttackPosition search(gunner, gunner->GravityAxis(), foe, foe->GetPhysics()->GetOrigin(), vec3Zero);
    // Cleared so that the counts below come from the two IsGoalArea calls and not from the frames
    // run before.
    gunner->aimTests = 0;
    EXPECT_FALSE(search.IsGoalArea(nav, west)) << "the target's half cannot see it, though any shot would hit";
    EXPECT_EQ(gunner->aimTests, 0) << "the view test comes first and saves the costly aim";
    EXPECT_TRUE(search.IsGoalArea(nav, east));
    EXPECT_EQ(gunner->aimTests, 1);
}

TEST_F(AISearch, AnAIWithoutAProjectileFindsNoAttackPosition) {
    zkAI* ai = SpawnAI(zkVec3(128, 128, 1));
    zkActor* foe = SpawnTarget(zkVec3(600, 600, 1), {{"team", "0"}});
    Frames(2);
    EXPECT_FALSE(ai->MoveToAttackPosition(foe, 0));
    EXPECT_EQ(ai->move.status, MOVERESULT_UNREACHABLE);
    // A search that finds nothing must give back its PVS handle too.
    EXPECT_EQ(gameLocal.pvs.HandlesInUse(), 0);
}

}  // namespace
