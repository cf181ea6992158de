/*
 * Reads one token and, while the next ones touch it and alternate between words and "::", appends
 * them to it. The first token that does not fit goes back to the parser, so the caller's next read
 * starts there.
 */
#include "ui/GuiTokenReader.h"

#include "baselib/parse/Parser.h"
#include "baselib/parse/Token.h"

namespace {

constexpr const char SCOPE[] = "::";
constexpr const char VALUE_MARK[] = "$";

// Nothing stands between this token and the one before it.
bool Touches(const zkToken& token) {
    return token.linesCrossed == 0 && token.whiteSpaceStart != nullptr &&
           token.whiteSpaceStart == token.whiteSpaceEnd;
}

bool IsWord(const zkToken& token) {
    return token.type == TokenType_Name || token.type == TokenType_Number;
}

bool IsPunctuation(const zkToken& token, const char* text) {
    return token.type == TokenType_Punctuation && token == text;
}

}  // namespace

int ReadGuiToken(zkParser* src, zkToken* token) {
    if (src->ReadToken(token) == 0) {
        return 0;
    }
    // A word may follow a "$" or a "::"; a "::" may follow a word.
    bool wantWord = IsPunctuation(*token, VALUE_MARK);
    if (!wantWord && token->type != TokenType_Name) {
        return 1;
    }
    // For "$Desktop::text" wantWord starts true and flips after each piece: "Desktop", "::" and
    // "text" are appended in turn.
    bool joined = false;
    zkToken next;
    while (src->ReadToken(&next) != 0) {
        const bool fits = Touches(next) && (wantWord ? IsWord(next) : IsPunctuation(next, SCOPE));
        if (!fits) {
            src->UnreadToken(&next);
            break;
        }
        token->text += next.text;
        wantWord = !wantWord;
        joined = true;
    }
    // A joined token becomes a name even if it began as "$", with its length as subtype.
    if (joined) {
        token->type = TokenType_Name;
        token->subtype = token->text.Length();
    }
    return 1;
}
