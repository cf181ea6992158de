/*
 * Splits command lines into arguments, appends to them and joins them back into one text. Tokenize
 * reads tokens from a lexer and hands each finished argument to StoreArg, which packs it into the
 * object's buffer behind the one before; AppendArg continues after the last argument. Since argv
 * points into that buffer, assignment rebuilds the pointers instead of copying them. Args writes
 * through JoinedWriter into a buffer shared by all objects, so a call on one object overwrites the
 * text returned for another.
 */
#include "baselib/text/CmdArgs.h"

#include <cstring>

#include "baselib/core/Lib.h"
#include "baselib/parse/Lexer.h"
#include "baselib/text/Str.h"
#include "framework/CVarSystem.h"

namespace {

// Errors and warnings off, quoted texts kept apart and raw, paths and IP
// addresses read as single arguments.
constexpr int TOKENIZE_FLAGS = LexFlag_NoErrors | LexFlag_NoWarnings | LexFlag_NoStringConcat |
                               LexFlag_NoStringEscapes | LexFlag_AllowPathNames | LexFlag_AllowIPAddresses;
static_assert(TOKENIZE_FLAGS == 0x29B);

constexpr const char* TOKENIZE_SOURCE_NAME = "zkCmdSystemLocal::TokenizeString";
constexpr const char* NO_CVAR_SYSTEM_TEXT = "<unknown>";

// The joined text of Args, shared by every command line.
char joinedArgs[zkCmdArgs::MAX_COMMAND_STRING];

// Appends to the joined text while it has room, keeping the terminator.
class JoinedWriter {
public:
    // room counts characters without the terminator, so it may be at most the buffer size minus
    // one.
    explicit JoinedWriter(int room) : room(room) { joinedArgs[0] = '\0'; }
    void Put(char c) {
        if (length < room) {
            joinedArgs[length++] = c;
            joinedArgs[length] = '\0';
        }
    }
    void Put(const char* text) {
        for (; *text != '\0'; text++) {
            Put(*text);
        }
    }

private:
    int room;
    int length = 0;
};

}  // namespace

zkCmdArgs& zkCmdArgs::operator=(const zkCmdArgs& other) {
    if (this == &other) {
        return *this;
    }
    argc = other.argc;
    std::memcpy(tokenized, other.tokenized, sizeof(tokenized));
    for (int i = 0; i < argc; i++) {
        // Keeps each argument's offset and applies it to this buffer: one at offset 4 there is at
        // offset 4 here. Copied pointers would still refer to the other object.
        argv[i] = tokenized + (other.argv[i] - other.tokenized);
    }
    return *this;
}

const char* zkCmdArgs::Args(int start, int end, bool escapeArgs) const {
    // With no arguments end becomes -1 and the loop does not run; the result is then the empty
    // text, or a pair of quotes with escapeArgs.
    if (end < 0 || end >= argc) {
        end = argc - 1;
    }
    // With escaping the text can outgrow the buffer; it is cut, and the
    // closing quote always keeps its place.
    JoinedWriter out(escapeArgs ? MAX_COMMAND_STRING - 2 : MAX_COMMAND_STRING - 1);
    if (escapeArgs) {
        out.Put('"');
    }
    for (int i = start; i <= end; i++) {
        if (i > start) {
            // Closes the quote of one argument and opens that of the next, so a and b become "a"
            // "b".
            out.Put(escapeArgs ? "\" \"" : " ");
        }
        for (const char* c = argv[i]; *c != '\0'; c++) {
            if (escapeArgs && *c == '\\') {
                out.Put('\\');
            }
            out.Put(*c);
        }
    }
    if (escapeArgs) {
        std::strcat(joinedArgs, "\"");
    }
    return joinedArgs;
}

bool zkCmdArgs::StoreArg(const char* text, int& used) {
    const int length = static_cast<int>(std::strlen(text));
    // The terminator counts too: with 2040 bytes used, 7 characters still fit and 8 do not.
    if (used + length + 1 > MAX_COMMAND_STRING) {
        return false;
    }
    char* slot = tokenized + used;
    zkStr::Copynz(slot, text, MAX_COMMAND_STRING - used);
    argv[argc++] = slot;
    used += length + 1;
    return true;
}

void zkCmdArgs::Tokenize(const char* text, bool keepAsStrings, bool expandCvars) {
    argc = 0;
    if (text == nullptr) {
        return;
    }
    const int flags = TOKENIZE_FLAGS | (keepAsStrings ? static_cast<int>(LexFlag_OnlyStrings) : 0);
    zkLexer lexer(text, static_cast<int>(std::strlen(text)), TOKENIZE_SOURCE_NAME, flags);
    zkToken token;
    zkToken number;
    zkStr argument;
    int used = 0;
    // The count is tested first, so a full table reads no further token and StoreArg never writes
    // past argv.
    while (argc < MAX_COMMAND_ARGS && lexer.ReadToken(&token)) {
        argument = token.text;
        if (!keepAsStrings && token == "-" && lexer.CheckTokenType(TokenType_Number, 0, &number)) {
            argument = "-";
            argument += number.text;
        }
        if (expandCvars && token == "$") {
            // A "$" with nothing after it ends the split and is not stored.
            if (!lexer.ReadToken(&token)) {
                break;
            }
            // The value is stored as one argument and not split again, even when it contains
            // blanks.
            argument = zkLib::cvarSystem != nullptr ? zkLib::cvarSystem->GetString(token.text) : NO_CVAR_SYSTEM_TEXT;
        }
        // Stops at the first argument that does not fit, so a shorter one behind it cannot move up
        // into its place.
        if (!StoreArg(argument, used)) {
            break;
        }
    }
}

void zkCmdArgs::AppendArg(const char* text) {
    if (text == nullptr) {
        text = "";
    }
    if (argc < 0 || argc > MAX_COMMAND_ARGS) {
        argc = 0;
    }
    if (argc == 0) {
        argv[0] = tokenized;
        zkStr::Copynz(tokenized, text, MAX_COMMAND_STRING);
        argc = 1;
        return;
    }
    if (argc == MAX_COMMAND_ARGS) {
        return;
    }
    const char* last = argv[argc - 1];
    // The fill level is not kept between calls, so it is worked out from the last argument: "abc"
    // at offset 4 puts the new one at offset 8.
    char* slot = tokenized + (last - tokenized) + std::strlen(last) + 1;
    const int room = MAX_COMMAND_STRING - static_cast<int>(slot - tokenized);
    if (room <= 0) {
        return;
    }
    zkStr::Copynz(slot, text, room);
    argv[argc++] = slot;
}

void BooleanArgCompletion(const zkCmdArgs& args, void (*callback)(const char* completion)) {
    callback(FormatTemp("%s 0", args.Argv(0)));
    callback(FormatTemp("%s 1", args.Argv(0)));
}
