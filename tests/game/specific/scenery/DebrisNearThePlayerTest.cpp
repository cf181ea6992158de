// The debris spawner's "max_debris_distance": in single player a burst farther
// from the local player than that spawns no pieces, yet still goes away after
// its duration; nearer, without the key, or in a multiplayer game it does.

#include <gtest/gtest.h>

#include <string>

#include "game/physics/Physics.h"
#include "game/player/Player.h"
#include "game/specific/scenery/DebrisSpawner.h"
#include "tests/game/specific/triggers/GameTriggerFixture.h"

namespace {

const char* const CHIP_DEF = R"(
entityDef far_chip { "spawnclass" "zkMoveable" "clipmodel" "models/test_box4" "nodrop" "1" "gravity" "0" }
)";

class DebrisNearThePlayer : public triggertest::GameTriggerWorld {
protected:
    void SetUp() override {
        GameTriggerWorld::SetUp();
        decls.AddDefinitions(CHIP_DEF);
        StartTriggerMap({});
        zkPlayer* player = SpawnPlayerNamed("watcher");
        ASSERT_NE(player, nullptr);
        player->SetOrigin(zkVec3(-400, 0, 100));
        ASSERT_EQ(gameLocal.GetLocalPlayer(), player);
    }

    void TearDown() override {
        gameLocal.isMultiplayer = false;
        GameTriggerWorld::TearDown();
    }

    // A burst of two chips at (0, 0, 100), 400 units from the player, with the distance key given.
    void Burst(const char* name, const char* maxDistance) {
        SpawnClass<wqDebrisSpawner>({{"name", name},
                                     {"origin", "0 0 100"},
                                     {"mins", "-8 -8 -8"},
                                     {"maxs", "8 8 8"},
                                     {"def_debris1", "far_chip"},
                                     {"debris_num1", "2"},
                                     {"testBounds", "0"},
                                     {"duration", "1"},
                                     {"max_debris_distance", maxDistance}});
    }

    static int Chips() {
        int count = 0;
        for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
            count += std::string(ent->GetEntityDefName()) == "far_chip" ? 1 : 0;
        }
        return count;
    }
};

TEST_F(DebrisNearThePlayer, AFarBurstInSinglePlayerSpawnsNothingButStillGoes) {
    const int born = gameLocal.time;
    Burst("far", "399");
    EXPECT_EQ(Chips(), 0) << "400 units away, beyond 399";
    Burst("near", "401");
    EXPECT_EQ(Chips(), 2);
    Burst("unlimited", "0");
    EXPECT_EQ(Chips(), 4);
    RunUntil(born + 2000 + 16);
    EXPECT_EQ(gameLocal.FindEntity("far"), nullptr) << "removed a second after its duration all the same";
}

TEST_F(DebrisNearThePlayer, InAMultiplayerGameTheDistanceDoesNotCount) {
    gameLocal.isMultiplayer = true;
    Burst("far", "399");
    EXPECT_EQ(Chips(), 2);
}

}  // namespace
