// The data set's main script, compiled with its definitions script, gives
// the listing recorded beside this test: every statement, operand, file and
// line as they stood when it was recorded. A change to the lexer, the
// preprocessor or the compiler that alters what the game's own code compiles
// to fails here; one that is meant to must record the listing again (the
// failing run writes what it compiled to the file named in its message, in
// the test's temporary folder).

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "game/GameLocal.h"
#include "tests/game/script/ScriptFixture.h"
#include "tests/support/TestEnvironment.h"

namespace {

// The recorded listing, beside this test's sources.
const char* const RECORDED_LISTING = "../game/script/DataSetScript.listing";

TEST_F(ScriptTest, TheDataSetsMainScriptCompilesToItsRecordedListing) {
    const std::string definitions = testenvironment::ReadTestData("../../data/base/script/tolm_defs.script");
    const std::string main = testenvironment::ReadTestData("../../data/base/script/vesk_main.script");
    ASSERT_FALSE(definitions.empty());
    ASSERT_FALSE(main.empty());
    TestHost().fileSystem.AddFile("script/tolm_defs.script", definitions);
    Compile(main, zkGameLocal::MAIN_SCRIPT);
    const std::string listing = Listing();
    const std::string recordedPath = testenvironment::TestDataPath(RECORDED_LISTING);
    const std::string recorded = testenvironment::ReadTestData(RECORDED_LISTING);
    const std::string actualPath = testing::TempDir() + "DataSetScript.listing.actual";
    if (listing != recorded) {
        std::ofstream(actualPath, std::ios::binary) << listing;
    }
    ASSERT_FALSE(recorded.empty()) << recordedPath << " is missing";
    EXPECT_TRUE(listing == recorded) << "the listing differs from " << recordedPath << "; it is written to "
                                     << actualPath;
    EXPECT_GT(program->NumStatements(), 1000) << "the whole script compiled";
}

}  // namespace
