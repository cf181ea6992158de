/*
 * Turns key and character events into edits of a single line or a wrapped block of text, and draws
 * the result with its caret. HandleEvent copies the text into the shared buffer, HandleChar or
 * HandleKey changes buffer and caret, and CommitBuffer copies it back, updates the bound cvar
 * under live update and runs the action script. KeepCaretVisible derives the sideways scroll, or
 * the line starts, caret line and scrollbar position that the navigation keys and Draw rely on.
 * FinishParse has to run before input, since it binds the cvar and sets up the scrollbar.
 */
#include "ui/EditWindow.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "baselib/math/Math.h"
#include "baselib/parse/Parser.h"
#include "framework/CVar.h"
#include "framework/CVarSystem.h"
#include "framework/Common.h"
#include "baselib/core/Lib.h"
#include "framework/FileSystem.h"
#include "sys/events/SysEvent.h"
#include "framework/input/KeyInput.h"
#include "framework/input/KeyNumbers.h"
#include "renderer/material/Material.h"
#include "ui/GuiCanvas.h"
#include "ui/GuiMaterialSize.h"
#include "ui/SliderWindow.h"
#include "ui/UserInterfaceLocal.h"
#include "ui/WidgetSupport.h"

namespace {

// Equal to TEXT_LINE_GAP in ui/GuiCanvas.cpp. Draw turns the scrollbar value into pixels with this
// gap while DrawTextBlock advances by its own, so the two have to change together.
constexpr int LINE_GAP = 5;
constexpr int DEFAULT_MAX_CHARS = 10;
// Moving the caret past the left edge scrolls this many widest glyphs.
constexpr int SCROLL_BACK_GLYPHS = 7;
constexpr int CHAR_BACKSPACE = 8;
constexpr int CHAR_ENTER = 13;
constexpr int CHAR_ESCAPE = 27;
constexpr int CHAR_DELETE = 127;

bool CtrlDown() {
    return keyInput != nullptr && keyInput->IsDown(K_CTRL);
}

bool IsEnter(int c) {
    return c == CHAR_ENTER || c == K_KP_ENTER;
}

}  // namespace

char zkEditWindow::editBuffer[EDIT_BUFFER_SIZE];

zkEditWindow::zkEditWindow(zkGuiCanvas* dc, zkUserInterfaceLocal* gui) : zkWindow(dc, gui) {
    passwordVar = false;
    liveUpdateVar = true;
    // Made before parsing, so the pointer is usable from the start; FinishParse later attaches it
    // to the window as a child.
    scroller = new zkSliderWindow(dc, gui);
}

zkEditWindow::~zkEditWindow() {
    // After parsing the scrollbar is a child and goes with the others.
    if (!scrollerAttached) {
        delete scroller;
    }
}

zkWinVar* zkEditWindow::LookupWinVar(const char* name, bool fixup, zkWindow** owner) {
    if (zkStr::CompareNoCase(name, "cvar") == 0) {
        return &cvarVar;
    }
    if (zkStr::CompareNoCase(name, "password") == 0) {
        return &passwordVar;
    }
    if (zkStr::CompareNoCase(name, "liveUpdate") == 0) {
        return &liveUpdateVar;
    }
    if (zkStr::CompareNoCase(name, "cvarGroup") == 0) {
        return &cvarGroupVar;
    }
    return zkWindow::LookupWinVar(name, fixup, owner);
}

bool zkEditWindow::ParseWindowKeyword(const char* name, zkParser* src) {
    if (zkStr::CompareNoCase(name, "maxchars") == 0) {
        maxChars = src->ParseInt();
    } else if (zkStr::CompareNoCase(name, "numeric") == 0) {
        numeric = src->ParseBool();
    } else if (zkStr::CompareNoCase(name, "wrap") == 0) {
        wrap = src->ParseBool();
    } else if (zkStr::CompareNoCase(name, "readonly") == 0) {
        readonly = src->ParseBool();
    } else if (zkStr::CompareNoCase(name, "forceScroll") == 0) {
        forceScroll = src->ParseBool();
    } else if (zkStr::CompareNoCase(name, "source") == 0) {
        ParseString(src, sourcePath);
    } else if (zkStr::CompareNoCase(name, "password") == 0) {
        passwordVar = src->ParseBool();
    } else if (zkStr::CompareNoCase(name, "cvarMax") == 0) {
        cvarMax = src->ParseInt();
    } else {
        return zkWindow::ParseWindowKeyword(name, src);
    }
    return true;
}

void zkEditWindow::FinishParse() {
    // No limit, or one below it, read from the file: the default limit.
    if (maxChars <= 0) {
        maxChars = DEFAULT_MAX_CHARS;
    }
    if (sourcePath.Length() > 0) {
        void* buffer = nullptr;
        const int length = zkLib::fileSystem->ReadFile(sourcePath.c_str(), &buffer);
        if (buffer != nullptr && length >= 0) {
            // The bytes are copied by length through a std::string, which supplies the terminator
            // that the file buffer need not have.
            text = std::string(static_cast<const char*>(buffer), static_cast<size_t>(length)).c_str();
            zkLib::fileSystem->FreeFile(buffer);
        } else {
            text = "";
        }
    }
    boundCvar = nullptr;
    if (cvarVar.Length() > 0) {
        boundCvar = cvarSystem->Find(cvarVar.GetText());
        // Parsing goes on with a null boundCvar. The field then edits its own text and the places
        // that would read or store the cvar skip it.
        if (boundCvar == nullptr) {
            common->Warning("zkEditWindow::InitCvar: gui '%s' window '%s' references undefined cvar '%s'",
                            GuiName(), name.c_str(), cvarVar.GetText());
        }
    }
    const zkMaterial* bar = FindGuiMaterial("gfx/guis/scrollbarv");
    float imageHeight = 0.0f;
    // Fills scrollbarWidth, which places the bar here and which KeepCaretVisible takes off the
    // wrapping width, so the bar is measured before both.
    GuiMaterialImageSize(bar, scrollbarWidth, imageHeight);
    const zkRectangle barRect(clientRect.w - scrollbarWidth, 0.0f, scrollbarWidth, clientRect.h);
    scroller = AttachScrollbar(this, scroller, scrollerAttached);
    scroller->SetupAsScrollbar("_scrollerWinV", barRect, foreColor.Value(), matColor.Value(), bar->GetName(),
                               "gfx/guis/scrollbar_thumb", true, true);
    KeepCaretVisible();
    flags |= WINFLAG_FOCUSABLE;
}

void zkEditWindow::Activate(bool activate, zkStr& commands) {
    zkWindow::Activate(activate, commands);
    // A GUI opened again shows the cvar's present value, even for a field without live update.
    if (activate && boundCvar != nullptr) {
        text = boundCvar->GetString();
    }
    KeepCaretVisible();
}

void zkEditWindow::GainFocus() {
    text.Update();
    // Editing starts behind the last character. KeepCaretVisible then overrides this with -1 for a
    // read-only window and 0 for a one-character field.
    caretIndex = text.Length();
    KeepCaretVisible();
}

void zkEditWindow::KeepCaretVisible() {
    // A caret of -1 matches no position when drawing, so read-only text shows none. With a limit
    // of one character the caret stays on that character, where overtyping replaces it.
    if (readonly) {
        caretIndex = -1;
    } else if (maxChars == 1) {
        caretIndex = 0;
    }
    if (dc == nullptr) {
        return;
    }
    SetFont();
    if (!wrap) {
        // Sizes from a GUI file may have overflowed to an infinity: the sums run in 64 bits on whole pixels.
        long long c = 0;
        if (passwordVar) {
            // The mask draws one '*' per byte, so the caret's offset is a plain multiple of one
            // advance.
            c = static_cast<long long>(caretIndex) * dc->GlyphAdvance('*', textScale);
        } else if (caretIndex >= 1) {
            // MeasureText takes a limit below 1 as the whole text, so a caret at 0 or -1 has to
            // keep the offset 0 set above.
            c = dc->MeasureText(text.GetText(), textScale, caretIndex);
        }
        const long long m = TruncateToInt(GetMaxCharWidth());
        long long scroll = scrollX;
        // With a widest glyph of 10 and a scroll of 89, a caret at offset 95 is too near the left
        // edge (85 < 89), and the scroll jumps back to 95 - 70 = 25. The large step keeps some
        // text in view to the left of the caret.
        if (c - m < scroll) {
            scroll = c - SCROLL_BACK_GLYPHS * m;
        }
        // The caret stays one widest glyph inside the text area's right edge, measured against the area's
        // width with its fraction: the overflow is cut to whole units only once it is known.
        const double overflow = static_cast<double>(m + c) - static_cast<double>(textRect.w);
        // With a caret offset of 200, a widest glyph of 10 and an area 120.5 wide, the overflow is
        // 89.5 and the scroll becomes 89.
        if (static_cast<double>(scroll) < overflow) {
            scroll = TruncateToInt(overflow);
        }
        scrollX = static_cast<int>(std::clamp<long long>(scroll, 0, std::numeric_limits<int>::max()));
        scroller->SetRange(0.0f, 0.0f, 1.0f);
        return;
    }
    lineStarts.Clear();
    zkRectangle area = textRect;
    area.w -= scrollbarWidth;
    const int cursor = (flags & WINFLAG_HAS_FOCUS) != 0 ? caretIndex : -1;
    // A measuring pass that draws nothing and records the byte offset at which each wrapped line
    // starts. An empty text still gives one entry, 0.
    dc->DrawTextBlock(text.GetText(), textScale, textAlign, foreColor.Value(), area, true, cursor, true, &lineStarts);
    const int lines = lineStarts.Num();
    // The height is capped before the gap is added, so a huge font size cannot overflow the sum.
    // The result is then at least the gap for a height of 0, which keeps the division below away
    // from zero.
    const int lineHeight = std::min(TruncateToInt(GetMaxCharHeight()), std::numeric_limits<int>::max() - LINE_GAP) +
                           LINE_GAP;
    // A height of no lines or of more than the text has are all the same to the scrolling below.
    const int visible = std::clamp(TruncateToInt(textRect.h / static_cast<float>(lineHeight)), 0, lines + 1);
    // Ten lines of which four fit give a high end of 10 - 4 + 1 = 7. When visible was clamped to
    // one more than the line count, the range is 0 and Draw leaves the text unscrolled.
    scroller->SetRange(0.0f, static_cast<float>(visible <= lines ? lines - visible + 1 : 0), 1.0f);
    int top = 0;
    if (forceScroll) {
        // The last lines are shown wherever the caret is.
        top = lines - visible;
    } else if (readonly) {
        // Read-only text has no caret to follow, so the reader's scroll position is left alone.
        return;
    } else {
        caretLine = 0;
        for (int i = lines - 1; i >= 1; i--) {
            if (caretIndex >= lineStarts[i]) {
                caretLine = i;
                break;
            }
        }
        const int v = TruncateToInt(scroller->GetValue());
        if (caretLine >= v && caretLine < v + visible) {
            return;
        }
        top = caretLine < v ? caretLine : caretLine + 1 - visible;
    }
    scroller->SetValue(static_cast<float>(top));
}

// --- the cvar ---

void zkEditWindow::StoreCvar() {
    // Callers check boundCvar first. The string is stored before the limit is tested because the
    // cvar itself does the conversion to a number: with a cvarMax of 100, typing 250 leaves 100 in
    // the cvar, and a live field picks that up at its next Draw.
    boundCvar->SetString(text.GetText());
    if (cvarMax != 0 && boundCvar->GetInteger() > cvarMax) {
        boundCvar->SetInteger(cvarMax);
    }
}

void zkEditWindow::WriteCvar() {
    if (liveUpdateVar && boundCvar != nullptr) {
        StoreCvar();
    }
    // The action script runs after the cvar is stored, so it can see the new value, and it runs
    // without a cvar too.
    RunScript(ON_ACTION);
}

void zkEditWindow::CommitBuffer() {
    text = editBuffer;
    WriteCvar();
}

void zkEditWindow::RunNamedEvent(const char* eventName) {
    // These events work whether or not live update is on. With it off, they let a GUI hold edits
    // back until a write event and drop them with a read event.
    switch (MatchCvarEvent(eventName, cvarGroupVar.GetText())) {
        case CVAR_EVENT_READ:
            if (boundCvar != nullptr) {
                text = boundCvar->GetString();
            }
            break;
        case CVAR_EVENT_WRITE:
            if (boundCvar != nullptr) {
                StoreCvar();
            }
            break;
        case CVAR_EVENT_NONE:
            break;
    }
}

// --- input ---

const char* zkEditWindow::TakeCommand() {
    return pendingCommand.Length() > 0 ? FinishEvent() : "";
}

const char* zkEditWindow::HandleEvent(const zkSysEvent* event, bool* updateVisuals) {
    TakeParentGui();
    if (gui == nullptr) {
        return "";
    }
    // Wrapped text passes the event to the base window first. A command returned from there ends
    // the event before the shared buffer is touched.
    if (wrap) {
        const char* routed = zkWindow::HandleEvent(event, updateVisuals);
        if (routed[0] != '\0') {
            return routed;
        }
    }
    pendingCommand = "";
    if (event->type != SE_CHAR && event->type != SE_KEY) {
        return "";
    }
    // Each event starts from a fresh copy, so nothing carries over from another window that used
    // the buffer. A text longer than MAX_EDIT_LENGTH is cut here.
    zkStr::Copynz(editBuffer, text.GetText(), EDIT_BUFFER_SIZE);
    const int len = static_cast<int>(std::strlen(editBuffer));
    // The text may have shrunk from outside since the caret was placed.
    caretIndex = std::min(caretIndex, len);
    const bool console = event->type == SE_CHAR && (event->value == '`' || event->value == '~');
    const bool release = event->type == SE_KEY && event->value2 == 0;
    // Console characters and key releases leave the text and caret as they are, so they ask for no
    // redraw.
    if (updateVisuals != nullptr && !console && !release) {
        *updateVisuals = true;
    }
    return event->type == SE_CHAR ? HandleChar(event, len) : HandleKey(event, len);
}

bool zkEditWindow::TypeChar(int c, int len) {
    const bool overtype = dc != nullptr && dc->overtypeMode;
    if (!overtype) {
        if (len >= MAX_EDIT_LENGTH || (maxChars != 0 && len >= maxChars)) {
            return false;
        }
        // Opens a gap of one byte at the caret. The count includes the terminator, which is why a
        // text of MAX_EDIT_LENGTH bytes has to be refused above.
        std::memmove(editBuffer + caretIndex + 1, editBuffer + caretIndex, static_cast<size_t>(len - caretIndex + 1));
    } else if ((maxChars != 0 && caretIndex >= maxChars) || caretIndex >= MAX_EDIT_LENGTH) {
        // Overtyping at the end extends the text: never past the buffer.
        return false;
    }
    editBuffer[caretIndex] = static_cast<char>(c);
    return true;
}

const char* zkEditWindow::HandleChar(const zkSysEvent* event, int len) {
    const int c = event->value;
    if (c == '`' || c == '~') {
        return "";
    }
    if (maxChars != 0 && len > maxChars) {
        len = maxChars;
    }
    // An Enter whose second value is 0 passes this test and goes on as an ordinary character,
    // which wrapped text accepts below and DrawTextBlock shows as a line break.
    if (IsEnter(c) && event->value2 != 0) {
        RunScript(ON_ACTION);
        RunScript(ON_ENTER);
        return TakeCommand();
    }
    if (c == CHAR_ESCAPE) {
        RunScript(ON_ESC);
        return TakeCommand();
    }
    // Placed after Enter and Escape, so a read-only window still runs those scripts.
    if (readonly) {
        return "";
    }
    caretIndex = std::max(caretIndex, 0);
    if (c == CHAR_BACKSPACE || c == CHAR_DELETE) {
        if (caretIndex > 0) {
            // A longer text set from outside is edited as if it ended at the limit.
            editBuffer[len] = '\0';
            // Inside the text, the tail and its terminator slide one byte left over the character
            // before the caret. At or beyond the end, the last character is dropped and the caret
            // follows the new end.
            if (caretIndex < len) {
                std::memmove(editBuffer + caretIndex - 1, editBuffer + caretIndex,
                             static_cast<size_t>(len - caretIndex + 1));
                caretIndex--;
            } else {
                editBuffer[len - 1] = '\0';
                caretIndex = len - 1;
            }
            CommitBuffer();
        }
        return "";
    }
    bool typeable = IsTypeableChar(c) || (wrap && IsEnter(c));
    if (numeric) {
        // Replaces the general test instead of narrowing it: digits and the point pass, while a
        // minus sign or a line break does not, even in wrapped text.
        typeable = (c >= '0' && c <= '9') || c == '.';
    }
    if (!typeable) {
        return "";
    }
    // A refused character leaves text and cvar untouched and reports through its own script,
    // without the action script.
    if (!TypeChar(c, len)) {
        RunScript(ON_MAXCHARS);
        return "";
    }
    CommitBuffer();
    // The caret moves after the commit, so the action script still runs with the old position.
    // KeepCaretVisible may pull it back to 0 in a one-character field.
    if (caretIndex <= len) {
        caretIndex++;
    }
    KeepCaretVisible();
    return "";
}

void zkEditWindow::WordLeft() {
    // Skips blanks to the left and then the word before them: in "ab cd" followed by two blanks, a
    // caret at 7 goes to 3.
    while (caretIndex > 0) {
        if (editBuffer[caretIndex - 1] != ' ') {
            while (caretIndex > 0 && editBuffer[caretIndex - 1] != ' ') {
                caretIndex--;
            }
            return;
        }
        caretIndex--;
    }
}

void zkEditWindow::WordRight(int len) {
    // Goes past the rest of the word and the blanks after it: in "ab", two blanks, "cd", a caret
    // at 0 goes to 4.
    while (caretIndex < len) {
        if (editBuffer[caretIndex] == ' ') {
            while (caretIndex < len && editBuffer[caretIndex] == ' ') {
                caretIndex++;
            }
            return;
        }
        caretIndex++;
    }
}

const char* zkEditWindow::HandleKey(const zkSysEvent* event, int len) {
    const int key = event->value;
    if (event->value2 == 0) {
        if (IsEnter(key)) {
            RunScript(ON_ENTERRELEASE);
            return TakeCommand();
        }
        RunScript(ON_ACTIONRELEASE);
        return "";
    }
    const bool ctrl = CtrlDown();
    const int lines = lineStarts.Num();
    // lineStarts is filled for wrapped text alone. In a single-line field it stays empty, so Up
    // and Down do nothing there, Home goes to 0 and End to the text's end.
    const bool lineKnown = caretLine >= 0 && caretLine < lines;
    switch (key) {
        case K_ENTER:
        case K_KP_ENTER:
            RunScript(ON_ACTION);
            RunScript(ON_ENTER);
            return TakeCommand();
        case K_ESCAPE:
            RunScript(ON_ESC);
            return TakeCommand();
        case K_UPARROW:
            if (ctrl) {
                scroller->SetValue(scroller->GetValue() - 1.0f);
                return "";
            }
            if (!lineKnown || caretLine == 0) {
                return "";
            }
            // Shifting by the distance between two line starts keeps the byte column: with starts
            // 0, 12 and 20, a caret at 15 moves up to 3 or down to 23. The clamp covers a
            // neighbouring line that is too short at the end of the text.
            caretIndex += lineStarts[caretLine - 1] - lineStarts[caretLine];
            caretIndex = std::clamp(caretIndex, 0, len);
            break;
        case K_DOWNARROW:
            if (ctrl) {
                scroller->SetValue(scroller->GetValue() + 1.0f);
                return "";
            }
            if (!lineKnown || caretLine >= lines - 1) {
                return "";
            }
            caretIndex += lineStarts[caretLine + 1] - lineStarts[caretLine];
            caretIndex = std::clamp(caretIndex, 0, len);
            break;
        case K_LEFTARROW:
            if (ctrl) {
                WordLeft();
            } else if (caretIndex > 0) {
                caretIndex--;
            }
            break;
        case K_RIGHTARROW:
            if (caretIndex >= len) {
                break;
            }
            // A read-only text's hidden caret (-1) moves from the start.
            caretIndex = std::max(caretIndex, 0);
            if (ctrl) {
                WordRight(len);
            } else {
                caretIndex++;
            }
            break;
        case K_INS:
            if (!readonly && dc != nullptr) {
                // The mode belongs to the canvas, so it changes for the other edit windows on the
                // same canvas too.
                dc->overtypeMode = !dc->overtypeMode;
            }
            return "";
        case K_DEL:
            if (!readonly && caretIndex >= 0 && caretIndex < len) {
                // The count of len - caretIndex bytes takes the terminator along. The caret stays,
                // now in front of the next character.
                std::memmove(editBuffer + caretIndex, editBuffer + caretIndex + 1,
                             static_cast<size_t>(len - caretIndex));
                CommitBuffer();
            }
            return "";
        case K_HOME:
            caretIndex = !ctrl && caretLine >= 1 && caretLine < lines ? lineStarts[caretLine] : 0;
            break;
        case K_END:
            caretIndex = !ctrl && caretLine >= -1 && caretLine < lines - 1 ? lineStarts[caretLine + 1] - 1 : len;
            break;
        default:
            return "";
    }
    KeepCaretVisible();
    return "";
}

// --- drawing ---

void zkEditWindow::Draw(int, float, float) {
    if (liveUpdateVar && boundCvar != nullptr) {
        text = boundCvar->GetString();
    }
    text.Update();
    const int len = text.Length();
    if (len != lastTextLength) {
        // Reset before KeepCaretVisible, which then scrolls from the top. Read-only text whose
        // length changes therefore returns to its first line, unless forceScroll sends it to the
        // last ones.
        scroller->SetValue(0.0f);
        KeepCaretVisible();
        lastTextLength = len;
    }
    if (dc == nullptr || gui == nullptr) {
        return;
    }
    const std::string shown = passwordVar ? std::string(static_cast<size_t>(len), '*') : std::string(text.GetText());
    caretIndex = std::min(caretIndex, len);
    zkRectangle area = textRect;
    // The left edge moves out by the scroll and the width grows by the same amount, so the right
    // edge stays put. Without the extra width DrawTextBlock would cut the line too early.
    area.x -= static_cast<float>(scrollX);
    area.w += static_cast<float>(scrollX);
    if (wrap && scroller->GetHigh() > 0.0f) {
        const float lineHeight = GetMaxCharHeight() + static_cast<float>(LINE_GAP);
        area.w -= scrollbarWidth;
        area.y -= lineHeight * scroller->GetValue();
        // Tall enough for the whole text, because DrawTextBlock stops at the first line below its
        // rectangle and the rectangle has just been moved up.
        area.h = static_cast<float>(lineStarts.Num() + 1) * lineHeight;
    }
    zkVec4 colour = foreColor.Value();
    if (mouseOver && !noEvents && Contains(gui->CursorX(), gui->CursorY())) {
        colour = hoverColor.Value();
    } else {
        mouseOver = false;
    }
    int cursor = -1;
    if ((flags & WINFLAG_HAS_FOCUS) != 0) {
        colour = hoverColor.Value();
        cursor = caretIndex;
    }
    SetFont();
    dc->DrawTextBlock(shown.c_str(), textScale, 0, colour, area, wrap, cursor);
}
