// zkLangDict: identifiers, lookup with its fallback form, profanity
// filtering, language files.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/core/Lib.h"
#include "baselib/text/LangDict.h"
#include "tests/support/TestHost.h"

namespace {

const std::string MARKED = "a <PROFANITY>x</PROFANITY> b";

void AddEntry(zkLangDict& dict, const char* id, const char* text) {
    const std::string file = std::string("{ \"") + id + "\" \"" + text + "\" }";
    TestHost().fileSystem.AddFile("entry.lang", file);
    ASSERT_TRUE(dict.Load("entry.lang", false));
}

}  // namespace

// --- identifiers ---

TEST(LangDictTest, IdentifierNumbers) {
    EXPECT_EQ(zkLangDict::IdentifierNumber("#str_123"), 123);
    EXPECT_EQ(zkLangDict::IdentifierNumber("#str_000042"), 42);
    EXPECT_EQ(zkLangDict::IdentifierNumber("#str_"), 0);
    // Wrapping 32-bit arithmetic: 2^32 + 1.
    EXPECT_EQ(zkLangDict::IdentifierNumber("#str_4294967297"), 1);
    // Characters are not checked: 'a' counts 'a' - '0' = 49.
    EXPECT_EQ(zkLangDict::IdentifierNumber("#str_1a"), 10 + 49);
}

TEST(LangDictTest, AddStringNumbersNewTexts) {
    zkLangDict dict;
    EXPECT_STREQ(dict.AddString("Hello"), "#str_000000");
    EXPECT_STREQ(dict.AddString("Hello"), "#str_000000");
    EXPECT_STREQ(dict.AddString("World"), "#str_000001");
    EXPECT_STREQ(dict.GetString("#str_000001"), "World");
    EXPECT_EQ(dict.entries.Num(), 2);
}

TEST(LangDictTest, AddStringStartsAtTheBaseId) {
    zkLangDict dict;
    dict.baseId = 100000;
    EXPECT_STREQ(dict.AddString("first"), "#str_100000");
    EXPECT_STREQ(dict.AddString("second"), "#str_100001");

    // A base above every loaded number still decides the next one.
    zkLangDict loaded;
    loaded.baseId = 1000;
    AddEntry(loaded, "#str_000500", "loaded");
    EXPECT_STREQ(loaded.AddString("new"), "#str_001001");
}

TEST(LangDictTest, AddStringContinuesAfterTheLargestNumber) {
    zkLangDict dict;
    AddEntry(dict, "#str_000500", "loaded");
    AddEntry(dict, "#str_000020", "other");
    EXPECT_STREQ(dict.AddString("new"), "#str_000501");
    // Numbers past six digits are written in full.
    AddEntry(dict, "#str_1234567", "long");
    EXPECT_STREQ(dict.AddString("newer"), "#str_1234568");
}

TEST(LangDictTest, AddStringAfterAnIdentifierBeyondTheIntegerRange) {
    zkLangDict dict;
    AddEntry(dict, "#str_99999999999", "huge");
    // The number is read as the largest integer and the next one wraps,
    // instead of overflowing.
    EXPECT_STREQ(dict.AddString("next"), "#str_-2147483648");
}

TEST(LangDictTest, AddStringKeepsTextsThatAreNotTranslated) {
    zkLangDict dict;
    const char* texts[] = {"a", "#str_5", "GUI::x", "gui::menu", "$x", "1234", "", "!?"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(dict.AddString(text), text);
    }
    EXPECT_EQ(dict.AddString(nullptr), nullptr);
    EXPECT_EQ(dict.entries.Num(), 0);
}

// --- lookup ---

TEST(LangDictTest, GetStringOfTextsThatAreNotIdentifiers) {
    zkLangDict dict;
    const char* hello = "hello";
    EXPECT_EQ(dict.GetString(hello), hello);
    EXPECT_STREQ(dict.GetString(nullptr), "");
    EXPECT_STREQ(dict.GetString(""), "");
    EXPECT_TRUE(TestHost().common.warnings.empty());
}

TEST(LangDictTest, UnknownIdentifierWarns) {
    zkLangDict dict;
    const char* id = "#str_999999";
    EXPECT_EQ(dict.GetString(id), id);
    EXPECT_EQ(TestHost().common.warnings, (std::vector<std::string>{"Unknown string id #str_999999"}));
}

TEST(LangDictTest, FiveDigitIdentifiersFallBackToTheLongForm) {
    zkLangDict dict;
    const char* id = "#str_02345";
    EXPECT_EQ(dict.GetString(id), id);
    EXPECT_TRUE(TestHost().common.warnings.empty());

    AddEntry(dict, "#str_102345", "found");
    EXPECT_STREQ(dict.GetString(id), "found");
    AddEntry(dict, "#str_190909", "nines");
    EXPECT_STREQ(dict.GetString("#str_90909"), "nines");

    // Not five digits: an ordinary unknown identifier.
    EXPECT_STREQ(dict.GetString("#str_0234x"), "#str_0234x");
    EXPECT_STREQ(dict.GetString("#str_023456"), "#str_023456");
    EXPECT_EQ(TestHost().common.warnings,
              (std::vector<std::string>{"Unknown string id #str_0234x", "Unknown string id #str_023456"}));
}

TEST(LangDictTest, ExactEntryWinsOverTheFallback) {
    zkLangDict dict;
    AddEntry(dict, "#str_102345", "long");
    AddEntry(dict, "#str_02345", "short");
    EXPECT_STREQ(dict.GetString("#str_02345"), "short");
}

TEST(LangDictTest, LaterEntryOfTheSameIdentifierWins) {
    zkLangDict dict;
    AddEntry(dict, "#str_7", "first");
    AddEntry(dict, "#str_7", "second");
    EXPECT_EQ(dict.entries.Num(), 2);
    EXPECT_STREQ(dict.GetString("#str_7"), "second");
}

TEST(LangDictTest, EntriesThatShareABucketStayApart) {
    zkLangDict dict;
    // 7 and 4096 + 7 share a bucket; 007 and 7 share a number.
    AddEntry(dict, "#str_7", "seven");
    AddEntry(dict, "#str_4103", "far");
    AddEntry(dict, "#str_007", "padded");
    EXPECT_STREQ(dict.GetString("#str_7"), "seven");
    EXPECT_STREQ(dict.GetString("#str_4103"), "far");
    EXPECT_STREQ(dict.GetString("#str_007"), "padded");
}

// --- profanity ---

TEST(LangDictTest, ProfanityIsReplacedUnlessAllowed) {
    zkLangDict dict;
    AddEntry(dict, "#str_1", MARKED.c_str());
    TestHost().cvarSystem.Set("com_profanity", "0");
    EXPECT_STREQ(dict.GetString("#str_1"), "a !@#$ b");
    TestHost().cvarSystem.Set("com_profanity", "1");
    EXPECT_STREQ(dict.GetString("#str_1"), "a x b");
}

TEST(LangDictTest, ProfanityFilterTable) {
    struct Case {
        const char* text;
        const char* filtered;
    };
    const Case cases[] = {
        {"<PROFANITY>x</PROFANITY> and <PROFANITY>y</PROFANITY>!", "!@#$ and !@#$!"},
        {"a <PROFANITY>x", "a <PROFANITY>x"},
        {"<PROFANITY>x</PROFANITY> <PROFANITY>y", "!@#$ <PROFANITY>y"},
        {"<PROFANITY></PROFANITY>", "!@#$"},
        {"a </PROFANITY> b", "a </PROFANITY> b"},
        {"plain", "plain"},
    };
    zkLangDict dict;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        dict.Clear();
        AddEntry(dict, "#str_1", c.text);
        EXPECT_STREQ(dict.GetString("#str_1"), c.filtered);
    }
}

TEST(LangDictTest, ProfanityReplacementComesFromItsEntry) {
    zkLangDict dict;
    AddEntry(dict, "#str_1", MARKED.c_str());
    AddEntry(dict, "#str_41028", "***");
    EXPECT_STREQ(dict.GetString("#str_1"), "a *** b");
}

TEST(LangDictTest, WithoutACvarSystemProfanityIsFiltered) {
    zkLangDict dict;
    AddEntry(dict, "#str_1", MARKED.c_str());
    TestHost().cvarSystem.Set("com_profanity", "1");
    zkCVarSystem* saved = zkLib::cvarSystem;
    zkLib::cvarSystem = nullptr;
    const std::string text = dict.GetString("#str_1");
    zkLib::cvarSystem = saved;
    EXPECT_EQ(text, "a !@#$ b");
}

TEST(LangDictTest, TextWithoutMarkersIsTheEntryItself) {
    zkLangDict dict;
    AddEntry(dict, "#str_1", "plain");
    EXPECT_EQ(dict.GetString("#str_1"), dict.entries[0].value.c_str());
}

TEST(LangDictTest, FilterBuffersRotateOverEveryFoundEntry) {
    zkLangDict dict;
    AddEntry(dict, "#str_1", "<PROFANITY>1</PROFANITY>");
    AddEntry(dict, "#str_2", "<PROFANITY>2</PROFANITY>");
    AddEntry(dict, "#str_3", "<PROFANITY>3</PROFANITY>");
    AddEntry(dict, "#str_4", "plain");
    AddEntry(dict, "#str_5", "<PROFANITY>5</PROFANITY> five");
    TestHost().cvarSystem.Set("com_profanity", "1");

    const char* first = dict.GetString("#str_1");
    const char* second = dict.GetString("#str_2");
    const char* third = dict.GetString("#str_3");
    dict.GetString("#str_4");  // uses up the fourth buffer although it needs none
    const char* fifth = dict.GetString("#str_5");
    EXPECT_EQ(fifth, first);
    EXPECT_STREQ(fifth, "5 five");
    EXPECT_STREQ(second, "2");
    EXPECT_STREQ(third, "3");
    // Lookups that find nothing do not turn the buffers.
    dict.GetString("#str_404");
    dict.GetString("text");
    EXPECT_EQ(dict.GetString("#str_1"), second);
}

// --- files ---

TEST(LangDictTest, LoadReadsPairsAndReportsTheTotal) {
    TestHost().fileSystem.AddFile("strings/a.lang",
                                  "// comment\n{\n\t\"#str_1\"\t\"one\"\n\tbad \"dropped\"\n\t\"#str_2\" \"two\"\n}\n"
                                  "\"#str_3\" \"after the brace\"");
    TestHost().fileSystem.AddFile("strings/b.lang", "{ \"#str_1\" \"uno\" }");
    zkLangDict dict;
    ASSERT_TRUE(dict.Load("strings/a.lang", true));
    EXPECT_EQ(dict.entries.Num(), 2);
    EXPECT_STREQ(dict.GetString("#str_1"), "one");
    EXPECT_STREQ(dict.GetString("#str_2"), "two");
    EXPECT_EQ(TestHost().common.warnings,
              (std::vector<std::string>{"Invalid token id 'bad' in 'strings/a.lang' line 4"}));

    ASSERT_TRUE(dict.Load("strings/b.lang", false));
    EXPECT_STREQ(dict.GetString("#str_1"), "uno");
    EXPECT_EQ(TestHost().common.lines,
              (std::vector<std::string>{"^3WARNING: ^1Invalid token id 'bad' in 'strings/a.lang' line 4",
                                        "2 strings read from strings/a.lang", "3 strings read from strings/b.lang"}));
}

TEST(LangDictTest, KeyWithoutTextBeforeTheClosingBraceEndsTheTable) {
    TestHost().fileSystem.AddFile("short.lang", "{ \"#str_1\" \"one\" \"#str_2\" } \"#str_3\" \"three\"");
    zkLangDict dict;
    ASSERT_TRUE(dict.Load("short.lang", true));
    EXPECT_EQ(dict.entries.Num(), 1);
    EXPECT_STREQ(dict.GetString("#str_1"), "one");
    EXPECT_TRUE(TestHost().common.warnings.empty());
}

TEST(LangDictTest, LoadWithClearReplacesTheTable) {
    TestHost().fileSystem.AddFile("b.lang", "{ \"#str_9\" \"nine\" }");
    zkLangDict dict;
    dict.baseId = 7;
    AddEntry(dict, "#str_1", "one");
    ASSERT_TRUE(dict.Load("b.lang", true));
    EXPECT_EQ(dict.entries.Num(), 1);
    EXPECT_STREQ(dict.GetString("#str_1"), "#str_1");
    EXPECT_EQ(dict.baseId, 7);
}

TEST(LangDictTest, UnreadableFilesLoadNothing) {
    TestHost().fileSystem.AddFile("empty.lang", "");
    zkLangDict dict;
    AddEntry(dict, "#str_1", "one");
    EXPECT_FALSE(dict.Load("missing.lang", false));
    EXPECT_FALSE(dict.Load("empty.lang", false));
    EXPECT_EQ(dict.entries.Num(), 1);
    EXPECT_TRUE(TestHost().common.warnings.empty());
    // A requested clear happens even then.
    EXPECT_FALSE(dict.Load("missing.lang", true));
    EXPECT_EQ(dict.entries.Num(), 0);
}

TEST(LangDictTest, LoadWithoutOpeningBraceCostsAWarningAndOneToken) {
    TestHost().fileSystem.AddFile("nobrace.lang", "\"#str_0\" \"#str_1\" \"one\" }");
    zkLangDict dict;
    ASSERT_TRUE(dict.Load("nobrace.lang", true));
    EXPECT_EQ(dict.entries.Num(), 1);
    EXPECT_STREQ(dict.GetString("#str_1"), "one");
    EXPECT_EQ(TestHost().common.warnings,
              (std::vector<std::string>{"file nobrace.lang, line 1: expected '{' but found '#str_0'"}));
}

TEST(LangDictTest, SaveWritesTheLanguageFile) {
    zkLangDict dict;
    dict.AddString("Hello");
    dict.AddString("tab\there\nline\rreturn");
    dict.Save("out.lang");
    EXPECT_EQ(TestHost().fileSystem.Contents("out.lang"),
              "// string table\r\n// english\r\n//\r\n\r\n{\r\n"
              "\t\"#str_000000\"\t\"Hello\"\r\n"
              "\t\"#str_000001\"\t\"tab\\there\\nline\\nreturn\"\r\n"
              "\r\n}\r\n");
    EXPECT_EQ(TestHost().fileSystem.OpenFileCount(), 0);

    zkLangDict loaded;
    ASSERT_TRUE(loaded.Load("out.lang", true));
    EXPECT_STREQ(loaded.GetString("#str_000001"), "tab\there\nline\nreturn");
}

TEST(LangDictTest, SaveEscapesQuotesAndBackslashes) {
    zkLangDict dict;
    dict.AddString("say \"hi\" \\ ok");
    dict.AddString("after");
    dict.Save("quotes.lang");
    EXPECT_EQ(TestHost().fileSystem.Contents("quotes.lang"),
              "// string table\r\n// english\r\n//\r\n\r\n{\r\n"
              "\t\"#str_000000\"\t\"say \\\"hi\\\" \\\\ ok\"\r\n"
              "\t\"#str_000001\"\t\"after\"\r\n"
              "\r\n}\r\n");

    zkLangDict loaded;
    ASSERT_TRUE(loaded.Load("quotes.lang", true));
    EXPECT_TRUE(TestHost().common.warnings.empty());
    EXPECT_EQ(loaded.entries.Num(), 2);
    // Quotes come back as they were; the lexer stores every backslash as '/'.
    EXPECT_STREQ(loaded.GetString("#str_000000"), "say \"hi\" / ok");
    EXPECT_STREQ(loaded.GetString("#str_000001"), "after");
}

TEST(LangDictTest, SaveWritesEveryEntryOfASharedIdentifier) {
    zkLangDict dict;
    AddEntry(dict, "#str_7", "first");
    AddEntry(dict, "#str_7", "second");
    dict.Save("both.lang");
    EXPECT_EQ(TestHost().fileSystem.Contents("both.lang"),
              "// string table\r\n// english\r\n//\r\n\r\n{\r\n"
              "\t\"#str_7\"\t\"first\"\r\n"
              "\t\"#str_7\"\t\"second\"\r\n"
              "\r\n}\r\n");
}

TEST(LangDictTest, ClearKeepsTheBaseId) {
    zkLangDict dict;
    dict.baseId = 50;
    AddEntry(dict, "#str_1", MARKED.c_str());
    dict.GetString("#str_1");
    dict.Clear();
    EXPECT_EQ(dict.entries.Num(), 0);
    EXPECT_EQ(dict.filterIndex, 0);
    EXPECT_STREQ(dict.filtered[0].c_str(), "");
    EXPECT_STREQ(dict.AddString("again"), "#str_000050");
}
