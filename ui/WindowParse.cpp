// Reading a window's definition block: the order in which a word is tried
// (children, events, definitions, keywords, variables), the values each
// takes, and the settings a block implies once read.

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>

#include "baselib/parse/Parser.h"
#include "baselib/parse/Token.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "renderer/material/Material.h"
#include "ui/GuiCanvas.h"
#include "ui/GuiStrings.h"
#include "ui/GuiTokenReader.h"
#include "ui/ScriptList.h"
#include "ui/UserInterfaceLocal.h"
#include "ui/WidgetKeywords.h"
#include "ui/Window.h"

namespace {

// Keywords that make plain windows; compared without case.
constexpr const char* WINDOW_KEYWORDS[] = {
    "windowDef", "animationDef", "buttonDef", "superWindowDef", "tabContainerDef",
    "tabDef",    "keyDef",       "creditDef", "splineDef",
};
constexpr const char ANIMATION_KEYWORD[] = "animationDef";

// Event block names in slot order; compared without case.
constexpr const char* EVENT_NAMES[SCRIPT_COUNT] = {
    "onMouseEnter",  "onMouseExit",    "onAction",       "onActivate",     "onDeactivate",    "onESC",
    "onEvent",       "onTrigger",      "onActionRelease", "onEnter",       "onEnterRelease",  "onBackAction",
    "onTabRelease",  "onTabActivate",  "onGainFocus",    "onLoseFocus",    "onSelChange",     "onSliderChange",
    "onInit",        "onStartup",      "onMaxChars",     "onJoyStart",     "onJoySelect",     "onJoyBack",
    "onJoyLShoulder", "onJoyRShoulder", "onJoyUp",       "onJoyDown",      "onJoyLeft",       "onJoyRight",
    "onJoyButton1",  "onJoyButton2",   "onJoyBackButton",
};

// Words that take a register entry when the window has a variable of that
// name, with the entry's type.
struct registeredVar_t {
    const char* name;
    registerType_t type;
};
constexpr registeredVar_t REGISTERED_VARS[] = {
    {"forecolor", RegType_Vec4},        {"forecolor_r", RegType_Float},    {"forecolor_g", RegType_Float},
    {"forecolor_b", RegType_Float},     {"forecolor_w", RegType_Float},    {"hovercolor", RegType_Vec4},
    {"hovercolor_r", RegType_Float},    {"hovercolor_g", RegType_Float},   {"hovercolor_b", RegType_Float},
    {"hovercolor_w", RegType_Float},    {"backcolor", RegType_Vec4},       {"backcolor_r", RegType_Float},
    {"backcolor_g", RegType_Float},     {"backcolor_b", RegType_Float},    {"backcolor_w", RegType_Float},
    {"bordercolor", RegType_Vec4},      {"bordercolor_r", RegType_Float},  {"bordercolor_g", RegType_Float},
    {"bordercolor_b", RegType_Float},   {"bordercolor_w", RegType_Float},  {"rect", RegType_Rect},
    {"matcolor", RegType_Vec4},         {"matcolor_r", RegType_Float},     {"matcolor_g", RegType_Float},
    {"matcolor_b", RegType_Float},      {"matcolor_w", RegType_Float},     {"scale", RegType_Vec2},
    {"translate", RegType_Vec2},        {"rotate", RegType_Float},         {"shear", RegType_Vec2},
    {"textscale", RegType_Float},       {"visible", RegType_Bool},         {"noevents", RegType_Bool},
    {"text", RegType_String},           {"background", RegType_String},    {"backgroundLeft", RegType_String},
    {"backgroundRight", RegType_String}, {"backgroundTop", RegType_String}, {"backgroundBottom", RegType_String},
    {"runscript", RegType_String},      {"varbackground", RegType_String}, {"cvar", RegType_String},
    {"choices", RegType_String},        {"choiceVar", RegType_String},     {"bind", RegType_String},
    {"modelRotate", RegType_Vec4},      {"modelOrigin", RegType_Vec4},     {"lightOrigin", RegType_Vec4},
    {"lightColor", RegType_Vec4},       {"viewOffset", RegType_Vec4},      {"hideCursor", RegType_Bool},
    {"maxchars", RegType_Int},          {"backgroundHover", RegType_String}, {"backgroundFocus", RegType_String},
    {"backgroundLine", RegType_String}, {"backgroundGreyed", RegType_String}, {"itemheight", RegType_Int},
};
// Pins the number of rows, so that a row lost or added by accident stops the build; a deliberate
// change must update the number too.
static_assert(sizeof(REGISTERED_VARS) / sizeof(REGISTERED_VARS[0]) == 57);

// Blocks nest only a few levels in real GUIs; the limit keeps a crafted
// file from exhausting the stack with nested reads.
constexpr int MAX_BLOCK_DEPTH = 128;
// Shared by all windows being read, since each nested child raises it through its own Parse. It is
// a plain global, so definitions must be read by one thread at a time.
int blockDepth = 0;

// Counts the blocks being read for as long as it lives.
class blockDepthScope_t {
public:
    // Tied to construction and destruction, so that each way out of Parse, the early return
    // included, gives the level back.
    blockDepthScope_t() { blockDepth++; }
    ~blockDepthScope_t() { blockDepth--; }
    blockDepthScope_t(const blockDepthScope_t&) = delete;
    blockDepthScope_t& operator=(const blockDepthScope_t&) = delete;
};

// Skips a child's name and its braced block; false at the end of the input.
bool SkipChildBlock(zkParser* src) {
    zkToken token;
    if (src->ReadToken(&token) == 0 || src->ExpectTokenString("{") == 0) {
        return false;
    }
    // Depth starts at 1 for the brace just read: in "{ a { } }" it goes 1, 2, 1, 0, and reading
    // stops right after the child's closing brace, ready for the parent's next word.
    for (int depth = 1; depth > 0;) {
        if (src->ReadToken(&token) == 0) {
            return false;
        }
        depth += token == "{" ? 1 : (token == "}" ? -1 : 0);
    }
    return true;
}

// Materials drawn by GUIs sort here.
constexpr int HAND_CURSOR = 1;

bool IsOneOf(const char* word, const char* const* table, int count) {
    for (int i = 0; i < count; i++) {
        if (zkStr::CompareNoCase(table[i], word) == 0) {
            return true;
        }
    }
    return false;
}

// The index found is used directly as the script slot, so the order of EVENT_NAMES must match the
// script numbers; "onaction" gives 2. -1 means the word is no event.
int EventSlot(const char* word) {
    for (int i = 0; i < SCRIPT_COUNT; i++) {
        if (zkStr::CompareNoCase(EVENT_NAMES[i], word) == 0) {
            return i;
        }
    }
    return -1;
}

// -1 means that the word takes no register entry; ParseVariableEntry treats a result of 0 or more
// as a type.
int RegisteredType(const char* word) {
    for (const registeredVar_t& row : REGISTERED_VARS) {
        if (zkStr::CompareNoCase(row.name, word) == 0) {
            return row.type;
        }
    }
    return -1;
}

// A register entry writes the variable as its type's components: a user
// variable of another class with the same name would be overwritten as if
// it were that class.
bool VarFitsType(zkWinVar* var, int type) {
    // A float may be held by either of two classes; each other type accepts one class. A type
    // without a case here fits nothing, so a new row type in REGISTERED_VARS needs a case as well,
    // or its words are read as plain values.
    switch (type) {
        case RegType_Vec4: return dynamic_cast<zkWinVec4*>(var) != nullptr;
        case RegType_Float: return dynamic_cast<zkWinFloat*>(var) != nullptr || dynamic_cast<zkWinFloatPtr*>(var) != nullptr;
        case RegType_Bool: return dynamic_cast<zkWinBool*>(var) != nullptr;
        case RegType_Int: return dynamic_cast<zkWinInt*>(var) != nullptr;
        case RegType_String: return dynamic_cast<zkWinStr*>(var) != nullptr;
        case RegType_Vec2: return dynamic_cast<zkWinVec2*>(var) != nullptr;
        case RegType_Rect: return dynamic_cast<zkWinRectangle*>(var) != nullptr;
        default: return false;
    }
}

zkStr LowerCased(const char* word) {
    zkStr lower(word);
    lower.ToLower();
    return lower;
}

// A time in msec from its text, clamped to the int range.
int64_t TimeFromText(const char* text) {
    return zkStr::ToInt(text);
}

// The value token of a variable entry; a minus sign touching a number
// makes one negative number.
int ReadValueToken(zkParser* src, zkToken* token) {
    if (ReadGuiToken(src, token) == 0) {
        return 0;
    }
    // Whatever is not a lone minus sign is already the whole value.
    if (token->type != TokenType_Punctuation || *token != "-") {
        return 1;
    }
    zkToken number;
    // The input ended after the minus sign, which then stands as the value by itself.
    if (src->ReadToken(&number) == 0) {
        return 1;
    }
    // Touching means on the same line with no white space between: "-5" becomes one number, while
    // "- 5" stays a minus sign followed by a separate 5.
    const bool touches = number.linesCrossed == 0 && number.whiteSpaceStart != nullptr &&
                         number.whiteSpaceStart == number.whiteSpaceEnd;
    if (number.type != TokenType_Number || !touches) {
        // The token read ahead goes back, so the caller finds it next in the input.
        src->UnreadToken(&number);
        return 1;
    }
    // The number token is kept and only its text changed, so type and subtype still say integer or
    // float when ParseVariableEntry picks a class for a new variable.
    number.text = zkStr("-") + number.text;
    *token = number;
    return 1;
}

// The tokens left on the current line, joined by blanks; a "}" ends them,
// since it closes the block rather than belonging to the value.
void ReadRestOfLine(zkParser* src, zkStr& out) {
    out = "";
    zkToken token;
    while (src->ReadToken(&token) != 0) {
        // The token that ends the value belongs to the next entry or to Parse, which needs the
        // brace to close the block, so it is put back.
        if (token.linesCrossed > 0 || token == "}") {
            src->UnreadToken(&token);
            return;
        }
        if (out.Length() > 0) {
            out += ' ';
        }
        out += token.text;
    }
}

}  // namespace

// Folded names collected while a window's block is read. They let FindRedefinedChild tell that a
// name is new without searching the tree for each child.
struct zkWindowNameSet {
    std::unordered_set<std::string> names;
};

namespace {

// Gives a window the name set of the block being read and takes it back
// afterwards; a block of the same window read inside it (a child named
// like its container) hands what it learnt to the outer one.
class parseNameScope_t {
public:
    // The slot is a reference to the window's parseNames. The former pointer is saved before the
    // slot is changed, because a block of the same window may already be in progress.
    parseNameScope_t(zkWindowNameSet*& slot) : slot(slot), outer(slot) { slot = &own; }
    ~parseNameScope_t() {
        // The slot must stop pointing at own before this object ends. The merge then passes the
        // inner block's names on, as otherwise the outer block would take windows added by the
        // inner one for new names.
        slot = outer;
        if (outer != nullptr) {
            outer->names.merge(own.names);
        }
    }
    parseNameScope_t(const parseNameScope_t&) = delete;
    parseNameScope_t& operator=(const parseNameScope_t&) = delete;

private:
    zkWindowNameSet*& slot;
    zkWindowNameSet* outer;
    zkWindowNameSet own;
};

}  // namespace

void zkWindow::NoteSubtreeNames(zkWindow* top) {
    // Outside a block there is no set to fill.
    if (parseNames == nullptr) {
        return;
    }
    // Names go in folded, the same form FindRedefinedChild looks up. The whole subtree is entered
    // because a child may redefine a window several levels down, not only a direct child.
    parseNames->names.insert(FoldedName(top->name.c_str()));
    for (int i = 0; i < top->drawWindows.Num(); i++) {
        NoteSubtreeNames(top->drawWindows[i]);
    }
}

zkWindow* zkWindow::FindRedefinedChild(const char* childName) {
    // A child named like its container re-reads the container itself, which makes Parse run inside
    // Parse for one window.
    if (zkStr::CompareNoCase(name.c_str(), childName) == 0) {
        return this;
    }
    // The set can only rule a name out. When it holds the name, or there is no set, the search
    // through the tree decides.
    if (parseNames != nullptr && parseNames->names.count(FoldedName(childName)) == 0) {
        return nullptr;
    }
    return FindChildByName(childName);
}

// --- one block ---

bool zkWindow::Parse(zkParser* src, bool rebuild) {
    if (rebuild) {
        // The clean-up resets the window; a window re-read inside its tree
        // stays in it.
        const zkStr keyword = definitionType;
        // CleanUp would lose both the keyword and the parent, so they are saved before it and put
        // back after it.
        zkWindow* const keptParent = parent;
        CleanUp();
        definitionType = keyword;
        parent = keptParent;
    }
    // A window defined a second time starts with empty event lists even without a rebuild;
    // otherwise its time and named events would add up with the earlier ones.
    ClearEventLists();
    const blockDepthScope_t depthScope;
    const parseNameScope_t nameScope(parseNames);
    // Windows already in the tree, such as those from an earlier definition of this window, must
    // be in the new set before the first child is read, or they would not be found as redefined.
    for (int i = 0; i < drawWindows.Num(); i++) {
        NoteSubtreeNames(drawWindows[i]);
    }

    // A name of another type is reported and used all the same.
    zkToken token;
    src->ExpectTokenType(TokenType_Name, 0, &token);
    SetInitialState(token.text.c_str());
    src->ExpectTokenString("{");

    bool complete = true;
    while (true) {
        // Running out of input before the closing brace makes the block incomplete, but what was
        // read so far is still applied after the loop.
        if (ReadGuiToken(src, &token) == 0) {
            src->Error(guiText::UNEXPECTED_EOF);
            complete = false;
            break;
        }
        if (token == "}") {
            break;
        }
        const parseItem_t item = ParseItem(token.text.c_str(), src, rebuild);
        // This way out skips ApplyParsedState and FinishParse, unlike ITEM_END_BLOCK, which only
        // leaves the loop. Both make Parse return false.
        if (item == ITEM_FAIL_AT_ONCE) {
            return false;
        }
        if (item == ITEM_END_BLOCK) {
            complete = false;
            break;
        }
    }
    // Only a block read up to its own brace is evaluated. This comes before ApplyParsedState,
    // which takes the background name and the rectangle from the variables.
    if (complete) {
        EvaluateCycle();
    }
    ApplyParsedState();
    FinishParse();
    return complete;
}

void zkWindow::ClearEventLists() {
    for (int i = 0; i < timeLineEvents.Num(); i++) {
        // Each entry owns its script list, so the list is deleted before the entry that points to
        // it.
        delete timeLineEvents[i]->event;
        delete timeLineEvents[i];
    }
    timeLineEvents.Clear();
    transitions.Clear();
    for (int i = 0; i < namedEvents.Num(); i++) {
        delete namedEvents[i]->event;
        delete namedEvents[i];
    }
    namedEvents.Clear();
}

// The order of the tests decides what a word means: child windows come first and variables last,
// so a variable named like an earlier word cannot be set by an entry here. The result tells Parse
// whether to go on, to end the block but apply it, or to give up at once.
zkWindow::parseItem_t zkWindow::ParseItem(const char* word, zkParser* src, bool rebuild) {
    const bool child = IsOneOf(word, WINDOW_KEYWORDS, static_cast<int>(std::size(WINDOW_KEYWORDS))) ||
                       FindWidgetKeyword(word) != nullptr;
    // The outermost block counts as 1, so at 128 open blocks a further child is skipped as a whole
    // instead of being read. The current window goes on with its next word unless the input ended
    // inside the skipped block.
    if (child && blockDepth >= MAX_BLOCK_DEPTH) {
        src->Error("window '%s' nests windows deeper than %d levels; skipping its child", name.c_str(),
                   MAX_BLOCK_DEPTH);
        return SkipChildBlock(src) ? ITEM_READ : ITEM_END_BLOCK;
    }
    if (IsOneOf(word, WINDOW_KEYWORDS, static_cast<int>(std::size(WINDOW_KEYWORDS)))) {
        ParseChildWindow(word, src, rebuild);
        return ITEM_READ;
    }
    if (FindWidgetKeyword(word) != nullptr) {
        ParseWidgetWindow(word, src, rebuild);
        return ITEM_READ;
    }
    // This word and those down to defineicon are compared with case, unlike the child keywords,
    // the event names and the window keywords.
    if (std::strcmp(word, "onNamedEvent") == 0) {
        return ParseNamedEventBlock(src);
    }
    if (std::strcmp(word, "onTime") == 0) {
        return ParseTimeEventBlock(src);
    }
    if (std::strcmp(word, "definefloat") == 0 || std::strcmp(word, "float") == 0) {
        ParseDefineFloat(src);
        return ITEM_READ;
    }
    if (std::strcmp(word, "definevec4") == 0) {
        ParseDefineVec4(src);
        return ITEM_READ;
    }
    if (std::strcmp(word, "defineicon") == 0) {
        // Its two values are read and dropped, so that they are not taken for the next words of
        // the block.
        zkToken ignored;
        src->ReadToken(&ignored);
        src->ReadToken(&ignored);
        return ITEM_READ;
    }
    const int slot = EventSlot(word);
    if (slot >= 0) {
        ParseEventBlock(slot, src);
        return ITEM_READ;
    }
    // A word that is no window keyword is taken as a variable; one that the window does not have
    // is created there, so unknown words are not reported here.
    if (!ParseWindowKeyword(word, src)) {
        ParseVariableEntry(word, src);
    }
    return ITEM_READ;
}

// --- children ---

bool zkWindow::ParseChildWindow(const char* keyword, zkParser* src, bool rebuild) {
    // The animation keyword changes the window that contains the animation, not the child: this
    // window is hidden and its rectangle reset.
    if (zkStr::CompareNoCase(keyword, ANIMATION_KEYWORD) == 0) {
        visible = false;
        rect = zkRectangle();
    }
    zkToken childName;
    if (src->ReadToken(&childName) == 0) {
        src->Error(guiText::UNEXPECTED_EOF);
        return false;
    }
    // A name of the wrong type is reported, but reading goes on with its text.
    if (childName.type != TokenType_Name) {
        src->Error("expected a name but found '%s'", childName.text.c_str());
    }
    // The name is only looked at here to search for an existing window; Parse reads it again as
    // the start of the block.
    src->UnreadToken(&childName);

    // A window that already has this name is read again in place and keeps its position in the
    // tree; it is neither adopted nor focused again.
    zkWindow* existing = FindRedefinedChild(childName.text.c_str());
    if (existing != nullptr) {
        existing->SetDefinitionKeyword(keyword);
        const bool reread = existing->Parse(src, rebuild);
        // Noted after the read, since the block may have renamed the window or added children to
        // it.
        NoteSubtreeNames(existing);
        return reread;
    }
    // Owned here until it joins the tree, also when an error unwinds the read.
    auto owned = std::make_unique<zkWindow>(dc, gui);
    owned->SetDefinitionKeyword(keyword);
    // The child joins the tree even when its block was incomplete; the result is only passed on,
    // and ParseItem goes on with the next word in either case.
    const bool read = owned->Parse(src, rebuild);
    zkWindow* child = owned.release();
    AdoptParsedChild(child);
    NoteSubtreeNames(child);
    // The flag is set by ApplyParsedState when the child has an onAction script, so it can be
    // tested only after the read. SetFocus runs for each new child of this kind, in reading order.
    if ((child->flags & WINFLAG_FOCUSABLE) != 0) {
        SetFocus(child);
    }
    return read;
}

bool zkWindow::ParseWidgetWindow(const char* keyword, zkParser* src, bool rebuild) {
    const zkWidgetKeyword* row = FindWidgetKeyword(keyword);
    // No search for an existing window is made here, unlike in ParseChildWindow: a widget block
    // makes a new window each time, even if its name is already in the tree.
    std::unique_ptr<zkWindow> owned(ConstructWidget(*row, dc, gui));
    const bool read = owned->Parse(src, rebuild);
    zkWindow* child = owned.release();
    AdoptParsedChild(child);
    NoteSubtreeNames(child);
    return read;
}

void zkWindow::AdoptParsedChild(zkWindow* child) {
    // Parent, gui and canvas are set before the child is added to the tree. A canvas the child
    // already has is kept.
    child->SetParent(this);
    child->SetGui(gui);
    if (child->GetDC() == nullptr) {
        child->SetDC(dc);
    }
    AddChildAndDraw(child);
}

// --- events ---

zkWindow::parseItem_t zkWindow::ParseNamedEventBlock(zkParser* src) {
    zkToken eventName;
    if (src->ReadToken(&eventName) == 0) {
        src->Error("Expected event name");
        // With no event name there is nothing to go on with, so the window is left without
        // applying its state. A script that fails to read ends the block more mildly, with the
        // state still applied.
        return ITEM_FAIL_AT_ONCE;
    }
    auto* list = new zkScriptList;
    if (!ParseScript(src, *list)) {
        delete list;
        return ITEM_END_BLOCK;
    }
    // The list now belongs to the window's event entry, and ClearEventLists deletes it.
    AddNamedEvent(eventName.text.c_str(), list);
    return ITEM_READ;
}

zkWindow::parseItem_t zkWindow::ParseTimeEventBlock(zkParser* src) {
    zkToken token;
    if (src->ReadToken(&token) == 0) {
        src->Error(guiText::UNEXPECTED_EOF);
        return ITEM_FAIL_AT_ONCE;
    }
    bool relative = false;
    zkStr timeText = token.text;
    // The plus sign may come as a token of its own or as the first character of the time, so "+
    // 500" and "+500" mean the same.
    if (token == "+") {
        relative = true;
        if (src->ReadToken(&token) == 0) {
            src->Error(guiText::UNEXPECTED_EOF);
            return ITEM_FAIL_AT_ONCE;
        }
        timeText = token.text;
    } else if (timeText.Length() > 0 && timeText[0] == '+') {
        relative = true;
        timeText = zkStr(timeText.c_str() + 1);
    }
    if (timeText.Length() == 0) {
        src->Error("Invalid onTime value");
        return ITEM_FAIL_AT_ONCE;
    }
    int64_t time = TimeFromText(timeText.c_str());
    // A relative time counts from the last entry of the list: after an event at 1000, "+500" gives
    // 1500. With no event before it, it counts from 0.
    if (relative && timeLineEvents.Num() > 0) {
        time += timeLineEvents[timeLineEvents.Num() - 1]->time;
    }
    // The sum is made in 64 bits and cut to the int range only here: 2000000000 followed by
    // "+1000000000" gives 3000000000, which becomes 2147483647 instead of overflowing.
    time = time < INT_MIN ? INT_MIN : (time > INT_MAX ? INT_MAX : time);
    auto* list = new zkScriptList;
    if (!ParseScript(src, *list)) {
        delete list;
        return ITEM_END_BLOCK;
    }
    AddTimeEvent(static_cast<int>(time), list);
    return ITEM_READ;
}

void zkWindow::ParseEventBlock(int slot, zkParser* src) {
    // The slot is emptied first, so a second block for the same event replaces the first one, and
    // a block that fails to read leaves the event with no script.
    SetScript(slot, nullptr);
    auto* list = new zkScriptList;
    // A block that failed to read is dropped: running half of it would do
    // what the definition did not say. Reading goes on with the next word.
    if (ParseScript(src, *list)) {
        SetScript(slot, list);
    } else {
        delete list;
    }
}

// --- definitions ---

void zkWindow::ParseDefineFloat(zkParser* src) {
    zkToken token;
    if (src->ReadToken(&token) == 0) {
        src->Error(guiText::UNEXPECTED_EOF);
        return;
    }
    // Names are stored in lower case because ParseVariableEntry lowers each word before looking it
    // up.
    const zkStr varName = LowerCased(token.text.c_str());
    // A name already registered with another type is refused before a variable is made, so nothing
    // has to be undone.
    if (regList.RefuseOtherType(varName.c_str(), RegType_Float, src, this)) {
        return;
    }
    // Listed before its entry is read, so the entry may name it.
    auto* var = new zkWinFloat;
    var->SetName(varName.c_str());
    definedVars.Append(var);
    regList.AddReg(varName.c_str(), RegType_Float, src, this, var);
}

void zkWindow::ParseDefineVec4(zkParser* src) {
    zkToken token;
    if (src->ReadToken(&token) == 0) {
        src->Error(guiText::UNEXPECTED_EOF);
        return;
    }
    const zkStr varName = LowerCased(token.text.c_str());
    // Unlike a defined float, which belongs to the window being read, a vector goes to the
    // desktop: both its variable and its register entry are kept there, however deep the defining
    // window lies.
    zkWindow* desktop = Desktop();
    if (desktop->regList.RefuseOtherType(varName.c_str(), RegType_Vec4, src, desktop)) {
        return;
    }
    auto* var = new zkWinVec4;
    var->SetName(varName.c_str());
    desktop->definedVars.Append(var);
    desktop->regList.AddReg(varName.c_str(), RegType_Vec4, src, desktop, var);
}

// --- window keywords ---

bool zkWindow::ParseWindowKeyword(const char* word, zkParser* src) {
    // Returns true once a word has been handled together with its value. False sends ParseItem on
    // to ParseVariableEntry with the same word.
    struct flagKeyword_t {
        const char* word;
        uint32_t flag;
    };
    static constexpr flagKeyword_t FLAG_KEYWORDS[] = {
        {"showtime", WINFLAG_SHOWTIME}, {"showcoords", WINFLAG_SHOWCOORDS}, {"nowrap", WINFLAG_NOWRAP},
        {"wantenter", WINFLAG_WANTENTER}, {"naturalmatscale", WINFLAG_NATURALMATSCALE}, {"noclip", WINFLAG_NOCLIP},
        {"nocursor", WINFLAG_NOCURSOR}, {"menugui", WINFLAG_MENUGUI}, {"modal", WINFLAG_MODAL},
        {"invertrect", WINFLAG_INVERTRECT},
    };
    for (const flagKeyword_t& row : FLAG_KEYWORDS) {
        if (zkStr::CompareNoCase(word, row.word) == 0) {
            // Flags are only ever set here, never cleared.
            flags |= src->ParseBool() ? row.flag : 0;
            return true;
        }
    }
    struct floatKeyword_t {
        const char* word;
        float zkWindow::*member;
    };
    static constexpr floatKeyword_t FLOAT_KEYWORDS[] = {
        {"forceaspectwidth", &zkWindow::forceAspectWidth}, {"forceaspectheight", &zkWindow::forceAspectHeight},
        {"matscalex", &zkWindow::matScaleX}, {"matscaley", &zkWindow::matScaleY},
        {"bordersize", &zkWindow::borderSize}, {"textalignx", &zkWindow::textAlignX},
        {"textaligny", &zkWindow::textAlignY},
    };
    for (const floatKeyword_t& row : FLOAT_KEYWORDS) {
        if (zkStr::CompareNoCase(word, row.word) == 0) {
            // The table holds pointers to members, so one loop serves each float setting; a new
            // one needs only a row.
            this->*row.member = src->ParseFloat();
            return true;
        }
    }
    static constexpr const char* IGNORED_INT_KEYWORDS[] = {"textSpacing", "textStyle", "alwaysThink", "chatWindow"};
    if (IsOneOf(word, IGNORED_INT_KEYWORDS, static_cast<int>(std::size(IGNORED_INT_KEYWORDS)))) {
        // The number is read though nothing uses it, as it would otherwise be taken for the next
        // word.
        src->ParseInt();
        return true;
    }
    if (zkStr::CompareNoCase(word, "shadow") == 0) {
        shadow = static_cast<int8_t>(src->ParseInt());
        return true;
    }
    if (zkStr::CompareNoCase(word, "textalign") == 0) {
        textAlign = static_cast<int8_t>(src->ParseInt());
        return true;
    }
    // Each axis has two spellings, with x or h for the horizontal one and y or v for the vertical
    // one. They set the same member, so the last entry read wins.
    const bool horizontal = zkStr::CompareNoCase(word, "screenalignx") == 0 || zkStr::CompareNoCase(word, "screenalignh") == 0;
    const bool vertical = zkStr::CompareNoCase(word, "screenaligny") == 0 || zkStr::CompareNoCase(word, "screenalignv") == 0;
    if (horizontal || vertical) {
        zkToken token;
        if (src->ReadToken(&token) == 0) {
            return false;
        }
        uint8_t& target = horizontal ? screenAlignX : screenAlignY;
        const bool known = horizontal ? ParseScreenAlignX(token.text.c_str(), &target)
                                      : ParseScreenAlignY(token.text.c_str(), &target);
        if (!known && horizontal) {
            src->Warning("Unknown screenAlignX value '%s' in window '%s' (expected: middle|left|right)",
                         token.text.c_str(), name.c_str());
        } else if (!known) {
            src->Warning("Unknown screenAlignY value '%s' in window '%s' (expected: middle|top|bottom)",
                         token.text.c_str(), name.c_str());
        }
        // An unknown value only causes a warning; the word and its value have been read, so the
        // entry counts as handled.
        return true;
    }
    // This replaces the name from the block's header. The parent notes a child's name only after
    // reading the whole child, so its set receives the final one.
    if (zkStr::CompareNoCase(word, "name") == 0) {
        ParseString(src, name);
        return true;
    }
    if (zkStr::CompareNoCase(word, "comment") == 0) {
        ParseString(src, comment);
        return true;
    }
    if (zkStr::CompareNoCase(word, "play") == 0) {
        common->Warning("GUI %s, window '%s': the keyword \"play\" is not supported in window definitions; ignored",
                        GuiName(), name.c_str());
        // The value is read into a throwaway string, so the rest of the block is still read
        // correctly.
        zkStr ignored;
        ParseString(src, ignored);
        return true;
    }
    if (zkStr::CompareNoCase(word, "font") == 0) {
        zkStr fontName;
        ParseString(src, fontName);
        // A font that does not register keeps the window's font.
        const int index = dc != nullptr ? dc->LoadFont(fontName.c_str()) : -1;
        // The index is -1 when there is no canvas, so a window read without one also keeps its
        // font.
        if (index >= 0) {
            fontIndex = static_cast<uint8_t>(index);
        }
        return true;
    }
    return false;
}

// --- variables ---

bool zkWindow::ParseVariableEntry(const char* word, zkParser* src) {
    const zkStr varName = LowerCased(word);
    zkWinVar* var = LookupWinVar(varName.c_str(), false, nullptr);
    // The type is looked up only for a variable that the window has. A word from the table that it
    // lacks is handled like an unknown word below.
    const int type = var != nullptr ? RegisteredType(varName.c_str()) : -1;
    if (type >= 0 && VarFitsType(var, type)) {
        // AddReg gets the reader and takes the entry's value from it, so no value token may be
        // read before this call.
        regList.AddReg(varName.c_str(), type, src, this, var);
        return true;
    }
    zkToken token;
    // The word was the last thing in the input. It then acts as a switch: a new variable becomes a
    // true bool, an existing bool is set to true, and a variable of another class stays as it is.
    if (ReadValueToken(src, &token) == 0) {
        if (var == nullptr) {
            auto* flag = new zkWinBool;
            flag->SetName(varName.c_str());
            *flag = true;
            definedVars.Append(flag);
        } else if (auto* flag = dynamic_cast<zkWinBool*>(var)) {
            *flag = true;
        }
        return true;
    }
    // An existing variable takes a single token as text and converts it by its own class. The rest
    // of the line is left for the next entries.
    if (var != nullptr) {
        var->Set(token.text.c_str());
        return true;
    }
    zkStr rest;
    ReadRestOfLine(src, rest);
    zkWinVar* created = nullptr;
    // The class of a new variable follows from its value: "5" makes an int, "1.5" a float, "abc" a
    // string. More than one token on the line makes a string even if it starts with a number, so
    // "1 2 3" is kept as that text.
    if (rest.Length() > 0) {
        auto* text = new zkWinStr;
        *text = (token.text + " " + rest).c_str();
        created = text;
    } else if (token.type == TokenType_Number && (token.subtype & NumberFlag_Integer) != 0) {
        auto* number = new zkWinInt;
        *number = std::atoi(token.text.c_str());
        created = number;
    } else if (token.type == TokenType_Number && (token.subtype & NumberFlag_Float) != 0) {
        auto* number = new zkWinFloat;
        *number = static_cast<float>(std::atof(token.text.c_str()));
        created = number;
    } else {
        auto* text = new zkWinStr;
        *text = token.text.c_str();
        created = text;
    }
    created->SetName(varName.c_str());
    // The window keeps the new variable in its list, under the lowered name.
    definedVars.Append(created);
    return true;
}

zkWinVar* zkWindow::SetChildWinVarVal(const char* windowName, const char* varName, const char* value) {
    zkWindow* window = FindChildByName(windowName);
    zkWinVar* var = window != nullptr ? window->LookupWinVar(varName, false, nullptr) : nullptr;
    // An unknown window and an unknown variable both give null, and nothing is changed.
    if (var == nullptr) {
        return nullptr;
    }
    var->Set(value);
    // A value set from outside clears the mark that the variable is driven by an expression.
    var->SetExprDriven(false);
    return var;
}

void zkWindow::ParseString(zkParser* src, zkStr& out) {
    zkToken token;
    // At the end of the input the old text stays in place.
    if (src->ReadToken(&token) != 0) {
        out = token.text;
    }
}

void zkWindow::ParseVec4(zkParser* src, zkVec4& out) {
    zkToken token;
    for (int i = 0; i < 4; i++) {
        if (i > 0) {
            src->ExpectTokenString(",");
        }
        // A component with no token left keeps its old value, so out should be filled before the
        // call if the input may be short.
        if (src->ReadToken(&token) != 0) {
            out[i] = static_cast<float>(std::atof(token.text.c_str()));
        }
    }
}

// --- start and end of a block ---

void zkWindow::SetInitialState(const char* windowName) {
    // Runs for each block, also when an existing window is read again without a rebuild. Only the
    // members below are reset; borderSize or the screen alignment, for instance, keep what they
    // had until an entry changes them.
    name = windowName;
    activeTab = -1;
    activeTabValid = false;
    matScaleX = matScaleY = 1.0f;
    forceAspectWidth = zkRenderSystem::SCREEN_WIDTH;
    forceAspectHeight = zkRenderSystem::SCREEN_HEIGHT;
    noTime = false;
    visible = true;
    flags = 0;
}

void zkWindow::ApplyParsedState() {
    // Cleared first, so that a window whose background name is now empty does not keep an earlier
    // material.
    backgroundMaterial = nullptr;
    // A bound name must be brought up to date before its text is read below.
    if (backGroundName.IsBound()) {
        backGroundName.Update();
    }
    const char* materialName = backGroundName.GetText();
    if (materialName[0] != '\0') {
        const zkMaterial* material = declManager->FindMaterial(materialName, true);
        // A material that was only defaulted is still used as the background, but its sort order
        // is not touched. For the others the order is written into the material itself, so it is
        // not private to this window.
        if (material != nullptr && (material->GetMaterialFlags() & MF_DEFAULTED) == 0) {
            const_cast<zkMaterial*>(material)->sort = zkMaterial::SORT_GUI;
        }
        backgroundMaterial = material;
    }
    backGroundName.SetMaterialSlot(&backgroundMaterial);
    // SetInitialState cleared the flags, so this one is derived again from the size. It must be
    // set before CalcClientRect, which insets the client rectangle only when the flag is there.
    if (borderSize != 0.0f) {
        flags |= WINFLAG_BORDER;
    }
    // The presence of a register counts, not its value: a window with a rotate entry that is 0 now
    // is marked as transformed too.
    if (regList.FindReg("rotate") != nullptr || regList.FindReg("shear") != nullptr) {
        flags |= WINFLAG_TRANSFORMED;
    }
    CalcClientRect(0.0f, 0.0f);
    // An onAction script makes the window focusable, and ParseChildWindow tests that flag once the
    // block has been read.
    if (scripts[ON_ACTION] != nullptr) {
        cursorIndex = HAND_CURSOR;
        flags |= WINFLAG_FOCUSABLE;
    }
}

// --- text helpers ---

bool zkWindow::ParseBoolText(const char* text, bool* out) {
    // Null or empty text is refused and leaves the output unchanged.
    if (text == nullptr || text[0] == '\0') {
        return false;
    }
    while (*text == ' ' || *text == '\t') {
        text++;
    }
    zkStr trimmed(text);
    trimmed.TrimTrailingWhitespace();
    static constexpr const char* TRUE_WORDS[] = {"true", "yes", "on"};
    static constexpr const char* FALSE_WORDS[] = {"false", "no", "off"};
    // Words are compared without case after the blanks around them are cut, so " Yes " is true.
    // Other text is judged by its number: "2" is true and "0.0" is false, as is a word like "abc",
    // which reads as 0.
    if (IsOneOf(trimmed.c_str(), TRUE_WORDS, 3)) {
        *out = true;
    } else if (IsOneOf(trimmed.c_str(), FALSE_WORDS, 3)) {
        *out = false;
    } else {
        // A NaN is "not 0" and so true.
        *out = !(std::atof(trimmed.c_str()) == 0.0);
    }
    return true;
}

bool zkWindow::ParseVec4Text(const char* text, zkVec4* out) {
    if (text == nullptr || text[0] == '\0') {
        return false;
    }
    // Values are read into a local array first, so a text with fewer than four numbers leaves the
    // output untouched.
    float v[4];
    // Either commas or blanks may separate the numbers, but not a mix: "1, 0, 0, 1" and "1 0 0 1"
    // are read, while "1, 0 0 1" fails in both forms.
    if (std::sscanf(text, "%f , %f , %f , %f", &v[0], &v[1], &v[2], &v[3]) != 4 &&
        std::sscanf(text, "%f %f %f %f", &v[0], &v[1], &v[2], &v[3]) != 4) {
        return false;
    }
    *out = zkVec4(v[0], v[1], v[2], v[3]);
    return true;
}
