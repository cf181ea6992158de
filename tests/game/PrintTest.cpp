/*
 * Drives the game's print, warning and error calls and reads the results back from the recording
 * host's output, warnings and errors. The fixture binds the game to that host and clears it before
 * each test, so a test starts without text from the one before.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/GameCVars.h"
#include "tests/game/GameTestFixture.h"

namespace {

class GamePrintTest : public testing::Test {
protected:
    void SetUp() override {
        BindGameToTestHost();
        TestHost().common.Clear();
    }
    zkTestCommon& common = TestHost().common;
};

TEST_F(GamePrintTest, TextIsCutAt1023Characters) {
    const std::string longText(3000, 'a');
    gameLocal.Printf("%s", longText.c_str());
    EXPECT_EQ(common.Output(), longText.substr(0, 1023));
    // Cleared between the two calls so that the cut of the warning is judged apart from the cut of
    // the printed text.
    common.Clear();
    gameLocal.Warning("%s", longText.c_str());
    ASSERT_EQ(common.warnings.size(), 1u);
    EXPECT_EQ(common.warnings[0], longText.substr(0, 1023));
}

TEST_F(GamePrintTest, FormatCharactersInArgumentsStayText) {
    // Formatting the finished text a second time would take its %s and %n as conversions with no
    // arguments behind them.
    gameLocal.Printf("%s", "100% %s %n");
    EXPECT_EQ(common.Output(), "100% %s %n");
}

TEST_F(GamePrintTest, DeveloperOutputFollowsTheGamesOwnDeveloperCvar) {
    common.developer = true;  // the engine's own setting is not what counts
    gameLocal.DPrintf("quiet %d\n", 1);
    gameLocal.DWarning("quiet warning");
    EXPECT_EQ(common.Output(), "");
    EXPECT_TRUE(common.warnings.empty());

    const ScopedCVarValue on(developer, 1);
    gameLocal.DPrintf("loud %d\n", 2);
    gameLocal.DWarning("loud warning");
    EXPECT_EQ(common.warnings, (std::vector<std::string>{"loud warning"}));
    EXPECT_NE(common.Output().find("loud 2\n"), std::string::npos);
}

TEST_F(GamePrintTest, AnErrorEndsInTheEnginesRecoverableError) {
    try {
        gameLocal.Error("bad %s", "thing");
        // Reached only if Error returns, which must fail the test because callers count on the
        // throw.
        FAIL() << "returned";
    } catch (const zkException& error) {
        EXPECT_STREQ(error.error, "bad thing");
    }
    EXPECT_EQ(common.errors, (std::vector<std::string>{"bad thing"}));
}

TEST_F(GamePrintTest, CopyTextArgumentMakesAnEmptyStringOfNull) {
    EXPECT_STREQ(gameLocal.CopyTextArgument("abc").c_str(), "abc");
    EXPECT_STREQ(gameLocal.CopyTextArgument(nullptr).c_str(), "");
}

}  // namespace
