// GUI command strings: activation, scripts, printing, and words that no
// entity handles, which reach the console only as the game's own harmless
// commands; GUIs loaded from the "gui" keys with their parameters.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "game/commands/SpawnCommands.h"
#include "game/script/Program.h"
#include "tests/game/entity/FxFixture.h"
#include "tests/game/support/GuiManagerDouble.h"

namespace {

// The panel is the entity that carries the GUI and the visitor is the one using it. The panel
// targets the gate, a teleporter, so an activation that gets through shows as its activator
// standing at 300 40 8.
class EntityGui : public FxWorldTest {
protected:
    void SetUp() override {
        // Added before the base SetUp, so that the script is in place when the world is set up;
        // the script test later looks up fnRuns in the loaded program.
        TestHost().fileSystem.AddFile("maps/tiny.script",
                                      "float fnRuns;\nnamespace ns { void fn() { fnRuns = fnRuns + 1; } }\n");
        FxWorldTest::SetUp();
        panel = Spawn("light", {{"name", "panel"}, {"origin", "20 0 0"}, {"target", "gate"}});
        visitor = Spawn("light", {{"name", "visitor"}, {"origin", "10 0 0"}});
        Spawn("func_teleporter", {{"name", "gate"}, {"triggered", "1"}, {"origin", "300 40 8"}});
        // The panel was spawned before the gate, so its "target" key can be resolved to an entity
        // only now.
        panel->CollectTargets();
    }
    // The activator comes first and the GUI's entity second; mixing them up would send the wrong
    // one through the gate.
    bool Run(const char* commands) { return zkEntity::HandleGuiCommands(visitor, panel, commands); }

    zkEntity* panel = nullptr;
    zkEntity* visitor = nullptr;
};

TEST_F(EntityGui, ActivateWithoutANameActivatesTheTargetsAndCloseEndsTheGui) {
    EXPECT_TRUE(Run("activate ; close"));
    // Parameter 7 is the mark an activate leaves on the GUI's entity, set at once, while the
    // gate's move is checked after a frame.
    EXPECT_EQ(panel->renderEntity.materialParms[7], 1.0f);
    Frame();
    EXPECT_EQ(visitor->GetPhysics()->GetOrigin(), zkVec3(300.0f, 40.0f, 8.0f)) << "the gate moved its activator";
    // The result reports a close, not success: an activate alone, a close without a GUI entity and
    // an empty string give false.
    EXPECT_FALSE(Run("activate"));
    EXPECT_FALSE(zkEntity::HandleGuiCommands(visitor, nullptr, "close"));
    EXPECT_FALSE(Run(""));
}

TEST_F(EntityGui, ActivatingAnEntityThatDoesNotExistStillMarksTheGui) {
    EXPECT_FALSE(Run("activate nobody"));
    EXPECT_EQ(panel->renderEntity.materialParms[7], 1.0f);
    Frame();
    // An unknown name does not fall back to the panel's targets, or the gate would have moved the
    // visitor.
    EXPECT_EQ(visitor->GetPhysics()->GetOrigin(), zkVec3(10.0f, 0.0f, 0.0f));
}

TEST_F(EntityGui, ANamedActivateReachesThatEntityWithTheActivator) {
    zkEntity* outsider = Spawn("light", {{"name", "outsider"}, {"origin", "-40 0 0"}});
    // Here the visitor carries the GUI. It has no targets, so the gate can be reached only by its
    // name.
    EXPECT_FALSE(zkEntity::HandleGuiCommands(outsider, visitor, "activate gate"));
    EXPECT_EQ(visitor->renderEntity.materialParms[7], 1.0f);
    Frame();
    EXPECT_EQ(outsider->GetPhysics()->GetOrigin(), zkVec3(300.0f, 40.0f, 8.0f)) << "the gate moved the activator";
    EXPECT_EQ(visitor->GetPhysics()->GetOrigin(), zkVec3(10.0f, 0.0f, 0.0f)) << "the GUI's entity stays";
}

TEST_F(EntityGui, DelayedActivateActivatesTheTargetsOnlyAfterItsDelay) {
    const int start = gameLocal.time;
    EXPECT_FALSE(Run("delayedactivate 500"));
    // Both loops share this limit, which ends the test if the clock stops advancing.
    constexpr int FRAME_LIMIT = 1000;
    int frames = 0;
    // Stops at the last frame before the delay ends: with 16 ms frames from the start that is 496
    // ms, since 496 + 16 is no longer below 500.
    while (gameLocal.time + USERCMD_MSEC < start + 500 && frames++ < FRAME_LIMIT) {
        Frame();
    }
    EXPECT_EQ(visitor->GetPhysics()->GetOrigin(), zkVec3(10.0f, 0.0f, 0.0f)) << "not before the delay";
    while (gameLocal.time < start + 500 + USERCMD_MSEC && frames++ < FRAME_LIMIT) {
        Frame();
    }
    EXPECT_EQ(visitor->GetPhysics()->GetOrigin(), zkVec3(300.0f, 40.0f, 8.0f));
}

TEST_F(EntityGui, RunScriptStartsTheScopedFunctionAndPrintJoinsItsWords) {
    // The spaces split the name into three words, which are joined again to ns::fn.
    Run("runScript ns :: fn ; print a b");
    char expected[64];
    // The message names the activator, not the panel, and gives its entity number in hexadecimal.
    std::snprintf(expected, sizeof(expected), "ent gui 0x%x 'visitor': ab\n", visitor->entityNumber);
    EXPECT_NE(Output().find(expected), std::string::npos) << Output();
    const zkVarDef* runs = gameLocal.program.FindDef(nullptr, "fnRuns", &scriptNamespaceDef);
    ASSERT_NE(runs, nullptr);
    EXPECT_EQ(*runs->value.floatPtr, 0.0f) << "the thread starts with the next frame";
    // Two frames and a count of 1 show that the function ran once and was not started again.
    Frame();
    Frame();
    EXPECT_EQ(*runs->value.floatPtr, 1.0f);
    // A name that breaks off after its scope and a function that does not exist both stop with an
    // exception.
    EXPECT_THROW(Run("runScript ns ::"), zkException);
    EXPECT_THROW(Run("runScript missing"), zkException);
}

TEST_F(EntityGui, SetKeyValAndSetShaderParmChangeTheirEntities) {
    // The quotes keep the three numbers together as one value. The first command names its entity,
    // while the second acts on the GUI's own.
    Run("setkeyval visitor colour \"0 1 0\" ; setshaderparm 5 0.5");
    EXPECT_STREQ(visitor->spawnArgs.GetString("colour"), "0 1 0");
    EXPECT_EQ(panel->renderEntity.materialParms[5], 0.5f);
    Run("setshaderparm 6 -0.25 ; setshaderparm 4 -2");
    EXPECT_EQ(panel->renderEntity.materialParms[6], -0.25f) << "a negative value is one number";
    EXPECT_EQ(panel->renderEntity.materialParms[4], -2.0f);
    EXPECT_EQ(Output().find("sending to console"), std::string::npos) << "no number is left over as a command";
    // An unknown entity and a command without key and value are both passed over, and the word
    // "nobody" must not end up as a key on the visitor.
    Run("setkeyval nobody colour red ; setkeyval visitor");
    EXPECT_EQ(visitor->spawnArgs.FindKey("nobody"), nullptr);
}

TEST_F(EntityGui, OnlyTheGamesOwnHarmlessCommandsReachTheConsoleAndNoneInMultiplayer) {
    struct Case {
        const char* commands;
        std::vector<std::string> executed;
    };
    // Case does not matter for the match, and the word is passed on as it was typed, as
    // "CenterView" shows.
    for (const Case& c : {Case{"centerview", {"centerview"}}, Case{"quit", {}}, Case{"exec x", {}},
                          Case{"god", {}}, Case{"CenterView ; quit", {"CenterView"}}}) {
        SCOPED_TRACE(c.commands);
        commands.buffered.clear();
        Run(c.commands);
        EXPECT_EQ(commands.buffered, c.executed);
    }
    // This line is printed for a refused word too, so only the buffered commands tell what was
    // really passed on.
    EXPECT_NE(Output().find("sending to console: quit\n"), std::string::npos);
    EXPECT_NE(Output().find("refused 'quit'"), std::string::npos);
    // After "exec" its argument is taken as a command word of its own and refused under its own
    // name.
    EXPECT_NE(Output().find("refused 'x'"), std::string::npos);
    commands.buffered.clear();
    gameLocal.isMultiplayer = true;
    Run("centerview");
    // Put back before the check, as gameLocal is shared and the flag would otherwise stay set.
    gameLocal.isMultiplayer = false;
    EXPECT_TRUE(commands.buffered.empty());
}

// A GUI whose script answers every event with the same commands.
class AnsweringGui : public RecordingGui {
public:
    explicit AnsweringGui(const char* commands) : answer(commands) {}
    // The pointer leads into the string this object keeps, so it is valid for as long as the GUI
    // is.
    const char* HandleEvent(const zkSysEvent*, int, bool*) override { return answer.c_str(); }
    std::string answer;
};

TEST_F(EntityGui, ANamedEventReachesEveryGuiAndTheirCommandsRunOnTheirEntity) {
    AnsweringGui first("setshaderparm 5 0.5");
    AnsweringGui third("setshaderparm 6 2");
    panel->renderEntity.gui[0] = &first;
    // Slot 1 is left out, so the event has to get past a gap to reach the third GUI.
    panel->renderEntity.gui[2] = &third;
    panel->HandleGuiNamedEvent("doorOpen");
    EXPECT_EQ(first.events, std::vector<std::string>{"doorOpen"});
    EXPECT_EQ(third.events, std::vector<std::string>{"doorOpen"});
    EXPECT_EQ(panel->renderEntity.materialParms[5], 0.5f);
    EXPECT_EQ(panel->renderEntity.materialParms[6], 2.0f);
    EXPECT_NE(visitor->renderEntity.materialParms[5], 0.5f);
    // Both GUIs are locals of this test while the panel lives on, so its pointers to them are
    // cleared before they go.
    panel->renderEntity.gui[0] = nullptr;
    panel->renderEntity.gui[2] = nullptr;
}

TEST_F(EntityGui, GuisLoadFromTheirKeysWithTheirParameters) {
    GuiManagerDouble guis;
    // "gui" fills slot 0 and "gui3" slot 2: the number in a key is one more than its slot.
    zkEntity* screen = Spawn("light", {{"name", "screen"}, {"gui", "guis/a.gui"}, {"gui3", "guis/c.gui"},
                                       {"gui_parm1", "hello"}, {"gui_noninteractive", "1"}});
    screen->LoadGuis();
    ASSERT_NE(screen->renderEntity.gui[0], nullptr);
    ASSERT_NE(screen->renderEntity.gui[2], nullptr);
    RecordingGui* first = guis.Gui("guis/a.gui");
    EXPECT_EQ(first->strings["gui_parm1"], "hello");
    // This key loses its "gui_" prefix on the way to the GUI, while "gui_parm1" keeps its full
    // name.
    EXPECT_TRUE(first->bools["noninteractive"]);
    EXPECT_EQ(guis.asked.back(), "guis/c.gui 110");
    // A null GUI is accepted and ignored.
    zkEntity::ApplyGuiSpawnParms(nullptr, &screen->spawnArgs);
    const int startups = first->startups;
    zkEntity::ApplyGuiSpawnParms(first, nullptr);
    EXPECT_EQ(first->startups, startups) << "nothing applied without arguments";
}

}  // namespace
