// Eggs over the ramp: hatching after their time with the look driven
// through parms 9 and 10, no restart on a second activation, a hatchling
// that gets the egg's targets once and its activation, the afterbirth; a
// blocked hatch shaking and retrying every 250 ms until it gives up past
// 10 s; death and impact hatching; the egg spawner's launch; saved state.

#include <gtest/gtest.h>

#include <string>

#include "game/ai/AI.h"
#include "game/gamesys/Event.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/scenery/Egg.h"
#include "tests/game/specific/scenery/SceneryFixture.h"
#include "tests/game/specific/scenery/ScenerySpies.h"

// Drives eggs and egg spawners through activation events, the game clock and direct Ticker calls,
// then reads the outcome from the entity list, the event queue and the log. A "witness" is spawned
// before each test and is the target of each egg built by the Egg helper, so its log lines tell
// whether an egg fired its own targets or handed them on. Setting gameLocal.time by hand runs no
// events; those wait for RunUntil or ServiceEvents, which is why many checks sit just before or
// after such a call.
extern const zkEventDef EV_Activate;

namespace {

using scenerytest::CountLogged;
using scenerytest::Logged;
using scenerytest::SceneryWorld;

class Eggs : public SceneryWorld {
protected:
    // The base set-up comes first because the witness needs a running world to spawn in.
    void SetUp() override {
        SceneryWorld::SetUp();
        SpawnNamed<SceneryHitNotes>({{"name", "witness"}, {"origin", "100 100 100"}, {"mins", "-4 -4 -4"}, {"maxs", "4 4 4"}});
    }
    // Extra pairs are appended after the defaults, so a repeated key has to win over its default.
    // The egg "calm" depends on this to stand at 60 0 100 instead of the default spot.
    wqEgg* Egg(const Keys& extra, const char* name = "egg") {
        Keys keys = {{"name", name},
                     {"origin", "-60 0 100"},
                     {"clipmodel", "models/test_box4"},
                     {"nodrop", "1"},
                     {"def_hatchling", "scenery_hatchling"},
                     {"def_afterbirth", "scenery_afterbirth"},
                     {"target", "witness"}};
        keys.insert(keys.end(), extra.begin(), extra.end());
        return SpawnNamed<wqEgg>(keys);
    }
    // Matches by definition name, not by class, and returns raw pointers that are good only until
    // the entities are removed.
    static std::vector<zkEntity*> Hatchlings() {
        std::vector<zkEntity*> found;
        for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
            if (std::string(ent->GetEntityDefName()) == "scenery_hatchling") {
                found.push_back(ent);
            }
        }
        return found;
    }
};

TEST_F(Eggs, AnEggHatchesAfterItsTimeAndHandsItsTargetsToTheHatchling) {
    const int laid = gameLocal.time;
    wqEgg* egg = Egg({{"secondsBeforeHatch", "1"}, {"secondsToHatch", "2"}});
    // The waiting time is a queued EV_Activate, so an egg that times out and an egg that is
    // activated from outside take the same path.
    EXPECT_EQ(Queued(egg, EV_Activate), 1);
    RunUntil(laid + 1000);
    ASSERT_TRUE(egg->IsHatching());
    // Later times are counted from the ramp's own start, so they do not depend on the exact frame
    // that served the activation.
    const float start = egg->GetHatchRamp().startTime;
    EXPECT_NE(egg->thinkFlags & THINK_TICKER, 0);
    EXPECT_FLOAT_EQ(egg->GetHatchRamp().duration, 2000.0f);

    // 1000 ms into a 2000 ms ramp gives a progress of 0.5. The clock is set directly and Ticker
    // called by hand, so nothing else runs in between.
    gameLocal.time = static_cast<int>(start) + 1000;
    egg->Ticker();
    EXPECT_FLOAT_EQ(egg->GetRenderEntity()->materialParms[wqEgg::LOOK_PARM], 8.0f);
    EXPECT_NEAR(egg->GetRenderEntity()->materialParms[wqEgg::PROGRESS_PARM], 0.5f, 1e-4f);
    // A second activation does not start the hatching again.
    egg->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(egg));
    // A restart would have moved the start time to the present clock, 1000 ms later.
    EXPECT_FLOAT_EQ(egg->GetHatchRamp().startTime, start);

    gameLocal.time = static_cast<int>(start) + 2000;
    egg->Ticker();
    EXPECT_TRUE(egg->HasHatched());
    const std::vector<zkEntity*> born = Hatchlings();
    ASSERT_EQ(born.size(), 1u);
    zkEntity* hatchling = born[0];
    EXPECT_STREQ(hatchling->spawnArgs.GetString("trigger_anim"), "birth");
    // Spawn keys are text, so the expected origin is formatted the same way, with two decimals.
    EXPECT_STREQ(hatchling->spawnArgs.GetString("origin"), zkVec3(-60, 0, 100).ToString(2));
    EXPECT_EQ(hatchling->targets.Num(), 1);
    EXPECT_EQ(gameLocal.EntityForHandle(hatchling->targets[0]), gameLocal.FindEntity("witness"));
    EXPECT_EQ(CountDef("scenery_afterbirth"), 1) << "the afterbirth bursts around the egg";
    EXPECT_FALSE(Logged("witness activated by egg")) << "a born hatchling fires nothing";
    // The egg's removal and the hatchling's activation both wait in the event queue. The egg
    // pointer must not be used after this call.
    zkEvent::ServiceEvents();
    EXPECT_FALSE(Exists("egg"));
    EXPECT_TRUE(Logged(std::string(hatchling->GetName()) + " activated by egg"));
}

TEST_F(Eggs, NoHatchingTimeHatchesOnTheFirstTicker) {
    wqEgg* egg = Egg({});
    // With no waiting time the activation is already due, so one service starts the hatching
    // without moving the clock. The ramp then has no length and the next Ticker ends it.
    zkEvent::ServiceEvents();
    ASSERT_TRUE(egg->IsHatching());
    egg->Ticker();
    EXPECT_TRUE(egg->HasHatched());
    EXPECT_EQ(Hatchlings().size(), 1u);
}

TEST_F(Eggs, DeathOrAnImpactHatchesAtOnce) {
    wqEgg* killed = Egg({{"secondsBeforeHatch", "100"}}, "killed");
    // Hatching happens inside the call itself; the activation 100 seconds away plays no part.
    killed->Killed(nullptr, nullptr, 10, vec3Zero, 0);
    EXPECT_TRUE(killed->HasHatched());

    // Both eggs below get this same contact with the world, so spawnOnImpact alone decides whether
    // Collide hatches and returns true.
    traceResult_t trace{};
    trace.fraction = 0.5f;
    trace.c.normal.Set(0, 0, 1);
    trace.c.entityNum = WORLD_ENTITY_NUMBER;
    wqEgg* calm = Egg({{"secondsBeforeHatch", "100"}, {"origin", "60 0 100"}}, "calm");
    EXPECT_FALSE(calm->Collide(trace, zkVec3(0, 0, -100)));
    EXPECT_FALSE(calm->HasHatched());
    // The three eggs stand at different origins because a body on the hatching spot blocks the
    // hatch.
    wqEgg* fragile = Egg({{"secondsBeforeHatch", "100"}, {"spawnOnImpact", "1"}, {"origin", "60 -60 100"}}, "fragile");
    EXPECT_TRUE(fragile->Collide(trace, zkVec3(0, 0, -100)));
    EXPECT_TRUE(fragile->HasHatched());
    EXPECT_EQ(Hatchlings().size(), 2u);
}

TEST_F(Eggs, TheShakeGrowsEvery25MsFromItsFloorToItsCeiling) {
    // The force is 16777216 for each full 25 ms waited, with at least one step and at most 256.
    // 250 ms is 10 steps, 167772160; 6400 ms is 256 steps, 4294967296; 9000 ms would be 360 steps
    // but stays at that ceiling.
    const struct {
        float waited;
        float force;
    } cases[] = {{0.0f, 16777216.0f},   {25.0f, 16777216.0f},   {50.0f, 33554432.0f},
                 {250.0f, 167772160.0f}, {6400.0f, 4294967296.0f}, {9000.0f, 4294967296.0f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(wqEgg::ShakeForce(c.waited), c.force) << c.waited;
    }
}

TEST_F(Eggs, ABlockedHatchRetriesEveryQuarterSecondAndGivesUpAfterTenSeconds) {
    // The rock is a 64-unit cube centred on the egg's origin, so there is no room for a hatchling
    // there.
    SpawnNamed<SceneryHitNotes>({{"name", "rock"}, {"origin", "-60 0 100"}, {"mins", "-32 -32 -32"}, {"maxs", "32 32 32"}});
    // The long wait keeps the egg's own activation out of the test; the attempts come from the
    // EV_WqHatch sent below and its retries.
    wqEgg* egg = Egg({{"secondsBeforeHatch", "100"}});
    const int first = gameLocal.time;
    egg->ProcessEvent(&EV_WqHatch);
    EXPECT_FALSE(egg->HasHatched());
    EXPECT_FLOAT_EQ(egg->GetFirstAttemptTime(), static_cast<float>(first));
    EXPECT_EQ(Queued(egg, EV_WqHatch), 1);
    RunUntil(first + 10000);
    EXPECT_FALSE(egg->HasHatched()) << "the attempt at 10 s still retries";
    EXPECT_EQ(Queued(egg, EV_WqHatch), 1);
    // Retries must leave the first attempt's time alone. If each one reset it, the wait would
    // never pass 10 s and the egg would retry without end.
    EXPECT_FLOAT_EQ(egg->GetFirstAttemptTime(), static_cast<float>(first));
    // One more 250 ms retry falls due before this time. It comes more than 10 s after the first
    // attempt, so it gives up instead of posting another.
    RunUntil(first + 10256);
    EXPECT_FALSE(Exists("egg")) << "given up, it breaks and goes";
    EXPECT_TRUE(Hatchlings().empty()) << "no room, no hatchling";
    // With no hatchling to take the targets, the egg fires them itself, unlike after a successful
    // hatch.
    EXPECT_TRUE(Logged("witness activated by egg"));
    EXPECT_EQ(CountDef("scenery_gibs"), 1) << "the hatchling def's gib debris instead";
    EXPECT_EQ(CountDef("scenery_afterbirth"), 1);
}

TEST_F(Eggs, TheSpawnerLaunchesAnEggAlongItsFacingWithItsTargetsOnceAndTheActorAsEnemy) {
    zkEntity* walker = SpawnClass("walker", "zkAI", zkVec3(100, -100, -100));
    ASSERT_TRUE(walker != nullptr && walker->IsType(zkAI::Type));
    SpawnNamed<SceneryHitNotes>({{"name", "other"}, {"origin", "100 60 100"}, {"mins", "-4 -4 -4"}, {"maxs", "4 4 4"}});
    // The definition already targets the witness, so a spawner that also targets it must not add
    // it again.
    decls.AddDefinitions(
        "entityDef scenery_egg_marked { \"spawnclass\" \"wqEgg\" \"clipmodel\" \"models/test_box4\" \"nodrop\" \"1\" "
        "\"secondsBeforeHatch\" \"100\" \"target\" \"witness\" }\n");
    auto* layer = SpawnNamed<wqEggSpawner>({{"name", "layer"},
                                            {"origin", "0 0 100"},
                                            {"rotation", "0 1 0 -1 0 0 0 0 1"},
                                            {"mins", "-8 -8 -8"},
                                            {"maxs", "8 8 8"},
                                            {"offset_spawn", "16 0 8"},
                                            {"power", "200"},
                                            {"def_egg", "scenery_egg_marked"},
                                            {"target", "witness"},
                                            {"target1", "other"}});
    EXPECT_EQ(layer->GetPhysics()->GetContents(), 1);
    EXPECT_TRUE(layer->entityFlags.takedamage);
    layer->Damage(nullptr, walker, vec3Zero, "scenery_bump", 1.0f, 0);
    EXPECT_EQ(layer->health, 0) << "it takes no damage";

    layer->ProcessEvent(&EV_Activate, walker);
    std::vector<wqEgg*> eggs = AllOf<wqEgg>();
    ASSERT_EQ(eggs.size(), 1u);
    // The rotation turns x into y, so the offset 16 0 8 becomes 0 16 8 and is added to 0 0 100.
    // The power of 200 goes along the same turned axis, giving the velocity 0 200 0.
    EXPECT_TRUE(eggs[0]->GetPhysics()->GetOrigin().Compare(zkVec3(0, 16, 108), 0.01f))
        << eggs[0]->GetPhysics()->GetOrigin().ToString(2);
    EXPECT_TRUE(eggs[0]->GetPhysics()->GetLinearVelocity().Compare(zkVec3(0, 200, 0), 0.01f));
    EXPECT_EQ(eggs[0]->GetEnemy(), walker);
    EXPECT_EQ(eggs[0]->targets.Num(), 2) << "witness once, then other";

    SceneryHitNotes* box = SpawnNamed<SceneryHitNotes>({{"name", "box"}, {"origin", "100 -60 100"}, {"mins", "-4 -4 -4"}, {"maxs", "4 4 4"}});
    layer->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(box));
    // Taking eggs[1] as the new egg needs AllOf to list the older one first.
    eggs = AllOf<wqEgg>();
    ASSERT_EQ(eggs.size(), 2u);
    EXPECT_EQ(eggs[1]->GetEnemy(), nullptr) << "only an actor becomes the enemy";
}

TEST_F(Eggs, SavedHatchingComesBackAfterALoad) {
    zkEntity* walker = SpawnClass("walker", "zkAI", zkVec3(100, -100, -100));
    wqEgg* egg = Egg({{"secondsBeforeHatch", "0"}, {"secondsToHatch", "5"}});
    egg->SetEnemy(walker);
    zkEvent::ServiceEvents();
    ASSERT_TRUE(egg->IsHatching());
    const float start = egg->GetHatchRamp().startTime;
    // Entities are looked up by name after the load, and the ramp's start was copied out
    // beforehand, so nothing below uses a pointer from before it.
    ASSERT_EQ(SaveAndLoad(), "");
    auto* loaded = static_cast<wqEgg*>(gameLocal.FindEntity("egg"));
    ASSERT_TRUE(loaded != nullptr && loaded->IsType(wqEgg::Type));
    EXPECT_TRUE(loaded->IsHatching());
    EXPECT_FALSE(loaded->HasHatched());
    EXPECT_FLOAT_EQ(loaded->GetHatchRamp().startTime, start);
    EXPECT_FLOAT_EQ(loaded->GetHatchRamp().duration, 5000.0f);
    // -1 marks an egg that has not tried to hatch yet; 0 could not serve, since it is also a clock
    // time.
    EXPECT_FLOAT_EQ(loaded->GetFirstAttemptTime(), -1.0f);
    EXPECT_EQ(loaded->GetEnemy(), gameLocal.FindEntity("walker"));
    // Loaded, it goes on to hatch when its time comes.
    gameLocal.time = static_cast<int>(start) + 5000;
    loaded->Ticker();
    EXPECT_TRUE(loaded->HasHatched());
}

}  // namespace
