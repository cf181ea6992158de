// The harvester mine: its two triggers, who sets it off and who pulls it,
// the fuse, one explosion only, debris counts, its light and its removal.

#include "tests/game/specific/weapons/GameProjectilesFixture.h"

#include "game/props/Debris.h"
#include "game/commands/SpawnCommands.h"
#include "game/specific/projectiles/HarvesterMine.h"
#include "tests/game/support/CarrySnapshot.h"

namespace {

// Checks the harvester mine by sending it events directly and reading back its state, velocity,
// light, triggers and the debris around it. Lay follows the order a mine needs: spawn, change
// keys, Create, then Launch; tests that change another key, or expect Launch to fail, go through
// the same steps by hand. Entities that may be deleted are followed by a handle or entity number
// taken beforehand, since their pointers can't be used afterwards.
class HarvesterMines : public GameProjectiles {
protected:
    // The fuse goes in after spawning but before Create and Launch, so both run with the new
    // value. Null leaves the key as the definition has it.
    wqHarvesterMine* Lay(zkEntity* owner, const char* fuse = nullptr) {
        auto* mine = Place<wqHarvesterMine>("harvester_mine", "mine");
        if (fuse != nullptr) {
            mine->spawnArgs.Set("fuse", fuse);
        }
        mine->Create(owner, zkVec3(0, 0, -100), mat3Identity);
        mine->Launch(zkVec3(0, 0, -100), mat3Identity, vec3Zero);
        return mine;
    }
    static int DebrisCount() {
        int count = 0;
        for (int i = 0; i < MAX_GENTITIES; i++) {
            // The null test has to come first, as free slots in the table hold no entity to ask
            // for its type.
            count += gameLocal.entities[i] != nullptr && gameLocal.entities[i]->IsType(zkDebris::Type) ? 1 : 0;
        }
        return count;
    }
};

TEST_F(HarvesterMines, TheMineCarriesBothTriggersAndTakesThemAlongWhenDestroyed) {
    // The mine is only spawned here, not created or launched, so both triggers must already exist
    // after spawning.
    auto* mine = Place<wqHarvesterMine>("harvester_mine", "mine");
    zkEntity* detonate = mine->GetDetonateTrigger();
    zkEntity* attract = mine->GetAttractionTrigger();
    ASSERT_NE(detonate, nullptr);
    ASSERT_NE(attract, nullptr);
    EXPECT_EQ(detonate->GetBindMaster(), mine);
    EXPECT_STREQ(detonate->spawnArgs.GetString("target", ""), "mine");
    EXPECT_STREQ(detonate->spawnArgs.GetString("mins", ""), "-10 -10 -10");
    EXPECT_STREQ(attract->spawnArgs.GetString("maxs", ""), "20 20 20");
    EXPECT_STREQ(attract->spawnArgs.GetString("eventDef", ""), "applyAttractionTowards");
    EXPECT_STREQ(attract->spawnArgs.GetString("refire", ""), "0.000000");
    const int handles[] = {gameLocal.HandleOf(detonate), gameLocal.HandleOf(attract)};
    delete mine;
    // The triggers are looked up only after At(0), so the test does not demand that they vanish
    // inside the delete itself.
    At(0);
    EXPECT_FALSE(Exists(handles[0]));
    EXPECT_FALSE(Exists(handles[1]));
}

TEST_F(HarvesterMines, ItsOwnerNeitherSetsItOffNorPullsIt) {
    zkEntity* harvester = SpawnNamed("harvester");
    ShotTarget* victim = SpawnTarget("victim", zkVec3(100, 0, -100));
    wqHarvesterMine* mine = Lay(harvester);
    // From rest, any pull shows: the owner's must leave the velocity at exactly zero. The victim
    // then stands at (100, 0, -100), straight along x from the mine at (0, 0, -100), so its pull
    // must be positive in x with nothing in y.
    mine->GetPhysics()->SetLinearVelocity(vec3Zero);
    mine->ProcessEvent(&EV_Mine_ApplyAttractionTowards, harvester);
    EXPECT_EQ(mine->GetPhysics()->GetLinearVelocity(), vec3Zero);
    mine->ProcessEvent(&EV_Activate, harvester);
    EXPECT_EQ(mine->GetMineState(), wqHarvesterMine::FLYING);
    mine->ProcessEvent(&EV_Mine_ApplyAttractionTowards, static_cast<zkEntity*>(victim));
    const zkVec3 pull = mine->GetPhysics()->GetLinearVelocity();
    EXPECT_GT(pull.x, 0.0f) << "rolls toward the victim";
    EXPECT_NEAR(pull.y, 0.0f, 1e-4f);
    // The same event that the owner sent without effect now sets the mine off, so the earlier
    // refusal depended on who sent it and not on the mine being unable to explode.
    mine->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(victim));
    EXPECT_EQ(mine->GetMineState(), wqHarvesterMine::EXPLODED);
}

TEST_F(HarvesterMines, AFuseOfNoneExplodesAtOnceAndASecondExplosionDoesNothing) {
    wqHarvesterMine* mine = Lay(nullptr, "-1");
    At(0);
    EXPECT_EQ(mine->GetMineState(), wqHarvesterMine::EXPLODED);
    EXPECT_TRUE(mine->IsHidden());
    EXPECT_EQ(mine->GetPhysics()->GetContents(), 0);
    // The first explosion left the contents at 0. Putting 1 there leaves a mark that a second run
    // of the explosion would clear again.
    mine->GetPhysics()->SetContents(1);
    mine->ProcessEvent(&EV_Explode);
    EXPECT_EQ(mine->GetPhysics()->GetContents(), 1) << "the second explosion changed nothing";
    const int handle = gameLocal.HandleOf(mine);
    At(200);
    EXPECT_FALSE(Exists(handle)) << "removed after remove_time";
}

TEST_F(HarvesterMines, DebrisComeOnlyFromCountsAboveOne) {
    const struct {
        const char* count;
        bool some;
    } cases[] = {{"0", false}, {"1", false}, {"50", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // Debris from an earlier case may still be lying about, so only growth during this case
        // counts. The test asks whether any appeared, not how many.
        const int before = DebrisCount();
        auto* mine = Place<wqHarvesterMine>("harvester_mine", "mine");
        mine->spawnArgs.Set("debris_count", c.count);
        mine->Create(nullptr, zkVec3(0, 0, -100), mat3Identity);
        mine->Launch(zkVec3(0, 0, -100), mat3Identity, vec3Zero);
        mine->ProcessEvent(&EV_Explode);
        EXPECT_EQ(DebrisCount() > before, c.some);
        delete mine;
    }
}

TEST_F(HarvesterMines, TheLightIsShownFromItsDescriptionAndTheBlastLightFades) {
    wqHarvesterMine* mine = Lay(nullptr);
    EXPECT_EQ(mine->GetLight().radiusExtents, zkVec3(30, 30, 30));
    EXPECT_EQ(mine->GetLight().materialParms[1], 1.0f);
    // The light's description is already filled in after launch, but it gets a handle in the
    // render world only once the mine thinks.
    mine->Think();
    EXPECT_NE(mine->GetLightHandle(), -1) << "presented in the render world";
    mine->ProcessEvent(&EV_Explode);
    EXPECT_EQ(mine->GetLight().radiusExtents, zkVec3(80, 80, 80));
    // The fade runs from 0 to 500 ms, so 250 leaves 1 - 250/500 = 0.5. The clock is set directly
    // instead of through At, because At(200) is enough to have an exploded mine removed, as the
    // fuse test shows.
    gameLocal.time = 250;
    mine->Think();
    EXPECT_NEAR(mine->GetLight().materialParms[0], 0.5f, 0.001f) << "halfway through the fade";
    gameLocal.time = 500;
    mine->Think();
    EXPECT_EQ(mine->GetLightHandle(), -1) << "gone at the end of the fade";
}

// A client's copy is spawned, never created nor launched: it takes on the launched mine's own body from the
// snapshot, follows it, and shows its explosion hidden, with the blast light, as the server's mine does. The
// triggers, which no snapshot carries, are deleted with the explosion, as the server's are dropped.
TEST_F(HarvesterMines, AClientsCopyTakesOnTheLaunchedMinesBodyAndShowsItsExplosion) {
    wqHarvesterMine* mine = Lay(nullptr);
    auto* copy = Place<wqHarvesterMine>("harvester_mine", "copy");
    ASSERT_NE(copy->GetDetonateTrigger(), nullptr);
    ASSERT_NE(copy->GetAttractionTrigger(), nullptr);
    const int copyTriggers[] = {copy->GetDetonateTrigger()->entityNumber, copy->GetAttractionTrigger()->entityNumber};
    EXPECT_TRUE(mine->IsNetworkSynced());
    // The mine is moved away from where it was launched, so the copy can have this origin only
    // from the snapshot.
    mine->GetPhysics()->SetOrigin(zkVec3(30, 0, -100));
    CarrySnapshot(*mine, *copy);
    EXPECT_EQ(copy->GetPhysics(), &copy->GetMinePhysics()) << "the launched mine's own body";
    EXPECT_EQ(copy->GetPhysics()->GetOrigin(), zkVec3(30, 0, -100));
    EXPECT_EQ(copy->GetMineState(), wqHarvesterMine::FLYING);
    mine->ProcessEvent(&EV_Explode);
    // The switch to client comes after the mine has exploded as the server's and before the copy
    // reads the snapshot. Only EXPECT checks stand between here and the reset below; an ASSERT
    // would return early and skip the reset.
    gameLocal.isClient = true;
    CarrySnapshot(*mine, *copy);
    EXPECT_EQ(copy->GetMineState(), wqHarvesterMine::EXPLODED);
    EXPECT_TRUE(copy->IsHidden());
    EXPECT_EQ(copy->GetLight().radiusExtents, zkVec3(80, 80, 80)) << "the blast light";
    for (const int number : copyTriggers) {
        EXPECT_EQ(gameLocal.entities[number], nullptr) << "the client's trigger " << number << " is deleted";
    }
    copy->ClientPredictionThink();
    EXPECT_NE(copy->GetLightHandle(), -1) << "presented on the client";
    gameLocal.isClient = false;
}

TEST_F(HarvesterMines, AMasslessMineIsAGameErrorAtLaunch) {
    auto* mine = Place<wqHarvesterMine>("harvester_mine", "mine");
    mine->spawnArgs.Set("mass", "0");
    // Create stays outside the GameError call, so the error must come from Launch.
    mine->Create(nullptr, zkVec3(0, 0, -100), mat3Identity);
    EXPECT_EQ(GameError([&] { mine->Launch(zkVec3(0, 0, -100), mat3Identity, vec3Zero); }),
              "Invalid mass on 'wqHarvesterMine'\n");
}

}  // namespace
