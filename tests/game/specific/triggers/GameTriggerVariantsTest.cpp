// The trigger variants on the trigger-brush map: counting, sending a chosen
// event, pain with its push and its switch, sight, enabling the targets,
// the mine's wider filter and the trigger that fires when shot, each with
// its edge cases and a save in between where it keeps state.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "baselib/math/Angles.h"
#include "game/entity/EntityEventDefs.h"
#include "game/props/Moveable.h"
#include "game/world/Trigger.h"
#include "game/commands/SpawnCommands.h"
#include "game/specific/defences/MountedGun.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/triggers/GameTriggerVariants.h"
#include "game/specific/player/Player.h"
#include "game/specific/vehicles/PilotInterfaces.h"
#include "tests/game/player/PlayerWorldFixture.h"
#include "tests/game/specific/triggers/GameTriggerFixture.h"

namespace {

using triggertest::ScriptEntityName;
using triggertest::ScriptFloatValue;
using triggertest::TriggerBox;

using KeyList = std::vector<std::pair<std::string, std::string>>;

// Each test starts a map whose trigger under test is the entity "gate", drives it with events sent
// by hand, and reads the outcome from script values, health, contents or the list of activations.
// SaveAndLoad and Restart put a new world in place of the old one, so entity pointers taken before
// either call must not be used after it; the tests look the entities up again by name.
class TriggerVariants : public triggertest::GameTriggerWorld, protected playertest::PlayerCVarDefaults {
protected:
    // The trigger is a brush entity of the map itself, so it spawns with the map start and is
    // found afterwards by its name. The keys are moved into the map entry. T must match the spawn
    // class behind classname.
    template <class T>
    T* StartVariant(const char* classname, KeyList keys, const std::string& extraEntities = "") {
        StartTriggerMap({{classname, "gate", TriggerBox(), std::move(keys)}}, extraEntities);
        return Trigger<T>("gate");
    }

    // Spawns a further entity once the map runs. A failed spawn is recorded but does not stop the
    // test, and ent starts as null, so a caller that needs the entity to go on asserts on the
    // result.
    static zkEntity* SpawnDef(const char* classname, const char* name, const zkVec3& origin) {
        zkDict args;
        args.Set("classname", classname);
        args.Set("name", name);
        args.Set("origin", origin.ToString());
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent)) << classname;
        return ent;
    }

    // The game error the map start raises, "" when it starts.
    std::string StartError(const char* classname, KeyList keys) {
        // The trigger is not used here, so the base type serves for whatever classname is given.
        // Errors that are not a zkException pass through to the test framework instead of being
        // returned as text.
        try {
            StartVariant<wqTrigger>(classname, std::move(keys));
            return "";
        } catch (const zkException& error) {
            return error.error;
        }
    }

    // Gives the next case of a loop a fresh world, with script counters at zero and the name
    // "gate" free again. SetUp has to follow TearDown, because the framework runs its own TearDown
    // when the test ends.
    void Restart() {
        TearDown();
        SetUp();
    }
};

// The table holds the activations that act. With count 3 and repeat 0 the third one acts and the
// trigger is removed; with repeat 1 the count starts over, so the third and the sixth act and it
// stays. A count of 0 behaves as 1. A count of -1 or a delay of -1 never acts, and a trigger that
// never acts is not removed either.
TEST_F(TriggerVariants, ACountTriggerActsOnEveryCountthActivationAndGoesWhenSpent) {
    const struct {
        const char* count;
        const char* repeat;
        const char* delay;
        std::vector<int> actsOn;  // activation numbers, from 1
        bool removed;
    } cases[] = {
        {"3", "0", "0", {3}, true},
        {"3", "1", "0", {3, 6}, false},
        {"0", "0", "0", {1}, true},
        {"1", "0", "0", {1}, true},
        {"-1", "0", "0", {}, false},
        {"2", "0", "-1", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("count ") + c.count + " repeat " + c.repeat + " delay " + c.delay);
        auto* counter = StartVariant<wqTrigger_Count>(
            "trigger_count_game", {{"count", c.count}, {"repeat", c.repeat}, {"delay", c.delay}, {"wait", "0"},
                                   {"noTouch", "1"}, {"triggerBehavior", "5"}, {"call", "call_test gate 1"}});
        // The number is kept because the trigger can be deleted inside the loop. From then on its
        // slot in gameLocal.entities tells whether it still exists, without reading through the
        // pointer.
        const int number = counter->entityNumber;
        RecordingTarget* crate = SpawnToucher("crate", "crate", Outside());
        std::vector<int> acted;
        // Seven activations cover two full rounds of three and one beyond, which must not act. The
        // slot is compared before each activation, so a spent trigger gets no further event.
        for (int n = 1; n <= 7 && gameLocal.entities[number] == counter; n++) {
            counter->ProcessEvent(&EV_Activate, crate);
            // Moves the clock on so that work left pending by the activation is done before the
            // script counter and the entity slot are read.
            ServiceAt(gameLocal.time + 1);
            // An activation counts as acting when call_count has passed the number recorded so
            // far. Should one activation call twice, the surplus shows up as an extra number at
            // the next: two calls at 3 would give 3, 4 and fail against the table.
            if (ScriptFloatValue("call_count") > static_cast<float>(acted.size())) {
                acted.push_back(n);
            }
        }
        EXPECT_EQ(acted, c.actsOn);
        EXPECT_EQ(gameLocal.entities[number] == nullptr, c.removed);
        Restart();
    }
}

// The save falls between the second and the third activation. Had the count been lost, the one
// activation after the load would bring it to 1 of 3, and neither the call nor the removal would
// happen.
TEST_F(TriggerVariants, ACountTriggerKeepsItsCountAcrossASave) {
    auto* counter = StartVariant<wqTrigger_Count>(
        "trigger_count_game",
        {{"count", "3"}, {"wait", "0"}, {"noTouch", "1"}, {"triggerBehavior", "5"}, {"call", "call_test gate 1"}});
    RecordingTarget* crate = SpawnToucher("crate", "crate", Outside());
    counter->ProcessEvent(&EV_Activate, crate);
    counter->ProcessEvent(&EV_Activate, crate);
    SaveAndLoad();
    counter = Trigger<wqTrigger_Count>("gate");
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->GetCurrentCount(), 2);
    EXPECT_EQ(counter->GetGoalCount(), 3);
    // The activator is looked up too, since crate still points to the entity from before the load.
    counter->ProcessEvent(&EV_Activate, gameLocal.FindEntity("crate"));
    Frame();
    EXPECT_EQ(ScriptFloatValue("call_count"), 1.0f);
    EXPECT_EQ(gameLocal.FindEntity("gate"), nullptr) << "spent and removed";
}

// The trigger has two targets, and just the beacon handles the event. The list must hold exactly
// one entry, which shows both that the activator is passed along and that a target without a
// handler does no harm.
TEST_F(TriggerVariants, AnEventTriggerSendsItsEventWithTheActivatorToTargetsThatHandleIt) {
    auto* sender = StartVariant<wqTrigger_Event>(
        "trigger_event_game",
        {{"eventDef", "activate"}, {"noTouch", "1"}, {"triggerBehavior", "5"}, {"target", "beacon"},
         {"target1", "plain"}});
    SpawnTarget("beacon");
    SpawnPlain("plain");
    // Both targets are spawned after the map start, so the names in "target" and "target1" have to
    // be resolved again before the trigger can reach them.
    sender->CollectTargets();
    // The definitions are compared by address: the name "activate" must lead to the very event
    // object the game code uses, not to one that merely has the same name.
    EXPECT_EQ(sender->GetEventDef(), &EV_Activate);
    RecordingTarget* toucher = SpawnToucher("toucher", "crate", Outside());
    sender->ProcessEvent(&EV_Activate, toucher);
    EXPECT_EQ(mapLogicActivations, std::vector<std::string>{"beacon by toucher"})
        << "the plain entity does not handle it and is skipped";
}

// Event definitions are known by their address, so the loaded trigger must end up with
// &EV_Activate itself. CollectTargets is not called after the load: the link to the beacon has to
// come back with the save.
TEST_F(TriggerVariants, AnEventTriggerLooksItsEventUpAgainAfterALoadAndSendsIt) {
    StartVariant<wqTrigger_Event>("trigger_event_game",
                                  {{"eventDef", "activate"}, {"noTouch", "1"}, {"triggerBehavior", "5"},
                                   {"wait", "0"}, {"target", "beacon"}});
    SpawnTarget("beacon");
    Trigger("gate")->CollectTargets();
    SaveAndLoad();
    auto* sender = Trigger<wqTrigger_Event>("gate");
    ASSERT_NE(sender, nullptr);
    EXPECT_EQ(sender->GetEventDef(), &EV_Activate);
    // Drops what was recorded before this point, so the entry checked below can come only from the
    // activation after the load.
    mapLogicActivations.clear();
    // The beacon serves as activator and target at once, which saves a second entity and explains
    // the entry "beacon by beacon".
    sender->ProcessEvent(&EV_Activate, gameLocal.FindEntity("beacon"));
    Frame();
    EXPECT_EQ(mapLogicActivations, std::vector<std::string>{"beacon by beacon"});
}

// The messages show three checks in a row. A missing key or an unknown name fails the function
// lookup; call_test is known as a function but not as an event, so it fails the second; remove is
// an event, but its arguments have no place for the activator, so it fails the last. The texts are
// compared whole, including the line break that ends two of them.
TEST_F(TriggerVariants, AnEventTriggerWithoutAUsableEventStopsTheMap) {
    const struct {
        KeyList keys;
        const char* error;
    } cases[] = {
        {{}, "Cannot find function '' in wqTrigger"},
        {{{"eventDef", "nosuch"}}, "Cannot find function 'nosuch' in wqTrigger"},
        {{{"eventDef", "call_test"}}, "Cannot find event call_test on trigger gate\n"},
        {{{"eventDef", "remove"}}, "Event remove on trigger gate does not take the activator\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(StartError("trigger_event_game", c.keys), c.error);
        // The map start was broken off by the exception, so the world is rebuilt before another
        // map is started.
        Restart();
    }
}

// A touch costs 5 health whatever apply_impulse says and whether or not the player moves. The
// direction of the hit is taken from his velocity, so that is set after the teleport, where the
// move can no longer change it.
TEST_F(TriggerVariants, APainTriggerHurtsAPlayerRunningInAndPushesHimBack) {
    const struct {
        const char* applyImpulse;
        zkVec3 velocity;
    } cases[] = {{"1", zkVec3(100, 0, 0)}, {"0", zkVec3(100, 0, 0)}, {"1", zkVec3(0, 0, 0)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("impulse ") + c.applyImpulse + " " + c.velocity.ToString());
        StartVariant<wqTriggerPain>("trigger_pain_game", {{"apply_impulse", c.applyImpulse},
                                                          {"def_damage", "damage_five"}});
        wqPlayer* player = playertest::SpawnedPlayer(0);
        ASSERT_NE(player, nullptr);
        player->Teleport(Inside(), zkAngles(0, 0, 0), nullptr);
        player->GetPhysics()->SetLinearVelocity(c.velocity);
        const float mass = player->GetPhysics()->GetMass();
        ASSERT_GT(mass, 0.0f);
        const int health = player->health;
        traceResult_t trace = {};
        Trigger("gate")->ProcessEvent(&EV_Touch, player, &trace);
        EXPECT_EQ(player->health, health - 5);
        // A player running at (100, 0, 0) must have been hit from (-1, 0, 0), with apply_impulse
        // on or off: the key governs the push, not the direction of the damage.
        zkVec3 pushedBack = -c.velocity;
        pushedBack.Normalize();
        EXPECT_TRUE(player->lastDamageDir.Compare(pushedBack, 1e-5f))
            << player->lastDamageDir.ToString() << ": the player keeps the hit's direction as a unit vector";
        const zkVec3 change = player->GetPhysics()->GetLinearVelocity() - c.velocity;
        // The game's player takes impulses only from force fields and death wraiths: the push leaves it as it runs.
        EXPECT_TRUE(change.Compare(vec3Zero, 1e-2f)) << change.ToString() << " of mass " << mass;
        Restart();
    }
}

// What takes impulses is pushed back along its own path: the impulse is 1.5
// times its mass times its reversed velocity, so its speed turns to half of
// what it was, the other way; a body at rest is not moved.
TEST_F(TriggerVariants, APainTriggerPushesABodyBackAtOneAndAHalfTimesItsMomentum) {
    // With mass 40 and velocity (100, 0, 0) the impulse is -1.5 * 40 * 100 = -6000, which changes
    // the speed by -6000 / 40 = -150 and leaves -50. In the second case (0, -60, 20) changes by
    // (0, 90, -30) to (0, 30, -10). The mass cancels out, so the expected values hold for other
    // masses too.
    const char* const crateDef = R"(entityDef pain_test_crate {
    "spawnclass" "zkMoveable" "clipmodel" "models/test_box8" "nodrop" "1" "gravity" "0" "mass" "40"
})";
    const struct {
        const char* applyImpulse;
        zkVec3 velocity;
        zkVec3 after;
    } cases[] = {
        {"1", zkVec3(100, 0, 0), zkVec3(-50, 0, 0)},
        {"1", zkVec3(0, -60, 20), zkVec3(0, 30, -10)},
        {"1", zkVec3(0, 0, 0), zkVec3(0, 0, 0)},
        {"0", zkVec3(100, 0, 0), zkVec3(100, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("impulse ") + c.applyImpulse + " " + c.velocity.ToString());
        decls.AddDefinitions(crateDef);
        StartVariant<wqTriggerPain>("trigger_pain_game", {{"apply_impulse", c.applyImpulse},
                                                          {"def_damage", "damage_five"},
                                                          {"triggerBehavior", "5"}});
        zkEntity* crate = SpawnDef("pain_test_crate", "crate", Inside());
        // The type is checked because the test needs a body that takes impulses; with another
        // class the velocity might stay the same for reasons that have nothing to do with the
        // trigger.
        ASSERT_TRUE(crate != nullptr && crate->IsType(zkMoveable::Type));
        crate->GetPhysics()->SetLinearVelocity(c.velocity);
        traceResult_t trace = {};
        Trigger("gate")->ProcessEvent(&EV_Touch, crate, &trace);
        // Read right after the touch, with no frame in between, so the difference from the
        // starting velocity is the push alone.
        const zkVec3 velocity = crate->GetPhysics()->GetLinearVelocity();
        EXPECT_TRUE(velocity.Compare(c.after, 0.01f)) << velocity.ToString();
        Restart();
    }
}

// The touching entity is the player, but the 5 points must come off the vehicle he sits in, 30 to
// 25, while his own health stays as it was.
TEST_F(TriggerVariants, APainTriggerHurtsTheVehicleOfAPilotingPlayer) {
    StartVariant<wqTriggerPain>("trigger_pain_game", {{"def_damage", "damage_five"}});
    wqPlayer* player = playertest::SpawnedPlayer(0);
    ASSERT_NE(player, nullptr);
    player->Teleport(Inside(), zkAngles(0, 0, 0), nullptr);
    zkEntity* buggy = SpawnDef("vehicle_buggy", "buggy", Inside());
    // Set by hand so that the hit does not depend on what the vehicle's definition says about
    // damage and health.
    buggy->entityFlags.takedamage = true;
    buggy->health = 30;
    const int playerHealth = player->health;
    // Only the pilot interface takes the seat: the player's own body stays in the volume to touch it.
    player->GetVehicleInterface()->AttachToVehicle(static_cast<wqVehicle*>(buggy), player);
    ASSERT_TRUE(player->InVehicle());
    traceResult_t trace = {};
    Trigger("gate")->ProcessEvent(&EV_Touch, player, &trace);
    EXPECT_EQ(buggy->health, 25);
    EXPECT_EQ(player->health, playerHealth);
}

// Activation works as a switch here. The first turns the enabled trigger off and hurts nobody; the
// second turns it on and also hurts the activator, who is inside: 20 to 15. The damage box event
// then takes him from 15 to 10. Its argument names the attacker, not the victim, which is why the
// entity outside is passed and yet keeps its 20.
TEST_F(TriggerVariants, APainTriggersActivateSwitchesItAndDamageBoxHurtsWhoIsInside) {
    auto* pain = StartVariant<wqTriggerPain>("trigger_pain_game",
                                             {{"def_damage", "damage_five"}, {"triggerBehavior", "2"}, {"wait", "0"}});
    zkEntity* inside = SpawnDef("monster_grunt", "inside", Inside());
    zkEntity* outside = SpawnDef("monster_grunt", "outside", Outside());
    inside->health = 20;
    outside->health = 20;
    EXPECT_TRUE(pain->IsEnabled());
    pain->ProcessEvent(&EV_Activate, inside);
    EXPECT_FALSE(pain->IsEnabled()) << "switched off";
    EXPECT_EQ(inside->health, 20);
    pain->ProcessEvent(&EV_Activate, inside);
    EXPECT_TRUE(pain->IsEnabled()) << "switched on, and activated by the entity inside";
    EXPECT_EQ(inside->health, 15);
    pain->ProcessEvent(&EV_WqDamageBox, outside);
    EXPECT_EQ(inside->health, 10);
    EXPECT_EQ(outside->health, 20);
    EXPECT_EQ(inside->lastDamageAttacker, outside);
}

// The fixture's areas see only themselves: the player stands in area 0.
TEST_F(TriggerVariants, ASightTriggerFiresOnceWhenThePlayerSeesItThenWaitsToBeEnabled) {
    const struct {
        const char* name;
        int area;
        int calls;
    } cases[] = {{"seen", 0, 1}, {"in an area the player cannot see", 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* sight = StartVariant<wqTriggerSight>("trigger_sight_game",
                                                   {{"noTouch", "1"}, {"wait", "0"}, {"call", "call_test gate 1"}});
        wqPlayer* player = playertest::SpawnedPlayer(0);
        ASSERT_NE(player, nullptr);
        player->Teleport(zkVec3(-300, 0, 1), zkAngles(0, 0, 0), nullptr);
        // Noted before any switching, to be compared at the end. The damage trigger, by contrast,
        // drops its contents to 0 when disabled.
        const int contents = sight->GetPhysics()->GetContents();
        // Plays one frame of sight. The area lists are written anew each time so that neither the
        // player's real position nor the trigger's decides the outcome. Think has to run between
        // SetupPlayerPVS and FreePlayerPVS, while the player's visible areas exist.
        const auto sightFrame = [&]() {
            player->numPVSAreas = 1;
            player->pvsAreas[0] = 0;
            sight->numPVSAreas = 1;
            sight->pvsAreas[0] = c.area;
            gameLocal.SetupPlayerPVS();
            sight->Think();
            gameLocal.FreePlayerPVS();
            ServiceAt(gameLocal.time + USERCMD_MSEC);
        };
        // With "wait" 0 nothing but the switch-off keeps the trigger from firing in all three
        // frames. Think is called directly, so the second and third frames also show that a
        // disabled trigger ignores a player who sees it.
        for (int i = 0; i < 3; i++) {
            sightFrame();
        }
        EXPECT_EQ(ScriptFloatValue("call_count"), static_cast<float>(c.calls));
        EXPECT_EQ(sight->IsEnabled(), c.calls == 0);
        EXPECT_EQ((sight->thinkFlags & THINK_GENERAL) != 0, c.calls == 0) << "a disabled sight trigger stops thinking";
        if (c.calls > 0) {
            sight->ProcessEvent(&EV_Enable);
            sightFrame();
            EXPECT_EQ(ScriptFloatValue("call_count"), 2.0f) << "enabled again, seen again";
        }
        EXPECT_EQ(sight->GetPhysics()->GetContents(), contents) << "its switches leave the contents alone";
        Restart();
    }
}

// Seeing or shooting a trigger sets it off from afar: with the default delay of 0 its action must not
// wait for the player to stand inside it, which he never does, "noTouch" or not.
TEST_F(TriggerVariants, SightAndDamageTriggersActWithoutNoTouchFromAfar) {
    auto* sight = StartVariant<wqTriggerSight>("trigger_sight_game", {{"wait", "0"}, {"call", "call_test gate 1"}});
    wqPlayer* player = playertest::SpawnedPlayer(0);
    ASSERT_NE(player, nullptr);
    player->Teleport(zkVec3(-300, 0, 1), zkAngles(0, 0, 0), nullptr);
    player->numPVSAreas = 1;
    player->pvsAreas[0] = 0;
    sight->numPVSAreas = 1;
    sight->pvsAreas[0] = 0;
    gameLocal.SetupPlayerPVS();
    sight->Think();
    gameLocal.FreePlayerPVS();
    ServiceAt(gameLocal.time + USERCMD_MSEC);
    EXPECT_EQ(ScriptFloatValue("call_count"), 1.0f) << "seen";
    EXPECT_FALSE(sight->IsEnabled());
    // The second half needs a map of its own with call_count back at 0. The sight trigger and the
    // first player pointer end here.
    Restart();

    auto* target = StartVariant<wqDamageTrigger>("trigger_damage_game",
                                                 {{"health", "10"}, {"wait", "0"}, {"call", "call_test gate 1"}});
    wqPlayer* shooter = playertest::SpawnedPlayer(0);
    ASSERT_NE(shooter, nullptr);
    shooter->Teleport(zkVec3(-300, 0, 1), zkAngles(0, 0, 0), nullptr);
    target->Damage(shooter, shooter, vec3Zero, "damage_five", 1.0f, -1);
    // The first hit takes the health from 10 to 5, the second to 0, and it is this one that sets
    // the trigger off.
    target->Damage(shooter, shooter, vec3Zero, "damage_five", 1.0f, -1);
    ServiceAt(gameLocal.time + USERCMD_MSEC);
    EXPECT_EQ(ScriptFloatValue("call_count"), 1.0f) << "shot down";
}

// The door is part of the same map, so the enabler finds its target without a further
// CollectTargets. The door's box lies 300 units off along y, where the toucher never comes: it is
// switched by the enabler, not by touch.
TEST_F(TriggerVariants, AnEnablerSwitchesItsTargetsOnWhenItActsAndOffWhenNobodyTouches) {
    const zkBounds farBox(zkVec3(-100, 300, 0), zkVec3(-50, 350, 50));
    StartTriggerMap({{"trigger_enabler_game", "gate", TriggerBox(),
                      {{"triggerBehavior", "5"}, {"target", "door"}}},
                     {"trigger_game", "door", farBox, {{"enabled", "0"}}}});
    wqTrigger* door = Trigger("door");
    EXPECT_FALSE(door->IsEnabled());
    RecordingTarget* toucher = SpawnToucher("toucher", "crate", Inside());
    toucher->TouchTriggers();
    ServiceAt(gameLocal.time + 1);
    EXPECT_TRUE(door->IsEnabled());
    toucher->SetOrigin(Outside());
    // Nothing tells the enabler that the toucher has left; it has to notice by itself that touches
    // no longer come. It is given 250 ms for that, and one more for anything posted in that step.
    ServiceAt(gameLocal.time + 250);
    ServiceAt(gameLocal.time + 1);
    EXPECT_FALSE(door->IsEnabled());
}

// The monster passes only when alive and in single player, so each of the other two cases breaks
// one of these conditions. The map is not restarted between cases: the filter reads isMultiplayer
// and the health at the time of the call.
TEST_F(TriggerVariants, AMineTriggerAlsoTakesAMountedGunAndALivingMonsterInSinglePlayerOnly) {
    const struct {
        bool multiplayer;
        int health;
        bool passes;
    } cases[] = {{false, 10, true}, {false, 0, false}, {true, 10, false}};
    decls.AddDefinitions(R"(entityDef mine_test_shot { "spawnclass" "wqProjectile" }
entityDef mine_test_turret { "spawnclass" "wqMountedGun" "def_projectile" "mine_test_shot" })");
    auto* mine = StartVariant<wqMineTrigger>("trigger_mine_game", {});
    zkEntity* grunt = SpawnDef("monster_grunt", "grunt", Inside());
    RecordingTarget* crate = SpawnToucher("crate", "crate", Inside());
    zkEntity* turret = SpawnDef("mine_test_turret", "turret", Inside());
    ASSERT_TRUE(turret != nullptr && turret->IsType(wqMountedGun::Type));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.multiplayer) + " " + std::to_string(c.health));
        gameLocal.isMultiplayer = c.multiplayer;
        grunt->health = c.health;
        EXPECT_EQ(mine->IsValidActivator(grunt), c.passes);
        EXPECT_FALSE(mine->IsValidActivator(crate)) << "not a monster";
        EXPECT_TRUE(mine->IsValidActivator(turret)) << "a mounted gun, in either kind of game";
    }
    // Back to single player before another trigger is spawned, because the last case left the flag
    // set.
    gameLocal.isMultiplayer = false;
    mine->spawnArgs.Set("trigger_class1", "crate");
    // A class listed in the trigger's keys still counts beside the wider filter: this one takes
    // the same crate that the mine without a list refused in every case above.
    auto* listed = SpawnClass<wqMineTrigger>({{"triggerBehavior", "4"}, {"trigger_class1", "crate"}});
    EXPECT_TRUE(listed->IsValidActivator(crate));
}

// Health starts at 10 and a hit takes 5. The player's first hit leaves 5, the grunt's would kill
// but is undone, and the player's second kills and activates. The function in damageCallRef runs
// on each of the hits, the one after disabling included, so ref_count ends at 4 while call_count
// stays at 1.
TEST_F(TriggerVariants, ADamageTriggerFiresWhenAnAllowedAttackerShootsItDown) {
    auto* target = StartVariant<wqDamageTrigger>(
        "trigger_damage_game", {{"health", "10"}, {"noTouch", "1"}, {"wait", "0"}, {"call", "call_test gate 1"},
                                {"damageCallRef", "ref_test"}});
    wqPlayer* player = playertest::SpawnedPlayer(0);
    ASSERT_NE(player, nullptr);
    zkEntity* grunt = SpawnDef("monster_grunt", "grunt", Outside());
    // The contents must be exactly these two flags: the trigger can be hit by shots, and no other
    // contents are left on it.
    EXPECT_EQ(target->GetPhysics()->GetContents(), CONTENTS_SHOOTABLE | CONTENTS_SHOOTABLEBYARROW);
    EXPECT_TRUE(target->entityFlags.takedamage);

    target->Damage(player, player, vec3Zero, "damage_five", 1.0f, -1);
    EXPECT_EQ(target->health, 5);
    EXPECT_EQ(ScriptFloatValue("call_count"), 0.0f);
    EXPECT_EQ(ScriptEntityName("ref_owner"), "gate");
    EXPECT_EQ(ScriptEntityName("ref_other"), player->GetName());
    EXPECT_STREQ(target->spawnArgs.GetString("last_damage"), "damage_five");

    target->Damage(grunt, grunt, vec3Zero, "damage_five", 1.0f, -1);
    EXPECT_EQ(target->health, 5) << "a monster's killing hit is given back";
    EXPECT_EQ(ScriptFloatValue("call_count"), 0.0f);

    target->Damage(player, player, vec3Zero, "damage_five", 1.0f, -1);
    // Read without running a frame, so the action has to take place inside the Damage call itself.
    EXPECT_EQ(ScriptFloatValue("call_count"), 1.0f) << "the player's killing hit activates it";
    EXPECT_LE(target->health, 0);
    EXPECT_EQ(ScriptFloatValue("ref_count"), 3.0f);

    target->ProcessEvent(&EV_Disable);
    EXPECT_EQ(target->GetPhysics()->GetContents(), 0);
    EXPECT_FALSE(target->entityFlags.takedamage);
    target->Damage(player, player, vec3Zero, "damage_five", 1.0f, -1);
    EXPECT_EQ(ScriptFloatValue("ref_count"), 4.0f) << "the call comes before the entity core refuses the damage";
    EXPECT_EQ(ScriptFloatValue("call_count"), 1.0f);
}

// With 100 health two hits of 5 come nowhere near killing the trigger, so the beacon is activated
// by the hits themselves. Both land at the same game time, and the second must not be held back.
TEST_F(TriggerVariants, ADamageTriggerActivatesItsTargetsOnEveryHitWhenAsked) {
    auto* target = StartVariant<wqDamageTrigger>(
        "trigger_damage_game", {{"health", "100"}, {"activate_targets", "1"}, {"target", "beacon"}});
    SpawnTarget("beacon");
    target->CollectTargets();
    wqPlayer* player = playertest::SpawnedPlayer(0);
    ASSERT_NE(player, nullptr);
    // Gives the player a fixed name, since the recorded entries contain the activator's name.
    player->SetName("shooter");
    target->Damage(player, player, vec3Zero, "damage_five", 1.0f, -1);
    target->Damage(player, player, vec3Zero, "damage_five", 1.0f, -1);
    EXPECT_EQ(mapLogicActivations, (std::vector<std::string>{"beacon by shooter", "beacon by shooter"}));
}

// The function reference must be usable after the load, not just carry the right name, so a hit is
// made to call it. A monster's hit that does not kill stays in force, 10 to 5; the killing one in
// the test above was given back.
TEST_F(TriggerVariants, ADamageTriggerKeepsItsCallAcrossASave) {
    StartVariant<wqDamageTrigger>("trigger_damage_game", {{"health", "10"}, {"damageCallRef", "ref_test"}});
    SaveAndLoad();
    auto* target = Trigger<wqDamageTrigger>("gate");
    ASSERT_NE(target, nullptr);
    EXPECT_STREQ(target->GetDamageCallRef().GetFunctionName(), "ref_test");
    zkEntity* grunt = SpawnDef("monster_grunt", "grunt", Outside());
    target->Damage(grunt, grunt, vec3Zero, "damage_five", 1.0f, -1);
    Frame();
    EXPECT_EQ(ScriptEntityName("ref_other"), "grunt");
    EXPECT_EQ(target->health, 5);
}

}  // namespace
