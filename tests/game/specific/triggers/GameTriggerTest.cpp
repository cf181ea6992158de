// The game's trigger volume on a map of trigger brushes: a timeline of
// touches, keys and script events on a millisecond clock, the random delay,
// intervals that come out at zero, who may set it off, its contents, the
// script calls it makes and a save in the middle of an activation.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/math/Angles.h"
#include "game/entity/EntityEventDefs.h"
#include "game/world/Trigger.h"
#include "game/commands/SpawnCommands.h"
#include "game/specific/player/Player.h"
#include "game/specific/vehicles/Vehicle.h"
#include "tests/game/player/PlayerWorldFixture.h"
#include "tests/game/specific/triggers/GameTriggerFixture.h"

// Registers the test vehicle with the class system so that the entityDef vehicle_buggy can spawn
// it by name, then puts a single trigger named gate through its rules. A test writes the gate's
// keys into a map, starts it, sends a toucher or the player at the volume and services the event
// queue. Results are read back from counters and names kept by the map script, or from the gate
// itself. Tests that need a fresh map for each case call TearDown and SetUp at the end of the
// case, so pointers from one case must not be used in the next.
ZK_CLASS_DECLARATION(wqVehicle, TriggerTestVehicle)
ZK_END_CLASS

namespace {

using triggertest::mapTrigger_t;
using triggertest::ScriptEntityName;
using triggertest::ScriptFloatValue;
using triggertest::TriggerBox;
using triggertest::WarningsSince;

// The signed draw of the game's generator, stepping the seed as the game does.
float SignedDraw(unsigned int& seed) {
    // The seed is unsigned, so the product wraps instead of overflowing. It is taken by reference,
    // so a second call gives the next draw. The result runs from -1 up to just below 1: seed 0
    // steps to 1 and gives 2 * (1/32768 - 0.5), about -0.99994.
    seed = seed * 69069u + 1u;
    return 2.0f * (static_cast<float>(seed & 0x7FFF) / 32768.0f - 0.5f);
}

// Half open, so that the end is the first ms outside: {0, 1000} keeps the toucher in for ticks 0
// to 999, and an untouch poll at 1000 already finds it gone.
struct interval_t {
    int from;  // ms after the start, inclusive
    int to;    // exclusive
};

// Times are relative to the start of the run, like those of interval_t. Events with the same time
// are sent in list order, after that ms's touch.
struct scriptedEvent_t {
    int at;
    const char* event;  // "activate" (by the toucher), "enable", "disable" or "deactivate"
};

class GameTriggers : public triggertest::GameTriggerWorld {
protected:
    // The trigger "gate" on the test box with the keys; the calls record into the script.
    wqTrigger* StartGate(std::vector<std::pair<std::string, std::string>> keys,
                         const char* classname = "trigger_game") {
        // The keys become part of the map text, so the gate reads them in its normal spawn. The
        // queue has been serviced once by the time the gate is looked up, so the spawn step's
        // posted events are already behind it.
        StartTriggerMap({{classname, "gate", TriggerBox(), std::move(keys)}});
        return Trigger("gate");
    }

    // Runs the clock from now for `length` ms, one ms at a time: the toucher
    // stands inside during the intervals and touches what it overlaps, the
    // scripted events arrive, then the queue is serviced. Returns "<ms> call"
    // and "<ms> uncall" for each call the script counted, in order.
    std::vector<std::string> RunTimeline(zkEntity* trigger, RecordingTarget* toucher,
                                         const std::vector<interval_t>& inside,
                                         const std::vector<scriptedEvent_t>& events, int length) {
        // Tick 0 is one ms after the present time, so the run never repeats a time the game has
        // already serviced. The log's numbers count from here, not from the game's zero.
        const int start = gameLocal.time + 1;
        std::vector<std::string> log;
        // Counters are compared with their values at the start, so calls made before the run stay
        // out of the log.
        float calls = ScriptFloatValue("call_count");
        float uncalls = ScriptFloatValue("uncall_count");
        for (int t = 0; t < length; t++) {
            gameLocal.previousTime = gameLocal.time;
            gameLocal.time = start + t;
            bool in = false;
            for (const interval_t& span : inside) {
                in = in || (t >= span.from && t < span.to);
            }
            // The position is set on every tick, with or without a change. An empty interval list
            // therefore keeps the toucher outside for the whole run.
            toucher->SetOrigin(in ? Inside() : Outside());
            // The order touch, scripted event, queue matters. A deactivate at 100 comes after the
            // touch of 100, so the next touch to meet the untriggered gate is that of 101. What
            // falls due in this ms runs last and sees the toucher's new position.
            toucher->TouchTriggers();
            for (const scriptedEvent_t& scripted : events) {
                if (scripted.at == t) {
                    SendScripted(trigger, scripted.event, toucher);
                }
            }
            zkEvent::ServiceEvents();
            // Steps by one for each call, so two calls in one ms give two lines. Within a ms the
            // calls are listed before the uncalls, whichever ran first, so the log gives no order
            // between the two kinds at the same time.
            for (; calls < ScriptFloatValue("call_count"); calls += 1.0f) {
                log.push_back(std::to_string(t) + " call");
            }
            for (; uncalls < ScriptFloatValue("uncall_count"); uncalls += 1.0f) {
                log.push_back(std::to_string(t) + " uncall");
            }
        }
        return log;
    }

    // The event's handler runs at once, inside this call; what it posts waits for the queue, which
    // RunTimeline services in the same ms. A word other than the first three is sent as a
    // deactivate.
    static void SendScripted(zkEntity* trigger, const std::string& event, zkEntity* toucher) {
        if (event == "activate") {
            // The toucher is named as activator even while it stands outside, which is what
            // separates the noTouch case (it acts) from the one without noTouch (it deactivates).
            trigger->ProcessEvent(&EV_Activate, toucher);
        } else if (event == "enable") {
            trigger->ProcessEvent(&EV_Enable);
        } else if (event == "disable") {
            trigger->ProcessEvent(&EV_Disable);
        } else {
            trigger->ProcessEvent(&EV_Deactivate);
        }
    }
};

TEST_F(GameTriggers, ATimelineOfTouchesAndScriptEventsFollowsTheTimingKeys) {
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> keys;
        std::vector<interval_t> inside;
        std::vector<scriptedEvent_t> events;
        // Untouch polls come every 200 ms after the trigger is set off. With a wait of 2 the entry
        // at 0 acts and the poll at 400 untriggers; the entry at 600 is early, so it triggers
        // without a call and is polled until 2600, the first poll after leaving at 2500. The entry
        // at 2800 is past the wait and calls again. In the delay case the untrigger at 200 does
        // not cancel the action due at 1000.
        std::vector<std::string> expected;
    } cases[] = {
        {"defaults: act on entry, untrigger at the first poll after leaving, act again after the wait",
         {},
         {{0, 1000}, {1200, 1300}},
         {},
         {"0 call", "1000 uncall", "1200 call", "1400 uncall"}},
        {"a long wait: an early entry only triggers, its untrigger phase still runs",
         {{"wait", "2"}},
         {{0, 300}, {600, 2500}, {2800, 2900}},
         {},
         {"0 call", "400 uncall", "2600 uncall", "2800 call"}},
        {"a delay acts after it even when the activator has left",
         {{"delay", "1"}},
         {{0, 200}},
         {},
         {"200 uncall", "1000 call"}},
        {"refire repeats while inside; leaving ends it at the next poll",
         {{"refire", "0.5"}},
         {{0, 1600}},
         {},
         {"0 call", "500 call", "1000 call", "1500 call", "1600 uncall"}},
        {"a negative wait acts once and disables; enable arms it again",
         {{"wait", "-1"}},
         {{0, 300}, {500, 700}, {1000, 1100}},
         {{800, "enable"}},
         {"0 call", "400 uncall", "1000 call", "1200 uncall"}},
        {"noTouch ignores touches; a scripted activate acts from outside",
         {{"noTouch", "1"}},
         {{0, 200}},
         {{300, "activate"}},
         {"300 call"}},
        {"an activate without noTouch and delay 0 needs the activator inside, else it deactivates",
         {},
         {},
         {{300, "activate"}},
         {"300 uncall"}},
        {"a script deactivate untriggers at once; the touch right after is early and only triggers",
         {},
         {{0, 2000}},
         {{100, "deactivate"}},
         {"0 call", "100 uncall", "2000 uncall"}},
        {"always_trigger activates on every touch; the wait still holds the action back",
         {{"always_trigger", "1"}, {"wait", "0.1"}},
         {{0, 250}},
         {},
         {"0 call", "100 call", "200 call", "400 uncall"}},
        {"a disabled trigger ignores a scripted activate until it is enabled",
         {{"enabled", "0"}, {"noTouch", "1"}},
         {},
         {{300, "activate"}, {400, "enable"}, {500, "activate"}},
         {"500 call"}},
        {"a disabled trigger is not touched",
         {{"enabled", "0"}},
         {{0, 500}},
         {{600, "enable"}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::string, std::string>> keys = c.keys;
        // Behaviour 5 has no class list, so the crate passes the filter and the timing keys alone
        // decide the outcome.
        keys.push_back({"triggerBehavior", "5"});
        keys.push_back({"call", "call_test toucher 1"});
        keys.push_back({"uncall", "uncall_test"});
        wqTrigger* gate = StartGate(keys);
        RecordingTarget* toucher = SpawnToucher("toucher", "crate", triggertest::GameTriggerWorld::Outside());
        EXPECT_EQ(RunTimeline(gate, toucher, c.inside, c.events, 3000), c.expected);
        // The test framework calls these once per test, not once per case. Ending on SetUp leaves
        // a live fixture for the framework's own final TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F(GameTriggers, TheActionDelayTakesItsSpreadFromRandomeDelayAndAtLeastNothing) {
    const struct {
        const char* delay;
        const char* spread;
    } cases[] = {{"1", "0.5"}, {"0.2", "5"}, {"1", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.delay) + " " + c.spread);
        // randomDelay is set far away from the spreads in the table, so a delay drawn from it
        // instead of randomeDelay would miss the expected time.
        wqTrigger* gate = StartGate({{"triggerBehavior", "5"},
                                     {"delay", c.delay},
                                     {"randomeDelay", c.spread},
                                     {"randomDelay", "9"},
                                     {"call", "call_test toucher 1"}});
        RecordingTarget* toucher = SpawnToucher("toucher", "crate", Inside());
        // Seeded after the spawning, so that the delay's draw is the first one from this seed. The
        // copy below is stepped in its place and leaves the game's generator alone.
        gameLocal.random = 4321;
        unsigned int seed = gameLocal.random;
        // From 4321 the draw is about 0.7684. A delay of 1 with spread 0.5 gives 1.3842 s, cut to
        // 1384 ms; 0.2 with spread 5 gives 4042 ms; spread 0 leaves 1000 ms.
        int expected = static_cast<int>((SignedDraw(seed) * std::stof(c.spread) + std::stof(c.delay)) * 1000.0f);
        // A spread wider than the delay can take the sum below zero: 0.2 with spread 5 does so for
        // draws under -0.04. The action then runs in the touch's own ms.
        expected = expected < 0 ? 0 : expected;
        const int touchTime = gameLocal.time;
        toucher->TouchTriggers();
        // One ms past the action: with a delay of 1384 the action is due at touchTime + 1384 and
        // this reads touchTime + 1385.
        EXPECT_EQ(gate->GetNextTriggerTime(), touchTime + expected + 1);
        // With no delay the ms before the action would lie before the touch itself, so the check
        // for an early call is left out.
        if (expected > 0) {
            ServiceAt(touchTime + expected - 1);
            EXPECT_EQ(ScriptFloatValue("call_count"), 0.0f);
        }
        ServiceAt(touchTime + expected);
        EXPECT_EQ(ScriptFloatValue("call_count"), 1.0f);
        TearDown();
        SetUp();
    }
}

TEST_F(GameTriggers, IntervalsThatComeOutAtZeroWaitOneFrameInsteadOfOverflowingTheQueue) {
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> keys;
        // A frame is 16 ms here. A refire of 0.0001 s is 0.1 ms, which cuts to 0 and becomes 16,
        // hence calls at 0, 16 and so on to 96; at 112 the toucher, out since 100, is found gone.
        // An empty list marks a case whose times hang on the random draws.
        std::vector<std::string> expected;
    } cases[] = {
        {"a zero untouch poll", {{"uncalldelay", "0"}}, {"0 call", "112 uncall"}},
        {"a refire below a millisecond", {{"refire", "0.0001"}, {"wait", "0"}},
         // The untouch poll keeps its own clock: it untriggers once more at 200.
         {"0 call", "16 call", "32 call", "48 call", "64 call", "80 call", "96 call", "112 uncall", "200 uncall"}},
        {"a refire the spread takes below zero", {{"refire", "0.1"}, {"random", "5"}, {"wait", "0"}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::string, std::string>> keys = c.keys;
        keys.push_back({"triggerBehavior", "5"});
        keys.push_back({"call", "call_test toucher 1"});
        keys.push_back({"uncall", "uncall_test"});
        wqTrigger* gate = StartGate(keys);
        RecordingTarget* toucher = SpawnToucher("toucher", "crate", Outside());
        gameLocal.random = 77;
        std::vector<std::string> log;
        // An event that reposts itself with no delay is due again in the same pass over the queue,
        // which would then fill up and raise an error instead of ending.
        EXPECT_NO_THROW(log = RunTimeline(gate, toucher, {{0, 100}}, {}, 400));
        if (!c.expected.empty()) {
            EXPECT_EQ(log, c.expected);
        } else {
            // Must stop the test here, since front and back are undefined on an empty vector. The
            // two checks that follow hold for any draw: the entry at 0 calls, and the last thing
            // logged is an untrigger.
            ASSERT_FALSE(log.empty());
            EXPECT_EQ(log.front(), "0 call");
            EXPECT_EQ(log.back().substr(log.back().find(' ')), " uncall");
        }
        TearDown();
        SetUp();
    }
}

TEST_F(GameTriggers, TheBehaviourBuildsItsClassList) {
    // Keys count by the prefix trigger_class, with case respected: trigger_classic adds item,
    // while Trigger_class4 adds nothing. A class named twice is kept once, at its first place. A
    // behaviour that is not a number gives the same list as no key at all.
    const struct {
        std::vector<std::pair<std::string, std::string>> keys;
        std::vector<std::string> classes;
    } cases[] = {
        {{}, {"player"}},
        {{{"triggerBehavior", "1"}}, {"player", "character"}},
        {{{"triggerBehavior", "2"}}, {"monster"}},
        {{{"triggerBehavior", "3"}}, {"player", "monster", "character"}},
        {{{"triggerBehavior", "4"}, {"trigger_class1", "monster_"}, {"trigger_class2", "player"},
          {"trigger_class3", "monster_"}, {"Trigger_class4", "ignored"}, {"trigger_classic", "item"}},
         {"monster_", "player", "item"}},
        {{{"triggerBehavior", "4"}}, {}},
        {{{"triggerBehavior", "5"}}, {}},
        {{{"triggerBehavior", "9"}}, {}},
        {{{"triggerBehavior", "many"}}, {"player"}},
    };
    for (const auto& c : cases) {
        StartGate(c.keys);
        EXPECT_EQ(triggertest::ClassNames(Trigger("gate")->GetTriggerClasses()), c.classes)
            << (c.keys.empty() ? "defaults" : c.keys[0].second);
        TearDown();
        SetUp();
    }
}

TEST_F(GameTriggers, TheClassFilterMatchesPrefixesWithoutCaseAndRefusesTheDead) {
    const struct {
        const char* behaviour;
        const char* classname;
        int health;
        // Behaviour 2 holds the prefix "monster", which "monstrous" does not start with.
        // Behaviours 5 and 9 pass an actor with health 0, so the refusal of the dead does not
        // reach them; 4 without class keys has an empty list and lets a living actor of any class
        // through.
        bool passes;
    } cases[] = {
        {"2", "monster", 10, true},         {"2", "MONSTER_grunt", 10, true},  {"2", "monstrous", 10, false},
        {"2", "monster_grunt", 0, false},   {"0", "monster_grunt", 10, false}, {"4", "anything", 10, true},
        {"5", "monster_grunt", 0, true},    {"9", "crate", 0, true},
    };
    StartGate({});
    zkDict args;
    args.Set("classname", "monster_grunt");
    args.Set("name", "actor");
    zkEntity* actor = nullptr;
    ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &actor));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.behaviour) + " " + c.classname + " " + std::to_string(c.health));
        // The filter reads the classname argument and the health when asked, so one actor can be
        // relabelled for each row without a new map.
        actor->spawnArgs.Set("classname", c.classname);
        actor->health = c.health;
        // The behaviour is read at spawn, so each row needs a trigger of its own; mins and maxs
        // give it a volume without a map brush.
        auto* gate = SpawnClass<wqTrigger>({{"triggerBehavior", c.behaviour}, {"mins", "0 0 0"}, {"maxs", "8 8 8"}});
        EXPECT_EQ(gate->IsValidActivator(actor), c.passes);
        EXPECT_FALSE(gate->IsValidActivator(nullptr));
    }
}

// The cvar defaults are a base class, so they are built before SetUp and outlast TearDown, also
// across the restarts between cases.
class GameTriggersWithPlayer : public GameTriggers, protected playertest::PlayerCVarDefaults {
protected:
    wqPlayer* StartWithPlayer(std::vector<std::pair<std::string, std::string>> keys) {
        StartGate(std::move(keys));
        return playertest::SpawnedPlayer(0);
    }
};

TEST_F(GameTriggersWithPlayer, APlayerSetsItOffUnlessInNoclipOrDrivingWhereVehiclesAreRefused) {
    const struct {
        const char* name;
        bool noclip;
        bool piloting;
        const char* noVehicles;
        bool passes;
    } cases[] = {
        {"walking", false, false, "0", true},
        {"in noclip", true, false, "0", false},
        {"piloting", false, true, "0", true},
        {"piloting where vehicles are refused", false, true, "1", false},
        {"walking where vehicles are refused", false, false, "1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wqPlayer* player = StartWithPlayer({{"noVehicles", c.noVehicles}});
        ASSERT_NE(player, nullptr);
        // The buggy is spawned in every row, so that rows differ in the player's state and not in
        // the map. It stands well away from the gate, whose box starts at x 100.
        zkEntity* buggy = nullptr;
        zkDict args;
        args.Set("classname", "vehicle_buggy");
        args.Set("origin", "-300 200 1");
        ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &buggy));
        player->noclip = c.noclip;
        if (c.piloting) {
            player->EnterVehicle(buggy);
        }
        // Asks the filter directly, so it does not matter that the player is still outside the
        // volume.
        EXPECT_EQ(Trigger("gate")->IsValidActivator(player), c.passes);
        TearDown();
        SetUp();
    }
}

TEST_F(GameTriggersWithPlayer, AScriptedActivateSkipsTheFilterButNotTheRequirement) {
    // Behaviour 2 lists monsters alone and noTouch shuts out touches, so a call can come from
    // nothing but the scripted activates below.
    wqPlayer* player = StartWithPlayer({{"requires", "key_card"},
                                        {"removeItem", "1"},
                                        {"noTouch", "1"},
                                        {"wait", "0"},
                                        {"triggerBehavior", "2"},
                                        {"call", "call_test gate 1"}});
    ASSERT_NE(player, nullptr);
    wqTrigger* gate = Trigger("gate");
    gate->ProcessEvent(&EV_Activate, player);
    EXPECT_EQ(ScriptFloatValue("call_count"), 0.0f) << "no key card";
    EXPECT_TRUE(gate->IsTriggered()) << "an activation began all the same";
    zkDict card;
    card.Set("inv_name", "key_card");
    // The list holds pointers, so the item is a heap copy and not the local dictionary. The
    // requirement finds it by its inv_name.
    player->inventory.items.Append(new zkDict(card));
    // With a wait of 0, one ms is enough for the next activation to act.
    ServiceAt(gameLocal.time + 1);
    gate->ProcessEvent(&EV_Activate, player);
    EXPECT_EQ(ScriptFloatValue("call_count"), 1.0f) << "a player of a monster-only trigger, with the card";
    EXPECT_EQ(player->inventory.FindInventoryItem("key_card"), nullptr) << "taken";
    RecordingTarget* crate = SpawnToucher("crate", "crate", Outside());
    ServiceAt(gameLocal.time + 1);
    // The card was taken by the call before, so this third activate cannot owe its success to it.
    gate->ProcessEvent(&EV_Activate, crate);
    EXPECT_EQ(ScriptFloatValue("call_count"), 2.0f) << "what is not a player needs nothing";
}

TEST_F(GameTriggersWithPlayer, APlayerWalkingInIsTouchedThroughTheEntityCore) {
    wqPlayer* player = StartWithPlayer({{"call", "call_test player1 2"}});
    ASSERT_NE(player, nullptr);
    // The gate's call was given this name before any entity had it. The word is looked up when the
    // call is made, so the rename has to come before the player enters.
    player->SetName("player1");
    for (int i = 0; i < 3; i++) {
        Frame();
    }
    EXPECT_EQ(ScriptFloatValue("call_count"), 0.0f) << "the start is outside";
    player->Teleport(Inside(), zkAngles(0, 0, 0), nullptr);
    for (int i = 0; i < 3; i++) {
        Frame();
    }
    EXPECT_EQ(ScriptFloatValue("call_count"), 1.0f);
    EXPECT_EQ(ScriptEntityName("last_entity"), "player1");
    EXPECT_TRUE(Trigger("gate")->IsTriggered());
    player->Teleport(Outside(), zkAngles(0, 0, 0), nullptr);
    // Twenty frames of 16 ms are 320 ms, more than the 200 ms between two untouch polls.
    for (int i = 0; i < 20; i++) {
        Frame();
    }
    EXPECT_FALSE(Trigger("gate")->IsTriggered()) << "the untouch poll found nobody";
}

TEST_F(GameTriggers, ItHasTriggerContentsExactlyWhileEnabled) {
    wqTrigger* gate = StartGate({});
    // Each event is sent twice to show that repeating it changes nothing.
    const struct {
        const zkEventDef* event;
        bool enabled;
    } steps[] = {{&EV_Disable, false}, {&EV_Disable, false}, {&EV_Enable, true}, {&EV_Enable, true}};
    EXPECT_EQ(gate->GetPhysics()->GetContents(), CONTENTS_TRIGGER);
    EXPECT_TRUE(gate->IsEnabled());
    for (const auto& step : steps) {
        gate->ProcessEvent(step.event);
        EXPECT_EQ(gate->IsEnabled(), step.enabled);
        EXPECT_EQ(gate->GetPhysics()->GetContents(), step.enabled ? CONTENTS_TRIGGER : 0);
    }
    TearDown();
    SetUp();
    // The old gate died with its map. The new one stays without contents even though the queue was
    // serviced after spawning.
    StartGate({{"enabled", "0"}});
    EXPECT_EQ(Trigger("gate")->GetPhysics()->GetContents(), 0) << "starts disabled";
}

TEST_F(GameTriggers, TheRefCallsNameTheTriggerFirstAndTheActivatorSecondForOneCall) {
    // The ref calls get the trigger's name put in front: callRef becomes ref_test(gate, toucher),
    // and callRefActivator adds the activator as second argument. In call and uncallRef the word
    // before the function is the spawn argument that takes the return value, so "result
    // double_test 4" stores 8.00 under result.
    wqTrigger* gate = StartGate({{"triggerBehavior", "5"},
                                 {"callRef", "ref_test toucher"},
                                 {"callRefActivator", "ref_test"},
                                 {"uncallRefActivator", "ref_test"},
                                 {"uncallRef", "doubled double_test"},
                                 {"call", "result double_test 4"}});
    RecordingTarget* toucher = SpawnToucher("toucher", "crate", Inside());
    toucher->TouchTriggers();
    EXPECT_EQ(ScriptFloatValue("ref_count"), 2.0f) << "callRef and callRefActivator";
    EXPECT_EQ(ScriptEntityName("ref_owner"), "gate");
    EXPECT_EQ(ScriptEntityName("ref_other"), "toucher");
    EXPECT_STREQ(gate->spawnArgs.GetString("result"), "8.00") << "the return value is a spawn argument";
    EXPECT_EQ(gate->GetCallRefActivator().GetParms().Num(), 1) << "the activator's name was for that call only";
    gate->ProcessEvent(&EV_Deactivate);
    zkEvent::ServiceEvents();
    EXPECT_EQ(ScriptFloatValue("ref_count"), 3.0f);
    EXPECT_EQ(ScriptEntityName("ref_other"), "toucher") << "the last activator";
    EXPECT_STREQ(gate->spawnArgs.GetString("doubled"), "0.00") << "uncallRef passed the trigger as a float";
}

TEST_F(GameTriggers, OnlyTheCallsWhoseWordsAreKnownAtSpawnAreVerified) {
    // Taken before the map starts, because the checks run while the gate spawns.
    const size_t mark = TestHost().common.warnings.size();
    StartGate({{"call", "three_test 1"},
               {"uncall", "three_test 1"},
               {"callRef", "three_test"},
               {"uncallRef", "three_test 1 2"},
               {"callRefActivator", "three_test"},
               {"uncallRefActivator", "three_test"}});
    std::vector<std::string> countWarnings;
    for (const std::string& warning : WarningsSince(mark)) {
        // three_test wants three arguments. call and uncall give one, callRef has the trigger's
        // name alone, and uncallRef reaches three with its 1 and 2. The two activator calls are
        // not counted at spawn, as their last argument is known only when they run.
        if (warning.find("Wrong # of parms") != std::string::npos) {
            countWarnings.push_back(warning);
        }
    }
    EXPECT_EQ(countWarnings.size(), 3u) << "call, uncall and callRef; uncallRef has three words with the name";
}

TEST_F(GameTriggers, AnUntriggerAfterTheActivatorWasRemovedPassesNobody) {
    wqTrigger* gate = StartGate({{"triggerBehavior", "5"}, {"untrigger", "1"}, {"target", "beacon"},
                                 {"uncallRefActivator", "ref_test"}});
    SpawnTarget("beacon");
    // The beacon was spawned after the gate, so the gate's target names have to be resolved again.
    gate->CollectTargets();
    RecordingTarget* toucher = SpawnToucher("toucher", "crate", Inside());
    toucher->TouchTriggers();
    // Removed between trigger and untrigger, while the gate still remembers it as the activator.
    // The untrigger must still fire the beacon and make its script call, each with no entity.
    delete toucher;
    gate->ProcessEvent(&EV_Deactivate);
    zkEvent::ServiceEvents();
    EXPECT_EQ(mapLogicActivations, (std::vector<std::string>{"beacon by toucher", "beacon by nobody"}));
    EXPECT_EQ(ScriptEntityName("ref_other"), "");
    EXPECT_EQ(ScriptFloatValue("ref_count"), 1.0f);
}

TEST_F(GameTriggers, ASaveInTheMiddleOfARefireKeepsTheActivationAndTheBindings) {
    wqTrigger* gate = StartGate({{"triggerBehavior", "5"},
                                 {"refire", "0.5"},
                                 {"wait", "0"},
                                 {"call", "call_test toucher 3"},
                                 {"callRef", "ref_test toucher"},
                                 {"trigger_class1", "crate"}});
    RecordingTarget* toucher = SpawnToucher("toucher", "crate", Inside());
    toucher->TouchTriggers();
    ASSERT_EQ(ScriptFloatValue("call_count"), 1.0f);
    // Read before the save, since loading replaces the entities and both gate and toucher are
    // stale afterwards.
    const int nextTime = gate->GetNextTriggerTime();
    SaveAndLoad();
    gate = Trigger("gate");
    ASSERT_NE(gate, nullptr);
    EXPECT_TRUE(gate->IsTriggered());
    EXPECT_EQ(gate->GetNextTriggerTime(), nextTime);
    EXPECT_STREQ(gate->GetCall().GetFunctionName(), "call_test");
    EXPECT_STREQ(gate->GetCallRef().GetFunctionName(), "ref_test");
    // The trigger's name was put in front at spawn and is saved with the call; adding it again on
    // loading would make three.
    EXPECT_EQ(gate->GetCallRef().GetParms().Num(), 2) << "the trigger's name and the toucher's";
    ASSERT_NE(gate->GetActivator(), nullptr);
    EXPECT_STREQ(gate->GetActivator()->GetName(), "toucher");
    const float before = ScriptFloatValue("call_count");
    // The restored toucher is where it was; the refire runs on the next frames.
    for (int i = 0; i < 40; i++) {
        // Forty frames of 16 ms are 640 ms, enough to reach the refire due 500 ms after the touch.
        Frame();
    }
    EXPECT_GE(ScriptFloatValue("call_count"), before + 1.0f);
    // The restored call still carries its own argument, the 3 from the key.
    EXPECT_EQ(ScriptFloatValue("last_float"), 3.0f);
}

}  // namespace
