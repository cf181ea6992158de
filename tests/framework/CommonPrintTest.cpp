/*
 * Checks where the common object's prints and warnings go: console, platform output, redirect
 * buffer, log file or nowhere. Cvars such as developer, logFile and com_timestampPrints steer the
 * route and are set before the print they should affect. The recording hooks and the test host's
 * file system hold the results, and tests clear the recorded console between steps to look at one
 * step's output alone. Further tests cover writing flagged cvars to a file and the text helpers of
 * the base interface.
 */
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "framework/CVar.h"
#include "framework/CommonLocal.h"
#include "tests/framework/CommonFixture.h"

namespace {

using CommonPrint = CommonTest;
using Texts = std::vector<std::string>;

// Matches text against a pattern in which '#' stands for one digit.
bool MatchesDigits(const std::string& text, const std::string& pattern) {
    // Equal lengths let the loop index both strings with i. For example, "run_07.log" matches
    // "run_##.log", but "run_7.log" does not.
    if (text.size() != pattern.size()) {
        return false;
    }
    for (size_t i = 0; i < text.size(); i++) {
        // std::isdigit is undefined for negative values other than EOF, which a plain char may
        // hold, hence the cast.
        const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        if (pattern[i] == '#' ? !digit : text[i] != pattern[i]) {
            return false;
        }
    }
    return true;
}

bool StartsWith(const std::string& text, const std::string& start) {
    // compare() limits the count to the text's length, so a text shorter than start simply
    // compares unequal.
    return text.compare(0, start.size(), start) == 0;
}

bool EndsWith(const std::string& text, const std::string& end) {
    // The size test must come first: the unsigned subtraction would wrap for a shorter text and
    // compare() would throw std::out_of_range.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST_F(CommonPrint, PrintsReachConsoleAndPlatformOutput) {
    subject->Printf("hello %d\n", 5);
    EXPECT_EQ(hooks.console, "hello 5\n");
    EXPECT_EQ(hooks.systemConsole, "hello 5\n");
    // The loading screen is updated by a plain print, while a screen redraw has to be switched on
    // first.
    EXPECT_EQ(hooks.loadingUpdates, 1);
    EXPECT_EQ(hooks.screenUpdates, 0);
    subject->SetScreenUpdateOnPrint(true);
    subject->Printf("again\n");
    EXPECT_EQ(hooks.screenUpdates, 1);
}

TEST_F(CommonPrint, PrintsBeforeTheCvarSystemAreDropped) {
    cvars->Shutdown();
    subject->Printf("lost\n");
    subject->DeveloperPrintf("lost too\n");
    EXPECT_EQ(hooks.console, "");
    EXPECT_EQ(hooks.systemConsole, "");
}

TEST_F(CommonPrint, TimeStampsInSecondsOrMilliseconds) {
    hooks.milliseconds = 12345;
    cvars->SetString("com_timestampPrints", "1");
    subject->Printf("a\n");
    cvars->SetString("com_timestampPrints", "2");
    subject->Printf("b\n");
    // Seconds are whole and rounded down: 12345 ms gives 12.
    EXPECT_EQ(hooks.console, "[12]a\n[12345]b\n");
}

TEST_F(CommonPrint, LongPrintsAreCutWithALineBreak) {
    const std::string longText(5000, 'x');
    subject->Printf("%s", longText.c_str());
    // 4094 characters of the text are kept and a line break is added, which makes 4095. The exact
    // size also shows that the truncation notice stays out of the console; it goes to the platform
    // output.
    ASSERT_EQ(hooks.console.size(), 4095u);
    EXPECT_EQ(hooks.console.back(), '\n');
    EXPECT_EQ(hooks.console.substr(0, 4094), longText.substr(0, 4094));
    EXPECT_NE(hooks.systemConsole.find("zkCommon::VPrintf: truncated to 4094 characters\n"), std::string::npos);
}

Texts& Flushed() {
    // The flush callback is a plain function, so its results live in a static. They survive from
    // test to test, and a test must clear them before it starts a redirect that it checks.
    static Texts flushed;
    return flushed;
}

void RecordFlush(char* buffer) {
    // This copies the text, which matters because the same buffer is filled again after the flush.
    Flushed().emplace_back(buffer);
}

TEST_F(CommonPrint, RedirectFlushesWhenAPrintDoesNotFit) {
    Flushed().clear();
    char buffer[64];
    subject->BeginPrintRedirect(buffer, sizeof(buffer), RecordFlush);
    const std::string forty(40, 'a');
    const std::string thirty(30, 'b');
    subject->Printf("%s", forty.c_str());
    // 40 + 30 characters exceed the 63 that fit beside the terminator, so the 40 are flushed first
    // and the 30 start the buffer anew.
    subject->Printf("%s", thirty.c_str());
    EXPECT_EQ(Flushed(), Texts{forty});
    EXPECT_STREQ(buffer, thirty.c_str());
    EXPECT_EQ(hooks.console, "") << "a redirected print goes nowhere else";

    // The buffer fills up to its terminator before it flushes.
    const std::string upToTheEnd(33, 'c');
    // 30 + 33 characters make 63, and the terminator takes the last of the 64 bytes. One more
    // character forces the flush.
    subject->Printf("%s", upToTheEnd.c_str());
    EXPECT_EQ(Flushed(), Texts{forty});
    subject->Printf("d");
    EXPECT_EQ(Flushed(), (Texts{forty, thirty + upToTheEnd}));
    EXPECT_STREQ(buffer, "d");

    // Ending the redirect flushes what is left, here the single "d"; later prints reach the
    // console again.
    subject->EndPrintRedirect();
    EXPECT_EQ(Flushed(), (Texts{forty, thirty + upToTheEnd, "d"}));
    subject->Printf("after\n");
    EXPECT_EQ(hooks.console, "after\n");
    EXPECT_EQ(Flushed().size(), 3u);
}

// A message longer than the whole redirect buffer is cut to what it holds.
TEST_F(CommonPrint, RedirectCutsAMessageLongerThanItsBuffer) {
    Flushed().clear();
    char buffer[16];
    subject->BeginPrintRedirect(buffer, sizeof(buffer), RecordFlush);
    subject->Printf("%s", std::string(100, 'z').c_str());
    EXPECT_EQ(std::string(buffer), std::string(15, 'z'));
    // The redirect must end while the local buffer still exists, since subject outlives this
    // function.
    subject->EndPrintRedirect();
}

TEST_F(CommonPrint, RedirectNeedsBufferSizeAndFlush) {
    char buffer[16] = "kept";
    // Each of the three calls lacks one requirement: the flush function, the size or the buffer.
    // None may start a redirect or touch the buffer.
    subject->BeginPrintRedirect(buffer, sizeof(buffer), nullptr);
    subject->BeginPrintRedirect(buffer, 0, RecordFlush);
    subject->BeginPrintRedirect(nullptr, 16, RecordFlush);
    subject->Printf("shown\n");
    EXPECT_EQ(hooks.console, "shown\n");
    EXPECT_STREQ(buffer, "kept");
}

TEST_F(CommonPrint, DeveloperPrintsOnlyInDeveloperModeAndNeverRedraws) {
    subject->SetScreenUpdateOnPrint(true);
    // Without developer mode the text is dropped. With it, the text gets a "^1" prefix and still
    // causes no redraw, although redraws are switched on.
    subject->DeveloperPrintf("hidden %d\n", 1);
    EXPECT_EQ(hooks.console, "");
    cvars->SetString("developer", "1");
    subject->DeveloperPrintf("shown %d\n", 2);
    EXPECT_EQ(hooks.console, "^1shown 2\n");
    EXPECT_EQ(hooks.screenUpdates, 0);
    subject->Printf("normal\n");
    EXPECT_EQ(hooks.screenUpdates, 1) << "the redraw setting is restored";
}

TEST_F(CommonPrint, WarningsPrintEachTimeAndListOnceSorted) {
    subject->ClearWarnings("test start");
    // Duplicates are recognised by the formatted text, so this and the next warning share one
    // entry although their format strings differ. Both are still printed when raised.
    subject->Warning("b %s", "thing");
    subject->Warning("b thing");
    subject->Warning("A thing");
    EXPECT_EQ(hooks.console, "^3WARNING: ^1b thing\n^3WARNING: ^1b thing\n^3WARNING: ^1A thing\n");

    hooks.console.clear();
    subject->PrintWarnings();
    EXPECT_EQ(hooks.console,
              "------------- Warnings ---------------\n"
              "during test start...\n"
              "^3WARNING: ^1A thing\n"
              "^3WARNING: ^1b thing\n"
              "2 warnings\n");

    hooks.console.clear();
    // The text given here names the phase that the list prints as "during ...".
    subject->ClearWarnings("next");
    subject->PrintWarnings();
    EXPECT_EQ(hooks.console, "") << "an empty list prints nothing";

    // Only the very same text is the same warning.
    subject->Warning("Case");
    subject->Warning("CASE");
    hooks.console.clear();
    subject->PrintWarnings();
    EXPECT_NE(hooks.console.find("\n2 warnings\n"), std::string::npos) << hooks.console;
}

// A text that ends in its own line end still prints as one line, and is listed as the same warning as one without.
TEST_F(CommonPrint, AWarningsOwnLineEndLeavesNoBlankLine) {
    subject->ClearWarnings("test start");
    subject->Warning("Failed to open save file '%s'\n", "a.save");
    subject->Warning("Failed to open save file 'a.save'");
    EXPECT_EQ(hooks.console, "^3WARNING: ^1Failed to open save file 'a.save'\n"
                             "^3WARNING: ^1Failed to open save file 'a.save'\n");
    hooks.console.clear();
    subject->PrintWarnings();
    // The count of 1 shows that the line end was removed before the text was compared with the
    // collected ones.
    EXPECT_NE(hooks.console.find("^1Failed to open save file 'a.save'\n1 warnings\n"), std::string::npos)
        << hooks.console;
    hooks.console.clear();
    cvars->SetString("developer", "1");
    subject->DeveloperWarning("going nonsolid\n");
    EXPECT_EQ(hooks.console, "^3WARNING: going nonsolid\n");
    // Only one line end is the warning's own: a text that asks for a blank line keeps it.
    hooks.console.clear();
    subject->Warning("two\n\n");
    EXPECT_EQ(hooks.console, "^3WARNING: ^1two\n\n");
}

TEST_F(CommonPrint, AtMost256WarningsAreKept) {
    for (int i = 0; i < 300; i++) {
        // The number makes each text distinct, so the limit is reached by 300 different warnings
        // rather than hidden by duplicates.
        subject->Warning("warning %03d", i);
    }
    // Warnings were also printed as they were raised; without this, "warning 256" would be found
    // from that earlier output.
    hooks.console.clear();
    subject->PrintWarnings();
    EXPECT_NE(hooks.console.find("^3WARNING: ^1warning 255\n"), std::string::npos);
    EXPECT_EQ(hooks.console.find("warning 256"), std::string::npos);
    EXPECT_NE(hooks.console.find("more than 256 warnings\n"), std::string::npos);
}

TEST_F(CommonPrint, DeveloperWarningsAreNotCollected) {
    subject->DeveloperWarning("quiet");
    EXPECT_EQ(hooks.console, "");
    cvars->SetString("developer", "1");
    subject->DeveloperWarning("loud %d", 1);
    EXPECT_EQ(hooks.console, "^3WARNING: loud 1\n");
    // Clearing the shown warning leaves the list's own output, which is empty because even a
    // printed developer warning is not collected.
    hooks.console.clear();
    subject->PrintWarnings();
    EXPECT_EQ(hooks.console, "");
}

TEST_F(CommonPrint, LogFileRecordsEveryPrintAndFlushes) {
    cvars->SetString("logFile", "1");
    subject->Printf("first\n");
    subject->Printf("second\n");
    const std::string log = TestHost().fileSystem.Contents(zkCommonLocal::DEFAULT_LOG_NAME);
    // The opening line carries the local time in asctime form, which ends in its own line break.
    EXPECT_TRUE(StartsWith(log, "log file 'kconsole.log' opened on ")) << log;
    EXPECT_TRUE(EndsWith(log, "\n\nfirst\nsecond\n")) << log;
    // Three flushes match the opening line and the two prints.
    EXPECT_EQ(TestHost().fileSystem.Flushes(zkCommonLocal::DEFAULT_LOG_NAME).flushes, 3);
    EXPECT_FALSE(TestHost().fileSystem.Flushes(zkCommonLocal::DEFAULT_LOG_NAME).forced);
}

TEST_F(CommonPrint, ClosedLogIsNotOpenedAgain) {
    cvars->SetString("logFile", "1");
    subject->Printf("logged\n");
    subject->CloseLogFile();
    // Closing resets the cvar to 0, and this is what a later print sees, so it does not open the
    // log again.
    EXPECT_STREQ(cvars->GetString("logFile"), "0");
    EXPECT_EQ(TestHost().fileSystem.OpenFileCount(), 0);
    subject->Printf("after the shutdown\n");
    EXPECT_EQ(TestHost().fileSystem.Contents(zkCommonLocal::DEFAULT_LOG_NAME).find("after"), std::string::npos);
}

TEST_F(CommonPrint, LogFileTwoForcesFlushing) {
    cvars->SetString("logFile", "2");
    subject->Printf("x\n");
    // The value 2 turns logging on like 1 and also makes the flush a forced one.
    EXPECT_TRUE(TestHost().fileSystem.Flushes(zkCommonLocal::DEFAULT_LOG_NAME).forced);
}

TEST_F(CommonPrint, NoLogWithoutFileSystemOrSetting) {
    subject->Printf("not logged\n");
    cvars->SetString("logFile", "1");
    // The setting alone is not enough: with the file system not initialized, the print goes on
    // without creating a log.
    TestHost().fileSystem.initialized = false;
    subject->Printf("not logged either\n");
    EXPECT_TRUE(TestHost().fileSystem.Paths().empty());
}

std::string LogNameFor(const char* setting) {
    // Each call uses its own common object, so a log opened for one name cannot affect the next.
    zkCommonLocal common;
    RecordingCommonHooks hooks;
    common.SetHooks(&hooks);
    // Earlier logs are removed so that the one path left at the end is the name under test.
    TestHost().fileSystem.Clear();
    cvarSystem->SetString("logFileName", setting);
    // The name is set before logging is enabled because the log is opened by the first print that
    // follows.
    cvarSystem->SetString("logFile", "1");
    common.Printf("x\n");
    common.CloseLogFile();
    const std::vector<std::string> paths = TestHost().fileSystem.Paths();
    // Any other number of files is returned as text, for example "(0 files)", so a failed
    // comparison shows the count.
    return paths.size() == 1 ? paths[0] : "(" + std::to_string(paths.size()) + " files)";
}

TEST_F(CommonPrint, LogFileNames) {
    // Names with changing digits are matched by pattern, fixed names by equality. The word "auto"
    // is accepted in either case.
    EXPECT_TRUE(MatchesDigits(LogNameFor("auto"), "logs/Vantrel_########_######.log"));
    EXPECT_TRUE(MatchesDigits(LogNameFor("AUTO"), "logs/Vantrel_########_######.log"));
    EXPECT_TRUE(MatchesDigits(LogNameFor("run_%H.log"), "run_##.log"));
    EXPECT_EQ(LogNameFor("plain.log"), "plain.log");
    EXPECT_EQ(LogNameFor(""), zkCommonLocal::DEFAULT_LOG_NAME);
}

TEST_F(CommonPrint, LogFileThatCannotOpenIsFatalOnce) {
    cvars->SetString("logFile", "1");
    TestHost().fileSystem.refuseWrites = true;
    try {
        subject->Printf("x\n");
        FAIL() << "the failed open must be fatal";
    } catch (const FatalErrorShown& shown) {
        EXPECT_EQ(shown.text, "failed to open log file 'kconsole.log'\n");
    }
    // Writes work again from here, so a second attempt to open the log would leave a file behind.
    TestHost().fileSystem.refuseWrites = false;
    subject->Printf("y\n");
    EXPECT_TRUE(TestHost().fileSystem.Paths().empty()) << "no second attempt in this run";
}

TEST_F(CommonPrint, FlaggedCvarsWriteToAFile) {
    cvars->SetString("test_archived", "on", CVAR_ARCHIVE);
    cvars->SetString("test_game", "g", CVAR_GAME);
    // One matching flag is enough: the first cvar was set with CVAR_ARCHIVE, the second with
    // CVAR_GAME, and both are written. The last argument becomes the first word of each line.
    subject->WriteFlaggedCVarsToFile("game.cfg", CVAR_GAME | CVAR_ARCHIVE, "set");
    // Other cvars may carry these flags too, so the comparison is limited to lines that name
    // "test_".
    EXPECT_EQ(LinesNaming(TestHost().fileSystem.Contents("game.cfg"), "test_"),
              "set test_archived \"on\"\r\nset test_game \"g\"\r\n");
    EXPECT_EQ(TestHost().fileSystem.OpenFileCount(), 0);

    TestHost().fileSystem.refuseWrites = true;
    // A file that cannot be opened here leads to a warning with the full path, not to a fatal
    // error as for the log.
    subject->WriteFlaggedCVarsToFile("other.cfg", CVAR_ARCHIVE, "seta");
    EXPECT_EQ(hooks.console, "^3WARNING: ^1Couldn't write /test/other.cfg.\n");
}

TEST_F(CommonPrint, TextCodesAndKeyTipsOfTheBaseInterface) {
    char out[8] = "garbage";
    // The size counts the terminator, so 4 bytes hold "abc". A null text gives an empty string.
    subject->FixupTextCodes("abcdef^1", out, 4);
    EXPECT_STREQ(out, "abc");
    subject->FixupTextCodes(nullptr, out, 4);
    EXPECT_STREQ(out, "");
    std::strcpy(out, "kept");
    // With no room or no buffer nothing is written, not even a terminator.
    subject->FixupTextCodes("x", out, 0);
    subject->FixupTextCodes("x", nullptr, 4);
    EXPECT_STREQ(out, "kept");

    char material[256] = "m";
    char key[256] = "k";
    bool wide = true;
    // The qualified name bypasses virtual dispatch and runs the base class version. The outputs
    // start with non-empty and true values so that their clearing can be seen.
    subject->zkCommon::GetKeyTipForBinding("_attack", material, key, &wide);
    EXPECT_STREQ(material, "");
    EXPECT_STREQ(key, "");
    EXPECT_FALSE(wide);
}

}  // namespace
