#ifndef BASELIB_TEXT_CMDARGS_H
#define BASELIB_TEXT_CMDARGS_H

// zkCmdArgs: a command line split into arguments. The console, the command
// buffer, the cvar system, the menus and the network layer hand commands
// around in this form, and every command handler reads its arguments from
// it. The arguments live in one fixed buffer inside the object, so a command
// line is copied and kept without any allocation; copies re-point their
// argument pointers into their own buffer.
//
// Splitting goes through the lexer: quoted text stays one argument, a '-'
// right before a number joins it, and "$name" is replaced by the value of
// the cvar "name". That expansion reads this machine's settings into the
// line, so text that came from another machine must be split with
// TokenizeRemoteString, which never expands.

#include <cstddef>

class zkCmdArgs {
public:
    static constexpr int MAX_COMMAND_ARGS = 64;
    static constexpr int MAX_COMMAND_STRING = 2048;

    zkCmdArgs() = default;
    zkCmdArgs(const char* text, bool keepAsStrings) { TokenizeString(text, keepAsStrings); }
    zkCmdArgs(const zkCmdArgs& other) { *this = other; }
    // Copies the count and the whole buffer and re-points each argument into this buffer.
    zkCmdArgs& operator=(const zkCmdArgs& other);

    int Argc() const { return argc; }
    // The empty text when index is outside 0 .. Argc() - 1.
    const char* Argv(int index) const { return index >= 0 && index < argc ? argv[index] : ""; }
    // The argument pointers; count receives Argc().
    const char* const* GetArgs(int* count) const {
        *count = argc;
        return argv;
    }
    // Arguments start .. end (end -1 or past the last: the last) joined with
    // single blanks; with escapeArgs each argument is quoted and its
    // backslashes doubled. The text lives in one static buffer that the next
    // call overwrites; start must not be negative.
    const char* Args(int start = 1, int end = -1, bool escapeArgs = false) const;

    // Replaces the arguments with those of text (null: none). keepAsStrings
    // splits on blanks only: no numbers, no punctuation, signs stay attached.
    // Arguments past 64, or past the 2048-byte buffer, are dropped.
    void TokenizeString(const char* text, bool keepAsStrings) { Tokenize(text, keepAsStrings, true); }
    // The same split without "$" expansion: for text received from another
    // machine, which must never read this machine's cvars.
    void TokenizeRemoteString(const char* text, bool keepAsStrings) { Tokenize(text, keepAsStrings, false); }
    // Adds one argument (null: the empty text); cut to the room left, ignored
    // when the buffer or the argument table is full.
    void AppendArg(const char* text);
    void Clear() { argc = 0; }

private:
    friend struct zkCmdArgsLayout;

    void Tokenize(const char* text, bool keepAsStrings, bool expandCvars);
    // Stores one argument when it fits; false when it does not.
    bool StoreArg(const char* text, int& used);

    int argc = 0;                                // 4: number of arguments, 0 to 64 (+4 padding)
    const char* argv[MAX_COMMAND_ARGS] = {};     // 512: argument i, pointing into tokenized
    char tokenized[MAX_COMMAND_STRING] = {};     // 2048: the arguments, each followed by a 0 byte
};

// The layout both deliverables depend on.
struct zkCmdArgsLayout {
    static_assert(offsetof(zkCmdArgs, argc) == 0);
    static_assert(offsetof(zkCmdArgs, argv) == 8);
    static_assert(offsetof(zkCmdArgs, tokenized) == 520);
    static_assert(sizeof(zkCmdArgs) == 2568);
};

// The value completion of every boolean cvar: offers "<name> 0" and "<name> 1".
void BooleanArgCompletion(const zkCmdArgs& args, void (*callback)(const char* completion));

#endif
