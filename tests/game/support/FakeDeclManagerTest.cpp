// The test fixture's declaration manager reads definition texts as written,
// and a text cut short inside a quoted string still ends.

#include <gtest/gtest.h>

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

}  // namespace
