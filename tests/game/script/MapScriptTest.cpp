// A map's own script is compiled into the program when the map starts, and
// its functions go again when the program restarts.

#include <gtest/gtest.h>

#include <string>

#include "game/GameLocal.h"
#include "game/script/Thread.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/support/SessionStoppingCommon.h"

namespace {

using MapScriptTest = GameWorldTest;

TEST_F(MapScriptTest, TheMapsScriptIsCompiledWhenTheMapStarts) {
    TestHost().fileSystem.AddFile("maps/tiny.script", "float tiny_loaded = 3;\nvoid tiny_setup() { }\n");
    StartTinyMap();
    EXPECT_NE(gameLocal.program.FindFunction("tiny_setup"), nullptr) << Output();
    EXPECT_NE(Output().find("maps/tiny.script': "), std::string::npos) << Output();
    gameLocal.program.Restart();
    EXPECT_EQ(gameLocal.program.FindFunction("tiny_setup"), nullptr);
}

TEST_F(MapScriptTest, AMapWithoutAScriptCompilesNothingMore) {
    StartTinyMap();
    EXPECT_EQ(Output().find("maps/tiny.script"), std::string::npos) << Output();
}

// A function whose frame is larger than a thread's whole locals stack.
std::string OversizedFunction(const char* name) {
    std::string text = std::string("void ") + name + "() {";
    for (int i = 0; i < 100; i++) {
        text += " string s" + std::to_string(i) + ";";
    }
    return text + " }\n";
}

// A thread whose function cannot be entered is a script error. With the
// engine's window up that error ends the map, and the map's end deletes every
// listed thread, the one still being made among them: it goes with its failed
// making alone, once, and the next map plays.
TEST_F(MapScriptTest, AThreadThatCannotBeEnteredEndsTheMapAndTheNextMapPlays) {
    const struct {
        const char* what;
        std::string script;
    } cases[] = {
        {"a thread call", OversizedFunction("big") + "void main() { thread big(); }\n"},
        {"the map's main thread", OversizedFunction("main")},
    };
    StartGame();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestHost().fileSystem.AddFile("maps/tiny.script", c.script);
        SessionStoppingCommon session;
        session.languageDict = TestHost().common.languageDict;
        zkCommon* const hostCommon = common;
        common = &session;
        std::string error;
        try {
            StartMap();
            for (int i = 0; i < 3; i++) {
                Frame();
            }
        } catch (const zkException& raised) {
            error = raised.error;
        }
        common = hostCommon;
        EXPECT_NE(error.find("EnterFuncton: locals stack overflow"), std::string::npos) << error;
        EXPECT_EQ(gameLocal.gameState, GS_NO_MAP);
        EXPECT_EQ(zkThread::CurrentThread(), nullptr);

        TestHost().fileSystem.AddFile("maps/tiny.script", "float tiny_ran;\nvoid main() { tiny_ran = 1; }\n");
        StartMap();
        for (int i = 0; i < 3; i++) {
            Frame();
        }
        const zkVarDef* ran = gameLocal.program.FindDef(nullptr, "tiny_ran", &scriptNamespaceDef);
        ASSERT_NE(ran, nullptr);
        EXPECT_EQ(*ran->value.floatPtr, 1.0f) << "the next map's script runs";
    }
}

// The map's end removes every entity, and a removed entity signals the
// threads that wait for its removal. While the map stops no script runs for
// them: what one spawned would land in a slot the map's end has already
// cleared and outlive the map.
TEST_F(MapScriptTest, NoScriptRunsForAnEntityRemovedAsTheMapEnds) {
    TestHost().fileSystem.AddFile(
        "maps/tiny.script",
        "scriptEvent void onSignal(float signal, entity ent, string func);\n"
        "scriptEvent entity spawn(string classname);\n"
        "scriptEvent void waitFrame();\n"
        "float tiny_removed;\n"
        "void tiny_light_removed() { tiny_removed = tiny_removed + 1; sys.spawn(\"light\"); }\n"
        "void tiny_remove_one() { entity gone = sys.spawn(\"light\");"
        " sys.onSignal(3, gone, \"tiny_light_removed\"); gone.remove(); while (1) { sys.waitFrame(); } }\n"
        "void main() { entity kept = sys.spawn(\"light\"); sys.onSignal(3, kept, \"tiny_light_removed\");"
        " thread tiny_remove_one(); while (1) { sys.waitFrame(); } }\n");
    StartTinyMap();
    for (int i = 0; i < 3; i++) {
        Frame();
    }
    const zkVarDef* removed = gameLocal.program.FindDef(nullptr, "tiny_removed", &scriptNamespaceDef);
    ASSERT_NE(removed, nullptr);
    ASSERT_EQ(*removed->value.floatPtr, 1.0f) << "a removal during play runs the function";

    gameLocal.MapShutdown();
    for (int i = 0; i < ENTITY_SLOT_COUNT; i++) {
        EXPECT_EQ(gameLocal.entities[i], nullptr) << "slot " << i << " outlived the map";
    }
}

}  // namespace
