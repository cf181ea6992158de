// The developer's view of the clip world each frame: the clip models near
// the player's eye drawn through the collision models' own drawing (the
// player's own shape left out in the first person) and the clip world's
// query counts printed.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/GameCVars.h"
#include "game/specific/player/Player.h"
#include "tests/game/physics/CollisionWorldFixture.h"

namespace {

class CollisionDebugDraw : public CollisionWorldTest {
protected:
    void SetUp() override {
        CollisionWorldTest::SetUp();
        StartRoom();
        SetCollisionDebugRenderWorld(&renderWorld);
        gameLocal.SpawnPlayer(0);
        player = static_cast<zkPlayer*>(gameLocal.entities[0]);
        ASSERT_NE(player, nullptr);
        // The player's physics links a new box where the box says; placing it after puts it at -100.
        GiveBox(player, zkBounds(zkVec3(-4, -4, -4), zkVec3(4, 4, 4)), 1);
        player->GetPhysics()->SetOrigin(zkVec3(0, 0, -100));
        zkEntity* crate = SpawnNamed("crate");
        crate->GetPhysics()->SetOrigin(player->GetEyePosition() + zkVec3(30, 0, 0));
        GiveBox(crate, zkBounds(zkVec3(-4, -4, -4), zkVec3(4, 4, 4)), 1);
        crateCentre = crate->GetPhysics()->GetOrigin();
        renderWorld.drawn.clear();
        TestHost().common.Clear();
    }

    void TearDown() override {
        SetCollisionDebugRenderWorld(nullptr);
        CollisionWorldTest::TearDown();
    }

    static bool Within(const zkVec3& point, const zkVec3& centre) {
        for (int i = 0; i < 3; i++) {
            if (std::fabs(point[i] - centre[i]) > 4.01f) {
                return false;
            }
        }
        return true;
    }

    // Drawn arrows with both ends within the box of half-size 4.01 around the centre.
    int ArrowsOn(const zkVec3& centre) const {
        int count = 0;
        for (const std::string& item : renderWorld.drawn) {
            FakeRenderWorld::drawnArrow_t arrow;
            if (FakeRenderWorld::ReadArrow(item, arrow)) {
                count += Within(arrow.from, centre) && Within(arrow.to, centre) ? 1 : 0;
            }
        }
        return count;
    }

    // The collision models draw what the queries since the last frame left unmarked, as a frame's physics would.
    static void FrameOfQueries() {
        traceResult_t trace;
        gameLocal.clip.Translation(trace, zkVec3(0, 0, 0), zkVec3(1, 0, 0), nullptr, mat3Identity, 1, nullptr);
    }

    zkPlayer* player = nullptr;
    zkVec3 crateCentre;
};

TEST_F(CollisionDebugDraw, ModelsNearTheEyeAreDrawnAndThePlayersOwnOnlyInTheThirdPerson) {
    ScopedCVarValue developing(developer, 1);
    ScopedCVarValue showing(g_showCollisionModels, 1);
    ScopedCVarValue reach(g_maxShowDistance, 128);
    FrameOfQueries();
    gameLocal.RunDebugInfo();
    EXPECT_GT(ArrowsOn(crateCentre), 0) << renderWorld.drawn.size() << " items drawn";
    EXPECT_EQ(ArrowsOn(player->GetPhysics()->GetOrigin()), 0) << "the first person leaves its own shape out";

    renderWorld.drawn.clear();
    ScopedCVarValue third(pm_thirdPerson, 1);
    FrameOfQueries();
    gameLocal.RunDebugInfo();
    EXPECT_GT(ArrowsOn(player->GetPhysics()->GetOrigin()), 0);

    renderWorld.drawn.clear();
    ScopedCVarValue near(g_maxShowDistance, 10);
    FrameOfQueries();
    gameLocal.RunDebugInfo();
    EXPECT_EQ(ArrowsOn(crateCentre), 0) << "beyond g_maxShowDistance";
}

TEST_F(CollisionDebugDraw, ARenderModelShapeBackFromALoadWithoutItsHandleIsLeftOutAndTheRestDrawn) {
    // What a render model's clip model is after a load until its owner shows the model again: linked,
    // with neither a render handle nor a trace or collision model.
    zkEntity* body = SpawnNamed("body");
    body->GetPhysics()->SetOrigin(player->GetEyePosition() + zkVec3(0, 30, 0));
    body->GetPhysics()->SetClipModel(new zkClipModel(-1), 1.0f);
    ASSERT_TRUE(body->GetPhysics()->GetClipModel()->IsLinked());
    ScopedCVarValue developing(developer, 1);
    ScopedCVarValue showing(g_showCollisionModels, 1);
    ScopedCVarValue reach(g_maxShowDistance, 128);
    FrameOfQueries();
    EXPECT_NO_THROW(gameLocal.RunDebugInfo());
    EXPECT_GT(ArrowsOn(crateCentre), 0) << renderWorld.drawn.size() << " items drawn";
}

TEST_F(CollisionDebugDraw, QueryCountsArePrintedAndRestartEachFrame) {
    ScopedCVarValue developing(developer, 1);
    ScopedCVarValue tracing(g_showCollisionTraces, 1);
    gameLocal.RunDebugInfo();
    traceResult_t trace;
    gameLocal.clip.Translation(trace, zkVec3(0, 0, 0), zkVec3(10, 0, 0), nullptr, mat3Identity, 1, nullptr);
    TestHost().common.Clear();
    gameLocal.RunDebugInfo();
    EXPECT_NE(Output().find("t = 1  , r = 0  , m = 0  , render = 0  , contents = 0  , contacts = 0  \n"),
              std::string::npos)
        << Output();
    TestHost().common.Clear();
    gameLocal.RunDebugInfo();
    EXPECT_NE(Output().find("t = 0  ,"), std::string::npos) << Output();

    TestHost().common.Clear();
    ScopedCVarValue off(developer, 0);
    gameLocal.RunDebugInfo();
    EXPECT_EQ(Output().find("t = "), std::string::npos) << "only for developers";
}

}  // namespace
