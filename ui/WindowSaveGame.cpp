// A window's record in a save game, its children's after it, and the
// reader's mirror. The definition file supplies the structure (how many
// variables, scripts, events and children follow), so nothing in the
// record counts them. Lengths, counts and child numbers in the stream are
// untrusted: one that the bytes left cannot hold fails the read.

#include <cstring>
#include <memory>

#include "baselib/file/File.h"
#include "framework/Common.h"
#include "engine/session/Session.h"
#include "ui/ScriptList.h"
#include "ui/UserInterfaceLocal.h"
#include "ui/Window.h"
#include "ui/WindowNameIndex.h"

namespace {

// Save games of older versions carry no hideCursor; the session reports the
// version of the save it is reading.
constexpr int HIDE_CURSOR_SAVE_VERSION = 17;
constexpr int NO_CHILD = -1;
// Also serves as a marker in the stream: a transition that cannot be saved is written as this code
// alone, with no name or data after it.
constexpr int NO_CODE = -1;
// Writer and reader must agree on this size, since a transition's data carries no length of its
// own. Changing it breaks the reading of existing saves.
constexpr int TRANSITION_RECORD_BYTES = 128;

// The save codes of the built-in variables that transitions can move.
enum saveVarCode_t {
    CODE_SHEAR = 280,
    CODE_RECT = 448,
    CODE_BACKCOLOR = 496,
    CODE_MATCOLOR = 736,
    CODE_FORECOLOR = 976,
    CODE_HOVERCOLOR = 1216,
    CODE_BORDERCOLOR = 1456,
    CODE_TEXTSCALE = 1696,
    CODE_ROTATE = 1736,
};
// A colour's code is followed by its r, g, b and w components, this far apart.
constexpr int CODE_STEP = 48;
// The order must match the colours arrays in ListCodedVars and VarForCode, and the first index of
// colorViews.
constexpr int COLOUR_CODES[5] = {CODE_BACKCOLOR, CODE_MATCOLOR, CODE_FORECOLOR, CODE_HOVERCOLOR, CODE_BORDERCOLOR};

int BytesLeft(zkFile* f) {
    return f->Length() - f->Tell();
}

void WriteInt(zkFile* f, int32_t value) {
    f->Write(&value, sizeof(value));
}

// A short read counts as failure, though the buffer may already be partly filled.
bool ReadBytes(zkFile* f, void* out, int length) {
    return f->Read(out, length) == length;
}

// Writes the value's bytes as they lie in memory. T must be plain data without pointers, and a
// change to its size or layout shifts everything after it in the record.
template <typename T>
void WriteValue(zkFile* f, const T& value) {
    f->Write(&value, sizeof(T));
}

template <typename T>
bool ReadValue(zkFile* f, T& value) {
    return ReadBytes(f, &value, sizeof(T));
}

void* TransitionRecord(zkWindowTransition& tr) {
    return &tr.startTime;
}

}  // namespace

// --- strings ---

void zkWindow::WriteSaveGameString(const char* text, zkFile* f) {
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    WriteInt(f, length);
    f->Write(text, length);
}

// Leaves out unchanged when it fails. The length is checked against the bytes left before the
// buffer is grown, so a damaged length cannot ask for a huge allocation.
bool zkWindow::ReadSaveGameString(zkStr& out, zkFile* f) {
    int32_t length = 0;
    if (!ReadValue(f, length)) {
        return false;
    }
    if (length < 0) {
        common->Warning("zkWindow::ReadSaveGameString: invalid length");
        return false;
    }
    if (length > BytesLeft(f)) {
        return false;
    }
    if (length == 0) {
        out = "";
        return true;
    }
    zkStr text;
    // One more than the length, for the terminator that the stream does not carry and that is
    // added below.
    text.GrowBuffer(length + 1, false);
    char* chars = &text[0];
    if (!ReadBytes(f, chars, length)) {
        return false;
    }
    chars[length] = '\0';
    out = chars;
    return true;
}

// --- variable codes ---

void zkWindow::ListCodedVars(codedVar_t (&out)[CODED_VAR_COUNT]) {
    int n = 0;
    out[n++] = {&shear, CODE_SHEAR};
    out[n++] = {&rect, CODE_RECT};
    out[n++] = {&textScale, CODE_TEXTSCALE};
    out[n++] = {&rotate, CODE_ROTATE};
    const zkWinVec4* colours[5] = {&backColor, &matColor, &foreColor, &hoverColor, &borderColor};
    for (int c = 0; c < 5; c++) {
        out[n++] = {colours[c], COLOUR_CODES[c]};
        for (int k = 0; k < 4; k++) {
            out[n++] = {&colorViews[c][k], COLOUR_CODES[c] + CODE_STEP * (k + 1)};
        }
    }
}

// Compares addresses, so a variable is recognised by identity and not by its name or value.
int zkWindow::OwnVarCode(const zkWinVar* var) {
    codedVar_t coded[CODED_VAR_COUNT];
    ListCodedVars(coded);
    for (const codedVar_t& entry : coded) {
        if (entry.var == var) {
            return entry.code;
        }
    }
    return NO_CODE;
}

// Finds which window of this subtree holds the variable and returns its code there. With a name
// index present the lookup uses its map; otherwise the tree is searched, this window first and
// then its drawWindows in order. On NO_CODE the owner is left as the caller set it.
int zkWindow::FindVarOwner(const zkWinVar* var, zkWindow** owner) {
    if (nameIndex != nullptr) {
        return FindIndexedVarOwner(var, owner);
    }
    int code = OwnVarCode(var);
    if (code != NO_CODE) {
        *owner = this;
        return code;
    }
    for (int i = 0; i < drawWindows.Num(); i++) {
        code = drawWindows[i]->FindVarOwner(var, owner);
        if (code != NO_CODE) {
            return code;
        }
    }
    return NO_CODE;
}

int zkWindow::FindIndexedVarOwner(const zkWinVar* var, zkWindow** owner) {
    // The map is filled at the first lookup and used for the later ones, which spares a search of
    // the whole tree per transition. It holds raw addresses of variables and windows, so it must
    // not be used after windows are added or removed.
    if (!nameIndex->varsMade) {
        nameIndex->varOwners.reserve(static_cast<size_t>(CountSubtreeWindows()) * CODED_VAR_COUNT);
        IndexSubtreeVars(this);
        nameIndex->varsMade = true;
    }
    const auto found = nameIndex->varOwners.find(var);
    if (found == nameIndex->varOwners.end()) {
        return NO_CODE;
    }
    *owner = found->second;
    return found->second->OwnVarCode(var);
}

int zkWindow::CountSubtreeWindows() const {
    int count = 1;
    for (int i = 0; i < drawWindows.Num(); i++) {
        count += drawWindows[i]->CountSubtreeWindows();
    }
    return count;
}

// The recursion passes the window to index as top and stays on this object, so the entries of the
// whole subtree land in one map.
void zkWindow::IndexSubtreeVars(zkWindow* top) {
    codedVar_t coded[CODED_VAR_COUNT];
    top->ListCodedVars(coded);
    for (const codedVar_t& entry : coded) {
        // emplace keeps an entry that is already there, so the first window visited wins, as in
        // the search without an index.
        nameIndex->varOwners.emplace(entry.var, top);
    }
    for (int i = 0; i < top->drawWindows.Num(); i++) {
        IndexSubtreeVars(top->drawWindows[i]);
    }
}

// Turns a code from a save into a variable of this window. Code 832 is 736 + 48 * 2, which gives
// colorViews[1][1], the g component of matColor. An unknown code gives null, and FixupTransitions
// then drops the transition.
zkWinVar* zkWindow::VarForCode(int code) {
    switch (code) {
        case CODE_RECT:
            return &rect;
        case CODE_TEXTSCALE:
            return &textScale;
        case CODE_ROTATE:
            return &rotate;
        default:
            break;
    }
    zkWinVec4* colours[5] = {&backColor, &matColor, &foreColor, &hoverColor, &borderColor};
    for (int c = 0; c < 5; c++) {
        if (code == COLOUR_CODES[c]) {
            return colours[c];
        }
        for (int k = 0; k < 4; k++) {
            if (code == COLOUR_CODES[c] + CODE_STEP * (k + 1)) {
                return &colorViews[c][k];
            }
        }
    }
    return nullptr;
}

// --- writing ---

void zkWindow::WriteTransitions(zkFile* f) {
    // Counts all transitions, including those that cannot be saved. They still write their marker
    // below, so the reader finds as many entries as the count says.
    WriteInt(f, transitions.Num());
    zkWindow* desktop = Desktop();
    for (int i = 0; i < transitions.Num(); i++) {
        zkWindowTransition& tr = transitions[i];
        zkWindow* owner = nullptr;
        const int code = tr.target != nullptr ? desktop->FindVarOwner(tr.target, &owner) : NO_CODE;
        // The reader finds the owner by name from the desktop, so a window that this lookup cannot
        // find now could not be found then either.
        if (code == NO_CODE || owner == nullptr || desktop->FindChildByName(owner->GetName()) == nullptr) {
            WriteInt(f, NO_CODE);
            continue;
        }
        WriteInt(f, code);
        WriteSaveGameString(owner->GetName(), f);
        f->Write(TransitionRecord(tr), TRANSITION_RECORD_BYTES);
    }
}

const zkWindow* zkWindow::OwnChild(const zkWindow* window) const {
    return window != nullptr && window->parent == this ? window : nullptr;
}

// The order of the writes is the save format: there are no field tags, and ReadSaveRecord must
// take the same fields in the same order and sizes. Any field added here needs its counterpart
// there, and a version test if older saves are still to load.
void zkWindow::WriteToSaveGame(zkFile* f) {
    // The tree stays as it is while it is written.
    const zkWindowNameIndexLoan loan(Desktop());
    WriteSaveGameString(pendingCommand.c_str(), f);
    WriteValue(f, actualX);
    WriteValue(f, actualY);
    WriteValue(f, childIndex);
    WriteValue(f, flags);
    WriteValue(f, lastTimeRun);
    WriteValue(f, drawRect);
    WriteValue(f, clientRect);
    WriteValue(f, origin);
    WriteValue(f, fontIndex);
    WriteValue(f, timeLine);
    WriteValue(f, xOffset);
    WriteValue(f, yOffset);
    WriteValue(f, cursorIndex);
    // The five floats go out as one block, and the reader assigns them back by position.
    const float sizes[5] = {forceAspectWidth, forceAspectHeight, matScaleX, matScaleY, borderSize};
    WriteValue(f, sizes);
    WriteValue(f, textAlign);
    WriteValue(f, textAlignX);
    WriteValue(f, textAlignY);
    WriteValue(f, shadow);
    WriteSaveGameString(name.c_str(), f);
    WriteSaveGameString(comment.c_str(), f);
    // hideCursor must stay last, because the reader handles it apart from the others and leaves it
    // out for older saves.
    zkWinVar* builtins[] = {&noTime,    &visible,   &rect,      &backColor, &matColor,
                            &foreColor, &hoverColor, &borderColor, &textScale, &noEvents,
                            &rotate,    &shear,     &text,      &backGroundName, &hideCursor};
    for (zkWinVar* var : builtins) {
        var->WriteToSaveGame(f);
    }
    for (int i = 0; i < definedVars.Num(); i++) {
        definedVars[i]->WriteToSaveGame(f);
    }
    WriteValue(f, textRect);
    // The desktop holds the focus and capture windows of the whole tree; each is written in its parent's record,
    // where its child number names it among the children that record is read against.
    const zkWindow* desktop = Desktop();
    const zkWindow* pointers[3] = {OwnChild(desktop->focusedChild), OwnChild(desktop->captureChild), overChild};
    for (const zkWindow* w : pointers) {
        WriteInt(f, w != nullptr ? w->childIndex : NO_CHILD);
    }
    for (int i = 0; i < SCRIPT_COUNT; i++) {
        // A missing script writes nothing, not even a marker. The reader depends on the definition
        // having created scripts in the same slots.
        if (scripts[i] != nullptr) {
            scripts[i]->WriteToSaveGame(f);
        }
    }
    for (int i = 0; i < timeLineEvents.Num(); i++) {
        const zkWindowTimeEvent* event = timeLineEvents[i];
        const uint8_t pending = event->pending ? 1 : 0;
        WriteValue(f, pending);
        WriteInt(f, event->time);
        if (event->event != nullptr) {
            event->event->WriteToSaveGame(f);
        }
    }
    WriteTransitions(f);
    for (int i = 0; i < namedEvents.Num(); i++) {
        WriteSaveGameString(namedEvents[i]->name.c_str(), f);
        if (namedEvents[i]->event != nullptr) {
            namedEvents[i]->event->WriteToSaveGame(f);
        }
    }
    regList.WriteToSaveGame(f);
    for (int i = 0; i < drawWindows.Num(); i++) {
        drawWindows[i]->WriteToSaveGame(f);
    }
}

// --- reading ---

bool zkWindow::ReadTransitions(zkFile* f) {
    int32_t count = 0;
    // Each transition takes at least its code.
    if (!ReadValue(f, count) || count < 0 || count > BytesLeft(f) / static_cast<int>(sizeof(int32_t))) {
        return false;
    }
    for (int i = 0; i < count; i++) {
        zkWindowTransition tr;
        tr.phaseType = TRANSITION_NO_DURATION;
        if (!ReadValue(f, tr.variableCode)) {
            return false;
        }
        if (tr.variableCode == NO_CODE) {
            continue;
        }
        zkStr ownerName;
        if (!ReadSaveGameString(ownerName, f) || !ReadBytes(f, TransitionRecord(tr), TRANSITION_RECORD_BYTES)) {
            return false;
        }
        // Tested after the data has been read, so skipping this transition leaves the stream at
        // the start of the next one.
        if (ownerName.Length() == 0) {
            continue;
        }
        // Holds the owner's name until the whole tree is read.
        auto* placeholder = new zkWinStr;
        placeholder->Set(ownerName.c_str());
        tr.target = placeholder;
        // Marks target as a placeholder this transition owns. FixupTransitions frees it; until
        // then it must not be treated as a variable to animate.
        tr.ownerPending = true;
        transitions.Append(tr);
    }
    return true;
}

// Reads the fields in the order WriteToSaveGame wrote them and stops at the first failure. What
// was read up to then stays in the window, so after false the window is a mix of old and saved
// state.
bool zkWindow::ReadSaveRecord(zkFile* f) {
    float sizes[5] = {};
    uint32_t savedFlags = 0;
    if (!ReadSaveGameString(pendingCommand, f) || !ReadValue(f, actualX) || !ReadValue(f, actualY) ||
        !ReadValue(f, childIndex) || !ReadValue(f, savedFlags)) {
        return false;
    }
    // Which window is the desktop comes from the definition; a record that
    // says otherwise belongs to another tree.
    if (((savedFlags ^ flags) & WINFLAG_DESKTOP) != 0) {
        return false;
    }
    // Assigned after the desktop test, so a record from another tree does not replace the flags.
    flags = savedFlags;
    if (!ReadValue(f, lastTimeRun) || !ReadValue(f, drawRect) ||
        !ReadValue(f, clientRect) || !ReadValue(f, origin) || !ReadValue(f, fontIndex) || !ReadValue(f, timeLine) ||
        !ReadValue(f, xOffset) || !ReadValue(f, yOffset) || !ReadValue(f, cursorIndex) || !ReadValue(f, sizes) ||
        !ReadValue(f, textAlign) || !ReadValue(f, textAlignX) || !ReadValue(f, textAlignY) || !ReadValue(f, shadow) ||
        !ReadSaveGameString(name, f) || !ReadSaveGameString(comment, f)) {
        return false;
    }
    forceAspectWidth = sizes[0];
    forceAspectHeight = sizes[1];
    matScaleX = sizes[2];
    matScaleY = sizes[3];
    borderSize = sizes[4];
    zkWinVar* builtins[] = {&noTime,    &visible,    &rect,        &backColor, &matColor,
                            &foreColor, &hoverColor, &borderColor, &textScale, &noEvents,
                            &rotate,    &shear,      &text,        &backGroundName};
    for (zkWinVar* var : builtins) {
        if (!var->ReadFromSaveGame(f)) {
            return false;
        }
    }
    // Without a session the version is unknown, and the save is read as one that has no
    // hideCursor.
    if (session != nullptr && session->GetSaveGameVersion() >= HIDE_CURSOR_SAVE_VERSION) {
        if (!hideCursor.ReadFromSaveGame(f)) {
            return false;
        }
    } else {
        hideCursor = false;
    }
    for (int i = 0; i < definedVars.Num(); i++) {
        if (!definedVars[i]->ReadFromSaveGame(f)) {
            return false;
        }
    }
    if (!ReadValue(f, textRect)) {
        return false;
    }
    zkWindow* desktop = Desktop();
    // The first two are slots on the desktop, filled by whichever window is the parent of the
    // focus or capture window.
    zkWindow** pointers[3] = {&desktop->focusedChild, &desktop->captureChild, &overChild};
    for (zkWindow** pointer : pointers) {
        int32_t number = NO_CHILD;
        if (!ReadValue(f, number)) {
            return false;
        }
        for (int i = 0; i < children.Num(); i++) {
            // Children are matched by the numbers they have now, as their own records come further
            // on. A number that fits no child, such as NO_CHILD, leaves the pointer alone, so a
            // window does not wipe out a focus that another record has set.
            if (children[i]->childIndex == number) {
                *pointer = children[i];
            }
        }
    }
    for (int i = 0; i < SCRIPT_COUNT; i++) {
        if (scripts[i] != nullptr && !scripts[i]->ReadFromSaveGame(f)) {
            return false;
        }
    }
    for (int i = 0; i < timeLineEvents.Num(); i++) {
        zkWindowTimeEvent* event = timeLineEvents[i];
        uint8_t pending = 0;
        if (!ReadValue(f, pending) || !ReadValue(f, event->time)) {
            return false;
        }
        event->pending = pending != 0;
        if (event->event != nullptr && !event->event->ReadFromSaveGame(f)) {
            return false;
        }
    }
    if (!ReadTransitions(f)) {
        return false;
    }
    for (int i = 0; i < namedEvents.Num(); i++) {
        if (!ReadSaveGameString(namedEvents[i]->name, f)) {
            return false;
        }
        if (namedEvents[i]->event != nullptr && !namedEvents[i]->event->ReadFromSaveGame(f)) {
            return false;
        }
    }
    if (!regList.ReadFromSaveGame(f)) {
        return false;
    }
    for (int i = 0; i < drawWindows.Num(); i++) {
        drawWindows[i]->ReadFromSaveGame(f);
        // The child's read returns nothing, so its failure is passed on through this flag. It
        // travels up level by level, and the remaining siblings are not read because their
        // position in the stream is unknown.
        if (drawWindows[i]->saveReadFailed) {
            return false;
        }
    }
    return true;
}

// The outcome is left in saveReadFailed for the caller to check. Old transitions are dropped
// first, because ReadTransitions appends to the list.
void zkWindow::ReadFromSaveGame(zkFile* f) {
    transitions.Clear();
    saveReadFailed = !ReadSaveRecord(f);
    // The window the read started at resolves the transitions of the whole
    // tree once, also after a failed read, so no owner name is left behind.
    if (parent == nullptr) {
        // Made after the records are read, since reading replaces window names and an index of the
        // earlier names would mislead the lookups.
        const zkWindowNameIndexLoan loan(Desktop());
        FixupTransitions();
    }
}

// Replaces each placeholder with the real variable, or removes the transition if its window or
// code cannot be found. It runs through children, so one call covers the tree below this window.
void zkWindow::FixupTransitions() {
    zkWindow* desktop = Desktop();
    // Goes backwards because RemoveIndex moves later entries down, and those have been handled
    // already.
    for (int i = transitions.Num() - 1; i >= 0; i--) {
        zkWindowTransition& tr = transitions[i];
        if (!tr.ownerPending) {
            continue;
        }
        tr.ownerPending = false;
        // Takes over the placeholder and frees it at the end of this pass. Both ownerPending and
        // target are reset, so the transition keeps no claim on freed memory. The name must be
        // read from it before then.
        std::unique_ptr<zkWinVar> placeholder(tr.target);
        tr.target = nullptr;
        zkWindow* owner = placeholder != nullptr ? desktop->FindChildByName(placeholder->GetText()) : nullptr;
        zkWinVar* target = owner != nullptr ? owner->VarForCode(tr.variableCode) : nullptr;
        if (target == nullptr) {
            transitions.RemoveIndex(i);
            continue;
        }
        tr.target = target;
    }
    for (int i = 0; i < children.Num(); i++) {
        children[i]->FixupTransitions();
    }
}
