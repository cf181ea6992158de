/*
 * Checks the key table by driving it as the console does: name and action lookups are called
 * directly, while bindings are mostly made by running command text and then read back from the
 * table. Printed lines and warnings are looked up in a common object that the fixture installs,
 * and bound commands leave their argument in a static list. The table and that list outlive a
 * single test, so the fixture starts the table and empties the list before each of its tests and
 * shuts the table down afterwards. Written configurations are run again as command text to prove
 * that they restore the same bindings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "baselib/file/File_Memory.h"
#include "baselib/text/LangDict.h"
#include "framework/input/KeyInputLocal.h"
#include "framework/input/KeyNames.h"
#include "framework/input/KeyNumbers.h"
#include "framework/input/UsercmdActions.h"
#include "tests/framework/FrameworkFixture.h"

namespace {

// A common object with a small language table for the localised key names.
class LocalisingCommon : public zkTestCommon {
public:
    // Overridden so that code asking the common object for the language table gets the small one
    // loaded in SetUp.
    zkLangDict& GetLanguageDict() override { return dict; }
    zkLangDict dict;
};

// A fresh key table registered into the fixture's command system, and a
// "record" command that notes what bindings run.
class KeyInput : public FrameworkTest {
protected:
    // The order matters: the language file must exist before the dictionary loads it, and the
    // global common pointer is switched before the key table starts.
    void SetUp() override {
        FrameworkTest::SetUp();
        TestHost().fileSystem.AddFile("strings/keys.lang",
                                      "{\n\"#str_07027\" \"Alt\"\n\"#str_07183\" \" OR \"\n"
                                      "\"#str_07133\" \"UNBOUND\"\n\"#str_07054\" \"Mouse 1\"\n}\n");
        localising.dict.Load("strings/keys.lang");
        // From here on, output sent through common lands in localising, so the tests search its
        // lines and warnings rather than those of TestHost().common.
        common = &localising;
        keys.Init();
        recorded().clear();
        commands->AddCommand("record", [](const zkCmdArgs& args) { recorded().push_back(args.Argv(1)); },
                             CMD_FL_SYSTEM, "test");
        // Cleared last, so that an archive flag seen later was raised by the test's own commands
        // and not by the set-up.
        cvars->ClearModifiedFlags(CVAR_ARCHIVE);
    }
    // The key table goes first, while the fixture's systems that it registered into still exist.
    void TearDown() override {
        keys.Shutdown();
        FrameworkTest::TearDown();
    }

    // A function-local static, because the handler of "record" captures nothing and so cannot
    // reach the fixture object. It keeps its lines between tests until SetUp clears them.
    static std::vector<std::string>& recorded() {
        static std::vector<std::string> lines;
        return lines;
    }
    // Compares whole lines, so a message with any extra text around it does not count.
    bool PrintedHere(const std::string& line) const {
        for (const std::string& printed : localising.lines) {
            if (printed == line) {
                return true;
            }
        }
        return false;
    }
    // Writes the bindings to a memory file and drops the carriage returns, so expected texts can
    // use plain '\n' line ends.
    std::string Written() {
        zkFile_Memory file("config");
        keys.WriteBindings(&file);
        std::string text(file.GetDataPtr(), file.Length());
        std::erase(text, '\r');
        return text;
    }

    LocalisingCommon localising;
    // The console commands reach the engine's one table.
    zkKeyInputLocal& keys = keyInputLocal;
};

// Single characters stand for their own code, so "A" and "a" differ, while longer names ignore
// case. Hex names need two lower-case digits: "0xab" is 10 * 16 + 11 = 171, but "0xAB" gives 0 and
// "0x1" is no key. The joystick numbers have a gap: JOY27 is 223 and JOY28 is 225.
TEST(KeyNames, NamesReadAsTheirKeyNumbers) {
    const struct {
        const char* name;
        int key;
    } cases[] = {
        {nullptr, -1},     {"", -1},           {"\"", 34},        {"'", 39},          {";", 59},
        {"A", 65},         {"a", 97},          {"0xab", 171},     {"0xAB", 0},        {"0x1", -1},
        {"0x22", 34},      {"leftalt", 140},   {"RIGHTALT", 253}, {"rightctrl", 141}, {"kp_enter", 174},
        {"MWHEELDOWN", 195}, {"JOY27", 223},   {"JOY28", 225},    {"AUX1", 230},      {"AUX16", 251},
        {"F12", 160},      {"SEMICOLON", 59},  {"nokey", -1},     {"MOUSE8", 194},    {"KP_SLASH", 177},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KeyNumberForName(c.name), c.key) << (c.name != nullptr ? c.name : "(null)");
    }
}

// Several names may share a number: "leftalt" reads as 140, but 140 is named "ALT". Key 34 is
// given as "0x22" rather than as a bare double quote, which would upset the quoting of a written
// bind line.
TEST(KeyNames, KeysAreNamedByTheirFirstRowOrGenerated) {
    const struct {
        int key;
        const char* name;
    } cases[] = {
        {-1, "<KEY NOT FOUND>"}, {256, "<OUT OF RANGE>"}, {34, "0x22"},       {39, "APOSTROPHE"},
        {59, "SEMICOLON"},       {97, "a"},               {126, "~"},         {140, "ALT"},
        {141, "CTRL"},           {253, "RIGHTALT"},       {162, "0xa2"},      {224, "0xe0"},
        {0, "0x00"},             {K_KP_DEL, "KP_DEL"},    {K_JOY28, "JOY28"}, {235, "AUX4"},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(KeyName(c.key, false), c.name) << c.key;
    }
}

TEST(KeyNames, TheTableHasEveryRowOnceInItsRanges) {
    ASSERT_EQ(KeyNameCount(), 122);
    EXPECT_STREQ(KeyNameAt(0).name, "TAB");
    EXPECT_STREQ(KeyNameAt(KeyNameCount() - 1).name, "APOSTROPHE");
    EXPECT_STREQ(KeyNameAt(KeyNameCount() - 1).localizationId, "#str_07130");
    for (int i = 0; i < KeyNameCount(); i++) {
        const keyNameEntry_t& row = KeyNameAt(i);
        EXPECT_EQ(KeyNumberForName(row.name), row.key) << row.name;
        // Going from number to name and back may pass through another name for the same key, but
        // must end at the same number.
        EXPECT_EQ(KeyNumberForName(KeyName(row.key, false)), row.key) << row.name;
    }
    // These numbers lie between named keys yet have no row, so their names must be generated;
    // rfind with position 0 tests for the prefix "0x".
    for (int unnamed : {178, 180, 224, 231, 232, 236, 241, 242, 249}) {
        EXPECT_EQ(std::string(KeyName(unnamed, false)).rfind("0x", 0), 0u) << unnamed;
    }
}

// Code 0 means no action, which is also the answer for a missing underscore or a null text.
// Impulses run on from 25, so _impulse63 is 25 + 63 = 88 and _impulse64 is unknown. Two names may
// share a code, as _attackalt and _button3 do with 15. The name at index 89 is null, whereas
// indexes outside 0 to 89 give an empty string.
TEST(UsercmdActions, BindingTextsNameActionCodes) {
    EXPECT_EQ(GetActionCode("_ATTACK"), 20);
    EXPECT_EQ(GetActionCode("attack"), 0);
    EXPECT_EQ(GetActionCode(nullptr), 0);
    EXPECT_EQ(GetActionCode("_forward"), 5);
    EXPECT_EQ(GetActionCode("_attackalt"), 15);
    EXPECT_EQ(GetActionCode("_button3"), 15);
    EXPECT_EQ(GetActionCode("_impulse0"), 25);
    EXPECT_EQ(GetActionCode("_impulse63"), 88);
    EXPECT_EQ(GetActionCode("_impulse64"), 0);
    EXPECT_EQ(GetNumActions(), 90);
    EXPECT_STREQ(GetActionName(0), "_moveUp");
    EXPECT_STREQ(GetActionName(88), "_impulse63");
    EXPECT_EQ(GetActionName(89), nullptr);
    EXPECT_STREQ(GetActionName(90), "");
    EXPECT_STREQ(GetActionName(-1), "");
}

TEST_F(KeyInput, LocalisedNamesComeFromTheLanguageTable) {
    EXPECT_STREQ(keys.KeyName(K_ALT, true), "Alt");
    EXPECT_STREQ(keys.KeyName(K_ALT, false), "ALT");
    // The localised name of key 224 is the character itself, not the "0xe0" of the plain name; the
    // cast is needed where char is signed.
    const char upper[] = {static_cast<char>(224), '\0'};
    EXPECT_STREQ(keys.KeyName(224, true), upper);
}

TEST_F(KeyInput, ActionBindingsAreLeftToTheGeneratorAndCommandsRun) {
    Run("bind a _forward\nbind b record hello\n");
    EXPECT_EQ(keys.ActionForKey('a'), 5);
    EXPECT_EQ(keys.ActionForKey('b'), 0);
    // False tells the caller that the key holds an action and nothing was run; a command binding
    // and an unbound key both return true.
    EXPECT_FALSE(keys.RunKeyBinding('a'));
    EXPECT_TRUE(keys.RunKeyBinding('b'));
    EXPECT_TRUE(keys.RunKeyBinding('c'));
    // RunKeyBinding only queues the command text, so the buffer must be executed before the
    // recorded list can show it.
    commands->ExecuteBufferedCommands();
    EXPECT_EQ(recorded(), std::vector<std::string>{"hello"});
    EXPECT_NE(cvars->GetModifiedFlags() & CVAR_ARCHIVE, 0) << "a binding change rewrites the configuration";
}

TEST_F(KeyInput, BindCommandReportsAndRefuses) {
    // "bind q" is asked twice, before and after binding, to get both answers; the words after the
    // key are joined into one binding text.
    Run("bind\nbind nokey x\nbind q\nbind q record x\nbind q\n");
    EXPECT_TRUE(PrintedHere("bind <key> [command] : attach a command to a key"));
    EXPECT_TRUE(PrintedHere("\"nokey\" isn't a valid key"));
    EXPECT_TRUE(PrintedHere("\"q\" is not bound"));
    EXPECT_TRUE(PrintedHere("\"q\" = \"record x\""));
}

TEST_F(KeyInput, WrittenBindingsReadBackToTheSameTable) {
    Run("bind 0x22 quote\nbind APOSTROPHE apostrophe\nbind SEMICOLON semi\nbind LEFTCTRL _attack\n"
        "bind MWHEELUP \"echo up\"\n"
        "bind 0xe0 high\n");
    const std::string written = Written();
    // Lines come in key number order (34, 39, 59, 141, 196, 224), not in the order of binding, and
    // LEFTCTRL is written under the first name of key 141, CTRL.
    EXPECT_EQ(written,
              "unbindall\n"
              "bind \"0x22\" \"quote\"\n"
              "bind \"APOSTROPHE\" \"apostrophe\"\n"
              "bind \"SEMICOLON\" \"semi\"\n"
              "bind \"CTRL\" \"_attack\"\n"
              "bind \"MWHEELUP\" \"echo up\"\n"
              "bind \"0xe0\" \"high\"\n");

    keys.Shutdown();
    keys.Init();
    // A binding the written text does not mention; only its leading "unbindall" can remove it,
    // which the loop over all keys then proves.
    Run("bind x stale\n");
    Run(written.c_str());
    for (int key = 0; key < KEY_NUMBER_COUNT; key++) {
        EXPECT_STREQ(keys.BindingOfKey(key), key == 34    ? "quote"
                                             : key == 39  ? "apostrophe"
                                             : key == 59  ? "semi"
                                             : key == 141 ? "_attack"
                                             : key == 196 ? "echo up"
                                             : key == 224 ? "high"
                                                          : "")
            << key;
    }
    EXPECT_EQ(keys.ActionForKey(K_CTRL), 20);
}

// A binding that holds double quotes (typed between single quotes) is written
// so that the configuration reads it back whole: a ';' inside its quotes must
// not end the line and run the rest as a command of its own. One that no
// quoting reads back whole is left out with a warning.
TEST_F(KeyInput, BindingsHoldingQuotesReadBackWhole) {
    // The text for y is joined from two arguments and ends up holding both a double and a single
    // quote, so neither kind of quote can enclose it.
    Run("bind x 'record \"a;record evil\"'\nbind y 'record \"b' \"c'd\"\nbind z record plain\n");
    ASSERT_STREQ(keys.BindingOfKey('x'), "record \"a;record evil\"");
    ASSERT_STREQ(keys.BindingOfKey('y'), "record \"b c'd");
    const std::string written = Written();
    EXPECT_FALSE(localising.warnings.empty());

    keys.Shutdown();
    keys.Init();
    Run(written.c_str());
    // Had the ';' inside the quotes split the line, "record evil" would have run at once and left
    // "evil" here.
    EXPECT_TRUE(recorded().empty()) << written;
    EXPECT_STREQ(keys.BindingOfKey('x'), "record \"a;record evil\"") << written;
    EXPECT_STREQ(keys.BindingOfKey('y'), "") << written;
    EXPECT_STREQ(keys.BindingOfKey('z'), "record plain") << written;
}

TEST_F(KeyInput, UnbindTakesAKeyOrABindingText) {
    Run("bind a _attack\nbind MOUSE1 _attack\nbind b other\n");
    Run("unbind _attack\n");
    EXPECT_STREQ(keys.BindingOfKey('a'), "");
    EXPECT_STREQ(keys.BindingOfKey(K_MOUSE1), "");
    EXPECT_STREQ(keys.BindingOfKey('b'), "other");
    // No key holds _attack any more, so the text matches neither a binding nor a key name and is
    // reported as an invalid key.
    Run("unbind _attack\nunbind\nunbind b\n");
    EXPECT_TRUE(PrintedHere("\"_attack\" isn't a valid key"));
    EXPECT_TRUE(PrintedHere("unbind <key> : remove commands from a key"));
    EXPECT_STREQ(keys.BindingOfKey('b'), "");
}

// The numbers are key numbers, 97 being 'a'. Two keys may share a command; with 'a' and 'b' bound,
// adding 99 clears both and leaves 'c' alone. Then 100 brings the count back to two, so 999 clears
// both again and, being out of range, binds nothing.
TEST_F(KeyInput, BindUnbindTwoKeepsOnlyTheNewKeyOfACrowdedCommand) {
    Run("bindunbindtwo 97 _use\nbindunbindtwo 98 _use\n");
    EXPECT_EQ(keys.CountKeysBoundTo("_use"), 2);
    Run("bindunbindtwo 99 _use\n");
    EXPECT_EQ(keys.CountKeysBoundTo("_USE"), 1);
    EXPECT_TRUE(keys.IsKeyBoundTo('c', "_use"));
    Run("bindunbindtwo 100 _use\nbindunbindtwo 999 _use\nbindunbindtwo 5\n");
    EXPECT_TRUE(PrintedHere("bindunbindtwo <keynum> [command]"));
    EXPECT_EQ(keys.CountKeysBoundTo("_use"), 0) << "an out-of-range key unbinds the others and binds nothing";
}

TEST_F(KeyInput, KeysForBindingJoinsLocalisedNamesInLowerCase) {
    Run("bind MOUSE1 _attack\nbind ALT _attack\n");
    // Alt comes first although it was bound last, and the table's " OR " and "UNBOUND" are lowered
    // along with the key names.
    EXPECT_STREQ(keys.KeysForBinding("_attack"), "alt or mouse 1");
    EXPECT_STREQ(keys.KeysForBinding("_zoom"), "unbound");
    EXPECT_STREQ(keys.KeysForBinding(nullptr), "unbound");
}

TEST_F(KeyInput, BindCompletesCharactersThenTableNames) {
    const Collected collected;
    commands->CompleteCommandArgs("bind ", Collected::Add);
    const std::vector<std::string>& offered = Collected::Items();
    // 45 single characters at indexes 0 to 44, followed by the 122 rows of the name table from
    // index 45.
    ASSERT_EQ(offered.size(), 45u + 122u);
    EXPECT_EQ(offered.front(), "bind *");
    EXPECT_EQ(offered[44], "bind z");
    EXPECT_EQ(offered[45], "bind TAB");
    EXPECT_EQ(offered.back(), "bind APOSTROPHE");
}

TEST_F(KeyInput, ListBindsAndUnbindAll) {
    Run("bind a first\nbind ENTER second\nlistBinds\n");
    EXPECT_TRUE(PrintedHere("a \"first\""));
    EXPECT_TRUE(PrintedHere("ENTER \"second\""));
    Run("unbindall\n");
    EXPECT_EQ(Written(), "unbindall\n");
}

TEST_F(KeyInput, KeyStatesFollowEventsAndRelease) {
    keys.NoteKeyEvent('w', true);
    keys.NoteKeyEvent(K_SHIFT, true);
    EXPECT_TRUE(keys.IsDown('w'));
    EXPECT_FALSE(keys.IsDown(-1));
    keys.NoteKeyEvent('w', false);
    EXPECT_FALSE(keys.IsDown('w'));
    // Releases keys that never got an up event, here shift.
    keys.ClearStates();
    EXPECT_FALSE(keys.IsDown(K_SHIFT));
    keys.NoteKeyEvent(400, true);
    EXPECT_FALSE(keys.IsDown(400));
}

TEST_F(KeyInput, TypingAnEchoWordPrintsOnceAtItsLastLetter) {
    // The leading 'x' shows that the word may follow other typing, and the up events between the
    // letters must not break it. The final capital 'Y' shows that case is ignored.
    for (const char c : std::string("xmemor")) {
        keys.NoteKeyEvent(c, true);
        keys.NoteKeyEvent(c, false);
    }
    EXPECT_FALSE(PrintedHere("your memory serves you well!"));
    keys.NoteKeyEvent('Y', true);
    EXPECT_TRUE(PrintedHere("your memory serves you well!"));
    int count = 0;
    for (const std::string& line : localising.lines) {
        count += line == "your memory serves you well!" ? 1 : 0;
    }
    EXPECT_EQ(count, 1);
}

TEST_F(KeyInput, OutOfRangeKeysAndLongTextsStayInside) {
    keys.BindKey(-1, "x");
    keys.BindKey(300, "x");
    // The two ends differ: a number above the range gives null, while -1 gives an empty string. An
    // unknown key name gives null as well.
    EXPECT_EQ(keys.BindingOfKey(300), nullptr);
    EXPECT_STREQ(keys.BindingOfKey(-1), "");
    EXPECT_EQ(keys.BindingForKeyName("nokey"), nullptr);
    std::string line = "bind k";
    for (int i = 0; i < 20; i++) {
        line += " " + std::string(100, 'w');
    }
    Run((line + "\n").c_str());
    // Twenty words of 100 letters joined by 19 spaces make 2019 characters, of which the binding
    // keeps the first 1023.
    EXPECT_EQ(std::string(keys.BindingOfKey('k')).size(), 1023u);
}

}  // namespace
