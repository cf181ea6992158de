/*
 * Looks up punctuation texts in the lexer's current table and checks that the first entry with a
 * text decides its identifier, that an unknown text gives 0, and that a new table replaces the old
 * one.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "baselib/parse/Lexer.h"

TEST(LexerPunctuationLookup, FindsTheIdentifierOfTheCurrentTable) {
    zkLexer lexer;
    int position = 0;
    for (const PunctuationEntry* entry = DefaultPunctuations; entry->text != nullptr; entry++, position++) {
        // The first entry spelling a text wins.
        const PunctuationEntry* first = DefaultPunctuations;
        while (std::strcmp(first->text, entry->text) != 0) {
            first++;
        }
        EXPECT_EQ(lexer.FindPunctuationId(entry->text), first->ident) << entry->text;
    }
    // Without this an empty table would pass, since the loop would check nothing.
    EXPECT_GT(position, 10);
    EXPECT_EQ(lexer.FindPunctuationId("@@@"), 0);
    static const PunctuationEntry custom[] = {{"<>", 7}, {"<>", 9}, {nullptr, 0}};
    lexer.SetPunctuationTable(custom);
    EXPECT_EQ(lexer.FindPunctuationId("<>"), 7);
    EXPECT_EQ(lexer.FindPunctuationId("+"), 0);
}
