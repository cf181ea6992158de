// Debug lines and arrows, test lights and effects, and the script tools.

#include <gtest/gtest.h>

#include "game/script/ScriptOpcodes.h"
#include "baselib/core/Exception.h"
#include "baselib/mapfile/MapFile.h"
#include "game/GameCVars.h"
#include "game/commands/DebugCommands.h"
#include "game/anim/ModelExport.h"
#include "game/world/PlayerStart.h"
#include "tests/game/commands/CommandFixture.h"
#include "game/world/Light.h"

namespace {

class DebugCommands : public CommandTest {
protected:
    // Debug lines are kept outside the fixture. Without the reset, lines added by one test would
    // show up in the next, and the first listing below expects none.
    void TearDown() override {
        ResetDebugCommands();
        CommandTest::TearDown();
    }
};

// A line's number is its rank among the lines in use, not a fixed slot. Once number 0 is removed,
// the line to 2 2 2 becomes 0 and the arrow becomes 1, so blinkline 1 reaches the arrow. Its row
// ends in 2 1 1: colour 2, blinking, arrow.
TEST_F(DebugCommands, LinesAreNumberedByRankAmongTheUsedOnes) {
    StartWithPlayer();
    EXPECT_EQ(Run("listLines"), "line num: x1     y1     z1     x2     y2     z2     c  b  a\nno debug lines\n");
    EXPECT_EQ(Run("addline 1 2 3"), "usage: addline <x y z> <x y z> <color>\n");
    Run("addline 0 0 0 1 1 1");
    Run("addline 0 0 0 2 2 2 7");
    Run("addarrow 0 0 0 3 3 3 2");
    EXPECT_EQ(Run("removeline 0"), "");
    EXPECT_EQ(Run("blinkline 1"), "");
    // Two lines are left at this point, with the numbers 0 and 1, so 5 matches none of them.
    EXPECT_EQ(Run("removeline 5"), "line not found\n");
    EXPECT_EQ(Run("listLines"),
              "line num: x1     y1     z1     x2     y2     z2     c  b  a\n"
              "line   0: 0.00   0.00   0.00   2.00   2.00   2.00   7  0  0\n"
              "line   1: 0.00   0.00   0.00   3.00   3.00   3.00   2  1  1\n");
    EXPECT_EQ(Run("removeline -4"), "") << "a negative number removes the first used line";
    // The line to 2 2 2 had rank 0 and is the one that went. The arrow's row holds no "2.00",
    // since its colour is printed as a plain 2.
    EXPECT_EQ(Run("listLines").find("2.00"), std::string::npos);
}

TEST_F(DebugCommands, LinesDrawInTheirColoursAndBlinkEvery512Milliseconds) {
    StartWithPlayer();
    Run("addline 0 0 0 1 0 0");
    Run("addline 0 0 0 0 1 0 7");
    Run("blinkline 1");
    // Starting the map or running the commands may have drawn something already, so the record is
    // emptied to hold just the two calls below.
    renderWorld.drawn.clear();
    gameLocal.time = 512;
    DrawDebugLines();
    gameLocal.time = 0;
    DrawDebugLines();
    // The first two entries come from the call at time 512 and the third from the call at time 0,
    // where the blinking line is left out. An entry is the colour, the start and the end: no
    // colour argument gives black, 7 gives white.
    EXPECT_EQ(renderWorld.drawn, (std::vector<std::string>{"line 0 0 0 1 0 0 0 to 1 0 0",
                                                           "line 1 1 1 1 0 0 0 to 0 1 0",
                                                           "line 0 0 0 1 0 0 0 to 1 0 0"}));
}

TEST_F(DebugCommands, AnArrowStraightUpGetsItsHeadInTheXZPlane) {
    StartWithPlayer();
    // An arrow takes four lines: the shaft, two edges from the tip to the corners of the head, and
    // the base that joins the corners. This one has no horizontal part from which a sideways
    // direction could be taken, so the head needs a fixed one, here x.
    Run("addarrow 0 0 0 0 0 10 1");
    renderWorld.drawn.clear();
    DrawDebugLines();
    // Head size min(0.2 * 10, 3) = 2, base at z 8, half width 0.8 along x.
    EXPECT_EQ(renderWorld.drawn, (std::vector<std::string>{"line 1 0 0 1 0 0 0 to 0 0 10",
                                                           "line 1 0 0 1 0 0 10 to 0.8 0 8",
                                                           "line 1 0 0 1 0 0 10 to -0.8 0 8",
                                                           "line 1 0 0 1 0.8 0 8 to -0.8 0 8"}));
}

TEST_F(DebugCommands, ScriptCompilesNumberedConsoleFunctions) {
    StartWithPlayer();
    // The text after the command name is compiled as the body of a function. Here "thing" is no
    // known name, so the compile fails and prints its error.
    EXPECT_NE(Run("script thing go").find("Error: ParseValue():: Unknown value \"thing\"\n"), std::string::npos)
        << "a console compile prints its error without a position";
    Run("script float x = 1");
    // The failed line above has already used up number 0, so the first function that compiles is
    // number 1.
    const scriptFunction_t* func = gameLocal.program.FindFunction("ConsoleFunction_1");
    ASSERT_NE(func, nullptr);
    EXPECT_GT(func->firstStatement, 0);
    // The body is a single float initialiser, so the function's first statement has to be the
    // float store.
    EXPECT_EQ(gameLocal.program.GetStatement(func->firstStatement).opcode, OP_STORE_F);
}

TEST_F(DebugCommands, CallChecksItsFunctionAndPrintsTheReturnKey) {
    StartWithPlayer();
    const char* usage = "Usage: call <retKey> <script function name> <param1> <param2> ....\n";
    EXPECT_EQ(Run("call"), usage);
    // A return key alone is not enough. The function name is the second word, so both short forms
    // print the usage.
    EXPECT_EQ(Run("call result"), usage);
    EXPECT_EQ(Run("call result nowhere"), "Unknown function 'nowhere'.\n");
    // In this test it is the first console function, so it gets number 0. It returns nothing,
    // which leads to the warning about the return key and the empty result below.
    Run("script float go = 1");
    // The return key is the binding's first word: the binding warns that no function has its name.
    EXPECT_EQ(Run("call result ConsoleFunction_0 1 2"),
              "^3WARNING: ^1wqFuncParmAccessor: Function result did not exist\n"
              "^3WARNING: ^1Return key assigned for function (ConsoleFunction_0) that returns void\n\nresult: \n");
    // With an empty key there is no warning about a void return and no result line. The two blanks
    // in the message surround the empty name.
    EXPECT_EQ(Run("call \"\" ConsoleFunction_0"), "^3WARNING: ^1wqFuncParmAccessor: Function  did not exist\n");
}

TEST_F(DebugCommands, CallRefusesScriptEventsByName) {
    StartWithPlayer();
    // The declaration makes the event's name known to the script program, so the call below can
    // find it and has to refuse it for being an event.
    ASSERT_TRUE(gameLocal.program.CompileSource("console", "scriptEvent float numTargets();\n", true));
    EXPECT_EQ(Run("call result numTargets"), "Can't call eventDefs (numTargets) from console\n");
    // The event's name is a prefix of this one. The answer has to be that the function is unknown,
    // which shows that whole names are compared.
    EXPECT_EQ(Run("call result numTargetsToo"), "Unknown function 'numTargetsToo'.\n");
    Run("script float go = 1");
    EXPECT_EQ(Run("call numTargets ConsoleFunction_0"), "Can't call eventDefs (numTargets) from console\n")
        << "the binding takes a first word that names an event as its function";
}

TEST_F(DebugCommands, CallPassesItsTextArgumentsAndPrintsTheResult) {
    StartWithPlayer();
    ASSERT_TRUE(gameLocal.program.CompileSource(
        "console", "float add(float a, vector v, float b) { return a + v * '0 1 0' + b; }\n", true));
    // The quoted vector arrives as one argument. Multiplying two vectors in script gives their dot
    // product, so '1 10 100' times '0 1 0' is 10, and 2 + 10 + 3 makes 15. Each word has to reach
    // its own parameter for that sum to come out.
    EXPECT_EQ(Run("call sum add 2 \"1 10 100\" 3"),
              "^3WARNING: ^1wqFuncParmAccessor: Function sum did not exist\nsum: 15.00\n");
}

TEST_F(DebugCommands, ReloadScriptEndsInAGameErrorAfterTheMapShutdown) {
    StartWithPlayer();
    // The command leaves by exception, so Run does not return its output and the message has to be
    // read from the recorded errors.
    EXPECT_THROW(Run("reloadScript"), zkException);
    EXPECT_EQ(TestHost().common.errors.back(), "Exiting map to reload scripts");
    // The player is gone although the command ended in an exception, so the map was shut down
    // before the error was raised.
    EXPECT_EQ(gameLocal.GetLocalPlayer(), nullptr);
}

TEST_F(DebugCommands, TestLightsTakeTheFirstFreeName) {
    StartWithPlayer();
    // Occupies the first name the command would try, so the new light has to move on to light_1.
    Spawn("light", "light_0");
    // The first argument is the radius, stored under "light". What follows is taken as key and
    // value pairs, here color and red.
    EXPECT_EQ(Run("testPointLight 120 color red"), "Created new point light\n");
    const zkEntity* light = gameLocal.FindEntity("light_1");
    ASSERT_NE(light, nullptr);
    EXPECT_STREQ(light->spawnArgs.GetString("light"), "120");
    EXPECT_STREQ(light->spawnArgs.GetString("color"), "red");
    EXPECT_EQ(Run("testLight lights/round"), "Created new light\n");
    const zkEntity* projected = gameLocal.FindEntity("spawned_light_0");
    ASSERT_NE(projected, nullptr);
    // The name was given without an extension, and the command added ".tga". The projected light
    // also counts under a name prefix of its own, so it starts at 0 although light_0 and light_1
    // exist.
    EXPECT_STREQ(projected->spawnArgs.GetString("texture"), "lights/round.tga");
    EXPECT_STREQ(projected->spawnArgs.GetString("light_end"), "1000 0 0");

    ASSERT_TRUE(projected->IsType(zkLight::Type));
    Frame();
    // Read before popLight runs: the command deletes the light, and the pointer must not be used
    // after that.
    const int handle = static_cast<const zkLight*>(projected)->GetLightHandle();
    EXPECT_GE(handle, 0) << "a light is in the render world from its first present";
    EXPECT_EQ(Run("popLight"), "Removing light " + std::to_string(handle) + "\n");
    EXPECT_EQ(gameLocal.FindEntity("spawned_light_0"), nullptr) << "the most recently spawned goes first";
}

// Without an argument the lights go and the map file stays as it is; with one, a light of the map leaves the
// map file too and goes even when bound, while a bound light the map does not name stays either way.
TEST_F(DebugCommands, ClearLightsKeepsBoundLightsAndWithAnArgumentTakesMapLightsOutOfTheMap) {
    StartWithPlayer();
    const zkMapFile* map = gameLocal.GetLevelMap();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->FindEntity("lamp"), nullptr);
    Spawn("light", "loose");
    // Binding is what protects this light from the plain form of the command. The loose one
    // differs from it only in that.
    Spawn("light", "held")->Bind(gameLocal.FindEntity("crate0"), true);
    EXPECT_EQ(Run("clearLights"), "Clearing all lights.\n");
    EXPECT_EQ(gameLocal.FindEntity("lamp"), nullptr);
    EXPECT_EQ(gameLocal.FindEntity("loose"), nullptr);
    EXPECT_NE(gameLocal.FindEntity("held"), nullptr) << "a bound light stays";
    EXPECT_NE(map->FindEntity("lamp"), nullptr) << "without an argument the map file is not touched";

    // The first lamp is gone from the game, but its entry is still in the map file. A new light
    // with the same name therefore counts as a light of the map, this time a bound one.
    Spawn("light", "lamp")->Bind(gameLocal.FindEntity("crate1"), true);
    EXPECT_EQ(Run("clearLights map"), "Clearing all lights.\n");
    EXPECT_EQ(gameLocal.FindEntity("lamp"), nullptr) << "a light of the map goes even when bound";
    // The map pointer was taken before both commands, so the entry was removed from the loaded map
    // itself and not from a copy.
    EXPECT_EQ(map->FindEntity("lamp"), nullptr);
    EXPECT_NE(gameLocal.FindEntity("held"), nullptr);
}

TEST_F(DebugCommands, PopLightWithAnArgumentAlsoTakesTheLightOutOfTheMap) {
    StartWithPlayer();
    const zkMapFile* map = gameLocal.GetLevelMap();
    ASSERT_NE(map, nullptr);
    // This is the most recently spawned light, so popLight would take it first if it did not skip
    // bound lights. It takes the lamp instead.
    Spawn("light", "held")->Bind(gameLocal.FindEntity("crate0"), true);
    EXPECT_NE(Run("popLight map").find("Removing light "), std::string::npos) << "the bound light is passed over";
    EXPECT_EQ(gameLocal.FindEntity("lamp"), nullptr);
    EXPECT_EQ(map->FindEntity("lamp"), nullptr);
    EXPECT_NE(gameLocal.FindEntity("held"), nullptr);
    // The held light still exists, yet the command reports nothing to clear, because bound lights
    // do not count for it.
    EXPECT_EQ(Run("popLight"), "No lights to clear.\n");
}

TEST_F(DebugCommands, TestFxReplacesTheLastEffectAndWithoutANameOnlyRemovesIt) {
    StartWithPlayer();
    Run("testFx fx/sparks");
    zkEntity* first = gameLocal.testFxEntity;
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->spawnArgs.GetString("fx"), "fx/sparks");
    // Without a name the command stops after its first half, which removes the effect started
    // before, so the pointer ends up null.
    Run("testFx");
    EXPECT_EQ(gameLocal.testFxEntity, nullptr);

    Run("testFx fx/smoke");
    EXPECT_EQ(Run("remove wqEntityFx"), "1 wqEntityFx entities removed\n");
    // The removal is queued, so the entity is deleted when the events run. The game's pointer to
    // it has to be cleared by then.
    ServiceEvents();
    EXPECT_EQ(gameLocal.testFxEntity, nullptr) << "an effect removed otherwise is forgotten, not deleted twice";
    // With a stale pointer this call would delete the effect a second time. With a cleared one it
    // has nothing to do.
    Run("testFx");
}

TEST_F(DebugCommands, ExportersBuildDefinitionFileNamesAndForceOnlyForReexport) {
    StartWithPlayer();
    // One up-to-date mesh: only a forced export needs the (absent) converter.
    const std::string section = "export {\n mesh models/a.mb\n}\n";
    TestHost().fileSystem.AddFile("def/monsters.def", section);
    TestHost().fileSystem.AddFile("def/player.def", section);
    TestHost().fileSystem.AddFile("models/a.mb", "source");
    // The output file records the command line that made it. The line matches the mesh entry of
    // the section, so a plain export finds nothing to do.
    TestHost().fileSystem.AddFile("models/a.md5mesh",
                                  "MD5Version 10\ncommandline \"mesh models/a.mb -dest models/a.md5mesh -game Vantrel\"\n");
    Run("exportmodels");
    // The bare name becomes def/monsters.def. The call before it, without a name, must not need
    // the converter either.
    Run("exportmodels monsters");
    EXPECT_FALSE(zkExportJob::converterChecked) << "def/monsters.def read, its output up to date";
    EXPECT_EQ(Output().find("Could not load"), std::string::npos) << Output();
    // A name that already ends in ".def" is accepted as well. The forced form ignores that the
    // mesh is up to date, so it reaches the converter and fails there.
    Run("reexportmodels player.def");
    EXPECT_NE(Output().find("Failed to export 'models/a.mb' : Maya not installed in registry."), std::string::npos)
        << Output();
    // The flag is static. If it stayed set, a later plain export would be forced too.
    EXPECT_FALSE(zkExportJob::exportForced);
    zkExportJob::ShutdownConverter();
}

TEST_F(DebugCommands, ExportersNeedCheatsButNoLivingPlayer) {
    zkPlayer* player = StartWithPlayer();
    // With developer on, a dead player may cheat anyway, so the test could not tell whether the
    // command asks for a living one.
    const ScopedCVarValue dev(developer, 0);
    TestHost().fileSystem.AddFile("def/monsters.def", "export {\n mesh models/a.mb\n}\n");
    TestHost().fileSystem.AddFile("models/a.mb", "source");
    player->health = 0;
    ASSERT_TRUE(player->IsDead());
    const std::string output = Run("exportmodels monsters");
    EXPECT_EQ(output.find("You must be alive to use this command."), std::string::npos) << output;
    // The failure is the proof wanted here: the command got past the guard and as far as the
    // converter.
    EXPECT_NE(output.find("Failed to export 'models/a.mb' : Maya not installed in registry."), std::string::npos)
        << output;
    // Also clears converterChecked, which the export above has set. Without this the check after
    // the refused command would fail.
    zkExportJob::ShutdownConverter();

    gameLocal.isMultiplayer = true;
    TestHost().cvarSystem.Set("net_allowCheats", "0");
    EXPECT_EQ(Run("reexportmodels monsters"), "Not allowed in multiplayer.\n");
    EXPECT_FALSE(zkExportJob::converterChecked) << "a refused command exports nothing";
    gameLocal.isMultiplayer = false;
}

TEST_F(DebugCommands, ReloadAnimsNeedsCheatsButNoLivingPlayer) {
    zkPlayer* player = StartWithPlayer();
    const ScopedCVarValue dev(developer, 0);
    player->health = 0;
    ASSERT_TRUE(player->IsDead());
    // No output means no refusal, although the player is dead and developer is off. Multiplayer
    // without cheats still stops the command below.
    EXPECT_EQ(Run("reloadanims"), "");
    gameLocal.isMultiplayer = true;
    TestHost().cvarSystem.Set("net_allowCheats", "0");
    EXPECT_EQ(Run("reloadanims"), "Not allowed in multiplayer.\n");
    gameLocal.isMultiplayer = false;
}

TEST_F(DebugCommands, DebugWithoutANameResetsTheDebugger) {
    StartWithPlayer();
    // Set to something other than 0 first, so the reset can be seen.
    g_debugger.SetInteger(1);
    EXPECT_EQ(Run("debug"), "Usage: Debug <EntityName>\n");
    EXPECT_EQ(g_debugger.GetInteger(), 0);
    EXPECT_THROW(Run("gameError"), zkException);
    EXPECT_EQ(TestHost().common.errors.back(), "game error");
}

}  // namespace
