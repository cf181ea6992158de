/*
 * Keeps three things in step: the index of the shown entry, the text in cvarVar, and the cvar or
 * GUI key outside. Input flows outward: HandleEvent changes the index, StoreValue turns it into
 * text and PushToCvar publishes it when live update is on. Refreshing flows the other way: Draw
 * and Activate call RefreshFromState, which works the index out again from the bound variables.
 * The entry lists must be parsed before either direction, since both look texts up in them.
 */
#include "ui/ChoiceWindow.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "baselib/parse/Lexer.h"
#include "baselib/parse/Parser.h"
#include "baselib/parse/Token.h"
#include "framework/CVar.h"
#include "framework/CVarSystem.h"
#include "framework/Common.h"
#include "sys/events/SysEvent.h"
#include "framework/input/KeyNumbers.h"
#include "ui/GuiCanvas.h"
#include "ui/GuiStrings.h"
#include "ui/UserInterfaceLocal.h"
#include "ui/WidgetSupport.h"

namespace {

constexpr int CHOICES_LEXER_FLAGS = 0x1884;
constexpr int VALUES_LEXER_FLAGS = 0x1880;
constexpr char NO_CHOICES[] = "No Choices Defined";

// The entries of a ";"-separated text, tokens joined by one blank. Values
// mark a lone "-" as the sign of the next token; entries are translated,
// except a last one not closed by ";".
zkList<zkStr> SplitEntries(const char* text, const char* sourceName, int lexerFlags, bool values) {
    // For example, "Low;High;" gives the entries Low and High. Empty entries are dropped, so ";;"
    // adds nothing.
    zkList<zkStr> entries;
    zkLexer src(text, static_cast<int>(std::strlen(text)), sourceName, lexerFlags);
    zkStr accumulator;
    bool negative = false;
    zkToken token;
    while (src.ReadToken(&token)) {
        if (token == ";") {
            if (accumulator.Length() > 0) {
                accumulator.TrimTrailingWhitespace();
                entries.Append(zkStr(values ? accumulator.c_str() : LocalizedGuiText(accumulator.c_str())));
                accumulator = "";
            }
            continue;
        }
        if (values && token == "-") {
            negative = true;
            continue;
        }
        // The lexer delivers "-1" as two tokens; the remembered sign is put back directly before
        // the number, with no blank between.
        if (negative) {
            accumulator += "-";
            negative = false;
        }
        accumulator += token.text;
        // The lexer reads '#' apart: keep "#str_<n>" identifiers whole.
        if (token != "#") {
            accumulator += " ";
        }
    }
    if (accumulator.Length() > 0) {
        accumulator.TrimTrailingWhitespace();
        entries.Append(accumulator);
    }
    return entries;
}

}  // namespace

zkChoiceWindow::zkChoiceWindow(zkGuiCanvas* dc, zkUserInterfaceLocal* gui) : zkWindow(dc, gui) {
    currentIndex = 0;
    choiceMode = 0;
    boundCvar = nullptr;
    liveUpdateVar = true;
    choiceList.Clear();
}

zkChoiceWindow::~zkChoiceWindow() = default;

zkWinVar* zkChoiceWindow::LookupWinVar(const char* name, bool fixup, zkWindow** owner) {
    if (zkStr::CompareNoCase(name, "choices") == 0) {
        return &choicesVar;
    }
    if (zkStr::CompareNoCase(name, "values") == 0) {
        return &valuesVar;
    }
    if (zkStr::CompareNoCase(name, "cvar") == 0) {
        return &cvarVar;
    }
    if (zkStr::CompareNoCase(name, "gui") == 0) {
        return &guiVar;
    }
    if (zkStr::CompareNoCase(name, "liveUpdate") == 0) {
        return &liveUpdateVar;
    }
    if (zkStr::CompareNoCase(name, "updateGroup") == 0) {
        return &updateGroupVar;
    }
    return zkWindow::LookupWinVar(name, fixup, owner);
}

bool zkChoiceWindow::ParseWindowKeyword(const char* name, zkParser* src) {
    if (zkStr::CompareNoCase(name, "choicetype") == 0) {
        choiceMode = src->ParseInt();
        return true;
    }
    if (zkStr::CompareNoCase(name, "currentchoice") == 0) {
        currentIndex = src->ParseInt();
        return true;
    }
    return zkWindow::ParseWindowKeyword(name, src);
}

void zkChoiceWindow::ParseChoiceLists() {
    // Draw calls this every frame, so the lists are split again only when the text differs from
    // the one last parsed, ignoring case.
    if (zkStr::CompareNoCase(choicesVar.GetText(), parsedChoicesText.c_str()) != 0) {
        choiceList = SplitEntries(choicesVar.GetText(), "<ChoiceList>", CHOICES_LEXER_FLAGS, false);
        parsedChoicesText = choicesVar.GetText();
    }
    valuesVar.Update();
    if (valuesVar.Length() > 0 && zkStr::CompareNoCase(valuesVar.GetText(), parsedValuesText.c_str()) != 0) {
        valueList = SplitEntries(valuesVar.GetText(), "<ChoiceVals>", VALUES_LEXER_FLAGS, true);
        // One value per entry: missing ones borrow the entry's text.
        for (int i = valueList.Num(); i < choiceList.Num(); i++) {
            valueList.Append(choiceList[i]);
        }
        while (valueList.Num() > choiceList.Num()) {
            valueList.RemoveIndex(valueList.Num() - 1);
        }
        parsedValuesText = valuesVar.GetText();
    }
}

void zkChoiceWindow::ClampIndex() {
    // An index outside the list falls back to the first entry: 5 in a list of three becomes 0. The
    // placeholder appended below then makes index 0 valid even for an empty list.
    if (currentIndex < 0 || currentIndex >= choiceList.Num()) {
        currentIndex = 0;
    }
    if (choiceList.Num() == 0) {
        choiceList.Append(zkStr(NO_CHOICES));
    }
}

void zkChoiceWindow::RefreshFromState() {
    // With nothing bound, the index stays as parsed or last stepped, and ClampIndex isn't reached.
    if (refreshVars.Num() == 0) {
        return;
    }
    // With live update, the cvar's present value is taken in first, so a change made elsewhere
    // shows in the widget. Without it the step is skipped, and a choice not yet written isn't
    // overwritten by the cvar.
    if (liveUpdateVar && boundCvar != nullptr && cvarVar.IsBound()) {
        cvarVar = boundCvar->GetString();
    }
    zkWinVar::UpdateList(refreshVars);
    if (choiceMode == 0) {
        // The first list member decides the index: the cvar variable when there is one, otherwise
        // the GUI variable, as BindRefreshVars appends them in that order.
        if (refreshVars[0]->IsBound()) {
            currentIndex = LeadingInt(refreshVars[0]->GetText());
        }
    } else {
        const zkList<zkStr>& texts = valueList.Num() > 0 ? valueList : choiceList;
        // Finds the entry by its text: with the values low;mid;high and the cvar at "mid", the
        // index becomes 1. A text that matches nothing selects entry 0.
        currentIndex = 0;
        for (int i = 0; i < texts.Num(); i++) {
            if (zkStr::CompareNoCase(texts[i].c_str(), cvarVar.GetText()) == 0) {
                currentIndex = i;
                break;
            }
        }
    }
    ClampIndex();
}

void zkChoiceWindow::BindRefreshVars() {
    cvarVar.Update();
    if (cvarVar.Length() > 0) {
        boundCvar = cvarSystem->Find(cvarVar.GetText());
        if (boundCvar == nullptr) {
            common->Warning("zkChoiceWindow::InitVars: gui '%s' window '%s' references undefined cvar '%s'",
                            GuiName(), name.c_str(), cvarVar.GetText());
            // Leaving here keeps refreshVars empty, so an undefined cvar also leaves the GUI
            // variable unbound and the window works on its own index.
            return;
        }
        refreshVars.Append(&cvarVar);
    }
    guiVar.Update();
    if (guiVar.Length() > 0) {
        refreshVars.Append(&guiVar);
    }
    zkWinVar::BindListToDict(refreshVars, StateDict());
    zkWinVar::UpdateList(refreshVars);
}

void zkChoiceWindow::PushToCvar() {
    if (!liveUpdateVar) {
        return;
    }
    if (boundCvar != nullptr && cvarVar.IsBound()) {
        boundCvar->SetString(cvarVar.GetText());
    }
    // The GUI key receives the index in every mode, even when the cvar gets a value text.
    if (guiVar.IsBound()) {
        guiVar = FormatTemp("%i", currentIndex);
    }
}

void zkChoiceWindow::FinishParse() {
    // The order matters: the lists must exist before an index can be matched or clamped, the
    // variables must be bound before they are read, and the push comes last so that it publishes
    // the settled index.
    ParseChoiceLists();
    BindRefreshVars();
    RefreshFromState();
    PushToCvar();
    flags |= WINFLAG_FOCUSABLE;
}

void zkChoiceWindow::Activate(bool activate, zkStr& commands) {
    zkWindow::Activate(activate, commands);
    if (activate) {
        RefreshFromState();
    }
}

// --- events ---

const char* zkChoiceWindow::TakeCommand() {
    return pendingCommand.Length() > 0 ? FinishEvent() : "";
}

void zkChoiceWindow::StepIndex(int direction) {
    // An unbound window keeps the file's index, which may sit at an end of the int range.
    const int64_t next = static_cast<int64_t>(currentIndex) + direction;
    if (next >= choiceList.Num()) {
        currentIndex = 0;
    } else if (next < 0) {
        currentIndex = choiceList.Num() - 1;
    } else {
        currentIndex = static_cast<int>(next);
    }
}

void zkChoiceWindow::SelectByLetter(int c) {
    // Repeating a letter cycles through its entries. With Low, Medium, Lowest and index 0, "l"
    // goes to 2; pressed again, it finds nothing later and returns to firstBefore, which is 0.
    int firstBefore = -1;
    for (int i = 0; i < choiceList.Num(); i++) {
        if (zkStr::CharToLower(static_cast<unsigned char>(choiceList[i][0])) != zkStr::CharToLower(c)) {
            continue;
        }
        if (i > currentIndex) {
            currentIndex = i;
            return;
        }
        if (i < currentIndex && firstBefore < 0) {
            firstBefore = i;
        }
    }
    if (firstBefore >= 0) {
        currentIndex = firstBefore;
    }
}

void zkChoiceWindow::StoreValue() {
    // In mode 0 the stored value is the index as text, so entry 2 is stored as "2"; the other
    // modes store a text from the lists.
    if (choiceMode == 0) {
        cvarVar = FormatTemp("%i", currentIndex);
        return;
    }
    const zkList<zkStr>& texts = valueList.Num() > 0 ? valueList : choiceList;
    // The value list may lag behind a changed entry list: no text then.
    cvarVar = currentIndex >= 0 && currentIndex < texts.Num() ? texts[currentIndex].c_str() : "";
}

const char* zkChoiceWindow::HandleEvent(const zkSysEvent* event, bool*) {
    TakeParentGui();
    if (gui == nullptr) {
        return "";
    }
    // Cleared for each event, so TakeCommand can't return text left over from an earlier one.
    pendingCommand = "";
    const bool character = event->type == SE_CHAR;
    if (event->type == SE_KEY) {
        const int key = event->value;
        const bool press = event->value2 != 0;
        int direction = 0;
        if (key == K_RIGHTARROW || key == K_KP_RIGHTARROW || key == K_MOUSE1) {
            direction = 1;
        } else if (key == K_LEFTARROW || key == K_KP_LEFTARROW || key == K_MOUSE2) {
            direction = -1;
        }
        // A release changes no value. Only the stepping keys and buttons run the release script;
        // other keys end here.
        if (!press) {
            if (direction == 0) {
                return "";
            }
            RunScript(ON_ACTIONRELEASE);
            return TakeCommand();
        }
        const int before = currentIndex;
        if (direction != 0) {
            StepIndex(direction);
        }
        // ON_ACTION needs a real change: in a list of one entry, a step wraps back to the same
        // index and the script stays silent.
        if (currentIndex != before) {
            RunScript(ON_ACTION);
        }
    } else if (character) {
        if (choiceList.Num() > 0) {
            SelectByLetter(event->value);
        }
        // Unlike a key press, a character runs ON_ACTION even when no entry starts with that
        // letter.
        RunScript(ON_ACTION);
    } else {
        return "";
    }
    // PushToCvar sends what cvarVar holds, so the new value must be stored first. ON_ACTION has
    // already run by then and sees the previous value.
    StoreValue();
    PushToCvar();
    // A character event has no matching release, so its release script runs at once.
    if (character) {
        RunScript(ON_ACTIONRELEASE);
    }
    return TakeCommand();
}

void zkChoiceWindow::RunNamedEvent(const char* eventName) {
    // These events work whatever the live update setting is. A read only fills cvarVar; the index
    // follows at the next RefreshFromState, for instance in Draw.
    switch (MatchCvarEvent(eventName, updateGroupVar.GetText())) {
        case CVAR_EVENT_READ:
            if (boundCvar != nullptr && cvarVar.IsBound()) {
                cvarVar = boundCvar->GetString();
            }
            break;
        case CVAR_EVENT_WRITE:
            if (boundCvar != nullptr && cvarVar.IsBound()) {
                boundCvar->SetString(cvarVar.GetText());
            }
            if (guiVar.IsBound()) {
                guiVar = FormatTemp("%i", currentIndex);
            }
            break;
        case CVAR_EVENT_NONE:
            break;
    }
}

// --- drawing ---

void zkChoiceWindow::Draw(int, float, float) {
    // Lists and index are brought up to date before the canvas check, so the state stays current
    // even when nothing can be drawn.
    ParseChoiceLists();
    RefreshFromState();
    if (dc == nullptr || gui == nullptr) {
        return;
    }
    const bool valid = currentIndex >= 0 && currentIndex < choiceList.Num();
    SetFont();
    zkVec4 colour = foreColor.Value();
    if (shadow != 0 && valid) {
        // The shadow is drawn from a copy without colour codes, so it stays black throughout and
        // the entry keeps its codes. It shares the text's alpha and fades along with it.
        std::string plain = choiceList[currentIndex].c_str();
        zkStr::StripColorCodes(plain.data());
        const zkRectangle moved(textRect.x + shadow, textRect.y + shadow, textRect.w, textRect.h);
        dc->DrawTextBlock(plain.c_str(), textScale, textAlign, zkVec4(0.0f, 0.0f, 0.0f, colour.w), moved, false, -1);
    }
    if (mouseOver && !noEvents && Contains(gui->CursorX(), gui->CursorY())) {
        colour = hoverColor.Value();
    } else {
        mouseOver = false;
    }
    // Keyboard focus highlights the entry too, wherever the cursor is.
    if ((flags & WINFLAG_HAS_FOCUS) != 0) {
        colour = hoverColor.Value();
    }
    if (valid) {
        dc->DrawTextBlock(choiceList[currentIndex].c_str(), textScale, textAlign, colour, textRect, false, -1);
    }
}
