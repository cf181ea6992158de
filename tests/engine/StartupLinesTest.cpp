/*
 * Checks how program arguments or one command text become startup lines, and how the engine takes
 * its set lines from them. A split fills the global startupLines table and startupLineCount, which
 * the tests read back as word lists. The table outlives a test, so the exact counts also depend on
 * a split starting from an empty one. Removing, emptying and applying lines then work on the table
 * the last split left.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/common/StartupLines.h"
#include "tests/engine/EngineFixture.h"

namespace {

std::vector<std::string> LineWords(int index) {
    std::vector<std::string> words;
    for (int i = 0; i < startupLines[index].Argc(); i++) {
        words.emplace_back(startupLines[index].Argv(i));
    }
    return words;
}

bool Split(const std::vector<const char*>& args) {
    return SplitStartupLines(args.data(), static_cast<int>(args.size()));
}

using Words = std::vector<std::string>;

TEST(StartupLines, PlusArgumentsOpenLinesAndFollowersJoinThem) {
    EXPECT_TRUE(Split({"+set", "com_speeds", "1", "+map", "test"}));
    ASSERT_EQ(startupLineCount, 2);
    EXPECT_EQ(LineWords(0), (Words{"set", "com_speeds", "1"}));
    EXPECT_EQ(LineWords(1), (Words{"map", "test"}));
}

TEST(StartupLines, ArgumentsBeforeTheFirstPlusMakeLineZero) {
    EXPECT_TRUE(Split({"a", "b", "+map", "x"}));
    ASSERT_EQ(startupLineCount, 2);
    EXPECT_EQ(LineWords(0), (Words{"a", "b"}));
    EXPECT_EQ(LineWords(1), (Words{"map", "x"}));
}

// A command-line text splits on blanks and quotes into plain words; no word
// takes a cvar's value, even while a cvar system is there to ask.
class StartupCommandLine : public EngineTest {};

TEST_F(StartupCommandLine, ATextSplitsIntoPlainWords) {
    cvars->SetString("com_speeds", "expanded");
    EXPECT_TRUE(SplitStartupCommandLine("a +set x $ com_speeds +map \"my map\" -1"));
    ASSERT_EQ(startupLineCount, 3);
    EXPECT_EQ(LineWords(0), (Words{"a"}));
    EXPECT_EQ(LineWords(1), (Words{"set", "x", "$", "com_speeds"}));
    EXPECT_EQ(LineWords(2), (Words{"map", "my map", "-1"}));
}

// The loop builds cmd0 to cmd32, one line too many. The last kept line is index 31, and it must
// not pick up arg32 as a follower of cmd31.
TEST(StartupLines, AtMostThirtyTwoLinesAndEverythingAfterIsDropped) {
    std::vector<std::string> texts;
    for (int i = 0; i < 33; i++) {
        texts.push_back("+cmd" + std::to_string(i));
        texts.push_back("arg" + std::to_string(i));
    }
    texts.push_back("+late");
    // The pointers are taken only once texts is complete, because a growing vector moves its
    // strings and would leave them dangling.
    std::vector<const char*> args;
    for (const std::string& text : texts) {
        args.push_back(text.c_str());
    }
    EXPECT_FALSE(Split(args));
    ASSERT_EQ(startupLineCount, MAX_STARTUP_LINES);
    EXPECT_EQ(LineWords(31), (Words{"cmd31", "arg31"}));
}

TEST(StartupLines, RemovingALineMovesTheLaterOnesDown) {
    Split({"+a", "+b", "+c"});
    RemoveStartupLine(1);
    ASSERT_EQ(startupLineCount, 2);
    EXPECT_EQ(LineWords(0), Words{"a"});
    EXPECT_EQ(LineWords(1), Words{"c"});
}

TEST(StartupLines, SafeModeEmptiesOnlyTheFirstSafeLine) {
    Split({"+map", "x", "+SAFE", "+cvar_restart"});
    EXPECT_TRUE(TakeSafeModeLine());
    // The line is emptied in place, not removed, so cvar_restart keeps index 2.
    EXPECT_EQ(startupLines[1].Argc(), 0);
    EXPECT_EQ(LineWords(2), Words{"cvar_restart"});
    Split({"+map", "x"});
    EXPECT_FALSE(TakeSafeModeLine());
}

class ApplyStartupVariable : public EngineTest {};

// The null name selects by no name, and false keeps all five lines. A set line without a value
// still creates its cvar, with an empty string.
TEST_F(ApplyStartupVariable, OnlyExactSetLinesApply) {
    Split({"+set", "test_a", "1", "+seta", "test_b", "2", "+sets", "test_c", "3", "+SET", "test_d", "4", "+set",
           "test_e"});
    subject->ApplyStartupVariable(nullptr, false);
    EXPECT_STREQ(cvars->GetString("test_a"), "1");
    EXPECT_EQ(cvars->Find("test_b"), nullptr);
    EXPECT_EQ(cvars->Find("test_c"), nullptr);
    EXPECT_EQ(cvars->Find("test_d"), nullptr);
    ASSERT_NE(cvars->Find("test_e"), nullptr);
    EXPECT_STREQ(cvars->GetString("test_e"), "");
    EXPECT_EQ(startupLineCount, 5);
}

TEST_F(ApplyStartupVariable, ANameSelectsIgnoringCaseAndOnceRemovesTheLines) {
    Split({"+set", "Test_Lang", "french", "+set", "test_other", "x", "+set", "test_lang", "german"});
    subject->ApplyStartupVariable("test_LANG", true);
    EXPECT_STREQ(cvars->GetString("test_lang"), "german");
    EXPECT_EQ(cvars->Find("test_other"), nullptr);
    ASSERT_EQ(startupLineCount, 1);
    EXPECT_EQ(LineWords(0), (Words{"set", "test_other", "x"}));
}

}  // namespace
