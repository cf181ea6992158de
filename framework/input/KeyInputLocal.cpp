/*
 * Keeps one entry per key number with its down state, binding text and action code, and serves it
 * through the keyInput interface and the console commands. NoteKeyEvent records presses, and
 * RunKeyBinding queues a binding as command text unless it has an action code, which ActionForKey
 * gives out. Bindings change through BindKey, which keeps text and action in step and marks the
 * configuration for writing. The table exists from Init to Shutdown; without it, the methods
 * behave as if no key were down or bound.
 */
#include "framework/input/KeyInputLocal.h"

#include <cstdlib>
#include <cstring>

#include "baselib/file/File.h"
#include "baselib/parse/Lexer.h"
#include "baselib/text/CmdArgs.h"
#include "baselib/text/LangDict.h"
#include "framework/CVar.h"
#include "framework/CVarSystem.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "framework/input/KeyNames.h"
#include "framework/input/UsercmdActions.h"
#include "framework/input/UsercmdGen.h"

namespace {

// Typing one of these prints the echo line; none may be longer than the echo.
constexpr const char* ECHO_WORDS[] = {"vantrel", "memory", "remember", "keystone", "echo", "recollect"};
constexpr const char* ECHO_MESSAGE = "your memory serves you well!\n";

constexpr const char* KEYS_SEPARATOR_ID = "#str_07183";

// The single characters "bind" and "unbind" complete to.
constexpr const char* COMPLETION_CHARACTERS = "*,-=./[\\]1234567890abcdefghijklmnopqrstuvwxyz";

// Offers whole command lines rather than bare key names: the command as typed, then the key, such
// as "bind a". The single characters come first, then the names from the key name table.
void CompleteKeyName(const zkCmdArgs& args, argCompletionCallback_t callback) {
    char line[64];
    for (const char* c = COMPLETION_CHARACTERS; *c != '\0'; c++) {
        zkStr::snPrintf(line, sizeof(line), "%s %c", args.Argv(0), *c);
        callback(line);
    }
    for (int i = 0; i < KeyNameCount(); i++) {
        zkStr::snPrintf(line, sizeof(line), "%s %s", args.Argv(0), KeyNameAt(i).name);
        callback(line);
    }
}

// The configuration line that binds the text to the key, with the text in
// double quotes, or in single quotes when it holds double quotes (typed that
// way in the console): it must come back as one argument of one command, or
// a ';' inside its quotes would end the line and run the rest on its own.
// False when neither form does.
bool BindingLine(const char* keyName, const char* text, zkStr& line) {
    for (const char quote : {'"', '\''}) {
        if (!zkLexer::FitsQuotes(text, quote)) {
            continue;
        }
        line = "bind \"";
        line += keyName;
        line += "\" ";
        line += quote;
        line += text;
        line += quote;
        // The line counts only when the command splitter takes it as one command to its very end;
        // otherwise the other quote is tried. After a false return `line` may hold a rejected
        // attempt, so it must not be used.
        if (CommandLineLength(line.c_str(), line.Length()) == line.Length()) {
            return true;
        }
    }
    return false;
}

}  // namespace

zkKeyInputLocal keyInputLocal;
zkKeyInput* keyInput = &keyInputLocal;

void zkKeyInputLocal::Init() {
    // Calling Init again replaces the table instead of leaking it; before the first call the
    // pointer must be null.
    delete[] keys;
    keys = new keyEntry_t[KEY_NUMBER_COUNT];
    // The handlers capture nothing, so they reach the table through the global object and not
    // through `this`.
    cmdSystem->AddCommand("bind", [](const zkCmdArgs& args) { keyInputLocal.BindCommand(args); }, CMD_FL_SYSTEM,
                          "binds a command to a key", CompleteKeyName);
    cmdSystem->AddCommand("bindunbindtwo", [](const zkCmdArgs& args) { keyInputLocal.BindUnbindTwoCommand(args); },
                          CMD_FL_SYSTEM, "binds a key but unbinds it first if there are more than two binds");
    cmdSystem->AddCommand("unbind", [](const zkCmdArgs& args) { keyInputLocal.UnbindCommand(args); }, CMD_FL_SYSTEM,
                          "unbinds any command from a key", CompleteKeyName);
    cmdSystem->AddCommand("unbindall", [](const zkCmdArgs& args) { keyInputLocal.UnbindAllCommand(args); },
                          CMD_FL_SYSTEM, "unbinds any commands from all keys");
    cmdSystem->AddCommand("listBinds", [](const zkCmdArgs& args) { keyInputLocal.ListBindsCommand(args); },
                          CMD_FL_SYSTEM, "lists key bindings");
}

// The commands stay registered. The null pointer is what tells them and the other methods that
// there is no table.
void zkKeyInputLocal::Shutdown() {
    delete[] keys;
    keys = nullptr;
}

void zkKeyInputLocal::NoteKeyEvent(int key, bool down) {
    if (keys == nullptr || !IsKeyNumber(key)) {
        return;
    }
    keys[key].down = down;
    // Only presses feed the typed-word check; releases would put each letter in twice.
    if (down) {
        NoteKeyPress(key);
    }
}

// Each key is stored twice, ECHO_LENGTH apart, so the latest keys can be read as one unbroken run
// even after the position wraps. Were ECHO_LENGTH 16 and the "o" of "echo" stored in slots 2 and
// 18, the position would become 3 and the comparison would start at 3 + 16 - 4 = 15, covering
// slots 15 to 18.
void zkKeyInputLocal::NoteKeyPress(int key) {
    echo[echoPosition] = static_cast<unsigned char>(key);
    echo[echoPosition + ECHO_LENGTH] = static_cast<unsigned char>(key);
    echoPosition = (echoPosition + 1) % ECHO_LENGTH;
    for (const char* word : ECHO_WORDS) {
        const int length = static_cast<int>(std::strlen(word));
        const char* typed = reinterpret_cast<const char*>(echo) + echoPosition + ECHO_LENGTH - length;
        if (zkStr::CompareNoCaseN(typed, word, length) == 0) {
            common->Printf("%s", ECHO_MESSAGE);
            return;
        }
    }
}

bool zkKeyInputLocal::IsDown(int key) const {
    return keys != nullptr && IsKeyNumber(key) && keys[key].down;
}

void zkKeyInputLocal::ClearStates() {
    if (keys != nullptr) {
        for (int key = 0; key < KEY_NUMBER_COUNT; key++) {
            keys[key].down = false;
        }
    }
    // Done even without a table, as the generator keeps input of its own.
    usercmdGen->ClearInputState();
}

int zkKeyInputLocal::ActionForKey(int key) const {
    return keys != nullptr && IsKeyNumber(key) ? keys[key].action : 0;
}

const char* zkKeyInputLocal::KeyName(int key, bool localised) {
    return ::KeyName(key, localised);
}

void zkKeyInputLocal::BindKey(int key, const char* text) {
    // Numbers outside the table (including -1, "no key") change nothing.
    if (keys == nullptr || !IsKeyNumber(key)) {
        return;
    }
    // Input gathered under the old binding is dropped before the key takes on a new meaning.
    usercmdGen->ClearInputState();
    keys[key].binding = text != nullptr ? text : "";
    keys[key].action = GetActionCode(text);
    // Bindings are no cvars, but they are saved in the same configuration file, so the flag for
    // archived cvars is raised to get it written.
    cvarSystem->SetModifiedFlags(CVAR_ARCHIVE);
}

const char* zkKeyInputLocal::BindingOfKey(int key) {
    if (keys == nullptr || !IsKeyNumber(key)) {
        // Key -1, "no key", reads as unbound, while other numbers outside the table give null.
        // Without a table even a valid number gives null, so callers must test for it.
        return key == -1 ? "" : nullptr;
    }
    return keys[key].binding.c_str();
}

// An unbound key gives "", so null is left to mean that the name is unknown or the table is
// missing.
const char* zkKeyInputLocal::BindingForKeyName(const char* keyName) {
    const int key = KeyNumberForName(keyName);
    return keys != nullptr && IsKeyNumber(key) ? keys[key].binding.c_str() : nullptr;
}

// The whole text must match, in any case. An empty text matches each unbound key, which is why the
// two methods below turn it away first.
bool zkKeyInputLocal::IsKeyBoundTo(int key, const char* text) const {
    return keys != nullptr && IsKeyNumber(key) && text != nullptr &&
           zkStr::CompareNoCase(keys[key].binding.c_str(), text) == 0;
}

int zkKeyInputLocal::CountKeysBoundTo(const char* text) const {
    if (text == nullptr || text[0] == '\0') {
        return 0;
    }
    int count = 0;
    for (int key = 0; key < KEY_NUMBER_COUNT; key++) {
        count += IsKeyBoundTo(key, text) ? 1 : 0;
    }
    return count;
}

bool zkKeyInputLocal::UnbindAllKeysOf(const char* text) {
    if (text == nullptr || text[0] == '\0') {
        return false;
    }
    bool any = false;
    for (int key = 0; key < KEY_NUMBER_COUNT; key++) {
        if (IsKeyBoundTo(key, text)) {
            // Goes through BindKey so that the action code is cleared along with the text.
            BindKey(key, "");
            any = true;
        }
    }
    return any;
}

// False tells the caller that the key belongs to an action and nothing was queued. An unbound key
// or a number outside the table gives true, with nothing left to do.
bool zkKeyInputLocal::RunKeyBinding(int key) {
    if (keys == nullptr || !IsKeyNumber(key)) {
        return true;
    }
    if (keys[key].action != 0) {
        return false;
    }
    if (keys[key].binding.Length() != 0) {
        cmdSystem->BufferCommandText(CMD_EXEC_APPEND, keys[key].binding.c_str());
        // Ends the command, so that text queued later does not run on from it.
        cmdSystem->BufferCommandText(CMD_EXEC_APPEND, "\n");
    }
    return true;
}

// The result lies in a member buffer that the next call overwrites, so a caller that needs it
// longer must copy it. Names beyond the buffer's size are cut off.
const char* zkKeyInputLocal::KeysForBinding(const char* binding) {
    keysForBinding[0] = '\0';
    if (binding != nullptr && binding[0] != '\0') {
        for (int key = 0; key < KEY_NUMBER_COUNT; key++) {
            if (!IsKeyBoundTo(key, binding)) {
                continue;
            }
            if (keysForBinding[0] != '\0') {
                zkStr::Append(keysForBinding, sizeof(keysForBinding),
                              common->GetLanguageDict().GetString(KEYS_SEPARATOR_ID));
            }
            zkStr::Append(keysForBinding, sizeof(keysForBinding), ::KeyName(key, true));
        }
    }
    // Reached for a null or empty binding as well as for one that no key has.
    if (keysForBinding[0] == '\0') {
        zkStr::Copynz(keysForBinding, common->GetLanguageDict().GetString(UNBOUND_KEY_TEXT_ID), sizeof(keysForBinding));
    }
    // Lower-cases the finished text, separators and the "unbound" word included. The unsigned cast
    // keeps bytes above 127 from turning negative.
    for (char* c = keysForBinding; *c != '\0'; c++) {
        *c = static_cast<char>(zkStr::CharToLower(static_cast<unsigned char>(*c)));
    }
    return keysForBinding;
}

void zkKeyInputLocal::WriteBindings(zkFile* file) {
    // Written even without a table. When the file is run, this clears the earlier bindings, so the
    // lines after it form the complete set.
    file->Printf("unbindall\n");
    if (keys == nullptr) {
        return;
    }
    zkStr line;
    for (int key = 0; key < KEY_NUMBER_COUNT; key++) {
        if (keys[key].binding.Length() == 0) {
            continue;
        }
        // Uses the unlocalised key name, so the file does not depend on the language it was
        // written under.
        if (BindingLine(::KeyName(key, false), keys[key].binding.c_str(), line)) {
            file->Printf("%s\n", line.c_str());
        } else {
            common->Warning("The binding of %s is not written: the configuration would not read it back whole.",
                            ::KeyName(key, false));
        }
    }
}

void zkKeyInputLocal::BindCommand(const zkCmdArgs& args) {
    if (args.Argc() < 2) {
        common->Printf("bind <key> [command] : attach a command to a key\n");
        return;
    }
    const int key = KeyNumberForName(args.Argv(1));
    if (key == -1) {
        common->Printf("\"%s\" isn't a valid key\n", args.Argv(1));
        return;
    }
    // With the key alone the command only reports. An explicit empty text, as in bind a "", makes
    // three arguments and so unbinds the key.
    if (args.Argc() == 2) {
        const char* binding = BindingOfKey(key);
        if (binding != nullptr && binding[0] != '\0') {
            common->Printf("\"%s\" = \"%s\"\n", args.Argv(1), binding);
        } else {
            common->Printf("\"%s\" is not bound\n", args.Argv(1));
        }
        return;
    }
    char text[BIND_TEXT_SIZE] = {};
    // Joins the remaining arguments with single spaces: bind a say hello stores "say hello". Text
    // beyond BIND_TEXT_SIZE is cut off.
    for (int i = 2; i < args.Argc(); i++) {
        if (i > 2) {
            zkStr::Append(text, sizeof(text), " ");
        }
        zkStr::Append(text, sizeof(text), args.Argv(i));
    }
    BindKey(key, text);
}

// Keeps a text on at most two keys when it is set this way. Unlike "bind", it takes a key number.
// With the text on keys 10 and 20, a call for 30 clears both and leaves 30 alone; a call for 10
// changes neither, as 10 already has it. With the text on key 10 only, a call for 30 adds a second
// key.
void zkKeyInputLocal::BindUnbindTwoCommand(const zkCmdArgs& args) {
    if (args.Argc() != 3) {
        common->Printf("bindunbindtwo <keynum> [command]\n");
        return;
    }
    const int key = std::atoi(args.Argv(1));
    const char* text = args.Argv(2);
    if (text[0] != '\0' && CountKeysBoundTo(text) >= 2 && (!IsKeyNumber(key) || !IsKeyBoundTo(key, text))) {
        UnbindAllKeysOf(text);
    }
    BindKey(key, text);
}

void zkKeyInputLocal::UnbindCommand(const zkCmdArgs& args) {
    if (args.Argc() != 2) {
        common->Printf("unbind <key> : remove commands from a key\n");
        return;
    }
    // A key name takes precedence. Any other word is taken as binding text and removed from each
    // key that has it, and the complaint appears only when no key did.
    const int key = KeyNumberForName(args.Argv(1));
    if (key != -1) {
        BindKey(key, "");
        return;
    }
    if (!UnbindAllKeysOf(args.Argv(1))) {
        common->Printf("\"%s\" isn't a valid key\n", args.Argv(1));
    }
}

void zkKeyInputLocal::UnbindAllCommand(const zkCmdArgs&) {
    for (int key = 0; key < KEY_NUMBER_COUNT; key++) {
        // Also run for keys that have no binding, so the configuration is marked for writing even
        // when nothing was bound.
        BindKey(key, "");
    }
}

void zkKeyInputLocal::ListBindsCommand(const zkCmdArgs&) {
    if (keys == nullptr) {
        return;
    }
    for (int key = 0; key < KEY_NUMBER_COUNT; key++) {
        // Unbound keys are left out, and action bindings are listed alongside plain commands.
        if (keys[key].binding.Length() != 0) {
            common->Printf("%s \"%s\"\n", ::KeyName(key, false), keys[key].binding.c_str());
        }
    }
}
