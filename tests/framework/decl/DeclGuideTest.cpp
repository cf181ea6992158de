// Guides: loading, decls defined through guides and inline expansion.

#include "baselib/parse/Lexer.h"
#include "tests/framework/decl/DeclFixture.h"

namespace {

// These tests follow a guide from its file to the text a decl's parser receives. Most of them
// write one guide file and one probe file, start the manager and look a probe up by name; the
// probe keeps the text passed to its Parse, so the expected strings pin the exact spacing and line
// ends of the expansion. Warnings and console output are read from the test host. The last two
// call the expansion operations directly, without a decl.
class DeclGuides : public DeclTest {
protected:
    void StartWithGuides(const std::string& guides, const std::string& probes) {
        AddFile("guides/g.guide", guides);
        AddFile("probes/a.prb", probes);
        Start();
    }
    // The lookup may make a default, so a missing name yields "{ probe default }" and a failed
    // comparison instead of a null pointer.
    std::string ParsedText(const char* name) { return FindProbe(name)->lastText; }
};

TEST_F(DeclGuides, ADeclDefinedByAGuideTakesTheWholeBodyWithArguments) {
    StartWithGuides("guide shiny ( img, size ) {\n  map img\n  scale size\n}\n",
                    "guide probe floor shiny ( textures/floor, 2 )\n");
    // Indentation is not kept, each line break of the body arrives as \r\n, and img and size have
    // become the two arguments.
    EXPECT_EQ(ParsedText("floor"), "{\r\nmap textures/floor \r\nscale 2 \r\n} ");
    EXPECT_NE(Output().find("Found 1 guides...\n"), std::string::npos);
}

TEST_F(DeclGuides, ArgumentCountsThatDifferWarnAndUseWhatThereIs) {
    StartWithGuides("guide two ( a, b ) { a b }\n",
                    "guide probe few two ( x )\nguide probe many two ( x, y, z )\n");
    EXPECT_TRUE(Warned("Guide 'two' expects 2 parms but got 1 in 'few'"));
    EXPECT_TRUE(Warned("Guide 'two' expects 2 parms but got 3 in 'many'"));
    // With one argument for two parameters, a becomes x and b stays as written; in the other decl
    // the surplus z is dropped.
    EXPECT_EQ(ParsedText("few"), "{x b } ");
    EXPECT_EQ(ParsedText("many"), "{x y } ");
}

TEST_F(DeclGuides, ParameterNamesAreReplacedInsideLongerWordsToo) {
    StartWithGuides("guide g ( a ) { cat a }\n", "guide probe p g ( o )\n");
    // Replacement works on text, not on whole tokens: with a = o, "cat a" turns into "cot o".
    EXPECT_EQ(ParsedText("p"), "{cot o } ");
}

TEST_F(DeclGuides, TheFirstOfTwoGuidesWithOneNameIsUsed) {
    StartWithGuides("guide same ( a ) { first a }\nguide SAME ( a ) { second a }\n", "guide probe p same ( x )\n");
    EXPECT_EQ(ParsedText("p"), "{first x } ");
}

// Many definitions of one name: every use still takes the first (or the
// first inline one), and a lookup meets only those, not every definition.
TEST_F(DeclGuides, ManyGuidesOfOneNameKeepTheFirstAndShortLookups) {
    std::string guides = "guide same ( v ) { whole v }\n";
    for (int i = 0; i < 1000; i++) {
        guides += "inlineGuide Same ( v ) { part" + std::to_string(i) + " v }\nguide SAME ( v ) { other v }\n";
    }
    StartWithGuides(guides, "guide probe p same ( x )\nq { inlineGuide same ( y ) }\n");
    // One guide before the loop and two in each of its 1000 rounds make 2001; duplicates are
    // counted although they are never used.
    EXPECT_NE(Output().find("Found 2001 guides...\n"), std::string::npos);
    EXPECT_EQ(ParsedText("p"), "{whole x } ");
    // The inline call skips the plain guide "whole" and takes part0, the first inline one. The
    // leading line break belongs to q because it is the second decl in its file.
    EXPECT_EQ(ParsedText("q"), "\nq {part0 y  }");
    EXPECT_LE(declManagerLocal.GuideIndex().LongestChain(), 2);
}

TEST_F(DeclGuides, InlineCallsExpandInPlaceAndNestedCallsToo) {
    StartWithGuides("inlineGuide outer ( v ) { stage v INLINEGUIDE inner ( v ) }\n"
                    "inlineGuide inner ( w ) { deep w }\n",
                    "p { a inlineGuide outer ( 1 ) z }\n");
    // The argument 1 passes through outer into the nested call, whose keyword is matched in any
    // case. The braces of both guide bodies are left out.
    EXPECT_EQ(ParsedText("p"), "p { astage 1deep 1   z }");
}

TEST_F(DeclGuides, InlineCallsFindOnlyInlineGuidesButGuidedDeclsTakeBoth) {
    StartWithGuides("guide whole ( a ) { w a }\ninlineGuide part ( a ) { p a }\n",
                    "q { inlineGuide whole ( 1 ) }\nguide probe r part ( 2 )\n");
    EXPECT_TRUE(Warned("Guide name 'whole' not found in 'q'"));
    // A call that can't be resolved stays in the text as written, and the decl is still parsed
    // with it.
    EXPECT_EQ(ParsedText("q"), "q { inlineGuide whole ( 1 ) }");
    EXPECT_EQ(ParsedText("r"), "{p 2 } ");
}

TEST_F(DeclGuides, GuideFilesAreCaseSensitiveAndDropComments) {
    StartWithGuides("Guide bad ( a ) { a }\nguide good ( a ) { // note\n a }\n", "guide probe p good ( 3 )\n");
    EXPECT_TRUE(Warned("Unexpected token in guide Guide"));
    // The misspelt keyword does not stop the file from loading, as the guide after it is usable.
    // The comment is gone but its line break remains.
    EXPECT_EQ(ParsedText("p"), "{\r\n3 } ");
}

TEST_F(DeclGuides, ASelfCallingInlineGuideStopsWithAWarning) {
    StartWithGuides("inlineGuide loop ( a ) { a inlineGuide loop ( a ) }\n", "p { inlineGuide loop ( x ) }\n");
    // Each expansion leaves a new call behind, so only the count ends the loop; the decl must
    // still end up parsed, without a fatal error.
    EXPECT_TRUE(Warned("Inline guides in 'p' stopped after 1024 expansions"));
    EXPECT_TRUE(TestHost().common.fatalErrors.empty());
    EXPECT_EQ(FindProbe("p")->GetState(), DS_PARSED);
}

TEST_F(DeclGuides, ReplacementsThatFeedEachOtherAreBoundedBySize) {
    // Each replacement doubles the text: 2^30 characters without a bound.
    std::string parms;
    std::string args;
    std::string body = "a0";
    for (int i = 0; i < 30; i++) {
        parms += (i ? ", a" : "a") + std::to_string(i);
        // Argument i is the next parameter's name twice: a0 becomes a1a1, then a2a2a2a2. After 19
        // doublings there are 2^19 three-character names, 1572864 characters, which is past the
        // limit of 1048576.
        args += (i ? ", " : "") + std::string("a") + std::to_string(i + 1) + "a" + std::to_string(i + 1);
    }
    StartWithGuides("guide grow ( " + parms + " ) { " + body + " }\n",
                    "guide probe big grow ( " + args + " )\nsmall { }\n");
    EXPECT_TRUE(Warned("Guide 'grow' expands to more than 1048576 characters in 'big'"));
    // The oversized decl is dropped altogether, while the one after it in the same file still
    // loads.
    EXPECT_EQ(FindProbe("big", false), nullptr);
    EXPECT_NE(FindProbe("small", false), nullptr);
}

TEST_F(DeclGuides, ExpandedDeclsAreNotWrittenBackOverTheirFile) {
    const std::string file = "guide probe p g ( 1 )\nq { inlineGuide i ( 2 ) }\nplain { }\n";
    StartWithGuides("guide g ( a ) { a }\ninlineGuide i ( a ) { a }\n", file);
    for (const char* name : {"p", "q"}) {
        EXPECT_FALSE(Record(PROBE_TYPE, name)->WriteBackToSource()) << name;
        EXPECT_TRUE(Warned(std::string("Can't save declaration ") + name + ": its text was expanded from guides."));
    }
    // This has to be compared before "plain" is saved, since that write goes to the same file.
    EXPECT_EQ(TestHost().fileSystem.Contents("probes/a.prb"), file);
    EXPECT_TRUE(Record(PROBE_TYPE, "plain")->WriteBackToSource());
}

TEST_F(DeclGuides, ExpandGuideReadsTheNameAndArgumentsFromTheLexer) {
    StartWithGuides("guide g ( a ) { a }\n", "");
    const char text[] = "g ( 5 ) missing ( 1 ) rest";
    zkLexer lexer(text, static_cast<int>(sizeof(text) - 1), "source", DECL_LEXER_FLAGS);
    zkStr out;
    EXPECT_TRUE(declManagerLocal.ExpandGuide("name", lexer, out));
    EXPECT_STREQ(out.c_str(), "{5 } ");
    // The first call left the lexer just behind its closing parenthesis, so this one starts
    // reading at "missing".
    EXPECT_FALSE(declManagerLocal.ExpandGuide("name", lexer, out));
    EXPECT_TRUE(Warned("Guide name 'missing' not found in 'name'"));
}

TEST_F(DeclGuides, ExpandInlineGuideAnswersWhetherItExpanded) {
    StartWithGuides("inlineGuide i ( a ) { <a> }\n", "");
    zkStr plain = "nothing here";
    EXPECT_FALSE(declManagerLocal.ExpandInlineGuide("n", plain));
    EXPECT_STREQ(plain.c_str(), "nothing here");
    zkStr called = "x inlineguide i ( 1 ) y";
    EXPECT_TRUE(declManagerLocal.ExpandInlineGuide("n", called));
    // The expanded body is put together from tokens, which is why "<a>" comes back as "< 1 >" with
    // spaces.
    EXPECT_STREQ(called.c_str(), "x< 1 >  y");
}

}  // namespace
