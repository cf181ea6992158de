// The monster events as scripts and the registry see them: a script that
// declares and calls every script-callable monster event compiles, a
// declaration with the wrong letters does not, and a name declared again
// elsewhere is one event when the letters agree and stops the event system
// at start when they do not.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "game/gamesys/Class.h"
#include "game/specific/monsters/Hawk.h"
#include "game/specific/monsters/harvester/JetpackHarvester.h"
#include "game/specific/monsters/Keeper.h"
#include "game/specific/ai/MonsterAI.h"
#include "game/specific/ai/MonsterEvents.h"
#include "game/specific/monsters/Mutate.h"
#include "game/specific/monsters/MutilatedHuman.h"
#include "game/specific/monsters/SphereBoss.h"
#include "game/specific/monsters/Wraith.h"
#include "game/specific/props/Passageway.h"
#include "game/specific/props/SpawnCase.h"
#include "game/specific/reactions/AIInspector.h"
#include "tests/game/script/ScriptFixture.h"
#include "tests/game/support/EventScriptTypes.h"

namespace {

const zkTypeRecord* const MONSTER_UNIT_CLASSES[] = {
    &wqMonsterAI::Type,    &wqAIInspector::Type,  &wqJetpackHarvesterSimple::Type, &wqKeeperSimple::Type,
    &wqMutate::Type,       &wqMutilatedHuman::Type, &wqAIPassageway::Type,        &wqAISpawnCase::Type,
    &wqSphereBoss::Type,   &wqHawk::Type,         &wqHawkTarget::Type,            &wqWraith::Type,
};

const char* ScriptValue(char letter) {
    switch (letter) {
        case D_EVENT_INTEGER:
        case D_EVENT_FLOAT:
            return "1";
        case D_EVENT_ENTITY:
        case D_EVENT_ENTITY_NULL:
            return "monster";
        case D_EVENT_STRING:
            return "\"name\"";
        default:
            return "'1 2 3'";
    }
}

// "scriptEvent <return> <name>(<type> a1, ...);" as the definition's letters give it.
std::string Declaration(const zkEventDef& def) {
    std::string text = std::string("scriptEvent ") + ScriptType(def.GetReturnType()) + " " + def.GetName() + "(";
    const std::string format = def.GetArgFormat();
    for (size_t i = 0; i < format.size(); i++) {
        text += (i > 0 ? ", " : "") + std::string(ScriptType(format[i])) + " a" + std::to_string(i + 1);
    }
    return text + ");\n";
}

// "monster.<name>(<values>);"
std::string Call(const zkEventDef& def) {
    std::string text = std::string("    monster.") + def.GetName() + "(";
    const std::string format = def.GetArgFormat();
    for (size_t i = 0; i < format.size(); i++) {
        text += (i > 0 ? ", " : "") + std::string(ScriptValue(format[i]));
    }
    return text + ");\n";
}

// Every script-callable event the monster classes answer, plus the unit's unanswered ones, each once.
std::string ScriptCallingEveryMonsterEvent(int& calls) {
    std::set<std::string> seen;
    std::string declarations;
    std::string body;
    const auto add = [&](const zkEventDef& def) {
        if (def.GetName()[0] == '<' || !seen.insert(def.GetName()).second) {
            return;
        }
        declarations += Declaration(def);
        body += Call(def);
    };
    for (const zkTypeRecord* type : MONSTER_UNIT_CLASSES) {
        for (const zkEventCallback* entry = type->eventCallbacks; entry->event != nullptr; entry++) {
            add(*entry->event);
        }
    }
    add(EV_MonsterAI_GetAttackNode);
    add(EV_Hawk_Hawkaction);
    calls = static_cast<int>(seen.size());
    return declarations + "void callEveryMonsterEvent(entity monster) {\n" + body + "}\n";
}

class MonsterEventScripts : public ScriptTest {};

TEST_F(MonsterEventScripts, AScriptCallingEveryMonsterEventCompiles) {
    int calls = 0;
    const std::string script = ScriptCallingEveryMonsterEvent(calls);
    EXPECT_EQ(CompileError(script), "") << script;
    const std::string opcodes = Opcodes("callEveryMonsterEvent");
    int eventCalls = 0;
    for (size_t at = opcodes.find("EVENTCALL"); at != std::string::npos; at = opcodes.find("EVENTCALL", at + 1)) {
        eventCalls++;
    }
    EXPECT_EQ(eventCalls, calls) << "each call compiles into one event call";
    EXPECT_GT(calls, 0);
}

TEST_F(MonsterEventScripts, DeclarationsWithOtherLettersOrReturnsDoNotCompile) {
    const char* wrong[] = {
        "scriptEvent entity findReaction(float name);",
        "scriptEvent float findReaction(string name);",
        "scriptEvent void startSoundDelay(string s, float a, float b);",
        "scriptEvent void callHawk(float a, float b, vector c);",
        "scriptEvent float getAttackNode();",
        "scriptEvent void <flee>();",
    };
    for (const char* text : wrong) {
        program->PrepareCompile();
        EXPECT_NE(CompileError(text), "") << text;
    }
}

// The stored definition error that starting the event system raises, or "no error".
std::string ErrorAtEventStart(const char* name, const char* format, char returnType) {
    const zkEventDef again(name, format, returnType);
    try {
        zkEvent::Init();
    } catch (const zkException& error) {
        return error.error;
    }
    const zkEventDef* first = zkEventDef::FindEvent(name);
    return first != nullptr && again.GetEventNum() == first->GetEventNum() ? "no error" : "another number";
}

class MonsterEventDeclarations : public GameTest {};

TEST_F(MonsterEventDeclarations, ANameDeclaredAgainIsOneEventWhenItAgreesAndAGameErrorWhenNot) {
    struct Case {
        const char* name;
        const char* format;
        char returnType;
        const char* message;
    };
    const Case cases[] = {
        {"findEnemy", "d", 'e', "no error"},
        {"enable", nullptr, 0, "no error"},
        {"<onProjectileLaunch>", "e", 0, "no error"},
        {"findReaction", "d", 'E',
         "zkEvent 'findReaction' defined twice with same name but differing format strings ('d'!='s')."},
        {"getShootTarget", nullptr, 'e',
         "zkEvent 'getShootTarget' defined twice with same name but differing return types ('e'!='E')."},
        {"hawkaction", "ee", 0,
         "zkEvent 'hawkaction' defined twice with same name but differing format strings ('ee'!='ed')."},
    };
    for (const Case& c : cases) {
        // A failed definition stays in the registry for the rest of the program, so each runs in a child.
        // The child ends at once: its exit code is the answer, and the leak check and the destructors of
        // the whole program's objects at a normal exit would cost more than the case itself.
        EXPECT_EXIT(
            {
                const std::string result = ErrorAtEventStart(c.name, c.format, c.returnType);
                std::fputs(result.c_str(), stderr);
                std::_Exit(result == c.message ? 0 : 1);
            },
            testing::ExitedWithCode(0), "")
            << c.name;
    }
}

}  // namespace
