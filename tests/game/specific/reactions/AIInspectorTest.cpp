// The reaction inspector and its two console commands: where a new inspector
// stands and which way it faces, the one tracked inspector replaced by each
// command, the reaction entity taken over from the previous inspector, the
// check one second after spawning, and the messages and game errors.

#include <gtest/gtest.h>

#include <string>

#include "game/gamesys/Event.h"
#include "game/physics/Physics.h"
#include "game/specific/reactions/AIInspector.h"
#include "tests/game/commands/CommandFixture.h"

namespace {

// Drives the inspector through the console, the way a developer would, and reads the result from
// its spawn keys, handles and script state. A test starts the tiny map with a player, runs a
// command with Run, fetches the tracked inspector through CurrentInspector, and then lets time
// pass. Spawning alone sets no state: ServiceEvents or frames must run first for the idle state,
// and CHECK_DELAY_MS must pass before the inspected entity and reaction are filled in. The tracked
// inspector is a static shared by the tests, so SetUp clears it.
constexpr const char* INSPECTOR_DEFS = R"(
entityDef inspector_monster { "spawnclass" "zkAI" "scriptobject" "inspector" "size" "32 32 72" "health" "100" }
entityDef inspector_plain { "spawnclass" "zkAI" "scriptobject" "creature" "size" "32 32 72" "health" "100" }
entityDef react_spot { "effect" "HaveFun" "cause" "Touch" }
entityDef spot { "spawnclass" "zkEntity" }
)";

// The two states are looked up by name on the monster's script object, so they must exist here
// even with empty bodies. An object without them, such as plain creature, ends in a game error.
constexpr const char* INSPECTOR_SCRIPT = R"(
object inspector : creature {
    void state_InspectorIdle();
    void state_InspectorReactions();
};
void inspector::state_InspectorIdle() { }
void inspector::state_InspectorReactions() { }
)";

class Inspector : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        decls.AddDefinitions(INSPECTOR_DEFS);
        TestHost().fileSystem.AddFile("maps/tiny.script", INSPECTOR_SCRIPT);
        // The handle is static and outlives a test's map. Left over, it could make the next test's
        // first command look for an inspector to replace.
        wqAIInspector::currentInspector = 0;
    }

    // Runs frames until the game time has moved on by the milliseconds.
    void RunFor(int ms) {
        const int until = gameLocal.time + ms;
        while (gameLocal.time < until) {
            Frame();
        }
    }

    // The commands find the spot by its name key, so two spots in one test need different names.
    // They may share the origin, as nothing here picks by distance.
    zkEntity* SpotWithReaction(const char* name) {
        zkDict args;
        args.Set("classname", "spot");
        args.Set("name", name);
        args.Set("origin", "64 64 0");
        args.Set("def_reaction", "react_spot");
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        return ent;
    }

    // Returns the message of a game error, or an empty string when the call ends normally.
    static std::string GameError(const std::function<void()>& call) {
        try {
            call();
            return "";
        } catch (const zkException& error) {
            return error.error;
        }
    }
};

TEST_F(Inspector, ItStandsAheadOfThePlayerFacingIt) {
    zkPlayer* player = StartWithPlayer();
    player->viewAngles = zkAngles(0.0f, 90.0f, 0.0f);
    const zkVec3 eye = player->GetPhysics()->GetOrigin();
    EXPECT_EQ(Run("ai_reactioncheck inspector_monster"), "");
    wqAIInspector* inspector = wqAIInspector::CurrentInspector();
    ASSERT_NE(inspector, nullptr);
    ServiceEvents();
    // A yaw of 90 looks along +y, so the distance goes into y, with one unit added upward. Facing
    // back is 90 + 180 = 270. Despite its name, eye holds the player's origin.
    const zkVec3 expected = eye + zkVec3(0.0f, wqAIInspector::SPAWN_DISTANCE, 1.0f);
    EXPECT_STREQ(inspector->spawnArgs.GetString("origin"), expected.ToString(2));
    EXPECT_FLOAT_EQ(inspector->spawnArgs.GetFloat("angle"), 270.0f);
    EXPECT_TRUE(inspector->IsType(wqAIInspector::Type));
    EXPECT_STREQ(inspector->CurrentState()->name.c_str(), "inspector::state_InspectorIdle");
}

TEST_F(Inspector, TheCommandsCheckTheirArgumentsAndTheTrackedInspector) {
    StartWithPlayer();
    EXPECT_EQ(Run("ai_reactioncheck"), "Usage: ai_reactioncheck <entity> [optional: <reaction>] \n");
    EXPECT_EQ(Run("ai_reactioncheck inspector_monster nowhere"), "Invalid entity 'nowhere' specified as reaction\n");
    EXPECT_EQ(Run("ai_reactioncheck no_such_def"), "Unable to find entitfydef 'no_such_def'");
    EXPECT_EQ(Run("ai_reactionset"), "usage: ai_reactionset <entity>\n");
    EXPECT_EQ(Run("ai_reactionset nowhere"), "Unable to locate entity 'nowhere' specified\n");
    // With a valid entity present the command gets past the name check and reaches the one for a
    // tracked inspector.
    SpotWithReaction("fountain");
    EXPECT_EQ(Run("ai_reactionset fountain"), "Need to set a inspector before setting the reaction\n");
    EXPECT_EQ(wqAIInspector::CurrentInspector(), nullptr);
}

TEST_F(Inspector, OneSecondAfterSpawningItSelectsTheFirstReaction) {
    StartWithPlayer();
    zkEntity* spot = SpotWithReaction("fountain");
    Run("ai_reactioncheck inspector_monster fountain");
    wqAIInspector* inspector = wqAIInspector::CurrentInspector();
    ASSERT_NE(inspector, nullptr);
    // Stops 100 ms short of the check; the next 200 ms pass it by 100, which leaves room for whole
    // frames on both sides.
    RunFor(wqAIInspector::CHECK_DELAY_MS - 100);
    EXPECT_EQ(inspector->inspectedEntity, 0) << "not yet";
    RunFor(200);
    EXPECT_EQ(gameLocal.EntityForHandle(inspector->inspectedEntity), spot);
    EXPECT_EQ(gameLocal.EntityForHandle(inspector->reactionEntity), spot);
    EXPECT_EQ(inspector->reactionIndex, 0);
    EXPECT_STREQ(inspector->CurrentState()->name.c_str(), "inspector::state_InspectorReactions");
}

TEST_F(Inspector, EachCommandReplacesTheInspectorAndKeepsWhatItInspected) {
    StartWithPlayer();
    zkEntity* spot = SpotWithReaction("fountain");
    zkEntity* other = SpotWithReaction("well");
    Run("ai_reactioncheck inspector_monster fountain");
    RunFor(wqAIInspector::CHECK_DELAY_MS + 100);
    wqAIInspector* first = wqAIInspector::CurrentInspector();
    ASSERT_NE(first, nullptr);
    // Taken while the inspector still exists. After its removal the pointer may only be compared,
    // while the handle can still be looked up and gives null.
    const int firstHandle = gameLocal.HandleOf(first);

    // No reaction is named this time, so the spot found below can only come from the previous
    // inspector.
    Run("ai_reactioncheck inspector_monster");
    wqAIInspector* second = wqAIInspector::CurrentInspector();
    ASSERT_NE(second, first);
    RunFor(wqAIInspector::CHECK_DELAY_MS + 100);
    EXPECT_EQ(gameLocal.EntityForHandle(firstHandle), nullptr) << "the old inspector is removed";
    EXPECT_EQ(gameLocal.EntityForHandle(second->inspectedEntity), spot) << "taken over from the old one";

    Run("ai_reactionset well");
    wqAIInspector* third = wqAIInspector::CurrentInspector();
    ASSERT_NE(third, second);
    RunFor(wqAIInspector::CHECK_DELAY_MS + 100);
    EXPECT_EQ(gameLocal.EntityForHandle(third->inspectedEntity), other);
    EXPECT_STREQ(third->spawnArgs.GetString("scriptobject"), "inspector") << "respawned from the old one's keys";
}

TEST_F(Inspector, MissingStatesAndReactionsAreGameErrors) {
    StartWithPlayer();
    Run("ai_reactioncheck inspector_plain");
    // The command itself succeeds; the missing state is noticed only when the posted events run.
    EXPECT_EQ(GameError([&] { ServiceEvents(); }), "unable to find state_InspectorIdle");

    SpotWithReaction("fountain");
    zkEntity* bare = Spawn("spot", "bare", "32 0 0");
    Run("ai_reactioncheck inspector_monster bare");
    wqAIInspector* inspector = wqAIInspector::CurrentInspector();
    ASSERT_NE(inspector, nullptr);
    // Calls the check directly instead of waiting for the delay. The bare spot has no
    // def_reaction, so no index can be selected, yet it is still recorded as the inspected entity.
    EXPECT_EQ(GameError([&] { inspector->Event_CheckReactions(bare); }),
              "unable to properly use requested reaction... possibly no reactions on this entity");
    EXPECT_EQ(inspector->reactionIndex, -1);
    EXPECT_EQ(gameLocal.EntityForHandle(inspector->inspectedEntity), bare);
}

}  // namespace
