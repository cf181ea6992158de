// The AI's enemy: how it judges actors, when it takes and drops an enemy,
// and how it keeps the enemy's positions by sight and by hearing.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "game/GameCVars.h"
#include "game/specific/player/Player.h"
#include "tests/game/ai/AIFixture.h"

namespace {

using aitest::AIWorld;

// The tests put AIs and plain target actors in one hall, then move, hide or kill the target and
// read back the enemy, the AI_ flags and the remembered positions. SetEnemy and ClearEnemy make
// and break the link between AI and target, while UpdateEnemyPosition and RecordEnemyPosition
// refresh what the AI knows of it. The wall decides sight: a target at x 0 is in view of an AI in
// the west, one at x 300 is not. Many tests call the update by hand right after moving the target,
// so that the result belongs to that one call.
class AIEnemies : public AIWorld {
protected:
    void SetUp() override {
        AIWorld::SetUp();
        // A wall across the hall at x 100..116 hides its east side from its west side.
        StartHall(BoxBrush(100, -768, 0, 116, 768, 256));
    }

    // The enemy made the game's alert entity, as its noise does.
    static void Alert(zkEntity* ent) {
        gameLocal.alertEntity = gameLocal.HandleOf(ent);
        // The alert runs out by game time, so an expiry 1000 ahead keeps it live for an update
        // made in the same frame.
        gameLocal.alertExpireTime = gameLocal.time + 1000;
    }
};

// Both judges are on team 1 and differ in rank, 2 against 0, so the one row where they disagree
// shows the rank rule. A mate of rank 1 is below 2 and gives 1, but it is not below 0 and gives 0.
// The mate of rank 2 also gives 0, so the judge's rank must be strictly higher.
TEST_F(AIEnemies, ReactionDependsOnHealthTeamRankAndTheNotATargetFlag) {
    zkAI* judge = SpawnAI(zkVec3(0, 0, 1), 0.0f, {{"team", "1"}, {"rank", "2"}});
    zkAI* humble = SpawnAI(zkVec3(0, 100, 1), 0.0f, {{"team", "1"}, {"rank", "0"}});
    struct Case {
        const char* name;
        AIWorld::Keys keys;
        bool hidden;
        bool notarget;
        int judgeReaction;
        int humbleReaction;
    };
    const Case cases[] = {
        {"foe", {{"team", "0"}}, false, false, 7, 7},
        {"unseen foe", {{"team", "0"}}, false, true, 3, 3},
        {"hidden foe", {{"team", "0"}}, true, false, 0, 0},
        {"dead foe", {{"team", "0"}, {"health", "0"}}, false, false, 0, 0},
        {"lower mate", {{"team", "1"}, {"rank", "1"}}, false, false, 1, 0},
        {"equal mate", {{"team", "1"}, {"rank", "2"}}, false, false, 0, 0},
        {"higher mate", {{"team", "1"}, {"rank", "3"}}, false, false, 0, 0},
    };
    // The seven actors stay in the hall for the whole test, so each gets its own place, 60 units
    // apart from y -300 to y 60.
    float y = -300.0f;
    for (const Case& c : cases) {
        zkActor* other = SpawnTarget(zkVec3(-300, y, 1), c.keys);
        y += 60.0f;
        // Hiding and notarget are not the same: a hidden foe draws no reaction at all, while
        // notarget only lowers 7 to 3.
        if (c.hidden) {
            other->Hide();
        }
        other->entityFlags.notarget = c.notarget;
        EXPECT_EQ(judge->ReactionTo(other), c.judgeReaction) << c.name;
        EXPECT_EQ(humble->ReactionTo(other), c.humbleReaction) << c.name;
    }
    EXPECT_EQ(judge->ReactionTo(SpawnPlain("crate")), 0) << "only actors are reacted to";
}

// SetEnemy looks at both sides. A target without health is refused, and so is a live target when
// the AI itself is dead; either way the enemy is null and AI_ENEMY_DEAD is set.
TEST_F(AIEnemies, ADeadAIOrADeadEnemyLeavesNoEnemy) {
    zkAI* ai = SpawnAI(zkVec3(0, 0, 1));
    zkActor* corpse = SpawnTarget(zkVec3(-200, 0, 1), {{"team", "0"}});
    // Health is written directly, so no death handling runs and SetEnemy has only the number to go
    // by.
    corpse->health = 0;
    ai->SetEnemy(corpse);
    EXPECT_EQ(ai->GetEnemy(), nullptr);
    EXPECT_TRUE(ai->AI_ENEMY_DEAD.Get());
    EXPECT_FALSE(ai->EnemyNode().InList());

    zkActor* foe = SpawnTarget(zkVec3(-200, 100, 1), {{"team", "0"}});
    ai->AI_DEAD.Set(true);
    ai->SetEnemy(foe);
    EXPECT_EQ(ai->GetEnemy(), nullptr);
    EXPECT_TRUE(ai->AI_ENEMY_DEAD.Get());
}

TEST_F(AIEnemies, AnEnemyThatDiesIsDroppedByTheNextFrame) {
    zkAI* ai = SpawnAI(zkVec3(0, 0, 1));
    zkActor* foe = SpawnTarget(zkVec3(-200, 0, 1), {{"team", "0"}});
    ai->SetEnemy(foe);
    ASSERT_EQ(ai->GetEnemy(), foe);
    EXPECT_FALSE(ai->AI_ENEMY_DEAD.Get());
    // Taking an enemy already records where it stands, before any position update has run.
    EXPECT_EQ(ai->visibleEnemyPos, foe->GetPhysics()->GetOrigin());
    // Nothing tells the AI of this death; its own frame has to find the health at 0 and drop the
    // enemy.
    foe->health = 0;
    Frame();
    EXPECT_EQ(ai->GetEnemy(), nullptr);
    EXPECT_TRUE(ai->AI_ENEMY_DEAD.Get());
    EXPECT_FALSE(ai->AI_ENEMY_VISIBLE.Get());
}

TEST_F(AIEnemies, DroppingTheEnemyStopsAChase) {
    zkAI* ai = SpawnAI(zkVec3(0, 0, 1));
    zkActor* foe = SpawnTarget(zkVec3(-300, 0, 1), {{"team", "0"}});
    Frames(3);
    ai->SetEnemy(foe);
    ASSERT_TRUE(ai->MoveToEnemy());
    EXPECT_EQ(ai->move.command, MOVE_TO_ENEMY);
    ai->ClearEnemy();
    // Dropping the enemy must end the move as well, since MOVE_TO_ENEMY has nothing left to
    // follow. The status tells this from an arrival: it is MOVERESULT_NO_DESTINATION, not
    // MOVERESULT_DONE.
    EXPECT_EQ(ai->move.command, MOVE_NONE);
    EXPECT_EQ(ai->move.status, MOVERESULT_NO_DESTINATION);
    // The link has two ends, so the foe's own list of those hunting it must be empty too.
    EXPECT_TRUE(foe->EnemyList().Next() == nullptr);
}

TEST_F(AIEnemies, ASeenEnemyUpdatesItsPositionsAndTheFieldOfView) {
    zkAI* ai = SpawnAI(zkVec3(-200, 0, 1));
    zkActor* foe = SpawnTarget(zkVec3(0, 0, 1), {{"team", "0"}});
    Frames(3);
    ai->SetEnemy(foe);
    // From the AI at x -200 the foe is now 220 ahead and 60 to the side, about 15 degrees off its
    // facing, so it is both visible and in the field of view.
    foe->GetPhysics()->SetOrigin(zkVec3(20, 60, 0));
    ai->UpdateEnemyPosition();
    EXPECT_TRUE(ai->AI_ENEMY_VISIBLE.Get());
    EXPECT_TRUE(ai->AI_ENEMY_IN_FOV.Get());
    EXPECT_EQ(ai->visibleEnemyPos, zkVec3(20, 60, 0));
    EXPECT_TRUE(ai->AI_ENEMY_REACHABLE.Get());
    EXPECT_TRUE(ai->EnemyPositionValid());

    // Straight behind the AI with nothing between them: the visible flag rests on a clear line
    // alone, and only the field of view flag depends on facing.
    foe->GetPhysics()->SetOrigin(zkVec3(-400, 0, 0));
    ai->UpdateEnemyPosition();
    EXPECT_TRUE(ai->AI_ENEMY_VISIBLE.Get()) << "sight without the field of view";
    EXPECT_FALSE(ai->AI_ENEMY_IN_FOV.Get()) << "behind it";
}

TEST_F(AIEnemies, UnderAiDebugMoveTheEnemysBoundsShowAtItsReachableAndVisibleReachablePositions) {
    zkAI* ai = SpawnAI(zkVec3(-200, 0, 1));
    zkActor* foe = SpawnTarget(zkVec3(0, 0, 1), {{"team", "0"}});
    Frames(3);
    ai->SetEnemy(foe);
    foe->GetPhysics()->SetOrigin(zkVec3(20, 60, 0));
    // Earlier frames may have drawn something, so the list is emptied to hold just what the next
    // calls draw.
    renderWorld.drawn.clear();
    ai->UpdateEnemyPosition();
    EXPECT_TRUE(renderWorld.drawn.empty()) << "nothing with the cvar off";
    ScopedCVarValue debugOn(ai_debugMove, 1);
    ai->UpdateEnemyPosition();
    const zkBounds& local = foe->GetPhysics()->GetBounds();
    // Builds the text expected for one box: the enemy's local bounds moved to the given position,
    // after the colour. The comparison is by string, so the number format and the order of the
    // values must match those of the recorded text exactly.
    auto box = [&](const char* colour, const zkVec3& at) {
        const zkBounds b(local.min + at, local.max + at);
        char text[256];
        std::snprintf(text, sizeof(text), "bounds %s %g %g %g %g %g %g", colour, b.min.x, b.min.y, b.min.z, b.max.x,
                      b.max.y, b.max.z);
        return std::string(text);
    };
    ASSERT_EQ(renderWorld.drawn.size(), 2u);
    // The order is part of the check: the grey box at the reachable position comes first, the
    // white one at the visible reachable position second.
    EXPECT_EQ(renderWorld.drawn[0], box("0.75 0.75 0.75 1", ai->reachableEnemyPos));
    EXPECT_EQ(renderWorld.drawn[1], box("1 1 1 1", ai->visibleReachableEnemyPos));
}

TEST_F(AIEnemies, AnUnseenEnemyIsHeardAsTheAlertEntityWithin1023Units) {
    struct Case {
        float distance;
        bool heard;
    };
    for (const Case& c : {Case{1023.0f, true}, Case{1024.0f, false}}) {
        zkAI* ai = SpawnAI(zkVec3(-600, -300, 1));
        zkActor* foe = SpawnTarget(zkVec3(300, -300, 1), {{"team", "0"}});
        Frames(3);
        ai->SetEnemy(foe);
        // SetEnemy has stored the foe's first place, x 300, so a later change of this value can
        // only mean that the foe was heard.
        const zkVec3 before = ai->visibleEnemyPos;
        // From x -600 the foe lands at x 423 or 424, both behind the wall, so sight cannot supply
        // the position and the one unit of distance decides.
        foe->GetPhysics()->SetOrigin(ai->Origin() + zkVec3(c.distance, 0, 0));
        Alert(foe);
        ai->UpdateEnemyPosition();
        EXPECT_FALSE(ai->AI_ENEMY_VISIBLE.Get()) << "the wall hides it";
        EXPECT_EQ(ai->visibleEnemyPos != before, c.heard) << c.distance;
        // Both actors are removed so that the next distance starts without the earlier pair in the
        // same places.
        delete ai;
        delete foe;
    }
}

TEST_F(AIEnemies, WithoutNavigationTheFloorUnderTheEnemyCountsAsReachable) {
    zkAI* ai = SpawnAI(zkVec3(-200, 0, 1));
    zkActor* foe = SpawnTarget(zkVec3(-200, 200, 40), {{"team", "0"}});
    Frames(2);
    // Navigation is taken away by hand after the spawn, leaving the update no areas to ask about.
    ai->aas = nullptr;
    ai->SetEnemy(foe);
    // The foe hangs 30 units up. Its x and y are kept, while z must come down to the floor at 0
    // instead of staying at 30.
    foe->GetPhysics()->SetOrigin(zkVec3(-150, 250, 30));
    ai->UpdateEnemyPosition();
    EXPECT_EQ(ai->reachableEnemyPos.x, -150.0f);
    EXPECT_EQ(ai->reachableEnemyPos.y, 250.0f);
    EXPECT_NEAR(ai->reachableEnemyPos.z, 0.0f, 0.5f) << "the floor under it";
}

TEST_F(AIEnemies, AnEnemysLastSeenPlaceIsNoLongerValidOnceTheAISeesItEmpty) {
    zkAI* ai = SpawnAI(zkVec3(-200, 0, 1));
    zkActor* foe = SpawnTarget(zkVec3(0, 0, 1), {{"team", "0"}});
    Frames(3);
    ai->SetEnemy(foe);
    ai->UpdateEnemyPosition();
    ASSERT_TRUE(ai->AI_ENEMY_VISIBLE.Get());
    // The foe goes behind the wall, but the place where it was seen, x 0, stays in the AI's view.
    // That is what spoils the remembered position.
    foe->GetPhysics()->SetOrigin(zkVec3(300, 0, 1));
    ai->UpdateEnemyPosition();
    EXPECT_FALSE(ai->AI_ENEMY_VISIBLE.Get());
    EXPECT_FALSE(ai->EnemyPositionValid()) << "the AI sees the old place and the enemy is not there";
    ai->ClearEnemy();
    EXPECT_FALSE(ai->EnemyPositionValid()) << "no enemy, no position";
}

TEST_F(AIEnemies, AHiddenEnemyStaysTheEnemyAndKeepsItsLastSeenPlaceWhileItMoves) {
    zkAI* ai = SpawnAI(zkVec3(-200, 0, 1));
    zkActor* foe = SpawnTarget(zkVec3(0, 0, 1), {{"team", "0"}});
    Frames(3);
    ai->SetEnemy(foe);
    ai->UpdateEnemyPosition();
    ASSERT_TRUE(ai->AI_ENEMY_VISIBLE.Get());
    const zkVec3 seen = ai->visibleEnemyPos;
    const zkVec3 seenEye = ai->enemyEyeOffset;
    EXPECT_EQ(seen, foe->GetPhysics()->GetOrigin());

    // The new place would be in plain view if the foe were shown, so only the hiding can keep the
    // remembered position from changing.
    foe->Hide();
    foe->GetPhysics()->SetOrigin(zkVec3(-100, 150, 1));  // in the open, on the AI's side of the wall
    for (int frame = 0; frame < 5; frame++) {
        // The update runs both by hand and within the frame, so neither path may refresh the
        // position of a hidden enemy.
        ai->UpdateEnemyPosition();
        Frame();
    }
    EXPECT_FALSE(ai->AI_ENEMY_VISIBLE.Get());
    EXPECT_FALSE(ai->AI_ENEMY_IN_FOV.Get());
    EXPECT_EQ(ai->GetEnemy(), foe) << "hiding is no reason to drop the enemy";
    EXPECT_EQ(ai->visibleEnemyPos, seen) << "where it was last seen";
    EXPECT_EQ(ai->enemyEyeOffset, seenEye);

    foe->Show();
    ai->UpdateEnemyPosition();
    EXPECT_TRUE(ai->AI_ENEMY_VISIBLE.Get());
    EXPECT_EQ(ai->visibleEnemyPos, zkVec3(-100, 150, 1)) << "seen again where it stands";
}

TEST_F(AIEnemies, LocatingTheEnemyDuringAChaseKeepsTheChaseGoing) {
    zkAI* ai = SpawnAI(zkVec3(-600, 0, 1));
    zkActor* foe = SpawnTarget(zkVec3(-60, 0, 1), {{"team", "0"}});
    Frames(3);
    ai->SetEnemy(foe);
    Walk(ai);
    ASSERT_TRUE(ai->MoveToEnemy());
    Frames(20);
    const float before = (foe->GetPhysics()->GetOrigin() - ai->GetPhysics()->GetOrigin()).Length();
    // The two start 540 apart, so a smaller gap proves that the AI has walked before the event
    // arrives.
    ASSERT_LT(before, 540.0f) << "the chase has started";

    const zkEventDef* locate = zkEventDef::FindEvent("locateEnemy");
    ASSERT_NE(locate, nullptr);
    // ProcessEvent runs the event at once, in the middle of the chase, so the frames after it show
    // whether the move survived.
    ai->ProcessEvent(locate);
    Frames(30);
    EXPECT_EQ(ai->move.command, MOVE_TO_ENEMY);
    EXPECT_EQ(ai->move.status, MOVERESULT_MOVING);
    const float after = (foe->GetPhysics()->GetOrigin() - ai->GetPhysics()->GetOrigin()).Length();
    EXPECT_LT(after, before - 50.0f) << "it walks on after locating its enemy";
}

// Recording the enemy moves a chase's destination to the floor under it and
// says whether it is reachable; an enemy with no floor within 64 units ends
// the recording with the chase marked unreachable, and only a chase is told so.
TEST_F(AIEnemies, RecordingTheEnemyPutsAChaseOnTheFloorUnderItOrMarksItUnreachable) {
    zkAI* ai = SpawnAI(zkVec3(-300, 0, 1));
    zkActor* foe = SpawnTarget(zkVec3(-100, 50, 1), {{"team", "0"}});
    Frames(3);
    ai->SetEnemy(foe);
    ASSERT_TRUE(ai->MoveToEnemy());
    foe->GetPhysics()->SetOrigin(zkVec3(-50, -80, 20));
    // Both flags are set to the opposite of what is expected, so the recording has to write each
    // of them for the test to pass.
    ai->AI_DEST_UNREACHABLE.Set(true);
    ai->AI_ENEMY_REACHABLE.Set(false);
    ai->RecordEnemyPosition();
    EXPECT_EQ(ai->visibleEnemyPos, zkVec3(-50, -80, 20));
    EXPECT_TRUE(ai->AI_ENEMY_REACHABLE.Get());
    EXPECT_FALSE(ai->AI_DEST_UNREACHABLE.Get());
    EXPECT_TRUE(ai->move.destination.Compare(zkVec3(-50, -80, 0), 0.5f)) << ai->move.destination.ToString(2);
    EXPECT_EQ(ai->move.destination, ai->visibleReachableEnemyPos);
    // The goal area must belong to the new position, and it must not be 0, which would match a
    // failed lookup.
    EXPECT_EQ(ai->move.goalAreaNum, ai->PointReachableAreaNum(zkVec3(-50, -80, 20), 1.0f));
    EXPECT_NE(ai->move.goalAreaNum, 0);

    const zkVec3 chased = ai->move.destination;
    // At z 200 the floor is far beyond the 64 units searched. The seen position is still updated,
    // but the destination is left alone.
    foe->GetPhysics()->SetOrigin(zkVec3(60, -80, 200));
    ai->RecordEnemyPosition();
    EXPECT_EQ(ai->visibleEnemyPos, zkVec3(60, -80, 200)) << "seen where it is";
    EXPECT_TRUE(ai->AI_DEST_UNREACHABLE.Get()) << "no floor within 64 units";
    EXPECT_EQ(ai->move.destination, chased) << "the chase keeps its last destination";

    // The foe is still without a floor in reach, but the move is no longer a chase, so the cleared
    // flag must stay cleared.
    ai->StopMove(MOVERESULT_DONE);
    ai->AI_DEST_UNREACHABLE.Set(false);
    ai->RecordEnemyPosition();
    EXPECT_FALSE(ai->AI_DEST_UNREACHABLE.Get()) << "only a chase is marked";

    ai->ClearEnemy();
    // The foe is back above a floor, where a recording would succeed, so the unchanged position
    // shows that the call stops early without an enemy.
    foe->GetPhysics()->SetOrigin(zkVec3(-50, -80, 20));
    ai->RecordEnemyPosition();
    EXPECT_EQ(ai->visibleEnemyPos, zkVec3(60, -80, 200)) << "nothing without an enemy";
}

}  // namespace

