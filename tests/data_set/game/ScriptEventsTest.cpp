// The data set's script header against the game module: the header compiles
// (so every event it declares is one of the module's, with the module's
// arguments and return), and a call to every script event the module defines
// compiles from the header alone.

#include <gtest/gtest.h>

#include <string>

#include "game/gamesys/Event.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/script/ScriptFixture.h"

namespace {

// The script type of an argument or return letter.
std::string TypeFor(char letter) {
    switch (letter) {
        case D_EVENT_VOID:
            return "void";
        case D_EVENT_VECTOR:
            return "vector";
        case D_EVENT_STRING:
            return "string";
        case D_EVENT_ENTITY:
        case D_EVENT_ENTITY_NULL:
            return "entity";
        default:
            return "float";
    }
}

// A value of the script type an argument letter takes.
std::string ArgumentFor(char letter) {
    switch (letter) {
        case D_EVENT_VECTOR:
            return "'0 0 0'";
        case D_EVENT_STRING:
            return "\"\"";
        case D_EVENT_ENTITY:
        case D_EVENT_ENTITY_NULL:
            return "$null_entity";
        default:
            return "0";
    }
}

// The declaration the header needs for the event, as a failure names it.
std::string DeclarationOf(const zkEventDef& event) {
    std::string parms;
    int number = 1;
    for (const char* letter = event.GetArgFormat(); *letter != '\0'; letter++, number++) {
        parms += (parms.empty() ? "" : ", ") + TypeFor(*letter) + " parm" + std::to_string(number);
    }
    return "scriptEvent " + TypeFor(event.GetReturnType()) + " " + event.GetName() + "(" + parms + ");";
}

// Whether scripts can name the event: events named "<...>" are the game's own, posted only by its code.
bool ScriptCallable(const zkEventDef& event) { return event.GetName()[0] != '<'; }

class DataSetScriptEvents : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        TestHost().fileSystem.AddFile("script/tolm_defs.script",
                                      ReadTestData("../../data/base/script/tolm_defs.script"));
    }
};

TEST_F(DataSetScriptEvents, TheHeaderCompilesAgainstTheModulesEvents) {
    EXPECT_EQ(CompileError(""), "");
}

TEST_F(DataSetScriptEvents, ACallToEveryEventOfTheModuleCompilesFromTheHeader) {
    std::string missing;
    int callable = 0;
    int failed = 0;
    for (int i = 0; i < zkEventDef::NumEvents(); i++) {
        const zkEventDef& event = *zkEventDef::GetEventByNumber(i);
        if (!ScriptCallable(event)) {
            continue;
        }
        callable++;
        std::string arguments;
        for (const char* letter = event.GetArgFormat(); *letter != '\0'; letter++) {
            arguments += (arguments.empty() ? "" : ", ") + ArgumentFor(*letter);
        }
        const std::string call = "void call_" + std::to_string(i) + "(entity e) {\n    e." + event.GetName() + "(" +
                                 arguments + ");\n}\n";
        if (!CompileError(call).empty()) {
            failed++;
            missing += "\n" + DeclarationOf(event);
        }
    }
    EXPECT_GT(callable, 0);
    EXPECT_EQ(failed, 0) << failed << " of " << callable << " events cannot be called from the header:" << missing;
}

}  // namespace
