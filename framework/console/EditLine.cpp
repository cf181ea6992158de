/*
 * Turns key and character events into edits of one text buffer and draws the slice of it that fits
 * the line's width. A key press goes through KeyDownEvent, which moves, deletes or drops an
 * offered completion; the character it types comes separately through CharEvent, and pasted text
 * takes that same path. Complete copies the line's completion state into the shared scratch, lets
 * the enumeration callbacks work there and copies it back. Cursor and scroll are buffer indexes,
 * and the edits keep the text ended by a 0 byte, because the length is measured anew each time.
 */
#include "framework/console/EditLine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "baselib/memory/Heap.h"
#include "baselib/text/CmdArgs.h"
#include "baselib/text/Str.h"
#include "framework/CVarSystem.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "framework/common/AsyncTic.h"
#include "framework/console/ConsoleKeys.h"
#include "framework/input/KeyInput.h"
#include "renderer/RenderSystem.h"
#include "sys/clipboard/Clipboard.h"

namespace {

// One byte of the buffer is reserved for the closing 0.
constexpr int MAX_TEXT_LENGTH = MAX_EDIT_LINE - 1;
// The highest character code a byte of the buffer holds.
constexpr int MAX_CHAR_CODE = 255;
// Glyph widths a span can give.
constexpr float MIN_GLYPH_WIDTH = 1.0f;
constexpr float MAX_GLYPH_WIDTH = 64.0f;
constexpr float GLYPH_WIDTH_TOLERANCE = 0.001f;
// Glyphs wholly above the screen are skipped.
constexpr float HIDDEN_ABOVE_Y = -16.0f;
// The cursor shows while this bit of the tic number is clear: it blinks every 16 tics.
constexpr int CURSOR_BLINK_BIT = 16;
constexpr int CURSOR_GLYPH_INSERT = 10;
constexpr int CURSOR_GLYPH_OVERSTRIKE = 11;
constexpr float WHITE[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// The completion state the candidate callbacks work on.
zkEditCompletion scratch;

// Compares as many characters as the key has, ignoring case, so a candidate may be longer than the
// key but not shorter.
bool BeginsWithKey(const char* candidate) {
    return zkStr::CompareNoCaseN(candidate, scratch.key, static_cast<int>(std::strlen(scratch.key))) == 0;
}

// Tests against the narrowed match instead of the key, so it is meaningful only after FindMatches
// has seen every candidate.
bool BeginsWithMatch(const char* candidate) {
    return zkStr::CompareNoCaseN(candidate, scratch.match, static_cast<int>(std::strlen(scratch.match))) == 0;
}

// Counts a candidate and narrows the match to the prefix it shares with it.
void FindMatches(const char* candidate) {
    if (!BeginsWithKey(candidate)) {
        return;
    }
    if (scratch.candidateCount == 0) {
        zkStr::Copynz(scratch.match, candidate, sizeof(scratch.match));
    } else {
        // Cuts the match at the first differing character: "mapOne" followed by "mapTwo" stops at
        // i = 3 and leaves "map". A shorter candidate ends the loop at its 0 byte, so neither
        // string is read past its end.
        int i = 0;
        while (scratch.match[i] != '\0' &&
               zkStr::CompareNoCaseN(&scratch.match[i], &candidate[i], 1) == 0) {
            i++;
        }
        scratch.match[i] = '\0';
    }
    scratch.candidateCount++;
}

// Takes the candidate numbered shownIndex as the match.
void FindIndexMatch(const char* candidate) {
    if (!BeginsWithKey(candidate)) {
        return;
    }
    if (scratch.seekCount == scratch.shownIndex) {
        zkStr::Copynz(scratch.match, candidate, sizeof(scratch.match));
    }
    // Counts candidates that fit the key, not all those offered, so the numbers agree with
    // candidateCount. The caller must set seekCount to 0 before each enumeration.
    scratch.seekCount++;
}

void PrintMatches(const char* candidate) {
    if (BeginsWithMatch(candidate)) {
        common->Printf("    %s\n", candidate);
    }
}

// The name is looked up as a cvar, so this callback is passed for cvar names only; commands and
// arguments go to PrintMatches.
void PrintCVarMatches(const char* candidate) {
    if (BeginsWithMatch(candidate)) {
        common->Printf("    %s^7 = \"%s\"\n", candidate, cvarSystem->GetString(candidate));
    }
}

// Offers every candidate in the one order listing and cycling share.
void EnumerateCandidates(argCompletionCallback_t names, argCompletionCallback_t cvarNames,
                         argCompletionCallback_t arguments) {
    cmdSystem->EnumerateCommandNames(names);
    cmdSystem->CompleteCommandArgs(scratch.key, arguments);
    cvarSystem->EnumerateNames(cvarNames);
    cvarSystem->CompleteValueArgs(scratch.key, arguments);
}

}  // namespace

int zkEditLine::Length() const {
    return static_cast<int>(std::strlen(buffer));
}

void zkEditLine::Clear() {
    buffer[0] = '\0';
    cursor = 0;
    scroll = 0;
    // The key, match and counts may stay stale: with active false, the next Tab goes to
    // StartCompletion, which sets them before use.
    completion.keptLength = 0;
    completion.active = false;
}

void zkEditLine::SetBuffer(const char* text) {
    Clear();
    zkStr::Copynz(buffer, text, sizeof(buffer));
    cursor = Length();
    ScrollToCursor();
}

void zkEditLine::ScrollToCursor() {
    // Without a width there is no visible part to move.
    if (width <= 0) {
        return;
    }
    if (cursor < scroll) {
        scroll = cursor;
    } else if (cursor >= scroll + width) {
        // Puts the cursor in the last visible column: width 10 and cursor 25 give scroll 16, so
        // the cursor stands in column 9.
        scroll = cursor - width + 1;
    }
}

void zkEditLine::ClearCompletion() {
    // A kept length of 0 means there is no tail to cut. One beyond the text is ignored too, since
    // the cut would land behind the closing 0.
    if (completion.keptLength > 0 && completion.keptLength <= Length()) {
        buffer[completion.keptLength] = '\0';
        cursor = std::min(cursor, completion.keptLength);
    }
    completion.keptLength = 0;
    completion.active = false;
}

void zkEditLine::DeleteBeforeCursor() {
    if (cursor <= 0) {
        return;
    }
    // The count includes the closing 0, so the shortened text stays terminated.
    std::memmove(buffer + cursor - 1, buffer + cursor, static_cast<size_t>(Length() - cursor + 1));
    cursor--;
    if (cursor < scroll) {
        scroll--;
    }
}

void zkEditLine::InsertChar(int ch) {
    const int length = Length();
    if (keyInput->GetOverstrikeMode()) {
        // Overstrike lengthens the text only at its end, so a full line can still be changed
        // anywhere before that. Insert mode must refuse as soon as the text is full.
        if (cursor == MAX_TEXT_LENGTH) {
            return;
        }
    } else {
        if (length == MAX_TEXT_LENGTH) {
            return;
        }
        std::memmove(buffer + cursor + 1, buffer + cursor, static_cast<size_t>(length - cursor + 1));
    }
    buffer[cursor] = static_cast<char>(ch);
    cursor++;
    if (cursor >= width) {
        scroll++;
    }
    // Overstriking at the end has just replaced the closing 0, so a new one is written. In insert
    // mode the move above already carried it along.
    if (cursor == length + 1) {
        buffer[cursor] = '\0';
    }
}

void zkEditLine::CharEvent(int ch) {
    switch (ch) {
        case EDIT_CHAR_CTRL_V:
            Paste();
            return;
        case EDIT_CHAR_CTRL_C:
            Clear();
            return;
        case EDIT_CHAR_CTRL_H:
        case K_BACKSPACE:
            DeleteBeforeCursor();
            return;
        case EDIT_CHAR_CTRL_A:
            cursor = 0;
            scroll = 0;
            return;
        case EDIT_CHAR_CTRL_E:
            cursor = Length();
            // Never below 0: Draw would start the visible part before the buffer.
            scroll = std::max(cursor - width, 0);
            return;
        default:
            break;
    }
    // Codes beyond a byte (a damaged event journal can hold any) are no
    // character of this line; stored, one could be a 0 byte in mid-text.
    if (ch < ' ' || ch > MAX_CHAR_CODE) {
        return;
    }
    InsertChar(ch);
}

void zkEditLine::MoveRight(bool byWord) {
    const int length = Length();
    if (byWord) {
        // Skips the rest of the word and then the blanks, stopping at the next word: in "map  one"
        // the cursor goes from 0 to 5. MoveLeft skips blanks first and so returns from 5 to 0.
        while (cursor < length && buffer[cursor] != ' ') {
            cursor++;
        }
        while (cursor < length && buffer[cursor] == ' ') {
            cursor++;
        }
    } else if (cursor < length) {
        cursor++;
    }
    if (cursor >= scroll + width) {
        scroll = cursor - width + 1;
    }
    // Moving into an offered tail accepts the characters passed. With "map" kept and "mapTwo"
    // shown, one step right keeps 4, and the next ordinary key cuts the text to "mapT".
    if (completion.keptLength > 0) {
        completion.keptLength = cursor;
    }
}

void zkEditLine::MoveLeft(bool byWord) {
    if (byWord) {
        while (cursor > 0 && buffer[cursor - 1] == ' ') {
            cursor--;
        }
        while (cursor > 0 && buffer[cursor - 1] != ' ') {
            cursor--;
        }
    } else if (cursor > 0) {
        cursor--;
    }
    if (cursor < scroll) {
        scroll = cursor;
    }
    if (completion.keptLength > 0) {
        completion.keptLength = cursor;
    }
}

void zkEditLine::KeyDownEvent(int key) {
    const bool ctrl = keyInput->IsDown(K_CTRL);
    if ((key == K_INS || key == K_KP_INS) && keyInput->IsDown(K_SHIFT)) {
        // The offered tail goes first, so the clipboard text follows the user's own part.
        ClearCompletion();
        Paste();
        return;
    }
    if (key == K_DEL) {
        // While a completion is offered, Delete removes its whole tail and not a single character.
        if (completion.keptLength > 0) {
            ClearCompletion();
        } else if (cursor < Length()) {
            std::memmove(buffer + cursor, buffer + cursor + 1, static_cast<size_t>(Length() - cursor));
        }
        return;
    }
    if (key == K_RIGHTARROW) {
        MoveRight(ctrl);
        return;
    }
    if (key == K_LEFTARROW) {
        MoveLeft(ctrl);
        return;
    }
    if (key == K_HOME || (ctrl && key == 'a')) {
        cursor = 0;
        scroll = 0;
        // Going to the start accepts the shown candidate: with nothing marked as kept, a later
        // ClearCompletion has no tail to cut.
        if (completion.keptLength > 0) {
            completion.keptLength = 0;
            completion.active = false;
        }
        return;
    }
    if (key == K_END || (ctrl && key == 'e')) {
        cursor = Length();
        if (cursor >= scroll + width) {
            scroll = cursor - width + 1;
        }
        // Going to the end also accepts the candidate, as the kept part now covers the whole text.
        // The next Tab starts a new completion from it.
        if (completion.keptLength > 0) {
            completion.keptLength = cursor;
            completion.active = false;
        }
        return;
    }
    switch (key) {
        // Modifiers leave the completion alone; otherwise holding ctrl for a word move would drop
        // the candidate before the arrow key arrives.
        case K_CAPSLOCK:
        case K_ALT:
        case K_CTRL:
        case K_SHIFT:
            return;
        case K_INS:
            // The mode belongs to the key input object, so it is shared by the edit lines and not
            // copied with them.
            keyInput->SetOverstrikeMode(!keyInput->GetOverstrikeMode());
            return;
        default:
            // The character itself arrives as its own event.
            ClearCompletion();
            return;
    }
}

void zkEditLine::Paste() {
    char* text = Sys_PasteFromClipboard();
    if (text == nullptr) {
        return;
    }
    for (const char* c = text; *c != '\0'; c++) {
        // A pasted ctrl-v would make CharEvent call Paste again, which would read the same
        // clipboard without end.
        if (*c != EDIT_CHAR_CTRL_V) {
            // The cast keeps bytes above 127 positive; as negative values CharEvent would reject
            // them.
            CharEvent(static_cast<unsigned char>(*c));
        }
    }
    // The clipboard text is owned here and must be released after typing.
    Mem_Free(text);
}

void zkEditLine::StartCompletion() {
    zkCmdArgs args(buffer, false);
    zkStr::Copynz(scratch.key, args.Argv(0), sizeof(scratch.key));
    char argumentText[MAX_EDIT_LINE];
    zkStr::Copynz(argumentText, args.Args(), sizeof(argumentText));
    const bool hasArguments = args.Argc() > 1;
    scratch.candidateCount = 0;
    scratch.shownIndex = 0;
    scratch.match[0] = '\0';
    if (scratch.key[0] == '\0') {
        return;
    }

    // The first pass matches only names, since the key is still just the first word.
    cmdSystem->EnumerateCommandNames(FindMatches);
    cvarSystem->EnumerateNames(FindMatches);
    if (scratch.candidateCount == 0) {
        return;
    }

    // With the name settled, or arguments already typed, the key becomes the whole line, as in
    // "map ga", and a second pass counts arguments. The match keeps the name until a first
    // argument candidate replaces it, so when there is none, the completed name is joined with the
    // typed arguments again.
    if (scratch.candidateCount == 1 || hasArguments) {
        zkStr::Append(scratch.key, sizeof(scratch.key), " ");
        zkStr::Append(scratch.key, sizeof(scratch.key), argumentText);
        scratch.candidateCount = 0;
        cmdSystem->CompleteCommandArgs(scratch.key, FindMatches);
        cvarSystem->CompleteValueArgs(scratch.key, FindMatches);
        zkStr::Copynz(buffer, scratch.match, sizeof(buffer));
        if (scratch.candidateCount == 0) {
            zkStr::Append(buffer, sizeof(buffer), " ");
            zkStr::Append(buffer, sizeof(buffer), argumentText);
            cursor = Length();
            return;
        }
    } else {
        zkStr::Copynz(buffer, scratch.match, sizeof(buffer));
    }

    // The shared prefix now counts as the user's part; cycling adds its tail behind it. A single
    // candidate leaves nothing to cycle, so the next Tab starts afresh.
    scratch.keptLength = Length();
    cursor = scratch.keptLength;
    scratch.active = scratch.candidateCount != 1;

    common->Printf("]%s\n", buffer);
    EnumerateCandidates(PrintMatches, PrintCVarMatches, PrintMatches);
}

void zkEditLine::CycleCompletion() {
    // Advances before looking up, so with three candidates the cycling Tabs show numbers 1, 2, 0
    // and so on.
    scratch.shownIndex++;
    if (scratch.shownIndex >= scratch.candidateCount) {
        scratch.shownIndex = 0;
    }
    scratch.seekCount = 0;
    EnumerateCandidates(FindIndexMatch, FindIndexMatch, FindIndexMatch);
    zkStr::Copynz(buffer, scratch.match, sizeof(buffer));
    scratch.keptLength = std::min(scratch.keptLength, Length());
    // The cursor stays at the end of the kept part, in front of the offered tail.
    cursor = scratch.keptLength;
}

void zkEditLine::Complete() {
    // The callbacks see only scratch, so the state must be loaded before either step and stored
    // afterwards, or the next Tab could not continue the cycle.
    scratch = completion;
    if (!scratch.active) {
        StartCompletion();
    } else if (scratch.candidateCount != 1) {
        CycleCompletion();
    }
    completion = scratch;
    // A long completion must not leave the cursor beyond the visible part.
    ScrollToCursor();
}

void zkEditLine::DrawText(float x, float y, float glyphWidth, const char* text, const zkMaterial* material) {
    // The small font's own width goes to the renderer's string call; other widths are drawn glyph
    // by glyph below.
    if (std::fabs(glyphWidth - SMALL_GLYPH_WIDTH) < GLYPH_WIDTH_TOLERANCE) {
        renderSystem->DrawSmallStringExt(static_cast<int>(x), static_cast<int>(y), text, WHITE, false, material);
        return;
    }
    renderSystem->SetColor4(WHITE[0], WHITE[1], WHITE[2], WHITE[3]);
    float drawX = x;
    for (const char* c = text; *c != '\0'; c++) {
        if (zkStr::IsColorEscape(c)) {
            // Steps onto the colour digit, and the loop steps past it, so an escape takes up no
            // width.
            c++;
            const float* colour = *c == '0' ? WHITE : zkStr::ColorForCode(*c);
            renderSystem->SetColor4(colour[0], colour[1], colour[2], WHITE[3]);
            continue;
        }
        const int glyph = static_cast<unsigned char>(*c);
        if (glyph != ' ' && y >= HIDDEN_ABOVE_Y) {
            float s = 0.0f;
            float t = 0.0f;
            zkRenderSystem::CharCellCorner(glyph, s, t);
            renderSystem->DrawStretchPic(drawX, y, glyphWidth, GLYPH_HEIGHT, s, t, s + zkRenderSystem::CHAR_CELL,
                                         t + zkRenderSystem::CHAR_CELL, material);
        }
        drawX += glyphWidth;
    }
    // Restores white so that the cursor Draw adds next is not tinted by the last colour escape.
    renderSystem->SetColor4(WHITE[0], WHITE[1], WHITE[2], WHITE[3]);
}

void zkEditLine::Draw(float x, float y, float span, bool showCursor, const zkMaterial* material) {
    float glyphWidth = SMALL_GLYPH_WIDTH;
    // Spreads the span over the cells: 312 units for 78 cells give glyphs 4 wide. The width test
    // also prevents a division by zero.
    if (span >= 1.0f && width >= 1) {
        glyphWidth = std::clamp(span / static_cast<float>(width), MIN_GLYPH_WIDTH, MAX_GLYPH_WIDTH);
    }
    // One cell more than the text, to leave room for a cursor standing behind the last character.
    const int length = Length() + 1;
    int prestep = 0;
    if (length > width) {
        // Pulls the scroll back when it would leave empty cells at the right: 25 characters, width
        // 10 and scroll 20 give 26 - 10 = 16.
        if (scroll + width > length) {
            scroll = std::max(length - width, 0);
        }
        prestep = scroll;
    }
    const int drawLength = length - prestep < width ? length - prestep : width;
    // The closing 0 is written at shown[drawLength], so 255 is the limit. A full line with a width
    // of 256 or more would reach 256.
    if (drawLength >= MAX_EDIT_LINE) {
        common->Error("drawLen >= MAX_EDIT_LINE");
    }
    char shown[MAX_EDIT_LINE];
    std::memcpy(shown, buffer + prestep, static_cast<size_t>(std::max(drawLength, 0)));
    shown[std::max(drawLength, 0)] = '\0';
    DrawText(x, y, glyphWidth, shown, material);

    if (!showCursor || (com_ticNumber.load() & CURSOR_BLINK_BIT) != 0) {
        return;
    }
    const int glyph = keyInput->GetOverstrikeMode() ? CURSOR_GLYPH_OVERSTRIKE : CURSOR_GLYPH_INSERT;
    const float cursorX = x + static_cast<float>(cursor - prestep) * glyphWidth;
    if (std::fabs(glyphWidth - SMALL_GLYPH_WIDTH) < GLYPH_WIDTH_TOLERANCE) {
        renderSystem->DrawSmallChar(static_cast<int>(cursorX), static_cast<int>(y), glyph, material);
    } else {
        float s = 0.0f;
        float t = 0.0f;
        zkRenderSystem::CharCellCorner(glyph, s, t);
        renderSystem->DrawStretchPic(cursorX, y, glyphWidth, GLYPH_HEIGHT, s, t, s + zkRenderSystem::CHAR_CELL,
                                     t + zkRenderSystem::CHAR_CELL, material);
    }
}
