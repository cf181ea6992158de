// Triggers: spread checks with their warnings, who may touch, the lock-out
// after firing, delayed actions, removal, facing, required items, name filters, timers,
// counters, hurt intervals, fades and the debug drawing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "baselib/core/Exception.h"

#include "game/entity/EntityEventDefs.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/world/Trigger.h"
#include "game/commands/SpawnCommands.h"
#include "game/specific/player/Player.h"
#include "renderer/material/Material.h"
#include "tests/game/MapLogicFixture.h"
#include "tests/game/physics/CollisionWorldFixture.h"

namespace {

// Adds players with a chosen spectating state. They get fixed names because the expectations below
// spell out who activated what, as in "beacon by player".
class Triggers : public MapLogicTest {
protected:
    zkPlayer* SpawnPlayer(bool spectating) {
        zkPlayer* player = SpawnPlayerNamed(spectating ? "spectator" : "player");
        player->spectating = spectating;
        return player;
    }
};

// The signed draw the triggers take from a seed, stepping it as the game does.
float SignedDraw(unsigned int& seed) {
    // Unsigned arithmetic wraps around, which the sequence relies on. The seed is a reference, so
    // a test must pass a copy of the game's seed, taken before the action it predicts.
    seed = seed * 69069u + 1u;
    // The low 15 bits give a fraction from 0 up to but not including 1, stretched to the range
    // from -1 up to 1. A seed of 0 steps to 1 and yields 2 * (1 / 32768 - 0.5), about -0.99994.
    return 2.0f * (static_cast<float>(seed & 0x7FFF) / 32768.0f - 0.5f);
}

// Delivers the touch event directly with a zeroed trace. No overlap is tested, so the trigger
// needs neither a box nor matching contents to receive it.
void Touch(zkEntity* trigger, zkEntity* other) {
    traceResult_t trace = {};
    trigger->ProcessEvent(&EV_Touch, other, &trace);
}

// The spread is cut to the wait less one second. Here that is 0.5 - 1 = -0.5, so a wait shorter
// than a second leaves a negative spread.
TEST_F(Triggers, ARandomSpreadAboveTheWaitIsCutWithAWarning) {
    StartTinyMap();
    auto* trigger = SpawnClass<zkTrigger_Multi>({{"random", "0.7"}, {"wait", "0.5"}});
    EXPECT_FLOAT_EQ(trigger->GetRandom(), -0.5f);
    EXPECT_NE(TestHost().common.warnings.back().find("has random >= wait"), std::string::npos);
    // Counted before the second spawn, so that the warning of the first trigger is not mistaken
    // for one of the second.
    const size_t warnings = TestHost().common.warnings.size();
    SpawnClass<zkTrigger_Multi>({{"random", "0"}});
    EXPECT_EQ(TestHost().common.warnings.size(), warnings) << "no spread never warns";
}

// The test is "greater or equal": m2, with both times at 2, is warned about just like m1, while m3
// with 1 against 2 is left alone. The same rule holds for the wait and the delay, and for both
// classes.
TEST_F(Triggers, EitherSpreadAsLongAsItsTimeIsCutWithAWarningNamingTheClass) {
    StartTinyMap();
    const struct {
        bool entityName;
        Keys keys;
        const char* warning;  // null: none
    } cases[] = {
        {false, {{"name", "m1"}, {"delay", "2"}, {"random_delay", "3"}},
         "zkTrigger_Multi 'm1' at (0 0 0) has random_delay >= delay"},
        {false, {{"name", "m2"}, {"delay", "2"}, {"random_delay", "2"}},
         "zkTrigger_Multi 'm2' at (0 0 0) has random_delay >= delay"},
        {false, {{"name", "m3"}, {"delay", "2"}, {"random_delay", "1"}}, nullptr},
        {true, {{"name", "e1"}, {"entityname", "crate"}, {"random", "0.7"}, {"wait", "0.5"}},
         "zkTrigger_EntityName 'e1' at (0 0 0) has random >= wait"},
        {true, {{"name", "e2"}, {"entityname", "crate"}, {"delay", "1"}, {"random_delay", "1.5"}},
         "zkTrigger_EntityName 'e2' at (0 0 0) has random_delay >= delay"},
    };
    for (const auto& c : cases) {
        // Each case is compared with the whole list of warnings, so those of the case before must
        // go; a second, unexpected warning fails as well.
        TestHost().common.warnings.clear();
        // The two classes meet only in their base class, so one branch has to be cast for the
        // conditional to have a type.
        zkEntity* trigger = c.entityName ? static_cast<zkEntity*>(SpawnClass<zkTrigger_EntityName>(c.keys))
                                         : SpawnClass<zkTrigger_Multi>(c.keys);
        const std::vector<std::string> expected =
            c.warning != nullptr ? std::vector<std::string>{c.warning} : std::vector<std::string>{};
        EXPECT_EQ(TestHost().common.warnings, expected) << trigger->GetName();
    }
    // m1 asked for 3 against a delay of 2 and gets 2 - 1 = 1. m3 asked for 1 and keeps it.
    EXPECT_FLOAT_EQ(static_cast<zkTrigger_Multi*>(gameLocal.FindEntity("m1"))->GetRandomDelay(), 1.0f)
        << "one second less than the delay";
    EXPECT_FLOAT_EQ(static_cast<zkTrigger_Multi*>(gameLocal.FindEntity("m3"))->GetRandomDelay(), 1.0f);
}

// A timer is cut by a millisecond, where the multi trigger loses a whole second. The subtraction
// is done in double and rounded once to float, and the comparison is exact, so doing it in float
// could miss by a rounding step.
TEST_F(Triggers, ATimerWithoutKeysTakesItsSpreadInDoublePrecision) {
    StartTinyMap();
    auto* timer = SpawnClass<zkTrigger_Timer>({});
    EXPECT_EQ(timer->GetRandom(), static_cast<float>(1.0 - 0.001));
    EXPECT_NE(TestHost().common.warnings.back().find("zkTrigger_Timer"), std::string::npos);
}

// Without keys only real players fire the trigger. "anyTouch" adds other entities, "noClient"
// leaves them alone without players, and "noTouch" shuts out everyone. A spectator fires nothing
// in any of the rows.
TEST_F(Triggers, TheTouchKeysChooseWhoSetsOffAMultiTrigger) {
    StartTinyMap();
    const struct {
        const char* key;
        bool player;
        bool spectator;
        bool other;
    } cases[] = {
        {"anyTouch", true, false, true},
        {"noTouch", false, false, false},
        {"noClient", false, false, true},
        {nullptr, true, false, false},
    };
    zkPlayer* player = SpawnPlayer(false);
    zkPlayer* spectator = SpawnPlayer(true);
    RecordingTarget* other = SpawnTarget("crate");
    int n = 0;
    for (const auto& c : cases) {
        // Each row gets a target with a name of its own, so triggers left over from earlier rows
        // do not aim at it.
        const std::string target = "t" + std::to_string(n++);
        SpawnTarget(target.c_str());
        Keys keys = {{"target", target.c_str()}};
        if (c.key != nullptr) {
            keys.push_back({c.key, "1"});
        }
        const struct {
            zkEntity* toucher;
            bool fires;
        } touches[] = {{player, c.player}, {spectator, c.spectator}, {other, c.other}};
        for (const auto& touch : touches) {
            // A trigger that has fired is locked for its wait, so every toucher gets a fresh one;
            // otherwise the second touch would fail for the wrong reason.
            auto* trigger = SpawnClass<zkTrigger_Multi>(keys);
            mapLogicActivations.clear();
            Touch(trigger, touch.toucher);
            EXPECT_EQ(mapLogicActivations.size(), touch.fires ? 1u : 0u)
                << (c.key != nullptr ? c.key : "none") << " touched by " << touch.toucher->GetName();
        }
    }
}

TEST_F(Triggers, FiringLocksTheTriggerForTheRestOfTheFrameAndThenForTheWait) {
    StartTinyMap();
    SpawnTarget("beacon");
    // Fixing the seed makes the spread repeatable from run to run.
    gameLocal.random = 1234;
    auto* trigger = SpawnClass<zkTrigger_Multi>({{"target", "beacon"}, {"anyTouch", "1"}, {"wait", "1"},
                                                 {"random", "0.5"}});
    RecordingTarget* crate = SpawnTarget("crate");
    // Taken after the spawns and before the touch, so the copy is at the point in the sequence
    // where the trigger makes its draw.
    unsigned int seed = gameLocal.random;
    Touch(trigger, crate);
    // With a wait of 1 and a spread of 0.5 the lock lasts between 500 and 1500 ms. The order of
    // the float operations matters, since the result is cut to whole milliseconds and compared
    // exactly.
    const int expected = gameLocal.time + static_cast<int>((1.0f + 0.5f * SignedDraw(seed)) * 1000.0f);
    EXPECT_EQ(trigger->GetReadyTime(), expected);
    ASSERT_EQ(mapLogicActivations.size(), 1u);
    EXPECT_EQ(mapLogicActivations[0], "beacon by crate");
    Touch(trigger, crate);
    EXPECT_EQ(mapLogicActivations.size(), 1u) << "locked";
}

TEST_F(Triggers, ANegativeWaitFiresOnceEvenInALaterFrameAndTheTriggerIsGoneAfterTheNextEventService) {
    StartTinyMap();
    SpawnTarget("beacon");
    auto* trigger = SpawnClass<zkTrigger_Multi>({{"target", "beacon"}, {"anyTouch", "1"}, {"wait", "-1"}});
    // The slot number is kept because the trigger is deleted later and must not be asked for it
    // then.
    const int number = trigger->entityNumber;
    RecordingTarget* crate = SpawnTarget("crate");
    Touch(trigger, crate);
    Touch(trigger, crate);
    EXPECT_EQ(mapLogicActivations.size(), 1u) << "a second touch in the same frame is ignored";
    EXPECT_EQ(gameLocal.entities[number], trigger) << "not removed inside the touch";
    // Fired between frames (a command's teleport), it meets the next frame's touches before its removal.
    gameLocal.time += USERCMD_MSEC;
    // Only the clock was moved, without running a frame, so the posted removal is still pending. A
    // lock tied to the frame of firing would have expired by now.
    Touch(trigger, crate);
    EXPECT_EQ(mapLogicActivations.size(), 1u) << "a spent trigger waiting for its removal fires no more";
    Frame();
    EXPECT_EQ(gameLocal.entities[number], nullptr);
}

// The random spread affects only the time at which the trigger is ready again. The action itself
// comes exactly 2000 ms after the touch, whatever was drawn.
TEST_F(Triggers, ADelayedActionRunsExactlyAfterTheDelayWhateverTheSpread) {
    StartTinyMap();
    SpawnTarget("beacon");
    gameLocal.random = 99;
    auto* trigger = SpawnClass<zkTrigger_Multi>({{"target", "beacon"}, {"anyTouch", "1"}, {"delay", "2"},
                                                 {"random_delay", "1"}});
    RecordingTarget* crate = SpawnTarget("crate");
    unsigned int seed = gameLocal.random;
    const int touchTime = gameLocal.time;
    Touch(trigger, crate);
    // The lock covers delay plus spread and one more millisecond, so here it ends between 1001 and
    // 3001 ms after the touch.
    EXPECT_EQ(trigger->GetReadyTime(),
              touchTime + 1 + static_cast<int>((2.0f + 1.0f * SignedDraw(seed)) * 1000.0f));
    // With 16 ms frames the loop stops after 124 of them, at 1984 ms. The next frame lands on 2000
    // exactly, which the assertion below confirms.
    while (gameLocal.time + 16 < touchTime + 2000) {
        Frame();
    }
    EXPECT_TRUE(mapLogicActivations.empty()) << gameLocal.time;
    Frame();
    ASSERT_EQ(gameLocal.time, touchTime + 2000);
    EXPECT_EQ(mapLogicActivations.size(), 1u);
}

TEST_F(Triggers, TheFacingTestAcceptsUpToTheAngleLimit) {
    StartTinyMap();
    const struct {
        float yaw;
        bool fires;
    } cases[] = {
        {29.9f, true},
        // The float forward vector of exactly 30 degrees is a rounding step
        // past the limit: its arc-cosine comes out just above 30.
        {30.0f, false},
        {30.1f, false},
    };
    SpawnTarget("beacon");
    zkPlayer* player = SpawnPlayer(false);
    for (const auto& c : cases) {
        // The trigger has no angles of its own and so faces along yaw 0; the player's yaw is then
        // the angle between the two directions.
        auto* trigger = SpawnClass<zkTrigger_Multi>({{"target", "beacon"}, {"facing", "1"}});
        player->viewAngles = zkAngles(0.0f, c.yaw, 0.0f);
        mapLogicActivations.clear();
        Touch(trigger, player);
        EXPECT_EQ(mapLogicActivations.size(), c.fires ? 1u : 0u) << c.yaw;
        // Each case spawns its own trigger, so the used one is removed and not left standing in
        // the map.
        trigger->ProcessEvent(&EV_Remove);
    }
}

// The requirement is checked, and the item taken, before the facing test. A player who has the
// card but looks away therefore loses it without the trigger firing.
TEST_F(Triggers, ARequiredItemIsTakenWhenTheRequirementIsMetEvenIfTheFacingTestThenFails) {
    StartTinyMap();
    SpawnTarget("beacon");
    zkPlayer* player = SpawnPlayer(false);
    // With a wait of 0 the gate can be tried again in a later frame, so one trigger serves all the
    // steps.
    auto* gate = SpawnClass<zkTrigger_Multi>(
        {{"target", "beacon"}, {"requires", "keycard"}, {"removeItem", "1"}, {"facing", "1"}, {"wait", "0"}});
    auto* scanner = SpawnClass<zkTrigger_Multi>({{"target", "beacon"}, {"requires", "keycard"}, {"wait", "0"}});
    zkDict card;
    card.Set("inv_name", "keycard");
    // Tells only whether a card is there, not how many: 1 if one is found by its "inv_name",
    // otherwise 0.
    const auto cards = [&] { return player->inventory.FindInventoryItem("keycard") != nullptr ? 1 : 0; };

    Touch(gate, player);
    EXPECT_TRUE(mapLogicActivations.empty()) << "no card, no firing";
    player->GiveInventoryItem(&card);
    // 90 degrees is far beyond the limit, so the facing test fails while the requirement is met.
    player->viewAngles = zkAngles(0.0f, 90.0f, 0.0f);
    Touch(gate, player);
    EXPECT_TRUE(mapLogicActivations.empty()) << "looking away";
    EXPECT_EQ(cards(), 0) << "the card went when the requirement was met";

    player->GiveInventoryItem(&card);
    player->viewAngles = zkAngles(0.0f, 0.0f, 0.0f);
    // Moves to a later frame, so a lock from the touch above cannot be what decides the next one.
    RunUntil(gameLocal.time + 100);
    Touch(gate, player);
    EXPECT_EQ(mapLogicActivations, std::vector<std::string>{"beacon by player"});
    EXPECT_EQ(cards(), 0);

    mapLogicActivations.clear();
    player->GiveInventoryItem(&card);
    Touch(scanner, player);
    EXPECT_EQ(mapLogicActivations, std::vector<std::string>{"beacon by player"});
    EXPECT_EQ(cards(), 1) << "without removeItem the card stays";

    mapLogicActivations.clear();
    // The gate fired a moment ago and stays locked for the rest of that frame, so time has to pass
    // before it is activated again.
    RunUntil(gameLocal.time + 100);
    gate->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(SpawnTarget("crate")));
    EXPECT_EQ(mapLogicActivations, std::vector<std::string>{"beacon by crate"}) << "only players need the item";
}

// A trigger with "triggerFirst" has to be armed: touches do nothing, even with "anyTouch", and the
// first activation clears the flag without firing. From the second activation on it acts as usual.
TEST_F(Triggers, TriggerFirstIgnoresTouchesAndTheFirstActivationOnlyDisarms) {
    StartTinyMap();
    SpawnTarget("beacon");
    auto* trigger = SpawnClass<zkTrigger_Multi>({{"target", "beacon"}, {"anyTouch", "1"}, {"triggerFirst", "1"}});
    RecordingTarget* crate = SpawnTarget("crate");
    Touch(trigger, crate);
    trigger->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(crate));
    EXPECT_TRUE(mapLogicActivations.empty());
    EXPECT_FALSE(trigger->IsTriggerFirst());
    trigger->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(crate));
    EXPECT_EQ(mapLogicActivations.size(), 1u);
}

// "Key" and "key" are two different entities to the entity-name trigger. The timer's "KEY" accepts
// "key", and its "Lock" accepts "lock".
TEST_F(Triggers, EntityNamesAreCaseSensitiveButTimerNamesAreNot) {
    StartTinyMap();
    SpawnTarget("beacon");
    RecordingTarget* key = SpawnTarget("Key");
    RecordingTarget* lower = SpawnTarget("key");
    auto* named = SpawnClass<zkTrigger_EntityName>({{"target", "beacon"}, {"entityname", "Key"}});
    Touch(named, lower);
    EXPECT_TRUE(mapLogicActivations.empty());
    Touch(named, key);
    EXPECT_EQ(mapLogicActivations.size(), 1u);
    // "noTouch" only keeps the contents the trigger already has: touches still arrive, filtered by name.
    auto* untouchable =
        SpawnClass<zkTrigger_EntityName>({{"target", "beacon"}, {"entityname", "Key"}, {"noTouch", "1"}});
    Touch(untouchable, lower);
    EXPECT_EQ(mapLogicActivations.size(), 1u);
    Touch(untouchable, key);
    EXPECT_EQ(mapLogicActivations.size(), 2u) << "noTouch changes nothing on an entity-name trigger";
    mapLogicActivations.clear();

    RecordingTarget* lock = SpawnTarget("lock");
    // The spread of 1 is below the wait of 5, so it is not cut and gives no warning.
    auto* timer =
        SpawnClass<zkTrigger_Timer>({{"onName", "KEY"}, {"offName", "Lock"}, {"wait", "5"}, {"random", "1"}});
    timer->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(lower));
    EXPECT_TRUE(timer->IsOn());
    // Once on, the timer is not toggled by just anyone: neither the entity that started it nor an
    // activation without an activator turns it off.
    for (zkEntity* other : {static_cast<zkEntity*>(lower), static_cast<zkEntity*>(nullptr)}) {
        timer->ProcessEvent(&EV_Activate, other);
        EXPECT_TRUE(timer->IsOn()) << "only the off name switches it off";
    }
    timer->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(lock));
    EXPECT_FALSE(timer->IsOn());
}

// The name is what the trigger filters by, so a missing key is an error that ends the spawn with
// an exception, not a warning.
TEST_F(Triggers, AnEntityNameTriggerWithoutANameStopsTheMap) {
    StartTinyMap();
    EXPECT_THROW(SpawnClass<zkTrigger_EntityName>({{"name", "gate"}}), zkException);
    EXPECT_NE(TestHost().common.errors.back().find("doesn't have 'entityname' key specified"), std::string::npos);
}

// A "call" the script lacks, at spawn or (after the script lost it) at a load, costs the
// trigger its function and a warning, never its targets.
TEST_F(Triggers, AMissingCallFunctionWarnsAndTheTriggerStillFires) {
    TestHost().fileSystem.AddFile("maps/tiny.script", "void gate_entered() {}\n");
    StartTinyMap();
    SpawnTarget("beacon");
    SpawnTarget("crate");
    const Keys fires = {{"target", "beacon"}, {"anyTouch", "1"}};
    // The two triggers differ only in name and "call", so any difference in the warnings is due to
    // the function.
    Keys lostKeys = fires;
    lostKeys.push_back({"name", "lost"});
    lostKeys.push_back({"call", "no_such_function"});
    Keys keptKeys = fires;
    keptKeys.push_back({"name", "kept"});
    keptKeys.push_back({"call", "gate_entered"});
    TestHost().common.warnings.clear();
    SpawnClass<zkTrigger_Multi>(lostKeys);
    SpawnClass<zkTrigger_Multi>(keptKeys);
    // The whole list is compared, so this also shows that the trigger with a known function spawns
    // without a warning.
    EXPECT_EQ(TestHost().common.warnings,
              std::vector<std::string>{"trigger 'lost' at (0 0 0) calls unknown function 'no_such_function'"});

    const std::string bytes = Save();
    // The script is replaced between saving and loading, so the function that "kept" was saved
    // with no longer exists when the save is read.
    TestHost().fileSystem.AddFile("maps/tiny.script", "void gate_left() {}\n");
    TestHost().common.warnings.clear();
    ASSERT_EQ(LoadError(bytes), "");
    EXPECT_EQ(TestHost().common.warnings,
              std::vector<std::string>{"zkTrigger_Multi 'kept' at (0 0 0) calls unknown function 'gate_entered'"})
        << "the trigger saved without a function restores without a word";
    // The load made new entities, so trigger and toucher are looked up by name instead of through
    // older pointers.
    for (const char* name : {"lost", "kept"}) {
        mapLogicActivations.clear();
        Touch(gameLocal.FindEntity(name), gameLocal.FindEntity("crate"));
        EXPECT_EQ(mapLogicActivations, std::vector<std::string>{"beacon by crate"}) << name;
    }
}

// The debug numbers as the render world double writes them.
std::string Drawn(const char* kind, std::initializer_list<float> values) {
    // Each number is preceded by a space. With an empty kind the result starts with a space, so it
    // can be joined directly after " to" for the end of an arrow.
    std::string text = kind;
    for (float value : values) {
        text += FormatTemp(" %g", static_cast<double>(value));
    }
    return text;
}

// Four gates cover the cases: one close by with texts, one at 300 units with a box only, one at
// 2000 shown because its target is 40 units from the player, and one at 3000 with no target, which
// is not drawn.
TEST_F(Triggers, TheDebugDrawingShowsTriggersNearThePlayerOrTargetingNearItWithTextsCloseBy) {
    TestHost().fileSystem.AddFile("maps/tiny.script", "void gate_entered() {}\n");
    StartTinyMap();
    zkPlayer* player = SpawnPlayer(false);
    Frame();
    // The player looks along the x axis, so the gates placed at a positive x offset are in front
    // of it.
    player->viewAngles = zkAngles(0.0f, 0.0f, 0.0f);
    const zkVec3 at = player->GetPhysics()->GetOrigin();
    // Places are given relative to where the player stands after a frame, so the distances do not
    // depend on its spawn position.
    const auto place = [&](float dx) { return std::string(FormatTemp("%g %g %g", at.x + dx, at.y, at.z)); };
    const std::string beaconAt = place(100.0f);
    const std::string nearAt = place(64.0f);
    const std::string midAt = place(300.0f);
    const std::string farAt = place(2000.0f);
    const std::string lostAt = place(3000.0f);
    const std::string farBeaconAt = place(-40.0f);
    SpawnClass<RecordingTarget>({{"name", "beacon"}, {"origin", beaconAt.c_str()}});
    SpawnClass<RecordingTarget>({{"name", "far_beacon"}, {"origin", farBeaconAt.c_str()}});
    const Keys shape = {{"mins", "-8 -8 -8"}, {"maxs", "8 8 8"}};
    // The keys come in by value, so the shared shape, the name and the origin are added to a copy.
    const auto gate = [&](const char* name, const std::string& origin, Keys keys) {
        keys.insert(keys.end(), shape.begin(), shape.end());
        keys.push_back({"name", name});
        keys.push_back({"origin", origin.c_str()});
        return SpawnClass<zkTrigger_Multi>(keys);
    };
    const zkEntity* nearGate = gate("near_gate", nearAt, {{"target", "beacon"}, {"call", "gate_entered"}});
    const zkEntity* midGate = gate("mid_gate", midAt, {});
    const zkEntity* farGate = gate("far_gate", farAt, {{"target", "far_beacon"}});
    const zkEntity* lostGate = gate("lost_gate", lostAt, {});
    Frame();
    // Whatever earlier frames drew is dropped, so each line found below comes from this one call.
    renderWorld.drawn.clear();
    zkTrigger::DrawTriggerDebug();
    const auto WasDrawn = [&](const std::string& line) {
        return std::find(renderWorld.drawn.begin(), renderWorld.drawn.end(), line) != renderWorld.drawn.end();
    };

    // The box reaches 8 units to each side of the origin, so its centre, where the texts and
    // arrows start, is the origin itself.
    const zkVec3 nearCentre = at + zkVec3(64.0f, 0.0f, 0.0f);
    const zkVec3 beacon = at + zkVec3(100.0f, 0.0f, 0.0f);
    const auto box = [](float r, float g, float b, const zkBounds& bounds) {
        return Drawn("bounds", {r, g, b, 1.0f, bounds.min.x, bounds.min.y, bounds.min.z, bounds.max.x, bounds.max.y,
                                bounds.max.z});
    };
    const auto orange = [&](const zkEntity* trigger) {
        return box(1.0f, 0.5f, 0.0f, trigger->GetPhysics()->GetAbsBounds());
    };
    EXPECT_TRUE(WasDrawn(orange(nearGate))) << "an orange box";
    EXPECT_TRUE(WasDrawn(Drawn("text near_gate at", {nearCentre.x, nearCentre.y, nearCentre.z})));
    const zkVec3 below = nearCentre - zkVec3(0.0f, 0.0f, 5.0f);
    EXPECT_TRUE(WasDrawn(Drawn("text call script 'gate_entered' at", {below.x, below.y, below.z})))
        << "below the name by five units of the view's up axis";
    EXPECT_TRUE(WasDrawn(Drawn("arrow", {1.0f, 1.0f, 0.0f, 1.0f, nearCentre.x, nearCentre.y, nearCentre.z}) + " to" +
                         Drawn("", {beacon.x, beacon.y, beacon.z})));
    // The target is marked by a box reaching 4 units each way from its origin, whatever size the
    // target has.
    const zkVec3 reach(4.0f, 4.0f, 4.0f);
    EXPECT_TRUE(WasDrawn(box(0.0f, 1.0f, 0.0f, zkBounds(beacon - reach, beacon + reach))))
        << "a green box at the target";

    const zkVec3 midCentre = at + zkVec3(300.0f, 0.0f, 0.0f);
    EXPECT_TRUE(WasDrawn(orange(midGate))) << "in view";
    // The box of this gate is drawn, so the missing name is due to the shorter range for texts,
    // not to the gate being left out.
    EXPECT_FALSE(WasDrawn(Drawn("text mid_gate at", {midCentre.x, midCentre.y, midCentre.z}))) << "too far for texts";
    EXPECT_TRUE(WasDrawn(orange(farGate))) << "shown for the target near the player";
    EXPECT_FALSE(WasDrawn(orange(lostGate)));
}

// Both counters reach 3 in the third round. The plain one then removes itself, while the repeating
// one starts over and fires again in round six, which makes 2 + 1 = 3 activations in all.
TEST_F(Triggers, ACounterFiresOnTheThirdActivationAndRemovesItselfUnlessItRepeats) {
    StartTinyMap();
    SpawnTarget("beacon");
    auto* once = SpawnClass<zkTrigger_Count>({{"target", "beacon"}, {"count", "3"}});
    // Kept as a number, because the counter will be deleted and only its slot can be looked at
    // then.
    const int onceNumber = once->entityNumber;
    auto* repeating = SpawnClass<zkTrigger_Count>({{"target", "beacon"}, {"count", "3"}, {"repeat", "1"}});
    for (int i = 0; i < 6; i++) {
        once->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
        repeating->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
        if (i == 2) {
            EXPECT_TRUE(mapLogicActivations.empty()) << "the action runs from the event queue";
            // One frame runs the posted action and a second one the removal that follows it.
            Frame();
            EXPECT_EQ(mapLogicActivations.size(), 2u);
            Frame();
            EXPECT_EQ(gameLocal.entities[onceNumber], nullptr);
            // The old counter is gone, but the loop goes on activating through this pointer, so a
            // live one takes its place. It has no target and so adds nothing to the count.
            once = SpawnClass<zkTrigger_Count>({{"count", "-1"}});
        }
    }
    Frame();
    EXPECT_EQ(mapLogicActivations.size(), 3u) << "the repeating counter fired again on its sixth";
}

// The time of the next hurt belongs to the trigger and not to each victim. After "a" was hurt, "b"
// is spared until the "delay" of one second has passed.
TEST_F(Triggers, OneHurtPerIntervalPerTrigger) {
    StartTinyMap();
    auto* hurt = SpawnClass<zkTrigger_Hurt>({{"delay", "1"}});
    RecordingTarget* a = SpawnTarget("a");
    RecordingTarget* b = SpawnTarget("b");
    Touch(hurt, a);
    Touch(hurt, b);
    // No damage is named in the keys, so this is the default definition.
    EXPECT_EQ(a->lastDamageDef, "damage_painTrigger");
    EXPECT_EQ(b->lastDamageDef.Length(), 0) << "the interval is the trigger's";
    RunUntil(gameLocal.time + 1000);
    Touch(hurt, b);
    EXPECT_EQ(b->lastDamageDef, "damage_painTrigger");
    // The trigger was on without being asked to, and an activation switches it off.
    hurt->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    EXPECT_FALSE(hurt->IsOn());
}

// The default is opaque, with an alpha of 1. In "1 0.5 x 1" the x ends the reading, so the last
// number is not used and alpha is 0, not the default 1.
TEST_F(Triggers, AFadeWithoutAColourFadesToOpaqueBlack) {
    StartTinyMap();
    auto* fade = SpawnClass<zkTrigger_Fade>({});
    EXPECT_EQ(fade->FadeColour(), zkVec4(0.0f, 0.0f, 0.0f, 1.0f));
    auto* red = SpawnClass<zkTrigger_Fade>({{"fadeColor", "1 0.5 x 1"}});
    EXPECT_EQ(red->FadeColour(), zkVec4(1.0f, 0.5f, 0.0f, 0.0f)) << "reading stops at the first non-number";
}

// The targets are activated through a posted event, delayed by the fade time: 0.25 seconds are 250
// ms. The entity that set off the fade is passed on as the activator.
TEST_F(Triggers, AFadeActivatesItsTargetsOnceTheFadeHasRun) {
    StartTinyMap();
    gameLocal.SpawnPlayer(0);
    zkPlayer* player = gameLocal.GetLocalPlayer();
    ASSERT_NE(player, nullptr);
    SpawnTarget("beacon");
    auto* fade = SpawnClass<zkTrigger_Fade>({{"target", "beacon"}, {"fadeTime", "0.25"}});
    RecordingTarget* opener = SpawnTarget("opener");
    Frame();
    const int fired = gameLocal.time;
    fade->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(opener));
    EXPECT_EQ(player->playerView.FadeTime(), fired + 250) << "the view fades over the trigger's quarter second";
    // The entity's one "activateTargets" event is the one the trigger posts.
    EXPECT_EQ(zkEventDef::FindEvent("activateTargets"), &EV_ActivateTargets);
    // With 16 ms frames, 240 ms is the last frame before the fade ends; the frame after it
    // delivers the event.
    RunUntil(fired + 240);
    EXPECT_TRUE(mapLogicActivations.empty()) << "not before the fade has run";
    RunUntil(fired + 250);
    EXPECT_EQ(mapLogicActivations, std::vector<std::string>{"beacon by opener"});
}

// Touch triggers test overlaps against real collision models.
class TouchTriggers : public RealCollision<MapLogicTest> {};

TEST_F(TouchTriggers, EveryOverlappingEntityActivatesTheTargetsAndStartsTheCallEveryFrame) {
    TestHost().fileSystem.AddFile("maps/room.script",
                                  "float touched;\nvoid room_touched() { touched = touched + 1; }\n");
    StartRoom();
    SpawnTarget("beacon");
    // The trigger thinks by itself, so it has to start on and must not go dormant while nobody is
    // near.
    auto* trigger = SpawnClass<zkTrigger_Touch>({{"mins", "-16 -16 -16"}, {"maxs", "16 16 16"}, {"target", "beacon"},
                                                 {"call", "room_touched"}, {"start_on", "1"}, {"neverDormant", "1"}});
    SpawnTarget("silent");
    // Overlaps the same boxes as the first trigger but has no "call", so its target must not
    // appear in the activations.
    SpawnClass<zkTrigger_Touch>({{"mins", "-16 -16 -16"}, {"maxs", "16 16 16"}, {"target", "silent"},
                                 {"start_on", "1"}, {"neverDormant", "1"}});
    RecordingTarget* inside = SpawnTarget("inside");
    RecordingTarget* beside = SpawnTarget("beside");
    // The box reaches from 4 to 12 along x and so lies within the trigger's 16 units; the other
    // one, from 36 to 44, stays clear of it.
    const LinkedBox insideBox(inside, zkVec3(8.0f, 0.0f, 0.0f), 4.0f, CONTENTS_SOLID);
    const LinkedBox besideBox(beside, zkVec3(40.0f, 0.0f, 0.0f), 4.0f, CONTENTS_SOLID);
    // The first frame is not counted, so the list below covers exactly three frames.
    Frame();
    mapLogicActivations.clear();
    for (int frame = 0; frame < 3; frame++) {
        Frame();
    }
    EXPECT_EQ(mapLogicActivations, std::vector<std::string>(3, "beacon by inside"))
        << "a touch trigger without a call does nothing while thinking";
    // The script counter was not reset with the activations and may hold a call from the earlier
    // frame, so it is at least 3 and not exactly 3.
    EXPECT_GE(ScriptFloat("touched"), 3.0f) << "one thread per overlapping entity per frame";

    trigger->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    mapLogicActivations.clear();
    Frame();
    EXPECT_TRUE(mapLogicActivations.empty()) << "activating a thinking touch trigger stops it";
}

// A player's move in one evaluation is swept through the triggers: a thin trigger it crossed, or
// one where the move began, counts as touched; any other entity needs contact where it stands.
TEST_F(TouchTriggers, APlayerTouchesAThinTriggerItCrossedInOneMove) {
    StartRoom();
    // The sheet is 2 units thick, much less than the distance moved, so a test at the end position
    // alone would miss it.
    SpawnClass<zkTrigger_Multi>({{"name", "sheet"}, {"origin", "0 0 0"}, {"mins", "-1 -64 -128"},
                                 {"maxs", "1 64 128"}, {"neverDormant", "1"}});
    gameLocal.SpawnPlayer(0);
    zkPlayer* player = gameLocal.GetLocalPlayer();
    ASSERT_NE(player, nullptr);
    RecordingTarget* crate = SpawnTarget("crate");
    // The crate stands where each of the player's moves ends, clear of the sheet, and serves as
    // the entity that is no player.
    const LinkedBox crateBox(crate, zkVec3(100.0f, 0.0f, -100.0f), 8.0f, CONTENTS_SOLID);
    const struct {
        const char* what;
        float fromX;
        bool touched;
    } cases[] = {
        {"across the sheet", -100.0f, true},
        {"from inside the sheet", 0.0f, true},
        {"on one side only", 60.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        player->GetPhysics()->SetOrigin(zkVec3(c.fromX, 0.0f, -100.0f));
        // Evaluating after the placement makes this spot the start of the move; the translation
        // that follows is then the stretch that is swept. All cases end at x = 100: from -100 it
        // crosses the sheet, from 0 it begins inside, from 60 it stays on one side.
        player->GetPhysics()->Evaluate(USERCMD_MSEC, gameLocal.time);
        // The rest of the way as motion (a push), not as a placement.
        player->GetPhysics()->Translate(zkVec3(100.0f, 0.0f, -100.0f) - player->GetPhysics()->GetOrigin());
        EXPECT_EQ(player->TouchTriggers(), c.touched);
    }
    // A placement from outside is a jump: the triggers between the two spots are not touched.
    player->GetPhysics()->SetOrigin(zkVec3(-100.0f, 0.0f, -100.0f));
    // Leftover speed would move the player during the evaluation and blur the spot from which the
    // jump is made.
    player->GetPhysics()->SetLinearVelocity(vec3Zero);
    player->GetPhysics()->Evaluate(USERCMD_MSEC, gameLocal.time);
    player->GetPhysics()->SetOrigin(zkVec3(100.0f, 0.0f, -100.0f));
    EXPECT_FALSE(player->TouchTriggers()) << "a teleport past the sheet";
    EXPECT_FALSE(crate->TouchTriggers()) << "not a player: no contact, no touch";
}

// A trigger whose clip model the toucher owns is passed by, as sweeps pass by
// what an entity owns; a trigger owned by anyone else is touched as usual.
TEST_F(TouchTriggers, ATriggerOwnedByTheToucherIsNeverTouched) {
    StartRoom();
    auto* trigger = SpawnClass<zkTrigger_Multi>({{"name", "pad"}, {"origin", "0 0 -100"}, {"mins", "-32 -32 -32"},
                                                 {"maxs", "32 32 32"}, {"neverDormant", "1"}});
    gameLocal.SpawnPlayer(0);
    zkPlayer* player = gameLocal.GetLocalPlayer();
    ASSERT_NE(player, nullptr);
    // Placed at the trigger's origin, so contact does not depend on any movement.
    player->GetPhysics()->SetOrigin(zkVec3(0.0f, 0.0f, -100.0f));
    player->GetPhysics()->SetLinearVelocity(vec3Zero);
    player->GetPhysics()->Evaluate(USERCMD_MSEC, gameLocal.time);
    RecordingTarget* other = SpawnTarget("other");
    const struct {
        const char* what;
        zkEntity* owner;
        bool touched;
    } cases[] = {
        {"owned by the toucher", player, false},
        {"owned by nobody", nullptr, true},
        {"owned by another entity", other, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        trigger->GetPhysics()->GetClipModel()->SetOwner(c.owner);
        // The result reports contact and not firing: the last case expects true although the
        // trigger was already touched in the case before, at the same game time.
        EXPECT_EQ(player->TouchTriggers(), c.touched);
    }
}

// Enabling does not bring back the contents the trigger had before. It starts with 0x8000,
// disabling leaves 0, and enabling sets 0x1000 even with "flashlight_trigger" given.
TEST_F(Triggers, DisablingAFlashlightTriggerAndEnablingItGivesPlainTriggerContents) {
    StartTinyMap();
    auto* trigger = SpawnClass<zkTrigger_Multi>({{"flashlight_trigger", "1"}});
    // Contents belong to the clip model, so the trigger needs a box before they can be set and
    // read.
    GiveBox(trigger, zkBounds(zkVec3(-8, -8, -8), zkVec3(8, 8, 8)), 0x8000);
    trigger->ProcessEvent(&EV_Disable);
    EXPECT_EQ(trigger->GetPhysics()->GetContents(), 0);
    trigger->ProcessEvent(&EV_Enable);
    EXPECT_EQ(trigger->GetPhysics()->GetContents(), 0x1000);
}

}  // namespace

namespace {

// A wait under a game frame would fire the timer again inside the frame that fired it, until the
// event queue gave up on the map; it becomes a frame, with one warning.
TEST_F(Triggers, ATimerFiresAtMostOncePerFrameWhateverItsWait) {
    StartTinyMap();
    const struct {
        const char* name;
        const char* wait;
    } cases[] = {{"ticker", "0"}, {"clicker", "0.0005"}};
    // Both timers ring the same bell, and the first keeps running during the second case, so the
    // rings are told apart by the timer's name below.
    SpawnTarget("bell");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SpawnClass<zkTrigger_Timer>(
            {{"name", c.name}, {"wait", c.wait}, {"random", "0"}, {"start_on", "1"}, {"target", "bell"}});
        mapLogicActivations.clear();
        // Four frames allow at most one ring each, so 4 is the upper limit; at least 2 shows that
        // the timer repeats and does not stop after its first ring.
        for (int frame = 0; frame < 4; frame++) {
            // A timer firing again and again within one frame would make the event queue raise an
            // error, which reaches the test as an exception.
            ASSERT_NO_THROW(Frame());
        }
        const std::string ring = std::string("bell by ") + c.name;
        const auto rings = std::count(mapLogicActivations.begin(), mapLogicActivations.end(), ring);
        EXPECT_GE(rings, 2);
        EXPECT_LE(rings, 4);
        // The 0.016 seconds are one 16 ms frame. The text quotes the wait as it was written in the
        // key, "0" or "0.0005".
        const std::string warning = std::string("Entity '") + c.name + "': key 'wait' is " + c.wait +
                                    ", below 0.016; 0.016 is used";
        const auto& warnings = TestHost().common.warnings;
        // Exactly one: the value is corrected at spawn, so the warning is not repeated each time
        // the timer fires.
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(), warning), 1);
    }
}

}  // namespace
