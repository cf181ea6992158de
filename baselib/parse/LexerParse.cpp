// The expect/check/parse helpers of zkLexer. The readers of the text formats
// state what they expect next and let the lexer check it and report a
// mismatch with the source name and line. Helpers that look ahead rewind the
// cursor (the token is read again from the text); only CheckTokenString
// gives its token back through the push-back slot.

#include "baselib/parse/Lexer.h"
#include "baselib/parse/MatrixParse.h"
#include "baselib/parse/NumberParse.h"
#include "baselib/parse/TokenText.h"

namespace {

// Each word ends in a space, so DescribeNumberSubtype can join words without separators and trim
// the last space at the end.
struct NumberBitWord {
    int bit;
    const char* word;
};

// Only the last notation the subtype has is named.
constexpr NumberBitWord NOTATION_WORDS[] = {
    {NumberFlag_Decimal, "decimal "},
    {NumberFlag_Hex, "hex "},
    {NumberFlag_Octal, "octal "},
    {NumberFlag_Binary, "binary "},
};

// Then every one of these the subtype has, in this order.
constexpr NumberBitWord QUALIFIER_WORDS[] = {
    {NumberFlag_Unsigned, "unsigned "},
    {NumberFlag_Long, "long "},
    {NumberFlag_Float, "float "},
    {NumberFlag_Integer, "integer "},
};

}  // namespace

// Supplies the noun for ExpectTokenType's mismatch message, as in "expected a number but found
// 'abc'".
const char* zkLexer::TypeWord(int type) {
    switch (type) {
        case TokenType_String: return "string";
        case TokenType_Literal: return "literal";
        case TokenType_Number: return "number";
        case TokenType_Name: return "name";
        case TokenType_Punctuation: return "punctuation";
        default: return "unknown type";
    }
}

// Builds the wording for a missing number subtype: one notation word, then the qualifiers in table
// order. Hex, unsigned and integer bits together give "hex unsigned integer". A subtype with none
// of the listed bits leaves the text empty.
void zkLexer::DescribeNumberSubtype(int subtype, zkStr& out) {
    out = "";
    for (const NumberBitWord& notation : NOTATION_WORDS) {
        if (subtype & notation.bit) {
            out = notation.word;
        }
    }
    for (const NumberBitWord& qualifier : QUALIFIER_WORDS) {
        if (subtype & qualifier.bit) {
            out += qualifier.word;
        }
    }
    out.TrimTrailingChar(' ');
}

bool zkLexer::ExpectAnyToken(zkToken* token) {
    if (!ReadToken(token)) {
        Error("couldn't read expected token");
        return false;
    }
    return true;
}

// Consumes the token whether or not it matches; a caller that needs it back on a mismatch uses
// CheckTokenString instead.
bool zkLexer::ExpectTokenString(const char* text) {
    zkToken token;
    if (!ReadToken(&token)) {
        Error("couldn't find expected '%s'", text);
        return false;
    }
    if (token != text) {
        Error("expected '%s' but found '%s'", text, token.text.c_str());
        return false;
    }
    return true;
}

// The meaning of subtype depends on type: for numbers it is a set of flags that must be present,
// for punctuation one exact identifier, and for strings, literals and names it is ignored. On a
// mismatch the token stays consumed and the caller's token holds what was found.
bool zkLexer::ExpectTokenType(int type, int subtype, zkToken* token) {
    if (!ReadToken(token)) {
        Error("couldn't read expected token");
        return false;
    }
    if (token->type != type) {
        Error("expected a %s but found '%s'", TypeWord(type), token->text.c_str());
        return false;
    }
    if (token->type == TokenType_Number) {
        // Extra flags on the token are accepted. Asking for the integer flag takes both "12" and
        // "0x1F", while asking for 0 takes any number.
        if ((token->subtype & subtype) != subtype) {
            zkStr expected;
            DescribeNumberSubtype(subtype, expected);
            Error("expected %s but found '%s'", expected.c_str(), token->text.c_str());
            return false;
        }
    } else if (token->type == TokenType_Punctuation) {
        // Tested before the comparison, so a negative identifier is reported as a caller's mistake
        // and never reaches PunctuationText.
        if (subtype < 0) {
            Error("BUG: wrong punctuation subtype");
            return false;
        }
        if (token->subtype != subtype) {
            Error("expected '%s' but found '%s'", PunctuationText(subtype), token->text.c_str());
            return false;
        }
    }
    return true;
}

bool zkLexer::CheckTokenString(const char* text) {
    zkToken token;
    if (!ReadToken(&token)) {
        // At the end of the source no token was read, so there is nothing to push back.
        return false;
    }
    if (token == text) {
        return true;
    }
    UnreadToken(&token);
    return false;
}

bool zkLexer::CheckTokenType(int type, int subtype, zkToken* token) {
    // Read into a local, so the caller's token keeps its old contents unless the check succeeds.
    zkToken read;
    if (!ReadToken(&read)) {
        return false;
    }
    if (read.type == type && (read.subtype & subtype) == subtype) {
        *token = read;
        return true;
    }
    Rewind();
    return false;
}

bool zkLexer::PeekTokenString(const char* text) {
    zkToken token;
    if (!ReadToken(&token)) {
        return false;
    }
    // Rewinds on a match as well, so the next read returns the same token. The comparison below
    // still works because it uses the local copy.
    Rewind();
    return token == text;
}

// Leaves the cursor just after the matching token. If the text never appears, the rest of the
// source is consumed.
bool zkLexer::SkipUntilString(const char* text) {
    zkToken token;
    while (ReadToken(&token)) {
        if (token == text) {
            return true;
        }
    }
    return false;
}

bool zkLexer::SkipRestOfLine() {
    zkToken token;
    while (ReadToken(&token)) {
        // A token that crossed a line break belongs to a later line, so it is given back. If the
        // very first token did so, nothing is skipped and the result is still true.
        if (token.linesCrossed != 0) {
            Rewind();
            return true;
        }
    }
    return false;
}

bool zkLexer::SkipBracedSection(bool parseFirstBrace) {
    // With false, the caller has already consumed the opening brace, so counting starts inside the
    // section. With true the depth starts at 0, which is why the loop tests it only after a token:
    // "{ a { } }" runs through 1, 1, 2, 1, 0.
    int depth = parseFirstBrace ? 0 : 1;
    zkToken token;
    do {
        if (!ReadToken(&token)) {
            return false;
        }
        // The type test keeps a quoted brace from changing the depth.
        if (token.type == TokenType_Punctuation) {
            if (token == "{") {
                depth++;
            } else if (token == "}") {
                depth--;
            }
        }
    } while (depth != 0);
    return true;
}

// Rebuilds the section from tokens, so the original spacing is lost: each token after the opening
// brace is followed by one space, and "{ a }" becomes "{a } ". If the closing brace is missing,
// the text gathered so far is returned.
const char* zkLexer::ParseBracedSection(zkStr& out) {
    out = "";
    if (!ExpectTokenString("{")) {
        return out.c_str();
    }
    out = "{";
    int depth = 1;
    zkToken token;
    while (depth > 0) {
        if (!ReadToken(&token)) {
            Error("missing closing brace");
            break;
        }
        // Puts back one break per line crossed, so the rebuilt text keeps the section's line
        // structure.
        for (int i = 0; i < token.linesCrossed; i++) {
            out += "\r\n";
        }
        if (token.type == TokenType_Punctuation) {
            if (token.text.c_str()[0] == '{') {
                depth++;
            } else if (token.text.c_str()[0] == '}') {
                depth--;
            }
        }
        // The token's text comes without its quotes, so they are added again for the result to
        // read back as a string.
        if (token.type == TokenType_String) {
            out += '"';
            out += token.text;
            out += '"';
        } else {
            out += token.text;
        }
        out += ' ';
    }
    return out.c_str();
}

// Joins the tokens left on this line with single spaces; quotes around strings are not restored.
// The first token of the next line is rewound and stays available.
const char* zkLexer::ParseRestOfLine(zkStr& out) {
    out = "";
    zkToken token;
    bool first = true;
    while (ReadToken(&token)) {
        if (token.linesCrossed != 0) {
            Rewind();
            break;
        }
        if (!first) {
            out += ' ';
        }
        out += token.text;
        first = false;
    }
    return out.c_str();
}

const char* zkLexer::ReadRawLine(zkStr& out) {
    // The twin cannot represent raw text, so a twin of this read is not kept.
    if (binaryOut != nullptr) {
        binaryOutUnusable = true;
    }
    const char* lineEnd = cursor;
    while (*lineEnd != '\0' && *lineEnd != '\n') {
        lineEnd++;
    }
    // The line is appended after whatever out already holds, and the trimming below works on the
    // combined text.
    const int at = out.Length();
    const int count = static_cast<int>(lineEnd - cursor);
    char* raw = zkTokenText::Room(out, at + count + 1) + at;
    for (int i = 0; i < count; i++) {
        // The comparison is unsigned so that bytes from 0x80 up are kept; as negative chars they
        // would turn into spaces. Tabs, a carriage return and other control bytes do become
        // spaces.
        const unsigned char c = static_cast<unsigned char>(cursor[i]);
        raw[i] = c > ' ' ? static_cast<char>(c) : ' ';
    }
    zkTokenText::SetLength(out, at + count);
    // Stops on the newline itself, leaving it for the next read to cross.
    cursor = lineEnd;
    out.TrimLeadingChar(' ');
    out.TrimTrailingChar(' ');
    return out.c_str();
}

int zkLexer::ParseInt() {
    return ParseSignedInt(*this);
}

bool zkLexer::ParseBool() {
    return ParseNumberBool(*this);
}

// A caller that passes errorFlag gets a warning and the flag set for a missing or non-numeric
// token; without it the same cases go to Error. Both return 0.
float zkLexer::ParseFloat(bool* errorFlag) {
    if (errorFlag != nullptr) {
        *errorFlag = false;
    }
    zkToken token;
    if (!ReadToken(&token)) {
        if (errorFlag != nullptr) {
            Warning("couldn't read expected floating point number");
            *errorFlag = true;
        } else {
            Error("couldn't read expected floating point number");
        }
        return 0.0f;
    }
    // ReadNumber takes no sign, so "-2.5" arrives as punctuation and then a number. Subtype 0 lets
    // that number be of any kind, integers included.
    if (token.type == TokenType_Punctuation && token == "-") {
        ExpectTokenType(TokenType_Number, 0, &token);
        return -zkToken::ToSinglePrecision(token.GetFloatValue());
    }
    if (token.type != TokenType_Number) {
        if (errorFlag != nullptr) {
            Warning("expected float value, found '%s'", token.text.c_str());
            *errorFlag = true;
        } else {
            Error("expected float value, found '%s'", token.text.c_str());
        }
        return 0.0f;
    }
    return zkToken::ToSinglePrecision(token.GetFloatValue());
}

// The lexer passes itself to the helper, which therefore reads on from the current position.
bool zkLexer::Parse1DMatrix(int count, float* m) {
    return ParseParenthesisedFloats(*this, count, m);
}

bool zkLexer::Parse2DMatrix(int rows, int columns, float* m) {
    return ParseParenthesisedRows(*this, rows, columns, m);
}
