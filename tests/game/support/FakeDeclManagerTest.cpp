// The test fixture's declaration manager reads definition texts as written,
// a text cut short inside a quoted string still ends, and a block ends at its
// own closing brace, an odd count of words or nested blocks in it.

#include <gtest/gtest.h>

#include <string>

#include "framework/decl/types/DeclEntityDef.h"
#include "tests/game/GameWorldFixture.h"

namespace {

class FakeDeclManagerTest : public GameWorldTest {};

TEST_F(FakeDeclManagerTest, AnUnterminatedQuoteRunsToTheEndOfTheText) {
    decls.AddDefinitions("entityDef whole { \"a\" \"1\" }\nentityDef cut { \"b\" \"no closing quote");
    const auto* whole = static_cast<const zkDeclEntityDef*>(decls.FindType(DECL_ENTITYDEF, "whole", false));
    ASSERT_NE(whole, nullptr);
    EXPECT_STREQ(whole->dict.GetString("a"), "1");
    const auto* cut = static_cast<const zkDeclEntityDef*>(decls.FindType(DECL_ENTITYDEF, "cut", false));
    ASSERT_NE(cut, nullptr);
    EXPECT_STREQ(cut->dict.GetString("b"), "no closing quote");
}

TEST_F(FakeDeclManagerTest, ABlockEndsAtItsOwnBraceWhateverItHolds) {
    for (const char* block : {"model cart { mesh cart.md5mesh anim af_pose cart_pose.md5anim }",
                              "particle puff { { count 20 time 1.6 } { count 14 } }"}) {
        decls.AddDefinitions(std::string(block) + "\nentityDef after { \"a\" \"1\" }");
        const auto* after = static_cast<const zkDeclEntityDef*>(decls.FindType(DECL_ENTITYDEF, "after", false));
        ASSERT_NE(after, nullptr) << block;
        EXPECT_STREQ(after->dict.GetString("a"), "1") << block;
        decls.Clear();
    }
}

}  // namespace
