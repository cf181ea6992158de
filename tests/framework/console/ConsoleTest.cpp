/*
 * Drives one console through key and character events, printed text and Draw, then checks what it
 * stored, where it is scrolled, what it wrote to files and what it drew. The fixture initialises
 * the console once the command, cvar, key and render globals are in place, and shuts it down
 * before they go. Two clocks matter: the tic clock times the opening slide and the notify lines,
 * while the test host's millisecond clock times page key repeats and the frame rate. The host
 * outlives a single test, so tests that move its clock set it back to 0. Drawing needs
 * LoadMaterials first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "framework/AsyncNetwork.h"
#include "framework/console/ConsoleKeys.h"
#include "framework/console/ConsoleLocal.h"
#include "framework/events/EventLoop.h"
#include "sys/events/SysEvent.h"
#include "tests/framework/ServerNetworkDouble.h"
#include "tests/framework/console/ConsoleFixture.h"
#include "tests/support/VtableIndex.h"

namespace {

class ConsoleTest : public ConsoleTestBase {
protected:
    void SetUp() override {
        ConsoleTestBase::SetUp();
        // Init follows the base SetUp because the console's commands and cvars, such as conDump
        // and con_speed, are used through the systems installed there.
        subject->Init();
    }
    void TearDown() override {
        subject->Shutdown();
        ConsoleTestBase::TearDown();
    }

    std::string Line(int line) const {
        // One character more than a full line, for the terminator.
        char text[zkConsoleLocal::LINE_CELLS + 1];
        subject->LineText(line, text, sizeof(text));
        return text;
    }
    // The colour sits in the four bits above the low byte: a cell of 0x161 gives colour 1.
    int ColourAt(int line, int column) const { return (subject->Cell(line, column) >> 8) & 15; }

    // Sends one press, or one release with down = false. The final false passed to ProcessEvent
    // leaves a closed console free to refuse the event.
    void Key(int key, bool down = true) {
        zkSysEvent event{SE_KEY, key, down ? 1 : 0, 0, nullptr};
        subject->ProcessEvent(&event, false);
    }
    void Char(int ch) {
        zkSysEvent event{SE_CHAR, ch, 0, 0, nullptr};
        subject->ProcessEvent(&event, false);
    }
    void TypeLine(const std::string& text) {
        for (char c : text) {
            // Without the cast a byte above 127 would arrive as a negative character where char is
            // signed.
            Char(static_cast<unsigned char>(c));
        }
        Key(K_ENTER);
    }
    // Presses and releases the toggle key, so it opens the console only if it was closed; on an
    // open one it would close it.
    void OpenConsole() {
        Key(CONSOLE_TOGGLE_KEY);
        Key(CONSOLE_TOGGLE_KEY, false);
    }

    // Held by pointer so that a test can replace the console halfway and check what a new one
    // reads back.
    std::unique_ptr<zkConsoleLocal> subject = std::make_unique<zkConsoleLocal>();
};

TEST_F(ConsoleTest, TheInterfaceKeepsItsSlotOrder) {
    EXPECT_EQ(VtableIndex(&zkConsole::Init), TableIndexOfSlot(1));
    EXPECT_EQ(VtableIndex(&zkConsole::Shutdown), TableIndexOfSlot(2));
    EXPECT_EQ(VtableIndex(&zkConsole::LoadMaterials), TableIndexOfSlot(3));
    EXPECT_EQ(VtableIndex(&zkConsole::ProcessEvent), TableIndexOfSlot(4));
    EXPECT_EQ(VtableIndex(&zkConsole::IsActive), TableIndexOfSlot(5));
    EXPECT_EQ(VtableIndex(&zkConsole::ClearNotifyLines), TableIndexOfSlot(6));
    EXPECT_EQ(VtableIndex(&zkConsole::Close), TableIndexOfSlot(7));
    EXPECT_EQ(VtableIndex(&zkConsole::Draw), TableIndexOfSlot(8));
    EXPECT_EQ(VtableIndex(&zkConsole::Print), TableIndexOfSlot(9));
}

TEST_F(ConsoleTest, WordsWrapWhole) {
    // The cases below are built around this width: 70 letters and a space fill 71 columns, so a
    // 7-letter word would end exactly at column 78 and wraps, while a 6-letter word ends at 77 and
    // stays.
    ASSERT_EQ(subject->LineWidth(), 78);
    const std::string word70(70, 'w');
    const std::string word100(100, 'L');
    struct Case {
        const char* name;
        std::string text;
        std::string line0;
        std::string line1;
    };
    // In the long-word case "ab " takes 3 columns and 75 of the 100 letters fill the rest; the
    // other 25 go to the next line. In the carriage return case the two new letters overwrite "ab"
    // and the rest of the line stays.
    const Case cases[] = {
        {"a word that does not fit starts a line", word70 + " abcdefghij", word70, "abcdefghij"},
        {"a word that would reach the last column starts a line too", word70 + " abcdefg", word70, "abcdefg"},
        {"a word ending before the last column stays", word70 + " abcdef", word70 + " abcdef", ""},
        {"a word longer than the line breaks at its end", "ab " + word100, "ab " + word100.substr(0, 75),
         word100.substr(75)},
        {"a word filling the line exactly breaks it", std::string(78, 'x') + "y", std::string(78, 'x'), "y"},
        {"a line break ends the line", "one\ntwo", "one", "two"},
        {"a carriage return goes back to the start", "abcdef\rXY", "XYcdef", ""},
    };
    for (const Case& c : cases) {
        subject->Clear();
        // Read after Clear and not assumed to be 0, so the checks hold wherever clearing leaves
        // the current line.
        const int first = subject->CurrentLine();
        subject->Print(c.text.c_str());
        EXPECT_EQ(Line(first), c.line0) << c.name;
        EXPECT_EQ(Line(first + 1), c.line1) << c.name;
        // Ends the line left open by the case, so the next case does not continue in the middle of
        // it.
        subject->Print("\n");
    }
}

TEST_F(ConsoleTest, ColourEscapesSetTheColourAndAreNotStored) {
    // ^1 and ^0 vanish from the text, and ^0 returns to the console's own colour. The caret before
    // the space is no escape, so it is stored as an ordinary character in column 3.
    subject->Print("a^1b^0c^ d\n");
    EXPECT_EQ(Line(0), "abc^ d");
    EXPECT_EQ(ColourAt(0, 0), zkConsoleLocal::CONSOLE_COLOR);
    EXPECT_EQ(ColourAt(0, 1), 1);
    EXPECT_EQ(ColourAt(0, 2), zkConsoleLocal::CONSOLE_COLOR);
    EXPECT_EQ(ColourAt(0, 3), zkConsoleLocal::CONSOLE_COLOR);
    // Each print starts in the console's colour again.
    subject->Print("^3x");
    // Lands on the same line as the x, yet without its colour: the 3 set by the previous call does
    // not carry over.
    subject->Print("y\n");
    EXPECT_EQ(ColourAt(1, 0), 3);
    EXPECT_EQ(ColourAt(1, 1), zkConsoleLocal::CONSOLE_COLOR);
}

// After "ab" the tab pads from column 2 to 4; at the start of a line it pads four full columns.
TEST_F(ConsoleTest, TabsAdvanceToTheNextMultipleOfFour) {
    subject->Print("ab\tc\n\td\n");
    EXPECT_EQ(Line(0), "ab  c");
    EXPECT_EQ(Line(1), "    d");
}

TEST_F(ConsoleTest, TheRingKeeps768LinesAndPageUpStopsAtTheOldest) {
    for (int i = 0; i < 800; i++) {
        subject->Print(("line " + std::to_string(i) + "\n").c_str());
    }
    EXPECT_EQ(subject->CurrentLine(), 800);
    EXPECT_EQ(Line(799), "line 799");
    EXPECT_EQ(Line(33), "line 33");
    // Line 32 shares its row with line 800, which a line feed blanked.
    EXPECT_EQ(Line(32), "");
    subject->Print("x");
    OpenConsole();
    for (int i = 0; i < 500; i++) {
        Key(K_PGUP);
    }
    EXPECT_EQ(subject->DisplayLine(), 800 - 767);
    Key(K_PGDN);
    EXPECT_EQ(subject->DisplayLine(), 800 - 765);
    // Ctrl is set as held, not sent as an event, and stays held for both End and Home below.
    keys.held.insert(K_CTRL);
    Key(K_END);
    EXPECT_EQ(subject->DisplayLine(), 800);
    // The top is the oldest line held, not line 0, which the ring no longer has.
    Key(K_HOME);
    EXPECT_EQ(subject->DisplayLine(), 800 - 767);
}

TEST_F(ConsoleTest, ScrollingBackStopsAtTheFirstLine) {
    for (int i = 0; i < 5; i++) {
        subject->Print(("line " + std::to_string(i) + "\n").c_str());
    }
    OpenConsole();
    for (int i = 0; i < 10; i++) {
        Key(K_PGUP);
    }
    EXPECT_EQ(subject->DisplayLine(), 0);
    Key(K_PGDN);
    EXPECT_EQ(subject->DisplayLine(), 2);
    keys.held.insert(K_CTRL);
    Key(K_HOME);
    EXPECT_EQ(subject->DisplayLine(), 0);
}

TEST_F(ConsoleTest, AWiderScreenReflowsTheKeptTextAndKeepsTheScrollBack) {
    subject->LoadMaterials();
    // The text is 97 characters long. At width 78 it breaks after "xi" (72 characters) and takes
    // two rows, so ten prints fill 20 rows; at width 104 it fits in one.
    const std::string words = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron pi "
                              "rho sigma tau\n";
    for (int i = 0; i < 10; i++) {
        subject->Print(words.c_str());
    }
    EXPECT_EQ(Line(0), "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi");
    OpenConsole();
    Key(K_PGUP);
    Key(K_PGUP);
    const int scrolledBack = subject->CurrentLine() - subject->DisplayLine();
    ASSERT_EQ(scrolledBack, 4);

    // Nothing changes until Draw sees the new size and lays the text out again.
    render.width = 1920;
    render.height = 1080;
    subject->Draw(false);
    EXPECT_EQ(subject->LineWidth(), 104);
    EXPECT_FLOAT_EQ(subject->SmallCharWidth(), 6.0f);
    EXPECT_EQ(Line(0), words.substr(0, words.size() - 1));
    EXPECT_EQ(Line(9), words.substr(0, words.size() - 1));
    EXPECT_EQ(subject->CurrentLine(), 10);
    // The scroll position is kept as a distance from the newest line: row 16 of 20 before the
    // change becomes row 6 of 10.
    EXPECT_EQ(subject->CurrentLine() - subject->DisplayLine(), scrolledBack);
}

// Glyphs keep their shape on any screen, within bounds: the scale, the glyph
// width and the characters per line each stop at their limits.
TEST_F(ConsoleTest, TheLayoutFollowsTheScreenShapeWithinItsLimits) {
    // The glyph width is 8 times (4/3) / (width/height), and the line takes 640 / glyph width - 2
    // characters. For 1920 x 1080 that is 8 * 0.75 = 6 and 106 - 2 = 104. For 4000 x 100 the width
    // stops at 2 and the 318 characters that would fit are cut to 255. For 100 x 4000 the width
    // stops at 64, leaving 10 - 2 = 8 characters.
    const struct {
        int width;
        int height;
        float smallWidth;
        int lineWidth;
    } cases[] = {
        {640, 480, 8.0f, 78},
        {1920, 1080, 6.0f, 104},
        {4000, 100, 2.0f, 255},   // the scale stops at a quarter
        {100, 4000, 64.0f, 8},
        {0, 0, 8.0f, 78},         // no size yet: the classic layout
    };
    subject->LoadMaterials();
    for (const auto& c : cases) {
        render.width = c.width;
        render.height = c.height;
        subject->Draw(false);
        EXPECT_FLOAT_EQ(subject->SmallCharWidth(), c.smallWidth) << c.width << " x " << c.height;
        EXPECT_EQ(subject->LineWidth(), c.lineWidth) << c.width << " x " << c.height;
    }
}

TEST_F(ConsoleTest, ClearEmptiesTheBufferAndTheKeptText) {
    subject->LoadMaterials();
    subject->Print("old text\n");
    // Goes through the command buffer, so this also shows that the console registered the command.
    Run("clear");
    EXPECT_EQ(Line(0), "");
    EXPECT_EQ(subject->DisplayLine(), subject->CurrentLine());
    // Nothing old comes back when the text is re-flowed.
    subject->Print("new\n");
    render.width = 1920;
    render.height = 1080;
    subject->Draw(false);
    EXPECT_EQ(Line(0), "new");
    EXPECT_EQ(subject->CurrentLine(), 1);
}

TEST_F(ConsoleTest, DumpWritesTheTextWithCrLfAndWithoutLeadingBlankLines) {
    // Two blank lines to skip, a colour escape and trailing spaces to lose. The empty line the
    // console stands on after "second" is still written, hence the extra line end in the expected
    // file.
    subject->Print("\n\n^2first  \nsecond\n");
    // A name without an extension gets .txt.
    Run("conDump log");
    EXPECT_TRUE(Printed("Dumped console text to log.txt."));
    EXPECT_EQ(TestHost().fileSystem.Contents("log.txt"), "first\r\nsecond\r\n\r\n");
    Run("conDump");
    EXPECT_TRUE(Printed("usage: conDump <filename>"));
    TestHost().fileSystem.refuseWrites = true;
    Run("conDump other.txt");
    // Just one warning in total, so the usage text above was an ordinary print.
    ASSERT_EQ(TestHost().common.warnings.size(), 1u);
    EXPECT_EQ(TestHost().common.warnings[0], "couldn't open other.txt");
}

TEST_F(ConsoleTest, EnteredLinesRunAndTheHistoryRoundTrips) {
    OpenConsole();
    TypeLine("echo one");
    TypeLine("echo two");
    // The entered line is echoed behind the prompt at once, but the command is merely buffered:
    // its own output appears after the buffer is run.
    EXPECT_TRUE(Printed("]echo one"));
    commands->ExecuteBufferedCommands();
    EXPECT_TRUE(Printed("one "));
    // Checked while the console is still running, so the history reaches the file without waiting
    // for Shutdown.
    EXPECT_EQ(TestHost().fileSystem.Contents("consolehistory.dat"), "echo one\necho two\n");

    Key(K_UPARROW);
    EXPECT_STREQ(subject->Input().GetBuffer(), "echo two");
    Key(K_UPARROW);
    // One press more than there are entries: the walk stays on the oldest.
    Key(K_UPARROW);
    EXPECT_STREQ(subject->Input().GetBuffer(), "echo one");
    Key(K_DOWNARROW);
    Key(K_DOWNARROW);
    // Past the newest of fewer than 64 entries: an empty line.
    EXPECT_STREQ(subject->Input().GetBuffer(), "");

    // A new console reads the file back, CR LF line ends and empty lines included.
    subject->Shutdown();
    // Placed after Shutdown and before the new Init, so the old console cannot write over it and
    // the new one finds it. The last entry has no line end and must count all the same.
    TestHost().fileSystem.AddFile("consolehistory.dat", "first\r\n\nsecond\nthird");
    subject = std::make_unique<zkConsoleLocal>();
    subject->Init();
    OpenConsole();
    Key(K_UPARROW);
    EXPECT_STREQ(subject->Input().GetBuffer(), "third");
    Key(K_UPARROW);
    EXPECT_STREQ(subject->Input().GetBuffer(), "second");
    Key(K_UPARROW);
    // The empty line between "first" and "second" is an entry of its own.
    EXPECT_STREQ(subject->Input().GetBuffer(), "");
    Key(K_UPARROW);
    Key(K_UPARROW);
    EXPECT_STREQ(subject->Input().GetBuffer(), "first");
}

TEST_F(ConsoleTest, AnUnusedConsoleKeepsTheHistoryOfEarlierRuns) {
    subject->Shutdown();
    TestHost().fileSystem.AddFile("consolehistory.dat", "earlier\n");
    // With the file system not ready, Init cannot read the history. The console then holds none,
    // and its Shutdown must not replace the file with an empty one.
    TestHost().fileSystem.initialized = false;
    subject = std::make_unique<zkConsoleLocal>();
    subject->Init();
    TestHost().fileSystem.initialized = true;
    subject->Shutdown();
    EXPECT_EQ(TestHost().fileSystem.Contents("consolehistory.dat"), "earlier\n");
    // The fixture's TearDown shuts the console down once more, so it is left initialised.
    subject->Init();
}

TEST_F(ConsoleTest, TheHistoryWalksBackAtMost64Lines) {
    OpenConsole();
    for (int i = 0; i < 70; i++) {
        TypeLine("line" + std::to_string(i));
    }
    for (int i = 0; i < 80; i++) {
        Key(K_UPARROW);
    }
    // Of line0 to line69 the newest 64 remain, which makes line6 the oldest (70 - 64); the 80
    // presses stop there.
    EXPECT_STREQ(subject->Input().GetBuffer(), "line6");
    std::string saved = TestHost().fileSystem.Contents("consolehistory.dat");
    EXPECT_EQ(saved.substr(0, 6), "line6\n");
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 64);

    // Back down past the newest entry of a full history: an empty line, not the oldest entry.
    for (int i = 0; i < 63; i++) {
        Key(K_DOWNARROW);
    }
    EXPECT_STREQ(subject->Input().GetBuffer(), "line69");
    Key(K_DOWNARROW);
    EXPECT_STREQ(subject->Input().GetBuffer(), "");
    Key(K_DOWNARROW);
    EXPECT_STREQ(subject->Input().GetBuffer(), "");
    Key(K_UPARROW);
    EXPECT_STREQ(subject->Input().GetBuffer(), "line69");
}

TEST_F(ConsoleTest, TheConsoleKeyTogglesAndNeverReachesTheInput) {
    EXPECT_FALSE(subject->IsActive());
    OpenConsole();
    EXPECT_TRUE(subject->IsActive());
    // ui_chat follows the console: 1 while it is open, 0 once it is closed.
    EXPECT_STREQ(cvars->GetString("ui_chat"), "1");
    // The toggle key also arrives as a character event. If that were not filtered, each opening
    // would leave its character in the input line.
    Char(CONSOLE_TOGGLE_KEY);
    Char(CONSOLE_TOGGLE_KEY_SHIFTED);
    Char('a');
    EXPECT_STREQ(subject->Input().GetBuffer(), "a");
    Key(CONSOLE_TOGGLE_KEY_SHIFTED);
    EXPECT_FALSE(subject->IsActive());
    EXPECT_STREQ(cvars->GetString("ui_chat"), "0");
    // A closed console takes nothing but its key.
    zkSysEvent event{SE_CHAR, 'b', 0, 0, nullptr};
    EXPECT_FALSE(subject->ProcessEvent(&event, false));
    // With true as the second argument even a closed console takes the event.
    EXPECT_TRUE(subject->ProcessEvent(&event, true));
}

TEST_F(ConsoleTest, FunctionKeysRunTheirBindings) {
    OpenConsole();
    Key(K_F1 + 4);
    ASSERT_EQ(keys.bindingsRun.size(), 1u);
    EXPECT_EQ(keys.bindingsRun[0], K_F1 + 4);
}

TEST_F(ConsoleTest, OpeningSlidesToHalfOrAFifthWithShift) {
    subject->LoadMaterials();
    struct Case {
        bool shift;
        const char* speed;
        int elapsedMs;
        float shown;
    };
    // con_speed is the share of the screen uncovered per second: 0.2 over 100 ms gives 0.02 and 3
    // gives 0.3. At 1 for 1000 ms the slide stops at the target of 0.5. Speeds 0 and 0.1 don't
    // slide but show the target at once, otherwise 0.1 over 100 ms would give 0.01.
    const Case cases[] = {
        {false, "0", 0, 0.5f},
        {true, "0", 0, 0.2f},
        {false, "0.1", 100, 0.5f},
        {false, "0.2", 100, 0.02f},
        {false, "1", 100, 0.1f},
        {false, "1", 1000, 0.5f},
        {false, "3", 100, 0.3f},
    };
    for (const Case& c : cases) {
        // Starts each case from a fully hidden console, since the slide continues from what is
        // shown.
        subject->Close();
        cvars->SetString("con_speed", c.speed);
        if (c.shift) {
            keys.held.insert(K_SHIFT);
        }
        OpenConsole();
        // Shift is let go before Draw, so the height must have been chosen when the key was
        // pressed.
        keys.held.clear();
        // The clock runs on from case to case and is not reset; what counts is the time since the
        // opening.
        ticClockMs += c.elapsedMs;
        subject->Draw(false);
        EXPECT_NEAR(subject->ShownFraction(), c.shown, 1e-5f) << c.speed << " " << c.elapsedMs;
        Key(CONSOLE_TOGGLE_KEY);
    }
}

TEST_F(ConsoleTest, NotifyLinesShowOnlyWithConNoPrintOffAndForTheirTime) {
    subject->LoadMaterials();
    ticClockMs = 1000;
    subject->Print("hi\n");
    subject->Draw(false);
    // con_noPrint is on by default, so the line is stored but not shown.
    EXPECT_EQ(render.Glyphs(), "");
    cvars->SetString("con_noPrint", "0");
    subject->Draw(false);
    EXPECT_EQ(render.Glyphs(), "hi");
    // Glyphs reads the whole recorded list, so without this the earlier "hi" would be counted
    // again.
    render.calls.clear();
    ticClockMs = 1000 + 3000;
    subject->Draw(false);
    EXPECT_EQ(render.Glyphs(), "hi") << "shown for the whole of con_notifyTime";
    render.calls.clear();
    // One millisecond past the 3000 of con_notifyTime, the first moment at which the line is gone.
    ticClockMs = 1000 + 3001;
    subject->Draw(false);
    EXPECT_EQ(render.Glyphs(), "");
}

TEST_F(ConsoleTest, NothingIsDrawnBeforeTheMaterialsAreLoaded) {
    subject->Print("text\n");
    // Even the forced full screen draw makes no call at all, not so much as a colour change.
    subject->Draw(true);
    EXPECT_TRUE(render.calls.empty());
}

TEST_F(ConsoleTest, HeldPageKeysRepeatFrom200Milliseconds) {
    subject->LoadMaterials();
    for (int i = 0; i < 40; i++) {
        subject->Print("line\n");
    }
    // The event loop's clock starts at 0 here.
    TestHost().sys.milliseconds = 0;
    // Started while the host clock is 0, so that the event loop's time equals the values set
    // below.
    eventLoop->Init();
    TestHost().sys.milliseconds = 1000;
    OpenConsole();
    keys.held.insert(K_PGUP);
    Key(K_PGUP);
    EXPECT_EQ(subject->DisplayLine(), 38);
    TestHost().sys.milliseconds = 1199;
    subject->Draw(false);
    EXPECT_EQ(subject->DisplayLine(), 38);
    TestHost().sys.milliseconds = 1200;
    // From 200 ms after the press each Draw scrolls another two lines while the key is held: 38 to
    // 36 to 34.
    subject->Draw(false);
    subject->Draw(false);
    EXPECT_EQ(subject->DisplayLine(), 34);
    keys.held.clear();
    subject->Draw(false);
    EXPECT_EQ(subject->DisplayLine(), 34);
    eventLoop->Shutdown();
    TestHost().sys.milliseconds = 0;
}

TEST_F(ConsoleTest, OverlaysShowTheFrameRateAndTheMemoryFigures) {
    subject->LoadMaterials();
    cvars->SetString("com_showFPS", "1");
    for (int frame = 0; frame < 5; frame++) {
        // The frame rate is measured on the host clock; the tic clock stands still in this test.
        TestHost().sys.milliseconds = 1000 + frame * 16;
        // Keeps the last frame's drawing alone, so the final check sees a single figure.
        render.calls.clear();
        subject->Draw(false);
    }
    // Four intervals of 16 ms: (40000 / 64 + 5) / 10 frames per second.
    EXPECT_EQ(render.Glyphs(), "63fps");
    cvars->SetString("com_showFPS", "0");
    cvars->SetString("com_showMemoryUsage", "1");
    render.calls.clear();
    subject->Draw(false);
    const std::string glyphs = render.Glyphs();
    // rfind with position 0 tests for a prefix. The words run together because spaces are not
    // drawn as glyphs.
    EXPECT_EQ(glyphs.rfind("totalallocatedmemory:", 0), 0u) << glyphs;
    EXPECT_NE(glyphs.find("framealloc:"), std::string::npos) << glyphs;
    TestHost().sys.milliseconds = 0;
}

// The network as the overlay sees it: two statistics lines.
class StatsNetwork : public ServerNetworkDouble {
public:
    void StatsLines(zkList<zkStr>& lines) const override {
        lines.Clear();
        lines.Append("server delay = 3 msec");
        lines.Append("total outgoing rate = 12 KB/s");
    }
};

TEST_F(ConsoleTest, TheNetworkOverlayDrawsTheNetworksLines) {
    subject->LoadMaterials();
    StatsNetwork network;
    zkAsyncNetwork* const saved = asyncNetwork;
    asyncNetwork = &network;
    cvars->SetString("com_showAsyncStats", "1");
    render.calls.clear();
    subject->Draw(false);
    // The network is a local object, so the global pointer must be put back before the test
    // returns.
    asyncNetwork = saved;
    // Both lines in the order the network gave them, again without their spaces.
    EXPECT_EQ(render.Glyphs(), "serverdelay=3msectotaloutgoingrate=12KB/s");
    cvars->SetString("com_showAsyncStats", "0");
    render.calls.clear();
    subject->Draw(false);
    EXPECT_EQ(render.Glyphs(), "");
}

// One small scene: a console forced full screen on a 4:3 screen, holding
// two lines (the second in red and scrolled into view), with "ab" typed.
TEST_F(ConsoleTest, AFullScreenConsoleDrawsTheGoldenList) {
    // In the expected list the version text ends at the right edge: 18 glyphs of 8 units start at
    // 640 - 144 = 496. Text rows go upwards from the newest, so "no" at y 432 comes before "ok" at
    // 416. A colour is set once for a run of equal cells, which is why "n" and "o" share one red.
    // Input glyphs are 616 / 78 = 7.89744 wide.
    subject->LoadMaterials();
    subject->Print("ok\n^1no\n");
    OpenConsole();
    Char('a');
    Char('b');
    com_ticNumber = 16;  // cursor blinked off
    // Drops whatever was recorded before, so the list holds this one Draw.
    render.calls.clear();
    subject->Draw(true);
    // The tic number is a global, so it is set back before the checks and later tests start from
    // 0.
    com_ticNumber = 0;
    const std::vector<std::string> expected = {
        "color 0 0 0 1",
        "pic 0 0 640 478 0 0 1 1 _white",
        "color 0 1 1 1",
        "pic 0 478 640 2 0 0 1 1 _white",
        "color 0.45098 0.45098 0.45098 1",
        "pic 496 456 8 16 0.375 0.3125 0.4375 0.375 textures/bigchars",    // V
        "pic 504 456 8 16 0.0625 0.375 0.125 0.4375 textures/bigchars",    // a
        "pic 512 456 8 16 0.875 0.375 0.9375 0.4375 textures/bigchars",    // n
        "pic 520 456 8 16 0.25 0.4375 0.3125 0.5 textures/bigchars",       // t
        "pic 528 456 8 16 0.125 0.4375 0.1875 0.5 textures/bigchars",      // r
        "pic 536 456 8 16 0.3125 0.375 0.375 0.4375 textures/bigchars",    // e
        "pic 544 456 8 16 0.75 0.375 0.8125 0.4375 textures/bigchars",     // l
        "pic 552 456 8 16 0.8125 0.125 0.875 0.1875 textures/bigchars",    // -
        "pic 560 456 8 16 0 0.1875 0.0625 0.25 textures/bigchars",         // 0
        "pic 568 456 8 16 0.875 0.125 0.9375 0.1875 textures/bigchars",    // .
        "pic 576 456 8 16 0 0.1875 0.0625 0.25 textures/bigchars",         // 0
        "pic 584 456 8 16 0.875 0.125 0.9375 0.1875 textures/bigchars",    // .
        "pic 592 456 8 16 0.0625 0.1875 0.125 0.25 textures/bigchars",     // 1
        "pic 600 456 8 16 0.875 0.125 0.9375 0.1875 textures/bigchars",    // .
        "pic 608 456 8 16 0.0625 0.1875 0.125 0.25 textures/bigchars",     // 1
        "pic 616 456 8 16 0.125 0.1875 0.1875 0.25 textures/bigchars",     // 2
        "pic 624 456 8 16 0.5 0.1875 0.5625 0.25 textures/bigchars",       // 8
        "pic 632 456 8 16 0.1875 0.1875 0.25 0.25 textures/bigchars",      // 3
        "color 0 1 1 1",
        "color 1 0 0 1",
        "pic 8 432 8 16 0.875 0.375 0.9375 0.4375 textures/bigchars",      // n (red)
        "pic 16 432 8 16 0.9375 0.375 1 0.4375 textures/bigchars",         // o
        "color 0 1 1 1",
        "pic 8 416 8 16 0.9375 0.375 1 0.4375 textures/bigchars",          // o
        "pic 16 416 8 16 0.6875 0.375 0.75 0.4375 textures/bigchars",      // k
        "color 0 1 1 1",
        "pic 8 448 8 16 0.8125 0.3125 0.875 0.375 textures/bigchars",      // ]
        "color 1 1 1 1",
        "pic 16 448 7.89744 16 0.0625 0.375 0.125 0.4375 textures/bigchars",   // a
        "pic 23.8974 448 7.89744 16 0.125 0.375 0.1875 0.4375 textures/bigchars",  // b
        "color 1 1 1 1",
        "color 1 1 1 1",
    };
    // Compares the order as well as the content: a colour applies to the pics after it, so moving
    // a line would change the picture.
    EXPECT_EQ(render.calls, expected);
    EXPECT_TRUE(subject->IsActive());
}

}  // namespace
