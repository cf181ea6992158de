/*
 * Feeds the system console through a pipe and checks which command lines it gives back, what it
 * echoes to its log and how it treats errors. A test writes raw bytes, takes lines as successive
 * frames would, and reads the log and error streams back from temporary files. The console keeps
 * state between calls, such as an unfinished line or the first error, so each test creates its own
 * and destroys it at the end.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "sys/console/SysConsole.h"
#include "tests/support/TestHost.h"

namespace {

// A created console reading from a pipe the test writes, with its log and
// error stream in temporary files.
class SysConsoleTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(pipe(input), 0);
        log = std::tmpfile();
        errors = std::tmpfile();
        Sys_CreateConsole();
        Sys_SetConsoleStreams(input[0], log, errors);
    }
    void TearDown() override {
        // The console is destroyed and its streams are reset before the pipe and the files are
        // closed, so it no longer refers to them.
        Sys_DestroyConsoleWindow();
        Sys_SetConsoleStreams(STDIN_FILENO, nullptr, nullptr);
        CloseWriter();
        close(input[0]);
        std::fclose(log);
        std::fclose(errors);
    }

    // The same thread writes and later reads, so the text must fit in the pipe's buffer or the
    // write would block.
    void Write(const std::string& text) { ASSERT_EQ(write(input[1], text.data(), text.size()), ssize_t(text.size())); }
    void CloseWriter() {
        if (input[1] >= 0) {
            close(input[1]);
            // Marks the end as closed, so TearDown does not close it again after a test that ended
            // the input itself.
            input[1] = -1;
        }
    }
    static std::string Contents(FILE* file) {
        std::fflush(file);
        // Reading to the end leaves the position there, so text logged later is appended and the
        // next call returns the whole log again.
        std::rewind(file);
        std::string text;
        for (int c; (c = std::fgetc(file)) != EOF;) {
            text += static_cast<char>(c);
        }
        return text;
    }
    static std::string Take() {
        const char* taken = Sys_TakeConsoleLine();
        return taken != nullptr ? taken : "<none>";
    }

    int input[2] = {-1, -1};
    FILE* log = nullptr;
    FILE* errors = nullptr;
};

TEST_F(SysConsoleTest, LinesOfOneFrameAreTakenTogetherAndEchoed) {
    EXPECT_EQ(Take(), "<none>");
    // The carriage return is dropped, and "partial" has no newline yet, so it is held until the
    // next write completes it.
    Write("map test\r\necho two\npartial");
    EXPECT_EQ(Take(), "map test\necho two\n");
    EXPECT_EQ(Contents(log), "]map test\n]echo two\n");
    EXPECT_EQ(Take(), "<none>");
    Write(" line\n");
    EXPECT_EQ(Take(), "partial line\n");
}

TEST_F(SysConsoleTest, TheEndOfTheInputTakesTheLastLineAndIsNoQuit) {
    Write("quitless");
    CloseWriter();
    EXPECT_EQ(Take(), "quitless\n");
    EXPECT_EQ(Take(), "<none>");
    EXPECT_EQ(Take(), "<none>");
}

TEST_F(SysConsoleTest, LinesBeyondOneFramesRoomWaitForTheNext) {
    const std::string long300(300, 'a');
    // The two lines come to 602 characters, more than one frame takes; the second is kept whole
    // for the next call and not split.
    Write(long300 + "\n" + long300 + "\n");
    EXPECT_EQ(Take(), long300 + "\n");
    EXPECT_EQ(Take(), long300 + "\n");
    EXPECT_EQ(Take(), "<none>");
}

TEST_F(SysConsoleTest, ALineLongerThanTheInputIsCut) {
    Write(std::string(600, 'b') + "\nnext\n");
    // The rest of the 600 characters is discarded and does not come back as a line of its own.
    EXPECT_EQ(Take(), std::string(SYS_CONSOLE_MAX_LINE, 'b') + "\n");
    EXPECT_EQ(Take(), "next\n");
}

// A line longer than the read-ahead runs neither its head nor its tail, at
// any length and also when the input ends inside it; the next line runs.
TEST_F(SysConsoleTest, ALineLongerThanTheReadAheadIsDroppedWhole) {
    // 4096 is the smallest length that is dropped, as the log message checked below says.
    const size_t lengths[] = {4096, 5000, 9000, 20000};
    for (size_t length : lengths) {
        std::string line(length, 'c');
        // The last nine characters look like a command, so a tail that was run by mistake would
        // show up in the taken text.
        line.replace(length - 9, 9, "echo tail");
        Write(line + "\necho next\n");
        std::string taken;
        // Dropping a long line can use up calls that return null, so the results of several frames
        // are gathered.
        for (int frame = 0; frame < 8; frame++) {
            const char* text = Sys_TakeConsoleLine();
            taken += text != nullptr ? text : "";
        }
        EXPECT_EQ(taken, "echo next\n") << length;
    }
    EXPECT_EQ(Contents(log).find("echo tail"), std::string::npos);
    EXPECT_NE(Contents(log).find("input line of 4096 bytes or more dropped"), std::string::npos);
    // No newline follows: unlike a short last line, an overlong one is not taken when the input
    // ends.
    Write(std::string(6000, 'd'));
    CloseWriter();
    std::string taken;
    for (int frame = 0; frame < 4; frame++) {
        const char* text = Sys_TakeConsoleLine();
        taken += text != nullptr ? text : "";
    }
    EXPECT_EQ(taken, "");
}

TEST_F(SysConsoleTest, ALogThatIsNoTerminalDropsColourEscapes) {
    // "^1" and "^7" vanish as colour escapes, while a caret followed by a space is ordinary text
    // and stays.
    Sys_AppendConsoleText("^1red^7 plain ^ caret\n");
    EXPECT_EQ(Contents(log), "red plain ^ caret\n");
    // A single call adds at most SYS_CONSOLE_MAX_APPEND characters to the log; the rest of this
    // text is cut off.
    Sys_AppendConsoleText((std::string(20000, 'x') + "end\n").c_str());
    EXPECT_EQ(Contents(log).size(), std::string("red plain ^ caret\n").size() + SYS_CONSOLE_MAX_APPEND);
}

TEST_F(SysConsoleTest, TheFirstErrorStaysAndEndsTheInput) {
    Sys_ShowConsoleError("first failure");
    Sys_ShowConsoleError("second failure");
    EXPECT_STREQ(Sys_ConsoleErrorText(), "first failure");
    EXPECT_EQ(Contents(errors), "first failure\n");
    Write("typed after\n");
    EXPECT_EQ(Take(), "<none>");
    Sys_ShowConsoleError(std::string(200, 'e').c_str());
    EXPECT_EQ(std::string(Sys_ConsoleErrorText()), "first failure");
}

// The level is win_viewlog as the player typed it: one out of range is a warning, and the program goes on.
TEST_F(SysConsoleTest, ShowingTakesThreeLevelsAndStoresQuitOnClose) {
    TestHost().common.ClearWarnings(nullptr);
    Sys_ShowConsole(1, true);
    EXPECT_TRUE(Sys_ConsoleQuitsOnClose());
    Sys_ShowConsole(0, false);
    EXPECT_FALSE(Sys_ConsoleQuitsOnClose());
    Sys_ShowConsole(2, false);
    EXPECT_TRUE(TestHost().common.warnings.empty());
    Sys_ShowConsole(3, true);
    Sys_ShowConsole(-1, false);
    EXPECT_EQ(TestHost().common.warnings, (std::vector<std::string>{"Invalid visLevel 3 sent to Sys_ShowConsole",
                                                                     "Invalid visLevel -1 sent to Sys_ShowConsole"}));
    EXPECT_FALSE(Sys_ConsoleQuitsOnClose());
}

}  // namespace
