// Mines and mine spawners over the ramp: an explosion's targets, sound,
// effect, debris, delayed splash damage and removal; respawning; one
// explosion however often it is set off in a frame; the zero-gravity
// warning; actors shoving mines; detonation and damage on collision; the
// scale-in; the spawner's population, its limited triggers, its spawn
// area, a def that is not a mine, removal with and without explosions (in
// the order of the mines' slots), and saved state.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/world/WorldSpawn.h"
#include "game/ai/AI.h"
#include "game/gamesys/Event.h"
#include "game/physics/Physics.h"
#include "game/physics/Physics_Static.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/scenery/Mine.h"
#include "tests/game/specific/scenery/SceneryFixture.h"
#include "tests/game/specific/scenery/ScenerySpies.h"

// Exercises mines and mine spawners in a small world, setting them off by activation, death,
// contact or push and following the results through the log, the event queue and the entity list.
// Mines from the Mine helper are spies whose sounds, effects and stops can be read from the log.
// Much of a mine's work is posted, not done in the call, so the order matters: act, check the
// immediate state, then serve events or run the clock to see the rest. Spawner and mine refer to
// each other, and several tests check that link through removal and loading.
extern const zkEventDef EV_Activate;

namespace {

using scenerytest::CountLogged;
using scenerytest::Generator;
using scenerytest::Log;
using scenerytest::Logged;
using scenerytest::SceneryWorld;

// Static physics moving at a set velocity: an actor walking.
class WalkingPhysics : public zkPhysics_Static {
public:
    // Returns a reference to the public field, so a test changes the reported speed by writing to
    // it. The body id is ignored.
    const zkVec3& GetLinearVelocity(int) const override { return velocity; }
    zkVec3 velocity = vec3Zero;
};

class Mines : public SceneryWorld {
protected:
    // Zero gravity together with nodrop keeps the mine where it is placed. The target "witness"
    // need not exist; tests that read its activations spawn that box first. Extras come last and
    // replace defaults of the same name.
    SceneryMineSpy* Mine(const Keys& extra, const char* name = "mine") {
        Keys keys = {{"name", name},
                     {"origin", "-60 0 100"},
                     {"clipmodel", "models/test_box4"},
                     {"nodrop", "1"},
                     {"gravity", "0"},
                     {"snd_idle", "mine_idle"},
                     {"snd_explode", "mine_boom"},
                     {"fx_detonate", "fx/boom"},
                     {"target", "witness"}};
        keys.insert(keys.end(), extra.begin(), extra.end());
        return SpawnNamed<SceneryMineSpy>(keys);
    }
    SceneryHitNotes* Box(const char* name, const char* origin) {
        return SpawnNamed<SceneryHitNotes>({{"name", name}, {"origin", origin}, {"mins", "-8 -8 -8"}, {"maxs", "8 8 8"}});
    }
    // The box is 120 units on a side around 0 0 100. No population is set, which counts as 0, and
    // then each activation spawns a mine.
    wqMineSpawner* Spawner(const Keys& extra, const char* name = "field") {
        Keys keys = {{"name", name},       {"origin", "0 0 100"},    {"mins", "-60 -60 -60"},
                     {"maxs", "60 60 60"}, {"def_mine", "scenery_mine"}};
        keys.insert(keys.end(), extra.begin(), extra.end());
        return SpawnNamed<wqMineSpawner>(keys);
    }
    // Without an activator the event carries null, which the log writes as "-".
    static void Activate(zkEntity* ent, zkEntity* activator = nullptr) { ent->ProcessEvent(&EV_Activate, activator); }
};

TEST_F(Mines, AnExplosionFiresTargetsSoundEffectDebrisThenSplashesAndIsRemoved) {
    Box("witness", "60 60 100");
    SceneryHitNotes* igniter = Box("igniter", "-100 -100 100");
    Box("victim", "-40 0 100");
    SceneryMineSpy* mine = Mine({{"def_debrisspawner", "scenery_burst"}, {"def_splash_damage", "scenery_splash"}});
    EXPECT_TRUE(Logged("mine sound snd_idle@20"));
    EXPECT_TRUE(mine->entityFlags.takedamage);
    // The clock stands still through the next three triggers, so they all fall in one frame and
    // the delays below are counted from here.
    const int boom = gameLocal.time;
    Activate(mine, igniter);
    Activate(mine, igniter);
    mine->ProcessEvent(&EV_WqExplodedby, static_cast<zkEntity*>(mine));
    EXPECT_EQ(CountLogged("witness activated by igniter"), 1) << "one explosion however often it is set off";
    EXPECT_EQ(CountLogged("mine sound snd_explode@0"), 1);
    EXPECT_TRUE(Logged("mine stop 20"));
    EXPECT_TRUE(Logged("mine fx fx_detonate 0 0 1 once"));
    EXPECT_TRUE(mine->IsHidden());
    EXPECT_TRUE(mine->HasExploded());
    // The hidden mine stays in the world until its removal, so it must neither take damage nor be
    // touched in the meantime.
    EXPECT_FALSE(mine->entityFlags.takedamage);
    EXPECT_EQ(mine->GetPhysics()->GetContents(), 0);
    EXPECT_EQ(CountDef("scenery_burst"), 1) << "the debris spawner comes at the mine's origin";
    EXPECT_EQ(CountDef("scenery_chip"), 3);

    // 16 ms before the due time the splash must not have happened yet; together with the next
    // check this pins the delay to half a second.
    RunUntil(boom + 500 - 16);
    EXPECT_FALSE(Logged("victim hit scenery_splash by igniter"));
    RunUntil(boom + 500);
    // The igniter that set off the mine is still named as the source after the delay, so it has to
    // be remembered across the posted event.
    EXPECT_TRUE(Logged("victim hit scenery_splash by igniter")) << "splash damage half a second later";
    // The removal is due at 500 + 1500 = 2000 ms after the explosion.
    RunUntil(boom + 2000 - 16);
    EXPECT_TRUE(Exists("mine"));
    RunUntil(boom + 2000);
    EXPECT_FALSE(Exists("mine")) << "removed 1.5 s after the splash";
}

TEST_F(Mines, ARespawningMineHidesAndComesBackArmed) {
    Box("witness", "60 60 100");
    SceneryMineSpy* mine = Mine({{"respawn", "1"}, {"respawn_delay", "2"}, {"splash_damage_delay", "0.25"}});
    const int boom = gameLocal.time;
    Activate(mine);
    EXPECT_TRUE(mine->IsHidden());
    // A mine that will come back is not marked as exploded and keeps taking damage; being hidden
    // is what stops a second explosion.
    EXPECT_FALSE(mine->HasExploded());
    EXPECT_TRUE(mine->entityFlags.takedamage);
    Activate(mine);
    EXPECT_EQ(CountLogged("mine sound snd_explode@0"), 1) << "hidden, it does not explode again";
    // The respawn_delay of 2 is in seconds, so the mine is due back after 2000 ms.
    RunUntil(boom + 2000);
    EXPECT_FALSE(mine->IsHidden());
    EXPECT_TRUE(Exists("mine"));
    Activate(mine);
    EXPECT_EQ(CountLogged("mine sound snd_explode@0"), 2);
    // Three activations give two target firings, because the one sent while the mine was hidden
    // did nothing.
    EXPECT_EQ(CountLogged("witness activated by -"), 2);
}

TEST_F(Mines, KilledMinesExplodeByTheirAttackerNextEventService) {
    SceneryHitNotes* igniter = Box("igniter", "-100 -100 100");
    Box("witness", "60 60 100");
    SceneryMineSpy* mine = Mine({});
    // The attacker is the second argument and becomes the activator of the targets; the first one,
    // the inflictor, is null here.
    mine->Killed(nullptr, igniter, 10, vec3Zero, 0);
    // Damage is switched off at once although the explosion waits for the event queue, so further
    // hits cannot kill the mine again in between.
    EXPECT_FALSE(mine->entityFlags.takedamage);
    EXPECT_FALSE(mine->HasExploded());
    zkEvent::ServiceEvents();
    EXPECT_TRUE(mine->HasExploded());
    EXPECT_TRUE(Logged("witness activated by igniter"));
}

TEST_F(Mines, AZeroGravityMineWithoutNodropWarnsAndStays) {
    SceneryMineSpy* drifting = Mine({{"nodrop", "0"}}, "drifter");
    EXPECT_TRUE(WarnedWith("zero grav object without nodrop will not move: drifter"));
    EXPECT_EQ(drifting->GetPhysics()->GetGravity(), vec3Zero);
    Mine({}, "anchored");
    EXPECT_FALSE(WarnedWith("will not move: anchored"));
    // The key is a plain strength: 500 becomes a pull of 500 straight down.
    SceneryMineSpy* heavy = Mine({{"gravity", "500"}}, "heavy");
    EXPECT_TRUE(heavy->GetPhysics()->GetGravity().Compare(zkVec3(0, 0, -500), 1e-3f));
    // Spawned without the Mine helper, which would set the gravity key and hide the default.
    SceneryMineSpy* plain = SpawnNamed<SceneryMineSpy>(
        {{"name", "plain"}, {"origin", "60 0 100"}, {"clipmodel", "models/test_box4"}, {"nodrop", "1"}});
    EXPECT_TRUE(plain->GetPhysics()->GetGravity().Compare(zkVec3(0, 0, -DEFAULT_GRAVITY), 1e-2f))
        << "the world's gravity by default";
}

TEST_F(Mines, ActorsWalkingIntoAMineShoveItAtTheirOwnSpeed) {
    zkEntity* walker = SpawnClass("walker", "zkAI", zkVec3(100, -100, -100));
    ASSERT_TRUE(walker != nullptr && walker->IsType(zkAI::Type));
    SceneryHitNotes* crate = Box("crate", "100 100 100");
    SceneryMineSpy* mine = Mine({});
    mine->GetPhysics()->SetLinearVelocity(vec3Zero);
    // The crate moves at 300 but passes a zero impulse, so a shove would have to come from its own
    // speed.
    crate->GetPhysics()->SetLinearVelocity(zkVec3(300, 0, 0));
    mine->ApplyImpulse(crate, 0, mine->GetPhysics()->GetOrigin(), vec3Zero);
    EXPECT_EQ(mine->GetPhysics()->GetLinearVelocity(), vec3Zero) << "only actors shove";

    WalkingPhysics walking;
    walking.velocity = zkVec3(120, -40, 0);
    // The replacement physics takes over the walker's origin, so the swap changes its speed and
    // not its place.
    walking.SetOrigin(walker->GetPhysics()->GetOrigin());
    walker->SetPhysics(&walking);
    mine->ApplyImpulse(walker, 0, mine->GetPhysics()->GetOrigin(), vec3Zero);
    // The impulse passed in is zero, so the mine's new velocity can only come from the actor's own
    // 120 -40 0.
    EXPECT_TRUE(mine->GetPhysics()->GetLinearVelocity().Compare(walking.velocity, 0.5f))
        << mine->GetPhysics()->GetLinearVelocity().ToString(2);
    EXPECT_FALSE(mine->HasExploded());
}

TEST_F(Mines, DetonatingOnCollisionBindsATriggerAndBlowsOnContactOrPush) {
    Box("witness", "60 60 100");
    SceneryHitNotes* wall = Box("wall", "-60 20 100");
    // The decal setting is held for this scope, since the check below needs the mark on the wall
    // to be projected.
    ScopedCVarValue decals(g_decals, 1);
    SceneryMineSpy* mine = Mine({{"DetonateOnCollision", "1"},
                                 {"DamageOnCollision", "1"},
                                 {"def_damage", "scenery_bump"},
                                 {"def_trigger", "scenery_trigger"},
                                 {"triggerMins", "-20 -20 -20"},
                                 {"triggerMaxs", "20 20 20"},
                                 {"mtr_decal1", "textures/decals/scorch"}});
    zkEntity* trigger = nullptr;
    // The mine spawns the trigger by itself and the test holds no pointer to it, so it is found by
    // its definition name.
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        if (std::string(ent->GetEntityDefName()) == "scenery_trigger") {
            trigger = ent;
        }
    }
    ASSERT_NE(trigger, nullptr);
    // The binding is posted when the trigger spawns, so the bind master can be checked only after
    // this service.
    zkEvent::ServiceEvents();
    EXPECT_EQ(trigger->GetBindMaster(), mine) << "bound once its spawn binding runs";
    EXPECT_STREQ(trigger->spawnArgs.GetString("target"), "mine");
    EXPECT_STREQ(trigger->spawnArgs.GetString("mins"), "-20 -20 -20");

    // The contact lies on the wall's near face: its centre is at y 20 and it reaches 8 units,
    // hence y 12. The normal points back towards the mine.
    traceResult_t trace{};
    trace.fraction = 0.5f;
    trace.c.point = zkVec3(-60, 12, 100);
    trace.c.normal = zkVec3(0, -1, 0);
    trace.c.entityNum = wall->entityNumber;
    EXPECT_TRUE(mine->Collide(trace, zkVec3(0, 50, 0)));
    EXPECT_TRUE(Logged("wall hit scenery_bump by " + scenerytest::NameOf(gameLocal.worldEntity))) << "hurt by the world, the mine inflicting";
    ASSERT_EQ(decalWorld.decals.size(), 1u);
    // The projection starts 128 units out along the normal, at y 12 - 128 = -116, on the mine's
    // side of the wall.
    EXPECT_TRUE(decalWorld.decals[0].projectionOrigin.Compare(trace.c.point - zkVec3(0, 1, 0) * 128.0f, 1e-3f))
        << "projected into the surface, 128 deep";
    EXPECT_FALSE(mine->HasExploded()) << "the detonation is posted";
    zkEvent::ServiceEvents();
    EXPECT_TRUE(mine->HasExploded());

    SceneryMineSpy* pushed = Mine({{"DetonateOnCollision", "1"}, {"def_trigger", "scenery_trigger"}}, "pushed");
    // The wall is no actor, so this push does not shove by speed; the mine goes off because
    // DetonateOnCollision is set.
    pushed->ApplyImpulse(wall, 0, pushed->GetPhysics()->GetOrigin(), zkVec3(0, 0, 10));
    zkEvent::ServiceEvents();
    EXPECT_TRUE(pushed->HasExploded());

    SceneryMineSpy* calm = Mine({}, "calm");
    EXPECT_FALSE(calm->Collide(trace, zkVec3(0, 50, 0)));
    // The one hit is the first mine's. The calm mine met the same wall with the same trace and
    // added none.
    EXPECT_EQ(CountLogged("wall hit scenery_bump by " + scenerytest::NameOf(gameLocal.worldEntity)), 1) << "no damage without the flag";
}

TEST_F(Mines, AScalingMineGrowsOverTwoSecondsThenStops) {
    const int born = gameLocal.time;
    SceneryMineSpy* mine = Mine({{"scalein", "1"}});
    EXPECT_TRUE(mine->IsScalingIn());
    EXPECT_NE(mine->thinkFlags & wqMine::THINK_SCALE_IN, 0);
    // Half of the 2000 ms has passed. The expected 0.505 lies just above a plain 0.5, and the
    // tolerance of 0.001 is tight enough to tell the two apart.
    gameLocal.time = born + 1000;
    mine->Think();
    EXPECT_FLOAT_EQ(mine->GetRenderEntity()->materialParms[9], 1.0f);
    EXPECT_NEAR(mine->GetRenderEntity()->materialParms[10], 0.505f, 1e-3f);
    gameLocal.time = born + 2000;
    mine->Think();
    EXPECT_FALSE(mine->IsScalingIn());
    EXPECT_EQ(mine->thinkFlags & wqMine::THINK_SCALE_IN, 0);
    // When the growth ends the parm goes to 0 instead of staying at its last value, and the think
    // flag is cleared so the step does not run again.
    EXPECT_FLOAT_EQ(mine->GetRenderEntity()->materialParms[10], 0.0f);
}

TEST_F(Mines, TheSpawnerKeepsItsPopulationAndReplacesRemovedMines) {
    const int born = gameLocal.time;
    wqMineSpawner* spawner = Spawner({{"population", "3"}, {"start_on", "1"}, {"spawndelay", "1"}});
    EXPECT_EQ(spawner->GetPhysics()->GetContents(), 0);
    // The first mine takes two seconds although spawndelay is 1; the later ones follow a second
    // apart.
    RunUntil(born + 2000 - 16);
    EXPECT_EQ(spawner->GetMineCount(), 0);
    RunUntil(born + 2000);
    EXPECT_EQ(spawner->GetMineCount(), 1);
    // The extra 100 ms leaves room for frame steps to add up over the two further spawns.
    RunUntil(born + 4100);
    EXPECT_EQ(spawner->GetMineCount(), 3);
    // Nearly four more seconds would bring more mines if a full population did not stop the chain.
    RunUntil(born + 8000);
    const std::vector<wqMine*> mines = AllOf<wqMine>();
    ASSERT_EQ(mines.size(), 3u) << "no more than the population";
    const zkBounds& abs = spawner->GetPhysics()->GetAbsBounds();
    for (wqMine* mine : mines) {
        EXPECT_EQ(mine->GetSpawner(), spawner);
        const zkVec3 at = mine->GetPhysics()->GetOrigin();
        for (int i = 0; i < 3; i++) {
            // With sides from -60 to 60, x and y stay within -27 and 27, and z within 73 and 127.
            EXPECT_GE(at[i], abs.min[i] + 33.0f - 0.01f) << "33 units in from the spawner's sides";
            EXPECT_LE(at[i], abs.max[i] - 33.0f + 0.01f);
        }
    }
    const int removed = gameLocal.time;
    // A removed mine tells its spawner, which lowers the count and starts the delay for a
    // replacement. The pointer mines[0] is dead after the service.
    mines[0]->PostEventMS(&EV_ImmediateRemove, 0);
    zkEvent::ServiceEvents();
    EXPECT_EQ(spawner->GetMineCount(), 2);
    RunUntil(removed + 1000);
    EXPECT_EQ(spawner->GetMineCount(), 3) << "replaced after the spawn delay";
    EXPECT_EQ(AllOf<wqMine>().size(), 3u);
}

TEST_F(Mines, LimitedTriggersSpawnOneMineEachAndAnEmptyPopulationSpawnsOnEveryToggle) {
    // With a population of 2, the first two activations each give a mine and the third gives none.
    wqMineSpawner* limited = Spawner({{"population", "2"}, {"limit_triggers", "1"}, {"force_spawn", "1"}}, "limited");
    for (int i = 0; i < 3; i++) {
        Activate(limited);
        EXPECT_EQ(Queued(limited, EV_WqSpawnMine), 0) << "the automatic chain never starts";
    }
    EXPECT_EQ(limited->GetMineCount(), 2);
    EXPECT_FALSE(limited->IsSpawning());

    // With no population there is no full state to reach, so each activation spawns a mine and
    // leaves spawning on.
    wqMineSpawner* open = Spawner({{"force_spawn", "1"}}, "open");
    for (int i = 0; i < 3; i++) {
        Activate(open);
        EXPECT_TRUE(open->IsSpawning());
    }
    EXPECT_EQ(open->GetMineCount(), 3) << "with population 0 the toggle never switches off";

    wqMineSpawner* toggled = Spawner({{"population", "5"}, {"force_spawn", "1"}, {"spawndelay", "1"}}, "toggled");
    Activate(toggled);
    EXPECT_TRUE(toggled->IsSpawning());
    EXPECT_EQ(Queued(toggled, EV_WqSpawnMine), 1);
    // The second activation must also cancel the queued spawn; otherwise another mine would appear
    // after the spawner was switched off.
    Activate(toggled);
    EXPECT_FALSE(toggled->IsSpawning());
    EXPECT_EQ(Queued(toggled, EV_WqSpawnMine), 0);
}

TEST_F(Mines, ANarrowSpawnerDrawsItsPointsFromTheCrossedInterval) {
    wqMineSpawner* narrow =
        Spawner({{"mins", "-20 -60 -60"}, {"maxs", "20 60 60"}, {"force_spawn", "1"}, {"velocity", "0 0 40"}}, "narrow");
    const unsigned int seed = 2024u;
    // The game's generator is seeded right before the activation and a second one starts from the
    // same seed, so the test can repeat the draws. Anything that drew a number in between would
    // shift them.
    gameLocal.random = seed;
    Generator draws(seed);
    Activate(narrow);
    const std::vector<wqMine*> mines = AllOf<wqMine>();
    ASSERT_EQ(mines.size(), 1u);
    // One draw per axis in the order x, y, z. They are separate statements because C++ does not
    // fix the order in which function arguments are evaluated.
    const float fx = draws.Float();
    const float fy = draws.Float();
    const float fz = draws.Float();
    const zkBounds& abs = narrow->GetPhysics()->GetAbsBounds();
    const float lowX = abs.min.x + 33.0f;
    const float highX = abs.max.x - 33.0f;
    // The spawner is 40 units wide in x, so the 33-unit margins pass each other: low is 13, high
    // is -13. A draw of 0.25 gives 13 + 0.25 * -26 = 6.5, which still lies inside the box.
    ASSERT_GT(lowX, highX) << "less than 66 across: the interval is crossed";
    const zkVec3 expected(lowX + fx * (highX - lowX), abs.min.y + 33.0f + fy * (abs.max.y - abs.min.y - 66.0f),
                          abs.min.z + 33.0f + fz * (abs.max.z - abs.min.z - 66.0f));
    EXPECT_TRUE(mines[0]->GetPhysics()->GetOrigin().Compare(expected, 0.01f))
        << mines[0]->GetPhysics()->GetOrigin().ToString(3) << " vs " << expected.ToString(3);
    // The velocity key is handed to the new mine unchanged, as randdir is not set.
    EXPECT_EQ(mines[0]->GetPhysics()->GetLinearVelocity(), zkVec3(0, 0, 40));
    EXPECT_NE(mines[0]->thinkFlags & wqMine::THINK_SCALE_IN, 0);
}

TEST_F(Mines, ABlockedSpotRetriesAfterHalfASecond) {
    // The box reaches from z -210 to -90, and with the margins the points fall between -177 and
    // -123.
    wqMineSpawner* buried = Spawner({{"origin", "60 0 -150"}, {"population", "2"}}, "buried");
    Activate(buried);
    EXPECT_EQ(buried->GetMineCount(), 0) << "every spot lies in the floor";
    // A failed spot leaves one spawn event waiting, so the chain goes on instead of ending with
    // the failure.
    EXPECT_EQ(Queued(buried, EV_WqSpawnMine), 1);
}

TEST_F(Mines, ADefThatIsNotAMineIsWarnedRemovedAndStillCounted) {
    wqMineSpawner* wrong = Spawner({{"def_mine", "scenery_notmine"}, {"force_spawn", "1"}, {"population", "2"}}, "wrong");
    Activate(wrong);
    EXPECT_TRUE(WarnedWith("def_mine 'scenery_notmine' is not a wqMine"));
    // The count goes up even though the entity is of the wrong class, so one of the two places is
    // taken.
    EXPECT_EQ(wrong->GetMineCount(), 1);
    // The unwanted entity is removed by a posted event and is gone only after this service.
    zkEvent::ServiceEvents();
    EXPECT_EQ(CountDef("scenery_notmine"), 0);
}

TEST_F(Mines, RemovingASpawnerExplodesItsMinesOnlyWhenAsked) {
    Box("witness", "60 60 100");
    for (const char* explode : {"0", "1"}) {
        // The log is shared by both rounds, so each starts with an empty one.
        Log().clear();
        const std::string name = std::string("field") + explode;
        wqMineSpawner* spawner =
            Spawner({{"explode_on_remove", explode}, {"force_spawn", "1"}}, name.c_str());
        Activate(spawner);
        Activate(spawner);
        ASSERT_EQ(spawner->GetMineCount(), 2);
        // The mines are collected while they still name their spawner; after the removal that link
        // is null. Mines of the first round may still be around, so they are filtered by owner.
        std::vector<wqMine*> owned;
        for (wqMine* mine : AllOf<wqMine>()) {
            if (mine->GetSpawner() == spawner) {
                owned.push_back(mine);
            }
        }
        ASSERT_EQ(owned.size(), 2u);
        spawner->PostEventMS(&EV_ImmediateRemove, 0);
        zkEvent::ServiceEvents();
        EXPECT_FALSE(Exists(name.c_str()));
        // The mines outlive their spawner: an exploded one is removed only after its own delay. In
        // both rounds the link back must be cleared, or it would point at a removed entity.
        for (wqMine* mine : owned) {
            EXPECT_EQ(mine->GetSpawner(), nullptr);
            EXPECT_EQ(mine->HasExploded(), explode[0] == '1') << explode;
        }
    }
}

TEST_F(Mines, ARemovedSpawnerExplodesItsMinesInTheOrderOfTheirSlots) {
    wqMineSpawner* spawner = Spawner({{"explode_on_remove", "1"}, {"force_spawn", "1"}});
    // With an empty population every activation spawns one mine.
    auto spawnOne = [&]() {
        // The new mine is the one missing from the earlier list. Its place in the list says
        // nothing, as it may take a slot lower than older mines.
        const std::vector<wqMine*> before = AllOf<wqMine>();
        Activate(spawner);
        for (wqMine* mine : AllOf<wqMine>()) {
            if (std::find(before.begin(), before.end(), mine) == before.end()) {
                return mine;
            }
        }
        // A lambda with several returns needs one type for all of them, so the null is cast to the
        // type of the mine pointer.
        return static_cast<wqMine*>(nullptr);
    };
    wqMine* gone = spawnOne();
    wqMine* second = spawnOne();
    wqMine* third = spawnOne();
    ASSERT_TRUE(gone != nullptr && second != nullptr && third != nullptr);
    // Removing the oldest mine frees a slot below those of the other two, which the next spawn
    // then takes.
    gone->PostEventMS(&EV_ImmediateRemove, 0);
    zkEvent::ServiceEvents();
    wqMine* refill = spawnOne();
    ASSERT_TRUE(refill != nullptr);
    ASSERT_LT(refill->entityNumber, second->entityNumber) << "the new mine takes the freed slot";
    // An exploding mine logs a stop on channel 20, which serves as its mark here. The refill is
    // the youngest but has the lowest slot, so it comes first; by age the order would be second,
    // third, refill.
    const std::vector<std::string> expected = {scenerytest::NameOf(refill) + " stop 20",
                                               scenerytest::NameOf(second) + " stop 20",
                                               scenerytest::NameOf(third) + " stop 20"};
    // Lines from the earlier steps are dropped, so the stops gathered below come from this removal
    // alone.
    Log().clear();
    spawner->PostEventMS(&EV_ImmediateRemove, 0);
    zkEvent::ServiceEvents();
    std::vector<std::string> stops;
    for (const std::string& line : Log()) {
        if (line.find(" stop 20") != std::string::npos) {
            stops.push_back(line);
        }
    }
    EXPECT_EQ(stops, expected) << "by slot, not by when each mine was spawned";
}

TEST_F(Mines, SavedMinesAndSpawnersComeBackAfterALoad) {
    wqMineSpawner* spawner = Spawner(
        {{"population", "4"}, {"force_spawn", "1"}, {"spawndelay", "1.5"}, {"velocity", "0 10 0"}, {"randdir", "1"}});
    Activate(spawner);
    // With randdir the velocity is drawn once and no longer equals the key 0 10 0. Reading it
    // before the save shows whether a load keeps the drawn value or draws again.
    const zkVec3 drawnVelocity = spawner->GetSpawnVelocity();
    Mine({{"DetonateOnCollision", "1"}, {"def_trigger", "scenery_trigger"}, {"scalein", "1"}}, "armed");
    ASSERT_EQ(SaveAndLoad(), "");
    auto* field = static_cast<wqMineSpawner*>(gameLocal.FindEntity("field"));
    ASSERT_TRUE(field != nullptr && field->IsType(wqMineSpawner::Type));
    EXPECT_EQ(field->GetMineCount(), 1);
    EXPECT_EQ(field->GetPopulation(), 4);
    EXPECT_TRUE(field->IsSpawning());
    // The key is in seconds and the stored delay in milliseconds, so 1.5 becomes 1500.
    EXPECT_EQ(field->GetSpawnDelay(), 1500);
    EXPECT_EQ(field->GetSpawnVelocity(), drawnVelocity) << "the randomised velocity stays";
    auto* loadedArmed = static_cast<wqMine*>(gameLocal.FindEntity("armed"));
    ASSERT_TRUE(loadedArmed != nullptr && loadedArmed->IsType(wqMine::Type));
    EXPECT_TRUE(loadedArmed->DetonatesOnCollision());
    EXPECT_TRUE(loadedArmed->IsScalingIn());
    EXPECT_FLOAT_EQ(loadedArmed->GetScaleIn().duration, wqMine::SCALE_IN_MS);
    int owned = 0;
    for (wqMine* mine : AllOf<wqMine>()) {
        // The mine "armed" was placed by hand and has no spawner, so just one of the two loaded
        // mines counts.
        owned += mine->GetSpawner() == field ? 1 : 0;
    }
    EXPECT_EQ(owned, 1) << "the spawned mine still reports to its spawner";
}

TEST_F(Mines, TheDemoMineFromTheDataSetBurstsIntoShardsAndFloatsBack) {
    // The test world cannot read the generated model: test boxes stand in for it.
    std::string defs = ReadTestData("../../data/base/def/scenery.def");
    for (size_t at = defs.find("\"models/demo/canister.ase\""); at != std::string::npos;
         at = defs.find("\"models/demo/canister.ase\"", at)) {
        // The replacement also adds a clipmodel key behind the model value. It does not contain
        // the text searched for, so looking again from the same position moves on and the loop
        // ends.
        defs.replace(at, std::string("\"models/demo/canister.ase\"").size(), "\"models/test_box4\" \"clipmodel\" \"models/test_box4\"");
    }
    decls.AddDefinitions(defs);
    zkDict args;
    args.Set("origin", "-60 0 100");
    args.Set("name", "demo_mine");
    zkEntity* ent = gameLocal.SpawnObject("mine_demo", &args);
    ASSERT_TRUE(ent != nullptr && ent->IsType(wqMine::Type));
    auto* mine = static_cast<wqMine*>(ent);
    EXPECT_EQ(mine->GetPhysics()->GetGravity(), vec3Zero);
    EXPECT_FALSE(WarnedWith("will not move")) << "it floats on purpose";
    const int boom = gameLocal.time;
    // Dying only posts the explosion, so the mine is still visible until the service on the next
    // line.
    mine->Damage(nullptr, nullptr, vec3Zero, "damage_mine_demo", 1.0f, 0);
    zkEvent::ServiceEvents();
    EXPECT_TRUE(mine->IsHidden()) << "a 20-point hit bursts the 10-point mine";
    EXPECT_EQ(CountDef("debris_mine_demo"), 1);
    EXPECT_EQ(CountDef("mine_demo_shard"), 2);
    // One frame of 16 ms is added to the two seconds, so the return is served even if it falls
    // between two frames.
    RunUntil(boom + 2000 + 16);
    EXPECT_FALSE(mine->IsHidden()) << "back two seconds later";
    // Back in place, the mine can be shot again, which is what makes the cycle repeat.
    EXPECT_TRUE(mine->entityFlags.takedamage);
}

}  // namespace
