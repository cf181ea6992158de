/*
 * Checks the console variable system from registration and parsing through flags, console commands
 * and completion to the written configuration. A test typically declares a local zkCVar, changes
 * it by name through cvars or by a console line given to Run(), and reads it back through the
 * object, which shows that object and registered record hold one value. Printed() and the list of
 * warnings show what the user was told. The commands share the system with the framework's own
 * cvars, so the tests use names of their own and filter what they enumerate or write.
 */
#include <algorithm>
#include <climits>
#include <memory>
#include <string>

#include "framework/CVar.h"
#include "framework/CVarSystemLocal.h"
#include "tests/framework/FrameworkFixture.h"

// Declared in this order: their initialisers run first to second.
zkCVar test_declaredFirst("test_declaredFirst", "1", CVAR_SYSTEM, "declared first");
zkCVar test_declaredSecond("test_declaredSecond", "2", CVAR_SYSTEM, "declared second");

namespace {

using CVarSystem = FrameworkTest;

// Gives -1 for a name that is not there, so the ASSERT_GE checks stop the test before positions
// are compared.
int IndexOf(const std::vector<std::string>& names, const std::string& name) {
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

// The object initialised last is registered first, so nothing may count on static cvars being
// registered in the order of their declaration.
TEST_F(CVarSystem, StaticListRegistersInReverseInitialiserOrder) {
    // Declaring a Collected starts an empty list. The names are gathered and read through its
    // static functions, so the object has to be declared before each enumeration although it is
    // not used by name.
    Collected names;
    cvars->EnumerateNames(Collected::Add);
    const int first = IndexOf(Collected::Items(), "test_declaredFirst");
    const int second = IndexOf(Collected::Items(), "test_declaredSecond");
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_LT(second, first);
    EXPECT_EQ(test_declaredFirst.GetInteger(), 1) << "registered records are parsed";
    EXPECT_NE(cvars->Find("developer"), nullptr) << "the framework's own static cvars are on the list";
}

TEST_F(CVarSystem, ObjectsDeclaredAfterRegistrationRegisterAtOnce) {
    const zkCVar late("test_late", "4", CVAR_INTEGER, "declared late");
    ASSERT_NE(cvars->Find("TEST_LATE"), nullptr);
    EXPECT_EQ(late.GetInteger(), 4);
    // The mask holds two bits and both must be set: the declaration marks the cvar as declared in
    // code and as modified.
    EXPECT_EQ(late.GetFlags() & (CVAR_STATIC | CVAR_MODIFIED), CVAR_STATIC | CVAR_MODIFIED);
}

TEST_F(CVarSystem, UnregisteredObjectReadsItsTextAndZeroNumbers) {
    // An empty list head makes the constructor behave as it does before registration: the object
    // is only linked, not registered.
    zkCVar* const mark = zkCVar::staticVars;
    zkCVar::staticVars = nullptr;
    const zkCVar pending("test_pending", "7", CVAR_INTEGER, "not registered");
    // The old head goes back at once, so later declarations register directly again and the
    // pending object stays out of the system. Its text can be read, but nothing has parsed it,
    // hence the number 0 beside "7".
    zkCVar::staticVars = mark;
    EXPECT_STREQ(pending.GetString(), "7");
    EXPECT_EQ(pending.GetInteger(), 0);
    EXPECT_EQ(pending.GetFloat(), 0.0f);
    EXPECT_EQ(cvars->Find("test_pending"), nullptr);
}

// The first four fields go in, the last three are expected back: the stored text and its readings
// as int and float. A minimum above the maximum, as in 1 and -1, means no range.
struct ParseCase {
    int flags;
    float min;
    float max;
    const char* set;
    const char* text;
    int integer;
    float number;
};

// Text and numbers are checked together because parsing may rewrite the text. "1.7" as an integer
// is stored as "1", while "0.50" as a float keeps its typed form and reads as 0.5. For "nan" with
// the range 0.5 to 1 the value becomes 0 and is then clamped to 0.5. The last two rows mark the
// limit for plain strings: 31 characters still give a number, 32 give 0.
TEST_F(CVarSystem, ValuesParseByType) {
    const ParseCase cases[] = {
        // integers with the range 0 to 2: clamped, dotted and non-numeric texts rewritten
        {CVAR_INTEGER, 0, 2, "5", "2", 2, 2.0f},
        {CVAR_INTEGER, 0, 2, "1.7", "1", 1, 1.0f},
        {CVAR_INTEGER, 0, 2, "word", "0", 0, 0.0f},
        {CVAR_INTEGER, 0, 2, "1", "1", 1, 1.0f},
        {CVAR_INTEGER, 0, 2, "-3", "0", 0, 0.0f},
        {CVAR_INTEGER, 1, -1, "123", "123", 123, 123.0f},
        // floats: numeric texts kept as typed unless clamped
        {CVAR_FLOAT, 1, -1, "0.50", "0.50", 0, 0.5f},
        {CVAR_FLOAT, 1, -1, "word", "0", 0, 0.0f},
        {CVAR_FLOAT, 0, 1, "2", "1", 1, 1.0f},
        {CVAR_FLOAT, 1, -1, "-2.75", "-2.75", -2, -2.75f},
        // "nan" is no number: it reads as 0 like a word, so no range is bypassed
        {CVAR_FLOAT, 0.5f, 1, "nan", "0.5", 0, 0.5f},
        {CVAR_FLOAT, 1, -1, "NaN", "0", 0, 0.0f},
        // floats beyond the int range read as the nearest int, keeping their sign
        {CVAR_FLOAT, 1, -1, "3000000000", "3000000000", INT_MAX, 3.0e9f},
        {CVAR_FLOAT, 1, -1, "-5000000000", "-5000000000", INT_MIN, -5.0e9f},
        {0, 1, -1, "nan", "nan", 0, 0.0f},
        // bools: only 0 and 1 stay as typed
        {CVAR_BOOL, 1, -1, "yes", "0", 0, 0.0f},
        {CVAR_BOOL, 1, -1, "7", "1", 1, 1.0f},
        {CVAR_BOOL, 1, -1, "1", "1", 1, 1.0f},
        // plain strings carry the numbers of short texts
        {0, 1, -1, "3.9", "3.9", 3, 3.9f},
        {0, 1, -1, "abc", "abc", 0, 0.0f},
        {0, 1, -1, "1234567890123456789012345678901", "1234567890123456789012345678901", INT_MAX, 1.2345679e30f},
        {0, 1, -1, "12345678901234567890123456789012", "12345678901234567890123456789012", 0, 0.0f},
    };
    int index = 0;
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.set);
        // A fresh name for each case: declaring one name again would keep the earlier value and
        // warn about the other type or range.
        const zkStr name = FormatTemp("test_parse%d", index++);
        const zkCVar cvar(name, "0", c.flags, "", c.min, c.max);
        cvars->SetString(name, c.set);
        EXPECT_STREQ(cvar.GetString(), c.text);
        EXPECT_EQ(cvar.GetInteger(), c.integer);
        // Compares with a small tolerance, as values like 3.9 have no exact float form.
        EXPECT_FLOAT_EQ(cvar.GetFloat(), c.number);
    }
}

const char* materialModes[] = {"none", "solid", "opaque", nullptr};

// Matching ignores case, but the stored text is the list's own spelling, and the integer is the
// position in the list: "SOLID" becomes "solid" and 1. An unlisted text falls back to the first
// entry.
TEST_F(CVarSystem, AllowedValuesTakeTheListedSpelling) {
    const zkCVar mode("test_mode", "none", 0, "", materialModes);
    cvars->SetString("test_mode", "SOLID");
    EXPECT_STREQ(mode.GetString(), "solid");
    EXPECT_EQ(mode.GetInteger(), 1);
    cvars->SetString("test_mode", "glass");
    EXPECT_STREQ(mode.GetString(), "none");
    EXPECT_EQ(mode.GetInteger(), 0);
}

// A number selects the entry of that number; a number past the list, a
// negative or fractional one reads as the first entry, like any unlisted text.
TEST_F(CVarSystem, AllowedValuesAreAlsoSelectedByNumber) {
    const zkCVar mode("test_mode", "none", 0, "", materialModes);
    const struct {
        const char* text;
        const char* value;
        int number;
    } cases[] = {{"2", "opaque", 2}, {"1", "solid", 1}, {"0", "none", 0}, {"3", "none", 0},
                 {"-1", "none", 0},  {"1.5", "none", 0},  {"99999999999", "none", 0}};
    // With three entries the highest number is 2, so "3" is the first one past the end;
    // "99999999999" does not fit an int and must not wrap round to a valid position.
    for (const auto& c : cases) {
        cvars->SetString("test_mode", c.text);
        EXPECT_STREQ(mode.GetString(), c.value) << c.text;
        EXPECT_EQ(mode.GetInteger(), c.number) << c.text;
    }
    // Setting by integer takes the same path, so 1 is stored as "solid" and not as "1".
    cvars->SetInteger("test_mode", 1);
    EXPECT_STREQ(mode.GetString(), "solid");
}

TEST_F(CVarSystem, AllowedValuesAreCopiedFromTheDeclaration) {
    const char* values[] = {"low", "high", nullptr};
    const zkCVar quality("test_quality", "low", 0, "", values);
    // Changing the array after the declaration tells a copy from a kept pointer: with a kept
    // pointer "HIGH" would match nothing and read as "low".
    values[1] = "changed";
    cvars->SetString("test_quality", "HIGH");
    EXPECT_STREQ(quality.GetString(), "high");
}

// Zeros go only after the decimal point, and the point goes with them: 2.0 gives "2", while 100
// keeps both of its zeros.
TEST_F(CVarSystem, FloatsRenderWithoutTrailingZeros) {
    cvars->SetFloat("test_float", 0.5f);
    EXPECT_STREQ(cvars->GetString("test_float"), "0.5");
    cvars->SetFloat("test_float", 2.0f);
    EXPECT_STREQ(cvars->GetString("test_float"), "2");
    cvars->SetFloat("test_float", -1.25f);
    EXPECT_STREQ(cvars->GetString("test_float"), "-1.25");
    cvars->SetFloat("test_float", 100.0f);
    EXPECT_STREQ(cvars->GetString("test_float"), "100");
    cvars->SetInteger("test_int", -7);
    EXPECT_STREQ(cvars->GetString("test_int"), "-7");
    cvars->SetBool("test_bool", true);
    EXPECT_STREQ(cvars->GetString("test_bool"), "1");

    // The object's own setters must render numbers just as the setters by name do.
    zkCVar declared("test_stored", "0", CVAR_FLOAT, "");
    declared.SetFloat(0.25f);
    EXPECT_STREQ(declared.GetString(), "0.25");
    declared.SetInteger(3);
    EXPECT_STREQ(declared.GetString(), "3");
    declared.SetBool(false);
    EXPECT_STREQ(declared.GetString(), "0");
}

TEST_F(CVarSystem, SettingTheSameTextMarksNothing) {
    zkCVar cvar("test_same", "Value", CVAR_ARCHIVE, "");
    cvar.ClearModified();
    // The cvar's own mark and the system's word of modified flags are separate, and the
    // declaration has set both, so both are cleared before the change.
    cvars->ClearModifiedFlags(CVAR_ALL);
    // The comparison ignores case, so "VALUE" over "Value" is no change: the old spelling stays
    // and nothing is marked.
    cvar.SetString("VALUE");
    EXPECT_FALSE(cvar.IsModified());
    EXPECT_EQ(cvars->GetModifiedFlags(), 0);
    EXPECT_STREQ(cvar.GetString(), "Value");

    cvar.SetString("other");
    EXPECT_TRUE(cvar.IsModified());
    // A real change adds the cvar's flags to the system's word, here both the archive and the
    // static bit. Clearing one bit below leaves the other.
    EXPECT_NE(cvars->GetModifiedFlags() & CVAR_ARCHIVE, 0);
    EXPECT_NE(cvars->GetModifiedFlags() & CVAR_STATIC, 0);
    cvars->ClearModifiedFlags(CVAR_ARCHIVE);
    EXPECT_EQ(cvars->GetModifiedFlags() & CVAR_ARCHIVE, 0);
    EXPECT_NE(cvars->GetModifiedFlags() & CVAR_STATIC, 0);
}

// The two flags stop only a line that starts with the cvar's name; the set commands get past them.
// Each flag has its own refusal message, and the value stays as it was.
TEST_F(CVarSystem, ReadOnlyAndInitRefuseConsoleLinesButNotSetCommands) {
    const zkCVar readOnly("test_rom", "a", CVAR_ROM, "");
    const zkCVar writeProtected("test_init", "a", CVAR_INIT, "");
    Run("test_rom b\ntest_init b\n");
    EXPECT_TRUE(Printed("test_rom is read only."));
    EXPECT_TRUE(Printed("test_init is write protected."));
    EXPECT_STREQ(readOnly.GetString(), "a");
    EXPECT_STREQ(writeProtected.GetString(), "a");

    Run("set test_rom b\nset test_init c d\n");
    EXPECT_STREQ(readOnly.GetString(), "b");
    EXPECT_STREQ(writeProtected.GetString(), "c d");
}

TEST_F(CVarSystem, CheatBitFollowsTheFlags) {
    cvars->SetString("test_dynamic", "1");
    EXPECT_NE(cvars->Find("test_dynamic")->GetFlags() & CVAR_CHEAT, 0) << "a plain set cvar is a cheat";
    // The text is the same as before, yet the new flag is still added and the cheat bit worked out
    // again.
    cvars->SetString("test_dynamic", "1", CVAR_ARCHIVE);
    EXPECT_EQ(cvars->Find("test_dynamic")->GetFlags() & CVAR_CHEAT, 0);

    // Any one of these flags is enough to keep a cvar from being a cheat; system and bool, tried
    // below, are not.
    const int notCheat[] = {CVAR_NOCHEAT, CVAR_INIT, CVAR_ROM, CVAR_ARCHIVE, CVAR_USERINFO, CVAR_SERVERINFO,
                            CVAR_NETWORKSYNC};
    for (int flag : notCheat) {
        const zkStr name = FormatTemp("test_notCheat%x", flag);
        const zkCVar cvar(name, "0", flag, "");
        EXPECT_EQ(cvar.GetFlags() & CVAR_CHEAT, 0) << std::hex << flag;
    }
    const zkCVar plain("test_plain", "0", CVAR_SYSTEM | CVAR_BOOL, "");
    EXPECT_NE(plain.GetFlags() & CVAR_CHEAT, 0);
}

// The static bit marks a cvar declared in code, which cvar_restart resets and does not remove, so
// a set by name must not be able to add it.
TEST_F(CVarSystem, SetStringNeverAddsStatic) {
    cvars->SetString("test_flags", "1", CVAR_STATIC | CVAR_GAME);
    EXPECT_EQ(cvars->Find("test_flags")->GetFlags() & (CVAR_STATIC | CVAR_GAME), CVAR_GAME);
}

TEST_F(CVarSystem, ValueSetBeforeTheDeclarationSurvivesIt) {
    Run("seta test_early 5\n");
    zkCVar* record = cvars->Find("test_early");
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record->GetFlags() & CVAR_CHEAT, 0) << "seta of an undeclared name makes a dynamic cheat cvar";

    // The declaration takes over the record that is there: the value 5 stays, while type, flags,
    // description and default come from the declaration. The record keeps its address, so a
    // pointer from Find stays valid.
    const zkCVar declared("test_early", "1", CVAR_INTEGER | CVAR_ARCHIVE, "declared later");
    EXPECT_EQ(cvars->Find("test_early"), record) << "the record is kept";
    EXPECT_STREQ(declared.GetString(), "5");
    EXPECT_EQ(declared.GetInteger(), 5);
    EXPECT_EQ(declared.GetFlags() & CVAR_CHEAT, 0);
    EXPECT_NE(declared.GetFlags() & CVAR_ARCHIVE, 0);
    EXPECT_STREQ(declared.GetDescription(), "declared later");

    Run("reset test_early\n");
    EXPECT_STREQ(declared.GetString(), "1") << "the declaration supplies the default";
}

// The kept value is parsed under the declared type and range: an integer
// declared with the range 0 to 2 never reads 5.
TEST_F(CVarSystem, DeclaredRangeAppliesToTheKeptValue) {
    // The value is set while the name has no type or range. The later declaration clamps 5 to 2
    // and rewrites the text as well.
    Run("seta test_earlyRange 5\n");
    const zkCVar declared("test_earlyRange", "1", CVAR_INTEGER | CVAR_ARCHIVE, "", 0, 2);
    EXPECT_EQ(declared.GetInteger(), 2);
    EXPECT_STREQ(declared.GetString(), "2");
}

TEST_F(CVarSystem, ConflictingDeclarationsWarnAndShareOneRecord) {
    const zkCVar first("test_twice", "1", CVAR_INTEGER, "first", 0, 10);
    const zkCVar sameAgain("test_twice", "1", CVAR_INTEGER, "first", 0, 10);
    EXPECT_TRUE(TestHost().common.warnings.empty());

    // Each of these declarations causes exactly one warning, because the record takes on what the
    // one before declared. The default is already "2" when the float type comes, and the record
    // holds both type bits when the last one names both, so only its maximum of 5 instead of 10
    // differs.
    const zkCVar otherDefault("test_twice", "2", CVAR_INTEGER, "", 0, 10);
    const zkCVar otherType("test_twice", "2", CVAR_FLOAT, "", 0, 10);
    const zkCVar otherRange("test_twice", "2", CVAR_FLOAT | CVAR_INTEGER, "", 0, 5);
    const std::vector<std::string> expected = {
        "CVar 'test_twice' declared multiple times with different initial value",
        "CVar 'test_twice' declared multiple times with different type",
        "CVar 'test_twice' declared multiple times with different minimum/maximum",
    };
    EXPECT_EQ(TestHost().common.warnings, expected);
    // One set is seen through the first and the last object, although their types and ranges
    // differ.
    cvars->SetString("test_twice", "3");
    EXPECT_STREQ(first.GetString(), "3");
    EXPECT_STREQ(otherRange.GetString(), "3");
}

TEST_F(CVarSystem, DeclarationOrsItsFlagsIntoTheModifiedWord) {
    cvars->SetString("test_word", "1");
    cvars->ClearModifiedFlags(CVAR_ALL);
    // The value does not change here, so the bits seen below come from the declaration alone.
    const zkCVar declared("test_word", "1", CVAR_RENDERER | CVAR_ARCHIVE, "");
    EXPECT_EQ(cvars->GetModifiedFlags() & (CVAR_RENDERER | CVAR_ARCHIVE), CVAR_RENDERER | CVAR_ARCHIVE);
}

// The spelling used first is the one the record keeps. An unknown name reads as an empty text,
// false and zero, with no error.
TEST_F(CVarSystem, NamesAreFoundIgnoringCase) {
    cvars->SetString("Test_Mixed", "x");
    EXPECT_STREQ(cvars->GetString("test_MIXED"), "x");
    EXPECT_STREQ(cvars->Find("TEST_mixed")->GetName(), "Test_Mixed");
    EXPECT_STREQ(cvars->GetString("test_unknown"), "");
    EXPECT_FALSE(cvars->GetBool("test_unknown"));
    EXPECT_EQ(cvars->GetInteger("test_unknown"), 0);
    EXPECT_EQ(cvars->GetFloat("test_unknown"), 0.0f);
}

TEST_F(CVarSystem, NameAlonePrintsValueDefaultAndDescription) {
    const zkCVar cvar("test_show", "d", 0, "what it does");
    Run("set test_show v\ntest_show\n");
    EXPECT_TRUE(Printed("\"test_show\" is:\"v\"^7 default:\"d\""));
    EXPECT_TRUE(Printed("^7what it does"));
    // False tells the caller that the line named no cvar.
    EXPECT_FALSE(cvars->HandleCommand(zkCmdArgs("test_none", false)));
}

// The words are joined with single blanks, so a value of several words needs no quotes.
TEST_F(CVarSystem, ConsoleLineJoinsTheValueWords) {
    const zkCVar cvar("test_join", "", 0, "");
    Run("test_join a b c\n");
    EXPECT_STREQ(cvar.GetString(), "a b c");
}

TEST_F(CVarSystem, MultiplayerClientCannotChangeSyncedOrCheatCvars) {
    const zkCVar synced("test_synced", "0", CVAR_NETWORKSYNC, "");
    const zkCVar cheat("test_cheatValue", "0", CVAR_SYSTEM, "");
    // The two arguments make a multiplayer session and a client of it; the server in the next test
    // differs in the second one.
    FakeSessionState client(true, true);
    sessionState = &client;

    // Here the set command is refused too, unlike for read-only cvars: both ways of changing a
    // value go through the client check.
    Run("set test_synced 1\ntest_cheatValue 1\n");
    EXPECT_TRUE(Printed("test_synced is a synced over the network and cannot be changed on a multiplayer client."));
    EXPECT_TRUE(Printed("test_cheatValue cannot be changed in multiplayer."));
    EXPECT_STREQ(synced.GetString(), "0");
    EXPECT_STREQ(cheat.GetString(), "0");

    // The server's values always pass.
    zkDict fromServer;
    fromServer.Set("test_synced", "1");
    fromServer.Set("test_cheatValue", "1");
    cvars->SetFromDict(fromServer);
    EXPECT_STREQ(synced.GetString(), "1");
    EXPECT_STREQ(cheat.GetString(), "1");
}

TEST_F(CVarSystem, CheatsPassWhenAllowedOrSinglePlayer) {
    const zkCVar cheat("test_cheatValue", "0", CVAR_SYSTEM, "");
    Run("test_cheatValue 1\n");
    EXPECT_STREQ(cheat.GetString(), "1") << "no session: single player";

    FakeSessionState server(true, false);
    sessionState = &server;
    cvars->SetString("sv_cheats", "1");
    Run("test_cheatValue 2\n");
    EXPECT_STREQ(cheat.GetString(), "2");

    // A synced cvar on the server side (no async client) is only a cheat question.
    cvars->SetString("sv_cheats", "0");
    // The sync flag keeps the cheat bit off, so with sv_cheats at 0 the change still passes on the
    // server side.
    const zkCVar synced("test_synced", "0", CVAR_NETWORKSYNC, "");
    Run("test_synced 1\n");
    EXPECT_STREQ(synced.GetString(), "1");
}

// Any value other than zero goes to 0 first, and from 0 the toggle goes to the target, or to 1
// when none is given: 0.5, 0, 3, 0, 1.
TEST_F(CVarSystem, ToggleBetweenZeroAndATarget) {
    const zkCVar cvar("test_toggle", "0.5", CVAR_FLOAT, "");
    Run("toggle test_toggle 3\n");
    EXPECT_STREQ(cvar.GetString(), "0");
    // The message prints the number with six decimals, while the stored text is the short "0".
    EXPECT_TRUE(Printed("set test_toggle = 0.000000"));
    Run("toggle test_toggle 3\n");
    EXPECT_STREQ(cvar.GetString(), "3");
    Run("toggle test_toggle\n");
    EXPECT_STREQ(cvar.GetString(), "0");
    Run("toggle test_toggle\n");
    EXPECT_STREQ(cvar.GetString(), "1");
}

// The current value is looked up ignoring case, so "B" matches b and moves on to c. After the last
// string comes the first, which is also where a value outside the list goes.
TEST_F(CVarSystem, ToggleCyclesThroughStrings) {
    const zkCVar cvar("test_cycle", "B", 0, "");
    Run("toggle test_cycle a b c\n");
    EXPECT_STREQ(cvar.GetString(), "c");
    EXPECT_TRUE(Printed("set test_cycle = c"));
    Run("toggle test_cycle a b c\n");
    EXPECT_STREQ(cvar.GetString(), "a");
    cvars->SetString("test_cycle", "unlisted");
    Run("toggle test_cycle a b c\n");
    EXPECT_STREQ(cvar.GetString(), "a");
}

TEST_F(CVarSystem, ToggleWithoutArgumentsOrCvar) {
    Run("toggle\ntoggle test_missing\n");
    EXPECT_TRUE(Printed("usage:"));
    EXPECT_TRUE(Printed("   toggle <variable> [string 1] [string 2]...[string n] - cycles through all strings"));
    EXPECT_EQ(TestHost().common.warnings, std::vector<std::string>{"Toggle_f: cvar \"test_missing\" not found"});
}

// Toggle keeps to the read-only flag as a plain console line does, where the set command would
// pass.
TEST_F(CVarSystem, ToggleRespectsReadOnly) {
    const zkCVar cvar("test_toggleRom", "0", CVAR_ROM | CVAR_BOOL, "");
    Run("toggle test_toggleRom\n");
    EXPECT_STREQ(cvar.GetString(), "0");
    EXPECT_TRUE(Printed("test_toggleRom is read only."));
}

TEST_F(CVarSystem, SetCommandsAddTheirFlags) {
    Run("sets test_s 1\nsetu test_u 1\nsett test_t 1\nseta test_a 1\nset test_plainSet 1 2 3\n");
    EXPECT_EQ(cvars->Find("test_s")->GetFlags() & (CVAR_SERVERINFO | CVAR_ARCHIVE), CVAR_SERVERINFO | CVAR_ARCHIVE);
    EXPECT_EQ(cvars->Find("test_u")->GetFlags() & (CVAR_USERINFO | CVAR_ARCHIVE), CVAR_USERINFO | CVAR_ARCHIVE);
    EXPECT_NE(cvars->Find("test_t")->GetFlags() & CVAR_TOOL, 0);
    EXPECT_EQ(cvars->Find("test_a")->GetFlags() & CVAR_ARCHIVE, 0) << "seta adds no flag";
    // The cheat bit was given when the cvar was created, and it stays although server-info cvars
    // declared with that flag do not have it.
    EXPECT_NE(cvars->Find("test_s")->GetFlags() & CVAR_CHEAT, 0) << "the added flags do not recompute the cheat bit";
    EXPECT_STREQ(cvars->GetString("test_plainSet"), "1 2 3");
}

TEST_F(CVarSystem, SetWithoutANameCreatesNothing) {
    // The count is taken before and after because the framework's own cvars are in the list too.
    Collected before;
    cvars->EnumerateNames(Collected::Add);
    const size_t count = Collected::Items().size();
    Run("set\n");
    Collected after;
    cvars->EnumerateNames(Collected::Add);
    EXPECT_EQ(Collected::Items().size(), count);
}

TEST_F(CVarSystem, ResetRestoresTheDefaultWithoutAMark) {
    zkCVar cvar("test_reset", "def", CVAR_ROM, "");
    cvars->SetString("test_reset", "changed");
    // The set above left a mark; it is cleared so that a mark found afterwards could only come
    // from the reset. The reset itself works on a read-only cvar.
    cvar.ClearModified();
    Run("reset test_reset\n");
    EXPECT_STREQ(cvar.GetString(), "def");
    EXPECT_FALSE(cvar.IsModified());
    Run("reset\nreset test_missing\n");
    EXPECT_TRUE(Printed("usage: reset <variable>"));
}

// Read-only and init cvars keep their values, declared ones go back to their defaults, and the
// rest are removed. The order of creation matters: two neighbours to remove, one to keep, then
// another to remove, so a walk that skips an entry after a removal would leave one behind.
TEST_F(CVarSystem, RestartKeepsProtectedResetsStaticAndRemovesUserCvars) {
    const zkCVar readOnly("test_keepRom", "a", CVAR_ROM, "");
    const zkCVar declared("test_static", "def", 0, "");
    cvars->SetString("test_keepRom", "b");
    cvars->SetString("test_static", "changed");
    cvars->SetString("test_user1", "x");
    cvars->SetString("test_user2", "y");
    cvars->SetString("test_userInit", "z", CVAR_INIT);
    cvars->SetString("test_after", "w");

    Run("cvar_restart\n");
    EXPECT_STREQ(readOnly.GetString(), "b");
    EXPECT_STREQ(declared.GetString(), "def");
    EXPECT_EQ(cvars->Find("test_user1"), nullptr);
    EXPECT_EQ(cvars->Find("test_user2"), nullptr);
    EXPECT_EQ(cvars->Find("test_after"), nullptr);
    ASSERT_NE(cvars->Find("test_userInit"), nullptr);
    EXPECT_STREQ(cvars->GetString("test_userInit"), "z");
    // The hash still finds every remaining record after positions moved.
    Collected names;
    cvars->EnumerateNames(Collected::Add);
    for (const std::string& name : Collected::Items()) {
        EXPECT_NE(cvars->Find(name.c_str()), nullptr) << name;
    }
}

// Only cvars with the given flag are touched. Unlike the reset command this one leaves the cvar
// marked as modified, and the mark is cleared beforehand to show that.
TEST_F(CVarSystem, ResetFlaggedVariablesSetsDefaultsAsFromServer) {
    zkCVar archived("test_resetArchived", "1", CVAR_ARCHIVE | CVAR_ROM, "");
    zkCVar other("test_resetOther", "1", 0, "");
    cvars->SetString("test_resetArchived", "2");
    cvars->SetString("test_resetOther", "2");
    archived.ClearModified();
    cvars->ResetFlaggedVariables(CVAR_ARCHIVE);
    EXPECT_STREQ(archived.GetString(), "1");
    EXPECT_TRUE(archived.IsModified());
    EXPECT_STREQ(other.GetString(), "2");
}

TEST_F(CVarSystem, ValueCompletionAsksTheNamedCvar) {
    const zkCVar flag("test_flag", "0", CVAR_BOOL, "");
    Collected offered;
    // The offers repeat the name as it was typed, not as it was declared, so they can replace the
    // typed line directly.
    cvars->CompleteValueArgs("TEST_FLAG", Collected::Add);
    EXPECT_EQ(Collected::Items(), (std::vector<std::string>{"TEST_FLAG 0", "TEST_FLAG 1"}));

    Collected stamps;
    cvars->CompleteValueArgs("com_timestampPrints", Collected::Add);
    EXPECT_EQ(Collected::Items(),
              (std::vector<std::string>{"com_timestampPrints 0", "com_timestampPrints 1", "com_timestampPrints 2"}));

    // Removes the completion from cvars with that flag, after which the same question offers
    // nothing.
    cvars->RemoveFlaggedCompletion(CVAR_BOOL);
    Collected none;
    cvars->CompleteValueArgs("test_flag", Collected::Add);
    EXPECT_TRUE(Collected::Items().empty());
}

TEST_F(CVarSystem, OnlyBooleanCvarsCarryTheBooleanCompletion) {
    const zkCVar flag("test_boolCompletion", "0", CVAR_BOOL, "");
    const zkCVar number("test_intCompletion", "0", CVAR_INTEGER, "");
    EXPECT_EQ(flag.GetCompletion(), &BooleanArgCompletion);
    EXPECT_EQ(number.GetCompletion(), nullptr);
}

// The names are chosen so that sorting would turn the two lines round. The file also takes in the
// framework's own archived cvars, so only lines with the test's names are compared.
TEST_F(CVarSystem, FlaggedVariablesWriteInRegistrationOrder) {
    cvars->SetString("test_write2", "b c", CVAR_ARCHIVE);
    cvars->SetString("test_write1", "a", CVAR_ARCHIVE);
    cvars->SetString("test_notWritten", "x");
    zkFile* file = TestHost().fileSystem.OpenFileWrite("out.cfg", "fs_savepath");
    cvars->WriteFlaggedVariables(CVAR_ARCHIVE, "seta", file);
    TestHost().fileSystem.CloseFile(file);
    EXPECT_EQ(LinesNaming(TestHost().fileSystem.Contents("out.cfg"), "test_"),
              "seta test_write2 \"b c\"\r\nseta test_write1 \"a\"\r\n");
}

// What is written reads back as the one value it was; a value that could
// not (a quote or a line break ends it, and the rest would run as commands)
// is left out with a warning.
TEST_F(CVarSystem, WrittenValuesReadBackWholeAndOthersAreLeftOut) {
    const struct {
        const char* value;
        bool written;
    } cases[] = {
        {"a; b // c", true},
        {"$ and 'single' quotes, a\ttab and /slash", true},
        {"Vid\"\necho INJECTED\n//", false},
        {"quote\" here", false},
        {"carriage\rreturn", false},
    };
    // Each value is written, replaced by "other" and then restored by running the written line. A
    // value that was left out gives no line to run, so "other" stays.
    for (const auto& c : cases) {
        cvars->SetString("test_archived", c.value, CVAR_ARCHIVE);
        zkFile* file = TestHost().fileSystem.OpenFileWrite("out.cfg", "fs_savepath");
        cvars->WriteFlaggedVariables(CVAR_ARCHIVE, "seta", file);
        TestHost().fileSystem.CloseFile(file);
        const std::string written = LinesNaming(TestHost().fileSystem.Contents("out.cfg"), "test_archived");
        // The whole file is searched, not just the lines naming the cvar: a line break in the
        // value would put the rest on a line of its own.
        EXPECT_EQ(TestHost().fileSystem.Contents("out.cfg").find("INJECTED"), std::string::npos) << c.value;
        cvars->SetString("test_archived", "other");
        cmdSystem->BufferCommandText(CMD_EXEC_NOW, written.c_str());
        EXPECT_STREQ(cvars->GetString("test_archived"), c.written ? c.value : "other") << c.value;
    }
}

// A name the set commands took in quotes is written only when it reads back
// as that one name: otherwise the rest of the line would set another cvar or
// run as a command of its own.
TEST_F(CVarSystem, WrittenNamesReadBackWholeAndOthersAreLeftOut) {
    const struct {
        const char* name;
        bool written;
    } cases[] = {
        {"test_plain_Name2", true},
        {"test_x;echo INJECTED", false},
        {"test_two words", false},
        {"test_cut//here", true},
    };
    for (const auto& c : cases) {
        // The quotes let the name hold blanks and semicolons, and sets adds the archive flag that
        // brings the cvar into the file.
        cmdSystem->BufferCommandText(CMD_EXEC_NOW, FormatTemp("sets \"%s\" 1", c.name));
        ASSERT_STREQ(cvars->GetString(c.name), "1") << c.name;
        zkFile* file = TestHost().fileSystem.OpenFileWrite("out.cfg", "fs_savepath");
        cvars->WriteFlaggedVariables(CVAR_ARCHIVE, "seta", file);
        TestHost().fileSystem.CloseFile(file);
        const std::string text = TestHost().fileSystem.Contents("out.cfg");
        EXPECT_EQ(text.find("INJECTED"), std::string::npos) << c.name;
        const std::string written = LinesNaming(text, c.name);
        // The restart removes the undeclared cvar, so a "1" found afterwards can only come from
        // the written line.
        cmdSystem->BufferCommandText(CMD_EXEC_NOW, "cvar_restart");
        cmdSystem->BufferCommandText(CMD_EXEC_APPEND, written.c_str());
        cmdSystem->ExecuteBufferedCommands();
        EXPECT_STREQ(cvars->GetString(c.name), c.written ? "1" : "") << c.name;
        // A name that cannot be written leaves no line at all, not a shortened one that would set
        // some other cvar.
        EXPECT_EQ(written.empty(), !c.written) << c.name;
    }
}

TEST_F(CVarSystem, FlaggedAsDictHoldsNamesAndValues) {
    cvars->SetString("test_info1", "1", CVAR_USERINFO);
    cvars->SetString("test_info2", "two", CVAR_USERINFO);
    cvars->SetString("test_other", "3");
    // The dictionary belongs to the cvar system and is filled again by the next call, so the pairs
    // have to be read before asking for another flag. They come in the order in which the cvars
    // were created.
    const zkDict* dict = cvars->GetFlaggedAsDict(CVAR_USERINFO);
    ASSERT_EQ(dict->GetNumPairs(), 2);
    EXPECT_STREQ(dict->GetPair(0)->GetKey(), "test_info1");
    EXPECT_STREQ(dict->GetPair(1)->GetValue(), "two");
    // Asking for another flag empties the dictionary first: the user-info
    // pairs are gone (declared server-info cvars may fill it).
    const zkDict* serverInfo = cvars->GetFlaggedAsDict(CVAR_SERVERINFO);
    EXPECT_EQ(serverInfo->FindKey("test_info1"), nullptr);
    EXPECT_EQ(serverInfo->FindKey("test_info2"), nullptr);
}

// Names from a dictionary only change cvars that exist, whereas SetString creates an unknown one.
TEST_F(CVarSystem, SetFromDictSkipsUnknownNames) {
    zkDict dict;
    dict.Set("test_neverDeclared", "1");
    cvars->SetFromDict(dict);
    EXPECT_EQ(cvars->Find("test_neverDeclared"), nullptr);
}

TEST_F(CVarSystem, ShutdownForgetsEverything) {
    cvars->SetString("test_gone", "1");
    cvars->Shutdown();
    EXPECT_FALSE(cvars->IsInitialized());
    EXPECT_EQ(cvars->Find("test_gone"), nullptr);
    // Starts the system again, so it is running when the test ends.
    cvars->Init();
    EXPECT_TRUE(cvars->IsInitialized());
}

TEST_F(CVarSystem, ChangesOfTheScreenshotCvarsAreLogged) {
    // The game module's name: the engine declares no cvar of it.
    cvars->SetString("g_autoScreenshot", "0", CVAR_BOOL);
    cvars->SetString("g_autoScreenshot", "1");
    // The force=1 shows that SetString by name is a forced set, which is also why the tests above
    // can change read-only cvars through it. The flags are part of the compared text, so a changed
    // flag value shows up here.
    EXPECT_TRUE(Printed("CVar change: g_autoScreenshot -> 1 (fromServer=0, force=1, flags=0x42001)"));
}

}  // namespace
