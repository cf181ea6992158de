// listCvars in its four modes, and the handling of secret values in
// listings, console lines and written configuration.

#include <string>
#include <vector>

#include "framework/CVar.h"
#include "tests/framework/FrameworkFixture.h"

namespace {

using Lines_t = std::vector<std::string>;

// "%-32s " of the listing.
std::string Name(const std::string& name) {
    // Pads to 32 columns and adds the separating blank: "test_la" has 7 characters and gets 25
    // blanks plus one. A name may have 32 characters at most, or the unsigned subtraction wraps
    // round.
    return name + std::string(32 - name.size(), ' ') + " ";
}

// The lines that close every listing.
Lines_t Footer(int count) {
    return {"",
            std::to_string(count) + " cvars listed",
            "",
            "listCvar [search string]          = list cvar values",
            "listCvar -help [search string]    = list cvar descriptions",
            "listCvar -type [search string]    = list cvar types",
            "listCvar -flags [search string]   = list cvar flags"};
}

// The first list is taken by value, so the caller's lines stay as they were.
Lines_t With(Lines_t lines, const Lines_t& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

class CVarList : public FrameworkTest {
protected:
    // The output is cleared first because the tests compare all captured lines, and those of an
    // earlier command would count as part of the listing.
    void List(const char* line) {
        TestHost().common.Clear();
        Run(line);
    }
};

// test_lB is set first and its capital B sorts before 'a' by character code, so neither the order
// of creation nor a case-sensitive sort would pass.
TEST_F(CVarList, ValuesSortedByNameIgnoringCase) {
    cvars->SetString("test_lB", "2");
    cvars->SetString("test_la", "one");
    List("listCvars test_l*\n");
    EXPECT_EQ(Lines(), With({Name("test_la") + "^7\"one\"", Name("test_lB") + "^7\"2\""}, Footer(2)));
}

TEST_F(CVarList, FlagsModeMarksEachFlag) {
    const zkCVar archived("test_lfa", "0", CVAR_BOOL | CVAR_RENDERER | CVAR_ARCHIVE, "");
    cvars->SetString("test_lfb", "x", CVAR_USERINFO | CVAR_ROM);
    zkCVar cheat("test_lfc", "0", CVAR_FLOAT | CVAR_GAME | CVAR_TOOL, "");
    // A declaration leaves the cvar marked as modified, as the first row's "MO" shows; clearing
    // the mark here gives one row with that column blank.
    cheat.ClearModified();
    const Lines_t expected = With(
        {
            Name("test_lfa") + "^5B " + "^7RNDR " + "   " + "   " + "ST " + "   " + "   " + "   " + "AR " + "MO ",
            Name("test_lfb") + "^7S " + "^7     " + "UI " + "   " + "   " + "   " + "   " + "RO " + "   " + "MO ",
            Name("test_lfc") + "^1F " + "^7GAME " + "   " + "   " + "ST " + "CH " + "   " + "   " + "   " + "   ",
        },
        Footer(3));
    List("listCvars -flags test_lf*\n");
    EXPECT_EQ(Lines(), expected);
    List("listCvars - FLAGS test_lf *\n");
    EXPECT_EQ(Lines(), expected) << "a dash typed apart and split filter words select the same";
}

// The null pointer ends the list of allowed values.
const char* listedShapes[] = {"a", "b", nullptr};

TEST_F(CVarList, TypesModeShowsRangesAndAllowedValues) {
    const zkCVar b("test_lt1", "0", CVAR_BOOL, "");
    const zkCVar i("test_lt2", "0", CVAR_INTEGER, "", 0, 2);
    const zkCVar iNoRange("test_lt3", "0", CVAR_INTEGER, "");
    const zkCVar f("test_lt4", "1", CVAR_FLOAT, "", 0.5f, 2.0f);
    const zkCVar fNoRange("test_lt5", "1", CVAR_FLOAT, "");
    const zkCVar s("test_lt6", "a", 0, "", listedShapes);
    const zkCVar plain("test_lt7", "", 0, "");
    List("listCvars -type test_lt*\n");
    EXPECT_EQ(Lines(), With(
                           {
                               Name("test_lt1") + "^5bool",
                               Name("test_lt2") + "^2int ^7[0, 2]",
                               Name("test_lt3") + "^2int",
                               Name("test_lt4") + "^1float ^7[0.5, 2]",
                               Name("test_lt5") + "^1float",
                               Name("test_lt6") + "^7string ^7[^7a^7, b^7]",
                               Name("test_lt7") + "^7string",
                           },
                           Footer(7)));
    // The mode word "range" selects the same listing as "type".
    List("listCvars - range test_lt1\n");
    EXPECT_EQ(Lines(), With({Name("test_lt1") + "^5bool"}, Footer(1)));
}

TEST_F(CVarList, UnknownModeWordListsValuesWithTheWholeFilter) {
    cvars->SetString("test_x", "1");
    List("listCvars - bogus\n");
    EXPECT_EQ(Lines(), Footer(0)) << "the filter \"-bogus\" matches nothing";
}

TEST_F(CVarList, DescriptionsWrapInAColumn) {
    // 33 columns are the padded name and its blank, so a continued line starts under the
    // description. The colour code "^7" takes no room on the screen.
    const std::string indent(33, ' ');
    // 40 letters, a blank and 8 more make 49 characters, over the 44 of the column, so the line
    // breaks at the blank and drops it.
    const zkCVar wrapped("test_ld1", "", 0, (std::string(40, 'a') + " bbbbbbbb").c_str());
    // A line break in the text is kept, while the comma and the slash break nothing as long as the
    // line fits.
    const zkCVar breaks("test_ld2", "", 0, "one\ntwo, three/four");
    const zkCVar unbroken("test_ld3", "", 0, std::string(50, 'c').c_str());
    const zkCVar empty("test_ld4", "", 0, "");
    List("listCvars -help test_ld*\n");
    EXPECT_EQ(Lines(), With(
                           {
                               Name("test_ld1") + "^7" + std::string(40, 'a'),
                               indent + "bbbbbbbb",
                               Name("test_ld2") + "^7one",
                               indent + "two, three/four",
                               // A word longer than the column breaks at the width and loses nothing.
                               Name("test_ld3") + "^7" + std::string(44, 'c'),
                               indent + std::string(6, 'c'),
                               Name("test_ld4") + "^7",
                           },
                           Footer(4)));
}

TEST_F(CVarList, DescriptionsBreakAtCommasAndSlashes) {
    const std::string indent(33, ' ');
    // 30 letters, a comma and 20 more make 51 characters with no blank among them. The line breaks
    // at the comma, which is not printed.
    const zkCVar cvar("test_ldc", "", 0, (std::string(30, 'x') + "," + std::string(20, 'y')).c_str());
    List("listCvars -? test_ldc\n");
    EXPECT_EQ(Lines(), With({Name("test_ldc") + "^7" + std::string(30, 'x'), indent + std::string(20, 'y')},
                            Footer(1)));
}

// Secrets keep working as settings and never appear in listings or console
// answers; an archived one is written, or a restarted server would lose it.
TEST_F(CVarList, SecretValuesAreNeverShownButArchived) {
    const zkCVar password("test_password", "", CVAR_ARCHIVE, "the password");
    // This name ends in "password" too, but the cvar is an integer setting and its value is listed
    // openly.
    const zkCVar filter("test_filter_password", "0", CVAR_INTEGER | CVAR_ARCHIVE, "a password filter setting");
    Run("seta test_password hunter2\nseta test_filter_password 1\n");
    EXPECT_STREQ(password.GetString(), "hunter2");

    List("listCvars test_*password\n");
    EXPECT_EQ(Lines(), With({Name("test_filter_password") + "^7\"1\"", Name("test_password") + "^7\"********\""},
                            Footer(2)));

    List("test_password\n");
    // Only a text that is there gets masked: the empty default is shown as empty.
    EXPECT_TRUE(Printed("\"test_password\" is:\"********\"^7 default:\"\""));

    zkFile* file = TestHost().fileSystem.OpenFileWrite("secret.cfg", "fs_savepath");
    // The file gets the real value, unlike the listing and the console answer above.
    cvars->WriteFlaggedVariables(CVAR_ARCHIVE, "seta", file);
    TestHost().fileSystem.CloseFile(file);
    const std::string written = TestHost().fileSystem.Contents("secret.cfg");
    EXPECT_NE(written.find("seta test_password \"hunter2\"\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("seta test_filter_password \"1\"\r\n"), std::string::npos);
}

// No declaration has given a default here, and the mask shows that the default is not empty:
// printing it openly could give away the text that was set. The capital P in the name does not
// matter.
TEST_F(CVarList, SecretSetBeforeItsDeclarationHidesItsDefaultToo) {
    Run("set test_rconPassword swordfish\ntest_rconPassword\n");
    EXPECT_TRUE(Printed("\"test_rconPassword\" is:\"********\"^7 default:\"********\""));
}

}  // namespace
