// A map's own script is compiled into the program when the map starts, and
// its functions go again when the program restarts.

#include <gtest/gtest.h>

#include "game/GameLocal.h"
#include "tests/game/GameWorldFixture.h"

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

}  // namespace
