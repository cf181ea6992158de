// The system library scripts call on `sys`: text, entity lookup, signals,
// cvars, commands and the checks that protect them from hostile scripts.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/GameLocal.h"
#include "game/projectiles/Projectile.h"
#include "tests/game/script/InterpreterFixture.h"
#include "tests/game/support/GameFakes.h"
#include "tests/game/support/QuietGui.h"
#include "tests/support/TestHost.h"

namespace {

using SysEventsTest = InterpreterTest;

// The four calls cover both ends of the clamping. In strMid a count of 10 from position 2 is cut
// to the four letters left, giving "cdef", and a start of 5 in a three-letter text gives an empty
// piece. A count of -1 acts as 0: strLeft then takes nothing, while strSkip skips nothing and
// gives back the whole text.
TEST_F(SysEventsTest, StringPiecesClampTheirCounts) {
    Compile("string a; string b; string c; string d;\n"
            "void t() { a = sys.strMid(\"abcdef\", 2, 10); b = sys.strMid(\"abc\", 5, 1); c = sys.strLeft(\"abc\", -1);\n"
            "  d = sys.strSkip(\"abc\", -1); }");
    Start("t");
    EXPECT_EQ(GlobalString("a"), "cdef");
    EXPECT_EQ(GlobalString("b"), "");
    EXPECT_EQ(GlobalString("c"), "");
    EXPECT_EQ(GlobalString("d"), "abc");
}

// The zero vector has no direction: normalising it gives it back rather than
// dividing by its length; a failed assertion never stops the script.
TEST_F(SysEventsTest, NormalisingTheZeroVectorGivesZeroAndAssertionsNeverStop) {
    // The script declares assert itself before calling it, as later tests do for other events they
    // need. The second vector has length 5, so it normalises to 3/5 and 4/5.
    Compile("scriptEvent void assert(float condition);\nvector z; vector x; float after;\n"
            "void t() { z = sys.vecNormalize('0 0 0'); x = sys.vecNormalize('0 3 4'); sys.assert(0);\n"
            "  after = 1; }");
    Start("t");
    // The exact comparison also catches a division of 0 by 0, since the resulting NaN is equal to
    // nothing.
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(GlobalVector("z")[i], 0.0f) << i;
    }
    EXPECT_FLOAT_EQ(GlobalVector("x")[1], 0.6f);
    EXPECT_FLOAT_EQ(GlobalVector("x")[2], 0.8f);
    // Only the statement after the failed assertion sets this, so a 1 proves that the thread went
    // on.
    EXPECT_EQ(GlobalFloat("after"), 1.0f);
}

TEST_F(SysEventsTest, GetEntityReadsASlotNumberAfterAStar) {
    Compile("entity e; entity none; entity zero; void t() { e = sys.getEntity(\"*5\"); none = sys.getEntity(\"*6\");\n"
            "  zero = sys.getEntity(\"*\"); }\n"
            "void far() { e = sys.getEntity(\"*9000\"); }\n"
            "void huge() { e = sys.getEntity(\"*99999999999999999999\"); }");
    SpawnProbe(5, "five");
    SpawnProbe(0, "first");
    Start("t");
    // An entity variable holds the slot number plus one, which leaves 0 free to mean no entity.
    // Slot 5 is therefore read back as 6 and the empty slot 6 as 0. A star with no digits counts
    // as slot 0, which is occupied here, and gives 1.
    EXPECT_EQ(*gameLocal.program.FindDef(nullptr, "e", &scriptNamespaceDef)->value.intPtr, 6);
    EXPECT_EQ(*gameLocal.program.FindDef(nullptr, "none", &scriptNamespaceDef)->value.intPtr, 0);
    EXPECT_EQ(*gameLocal.program.FindDef(nullptr, "zero", &scriptNamespaceDef)->value.intPtr, 1);
    // A number outside the slots ends the thread with an error, whereas an empty slot inside them
    // merely gives no entity.
    EXPECT_NE(RunError("far").find("Entity number in string out of range."), std::string::npos);
    EXPECT_NE(RunError("huge").find("Entity number in string out of range."), std::string::npos)
        << "a number past the integer range does not wrap into the slots";
}

// The text is quoted on a command line: it must not close the quotes and
// add commands of its own.
TEST_F(SysEventsTest, SayDropsQuotesSeparatorsLineBreaksAndControlBytes) {
    // After C++ and script escaping the first text is x"; quit; say " and would end the quoted
    // argument at its first quote. With both quotes and both semicolons dropped, the rest stays
    // one harmless-looking argument: x quit say, with its spaces kept. The second text loses its
    // line feed and carriage return, which leaves abc.
    Compile("void t() { sys.say(\"x\\\"; quit; say \\\"\"); sys.say(\"a\\nb\\rc\"); }");
    Start("t");
    ASSERT_EQ(commands.buffered.size(), 2u);
    EXPECT_EQ(commands.buffered[0], "say \"x quit say \"");
    EXPECT_EQ(commands.buffered[1], "say \"abc\"");
}

// A protected cvar reads as empty text, and as 0 through the float call, without an error. The
// ordinary cvar beside it shows that the check goes by name and does not shut off reading
// altogether.
TEST_F(SysEventsTest, SecretCvarsReadAsEmpty) {
    TestHost().cvarSystem.Set("si_password", "hunter2");
    TestHost().cvarSystem.Set("g_name", "visible");
    Compile("string secret; string plain; float number;\n"
            "void t() { secret = sys.getcvar(\"si_password\"); plain = sys.getcvar(\"g_name\");\n"
            "  number = sys.getcvarFloat(\"SI_PASSWORD\"); }");
    Start("t");
    EXPECT_EQ(GlobalString("secret"), "");
    EXPECT_EQ(GlobalString("plain"), "visible");
    EXPECT_EQ(GlobalFloat("number"), 0.0f);
    TestHost().cvarSystem.Clear();
}

// What a script may not read it may not set; the refusal is one warning line.
TEST_F(SysEventsTest, ScriptsCannotSetProtectedCvars) {
    TestHost().cvarSystem.Set("net_serverRemoteConsolePassword", "secret");
    TestHost().cvarSystem.Set("net_clientRemoteConsoleAddress", "localhost");
    TestHost().cvarSystem.Set("g_name", "before");
    // This name is in capitals although the cvar was set in mixed case, so the refusal must not
    // depend on the case a script writes.
    Compile("void t() { sys.setcvar(\"net_serverRemoteConsolePassword\", \"owned\");\n"
            "  sys.setcvar(\"NET_CLIENTREMOTECONSOLEADDRESS\", \"evil.example\");\n"
            "  sys.setcvar(\"g_name\", \"after\"); }");
    // Cleared after compiling, so that the warnings counted below come from the running script
    // alone.
    TestHost().common.Clear();
    Start("t");
    EXPECT_STREQ(TestHost().cvarSystem.GetString("net_serverRemoteConsolePassword"), "secret");
    EXPECT_STREQ(TestHost().cvarSystem.GetString("net_clientRemoteConsoleAddress"), "localhost");
    EXPECT_STREQ(TestHost().cvarSystem.GetString("g_name"), "after") << "an ordinary cvar is set";
    // Three calls give two warnings, one for each refusal. A refusal does not end the thread, or
    // the third call would never have set g_name.
    ASSERT_EQ(TestHost().common.warnings.size(), 2u);
    EXPECT_NE(TestHost().common.warnings[0].find("may not set the cvar 'net_serverRemoteConsolePassword'"),
              std::string::npos)
        << TestHost().common.warnings[0];
    EXPECT_EQ(TestHost().common.warnings[0].find('\n'), std::string::npos) << "one line";
    TestHost().cvarSystem.Clear();
}

TEST_F(SysEventsTest, ABadDeclTypeNumberIsAScriptError) {
    Compile("void t() { sys.precacheDecl(9999, \"x\"); }");
    // RunError runs the function and hands back the text of the script error that ended it. The
    // text names the script file, the line and the thread; the line is 1 because the whole script
    // stands on one line.
    const std::string error = RunError("t");
    EXPECT_NE(error.find("script/test.script(1): Thread 't': precacheDecl: bad decl type 9999"), std::string::npos)
        << error;
    // The error has to stay with the script: a bad number from a script must not become a fatal
    // error of the host.
    EXPECT_TRUE(TestHost().common.fatalErrors.empty());
}

// Scripts cannot pass no entity (the call ends their thread first); code can.
TEST_F(SysEventsTest, WaitingForNoEntityToComeIntoViewReturnsAtOnce) {
    // The event is sent straight to a bare thread, because a script call could not deliver a null
    // entity. The cast gives the null pointer the type of the event's argument.
    auto* thread = new zkThread();
    EXPECT_TRUE(thread->ProcessEvent(&EV_Thread_WaitPVS, static_cast<zkEntity*>(nullptr)));
    EXPECT_FALSE(thread->IsWaiting());
    // No later check may be posted either, since it would have no entity to look for.
    EXPECT_EQ(zkEvent::NumQueuedEvents(thread), 0);
}

// No player is spawned here, so there is no view to take an axis from. The text must still be
// drawn, once, at the position the script gave.
TEST_F(SysEventsTest, DrawTextWithoutALocalPlayerDrawsWithTheIdentityAxis) {
    Compile("void t() { sys.drawText(\"hi\", '1 2 3', 1, '1 1 1', 0, 1); }");
    Start("t");
    EXPECT_EQ(renderWorld.drawn, (std::vector<std::string>{"text hi at 1 2 3"}));
}

// Index 11 is the last one accepted and 12 the first one refused. The two bad values are handled
// differently: a bad victory state only warns and the thread goes on, while a bad parm index ends
// the thread with an error.
TEST_F(SysEventsTest, ShaderParmsAreRangeCheckedAndVictoryStatesReplaced) {
    Compile("void t() { sys.setShaderParm(11, 0.5); sys.setVictoryState(3); }\n"
            "void bad() { sys.setShaderParm(12, 1); }");
    Start("t");
    EXPECT_EQ(gameLocal.globalShaderParams[11], 0.5f);
    ASSERT_FALSE(TestHost().common.warnings.empty());
    EXPECT_NE(TestHost().common.warnings.back().find("Bad value 3 to SetProgressState"), std::string::npos);
    EXPECT_NE(RunError("bad").find("shader parm index (12) out of range"), std::string::npos);
}

// The system events that answer from their arguments, the clock, the thread's spawn arguments and the
// persistent arguments, each checked through the value the script receives (so through its return letter).
TEST_F(SysEventsTest, ValueEventsAnswerThroughTheirReturnLetters) {
    // Every case is compiled behind these same declarations. The return type declared here decides
    // how the script receives the answer, and r, v and s are the globals from which the loop reads
    // it.
    const char* const declarations =
        "scriptEvent float sin(float v); scriptEvent float cos(float v); scriptEvent float sqrt(float v);\n"
        "scriptEvent float vecLength(vector v); scriptEvent float DotProduct(vector a, vector b);\n"
        "scriptEvent vector CrossProduct(vector a, vector b); scriptEvent vector VecToAngles(vector v);\n"
        "scriptEvent vector angToForward(vector v); scriptEvent vector angToUp(vector v);\n"
        "scriptEvent float strLength(string t); scriptEvent string strRight(string t, float n);\n"
        "scriptEvent float strToFloat(string t); scriptEvent float getTime(); scriptEvent float getFrameTime();\n"
        "scriptEvent float getTicsPerSecond(); scriptEvent float isClient(); scriptEvent float isMultiplayer();\n"
        "scriptEvent void setSpawnArg(string k, string v); scriptEvent string SpawnString(string k, string d);\n"
        "scriptEvent float SpawnFloat(string k, float d); scriptEvent vector SpawnVector(string k, vector d);\n"
        "scriptEvent void copySpawnArgs(entity e); scriptEvent entity spawn(string classname);\n"
        "scriptEvent void clearPersistantArgs(); scriptEvent void setPersistantArg(string k, string v);\n"
        "scriptEvent string getPersistantString(string k); scriptEvent float getPersistantFloat(string k);\n"
        "scriptEvent vector getPersistantVector(string k);\n"
        "float r; vector v; string s;\n";
    // The letter picks both the global to read and the way to compare: 's' compares text exactly,
    // 'r' compares one number and 'v' three.
    struct Case {
        char result;            // the global the case sets last: 'r', 'v' or 's'
        const char* body;
        const char* expected;   // the text, or the number or three numbers
    };
    // Some answers worked out: the dot product is 4 + 10 + 18 = 32, and the cross product is 2*6 -
    // 3*5, 3*4 - 1*6, 1*5 - 2*4, which is -3 6 -3. Angles are in degrees and times in seconds, so
    // 1500 ms reads as 1.5. Spawning empties the spawn arguments even when the class does not
    // exist. In the last case an empty string, 0 and 0 0 0 are joined, which gives "00 0 0".
    const Case cases[] = {
        {'r', "r = sys.sin(30);", "0.5"},
        {'r', "r = sys.cos(60);", "0.5"},
        {'r', "r = sys.sqrt(16);", "4"},
        {'r', "r = sys.vecLength('3 4 0');", "5"},
        {'r', "r = sys.DotProduct('1 2 3', '4 5 6');", "32"},
        {'v', "v = sys.CrossProduct('1 2 3', '4 5 6');", "-3 6 -3"},
        {'v', "v = sys.VecToAngles('0 2 0');", "0 90 0"},
        {'v', "v = sys.angToForward('0 90 0');", "0 1 0"},
        {'v', "v = sys.angToUp('0 0 0');", "0 0 1"},
        {'r', "r = sys.strLength(\"abcd\");", "4"},
        {'s', "s = sys.strRight(\"abcdef\", 2);", "ef"},
        {'s', "s = sys.strRight(\"abc\", 5);", "abc"},
        {'s', "s = sys.strRight(\"abc\", -1);", ""},
        {'r', "r = sys.strToFloat(\"2.5 apples\");", "2.5"},
        {'r', "r = sys.strToFloat(\"apples\");", "0"},
        {'r', "r = sys.getTime();", "1.5"},
        {'r', "r = sys.getFrameTime();", "0.016"},
        {'r', "r = sys.getTicsPerSecond();", "60"},
        {'r', "r = sys.isClient() + sys.isMultiplayer();", "0"},
        {'s', "s = sys.SpawnString(\"k\", \"none\");", "none"},
        {'r', "sys.setSpawnArg(\"k\", \"7\"); r = sys.SpawnFloat(\"k\", 1);", "7"},
        {'r', "r = sys.SpawnFloat(\"k\", 2.5);", "2.5"},
        {'v', "sys.setSpawnArg(\"k\", \"1 2 3\"); v = sys.SpawnVector(\"k\", '4 5 6');", "1 2 3"},
        {'v', "v = sys.SpawnVector(\"k\", '4 5 6');", "4 5 6"},
        {'s', "sys.copySpawnArgs($probe); s = sys.SpawnString(\"color\", \"\");", "red"},
        {'s', "sys.setSpawnArg(\"k\", \"x\"); sys.spawn(\"no_such_class\"); s = sys.SpawnString(\"k\", \"emptied\");",
         "emptied"},
        {'s', "sys.setPersistantArg(\"p\", \"3 4 5\"); s = sys.getPersistantString(\"p\");", "3 4 5"},
        {'r', "sys.setPersistantArg(\"p\", \"3\"); r = sys.getPersistantFloat(\"p\");", "3"},
        {'v', "sys.setPersistantArg(\"p\", \"3 4 5\"); v = sys.getPersistantVector(\"p\");", "3 4 5"},
        {'s', "sys.setPersistantArg(\"p\", \"3\"); sys.clearPersistantArgs(); s = sys.getPersistantString(\"p\");"
         " r = sys.getPersistantFloat(\"p\"); v = sys.getPersistantVector(\"p\"); s = s + r + v;",
         "00 0 0"},
    };
    // One probe serves all the cases. Its color argument is what copySpawnArgs has to bring over.
    ScriptProbe* probe = SpawnProbe(20, "probe");
    probe->spawnArgs.Set("color", "red");
    gameLocal.time = 1500;
    gameLocal.levelPersistentInfo.Clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // The program is reset before each case, because each one declares the same events,
        // globals and function t again.
        gameLocal.program.PrepareCompile();
        // The globals start at values no case expects, so an expected 0 or empty string cannot
        // come from a global that was never written.
        Compile(std::string(declarations) + "void t() { r = -1; v = '-1 -1 -1'; s = \"unset\"; " + c.body + " }");
        // The probe was spawned before this program was compiled, so $probe has to be bound again
        // after every compile and before the thread starts.
        gameLocal.program.SetEntity("probe", probe);
        Start("t");
        if (c.result == 's') {
            EXPECT_EQ(GlobalString("s"), c.expected);
            // This skips the clearing at the foot of the loop, so persistent arguments set by a
            // string case are still there in the next one. The cases that follow set the same key
            // again before they read it.
            continue;
        }
        float expected[3] = {};
        // One number is enough for a float case, and the places not read stay 0. Text without any
        // number would fail here instead of being compared as 0.
        ASSERT_GE(std::sscanf(c.expected, "%f %f %f", &expected[0], &expected[1], &expected[2]), 1);
        const zkVarDef* number = gameLocal.program.FindDef(nullptr, "r", &scriptNamespaceDef);
        const float* got = c.result == 'r' ? number->value.floatPtr : GlobalVector("v");
        for (int i = 0; i < (c.result == 'r' ? 1 : 3); i++) {
            // The tolerance takes up float rounding, for example in the sine of 30 degrees.
            EXPECT_NEAR(got[i], expected[i], 1e-5f) << i;
        }
        gameLocal.levelPersistentInfo.Clear();
    }
}

// A launch needs a projectile: a definition that spawns anything else, or none, launches nothing.
TEST_F(SysEventsTest, ALaunchOfSomethingThatIsNoProjectileWarnsAndLaunchesNothing) {
    FakeDeclManager decls;
    decls.AddDefinitions("entityDef not_a_projectile { \"spawnclass\" \"ScriptProbe\" }\n");
    zkDeclManager* const hostDecls = declManager;
    // The fake definitions replace the host's only while the script runs. They must be put back
    // before the checks: decls is a local object, and a failing ASSERT leaves the test at once,
    // which would leave the global pointing at a destroyed manager.
    declManager = &decls;
    Compile("scriptEvent void spawnProjectile(string def, vector origin, vector dir);\n"
            "void t() { sys.spawnProjectile(\"not_a_projectile\", '0 0 0', '1 0 0');\n"
            "  sys.spawnProjectile(\"no_such_def\", '0 0 0', '1 0 0'); }");
    Start("t");
    declManager = hostDecls;
    const std::vector<std::string>& warnings = TestHost().common.warnings;
    // The two launches fail at different steps. The first definition exists and spawns an entity,
    // which then turns out to be no projectile; the second name has no definition at all.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("projectile 'not_a_projectile' launch failed"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("unknown projectile 'no_such_def' launched"), std::string::npos) << warnings[1];
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        EXPECT_FALSE(ent->IsType(zkProjectile::Type)) << ent->GetName();
        if (ent->IsType(ScriptProbe::Type)) {
            // The probe was spawned by the script's call and not by SpawnProbe, so the test adds
            // it to the fixture's list itself.
            spawned.push_back(ent);
        }
    }
    EXPECT_EQ(spawned.size(), 1u) << "the definition's entity was spawned, not launched";
}

// A registration lasts for one signal. Thread t uses up its own through sys.trigger, so waits has
// to register again before the signals sent from C++ can run anything.
TEST_F(SysEventsTest, ATriggerRunsTheRegisteredFunctionOnceOnTheWaitingThread) {
    Compile("float fired; void onTrigger() { fired++; }\n"
            "void t() { sys.onSignal(2, $probe, \"onTrigger\"); sys.trigger($probe); }\n"
            "void waits() { sys.onSignal(2, $probe, \"onTrigger\"); while (1) { sys.waitFrame(); } }\n"
            "void badSignal() { sys.onSignal(10, $probe, \"onTrigger\"); }\n"
            "void badFunction() { sys.onSignal(1, $probe, \"missing\"); }");
    ScriptProbe* probe = SpawnProbe(20, "probe");
    Start("t");
    EXPECT_EQ(GlobalFloat("fired"), 1.0f) << "the registering thread runs the function at once";
    // Start gives back the thread while it is still waiting, which it must be here for the signal
    // to have a thread to run on.
    ASSERT_NE(Start("waits"), nullptr);
    // The function has run by the time Signal returns, as no frame passes before the count is
    // checked.
    probe->Signal(2);
    EXPECT_EQ(GlobalFloat("fired"), 2.0f);
    probe->Signal(2);
    EXPECT_EQ(GlobalFloat("fired"), 2.0f) << "the registration was used up";
    // Both errors come from registering alone: the signal number and the function name are checked
    // before any signal is sent.
    EXPECT_NE(RunError("badSignal").find("Signal out of range"), std::string::npos);
    EXPECT_NE(RunError("badFunction").find("Function 'missing' not found"), std::string::npos);
}

// The seed makes the multiplication wrap, so a wrong multiplier, increment
// or mask draws other numbers.
TEST_F(SysEventsTest, RandomDrawsTheGamesGenerator) {
    Compile("float r1; float r2; void t() { r1 = sys.random(100); r2 = sys.random(100); }");
    gameLocal.random = 0x9E3779B9u;
    Start("t");
    // This is the state after both draws. A draw is the low fifteen bits of the new state:
    // 4250132006 modulo 32768 is 24102, which scales to about 73.55 of 100. In the same way
    // 4237742703 leaves 21103, about 64.4.
    EXPECT_EQ(gameLocal.random, 4237742703u);
    EXPECT_FLOAT_EQ(GlobalFloat("r1"), 24102.0f / 32768.0f * 100.0f);  // state 4250132006
    EXPECT_FLOAT_EQ(GlobalFloat("r2"), 21103.0f / 32768.0f * 100.0f);
}

// Keeping the time of each call checks two things at once: the number of calls and the time passed
// in.
class TriggerCountingGui : public QuietGui {
public:
    void Trigger(int time) override { triggers.push_back(time); }
    std::vector<int> triggers;
};

TEST_F(SysEventsTest, TriggerAlsoTriggersTheEntitysGuisAtTheGameTime) {
    Compile("void t() { sys.trigger($probe); }");
    ScriptProbe* probe = SpawnProbe(20, "probe");
    TriggerCountingGui first;
    TriggerCountingGui third;
    probe->renderEntity.gui[0] = &first;
    // Slot 1 is not filled, so a walk that stopped at the first empty slot would miss this one.
    probe->renderEntity.gui[2] = &third;
    // A frame moves the game time on from 0, so a gui triggered with a plain 0 would be noticed.
    Frame();
    Start("t");
    EXPECT_EQ(first.triggers, std::vector<int>{gameLocal.time});
    EXPECT_EQ(third.triggers, std::vector<int>{gameLocal.time});
    // Both guis are locals of this test, and the probe must not keep pointers to them after they
    // are gone.
    probe->renderEntity.gui[0] = nullptr;
    probe->renderEntity.gui[2] = nullptr;
}

// Only the step count is recorded, because that is the argument the event limits.
class CircleStepsWorld : public FakeRenderWorld {
public:
    void DebugCircle(const zkVec4&, const zkVec3&, const zkVec3&, const float, const int numSteps, const int,
                     const bool) override {
        steps.push_back(numSteps);
    }
    std::vector<int> steps;
};

// A count within the limit passes unchanged, as 12 does, while 50000000 is cut to 1024. Without
// the cut a script could hold up the frame with a single call.
TEST_F(SysEventsTest, ADebugCircleDrawsAtMostAThousandAndTwentyFourSteps) {
    Compile("scriptEvent void debugCircle(vector c, vector o, vector d, float r, float steps, float life);\n"
            "void t() { sys.debugCircle('1 1 1', '0 0 0', '0 0 1', 10, 12, 0);\n"
            "  sys.debugCircle('1 1 1', '0 0 0', '0 0 1', 10, 50000000, 0); }");
    CircleStepsWorld circles;
    gameRenderWorld = &circles;
    Start("t");
    // The fixture's world goes back before circles is destroyed at the end of the test.
    gameRenderWorld = &renderWorld;
    EXPECT_EQ(circles.steps, (std::vector<int>{12, 1024}));
}

}  // namespace

namespace {

TEST_F(SysEventsTest, AViewWaitChecksAgainEverySecondUntilTheEntityIsSeen) {
    Compile("float after; void t() { sys.waitPVS($probe); after = 1; }");
    SpawnProbe(20, "probe");
    zkThread* thread = Start("t");
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(thread->IsWaiting());
    // At 16 ms a frame this is 2080 ms, enough for two of the checks made a second apart.
    for (int i = 0; i < 130; i++) {
        Frame();
    }
    EXPECT_EQ(GlobalFloat("after"), 0.0f) << "no player view set sees it";
    // Exactly one event shows that each check posts its successor and that they do not pile up.
    EXPECT_EQ(zkEvent::NumQueuedEvents(thread, &EV_Thread_Execute), 1) << "the next check is posted";
}

}  // namespace
