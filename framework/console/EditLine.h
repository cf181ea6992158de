#ifndef FRAMEWORK_CONSOLE_EDITLINE_H
#define FRAMEWORK_CONSOLE_EDITLINE_H

// zkEditLine: the one-line text editor of the console and the system
// console: a fixed 256-byte buffer with a cursor and horizontal scrolling,
// insert and overstrike typing, word moves, paste, and Tab completion of
// command names, cvar names and their arguments with cycling.
//
// An edit line is a plain value: copying it copies text, cursor and
// completion state, which is how the console's history works. The candidate
// callbacks of the command and cvar systems are plain functions, so Complete
// works on one process-wide scratch copy of the completion state and is not
// reentrant (main thread only).

#include "renderer/RenderSystem.h"

class zkMaterial;

constexpr int MAX_EDIT_LINE = 256;

struct zkEditCompletion {
    bool active = false;            // Tab cycles through the candidates
    int keptLength = 0;             // leading characters that are the user's; 0 = none
    char key[MAX_EDIT_LINE] = {};   // the text being completed
    char match[MAX_EDIT_LINE] = {}; // longest common prefix, or the candidate shown while cycling
    int candidateCount = 0;
    int shownIndex = 0;             // candidate shown while cycling
    int seekCount = 0;              // running count while looking for shownIndex
};

class zkEditLine {
public:
    // Glyph width of the small font in virtual units.
    static constexpr float SMALL_GLYPH_WIDTH = zkRenderSystem::SMALL_CHAR_WIDTH;
    static constexpr float GLYPH_HEIGHT = zkRenderSystem::CHAR_HEIGHT;

    // Empties the text, cursor, scroll and completion; the width stays.
    void Clear();
    void SetWidth(int newWidth) { width = newWidth; }
    void SetCursor(int newCursor) { cursor = newCursor; }
    int GetCursor() const { return cursor; }
    int GetScroll() const { return scroll; }
    const char* GetBuffer() const { return buffer; }
    int GetKeptLength() const { return completion.keptLength; }
    bool IsCompleting() const { return completion.active; }
    // Clears, then copies at most 255 characters; the cursor goes to the end.
    void SetBuffer(const char* text);
    // Cuts off a candidate tail that Tab put after the user's part.
    void ClearCompletion();

    void CharEvent(int ch);
    void KeyDownEvent(int key);
    // Types the clipboard's text (already cut at its first line break).
    void Paste();
    // Tab: completes, lists the candidates, or shows the next candidate.
    void Complete();
    void Draw(float x, float y, float span, bool showCursor, const zkMaterial* material);

private:
    int Length() const;
    // Moves the visible part so that it shows the cursor.
    void ScrollToCursor();
    void InsertChar(int ch);
    void DeleteBeforeCursor();
    void MoveRight(bool byWord);
    void MoveLeft(bool byWord);
    void StartCompletion();
    void CycleCompletion();
    void DrawText(float x, float y, float glyphWidth, const char* text, const zkMaterial* material);

    int cursor = 0;
    int scroll = 0;
    int width = 0;
    char buffer[MAX_EDIT_LINE] = {};
    zkEditCompletion completion;
};

#endif
