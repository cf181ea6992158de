// The track mover on a small node graph on the tiny map: it hides and takes
// no hits, steps toward the player nearest its node (earlier target on
// ties), waits without players or when staying is best (a frame at least),
// stops mid-move on "deactivate", needs a start node, and keeps its place
// through a save.

#include <gtest/gtest.h>

#include <string>

#include "baselib/core/Exception.h"
#include "game/entity/EntityEventDefs.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/rails/TrackMover.h"
#include "tests/game/MapLogicFixture.h"
#include "tests/game/specific/hands/HandsFixture.h"
#include "tests/game/support/SaveBytes.h"

namespace {

class TrackMovers : public handstest::HandsTest {
protected:
    using Keys = std::vector<std::pair<const char*, const char*>>;

    void SetUp() override {
        HandsTest::SetUp();
        StartTinyMap();
    }
    void TearDown() override {
        saveGameWorld = {};
        HandsTest::TearDown();
    }

    zkEntity* Node(const char* name, const char* origin, const Keys& extra = {}) {
        zkDict args;
        args.Set("name", name);
        args.Set("origin", origin);
        for (const auto& [key, value] : extra) {
            args.Set(key, value);
        }
        return gameLocal.SpawnEntityType(RecordingTarget::Type, &args);
    }

    // Start node a at the origin leading to b (+x 128) and c (+y 128); b leads back to a.
    // Nodes spawned after the map has started look their targets up at once:
    // the graph links them again once every node exists, as a map's spawn does.
    void BuildGraph() {
        zkEntity* nodes[] = {Node("a", "0 0 0", {{"target", "b"}, {"target1", "c"}}), Node("b", "128 0 0", {{"target", "a"}}),
                             Node("c", "0 128 0")};
        for (zkEntity* node : nodes) {
            node->CollectTargets();
        }
    }

    wqTrackMover* Mover(const Keys& extra = {}) {
        zkDict args;
        args.Set("name", "tracker");
        args.Set("target", "a");
        args.Set("move_time", "0.5");
        args.Set("moveDelayMS", "200");
        for (const auto& [key, value] : extra) {
            args.Set(key, value);
        }
        return static_cast<wqTrackMover*>(gameLocal.SpawnEntityType(wqTrackMover::Type, &args));
    }

    wqPlayer* PlayerAt(const zkVec3& at) {
        wqPlayer* player = playertest::SpawnedPlayer(0);
        player->SetOrigin(at);
        return player;
    }

    void RunFor(int ms) {
        const int until = gameLocal.time + ms;
        while (gameLocal.time < until) {
            Frame();
        }
    }

    static const zkVec3& Where(const zkEntity* ent) { return ent->GetPhysics()->GetOrigin(); }
};

TEST_F(TrackMovers, ItHidesTakesNoHitsAndStartsOnItsFirstTarget) {
    BuildGraph();
    wqTrackMover* mover = Mover({{"origin", "40 40 40"}, {"mins", "-8 -8 -8"}, {"maxs", "8 8 8"}});
    EXPECT_TRUE(mover->IsHidden());
    EXPECT_FALSE(mover->entityFlags.takedamage);
    EXPECT_EQ(mover->GetPhysics()->GetContents(), 0);
    Frame();
    EXPECT_EQ(mover->GetCurrentNode(), gameLocal.FindEntity("a"));
    EXPECT_EQ(Where(mover), zkVec3(0, 0, 0)) << "placed on the start node at once";
    EXPECT_EQ(mover->GetState(), wqTrackMover::STOPPED) << "without autoactivate";
}

TEST_F(TrackMovers, WithoutAStartNodeTheGameStops) {
    const std::string error = [this] {
        try {
            Mover({{"target", "nowhere"}});
            Frame();
        } catch (const zkException& e) {
            return std::string(e.error);
        }
        return std::string();
    }();
    EXPECT_EQ(error, "wqTrackMover tracker doesn't have a target tracknode\n");
}

TEST_F(TrackMovers, AutoactivateStepsTowardThePlayerOneSecondAfterSpawn) {
    BuildGraph();
    PlayerAt(zkVec3(400, 0, 0));
    wqTrackMover* mover = Mover({{"autoactivate", "1"}});
    Frame();
    EXPECT_EQ(mover->GetState(), wqTrackMover::RUNNING);
    RunFor(950);
    EXPECT_EQ(Where(mover), zkVec3(0, 0, 0)) << "not before the second";
    RunFor(650);
    EXPECT_EQ(mover->GetCurrentNode(), gameLocal.FindEntity("b"));
    EXPECT_EQ(Where(mover), zkVec3(128, 0, 0));
    RunFor(1000);
    EXPECT_EQ(Where(mover), zkVec3(128, 0, 0)) << "b is nearer than its only target, so it stays";
}

TEST_F(TrackMovers, TheChoiceIsTheNodeNearestTheNearestPlayerWithEarlierTargetsWinningTies) {
    BuildGraph();
    wqTrackMover* mover = Mover();
    Frame();
    EXPECT_EQ(mover->ChooseNextNode(), nullptr) << "no player, no choice";
    wqPlayer* player = PlayerAt(zkVec3(0, 0, 0));
    const struct {
        zkVec3 at;
        const char* best;
    } cases[] = {
        {zkVec3(300, 0, 0), "b"},
        {zkVec3(0, 300, 0), "c"},
        {zkVec3(10, 10, 0), "a"},
        {zkVec3(128, 128, 0), "b"},  // b and c are as far: the earlier target wins
    };
    for (const auto& c : cases) {
        player->SetOrigin(c.at);
        EXPECT_EQ(mover->ChooseNextNode(), gameLocal.FindEntity(c.best)) << c.best;
    }
    gameLocal.FindEntity("b")->PostEventMS(&EV_Remove, 0);
    Frame();
    player->SetOrigin(zkVec3(300, 0, 0));
    EXPECT_EQ(mover->ChooseNextNode(), gameLocal.FindEntity("a")) << "a removed node is skipped";
}

TEST_F(TrackMovers, WithoutPlayersItRetriesEveryDelayAndNeverMoves) {
    BuildGraph();
    wqTrackMover* mover = Mover();
    Frame();
    mover->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    RunFor(1000);
    EXPECT_EQ(Where(mover), zkVec3(0, 0, 0));
    EXPECT_EQ(mover->GetState(), wqTrackMover::RUNNING);
    // A player arriving is found at the next retry, at most one delay later.
    PlayerAt(zkVec3(0, 400, 0));
    RunFor(200 + 32);
    EXPECT_EQ(mover->GetCurrentNode(), gameLocal.FindEntity("c"));
}

TEST_F(TrackMovers, WithoutADelayItRetriesEachFrameInsteadOfLoopingInOneFrame) {
    BuildGraph();
    wqTrackMover* mover = Mover({{"moveDelayMS", "0"}});
    Frame();
    mover->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    RunFor(500);
    EXPECT_EQ(mover->GetState(), wqTrackMover::RUNNING);
    PlayerAt(zkVec3(10, 10, 0));
    RunFor(500);
    EXPECT_EQ(Where(mover), zkVec3(0, 0, 0)) << "the start node is the best";
    gameLocal.entities[0]->SetOrigin(zkVec3(0, 400, 0));
    RunFor(32);
    EXPECT_NE(Where(mover), zkVec3(0, 0, 0)) << "the next frame's retry sets out toward c";
    EXPECT_EQ(mover->GetCurrentNode(), gameLocal.FindEntity("c"));
}

TEST_F(TrackMovers, DeactivateStopsMidMoveAndActivateCarriesOn) {
    BuildGraph();
    PlayerAt(zkVec3(400, 0, 0));
    wqTrackMover* mover = Mover();
    Frame();
    mover->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    RunFor(250);
    mover->ProcessEvent(&EV_Deactivate);
    const zkVec3 stoppedAt = Where(mover);
    EXPECT_GT(stoppedAt.x, 0.0f);
    EXPECT_LT(stoppedAt.x, 128.0f);
    RunFor(1000);
    EXPECT_EQ(Where(mover), stoppedAt) << "it stays where it stopped";
    EXPECT_EQ(mover->GetState(), wqTrackMover::STOPPED);
    // The node it was heading for is already its current one: activated again,
    // it waits where it stopped while that node stays the best, and takes the
    // next step once a target of that node is nearer the player.
    mover->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(mover->GetState(), wqTrackMover::RUNNING);
    RunFor(700);
    EXPECT_EQ(Where(mover), stoppedAt);
    gameLocal.entities[0]->SetOrigin(zkVec3(-400, 0, 0));
    RunFor(700 + 200);
    EXPECT_EQ(mover->GetCurrentNode(), gameLocal.FindEntity("a"));
    EXPECT_EQ(Where(mover), zkVec3(0, 0, 0));

    mover->ProcessEvent(&EV_WqKill);
    EXPECT_EQ(mover->GetState(), wqTrackMover::KILLED);
    mover->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(mover->GetState(), wqTrackMover::KILLED) << "a killed mover never moves again";
}

TEST_F(TrackMovers, ASaveKeepsItsStateDelayAndNode) {
    BuildGraph();
    PlayerAt(zkVec3(400, 0, 0));
    wqTrackMover* mover = Mover({{"moveDelayMS", "350"}});
    Frame();
    mover->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    RunFor(800);
    ASSERT_EQ(mover->GetCurrentNode(), gameLocal.FindEntity("b"));
    const std::string bytes = SaveGameBytes();
    ASSERT_EQ(LoadGameBytes("maps/tiny", &renderWorld, &soundWorld, bytes), "");
    auto* restored = static_cast<wqTrackMover*>(gameLocal.FindEntity("tracker"));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetState(), wqTrackMover::RUNNING);
    EXPECT_EQ(restored->GetMoveDelay(), 350);
    EXPECT_EQ(restored->GetCurrentNode(), gameLocal.FindEntity("b"));
    ASSERT_NE(gameLocal.entities[0], nullptr);
    gameLocal.entities[0]->SetOrigin(zkVec3(-400, 0, 0));
    RunFor(1200);
    EXPECT_EQ(Where(restored), zkVec3(0, 0, 0)) << "the restored mover follows the player back";
}

}  // namespace
