#include <algorithm>
#include <string>
#include <vector>

#include "framework/CVar.h"
#include "tests/framework/FrameworkFixture.h"

namespace {

using Words = std::vector<std::string>;

// Every run of the recording commands, as "<command> <arguments...>".
std::vector<std::string>& Runs() {
    static std::vector<std::string> runs;
    return runs;
}

void Record(const zkCmdArgs& args) {
    std::string run = args.Argv(0);
    for (int i = 1; i < args.Argc(); i++) {
        run += std::string(" [") + args.Argv(i) + "]";
    }
    Runs().push_back(run);
}

void OtherHandler(const zkCmdArgs&) {
    Runs().push_back("other");
}

class CmdSystem : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        Runs().clear();
        commands->AddCommand("a", Record, CMD_FL_SYSTEM, "first");
        commands->AddCommand("b", Record, CMD_FL_SYSTEM, "second");
    }

    void RunFrames(int frames) {
        for (int i = 0; i < frames; i++) {
            commands->ExecuteBufferedCommands();
        }
    }

    // Fills the buffer with one unknown command line of the given total length.
    void Fill(int length) {
        const std::string filler = std::string(static_cast<size_t>(length - 1), 'f') + "\n";
        commands->BufferCommandText(CMD_EXEC_APPEND, filler.c_str());
    }
};

TEST_F(CmdSystem, SemicolonsSplitOutsideQuotes) {
    Run("a 1; b 2\n");
    EXPECT_EQ(Runs(), (Words{"a [1]", "b [2]"}));
    Runs().clear();
    Run("a \"x;y\"; b\n");
    EXPECT_EQ(Runs(), (Words{"a [x;y]", "b"}));
}

TEST_F(CmdSystem, OpenQuoteKeepsSemicolonsUntilTheLineEnds) {
    Run("a \"x;y; b\nb 3\n");
    // The " b" after the open quote did not run as a command of its own.
    ASSERT_EQ(Runs().size(), 2u);
    EXPECT_EQ(Runs()[0].rfind("a", 0), 0u);
    EXPECT_EQ(Runs()[1], "b [3]");
}

TEST_F(CmdSystem, CarriageReturnEndsALine) {
    Run("a 1\rb 2\r\n");
    EXPECT_EQ(Runs(), (Words{"a [1]", "b [2]"}));
}

TEST_F(CmdSystem, WaitDelaysTheRestByFrames) {
    // The frame that runs the wait already counts as the first delayed one.
    commands->BufferCommandText(CMD_EXEC_APPEND, "a; wait 3; b\n");
    commands->ExecuteBufferedCommands();
    EXPECT_EQ(Runs(), (Words{"a"}));
    RunFrames(2);
    EXPECT_EQ(Runs(), (Words{"a"}));
    RunFrames(1);
    EXPECT_EQ(Runs(), (Words{"a", "b"}));

    Runs().clear();
    commands->BufferCommandText(CMD_EXEC_APPEND, "wait; b\n");
    RunFrames(1);
    EXPECT_TRUE(Runs().empty());
    RunFrames(1);
    EXPECT_EQ(Runs(), (Words{"b"}));
}

// A negative count would stop the buffer for good; it delays nothing.
TEST_F(CmdSystem, NegativeWaitDoesNotStallTheBuffer) {
    Run("wait -1; b\n");
    EXPECT_EQ(Runs(), (Words{"b"}));
}

TEST_F(CmdSystem, ExecAddsTheDefaultExtension) {
    TestHost().fileSystem.AddFile("autoexec.cfg", "a from_cfg\n");
    TestHost().fileSystem.AddFile("my.script", "a from_script\n");
    Run("exec autoexec\nexec my.script\n");
    EXPECT_EQ(Runs(), (Words{"a [from_cfg]", "a [from_script]"}));
    EXPECT_TRUE(Printed("execing autoexec"));
    EXPECT_TRUE(Printed("execing my.script"));
    EXPECT_EQ(TestHost().fileSystem.OpenFileCount(), 0);
}

TEST_F(CmdSystem, ExecFailuresAndUsage) {
    Run("exec missing\nexec\nexec a b\n");
    EXPECT_TRUE(Printed("couldn't exec missing"));
    EXPECT_EQ(std::count(Lines().begin(), Lines().end(), "exec <filename> : execute a script file"), 2);
}

TEST_F(CmdSystem, ExecutedFileRunsBeforeTextAppendedEarlier) {
    TestHost().fileSystem.AddFile("first.cfg", "a inserted\n");
    commands->BufferCommandText(CMD_EXEC_APPEND, "exec first\n");
    commands->BufferCommandText(CMD_EXEC_APPEND, "b appended\n");
    commands->ExecuteBufferedCommands();
    EXPECT_EQ(Runs(), (Words{"a [inserted]", "b [appended]"}));
}

TEST_F(CmdSystem, InsertGoesInFrontWithANewline) {
    commands->BufferCommandText(CMD_EXEC_APPEND, "b later\n");
    commands->BufferCommandText(CMD_EXEC_INSERT, "a first");
    commands->ExecuteBufferedCommands();
    EXPECT_EQ(Runs(), (Words{"a [first]", "b [later]"}));
}

TEST_F(CmdSystem, AppendingFillsAtMost65535Bytes) {
    Fill(65534);
    commands->BufferCommandText(CMD_EXEC_APPEND, "a");
    EXPECT_FALSE(Printed("zkCmdSystemLocal::AppendText: buffer overflow"));
    commands->BufferCommandText(CMD_EXEC_APPEND, "b");
    EXPECT_TRUE(Printed("zkCmdSystemLocal::AppendText: buffer overflow"));
    commands->ExecuteBufferedCommands();
    EXPECT_EQ(Runs(), (Words{"a"})) << "the refused text left the buffer unchanged";
}

TEST_F(CmdSystem, InsertingMayFillAll65536Bytes) {
    Fill(65534);
    commands->BufferCommandText(CMD_EXEC_INSERT, "a");
    EXPECT_FALSE(Printed("zkCmdSystemLocal::InsertText: buffer overflow"));
    commands->BufferCommandText(CMD_EXEC_INSERT, "");
    EXPECT_TRUE(Printed("zkCmdSystemLocal::InsertText: buffer overflow"));
    commands->ExecuteBufferedCommands();
    EXPECT_EQ(Runs(), (Words{"a"}));
}

TEST_F(CmdSystem, AFullBufferRunsItsUnterminatedLastLine) {
    const std::string unterminated = "a" + std::string(65532, ' ') + "z";
    commands->BufferCommandText(CMD_EXEC_APPEND, unterminated.c_str());
    commands->BufferCommandText(CMD_EXEC_INSERT, "b");
    EXPECT_FALSE(Printed("zkCmdSystemLocal::InsertText: buffer overflow"));
    commands->ExecuteBufferedCommands();
    EXPECT_EQ(Runs(), (Words{"b", "a [z]"}));
}

// Lines that have run free their room for both writers: appends fill the
// whole capacity again and inserts go in front of what still waits.
TEST_F(CmdSystem, RoomFreedByRunLinesServesAppendsAndInserts) {
    commands->BufferCommandText(CMD_EXEC_APPEND, "a first\nwait\n");
    Fill(60000);
    commands->BufferCommandText(CMD_EXEC_APPEND, "b middle\n");
    commands->ExecuteBufferedCommands();
    ASSERT_EQ(Runs(), (Words{"a [first]"}));

    Fill(5500);
    commands->BufferCommandText(CMD_EXEC_APPEND, "b last\n");
    commands->BufferCommandText(CMD_EXEC_INSERT, "a front");
    EXPECT_FALSE(Printed("buffer overflow"));
    RunFrames(2);
    EXPECT_EQ(Runs(), (Words{"a [first]", "a [front]", "b [middle]", "b [last]"}));
}

TEST_F(CmdSystem, RegisteringANameTwice) {
    commands->AddCommand("a", Record, CMD_FL_SYSTEM, "again");
    EXPECT_TRUE(Lines().empty());
    commands->AddCommand("a", OtherHandler, CMD_FL_SYSTEM, "other");
    EXPECT_TRUE(Printed("zkCmdSystemLocal::AddCommand: a already defined"));
    Run("a\n");
    EXPECT_EQ(Runs(), (Words{"a"}));
    commands->AddCommand("A", OtherHandler, CMD_FL_SYSTEM, "other case");
    Collected names;
    commands->EnumerateCommandNames(Collected::Add);
    EXPECT_EQ(std::count(Collected::Items().begin(), Collected::Items().end(), "A"), 1)
        << "registration compares names exactly";
}

TEST_F(CmdSystem, LookupIgnoresCaseAndPromotesTheCommand) {
    Run("B x\n");
    EXPECT_EQ(Runs(), (Words{"B [x]"}));
    Collected names;
    commands->EnumerateCommandNames(Collected::Add);
    ASSERT_FALSE(Collected::Items().empty());
    EXPECT_EQ(Collected::Items()[0], "b") << "kept in its registered case, moved to the head";
}

TEST_F(CmdSystem, UnknownLinesGoToTheCvarsThenAreReported) {
    cvars->SetString("test_value", "0");
    Run("test_value 4\nnot_a_thing 1\n");
    EXPECT_STREQ(cvars->GetString("test_value"), "4");
    EXPECT_TRUE(Printed("Unknown command 'not_a_thing'"));
}

TEST_F(CmdSystem, CommandWithoutHandlerFallsThroughToTheCvar) {
    commands->AddCommand("test_both", nullptr, CMD_FL_SYSTEM, "no handler");
    cvars->SetString("test_both", "0");
    Run("test_both 1\n");
    EXPECT_STREQ(cvars->GetString("test_both"), "1");
}

TEST_F(CmdSystem, CheatAndToolCommandsAreRefusedInMultiplayer) {
    commands->AddCommand("cheat", Record, CMD_FL_CHEAT | CMD_FL_GAME, "a cheat");
    commands->AddCommand("tool", Record, CMD_FL_TOOL, "a tool");
    FakeSessionState multiplayer(true, false);
    sessionState = &multiplayer;
    Run("cheat\ntool\n");
    EXPECT_TRUE(Runs().empty());
    EXPECT_TRUE(Printed("Command 'cheat' not valid in multiplayer mode."));
    EXPECT_TRUE(Printed("Command 'tool' not valid in multiplayer mode."));
    Collected names;
    commands->EnumerateCommandNames(Collected::Add);
    EXPECT_EQ(Collected::Items()[0], "tool") << "a refused command still moves to the head";

    cvars->SetString("net_allowCheats", "1");
    Run("cheat\n");
    EXPECT_EQ(Runs(), (Words{"cheat"}));

    FakeSessionState singlePlayer(false, false);
    sessionState = &singlePlayer;
    cvars->SetString("net_allowCheats", "0");
    Run("tool\n");
    EXPECT_EQ(Runs(), (Words{"cheat", "tool"}));
}

TEST_F(CmdSystem, NowRunsAtOnce) {
    commands->BufferCommandText(CMD_EXEC_APPEND, "b queued\n");
    commands->BufferCommandText(CMD_EXEC_NOW, "a \"now here\"");
    EXPECT_EQ(Runs(), (Words{"a [now here]"}));
}

TEST_F(CmdSystem, BadExecutionModesAreFatal) {
    EXPECT_THROW(commands->BufferCommandText(static_cast<zkCmdExecution>(3), "a"), zkTestFatalError);
    EXPECT_EQ(TestHost().common.fatalErrors.back(), "zkCmdSystemLocal::BufferCommandText: bad exec type");
    EXPECT_THROW(commands->BufferCommandArgs(CMD_EXEC_INSERT, zkCmdArgs("a", false)), zkTestFatalError);
    EXPECT_EQ(TestHost().common.fatalErrors.back(), "zkCmdSystemLocal::BufferCommandArgs: bad exec type");
}

TEST_F(CmdSystem, TokenizedArgumentsRunUntouched) {
    zkCmdArgs args;
    args.AppendArg("a");
    args.AppendArg("x;b \"y\"");
    args.AppendArg("$test_value");
    cvars->SetString("test_value", "expanded");
    commands->BufferCommandArgs(CMD_EXEC_APPEND, args);
    commands->BufferCommandText(CMD_EXEC_APPEND, "b after\n");
    commands->ExecuteBufferedCommands();
    EXPECT_EQ(Runs(), (Words{"a [x;b \"y\"] [$test_value]", "b [after]"}));

    Runs().clear();
    commands->BufferCommandArgs(CMD_EXEC_NOW, args);
    EXPECT_EQ(Runs(), (Words{"a [x;b \"y\"] [$test_value]"}));
}

// The argument set is queued only when its marker line fits; otherwise a
// later marker would run it in place of its own set.
TEST_F(CmdSystem, ArgumentsWhoseMarkerDidNotFitAreDropped) {
    Fill(65530);
    commands->BufferCommandArgs(CMD_EXEC_APPEND, zkCmdArgs("a dropped", false));
    EXPECT_TRUE(Printed("zkCmdSystemLocal::AppendText: buffer overflow"));
    commands->ExecuteBufferedCommands();
    EXPECT_TRUE(Runs().empty());

    commands->BufferCommandArgs(CMD_EXEC_APPEND, zkCmdArgs("b own", false));
    commands->ExecuteBufferedCommands();
    EXPECT_EQ(Runs(), (Words{"b [own]"}));
}

// A set queued behind an unterminated line starts a line of its own, so
// every later set runs in its own place.
TEST_F(CmdSystem, ArgumentsQueuedAfterAnUnterminatedLineRunInOrder) {
    commands->BufferCommandText(CMD_EXEC_APPEND, "a first");
    commands->BufferCommandArgs(CMD_EXEC_APPEND, zkCmdArgs("b one", false));
    commands->ExecuteBufferedCommands();
    EXPECT_EQ(Runs(), (Words{"a [first]", "b [one]"}));
    commands->BufferCommandArgs(CMD_EXEC_APPEND, zkCmdArgs("b two", false));
    commands->ExecuteBufferedCommands();
    EXPECT_EQ(Runs(), (Words{"a [first]", "b [one]", "b [two]"}));

    // Behind a terminated line no empty line is added.
    Runs().clear();
    commands->BufferCommandText(CMD_EXEC_APPEND, "a ended\r");
    commands->BufferCommandArgs(CMD_EXEC_APPEND, zkCmdArgs("b three", false));
    commands->ExecuteBufferedCommands();
    EXPECT_EQ(Runs(), (Words{"a [ended]", "b [three]"}));
    EXPECT_TRUE(Lines().empty());
}

// The line break in front of the marker must fit with it, or neither is added.
TEST_F(CmdSystem, MarkerAfterAnUnterminatedLineFitsWithItsLineBreakOrNotAtAll) {
    // 65535 bytes may be appended: room for "a" and the 15-byte marker, not
    // for the line break as well.
    Fill(65535 - 1 - 15);
    commands->BufferCommandText(CMD_EXEC_APPEND, "a");
    commands->BufferCommandArgs(CMD_EXEC_APPEND, zkCmdArgs("b dropped", false));
    EXPECT_TRUE(Printed("zkCmdSystemLocal::AppendText: buffer overflow"));
    commands->ExecuteBufferedCommands();
    EXPECT_EQ(Runs(), (Words{"a"}));
}

// A command that feeds the buffer it runs from ends the frame after the
// limit, with the rest of the buffer dropped.
TEST_F(CmdSystem, OneExecutionRunsAtMostTheCommandLimit) {
    cvars->SetString("test_value", "vstr test_value");
    commands->BufferCommandArgs(CMD_EXEC_APPEND, zkCmdArgs("a queued", false));
    Run("vstr test_value\n");
    ASSERT_EQ(TestHost().common.warnings.size(), 1u);
    EXPECT_NE(TestHost().common.warnings[0].find(std::to_string(zkCmdSystemLocal::MAX_COMMANDS_PER_EXECUTE)),
              std::string::npos);
    EXPECT_EQ(Runs(), (Words{"a [queued]"}));

    // Nothing is left behind: no line, no queued set, and the next frame runs
    // only what comes new.
    Runs().clear();
    commands->BufferCommandArgs(CMD_EXEC_APPEND, zkCmdArgs("b own", false));
    Run("a new\n");
    EXPECT_EQ(Runs(), (Words{"b [own]", "a [new]"}));
    EXPECT_EQ(TestHost().common.warnings.size(), 1u);
}

TEST_F(CmdSystem, AConfigThatExecsItselfEndsTheFrame) {
    TestHost().fileSystem.AddFile("loop.cfg", "a looped\nexec loop\n");
    Run("exec loop\n");
    EXPECT_EQ(TestHost().common.warnings.size(), 1u);
    EXPECT_EQ(Runs().size(), static_cast<size_t>(zkCmdSystemLocal::MAX_COMMANDS_PER_EXECUTE / 2));
    EXPECT_EQ(TestHost().fileSystem.OpenFileCount(), 0);
}

// A config larger than the buffer: "big" lines of the unknown command "f"
// padding it past the buffer's size, around the lines given.
std::string LargeConfig(const std::string& head, const std::string& tail) {
    std::string text = head;
    while (text.size() < static_cast<size_t>(zkCmdSystemLocal::MAX_CMD_BUFFER)) {
        text += "f " + std::string(200, 'x') + "\n";
    }
    return text + tail;
}

// A large config waits outside the buffer and runs line by line from there:
// its wait delays its own rest, what it execs runs before its rest, and
// what was buffered behind the exec runs after all of it.
TEST_F(CmdSystem, ALargeConfigRunsInOrderAndHonoursItsWaits) {
    TestHost().fileSystem.AddFile("small.cfg", "b small\n");
    TestHost().fileSystem.AddFile("large.cfg", LargeConfig("a first; wait 2; exec small\n", "a last\n"));
    commands->BufferCommandText(CMD_EXEC_APPEND, "exec large\nb behind\n");
    commands->ExecuteBufferedCommands();
    EXPECT_EQ(Runs(), (Words{"a [first]"}));
    EXPECT_TRUE(TestHost().common.warnings.size() == 1 &&
                TestHost().common.warnings[0].find("large.cfg is larger than the command buffer") !=
                    std::string::npos);
    RunFrames(1);
    EXPECT_EQ(Runs(), (Words{"a [first]"}));
    RunFrames(1);
    EXPECT_EQ(Runs(), (Words{"a [first]", "b [small]", "a [last]", "b [behind]"}));
    EXPECT_FALSE(Printed("zkCmdSystemLocal::InsertText: buffer overflow"));
    EXPECT_EQ(TestHost().fileSystem.OpenFileCount(), 0);
}

// A large config that execs itself at its end costs neither the stack nor
// memory: each round leaves before the next comes, and the per-call limit
// ends the frame with the rest dropped.
TEST_F(CmdSystem, ALargeConfigThatExecsItselfAtItsEndEndsTheFrame) {
    TestHost().fileSystem.AddFile("tail.cfg", LargeConfig("a tail\n", "exec tail\n"));
    Run("exec tail\n");
    const auto& warnings = TestHost().common.warnings;
    EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const std::string& warning) {
        return warning.find(std::to_string(zkCmdSystemLocal::MAX_COMMANDS_PER_EXECUTE)) != std::string::npos;
    }));
    EXPECT_FALSE(Printed("zkCmdSystemLocal::InsertText: buffer overflow"));
    EXPECT_GT(Runs().size(), 1u);
    Runs().clear();
    Run("b next\n");
    EXPECT_EQ(Runs(), (Words{"b [next]"}));
}

// Execing itself at its start, a large config nests until the texts waiting
// in front of the buffer are full; the copy that does not fit is refused and
// each copy that did runs to its end once.
TEST_F(CmdSystem, ALargeConfigThatExecsItselfAtItsStartStopsNesting) {
    const std::string text = LargeConfig("exec head\n", "a head\n");
    TestHost().fileSystem.AddFile("head.cfg", text);
    Run("exec head\n");
    EXPECT_TRUE(Printed("zkCmdSystemLocal::InsertText: buffer overflow"));
    const size_t copies = static_cast<size_t>(zkCmdSystemLocal::MAX_FRONT_TEXT) / (text.size() + 1);
    EXPECT_EQ(Runs(), Words(copies, "a [head]"));
}

// The marker typed as text is an ordinary line: it never takes a queued set.
TEST_F(CmdSystem, TypedMarkerNeverTakesAQueuedSet) {
    commands->BufferCommandText(CMD_EXEC_APPEND, "_execTokenized\n");
    commands->BufferCommandArgs(CMD_EXEC_APPEND, zkCmdArgs("a queued", false));
    commands->ExecuteBufferedCommands();
    EXPECT_TRUE(Printed("Unknown command '_execTokenized'"));
    EXPECT_EQ(Runs(), (Words{"a [queued]"}));
}

// Shutdown keeps the text but drops the queued sets: their markers run nothing.
TEST_F(CmdSystem, MarkersLeftAfterShutdownRunNothing) {
    commands->BufferCommandArgs(CMD_EXEC_APPEND, zkCmdArgs("test_value 1", false));
    cvars->SetString("test_value", "0");
    commands->Shutdown();
    commands->ExecuteBufferedCommands();
    EXPECT_STREQ(cvars->GetString("test_value"), "0");
    EXPECT_TRUE(Lines().empty());
}

// Init empties everything waiting: lines, a large config waiting outside the
// buffer and the argument sets whose markers went with the lines, so none of
// them runs later, in its own place or in the place of a later set.
TEST_F(CmdSystem, InitDropsEverythingWaiting) {
    TestHost().fileSystem.AddFile("large.cfg", LargeConfig("a large\n", "a end\n"));
    commands->BufferCommandText(CMD_EXEC_NOW, "exec large");
    commands->BufferCommandArgs(CMD_EXEC_APPEND, zkCmdArgs("a queued", false));
    commands->BufferCommandText(CMD_EXEC_APPEND, "a line\n");
    commands->Init();
    commands->BufferCommandArgs(CMD_EXEC_APPEND, zkCmdArgs("b after", false));
    RunFrames(2);
    EXPECT_EQ(Runs(), (Words{"b [after]"}));
}

TEST_F(CmdSystem, ListingsFilterByFlagsAndName) {
    commands->AddCommand("r_one", Record, CMD_FL_RENDERER, "renderer one");
    commands->AddCommand("R_two", Record, CMD_FL_RENDERER | CMD_FL_CHEAT, "renderer two");
    commands->AddCommand("s_one", Record, CMD_FL_SOUND, "sound one");
    Run("listRendererCmds\n");
    const Words renderer = {"  r_one                 renderer one", "  R_two                 renderer two",
                            "2 commands"};
    EXPECT_EQ(Lines(), renderer);

    TestHost().common.Clear();
    Run("listCmds r _ *\n");
    EXPECT_EQ(Lines(), renderer) << "the filter words are run together";

    TestHost().common.Clear();
    Run("listSoundCmds\nlistGameCmds\nlistToolCmds\n");
    EXPECT_EQ(Lines(), (Words{"  s_one                 sound one", "1 commands", "0 commands", "0 commands"}));

    TestHost().common.Clear();
    Run("listSystemCmds ec*\n");
    EXPECT_EQ(Lines(), (Words{"  echo                  prints text", "1 commands"}));
}

TEST_F(CmdSystem, VstrAppendsTheCvarValueAsALine) {
    cvars->SetString("test_script", "a one; b two");
    Run("vstr test_script\n");
    EXPECT_EQ(Runs(), (Words{"a [one]", "b [two]"}));
    Run("vstr\n");
    EXPECT_TRUE(Printed("vstr <variablename> : execute a variable command"));
}

TEST_F(CmdSystem, EchoAndParsePrintTheirArguments) {
    Run("echo hello \"big world\"\nparse x -2\n");
    EXPECT_TRUE(Printed("hello big world "));
    EXPECT_TRUE(Printed("0: parse"));
    EXPECT_TRUE(Printed("1: x"));
    EXPECT_TRUE(Printed("2: -2"));
}

TEST_F(CmdSystem, DollarReadsCvarsInBufferedLines) {
    cvars->SetString("test_value", "42");
    Run("a $test_value\n");
    EXPECT_EQ(Runs(), (Words{"a [42]"}));
}

TEST_F(CmdSystem, RemovingCommands) {
    commands->AddCommand("g_one", Record, CMD_FL_GAME, "");
    commands->AddCommand("g_two", Record, CMD_FL_GAME | CMD_FL_CHEAT, "");
    commands->RemoveFlaggedCommands(CMD_FL_GAME);
    commands->RemoveCommand("A");
    commands->RemoveCommand("a");
    commands->RemoveCommand("never_registered");
    Run("g_one\ng_two\na\nb\n");
    EXPECT_EQ(Runs(), (Words{"b"}));
    EXPECT_TRUE(Printed("Unknown command 'g_one'"));
    EXPECT_TRUE(Printed("Unknown command 'a'"));
}

void CompleteFruit(const zkCmdArgs& args, argCompletionCallback_t callback) {
    callback(FormatTemp("%s apple", args.Argv(0)));
}

TEST_F(CmdSystem, CommandCompletionAsksTheNamedCommand) {
    commands->AddCommand("fruit", Record, CMD_FL_SYSTEM, "", CompleteFruit);
    Collected offered;
    commands->CompleteCommandArgs("FRUIT a", Collected::Add);
    EXPECT_EQ(Collected::Items(), (Words{"FRUIT apple"}));
    Collected none;
    commands->CompleteCommandArgs("a x", Collected::Add);
    EXPECT_TRUE(Collected::Items().empty());
}

TEST_F(CmdSystem, ExecCompletionListsFoldersAndConfigFiles) {
    TestHost().fileSystem.AddFile("default.cfg", "");
    TestHost().fileSystem.AddFile("Autoexec.CFG", "");
    TestHost().fileSystem.AddFile("readme.txt", "");
    TestHost().fileSystem.AddFile("configs/fast.cfg", "");
    TestHost().fileSystem.AddFile("configs/deep/x.cfg", "");

    Collected top;
    commands->CompleteCommandArgs("exec a", Collected::Add);
    EXPECT_EQ(Collected::Items(), (Words{"exec configs/", "exec Autoexec.CFG", "exec default.cfg"}));
    const int listings = TestHost().fileSystem.listFilesCalls;

    Collected again;
    commands->CompleteCommandArgs("exec A", Collected::Add);
    EXPECT_EQ(Collected::Items(), (Words{"exec configs/", "exec Autoexec.CFG", "exec default.cfg"}));
    EXPECT_EQ(TestHost().fileSystem.listFilesCalls, listings) << "the same key reuses the cached candidates";

    Collected inFolder;
    commands->CompleteCommandArgs("exec configs/f", Collected::Add);
    EXPECT_EQ(Collected::Items(), (Words{"exec configs/deep/", "exec configs/fast.cfg"}));
}

const char* fruitNames[] = {"apple", "pear", nullptr};

TEST_F(CmdSystem, RangeAndListCompletions) {
    Collected range;
    IntegerRangeArgCompletion<-1, 1>(zkCmdArgs("n", false), Collected::Add);
    EXPECT_EQ(Collected::Items(), (Words{"n -1", "n 0", "n 1"}));
    Collected list;
    StringListArgCompletion<fruitNames>(zkCmdArgs("f", false), Collected::Add);
    EXPECT_EQ(Collected::Items(), (Words{"f apple", "f pear"}));
}

TEST_F(CmdSystem, ReloadArgumentsReplayOnce) {
    commands->AddCommand("reloadEngine", Record, CMD_FL_SYSTEM, "");
    EXPECT_FALSE(commands->ReplayReloadArgs());
    commands->ScheduleEngineReload(zkCmdArgs("a \"after reload\"", false));
    commands->ExecuteBufferedCommands();
    EXPECT_EQ(Runs(), (Words{"reloadEngine"}));
    EXPECT_TRUE(commands->ReplayReloadArgs());
    EXPECT_FALSE(commands->ReplayReloadArgs());
    commands->ExecuteBufferedCommands();
    EXPECT_EQ(Runs(), (Words{"reloadEngine", "a [after reload]"}));
}

}  // namespace
