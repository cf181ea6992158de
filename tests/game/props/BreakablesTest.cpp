// Activators touching triggers, damageables breaking a number of times,
// explodables going off once, and phantom objects shaking and hurling their
// targets at an actor, with what a save keeps of each.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "baselib/file/File_Memory.h"
#include "baselib/math/Random.h"
#include "game/props/Breakables.h"
#include "game/props/Moveable.h"
#include "game/world/Trigger.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/Event.h"
#include "game/specific/player/Player.h"
#include "tests/game/MapLogicFixture.h"
#include "tests/game/physics/CollisionWorldFixture.h"
#include "tests/game/physics/MoverFixture.h"
#include "tests/game/specific/player/PlayerOldLayout.h"

namespace {

// Runs triggers, breakable panes, explosions and thrown junk in small maps and checks what they do
// as time passes. A test spawns its objects from key and value pairs, sets them off by activation
// or damage, runs frames, and reads their state or the list of activations, whose entries look
// like "beacon by once". Waits are tested from both sides, shortly before they end and when they
// end. Tests that deal damage load the damage definitions before the map starts. The activators
// need real collision, and the phantom objects need the hall with a player to aim at.
class Breakables : public MapLogicTest {
protected:
    void StartWithDamage() {
        decls.AddDefinitions(ReadTestData("game/def/damage.def"));
        StartTinyMap();
    }

    // Comes at full scale with neither inflictor nor attacker, so what follows depends on the pane
    // alone.
    static void Hit(zkEntity* ent) { ent->Damage(nullptr, nullptr, vec3Zero, "damage_bullet", 1.0f, -1); }
};

using Activators = RealCollision<MapLogicTest>;

TEST_F(Activators, AnActivatorTouchingATriggerStopsUnlessItStaysOn) {
    StartRoom();
    SpawnTarget("beacon");
    // The trigger reaches 32 units each way, so activators 8 units from its centre stand inside it
    // from the start and nothing has to move.
    SpawnClass<zkTrigger_Multi>({{"mins", "-32 -32 -32"}, {"maxs", "32 32 32"}, {"target", "beacon"},
                                 {"anyTouch", "1"}, {"neverDormant", "1"}});
    auto* once = SpawnClass<zkActivator>({{"name", "once"}, {"origin", "8 0 0"}, {"neverDormant", "1"}});
    auto* stays = SpawnClass<zkActivator>(
        {{"name", "stays"}, {"origin", "-8 0 0"}, {"stay_on", "1"}, {"neverDormant", "1"}});
    auto* idle = SpawnClass<zkActivator>({{"origin", "0 8 0"}, {"start_off", "1"}, {"neverDormant", "1"}});
    // No size was given, so this is the default box of 4 units each way. Its contents are 0: it
    // can set off triggers without blocking anything.
    EXPECT_EQ(once->GetPhysics()->GetBounds().min, zkVec3(-4, -4, -4));
    EXPECT_EQ(once->GetPhysics()->GetBounds().max, zkVec3(4, 4, 4));
    EXPECT_EQ(once->GetPhysics()->GetContents(), 0);
    EXPECT_FALSE(idle->IsOn());
    Frame();
    EXPECT_FALSE(once->IsOn()) << "a touch switches it off";
    EXPECT_TRUE(stays->IsOn());
    // The trigger passes on who touched it. The list is searched and not compared as a whole,
    // because the activator that stays on stands in the same trigger.
    EXPECT_NE(std::find(mapLogicActivations.begin(), mapLogicActivations.end(), "beacon by once"),
              mapLogicActivations.end());
    once->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_TRUE(once->IsOn()) << "activation switches it back on";
}

TEST_F(Breakables, ADamageableBreaksCountTimesAndGivesBackHitsWithinTheWait) {
    StartWithDamage();
    SpawnTarget("alarm");
    // No health is given, so the default of 5 applies, and one bullet hit is enough for a break.
    auto* pane = SpawnClass<zkDamagable>(
        {{"count", "3"}, {"wait", "1"}, {"target", "alarm"}, {"mins", "-8 -8 -8"}, {"maxs", "8 8 8"}});
    EXPECT_TRUE(pane->entityFlags.takedamage);
    EXPECT_EQ(pane->GetPhysics()->GetContents(), 1);
    for (int breakNumber = 1; breakNumber <= 3; breakNumber++) {
        // The count goes 3, 2, 1, 0 while the activations go 1, 2, 3, so a break fires the target
        // once and uses up one of the count.
        Hit(pane);
        EXPECT_EQ(pane->GetCount(), 3 - breakNumber);
        EXPECT_EQ(mapLogicActivations.size(), static_cast<size_t>(breakNumber));
        if (breakNumber < 3) {
            EXPECT_EQ(pane->health, 5) << "health comes back after a break";
            // If this hit broke the pane after all, the next round would also find one activation
            // too many.
            Hit(pane);
            EXPECT_EQ(pane->health, 5) << "a hit within the wait is given back";
            EXPECT_EQ(pane->GetCount(), 3 - breakNumber);
        }
        // Until this moment hits are given back, so the next round has to wait for it before its
        // hit can count.
        RunUntil(pane->GetNextTriggerTime());
    }
    EXPECT_FALSE(pane->entityFlags.takedamage) << "the last break leaves it untouchable";
}

TEST_F(Breakables, CycledStatesStepThroughTheStatesAndWrapToZero) {
    StartTinyMap();
    // Three states plus the unbroken 0 make a cycle of four, so the fifth break is back at 1. A
    // count of 0 does not run out, which allows five breaks in a row.
    auto* pane = SpawnClass<zkDamagable>({{"numstates", "3"}, {"cycle", "1"}, {"count", "0"}});
    std::vector<float> states;
    int lastBreak = 0;
    for (int i = 0; i < 5; i++) {
        RunUntil(pane->GetNextTriggerTime());
        lastBreak = gameLocal.time;
        pane->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
        states.push_back(pane->renderEntity.materialParms[7]);
    }
    EXPECT_EQ(states, (std::vector<float>{1, 2, 3, 0, 1}));
    // Holds the negative time in seconds: a break at 2000 ms gives -2.0, and the game time added
    // to it starts from zero.
    EXPECT_EQ(pane->renderEntity.materialParms[4], -static_cast<float>(lastBreak) / 1000.0f)
        << "the material time restarts at the break";
    // The forced state is passed on as a fraction, neither rounded nor limited to a number of
    // states.
    auto* forced = SpawnClass<zkDamagable>({{"forcestate", "2.5"}});
    forced->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(forced->renderEntity.materialParms[7], 2.5f);
    auto* drawn = SpawnClass<zkDamagable>({{"numstates", "4"}});
    // Read after the spawn, so the draw made by the activation is the next one. The expected value
    // repeats it: one step of the generator, the low 15 bits, modulo 4, plus 1. A seed of 1 steps
    // to 69070, keeps 3534, leaves 2 and gives state 3. The result lies between 1 and 4, so a
    // broken pane does not draw the unbroken 0.
    const unsigned int seed = gameLocal.random;
    drawn->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(drawn->renderEntity.materialParms[7], static_cast<float>(((seed * 69069u + 1u) & 0x7fffu) % 4u + 1u));
}

TEST_F(Breakables, AHiddenBrokenDamageableComesBackSolidAndWholeAfterTheWait) {
    StartWithDamage();
    auto* pane = SpawnClass<zkDamagable>({{"hideWhenBroken", "1"}, {"wait", "2"}, {"health", "7"},
                                          {"count", "5"}, {"nonSolidWhenBroken", "1"}, {"mins", "-8 -8 -8"},
                                          {"maxs", "8 8 8"}});
    pane->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_TRUE(pane->IsHidden());
    EXPECT_EQ(pane->GetPhysics()->GetContents(), 0);
    // Lowered while the pane is hidden, so the 7 found later must have been put back by the return
    // and not just left alone.
    pane->health = 1;
    const int broken = gameLocal.time;
    // The wait is 2 seconds: at 1950 ms the pane must still be hidden, and at 2000 ms it must be
    // back, solid again.
    RunUntil(broken + 1950);
    EXPECT_TRUE(pane->IsHidden());
    RunUntil(broken + 2000);
    EXPECT_FALSE(pane->IsHidden());
    EXPECT_EQ(pane->GetPhysics()->GetContents(), 1);
    EXPECT_EQ(pane->health, 7);
}

TEST_F(Breakables, AnUnloadableBrokenModelStopsTheMap) {
    StartTinyMap();
    try {
        SpawnClass<zkDamagable>({{"name", "vase"}, {"broken", "models/no_such_model"}});
        // Reached when the spawn did not throw, which is a failure of its own; without it the test
        // would pass silently.
        ADD_FAILURE() << "spawned";
    } catch (const zkException& error) {
        // The message has to name the class, the entity, its place and the model, so that the
        // entity can be found in the map. Text around this part does not matter.
        EXPECT_NE(std::string(error.error).find(
                      "zkDamagable 'vase' at (0 0 0): cannot load broken model 'models/no_such_model'"),
                  std::string::npos)
            << error.error;
    }
}

TEST_F(Breakables, AnExplodableWithoutDamageStillShowsFiresItsTargetsAndGoesAfterTwoSeconds) {
    StartTinyMap();
    SpawnTarget("after");
    auto* blast = SpawnClass<zkExplodable>({{"name", "blast"}, {"target", "after"}});
    EXPECT_TRUE(blast->IsHidden());
    // Moves the clock away from the start, so that the material time checked below is clearly
    // different from zero.
    RunUntil(1000);
    auto* by = SpawnTarget("fuse");
    blast->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(by));
    EXPECT_FALSE(blast->IsHidden());
    EXPECT_EQ(blast->renderEntity.materialParms[0], 1.0f);
    EXPECT_EQ(blast->renderEntity.materialParms[3], 1.0f);
    EXPECT_EQ(blast->renderEntity.materialParms[5], 0.0f);
    EXPECT_EQ(blast->renderEntity.materialParms[4], -static_cast<float>(gameLocal.time) / 1000.0f);
    // The target hears of the fuse, not of the blast: the explosion hands on whoever activated it.
    EXPECT_EQ(mapLogicActivations, std::vector<std::string>{"after by fuse"});
    const int exploded = gameLocal.time;
    RunUntil(exploded + 1950);
    EXPECT_NE(gameLocal.FindEntity("blast"), nullptr);
    RunUntil(exploded + 2000);
    EXPECT_EQ(gameLocal.FindEntity("blast"), nullptr);
}

TEST_F(Breakables, AnExplodableWithDamageHurtsWhatIsAroundItButNotItsActivator) {
    StartWithDamage();
    // The health of 20 leaves room for a loss to show, since a break would fill it up again.
    auto* near = SpawnClass<zkDamagable>({{"health", "20"}, {"origin", "16 0 0"}, {"mins", "-8 -8 -8"},
                                          {"maxs", "8 8 8"}});
    // Exactly as far from the blast as the first one, on the other side, so distance cannot be
    // what saves it.
    auto* fuse = SpawnClass<zkDamagable>({{"health", "20"}, {"origin", "-16 0 0"}, {"mins", "-8 -8 -8"},
                                          {"maxs", "8 8 8"}});
    auto* far = SpawnClass<zkDamagable>({{"health", "20"}, {"origin", "400 0 0"}, {"mins", "-8 -8 -8"},
                                         {"maxs", "8 8 8"}});
    auto* blast = SpawnClass<zkExplodable>({{"def_damage", "damage_bullet"}});
    blast->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(fuse));
    EXPECT_LT(near->health, 20) << "inside the damage radius";
    EXPECT_EQ(fuse->health, 20) << "the activator inflicts the blast and is spared";
    EXPECT_EQ(far->health, 20) << "outside the damage radius";
}

TEST_F(Breakables, SavesKeepTheCountsAndTheActivatorsStayOn) {
    StartWithDamage();
    auto* pane = SpawnClass<zkDamagable>({{"name", "pane"}, {"count", "4"}, {"wait", "3"}});
    // Starts off, so finding it on after the load shows that the load itself set it going.
    SpawnClass<zkActivator>({{"name", "act"}, {"stay_on", "1"}, {"start_off", "1"}});
    pane->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    // Kept before the load, because the pane it is read from does not outlive it.
    const int next = pane->GetNextTriggerTime();
    ASSERT_EQ(LoadError(Save()), "");
    auto* back = static_cast<zkDamagable*>(gameLocal.FindEntity("pane"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetCount(), 3);
    EXPECT_EQ(back->GetNextTriggerTime(), next);
    auto* act = static_cast<zkActivator*>(gameLocal.FindEntity("act"));
    ASSERT_NE(act, nullptr);
    EXPECT_TRUE(act->IsOn()) << "a stay-on activator thinks again after a load";
    Frame();
}

// Phantom objects in the hall, thrown at the player.
class PhantomObjects : public MoverWorld {
protected:
    const char* MapName() const override { return "maps/hall"; }

    void SetUp() override {
        MoverWorld::SetUp();
        gameLocal.SpawnPlayer(0);
        player = gameLocal.GetLocalPlayer();
        // A failed assertion here ends the set-up and the test with it, so the tests can use the
        // player without asking again.
        ASSERT_NE(player, nullptr);
        for (int i = 0; i < 4; i++) {
            zkDict args;
            args.Set("name", FormatTemp("junk%d", i));
            args.Set("clipmodel", "models/test_box8");
            // Sets the four crates in a row at x -45, -15, 15 and 45. They are spawned before the
            // phantoms, which name them as targets.
            args.Set("origin", FormatTemp("%d 60 -100", i * 30 - 45));
            args.Set("neverDormant", "1");
            crates.push_back(static_cast<zkMoveable*>(gameLocal.SpawnEntityType(zkMoveable::Type, &args)));
        }
    }

    // The targets are named in the order of the crates, and the tests rely on throw time i and aim
    // position i belonging to crate i.
    zkPhantomObjects* Phantoms(const std::vector<std::pair<const char*, const char*>>& keys) {
        zkDict args;
        args.Set("name", "phantoms");
        args.Set("target", "junk0");
        args.Set("target1", "junk1");
        args.Set("target2", "junk2");
        args.Set("target3", "junk3");
        args.Set("neverDormant", "1");
        for (const auto& [key, value] : keys) {
            args.Set(key, value);
        }
        return static_cast<zkPhantomObjects*>(gameLocal.SpawnEntityType(zkPhantomObjects::Type, &args));
    }

    // Runs whole frames, so it stops at the first one at or after the given time and may overshoot
    // by part of a frame. A time already past runs none.
    void RunUntil(int time) {
        while (gameLocal.time < time) {
            Frame();
        }
    }

    zkPlayer* player = nullptr;
    std::vector<zkMoveable*> crates;
};

TEST_F(PhantomObjects, TheFirstFliesAfterItsShakeAndAllWithinTheThrowTime) {
    auto* phantoms = Phantoms({{"time", "5"}, {"shake_time", "1"}});
    const int activated = gameLocal.time;
    phantoms->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    // A reference to the live list, so later checks see entries change; an entry becomes 0 once
    // its object has been thrown for the last time.
    const zkList<int>& times = phantoms->GetThrowTimes();
    ASSERT_EQ(times.Num(), 4);
    EXPECT_EQ(times[0], activated + 1000) << "the first flies once its shake is over";
    for (int i = 1; i < 4; i++) {
        EXPECT_GT(times[i], times[i - 1]);
        EXPECT_LE(times[i], activated + 5000);
    }
    EXPECT_EQ(phantoms->GetTargetPositions()[0], player->GetEyePosition());
    EXPECT_EQ(phantoms->GetEndTime(), 0) << "without an end time each object flies once";

    RunUntil(activated + 500);
    EXPECT_GT(crates[0]->GetPhysics()->GetAngularVelocity().Length(), 0.0f) << "shaking before the throw";
    // An object shakes during the shake time before its own throw, and the last crate's turn is
    // still more than a second away.
    EXPECT_EQ(crates[3]->GetPhysics()->GetAngularVelocity().Length(), 0.0f) << "too early to shake";
    RunUntil(activated + 1100);
    EXPECT_EQ(times[0], 0);
    zkVec3 toEye = player->GetEyePosition() - crates[0]->GetPhysics()->GetOrigin();
    toEye.Normalize();
    const zkVec3 flight = crates[0]->GetPhysics()->GetLinearVelocity();
    EXPECT_GT(flight.Length(), 1000.0f);
    // The product divided by the speed is the cosine of the angle between flight and aim. Above
    // 0.9 means within about 26 degrees, which leaves room for what 100 ms of flight can do to the
    // direction.
    EXPECT_GT(flight * toEye / flight.Length(), 0.9f) << "thrown at the player";
    RunUntil(activated + 5100);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(times[i], 0) << i;
    }
    EXPECT_EQ(phantoms->thinkFlags & THINK_GENERAL, 0) << "done once everything flew";
}

TEST_F(PhantomObjects, AShakingObjectSpinsByThreeDrawsRollYawPitchFadingInOverTheShake) {
    auto* phantoms = Phantoms({{"time", "5"}, {"shake_time", "1"}, {"shake_ang", "10 20 30"}});
    const int activated = gameLocal.time;
    phantoms->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    RunUntil(activated + 400);
    // The spin grows as the throw comes near. With 0.6 seconds left of a shake of one second, the
    // factor below is 0.4.
    const float secondsLeft = static_cast<float>(phantoms->GetThrowTimes()[0] - gameLocal.time) / 1000.0f;
    ASSERT_GT(secondsLeft, 0.0f);
    ASSERT_LT(secondsLeft, 1.0f);
    const unsigned int seed = 9876;
    zkRandom draws(static_cast<int>(seed));
    float centred[3];
    for (float& value : centred) {
        // Turns a draw into a value around zero: 0 gives -1 and half the range gives 0. The draws
        // are made here in the order in which the object is expected to make them.
        value = 2.0f * (static_cast<float>(draws.RandomInt()) / zkRandom::RANGE - 0.5f);
    }
    // The seed is set right before a direct Think and no frame is run, so nothing else in the
    // world can draw in between.
    gameLocal.random = seed;
    phantoms->Think();
    const float factor = 1.0f - secondsLeft;
    const zkVec3 spin = crates[0]->GetPhysics()->GetAngularVelocity();
    // The body reads back what it was given through its own inertia: give it the expected spin the same way.
    zkPhysics* body = crates[0]->GetPhysics();
    // The order of the draws is the reverse of the vector: the third scales the 10, the second the
    // 20 and the first the 30. This overwrites the spin of the crate, which is why it was read
    // beforehand.
    body->SetAngularVelocity(zkVec3(centred[2] * 10.0f, centred[1] * 20.0f, centred[0] * 30.0f) * factor);
    const zkVec3 expected = body->GetAngularVelocity();
    EXPECT_NE(expected, vec3Zero);
    EXPECT_FLOAT_EQ(spin.x, expected.x) << "the third draw is the pitch";
    EXPECT_FLOAT_EQ(spin.y, expected.y) << "the second draw is the yaw";
    EXPECT_FLOAT_EQ(spin.z, expected.z) << "the first draw is the roll";
    // Three draws and no more must have been made; a second shaking crate would have moved the
    // seed further.
    EXPECT_EQ(gameLocal.random, static_cast<unsigned int>(draws.GetSeed())) << "only the first object shakes yet";
}

TEST_F(PhantomObjects, ADeadTargetOrACinematicEndsTheThrowingAfterThatFramesPass) {
    auto* phantoms = Phantoms({{"time", "5"}, {"shake_time", "1"}});
    // Both rounds use the same phantoms. That works because the first round ends the thinking, so
    // the next activation starts a new schedule instead of stopping a running one.
    for (const char* reason : {"dead target", "cinematic"}) {
        SCOPED_TRACE(reason);
        const int activated = gameLocal.time;
        phantoms->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
        RunUntil(activated + 300);
        // Stops the crate, so any spin found after the pass below was given by that pass.
        crates[0]->GetPhysics()->SetAngularVelocity(vec3Zero);
        const bool dead = std::string(reason) == "dead target";
        const int health = player->health;
        if (dead) {
            player->health = 0;
        } else {
            gameLocal.cinematicActive = true;
        }
        phantoms->Think();
        // Both reasons are undone straight after the one Think, so no frame ever runs with the
        // player at zero health or the cinematic on.
        player->health = health;
        gameLocal.cinematicActive = false;
        EXPECT_EQ(phantoms->thinkFlags & THINK_GENERAL, 0);
        EXPECT_NE(crates[0]->GetPhysics()->GetAngularVelocity(), vec3Zero) << "the pass still shook the object";
    }
}

TEST_F(PhantomObjects, AHiddenObjectIsNeitherShakenNorThrown) {
    auto* phantoms = Phantoms({{"time", "2"}, {"shake_time", "0.5"}});
    for (int i = 1; i < 4; i++) {
        crates[i]->Hide();
    }
    const int activated = gameLocal.time;
    phantoms->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    RunUntil(activated + 2200);
    EXPECT_EQ(phantoms->GetThrowTimes()[0], 0);
    for (int i = 1; i < 4; i++) {
        // A hidden object keeps its throw time even though it has passed, while the one visible
        // crate has its own cleared to 0.
        EXPECT_NE(phantoms->GetThrowTimes()[i], 0) << i;
        EXPECT_EQ(crates[i]->GetPhysics()->GetLinearVelocity(), vec3Zero) << i;
    }
    EXPECT_EQ(phantoms->thinkFlags & THINK_GENERAL, 0) << "hidden objects keep nothing thinking";
}

TEST_F(PhantomObjects, WithAnEndTimeObjectsAreThrownAgainUntilItPasses) {
    // With the shortest and the longest wait both at one second there is nothing left to chance,
    // so the next throw can be predicted.
    auto* phantoms = Phantoms({{"time", "2"}, {"shake_time", "0.5"}, {"end_time", "10"}, {"min_wait", "1"},
                               {"max_wait", "1"}});
    const int activated = gameLocal.time;
    phantoms->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(phantoms->GetEndTime(), activated + 10000);
    const int firstThrow = phantoms->GetThrowTimes()[0];
    RunUntil(firstThrow + 20);
    const int again = phantoms->GetThrowTimes()[0];
    EXPECT_GE(again, firstThrow + 1000) << "scheduled again after the wait";
    // The wait counts from the frame that made the throw, which can come a little after the
    // planned time; 40 ms allow for that.
    EXPECT_LE(again, firstThrow + 1040);
    RunUntil(activated + 10100);
    EXPECT_EQ(phantoms->thinkFlags & THINK_GENERAL, 0) << "stops when the end time passes";
    // Activation works as a switch: it starts a new round once the thinking has ended, and stops
    // one that is still running.
    phantoms->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_NE(phantoms->thinkFlags & THINK_GENERAL, 0);
    phantoms->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_EQ(phantoms->thinkFlags & THINK_GENERAL, 0) << "a second activation stops it";
}

TEST_F(PhantomObjects, ASaveKeepsTheScheduleAndAHostileCountFailsTheLoad) {
    auto* phantoms = Phantoms({{"time", "3"}, {"shake_time", "1"}, {"shake_ang", "10 20 30"}});
    phantoms->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    Frame();
    const zkVec3 aimedAt = phantoms->GetTargetPositions()[2];
    // Copied by value, since the list belongs to an entity that the loads below replace.
    std::vector<int> times;
    for (int i = 0; i < phantoms->GetThrowTimes().Num(); i++) {
        times.push_back(phantoms->GetThrowTimes()[i]);
    }
    zkFile_Memory out("save");
    gameLocal.WriteSaveGame(&out);
    const std::string saved(out.GetDataPtr(), out.Length());
    std::string older;
    {
        // The older player layout holds while this object lives, so the block confines it to this
        // one write. Both saves come from the same moment and hold the same schedule.
        playertest::OldLayoutWriter oldPlayerLayout;
        zkFile_Memory olderOut("save");
        gameLocal.WriteSaveGame(&olderOut);
        older.assign(olderOut.GetDataPtr(), olderOut.Length());
    }
    const auto load = [this](const std::string& bytes) -> std::string {
        zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
        try {
            return gameLocal.InitFromSaveGame("maps/hall", &renderWorld, &soundWorld, &file) ? "" : "load refused";
        } catch (const zkException& error) {
            return error.error;
        }
    };
    ASSERT_EQ(load(saved), "");
    auto* back = static_cast<zkPhantomObjects*>(gameLocal.FindEntity("phantoms"));
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->GetThrowTimes().Num(), 4);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(back->GetThrowTimes()[i], times[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(back->GetTargetPositions()[2], aimedAt);
    Frame();

    // The count of throw times sits right before the first of them.
    std::string countAndFirst(4, '\0');
    // Builds the search pattern from the raw bytes of the count 4 and the first throw time. The
    // count alone could turn up in many places; together with the time it marks the start of the
    // list.
    const int count = 4;
    countAndFirst.replace(0, 4, reinterpret_cast<const char*>(&count), 4);
    countAndFirst += std::string(reinterpret_cast<const char*>(&times[0]), 4);
    const size_t at = saved.find(countAndFirst);
    ASSERT_NE(at, std::string::npos);
    std::string hostile = saved;
    // This is 268435456, the number expected in the message. As four-byte times it would need a
    // gigabyte, so the load has to refuse the count and not believe it.
    const int huge = 1 << 28;
    hostile.replace(at, 4, reinterpret_cast<const char*>(&huge), 4);
    const std::string error = load(hostile);
    EXPECT_NE(error.find("phantom objects 'phantoms' have 268435456 throw times"), std::string::npos) << error;

    // Saves of build 1262 hold no aim positions after the throw times: they come back at the origin.
    const size_t olderAt = older.find(countAndFirst);
    ASSERT_NE(olderAt, std::string::npos);
    const int olderBuild = 1262;
    // The save begins with its build number, which decides the layout the load expects.
    older.replace(0, 4, reinterpret_cast<const char*>(&olderBuild), 4);
    // Skips the 4 bytes of the count and the 16 of the four times, then cuts out four positions of
    // three floats, 48 bytes. Any other amount would shift everything that is read after it.
    older.erase(olderAt + 4 + 4 * sizeof(int), 4 * 3 * sizeof(float));
    ASSERT_EQ(load(older), "");
    auto* fromOlder = static_cast<zkPhantomObjects*>(gameLocal.FindEntity("phantoms"));
    ASSERT_NE(fromOlder, nullptr);
    ASSERT_EQ(fromOlder->GetTargetPositions().Num(), 4);
    for (int i = 0; i < 4; i++) {
        // The number of positions still matches the number of throw times, so the schedule can go
        // on; the frame at the end runs with it.
        EXPECT_EQ(fromOlder->GetTargetPositions()[i], vec3Zero) << i;
        EXPECT_EQ(fromOlder->GetThrowTimes()[i], times[static_cast<size_t>(i)]) << i;
    }
    Frame();
}

}  // namespace
