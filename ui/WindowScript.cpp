// Reading event script blocks (statements guarded by if/else) and binding
// their names once the whole GUI is read.

#include "baselib/parse/Parser.h"
#include "baselib/parse/Token.h"
#include "ui/GuiStrings.h"
#include "ui/ScriptList.h"
#include "ui/Window.h"

namespace {

// if-statements nest by recursion; the limit keeps a crafted script from
// exhausting the stack.
constexpr int MAX_SCRIPT_DEPTH = 256;
// Number of ParseScript calls in progress. It is file-wide, so nested blocks share it across the
// recursion, and it is back at 0 once the outermost block returns.
int scriptDepth = 0;

// Holds one level for as long as it lives, so the early returns in ParseScript cannot leave the
// counter raised.
class scriptDepthScope_t {
public:
    scriptDepthScope_t() { scriptDepth++; }
    ~scriptDepthScope_t() { scriptDepth--; }
    // A copy would lower the counter a second time without having raised it.
    scriptDepthScope_t(const scriptDepthScope_t&) = delete;
    scriptDepthScope_t& operator=(const scriptDepthScope_t&) = delete;
};

bool IsIfWord(const zkToken& token) {
    return zkStr::CompareNoCase(token.text.c_str(), "if") == 0;
}

}  // namespace

// The caller has already consumed the word "if". The statement is appended even when a branch
// failed to read, and the caller gets no result to check.
void zkWindow::ParseIfStatement(zkParser* src, zkScriptList& list) {
    auto* statement = new zkScriptStatement;
    statement->conditionReg = ParseExpression(src, nullptr);
    statement->ifList = new zkScriptList;
    // Branches are kept whether or not they read cleanly, like statements.
    ParseScript(src, *statement->ifList, false);
    zkToken token;
    if (src->ReadToken(&token) != 0) {
        if (token == "else") {
            statement->elseList = new zkScriptList;
            ParseScript(src, *statement->elseList, true);
        } else {
            // This token starts the next statement or closes the enclosing block, so the caller's
            // loop has to read it again.
            src->UnreadToken(&token);
        }
    }
    list.Append(statement);
}

bool zkWindow::ParseScript(zkParser* src, zkScriptList& list, bool elseBlock) {
    const scriptDepthScope_t depthScope;
    // The scope object has already counted this call, so level 256 passes and level 257 fails.
    // Each "else if" link adds a level too, because it recurses through the else list.
    if (scriptDepth > MAX_SCRIPT_DEPTH) {
        src->Error("script blocks nested deeper than %d levels", MAX_SCRIPT_DEPTH);
        return false;
    }
    zkToken token;
    if (elseBlock) {
        const bool more = src->ReadToken(&token) != 0;
        // "else if" needs no braces: the nested if becomes the sole statement of the else list.
        if (more && IsIfWord(token)) {
            ParseIfStatement(src, list);
            return true;
        }
        if (more) {
            src->UnreadToken(&token);
        }
    }
    if (src->ExpectTokenString("{") == 0) {
        return false;
    }
    while (true) {
        if (src->ReadToken(&token) == 0) {
            src->Error(guiText::UNEXPECTED_EOF);
            return false;
        }
        if (token == "}") {
            return true;
        }
        if (IsIfWord(token)) {
            ParseIfStatement(src, list);
            continue;
        }
        if (token == "{") {
            src->Error(guiText::UNEXPECTED_BRACE);
            return false;
        }
        // The statement reads its own first word, so the token used for the checks goes back
        // first.
        src->UnreadToken(&token);
        auto* statement = new zkScriptStatement;
        statement->Parse(src);
        list.Append(statement);
    }
}

// Binds names depth first, so the children are done before this window's own scripts, events and
// expressions.
void zkWindow::FixupTree() {
    for (int i = 0; i < children.Num(); i++) {
        children[i]->FixupTree();
    }
    for (zkScriptList* script : scripts) {
        if (script != nullptr) {
            script->FixupParms(this);
        }
    }
    for (int i = 0; i < timeLineEvents.Num(); i++) {
        timeLineEvents[i]->event->FixupParms(this);
    }
    for (int i = 0; i < namedEvents.Num(); i++) {
        namedEvents[i]->event->FixupParms(this);
    }
    FixupExpressionNames();
    // Only the desktop starts the position update, after its whole subtree has been bound.
    if ((flags & WINFLAG_DESKTOP) != 0) {
        UpdateActualPositions(0.0f, 0.0f);
    }
}
